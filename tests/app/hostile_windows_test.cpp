// Hostile files and failing disks met through the running program's own windows: sources loaded
// into an input row, projects opened from the main window, saves and renders whose writes fail.
// Every row runs in a child process (RunGuarded), so a hang or a crash fails that row alone; the
// child answers with a number whose bits name what went wrong.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "program_fixture.h"
#include "render/CLDl2.h"
#include "support/guarded_call.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The input window's row r spans y = 20 + 70 r .. 89 + 70 r of its client area.
constexpr int ROW0_Y = 50;

// What went wrong in a child, one bit each.
enum : int {
    WRONG_RESULT = 1,    // accepted where it should be refused, or the other way round
    WRONG_BEEPS = 2,     // not exactly one beep for a refusal, or a beep for an accepted file
    PROJECT_CHANGED = 4, // the model, views, path, title or modified flag moved
    WRONG_MESSAGE = 8,   // no message box, more than one, or not the expected one
    WRONG_SLOT = 16,     // an accepted file filled its row with other figures
    NO_LIMIT = 32,       // the file-size limit could not be set
    LAYER_FAILURE = 64,  // the test layer saw a modal with no answer or another misuse
};

std::string Describe(int code)
{
    if (code == GUARDED_TIMED_OUT) return "hung";
    if (code == GUARDED_CRASHED) return "crashed";
    std::string text;
    const std::pair<int, const char*> names[] = {
        {WRONG_RESULT, "wrong result"},     {WRONG_BEEPS, "wrong beeps"},     {PROJECT_CHANGED, "project changed"},
        {WRONG_MESSAGE, "wrong message"}, {WRONG_SLOT, "wrong slot figures"}, {NO_LIMIT, "no file-size limit"},
        {LAYER_FAILURE, "layer failure"},
    };
    for (const auto& n : names)
        if (code & n.first) text += std::string(text.empty() ? "" : ", ") + n.second;
    return text.empty() ? "ok" : text;
}

void PutView(std::ostringstream& out, const char* name, const VIEW_SCALE& v)
{
    out << name << ' ' << v.top_row << ' ' << v.reserved << ' ' << v.left_ms << ' ' << v.scale << ' '
        << v.saved_scale << ' ' << v.length_ms << ' ' << v.hscroll_ms << ' ' << v.vscroll_step << '\n';
}

// Everything the user could see change in the open project, as text so a difference reads plainly.
std::string Snapshot(const CLMainWindow& main, HWND frame)
{
    const TRACK_DATA_CLASS& m = g_track_data;
    std::ostringstream out;
    out.precision(17);
    out << "master " << m.master_volume[0] << ' ' << m.master_volume[1] << ' ' << m.master_volume[2] << '\n';
    out << "selection " << m.sel_track << ' ' << m.sel_clip << ' ' << m.sel_source << ' ' << m.sel_first << ' '
        << m.sel_count << '\n';
    for (const WAVE_ENTRY& s : m.sources) {
        out << "slot '" << s.path << "' " << s.format.format_tag << ' ' << s.format.channels << ' '
            << s.format.sample_rate << ' ' << s.format.bits_per_sample << ' ' << s.frame_count << ' ' << s.length_ms
            << ' ' << s.overview_step << ' ' << s.overview_size << ' ' << s.overview.size() << ' ';
        uint32_t sum = 0;
        for (uint8_t b : s.overview) sum = sum * 31 + b;
        out << sum << '\n';
    }
    for (const TRACK_ENTRY& t : m.tracks) {
        out << "track " << t.end_ms << ' ' << t.volume[0] << ' ' << t.volume[1] << ' ' << t.volume[2] << ' '
            << int(t.swap) << ' ' << int(t.mute) << '\n';
        for (const CLIP_ENTRY& c : t.clips) {
            out << "  clip " << c.pos_ms << ' ' << c.source << ' ' << c.first_frame << ' ' << c.length << ' '
                << c.reserved;
            for (const VOLUME_CURVE& curve : c.curve) {
                out << " |";
                for (int32_t i = 0; i < curve.count && i < CURVE_MAX_POINTS; ++i)
                    out << ' ' << curve.points[i].pos << ':' << curve.points[i].level;
            }
            out << '\n';
        }
    }
    PutView(out, "output view", *main.Output()->View());
    PutView(out, "input view", *main.Input()->View());
    char title[2048] = {};
    GetWindowTextA(frame, title, sizeof title);
    out << "path '" << g_program.project_path << "' title '" << title << "' modified " << g_program.modified << '\n';
    return out.str();
}

// 8000 frames of 16-bit mono at 8000 Hz: one second.
Bytes OneSecond()
{
    std::vector<int32_t> samples(8000);
    for (int i = 0; i < 8000; ++i) samples[static_cast<size_t>(i)] = (i * 37) % 60000 - 30000;
    return BuildPcmWav(1, 8000, 16, samples);
}

Bytes Prefix(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)); }

// Sets the file-size limit for the rest of this (child) process, with the signal that would end
// it ignored, so a write past the limit fails with EFBIG instead.
bool LimitFileSize(rlim_t bytes)
{
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit = {bytes, bytes};
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class HostileWindowsTest : public ProgramTest {
protected:
    // A started program of three rows and three tracks holding a one-second source in row 0 with
    // a clip of it on track 1, a selection on the row, a clip selection, a title, and changes.
    void StartWithProject()
    {
        WriteSettings("[Window]\nchange=0\ntrack_out=3\ntrack_in=3\n");
        Start();
        source_path = dir.file("good.wav");
        WriteFileBytes(source_path, OneSecond());
        ASSERT_TRUE(Input().LoadSourceFile(source_path, 0));
        CLIP_ENTRY clip;
        clip.source = 0;
        clip.length = 4000;
        clip.pos_ms = 250;
        ASSERT_TRUE(g_track_data.AddClip(1, &clip));
        g_track_data.sel_track = 1;
        g_track_data.sel_clip = 0;
        g_track_data.sel_source = 0;
        g_track_data.sel_first = 100;
        g_track_data.sel_count = 900;
        Main().SetProjectTitle(dir.file("current.sbp").c_str());
        Main().RefreshPanes();
        g_program.modified = true;
        Main().ShowTitle();  // as after any edit
        // The source's overview in place, so that its arrival never counts as a change below.
        WaitForOverviews();
    }
    std::string Now() const { return Snapshot(Main(), Frame()); }

    // The popup menu opened on row 0 and dismissed; opening it marks the project modified by itself.
    void OpenRowPopup()
    {
        layer_test::AnswerPopupMenu(0);
        layer_test::MousePress(Input().Window(), 100, ROW0_Y, 2);
        layer_test::MouseRelease(Input().Window(), 100, ROW0_Y, 2);
        layer_test::Pump();
    }

    std::string file(const std::string& name, const Bytes& bytes) const
    {
        const std::string path = dir.file(name);
        WriteFileBytes(path, bytes);
        return path;
    }
    std::string wav(const std::string& name, uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) const
    {
        return file(name, BuildRiff({{"fmt ", FmtBytes(tag, channels, rate, bits)}, {"data", Bytes(16000, 7)}}));
    }

    std::string source_path;
};

}  // namespace

TEST_F(HostileWindowsTest, SourcesThatCannotBeDrawnAreRefusedWithABeepAndChangeNothing)
{
    StartWithProject();
    const Bytes good = OneSecond();
    const std::string folder = dir.file("folder.wav");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string pipe = dir.file("pipe.wav");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    // The open chooser takes only regular files that exist; what it refuses never reaches the
    // loader, and the user cancels it.
    const struct {
        const char* label;
        std::string path;
        bool chooser_takes = true;
    } rows[] = {
        {"an empty file", file("empty.wav", {})},
        {"the RIFF header alone", file("riff.wav", Prefix(good, 12))},
        {"cut inside the fmt chunk", file("cut.wav", Prefix(good, 30))},
        {"not RIFF at all", file("text.wav", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'})},
        {"RIFF of another form", file("avi.wav", BuildRiff({{"fmt ", FmtBytes(1, 1, 8000, 16)}, {"data", {1, 2}}},
                                                            "AVI "))},
        {"a chunk before fmt claims 4 GiB",
         file("list.wav", BuildRiff({{"LIST", {1, 2}, 0xFFFFFFFF}, {"fmt ", FmtBytes(1, 1, 8000, 16)},
                                     {"data", Bytes(16000, 0)}}))},
        {"64-bit float", wav("double.wav", 3, 1, 8000, 64)},
        {"ADPCM", wav("adpcm.wav", 2, 1, 8000, 4)},
        {"0 bits per sample: frames of no bytes", wav("zero.wav", 1, 1, 8000, 0)},
        {"4-bit mono: frames of no bytes", wav("nibble.wav", 1, 1, 8000, 4)},
        {"0 channels", wav("nochannels.wav", 1, 0, 8000, 16)},
        {"a folder", folder, false},
        {"a named pipe without a writer", pipe, false},
        {"a file that is not there", dir.file("gone.wav"), false},
        {"a path longer than the system takes", dir.path() + "/" + std::string(5000, 'x') + ".wav", false},
        {"a Japanese name on a text file", file("音声素材.wav", {'t', 'e', 'x', 't'})},
    };
    for (const auto& row : rows) {
        const int code = RunGuarded([&]() -> int {
            int wrong = 0;
            // Straight to the loader, as a drop reaches it.
            std::string before = Now();
            int beeps = layer_test::BeepCount();
            if (Input().LoadSourceFile(row.path, 0)) wrong |= WRONG_RESULT;
            if (layer_test::BeepCount() != beeps + 1) wrong |= WRONG_BEEPS;
            if (Now() != before) wrong |= PROJECT_CHANGED;
            // The reason is in the status bar, naming the file.
            std::string name = row.path;
            name = name.substr(name.rfind('/') + 1);
            const std::string status = layer_test::StatusText();
            if (status.size() <= name.size() + 2 || status.compare(status.size() - name.size(), name.size(), name) != 0 ||
                status.compare(status.size() - name.size() - 2, 2, ": ") != 0)
                wrong |= WRONG_MESSAGE;

            // Through the row's popup and the file chooser, as the user does it.
            OpenRowPopup();
            before = Now();
            beeps = layer_test::BeepCount();
            layer_test::AnswerFileChooser(row.path);
            if (!row.chooser_takes) layer_test::CancelFileChooser();
            PostMessageA(Frame(), WM_COMMAND, ID_SOURCE_OPEN, 0);
            layer_test::Pump();
            const auto choosers = layer_test::FileChooserRecords();
            if (choosers.size() != 1 || choosers[0].result != (row.chooser_takes ? row.path : ""))
                wrong |= WRONG_RESULT;
            if (layer_test::BeepCount() != beeps + (row.chooser_takes ? 1 : 0)) wrong |= WRONG_BEEPS;
            if (Now() != before) wrong |= PROJECT_CHANGED;
            if (!layer_test::MessageBoxRecords().empty()) wrong |= WRONG_MESSAGE;
            if (!layer_test::Failures().empty()) wrong |= LAYER_FAILURE;
            return wrong;
        });
        EXPECT_EQ(code, 0) << row.label << ": " << Describe(code);
    }
    g_program.modified = false;
    CloseAndEnd();
}

TEST_F(HostileWindowsTest, OddSourcesThatArePcmLoadWithTheFiguresTheFileCanBack)
{
    StartWithProject();
    const Bytes good = OneSecond();
    const Bytes samples(good.begin() + 44, good.end());
    const struct {
        const char* label;
        std::string path;
        int32_t frame_count;
        int32_t length_ms;
        bool overview;
    } rows[] = {
        // 16000 data bytes / 3 bytes a frame = 5333 frames; 5333 / 8 = 666 ms.
        {"24-bit PCM", wav("24.wav", 1, 1, 8000, 24), 5333, 666, true},
        {"32-bit float", wav("float.wav", 3, 1, 8000, 32), 4000, 500, true},
        // 12000 of 16000 data bytes: 6000 frames, 750 ms.
        {"cut inside the data", file("short.wav", Prefix(good, 44 + 12000)), 6000, 750, true},
        {"data claims 4 GiB, one second is there",
         file("claims.wav", BuildRiff({{"fmt ", FmtBytes(1, 1, 8000, 16)}, {"data", samples, 0xFFFFFFFF}})), 8000,
         1000, true},
        {"a name in Japanese", file("音声素材.wav", good), 8000, 1000, true},
    };
    for (const auto& row : rows) {
        const int code = RunGuarded([&]() -> int {
            int wrong = 0;
            const int beeps = layer_test::BeepCount();
            // The guarded run is a child process without the window's overview readers: the
            // overview is read on the spot here.
            g_track_data.defer_overviews = false;
            if (!Input().LoadSourceFile(row.path, 0)) wrong |= WRONG_RESULT;
            if (layer_test::BeepCount() != beeps) wrong |= WRONG_BEEPS;
            const WAVE_ENTRY& slot = g_track_data.sources[0];
            if (slot.path != row.path || slot.frame_count != row.frame_count || slot.length_ms != row.length_ms ||
                slot.overview.empty() == row.overview)
                wrong |= WRONG_SLOT;
            // The old file's clip and the selection on its row went with it.
            if (g_track_data.tracks[1].clip_count() != 0 || g_track_data.sel_source != -1 || !g_program.modified)
                wrong |= PROJECT_CHANGED;
            Main().RefreshPanes();  // drawn without a fault
            layer_test::Pump();
            if (!layer_test::Failures().empty()) wrong |= LAYER_FAILURE;
            return wrong;
        });
        EXPECT_EQ(code, 0) << row.label << ": " << Describe(code);
    }
    g_program.modified = false;
    CloseAndEnd();
}

TEST_F(HostileWindowsTest, ProjectsThatCannotBeOpenedAreReportedAndTheOpenProjectStays)
{
    StartWithProject();
    // A real project of this program, to cut short.
    const std::string saved = dir.file("saved.sbp");
    {
        const std::string keep_title = g_program.project_path;
        layer_test::AnswerFileChooser(saved);
        SendMessageA(Frame(), WM_COMMAND, ID_FILE_SAVE_AS, 0);
        ASSERT_EQ(g_program.project_path, saved);
        g_program.modified = true;
        Main().SetProjectTitle(keep_title.c_str());
    }
    const Bytes project = ReadFileBytes(saved);
    ASSERT_GT(project.size(), 64u);
    const std::string folder = dir.file("folder.sbp");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string pipe = dir.file("pipe.sbp");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    // What the open chooser refuses (anything but an existing regular file) never reaches the
    // reader: the user cancels, and there is nothing to report.
    const struct {
        const char* label;
        std::string path;
        bool chooser_takes = true;
    } rows[] = {
        {"an empty file", file("empty.sbp", {})},
        {"a project cut in half", file("half.sbp", Prefix(project, project.size() / 2))},
        {"a project missing its last byte", file("short.sbp", Prefix(project, project.size() - 1))},
        {"a WAV file", file("sound.sbp", OneSecond())},
        {"a folder", folder, false},
        {"a named pipe without a writer", pipe, false},
        {"a file that is not there", dir.file("gone.sbp"), false},
        {"a path longer than the system takes", dir.path() + "/" + std::string(5000, 'p') + ".sbp", false},
        {"a Japanese name on a text file", file("作品.sbp", {'t', 'e', 'x', 't'})},
    };
    for (const auto& row : rows) {
        const int code = RunGuarded([&]() -> int {
            int wrong = 0;
            const std::string before = Now();
            layer_test::AnswerFileChooser(row.path);
            if (row.chooser_takes)
                layer_test::AnswerMessageBox(IDOK);
            else
                layer_test::CancelFileChooser();
            SendMessageA(Frame(), WM_COMMAND, ID_FILE_OPEN, 0);
            layer_test::Pump();
            const auto boxes = layer_test::MessageBoxRecords();
            const std::string opening = "ﾌﾟﾛｼﾞｪｸﾄを開けませんでした。\n\n" + row.path + "\n\n";
            if (!row.chooser_takes) {
                if (!boxes.empty()) wrong |= WRONG_MESSAGE;
            } else if (boxes.size() != 1 || boxes[0].caption != "Sonabind" || boxes[0].owner != Frame() ||
                       boxes[0].text.compare(0, opening.size(), opening) != 0 ||
                       boxes[0].text.size() == opening.size()) {
                wrong |= WRONG_MESSAGE;
            }
            if (Now() != before) wrong |= PROJECT_CHANGED;
            if (!layer_test::Failures().empty()) wrong |= LAYER_FAILURE;
            return wrong;
        });
        EXPECT_EQ(code, 0) << row.label << ": " << Describe(code);
    }
    g_program.modified = false;
    CloseAndEnd();
}

TEST_F(HostileWindowsTest, SavesWhoseWritesFailAreReportedAndKeepTheOldFileAndTheChanges)
{
    StartWithProject();
    const std::string project = dir.file("song.sbp");
    layer_test::AnswerFileChooser(project);
    SendMessageA(Frame(), WM_COMMAND, ID_FILE_SAVE_AS, 0);
    ASSERT_EQ(g_program.project_path, project);
    const Bytes old_bytes = ReadFileBytes(project);
    // Enough clips to carry the new file well past the limit below.
    for (int32_t i = 1; i <= 40; ++i) {
        CLIP_ENTRY clip;
        clip.source = 0;
        clip.length = 100;
        clip.pos_ms = 1000 * i;
        ASSERT_TRUE(g_track_data.AddClip(2, &clip));
    }
    g_program.modified = true;
    Main().ShowTitle();
    const rlim_t limit = static_cast<rlim_t>(old_bytes.size()) + 256;
    const std::vector<std::string> entries = FolderEntries(dir.path());

    const struct {
        const char* label;
        UINT command;
    } rows[] = {
        {"save under the project's name", ID_FILE_SAVE},
        {"save as, replacing the same file", ID_FILE_SAVE_AS},
    };
    for (const auto& row : rows) {
        const int code = RunGuarded([&]() -> int {
            if (!LimitFileSize(limit)) return int{NO_LIMIT};
            int wrong = 0;
            const std::string before = Now();
            if (row.command == ID_FILE_SAVE_AS) layer_test::AnswerFileChooser(project, true);
            layer_test::AnswerMessageBox(IDOK);
            SendMessageA(Frame(), WM_COMMAND, row.command, 0);
            layer_test::Pump();
            const auto boxes = layer_test::MessageBoxRecords();
            const std::string opening = "ﾌﾟﾛｼﾞｪｸﾄを保存できませんでした。\n\n" + project + "\n\n";
            if (boxes.size() != 1 || boxes[0].caption != "Sonabind" ||
                boxes[0].text.compare(0, opening.size(), opening) != 0 || boxes[0].text.size() == opening.size())
                wrong |= WRONG_MESSAGE;
            if (Now() != before || !g_program.modified) wrong |= PROJECT_CHANGED;
            if (!layer_test::Failures().empty()) wrong |= LAYER_FAILURE;
            return wrong;
        });
        EXPECT_EQ(code, 0) << row.label << ": " << Describe(code);
        EXPECT_EQ(ReadFileBytes(project), old_bytes) << row.label;
        EXPECT_EQ(FolderEntries(dir.path()), entries) << row.label << ": a temporary file was left behind";
    }
    g_program.modified = false;
    CloseAndEnd();
}

TEST_F(HostileWindowsTest, RendersWhoseOutputCannotBeWrittenBeepAndTheSettingsFileStaysWhole)
{
    StartWithProject();
    // Comment lines make the settings file larger than the limit, so its rewrite fails too.
    std::string settings = "[Window]\ntrack_out=3\ntrack_in=3\n";
    while (settings.size() < 12000) settings += "; padding that keeps the settings file larger than the limit\n";
    WriteSettings(settings);
    const Bytes old_settings = ReadFileBytes(settings_path);
    const std::string old_output = dir.file("old.wav");
    const Bytes old_output_bytes = OneSecond();

    const struct {
        const char* label;
        std::string path;
        bool existing;  // a file of that name is there before the render
    } rows[] = {
        {"the output's folder is not there", dir.file("no such folder") + "/out.wav", false},
        {"the disk takes only 4096 bytes", dir.file("new.wav"), false},
        {"the disk takes only 4096 bytes, replacing a file", old_output, true},
    };
    for (const auto& row : rows) {
        if (row.existing) WriteFileBytes(row.path, old_output_bytes);
        const int code = RunGuarded(
            [&]() -> int {
                if (!LimitFileSize(4096)) return int{NO_LIMIT};
                int wrong = 0;
                const std::string before = Now();
                const int beeps = layer_test::BeepCount();
                bool finished = false;
                if (row.existing) layer_test::AnswerMessageBox(IDYES);  // the overwrite question
                layer_test::OnDialog(DIALOG_OUTPUT, [&](layer_test::DIALOG_SCRIPT& s) {
                    s.Click(IDC_OUTPUT_STEREO);
                    s.Click(IDC_OUTPUT_16BIT);
                    s.SetText(IDC_OUTPUT_LENGTH, "10");  // 10 s at 44100 Hz stereo 16-bit: 1.7 MB
                    s.SetText(IDC_OUTPUT_FILE, row.path);
                    s.Click(IDC_OUTPUT_START);
                    for (int i = 0; i < 20000 && !finished; ++i) {
                        s.Pump();
                        finished = IsWindowEnabled(s.Item(IDC_OUTPUT_START)) != FALSE;
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                    s.Click(IDOK);
                });
                SendMessageA(Frame(), WM_COMMAND, ID_FILE_OUTPUT, 0);
                layer_test::Pump();
                if (!finished) wrong |= WRONG_RESULT;
                if (layer_test::BeepCount() != beeps + 1) wrong |= WRONG_BEEPS;
                // The render leaves the project's clips as they were (only their ends may be
                // recomputed, and they are not part of the snapshot).
                if (Now() != before) wrong |= PROJECT_CHANGED;
                if (!layer_test::Failures().empty()) wrong |= LAYER_FAILURE;
                return wrong;
            },
            60);
        EXPECT_EQ(code, 0) << row.label << ": " << Describe(code);
        // The settings rewrite failed under the limit: the old file stays whole.
        EXPECT_EQ(ReadFileBytes(settings_path), old_settings) << row.label;
        // A render that could not be written leaves no file that claims data it lacks: the
        // header's data size (bytes 40 .. 43) must be backed by the bytes after it.
        const Bytes now = ReadFileBytes(row.path);
        if (now.size() >= 44) {
            const uint32_t claimed = now[40] | now[41] << 8 | now[42] << 16 | static_cast<uint32_t>(now[43]) << 24;
            EXPECT_LE(claimed, now.size() - 44) << row.label << ": " << now.size() << " bytes";
        }
    }
    std::error_code ignored;
    std::filesystem::remove(dir.file("new.wav"), ignored);
    std::filesystem::remove(old_output, ignored);
    g_program.modified = false;
    CloseAndEnd();
}

// F4 with the open project's own file, under any name for it: refused with the beep and the
// reason, and the project stays byte for byte.
TEST_F(HostileWindowsTest, TheOutputDialogNeverWritesOverTheOpenProject)
{
    StartWithProject();
    const std::string project = dir.file("song.sbp");
    layer_test::AnswerFileChooser(project);
    SendMessageA(Frame(), WM_COMMAND, ID_FILE_SAVE_AS, 0);
    ASSERT_EQ(g_program.project_path, project);
    const Bytes saved = ReadFileBytes(project);
    ASSERT_EQ(::symlink(project.c_str(), dir.file("link.sbp").c_str()), 0);
    for (const std::string& typed : {project, dir.path() + "/./song.sbp", dir.file("link.sbp")}) {
        SCOPED_TRACE(typed);
        const int beeps = layer_test::BeepCount();
        layer_test::OnDialog(DIALOG_OUTPUT, [&](layer_test::DIALOG_SCRIPT& s) {
            s.SetText(IDC_OUTPUT_FILE, typed);
            s.Click(IDC_OUTPUT_START);
            s.Pump();
            EXPECT_TRUE(IsWindowEnabled(s.Item(IDC_OUTPUT_START)));
            s.Click(IDOK);
        });
        SendMessageA(Frame(), WM_COMMAND, ID_FILE_OUTPUT, 0);
        layer_test::Pump();
        EXPECT_EQ(layer_test::BeepCount(), beeps + 1);
        EXPECT_EQ(layer_test::StatusText(), "開いているﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙには出力できません");
        EXPECT_EQ(ReadFileBytes(project), saved);
    }
    g_program.modified = false;
    CloseAndEnd();
}
