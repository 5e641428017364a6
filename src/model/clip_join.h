#pragma once
// Clips cut in two must sound as the whole did. A clip covers its output frames from its start's
// frame to its end's frame inclusive, so two clips that meet at one millisecond would both mix the
// frame there. The left part of a cut therefore carries a mark in its reserved real, a value no
// dialog gives (the hidden slider gives hundredths from -1 to 1): "my last frame belongs to the clip
// that continues me". It counts only while a clip of a slot on the same track begins exactly at its
// end; without one the clip renders as any other, so a copy taken elsewhere loses nothing. Files
// without the mark render as they always did, and the record keeps its layout.
#include <cstdint>
#include <vector>

#include "model/records.h"

class TRACK_DATA_CLASS;

constexpr double JOINED_TO_NEXT = 1048576.0;

inline bool IsJoinedToNext(const CLIP_ENTRY& clip) { return clip.reserved == JOINED_TO_NEXT; }

// Whether clip `clip` of `track` leaves its last output frame to a clip that continues it: it is
// marked, its source is a slot, and another clip of a slot on the track starts at its end in
// milliseconds (pos_ms + SamplesToMs(length, rate)). False for indexes out of range.
bool LeavesLastFrame(const TRACK_DATA_CLASS& model, int32_t track, int32_t clip);
// LeavesLastFrame of every clip of the track, in clip order, found through the track's starts
// sorted once, so that a track of many cut clips costs n log n rather than n squared. Empty for
// a track out of range.
std::vector<bool> LastFramesLeft(const TRACK_DATA_CLASS& model, int32_t track);

// The fewest frames at `rate` whose length in whole milliseconds (SamplesToMs) is at least ms;
// 0 for ms <= 0 or a rate that is not positive.
int64_t FramesForMs(int64_t ms, int64_t rate);
