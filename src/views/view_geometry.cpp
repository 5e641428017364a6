/*
 * Maps rows to y, and times or sample positions to x, using the scroll position and zoom of the
 * VIEW_SCALE passed in, and maps pointer coordinates back. Sample positions are cut to
 * milliseconds only on the way to x, so a round trip need not return the same frame.
 */
#include "views/view_geometry.h"

#include <algorithm>
#include <limits>

#include "model/conversions.h"

namespace {

// Rows and top_row come from the mouse and from project files; keep their sums inside int32.
int32_t ClampToInt32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

int32_t RowTop(int64_t row, const VIEW_SCALE& view)
{
    return ClampToInt32((row - view.top_row) * ROW_HEIGHT + RULER_HEIGHT);
}

int32_t RowAtY(int64_t y, const VIEW_SCALE& view)
{
    // With top_row 1, y = 165 gives 145 / 70 + 1 = 3.
    return ClampToInt32((y - RULER_HEIGHT) / ROW_HEIGHT + view.top_row);
}

int32_t MsToX(int64_t ms, const VIEW_SCALE& view)
{
    // Subtracted as doubles, so that far-apart times cannot overflow.
    const double span = static_cast<double>(ms) - static_cast<double>(view.left_ms);
    return TruncToInt32(span * view.scale + LEFT_MARGIN);
}

double XToMsExact(int64_t x, const VIEW_SCALE& view)
{
    return static_cast<double>(view.left_ms) + static_cast<double>(x - LEFT_MARGIN) / view.scale;
}

int32_t SampleToX(int64_t position, const VIEW_SCALE& view, int64_t rate)
{
    return MsToX(SamplesToMs(position, rate), view);
}

int32_t SamplesToWidth(int64_t count, const VIEW_SCALE& view, int64_t rate)
{
    return TruncToInt32(static_cast<double>(SamplesToMs(count, rate)) * view.scale);
}

int32_t XToSample(int64_t x, const VIEW_SCALE& view, int64_t rate)
{
    // Negated so that a NaN scale also yields 0.
    if (!(view.scale > 0.0)) return 0;
    return TruncToInt32(XToMsExact(x, view) * static_cast<double>(rate) * 0.001);
}
