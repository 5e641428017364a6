// Numbers in the dialogs' edit boxes: seconds typed and read back as milliseconds, and the shown
// forms, also under a locale with a decimal comma.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <string>

#include "support/comma_locale.h"
#include "views/dialog_numbers.h"

namespace {

TEST(DialogNumbers, SecondsTextReadsAsCeilingMilliseconds)
{
    const struct {
        const char* text;
        int32_t ms;
    } cases[] = {
        {"1.0004", 1001},  // 1000.4 goes up
        {"1.000", 1000},
        {"-0.0004", 0},  // ceil(-0.4)
        {"-1.5", -1500},
        {"+2.25", 2250},
        {"", 0},
        {"abc", 0},
        {"  3.5", 3500},  // leading blanks skipped
        {"2.5 s", 2500},  // reading stops at the first other character
        {"12abc", 12000},
        {".5", 500},
        {"1e1", 10000},
        {"0.001", 1},
        {"2.345", 2345},
        {"2.007", 2007},      // 2007.0000000000002 in binary: still 2007, not 2008
        {"1.0000001", 1001},  // 1000.0001 is a real fraction and goes up
        {"nan", 0},
        // Decimal numbers only: no hexadecimal, infinity or NaN forms.
        {"0x10", 0},
        {"-0x1p4", 0},
        {"inf", 0},
        {"infinity", 0},
        {"1e", 1000},   // an exponent without digits is not part of the number
        {"1e+", 1000},
        {"1.5e-3", 2},  // 1.5 ms goes up
        {"-", 0},
        {".", 0},
        {"1e30", std::numeric_limits<int32_t>::max()},  // clamped
        {"-1e30", std::numeric_limits<int32_t>::min()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SecondsTextToMs(c.text), c.ms);
    }
}

// The output dialog's length: typed decimals of up to three places are their exact millisecond,
// other forms are truncated.
TEST(DialogNumbers, TruncatedSecondsReadTypedMillisecondsExactly)
{
    const struct {
        const char* text;
        int32_t ms;
    } cases[] = {
        {"1.005", 1005},  // 1.005 x 1000 = 1004.9999999999999 in double
        {"4.35", 4350},   // 4349.999999999999
        {"0.29", 290},
        {"12.3 s", 12300},
        {"-0.5", -500},
        {"1.0009", 1000},  // a fourth decimal is cut
        {"1e1", 10000},
        {"abc", 0},
        {"1e30", std::numeric_limits<int32_t>::max()},
        {"99999999999999999999.5", std::numeric_limits<int32_t>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SecondsTextToMsTruncated(c.text), c.ms);
        // The ceiling form agrees wherever the text is exact.
        if (std::string(c.text) != "1.0009") EXPECT_EQ(SecondsTextToMs(c.text), c.ms);
    }
}

TEST(DialogNumbers, ShownFormsHaveTheirDecimalsAndRoundAsPrintfDoes)
{
    EXPECT_EQ(MsToSecondsText(2500), "2.500");
    EXPECT_EQ(MsToSecondsText(10), "0.010");
    EXPECT_EQ(MsToSecondsText(-1000), "-1.000");
    EXPECT_EQ(MsToSecondsText(61234), "61.234");
    // 12345 ms × 0.001 lies just below 12.345, so one decimal gives 12.3.
    EXPECT_EQ(FormatFixed(12345 * 0.001, 1), "12.3");
    EXPECT_EQ(FormatFixed(12.35, 1), "12.3");  // 12.3499999... in binary
    EXPECT_EQ(FormatFixed(0.0625, 3), "0.062");  // an exact tie goes to even, as printf does
    EXPECT_EQ(FormatFixed(65.43, 2), "65.43");
}

TEST(DialogNumbers, ALocaleWithADecimalCommaChangesNothing)
{
    ASSERT_TRUE(EnterCommaLocale()) << "the decimal-comma locale could not be built";
    const int32_t ms = SecondsTextToMs("1.25");
    const std::string shown = MsToSecondsText(1250);
    LeaveCommaLocale();
    EXPECT_EQ(ms, 1250);
    EXPECT_EQ(shown, "1.250");
}

}  // namespace
