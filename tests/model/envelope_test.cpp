/*
 * Checks the volume envelope arithmetic: CurveStep maps a frame to one of 500 positions along a
 * clip, CurveLevel interpolates a level in percent there, and CurveGain joins the two and divides
 * by 100. The tables pin the integer details, such as truncation towards zero, clamping at both
 * ends and 32-bit wrap-around, because the audible result depends on them. Curves are built with
 * counts that may disagree with their points, as a damaged project could hold, and a position
 * without a segment must give unity gain.
 */
#include "model/envelope.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>

namespace {

constexpr int32_t I32_MAX = std::numeric_limits<int32_t>::max();
constexpr int32_t I32_MIN = std::numeric_limits<int32_t>::min();

// Keeps the stored count apart from the points written, so tests can use zero, negative or
// oversized counts. The list itself must fit in CURVE_MAX_POINTS places.
VOLUME_CURVE CurveWithCount(std::initializer_list<CURVE_POINT> points, int32_t count)
{
    VOLUME_CURVE c;
    int32_t i = 0;
    for (const CURVE_POINT& p : points) c.points[i++] = p;
    c.count = count;
    return c;
}

VOLUME_CURVE Curve(std::initializer_list<CURVE_POINT> points)
{
    return CurveWithCount(points, static_cast<int32_t>(points.size()));
}

// Goes through ResetCurve, so the unity-gain tests check the curve that a reset really produces.
VOLUME_CURVE DefaultCurve()
{
    VOLUME_CURVE c;
    ResetCurve(&c);
    return c;
}

// Twenty points 0, 10, … 190, all at 50 %, so nothing covers steps past 190.
VOLUME_CURVE TwentyPoints(int32_t count)
{
    VOLUME_CURVE c;
    for (int32_t i = 0; i < CURVE_MAX_POINTS; ++i) c.points[i] = {i * 10, 50};
    c.count = count;
    return c;
}

TEST(CurveGain, Table)
{
    const VOLUME_CURVE vee = Curve({{0, 100}, {250, 0}, {500, 100}});
    const VOLUME_CURVE ramp = Curve({{0, 40}, {500, 100}});
    struct Row {
        const char* label;
        VOLUME_CURVE curve;
        uint32_t length;
        int32_t first_frame;
        int64_t frame;
        double expected;
    };
    // For each row, the frame becomes a step x, the first segment containing x supplies the level
    // as start + (x − start position) × level difference / span, and the result is divided by 100.
    // Integer division drops fractions, which is why 99.6 % is expected as 0.99.
    const Row rows[] = {
        {"default, first frame", DefaultCurve(), 1000, 0, 0, 1.0},
        {"default, last frame", DefaultCurve(), 1000, 0, 999, 1.0},
        {"vee at 0", vee, 1000, 0, 0, 1.0},
        {"vee at 250 (x 125)", vee, 1000, 0, 250, 0.5},    // 100 + 125 × −100 / 250 = 50
        {"vee at 500 (x 250)", vee, 1000, 0, 500, 0.0},    // end of the first segment
        {"vee at 999 (x 499)", vee, 1000, 0, 999, 0.99},   // 0 + 249 × 100 / 250 = 99.6
        {"vee offset by first_frame", vee, 1000, 2000, 2250, 0.5},
        // 100 + 1 × (−50) / 3: −50 / 3 truncates to −16, not −17, so 84.
        {"84 % step", Curve({{0, 100}, {3, 50}, {500, 50}}), 500, 0, 1, 0.84},
        {"length 0 takes first level", Curve({{0, 70}, {500, 10}}), 0, 0, 123456, 0.70},
        {"length 0, frame before", Curve({{0, 70}, {500, 10}}), 0, 50, -9, 0.70},
        {"before first frame", ramp, 1000, 100, 0, 0.40},
        {"last frame", ramp, 1000, 100, 1099, 0.99},       // 40 + 499 × 60 / 500 = 99.88
        {"at first + length", ramp, 1000, 100, 1100, 0.99},
        {"far past the end", ramp, 1000, 100, 5000000000LL, 0.99},
        {"count 1", Curve({{0, 30}}), 1000, 0, 500, 1.0},
        {"count 0", CurveWithCount({{0, 30}, {500, 30}}, 0), 1000, 0, 500, 1.0},
        {"negative count", CurveWithCount({{0, 30}, {500, 30}}, -3), 1000, 0, 500, 1.0},
        {"past the last point", Curve({{0, 30}, {200, 30}}), 500, 0, 300, 1.0},
        {"count above 20, inside", TwentyPoints(1000), 500, 0, 95, 0.5},
        {"count above 20, beyond the 20 places", TwentyPoints(1000), 500, 0, 300, 1.0},
        {"two points at 0, x 0", Curve({{0, 30}, {0, 60}, {500, 100}}), 500, 0, 0, 0.30},
        {"two points at 0, x 1", Curve({{0, 30}, {0, 60}, {500, 100}}), 500, 0, 1, 0.60},
        // Level difference −2^32 + 1 wraps to 1; 250 × 1 / 500 = 0, so the first level stays.
        {"extreme levels", Curve({{0, I32_MAX}, {500, I32_MIN}}), 500, 0, 250, 21474836.47},
        // 499 × 2000000000 = 998000000000, which wraps to 1567587328; / 500 = 3135174.
        {"product wraps", Curve({{0, 0}, {500, 2000000000}}), 500, 0, 499, 31351.74},
        // From I32_MIN to I32_MAX: the step wraps to I32_MIN, the span to −1, and
        // I32_MIN / −1 wraps back to I32_MIN.
        {"quotient wraps", Curve({{0, 0}, {I32_MIN, 0}, {I32_MAX, 1}}), 500, 0, 0, -21474836.48},
    };
    // Compares within a few units in the last place, enough for decimal constants such as 0.84;
    // the table test below demands exact equality.
    for (const Row& r : rows)
        EXPECT_DOUBLE_EQ(CurveGain(r.curve, r.length, r.first_frame, r.frame), r.expected)
            << r.label;
}

TEST(CurveGain, DefaultIsUnityEverywhere)
{
    const VOLUME_CURVE c = DefaultCurve();
    for (int64_t frame = 0; frame < 1000; ++frame)
        ASSERT_EQ(CurveGain(c, 1000, 0, frame), 1.0) << frame;
}

TEST(CurveStep, Table)
{
    struct Row {
        const char* label;
        uint32_t length;
        int32_t first_frame;
        int64_t frame;
        int32_t expected;
    };
    // The step is (frame − first_frame) × 500 / length, cut to a whole number and held within 0 to
    // 499. One past the end gives 1000 × 500 / 1000 = 500 and is held at 499; a frame before the
    // clip gives 0.
    const Row rows[] = {
        {"quarter", 1000, 0, 250, 125},
        {"thirds", 3, 0, 2, 333},                    // 2 × 500 / 3 = 333.3
        {"before the clip", 1000, 10, 0, 0},
        {"one past the end", 1000, 10, 1010, 499},
        {"length 0", 0, 0, 77, 0},
        // 4294967294 × 500 needs more than 32 bits: 2147483647000 / 4294967295 = 499.99…
        {"longest clip, last frame", 4294967295u, 0, 4294967294LL, 499},
        {"longest clip, middle", 4294967295u, 0, 2147483648LL, 250},   // 250.0000000582
        {"first frame near the top", 10, I32_MAX - 10, I32_MAX - 5, 250},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CurveStep(r.length, r.first_frame, r.frame), r.expected) << r.label;
}

// The mixdown fills a 500-entry table from CurveStepGain and indexes it with CurveStep;
// that has to agree bit for bit with CurveGain frame by frame.
TEST(CurveGain, StepTableMatchesPerFrame)
{
    // Uneven spans, a one-step jump from 33 to 250 and a level above 100 make a lookup that is off
    // by one step visible.
    const VOLUME_CURVE c = Curve({{0, 0}, {3, 97}, {120, 33}, {121, 250}, {499, 7}, {500, 100}});
    // Lengths around 500 cover frames that skip steps, match them one to one and share them. With
    // length 7, the last frame lands on 6 × 500 / 7 = 428.
    for (uint32_t length : {1u, 7u, 499u, 500u, 501u, 44100u}) {
        double table[CURVE_SCALE];
        for (int32_t x = 0; x < CURVE_SCALE; ++x) table[x] = CurveStepGain(c, x);
        // The clip begins at frame 40, so this runs from well before it to two frames past its
        // end, where clamping decides the result.
        for (int64_t frame = -2; frame < static_cast<int64_t>(length) + 40 + 2; ++frame) {
            // The clamp to 0 to 499 is also what keeps this index inside the table for frames
            // outside the clip.
            ASSERT_EQ(table[CurveStep(length, 40, frame)], CurveGain(c, length, 40, frame))
                << "length " << length << ", frame " << frame;
        }
    }
}

TEST(CurveLevel, NoSegmentLeavesLevelAlone)
{
    int32_t level = -1;
    // −1 is a level a file can hold, so it must come back as a level, not as "none".
    EXPECT_TRUE(CurveLevel(Curve({{0, -1}, {500, -1}}), 10, &level));
    EXPECT_EQ(level, -1);
    level = 42;
    // A single point forms no segment. The function reports that through its return value and
    // leaves the caller's level as it was.
    EXPECT_FALSE(CurveLevel(Curve({{0, 10}}), 10, &level));
    EXPECT_EQ(level, 42);
}

TEST(ResetCurve, TwoUnityPoints)
{
    // Starts from a full curve at 50 %, so a reset that left the old count or the old first points
    // in place would fail.
    VOLUME_CURVE c = TwentyPoints(20);
    ResetCurve(&c);
    EXPECT_EQ(c.count, 2);
    EXPECT_EQ(c.points[0].pos, 0);
    EXPECT_EQ(c.points[0].level, 100);
    EXPECT_EQ(c.points[1].pos, 500);
    EXPECT_EQ(c.points[1].level, 100);
}

}  // namespace
