#pragma once
// Clip envelope evaluation.
//
// A clip's gain changes only at CURVE_SCALE evenly spaced steps along it, so a caller that
// evaluates many frames can fill a table with CurveStepGain for x = 0 .. CURVE_SCALE − 1 and
// index it with CurveStep; that gives exactly CurveGain.
#include <cstdint>

#include "model/records.h"

// Level in percent at envelope step x (0 .. 499) into *level; false, *level untouched, when no
// segment holds x (fewer than two points, or x past the last point). Only the 20 point places
// are read whatever count says; two points at one position give the earlier point's level there.
// The arithmetic is that of 32-bit integers (wrapping, division truncating toward zero).
[[nodiscard]] bool CurveLevel(const VOLUME_CURVE& curve, int32_t x, int32_t* level);

// Envelope step of a source frame in a clip of `length` frames starting at first_frame:
// trunc(d × 500 / length), d = frame − first_frame limited to 0 .. length − 1; so 0 .. 499.
// 0 when length is 0.
int32_t CurveStep(uint32_t length, int32_t first_frame, int64_t frame);

// Gain factor at step x: level × 0.01, or 1.0 when no segment holds x.
double CurveStepGain(const VOLUME_CURVE& curve, int32_t x);

// Gain factor of a curve at a source frame of a clip of `length` frames starting at first_frame.
// A clip of length 0 gets its first point's level × 0.01 everywhere.
double CurveGain(const VOLUME_CURVE& curve, uint32_t length, int32_t first_frame, int64_t frame);

// Sets a curve to the default: count 2, points (0, 100) and (500, 100), unity throughout.
// The point places beyond the two are left as they were; nothing reads them.
void ResetCurve(VOLUME_CURVE* curve);
