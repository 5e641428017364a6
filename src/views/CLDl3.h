#pragma once
// The volume dialog (template 1003) of the track-volume and master-volume commands: two vertical
// sliders for the volumes of output channels 0 and 1, 0.00 at the bottom to 5.00 at the top in
// steps of 0.01, and a hidden slider carrying the third, unused volume value.
#include "ui/CLDlg.h"
#include "views/volume_params.h"

class CLDl3 : public CLDlg {
public:
    // owner: the frame window; instance: the program instance. The record must outlive the
    // object; ShowModal writes it only when it returns 1.
    CLDl3(HWND owner, HINSTANCE instance, VOLUME_PARAMS* params);
    ~CLDl3() override;
    // Besides the base handling:
    //   WM_INITDIALOG  the title from the caption when it is set; ch0 (129) and ch1 (130) at
    //                  trunc(500 - volume × 100) on 0 .. 500, so a volume above 5.00 starts at the
    //                  top and one below 0 at the bottom; 131 at trunc(volume_reserved × 100) on
    //                  -100 .. 100. A value from a damaged file that is not a number counts as
    //                  position 0 (the top of a volume slider, the middle of 131)
    //   WM_COMMAND 1   volume0 = (500 - position of 129) × 0.01, volume1 likewise from 130,
    //                  volume_reserved = position of 131 × 0.01; then OK (result 1)
    // Cancel, Escape and the close box end with 0 and write nothing.
    bool DlgProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void FillControls();
    void ReadControls();
    // Each volume slider's value in the panel at the right ("ch0" and "0.50 (-6.0 dB)").
    void ShowValues();

    VOLUME_PARAMS* params;
};
