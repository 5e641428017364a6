// The status window: one part holding a text, drawn by the layer along its parent's bottom, with a
// size grip; and the borderless status-text drawing that help overlays use.
#include "platform/statusbar.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/controls_internal.h"
#include "platform/window_internal.h"

namespace layer {
namespace {

// State of one bar, kept in Bars() from WM_CREATE to WM_DESTROY. font is what the text is drawn
// with and may belong to whoever sent WM_SETFONT; only own_font is the bar's to delete. parts is
// just a count for callers: the drawing uses one part whatever it says.
struct STATUS {
    std::string text;
    HFONT font = nullptr;
    HFONT own_font = nullptr;  // the default font, deleted with the window
    int parts = 1;
};

// Room above and below the text, so that the default font gives the usual bar of about 20 pixels.
constexpr int STATUS_TEXT_MARGIN = 4;
constexpr int STATUS_TEXT_INDENT = 3;

std::map<HWND, STATUS>& Bars()
{
    static std::map<HWND, STATUS> bars;
    return bars;
}

HWND g_last_status = nullptr;

// Registered by RegisterStatusClass as a test-mode reset, so that one test's texts and handles are
// not seen by the next.
void ResetStatusState()
{
    Bars().clear();
    g_last_status = nullptr;
}

STATUS* StatusOf(HWND hwnd)
{
    auto it = Bars().find(hwnd);
    return it == Bars().end() ? nullptr : &it->second;
}

// Where a brush is expected, a system colour index plus one may stand in for a real handle; the
// added one keeps index 0 from being a null brush.
HBRUSH SysBrush(int index) { return reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(index + 1)); }

void Line(HDC dc, int left, int top, int right, int bottom, int colour_index)
{
    RECT r{left, top, right, bottom};
    FillRect(dc, &r, SysBrush(colour_index));
}

int NaturalHeight(HFONT font)
{
    // Measured on a screen DC, with the old font put back before the release. A 12-pixel cell,
    // also assumed when the metrics fail, gives 12 + 2 * 4 = 20.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm;
    int cell = GetTextMetricsA(dc, &tm) ? tm.tmHeight : 12;
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return cell + 2 * STATUS_TEXT_MARGIN;
}

RECT PartRect(HWND hwnd)
{
    RECT c;
    GetClientRect(hwnd, &c);
    // With a grip, a square as wide as the bar is tall stays free at the right: a 400 x 20 client
    // area gives a part from (0, 2) to (380, 20). A bar narrower than its height gets an empty
    // part, not a negative one.
    bool grip = (GetWindowLongPtrA(hwnd, GWL_STYLE) & SBARS_SIZEGRIP) != 0;
    int right = grip ? std::max(0, int(c.right) - int(c.bottom)) : c.right;
    return RECT{0, 2, std::max(right, 0), c.bottom};
}

// Re-lays the bar along its parent's bottom at its own height, as the native control does on every
// size notice (unless told not to).
void AlignToParent(HWND hwnd)
{
    WND* w = FromHandle(hwnd);
    if (!w || !w->parent || (w->style & (CCS_NORESIZE | CCS_NOPARENTALIGN)))
        return;
    RECT pc;
    GetClientRect(w->parent->handle, &pc);
    // Only position and width follow the parent: a 20-pixel bar in a 640 x 480 client area goes to
    // y = 460. This runs from the bar's own WM_SIZE, so a bar already in place must be left alone,
    // or each move could bring on the next.
    int h = w->h;
    if (w->x != 0 || w->y != pc.bottom - h || w->w != pc.right)
        MoveWindow(hwnd, 0, pc.bottom - h, pc.right, h, TRUE);
}

void DrawGrip(HDC dc, const RECT& c)
{
    // Three pairs of diagonal strokes in the bottom-right corner.
    for (int k = 0; k < 3; ++k) {
        // The strokes start 3, 7 and 11 pixels from the right edge and climb towards it. On the
        // lowest row the first covers right - 4 to right - 2 and the second right - 8 to right -
        // 6, which leaves one plain pixel between them.
        int off = 4 * k + 3;
        for (int i = 0; i < off; ++i) {
            int x = c.right - off + i, y = c.bottom - 1 - i;
            SetPixel(dc, x, y, GetSysColor(COLOR_BTNSHADOW));
            SetPixel(dc, x + 1, y, GetSysColor(COLOR_BTNSHADOW));
            SetPixel(dc, x - 1, y, GetSysColor(COLOR_BTNHIGHLIGHT));
        }
    }
}

void PaintStatus(HWND hwnd, STATUS* st)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc)
        return;
    RECT c;
    GetClientRect(hwnd, &c);
    FillRect(dc, &c, SysBrush(COLOR_BTNFACE));
    HGDIOBJ old = st->font ? SelectObject(dc, st->font) : nullptr;
    RECT part = PartRect(hwnd);
    DrawStatusTextA(dc, &part, st->text.c_str(), 0);
    if (old)
        SelectObject(dc, old);
    WND* w = FromHandle(hwnd);
    // The grip is hidden while the top-level window is maximized, but PartRect still keeps its
    // room, so the text part does not change width for that reason.
    bool maximized = w && w->parent && TopLevelOf(w)->maximized;
    if ((GetWindowLongPtrA(hwnd, GWL_STYLE) & SBARS_SIZEGRIP) && !maximized)
        DrawGrip(dc, c);
    EndPaint(hwnd, &ps);
}

void SetText(HWND hwnd, STATUS* st, const char* text)
{
    st->text = text ? text : "";
    // Keeps the window's own text in step. The default procedure is called directly because a
    // WM_SETTEXT sent to the bar would come back here through StatusProc without end.
    DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(st->text.c_str()));
    InvalidateRect(hwnd, nullptr, FALSE);
}

// The high word, for the flags, is 0. The length is capped so that 70000 bytes read as 65535
// instead of wrapping to 4464.
LRESULT TextResult(const STATUS& st) { return MAKELONG(std::min<size_t>(st.text.size(), 0xFFFF), 0); }

LRESULT CALLBACK StatusProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CREATE) {
        // The entry must exist before the MoveWindow below, so that a size message from it finds
        // its state. The assignment clears whatever was left under a reused handle.
        STATUS& st = Bars()[hwnd];
        st = STATUS{};
        st.own_font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "ＭＳ Ｐゴシック");
        st.font = st.own_font;
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        st.text = (cs && cs->lpszName) ? cs->lpszName : "";
        g_last_status = hwnd;
        WND* w = FromHandle(hwnd);
        if (w && w->parent && !(w->style & CCS_NORESIZE)) {
            RECT pc;
            GetClientRect(w->parent->handle, &pc);
            int h = NaturalHeight(st.font);
            MoveWindow(hwnd, 0, pc.bottom - h, pc.right, h, FALSE);
        }
        return 0;
    }
    STATUS* st = StatusOf(hwnd);
    if (!st)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_DESTROY:
        if (st->own_font)
            DeleteObject(st->own_font);
        // st points into the map, so nothing may use it after this.
        Bars().erase(hwnd);
        return 0;
    case WM_SIZE:
        AlignToParent(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_PAINT:
        PaintStatus(hwnd, st);
        return 0;
    case WM_ERASEBKGND:
        // PaintStatus fills the whole client area itself; erasing first would only add flicker.
        return 1;
    case WM_SETFONT:
        st->font = reinterpret_cast<HFONT>(wParam);
        if (lParam)
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(st->font);
    case WM_SETTEXT:
        SetText(hwnd, st, reinterpret_cast<const char*>(lParam));
        return TRUE;
    case SB_SETTEXTA:
        // The low byte is the part. Parts 0 and 0xFF set the text; for another part the text is
        // not kept, and the answer tells whether its number is below the count.
        if ((wParam & 0xFF) != 0 && (wParam & 0xFF) != 0xFF)
            return (int(wParam & 0xFF) < st->parts) ? TRUE : FALSE;
        SetText(hwnd, st, reinterpret_cast<const char*>(lParam));
        return TRUE;
    case SB_GETTEXTA: {
        if ((wParam & 0xFF) != 0)
            return 0;
        // The message carries no capacity: the buffer must hold the text and its NUL, 11 bytes for
        // a text of 10.
        if (char* out = reinterpret_cast<char*>(lParam)) {
            std::memcpy(out, st->text.c_str(), st->text.size() + 1);
        }
        return TextResult(*st);
    }
    case SB_GETTEXTLENGTHA:
        return (wParam & 0xFF) == 0 ? TextResult(*st) : 0;
    case SB_SETPARTS:
        if (wParam < 1 || wParam > 255)
            return FALSE;
        st->parts = int(wParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    case SB_GETPARTS: {
        if (int* edges = reinterpret_cast<int*>(lParam))
            if (wParam >= 1)
                edges[0] = -1;
        return st->parts;
    }
    case SB_GETRECT: {
        auto* out = reinterpret_cast<RECT*>(lParam);
        if (!out || wParam != 0)
            return FALSE;
        *out = PartRect(hwnd);
        return TRUE;
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterStatusClass()
{
    AddTestModeReset(&ResetStatusState);
    WNDCLASSA wc;
    wc.lpfnWndProc = &StatusProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = SysBrush(COLOR_BTNFACE);
    wc.lpszClassName = STATUSCLASSNAME;
    RegisterClassA(&wc);
}

std::string StatusTextOf(HWND status)
{
    STATUS* st = StatusOf(status);
    return st ? st->text : std::string();
}

// The handle is not cleared when its bar is destroyed, hence the check here.
HWND LastStatusWindow() { return IsWindow(g_last_status) ? g_last_status : nullptr; }

}  // namespace layer

using namespace layer;

HWND CreateStatusWindowA(LONG style, const char* text, HWND parent, UINT id)
{
    // Created with no size: WM_CREATE works out the place from the parent. The id travels in the
    // menu argument, as for other child windows.
    return CreateWindowExA(0, STATUSCLASSNAME, text ? text : "", DWORD(style) | WS_CHILD, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
}

void DrawStatusTextA(HDC dc, const RECT* rect, const char* text, UINT flags)
{
    if (!dc || !rect)
        return;
    const RECT& r = *rect;
    FillRect(dc, &r, SysBrush(COLOR_BTNFACE));
    int inset = 0;
    if (!(flags & SBT_NOBORDERS)) {
        // Swapping the two colours turns the sunken border into a raised one. The bottom and right
        // lines come last and so take the two corners they share with the others.
        int tl = (flags & SBT_POPOUT) ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW;
        int br = (flags & SBT_POPOUT) ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT;
        Line(dc, r.left, r.top, r.right, r.top + 1, tl);
        Line(dc, r.left, r.top, r.left + 1, r.bottom, tl);
        Line(dc, r.left, r.bottom - 1, r.right, r.bottom, br);
        Line(dc, r.right - 1, r.top, r.right, r.bottom, br);
        inset = 1;
    }
    if (!text || !*text)
        return;
    TEXTMETRICA tm;
    int cell = GetTextMetricsA(dc, &tm) ? tm.tmHeight : 0;
    COLORREF old_colour = SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    int old_mode = SetBkMode(dc, TRANSPARENT);
    // A rectangle from 2 to 20 with a 12-pixel cell puts the text at 2 + (18 - 12) / 2 = 5.
    int y = r.top + (r.bottom - r.top - cell) / 2;
    TextOutA(dc, r.left + inset + STATUS_TEXT_INDENT, y, text, int(std::strlen(text)));
    SetTextColor(dc, old_colour);
    SetBkMode(dc, old_mode);
}
