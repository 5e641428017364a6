/*
 * Shows the output tracks with their clips and turns mouse, keyboard, scroll and menu input into
 * changes of the view or of the global track data. Such a change usually ends in RepaintTracks,
 * which redraws everything into an off-screen picture and copies it to the window. Drag outlines
 * and the play cursor are drawn on the window itself, so copying the picture again erases them. A
 * range dragged in from the input pane arrives by message, is followed and checked by CheckDrop,
 * and becomes a clip on release. After clips change, the length must be updated before the scroll
 * ranges, and both before the repaint.
 */
#include "views/CLWindow1.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "app/edit_step.h"
#include "app/program_globals.h"
#include "app/program_state.h"
#include "model/conversions.h"
#include "resources/resource_ids.h"
#include "ui/message_loop.h"
#include "ui/ui_helpers.h"
#include "views/clip_overlay.h"
#include "views/clip_edit.h"
#include "views/clip_selection.h"
#include "views/dialog_numbers.h"
#include "views/header_help.h"
#include "views/output_commands.h"
#include "views/refusal_texts.h"
#include "views/view_font.h"
#include "views/view_geometry.h"
#include "views/wave_drawing.h"

namespace {

constexpr DWORD PANE_STYLE = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_VSCROLL | WS_HSCROLL;
constexpr int INITIAL_SIZE = 100;

// WM_USER's wParam: a text for the frame's status bar, and which pane became active.
constexpr WPARAM NOTICE_STATUS_TEXT = 0;
constexpr WPARAM ACTIVE_OUTPUT_PANE = 1;

// The ids by which the shared zoom menu code finds this pane's own three items.
constexpr VIEW_ZOOM_COMMANDS OUTPUT_ZOOM_COMMANDS{ID_VIEW_OUTPUT_ZOOM_IN, ID_VIEW_OUTPUT_ZOOM_OUT,
                                                  ID_VIEW_OUTPUT_SHOW_ALL};

// Faces of the header buttons, set and clear.
constexpr COLORREF SWAP_ON = PALETTERGB(137, 137, 57);
constexpr COLORREF SWAP_OFF = PALETTERGB(87, 137, 177);
constexpr COLORREF MUTE_ON = PALETTERGB(187, 87, 87);
constexpr COLORREF MUTE_OFF = PALETTERGB(87, 177, 107);


// Looked up at each call, so a colour changed in the settings takes effect with the next repaint.
COLORREF Colour(COLOUR_INDEX index) { return g_program.colours[index]; }

// LineTo leaves out its end pixel, so callers pass one beyond the last pixel they want.
void Line(HDC dc, int x0, int y0, int x1, int y1)
{
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// The right and bottom coordinates are exclusive: 4 to 14 fills ten columns, 4 through 13.
void Fill(HDC dc, int left, int top, int right, int bottom, HBRUSH brush)
{
    const RECT r{left, top, right, bottom};
    FillRect(dc, &r, brush);
}

// The long 1-pixel lines across and down the view, (x0, y)-(x1, y) and (x, y0)-(x, y1) with the
// end point left out as a pen draws them, filled instead of stroked: the same pixels, without the
// per-pixel stepping of a pen.
void HorizontalLine(HDC dc, int x0, int x1, int y, HBRUSH brush) { Fill(dc, x0, y, x1, y + 1, brush); }
void VerticalLine(HDC dc, int x, int y0, int y1, HBRUSH brush) { Fill(dc, x, y0, x + 1, y1, brush); }

// The pens, brushes and font of one repaint, made once and released together.
struct PAINT_TOOLS {
    HPEN highlight = CreatePen(PS_SOLID, 1, Colour(COLOUR_HIGHLIGHT));
    HPEN shadow = CreatePen(PS_SOLID, 1, Colour(COLOUR_SHADOW));
    HBRUSH face_brush = CreateSolidBrush(Colour(COLOUR_FACE));
    HBRUSH track_brush = CreateSolidBrush(Colour(COLOUR_TRACK));
    HBRUSH shadow_brush = CreateSolidBrush(Colour(COLOUR_SHADOW));
    HBRUSH highlight_brush = CreateSolidBrush(Colour(COLOUR_HIGHLIGHT));
    HBRUSH data_back = CreateSolidBrush(Colour(COLOUR_DATA_BACK));
    // Indexed by button, then by flag: row 0 is mute and row 1 channel swap, matching the b of
    // DrawHeaderButton.
    HBRUSH buttons[2][2] = {{CreateSolidBrush(MUTE_OFF), CreateSolidBrush(MUTE_ON)},
                            {CreateSolidBrush(SWAP_OFF), CreateSolidBrush(SWAP_ON)}};
    HFONT font = MakeFont(VIEW_FONT_HEIGHT, false, false, VIEW_FONT_FACE);

    PAINT_TOOLS() = default;
    // A copy would delete the same handles a second time.
    PAINT_TOOLS(const PAINT_TOOLS&) = delete;
    PAINT_TOOLS& operator=(const PAINT_TOOLS&) = delete;
    // Nothing made here may still be selected into a context at this point; RepaintTracks puts the
    // old pen back before its tools go out of scope.
    ~PAINT_TOOLS()
    {
        for (HGDIOBJ object : {highlight, shadow, face_brush, track_brush, shadow_brush,
                               highlight_brush, data_back, buttons[0][0], buttons[0][1],
                               buttons[1][0], buttons[1][1], font})
            DeleteObject(object);
    }
};

// One header button with its flag: a raised or sunken relief around a coloured face. b is 1 for
// the channel-swap button, 0 for the mute button.
void DrawHeaderButton(HDC dc, const PAINT_TOOLS& tools, int y0, int b, bool flag)
{
    // Swap starts at y0 + 43 and mute at y0 + 55. Both are 11 rows high, so they end at y0 + 53
    // and y0 + 65, inside the frame drawn from y0 + 42 to y0 + 66.
    const int t = y0 + 55 - 12 * b;
    // Light above and left with dark below and right looks raised; exchanging the pens makes a set
    // flag look pressed. The last pen stays selected, and RepaintTracks restores the original one.
    SelectObject(dc, flag ? tools.shadow : tools.highlight);
    MoveToEx(dc, 2, t + 10, nullptr);
    LineTo(dc, 2, t);
    LineTo(dc, 16, t);
    SelectObject(dc, flag ? tools.highlight : tools.shadow);
    Line(dc, 16, t, 16, t + 11);
    Line(dc, 16, t + 10, 2, t + 10);
    Fill(dc, 4, t + 2, 14, t + 8, tools.buttons[b][flag ? 1 : 0]);
}

// The row's frame, drawn over its clips: the header of a track, or the face colour for a row
// past the last track.
void DrawRowFrame(HDC dc, const PAINT_TOOLS& tools, int64_t row, int y0, int right)
{
    // The row is 64 bits wide and may lie past the last track, since the repaint goes on to the
    // bottom of the client area.
    const bool is_track = row >= 0 && row < g_track_data.track_count();
    if (is_track)
        DrawRowNumber(dc, tools.font, static_cast<int32_t>(row), y0, Colour(COLOUR_ACTIVE_TEXT));
    else
        Fill(dc, LEFT_MARGIN, y0, right, y0 + ROW_HEIGHT, tools.face_brush);

    if (is_track) {
        HorizontalLine(dc, 0, LEFT_MARGIN - 1, y0, tools.highlight_brush);
    } else {
        HorizontalLine(dc, 0, right, y0, tools.highlight_brush);
        VerticalLine(dc, LEFT_MARGIN, y0, y0 + ROW_HEIGHT, tools.highlight_brush);
    }
    HorizontalLine(dc, 0, right, y0 + ROW_HEIGHT - 1, tools.shadow_brush);
    if (!is_track) return;
    // Replaces the top pixel row of the data area, clips included, which separates a track from
    // the one above.
    HorizontalLine(dc, LEFT_MARGIN, right, y0, tools.face_brush);

    const TRACK_ENTRY& track = g_track_data.tracks[row];
    DrawHeaderButton(dc, tools, y0, 1, track.swap != 0);
    DrawHeaderButton(dc, tools, y0, 0, track.mute != 0);

    // A sunken frame around both buttons.
    SelectObject(dc, tools.shadow);
    MoveToEx(dc, 1, y0 + 66, nullptr);
    LineTo(dc, 1, y0 + 42);
    LineTo(dc, 17, y0 + 42);
    SelectObject(dc, tools.highlight);
    Line(dc, 17, y0 + 42, 17, y0 + 67);
    Line(dc, 17, y0 + 66, 1, y0 + 66);
}

// Where clip j of a track row is drawn: its rectangle, cut to the data area's left edge and to
// the client's right edge, and its source's format. False for a clip outside the visible time
// span [t0, t1) or of no slot.
bool VisibleClip(const VIEW_SCALE& view, int32_t row, int32_t j, int y0, int64_t t1, const RECT& client,
                 RECT* rect, PCM_FORMAT* format)
{
    // Fails for a clip whose source slot does not exist, so callers can use the format without
    // checking the source again.
    if (!GetClipFormat(g_track_data, row, j, format)) return false;
    // Read through the const model: inside an edit step a write access would copy the clips.
    const CLIP_ENTRY& clip = std::as_const(g_track_data).tracks[row].clips[j];
    const int64_t start = clip.pos_ms;
    const int64_t end = start + SamplesToMs(clip.length, format->sample_rate);
    // Both ends are half open. With 1000 to 5000 ms in view, a clip from 0 to 1000 is left out and
    // one from 0 to 1001 is kept, though at a small scale its rectangle may be empty.
    if (start >= t1 || view.left_ms >= end) return false;
    // A clip that begins before the view is cut at the margin, so it does not paint over the track
    // header.
    int left = MsToX(start, view);
    if (left <= LEFT_MARGIN - 1) left = LEFT_MARGIN;
    *rect = RECT{left, y0, std::min<int>(MsToX(end, view), client.right), y0 + ROW_HEIGHT};
    return true;
}

// The clip's envelope lines and name over its waveform, anchored at its own start as the waveform
// is.
void DrawClipOverlay(HDC dc, HFONT font, CLIP_NAME_PICTURES* names, const VIEW_SCALE& view, const TRACK_ENTRY& track,
                     int32_t j, const PCM_FORMAT& format, const RECT& rect, const CLIP_LOOK& look)
{
    // The start is not cut to the visible part: at scale 0.1, with the view at 1000 ms and the
    // clip at 400 ms, it lies 60 pixels left of the margin. Cutting it would squeeze the envelope
    // into the visible part and shift its points against the waveform.
    const CLIP_ENTRY& clip = track.clips[j];
    const double start_x =
        std::floor((static_cast<double>(clip.pos_ms) - static_cast<double>(view.left_ms)) * view.scale + LEFT_MARGIN);
    const double width = static_cast<double>(SamplesToMs(clip.length, format.sample_rate)) * view.scale;
    names->Draw(dc, font, g_track_data.sources[clip.source].path, rect, look);
    DrawClipEnvelopes(dc, clip, format.channels, track.swap != 0, start_x, width, rect, look.line);
}

// The data area of a track row, y0 .. y0 + 70: the track colour where no clip lies, then the
// clips in list order, each filled, its waveform drawn, and outlined or marked as selected.
void DrawTrackRow(HDC dc, const PAINT_TOOLS& tools, CLIP_NAME_PICTURES* names, const VIEW_SCALE& view, int32_t row, int y0,
                  const RECT& client, const std::vector<bool>& selected_clips)
{
    // The time at the right edge: 500 data pixels at scale 0.1 reach 5000 ms past the left edge. A
    // scale of zero would divide by zero, so no clips are shown then.
    const int64_t t1 = view.scale > 0.0 ? TruncToInt32(static_cast<double>(view.left_ms) +
                                                       static_cast<double>(client.right - LEFT_MARGIN) / view.scale)
                                        : 0;
    // The length is unsigned and is widened before the comparison with the view's start. A view
    // that starts past the end of the last clip needs no clip work.
    const bool shows_clips = view.scale > 0.0 && static_cast<int64_t>(view.length_ms) >= view.left_ms;
    const TRACK_ENTRY& track = g_track_data.tracks[row];

    // The clips cover most of a busy row, so the track colour goes only into the gaps between
    // them: the picture is the same as filling the row first, at half the cost.
    std::vector<std::pair<int, int>> spans;
    if (shows_clips) {
        for (int32_t j = 0; j < track.clip_count(); ++j) {
            RECT rect;
            PCM_FORMAT format;
            if (VisibleClip(view, row, j, y0, t1, client, &rect, &format) && rect.left < rect.right)
                spans.push_back({rect.left, rect.right});
        }
        // Clips are listed in the order they were added, not by time, while the gap search below
        // runs from left to right.
        std::sort(spans.begin(), spans.end());
    }
    int x = LEFT_MARGIN;
    for (const auto& span : spans) {
        if (span.first > x) Fill(dc, x, y0, span.first, y0 + ROW_HEIGHT, tools.track_brush);
        // The maximum guards against spans that overlap: after 60 to 100, a span 90 to 95 must not
        // pull the position back to 95, or track colour would be filled in twice.
        x = std::max(x, span.second);
    }
    if (x < client.right) Fill(dc, x, y0, client.right, y0 + ROW_HEIGHT, tools.track_brush);
    if (!shows_clips) return;

    const CLIP_LOOK look =
        ClipLook(Colour(COLOUR_DATA_BACK), Colour(COLOUR_DATA), Colour(COLOUR_TRACK), track.mute != 0);
    // Muted tracks get a brush of their own, deleted at the end of this function. Otherwise the
    // brush belongs to the paint tools and must not be deleted here.
    HBRUSH back = track.mute ? CreateSolidBrush(look.back) : tools.data_back;
    for (int32_t j = 0; j < track.clip_count(); ++j) {
        RECT rect;
        PCM_FORMAT format;
        if (!VisibleClip(view, row, j, y0, t1, client, &rect, &format)) continue;
        FillRect(dc, &rect, back);
        DrawClipWave(dc, g_track_data, row, j, &view, &client, &format, rect.left, rect.right, look.wave);
        DrawClipOverlay(dc, tools.font, names, view, track, j, format, rect, look);

        // The size test lets a mask shorter than the clip list count as not selected.
        const bool selected = size_t(j) < selected_clips.size() && selected_clips[size_t(j)];
        if (selected) {
            // The raster operation combines the colour with the pixels below, so the waveform
            // stays readable; it has to come after the wave and the overlay.
            DrawMixRect(dc, rect, Colour(COLOUR_SELECTION), R2_NOTXORPEN);
        } else if (rect.left + 1 < rect.right) {
            // The 1-pixel edges (x, y0)-(x, y0 + 70), filled as columns.
            if (rect.left > LEFT_MARGIN) Fill(dc, rect.left, y0, rect.left + 1, y0 + ROW_HEIGHT, tools.shadow_brush);
            if (rect.right > LEFT_MARGIN)
                Fill(dc, rect.right, y0, rect.right + 1, y0 + ROW_HEIGHT, tools.shadow_brush);
        }
    }
    if (track.mute) DeleteObject(back);
}

// The high bit tells whether the key is down at this moment, independent of the messages still in
// the queue.
bool ControlDown() { return (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0; }

// Indexed by command id less COMMAND_FIRST and shared by all objects of the class. An entry
// without a handler is null, and its command does nothing.
CLWindow1::COMMAND_HANDLER g_command_handlers[COMMAND_LAST - COMMAND_FIRST + 1] = {};

}  // namespace

// The base constructor makes the window first, because the header help needs its handle. The zoom
// and snap settings are read from the settings file.
CLWindow1::CLWindow1(HWND parent_window)
    : CLWnd(parent_window, CHILD_WINDOW_CLASS, false, "", 0, 0, INITIAL_SIZE, INITIAL_SIZE, PANE_STYLE, nullptr, nullptr,
            WS_EX_CLIENTEDGE)
{
    view.scale = ReadViewZoom(g_program.settings_path, SETTINGS_OUTPUT_ZOOM);
    snap_on = ReadSnapSetting(g_program.settings_path);
    // Adds the configured number of tracks to the global data; the first refusal ends the loop,
    // leaving fewer tracks.
    for (int32_t i = 0; i < g_program.track_out; ++i)
        if (!g_track_data.AddTrack()) break;
    header_help.Create(window);
    ServePlayCursor(true);
}

CLWindow1::~CLWindow1()
{
    // Undoes the constructor's registration before the picture is released. The zoom is written
    // back under the same key it was read from.
    ServePlayCursor(false);
    WriteViewZoom(g_program.settings_path, SETTINGS_OUTPUT_ZOOM, view.scale);
    ReleaseOffScreen(&picture);
}

// Most mouse and scroll messages pass through the base class first and are then handled here; the
// button release and key presses are handled here first. Wheel, user messages and the known
// commands and timers do not reach the base class.
LRESULT CLWindow1::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE: {
        const LRESULT result = CLWnd::WndProc(message, wParam, lParam);
        OnSize();
        return result;
    }
    case WM_PAINT: {
        const LRESULT result = CLWnd::WndProc(message, wParam, lParam);
        RepaintTracks();
        return result;
    }
    case WM_ERASEBKGND:
        // The paint that follows copies the whole client from the off-screen picture.
        if (picture.dc) return 1;
        return CLWnd::WndProc(message, wParam, lParam);
    case WM_DESTROY:
        ReleaseOffScreen(&picture);
        return CLWnd::WndProc(message, wParam, lParam);
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        Wheel(message == WM_MOUSEHWHEEL, wParam, lParam);
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL: {
        const LRESULT result = CLWnd::WndProc(message, wParam, lParam);
        // Stays true while the horizontal thumb is being pulled; any other horizontal scroll code
        // clears it.
        if (message == WM_HSCROLL) thumb_held = LOWORD(wParam) == SB_THUMBTRACK;
        if (ScrollView(window, &view, g_track_data.track_count(), message == WM_HSCROLL ? SB_HORZ : SB_VERT, wParam))
            RepaintTracks();
        return result;
    }
    case WM_MOUSEMOVE: {
        const LRESULT result = CLWnd::WndProc(message, wParam, lParam);
        // Over a header button its help stands in the status bar; a position text would repaint
        // the bar over it.
        header_help.Move(g_track_data, view, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (header_help.Shown() == HEADER_BUTTON::NONE) ReportPosition(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (gesture.kind != GESTURE_KIND::NONE)
            FollowGesture(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        else if (drag.dragging)
            FollowDrag(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        else
            ShowPointerShape(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (ruler_pressed) RulerFollow(GET_X_LPARAM(lParam));
        return result;
    }
    case WM_LBUTTONDOWN: {
        const LRESULT result = CLWnd::WndProc(message, wParam, lParam);
        header_help.Press(message, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        LeftPress(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return result;
    }
    case WM_RBUTTONDOWN: {
        const LRESULT result = CLWnd::WndProc(message, wParam, lParam);
        RightPress(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return result;
    }
    case WM_LBUTTONUP:
        // A clip gesture takes precedence over a range drag, in the same order as for mouse moves,
        // so that one release finishes one of them.
        if (gesture.kind != GESTURE_KIND::NONE)
            EndGesture(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        else if (drag.dragging)
            EndDrag(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (ruler_pressed) RulerRelease(GET_X_LPARAM(lParam));
        return CLWnd::WndProc(message, wParam, lParam);
    case WM_KEYDOWN:
        ClipKey(wParam);
        return CLWnd::WndProc(message, wParam, lParam);
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case ID_VIEW_OUTPUT_ZOOM_IN: Zoom(VIEW_ZOOM::IN); return 0;
        case ID_VIEW_OUTPUT_ZOOM_OUT: Zoom(VIEW_ZOOM::OUT); return 0;
        case ID_VIEW_OUTPUT_SHOW_ALL: Zoom(VIEW_ZOOM::SHOW_ALL); return 0;
        case ID_FILE_OUTPUT:
        case ID_CLIP_COPY_MOVE:
        case ID_CLIP_REPEAT:
        case ID_CLIP_DELETE:
        case ID_CLIP_VOLUME:
        case ID_TRACK_SHIFT:
        case ID_TRACK_CLEAR:
        case ID_TRACK_VOLUME:
        case ID_ALL_SHIFT:
        case ID_MASTER_VOLUME: RunOutputCommand(LOWORD(wParam)); return 0;
        default:
            // Clip edit commands form a contiguous id range and are handled by this object, while
            // the ids listed above go through the handler table.
            if (LOWORD(wParam) >= CLIP_EDIT_FIRST && LOWORD(wParam) <= CLIP_EDIT_LAST) {
                ClipEditCommand(LOWORD(wParam));
                return 0;
            }
            break;
        }
        return CLWnd::WndProc(message, wParam, lParam);
    // The parameter points to a record owned by the sender, so BeginRangeDrag copies it before
    // returning. The same message number sent to the frame carries a notice instead.
    case WM_USER:
        BeginRangeDrag(reinterpret_cast<const DRAG_RECORD*>(lParam));
        return 0;
    // The first parameter is the source slot whose clips are to go.
    case WM_USER + 1:
        RemoveClipsOf(static_cast<int32_t>(wParam));
        return 0;
    case WM_TIMER:
        // Timers are told apart by id, and unknown ones go to the base class. The play timer
        // callback may be unset.
        if (wParam == PLAY_TIMER_ID) {
            if (g_play_timer) g_play_timer();
            return 0;
        }
        if (wParam == HEADER_HELP_TIMER) {
            header_help.Timer(g_track_data, view);
            return 0;
        }
        return CLWnd::WndProc(message, wParam, lParam);
    default:
        return CLWnd::WndProc(message, wParam, lParam);
    }
}

// The scroll ranges come first because a scroll bar appearing or vanishing changes the client
// size, and the picture has to fit the final size. Wheel and Zoom keep the same order.
void CLWindow1::OnSize()
{
    UpdateScrollRanges();
    RecreateOffScreen(&picture, window);
}

// Redraws all visible rows, then the ruler and play range, copies the picture and puts the play
// cursor on top. Does nothing until a size change has made a picture.
void CLWindow1::RepaintTracks()
{
    if (!picture.dc) return;
    HDC dc = picture.dc;
    RECT client{};
    GetClientRect(window, &client);
    {
        // The inner block ends the life of the pens and brushes before the ruler is drawn, with
        // the old pen selected again by then.
        PAINT_TOOLS tools;
        // The face around the data area; the rows fill the data area themselves.
        Fill(dc, 0, 0, client.right, RULER_HEIGHT, tools.face_brush);
        Fill(dc, 0, RULER_HEIGHT, LEFT_MARGIN, client.bottom, tools.face_brush);
        HorizontalLine(dc, 0, client.right, RULER_HEIGHT - 1, tools.shadow_brush);
        VerticalLine(dc, LEFT_MARGIN - 1, RULER_HEIGHT, client.bottom, tools.shadow_brush);
        HGDIOBJ old_pen = SelectObject(dc, tools.shadow);
        int64_t row = view.top_row;
        // Built once for all tracks, so the rows need no selection search of their own.
        const std::vector<std::vector<bool>> selected = g_clip_set.Mask(g_track_data);
        // Runs to the bottom of the client area even when the tracks end earlier; the rows beyond
        // them are filled with the face colour.
        for (int y0 = RULER_HEIGHT; y0 < client.bottom; y0 += ROW_HEIGHT, ++row) {
            if (row >= 0 && row < g_track_data.track_count())
                DrawTrackRow(dc, tools, &clip_names, view, static_cast<int32_t>(row), y0, client, selected[size_t(row)]);
            DrawRowFrame(dc, tools, row, y0, client.right);
        }
        SelectObject(dc, old_pen);
    }
    DrawTimeRuler(dc, &view, &client, Colour(COLOUR_ACTIVE_TEXT));
    DrawPlayRange(dc, client);
    CopyOffScreen(picture, window, client.right, client.bottom);
    // The copy has wiped the cursor line off the window; -1 records that none is shown before it
    // is drawn anew.
    cursor_x_shown = -1;
    DrawPlayCursorLine();
}

// Finds the end of the latest clip, in milliseconds. Without clips the length becomes 0; without a
// valid scale it keeps its old value.
void CLWindow1::UpdateLengthMs()
{
    if (!(view.scale > 0.0)) return;
    int64_t latest = 0;
    for (const TRACK_ENTRY& track : g_track_data.tracks) {
        for (const CLIP_ENTRY& clip : track.clips) {
            if (clip.source < 0 || clip.source >= g_track_data.source_count()) continue;
            // The end goes through the pixel width at the current zoom: a clip at 1000 ms that is
            // 50 pixels wide at scale 0.1 ends at 50 / 0.1 + 1000 = 1500 ms. The result therefore
            // carries that zoom's pixel rounding.
            const int32_t width = SamplesToWidth(clip.length, view, g_track_data.sources[clip.source].format.sample_rate);
            const int64_t end = TruncToInt32(static_cast<double>(width) / view.scale + clip.pos_ms);
            latest = std::max(latest, end);
        }
    }
    view.length_ms = static_cast<uint32_t>(latest);
}

void CLWindow1::UpdateScrollRanges() { UpdateViewScrollRanges(window, &view, g_track_data.track_count()); }

// The message matters only as a filter: creation and destruction are skipped. Wheel passes its own
// message to get through.
void CLWindow1::UpdateZoomMenu(UINT message)
{
    if (!alive || message == WM_CREATE || message == WM_DESTROY) return;
    HWND frame = FrameWindow();
    if (!frame) return;
    SetZoomMenuState(GetMenu(frame), view, OUTPUT_ZOOM_COMMANDS);
    UpdateClipEditMenu(GetMenu(frame));
}

// Commands outside the table are ignored. A null handler switches a command off again, because
// RunOutputCommand tests the entry before calling.
void CLWindow1::SetCommandHandler(UINT command, COMMAND_HANDLER handler)
{
    // Computed in signed 64 bits, so an id below COMMAND_FIRST turns negative and is refused
    // instead of wrapping to a large unsigned index.
    const int64_t index = static_cast<int64_t>(command) - COMMAND_FIRST;
    if (index < 0 || index > COMMAND_LAST - COMMAND_FIRST) return;
    g_command_handlers[index] = handler;
}

void CLWindow1::RunOutputCommand(UINT command)
{
    const int64_t index = static_cast<int64_t>(command) - COMMAND_FIRST;
    if (index < 0 || index > COMMAND_LAST - COMMAND_FIRST) return;
    if (COMMAND_HANDLER handler = g_command_handlers[index]) handler(*this, command);
}

// The leading colons select the free function; without them the method's own name would hide it.
bool CLWindow1::FindClipAt(int x, int y, CLIP_HIT* hit) const { return ::FindClipAt(g_track_data, view, x, y, hit); }

void CLWindow1::Wheel(bool horizontal, WPARAM wParam, LPARAM lParam)
{
    // The width and grab offset of a drag are pixel counts at the scale it began with, so a zoom
    // in the middle would falsify them.
    if (drag.dragging) return;
    const VIEW_WHEEL moved = WheelView(window, &view, g_track_data.track_count(), wheel_rest, horizontal, wParam, lParam);
    if (moved == VIEW_WHEEL::NONE) return;
    if (moved == VIEW_WHEEL::ZOOMED) {
        UpdateScrollRanges();
        RecreateOffScreen(&picture, window);
    }
    RepaintTracks();
    if (moved == VIEW_WHEEL::ZOOMED) UpdateZoomMenu(WM_MOUSEWHEEL);
    // The content moved under a resting pointer, so the status text must be renewed without a
    // mouse move.
    RefreshPosition();
}

void CLWindow1::Zoom(VIEW_ZOOM zoom)
{
    RECT client{};
    GetClientRect(window, &client);
    // Nothing is rebuilt or redrawn when the zoom step changed nothing.
    if (!ZoomView(&view, zoom, client.right)) return;
    UpdateScrollRanges();
    RecreateOffScreen(&picture, window);
    RepaintTracks();
    RefreshPosition();
}

void CLWindow1::Activate()
{
    if (active) return;
    // Set before the focus changes, since SetFocus sends messages at once and a nested call must
    // find the pane already active.
    active = true;
    SetFocus(window);
    SendMessageA(parent, WM_USER, ACTIVE_OUTPUT_PANE, 0);
}

void CLWindow1::ReportPosition(int x, int y)
{
    int32_t track = RowAtY(y, view);
    // Outside the tracks the text names track 0.
    if (track < 0 || track >= g_track_data.track_count()) track = 0;
    std::string suffix;
    CLIP_HIT hit;
    if (FindClipAt(x, y, &hit)) {
        const int32_t source = std::as_const(g_track_data).tracks[hit.track].clips[hit.clip].source;
        // Works on a copy, so the directory is cut from the shown name and not from the source's
        // path.
        std::string name = g_track_data.sources[source].path;
        StripDirectory(&name);
        char head[48];
        std::snprintf(head, sizeof head, "      (Source:%d  ", static_cast<int>(source));
        suffix = head + name + ")";
    }
    const std::string text =
        "Track:" + std::to_string(track) + "   " + FormatFixed(PointerSeconds(x, view), 2) + "[s]" + suffix;
    if (HWND frame = FrameWindow())
        SendMessageA(frame, WM_USER, NOTICE_STATUS_TEXT, reinterpret_cast<LPARAM>(text.c_str()));
}

// For changes of the view without a mouse move. Does nothing when the pointer is outside the
// client area, and leaves the help text alone over a header button.
void CLWindow1::RefreshPosition()
{
    POINT point{};
    if (!PointerInClient(window, &point)) return;
    header_help.Move(g_track_data, view, point.x, point.y);
    if (header_help.Shown() == HEADER_BUTTON::NONE) ReportPosition(point.x, point.y);
}

// Returns true when the press hit a button, which tells the left and right press handlers to stop
// there and leave the selection alone.
bool CLWindow1::ToggleHeaderButton(int x, int y)
{
    int32_t row = -1;
    const HEADER_BUTTON button = HeaderButtonAt(g_track_data, view, x, y, &row);
    if (button == HEADER_BUTTON::NONE) return false;
    // Opened before the flag is written and held to the end of the function, so the change falls
    // inside the step. A press beside the buttons returns earlier and opens none.
    EDIT_STEP step(button == HEADER_BUTTON::SWAP ? STEP_TRACK_SWAP : STEP_TRACK_MUTE);
    TRACK_ENTRY& track = g_track_data.tracks[row];
    uint8_t& flag = button == HEADER_BUTTON::SWAP ? track.swap : track.mute;
    flag = flag ? 0 : 1;
    RepaintTracks();
    g_program.modified = true;
    return true;
}

void CLWindow1::LeftPress(int x, int y)
{
    Activate();
    // The ruler band holds no track: a press there selects, clears and drags no clip; it places
    // the play cursor.
    if (y < RULER_HEIGHT) {
        RulerPress(x);
        return;
    }
    if (ToggleHeaderButton(x, y)) return;
    POINT point;
    // The gesture starts from where the pointer is now, which can differ from the message's
    // position if it moved while the message waited.
    GetCursorPos(&point);
    ScreenToClient(window, &point);
    BeginGesture(point.x, point.y);
}

// Takes over a drag that began in the other pane. Pixel sizes are worked out again here, because
// this pane has its own zoom.
void CLWindow1::BeginRangeDrag(const DRAG_RECORD* record)
{
    if (!record) return;
    DRAG_RECORD copied;
    // The record is checked as a local copy, so a refused range leaves the current drag state
    // untouched.
    std::memcpy(&copied, record, DRAG_RECORD_BYTES);
    // A range of no slot would become a clip that nothing can draw, play or select.
    if (copied.source < 0 || copied.source >= g_track_data.source_count()) return;
    drag = copied;
    gesture = CLIP_GESTURE{};  // no snap targets of an earlier drag
    drag.width = SamplesToWidth(drag.length, view, g_track_data.sources[drag.source].format.sample_rate);
    // Unless told otherwise, the pointer holds the range in its middle; the offset is negative
    // because it leads from the pointer to the left edge.
    drag.grab_x = -drag.width / 2;
    // The input pane tells where in the range the pointer holds it.
    if (drag.grab_y > 0 && view.scale > 0.0) {
        // The field arrives as the sample offset plus one, with 0 meaning not given. For 4411 at
        // 44100 Hz the offset is 4410 samples or 100 ms, which at scale 0.1 gives a grab offset of
        // -10 pixels.
        const int64_t rate = g_track_data.sources[drag.source].format.sample_rate;
        drag.grab_x = -TruncToInt32(SamplesToMs(drag.grab_y - 1, rate) * view.scale);
    }
    drag.grab_y = 0;
    // Stays 0 until the pointer has been inside this pane; a release before that adds no clip.
    drag.visible = 0;
    drag.kind = DRAG_KIND_RANGE;
    drag.dragging = 1;
    drag.copy = ControlDown() ? 1 : 0;
    // The button went down in the other pane, so the capture is needed for its moves and release
    // to arrive here.
    SetCapture(window);
}

// Applies to ranges from the input pane. Once the pointer has been strictly inside the client area
// the outline stays enabled for the rest of the drag.
void CLWindow1::UpdateOutlineVisibility(int x, int y)
{
    if (drag.kind != DRAG_KIND_RANGE || drag.visible) return;
    RECT client{};
    GetClientRect(window, &client);
    if (client.left < x && x < client.right && client.top < y && y < client.bottom) drag.visible = 1;
}

void CLWindow1::FollowDrag(int x, int y)
{
    SetCursor(LoadCursorA(nullptr, IDC_SIZEALL));
    // Checked before the visibility is updated, so the move that first enters the pane enables the
    // outline and the next one draws it.
    CheckDrop(x, y, false);
    UpdateOutlineVisibility(x, y);
}

void CLWindow1::EndDrag(int x, int y)
{
    ReleaseCapture();
    drag.dragging = 0;
    // Here the visibility is updated first, so a release right after entering the pane still
    // counts as a drop. The record is cleared last because CheckDrop reads it.
    UpdateOutlineVisibility(x, y);
    CheckDrop(x, y, true);
    drag = DRAG_RECORD{};
    gesture = CLIP_GESTURE{};
}

// Draws on the window, not into the picture, so the next copy removes the outline and guide
// without redrawing any track.
void CLWindow1::DrawOutline(int64_t left, int64_t right, int top, bool on_track, bool ok, int guide_x)
{
    HDC dc = GetDC(window);
    if (!dc) return;
    RECT client{};
    GetClientRect(window, &client);
    // The picture erases the previous outline; off the tracks (on the ruler, below the last
    // track) no drop can happen, so no outline is left there.
    if (picture.dc) BitBlt(dc, 0, 0, client.right, client.bottom, picture.dc, 0, 0, SRCCOPY);
    // Copying the picture removed the play cursor as well, so it is put back before the outline
    // goes over it.
    cursor_x_shown = -1;
    DrawPlayCursorLine();
    if (on_track) {
        const int l = static_cast<int>(left);
        const int r = static_cast<int>(right);
        // With the null brush selected, shapes drawn by the current brush keep their inside
        // unpainted, so the clips below stay visible.
        HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        DrawDragOutline(dc, l, top, r, ok);
        SelectObject(dc, old_brush);
        // A guide of -1 means nothing was snapped to; one left of the margin would run through the
        // track headers.
        if (guide_x >= LEFT_MARGIN) {
            HBRUSH guide = CreateSolidBrush(RGB(0, 128, 255));
            const RECT line{guide_x, RULER_HEIGHT, guide_x + 1, client.bottom};
            FillRect(dc, &line, guide);
            DeleteObject(guide);
        }
    }
    ReleaseDC(window, dc);
}

// Works out where the dragged piece would land and whether it fits, then previews it or performs
// the drop. Both use the same calculation, so the piece lands where the outline stood. Returns
// whether the place is acceptable.
bool CLWindow1::CheckDrop(int x, int y, bool drop)
{
    if (!(view.scale > 0.0)) return false;
    bool ok = y >= RULER_HEIGHT;
    const int32_t track = RowAtY(y, view);
    const bool valid_track = track >= 0 && track < g_track_data.track_count();
    if (!valid_track) ok = false;

    int64_t left = static_cast<int64_t>(x) + drag.grab_x;
    // The pixel where time 0 lies: with the view at 1000 ms and scale 0.1 it is 100 pixels left of
    // the margin. The left edge may not go further left than this.
    const double zero_x = LEFT_MARGIN - view.left_ms * view.scale;
    bool held = false;
    if (!(left > zero_x)) {
        left = TruncToInt32(zero_x);
        held = true;
    }
    int64_t right = left + drag.width;
    const int top = RowTop(track, view);

    // A clip dragged without copying is a move: its original is removed after the drop and does
    // not count as an obstacle.
    const bool moving = drag.kind == DRAG_KIND_CLIP && !drag.copy;
    const bool from_origin = moving && track == drag.origin_track;
    (void)from_origin;
    // An outline held at time 0 drops at time 0, where it was shown.
    int32_t position = held ? 0 : TruncToInt32(static_cast<double>(left - LEFT_MARGIN) / view.scale + view.left_ms);
    position = std::max(position, 0);
    bool snapped = false;
    int64_t guide_ms = 0;
    if (ok) SnapRangeDrop(track, &position, &snapped, &guide_ms);
    if (snapped) {
        // The snapped time decides, so the outline is moved to it; otherwise the preview would
        // differ from the drop by up to the snap distance.
        left = MsToX(position, view);
        right = left + drag.width;
    }
    // A pixel can hide many milliseconds: the clip's own span must be free as well, by the rule of
    // the copy / move command.
    if (ok) ok = IsDropSpanFree(track, position, moving);

    if (!drop) {
        if (drag.visible) DrawOutline(left, right, top, y >= RULER_HEIGHT && valid_track, ok, snapped ? MsToX(guide_ms, view) : -1);
        return ok;
    }

    if (ok && drag.visible) {
        EDIT_STEP step(drag.kind != DRAG_KIND_CLIP ? STEP_CLIP_ADD : drag.copy ? STEP_CLIP_COPY : STEP_CLIP_MOVE);
        // A clip drag refers to its original by track and clip number, which must still be valid
        // before the original is read or removed.
        const bool origin_exists = drag.kind != DRAG_KIND_CLIP ||
                                   (drag.origin_track >= 0 && drag.origin_track < g_track_data.track_count() &&
                                    drag.origin_clip >= 0 &&
                                    drag.origin_clip < g_track_data.tracks[drag.origin_track].clip_count());
        if (origin_exists) {
            // Held as a copy, because adding to the same track may move the clips in memory and
            // the removal shifts their numbers.
            CLIP_ENTRY envelopes;
            if (drag.kind == DRAG_KIND_CLIP)
                envelopes = std::as_const(g_track_data).tracks[drag.origin_track].clips[drag.origin_clip];
            CLIP_ENTRY added;
            added.pos_ms = position;
            added.source = drag.source;
            added.first_frame = drag.first_frame;
            added.length = static_cast<uint32_t>(drag.length);
            // Added before the original goes, so a failed append never loses the moved clip; the
            // new clip still ends up last in its track.
            if (g_track_data.AddClip(track, &added)) {
                if (moving) RemoveClipFollowingSelection(&g_track_data, drag.origin_track, drag.origin_clip);
                // Looked up after the removal, so that the count and the last place are right even
                // when the clip moved within its own track.
                TRACK_ENTRY& target = g_track_data.tracks[track];
                g_track_data.sel_track = track;
                g_track_data.sel_clip = target.clip_count() - 1;
                if (drag.kind == DRAG_KIND_CLIP) {
                    // The last clip is the one just added. It takes over both envelopes and the
                    // reserved field from the original; a range has no original to take them from.
                    CLIP_ENTRY& made = target.clips.back();
                    made.curve[0] = envelopes.curve[0];
                    made.curve[1] = envelopes.curve[1];
                    made.reserved = envelopes.reserved;
                }
            }
            UpdateLengthMs();
            UpdateScrollRanges();
        } else {
            ok = false;
        }
    }
    // The refusal is reported for a release over a track. Letting go on the ruler or below the
    // last track simply ends the drag.
    if (!ok && drag.visible && y >= RULER_HEIGHT && valid_track) Refuse(REFUSE_DROP_OVERLAP);
    // Needed after a refused drop too, since it wipes the last outline off the window.
    RepaintTracks();
    return ok;
}

// The rate of an unknown slot is passed as 0. An end past the 32-bit range is refused, as times
// are stored in 32 bits.
bool CLWindow1::IsDropSpanFree(int32_t track, int32_t position, bool moving) const
{
    const bool slot = drag.source >= 0 && drag.source < g_track_data.source_count();
    const int64_t rate = slot ? g_track_data.sources[static_cast<size_t>(drag.source)].format.sample_rate : 0;
    const int64_t end = static_cast<int64_t>(position) + SamplesToMs(static_cast<uint32_t>(drag.length), rate);
    if (end > std::numeric_limits<int32_t>::max()) return false;
    // For a move the original clip is named so that it can be left out: a clip from 1000 to 3000
    // ms can then shift to 1500, where it would overlap just its own old place. For a copy or a
    // new range, -1 names none.
    return IsSpanFree(g_track_data, track, position, end, moving ? drag.origin_track : -1, drag.origin_clip);
}

void CLWindow1::RightPress(int x, int y)
{
    if (drag.dragging) return;
    Activate();
    if (y < RULER_HEIGHT) return;
    if (ToggleHeaderButton(x, y)) return;
    CLIP_HIT hit;
    const bool found = FindClipAt(x, y, &hit);
    // A clip of the selection keeps the selection, for the commands that act on all of it.
    if (!found)
        g_clip_set.Select(&g_track_data, {});
    else if (!g_clip_set.Contains(g_track_data, hit.track, hit.clip))
        g_clip_set.Select(&g_track_data, {CLIP_REF{hit.track, hit.clip}});
    // The new selection must be on screen before the menu opens, since TrackPopupMenu does not
    // return until the menu is closed.
    RepaintTracks();
    const int32_t row = RowAtY(y, view);
    // OpenPopupMenu indexes the track list by this row, so places without a track have to stop
    // here.
    if (y <= RULER_HEIGHT || row < 0 || row >= g_track_data.track_count()) return;
    // Stored before the menu opens, so that a command chosen from it can still find the place of
    // the press.
    popup_point = POINT{x, y};
    OpenPopupMenu(x, y, found);
}

void CLWindow1::OpenPopupMenu(int x, int y, bool clip_found)
{
    HMENU menu = LoadMenuA(g_instance, MAKEINTRESOURCE(MENU_OUTPUT_POPUP));
    if (!menu) return;
    HMENU popup = GetSubMenu(menu, 0);
    const bool track_has_clips = g_track_data.tracks[RowAtY(y, view)].clip_count() > 0;
    bool any_clips = false;
    for (const TRACK_ENTRY& track : g_track_data.tracks) any_clips = any_clips || track.clip_count() > 0;
    // Decides which items are usable: clip commands need a clip under the pointer, shifting or
    // clearing a track needs clips on it, and shifting everything needs a clip on some track. The
    // volume commands for track and master are open at all times.
    const struct {
        UINT id;
        bool enabled;
    } items[] = {
        {ID_CLIP_COPY_MOVE, clip_found}, {ID_CLIP_REPEAT, clip_found},      {ID_CLIP_DELETE, clip_found},
        {ID_CLIP_VOLUME, clip_found},    {ID_CLIP_SPLIT, clip_found},        {ID_TRACK_SHIFT, track_has_clips}, {ID_TRACK_CLEAR, track_has_clips},
        {ID_TRACK_VOLUME, true},         {ID_ALL_SHIFT, any_clips},         {ID_MASTER_VOLUME, true},
    };
    for (const auto& item : items)
        EnableMenuItem(popup, item.id, MF_BYCOMMAND | (item.enabled ? MF_ENABLED : MF_GRAYED));
    POINT screen{x, y};
    ClientToScreen(window, &screen);
    // The frame is the menu's owner, so the chosen command goes there and not straight to this
    // pane.
    TrackPopupMenu(popup, TPM_RIGHTBUTTON, screen.x, screen.y, 0, FrameWindow(), nullptr);
    // Destroys the popup too, which is a part of the loaded menu.
    DestroyMenu(menu);
}

void CLWindow1::RemoveClipsOf(int32_t source)
{
    // The clips go first, then length, scroll ranges and picture follow, each step reading what
    // the one before has settled.
    RemoveClipsOfSource(&g_track_data, source);
    UpdateLengthMs();
    UpdateScrollRanges();
    RepaintTracks();
}
