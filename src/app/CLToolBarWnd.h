#pragma once
// The toolbar window along the top of the frame: a window of the program's own class hosting the
// toolbar control, which it owns. It paints its own background with an etched edge under the menu
// bar and hands the control's button commands on to the frame.
#include "platform/windows.h"
#include "ui/CLWnd.h"

class CLToolbar;

class CLToolBarWnd : public CLWnd {
public:
    // The toolbar window of `frame`: a visible child of class "wndclass_sonabind" at (0, 0), 100 x
    // 20, clipping its siblings and children, with the resources of g_instance. The frame's layout
    // gives it its width later.
    explicit CLToolBarWnd(HWND frame);
    // Base construction with these values (a null instance is the default instance of CLWnd),
    // then: the toolbar control with its twelve entries, the frame (`parent`) as the
    // window receiving the hover help, the tooltips from the frame's menu; the control goes to
    // (0, 3) at the size of its entries and this window takes their height + 6. When the window
    // or the control cannot be made, the object stays without it.
    CLToolBarWnd(HWND parent, const char* class_name, bool quit_on_destroy, const char* title, int x, int y,
                 int width, int height, DWORD style, HMENU menu_or_id, HINSTANCE instance, DWORD ex_style);
    // Deletes the toolbar object, then the base destruction runs.
    ~CLToolBarWnd() override;
    // WM_SIZE and WM_PAINT: default processing, then the background. WM_COMMAND from the toolbar
    // control: sent on to the parent unchanged, answer 0. Everything else: default processing.
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Fills the client area with the button face and draws the etched edge: a button-shadow line
    // along y 0 and a highlight-text line along y 1. Nothing without a window.
    void PaintBackground();

    // The toolbar control object; null only when it could not be made.
    CLToolbar* Toolbar() const { return toolbar; }

private:
    void BuildToolbar(HINSTANCE instance);

    CLToolbar* toolbar = nullptr;
};
