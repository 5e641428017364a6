#pragma once
// What the two views do alike around their drawing: the off-screen picture they paint into, the
// background of the data area, the row numbers in the margin, the scroll ranges and scrolling,
// the zoom commands with their menu items, and the time under the pointer. Each view keeps its
// own VIEW_SCALE and passes its own row count (tracks or sources).
#include <cstdint>

#include "model/view_scale.h"
#include "platform/windows.h"

// A memory context compatible with the screen, holding a bitmap of a client size; all null while
// there is none.
struct OFF_SCREEN_PICTURE {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ replaced = nullptr;  // put back into dc before the bitmap is deleted
    int width = 0;               // the bitmap's size, at least the client's
    int height = 0;
};

// Releases the picture (replaced object put back, bitmap and context deleted); nothing when
// there is none.
void ReleaseOffScreen(OFF_SCREEN_PICTURE* picture);
// Makes sure there is a picture at least of the window's client size: one that is big enough is
// kept (a window being resized is not given a new bitmap at every step); otherwise it is released
// and a new one made, a quarter larger than the client so that the next steps fit. False, with no
// picture left, when the platform refuses the context or the bitmap.
bool RecreateOffScreen(OFF_SCREEN_PICTURE* picture, HWND window);
// Copies width x height pixels from the picture's top-left corner onto the window's client area.
void CopyOffScreen(const OFF_SCREEN_PICTURE& picture, HWND window, int width, int height);

// Fills the client with the face colour and the data area (21, 20, right, bottom) with the track
// colour, then draws the shadow lines under the ruler band, (0, 19)-(right, 19), and right of the
// margin, (20, 20)-(20, bottom). With track_bottom below the client's bottom, the data area from
// track_bottom down is left as it was, for a caller that paints all of it itself.
void DrawViewBackground(HDC dc, const RECT& client, COLORREF face, COLORREF track, COLORREF shadow,
                        int track_bottom = 0x7fffffff);

// The row's index, "%d", in `font` (the views' font, see view_font.h), transparent, one character
// under the other from y = top + 5, at x = (21 - w) / 2 where w is the width of "1". The DC's font,
// text colour and background mode are put back afterwards.
void DrawRowNumber(HDC dc, HFONT font, int32_t row, int top, COLORREF colour);

// Both scroll ranges of a view showing `rows` rows in the window's client area:
// - vertical 0 .. rows - 1 with vscroll_step 1 when the rows overflow the client (and there is
//   at least one), else 0 .. 0 with top_row and vscroll_step 0;
// - horizontal 0 .. trunc(positions), positions = 5 × (length_ms × scale + 42) / client width
//   (width at least 1), at most 65535, and 0 with left_ms 0 when the content fits;
//   hscroll_ms = trunc(length_ms / positions), 0 without positions.
// Then the bars' positions show the view's (ShowViewPosition).
void UpdateViewScrollRanges(HWND window, VIEW_SCALE* view, int32_t rows);

// Puts both thumbs where the view is, for a top_row or left_ms that changed other than through
// the bars (a project opened, a zoom, the wheel): top_row on the vertical bar, and on the
// horizontal one the position in proportion to left_ms / length_ms, as the arrows move it.
void ShowViewPosition(HWND window, const VIEW_SCALE& view, int32_t rows);

// One WM_HSCROLL (bar SB_HORZ) or WM_VSCROLL (SB_VERT) notification: line and page moves, and the
// thumb's final position; every other code, a zero move, horizontal scrolling of an empty view
// (length_ms 0) and vertical scrolling without rows are ignored. left_ms stays in 0 .. length_ms,
// top_row in 0 .. rows - 1, and the bar follows in proportion (64-bit product). True when the
// move was accepted; the caller then repaints.
bool ScrollView(HWND window, VIEW_SCALE* view, int32_t rows, int bar, WPARAM wParam);

// The whole notches in a wheel turn of `delta` (WHEEL_DELTA a notch), carrying what is left of a
// notch in *rest over to the next turn, so that the small steps of a touchpad add up.
int WheelNotches(int* rest, int delta);

// The wheel's scrolling: top_row moved by row_move rows and left_ms by line_move of the
// horizontal bar's line steps (hscroll_ms), each only where its bar scrolls, kept in 0 .. rows - 1
// and 0 .. length_ms; the thumbs follow. True when the view moved.
bool WheelScrollView(HWND window, VIEW_SCALE* view, int32_t rows, int64_t row_move, int64_t line_move);

enum class VIEW_WHEEL { NONE, ZOOMED, SCROLLED };
// One wheel message on a pane of `rows` rows: with Ctrl the vertical wheel zooms about the
// pointer's time (ZoomViewAbout); with Shift, or sideways, it scrolls time; otherwise three rows
// a notch. wheel_rest holds the vertical and the sideways turn short of a notch. After ZOOMED the
// caller updates its ranges and picture and repaints; after SCROLLED it repaints.
VIEW_WHEEL WheelView(HWND window, VIEW_SCALE* view, int32_t rows, int wheel_rest[2], bool horizontal, WPARAM wParam,
                     LPARAM lParam);

enum class VIEW_ZOOM { IN, OUT, SHOW_ALL };
// Zoom in doubles the scale while it is below 1.0, zoom out halves it while it is above 1e-6,
// both only outside show-all. Show-all toggles: back to the saved scale, or, when the view has
// content, saves the scale and fits length_ms into client_right - 22 pixels; a client too narrow
// for that (22 pixels or less) would give a scale of 0 or below, so show-all is refused there.
// left_ms stays, except that switching show-all on puts it at 0. True when the scale changed.
bool ZoomView(VIEW_SCALE* view, VIEW_ZOOM zoom, int32_t client_right);

// The wheel's zoom: `notches` steps of ZoomView (positive in, negative out) as far as it allows,
// keeping the time under client x (cut to the data area) under it where left_ms can go there.
// True when the scale changed; the caller then updates the ranges and repaints.
bool ZoomViewAbout(VIEW_SCALE* view, int notches, int32_t client_right, int x);

// A view record read from a project file: a zoom that is not a positive finite number would leave
// the view blank with no way to zoom back, so it becomes the default 0.05; a show-all memory that
// is negative or not a number is dropped (0, show-all off). Any other zoom is brought into the
// range the zoom keys reach (1e-6 .. 1.0), and so is the show-all memory; a show-all fit into
// 1e-10 .. 32767. Other fields stay as stored.
void RepairStoredZoom(VIEW_SCALE* view);
// The stored position brought into what the view can show and scroll back from: top_row into
// 0 .. rows - 1, left_ms into 0 .. length_ms (which must be up to date).
void FitStoredPosition(VIEW_SCALE* view, int32_t rows);

// The command numbers of one view's zoom items.
struct VIEW_ZOOM_COMMANDS {
    UINT zoom_in = 0;
    UINT zoom_out = 0;
    UINT show_all = 0;
};
// Checks show-all while it is on; greys zoom in while show-all is on or scale >= 1.0, zoom out
// while show-all is on or scale <= 1e-6, and enables them otherwise. Nothing without a menu.
void SetZoomMenuState(HMENU menu, const VIEW_SCALE& view, const VIEW_ZOOM_COMMANDS& commands);

// Seconds under client x for the position text: (left_ms + (x - 21) / scale) × 0.001, raised to 0
// when negative; 0 for a scale that is not positive.
double PointerSeconds(int x, const VIEW_SCALE& view);

// The pointer's position in the window's client coordinates into *point; false when it lies
// outside the client area.
bool PointerInClient(HWND window, POINT* point);
