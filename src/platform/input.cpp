// Mouse routing, capture, focus and activation, key states and cursors.
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <map>

#include "platform/test_hooks.h"
#include "platform/top_host.h"
#include "platform/window_internal.h"

namespace layer {
namespace {

// Turns raw keyboard and mouse input into window messages and keeps the capture, focus,
// activation, key and cursor state behind the matching Win32 calls. All of it sits in one
// INPUT_STATE reached through S(). ResolveInput sends keys to the focus window, or failing that
// the active one, and mouse input to the capture window, or failing that the one WindowAt finds.
// Windows are held as handles, which are checked with FromHandle before use. SetAsyncKeyDown feeds
// async_keys, while sync_keys follows the key events as ResolveInput handles them.
struct INPUT_STATE {
    HWND capture = nullptr;
    HWND focus = nullptr;
    HWND active = nullptr;
    POINT cursor_pos;
    bool async_keys[256] = {};
    bool sync_keys[256] = {};
    HCURSOR cursor = nullptr;
    std::vector<HCURSOR> cursor_history;
    std::map<int, int> async_after_polls;  // vk -> polls left before it reads as down
    // Starts far enough back that the first poll pumps at once even if the clock starts at 0: 0 -
    // (-1000) is over the 20 ms limit.
    int64_t last_busy_pump = -1000;
    bool override_cursor = false;
    bool window_system_input = false;
};

INPUT_STATE& S()
{
    static INPUT_STATE s;
    return s;
}

// Cursor handles are this base plus the standard cursor number, not pointers: 32513 becomes
// 0x7f007f01. ApplyQtCursor subtracts the base again, so both places must agree.
constexpr uintptr_t CURSOR_BASE = 0x7f000000;

// Right and bottom edges are excluded, so of two windows that touch, only one claims a point on
// the shared edge.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

bool EnabledChain(const WND* w)
{
    for (; w; w = w->parent)
        if (!w->enabled)
            return false;
    return true;
}

// The deepest visible window under a screen point: later top-levels and later siblings lie above.
WND* WindowAt(POINT screen)
{
    std::vector<WND*> tops = TopLevelWindows();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        WND* w = *it;
        if (!w->visible || w->destroying)
            continue;
        RECT r{w->x, w->y, w->x + w->w, w->y + w->h};
        if (!Inside(r, screen))
            continue;
        // Goes down one level per turn. A point outside the client area of w belongs to its frame
        // or bars, so w itself is the answer and its children are not tried; child rectangles are
        // relative to the parent's client origin, hence pc. Disabled windows are found too, and
        // ResolveInput then drops the input rather than passing it to a window beneath.
        for (;;) {
            POINT c = ClientScreenOrigin(w);
            RECT cr = ClientRectInWindow(w);
            POINT pc{screen.x - c.x, screen.y - c.y};
            if (pc.x < 0 || pc.y < 0 || pc.x >= cr.right - cr.left || pc.y >= cr.bottom - cr.top)
                return w;
            WND* hit = nullptr;
            for (auto ch = w->children.rbegin(); ch != w->children.rend(); ++ch) {
                WND* k = *ch;
                if (k->visible && !k->destroying && Inside(RECT{k->x, k->y, k->x + k->w, k->y + k->h}, pc)) {
                    hit = k;
                    break;
                }
            }
            if (!hit)
                return w;
            w = hit;
        }
    }
    return nullptr;
}

// Button bits come from async_keys, which ResolveInput does not write, so a press shows its own
// button only if SetAsyncKeyDown ran first. Shift and Control come from the event itself.
WPARAM MouseKeys(const RAW_INPUT& in)
{
    WPARAM k = 0;
    if (S().async_keys[VK_LBUTTON])
        k |= MK_LBUTTON;
    if (S().async_keys[VK_RBUTTON])
        k |= MK_RBUTTON;
    if (in.shift)
        k |= MK_SHIFT;
    if (in.control)
        k |= MK_CONTROL;
    return k;
}

void ApplyQtCursor(HCURSOR c)
{
    if (TestMode() || !ApplicationReady())
        return;
    uintptr_t id = reinterpret_cast<uintptr_t>(c) - CURSOR_BASE;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (id) {
    case 32513: shape = Qt::IBeamCursor; break;
    case 32514: shape = Qt::WaitCursor; break;
    case 32515: shape = Qt::CrossCursor; break;
    case 32644: shape = Qt::SizeHorCursor; break;
    case 32645: shape = Qt::SizeVerCursor; break;
    case 32646: shape = Qt::SizeAllCursor; break;
    case 32648: shape = Qt::ForbiddenCursor; break;
    default: break;
    }
    // The wait cursor must show during commands that run without the event loop.
    if (shape == Qt::WaitCursor) {
        // Qt stacks override cursors, so the flag lets at most one be pushed; the next cursor that
        // is not the wait cursor pops it before setting the shape on the hosts.
        if (!S().override_cursor)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        S().override_cursor = true;
        QGuiApplication::sync();
        return;
    }
    if (S().override_cursor) {
        QApplication::restoreOverrideCursor();
        S().override_cursor = false;
    }
    for (WND* t : TopLevelWindows())
        if (t->host)
            t->host->setCursor(shape);
}

}  // namespace

void SetAsyncKeyDown(int vk, bool down)
{
    if (vk > 0 && vk < 256)
        S().async_keys[vk] = down;
}

bool WindowSystemInput() { return S().window_system_input; }

void ApplyCursorOf(WND* w)
{
    if (w && w->cls && w->cls->cursor)
        SetCursor(w->cls->cursor);
}

void Activate(WND* top)
{
    if (!top)
        return;
    HWND h = top->handle;
    S().active = h;
    if (top->host && !TestMode()) {
        top->host->raise();
        top->host->activateWindow();
        top->host->setFocus();
        // Without a window manager nothing keeps a modal box above the window it belongs to:
        // raising that window must not bury the box the user has to answer.
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != top->host && modal->isVisible())
            modal->raise();
    }
    WND* focus = FromHandle(S().focus);
    // Focus already inside this top-level stays where it is, so activating a window again does not
    // take the focus from its child control.
    if (!focus || TopLevelOf(focus) != top)
        SetFocus(h);
}

// Clears state without sending messages. Activation passes to the owner, if there is one, so
// closing an owned window leaves its owner active.
void ForgetWindowInput(WND* w)
{
    auto& s = S();
    if (s.capture == w->handle)
        s.capture = nullptr;
    if (s.focus == w->handle)
        s.focus = nullptr;
    if (s.active == w->handle)
        s.active = w->owner ? w->owner->handle : nullptr;
}

// Fills msg and returns true when the input becomes a message; false means it was used up or
// dropped, though key and pointer state may have changed all the same.
bool ResolveInput(const RAW_INPUT& in, MSG* msg)
{
    auto& s = S();
    if (in.kind == INPUT_KIND::KEY_DOWN || in.kind == INPUT_KIND::KEY_UP) {
        bool down = in.kind == INPUT_KIND::KEY_DOWN;
        if (in.vk > 0 && in.vk < 256)
            s.sync_keys[in.vk] = down;
        // Runs after the plain table write and overrides it for the modifiers. Any key event
        // refreshes all three, and the second half covers a modifier's own press when the event's
        // flag does not include it yet.
        s.sync_keys[VK_SHIFT] = in.shift || (in.vk == VK_SHIFT && down);
        s.sync_keys[VK_CONTROL] = in.control || (in.vk == VK_CONTROL && down);
        s.sync_keys[VK_MENU] = in.alt || (in.vk == VK_MENU && down);
        WND* target = FromHandle(s.focus);
        if (!target)
            target = FromHandle(s.active);
        if (!target || !EnabledChain(target) || !EnabledChain(TopLevelOf(target)))
            return false;
        bool sys = in.alt || in.vk == VK_MENU;
        msg->hwnd = target->handle;
        msg->message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        msg->wParam = WPARAM(in.vk);
        // Repeat count 1 in the low bits, bit 29 for Alt, bit 30 for a key that was already down,
        // bit 31 for a release. An auto-repeated press gives 0x40000001, a release without Alt
        // 0xC0000001.
        LPARAM lp = 1;
        if (in.alt)
            lp |= LPARAM(1) << 29;
        if (in.repeat || !down)
            lp |= LPARAM(1) << 30;
        if (!down)
            lp |= LPARAM(1u << 31);
        msg->lParam = lp;
        return true;
    }

    // Recorded before any return below, so GetCursorPos in test mode knows the position even when
    // no message results.
    s.cursor_pos = in.screen;
    // While a scroll bar is being dragged, all mouse input ends here, presses and wheel turns
    // included.
    if (ScrollGestureActive()) {
        if (in.kind == INPUT_KIND::MOVE)
            ScrollGestureMove(in.screen);
        else if (in.kind == INPUT_KIND::RELEASE)
            ScrollGestureEnd(in.screen);
        return false;
    }
    // A capture window skips the hit test, the enabled checks and the class cursor, and so gets
    // input from outside its own area. A stale capture handle falls back to the hit test.
    WND* target = FromHandle(s.capture);
    bool captured = target != nullptr;
    if (!target) {
        target = WindowAt(in.screen);
        if (!target || !EnabledChain(target) || !EnabledChain(TopLevelOf(target)))
            return false;
        POINT o = WindowScreenOrigin(target);
        POINT in_window{in.screen.x - o.x, in.screen.y - o.y};
        NC_PART part = HitPart(target, in_window);
        if (in.kind == INPUT_KIND::WHEEL) {
            // The wheel turns the window under the pointer, over its bars as well.
            if (part == NC_PART::NONE)
                return false;
        } else {
            if (part == NC_PART::HSCROLL || part == NC_PART::VSCROLL) {
                if (in.kind == INPUT_KIND::PRESS && in.button == 1)
                    ScrollGestureBegin(target, part == NC_PART::HSCROLL ? SB_HORZ : SB_VERT, in_window);
                return false;
            }
            if (part != NC_PART::CLIENT)
                return false;
            if (in.kind == INPUT_KIND::MOVE)
                ApplyCursorOf(target);
        }
    }
    (void)captured;
    if (in.kind == INPUT_KIND::WHEEL) {
        msg->hwnd = target->handle;
        msg->message = in.horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL;
        // The delta is clamped to 16 bits and sits in the high word as two's complement: -120 with
        // Control held gives 0xFF880008.
        msg->wParam = MAKEWPARAM(WORD(MouseKeys(in)), WORD(int16_t(std::clamp(in.wheel, -32768, 32767))));
        // Wheel messages carry screen coordinates, unlike the other mouse messages below, which
        // are relative to the client area.
        msg->lParam = MAKELPARAM(in.screen.x & 0xFFFF, in.screen.y & 0xFFFF);
        return true;
    }
    POINT c = ClientScreenOrigin(target);
    int x = in.screen.x - c.x, y = in.screen.y - c.y;
    msg->hwnd = target->handle;
    switch (in.kind) {
    case INPUT_KIND::MOVE: msg->message = WM_MOUSEMOVE; break;
    case INPUT_KIND::PRESS: msg->message = in.button == 2 ? WM_RBUTTONDOWN : WM_LBUTTONDOWN; break;
    default: msg->message = in.button == 2 ? WM_RBUTTONUP : WM_LBUTTONUP; break;
    }
    msg->wParam = MouseKeys(in);
    // Each coordinate is cut to 16 bits: points left of or above the client area read as negative.
    msg->lParam = MAKELPARAM(x & 0xFFFF, y & 0xFFFF);
    return true;
}

}  // namespace layer

using namespace layer;

// A null or stale hwnd leaves the current capture in place; only ReleaseCapture drops it on
// request.
HWND SetCapture(HWND hwnd)
{
    HWND prev = FromHandle(S().capture) ? S().capture : nullptr;
    if (FromHandle(hwnd))
        S().capture = hwnd;
    return prev;
}

BOOL ReleaseCapture()
{
    S().capture = nullptr;
    return TRUE;
}

HWND GetCapture() { return FromHandle(S().capture) ? S().capture : nullptr; }

// Returns the previous focus window, but null also when the target is stale, being destroyed or
// disabled. The new state is stored before any message goes out, so a WM_KILLFOCUS handler calling
// GetFocus already sees the new window.
HWND SetFocus(HWND hwnd)
{
    auto& s = S();
    HWND prev = FromHandle(s.focus) ? s.focus : nullptr;
    if (!hwnd) {
        s.focus = nullptr;
        if (prev)
            SendMessageA(prev, WM_KILLFOCUS, 0, 0);
        return prev;
    }
    WND* w = FromHandle(hwnd);
    if (!w || w->destroying || !EnabledChain(w))
        return nullptr;
    if (hwnd == prev)
        return prev;
    s.focus = hwnd;
    if (!w->parent || TopLevelOf(w)->handle != s.active)
        s.active = TopLevelOf(w)->handle;
    if (prev)
        SendMessageA(prev, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have destroyed this window or moved the focus on; then
    // WM_SETFOCUS must not be sent.
    if (FromHandle(hwnd) && s.focus == hwnd)
        SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(prev), 0);
    return prev;
}

HWND GetFocus() { return FromHandle(S().focus) ? S().focus : nullptr; }

HWND GetActiveWindow() { return FromHandle(S().active) ? S().active : nullptr; }

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    if (TestMode() || !ApplicationReady()) {
        *point = S().cursor_pos;
    } else {
        QPoint p = QCursor::pos();
        *point = POINT{p.x(), p.y()};
    }
    return TRUE;
}

HCURSOR LoadCursorA(HINSTANCE instance, const char* name)
{
    if (instance || !IS_INTRESOURCE(name))
        return nullptr;
    WORD id = LOWORD(reinterpret_cast<uintptr_t>(name));
    switch (id) {
    case 32512: case 32513: case 32514: case 32515: case 32644: case 32645: case 32646: case 32648:
        return reinterpret_cast<HCURSOR>(CURSOR_BASE + id);
    default:
        return nullptr;
    }
}

HCURSOR SetCursor(HCURSOR cursor)
{
    auto& s = S();
    HCURSOR prev = s.cursor;
    // ResolveInput applies the class cursor on every move over a client area, so this early return
    // spares Qt the repeated calls and keeps repeats out of the history.
    if (cursor == prev)
        return prev;
    s.cursor = cursor;
    if (TestMode())
        s.cursor_history.push_back(cursor);
    ApplyQtCursor(cursor);
    return prev;
}

SHORT GetAsyncKeyState(int vk)
{
    if (vk <= 0 || vk >= 256)
        return 0;
    auto& s = S();
    if (TestMode()) {
        auto it = s.async_after_polls.find(vk);
        if (it != s.async_after_polls.end()) {
            // With 2 polls set, the first call leaves 1 and the key still reads as up; the second
            // reaches 0, and the key reads as down from that same call on.
            if (--it->second <= 0) {
                s.async_keys[vk] = true;
                s.async_after_polls.erase(it);
            }
        }
        if (s.window_system_input)
            layer_test::BusyPump();
    } else if (ApplicationReady()) {
        // Long commands poll this in tight loops: take in Qt's input only now and then.
        int64_t now = NowMs();
        if (now - s.last_busy_pump >= 20) {
            // Stamped before pumping, so a poll made from inside the pump does not at once start
            // another.
            s.last_busy_pump = now;
            layer_test::BusyPump();
        }
        // Control is asked of Qt directly and skips async_keys; other keys use the table.
        if (vk == VK_CONTROL)
            return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) ? SHORT(0x8000) : 0;
    }
    return s.async_keys[vk] ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetKeyState(int vk)
{
    if (vk <= 0 || vk >= 256)
        return 0;
    // Mouse buttons are read from async_keys because ResolveInput writes sync_keys for key events
    // only. No toggle bit is reported for any key.
    if (vk == VK_LBUTTON || vk == VK_RBUTTON)
        return S().async_keys[vk] ? static_cast<SHORT>(0x8000) : 0;
    return S().sync_keys[vk] ? static_cast<SHORT>(0x8000) : 0;
}

namespace layer_test {

// override_cursor keeps its value: it records an override pushed onto Qt, which is not popped
// here.
void ResetInputState()
{
    auto& s = S();
    s.capture = s.focus = s.active = nullptr;
    s.cursor_pos = POINT{};
    for (bool& k : s.async_keys)
        k = false;
    for (bool& k : s.sync_keys)
        k = false;
    s.cursor = nullptr;
    s.cursor_history.clear();
    s.async_after_polls.clear();
    s.window_system_input = false;
}

void SetAsyncKey(int vk, bool down) { SetAsyncKeyDown(vk, down); }

// The key is set to up first, so it reads as up until the countdown ends. Only GetAsyncKeyState in
// test mode counts polls.
void AsyncKeyDownAfterPolls(int vk, int polls)
{
    SetAsyncKeyDown(vk, false);
    S().async_after_polls[vk] = polls;
}

// Changes the recorded position only and sends no message; the next mouse input overwrites it.
void SetCursorPos(POINT screen) { S().cursor_pos = screen; }

void UseWindowSystemInput(bool on) { S().window_system_input = on; }

HCURSOR CurrentCursor() { return S().cursor; }

std::vector<HCURSOR> CursorHistory() { return S().cursor_history; }

}  // namespace layer_test
