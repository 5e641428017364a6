#pragma once
// The whole project in memory.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "model/records.h"

// Where FillSource hands the entries it replaces while an edit step is open, so that a refilled or
// emptied slot can come back whole (EDIT_HISTORY). Not part of the project: copying or moving a
// model neither carries the link nor replaces the one in place.
class SLOT_KEEPER {
public:
    using KEPT = std::vector<std::pair<int32_t, WAVE_ENTRY>>;
    SLOT_KEEPER() = default;
    SLOT_KEEPER(const SLOT_KEEPER&) {}
    SLOT_KEEPER& operator=(const SLOT_KEEPER&) { return *this; }
    KEPT* kept = nullptr;
};

// A number never handed out before in this process, for WAVE_ENTRY::overview_serial.
uint64_t NextOverviewSerial();

class TRACK_DATA_CLASS {
public:
    TRACK_DATA_CLASS();
    virtual ~TRACK_DATA_CLASS();
    TRACK_DATA_CLASS(const TRACK_DATA_CLASS&) = default;
    TRACK_DATA_CLASS& operator=(const TRACK_DATA_CLASS&) = default;
    TRACK_DATA_CLASS(TRACK_DATA_CLASS&&) = default;
    TRACK_DATA_CLASS& operator=(TRACK_DATA_CLASS&&) = default;

    std::vector<TRACK_ENTRY> tracks;
    double master_volume[3] = {1.0, 1.0, 0.0};
    std::vector<WAVE_ENTRY> sources;
    int32_t sel_track = -1;
    int32_t sel_clip = 0;
    int32_t sel_source = -1;
    int32_t sel_first = 0;
    int32_t sel_count = 0;

    // Overview settings "dt" and "bf", set by the program at start-up and after the settings dialog.
    int32_t display_interval_ms = 10;
    int32_t overview_limit_bytes = 100000;
    // Set, slots filled and rebuilt get their overview's size and step but no bytes: an
    // OVERVIEW_LOADER reads those (the program's window); clear, they are read on the spot.
    bool defer_overviews = false;

    SLOT_KEEPER slot_keeper;

    int32_t track_count() const { return static_cast<int32_t>(tracks.size()); }
    int32_t source_count() const { return static_cast<int32_t>(sources.size()); }

    // No tracks, no sources, default master volumes and selections (the overview settings stay).
    void ResetProject();
    // Appends a default track. False only when memory runs out (nothing appended then).
    bool AddTrack();
    // Appends an empty slot; with a path also fills it as FillSource does and returns true.
    // With null the new slot stays empty and the result is false. Running out of memory
    // appends nothing and gives false.
    bool AppendSource(const char* path);
    // Empties the slot and, with a path, fills it from that file: path, format and data size
    // (ReadWaveInfo), frame_count, length_ms and the overview. True whenever a path was given,
    // even if the file cannot be read (the slot then has zero counts and no overview).
    // False for a slot out of range (nothing changes), a null path (the slot is left empty)
    // or running out of memory (the slot stays as it was).
    bool FillSource(int32_t slot, const char* path);
    // Appends a copy of *clip to the track with default envelopes and reserved 0, then
    // recomputes the track's end_ms. False for a null record or a track out of range.
    bool AddClip(int32_t track, const CLIP_ENTRY* clip);
    // AddClip for each of count records in turn, with the track's end_ms worked out once at the
    // end, so that appending many costs one pass. All or none: false, nothing appended, for a
    // null array, a track out of range or running out of memory.
    bool AddClips(int32_t track, const CLIP_ENTRY* clips, size_t count);
    // Removes a clip, keeping the order of the others; end_ms is left as it was.
    bool RemoveClip(int32_t track, int32_t clip);
    // RemoveClip for every clip of the track that `remove` picks, in one pass. *follow, when
    // given, is a clip index that moves down with the removals before it, as a selection does;
    // *follow_removed tells whether its own clip went (the index is then left as it was).
    // Returns how many were removed (0 for a track out of range).
    int32_t RemoveClipsWhere(int32_t track, const std::function<bool(const CLIP_ENTRY&)>& remove,
                             int32_t* follow = nullptr, bool* follow_removed = nullptr);
    // Both envelopes to (0, 100), (500, 100), reserved to 0. Nothing for indexes out of range.
    void ResetClipVolume(int32_t track, int32_t clip);
    // Envelope gain of a clip at a frame of its source (CurveGain of curve[channel]); 1.0 for
    // a track, clip or channel out of range.
    double ClipGain(int32_t track, int32_t clip, int64_t frame, int channel) const;
    // Builds the slot's overview under display_interval_ms and overview_limit_bytes; with an
    // interval of 0 the slot keeps what it has. Nothing for a slot out of range.
    void RebuildOverview(int32_t slot);
    // Builds the slot's overview for a target size in bytes: false, changing nothing, for a
    // slot out of range, a target <= 0 or a format of no frame size; otherwise the old overview
    // goes, overview_size and overview_step are set, and false (overview_size 0, no overview)
    // when the file cannot be opened or read.
    bool BuildOverview(int32_t slot, int32_t target_bytes);
    // Releases every track, clip, slot and overview.
    void ClearProject();
};
