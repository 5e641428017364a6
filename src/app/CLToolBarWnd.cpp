/*
 * Hosts the toolbar control in a strip window: construction creates the control, fills it and then
 * sizes both windows from the button extents. After that the window only reacts to messages,
 * repainting its face and edge after size and paint messages and passing the control's commands to
 * the parent. The toolbar pointer stays null until the control has been created, so command
 * routing tests it first.
 */
#include "app/CLToolBarWnd.h"

#include <new>

#include "app/CLToolbar.h"
#include "app/program_globals.h"
#include "platform/toolbar.h"

namespace {

constexpr int INITIAL_WIDTH = 100;
constexpr int INITIAL_HEIGHT = 20;
// The control sits below the etched edge; the window keeps as much room again under it.
constexpr int CONTROL_TOP = 3;
constexpr int WINDOW_EXTRA_HEIGHT = 6;

}  // namespace

CLToolBarWnd::CLToolBarWnd(HWND frame)
    : CLToolBarWnd(frame, CHILD_WINDOW_CLASS, false, "", 0, 0, INITIAL_WIDTH, INITIAL_HEIGHT,
                   WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, nullptr, g_instance, 0)
{
}

CLToolBarWnd::CLToolBarWnd(HWND parent_window, const char* class_name, bool quit, const char* title, int x, int y,
                           int width, int height, DWORD style, HMENU menu_or_id, HINSTANCE instance,
                           DWORD ex_style)
    : CLWnd(parent_window, class_name, quit, title, x, y, width, height, style, menu_or_id, instance, ex_style)
{
    if (window)
        BuildToolbar(instance ? instance : DefaultInstance());
}

CLToolBarWnd::~CLToolBarWnd()
{
    delete toolbar;
    toolbar = nullptr;
}

void CLToolBarWnd::BuildToolbar(HINSTANCE instance)
{
    auto* made = new (std::nothrow) CLToolbar(window, instance);
    if (!made)
        return;
    if (!made->Create()) {
        delete made;
        return;
    }
    toolbar = made;
    toolbar->AddButtons();
    toolbar->SetNotifyWindow(parent);
    toolbar->BuildTooltips(GetMenu(parent));

    RECT last{};
    // The entry index is zero-based. The last entry's right and bottom edges serve as the
    // control's size, so the buttons must already have been added.
    SendMessageA(toolbar->Window(), TB_GETITEMRECT, WPARAM(CLToolbar::ENTRY_COUNT - 1), reinterpret_cast<LPARAM>(&last));
    MoveWindow(toolbar->Window(), 0, CONTROL_TOP, last.right, last.bottom, TRUE);
    RECT own{};
    GetClientRect(window, &own);
    // The width stays as it is and only the height changes: with buttons ending at y 28 the window
    // becomes 34 high, 3 pixels above the control and 3 below.
    SetWindowPos(window, nullptr, 0, 0, own.right, last.bottom + WINDOW_EXTRA_HEIGHT,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CLToolBarWnd::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
    case WM_PAINT: {
        // Default processing goes first because the background is drawn through GetDC, outside any
        // BeginPaint, and must land on top of what the default drew.
        LRESULT result = CLWnd::WndProc(message, wParam, lParam);
        PaintBackground();
        return result;
    }
    case WM_COMMAND:
        // For a control's command lParam is the control's window handle; menu and accelerator
        // commands carry 0 there and take the default path.
        if (toolbar && toolbar->Window() && reinterpret_cast<HWND>(lParam) == toolbar->Window()) {
            SendMessageA(parent, WM_COMMAND, wParam, lParam);
            return 0;
        }
        return CLWnd::WndProc(message, wParam, lParam);
    default:
        return CLWnd::WndProc(message, wParam, lParam);
    }
}

void CLToolBarWnd::PaintBackground()
{
    if (!window)
        return;
    RECT client;
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    if (!dc)
        return;
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &client, face);
    DeleteObject(face);

    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ previous = SelectObject(dc, shadow);
    MoveToEx(dc, 0, 0, nullptr);
    // LineTo leaves out its end point, so ending at client.right still colours the last pixel
    // column.
    LineTo(dc, client.right, 0);
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_HIGHLIGHTTEXT));
    SelectObject(dc, light);
    MoveToEx(dc, 0, 1, nullptr);
    LineTo(dc, client.right, 1);
    // Puts the original pen back first, since a pen still selected into a DC must not be deleted.
    SelectObject(dc, previous);
    DeleteObject(shadow);
    DeleteObject(light);
    ReleaseDC(window, dc);
}
