// Window surfaces, update regions, window device contexts and the composition of a window tree.
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/dc_target.h"
#include "platform/test_hooks.h"
#include "platform/top_host.h"
#include "platform/window_internal.h"

namespace layer {
namespace {

bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

RECT ChildRectInParentClient(const WND* c) { return RECT{c->x, c->y, c->x + c->w, c->y + c->h}; }

// Window point (wx, wy) of w is visible through its ancestors: every ancestor's client area holds it,
// and (for WS_CLIPSIBLINGS) no later visible sibling covers it.
bool VisibleThroughAncestors(const WND* w, int wx, int wy)
{
    while (w->parent) {
        const WND* p = w->parent;
        int px = w->x + wx, py = w->y + wy;  // parent client coordinates
        if (w->style & WS_CLIPSIBLINGS) {
            auto it = std::find(p->children.begin(), p->children.end(), w);
            for (++it; it != p->children.end(); ++it)
                if ((*it)->visible && Inside(ChildRectInParentClient(*it), px, py))
                    return false;
        }
        RECT pc = ClientRectInWindow(p);
        if (px < 0 || py < 0 || px >= pc.right - pc.left || py >= pc.bottom - pc.top)
            return false;
        wx = px + pc.left;
        wy = py + pc.top;
        w = p;
    }
    return true;
}

// The topmost visible child of w covering client point (cx, cy), or null.
WND* ChildAt(const WND* w, int cx, int cy)
{
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if ((*it)->visible && Inside(ChildRectInParentClient(*it), cx, cy))
            return *it;
    return nullptr;
}

uint32_t* SurfacePixel(WND* w, int wx, int wy)
{
    if (wx < 0 || wy < 0 || wx >= w->surface.width() || wy >= w->surface.height())
        return nullptr;
    return reinterpret_cast<uint32_t*>(w->surface.scanLine(wy)) + wx;
}

// A DC on a window's client area (or, for GetWindowDC, the whole window).
class WINDOW_TARGET : public DC_TARGET {
public:
    WINDOW_TARGET(WND* w, bool whole, const RECT* clip) : hwnd_(w->handle), whole_(whole)
    {
        if (clip) {
            clip_ = *clip;
            has_clip_ = true;
        }
        RECT c = whole ? RECT{0, 0, w->w, w->h} : ClientRectInWindow(w);
        width_ = c.right - c.left;
        height_ = c.bottom - c.top;
    }
    int Width() const override { return width_; }
    int Height() const override { return height_; }

    uint32_t* PixelAt(int x, int y) override
    {
        WND* w = FromHandle(hwnd_);
        if (!w || x < 0 || y < 0 || x >= width_ || y >= height_)
            return nullptr;
        if (has_clip_ && !Inside(clip_, x, y))
            return nullptr;
        RECT c = ClientRectInWindow(w);
        int wx = whole_ ? x : x + c.left;
        int wy = whole_ ? y : y + c.top;
        if (!VisibleThroughAncestors(w, wx, wy))
            return nullptr;
        if (!Inside(c, wx, wy))
            return SurfacePixel(w, wx, wy);
        // Inside the client area: the pixel that shows may belong to a child.
        for (;;) {
            RECT wc = ClientRectInWindow(w);
            if (!Inside(wc, wx, wy))
                return SurfacePixel(w, wx, wy);
            int cx = wx - wc.left, cy = wy - wc.top;
            WND* child = ChildAt(w, cx, cy);
            if (!child)
                return SurfacePixel(w, wx, wy);
            if (w->style & WS_CLIPCHILDREN)
                return nullptr;
            w = child;
            wx = cx - child->x;
            wy = cy - child->y;
        }
    }

    uint32_t* Row(int y, int x0, int x1) override
    {
        WND* w = FromHandle(hwnd_);
        if (!w || y < 0 || y >= height_ || x0 < 0 || x1 > width_ || x0 >= x1)
            return nullptr;
        if (has_clip_ && (y < clip_.top || y >= clip_.bottom || x0 < clip_.left || x1 > clip_.right))
            return nullptr;
        RECT c = ClientRectInWindow(w);
        int ox = whole_ ? 0 : c.left, oy = whole_ ? 0 : c.top;
        int wy = y + oy, wx0 = x0 + ox, wx1 = x1 + ox;
        // Any child crossing the span makes the pixels belong to more than one surface.
        RECT span{wx0 - c.left, wy - c.top, wx1 - c.left, wy - c.top + 1};
        for (WND* ch : w->children) {
            RECT r = ChildRectInParentClient(ch);
            if (ch->visible && r.left < span.right && span.left < r.right && r.top < span.bottom &&
                span.top < r.bottom)
                return nullptr;
        }
        if (!VisibleThroughAncestors(w, wx0, wy) || !VisibleThroughAncestors(w, wx1 - 1, wy))
            return nullptr;
        if (w->parent && (w->style & WS_CLIPSIBLINGS)) {
            const WND* p = w->parent;
            auto it = std::find(p->children.begin(), p->children.end(), w);
            for (++it; it != p->children.end(); ++it) {
                RECT r = ChildRectInParentClient(*it);
                int py = w->y + wy;
                if ((*it)->visible && py >= r.top && py < r.bottom && r.left < w->x + wx1 && w->x + wx0 < r.right)
                    return nullptr;
            }
        }
        if (wx1 > w->surface.width() || wy >= w->surface.height())
            return nullptr;
        return reinterpret_cast<uint32_t*>(w->surface.scanLine(wy)) + wx0;
    }

    // Between two window edges (of any window of the tree, the DC's clip and extent) nothing
    // changes along a row: every point there is clipped, or lies next to the last in one surface.
    int Run(int y, int x0, int x1, uint32_t** pixels) override
    {
        *pixels = PixelAt(x0, y);
        WND* w = FromHandle(hwnd_);
        if (!w)
            return x1 - x0;
        int end = x1;
        auto edge = [&](int64_t device_x) {
            if (device_x > x0 && device_x < end)
                end = static_cast<int>(device_x);
        };
        if (has_clip_) {
            edge(clip_.left);
            edge(clip_.right);
        }
        // Device point to the top-level window's coordinates.
        RECT c = ClientRectInWindow(w);
        int64_t tx = whole_ ? 0 : c.left, ty = whole_ ? 0 : c.top;
        edge(c.left - tx);
        edge(c.right - tx);
        WND* top = w;
        for (; top->parent; top = top->parent) {
            RECT pc = ClientRectInWindow(top->parent);
            tx += top->x + pc.left;
            ty += top->y + pc.top;
        }
        const int64_t row = y + ty;
        // Every window whose rectangle crosses the row gives its edges and its client's.
        std::vector<std::pair<const WND*, std::pair<int64_t, int64_t>>> stack{{top, {0, 0}}};
        while (!stack.empty()) {
            const WND* a = stack.back().first;
            const int64_t ax = stack.back().second.first, ay = stack.back().second.second;
            stack.pop_back();
            // Hidden ones too: an extra edge only makes a run shorter.
            if (row < ay || row >= ay + a->h)
                continue;
            RECT ac = ClientRectInWindow(a);
            for (int64_t e : {ax, ax + a->w, ax + ac.left, ax + ac.right})
                edge(e - tx);
            for (const WND* ch : a->children)
                stack.push_back({ch, {ax + ac.left + ch->x, ay + ac.top + ch->y}});
        }
        return end - x0;
    }

    // One rectangle of the window's own surface when nothing inside the DC's area is covered: no
    // visible child in it, no later sibling over it at any level. Then every point PixelAt would
    // find lies in that surface, and the ancestors' client areas just cut the area down.
    const PIXEL_VIEW* View() override
    {
        WND* w = FromHandle(hwnd_);
        if (!w || width_ <= 0 || height_ <= 0 || w->surface.isNull() || w->surface.depth() != 32)
            return nullptr;
        RECT c = ClientRectInWindow(w);
        int ox = whole_ ? 0 : c.left, oy = whole_ ? 0 : c.top;
        RECT area{0, 0, width_, height_};
        if (has_clip_)
            area = Intersection(area, clip_);
        // In window coordinates from here on.
        area = RECT{area.left + ox, area.top + oy, area.right + ox, area.bottom + oy};
        RECT client_area = Intersection(area, c);
        if (!IsEmpty(client_area)) {
            RECT in_client{client_area.left - c.left, client_area.top - c.top, client_area.right - c.left,
                           client_area.bottom - c.top};
            for (const WND* ch : w->children)
                if (ch->visible && !IsEmpty(Intersection(in_client, ChildRectInParentClient(ch))))
                    return nullptr;
        }
        // Up the ancestors, with (sx, sy) the offset from w's window coordinates to the current one's.
        int sx = 0, sy = 0;
        for (const WND* a = w; a->parent && !IsEmpty(area); a = a->parent) {
            const WND* p = a->parent;
            RECT in_parent{area.left + a->x, area.top + a->y, area.right + a->x, area.bottom + a->y};
            if (a->style & WS_CLIPSIBLINGS) {
                auto it = std::find(p->children.begin(), p->children.end(), a);
                for (++it; it != p->children.end(); ++it)
                    if ((*it)->visible && !IsEmpty(Intersection(in_parent, ChildRectInParentClient(*it))))
                        return nullptr;
            }
            RECT pc = ClientRectInWindow(p);
            in_parent = Intersection(in_parent, RECT{0, 0, pc.right - pc.left, pc.bottom - pc.top});
            sx += a->x + pc.left;
            sy += a->y + pc.top;
            area = RECT{in_parent.left + pc.left, in_parent.top + pc.top, in_parent.right + pc.left,
                        in_parent.bottom + pc.top};
        }
        // Back in w's window coordinates, and inside its surface.
        area = RECT{area.left - sx, area.top - sy, area.right - sx, area.bottom - sy};
        area = Intersection(area, RECT{0, 0, w->surface.width(), w->surface.height()});
        view_.bits = reinterpret_cast<uint32_t*>(w->surface.bits());
        view_.stride = w->surface.bytesPerLine() / 4;
        view_.dx = ox;
        view_.dy = oy;
        view_.width = width_;
        view_.height = height_;
        view_.visible = IsEmpty(area) ? RECT{} : RECT{area.left - ox, area.top - oy, area.right - ox, area.bottom - oy};
        // Other DCs on this window or its relatives reach the same surfaces.
        view_.exclusive = false;
        return &view_;
    }

    void Touched() override
    {
        if (WND* w = FromHandle(hwnd_))
            ScheduleScreenUpdate(w);
    }

private:
    static bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
    static RECT Intersection(const RECT& a, const RECT& b)
    {
        return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
    }

    HWND hwnd_;
    bool whole_;
    bool has_clip_ = false;
    RECT clip_;
    int width_ = 0;
    int height_ = 0;
    PIXEL_VIEW view_;
};

QImage& ScreenScratch()
{
    static QImage scratch(1024, 768, QImage::Format_RGB32);
    return scratch;
}

void ComposeRec(QPainter& p, WND* w, int dx, int dy, const QRect& clip)
{
    RECT c = ClientRectInWindow(w);
    QRect client_clip = clip.intersected(QRect(dx + c.left, dy + c.top, c.right - c.left, c.bottom - c.top));
    // The window's own pixels only where no visible child is drawn over them afterwards: on a big
    // frame, copying every layer whole would cost several times the screen.
    QRegion own(clip);
    for (WND* ch : w->children)
        if (ch->visible && !client_clip.isEmpty())
            own -= QRegion(client_clip.intersected(QRect(dx + c.left + ch->x, dy + c.top + ch->y, ch->w, ch->h)));
    for (const QRect& r : own)
        p.drawImage(r.topLeft(), w->surface, r.translated(-dx, -dy));
    if (client_clip.isEmpty())
        return;
    for (WND* ch : w->children) {
        if (!ch->visible)
            continue;
        int cx = dx + c.left + ch->x, cy = dy + c.top + ch->y;
        QRect r = client_clip.intersected(QRect(cx, cy, ch->w, ch->h));
        if (!r.isEmpty())
            ComposeRec(p, ch, cx, cy, r);
    }
}

}  // namespace

void ResizeSurface(WND* w)
{
    if (w->surface.width() == w->w && w->surface.height() == w->h)
        return;
    if (w->w <= 0 || w->h <= 0) {
        w->surface = QImage();
        return;
    }
    const int old_w = w->surface.isNull() ? 0 : w->surface.width();
    const int old_h = w->surface.isNull() ? 0 : w->surface.height();
    const uint32_t face = PixelOfColor(SysColor(COLOR_BTNFACE));
    QImage& store = w->surface_store;
    // The room: a quarter more than asked, so the next steps of a resize fit; given back once the
    // window is far smaller than it, in either direction, so that memory follows what is shown.
    auto room = [](int size) { return std::max(size, std::min(size + size / 4 + 32, 32767)); };
    auto too_roomy = [](int have, int size) { return have > size + size / 2 + 64; };
    if (store.isNull() || store.width() < w->w || store.height() < w->h || too_roomy(store.width(), w->w) ||
        too_roomy(store.height(), w->h)) {
        QImage next(room(w->w), room(w->h), QImage::Format_RGB32);
        if (next.isNull()) {
            w->surface = QImage();
            return;
        }
        // What the window showed stays where it was; the rest of the window takes the face
        // colour. The room beyond it is left untouched (and unbacked) until a larger size
        // uncovers it, which fills it then, below.
        const int kept_w = std::min(old_w, w->w);
        const int kept_h = std::min(old_h, w->h);
        for (int y = 0; y < w->h; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(next.scanLine(y));
            const int from = y < kept_h ? kept_w : 0;
            if (from > 0)
                std::memcpy(row, w->surface.constScanLine(y), size_t(from) * 4);
            std::fill(row + from, row + w->w, face);
        }
        w->surface = QImage();
        store = next;
    } else {
        // A copy of the surface taken elsewhere may have made it detach from its room.
        if (!w->surface.isNull() && w->surface.constBits() != store.constBits())
            for (int y = 0; y < old_h; ++y)
                std::memcpy(store.scanLine(y), w->surface.constScanLine(y), size_t(old_w) * 4);
        // Uncovered parts of the room take the face colour, as a new surface would.
        for (int y = 0; y < w->h; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(store.scanLine(y));
            if (y >= old_h)
                std::fill(row, row + w->w, face);
            else if (w->w > old_w)
                std::fill(row + old_w, row + w->w, face);
        }
    }
    w->surface = QImage(store.bits(), w->w, w->h, store.bytesPerLine(), QImage::Format_RGB32);
}

void DrawNonClient(WND* w)
{
    if (w->surface.isNull())
        return;
    if (w->ex_style & WS_EX_CLIENTEDGE) {
        auto line = [w](int x0, int y0, int x1, int y1, int index) {
            uint32_t px = PixelOfColor(SysColor(index));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    if (uint32_t* d = SurfacePixel(w, x, y))
                        *d = px;
        };
        int r = w->w - 1, b = w->h - 1;
        line(0, 0, r, 0, COLOR_BTNSHADOW);
        line(0, 0, 0, b, COLOR_BTNSHADOW);
        line(0, b, r, b, COLOR_BTNHIGHLIGHT);
        line(r, 0, r, b, COLOR_BTNHIGHLIGHT);
        line(1, 1, r - 1, 1, COLOR_3DDKSHADOW);
        line(1, 1, 1, b - 1, COLOR_3DDKSHADOW);
        line(1, b - 1, r - 1, b - 1, COLOR_3DLIGHT);
        line(r - 1, 1, r - 1, b - 1, COLOR_3DLIGHT);
    }
    DrawScrollBar(w, SB_HORZ);
    DrawScrollBar(w, SB_VERT);
    if (w->hbar.shown && w->vbar.shown) {
        RECT h = ScrollBarRect(w, SB_HORZ), v = ScrollBarRect(w, SB_VERT);
        uint32_t face = PixelOfColor(SysColor(COLOR_BTNFACE));
        for (int y = h.top; y < h.bottom; ++y)
            for (int x = v.left; x < v.right; ++x)
                if (uint32_t* d = SurfacePixel(w, x, y))
                    *d = face;
    }
}

namespace {
bool holding_updates = false;
bool updates_held = false;
}  // namespace

void ScheduleScreenUpdate(WND* w)
{
    WND* top = TopLevelOf(w);
    if (!top || !top->host || !top->visible)
        return;
    if (holding_updates) {
        top->screen_stale = true;
        updates_held = true;
        return;
    }
    top->host->update();
}

void HoldScreenUpdates() { holding_updates = true; }

void ReleaseScreenUpdates()
{
    holding_updates = false;
    if (!updates_held)
        return;
    updates_held = false;
    for (WND* top : TopLevelWindows()) {
        if (!top->screen_stale)
            continue;
        top->screen_stale = false;
        if (top->host && top->visible)
            top->host->update();
    }
}

void InvalidateWhole(WND* w, bool erase) { InvalidateRect(w->handle, nullptr, erase ? TRUE : FALSE); }

void ComposeInto(WND* w, QImage* out, int dx, int dy)
{
    if (!out || out->isNull() || w->surface.isNull())
        return;
    QPainter p(out);
    ComposeRec(p, w, dx, dy, QRect(dx, dy, w->w, w->h).intersected(out->rect()));
}

void PaintTopLevel(WND* w, QPainter& painter, const QRect& area)
{
    const QRect inside = area.intersected(QRect(0, 0, w->w, w->h));
    if (inside != area) {
        // Parts the layer has not caught up with yet (the Qt window was made larger first): the
        // face colour, never black.
        const QColor face = QColor::fromRgb(PixelOfColor(SysColor(COLOR_BTNFACE)));
        const QRegion rest = QRegion(area).subtracted(QRegion(inside));
        for (const QRect& r : rest)
            painter.fillRect(r, face);
    }
    if (inside.isEmpty() || w->surface.isNull())
        return;
    painter.save();
    ComposeRec(painter, w, 0, 0, inside);
    painter.restore();
}

void PaintShownWindow(WND* top)
{
    // Each window once, in the order the queue would hand out their WM_PAINT; a window that asks
    // again is left to the queue.
    HoldScreenUpdates();
    std::vector<HWND> painted;
    std::vector<WND*> stack{top};
    while (!stack.empty()) {
        WND* w = stack.back();
        stack.pop_back();
        if (!w->visible)
            continue;
        const HWND handle = w->handle;
        if (!w->update.isEmpty() && std::find(painted.begin(), painted.end(), handle) == painted.end()) {
            painted.push_back(handle);
            SendMessageA(handle, WM_PAINT, 0, 0);
            // The handler may have changed the tree: start again from the top.
            stack.assign(1, top);
            if (!FromHandle(top->handle))
                break;
            continue;
        }
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
            stack.push_back(*it);
    }
    ReleaseScreenUpdates();
}

WND* FindWindowToPaint()
{
    std::vector<WND*> stack;
    std::vector<WND*> tops = TopLevelWindows();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        stack.push_back(*it);
    while (!stack.empty()) {
        WND* w = stack.back();
        stack.pop_back();
        if (!w->visible)
            continue;
        if (!w->update.isEmpty())
            return w;
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
            stack.push_back(*it);
    }
    return nullptr;
}

}  // namespace layer

using namespace layer;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    if (!hwnd) {
        for (WND* t : TopLevelWindows())
            InvalidateRect(t->handle, nullptr, erase);
        return TRUE;
    }
    WND* w = FromHandle(hwnd);
    if (!w)
        return FALSE;
    RECT c = ClientRectInWindow(w);
    QRect client(0, 0, c.right - c.left, c.bottom - c.top);
    QRect area = rect ? QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top).intersected(client)
                      : client;
    if (area.isEmpty())
        return TRUE;
    w->update += area;
    if (erase)
        w->erase_pending = true;
    if (!(w->style & WS_CLIPCHILDREN)) {
        for (WND* ch : w->children) {
            QRect r = area.intersected(QRect(ch->x, ch->y, ch->w, ch->h));
            if (r.isEmpty())
                continue;
            RECT cc = ClientRectInWindow(ch);
            RECT sub{r.left() - ch->x - cc.left, r.top() - ch->y - cc.top, r.right() + 1 - ch->x - cc.left,
                     r.bottom() + 1 - ch->y - cc.top};
            InvalidateRect(ch->handle, &sub, erase);
        }
    }
    WakeLoop();
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    WND* w = FromHandle(hwnd);
    if (!w)
        return FALSE;
    if (rect)
        w->update -= QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    else
        w->update = QRegion();
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL)
{
    WND* w = FromHandle(hwnd);
    if (rect)
        *rect = RECT{};
    if (!w || w->update.isEmpty())
        return FALSE;
    if (rect) {
        QRect b = w->update.boundingRect();
        *rect = RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    }
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    WND* w = FromHandle(hwnd);
    if (!w)
        return FALSE;
    if (!w->update.isEmpty() && IsShowing(w))
        SendMessageA(hwnd, WM_PAINT, 0, 0);
    w = FromHandle(hwnd);
    if (!w)
        return TRUE;
    WND* top = TopLevelOf(w);
    if (top->host && top->visible)
        top->host->repaint();
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint)
{
    WND* w = FromHandle(hwnd);
    if (!w || !paint)
        return nullptr;
    // A parent that does not clip its children may have painted over this window's frame.
    DrawNonClient(w);
    QRect b = w->update.boundingRect();
    paint->rcPaint = b.isEmpty() ? RECT{} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    w->update = QRegion();
    HDC dc = CreateTargetDC(std::make_unique<WINDOW_TARGET>(w, false, &paint->rcPaint));
    paint->hdc = dc;
    paint->fErase = FALSE;
    if (w->erase_pending) {
        w->erase_pending = false;
        paint->fErase = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    }
    return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint)
{
    if (!paint || !paint->hdc)
        return FALSE;
    DestroyTargetDC(paint->hdc);
    return TRUE;
}

HDC GetDC(HWND hwnd)
{
    if (!hwnd) {
        QImage& s = ScreenScratch();
        return CreateTargetDC(std::make_unique<IMAGE_TARGET>(&s));
    }
    WND* w = FromHandle(hwnd);
    if (!w)
        return nullptr;
    return CreateTargetDC(std::make_unique<WINDOW_TARGET>(w, false, nullptr));
}

HDC GetWindowDC(HWND hwnd)
{
    if (!hwnd)
        return GetDC(nullptr);
    WND* w = FromHandle(hwnd);
    if (!w)
        return nullptr;
    return CreateTargetDC(std::make_unique<WINDOW_TARGET>(w, true, nullptr));
}

int ReleaseDC(HWND, HDC dc) { return DestroyTargetDC(dc) ? 1 : 0; }

namespace layer_test {

int64_t SurfaceRoomBytes(HWND hwnd)
{
    layer::WND* w = layer::FromHandle(hwnd);
    return w && !w->surface_store.isNull() ? static_cast<int64_t>(w->surface_store.sizeInBytes()) : 0;
}

}  // namespace layer_test
