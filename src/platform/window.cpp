// Window classes, creation and destruction, window longs, geometry, show state, texts and the
// default window procedure.
#include "platform/window_internal.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/dc_target.h"
#include "platform/top_host.h"

namespace layer {
namespace {

// The list owns the classes through unique_ptr, so a WND_CLASS keeps its address when the vector
// grows. Windows hold plain pointers to it in `cls` and rely on that.
std::vector<std::unique_ptr<WND_CLASS>>& Classes()
{
    static std::vector<std::unique_ptr<WND_CLASS>> classes;
    return classes;
}

// Owns each window object, keyed by the number inside its handle. Erasing an entry frees the WND,
// so any list or link that still holds its pointer must be cleaned first, as DestroyWindow does.
std::unordered_map<uintptr_t, std::unique_ptr<WND>>& Windows()
{
    static std::unordered_map<uintptr_t, std::unique_ptr<WND>> windows;
    return windows;
}

// Top-level windows in creation order, not owned. DestroyWindow must take a window out of here
// before its entry in Windows() is erased.
std::vector<WND*>& TopLevels()
{
    static std::vector<WND*> tops;
    return tops;
}

// Handles count up from here and are never reused, so a stale one is never mistaken for a live one.
uintptr_t g_next_handle = 0x10000;

// Only A to Z are folded, so the locale has no influence and the bytes of multi-byte UTF-8
// characters must match exactly.
bool SameNameNoCase(const std::string& a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// A number passed as a name (pointer value below 65536) is refused before the comparison, since
// strlen would read from that address.
WND_CLASS* FindClass(const char* name)
{
    if (!name || IS_INTRESOURCE(name))
        return nullptr;
    for (auto& c : Classes())
        if (SameNameNoCase(c->name, name))
            return c.get();
    return nullptr;
}

int ClientWidth(const WND* w)
{
    RECT r = ClientRectInWindow(w);
    return r.right - r.left;
}

int ClientHeight(const WND* w)
{
    RECT r = ClientRectInWindow(w);
    return r.bottom - r.top;
}

// WM_SIZE goes first, and its handler may destroy the window. That is why `w` is touched again
// only after the handle has been looked up. WM_MOVE carries the corner of the client area, not of
// the window: at (80, 60) with a menu bar 20 high and no client edge it reports (80, 80).
void SendMoveAndSize(WND* w, bool size, bool move)
{
    HWND h = w->handle;
    if (size) {
        WPARAM kind = w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
        SendMessageA(h, WM_SIZE, kind, MAKELPARAM(ClientWidth(w), ClientHeight(w)));
    }
    if (move && FromHandle(h)) {
        RECT c = ClientRectInWindow(w);
        int x = w->x + c.left, y = w->y + c.top;
        SendMessageA(h, WM_MOVE, 0, MAKELPARAM(x, y));
    }
}

// Marks the area the window covers according to its stored geometry, so a caller that moves the
// window must call this before it stores the new position. Top-level windows have nothing beneath
// them here.
void InvalidateParentArea(WND* w)
{
    if (!w->parent)
        return;
    RECT r{w->x, w->y, w->x + w->w, w->y + w->h};
    InvalidateRect(w->parent->handle, &r, TRUE);
}

// The window itself comes first, then each child followed directly by its own subtree.
// EnumChildWindows counts on the root being at index 0.
void CollectPreOrder(WND* w, std::vector<WND*>* out)
{
    out->push_back(w);
    for (WND* c : w->children)
        CollectPreOrder(c, out);
}

// Test mode gets a fixed size so that results do not depend on the display. The edges are built as
// left + width because QRect::right() is one less than the exclusive edge a RECT needs.
RECT ScreenRect()
{
    if (TestMode() || !QApplication::primaryScreen())
        return RECT{0, 0, 1024, 768};
    QRect g = QApplication::primaryScreen()->availableGeometry();
    return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

// Window edges are kept as x + width; bounding both keeps every such sum inside int, and no
// window may ask for a surface wider or higher than a display server can show.
constexpr int POSITION_LIMIT = 1 << 24;
constexpr int SIZE_LIMIT = 32767;

// With a position of at most 16777216 and a size of at most 32767, the far edge is at most
// 16809983, well inside int.
int BoundPosition(int v) { return std::clamp(v, -POSITION_LIMIT, POSITION_LIMIT); }
// A negative size becomes 0, so the window rectangle is never inverted.
int BoundSize(int v) { return std::clamp(v, 0, SIZE_LIMIT); }

// Applies a new geometry (coordinates as the window keeps them) and sends what a change implies.
void ApplyGeometry(WND* w, int x, int y, int width, int height, bool redraw)
{
    x = BoundPosition(x);
    y = BoundPosition(y);
    width = BoundSize(width);
    height = BoundSize(height);
    bool cut = false;
    if (!w->parent) {
        // Each top-level window is backed by an image of its size: one larger than the screens
        // would cost memory for pixels nobody can see (32767 x 32767 is 4 GB).
        const SIZE extent = DesktopExtent();
        // On a desktop of 1920 x 1080 a request for 5000 x 800 becomes 1920 x 800. `cut` remembers
        // this, because the result may equal the stored size although the Qt window has a
        // different one.
        cut = width > extent.cx || height > extent.cy;
        width = std::min<int>(width, extent.cx);
        height = std::min<int>(height, extent.cy);
    }
    // The comparison uses the bounded values, so repeating an out-of-range request counts as no
    // change and sends no messages.
    bool moved = x != w->x || y != w->y;
    bool sized = width != w->w || height != w->h;
    if (!moved && !sized) {
        // The display server sized the Qt window past the screens: it goes back to the size
        // kept, or Qt would hold a picture of the whole of it.
        if (cut && w->host)
            w->host->SyncGeometry();
        return;
    }
    // The old client size and the old area in the parent can only be taken while the previous
    // geometry is still stored.
    int old_cw = ClientWidth(w), old_ch = ClientHeight(w);
    if (redraw)
        InvalidateParentArea(w);
    w->x = x;
    w->y = y;
    w->w = width;
    w->h = height;
    if (w->host)
        w->host->SyncGeometry();
    if (sized) {
        ResizeSurface(w);
        DrawNonClient(w);
        InvalidateWhole(w, true);
    }
    // The handle is kept apart because a WM_SIZE or WM_MOVE handler may free `w`; each later step
    // looks the handle up before using the pointer.
    HWND h = w->handle;
    // WM_SIZE depends on the client area, not on the outer size. Until `created` is set nothing is
    // sent, so resizing from within WM_CREATE stays silent.
    bool client_sized = ClientWidth(w) != old_cw || ClientHeight(w) != old_ch;
    if (client_sized && w->created)
        SendMoveAndSize(w, true, false);
    if (moved && w->created && FromHandle(h))
        SendMoveAndSize(w, false, true);
    if (FromHandle(h) && w->visible)
        ScheduleScreenUpdate(w);
}

}  // namespace

// The gate from handles to objects: null, unknown and already destroyed handles give null. A
// window in the middle of DestroyWindow is still found until its entry is erased. After any call
// that can run a window procedure, look the handle up again instead of trusting an old pointer.
WND* FromHandle(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    auto& all = Windows();
    auto it = all.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == all.end() ? nullptr : it->second.get();
}

// Follows parent links only. An owned window is itself top-level, so the walk never goes on to its
// owner.
WND* TopLevelOf(WND* w)
{
    while (w && w->parent)
        w = w->parent;
    return w;
}

// A window counts as its own descendant, which EnableWindow needs to drop the focus from the
// disabled window itself.
bool IsDescendant(WND* w, WND* ancestor)
{
    for (; w; w = w->parent)
        if (w == ancestor)
            return true;
    return false;
}

// Returns a copy of the list, so a caller's loop survives windows being added or removed. The
// pointers in the copy do not keep their windows alive.
std::vector<WND*> TopLevelWindows() { return TopLevels(); }

// The client area in the window's own coordinates, after the edge, the menu bar and the shown
// scroll bars. A 200 x 100 window with only a menu bar 20 high gives {0, 20, 200, 100}.
RECT ClientRectInWindow(const WND* w)
{
    int edge = (w->ex_style & WS_EX_CLIENTEDGE) ? CLIENT_EDGE : 0;
    RECT r{edge, edge + w->menu_bar_height, w->w - edge, w->h - edge};
    if (w->vbar.shown)
        r.right -= SCROLL_BAR_SIZE;
    if (w->hbar.shown)
        r.bottom -= SCROLL_BAR_SIZE;
    // A window smaller than its own frame gets an empty client area instead of a negative one, so
    // width and height can be used without checks.
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

// Calls ClientScreenOrigin for the parent, which calls back here, until a top-level window ends
// the recursion. A child at (10, 10) in a window at (80, 60) with a menu bar 20 high and no edge
// starts at (90, 90) on the screen.
POINT WindowScreenOrigin(const WND* w)
{
    if (!w->parent)
        return POINT{w->x, w->y};
    POINT p = ClientScreenOrigin(w->parent);
    return POINT{p.x + w->x, p.y + w->y};
}

POINT ClientScreenOrigin(const WND* w)
{
    POINT p = WindowScreenOrigin(w);
    RECT c = ClientRectInWindow(w);
    return POINT{p.x + c.left, p.y + c.top};
}

// A hidden ancestor hides the whole subtree, while the children keep their own `visible` flags and
// reappear with it. Owners are not considered.
bool IsShowing(const WND* w)
{
    for (; w; w = w->parent)
        if (!w->visible)
            return false;
    return true;
}

// For changes that alter the client area but not the outer size, such as a scroll bar appearing.
// The caller measures the client size before the change and passes it in.
void SendSizeIfChanged(WND* w, int old_client_w, int old_client_h)
{
    if (ClientWidth(w) == old_client_w && ClientHeight(w) == old_client_h)
        return;
    InvalidateWhole(w, true);
    if (w->created)
        SendMoveAndSize(w, true, false);
}

}  // namespace layer

using namespace layer;

ATOM RegisterClassA(const WNDCLASSA* wc)
{
    EnsureLayer();
    if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !wc->lpfnWndProc)
        return 0;
    if (FindClass(wc->lpszClassName))
        return 0;
    auto c = std::make_unique<WND_CLASS>();
    c->name = wc->lpszClassName;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    // Rounds the byte count up to whole pointer-sized slots: with 8-byte slots, 4 bytes give (4 +
    // 7) / 8 = 1 and 9 bytes give 2. A negative count is taken as 0.
    c->extra_slots = (std::max(0, wc->cbWndExtra) + int(sizeof(LONG_PTR)) - 1) / int(sizeof(LONG_PTR));
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    Classes().push_back(std::move(c));
    // The class is already in the list, so the first one gets 0xC001. The value serves as a
    // success result only: FindClass refuses numbers in place of names.
    return static_cast<ATOM>(0xC000 + Classes().size());
}

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param)
{
    EnsureLayer();
    WND_CLASS* cls = FindClass(className);
    if (!cls)
        return nullptr;
    WND* parent_w = FromHandle(parent);
    bool child = (style & WS_CHILD) != 0;
    // A parent being destroyed has already collected the windows to tear down. A child added now
    // would miss that list and be left with a dangling parent pointer.
    if (child && (!parent_w || parent_w->destroying))
        return nullptr;
    if (!child && !ApplicationReady())
        return nullptr;

    auto owned = std::make_unique<WND>();
    WND* w = owned.get();
    w->handle = reinterpret_cast<HWND>(g_next_handle++);
    w->cls = cls;
    w->proc = cls->proc;
    // Visibility lives in `visible`, which starts off, and GetWindowLongPtrA merges it back into
    // the style. The requested WS_VISIBLE is acted on at the very end through ShowWindow.
    w->style = style & ~WS_VISIBLE;
    w->ex_style = exStyle;
    w->text = title ? title : "";
    w->instance = instance;
    w->extra.assign(size_t(cls->extra_slots), 0);
    w->enabled = (style & WS_DISABLED) == 0;
    // CW_USEDEFAULT in x alone decides for both coordinates, and whatever was passed as y is then
    // ignored. Width and height work the same way.
    if (x == CW_USEDEFAULT) {
        x = child ? 0 : (TestMode() ? 40 : 80);
        y = child ? 0 : (TestMode() ? 30 : 60);
    }
    if (width == CW_USEDEFAULT) {
        width = child ? 0 : 640;
        height = child ? 0 : 480;
    }
    w->x = BoundPosition(x);
    w->y = BoundPosition(y);
    w->w = BoundSize(width);
    w->h = BoundSize(height);
    w->normal_rect = RECT{w->x, w->y, w->x + w->w, w->y + w->h};
    // A window made with scroll-bar styles starts with its bars shown over 0..100.
    if (style & WS_HSCROLL)
        w->hbar = SCROLL_BAR{0, 100, 0, true};
    if (style & WS_VSCROLL)
        w->vbar = SCROLL_BAR{0, 100, 0, true};
    // One argument has two meanings: for a child it is the numeric id, for a top-level window the
    // menu handle. Likewise `parent` becomes the owner of a top-level window, raised to the
    // top-level window that contains it.
    if (child) {
        w->parent = parent_w;
        w->id = static_cast<LONG_PTR>(reinterpret_cast<uintptr_t>(menuOrId));
    } else {
        w->owner = parent_w ? TopLevelOf(parent_w) : nullptr;
        w->menu = menuOrId;
    }
    HWND h = w->handle;
    // The window must be registered before WM_CREATE is sent, since SendMessageA and every call
    // made by the handler find it through this map.
    Windows()[reinterpret_cast<uintptr_t>(h)] = std::move(owned);
    if (child)
        parent_w->children.push_back(w);
    else
        TopLevels().push_back(w);

    if (!child) {
        w->host = new TOP_HOST(w);
        ApplyClassIcon(w);
        AttachMenuBar(w);
        w->host->SyncGeometry();
    }
    ResizeSurface(w);
    DrawNonClient(w);

    CREATESTRUCTA cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menuOrId;
    cs.hwndParent = parent;
    cs.cx = w->w;
    cs.cy = w->h;
    cs.x = w->x;
    cs.y = w->y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = title;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // The structure lives on this stack frame, so a handler may use the pointer only during the
    // message. Its style still includes WS_VISIBLE, unlike the stored one.
    LRESULT created = SendMessageA(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
    // The handler may have destroyed its own window, in which case `w` is already freed.
    if (!FromHandle(h))
        return nullptr;
    // A result of -1 refuses the creation. The ordinary destruction path is used, so the handler
    // still gets WM_DESTROY and can release what it had set up.
    if (created == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    w->created = true;
    // A child learns its first size and position here. A top-level window gets them from its first
    // ShowWindow.
    if (child) {
        SendMoveAndSize(w, true, true);
        if (!FromHandle(h))
            return nullptr;
    }
    if (style & WS_VISIBLE)
        ShowWindow(h, SW_SHOW);
    return FromHandle(h) ? h : nullptr;
}

// Works in passes over a list of handles taken at the start: notify, release resources, unlink,
// free. Handles are used because a handler may change the window tree between the steps.
BOOL DestroyWindow(HWND hwnd)
{
    WND* w = FromHandle(hwnd);
    if (!w || w->destroying)
        return FALSE;
    std::vector<WND*> all;
    CollectPreOrder(w, &all);
    std::vector<HWND> handles;
    for (WND* d : all) {
        // The whole subtree is marked before any message goes out. A WM_DESTROY handler that calls
        // DestroyWindow on one of these windows gets FALSE instead of starting a second teardown.
        d->destroying = true;
        handles.push_back(d->handle);
    }
    // Must be read before `visible` is cleared, or the parent would never be asked to repaint the
    // uncovered area.
    bool was_showing = IsShowing(w);
    w->visible = false;
    if (w->host)
        w->host->hide();
    if (was_showing)
        InvalidateParentArea(w);

    // Parent before children, siblings in creation order, while all of them still exist.
    for (HWND h : handles)
        if (FromHandle(h))
            SendMessageA(h, WM_DESTROY, 0, 0);

    for (HWND h : handles) {
        WND* d = FromHandle(h);
        if (!d)
            continue;
        // Timers and input state are released while the object still exists, so neither can refer
        // to a freed window later.
        KillTimersOf(d);
        ForgetWindowInput(d);
        // Only a top-level window has a menu to destroy here. The bar is detached first, while the
        // menu it shows is still valid.
        if (d->menu && !d->parent) {
            DetachMenuBar(d);
            DestroyMenu(d->menu);
            d->menu = nullptr;
        }
    }
    // Only the root has to be unlinked, as the inner child lists vanish with their windows.
    WND* parent = w->parent;
    if (parent) {
        auto& sib = parent->children;
        sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
    } else {
        auto& tops = TopLevels();
        tops.erase(std::remove(tops.begin(), tops.end(), w), tops.end());
        // Windows owned by this one live on without an owner; a kept pointer would dangle.
        for (WND* t : tops)
            if (t->owner == w)
                t->owner = nullptr;
    }
    // Reverse order frees children before their parents.
    for (auto it = handles.rbegin(); it != handles.rend(); ++it) {
        WND* d = FromHandle(*it);
        if (!d)
            continue;
        // deleteLater leaves the Qt object alive until the event loop gets to it, since this code
        // may be running inside one of its events. It is detached first because the WND is freed
        // just below.
        if (d->host) {
            d->host->Detach();
            d->host->deleteLater();
            d->host = nullptr;
        }
        Windows().erase(reinterpret_cast<uintptr_t>(*it));
    }
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return FromHandle(hwnd) ? TRUE : FALSE; }

HWND GetParent(HWND hwnd)
{
    WND* w = FromHandle(hwnd);
    if (!w)
        return nullptr;
    if (w->parent)
        return w->parent->handle;
    return w->owner ? w->owner->handle : nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    WND* w = FromHandle(hwnd);
    return (w && w->parent) ? static_cast<int>(w->id) : 0;
}

// Searches direct children only. With duplicate ids the child created first wins.
HWND GetDlgItem(HWND parent, int id)
{
    WND* p = FromHandle(parent);
    if (!p)
        return nullptr;
    for (WND* c : p->children)
        if (static_cast<int>(c->id) == id)
            return c->handle;
    return nullptr;
}

// Answers two relations, first child and next sibling, both in creation order; any other relation
// gives null.
HWND GetWindow(HWND hwnd, UINT relation)
{
    WND* w = FromHandle(hwnd);
    if (!w)
        return nullptr;
    if (relation == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front()->handle;
    if (relation == GW_HWNDNEXT) {
        const std::vector<WND*>& list = w->parent ? w->parent->children : TopLevels();
        auto it = std::find(list.begin(), list.end(), w);
        if (it != list.end() && ++it != list.end())
            return (*it)->handle;
    }
    return nullptr;
}

// The handles are collected beforehand, so the callback may create or destroy windows: new ones
// are not visited and destroyed ones are skipped. A callback returning FALSE stops the walk, but
// the result is still TRUE.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    WND* p = FromHandle(parent);
    if (!p || !proc)
        return FALSE;
    std::vector<WND*> all;
    CollectPreOrder(p, &all);
    std::vector<HWND> handles;
    for (size_t i = 1; i < all.size(); ++i)
        handles.push_back(all[i]->handle);
    for (HWND h : handles)
        if (FromHandle(h) && !proc(h, lParam))
            break;
    return TRUE;
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index)
{
    WND* w = FromHandle(hwnd);
    if (!w)
        return 0;
    if (index >= 0) {
        // The index is a byte offset: with 8-byte slots, 8 means slot 1, while 4 is misaligned and
        // gives 0.
        size_t slot = size_t(index) / sizeof(LONG_PTR);
        return (index % int(sizeof(LONG_PTR)) == 0 && slot < w->extra.size()) ? w->extra[slot] : 0;
    }
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_ID: return w->id;
    // The live flags are added to the stored style, so the caller sees the current visibility and
    // enabled state.
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style | (w->visible ? WS_VISIBLE : 0) | (w->enabled ? 0 : WS_DISABLED));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->ex_style);
    case GWLP_USERDATA: return w->user_data;
    default: return 0;
    }
}

// Returns the previous value. A 0 can therefore mean a bad handle or index, or simply that the old
// value was 0.
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value)
{
    WND* w = FromHandle(hwnd);
    if (!w)
        return 0;
    LONG_PTR old = GetWindowLongPtrA(hwnd, index);
    if (index >= 0) {
        size_t slot = size_t(index) / sizeof(LONG_PTR);
        if (index % int(sizeof(LONG_PTR)) != 0 || slot >= w->extra.size())
            return 0;
        w->extra[slot] = value;
        return old;
    }
    switch (index) {
    case GWLP_WNDPROC:
        // A null procedure is ignored and the current one stays in place.
        if (value)
            w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_ID: w->id = value; break;
    // Visibility and the enabled state cannot be changed through the style; ShowWindow and
    // EnableWindow do that along with their messages and repainting.
    case GWL_STYLE: w->style = static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_DISABLED); break;
    case GWL_EXSTYLE: w->ex_style = static_cast<DWORD>(value); break;
    case GWLP_USERDATA: w->user_data = value; break;
    default: return 0;
    }
    return old;
}

// Calls exactly the given procedure. A replacement procedure passes messages on to the one it
// replaced this way, as SendMessageA would lead back to the replacement.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!proc)
        return 0;
    return CallProc(proc, hwnd, msg, wParam, lParam);
}

// Runs the window's current procedure directly and returns its result. A stale handle gives 0.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WND* w = FromHandle(hwnd);
    if (!w)
        return 0;
    if (!w->proc)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    return CallProc(w->proc, hwnd, msg, wParam, lParam);
}

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WND* w = FromHandle(hwnd);
    if (!w)
        return 0;
    switch (msg) {
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the command are masked off before the comparison.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (BeginPaint(hwnd, &ps))
            EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        // Returning 0 tells the sender that nothing was erased.
        if (!dc || !w->cls->background)
            return 0;
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, w->cls->background);
        return 1;
    }
    case WM_SETCURSOR:
        ApplyCursorOf(w);
        return TRUE;
    case WM_SETTEXT:
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (w->host)
            w->host->SyncTitle();
        return TRUE;
    case WM_GETTEXT: {
        char* buffer = reinterpret_cast<char*>(lParam);
        int capacity = static_cast<int>(wParam);
        if (!buffer || capacity <= 0)
            return 0;
        // One byte is kept for the NUL: "hello" with a capacity of 4 is stored as "hel" and 3 is
        // returned.
        int n = std::min<int>(capacity - 1, static_cast<int>(w->text.size()));
        std::memcpy(buffer, w->text.data(), size_t(n));
        buffer[n] = '\0';
        return n;
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    default:
        return 0;
    }
}

// The rectangle is cleared before the handle is judged, so a stale handle leaves it empty rather
// than unset. On success its corner is (0, 0).
BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    WND* w = FromHandle(hwnd);
    if (!rect)
        return FALSE;
    *rect = RECT{};
    if (!w)
        return FALSE;
    RECT c = ClientRectInWindow(w);
    *rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    WND* w = FromHandle(hwnd);
    if (!rect)
        return FALSE;
    *rect = RECT{};
    if (!w)
        return FALSE;
    POINT o = WindowScreenOrigin(w);
    *rect = RECT{o.x, o.y, o.x + w->w, o.y + w->h};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point)
{
    WND* w = FromHandle(hwnd);
    if (!w || !point)
        return FALSE;
    POINT o = ClientScreenOrigin(w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point)
{
    WND* w = FromHandle(hwnd);
    if (!w || !point)
        return FALSE;
    POINT o = ClientScreenOrigin(w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

// `repaint` only decides whether the parent redraws the area left behind. A change of size
// repaints the window itself in either case.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    WND* w = FromHandle(hwnd);
    if (!w)
        return FALSE;
    ApplyGeometry(w, x, y, width, height, repaint != FALSE);
    return TRUE;
}

// The second argument is not used, so the stacking order stays as it is.
BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int width, int height, UINT flags)
{
    WND* w = FromHandle(hwnd);
    if (!w)
        return FALSE;
    if (flags & SWP_NOMOVE) {
        x = w->x;
        y = w->y;
    }
    if (flags & SWP_NOSIZE) {
        width = w->w;
        height = w->h;
    }
    // ApplyGeometry returns early when nothing has changed, so a pure frame change has to redraw
    // the frame here.
    if ((flags & SWP_FRAMECHANGED) && x == w->x && y == w->y && width == w->w && height == w->h) {
        DrawNonClient(w);
        ScheduleScreenUpdate(w);
        return TRUE;
    }
    ApplyGeometry(w, x, y, width, height, (flags & SWP_NOREDRAW) == 0);
    return TRUE;
}

BOOL ShowWindow(HWND hwnd, int cmd)
{
    WND* w = FromHandle(hwnd);
    if (!w)
        return FALSE;
    BOOL was_visible = w->visible ? TRUE : FALSE;
    if (cmd == SW_HIDE) {
        if (!w->visible)
            return was_visible;
        w->visible = false;
        if (w->host)
            w->host->hide();
        InvalidateParentArea(w);
        return was_visible;
    }
    HWND h = w->handle;
    if (!w->parent) {
        // The first show reports size and position even if they have not changed, because creation
        // sent neither to a top-level window.
        bool first = !w->shown_once;
        w->shown_once = true;
        int old_cw = ClientWidth(w), old_ch = ClientHeight(w);
        int ox = w->x, oy = w->y;
        // The normal rectangle is saved only on the way into the maximized state. Maximizing again
        // would otherwise overwrite it with the full-screen one and leave nothing to restore.
        if (cmd == SW_SHOWMAXIMIZED && !w->maximized) {
            w->normal_rect = RECT{w->x, w->y, w->x + w->w, w->y + w->h};
            w->maximized = true;
            RECT s = ScreenRect();
            w->x = s.left;
            w->y = s.top;
            w->w = s.right - s.left;
            w->h = s.bottom - s.top;
        } else if ((cmd == SW_RESTORE || cmd == SW_SHOWNORMAL) && w->maximized) {
            w->maximized = false;
            RECT n = w->normal_rect;
            w->x = n.left;
            w->y = n.top;
            w->w = n.right - n.left;
            w->h = n.bottom - n.top;
        }
        w->visible = true;
        w->host->SyncGeometry();
        w->host->ShowHost();
        ResizeSurface(w);
        DrawNonClient(w);
        InvalidateWhole(w, true);
        bool sized = first || ClientWidth(w) != old_cw || ClientHeight(w) != old_ch;
        bool moved = first || w->x != ox || w->y != oy;
        // Either handler may destroy the window, so both steps that follow check the handle first.
        SendMoveAndSize(w, sized, moved);
        if (FromHandle(h))
            Activate(w);
        if (first && !w->owner && FromHandle(h))
            PaintShownWindow(w);
        return was_visible;
    }
    if (w->visible)
        return was_visible;
    w->visible = true;
    InvalidateWhole(w, true);
    ScheduleScreenUpdate(w);
    return was_visible;
}

BOOL IsWindowVisible(HWND hwnd)
{
    WND* w = FromHandle(hwnd);
    return (w && IsShowing(w)) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd)
{
    WND* w = FromHandle(hwnd);
    return (w && w->maximized) ? TRUE : FALSE;
}

// For a maximized window the normal rectangle is the one from before maximizing, so a saved
// placement can bring back the earlier size.
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement)
{
    WND* w = FromHandle(hwnd);
    if (!w || !placement)
        return FALSE;
    placement->flags = 0;
    placement->showCmd = w->maximized ? SW_SHOWMAXIMIZED : (w->visible ? SW_SHOWNORMAL : SW_HIDE);
    placement->ptMinPosition = POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    if (w->maximized || w->parent)
        placement->rcNormalPosition = w->maximized ? w->normal_rect : RECT{w->x, w->y, w->x + w->w, w->y + w->h};
    else
        placement->rcNormalPosition = RECT{w->x, w->y, w->x + w->w, w->y + w->h};
    return TRUE;
}

// The text goes through WM_SETTEXT, so a window procedure can react to it or store it in its own
// way. Null counts as empty text.
BOOL SetWindowTextA(HWND hwnd, const char* text)
{
    if (!FromHandle(hwnd))
        return FALSE;
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, char* buffer, int capacity)
{
    // The buffer is made a valid empty string first, in case the handle is stale or the window
    // procedure writes nothing.
    if (buffer && capacity > 0)
        buffer[0] = '\0';
    if (!FromHandle(hwnd) || !buffer || capacity <= 0)
        return 0;
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, WPARAM(capacity), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd)
{
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// Returns whether the window was disabled before. WM_ENABLE is sent only on a real change.
BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    WND* w = FromHandle(hwnd);
    if (!w)
        return FALSE;
    BOOL was_disabled = w->enabled ? FALSE : TRUE;
    bool now = enable != FALSE;
    if (w->enabled == now)
        return was_disabled;
    w->enabled = now;
    if (w->host)
        w->host->SyncEnabled();
    // Keyboard input must not stay in a disabled subtree, so the focus is cleared if it lies on
    // the window or anywhere below it.
    if (!now) {
        WND* focus = FromHandle(GetFocus());
        if (focus && IsDescendant(focus, w))
            SetFocus(nullptr);
    }
    SendMessageA(hwnd, WM_ENABLE, now ? TRUE : FALSE, 0);
    return was_disabled;
}

// Looks at the window's own flag only; a disabled parent does not count.
BOOL IsWindowEnabled(HWND hwnd)
{
    WND* w = FromHandle(hwnd);
    return (w && w->enabled) ? TRUE : FALSE;
}

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom)
{
    if (!rect)
        return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(RECT* rect) { return SetRect(rect, 0, 0, 0, 0); }

// Null and inverted rectangles count as empty too.
BOOL IsRectEmpty(const RECT* rect)
{
    return (!rect || rect->right <= rect->left || rect->bottom <= rect->top) ? TRUE : FALSE;
}

// The right and bottom edges are outside: in {0, 0, 10, 10} the point (9, 9) is a hit and (10, 9)
// is not.
BOOL PtInRect(const RECT* rect, POINT p)
{
    return (rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom) ? TRUE : FALSE;
}

BOOL OffsetRect(RECT* rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

// Negative values shrink. {0, 0, 10, 10} by -6 becomes {6, 6, 4, 4}, which is inverted and which
// IsRectEmpty reports as empty.
BOOL InflateRect(RECT* rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b)
{
    if (!out || !a || !b)
        return FALSE;
    // The result is built in a local first, so `out` may be the same object as `a` or `b`.
    // Rectangles that only touch, such as {0, 0, 10, 10} and {10, 0, 20, 10}, do not intersect.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *out = RECT{};
        return FALSE;
    }
    *out = r;
    return TRUE;
}

BOOL UnionRect(RECT* out, const RECT* a, const RECT* b)
{
    if (!out || !a || !b)
        return FALSE;
    // An empty input is left out, or its coordinates would stretch the result. Otherwise the
    // bounding rectangle is taken, gap included: {0, 0, 10, 10} and {20, 20, 30, 30} give {0, 0,
    // 30, 30}.
    if (IsRectEmpty(a)) {
        *out = IsRectEmpty(b) ? RECT{} : *b;
    } else if (IsRectEmpty(b)) {
        *out = *a;
    } else {
        *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                    std::max(a->bottom, b->bottom)};
    }
    return IsRectEmpty(out) ? FALSE : TRUE;
}
