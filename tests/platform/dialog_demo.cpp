// A look at the dialog controls on a real display: one dialog with every control kind, a message
// box and a nested dialog behind its buttons. "--close-after MS" ends it by itself, for screenshots.
#include <QApplication>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/resources.h"
#include "platform/windows.h"

namespace {

constexpr DWORD STYLE = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
constexpr DWORD VIS = WS_CHILD | WS_VISIBLE;

// Each row gives class, text, id, position and size in dialog units, then the styles. Order
// matters: it is the tab order, and WS_GROUP starts a group that lasts until the next WS_GROUP. So
// 16 and 17 form one radio group, which item 18 closes. The combo box's height of 60 includes its
// dropped list.
const DIALOG_ITEM_RESOURCE ITEMS[] = {
    {WC_BUTTON, "出力形式", 10, 7, 4, 192, 54, VIS | BS_GROUPBOX, 0},
    {WC_STATIC, "ファイル名:", 11, 14, 18, 40, 8, VIS | SS_LEFT, 0},
    {WC_EDIT, "/tmp/mix.wav", 12, 58, 16, 134, 12, VIS | WS_TABSTOP | ES_AUTOHSCROLL | WS_BORDER, 0},
    {WC_STATIC, "サンプリング:", 13, 14, 36, 44, 8, VIS | SS_LEFT, 0},
    {WC_COMBOBOX, "", 14, 58, 34, 60, 60, VIS | WS_TABSTOP | CBS_DROPDOWNLIST, 0},
    {WC_BUTTON, "ステレオ", 15, 126, 35, 60, 10, VIS | WS_TABSTOP | BS_AUTOCHECKBOX, 0},
    {WC_BUTTON, "8 ビット", 16, 14, 64, 50, 10, VIS | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0},
    {WC_BUTTON, "16 ビット", 17, 70, 64, 50, 10, VIS | BS_AUTORADIOBUTTON, 0},
    {WC_STATIC, "", 18, 128, 62, 1, 40, VIS | WS_GROUP | SS_ETCHEDVERT, 0},
    {WC_STATIC, "3503", 19, 136, 62, 20, 20, VIS | SS_ICON, 0},
    {WC_STATIC, "中央ぞろえ", 20, 132, 90, 46, 8, VIS | SS_CENTER, 0},
    {TRACKBAR_CLASS, "", 21, 7, 78, 120, 16, VIS | WS_TABSTOP | TBS_HORZ | TBS_NOTICKS, 0},
    {TRACKBAR_CLASS, "", 22, 182, 60, 18, 44, VIS | WS_TABSTOP | TBS_VERT | TBS_BOTH | TBS_AUTOTICKS, 0},
    {PROGRESS_CLASS, "", 23, 7, 98, 120, 8, VIS, 0},
    {WC_BUTTON, "確認...", 24, 7, 108, 50, 14, VIS | WS_TABSTOP | BS_PUSHBUTTON, 0},
    {WC_BUTTON, "OK", IDOK, 100, 108, 48, 14, VIS | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
    {WC_BUTTON, "ｷｬﾝｾﾙ", IDCANCEL, 152, 108, 48, 14, VIS | WS_TABSTOP | BS_PUSHBUTTON, 0},
};

const DIALOG_RESOURCE DIALOGS[] = {
    {1, STYLE, 0, 0, 0, 206, 124, "部品の見本", 9, "ＭＳ Ｐゴシック", ITEMS, std::size(ITEMS)},
};

// 0 means no timer, so the dialog waits for the user.
int g_close_after = 0;

// Fills the controls once in WM_INITDIALOG, then answers messages; TRUE means handled, and FALSE
// leaves the message to the default dialog handling.
INT_PTR CALLBACK DemoProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        // The strings are appended in this order, so index 0, selected below, is 44100.
        for (const char* rate : {"44100", "22050", "11025"})
            SendDlgItemMessageA(dialog, 14, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(rate));
        SendDlgItemMessageA(dialog, 14, CB_SETCURSEL, 0, 0);
        CheckDlgButton(dialog, 15, BST_CHECKED);
        CheckDlgButton(dialog, 17, BST_CHECKED);
        // Each range is set before its position, so that the position is checked against the range
        // meant for it. The low word is the minimum and the high word the maximum.
        SendDlgItemMessageA(dialog, 21, TBM_SETRANGE, TRUE, MAKELONG(0, 100));
        SendDlgItemMessageA(dialog, 21, TBM_SETPOS, TRUE, 30);
        SendDlgItemMessageA(dialog, 22, TBM_SETRANGE, TRUE, MAKELONG(0, 100));
        SendDlgItemMessageA(dialog, 22, TBM_SETTICFREQ, 10, 0);
        SendDlgItemMessageA(dialog, 22, TBM_SETPOS, TRUE, 70);
        // No range is sent to the progress bar, so its default of 0 to 100 applies and 60 fills
        // six tenths. The horizontal slider uses 0 to 100 as well, so WM_HSCROLL can pass its
        // position on unscaled.
        SendDlgItemMessageA(dialog, 23, PBM_SETPOS, 60, 0);
        if (g_close_after > 0)
            SetTimer(dialog, 1, UINT(g_close_after), nullptr);
        return TRUE;
    // The dialog starts only one timer, so the id needs no check.
    case WM_TIMER: EndDialog(dialog, 0); return TRUE;
    case WM_HSCROLL:
        // The horizontal slider drives the progress bar, to show the notifications arrive.
        SendDlgItemMessageA(dialog, 23, PBM_SETPOS, SendDlgItemMessageA(dialog, 21, TBM_GETPOS, 0, 0), 0);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == 24) {
            // The box is only there to be looked at: its answer is dropped and the dialog stays
            // open.
            MessageBoxA(dialog, "変更を保存しますか?", "Sonabind", MB_YESNOCANCEL | MB_ICONWARNING);
            return TRUE;
        }
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            // The button's id becomes the result of DialogBoxParamA.
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--close-after") == 0)
            g_close_after = std::atoi(argv[i + 1]);
    // Has to come before DialogBoxParamA, which looks up template 1 in this table.
    RegisterDialogResources(ProgramInstance(), DIALOGS, std::size(DIALOGS));
    INT_PTR r = DialogBoxParamA(ProgramInstance(), MAKEINTRESOURCE(1), nullptr, DemoProc, 0);
    // DialogBoxParamA returns -1 when the dialog cannot be created; the results given in DemoProc
    // are 0 or more, so a negative one means failure.
    return r < 0 ? 1 : 0;
}
