// Binding windows to their objects, the default handler's quit message, the general-purpose
// swatch window, and windows that outlive their objects.
#include "ui_fixture.h"

#include <memory>

#include "ui/CLWindow_Hanyou.h"

namespace {

class WindowTest : public UiTest {};

TEST_F(WindowTest, CreationNoticeBindsTheObjectAndEarlierMessagesMissIt)
{
    std::vector<RECEIVED> log;
    // Built in full without a window of its own, so that its override sees what Wnd_Proc hands it.
    RECORDING_WND rec(&log, nullptr, false, WS_OVERLAPPED, 0, "no_such_class");
    ASSERT_EQ(rec.Window(), nullptr);

    // A window of the class whose creation carried no object: it stays unbound, and what reaches
    // it before a creation notice gets the platform's default processing.
    HWND hwnd = CreateWindowExA(0, UI_CLASS, "abc", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(hwnd);
    EXPECT_EQ(CLWnd::Wnd_Proc(hwnd, WM_GETTEXTLENGTH, 0, 0), 3);  // "abc", answered by DefWindowProcA
    EXPECT_TRUE(log.empty());

    CREATESTRUCTA cs;
    cs.lpCreateParams = &rec;
    CLWnd::Wnd_Proc(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].message, UINT(WM_CREATE));
    EXPECT_EQ(log[0].lParam, reinterpret_cast<LPARAM>(&cs));
    SendMessageA(hwnd, WM_USER + 7, 1, 2);  // from now on everything reaches the object
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].message, UINT(WM_USER + 7));
    DestroyWindow(hwnd);
    EXPECT_FALSE(rec.IsAlive());

    // Through the platform's own creation: the child's first message is its creation notice.
    log.clear();
    RECORDING_WND top(&log, nullptr, false, WS_OVERLAPPEDWINDOW);
    HWND child = CreateWindowExA(0, UI_CLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 40, top.Window(), nullptr,
                                 nullptr, &rec);
    ASSERT_TRUE(child);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].object, &rec);
    EXPECT_EQ(log[0].message, UINT(WM_CREATE));
    EXPECT_EQ(GetWindowLongPtrA(child, 0), reinterpret_cast<LONG_PTR>(&rec));
    DestroyWindow(child);

    // An object built the ordinary way is bound to the window it made and alive.
    EXPECT_TRUE(top.Window());
    EXPECT_TRUE(top.IsAlive());
    EXPECT_EQ(GetWindowLongPtrA(top.Window(), 0), reinterpret_cast<LONG_PTR>(&top));
    ASSERT_EQ(Of(top.Window(), WM_CREATE).size(), 1u);
    EXPECT_EQ(layer_test::MessageLog(top.Window()).front().message, UINT(WM_CREATE));
}

TEST_F(WindowTest, RegistrationSetsTheDefaultInstanceEvenWhenTheClassExists)
{
    const HINSTANCE other = reinterpret_cast<HINSTANCE>(uintptr_t{0x6b0000});
    EXPECT_FALSE(RegisterWindowClass(other, UI_CLASS, nullptr, nullptr, nullptr, nullptr));  // already there
    EXPECT_EQ(DefaultInstance(), other);
    std::vector<RECEIVED> log;
    RECORDING_WND top(&log, nullptr, false, WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(GetWindowLongPtrA(top.Window(), GWLP_HINSTANCE), reinterpret_cast<LONG_PTR>(other));
    // A fresh class gets the object slot that binding needs.
    static int serial = 0;  // one new class per run of the test
    const std::string name = "ui_test_fresh_" + std::to_string(++serial);
    ASSERT_TRUE(RegisterWindowClass(ProgramInstance(), name.c_str(), nullptr, nullptr, nullptr, nullptr));
    RECORDING_WND bound(&log, nullptr, false, WS_OVERLAPPEDWINDOW, 0, name.c_str());
    ASSERT_TRUE(bound.Window());
    EXPECT_EQ(GetWindowLongPtrA(bound.Window(), 0), reinterpret_cast<LONG_PTR>(&bound));
}

TEST_F(WindowTest, OnlyTheQuitOnDestroyWindowPostsTheQuitMessage)
{
    struct {
        const char* label;
        bool quit;
        bool child;
    } const cases[] = {
        {"frame", true, false},
        {"another top-level window", false, false},
        {"a child of the frame", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<RECEIVED> log;
        RECORDING_WND frame(&log, nullptr, !c.child && c.quit, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        RECORDING_WND child(&log, frame.Window(), false, WS_CHILD | WS_VISIBLE);
        layer_test::Pump();
        layer_test::QuitSeen() = false;
        const RECORDING_WND& victim = c.child ? child : frame;
        DestroyWindow(victim.Window());
        EXPECT_FALSE(victim.IsAlive());
        layer_test::Pump();
        EXPECT_EQ(layer_test::QuitSeen(), c.quit);
        if (c.quit) {
            EXPECT_EQ(layer_test::QuitCode(), 0);
        }
        if (c.child) {
            EXPECT_TRUE(frame.IsAlive());
        }
        DestroyWindow(frame.Window());
        layer_test::Pump();
    }
}

TEST_F(WindowTest, SwatchFillsItselfWithItsColourAndReportsALeftPressToItsParent)
{
    struct {
        const char* label;
        int32_t behaviour;
    } const cases[] = {
        {"swatch", 1},
        {"plain window", 0},
    };
    const COLORREF colour = RGB(10, 200, 30);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<RECEIVED> log;
        RECORDING_WND dialog(&log, nullptr, false, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        CLWindow_Hanyou swatch(dialog.Window(), UI_CLASS, false, "", 20, 10, 40, 30, WS_CHILD | WS_VISIBLE,
                               reinterpret_cast<HMENU>(uintptr_t{159}), nullptr, 0);
        ASSERT_TRUE(swatch.Window());
        swatch.behaviour = c.behaviour;
        swatch.colour = colour;
        InvalidateRect(swatch.Window(), nullptr, TRUE);
        layer_test::Pump();
        bool swatch_kind = c.behaviour == 1;
        EXPECT_EQ(layer_test::Pixel(swatch.Window(), 0, 0) == colour, swatch_kind);
        EXPECT_EQ(layer_test::Pixel(swatch.Window(), 39, 29) == colour, swatch_kind);

        log.clear();
        layer_test::MousePress(swatch.Window(), 5, 5);
        layer_test::MouseRelease(swatch.Window(), 5, 5);
        layer_test::Pump();
        std::vector<RECEIVED> commands;
        for (const RECEIVED& r : log)
            if (r.message == WM_COMMAND)
                commands.push_back(r);
        if (swatch_kind) {
            ASSERT_EQ(commands.size(), 1u);
            EXPECT_EQ(commands[0].wParam, WPARAM(159));
            EXPECT_EQ(commands[0].lParam, reinterpret_cast<LPARAM>(swatch.Window()));
        } else {
            EXPECT_TRUE(commands.empty());
        }
    }
}

TEST_F(WindowTest, DeletedObjectWhoseWindowStillExistsReceivesNothing)
{
    std::vector<RECEIVED> log;
    RECORDING_WND top(&log, nullptr, false, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    auto pane = std::make_unique<RECORDING_WND>(&log, top.Window(), false, WS_CHILD | WS_VISIBLE);
    HWND hwnd = pane->Window();
    const void* gone = pane.get();
    layer_test::Pump();
    pane.reset();

    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(GetWindowLongPtrA(hwnd, 0), 0);
    log.clear();
    SendMessageA(hwnd, WM_USER, 0, 0);
    InvalidateRect(hwnd, nullptr, TRUE);
    layer_test::MousePress(hwnd, 5, 5);
    layer_test::MouseRelease(hwnd, 5, 5);
    layer_test::Pump();
    DestroyWindow(top.Window());  // the orphan's own destroy notice comes last
    for (const RECEIVED& r : log)
        EXPECT_NE(r.object, gone) << "message " << r.message;
}

}  // namespace
