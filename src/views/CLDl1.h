#pragma once
// The data-volume dialog (template 1002): a clip's two envelopes, each edited on its own envelope
// graph. The upper graph shows the envelope of the source channel that is mixed into output
// channel 0 (curve[1] on a swapped track), the lower one the other. The control panel keeps to the
// right edge of the resizable dialog; the graphs share the width left of it, one above the other.
#include <memory>
#include <vector>

#include "ui/CLDlg.h"
#include "views/CLVolumGraph.h"
#include "views/volume_params.h"

// Child ids of the two graphs, which the dialog creates itself; the template leaves them free.
constexpr int IDC_CLIP_VOLUME_UPPER_GRAPH = 125;
constexpr int IDC_CLIP_VOLUME_LOWER_GRAPH = 128;

class CLDl1 : public CLDlg {
public:
    // owner: the frame window; instance: the program instance. The record must outlive the
    // object; ShowModal writes it only when it returns 1.
    CLDl1(HWND owner, HINSTANCE instance, ENVELOPE_PARAMS* params);
    // Destroys the two graphs.
    ~CLDl1() override;
    // Besides the base handling:
    //   WM_INITDIALOG  the template's controls and their places recorded; the two graphs made
    //                  (range 3.0) and loaded; the hidden slider 122 at trunc(reserved × 100) on
    //                  -100 .. 100; the range slider 132 at 7 on 1 .. 9; the title
    //                  "ﾃﾞｰﾀﾎﾞﾘｭｰﾑ  (%.2f ～ %.2f [s])" of from_ms and to_ms in seconds; the layout
    //   WM_SIZE        the layout: every recorded control moved right by W - P (W the client width,
    //                  P the width of the hidden static 120), the graphs (W - P) x h at (0, 0) and
    //                  (0, H - h), h = (H - 2) / 2; the dialog invalidated
    //   WM_VSCROLL     from 132: range 10 - position in both graphs, both drawn
    //   WM_COMMAND     123 / 121 reset the upper / lower graph; 126 copies the upper curve into
    //                  the lower graph, 127 the lower into the upper, drawing the one that changed;
    //                  1 (OK) collects the curves and the reserved value into the record, then OK
    // Cancel, Escape and the close box end with 0 and write nothing.
    bool DlgProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The graphs while the dialog is shown; null before.
    CLVolumGraph* UpperGraph() const { return upper.get(); }
    CLVolumGraph* LowerGraph() const { return lower.get(); }

private:
    struct PLACED_CONTROL {
        HWND control = nullptr;
        POINT origin{};  // top-left corner in the dialog's client coordinates, as created
    };

    void Initialise();
    void Layout();
    void CollectResult();
    void FollowRangeSlider();
    // The range slider's value beside it ("0 - 300 %").
    void ShowRange();

    ENVELOPE_PARAMS* params;
    std::unique_ptr<CLVolumGraph> upper;
    std::unique_ptr<CLVolumGraph> lower;
    std::vector<PLACED_CONTROL> placed;
    int panel_width = 0;
};
