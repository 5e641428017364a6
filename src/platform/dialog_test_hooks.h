#pragma once
// Headless test hooks of the dialogs, message boxes and choosers: queued answers, scripts that act
// through the real controls, and records of what each modal saw. Tests include it; the program
// never does. Every queue and record is emptied by layer_test::EnterTestMode.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/commdlg.h"
#include "platform/test_hooks.h"
#include "platform/windlg.h"

namespace layer_test {

// Acts like a user on the open dialog. Every action is delivered at once: when it returns, the
// notifications it caused have reached the dialog procedure, and what they posted has been handled.
class DIALOG_SCRIPT {
public:
    explicit DIALOG_SCRIPT(HWND dialog) : dialog_(dialog) {}
    HWND Dialog() const { return dialog_; }
    HWND Item(int id) const;
    bool Open() const;  // the dialog has not ended yet

    std::string Text(int id) const;
    void SetText(int id, const std::string& text);  // as if typed into an edit
    // Press and release: BN_CLICKED, with the automatic check and radio behaviour.
    void Click(int id);
    bool Checked(int id) const;
    void SelectCombo(int id, int index);
    // Drags the thumb to pos: TB_THUMBTRACK on the way, then TB_THUMBPOSITION and TB_ENDTRACK.
    void DragSlider(int id, int pos);
    // Presses the channel `pages` times beyond (positive) or before (negative) the thumb, then
    // releases: TB_PAGEDOWN / TB_PAGEUP each time, then TB_ENDTRACK.
    void PageSlider(int id, int pages);
    int SliderPos(int id) const;
    // A key to the focus window through the dialog's own navigation (Enter, Escape, Tab, Space).
    void Key(int vk, MODIFIERS mods = {});
    void CloseBox();
    void Advance(int ms);
    // Mouse input into a child window of the dialog, in that window's client coordinates.
    void MouseMove(int id, int x, int y);
    void MousePress(int id, int x, int y, int button = 1);
    void MouseRelease(int id, int x, int y, int button = 1);
    void Pump();  // delivers what is pending
    // Clicks into each control in turn within one batch of events, as while the program was held
    // up (kill -STOP): Qt's focus moves to each before the layer hears of any; then Pump.
    void FocusInOneBatch(const std::vector<int>& ids);

private:
    HWND dialog_;
};

struct DIALOG_CONTROL_RECORD {
    int id = 0;
    std::string class_name;
    std::string text;
    RECT rect;  // in the dialog's client coordinates, pixels
    bool visible = false;
    bool enabled = false;
    int check = 0;       // buttons
    int position = 0;    // trackbars and progress bars
    int selection = -1;  // combo boxes
    int count = 0;       // combo box items
};

struct DIALOG_RECORD {
    int template_id = 0;
    HWND dialog = nullptr;
    HWND owner = nullptr;
    std::string title;
    RECT window;  // screen coordinates, when shown
    RECT client;
    bool sizing_border = false;
    std::vector<DIALOG_CONTROL_RECORD> controls;  // when opened (after WM_INITDIALOG)
    INT_PTR result = 0;
};

// The next dialog must be of template_id; the script runs in its modal loop once WM_INITDIALOG has
// been handled and the loop is idle. A dialog still open when its script returns is a failure and is
// closed as cancelled (IDCANCEL), as is a dialog that opens with no script queued.
void OnDialog(int template_id, std::function<void(DIALOG_SCRIPT&)> script);
std::vector<DIALOG_RECORD> DialogRecords();

struct MESSAGE_BOX_RECORD {
    HWND owner = nullptr;
    std::string caption;
    std::string text;
    UINT style = 0;
    int answer = 0;
};
void AnswerMessageBox(int answer);  // IDYES, IDNO, IDCANCEL, IDOK
std::vector<MESSAGE_BOX_RECORD> MessageBoxRecords();

struct FILE_CHOOSER_RECORD {
    HWND owner = nullptr;
    bool save = false;
    std::vector<std::pair<std::string, std::string>> filters;  // (description, patterns)
    DWORD filter_index = 0;
    std::string default_ext;
    DWORD flags = 0;
    std::string start_dir;
    bool replace_asked = false;
    std::string result;  // empty when cancelled
};
// The chooser takes `path` as if typed and confirmed; an empty path cancels. replace answers the
// replace question, which is asked only when the file exists and OFN_OVERWRITEPROMPT is set; "no"
// returns to the chooser, which takes the next queued answer.
void AnswerFileChooser(const std::string& path, bool replace = true);
void CancelFileChooser();
std::vector<FILE_CHOOSER_RECORD> FileChooserRecords();

struct COLOUR_CHOOSER_RECORD {
    HWND owner = nullptr;
    COLORREF start = 0;
    DWORD flags = 0;
    std::vector<COLORREF> custom;  // the 16 custom colours it was given
};
void AnswerColourChooser(COLORREF colour);
void CancelColourChooser();
std::vector<COLOUR_CHOOSER_RECORD> ColourChooserRecords();

}  // namespace layer_test
