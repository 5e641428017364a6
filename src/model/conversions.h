#pragma once
// Conversions between milliseconds and sample frames, and the overview's size and step.
#include <cstdint>
#include <string>

// trunc(n × 1000 / rate) in double; 0 when rate <= 0. Results outside int32 are clamped.
int32_t SamplesToMs(int64_t n, int64_t rate);

// trunc(ms × rate × 0.001) in double; the double 0.001 lies slightly above a thousandth, so whole
// seconds convert exactly. Results outside int32 are clamped.
int32_t MsToSamples(int64_t ms, int64_t rate);

// Clamps a double to int32 after truncation toward zero (NaN gives 0).
int32_t TruncToInt32(double value);

// Overview size in bytes aimed at for a source: trunc(frame_bytes × length_ms / dt_ms) in double,
// cut to limit_bytes. 0 when dt_ms is 0 (no overview is built then). A result <= 0 means none.
int32_t OverviewTarget(int32_t frame_bytes, int32_t length_ms, int32_t dt_ms, int32_t limit_bytes);

// Source frames per overview frame for total_bytes of sample data squeezed into target_bytes:
// ceil(total / target) in double, at least 1; 1 when the whole data fits (or target <= 0).
int32_t OverviewStep(int64_t total_bytes, int32_t target_bytes);

// A decimal number of seconds in whole milliseconds, exactly, when number is nothing but an
// optional sign, digits and a fraction of at most three digits ("1.005", "-0.5", "12.", ".25"):
// worked out in integers, since 1.005 × 1000 in doubles is 1004.9999999999999. False for any other
// form (more fraction digits, an exponent, no digit) and beyond int64; callers fall back then.
bool ExactDecimalSecondsToMs(const std::string& number, int64_t* ms);
