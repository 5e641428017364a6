#pragma once
// The frame window: the program's only top-level window. It carries the menu bar, receives every
// command of the menus, the accelerators, the toolbar and the panes' popup menus, and owns the
// toolbar window at the top, the main window in the middle and the status bar at the bottom. It
// handles exit itself, hands the program-level commands to their handlers and dropped files to
// the input window, and passes every other command to the main window. When its window is
// destroyed it stores its placement; after every message it keeps the menu and the toolbar
// buttons in step.
#include "platform/windows.h"
#include "ui/CLWnd.h"

class CLMainWindow;
class CLStatusWindow;
class CLToolBarWnd;

class CLFrameWnd : public CLWnd {
public:
    // The frame window of class "class_sonabind", untitled, at x, y with the given size (x may be
    // CW_USEDEFAULT), overlapped and clipping its children, with `menu` as its menu bar; its
    // destruction ends the message loop. Once the window exists it becomes the program's frame
    // window (FrameWindow()), then the main window, the status bar and the toolbar window are
    // made, and files dropped onto the frame are accepted. When the window cannot be made, no
    // child is made either.
    CLFrameWnd(int x, int y, int width, int height, HMENU menu);
    // Deletes the main window object, then the status bar object, then the toolbar window object.
    ~CLFrameWnd() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CLMainWindow* MainWindow() const { return main_window; }
    CLStatusWindow* StatusBar() const { return status_bar; }
    CLToolBarWnd* ToolBarWindow() const { return toolbar_window; }

    // Toolbar across the top at its own height, the status bar along the bottom at its own height,
    // the main window between them, all the width of the client area; then the toolbar window
    // repaints its background. Nothing unless all three exist.
    void LayoutFrame();

    // The program-level commands (version information 55530, read-me 55553, settings 55572) are
    // carried out by code that sits beside the frame, so the program installs them at start-up.
    // A command without a handler does nothing; a null handler removes one. Other numbers are
    // ignored: they are not the frame's to carry out.
    using COMMAND_HANDLER = void (*)(CLFrameWnd& frame, UINT command);
    static void SetCommandHandler(UINT command, COMMAND_HANDLER handler);

private:
    LRESULT Command(WPARAM wParam, LPARAM lParam);
    // The input window loads the files and releases the handle; without it the handle is
    // released here.
    void DropFiles(HDROP drop);
    // Writes "x", "y", "w", "h" of the restored rectangle, "f1" and "cur".
    void SavePlacement();
    // The main window's panes update their menu items; the toolbar buttons follow the menu.
    void RefreshCommandState(UINT message);

    CLMainWindow* main_window = nullptr;
    CLStatusWindow* status_bar = nullptr;
    CLToolBarWnd* toolbar_window = nullptr;
};
