#pragma once
// The output pane's play cursor and marked time range: view state only, never part of an edit
// step, the modified flag, the project file or the settings file. The output window holds one
// (CLWindow1::PlayCursor).
#include <cstdint>

#include "platform/win_types.h"

// The output window's timer while a play lasts, and what its ticks call (installed by the play
// commands). On the pane rather than the main window, so that a tick costs no menu refresh.
constexpr UINT_PTR PLAY_TIMER_ID = 24;
extern void (*g_play_timer)();

struct PLAY_CURSOR {
    bool shown = false;          // placed once (ruler, Home, End or a play); hidden before
    int32_t cursor_ms = 0;       // where a play starts, and where the line is while stopped
    int32_t range_first_ms = 0;  // a marked range, first_ms .. end_ms; none when end <= first
    int32_t range_end_ms = 0;
    bool playing = false;
    int32_t heard_ms = 0;        // while playing: the time heard now, where the line is drawn

    // Where the line stands now (the heard time while playing), in milliseconds.
    int32_t LineMs() const { return playing ? heard_ms : cursor_ms; }
    bool HasRange() const { return range_end_ms > range_first_ms; }
    void ClearRange() { range_first_ms = range_end_ms = 0; }
};
