// Shaping clips in the output window with the mouse, the keys and the edit commands: each edit is
// one step that undoes to the tracks before it and redoes to the tracks after it.
#include "output_fixture.h"

#include <random>

#include "app/edit_step.h"
#include "app/settings_file.h"
#include "model/clip_join.h"
#include "model/conversions.h"
#include "render/mix_fixture.h"
#include "views/clip_edit.h"
#include "views/view_geometry.h"

namespace {

class ClipShapingTest : public OutputWindowTest {
protected:
    // Three tracks in a 400 x 300 client at 0.05 px/ms (20 ms a pixel); a 1000 Hz source.
    // Track 0: A at 1013 ms (x 71 .. 121), B at 5000 (271 .. 321); track 1: C at 2013 (121 .. 171).
    void SetUp() override
    {
        OutputWindowTest::SetUp();
        Open();
        source = AddSource(MakeSource(1, 8, 1000, 1, 100000, {}));
        g_track_data.sources[size_t(source)].frame_count = 100000;
        Place(0, MakeClip(source, 1013, 0, 1000));
        Place(0, MakeClip(source, 5000, 0, 1000));
        Place(1, MakeClip(source, 2013, 500, 1000));
        g_history.Reset(g_track_data);
        g_program.modified = false;
    }
    void TearDown() override
    {
        layer_test::SetAsyncKey(VK_MENU, false);
        layer_test::SetAsyncKey(VK_SHIFT, false);
        layer_test::SetAsyncKey(VK_CONTROL, false);
        OutputWindowTest::TearDown();
    }
    std::vector<TRACK_ENTRY> Tracks() const { return g_track_data.tracks; }
    static bool Same(const std::vector<TRACK_ENTRY>& a, const std::vector<TRACK_ENTRY>& b)
    {
        if (a.size() != b.size()) return false;
        for (size_t t = 0; t < a.size(); ++t)
            if (!SameTrack(a[t], b[t])) return false;
        return true;
    }
    // The edit made one step labelled `label`, which undoes to `before` and redoes to what it made.
    void ExpectOneStep(const std::vector<TRACK_ENTRY>& before, size_t steps_before, const char* label)
    {
        EXPECT_EQ(g_history.UndoCount(), steps_before + 1);
        EXPECT_EQ(g_history.UndoLabel(), label);
        const std::vector<TRACK_ENTRY> after = Tracks();
        EXPECT_FALSE(Same(after, before));
        ASSERT_TRUE(g_history.Undo(&g_track_data));
        EXPECT_TRUE(Same(Tracks(), before));
        ASSERT_TRUE(g_history.Redo(&g_track_data));
        EXPECT_TRUE(Same(Tracks(), after));
        output->UpdateLengthMs();
        output->RepaintTracks();
    }
    void Key(WPARAM key)
    {
        layer_test::KeyDown(key);
        layer_test::KeyUp(key);
        layer_test::Pump();
    }
    void Command(int id) { SendMessageA(Out(), WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    const CLIP_ENTRY& ClipAtTime(int32_t track, int32_t pos_ms)
    {
        for (const CLIP_ENTRY& c : Clips(track))
            if (c.pos_ms == pos_ms) return c;
        ADD_FAILURE() << "no clip at " << pos_ms << " on track " << track;
        static const CLIP_ENTRY none;
        return none;
    }
    int32_t source = 0;
};

TEST_F(ClipShapingTest, EdgesTrimWithinTheirLimitsAndARefusedTrimChangesNothing)
{
    // A's right edge (x 121) dragged 20 px right: 1400 frames, 1413 ms .. ; its left edge (x 71)
    // dragged 10 px right: 200 ms later, 200 frames further into the source, the end kept.
    layer_test::SetAsyncKey(VK_MENU, true);  // no snapping
    const size_t steps = g_history.UndoCount();
    std::vector<TRACK_ENTRY> before = Tracks();
    DragThrough({{119, 50}, {130, 50}, {139, 50}});
    ASSERT_EQ(Clips(0).size(), 2u);
    EXPECT_EQ(Clips(0)[0].pos_ms, 1013);
    EXPECT_EQ(Clips(0)[0].length, 1400u);
    ExpectOneStep(before, steps, STEP_CLIP_TRIM);

    before = Tracks();
    DragThrough({{73, 50}, {80, 50}, {83, 50}});
    EXPECT_EQ(Clips(0)[0].pos_ms, 1213);
    EXPECT_EQ(Clips(0)[0].first_frame, 200);
    EXPECT_EQ(Clips(0)[0].length, 1200u);
    ExpectOneStep(before, steps + 1, STEP_CLIP_TRIM);

    // Left past the source's first frame: held at it. Right into B: red, refused with the beep.
    DragThrough({{83, 50}, {10, 50}});
    EXPECT_EQ(Clips(0)[0].pos_ms, 1013);
    EXPECT_EQ(Clips(0)[0].first_frame, 0);
    const int beeps = layer_test::BeepCount();
    before = Tracks();
    layer_test::MousePress(Out(), 139, 50);
    layer_test::MouseMove(Out(), 300, 50);
    layer_test::Pump();
    EXPECT_EQ(Px(300, 50), RGB(255, 0, 0));
    layer_test::MouseRelease(Out(), 300, 50);
    layer_test::Pump();
    EXPECT_TRUE(Same(Tracks(), before));
    EXPECT_EQ(layer_test::BeepCount(), beeps + 1);
}

TEST_F(ClipShapingTest, ASnappedTrimEndsFlushOnItsNeighbour)
{
    // A's right edge let go 5 px short of B's start: it lands on 5000 ms exactly.
    DragThrough({{119, 50}, {200, 50}, {266, 50}});
    EXPECT_EQ(ClipEndMs(g_track_data, {0, 0}), 5000);
}

TEST_F(ClipShapingTest, SplitAtThePointerAndAtThePlayCursorIsOneStepAndPlaysAsTheWhole)
{
    // The popup's ﾃﾞｰﾀ 分割 on A at x 91: (91 - 21) / 0.05 = 1400 ms.
    std::vector<TRACK_ENTRY> before = Tracks();
    const size_t steps = g_history.UndoCount();
    layer_test::AnswerPopupMenu(0);
    Click(91, 50, 2);
    Command(ID_CLIP_SPLIT);
    ASSERT_EQ(Clips(0).size(), 3u);
    EXPECT_EQ(Clips(0)[0].pos_ms, 1013);
    EXPECT_TRUE(IsJoinedToNext(Clips(0)[0]));
    EXPECT_EQ(SamplesToMs(Clips(0)[0].length, 1000), 387);
    EXPECT_EQ(Clips(0)[2].pos_ms, 1400);
    EXPECT_EQ(Clips(0)[2].first_frame, 387);
    EXPECT_EQ(Clips(0)[2].length, 613u);
    EXPECT_TRUE(LeavesLastFrame(g_track_data, 0, 0));
    EXPECT_EQ(g_track_data.sel_clip, 2);  // the right part
    ExpectOneStep(before, steps, STEP_CLIP_SPLIT);

    // The key S with the play cursor inside the selected C: cut there.
    static int64_t cursor = 2500;
    g_play_cursor_ms = [] { return cursor; };
    Click(150, 120);  // select C
    before = Tracks();
    Key('S');
    g_play_cursor_ms = [] { return int64_t(-1); };
    ASSERT_EQ(Clips(1).size(), 2u);
    EXPECT_EQ(Clips(1)[1].pos_ms, 2500);
    ExpectOneStep(before, steps + 1, STEP_CLIP_SPLIT);

    // Moved apart, the left part plays its last frame again; the two parts may not overlap.
    const int beeps = layer_test::BeepCount();
    Key('S');  // the pointer (the click's place) lies over the right part at 2580 ms: cut there
    EXPECT_EQ(Clips(1).size(), 3u);
    EXPECT_EQ(layer_test::BeepCount(), beeps);
}

TEST_F(ClipShapingTest, ArrowKeysNudgeAndARunOfThemIsOneStep)
{
    Click(100, 50);  // A
    const std::vector<TRACK_ENTRY> before = Tracks();
    const size_t steps = g_history.UndoCount();
    Key(VK_LEFT);
    Key(VK_LEFT);
    layer_test::SetAsyncKey(VK_SHIFT, true);
    Key(VK_LEFT);  // ten pixels
    layer_test::SetAsyncKey(VK_SHIFT, false);
    Key(VK_RIGHT);
    EXPECT_EQ(g_track_data.tracks[0].clips.back().pos_ms, 1013 - 11 * 20);
    // Down beside C (2013 ms on): A spans 793 .. 1793 there.
    Key(VK_DOWN);
    ASSERT_EQ(Clips(1).size(), 2u);
    EXPECT_EQ(Clips(1).back().pos_ms, 793);
    EXPECT_EQ(g_history.UndoCount(), steps + 1);
    ExpectOneStep(before, steps, STEP_CLIP_NUDGE);

    // Right by 11 px it ends where C begins, which the overlap rule allows; one more would reach
    // into C. Up is free, up again runs off the tracks: each refused one beeps, changing nothing.
    const int beeps = layer_test::BeepCount();
    layer_test::SetAsyncKey(VK_SHIFT, true);
    Key(VK_RIGHT);
    layer_test::SetAsyncKey(VK_SHIFT, false);
    Key(VK_RIGHT);
    EXPECT_EQ(Clips(1).back().pos_ms, 1013);
    Key(VK_RIGHT);
    EXPECT_EQ(layer_test::BeepCount(), beeps + 1);
    EXPECT_EQ(Clips(1).back().pos_ms, 1013);
    Key(VK_UP);
    Key(VK_UP);
    EXPECT_EQ(layer_test::BeepCount(), beeps + 2);
    EXPECT_EQ(Clips(0).back().pos_ms, 1013);
    // A drag in between ends the run: the next nudge is a step of its own.
    const size_t before_drag = g_history.UndoCount();
    layer_test::SetAsyncKey(VK_MENU, true);
    DragThrough({{95, 50}, {140, 50}});  // A at 1013 (x 71 .. 121)
    layer_test::SetAsyncKey(VK_MENU, false);
    Key(VK_LEFT);
    EXPECT_EQ(g_history.UndoCount(), before_drag + 2);
}

TEST_F(ClipShapingTest, ARunOfNudgesBackToItsStartAfterASaveIsAChange)
{
    Click(300, 50);  // B, the last clip of its track, so that the run leaves the list as it was
    Key(VK_RIGHT);
    g_history.MarkSaved();  // as a save does in the middle of the run
    g_program.modified = false;
    Key(VK_LEFT);  // the run's whole offset is now nothing: back where it began, not as saved
    ClipAtTime(0, 5000);
    EXPECT_TRUE(g_program.modified);
}

TEST_F(ClipShapingTest, ARubberBandOfThreeDraggedToAnotherTrackMovesAsOneStep)
{
    // A band from empty space at (40, 30) to (300, 130) touches A, B and C.
    DragThrough({{40, 30}, {200, 100}, {300, 130}});
    EXPECT_EQ(g_clip_set.Refs(g_track_data).size(), 3u);
    const std::vector<TRACK_ENTRY> before = Tracks();
    const size_t steps = g_history.UndoCount();
    // Dragged two tracks down by A: B and C come along, and C would leave the tracks: refused as
    // a whole, with the beep...
    layer_test::SetAsyncKey(VK_MENU, true);
    const int beeps = layer_test::BeepCount();
    DragThrough({{100, 50}, {100, 200}});
    EXPECT_TRUE(Same(Tracks(), before));
    EXPECT_EQ(layer_test::BeepCount(), beeps + 1);
    // ...one track down is free: A and B to track 1, C to track 2, 400 ms later.
    DragThrough({{100, 50}, {120, 120}});
    layer_test::SetAsyncKey(VK_MENU, false);
    EXPECT_TRUE(Clips(0).empty());
    ASSERT_EQ(Clips(1).size(), 2u);
    ASSERT_EQ(Clips(2).size(), 1u);
    EXPECT_EQ(Clips(1)[0].pos_ms, 1413);
    EXPECT_EQ(Clips(1)[1].pos_ms, 5400);
    EXPECT_EQ(Clips(2)[0].pos_ms, 2413);
    EXPECT_EQ(g_clip_set.Refs(g_track_data).size(), 3u);
    ExpectOneStep(before, steps, STEP_CLIP_MOVE);

    // Delete takes all three as one step.
    const std::vector<TRACK_ENTRY> placed = Tracks();
    Key(VK_DELETE);
    EXPECT_TRUE(Clips(1).empty());
    EXPECT_TRUE(Clips(2).empty());
    ExpectOneStep(placed, steps + 1, STEP_CLIP_DELETE);
}

TEST_F(ClipShapingTest, CtrlAndShiftClicksBuildTheSelection)
{
    Click(100, 50);  // A
    layer_test::SetAsyncKey(VK_SHIFT, true);
    Click(300, 50);  // along track 0 to B
    layer_test::SetAsyncKey(VK_SHIFT, false);
    EXPECT_EQ(g_clip_set.Refs(g_track_data), (std::vector<CLIP_REF>{{0, 0}, {0, 1}}));
    layer_test::SetAsyncKey(VK_CONTROL, true);
    Click(150, 120);  // C added
    Click(100, 50);   // A taken out; B becomes the project's selected clip
    layer_test::SetAsyncKey(VK_CONTROL, false);
    EXPECT_EQ(g_clip_set.Refs(g_track_data), (std::vector<CLIP_REF>{{0, 1}, {1, 0}}));
    EXPECT_EQ(g_track_data.sel_track, 0);
    EXPECT_EQ(g_track_data.sel_clip, 1);
    EXPECT_EQ(g_history.UndoCount(), 0u);
    EXPECT_FALSE(g_program.modified);
    Command(ID_EDIT_SELECT_ALL);
    EXPECT_EQ(g_clip_set.Refs(g_track_data).size(), 3u);
    Click(200, 250);  // below the tracks, on nothing: cleared
    EXPECT_TRUE(g_clip_set.Refs(g_track_data).empty());
}

TEST_F(ClipShapingTest, CutAndPasteAtTheCursorEachOneStep)
{
    Click(100, 50);
    layer_test::SetAsyncKey(VK_CONTROL, true);
    Click(150, 120);  // A and C
    layer_test::SetAsyncKey(VK_CONTROL, false);
    std::vector<TRACK_ENTRY> before = Tracks();
    const size_t steps = g_history.UndoCount();
    Command(ID_EDIT_CUT);
    EXPECT_EQ(Clips(0).size(), 1u);
    EXPECT_TRUE(Clips(1).empty());
    ExpectOneStep(before, steps, STEP_CLIP_CUT);

    // Pasted with the play cursor at 7000 ms, on track 0 (nothing selected): A there, C a track
    // below 1000 ms later; both selected.
    static int64_t cursor = 7000;
    g_play_cursor_ms = [] { return cursor; };
    before = Tracks();
    Command(ID_EDIT_PASTE);
    EXPECT_EQ(Clips(0).back().pos_ms, 7000);
    EXPECT_EQ(Clips(1).back().pos_ms, 8000);
    EXPECT_EQ(Clips(1).back().first_frame, 500);
    EXPECT_EQ(g_clip_set.Refs(g_track_data).size(), 2u);
    ExpectOneStep(before, steps + 1, STEP_CLIP_PASTE);
    // Again at the same place: refused as a whole.
    const int beeps = layer_test::BeepCount();
    before = Tracks();
    Command(ID_EDIT_PASTE);
    g_play_cursor_ms = [] { return int64_t(-1); };
    EXPECT_TRUE(Same(Tracks(), before));
    EXPECT_EQ(layer_test::BeepCount(), beeps + 1);
}

TEST_F(ClipShapingTest, ZoomToTheSelectionAndSnappingFromTheMenu)
{
    Click(300, 50);  // B: 5000 .. 6000
    Command(ID_VIEW_ZOOM_SELECTION);
    EXPECT_EQ(output->View()->left_ms, 5000);
    EXPECT_DOUBLE_EQ(output->View()->scale, (Client().right - 22) / 1000.0);
    // Snapping is on by default, kept in the settings file when switched.
    EXPECT_TRUE(output->SnapOn());
    Command(ID_VIEW_SNAP);
    EXPECT_FALSE(output->SnapOn());
    EXPECT_EQ(ReadSettingInt(g_program.settings_path, "Window", "snap", 1), 0);
    output.reset();
    Open();
    EXPECT_FALSE(output->SnapOn());
}

}  // namespace

namespace {

TEST_F(ClipShapingTest, AStraightUpDragKeepsTheTimesWhereASidewaysOneSnaps)
{
    // C moved to end 1 ms before B's start on track 0's time line (B 5000 ms): C 3999 .. 4999 on
    // track 1. Dragged straight up it keeps 3999 though B's edge is within reach; dragged up and a
    // pixel sideways its end snaps onto B's start.
    g_track_data.tracks[1].clips[0].pos_ms = 3999;
    output->RepaintTracks();
    DragThrough({{230, 120}, {230, 80}, {230, 50}});
    EXPECT_EQ(Clips(0).back().pos_ms, 3999);
    ASSERT_TRUE(g_history.Undo(&g_track_data));
    output->RepaintTracks();
    DragThrough({{230, 120}, {230, 80}, {231, 50}});
    EXPECT_EQ(Clips(0).back().pos_ms, 4000);
}

}  // namespace

namespace {

TEST_F(ClipShapingTest, CutsAtThePointerRenderAsTheWholeAtEveryZoom)
{
    // A clip of a source whose every frame differs, cut at random places under the pointer with the
    // popup's ﾃﾞｰﾀ 分割 at several zooms, renders at the source's rate as the whole did.
    const int32_t s = fixture::AddSource(&g_track_data, dir.file("s.wav"), 1, 44100, 16, 441000,
                                         [](int32_t i, int) { return int32_t(int64_t(i) * 7919 % 20000) - 10000; });
    g_track_data.tracks[0].mute = 1;
    g_track_data.tracks[1].mute = 1;
    g_track_data.tracks[2].clips.clear();
    Place(2, MakeClip(s, 1013, 777, 200000));  // 1013 .. 5548 ms
    const CLIP_ENTRY whole = Clips(2)[0];
    const std::string path = dir.file("out.wav");
    ASSERT_TRUE(Mixdown(&g_track_data, path.c_str(), fixture::Format(1, 44100, 16), 6000, nullptr, 1));
    const std::vector<uint8_t> expected = ReadFileBytes(path);
    std::mt19937 random(25);
    for (double zoom : {1.6, 0.4, 0.05, 0.0125}) {
        SCOPED_TRACE(zoom);
        g_track_data.tracks[2].clips = {whole};
        output->View()->scale = zoom;
        output->View()->left_ms = 1000;
        output->UpdateLengthMs();
        output->RepaintTracks();
        const int lo = MsToX(1013, *output->View()) + 1;
        const int hi = std::min<int>(MsToX(5548, *output->View()) - 1, Client().right - 1);
        for (int k = 0; k < 4; ++k) {
            layer_test::AnswerPopupMenu(0);
            Click(lo + int(random() % uint32_t(hi - lo)), 195, 2);
            Command(ID_CLIP_SPLIT);
        }
        EXPECT_GE(Clips(2).size(), 3u);
        ASSERT_TRUE(Mixdown(&g_track_data, path.c_str(), fixture::Format(1, 44100, 16), 6000, nullptr, 1));
        EXPECT_EQ(ReadFileBytes(path), expected);
    }
}

}  // namespace

namespace {

TEST_F(ClipShapingTest, ThePlayCursorsLineStaysInSightWhileClipsAreDragged)
{
    Click(231, 10);  // the cursor at 4200 ms, x 231
    ASSERT_EQ(Px(231, 260), RGB(230, 30, 30));
    layer_test::MousePress(Out(), 100, 50);
    layer_test::MouseMove(Out(), 140, 60);
    layer_test::Pump();
    EXPECT_EQ(Px(231, 260), RGB(230, 30, 30));
    layer_test::MouseMove(Out(), 150, 60);
    layer_test::Pump();
    EXPECT_EQ(Px(231, 260), RGB(230, 30, 30));
    layer_test::MouseRelease(Out(), 150, 60);
    layer_test::Pump();
    EXPECT_EQ(Px(231, 260), RGB(230, 30, 30));
}

}  // namespace

namespace {

TEST_F(ClipShapingTest, ThePointerShowsWhereAPressTrims)
{
    // A spans x 71 .. 121: within 4 px of either edge the sideways arrow, in its middle none.
    const HCURSOR sideways = LoadCursorA(nullptr, IDC_SIZEWE);
    const struct {
        int x;
        bool trims;
    } rows[] = {{71, true}, {75, true}, {76, false}, {100, false}, {116, false}, {117, true}, {121, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.x);
        layer_test::MouseMove(Out(), 200, 260);  // off every clip first
        layer_test::Pump();
        const size_t before = layer_test::CursorHistory().size();
        layer_test::MouseMove(Out(), r.x, 50);
        layer_test::Pump();
        const std::vector<HCURSOR> history = layer_test::CursorHistory();
        const bool shown = std::find(history.begin() + long(before), history.end(), sideways) != history.end();
        EXPECT_EQ(shown, r.trims);
    }
}

}  // namespace
