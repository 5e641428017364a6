#include "model/envelope.h"

namespace {

// Curves come from project files unchecked, so the level arithmetic is done wide and brought
// back to 32 bits the way two's-complement hardware would, rather than risking overflow.
int32_t Wrap32(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

constexpr double PERCENT = 0.01;

}  // namespace

bool CurveLevel(const VOLUME_CURVE& curve, int32_t x, int32_t* level)
{
    const int32_t count = curve.count < CURVE_MAX_POINTS ? curve.count : CURVE_MAX_POINTS;
    // The first segment starts at 0, not at the first point's own position.
    int32_t prev = 0;
    for (int32_t i = 1; i < count; ++i) {
        const CURVE_POINT& a = curve.points[i - 1];
        const CURVE_POINT& b = curve.points[i];
        if (prev <= x && x <= b.pos) {
            const int32_t dx = Wrap32(static_cast<int64_t>(x) - prev);
            const int32_t dv = Wrap32(static_cast<int64_t>(b.level) - a.level);
            const int32_t span = Wrap32(static_cast<int64_t>(b.pos) - prev);
            const int32_t product = Wrap32(static_cast<int64_t>(dx) * dv);
            // A zero span means x sits on both points; the earlier one's level holds there.
            const int32_t quotient =
                span == 0 ? 0 : Wrap32(static_cast<int64_t>(product) / span);
            *level = Wrap32(static_cast<int64_t>(a.level) + quotient);
            return true;
        }
        prev = b.pos;
    }
    return false;
}

int32_t CurveStep(uint32_t length, int32_t first_frame, int64_t frame)
{
    if (length == 0) return 0;
    int64_t d = frame - first_frame;
    if (d < 0) d = 0;
    if (d > static_cast<int64_t>(length) - 1) d = static_cast<int64_t>(length) - 1;
    // d < length < 2^32, so d × 500 fits in 64 bits and the quotient stays below 500.
    return static_cast<int32_t>(d * CURVE_SCALE / static_cast<int64_t>(length));
}

double CurveStepGain(const VOLUME_CURVE& curve, int32_t x)
{
    int32_t level = 0;
    if (!CurveLevel(curve, x, &level)) return 1.0;
    return static_cast<double>(level) * PERCENT;
}

double CurveGain(const VOLUME_CURVE& curve, uint32_t length, int32_t first_frame, int64_t frame)
{
    if (length == 0) return static_cast<double>(curve.points[0].level) * PERCENT;
    return CurveStepGain(curve, CurveStep(length, first_frame, frame));
}

void ResetCurve(VOLUME_CURVE* curve)
{
    curve->count = 2;
    curve->points[0] = {0, 100};
    curve->points[1] = {CURVE_SCALE, 100};
}
