// Lines, rectangles, fills, pixels and block copies, rasterised by hand so every pixel is known.
#include "platform/gdi_internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Four stores at a time let the compiler use one vector store for them at the project's
// optimisation level, which a plain loop or std::fill_n does not get.
void FillPixels(uint32_t* row, int count, uint32_t pixel) {
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        row[i] = pixel;
        row[i + 1] = pixel;
        row[i + 2] = pixel;
        row[i + 3] = pixel;
    }
    for (; i < count; ++i) row[i] = pixel;
}

// Blocks of a surface of more bytes than this are written with stores that go past the caches:
// a picture that big would not stay in them until it is read anyway, and a fill or copy then
// costs no read of the old pixels. Small blocks keep the ordinary stores.
constexpr uint64_t STREAM_SURFACE_BYTES = uint64_t(8) << 20;
constexpr uint64_t STREAM_BLOCK_BYTES = uint64_t(256) << 10;

bool Streams(const PIXEL_VIEW& view, int64_t cols, int64_t rows) {
    return uint64_t(cols) * uint64_t(rows) * 4 >= STREAM_BLOCK_BYTES &&
           uint64_t(view.stride) * uint64_t(view.height) * 4 > STREAM_SURFACE_BYTES;
}

// The same pixels as FillPixels, stored past the caches; Flush() before anything reads them.
void StreamFill(uint32_t* row, int count, uint32_t pixel) {
#if defined(__SSE2__)
    int i = 0;
    for (; i < count && (reinterpret_cast<uintptr_t>(row + i) & 15) != 0; ++i) row[i] = pixel;
    const __m128i four = _mm_set1_epi32(static_cast<int>(pixel));
    for (; i + 4 <= count; i += 4) _mm_stream_si128(reinterpret_cast<__m128i*>(row + i), four);
    for (; i < count; ++i) row[i] = pixel;
#else
    FillPixels(row, count, pixel);
#endif
}

// The same pixels as CopyRun, for runs that do not overlap, stored past the caches.
void StreamCopy(uint32_t* to, const uint32_t* from, int count) {
#if defined(__SSE2__)
    int i = 0;
    for (; i < count && (reinterpret_cast<uintptr_t>(to + i) & 15) != 0; ++i) to[i] = from[i] | OPAQUE_ALPHA;
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(OPAQUE_ALPHA));
    for (; i + 4 <= count; i += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), _mm_or_si128(four, alpha));
    }
    for (; i < count; ++i) to[i] = from[i] | OPAQUE_ALPHA;
#else
    for (int i = 0; i < count; ++i) to[i] = from[i] | OPAQUE_ALPHA;
#endif
}

// Orders the streamed stores before whatever comes next.
void Flush() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

// Applies the mix mode to count pixels from row on. Copying the pen is the common case by far
// and needs no read of the old pixels.
void MixRun(uint32_t* row, int count, uint32_t pixel, int rop) {
    switch (rop) {
    case R2_NOTXORPEN:
        for (int i = 0; i < count; ++i) row[i] = Mix(R2_NOTXORPEN, pixel, row[i]);
        break;
    case R2_MERGEPEN:
        for (int i = 0; i < count; ++i) row[i] = Mix(R2_MERGEPEN, pixel, row[i]);
        break;
    default:
        FillPixels(row, count, Mix(rop, pixel, 0));
        break;
    }
}

// Paints row y over the inclusive columns of span (clipped to the extent) through the mix mode.
void PaintRow(DC_PIXELS& pixels, int64_t y, SPAN span, uint32_t pixel, int rop) {
    if (y < 0 || y >= pixels.Height()) return;
    span = Clamp(span, pixels.Width());
    if (pixels.View()) {
        // A direct view is one rectangle, so what is visible of the span is one run.
        const RECT& visible = pixels.View()->visible;
        if (y < visible.top || y >= visible.bottom) return;
        span = SPAN{std::max<int64_t>(span.first, visible.left), std::min<int64_t>(span.last, visible.right - 1)};
    }
    if (span.Empty()) return;
    int row_y = static_cast<int>(y);
    int x0 = static_cast<int>(span.first);
    int x1 = static_cast<int>(span.last) + 1;
    if (uint32_t* row = pixels.Row(row_y, x0, x1)) {
        MixRun(row, x1 - x0, pixel, rop);
        return;
    }
    // Across children or covered parts: run by run, each wholly clipped or in one surface.
    for (int x = x0; x < x1;) {
        uint32_t* p = nullptr;
        const int n = std::max(pixels.Run(row_y, x, x1, &p), 1);
        if (p) MixRun(p, n, pixel, rop);
        x += n;
    }
}

// Paints the inclusive rows and columns of a block (clipped to the extent) through the mix mode.
void PaintBlock(DC_PIXELS& pixels, SPAN rows, SPAN cols, uint32_t pixel, int rop) {
    rows = Clamp(rows, pixels.Height());
    if (const PIXEL_VIEW* view = pixels.View()) {
        // One rectangle of one buffer: clip once and every row is the same run.
        const RECT& visible = view->visible;
        rows = SPAN{std::max<int64_t>(rows.first, visible.top), std::min<int64_t>(rows.last, visible.bottom - 1)};
        cols = Clamp(cols, pixels.Width());
        cols = SPAN{std::max<int64_t>(cols.first, visible.left), std::min<int64_t>(cols.last, visible.right - 1)};
        if (cols.Empty()) return;
        const int x0 = static_cast<int>(cols.first);
        const int count = static_cast<int>(cols.last - cols.first + 1);
        if (rop != R2_NOTXORPEN && rop != R2_MERGEPEN && !rows.Empty() && Streams(*view, count, rows.last - rows.first + 1)) {
            const uint32_t mixed = Mix(rop, pixel, 0);
            for (int64_t y = rows.first; y <= rows.last; ++y) StreamFill(view->At(x0, static_cast<int>(y)), count, mixed);
            Flush();
            return;
        }
        for (int64_t y = rows.first; y <= rows.last; ++y) MixRun(view->At(x0, static_cast<int>(y)), count, pixel, rop);
        return;
    }
    for (int64_t y = rows.first; y <= rows.last; ++y) PaintRow(pixels, y, cols, pixel, rop);
}

void PaintColumn(DC_PIXELS& pixels, int64_t x, SPAN span, uint32_t pixel, int rop) {
    if (x < 0 || x >= pixels.Width()) return;
    span = Clamp(span, pixels.Height());
    if (const PIXEL_VIEW* direct = pixels.View()) {
        const PIXEL_VIEW& view = *direct;
        if (x < view.visible.left || x >= view.visible.right) return;
        span = SPAN{std::max<int64_t>(span.first, view.visible.top), std::min<int64_t>(span.last, view.visible.bottom - 1)};
        for (int64_t y = span.first; y <= span.last; ++y) {
            uint32_t* p = view.At(static_cast<int>(x), static_cast<int>(y));
            *p = Mix(rop, pixel, *p);
        }
        return;
    }
    for (int64_t y = span.first; y <= span.last; ++y) {
        if (uint32_t* p = pixels.At(x, y)) *p = Mix(rop, pixel, *p);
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
void DrawSegment(DC_PIXELS& target, int x0, int y0, int x1, int y1, uint32_t pixel, int width,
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

// Copies count pixels, made opaque as surface pixels must be; the two runs may overlap.
void CopyRun(uint32_t* to, const uint32_t* from, int count) {
    const uintptr_t t = reinterpret_cast<uintptr_t>(to);
    const uintptr_t f = reinterpret_cast<uintptr_t>(from);
    const uintptr_t bytes = static_cast<uintptr_t>(count) * sizeof(uint32_t);
    if (t < f + bytes && f < t + bytes) {
        std::memmove(to, from, bytes);
        for (int i = 0; i < count; ++i) to[i] |= OPAQUE_ALPHA;
        return;
    }
    // Four at a time, all read before any is written, lets the compiler use one vector operation
    // for them at the project's optimisation level.
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const uint32_t a = from[i];
        const uint32_t b = from[i + 1];
        const uint32_t c = from[i + 2];
        const uint32_t d = from[i + 3];
        to[i] = a | OPAQUE_ALPHA;
        to[i + 1] = b | OPAQUE_ALPHA;
        to[i + 2] = c | OPAQUE_ALPHA;
        to[i + 3] = d | OPAQUE_ALPHA;
    }
    for (; i < count; ++i) to[i] = from[i] | OPAQUE_ALPHA;
}

// The block of cols x rows at (x, y) lies wholly inside the view's visible rectangle.
bool BlockVisible(const PIXEL_VIEW& view, int x, int y, int cols, int rows) {
    return x >= view.visible.left && y >= view.visible.top && int64_t(x) + cols <= view.visible.right &&
           int64_t(y) + rows <= view.visible.bottom;
}

// The general copy, for surfaces that may share pixels in ways the direct paths cannot see (two
// window DCs of one window tree, say): everything is read before anything is written. A zero in
// the buffer marks a source pixel clipped away (real pixels always carry the opaque top byte).
void CopyThroughBuffer(DC_PIXELS& out, int dx, int dy, DC_PIXELS& in, int sx, int sy, int cols, int rows) {
    // Kept between calls so a repaint does not allocate a picture-sized buffer each time.
    thread_local std::vector<uint32_t> block;
    const size_t size = static_cast<size_t>(cols) * rows;
    if (block.size() < size) block.resize(size);
    for (int j = 0; j < rows; ++j) {
        uint32_t* line = &block[static_cast<size_t>(j) * cols];
        if (const uint32_t* row = in.Row(sy + j, sx, sx + cols)) {
            for (int i = 0; i < cols; ++i) line[i] = row[i] | OPAQUE_ALPHA;
            continue;
        }
        for (int i = 0; i < cols; ++i) {
            const uint32_t* p = in.At(sx + i, sy + j);
            line[i] = p ? (*p | OPAQUE_ALPHA) : 0;
        }
    }
    for (int j = 0; j < rows; ++j) {
        const uint32_t* line = &block[static_cast<size_t>(j) * cols];
        uint32_t* row = out.Row(dy + j, dx, dx + cols);
        for (int i = 0; i < cols; ++i) {
            if (line[i] == 0) continue;
            uint32_t* p = row ? row + i : out.At(dx + i, dy + j);
            if (p) *p = line[i];
        }
    }
}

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
        DC_PIXELS pixels(*target->target);
        DrawSegment(pixels, target->pos_x, target->pos_y, x, y, target->pen->pixel,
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
        DC_PIXELS pixels(*target->target);
        for (int i = 1; i < count; ++i) {
            DrawSegment(pixels, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y,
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
    DC_PIXELS surface(*target->target);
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
        if (!fill_x.Empty()) PaintBlock(surface, fill_y, fill_x, target->brush->pixel, rop);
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
    surface.Target().Touched();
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
    DC_PIXELS surface(*target->target);
    PaintBlock(surface, SPAN{rect->top, int64_t(rect->bottom) - 1}, SPAN{rect->left, int64_t(rect->right) - 1},
               pixel, R2_COPYPEN);
    surface.Target().Touched();
    return 1;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    GDI_DC* target = FindDC(dc);
    if (!target) return CLR_INVALID;
    uint32_t* p = DC_PIXELS(*target->target).At(x, y);
    if (!p) return CLR_INVALID;
    *p = PixelOfColor(color);
    target->target->Touched();
    return ColorOfPixel(*p);
}

COLORREF GetPixel(HDC dc, int x, int y) {
    GDI_DC* target = FindDC(dc);
    if (!target) return CLR_INVALID;
    uint32_t* p = DC_PIXELS(*target->target).At(x, y);
    return p ? ColorOfPixel(*p) : CLR_INVALID;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x, int source_y,
            DWORD rop) {
    GDI_DC* to = FindDC(dest);
    GDI_DC* from = FindDC(source);
    if (!to || !from || rop != SRCCOPY) return FALSE;
    if (width <= 0 || height <= 0) return TRUE;
    DC_PIXELS out(*to->target);
    DC_PIXELS in(*from->target);
    // Offsets i, j of the block that land inside both surfaces.
    int64_t i0 = std::max<int64_t>({0, -int64_t(x), -int64_t(source_x)});
    int64_t j0 = std::max<int64_t>({0, -int64_t(y), -int64_t(source_y)});
    int64_t i1 = std::min<int64_t>({width, int64_t(out.Width()) - x, int64_t(in.Width()) - source_x});
    int64_t j1 = std::min<int64_t>({height, int64_t(out.Height()) - y, int64_t(in.Height()) - source_y});
    if (i1 <= i0 || j1 <= j0) return TRUE;
    const int cols = static_cast<int>(i1 - i0);
    const int rows = static_cast<int>(j1 - j0);
    const int sx = static_cast<int>(source_x + i0);
    const int sy = static_cast<int>(source_y + j0);
    const int dx = static_cast<int>(x + i0);
    const int dy = static_cast<int>(y + j0);
    const PIXEL_VIEW* out_view = out.View();
    const PIXEL_VIEW* in_view = in.View();
    if (out_view && in_view && BlockVisible(*out_view, dx, dy, cols, rows) &&
        BlockVisible(*in_view, sx, sy, cols, rows)) {
        // Two rectangles of buffers. When it is one buffer (same stride), going from the last row
        // up whenever the destination lies further on reads every source row before it is written.
        const PIXEL_VIEW& o = *out_view;
        const PIXEL_VIEW& s = *in_view;
        const bool last_first = reinterpret_cast<uintptr_t>(o.At(dx, dy)) > reinterpret_cast<uintptr_t>(s.At(sx, sy));
        // The memory each block spans, first row's start to last row's end.
        const uintptr_t o_first = reinterpret_cast<uintptr_t>(o.At(dx, dy));
        const uintptr_t o_last = reinterpret_cast<uintptr_t>(o.At(dx, dy + rows - 1) + cols);
        const uintptr_t s_first = reinterpret_cast<uintptr_t>(s.At(sx, sy));
        const uintptr_t s_last = reinterpret_cast<uintptr_t>(s.At(sx, sy + rows - 1) + cols);
        if ((o_last <= s_first || s_last <= o_first) && Streams(o, cols, rows)) {
            for (int j = 0; j < rows; ++j) StreamCopy(o.At(dx, dy + j), s.At(sx, sy + j), cols);
            Flush();
            out.Target().Touched();
            return TRUE;
        }
        for (int n = 0; n < rows; ++n) {
            const int j = last_first ? rows - 1 - n : n;
            CopyRun(o.At(dx, dy + j), s.At(sx, sy + j), cols);
        }
    } else if (to != from && ((out_view && out_view->exclusive) || (in_view && in_view->exclusive))) {
        // One side's buffer is its own, so nothing written can be a pixel still to be read.
        for (int j = 0; j < rows; ++j) {
            uint32_t* d = out.Row(dy + j, dx, dx + cols);
            const uint32_t* s = in.Row(sy + j, sx, sx + cols);
            if (d && s) {
                CopyRun(d, s, cols);
                continue;
            }
            for (int i = 0; i < cols; ++i) {
                const uint32_t* p = s ? s + i : in.At(sx + i, sy + j);
                if (!p) continue;
                uint32_t* q = d ? d + i : out.At(dx + i, dy + j);
                if (q) *q = *p | OPAQUE_ALPHA;
            }
        }
    } else {
        CopyThroughBuffer(out, dx, dy, in, sx, sy, cols, rows);
    }
    out.Target().Touched();
    return TRUE;
}

void FillRun(DC_PIXELS& pixels, int64_t y, int64_t first, int64_t last, uint32_t pixel) {
    PaintRow(pixels, y, SPAN{first, last}, pixel, R2_COPYPEN);
}
