// The output pane's play cursor: the ruler's press and drag, the marked range and the line.
#include "views/play_cursor.h"

#include <algorithm>
#include <cmath>

#include "model/track_data.h"
#include "app/program_globals.h"
#include "views/CLWindow1.h"
#include "views/clip_gesture.h"
#include "views/view_geometry.h"
#include "views/wave_drawing.h"

void (*g_play_timer)() = nullptr;

namespace {

constexpr COLORREF CURSOR_COLOUR = PALETTERGB(230, 30, 30);
// Merged over the tracks, the range shows a shade lighter than around it.
constexpr COLORREF RANGE_TRACK_TINT = PALETTERGB(48, 48, 48);
// A press that moves less than this along the ruler is a click.
constexpr int DRAG_SLOP = 2;

const CLWindow1* g_cursor_window = nullptr;

int64_t CursorOfOutputWindow()
{
    int32_t ms = 0;
    return g_cursor_window && g_cursor_window->PlayCursorTime(&ms) ? ms : -1;
}

}  // namespace

void CLWindow1::ServePlayCursor(bool on)
{
    if (on) {
        g_cursor_window = this;
        g_play_cursor_ms = CursorOfOutputWindow;
    } else if (g_cursor_window == this) {
        g_cursor_window = nullptr;
    }
}

bool CLWindow1::PlayCursorTime(int32_t* ms) const
{
    if (!play_cursor.shown) return false;
    if (ms) *ms = play_cursor.LineMs();
    return true;
}

int32_t CLWindow1::RulerMs(int x) const
{
    if (!(view.scale > 0.0)) return 0;
    const double ms = std::floor(XToMsExact(std::max(x, LEFT_MARGIN), view));
    return static_cast<int32_t>(std::min(std::max(ms, 0.0), 2147483647.0));
}

void CLWindow1::RulerPress(int x)
{
    ruler_pressed = true;
    ruler_moved = false;
    ruler_x = x;
    ruler_ms = RulerMs(x);
    SetCapture(window);
    // While playing the line follows the sound; the new place is where the next play starts.
    play_cursor.cursor_ms = ruler_ms;
    play_cursor.shown = true;
    RepaintTracks();
}

void CLWindow1::RulerFollow(int x)
{
    if (!ruler_moved && std::abs(x - ruler_x) < DRAG_SLOP) return;
    ruler_moved = true;
    const int32_t ms = RulerMs(x);
    play_cursor.range_first_ms = std::min(ms, ruler_ms);
    play_cursor.range_end_ms = std::max(ms, ruler_ms);
    play_cursor.cursor_ms = play_cursor.range_first_ms;
    RepaintTracks();
}

void CLWindow1::RulerRelease(int x)
{
    RulerFollow(x);
    ruler_pressed = false;
    ReleaseCapture();
    if (!ruler_moved) {
        play_cursor.ClearRange();
        RepaintTracks();
    }
}

void CLWindow1::DrawPlayRange(HDC dc, const RECT& client)
{
    if (!play_cursor.HasRange() || !(view.scale > 0.0)) return;
    const int x0 = std::max(MsToX(play_cursor.range_first_ms, view), LEFT_MARGIN);
    const int x1 = std::min(MsToX(play_cursor.range_end_ms, view), static_cast<int>(client.right));
    if (x0 >= x1) return;
    DrawMixRect(dc, RECT{x0, 0, x1, RULER_HEIGHT - 1}, g_program.colours[COLOUR_SELECTION], R2_NOTXORPEN);
    if (client.bottom > RULER_HEIGHT)
        DrawMixRect(dc, RECT{x0, RULER_HEIGHT, x1, client.bottom}, RANGE_TRACK_TINT, R2_MERGEPEN);
}

void CLWindow1::DrawPlayCursorLine()
{
    if (!picture.dc || !(view.scale > 0.0)) return;
    if (!play_cursor.shown && cursor_x_shown < 0) return;
    RECT client{};
    GetClientRect(window, &client);
    const int64_t ms = play_cursor.LineMs();
    const int x = ms >= view.left_ms ? MsToX(ms, view) : -1;
    const bool shown = play_cursor.shown && x >= LEFT_MARGIN && x < client.right;
    if (x == cursor_x_shown) return;
    HDC dc = GetDC(window);
    if (!dc) return;
    // The old line goes by copying its column back from the picture, which never holds it.
    if (cursor_x_shown >= 0) BitBlt(dc, cursor_x_shown, 0, 1, client.bottom, picture.dc, cursor_x_shown, 0, SRCCOPY);
    cursor_x_shown = -1;
    if (shown) {
        HBRUSH brush = CreateSolidBrush(CURSOR_COLOUR);
        const RECT line{x, 0, x + 1, client.bottom};
        FillRect(dc, &line, brush);
        DeleteObject(brush);
        cursor_x_shown = x;
    }
    ReleaseDC(window, dc);
}

void CLWindow1::ShowPlayCursor(bool follow)
{
    if (follow && view.scale > 0.0 && !drag.dragging && gesture.kind == GESTURE_KIND::NONE && !thumb_held &&
        !ruler_pressed) {
        RECT client{};
        GetClientRect(window, &client);
        const int64_t ms = play_cursor.LineMs();
        const int x = ms >= view.left_ms ? MsToX(ms, view) : LEFT_MARGIN - 1;
        if (x >= client.right || ms < view.left_ms) {
            // A page on: the heard time at the left edge, as far as the bar reaches.
            view.left_ms = static_cast<int32_t>(std::min<int64_t>(ms, view.length_ms));
            ShowViewPosition(window, view, g_track_data.track_count());
            RepaintTracks();
            return;
        }
    }
    DrawPlayCursorLine();
}
