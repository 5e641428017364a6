#pragma once
// Program-wide state set up at start-up, and the colour table.
#include <cstdint>
#include <string>

class TRACK_DATA_CLASS;

constexpr int RATE_COUNT = 9;
constexpr int RATE_DEFAULT_INDEX = 1;  // 11025 Hz
extern const int32_t SAMPLE_RATES[RATE_COUNT];

using COLOUR = uint32_t;  // 0x00BBGGRR

enum COLOUR_INDEX {
    COLOUR_FACE,
    COLOUR_DATA_BACK,
    COLOUR_TRACK,
    COLOUR_DATA,
    COLOUR_SHADOW,
    COLOUR_ACTIVE_TEXT,
    COLOUR_INACTIVE_TEXT,
    COLOUR_HIGHLIGHT,
    COLOUR_RED,
    COLOUR_SELECTION,
    COLOUR_GRAPH_FACE,
    COLOUR_COUNT
};

// The platform's current system colours, supplied by the caller.
struct SYSTEM_COLOURS {
    COLOUR button_face = 0;
    COLOUR button_shadow = 0;
    COLOUR button_text = 0;
    COLOUR highlight_text = 0;
};

struct PROGRAM_STATE {
    std::string settings_path;
    int32_t display_interval_ms = 10;   // "dt"
    int32_t overview_limit_bytes = 100000;  // "bf"
    int32_t track_out = 256;
    int32_t track_in = 256;
    int32_t rates[RATE_COUNT] = {};
    COLOUR colours[COLOUR_COUNT] = {};
    std::string project_path;
    bool modified = false;
};

// The settings path of a program path: its extension replaced by ".ini", or ".ini" appended.
std::string SettingsPathFor(const std::string& program_path);

// Resets the model's fixed part, the project path and flag, fills the rate table, derives the
// settings path from program_path, reads "dt", "bf", "track_out", "track_in" with their limits
// (and hands dt and bf to the model), then fills the colour table.
void InitProgramState(PROGRAM_STATE* state, TRACK_DATA_CLASS* model, const std::string& program_path,
                      const SYSTEM_COLOURS& system);

// Fills the colour table: "c1" to "c4" read again from the settings file, the system colours,
// and the constant red.
void RefreshColours(PROGRAM_STATE* state, const SYSTEM_COLOURS& system);
