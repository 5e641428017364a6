// Hit tests of the output window and the rule that keeps a dropped clip off its neighbours.
#include <gtest/gtest.h>

#include "model/track_data.h"
#include "view_canvas.h"
#include "views/track_hit.h"

namespace {

// At 1000 Hz and 0.05 px/ms a clip of 1000 frames is 50 px wide. Track 0 holds, in list order:
// a clip of no slot spanning everything, A at 1000 ms (x 71 .. 121), B at 2000 ms (121 .. 171,
// touching A) and D at 4000 ms (221 .. 271). Track 1 is empty.
TRACK_DATA_CLASS Model()
{
    TRACK_DATA_CLASS model;
    model.sources.push_back(MakeSource(1, 8, 1000, 1, 100000, {}));
    model.tracks.resize(2);
    model.tracks[0].clips = {MakeClip(5, 0, 0, 100000), MakeClip(0, 1000, 0, 1000), MakeClip(0, 2000, 0, 1000),
                             MakeClip(0, 4000, 0, 1000)};
    return model;
}

VIEW_SCALE View(int32_t left_ms = 0)
{
    VIEW_SCALE view;
    view.left_ms = left_ms;
    view.scale = 0.05;
    return view;
}

TEST(TrackHit, FindClipAt)
{
    const TRACK_DATA_CLASS model = Model();
    struct {
        const char* label;
        int32_t left_ms;
        int x;
        int y;
        int32_t clip;  // -1: nothing found
        int32_t grab_x;
    } const cases[] = {
        {"left of A (the clip of no slot is passed over)", 0, 70, 50, -1, 0},
        {"A's left edge", 0, 71, 50, 1, 0},
        {"inside A", 0, 100, 50, 1, -29},
        {"A and B share x 121: the earlier wins", 0, 121, 50, 1, -50},
        {"B", 0, 122, 50, 2, -1},
        {"B's right edge is inclusive", 0, 171, 50, 2, -50},
        {"between B and D", 0, 172, 50, -1, 0},
        {"ruler band", 0, 100, 19, -1, 0},
        {"first row's top", 0, 100, 20, 1, -29},
        {"empty track", 0, 100, 100, -1, 0},
        {"below the tracks", 0, 100, 20 + 2 * 70, -1, 0},
        // Scrolled by 1500 ms, A spans -4 .. 46; the margin point is taken as x 21.
        {"margin reaches a clip that starts left of the view", 1500, 5, 50, 1, -25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CLIP_HIT hit;
        const bool found = FindClipAt(model, View(c.left_ms), c.x, c.y, &hit);
        EXPECT_EQ(found, c.clip >= 0);
        if (found) {
            EXPECT_EQ(hit.track, 0);
            EXPECT_EQ(hit.clip, c.clip);
            EXPECT_EQ(hit.grab_x, c.grab_x);
            EXPECT_EQ(hit.grab_y, -c.y);
            EXPECT_EQ(hit.width, 50);
        }
    }
}

TEST(TrackHit, OutlineMayNotTouchAnotherClip)
{
    const TRACK_DATA_CLASS model = Model();
    struct {
        const char* label;
        int32_t track;
        int64_t left;
        int64_t right;
        int32_t skip;
        bool free;
    } const cases[] = {
        {"before A, over the clip of no slot", 0, 10, 60, -1, true},
        {"ends on A's left edge", 0, 21, 71, -1, false},
        {"ends one pixel before A", 0, 20, 70, -1, true},
        {"begins on B's right edge", 0, 171, 200, -1, false},
        {"fills the gap between B and D exactly", 0, 171, 221, -1, false},
        {"inside the gap", 0, 172, 220, -1, true},
        {"inside A", 0, 80, 100, -1, false},
        {"around A", 0, 50, 300, -1, false},
        {"inside A, A itself skipped", 0, 80, 100, 1, true},
        {"touching B, A skipped", 0, 80, 121, 1, false},
        {"empty track", 1, 0, 1000, -1, true},
        {"no such track", 2, 0, 10, -1, false},
        {"negative track", -1, 0, 10, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(IsOutlineFree(model, View(), c.track, c.left, c.right, c.skip), c.free);
    }
}

TEST(TrackHit, HeaderButtons)
{
    const TRACK_DATA_CLASS model = Model();
    // Row 0 has its top at 20: swap y 63 .. 73, mute y 75 .. 85; row 1 at 90.
    struct {
        const char* label;
        int x;
        int y;
        HEADER_BUTTON button;
    } const cases[] = {
        {"swap, top left", 2, 63, HEADER_BUTTON::SWAP},
        {"swap, bottom right", 16, 73, HEADER_BUTTON::SWAP},
        {"left of the buttons", 1, 63, HEADER_BUTTON::NONE},
        {"right of the buttons", 17, 63, HEADER_BUTTON::NONE},
        {"above swap", 2, 62, HEADER_BUTTON::NONE},
        {"between the two", 2, 74, HEADER_BUTTON::NONE},
        {"mute, top", 2, 75, HEADER_BUTTON::MUTE},
        {"mute, bottom right", 16, 85, HEADER_BUTTON::MUTE},
        {"under mute", 2, 86, HEADER_BUTTON::NONE},
        {"swap of the second track", 5, 133, HEADER_BUTTON::SWAP},
        {"a row past the tracks", 5, 203, HEADER_BUTTON::NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(HeaderButtonAt(model, View(), c.x, c.y, nullptr), c.button);
    }
}

}  // namespace
