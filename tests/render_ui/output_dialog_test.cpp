// The WAVE output dialog: its controls from the saved "fmt" keys, the refusals, the render it
// starts on its worker and what it writes, the run's progress, Escape and the close box during a
// run, the file chooser and the play button.
#include "render_ui_fixture.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <unistd.h>

#include "app/settings_file.h"
#include <sys/resource.h>

#include <csignal>

#include "render/CLDl2.h"
#include "render/mixdown.h"

namespace {

using layer_test::DIALOG_SCRIPT;

// Default handed to ReadSettingInt, so reading it back means the key is absent. The rates, channel
// counts and widths stored in these tests are never negative, so a stored value cannot be mistaken
// for it.
constexpr int32_t MISSING = -12345;

// Runs the real dialog modally: a test registers a script, ShowModal runs it inside the dialog's
// life, and the script has to close the dialog itself for the test to go on. Results are then read
// from the settings file, the written WAV and the layer's records of beeps, boxes and dialogs.
class OutputDialogTest : public RenderUiTest {
protected:
    void WriteSettings(const std::string& text) { WriteFileBytes(g_program.settings_path, {text.begin(), text.end()}); }
    int32_t SavedInt(const char* key) const { return ReadSettingInt(g_program.settings_path, "fmt", key, MISSING); }
    // The default differs from an empty string, so a key saved as empty and a key never saved can
    // be told apart.
    std::string SavedFile() const { return ReadSettingText(g_program.settings_path, "fmt", "file", "<missing>"); }

    // Shows the output dialog for a content length, runs the script and returns ShowModal's result.
    int Show(int64_t content_length_ms, std::function<void(CLDl2&, DIALOG_SCRIPT&)> script)
    {
        CLDl2 dialog(frame, g_instance, content_length_ms);
        // Registered before ShowModal, which does not return until the dialog closes. The lambda
        // holds references to the local dialog and script, so it must not be run after Show has
        // returned.
        layer_test::OnDialog(DIALOG_OUTPUT, [&](DIALOG_SCRIPT& s) { script(dialog, s); });
        int result = dialog.ShowModal();
        // Whichever way the script closed the dialog, no run may be left going when ShowModal
        // returns, because the dialog object is destroyed at the end of this function.
        EXPECT_FALSE(dialog.IsRunning());
        return result;
    }

    // Delivers the worker's messages until the run is over or `until` holds; false when neither
    // happens within a generous bound.
    static bool Wait(CLDl2& dialog, DIALOG_SCRIPT& s, const std::function<bool()>& until = nullptr)
    {
        // Pumps before testing, so a state changed by the messages just delivered is seen in the
        // same round. With 60000 rounds of at least 1 ms the bound is a minute or more. When
        // `until` is given, only that condition ends the wait early: a run that finishes without
        // meeting it uses up the whole bound and returns false.
        for (int i = 0; i < 60000; ++i) {
            s.Pump();
            if (until ? until() : !dialog.IsRunning())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Start followed by a wait for the end of the run. A refused start also passes here, because
    // IsRunning is then false in the first round, so callers prove that a render took place from
    // the file or the saved keys.
    static void Render(CLDl2& dialog, DIALOG_SCRIPT& s)
    {
        s.Click(IDC_OUTPUT_START);
        EXPECT_TRUE(Wait(dialog, s));
    }

    // Writes a WAV into the test's folder and appends it to the global track data. Samples are
    // interleaved by channel, and 8-bit ones are unsigned with 128 as silence.
    int32_t AddSource(const std::string& name, uint16_t channels, uint32_t rate, uint16_t bits,
                      const std::vector<int32_t>& samples)
    {
        const std::string path = dir.file(name);
        WriteFileBytes(path, BuildPcmWav(channels, rate, bits, samples));
        EXPECT_TRUE(g_track_data.AppendSource(path.c_str()));
        // The source was appended last, so its index is the count less one. Clips refer to it by
        // this index.
        return g_track_data.source_count() - 1;
    }
    static void AddClip(int32_t track, int32_t source, int32_t pos_ms, int32_t first_frame, uint32_t length)
    {
        CLIP_ENTRY clip;
        clip.source = source;
        clip.pos_ms = pos_ms;
        clip.first_frame = first_frame;
        clip.length = length;
        // A fatal assertion leaves only this helper: the test is marked as failed, but the caller
        // carries on with its next statement.
        ASSERT_TRUE(g_track_data.AddClip(track, &clip));
    }
    // One track of `clips` clips of a 16-bit mono source of LONG_FRAMES frames whose every
    // sample is 1, all at time 0: each clip adds 1 to every output frame, so a frame holds the
    // number of clips rendered over it, and with thousands of clips the run takes long enough,
    // even on many processors, to be caught part way.
    static constexpr int32_t LONG_FRAMES = 2400000;  // 5 minutes at 8000 Hz
    void LongStackedProject(int clips)
    {
        // At 8000 Hz the source lasts 2400000 / 8 = 300000 ms, which is the content length the
        // callers give the dialog. They also save srate=8000 and bit=16, so that one source frame
        // answers to one output frame and a sum of 2000 fits in a sample.
        const int32_t source = AddSource("ones.wav", 1, 8000, 16, std::vector<int32_t>(LONG_FRAMES, 1));
        ASSERT_TRUE(g_track_data.AddTrack());
        for (int i = 0; i < clips; ++i)
            AddClip(0, source, 0, 0, LONG_FRAMES);
    }
    // Output frames first hold every clip, the rest (from the stop on) silence; the stop frame.
    static size_t StopFrame(const std::vector<uint8_t>& file, int32_t all)
    {
        // A 44-byte header, then two bytes a frame. Callers assert the file size first, because
        // the subtraction is unsigned and would wrap for a shorter file.
        const size_t frames = (file.size() - 44) / 2;
        size_t stop = 0;
        while (stop < frames && Sample16(file, stop) == all)
            ++stop;
        for (size_t j = stop; j < frames; ++j)
            if (Sample16(file, j) != 0)
                return frames + 1;  // not a written part followed by silence
        // A stop in the middle gives a value below the frame count. A run that reached the end
        // gives the frame count itself, and a broken pattern gives one more, so a single "less
        // than" check in the callers rejects both. A stop of 0, a wholly silent file, still counts
        // as stopped part way.
        return stop;
    }
    // The 16-bit mono sample at an output frame.
    static int32_t Sample16(const std::vector<uint8_t>& file, size_t frame)
    {
        size_t at = 44 + 2 * frame;
        // Low byte first; the cast to 16 bits brings back the sign. Bytes D0 07 give 2000, and FF
        // FF give -1 rather than 65535.
        return static_cast<int16_t>(file[at] | (file[at + 1] << 8));
    }
};

TEST_F(OutputDialogTest, TheControlsStartFromTheSavedKeysAndTheContentLength)
{
    const struct {
        const char* label;
        const char* settings;
        int64_t length_ms;
        int rate_index;
        int channels_id;
        int bits_id;
        const char* length_text;
        const char* file;
    } cases[] = {
        {"no settings file", nullptr, 12345, 1, IDC_OUTPUT_MONO, IDC_OUTPUT_8BIT, "12.345", ""},
        // The remembered file is another project's: a project never saved is offered its own name
        // in that file's folder.
        {"22050 is the fifth rate", "[fmt]\nsrate=22050\nch=2\nbit=16\nfile=/tmp/mix.wav\n", 59999, 4,
         IDC_OUTPUT_STEREO, IDC_OUTPUT_16BIT, "59.999", "/tmp/Sonabind.wav"},
        {"a rate not in the table", "[fmt]\nsrate=11000\nch=1\nbit=8\n", 0, 1, IDC_OUTPUT_MONO, IDC_OUTPUT_8BIT,
         "0", ""},
        {"any other channel count and width", "[fmt]\nsrate=48000\nch=3\nbit=12\n", 600000, 8, IDC_OUTPUT_STEREO,
         IDC_OUTPUT_16BIT, "600", ""},
        {"zero channels and width", "[fmt]\nsrate=8000\nch=0\nbit=0\n", 5140, 0, IDC_OUTPUT_STEREO,
         IDC_OUTPUT_16BIT, "5.14", ""},
    };
    const char* const rates[] = {"8000", "11025", "12000", "16000", "22050", "24000", "32000", "44100", "48000"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::remove(g_program.settings_path.c_str());
        if (c.settings)
            WriteSettings(c.settings);
        Show(c.length_ms, [&](CLDl2&, DIALOG_SCRIPT& s) {
            HWND combo = s.Item(IDC_OUTPUT_RATE);
            ASSERT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 9);
            for (int i = 0; i < 9; ++i) {
                char text[16] = {};
                SendMessageA(combo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
                EXPECT_STREQ(text, rates[i]);
            }
            EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), c.rate_index);
            EXPECT_TRUE(s.Checked(c.channels_id));
            EXPECT_FALSE(s.Checked(c.channels_id == IDC_OUTPUT_MONO ? IDC_OUTPUT_STEREO : IDC_OUTPUT_MONO));
            EXPECT_TRUE(s.Checked(c.bits_id));
            EXPECT_FALSE(s.Checked(c.bits_id == IDC_OUTPUT_8BIT ? IDC_OUTPUT_16BIT : IDC_OUTPUT_8BIT));
            EXPECT_EQ(s.Text(IDC_OUTPUT_LENGTH), c.length_text);
            EXPECT_EQ(s.Text(IDC_OUTPUT_FILE), c.file);
            EXPECT_EQ(s.Text(IDC_OUTPUT_COUNTER), "");
            s.Click(IDOK);
        });
    }
}

TEST_F(OutputDialogTest, TheTemplateLaysOutInDialogUnitsAndItsRadioGroupsAreIndependent)
{
    Show(1000, [](CLDl2&, DIALOG_SCRIPT& s) {
        // The dialog font gives 7 x 13 pixels of base units: 206 x 124 units are 361 x 202 pixels,
        // and "1 ch" at 108, 20, 32 x 12 units lies at 189, 33 (32.5 rounded), 56 x 20 (19.5).
        RECT client{};
        GetClientRect(s.Dialog(), &client);
        // A horizontal unit is a quarter of the base width and a vertical one an eighth of the
        // base height: 206 × 7 / 4 = 360.5 and 124 × 13 / 8 = 201.5, and both halves round up.
        EXPECT_EQ(client.right, 361);
        EXPECT_EQ(client.bottom, 202);
        RECT mono{};
        GetWindowRect(s.Item(IDC_OUTPUT_MONO), &mono);
        // GetWindowRect answers in screen coordinates, so the client area's origin is mapped to
        // the screen and subtracted to get the button's place within the dialog.
        POINT origin{0, 0};
        ClientToScreen(s.Dialog(), &origin);
        EXPECT_EQ(mono.left - origin.x, 189);
        EXPECT_EQ(mono.top - origin.y, 33);
        EXPECT_EQ(mono.right - mono.left, 56);
        EXPECT_EQ(mono.bottom - mono.top, 20);

        // With no settings file the dialog starts at mono and 8 bits. Changing one pair must clear
        // its own partner and leave the other pair alone, which is checked in both directions.
        s.Click(IDC_OUTPUT_STEREO);
        EXPECT_FALSE(s.Checked(IDC_OUTPUT_MONO));
        EXPECT_TRUE(s.Checked(IDC_OUTPUT_8BIT));
        s.Click(IDC_OUTPUT_16BIT);
        EXPECT_FALSE(s.Checked(IDC_OUTPUT_8BIT));
        EXPECT_TRUE(s.Checked(IDC_OUTPUT_STEREO));
        s.Click(IDOK);
    });
}

TEST_F(OutputDialogTest, TheLengthShownIsTheLengthRendered)
{
    WriteSettings("[fmt]\nsrate=8000\n");
    const std::string out = dir.file("out.wav");
    const struct {
        int64_t content_ms;
        const char* typed;  // null: left as shown
        uint32_t frames;    // at 8000 Hz, 8-bit mono: one byte each
    } rows[] = {
        {12345, nullptr, 98760},  // "12.345" as shown: every millisecond
        {5140, nullptr, 41120},
        {12345, "12.3", 98400},   // a typed length is read as typed
        {5140, "5.14", 41120},
        {12345, "1.005", 8040},  // 1005 ms, not the 1004 of 1.005 x 1000 in doubles
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.content_ms) + " " + (r.typed ? r.typed : "as shown"));
        std::remove(out.c_str());  // no overwrite question
        Show(r.content_ms, [&](CLDl2& dialog, DIALOG_SCRIPT& s) {
            s.SetText(IDC_OUTPUT_FILE, out);
            if (r.typed) s.SetText(IDC_OUTPUT_LENGTH, r.typed);
            Render(dialog, s);
            s.Click(IDOK);
        });
        std::vector<uint8_t> file = ReadFileBytes(out);
        ASSERT_EQ(file.size(), 44u + r.frames);
        EXPECT_EQ(file[40] | (file[41] << 8) | (file[42] << 16) | (file[43] << 24), static_cast<int>(r.frames));
        EXPECT_EQ(file[44], 128);
        EXPECT_EQ(file.back(), 128);
    }
    EXPECT_EQ(layer_test::BeepCount(), 0);
}

TEST_F(OutputDialogTest, ASourceOrTheProjectInAnySpellingAndAnEmptyNameAreRefusedWithABeep)
{
    AddSource("Voice.wav", 1, 8000, 8, std::vector<int32_t>(800, 200));
    const std::string project = dir.file("song.sbp");
    WriteFileBytes(project, {'p', 'r', 'o', 'j'});
    g_program.project_path = project;
    // A hard link has a path of its own and nothing in its name points to the source, so comparing
    // path strings cannot catch it; the files themselves have to be compared. The symbolic link
    // puts the same question for the project.
    ASSERT_EQ(::link(dir.file("Voice.wav").c_str(), dir.file("hard.wav").c_str()), 0);
    ASSERT_EQ(::symlink(project.c_str(), dir.file("song-link.sbp").c_str()), 0);
    const struct {
        const char* label;
        std::string typed;
    } cases[] = {
        {"empty", ""},
        {"the source itself", dir.file("Voice.wav")},
        {"the source through ./", dir.path() + "/./Voice.wav"},
        {"a hard link to the source", dir.file("hard.wav")},
        {"the open project", project},
        {"a link to the open project", dir.file("song-link.sbp")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The beep count runs on through the cases, so each case measures its own difference.
        const int beeps = layer_test::BeepCount();
        const std::vector<uint8_t> source_before = ReadFileBytes(dir.file("Voice.wav"));
        Show(1000, [&](CLDl2& dialog, DIALOG_SCRIPT& s) {
            s.SetText(IDC_OUTPUT_FILE, c.typed);
            s.Click(IDC_OUTPUT_START);
            EXPECT_FALSE(dialog.IsRunning());
            // A refusal leaves the dialog open for another name, so the script still has to close
            // it.
            EXPECT_TRUE(s.Open());
            s.Click(IDOK);
        });
        EXPECT_EQ(layer_test::BeepCount(), beeps + 1);
        EXPECT_EQ(ReadFileBytes(dir.file("Voice.wav")), source_before);
        EXPECT_EQ(ReadFileBytes(project), std::vector<uint8_t>({'p', 'r', 'o', 'j'}));
        EXPECT_EQ(SavedInt("srate"), MISSING);  // a refusal stores nothing
    }
    // The project path is global program state and is emptied again, so that it does not point to
    // this test's file afterwards.
    g_program.project_path.clear();
}

TEST_F(OutputDialogTest, ALengthTooLongForAWavFileIsRefusedWithItsReason)
{
    AddSource("Voice.wav", 1, 8000, 8, std::vector<int32_t>(800, 200));
    const int beeps = layer_test::BeepCount();
    // The answer is set up in advance, because the box appears while the click on the start button
    // is still being handled.
    layer_test::AnswerMessageBox(IDOK);
    // 596 hours at the first format, 11025 Hz 8-bit mono: more frames than a WAV file holds.
    Show(1000, [&](CLDl2& dialog, DIALOG_SCRIPT& s) {
        s.SetText(IDC_OUTPUT_FILE, dir.file("long.wav"));
        s.SetText(IDC_OUTPUT_LENGTH, "2145600");
        s.Click(IDC_OUTPUT_START);
        EXPECT_FALSE(dialog.IsRunning());
        s.Click(IDOK);
    });
    EXPECT_EQ(layer_test::BeepCount(), beeps + 1);
    const auto boxes = layer_test::MessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    // The message gives the length asked for and the longest one possible, both with three
    // decimals. At 11025 Hz, 194783.097 s come to 2147483644 frames; one millisecond more would
    // pass 2147483647.
    EXPECT_NE(boxes[0].text.find("2145600.000"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("194783.097"), std::string::npos) << boxes[0].text;
    struct stat st {};
    // stat has to fail: the refusal comes before the output file is created.
    EXPECT_NE(stat(dir.file("long.wav").c_str(), &st), 0);
    EXPECT_EQ(SavedInt("srate"), MISSING);
}

// Counterpart of the refusals: on a file system that tells letter case apart, VOICE.WAV is another
// file than the source Voice.wav, so it must be rendered, and the source must keep its bytes.
TEST_F(OutputDialogTest, AnotherFileWhoseNameDiffersOnlyInLetterCaseIsRendered)
{
    AddSource("Voice.wav", 1, 8000, 8, std::vector<int32_t>(800, 200));
    const std::vector<uint8_t> source_before = ReadFileBytes(dir.file("Voice.wav"));
    Show(1000, [&](CLDl2& dialog, DIALOG_SCRIPT& s) {
        s.SetText(IDC_OUTPUT_FILE, dir.file("VOICE.WAV"));
        Render(dialog, s);
        s.Click(IDOK);
    });
    EXPECT_EQ(layer_test::BeepCount(), 0);
    EXPECT_EQ(ReadFileBytes(dir.file("Voice.wav")), source_before);
    // 1 s at the default 11025 Hz, 8-bit mono, and the pad byte of an odd-sized chunk
    EXPECT_EQ(ReadFileBytes(dir.file("VOICE.WAV")).size(), 44u + 11025u + 1u);
}

TEST_F(OutputDialogTest, TheChoicesAreSavedAfterARunEvenWhenTheFileCannotBeMade)
{
    // The folder does not exist, so the output cannot be created. The start itself is accepted,
    // and the failure ends in one beep with the dialog still open. Unlike a refused start, it
    // stores the choices.
    const std::string out = dir.file("no such folder/out.wav");
    Show(1000, [&](CLDl2& dialog, DIALOG_SCRIPT& s) {
        s.SelectCombo(IDC_OUTPUT_RATE, 4);
        s.Click(IDC_OUTPUT_STEREO);
        s.Click(IDC_OUTPUT_16BIT);
        s.SetText(IDC_OUTPUT_FILE, out);
        Render(dialog, s);
        EXPECT_TRUE(s.Open());
        s.Click(IDOK);
    });
    EXPECT_EQ(layer_test::BeepCount(), 1);
    // Index 4 of the rate list is 22050.
    EXPECT_EQ(SavedInt("srate"), 22050);
    EXPECT_EQ(SavedInt("ch"), 2);
    EXPECT_EQ(SavedInt("bit"), 16);
    EXPECT_EQ(SavedFile(), out);

    // The next opening starts from them.
    Show(1000, [&](CLDl2&, DIALOG_SCRIPT& s) {
        EXPECT_EQ(SendMessageA(s.Item(IDC_OUTPUT_RATE), CB_GETCURSEL, 0, 0), 4);
        EXPECT_TRUE(s.Checked(IDC_OUTPUT_STEREO));
        EXPECT_TRUE(s.Checked(IDC_OUTPUT_16BIT));
        EXPECT_EQ(s.Text(IDC_OUTPUT_FILE), out);
        // With no run in progress Escape closes the dialog; during a run it only cancels the run.
        s.Key(VK_ESCAPE);
    });
}

// A run that fails part-way (here at a file-size limit) leaves the bar at 0, not where it stopped,
// and the file that was at that path as it was.
TEST_F(OutputDialogTest, AFailedRunPutsTheProgressBackToNothing)
{
    WriteSettings("[fmt]\nsrate=8000\nch=1\nbit=8\n");
    const int32_t src = AddSource("long.wav", 1, 8000, 8, std::vector<int32_t>(160000, 90));
    ASSERT_TRUE(g_track_data.AddTrack());
    AddClip(0, src, 0, 0, 160000);
    const std::string out = dir.file("out.wav");
    WriteFileBytes(out, {'o', 'l', 'd'});
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = before;
    limit.rlim_cur = 100000;  // past the first block of frames, short of the 160000 rendered
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    int after = -1;
    layer_test::AnswerMessageBox(IDYES);  // overwrite the file that is there
    Show(20000, [&](CLDl2& dialog, DIALOG_SCRIPT& s) {
        s.SetText(IDC_OUTPUT_FILE, out);
        s.Click(IDC_OUTPUT_START);
        EXPECT_TRUE(Wait(dialog, s));
        after = static_cast<int>(SendMessageA(s.Item(IDC_OUTPUT_PROGRESS), PBM_GETPOS, 0, 0));
        s.Click(IDOK);
    });
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(after, 0) << "the bar kept the share written before the failure";
    EXPECT_EQ(layer_test::BeepCount(), 1);
    EXPECT_EQ(ReadFileBytes(out), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

TEST_F(OutputDialogTest, TheFileOfferedIsTheProjectsOwn)
{
    const struct {
        const char* label;
        const char* project;
        const char* remembered_file;
        const char* remembered_project;
        const char* offered;
    } cases[] = {
        {"a saved project: its name in its folder", "/songs/b.sbp", "/mixes/a.wav", "/songs/a.sbp", "/songs/b.wav"},
        {"the project the file was rendered from", "/songs/a.sbp", "/mixes/a.wav", "/songs/a.sbp", "/mixes/a.wav"},
        {"nothing remembered", "/songs/b.sbp", "", "", "/songs/b.wav"},
        {"a project name without an extension", "/songs/take", "", "", "/songs/take.wav"},
        {"a dot in a folder only", "/so.ngs/take", "", "", "/so.ngs/take.wav"},
        {"never saved: the last output's folder", "", "/mixes/a.wav", "/songs/a.sbp", "/mixes/Sonabind.wav"},
        {"never saved, never rendered", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(DefaultOutputPath(c.project, c.remembered_file, c.remembered_project), c.offered);
    }
}

// Rendering one project and then another never offers the first one's mix; the first gets its own
// back, also in a later run. A project never saved gets its output back while it stays open.
TEST_F(OutputDialogTest, EachProjectIsOfferedTheFileRenderedFromIt)
{
    const std::string mix = dir.file("elsewhere.wav");
    const std::string project_a = dir.file("a.sbp");
    const std::string project_b = dir.file("b.sbp");
    auto render_to = [&](const std::string& path) {
        Show(1000, [&](CLDl2& dialog, DIALOG_SCRIPT& s) {
            s.SetText(IDC_OUTPUT_FILE, path);
            Render(dialog, s);
            s.Click(IDOK);
        });
    };
    auto offered = [&] {
        std::string text;
        Show(1000, [&](CLDl2&, DIALOG_SCRIPT& s) {
            text = s.Text(IDC_OUTPUT_FILE);
            s.Key(VK_ESCAPE);
        });
        return text;
    };
    g_program.project_path = project_a;
    render_to(mix);
    EXPECT_EQ(offered(), mix);
    g_program.project_path = project_b;
    EXPECT_EQ(offered(), dir.file("b.wav"));
    g_program.project_path = project_a;
    EXPECT_EQ(offered(), mix);

    g_program.project_path.clear();
    EXPECT_EQ(offered(), dir.file("Sonabind.wav"));
    const std::string untitled = dir.file("untitled mix.wav");
    render_to(untitled);
    EXPECT_EQ(offered(), untitled);
    g_program.untitled_output.clear();  // as a new project leaves it
    EXPECT_EQ(offered(), dir.file("Sonabind.wav"));
}

// An existing file is replaced only after Yes; the question's default is No, and No (or Escape)
// leaves the file byte for byte and writes no setting.
TEST_F(OutputDialogTest, RenderingOntoAnExistingFileAsksFirst)
{
    const std::string out = dir.file("old mix.wav");
    const std::vector<uint8_t> old_bytes = BuildPcmWav(1, 8000, 8, std::vector<int32_t>(10, 7));
    const struct {
        const char* label;
        int answer;
        bool replaced;
    } cases[] = {
        {"No keeps it", IDNO, false},
        {"Yes renders over it", IDYES, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::remove(g_program.settings_path.c_str());
        WriteFileBytes(out, old_bytes);
        layer_test::AnswerMessageBox(c.answer);
        const size_t boxes = layer_test::MessageBoxRecords().size();
        Show(1000, [&](CLDl2& dialog, DIALOG_SCRIPT& s) {
            s.SetText(IDC_OUTPUT_FILE, out);
            Render(dialog, s);
            EXPECT_TRUE(s.Open());
            s.Click(IDOK);
        });
        const auto records = layer_test::MessageBoxRecords();
        ASSERT_EQ(records.size(), boxes + 1);
        EXPECT_EQ(records.back().text, out + " は既に存在します。上書きしますか？");
        EXPECT_EQ(records.back().caption, "Sonabind");
        EXPECT_EQ(records.back().style, static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2));
        EXPECT_NE(records.back().owner, frame);  // the dialog's own question
        if (c.replaced) {
            EXPECT_EQ(ReadFileBytes(out).size(), 44u + 11025u + 1u);
            EXPECT_EQ(SavedFile(), out);
        } else {
            EXPECT_EQ(ReadFileBytes(out), old_bytes);
            EXPECT_EQ(SavedFile(), "<missing>");
        }
    }
    EXPECT_EQ(layer_test::BeepCount(), 0);
}

TEST_F(OutputDialogTest, TheDialogWritesTheSameBytesAsTheEngine)
{
    // A staircase on each channel, so that a frame taken from the wrong place shows.
    std::vector<int32_t> stairs;
    for (int i = 0; i < 30000; ++i) {
        stairs.push_back((i * 7) % 20000 - 10000);
        stairs.push_back(10000 - (i * 3) % 20000);
    }
    const int32_t a = AddSource("stairs.wav", 2, 44100, 16, stairs);
    std::vector<int32_t> ramp;
    for (int i = 0; i < 5000; ++i)
        ramp.push_back(i % 256);
    const int32_t b = AddSource("ramp.wav", 1, 8000, 8, ramp);
    for (int t = 0; t < 3; ++t)
        ASSERT_TRUE(g_track_data.AddTrack());
    AddClip(0, a, 0, 0, 30000);
    AddClip(0, b, 500, 0, 5000);
    AddClip(1, a, 200, 1000, 10000);
    AddClip(2, b, 0, 0, 5000);
    g_track_data.tracks[1].swap = 1;
    g_track_data.tracks[1].volume[0] = 0.5;
    g_track_data.tracks[1].volume[1] = 0.8;
    g_track_data.tracks[2].mute = 1;
    g_track_data.master_volume[0] = 0.9;
    g_track_data.master_volume[1] = 0.7;

    const std::string out = dir.file("dialog.wav");
    Show(ProjectEndMs(g_track_data), [&](CLDl2& dialog, DIALOG_SCRIPT& s) {
        s.SelectCombo(IDC_OUTPUT_RATE, 4);
        s.Click(IDC_OUTPUT_STEREO);
        s.Click(IDC_OUTPUT_16BIT);
        s.SetText(IDC_OUTPUT_LENGTH, "1.5");
        s.SetText(IDC_OUTPUT_FILE, out);
        Render(dialog, s);
        EXPECT_EQ(SendMessageA(s.Item(IDC_OUTPUT_PROGRESS), PBM_GETPOS, 0, 0), 100);  // after the last track
        EXPECT_EQ(s.Text(IDC_OUTPUT_COUNTER), "");
        s.Click(IDOK);
    });
    PCM_FORMAT format;
    format.channels = 2;
    format.sample_rate = 22050;
    format.bits_per_sample = 16;
    const std::string reference = dir.file("engine.wav");
    ASSERT_TRUE(Mixdown(&g_track_data, reference.c_str(), format, 1500, nullptr));
    const std::vector<uint8_t> expected = ReadFileBytes(reference);
    ASSERT_EQ(expected.size(), 44u + 33075u * 4u);  // trunc(1500 × 22050 × 0.001) frames of 4 bytes
    EXPECT_TRUE(ReadFileBytes(out) == expected);

    // A name ending in .flac renders FLAC: the engine's FLAC file of the same render.
    const std::string flac = dir.file("dialog.flac");
    Show(ProjectEndMs(g_track_data), [&](CLDl2& dialog, DIALOG_SCRIPT& s) {
        s.SetText(IDC_OUTPUT_LENGTH, "1.5");
        s.SetText(IDC_OUTPUT_FILE, flac);
        Render(dialog, s);
        s.Click(IDOK);
    });
    MIXDOWN_OPTIONS options;
    options.output.type = OUTPUT_FLAC;
    ASSERT_TRUE(Mixdown(&g_track_data, dir.file("engine.flac").c_str(), format, 1500, nullptr, 0, options));
    EXPECT_TRUE(ReadFileBytes(flac) == ReadFileBytes(dir.file("engine.flac")));
    EXPECT_EQ(ReadFileBytes(flac).at(0), 'f');
}

TEST_F(OutputDialogTest, EscapeDuringARunCancelsItWithTheBeepAndTheDialogStays)
{
    LongStackedProject(2000);
    WriteSettings("[fmt]\nsrate=8000\nbit=16\n");
    const std::string out = dir.file("part.wav");
    const HCURSOR before = layer_test::CurrentCursor();
    bool buttons_disabled = false, waited = false, stayed_open = false;
    std::string counter_seen, counter_after;
    Show(LONG_FRAMES / 8, [&](CLDl2& dialog, DIALOG_SCRIPT& s) {
        s.SetText(IDC_OUTPUT_FILE, out);
        s.Click(IDC_OUTPUT_START);
        // Waits for the first counter text, which shows that the run is under way; a check made
        // right after the click could come before any progress. The states below are only copied
        // here and are judged after the dialog has closed.
        ASSERT_TRUE(Wait(dialog, s, [&] { return !s.Text(IDC_OUTPUT_COUNTER).empty(); }));
        counter_seen = s.Text(IDC_OUTPUT_COUNTER);
        buttons_disabled = !IsWindowEnabled(s.Item(IDC_OUTPUT_START)) && !IsWindowEnabled(s.Item(IDOK)) &&
                           !IsWindowEnabled(s.Item(IDC_OUTPUT_PLAY)) && !IsWindowEnabled(s.Item(IDC_OUTPUT_BROWSE));
        waited = layer_test::CurrentCursor() == LoadCursorA(nullptr, IDC_WAIT);
        s.Click(IDC_OUTPUT_START);  // disabled: no second run
        // One Escape only: a second one may arrive after the run has stopped, and then it rightly
        // closes the dialog.
        s.Key(VK_ESCAPE);
        EXPECT_TRUE(Wait(dialog, s));
        stayed_open = s.Open();
        counter_after = s.Text(IDC_OUTPUT_COUNTER);
        EXPECT_TRUE(IsWindowEnabled(s.Item(IDC_OUTPUT_START)));
        s.Click(IDOK);
    });
    EXPECT_TRUE(stayed_open);
    // The counter's total is the number of clips, 2000. The part before the slash depends on
    // timing, so it is left out of the check.
    EXPECT_EQ(counter_seen.substr(counter_seen.find('/')), "/2000");
    EXPECT_EQ(counter_after, "");
    EXPECT_TRUE(buttons_disabled);
    EXPECT_TRUE(waited);
    EXPECT_EQ(layer_test::CurrentCursor(), before);
    // One beep in all, for the cancel; the click on the disabled start button adds none.
    EXPECT_EQ(layer_test::BeepCount(), 1);
    // The full length: what was written before the stop holds every clip, the rest is silent.
    const std::vector<uint8_t> file = ReadFileBytes(out);
    // A cancelled run still leaves a file of the full length, 44 + 4800000 bytes.
    ASSERT_EQ(file.size(), 44u + LONG_FRAMES * 2u);
    EXPECT_LT(StopFrame(file, 2000), static_cast<size_t>(LONG_FRAMES));
    // A cancelled run stores the choices just as a completed one does.
    EXPECT_EQ(SavedInt("srate"), 8000);
    EXPECT_EQ(SavedFile(), out);
}

TEST_F(OutputDialogTest, TheCloseBoxDuringARunStopsItFirstThenCloses)
{
    LongStackedProject(2000);
    WriteSettings("[fmt]\nsrate=8000\nbit=16\n");
    const std::string out = dir.file("closed.wav");
    int result = Show(LONG_FRAMES / 8, [&](CLDl2& dialog, DIALOG_SCRIPT& s) {
        s.SetText(IDC_OUTPUT_FILE, out);
        s.Click(IDC_OUTPUT_START);
        ASSERT_TRUE(Wait(dialog, s, [&] { return !s.Text(IDC_OUTPUT_COUNTER).empty(); }));
        // No wait follows: by the time the close box has been handled, the run has stopped and the
        // dialog is closed.
        s.CloseBox();
        EXPECT_FALSE(dialog.IsRunning());
        EXPECT_FALSE(s.Open());
    });
    // The close box gives 0, where the OK button gives 1. It also ends the run without the beep
    // that Escape causes.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(layer_test::BeepCount(), 0);
    const std::vector<uint8_t> file = ReadFileBytes(out);
    ASSERT_EQ(file.size(), 44u + LONG_FRAMES * 2u);
    EXPECT_LT(StopFrame(file, 2000), static_cast<size_t>(LONG_FRAMES));
    EXPECT_EQ(SavedInt("bit"), 16);
    EXPECT_EQ(SavedFile(), out);
}

TEST_F(OutputDialogTest, TheChooserFillsTheFileNameAndCancelKeepsIt)
{
    layer_test::AnswerFileChooser(dir.file("chosen"));
    layer_test::CancelFileChooser();
    std::string after_choice, after_cancel;
    HWND dialog_window = nullptr;
    Show(1000, [&](CLDl2&, DIALOG_SCRIPT& s) {
        dialog_window = s.Dialog();
        s.Click(IDC_OUTPUT_BROWSE);
        after_choice = s.Text(IDC_OUTPUT_FILE);
        s.Click(IDC_OUTPUT_BROWSE);
        after_cancel = s.Text(IDC_OUTPUT_FILE);
        s.Click(IDOK);
    });
    EXPECT_EQ(after_choice, dir.file("chosen.wav"));
    EXPECT_EQ(after_cancel, after_choice);
    auto records = layer_test::FileChooserRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].owner, dialog_window);
    EXPECT_TRUE(records[0].save);
    // WAV first, then the other types a name's extension chooses.
    ASSERT_EQ(records[0].filters.size(), 4u);
    EXPECT_EQ(records[0].filters[0].first, "WAVEﾌｧｲﾙ (*.wav)");
    EXPECT_EQ(records[0].filters[0].second, "*.wav");
    EXPECT_EQ(records[0].filters[1].second, "*.flac");
    EXPECT_EQ(records[0].filters[2].second, "*.ogg");
    EXPECT_EQ(records[0].filters[3].second, "*.mp3");
    EXPECT_EQ(records[0].default_ext, "wav");
}

TEST_F(OutputDialogTest, PlayOpensThePlayDialogOverItOnlyForAFileThatExists)
{
    const std::string out = dir.file("out.wav");
    HWND output_window = nullptr;
    bool played_from_start = false;
    // Registers its script directly instead of through Show, so it has no dialog object to ask
    // about the run. The start button serves instead: it is disabled during a run and enabled
    // again at the end.
    layer_test::OnDialog(DIALOG_OUTPUT, [&](DIALOG_SCRIPT& s) {
        output_window = s.Dialog();
        s.SetText(IDC_OUTPUT_FILE, out);
        s.Click(IDC_OUTPUT_PLAY);  // nothing there yet: no dialog
        s.Click(IDC_OUTPUT_START);
        for (int i = 0; i < 60000 && !IsWindowEnabled(s.Item(IDC_OUTPUT_START)); ++i) {
            s.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The play dialog's script has to be in place before the click below, which opens that
        // dialog on top of this one and comes back when it closes.
        layer_test::OnDialog(DIALOG_PLAY, [&](DIALOG_SCRIPT& p) {
            // The output is 1000 ms long, and a length under 10 s is shown with three decimals.
            played_from_start = p.SliderPos(IDC_PLAY_POSITION) == 0 && p.Text(IDC_PLAY_LENGTH) == "1.000 s";
            p.Click(IDOK);
        });
        s.Click(IDC_OUTPUT_PLAY);
        s.Click(IDOK);
    });
    CLDl2 dialog(frame, g_instance, 1000);
    EXPECT_EQ(dialog.ShowModal(), 1);
    auto records = layer_test::DialogRecords();
    // Two dialogs in all, the output dialog and one play dialog, so the first click on the play
    // button, made before the file existed, opened nothing.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].template_id, DIALOG_PLAY);
    EXPECT_EQ(records[1].owner, output_window);
    EXPECT_TRUE(played_from_start);
}

}  // namespace
