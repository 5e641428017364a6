#pragma once
// What lies under a point of the output window, and whether a dragged clip's outline fits on a
// track. Positions are compared in pixels at the view's zoom, as the user sees them.
#include <cstdint>

#include "model/view_scale.h"

class TRACK_DATA_CLASS;

struct CLIP_HIT {
    int32_t track = -1;
    int32_t clip = -1;
    int32_t grab_x = 0;  // the clip's left edge minus the point's x (0 or negative)
    int32_t grab_y = 0;  // (track - top_row) × 70 - y; recorded, never used
    int32_t width = 0;   // the clip's width in pixels
};

// The first clip, in list order, of the track RowAtY(y) whose pixels cl .. cl + width (both
// inclusive) hold x, where cl = MsToX(pos_ms). x is raised to 21 first, so a point in the margin
// finds a clip that starts left of the view. Clips of a source that is not a slot are passed
// over. False (hit untouched) above the tracks (y < 20) or for a row that is not a track.
bool FindClipAt(const TRACK_DATA_CLASS& model, const VIEW_SCALE& view, int x, int y, CLIP_HIT* hit);

enum class HEADER_BUTTON { NONE, SWAP, MUTE };

// The header button of track RowAtY(y) under the point: swap covers 2 <= x <= 16 and
// top + 43 <= y <= top + 53, mute 2 <= x <= 16 and top + 55 <= y <= top + 65. NONE for a row that
// is not a track. *track receives the row when given.
HEADER_BUTTON HeaderButtonAt(const TRACK_DATA_CLASS& model, const VIEW_SCALE& view, int x, int y,
                             int32_t* track);

// Whether an outline spanning left .. right pixels fits on the track: for every clip but
// skip_clip (-1 for none) of a valid source, with cl = MsToX(pos_ms) and cr = cl + its width, it
// is refused when left <= cl < right, left <= cr < right, cl <= left < cr or cl <= right < cr.
// Touching counts as overlapping. False for a track out of range.
bool IsOutlineFree(const TRACK_DATA_CLASS& model, const VIEW_SCALE& view, int32_t track, int64_t left,
                   int64_t right, int32_t skip_clip);
