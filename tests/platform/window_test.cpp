// Creation and destruction sequences, soft failure on NULL and stale handles, geometry, painting and
// the queue.
#include "layer_fixture.h"

#include <climits>

#include <functional>

namespace {

using Log = std::vector<layer_test::LOGGED_MESSAGE>;

// The result keeps the order of the log, not that of kinds, so comparing it with a written-out
// vector checks the sequence in which messages arrived. Repeats are kept as well: a second WM_SIZE
// makes the vectors differ. Each kind should be listed once, since a kind given twice would put
// each match in twice.
std::vector<UINT> Messages(const Log& log, std::initializer_list<UINT> kinds)
{
    std::vector<UINT> out;
    for (const auto& m : log)
        for (UINT k : kinds)
            if (m.message == k)
                out.push_back(m.message);
    return out;
}

// A window class whose procedure runs a test's handler first.
std::function<LRESULT(HWND, UINT, WPARAM, LPARAM, bool*)> g_handler;

// The handler's return value counts only when it sets *handled. Otherwise the message still goes
// to DefWindowProcA, so a test can watch messages without changing what the window does. With no
// handler set, the class behaves like the logging one.
LRESULT CALLBACK HandlerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    bool handled = false;
    if (g_handler) {
        LRESULT r = g_handler(hwnd, msg, wParam, lParam, &handled);
        if (handled)
            return r;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

constexpr const char* HANDLER_CLASS = "layer_handler_class";

// Windows of TEST_CLASS show the default behaviour. Those of HANDLER_CLASS, or windows subclassed
// with HandlerProc, let a test step in through g_handler.
class WindowTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        WNDCLASSA wc;
        wc.lpfnWndProc = HandlerProc;
        wc.cbWndExtra = sizeof(void*);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
        wc.lpszClassName = HANDLER_CLASS;
        RegisterClassA(&wc);
    }
    void TearDown() override
    {
        // Handlers capture locals of the test body by reference, and those are gone by now. The
        // handler is dropped before the base tear-down, so that no later message can run it on
        // dead variables.
        g_handler = nullptr;
        LayerTest::TearDown();
    }
};

// The image behind a window follows what it shows: room for the next steps of a resize, memory
// given back when it shrinks, and never more than the screens can show.
TEST_F(WindowTest, TheBackingImageFollowsTheWindowAndTheScreens)
{
    // These screens are larger than any of the steps, whose longest side is 7680, so the cap at
    // the screens' size plays no part until the second half of the test.
    layer_test::SetScreens({RECT{0, 0, 8000, 8000}});
    HWND top = Top();
    ShowWindow(top, SW_SHOWNORMAL);
    // The most room allowed is a quarter more plus 32 pixels on each side, at 4 bytes a pixel. For
    // 300 x 200 that is 407 * 282 * 4 = 459096 bytes, against 240000 for the bare image. The
    // 64-bit parameters keep the products from overflowing an int.
    auto room_for = [](int64_t w, int64_t h) { return (w + w / 4 + 32) * (h + h / 4 + 32) * 4; };
    const struct {
        int w, h;
        int64_t most;  // bytes
    } steps[] = {
        {3840, 2160, room_for(3840, 2160)},  // 4K landscape
        {2160, 3840, room_for(2160, 3840)},  // then portrait: not 3840 x 3840 of room
        {3900, 2200, room_for(3840, 2160) * 2},
        {300, 200, room_for(300, 200)},      // shrunk: the memory goes back
        {7680, 60, room_for(7680, 60)},
        {60, 7680, room_for(60, 7680)},
    };
    // One window goes through all the steps, so each starts with the image left by the one before.
    // That makes the order matter: 300 x 200 shows memory given back only because it follows 3900
    // x 2200.
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
        MoveWindow(top, 0, 0, s.w, s.h, TRUE);
        layer_test::Pump();
        EXPECT_GE(layer_test::SurfaceRoomBytes(top), int64_t{s.w} * s.h * 4);
        // After the turn to portrait the limit is 2732 * 4832 * 4 = 52804096 bytes. An image that
        // had only grown to 3840 x 3840 would take at least 58982400 and fail here.
        EXPECT_LE(layer_test::SurfaceRoomBytes(top), s.most);
    }
    // No larger than the screens.
    layer_test::SetScreens({RECT{0, 0, 1024, 768}});
    MoveWindow(top, 0, 0, 32767, 32767, TRUE);
    layer_test::Pump();
    RECT r{};
    GetWindowRect(top, &r);
    EXPECT_EQ(r.right - r.left, 1024);
    EXPECT_EQ(r.bottom - r.top, 768);
    EXPECT_LE(layer_test::SurfaceRoomBytes(top), room_for(1024, 768));
    // The display server makes the Qt window larger still: it goes back to the screens' size.
    layer_test::ServerResize(top, 4320, 7680);
    layer_test::Pump();
    EXPECT_EQ(layer_test::HostSize(top).cx, 1024);
    EXPECT_EQ(layer_test::HostSize(top).cy, 768);
}

TEST_F(WindowTest, ChildCreationSendsCreateThenSizeThenMoveBeforeReturning)
{
    HWND top = Top();
    // Clearing after the top-level window exists leaves only what the child's creation causes.
    // There is no Pump before the checks, so the messages must have been sent inside
    // CreateWindowExA.
    layer_test::ClearMessageLog();
    HWND child = Child(top, 10, 20, 50, 40);
    ASSERT_TRUE(child);
    EXPECT_EQ(Messages(layer_test::MessageLog(child), {WM_CREATE, WM_SIZE, WM_MOVE}),
              (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE}));
    auto size = Of(child, WM_SIZE);
    ASSERT_EQ(size.size(), 1u);
    EXPECT_EQ(size[0].wParam, WPARAM(SIZE_RESTORED));
    // WM_SIZE carries the client width in the low word of lParam and the height in the high word.
    // This child has neither edge nor scroll bars, so its client area is the full 50 x 40.
    EXPECT_EQ(LOWORD(size[0].lParam), 50);
    EXPECT_EQ(HIWORD(size[0].lParam), 40);
}

TEST_F(WindowTest, TopLevelGetsItsFirstSizeWhenShownEvenWithoutAChange)
{
    HWND top = Top();
    // Top() passes no WS_VISIBLE by default, so the window is still hidden here and its first
    // WM_SIZE is still to come.
    EXPECT_TRUE(Of(top, WM_SIZE).empty());
    ShowWindow(top, SW_SHOWDEFAULT);
    auto size = Of(top, WM_SIZE);
    ASSERT_EQ(size.size(), 1u);
    RECT c;
    GetClientRect(top, &c);
    EXPECT_EQ(LOWORD(size[0].lParam), c.right);
    EXPECT_EQ(HIWORD(size[0].lParam), c.bottom);
    EXPECT_EQ(Of(top, WM_MOVE).size(), 1u);
    ShowWindow(top, SW_SHOWNORMAL);  // already shown, same size: nothing more
    // The log is not cleared in between, so a count that stays at 1 means the second ShowWindow
    // added nothing.
    EXPECT_EQ(Of(top, WM_SIZE).size(), 1u);
}

TEST_F(WindowTest, CreationParameterArrivesInCreateAndMinusOneRefusesTheWindow)
{
    int marker = 0;
    void* seen = nullptr;
    g_handler = [&](HWND, UINT msg, WPARAM, LPARAM lp, bool* handled) -> LRESULT {
        if (msg != WM_CREATE)
            return 0;
        // For WM_CREATE, lParam points to a CREATESTRUCTA whose lpCreateParams is the last
        // argument of CreateWindowExA, here &marker.
        seen = reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams;
        *handled = true;
        return -1;
    };
    HWND top = Top();
    HWND refused = CreateWindowExA(0, HANDLER_CLASS, "", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, &marker);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(seen, &marker);
    // The refused window was destroyed: its WM_DESTROY came, and nothing of it remains.
    bool destroyed = false;
    // The caller gets no handle for a refused window, so the whole log is searched for a
    // WM_DESTROY that belongs to any window but top.
    for (const auto& m : layer_test::MessageLog())
        if (m.message == WM_DESTROY && m.hwnd != top)
            destroyed = true;
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(GetWindow(top, GW_CHILD), nullptr);
}

TEST_F(WindowTest, DestroyGoesParentFirstThenChildrenInCreationOrderWhileAllStillExist)
{
    HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND a = CreateWindowExA(0, HANDLER_CLASS, "a", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, nullptr, nullptr, nullptr);
    HWND a1 = CreateWindowExA(0, HANDLER_CLASS, "a1", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, a, nullptr, nullptr, nullptr);
    HWND b = CreateWindowExA(0, HANDLER_CLASS, "b", WS_CHILD | WS_VISIBLE, 60, 0, 50, 50, top, nullptr, nullptr, nullptr);
    std::vector<HWND> order;
    bool everything_readable = true;
    // The handler only records: it leaves *handled alone, so default processing still follows each
    // message.
    g_handler = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, bool*) -> LRESULT {
        if (msg == WM_DESTROY) {
            order.push_back(hwnd);
            RECT r;
            char text[8];
            // On each WM_DESTROY all four windows must still answer: top with its default width of
            // 400, and a with its one-character title. A layer that freed windows while walking
            // the tree would fail here.
            everything_readable = everything_readable && IsWindow(top) && IsWindow(a) && IsWindow(a1) && IsWindow(b) &&
                                  GetWindowRect(top, &r) && r.right - r.left == 400 &&
                                  GetWindowTextA(a, text, sizeof text) == 1;
        }
        return 0;
    };
    // A timer, the capture, the focus and a queued message are each tied to a window about to go.
    // The checks after DestroyWindow show that none of them outlives it.
    SetTimer(a1, 7, 100, nullptr);
    SetCapture(b);
    SetFocus(a1);
    PostMessageA(b, WM_USER, 0, 0);
    // The top-level window is of the logging class; give it the handler by subclassing.
    SetWindowLongPtrA(top, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HandlerProc));

    EXPECT_TRUE(DestroyWindow(top));
    // The walk finishes a's subtree before it turns to a's sibling, so a1 comes before b.
    EXPECT_EQ(order, (std::vector<HWND>{top, a, a1, b}));
    EXPECT_TRUE(everything_readable);
    for (HWND h : {top, a, a1, b}) {
        EXPECT_FALSE(IsWindow(h));
        EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), 0);
    }
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_FALSE(KillTimer(a1, 7));
    layer_test::ClearMessageLog();
    layer_test::Pump();  // the posted message is dropped with its window
    EXPECT_TRUE(layer_test::MessageLog().empty());
    EXPECT_FALSE(DestroyWindow(top));
}

TEST_F(WindowTest, SendingDestroyOnlyCallsTheProcedure)
{
    HWND top = Top();
    // Sending WM_DESTROY only runs the window procedure. Removing the window takes DestroyWindow,
    // so the handle stays valid.
    SendMessageA(top, WM_DESTROY, 0, 0);
    EXPECT_TRUE(IsWindow(top));
}

TEST_F(WindowTest, NullAndStaleHandlesFailSoftly)
{
    HWND stale = Top();
    DestroyWindow(stale);
    for (HWND h : {static_cast<HWND>(nullptr), stale}) {
        SCOPED_TRACE(h ? "stale" : "null");
        // The rectangle starts with non-zero sides so that a zero width or height proves the
        // failing call cleared it, rather than left it as it was.
        RECT r{1, 2, 3, 4};
        EXPECT_FALSE(GetClientRect(h, &r));
        EXPECT_EQ(r.right - r.left, 0);
        r = RECT{1, 2, 3, 4};
        EXPECT_FALSE(GetWindowRect(h, &r));
        EXPECT_EQ(r.bottom - r.top, 0);
        EXPECT_EQ(SendMessageA(h, WM_USER, 1, 2), 0);
        EXPECT_EQ(GetWindowLongPtrA(h, 0), 0);
        EXPECT_EQ(SetWindowLongPtrA(h, 0, 5), 0);
        EXPECT_FALSE(DestroyWindow(h));
        EXPECT_FALSE(MoveWindow(h, 0, 0, 10, 10, TRUE));
        EXPECT_FALSE(ShowWindow(h, SW_SHOW));
        EXPECT_FALSE(SetWindowTextA(h, "x"));
        // The buffer starts filled for the same reason: the failing call must write an empty
        // string, not just return 0.
        char text[4] = "abc";
        EXPECT_EQ(GetWindowTextA(h, text, sizeof text), 0);
        EXPECT_STREQ(text, "");
        EXPECT_EQ(SetTimer(h, 1, 10, nullptr), 0u);
        EXPECT_FALSE(KillTimer(h, 1));
        // Both passes use the stale handle, because in Win32 a null window in InvalidateRect means
        // all windows and is not a failure. PostMessageA below also gets the stale one, as null
        // there addresses the calling thread.
        EXPECT_FALSE(InvalidateRect(h == stale ? h : stale, nullptr, TRUE));
        EXPECT_FALSE(UpdateWindow(h));
        EXPECT_EQ(SetFocus(h), nullptr);
        EXPECT_EQ(GetParent(h), nullptr);
        EXPECT_EQ(GetMenu(h), nullptr);
        EXPECT_EQ(GetScrollPos(h, SB_VERT), 0);
        EXPECT_FALSE(SetScrollRange(h, SB_VERT, 0, 10, TRUE));
        POINT p{3, 4};
        EXPECT_FALSE(ClientToScreen(h, &p));
        // Unlike the rectangles above, a point that cannot be converted keeps its value.
        EXPECT_EQ(p.x, 3);
        EXPECT_EQ(CreateWindowExA(0, TEST_CLASS, "", WS_CHILD, 0, 0, 1, 1, h, nullptr, nullptr, nullptr), nullptr);
        EXPECT_FALSE(PostMessageA(stale, WM_USER, 0, 0));
    }
    // These stand outside the loop because GetDC(nullptr) is a valid request for the screen's
    // context.
    EXPECT_EQ(GetDC(stale), nullptr);
    EXPECT_EQ(GetWindowDC(stale), nullptr);
    HDC screen = GetDC(nullptr);  // the screen context exists and draws nowhere visible
    EXPECT_NE(screen, nullptr);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST_F(WindowTest, WindowLongsHoldTheObjectSlotAndSubclassingReturnsThePreviousProcedure)
{
    HWND top = Top();
    EXPECT_EQ(GetWindowLongPtrA(top, 0), 0);  // extra bytes start zero
    int object = 0;
    EXPECT_EQ(SetWindowLongPtrA(top, 0, reinterpret_cast<LONG_PTR>(&object)), 0);
    EXPECT_EQ(GetWindowLongPtrA(top, 0), reinterpret_cast<LONG_PTR>(&object));
    LONG_PTR previous = SetWindowLongPtrA(top, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HandlerProc));
    EXPECT_EQ(previous, reinterpret_cast<LONG_PTR>(&LoggingProc));
    int seen = 0;
    g_handler = [&](HWND, UINT msg, WPARAM, LPARAM, bool* handled) -> LRESULT {
        if (msg == WM_USER + 5) {
            ++seen;
            *handled = true;
            return 42;
        }
        return 0;
    };
    EXPECT_EQ(SendMessageA(top, WM_USER + 5, 0, 0), 42);
    EXPECT_EQ(seen, 1);
    // CallWindowProcA goes straight to LoggingProc, past the handler, so the answer is the default
    // 0 and not 42.
    EXPECT_EQ(CallWindowProcA(reinterpret_cast<WNDPROC>(previous), top, WM_USER + 5, 0, 0), 0);
    // For a child window the menu argument of CreateWindowExA carries the control id, which is how
    // Child passes 103.
    HWND child = Child(top, 0, 0, 10, 10, WS_CHILD, 0, 103);
    EXPECT_EQ(GetDlgCtrlID(child), 103);
    EXPECT_EQ(GetDlgItem(top, 103), child);
    EXPECT_EQ(GetParent(child), top);
}

TEST_F(WindowTest, GeometryCountsMenuBarClientEdgeAndScrollBars)
{
    HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND pane = Child(top, 5, 7, 200, 100, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE);
    RECT c;
    GetClientRect(pane, &c);
    // 200 - 2 * 2 (edge) - 16 (vertical bar) = 180; 100 - 4 - 16 = 80.
    EXPECT_EQ(c.right, 180);
    EXPECT_EQ(c.bottom, 80);
    RECT w;
    GetWindowRect(pane, &w);
    EXPECT_EQ(w.left, 100 + 5);  // top-level at 100, 50 without a menu bar
    EXPECT_EQ(w.top, 50 + 7);
    POINT p{0, 0};
    ClientToScreen(pane, &p);
    // The client origin lies inside the 2-pixel edge: 105 + 2 = 107 across and 57 + 2 = 59 down.
    // The scroll bars take room at the right and bottom only, so they do not shift it.
    EXPECT_EQ(p.x, 105 + 2);
    EXPECT_EQ(p.y, 57 + 2);
    ScreenToClient(pane, &p);
    EXPECT_EQ(p.x, 0);
}

TEST_F(WindowTest, HidingAScrollBarResizesTheClientDuringTheCall)
{
    HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND pane = Child(top, 0, 0, 200, 100, WS_CHILD | WS_VISIBLE | WS_VSCROLL);
    layer_test::ClearMessageLog();
    // A range of 0 to 0 hides the bar, and the client width grows from 184 to 200. Without a Pump,
    // the WM_SIZE must come from within the call.
    SetScrollRange(pane, SB_VERT, 0, 0, TRUE);
    auto size = Of(pane, WM_SIZE);
    ASSERT_EQ(size.size(), 1u);
    EXPECT_EQ(LOWORD(size[0].lParam), 200);
    SetScrollRange(pane, SB_VERT, 0, 10, TRUE);
    size = Of(pane, WM_SIZE);
    // The log still holds the first WM_SIZE, so showing the bar again brings the count to 2.
    ASSERT_EQ(size.size(), 2u);
    EXPECT_EQ(LOWORD(size[1].lParam), 200 - 16);
    SetScrollRange(pane, SB_VERT, 0, 20, TRUE);  // stays shown: no new size
    EXPECT_EQ(Of(pane, WM_SIZE).size(), 2u);
    EXPECT_EQ(SetScrollPos(pane, SB_VERT, 50, TRUE), 0);
    EXPECT_EQ(GetScrollPos(pane, SB_VERT), 20);  // kept within the range
}

TEST_F(WindowTest, ResizingSendsSizeDuringTheCallAndInvalidatesTheWindow)
{
    HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND child = Child(top, 0, 0, 50, 50);
    layer_test::Pump();
    layer_test::ClearMessageLog();
    MoveWindow(child, 10, 0, 80, 60, TRUE);
    EXPECT_EQ(Messages(layer_test::MessageLog(child), {WM_SIZE, WM_MOVE}), (std::vector<UINT>{WM_SIZE, WM_MOVE}));
    RECT u;
    // Nothing has been pumped since the move, so the update area is still pending. Its right edge
    // of 80 shows that the whole new width is invalid, not just the 30 pixels gained.
    EXPECT_TRUE(GetUpdateRect(child, &u, FALSE));
    EXPECT_EQ(u.right, 80);
    layer_test::ClearMessageLog();
    SetWindowPos(child, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    EXPECT_TRUE(Of(child, WM_SIZE).empty());
}

TEST_F(WindowTest, PaintComesFromTheQueueAndDefaultProcessingErasesAndValidates)
{
    HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // The paint due from showing the window is drained first, so the log below holds only what
    // InvalidateRect causes.
    layer_test::Pump();
    layer_test::ClearMessageLog();
    RECT part{10, 10, 20, 20};
    InvalidateRect(top, &part, TRUE);
    layer_test::Pump();
    EXPECT_EQ(Messages(layer_test::MessageLog(top), {WM_PAINT, WM_ERASEBKGND}),
              (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    EXPECT_FALSE(GetUpdateRect(top, nullptr, FALSE));
    // The background brush (button face) was painted inside the update area.
    EXPECT_EQ(layer_test::Pixel(top, 15, 15), RGB(192, 192, 192));

    layer_test::ClearMessageLog();
    InvalidateRect(top, nullptr, FALSE);
    UpdateWindow(top);  // at once, without the loop
    // InvalidateRect was given FALSE for erasing, so the paint comes without WM_ERASEBKGND.
    EXPECT_EQ(Messages(layer_test::MessageLog(top), {WM_PAINT, WM_ERASEBKGND}), (std::vector<UINT>{WM_PAINT}));
}

TEST_F(WindowTest, PostedMessagesComeFirstInOrderAndQuitOnlyAfterThem)
{
    HWND top = Top();
    // The quit is posted first on purpose: it must still come out after both posted messages, with
    // GetMessageA returning FALSE and the exit code 3 in wParam.
    PostQuitMessage(3);
    PostMessageA(top, WM_USER, 1, 0);
    PostMessageA(top, WM_USER, 2, 0);
    InvalidateRect(top, nullptr, TRUE);  // hidden: no paint
    MSG m;
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.wParam, 1u);
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.wParam, 2u);
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), FALSE);
    EXPECT_EQ(m.message, UINT(WM_QUIT));
    EXPECT_EQ(m.wParam, 3u);
}

TEST_F(WindowTest, AnIdleLoopInTestModeFailsInsteadOfWaiting)
{
    MSG m;
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), FALSE);
    ASSERT_EQ(layer_test::Failures().size(), 1u);
    // The failure was expected here. Left in the list, it would be reported by LayerTest::TearDown
    // and fail the test.
    layer_test::ClearFailures();
}

TEST_F(WindowTest, CloseBoxDestroysThroughDefaultProcessing)
{
    HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // No handler is involved: LoggingProc passes the close request on to DefWindowProcA, whose
    // answer to WM_CLOSE is to destroy the window.
    layer_test::CloseBox(top);
    layer_test::Pump();
    EXPECT_FALSE(IsWindow(top));
}

TEST_F(WindowTest, MaximisedPlacementKeepsTheRestoredRectangle)
{
    HWND top = Top();
    ShowWindow(top, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(top));
    WINDOWPLACEMENT wp;
    ASSERT_TRUE(GetWindowPlacement(top, &wp));
    EXPECT_EQ(wp.showCmd, UINT(SW_SHOWMAXIMIZED));
    EXPECT_EQ(wp.rcNormalPosition.left, 100);
    // The normal position is still that of Top(): 100 + 400 = 500, whatever size the maximised
    // window has.
    EXPECT_EQ(wp.rcNormalPosition.right, 500);
    auto size = Of(top, WM_SIZE);
    ASSERT_FALSE(size.empty());
    EXPECT_EQ(size.back().wParam, WPARAM(SIZE_MAXIMIZED));
    layer_test::Restore(top);
    EXPECT_FALSE(IsZoomed(top));
    RECT r;
    GetWindowRect(top, &r);
    EXPECT_EQ(r.right - r.left, 400);
}

TEST_F(WindowTest, GeometryFarBeyondAnyScreenKeepsItsEdgesInRange)
{
    // Edges are x + width: neither creation nor a move may let that sum wrap.
    HWND top = CreateWindowExA(0, TEST_CLASS, "far", WS_OVERLAPPEDWINDOW, 2000000000, -2000000000, INT_MAX, 10,
                               nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    RECT r;
    GetWindowRect(top, &r);
    // Unchecked, 2000000000 + 2147483647 would wrap to -147483649 in 32 bits and put the right
    // edge left of the left one.
    EXPECT_GT(r.right, r.left);
    EXPECT_LT(r.top, 0);
    WINDOWPLACEMENT wp;
    ASSERT_TRUE(GetWindowPlacement(top, &wp));
    EXPECT_GT(wp.rcNormalPosition.right, wp.rcNormalPosition.left);
    MoveWindow(top, INT_MAX, INT_MAX, INT_MAX, 10, FALSE);
    GetWindowRect(top, &r);
    EXPECT_GT(r.right, r.left);
    // A top at INT_MAX leaves no room for 10 more rows, so the position has to give way for the
    // height to survive.
    EXPECT_EQ(r.bottom - r.top, 10);
    DestroyWindow(top);
}

TEST_F(WindowTest, EveryScreenIsEnumeratedPrimaryFirst)
{
    layer_test::SetScreens({RECT{0, 0, 800, 600}, RECT{800, 0, 2000, 900}});
    std::vector<MONITORINFO> seen;
    // A lambda without captures converts to the plain callback pointer the call needs, so the
    // vector travels through the LPARAM. Returning TRUE keeps the enumeration going.
    auto collect = [](HMONITOR m, HDC, RECT*, LPARAM data) -> BOOL {
        MONITORINFO info;
        if (GetMonitorInfoA(m, &info)) reinterpret_cast<std::vector<MONITORINFO>*>(data)->push_back(info);
        return TRUE;
    };
    EXPECT_TRUE(EnumDisplayMonitors(nullptr, nullptr, collect, reinterpret_cast<LPARAM>(&seen)));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].dwFlags, DWORD(MONITORINFOF_PRIMARY));
    EXPECT_EQ(seen[1].rcWork.left, 800);
    EXPECT_EQ(seen[1].rcWork.bottom, 900);
    // A handle that did not come from the enumeration is refused.
    EXPECT_FALSE(GetMonitorInfoA(reinterpret_cast<HMONITOR>(uintptr_t{3}), &seen[0]));
}

TEST_F(WindowTest, FocusChangesSendKillThenSet)
{
    HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EXPECT_EQ(GetFocus(), top);  // showing activated it
    HWND a = Child(top, 0, 0, 10, 10);
    layer_test::ClearMessageLog();
    EXPECT_EQ(SetFocus(a), top);
    // The log is taken for all windows together, since the order between top's WM_KILLFOCUS and
    // a's WM_SETFOCUS would not show in logs per window.
    auto log = layer_test::MessageLog();
    std::vector<std::pair<HWND, UINT>> seen;
    for (const auto& m : log)
        if (m.message == WM_KILLFOCUS || m.message == WM_SETFOCUS)
            seen.push_back({m.hwnd, m.message});
    EXPECT_EQ(seen, (std::vector<std::pair<HWND, UINT>>{{top, WM_KILLFOCUS}, {a, WM_SETFOCUS}}));
    EXPECT_EQ(GetFocus(), a);
    EnableWindow(a, FALSE);  // a disabled window loses the focus
    EXPECT_EQ(GetFocus(), nullptr);
}

}  // namespace
