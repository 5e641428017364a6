#pragma once
// The values exchanged with the small parameter dialogs (CLDl7). The caller sets `mode`, the
// caption and the input fields of that mode, shows the dialog with the mode's template, and after
// a result of 1 reads the output fields back. The dialog checks nothing: out-of-range or
// non-numeric entries reach the caller as read (text that is not a number as 0).
#include <cstdint>
#include <string>

#include "platform/win_types.h"

// Which dialog a CLDl7 serves; each goes with one template (resources/resource_ids.h).
enum DIALOG_MODE : int32_t {
    DIALOG_MODE_ABOUT = 0,      // DIALOG_ABOUT
    DIALOG_MODE_REPEAT = 1,     // DIALOG_REPEAT, continuous copy
    DIALOG_MODE_COPY_MOVE = 2,  // DIALOG_COPY_MOVE
    DIALOG_MODE_SELECT = 3,     // DIALOG_SELECT
    DIALOG_MODE_SETTINGS = 4,   // DIALOG_SETTINGS
    DIALOG_MODE_SHIFT = 5,      // DIALOG_SHIFT, data shift
};

constexpr int DIALOG_SWATCH_COUNT = 4;

struct DIALOG_PARAMS {
    // Replaces the template's title when not empty; the dialog object clears it when destroyed.
    std::string caption;
    int32_t mode = DIALOG_MODE_ABOUT;

    // Continuous copy, in and out.
    int32_t copy_count = 0;
    double copy_interval = 0.0;  // seconds

    // Copy/move: in dest_track and dest_ms; out all three. The move box always opens clear.
    int32_t dest_track = 0;
    int32_t dest_ms = 0;
    bool move = false;

    // Select, in and out.
    int32_t sel_from_ms = 0;
    int32_t sel_to_ms = 0;

    // Settings, in and out: the display interval ("dt"), the discard confirmation ("change"), the
    // rate conversion ("hq") and
    // the colours "c1" data, "c2" data background, "c3" track and "c4" selection, 0x00BBGGRR.
    int32_t display_ms = 0;
    bool confirm_change = false;
    bool hq_resample = false;  // "hq": clips at other rates resampled with libsoxr
    COLORREF colours[DIALOG_SWATCH_COUNT] = {};

    // Data shift: in shift_ms (the earliest clip start) and shift_one_track (nonzero: one track,
    // which only chooses the wording of the info line); out shift_ms and shift_is_amount (true:
    // shift_ms is an amount to shift by; false: the new start position).
    int32_t shift_ms = 0;
    bool shift_is_amount = false;
    int32_t shift_one_track = 0;
};

// The one record all callers share.
extern DIALOG_PARAMS g_dialog_params;
