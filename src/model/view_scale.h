#pragma once
// A view's position and zoom, stored in the project file.
#include <cstdint>

constexpr int VIEW_SCALE_BYTES = 40;
constexpr double VIEW_SCALE_DEFAULT = 0.05;  // pixels per millisecond

struct VIEW_SCALE {
    int32_t top_row = 0;
    int32_t reserved = 0;
    int32_t left_ms = 0;
    double scale = 0.0;        // pixels per millisecond
    double saved_scale = 0.0;  // scale before show-all; 0 while that mode is off
    uint32_t length_ms = 0;
    int32_t hscroll_ms = 0;
    int32_t vscroll_step = 0;
};

// Every field 0, then scale 0.05.
void ResetViewScale(VIEW_SCALE* view);

// Writes the record's VIEW_SCALE_BYTES file bytes at bytes, field by field, little-endian.
void PutViewScale(uint8_t* bytes, const VIEW_SCALE& view);
// Decodes VIEW_SCALE_BYTES file bytes; every field is taken as stored.
VIEW_SCALE GetViewScale(const uint8_t* bytes);
