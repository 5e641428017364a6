// The frame's own commands: the settings dialog with what it writes and rebuilds, the about box,
// and the read-me handed to the desktop.
#include "program_fixture.h"
#include "support/scoped_env.h"

#include "app/settings_file.h"

namespace {

using layer_test::DIALOG_SCRIPT;

constexpr int32_t MISSING = -12345;

class ProgramCommandsTest : public ProgramTest {
protected:
    // A 1 s mono 16-bit source at 8000 Hz: 8000 frames of 2 bytes, 16000 bytes of samples.
    std::string WriteSource(const std::string& name, int32_t value = 100) const
    {
        const std::string path = dir.file(name);
        WriteFileBytes(path, BuildPcmWav(1, 8000, 16, std::vector<int32_t>(8000, value)));
        return path;
    }
    void Command(UINT command) const { SendMessageA(Frame(), WM_COMMAND, command, 0); }
    int32_t SavedInt(const char* key) const { return ReadSettingInt(settings_path, "Window", key, MISSING); }

    // The colour swatch the dialog shows over the hidden placeholder of the same id.
    static HWND ShownSwatch(HWND dialog, int id)
    {
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (GetDlgCtrlID(child) == id && IsWindowVisible(child)) return child;
        return nullptr;
    }
    static void ChooseSwatchColour(DIALOG_SCRIPT& s, int id, COLORREF colour)
    {
        HWND swatch = ShownSwatch(s.Dialog(), id);
        ASSERT_NE(swatch, nullptr);
        layer_test::AnswerColourChooser(colour);
        layer_test::MousePress(swatch, 4, 4);
        layer_test::MouseRelease(swatch, 4, 4);
        s.Pump();
    }
    // A point of the first track's data area, right of every clip and below the ruler.
    COLORREF TrackAreaPixel() const { return layer_test::Pixel(Output().Window(), 300, 20 + 35); }
};

TEST_F(ProgramCommandsTest, ConfirmedSettingsAreWrittenAndEveryOverviewFollowsTheNewInterval)
{
    WriteSettings("[Window]\nchange=1\n");
    Start();
    ASSERT_TRUE(Input().LoadSourceFile(WriteSource("a.wav"), 0));
    ASSERT_TRUE(Input().LoadSourceFile(WriteSource("b.wav"), 2));
    // dt 10: target trunc(2 x 1000 / 10) = 200 bytes, step ceil(16000 / 200) = 80 frames.
    ASSERT_EQ(g_track_data.sources[0].overview_size, 200);
    ASSERT_EQ(TrackAreaPixel(), RGB(0, 0, 0));

    std::string shown_interval;
    bool shown_confirm = false;
    layer_test::OnDialog(DIALOG_SETTINGS, [&](DIALOG_SCRIPT& s) {
        shown_interval = s.Text(IDC_SETTINGS_INTERVAL);
        shown_confirm = s.Checked(IDC_SETTINGS_CONFIRM);
        s.SetText(IDC_SETTINGS_INTERVAL, "0.02");
        s.Click(IDC_SETTINGS_CONFIRM);
        ChooseSwatchColour(s, IDC_SETTINGS_SWATCH2, RGB(51, 102, 153));
        s.Click(IDOK);
    });
    Command(ID_FILE_SETTINGS);

    const auto records = layer_test::DialogRecords();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().owner, Frame());
    EXPECT_EQ(shown_interval, "0.010");
    EXPECT_TRUE(shown_confirm);

    EXPECT_EQ(SavedInt("dt"), 20);
    EXPECT_EQ(SavedInt("change"), 0);
    EXPECT_EQ(SavedInt("c1"), 0);
    EXPECT_EQ(SavedInt("c2"), 16777215);
    EXPECT_EQ(SavedInt("c3"), 0x00996633);  // RGB(51, 102, 153) as 0x00BBGGRR
    EXPECT_EQ(SavedInt("c4"), 4259584);
    EXPECT_EQ(g_track_data.display_interval_ms, 20);
    // dt 20: target 100 bytes, step ceil(16000 / 100) = 160 frames, in both loaded slots.
    for (int32_t slot : {0, 2}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(g_track_data.sources[slot].overview_size, 100);
        EXPECT_EQ(g_track_data.sources[slot].overview_step, 160);
    }
    EXPECT_EQ(g_track_data.sources[1].overview_size, 0);
    layer_test::Pump();
    EXPECT_EQ(TrackAreaPixel(), RGB(51, 102, 153));
    CloseAndEnd();
}

TEST_F(ProgramCommandsTest, UnchangedSettingsRewriteTheKeysButOnlyANewIntervalRereadsTheSources)
{
    Start();
    const std::string path = WriteSource("a.wav", 100);
    ASSERT_TRUE(Input().LoadSourceFile(path, 0));
    WaitForOverviews();
    ASSERT_FALSE(g_track_data.sources[0].overview.empty());
    ASSERT_EQ(g_track_data.sources[0].overview[0], 100);  // low byte of the first sample
    // The file changes behind the program's back; an unchanged interval keeps what was read.
    WriteSource("a.wav", 7);
    layer_test::OnDialog(DIALOG_SETTINGS, [](DIALOG_SCRIPT& s) { s.Click(IDOK); });
    Command(ID_FILE_SETTINGS);
    WaitForOverviews();
    EXPECT_EQ(g_track_data.sources[0].overview[0], 100);
    const std::vector<std::string> expected = {"[Window]", "c1=0",  "c2=16777215", "c3=0",
                                               "c4=4259584", "dt=10", "change=1", "hq=0"};
    EXPECT_EQ(SettingsLines(), expected);
    // A new interval shapes the overview anew, from the file as it is now.
    layer_test::OnDialog(DIALOG_SETTINGS, [](DIALOG_SCRIPT& s) {
        s.SetText(IDC_SETTINGS_INTERVAL, "0.02");
        s.Click(IDOK);
    });
    Command(ID_FILE_SETTINGS);
    WaitForOverviews();
    ASSERT_FALSE(g_track_data.sources[0].overview.empty());
    EXPECT_EQ(g_track_data.sources[0].overview[0], 7);
    CloseAndEnd();
}

// 高品質ﾚｰﾄ変換 starts unticked, and once ticked and confirmed is kept in "hq" and shown ticked.
TEST_F(ProgramCommandsTest, TheRateConversionBoxIsKeptInTheSettingsFile)
{
    Start();
    bool ticked = true;
    layer_test::OnDialog(DIALOG_SETTINGS, [&](DIALOG_SCRIPT& s) {
        ticked = IsDlgButtonChecked(s.Dialog(), IDC_SETTINGS_HQ_RESAMPLE) == BST_CHECKED;
        s.Click(IDC_SETTINGS_HQ_RESAMPLE);
        s.Click(IDOK);
    });
    Command(ID_FILE_SETTINGS);
    EXPECT_FALSE(ticked);
    EXPECT_TRUE(ReadHqResampleSetting(g_program.settings_path));
    layer_test::OnDialog(DIALOG_SETTINGS, [&](DIALOG_SCRIPT& s) {
        ticked = IsDlgButtonChecked(s.Dialog(), IDC_SETTINGS_HQ_RESAMPLE) == BST_CHECKED;
        s.Click(IDCANCEL);
    });
    Command(ID_FILE_SETTINGS);
    EXPECT_TRUE(ticked);
    CloseAndEnd();
}

TEST_F(ProgramCommandsTest, CancelledSettingsChangeNothing)
{
    Start();
    ASSERT_TRUE(Input().LoadSourceFile(WriteSource("a.wav"), 0));
    layer_test::OnDialog(DIALOG_SETTINGS, [](DIALOG_SCRIPT& s) {
        ChooseSwatchColour(s, IDC_SETTINGS_SWATCH0, RGB(1, 2, 3));
        s.SetText(IDC_SETTINGS_INTERVAL, "0.5");
        s.Click(IDC_SETTINGS_CONFIRM);
        s.Click(IDCANCEL);
    });
    Command(ID_FILE_SETTINGS);
    EXPECT_EQ(Settings(), "");  // no settings file was even made
    EXPECT_EQ(g_program.display_interval_ms, 10);
    EXPECT_EQ(g_program.colours[COLOUR_DATA], 0u);
    EXPECT_EQ(g_track_data.sources[0].overview_size, 200);
    EXPECT_TRUE(ReadConfirmChange(g_program));  // still the default
    CloseAndEnd();
}

TEST_F(ProgramCommandsTest, AnIntervalOfMinusOneSecondIsStoredAsEnteredAndUsedAsZero)
{
    Start();
    layer_test::OnDialog(DIALOG_SETTINGS, [](DIALOG_SCRIPT& s) {
        s.SetText(IDC_SETTINGS_INTERVAL, "-1");
        s.Click(IDOK);
    });
    Command(ID_FILE_SETTINGS);
    EXPECT_EQ(SavedInt("dt"), -1000);
    EXPECT_EQ(g_program.display_interval_ms, 0);
    // No overview is built from now on.
    ASSERT_TRUE(Input().LoadSourceFile(WriteSource("a.wav"), 0));
    EXPECT_EQ(g_track_data.sources[0].overview_size, 0);
    EXPECT_TRUE(g_track_data.sources[0].overview.empty());
    CloseAndEnd();

    Start();
    EXPECT_EQ(g_program.display_interval_ms, 0);
    std::string shown;
    layer_test::OnDialog(DIALOG_SETTINGS, [&](DIALOG_SCRIPT& s) {
        shown = s.Text(IDC_SETTINGS_INTERVAL);
        s.Click(IDCANCEL);
    });
    Command(ID_FILE_SETTINGS);
    EXPECT_EQ(shown, "0.000");
    CloseAndEnd();
}

TEST_F(ProgramCommandsTest, ChoicesHoldForTheSessionWhenTheSettingsFileCannotBeWritten)
{
    // The settings file would lie in a folder that does not exist, and the per-user one under a
    // file, where no folder can be made.
    WriteFileBytes(dir.file("plain"), {});
    ScopedEnv config("XDG_CONFIG_HOME", dir.file("plain/config"));
    program_path = dir.file("gone/sonabind");
    layer_test::SetProgramPath(program_path);
    Start();
    layer_test::OnDialog(DIALOG_SETTINGS, [](DIALOG_SCRIPT& s) {
        s.Click(IDC_SETTINGS_CONFIRM);
        s.Click(IDOK);
    });
    Command(ID_FILE_SETTINGS);
    g_program.modified = true;
    // "change" is now off, though nothing could store it: closing a modified project does not ask.
    EXPECT_TRUE(CloseBox());
    EXPECT_TRUE(layer_test::MessageBoxRecords().empty());
    EndProgram(&run);
}

TEST_F(ProgramCommandsTest, TheAboutBoxOpensOwnedByTheFrameAndNamesVersion103)
{
    Start();
    bool opened = false;
    layer_test::OnDialog(DIALOG_ABOUT, [&](DIALOG_SCRIPT& s) {
        opened = s.Open();
        s.Click(IDOK);
    });
    EXPECT_TRUE(layer_test::ChooseMenuItem(Frame(), ID_HELP_ABOUT));
    layer_test::Pump();
    EXPECT_TRUE(opened);
    const auto records = layer_test::DialogRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].template_id, DIALOG_ABOUT);
    EXPECT_EQ(records[0].owner, Frame());
    // The number the manual pages and both programs' --version print too.
    bool version_shown = false;
    for (const auto& control : records[0].controls) version_shown |= control.text == "Version 1.03";
    EXPECT_TRUE(version_shown);
    CloseAndEnd();
}

TEST_F(ProgramCommandsTest, TheReadmeIsHandedToTheDesktopFromBesideTheProgram)
{
    Start();
    EXPECT_TRUE(layer_test::ChooseMenuItem(Frame(), ID_HELP_README));
    layer_test::Pump();
    const auto requests = layer_test::ShellRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].owner, nullptr);
    EXPECT_EQ(requests[0].verb, "open");
    EXPECT_EQ(requests[0].file, dir.file("readme.txt"));
    EXPECT_EQ(requests[0].parameters, "");
    EXPECT_EQ(requests[0].directory, "");
    EXPECT_EQ(requests[0].show, SW_SHOWNORMAL);
    EXPECT_TRUE(layer_test::MessageBoxRecords().empty());  // no file there, and no word of it
    CloseAndEnd();
}

TEST_F(ProgramCommandsTest, WithoutADesktopProgramTheReadmeIsShownInATextWindowOfItsOwn)
{
    const std::string readme = "Sonabind\n\n■ これは何か\n";
    Start();
    layer_test::SetShellCanOpen(false);

    // No file there: still no word of it.
    EXPECT_TRUE(layer_test::ChooseMenuItem(Frame(), ID_HELP_README));
    layer_test::Pump();
    EXPECT_TRUE(layer_test::TextWindows().empty());

    WriteFileBytes(dir.file("readme.txt"), {readme.begin(), readme.end()});
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "first time" : "again while it is open");
        EXPECT_TRUE(layer_test::ChooseMenuItem(Frame(), ID_HELP_README));
        layer_test::Pump();
        const auto windows = layer_test::TextWindows();
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_EQ(windows[0].owner, Frame());
        EXPECT_EQ(windows[0].title, "readme.txt");
        EXPECT_EQ(windows[0].text, readme);
        EXPECT_TRUE(windows[0].read_only);
        EXPECT_TRUE(windows[0].visible);
        EXPECT_GT(windows[0].width, 400);
        EXPECT_GT(windows[0].height, 300);
    }
    EXPECT_EQ(layer_test::ShellRequests().size(), 3u);
    layer_test::CloseTextWindow();
    EXPECT_TRUE(layer_test::TextWindows().empty());

    // Where the desktop has a program for it, that program shows it.
    layer_test::SetShellCanOpen(true);
    EXPECT_TRUE(layer_test::ChooseMenuItem(Frame(), ID_HELP_README));
    layer_test::Pump();
    EXPECT_TRUE(layer_test::TextWindows().empty());
    CloseAndEnd();
}

TEST_F(ProgramCommandsTest, StartUpWiresTheOutputAndPlayDialogsToTheirCommands)
{
    Start();
    const std::string path = WriteSource("a.wav");
    ASSERT_TRUE(Input().LoadSourceFile(path, 0));
    // A clip ending at 5.14 s, in a view whose pixel-rounded length says otherwise.
    CLIP_ENTRY clip;
    clip.source = 0;
    clip.pos_ms = 5000;
    clip.length = g_track_data.sources[0].format.sample_rate * 140 / 1000;
    ASSERT_TRUE(g_track_data.AddClip(1, &clip));
    Output().View()->length_ms = 5100;
    std::string shown_length;
    layer_test::OnDialog(DIALOG_OUTPUT, [&](DIALOG_SCRIPT& s) {
        shown_length = s.Text(IDC_OUTPUT_LENGTH);
        s.Click(IDOK);
    });
    Command(ID_FILE_OUTPUT);
    EXPECT_EQ(shown_length, "5.14");  // the exact end of the latest clip

    std::string shown_bits;
    layer_test::OnDialog(DIALOG_PLAY, [&](DIALOG_SCRIPT& s) {
        shown_bits = s.Text(IDC_PLAY_BITS);
        s.CloseBox();
    });
    layer_test::AnswerPopupMenu(ID_SOURCE_PLAY);
    layer_test::MousePress(Input().Window(), 100, 20 + 35, 2);
    layer_test::MouseRelease(Input().Window(), 100, 20 + 35, 2);
    layer_test::Pump();
    EXPECT_NE(shown_bits.find("16"), std::string::npos) << shown_bits;

    const auto records = layer_test::DialogRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].template_id, DIALOG_OUTPUT);
    EXPECT_EQ(records[1].template_id, DIALOG_PLAY);
    for (const auto& record : records) EXPECT_EQ(record.owner, Frame());
    CloseAndEnd();
}

}  // namespace
