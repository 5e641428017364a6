/*
 * Edits the two envelope curves of a record on two graphs, beside a panel of controls that keeps
 * to the right edge. Initialise first records the template's controls, then makes the graphs and
 * loads them, and ends with the first Layout, which relies on both. While the dialog is open, the
 * buttons and the range slider change only the graphs; CollectResult carries the curves back to
 * the record when OK is clicked.
 */
#include "views/CLDl1.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "model/conversions.h"
#include "resources/resource_ids.h"
#include "views/level_texts.h"

namespace {

constexpr double INITIAL_RANGE = 3.0;
// The range slider runs 1 (top, range 9) to 9 (bottom, range 1).
constexpr int RANGE_SLIDER_MIN = 1;
constexpr int RANGE_SLIDER_MAX = 9;
constexpr int RANGE_SLIDER_SUM = 10;  // position + range
constexpr int RESERVED_MIN = -100;
constexpr int RESERVED_MAX = 100;
constexpr int RESERVED_TICKS = 50;
constexpr int RESERVED_PAGE = 20;
constexpr double HUNDREDTH = 0.01;
constexpr int GRAPH_GAP = 2;  // between the two graphs when the height is even

// The range goes in before the position, because a trackbar holds its position to the range in
// force: under the default 0 to 100, a position of -50 would end at 0. MAKELPARAM keeps 16 bits of
// each limit, so both must fit a signed 16-bit number.
void SetupSlider(HWND dialog, int id, int minimum, int maximum, int ticks, int page, int position)
{
    HWND slider = GetDlgItem(dialog, id);
    SendMessageA(slider, TBM_SETRANGE, TRUE, MAKELPARAM(minimum, maximum));
    SendMessageA(slider, TBM_SETTICFREQ, ticks, 0);
    SendMessageA(slider, TBM_SETPAGESIZE, 0, page);
    SendMessageA(slider, TBM_SETPOS, TRUE, position);
}

int SliderPosition(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageA(dialog, id, TBM_GETPOS, 0, 0)); }

// "%.2f" whatever locale the process runs in.
std::string TwoDecimals(double value)
{
    char text[64];
    // to_chars writes no NUL, so the string is built from the start and end pointers; a value too
    // long for the buffer gives an empty string.
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    return end.ec == std::errc() ? std::string(text, end.ptr) : std::string();
}

}  // namespace

CLDl1::CLDl1(HWND owner_window, HINSTANCE template_instance, ENVELOPE_PARAMS* record)
    : CLDlg(owner_window, DIALOG_CLIP_VOLUME, template_instance), params(record)
{
}

CLDl1::~CLDl1()
{
    upper.reset();
    lower.reset();
}

bool CLDl1::DlgProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        CLDlg::DlgProc(message, wParam, lParam);
        Initialise();
        return true;
    case WM_SIZE:
        Layout();
        return CLDlg::DlgProc(message, wParam, lParam);
    case WM_VSCROLL:
        // For a trackbar, lParam is the handle of the one that moved; scrolling from another one
        // goes to the base.
        if (reinterpret_cast<HWND>(lParam) == GetDlgItem(window, IDC_CLIP_VOLUME_RANGE)) {
            FollowRangeSlider();
            return true;
        }
        return CLDlg::DlgProc(message, wParam, lParam);
    case WM_COMMAND: {
        if (HIWORD(wParam) != BN_CLICKED) return CLDlg::DlgProc(message, wParam, lParam);
        switch (LOWORD(wParam)) {
        case IDC_CLIP_VOLUME_RESET_UPPER:
            if (upper) upper->Reset();
            return true;
        case IDC_CLIP_VOLUME_RESET_LOWER:
            if (lower) lower->Reset();
            return true;
        case IDC_CLIP_VOLUME_COPY_DOWN:
            if (upper && lower) {
                lower->SetPoints(upper->Points());
                lower->Draw();
            }
            return true;
        case IDC_CLIP_VOLUME_COPY_UP:
            if (upper && lower) {
                upper->SetPoints(lower->Points());
                upper->Draw();
            }
            return true;
        case IDOK:
            // The curves and the slider are read before the base handles OK and ends the dialog.
            CollectResult();
            return CLDlg::DlgProc(message, wParam, lParam);
        default:
            return CLDlg::DlgProc(message, wParam, lParam);
        }
    }
    default:
        return CLDlg::DlgProc(message, wParam, lParam);
    }
}

void CLDl1::Initialise()
{
    // Objects of an earlier showing; their windows went with that dialog.
    upper.reset();
    lower.reset();
    placed.clear();

    // This runs before the graphs exist, so they stay out of the list; otherwise Layout would
    // shift them along with the panel's controls.
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(child, &r);
        POINT origin{r.left, r.top};
        ScreenToClient(window, &origin);
        placed.push_back(PLACED_CONTROL{child, origin});
    }
    RECT panel{};
    GetClientRect(GetDlgItem(window, IDC_CLIP_VOLUME_PANEL), &panel);
    panel_width = panel.right;

    upper = std::make_unique<CLVolumGraph>(window, IDC_CLIP_VOLUME_UPPER_GRAPH, instance);
    lower = std::make_unique<CLVolumGraph>(window, IDC_CLIP_VOLUME_LOWER_GRAPH, instance);
    // Each graph needs the other's window handle, so the partners are set once both exist.
    upper->SetPartner(lower->Window());
    lower->SetPartner(upper->Window());
    upper->SetRange(INITIAL_RANGE);
    lower->SetRange(INITIAL_RANGE);

    if (params) {
        // The upper graph stands for output channel 0, which a swapped track feeds from channel 1.
        const int upper_curve = params->swapped ? 1 : 0;
        upper->SetPoints(params->envelope.curve[upper_curve]);
        // 1 - upper_curve is the other index: 0 on a swapped track, 1 otherwise. CollectResult
        // must use the same mapping, or the channels would change places on OK.
        lower->SetPoints(params->envelope.curve[1 - upper_curve]);
        upper->SetTimeSpan(params->from_ms, params->to_ms);
        lower->SetTimeSpan(params->from_ms, params->to_ms);
        SetupSlider(window, IDC_CLIP_VOLUME_RESERVED, RESERVED_MIN, RESERVED_MAX, RESERVED_TICKS, RESERVED_PAGE,
                    TruncToInt32(params->envelope.reserved * 100));
    }
    // A range of 3 gives position 9 - (3 - 1) = 7, and ShowRange turns it back into 10 - 7 = 3.
    SetupSlider(window, IDC_CLIP_VOLUME_RANGE, RANGE_SLIDER_MIN, RANGE_SLIDER_MAX, 1, 1,
                TruncToInt32(RANGE_SLIDER_MAX - (upper->Range() - 1)));
    ShowRange();
    if (params) {
        const std::string title = "ﾃﾞｰﾀﾎﾞﾘｭｰﾑ  (" + TwoDecimals(params->from_ms * 0.001) + " ～ " +
                                  TwoDecimals(params->to_ms * 0.001) + " [s])";
        SetWindowTextA(window, title.c_str());
    }
    Layout();
}

void CLDl1::Layout()
{
    RECT area{};
    GetClientRect(window, &area);
    const int w = area.right;
    const int h = area.bottom;
    for (const PLACED_CONTROL& c : placed) {
        RECT r{};
        if (!GetWindowRect(c.control, &r)) continue;
        // The new place comes from the recorded origin, not from where the control stands now, so
        // repeated resizing does not add up: with a panel 120 wide and a client width of 500, an
        // origin x of 10 goes to 390.
        MoveWindow(c.control, c.origin.x + w - panel_width, c.origin.y, r.right - r.left, r.bottom - r.top, TRUE);
    }
    // A dialog smaller than the panel gives size 0 instead of a negative one. At h = 300 both
    // graphs are 149 high and the lower starts at 151, a gap of 2; at h = 301 the gap is 3.
    const int graph_width = std::max(0, w - panel_width);
    const int graph_height = std::max(0, (h - GRAPH_GAP) / 2);
    if (upper) MoveWindow(upper->Window(), 0, 0, graph_width, graph_height, TRUE);
    if (lower) MoveWindow(lower->Window(), 0, h - graph_height, graph_width, graph_height, TRUE);
    InvalidateRect(window, nullptr, TRUE);
}

void CLDl1::FollowRangeSlider()
{
    const double range = RANGE_SLIDER_SUM - SliderPosition(window, IDC_CLIP_VOLUME_RANGE);
    for (CLVolumGraph* graph : {upper.get(), lower.get()}) {
        if (!graph) continue;
        graph->SetRange(range);
        graph->Draw();
    }
    ShowRange();
}

void CLDl1::ShowRange()
{
    const int32_t range = RANGE_SLIDER_SUM - SliderPosition(window, IDC_CLIP_VOLUME_RANGE);
    SetDlgItemTextA(window, IDC_CLIP_VOLUME_RANGE_VALUE, RangeText(range).c_str());
}

void CLDl1::CollectResult()
{
    if (!params || !upper || !lower) return;
    params->envelope.reserved = SliderPosition(window, IDC_CLIP_VOLUME_RESERVED) * HUNDREDTH;
    const int upper_curve = params->swapped ? 1 : 0;
    params->envelope.curve[upper_curve] = upper->Points();
    params->envelope.curve[1 - upper_curve] = lower->Points();
}
