// What the output pane draws over clips so the picture tells what will be heard: envelope lines,
// muted tracks, source names; the header buttons' tips and help; the position text after the view
// moves under a resting pointer.
#include "output_fixture.h"

#include <string>

#include "platform/toolbar.h"
#include "views/clip_overlay.h"
#include "views/source_names.h"

namespace {

using ClipOverlay = OutputWindowTest;

// 16-bit stereo at 1000 Hz, 6 s: x 21 .. 321 at 0.05; an overview of silence.
WAVE_ENTRY LongSource()
{
    return MakeSource(2, 16, 1000, 1000, 6000, std::vector<int32_t>(14, 0));
}

std::string TipText(HWND tooltip, UINT_PTR id, HWND window)
{
    char text[80] = {};
    TOOLINFOA info;
    info.hwnd = window;
    info.uId = id;
    info.lpszText = text;
    SendMessageA(tooltip, TTM_GETTEXTA, 0, reinterpret_cast<LPARAM>(&info));
    return text;
}

TEST_F(ClipOverlay, FadeOutFallsMutedTrackDimsNameSitsBetweenTheBands)
{
    Open();
    const int32_t source = AddSource(LongSource());
    CLIP_ENTRY clip = MakeClip(source, 0, 0, 6000);
    Place(0, clip);
    Place(1, clip);
    // A fade-out on channel 0 of track 0's clip; channel 1 stays at unity and shows no line.
    VOLUME_CURVE& fade = g_track_data.tracks[0].clips[0].curve[0];
    fade.count = 2;
    fade.points[0] = CURVE_POINT{0, 100};
    fade.points[1] = CURVE_POINT{500, 0};
    g_track_data.tracks[1].mute = 1;
    output->RepaintTracks();

    const COLORREF line = ContrastColour(DATA_BACK, DATA);
    ASSERT_NE(line, DATA_BACK);
    ASSERT_NE(line, DATA);
    // Upper half y 21 .. 54: 100 % a third up (54 - 33 × 100 / 300 = 43) at the clip's start,
    // 0 % on the bottom at its end.
    EXPECT_EQ(Px(22, 43), line);
    EXPECT_EQ(Px(319, 54), line);
    // Falling all the way: one line pixel in every column between.
    for (int x = 22; x < 321; ++x) {
        int found = 0;
        for (int y = 21; y <= 54; ++y) found += Px(x, y) == line;
        EXPECT_GE(found, 1) << x;
    }
    int lower = 0;
    for (int x = 22; x < 321; ++x)
        for (int y = 56; y < 89; ++y) lower += Px(x, y) == line;
    EXPECT_EQ(lower, 0);

    // The muted track's clip: fill halfway to the track colour.
    EXPECT_EQ(Px(200, 100), BlendColour(DATA_BACK, TRACK));
    EXPECT_NE(Px(200, 100), DATA_BACK);

    // "take.wav" in the waveform colour between the bands, y 50 .. 59.
    int ink = 0;
    for (int y = 50; y < 60; ++y)
        for (int x = 23; x < 80; ++x) ink += Px(x, y) == DATA;
    EXPECT_GT(ink, 10);
}

TEST_F(ClipOverlay, ContrastShowsOnEveryPalette)
{
    const COLORREF palettes[][2] = {{RGB(255, 255, 255), RGB(0, 0, 0)},   {RGB(0, 0, 0), RGB(255, 255, 255)},
                                    {RGB(255, 128, 0), RGB(0, 0, 255)},   {RGB(128, 128, 128), RGB(127, 127, 127)},
                                    {RGB(255, 255, 0), RGB(255, 0, 255)}, {RGB(0, 0, 255), RGB(0, 0, 0)}};
    for (const auto& p : palettes) {
        const COLORREF c = ContrastColour(p[0], p[1]);
        for (COLORREF other : {p[0], p[1]}) {
            const int dr = int(c & 0xFF) - int(other & 0xFF);
            const int dg = int((c >> 8) & 0xFF) - int((other >> 8) & 0xFF);
            const int db = int((c >> 16) & 0xFF) - int((other >> 16) & 0xFF);
            EXPECT_GT(dr * dr + dg * dg + db * db, 120 * 120) << std::hex << p[0] << " " << p[1];
        }
    }
}

TEST_F(ClipOverlay, EnvelopeBandsAndUnityCurves)
{
    struct {
        int32_t level;
        int channel;
        bool swap;
        int y;
    } const cases[] = {
        {0, 0, false, 34},   {300, 0, false, 1},  {900, 0, false, 1}, {-5, 0, false, 34},
        {100, 0, false, 23}, {0, 1, false, 68},   {300, 1, false, 36}, {0, 0, true, 68},
        {300, 1, true, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(EnvelopeY(c.level, c.channel, c.swap, 0), c.y) << c.level;

    VOLUME_CURVE curve;
    EXPECT_TRUE(CurveIsUnity(curve));  // no points
    curve.count = 2;
    curve.points[0] = CURVE_POINT{0, 100};
    curve.points[1] = CURVE_POINT{500, 100};
    EXPECT_TRUE(CurveIsUnity(curve));
    curve.points[1].level = 99;
    EXPECT_FALSE(CurveIsUnity(curve));
    for (CURVE_POINT& p : curve.points) p.level = 100;
    curve.count = 1000;  // from a damaged file: only the 20 places are read
    EXPECT_TRUE(CurveIsUnity(curve));
}

TEST_F(ClipOverlay, HeaderButtonsHaveTipsAndStatusHelp)
{
    Open();
    HWND tip = output->HeaderTooltip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(TipText(tip, 1, Out()), "ﾁｬﾝﾈﾙを入れ替えます");
    EXPECT_EQ(TipText(tip, 2, Out()), "ﾄﾗｯｸをﾐｭｰﾄします");

    // Track 0's swap button spans y 63 .. 73, its mute button 75 .. 85.
    layer_test::MouseMove(Out(), 8, 68);
    layer_test::Pump();
    ASSERT_FALSE(FrameLog().menu_selects.empty());
    EXPECT_EQ(FrameLog().menu_selects.back(), MAKEWPARAM(ID_HELP_HEADER_SWAP, 0x0008));
    layer_test::MouseMove(Out(), 9, 150);  // track 1's mute button
    layer_test::Pump();
    EXPECT_EQ(FrameLog().menu_selects.back(), MAKEWPARAM(ID_HELP_HEADER_MUTE, 0x0008));
    const size_t shown = FrameLog().menu_selects.size();
    layer_test::MouseMove(Out(), 10, 151);  // within the same button: painted once
    layer_test::Pump();
    EXPECT_EQ(FrameLog().menu_selects.size(), shown);
    // No position text meanwhile: it would repaint the bar over the help.
    const size_t texts = FrameLog().status_texts.size();
    layer_test::MouseMove(Out(), 9, 152);
    layer_test::Pump();
    EXPECT_EQ(FrameLog().status_texts.size(), texts);
    layer_test::MouseMove(Out(), 200, 150);  // off the buttons: the bar is restored
    layer_test::Pump();
    EXPECT_EQ(FrameLog().menu_selects.back(), MAKEWPARAM(0, 0x0800));
    EXPECT_EQ(FrameLog().status_texts.size(), texts + 1);
}

TEST_F(ClipOverlay, PositionTextFollowsAZoomUnderARestingPointer)
{
    Open();
    Place(0, MakeClip(AddSource(LongSource()), 0, 0, 6000));
    layer_test::MouseMove(Out(), 121, 50);
    layer_test::Pump();
    ASSERT_FALSE(FrameLog().status_texts.empty());
    EXPECT_EQ(FrameLog().status_texts.back().substr(0, 17), "Track:0   2.00[s]");
    SendMessageA(Out(), WM_COMMAND, ID_VIEW_OUTPUT_ZOOM_IN, 0);
    EXPECT_EQ(FrameLog().status_texts.back().substr(0, 17), "Track:0   1.00[s]");
    layer_test::MouseWheel(Out(), 121, 50, WHEEL_DELTA, true);  // sideways: time moves on
    layer_test::Pump();
    EXPECT_NE(FrameLog().status_texts.back().substr(0, 17), "Track:0   1.00[s]");
}

TEST(SourceNames, LengthRateAndDescription)
{
    struct {
        int64_t ms;
        const char* text;
    } const lengths[] = {{0, "0:00.0"}, {83499, "1:23.4"}, {599999, "9:59.9"}, {3723000, "1:02:03.0"}, {-5, "0:00.0"}};
    for (const auto& c : lengths) EXPECT_EQ(FormatSourceLength(c.ms), c.text);
    struct {
        uint32_t rate;
        const char* text;
    } const rates[] = {{44100, "44.1 kHz"}, {48000, "48 kHz"}, {22050, "22.05 kHz"}, {11025, "11.025 kHz"}, {8000, "8 kHz"}};
    for (const auto& c : rates) EXPECT_EQ(FormatRateKhz(c.rate), c.text);

    WAVE_ENTRY source = MakeSource(2, 16, 44100, 1, 44100 * 83 + 17640, {});
    source.path = "C:\\take\\take.wav";
    EXPECT_EQ(SourceDescription(source), "take.wav 1:23.4 44.1 kHz 2 ch 16 bit");
    EXPECT_EQ(SourceDescription(WAVE_ENTRY{}), "");
}

}  // namespace
