// Removing clips keeps the clip selection on the clip it named, or clears it.
#include <gtest/gtest.h>

#include "model/track_data.h"
#include "view_canvas.h"
#include "views/clip_selection.h"

namespace {

// Clips are named by index, so removing one moves the later ones down. An earlier clip on the
// selected track lowers sel_clip by one, the selected clip itself sets sel_track to -1 and leaves
// sel_clip as it was, and other removals change neither.
TEST(ClipSelection, RemovingAClipKeepsTheSelectionOnItsClip)
{
    struct {
        const char* label;
        int32_t sel_track;
        int32_t sel_clip;
        int32_t remove_track;
        int32_t remove_clip;
        bool removed;
        int32_t want_track;
        int32_t want_clip;
    } const cases[] = {
        {"an earlier clip goes", 0, 2, 0, 0, true, 0, 1},
        {"the selected clip goes", 0, 1, 0, 1, true, -1, 1},
        {"a later clip goes", 0, 0, 0, 2, true, 0, 0},
        {"a clip of another track goes", 1, 0, 0, 0, true, 1, 0},
        {"nothing selected", -1, 0, 0, 0, true, -1, 0},
        {"no such clip", 0, 2, 0, 4, false, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TRACK_DATA_CLASS model;
        model.tracks.resize(2);
        // The first argument is the clip's source and the second its pos_ms.
        model.tracks[0].clips = {MakeClip(0, 0, 0, 1), MakeClip(0, 1, 0, 1), MakeClip(0, 2, 0, 1), MakeClip(0, 3, 0, 1)};
        model.tracks[1].clips = {MakeClip(0, 0, 0, 10)};
        model.sel_track = c.sel_track;
        model.sel_clip = c.sel_clip;
        EXPECT_EQ(RemoveClipFollowingSelection(&model, c.remove_track, c.remove_clip), c.removed);
        // Track 0 starts with four clips, so a successful removal leaves three and the refused
        // index 4 leaves four.
        EXPECT_EQ(model.tracks[0].clip_count(), c.removed && c.remove_track == 0 ? 3 : 4);
        EXPECT_EQ(model.sel_track, c.want_track);
        EXPECT_EQ(model.sel_clip, c.want_clip);
    }
}

TEST(ClipSelection, RemovingASourcesClipsWalksEveryTrack)
{
    struct {
        const char* label;
        int32_t sel_clip;
        int32_t want_track;
        int32_t want_clip;
    } const cases[] = {
        {"selected clip of the source", 3, -1, 0},
        // Clips 0, 2 and 3 go before clip 4, which becomes clip 1.
        {"selected clip of another source", 4, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TRACK_DATA_CLASS model;
        model.tracks.resize(2);
        // Positions mark each clip: pos_ms is its original index.
        model.tracks[0].clips = {MakeClip(1, 0, 0, 1), MakeClip(0, 1, 0, 1), MakeClip(1, 2, 0, 1),
                                 MakeClip(1, 3, 0, 1), MakeClip(0, 4, 0, 1)};
        model.tracks[1].clips = {MakeClip(1, 0, 0, 1)};
        model.sel_track = 0;
        // Clip 3 belongs to source 1 and goes, which clears the selection. Clip 4 belongs to
        // source 0, and the three clips removed before it turn its index into 4 - 3 = 1.
        model.sel_clip = c.sel_clip;
        // Three clips from track 0 and one from track 1: the count covers both tracks, not just
        // the selected one.
        EXPECT_EQ(RemoveClipsOfSource(&model, 1), 4);
        ASSERT_EQ(model.tracks[0].clip_count(), 2);
        EXPECT_EQ(model.tracks[0].clips[0].pos_ms, 1);
        EXPECT_EQ(model.tracks[0].clips[1].pos_ms, 4);
        EXPECT_EQ(model.tracks[1].clip_count(), 0);
        EXPECT_EQ(model.sel_track, c.want_track);
        // With no track selected, this test leaves sel_clip unchecked.
        if (c.want_track >= 0) {
            EXPECT_EQ(model.sel_clip, c.want_clip);
        }
    }
}

// One pass over a track ends where removing the picked clips one at a time does, for any
// selection, also one outside the track's clips.
TEST(ClipSelection, RemovingManyClipsInOnePassEndsAsRemovingThemOneByOne)
{
    // A fixed seed gives the same 200 rounds on each run, so a failing round number can be
    // reproduced.
    uint32_t noise = 12345;
    auto next = [&](uint32_t n) {
        noise = noise * 1664525u + 1013904223u;
        // Yields 0 to n - 1. The low eight bits are dropped because they repeat quickly in a
        // generator of this kind.
        return static_cast<int32_t>((noise >> 8) % n);
    };
    for (int round = 0; round < 200; ++round) {
        TRACK_DATA_CLASS model;
        model.tracks.resize(2);
        // 0 to 11 clips, so empty tracks are covered too.
        const int32_t count = next(12);
        std::vector<bool> pick;
        for (int32_t j = 0; j < count; ++j) {
            model.tracks[0].clips.push_back(MakeClip(next(3), j, 0, 1));
            pick.push_back(next(3) == 0);
        }
        model.tracks[1].clips = {MakeClip(0, 0, 0, 1)};
        // -1, 0 or 1: nothing selected, the track being thinned out, or the other one.
        model.sel_track = next(3) - 1;
        // From -2 to count + 1, which reaches two places past either end of the track.
        model.sel_clip = next(count + 4) - 2;
        TRACK_DATA_CLASS one_by_one = model;
        int32_t expected = 0;
        // Back to front, so a removal does not move the clips still to be visited.
        for (int32_t j = one_by_one.tracks[0].clip_count() - 1; j >= 0; --j) {
            // pos_ms holds the clip's original index, the one pick was built with, whatever its
            // present place.
            if (pick[static_cast<size_t>(one_by_one.tracks[0].clips[j].pos_ms)]) {
                RemoveClipFollowingSelection(&one_by_one, 0, j);
                ++expected;
            }
        }
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_EQ(RemoveClipsFollowingSelection(&model, 0,
                                                [&](const CLIP_ENTRY& c) { return pick[static_cast<size_t>(c.pos_ms)]; }),
                  expected);
        ASSERT_EQ(model.tracks[0].clip_count(), one_by_one.tracks[0].clip_count());
        for (int32_t j = 0; j < model.tracks[0].clip_count(); ++j)
            EXPECT_EQ(model.tracks[0].clips[j].pos_ms, one_by_one.tracks[0].clips[j].pos_ms);
        EXPECT_EQ(model.sel_track, one_by_one.sel_track);
        // Compared even after the selection was cleared. With clips 0 and 2 removed and 2
        // selected, going back to front clears at index 2 and leaves it there, so the single pass
        // must also leave 2 and not a lowered 1.
        EXPECT_EQ(model.sel_clip, one_by_one.sel_clip);
    }
}

}  // namespace
