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

std::string LeadingDecimalText(const std::string& text)
{
    // Only the decimal form is taken: strtod alone would also read "0x10" as 16, "inf" and
    // "nan". The number is found here, and strtod reads just that part.
    auto digit = [&](size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    for (; digit(i); ++i) ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; digit(i); ++i) ++digits;
    if (digits == 0)
        return std::string();
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t e = i + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        if (digit(e)) {
            for (i = e; digit(i); ++i) {
            }
        }
    }
    return text.substr(start, i - start);
}

double ReadDecimalText(const std::string& text)
{
    const std::string number = LeadingDecimalText(text);
    if (!CLocale() || number.empty())
        return 0.0;
    return strtod_l(number.c_str(), nullptr, CLocale());
}

double CeilToWholeMs(double ms)
{
    const double nearest = std::round(ms);
    return std::fabs(ms - nearest) < 1e-6 ? nearest : std::ceil(ms);
}

int32_t SecondsTextToMs(const std::string& text)
{
    int64_t exact = 0;
    if (ExactDecimalSecondsToMs(LeadingDecimalText(text), &exact))
        return TruncToInt32(static_cast<double>(exact));
    return TruncToInt32(CeilToWholeMs(ReadDecimalText(text) * 1000));
}

int32_t SecondsTextToMsTruncated(const std::string& text)
{
    int64_t exact = 0;
    if (ExactDecimalSecondsToMs(LeadingDecimalText(text), &exact))
        return TruncToInt32(static_cast<double>(exact));
    return TruncToInt32(ReadDecimalText(text) * 1000);
}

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

std::string MsToShortSecondsText(int64_t ms)
{
    const bool negative = ms < 0;
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(ms) : static_cast<uint64_t>(ms);
    std::string text = (negative ? "-" : "") + std::to_string(magnitude / 1000);
    std::string fraction = std::to_string(1000 + magnitude % 1000).substr(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) text += "." + fraction;
    return text;
}
