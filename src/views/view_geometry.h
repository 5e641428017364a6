#pragma once
// Where rows, times and sample positions lie in the two views: a time ruler across the top, a
// margin at the left, then equal rows in which time runs left to right at the view's zoom.
// Every result is truncated toward zero (and held inside int32); nothing here draws.
#include <cstdint>

#include "model/view_scale.h"

constexpr int RULER_HEIGHT = 20;  // rows start at y = 20; y = 0..19 is the ruler band
constexpr int LEFT_MARGIN = 21;   // x = 21 shows left_ms; x = 0..20 is the row margin
constexpr int ROW_HEIGHT = 70;

// Centre lines of the two channel bands, from a row's top, and the amplitude's reach around them.
constexpr int UPPER_BAND_CENTRE = 17;
constexpr int LOWER_BAND_CENTRE = 53;
constexpr int AMPLITUDE_HALF_RANGE = 12;

// Top y of a row: (row - top_row) × 70 + 20.
int32_t RowTop(int64_t row, const VIEW_SCALE& view);

// The row under y: (y - 20) / 70 + top_row with integer division toward zero, so the ruler band
// (y 0..19) also yields top_row; callers that care reject those y first.
int32_t RowAtY(int64_t y, const VIEW_SCALE& view);

// x of a time in milliseconds: trunc((ms - left_ms) × scale + 21).
int32_t MsToX(int64_t ms, const VIEW_SCALE& view);

// The time under x, in milliseconds, not truncated: left_ms + (x - 21) / scale. Meaningless for
// a scale <= 0; callers test the scale first.
double XToMsExact(int64_t x, const VIEW_SCALE& view);

// x of a sample position of a source at rate Hz; the position is first cut to whole
// milliseconds (SamplesToMs), so every frame of one millisecond lands on one x.
int32_t SampleToX(int64_t position, const VIEW_SCALE& view, int64_t rate);

// Width in pixels of a count of frames: trunc(SamplesToMs(count, rate) × scale).
int32_t SamplesToWidth(int64_t count, const VIEW_SCALE& view, int64_t rate);

// The sample position under x: trunc((left_ms + (x - 21) / scale) × rate × 0.001); 0 when the
// scale is not positive.
int32_t XToSample(int64_t x, const VIEW_SCALE& view, int64_t rate);
