#pragma once
// Shared set-up of the framework tests: test mode, the program's kind of window class served by
// CLWnd::Wnd_Proc, a window object that records what reaches its handler, and a check that the
// layer reported no failure of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/test_hooks.h"
#include "platform/windows.h"
#include "ui/CLWnd.h"
#include "ui/message_loop.h"

constexpr const char* UI_CLASS = "ui_test_class";

// What reached a recording object's own handler: kept outside the object, so that it can be
// read after the object is gone.
struct RECEIVED {
    const void* object = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class RECORDING_WND : public CLWnd {
public:
    RECORDING_WND(std::vector<RECEIVED>* log, HWND parent, bool quit, DWORD style, int id = 0,
                  const char* class_name = UI_CLASS)
        : CLWnd(parent, class_name, quit, "rec", (style & WS_CHILD) ? 0 : 100, (style & WS_CHILD) ? 0 : 50,
                (style & WS_CHILD) ? 100 : 400, (style & WS_CHILD) ? 80 : 300, style,
                reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, 0),
          log_(log)
    {
    }
    ~RECORDING_WND() override = default;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        log_->push_back(RECEIVED{this, message, wParam, lParam});
        return CLWnd::WndProc(message, wParam, lParam);
    }

private:
    std::vector<RECEIVED>* log_;
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        layer_test::EnterTestMode();
        // Registered once per run; later calls fail but still set the default instance.
        RegisterWindowClass(ProgramInstance(), UI_CLASS, nullptr, nullptr,
                            reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1)), nullptr);
        SetFrameWindow(nullptr);
    }
    void TearDown() override
    {
        for (const std::string& f : layer_test::Failures())
            ADD_FAILURE() << "layer: " << f;
        SetFrameWindow(nullptr);
        layer_test::EnterTestMode();
    }
    // The messages of one kind that reached hwnd's procedure, in order.
    static std::vector<layer_test::LOGGED_MESSAGE> Of(HWND hwnd, UINT msg)
    {
        std::vector<layer_test::LOGGED_MESSAGE> out;
        for (const auto& m : layer_test::MessageLog(hwnd))
            if (m.message == msg)
                out.push_back(m);
        return out;
    }
    static std::vector<UINT> Kinds(const std::vector<RECEIVED>& log)
    {
        std::vector<UINT> out;
        for (const RECEIVED& r : log)
            out.push_back(r.message);
        return out;
    }
};
