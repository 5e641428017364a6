/*
 * Turns volume factors, slider positions and envelope points into the texts and values shown
 * beside the level controls.
 */
#include "views/level_texts.h"

#include <cmath>

#include "model/records.h"
#include "views/dialog_numbers.h"

std::string VolumeText(double volume)
{
    const std::string factor = FormatFixed(volume, 2);
    // Written negated so that NaN lands here too, as zero and negative factors do, before log10.
    if (!(volume > 0.0)) return factor + " (-∞ dB)";
    const double db = 20.0 * std::log10(volume);
    std::string level = FormatFixed(db, 1);
    // A level that rounds to nothing reads 0.0 on either side of it.
    if (level == "-0.0") level = "0.0";
    // A factor of 1.001 is about 0.009 dB, which rounds to "0.0" and gets no plus.
    if (db > 0.0 && level != "0.0") level = "+" + level;
    return factor + " (" + level + " dB)";
}

double VolumeOfPosition(int position) { return (500 - position) * 0.01; }

std::string EnvelopePointText(double seconds, int32_t level)
{
    return FormatFixed(seconds, 3) + " s " + std::to_string(level) + " %";
}

double EnvelopeSeconds(int32_t x, int32_t from_ms, int32_t to_ms)
{
    // Subtracted as doubles, so distant int32 ends cannot overflow.
    const double span = static_cast<double>(to_ms) - static_cast<double>(from_ms);
    return (static_cast<double>(from_ms) + span * x / CURVE_SCALE) * 0.001;
}

std::string RangeText(int32_t range) { return "0 - " + std::to_string(int64_t(range) * 100) + " %"; }
