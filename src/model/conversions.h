#pragma once
// Conversions between milliseconds and sample frames, and the overview's size and step.
#include <cstdint>

// trunc(n × 1000 / rate); 0 when rate <= 0. Results outside int32 are clamped.
int32_t SamplesToMs(int64_t n, int64_t rate);

// trunc(ms × rate × 0.001); the double 0.001 lies slightly above a thousandth, so whole
// seconds convert exactly. Results outside int32 are clamped.
int32_t MsToSamples(int64_t ms, int64_t rate);

// Clamps a double to int32 after truncation toward zero (NaN gives 0).
int32_t TruncToInt32(double value);
