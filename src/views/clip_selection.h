#pragma once
// Removing clips without losing track of the selected one: the clip selection (sel_track,
// sel_clip) names a clip by its index, which moves when an earlier clip of its track goes.
#include <cstdint>
#include <functional>

#include "model/records.h"

class TRACK_DATA_CLASS;

// Removes the clip (RemoveClip) and keeps the selection on the clip it named: it moves down by
// one when an earlier clip of its track is removed and is cleared (sel_track -1) when its own
// clip is removed. False, with nothing changed, for indexes out of range.
bool RemoveClipFollowingSelection(TRACK_DATA_CLASS* model, int32_t track, int32_t clip);

// Removes every clip of the track that `remove` picks, in one pass, the selection following as
// above. Returns the number of clips removed.
int32_t RemoveClipsFollowingSelection(TRACK_DATA_CLASS* model, int32_t track,
                                      const std::function<bool(const CLIP_ENTRY&)>& remove);

// Removes every clip of source `source` from every track, the selection following as above.
// Returns the number of clips removed.
int32_t RemoveClipsOfSource(TRACK_DATA_CLASS* model, int32_t source);
