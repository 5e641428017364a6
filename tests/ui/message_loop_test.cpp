// The program's message loop: accelerators from any window under the frame, the lock-key notice
// to the frame, and the quit code.
#include "ui_fixture.h"

#include <algorithm>
#include <memory>

namespace {

constexpr WORD ZOOM_INPUT_OUT = 55549;  // F7 in the program's table

class LoopTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        frame_ = std::make_unique<RECORDING_WND>(&log_, nullptr, true, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        pane_ = std::make_unique<RECORDING_WND>(&log_, frame_->Window(), false, WS_CHILD | WS_VISIBLE);
        inner_ = std::make_unique<RECORDING_WND>(&log_, pane_->Window(), false, WS_CHILD | WS_VISIBLE);
        other_ = std::make_unique<RECORDING_WND>(&log_, nullptr, false, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        const ACCEL table[] = {{FVIRTKEY, VK_F7, ZOOM_INPUT_OUT}};
        accel_ = CreateAcceleratorTableA(table, 1);
        SetFrameWindow(frame_->Window());
        ASSERT_TRUE(AddAccelerator(frame_->Window(), accel_));
        layer_test::Pump();
    }
    void TearDown() override
    {
        other_.reset();
        inner_.reset();
        pane_.reset();
        frame_.reset();
        DestroyAcceleratorTable(accel_);
        UiTest::TearDown();
    }
    // Presses and releases the key in the focus window and runs the program's loop over it; the
    // loop ends when everything is delivered, with the given quit code.
    int PressInLoop(HWND focus, int vk, int quit_code = 5)
    {
        SetFocus(focus);
        layer_test::Pump();
        layer_test::ClearMessageLog();
        layer_test::KeyDown(vk);
        layer_test::KeyUp(vk);
        layer_test::SetIdleHook([quit_code] {
            PostQuitMessage(quit_code);
            layer_test::SetIdleHook(nullptr);
            return true;
        });
        return RunMessageLoop();
    }
    std::vector<RECEIVED> log_;
    std::unique_ptr<RECORDING_WND> frame_, pane_, inner_, other_;
    HACCEL accel_ = nullptr;
};

TEST_F(LoopTest, AcceleratorFromAnyWindowUnderTheFrameReachesTheFrame)
{
    struct {
        const char* label;
        int which;  // 0 pane, 1 grandchild, 2 an unrelated top-level window
        int vk;
        bool translated;
    } const cases[] = {
        {"F7 in a pane", 0, VK_F7, true},
        {"F7 in a child of a pane", 1, VK_F7, true},
        {"F9 has no entry", 0, VK_F9, false},
        {"F7 outside the frame", 2, VK_F7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        HWND focus = c.which == 0 ? pane_->Window() : c.which == 1 ? inner_->Window() : other_->Window();
        EXPECT_EQ(PressInLoop(focus, c.vk), 5);
        auto commands = Of(frame_->Window(), WM_COMMAND);
        auto keys = Of(focus, WM_KEYDOWN);
        if (c.translated) {
            ASSERT_EQ(commands.size(), 1u);
            EXPECT_EQ(commands[0].wParam, MAKEWPARAM(ZOOM_INPUT_OUT, 1));
            EXPECT_TRUE(keys.empty());
        } else {
            EXPECT_TRUE(commands.empty());
            ASSERT_EQ(keys.size(), 1u);
            EXPECT_EQ(keys[0].wParam, WPARAM(c.vk));
        }
    }
}

TEST_F(LoopTest, LockKeysNotifyTheFrameAfterTheKeyItself)
{
    struct {
        const char* label;
        int vk;
        bool notice;
    } const cases[] = {
        {"Caps Lock", VK_CAPITAL, true},
        {"Num Lock", VK_NUMLOCK, true},
        {"Insert", VK_INSERT, true},
        {"Scroll Lock", VK_SCROLL, true},
        {"a letter", 'A', false},
        {"an accelerator key", VK_F7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PressInLoop(pane_->Window(), c.vk);
        // The order across windows: the key's own delivery, then the frame's notice (one, for the
        // press; the release brings none).
        std::vector<UINT> seen;
        for (const auto& m : layer_test::MessageLog())
            if ((m.hwnd == pane_->Window() && m.message == WM_KEYDOWN) ||
                (m.hwnd == frame_->Window() && m.message == WM_USER + 2))
                seen.push_back(m.message);
        if (c.notice)
            EXPECT_EQ(seen, (std::vector<UINT>{WM_KEYDOWN, WM_USER + 2}));
        else
            EXPECT_EQ(std::count(seen.begin(), seen.end(), UINT(WM_USER + 2)), 0);
    }
}

TEST_F(LoopTest, LoopReturnsTheCodeOfTheQuitMessage)
{
    EXPECT_EQ(PressInLoop(pane_->Window(), 'A', 0), 0);
    EXPECT_EQ(PressInLoop(pane_->Window(), 'A', 3), 3);
    // The frame's own destruction ends the loop with 0.
    DestroyWindow(frame_->Window());
    EXPECT_EQ(RunMessageLoop(), 0);
}

}  // namespace
