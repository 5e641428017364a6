#pragma once
// The numbers shown where levels are set: a volume factor with its level in decibels beside the
// volume sliders, and the time and level of an envelope point in the envelope graph. A decimal
// point whatever the locale.
#include <cstdint>
#include <string>

// "0.50 (-6.0 dB)", "1.00 (0.0 dB)", "2.00 (+6.0 dB)", "0.00 (-∞ dB)": the factor with two
// decimals, 20 × log10 of it with one, rounded as printf rounds.
std::string VolumeText(double volume);
// The factor of a volume slider position (500 at the bottom = 0.00, 0 at the top = 5.00).
double VolumeOfPosition(int position);

// "1.250 s 80 %": seconds with three decimals and the level in whole percent.
std::string EnvelopePointText(double seconds, int32_t level);
// The time in seconds of envelope position x (0 .. 500) of a clip from from_ms to to_ms.
double EnvelopeSeconds(int32_t x, int32_t from_ms, int32_t to_ms);

// The envelope graph's range slider: "0 - 300 %" for range 3.
std::string RangeText(int32_t range);
