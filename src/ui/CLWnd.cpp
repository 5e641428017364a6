/*
 * Ties windows to C++ objects through a pointer stored in the window itself. The constructor
 * passes the object along with the creation call, Wnd_Proc stores it at WM_CREATE, and later
 * messages go straight to its virtual WndProc. Destruction clears the slot again. A class must be
 * registered through RegisterWindowClass first, as that reserves the slot and sets the instance
 * used by default.
 */
#include "ui/CLWnd.h"

namespace {

// The object slot is the first (and only) extra slot of the program's window classes.
constexpr int OBJECT_SLOT = 0;

HINSTANCE g_default_instance = nullptr;

CLWnd* BoundObject(HWND hwnd)
{
    // The extra bytes of a new window start as zero, so this gives null until WM_CREATE has bound
    // an object.
    return reinterpret_cast<CLWnd*>(GetWindowLongPtrA(hwnd, OBJECT_SLOT));
}

}  // namespace

CLWnd::CLWnd(HWND parent_window, const char* class_name, bool quit, const char* title, int x, int y,
             int width, int height, DWORD style, HMENU menu_or_id, HINSTANCE instance, DWORD ex_style)
    : parent(parent_window), quit_on_destroy(quit), alive(true)
{
    if (!instance)
        instance = g_default_instance;
    window = CreateWindowExA(ex_style, class_name, title, style, x, y, width, height, parent_window,
                             menu_or_id, instance, this);
}

CLWnd::~CLWnd()
{
    // Only CLWnd::WndProc can answer here, since the derived part is already destroyed. For a
    // quit-on-destroy window this posts the quit message; the alive test keeps it from being
    // posted a second time.
    if (alive)
        SendMessageA(window, WM_DESTROY, 0, 0);
    // The window may outlive its object; it must then forget us, or its next message would
    // reach freed memory.
    if (window && BoundObject(window) == this)
        SetWindowLongPtrA(window, OBJECT_SLOT, 0);
}

LRESULT CLWnd::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        alive = false;
        if (quit_on_destroy) {
            PostQuitMessage(0);
            return 0;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK CLWnd::Wnd_Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (CLWnd* object = BoundObject(hwnd))
        return object->WndProc(message, wParam, lParam);
    if (message == WM_CREATE && lParam) {
        auto* object = static_cast<CLWnd*>(reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpCreateParams);
        if (object) {
            // Bound before the handler runs, so that messages sent from within it find the object
            // too.
            SetWindowLongPtrA(hwnd, OBJECT_SLOT, reinterpret_cast<LONG_PTR>(object));
            return object->WndProc(message, wParam, lParam);
        }
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

bool RegisterWindowClass(HINSTANCE instance, const char* class_name, HICON icon, HCURSOR cursor,
                         HBRUSH background, const char* menu_name)
{
    g_default_instance = instance;
    WNDCLASSA wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = CLWnd::Wnd_Proc;
    wc.cbClsExtra = 0;
    // Without these bytes, reading and writing the slot would fail and no window would find its
    // object.
    wc.cbWndExtra = sizeof(CLWnd*);
    wc.hInstance = instance;
    wc.hIcon = icon ? icon : LoadIconA(nullptr, IDI_APPLICATION);
    wc.hCursor = cursor ? cursor : LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszMenuName = menu_name;
    wc.lpszClassName = class_name;
    return RegisterClassA(&wc) != 0;
}

HINSTANCE DefaultInstance() { return g_default_instance; }
