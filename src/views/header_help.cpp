/*
 * Keeps a tooltip and the frame's status-bar help in step with the header button under the
 * pointer. Create must run first, since it stores the pane that the rest works on. Move hit-tests
 * the pointer, moves the tools' rectangles and then calls Show or Restore, which keep `shown` and
 * the poll timer in step. Timer ends the help when the pointer has left without a further move,
 * and Press only passes a click on to the tooltip.
 */
#include "views/header_help.h"

#include <string>

#include "app/program_globals.h"
#include "platform/toolbar.h"
#include "resources/resource_ids.h"
#include "views/view_geometry.h"

namespace {

constexpr UINT_PTR SWAP_TOOL = 1;
constexpr UINT_PTR MUTE_TOOL = 2;
// The flags word of WM_MENUSELECT that shows a command's help, and the separator's that restores.
constexpr UINT HELP_FLAGS = 0x0008;
constexpr UINT RESTORE_FLAGS = 0x0800;

// The buttons' rectangles as the hit test takes them (both ends inclusive), in client pixels.
RECT ButtonRect(const VIEW_SCALE& view, int32_t row, HEADER_BUTTON button)
{
    const int top = RowTop(row, view) + (button == HEADER_BUTTON::SWAP ? 43 : 55);
    return RECT{2, top, 17, top + 11};
}

HWND FrameOf(HWND window)
{
    HWND frame = window;
    while (HWND up = GetParent(frame)) frame = up;
    return frame;
}

std::string HelpText(UINT id)
{
    // Zeroed, so an id without a string gives an empty text.
    char text[512] = {};
    LoadStringA(g_instance, id, text, sizeof text);
    return text;
}

}  // namespace

void HEADER_HELP::Create(HWND window)
{
    // Set before the tooltip is tested, so the status-bar help works even when the control could
    // not be made.
    pane = window;
    tooltip = CreateWindowExA(0, TOOLTIPS_CLASS, "", WS_CHILD, 0, 0, 0, 0, pane, nullptr, nullptr, nullptr);
    if (!tooltip) return;
    for (UINT_PTR id : {SWAP_TOOL, MUTE_TOOL}) {
        std::string text = HelpText(id == SWAP_TOOL ? ID_HELP_HEADER_SWAP : ID_HELP_HEADER_MUTE);
        TOOLINFOA info;
        info.hwnd = pane;
        info.uId = id;
        // An empty rectangle holds no point, so neither tool can show a tip until Move places it.
        info.rect = RECT{0, 0, 0, 0};
        info.lpszText = text.data();
        SendMessageA(tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
    }
}

void HEADER_HELP::Move(const TRACK_DATA_CLASS& model, const VIEW_SCALE& view, int x, int y)
{
    int32_t row = -1;
    const HEADER_BUTTON button = HeaderButtonAt(model, view, x, y, &row);
    if (tooltip) {
        for (UINT_PTR id : {SWAP_TOOL, MUTE_TOOL}) {
            const HEADER_BUTTON kind = id == SWAP_TOOL ? HEADER_BUTTON::SWAP : HEADER_BUTTON::MUTE;
            TOOLINFOA info;
            info.hwnd = pane;
            info.uId = id;
            // The row is only used when this kind was hit; the other tool is emptied so that it
            // cannot answer for a button left behind.
            info.rect = button == kind ? ButtonRect(view, row, kind) : RECT{0, 0, 0, 0};
            SendMessageA(tooltip, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&info));
        }
        // Relayed after the rectangles are set, so the tooltip tests the pointer against the new
        // ones.
        MSG relayed;
        relayed.hwnd = pane;
        relayed.message = WM_MOUSEMOVE;
        relayed.lParam = MAKELPARAM(x, y);
        SendMessageA(tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
    }
    if (button == HEADER_BUTTON::NONE)
        Restore();
    else
        Show(button);
}

void HEADER_HELP::Press(UINT message, int x, int y)
{
    if (!tooltip) return;
    MSG relayed;
    relayed.hwnd = pane;
    relayed.message = message;
    relayed.lParam = MAKELPARAM(x, y);
    SendMessageA(tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

void HEADER_HELP::Timer(const TRACK_DATA_CLASS& model, const VIEW_SCALE& view)
{
    POINT point{};
    GetCursorPos(&point);
    ScreenToClient(pane, &point);
    RECT client{};
    GetClientRect(pane, &client);
    // Passing onto the other button also ends the help; the next Move shows that button's own.
    if (!PtInRect(&client, point) || HeaderButtonAt(model, view, point.x, point.y, nullptr) != shown) Restore();
}

void HEADER_HELP::Show(HEADER_BUTTON button)
{
    // The help is painted once; moves within the button leave it standing.
    if (button == shown) return;
    shown = button;
    const UINT id = button == HEADER_BUTTON::SWAP ? ID_HELP_HEADER_SWAP : ID_HELP_HEADER_MUTE;
    SendMessageA(FrameOf(pane), WM_MENUSELECT, MAKEWPARAM(id, HELP_FLAGS), 0);
    // Going straight from one button to the other sets the same id again, which restarts the one
    // timer instead of adding a second.
    SetTimer(pane, HEADER_HELP_TIMER, HEADER_HELP_POLL_MS, nullptr);
}

void HEADER_HELP::Restore()
{
    // Move comes here for each move off the buttons; without this test each would send the frame
    // another restore.
    if (shown == HEADER_BUTTON::NONE) return;
    shown = HEADER_BUTTON::NONE;
    KillTimer(pane, HEADER_HELP_TIMER);
    SendMessageA(FrameOf(pane), WM_MENUSELECT, MAKEWPARAM(0, RESTORE_FLAGS), 0);
}
