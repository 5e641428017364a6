// Subclassed controls: routing through the control registry, the previous procedure, release on
// the control's destruction or the object's deletion, and the beep for an unknown window.
#include "ui_fixture.h"

#include <memory>

#include "ui/CLCtrl.h"

namespace {

// A stand-in for a built-in control: its own procedure counts what reaches it.
std::vector<UINT> g_control_saw;

// Answers WM_USER + 1 with 42, a value the tests can recognise: getting it back from SendMessageA
// shows that the message came through to this procedure. Everything else is noted and left to the
// default handling.
LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    g_control_saw.push_back(msg);
    if (msg == WM_USER + 1)
        return 42;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

constexpr const char* CONTROL_CLASS = "ui_test_control";

// Notes each message before passing it on to the control's previous procedure, so a test can
// compare what the object saw with what g_control_saw holds. The log belongs to the test and must
// outlive the object.
class RECORDING_CTRL : public CLCtrl {
public:
    explicit RECORDING_CTRL(std::vector<RECEIVED>* log) : log_(log) {}
    ~RECORDING_CTRL() override = default;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        log_->push_back(RECEIVED{this, message, wParam, lParam});
        return CallPrevious(message, wParam, lParam);
    }
    void SetWindow(HWND hwnd) { window = hwnd; }

private:
    std::vector<RECEIVED>* log_;
};

class ControlTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        WNDCLASSA wc;
        wc.lpfnWndProc = ControlProc;
        wc.lpszClassName = CONTROL_CLASS;
        RegisterClassA(&wc);  // already there after the first test
        g_control_saw.clear();
        top_ = std::make_unique<RECORDING_WND>(&top_log_, nullptr, false, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        control_ = CreateWindowExA(0, CONTROL_CLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, 60, 20, top_->Window(),
                                   reinterpret_cast<HMENU>(uintptr_t{103}), nullptr, nullptr);
        ASSERT_TRUE(control_);
        layer_test::Pump();
        // Drops the messages of creation and of the pump, so that each test finds only what it
        // causes itself.
        g_control_saw.clear();
    }
    void TearDown() override
    {
        top_.reset();
        UiTest::TearDown();
    }
    std::vector<RECEIVED> top_log_;
    std::unique_ptr<RECORDING_WND> top_;
    HWND control_ = nullptr;
};

TEST_F(ControlTest, SubclassedControlReachesTheObjectFirstThenItsOwnProcedure)
{
    std::vector<RECEIVED> log;
    RECORDING_CTRL ctrl(&log);
    // Gives the object a handle by hand, so the later check that Window() is null shows a real
    // change.
    ctrl.SetWindow(control_);
    ASSERT_TRUE(CLCtrl::Subclass(control_, &ctrl));
    EXPECT_FALSE(CLCtrl::Subclass(control_, &ctrl));  // once only
    EXPECT_EQ(GetWindowLongPtrA(control_, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&CLCtrl::Wnd_ProcMain));
    EXPECT_EQ(ctrl.PreviousProcedure(), &ControlProc);

    // The path is Wnd_ProcMain, the object's WndProc, CallPrevious, then ControlProc, whose 42
    // travels back the same way.
    EXPECT_EQ(SendMessageA(control_, WM_USER + 1, 5, 6), 42);  // the object passed on the control's answer
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].message, UINT(WM_USER + 1));
    EXPECT_EQ(log[0].wParam, WPARAM(5));
    // Exactly one entry: the message isn't delivered to the control twice.
    EXPECT_EQ(g_control_saw, std::vector<UINT>{WM_USER + 1});

    // The control's destruction hands it back to its own procedure and releases the object.
    log.clear();
    // Destroying the parent destroys the child control too. The single log entry means that the
    // object gets WM_DESTROY and nothing after it.
    DestroyWindow(top_->Window());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].message, UINT(WM_DESTROY));
    EXPECT_EQ(ctrl.Window(), nullptr);
    EXPECT_EQ(ctrl.SubclassedWindow(), nullptr);
    EXPECT_FALSE(ctrl.IsSubclassed());
    // A beep here would mean that a message still went through the registry after the control had
    // been released.
    EXPECT_EQ(layer_test::BeepCount(), 0);
}

TEST_F(ControlTest, AWindowMissingFromTheRegistryBeepsAndGetsZero)
{
    // Called directly, as the control was never subclassed. The message isn't forwarded either, so
    // ControlProc sees nothing.
    EXPECT_EQ(CLCtrl::Wnd_ProcMain(control_, WM_USER + 1, 0, 0), 0);
    EXPECT_EQ(layer_test::BeepCount(), 1);
    EXPECT_TRUE(g_control_saw.empty());
}

TEST_F(ControlTest, DeletedObjectWhoseControlStillExistsReceivesNothing)
{
    std::vector<RECEIVED> log;
    auto ctrl = std::make_unique<RECORDING_CTRL>(&log);
    ASSERT_TRUE(CLCtrl::Subclass(control_, ctrl.get()));
    // Deleting the object must put ControlProc back, or later messages would still go to
    // Wnd_ProcMain, which no longer has an object for this window.
    ctrl.reset();

    EXPECT_EQ(GetWindowLongPtrA(control_, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&ControlProc));
    EXPECT_EQ(SendMessageA(control_, WM_USER + 1, 0, 0), 42);
    DestroyWindow(top_->Window());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(layer_test::BeepCount(), 0);
    // The destruction still reaches the control's own procedure, now without passing through an
    // object.
    EXPECT_EQ(g_control_saw.back(), UINT(WM_DESTROY));
}

}  // namespace
