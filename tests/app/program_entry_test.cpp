// The program from start-up to shutdown: what it starts with, the limits applied to stored
// settings, the keys it writes on the way out and their order, and what it does without a display.
#include <sys/stat.h>

#include <cstring>

#include "program_fixture.h"
#include "project/project_file.h"
#include "support/scoped_env.h"

namespace {

// Gives an empty string when getcwd fails, which matches no real folder, so a comparison with it
// fails instead of reading an unset buffer.
std::string Cwd()
{
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? cwd : "";
}

}  // namespace

TEST_F(ProgramTest, StartsWithDefaultsWhenThereIsNoSettingsFile)
{
    Start();
    EXPECT_EQ(g_track_data.track_count(), 256);
    EXPECT_EQ(g_track_data.source_count(), 256);
    // Two thirds of the test screen's 1024 x 768, centred.
    const RECT frame = WindowRect(Frame());
    // The size is cut to whole pixels before centring: 1024 * 2 / 3 gives 682 and 768 * 2 / 3
    // gives 512, then (1024 - 682) / 2 = 171 and (768 - 512) / 2 = 128.
    EXPECT_EQ(frame.left, 171);
    EXPECT_EQ(frame.top, 128);
    EXPECT_EQ(frame.right - frame.left, 682);
    EXPECT_EQ(frame.bottom - frame.top, 512);
    EXPECT_FALSE(IsZoomed(Frame()));
    EXPECT_DOUBLE_EQ(Output().View()->scale, 0.05);
    EXPECT_DOUBLE_EQ(Input().View()->scale, 0.05);
    EXPECT_EQ(Main().Divider(), 50);
    EXPECT_EQ(Title(Frame()), "Sonabind");
    // The program's global accessor and the fixture's run must name the same window; tests that go
    // through WinMain have only the accessor.
    EXPECT_EQ(FrameWindow(), Frame());
    EXPECT_TRUE(Output().IsActive());
    EXPECT_FALSE(Input().IsActive());
    EXPECT_EQ(GetFocus(), Output().Window());
    CloseAndEnd();
}

TEST_F(ProgramTest, StoredSettingsAreBroughtIntoTheirLimits)
{
    // The folder has to exist before the table is used, because a stored cur is followed only when
    // it can be entered. The folder "gone" is deliberately not made.
    ASSERT_EQ(mkdir(dir.file("elsewhere").c_str(), 0755), 0);
    const std::string elsewhere = dir.file("elsewhere");
    const struct {
        const char* label;
        std::string settings;
        // Takes the fixture as an argument, so rows can reach its accessors without capturing it;
        // the last row captures this only for the folder's path.
        std::function<void(ProgramTest&)> check;
    } rows[] = {
        {"track_out 0 gives one track", "track_out=0", [](ProgramTest&) { EXPECT_EQ(g_track_data.track_count(), 1); }},
        {"track_in 1001 gives 1000 slots", "track_in=1001",
         [](ProgramTest&) { EXPECT_EQ(g_track_data.source_count(), 1000); }},
        {"div 0 gives 1", "div=0", [](ProgramTest& t) { EXPECT_EQ(t.Main().Divider(), 1); }},
        {"div 150 gives 99", "div=150", [](ProgramTest& t) { EXPECT_EQ(t.Main().Divider(), 99); }},
        {"mg1 -1 gives 0.05", "mg1=-1", [](ProgramTest& t) { EXPECT_DOUBLE_EQ(t.Output().View()->scale, 0.05); }},
        {"mg2 not a number gives 0.05", "mg2=wide",
         [](ProgramTest& t) { EXPECT_DOUBLE_EQ(t.Input().View()->scale, 0.05); }},
        {"mg2 kept as stored", "mg2=0.4", [](ProgramTest& t) { EXPECT_DOUBLE_EQ(t.Input().View()->scale, 0.4); }},
        {"dt -5 gives no overviews", "dt=-5", [](ProgramTest&) { EXPECT_EQ(g_track_data.display_interval_ms, 0); }},
        {"stored placement", "x=100\ny=80\nw=500\nh=400",
         [](ProgramTest& t) {
             // The stored values are position and size while RECT holds edges, so 100 + 500 gives
             // right 600 and 80 + 400 gives bottom 480.
             const RECT r = t.WindowRect(t.Frame());
             EXPECT_EQ(r.left, 100);
             EXPECT_EQ(r.top, 80);
             EXPECT_EQ(r.right, 600);
             EXPECT_EQ(r.bottom, 480);
             EXPECT_FALSE(IsZoomed(t.Frame()));
         }},
        {"f1 1 starts maximised", "f1=1", [](ProgramTest& t) { EXPECT_TRUE(IsZoomed(t.Frame())); }},
        {"f1 2 does not", "f1=2", [](ProgramTest& t) { EXPECT_FALSE(IsZoomed(t.Frame())); }},
        {"cur becomes the current directory", "cur=" + elsewhere,
         [elsewhere](ProgramTest&) { EXPECT_EQ(Cwd(), elsewhere); }},
        {"cur that is gone is ignored", "cur=" + dir.file("gone"),
         [this](ProgramTest&) { EXPECT_EQ(Cwd(), dir.path()); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // Each row runs the whole program, and the row before it stored its own keys in this same
        // file on exit, so the settings are written again before every start.
        WriteSettings("[Window]\n" + row.settings + "\n");
        Start();
        row.check(*this);
        CloseAndEnd();
        // The current directory belongs to the process and outlives the program run. The row with
        // an existing cur leaves it in "elsewhere"; without this step the next row, which expects
        // an unusable cur to change nothing, would find that folder instead of the test's own.
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
    }
}

TEST_F(ProgramTest, HostilePlacementsStartAFrameThatFitsTheScreen)
{
    // The test screen is 1024 x 768; each row: stored keys, then the frame's rectangle and what
    // the exit writes back.
    const struct {
        const char* settings;
        // Edges, not sizes. {50, 60, 370, 300} is 320 by 240, the smallest frame, given for sizes
        // of 1 and of -100 alike. Size is limited before position: 16000 at x=10 is cut to 1024,
        // which fits only at 0. With w=630 and h=457 a far-off position becomes 1024 - 630 = 394
        // and 768 - 457 = 311. The last row stores no position and is centred: (1024 - 400) / 2 =
        // 312. With x=10 and w=2147483647 the right edge would not fit in an int.
        RECT frame;
    } rows[] = {
        {"x=0\ny=0\nw=100000\nh=100000", {0, 0, 1024, 768}},
        {"x=10\ny=10\nw=16000\nh=16000", {0, 0, 1024, 768}},
        {"x=10\ny=10\nw=2147483647\nh=2147483647", {0, 0, 1024, 768}},
        {"x=50\ny=60\nw=1\nh=1", {50, 60, 370, 300}},
        {"x=50\ny=60\nw=-100\nh=-100", {50, 60, 370, 300}},
        {"x=2000000000\ny=2000000000\nw=630\nh=457", {394, 311, 1024, 768}},
        {"x=-2000000000\ny=20\nw=2147483647\nh=400", {0, 20, 1024, 420}},
        {"w=400\nh=300", {312, 234, 712, 534}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.settings);
        WriteSettings(std::string("[Window]\n") + row.settings + "\n");
        Start();
        const RECT r = WindowRect(Frame());
        EXPECT_EQ(r.left, row.frame.left);
        EXPECT_EQ(r.top, row.frame.top);
        EXPECT_EQ(r.right, row.frame.right);
        EXPECT_EQ(r.bottom, row.frame.bottom);
        CloseAndEnd();
        // Read only after the shutdown, since the placement keys are written on the way out.
        const std::string text = Settings();
        // The expected keys are the corrected values, not those the row stored, so a bad placement
        // does not survive one run. The line ends on both sides make the match cover a whole line:
        // "w=320" must not be found inside "w=3200".
        for (const std::string& key : {"x=" + std::to_string(row.frame.left), "y=" + std::to_string(row.frame.top),
                                      "w=" + std::to_string(row.frame.right - row.frame.left),
                                      "h=" + std::to_string(row.frame.bottom - row.frame.top)})
            EXPECT_NE(text.find("\n" + key + "\n"), std::string::npos) << key;
    }
}

TEST_F(ProgramTest, AFrameResizedBeyondTheScreenIsStoredWithinIt)
{
    WriteSettings("[Window]\nx=100\ny=80\nw=500\nh=400\n");
    Start();
    // The start-up limits have already been applied here, so this size can only be cut when the
    // placement is stored. A width of 3000 becomes 1024 and a height of 2000 becomes 768, which
    // leaves 0, 0 as the only position that fits.
    layer_test::Resize(Frame(), 3000, 2000);
    layer_test::Pump();
    CloseAndEnd();
    const std::string text = Settings();
    for (const char* key : {"\nx=0\n", "\ny=0\n", "\nw=1024\n", "\nh=768\n"})
        EXPECT_NE(text.find(key), std::string::npos) << key;
}

TEST_F(ProgramTest, APlacementOffEveryScreenComesBackOntoTheNearest)
{
    // The second screen is shorter than the first and starts at x=1024, so limits taken from the
    // wrong screen give other numbers. For the second row the nearest position is 2048 - 500 =
    // 1548 across and 0 down. In the third row only x moves, because 300 + 400 = 700 still fits
    // into 768.
    layer_test::SetScreens({RECT{0, 0, 1024, 768}, RECT{1024, 0, 2048, 600}});
    const struct {
        const char* settings;
        POINT at;
    } rows[] = {
        {"x=1200\ny=100\nw=500\nh=400", {1200, 100}},  // on the second screen: stays
        {"x=5000\ny=-900\nw=500\nh=400", {1548, 0}},   // beyond it: onto its corner
        {"x=-800\ny=300\nw=500\nh=400", {0, 300}},     // left of the first
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.settings);
        WriteSettings(std::string("[Window]\n") + row.settings + "\n");
        Start();
        const RECT r = WindowRect(Frame());
        EXPECT_EQ(r.left, row.at.x);
        EXPECT_EQ(r.top, row.at.y);
        // The frame is moved and not shrunk: 500 fits on either screen.
        EXPECT_EQ(r.right - r.left, 500);
        CloseAndEnd();
    }
}

TEST_F(ProgramTest, ExitFromTheMenuWritesTheKeysInShutdownOrder)
{
    // The keys are new, so each lands after the last: the file shows the order of the writes.
    layer_test::SetIdleHook([] { return layer_test::ChooseMenuItem(FrameWindow(), ID_FILE_EXIT); });
    // WinMain takes a pointer to writable characters, which a string literal does not convert to,
    // hence an array even for no arguments.
    char no_arguments[] = "";
    // WinMain does start-up, loop and shutdown itself, so the fixture's Start and CloseAndEnd have
    // no part here. The idle hook is the only way in once the loop runs, and it has to be set
    // before this call.
    EXPECT_EQ(WinMain(ProgramInstance(), nullptr, no_arguments, SW_SHOWDEFAULT), 0);
    // With no settings file at the start these are the default values: the centred placement
    // first, then f1, the current directory, the divider and the two scales, written with six
    // decimals.
    const std::vector<std::string> expected = {
        "[Window]", "x=171",  "y=128",        "w=682",        "h=512",
        "f1=0",     "cur=" + dir.path(), "div=50", "mg1=0.050000", "mg2=0.050000"};
    // Comparing the whole list also catches a key that is missing, doubled or added, which a
    // search for single keys would miss.
    EXPECT_EQ(SettingsLines(), expected);
}

TEST_F(ProgramTest, PlacementIsTheRestoredRectangleAndWhetherMaximised)
{
    const struct {
        const char* label;
        const char* settings;
        bool maximise;  // maximise before closing; otherwise restore
        const char* f1;
    } rows[] = {
        {"closed while maximised", "", true, "f1=1"},
        {"started maximised, restored, closed", "f1=1\n", false, "f1=0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        WriteSettings(std::string("[Window]\nx=120\ny=90\nw=520\nh=410\n") + row.settings);
        Start();
        // The first row starts at its stored rectangle and is maximised by hand; the second starts
        // maximised from f1=1 and has to find the way back to a rectangle it has not yet shown.
        if (row.maximise)
            layer_test::Maximize(Frame());
        else
            layer_test::Restore(Frame());
        layer_test::Pump();
        // Confirms that the state change took effect before closing; otherwise the f1 check below
        // could pass for the wrong reason.
        EXPECT_EQ(IsZoomed(Frame()) != 0, row.maximise);
        CloseAndEnd();
        const std::string text = Settings();
        // The same four values are expected in both rows. A frame closed while maximised must not
        // store the rectangle it covers at that moment, or the next restore would have nothing
        // smaller to return to.
        for (const char* key : {"x=120\n", "y=90\n", "w=520\n", "h=410\n"}) EXPECT_NE(text.find(key), std::string::npos) << key;
        EXPECT_NE(text.find(std::string(row.f1) + "\n"), std::string::npos);
    }
}

TEST_F(ProgramTest, AFolderThatCannotBeWrittenLeavesTheProgramWorking)
{
    // Beside a program whose folder is gone nothing can be stored; start-up takes the defaults
    // and the shutdown still ends cleanly.
    WriteFileBytes(dir.file("plain"), {});
    // "plain" is an ordinary file, so no folder can be made below it. Unlike removed write
    // permission, this also holds when the tests run as root.
    ScopedEnv config("XDG_CONFIG_HOME", dir.file("plain/config"));  // no per-user folder either
    const std::string program = dir.file("gone/sonabind");
    // Replaces the path given in SetUp; the same path goes to RunProgram below, so both agree on
    // the folder that does not exist.
    layer_test::SetProgramPath(program);
    layer_test::SetIdleHook([] {
        EXPECT_EQ(g_track_data.track_count(), 256);
        return layer_test::ChooseMenuItem(FrameWindow(), ID_FILE_EXIT);
    });
    EXPECT_EQ(RunProgram(ProgramInstance(), SW_SHOWDEFAULT, program), 0);
    struct stat info {};
    // The folder must still be absent: a failed store does not create it.
    EXPECT_NE(stat(dir.file("gone").c_str(), &info), 0);
}

// The three values are passed in rather than read from the environment, so the result does not
// depend on how the tests are started. An empty value counts like an unset one, and any single
// non-empty value is enough.
TEST(DisplayCheck, AWindowNeedsADisplayOrAnExplicitPlatform)
{
    const struct {
        const char* label;
        const char* display;
        const char* wayland;
        const char* qpa;
        bool available;
    } rows[] = {
        {"nothing set", nullptr, nullptr, nullptr, false},
        {"all empty", "", "", "", false},
        {"X display", ":0", nullptr, nullptr, true},
        {"Wayland display", nullptr, "wayland-0", nullptr, true},
        {"explicit offscreen platform", nullptr, nullptr, "offscreen", true},
    };
    for (const auto& row : rows) EXPECT_EQ(DisplayAvailable(row.display, row.wayland, row.qpa), row.available) << row.label;

    const std::string message = NoDisplayMessage();
    // Only the commands a user can act on are fixed, one running under a virtual display and one
    // naming the other program; the wording around them may change.
    EXPECT_NE(message.find("xvfb-run -a build/src/app/sonabind"), std::string::npos);
    EXPECT_NE(message.find("sonabind-render"), std::string::npos);
}

TEST_F(ProgramTest, AProjectNamedOnTheCommandLineOpensOrIsReported)
{
    // A project with one clip on track 1; a name relative to the folder the program starts in,
    // although the stored current directory takes over during start-up.
    TRACK_DATA_CLASS model;
    // Track numbers count from 0, so two tracks are needed before track 1 exists.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(model.AddTrack());
    (void)model.AppendSource(nullptr);
    // Value-initialised, so the fields not set below have defined contents when the project is
    // written.
    CLIP_ENTRY clip{};
    clip.pos_ms = 500;
    clip.length = 100;
    ASSERT_TRUE(model.AddClip(1, &clip));
    VIEW_SCALE view;
    ResetViewScale(&view);
    ASSERT_TRUE(WriteProject(dir.file("song.sbp").c_str(), model, view, view));
    ASSERT_EQ(mkdir(dir.file("elsewhere").c_str(), 0755), 0);
    std::ofstream(dir.file("broken.sbp")) << "not a project";

    const struct {
        const char* label;
        const char* argument;
        const char* title;  // relative to the test's folder; empty for "Sonabind"
        int clips_on_track_1;
        bool reported;
    } rows[] = {
        {"a project", "song.sbp", "song.sbp", 1, false},
        {"a missing file", "gone.sbp", "", 0, true},
        {"a file that is no project", "./broken.sbp", "", 0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        layer_test::EnterTestMode();
        // The cur folder holds none of the named files. A relative name resolved after start-up
        // has moved there would fail to open song.sbp.
        WriteSettings("[Window]\ntrack_out=4\ntrack_in=4\ncur=" + dir.file("elsewhere") + "\n");
        // Back to the folder the argument is relative to; the previous row's start-up left the
        // process in "elsewhere".
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        // The answer is prepared beforehand because the box opens inside WinMain, where the test
        // cannot step in.
        if (row.reported) layer_test::AnswerMessageBox(IDOK);
        std::string title;
        // Stays -1 when the hook never ran or there is no track 1, so neither case can pass for an
        // empty track.
        int clips = -1;
        // Title and clips are read while the program is idle, since the shutdown takes the window
        // away. The hook holds references to this pass's variables and is therefore removed right
        // after WinMain returns.
        layer_test::SetIdleHook([&] {
            char text[1024] = "";
            GetWindowTextA(FrameWindow(), text, sizeof text);
            title = text;
            clips = g_track_data.tracks.size() > 1 ? g_track_data.tracks[1].clip_count() : -1;
            return layer_test::ChooseMenuItem(FrameWindow(), ID_FILE_EXIT);
        });
        // A writable copy including the terminating null: "song.sbp" has 8 characters and takes 9
        // bytes.
        std::vector<char> command_line(row.argument, row.argument + std::strlen(row.argument) + 1);
        EXPECT_EQ(WinMain(ProgramInstance(), nullptr, command_line.data(), SW_SHOWDEFAULT), 0);
        layer_test::SetIdleHook(nullptr);
        EXPECT_EQ(title, *row.title ? dir.file(row.title) + " - Sonabind" : "Sonabind");
        EXPECT_EQ(clips, row.clips_on_track_1);
        const auto boxes = layer_test::MessageBoxRecords();
        // The count is per row: the third row expects one box although the second row showed one
        // as well.
        ASSERT_EQ(boxes.size(), row.reported ? 1u : 0u);
        if (row.reported) {
            EXPECT_EQ(boxes[0].caption, "Sonabind");
            EXPECT_EQ(boxes[0].text.rfind("ﾌﾟﾛｼﾞｪｸﾄを開けませんでした。", 0), 0u) << boxes[0].text;
            // The message gives the full path with a leading "./" dropped, so "./broken.sbp" is
            // looked for as the test's folder plus "broken.sbp".
            EXPECT_NE(boxes[0].text.find(dir.file(row.argument[0] == '.' ? row.argument + 2 : row.argument)),
                      std::string::npos) << boxes[0].text;
        }
        // The track data is global; the clip loaded by the first row would otherwise be counted in
        // the next, which expects 0.
        g_track_data.ClearProject();
    }
}

TEST(ProgramArguments, AProjectHelpVersionOrAOneLineError)
{
    const struct {
        // "--" ends the options, so a name may begin with a dash after it, while a lone "-" is a
        // name in itself. Help wins even after a project name. A second name, an unknown option
        // and an empty name are errors.
        std::vector<std::string> args;
        PROGRAM_ACTION action;
        const char* project;
    } rows[] = {
        {{}, PROGRAM_ACTION::RUN, ""},
        {{"song.sbp"}, PROGRAM_ACTION::RUN, "song.sbp"},
        {{"--", "-odd.sbp"}, PROGRAM_ACTION::RUN, "-odd.sbp"},
        {{"-"}, PROGRAM_ACTION::RUN, "-"},
        {{"--help"}, PROGRAM_ACTION::HELP, ""},
        {{"song.sbp", "-h"}, PROGRAM_ACTION::HELP, ""},
        {{"--version"}, PROGRAM_ACTION::VERSION, ""},
        {{"a.sbp", "b.sbp"}, PROGRAM_ACTION::USAGE_ERROR, ""},
        {{"--open"}, PROGRAM_ACTION::USAGE_ERROR, ""},
        {{""}, PROGRAM_ACTION::USAGE_ERROR, ""},
    };
    for (const auto& row : rows) {
        std::string label;
        // The brackets keep a single empty argument, "[] ", apart from no arguments at all.
        for (const std::string& a : row.args) label += "[" + a + "] ";
        SCOPED_TRACE(label);
        const PROGRAM_ARGUMENTS parsed = ParseProgramArguments(row.args);
        EXPECT_EQ(parsed.action, row.action);
        // The project is filled only for a run: with "song.sbp -h" or two names it stays empty.
        EXPECT_EQ(parsed.project, row.project);
        // An error text is present exactly when the action is a usage error, so a caller may test
        // either.
        EXPECT_EQ(parsed.error.empty(), row.action != PROGRAM_ACTION::USAGE_ERROR);
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
    }
    EXPECT_EQ(ProgramVersionText(), "sonabind 1.03\n");
    // Searching from position 0 only makes this a test of the beginning; the rest of the help may
    // change freely.
    EXPECT_EQ(ProgramHelpText().rfind("usage: sonabind [PROJECT.sbp]\n", 0), 0u);
}
