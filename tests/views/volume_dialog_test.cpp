// The volume dialog (track and master volume) and the data-volume dialog (a clip's envelopes):
// values into the controls and back, the channel exchange of swapped tracks, the buttons and the
// range slider, Cancel writing nothing, the title, the placement and the resizing layout.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "model/envelope.h"
#include "model/track_data.h"
#include "resources/resource_ids.h"
#include "views/CLDl1.h"
#include "views/CLDl3.h"
#include "views/level_texts.h"
#include "views/volume_params.h"
#include "volume_fixture.h"

namespace {

using layer_test::DIALOG_SCRIPT;

// The buffer starts zeroed, so a call that copies nothing yields an empty string. Text beyond 255
// bytes is cut off, which is ample for the titles compared here.
std::string WindowText(HWND hwnd)
{
    char text[256] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

// GetWindowRect answers in screen coordinates, so both corners are converted to the dialog's
// client area. The result can then be compared with positions computed from the client size,
// wherever the dialog happens to stand on the screen.
RECT RectInDialog(HWND dialog, HWND control)
{
    RECT r{};
    GetWindowRect(control, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ScreenToClient(dialog, &a);
    ScreenToClient(dialog, &b);
    return RECT{a.x, a.y, b.x, b.y};
}

// Both helpers follow one pattern: the dialog is constructed on the caller's params, a script is
// registered for its template, and ShowModal runs it. The script must end the dialog itself, by a
// button, key or close box. The tests expect 1 from ShowModal after OK and 0 after any way of
// cancelling.
class VolumeDialogTest : public VolumeTest {
protected:
    int ShowVolume(VOLUME_PARAMS* params, std::function<void(DIALOG_SCRIPT&)> script)
    {
        CLDl3 dialog(frame, ProgramInstance(), params);
        layer_test::OnDialog(DIALOG_VOLUME, std::move(script));
        return dialog.ShowModal();
    }
    // The script also receives the dialog object, because the graphs are reached through it and
    // not by control id. The wrapper captures script and dialog by reference, which holds because
    // both outlive the ShowModal call below.
    int ShowEnvelope(ENVELOPE_PARAMS* params, std::function<void(DIALOG_SCRIPT&, CLDl1&)> script)
    {
        CLDl1 dialog(frame, ProgramInstance(), params);
        // The script has to be registered before ShowModal, which does not return until the dialog
        // has ended.
        layer_test::OnDialog(DIALOG_CLIP_VOLUME, [&](DIALOG_SCRIPT& s) { script(s, dialog); });
        return dialog.ShowModal();
    }
};

// ---- Volume dialog ---------------------------------------------------------------------------

TEST_F(VolumeDialogTest, VolumesOpenAtTheirSliderPositionsAndComeBackInHundredths)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct ROW {
        const char* label;
        double volume0, volume1, reserved;
        // The two channel sliders cover 0 to 500 and run downwards, so volume 2.5 stands at 500 -
        // 250 = 250. The reserved slider covers -100 to 100 and runs upwards, so 0.555 stands at
        // 55.
        int pos0, pos1, pos_reserved;  // trunc(500 - v × 100), trunc(reserved × 100), kept in range
        // What OK writes is computed from the slider position and not from the value that went in,
        // so anything finer than a hundredth is lost and values out of range come back limited:
        // 7.0 opens at position 0 and returns as 5.00.
        double back0, back1, back_reserved;
    };
    const ROW rows[] = {
        {"unity", 1.0, 1.0, 0.0, 400, 400, 0, 1.00, 1.00, 0.00},
        // 500 - 55.5000...01 = 444.4999... -> 444; (500 - 444) × 0.01 = 0.56.
        {"0.555", 0.555, 2.5, 0.555, 444, 250, 55, 0.56, 2.50, 0.55},
        {"outside the sliders", 7.0, -0.5, 2.0, 0, 500, 100, 5.00, 0.00, 1.00},
        // Values a damaged project file may hold: limited like the others, not a number as 0.
        {"beyond int32", 1e300, -1e300, -1e300, 0, 500, -100, 5.00, 0.00, -1.00},
        {"not a number", nan, 3.0, nan, 0, 200, 0, 5.00, 3.00, 0.00},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        VOLUME_PARAMS p;
        p.volume0 = row.volume0;
        p.volume1 = row.volume1;
        p.volume_reserved = row.reserved;
        const int result = ShowVolume(&p, [&](DIALOG_SCRIPT& s) {
            EXPECT_EQ(s.SliderPos(IDC_VOLUME_CH0), row.pos0);
            EXPECT_EQ(s.SliderPos(IDC_VOLUME_CH1), row.pos1);
            EXPECT_EQ(s.SliderPos(IDC_VOLUME_RESERVED), row.pos_reserved);
            // No slider is touched before OK, so each difference between the input and the result
            // comes from the conversion to a position and back.
            s.Click(IDOK);
        });
        EXPECT_EQ(result, 1);
        // Compared with a tolerance of a few units in the last place, since a product such as 56 ×
        // 0.01 need not be the same double as the literal 0.56.
        EXPECT_DOUBLE_EQ(p.volume0, row.back0);
        EXPECT_DOUBLE_EQ(p.volume1, row.back1);
        EXPECT_DOUBLE_EQ(p.volume_reserved, row.back_reserved);
    }
}

TEST_F(VolumeDialogTest, SlidersRunFromFiveAtTheTopToZeroAtTheBottom)
{
    VOLUME_PARAMS p;  // 1.00 and 1.00: both at 400
    const int result = ShowVolume(&p, [](DIALOG_SCRIPT& s) {
        // Position 0 is the upper end, where (500 - 0) × 0.01 gives the largest volume, 5.00.
        s.DragSlider(IDC_VOLUME_CH0, 0);
        s.PageSlider(IDC_VOLUME_CH1, 1);  // one page of 50 down: 450
        s.Click(IDOK);
    });
    EXPECT_EQ(result, 1);
    EXPECT_DOUBLE_EQ(p.volume0, 5.00);
    // (500 - 450) × 0.01 = 0.50: paging down lowers the volume although the position number grows.
    EXPECT_DOUBLE_EQ(p.volume1, 0.50);
}

TEST_F(VolumeDialogTest, CancelEscapeAndTheCloseBoxWriteNothing)
{
    struct ROW {
        const char* label;
        // The action that ends the dialog. Each row must reach the same outcome, so the drags
        // before it are shared by all of them.
        std::function<void(DIALOG_SCRIPT&)> end;
    };
    const ROW rows[] = {
        {"Cancel", [](DIALOG_SCRIPT& s) { s.Click(IDCANCEL); }},
        {"Escape", [](DIALOG_SCRIPT& s) { s.Key(VK_ESCAPE); }},
        {"close box", [](DIALOG_SCRIPT& s) { s.CloseBox(); }},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        VOLUME_PARAMS p;
        p.volume0 = 0.25;
        p.volume1 = 4.0;
        p.volume_reserved = 0.5;
        const int result = ShowVolume(&p, [&](DIALOG_SCRIPT& s) {
            // Both sliders are moved well away from their opening positions, 475 and 100. Had the
            // dialog written back, the params would read 4.90 and 0.10, so the checks below could
            // not pass by chance.
            s.DragSlider(IDC_VOLUME_CH0, 10);
            s.DragSlider(IDC_VOLUME_CH1, 490);
            row.end(s);
        });
        EXPECT_EQ(result, 0);
        // Exact comparison is right here: the doubles must be the very ones put in, not values
        // rebuilt from a slider position.
        EXPECT_EQ(p.volume0, 0.25);
        EXPECT_EQ(p.volume1, 4.0);
        EXPECT_EQ(p.volume_reserved, 0.5);
    }
}

// The sliders stand for output channels: on a swapped track ch0 shows and sets volume[1].
TEST_F(VolumeDialogTest, TrackAndMasterVolumesGoThroughTheRightSliders)
{
    struct ROW {
        const char* label;
        bool master;
        int32_t track;
        const char* title;
        // Volumes 0.2 and 0.7 stand at 500 - 20 = 480 and 500 - 70 = 430. The swapped row expects
        // them the other way round.
        int pos0, pos1;
        // Indexed like the model's volume array, not like the sliders. Dragging ch0 therefore
        // changes element 0 on the plain track and element 1 on the swapped one; the third element
        // must stay 0.
        double after[3];  // the track's or the master's volumes after ch0 is dragged to 100 (4.00)
    };
    const ROW rows[] = {
        {"plain track", false, 0, "ﾄﾗｯｸﾎﾞﾘｭｰﾑ (Track:0)", 480, 430, {4.0, 0.7, 0.0}},
        {"swapped track", false, 1, "ﾄﾗｯｸﾎﾞﾘｭｰﾑ (Track:1)", 430, 480, {0.2, 4.0, 0.0}},
        {"master", true, 0, "ﾏｽﾀｰﾎﾞﾘｭｰﾑ", 480, 430, {4.0, 0.7, 0.0}},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        TRACK_DATA_CLASS model;
        ASSERT_TRUE(model.AddTrack());
        ASSERT_TRUE(model.AddTrack());
        // Both tracks get the same two unequal volumes, so the swap flag alone accounts for
        // different slider positions.
        for (TRACK_ENTRY& t : model.tracks) {
            t.volume[0] = 0.2;
            t.volume[1] = 0.7;
        }
        model.tracks[1].swap = 1;
        model.master_volume[0] = 0.2;
        model.master_volume[1] = 0.7;

        VOLUME_PARAMS p;
        if (row.master)
            p = MasterVolumeParams(model);
        else
            ASSERT_TRUE(TrackVolumeParams(model, row.track, &p));
        std::string title;
        ASSERT_EQ(ShowVolume(&p,
                             [&](DIALOG_SCRIPT& s) {
                                 // The title has to be read inside the script, while the dialog
                                 // window still exists; the comparison waits until ShowModal has
                                 // returned.
                                 title = WindowText(s.Dialog());
                                 EXPECT_EQ(s.SliderPos(IDC_VOLUME_CH0), row.pos0);
                                 EXPECT_EQ(s.SliderPos(IDC_VOLUME_CH1), row.pos1);
                                 s.DragSlider(IDC_VOLUME_CH0, 100);
                                 s.Click(IDOK);
                             }),
                  1);
        EXPECT_EQ(title, row.title);
        double* volumes = model.tracks[size_t(row.track)].volume;
        // The params are only a copy of the volumes. The model changes when the matching store
        // function is called after OK, and that function must undo the same channel exchange that
        // filling the params made.
        if (row.master)
            StoreMasterVolume(p, &model);
        else
            ASSERT_TRUE(StoreTrackVolume(p, &model, row.track));
        // The master row has track 0, so the pointer taken above was valid but aimed at a track;
        // here it is turned to the master volumes.
        if (row.master) volumes = model.master_volume;
        for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(volumes[i], row.after[i]) << i;
    }
}

TEST_F(VolumeDialogTest, TrackVolumeHelpersRefuseTracksOutOfRange)
{
    TRACK_DATA_CLASS model;
    ASSERT_TRUE(model.AddTrack());
    VOLUME_PARAMS p;
    // 9.0 is neither a default nor a value the sliders can give, so it serves as a marker: a
    // refused read must leave it in place, and a refused store must not bring it into track 0.
    p.volume0 = 9.0;
    // With a single track, -1 and 1 are the nearest indexes on either side of the valid one.
    for (int32_t track : {-1, 1}) {
        EXPECT_FALSE(TrackVolumeParams(model, track, &p)) << track;
        EXPECT_FALSE(StoreTrackVolume(p, &model, track)) << track;
    }
    EXPECT_EQ(p.volume0, 9.0);
    EXPECT_EQ(model.tracks[0].volume[0], 1.0);
}

TEST_F(VolumeDialogTest, WithoutCaptionTheTemplateTitleStays)
{
    // Params built by default carry no caption, unlike those filled by TrackVolumeParams or
    // MasterVolumeParams, so the dialog has nothing to replace its own title with.
    VOLUME_PARAMS p;
    std::string title;
    ShowVolume(&p, [&](DIALOG_SCRIPT& s) {
        title = WindowText(s.Dialog());
        s.Click(IDCANCEL);
    });
    EXPECT_EQ(title, "ﾎﾞﾘｭｰﾑ");
}

// Both dialogs open centred on the pointer; only the data-volume dialog can be resized; the
// reserved sliders, the panel marker and the "連動" box exist but are hidden.
TEST_F(VolumeDialogTest, DialogsOpenOnThePointerWithTheirHiddenControls)
{
    struct ROW {
        const char* label;
        int template_id;
        bool sizing;
        std::vector<int> hidden;
        std::vector<int> shown;
    };
    const ROW rows[] = {
        {"volume", DIALOG_VOLUME, false, {IDC_VOLUME_RESERVED}, {IDOK, IDCANCEL, IDC_VOLUME_CH0, IDC_VOLUME_CH1}},
        {"data volume", DIALOG_CLIP_VOLUME, true,
         {IDC_CLIP_VOLUME_PANEL, IDC_CLIP_VOLUME_RESERVED, IDC_CLIP_VOLUME_LINK},
         {IDOK, IDCANCEL, IDC_CLIP_VOLUME_RESET_UPPER, IDC_CLIP_VOLUME_RESET_LOWER, IDC_CLIP_VOLUME_COPY_DOWN,
          IDC_CLIP_VOLUME_COPY_UP, IDC_CLIP_VOLUME_RANGE, IDC_CLIP_VOLUME_UPPER_GRAPH, IDC_CLIP_VOLUME_LOWER_GRAPH}},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        // The pointer is placed before the dialog is created, because the dialog takes its
        // position from it on opening.
        layer_test::SetCursorPos(POINT{430, 350});
        // One check serves both dialogs. IsWindowVisible also needs visible parents, so the list
        // of shown controls proves that the dialog itself is up; without it, the hidden ones would
        // pass in a dialog that never appeared.
        auto check = [&](DIALOG_SCRIPT& s) {
            for (int id : row.hidden) EXPECT_FALSE(IsWindowVisible(s.Item(id))) << id;
            for (int id : row.shown) EXPECT_TRUE(IsWindowVisible(s.Item(id))) << id;
            s.Click(IDCANCEL);
        };
        VOLUME_PARAMS volume;
        ENVELOPE_PARAMS envelope;
        if (row.template_id == DIALOG_VOLUME)
            ShowVolume(&volume, check);
        else
            ShowEnvelope(&envelope, [&](DIALOG_SCRIPT& s, CLDl1&) { check(s); });
        const std::vector<layer_test::DIALOG_RECORD> records = layer_test::DialogRecords();
        ASSERT_FALSE(records.empty());
        // Records gather over the rows, so the last one belongs to the dialog that was just shown.
        const layer_test::DIALOG_RECORD& r = records.back();
        EXPECT_EQ(r.template_id, row.template_id);
        EXPECT_EQ(r.sizing_border, row.sizing);
        // Integer halving loses half a pixel when the window's size is odd, hence the tolerance of
        // one.
        EXPECT_NEAR((r.window.left + r.window.right) / 2, 430, 1);
        EXPECT_NEAR((r.window.top + r.window.bottom) / 2, 350, 1);
    }
}

// ---- Data-volume dialog ----------------------------------------------------------------------

// Three curves that differ everywhere.
const VOLUME_CURVE CURVE_A = Curve({{0, 0}, {250, 50}, {500, 0}});
// Points are pairs of position and level: positions run from 0 to 500 over the clip's length and
// levels are in percent. Curve B ends at 200 and A at 0, so the last point alone tells them apart.
const VOLUME_CURVE CURVE_B = Curve({{0, 200}, {100, 150}, {400, 250}, {500, 200}});
// The flat 100 % line that the reset buttons produce and that a new clip starts with.
const VOLUME_CURVE DEFAULT_CURVE = Curve({{0, 100}, {500, 100}});

// The reserved value 0.25 is chosen to survive the hidden slider: 0.25 × 100 is position 25, which
// returns as 0.25. Tests that press OK can thus expect it unchanged.
ENVELOPE_PARAMS Envelope(bool swapped)
{
    ENVELOPE_PARAMS p;
    p.envelope.curve[0] = CURVE_A;
    p.envelope.curve[1] = CURVE_B;
    p.envelope.reserved = 0.25;
    p.swapped = swapped;
    p.from_ms = 1500;
    p.to_ms = 4250;
    return p;
}

// Comparing blocks as text makes a failure print both curves in full. std::to_string keeps six
// decimals, so tiny rounding differences in the reserved value do not count.
std::string BlockText(const ENVELOPE_BLOCK& b)
{
    return "curve0 " + CurveText(b.curve[0]) + " / curve1 " + CurveText(b.curve[1]) + " / reserved " +
           std::to_string(b.reserved);
}

// The graph's client size.
SIZE ClientOf(CLVolumGraph* graph)
{
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
    RECT r{};
    GetClientRect(graph->Window(), &r);
    return SIZE{r.right, r.bottom};
}

// The upper graph shows the curve mixed into output channel 0: curve[1] on a swapped track.
TEST_F(VolumeDialogTest, UpperGraphBelongsToTheChannelMixedIntoOutputZero)
{
    struct ROW {
        const char* label;
        bool swapped;
        // Upper and lower are named by place on the screen, after0 and after1 by index in the
        // clip. The swapped row shows B on top, and its edit must land in curve[1], leaving
        // curve[0] alone.
        VOLUME_CURVE upper, lower;
        // After the upper graph's last point (level 0 for A, 200 for B) is dragged to the top (300 %).
        VOLUME_CURVE after0, after1;
    };
    const VOLUME_CURVE a_raised = Curve({{0, 0}, {250, 50}, {500, 300}});
    const VOLUME_CURVE b_raised = Curve({{0, 200}, {100, 150}, {400, 250}, {500, 300}});
    const ROW rows[] = {
        {"plain track", false, CURVE_A, CURVE_B, a_raised, CURVE_B},
        {"swapped track", true, CURVE_B, CURVE_A, CURVE_A, b_raised},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        TRACK_DATA_CLASS model;
        ASSERT_TRUE(model.AddTrack());
        CLIP_ENTRY clip;
        // No wave source is needed, since this test looks at the curves and not at the clip's
        // length.
        clip.source = -1;
        clip.pos_ms = 1500;
        ASSERT_TRUE(model.AddClip(0, &clip));
        // Filled in after AddClip, directly in the model, so that ClipEnvelopeParams has to fetch
        // both curves from there.
        model.tracks[0].clips[0].curve[0] = CURVE_A;
        model.tracks[0].clips[0].curve[1] = CURVE_B;
        model.tracks[0].swap = row.swapped;
        ENVELOPE_PARAMS p;
        ASSERT_TRUE(ClipEnvelopeParams(model, 0, 0, &p));
        EXPECT_EQ(p.swapped, row.swapped);

        const int result = ShowEnvelope(&p, [&](DIALOG_SCRIPT& s, CLDl1& d) {
            EXPECT_EQ(CurveText(d.UpperGraph()->Points()), CurveText(row.upper));
            EXPECT_EQ(CurveText(d.LowerGraph()->Points()), CurveText(row.lower));
            // The last point sits at the right end of the data area, 5 pixels in from the edge.
            const SIZE c = ClientOf(d.UpperGraph());
            // The height follows from the level of the curve on top: the bottom of the data area
            // for A, two thirds of the way up for B at the opening range of 300 %. A press
            // anywhere else would not take hold of this point.
            const POINT last{c.cx - 5, d.UpperGraph()->YToPixel(row.upper.points[row.upper.count - 1].level)};
            s.MousePress(IDC_CLIP_VOLUME_UPPER_GRAPH, last.x, last.y);
            // A stop on the way, so that the final level must come from where the button is
            // released and not from the first move.
            s.MouseMove(IDC_CLIP_VOLUME_UPPER_GRAPH, last.x, 20);
            s.MouseRelease(IDC_CLIP_VOLUME_UPPER_GRAPH, last.x, 5);  // the top: (H - 10) × 3 × 100 / (H - 10)
            s.Click(IDOK);
        });
        EXPECT_EQ(result, 1);
        // OK brings the edited curves only as far as the params; this call carries them into the
        // clip.
        ASSERT_TRUE(StoreClipEnvelope(p, &model, 0, 0));
        EXPECT_EQ(CurveText(model.tracks[0].clips[0].curve[0]), CurveText(row.after0));
        EXPECT_EQ(CurveText(model.tracks[0].clips[0].curve[1]), CurveText(row.after1));
    }
}

TEST_F(VolumeDialogTest, ResetAndCopyButtonsEditTheGraphsAndOnlyOkWritesThem)
{
    struct ROW {
        const char* label;
        bool swapped;
        std::vector<int> buttons;
        int end;  // IDOK or IDCANCEL
        // The curves by index, also on a swapped track. There the upper graph holds curve[1], so
        // copying down overwrites curve[0] with B, and resetting the upper graph changes curve[1].
        VOLUME_CURVE after0, after1;
    };
    const ROW rows[] = {
        {"copy down, then Cancel", false, {IDC_CLIP_VOLUME_COPY_DOWN}, IDCANCEL, CURVE_A, CURVE_B},
        {"copy down", false, {IDC_CLIP_VOLUME_COPY_DOWN}, IDOK, CURVE_A, CURVE_A},
        {"copy up", false, {IDC_CLIP_VOLUME_COPY_UP}, IDOK, CURVE_B, CURVE_B},
        {"copy down on a swapped track", true, {IDC_CLIP_VOLUME_COPY_DOWN}, IDOK, CURVE_B, CURVE_B},
        {"reset upper", false, {IDC_CLIP_VOLUME_RESET_UPPER}, IDOK, DEFAULT_CURVE, CURVE_B},
        {"reset lower", false, {IDC_CLIP_VOLUME_RESET_LOWER}, IDOK, CURVE_A, DEFAULT_CURVE},
        {"reset upper on a swapped track", true, {IDC_CLIP_VOLUME_RESET_UPPER}, IDOK, CURVE_A, DEFAULT_CURVE},
        {"reset both, then Cancel", false, {IDC_CLIP_VOLUME_RESET_UPPER, IDC_CLIP_VOLUME_RESET_LOWER}, IDCANCEL,
         CURVE_A, CURVE_B},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        ENVELOPE_PARAMS p = Envelope(row.swapped);
        const int result = ShowEnvelope(&p, [&](DIALOG_SCRIPT& s, CLDl1&) {
            // Clicked in the listed order, with the dialog ended last, so the buttons edit the
            // graphs alone until OK or Cancel decides.
            for (int id : row.buttons) s.Click(id);
            s.Click(row.end);
        });
        EXPECT_EQ(result, row.end == IDOK ? 1 : 0);
        ENVELOPE_BLOCK expected;
        expected.curve[0] = row.after0;
        expected.curve[1] = row.after1;
        // None of these buttons may disturb the reserved value, whichever way the dialog ends.
        expected.reserved = 0.25;
        EXPECT_EQ(BlockText(p.envelope), BlockText(expected));
    }
}

TEST_F(VolumeDialogTest, CopiedCurveIsDrawnAtOnce)
{
    ENVELOPE_PARAMS p = Envelope(false);
    // A level of 0 puts the line on the row five pixels above the lower edge, a place where curve
    // B, shown in the lower graph at first, does not pass.
    p.envelope.curve[0] = Curve({{0, 0}, {500, 0}});  // along the bottom of the data area
    ShowEnvelope(&p, [&](DIALOG_SCRIPT& s, CLDl1& d) {
        HWND lower = d.LowerGraph()->Window();
        const SIZE c = ClientOf(d.LowerGraph());
        EXPECT_EQ(layer_test::Pixel(lower, c.cx / 2, c.cy - 5), GRAPH_FACE);  // the frame
        s.Click(IDC_CLIP_VOLUME_COPY_DOWN);
        // The same pixel is read again straight after the click. It changes colour only if copying
        // also redraws the target graph, not merely its points.
        EXPECT_EQ(layer_test::Pixel(lower, c.cx / 2, c.cy - 5), GRAPH_DATA);
        s.Click(IDCANCEL);
    });
}

TEST_F(VolumeDialogTest, RangeSliderSetsBothGraphsAndRedrawsThem)
{
    ENVELOPE_PARAMS p = Envelope(false);
    p.envelope.curve[0] = DEFAULT_CURVE;
    p.envelope.curve[1] = DEFAULT_CURVE;
    ShowEnvelope(&p, [&](DIALOG_SCRIPT& s, CLDl1& d) {
        // The graphs open at range 3, that is 0 to 300 %, which is position 10 - 3 = 7.
        EXPECT_EQ(s.SliderPos(IDC_CLIP_VOLUME_RANGE), 7);  // trunc(9 - (3.0 - 1))
        struct STEP {
            int position;
            double range;  // 10 - position
        };
        // Both ends and the middle. The order ends on position 5, from which the page step below
        // starts.
        for (STEP step : {STEP{1, 9.0}, STEP{9, 1.0}, STEP{5, 5.0}}) {
            s.DragSlider(IDC_CLIP_VOLUME_RANGE, step.position);
            EXPECT_EQ(d.UpperGraph()->Range(), step.range) << step.position;
            EXPECT_EQ(d.LowerGraph()->Range(), step.range) << step.position;
        }
        s.PageSlider(IDC_CLIP_VOLUME_RANGE, 1);  // one page of 1 down: 6, range 4
        EXPECT_EQ(d.UpperGraph()->Range(), 4.0);

        // At range 1 the 100 % curve runs along the top edge and there is no grid: nothing of
        // either inside the data area of both graphs, so both were drawn again.
        s.DragSlider(IDC_CLIP_VOLUME_RANGE, 9);
        for (CLVolumGraph* g : {d.UpperGraph(), d.LowerGraph()}) {
            const SIZE c = ClientOf(g);
            // Runs over the rows strictly inside the data area. The first row, y 5, is left out
            // because the curve lies on it.
            for (int y = 6; y < c.cy - 5; ++y) {
                const COLORREF px = layer_test::Pixel(g->Window(), c.cx / 2, y);
                EXPECT_TRUE(px == GRAPH_BACK) << y;
            }
            // At range 1 the full height stands for 100 %, so the default line sits on the top
            // row.
            EXPECT_EQ(layer_test::Pixel(g->Window(), c.cx / 2, 5), GRAPH_DATA);
        }
        s.Click(IDCANCEL);
    });
}

TEST_F(VolumeDialogTest, ReservedValueRidesOnTheHiddenSlider)
{
    struct ROW {
        const char* label;
        double reserved;
        // The value times 100, cut towards zero and kept within -100 to 100: 0.333 gives 33 and
        // returns as 0.33, while -3.0 stops at -100 and returns as -1.0.
        int position;
        double back;
    };
    const ROW rows[] = {
        {"quarter", 0.25, 25, 0.25},
        {"a third, cut to hundredths", 0.333, 33, 0.33},
        {"beyond the slider", -3.0, -100, -1.0},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        ENVELOPE_PARAMS p = Envelope(false);
        p.envelope.reserved = row.reserved;
        ShowEnvelope(&p, [&](DIALOG_SCRIPT& s, CLDl1&) {
            EXPECT_EQ(s.SliderPos(IDC_CLIP_VOLUME_RESERVED), row.position);
            s.Click(IDOK);
        });
        EXPECT_DOUBLE_EQ(p.envelope.reserved, row.back);
    }
}

TEST_F(VolumeDialogTest, TitleGivesTheClipsSpanInSeconds)
{
    struct ROW {
        const char* label;
        int32_t source;  // -1: no source; 0: 8000 Hz
        int32_t pos_ms;
        uint32_t length;
        const char* title;
    };
    const ROW rows[] = {
        // 22000 frames at 8000 Hz: 2750 ms, so 1500 .. 4250.
        {"clip of a source", 0, 1500, 22000, "ﾃﾞｰﾀﾎﾞﾘｭｰﾑ  (1.50 ～ 4.25 [s])"},
        {"source outside the slots", 3, 1500, 22000, "ﾃﾞｰﾀﾎﾞﾘｭｰﾑ  (1.50 ～ 1.50 [s])"},
        {"negative source", -1, 61000, 22000, "ﾃﾞｰﾀﾎﾞﾘｭｰﾑ  (61.00 ～ 61.00 [s])"},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        TRACK_DATA_CLASS model;
        ASSERT_TRUE(model.AddTrack());
        WAVE_ENTRY source;
        source.path = "/sounds/a.wav";
        source.format.sample_rate = 8000;
        // The only source, in slot 0. Indexes 3 and -1 in the rows therefore name no slot; without
        // a sample rate the length cannot be turned into time, and the title shows the start
        // twice.
        model.sources.push_back(source);
        CLIP_ENTRY clip;
        clip.source = row.source;
        clip.pos_ms = row.pos_ms;
        clip.length = row.length;
        ASSERT_TRUE(model.AddClip(0, &clip));
        ENVELOPE_PARAMS p;
        ASSERT_TRUE(ClipEnvelopeParams(model, 0, 0, &p));
        std::string title;
        ShowEnvelope(&p, [&](DIALOG_SCRIPT& s, CLDl1&) {
            title = WindowText(s.Dialog());
            s.Click(IDCANCEL);
        });
        EXPECT_EQ(title, row.title);
    }
}

TEST_F(VolumeDialogTest, ClipEnvelopeHelpersRefuseIndexesOutOfRange)
{
    TRACK_DATA_CLASS model;
    ASSERT_TRUE(model.AddTrack());
    CLIP_ENTRY clip;
    ASSERT_TRUE(model.AddClip(0, &clip));
    ENVELOPE_PARAMS p = Envelope(false);
    // One track with one clip exists, so 0, 0 is the only valid pair. Each row spoils a single
    // index and keeps the other valid, which tests the track and clip checks apart from each
    // other.
    const struct {
        int32_t track, clip;
    } bad[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& b : bad) {
        EXPECT_FALSE(ClipEnvelopeParams(model, b.track, b.clip, &p)) << b.track << "," << b.clip;
        EXPECT_FALSE(StoreClipEnvelope(p, &model, b.track, b.clip)) << b.track << "," << b.clip;
    }
    // Curve A in the params and the default line in the clip differ, so a copy in either direction
    // would show in one of these two checks.
    EXPECT_EQ(CurveText(p.envelope.curve[0]), CurveText(CURVE_A));
    EXPECT_EQ(CurveText(model.tracks[0].clips[0].curve[0]), CurveText(DEFAULT_CURVE));
}

// The panel keeps to the right edge; the graphs share the width left of it, one above the other,
// each (H - 2) / 2 high.
TEST_F(VolumeDialogTest, WideningTheDialogWidensBothGraphsAndKeepsThePanelAtTheRight)
{
    ENVELOPE_PARAMS p = Envelope(false);
    ShowEnvelope(&p, [&](DIALOG_SCRIPT& s, CLDl1& d) {
        HWND dialog = s.Dialog();
        RECT panel{};
        GetClientRect(s.Item(IDC_CLIP_VOLUME_PANEL), &panel);
        // The panel is hidden but still has a size, and its width is what the layout keeps free at
        // the right.
        const int P = panel.right;
        // With a width of 0 the graphs would fill the whole dialog and the check of their right
        // edge would prove nothing about the panel.
        ASSERT_GT(P, 0);

        struct PLACES {
            RECT upper, lower, ok, range;
        };
        auto places = [&] {
            return PLACES{RectInDialog(dialog, d.UpperGraph()->Window()), RectInDialog(dialog, d.LowerGraph()->Window()),
                          RectInDialog(dialog, s.Item(IDOK)), RectInDialog(dialog, s.Item(IDC_CLIP_VOLUME_RANGE))};
        };
        auto check_layout = [&](const PLACES& now) {
            RECT client{};
            GetClientRect(dialog, &client);
            // The division drops the odd pixel, which goes into the gap between the graphs: a
            // height of 200 gives two graphs of 99 and a gap of 2, a height of 201 the same graphs
            // and a gap of 3.
            const int W = client.right, H = client.bottom, h = (H - 2) / 2;
            EXPECT_EQ(now.upper.left, 0);
            EXPECT_EQ(now.upper.top, 0);
            EXPECT_EQ(now.upper.right, W - P);
            EXPECT_EQ(now.upper.bottom, h);
            EXPECT_EQ(now.lower.left, 0);
            EXPECT_EQ(now.lower.top, H - h);
            EXPECT_EQ(now.lower.right, W - P);
            EXPECT_EQ(now.lower.bottom, H);
        };
        const PLACES before = places();
        check_layout(before);

        RECT outer{};
        GetWindowRect(dialog, &outer);
        // The extra height is odd on purpose of the rounding above: one of the two layouts checked
        // has an even client height and the other an odd one.
        layer_test::Resize(dialog, outer.right - outer.left + 100, outer.bottom - outer.top + 41);
        // Lets the messages caused by the new size be handled before the places are measured.
        s.Pump();
        const PLACES after = places();
        check_layout(after);
        EXPECT_EQ(after.upper.right - after.upper.left, before.upper.right - before.upper.left + 100);
        EXPECT_EQ(after.lower.right - after.lower.left, before.lower.right - before.lower.left + 100);
        // The buttons and the slider move with the right edge and keep their size and height.
        for (auto pair : {std::make_pair(before.ok, after.ok), std::make_pair(before.range, after.range)}) {
            EXPECT_EQ(pair.second.left, pair.first.left + 100);
            // The dialog also grew by 41 in height, yet these controls stay at their distance from
            // the top.
            EXPECT_EQ(pair.second.top, pair.first.top);
            EXPECT_EQ(pair.second.right - pair.second.left, pair.first.right - pair.first.left);
            EXPECT_EQ(pair.second.bottom - pair.second.top, pair.first.bottom - pair.first.top);
        }
        // The resized graphs drew themselves anew: the default line of the upper graph spans its new width.
        s.Click(IDC_CLIP_VOLUME_RESET_UPPER);
        const SIZE c = ClientOf(d.UpperGraph());
        // The last point lies at cx - 5, so this pixel is on the line just before its right end. A
        // graph still drawn at the old width would have stopped about 100 pixels short of it.
        EXPECT_EQ(layer_test::Pixel(d.UpperGraph()->Window(), c.cx - 9, d.UpperGraph()->YToPixel(100)), GRAPH_DATA);
        s.Click(IDCANCEL);
    });
}

TEST_F(VolumeDialogTest, ShownASecondTimeItBuildsFreshGraphs)
{
    ENVELOPE_PARAMS p = Envelope(false);
    // One dialog object is shown twice, so whatever the first showing leaves behind in it would be
    // visible in the second.
    CLDl1 dialog(frame, ProgramInstance(), &p);
    layer_test::OnDialog(DIALOG_CLIP_VOLUME, [](DIALOG_SCRIPT& s) {
        s.Click(IDC_CLIP_VOLUME_RESET_UPPER);
        s.Click(IDCANCEL);
    });
    EXPECT_EQ(dialog.ShowModal(), 0);
    // The second script is registered between the two showings and replaces the first one for this
    // template.
    layer_test::OnDialog(DIALOG_CLIP_VOLUME, [&](DIALOG_SCRIPT& s) {
        ASSERT_NE(dialog.UpperGraph(), nullptr);
        EXPECT_TRUE(IsWindow(dialog.UpperGraph()->Window()));
        // The first showing reset this curve and was cancelled. Finding curve A again means the
        // new graph was filled from the params and not from the discarded edit.
        EXPECT_EQ(CurveText(dialog.UpperGraph()->Points()), CurveText(CURVE_A));
        s.Click(IDC_CLIP_VOLUME_COPY_UP);
        s.Click(IDOK);
    });
    EXPECT_EQ(dialog.ShowModal(), 1);
    EXPECT_EQ(CurveText(p.envelope.curve[0]), CurveText(CURVE_B));
}

}  // namespace

// ---- Values shown beside the sliders and in the graph ------------------------------------------

TEST(LevelTexts, VolumesInDecibelsAndEnvelopePoints)
{
    // The decibels are 20 × log10 of the volume with one decimal: 0.5 gives -6.02, shown as -6.0.
    // Zero has no logarithm and gets the infinity sign. The plus sign depends on the rounded
    // figure: 1.001 is about +0.009 dB and reads 0.0 without a sign.
    struct {
        double volume;
        const char* text;
    } const volumes[] = {{0.5, "0.50 (-6.0 dB)"}, {1.0, "1.00 (0.0 dB)"}, {2.0, "2.00 (+6.0 dB)"},
                         {0.0, "0.00 (-∞ dB)"},   {5.0, "5.00 (+14.0 dB)"}, {0.01, "0.01 (-40.0 dB)"},
                         {1.001, "1.00 (0.0 dB)"}};
    for (const auto& c : volumes) EXPECT_EQ(VolumeText(c.volume), c.text) << c.volume;
    EXPECT_DOUBLE_EQ(VolumeOfPosition(450), 0.5);
    // Position 250 is half of 500, so it falls halfway between 1000 and 1500 ms, at 1.250 s.
    EXPECT_EQ(EnvelopePointText(EnvelopeSeconds(250, 1000, 1500), 80), "1.250 s 80 %");
    EXPECT_EQ(RangeText(3), "0 - 300 %");
}

TEST_F(VolumeDialogTest, EachSliderShowsItsValueAsItMoves)
{
    VOLUME_PARAMS p;
    p.volume0 = 0.5;
    ShowVolume(&p, [](DIALOG_SCRIPT& s) {
        EXPECT_EQ(s.Text(IDC_VOLUME_CH0_VALUE), "ch0\n0.50 (-6.0 dB)");
        EXPECT_EQ(s.Text(IDC_VOLUME_CH1_VALUE), "ch1\n1.00 (0.0 dB)");
        s.PageSlider(IDC_VOLUME_CH1, 1);  // 400 -> 450
        EXPECT_EQ(s.Text(IDC_VOLUME_CH1_VALUE), "ch1\n0.50 (-6.0 dB)");
        // Position 300 is (500 - 300) × 0.01 = 2.00, a doubling, hence +6.0 dB.
        s.DragSlider(IDC_VOLUME_CH0, 300);
        EXPECT_EQ(s.Text(IDC_VOLUME_CH0_VALUE), "ch0\n2.00 (+6.0 dB)");
        s.Click(IDCANCEL);
    });
    // The data-volume dialog's range slider reads its range.
    ENVELOPE_PARAMS e;
    ShowEnvelope(&e, [](DIALOG_SCRIPT& s, CLDl1&) {
        EXPECT_EQ(s.Text(IDC_CLIP_VOLUME_RANGE_VALUE), "0 - 300 %");
        // One page up goes from position 7 to 6, and 10 - 6 makes the range 4.
        s.PageSlider(IDC_CLIP_VOLUME_RANGE, -1);  // up: range 4
        EXPECT_EQ(s.Text(IDC_CLIP_VOLUME_RANGE_VALUE), "0 - 400 %");
        s.Click(IDCANCEL);
    });
}

TEST_F(VolumeDialogTest, GraphReadsOutThePointUnderThePointerAndAClickLandsOnIt)
{
    ENVELOPE_PARAMS e;
    ResetCurve(&e.envelope.curve[0]);
    ResetCurve(&e.envelope.curve[1]);
    // The span is 500 ms for 500 positions, so one position is one millisecond and the readouts
    // can be checked by eye.
    e.from_ms = 1000;
    e.to_ms = 1500;
    ShowEnvelope(&e, [](DIALOG_SCRIPT& s, CLDl1& dialog) {
        CLVolumGraph* graph = dialog.UpperGraph();
        ASSERT_NE(graph, nullptr);
        HWND g = graph->Window();
        const int x = graph->XToPixel(250);
        const int on_line = graph->YToPixel(100);
        // Over the line between the points: what a click there would insert, the line's level.
        layer_test::MouseMove(g, x, on_line);
        s.Pump();
        const std::string shown = graph->Readout();
        // Only the last six characters, the level, are compared. The time depends on which
        // position the pixel stands for, and rounding to whole pixels may make that a neighbour of
        // 250.
        EXPECT_EQ(shown.substr(shown.size() - 6), " 100 %");
        layer_test::MousePress(g, x, on_line);
        layer_test::MouseRelease(g, x, on_line);
        s.Pump();
        // The new point joins the two end points. The test stops here if it was not inserted, as
        // the indexes used below rely on three points.
        ASSERT_EQ(graph->Points().count, 3);
        const CURVE_POINT made = graph->Points().points[1];
        EXPECT_EQ(made.level, 100);
        // The position really inserted is turned into text and must equal the readout taken before
        // the click, so the preview and the click have to agree on the same point.
        EXPECT_EQ(EnvelopePointText(EnvelopeSeconds(made.pos, 1000, 1500), made.level), shown);
        // Over a point: that point; dragged, the point as it goes.
        layer_test::MouseMove(g, graph->XToPixel(500), graph->YToPixel(100));
        s.Pump();
        EXPECT_EQ(graph->Readout(), "1.500 s 100 %");
        layer_test::MousePress(g, graph->XToPixel(500), graph->YToPixel(100));
        const int down = graph->YToPixel(50);
        layer_test::MouseMove(g, graph->XToPixel(500), down);
        s.Pump();
        // The level is read back instead of assumed to be 50, because a pixel row need not
        // correspond to a whole percentage exactly.
        const int32_t level = graph->Points().points[2].level;
        EXPECT_EQ(graph->Readout(), "1.500 s " + std::to_string(level) + " %");
        // Whatever level was chosen, it must be drawn on the row the pointer is on, so the point
        // does not drift from the pointer during a drag.
        EXPECT_EQ(graph->YToPixel(level), down);
        layer_test::MouseRelease(g, graph->XToPixel(500), down);
        s.Pump();
        // Releasing the button where the last move ended must not shift the point again.
        EXPECT_EQ(graph->Points().points[2].level, level);
        s.Click(IDCANCEL);
    });
}
