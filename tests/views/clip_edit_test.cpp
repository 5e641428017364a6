// The clip edits on a model: group moves, trims, cuts in two (rendered against the whole), the
// clipboard, snapping, and the selection of many.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "model/clip_join.h"
#include "model/conversions.h"
#include "model/edit_history.h"
#include "render/mix_fixture.h"
#include "views/clip_edit.h"
#include "views/output_commands.h"

namespace {

using fixture::AddClip;

class ClipEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A 44100 Hz mono source of 10 s; three tracks.
        source = fixture::AddConstant(&model, dir.file("a.wav"), 44100, 441000, 1000);
        model.tracks.resize(3);
    }
    CLIP_ENTRY& Clip(int32_t t, int32_t c) { return model.tracks[size_t(t)].clips[size_t(c)]; }
    TRACK_DATA_CLASS model;
    TempDir dir;
    int32_t source = 0;
};

TEST_F(ClipEditTest, AGroupMovesAsAWholeOrNotAtAll)
{
    AddClip(&model, 0, 1013, source, 0, 44100);   // 1013 .. 2013
    AddClip(&model, 1, 1513, source, 100, 22050);  // 1513 .. 2013
    AddClip(&model, 1, 5000, source, 0, 44100);   // 5000 .. 6000, not moved
    const std::vector<CLIP_REF> group = {{0, 0}, {1, 0}};
    const TRACK_DATA_CLASS before = model;
    const struct {
        const char* label;
        int32_t dtrack;
        int64_t dms;
        bool done;
    } rows[] = {
        {"into the unmoved clip", 0, 2988, false},  // track 1's clip would end at 5001
        {"ending where it starts", 0, 2987, true},
        {"off the last track", 2, 0, false},
        {"before time 0", 0, -1014, false},
        {"to time 0", 0, -1013, true},
        {"one track down", 1, 0, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        model = before;
        std::vector<CLIP_REF> placed;
        EXPECT_EQ(PlaceClips(&model, group, r.dtrack, r.dms, false, &placed), r.done);
        if (!r.done) {
            for (int t = 0; t < 3; ++t) EXPECT_TRUE(SameTrack(model.tracks[size_t(t)], before.tracks[size_t(t)]));
            continue;
        }
        ASSERT_EQ(placed.size(), 2u);
        EXPECT_EQ(Clip(placed[0].track, placed[0].clip).pos_ms, 1013 + r.dms);
        EXPECT_EQ(Clip(placed[1].track, placed[1].clip).pos_ms, 1513 + r.dms);
        EXPECT_EQ(placed[0].track, r.dtrack);
        EXPECT_EQ(placed[1].track, 1 + r.dtrack);
        EXPECT_EQ(model.sel_track, placed[0].track);
        EXPECT_EQ(model.sel_clip, placed[0].clip);
        EXPECT_EQ(g_clip_set.Refs(model), placed);
    }
    // A copy leaves the originals, which then count against it.
    model = before;
    EXPECT_FALSE(PlaceClips(&model, group, 0, 500, true));
    EXPECT_TRUE(PlaceClips(&model, group, 0, 1001, true));
    EXPECT_EQ(model.tracks[0].clip_count(), 2);
    EXPECT_EQ(model.tracks[1].clip_count(), 3);
}

TEST_F(ClipEditTest, TrimsKeepTheSoundInTimeWithinTheSourceAndOneMillisecond)
{
    AddClip(&model, 0, 2013, source, 44100, 44100);  // 2013 .. 3013, source 1 s .. 2 s
    AddClip(&model, 0, 4000, source, 0, 44100);      // 4000 .. 5000
    const struct {
        const char* label;
        bool left;
        int64_t edge_ms;
        int32_t pos_ms;
        int32_t first_frame;
        uint32_t length;
        bool stored;
    } rows[] = {
        // Left: the first frame moves by the frames between the starts' frames, the end stays.
        {"left 500 ms in", true, 2513, 2513, 44100 + 22050, 22050, true},
        {"left 1 ms out", true, 2012, 2012, 44100 - 44, 44144, true},
        {"left past the source's start", true, 0, 1013, 0, 88200, true},
        // 1 ms takes 45 frames, and 3012 ms would leave 44: it stops at 3011 with 88.
        {"left onto the end", true, 3013, 3011, 88200 - 88, 88, true},
        // Right: the length in frames of the new end, up to the source's last frame.
        {"right 250 ms in", false, 2763, 2013, 44100, 33075, true},
        {"right to 1 ms", false, 2013, 2013, 44100, 45, true},
        {"right into the next clip", false, 4001, 2013, 44100, 87671, false},
        {"right onto the next clip", false, 4000, 2013, 44100, 87627, true},
        {"right past the source's end", false, 99999, 2013, 44100, 441000 - 44100, false},
    };
    const TRACK_DATA_CLASS before = model;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        model = before;
        CLIP_ENTRY t;
        ASSERT_TRUE(TrimmedClip(model, {0, 0}, r.left, r.edge_ms, &t));
        EXPECT_EQ(t.pos_ms, r.pos_ms);
        EXPECT_EQ(t.first_frame, r.first_frame);
        EXPECT_EQ(t.length, r.length);
        EXPECT_GE(SamplesToMs(t.length, 44100), 1);
        EXPECT_EQ(StoreTrim(&model, {0, 0}, t), r.stored);
        if (!r.stored) {
            EXPECT_TRUE(SameTrack(model.tracks[0], before.tracks[0]));
        }
    }
}

// Renders the model at rate (mono 16-bit) and returns the file's bytes.
std::vector<uint8_t> Render(TRACK_DATA_CLASS* model, const std::string& path, uint32_t rate, int32_t length_ms)
{
    EXPECT_TRUE(Mixdown(model, path.c_str(), fixture::Format(1, rate, 16), length_ms, nullptr, 1));
    return ReadFileBytes(path);
}

TEST_F(ClipEditTest, ACutRendersAsTheWholeAtTheSourcesRate)
{
    // A source whose every frame differs, at three rates; random clips, flat envelopes of random
    // levels, cut at random places, each cut once or several times.
    std::mt19937 random(25);
    for (uint32_t rate : {44100u, 22050u, 8000u, 48000u, 11025u}) {
        TRACK_DATA_CLASS m;
        const int32_t frames = int32_t(rate) * 6;
        const int32_t s = fixture::AddSource(&m, dir.file("r" + std::to_string(rate) + ".wav"), 1, rate, 16, frames,
                                             [](int32_t i, int) { return int((int64_t(i) * 7919) % 20000) - 10000; });
        m.tracks.resize(4);
        for (int trial = 0; trial < 12; ++trial) {
            SCOPED_TRACE("rate " + std::to_string(rate) + " trial " + std::to_string(trial));
            for (TRACK_ENTRY& t : m.tracks) t.clips.clear();
            int32_t pos = int32_t(random() % 300);
            for (int k = 0; k < 4; ++k) {
                const int32_t first = int32_t(random() % uint32_t(frames / 2));
                const uint32_t length = 200 + random() % uint32_t(rate * 2);
                CLIP_ENTRY& c = AddClip(&m, k % 2, pos, s, first, length);
                const int32_t level = int32_t(random() % 150);
                fixture::SetCurve(&c.curve[0], {{0, level}, {500, level}});
                pos += SamplesToMs(length, rate) + 1 + int32_t(random() % 50);
            }
            const int32_t length_ms = pos + 100;
            const std::vector<uint8_t> whole = Render(&m, dir.file("whole.wav"), rate, length_ms);
            for (int cuts = 0; cuts < 6; ++cuts) {
                const int32_t t = int32_t(random() % 2);
                const int32_t c = int32_t(random() % uint32_t(m.tracks[size_t(t)].clip_count()));
                const int64_t a = ClipStartMs(m, {t, c}), b = ClipEndMs(m, {t, c});
                if (b - a < 2) continue;
                EXPECT_TRUE(SplitClip(&m, {t, c}, a + 1 + int64_t(random() % uint64_t(b - a - 1))));
            }
            EXPECT_EQ(Render(&m, dir.file("cut.wav"), rate, length_ms), whole);
        }
    }
}

TEST_F(ClipEditTest, CutsRefuseTheEdgesAndCarryShapedEnvelopes)
{
    AddClip(&model, 0, 1000, source, 0, 44100);  // 1000 .. 2000
    EXPECT_FALSE(SplitClip(&model, {0, 0}, 1000));
    EXPECT_FALSE(SplitClip(&model, {0, 0}, 2000));
    EXPECT_FALSE(SplitClip(&model, {0, 1}, 1500));
    // Shaped envelopes: each part's gains at its frames against the whole's at the same frames. The
    // whole changes level at 500 even steps along it, a part at 500 along its own shorter length,
    // so within one of the whole's steps a part may already be where the whole gets a step later.
    // Measured in the whole's steps: the largest difference over the curve's steepest change per
    // step; and in gain for gentle curves (points at least 20 apart, levels 50 .. 150).
    std::mt19937 random(7);
    for (bool gentle : {false, true}) {
        double worst_steps = 0.0;
        double worst_gain = 0.0;
        for (int trial = 0; trial < 200; ++trial) {
            model.tracks[0].clips.clear();
            CLIP_ENTRY& c = AddClip(&model, 0, 1000, source, 0, 44100 + random() % 100000);
            auto level = [&] { return gentle ? 50 + int32_t(random() % 101) : int32_t(random() % 200); };
            std::vector<CURVE_POINT> points{{0, level()}};
            const uint32_t gap = gentle ? 20 : 1;
            for (int32_t p = int32_t(gap + random() % 60); p < 500 - int32_t(gap); p += int32_t(gap + random() % 80))
                points.push_back({p, level()});
            points.push_back({500, level()});
            if (points.size() > 20) points.erase(points.begin() + 19, points.end() - 1);
            fixture::SetCurve(&c.curve[0], points);
            double steepest = 0.0;  // levels per step
            for (size_t k = 1; k < points.size(); ++k)
                steepest = std::max(steepest, std::abs(points[k].level - points[k - 1].level) /
                                                  double(points[k].pos - points[k - 1].pos));
            const TRACK_DATA_CLASS whole = model;
            const int64_t end = ClipEndMs(model, {0, 0});
            const int64_t at = 1001 + int64_t(random() % uint64_t(end - 1001));
            ASSERT_TRUE(SplitClip(&model, {0, 0}, at));
            const CLIP_ENTRY& left = model.tracks[0].clips[0];
            EXPECT_LE(left.curve[0].count, CURVE_MAX_POINTS);
            EXPECT_LE(model.tracks[0].clips[1].curve[0].count, CURVE_MAX_POINTS);
            double differs = 0.0;
            for (int64_t f = 0; f < int64_t(whole.tracks[0].clips[0].length); f += 3) {
                const double part = model.ClipGain(0, f < int64_t(left.length) ? 0 : 1, f, 0);
                differs = std::max(differs, std::fabs(part - whole.ClipGain(0, 0, f, 0)));
            }
            worst_gain = std::max(worst_gain, differs);
            if (steepest > 0) worst_steps = std::max(worst_steps, differs * 100 / steepest);
        }
        std::printf("%s curves: a cut's parts differ from the whole by up to %.2f in gain, %.2f of the "
                    "whole's steepest change per envelope step\n",
                    gentle ? "gentle" : "random", worst_gain, worst_steps);
        EXPECT_LE(worst_steps, 3.0);
        if (gentle) {
            EXPECT_LE(worst_gain, 0.1);
        }
    }
}

TEST_F(ClipEditTest, SnapTargetsAndTheFlushPlace)
{
    VIEW_SCALE view;
    view.scale = 0.05;  // 8 px = 160 ms
    AddClip(&model, 0, 1000, source, 0, 44100);  // 1000 .. 2000 on track 0
    AddClip(&model, 1, 3000, source, 0, 44100);  // 3000 .. 4000 on track 1
    const struct {
        const char* label;
        SNAP_EDGE edge;
        int64_t cursor;
        bool snapped;
        int64_t shift;
        int64_t guide;
    } rows[] = {
        {"a start near another track's end lands on it", {1, 2100, true}, -1, true, -100, 2000},
        {"a start near its own track's end lands 1 ms after", {0, 2100, true}, -1, true, -99, 2000},
        {"an end near a start lands on it", {0, 2900, false}, -1, true, 100, 3000},
        {"too far", {0, 2200, true}, -1, false, 0, 0},
        {"time 0", {2, 150, true}, -1, true, -150, 0},
        {"the play cursor", {2, 5100, true}, 5000, true, -100, 5000},
        {"the nearer of two", {2, 2940, false}, 2990, true, 50, 2990},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        const SNAP_RESULT s = FindSnap(model, view, {r.edge}, {}, r.cursor, nullptr);
        EXPECT_EQ(s.snapped, r.snapped);
        if (!r.snapped) continue;
        EXPECT_EQ(s.shift_ms, r.shift);
        EXPECT_EQ(s.guide_ms, r.guide);
    }
    // A target where the clip would not fit is passed over for the next.
    const SNAP_RESULT s = FindSnap(model, view, {{2, 2940, false}}, {}, 2990, [](int64_t shift) { return shift != 50; });
    EXPECT_TRUE(s.snapped);
    EXPECT_EQ(s.shift_ms, 60);
    // The moving clips' own edges are no targets.
    EXPECT_FALSE(FindSnap(model, view, {{0, 1050, true}}, {{0, 0}}, -1, nullptr).snapped);
}

TEST_F(ClipEditTest, TheClipboardPutsBackWhatItTookAtAnyPlace)
{
    CLIP_ENTRY& a = AddClip(&model, 1, 1013, source, 7, 44100);
    fixture::SetCurve(&a.curve[1], {{0, 30}, {250, 80}, {500, 20}});
    a.reserved = 0.25;
    AddClip(&model, 2, 2500, source, 99, 1000);
    const std::vector<CLIP_REF> refs = {{1, 0}, {2, 0}};
    const CLIP_CLIPBOARD board = CopyClips(model, refs);
    ASSERT_EQ(board.items.size(), 2u);
    EXPECT_EQ(board.items[1].dtrack, 1);
    EXPECT_EQ(board.items[1].dms, 1487);

    // Cut and pasted where they were: the same tracks as before.
    const TRACK_DATA_CLASS before = model;
    RemoveClips(&model, refs);
    ASSERT_TRUE(PasteClips(&model, board, 1, 1013));
    for (int t = 0; t < 3; ++t) {
        TRACK_ENTRY track = model.tracks[size_t(t)];
        track.end_ms = before.tracks[size_t(t)].end_ms;  // worked out again by the paste
        EXPECT_TRUE(SameTrack(track, before.tracks[size_t(t)]));
    }
    EXPECT_EQ(g_clip_set.Refs(model), refs);

    // Elsewhere: the offsets kept; refused as a whole off the tracks or onto the clips.
    EXPECT_FALSE(PasteClips(&model, board, 2, 0));      // the second would be on track 3
    EXPECT_FALSE(PasteClips(&model, board, 1, 1500));   // onto both originals
    ASSERT_TRUE(PasteClips(&model, board, 0, 7000));
    EXPECT_EQ(model.tracks[0].clips.back().pos_ms, 7000);
    EXPECT_EQ(model.tracks[1].clips.back().pos_ms, 8487);
    EXPECT_EQ(model.tracks[0].clips.back().reserved, 0.25);
    EXPECT_EQ(model.tracks[0].clips.back().curve[1].points[1].level, 80);
}

TEST_F(ClipEditTest, TheSelectionFollowsItsClipsOrLetsThemGo)
{
    AddClip(&model, 0, 1000, source, 0, 1000);
    AddClip(&model, 0, 3000, source, 0, 1000);
    AddClip(&model, 1, 3000, source, 0, 1000);
    g_clip_set.Select(&model, {{0, 1}, {1, 0}, {0, 1}, {2, 5}});
    EXPECT_EQ(g_clip_set.Refs(model), (std::vector<CLIP_REF>{{0, 1}, {1, 0}}));
    EXPECT_EQ(model.sel_track, 0);
    EXPECT_EQ(model.sel_clip, 1);
    // A member changed by someone else drops out; the project's own selected clip stays first.
    Clip(1, 0).pos_ms = 3500;
    EXPECT_EQ(g_clip_set.Refs(model), (std::vector<CLIP_REF>{{0, 1}}));
    g_clip_set.Toggle(&model, {0, 0});
    EXPECT_EQ(g_clip_set.Refs(model), (std::vector<CLIP_REF>{{0, 1}, {0, 0}}));
    g_clip_set.Toggle(&model, {0, 1});
    EXPECT_EQ(model.sel_clip, 0);
    // The project's selection set elsewhere (an undo, a file) starts the set afresh.
    model.sel_track = 1;
    model.sel_clip = 0;
    EXPECT_EQ(g_clip_set.Refs(model), (std::vector<CLIP_REF>{{1, 0}}));
    model.sel_track = -1;
    EXPECT_TRUE(g_clip_set.Refs(model).empty());
}

TEST_F(ClipEditTest, TheOverlapRuleLetsACutsPartsTouchAndNothingElse)
{
    AddClip(&model, 0, 1000, source, 0, 44100);  // 1000 .. 2000
    EXPECT_FALSE(IsSpanFree(model, 0, 2000, 2500, -1, 0));
    EXPECT_FALSE(SpanFreeExcept(model, 0, 2000, 2500, {}));
    Clip(0, 0).reserved = JOINED_TO_NEXT;
    EXPECT_TRUE(IsSpanFree(model, 0, 2000, 2500, -1, 0));
    EXPECT_TRUE(SpanFreeExcept(model, 0, 2000, 2500, {}));
    EXPECT_FALSE(SpanFreeExcept(model, 0, 1999, 2500, {}));
    // Nothing continues it yet: it renders as the same clip without the mark.
    EXPECT_FALSE(LeavesLastFrame(model, 0, 0));
    TRACK_DATA_CLASS plain = model;
    plain.tracks[0].clips[0].reserved = 0.0;
    EXPECT_EQ(Render(&model, dir.file("marked.wav"), 44100, 3000), Render(&plain, dir.file("plain.wav"), 44100, 3000));
    AddClip(&model, 0, 2000, source, 44100, 100);
    EXPECT_TRUE(LeavesLastFrame(model, 0, 0));
}

}  // namespace
