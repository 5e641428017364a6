// Mouse routing and capture, scroll-bar gestures, keys and accelerators, timers, cursors, and
// drawing across child windows through a parent's DC.
#include "layer_fixture.h"

namespace {

using layer_test::MessageLog;

class InputTest : public LayerTest {};

TEST_F(InputTest, CaptureDeliversEverywhereWithCoordinatesCutToSixteenBits)
{
    HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND left = Child(top, 0, 0, 100, 100);
    HWND right = Child(top, 100, 0, 100, 100);
    layer_test::Pump();

    // Without a capture, a move over the other pane goes to that pane.
    layer_test::MouseMove(left, 150, 10);
    layer_test::Pump();
    ASSERT_EQ(Of(right, WM_MOUSEMOVE).size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(Of(right, WM_MOUSEMOVE)[0].lParam), 50);

    layer_test::MousePress(left, 5, 5);
    layer_test::Pump();
    SetCapture(left);
    layer_test::ClearMessageLog();
    struct {
        const char* label;
        int x, y;
    } const cases[] = {
        {"left of and above the client area", -5, -7},
        {"over the other pane", 150, 20},
        {"outside the program", -300, 900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        layer_test::ClearMessageLog();
        layer_test::MouseMove(left, c.x, c.y);
        layer_test::Pump();
        auto moves = Of(left, WM_MOUSEMOVE);
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), c.x);
        EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), c.y);
        EXPECT_EQ(LOWORD(moves[0].lParam), WORD(c.x & 0xFFFF));  // read unsigned: 0x8000..0xFFFF
        EXPECT_TRUE(Of(right, WM_MOUSEMOVE).empty());
    }
    layer_test::MouseRelease(left, -5, -7);
    layer_test::Pump();
    auto up = Of(left, WM_LBUTTONUP);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(up[0].lParam), -5);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(InputTest, ClicksDoNotMoveTheFocusAndDisabledWindowsGetNoInput)
{
    HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND pane = Child(top, 0, 0, 100, 100);
    layer_test::Pump();
    layer_test::MousePress(pane, 5, 5);
    layer_test::MouseRelease(pane, 5, 5);
    layer_test::Pump();
    EXPECT_EQ(Of(pane, WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(GetFocus(), top);
    EnableWindow(top, FALSE);
    layer_test::ClearMessageLog();
    layer_test::MousePress(pane, 5, 5);
    layer_test::KeyDown(VK_DELETE);
    layer_test::Pump();
    EXPECT_TRUE(Of(pane, WM_LBUTTONDOWN).empty());
    EXPECT_TRUE(Of(top, WM_KEYDOWN).empty());
}

// The wheel goes to the window under the pointer (not the focus), over its bars too, with the turn,
// the keys and the screen point; a sideways turn is a message of its own.
TEST_F(InputTest, WheelTurnsReachTheWindowUnderThePointer)
{
    HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND left = Child(top, 0, 0, 100, 100);
    HWND right = Child(top, 100, 0, 100, 100, WS_CHILD | WS_VISIBLE | WS_VSCROLL);
    layer_test::Pump();
    SetFocus(left);
    struct {
        const char* label;
        int x;
        int delta;
        bool horizontal;
        bool control;
    } const cases[] = {
        {"a notch away", 30, -WHEEL_DELTA, false, false},
        {"with Ctrl", 30, 2 * WHEEL_DELTA, false, true},
        {"sideways", 30, 15, true, false},
        {"over the scroll bar", 95, WHEEL_DELTA, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        layer_test::ClearMessageLog();
        layer_test::MouseWheel(right, c.x, 40, c.delta, c.horizontal, {false, c.control, false});
        layer_test::Pump();
        const auto got = Of(right, c.horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(got[0].wParam), c.delta);
        EXPECT_EQ((GET_KEYSTATE_WPARAM(got[0].wParam) & MK_CONTROL) != 0, c.control);
        POINT screen{c.x, 40};
        ClientToScreen(right, &screen);
        EXPECT_EQ(GET_X_LPARAM(got[0].lParam), screen.x);
        EXPECT_EQ(GET_Y_LPARAM(got[0].lParam), screen.y);
        EXPECT_TRUE(Of(left, WM_MOUSEWHEEL).empty());
    }
}

// A pane that polls the keyboard while it handles a press, as the views do (is Ctrl down?), and
// holds the mouse from the press to the release.
LRESULT CALLBACK GrabbingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_LBUTTONDOWN) {
        GetAsyncKeyState(VK_CONTROL);
        SetCapture(hwnd);
    } else if (msg == WM_LBUTTONUP) {
        ReleaseCapture();
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// A quick click (a touchpad tap): the window system has both halves at once, and Qt hands the
// release over while the press is still being handled, inside the key-state poll. The release
// must reach the pane like any other, every time.
TEST_F(InputTest, AReleaseArrivingDuringThePressStillEndsTheGrab)
{
    WNDCLASSA wc;
    wc.lpfnWndProc = GrabbingProc;
    wc.lpszClassName = "layer_grabbing_class";
    RegisterClassA(&wc);
    HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND pane = CreateWindowExA(0, "layer_grabbing_class", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top, nullptr,
                                nullptr, nullptr);
    layer_test::Pump();
    layer_test::UseWindowSystemInput(true);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        layer_test::ClearMessageLog();
        layer_test::PostWindowSystemMouse(pane, 30, 40, 1);
        layer_test::ProcessWindowSystemEvents();
        layer_test::PostWindowSystemMouse(pane, 30, 40, 2);
        layer_test::Pump();
        layer_test::ProcessWindowSystemEvents();
        layer_test::Pump();
        ASSERT_EQ(Of(pane, WM_LBUTTONDOWN).size(), 1u);
        EXPECT_EQ(Of(pane, WM_LBUTTONUP).size(), 1u);
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);
    }
    layer_test::UseWindowSystemInput(false);
}

// A window that scrolls like the panes: it keeps the position it is told on SB_THUMBPOSITION only.
LRESULT CALLBACK ScrollingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_VSCROLL && LOWORD(wParam) == SB_THUMBPOSITION)
        SetScrollPos(hwnd, SB_VERT, HIWORD(wParam), TRUE);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class ScrollTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        WNDCLASSA wc;
        wc.lpfnWndProc = ScrollingProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
        wc.lpszClassName = "layer_scroll_class";
        RegisterClassA(&wc);
        top_ = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        // 100 x 216 window: the vertical bar is 216 high, so the track above and below the 16-px
        // thumb is 216 - 2 * 16 - 16 = 168 px long for the range 0..168 (one position per pixel).
        pane_ = CreateWindowExA(0, "layer_scroll_class", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 100, 216,
                                top_, nullptr, nullptr, nullptr);
        SetScrollRange(pane_, SB_VERT, 0, 168, TRUE);
        layer_test::Pump();
        layer_test::ClearMessageLog();
    }
    // In client coordinates, the bar starts at x = 84 (100 - 16).
    std::vector<std::pair<int, int>> Codes()
    {
        std::vector<std::pair<int, int>> out;
        for (const auto& m : Of(pane_, WM_VSCROLL))
            out.push_back({LOWORD(m.wParam), HIWORD(m.wParam)});
        return out;
    }
    HWND top_ = nullptr;
    HWND pane_ = nullptr;
};

TEST_F(ScrollTest, ThumbDragTracksThenGivesTheFinalPositionThenEnds)
{
    // Thumb at position 0 covers y 16..31; grab it at y 20 and drag by 10 and then 40 px.
    layer_test::MousePress(pane_, 90, 20);
    layer_test::MouseMove(pane_, 90, 30);
    layer_test::MouseMove(pane_, 90, 60);
    layer_test::MouseRelease(pane_, 90, 60);
    layer_test::Pump();
    EXPECT_EQ(Codes(), (std::vector<std::pair<int, int>>{
                           {SB_THUMBTRACK, 10}, {SB_THUMBTRACK, 40}, {SB_THUMBPOSITION, 40}, {SB_ENDSCROLL, 0}}));
    EXPECT_EQ(GetScrollPos(pane_, SB_VERT), 40);
    // The bar's gesture is the layer's: the client saw no mouse messages.
    EXPECT_TRUE(Of(pane_, WM_LBUTTONDOWN).empty());
    EXPECT_TRUE(Of(pane_, WM_MOUSEMOVE).empty());
}

TEST_F(ScrollTest, ArrowsAndShaftRepeatWhileHeldAndEndWithEndScroll)
{
    struct {
        const char* label;
        int y;
        int code;
    } const cases[] = {
        {"down arrow", 210, SB_LINEDOWN},
        {"shaft below the thumb", 100, SB_PAGEDOWN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        layer_test::ClearMessageLog();
        layer_test::MousePress(pane_, 90, c.y);
        layer_test::Pump();
        layer_test::Advance(400 + 100 + 50);  // first repeat after 400 ms, the next 100 ms later
        layer_test::MouseRelease(pane_, 90, c.y);
        layer_test::Pump();
        EXPECT_EQ(Codes(), (std::vector<std::pair<int, int>>{{c.code, 0}, {c.code, 0}, {c.code, 0}, {SB_ENDSCROLL, 0}}));
    }
    EXPECT_EQ(GetScrollPos(pane_, SB_VERT), 0);  // the program ignored them, so the thumb stays
}

// A frame whose child has the focus, driven by a loop like the program's.
class KeyTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        frame_ = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        pane_ = Child(frame_, 0, 0, 100, 100);
        SetFocus(pane_);
        const ACCEL table[] = {
            {FVIRTKEY | FCONTROL, 'S', 55570},
            {FVIRTKEY, VK_F4, 55542},
        };
        accel_ = CreateAcceleratorTableA(table, 2);
        layer_test::Pump();
        layer_test::ClearMessageLog();
    }
    void RunLoop()
    {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (TranslateAcceleratorA(frame_, accel_, &m))
                continue;
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    HWND frame_ = nullptr;
    HWND pane_ = nullptr;
    HACCEL accel_ = nullptr;
};

TEST_F(KeyTest, AcceleratorFromAChildReachesTheFrameAsACommand)
{
    struct {
        const char* label;
        int vk;
        layer_test::MODIFIERS mods;
        int command;  // 0: not translated, the child gets the key
    } const cases[] = {
        {"F4", VK_F4, {}, 55542},
        {"Ctrl+S", 'S', {false, true, false}, 55570},
        {"S alone", 'S', {}, 0},
        {"Shift+F4 does not match exactly", VK_F4, {true, false, false}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        layer_test::ClearMessageLog();
        layer_test::KeyDown(c.vk, c.mods);
        RunLoop();
        layer_test::KeyUp(c.vk, c.mods);
        RunLoop();
        auto commands = Of(frame_, WM_COMMAND);
        auto keys = Of(pane_, WM_KEYDOWN);
        if (c.command) {
            ASSERT_EQ(commands.size(), 1u);
            EXPECT_EQ(commands[0].wParam, MAKEWPARAM(c.command, 1));
            EXPECT_EQ(commands[0].lParam, 0);
            EXPECT_TRUE(keys.empty());
        } else {
            EXPECT_TRUE(commands.empty());
            ASSERT_EQ(keys.size(), 1u);
            EXPECT_EQ(keys[0].wParam, WPARAM(c.vk));
        }
    }
}

TEST_F(KeyTest, AsyncKeyStateSeesScriptedPresses)
{
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
    layer_test::AsyncKeyDownAfterPolls(VK_ESCAPE, 3);
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
    EXPECT_NE(GetAsyncKeyState(VK_ESCAPE) & 0x8000, 0);
    layer_test::SetAsyncKey(VK_ESCAPE, false);
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
    layer_test::KeyDown(VK_CONTROL, {false, true, false});  // a key press is seen before it is taken
    EXPECT_NE(GetAsyncKeyState(VK_CONTROL) & 0x8000, 0);
    RunLoop();
}

TEST_F(InputTest, TimersFireOnePeriodLaterOnTheVirtualClockAndDieWithTheirWindow)
{
    HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    layer_test::Pump();
    EXPECT_NE(SetTimer(top, 1, 300, nullptr), 0u);
    layer_test::Advance(299);
    EXPECT_TRUE(Of(top, WM_TIMER).empty());
    layer_test::Advance(1);
    ASSERT_EQ(Of(top, WM_TIMER).size(), 1u);
    EXPECT_EQ(Of(top, WM_TIMER)[0].wParam, 1u);
    layer_test::Advance(900);  // at 600, 900 and 1200
    EXPECT_EQ(Of(top, WM_TIMER).size(), 4u);
    layer_test::Advance(200);
    SetTimer(top, 1, 300, nullptr);  // setting it again restarts the period: next at 1700
    layer_test::Advance(299);
    EXPECT_EQ(Of(top, WM_TIMER).size(), 4u);
    layer_test::Advance(1);
    EXPECT_EQ(Of(top, WM_TIMER).size(), 5u);
    EXPECT_TRUE(KillTimer(top, 1));
    EXPECT_FALSE(KillTimer(top, 1));
    EXPECT_FALSE(KillTimer(top, 99));
    layer_test::Advance(1000);
    EXPECT_EQ(Of(top, WM_TIMER).size(), 5u);
}

TEST_F(InputTest, MovingOverAWindowAppliesItsClassCursorFirst)
{
    HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND pane = Child(top, 0, 0, 100, 100);
    layer_test::Pump();
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    HCURSOR ns = LoadCursorA(nullptr, IDC_SIZENS);
    SetCursor(ns);
    EXPECT_EQ(layer_test::CurrentCursor(), ns);
    layer_test::MouseMove(pane, 10, 10);
    layer_test::Pump();
    EXPECT_EQ(layer_test::CurrentCursor(), arrow);
    EXPECT_EQ(SetCursor(LoadCursorA(nullptr, IDC_WAIT)), arrow);
    EXPECT_EQ(LoadCursorA(nullptr, IDC_WAIT), LoadCursorA(nullptr, IDC_WAIT));  // shared
}

}  // namespace
