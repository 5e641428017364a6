#include "views/dialog_numbers.h"

#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "model/conversions.h"

namespace {

// The process locale may use a decimal comma (the windowing layer takes the user's locale), so
// numbers are read under the C locale.
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

}  // namespace

double ReadDecimalText(const std::string& text)
{
    if (!CLocale())
        return 0.0;
    char* end = nullptr;
    const double value = strtod_l(text.c_str(), &end, CLocale());
    return end == text.c_str() ? 0.0 : value;
}

double CeilToWholeMs(double ms)
{
    const double nearest = std::round(ms);
    return std::fabs(ms - nearest) < 1e-6 ? nearest : std::ceil(ms);
}

int32_t SecondsTextToMs(const std::string& text) { return TruncToInt32(CeilToWholeMs(ReadDecimalText(text) * 1000)); }

std::string FormatFixed(double value, int decimals)
{
    // Room for any double in fixed notation (about 310 digits before the point) and the decimals.
    char buffer[400];
    decimals = decimals < 0 ? 0 : decimals > 20 ? 20 : decimals;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return std::string();
    return std::string(buffer, result.ptr);
}

std::string MsToSecondsText(int64_t ms) { return FormatFixed(static_cast<double>(ms) * 0.001, 3); }
