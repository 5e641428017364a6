#pragma once
// Platform-internal: the dialog manager, the Qt-backed dialog controls and the modal choosers share
// these. Built on window_internal.h.
#include <QString>

#include <functional>
#include <string>

#include "platform/dialog_test_hooks.h"
#include "platform/window_internal.h"
#include "platform/windlg.h"

class QWidget;

namespace layer {

// ---- Controls (dialog_controls.cpp) ----
enum class CONTROL_KIND { PUSH, CHECK, RADIO, GROUP, EDIT, LABEL, ETCHED, ICON, COMBO, TRACKBAR, PROGRESS };
// Registers BUTTON, EDIT, STATIC, COMBOBOX, the trackbar and the progress bar once.
void EnsureControlClasses();
// The kind of a built-in control window; false for any other window.
bool ControlKind(HWND hwnd, CONTROL_KIND* kind);
bool IsAutoRadio(HWND hwnd);
// Presses and releases a button through its widget (nothing for a hidden or disabled one).
bool ClickControl(HWND hwnd);
// The widget follows the window's geometry, visibility and enabled state.
void SyncControlWidget(WND* w);
void SyncControlWidgetsOf(WND* top);
// Test helpers acting through the widgets.
bool SetControlTextAsTyped(HWND hwnd, const std::string& text);
// Gives Qt's focus to each control in turn, as clicks into them do, in the controls' active
// window; the layer hears of it through its queue as from real clicks.
bool FocusControlsAsClicked(const std::vector<HWND>& items);
// The path on disk of a name a Qt file dialog chose: its UTF-8, or, for a file whose name bytes
// are no UTF-8 and so came back with replacement characters, the one entry of its folder that
// reads as the same text.
std::string DiskNameOf(const QString& chosen);
bool SelectComboAsUser(HWND hwnd, int index);
bool DragSliderAsUser(HWND hwnd, int pos);
bool PageSliderAsUser(HWND hwnd, int pages);

// ---- Dialogs (dialog.cpp) ----
struct DIALOG_STATE {
    HWND hwnd = nullptr;
    DLGPROC proc = nullptr;
    int template_id = 0;
    bool ended = false;
    INT_PTR result = 0;
    HFONT font = nullptr;
    int base_x = 0, base_y = 0;
    // Test mode: the script queued for this dialog, run once when its loop is idle.
    bool scripted = false;
    bool script_ran = false;
    std::function<void(layer_test::DIALOG_SCRIPT&)> script;
    size_t record = 0;
};
DIALOG_STATE* DialogOf(HWND hwnd);
// Dialog navigation of one message taken by a modal loop: true when it was consumed.
bool DialogNavigate(DIALOG_STATE* d, const MSG& m);
// Delivers what is pending to the innermost dialog's loop, with dialog navigation, until idle.
void PumpDialogs();

// ---- Other modals (msgbox.cpp, choosers.cpp) ----
// Runs the layer's queue, owner disabled, until done() is true; false when WM_QUIT came (re-posted).
bool RunModalLoop(HWND owner, const std::function<bool()>& done);
// Activates a top-level window again after a modal over it closed, and gives Qt's keyboard focus
// back to the control that has the layer's focus (activation focuses the Qt window itself).
void ReactivateAfterModal(HWND top);
// The top-level window that owns a modal opened for hwnd.
HWND OwnerTopLevel(HWND hwnd);

// ---- Test state (dialog_test_hooks.cpp) ----
void EnsureDialogTestReset();
bool TakeDialogScript(int template_id, std::function<void(layer_test::DIALOG_SCRIPT&)>* script, std::string* why);
size_t AddDialogRecord(const layer_test::DIALOG_RECORD& record);
layer_test::DIALOG_RECORD* DialogRecordAt(size_t index);
bool TakeMessageBoxAnswer(int* answer);
void AddMessageBoxRecord(const layer_test::MESSAGE_BOX_RECORD& record);
struct FILE_ANSWER {
    std::string path;  // empty: cancel
    bool replace = true;
};
bool TakeFileAnswer(FILE_ANSWER* answer);
void AddFileChooserRecord(const layer_test::FILE_CHOOSER_RECORD& record);
struct COLOUR_ANSWER {
    bool cancel = false;
    COLORREF colour = 0;
};
bool TakeColourAnswer(COLOUR_ANSWER* answer);
void AddColourChooserRecord(const layer_test::COLOUR_CHOOSER_RECORD& record);

}  // namespace layer
