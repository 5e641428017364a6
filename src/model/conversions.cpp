/*
 * Converts between time and sample frames, sizes overviews and reads decimal seconds. The
 * conversions done in double end in TruncToInt32, so a result too large for int32 is clamped; the
 * decimal reader stays in integers and returns false instead.
 */
#include "model/conversions.h"

#include <cmath>
#include <limits>

int32_t TruncToInt32(double value)
{
    if (std::isnan(value)) return 0;
    // Compared before the cast: converting an out-of-range double to int is undefined.
    if (value >= 2147483648.0) return std::numeric_limits<int32_t>::max();
    // The bound is one below the minimum because anything between the two still truncates to the
    // minimum, as -2147483648.5 does.
    if (value <= -2147483649.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);  // truncates toward zero
}

int32_t SamplesToMs(int64_t n, int64_t rate)
{
    if (rate <= 0) return 0;
    return TruncToInt32(static_cast<double>(n) * 1000.0 / static_cast<double>(rate));
}

int32_t MsToSamples(int64_t ms, int64_t rate)
{
    // 0.001 as a literal on purpose: it rounds slightly above a thousandth, which keeps
    // 1000 ms × 44100 from landing just below 44100.
    return TruncToInt32(static_cast<double>(ms) * static_cast<double>(rate) * 0.001);
}

int32_t OverviewTarget(int32_t frame_bytes, int32_t length_ms, int32_t dt_ms, int32_t limit_bytes)
{
    if (dt_ms == 0) return 0;
    const double bytes = static_cast<double>(frame_bytes) * static_cast<double>(length_ms);
    const int32_t target = TruncToInt32(bytes / static_cast<double>(dt_ms));
    return target > limit_bytes ? limit_bytes : target;
}

int32_t OverviewStep(int64_t total_bytes, int32_t target_bytes)
{
    if (target_bytes <= 0 || total_bytes <= target_bytes) return 1;
    // Rounding up keeps the result within the target: 1000 bytes into 300 gives 3.33, so step 4,
    // where step 3 would leave about 333.
    int32_t step = TruncToInt32(
        std::ceil(static_cast<double>(total_bytes) / static_cast<double>(target_bytes)));
    return step < 1 ? 1 : step;
}

bool ExactDecimalSecondsToMs(const std::string& number, int64_t* ms)
{
    size_t i = 0;
    const bool negative = i < number.size() && number[i] == '-';
    if (i < number.size() && (number[i] == '-' || number[i] == '+')) ++i;
    auto digit = [&](size_t k) { return k < number.size() && number[k] >= '0' && number[k] <= '9'; };
    // Leaves room for the later whole * 1000 + fraction, so that neither it nor the next digit can
    // overflow.
    constexpr int64_t LIMIT = INT64_MAX / 10000;
    int64_t whole = 0;
    int digits = 0;
    for (; digit(i); ++i, ++digits) {
        whole = whole * 10 + (number[i] - '0');
        if (whole > LIMIT) return false;
    }
    int64_t fraction = 0;
    int fraction_digits = 0;
    if (i < number.size() && number[i] == '.') {
        for (++i; digit(i); ++i, ++fraction_digits) {
            if (fraction_digits == 3) return false;
            fraction = fraction * 10 + (number[i] - '0');
        }
    }
    // Refuses trailing characters, and a sign or point with no digit at all.
    if (i != number.size() || digits + fraction_digits == 0) return false;
    // Pads the fraction to thousandths: "1.5" reads 5, which becomes 500, and the value is 1500.
    for (int k = fraction_digits; k < 3; ++k) fraction *= 10;
    const int64_t value = whole * 1000 + fraction;
    if (ms) *ms = negative ? -value : value;
    return true;
}
