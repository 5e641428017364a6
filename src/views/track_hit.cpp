#include "views/track_hit.h"

#include <algorithm>

#include "model/track_data.h"
#include "views/view_geometry.h"

namespace {

constexpr int BUTTON_LEFT = 2;
constexpr int BUTTON_RIGHT = 16;
constexpr int SWAP_TOP = 43;
constexpr int MUTE_TOP = 55;
constexpr int BUTTON_SPAN = 10;  // rows below the top that still belong to a button

// The clip's pixels on screen: left edge and width; false for a clip of no slot.
bool ClipPixels(const TRACK_DATA_CLASS& model, const VIEW_SCALE& view, const CLIP_ENTRY& clip,
                int64_t* left, int64_t* width)
{
    if (clip.source < 0 || clip.source >= model.source_count()) return false;
    *left = MsToX(clip.pos_ms, view);
    *width = SamplesToWidth(clip.length, view, model.sources[clip.source].format.sample_rate);
    return true;
}

}  // namespace

bool FindClipAt(const TRACK_DATA_CLASS& model, const VIEW_SCALE& view, int x, int y, CLIP_HIT* hit)
{
    if (y < RULER_HEIGHT) return false;
    x = std::max(x, LEFT_MARGIN);
    const int32_t track = RowAtY(y, view);
    if (track < 0 || track >= model.track_count()) return false;
    const std::vector<CLIP_ENTRY>& clips = model.tracks[track].clips;
    for (size_t j = 0; j < clips.size(); ++j) {
        int64_t cl = 0;
        int64_t w = 0;
        if (!ClipPixels(model, view, clips[j], &cl, &w)) continue;
        if (cl <= x && x <= cl + w) {
            if (hit) {
                hit->track = track;
                hit->clip = static_cast<int32_t>(j);
                hit->grab_x = static_cast<int32_t>(cl - x);
                hit->grab_y = static_cast<int32_t>((static_cast<int64_t>(track) - view.top_row) * ROW_HEIGHT - y);
                hit->width = static_cast<int32_t>(w);
            }
            return true;
        }
    }
    return false;
}

HEADER_BUTTON HeaderButtonAt(const TRACK_DATA_CLASS& model, const VIEW_SCALE& view, int x, int y,
                             int32_t* track)
{
    const int32_t row = RowAtY(y, view);
    if (track) *track = row;
    if (row < 0 || row >= model.track_count() || x < BUTTON_LEFT || x > BUTTON_RIGHT) return HEADER_BUTTON::NONE;
    const int64_t top = RowTop(row, view);
    if (y >= top + SWAP_TOP && y <= top + SWAP_TOP + BUTTON_SPAN) return HEADER_BUTTON::SWAP;
    if (y >= top + MUTE_TOP && y <= top + MUTE_TOP + BUTTON_SPAN) return HEADER_BUTTON::MUTE;
    return HEADER_BUTTON::NONE;
}

bool IsOutlineFree(const TRACK_DATA_CLASS& model, const VIEW_SCALE& view, int32_t track, int64_t left,
                   int64_t right, int32_t skip_clip)
{
    if (track < 0 || track >= model.track_count()) return false;
    const std::vector<CLIP_ENTRY>& clips = model.tracks[track].clips;
    for (size_t j = 0; j < clips.size(); ++j) {
        if (static_cast<int32_t>(j) == skip_clip) continue;
        int64_t cl = 0;
        int64_t w = 0;
        if (!ClipPixels(model, view, clips[j], &cl, &w)) continue;
        const int64_t cr = cl + w;
        if ((left <= cl && cl < right) || (left <= cr && cr < right) || (cl <= left && left < cr) ||
            (cl <= right && right < cr))
            return false;
    }
    return true;
}
