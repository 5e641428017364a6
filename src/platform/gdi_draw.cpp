// Lines, rectangles, fills, pixels and block copies, rasterised by hand so every pixel is known.
#include "platform/gdi_internal.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t OPAQUE_ALPHA = 0xff000000u;
constexpr uint32_t RGB_MASK = 0x00ffffffu;

uint32_t Mix(int rop, uint32_t pen, uint32_t dest) {
    switch (rop) {
    case R2_NOTXORPEN:
        return OPAQUE_ALPHA | (~(pen ^ dest) & RGB_MASK);
    case R2_MERGEPEN:
        return OPAQUE_ALPHA | ((pen | dest) & RGB_MASK);
    default:
        return OPAQUE_ALPHA | pen;
    }
}

// An inclusive range of device coordinates, kept in 64 bits so huge figures cannot overflow.
struct SPAN {
    int64_t first;
    int64_t last;
    bool Empty() const { return last < first; }
};

SPAN Clamp(SPAN span, int64_t extent) {
    return SPAN{std::max<int64_t>(span.first, 0), std::min<int64_t>(span.last, extent - 1)};
}

// Paints row y over the inclusive columns of span (clipped to the extent) through the mix mode.
void PaintRow(DC_TARGET& target, int64_t y, SPAN span, uint32_t pixel, int rop) {
    if (y < 0 || y >= target.Height()) return;
    span = Clamp(span, target.Width());
    if (span.Empty()) return;
    int row_y = static_cast<int>(y);
    int x0 = static_cast<int>(span.first);
    int x1 = static_cast<int>(span.last) + 1;
    if (uint32_t* row = target.Row(row_y, x0, x1)) {
        for (int i = 0; i < x1 - x0; ++i) row[i] = Mix(rop, pixel, row[i]);
        return;
    }
    for (int x = x0; x < x1; ++x) {
        if (uint32_t* p = target.PixelAt(x, row_y)) *p = Mix(rop, pixel, *p);
    }
}

void PaintColumn(DC_TARGET& target, int64_t x, SPAN span, uint32_t pixel, int rop) {
    if (x < 0 || x >= target.Width()) return;
    span = Clamp(span, target.Height());
    for (int64_t y = span.first; y <= span.last; ++y) {
        if (uint32_t* p = target.PixelAt(static_cast<int>(x), static_cast<int>(y))) {
            *p = Mix(rop, pixel, *p);
        }
    }
}

// Products of two coordinate differences need more than 64 bits near the ends of the int range.
__extension__ using WIDE = __int128;

// round(num / den) with halves rounded up, for den > 0 and any sign of num.
int64_t RoundDiv(WIDE num, WIDE den) {
    WIDE twice = 2 * num + den;
    WIDE q = twice / (2 * den);
    if (twice % (2 * den) != 0 && twice < 0) --q;
    return static_cast<int64_t>(q);
}

// The band across a point of the line: offsets -w/2 .. -w/2 + w - 1.
SPAN Band(int64_t centre, int width) {
    int64_t first = centre - width / 2;
    return SPAN{first, first + width - 1};
}

// Each step along the major axis paints one band across it, so a segment touches every pixel once.
// The minor coordinate is computed directly for each step, which lets the loop skip everything
// outside the surface.
void DrawSegment(DC_TARGET& target, int x0, int y0, int x1, int y1, uint32_t pixel, int width,
                 int rop) {
    int64_t dx = int64_t(x1) - x0;
    int64_t dy = int64_t(y1) - y0;
    if (dx == 0 && dy == 0) return;
    if (std::abs(dx) >= std::abs(dy)) {
        int64_t step = dx > 0 ? 1 : -1;
        int64_t adx = std::abs(dx);
        // Visible part of x0, x0 + step, ..., x1 - step.
        int64_t lo = std::min<int64_t>(x0, int64_t(x1) - step);
        int64_t hi = std::max<int64_t>(x0, int64_t(x1) - step);
        lo = std::max<int64_t>(lo, 0);
        hi = std::min<int64_t>(hi, target.Width() - 1);
        for (int64_t x = lo; x <= hi; ++x) {
            int64_t t = (x - x0) * step;
            int64_t y = y0 + RoundDiv(WIDE(t) * dy, adx);
            PaintColumn(target, x, Band(y, width), pixel, rop);
        }
    } else {
        int64_t step = dy > 0 ? 1 : -1;
        int64_t ady = std::abs(dy);
        int64_t lo = std::min<int64_t>(y0, int64_t(y1) - step);
        int64_t hi = std::max<int64_t>(y0, int64_t(y1) - step);
        lo = std::max<int64_t>(lo, 0);
        hi = std::min<int64_t>(hi, target.Height() - 1);
        for (int64_t y = lo; y <= hi; ++y) {
            int64_t t = (y - y0) * step;
            int64_t x = x0 + RoundDiv(WIDE(t) * dx, ady);
            PaintRow(target, y, Band(x, width), pixel, rop);
        }
    }
}

bool PenPaints(const GDI_DC& dc) { return dc.pen && !dc.pen->null_paint; }

}  // namespace

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
    GDI_DC* target = FindDC(dc);
    if (!target) return FALSE;
    if (previous) {
        previous->x = target->pos_x;
        previous->y = target->pos_y;
    }
    target->pos_x = x;
    target->pos_y = y;
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    GDI_DC* target = FindDC(dc);
    if (!target) return FALSE;
    if (PenPaints(*target)) {
        DrawSegment(*target->target, target->pos_x, target->pos_y, x, y, target->pen->pixel,
                    target->pen->pen_width, target->rop2);
        target->target->Touched();
    }
    target->pos_x = x;
    target->pos_y = y;
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
    GDI_DC* target = FindDC(dc);
    if (!target || !points || count < 2) return FALSE;
    if (PenPaints(*target)) {
        for (int i = 1; i < count; ++i) {
            DrawSegment(*target->target, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y,
                        target->pen->pixel, target->pen->pen_width, target->rop2);
        }
        target->target->Touched();
    }
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    GDI_DC* target = FindDC(dc);
    if (!target) return FALSE;
    int64_t l = std::min(left, right);
    int64_t r = std::max(left, right);
    int64_t t = std::min(top, bottom);
    int64_t b = std::max(top, bottom);
    DC_TARGET& surface = *target->target;
    const int rop = target->rop2;
    const bool outline = PenPaints(*target);
    const int width = outline ? target->pen->pen_width : 1;
    // The outline is the band of the pen's width around the border [l, r-1] x [t, b-1]; inside
    // it is the hole the brush may fill.
    const int64_t a = width / 2;
    SPAN outer_x{l - a, r - 1 - a + width - 1};
    SPAN outer_y{t - a, b - 1 - a + width - 1};
    SPAN hole_x{l - a + width, r - 1 - a - 1};
    SPAN hole_y{t - a + width, b - 1 - a - 1};
    if (r - l >= 1 && b - t >= 1 && target->brush && !target->brush->null_paint) {
        SPAN fill_x{std::max(l + 1, hole_x.first), std::min(r - 2, hole_x.last)};
        SPAN fill_y{std::max(t + 1, hole_y.first), std::min(b - 2, hole_y.last)};
        fill_y = Clamp(fill_y, surface.Height());
        if (!fill_x.Empty()) {
            for (int64_t y = fill_y.first; y <= fill_y.last; ++y) {
                PaintRow(surface, y, fill_x, target->brush->pixel, rop);
            }
        }
    }
    if (outline && r - l >= 1 && b - t >= 1) {
        const uint32_t pixel = target->pen->pixel;
        SPAN rows = Clamp(outer_y, surface.Height());
        for (int64_t y = rows.first; y <= rows.last; ++y) {
            bool in_hole_row = y >= hole_y.first && y <= hole_y.last;
            if (!in_hole_row || hole_x.Empty()) {
                PaintRow(surface, y, outer_x, pixel, rop);
            } else {
                PaintRow(surface, y, SPAN{outer_x.first, hole_x.first - 1}, pixel, rop);
                PaintRow(surface, y, SPAN{hole_x.last + 1, outer_x.last}, pixel, rop);
            }
        }
    }
    surface.Touched();
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    GDI_DC* target = FindDC(dc);
    if (!target || !rect) return 0;
    uint32_t pixel = 0;
    bool paints = true;
    if (!SysColorBrushPixel(brush, &pixel)) {
        GDI_REF object = FindObject(brush);
        if (!object || object->kind != GDI_KIND::BRUSH) return 0;
        pixel = object->pixel;
        paints = !object->null_paint;
    }
    if (!paints || rect->right <= rect->left || rect->bottom <= rect->top) return 1;
    DC_TARGET& surface = *target->target;
    SPAN rows = Clamp(SPAN{rect->top, int64_t(rect->bottom) - 1}, surface.Height());
    for (int64_t y = rows.first; y <= rows.last; ++y) {
        PaintRow(surface, y, SPAN{rect->left, int64_t(rect->right) - 1}, pixel, R2_COPYPEN);
    }
    surface.Touched();
    return 1;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    GDI_DC* target = FindDC(dc);
    if (!target || x < 0 || y < 0 || x >= target->target->Width() || y >= target->target->Height()) {
        return CLR_INVALID;
    }
    uint32_t* p = target->target->PixelAt(x, y);
    if (!p) return CLR_INVALID;
    *p = PixelOfColor(color);
    target->target->Touched();
    return ColorOfPixel(*p);
}

COLORREF GetPixel(HDC dc, int x, int y) {
    GDI_DC* target = FindDC(dc);
    if (!target || x < 0 || y < 0 || x >= target->target->Width() || y >= target->target->Height()) {
        return CLR_INVALID;
    }
    uint32_t* p = target->target->PixelAt(x, y);
    return p ? ColorOfPixel(*p) : CLR_INVALID;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x, int source_y,
            DWORD rop) {
    GDI_DC* to = FindDC(dest);
    GDI_DC* from = FindDC(source);
    if (!to || !from || rop != SRCCOPY) return FALSE;
    if (width <= 0 || height <= 0) return TRUE;
    DC_TARGET& out = *to->target;
    DC_TARGET& in = *from->target;
    // Offsets i, j of the block that land inside both surfaces.
    int64_t i0 = std::max<int64_t>({0, -int64_t(x), -int64_t(source_x)});
    int64_t j0 = std::max<int64_t>({0, -int64_t(y), -int64_t(source_y)});
    int64_t i1 = std::min<int64_t>({width, int64_t(out.Width()) - x, int64_t(in.Width()) - source_x});
    int64_t j1 = std::min<int64_t>({height, int64_t(out.Height()) - y, int64_t(in.Height()) - source_y});
    if (i1 <= i0 || j1 <= j0) return TRUE;
    const int cols = static_cast<int>(i1 - i0);
    const int rows = static_cast<int>(j1 - j0);
    // Read everything first: source and destination may be the same surface. A zero in the buffer
    // marks a source pixel clipped away (real pixels always carry the opaque top byte).
    std::vector<uint32_t> block(static_cast<size_t>(cols) * rows);
    for (int j = 0; j < rows; ++j) {
        int sy = static_cast<int>(source_y + j0 + j);
        int sx = static_cast<int>(source_x + i0);
        uint32_t* line = &block[static_cast<size_t>(j) * cols];
        if (const uint32_t* row = in.Row(sy, sx, sx + cols)) {
            for (int i = 0; i < cols; ++i) line[i] = row[i] | OPAQUE_ALPHA;
            continue;
        }
        for (int i = 0; i < cols; ++i) {
            const uint32_t* p = in.PixelAt(sx + i, sy);
            line[i] = p ? (*p | OPAQUE_ALPHA) : 0;
        }
    }
    for (int j = 0; j < rows; ++j) {
        int dy = static_cast<int>(y + j0 + j);
        int dx = static_cast<int>(x + i0);
        const uint32_t* line = &block[static_cast<size_t>(j) * cols];
        uint32_t* row = out.Row(dy, dx, dx + cols);
        for (int i = 0; i < cols; ++i) {
            if (line[i] == 0) continue;
            uint32_t* p = row ? row + i : out.PixelAt(dx + i, dy);
            if (p) *p = line[i] | OPAQUE_ALPHA;
        }
    }
    out.Touched();
    return TRUE;
}
