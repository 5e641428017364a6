// Window scroll bars: ranges and positions, drawing in the non-client strip, and the mouse
// gestures that become WM_HSCROLL/WM_VSCROLL codes.
#include <algorithm>

#include "platform/dc_target.h"
#include "platform/window_internal.h"

namespace layer {
namespace {

constexpr int THUMB = SCROLL_BAR_SIZE;  // square thumb, as without a page size
constexpr int REPEAT_DELAY_MS = 400;
constexpr int REPEAT_PERIOD_MS = 100;

// The one mouse gesture in progress, shared by all windows; a null hwnd means there is none. It
// holds a handle, not a WND pointer, because the program's handlers run during a gesture and may
// destroy the window.
struct GESTURE {
    HWND hwnd = nullptr;
    int bar = SB_VERT;
    int code = -1;  // SB_LINE*/SB_PAGE* repeated while held; SB_THUMBTRACK while dragging
    int grab = 0;   // pointer offset inside the thumb
    int track_pos = 0;
    // Time of the next repeated message, or -1 when none is due, as during a thumb drag.
    int64_t next_repeat = -1;
};

GESTURE g_gesture;

SCROLL_BAR* BarOf(WND* w, int bar) { return bar == SB_HORZ ? &w->hbar : (bar == SB_VERT ? &w->vbar : nullptr); }

int Length(const RECT& r, int bar) { return bar == SB_HORZ ? r.right - r.left : r.bottom - r.top; }

// Thumb start along the bar (from the bar's start), or -1 when there is no room for one.
int ThumbStart(const RECT& r, int bar, const SCROLL_BAR& b, int pos)
{
    // The track is the distance the thumb's start can travel. If SCROLL_BAR_SIZE were 16, a bar of
    // 148 would leave 148 - 32 - 16 = 100, and position 25 in the range 0 to 50 would start the
    // thumb at 16 + 100 * 25 / 50 = 66.
    int track = Length(r, bar) - 2 * SCROLL_BAR_SIZE - THUMB;
    if (track < 0 || b.max <= b.min)
        return -1;
    // Widened before subtracting, since max - min can exceed an int.
    int64_t span = int64_t(b.max) - b.min;
    return SCROLL_BAR_SIZE + int(int64_t(track) * (pos - b.min) / span);
}

// Writes straight into the window's surface, in window coordinates, with x1 and y1 excluded.
// Clipping comes first, so a rectangle partly or wholly outside cannot write past the image; one
// left empty draws nothing.
void Fill(WND* w, int x0, int y0, int x1, int y1, COLORREF c)
{
    uint32_t px = PixelOfColor(c);
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, w->surface.width());
    y1 = std::min(y1, w->surface.height());
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(w->surface.scanLine(y));
        for (int x = x0; x < x1; ++x)
            row[x] = px;
    }
}

void RaisedBox(WND* w, int x0, int y0, int x1, int y1)
{
    // The order settles the corners: the dark edges come after the highlights and so own the top
    // right and bottom left pixels. The softer shadow lies one pixel inside the dark one.
    Fill(w, x0, y0, x1, y1, SysColor(COLOR_BTNFACE));
    Fill(w, x0, y0, x1, y0 + 1, SysColor(COLOR_BTNHIGHLIGHT));
    Fill(w, x0, y0, x0 + 1, y1, SysColor(COLOR_BTNHIGHLIGHT));
    Fill(w, x0, y1 - 1, x1, y1, SysColor(COLOR_3DDKSHADOW));
    Fill(w, x1 - 1, y0, x1, y1, SysColor(COLOR_3DDKSHADOW));
    Fill(w, x0 + 1, y1 - 2, x1 - 1, y1 - 1, SysColor(COLOR_BTNSHADOW));
    Fill(w, x1 - 2, y0 + 1, x1 - 1, y1 - 1, SysColor(COLOR_BTNSHADOW));
}

// A small filled triangle pointing in direction dir (0 up, 1 down, 2 left, 3 right).
void Arrow(WND* w, int cx, int cy, int dir)
{
    COLORREF c = SysColor(COLOR_BTNTEXT);
    for (int i = 0; i < 4; ++i) {
        int half = i;
        // Offset of row or column i from the centre. Pointing up, the tip (i = 0, one pixel) is at
        // -2 and the base (i = 3, seven pixels) at +1; pointing down mirrors this, with the tip at
        // +1.
        int a = (dir == 0 || dir == 2) ? (i - 2) : (1 - i);
        if (dir <= 1)
            Fill(w, cx - half, cy + a, cx + half + 1, cy + a + 1, c);
        else
            Fill(w, cx + a, cy - half, cx + a + 1, cy + half + 1, c);
    }
}

void Send(HWND hwnd, int bar, int code, int pos)
{
    UINT msg = bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
    // The code goes in the low word and the position in the high word, so only the low 16 bits of
    // pos reach the handler.
    SendMessageA(hwnd, msg, MAKEWPARAM(code, pos), 0);
}

int Along(POINT p, int bar, const RECT& r) { return bar == SB_HORZ ? p.x - r.left : p.y - r.top; }

void Redraw(WND* w, int bar)
{
    DrawScrollBar(w, bar);
    ScheduleScreenUpdate(w);
}

}  // namespace

// Works in window coordinates and gives an empty rectangle for a hidden bar. With both bars shown
// each stops short of the other, leaving a corner square that belongs to neither. The std::max
// calls keep the rectangle from turning inside out in a tiny window.
RECT ScrollBarRect(const WND* w, int bar)
{
    int edge = (w->ex_style & WS_EX_CLIENTEDGE) ? CLIENT_EDGE : 0;
    int top = edge + w->menu_bar_height;
    if (bar == SB_VERT && w->vbar.shown) {
        int bottom = w->h - edge - (w->hbar.shown ? SCROLL_BAR_SIZE : 0);
        return RECT{w->w - edge - SCROLL_BAR_SIZE, top, w->w - edge, std::max(top, bottom)};
    }
    if (bar == SB_HORZ && w->hbar.shown) {
        int right = w->w - edge - (w->vbar.shown ? SCROLL_BAR_SIZE : 0);
        return RECT{edge, w->h - edge - SCROLL_BAR_SIZE, std::max(edge, right), w->h - edge};
    }
    return RECT{};
}

NC_PART HitPart(const WND* w, POINT p)
{
    RECT c = ClientRectInWindow(w);
    if (p.x >= c.left && p.x < c.right && p.y >= c.top && p.y < c.bottom)
        return NC_PART::CLIENT;
    RECT v = ScrollBarRect(w, SB_VERT), h = ScrollBarRect(w, SB_HORZ);
    if (p.x >= v.left && p.x < v.right && p.y >= v.top && p.y < v.bottom)
        return NC_PART::VSCROLL;
    if (p.x >= h.left && p.x < h.right && p.y >= h.top && p.y < h.bottom)
        return NC_PART::HSCROLL;
    return NC_PART::EDGE;
}

void DrawScrollBar(WND* w, int bar)
{
    SCROLL_BAR* b = BarOf(w, bar);
    if (!b || !b->shown || w->surface.isNull())
        return;
    RECT r = ScrollBarRect(w, bar);
    int len = Length(r, bar);
    bool horz = bar == SB_HORZ;
    Fill(w, r.left, r.top, r.right, r.bottom, SysColor(COLOR_3DLIGHT));
    auto box = [&](int from, int to) {
        if (horz)
            RaisedBox(w, r.left + from, r.top, r.left + to, r.bottom);
        else
            RaisedBox(w, r.left, r.top + from, r.right, r.top + to);
    };
    // In a bar too short for two full buttons they share its length: with a length of 20 and a
    // full size of 16, each gets 10. ThumbStart then finds no room and no thumb is drawn.
    int arrow = std::min(SCROLL_BAR_SIZE, len / 2);
    box(0, arrow);
    box(len - arrow, len);
    int mid = SCROLL_BAR_SIZE / 2;
    if (horz) {
        Arrow(w, r.left + arrow / 2, r.top + mid, 2);
        Arrow(w, r.right - arrow / 2 - 1, r.top + mid, 3);
    } else {
        Arrow(w, r.left + mid, r.top + arrow / 2, 0);
        Arrow(w, r.left + mid, r.bottom - arrow / 2 - 1, 1);
    }
    // During a drag the thumb follows the pointer through track_pos, because b->pos changes only
    // when the program sets the position or range.
    bool dragging = g_gesture.hwnd == w->handle && g_gesture.bar == bar && g_gesture.code == SB_THUMBTRACK;
    int t = ThumbStart(r, bar, *b, dragging ? g_gesture.track_pos : b->pos);
    if (t >= 0)
        box(t, t + THUMB);
}

void ScrollGestureBegin(WND* w, int bar, POINT p)
{
    SCROLL_BAR* b = BarOf(w, bar);
    if (!b || !b->shown)
        return;
    RECT r = ScrollBarRect(w, bar);
    int at = Along(p, bar, r), len = Length(r, bar);
    int thumb = ThumbStart(r, bar, *b, b->pos);
    // Starting from a fresh GESTURE drops leftovers of an earlier one, in particular its
    // next_repeat.
    g_gesture = GESTURE{};
    g_gesture.hwnd = w->handle;
    g_gesture.bar = bar;
    g_gesture.track_pos = b->pos;
    if (at < SCROLL_BAR_SIZE)
        g_gesture.code = SB_LINEUP;
    else if (at >= len - SCROLL_BAR_SIZE)
        g_gesture.code = SB_LINEDOWN;
    else if (thumb >= 0 && at >= thumb && at < thumb + THUMB) {
        // Grabbing the thumb sends nothing until the pointer moves. The offset inside the thumb is
        // kept so that it does not jump to the pointer on the first move.
        g_gesture.code = SB_THUMBTRACK;
        g_gesture.grab = at - thumb;
        Redraw(w, bar);
        return;
    } else if (thumb >= 0 && at < thumb)
        g_gesture.code = SB_PAGEUP;
    else if (thumb >= 0)
        g_gesture.code = SB_PAGEDOWN;
    else {
        // Without a thumb the space between the arrows has no page direction, so the gesture is
        // cancelled and ScrollGestureActive reports none.
        g_gesture.hwnd = nullptr;
        return;
    }
    // The deadline is set before sending, and nothing after the send touches the window or the
    // gesture, as the handler may destroy the one or end the other.
    g_gesture.next_repeat = NowMs() + REPEAT_DELAY_MS;
    Send(w->handle, bar, g_gesture.code, 0);
}

// Also forgets a gesture whose window has been destroyed, so callers need no check of their own.
bool ScrollGestureActive()
{
    if (g_gesture.hwnd && !FromHandle(g_gesture.hwnd))
        g_gesture = GESTURE{};
    return g_gesture.hwnd != nullptr;
}

void ScrollGestureMove(POINT screen)
{
    WND* w = FromHandle(g_gesture.hwnd);
    if (!w || g_gesture.code != SB_THUMBTRACK)
        return;
    SCROLL_BAR* b = BarOf(w, g_gesture.bar);
    RECT r = ScrollBarRect(w, g_gesture.bar);
    POINT o = WindowScreenOrigin(w);
    POINT p{screen.x - o.x, screen.y - o.y};
    int track = Length(r, g_gesture.bar) - 2 * SCROLL_BAR_SIZE - THUMB;
    if (track <= 0)
        return;
    // Taking off the grab offset and the arrow button turns the pointer into the thumb's place on
    // the track. The clamp holds the thumb at an end when the pointer goes beyond it.
    int offset = Along(p, g_gesture.bar, r) - g_gesture.grab - SCROLL_BAR_SIZE;
    offset = std::clamp(offset, 0, track);
    // Adding track before dividing by twice the track rounds to nearest: for track 100, range 0 to
    // 50 and offset 33, (33 * 50 * 2 + 100) / 200 gives 17 for an exact 16.5.
    int64_t span = int64_t(b->max) - b->min;
    // Nearest position to the thumb's place on the track.
    g_gesture.track_pos = b->min + int((offset * span * 2 + track) / (2 * int64_t(track)));
    HWND h = w->handle;
    Send(h, g_gesture.bar, SB_THUMBTRACK, g_gesture.track_pos);
    if ((w = FromHandle(h)))
        Redraw(w, g_gesture.bar);
}

void ScrollGestureEnd(POINT)
{
    // The gesture is cleared before the messages go out, so handlers see it as over and a redraw
    // from inside them uses the bar's own position, not track_pos.
    GESTURE g = g_gesture;
    g_gesture = GESTURE{};
    if (!FromHandle(g.hwnd))
        return;
    if (g.code == SB_THUMBTRACK)
        Send(g.hwnd, g.bar, SB_THUMBPOSITION, g.track_pos);
    Send(g.hwnd, g.bar, SB_ENDSCROLL, 0);
    // The thumb stands where the program put it, whether or not it acted on the gesture.
    if (WND* w = FromHandle(g.hwnd))
        Redraw(w, g.bar);
}

void ScrollGestureRepeat()
{
    if (!ScrollGestureActive() || g_gesture.code == SB_THUMBTRACK || g_gesture.next_repeat < 0)
        return;
    if (NowMs() < g_gesture.next_repeat)
        return;
    // Counted from now rather than from the missed deadline, so a late call sends one message and
    // not a burst to catch up.
    g_gesture.next_repeat = NowMs() + REPEAT_PERIOD_MS;
    Send(g_gesture.hwnd, g_gesture.bar, g_gesture.code, 0);
}

// Tells the caller when ScrollGestureRepeat next has work; -1 means there is nothing to wait for.
int64_t ScrollRepeatDeadline()
{
    if (!ScrollGestureActive() || g_gesture.code == SB_THUMBTRACK)
        return -1;
    return g_gesture.next_repeat;
}

}  // namespace layer

using namespace layer;

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw)
{
    WND* w = FromHandle(hwnd);
    SCROLL_BAR* b = w ? BarOf(w, bar) : nullptr;
    // A reversed range is refused before anything changes; the clamp below needs its limits in
    // order.
    if (!b || maxPos < minPos)
        return FALSE;
    // Must be taken before the bar is shown or hidden, as SendSizeIfChanged compares the new
    // client size with it.
    RECT before = ClientRectInWindow(w);
    b->min = minPos;
    b->max = maxPos;
    b->pos = std::clamp(b->pos, minPos, maxPos);
    // A range of a single position, such as 0 to 0, hides the bar. Showing or hiding redraws the
    // frame even when redraw is FALSE.
    bool show = maxPos > minPos;
    if (show != b->shown) {
        b->shown = show;
        DrawNonClient(w);
        ScheduleScreenUpdate(w);
        // The client area changed size: WM_SIZE now, even from inside a WM_SIZE handler.
        SendSizeIfChanged(w, before.right - before.left, before.bottom - before.top);
    } else if (redraw) {
        Redraw(w, bar);
    }
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    WND* w = FromHandle(hwnd);
    SCROLL_BAR* b = w ? BarOf(w, bar) : nullptr;
    if (!b)
        return 0;
    int prev = b->pos;
    // An out-of-range position is moved to the nearest limit, and no scroll message is sent. The
    // return value is the position before the call.
    b->pos = std::clamp(pos, b->min, b->max);
    if (redraw)
        Redraw(w, bar);
    return prev;
}

int GetScrollPos(HWND hwnd, int bar)
{
    WND* w = FromHandle(hwnd);
    SCROLL_BAR* b = w ? BarOf(w, bar) : nullptr;
    return b ? b->pos : 0;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos)
{
    WND* w = FromHandle(hwnd);
    SCROLL_BAR* b = w ? BarOf(w, bar) : nullptr;
    // Either pointer may be null. On failure the others are still written, with 0.
    if (minPos)
        *minPos = b ? b->min : 0;
    if (maxPos)
        *maxPos = b ? b->max : 0;
    return b ? TRUE : FALSE;
}
