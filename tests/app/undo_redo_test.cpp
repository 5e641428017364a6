// Undo and redo through the real windows: every command that changes the arrangement, undone and
// redone, compared with the project file's bytes before and after it; the modified flag around a
// save; commands cancelled or refused leave no step; the edit menu and its keys.
#include "program_fixture.h"

#include <functional>

#include "app/edit_step.h"
#include "project/project_file.h"
#include "views/CLDl1.h"
#include "views/source_relink.h"
#include "wave/source_reader.h"

namespace {

using layer_test::DIALOG_SCRIPT;

// A 20-pixel ruler, a 21-pixel margin, rows 70 pixels high; at the default zoom of 0.05 pixels
// per millisecond 1 pixel is 20 ms.
constexpr int MARGIN = 21;
// The middle of a row: the ruler's 20 pixels, the rows above, then half of this one. Row 0 gives
// 55, row 1 gives 125 and row 4 gives 335.
int RowY(int row) { return 20 + 70 * row + 35; }
// Whole division, so times that are not multiples of 20 ms round down to a pixel: 200 ms is x 31,
// 1200 ms is x 81. Only right while the zoom is at its default and the view is not scrolled.
int XAtMs(int ms) { return MARGIN + ms / 20; }

// Drives the program by mouse, menu and key messages and reads the result from the globals
// g_track_data, g_history and g_program. The rows of the tables below use fixed pixel positions,
// so they hold only for the arrangement that Arrange() builds.
class UndoRedoTest : public ProgramTest {
protected:
    HWND In() const { return Input().Window(); }
    HWND Out() const { return Output().Window(); }

    // Writes the sources anew for each test, before the program is started by Arrange().
    void SetUp() override
    {
        ProgramTest::SetUp();
        std::vector<int32_t> ramp(16000);
        // A repeating ramp from -16000 to 3999 * 8 - 16000 = 15992; 16000 samples at 8000 Hz last
        // 2 s, which covers the ranges selected from row 0.
        for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int32_t>(i % 4000) * 8 - 16000;
        WriteFileBytes(wav_a, BuildPcmWav(1, 8000, 16, ramp));
        // 2 * 22050 samples over two channels are 22050 frames, 2 s at 11025 Hz.
        WriteFileBytes(wav_b, BuildPcmWav(2, 11025, 8, std::vector<int32_t>(2 * 22050, 90)));
        WriteFileBytes(wav_c, BuildPcmWav(1, 22050, 8, std::vector<int32_t>(22050, 200)));
        // Row 1's channels and rate, half its length.
        WriteFileBytes(wav_b_moved, BuildPcmWav(2, 11025, 8, std::vector<int32_t>(22050, 60)));
        // Has the chunks of a wave file but a format that is not PCM, so it is refused for its
        // format and not for being unreadable as RIFF.
        WriteFileBytes(not_pcm, BuildRiff({{"fmt ", FmtBytes(2, 1, 8000, 4)}, {"data", std::vector<uint8_t>(64)}}));
    }

    // Presses and releases the right button at a point and picks `answer` from the popup menu. The
    // answer has to be set up before the click, since the menu is asked for while the click is
    // handled; a command that opens a dialog needs its script set up earlier still.
    void RightClick(HWND hwnd, int x, int y, UINT answer) const
    {
        layer_test::AnswerPopupMenu(answer);
        layer_test::MousePress(hwnd, x, y, 2);
        layer_test::MouseRelease(hwnd, x, y, 2);
        layer_test::Pump();
    }
    // Loads a file into a row of the input window through its popup menu and the file chooser. The
    // yes is prepared only when the row has clips and the file can be read, the case in which the
    // question is expected; a refused file must not lead to it.
    void OpenIntoRow(int row, const std::string& path) const
    {
        layer_test::AnswerFileChooser(path);
        // Yes to the question before the row's clips go, when there are any.
        if (ClipsUsingRow(g_track_data, row) > 0 && JudgeSourceFile(path.c_str()).verdict == WAVE_READABLE)
            layer_test::AnswerMessageBox(IDYES);
        RightClick(In(), 100, RowY(row), ID_SOURCE_OPEN);
    }
    // Sweeps a time range in one row of the input window. The range can then be dragged to a track
    // by pressing inside it.
    void SelectRange(int row, int from_ms, int to_ms) const
    {
        layer_test::MousePress(In(), XAtMs(from_ms), RowY(row));
        layer_test::MouseMove(In(), XAtMs(to_ms), RowY(row));
        layer_test::MouseRelease(In(), XAtMs(to_ms), RowY(row));
        layer_test::Pump();
    }
    // Presses at (x, y) of `from`, moves into the output window and releases at (to_x, to_y) there.
    void Drag(HWND from, int x, int y, int to_x, int to_y) const
    {
        layer_test::MousePress(from, x, y);
        layer_test::Pump();
        layer_test::MouseMove(Out(), to_x - 1, to_y);
        // The last move is at the drop point itself, so the dragged clip has already been placed
        // there when the button comes up.
        layer_test::MouseMove(Out(), to_x, to_y);
        layer_test::MouseRelease(Out(), to_x, to_y);
        layer_test::Pump();
    }
    static void Command(UINT command)
    {
        // SendMessage returns when the command has been handled; the pump then lets through what
        // the command posted, so callers can check the result at once.
        SendMessageA(FrameWindow(), WM_COMMAND, command, 0);
        layer_test::Pump();
    }
    // Sets the selection directly in the shared data, without a mouse press, so that preparing a
    // row cannot start a drag or record a step. A track of -1 means that nothing is selected.
    static void Select(int32_t track, int32_t clip)
    {
        g_track_data.sel_track = track;
        g_track_data.sel_clip = clip;
    }

    // What saving now would write.
    std::vector<uint8_t> Bytes() const
    {
        const std::string path = dir.file("now.sbp");
        // Writes through WriteProject and not through the save command, which would make the
        // current arrangement the saved one and spoil the checks of the modified flag. EXPECT and
        // not ASSERT, because ASSERT can only be used in functions that return void.
        EXPECT_TRUE(WriteProject(path.c_str(), g_track_data, *Output().View(), *Input().View()));
        return ReadFileBytes(path);
    }
    std::string MenuText(UINT id) const
    {
        char text[256] = {};
        // Looks the item up by its id in the submenus too. The text includes the tab and the
        // shortcut after it, which the expected strings must therefore spell out.
        GetMenuStringA(GetMenu(Frame()), id, text, sizeof text, MF_BYCOMMAND);
        return text;
    }
    // Read from the menu without opening it, so the program must have updated the item by the time
    // the command is done.
    bool Greyed(UINT id) const { return (GetMenuState(GetMenu(Frame()), id, MF_BYCOMMAND) & MF_GRAYED) != 0; }

    // Two sources, a clip on each of tracks 0 and 1, no selection, saved: nothing to undo.
    void Arrange()
    {
        // Has to be written before Start() for the program to start with it.
        WriteSettings("[Window]\nchange=0\n");  // new, open and exit without the discard question
        Start();
        // A fixed size, so that the fixed points used in the tests do not depend on the window's
        // default size.
        layer_test::Resize(Frame(), 1000, 740);
        layer_test::Pump();
        OpenIntoRow(0, wav_a);
        OpenIntoRow(1, wav_b);
        SelectRange(0, 200, 1200);
        // The range is 1000 ms, 50 pixels, and is held at its middle, so dropping it at x 150 puts
        // its edges 25 pixels to either side. The clip starts at (125 - 21) * 20 = 2080 ms.
        Drag(In(), XAtMs(700), RowY(0), 150, RowY(0));  // x 125 .. 175 of track 0
        SelectRange(1, 400, 1000);
        // 600 ms, 30 pixels, again held at the middle. The clip starts at (285 - 21) * 20 = 5280
        // ms and ends at 5880 ms.
        Drag(In(), XAtMs(700), RowY(1), 300, RowY(1));  // x 285 .. 315 of track 1
        ASSERT_EQ(g_track_data.tracks[0].clip_count(), 1);
        ASSERT_EQ(g_track_data.tracks[1].clip_count(), 1);
        // The drags leave a selection behind; the tests start without one and choose their own.
        Select(-1, 0);
        g_track_data.sel_source = -1;
        layer_test::AnswerFileChooser(dir.file("saved.sbp"));
        Command(ID_FILE_SAVE_AS);
        ASSERT_FALSE(g_program.modified);
        // Saving clears the modified flag but keeps the steps, so the steps made while arranging
        // are dropped here. Undoing back to this point then counts as being at the saved
        // arrangement.
        g_history.Reset(g_track_data);
    }

    // `dir` belongs to the base class and so exists before these are initialised. They are only
    // paths; SetUp() writes the files.
    std::string wav_a = dir.file("a.wav");
    std::string wav_b = dir.file("b.wav");
    std::string wav_c = dir.file("c.wav");
    std::string wav_b_moved = dir.file("b moved.wav");
    std::string not_pcm = dir.file("adpcm.wav");
};

TEST_F(UndoRedoTest, EveryCommandUndoesToTheBytesBeforeAndRedoesToTheBytesAfter)
{
    Arrange();
    // One row for each command. A row leaves the arrangement as it found it, by undoing, so the
    // positions in a row do not depend on the rows before it.
    const struct {
        const char* label;  // the step's name in the edit menu
        // Empty where the command needs no selection; the loop tests for that before calling it.
        std::function<void()> prepare;  // the selection the command starts from; not a step
        std::function<void()> command;
    } rows[] = {
        {STEP_CLIP_ADD, [this] { SelectRange(0, 200, 600); },
         [this] { Drag(In(), XAtMs(400), RowY(0), 400, RowY(3)); }},
        {STEP_CLIP_MOVE, [] { Select(0, 0); }, [this] { Drag(Out(), 150, RowY(0), 500, RowY(2)); }},
        {STEP_CLIP_COPY, [] { Select(0, 0); },
         [this] {
             // Ctrl has to be held until the drop for the drag to copy. It is released straight
             // after, or the drags and clicks that follow would see it too. The copy lands at x
             // 375 .. 425, clear of the original at 125 .. 175.
             layer_test::SetAsyncKey(VK_CONTROL, true);
             Drag(Out(), 150, RowY(0), 400, RowY(0));
             layer_test::SetAsyncKey(VK_CONTROL, false);
         }},
        {STEP_CLIP_DELETE, [] { Select(0, 0); },
         [this] {
             // Sent straight to the output window; the keys test below goes through the message
             // loop instead.
             SendMessageA(Out(), WM_KEYDOWN, VK_DELETE, 0);
             layer_test::Pump();
         }},
        // The right press selects the clip under the popup point, as prepared here.
        {STEP_CLIP_DELETE, [] { Select(1, 0); }, [this] { RightClick(Out(), 300, RowY(1), ID_CLIP_DELETE); }},
        {STEP_CLIP_COPY_MOVE, [] { Select(0, 0); },
         [this] {
             // The script is handed over before the click, because the click does not return until
             // the dialog has been closed.
             layer_test::OnDialog(DIALOG_COPY_MOVE, [](DIALOG_SCRIPT& s) {
                 // Track 3 is empty here, as the clip added by the first row has been undone, so
                 // the target place is free.
                 s.SetText(IDC_COPY_TRACK, "3");
                 s.SetText(IDC_COPY_POSITION, "5.000");
                 s.Click(IDC_COPY_MOVE);
                 s.Click(IDOK);
             });
             RightClick(Out(), 150, RowY(0), ID_CLIP_COPY_MOVE);
         }},
        {STEP_CLIP_REPEAT, [] { Select(0, 0); },
         [this] {
             layer_test::OnDialog(DIALOG_REPEAT, [](DIALOG_SCRIPT& s) {
                 // However many clips the repeat adds, they must be a single step: the loop
                 // expects one undo to remove them all.
                 s.SetText(IDC_REPEAT_COUNT, "3");
                 s.Click(IDOK);
             });
             RightClick(Out(), 150, RowY(0), ID_CLIP_REPEAT);
         }},
        {STEP_TRACK_SHIFT, [] { Select(-1, 0); },
         [this] {
             layer_test::OnDialog(DIALOG_SHIFT, [](DIALOG_SCRIPT& s) {
                 s.SetText(IDC_SHIFT_VALUE, "7.500");
                 s.Click(IDOK);
             });
             // x 600 is well past track 1's clip, which ends at x 315, so the click is on the
             // track and not on a clip.
             RightClick(Out(), 600, RowY(1), ID_TRACK_SHIFT);
         }},
        {STEP_ALL_SHIFT, [] { Select(-1, 0); },
         [this] {
             layer_test::OnDialog(DIALOG_SHIFT, [](DIALOG_SCRIPT& s) {
                 s.SetText(IDC_SHIFT_VALUE, "0.500");
                 s.Click(IDOK);
             });
             RightClick(Out(), 600, RowY(1), ID_ALL_SHIFT);
         }},
        {STEP_TRACK_CLEAR, [] { Select(-1, 0); }, [this] { RightClick(Out(), 600, RowY(0), ID_TRACK_CLEAR); }},
        {STEP_TRACK_VOLUME, [] { Select(-1, 0); },
         [this] {
             layer_test::OnDialog(DIALOG_VOLUME, [](DIALOG_SCRIPT& s) {
                 s.DragSlider(IDC_VOLUME_CH0, 375);
                 s.Click(IDOK);
             });
             RightClick(Out(), 600, RowY(1), ID_TRACK_VOLUME);
         }},
        {STEP_TRACK_SWAP, nullptr,
         [this] {
             // RowY(1) - 35 is the top edge of the row, 90, so this presses at y 138; x 9 is
             // inside the 21-pixel margin left of the tracks.
             layer_test::MousePress(Out(), 9, RowY(1) - 35 + 48);
             layer_test::MouseRelease(Out(), 9, RowY(1) - 35 + 48);
             layer_test::Pump();
         }},
        {STEP_TRACK_MUTE, nullptr,
         [this] {
             // The same margin in row 0, at y 20 + 60 = 80, still above the row's lower edge at
             // 90.
             layer_test::MousePress(Out(), 9, RowY(0) - 35 + 60);
             layer_test::MouseRelease(Out(), 9, RowY(0) - 35 + 60);
             layer_test::Pump();
         }},
        {STEP_MASTER_VOLUME, [] { Select(-1, 0); },
         [this] {
             layer_test::OnDialog(DIALOG_VOLUME, [](DIALOG_SCRIPT& s) {
                 s.DragSlider(IDC_VOLUME_CH1, 100);
                 s.Click(IDOK);
             });
             // Track 2 is empty: the master volume is not tied to the track that was clicked.
             RightClick(Out(), 600, RowY(2), ID_MASTER_VOLUME);
         }},
        {STEP_CLIP_VOLUME, [] { Select(0, 0); },
         [this] {
             // A point pulled down in each of the two envelopes.
             layer_test::OnDialog(DIALOG_CLIP_VOLUME, [](DIALOG_SCRIPT& s) {
                 for (int graph_id : {IDC_CLIP_VOLUME_UPPER_GRAPH, IDC_CLIP_VOLUME_LOWER_GRAPH}) {
                     // The point is taken from the graph's real size, so it stays inside whatever
                     // size the dialog has.
                     RECT graph{};
                     GetClientRect(s.Item(graph_id), &graph);
                     s.MousePress(graph_id, graph.right / 2, graph.bottom - 20);
                     s.MouseRelease(graph_id, graph.right / 2, graph.bottom - 20);
                 }
                 s.Click(IDOK);
             });
             RightClick(Out(), 150, RowY(0), ID_CLIP_VOLUME);
         }},
        // Row 1's file and its clip on track 1 go, and come back, together.
        // Row 1 takes another file of its format: its clip stays.
        {STEP_SOURCE_RELINK, nullptr,
         [this] {
             // The new file lasts 11025 frames, 1 s, and the clip uses 400 .. 1000 ms of its
             // source, so it still fits.
             layer_test::AnswerFileChooser(wav_b_moved);
             RightClick(In(), 100, RowY(1), ID_SOURCE_RELOCATE);
         }},
        {STEP_SOURCE_OPEN, nullptr, [this] { OpenIntoRow(1, wav_c); }},
        {STEP_SOURCE_DELETE, nullptr, [this] { RightClick(In(), 100, RowY(1), ID_SOURCE_DELETE); }},
        {STEP_SOURCE_DROP, nullptr,
         [this] {
             // Two files in one drop make one step, so one undo has to take both away again.
             ASSERT_TRUE(layer_test::DropFiles(Frame(), {wav_c, wav_a}, POINT{300, 300}));
             layer_test::Pump();
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        if (row.prepare) row.prepare();
        layer_test::Pump();
        // Taken after the selection is prepared, so that any difference comes from the command
        // alone.
        const std::vector<uint8_t> before = Bytes();
        row.command();
        const std::vector<uint8_t> after = Bytes();
        // Without this, a click that missed its target would pass every comparison below. ASSERT,
        // since the undo checks mean nothing when there is no step.
        ASSERT_NE(after, before) << "the command changed nothing";
        // Exactly one, because the history was reset before the row: a command that records two
        // steps, or none, fails here.
        ASSERT_EQ(g_history.UndoCount(), 1u);
        EXPECT_TRUE(g_program.modified);
        EXPECT_EQ(MenuText(ID_EDIT_UNDO), std::string("元に戻す(&U): ") + row.label + "\tCtrl+Z");
        EXPECT_FALSE(Greyed(ID_EDIT_UNDO));
        EXPECT_TRUE(Greyed(ID_EDIT_REDO));

        Command(ID_EDIT_UNDO);
        EXPECT_EQ(Bytes(), before);
        EXPECT_FALSE(g_program.modified) << "back at the saved arrangement";
        EXPECT_EQ(MenuText(ID_EDIT_REDO), std::string("やり直し(&R): ") + row.label + "\tCtrl+Y");
        EXPECT_TRUE(Greyed(ID_EDIT_UNDO));
        // Redo must also work from the state that undo restored, not only from the original one.
        Command(ID_EDIT_REDO);
        EXPECT_EQ(Bytes(), after);
        EXPECT_TRUE(g_program.modified);
        // Undoes the redone step, which shows that redo put it back on the undo list, and restores
        // the arrangement for the next row.
        Command(ID_EDIT_UNDO);
        // ASSERT, because the following rows rely on the clips being back in their places.
        ASSERT_EQ(Bytes(), before);
        EXPECT_FALSE(g_program.modified);
        // The next row starts afresh, with nothing to redo.
        g_history.Reset(g_track_data);
    }
    CloseAndEnd();
}

TEST_F(UndoRedoTest, ModifiedFlagFollowsTheSavedArrangement)
{
    Arrange();
    // Leaves track 0 empty by the Delete key; its only clip is clip 0.
    auto delete_first = [this] {
        Select(0, 0);
        SendMessageA(Out(), WM_KEYDOWN, VK_DELETE, 0);
        layer_test::Pump();
    };
    delete_first();
    EXPECT_TRUE(g_program.modified);
    // Moves the saved point to after the deletion but keeps the undo list, so the undo below leads
    // away from it.
    Command(ID_FILE_SAVE);  // saved with track 0 empty
    EXPECT_FALSE(g_program.modified);
    Command(ID_EDIT_UNDO);
    EXPECT_TRUE(g_program.modified) << "undone away from the saved arrangement";
    EXPECT_EQ(g_track_data.tracks[0].clip_count(), 1);
    Command(ID_EDIT_REDO);
    EXPECT_FALSE(g_program.modified) << "redone back to it";
    // Back to the clip on track 0, with the saved arrangement now one redo ahead.
    Command(ID_EDIT_UNDO);
    // A new step while the saved arrangement is on the redo list: it cannot be reached again.
    RightClick(Out(), 600, RowY(1), ID_TRACK_CLEAR);
    EXPECT_TRUE(Greyed(ID_EDIT_REDO));
    Command(ID_EDIT_UNDO);
    // The undo list is empty again, yet this is the arrangement with the clip, not the one saved
    // without it. The flag must therefore follow the saved point and not the number of steps left.
    EXPECT_TRUE(g_program.modified);

    // New and open forget both lists.
    Command(ID_FILE_NEW);
    EXPECT_TRUE(Greyed(ID_EDIT_UNDO));
    EXPECT_TRUE(Greyed(ID_EDIT_REDO));
    // With nothing to undo the item has no step name and no colon, only its own text and shortcut.
    EXPECT_EQ(MenuText(ID_EDIT_UNDO), "元に戻す(&U)\tCtrl+Z");
    EXPECT_FALSE(g_program.modified);
    // Makes a step in the new project, so that opening a file has something to forget.
    OpenIntoRow(0, wav_a);
    layer_test::AnswerFileChooser(dir.file("saved.sbp"));
    Command(ID_FILE_OPEN);
    EXPECT_FALSE(g_history.CanUndo());
    EXPECT_FALSE(g_history.CanRedo());
    EXPECT_FALSE(g_program.modified);
    CloseAndEnd();
}

TEST_F(UndoRedoTest, CancelledAndRefusedCommandsLeaveNoStep)
{
    Arrange();
    // One step undone, so that a new step would show by clearing the redo list.
    RightClick(Out(), 600, RowY(1), ID_TRACK_CLEAR);
    Command(ID_EDIT_UNDO);
    ASSERT_TRUE(g_history.CanRedo());

    // Scripts the next dialog of this kind to be closed by Cancel; called before the click that
    // opens it.
    auto cancel = [](int dialog) {
        layer_test::OnDialog(dialog, [](DIALOG_SCRIPT& s) { s.Click(IDCANCEL); });
    };
    const struct {
        const char* label;
        std::function<void()> prepare;
        std::function<void()> command;
    } rows[] = {
        {"copy/move cancelled", [] { Select(0, 0); },
         [&] {
             cancel(DIALOG_COPY_MOVE);
             RightClick(Out(), 150, RowY(0), ID_CLIP_COPY_MOVE);
         }},
        {"copy/move onto another clip", [] { Select(0, 0); },
         [&] {
             layer_test::OnDialog(DIALOG_COPY_MOVE, [](DIALOG_SCRIPT& s) {
                 s.SetText(IDC_COPY_TRACK, "1");
                 // 5.300 s falls inside track 1's clip, 5280 .. 5880 ms, so the place is taken and
                 // the command must be refused.
                 s.SetText(IDC_COPY_POSITION, "5.300");
                 s.Click(IDOK);
             });
             RightClick(Out(), 150, RowY(0), ID_CLIP_COPY_MOVE);
         }},
        {"continuous copy cancelled", [] { Select(0, 0); },
         [&] {
             cancel(DIALOG_REPEAT);
             RightClick(Out(), 150, RowY(0), ID_CLIP_REPEAT);
         }},
        {"shift cancelled", [] { Select(-1, 0); },
         [&] {
             cancel(DIALOG_SHIFT);
             RightClick(Out(), 600, RowY(0), ID_TRACK_SHIFT);
         }},
        {"track volume cancelled", [] { Select(-1, 0); },
         [&] {
             cancel(DIALOG_VOLUME);
             RightClick(Out(), 600, RowY(0), ID_TRACK_VOLUME);
         }},
        {"master volume cancelled", [] { Select(-1, 0); },
         [&] {
             cancel(DIALOG_VOLUME);
             RightClick(Out(), 600, RowY(0), ID_MASTER_VOLUME);
         }},
        {"data volume cancelled", [] { Select(0, 0); },
         [&] {
             cancel(DIALOG_CLIP_VOLUME);
             RightClick(Out(), 150, RowY(0), ID_CLIP_VOLUME);
         }},
        {"delete-all of an empty track", [] { Select(-1, 0); },
         [this] { RightClick(Out(), 600, RowY(4), ID_TRACK_CLEAR); }},
        {"drag dropped on another clip", [] { Select(1, 0); },
         [this] { Drag(Out(), 300, RowY(1), 150, RowY(0)); }},
        {"range dropped on another clip", [this] { SelectRange(0, 200, 600); },
         [this] { Drag(In(), XAtMs(400), RowY(0), 150, RowY(0)); }},
        {"chooser cancelled", nullptr,
         [this] {
             // Prepared before the click, like the answers, because the chooser runs while the
             // click is handled.
             layer_test::CancelFileChooser();
             RightClick(In(), 100, RowY(2), ID_SOURCE_OPEN);
         }},
        {"a file that is not PCM", nullptr, [this] { OpenIntoRow(2, not_pcm); }},
        {"a dropped file that is not PCM", nullptr,
         [this] {
             ASSERT_TRUE(layer_test::DropFiles(Frame(), {not_pcm}, POINT{300, 300}));
             layer_test::Pump();
         }},
    };
    // The history is not reset between the rows: the one step on the redo list has to survive them
    // all.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        if (row.prepare) row.prepare();
        layer_test::Pump();
        // Taken after the preparation, which may change the selection but must not record a step
        // either.
        const std::vector<uint8_t> before = Bytes();
        row.command();
        EXPECT_EQ(Bytes(), before);
        // A recorded step would raise this count and clear the redo list, even if it left the
        // bytes as they were.
        EXPECT_EQ(g_history.UndoCount(), 0u);
        EXPECT_TRUE(g_history.CanRedo());
    }
    CloseAndEnd();
}

TEST_F(UndoRedoTest, KeysUndoAndRedoButNotDuringADrag)
{
    Arrange();
    // The flags start with Shift, then Ctrl, as the two constants show.
    const layer_test::MODIFIERS ctrl{false, true, false};
    const layer_test::MODIFIERS ctrl_shift{true, true, false};
    auto press = [](int vk, layer_test::MODIFIERS mods) {
        layer_test::KeyDown(vk, mods);
        layer_test::KeyUp(vk, mods);
    };
    // Shortcuts are turned into commands by the program's message loop, so these keys cannot be
    // sent straight to a window. Each step runs from the loop, and the effect of a key is checked
    // in the step after the one that pressed it.
    const int code = RunLoop({
        [&] {
            Select(0, 0);
            // Delete goes to the window with the focus, so the output window has to have it.
            SetFocus(Out());
            press(VK_DELETE, {});
        },
        [&] {
            EXPECT_EQ(g_track_data.tracks[0].clip_count(), 0);
            press('Z', ctrl);
        },
        [&] {
            EXPECT_EQ(g_track_data.tracks[0].clip_count(), 1) << "Ctrl+Z";
            EXPECT_EQ(g_track_data.sel_track, 0) << "the deleted clip comes back selected";
            press('Y', ctrl);
        },
        [&] {
            EXPECT_EQ(g_track_data.tracks[0].clip_count(), 0) << "Ctrl+Y";
            press('Z', ctrl);
        },
        [&] { press('Z', ctrl_shift); },
        [&] {
            // Ctrl+Shift+Z is a second key for redo, so it deletes the clip again.
            EXPECT_EQ(g_track_data.tracks[0].clip_count(), 0) << "Ctrl+Shift+Z";
            // Brings the clip back to be dragged, and leaves the deletion on the redo list: Ctrl+Y
            // during the drag has something to redo and would remove the held clip.
            press('Z', ctrl);
        },
        [&] {
            // A clip held by a drag keeps its place in the list until the drop.
            layer_test::MousePress(Out(), 150, RowY(0));
        },
        [&] {
            // Makes sure the press really started a drag; otherwise the check after it would not
            // test the drag at all.
            ASSERT_TRUE(Output().Drag().dragging);
            press('Y', ctrl);
        },
        [&] {
            EXPECT_EQ(g_track_data.tracks[0].clip_count(), 1) << "no redo during a drag";
            // Released where it was pressed, which ends the drag before the program is closed.
            layer_test::MouseRelease(Out(), 150, RowY(0));
        },
        [&] { layer_test::ChooseMenuItem(Frame(), ID_FILE_EXIT); },
    });
    EXPECT_EQ(code, 0);
    // The exit command has already ended the loop, so only the clean-up is left and CloseAndEnd()
    // is not used.
    EndProgram(&run);
}

TEST_F(UndoRedoTest, ClipEditKeysAndItemsReachTheOutputPaneFromTheFrame)
{
    // Through the frame's accelerators and menu, as a user sends them: Ctrl+A, Ctrl+X, Ctrl+V,
    // the arrow keys and S, with the edit items greyed while they have nothing to act on.
    Arrange();
    const layer_test::MODIFIERS ctrl{false, true, false};
    auto press = [](int vk, layer_test::MODIFIERS mods) {
        layer_test::KeyDown(vk, mods);
        layer_test::KeyUp(vk, mods);
    };
    const std::vector<uint8_t> saved = Bytes();
    const int code = RunLoop({
        [&] {
            // Cut needs a selection and paste needs something cut or copied; at the start there is
            // neither, while select all has two clips to work on.
            EXPECT_TRUE(Greyed(ID_EDIT_CUT));
            EXPECT_TRUE(Greyed(ID_EDIT_PASTE));
            EXPECT_FALSE(Greyed(ID_EDIT_SELECT_ALL));
            EXPECT_NE(GetMenuState(GetMenu(Frame()), ID_VIEW_SNAP, MF_BYCOMMAND) & MF_CHECKED, 0u);
            SetFocus(Out());
            press('A', ctrl);
        },
        [&] {
            // Both clips are selected, and the selection fields name the one on track 0.
            EXPECT_EQ(g_track_data.sel_track, 0);
            EXPECT_FALSE(Greyed(ID_EDIT_CUT));
            press('X', ctrl);
        },
        [&] {
            EXPECT_EQ(g_track_data.tracks[0].clip_count(), 0) << "Ctrl+X";
            EXPECT_EQ(g_track_data.tracks[1].clip_count(), 0);
            EXPECT_FALSE(Greyed(ID_EDIT_PASTE));
            press('V', ctrl);  // no play cursor: at the view's left edge, on track 0
        },
        [&] {
            EXPECT_EQ(g_track_data.tracks[0].clip_count(), 1) << "Ctrl+V";
            // The pasted clips keep their distance in tracks: the one cut from track 1 lands on
            // track 1 again when pasting starts at track 0.
            EXPECT_EQ(g_track_data.tracks[1].clip_count(), 1);
            // Undoes the paste; the next step undoes the cut. They are two steps, each undone by
            // its own key.
            press('Z', ctrl);
        },
        [&] {
            press('Z', ctrl);
        },
        [&] {
            EXPECT_EQ(Bytes().size(), saved.size());
            EXPECT_FALSE(g_program.modified) << "undone back to the saved arrangement";
            // Selects the clip for the arrow key and leaves the pointer at x 150, inside the clip,
            // for the split further down.
            layer_test::MousePress(Out(), 150, RowY(0));
            layer_test::MouseRelease(Out(), 150, RowY(0));
        },
        [&] {
            EXPECT_FALSE(g_program.modified) << "a click only selects";
            press(VK_RIGHT, {});
        },
        [&] {
            EXPECT_TRUE(g_program.modified);
            // The newest step is the nudge, which shows that the arrow key moved the clip and did
            // not only scroll the view.
            EXPECT_EQ(g_history.UndoLabel(), STEP_CLIP_NUDGE);
            press('S', {});  // at the pointer, which rests on the clip
        },
        [&] {
            EXPECT_EQ(g_track_data.tracks[0].clip_count(), 2) << "S";
            EXPECT_EQ(g_history.UndoLabel(), STEP_CLIP_SPLIT);
            layer_test::ChooseMenuItem(Frame(), ID_VIEW_SNAP);
        },
        [&] {
            EXPECT_EQ(GetMenuState(GetMenu(Frame()), ID_VIEW_SNAP, MF_BYCOMMAND) & MF_CHECKED, 0u);
            // The menu's check mark and the output window's own setting have to change together.
            EXPECT_FALSE(Output().SnapOn());
            layer_test::ChooseMenuItem(Frame(), ID_VIEW_SNAP);
        },
        [&] {
            // The nudge and the split are still unsaved; the flag is cleared by hand so that the
            // program exits as if nothing had changed.
            g_program.modified = false;
            layer_test::ChooseMenuItem(Frame(), ID_FILE_EXIT);
        },
    });
    EXPECT_EQ(code, 0);
    EndProgram(&run);
}

}  // namespace
