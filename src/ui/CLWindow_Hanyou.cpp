/*
 * Adds colour-swatch behaviour to a plain child window. Each message first gets the default
 * processing of CLWnd, whose answer is returned unchanged; a swatch then paints over the result or
 * notifies its parent. Without the swatch behaviour the window acts just like its base.
 */
#include "ui/CLWindow_Hanyou.h"

CLWindow_Hanyou::CLWindow_Hanyou(HWND parent_window, const char* class_name, bool quit, const char* title,
                                 int x, int y, int width, int height, DWORD style, HMENU menu_or_id,
                                 HINSTANCE instance, DWORD ex_style)
    : CLWnd(parent_window, class_name, quit, title, x, y, width, height, style, menu_or_id, instance, ex_style)
{
}

CLWindow_Hanyou::~CLWindow_Hanyou() = default;

LRESULT CLWindow_Hanyou::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        LRESULT result = CLWnd::WndProc(message, wParam, lParam);
        if (behaviour == BEHAVIOUR_SWATCH) {
            // The default processing has ended the paint; the fill goes straight onto the window.
            if (HDC dc = GetDC(window)) {
                RECT client;
                GetClientRect(window, &client);
                // Made anew for each paint, so a changed colour shows at the next WM_PAINT, and
                // deleted at once so that no brush piles up.
                if (HBRUSH brush = CreateSolidBrush(colour)) {
                    FillRect(dc, &client, brush);
                    DeleteObject(brush);
                }
                ReleaseDC(window, dc);
            }
        }
        return result;
    }
    case WM_LBUTTONDOWN: {
        LRESULT result = CLWnd::WndProc(message, wParam, lParam);
        // The high word 0 equals BN_CLICKED, so the parent can treat a swatch like a button. The
        // call returns only when the parent is done.
        if (behaviour == BEHAVIOUR_SWATCH)
            SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), 0),
                         reinterpret_cast<LPARAM>(window));
        return result;
    }
    default:
        return CLWnd::WndProc(message, wParam, lParam);
    }
}
