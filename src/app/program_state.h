#pragma once
// Program-wide state set up at start-up, the colour table, and the readers and writers of
// every settings key, so that each key's name, default and limits are written once.
#include <cstdint>
#include <string>
#include <vector>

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

constexpr COLOUR COLOUR_DEFAULT_DATA = 0;              // "c1", black
constexpr COLOUR COLOUR_DEFAULT_DATA_BACK = 16777215;  // "c2", white
constexpr COLOUR COLOUR_DEFAULT_TRACK = 0;             // "c3", black
constexpr COLOUR COLOUR_DEFAULT_SELECTION = 4259584;   // "c4", red 0, green 255, blue 64
constexpr COLOUR COLOUR_PURE_RED = 255;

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
    // The output file last rendered from the project open now while it has never been saved; a
    // new, opened or recovered project forgets it (such a project has no path to remember it by).
    std::string untitled_output;
    // What the settings dialog last confirmed, held for the rest of the session: the settings
    // file may not be writable, and the keys "change" and "c1" .. "c4" are otherwise read again
    // from it each time they are needed.
    bool settings_confirmed = false;
    bool confirmed_change = false;
    COLOUR confirmed_colours[4] = {};  // data, data background, track, selection
};

// The settings path of a program path: the extension of its file name replaced by ".ini", or
// ".ini" appended when the file name has none. The file name is what follows the last "/" or
// "\"; a "." in a folder name, or at the very start of the file name (a hidden file, not an
// extension), does not count.
std::string SettingsPathFor(const std::string& program_path);

// The per-user settings file: "sonabind/sonabind.ini" under xdg_config_home when that is an
// absolute folder, else under home's ".config"; empty when neither is absolute.
std::string UserSettingsPath(const char* xdg_config_home, const char* home);

// The settings file the program uses: the one beside it (SettingsPathFor) when its folder can be
// written or that file can, so a copied program keeps its settings beside it; otherwise, for an
// installed program in a folder the user cannot write, the per-user file of the environment's
// XDG_CONFIG_HOME and HOME (the account's home when HOME is unset). The file beside the program
// when no per-user folder can be named.
std::string ChooseSettingsPath(const std::string& program_path);

// Resets the model's fixed part, the project path and flag, fills the rate table, chooses the
// settings path for program_path (ChooseSettingsPath, making the per-user folder when that is
// the one), reads "dt", "bf", "track_out", "track_in" with their limits
// (and hands dt and bf to the model), then fills the colour table.
void InitProgramState(PROGRAM_STATE* state, TRACK_DATA_CLASS* model, const std::string& program_path,
                      const SYSTEM_COLOURS& system);

// Fills the colour table: "c1" to "c4" read again from the settings file (or, once the settings
// dialog has been confirmed in this session, the colours it confirmed), the system colours, and
// the constant red. A stored colour keeps only its low 24 bits (the top byte of a colour is
// always 0).
void RefreshColours(PROGRAM_STATE* state, const SYSTEM_COLOURS& system);

// ---- Settings keys -------------------------------------------------------------------------
// Every function below takes the settings file path; a missing file, section or key gives the
// key's default, and a value is brought into its limits on reading (never on writing). The
// writers return false when the file could not be written; the program ignores that.

constexpr char SETTINGS_WINDOW[] = "Window";
constexpr char SETTINGS_FMT[] = "fmt";

// The display interval in force for a value of "dt": below 0 gives 0 (no overviews).
int32_t LimitDisplayInterval(int32_t dt_ms);
// The overview limit in force for a value of "bf": below 0 gives 0.
int32_t LimitOverviewBytes(int32_t bf);
// The track or source-slot count for a value of "track_out" or "track_in": 1 .. 1000.
int32_t LimitPaneCount(int32_t count);

// Frame placement, section "Window". Read by the program entry before the frame exists,
// written by the frame when it is destroyed.
constexpr int32_t FRAME_DEFAULT_POS = INT32_MIN;  // the platform's "default position"
struct FRAME_PLACEMENT {
    int32_t x = FRAME_DEFAULT_POS;  // "x"
    int32_t y = FRAME_DEFAULT_POS;  // "y"
    int32_t w = 630;                // "w"
    int32_t h = 457;                // "h"
    int32_t f1 = -1;                // "f1": 1 shows the frame maximised, any other value does not
    std::string cur;                // "cur": when not empty, becomes the current directory
    bool size_stored = false;       // both "w" and "h" are in the file
    bool position_stored = false;   // both "x" and "y" are in the file, neither the default position
};
FRAME_PLACEMENT ReadFramePlacement(const std::string& settings_path);

// The part of one screen that windows may take (panels left out), screen pixels, right and
// bottom exclusive.
struct SCREEN_AREA {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};
struct FRAME_RECT {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
};
constexpr int32_t FRAME_MIN_WIDTH = 320;
constexpr int32_t FRAME_MIN_HEIGHT = 240;
// Where the frame goes for a placement, so that no stored value can make it unusable or huge:
// the screen is the one the stored rectangle overlaps most (or lies nearest to), the primary
// (first) one without a stored position; the size is the stored one brought into 320 x 240 ..
// the screen's area, or two thirds of the area without a stored size; the position keeps the
// whole frame on that screen, or centres it there without a stored one. The same limits apply to
// what is written at exit. No screens (or only empty ones) count as one of 1024 x 768.
FRAME_RECT FitFramePlacement(const FRAME_PLACEMENT& placement, const std::vector<SCREEN_AREA>& screens);
// Writes "x", "y", "w", "h", "f1" ("%d") and "cur", in that order; false when any failed.
bool WriteFramePlacement(const std::string& settings_path, const FRAME_PLACEMENT& placement);

// "div": the main window's divider in percent, default 50, limited to 1 .. 99.
int32_t ReadDividerPercent(const std::string& settings_path);
// Writes "div" as "%d", as it is (a dragged divider may be outside 1 .. 99).
bool WriteDividerPercent(const std::string& settings_path, int32_t percent);

// The zoom keys of the two panes, texts holding a decimal fraction (pixels per millisecond).
constexpr char SETTINGS_OUTPUT_ZOOM[] = "mg1";
constexpr char SETTINGS_INPUT_ZOOM[] = "mg2";
constexpr double VIEW_ZOOM_FALLBACK = 0.05;
// A pane's zoom: the key's number (default "0"); a value not greater than 0, or a text that is
// not a number, gives 0.05. No upper bound.
double ReadViewZoom(const std::string& settings_path, const char* key);
// Writes the zoom as "%f" (six decimals).
bool WriteViewZoom(const std::string& settings_path, const char* key, double scale);

// "snap": nonzero makes moved, dropped and trimmed clip edges snap (default 1, on).
bool ReadSnapSetting(const std::string& settings_path);
bool WriteSnapSetting(const std::string& settings_path, bool on);  // "%d", 1 or 0

// "hq": nonzero resamples clips whose source rate differs from the output's with libsoxr in
// renders and arrangement playback (default 0: the nearest earlier frame, as always).
bool ReadHqResampleSetting(const std::string& settings_path);
bool WriteHqResampleSetting(const std::string& settings_path, bool on);  // "%d", 1 or 0

// "change": nonzero asks before a modified project is discarded. Without the key it asks: only a
// stored 0 lets unsaved work go unasked.
constexpr int32_t CONFIRM_CHANGE_DEFAULT = 1;
bool ReadConfirmChange(const std::string& settings_path);
// "change" as the program uses it: the settings dialog's choice once it has been confirmed in
// this session, otherwise the key read from state's settings file now.
bool ReadConfirmChange(const PROGRAM_STATE& state);

// The keys the confirmed settings dialog writes, in this order: "c1" data, "c2" data
// background, "c3" track, "c4" selection, "dt" display_ms as entered (even below 0), "change"
// as 1 or 0. False when any failed.
bool WriteSettingsDialogKeys(const std::string& settings_path, COLOUR data, COLOUR data_back,
                             COLOUR track, COLOUR selection, int32_t display_ms, bool confirm_change);

// What a confirmed settings dialog changes: the four colours into the colour table, the display
// interval (display_ms brought to 0 when below 0) into the state and the model, the choices kept
// for the session, and the keys written as WriteSettingsDialogKeys does. The overviews are left
// to the caller. False when a key could not be written; the values in memory hold regardless.
bool ApplySettingsDialog(PROGRAM_STATE* state, TRACK_DATA_CLASS* model, const COLOUR colours[4], int32_t display_ms,
                         bool confirm_change);

// Section "fmt": the WAVE output dialog's choices.
struct OUTPUT_FORMAT_SETTINGS {
    int32_t rate_index = RATE_DEFAULT_INDEX;  // "srate": entry equal to it, else entry 1
    int32_t channels = 1;                     // "ch": 1 gives 1, any other value 2
    int32_t bits = 8;                         // "bit": 8 gives 8, any other value 16
    std::string file;                         // "file": the output file name, default ""
};
// The index of the first SAMPLE_RATES entry equal to rate_hz, or RATE_DEFAULT_INDEX.
int32_t RateIndexFor(int32_t rate_hz);
OUTPUT_FORMAT_SETTINGS ReadOutputFormatSettings(const std::string& settings_path);
// "project" of section "fmt": the project path "file" was rendered from (empty for a project
// never saved), so that the file is offered again for that project only.
std::string ReadOutputProjectSetting(const std::string& settings_path);
bool WriteOutputProjectSetting(const std::string& settings_path, const std::string& project_path);
// Writes "srate", "ch", "bit" ("%d") and "file", in that order; false when any failed.
bool WriteOutputFormatSettings(const std::string& settings_path, int32_t rate_hz, int32_t channels,
                               int32_t bits, const std::string& file);
