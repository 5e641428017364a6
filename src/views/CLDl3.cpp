/*
 * Lets the user set two volumes on vertical sliders and carries a third value through a slider of
 * its own. FillControls turns the record into slider positions, ShowValues turns positions into
 * text after the filling and on vertical scrolling, and ReadControls turns positions back into the
 * record on OK. Between filling and OK the sliders alone hold the state, so the text shows what OK
 * would store.
 */
#include "views/CLDl3.h"

#include "model/conversions.h"
#include "resources/resource_ids.h"
#include "views/level_texts.h"

#include <string>

namespace {

// The volume sliders count hundredths downwards from 5.00 at the top (a vertical trackbar has its
// minimum there); the reserved slider counts hundredths from -1.00 to 1.00.
constexpr int VOLUME_STEPS = 500;
// In volume terms a tick comes every 1.00 and a page step is 0.50.
constexpr int VOLUME_TICKS = 100;
constexpr int VOLUME_PAGE = 50;
constexpr int RESERVED_MIN = -100;
constexpr int RESERVED_MAX = 100;
constexpr int RESERVED_TICKS = 50;
constexpr int RESERVED_PAGE = 20;
constexpr double HUNDREDTH = 0.01;

void SetupSlider(HWND dialog, int id, int minimum, int maximum, int ticks, int page, int position)
{
    HWND slider = GetDlgItem(dialog, id);
    // Set before the position: under a trackbar's default range of 0 to 100, position 450 would
    // stop at 100.
    SendMessageA(slider, TBM_SETRANGE, TRUE, MAKELPARAM(minimum, maximum));
    SendMessageA(slider, TBM_SETTICFREQ, ticks, 0);
    SendMessageA(slider, TBM_SETPAGESIZE, 0, page);
    SendMessageA(slider, TBM_SETPOS, TRUE, position);  // the slider keeps it within its range
}

int SliderPosition(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageA(dialog, id, TBM_GETPOS, 0, 0)); }

// A volume read from a project file may be anything; the conversion must not overflow.
int VolumePosition(double volume) { return TruncToInt32(VOLUME_STEPS - volume * 100); }

}  // namespace

CLDl3::CLDl3(HWND owner_window, HINSTANCE template_instance, VOLUME_PARAMS* record)
    : CLDlg(owner_window, DIALOG_VOLUME, template_instance), params(record)
{
}

CLDl3::~CLDl3() = default;

bool CLDl3::DlgProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        CLDlg::DlgProc(message, wParam, lParam);
        FillControls();
        return true;
    case WM_VSCROLL:
        ShowValues();
        return CLDlg::DlgProc(message, wParam, lParam);
    case WM_COMMAND:
        // The sliders are read first, while the dialog is still there; the base then ends it.
        if (LOWORD(wParam) == IDOK && HIWORD(wParam) == BN_CLICKED) ReadControls();
        return CLDlg::DlgProc(message, wParam, lParam);
    default:
        return CLDlg::DlgProc(message, wParam, lParam);
    }
}

void CLDl3::FillControls()
{
    // Without a record the sliders keep their initial state and no values are shown.
    if (!params) return;
    if (!params->caption.empty()) SetWindowTextA(window, params->caption.c_str());
    SetupSlider(window, IDC_VOLUME_RESERVED, RESERVED_MIN, RESERVED_MAX, RESERVED_TICKS, RESERVED_PAGE,
                TruncToInt32(params->volume_reserved * 100));
    // Volume 0.50 goes to 500 - 50 = 450, and ReadControls gets (500 - 450) × 0.01 = 0.50 back. A
    // volume of 7.00 asks for -200, stops at 0 and reads back as 5.00.
    SetupSlider(window, IDC_VOLUME_CH0, 0, VOLUME_STEPS, VOLUME_TICKS, VOLUME_PAGE, VolumePosition(params->volume0));
    SetupSlider(window, IDC_VOLUME_CH1, 0, VOLUME_STEPS, VOLUME_TICKS, VOLUME_PAGE, VolumePosition(params->volume1));
    ShowValues();
}

void CLDl3::ShowValues()
{
    const struct {
        int slider;
        int value;
        const char* name;
    } pairs[] = {{IDC_VOLUME_CH0, IDC_VOLUME_CH0_VALUE, "ch0"}, {IDC_VOLUME_CH1, IDC_VOLUME_CH1_VALUE, "ch1"}};
    for (const auto& p : pairs) {
        const std::string text = std::string(p.name) + "\n" + VolumeText(VolumeOfPosition(SliderPosition(window, p.slider)));
        SetDlgItemTextA(window, p.value, text.c_str());
    }
}

void CLDl3::ReadControls()
{
    if (!params) return;
    params->volume_reserved = SliderPosition(window, IDC_VOLUME_RESERVED) * HUNDREDTH;
    params->volume0 = (VOLUME_STEPS - SliderPosition(window, IDC_VOLUME_CH0)) * HUNDREDTH;
    params->volume1 = (VOLUME_STEPS - SliderPosition(window, IDC_VOLUME_CH1)) * HUNDREDTH;
}
