/*
 * Checks how settings travel from an ini file into the program state, the track model and the
 * frame's placement, and back out again. Most tests use a temporary folder of their own, write or
 * omit the ini file, run InitProgramState or a single reader, and compare with values worked out
 * by hand. Writers are checked by the exact text they leave and by reading it back.
 * InitProgramState must run before a test uses state.settings_path, as it derives that path from
 * the program's. The path rules and the fitting to screens are tried on tables of plain values.
 */
#include "app/program_state.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "app/settings_file.h"
#include "model/track_data.h"
#include "support/ordinary_user.h"
#include "support/wav_builder.h"

namespace {

// Hands on the text's bytes unchanged, so each test decides for itself about line ends and
// encoding.
void PutText(const std::string& path, const std::string& text) {
    WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string GetText(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Face, shadow, text and highlighted text. The four differ, so each can be recognised wherever it
// turns up among the program's colours.
constexpr SYSTEM_COLOURS SYSTEM = {0x00C0C0C0, 0x00808080, 0x00000001, 0x00FFFFFE};

TEST(ProgramState, StartsWithTheDefaultsWhenThereIsNoSettingsFile) {
    TempDir dir;
    TRACK_DATA_CLASS model;
    // The model and the state are given other values first, so the defaults found below must have
    // been set by InitProgramState and cannot be left over from construction.
    model.sel_track = 3;
    model.master_volume[2] = 0.5;
    ASSERT_TRUE(model.AddTrack());
    model.display_interval_ms = 77;
    PROGRAM_STATE state;
    state.project_path = "old.sbp";
    state.modified = true;

    // Takes the program's path, not the settings file's: "sonabind" becomes "sonabind.ini" in the
    // same folder.
    InitProgramState(&state, &model, dir.file("sonabind"), SYSTEM);

    EXPECT_EQ(state.settings_path, dir.file("sonabind.ini"));
    EXPECT_EQ(state.display_interval_ms, 10);
    EXPECT_EQ(state.overview_limit_bytes, 100000);
    EXPECT_EQ(state.track_out, 256);
    EXPECT_EQ(state.track_in, 256);
    EXPECT_EQ(state.project_path, "");
    EXPECT_FALSE(state.modified);
    // The order matters, because the output format is kept as an index into this table: 1 is
    // 11025, 4 is 22050, 7 is 44100 and 8 is 48000.
    const int32_t rates[RATE_COUNT] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
    for (int i = 0; i < RATE_COUNT; ++i) EXPECT_EQ(state.rates[i], rates[i]) << i;

    EXPECT_EQ(model.track_count(), 0);
    EXPECT_EQ(model.source_count(), 0);
    EXPECT_EQ(model.sel_track, -1);
    EXPECT_EQ(model.sel_source, -1);
    EXPECT_EQ(model.master_volume[0], 1.0);
    // The 0.5 set above is gone.
    EXPECT_EQ(model.master_volume[2], 0.0);
    // The interval and the overview limit are held twice, in the state and in the model, and both
    // must get the same value.
    EXPECT_EQ(model.display_interval_ms, 10);
    EXPECT_EQ(model.overview_limit_bytes, 100000);

    // Black data on a white background over a black track area, green selection.
    const COLOUR expected[COLOUR_COUNT] = {0x00C0C0C0, 0x00FFFFFF, 0, 0, 0x00808080, 0x00000001,
                                           0x00000001, 0x00FFFFFE, 0x000000FF, 4259584, 0x00C0C0C0};
    // Red is in the lowest byte: 0x000000FF is pure red, and 4259584 is 0x0040FF00, full green
    // with a quarter of blue.
    for (int i = 0; i < COLOUR_COUNT; ++i) EXPECT_EQ(state.colours[i], expected[i]) << i;

    const std::string& p = state.settings_path;
    EXPECT_EQ(ReadDividerPercent(p), 50);
    EXPECT_EQ(ReadViewZoom(p, SETTINGS_OUTPUT_ZOOM), 0.05);
    EXPECT_EQ(ReadViewZoom(p, SETTINGS_INPUT_ZOOM), 0.05);
    EXPECT_TRUE(ReadConfirmChange(p));  // without the key, unsaved work is asked about
    const FRAME_PLACEMENT frame = ReadFramePlacement(p);
    // INT32_MIN marks a position that was not stored; width and height have real defaults instead.
    EXPECT_EQ(frame.x, INT32_MIN);
    EXPECT_EQ(frame.y, INT32_MIN);
    EXPECT_EQ(frame.w, 630);
    EXPECT_EQ(frame.h, 457);
    EXPECT_EQ(frame.f1, -1);
    EXPECT_EQ(frame.cur, "");
    const OUTPUT_FORMAT_SETTINGS fmt = ReadOutputFormatSettings(p);
    EXPECT_EQ(fmt.rate_index, 1);
    EXPECT_EQ(fmt.channels, 1);
    EXPECT_EQ(fmt.bits, 8);
    EXPECT_EQ(fmt.file, "");
    EXPECT_FALSE(std::filesystem::exists(p));  // reading creates nothing
}

TEST(ProgramState, ValuesAreBroughtIntoTheirLimitsOnReading) {
    TempDir dir;
    const std::string program = dir.file("sonabind.exe");
    const std::string ini = dir.file("sonabind.ini");
    TRACK_DATA_CLASS model;
    PROGRAM_STATE state;
    // One settings file and what must come out of it. The expected values follow the order of the
    // keys, with mg1 for the output view's zoom and mg2 for the input view's.
    struct ROW {
        const char* label;
        const char* window_lines;  // section "Window"
        const char* fmt_lines;     // section "fmt"
        int32_t dt, bf, track_out, track_in, div;
        double mg1, mg2;
        int32_t rate_index, channels, bits;
    };
    // Whole numbers stop at the nearest limit: dt=-5 gives 0, track_out=0 gives 1, div=150 gives
    // 99. A zoom of zero, below zero or not a number falls back to 0.05 instead. A rate outside
    // the table falls back to index 1, while ch=0 is read as two channels and bit=12 as 16 bits.
    const ROW rows[] = {
        {"no keys", "", "", 10, 100000, 256, 256, 50, 0.05, 0.05, 1, 1, 8},
        {"lower limits", "dt=-5\nbf=-1\ntrack_out=0\ntrack_in=-7\ndiv=0\nmg1=-1\nmg2=0\n", "",
         0, 0, 1, 1, 1, 0.05, 0.05, 1, 1, 8},
        {"upper limits", "track_out=1001\ntrack_in=1001\ndiv=150\n", "", 10, 100000, 1000, 1000, 99,
         0.05, 0.05, 1, 1, 8},
        {"inside the limits", "dt=0\nbf=5\ntrack_out=1000\ntrack_in=1\ndiv=99\nmg1=2.5\nmg2=0.000001\n",
         "", 0, 5, 1000, 1, 99, 2.5, 0.000001, 1, 1, 8},
        {"zoom that is not a number", "mg1=abc\nmg2=\n", "", 10, 100000, 256, 256, 50, 0.05, 0.05, 1, 1, 8},
        {"zoom has no upper bound", "mg1=1e6\n", "", 10, 100000, 256, 256, 50, 1e6, 0.05, 1, 1, 8},
        {"rate in the table, two channels, 16 bits", "", "srate=22050\nch=2\nbit=16\n", 10, 100000, 256,
         256, 50, 0.05, 0.05, 4, 2, 16},
        {"rate not in the table, odd ch and bit", "", "srate=12345\nch=0\nbit=12\n", 10, 100000, 256,
         256, 50, 0.05, 0.05, 1, 2, 16},
        {"last rate", "", "srate=48000\nch=1\nbit=8\n", 10, 100000, 256, 256, 50, 0.05, 0.05, 8, 1, 8},
    };
    for (const ROW& r : rows) {
        SCOPED_TRACE(r.label);
        // Each row's text ends with a line break or is empty, so "[fmt]" starts on a line of its
        // own.
        PutText(ini, std::string("[Window]\n") + r.window_lines + "[fmt]\n" + r.fmt_lines);
        // The same state and model serve all rows, so a value that was not set anew would show up
        // as the previous row's.
        InitProgramState(&state, &model, program, SYSTEM);
        EXPECT_EQ(state.display_interval_ms, r.dt);
        EXPECT_EQ(model.display_interval_ms, r.dt);
        EXPECT_EQ(state.overview_limit_bytes, r.bf);
        EXPECT_EQ(model.overview_limit_bytes, r.bf);
        EXPECT_EQ(state.track_out, r.track_out);
        EXPECT_EQ(state.track_in, r.track_in);
        // The divider, the zooms and the output format are not looked up in the state here: their
        // readers go to the file and apply the limits themselves.
        EXPECT_EQ(ReadDividerPercent(ini), r.div);
        // The zoom is parsed from decimal text, so a few last-place units of difference are
        // allowed.
        EXPECT_DOUBLE_EQ(ReadViewZoom(ini, SETTINGS_OUTPUT_ZOOM), r.mg1);
        EXPECT_DOUBLE_EQ(ReadViewZoom(ini, SETTINGS_INPUT_ZOOM), r.mg2);
        const OUTPUT_FORMAT_SETTINGS fmt = ReadOutputFormatSettings(ini);
        EXPECT_EQ(fmt.rate_index, r.rate_index);
        EXPECT_EQ(fmt.channels, r.channels);
        EXPECT_EQ(fmt.bits, r.bits);
    }
}

TEST(ProgramState, ColoursAreReadAgainOnEachRefresh) {
    TempDir dir;
    TRACK_DATA_CLASS model;
    PROGRAM_STATE state;
    // Runs before the file exists and so loads the default colours; the values below can come from
    // the refresh alone.
    InitProgramState(&state, &model, dir.file("sonabind"), SYSTEM);
    // -1 is 0xFFFFFFFF; a colour has no top byte, so it is white.
    PutText(state.settings_path, "[Window]\nc1=255\nc2=-1\nc3=65280\nc4=16711680\n");
    // Differs from SYSTEM in all four, which shows that the refresh takes the passed colours and
    // not those of the start.
    const SYSTEM_COLOURS changed = {1, 2, 3, 4};
    RefreshColours(&state, changed);
    EXPECT_EQ(state.colours[COLOUR_DATA], 0x0000FFu);
    EXPECT_EQ(state.colours[COLOUR_DATA_BACK], 0xFFFFFFu);
    // 65280 is 0xFF00, the middle byte, which is green.
    EXPECT_EQ(state.colours[COLOUR_TRACK], 0x00FF00u);
    EXPECT_EQ(state.colours[COLOUR_SELECTION], 0xFF0000u);
    EXPECT_EQ(state.colours[COLOUR_FACE], 1u);
    // One system colour can fill several entries: the face goes to two, and so does the text
    // colour below.
    EXPECT_EQ(state.colours[COLOUR_GRAPH_FACE], 1u);
    EXPECT_EQ(state.colours[COLOUR_SHADOW], 2u);
    EXPECT_EQ(state.colours[COLOUR_ACTIVE_TEXT], 3u);
    EXPECT_EQ(state.colours[COLOUR_INACTIVE_TEXT], 3u);
    EXPECT_EQ(state.colours[COLOUR_HIGHLIGHT], 4u);
    // Fixed: neither a key in the file nor a system colour was 255 for this entry, as c1 goes to
    // the data colour.
    EXPECT_EQ(state.colours[COLOUR_RED], 255u);
}

TEST(ProgramState, WritersStoreTheirKeysInOrder) {
    TempDir dir;
    const std::string ini = dir.file("s.ini");
    FRAME_PLACEMENT frame;
    // A window partly beyond the left edge has a negative x, so the sign must survive the file.
    frame.x = -8;
    frame.y = 12;
    frame.w = 1300;
    frame.h = 700;
    frame.f1 = 1;
    frame.cur = "/home/音";
    ASSERT_TRUE(WriteFramePlacement(ini, frame));
    ASSERT_TRUE(WriteDividerPercent(ini, 0));  // stored as it is, limited when read
    // Written with six decimals, so 0.00000076 is rounded up to 0.000001 and not stored as zero.
    ASSERT_TRUE(WriteViewZoom(ini, SETTINGS_OUTPUT_ZOOM, 0.00000076));
    // The arguments are c1 to c4, dt and the question about changes; true is stored as 1.
    ASSERT_TRUE(WriteSettingsDialogKeys(ini, 1, 2, 3, 4, -1000, true));
    // The rate is stored in Hz, though the reader returns its index in the table.
    ASSERT_TRUE(WriteOutputFormatSettings(ini, 44100, 2, 16, "out.wav"));
    // The four writers of window keys share one section, with the keys in the order of the calls.
    // The path is UTF-8 in memory but Shift-JIS in the file, where "音" is the two bytes 89 B9; the
    // reader turns it back.
    EXPECT_EQ(GetText(ini),
              "[Window]\nx=-8\ny=12\nw=1300\nh=700\nf1=1\ncur=/home/\x89\xB9\ndiv=0\nmg1=0.000001\n"
              "c1=1\nc2=2\nc3=3\nc4=4\ndt=-1000\nchange=1\n"
              "[fmt]\nsrate=44100\nch=2\nbit=16\nfile=out.wav\n");

    const FRAME_PLACEMENT back = ReadFramePlacement(ini);
    EXPECT_EQ(back.x, -8);
    EXPECT_EQ(back.h, 700);
    EXPECT_EQ(back.f1, 1);
    EXPECT_EQ(back.cur, "/home/音");
    EXPECT_EQ(ReadDividerPercent(ini), 1);
    EXPECT_DOUBLE_EQ(ReadViewZoom(ini, SETTINGS_OUTPUT_ZOOM), 0.000001);
    EXPECT_TRUE(ReadConfirmChange(ini));
    EXPECT_EQ(ReadOutputFormatSettings(ini).rate_index, 7);

    // A dt of -1000 entered in the settings dialog is used as 0 at the next start.
    TRACK_DATA_CLASS model;
    PROGRAM_STATE state;
    // "s.bin" leads to "s.ini", so this start reads the file written above.
    InitProgramState(&state, &model, dir.file("s.bin"), SYSTEM);
    EXPECT_EQ(state.display_interval_ms, 0);

    // These writers do not make a missing folder; they report failure.
    EXPECT_FALSE(WriteFramePlacement(dir.file("missing/s.ini"), frame));
    EXPECT_FALSE(WriteOutputFormatSettings(dir.file("missing/s.ini"), 44100, 2, 16, "out.wav"));
}

TEST(ProgramState, SettingsPathReplacesTheFileNamesExtension) {
    // The extension is looked for after the last slash or backslash, so the dot in "v1.2" stays.
    // Just the last one goes: "a.b.c" becomes "a.b.ini". A dot that begins the name is part of it,
    // and one that ends the name is replaced without doubling.
    const struct {
        const char* program;
        const char* settings;
    } cases[] = {
        {"/opt/sonabind/sonabind", "/opt/sonabind/sonabind.ini"},
        {"/opt/sonabind/sonabind.exe", "/opt/sonabind/sonabind.ini"},
        {"/opt/v1.2/sonabind", "/opt/v1.2/sonabind.ini"},
        {"C:\\Tools\\v1.2\\Sonabind.EXE", "C:\\Tools\\v1.2\\Sonabind.ini"},
        {"C:\\v1.2/sonabind", "C:\\v1.2/sonabind.ini"},
        {"/opt/a.b.c", "/opt/a.b.ini"},
        {"/opt/.sonabind", "/opt/.sonabind.ini"},
        {"/opt/sonabind.", "/opt/sonabind.ini"},
        {"sonabind.bin", "sonabind.ini"},
        {"/opt/音声/ソナ.exe", "/opt/音声/ソナ.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(SettingsPathFor(c.program), c.settings);
    }
}

TEST(ProgramState, StoredPlacementIsKnownFromAMissingOne) {
    TempDir dir;
    const std::string ini = dir.file("s.ini");
    // Size and position are judged separately, and each needs both of its keys. A height of 0
    // still counts as stored, as its limits belong to the fitting, but an x of -2147483648 equals
    // the mark for a missing position.
    const struct {
        const char* text;
        bool size;
        bool position;
    } cases[] = {
        {"", false, false},
        {"[Window]\nw=700\n", false, false},
        {"[Window]\nw=700\nh=0\n", true, false},
        {"[Window]\nx=5\ny=6\n", false, true},
        {"[Window]\nx=-2147483648\ny=6\n", false, false},
        {"[Window]\nx=1\ny=2\nw=3\nh=4\n", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        PutText(ini, c.text);
        const FRAME_PLACEMENT p = ReadFramePlacement(ini);
        EXPECT_EQ(p.size_stored, c.size);
        EXPECT_EQ(p.position_stored, c.position);
    }
}

TEST(ProgramState, FramePlacementIsFittedToTheScreens) {
    // Left, top, right and bottom, not width and height: the second area below is 1280 wide and
    // 1024 high. FRAME_RECT, in contrast, holds x, y, w and h.
    const SCREEN_AREA full_hd{0, 0, 1920, 1040};
    const SCREEN_AREA right_of_it{1920, 0, 3200, 1024};
    const std::vector<SCREEN_AREA> one{full_hd};
    const std::vector<SCREEN_AREA> two{full_hd, right_of_it};
    constexpr int32_t MAX = INT32_MAX;
    // MIN stands for no position, so MIN + 1 in the table is the furthest a stored one can lie to
    // the left or up.
    constexpr int32_t MIN = INT32_MIN;
    // With nothing stored, 1920 x 1040 gives two thirds, 1280 x 693, and half the space left over,
    // 320 and 173, as the position. Otherwise the size is brought between 320 x 240 and the
    // screen's area, the screen winning if it is smaller than the minimum. Then the frame is moved
    // until it is whole on the screen: x=1700 with a width of 630 becomes 1920 - 630 = 1290.
    const struct {
        const char* label;
        // The screen with the larger share wins: at x=1800 a frame 630 wide has 120 columns on the
        // first and 510 on the second, so it moves to 1920. One that touches neither, at x=9000,
        // goes to the second, at 3200 - 630 = 2570.
        std::vector<SCREEN_AREA> screens;
        int32_t x, y, w, h;
        bool size, position;
        FRAME_RECT want;
    } cases[] = {
        {"nothing stored: two thirds, centred", one, MIN, MIN, 630, 457, false, false, {320, 173, 1280, 693}},
        {"nothing stored, second screen ignored", two, MIN, MIN, 0, 0, false, false, {320, 173, 1280, 693}},
        {"a usual placement stays", one, 100, 80, 630, 457, true, true, {100, 80, 630, 457}},
        {"size only: centred", one, MIN, MIN, 800, 600, true, false, {560, 220, 800, 600}},
        {"position only: two thirds there", one, 10, 20, 0, 0, false, true, {10, 20, 1280, 693}},
        {"huge size: the screen's area", one, 0, 0, 100000, 100000, true, true, {0, 0, 1920, 1040}},
        {"16000 square", one, 50, 50, 16000, 16000, true, true, {0, 0, 1920, 1040}},
        {"largest width", one, 0, 0, MAX, MAX, true, true, {0, 0, 1920, 1040}},
        {"1 x 1: the minimum", one, 30, 40, 1, 1, true, true, {30, 40, 320, 240}},
        {"negative size: the minimum", one, 30, 40, -100, -100, true, true, {30, 40, 320, 240}},
        {"far right: back onto the screen", one, 2000000000, 10, 630, 457, true, true, {1290, 10, 630, 457}},
        {"far left and up", one, MIN + 1, MIN + 1, 630, 457, true, true, {0, 0, 630, 457}},
        {"half over the edge: kept whole on it", one, 1700, 900, 630, 457, true, true, {1290, 583, 630, 457}},
        {"on the second screen: stays there", two, 2000, 100, 630, 457, true, true, {2000, 100, 630, 457}},
        {"mostly on the second screen", two, 1800, 100, 630, 457, true, true, {1920, 100, 630, 457}},
        {"beyond the second screen: onto it", two, 9000, 300, 630, 457, true, true, {2570, 300, 630, 457}},
        {"too big for the second screen", two, 2000, 0, 1900, 1030, true, true, {1920, 0, 1280, 1024}},
        {"no screens: 1024 x 768", {}, MIN, MIN, 0, 0, false, false, {171, 128, 682, 512}},
        {"a tiny screen: the screen, not the minimum", {{0, 0, 200, 100}}, 0, 0, 1, 1, true, true, {0, 0, 200, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        FRAME_PLACEMENT p;
        p.x = c.x;
        p.y = c.y;
        p.w = c.w;
        p.h = c.h;
        // Set by hand, since no file is read here; these flags decide whether w and h, or x and y,
        // are used.
        p.size_stored = c.size;
        p.position_stored = c.position;
        const FRAME_RECT r = FitFramePlacement(p, c.screens);
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.w, c.want.w);
        EXPECT_EQ(r.h, c.want.h);
    }
}

}  // namespace

namespace {

TEST(ProgramState, UserSettingsPathFollowsTheBaseDirectoryConvention) {
    // The first variable counts when it is an absolute path; unset, empty or relative, it gives
    // way to ".config" under the home folder. A slash at the end is not doubled. Without a usable
    // home folder either, the path is empty.
    const struct {
        const char* xdg;
        const char* home;
        const char* path;
    } cases[] = {
        {"/home/u/conf", "/home/u", "/home/u/conf/sonabind/sonabind.ini"},
        {"/home/u/conf/", "/home/u", "/home/u/conf/sonabind/sonabind.ini"},
        {nullptr, "/home/u", "/home/u/.config/sonabind/sonabind.ini"},
        {"", "/home/u", "/home/u/.config/sonabind/sonabind.ini"},
        {"relative/conf", "/home/u", "/home/u/.config/sonabind/sonabind.ini"},
        {nullptr, "/", "/.config/sonabind/sonabind.ini"},
        {nullptr, nullptr, ""},
        {"relative", "also/relative", ""},
    };
    for (const auto& c : cases) {
        // A std::string must not be made from a null pointer, so unset variables get a label.
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " / " + (c.home ? c.home : "(unset)"));
        EXPECT_EQ(UserSettingsPath(c.xdg, c.home), c.path);
    }
}

// Which file an ordinary user's program uses, by what its folder and the file beside it allow.
TEST(ProgramState, AnInstalledProgramKeepsItsSettingsInTheUsersConfigFolder) {
    // The file beside the program is used if the user can write it or can create it there.
    // Otherwise the one in the config folder is used, and a read-only file beside the program is
    // not read at all: its dt=33 must not appear.
    const struct {
        const char* label;
        unsigned folder_mode;
        int beside_mode;  // -1: no file beside the program
        bool beside;
    } cases[] = {
        {"a folder the user can write", 0777, -1, true},
        {"a prepared file the user can write in a folder they cannot", 0755, 0666, true},
        {"a read-only file in a folder they cannot write", 0755, 0644, false},
        {"no file in a folder they cannot write", 0755, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new folder for each case, so no file or mode is carried over from the one before.
        TempDir dir;
        const std::string lib = dir.file("lib");
        const std::string config = dir.file("config");
        ASSERT_TRUE(std::filesystem::create_directory(lib));
        ASSERT_TRUE(std::filesystem::create_directory(config));
        if (c.beside_mode >= 0) {
            PutText(lib + "/sonabind.ini", "[Window]\ndt=33\n");
            OpenToOthers(lib + "/sonabind.ini", static_cast<unsigned>(c.beside_mode));
        }
        OpenToOthers(lib, c.folder_mode);
        // Open to the user, because InitProgramState has to make the "sonabind" folder inside it.
        OpenToOthers(config, 0777);
        // Root may write whatever the modes say, so they mean something for an ordinary user
        // alone. The result tells which step failed: 1 the path, 2 the value read, 3 the writing,
        // 4 the reading back; 0 is success.
        const int result = RunAsOrdinaryUser([&] {
            ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            TRACK_DATA_CLASS model;
            PROGRAM_STATE state;
            InitProgramState(&state, &model, lib + "/sonabind", SYSTEM);
            const std::string expected = c.beside ? lib + "/sonabind.ini" : config + "/sonabind/sonabind.ini";
            if (state.settings_path != expected) return 1;
            // The keys are read from and written to that file, its folder made at start-up.
            if (state.display_interval_ms != (c.beside && c.beside_mode >= 0 ? 33 : 10)) return 2;
            // In the last two cases this works just because the start-up made the folder, as the
            // writers do not.
            if (!WriteViewZoom(state.settings_path, SETTINGS_OUTPUT_ZOOM, 0.25)) return 3;
            // Read through the expected path. An exact comparison will do, since 0.25 has an exact
            // form both in six decimals and in binary.
            if (ReadViewZoom(expected, SETTINGS_OUTPUT_ZOOM) != 0.25) return 4;
            return 0;
        });
        // A negative result means the steps could not be run at all. The skip leaves the whole
        // test, not just this case.
        if (result < 0) GTEST_SKIP() << "no ordinary user to run as, or the temp folder is closed to them";
        EXPECT_EQ(result, 0);
    }
}

}  // namespace
