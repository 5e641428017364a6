#pragma once
// How the dialogs show numbers in their edit boxes and read them back. The same whatever locale
// the process runs in: a decimal point is always ".".
#include <cstdint>
#include <string>

// The leading decimal number of a text, as an edit box is read: leading blanks are skipped, then
// an optional sign, digits, a fraction and an exponent are read up to the first character that
// does not belong to the number. A text without a number reads as 0.
double ReadDecimalText(const std::string& text);
// The text of that number ("" when there is none), for reading it exactly.
std::string LeadingDecimalText(const std::string& text);

// ceil(ms), except that a value within a millionth of a whole number counts as that number:
// typed decimals are not exact in binary, and 2.007 × 1000 = 2007.0000000000002 must give 2007.
double CeilToWholeMs(double ms);

// A time typed in seconds, in whole milliseconds: a decimal with up to three fraction digits is
// its exact millisecond; otherwise CeilToWholeMs(seconds × 1000), so a fourth decimal goes up to
// the next millisecond and a small negative time goes to 0. Clamped to int32; NaN gives 0.
int32_t SecondsTextToMs(const std::string& text);
// The same with trunc(seconds × 1000) for other forms: the output dialog's length.
int32_t SecondsTextToMsTruncated(const std::string& text);

// value with exactly `decimals` (0 .. 20) digits after the point, rounded as "%.*f" rounds.
std::string FormatFixed(double value, int decimals);

// A time in milliseconds as the dialogs show it in seconds: "%.3f" of ms × 0.001.
std::string MsToSecondsText(int64_t ms);

// Whole milliseconds in seconds, exactly and as short as they go: "5.14", "600", "12.345",
// "-0.5". Worked out in integers, so nothing is rounded.
std::string MsToShortSecondsText(int64_t ms);
