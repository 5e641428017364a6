/*
 * Turns window events into changes of a VIEW_SCALE and shows that state on the scroll bars, and
 * manages the GDI picture and background a view paints with. UpdateViewScrollRanges derives
 * hscroll_ms and vscroll_step from length, scale, row count and client size; ScrollView and
 * WheelScrollView then move left_ms and top_row in those steps. After a change to one of these
 * inputs the ranges must therefore be updated before the next scroll. The zoom functions change
 * scale and left_ms but leave the bars alone. Scrolling and zooming request no repaint; their
 * return values tell the caller when one is due.
 */
#include "views/view_common.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "model/conversions.h"
#include "ui/ui_helpers.h"
#include "views/view_geometry.h"

namespace {

// Tested before the doubling, so a scale can end above it: 0.8 still becomes 1.6, and zooming in
// stops there.
constexpr double ZOOM_IN_LIMIT = 1.0;        // pixels per millisecond
constexpr double ZOOM_OUT_LIMIT = 0.000001;
// Show-all fits up to 2^32 ms into as little as one pixel, or one millisecond into up to 32767.
constexpr double SHOW_ALL_SCALE_MIN = 1e-10;
constexpr double SHOW_ALL_SCALE_MAX = 32767.0;
constexpr int SHOW_ALL_SPARE = 22;           // pixels of the client right not used by show-all
constexpr int H_CONTENT_SPARE = 42;          // pixels added to the content width
// Five bar positions for each client width of content make a line step about a fifth of the window
// and a page of five steps about one window.
constexpr double H_POSITIONS_PER_WIDTH = 5.0;
constexpr double H_POSITIONS_MAX = 65535.0;  // the scroll bar's position is a 16-bit word

// LineTo leaves out its end point, so a line drawn to client.right or client.bottom ends on the
// last pixel inside the client.
void Line(HDC dc, int x0, int y0, int x1, int y1)
{
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

}  // namespace

// Resetting the record at the end makes a second call harmless and lets RecreateOffScreen start
// from an empty one.
void ReleaseOffScreen(OFF_SCREEN_PICTURE* picture)
{
    if (!picture) return;
    // GDI does not delete a bitmap that is still selected into a context, so the earlier object
    // goes back first.
    if (picture->dc && picture->replaced) SelectObject(picture->dc, picture->replaced);
    if (picture->bitmap) DeleteObject(picture->bitmap);
    if (picture->dc) DeleteDC(picture->dc);
    *picture = OFF_SCREEN_PICTURE{};
}

// An 800 x 600 client gets a 1032 x 782 bitmap, which is then kept until the client outgrows
// either side; it does not shrink with the window. The old picture is released before the new one
// is made, so a failure leaves the record empty. A new bitmap has no defined contents and has to
// be painted in full before it is copied.
bool RecreateOffScreen(OFF_SCREEN_PICTURE* picture, HWND window)
{
    if (!picture) return false;
    RECT client{};
    GetClientRect(window, &client);
    if (picture->dc && picture->width >= client.right && picture->height >= client.bottom) return true;
    ReleaseOffScreen(picture);
    const int width = client.right > 0 ? client.right + client.right / 4 + 32 : 0;
    const int height = client.bottom > 0 ? client.bottom + client.bottom / 4 + 32 : 0;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made compatible with the screen, not with dc: a new memory context holds a one-bit bitmap,
    // and a bitmap matching that would be monochrome.
    HBITMAP bitmap = dc ? CreateCompatibleBitmap(screen, width, height) : nullptr;
    ReleaseDC(nullptr, screen);
    if (!dc || !bitmap) {
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
        return false;
    }
    picture->dc = dc;
    picture->bitmap = bitmap;
    picture->replaced = SelectObject(dc, bitmap);
    picture->width = width;
    picture->height = height;
    return true;
}

// The context comes from GetDC, so the copy is not clipped to a pending update region and does not
// validate it.
void CopyOffScreen(const OFF_SCREEN_PICTURE& picture, HWND window, int width, int height)
{
    if (!picture.dc) return;
    HDC dc = GetDC(window);
    if (!dc) return;
    BitBlt(dc, 0, 0, width, height, picture.dc, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
}

void DrawViewBackground(HDC dc, const RECT& client, COLORREF face, COLORREF track, COLORREF shadow,
                        int track_bottom)
{
    HBRUSH face_brush = CreateSolidBrush(face);
    HBRUSH track_brush = CreateSolidBrush(track);
    // Face and track each only where they stay: on a big pane, filling the client first and the
    // data area over it costs as much again.
    const int data_top = std::max(static_cast<int>(client.top), RULER_HEIGHT);
    const int data_left = std::max(static_cast<int>(client.left), LEFT_MARGIN);
    // band spans the full width above the rows and margin lies below it, so the two do not
    // overlap. For a client of 800 x 600 they are (0, 0, 800, 20) and (0, 20, 21, 600), and the
    // data area starts at (21, 20).
    const RECT band{client.left, client.top, client.right, std::min(static_cast<int>(client.bottom), data_top)};
    const RECT margin{client.left, data_top, std::min(static_cast<int>(client.right), data_left), client.bottom};
    FillRect(dc, &band, face_brush);
    FillRect(dc, &margin, face_brush);
    const RECT data{data_left, data_top, client.right, std::min(static_cast<int>(client.bottom), track_bottom)};
    FillRect(dc, &data, track_brush);
    DeleteObject(track_brush);
    DeleteObject(face_brush);

    // The lines lie on the last face-coloured row and column, y = 19 and x = 20, so they have to
    // follow the fills. The pen is deselected before it is deleted.
    HPEN pen = CreatePen(PS_SOLID, 1, shadow);
    HGDIOBJ old = SelectObject(dc, pen);
    Line(dc, 0, RULER_HEIGHT - 1, client.right, RULER_HEIGHT - 1);
    Line(dc, LEFT_MARGIN - 1, RULER_HEIGHT, LEFT_MARGIN - 1, client.bottom);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void DrawRowNumber(HDC dc, HFONT font, int32_t row, int top, COLORREF colour)
{
    HGDIOBJ old_font = SelectObject(dc, font);
    const int old_mode = SetBkMode(dc, TRANSPARENT);
    const COLORREF old_colour = SetTextColor(dc, colour);
    // Measured after the font is selected, since the width depends on it. A "1" 5 pixels wide puts
    // the digits at x = (21 - 5) / 2 = 8; if measuring fails, the width counts as 0 and x is 10.
    SIZE one{};
    if (!GetTextExtentPoint32A(dc, "1", 1, &one)) one.cx = 0;
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(row));
    DrawVerticalText(dc, (LEFT_MARGIN - one.cx) / 2, top + 5, text, static_cast<int>(std::strlen(text)));
    SetTextColor(dc, old_colour);
    SetBkMode(dc, old_mode);
    if (old_font) SelectObject(dc, old_font);
}

// length_ms and scale must be current. Five rows need 5 × 70 + 20 = 370 pixels, so a client 369
// high gets a vertical range and one 370 high does not.
void UpdateViewScrollRanges(HWND window, VIEW_SCALE* view, int32_t rows)
{
    if (!view) return;
    RECT client{};
    GetClientRect(window, &client);
    if (rows >= 1 && static_cast<int64_t>(rows) * ROW_HEIGHT + RULER_HEIGHT > client.bottom) {
        // No redraw yet: the SetScrollPos in ShowViewPosition redraws this bar.
        SetScrollRange(window, SB_VERT, 0, rows - 1, FALSE);
        view->vscroll_step = 1;
    } else {
        SetScrollRange(window, SB_VERT, 0, 0, FALSE);
        view->top_row = 0;
        view->vscroll_step = 0;
    }

    // Showing or hiding the vertical bar changes the client width that the horizontal range
    // depends on.
    GetClientRect(window, &client);
    const double width = std::max(static_cast<double>(client.right), 1.0);
    // With length_ms 60000, scale 0.05 and a width of 1000, content is 3042 and positions 15.21:
    // the range becomes 0 .. 15 and hscroll_ms 60000 / 15.21 = 3944. The step is taken from the
    // untruncated positions.
    const double content = static_cast<double>(view->length_ms) * view->scale + H_CONTENT_SPARE;
    double positions = std::min(H_POSITIONS_PER_WIDTH * content / width, H_POSITIONS_MAX);
    // Without a horizontal range the user could not scroll back, so a view whose content fits has
    // to start at time 0.
    if (content <= width) {
        positions = 0.0;
        view->left_ms = 0;
    }
    SetScrollRange(window, SB_HORZ, 0, static_cast<int>(positions), TRUE);
    view->hscroll_ms = positions > 0.0 ? TruncToInt32(static_cast<double>(view->length_ms) / positions) : 0;
    ShowViewPosition(window, *view, rows);
}

// Reads the horizontal range back from the bar, so UpdateViewScrollRanges must have set it. Values
// out of range are clamped for the thumbs only; the view itself is not changed.
void ShowViewPosition(HWND window, const VIEW_SCALE& view, int32_t rows)
{
    const int32_t top = view.vscroll_step > 0 ? std::clamp<int32_t>(view.top_row, 0, std::max(rows - 1, 0)) : 0;
    SetScrollPos(window, SB_VERT, top, TRUE);

    int low = 0;
    int high = 0;
    GetScrollRange(window, SB_HORZ, &low, &high);
    const int64_t length = std::min<int64_t>(view.length_ms, std::numeric_limits<int32_t>::max());
    const int64_t left = std::clamp<int64_t>(view.left_ms, 0, length);
    int64_t position = 0;
    if (high > 0 && length > 0) {
        // A position that already stands for left_ms, as the thumb or the arrows put it there,
        // stays; anything else is the line moves' proportion.
        const int64_t shown = GetScrollPos(window, SB_HORZ);
        // A thumb dropped at 3 with range 15, step 3944 and length 60000 gives left_ms 11832,
        // whose proportion is 15 × 11832 / 60000 = 2. Without the first test the thumb would jump
        // back from 3 to 2.
        const bool stands = shown * view.hscroll_ms == left || high * left / length == shown;
        position = stands ? shown : std::min<int64_t>(high, high * left / length);
    }
    SetScrollPos(window, SB_HORZ, static_cast<int>(position), TRUE);
}

// SB_THUMBTRACK falls under the ignored codes, so the view moves when the thumb is released, not
// while it is dragged. True means accepted, not moved: a line step left at time 0 still returns
// true.
bool ScrollView(HWND window, VIEW_SCALE* view, int32_t rows, int bar, WPARAM wParam)
{
    if (!view) return false;
    const int code = LOWORD(wParam);
    const int64_t thumb = HIWORD(wParam);

    if (bar == SB_HORZ) {
        const int64_t step = view->hscroll_ms;
        int64_t delta;
        switch (code) {
        case SB_LINELEFT: delta = -step; break;
        case SB_LINERIGHT: delta = step; break;
        case SB_PAGELEFT: delta = -5 * step; break;
        case SB_PAGERIGHT: delta = 5 * step; break;
        // Written as a difference so that the thumb shares the clamping below with the other
        // moves.
        case SB_THUMBPOSITION: delta = thumb * step - view->left_ms; break;
        default: return false;
        }
        if (delta == 0 || view->length_ms == 0) return false;
        // left_ms is a 32-bit field, so a longer length is cut to what it can hold.
        const int64_t length = std::min<int64_t>(view->length_ms, std::numeric_limits<int32_t>::max());
        int64_t left = std::clamp<int64_t>(view->left_ms + delta, 0, length);
        int low = 0;
        int high = 0;
        GetScrollRange(window, SB_HORZ, &low, &high);
        int64_t position = code == SB_THUMBPOSITION ? thumb : high * left / length;
        // Only a thumb value can get here, as left <= length keeps the proportion within high.
        if (position > high) {
            position = high;
            left = length;
        }
        view->left_ms = static_cast<int32_t>(left);
        SetScrollPos(window, SB_HORZ, static_cast<int>(position), TRUE);
        return true;
    }

    if (bar != SB_VERT) return false;
    RECT client{};
    GetClientRect(window, &client);
    // Whole rows in view: a client 600 high gives (600 - 20) / 70 = 8. Below 90 pixels the page is
    // 0, and page moves are dropped as zero moves.
    const int64_t page = (client.bottom - RULER_HEIGHT) / ROW_HEIGHT;
    const int64_t step = view->vscroll_step;
    int64_t delta;
    switch (code) {
    case SB_LINEUP: delta = -step; break;
    case SB_LINEDOWN: delta = step; break;
    case SB_PAGEUP: delta = -step * page; break;
    case SB_PAGEDOWN: delta = step * page; break;
    // The vertical range counts rows one by one, so the thumb's position is the new top row
    // itself.
    case SB_THUMBPOSITION: delta = thumb - view->top_row; break;
    default: return false;
    }
    if (delta == 0 || rows <= 0) return false;
    view->top_row = static_cast<int32_t>(std::clamp<int64_t>(view->top_row + delta, 0, rows - 1));
    SetScrollPos(window, SB_VERT, view->top_row, TRUE);
    return true;
}

int WheelNotches(int* rest, int delta)
{
    if (!rest) return 0;
    *rest += delta;
    // Division toward zero treats both directions alike: three turns of 50 make 150, one notch
    // with 30 left over, and three of -50 give -1 with -30 left.
    const int notches = *rest / WHEEL_DELTA;
    *rest -= notches * WHEEL_DELTA;
    return notches;
}

// Compares the clamped result with the old position, so turning the wheel against an end returns
// false and causes no repaint.
bool WheelScrollView(HWND window, VIEW_SCALE* view, int32_t rows, int64_t row_move, int64_t line_move)
{
    if (!view) return false;
    bool moved = false;
    if (row_move != 0 && view->vscroll_step > 0 && rows > 0) {
        const int32_t top = static_cast<int32_t>(std::clamp<int64_t>(view->top_row + row_move, 0, rows - 1));
        moved = moved || top != view->top_row;
        view->top_row = top;
    }
    if (line_move != 0 && view->hscroll_ms > 0 && view->length_ms > 0) {
        const int64_t length = std::min<int64_t>(view->length_ms, std::numeric_limits<int32_t>::max());
        const int64_t left = std::clamp<int64_t>(view->left_ms + line_move * view->hscroll_ms, 0, length);
        moved = moved || left != view->left_ms;
        view->left_ms = static_cast<int32_t>(left);
    }
    if (moved) ShowViewPosition(window, *view, rows);
    return moved;
}

VIEW_WHEEL WheelView(HWND window, VIEW_SCALE* view, int32_t rows, int wheel_rest[2], bool horizontal, WPARAM wParam,
                     LPARAM lParam)
{
    // Each axis has its own remainder, but the keys are looked at afterwards: part of a notch
    // turned with Ctrl counts towards a later scroll.
    const int notches = WheelNotches(&wheel_rest[horizontal ? 1 : 0], GET_WHEEL_DELTA_WPARAM(wParam));
    if (notches == 0) return VIEW_WHEEL::NONE;
    const WORD keys = GET_KEYSTATE_WPARAM(wParam);
    if (!horizontal && (keys & MK_CONTROL)) {
        // Wheel messages carry screen coordinates. GET_X_LPARAM keeps the sign, which matters on a
        // monitor left of the primary one.
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(window, &point);
        RECT client{};
        GetClientRect(window, &client);
        return ZoomViewAbout(view, notches, client.right, point.x) ? VIEW_WHEEL::ZOOMED : VIEW_WHEEL::NONE;
    }
    // Turned away from the user the wheel goes up, or back in time; sideways to the right, on.
    const bool in_time = horizontal || (keys & MK_SHIFT);
    const int64_t row_move = in_time ? 0 : -3 * static_cast<int64_t>(notches);
    const int64_t line_move = !in_time ? 0 : horizontal ? notches : -static_cast<int64_t>(notches);
    return WheelScrollView(window, view, rows, row_move, line_move) ? VIEW_WHEEL::SCROLLED : VIEW_WHEEL::NONE;
}

bool ZoomViewAbout(VIEW_SCALE* view, int notches, int32_t client_right, int x)
{
    if (!view || notches == 0 || !(view->scale > 0.0)) return false;
    x = std::clamp(x, LEFT_MARGIN, std::max(LEFT_MARGIN, static_cast<int>(client_right)));
    // Must be read before the scale changes. At left_ms 0, scale 0.05 and x = 221 it is 4000 ms;
    // one notch in makes the scale 0.1, and left_ms becomes 4000 - 200 / 0.1 = 2000, which puts
    // 4000 ms back at x = 221.
    const double at = XToMsExact(x, *view);
    bool changed = false;
    for (int i = 0; i < std::abs(notches); ++i) {
        // Stops at the first refusal, at a zoom limit or during show-all; steps already made still
        // count.
        if (!ZoomView(view, notches > 0 ? VIEW_ZOOM::IN : VIEW_ZOOM::OUT, client_right)) break;
        changed = true;
    }
    if (!changed) return false;
    const double left = std::trunc(at - static_cast<double>(x - LEFT_MARGIN) / view->scale);
    view->left_ms = static_cast<int32_t>(std::clamp<double>(left, 0.0, static_cast<double>(view->length_ms)));
    return true;
}

// A positive saved_scale is itself the show-all flag. Steps by a factor of two are exact in a
// double, so equal numbers of steps in and out give back the same scale.
bool ZoomView(VIEW_SCALE* view, VIEW_ZOOM zoom, int32_t client_right)
{
    if (!view) return false;
    const double before = view->scale;
    const bool showing_all = view->saved_scale > 0.0;
    switch (zoom) {
    case VIEW_ZOOM::IN:
        if (view->scale < ZOOM_IN_LIMIT && !showing_all) view->scale *= 2.0;
        break;
    case VIEW_ZOOM::OUT:
        if (view->scale > ZOOM_OUT_LIMIT && !showing_all) view->scale *= 0.5;
        break;
    case VIEW_ZOOM::SHOW_ALL:
        if (showing_all) {
            view->scale = view->saved_scale;
            view->saved_scale = 0.0;
        } else if (view->length_ms > 0 && client_right - SHOW_ALL_SPARE > 0) {
            view->saved_scale = view->scale;
            // The end of the content lands on the last pixel column: with a client 1022 wide and
            // 100000 ms the scale is 0.01, and the end is drawn at 1000 + 21 = 1021.
            view->scale = static_cast<double>(client_right - SHOW_ALL_SPARE) / static_cast<double>(view->length_ms);
            // All of it in view: from time 0, also when the view was scrolled.
            view->left_ms = 0;
        }
        break;
    }
    return view->scale != before;
}

// The limits are tested as in ZoomView, so a zoom item is grey just when its command would do
// nothing; the two must be changed together.
void SetZoomMenuState(HMENU menu, const VIEW_SCALE& view, const VIEW_ZOOM_COMMANDS& commands)
{
    if (!menu) return;
    const bool showing_all = view.saved_scale > 0.0;
    CheckMenuItem(menu, commands.show_all, MF_BYCOMMAND | (showing_all ? MF_CHECKED : MF_UNCHECKED));
    EnableMenuItem(menu, commands.zoom_in,
                   MF_BYCOMMAND | (showing_all || view.scale >= ZOOM_IN_LIMIT ? MF_GRAYED : MF_ENABLED));
    EnableMenuItem(menu, commands.zoom_out,
                   MF_BYCOMMAND | (showing_all || view.scale <= ZOOM_OUT_LIMIT ? MF_GRAYED : MF_ENABLED));
}

double PointerSeconds(int x, const VIEW_SCALE& view)
{
    // Written as a negation so that a NaN scale is caught too.
    if (!(view.scale > 0.0)) return 0.0;
    return std::max(XToMsExact(x, view) * 0.001, 0.0);
}

// Bad values are replaced before the clamping, because a NaN would pass through std::clamp
// unchanged. The saved scale is settled before it decides which range applies to scale.
void RepairStoredZoom(VIEW_SCALE* view)
{
    if (!(view->scale > 0.0) || !std::isfinite(view->scale)) view->scale = VIEW_SCALE_DEFAULT;
    if (!(view->saved_scale >= 0.0) || !std::isfinite(view->saved_scale)) view->saved_scale = 0.0;
    if (view->saved_scale > 0.0) {
        // Show-all on: its fit may lie outside the zoom keys' range, but not beyond every length
        // that can be fitted into any window; the zoom it goes back to is one the keys reach.
        view->scale = std::clamp(view->scale, SHOW_ALL_SCALE_MIN, SHOW_ALL_SCALE_MAX);
        view->saved_scale = std::clamp(view->saved_scale, ZOOM_OUT_LIMIT, ZOOM_IN_LIMIT);
    } else {
        view->scale = std::clamp(view->scale, ZOOM_OUT_LIMIT, ZOOM_IN_LIMIT);
    }
}

void FitStoredPosition(VIEW_SCALE* view, int32_t rows)
{
    // With no rows the upper bound is raised to 0, since std::clamp needs its bounds in order.
    view->top_row = std::clamp(view->top_row, 0, std::max(rows - 1, 0));
    const int64_t end = std::min<int64_t>(view->length_ms, std::numeric_limits<int32_t>::max());
    view->left_ms = static_cast<int32_t>(std::clamp<int64_t>(view->left_ms, 0, end));
}

// *point is written on success only. PtInRect leaves out the right and bottom edges, so x =
// client.right counts as outside.
bool PointerInClient(HWND window, POINT* point)
{
    POINT p{};
    if (!GetCursorPos(&p) || !ScreenToClient(window, &p)) return false;
    RECT client{};
    GetClientRect(window, &client);
    if (!PtInRect(&client, p)) return false;
    *point = p;
    return true;
}
