#pragma once
// A frame-like window for the toolbar and status-bar tests: menu 2000 as its menu bar, the status
// bar and the toolbar window as children, a plain pane between them, and the frame's share of the
// work that concerns the two bars (menu help, the status text on WM_USER, the toolbar buttons
// following the menu after every message). It records the commands it receives.
#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "app/CLStatusWindow.h"
#include "app/CLToolBarWnd.h"
#include "app/CLToolbar.h"
#include "app/program_globals.h"
#include "platform/controls_test_hooks.h"
#include "platform/resources.h"
#include "platform/statusbar.h"
#include "platform/test_hooks.h"
#include "platform/toolbar.h"
#include "platform/windows.h"
#include "resources/program_resources.h"
#include "resources/resource_ids.h"
#include "ui/CLWnd.h"

constexpr char BARS_FRAME_CLASS[] = "bars_test_frame";
constexpr char BARS_CHILD_CLASS[] = "wndclass_sonabind";

class BARS_FRAME : public CLWnd {
public:
    BARS_FRAME()
        : CLWnd(nullptr, BARS_FRAME_CLASS, false, "", 100, 50, 630, 400, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                LoadMenuA(g_instance, MAKEINTRESOURCE(MENU_FRAME)), g_instance, 0)
    {
        status = new CLStatusWindow(window, g_instance);
        pane = CreateWindowExA(0, BARS_CHILD_CLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window, nullptr,
                               g_instance, nullptr);
        toolbar = new CLToolBarWnd(window);
    }
    ~BARS_FRAME() override
    {
        delete status;
        delete toolbar;
    }
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        LRESULT result = 0;
        switch (message) {
        case WM_SIZE:
            result = CLWnd::WndProc(message, wParam, lParam);
            Layout();
            break;
        case WM_MENUSELECT:
            result = CLWnd::WndProc(message, wParam, lParam);
            if (status)
                status->ShowMenuHelp(wParam, lParam);
            break;
        case WM_USER:
            if (status)
                status->SetStatusText(reinterpret_cast<const char*>(lParam));
            break;
        case WM_COMMAND:
            commands.push_back({wParam, lParam});
            break;
        default:
            result = CLWnd::WndProc(message, wParam, lParam);
            break;
        }
        if (alive && message != WM_CREATE && toolbar && toolbar->Toolbar() && GetMenu(window))
            toolbar->Toolbar()->SyncButtons(GetMenu(window));
        return result;
    }
    void Layout()
    {
        if (!status || !toolbar || !pane)
            return;
        RECT c, t, s;
        GetClientRect(window, &c);
        GetWindowRect(toolbar->Window(), &t);
        GetWindowRect(status->Window(), &s);
        int th = t.bottom - t.top, sh = s.bottom - s.top;
        MoveWindow(toolbar->Window(), 0, 0, c.right, th, TRUE);
        MoveWindow(pane, 0, th, c.right, c.bottom - sh - th, TRUE);
        MoveWindow(status->Window(), 0, c.bottom - sh, c.right, sh, TRUE);
    }

    struct COMMAND {
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<COMMAND> commands;
    CLStatusWindow* status = nullptr;
    CLToolBarWnd* toolbar = nullptr;
    HWND pane = nullptr;
};

class BarsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        layer_test::EnterTestMode();
        g_instance = ProgramInstance();
        RegisterProgramResources(g_instance);
        // Registered once per run; later calls fail but keep the default instance.
        HBRUSH face = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
        RegisterWindowClass(g_instance, BARS_FRAME_CLASS, nullptr, nullptr, face, nullptr);
        RegisterWindowClass(g_instance, BARS_CHILD_CLASS, nullptr, nullptr, face, nullptr);
        frame_ = new BARS_FRAME;
        ASSERT_TRUE(frame_->Window());
        ShowWindow(frame_->Window(), SW_SHOWDEFAULT);
        layer_test::Pump();
        layer_test::ClearMessageLog();
    }
    void TearDown() override
    {
        if (frame_ && IsWindow(frame_->Window()))
            DestroyWindow(frame_->Window());
        delete frame_;
        frame_ = nullptr;
        for (const std::string& f : layer_test::Failures())
            ADD_FAILURE() << "layer: " << f;
        layer_test::EnterTestMode();
    }

    HWND Frame() const { return frame_->Window(); }
    HWND Status() const { return frame_->status->Window(); }
    CLToolbar* Bar() const { return frame_->toolbar->Toolbar(); }
    HWND Control() const { return Bar()->Window(); }
    HMENU Menu() const { return GetMenu(Frame()); }

    RECT ItemRect(int index) const
    {
        RECT r{};
        EXPECT_TRUE(SendMessageA(Control(), TB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r)));
        return r;
    }
    // A point well inside entry index of the toolbar control.
    POINT Inside(int index) const
    {
        RECT r = ItemRect(index);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void MoveOnControl(POINT p)
    {
        layer_test::MouseMove(Control(), p.x, p.y);
        layer_test::Pump();
    }
    // The flags words of the WM_MENUSELECTs the frame received, in order, with their items.
    std::vector<std::pair<WORD, WORD>> MenuSelects() const
    {
        std::vector<std::pair<WORD, WORD>> out;
        for (const auto& m : layer_test::MessageLog(Frame()))
            if (m.message == WM_MENUSELECT)
                out.push_back({LOWORD(m.wParam), HIWORD(m.wParam)});
        return out;
    }
    // The status bar as shown.
    QImage StatusPicture() const { return layer_test::Grab(Status()); }
    // What a help text painted by hand over the whole status window looks like: the status window's
    // own font, borderless status text one pixel past every side. The bar is repainted afterwards.
    QImage ExpectedHelpPicture(const char* text)
    {
        RECT wr;
        GetWindowRect(Status(), &wr);
        HDC dc = GetWindowDC(Status());
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(Status(), WM_GETFONT, 0, 0)));
        RECT all{-1, -1, wr.right - wr.left + 1, wr.bottom - wr.top + 1};
        DrawStatusTextA(dc, &all, text, SBT_NOBORDERS);
        SelectObject(dc, old);
        ReleaseDC(Status(), dc);
        QImage picture = StatusPicture();
        InvalidateRect(Status(), nullptr, FALSE);
        layer_test::Pump();
        return picture;
    }

    BARS_FRAME* frame_ = nullptr;
};
