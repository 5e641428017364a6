/*
 * Shows one clip envelope as an editable line and turns mouse input into changes of its points. A
 * press finds or inserts a point and starts a drag, moves and the release shift that point, and
 * the whole picture is then redrawn off screen and copied to the window. The mapping functions
 * work from the client size stored at the last size change together with the range. Setting the
 * points, the range or the time span changes state without drawing, so the caller has to follow
 * with a draw.
 */
#include "views/CLVolumGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/program_globals.h"
#include "model/conversions.h"
#include "model/envelope.h"
#include "ui/ui_helpers.h"
#include "views/level_texts.h"
#include "views/view_font.h"

namespace {

constexpr DWORD GRAPH_STYLE = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
constexpr int INITIAL_SIZE = 100;
// The dialog offers 1 to 9; beyond a hundred the grid would be a solid block of lines.
constexpr double RANGE_MAX = 100.0;
constexpr int DATA_INSET = 5;    // the data area lies this far inside each edge
constexpr int MARK_HALF = 3;     // point marks and their hit boxes reach this far from the point
constexpr int32_t FULL_LEVEL = 100;  // percent per range unit
constexpr COLORREF POINT_MARK = RGB(0, 0, 255);
constexpr int READOUT_FONT_HEIGHT = 12;

// Narrows a 64-bit result to 32 bits by saturating. A huge level or position from a loaded curve
// then ends up far off screen instead of wrapping round into view.
int32_t Clamp32(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The data area's width or height less the insets, 1 when nothing is left.
int64_t Span(int64_t size) { return size - 2 * DATA_INSET > 0 ? size - 2 * DATA_INSET : 1; }

void Line(HDC dc, int x0, int y0, int x1, int y1)
{
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// Read from the program's settings at each use, so a changed colour shows at the next draw.
COLORREF Colour(COLOUR_INDEX index) { return g_program.colours[index]; }

}  // namespace

// For a child window the menu parameter carries the child id; the step through uintptr_t widens it
// to pointer size.
CLVolumGraph::CLVolumGraph(HWND parent_window, int id, HINSTANCE instance)
    : CLWnd(parent_window, CHILD_WINDOW_CLASS, false, "", 0, 0, INITIAL_SIZE, INITIAL_SIZE, GRAPH_STYLE,
            reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), instance, WS_EX_CLIENTEDGE)
{
}

CLVolumGraph::~CLVolumGraph() { ReleaseOffScreen(&picture); }

LRESULT CLVolumGraph::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE: {
        const LRESULT result = CLWnd::WndProc(message, wParam, lParam);
        // All the mapping functions use this stored rectangle. Until the first size change it is
        // empty and Span gives 1, so no division by zero can occur.
        GetClientRect(window, &client);
        (void)RecreateOffScreen(&picture, window);  // without one the graph just stays blank
        return result;
    }
    case WM_PAINT: {
        const LRESULT result = CLWnd::WndProc(message, wParam, lParam);
        Draw();
        return result;
    }
    case WM_DESTROY:
        ReleaseOffScreen(&picture);
        return CLWnd::WndProc(message, wParam, lParam);
    case WM_LBUTTONDOWN: {
        const LRESULT result = CLWnd::WndProc(message, wParam, lParam);
        Press(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return result;
    }
    case WM_MOUSEMOVE: {
        const LRESULT result = CLWnd::WndProc(message, wParam, lParam);
        // The point moves before the readout is made, so the text shows the new values. While the
        // mouse is captured the coordinates can be negative or beyond the client area; MovePointTo
        // limits them.
        if (dragging) MovePointTo(dragged_point, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        UpdateReadout(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        Draw();
        return result;
    }
    case WM_LBUTTONUP:
        if (dragging) {
            // Cleared before the last move, which still uses dragged_point. The readout after it
            // therefore describes what lies under the pointer, which differs from the moved point
            // when a neighbour or an end held that point back.
            dragging = false;
            ReleaseCapture();
            MovePointTo(dragged_point, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            UpdateReadout(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            Draw();
        }
        return CLWnd::WndProc(message, wParam, lParam);
    default:
        return CLWnd::WndProc(message, wParam, lParam);
    }
}

// The product is taken in 64 bits before the division. In a client 210 wide the data area is 200,
// so position 250 gives 250 × 200 / 500 + 5 = 105.
int32_t CLVolumGraph::XToPixel(int32_t x) const
{
    return Clamp32(int64_t(x) * Span(client.right) / CURVE_SCALE + DATA_INSET);
}

// Inverse of XToPixel, up to truncation: at width 210, pixel 105 gives 250 and pixel 106 gives
// 252. Pixels outside the data area give values below 0 or above 500, which the callers clamp or
// refuse.
int32_t CLVolumGraph::PixelToX(int32_t pixel) const
{
    return Clamp32((int64_t(pixel) - DATA_INSET) * CURVE_SCALE / Span(client.right));
}

int32_t CLVolumGraph::YToPixel(int32_t y) const
{
    // The product and its division by 100 are integers; only the division by the range is not.
    const int64_t q = int64_t(y) * Span(client.bottom) / FULL_LEVEL;
    return TruncToInt32(static_cast<double>(int64_t(client.bottom) - DATA_INSET) - static_cast<double>(q) / range);
}

// Inverse of YToPixel without its rounding rules: at height 310 and range 3, row 205 lies 100
// above the bottom and gives 100 × 3 × 100 / 300 = 100 percent. Rows below the data area give
// negative levels.
int32_t CLVolumGraph::PixelToY(int32_t pixel) const
{
    const double above_bottom = static_cast<double>(int64_t(client.bottom) - DATA_INSET - pixel);
    return TruncToInt32(above_bottom * range * FULL_LEVEL / static_cast<double>(Span(client.bottom)));
}

// Several levels can share a row. At height 110 and range 3 a row covers three of them: row 78 has
// the exact value 81 and shows levels 79, 80 and 81, so the result is 80, unless the line itself
// passes there at 79 or 81.
int32_t CLVolumGraph::PointerLevel(int32_t x, int32_t pixel) const
{
    const double exact = static_cast<double>(int64_t(client.bottom) - DATA_INSET - pixel) * range * FULL_LEVEL /
                         static_cast<double>(Span(client.bottom));
    // Written as a negation so that a value that is not a number also ends here.
    if (!(exact > -1.0)) return 0;
    // Beyond this size the search below could leave the 32-bit range, so the plain conversion is
    // used.
    if (!(exact < 1e9)) return std::max(0, PixelToY(pixel));
    // The line's level at x: a point's own where one stands there (the ends included), else the
    // segment's.
    int32_t line_level = -1;
    for (int32_t i = 0; i < point_count; ++i)
        if (points[i].pos == x) line_level = points[i].level;
    if (line_level < 0 && !CurveLevel(Points(), std::clamp<int32_t>(x, 0, CURVE_SCALE - 1), &line_level))
        line_level = -1;
    if (line_level >= 0 && YToPixel(line_level) == pixel) return line_level;
    // The levels a row stands for lie within one row's worth of levels of the exact value.
    const int64_t reach = static_cast<int64_t>(range * FULL_LEVEL / static_cast<double>(Span(client.bottom))) + 2;
    const int64_t centre = static_cast<int64_t>(std::floor(exact));
    int64_t best = -1;
    int best_rank = -1;
    double best_distance = 0.0;
    for (int64_t v = std::max<int64_t>(0, centre - reach); v <= centre + reach + 1; ++v) {
        // Keeps candidates that would be drawn on the pressed row, so that the mark does not jump
        // away from the pointer.
        if (YToPixel(static_cast<int32_t>(v)) != pixel) continue;
        const int rank = v % 100 == 0 ? 3 : v % 10 == 0 ? 2 : v % 5 == 0 ? 1 : 0;
        const double distance = std::fabs(static_cast<double>(v) - exact);
        if (rank > best_rank || (rank == best_rank && distance < best_distance)) {
            best = v;
            best_rank = rank;
            best_distance = distance;
        }
    }
    // When one percent is taller than a pixel, some rows have no level of their own and the search
    // finds nothing; the truncated value is used then.
    return best >= 0 ? static_cast<int32_t>(best) : std::max(0, PixelToY(pixel));
}

void CLVolumGraph::SetTimeSpan(int32_t from, int32_t to)
{
    from_ms = from;
    to_ms = to;
}

void CLVolumGraph::UpdateReadout(int x, int y)
{
    // A drag fixes the point even when the pointer is far from it. The index is checked against
    // the count because a reset may have removed that point meanwhile.
    int32_t index = dragging ? dragged_point : HitPoint(x, y);
    CURVE_POINT shown;
    if (index >= 0 && index < point_count) {
        shown = points[index];
    } else {
        // The position is clamped first, since the level on the line is looked up at that
        // position.
        shown.pos = std::clamp<int32_t>(PixelToX(x), 0, CURVE_SCALE);
        shown.level = PointerLevel(shown.pos, y);
    }
    readout = EnvelopePointText(EnvelopeSeconds(shown.pos, from_ms, to_ms), shown.level);
}

void CLVolumGraph::Draw()
{
    if (!picture.dc) return;
    HDC dc = picture.dc;
    RECT area{};
    GetClientRect(window, &area);
    const int w = area.right;
    const int h = area.bottom;

    HBRUSH back = CreateSolidBrush(Colour(COLOUR_DATA_BACK));
    FillRect(dc, &area, back);
    DeleteObject(back);

    HPEN face = CreatePen(PS_SOLID, 1, Colour(COLOUR_GRAPH_FACE));
    // The previous pen goes back into the context before this one is deleted, as a pen must not be
    // deleted while selected. The curve pen and the font follow the same rule.
    HGDIOBJ old_pen = SelectObject(dc, face);
    MoveToEx(dc, DATA_INSET, h - DATA_INSET, nullptr);
    LineTo(dc, w - DATA_INSET, h - DATA_INSET);
    LineTo(dc, w - DATA_INSET, DATA_INSET);
    LineTo(dc, DATA_INSET, DATA_INSET);
    LineTo(dc, DATA_INSET, h - DATA_INSET);
    // One line per whole 100 percent below the top of the range.
    for (int i = 1; i < range; ++i) {
        // At height 310 and range 3 the lines fall on rows 205 and 105, the same rows YToPixel
        // gives for 100 and 200 percent.
        const int64_t product = (int64_t(h) - 2 * DATA_INSET) * i;
        const int y = TruncToInt32(static_cast<double>(h - DATA_INSET) - static_cast<double>(product) / range);
        Line(dc, DATA_INSET, y, w - DATA_INSET, y);
    }
    SelectObject(dc, old_pen);
    DeleteObject(face);

    if (point_count > 0) {
        HPEN data = CreatePen(PS_SOLID, 1, Colour(COLOUR_DATA));
        old_pen = SelectObject(dc, data);
        MoveToEx(dc, XToPixel(points[0].pos), YToPixel(points[0].level), nullptr);
        for (int32_t i = 1; i < point_count; ++i)
            LineTo(dc, XToPixel(points[i].pos), YToPixel(points[i].level));
        SelectObject(dc, old_pen);
        DeleteObject(data);
    }

    HBRUSH mark = CreateSolidBrush(POINT_MARK);
    for (int32_t i = 0; i < point_count; ++i) {
        // Held in 64 bits because the pixel may already be saturated, and adding the mark's half
        // size would then overflow.
        const int64_t px = XToPixel(points[i].pos);
        const int64_t py = YToPixel(points[i].level);
        // FillRect leaves out the right and bottom edges, so a mark covers 6 × 6 pixels, while
        // HitPoint also accepts the pixel 3 to the right or below.
        const RECT square{Clamp32(px - MARK_HALF), Clamp32(py - MARK_HALF), Clamp32(px + MARK_HALF),
                          Clamp32(py + MARK_HALF)};
        FillRect(dc, &square, mark);
    }
    DeleteObject(mark);

    if (!readout.empty()) {
        HFONT font = MakeFont(READOUT_FONT_HEIGHT, false, false, VIEW_FONT_FACE);
        HGDIOBJ old_font = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, Colour(COLOUR_DATA));
        TextOutA(dc, DATA_INSET + 3, DATA_INSET + 2, readout.c_str(), static_cast<int>(readout.size()));
        SelectObject(dc, old_font);
        DeleteObject(font);
    }

    CopyOffScreen(picture, window, w, h);
}

void CLVolumGraph::Reset()
{
    VOLUME_CURVE curve;
    ResetCurve(&curve);
    point_count = curve.count;
    // The later places keep their old contents; the count puts them out of use for drawing and hit
    // tests.
    points[0] = curve.points[0];
    points[1] = curve.points[1];
    Draw();
}

void CLVolumGraph::SetRange(double new_range)
{
    // The range divides in YToPixel, so zero must not get in. A value of exactly RANGE_MAX is
    // accepted.
    if (!(new_range > 0.0 && new_range <= RANGE_MAX)) return;  // NaN fails both
    range = new_range;
}

void CLVolumGraph::SetPoints(const VOLUME_CURVE& curve)
{
    // Positions and levels are taken as given. The caller must supply ascending positions, because
    // inserting and dragging rely on that order.
    point_count = std::clamp<int32_t>(curve.count, 0, CURVE_MAX_POINTS);
    std::copy(std::begin(curve.points), std::end(curve.points), std::begin(points));
}

VOLUME_CURVE CLVolumGraph::Points() const
{
    VOLUME_CURVE curve;
    curve.count = point_count;
    std::copy(std::begin(points), std::end(points), std::begin(curve.points));
    return curve;
}

// Tests the box round each point in order, so where marks overlap the point with the lower index
// is taken. Gives -1 when nothing is hit.
int32_t CLVolumGraph::HitPoint(int x, int y) const
{
    for (int32_t i = 0; i < point_count; ++i) {
        const int64_t px = XToPixel(points[i].pos);
        const int64_t py = YToPixel(points[i].level);
        if (px - MARK_HALF <= x && x <= px + MARK_HALF && py - MARK_HALF <= y && y <= py + MARK_HALF) return i;
    }
    return -1;
}

// Leaves the index untouched on failure. It refuses a full curve, the two end positions, a
// position already taken and a curve with no segment round the position.
bool CLVolumGraph::InsertPoint(int x, int y, int32_t* index)
{
    if (point_count >= CURVE_MAX_POINTS) return false;
    const int32_t xv = PixelToX(x);
    // A press in the margin below level 0 would store a negative level, which inverts the sound
    // should the dialog be confirmed before the release clamps it.
    const int32_t yv = PointerLevel(xv, y);
    if (xv <= 0 || xv >= CURVE_SCALE) return false;
    for (int32_t i = 0; i < point_count; ++i)
        if (points[i].pos == xv) return false;
    int32_t at = -1;
    for (int32_t i = 1; i < point_count; ++i) {
        if (points[i - 1].pos < xv && xv < points[i].pos) {
            at = i;
            break;
        }
    }
    if (at < 0) return false;
    // The ranges overlap and move right, hence the copy from the back. Inserting at 1 among three
    // points shifts points 1 and 2 to 2 and 3; the count test above guarantees the room.
    std::copy_backward(points + at, points + point_count, points + point_count + 1);
    ++point_count;
    points[at] = CURVE_POINT{xv, yv};
    *index = at;
    return true;
}

// Does not draw: an inserted point becomes visible with the next move, release or repaint. The
// capture keeps moves and the release coming when the pointer leaves the graph.
void CLVolumGraph::Press(int x, int y)
{
    if (dragging) return;
    int32_t index = HitPoint(x, y);
    if (index < 0 && !InsertPoint(x, y, &index)) return;
    dragged_point = index;
    dragging = true;
    SetCapture(window);
}

void CLVolumGraph::MovePointTo(int32_t index, int x, int y)
{
    // A reset while the button is held (Space on a focused button) may have taken the point away.
    if (index < 0 || index >= point_count) return;
    int64_t xv = PixelToX(x);
    int64_t yv = PointerLevel(static_cast<int32_t>(std::clamp<int64_t>(xv, 0, CURVE_SCALE)), y);
    // A point stays at least one step from its neighbours: between points at 100 and 200 it can
    // reach 101 to 199. This keeps positions strictly ascending, so two points cannot merge.
    const int64_t lo = index > 0 ? int64_t(points[index - 1].pos) + 1 : 0;
    const int64_t hi = index < point_count - 1 ? int64_t(points[index + 1].pos) - 1 : CURVE_SCALE;
    if (xv > hi) xv = hi;
    if (xv < lo) xv = lo;
    if (yv < 0) yv = 0;
    // The end points move vertically only, whatever the limits gave, so the curve keeps covering
    // the whole clip.
    if (index == 0) xv = 0;
    if (index == point_count - 1) xv = CURVE_SCALE;
    points[index] = CURVE_POINT{Clamp32(xv), Clamp32(yv)};
}
