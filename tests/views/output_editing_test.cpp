// Selecting, dragging and dropping clips in the output window, ranges handed over by the input
// window, the header buttons, the popup menu, the Delete key and removing a source's clips,
// driven by mouse and key input through the layer.
#include "output_fixture.h"

#include "app/edit_step.h"
#include "views/clip_edit.h"
#include "views/view_geometry.h"

#include <algorithm>

namespace {

constexpr COLORREF RED = RGB(255, 0, 0);

// At 1000 Hz and 0.05 px/ms a clip of 1000 frames is 50 px wide.
constexpr uint32_t CLIP_FRAMES = 1000;

VOLUME_CURVE Curve(int32_t level)
{
    VOLUME_CURVE curve;
    curve.count = 3;
    curve.points[0] = {0, level};
    curve.points[1] = {250, level / 2};
    curve.points[2] = {500, level};
    return curve;
}

bool SameCurve(const VOLUME_CURVE& a, const VOLUME_CURVE& b)
{
    if (a.count != b.count) return false;
    for (int i = 0; i < CURVE_MAX_POINTS; ++i)
        if (a.points[i].pos != b.points[i].pos || a.points[i].level != b.points[i].level) return false;
    return true;
}

class OutputEditingTest : public OutputWindowTest {
protected:
    // Three tracks in a 400 x 300 client; clip X on track 0 at 1010 ms (x 71 .. 121, since
    // 1010 × 0.05 + 21 = 71.5) with its own envelopes, and clip Y at 5000 ms (x 271 .. 321).
    void SetUp() override
    {
        OutputWindowTest::SetUp();
        Open();
        source = AddSource(MakeSource(1, 8, 1000, 1, 100000, {}));
        Place(0, MakeClip(source, 1010, 0, CLIP_FRAMES));
        Place(0, MakeClip(source, 5000, 0, CLIP_FRAMES));
        CLIP_ENTRY& x = g_track_data.tracks[0].clips[0];
        x.curve[0] = Curve(80);
        x.curve[1] = Curve(40);
        x.reserved = 0.25;
        g_program.modified = false;
    }
    void ExpectEnvelopesOfX(const CLIP_ENTRY& clip)
    {
        EXPECT_TRUE(SameCurve(clip.curve[0], Curve(80)));
        EXPECT_TRUE(SameCurve(clip.curve[1], Curve(40)));
        EXPECT_EQ(clip.reserved, 0.25);
    }
    void ExpectDefaultEnvelopes(const CLIP_ENTRY& clip)
    {
        for (const VOLUME_CURVE& curve : clip.curve) {
            EXPECT_EQ(curve.count, 2);
            EXPECT_EQ(curve.points[0].pos, 0);
            EXPECT_EQ(curve.points[0].level, 100);
            EXPECT_EQ(curve.points[1].pos, 500);
            EXPECT_EQ(curve.points[1].level, 100);
        }
        EXPECT_EQ(clip.reserved, 0.0);
    }
    // What the input window sends when the user presses inside its selection.
    void HandOver(int32_t first_frame, int32_t length)
    {
        DRAG_RECORD record;
        record.kind = DRAG_KIND_RANGE;
        record.source = source;
        record.first_frame = first_frame;
        record.length = length;
        SendMessageA(Out(), WM_USER, 0, reinterpret_cast<LPARAM>(&record));
    }
    int32_t source = 0;
};

TEST_F(OutputEditingTest, AClickSelectsAndChangesNothingElseAtEveryZoom)
{
    // X at 1010 ms lies on no pixel boundary at any of these zooms; a click of any kind, quick,
    // held, or wandering less than the drag distance, leaves every clip as it was and makes no step.
    // At the last zoom X is 3 px wide and the press lands in its edge grip: no trim either.
    const double zooms[] = {1.6, 0.4, 0.05, 0.0125, 0.003125};
    const struct {
        const char* label;
        std::vector<POINT> travel;  // from the press, the last being the release
        bool held;
    } clicks[] = {
        {"quick", {{0, 0}}, false},
        {"held", {{0, 0}}, true},
        {"wandering under the drag distance", {{3, 0}, {3, -3}, {-3, 3}, {3, 3}}, false},
    };
    const std::vector<CLIP_ENTRY> before = Clips(0);
    const size_t steps = g_history.UndoCount();
    for (double zoom : zooms) {
        output->View()->scale = zoom;
        output->View()->left_ms = 1000;  // X from x 21 on
        output->UpdateLengthMs();
        output->UpdateScrollRanges();
        output->RepaintTracks();
        // A point 40 % into X or 20 px, whichever is less, away from its edges.
        CLIP_HIT hit;
        const int x = std::min(MsToX(1010 + 400, *output->View()), MsToX(1010, *output->View()) + 20);
        ASSERT_TRUE(output->FindClipAt(x, 50, &hit));
        for (const auto& c : clicks) {
            SCOPED_TRACE(std::string(c.label) + " at " + std::to_string(zoom));
            g_track_data.sel_track = -1;
            layer_test::MousePress(Out(), x, 50);
            if (c.held) layer_test::Pump();
            for (const POINT& p : c.travel) layer_test::MouseMove(Out(), x + p.x, 50 + p.y);
            layer_test::MouseRelease(Out(), x + c.travel.back().x, 50 + c.travel.back().y);
            layer_test::Pump();
            ASSERT_EQ(Clips(0).size(), before.size());
            for (size_t k = 0; k < before.size(); ++k) {
                EXPECT_EQ(Clips(0)[k].pos_ms, before[k].pos_ms);
                EXPECT_EQ(Clips(0)[k].first_frame, before[k].first_frame);
                EXPECT_EQ(Clips(0)[k].length, before[k].length);
            }
            ExpectEnvelopesOfX(Clips(0)[0]);
            EXPECT_EQ(g_track_data.sel_track, 0);
            EXPECT_EQ(g_track_data.sel_clip, 0);
            EXPECT_FALSE(g_program.modified);
            EXPECT_EQ(g_history.UndoCount(), steps);
            EXPECT_EQ(GetCapture(), nullptr);
            EXPECT_EQ(output->Drag().dragging, 0);
        }
    }
    // The press made the pane active: it took the focus and told its parent, once.
    EXPECT_TRUE(output->IsActive());
    EXPECT_EQ(GetFocus(), Out());
    EXPECT_EQ(FrameLog().output_active_notices, 1);
}

TEST_F(OutputEditingTest, ADragMovesByThePointersTravelKeepingTheSubPixelStart)
{
    // One pixel is 20 ms: right by one pixel is 1030; there and back is 1010 again, one step each.
    layer_test::SetAsyncKey(VK_MENU, true);  // no snapping
    DragThrough({{80, 50}, {90, 50}, {81, 50}});
    EXPECT_EQ(Clips(0).back().pos_ms, 1030);
    ExpectEnvelopesOfX(Clips(0).back());
    const size_t steps = g_history.UndoCount();
    DragThrough({{81, 50}, {70, 50}, {80, 50}});
    EXPECT_EQ(Clips(0).back().pos_ms, 1010);
    EXPECT_EQ(g_history.UndoCount(), steps + 1);
    EXPECT_EQ(g_history.UndoLabel(), STEP_CLIP_MOVE);
    layer_test::SetAsyncKey(VK_MENU, false);
}

TEST_F(OutputEditingTest, PressOnEmptySpaceClearsTheSelection)
{
    g_track_data.sel_track = 0;
    g_track_data.sel_clip = 1;
    Click(200, 50);
    EXPECT_EQ(g_track_data.sel_track, -1);
    EXPECT_FALSE(g_program.modified);  // selecting is not editing
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(OutputEditingTest, CtrlDragCopiesWithTheEnvelopesButNotOntoItself)
{
    layer_test::SetAsyncKey(VK_CONTROL, true);
    layer_test::MousePress(Out(), 80, 50);
    layer_test::MouseMove(Out(), 83, 50);
    layer_test::Pump();
    EXPECT_NE(Px(131, 50), RED);  // under the drag distance: no outline yet
    // 10 px on, the copy at 1210 ms (outline 81 .. 131) overlaps the original: red around x 130.
    layer_test::MouseMove(Out(), 90, 50);
    layer_test::Pump();
    EXPECT_EQ(Px(131, 50), RED);
    layer_test::MouseMove(Out(), 180, 50);
    layer_test::Pump();
    // 100 px on: 3010 ms, outline 171 .. 221, free, in the highlight colour; the red one is gone.
    EXPECT_EQ(Px(221, 50), HIGHLIGHT);
    EXPECT_EQ(Px(131, 50), TRACK);
    layer_test::MouseRelease(Out(), 180, 50);
    layer_test::Pump();

    ASSERT_EQ(Clips(0).size(), 3u);
    EXPECT_EQ(Clips(0)[0].pos_ms, 1010);
    ExpectEnvelopesOfX(Clips(0)[0]);
    EXPECT_EQ(Clips(0)[2].pos_ms, 3010);
    ExpectEnvelopesOfX(Clips(0)[2]);
    EXPECT_EQ(g_track_data.sel_clip, 2);

    // Ctrl and a click without moving adds the original to the selection: no copy, no beep.
    const int beeps = layer_test::BeepCount();
    Click(80, 50);
    EXPECT_EQ(Clips(0).size(), 3u);
    EXPECT_EQ(layer_test::BeepCount(), beeps);
    EXPECT_TRUE(g_clip_set.Contains(g_track_data, 0, 0));
    EXPECT_TRUE(g_clip_set.Contains(g_track_data, 0, 2));
    Click(80, 50);  // and takes it out again
    EXPECT_FALSE(g_clip_set.Contains(g_track_data, 0, 0));
    EXPECT_EQ(Clips(0)[0].pos_ms, 1010);
    layer_test::SetAsyncKey(VK_CONTROL, false);
}

TEST_F(OutputEditingTest, ADropOverlappingANeighbourIsRefusedAndANearOneSnapsFlush)
{
    // X (1010 .. 2010 ms) dragged 150 px (3000 ms) would end 10 ms inside Y (5000 ms): without
    // snapping (Alt held) that is refused with the beep; 149 px puts its end 10 ms (half a pixel)
    // short of Y, where it drops. With snapping, either lands with its end on Y's start.
    const int beeps = layer_test::BeepCount();
    layer_test::SetAsyncKey(VK_MENU, true);
    DragThrough({{80, 50}, {230, 50}});
    EXPECT_EQ(Clips(0)[0].pos_ms, 1010);
    EXPECT_EQ(Clips(0)[1].pos_ms, 5000);
    EXPECT_EQ(layer_test::BeepCount(), beeps + 1);
    DragThrough({{80, 50}, {229, 50}});
    layer_test::SetAsyncKey(VK_MENU, false);
    EXPECT_EQ(Clips(0)[1].pos_ms, 3990);
    ASSERT_TRUE(g_history.Undo(&g_track_data));
    output->RepaintTracks();

    layer_test::MousePress(Out(), 80, 50);
    layer_test::MouseMove(Out(), 230, 50);
    layer_test::Pump();
    EXPECT_EQ(Px(271, 100), RGB(0, 128, 255));  // the guide at Y's start, below the outline
    layer_test::MouseRelease(Out(), 230, 50);
    layer_test::Pump();
    EXPECT_EQ(Clips(0)[0].pos_ms, 5000);
    EXPECT_EQ(Clips(0)[1].pos_ms, 4000);
    EXPECT_EQ(layer_test::BeepCount(), beeps + 1);
    EXPECT_NE(Px(271, 100), RGB(0, 128, 255));  // gone with the drag
}

TEST_F(OutputEditingTest, ADropFreeInPixelsButOverlappingInMillisecondsIsRefused)
{
    // X made 1019 ms long: drawn 50 px wide (x 71 .. 121), it ends at 2029 ms. A 100-frame range
    // is 5 px wide and held at its middle (2 px left of the pointer).
    g_track_data.tracks[0].clips[0].length = 1019;
    output->RepaintTracks();
    SendMessageA(Out(), WM_COMMAND, MAKEWPARAM(ID_VIEW_SNAP, 0), 0);  // off: the drop lands where it is let go
    ASSERT_FALSE(output->SnapOn());
    const int beeps = layer_test::BeepCount();
    const struct {
        int x;
        bool dropped;
        int32_t pos_ms;
    } rows[] = {
        {124, false, 0},    // outline from x 122, clear of X's pixels: 2020 ms lies inside X
        {125, true, 2040},  // from x 123: 2040 ms, after X's end
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.x);
        const size_t before = Clips(0).size();
        HandOver(0, 100);
        layer_test::MouseMove(Out(), r.x, 50);
        layer_test::MouseMove(Out(), r.x, 51);
        layer_test::MouseRelease(Out(), r.x, 50);
        layer_test::Pump();
        ASSERT_EQ(Clips(0).size(), before + (r.dropped ? 1 : 0));
        if (r.dropped) {
            EXPECT_EQ(Clips(0).back().pos_ms, r.pos_ms);
        }
    }
    EXPECT_EQ(layer_test::BeepCount(), beeps + 1);
}

// The outline shows only where a release would drop or be refused: off the tracks (on the ruler,
// below the last track) it is erased, and a refused one stays red over a white clip.
TEST_F(OutputEditingTest, OutlineOffTheTracksIsErasedAndARefusedOneShowsEverywhere)
{
    layer_test::MousePress(Out(), 80, 50);  // 9 px inside X
    // Outline 241 .. 291 over Y (271 .. 321, white): refused. Its right edge, 3 px around 290,
    // is red over Y's white, with a white middle line.
    layer_test::MouseMove(Out(), 250, 50);
    layer_test::Pump();
    EXPECT_EQ(Px(289, 50), RED);
    EXPECT_EQ(Px(290, 50), DATA_BACK);
    EXPECT_EQ(Px(291, 50), RED);
    EXPECT_EQ(Px(240, 50), RED);  // over the black track as well
    // Onto the ruler: nothing would drop, no outline is left.
    layer_test::MouseMove(Out(), 250, 10);
    layer_test::Pump();
    EXPECT_EQ(Px(240, 50), TRACK);
    EXPECT_EQ(Px(289, 50), DATA_BACK);
    // Free again at 171 .. 221, then below the last track (row 3).
    layer_test::MouseMove(Out(), 180, 50);
    layer_test::Pump();
    EXPECT_EQ(Px(221, 50), HIGHLIGHT);
    layer_test::MouseMove(Out(), 180, 240);
    layer_test::Pump();
    EXPECT_EQ(Px(221, 50), TRACK);
    EXPECT_EQ(Px(221, 250), FACE);
    layer_test::MouseRelease(Out(), 180, 240);
    layer_test::Pump();
    EXPECT_EQ(Clips(0)[0].pos_ms, 1010);
    EXPECT_EQ(Clips(0)[1].pos_ms, 5000);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(OutputEditingTest, OutlineHeldAtTimeZeroDropsAtTimeZero)
{
    // Scrolled to 2000 ms, time 0 lies at x 21 - 100 = -79. X is moved to 2500 ms (x 46).
    g_track_data.tracks[0].clips[0].pos_ms = 2500;
    output->View()->left_ms = 2000;
    output->UpdateLengthMs();
    output->RepaintTracks();
    DragThrough({{60, 50}, {-150, 50}, {-200, 50}});
    ASSERT_EQ(Clips(0).size(), 2u);
    EXPECT_EQ(Clips(0)[1].pos_ms, 0);
    ExpectEnvelopesOfX(Clips(0)[1]);
}

TEST_F(OutputEditingTest, DropBelowTheWindowUsesTheRowUnderThePointer)
{
    output.reset();
    g_track_data.ClearProject();
    g_program.track_out = 8;
    Open();
    source = AddSource(MakeSource(1, 8, 1000, 1, 100000, {}));
    Place(0, MakeClip(source, 1010, 0, CLIP_FRAMES));
    ASSERT_LT(Client().bottom, 20 + 6 * 70);

    // Above the tracks nothing is dropped.
    DragThrough({{80, 50}, {80, 10}});
    ASSERT_EQ(Clips(0).size(), 1u);
    EXPECT_EQ(Clips(0)[0].pos_ms, 1010);
    // Row 6 lies below the client area, out of sight.
    DragThrough({{80, 50}, {80, 20 + 6 * 70 + 10}});
    EXPECT_EQ(Clips(0).size(), 0u);
    ASSERT_EQ(Clips(6).size(), 1u);
    EXPECT_EQ(Clips(6)[0].pos_ms, 1010);
    EXPECT_EQ(g_track_data.sel_track, 6);
    EXPECT_EQ(g_track_data.sel_clip, 0);
}

TEST_F(OutputEditingTest, RangeFromTheInputWindowDropsOnlyAfterEnteringTheWindow)
{
    // Released over the input window (below this client) before ever coming inside: nothing.
    HandOver(100, 1000);
    EXPECT_EQ(GetCapture(), Out());
    EXPECT_FALSE(g_program.modified);  // only a drop edits
    layer_test::MouseMove(Out(), 200, 350);
    layer_test::MouseRelease(Out(), 200, 350);
    layer_test::Pump();
    EXPECT_EQ(Clips(0).size(), 2u);
    EXPECT_EQ(GetCapture(), nullptr);

    // Brought inside and released on free space: a new clip centred on the pointer (50 px wide,
    // so from x 175: (175 - 21) / 0.05 = 3080 ms), with the default envelopes, selected.
    HandOver(100, 1000);
    layer_test::MouseMove(Out(), 200, 350);
    layer_test::MouseMove(Out(), 200, 50);
    layer_test::MouseMove(Out(), 201, 50);
    layer_test::MouseRelease(Out(), 200, 50);
    layer_test::Pump();
    ASSERT_EQ(Clips(0).size(), 3u);
    const CLIP_ENTRY& made = Clips(0)[2];
    EXPECT_EQ(made.pos_ms, 3080);
    EXPECT_EQ(made.source, source);
    EXPECT_EQ(made.first_frame, 100);
    EXPECT_EQ(made.length, 1000u);
    ExpectDefaultEnvelopes(made);
    EXPECT_EQ(g_track_data.sel_track, 0);
    EXPECT_EQ(g_track_data.sel_clip, 2);
    EXPECT_EQ(output->View()->length_ms, 6000u);
}

TEST_F(OutputEditingTest, HeaderButtonsToggleWithEitherButtonAndOpenNoMenu)
{
    Click(8, 150);  // track 1, mute (y 145 .. 155)
    EXPECT_EQ(g_track_data.tracks[1].mute, 1);
    EXPECT_TRUE(g_program.modified);
    EXPECT_EQ(GetCapture(), nullptr);
    Click(8, 150);
    EXPECT_EQ(g_track_data.tracks[1].mute, 0);

    Click(8, 203, 2);  // track 2, swap (y 203 .. 213), right button
    EXPECT_EQ(g_track_data.tracks[2].swap, 1);
    EXPECT_TRUE(layer_test::PopupRecords().empty());
    EXPECT_EQ(Clips(0).size(), 2u);
}

TEST_F(OutputEditingTest, RightPressSelectsAndOpensThePopupMenu)
{
    auto states = [](const layer_test::POPUP_RECORD& record) {
        std::vector<std::pair<UINT, bool>> enabled;
        for (const auto& item : record.items)
            if (item.id) enabled.push_back({item.id, !item.grayed});
        return enabled;
    };
    // Empty space of track 1 with nothing selected: the clip and track items are greyed, and the
    // project stays unmodified.
    layer_test::AnswerPopupMenu(0);
    Click(200, 120, 2);
    ASSERT_EQ(layer_test::PopupRecords().size(), 1u);
    const layer_test::POPUP_RECORD first = layer_test::PopupRecords()[0];
    EXPECT_EQ(first.owner, frame);
    POINT screen{200, 120};
    ClientToScreen(Out(), &screen);
    EXPECT_EQ(first.point.x, screen.x);
    EXPECT_EQ(first.point.y, screen.y);
    const std::vector<std::pair<UINT, bool>> on_empty_track = {
        {ID_CLIP_COPY_MOVE, false}, {ID_CLIP_REPEAT, false}, {ID_CLIP_DELETE, false}, {ID_CLIP_VOLUME, false},
        {ID_CLIP_SPLIT, false},
        {ID_TRACK_SHIFT, false},    {ID_TRACK_CLEAR, false}, {ID_TRACK_VOLUME, true}, {ID_ALL_SHIFT, true},
        {ID_MASTER_VOLUME, true}};
    EXPECT_EQ(states(first), on_empty_track);
    EXPECT_FALSE(g_program.modified);
    EXPECT_EQ(output->PopupPoint().x, 200);
    EXPECT_EQ(output->PopupPoint().y, 120);

    // On clip Y: it becomes the selection, still without a change to the project.
    layer_test::AnswerPopupMenu(0);
    Click(280, 50, 2);
    ASSERT_EQ(layer_test::PopupRecords().size(), 2u);
    const std::vector<std::pair<UINT, bool>> on_clip = {
        {ID_CLIP_COPY_MOVE, true}, {ID_CLIP_REPEAT, true}, {ID_CLIP_DELETE, true}, {ID_CLIP_VOLUME, true},
        {ID_CLIP_SPLIT, true},
        {ID_TRACK_SHIFT, true},    {ID_TRACK_CLEAR, true}, {ID_TRACK_VOLUME, true}, {ID_ALL_SHIFT, true},
        {ID_MASTER_VOLUME, true}};
    EXPECT_EQ(states(layer_test::PopupRecords()[1]), on_clip);
    EXPECT_EQ(g_track_data.sel_track, 0);
    EXPECT_EQ(g_track_data.sel_clip, 1);
    EXPECT_FALSE(g_program.modified);

    // On empty space the selection is cleared, which is no edit either.
    layer_test::AnswerPopupMenu(0);
    Click(200, 50, 2);
    EXPECT_EQ(layer_test::PopupRecords().size(), 3u);
    EXPECT_EQ(g_track_data.sel_track, -1);
    EXPECT_FALSE(g_program.modified);

    // Over the ruler, below the last track and during a drag no menu opens.
    Click(100, 10, 2);
    Click(100, 250, 2);
    layer_test::MousePress(Out(), 80, 50);
    layer_test::MousePress(Out(), 90, 50, 2);
    layer_test::MouseRelease(Out(), 80, 50);
    layer_test::Pump();
    EXPECT_EQ(layer_test::PopupRecords().size(), 3u);
}

struct HANDLED_COMMAND {
    CLWindow1* window = nullptr;
    UINT command = 0;
    POINT popup_point;
};
HANDLED_COMMAND g_handled;

TEST_F(OutputEditingTest, RoutedCommandsReachTheirInstalledHandlers)
{
    CLWindow1::SetCommandHandler(ID_CLIP_DELETE, [](CLWindow1& window, UINT command) {
        g_handled = HANDLED_COMMAND{&window, command, window.PopupPoint()};
    });
    g_handled = HANDLED_COMMAND{};
    layer_test::AnswerPopupMenu(0);
    Click(280, 50, 2);
    // The menu posts the chosen command to the frame, which passes it down; here it is sent.
    EXPECT_EQ(SendMessageA(Out(), WM_COMMAND, MAKEWPARAM(ID_CLIP_DELETE, 0), 0), 0);
    EXPECT_EQ(g_handled.window, output.get());
    EXPECT_EQ(g_handled.command, static_cast<UINT>(ID_CLIP_DELETE));
    EXPECT_EQ(g_handled.popup_point.x, 280);
    EXPECT_EQ(g_handled.popup_point.y, 50);

    // Without a handler a routed command does nothing, and is still answered with 0.
    CLWindow1::SetCommandHandler(ID_CLIP_DELETE, nullptr);
    g_handled = HANDLED_COMMAND{};
    EXPECT_EQ(SendMessageA(Out(), WM_COMMAND, MAKEWPARAM(ID_CLIP_DELETE, 0), 0), 0);
    EXPECT_EQ(g_handled.window, nullptr);
    EXPECT_EQ(Clips(0).size(), 2u);
}

TEST_F(OutputEditingTest, DeleteKeyReachesTheOutputWindowFromAnotherWindow)
{
    HWND input = CreateWindowExA(0, TEST_FORWARD_CLASS, "", WS_CHILD | WS_VISIBLE, 0, 320, 400, 100, frame,
                                 nullptr, nullptr, nullptr);
    KeyTarget() = Out();
    Click(280, 50);  // selects Y (moved to its own place)
    ASSERT_EQ(g_track_data.sel_clip, 1);
    SetFocus(input);
    g_program.modified = false;
    layer_test::KeyDown(VK_DELETE);
    layer_test::KeyUp(VK_DELETE);
    layer_test::Pump();
    ASSERT_EQ(Clips(0).size(), 1u);
    EXPECT_EQ(Clips(0)[0].pos_ms, 1010);
    EXPECT_EQ(g_track_data.sel_track, -1);
    EXPECT_TRUE(g_program.modified);
    EXPECT_EQ(output->View()->length_ms, 2010u);

    // With nothing selected the key deletes nothing.
    layer_test::KeyDown(VK_DELETE);
    layer_test::Pump();
    EXPECT_EQ(Clips(0).size(), 1u);
}

TEST_F(OutputEditingTest, DeleteKeyWaitsWhileAClipIsDragged)
{
    // The dragged clip is the selected one; deleting it under the drag would let the drop
    // remove Y, which would have taken its index.
    layer_test::MousePress(Out(), 80, 50);
    layer_test::KeyDown(VK_DELETE);
    layer_test::MouseMove(Out(), 180, 50);
    layer_test::MouseRelease(Out(), 180, 50);
    layer_test::Pump();
    ASSERT_EQ(Clips(0).size(), 2u);
    EXPECT_EQ(Clips(0)[0].pos_ms, 5000);
    EXPECT_EQ(Clips(0)[1].pos_ms, 3010);
}

TEST_F(OutputEditingTest, RemovingASourceTakesItsClipsFromEveryTrack)
{
    const int32_t other = AddSource(MakeSource(1, 8, 1000, 1, 100000, {}));
    Place(0, MakeClip(other, 7000, 0, CLIP_FRAMES));
    Place(1, MakeClip(source, 9000, 0, CLIP_FRAMES));
    ASSERT_EQ(output->View()->length_ms, 10000u);
    g_track_data.sel_track = 0;
    g_track_data.sel_clip = 2;  // the clip of the other source

    SendMessageA(Out(), WM_USER + 1, static_cast<WPARAM>(source), 0);
    ASSERT_EQ(Clips(0).size(), 1u);
    EXPECT_EQ(Clips(0)[0].source, other);
    EXPECT_EQ(Clips(1).size(), 0u);
    EXPECT_EQ(output->View()->length_ms, 8000u);
    EXPECT_EQ(g_track_data.sel_track, 0);
    EXPECT_EQ(g_track_data.sel_clip, 0);
    EXPECT_FALSE(g_program.modified);  // the input window sets it
}

}  // namespace
