/*
 * Wraps a toolbar control whose buttons, hit tests and tooltips all come from one fixed table.
 * Create has to succeed first, then AddButtons fills the control, and only then can BuildTooltips
 * find rectangles to attach text to. The frame's menu is the source for the rest: its item texts
 * become tooltips, and SyncButtons copies its grey and check states onto the buttons. Pointer
 * movement and a timer drive the hover help, which goes to notify_window as WM_MENUSELECT
 * messages, as if a menu item were highlighted.
 */
#include "app/CLToolbar.h"

#include <cstring>
#include <string>

#include "platform/resources.h"
#include "platform/toolbar.h"
#include "resources/resource_ids.h"

namespace {

struct TOOLBAR_ENTRY {
    int bitmap;   // 0 for a separator
    int command;  // 0 for a separator
};

// The order matters: AddButtons sends one button per row, so a button's index in the control is
// also its row here, and CommandAt and BuildTooltips rely on that.
const TOOLBAR_ENTRY ENTRIES[CLToolbar::ENTRY_COUNT] = {
    {0, 0},
    {BITMAP_NEW, ID_FILE_NEW},
    {BITMAP_OPEN, ID_FILE_OPEN},
    {BITMAP_SAVE, ID_FILE_SAVE},
    {0, 0},
    {BITMAP_OUTPUT, ID_FILE_OUTPUT},
    {0, 0},
    {BITMAP_ZOOM_OUT, ID_VIEW_OUTPUT_ZOOM_OUT},
    {BITMAP_ZOOM_IN, ID_VIEW_OUTPUT_ZOOM_IN},
    {0, 0},
    {BITMAP_ZOOM_OUT, ID_VIEW_INPUT_ZOOM_OUT},
    {BITMAP_ZOOM_IN, ID_VIEW_INPUT_ZOOM_IN},
    {0, 0},
    {BITMAP_PLAY, ID_PLAY_START},
    {BITMAP_STOP, ID_PLAY_STOP},
};

// TBSTYLE_TOOLTIPS makes the control create the tooltip window that Create fetches. CCS_NORESIZE
// stops it from sizing itself, so it stays 1 x 1 until its owner places it.
constexpr DWORD TOOLBAR_STYLE =
    WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_ADJUSTABLE | CCS_NORESIZE;

constexpr int MENU_TEXT_CAPACITY = 256;
constexpr int HELP_TEXT_CAPACITY = 512;

// What the tooltip shows: the menu text up to its mnemonic or shortcut ("開く(&O)..." gives "開く"),
// or the help string when the item has nothing before them.
std::string TooltipTextOf(HMENU menu, HINSTANCE instance, int command)
{
    char text[MENU_TEXT_CAPACITY] = {};
    if (GetMenuStringA(menu, UINT(command), text, MENU_TEXT_CAPACITY, MF_BYCOMMAND) <= 0)
        text[0] = '\0';
    // Cuts at the first "(" or tab, so "Play\tF5" gives "Play"; a text that starts with either
    // gives an empty tip and falls through to the help string.
    std::string tip(text, std::strcspn(text, "(\t"));
    if (!tip.empty())
        return tip;
    char help[HELP_TEXT_CAPACITY];
    if (LoadStringA(instance, UINT(command), help, HELP_TEXT_CAPACITY) <= 0)
        help[0] = '\0';
    return help;
}

}  // namespace

CLToolbar::CLToolbar(HWND parent_window, HINSTANCE toolbar_instance)
    : CLCtrl(nullptr, parent_window, toolbar_instance ? toolbar_instance : ProgramInstance())
{
}

CLToolbar::~CLToolbar()
{
    // The control may already have been destroyed along with its parent, and then there is no
    // timer left to stop.
    if (IsWindow(window))
        KillTimer(window, HOVER_TIMER);
}

LRESULT CLToolbar::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The control handles the message first and its answer is what is returned; the hover help is
    // only a side effect.
    LRESULT result = CallPrevious(message, wParam, lParam);
    switch (message) {
    case WM_MOUSEMOVE:
        HoverHelp();
        break;
    case WM_TIMER:
        // Leaving the toolbar sends it no message, so the timer is what notices.
        KillTimer(window, HOVER_TIMER);
        if (CommandUnderPointer() != 0)
            HoverHelp();
        else if (notify_window)
            SendMessageA(notify_window, WM_MENUSELECT, MAKEWPARAM(0, RESTORE_FLAGS), 0);
        break;
    default:
        break;
    }
    return result;
}

bool CLToolbar::Create()
{
    if (window)
        return false;
    HWND control = CreateWindowExA(0, TOOLBARCLASSNAME, "", TOOLBAR_STYLE, 0, 0, 1, 1, parent,
                                   reinterpret_cast<HMENU>(static_cast<uintptr_t>(IDC_TOOLBAR)), instance, nullptr);
    if (!control)
        return false;
    // The control must know the structure size before any button is added.
    SendMessageA(control, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    if (!Subclass(control, this)) {
        DestroyWindow(control);
        return false;
    }
    // Kept only once subclassing has worked, so after a failure window is still null and Create
    // may be called again.
    window = control;
    tooltip_window = reinterpret_cast<HWND>(SendMessageA(window, TB_GETTOOLTIPS, 0, 0));
    return true;
}

bool CLToolbar::AddButtons()
{
    if (!window)
        return false;
    for (const TOOLBAR_ENTRY& entry : ENTRIES) {
        TBBUTTON button;
        if (entry.command == 0) {
            button.fsStyle = TBSTYLE_SEP;
        } else {
            TBADDBITMAP picture;
            picture.hInst = instance;
            picture.nID = UINT_PTR(entry.bitmap);
            // Answers the index of the added picture, or -1 on failure. Buttons added before a
            // failure stay in the control.
            LRESULT image = SendMessageA(window, TB_ADDBITMAP, 1, reinterpret_cast<LPARAM>(&picture));
            if (image < 0)
                return false;
            button.iBitmap = int(image);
            button.idCommand = entry.command;
            button.fsState = TBSTATE_ENABLED;
            button.fsStyle = TBSTYLE_BUTTON;
            button.iString = -1;
        }
        if (!SendMessageA(window, TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&button)))
            return false;
    }
    return true;
}

void CLToolbar::BuildTooltips(HMENU menu)
{
    if (!window || !tooltip_window)
        return;
    int count = int(SendMessageA(window, TB_BUTTONCOUNT, 0, 0));
    for (int index = 0; index < count && index < ENTRY_COUNT; ++index) {
        int command = ENTRIES[index].command;
        if (command == 0)
            continue;
        RECT area{};
        SendMessageA(window, TB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&area));
        std::string text = TooltipTextOf(menu, instance, command);

        TOOLINFOA tool;
        tool.hwnd = window;
        tool.uId = UINT_PTR(index);
        // Removes the tool left under this index by an earlier call, so the tooltips can be
        // rebuilt without duplicates.
        SendMessageA(tooltip_window, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
        tool.rect = area;
        tool.hinst = instance;
        tool.lpszText = text.data();
        SendMessageA(tooltip_window, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void CLToolbar::SyncButtons(HMENU menu)
{
    if (!window || !menu)
        return;
    for (const TOOLBAR_ENTRY& entry : ENTRIES) {
        if (entry.command == 0)
            continue;
        UINT state = GetMenuState(menu, UINT(entry.command), MF_BYCOMMAND);
        // A missing item answers all bits set; it must not grey and press the button.
        if (state == 0xFFFFFFFFu)
            continue;
        // A greyed and checked item gives enabled 0 and pressed 1: the two states are carried over
        // independently.
        BOOL enabled = (state & (MF_GRAYED | MF_DISABLED)) == 0;
        BOOL pressed = (state & MF_CHECKED) != 0;
        SendMessageA(window, TB_ENABLEBUTTON, WPARAM(entry.command), MAKELONG(enabled, 0));
        SendMessageA(window, TB_PRESSBUTTON, WPARAM(entry.command), MAKELONG(pressed, 0));
    }
}

int CLToolbar::CommandAt(POINT point)
{
    if (!window)
        return 0;
    int count = int(SendMessageA(window, TB_BUTTONCOUNT, 0, 0));
    // The second bound keeps the index inside the table whatever count the control reports.
    for (int index = 0; index < count && index < ENTRY_COUNT; ++index) {
        RECT area;
        if (!SendMessageA(window, TB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&area)))
            continue;
        // Strictly inside: a point on the shared edge of two entries belongs to neither.
        if (area.left < point.x && point.x < area.right && area.top < point.y && point.y < area.bottom)
            return ENTRIES[index].command;
    }
    return 0;
}

int CLToolbar::CommandUnderPointer()
{
    // Asks for the current pointer position instead of using message coordinates, so it also works
    // from the timer, which carries none.
    POINT point;
    if (!window || !GetCursorPos(&point) || !ScreenToClient(window, &point))
        return 0;
    return CommandAt(point);
}

void CLToolbar::HoverHelp()
{
    if (!notify_window || !window)
        return;
    // Each move restarts the wait. While the pointer rests on a button, every tick comes back here
    // and arms the timer again; once it is elsewhere, one restore request goes out and the timer
    // stays off.
    KillTimer(window, HOVER_TIMER);
    int command = CommandUnderPointer();
    if (command != 0) {
        SendMessageA(notify_window, WM_MENUSELECT, MAKEWPARAM(WORD(command), HOVER_FLAGS), 0);
        SetTimer(window, HOVER_TIMER, HOVER_PERIOD_MS, nullptr);
    } else {
        SendMessageA(notify_window, WM_MENUSELECT, MAKEWPARAM(0, RESTORE_FLAGS), 0);
    }
}
