#include "app/CLStatusWindow.h"

#include "platform/resources.h"
#include "platform/statusbar.h"
#include "resources/resource_ids.h"

namespace {

// Flags of a WM_MENUSELECT that name no command with a help text: a bitmap item, an item that
// opens a submenu, the system menu, a separator. The closing notice carries every flag.
constexpr WORD NO_HELP_FLAGS = MF_BITMAP | MF_POPUP | MF_SYSMENU | MF_SEPARATOR;

}  // namespace

CLStatusWindow::CLStatusWindow(HWND parent_window, HINSTANCE control_instance)
    : CLCtrl(nullptr, parent_window, control_instance ? control_instance : ProgramInstance())
{
    window = CreateWindowExA(0, STATUSCLASSNAME, "", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, parent,
                             reinterpret_cast<HMENU>(static_cast<uintptr_t>(IDC_STATUS_BAR)), instance, nullptr);
    if (window) {
        int right_edges[1] = {-1};
        SendMessageA(window, SB_SETPARTS, WPARAM(part_count), reinterpret_cast<LPARAM>(right_edges));
    }
}

CLStatusWindow::~CLStatusWindow() = default;

LRESULT CLStatusWindow::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return CLCtrl::WndProc(message, wParam, lParam);
}

void CLStatusWindow::PutText(const char* text)
{
    if (!window)
        return;
    SendMessageA(window, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

void CLStatusWindow::SetStatusText(const char* text)
{
    if (holding_reason) {
        // A reason read at a glance would be gone with the next pixel of pointer movement.
        waiting_text = text ? text : "";
        text_waiting = true;
        return;
    }
    PutText(text);
}

void CLStatusWindow::ShowReason(const char* text)
{
    if (!window)
        return;
    PutText(text);
    holding_reason = true;
    text_waiting = false;
    SetTimer(parent, REASON_TIMER_ID, REASON_HOLD_MS, nullptr);
}

void CLStatusWindow::ReasonHoldEnded()
{
    KillTimer(parent, REASON_TIMER_ID);
    if (!holding_reason)
        return;
    holding_reason = false;
    if (text_waiting) {
        text_waiting = false;
        PutText(waiting_text.c_str());
    }
}

void CLStatusWindow::ShowMenuHelp(WPARAM wParam, LPARAM)
{
    if (!IsWindow(window))
        return;
    if (HIWORD(wParam) & NO_HELP_FLAGS) {
        Restore();
        return;
    }
    char text[HELP_TEXT_CAPACITY];
    if (LoadStringA(instance, LOWORD(wParam), text, HELP_TEXT_CAPACITY) <= 0)
        text[0] = '\0';
    PaintHelp(text);
}

void CLStatusWindow::PaintHelp(const char* text)
{
    RECT bounds;
    if (!GetWindowRect(window, &bounds))
        return;
    HDC dc = GetWindowDC(window);
    if (!dc)
        return;
    HGDIOBJ previous = nullptr;
    if (HFONT font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)))
        previous = SelectObject(dc, font);
    // One pixel past every side, so that the help also hides the borders of the part.
    RECT area{-1, -1, bounds.right - bounds.left + 1, bounds.bottom - bounds.top + 1};
    DrawStatusTextA(dc, &area, text, SBT_NOBORDERS);
    if (previous)
        SelectObject(dc, previous);
    ReleaseDC(window, dc);
    help_shown = true;
}

void CLStatusWindow::Restore()
{
    if (!help_shown)
        return;
    help_shown = false;
    if (!IsWindow(window))
        return;
    InvalidateRect(window, nullptr, FALSE);
    // A position update that moves nothing but marks the frame changed, so the borders come back too.
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}
