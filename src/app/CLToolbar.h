#pragma once
// The toolbar control inside the toolbar window: eight picture buttons for the most used menu
// commands, with separators between the groups. The control is subclassed, so its messages reach
// this object first; it adds the hover help (the command's help text in the status bar while the
// pointer rests on a button) and takes each button's state from the menu item of its command.
#include "platform/windows.h"
#include "ui/CLCtrl.h"

class CLToolbar : public CLCtrl {
public:
    // Entries of the control from left to right: separators carry command 0.
    static constexpr int ENTRY_COUNT = 15;
    // The timer of the control that watches a resting pointer, and its period.
    static constexpr UINT_PTR HOVER_TIMER = 1;
    static constexpr UINT HOVER_PERIOD_MS = 300;
    // The flags words of the WM_MENUSELECT sent to the notification window: a highlighted item
    // (the help of the command in the low word), and the restore request.
    static constexpr WORD HOVER_FLAGS = 0x0008;
    static constexpr WORD RESTORE_FLAGS = 0x0800;

    // Nothing is created yet; the parent (the toolbar window) and the instance holding the
    // bitmaps and help strings are kept. A null instance means the program's instance.
    CLToolbar(HWND parent, HINSTANCE instance);
    // Stops the hover timer of a control that still exists; the base then unhooks the control.
    ~CLToolbar() override;
    // Passes every message to the control's own procedure and adds, afterwards: WM_MOUSEMOVE
    // runs the hover help; WM_TIMER stops timer 1, then runs the hover help again when the
    // pointer still rests on a button with a command, and sends the restore request otherwise.
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Creates the control (a visible child of the parent with control id 103, at (0, 0), 1 x 1,
    // with tooltips, no divider, adjustable, not resizing itself), tells it the button record's
    // size, subclasses it and keeps its tooltip control. False, leaving no control, when the
    // control cannot be made or subclassed; a second call does nothing and answers false.
    bool Create();
    // Adds the twelve entries in order: each button's bitmap as one image, then the button
    // (enabled, plain, no text); a separator as a separator entry. False when an entry failed;
    // the entries before it stay.
    bool AddButtons();
    // The window that receives the hover help as WM_MENUSELECT (the frame). Until it is set, the
    // hover help does nothing.
    void SetNotifyWindow(HWND notify) { notify_window = notify; }
    HWND NotifyWindow() const { return notify_window; }
    // The tooltip control the toolbar control made for itself; null before Create.
    HWND TooltipWindow() const { return tooltip_window; }

    // Registers one tool per button with the tooltip control, the entry's index as its id and the
    // entry's rectangle as its area. The text is the menu item's text of the same command, cut
    // before its first "(" or tab; when that leaves nothing, the command's help string. A tool
    // already registered under that id is replaced. Nothing without a control.
    void BuildTooltips(HMENU menu);
    // Each button follows the menu item of its command: enabled unless the item is greyed or
    // disabled, pressed while the item is checked. A button whose command has no item in the menu
    // keeps its state; nothing for a null menu or without a control.
    void SyncButtons(HMENU menu);

    // The command of the first entry whose rectangle holds the point strictly inside (client
    // coordinates of the control); 0 over a separator or off every entry.
    int CommandAt(POINT point);

private:
    void HoverHelp();
    int CommandUnderPointer();

    HWND tooltip_window = nullptr;
    HWND notify_window = nullptr;
};
