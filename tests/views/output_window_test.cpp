// The output window's picture, zoom, scrolling and position text, through its messages and the
// pixels it shows.
#include "output_fixture.h"

#include <cstring>

#include "app/program_state.h"
#include "support/comma_locale.h"
#include "views/view_geometry.h"

namespace {

using OutputView = OutputWindowTest;

// 16-bit stereo at 1000 Hz, one cache frame per 100 frames: 5 px apart at 0.05. Channel 0 of
// cache frame 1 is 32767 (+12 px), channel 1 its negation (-12 px).
WAVE_ENTRY StereoSource()
{
    return MakeSource(2, 16, 1000, 100, 600,
                      {0, 0, 32767, -32768, -32768, 32767, 16384, -16384, -16384, 16384, 1000, 1000});
}

TEST_F(OutputView, RowFramesAndHeaderButtons)
{
    Open();
    ASSERT_EQ(Client().right, 400);
    ASSERT_EQ(Client().bottom, 300);
    g_track_data.tracks[0].mute = 1;
    output->RepaintTracks();

    // Rows of 70 px from y 20: tracks 0..2, then row 3 (y 230) past the last track.
    // Track 0's swap button (clear, raised) spans y 63..73, its mute button (set, sunken) 75..85.
    struct {
        const char* label;
        int x;
        int y;
        COLORREF colour;
    } const cases[] = {
        {"margin", 10, 50, FACE},
        {"data area", 100, 50, TRACK},
        {"ruler band", 100, 10, FACE},
        {"line under the ruler", 100, 19, SHADOW},
        {"line right of the margin", 20, 50, SHADOW},
        {"row top in the margin", 5, 20, HIGHLIGHT},
        {"row top over the data", 100, 20, FACE},
        {"row bottom", 100, 89, SHADOW},
        {"row bottom in the margin", 5, 89, SHADOW},
        {"swap: light left edge", 2, 68, HIGHLIGHT},
        {"swap: light top edge", 8, 63, HIGHLIGHT},
        {"swap: dark right edge", 16, 68, SHADOW},
        {"swap: dark bottom edge", 8, 73, SHADOW},
        {"swap: lower left corner stays light", 2, 73, HIGHLIGHT},
        {"swap: face, clear", 8, 67, RGB(87, 137, 177)},
        {"swap: between edge and face", 3, 64, FACE},
        {"mute: dark left edge", 2, 80, SHADOW},
        {"mute: dark top edge", 8, 75, SHADOW},
        {"mute: light right edge", 16, 80, HIGHLIGHT},
        {"mute: light bottom edge", 8, 85, HIGHLIGHT},
        {"mute: face, set", 8, 80, RGB(187, 87, 87)},
        {"frame: shadow left", 1, 70, SHADOW},
        {"frame: shadow top", 8, 62, SHADOW},
        {"frame: highlight right", 17, 70, HIGHLIGHT},
        {"frame: highlight bottom", 8, 86, HIGHLIGHT},
        {"frame: lower left corner stays shadow", 1, 86, SHADOW},
        {"frame: upper right corner is highlight", 17, 62, HIGHLIGHT},
        {"track 1: swap face, clear", 8, 137, RGB(87, 137, 177)},
        {"track 1: mute face, clear", 8, 150, RGB(87, 177, 107)},
        {"track 1: mute raised", 2, 150, HIGHLIGHT},
        {"past the tracks: full-width top line", 100, 230, HIGHLIGHT},
        {"past the tracks: top line in the margin", 5, 230, HIGHLIGHT},
        {"past the tracks: line at x 21", 21, 260, HIGHLIGHT},
        {"past the tracks: face instead of track colour", 100, 260, FACE},
        {"past the tracks: margin", 10, 260, FACE},
        {"past the tracks: bottom line", 100, 299, SHADOW},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Px(c.x, c.y), c.colour) << c.x << "," << c.y;
    }

    // The track number "0" lies in the margin, from y 25 down.
    int ink = 0;
    for (int y = 25; y < 36; ++y)
        for (int x = 0; x < 20; ++x) ink += Px(x, y) == TEXT;
    EXPECT_GT(ink, 0);
}

TEST_F(OutputView, ClipsShowTheirWaveformSelectionAndSwappedBands)
{
    Open();
    const int32_t source = AddSource(StereoSource());
    Place(0, MakeClip(source, 0, 0, 600));  // x 21 .. 51 at 0.05

    // Cache frame 1 lands 5 px right of the clip's left edge: channel 0 at 37 + 12, channel 1 at
    // 73 - 12 (row 0's band centres).
    EXPECT_EQ(Px(26, 49), DATA);
    EXPECT_EQ(Px(26, 61), DATA);
    EXPECT_EQ(Px(26, 85), DATA_BACK);
    EXPECT_EQ(Px(40, 30), DATA_BACK);
    EXPECT_EQ(Px(51, 50), SHADOW);  // right edge; the left edge at 21 is not drawn
    EXPECT_EQ(Px(52, 50), TRACK);

    // The swap button sends channel 0 to the lower band and channel 1 to the upper one.
    g_program.modified = false;
    Click(8, 68);
    EXPECT_EQ(g_track_data.tracks[0].swap, 1);
    EXPECT_TRUE(g_program.modified);
    EXPECT_EQ(Px(26, 85), DATA);  // 73 + 12
    EXPECT_EQ(Px(26, 25), DATA);  // 37 - 12
    EXPECT_EQ(Px(26, 49), DATA_BACK);

    // Selected, the clip is drawn through not-xor in the selection colour, without its edges.
    Click(40, 30);
    ASSERT_EQ(g_track_data.sel_track, 0);
    EXPECT_EQ(Px(40, 30), SELECTION);                          // on white: the colour itself
    EXPECT_EQ(Px(26, 85), ~SELECTION & 0xFFFFFF);              // on a black point: its inverse
    EXPECT_EQ(Px(51, 50), TRACK);

    // Scrolled by 200 ms, the clip starts left of the view: drawn from x 21, its waveform moving
    // with the ruler, so x 26 (300 ms) shows cache frame 3 (+6 and -6 px), not frame 1.
    output->View()->left_ms = 200;
    g_track_data.tracks[0].swap = 0;
    g_track_data.sel_track = -1;
    output->RepaintTracks();
    EXPECT_EQ(Px(26, 43), DATA);
    EXPECT_EQ(Px(26, 67), DATA);
    EXPECT_EQ(Px(26, 49), DATA_BACK);
    EXPECT_EQ(Px(22, 30), DATA_BACK);
    EXPECT_EQ(Px(41, 50), SHADOW);  // right edge at (600 - 200) × 0.05 + 21
}

TEST_F(OutputView, ZoomLimitsMenuAndStoredZoom)
{
    Open();
    HMENU menu = GetMenu(frame);
    auto send = [&](UINT command) { SendMessageA(Out(), WM_COMMAND, command, 0); };
    auto grayed = [&](UINT command) {
        output->UpdateZoomMenu(WM_NULL);
        return (GetMenuState(menu, command, MF_BYCOMMAND) & MF_GRAYED) != 0;
    };
    ASSERT_DOUBLE_EQ(output->View()->scale, 0.05);  // no "mg1" yet
    EXPECT_FALSE(grayed(ID_VIEW_OUTPUT_ZOOM_IN));

    const double doubled[] = {0.1, 0.2, 0.4, 0.8, 1.6, 1.6};
    for (double want : doubled) {
        send(ID_VIEW_OUTPUT_ZOOM_IN);
        EXPECT_DOUBLE_EQ(output->View()->scale, want);
    }
    EXPECT_TRUE(grayed(ID_VIEW_OUTPUT_ZOOM_IN));
    EXPECT_FALSE(grayed(ID_VIEW_OUTPUT_ZOOM_OUT));

    // From 0.05 zoom out works sixteen times: 0.05 / 2^15 = 1.5e-6 is still above 1e-6.
    output->View()->scale = 0.05;
    int changes = 0;
    for (int i = 0; i < 20; ++i) {
        const double before = output->View()->scale;
        send(ID_VIEW_OUTPUT_ZOOM_OUT);
        changes += output->View()->scale != before;
    }
    EXPECT_EQ(changes, 16);
    EXPECT_DOUBLE_EQ(output->View()->scale, 0.05 / 65536);
    EXPECT_TRUE(grayed(ID_VIEW_OUTPUT_ZOOM_OUT));

    // Show-all fits the project into the client less 22 px and greys both zoom items; again it
    // goes back. Without clips it does nothing.
    output->View()->scale = 0.05;
    send(ID_VIEW_OUTPUT_SHOW_ALL);
    EXPECT_DOUBLE_EQ(output->View()->scale, 0.05);
    const int32_t source = AddSource(StereoSource());
    Place(0, MakeClip(source, 9400, 0, 600));  // ends at 10000 ms
    ASSERT_EQ(output->View()->length_ms, 10000u);
    send(ID_VIEW_OUTPUT_SHOW_ALL);
    EXPECT_DOUBLE_EQ(output->View()->scale, 378.0 / 10000);
    EXPECT_TRUE(grayed(ID_VIEW_OUTPUT_ZOOM_IN));
    EXPECT_TRUE(grayed(ID_VIEW_OUTPUT_ZOOM_OUT));
    send(ID_VIEW_OUTPUT_ZOOM_IN);
    EXPECT_DOUBLE_EQ(output->View()->scale, 378.0 / 10000);
    send(ID_VIEW_OUTPUT_SHOW_ALL);
    EXPECT_DOUBLE_EQ(output->View()->scale, 0.05);
    EXPECT_DOUBLE_EQ(output->View()->saved_scale, 0.0);
    // Scrolled, it shows all from time 0.
    output->View()->left_ms = 4000;
    send(ID_VIEW_OUTPUT_SHOW_ALL);
    EXPECT_EQ(output->View()->left_ms, 0);
    send(ID_VIEW_OUTPUT_SHOW_ALL);

    // The smallest zoom is stored with six decimals and comes back as 0.000001.
    output->View()->scale = 0.05 / 65536;
    output.reset();
    EXPECT_DOUBLE_EQ(ReadViewZoom(g_program.settings_path, SETTINGS_OUTPUT_ZOOM), 0.000001);
    g_track_data.ClearProject();
    Open();
    EXPECT_DOUBLE_EQ(output->View()->scale, 0.000001);
    EXPECT_EQ(g_track_data.track_count(), 3);
}

TEST_F(OutputView, ScrollRangesFollowTheTracksAndTheContent)
{
    g_program.track_out = 10;
    Open();
    // 10 × 70 + 20 > the client height: one line per track.
    int low = -1;
    int high = -1;
    GetScrollRange(Out(), SB_VERT, &low, &high);
    EXPECT_EQ(high, 9);
    EXPECT_EQ(output->View()->vscroll_step, 1);
    const int page = (Client().bottom - 20) / 70;

    SendMessageA(Out(), WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    EXPECT_EQ(output->View()->top_row, page);
    EXPECT_EQ(GetScrollPos(Out(), SB_VERT), page);
    SendMessageA(Out(), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 7), 0);  // dragging the thumb: nothing yet
    EXPECT_EQ(output->View()->top_row, page);
    SendMessageA(Out(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 7), 0);
    EXPECT_EQ(output->View()->top_row, 7);
    SendMessageA(Out(), WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    EXPECT_EQ(output->View()->top_row, 9);  // held at the last track

    // Without clips horizontal scrolling does nothing.
    SendMessageA(Out(), WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), 0);
    EXPECT_EQ(output->View()->left_ms, 0);

    // All tracks fitting: range 0 .. 0 and top_row 0; content not wider than the window: left_ms 0.
    while (g_track_data.track_count() > 2) g_track_data.tracks.pop_back();
    output->View()->left_ms = 500;
    output->UpdateScrollRanges();
    GetScrollRange(Out(), SB_VERT, &low, &high);
    EXPECT_EQ(high, 0);
    EXPECT_EQ(output->View()->top_row, 0);
    EXPECT_EQ(output->View()->vscroll_step, 0);
    GetScrollRange(Out(), SB_HORZ, &low, &high);
    EXPECT_EQ(high, 0);
    EXPECT_EQ(output->View()->left_ms, 0);
}

// A position that did not come from the bars (a project opened, new, a zoom) shows on both
// thumbs at once.
TEST_F(OutputView, ThumbsFollowAPositionSetOtherThanByTheBars)
{
    g_program.track_out = 10;
    Open();
    const int32_t source = AddSource(StereoSource());
    Place(0, MakeClip(source, 0, 0, 600));
    output->View()->length_ms = 100000;  // 5000 px at 0.05: 5 × 5042 / the client width positions
    output->UpdateScrollRanges();
    int low = 0;
    int high = 0;
    GetScrollRange(Out(), SB_HORZ, &low, &high);
    ASSERT_EQ(high, 65);

    struct {
        const char* label;
        int32_t top_row;
        int32_t left_ms;
        int vertical;
        int horizontal;
    } const cases[] = {
        {"as a project opens", 6, 50000, 6, 32},  // 65 × 50000 / 100000
        {"as a new project starts", 0, 0, 0, 0},
        {"at the end", 9, 100000, 9, 65},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        output->View()->top_row = c.top_row;
        output->View()->left_ms = c.left_ms;
        output->UpdateScrollRanges();
        EXPECT_EQ(GetScrollPos(Out(), SB_VERT), c.vertical);
        EXPECT_EQ(GetScrollPos(Out(), SB_HORZ), c.horizontal);
    }

    // Where the thumb itself was put it stays through a later update (a clip dropped), although
    // the proportion would say one less.
    SendMessageA(Out(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 40), 0);
    output->UpdateScrollRanges();
    EXPECT_EQ(GetScrollPos(Out(), SB_HORZ), 40);

    // Zooming in doubles the range; the thumb stays at the same time, not the same position.
    output->View()->left_ms = 50000;
    output->UpdateScrollRanges();
    SendMessageA(Out(), WM_COMMAND, ID_VIEW_OUTPUT_ZOOM_IN, 0);
    GetScrollRange(Out(), SB_HORZ, &low, &high);
    EXPECT_EQ(output->View()->left_ms, 50000);
    EXPECT_EQ(GetScrollPos(Out(), SB_HORZ), high * 50000 / 100000);
}

TEST_F(OutputView, HorizontalThumbStaysInProportionBeyond32BitProducts)
{
    // A project 20 minutes long at 1.6 px/ms in a client 1000 px wide: 5 × (1200000 × 1.6 + 42)
    // / 1000 = 9600.2 positions, so the range is 0 .. 9600 and hscroll_ms trunc(1200000 /
    // 9600.2) = 124.
    g_program.track_out = 1;
    Open(1004, 204);
    output->View()->scale = 1.6;
    const int32_t source = AddSource(MakeSource(1, 8, 1000, 1000, 1200000, {128, 128, 128}));
    Place(0, MakeClip(source, 0, 0, 1200000));
    ASSERT_EQ(Client().right, 1000);
    ASSERT_EQ(output->View()->length_ms, 1200000u);
    int low = 0;
    int high = 0;
    GetScrollRange(Out(), SB_HORZ, &low, &high);
    ASSERT_EQ(high, 9600);
    ASSERT_EQ(output->View()->hscroll_ms, 124);

    // 1000 pages of 620 ms: left 620000, position 9600 × 620000 / 1200000 = 4960; the product
    // 5.95e9 does not fit in 32 bits.
    for (int i = 0; i < 1000; ++i) SendMessageA(Out(), WM_HSCROLL, MAKEWPARAM(SB_PAGERIGHT, 0), 0);
    EXPECT_EQ(output->View()->left_ms, 620000);
    EXPECT_EQ(GetScrollPos(Out(), SB_HORZ), 4960);
    // One line back: 619876 ms, 4959.008 positions.
    SendMessageA(Out(), WM_HSCROLL, MAKEWPARAM(SB_LINELEFT, 0), 0);
    EXPECT_EQ(output->View()->left_ms, 619876);
    EXPECT_EQ(GetScrollPos(Out(), SB_HORZ), 4959);
    // The thumb released at 9600 puts the view at 9600 × 124 ms.
    SendMessageA(Out(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 9600), 0);
    EXPECT_EQ(output->View()->left_ms, 1190400);
    EXPECT_EQ(GetScrollPos(Out(), SB_HORZ), 9600);
}

TEST_F(OutputView, PositionTextGoesToTheFrame)
{
    g_program.track_out = 10;
    Open();
    const int32_t source = AddSource(StereoSource());
    Place(0, MakeClip(source, 1000, 0, 600));  // x 71 .. 101
    struct {
        const char* label;
        int x;
        int y;
        const char* text;
    } const cases[] = {
        {"over a clip", 71, 50, "Track:0   1.00[s]      (Source:0  take.wav)"},
        {"over track 2", 200, 170, "Track:2   3.58[s]"},         // (200 - 21) / 0.05 = 3580 ms
        {"in the margin the time is held at 0", 0, 50, "Track:0   0.00[s]"},
    };
    // The same under a locale with a decimal comma.
    for (const bool comma : {false, true}) {
        SCOPED_TRACE(comma ? "comma locale" : "C locale");
        if (comma) {
            ASSERT_TRUE(EnterCommaLocale());
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(c.label);
            layer_test::MouseMove(Out(), c.x, c.y);
            layer_test::Pump();
            ASSERT_FALSE(FrameLog().status_texts.empty());
            EXPECT_EQ(FrameLog().status_texts.back(), c.text);
        }
        LeaveCommaLocale();
    }

    // Over the ruler the row is top_row; below the last track it reads track 0.
    SendMessageA(Out(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 8), 0);
    layer_test::MouseMove(Out(), 21, 5);
    layer_test::Pump();
    EXPECT_EQ(FrameLog().status_texts.back(), "Track:8   0.00[s]");
    layer_test::MouseMove(Out(), 21, 20 + 2 * 70 + 5);  // row 10: no such track
    layer_test::Pump();
    EXPECT_EQ(FrameLog().status_texts.back(), "Track:0   0.00[s]");
}

}  // namespace
