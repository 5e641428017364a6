// The input window: its rows and selection mark on screen, the rubber band, selecting with the
// mouse, handing a selection to the output window, the position text, activation, keys, the
// popup menu, scrolling, zooming and the zoom kept in the settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/program_globals.h"
#include "platform/resources.h"
#include "platform/test_hooks.h"
#include "platform/toolbar.h"
#include "platform/windows.h"
#include "resources/program_resources.h"
#include "resources/resource_ids.h"
#include "support/comma_locale.h"
#include "support/wav_builder.h"
#include "ui/CLWnd.h"
#include "ui/message_loop.h"
#include "view_canvas.h"
#include "views/CLWindow1.h"
#include "views/CLWindow2.h"
#include "views/drag_record.h"

namespace {

constexpr char PANE_CLASS[] = "wndclass_sonabind";

// Cached colours differ from the system's (classic in test mode: face 192, shadow 128, highlight
// text 255), so that a pixel shows which of the two painted it.
constexpr COLORREF FACE = RGB(210, 210, 200);
constexpr COLORREF DATA_BACK = RGB(255, 255, 240);
constexpr COLORREF TRACK = RGB(0, 0, 60);
constexpr COLORREF INK = RGB(200, 0, 0);
constexpr COLORREF TEXT = RGB(0, 0, 0);
constexpr COLORREF SELECTION = RGB(0, 255, 64);
constexpr COLORREF SYS_FACE = RGB(192, 192, 192);
constexpr COLORREF SYS_SHADOW = RGB(128, 128, 128);
constexpr COLORREF SYS_HIGHLIGHT = RGB(255, 255, 255);
// The selection colour through R2_NOTXORPEN, ~(P ^ D) per channel, over the data background:
// red ~(0 ^ 255) = 0, green ~(255 ^ 255) = 255, blue ~(0x40 ^ 0xF0) = ~0xB0 = 0x4F.
constexpr COLORREF SELECTED_DATA = RGB(0, 255, 79);

// Stands in for the frame or the main window and keeps the texts it was sent, since a text
// passed by address lives only for the call.
class RECORDER : public CLWnd {
public:
    RECORDER(HWND parent, DWORD style, HMENU menu, int x, int y, int w, int h)
        : CLWnd(parent, PANE_CLASS, false, "", x, y, w, h, style, menu, nullptr, 0)
    {
    }
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_USER && wParam == 0 && lParam) {
            texts.emplace_back(reinterpret_cast<const char*>(lParam));
            return 0;
        }
        return CLWnd::WndProc(message, wParam, lParam);
    }
    std::vector<std::string> texts;
};

class InputWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        layer_test::EnterTestMode();
        g_instance = ProgramInstance();
        RegisterProgramResources(g_instance);
        RegisterWindowClass(g_instance, PANE_CLASS, nullptr, nullptr,
                            reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1)), nullptr);
        g_track_data.ClearProject();
        SYSTEM_COLOURS system;
        system.button_face = SYS_FACE;
        system.button_shadow = SYS_SHADOW;
        system.button_text = TEXT;
        system.highlight_text = SYS_HIGHLIGHT;
        InitProgramState(&g_program, &g_track_data, dir.file("sonabind"), system);
        g_program.track_in = 3;
        g_program.track_out = 4;
        g_program.colours[COLOUR_FACE] = FACE;
        g_program.colours[COLOUR_DATA_BACK] = DATA_BACK;
        g_program.colours[COLOUR_TRACK] = TRACK;
        g_program.colours[COLOUR_DATA] = INK;
        g_program.colours[COLOUR_SELECTION] = SELECTION;
    }
    void TearDown() override
    {
        Destroy();
        for (const std::string& f : layer_test::Failures()) ADD_FAILURE() << "layer: " << f;
        SetFrameWindow(nullptr);
        g_track_data.ClearProject();
        layer_test::EnterTestMode();
    }

    // The frame (with menu 2000) holding the main window, which holds the output window above and
    // the input window below; the input window's client area is width x height.
    void Build(int width = 600, int height = 300)
    {
        Destroy();
        g_track_data.ResetProject();
        frame = std::make_unique<RECORDER>(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                           LoadMenuA(g_instance, MAKEINTRESOURCE(MENU_FRAME)), 0, 0, 1200, 700);
        SetFrameWindow(frame->Window());
        main = std::make_unique<RECORDER>(frame->Window(), WS_CHILD | WS_VISIBLE, nullptr, 0, 0, 1100, 650);
        output = std::make_unique<CLWindow1>(main->Window());
        input = std::make_unique<CLWindow2>(main->Window());
        input->SetOutputWindow(output->Window());
        output->SetInputWindow(input->Window());
        MoveWindow(output->Window(), 0, 0, 1004, 254, TRUE);
        // The client edge takes 2 pixels on each side.
        MoveWindow(input->Window(), 0, 254, width + 4, height + 4, TRUE);
        layer_test::Pump();
    }
    // Destroys the windows (each object sees WM_DESTROY), then the objects.
    void Destroy()
    {
        if (frame) DestroyWindow(frame->Window());
        input.reset();
        output.reset();
        main.reset();
        frame.reset();
    }
    // Puts sources into the slots and lets the window take them in, as loading a file does.
    void SetSources(const std::vector<WAVE_ENTRY>& sources)
    {
        for (size_t i = 0; i < sources.size() && i < g_track_data.sources.size(); ++i)
            g_track_data.sources[i] = sources[i];
        input->UpdateLengthMs();
        input->UpdateScrollRanges();
        input->RepaintSources();
    }
    // Slot 0: 4000 frames of 8-bit mono at 1000 Hz, so a frame is a millisecond and, at the zoom
    // 0.05, a pixel 20 frames: x = 21 + frame / 20, its end at x 221. Cache frames every 1000
    // frames with amplitudes -, -12, +6, -6 and a last frame that is never drawn. Slot 1 empty,
    // slot 2 2000 frames.
    void StandardSources()
    {
        SetSources({MakeSource(1, 8, 1000, 1000, 4000, {255, 0, 192, 64, 128}), WAVE_ENTRY{},
                    MakeSource(1, 8, 1000, 1000, 2000, {128, 128})});
    }
    COLORREF At(int x, int y) const { return layer_test::Pixel(input->Window(), x, y); }
    void Press(int x, int y, int button = 1)
    {
        layer_test::MousePress(input->Window(), x, y, button);
        layer_test::Pump();
    }
    void Move(int x, int y)
    {
        layer_test::MouseMove(input->Window(), x, y);
        layer_test::Pump();
    }
    void Release(int x, int y)
    {
        layer_test::MouseRelease(input->Window(), x, y);
        layer_test::Pump();
    }
    void Select(int32_t row, int32_t first, int32_t count)
    {
        g_track_data.sel_source = row;
        g_track_data.sel_first = first;
        g_track_data.sel_count = count;
        input->RepaintSources();
    }
    std::string Settings() const
    {
        const std::vector<uint8_t> bytes = ReadFileBytes(g_program.settings_path);
        return std::string(bytes.begin(), bytes.end());
    }
    static int Messages(HWND hwnd, UINT message, WPARAM wParam)
    {
        int n = 0;
        for (const auto& m : layer_test::MessageLog(hwnd))
            if (m.message == message && m.wParam == wParam) ++n;
        return n;
    }

    TempDir dir;
    std::unique_ptr<RECORDER> frame;
    std::unique_ptr<RECORDER> main;
    std::unique_ptr<CLWindow1> output;
    std::unique_ptr<CLWindow2> input;
};

TEST_F(InputWindowTest, CreationAppendsEmptySlotsAndReadsItsZoom)
{
    struct {
        const char* label;
        const char* stored;  // the "mg2" line of the settings file, or none
        double scale;
    } const cases[] = {
        {"no key", nullptr, 0.05},
        {"a zoom", "mg2=0.2", 0.2},
        {"zero", "mg2=0", 0.05},
        {"negative", "mg2=-1", 0.05},
        {"not a number", "mg2=wide", 0.05},
        {"no upper bound", "mg2=40", 40.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        g_track_data.ClearProject();
        const std::string text = std::string("[Window]\n") + (c.stored ? c.stored : "") + "\n";
        WriteFileBytes(g_program.settings_path, std::vector<uint8_t>(text.begin(), text.end()));
        CLWindow2 window(nullptr);
        EXPECT_DOUBLE_EQ(window.View()->scale, c.scale);
        EXPECT_EQ(window.View()->top_row, 0);
        EXPECT_EQ(window.View()->length_ms, 0u);
        EXPECT_FALSE(window.IsActive());
        EXPECT_FALSE(window.IsSelecting());
        ASSERT_EQ(g_track_data.source_count(), 3);
        for (const WAVE_ENTRY& slot : g_track_data.sources) {
            EXPECT_TRUE(slot.path.empty());
            EXPECT_EQ(slot.frame_count, 0);
        }
    }
}

TEST_F(InputWindowTest, DestructionWritesTheZoomWithSixDecimals)
{
    struct {
        const char* label;
        double scale;
        const char* written;
        double read_back;
    } const cases[] = {
        {"plain", 0.1, "mg2=0.100000", 0.1},
        // 0.05 halved sixteen times is 7.63e-7; six decimals round it to 0.000001.
        {"smallest zoom", 0.05 / 65536, "mg2=0.000001", 0.000001},
        {"below half a millionth", 0.0000004, "mg2=0.000000", 0.05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        {
            CLWindow2 window(nullptr);
            window.View()->scale = c.scale;
        }
        EXPECT_NE(Settings().find(c.written), std::string::npos) << Settings();
        g_track_data.ClearProject();
        CLWindow2 again(nullptr);
        EXPECT_DOUBLE_EQ(again.View()->scale, c.read_back);
    }
}

TEST_F(InputWindowTest, RowsShowTheirDataFramesAndNumbers)
{
    Build();
    RECT client;
    GetClientRect(input->Window(), &client);
    ASSERT_EQ(client.right, 600);
    ASSERT_EQ(client.bottom, 300);
    StandardSources();

    struct {
        const char* label;
        int x;
        int y;
        COLORREF colour;
    } const cases[] = {
        {"ruler band", 300, 18, FACE},
        // 11580 ms in view: ticks every 1000 ms, 50 pixels apart, 5 high at 0 and 3 elsewhere.
        {"major tick at 0 s", 21, 4, TEXT},
        {"tick at 1 s", 71, 2, TEXT},
        {"ticks at 1 s are 3 high", 71, 3, FACE},
        {"line under the ruler", 300, 19, SYS_SHADOW},
        {"line right of the margin", 20, 60, SYS_SHADOW},
        {"slot row top, margin part", 10, 20, SYS_HIGHLIGHT},
        {"slot row top, data part", 300, 20, SYS_FACE},
        {"slot row bottom line", 300, 89, SYS_SHADOW},
        {"source data", 150, 60, DATA_BACK},
        {"last data column", 220, 60, DATA_BACK},
        {"end-of-source line", 221, 60, SYS_SHADOW},
        {"end-of-source line leaves the top line", 221, 20, SYS_FACE},
        {"past the source's end", 222, 60, TRACK},
        // Cache frame 1 (frame 1000, x 71) of amplitude -12 in the upper band: y 20 + 17 - 12.
        {"waveform point", 71, 25, INK},
        {"empty slot has no data", 100, 120, TRACK},
        {"empty slot shows no end line", 21, 120, TRACK},
        {"shorter source ends at x 121", 121, 200, SYS_SHADOW},
        {"row past the last slot", 300, 260, FACE},
        {"its full-width top line", 300, 230, SYS_HIGHLIGHT},
        {"its line at x 21", 21, 260, SYS_HIGHLIGHT},
        {"its bottom line", 300, 299, SYS_SHADOW},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(At(c.x, c.y), c.colour);
    }

    // The row numbers stand in the margins of the slot rows only.
    auto margin_has_text = [&](int top) {
        for (int y = top + 1; y < top + 69; ++y)
            for (int x = 0; x < 20; ++x)
                if (At(x, y) == TEXT) return true;
        return false;
    };
    EXPECT_TRUE(margin_has_text(20));
    EXPECT_TRUE(margin_has_text(90));
    EXPECT_FALSE(margin_has_text(230));
}

TEST_F(InputWindowTest, SelectionMarkIsDrawnThroughNotXor)
{
    Build();
    StandardSources();
    // Frames 800 .. 1600: xs = 21 + 800 / 20 = 61, xe = SampleToX(1601) = trunc(101.05) = 101,
    // the rectangle (61, 20) - (101, 89).
    Select(0, 800, 801);
    EXPECT_EQ(At(61, 60), SELECTED_DATA);
    EXPECT_EQ(At(80, 60), SELECTED_DATA);
    EXPECT_EQ(At(100, 60), SELECTED_DATA);
    EXPECT_EQ(At(101, 60), DATA_BACK);
    EXPECT_EQ(At(60, 60), DATA_BACK);
    EXPECT_EQ(At(80, 88), SELECTED_DATA);
    EXPECT_EQ(At(80, 89), SYS_SHADOW);  // the rectangle ends above the row's bottom line

    // A selection starting left of the view is marked from x 21; one wholly left of it not at all.
    input->View()->left_ms = 1000;
    Select(0, 0, 1400);  // xs = 21 - 1000 / 20 = -29, xe = 21 + (1400 - 1000) / 20 = 41
    EXPECT_EQ(At(21, 60), SELECTED_DATA);
    EXPECT_EQ(At(40, 60), SELECTED_DATA);
    EXPECT_EQ(At(41, 60), DATA_BACK);
    Select(0, 0, 900);  // xe = trunc(21 - 100 / 20) = 16
    EXPECT_EQ(At(21, 60), DATA_BACK);
    EXPECT_EQ(At(30, 60), DATA_BACK);
}

TEST_F(InputWindowTest, MouseSelectionEdgeCases)
{
    // Row 0 holds 4000 frames, a pixel is 20 frames from x 21 (XToSample(x) = (x - 21) × 20), the
    // source ends at x 221. Presses are on row 0 unless said otherwise.
    struct {
        const char* label;
        bool earlier_selection;  // frames 100 .. 199 of row 2 selected before the press
        int press_x;
        int press_y;
        int release_x;
        int release_y;
        int32_t row;  // -1: no selection afterwards
        int32_t first;
        int32_t count;
    } const cases[] = {
        // (61 - 21) × 20 = 800, (101 - 21) × 20 = 1600.
        {"left to right", false, 61, 50, 101, 50, 0, 800, 801},
        {"right to left selects the same", false, 101, 50, 61, 50, 0, 800, 801},
        {"release on another row keeps the drag row", false, 61, 50, 101, 200, 0, 800, 801},
        {"click without movement", false, 61, 50, 61, 50, -1, 0, 0},
        {"click clears an earlier selection", true, 61, 50, 61, 50, -1, 0, 0},
        {"press in the margin starts at x 21", false, 5, 50, 61, 50, 0, 0, 801},
        // 400 is frame 7580, lowered to the last frame 3999.
        {"past the end ends at the last frame", false, 61, 50, 400, 50, 0, 800, 3200},
        // A press at 300 (frame 5580) starts at SampleToX(3999) + 1 = 220 + 1: 221 is frame 4000,
        // lowered to 3999; 150 is frame 2580.
        {"press past the end starts at the end", false, 300, 50, 150, 50, 0, 2580, 1420},
        // Released left of the margin: XToSample(0) = -420, raised to frame 0.
        {"leftward into the margin starts at frame 0", false, 61, 50, 0, 50, 0, 0, 801},
        {"empty slot selects nothing", false, 61, 120, 101, 120, -1, 0, 0},
        {"below the last source starts nothing", false, 61, 250, 101, 250, -1, 0, 0},
        {"below the last source clears", true, 61, 250, 101, 250, -1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Build();
        StandardSources();
        if (c.earlier_selection) Select(2, 100, 100);
        g_program.modified = false;

        Press(c.press_x, c.press_y);
        const bool below = c.press_y >= 230;
        EXPECT_EQ(input->IsSelecting(), !below);
        EXPECT_EQ(GetCapture(), below ? nullptr : input->Window());
        EXPECT_EQ(g_track_data.sel_source, -1);  // a press outside a selection clears it
        Release(c.release_x, c.release_y);

        EXPECT_FALSE(input->IsSelecting());
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(g_track_data.sel_source, c.row);
        if (c.row >= 0) {
            EXPECT_EQ(g_track_data.sel_first, c.first);
            EXPECT_EQ(g_track_data.sel_count, c.count);
        }
        EXPECT_FALSE(g_program.modified);  // selecting is not editing
        EXPECT_FALSE(int(output->Drag().dragging));
    }
}

// The ruler band (y 0 .. 19) holds no row or track: a press or a drag there, with either button,
// selects, clears, hands over and drags nothing in either pane. (The output pane's left button
// places the play cursor there, holding the mouse until the release.)
TEST_F(InputWindowTest, APressOnTheRulerBandStartsNothing)
{
    struct {
        const char* label;
        bool on_output;
        int button;
        int x0, x1;
    } const cases[] = {
        {"input: a drag across the band", false, 1, 61, 101},
        {"input: a press above the selection", false, 1, 80, 80},
        {"output: a press above the clip", true, 1, 100, 100},
        {"output: a drag across the band", true, 1, 100, 300},
        {"output: a right press", true, 2, 100, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Build();
        StandardSources();
        const CLIP_ENTRY clip = MakeClip(0, 1010, 0, 4000);  // x 71 .. 271 of the output pane
        ASSERT_TRUE(g_track_data.AddClip(0, &clip));
        g_track_data.sel_track = 0;
        g_track_data.sel_clip = 0;
        Select(0, 800, 801);  // x 61 .. 101 of the input pane
        g_program.modified = false;
        HWND pane = c.on_output ? output->Window() : input->Window();
        layer_test::ClearMessageLog();

        layer_test::MousePress(pane, c.x0, 10, c.button);
        layer_test::Pump();
        EXPECT_EQ(GetCapture() == nullptr, !(c.on_output && c.button == 1));
        layer_test::MouseMove(pane, c.x1, 5);
        layer_test::MouseRelease(pane, c.x1, 5, c.button);
        layer_test::Pump();

        EXPECT_FALSE(input->IsSelecting());
        EXPECT_FALSE(int(output->Drag().dragging));
        EXPECT_EQ(g_track_data.sel_source, 0);
        EXPECT_EQ(g_track_data.sel_first, 800);
        EXPECT_EQ(g_track_data.sel_count, 801);
        EXPECT_EQ(g_track_data.sel_track, 0);
        EXPECT_EQ(g_track_data.tracks[0].clip_count(), 1);
        EXPECT_EQ(g_track_data.tracks[0].clips[0].pos_ms, 1010);
        EXPECT_FALSE(g_program.modified);
        EXPECT_TRUE(layer_test::PopupRecords().empty());
    }
}

// The wheel turns the pane under the pointer: rows three a notch, time with Shift or sideways,
// zoom about the pointer's time with Ctrl; the thumbs follow every move.
TEST_F(InputWindowTest, TheWheelScrollsAndZoomsThePaneUnderThePointer)
{
    Build();
    StandardSources();
    // 200 s on track 0: 10000 px at 0.05 in a 1000 px client; four tracks overflow 250 px.
    const CLIP_ENTRY clip = MakeClip(0, 0, 0, 200000);
    ASSERT_TRUE(g_track_data.AddClip(0, &clip));
    output->UpdateLengthMs();
    output->UpdateScrollRanges();
    output->RepaintTracks();
    VIEW_SCALE& view = *output->View();
    const int32_t step = view.hscroll_ms;
    ASSERT_GT(step, 0);
    HWND out = output->Window();
    auto wheel = [&](HWND pane, int delta, bool horizontal = false, layer_test::MODIFIERS mods = {}) {
        layer_test::MouseWheel(pane, 521, 50, delta, horizontal, mods);
        layer_test::Pump();
    };
    auto thumb_shows_left = [&] {
        int low = 0;
        int high = 0;
        GetScrollRange(out, SB_HORZ, &low, &high);
        return GetScrollPos(out, SB_HORZ) == int(int64_t(high) * view.left_ms / view.length_ms);
    };

    wheel(out, -WHEEL_DELTA);  // towards the user: down
    EXPECT_EQ(view.top_row, 3);  // three rows, held at the last track
    EXPECT_EQ(GetScrollPos(out, SB_VERT), 3);
    wheel(out, 60);  // half a notch does nothing yet, the next half does
    EXPECT_EQ(view.top_row, 3);
    wheel(out, 60);
    EXPECT_EQ(view.top_row, 0);

    // Time: with Shift away from the user goes back, sideways to the right goes on.
    wheel(out, -2 * WHEEL_DELTA, false, {true, false, false});
    EXPECT_EQ(view.left_ms, 2 * step);
    EXPECT_EQ(view.top_row, 0);
    EXPECT_TRUE(thumb_shows_left());
    wheel(out, WHEEL_DELTA, true);
    EXPECT_EQ(view.left_ms, 3 * step);
    wheel(out, -10 * WHEEL_DELTA, true);
    EXPECT_EQ(view.left_ms, 0);  // not before the start
    EXPECT_TRUE(thumb_shows_left());

    // Ctrl: zoom in about the time under x 521, (521 - 21) / 0.05 = 10000 ms, which stays there:
    // at 0.1 the view starts at 10000 - 500 / 0.1 = 5000 ms. Out again it goes back to 0.
    wheel(out, WHEEL_DELTA, false, {false, true, false});
    EXPECT_DOUBLE_EQ(view.scale, 0.1);
    EXPECT_EQ(view.left_ms, 5000);
    EXPECT_TRUE(thumb_shows_left());
    wheel(out, -WHEEL_DELTA, false, {false, true, false});
    EXPECT_DOUBLE_EQ(view.scale, 0.05);
    EXPECT_EQ(view.left_ms, 0);

    // The input pane under the pointer takes the wheel, although the output pane has the focus;
    // its three rows fit, so only the zoom does something.
    SetFocus(out);
    const double input_scale = input->View()->scale;
    wheel(input->Window(), -WHEEL_DELTA);
    EXPECT_EQ(input->View()->top_row, 0);
    wheel(input->Window(), WHEEL_DELTA, false, {false, true, false});
    EXPECT_DOUBLE_EQ(input->View()->scale, input_scale * 2);
    EXPECT_DOUBLE_EQ(view.scale, 0.05);

    // Nothing while a selection is being dragged.
    Press(61, 50);
    wheel(input->Window(), WHEEL_DELTA, false, {false, true, false});
    EXPECT_DOUBLE_EQ(input->View()->scale, input_scale * 2);
    Release(61, 50);
}

TEST_F(InputWindowTest, RubberBandFollowsThePointerOnTheScreenOnly)
{
    Build();
    StandardSources();
    Press(61, 50);

    Move(141, 50);  // the band (61, 20) - (141, 89)
    EXPECT_EQ(At(61, 60), SELECTED_DATA);
    EXPECT_EQ(At(140, 60), SELECTED_DATA);
    EXPECT_EQ(At(141, 60), DATA_BACK);

    Move(81, 50);  // shrinking: the copy of the picture takes the old band away
    EXPECT_EQ(At(80, 60), SELECTED_DATA);
    EXPECT_EQ(At(81, 60), DATA_BACK);
    EXPECT_EQ(At(120, 60), DATA_BACK);

    Move(400, 50);  // past the end the band stops at the end-of-source line
    EXPECT_EQ(At(220, 60), SELECTED_DATA);
    EXPECT_EQ(At(221, 60), SYS_SHADOW);
    EXPECT_EQ(At(260, 60), TRACK);

    Move(5, 50);  // left of the anchor and into the margin: from x 21 to the anchor
    EXPECT_EQ(At(21, 60), SELECTED_DATA);
    EXPECT_EQ(At(60, 60), SELECTED_DATA);
    EXPECT_EQ(At(61, 60), DATA_BACK);
    EXPECT_EQ(At(10, 60), FACE);

    // A repaint while selecting shows the picture alone: the band was never drawn into it.
    input->RepaintSources();
    EXPECT_EQ(At(40, 60), DATA_BACK);
    Release(5, 50);
    EXPECT_EQ(At(40, 60), SELECTED_DATA);  // now the stored selection frames 0 .. 800
}

TEST_F(InputWindowTest, PressInsideTheSelectionBecomesADragInTheOutputWindow)
{
    Build();
    StandardSources();
    Select(0, 800, 801);  // x 61 .. 101

    struct {
        const char* label;
        int x;
        int y;
        bool handed;
        int grab_x;  // the range's frame under the pointer, in output pixels left of it
    } const cases[] = {
        {"left edge", 61, 50, true, 0},
        {"right edge", 101, 50, true, -40},
        {"middle, near the row's bottom", 80, 85, true, -19},  // frame 1180: 380 ms into the range
        {"just right of it", 102, 50, false, 0},
        {"same times on another row", 80, 200, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        g_program.modified = false;
        Press(c.x, c.y);
        // Packed fields are read by value: a reference to one may be misaligned.
        const DRAG_RECORD& drag = output->Drag();
        if (c.handed) {
            // The record as handed over, then the output window's own part: the outline is
            // 801 ms × 0.05 = 40 pixels wide, held where the press took the range, hidden until
            // it enters.
            EXPECT_TRUE(int(drag.dragging));
            EXPECT_EQ(int(drag.kind), DRAG_KIND_RANGE);
            EXPECT_EQ(int(drag.source), 0);
            EXPECT_EQ(int(drag.first_frame), 800);
            EXPECT_EQ(int(drag.length), 801);
            EXPECT_EQ(int(drag.origin_track), 0);
            EXPECT_EQ(int(drag.origin_clip), 0);
            EXPECT_FALSE(int(drag.copy));
            EXPECT_EQ(int(drag.width), 40);
            EXPECT_EQ(int(drag.grab_x), c.grab_x);
            EXPECT_FALSE(int(drag.visible));
            EXPECT_EQ(GetCapture(), output->Window());
            EXPECT_FALSE(input->IsSelecting());
            EXPECT_EQ(g_track_data.sel_source, 0);
            EXPECT_FALSE(g_program.modified);  // only the drop edits
        } else {
            EXPECT_FALSE(int(drag.dragging));
            EXPECT_TRUE(input->IsSelecting());
            EXPECT_EQ(g_track_data.sel_source, -1);
        }
        // Released where it was pressed: the pointer never entered the output window, so a
        // handed-over range drops nothing.
        Release(c.x, c.y);
        EXPECT_FALSE(int(output->Drag().dragging));
        for (const TRACK_ENTRY& track : g_track_data.tracks) EXPECT_EQ(track.clip_count(), 0);
        if (g_track_data.sel_source < 0) Select(0, 800, 801);
    }

    // Carried into the output window and released over track 1 at x 300: the outline's left edge
    // is 300 - 19 = 281, time (281 - 21) / 0.05 = 5200 ms.
    Press(80, 50);
    layer_test::MouseMove(output->Window(), 300, 120);
    layer_test::Pump();
    layer_test::MouseRelease(output->Window(), 300, 120);
    layer_test::Pump();
    EXPECT_EQ(GetCapture(), nullptr);
    ASSERT_EQ(g_track_data.tracks[1].clip_count(), 1);
    const CLIP_ENTRY& clip = g_track_data.tracks[1].clips[0];
    EXPECT_EQ(clip.pos_ms, 5200);
    EXPECT_EQ(clip.source, 0);
    EXPECT_EQ(clip.first_frame, 800);
    EXPECT_EQ(clip.length, 801u);
    EXPECT_EQ(clip.curve[0].count, 2);
    EXPECT_EQ(g_track_data.sel_source, 0);  // the input selection stays for the next drag
}

// What a click leaves behind: the project's clips and selections, and who holds the pointer.
struct AFTER_CLICK {
    std::vector<std::vector<int32_t>> clips;  // per track: position, source, first frame, length
    int32_t sel_track, sel_clip, sel_source, sel_first, sel_count;
    HWND capture;
    bool dragging, selecting, button_down;
    bool operator==(const AFTER_CLICK& o) const
    {
        return clips == o.clips && sel_track == o.sel_track && sel_clip == o.sel_clip &&
               sel_source == o.sel_source && sel_first == o.sel_first && sel_count == o.sel_count &&
               capture == o.capture && dragging == o.dragging && selecting == o.selecting &&
               button_down == o.button_down;
    }
};

// A quick click (a touchpad tap, xdotool's click) hands the press and its release over at once:
// the release arrives while the press is still being handled. Wherever it lands, it must leave
// the same as a slow click, and never a drag or a selection hanging on the pointer.
TEST_F(InputWindowTest, QuickClicksLeaveTheSameAsSlowOnes)
{
    Build();
    auto after = [&] {
        AFTER_CLICK a{};
        for (const TRACK_ENTRY& track : g_track_data.tracks) {
            std::vector<int32_t> row;
            for (const CLIP_ENTRY& clip : track.clips)
                row.insert(row.end(), {clip.pos_ms, clip.source, clip.first_frame, static_cast<int32_t>(clip.length)});
            a.clips.push_back(row);
        }
        a.sel_track = g_track_data.sel_track;
        a.sel_clip = g_track_data.sel_clip;
        a.sel_source = g_track_data.sel_source;
        a.sel_first = g_track_data.sel_first;
        a.sel_count = g_track_data.sel_count;
        a.capture = GetCapture();
        a.dragging = output->Drag().dragging != 0;
        a.selecting = input->IsSelecting();
        a.button_down = (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
        return a;
    };
    // Track 0 holds a clip of slot 0 at 1010 ms (x 71 .. 271 of the output pane); row 0 of the
    // input pane has frames 800 .. 1600 selected (x 61 .. 101).
    auto reset = [&] {
        for (TRACK_ENTRY& track : g_track_data.tracks) track.clips.clear();
        g_track_data.sel_track = -1;
        StandardSources();
        const CLIP_ENTRY clip = MakeClip(0, 1010, 0, 4000);
        ASSERT_TRUE(g_track_data.AddClip(0, &clip));
        output->UpdateLengthMs();
        output->RepaintTracks();
        Select(0, 800, 801);
    };
    struct {
        const char* label;
        bool on_output;
        int x;
        int y;
    } const cases[] = {
        {"on a clip", true, 100, 50},
        {"on empty track space", true, 500, 50},
        {"on the input selection", false, 80, 50},
        {"on a source outside the selection", false, 150, 50},
        {"on an empty row", false, 80, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        HWND pane = c.on_output ? output->Window() : input->Window();
        reset();
        layer_test::MousePress(pane, c.x, c.y);
        layer_test::Pump();
        layer_test::MouseRelease(pane, c.x, c.y);
        layer_test::Pump();
        const AFTER_CLICK slow = after();
        EXPECT_EQ(slow.capture, nullptr);
        EXPECT_FALSE(slow.dragging);
        EXPECT_FALSE(slow.selecting);

        layer_test::UseWindowSystemInput(true);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            reset();
            // The press reaches the loop; the release is still on its way when the press is handled.
            layer_test::PostWindowSystemMouse(pane, c.x, c.y, 1);
            layer_test::ProcessWindowSystemEvents();
            layer_test::PostWindowSystemMouse(pane, c.x, c.y, 2);
            layer_test::Pump();
            // Whatever the press's handling left waiting, the loop takes next.
            layer_test::ProcessWindowSystemEvents();
            layer_test::Pump();
            EXPECT_TRUE(after() == slow);
        }
        layer_test::UseWindowSystemInput(false);
    }
}

TEST_F(InputWindowTest, AStoredSelectionOfNoFramesIsNoSelection)
{
    // Only a project file can hold such a selection; a press on it must not hand over a clip of
    // no length (or of a negative one) but start a new selection.
    Build();
    StandardSources();
    for (const int32_t count : {0, -5}) {
        SCOPED_TRACE(count);
        Select(0, 800, count);
        Press(61, 50);
        EXPECT_FALSE(int(output->Drag().dragging));
        EXPECT_TRUE(input->IsSelecting());
        Release(61, 50);
        for (const TRACK_ENTRY& track : g_track_data.tracks) EXPECT_EQ(track.clip_count(), 0);
    }
}

TEST_F(InputWindowTest, PositionTextGoesToTheFrame)
{
    Build();
    StandardSources();
    g_track_data.sources[2].path = "/a/b\\short.wav";
    struct {
        const char* label;
        int x;
        int y;
        const char* text;
    } const cases[] = {
        // (0 + (121 - 21) / 0.05) × 0.001 = 2 s.
        {"a source", 121, 50, "Source:0   2.000[s]   take.wav"},
        {"an empty slot", 121, 120, "Source:1   2.000[s]   "},
        {"either separator cuts the name", 31, 200, "Source:2   0.200[s]   short.wav"},
        {"the margin reads as time 0", 5, 50, "Source:0   0.000[s]   take.wav"},
        {"the ruler band reads as the top row", 121, 10, "Source:0   2.000[s]   take.wav"},
        {"below the last source", 121, 250, ""},
    };
    // The same under a locale with a decimal comma.
    for (const bool comma : {false, true}) {
        SCOPED_TRACE(comma ? "comma locale" : "C locale");
        if (comma) {
            ASSERT_TRUE(EnterCommaLocale());
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(c.label);
            frame->texts.clear();
            Move(c.x, c.y);
            ASSERT_EQ(frame->texts.size(), 1u);
            EXPECT_EQ(frame->texts[0], c.text);
        }
        LeaveCommaLocale();
    }
}

TEST_F(InputWindowTest, FirstClickActivatesThePaneAndKeysGoToTheOutputWindow)
{
    Build();
    StandardSources();
    layer_test::ClearMessageLog();
    layer_test::AnswerPopupMenu(0);
    Press(61, 120, 2);  // a right press activates too
    EXPECT_TRUE(input->IsActive());
    EXPECT_EQ(GetFocus(), input->Window());
    EXPECT_EQ(Messages(main->Window(), WM_USER, 2), 1);

    Press(61, 50);
    Release(61, 50);
    EXPECT_EQ(Messages(main->Window(), WM_USER, 2), 1);  // already active: no second notice

    input->SetActive(false);  // the output pane was clicked in between
    Press(61, 50);
    Release(61, 50);
    EXPECT_EQ(Messages(main->Window(), WM_USER, 2), 2);

    layer_test::ClearMessageLog();
    layer_test::KeyDown(VK_DELETE);
    layer_test::Pump();
    EXPECT_EQ(Messages(output->Window(), WM_KEYDOWN, VK_DELETE), 1);
}

TEST_F(InputWindowTest, PopupMenuOffersTheCommandsOfItsRow)
{
    const std::vector<UINT> file_commands = {ID_SOURCE_DELETE, ID_SOURCE_SELECT_ALL, ID_SOURCE_SELECT_RANGE,
                                             ID_SOURCE_PLAY};
    struct {
        const char* label;
        int y;
        bool menu;
        bool with_file;
        int32_t popup_row;
    } const cases[] = {
        {"a slot with a file", 50, true, true, 0},
        {"an empty slot", 120, true, false, 1},
        {"the ruler band", 15, false, false, 0},
        {"the first row's top line", 20, false, false, 0},
        {"below the last source", 250, false, false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Build();
        StandardSources();
        g_program.modified = false;
        if (c.menu) layer_test::AnswerPopupMenu(0);
        const size_t before = layer_test::PopupRecords().size();
        Press(100, c.y, 2);

        EXPECT_EQ(input->PopupRow(), c.popup_row);
        EXPECT_FALSE(g_program.modified);  // opening a menu edits nothing
        const std::vector<layer_test::POPUP_RECORD> records = layer_test::PopupRecords();
        ASSERT_EQ(records.size(), before + (c.menu ? 1 : 0));
        if (!c.menu) continue;
        const layer_test::POPUP_RECORD& popup = records.back();
        EXPECT_EQ(popup.owner, frame->Window());
        POINT screen{100, c.y};
        ClientToScreen(input->Window(), &screen);
        EXPECT_EQ(popup.point.x, screen.x);
        EXPECT_EQ(popup.point.y, screen.y);
        int seen = 0;
        for (const layer_test::POPUP_ITEM& item : popup.items) {
            if (item.id == ID_SOURCE_OPEN) {
                EXPECT_FALSE(item.grayed);
                ++seen;
            }
            for (UINT id : file_commands)
                if (item.id == id) {
                    EXPECT_EQ(item.grayed, !c.with_file) << id;
                    ++seen;
                }
        }
        EXPECT_EQ(seen, 5);
    }

    // While a mouse selection is being dragged the right button does nothing.
    Build();
    StandardSources();
    Press(61, 50);
    const size_t before = layer_test::PopupRecords().size();
    Press(100, 120, 2);
    EXPECT_EQ(layer_test::PopupRecords().size(), before);
    EXPECT_EQ(input->PopupRow(), -1);
    Release(101, 50);
}

TEST_F(InputWindowTest, ScrollRangesFollowRowsAndLength)
{
    Build();
    int low = -1;
    int high = -1;

    // Three rows and 4000 ms at 0.05 (242 pixels with the spare 42) fit: both bars hidden.
    StandardSources();
    input->View()->top_row = 2;
    input->View()->left_ms = 500;
    input->UpdateScrollRanges();
    GetScrollRange(input->Window(), SB_VERT, &low, &high);
    EXPECT_EQ(high, 0);
    GetScrollRange(input->Window(), SB_HORZ, &low, &high);
    EXPECT_EQ(high, 0);
    EXPECT_EQ(input->View()->top_row, 0);
    EXPECT_EQ(input->View()->left_ms, 0);
    EXPECT_EQ(input->View()->vscroll_step, 0);
    EXPECT_EQ(input->View()->hscroll_ms, 0);
    EXPECT_FALSE(ScrollView(input->Window(), input->View(), 3, SB_HORZ, SB_LINERIGHT));

    // Ten rows (720 pixels) overflow 300: range 0 .. 9, one row per line.
    DestroyWindow(input->Window());
    input.reset();
    g_track_data.ClearProject();
    g_program.track_in = 10;
    input = std::make_unique<CLWindow2>(main->Window());
    MoveWindow(input->Window(), 0, 254, 604, 304, TRUE);
    layer_test::Pump();
    GetScrollRange(input->Window(), SB_VERT, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 9);
    EXPECT_EQ(input->View()->vscroll_step, 1);
    RECT client;
    GetClientRect(input->Window(), &client);
    // page = (bottom - 20) / 70 rows.
    const int page = (client.bottom - 20) / 70;
    struct {
        const char* label;
        WPARAM wParam;
        int32_t top_row;
    } const steps[] = {
        {"line down", SB_LINEDOWN, 1},
        {"page down", SB_PAGEDOWN, 1 + page},
        {"thumb released at 8", MAKEWPARAM(SB_THUMBPOSITION, 8), 8},
        {"thumb dragging is ignored", MAKEWPARAM(SB_THUMBTRACK, 2), 8},
        {"page down stops at the last row", SB_PAGEDOWN, 9},
        {"line up", SB_LINEUP, 8},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.label);
        SendMessageA(input->Window(), WM_VSCROLL, s.wParam, 0);
        EXPECT_EQ(input->View()->top_row, s.top_row);
        EXPECT_EQ(GetScrollPos(input->Window(), SB_VERT), s.top_row);
    }
}

TEST_F(InputWindowTest, HorizontalScrollKeepsTheThumbInProportionBeyond32Bits)
{
    Build(1000, 300);
    // 20 minutes at 1.6 pixels per ms in 1000 pixels: content 1920042 px, 5 × 1920042 / 1000 =
    // 9600.2 positions (range 0 .. 9600), trunc(1200000 / 9600.2) = 124 ms per position. The
    // product 9600 × left_ms for the bar position passes 2^32 once left_ms passes 447 392.
    WAVE_ENTRY long_source;
    long_source.path = "/sounds/long.wav";
    long_source.format.sample_rate = 1000;
    long_source.format.channels = 1;
    long_source.format.bits_per_sample = 8;
    long_source.frame_count = 1200000;
    long_source.length_ms = 1200000;
    input->View()->scale = 1.6;
    SetSources({long_source});
    RECT client;
    GetClientRect(input->Window(), &client);
    ASSERT_EQ(client.right, 1000);
    int low = -1;
    int high = -1;
    GetScrollRange(input->Window(), SB_HORZ, &low, &high);
    ASSERT_EQ(high, 9600);
    ASSERT_EQ(input->View()->hscroll_ms, 124);

    struct {
        const char* label;
        WPARAM wParam;
        int32_t left_ms;
        int position;
    } const steps[] = {
        {"line right", SB_LINERIGHT, 124, 0},          // 9600 × 124 / 1200000 = 0.99
        {"page right", SB_PAGERIGHT, 744, 5},          // 124 + 620; 9600 × 744 / 1200000 = 5.95
        {"thumb released", MAKEWPARAM(SB_THUMBPOSITION, 7000), 868000, 7000},  // 7000 × 124
        {"page right past 2^32", SB_PAGERIGHT, 868620, 6948},  // 9600 × 868620 / 1200000 = 6948.96
        {"thumb at the end", MAKEWPARAM(SB_THUMBPOSITION, 9600), 1190400, 9600},
        {"line right", SB_LINERIGHT, 1190524, 9524},
        {"page right", SB_PAGERIGHT, 1191144, 9529},  // 9529.15
        {"thumb dragging is ignored", MAKEWPARAM(SB_THUMBTRACK, 10), 1191144, 9529},
        {"page left", SB_PAGELEFT, 1190524, 9524},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.label);
        SendMessageA(input->Window(), WM_HSCROLL, s.wParam, 0);
        EXPECT_EQ(input->View()->left_ms, s.left_ms);
        EXPECT_EQ(GetScrollPos(input->Window(), SB_HORZ), s.position);
    }
}

TEST_F(InputWindowTest, ZoomCommandsAndTheirMenuItems)
{
    Build();
    StandardSources();
    HMENU menu = GetMenu(frame->Window());
    auto greyed = [&](UINT id) {
        input->UpdateZoomMenu(WM_COMMAND);
        return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0;
    };
    auto command = [&](UINT id) { return SendMessageA(input->Window(), WM_COMMAND, MAKEWPARAM(id, 1), 0); };

    // Zoom in works five times from 0.05 and then stops.
    for (double expected : {0.1, 0.2, 0.4, 0.8, 1.6}) {
        EXPECT_FALSE(greyed(ID_VIEW_INPUT_ZOOM_IN));
        EXPECT_EQ(command(ID_VIEW_INPUT_ZOOM_IN), 0);
        EXPECT_DOUBLE_EQ(input->View()->scale, expected);
    }
    EXPECT_TRUE(greyed(ID_VIEW_INPUT_ZOOM_IN));
    command(ID_VIEW_INPUT_ZOOM_IN);
    EXPECT_DOUBLE_EQ(input->View()->scale, 1.6);

    // Zoom out: five steps back to 0.05, then sixteen halvings to 0.05 / 65536 = 7.63e-7.
    int halvings = 0;
    while (!greyed(ID_VIEW_INPUT_ZOOM_OUT) && halvings < 100) {
        command(ID_VIEW_INPUT_ZOOM_OUT);
        ++halvings;
    }
    EXPECT_EQ(halvings, 21);
    EXPECT_DOUBLE_EQ(input->View()->scale, 0.05 / 65536);
    command(ID_VIEW_INPUT_ZOOM_OUT);
    EXPECT_DOUBLE_EQ(input->View()->scale, 0.05 / 65536);

    // Show all fits the 4000 ms of the longest source into 600 - 22 pixels and greys both zooms
    // until it is switched off again.
    input->View()->scale = 0.05;
    input->View()->left_ms = 0;
    command(ID_VIEW_INPUT_SHOW_ALL);
    EXPECT_DOUBLE_EQ(input->View()->scale, 578.0 / 4000);
    EXPECT_DOUBLE_EQ(input->View()->saved_scale, 0.05);
    EXPECT_TRUE(greyed(ID_VIEW_INPUT_ZOOM_IN));
    EXPECT_TRUE(greyed(ID_VIEW_INPUT_ZOOM_OUT));
    command(ID_VIEW_INPUT_ZOOM_IN);
    EXPECT_DOUBLE_EQ(input->View()->scale, 578.0 / 4000);
    EXPECT_EQ(At(590, 60), DATA_BACK);  // repainted: the data now reaches x 21 + 578
    command(ID_VIEW_INPUT_SHOW_ALL);
    EXPECT_DOUBLE_EQ(input->View()->scale, 0.05);
    EXPECT_DOUBLE_EQ(input->View()->saved_scale, 0.0);
    EXPECT_FALSE(greyed(ID_VIEW_INPUT_ZOOM_IN));
    EXPECT_EQ(At(300, 60), TRACK);  // repainted at the old zoom

    // Without content, or in a window too narrow to fit it, show all does nothing.
    MoveWindow(input->Window(), 0, 254, 24, 304, TRUE);
    command(ID_VIEW_INPUT_SHOW_ALL);
    EXPECT_DOUBLE_EQ(input->View()->scale, 0.05);
    EXPECT_DOUBLE_EQ(input->View()->saved_scale, 0.0);
    MoveWindow(input->Window(), 0, 254, 604, 304, TRUE);
    input->View()->length_ms = 0;
    command(ID_VIEW_INPUT_SHOW_ALL);
    EXPECT_DOUBLE_EQ(input->View()->scale, 0.05);

    // The menu is left alone for the main window's creation and destruction messages.
    input->View()->scale = 1.6;
    input->UpdateZoomMenu(WM_DESTROY);
    EXPECT_FALSE((GetMenuState(menu, ID_VIEW_INPUT_ZOOM_IN, MF_BYCOMMAND) & MF_GRAYED) != 0);
}

}  // namespace

// The repaint fills the face and the track colour only where they stay, so it must owe nothing to
// what the off-screen picture held: over the old full background (face over the client, the track
// colour over the data area) and over a colour nothing draws, it shows the same.
TEST_F(InputWindowTest, TheRepaintOwesNothingToWhatThePictureHeld)
{
    const COLORREF poison = RGB(1, 2, 3);
    const struct {
        int width, height;
        int32_t top_row;
        int32_t slot_count;
    } cases[] = {
        {600, 300, 0, 3},   // slot_count end above the bottom: empty rows below
        {600, 120, 0, 3},   // slot_count run past the bottom
        {600, 300, 2, 3},   // one slot row, then empty rows
        {600, 300, 5, 3},   // scrolled past every slot
        {600, 300, -1, 3},  // a row before the first (a stored view not yet brought in)
        {600, 300, 0, 0},   // no slot at all
        {15, 30, 0, 0},     // smaller than the ruler band and the margin, beside the scroll bar
        {30, 300, 0, 3},    // the data area a few pixels wide
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " top " << c.top_row << " slots " << c.slot_count);
        g_program.track_in = c.slot_count;
        Build(c.width, c.height);
        if (c.slot_count == 3) StandardSources();
        Select(0, 100, 1500);
        input->View()->top_row = c.top_row;
        HDC picture = input->PictureDc();
        ASSERT_NE(picture, nullptr);
        // Scroll bars may take some of the asked size.
        RECT client{};
        GetClientRect(input->Window(), &client);
        const int width = client.right;
        const int height = client.bottom;
        auto paint = [&](bool old_background) {
            HBRUSH face = CreateSolidBrush(old_background ? FACE : poison);
            HBRUSH track = CreateSolidBrush(old_background ? TRACK : poison);
            const RECT data{21, 20, width, height};
            FillRect(picture, &client, face);
            FillRect(picture, &data, track);
            DeleteObject(face);
            DeleteObject(track);
            input->RepaintSources();
            std::vector<COLORREF> shown;
            // The client is a copy of the picture's corner; read there, it is quick.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) shown.push_back(GetPixel(picture, x, y));
            return shown;
        };
        const std::vector<COLORREF> old_way = paint(true);
        const std::vector<COLORREF> new_way = paint(false);
        EXPECT_EQ(std::count(new_way.begin(), new_way.end(), poison), 0);
        EXPECT_TRUE(old_way == new_way);
        ASSERT_GT(width, 0);
        ASSERT_GT(height, 0);
        if (c.width < 21) {
            EXPECT_LT(height, 20);
        }
        for (int y : {0, height / 2, height - 1})
            for (int x : {0, width / 2, width - 1}) EXPECT_EQ(At(x, y), GetPixel(picture, x, y));
    }
}

TEST_F(InputWindowTest, RowTooltipNamesTheSourceUnderThePointer)
{
    Build();
    StandardSources();
    HWND tip = input->RowTooltip();
    ASSERT_NE(tip, nullptr);
    auto text = [&] {
        char buffer[80] = {};
        TOOLINFOA info;
        info.hwnd = input->Window();
        info.uId = 1;
        info.lpszText = buffer;
        SendMessageA(tip, TTM_GETTEXTA, 0, reinterpret_cast<LPARAM>(&info));
        return std::string(buffer);
    };
    Move(121, 50);
    EXPECT_EQ(text(), "take.wav 0:04.0 1 kHz 1 ch 8 bit");
    Move(121, 120);  // an empty slot: no tip
    EXPECT_EQ(text(), "");
    Move(121, 190);
    EXPECT_EQ(text(), "take.wav 0:02.0 1 kHz 1 ch 8 bit");
}
