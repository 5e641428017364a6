// What a confirmed settings dialog leaves in the program state, with and without a settings file
// that can be written.
#include <gtest/gtest.h>

#include <string>

#include "app/program_state.h"
#include "app/settings_file.h"
#include "model/track_data.h"
#include "support/scoped_env.h"
#include "support/wav_builder.h"

namespace {

constexpr SYSTEM_COLOURS SYSTEM = {0x00C0C0C0, 0x00808080, 0x00000001, 0x00FFFFFE};
constexpr int32_t MISSING = -12345;

TEST(SettingsDialogState, ConfirmedChoicesHoldForTheSessionEvenWhenTheFileCannotBeWritten) {
    TempDir dir;
    // No per-user folder can be made under a file, so a program in a missing folder has nowhere
    // to write.
    WriteFileBytes(dir.file("plain"), {});
    ScopedEnv config("XDG_CONFIG_HOME", dir.file("plain/config"));
    const struct {
        const char* label;
        std::string program;  // its settings file lies beside it
        bool writable;
    } rows[] = {
        {"writable folder", dir.file("sonabind"), true},
        {"folder that does not exist", dir.file("gone/sonabind"), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        TRACK_DATA_CLASS model;
        PROGRAM_STATE state;
        InitProgramState(&state, &model, row.program, SYSTEM);
        ASSERT_TRUE(ReadConfirmChange(state));  // the default asks

        // The top byte of a colour never survives: 0x01123456 is kept as 0x123456.
        const COLOUR colours[4] = {0x00102030, 0x00405060, 0x00708090, 0x01123456};
        EXPECT_EQ(ApplySettingsDialog(&state, &model, colours, -1000, false), row.writable);

        // -1000 ms is in force as 0, in the state and in the model.
        EXPECT_EQ(state.display_interval_ms, 0);
        EXPECT_EQ(model.display_interval_ms, 0);
        EXPECT_FALSE(ReadConfirmChange(state));
        EXPECT_EQ(state.colours[COLOUR_DATA], 0x00102030u);
        EXPECT_EQ(state.colours[COLOUR_DATA_BACK], 0x00405060u);
        EXPECT_EQ(state.colours[COLOUR_TRACK], 0x00708090u);
        EXPECT_EQ(state.colours[COLOUR_SELECTION], 0x00123456u);

        // A change of system colours refills the table without losing the confirmed colours.
        const SYSTEM_COLOURS other = {0x00111111, 0x00222222, 0x00333333, 0x00444444};
        RefreshColours(&state, other);
        EXPECT_EQ(state.colours[COLOUR_FACE], 0x00111111u);
        EXPECT_EQ(state.colours[COLOUR_DATA], 0x00102030u);
        EXPECT_EQ(state.colours[COLOUR_SELECTION], 0x00123456u);

        const std::string& ini = state.settings_path;
        EXPECT_EQ(ReadSettingInt(ini, SETTINGS_WINDOW, "dt", MISSING), row.writable ? -1000 : MISSING);
        EXPECT_EQ(ReadSettingInt(ini, SETTINGS_WINDOW, "change", MISSING), row.writable ? 0 : MISSING);
        EXPECT_EQ(ReadSettingInt(ini, SETTINGS_WINDOW, "c4", MISSING), row.writable ? 0x00123456 : MISSING);

        // The next start reads the file again: the stored -1000 is used as 0, and an unwritten
        // file gives the defaults.
        InitProgramState(&state, &model, row.program, SYSTEM);
        EXPECT_EQ(state.display_interval_ms, row.writable ? 0 : 10);
        EXPECT_EQ(ReadConfirmChange(state), !row.writable);
        EXPECT_EQ(state.colours[COLOUR_SELECTION], row.writable ? 0x00123456u : COLOUR_DEFAULT_SELECTION);
    }
}

TEST(SettingsDialogState, AFileEditedDuringTheSessionDecidesUntilTheDialogIsConfirmed) {
    TempDir dir;
    TRACK_DATA_CLASS model;
    PROGRAM_STATE state;
    InitProgramState(&state, &model, dir.file("sonabind"), SYSTEM);
    ASSERT_TRUE(WriteSettingInt(state.settings_path, SETTINGS_WINDOW, "change", 1));
    EXPECT_TRUE(ReadConfirmChange(state));

    const COLOUR colours[4] = {0, 0x00FFFFFF, 0, 4259584};
    ASSERT_TRUE(ApplySettingsDialog(&state, &model, colours, 10, false));
    EXPECT_FALSE(ReadConfirmChange(state));
    EXPECT_EQ(state.display_interval_ms, 10);
}

}  // namespace
