// Waveforms drawn from peak summaries: each column the extremes of the frames it covers, in
// both panes, at every zoom past a frame per column; closer in, the samples as before.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "model/peak_summary.h"
#include "model/track_data.h"
#include "platform/test_hooks.h"
#include "view_canvas.h"
#include "views/view_geometry.h"
#include "views/wave_drawing.h"

namespace {

constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF INK = RGB(10, 20, 30);
constexpr int UPPER = 20 + 17;  // row 0's band centres
constexpr int LOWER = 20 + 53;

// A minute of a full-scale 440 Hz tone at 44100 Hz, stereo, channel 1 at half level, with a
// strided overview whose step (882) is two periods plus a little: drawn from its overview alone
// the tone shows beats that are not in the sound.
WAVE_ENTRY ToneSource(bool with_peaks)
{
    const int64_t frames = 44100 * 60;
    std::vector<int16_t> samples(static_cast<size_t>(frames * 2));
    for (int64_t f = 0; f < frames; ++f) {
        const double v = std::sin(2.0 * M_PI * 440.0 * static_cast<double>(f) / 44100.0);
        samples[static_cast<size_t>(2 * f)] = static_cast<int16_t>(std::lround(v * 32767.0));
        samples[static_cast<size_t>(2 * f + 1)] = static_cast<int16_t>(std::lround(v * 16383.0));
    }
    std::vector<int32_t> overview;
    for (int64_t f = 0; f < frames; f += 882) {
        overview.push_back(samples[static_cast<size_t>(2 * f)]);
        overview.push_back(samples[static_cast<size_t>(2 * f + 1)]);
    }
    WAVE_ENTRY source = MakeSource(2, 16, 44100, 882, static_cast<int32_t>(frames), overview);
    if (with_peaks) {
        PEAK_BUILDER builder(source.format, frames);
        builder.Add(reinterpret_cast<const uint8_t*>(samples.data()), frames);
        source.peaks = builder.Finish();
    }
    return source;
}

// The columns x0 .. x1 - 1 in which every pixel of the band from centre - reach to centre + reach
// is ink.
int SolidColumns(const VIEW_CANVAS& canvas, int x0, int x1, int centre, int reach)
{
    int solid = 0;
    for (int x = x0; x < x1; ++x) {
        bool all = true;
        for (int y = centre - reach; y <= centre + reach; ++y) all = all && canvas.At(x, y) == INK;
        solid += all;
    }
    return solid;
}

class PeakDrawingTest : public ::testing::Test {
protected:
    void SetUp() override { layer_test::EnterTestMode(); }
    TRACK_DATA_CLASS model;
};

TEST_F(PeakDrawingTest, ToneIsASolidBandInBothPanesWhereTheOverviewAloneShowsBeats)
{
    for (const bool with_peaks : {false, true}) {
        SCOPED_TRACE(with_peaks ? "peaks" : "overview only");
        model.ClearProject();
        model.sources.push_back(ToneSource(with_peaks));
        model.AddTrack();
        CLIP_ENTRY clip = MakeClip(0, 0, 0, 44100 * 60);
        ASSERT_TRUE(model.AddClip(0, &clip));
        PCM_FORMAT format;
        ASSERT_TRUE(GetClipFormat(model, 0, 0, &format));
        for (double scale : {0.05, 0.4, 0.01}) {
            SCOPED_TRACE(scale);
            VIEW_SCALE view;
            view.scale = scale;
            const int right = 421;
            VIEW_CANVAS source_canvas(right, 100, WHITE);
            const RECT rect{0, 0, right, 100};
            DrawSourceWave(source_canvas.dc(), model, 0, &view, &rect, INK);
            VIEW_CANVAS clip_canvas(right, 100, WHITE);
            DrawClipWave(clip_canvas.dc(), model, 0, 0, &view, &rect, &format, 21, right, INK);
            for (const VIEW_CANVAS* canvas : {&source_canvas, &clip_canvas}) {
                // Channel 0 fills -12 .. 12, channel 1 (half level) -6 .. 6, in every column.
                const int upper = SolidColumns(*canvas, 22, right, UPPER, 12);
                const int lower = SolidColumns(*canvas, 22, right, LOWER, 6);
                if (with_peaks) {
                    EXPECT_EQ(upper, right - 22);
                    EXPECT_EQ(lower, right - 22);
                    EXPECT_EQ(canvas->At(30, LOWER + 7), WHITE);  // nothing beyond the half level
                } else {
                    EXPECT_LT(upper, (right - 22) / 2);
                }
            }
        }
    }
}

TEST_F(PeakDrawingTest, ColumnsShowTheExtremesOfTheirFramesAndCloseInTheSamplesAsBefore)
{
    // 1000 Hz mono: silence with one full-scale spike at frame 5000 (5 s); 100 frames a column
    // at 0.01 px/ms.
    const int64_t frames = 10000;
    std::vector<int16_t> samples(static_cast<size_t>(frames), 0);
    samples[5000] = -32768;
    WAVE_ENTRY source = MakeSource(1, 16, 1000, 1000, static_cast<int32_t>(frames), std::vector<int32_t>(10, 0));
    PEAK_BUILDER builder(source.format, frames);
    builder.Add(reinterpret_cast<const uint8_t*>(samples.data()), frames);
    source.peaks = builder.Finish();
    model.sources.push_back(source);
    model.AddTrack();
    CLIP_ENTRY clip = MakeClip(0, 0, 0, static_cast<uint32_t>(frames));
    ASSERT_TRUE(model.AddClip(0, &clip));
    PCM_FORMAT format;
    ASSERT_TRUE(GetClipFormat(model, 0, 0, &format));

    VIEW_SCALE view;
    view.scale = 0.01;
    VIEW_CANVAS canvas(200, 100, WHITE);
    const RECT rect{0, 0, 200, 100};
    DrawClipWave(canvas.dc(), model, 0, 0, &view, &rect, &format, 21, 200, INK);
    // The spike's column (21 + 5000 × 0.01 = 71) reaches the top of the band; the strided
    // overview (every 1000th frame) never held it.
    EXPECT_EQ(canvas.At(71, UPPER - 12), INK);
    EXPECT_EQ(canvas.At(71, UPPER), INK);
    EXPECT_EQ(canvas.At(60, UPPER - 12), WHITE);
    EXPECT_EQ(canvas.At(60, UPPER), INK);  // silence: the centre line

    // At 1 px/ms a column is one frame: the overview's samples as before, not the summary.
    view.scale = 1.0;
    VIEW_CANVAS close(200, 100, WHITE);
    DrawSourceWave(close.dc(), model, 0, &view, &rect, INK);
    int ink = 0;
    for (int x = 22; x < 200; ++x) ink += close.At(x, UPPER) == INK;
    EXPECT_EQ(ink, 0);  // frame 1000 lies at x 1021, off the canvas; only frame 0 at x 21 (not drawn)
}

}  // namespace
