#pragma once
// A general-purpose child window; with behaviour 1 it is a colour swatch that fills itself with
// its colour and reports a left press to its parent.
#include "ui/CLWnd.h"

class CLWindow_Hanyou : public CLWnd {
public:
    // Constructed as a CLWnd; the creator then sets behaviour and colour.
    CLWindow_Hanyou(HWND parent, const char* class_name, bool quit_on_destroy, const char* title, int x,
                    int y, int width, int height, DWORD style, HMENU menu_or_id, HINSTANCE instance,
                    DWORD ex_style);
    ~CLWindow_Hanyou() override;
    // As a swatch (behaviour 1): after the default processing, WM_PAINT fills the whole client
    // area with colour, and WM_LBUTTONDOWN sends the parent WM_COMMAND(control id, window).
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int32_t behaviour = 0;  // 1 = colour swatch, anything else = plain window
    COLORREF colour = 0;    // 0x00BBGGRR; repaint the window after changing it

    static constexpr int32_t BEHAVIOUR_SWATCH = 1;
};
