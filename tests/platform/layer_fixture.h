#pragma once
// Shared set-up of the window-side platform tests: test mode, one logging window class, and a check
// that the layer reported no failure of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/test_hooks.h"
#include "platform/windows.h"

inline LRESULT CALLBACK LoggingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

constexpr const char* TEST_CLASS = "layer_test_class";

class LayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        layer_test::EnterTestMode();
        WNDCLASSA wc;
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = LoggingProc;
        wc.cbWndExtra = sizeof(void*);
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
        wc.lpszClassName = TEST_CLASS;
        RegisterClassA(&wc);  // already there after the first test
    }
    void TearDown() override
    {
        for (const std::string& f : layer_test::Failures())
            ADD_FAILURE() << "layer: " << f;
        layer_test::EnterTestMode();
    }
    HWND Top(DWORD style = WS_OVERLAPPEDWINDOW, HMENU menu = nullptr, int w = 400, int h = 300)
    {
        return CreateWindowExA(0, TEST_CLASS, "top", style, 100, 50, w, h, nullptr, menu, nullptr, nullptr);
    }
    HWND Child(HWND parent, int x, int y, int w, int h, DWORD style = WS_CHILD | WS_VISIBLE, DWORD ex = 0, int id = 0)
    {
        return CreateWindowExA(ex, TEST_CLASS, "", style, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
    }
    // The messages of one kind that reached hwnd, in order.
    static std::vector<layer_test::LOGGED_MESSAGE> Of(HWND hwnd, UINT msg)
    {
        std::vector<layer_test::LOGGED_MESSAGE> out;
        for (const auto& m : layer_test::MessageLog(hwnd))
            if (m.message == msg)
                out.push_back(m);
        return out;
    }
};
