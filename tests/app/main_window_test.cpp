// The main window: the two panes and the divider between them, the active pane, the discard
// confirmation, and the project commands with their reports of a failed save or open.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "program_fixture.h"
#include "app/app_project_failure.h"
#include "project/project_file.h"
#include "support/stalled_disk.h"

namespace {

// The whole text expected in the discard confirmation. It is compared in full, so the line breaks
// and the half-width katakana count as well.
constexpr char DISCARD_TEXT[] = "ﾌﾟﾛｼﾞｪｸﾄは変更されています。\n\n変更を保存しますか？";

// Adds to the program fixture what the window tests share: sources and clips put straight into the
// model, an exact client height, and pane rectangles in main window coordinates. Most tests write
// the settings first, then Start, act through messages, and finish with CloseAndEnd.
class MainWindowTest : public ProgramTest {
protected:
    // A one-second mono 8-bit source of 8000 frames in slot 0.
    std::string LoadSource(int32_t slot = 0)
    {
        // The slot number goes into the name, so sources in different slots come from different
        // files. The test of moved sources rebuilds these names to damage and remove them.
        const std::string path = dir.file("source" + std::to_string(slot) + ".wav");
        WriteFileBytes(path, BuildPcmWav(1, 8000, 8, std::vector<int32_t>(8000, 200)));
        EXPECT_TRUE(g_track_data.FillSource(slot, path.c_str()));
        return path;
    }
    // Puts a clip of slot 0 on a track: 4000 frames, which at 8000 frames a second last 500 ms.
    // The ASSERT leaves only this helper when it fails, so the calling test runs on.
    void AddClip(int32_t track, int32_t pos_ms)
    {
        CLIP_ENTRY clip;
        clip.source = 0;
        clip.length = 4000;
        clip.pos_ms = pos_ms;
        // The clip enters the model behind the panes' backs, so they have to be refreshed
        // afterwards to take up the new content.
        ASSERT_TRUE(g_track_data.AddClip(track, &clip));
        Main().RefreshPanes();
    }
    // The main window's height in its client area made h pixels, through the frame's size.
    void SetMainHeight(int h)
    {
        const RECT frame = WindowRect(Frame());
        // What the frame adds around the client area stays the same, so the frame has to grow by
        // just the client's shortfall: a client 500 high that should be 600 gives 100, and one
        // that is too high gives a negative value.
        const int grow = h - ClientRect(Main().Window()).bottom;
        layer_test::Resize(Frame(), frame.right - frame.left, frame.bottom - frame.top + grow);
        layer_test::Pump();
        // Guards the pixel arithmetic of the callers, which holds only at the exact height. A
        // screen too small for the frame would show up here.
        ASSERT_EQ(ClientRect(Main().Window()).bottom, h);
    }
    // The pane's rectangle in the main window's client coordinates.
    RECT PaneRect(HWND pane) const
    {
        // WindowRect gives screen coordinates, so both corners are converted before they are
        // compared with positions in the main window.
        RECT r = WindowRect(pane);
        POINT tl{r.left, r.top};
        POINT br{r.right, r.bottom};
        ScreenToClient(Main().Window(), &tl);
        ScreenToClient(Main().Window(), &br);
        return RECT{tl.x, tl.y, br.x, br.y};
    }
    // The records add up over a test: two confirmations in a row count as two. Tests that expect
    // one box per table row therefore enter test mode again for each row.
    static std::vector<layer_test::MESSAGE_BOX_RECORD> Boxes() { return layer_test::MessageBoxRecords(); }
};

}  // namespace

// The upper pane gets the truncated percentage of the height, the strip takes 4 pixels, and the
// lower pane gets the rest. At 601 pixels and 33 percent that is 0 to 198, the strip, then 202 to
// 601.
TEST_F(MainWindowTest, PanesShareTheHeightByTheDivider)
{
    const struct {
        // An empty string leaves the key out, so that row checks the default of 50 percent.
        const char* settings;
        int height;
        int upper;  // trunc(height x divider / 100)
    } rows[] = {
        {"", 600, 300},         // 600 x 50 / 100
        {"div=33\n", 601, 198},  // 601 x 33 / 100 = 198.33
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.settings);
        // The settings have to be written before Start. Each row ends its program again, so that
        // the next one starts from its own divider.
        WriteSettings(std::string("[Window]\n") + row.settings);
        Start();
        SetMainHeight(row.height);
        const int width = ClientRect(Main().Window()).right;
        const RECT out = PaneRect(Output().Window());
        const RECT in = PaneRect(Input().Window());
        EXPECT_EQ(out.top, 0);
        EXPECT_EQ(out.bottom, row.upper);
        EXPECT_EQ(out.right - out.left, width);
        // The 4-pixel strip between them is the main window's own.
        EXPECT_EQ(in.top, row.upper + 4);
        EXPECT_EQ(in.bottom, row.height);
        EXPECT_EQ(in.right - in.left, width);
        CloseAndEnd();
    }
}

// The drag line stops 12 pixels from the top, but the divider is kept as a whole percentage, so in
// a high window it can end as 0. The test follows that 0 through the layout and the settings into
// the next start, where it is read as 1.
TEST_F(MainWindowTest, DividerDraggedToTheTopStopsAtTheMarginAndReadsBackAsOne)
{
    layer_test::SetScreens({RECT{0, 0, 1600, 1600}});  // room for a frame 1300 pixels high
    Start();
    // The height matters: 12 x 100 / 1300 is 0.92 and truncates to 0, while at 1200 pixels or less
    // the same line would give at least 1.
    SetMainHeight(1300);
    HWND main = Main().Window();
    const RECT before_out = PaneRect(Output().Window());
    // 1300 x 50 / 100 = 650, so the strip covers rows 650 to 653, and the press at 651 lands on
    // the main window itself and not on a pane.
    ASSERT_EQ(before_out.bottom, 650);
    // Taken before the press, to show later that the inverted line drawn there was undone.
    const COLORREF strip_before = layer_test::Pixel(main, 100, 651);

    layer_test::MousePress(main, 100, 651);
    layer_test::MouseMove(main, 100, -40);  // captured: above the window
    layer_test::Pump();
    EXPECT_TRUE(Main().IsDragging());
    EXPECT_EQ(Main().DragLine(), 12);
    // The black pen under the not-xor mix inverts: the ruler's face (192, 192, 192) shows as
    // (63, 63, 63) under the line, and the line at the press is gone again.
    EXPECT_EQ(layer_test::Pixel(main, 100, 12), RGB(63, 63, 63));
    EXPECT_EQ(layer_test::Pixel(main, 100, 651), strip_before);
    EXPECT_EQ(layer_test::CurrentCursor(), LoadCursorA(nullptr, IDC_SIZENS));

    layer_test::MouseRelease(main, 100, -40);
    layer_test::Pump();
    EXPECT_FALSE(Main().IsDragging());
    // A capture that was kept would go on sending the mouse to the main window after the drag.
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Main().Divider(), 0);  // trunc(12 x 100 / 1300)
    // The layout follows the stored percentage and not the line: 1300 x 0 / 100 = 0, although the
    // line stood at 12.
    EXPECT_EQ(PaneRect(Output().Window()).bottom, 0);
    EXPECT_EQ(PaneRect(Input().Window()).top, 4);
    // The lower pane now starts at 4, so row 12 of the main window is row 8 of the pane. Equal
    // pixels mean that no trace of the drag line is left over it.
    EXPECT_EQ(layer_test::Pixel(main, 100, 12), layer_test::Pixel(Input().Window(), 100, 8));
    CloseAndEnd();
    // Looked up only after the program has ended, as the divider is written on the way out.
    EXPECT_NE(Settings().find("div=0\n"), std::string::npos);

    Start();
    EXPECT_EQ(Main().Divider(), 1);
    CloseAndEnd();
}

// Clicks both panes in turn, so at least one of the clicks has to move the activity, whichever
// pane had it at the start. Each time the other pane must have lost it.
TEST_F(MainWindowTest, TheClickedPaneBecomesActive)
{
    Start();
    layer_test::MousePress(Input().Window(), 200, 60);
    layer_test::MouseRelease(Input().Window(), 200, 60);
    layer_test::Pump();
    EXPECT_TRUE(Input().IsActive());
    EXPECT_FALSE(Output().IsActive());
    layer_test::MousePress(Output().Window(), 200, 60);
    layer_test::MouseRelease(Output().Window(), 200, 60);
    layer_test::Pump();
    EXPECT_TRUE(Output().IsActive());
    EXPECT_FALSE(Input().IsActive());
    CloseAndEnd();
}

// Each row runs a whole program: settings, start, a titled project, the queued answers, then the
// close. The rows differ in the change key, the modified flag, the way of closing and the answers,
// and state whether the program ends.
TEST_F(MainWindowTest, ClosingAModifiedProjectAsksOnlyWhenChangeIsSet)
{
    // NONE means that no box may appear; the other values are the button that is pressed.
    enum ANSWER { NONE, YES, NO, CANCEL };
    const struct {
        const char* label;
        // A negative value leaves the key out of the settings, which must act like 1 and not like
        // 0.
        int change;
        bool modified;
        bool via_exit_item;
        ANSWER answer;
        const char* chosen;  // save chooser: a file name, "" cancels, null: no chooser expected
        bool closes;
    } rows[] = {
        {"change 0 never asks", 0, true, false, NONE, nullptr, true},
        {"no change key asks", -1, true, false, CANCEL, nullptr, false},
        {"nothing modified", 1, false, false, NONE, nullptr, true},
        {"No discards", 1, true, false, NO, nullptr, true},
        {"Cancel keeps the program", 1, true, false, CANCEL, nullptr, false},
        {"exit item asks as the close box does", 1, true, true, CANCEL, nullptr, false},
        {"Yes with the chooser cancelled keeps the program", 1, true, false, YES, "", false},
        {"Yes with a file saves, then closes", 1, true, false, YES, "saved.sbp", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string settings =
            row.change < 0 ? "[Window]\n" : "[Window]\nchange=" + std::to_string(row.change) + "\n";
        WriteSettings(settings);
        // The counts of boxes and choosers below are meant for one row alone, so each row begins
        // with fresh records.
        layer_test::EnterTestMode();
        Start();
        // A titled project: even so, Yes goes through the chooser.
        Main().SetProjectTitle(dir.file("titled.sbp").c_str());
        // Set after the title, directly and without an edit, so that a row can also have a project
        // with nothing to save.
        g_program.modified = row.modified;
        // The box and the chooser run inside the close itself, so their answers have to be waiting
        // before it is sent.
        if (row.answer == YES) layer_test::AnswerMessageBox(IDYES);
        if (row.answer == NO) layer_test::AnswerMessageBox(IDNO);
        if (row.answer == CANCEL) layer_test::AnswerMessageBox(IDCANCEL);
        if (row.chosen && *row.chosen) layer_test::AnswerFileChooser(dir.file(row.chosen));
        if (row.chosen && !*row.chosen) layer_test::CancelFileChooser();

        // Cleared just before the close, so that the check below tells of this close alone and not
        // of an earlier row.
        layer_test::QuitSeen() = false;
        if (row.via_exit_item)
            ASSERT_TRUE(layer_test::ChooseMenuItem(Frame(), ID_FILE_EXIT));
        else
            layer_test::CloseBox(Frame());
        layer_test::Pump();

        const auto boxes = Boxes();
        // An ASSERT, because the checks that follow rely on there being exactly one box or none.
        ASSERT_EQ(boxes.size(), row.answer == NONE ? 0u : 1u);
        if (!boxes.empty()) {
            EXPECT_EQ(boxes[0].owner, Frame());
            EXPECT_EQ(boxes[0].caption, "Sonabind");
            EXPECT_EQ(boxes[0].text, DISCARD_TEXT);
            EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONWARNING));
        }
        const auto choosers = layer_test::FileChooserRecords();
        // No and Cancel must not bring up a chooser; only Yes leads to one.
        ASSERT_EQ(choosers.size(), row.chosen ? 1u : 0u);
        if (!choosers.empty()) {
            EXPECT_TRUE(choosers[0].save);
        }
        // The program may end only after the project has really been written, so the chosen file
        // must have content.
        if (row.chosen && *row.chosen) {
            EXPECT_FALSE(ReadFileBytes(dir.file(row.chosen)).empty());
        }

        EXPECT_EQ(layer_test::QuitSeen(), row.closes);
        // A program that has quit only needs to be ended. One that goes on still has to be closed,
        // and its modified flag is cleared first so that this close asks nothing.
        if (row.closes) {
            EndProgram(&run);
        } else {
            EXPECT_TRUE(IsWindow(Frame()));
            EXPECT_EQ(Settings(), settings) << "no key may be written while the program goes on";
            g_program.modified = false;
            CloseAndEnd();
        }
    }
}

// Moves the sources, clips, volumes, switches, selections, zooms, title and modified flag off
// their defaults, then checks that New puts them back while the 4 tracks and 3 source rows stay.
TEST_F(MainWindowTest, NewProjectKeepsTheRowsAndTracksAndResetsEverythingElse)
{
    // With change=0, New discards the modified project without a box, so no answer has to be
    // queued.
    WriteSettings("[Window]\nchange=0\ntrack_out=4\ntrack_in=3\n");
    Start();
    LoadSource();
    AddClip(1, 500);
    // The three values differ from their defaults of 1.0, 1.0 and 0.0, so a reset that misses one
    // of them shows.
    g_track_data.tracks[2].volume[0] = 0.5;
    g_track_data.tracks[2].volume[1] = 0.75;
    g_track_data.tracks[2].volume[2] = 3.0;
    g_track_data.tracks[2].swap = 1;
    g_track_data.tracks[2].mute = 1;
    g_track_data.master_volume[0] = 0.25;
    g_track_data.sel_track = 1;
    g_track_data.sel_source = 0;
    // One pane zooms in and the other out, so both scales have left 0.05 and neither can pass by
    // standing still.
    SendMessageA(Frame(), WM_COMMAND, ID_VIEW_OUTPUT_ZOOM_IN, 0);
    SendMessageA(Frame(), WM_COMMAND, ID_VIEW_INPUT_ZOOM_OUT, 0);
    Main().SetProjectTitle(dir.file("old.sbp").c_str());
    g_program.modified = true;

    SendMessageA(Frame(), WM_COMMAND, ID_FILE_NEW, 0);
    layer_test::Pump();
    EXPECT_EQ(g_track_data.track_count(), 4);
    EXPECT_EQ(g_track_data.source_count(), 3);
    EXPECT_TRUE(g_track_data.sources[0].path.empty());
    EXPECT_EQ(g_track_data.sources[0].frame_count, 0);
    EXPECT_TRUE(g_track_data.tracks[1].clips.empty());
    EXPECT_DOUBLE_EQ(g_track_data.tracks[2].volume[0], 1.0);
    EXPECT_DOUBLE_EQ(g_track_data.tracks[2].volume[1], 1.0);
    EXPECT_DOUBLE_EQ(g_track_data.tracks[2].volume[2], 0.0);
    EXPECT_EQ(g_track_data.tracks[2].swap, 0);
    EXPECT_EQ(g_track_data.tracks[2].mute, 0);
    EXPECT_DOUBLE_EQ(g_track_data.master_volume[0], 1.0);
    EXPECT_DOUBLE_EQ(g_track_data.master_volume[1], 1.0);
    EXPECT_DOUBLE_EQ(g_track_data.master_volume[2], 0.0);
    EXPECT_EQ(g_track_data.sel_track, -1);
    EXPECT_EQ(g_track_data.sel_source, -1);
    EXPECT_DOUBLE_EQ(Output().View()->scale, 0.05);
    EXPECT_DOUBLE_EQ(Input().View()->scale, 0.05);
    EXPECT_EQ(Output().View()->length_ms, 0u);
    EXPECT_EQ(Input().View()->length_ms, 0u);
    EXPECT_EQ(Title(Frame()), "Sonabind");
    EXPECT_TRUE(g_program.project_path.empty());
    EXPECT_FALSE(g_program.modified);

    // Untitled now: save asks for a name.
    layer_test::CancelFileChooser();
    SendMessageA(Frame(), WM_COMMAND, ID_FILE_SAVE, 0);
    const auto choosers = layer_test::FileChooserRecords();
    ASSERT_EQ(choosers.size(), 1u);
    EXPECT_TRUE(choosers[0].save);
    EXPECT_EQ(choosers[0].default_ext, "sbp");
    ASSERT_EQ(choosers[0].filters.size(), 1u);
    EXPECT_EQ(choosers[0].filters[0].first, "Sonabindﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ (*.sbp)");
    EXPECT_EQ(choosers[0].filters[0].second, "*.sbp");
    CloseAndEnd();
}

// New and the exit must not wait for overview reads that never return. The test first fills both
// readers with such reads, then loads a normal source in a new project, then closes the program
// against a time limit.
TEST_F(MainWindowTest, TheLastProjectsOverviewsHoldUpNeitherTheNextNorTheExit)
{
    // Both readers hang in reads of the last project (a stalled mount), more of them queued.
    StalledDisk disk("stalled");
    // The stalling reader has to be in place when the program starts. It is cleared right after,
    // yet the sources added next are still expected to hang in it.
    g_overview_read = disk.Read();
    WriteSettings("[Window]\nchange=0\ntrack_in=2\n");
    Start();
    g_overview_read = nullptr;
    // Replaces the two rows from the settings with eight stalled sources. New keeps the number of
    // rows, which is why 8 is expected again after it.
    g_track_data.sources.clear();
    for (int i = 0; i < 8; ++i) disk.AddTo(&g_track_data, dir.file(std::to_string(i)));
    Main().RefreshPanes();
    // Two reads hang, which occupies both readers and leaves the other six sources waiting.
    ASSERT_TRUE(disk.WaitUntilStalled(2));

    SendMessageA(Frame(), WM_COMMAND, ID_FILE_NEW, 0);
    layer_test::Pump();
    ASSERT_EQ(g_track_data.source_count(), 8);
    LoadSource(0);
    Main().RefreshPanes();
    // Only the source of the new project counts; the eight of the last one must have dropped out
    // of the total.
    EXPECT_EQ(g_overview_loader->BatchTotal(), 1);
    // Waits at most 2000 x 5 ms = 10 s. The messages are pumped in every round because the
    // overview does not reach the model while this thread merely sleeps.
    for (int i = 0; i < 2000 && g_track_data.sources[0].overview.empty(); ++i) {
        usleep(5000);
        layer_test::Pump();
    }
    EXPECT_FALSE(g_track_data.sources[0].overview.empty());

    // The exit leaves the reads that never end behind; a watchdog ends them if it waits.
    std::atomic<bool> ended{false};
    // Set only when the time ran out, which tells an exit that waited from one that went through.
    std::atomic<bool> released{false};
    std::thread watchdog([&] {
        // Gives the exit 2000 x 10 ms = 20 s. After that the reads are released, so an exit that
        // waits fails the test instead of hanging it.
        for (int i = 0; i < 2000 && !ended; ++i) usleep(10000);
        if (!ended) released = true;
        // Released in either case, so that the reads left behind can return.
        disk.Release();
    });
    CloseAndEnd();
    // Has to come before the join, which would otherwise last until the watchdog's time is up.
    ended = true;
    watchdog.join();
    EXPECT_FALSE(released) << "the exit waited for the stalled reads";
}

// Covers two ways of backing out: Cancel in the box for New, and Yes followed by a cancelled save
// chooser for Open. After both, the clip and the modified flag must still be there.
TEST_F(MainWindowTest, CancelledConfirmationLeavesNewAndOpenUndone)
{
    WriteSettings("[Window]\nchange=1\ntrack_out=3\ntrack_in=2\n");
    Start();
    LoadSource();
    AddClip(0, 0);
    g_program.modified = true;
    layer_test::AnswerMessageBox(IDCANCEL);
    SendMessageA(Frame(), WM_COMMAND, ID_FILE_NEW, 0);
    layer_test::AnswerMessageBox(IDYES);
    layer_test::CancelFileChooser();
    SendMessageA(Frame(), WM_COMMAND, ID_FILE_OPEN, 0);
    EXPECT_EQ(Boxes().size(), 2u);
    // Only the save chooser of Yes opened; the open chooser never did.
    const auto choosers = layer_test::FileChooserRecords();
    ASSERT_EQ(choosers.size(), 1u);
    EXPECT_TRUE(choosers[0].save);
    EXPECT_EQ(g_track_data.tracks[0].clip_count(), 1);
    EXPECT_TRUE(g_program.modified);
    g_program.modified = false;
    CloseAndEnd();
}

// Saves a project of 3 tracks and 10 sources in one program and opens it in another with different
// settings. The rows, source path, clip, zoom and title must come from the file.
TEST_F(MainWindowTest, SavedProjectOpensWithItsRowsTitleAndViews)
{
    WriteSettings("[Window]\ntrack_out=3\ntrack_in=10\n");
    Start();
    // A slot other than 0, so that the row of a source has to survive the file and not just its
    // path.
    const std::string source = LoadSource(4);
    CLIP_ENTRY clip;
    clip.source = 4;
    clip.length = 8000;
    clip.pos_ms = 2000;
    ASSERT_TRUE(g_track_data.AddClip(2, &clip));
    SendMessageA(Frame(), WM_COMMAND, ID_VIEW_INPUT_ZOOM_IN, 0);
    const std::string project = dir.file("song.sbp");
    layer_test::AnswerFileChooser(project);
    SendMessageA(Frame(), WM_COMMAND, ID_FILE_SAVE_AS, 0);
    EXPECT_EQ(Title(Frame()), project + " - Sonabind");
    EXPECT_FALSE(g_program.modified);
    CloseAndEnd();

    // A program set up for 256 rows shows the ten rows of the project.
    WriteSettings("[Window]\nchange=0\n");
    Start();
    // Open must drop this without asking, as change is 0, and leave the flag cleared.
    g_program.modified = true;
    layer_test::AnswerFileChooser(project);
    SendMessageA(Frame(), WM_COMMAND, ID_FILE_OPEN, 0);
    EXPECT_EQ(g_track_data.source_count(), 10);
    EXPECT_EQ(g_track_data.track_count(), 3);
    EXPECT_EQ(g_track_data.sources[4].path, source);
    ASSERT_EQ(g_track_data.tracks[2].clip_count(), 1);
    // One step in from the default doubles the scale, 0.05 to 0.1, and this was saved with the
    // project.
    EXPECT_DOUBLE_EQ(Input().View()->scale, 0.1);
    // 2 s position + 1 s of clip, measured through whole pixels at 0.05 px/ms: 50 px = 1000 ms.
    EXPECT_EQ(Output().View()->length_ms, 3000u);
    EXPECT_EQ(Title(Frame()), project + " - Sonabind");
    EXPECT_EQ(g_program.project_path, project);
    EXPECT_FALSE(g_program.modified);
    // Retitling with the project path itself keeps it.
    Main().SetProjectTitle(g_program.project_path.c_str());
    // The argument pointed into the very string that is being set, so clearing that string before
    // copying the argument would lose the path.
    EXPECT_EQ(g_program.project_path, project);
    EXPECT_EQ(Title(Frame()), project + " - Sonabind");
    // The wait cursor is gone again once Open returns, so it can only be found in the history.
    const auto cursors = layer_test::CursorHistory();
    EXPECT_NE(std::find(cursors.begin(), cursors.end(), LoadCursorA(nullptr, IDC_WAIT)), cursors.end());

    // Saving under the same path now needs no chooser.
    const size_t choosers = layer_test::FileChooserRecords().size();
    g_program.modified = true;
    SendMessageA(Frame(), WM_COMMAND, ID_FILE_SAVE, 0);
    EXPECT_EQ(layer_test::FileChooserRecords().size(), choosers);
    EXPECT_FALSE(g_program.modified);
    CloseAndEnd();
}

// A scale that is zero, negative or not finite opens at 0.05, and a finite one out of range goes
// to the nearest limit. The upper limit is 1.0, or 32767 when a show-all memory is stored. A
// memory that is negative or not a number becomes 0, which stands for none.
TEST_F(MainWindowTest, StoredZoomsThatCannotBeShownOpenAtTheDefault)
{
    const struct {
        const char* label;
        double scale;
        double saved_scale;
        double scale_after;
        double saved_after;
    } rows[] = {
        {"zero", 0.0, 0.0, 0.05, 0.0},
        {"negative, with a negative show-all memory", -1.0, -0.5, 0.05, 0.0},
        {"not a number", std::nan(""), std::nan(""), 0.05, 0.0},
        {"infinite", HUGE_VAL, 0.02, 0.05, 0.02},
        {"a real zoom stays", 0.4, 0.1, 0.4, 0.1},
        {"far too small: the keys' smallest", 1e-300, 0.0, 0.000001, 0.0},
        {"far too large: the keys' largest", 1e300, 0.0, 1.0, 0.0},
        {"show-all fit and memory out of range", 1e300, 1e-300, 32767.0, 0.000001},
    };
    // One program serves all rows: the model is never marked modified, so each Open goes ahead
    // without a question.
    Start();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        TRACK_DATA_CLASS model;
        ASSERT_TRUE(model.AddTrack());
        (void)model.AppendSource(nullptr);
        VIEW_SCALE view;
        view.scale = row.scale;
        view.saved_scale = row.saved_scale;
        const std::string project = dir.file("zoom.sbp");
        // The same view is written for both panes, so both must arrive at the same corrected
        // values.
        ASSERT_TRUE(WriteProject(project.c_str(), model, view, view));
        layer_test::AnswerFileChooser(project);
        SendMessageA(Frame(), WM_COMMAND, ID_FILE_OPEN, 0);
        for (const VIEW_SCALE* v : {Output().View(), Input().View()}) {
            // Compared exactly and not within a tolerance, so 0.4 has to come back as the same
            // double. Rounding it through a float on the way would fail.
            EXPECT_EQ(v->scale, row.scale_after);
            EXPECT_EQ(v->saved_scale, row.saved_after);
        }
    }
    CloseAndEnd();
}

// Row and time positions from a file may hold any 32-bit value. The largest and the smallest must
// both open at an existing row and at a time between 0 and the length of the content.
TEST_F(MainWindowTest, StoredPositionsOpenWithinTheRowsAndTheContent)
{
    WriteSettings("[Window]\ntrack_out=3\ntrack_in=10\n");
    Start();
    LoadSource(0);  // one second
    AddClip(1, 2000);  // on until 2.5 s
    const std::string project = dir.file("far.sbp");
    for (const int32_t stored : {INT32_MAX, INT32_MIN}) {
        SCOPED_TRACE(stored);
        VIEW_SCALE view;
        view.top_row = stored;
        view.left_ms = stored;
        view.scale = 1.0;  // wide enough that both panes scroll
        ASSERT_TRUE(WriteProject(project.c_str(), g_track_data, view, view));
        layer_test::AnswerFileChooser(project);
        SendMessageA(Frame(), WM_COMMAND, ID_FILE_OPEN, 0);
        EXPECT_GE(Output().View()->top_row, 0);
        // With 3 tracks the last row is 2, and with 10 sources it is 9.
        EXPECT_LE(Output().View()->top_row, 2);
        EXPECT_GE(Input().View()->top_row, 0);
        EXPECT_LE(Input().View()->top_row, 9);
        EXPECT_GE(Output().View()->left_ms, 0);
        EXPECT_LE(Output().View()->left_ms, static_cast<int32_t>(Output().View()->length_ms));
        EXPECT_GE(Input().View()->left_ms, 0);
        EXPECT_LE(Input().View()->left_ms, static_cast<int32_t>(Input().View()->length_ms));
    }
    // The panes' own repaints count rows in 64 bits, whatever the record holds.
    Input().View()->top_row = INT32_MAX;
    Output().View()->top_row = INT32_MAX;
    // No expectation follows these calls: they only have to come through with a top row at which
    // adding to it in 32 bits would overflow.
    Input().RepaintSources();
    Output().RepaintTracks();
    CloseAndEnd();
}

// Lets Save and Save As fail for two different reasons. Each failure must give one box with the
// path and the reason, keep the project modified, and leave no file behind.
TEST_F(MainWindowTest, AFailedSaveIsReportedAndKeepsTheProjectModified)
{
    const std::string missing_folder = dir.file("gone") + "/song.sbp";
    const struct {
        const char* label;
        UINT command;
        bool long_source_path;
        const char* reason;
    } rows[] = {
        {"save into a folder that is gone", ID_FILE_SAVE, false, "保存先のﾌｫﾙﾀﾞが見つかりません。"},
        {"save as into a folder that is gone", ID_FILE_SAVE_AS, false, "保存先のﾌｫﾙﾀﾞが見つかりません。"},
        {"a source path too long for the file", ID_FILE_SAVE, true, "ｿｰｽﾌｧｲﾙのﾊﾟｽが長すぎるため保存できません。"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        layer_test::EnterTestMode();
        WriteSettings("[Window]\ntrack_out=2\ntrack_in=2\n");
        Start();
        // The path that the command will try to write, whether it comes from the title or from the
        // chooser. The box has to name it.
        const std::string titled = row.long_source_path ? dir.file("song.sbp") : missing_folder;
        if (row.command == ID_FILE_SAVE) Main().SetProjectTitle(titled.c_str());
        if (row.command == ID_FILE_SAVE_AS) layer_test::AnswerFileChooser(missing_folder);
        // 1 + 300 + 4 = 305 characters. The folder exists in this row, so the length is the only
        // reason to fail.
        if (row.long_source_path) g_track_data.sources[1].path = "/" + std::string(300, 'a') + ".wav";
        // Read before the flag is set, so it has no star yet. The later check expects the same
        // title with a star, which also shows that a failed Save As does not take over the new
        // name.
        const std::string title = Title(Frame());
        g_program.modified = true;
        layer_test::AnswerMessageBox(IDOK);
        SendMessageA(Frame(), WM_COMMAND, row.command, 0);

        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].owner, Frame());
        EXPECT_EQ(boxes[0].caption, "Sonabind");
        EXPECT_EQ(boxes[0].text, "ﾌﾟﾛｼﾞｪｸﾄを保存できませんでした。\n\n" + titled + "\n\n" + row.reason);
        EXPECT_TRUE(g_program.modified);
        EXPECT_EQ(Title(Frame()), "*" + title);
        // Not even a partly written file may remain.
        EXPECT_TRUE(ReadFileBytes(titled).empty());
        g_program.modified = false;
        CloseAndEnd();
    }
}

// Opens a file of plain text over a modified project. The clip, source, path, title and flag must
// all be those from before, so nothing may be replaced until the file has proved to be a project.
TEST_F(MainWindowTest, AFailedOpenIsReportedAndLeavesTheProjectAsItWas)
{
    WriteSettings("[Window]\nchange=0\ntrack_out=2\ntrack_in=2\n");
    Start();
    LoadSource();
    AddClip(1, 0);
    Main().SetProjectTitle(dir.file("current.sbp").c_str());
    g_program.modified = true;
    const std::string bogus = dir.file("notes.sbp");
    WriteFileBytes(bogus, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'r', 'o', 'j', 'e', 'c', 't'});

    layer_test::AnswerFileChooser(bogus);
    layer_test::AnswerMessageBox(IDOK);
    // Kept to check that a wait cursor shown during Open is taken back on the failing way too.
    const HCURSOR cursor = layer_test::CurrentCursor();
    SendMessageA(Frame(), WM_COMMAND, ID_FILE_OPEN, 0);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Sonabind");
    EXPECT_EQ(boxes[0].text,
              "ﾌﾟﾛｼﾞｪｸﾄを開けませんでした。\n\n" + bogus + "\n\nﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙではないか、内容が壊れています。");
    EXPECT_EQ(g_track_data.tracks[1].clip_count(), 1);
    EXPECT_EQ(g_track_data.sources[0].frame_count, 8000);
    EXPECT_EQ(g_program.project_path, dir.file("current.sbp"));
    EXPECT_EQ(Title(Frame()), "*" + dir.file("current.sbp") + " - Sonabind");
    EXPECT_TRUE(g_program.modified);
    EXPECT_EQ(layer_test::CurrentCursor(), cursor);
    g_program.modified = false;
    CloseAndEnd();
}

// Calls the function that finds the reason directly, without a program. Only a regular file that
// can be read is blamed for its content; a missing path, a folder and a device each have a reason
// of their own.
TEST(ProjectFailureReason, AFileThatIsNoProjectIsToldApartFromOneThatCannotBeRead)
{
    TempDir dir;
    WriteFileBytes(dir.file("plain"), {1, 2, 3});
    const struct {
        const char* label;
        // Holds the path itself, since a bare pointer into the string built for the row could
        // outlive that string.
        std::string path;
        const char* reason;
    } rows[] = {
        {"missing", dir.file("missing.sbp"), "ﾌｧｲﾙが見つかりません。"},
        {"a folder", dir.path(), "ﾌｫﾙﾀﾞが指定されています。"},
        {"a device", "/dev/null", "通常のﾌｧｲﾙではありません。"},
        {"readable, not a project", dir.file("plain"), "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙではないか、内容が壊れています。"},
    };
    for (const auto& row : rows) EXPECT_EQ(OpenFailureReason(row.path.c_str()), row.reason) << row.label;
}

TEST_F(MainWindowTest, TheTitleMarksAModifiedProjectUntilItIsSaved)
{
    WriteSettings("[Window]\ntrack_out=2\ntrack_in=2\n");
    Start();
    EXPECT_EQ(Title(Frame()), "Sonabind");
    const std::string source = dir.file("a.wav");
    WriteFileBytes(source, BuildPcmWav(1, 8000, 8, std::vector<int32_t>(800, 200)));
    ASSERT_TRUE(Input().LoadSourceFile(source, 0));  // an edit, as loading through the row's menu is
    // The title is brought up to date as messages are handled, so this command gives it the
    // occasion to show the star.
    SendMessageA(Frame(), WM_COMMAND, ID_VIEW_OUTPUT_ZOOM_IN, 0);
    ASSERT_TRUE(g_program.modified);
    EXPECT_EQ(Title(Frame()), "*Sonabind");

    const std::string project = dir.file("song.sbp");
    layer_test::AnswerFileChooser(project);
    SendMessageA(Frame(), WM_COMMAND, ID_FILE_SAVE_AS, 0);
    EXPECT_EQ(Title(Frame()), project + " - Sonabind");

    g_program.modified = true;  // as any edit leaves it; the title follows after the next message
    SendMessageA(Frame(), WM_COMMAND, ID_VIEW_OUTPUT_ZOOM_IN, 0);
    EXPECT_EQ(Title(Frame()), "*" + project + " - Sonabind");
    SendMessageA(Frame(), WM_COMMAND, ID_FILE_SAVE, 0);
    EXPECT_EQ(Title(Frame()), project + " - Sonabind");
    EXPECT_FALSE(g_program.modified);
    CloseAndEnd();
}

// Of 13 sources one stays, one is no longer a WAV file and eleven are gone, so 12 cannot be
// loaded. The project opens all the same, and the box names ten of them, slots 1 to 10, and counts
// the other 2.
TEST_F(MainWindowTest, AProjectWhoseSourcesMovedOpensAndSaysWhich)
{
    WriteSettings("[Window]\nchange=0\ntrack_out=2\ntrack_in=13\n");
    Start();
    for (int32_t slot = 0; slot < 13; ++slot) LoadSource(slot);
    const std::string project = dir.file("song.sbp");
    layer_test::AnswerFileChooser(project);
    SendMessageA(Frame(), WM_COMMAND, ID_FILE_SAVE_AS, 0);
    // The rest depends on this save, so the test stops here if the project was not written.
    ASSERT_EQ(g_program.project_path, project);
    // Slot 0 stays; slot 1 is no WAV file any more; the other eleven have gone.
    WriteFileBytes(dir.file("source1.wav"), {'t', 'e', 'x', 't'});
    for (int32_t slot = 2; slot < 13; ++slot) std::remove(dir.file("source" + std::to_string(slot) + ".wav").c_str());

    layer_test::AnswerFileChooser(project);
    layer_test::AnswerMessageBox(IDOK);
    SendMessageA(Frame(), WM_COMMAND, ID_FILE_OPEN, 0);
    EXPECT_EQ(g_program.project_path, project);
    // Sources that could not be loaded keep their slots and paths.
    EXPECT_EQ(g_track_data.source_count(), 13);
    EXPECT_EQ(g_track_data.sources[12].path, dir.file("source12.wav"));
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Sonabind");
    const std::string& text = boxes[0].text;
    EXPECT_EQ(text.find(dir.file("source0.wav")), std::string::npos) << text;
    EXPECT_NE(text.find(dir.file("source1.wav") + " (読めません)"), std::string::npos) << text;
    EXPECT_NE(text.find(dir.file("source10.wav") + " (見つかりません)"), std::string::npos) << text;
    EXPECT_EQ(text.find(dir.file("source11.wav")), std::string::npos) << "ten names at most";
    // The expected ending is 15 characters long with its line break, and 12 - 10 = 2 are left
    // over.
    EXPECT_EQ(text.substr(text.size() - 15), "\n... and 2 more");
    CloseAndEnd();
}

// The main window leaves the face out under panes about to paint, and the panes skip their own
// erase: what a resize shows must be what erasing everything first shows, and no pixel of what
// the surfaces held before may survive it.
TEST_F(MainWindowTest, AResizeShowsWhatErasingEverythingFirstShows)
{
    Start();
    LoadSource();
    AddClip(0, 200);
    // The waveform is read beside the window; arriving between two pictures it would tell them
    // apart.
    WaitForOverviews();
    SetMainHeight(420);
    // The picture after the resize is the reference for both of the following ways to paint.
    const QImage resized = layer_test::Grab(Main().Window());
    ASSERT_FALSE(resized.isNull());
    const COLORREF poison = RGB(1, 2, 3);
    // Fills the main window (its children too, it does not clip them) and each pane, frames
    // included, with one brush.
    auto fill_all = [&](HBRUSH brush) {
        for (HWND hwnd : {Main().Window(), Output().Window(), Input().Window()}) {
            // The main window is filled through its client area, the panes through their whole
            // window, as their frames lie outside their client areas. The oversized rectangle is
            // cut to each surface.
            HDC dc = hwnd == Main().Window() ? GetDC(hwnd) : GetWindowDC(hwnd);
            const RECT all{0, 0, 20000, 20000};
            FillRect(dc, &all, brush);
            ReleaseDC(hwnd, dc);
        }
    };
    // The way before: the face everywhere, then the panes paint over it.
    fill_all(reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1)));
    // Invalidated without erasing, so the panes have to cover the face by their own painting.
    InvalidateRect(Output().Window(), nullptr, FALSE);
    InvalidateRect(Input().Window(), nullptr, FALSE);
    layer_test::Pump();
    EXPECT_TRUE(layer_test::Grab(Main().Window()) == resized);
    // Over a colour nothing draws, a whole repaint of the main window leaves none of it.
    HBRUSH brush = CreateSolidBrush(poison);
    fill_all(brush);
    DeleteObject(brush);
    // Only the main window is invalidated, this time with erasing. The panes must repaint along
    // with it, or the colour would stay in them.
    InvalidateRect(Main().Window(), nullptr, TRUE);
    layer_test::Pump();
    const QImage repainted = layer_test::Grab(Main().Window());
    EXPECT_TRUE(repainted == resized);
    // Counted separately so that a failure shows whether the old surface came through or something
    // else differs. The image keeps red in the high byte, so RGB(1, 2, 3) is 0x010203 here, and
    // the mask drops alpha.
    int poisoned = 0;
    for (int y = 0; y < repainted.height(); ++y)
        for (int x = 0; x < repainted.width(); ++x)
            if ((repainted.pixel(x, y) & 0xffffffu) == 0x010203u) ++poisoned;
    EXPECT_EQ(poisoned, 0);
}

// Selections are saved with the project, but making one is no edit: exit after only selecting
// asks nothing.
TEST_F(MainWindowTest, SelectingInEitherPaneIsNoEdit)
{
    // With change=1 a modified project would bring up the box, so a selection that counted as an
    // edit could not go unnoticed.
    WriteSettings("[Window]\nchange=1\ntrack_out=2\ntrack_in=2\n");
    Start();
    LoadSource();
    // The clip lasts 500 ms, which at 0.05 pixels per ms is 25 pixels, and the press at x 30 falls
    // inside it.
    AddClip(0, 0);  // x 21 .. 46 of track 0
    const HWND out = Output().Window();
    const HWND in = Input().Window();
    layer_test::MousePress(out, 30, 50);
    layer_test::MouseRelease(out, 30, 50);
    layer_test::Pump();
    ASSERT_EQ(g_track_data.sel_track, 0);
    // A drag in the input pane, from 25 to 40, selects part of the source and not just its row.
    layer_test::MousePress(in, 25, 50);
    layer_test::MouseMove(in, 40, 50);
    layer_test::MouseRelease(in, 40, 50);
    layer_test::Pump();
    ASSERT_EQ(g_track_data.sel_source, 0);
    // Queued before the press that opens the menu; 0 chooses no item, so that no command can make
    // an edit.
    layer_test::AnswerPopupMenu(0);
    layer_test::MousePress(in, 30, 50, 2);
    layer_test::MouseRelease(in, 30, 50, 2);
    layer_test::Pump();
    EXPECT_FALSE(g_program.modified);
    EXPECT_EQ(Title(Frame()), "Sonabind");
    // The close must go through at once, without any box.
    EXPECT_TRUE(CloseBox());
    EXPECT_TRUE(Boxes().empty());
    EndProgram(&run);
}
