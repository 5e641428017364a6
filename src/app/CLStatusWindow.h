#pragma once
// The status bar along the bottom of the frame: the platform's status window with one part, in
// which the panes show the time under the pointer. While a menu item or a toolbar button is
// highlighted, that command's help text is painted over the whole bar; closing the menu or leaving
// the button brings back the text last set. The control is not subclassed.
#include <cstdint>
#include <string>

#include "platform/windows.h"
#include "ui/CLCtrl.h"

class CLStatusWindow : public CLCtrl {
public:
    // Room for a help string of the string table: 511 bytes of text and the terminator.
    static constexpr int HELP_TEXT_CAPACITY = 512;

    // Creates the status window: a visible child of `parent` (the frame) with a size grip, no
    // text, control id 102, one part. `instance` holds the help strings (null: the program's
    // instance). When the platform cannot make it, Window() stays null and every operation does
    // nothing.
    CLStatusWindow(HWND parent, HINSTANCE instance);
    ~CLStatusWindow() override;
    // Not subclassed: nothing reaches it, and the base answer stands.
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Sets the text of the first part (a null text is empty); the bar repaints it. The text stays
    // the one restored after a help text.
    void SetStatusText(const char* text);
    // Shows the reason of a refused action and holds it REASON_HOLD_MS: texts set meanwhile wait,
    // the last of them shown when the hold ends (ReasonHoldEnded, on the parent's timer
    // REASON_TIMER_ID). A new reason replaces the one held at once.
    void ShowReason(const char* text);
    void ReasonHoldEnded();
    static constexpr UINT REASON_HOLD_MS = 4000;
    static constexpr UINT_PTR REASON_TIMER_ID = 0x5229;
    // The wParam and lParam of a WM_MENUSELECT that reached the frame. A flags word (high word of
    // wParam) holding a bitmap item, a submenu, the system menu or a separator (and so the closing
    // notice 0xFFFF, and the toolbar's restore request) restores the bar. Anything else paints the
    // string numbered by the low word (empty when there is none) over the bar's whole window,
    // borders included, in the bar's own font.
    void ShowMenuHelp(WPARAM wParam, LPARAM lParam);
    // When a help text is shown: the bar repaints its part and its frame with the text last set,
    // and no help counts as shown. Nothing otherwise.
    void Restore();

    int PartCount() const { return part_count; }
    bool HelpShown() const { return help_shown; }

private:
    void PaintHelp(const char* text);

    void PutText(const char* text);

    int32_t part_count = 1;
    bool help_shown = false;
    bool holding_reason = false;
    bool text_waiting = false;
    std::string waiting_text;
};
