/*
 * One dialog class serves several templates: the record's mode picks which controls FillControls
 * loads and ReadControls reads back on OK, so the template passed to the constructor must be the
 * one for that mode. Times held in milliseconds are shown and typed as seconds. In settings mode
 * CreateSwatches also lays colour windows over the template's placeholders; a colour chosen there
 * stays in its swatch until OK copies it to the record.
 */
#include "views/CLDl7.h"

#include <vector>

#include "resources/resource_ids.h"
#include "ui/ui_helpers.h"
#include "views/dialog_numbers.h"

DIALOG_PARAMS g_dialog_params;

namespace {


// The placeholders of the settings template, in the order of their labels.
constexpr int SWATCH_IDS[DIALOG_SWATCH_COUNT] = {IDC_SETTINGS_SWATCH0, IDC_SETTINGS_SWATCH1, IDC_SETTINGS_SWATCH2,
                                                 IDC_SETTINGS_SWATCH3};

// The index found here also selects the entry of swatches and of the record's colours, so all
// three must keep one order; -1 means the id belongs to no swatch.
int SwatchIndexOf(int id)
{
    for (int i = 0; i < DIALOG_SWATCH_COUNT; ++i)
        if (SWATCH_IDS[i] == id)
            return i;
    return -1;
}

std::string ItemText(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    int length = GetWindowTextLengthA(item);
    if (length <= 0)
        return std::string();
    // One byte more for the NUL. The reported length can exceed the real one, so the string is
    // built only up to the first NUL.
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    GetDlgItemTextA(dialog, id, text.data(), length + 1);
    return std::string(text.data());
}

void SetSeconds(HWND dialog, int id, int32_t ms) { SetDlgItemTextA(dialog, id, MsToSecondsText(ms).c_str()); }

int32_t ReadMs(HWND dialog, int id) { return SecondsTextToMs(ItemText(dialog, id)); }

// TRUE makes the reading signed, so a minus sign is accepted. An empty field or a number too large
// for an int gives 0.
int32_t ReadInt(HWND dialog, int id)
{
    BOOL ok = FALSE;
    return static_cast<int32_t>(GetDlgItemInt(dialog, id, &ok, TRUE));
}

bool Ticked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

}  // namespace

CLDl7::CLDl7(HWND owner_window, WORD template_number, HINSTANCE template_instance, DIALOG_PARAMS* record)
    : CLDlg(owner_window, template_number, template_instance), params(record)
{
}

CLDl7::~CLDl7()
{
    for (auto& s : swatches)
        s.reset();
    // The caption is cleared in the record so that it does not carry over to the next dialog using
    // it; the record must therefore outlive this object.
    if (params)
        params->caption.clear();
}

CLWindow_Hanyou* CLDl7::Swatch(int index) const
{
    if (index < 0 || index >= DIALOG_SWATCH_COUNT || !alive)
        return nullptr;
    // Also null for a swatch that CreateSwatches had to skip.
    return swatches[index].get();
}

bool CLDl7::DlgProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        CLDlg::DlgProc(message, wParam, lParam);
        if (params && !params->caption.empty())
            SetWindowTextA(window, params->caption.c_str());
        FillControls();
        return true;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == IDOK && HIWORD(wParam) == BN_CLICKED)
            ReadControls();
        const int swatch = SwatchIndexOf(id);
        if (swatch >= 0) {
            // In the other modes a command with a swatch's id is still consumed, without effect.
            if (params && params->mode == DIALOG_MODE_SETTINGS)
                ChooseSwatchColour(swatch);
            return true;
        }
        return CLDlg::DlgProc(message, wParam, lParam);
    }
    default:
        return CLDlg::DlgProc(message, wParam, lParam);
    }
}

void CLDl7::FillControls()
{
    for (auto& s : swatches)
        s.reset();  // windows of an earlier showing, gone with its dialog
    if (!params)
        return;
    const DIALOG_PARAMS& p = *params;
    switch (p.mode) {
    case DIALOG_MODE_REPEAT:
        // The cast keeps the bits and TRUE shows them as signed, so a count of -1 appears as -1.
        SetDlgItemInt(window, IDC_REPEAT_COUNT, static_cast<UINT>(p.copy_count), TRUE);
        SetDlgItemTextA(window, IDC_REPEAT_INTERVAL, FormatFixed(p.copy_interval, 3).c_str());
        break;
    case DIALOG_MODE_COPY_MOVE:
        SetDlgItemInt(window, IDC_COPY_TRACK, static_cast<UINT>(p.dest_track), TRUE);
        SetSeconds(window, IDC_COPY_POSITION, p.dest_ms);
        CheckDlgButton(window, IDC_COPY_MOVE, BST_UNCHECKED);  // whatever `move` holds
        break;
    case DIALOG_MODE_SELECT:
        SetSeconds(window, IDC_SELECT_FROM, p.sel_from_ms);
        SetSeconds(window, IDC_SELECT_TO, p.sel_to_ms);
        break;
    case DIALOG_MODE_SETTINGS:
        SetSeconds(window, IDC_SETTINGS_INTERVAL, p.display_ms);
        CheckDlgButton(window, IDC_SETTINGS_CONFIRM, p.confirm_change ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(window, IDC_SETTINGS_HQ_RESAMPLE, p.hq_resample ? BST_CHECKED : BST_UNCHECKED);
        CreateSwatches();
        break;
    case DIALOG_MODE_SHIFT: {
        CheckRadioButton(window, IDC_SHIFT_BY_POSITION, IDC_SHIFT_BY_AMOUNT, IDC_SHIFT_BY_POSITION);
        // The field starts at the present position; ReadControls later puts the typed position or
        // amount into the same shift_ms, with shift_is_amount telling which it is.
        SetSeconds(window, IDC_SHIFT_VALUE, p.shift_ms);
        const std::string info = std::string(p.shift_one_track ? "ﾄﾗｯｸ" : "全ての") + "ﾃﾞｰﾀの先頭位置  " +
                                 MsToSecondsText(p.shift_ms) + " [s]";
        SetDlgItemTextA(window, IDC_SHIFT_INFO, info.c_str());
        break;
    }
    default:
        break;
    }
}

void CLDl7::ReadControls()
{
    if (!params)
        return;
    DIALOG_PARAMS& p = *params;
    switch (p.mode) {
    case DIALOG_MODE_REPEAT:
        p.copy_count = ReadInt(window, IDC_REPEAT_COUNT);
        p.copy_interval = ReadDecimalText(ItemText(window, IDC_REPEAT_INTERVAL));
        break;
    case DIALOG_MODE_COPY_MOVE:
        p.dest_track = ReadInt(window, IDC_COPY_TRACK);
        p.dest_ms = ReadMs(window, IDC_COPY_POSITION);
        p.move = Ticked(window, IDC_COPY_MOVE);
        break;
    case DIALOG_MODE_SELECT:
        p.sel_from_ms = ReadMs(window, IDC_SELECT_FROM);
        p.sel_to_ms = ReadMs(window, IDC_SELECT_TO);
        break;
    case DIALOG_MODE_SETTINGS:
        p.display_ms = ReadMs(window, IDC_SETTINGS_INTERVAL);
        p.confirm_change = Ticked(window, IDC_SETTINGS_CONFIRM);
        p.hq_resample = Ticked(window, IDC_SETTINGS_HQ_RESAMPLE);
        // A swatch that could not be made leaves its colour in the record as it was.
        for (int i = 0; i < DIALOG_SWATCH_COUNT; ++i)
            if (swatches[i])
                p.colours[i] = swatches[i]->colour;
        break;
    case DIALOG_MODE_SHIFT:
        p.shift_is_amount = !Ticked(window, IDC_SHIFT_BY_POSITION);
        p.shift_ms = ReadMs(window, IDC_SHIFT_VALUE);
        break;
    default:
        break;
    }
}

void CLDl7::CreateSwatches()
{
    for (int i = 0; i < DIALOG_SWATCH_COUNT; ++i) {
        RECT r{};
        if (!GetWindowRect(GetDlgItem(window, SWATCH_IDS[i]), &r) || !ScreenToClientRect(window, &r))
            continue;
        // The new window takes the placeholder's id, so a WM_COMMAND carrying that id leads back
        // to this index through SwatchIndexOf.
        auto swatch = std::make_unique<CLWindow_Hanyou>(
            window, CHILD_WINDOW_CLASS, false, "", r.left, r.top, r.right - r.left, r.bottom - r.top,
            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, reinterpret_cast<HMENU>(static_cast<uintptr_t>(SWATCH_IDS[i])),
            instance, WS_EX_CLIENTEDGE);
        if (!swatch->Window())
            continue;
        swatch->behaviour = CLWindow_Hanyou::BEHAVIOUR_SWATCH;
        // Keeps the three colour bytes and clears the top one: 0xFF0000FF becomes 0x000000FF.
        swatch->colour = params->colours[i] & 0x00FFFFFFu;
        InvalidateRect(swatch->Window(), nullptr, TRUE);
        swatches[i] = std::move(swatch);
    }
}

void CLDl7::ChooseSwatchColour(int index)
{
    CLWindow_Hanyou* swatch = swatches[index].get();
    if (!swatch)
        return;
    // The chooser works on a copy, so a cancel leaves the swatch as it was.
    COLORREF colour = swatch->colour;
    // Null custom colours: sixteen white ones each time.
    if (!ChooseColour(window, &colour, nullptr))
        return;
    swatch->colour = colour;
    InvalidateRect(swatch->Window(), nullptr, TRUE);
    // Paints the new colour now instead of waiting for the message queue to run empty.
    UpdateWindow(swatch->Window());
}
