// The program's typical road through its real windows, headless: sources opened from the input
// window's popup menu, ranges dragged onto tracks, a clip repeated, an envelope point and a track
// volume set, the mix rendered, the project saved, the program started afresh, the project opened
// and rendered again. Both renders must be the same bytes, and the command-line renderer must
// write them too from the saved project.
#include "program_fixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "cli/render_cli.h"
#include "views/CLDl1.h"

namespace {

using layer_test::DIALOG_SCRIPT;

// Geometry of both views: a 20-pixel ruler, a 21-pixel margin, rows 70 pixels high; the default
// zoom of 0.05 pixels per millisecond makes 1 pixel 20 ms.
constexpr int MARGIN = 21;
int RowY(int row) { return 20 + 70 * row + 35; }
int XAtMs(int ms) { return MARGIN + ms / 20; }

class WholeRoadTest : public ProgramTest {
protected:
    HWND In() const { return Input().Window(); }
    HWND Out() const { return Output().Window(); }

    void RightClick(HWND hwnd, int x, int y, UINT answer) const
    {
        layer_test::AnswerPopupMenu(answer);
        layer_test::MousePress(hwnd, x, y, 2);
        layer_test::MouseRelease(hwnd, x, y, 2);
        layer_test::Pump();
    }
    void OpenIntoRow(int row, const std::string& path) const
    {
        layer_test::AnswerFileChooser(path);
        RightClick(In(), 100, RowY(row), ID_SOURCE_OPEN);
    }
    // Selects from_ms .. to_ms of a row by dragging across it, then presses inside the selection
    // and drags it to the output window, releasing it centred on x of a track.
    void DragRangeOntoTrack(int row, int from_ms, int to_ms, int track, int x) const
    {
        const int y = RowY(row);
        layer_test::MousePress(In(), XAtMs(from_ms), y);
        layer_test::MouseMove(In(), XAtMs(to_ms), y);
        layer_test::MouseRelease(In(), XAtMs(to_ms), y);
        layer_test::Pump();
        layer_test::MousePress(In(), XAtMs((from_ms + to_ms) / 2), y);
        layer_test::Pump();
        layer_test::MouseMove(Out(), x, RowY(track));
        layer_test::MouseMove(Out(), x + 1, RowY(track));
        layer_test::MouseRelease(Out(), x, RowY(track));
        layer_test::Pump();
    }
    static void Command(UINT command)
    {
        SendMessageA(FrameWindow(), WM_COMMAND, command, 0);
        layer_test::Pump();
    }

    // Renders through the WAVE output dialog, 22050 Hz, two channels, 16 bits, into `path`; the
    // data length the dialog proposed, as it showed it.
    std::string RenderThroughDialog(const std::string& path) const
    {
        std::string length;
        layer_test::OnDialog(DIALOG_OUTPUT, [&](DIALOG_SCRIPT& s) {
            length = s.Text(IDC_OUTPUT_LENGTH);
            s.SetText(IDC_OUTPUT_FILE, path);
            s.SelectCombo(IDC_OUTPUT_RATE, 4);  // 22050
            s.Click(IDC_OUTPUT_STEREO);
            s.Click(IDC_OUTPUT_16BIT);
            s.Click(IDC_OUTPUT_START);
            // The worker renders while the dialog keeps its loop; the start button comes back
            // when the run is over.
            for (int i = 0; i < 60000 && !IsWindowEnabled(s.Item(IDC_OUTPUT_START)); ++i) {
                s.Pump();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            EXPECT_TRUE(IsWindowEnabled(s.Item(IDC_OUTPUT_START)));
            s.Click(IDOK);
        });
        Command(ID_FILE_OUTPUT);
        return length;
    }
};

TEST_F(WholeRoadTest, TwoRendersOfTheSameProjectAndTheCommandLineRenderAgree)
{
    // Two sources of 2 s: a rising 16-bit mono ramp at 8000 Hz and an 8-bit stereo pattern at
    // 11025 Hz, so that resampling, channel handling and both sample widths are on the road.
    std::vector<int32_t> ramp(16000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int32_t>(i % 4000) * 8 - 16000;
    std::vector<int32_t> pattern(2 * 22050);
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<int32_t>((i * 37) % 256);
    const std::string first = dir.file("ramp.wav");
    const std::string second = dir.file("pattern.wav");
    WriteFileBytes(first, BuildPcmWav(1, 8000, 16, ramp));
    WriteFileBytes(second, BuildPcmWav(2, 11025, 8, pattern));

    Start();
    layer_test::Resize(Frame(), 1000, 740);
    layer_test::Pump();

    OpenIntoRow(0, first);
    OpenIntoRow(1, second);
    ASSERT_EQ(g_track_data.sources[0].path, first);
    ASSERT_EQ(g_track_data.sources[1].path, second);

    // 200 .. 1200 ms of the ramp onto track 0, 400 .. 1000 ms of the pattern onto track 1.
    DragRangeOntoTrack(0, 200, 1200, 0, 150);
    ASSERT_EQ(g_track_data.tracks[0].clip_count(), 1);
    DragRangeOntoTrack(1, 400, 1000, 1, 300);
    ASSERT_EQ(g_track_data.tracks[1].clip_count(), 1);
    const CLIP_ENTRY placed = g_track_data.tracks[0].clips[0];
    EXPECT_EQ(placed.source, 0);
    EXPECT_GT(placed.length, 0u);

    // Two copies of the first clip at the shortest interval the dialog offers.
    const int clip_x = XAtMs(placed.pos_ms) + 5;
    layer_test::OnDialog(DIALOG_REPEAT, [](DIALOG_SCRIPT& s) {
        s.SetText(IDC_REPEAT_COUNT, "2");
        s.Click(IDOK);
    });
    RightClick(Out(), clip_x, RowY(0), ID_CLIP_REPEAT);
    ASSERT_EQ(g_track_data.tracks[0].clip_count(), 3);

    // A point in the middle of the first clip's upper envelope, pulled down.
    layer_test::OnDialog(DIALOG_CLIP_VOLUME, [](DIALOG_SCRIPT& s) {
        RECT graph{};
        GetClientRect(s.Item(IDC_CLIP_VOLUME_UPPER_GRAPH), &graph);
        s.MousePress(IDC_CLIP_VOLUME_UPPER_GRAPH, graph.right / 2, graph.bottom - 20);
        s.MouseRelease(IDC_CLIP_VOLUME_UPPER_GRAPH, graph.right / 2, graph.bottom - 20);
        s.Click(IDOK);
    });
    RightClick(Out(), clip_x, RowY(0), ID_CLIP_VOLUME);
    ASSERT_EQ(g_track_data.tracks[0].clips[0].curve[0].count, 3);

    // Track 1's first channel at the slider's quarter.
    const double volume_before = g_track_data.tracks[1].volume[0];
    layer_test::OnDialog(DIALOG_VOLUME, [](DIALOG_SCRIPT& s) {
        s.DragSlider(IDC_VOLUME_CH0, 375);
        s.Click(IDOK);
    });
    RightClick(Out(), 800, RowY(1), ID_TRACK_VOLUME);
    ASSERT_NE(g_track_data.tracks[1].volume[0], volume_before);
    EXPECT_TRUE(g_program.modified);

    const std::string render1 = dir.file("render1.wav");
    const std::string length1 = RenderThroughDialog(render1);
    const std::vector<uint8_t> bytes1 = ReadFileBytes(render1);
    // trunc(seconds x 1000) ms at 22050 Hz, 4 bytes a frame, after the 44-byte header; and not
    // all silence.
    const int64_t length_ms = static_cast<int64_t>(std::strtod(length1.c_str(), nullptr) * 1000);
    ASSERT_GT(length_ms, 0);
    EXPECT_EQ(bytes1.size(), 44 + static_cast<size_t>(length_ms * 22050 / 1000) * 4);
    EXPECT_NE(std::count(bytes1.begin() + 44, bytes1.end(), 0), static_cast<std::ptrdiff_t>(bytes1.size() - 44));

    const std::string project = dir.file("road.sbp");
    layer_test::AnswerFileChooser(project);
    Command(ID_FILE_SAVE_AS);
    ASSERT_FALSE(g_program.modified);
    ASSERT_EQ(g_program.project_path, project);

    // A fresh program: everything of the first run is gone before the second starts.
    CloseAndEnd();
    g_track_data.ClearProject();
    g_program = PROGRAM_STATE{};
    Start();
    ASSERT_EQ(g_track_data.tracks[0].clip_count(), 0);
    layer_test::AnswerFileChooser(project);
    Command(ID_FILE_OPEN);
    ASSERT_EQ(g_program.project_path, project);
    ASSERT_EQ(g_track_data.tracks[0].clip_count(), 3);
    ASSERT_EQ(g_track_data.tracks[1].clip_count(), 1);

    const std::string render2 = dir.file("render2.wav");
    const std::string length2 = RenderThroughDialog(render2);
    EXPECT_EQ(length2, length1);
    EXPECT_TRUE(ReadFileBytes(render2) == bytes1) << "the second render differs from the first";

    // The command-line renderer, in this process and as the installed executable, with the
    // dialog's format and the length it showed.
    const std::vector<std::string> args = {"-q", "-r", "22050", "-c", "2", "-b", "16", "-l", length1, project};
    const std::string render3 = dir.file("render3.wav");
    std::vector<std::string> in_process = args;
    in_process.push_back(render3);
    EXPECT_EQ(RunRenderCli(in_process, stdout, stderr), 0);
    EXPECT_TRUE(ReadFileBytes(render3) == bytes1) << "the command-line render differs";

    if (const char* executable = std::getenv("SONABIND_RENDER")) {
        const std::string render4 = dir.file("render4.wav");
        std::string command = std::string("'") + executable + "'";
        for (const std::string& a : args) command += " '" + a + "'";
        command += " '" + render4 + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_TRUE(ReadFileBytes(render4) == bytes1) << "sonabind-render's output differs";
    } else {
        ADD_FAILURE() << "SONABIND_RENDER is not set (ctest sets it to the built sonabind-render)";
    }
    CloseAndEnd();
}

}  // namespace
