/*
 * Decides where the settings file lies, loads the program-wide state from it, and reads and writes
 * the individual keys. InitProgramState comes first: it picks the path that the later reads and
 * writes are given, then fills the limits and colours. Values are limited mostly on reading, so an
 * odd number in the file is brought into range there. Choices confirmed in the settings dialog are
 * also held in the state and take precedence over the file for the rest of the run. The frame's
 * stored rectangle is fitted to the present screens apart from the reading, without touching the
 * file.
 */
#include "app/program_state.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/settings_file.h"
#include "model/track_data.h"

// A rate index is a position in this table, so a change of order changes what RATE_DEFAULT_INDEX
// and any held index mean.
const int32_t SAMPLE_RATES[RATE_COUNT] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

namespace {

constexpr int32_t PANE_COUNT_MIN = 1;
constexpr int32_t PANE_COUNT_MAX = 1000;
constexpr int32_t DIVIDER_MIN = 1;
constexpr int32_t DIVIDER_MAX = 99;

int32_t Clamp(int32_t value, int32_t low, int32_t high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

COLOUR ReadColour(const std::string& path, const char* key, COLOUR def) {
    const int32_t stored = ReadSettingInt(path, SETTINGS_WINDOW, key, static_cast<int32_t>(def));
    // The file holds a signed number; the mask clears the top byte, so a stored -1 becomes
    // 0x00FFFFFF.
    return static_cast<COLOUR>(stored) & 0x00FFFFFFu;
}

}  // namespace

// Replaces the extension of the program's name, or appends one. The dot must lie after the first
// character of the name: "/opt/v1.2/prog" has its last dot in a folder and gives
// "/opt/v1.2/prog.ini", and "/opt/.prog" gives "/opt/.prog.ini", while "/opt/prog.exe" gives
// "/opt/prog.ini".
std::string SettingsPathFor(const std::string& program_path) {
    const size_t separator = program_path.find_last_of("/\\");
    const size_t name_start = separator == std::string::npos ? 0 : separator + 1;
    const size_t dot = program_path.rfind('.');
    if (dot != std::string::npos && dot > name_start) return program_path.substr(0, dot) + ".ini";
    return program_path + ".ini";
}

std::string UserSettingsPath(const char* xdg_config_home, const char* home) {
    // Relative values are to be ignored, as the base-directory convention asks.
    auto without_end_slashes = [](std::string folder) {
        while (!folder.empty() && folder.back() == '/') folder.pop_back();
        // A home of "/" becomes empty here, and the appended part supplies the leading slash
        // again.
        return folder;
    };
    if (xdg_config_home != nullptr && xdg_config_home[0] == '/')
        return without_end_slashes(xdg_config_home) + "/sonabind/sonabind.ini";
    if (home != nullptr && home[0] == '/') return without_end_slashes(home) + "/.config/sonabind/sonabind.ini";
    // Empty means that neither folder is absolute; ChooseSettingsPath then stays beside the
    // program.
    return std::string();
}

// Prefers the file beside the program: when its folder can be written, or when the file already
// exists and can be written itself. Otherwise the per-user path is taken, and the one beside the
// program again if there is no such path.
std::string ChooseSettingsPath(const std::string& program_path) {
    const std::string beside = SettingsPathFor(program_path);
    const size_t slash = beside.rfind('/');
    // "prog.ini" lies in ".", "/prog.ini" in "/", and "/opt/prog.ini" in "/opt".
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : beside.substr(0, slash));
    // Creating a file in a folder needs both write and search permission on it.
    if (access(folder.c_str(), W_OK | X_OK) == 0) return beside;
    struct stat info;
    if (stat(beside.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(beside.c_str(), W_OK) == 0) return beside;
    const char* home = std::getenv("HOME");
    // Without an absolute HOME the account's entry is asked. If that fails too, home keeps its
    // unusable value and UserSettingsPath turns it down.
    if (home == nullptr || home[0] != '/') {
        const struct passwd* account = getpwuid(geteuid());
        if (account != nullptr) home = account->pw_dir;
    }
    const std::string user = UserSettingsPath(std::getenv("XDG_CONFIG_HOME"), home);
    return user.empty() ? beside : user;
}

int32_t LimitDisplayInterval(int32_t dt_ms) { return dt_ms < 0 ? 0 : dt_ms; }

int32_t LimitOverviewBytes(int32_t bf) { return bf < 0 ? 0 : bf; }

int32_t LimitPaneCount(int32_t count) { return Clamp(count, PANE_COUNT_MIN, PANE_COUNT_MAX); }

void InitProgramState(PROGRAM_STATE* state, TRACK_DATA_CLASS* model, const std::string& program_path,
                      const SYSTEM_COLOURS& system) {
    // Without a state nothing happens at all; the model is not reset either.
    if (state == nullptr) return;
    if (model != nullptr) model->ResetProject();
    state->project_path.clear();
    state->modified = false;
    state->untitled_output.clear();
    // A new run reads its choices from the settings file again.
    state->settings_confirmed = false;
    // Has no effect while settings_confirmed is false; ReadConfirmChange then asks the file.
    state->confirmed_change = false;
    for (int i = 0; i < RATE_COUNT; ++i) state->rates[i] = SAMPLE_RATES[i];
    state->settings_path = ChooseSettingsPath(program_path);
    // The per-user folder is made now, so that each key can be written at its own moment.
    if (state->settings_path != SettingsPathFor(program_path)) (void)MakeFoldersAbove(state->settings_path);
    const std::string& path = state->settings_path;
    state->display_interval_ms = LimitDisplayInterval(ReadSettingInt(path, SETTINGS_WINDOW, "dt", 10));
    state->overview_limit_bytes = LimitOverviewBytes(ReadSettingInt(path, SETTINGS_WINDOW, "bf", 100000));
    state->track_out = LimitPaneCount(ReadSettingInt(path, SETTINGS_WINDOW, "track_out", 256));
    state->track_in = LimitPaneCount(ReadSettingInt(path, SETTINGS_WINDOW, "track_in", 256));
    // The model keeps its own copy of both values, so a later change of the state must be passed
    // on, as ApplySettingsDialog does for the interval.
    if (model != nullptr) {
        model->display_interval_ms = state->display_interval_ms;
        model->overview_limit_bytes = state->overview_limit_bytes;
    }
    // Comes last, since it needs the settings path and the cleared settings_confirmed set above.
    RefreshColours(state, system);
}

void RefreshColours(PROGRAM_STATE* state, const SYSTEM_COLOURS& system) {
    if (state == nullptr) return;
    const std::string& path = state->settings_path;
    COLOUR* c = state->colours;
    c[COLOUR_FACE] = system.button_face;
    // Confirmed colours come from the state, so they hold for this run even if writing them to the
    // file failed. Their order is data, data background, track, selection, the same as the slots
    // in ApplySettingsDialog.
    if (state->settings_confirmed) {
        c[COLOUR_DATA] = state->confirmed_colours[0];
        c[COLOUR_DATA_BACK] = state->confirmed_colours[1];
        c[COLOUR_TRACK] = state->confirmed_colours[2];
        c[COLOUR_SELECTION] = state->confirmed_colours[3];
    } else {
        c[COLOUR_DATA_BACK] = ReadColour(path, "c2", COLOUR_DEFAULT_DATA_BACK);
        c[COLOUR_TRACK] = ReadColour(path, "c3", COLOUR_DEFAULT_TRACK);
        c[COLOUR_DATA] = ReadColour(path, "c1", COLOUR_DEFAULT_DATA);
        c[COLOUR_SELECTION] = ReadColour(path, "c4", COLOUR_DEFAULT_SELECTION);
    }
    c[COLOUR_SHADOW] = system.button_shadow;
    c[COLOUR_ACTIVE_TEXT] = system.button_text;
    c[COLOUR_INACTIVE_TEXT] = system.button_text;
    c[COLOUR_HIGHLIGHT] = system.highlight_text;
    c[COLOUR_RED] = COLOUR_PURE_RED;
    c[COLOUR_GRAPH_FACE] = system.button_face;
}

FRAME_PLACEMENT ReadFramePlacement(const std::string& settings_path) {
    FRAME_PLACEMENT p;
    // A value can never hold a line break, so this default tells a missing key from any stored one.
    const auto stored = [&](const char* key) {
        return ReadSettingText(settings_path, SETTINGS_WINDOW, key, "\n") != "\n";
    };
    // Half a pair is no use: with "w" but no "h" the size counts as not stored.
    p.size_stored = stored("w") && stored("h");
    // Each field is its own default, so a missing key leaves the value the structure starts with.
    p.x = ReadSettingInt(settings_path, SETTINGS_WINDOW, "x", p.x);
    p.y = ReadSettingInt(settings_path, SETTINGS_WINDOW, "y", p.y);
    p.w = ReadSettingInt(settings_path, SETTINGS_WINDOW, "w", p.w);
    p.h = ReadSettingInt(settings_path, SETTINGS_WINDOW, "h", p.h);
    p.f1 = ReadSettingInt(settings_path, SETTINGS_WINDOW, "f1", p.f1);
    p.cur = ReadSettingText(settings_path, SETTINGS_WINDOW, "cur", p.cur);
    // A position equal to FRAME_DEFAULT_POS on either axis counts as not stored, even when both
    // keys are there.
    p.position_stored = stored("x") && stored("y") && p.x != FRAME_DEFAULT_POS && p.y != FRAME_DEFAULT_POS;
    return p;
}

namespace {

// How close a rectangle lies to an area: its overlap (positive), or minus the squared gap. In
// doubles, since gaps across the whole int32 range have squares beyond 64 bits.
double Closeness(int64_t left, int64_t top, int64_t right, int64_t bottom, const SCREEN_AREA& a) {
    // In 64 bits, since the right and bottom edges are sums of two int32 values.
    const int64_t overlap_w = std::min<int64_t>(right, a.right) - std::max<int64_t>(left, a.left);
    const int64_t overlap_h = std::min<int64_t>(bottom, a.bottom) - std::max<int64_t>(top, a.top);
    if (overlap_w > 0 && overlap_h > 0) return static_cast<double>(overlap_w) * static_cast<double>(overlap_h);
    // The gap along each axis, 0 where the spans meet or overlap: a rectangle ending at 90 beside
    // an area starting at 100 has a dx of 10.
    const double dx = static_cast<double>(std::max<int64_t>({0, a.left - right, left - a.right}));
    const double dy = static_cast<double>(std::max<int64_t>({0, a.top - bottom, top - a.bottom}));
    // The extra 1 keeps a rectangle that just touches an area below zero, so a real overlap, at
    // least 1, beats any gap. A gap of 10 on one axis gives -101.
    return -(dx * dx + dy * dy) - 1.0;
}

int32_t FitSize(int32_t stored, int32_t minimum, int32_t available) {
    // The minimum gives way to a smaller area; std::clamp needs a lower bound that is not above
    // the upper one. With a minimum of 300 and 200 available, the result is 200.
    return std::clamp(stored, std::min(minimum, available), available);
}

}  // namespace

// Works in a fixed order: the area is chosen first, then the size is fitted to it, then the
// position, which depends on the final size. The result lies wholly inside the chosen area.
FRAME_RECT FitFramePlacement(const FRAME_PLACEMENT& placement, const std::vector<SCREEN_AREA>& screens) {
    std::vector<SCREEN_AREA> areas;
    for (const SCREEN_AREA& a : screens)
        if (a.right > a.left && a.bottom > a.top) areas.push_back(a);
    // With one area guaranteed, front() below is valid and the sizes are at least 1.
    if (areas.empty()) areas.push_back(SCREEN_AREA{0, 0, 1024, 768});

    // Without a stored position the first area is used.
    SCREEN_AREA area = areas.front();
    if (placement.position_stored) {
        const int64_t left = placement.x;
        const int64_t top = placement.y;
        // A width of 0 or less counts as 1, so the rectangle still marks a place that can be
        // compared with the areas.
        const int64_t right = left + std::max<int64_t>(placement.w, 1);
        const int64_t bottom = top + std::max<int64_t>(placement.h, 1);
        // Lower than any score, so the first area is taken at once; on a tie the earlier area
        // stays.
        double best = -HUGE_VAL;
        for (const SCREEN_AREA& a : areas) {
            const double c = Closeness(left, top, right, bottom, a);
            if (c > best) {
                best = c;
                area = a;
            }
        }
    }
    // Areas come from the platform within the int32 range; their sizes need 64 bits.
    const int32_t area_w = static_cast<int32_t>(std::min<int64_t>(int64_t{area.right} - area.left, INT32_MAX));
    const int32_t area_h = static_cast<int32_t>(std::min<int64_t>(int64_t{area.bottom} - area.top, INT32_MAX));

    FRAME_RECT r;
    if (placement.size_stored) {
        r.w = FitSize(placement.w, FRAME_MIN_WIDTH, area_w);
        r.h = FitSize(placement.h, FRAME_MIN_HEIGHT, area_h);
    } else {
        // Two thirds of the area: 1024 by 768 gives 682 by 512. The product is made in 64 bits
        // because doubling a large width could overflow.
        r.w = static_cast<int32_t>(int64_t{area_w} * 2 / 3);
        r.h = static_cast<int32_t>(int64_t{area_h} * 2 / 3);
    }
    if (placement.position_stored) {
        // r.w is at most the area's width, so the upper bound is not below the left edge. On an
        // area from 0 to 1024, a frame 400 wide stored at 900 moves to 624.
        r.x = static_cast<int32_t>(std::clamp<int64_t>(placement.x, area.left, int64_t{area.right} - r.w));
        r.y = static_cast<int32_t>(std::clamp<int64_t>(placement.y, area.top, int64_t{area.bottom} - r.h));
    } else {
        // Centred: 682 wide on 1024 starts at 171.
        r.x = static_cast<int32_t>(area.left + (int64_t{area_w} - r.w) / 2);
        r.y = static_cast<int32_t>(area.top + (int64_t{area_h} - r.h) / 2);
    }
    return r;
}

// The two stored flags are not written; ReadFramePlacement works them out from the keys present.
bool WriteFramePlacement(const std::string& settings_path, const FRAME_PLACEMENT& placement) {
    // One save for all of them: the exit waits for this, and every save is flushed to the disc.
    return WriteSettingTexts(settings_path, SETTINGS_WINDOW,
                             {{"x", std::to_string(placement.x)},
                              {"y", std::to_string(placement.y)},
                              {"w", std::to_string(placement.w)},
                              {"h", std::to_string(placement.h)},
                              {"f1", std::to_string(placement.f1)},
                              {"cur", placement.cur}});
}

int32_t ReadDividerPercent(const std::string& settings_path) {
    // Kept within 1 to 99, so neither side of the divider gets a share of 0. The writer stores the
    // percentage as given and leaves the limiting to this read.
    return Clamp(ReadSettingInt(settings_path, SETTINGS_WINDOW, "div", 50), DIVIDER_MIN, DIVIDER_MAX);
}

bool WriteDividerPercent(const std::string& settings_path, int32_t percent) {
    return WriteSettingInt(settings_path, SETTINGS_WINDOW, "div", percent);
}

bool ReadSnapSetting(const std::string& settings_path) {
    // On by default, and any number other than 0 means on; the resampling switch below is off by
    // default.
    return ReadSettingInt(settings_path, SETTINGS_WINDOW, "snap", 1) != 0;
}

bool WriteSnapSetting(const std::string& settings_path, bool on) {
    return WriteSettingInt(settings_path, SETTINGS_WINDOW, "snap", on ? 1 : 0);
}

bool ReadHqResampleSetting(const std::string& settings_path) {
    return ReadSettingInt(settings_path, SETTINGS_WINDOW, "hq", 0) != 0;
}

bool WriteHqResampleSetting(const std::string& settings_path, bool on) {
    return WriteSettingInt(settings_path, SETTINGS_WINDOW, "hq", on ? 1 : 0);
}

double ReadViewZoom(const std::string& settings_path, const char* key) {
    const double zoom = ParseSettingDouble(ReadSettingText(settings_path, SETTINGS_WINDOW, key, "0"));
    // Zero, a negative number and NaN fail this comparison and give the fallback, as does a
    // missing key through its "0".
    return zoom > 0.0 ? zoom : VIEW_ZOOM_FALLBACK;
}

bool WriteViewZoom(const std::string& settings_path, const char* key, double scale) {
    return WriteSettingDouble(settings_path, SETTINGS_WINDOW, key, scale);
}

bool ReadConfirmChange(const std::string& settings_path) {
    return ReadSettingInt(settings_path, SETTINGS_WINDOW, "change", CONFIRM_CHANGE_DEFAULT) != 0;
}

bool ReadConfirmChange(const PROGRAM_STATE& state) {
    // The confirmed answer wins over the file, so it holds even if it could not be written.
    return state.settings_confirmed ? state.confirmed_change : ReadConfirmChange(state.settings_path);
}

bool WriteSettingsDialogKeys(const std::string& settings_path, COLOUR data, COLOUR data_back,
                             COLOUR track, COLOUR selection, int32_t display_ms, bool confirm_change) {
    const std::string& p = settings_path;
    bool ok = WriteSettingInt(p, SETTINGS_WINDOW, "c1", static_cast<int32_t>(data));
    // The write stands before "&& ok", so a failure does not keep the later keys from being tried;
    // the result is true when every write succeeded.
    ok = WriteSettingInt(p, SETTINGS_WINDOW, "c2", static_cast<int32_t>(data_back)) && ok;
    ok = WriteSettingInt(p, SETTINGS_WINDOW, "c3", static_cast<int32_t>(track)) && ok;
    ok = WriteSettingInt(p, SETTINGS_WINDOW, "c4", static_cast<int32_t>(selection)) && ok;
    ok = WriteSettingInt(p, SETTINGS_WINDOW, "dt", display_ms) && ok;
    ok = WriteSettingInt(p, SETTINGS_WINDOW, "change", confirm_change ? 1 : 0) && ok;
    return ok;
}

// Changes the state and the model first and the file last. A false from the final write therefore
// means that the choices apply to this run but may not all be stored; with a null state or null
// colours nothing is changed.
bool ApplySettingsDialog(PROGRAM_STATE* state, TRACK_DATA_CLASS* model, const COLOUR colours[4], int32_t display_ms,
                         bool confirm_change) {
    if (state == nullptr || colours == nullptr) return false;
    const COLOUR_INDEX slots[4] = {COLOUR_DATA, COLOUR_DATA_BACK, COLOUR_TRACK, COLOUR_SELECTION};
    for (int i = 0; i < 4; ++i) {
        // The top byte of a colour is always 0, as when the key is read back.
        state->confirmed_colours[i] = colours[i] & 0x00FFFFFFu;
        state->colours[slots[i]] = state->confirmed_colours[i];
    }
    state->confirmed_change = confirm_change;
    state->settings_confirmed = true;
    // The state holds the limited interval while the file gets the number as given: -5 acts as 0
    // now, is written as -5, and is limited to 0 again when read.
    state->display_interval_ms = LimitDisplayInterval(display_ms);
    if (model != nullptr) model->display_interval_ms = state->display_interval_ms;
    const COLOUR* kept = state->confirmed_colours;
    return WriteSettingsDialogKeys(state->settings_path, kept[0], kept[1], kept[2], kept[3], display_ms, confirm_change);
}

// 44100 gives 7; a rate not in the table gives the default index, so the result can index the
// table without a check.
int32_t RateIndexFor(int32_t rate_hz) {
    for (int32_t i = 0; i < RATE_COUNT; ++i) {
        if (SAMPLE_RATES[i] == rate_hz) return i;
    }
    return RATE_DEFAULT_INDEX;
}

OUTPUT_FORMAT_SETTINGS ReadOutputFormatSettings(const std::string& settings_path) {
    OUTPUT_FORMAT_SETTINGS s;
    const int32_t bits = ReadSettingInt(settings_path, SETTINGS_FMT, "bit", 8);
    const int32_t channels = ReadSettingInt(settings_path, SETTINGS_FMT, "ch", 1);
    const int32_t rate = ReadSettingInt(settings_path, SETTINGS_FMT, "srate", SAMPLE_RATES[RATE_DEFAULT_INDEX]);
    s.file = ReadSettingText(settings_path, SETTINGS_FMT, "file", "");
    // Unsupported numbers go to the larger choice: 24 bits becomes 16, and 6 channels become 2.
    // Missing keys give 8 bits and one channel.
    s.bits = bits == 8 ? 8 : 16;
    s.channels = channels == 1 ? 1 : 2;
    s.rate_index = RateIndexFor(rate);
    return s;
}

bool WriteOutputFormatSettings(const std::string& settings_path, int32_t rate_hz, int32_t channels,
                               int32_t bits, const std::string& file) {
    // The rate is stored in hertz and not as an index, so the file does not depend on the table's
    // order. As in WriteSettingsDialogKeys, each key is tried even after a failure.
    bool ok = WriteSettingInt(settings_path, SETTINGS_FMT, "srate", rate_hz);
    ok = WriteSettingInt(settings_path, SETTINGS_FMT, "ch", channels) && ok;
    ok = WriteSettingInt(settings_path, SETTINGS_FMT, "bit", bits) && ok;
    ok = WriteSettingText(settings_path, SETTINGS_FMT, "file", file) && ok;
    return ok;
}

std::string ReadOutputProjectSetting(const std::string& settings_path) {
    // Kept in the same section as the output format but written on its own; empty when no project
    // was stored.
    return ReadSettingText(settings_path, SETTINGS_FMT, "project", "");
}

bool WriteOutputProjectSetting(const std::string& settings_path, const std::string& project_path) {
    return WriteSettingText(settings_path, SETTINGS_FMT, "project", project_path);
}
