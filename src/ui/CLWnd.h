#pragma once
// The base of every window the program creates from its own window classes. Each window keeps its
// object in its one extra slot, so that every message of the window reaches the object's WndProc.
#include "platform/windows.h"

// The window class of every child window of the program: the panes, the main window, the
// toolbar window, the envelope graphs and the colour swatches.
constexpr char CHILD_WINDOW_CLASS[] = "wndclass_sonabind";

class CLWnd {
public:
    // Sets the fields (alive), then creates the window, handing the object itself over as the
    // creation parameter, and keeps the handle. A null instance means the default instance set by
    // RegisterWindowClass. When creation fails the window stays null.
    //
    // The messages sent while this constructor runs (WM_CREATE and, for a child window, its
    // first WM_SIZE and WM_MOVE) reach CLWnd::WndProc, not a derived handler: the derived part of
    // the object does not exist yet. They also come while `window` is still null. A derived
    // class sees every message from the end of its base construction on.
    CLWnd(HWND parent, const char* class_name, bool quit_on_destroy, const char* title, int x, int y,
          int width, int height, DWORD style, HMENU menu_or_id, HINSTANCE instance, DWORD ex_style);
    // When still alive, sends the window the destroy notice (which destroys nothing). Then the
    // window, should it still exist, is unbound: no later message reaches this object.
    virtual ~CLWnd();
    // The default handler: WM_DESTROY clears alive and, for the quit-on-destroy window, posts
    // the quit message with code 0 (answer 0); everything else goes to DefWindowProcA.
    virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);

    CLWnd(const CLWnd&) = delete;
    CLWnd& operator=(const CLWnd&) = delete;

    HWND Window() const { return window; }
    HWND Parent() const { return parent; }
    bool QuitOnDestroy() const { return quit_on_destroy; }
    // Set at construction, cleared when the destroy notice reaches CLWnd::WndProc.
    bool IsAlive() const { return alive; }

    // The window procedure of the program's window classes: the object in the window's slot gets
    // the message; WM_CREATE binds the object given as creation parameter; anything before it
    // goes to DefWindowProcA.
    static LRESULT CALLBACK Wnd_Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    HWND window = nullptr;
    HWND parent = nullptr;
    bool quit_on_destroy = false;
    bool alive = false;
};

// Registers a window class served by CLWnd::Wnd_Proc, with one object slot per window and a
// redraw on horizontal and vertical resizing. A null icon becomes the standard application icon,
// a null cursor the standard arrow. The instance becomes the default instance of CLWnd
// construction, also when the registration itself fails (a class of that name already exists).
bool RegisterWindowClass(HINSTANCE instance, const char* class_name, HICON icon, HCURSOR cursor,
                         HBRUSH background, const char* menu_name);

// The instance last given to RegisterWindowClass; null before.
HINSTANCE DefaultInstance();
