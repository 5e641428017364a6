#pragma once
// Platform-internal: the window objects behind HWNDs, the queue and the Qt hosts of top-level
// windows. Shared by the layer's window, queue, paint, input, scroll-bar and menu code (and by the
// dialog manager built on them).
#include <QImage>
#include <QRegion>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/windows.h"

class QWidget;
class TOP_HOST;

class QPainter;

namespace layer {

struct WND_CLASS {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int extra_slots = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
};

struct SCROLL_BAR {
    int min = 0;
    int max = 0;
    int pos = 0;
    bool shown = false;
};

constexpr int SCROLL_BAR_SIZE = 16;  // thickness of a window scroll bar, and its arrow buttons' length
constexpr int CLIENT_EDGE = 2;       // WS_EX_CLIENTEDGE, each side

struct WND {
    HWND handle = nullptr;
    WND_CLASS* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD ex_style = 0;
    WND* parent = nullptr;  // children only
    WND* owner = nullptr;   // owned top-level windows (dialogs)
    std::vector<WND*> children;  // creation order; later ones lie above
    // Children: relative to the parent's client area; top-level: screen coordinates.
    int x = 0, y = 0, w = 0, h = 0;
    std::string text;
    LONG_PTR id = 0;
    HINSTANCE instance = nullptr;
    std::vector<LONG_PTR> extra;
    LONG_PTR user_data = 0;
    bool visible = false;
    bool enabled = true;
    bool created = false;     // WM_CREATE has returned
    bool destroying = false;  // DestroyWindow has begun
    bool shown_once = false;  // a top-level's first show sends WM_SIZE/WM_MOVE
    bool maximized = false;
    RECT normal_rect;  // the restored rectangle of a top-level window
    QImage surface;    // window-sized, retained; a view of surface_store, whose rows it shares
    // Room for the surface, kept across resizes and grown with a margin, so that a window being
    // resized step by step is not given new memory at every step.
    QImage surface_store;
    QRegion update;    // client coordinates
    bool erase_pending = false;
    SCROLL_BAR hbar, vbar;
    HMENU menu = nullptr;          // a top-level's menu bar
    int menu_bar_height = 0;
    TOP_HOST* host = nullptr;      // the Qt window of a top-level window
    bool screen_stale = false;     // a top-level's screen update held back (HoldScreenUpdates)
    QWidget* control = nullptr;    // the Qt widget of a Qt-backed control, if any
};

// Handles to objects; null for NULL, stale or destroyed handles.
WND* FromHandle(HWND hwnd);
WND* TopLevelOf(WND* w);
bool IsDescendant(WND* w, WND* ancestor);  // w == ancestor counts
std::vector<WND*> TopLevelWindows();        // creation order

// Geometry in the window's own coordinates (origin at its top-left, non-client included).
RECT ClientRectInWindow(const WND* w);
// Window origin in screen coordinates, and client origin in screen coordinates.
POINT WindowScreenOrigin(const WND* w);
POINT ClientScreenOrigin(const WND* w);
bool IsShowing(const WND* w);  // visible, and so are all its ancestors

// The size of the box around every screen: no top-level window grows beyond it, as on the
// desktop a window cannot be sized past its screens.
SIZE DesktopExtent();

// Painting: the surface follows the window size; non-client parts are redrawn by the layer.
void ResizeSurface(WND* w);
void DrawNonClient(WND* w);
void ScheduleScreenUpdate(WND* w);
// While the queue hands out one WM_PAINT after another, the screen updates their drawing asks for
// are held back and made once, when the last has been painted: a window shown whole costs one
// flush of the screen, not one per child. Retrieve holds them while it returns WM_PAINT and
// releases them when it returns anything else or finds nothing to do.
void HoldScreenUpdates();
void ReleaseScreenUpdates();
// Paints every window of a top-level window being shown for the first time before the screen
// shows it, so that its first frame is whole and flushed once, not once per child.
void PaintShownWindow(WND* top);
void InvalidateWhole(WND* w, bool erase);
// Composes the pixels that show the area of w (its window rectangle in window coordinates) into
// out, with w's window origin at (dx, dy): w's surface then its visible descendants.
void ComposeInto(WND* w, QImage* out, int dx, int dy);
// Paints the area (window coordinates) of top-level w as its Qt window shows it: the surfaces of
// the tree, and the face colour wherever the Qt window is larger than the layer's window yet.
void PaintTopLevel(WND* w, QPainter& painter, const QRect& area);
// Client-area changes (scroll bars shown/hidden, resize): sends WM_SIZE when the client size changed.
void SendSizeIfChanged(WND* w, int old_client_w, int old_client_h);

// The queue: run inside GetMessage, before messages are taken (the "sent" path of Qt callbacks).
void QueueNotification(std::function<void()> fn);
void WakeLoop();
int64_t NowMs();  // the layer clock (virtual in test mode)
bool TestMode();
void TestFailure(const std::string& what);
void KillTimersOf(WND* w);

// Every message that reaches a window procedure goes through here (the test log sees it).
LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void Activate(WND* top);
// Paint scheduling for GetMessage: the first showing window with a non-empty update region.
WND* FindWindowToPaint();
bool ApplicationReady();  // a QApplication exists
void EnsureLayer();       // one-time hooks (system colour source, event filter)

// Input, in screen coordinates, queued by the Qt hosts and the test hooks.
enum class INPUT_KIND { MOVE, PRESS, RELEASE, KEY_DOWN, KEY_UP, WHEEL };
struct RAW_INPUT {
    INPUT_KIND kind = INPUT_KIND::MOVE;
    POINT screen;
    int button = 0;  // 1 left, 2 right
    int vk = 0;
    bool repeat = false;
    bool shift = false, control = false, alt = false;
    int wheel = 0;  // WHEEL: the turn in WHEEL_DELTA units (120 a notch)
    bool horizontal = false;
};
void QueueInput(const RAW_INPUT& input);
// Turns one raw input into a message (true) or handles it inside the layer (false).
bool ResolveInput(const RAW_INPUT& input, MSG* msg);
void ForgetWindowInput(WND* w);  // capture, focus, scroll gestures of a window being destroyed
void SetAsyncKeyDown(int vk, bool down);
bool WindowSystemInput();  // a test has asked for Qt's own input (layer_test::UseWindowSystemInput)
void ApplyCursorOf(WND* w);

// Scroll bars: a press in a bar starts a gesture the layer tracks until the release.
enum class NC_PART { NONE, CLIENT, EDGE, HSCROLL, VSCROLL };
NC_PART HitPart(const WND* w, POINT in_window);
void ScrollGestureBegin(WND* w, int bar, POINT in_window);
bool ScrollGestureActive();
void ScrollGestureMove(POINT screen);
void ScrollGestureEnd(POINT screen);
void ScrollGestureRepeat();  // auto-repeat of arrows and shaft, on the layer clock
int64_t ScrollRepeatDeadline();  // when the next repeat is due, or -1
RECT ScrollBarRect(const WND* w, int bar);  // window coordinates; empty when hidden
void DrawScrollBar(WND* w, int bar);

// Menus.
void AttachMenuBar(WND* w);   // builds the Qt menu bar of a top-level window
void DetachMenuBar(WND* w);   // destroys it with the menu
void SendMenuSelect(HWND owner, UINT item, UINT flags, HMENU menu);
void SendMenuClosed(HWND owner);

// System colours, classic values in test mode.
COLORREF SysColor(int index);

// Hooks of the layer's control modules: EnterTestMode runs every registered reset, Retrieve every
// registered poll (each time the loop looks for a message); EnsureLayer registers the built-in
// control classes once per application.
void AddTestModeReset(void (*reset)());
void AddLoopPoll(void (*poll)());
void RunTestModeResets();
void RunLoopPolls();
void RegisterBarControlClasses();
void ApplyClassIcon(WND* w);  // a top-level window shows its class icon as its Qt window icon

}  // namespace layer
