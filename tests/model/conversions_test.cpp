/*
 * Checks the arithmetic that turns sample counts into milliseconds and back, cuts doubles to
 * int32, reads decimal seconds from text and sizes a source's overview. Nearly every test walks a
 * table of inputs with hand-worked results, and the row's label or text names the failing case.
 * One test instead sweeps whole seconds over a list of rates. The tests share no state, so they
 * can run in any order.
 */
#include "model/conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr int32_t I32_MAX = std::numeric_limits<int32_t>::max();
constexpr int32_t I32_MIN = std::numeric_limits<int32_t>::min();

// One row for both conversion directions: value is samples for SamplesToMs and milliseconds for
// MsToSamples. It is 64 bits wide so that rows can go past int32, while expected stays int32
// because results clamp to that range.
struct ConversionRow {
    const char* label;
    int64_t value;
    int64_t rate;
    int32_t expected;
};

TEST(SamplesToMs, Table)
{
    // A rate of zero or below must give 0. At 1000 Hz a sample is one millisecond, so 4294967295
    // samples exceed int32 and clamp, while 2147483647 reaches the same maximum without clamping.
    const ConversionRow rows[] = {
        {"rate 0", 44100, 0, 0},
        {"negative rate", 44100, -44100, 0},
        {"one second", 44100, 44100, 1000},
        {"half a second", 22050, 44100, 500},
        {"10 s stereo source", 441000, 44100, 10000},
        {"5 frames at 8000 Hz", 5, 8000, 0},          // 0.625 ms
        {"thirds truncate", 1, 3, 333},               // 333.33
        {"negative truncates up", -1, 3, -333},       // -333.33 toward zero
        {"8000 Hz, longest clip", 4294967295LL, 8000, 536870911},  // 536870911.875
        {"too long for int32", 4294967295LL, 1000, I32_MAX},
        {"huge negative", -1000000000000LL, 1, I32_MIN},
        {"just inside", 2147483647LL, 1000, I32_MAX},  // exactly 2147483647
    };
    for (const ConversionRow& r : rows)
        EXPECT_EQ(SamplesToMs(r.value, r.rate), r.expected) << r.label;
}

TEST(MsToSamples, Table)
{
    // Rounding down would turn -44.1 into -45, so the negative row pins truncation toward zero.
    // I32_MAX ms at 48000 Hz is 103079215056 samples, far past int32.
    const ConversionRow rows[] = {
        {"one second", 1000, 44100, 44100},
        {"zero", 0, 44100, 0},
        {"one ms truncates", 1, 44100, 44},           // 44.1
        {"negative truncates up", -1, 44100, -44},    // -44.1 toward zero
        {"rate 0", 5000, 0, 0},
        {"11025 Hz, 1.5 s", 1500, 11025, 16537},      // 16537.5
        {"huge clamps", I32_MAX, 48000, I32_MAX},
        {"huge negative clamps", I32_MIN, 48000, I32_MIN},
    };
    for (const ConversionRow& r : rows)
        EXPECT_EQ(MsToSamples(r.value, r.rate), r.expected) << r.label;
}

// The 0.001 constant rounds up, so whole seconds never land one frame short at any of the
// output rates, however long the output.
TEST(MsToSamples, WholeSecondsAreExact)
{
    const int64_t rates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
    for (int64_t rate : rates) {
        // The bound keeps clear of the int32 clamp: 40000 s at 48000 Hz is 1920000000 samples,
        // below 2147483647.
        for (int64_t s = 1; s <= 40000; ++s) {
            ASSERT_EQ(MsToSamples(s * 1000, rate), s * rate) << rate << " Hz, " << s << " s";
        }
    }
}

TEST(TruncToInt32, TruncatesTowardZeroAndClamps)
{
    struct Row {
        const char* label;
        double value;
        int32_t expected;
    };
    // 2147483647.9 still truncates into range; 2^31 is the first whole number that must clamp. NaN
    // needs its own answer because C++ leaves its cast to an integer undefined.
    const Row rows[] = {
        {"positive fraction", 2.9, 2},
        {"negative fraction", -2.9, -2},
        {"below max", 2147483647.9, I32_MAX},
        {"at 2^31", 2147483648.0, I32_MAX},
        {"above min", -2147483648.9, I32_MIN},
        {"far below", -1e300, I32_MIN},
        {"far above", 1e300, I32_MAX},
        {"infinity", std::numeric_limits<double>::infinity(), I32_MAX},
        {"nan", std::nan(""), 0},
    };
    for (const Row& r : rows) EXPECT_EQ(TruncToInt32(r.value), r.expected) << r.label;
}

TEST(ExactDecimalSeconds, UpToThreeDecimalsAreTheirMillisecond)
{
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so that row fails if the value
    // passes through one.
    const struct {
        const char* text;
        bool exact;
        int64_t ms;
    } cases[] = {
        {"1.005", true, 1005}, {"0.001", true, 1}, {"-2.5", true, -2500}, {"+7", true, 7000},
        {"12.", true, 12000},  {".25", true, 250},  {"9007199254740.993", true, 9007199254740993},
        {"1.0005", false, 0},  {"1e3", false, 0},   {"", false, 0}, {".", false, 0}, {"-", false, 0},
        {"1.5 s", false, 0},   {" 1", false, 0},    {"99999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int64_t ms = 0;
        EXPECT_EQ(ExactDecimalSecondsToMs(c.text, &ms), c.exact);
        // The result is compared only for accepted text; what a refused text leaves in ms is not
        // fixed here.
        if (c.exact) EXPECT_EQ(ms, c.ms);
    }
}

TEST(OverviewSize, TargetAndStep)
{
    struct Row {
        const char* label;
        int32_t frame_bytes;
        int32_t length_ms;
        int32_t dt_ms;
        int32_t limit_bytes;
        int64_t total_bytes;
        int32_t target;
        int32_t step;
    };
    const Row rows[] = {
        // 441000 frames × 4 bytes; 4 × 10000 / 10 = 4000; 1764000 / 4000 = 441 exactly.
        {"10 s 16-bit stereo", 4, 10000, 10, 100000, 1764000, 4000, 441},
        // 4 × 600000 / 10 = 240000, cut to 100000; 105840000 / 100000 = 1058.4, rounded up.
        {"10 min 16-bit stereo", 4, 600000, 10, 100000, 105840000, 100000, 1059},
        {"8-bit mono whole copy", 1, 1000, 1, 100000, 1000, 1000, 1},
        {"one byte over", 1, 1000, 1, 100000, 1001, 1000, 2},
        {"length 0", 2, 0, 10, 100000, 10, 0, 1},
        {"dt 0", 4, 10000, 0, 100000, 1764000, 0, 1},
        {"bf 0", 4, 10000, 10, 0, 1764000, 0, 1},
        {"negative dt", 4, 10000, -10, 100000, 1764000, -4000, 1},
        // 6 × 1000 / 7 = 857.14
        {"target truncates", 6, 1000, 7, 100000, 264600, 857, 309},  // 264600 / 857 = 308.75
    };
    for (const Row& r : rows) {
        EXPECT_EQ(OverviewTarget(r.frame_bytes, r.length_ms, r.dt_ms, r.limit_bytes), r.target)
            << r.label;
        // The step takes the row's target, not the computed one, so each function fails alone.
        // Rounding up keeps the overview within its target: 105840000 / 1059 is about 99943, where
        // 1058 would give over 100000. A target of zero or below gives step 1.
        EXPECT_EQ(OverviewStep(r.total_bytes, r.target), r.step) << r.label;
    }
}

}  // namespace
