// The frame window: its layout, where every kind of command ends up, keys from any pane, the
// status texts, dropped files, system colours and the command-state refresh after every message.
#include "app/CLStatusWindow.h"
#include "app/CLToolBarWnd.h"
#include "app/CLToolbar.h"
#include "platform/toolbar.h"
#include "program_fixture.h"
#include "ui/ui_helpers.h"

namespace {

// One command as a recording handler saw it. The window member holds the address of the C++ window
// object, not its HWND, so a pane and the frame fit the same record and are compared by identity.
struct COMMAND_SEEN {
    const void* window = nullptr;
    UINT command = 0;
};
// The recording handlers are free functions without access to the fixture, so they share this
// list. It outlives a single test: SetUp empties it, and a test that loops over rows must empty it
// again for each row.
std::vector<COMMAND_SEEN>& Seen()
{
    static std::vector<COMMAND_SEEN> seen;
    return seen;
}
void RecordOutputCommand(CLWindow1& window, UINT command) { Seen().push_back({&window, command}); }
void RecordProgramCommand(CLFrameWnd& frame, UINT command) { Seen().push_back({&frame, command}); }

// The tests call Start() themselves, which leaves them room to write other settings or install
// handlers around it.
class FrameWindowTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        Seen().clear();
        // Written before any Start(), so the program comes up with these row counts in both panes.
        WriteSettings("[Window]\ntrack_out=4\ntrack_in=4\n");
    }
    void TearDown() override
    {
        // Handlers are set on the class, not on one window, so a recorder left in place would
        // carry over into the next test. A test that replaces the handler of a further command
        // must add that command to these lists.
        for (UINT command : {ID_TRACK_VOLUME, ID_CLIP_DELETE}) CLWindow1::SetCommandHandler(command, nullptr);
        for (UINT command : {ID_HELP_ABOUT, ID_HELP_README, ID_FILE_SETTINGS})
            CLFrameWnd::SetCommandHandler(command, nullptr);
        ProgramTest::TearDown();
    }
    // A child's rectangle in the frame's client coordinates.
    RECT InFrame(HWND child) const
    {
        // WindowRect gives screen coordinates. Both corners are converted, so the result compares
        // directly with the frame's client rectangle, whose top left is 0, 0.
        RECT r = WindowRect(child);
        POINT tl{r.left, r.top};
        POINT br{r.right, r.bottom};
        ScreenToClient(Frame(), &tl);
        ScreenToClient(Frame(), &br);
        return RECT{tl.x, tl.y, br.x, br.y};
    }
    // The toolbar window and the toolbar control inside it are two different windows. TB_ messages
    // go to the control; the layout test measures the outer one.
    HWND ToolbarControl() const { return run.frame->ToolBarWindow()->Toolbar()->Window(); }
    bool ButtonEnabled(UINT command) const
    {
        return SendMessageA(ToolbarControl(), TB_ISBUTTONENABLED, command, 0) != 0;
    }
    // GetMenuState reports an item that does not exist with all bits set, so an unknown command
    // would read as greyed here.
    bool ItemGreyed(UINT command) const { return (GetMenuState(GetMenu(Frame()), command, MF_BYCOMMAND) & MF_GRAYED) != 0; }
    // Button 2 is the right one. Where the click opens a popup menu, the answer must be queued
    // with AnswerPopupMenu before this call, since the menu is already over when it returns.
    void RightClick(HWND hwnd, int x, int y)
    {
        layer_test::MousePress(hwnd, x, y, 2);
        layer_test::MouseRelease(hwnd, x, y, 2);
        layer_test::Pump();
    }
};

}  // namespace

// The three windows must tile the client area without gap or overlap: each one's top is compared
// with the bottom of the one above, and the last bottom with the client's.
TEST_F(FrameWindowTest, ToolbarOnTopStatusBarBelowMainWindowBetween)
{
    Start();
    layer_test::Resize(Frame(), 700, 500);
    layer_test::Pump();
    const RECT client = ClientRect(Frame());
    const RECT bar = InFrame(run.frame->ToolBarWindow()->Window());
    const RECT status = InFrame(run.frame->StatusBar()->Window());
    const RECT main = InFrame(Main().Window());
    // Without these two height checks a collapsed bar would pass, because the edge comparisons
    // below also hold for a height of zero.
    EXPECT_GT(bar.bottom, 0);
    EXPECT_GT(status.bottom - status.top, 0);
    EXPECT_EQ(bar.left, 0);
    EXPECT_EQ(bar.top, 0);
    EXPECT_EQ(bar.right, client.right);
    EXPECT_EQ(main.left, 0);
    EXPECT_EQ(main.top, bar.bottom);
    EXPECT_EQ(main.right, client.right);
    EXPECT_EQ(main.bottom, status.top);
    EXPECT_EQ(status.left, 0);
    EXPECT_EQ(status.right, client.right);
    EXPECT_EQ(status.bottom, client.bottom);
    CloseAndEnd();
}

// Each step presses a key and the next step checks its effect, after the loop has handled it. F7
// halves the input scale whichever pane has the focus: 0.05 to 0.025, then to 0.0125, while the
// output scale stays at 0.05.
TEST_F(FrameWindowTest, F7FromEitherPaneZoomsTheInputWindowOut)
{
    Start();
    const int code = RunLoop({
        [this] {
            SetFocus(Output().Window());
            layer_test::KeyDown(VK_F7);
            layer_test::KeyUp(VK_F7);
        },
        [this] {
            EXPECT_DOUBLE_EQ(Input().View()->scale, 0.025);
            SetFocus(Input().Window());
            layer_test::KeyDown(VK_F7);
            layer_test::KeyUp(VK_F7);
        },
        [this] {
            EXPECT_DOUBLE_EQ(Input().View()->scale, 0.0125);
            EXPECT_DOUBLE_EQ(Output().View()->scale, 0.05);
            layer_test::ChooseMenuItem(Frame(), ID_FILE_EXIT);
        },
    });
    EXPECT_EQ(code, 0);
    EndProgram(&run);
}

TEST_F(FrameWindowTest, CtrlNCtrlOF1AndCtrlQDoNewOpenHelpAndExit)
{
    Start();
    // Kept as a plain handle, because the last check asks about the frame after Ctrl+Q has closed
    // it.
    const HWND frame = Frame();
    const layer_test::MODIFIERS ctrl{false, true, false};
    auto press = [](int vk, layer_test::MODIFIERS mods) {
        layer_test::KeyDown(vk, mods);
        layer_test::KeyUp(vk, mods);
    };
    const int code = RunLoop({
        [&] {
            // A path has to be in place first, or its being empty in the next step would prove
            // nothing.
            g_program.project_path = dir.file("old.sbp");
            SetFocus(Input().Window());
            press('N', ctrl);
        },
        [&] {
            EXPECT_EQ(g_program.project_path, "") << "Ctrl+N starts a new project";
            // The answer is queued before the key, so that the chooser finds it when it opens.
            layer_test::CancelFileChooser();
            press('O', ctrl);
        },
        [&] {
            const auto choosers = layer_test::FileChooserRecords();
            ASSERT_EQ(choosers.size(), 1u) << "Ctrl+O asks for a project";
            EXPECT_EQ(choosers[0].default_ext, "sbp");
            press(VK_F1, {});
        },
        [&] {
            const auto requests = layer_test::ShellRequests();
            ASSERT_EQ(requests.size(), 1u) << "F1 opens the read-me";
            EXPECT_EQ(requests[0].file, dir.file("readme.txt"));
            press('Q', ctrl);
        },
    });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(IsWindow(frame)) << "Ctrl+Q closes the frame";
    EndProgram(&run);
}

TEST_F(FrameWindowTest, PopupCommandsReachTheirPaneThroughTheFrame)
{
    Start();
    // The recorder stands in for the command's own handler, so the command is only noted down.
    CLWindow1::SetCommandHandler(ID_TRACK_VOLUME, RecordOutputCommand);
    layer_test::ClearMessageLog();
    layer_test::AnswerPopupMenu(ID_TRACK_VOLUME);
    RightClick(Output().Window(), 200, 60);
    ASSERT_EQ(Seen().size(), 1u);
    EXPECT_EQ(Seen()[0].window, &Output());
    EXPECT_EQ(Seen()[0].command, static_cast<UINT>(ID_TRACK_VOLUME));
    // The same command shows up in both logs: it goes to the frame, on to the main window, and
    // from there to the pane.
    EXPECT_EQ(CommandsOf(Frame()), std::vector<UINT>{ID_TRACK_VOLUME});
    EXPECT_EQ(CommandsOf(Main().Window()), std::vector<UINT>{ID_TRACK_VOLUME});

    // Select-all opens nothing of its own; it is offered for a row that holds a file.
    const std::string path = dir.file("tone.wav");
    // 800 frames at 8000 Hz, which is 100 ms of sound in row 0.
    WriteFileBytes(path, BuildPcmWav(1, 8000, 8, std::vector<int32_t>(800, 100)));
    ASSERT_TRUE(g_track_data.FillSource(0, path.c_str()));
    layer_test::ClearMessageLog();
    layer_test::AnswerPopupMenu(ID_SOURCE_SELECT_ALL);
    RightClick(Input().Window(), 200, 60);
    EXPECT_EQ(CommandsOf(Frame()), std::vector<UINT>{ID_SOURCE_SELECT_ALL});
    EXPECT_EQ(CommandsOf(Input().Window()), std::vector<UINT>{ID_SOURCE_SELECT_ALL});
    EXPECT_TRUE(CommandsOf(Output().Window()).empty());
    const auto popups = layer_test::PopupRecords();
    // Two records, one for each right click: clearing the message log above does not clear the
    // popup records.
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_EQ(popups[0].owner, Frame());
    EXPECT_EQ(popups[1].owner, Frame());
    CloseAndEnd();
}

TEST_F(FrameWindowTest, CommandsGoToTheFrameTheMainWindowOrNowhere)
{
    Start();
    for (UINT command : {ID_HELP_ABOUT, ID_HELP_README, ID_FILE_SETTINGS})
        CLFrameWnd::SetCommandHandler(command, RecordProgramCommand);
    const struct {
        const char* label;
        UINT command;
        // The frame's own handler is to run for the command.
        bool by_frame;
        // The command is to be passed on to the main window. With both flags false it must end at
        // the frame without any effect seen here.
        bool to_main;
    } rows[] = {
        {"version information", ID_HELP_ABOUT, true, false},
        {"read-me", ID_HELP_README, true, false},
        {"settings", ID_FILE_SETTINGS, true, false},
        {"a pane's command", ID_VIEW_OUTPUT_ZOOM_IN, false, true},
        {"show all", ID_VIEW_INPUT_SHOW_ALL, false, true},
        {"a clip edit command, past the range", ID_EDIT_CUT, false, true},
        {"unused number in the range", 55533, false, false},
        {"another unused number", 55565, false, false},
        {"undo, past the range", ID_EDIT_UNDO, false, true},
        {"redo", ID_EDIT_REDO, false, true},
        {"outside the range", 55580, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        Seen().clear();
        layer_test::ClearMessageLog();
        SendMessageA(Frame(), WM_COMMAND, MAKEWPARAM(row.command, 0), 0);
        // Asserted rather than expected, because the lines below index the first record.
        ASSERT_EQ(Seen().size(), row.by_frame ? 1u : 0u);
        if (row.by_frame) {
            EXPECT_EQ(Seen()[0].window, run.frame);
            EXPECT_EQ(Seen()[0].command, row.command);
        }
        EXPECT_EQ(CommandsOf(Main().Window()).size(), row.to_main ? 1u : 0u);
    }
    CloseAndEnd();
}

TEST_F(FrameWindowTest, ARangePressedInTheInputSelectionBecomesADragInTheOutputWindow)
{
    Start();
    const std::string path = dir.file("tone.wav");
    // Two seconds of sound, 16000 frames at 8000 Hz, so the selection below covers only the first
    // half.
    WriteFileBytes(path, BuildPcmWav(1, 8000, 8, std::vector<int32_t>(16000, 100)));
    ASSERT_TRUE(g_track_data.FillSource(0, path.c_str()));
    // Frames 0 .. 7999, the first second: x 21 to 71 at 0.05 px/ms.
    g_track_data.sel_source = 0;
    g_track_data.sel_first = 0;
    g_track_data.sel_count = 8000;
    Main().RefreshPanes();

    // x = 40 lies inside the selection, (40 - 21) / 0.05 = 380 ms into the row. A press on a
    // selected range starts a drag instead of a new selection.
    layer_test::MousePress(Input().Window(), 40, 60);
    layer_test::Pump();
    // The record is packed: its fields are read by value, never bound to references.
    const DRAG_RECORD& drag = Output().Drag();
    EXPECT_EQ(int{drag.dragging}, 1);
    EXPECT_EQ(int32_t{drag.kind}, DRAG_KIND_RANGE);
    EXPECT_EQ(int32_t{drag.source}, 0);
    EXPECT_EQ(int32_t{drag.first_frame}, 0);
    // Counted in frames, not milliseconds: the whole selection is dragged, wherever in it the
    // press landed.
    EXPECT_EQ(int32_t{drag.length}, 8000);
    // The press went to the input window, yet the output window now holds the mouse capture and
    // carries the drag on.
    EXPECT_EQ(GetCapture(), Output().Window());
    EXPECT_FALSE(Input().IsSelecting());
    layer_test::MouseRelease(Input().Window(), 40, 60);
    layer_test::Pump();
    g_program.modified = false;
    CloseAndEnd();
}

TEST_F(FrameWindowTest, EveryKeyEndsUpInTheOutputWindow)
{
    const struct {
        const char* label;
        bool focus_input;  // otherwise the frame itself
    } rows[] = {{"focus on the frame", false}, {"focus in the input window", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // The program is started and ended once per row, so the second row does not inherit the
        // clip or selection state of the first.
        Start();
        const std::string path = dir.file("tone.wav");
        WriteFileBytes(path, BuildPcmWav(1, 8000, 8, std::vector<int32_t>(800, 100)));
        ASSERT_TRUE(g_track_data.FillSource(0, path.c_str()));
        CLIP_ENTRY clip;
        clip.length = 800;
        ASSERT_TRUE(g_track_data.AddClip(0, &clip));
        // Delete works on the selected clip, so the selection must point at the one just added.
        // Afterwards the clip is gone and the selected track is back at -1.
        g_track_data.sel_track = 0;
        g_track_data.sel_clip = 0;
        SetFocus(row.focus_input ? Input().Window() : Frame());
        layer_test::KeyDown(VK_DELETE);
        layer_test::KeyUp(VK_DELETE);
        layer_test::Pump();
        EXPECT_EQ(g_track_data.tracks[0].clip_count(), 0);
        EXPECT_EQ(g_track_data.sel_track, -1);
        g_program.modified = false;
        CloseAndEnd();
    }
}

TEST_F(FrameWindowTest, StatusBarShowsThePanesTextsAndTheMenuHelp)
{
    Start();
    CLStatusWindow& status = *run.frame->StatusBar();
    layer_test::MouseMove(Input().Window(), 71, 60);  // row 0, (0 + 50 / 0.05) ms = 1 s
    layer_test::Pump();
    EXPECT_EQ(layer_test::StatusText(status.Window()), "Source:0   1.000[s]   ");

    ASSERT_TRUE(layer_test::HoverMenuItem(Frame(), ID_FILE_OUTPUT));
    layer_test::Pump();
    EXPECT_TRUE(status.HelpShown());
    layer_test::CloseMenus(Frame());
    layer_test::Pump();
    EXPECT_FALSE(status.HelpShown());
    // The earlier pane text returns without another mouse move, so the menu help covers it and
    // does not replace it.
    EXPECT_EQ(layer_test::StatusText(status.Window()), "Source:0   1.000[s]   ");
    CloseAndEnd();
}

TEST_F(FrameWindowTest, MenuItemsAndButtonsFollowTheStateAfterEveryMessage)
{
    Start();
    // From 0.05, five zooms in reach 1.6, where zooming in stops (0.1, 0.2, 0.4, 0.8, 1.6).
    for (int i = 0; i < 4; ++i) SendMessageA(Frame(), WM_COMMAND, ID_VIEW_INPUT_ZOOM_IN, 0);
    EXPECT_FALSE(ItemGreyed(ID_VIEW_INPUT_ZOOM_IN));
    EXPECT_TRUE(ButtonEnabled(ID_VIEW_INPUT_ZOOM_IN));
    SendMessageA(Frame(), WM_COMMAND, ID_VIEW_INPUT_ZOOM_IN, 0);
    EXPECT_DOUBLE_EQ(Input().View()->scale, 1.6);
    EXPECT_TRUE(ItemGreyed(ID_VIEW_INPUT_ZOOM_IN));
    EXPECT_FALSE(ButtonEnabled(ID_VIEW_INPUT_ZOOM_IN));
    // The output window has a scale of its own, so its button stays enabled.
    EXPECT_TRUE(ButtonEnabled(ID_VIEW_OUTPUT_ZOOM_IN));

    // A message the frame does not handle refreshes the buttons too, such as the loop's lock-key
    // notice.
    EnableMenuItem(GetMenu(Frame()), ID_FILE_NEW, MF_BYCOMMAND | MF_GRAYED);
    // Greying the item directly sends the frame no message, so the button still shows the old
    // state. The next message brings it in line.
    EXPECT_TRUE(ButtonEnabled(ID_FILE_NEW));
    SendMessageA(Frame(), WM_USER + 2, 0, 0);
    EXPECT_FALSE(ButtonEnabled(ID_FILE_NEW));
    CloseAndEnd();
}

TEST_F(FrameWindowTest, SystemColourChangeRefreshesTheColourTable)
{
    Start();
    // The setting colours are read again from the file at the change.
    WriteSettings("[Window]\ntrack_out=4\ntrack_in=4\nc1=255\n");
    layer_test::SetSysColor(COLOR_BTNFACE, RGB(10, 20, 30));
    layer_test::SetSysColor(COLOR_HIGHLIGHTTEXT, RGB(1, 2, 3));
    layer_test::Pump();
    EXPECT_EQ(g_program.colours[COLOUR_FACE], RGB(10, 20, 30));
    // The button face colour feeds two entries of the table.
    EXPECT_EQ(g_program.colours[COLOUR_GRAPH_FACE], RGB(10, 20, 30));
    EXPECT_EQ(g_program.colours[COLOUR_HIGHLIGHT], RGB(1, 2, 3));
    // 255 is pure red as a COLORREF, and it comes from the c1 line written after the start.
    EXPECT_EQ(g_program.colours[COLOUR_DATA], 255u);
    CloseAndEnd();
}

TEST_F(FrameWindowTest, FilesDroppedOnTheFrameGoToTheInputWindow)
{
    Start();
    const std::vector<std::string> files = {dir.file("a.wav"), dir.file("b.wav")};
    for (const std::string& f : files) WriteFileBytes(f, BuildPcmWav(1, 8000, 8, {128, 128}));
    // Dropped over the output pane: the frame takes every drop.
    ASSERT_TRUE(layer_test::DropFiles(Output().Window(), files, POINT{100, 60}));
    layer_test::Pump();
    // The dropped files fill the rows from 0 on, in the order they were given.
    EXPECT_EQ(g_track_data.sources[0].path, files[0]);
    EXPECT_EQ(g_track_data.sources[1].path, files[1]);
    // Two 8-bit mono samples make two frames, which shows that the second file was read and not
    // merely named.
    EXPECT_EQ(g_track_data.sources[1].frame_count, 2);
    g_program.modified = false;
    CloseAndEnd();
}

namespace {

// A refusal's reason is read, not flashed: the pointer's position text and the overview counter
// wait for it four seconds, and a new reason replaces it at once.
TEST_F(FrameWindowTest, ARefusalsReasonStaysFourSecondsOverPointerTexts)
{
    Start();
    const std::string reason = "ほかのﾃﾞｰﾀと重なるため置けません";
    layer_test::MouseMove(Output().Window(), 100, 40);
    layer_test::Pump();
    Refuse(reason);
    EXPECT_EQ(layer_test::StatusText(), reason);
    layer_test::MouseMove(Output().Window(), 103, 40);  // the 3 px that used to replace it
    layer_test::Pump();
    // WM_USER carries the status text as a pointer in lParam. The message is sent, not posted, so
    // the text need only live for the call.
    SendMessageA(Frame(), WM_USER, 0, reinterpret_cast<LPARAM>("波形を読み込み中 1/2"));
    layer_test::MouseMove(Output().Window(), 140, 40);
    layer_test::Pump();
    EXPECT_EQ(layer_test::StatusText(), reason);
    // 3990 ms is just short of the four seconds; the 20 ms further down bring it to 4010, just
    // past them.
    layer_test::Advance(3990);
    layer_test::Pump();
    EXPECT_EQ(layer_test::StatusText(), reason);
    layer_test::Advance(20);
    layer_test::Pump();
    // Then the last text that waited.
    const std::string after = layer_test::StatusText();
    // Several texts waited, so only this much is pinned: something other than the reason is shown,
    // and it is not empty.
    EXPECT_NE(after, reason);
    EXPECT_FALSE(after.empty());
    layer_test::MouseMove(Output().Window(), 141, 40);
    layer_test::Pump();
    EXPECT_NE(layer_test::StatusText(), reason);

    Refuse("first");
    layer_test::Advance(2000);
    Refuse("second");
    EXPECT_EQ(layer_test::StatusText(), "second");
    // Now 4500 ms after the first reason but only 2500 ms after the second, so the bar must still
    // hold the second.
    layer_test::Advance(2500);
    layer_test::Pump();
    SendMessageA(Frame(), WM_USER, 0, reinterpret_cast<LPARAM>("later"));
    EXPECT_EQ(layer_test::StatusText(), "second") << "the second reason is held from its own start";
    // 2500 + 1600 = 4100 ms after the second reason, so the hold is over and the waiting text
    // appears.
    layer_test::Advance(1600);
    layer_test::Pump();
    EXPECT_EQ(layer_test::StatusText(), "later");
    CloseAndEnd();
}

}  // namespace
