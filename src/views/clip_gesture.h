#pragma once
// The state of a press in the output pane that may become a clip drag, an edge trim or a rubber
// band, and of a run of nudges; the handlers are the output window's (clip_gesture.cpp).
#include <cstdint>
#include <vector>

#include "model/records.h"
#include "platform/windows.h"
#include "views/clip_edit.h"

enum class GESTURE_KIND { NONE, CLIPS, TRIM_LEFT, TRIM_RIGHT, BAND };

// The outline of one clip as a drag shows it: the highlight merged when the drop is free, red
// with a white middle line when refused (red alone would vanish over a white clip). The caller
// selects the brush (a hollow one).
void DrawDragOutline(HDC dc, int left, int top, int right, bool ok);

struct CLIP_GESTURE {
    GESTURE_KIND kind = GESTURE_KIND::NONE;
    int press_x = 0;
    int press_y = 0;
    int cur_x = 0;  // the pointer's last place
    int cur_y = 0;
    bool travelled = false;  // the pointer went the drag distance away from the press
    bool copy = false;       // Ctrl at the press
    bool extend = false;     // Shift at the press
    CLIP_REF pressed;
    std::vector<CLIP_REF> group;  // what a drag moves, the pressed clip first
    // Where the pointer has the gesture now.
    bool on_track = false;
    bool ok = false;
    int32_t dtrack = 0;
    int64_t dms = 0;
    bool snapped = false;
    int64_t guide_ms = 0;
    CLIP_ENTRY trimmed;
    // What edges may snap to, worked out at the first look (also for a range from the input pane).
    bool targets_ready = false;
    SNAP_TARGETS targets;
};

// A run of nudges of one selection: undone and made again as one step with the run's whole offset.
struct NUDGE_RUN {
    bool open = false;
    size_t undo_count = 0;            // the history's count right after the run's last step
    std::vector<CLIP_REF> start;      // the selection before the run
    std::vector<CLIP_REF> now;        // and after its last step
    int32_t dtrack = 0;
    int64_t dms = 0;
};

// The play cursor's time in milliseconds, -1 while there is none. The playback part installs it.
extern int64_t (*g_play_cursor_ms)();

// Pixels the pointer may stray from its press and still make a click.
constexpr int CLICK_DISTANCE = 4;
// Pixels inside a clip's edge where a press trims instead of moving.
constexpr int EDGE_GRIP = 4;
