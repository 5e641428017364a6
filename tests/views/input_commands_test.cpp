// The input window's source commands, run through its popup menu as a user would: opening a file
// into a row, emptying a row, selecting a whole source or a range typed in seconds, playing a row,
// and the files dropped on the frame. The output window is the real one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/program_globals.h"
#include "platform/controls_test_hooks.h"
#include "platform/dialog_test_hooks.h"
#include "platform/resources.h"
#include "platform/shellapi.h"
#include "platform/test_hooks.h"
#include "platform/windows.h"
#include "resources/program_resources.h"
#include "resources/resource_ids.h"
#include "support/sound_builder.h"
#include "support/wav_builder.h"
#include "ui/CLWnd.h"
#include "ui/message_loop.h"
#include "ui/ui_helpers.h"
#include "view_canvas.h"
#include "views/CLWindow1.h"
#include "views/CLWindow2.h"

namespace {

constexpr char PANE_CLASS[] = "wndclass_sonabind";
constexpr UINT REMOVE_SOURCE_CLIPS = WM_USER + 1;

// Rows of the input window: row r spans y = 20 + 70 r .. 89 + 70 r.
constexpr int ROW_Y[] = {50, 120, 190};

// Stands in for the frame and the main window together: the popup's commands and dropped files go
// on to the input window, as the two of them pass them on.
class FRAME_STAND_IN : public CLWnd {
public:
    FRAME_STAND_IN()
        : CLWnd(nullptr, PANE_CLASS, false, "", 0, 0, 1200, 700, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                LoadMenuA(g_instance, MAKEINTRESOURCE(MENU_FRAME)), nullptr, 0)
    {
        DragAcceptFiles(window, TRUE);
    }
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND && input) return SendMessageA(input->Window(), message, wParam, lParam);
        if (message == WM_DROPFILES && input) {
            last_drop = reinterpret_cast<HDROP>(wParam);
            input->DropFiles(last_drop);
            return 0;
        }
        if (message == WM_USER) {  // status texts and pane notices
            if (wParam == STATUS_TEXT_REASON && lParam) reasons.push_back(reinterpret_cast<const char*>(lParam));
            return 0;
        }
        return CLWnd::WndProc(message, wParam, lParam);
    }
    CLWindow2* input = nullptr;
    HDROP last_drop = nullptr;
    std::vector<std::string> reasons;  // the refusals' status texts
};

struct PLAY_REQUEST {
    HWND owner = nullptr;
    std::string path;
    int32_t start_ms = -1;
};
std::vector<PLAY_REQUEST>& PlayRequests()
{
    static std::vector<PLAY_REQUEST> requests;
    return requests;
}
void RecordPlay(HWND owner, const std::string& path, int32_t start_ms)
{
    PlayRequests().push_back({owner, path, start_ms});
}

class InputCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        layer_test::EnterTestMode();
        g_instance = ProgramInstance();
        RegisterProgramResources(g_instance);
        RegisterWindowClass(g_instance, PANE_CLASS, nullptr, nullptr,
                            reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1)), nullptr);
        g_track_data.ClearProject();
        const SYSTEM_COLOURS system{GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNSHADOW),
                                    GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_HIGHLIGHTTEXT)};
        InitProgramState(&g_program, &g_track_data, dir.file("sonabind"), system);
        g_program.track_in = 3;
        g_program.track_out = 3;
        PlayRequests().clear();
        CLWindow2::SetPlayOpener(RecordPlay);

        g_track_data.ResetProject();
        frame = std::make_unique<FRAME_STAND_IN>();
        SetFrameWindow(frame->Window());
        main = std::make_unique<CLWnd>(frame->Window(), PANE_CLASS, false, "", 0, 0, 1100, 650,
                                       WS_CHILD | WS_VISIBLE, nullptr, nullptr, 0);
        output = std::make_unique<CLWindow1>(main->Window());
        input = std::make_unique<CLWindow2>(main->Window());
        input->SetOutputWindow(output->Window());
        output->SetInputWindow(input->Window());
        frame->input = input.get();
        MoveWindow(output->Window(), 0, 0, 1004, 254, TRUE);
        MoveWindow(input->Window(), 0, 254, 604, 304, TRUE);
        layer_test::Pump();
    }
    void TearDown() override
    {
        DestroyWindow(frame->Window());
        input.reset();
        output.reset();
        main.reset();
        frame.reset();
        CLWindow2::SetPlayOpener(nullptr);
        for (const std::string& f : layer_test::Failures()) ADD_FAILURE() << "layer: " << f;
        SetFrameWindow(nullptr);
        g_track_data.ClearProject();
        layer_test::EnterTestMode();
    }

    // A PCM file of `frames` frames of mono 8-bit samples at `rate` Hz.
    std::string WriteWav(const std::string& name, uint32_t rate, int frames)
    {
        const std::string path = dir.file(name);
        WriteFileBytes(path, BuildPcmWav(1, rate, 8, std::vector<int32_t>(static_cast<size_t>(frames), 128)));
        return path;
    }
    // Opens the popup menu on a row, then gives the frame the command as the menu posts it. The
    // flag is cleared in between, so what a test sees of it afterwards is the command's doing.
    void Command(int32_t row, UINT id)
    {
        layer_test::AnswerPopupMenu(0);
        layer_test::MousePress(input->Window(), 100, ROW_Y[row], 2);
        layer_test::MouseRelease(input->Window(), 100, ROW_Y[row], 2);
        layer_test::Pump();
        ASSERT_EQ(input->PopupRow(), row);
        g_program.modified = false;
        PostMessageA(frame->Window(), WM_COMMAND, id, 0);
        layer_test::Pump();
    }
    void Load(int32_t row, const std::string& path) { ASSERT_TRUE(input->LoadSourceFile(path, row)); }
    // Appends a clip of 10 frames of the source to the track, 100 ms after the track's last one.
    static void Place(int32_t track, int32_t source)
    {
        const int32_t clips = g_track_data.tracks[static_cast<size_t>(track)].clip_count();
        const CLIP_ENTRY clip = MakeClip(source, 100 * clips, 0, 10);
        ASSERT_TRUE(g_track_data.AddClip(track, &clip));
    }
    // The sources of a track's clips, in order.
    static std::vector<int32_t> ClipSources(int32_t track)
    {
        std::vector<int32_t> sources;
        for (const CLIP_ENTRY& clip : g_track_data.tracks[static_cast<size_t>(track)].clips)
            sources.push_back(clip.source);
        return sources;
    }
    static void Select(int32_t row, int32_t first, int32_t count)
    {
        g_track_data.sel_source = row;
        g_track_data.sel_first = first;
        g_track_data.sel_count = count;
    }
    static std::string PathOf(int32_t row) { return g_track_data.sources[static_cast<size_t>(row)].path; }
    int RemovalsSent(WPARAM row) const
    {
        int n = 0;
        for (const auto& m : layer_test::MessageLog(output->Window()))
            if (m.message == REMOVE_SOURCE_CLIPS && m.wParam == row) ++n;
        return n;
    }

    TempDir dir;
    std::unique_ptr<FRAME_STAND_IN> frame;
    std::unique_ptr<CLWnd> main;
    std::unique_ptr<CLWindow1> output;
    std::unique_ptr<CLWindow2> input;
};

TEST_F(InputCommandsTest, OpenLoadsTheChosenFileIntoThePopupRowUnderTheWaitCursor)
{
    // 4410 frames at 44100 Hz: 100 ms.
    const std::string path = WriteWav("take.wav", 44100, 4410);
    Load(0, WriteWav("short.wav", 1000, 40));
    g_program.modified = false;
    const HCURSOR before = layer_test::CurrentCursor();
    const size_t cursors = layer_test::CursorHistory().size();
    layer_test::AnswerFileChooser(path);
    Command(1, ID_SOURCE_OPEN);

    const std::vector<layer_test::FILE_CHOOSER_RECORD> choosers = layer_test::FileChooserRecords();
    ASSERT_EQ(choosers.size(), 1u);
    EXPECT_EQ(choosers[0].owner, frame->Window());
    EXPECT_FALSE(choosers[0].save);
    // WAV files first, then every sound file libsndfile reads.
    ASSERT_EQ(choosers[0].filters.size(), 2u);
    EXPECT_EQ(choosers[0].filters[0].first, "WAVEﾌｧｲﾙ (*.wav)");
    EXPECT_EQ(choosers[0].filters[0].second, "*.wav");
    EXPECT_EQ(choosers[0].filters[1].first, "音声ﾌｧｲﾙ");
    for (const char* ext : {"*.flac", "*.ogg", "*.opus", "*.mp3", "*.aiff", "*.w64", "*.rf64"})
        EXPECT_NE(choosers[0].filters[1].second.find(ext), std::string::npos) << ext;
    EXPECT_EQ(choosers[0].default_ext, "wav");

    const WAVE_ENTRY& slot = g_track_data.sources[1];
    EXPECT_EQ(slot.path, path);
    EXPECT_EQ(slot.format.sample_rate, 44100u);
    EXPECT_EQ(slot.frame_count, 4410);
    EXPECT_EQ(slot.length_ms, 100);
    EXPECT_FALSE(slot.overview.empty());
    EXPECT_EQ(input->View()->length_ms, 100u);  // the longest of 40 and 100 ms
    EXPECT_TRUE(g_program.modified);
    EXPECT_EQ(RemovalsSent(1), 1);

    const std::vector<HCURSOR> history = layer_test::CursorHistory();
    ASSERT_GE(history.size(), cursors + 2);
    EXPECT_EQ(history[cursors], LoadCursorA(nullptr, IDC_WAIT));
    EXPECT_EQ(layer_test::CurrentCursor(), before);

    // Cancelling the chooser loads nothing.
    g_program.modified = false;
    layer_test::CancelFileChooser();
    Command(2, ID_SOURCE_OPEN);
    EXPECT_EQ(PathOf(2), "");
    EXPECT_FALSE(g_program.modified);
}

TEST_F(InputCommandsTest, FilesThatAreNotPcmAreRefusedWithABeepAndTheRowKeepsItsFile)
{
    const std::vector<uint8_t> eight_frames(8, 128);
    struct {
        const char* label;
        std::vector<uint8_t> bytes;  // none: the file is missing
    } const cases[] = {
        {"missing", {}},
        {"not RIFF", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'a', 'v', 'e', ' ', 'f', 'i', 'l', 'e'}},
        {"not WAVE", BuildRiff({{"fmt ", FmtBytes(1, 1, 8000, 8)}, {"data", eight_frames}}, "AVI ")},
        {"ADPCM", BuildRiff({{"fmt ", FmtBytes(2, 1, 8000, 4)}, {"data", eight_frames}})},
        {"64-bit floating point", BuildRiff({{"fmt ", FmtBytes(3, 1, 8000, 64)}, {"data", eight_frames}})},
        // 1 channel x 4 bits: frames of no whole byte.
        {"frames of no bytes", BuildRiff({{"fmt ", FmtBytes(1, 1, 8000, 4)}, {"data", eight_frames}})},
    };
    const std::string kept = WriteWav("kept.wav", 8000, 800);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir.file(std::string(c.label) + ".wav");
        if (!c.bytes.empty()) WriteFileBytes(path, c.bytes);
        Load(0, kept);
        Place(0, 0);
        Select(0, 10, 100);
        g_program.modified = false;
        layer_test::ClearMessageLog();
        const int beeps = layer_test::BeepCount();

        EXPECT_FALSE(input->LoadSourceFile(path, 0));
        EXPECT_EQ(layer_test::BeepCount(), beeps + 1);
        EXPECT_EQ(PathOf(0), kept);
        EXPECT_EQ(g_track_data.sources[0].frame_count, 800);
        EXPECT_EQ(ClipSources(0), std::vector<int32_t>{0});
        EXPECT_EQ(g_track_data.sel_source, 0);
        EXPECT_FALSE(g_program.modified);
        EXPECT_EQ(RemovalsSent(0), 0);
        g_track_data.tracks[0].clips.clear();
    }
}

TEST_F(InputCommandsTest, LoadingIntoARowRemovesItsClipsFromEveryTrackAndClearsItsSelection)
{
    struct {
        const char* label;
        int32_t selected_row;
        int32_t selection_after;
    } const cases[] = {
        {"selection on the row", 0, -1},
        {"selection on another row", 1, 1},
    };
    const std::string old_file = WriteWav("old.wav", 8000, 800);
    const std::string other = WriteWav("other.wav", 8000, 1600);
    const std::string fresh = WriteWav("new.wav", 8000, 2400);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (auto& track : g_track_data.tracks) track.clips.clear();
        Load(0, old_file);
        Load(1, other);
        Place(0, 0);
        Place(0, 1);
        Place(0, 0);
        Place(2, 0);
        Place(2, 1);
        Select(c.selected_row, 40, 200);
        layer_test::ClearMessageLog();

        Load(0, fresh);
        EXPECT_EQ(RemovalsSent(0), 1);
        EXPECT_EQ(ClipSources(0), std::vector<int32_t>{1});
        EXPECT_EQ(ClipSources(1), std::vector<int32_t>{});
        EXPECT_EQ(ClipSources(2), std::vector<int32_t>{1});
        EXPECT_EQ(PathOf(0), fresh);
        EXPECT_EQ(g_track_data.sources[0].frame_count, 2400);
        EXPECT_EQ(g_track_data.sel_source, c.selection_after);
        if (c.selection_after < 0) {
            EXPECT_EQ(g_track_data.sel_first, 0);
            EXPECT_EQ(g_track_data.sel_count, 0);
        } else {
            EXPECT_EQ(g_track_data.sel_first, 40);
            EXPECT_EQ(g_track_data.sel_count, 200);
        }
    }
}

TEST_F(InputCommandsTest, DeleteEmptiesTheRowAndRemovesItsClipsOnly)
{
    Load(0, WriteWav("long.wav", 8000, 8000));    // 1000 ms
    Load(1, WriteWav("short.wav", 8000, 4000));   // 500 ms
    Place(0, 0);
    Place(0, 1);
    Place(1, 0);
    Select(0, 100, 200);
    g_program.modified = false;
    layer_test::ClearMessageLog();

    Command(0, ID_SOURCE_DELETE);
    EXPECT_TRUE(g_program.modified);
    EXPECT_EQ(RemovalsSent(0), 1);
    const WAVE_ENTRY& slot = g_track_data.sources[0];
    EXPECT_EQ(slot.path, "");
    EXPECT_EQ(slot.frame_count, 0);
    EXPECT_EQ(slot.length_ms, 0);
    EXPECT_TRUE(slot.overview.empty());
    ASSERT_EQ(g_track_data.source_count(), 3);  // the row stays, so row 1 keeps its number
    EXPECT_EQ(g_track_data.sources[1].frame_count, 4000);
    EXPECT_EQ(ClipSources(0), std::vector<int32_t>{1});
    EXPECT_EQ(ClipSources(1), std::vector<int32_t>{});
    EXPECT_EQ(g_track_data.sel_source, -1);
    EXPECT_EQ(input->View()->length_ms, 500u);
}

TEST_F(InputCommandsTest, SelectAllTakesEveryFrameOfTheRow)
{
    Load(1, WriteWav("take.wav", 8000, 4410));
    Select(0, 5, 5);
    g_program.modified = false;
    Command(1, ID_SOURCE_SELECT_ALL);
    EXPECT_FALSE(g_program.modified);  // selecting is not editing
    EXPECT_EQ(g_track_data.sel_source, 1);
    EXPECT_EQ(g_track_data.sel_first, 0);
    EXPECT_EQ(g_track_data.sel_count, 4410);

    // A row whose file has gone since it was loaded has no frames: no empty range is selected,
    // since a press on it would hand over a clip of no length.
    WAVE_ENTRY gone;
    gone.path = dir.file("gone.wav");
    g_track_data.sources[2] = gone;
    Command(2, ID_SOURCE_SELECT_ALL);
    EXPECT_EQ(g_track_data.sel_source, 1);
    EXPECT_EQ(g_track_data.sel_count, 4410);
}

TEST_F(InputCommandsTest, SelectRangeTakesSecondsTypedInTheSelectDialog)
{
    struct {
        const char* label;
        int32_t sel_row, sel_first, sel_count;  // the selection before; row -1 for none
        const char* shown_from;
        const char* shown_to;
        const char* typed_from;  // null: OK without typing
        const char* typed_to;
        bool ok;
        int32_t row, first, count;  // the selection after
    } const cases[] = {
        // Row 0 is 4 s at 8000 Hz. Without a selection of its own the dialog shows the whole row.
        // 1.0 s and 2.5 s: frames trunc(1000 x 8000 x 0.001) = 8000 and 20000, so 12001 frames.
        {"end before start", -1, 0, 0, "0.000", "4.000", "2.5", "1.0", true, 0, 8000, 12001},
        // The row's own selection; both lowered to the last frame, 31999: nothing left to select.
        {"both past the end", 0, 100, 50, "0.012", "0.018", "5", "6", true, -1, 100, 50},
        {"past the end without a selection", -1, 0, 0, "0.000", "4.000", "5", "6", true, -1, 0, 0},
        // Another row's frames mean nothing on this one: the whole row is offered, and OK without
        // typing selects all of it (4 s is frame 32000, lowered to the last, 31999).
        {"selection on another row", 1, 500, 1000, "0.000", "4.000", nullptr, nullptr, true, 0, 0, 32000},
        // -1.0 s is raised to 0; 0.5 s is frame 4000.
        {"negative start", -1, 0, 0, "0.000", "4.000", "-1.0", "0.5", true, 0, 0, 4001},
        {"cancel", 1, 500, 1000, "0.000", "4.000", "1", "2", false, 1, 500, 1000},
    };
    Load(0, WriteWav("eight.wav", 8000, 32000));
    Load(1, WriteWav("one.wav", 1000, 2000));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Select(c.sel_row, c.sel_first, c.sel_count);
        g_program.modified = false;
        std::string from;
        std::string to;
        layer_test::OnDialog(DIALOG_SELECT, [&](layer_test::DIALOG_SCRIPT& d) {
            from = d.Text(146);
            to = d.Text(147);
            if (c.typed_from) {
                d.SetText(146, c.typed_from);
                d.SetText(147, c.typed_to);
            }
            d.Click(c.ok ? 1 : 2);
        });
        Command(0, ID_SOURCE_SELECT_RANGE);

        EXPECT_EQ(from, c.shown_from);
        EXPECT_EQ(to, c.shown_to);
        EXPECT_EQ(g_track_data.sel_source, c.row);
        EXPECT_EQ(g_track_data.sel_first, c.first);
        EXPECT_EQ(g_track_data.sel_count, c.count);
        EXPECT_FALSE(g_program.modified);  // selecting is not editing
    }
    const std::vector<layer_test::DIALOG_RECORD> dialogs = layer_test::DialogRecords();
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back().title, "選択");
    EXPECT_EQ(dialogs.back().owner, frame->Window());

    // A row without frames opens no dialog.
    const size_t opened = layer_test::DialogRecords().size();
    Command(2, ID_SOURCE_SELECT_RANGE);
    EXPECT_EQ(layer_test::DialogRecords().size(), opened);
}

TEST_F(InputCommandsTest, PlayStartsAtTheSelectionOnlyOnItsOwnRow)
{
    const std::string first = WriteWav("first.wav", 8000, 32000);
    const std::string second = WriteWav("second.wav", 8000, 16000);
    Load(0, first);
    Load(1, second);
    // Frame 12000 at 8000 Hz: 1500 ms.
    Select(0, 12000, 4000);
    Command(0, ID_SOURCE_PLAY);
    Command(1, ID_SOURCE_PLAY);

    const std::vector<PLAY_REQUEST>& requests = PlayRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].owner, frame->Window());
    EXPECT_EQ(requests[0].path, first);
    EXPECT_EQ(requests[0].start_ms, 1500);
    EXPECT_EQ(requests[1].path, second);
    EXPECT_EQ(requests[1].start_ms, 0);
}

// Files other than WAV load by their content, whatever their names: a FLAC file named .wav and an
// Ogg file fill their rows as 16-bit sources with the decoder's count; a text file named .mp3 is
// refused with the beep and its reason, and the next file takes its row.
TEST_F(InputCommandsTest, DroppedSoundFilesOfOtherTypesLoadByContent)
{
    for (int32_t row = 0; row < 3; ++row) (void)g_track_data.FillSource(row, nullptr);
    const std::string flac = dir.file("take.wav");
    const std::string ogg = dir.file("chant.ogg");
    const std::string junk = dir.file("notes.mp3");
    ASSERT_TRUE(WriteSoundFile(flac, 0x170002 /* FLAC, 16-bit */, 2, 22050, TestTone(2, 22050, 22050)));
    ASSERT_TRUE(WriteSoundFile(ogg, 0x200060 /* Ogg Vorbis */, 1, 48000, TestTone(1, 24000, 48000)));
    WriteFileBytes(junk, {'n', 'o', 't', 'e', 's', '\n'});
    const int beeps = layer_test::BeepCount();
    ASSERT_TRUE(layer_test::DropFiles(frame->Window(), {junk, flac, ogg}, POINT{300, 300}));
    layer_test::Pump();
    EXPECT_EQ(layer_test::BeepCount(), beeps + 1);
    EXPECT_EQ(frame->reasons, std::vector<std::string>{"音声ﾌｧｲﾙではありません: notes.mp3"});
    ASSERT_EQ(PathOf(0), flac);
    ASSERT_EQ(PathOf(1), ogg);
    const WAVE_ENTRY& a = g_track_data.sources[0];
    EXPECT_EQ(a.format.format_tag, 1);
    EXPECT_EQ(a.format.bits_per_sample, 16);
    EXPECT_EQ(a.format.channels, 2);
    EXPECT_EQ(a.format.sample_rate, 22050u);
    EXPECT_EQ(a.frame_count, 22050);
    EXPECT_EQ(a.length_ms, 1000);
    const WAVE_ENTRY& b = g_track_data.sources[1];
    EXPECT_EQ(b.format.channels, 1);
    EXPECT_EQ(b.format.sample_rate, 48000u);
    EXPECT_EQ(b.frame_count, 24000);
}

TEST_F(InputCommandsTest, DroppedFilesGoIntoTheEmptySlotsInTheirOrder)
{
    struct {
        const char* label;
        bool first_is_pcm;
        std::vector<std::string> names;  // file names in slots 0, 1, 2 afterwards
        int beeps;
    } const cases[] = {
        {"three files, two empty slots", true, {"a.wav", "full.wav", "b.wav"}, 0},
        // The refused file leaves slot 0 to the next one.
        {"a file that is not PCM", false, {"b.wav", "full.wav", "c.wav"}, 1},
    };
    const std::string full = WriteWav("full.wav", 8000, 800);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (int32_t row = 0; row < 3; ++row) (void)g_track_data.FillSource(row, nullptr);
        Load(1, full);
        const std::string a = dir.file("a.wav");
        if (c.first_is_pcm)
            WriteFileBytes(a, BuildPcmWav(1, 8000, 8, std::vector<int32_t>(80, 128)));
        else
            WriteFileBytes(a, BuildRiff({{"fmt ", FmtBytes(2, 1, 8000, 4)}, {"data", {0, 0, 0, 0}}}));
        const int beeps = layer_test::BeepCount();

        ASSERT_TRUE(layer_test::DropFiles(frame->Window(),
                                          {a, WriteWav("b.wav", 8000, 160), WriteWav("c.wav", 8000, 240)},
                                          POINT{300, 300}));
        layer_test::Pump();
        for (int32_t row = 0; row < 3; ++row) EXPECT_EQ(PathOf(row), dir.file(c.names[row])) << row;
        EXPECT_EQ(layer_test::BeepCount(), beeps + c.beeps);
        EXPECT_EQ(DragQueryFileA(frame->last_drop, DRAG_QUERY_COUNT, nullptr, 0), 0u);  // released
    }

    // No empty slot: nothing is loaded and nothing reported.
    Load(0, full);
    Load(2, full);
    const int beeps = layer_test::BeepCount();
    ASSERT_TRUE(layer_test::DropFiles(frame->Window(), {dir.file("b.wav")}, POINT{300, 300}));
    layer_test::Pump();
    for (int32_t row = 0; row < 3; ++row) EXPECT_EQ(PathOf(row), full);
    EXPECT_EQ(layer_test::BeepCount(), beeps);
}

}  // namespace
