#include "views/CLWindow2.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/edit_step.h"
#include "app/program_globals.h"
#include "model/conversions.h"
#include "platform/shellapi.h"
#include "resources/resource_ids.h"
#include "ui/message_loop.h"
#include "ui/ui_helpers.h"
#include "views/CLDl7.h"
#include "views/dialog_numbers.h"
#include "views/dialog_params.h"
#include "views/drag_record.h"
#include "views/refusal_texts.h"
#include "views/source_relink.h"
#include "views/view_font.h"
#include "views/source_names.h"
#include "views/view_geometry.h"
#include "views/wave_drawing.h"
#include "wave/wave_reader.h"

namespace {

constexpr DWORD PANE_STYLE = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_VSCROLL | WS_HSCROLL;
constexpr int INITIAL_SIZE = 100;

// What the main window reads in WM_USER's wParam: which pane became active.
constexpr WPARAM ACTIVE_INPUT_PANE = 2;
// WM_USER's wParam for a text to the frame and for a drag record to the output window.
constexpr WPARAM NOTICE_TEXT_OR_DRAG = 0;

// WM_USER + 1 to the output window: the clips of a source row are to go.
constexpr UINT REMOVE_SOURCE_CLIPS = WM_USER + 1;

// WAV files first, as always; the second filter lists what libsndfile reads besides.
constexpr char WAVE_FILTER[] =
    "WAVEﾌｧｲﾙ (*.wav)|*.wav|"
    "音声ﾌｧｲﾙ|*.wav;*.flac;*.ogg;*.oga;*.opus;*.mp3;*.aif;*.aiff;*.aifc;*.w64;*.rf64;*.bw64;*.caf|";
constexpr char WAVE_EXTENSION[] = "wav";
constexpr char SELECT_CAPTION[] = "選択";

// One opener for the whole program, not one per pane; PlaySource does nothing while it is null.
CLWindow2::PLAY_OPENER g_play_opener = nullptr;

constexpr VIEW_ZOOM_COMMANDS INPUT_ZOOM_COMMANDS{ID_VIEW_INPUT_ZOOM_IN, ID_VIEW_INPUT_ZOOM_OUT,
                                                 ID_VIEW_INPUT_SHOW_ALL};

// Null for a negative row, such as the -1 that stands for no selection, and for rows past the last
// slot. An empty slot still yields an entry, with an empty path, so callers that need a file test
// more than the pointer. The pointer leads into g_track_data.sources and must be looked up again
// after anything that may change the list.
const WAVE_ENTRY* SourceAt(int64_t row)
{
    if (row < 0 || row >= g_track_data.source_count()) return nullptr;
    return &g_track_data.sources[static_cast<size_t>(row)];
}

COLORREF Colour(COLOUR_INDEX index) { return g_program.colours[index]; }

// LineTo leaves out its end point, so callers pass one past the last pixel: a line to x1 = 500
// ends at pixel 499.
void Line(HDC dc, int x0, int y0, int x1, int y1)
{
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// A 1-pixel pen of the colour for the lines drawn by `draw`, then the DC's pen as it was.
template <typename DRAW>
void WithPen(HDC dc, COLORREF colour, DRAW&& draw)
{
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    draw();
    // The old pen goes back first, because a pen must not be deleted while it is selected into a
    // DC.
    SelectObject(dc, old);
    DeleteObject(pen);
}

// Right end of a source's data in the row: the client right, or the x of the source's end when
// that lies further left.
int DataEndX(const WAVE_ENTRY& source, const VIEW_SCALE& view, int client_right)
{
    // Computed in floating point. With length_ms 10000, left_ms 2000 and scale 0.05 the end lies
    // 8000 * 0.05 = 400 pixels right of LEFT_MARGIN. When the view is scrolled past the source's
    // end the result is less than LEFT_MARGIN, which DrawRow tests for.
    const int end = TruncToInt32((static_cast<double>(source.length_ms) - view.left_ms) * view.scale + LEFT_MARGIN);
    return std::min(client_right, end);
}

}  // namespace

CLWindow2::CLWindow2(HWND parent_window)
    : CLWnd(parent_window, CHILD_WINDOW_CLASS, false, "", 0, 0, INITIAL_SIZE, INITIAL_SIZE, PANE_STYLE, nullptr, nullptr,
            WS_EX_CLIENTEDGE)
{
    view.scale = ReadViewZoom(g_program.settings_path, SETTINGS_INPUT_ZOOM);
    for (int32_t i = 0; i < g_program.track_in; ++i) {
        const int32_t before = g_track_data.source_count();
        // An empty slot always reports false; only a slot that did not appear means no memory.
        (void)g_track_data.AppendSource(nullptr);
        if (g_track_data.source_count() == before) break;
    }
    row_tip.Create(window);
}

// The zoom goes back to the settings entry the constructor reads, so the next pane starts with the
// same scale.
CLWindow2::~CLWindow2()
{
    WriteViewZoom(g_program.settings_path, SETTINGS_INPUT_ZOOM, view.scale);
    ReleaseOffScreen(&picture);
}

LRESULT CLWindow2::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE: {
        const LRESULT result = CLWnd::WndProc(message, wParam, lParam);
        OnSize();
        return result;
    }
    case WM_PAINT: {
        const LRESULT result = CLWnd::WndProc(message, wParam, lParam);
        RepaintSources();
        return result;
    }
    case WM_ERASEBKGND:
        // The paint that follows copies the whole client from the off-screen picture.
        if (picture.dc) return 1;
        return CLWnd::WndProc(message, wParam, lParam);
    case WM_DESTROY:
        ReleaseOffScreen(&picture);
        return CLWnd::WndProc(message, wParam, lParam);
    case WM_KEYDOWN: {
        const LRESULT result = CLWnd::WndProc(message, wParam, lParam);
        // Every key belongs to the output window (the Delete key), whichever pane has the focus.
        if (output_window) SendMessageA(output_window, WM_KEYDOWN, wParam, lParam);
        return result;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        Wheel(message == WM_MOUSEHWHEEL, wParam, lParam);
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL: {
        const LRESULT result = CLWnd::WndProc(message, wParam, lParam);
        if (ScrollView(window, &view, g_track_data.source_count(), message == WM_HSCROLL ? SB_HORZ : SB_VERT,
                       wParam))
            RepaintSources();
        return result;
    }
    case WM_LBUTTONDOWN: {
        const LRESULT result = CLWnd::WndProc(message, wParam, lParam);
        row_tip.Press(message, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // Read unsigned: a press always lies inside the client area.
        BeginSelection(LOWORD(lParam), HIWORD(lParam));
        return result;
    }
    case WM_MOUSEMOVE: {
        const LRESULT result = CLWnd::WndProc(message, wParam, lParam);
        ReportPosition(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (selecting) FollowSelection(GET_X_LPARAM(lParam));
        return result;
    }
    case WM_LBUTTONUP:
        if (selecting) FinishSelection(GET_X_LPARAM(lParam));
        return CLWnd::WndProc(message, wParam, lParam);
    case WM_RBUTTONDOWN: {
        const LRESULT result = CLWnd::WndProc(message, wParam, lParam);
        OpenPopupMenu(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return result;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case ID_VIEW_INPUT_ZOOM_IN: Zoom(VIEW_ZOOM::IN); return 0;
        case ID_VIEW_INPUT_ZOOM_OUT: Zoom(VIEW_ZOOM::OUT); return 0;
        case ID_VIEW_INPUT_SHOW_ALL: Zoom(VIEW_ZOOM::SHOW_ALL); return 0;
        case ID_SOURCE_OPEN:
        case ID_SOURCE_RELOCATE:
        case ID_SOURCE_PLAY:
        case ID_SOURCE_DELETE:
        case ID_SOURCE_SELECT_ALL:
        case ID_SOURCE_SELECT_RANGE: RunSourceCommand(LOWORD(wParam)); return 0;
        default: break;
        }
        return CLWnd::WndProc(message, wParam, lParam);
    default:
        return CLWnd::WndProc(message, wParam, lParam);
    }
}

// Paints back to front. The selection mark blends with the pixels below it and so needs the
// finished rows, and the ruler comes last to lie over whatever reaches into its band. Callers need
// not check for a picture.
void CLWindow2::RepaintSources()
{
    if (!picture.dc) return;
    HDC dc = picture.dc;
    RECT client{};
    GetClientRect(window, &client);

    // Fills and texts use the cached colours; the frame lines take the system's current ones.
    // Rows past the last slot fill their data area with the face themselves: the track colour
    // goes only under the rows of slots.
    int track_bottom = client.bottom;
    if (view.top_row >= 0) {
        // With 5 slots and top_row 3, two slot rows remain and the track colour ends at
        // RULER_HEIGHT + 2 * ROW_HEIGHT, or at the client bottom if that comes first. A top row
        // past the last slot gives 0 rows through the max.
        const int64_t slot_rows = std::max<int64_t>(0, int64_t(g_track_data.source_count()) - view.top_row);
        track_bottom = static_cast<int>(std::min<int64_t>(client.bottom, RULER_HEIGHT + slot_rows * ROW_HEIGHT));
    }
    DrawViewBackground(dc, client, Colour(COLOUR_FACE), Colour(COLOUR_TRACK), GetSysColor(COLOR_BTNSHADOW),
                       track_bottom);
    HFONT font = MakeFont(VIEW_FONT_HEIGHT, false, false, VIEW_FONT_FACE);
    // 64 bits: a top row near the int32 limit counts on past it.
    int64_t row = view.top_row;
    for (int64_t top = RULER_HEIGHT; top < client.bottom; top += ROW_HEIGHT, ++row)
        DrawRow(dc, font, row, static_cast<int>(top), client);
    DeleteObject(font);
    DrawSelectionMark(dc, client);
    DrawTimeRuler(dc, &view, &client, Colour(active ? COLOUR_ACTIVE_TEXT : COLOUR_INACTIVE_TEXT));
    CopyOffScreen(picture, window, client.right, client.bottom);
}

// Draws a slot, filled or empty, or else the plain face of a row past the last one. Within a slot
// the data area comes first and the frame lines last, so the fill cannot cover them.
void CLWindow2::DrawRow(HDC dc, HFONT font, int64_t row, int top, const RECT& client)
{
    const int right = client.right;
    const int bottom = top + ROW_HEIGHT;
    const WAVE_ENTRY* source = SourceAt(row);

    if (source) {
        const int x_end = DataEndX(*source, view, right);
        // No data is drawn when the view starts after the end of the longest source, or when this
        // source ends left of the data area.
        if (static_cast<int64_t>(view.length_ms) >= view.left_ms && x_end >= LEFT_MARGIN) {
            HBRUSH brush = CreateSolidBrush(Colour(COLOUR_DATA_BACK));
            const RECT data{LEFT_MARGIN, top, x_end, bottom};
            FillRect(dc, &data, brush);
            DeleteObject(brush);
            DrawSourceWave(dc, g_track_data, static_cast<int32_t>(row), &view, &client, Colour(COLOUR_DATA));
        }
        DrawRowNumber(dc, font, static_cast<int32_t>(row), top, Colour(active ? COLOUR_ACTIVE_TEXT : COLOUR_INACTIVE_TEXT));
        WithPen(dc, GetSysColor(COLOR_HIGHLIGHTTEXT), [&] { Line(dc, 0, top, LEFT_MARGIN - 1, top); });
        WithPen(dc, GetSysColor(COLOR_BTNSHADOW), [&] {
            Line(dc, 0, bottom - 1, right, bottom - 1);
            // DataEndX returns the client right for a source that runs on beyond it, so a line
            // there would mark an end that is not one.
            if (x_end > LEFT_MARGIN && x_end < right) Line(dc, x_end, top + 1, x_end, bottom - 1);
        });
        WithPen(dc, GetSysColor(COLOR_BTNFACE), [&] { Line(dc, LEFT_MARGIN, top, right, top); });
        return;
    }

    // A row past the last slot.
    HBRUSH brush = CreateSolidBrush(Colour(COLOUR_FACE));
    const RECT rest{LEFT_MARGIN, top, right, bottom};
    FillRect(dc, &rest, brush);
    DeleteObject(brush);
    WithPen(dc, GetSysColor(COLOR_HIGHLIGHTTEXT), [&] {
        Line(dc, 0, top, right, top);
        Line(dc, LEFT_MARGIN, top, LEFT_MARGIN, bottom);
    });
    WithPen(dc, GetSysColor(COLOR_BTNSHADOW), [&] { Line(dc, 0, bottom - 1, right, bottom - 1); });
}

// Pixel span of the selection, with xe taken from the frame behind the last: sel_first 1000 and
// sel_count 500 cover frames 1000 to 1499, and xe is the x of frame 1500. The span is not clipped
// and may lie partly or wholly outside the client. On false, xs and xe are left as they were.
bool CLWindow2::SelectionSpan(int* xs, int* xe) const
{
    const WAVE_ENTRY* source = SourceAt(g_track_data.sel_source);
    // A selection of no frames (possible only from a project file) is none: nothing to show or hand over.
    if (!source || g_track_data.sel_count <= 0) return false;
    const int64_t rate = source->format.sample_rate;
    *xs = SampleToX(g_track_data.sel_first, view, rate);
    *xe = SampleToX(static_cast<int64_t>(g_track_data.sel_first) + g_track_data.sel_count, view, rate);
    return true;
}

void CLWindow2::DrawSelectionMark(HDC dc, const RECT& client)
{
    int xs = 0;
    int xe = 0;
    // At a small scale both ends can fall on the same pixel; such a selection exists but has no
    // mark.
    if (!SelectionSpan(&xs, &xe) || xe <= xs || xe <= LEFT_MARGIN) return;
    const int top = RowTop(g_track_data.sel_source, view);
    const RECT mark{std::max(xs, LEFT_MARGIN), top, std::min(xe, static_cast<int>(client.right)),
                    top + ROW_HEIGHT - 1};
    // R2_NOTXORPEN keeps the waveform visible under the mark, but a second pass over the same
    // pixels would restore them. The mark is therefore drawn once for each freshly painted
    // picture.
    DrawMixRect(dc, mark, Colour(COLOUR_SELECTION), R2_NOTXORPEN);
}

// Negative lengths count as 0, and a project without sources gives 0. The scroll bars do not
// follow by themselves: UpdateScrollRanges has to run afterwards, as in ShowNewLength.
void CLWindow2::UpdateLengthMs()
{
    uint32_t longest = 0;
    for (const WAVE_ENTRY& source : g_track_data.sources)
        longest = std::max<uint32_t>(longest, static_cast<uint32_t>(std::max(source.length_ms, 0)));
    view.length_ms = longest;
}

void CLWindow2::UpdateScrollRanges() { UpdateViewScrollRanges(window, &view, g_track_data.source_count()); }

void CLWindow2::UpdateZoomMenu(UINT message)
{
    if (!alive || message == WM_CREATE || message == WM_DESTROY) return;
    SetZoomMenuState(GetMenu(FrameWindow()), view, INPUT_ZOOM_COMMANDS);
}

void CLWindow2::OnSize()
{
    // The ranges come first because a scroll bar that appears or disappears changes the client
    // size the picture is made for.
    UpdateScrollRanges();
    RecreateOffScreen(&picture, window);
}

void CLWindow2::Wheel(bool horizontal, WPARAM wParam, LPARAM lParam)
{
    if (selecting) return;
    const VIEW_WHEEL moved = WheelView(window, &view, g_track_data.source_count(), wheel_rest, horizontal, wParam, lParam);
    if (moved == VIEW_WHEEL::NONE) return;
    if (moved == VIEW_WHEEL::ZOOMED) {
        UpdateScrollRanges();
        RecreateOffScreen(&picture, window);
    }
    RepaintSources();
    if (moved == VIEW_WHEEL::ZOOMED) UpdateZoomMenu(WM_MOUSEWHEEL);
    RefreshPosition();
}

void CLWindow2::Zoom(VIEW_ZOOM zoom)
{
    RECT client{};
    GetClientRect(window, &client);
    if (!ZoomView(&view, zoom, client.right)) return;
    UpdateScrollRanges();
    RecreateOffScreen(&picture, window);
    RepaintSources();
    RefreshPosition();
}

void CLWindow2::Activate()
{
    if (active) return;
    // Set before the focus change and the message, so a nested call made while they are handled
    // returns at once.
    active = true;
    SetFocus(window);
    SendMessageA(parent, WM_USER, ACTIVE_INPUT_PANE, 0);
}

void CLWindow2::ReportPosition(int x, int y)
{
    std::string text;
    const int32_t row = RowAtY(y, view);
    if (const WAVE_ENTRY* source = SourceAt(row)) {
        std::string name = source->path;
        StripDirectory(&name);
        text = "Source:" + std::to_string(row) + "   " + FormatFixed(PointerSeconds(x, view), 3) + "[s]   " + name;
    }
    SendMessageA(FrameWindow(), WM_USER, NOTICE_TEXT_OR_DRAG, reinterpret_cast<LPARAM>(text.c_str()));
    row_tip.Move(x, y, row, RowTop(row, view), SourceAt(row));
}

void CLWindow2::RefreshPosition()
{
    POINT point{};
    if (!PointerInClient(window, &point)) return;
    ReportPosition(point.x, point.y);
}

// Shows the band between the anchor and the pointer, in either direction, held between LEFT_MARGIN
// and the source's end. With LEFT_MARGIN at 100, an anchor at 120 and the pointer at 80, it runs
// from 100 to 120. Nothing is stored: FinishSelection works from the release point.
void CLWindow2::FollowSelection(int x)
{
    x = std::min(x, static_cast<int>(end_x));
    const int left = std::max(std::min(static_cast<int>(anchor_x), x), LEFT_MARGIN);
    const int right = std::max(std::max(static_cast<int>(anchor_x), x), LEFT_MARGIN);
    const int top = RowTop(drag_row, view);
    // The band lives only on the screen: the copy of the picture erases the previous one.
    CopyOffScreen(picture, window, drag_client.right, drag_client.bottom);
    HDC dc = GetDC(window);
    if (!dc) return;
    DrawMixRect(dc, RECT{left, top, right, top + ROW_HEIGHT - 1}, Colour(COLOUR_SELECTION), R2_NOTXORPEN);
    ReleaseDC(window, dc);
}

void CLWindow2::BeginSelection(int x, int y)
{
    if (selecting) return;
    Activate();
    // The ruler band holds no row: a press there neither selects nor hands anything over.
    if (y < RULER_HEIGHT) return;
    const int32_t row = RowAtY(y, view);

    int xs = 0;
    int xe = 0;
    if (SelectionSpan(&xs, &xe) && row == g_track_data.sel_source && xs <= x && x <= xe) {
        HandOverSelection(x);
        return;
    }
    if (g_track_data.sel_source >= 0) {
        g_track_data.sel_source = -1;
        RepaintSources();
    }
    const WAVE_ENTRY* source = SourceAt(row);
    if (!source) return;

    const int64_t rate = source->format.sample_rate;
    const int64_t length = source->frame_count;
    x = std::max(x, LEFT_MARGIN);
    // A press right of the source's end starts just right of its last frame.
    if (XToSample(x, view, rate) >= length) x = SampleToX(std::max<int64_t>(length - 1, 0), view, rate) + 1;

    anchor_x = x;
    drag_row = row;
    GetClientRect(window, &drag_client);
    end_x = SampleToX(length, view, rate);
    selecting = true;
    SetCapture(window);
}

void CLWindow2::FinishSelection(int x)
{
    // The repaint wipes the band off the screen, and no selection is set yet. A click, or a drag
    // that ends up with fewer than two frames, thus leaves nothing selected.
    g_track_data.sel_source = -1;
    RepaintSources();
    // Cleared before the capture goes, so messages sent by ReleaseCapture find the drag already
    // over.
    selecting = false;
    ReleaseCapture();

    const int lo = std::min(static_cast<int>(anchor_x), x);
    const int hi = std::max(static_cast<int>(anchor_x), x);
    if (lo >= hi) return;  // a click without movement
    const WAVE_ENTRY* source = SourceAt(drag_row);
    if (!source || source->frame_count <= 0) return;

    const int64_t rate = source->format.sample_rate;
    const int64_t last = source->frame_count - 1;
    // Both ends are inclusive and held inside the source. With 1000 frames, a drag from frame 200
    // to 1200 gives s = 200, e = 999 and a count of 800.
    const int64_t s = std::clamp<int64_t>(XToSample(lo, view, rate), 0, last);
    const int64_t e = std::clamp<int64_t>(XToSample(hi, view, rate), 0, last);
    if (e <= s) return;
    g_track_data.sel_source = drag_row;
    g_track_data.sel_first = static_cast<int32_t>(s);
    g_track_data.sel_count = static_cast<int32_t>(e - s + 1);
    RepaintSources();
}

void CLWindow2::HandOverSelection(int x)
{
    DRAG_RECORD record{};
    record.kind = DRAG_KIND_RANGE;
    record.source = g_track_data.sel_source;
    record.first_frame = g_track_data.sel_first;
    record.length = g_track_data.sel_count;
    // Where in the range the pointer holds it, so that the drop keeps that place under the pointer.
    if (const WAVE_ENTRY* source = SourceAt(record.source)) {
        const int64_t at = XToSample(std::max(x, LEFT_MARGIN), view, source->format.sample_rate) - record.first_frame;
        record.grab_y = static_cast<int32_t>(std::clamp<int64_t>(at, 0, std::max(record.length - 1, 0)) + 1);
    }
    if (output_window)
        SendMessageA(output_window, WM_USER, NOTICE_TEXT_OR_DRAG, reinterpret_cast<LPARAM>(&record));
}

void CLWindow2::OpenPopupMenu(int x, int y)
{
    if (selecting) return;
    Activate();
    popup_row = RowAtY(y, view);
    const WAVE_ENTRY* source = SourceAt(popup_row);
    if (y <= RULER_HEIGHT || !source) return;

    HMENU menu = LoadMenuA(g_instance, MAKEINTRESOURCE(MENU_INPUT_POPUP));
    HMENU popup = GetSubMenu(menu, 0);
    if (popup) {
        const UINT with_file = MF_BYCOMMAND | (source->path.empty() ? MF_GRAYED : MF_ENABLED);
        EnableMenuItem(popup, ID_SOURCE_OPEN, MF_BYCOMMAND | MF_ENABLED);
        EnableMenuItem(popup, ID_SOURCE_DELETE, with_file);
        EnableMenuItem(popup, ID_SOURCE_RELOCATE, with_file);
        EnableMenuItem(popup, ID_SOURCE_SELECT_ALL, with_file);
        EnableMenuItem(popup, ID_SOURCE_SELECT_RANGE, with_file);
        EnableMenuItem(popup, ID_SOURCE_PLAY, with_file);
        POINT point{x, y};
        ClientToScreen(window, &point);
        TrackPopupMenu(popup, TPM_RIGHTBUTTON, point.x, point.y, 0, FrameWindow(), nullptr);
    }
    if (menu) DestroyMenu(menu);
}

void CLWindow2::SetPlayOpener(PLAY_OPENER opener) { g_play_opener = opener; }

void CLWindow2::RunSourceCommand(UINT command)
{
    switch (command) {
    case ID_SOURCE_OPEN: OpenSource(); break;
    case ID_SOURCE_RELOCATE: RelocateSource(); break;
    case ID_SOURCE_DELETE: EmptyRow(); break;
    case ID_SOURCE_SELECT_ALL: SelectWholeSource(); break;
    case ID_SOURCE_SELECT_RANGE: SelectRange(); break;
    case ID_SOURCE_PLAY: PlaySource(); break;
    default: break;
    }
}

// A selection on another row is kept, since its frames are not affected by a change to this one.
void CLWindow2::ClearSelectionOn(int32_t row)
{
    if (g_track_data.sel_source != row) return;
    g_track_data.sel_source = -1;
    g_track_data.sel_first = 0;
    g_track_data.sel_count = 0;
}

void CLWindow2::ShowNewLength()
{
    // The order matters: the scroll ranges depend on length_ms, and the repaint on the scroll
    // position they may leave.
    UpdateLengthMs();
    UpdateScrollRanges();
    RepaintSources();
}

bool CLWindow2::LoadSourceFile(const std::string& path, int32_t row)
{
    if (!SourceAt(row)) return false;
    const SOURCE_INFO info = JudgeSourceFile(path.c_str());
    if (info.verdict != WAVE_READABLE) {
        Refuse(SourceRefusalText(info, path));
        return false;
    }

    HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    g_program.modified = true;
    // Clips name their source by row, so the old file's clips must go before the row changes.
    if (output_window) SendMessageA(output_window, REMOVE_SOURCE_CLIPS, static_cast<WPARAM>(row), 0);
    ClearSelectionOn(row);
    const bool filled = g_track_data.FillSource(row, path.c_str());
    RequestMissingOverviews();
    ShowNewLength();
    SetCursor(previous);
    return filled;
}

void CLWindow2::DropFiles(HDROP drop)
{
    // One step spans the whole drop, however many files it brings.
    EDIT_STEP step(STEP_SOURCE_DROP);
    const UINT files = DragQueryFileA(drop, DRAG_QUERY_COUNT, nullptr, 0);
    int32_t next = 0;
    for (UINT i = 0; i < files; ++i) {
        // Asked for its length first: a path is taken whole or not at all, never cut.
        const UINT length = DragQueryFileA(drop, i, nullptr, 0);
        // One extra character holds the terminating null that DragQueryFileA writes; the count it
        // returns leaves the null out. A path of 8 characters needs a buffer of 9 and is resized
        // to 8.
        std::string path(static_cast<size_t>(length) + 1, '\0');
        path.resize(DragQueryFileA(drop, i, &path[0], length + 1));

        int32_t slot = next;
        while (slot < g_track_data.source_count() && !g_track_data.sources[static_cast<size_t>(slot)].path.empty())
            ++slot;
        // No empty slot is left, so this file and the rest of the drop are passed over.
        if (slot >= g_track_data.source_count()) continue;
        (void)LoadSourceFile(path, slot);
        // Not slot + 1: a refused file leaves its slot empty, and the next file should get it.
        // With slot 0 filled and slot 1 empty, a refused first file and the second one are both
        // offered slot 1. A slot that was filled is skipped by its path.
        next = slot;
    }
    DragFinish(drop);
}

void CLWindow2::OpenSource()
{
    if (!SourceAt(popup_row)) return;
    std::string path;
    if (!ChooseOpenFile(FrameWindow(), WAVE_FILTER, WAVE_EXTENSION, &path)) return;
    // A file that is refused leaves the clips be: nothing to ask about.
    if (JudgeSourceFile(path.c_str()).verdict == WAVE_READABLE && !ClipsMayGo(OpenDropsClipsQuestion)) return;
    EDIT_STEP step(STEP_SOURCE_OPEN);
    (void)LoadSourceFile(path, popup_row);
}

bool CLWindow2::ClipsMayGo(std::string (*question)(int32_t clips))
{
    const int32_t clips = ClipsUsingRow(g_track_data, popup_row);
    if (clips == 0) return true;
    const std::string text = question(clips);
    return MessageBoxA(FrameWindow(), text.c_str(), "Sonabind", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void CLWindow2::RelocateSource()
{
    const WAVE_ENTRY* source = SourceAt(popup_row);
    if (!source || source->path.empty()) return;
    std::string path;
    if (!ChooseOpenFile(FrameWindow(), WAVE_FILTER, WAVE_EXTENSION, &path)) return;
    const SOURCE_INFO info = JudgeSourceFile(path.c_str());
    if (info.verdict != WAVE_READABLE) {
        Refuse(SourceRefusalText(info, path));
        return;
    }
    // Looked up again: the chooser ran a message loop.
    source = SourceAt(popup_row);
    if (!source) return;
    if (!KeepsClips(*source, info)) {
        if (!ClipsMayGo(RelocateDropsClipsQuestion)) return;
        EDIT_STEP step(STEP_SOURCE_OPEN);
        (void)LoadSourceFile(path, popup_row);
        return;
    }
    EDIT_STEP step(STEP_SOURCE_RELINK);
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    // A selection past the new end would hand over frames the file does not have.
    if (g_track_data.sel_source == popup_row &&
        static_cast<int64_t>(g_track_data.sel_first) + g_track_data.sel_count > info.frame_count)
        ClearSelectionOn(popup_row);
    (void)g_track_data.FillSource(popup_row, path.c_str());
    RequestMissingOverviews();
    ShowNewLength();
    SetCursor(previous);
}

// Follows the order of LoadSourceFile: the clips go first, then the selection, then the row's
// content.
void CLWindow2::EmptyRow()
{
    if (!SourceAt(popup_row)) return;
    EDIT_STEP step(STEP_SOURCE_DELETE);
    g_program.modified = true;
    if (output_window) SendMessageA(output_window, REMOVE_SOURCE_CLIPS, static_cast<WPARAM>(popup_row), 0);
    ClearSelectionOn(popup_row);
    // The row stays as an empty slot, so the rows of the remaining clips keep their meaning.
    (void)g_track_data.FillSource(popup_row, nullptr);
    ShowNewLength();
}

void CLWindow2::SelectWholeSource()
{
    const WAVE_ENTRY* source = SourceAt(popup_row);
    // A source without frames would give an empty range that a press could hand over as a clip
    // of no length.
    if (!source || source->frame_count < 1) return;
    g_track_data.sel_source = popup_row;
    g_track_data.sel_first = 0;
    g_track_data.sel_count = source->frame_count;
    RepaintSources();
}

void CLWindow2::SelectRange()
{
    const WAVE_ENTRY* source = SourceAt(popup_row);
    if (!source || source->format.sample_rate == 0 || source->frame_count < 1) return;
    int64_t rate = source->format.sample_rate;

    DIALOG_PARAMS& params = g_dialog_params;
    params.mode = DIALOG_MODE_SELECT;
    params.caption = SELECT_CAPTION;
    // The row's own selection, or the whole row: another row's frames mean nothing here.
    int64_t first = 0;
    int64_t count = source->frame_count;
    if (g_track_data.sel_source == popup_row) {
        first = g_track_data.sel_first;
        count = g_track_data.sel_count;
    }
    params.sel_from_ms = SamplesToMs(first, rate);
    params.sel_to_ms = SamplesToMs(first + count, rate);
    {
        CLDl7 dialog(FrameWindow(), DIALOG_SELECT, g_instance, &params);
        if (dialog.ShowModal() != 1) return;
    }

    // Looked up again: the dialog ran a message loop.
    source = SourceAt(popup_row);
    if (!source) return;
    rate = source->format.sample_rate;
    const int64_t lo = std::max<int64_t>(std::min(params.sel_from_ms, params.sel_to_ms), 0);
    const int64_t hi = std::max<int64_t>(std::max(params.sel_from_ms, params.sel_to_ms), 0);
    const int64_t last = static_cast<int64_t>(source->frame_count) - 1;
    const int64_t s = std::min<int64_t>(MsToSamples(lo, rate), last);
    const int64_t e = std::min<int64_t>(MsToSamples(hi, rate), last);
    if (s < e) {
        g_track_data.sel_source = popup_row;
        g_track_data.sel_first = static_cast<int32_t>(s);
        g_track_data.sel_count = static_cast<int32_t>(e - s + 1);
    } else if (g_track_data.sel_source >= 0) {
        g_track_data.sel_source = -1;
    } else {
        return;
    }
    RepaintSources();
}

// Playback starts at the selection if it lies on this row, otherwise at 0. The rate test keeps a
// zero rate out of the conversion.
void CLWindow2::PlaySource()
{
    const WAVE_ENTRY* source = SourceAt(popup_row);
    if (!source || !g_play_opener) return;
    const int64_t rate = source->format.sample_rate;
    const int32_t start_ms =
        g_track_data.sel_source == popup_row && rate > 0 ? SamplesToMs(g_track_data.sel_first, rate) : 0;
    // A copy: the dialog runs a message loop, and the slot's text must not change under it.
    const std::string path = source->path;
    g_play_opener(FrameWindow(), path, start_ms);
}
