#pragma once
// One dialog class for six small modal dialogs: the about box and the continuous-copy, copy/move,
// select, settings and data-shift dialogs. It only converts between a DIALOG_PARAMS record and the
// controls of the record's mode; its callers validate what comes back.
#include <memory>

#include "ui/CLDlg.h"
#include "ui/CLWindow_Hanyou.h"
#include "views/dialog_params.h"

class CLDl7 : public CLDlg {
public:
    // owner: the frame window; template_id: the template of params->mode (DIALOG_ABOUT ...
    // DIALOG_SHIFT); instance: the program instance. The record must outlive the object.
    CLDl7(HWND owner, WORD template_id, HINSTANCE instance, DIALOG_PARAMS* params = &g_dialog_params);
    // Releases the colour swatches and clears params->caption.
    ~CLDl7() override;
    // Besides the base handling:
    //   WM_INITDIALOG   the title from the caption when it is set; the mode's controls filled
    //   WM_COMMAND 1    the mode's controls read back into the record, then OK (result 1)
    //   WM_COMMAND 159, 170, 171, 172
    //                   settings mode: the colour chooser for swatch 0, 1, 2 or 3
    // Cancel, Escape, the close box and WM_CLOSE end with 0 and write nothing.
    bool DlgProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The swatch of a colour (0 data, 1 data background, 2 track, 3 selection) while the settings
    // dialog is shown; null otherwise.
    CLWindow_Hanyou* Swatch(int index) const;

private:
    void FillControls();
    void ReadControls();
    void CreateSwatches();
    void ChooseSwatchColour(int index);

    DIALOG_PARAMS* params;
    std::unique_ptr<CLWindow_Hanyou> swatches[DIALOG_SWATCH_COUNT];
};
