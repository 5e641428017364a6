// Waveforms, the time ruler, clip formats and mix-mode rectangles, checked pixel by pixel in
// memory DCs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "model/track_data.h"
#include "platform/test_hooks.h"
#include "support/comma_locale.h"
#include "view_canvas.h"
#include "ui/ui_helpers.h"
#include "views/view_font.h"
#include "views/view_geometry.h"
#include "views/wave_drawing.h"

namespace {

using POINTS = std::set<std::pair<int, int>>;

constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF FACE = RGB(192, 192, 192);
constexpr COLORREF INK = RGB(10, 20, 30);

class WaveDrawingTest : public ::testing::Test {
protected:
    void SetUp() override { layer_test::EnterTestMode(); }
};

VIEW_SCALE View(int32_t left_ms, double scale)
{
    VIEW_SCALE view;
    view.left_ms = left_ms;
    view.scale = scale;
    return view;
}

// 16-bit stereo at 1000 Hz, one cache frame per 100 frames (5 px apart at 0.05), channel 1 the
// negation of channel 0 so that a swapped band shows. Amplitudes: 32767 → 12, -32768 → -12,
// 16384 → 6, -16384 → -6; the centre lines of row 0 lie at y 37 and 73.
WAVE_ENTRY StereoSource()
{
    return MakeSource(2, 16, 1000, 100, 600,
                      {0, 0, 32767, -32768, -32768, 32767, 16384, -16384, -16384, 16384, 1000, 1000});
}

TEST_F(WaveDrawingTest, SampleAmplitudes)
{
    struct {
        const char* label;
        int bits;
        std::vector<uint8_t> bytes;
        int amplitude;
    } const cases[] = {
        {"8-bit silence", 8, {128}, 0},
        {"8-bit top", 8, {255}, 12},         // 127 / 128 × 12.5 = 12.40
        {"8-bit bottom", 8, {0}, -12},       // -12.5 toward zero
        {"8-bit quarter", 8, {192}, 6},      // 6.25
        {"8-bit low quarter", 8, {64}, -6},
        {"16-bit top", 16, {0xFF, 0x7F}, 12},     // 32767 / 32768 × 12.5 = 12.4996
        {"16-bit bottom", 16, {0x00, 0x80}, -12},
        {"16-bit half", 16, {0x00, 0x40}, 6},     // 16384 → 6.25
        {"16-bit -1", 16, {0xFF, 0xFF}, 0},
        {"24-bit", 24, {0xFF, 0xFF, 0x7F}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(SampleAmplitude(c.bytes.data(), c.bits), c.amplitude);
    }
}

TEST_F(WaveDrawingTest, ClipWaveIsAnchoredAtItsStartInItsBands)
{
    struct {
        const char* label;
        int source;  // 0 stereo, 1 mono, 2 without cache
        int32_t first_frame;
        uint32_t length;
        bool swap;
        int x_to;
        POINTS points;
    } const cases[] = {
        // The clip starts at 180 ms, x 30 = x_from: cache frame 0 falls there and is left out;
        // the last cache frame (frame 5) is never drawn.
        {"whole clip", 0, 0, 600, false, 100,
         {{35, 49}, {35, 61}, {40, 25}, {40, 85}, {45, 43}, {45, 67}, {50, 31}, {50, 79}}},
        {"x_to is exclusive", 0, 0, 600, false, 50,
         {{35, 49}, {35, 61}, {40, 25}, {40, 85}, {45, 43}, {45, 67}}},
        {"swap exchanges the bands", 0, 0, 600, true, 100,
         {{35, 85}, {35, 25}, {40, 61}, {40, 49}, {45, 79}, {45, 31}, {50, 67}, {50, 43}}},
        // First frame 300: the walk starts one cache frame early (frame 2, at x_from).
        {"starts at the frame before its first", 0, 300, 300, false, 100,
         {{35, 43}, {35, 67}, {40, 31}, {40, 79}}},
        // Frames up to 200: the walk ends with cache frame 2 (offset 8 = 200 × 4 / 100).
        {"ends at the frame holding its end", 0, 0, 200, false, 100,
         {{35, 49}, {35, 61}, {40, 25}, {40, 85}}},
        {"mono on a swapped track uses the lower band", 1, 0, 400, true, 100, {{35, 85}, {40, 61}}},
        {"no cache", 2, 0, 400, false, 100, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TRACK_DATA_CLASS model;
        model.sources.push_back(StereoSource());
        model.sources.push_back(MakeSource(1, 16, 1000, 100, 400, {0, 32767, -32768, 0}));
        model.sources.push_back(MakeSource(1, 16, 1000, 100, 400, {}));
        model.tracks.resize(1);
        model.tracks[0].swap = c.swap ? 1 : 0;
        model.tracks[0].clips.push_back(MakeClip(c.source, 180, c.first_frame, c.length));

        VIEW_CANVAS canvas(120, 100, WHITE);
        const VIEW_SCALE view = View(0, 0.05);
        const RECT rect = canvas.rect();
        PCM_FORMAT format;
        ASSERT_TRUE(GetClipFormat(model, 0, 0, &format));
        DrawClipWave(canvas.dc(), model, 0, 0, &view, &rect, &format, 30, c.x_to, INK);
        EXPECT_EQ(canvas.PointsOf(INK), c.points);
    }
}

// A clip shows, wherever the view starts, what its source's own row shows at the same times:
// the sound under each ruler time, not the clip's first frames pushed to the view's left edge.
// Each clip is placed where the cache frame it starts with (the one at or just before its first
// frame) lies in its source, so that the two pictures can be compared; cut clips and a long,
// finely cached source scrolled deep into it (where only the visible frames are walked) included.
TEST_F(WaveDrawingTest, ScrolledClipWaveMovesWithTheRuler)
{
    std::vector<int32_t> noise;
    uint32_t seed = 12345;
    for (int i = 0; i < 10000; ++i) {
        seed = seed * 1103515245u + 12345u;
        noise.push_back(static_cast<int32_t>((seed >> 16) & 0xFF));
    }
    struct {
        const char* label;
        WAVE_ENTRY source;
        double scale;
        int32_t left_ms;
        int32_t pos_ms;
        int32_t first_frame;
        uint32_t length;
    } const cases[] = {
        {"unscrolled", StereoSource(), 0.05, 0, 0, 0, 600},
        {"by one cache frame", StereoSource(), 0.05, 100, 0, 0, 600},
        {"by two", StereoSource(), 0.05, 200, 0, 0, 600},
        {"between frames", StereoSource(), 0.05, 250, 0, 0, 600},
        {"to the last frames", StereoSource(), 0.05, 350, 0, 0, 600},
        {"a cut clip", StereoSource(), 0.05, 250, 100, 200, 300},
        {"deep into a long source", MakeSource(1, 8, 1000, 2, 20000, noise), 0.5, 15001, 0, 0, 20000},
        {"a long cut clip", MakeSource(1, 8, 1000, 2, 20000, noise), 0.5, 9001, 6000, 6001, 8000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TRACK_DATA_CLASS model;
        model.sources.push_back(c.source);
        model.tracks.resize(1);
        model.tracks[0].clips.push_back(MakeClip(0, c.pos_ms, c.first_frame, c.length));
        const VIEW_SCALE view = View(c.left_ms, c.scale);
        const int x_from = std::max(MsToX(c.pos_ms, view), LEFT_MARGIN);
        const int x_to = std::min(MsToX(c.pos_ms + static_cast<int64_t>(c.length), view), 400);

        VIEW_CANVAS expected(400, 100, WHITE);
        const RECT band{x_from + 1, 0, x_to, 100};
        const RECT all = expected.rect();
        DrawSourceWave(expected.dc(), model, 0, &view, &all, INK);
        POINTS want;
        for (const auto& p : expected.PointsOf(INK))
            if (p.first > x_from && p.first < x_to) want.insert(p);

        VIEW_CANVAS canvas(400, 100, WHITE);
        PCM_FORMAT format;
        ASSERT_TRUE(GetClipFormat(model, 0, 0, &format));
        DrawClipWave(canvas.dc(), model, 0, 0, &view, &band, &format, x_from, x_to, INK);
        EXPECT_FALSE(want.empty());
        EXPECT_EQ(canvas.PointsOf(INK), want);
    }
}

// Zoomed out, a clip's columns come from masks worked out once per overview (a slot whose
// overview is named by a serial); the picture is the one walking every frame draws (serial 0).
TEST_F(WaveDrawingTest, ZoomedOutClipWaveFromColumnMasksIsThePictureOfEveryFrame)
{
    uint32_t seed = 777;
    auto noise = [&](int bits) {
        seed = seed * 1103515245u + 12345u;
        const int32_t r = static_cast<int32_t>((seed >> 8) & 0xFFFF);
        return bits == 8 ? (r & 0xFF) : r - 32768;
    };
    struct {
        const char* label;
        uint16_t channels;
        uint16_t bits;
        double scale;
        int32_t left_ms;
        int32_t pos_ms;
        int32_t first_frame;
        uint32_t length;
        bool swap;
        int x_from;
        int x_to;
    } const cases[] = {
        {"16-bit stereo, whole source", 2, 16, 0.0009, 0, 0, 0, 400000, false, 21, 400},
        {"16-bit stereo swapped", 2, 16, 0.0009, 0, 30, 0, 400000, true, 21, 400},
        {"8-bit mono, a cut clip", 1, 8, 0.0021, 0, 700, 13337, 250000, false, 21, 400},
        {"scrolled into the clip", 2, 16, 0.004, 31000, 1000, 500, 390000, false, 21, 380},
        {"a few frames a column", 2, 16, 0.03, 0, 0, 0, 400000, false, 21, 400},
        {"narrow window of the clip", 1, 16, 0.0007, 0, 0, 0, 400000, false, 30, 51},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<int32_t> cache;
        for (int i = 0; i < 20000 * c.channels; ++i) cache.push_back(noise(c.bits));
        // 20 source frames a cache frame, 8000 Hz: 400000 frames, 50 s.
        TRACK_DATA_CLASS model;
        model.sources.push_back(MakeSource(c.channels, c.bits, 8000, 20, 400000, cache));
        model.tracks.resize(1);
        model.tracks[0].swap = c.swap ? 1 : 0;
        model.tracks[0].clips.push_back(MakeClip(0, c.pos_ms, c.first_frame, c.length));
        const VIEW_SCALE view = View(c.left_ms, c.scale);
        PCM_FORMAT format;
        ASSERT_TRUE(GetClipFormat(model, 0, 0, &format));
        const RECT band{0, 0, 400, 100};

        VIEW_CANVAS walked(400, 100, WHITE);
        DrawClipWave(walked.dc(), model, 0, 0, &view, &band, &format, c.x_from, c.x_to, INK);
        model.sources[0].overview_serial = NextOverviewSerial();
        VIEW_CANVAS masked(400, 100, WHITE);
        DrawClipWave(masked.dc(), model, 0, 0, &view, &band, &format, c.x_from, c.x_to, INK);
        // Twice: the second time from the masks kept.
        VIEW_CANVAS again(400, 100, WHITE);
        DrawClipWave(again.dc(), model, 0, 0, &view, &band, &format, c.x_from, c.x_to, INK);
        EXPECT_FALSE(walked.PointsOf(INK).empty());
        EXPECT_TRUE(masked.Pixels() == walked.Pixels());
        EXPECT_TRUE(again.Pixels() == walked.Pixels());
    }
}

TEST_F(WaveDrawingTest, SourceWaveFollowsTheViewAndStopsAtTheRectangle)
{
    struct {
        const char* label;
        int32_t left_ms;
        RECT rect;
        POINTS points;
    } const cases[] = {
        // Cache frame k holds frame 100 k = 100 k ms: x = 21 + 5 k, drawn only right of 21.
        {"from the start", 0, {0, 0, 100, 100},
         {{26, 49}, {26, 61}, {31, 25}, {31, 85}, {36, 43}, {36, 67}, {41, 31}, {41, 79}}},
        // From 200 ms: frame 1 (x 16) and frame 2 (x 21) are passed over.
        {"scrolled by 200 ms", 200, {0, 0, 100, 100}, {{26, 43}, {26, 67}, {31, 31}, {31, 79}}},
        // Right edge 31 is 200 ms: the walk ends with cache frame 2.
        {"narrow rectangle", 0, {0, 0, 31, 100}, {{26, 49}, {26, 61}, {31, 25}, {31, 85}}},
        {"left of the view past the source", 700, {0, 0, 100, 100}, {}},
        {"row below the rectangle", 0, {0, 0, 100, 10}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TRACK_DATA_CLASS model;
        model.sources.push_back(StereoSource());
        VIEW_CANVAS canvas(120, 100, WHITE);
        const VIEW_SCALE view = View(c.left_ms, 0.05);
        DrawSourceWave(canvas.dc(), model, 0, &view, &c.rect, INK);
        EXPECT_EQ(canvas.PointsOf(INK), c.points);
    }
}

struct TICK {
    int x;
    int height;
};
struct LABEL {
    int x;
    const char* text;
};

// What the ruler should look like, drawn with the plain primitives: a tick is a column of pixels
// from y 0, a label the text with its cell's top-left at (x + 1, 7).
void DrawExpectedRuler(const VIEW_CANVAS& canvas, const std::vector<TICK>& ticks, const std::vector<LABEL>& labels)
{
    for (const TICK& t : ticks)
        for (int y = 0; y < t.height; ++y) SetPixel(canvas.dc(), t.x, y, RGB(0, 0, 0));
    HFONT font = MakeFont(VIEW_FONT_HEIGHT, false, false, VIEW_FONT_FACE);
    HGDIOBJ old = SelectObject(canvas.dc(), font);
    SetBkMode(canvas.dc(), TRANSPARENT);
    SetTextColor(canvas.dc(), RGB(0, 0, 0));
    for (const LABEL& l : labels) TextOutA(canvas.dc(), l.x + 1, 7, l.text, static_cast<int>(strlen(l.text)));
    SelectObject(canvas.dc(), old);
    DeleteObject(font);
}

TEST_F(WaveDrawingTest, RulerPicksTheFinestReadableStep)
{
    // Client right 821: 800 px of data. At 0.05 that is 16000 ms, at 0.5 1600 ms; in both the
    // chosen ticks lie 50 px apart (1000 ms and 100 ms), majors at 0 and 10 steps, all labelled.
    const char* seconds[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"};
    const char* tenths[] = {"0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7",
                            "0.8", "0.9", "1", "1.1", "1.2", "1.3", "1.4", "1.5"};
    struct {
        const char* label;
        double scale;
        const char** texts;
    } const cases[] = {
        {"16000 ms span", 0.05, seconds},
        {"1600 ms span", 0.5, tenths},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<TICK> ticks;
        std::vector<LABEL> labels;
        for (int k = 0; k < 16; ++k) {
            ticks.push_back({21 + 50 * k, k % 10 == 0 ? 5 : 3});
            labels.push_back({21 + 50 * k, c.texts[k]});
        }
        VIEW_CANVAS expected(830, 20, FACE);
        DrawExpectedRuler(expected, ticks, labels);

        VIEW_CANVAS canvas(830, 20, FACE);
        const VIEW_SCALE view = View(0, c.scale);
        const RECT client{0, 0, 821, 300};
        DrawTimeRuler(canvas.dc(), &view, &client, RGB(0, 0, 0));
        EXPECT_EQ(canvas.Pixels(), expected.Pixels());
    }
}

TEST_F(WaveDrawingTest, RulerLabelTexts)
{
    // 400 px at 0.4 is 1000 ms: 10 ms ticks would be 4 px apart, so the step is 100 ms (40 px,
    // each labelled). 200 px at 4.0 is 50 ms: the step is 10 ms (40 px).
    struct {
        const char* label;
        int32_t left_ms;
        double scale;
        int right;
        const char* text;
    } const cases[] = {
        {"whole second", 2000, 0.4, 421, "2"},
        {"tenths", 2500, 0.4, 421, "2.5"},
        {"one tenth", 2100, 0.4, 421, "2.1"},
        {"hundredths", 2010, 4.0, 221, "2.01"},
    };
    // The same under a locale with a decimal comma.
    for (const bool comma : {false, true}) {
        SCOPED_TRACE(comma ? "comma locale" : "C locale");
        for (const auto& c : cases) {
            SCOPED_TRACE(c.label);
            VIEW_CANVAS expected(c.right, 20, FACE);
            DrawExpectedRuler(expected, {}, {{21, c.text}});
            VIEW_CANVAS canvas(c.right, 20, FACE);
            const VIEW_SCALE view = View(c.left_ms, c.scale);
            const RECT client{0, 0, c.right, 300};
            if (comma) {
                ASSERT_TRUE(EnterCommaLocale());
            }
            DrawTimeRuler(canvas.dc(), &view, &client, RGB(0, 0, 0));
            LeaveCommaLocale();
            // The first label's cell, up to the next tick at x 61.
            for (int y = 5; y < 20; ++y)
                for (int x = 22; x < 61; ++x) ASSERT_EQ(canvas.At(x, y), expected.At(x, y)) << x << "," << y;
        }
    }
}

TEST_F(WaveDrawingTest, RulerNeedsRoomRightOfTheMargin)
{
    for (int right : {21, 10}) {
        VIEW_CANVAS canvas(40, 20, FACE);
        const VIEW_SCALE view = View(0, 0.05);
        const RECT client{0, 0, right, 300};
        DrawTimeRuler(canvas.dc(), &view, &client, RGB(0, 0, 0));
        EXPECT_TRUE(canvas.PointsOf(RGB(0, 0, 0)).empty()) << right;
    }
}

TEST_F(WaveDrawingTest, ClipFormatNeedsAClipOfAValidSource)
{
    TRACK_DATA_CLASS model;
    model.sources.push_back(StereoSource());
    model.tracks.resize(2);
    model.tracks[0].clips.push_back(MakeClip(0, 0, 0, 10));
    model.tracks[0].clips.push_back(MakeClip(1, 0, 0, 10));
    model.tracks[0].clips.push_back(MakeClip(-1, 0, 0, 10));
    struct {
        const char* label;
        int32_t track;
        int32_t clip;
        bool found;
    } const cases[] = {
        {"valid", 0, 0, true},
        {"source past the slots", 0, 1, false},
        {"negative source", 0, 2, false},
        {"clip past the list", 0, 3, false},
        {"negative clip", 0, -1, false},
        {"track without clips", 1, 0, false},
        {"track past the tracks", 2, 0, false},
        {"negative track", -1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PCM_FORMAT format;
        EXPECT_EQ(GetClipFormat(model, c.track, c.clip, &format), c.found);
        if (c.found) {
            EXPECT_EQ(format.sample_rate, 1000u);
            EXPECT_EQ(format.channels, 2);
        }
    }
    EXPECT_FALSE(GetClipFormat(model, 0, 0, nullptr));
}

TEST_F(WaveDrawingTest, NotXorRectangleTouchesEachPixelOnceAndRestoresTheDc)
{
    VIEW_CANVAS canvas(12, 10, WHITE);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) SetPixel(canvas.dc(), x, y, RGB(x * 20, y * 25, 7));
    const std::vector<COLORREF> before = canvas.Pixels();
    const COLORREF selection = RGB(0, 255, 64);
    const RECT rect{2, 3, 9, 8};

    DrawMixRect(canvas.dc(), rect, selection, R2_NOTXORPEN);
    EXPECT_EQ(GetROP2(canvas.dc()), R2_COPYPEN);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 12; ++x) {
            const COLORREF old = RGB(x * 20, y * 25, 7);
            const bool inside = x >= 2 && x < 9 && y >= 3 && y < 8;  // right and bottom left out
            const COLORREF want = inside ? (~(selection ^ old) & 0xFFFFFF) : old;
            ASSERT_EQ(canvas.At(x, y), want) << x << "," << y;
        }
    }
    DrawMixRect(canvas.dc(), rect, selection, R2_NOTXORPEN);
    EXPECT_EQ(canvas.Pixels(), before);

    // The DC's own pen and brush are back: a plain rectangle is drawn black on white.
    Rectangle(canvas.dc(), 0, 0, 3, 3);
    EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(1, 1), RGB(255, 255, 255));
}

}  // namespace
