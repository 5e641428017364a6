#pragma once
// Clip envelope evaluation.
#include <cstdint>

#include "model/records.h"

// Level in percent at envelope position x (0 .. 499), or -1 when no segment holds x.
// Only the 20 point places are read, whatever count says; equal positions never divide by zero.
int32_t CurveLevel(const VOLUME_CURVE& curve, int32_t x);

// Gain factor of a curve at a source frame of a clip of `length` frames starting at first_frame.
double CurveGain(const VOLUME_CURVE& curve, uint32_t length, int32_t first_frame, int64_t frame);

// Sets a curve to the default: (0, 100) and (500, 100), unity throughout.
void ResetCurve(VOLUME_CURVE* curve);
