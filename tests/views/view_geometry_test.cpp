// Rows, times and sample positions of the views, against hand-computed values.
#include <gtest/gtest.h>

#include "views/view_geometry.h"

namespace {

// Fills the three fields that the conversions under test depend on and leaves the rest of
// VIEW_SCALE at its defaults. `top_row` and `left_ms` are both int32_t, so swapping them in a call
// compiles without complaint.
VIEW_SCALE View(int32_t top_row, int32_t left_ms, double scale)
{
    VIEW_SCALE view;
    view.top_row = top_row;
    view.left_ms = left_ms;
    view.scale = scale;
    return view;
}

TEST(ViewGeometry, RowsAndYCoordinates)
{
    struct {
        const char* label;
        int32_t top_row;
        int y;
        int32_t row_at_y;
    } const cases[] = {
        {"first row starts under the ruler", 0, 20, 0},
        {"last pixel of the first row", 0, 89, 0},
        {"second row", 0, 90, 1},
        {"ruler band gives top_row", 3, 0, 3},
        {"y 19 still top_row", 3, 19, 3},
        // (-49 - 20) / 70 = -69 / 70 = 0 toward zero; (-51 - 20) / 70 = -1.
        {"above the window, within one row", 2, -49, 2},
        {"above the window, beyond one row", 2, -51, 1},
        {"scrolled down", 5, 300, 9},  // (300 - 20) / 70 = 4
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(RowAtY(c.y, View(c.top_row, 0, 0.05)), c.row_at_y);
    }

    // RowTop does not clip: a row scrolled off the top gets a negative y, as -120 shows, and
    // callers have to expect that.
    EXPECT_EQ(RowTop(0, View(0, 0, 0.05)), 20);
    EXPECT_EQ(RowTop(3, View(1, 0, 0.05)), 160);   // 2 × 70 + 20
    EXPECT_EQ(RowTop(0, View(2, 0, 0.05)), -120);  // -2 × 70 + 20
}

TEST(ViewGeometry, SamplesTimesAndX)
{
    // One table serves two conversions. `sample_to_x` includes the scroll offset and the 21 px
    // margin, while `width` has neither, so the scrolled row gives x -29 but still a width of 50.
    // Rate 0 counts as 0 ms instead of dividing by zero.
    struct {
        const char* label;
        int32_t left_ms;
        double scale;
        int64_t rate;
        int64_t samples;
        int32_t sample_to_x;
        int32_t width;
    } const cases[] = {
        // 44100 frames = 1000 ms = 50 px at 0.05.
        {"one second", 0, 0.05, 44100, 44100, 71, 50},
        // 44099 frames = 999 ms: 49.95 px, cut to 70 and 49.
        {"just under a second", 0, 0.05, 44100, 44099, 70, 49},
        // The position is cut to whole milliseconds first: 44 frames = 0 ms.
        {"under a millisecond", 0, 1.0, 44100, 44, 21, 0},
        // (1000 - 2000) × 0.05 + 21 = -29.
        {"scrolled past it", 2000, 0.05, 44100, 44100, -29, 50},
        // (0 - 430) × 0.05 + 21 = -0.5, truncated toward zero.
        {"negative fraction", 430, 0.05, 44100, 0, 0, 0},
        {"rate 0", 0, 0.05, 0, 44100, 21, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const VIEW_SCALE view = View(0, c.left_ms, c.scale);
        EXPECT_EQ(SampleToX(c.samples, view, c.rate), c.sample_to_x);
        EXPECT_EQ(SamplesToWidth(c.samples, view, c.rate), c.width);
    }
}

TEST(ViewGeometry, XToSample)
{
    // The way back keeps fractions of a millisecond: 1 px at scale 2.0 is 0.5 ms and gives 22
    // samples, where cutting to whole milliseconds first would give 0. Points in the margin are
    // not held at 0. A scale of zero or less yields 0 whatever `left_ms` is, hence the 1000 in
    // those rows.
    struct {
        const char* label;
        int32_t left_ms;
        double scale;
        int x;
        int32_t sample;
    } const cases[] = {
        {"data edge", 0, 0.05, 21, 0},
        {"one second in", 0, 0.05, 71, 44100},      // 50 / 0.05 = 1000 ms
        {"scrolled", 1000, 0.05, 21, 44100},
        {"in the margin", 0, 0.05, 20, -882},       // -20 ms × 44.1
        {"half a pixel's time", 0, 2.0, 22, 22},    // 0.5 ms × 44.1 = 22.05
        {"no scale", 1000, 0.0, 71, 0},
        {"negative scale", 1000, -1.0, 71, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(XToSample(c.x, View(0, c.left_ms, c.scale), 44100), c.sample);
    }
}

}  // namespace
