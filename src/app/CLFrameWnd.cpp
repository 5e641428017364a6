/*
 * Runs the frame's message handling. WndProc handles each message, passing most to the base class
 * as well, and then brings the menus and toolbar into step with the new state. Commands go through
 * Command, which sorts them into those for the main window, those with an installed handler, and
 * the rest. The handler table is shared by every frame object, because SetCommandHandler is
 * static. Child pointers stay null until their constructors return, so the methods that messages
 * can reach test them first.
 */
#include "app/CLFrameWnd.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/CLMainWindow.h"
#include "app/app_recent.h"
#include "app/CLStatusWindow.h"
#include "app/CLToolBarWnd.h"
#include "app/CLToolbar.h"
#include "app/app_entry.h"
#include "app/program_globals.h"
#include "platform/shellapi.h"
#include "platform/winbase.h"
#include "resources/resource_ids.h"
#include "ui/message_loop.h"
#include "ui/ui_helpers.h"
#include "views/CLWindow2.h"

namespace {

constexpr char FRAME_CLASS[] = "class_sonabind";
constexpr DWORD FRAME_STYLE = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// Indexed by command number minus COMMAND_FIRST. The entries start as null, and Command skips a
// null entry.
CLFrameWnd::COMMAND_HANDLER g_command_handlers[COMMAND_LAST - COMMAND_FIRST + 1] = {};

// Guards both the installing and the calling of a handler. In SetCommandHandler it is the only
// test before the table is indexed, so a number added here must lie within COMMAND_FIRST to
// COMMAND_LAST.
bool IsProgramCommand(UINT command)
{
    return command == ID_HELP_ABOUT || command == ID_HELP_README || command == ID_FILE_SETTINGS;
}

// Numbers inside the command range that no menu item, key or button sends.
bool IsUnusedCommand(UINT command)
{
    // Command gives these to the base class, so they never reach the main window.
    return (command >= 55532 && command <= 55536) || command == 55559 || (command >= 55562 && command <= 55569);
}

// Outer height, borders included, which is what MoveWindow expects. The rectangle starts as zeros,
// so a failed query counts as height 0.
int Height(HWND hwnd)
{
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r.bottom - r.top;
}

std::string CurrentDirectory()
{
    std::vector<char> buffer(MAX_PATH, '\0');
    DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
    // On success the length leaves out the terminator and is smaller than the buffer. A folder of
    // 300 characters does not fit in MAX_PATH (260): the first call answers 301, the buffer grows
    // to 302 and the second call answers 300. A failed call answers 0, which gives an empty
    // string.
    if (length >= buffer.size()) {
        // Too long for the buffer: the answer is the size it needs.
        buffer.assign(length + 1, '\0');
        length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
        // The current folder can change between the two calls, so the second answer is checked as
        // well.
        if (length >= buffer.size()) return "";
    }
    return std::string(buffer.data(), length);
}

}  // namespace

CLFrameWnd::CLFrameWnd(int x, int y, int width, int height, HMENU menu)
    : CLWnd(nullptr, FRAME_CLASS, true, "", x, y, width, height, FRAME_STYLE, menu, nullptr, 0)
{
    if (!window) return;
    // Must come before the main window is made: its constructor sets the title and fills the
    // recent list through FrameWindow().
    SetFrameWindow(window);
    main_window = new CLMainWindow(window);
    status_bar = new CLStatusWindow(window, g_instance);
    toolbar_window = new CLToolBarWnd(window);
    DragAcceptFiles(window, TRUE);
}

CLFrameWnd::~CLFrameWnd()
{
    delete main_window;
    main_window = nullptr;
    delete status_bar;
    status_bar = nullptr;
    delete toolbar_window;
    toolbar_window = nullptr;
}

void CLFrameWnd::SetCommandHandler(UINT command, COMMAND_HANDLER handler)
{
    if (!IsProgramCommand(command)) return;
    g_command_handlers[command - COMMAND_FIRST] = handler;
}

LRESULT CLFrameWnd::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    switch (message) {
    case WM_DESTROY:
        // Done first, while the window can still be asked for its placement.
        SavePlacement();
        result = CLWnd::WndProc(message, wParam, lParam);
        break;
    case WM_SIZE:
        result = CLWnd::WndProc(message, wParam, lParam);
        LayoutFrame();
        break;
    case WM_CLOSE:
        // Answering 0 without the base handling keeps the window open when the user cancels.
        if (main_window && !main_window->ConfirmDiscard())
            result = 0;
        else
            result = CLWnd::WndProc(message, wParam, lParam);
        break;
    case WM_SYSCOLORCHANGE:
        RefreshColours(&g_program, CurrentSystemColours());
        result = CLWnd::WndProc(message, wParam, lParam);
        break;
    case WM_KEYDOWN:
        result = CLWnd::WndProc(message, wParam, lParam);
        // Keys that land on the frame itself travel down to the main window, which hands them to
        // the output pane.
        if (main_window) SendMessageA(main_window->Window(), WM_KEYDOWN, wParam, lParam);
        break;
    case WM_COMMAND:
        result = Command(wParam, lParam);
        break;
    case WM_MENUSELECT:
        result = CLWnd::WndProc(message, wParam, lParam);
        if (status_bar) status_bar->ShowMenuHelp(wParam, lParam);
        break;
    case WM_DROPFILES:
        DropFiles(reinterpret_cast<HDROP>(wParam));
        result = CLWnd::WndProc(message, wParam, lParam);
        break;
    case WM_USER:
        // lParam points to the sender's own text, so this message has to be sent, not posted: the
        // overview progress, for one, is built in a buffer on the stack.
        if (status_bar && wParam == STATUS_TEXT_REASON)
            status_bar->ShowReason(reinterpret_cast<const char*>(lParam));
        else if (status_bar)
            status_bar->SetStatusText(reinterpret_cast<const char*>(lParam));
        result = 0;
        break;
    case WM_TIMER:
        if (status_bar && wParam == CLStatusWindow::REASON_TIMER_ID)
            status_bar->ReasonHoldEnded();
        else
            result = CLWnd::WndProc(message, wParam, lParam);
        break;
    default:
        result = CLWnd::WndProc(message, wParam, lParam);
        break;
    }
    // Tested after the switch, because handling WM_CLOSE can end the window.
    if (message != WM_CREATE && alive) RefreshCommandState(message);
    return result;
}

LRESULT CLFrameWnd::Command(WPARAM wParam, LPARAM lParam)
{
    const UINT command = LOWORD(wParam);
    // Tested ahead of the range check, which would hand any of these numbers lying outside the
    // range to the base class.
    if (command == static_cast<UINT>(ID_EDIT_UNDO) || command == static_cast<UINT>(ID_EDIT_REDO) ||
        (command >= static_cast<UINT>(ID_PLAY_FIRST) && command <= static_cast<UINT>(ID_PLAY_LAST)) ||
        command == static_cast<UINT>(ID_SOURCE_RELOCATE) ||
        (command >= static_cast<UINT>(ID_FILE_RECENT_FIRST) && command <= static_cast<UINT>(ID_FILE_RECENT_LAST)) ||
        (command >= static_cast<UINT>(CLIP_EDIT_FIRST) && command <= static_cast<UINT>(CLIP_EDIT_LAST))) {
        if (main_window) SendMessageA(main_window->Window(), WM_COMMAND, wParam, lParam);
        return 0;
    }
    if (command < static_cast<UINT>(COMMAND_FIRST) || command > static_cast<UINT>(COMMAND_LAST) ||
        IsUnusedCommand(command))
        return CLWnd::WndProc(WM_COMMAND, wParam, lParam);
    if (command == static_cast<UINT>(ID_FILE_EXIT)) {
        // As the close box does: the discard confirmation decides.
        SendMessageA(window, WM_CLOSE, 0, 0);
        return 0;
    }
    if (IsProgramCommand(command)) {
        if (COMMAND_HANDLER handler = g_command_handlers[command - COMMAND_FIRST]) handler(*this, command);
        return 0;
    }
    if (main_window) SendMessageA(main_window->Window(), WM_COMMAND, wParam, lParam);
    return 0;
}

void CLFrameWnd::DropFiles(HDROP drop)
{
    if (CLWindow2* input = main_window ? main_window->Input() : nullptr) {
        input->DropFiles(drop);
        // The input window has taken over the handle, so DragFinish must not run on it a second
        // time.
        return;
    }
    DragFinish(drop);
}

void CLFrameWnd::LayoutFrame()
{
    if (!main_window || !status_bar || !toolbar_window) return;
    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right;
    const int height = client.bottom;
    // With a client height of 600, a toolbar of 30 and a status bar of 20, the main window starts
    // at 30 and is 550 high. With a height of 40 the difference is -10, which becomes 0.
    const int toolbar_height = Height(toolbar_window->Window());
    const int status_height = Height(status_bar->Window());
    MoveWindow(toolbar_window->Window(), 0, 0, width, toolbar_height, TRUE);
    // A frame lower than its two bars (minimised, or dragged very small) leaves the main window
    // 0 pixels high rather than of a negative height.
    MoveWindow(main_window->Window(), 0, toolbar_height, width, std::max(0, height - status_height - toolbar_height),
               TRUE);
    MoveWindow(status_bar->Window(), 0, height - status_height, width, status_height, TRUE);
    toolbar_window->PaintBackground();
}

void CLFrameWnd::SavePlacement()
{
    WINDOWPLACEMENT placement;
    // GetWindowPlacement requires the structure's size to be set before the call.
    placement.length = sizeof placement;
    if (!GetWindowPlacement(window, &placement)) return;
    // The normal position is the restored rectangle even while the frame is maximised or
    // minimised, so f1 records the maximised state separately. A left edge of 100 and a right edge
    // of 900 give a width of 800.
    const RECT& r = placement.rcNormalPosition;
    FRAME_PLACEMENT current;
    current.x = r.left;
    current.y = r.top;
    current.w = r.right - r.left;
    current.h = r.bottom - r.top;
    current.size_stored = true;
    current.position_stored = true;
    // Written within the limits the next start applies, so a frame dragged huge or off every
    // screen does not come back that way.
    const FRAME_RECT fitted = FitFramePlacement(current, AvailableScreenAreas());
    FRAME_PLACEMENT stored;
    stored.x = fitted.x;
    stored.y = fitted.y;
    stored.w = fitted.w;
    stored.h = fitted.h;
    stored.f1 = IsZoomed(window) ? 1 : 0;
    stored.cur = CurrentDirectory();
    // A settings file that cannot be written is no reason to stop closing.
    (void)WriteFramePlacement(g_program.settings_path, stored);
}

void CLFrameWnd::RefreshCommandState(UINT message)
{
    if (!main_window || !toolbar_window) return;
    // The menu items are updated first because SyncButtons reads them; the other way round, the
    // buttons would show the state before this message.
    main_window->UpdateMenus(message);
    HMENU menu = GetMenu(window);
    CLToolbar* toolbar = toolbar_window->Toolbar();
    if (menu && toolbar) toolbar->SyncButtons(menu);
}
