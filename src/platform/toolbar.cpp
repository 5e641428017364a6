// The toolbar control and its tooltip control, both drawn by the layer. Every message, input
// included, reaches the toolbar through its current procedure, so a subclass sees it first and the
// control reacts only when the subclass passes it on.
#include "platform/toolbar.h"

#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/controls_internal.h"
#include "platform/dc_target.h"
#include "platform/image_internal.h"
#include "platform/window_internal.h"

namespace layer {
namespace {

// One button or separator, copied from a TBBUTTON. Its position is not stored: EntryRect works it
// out from the entries before it.
struct TB_ENTRY {
    int image = 0;
    int command = 0;
    BYTE state = 0;
    BYTE style = 0;
};

// What one toolbar window knows beyond its WND. Entries are appended and never removed while the
// window lives, so pressed and hot stay valid indices into entries once set; -1 means none.
struct TOOLBAR {
    std::vector<TB_ENTRY> entries;
    std::vector<QImage> images;  // one 16 x 16 picture per image index
    HWND tooltip = nullptr;
    int pressed = -1;            // the entry held down by the left button
    // Whether the pointer is over the pressed entry at the moment. Dragging off pops the button up
    // without ending the press, and dragging back sinks it again.
    bool pressed_inside = false;
    int hot = -1;
};

// A registered area with its text. rect is in client coordinates of hwnd, and the pair (hwnd, id)
// identifies the tool.
struct TOOL {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect;
    std::string text;
};

// State of one tooltip window. A move onto a tool sets current and starts the show timer; when
// that fires, ShowTip sets shown and starts the leave timer, which polls until the pointer is
// gone. A press hides the tip but keeps current, so further moves over the same tool do not bring
// it back.
struct TOOLTIP {
    std::vector<TOOL> tools;
    bool active = true;
    // An index into tools, or -1. Deleting a tool has to adjust it, as TTM_DELTOOLA does.
    int current = -1;         // the tool under the pointer
    bool suppressed = false;  // a press hid the tip; it waits until the pointer leaves the tool
    bool shown = false;
};

// Timer ids of the tooltip window itself (the toolbar's own timers belong to its subclass).
constexpr UINT_PTR TIP_SHOW_TIMER = 1;
constexpr UINT_PTR TIP_LEAVE_TIMER = 2;
// Leaving is polled because a pointer that moves off the window sends it no further mouse moves to
// relay.
constexpr int TIP_LEAVE_POLL_MS = 100;

// Keyed by window handle. A std::map keeps its elements in place when others come and go, so a
// TOOLBAR pointer stays good until its own entry is erased or the map is cleared.
std::map<HWND, TOOLBAR>& Toolbars()
{
    static std::map<HWND, TOOLBAR> bars;
    return bars;
}

std::map<HWND, TOOLTIP>& Tooltips()
{
    static std::map<HWND, TOOLTIP> tips;
    return tips;
}

// Drops the records without destroying windows. A window that still receives messages afterwards
// is found by neither BarOf nor TipOf, and its procedure falls back to DefWindowProcA.
void ResetToolbarState()
{
    Toolbars().clear();
    Tooltips().clear();
}

TOOLBAR* BarOf(HWND hwnd)
{
    auto it = Toolbars().find(hwnd);
    return it == Toolbars().end() ? nullptr : &it->second;
}

TOOLTIP* TipOf(HWND hwnd)
{
    auto it = Tooltips().find(hwnd);
    return it == Tooltips().end() ? nullptr : &it->second;
}

// Adds up the widths before index, so the entries form a single row that does not wrap. After two
// buttons and one separator, the next entry starts at 2 * TOOLBAR_BUTTON_WIDTH +
// TOOLBAR_SEPARATOR_WIDTH. index must be below entries.size(), as it is not checked here.
RECT EntryRect(const TOOLBAR& bar, size_t index)
{
    int x = 0;
    for (size_t i = 0; i < index; ++i)
        x += (bar.entries[i].style & TBSTYLE_SEP) ? TOOLBAR_SEPARATOR_WIDTH : TOOLBAR_BUTTON_WIDTH;
    int w = (bar.entries[index].style & TBSTYLE_SEP) ? TOOLBAR_SEPARATOR_WIDTH : TOOLBAR_BUTTON_WIDTH;
    return RECT{x, TOOLBAR_ROW_TOP, x + w, TOOLBAR_ROW_TOP + TOOLBAR_BUTTON_HEIGHT};
}

// Separators count as hits too, so a caller that wants a button must test the style itself. Points
// above or below the row, or past the last entry, give -1.
int EntryAt(const TOOLBAR& bar, POINT p)
{
    for (size_t i = 0; i < bar.entries.size(); ++i) {
        RECT r = EntryRect(bar, i);
        if (PtInRect(&r, p))
            return int(i);
    }
    return -1;
}

// Separators are skipped because their command field may equal a real button's id. With duplicate
// ids the first button wins.
int EntryOfCommand(const TOOLBAR& bar, WPARAM command)
{
    for (size_t i = 0; i < bar.entries.size(); ++i)
        if (!(bar.entries[i].style & TBSTYLE_SEP) && bar.entries[i].command == int(command))
            return int(i);
    return -1;
}

// Takes -1 or an index past the end quietly, which lets callers pass hot or a fresh hit without
// testing it first.
void InvalidateEntry(HWND hwnd, const TOOLBAR& bar, int index)
{
    if (index < 0 || size_t(index) >= bar.entries.size())
        return;
    RECT r = EntryRect(bar, size_t(index));
    InvalidateRect(hwnd, &r, FALSE);
}

// Sets or clears the bits of mask and repaints only on a real change: state 4 (enabled) with mask
// 1 (checked) switched on becomes 5, and the same call again leaves 5 and invalidates nothing.
// False means that no button has the command, not that nothing changed.
bool SetEntryState(HWND hwnd, TOOLBAR* bar, WPARAM command, BYTE mask, bool on)
{
    int i = EntryOfCommand(*bar, command);
    if (i < 0)
        return false;
    BYTE& state = bar->entries[size_t(i)].state;
    BYTE next = on ? BYTE(state | mask) : BYTE(state & ~mask);
    if (next != state) {
        state = next;
        InvalidateEntry(hwnd, *bar, i);
    }
    return true;
}

// Image colours stand for the system's: black text, dark-grey shadow, light-grey face, white light.
uint32_t MapImagePixel(uint32_t px)
{
    // The top byte is masked off so that alpha does not affect the match. Only these four exact
    // values are mapped; 0x808081, for instance, keeps its own colour and is made opaque.
    switch (px & 0xFFFFFFu) {
    case 0x000000u: return PixelOfColor(SysColor(COLOR_BTNTEXT));
    case 0x808080u: return PixelOfColor(SysColor(COLOR_BTNSHADOW));
    case 0xC0C0C0u: return PixelOfColor(SysColor(COLOR_BTNFACE));
    case 0xFFFFFFu: return PixelOfColor(SysColor(COLOR_BTNHIGHLIGHT));
    default: return px | 0xFF000000u;
    }
}

// Clips pixel by pixel, so the drawing helpers may run past the surface, as they do when the
// window is narrower than its buttons. The cast requires an image with 32 bits per pixel.
void PutPixel(QImage& s, int x, int y, uint32_t px)
{
    if (x >= 0 && y >= 0 && x < s.width() && y < s.height())
        reinterpret_cast<uint32_t*>(s.scanLine(y))[x] = px;
}

void FillArea(QImage& s, const RECT& r, uint32_t px)
{
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            PutPixel(s, x, y, px);
}

// Draws a one-pixel frame just inside r, whose right and bottom are exclusive. Swapping the two
// colours turns a raised edge into a sunken one.
void Edge(QImage& s, const RECT& r, uint32_t top_left, uint32_t bottom_right)
{
    for (int x = r.left; x < r.right; ++x) {
        PutPixel(s, x, r.top, top_left);
        PutPixel(s, x, r.bottom - 1, bottom_right);
    }
    for (int y = r.top; y < r.bottom; ++y) {
        PutPixel(s, r.left, y, top_left);
        PutPixel(s, r.right - 1, y, bottom_right);
    }
    // The left column has just painted the bottom-left corner in top_left; here both corners where
    // the colours meet go to bottom_right.
    PutPixel(s, r.right - 1, r.top, bottom_right);
    PutPixel(s, r.left, r.bottom - 1, bottom_right);
}

// Draws in layers: face, dither, edges, then the picture. The order matters because later layers
// overwrite earlier ones.
void DrawButton(QImage& s, const TOOLBAR& bar, size_t index, bool flat)
{
    const TB_ENTRY& e = bar.entries[index];
    RECT r = EntryRect(bar, index);
    uint32_t face = PixelOfColor(SysColor(COLOR_BTNFACE));
    uint32_t light = PixelOfColor(SysColor(COLOR_BTNHIGHLIGHT));
    uint32_t shadow = PixelOfColor(SysColor(COLOR_BTNSHADOW));
    uint32_t dark = PixelOfColor(SysColor(COLOR_3DDKSHADOW));
    FillArea(s, r, face);
    if (e.style & TBSTYLE_SEP)
        return;
    bool enabled = (e.state & TBSTATE_ENABLED) != 0;
    // Two sources can hold a button down: the mouse, while the pointer is over it, and the state
    // bit set by TB_PRESSBUTTON or TB_SETSTATE.
    bool down = (bar.pressed == int(index) && bar.pressed_inside) || (e.state & TBSTATE_PRESSED);
    bool checked = (e.state & TBSTATE_CHECKED) != 0;
    bool sunken = down || checked;
    if (checked && !down) {
        // A checked button shows a light dither behind its picture.
        RECT in{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
        for (int y = in.top; y < in.bottom; ++y)
            for (int x = in.left; x < in.right; ++x)
                if ((x + y) & 1)
                    PutPixel(s, x, y, light);
    }
    // Sunken edges apply to flat toolbars as well; a raised edge on a flat one appears only on the
    // entry under the pointer.
    if (sunken) {
        Edge(s, r, dark, light);
        Edge(s, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, shadow, face);
    } else if (!flat || bar.hot == int(index)) {
        Edge(s, r, light, dark);
        Edge(s, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, face, shadow);
    }
    // An image index without a picture is allowed and leaves a blank button with its edges.
    if (e.image < 0 || size_t(e.image) >= bar.images.size())
        return;
    const QImage& img = bar.images[size_t(e.image)];
    // The picture is centred, and moves one pixel right and down with a sunken button.
    int ix = r.left + (TOOLBAR_BUTTON_WIDTH - TOOLBAR_IMAGE_SIZE) / 2 + (sunken ? 1 : 0);
    int iy = r.top + (TOOLBAR_BUTTON_HEIGHT - TOOLBAR_IMAGE_SIZE) / 2 + (sunken ? 1 : 0);
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            uint32_t px = img.pixel(x, y) & 0xFFFFFFu;
            if (enabled) {
                PutPixel(s, ix + x, iy + y, MapImagePixel(px));
            } else if (px != 0xC0C0C0u && px != 0xFFFFFFu) {
                // Greyed: the picture's dark parts embossed in shadow over a highlight.
                PutPixel(s, ix + x + 1, iy + y + 1, light);
            }
        }
    }
    // The shadow goes on after the highlights and wins where they overlap. Dark pixels at (3,3)
    // and (4,4) put highlights at (4,4) and (5,5); the shadow then covers (3,3) and (4,4), leaving
    // light only at (5,5).
    if (!enabled)
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                uint32_t px = img.pixel(x, y) & 0xFFFFFFu;
                if (px != 0xC0C0C0u && px != 0xFFFFFFu)
                    PutPixel(s, ix + x, iy + y, shadow);
            }
}

// Paints straight into the window's surface instead of through the paint DC. BeginPaint and
// EndPaint serve to take the pending update off the window; the whole bar is then redrawn, however
// small the invalid rectangle was.
void PaintToolbar(HWND hwnd)
{
    PAINTSTRUCT ps;
    if (!BeginPaint(hwnd, &ps))
        return;
    EndPaint(hwnd, &ps);
    WND* w = FromHandle(hwnd);
    TOOLBAR* bar = BarOf(hwnd);
    if (!w || !bar || w->surface.isNull())
        return;
    FillArea(w->surface, RECT{0, 0, w->w, w->h}, PixelOfColor(SysColor(COLOR_BTNFACE)));
    bool flat = (w->style & TBSTYLE_FLAT) != 0;
    for (size_t i = 0; i < bar->entries.size(); ++i)
        DrawButton(w->surface, *bar, i, flat);
    // The drawing bypassed the DC, so the window has to be told that its surface changed.
    ScheduleScreenUpdate(w);
}

// Cuts a horizontal strip into pictures and returns the index of the first new one, or -1 on
// failure. With 5 pictures present and a count of 3, it returns 5 and adds indices 5 to 7, so
// buttons added for this strip must offset their image numbers by that.
LRESULT AddBitmap(TOOLBAR* bar, WPARAM count, LPARAM lParam)
{
    const auto* add = reinterpret_cast<const TBADDBITMAP*>(lParam);
    if (!add)
        return -1;
    QImage img;
    if (add->hInst) {
        // With an instance, nID is a resource id. Larger values are refused before the cast to
        // WORD, which would turn 0x10005 into 5 and load a different bitmap.
        if (add->nID > 0xFFFF || !BitmapResourceImage(add->hInst, WORD(add->nID), &img))
            return -1;
    } else {
        // Without an instance, nID carries a bitmap handle. The pixels are copied, so the toolbar
        // keeps no reference to the caller's bitmap.
        QImage* pixels = BitmapImage(reinterpret_cast<HBITMAP>(add->nID));
        if (!pixels)
            return -1;
        img = pixels->copy();
    }
    // A count of 0 still adds one picture.
    int n = std::max<int>(1, int(count));
    int first = int(bar->images.size());
    for (int i = 0; i < n; ++i) {
        QImage piece(TOOLBAR_IMAGE_SIZE, TOOLBAR_IMAGE_SIZE, QImage::Format_RGB32);
        // Where the strip is too short or too low, this light grey remains. MapImagePixel turns it
        // into the face colour, and the greyed drawing skips it.
        piece.fill(PixelOfColor(RGB(192, 192, 192)));
        QPainter p(&piece);
        p.drawImage(0, 0, img, i * TOOLBAR_IMAGE_SIZE, 0, TOOLBAR_IMAGE_SIZE, TOOLBAR_IMAGE_SIZE);
        p.end();
        bar->images.push_back(piece);
    }
    return first;
}

// Fits the bar to the full client width of its parent, at the top or the bottom. CCS_NORESIZE
// leaves position and size to the owner.
void AutoSize(HWND hwnd)
{
    WND* w = FromHandle(hwnd);
    if (!w || !w->parent || (w->style & CCS_NORESIZE))
        return;
    RECT pc;
    GetClientRect(w->parent->handle, &pc);
    int h = TOOLBAR_ROW_TOP + TOOLBAR_BUTTON_HEIGHT + 2;
    // CCS_BOTTOM is made of two bits, 3, one of which is also CCS_TOP (1). Testing for non-zero
    // would take a top-aligned bar for a bottom one, hence the comparison with the full value.
    int y = (w->style & CCS_BOTTOM) == CCS_BOTTOM ? pc.bottom - h : 0;
    MoveWindow(hwnd, 0, y, pc.right, h, TRUE);
}

// Handles both input and the TB_ messages. Calls that may run other code, such as the tooltip
// relay or the parent's command handler, can destroy the toolbar, so bar is looked up again after
// the one and not used after the other.
LRESULT CALLBACK ToolbarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CREATE) {
        TOOLBAR& bar = Toolbars()[hwnd];
        // Starts from a clean record even if the map still holds one for a reused handle value.
        bar = TOOLBAR{};
        if (GetWindowLongPtrA(hwnd, GWL_STYLE) & TBSTYLE_TOOLTIPS)
            bar.tooltip = CreateWindowExA(0, TOOLTIPS_CLASS, "", WS_CHILD, 0, 0, 0, 0, hwnd, nullptr, nullptr, nullptr);
        return 0;
    }
    TOOLBAR* bar = BarOf(hwnd);
    // Messages that arrive before WM_CREATE or after WM_DESTROY have no record to work on.
    if (!bar)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (msg) {
    case WM_DESTROY:
        Toolbars().erase(hwnd);
        return 0;
    case WM_PAINT:
        PaintToolbar(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the paint covers everything
    case WM_MOUSEMOVE: {
        if (bar->tooltip)
            TooltipRelayMove(bar->tooltip, hwnd, pt);
        bar = BarOf(hwnd);
        if (!bar)
            return 0;
        // hot follows the pointer even while a button is held, and both the old and the new entry
        // need a repaint because a flat bar frames the hot one.
        int hit = EntryAt(*bar, pt);
        if (hit != bar->hot) {
            InvalidateEntry(hwnd, *bar, bar->hot);
            bar->hot = hit;
            InvalidateEntry(hwnd, *bar, hit);
        }
        // With the capture held, moves from outside the window arrive here too, and the point may
        // then lie anywhere.
        if (bar->pressed >= 0) {
            RECT r = EntryRect(*bar, size_t(bar->pressed));
            bool inside = PtInRect(&r, pt) != FALSE;
            if (inside != bar->pressed_inside) {
                bar->pressed_inside = inside;
                InvalidateEntry(hwnd, *bar, bar->pressed);
            }
        }
        return 0;
    }
    case WM_LBUTTONDOWN: {
        if (bar->tooltip)
            TooltipRelayPress(bar->tooltip);
        bar = BarOf(hwnd);
        if (!bar)
            return 0;
        int hit = EntryAt(*bar, pt);
        if (hit < 0)
            return 0;
        const TB_ENTRY& e = bar->entries[size_t(hit)];
        // Separators and disabled buttons swallow the click: no press begins, and the matching
        // release finds pressed at -1.
        if ((e.style & TBSTYLE_SEP) || !(e.state & TBSTATE_ENABLED))
            return 0;
        bar->pressed = hit;
        bar->pressed_inside = true;
        // Without the capture, a release outside the window would go elsewhere and the button
        // would stay pressed.
        SetCapture(hwnd);
        InvalidateEntry(hwnd, *bar, hit);
        return 0;
    }
    case WM_LBUTTONUP: {
        if (bar->pressed < 0)
            return 0;
        int index = bar->pressed;
        RECT r = EntryRect(*bar, size_t(index));
        bool inside = PtInRect(&r, pt) != FALSE;
        // The press is ended before ReleaseCapture, so code that runs on losing the capture finds
        // no button held.
        bar->pressed = -1;
        bar->pressed_inside = false;
        if (GetCapture() == hwnd)
            ReleaseCapture();
        InvalidateEntry(hwnd, *bar, index);
        TB_ENTRY& e = bar->entries[size_t(index)];
        // The enabled bit is tested again because the program may have disabled the button while
        // it was held. Such a release, or one outside the button, sends no command.
        if (!inside || !(e.state & TBSTATE_ENABLED))
            return 0;
        // The check flips before the command goes out, so a handler that asks TB_ISBUTTONCHECKED
        // gets the new state: 4 becomes 5, and the next click makes it 4 again.
        if (e.style & TBSTYLE_CHECK)
            e.state ^= TBSTATE_CHECKED;
        // Copied out because the repaint and the command below may run code that destroys this
        // toolbar; from here on neither bar nor e is touched.
        int command = e.command;
        // The button pops up before its command runs, as a released button does.
        UpdateWindow(hwnd);
        WND* w = FromHandle(hwnd);
        if (w && w->parent)
            SendMessageA(w->parent->handle, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
        return 0;
    }
    case TB_BUTTONSTRUCTSIZE:
        return 0;
    case TB_ADDBITMAP:
        return AddBitmap(bar, wParam, lParam);
    case TB_ADDBUTTONSA: {
        const auto* buttons = reinterpret_cast<const TBBUTTON*>(lParam);
        if (!buttons)
            return FALSE;
        for (WPARAM i = 0; i < wParam; ++i) {
            TB_ENTRY e;
            e.image = buttons[i].iBitmap;
            e.command = buttons[i].idCommand;
            e.state = buttons[i].fsState;
            e.style = buttons[i].fsStyle;
            bar->entries.push_back(e);
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case TB_BUTTONCOUNT:
        return LRESULT(bar->entries.size());
    // wParam is a position here, separators included, whereas the state messages below take a
    // command id.
    case TB_GETITEMRECT: {
        auto* out = reinterpret_cast<RECT*>(lParam);
        if (!out || wParam >= bar->entries.size())
            return FALSE;
        *out = EntryRect(*bar, size_t(wParam));
        return TRUE;
    }
    case TB_ENABLEBUTTON:
        return SetEntryState(hwnd, bar, wParam, TBSTATE_ENABLED, LOWORD(lParam) != 0) ? TRUE : FALSE;
    case TB_CHECKBUTTON:
        return SetEntryState(hwnd, bar, wParam, TBSTATE_CHECKED, LOWORD(lParam) != 0) ? TRUE : FALSE;
    case TB_PRESSBUTTON:
        return SetEntryState(hwnd, bar, wParam, TBSTATE_PRESSED, LOWORD(lParam) != 0) ? TRUE : FALSE;
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED:
    case TB_ISBUTTONPRESSED: {
        int i = EntryOfCommand(*bar, wParam);
        if (i < 0)
            return 0;
        BYTE mask = msg == TB_ISBUTTONENABLED ? TBSTATE_ENABLED : (msg == TB_ISBUTTONCHECKED ? TBSTATE_CHECKED : TBSTATE_PRESSED);
        return (bar->entries[size_t(i)].state & mask) ? TRUE : FALSE;
    }
    // Returns -1 for an unknown command, which keeps it apart from a button whose state is 0.
    case TB_GETSTATE: {
        int i = EntryOfCommand(*bar, wParam);
        return i < 0 ? -1 : LRESULT(bar->entries[size_t(i)].state);
    }
    case TB_SETSTATE: {
        int i = EntryOfCommand(*bar, wParam);
        if (i < 0)
            return FALSE;
        // Replaces the whole state byte, unlike the messages above that change one bit. Passing
        // just TBSTATE_CHECKED therefore also disables the button.
        bar->entries[size_t(i)].state = BYTE(LOWORD(lParam));
        InvalidateEntry(hwnd, *bar, i);
        return TRUE;
    }
    case TB_AUTOSIZE:
        AutoSize(hwnd);
        return 0;
    case TB_GETTOOLTIPS:
        // The stored handle may outlive its window, so a destroyed tooltip is reported as none.
        return reinterpret_cast<LRESULT>(IsWindow(bar->tooltip) ? bar->tooltip : nullptr);
    case TB_SETTOOLTIPS:
        bar->tooltip = reinterpret_cast<HWND>(wParam);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// ---- Tooltip ----

int ToolIndex(const TOOLTIP& tip, HWND hwnd, UINT_PTR id)
{
    for (size_t i = 0; i < tip.tools.size(); ++i)
        if (tip.tools[i].hwnd == hwnd && tip.tools[i].id == id)
            return int(i);
    return -1;
}

// Stops both timers, so it also cancels a tip that is still waiting to appear. current and
// suppressed are left for the caller to settle.
void HideTip(HWND tooltip, TOOLTIP* tip)
{
    KillTimer(tooltip, TIP_SHOW_TIMER);
    KillTimer(tooltip, TIP_LEAVE_TIMER);
    // Qt has one tooltip for the whole application, so it is hidden only if this control showed
    // it. Test mode keeps to the flag alone.
    if (tip->shown && !TestMode() && ApplicationReady())
        QToolTip::hideText();
    tip->shown = false;
}

// Asks for the cursor position afresh, because the timers that call this carry no mouse
// coordinates.
bool PointerInTool(const TOOL& tool)
{
    POINT p;
    GetCursorPos(&p);
    if (!ScreenToClient(tool.hwnd, &p))
        return false;
    return PtInRect(&tool.rect, p) != FALSE;
}

// Runs when the delay is over and checks everything again, since the pointer may have left or a
// press may have come in the meantime.
void ShowTip(HWND tooltip, TOOLTIP* tip)
{
    if (tip->current < 0 || !tip->active || tip->suppressed)
        return;
    const TOOL& tool = tip->tools[size_t(tip->current)];
    if (!PointerInTool(tool) || tool.text.empty())
        return;
    // Set in test mode too, where no Qt tip appears, so that TooltipShownText can report the tip.
    tip->shown = true;
    SetTimer(tooltip, TIP_LEAVE_TIMER, TIP_LEAVE_POLL_MS, nullptr);
    if (!TestMode() && ApplicationReady()) {
        POINT p;
        GetCursorPos(&p);
        QToolTip::showText(QPoint(p.x, p.y + 20), QString::fromUtf8(tool.text.c_str()));
    }
}

LRESULT CALLBACK TooltipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CREATE) {
        Tooltips()[hwnd] = TOOLTIP{};
        return 0;
    }
    TOOLTIP* tip = TipOf(hwnd);
    if (!tip)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    // Meaningful only for the tool messages; for others, such as WM_TIMER, lParam is something
    // else and info must not be read.
    const auto* info = reinterpret_cast<const TOOLINFOA*>(lParam);
    switch (msg) {
    case WM_DESTROY:
        HideTip(hwnd, tip);
        Tooltips().erase(hwnd);
        return 0;
    case WM_TIMER:
        if (wParam == TIP_SHOW_TIMER) {
            // Timers repeat until killed, and the delay should run out once per entry into a tool.
            KillTimer(hwnd, TIP_SHOW_TIMER);
            ShowTip(hwnd, tip);
        } else if (wParam == TIP_LEAVE_TIMER) {
            if (tip->current < 0 || !PointerInTool(tip->tools[size_t(tip->current)])) {
                HideTip(hwnd, tip);
                // Forgetting the tool makes a return to it count as a change in TooltipRelayMove,
                // which starts the delay anew.
                tip->current = -1;
                tip->suppressed = false;
            }
        }
        return 0;
    case TTM_ACTIVATE:
        tip->active = wParam != 0;
        if (!tip->active)
            HideTip(hwnd, tip);
        return 0;
    case TTM_ADDTOOLA: {
        if (!info)
            return FALSE;
        TOOL tool;
        tool.hwnd = info->hwnd;
        tool.id = info->uId;
        tool.rect = info->rect;
        // The text is copied, so the caller's buffer may go afterwards. A null text becomes an
        // empty one, for which ShowTip shows nothing.
        tool.text = info->lpszText ? info->lpszText : "";
        // One tool per (window, id): adding again replaces the old registration.
        int i = ToolIndex(*tip, tool.hwnd, tool.id);
        if (i >= 0)
            tip->tools[size_t(i)] = tool;
        else
            tip->tools.push_back(tool);
        return TRUE;
    }
    case TTM_DELTOOLA: {
        if (!info)
            return 0;
        int i = ToolIndex(*tip, info->hwnd, info->uId);
        if (i < 0)
            return 0;
        // current is an index, so it must follow the erase: with current at 3, deleting tool 1
        // makes it 2. Deleting the current tool itself hides its tip first.
        if (tip->current == i) {
            HideTip(hwnd, tip);
            tip->current = -1;
        } else if (tip->current > i) {
            --tip->current;
        }
        tip->tools.erase(tip->tools.begin() + i);
        return 0;
    }
    case TTM_NEWTOOLRECTA: {
        if (!info)
            return 0;
        int i = ToolIndex(*tip, info->hwnd, info->uId);
        if (i >= 0)
            tip->tools[size_t(i)].rect = info->rect;
        return 0;
    }
    case TTM_GETTEXTA: {
        auto* out = reinterpret_cast<TOOLINFOA*>(lParam);
        if (!out || !out->lpszText)
            return 0;
        // Written before the lookup, so an unknown tool yields an empty string instead of whatever
        // the buffer held.
        out->lpszText[0] = '\0';
        int i = ToolIndex(*tip, out->hwnd, out->uId);
        if (i >= 0) {
            // The caller's buffer holds 80 bytes, as the native control assumes.
            const std::string& t = tip->tools[size_t(i)].text;
            // Leaves room for the terminator: a text of 100 bytes is cut to 79, with the zero at
            // index 79.
            size_t n = std::min<size_t>(79, t.size());
            std::memcpy(out->lpszText, t.data(), n);
            out->lpszText[n] = '\0';
        }
        return 0;
    }
    case TTM_GETTOOLCOUNT:
        return LRESULT(tip->tools.size());
    case TTM_RELAYEVENT: {
        // For windows other than the toolbar, which hand their own mouse messages on.
        const auto* relayed = reinterpret_cast<const MSG*>(lParam);
        if (!relayed)
            return 0;
        if (relayed->message == WM_MOUSEMOVE)
            TooltipRelayMove(hwnd, relayed->hwnd,
                             POINT{GET_X_LPARAM(relayed->lParam), GET_Y_LPARAM(relayed->lParam)});
        else if (relayed->message == WM_LBUTTONDOWN || relayed->message == WM_RBUTTONDOWN)
            TooltipRelayPress(hwnd);
        return 0;
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

void RegisterOne(const char* name, WNDPROC proc)
{
    WNDCLASSA wc;
    wc.lpfnWndProc = proc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // A class background may be a system colour index plus one; the addition keeps index 0 apart
    // from a null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = name;
    RegisterClassA(&wc);  // already there for a later application object
}

}  // namespace

// Must run before the first toolbar is created, because a toolbar with TBSTYLE_TOOLTIPS creates a
// window of the second class during its own WM_CREATE.
void RegisterToolbarClasses()
{
    AddTestModeReset(&ResetToolbarState);
    RegisterOne(TOOLBARCLASSNAME, &ToolbarProc);
    RegisterOne(TOOLTIPS_CLASS, &TooltipProc);
}

// Finds the tool at a client point of the given window and acts only when it differs from the
// current one; where tools overlap, the first registered wins. Moves inside one tool neither
// restart the delay nor lift a suppression.
void TooltipRelayMove(HWND tooltip, HWND toolbar, POINT point)
{
    TOOLTIP* tip = TipOf(tooltip);
    if (!tip)
        return;
    int found = -1;
    for (size_t i = 0; i < tip->tools.size(); ++i)
        if (tip->tools[i].hwnd == toolbar && PtInRect(&tip->tools[i].rect, point)) {
            found = int(i);
            break;
        }
    if (found == tip->current)
        return;
    HideTip(tooltip, tip);
    tip->current = found;
    tip->suppressed = false;
    if (found >= 0 && tip->active)
        SetTimer(tooltip, TIP_SHOW_TIMER, TOOLTIP_DELAY_MS, nullptr);
}

// current stays as it is, so the tip returns only after the pointer has moved to another tool or
// to none and come back.
void TooltipRelayPress(HWND tooltip)
{
    TOOLTIP* tip = TipOf(tooltip);
    if (!tip)
        return;
    HideTip(tooltip, tip);
    tip->suppressed = true;
}

std::string TooltipToolText(HWND tooltip, HWND hwnd, UINT_PTR id)
{
    TOOLTIP* tip = TipOf(tooltip);
    if (!tip)
        return std::string();
    int i = ToolIndex(*tip, hwnd, id);
    return i < 0 ? std::string() : tip->tools[size_t(i)].text;
}

// Reads the control's own flag instead of asking Qt, and gives an empty string while the delay is
// still running.
std::string TooltipShownText(HWND tooltip)
{
    TOOLTIP* tip = TipOf(tooltip);
    if (!tip || !tip->shown || tip->current < 0)
        return std::string();
    return tip->tools[size_t(tip->current)].text;
}

}  // namespace layer

// Nothing to do here: RegisterToolbarClasses registers the control classes.
void InitCommonControls() {}

// The requested class flags are not looked at; the result is FALSE only for a null pointer.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) { return init ? TRUE : FALSE; }
