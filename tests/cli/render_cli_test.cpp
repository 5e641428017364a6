/*
 * Checks the command-line renderer at two levels: RunRenderCli called inside the test process with
 * its two streams caught in temporary files, and the built executable named by SONABIND_RENDER,
 * started as a child so that exit codes, limits and signals can be seen. Most cases build a model
 * in a temporary folder, save it with SaveProject and hand the renderer only the path, so the
 * settings it works from come out of the project file. Rendered bytes are compared with
 * reference::Render or Mixdown, and messages are checked with IsOneLine and a part of their text.
 * The interrupt tests start a child, poll BytesWritten until mixed data has arrived, send the
 * signal, and collect the child before they read its files.
 */
#include "cli/render_cli.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "model/track_data.h"
#include "model/view_scale.h"
#include "project/project_file.h"
#include "render/mix_fixture.h"
#include "render/mixdown.h"
#include "render/reference_mixdown.h"
#include "support/ordinary_user.h"
#include "support/wav_builder.h"

using fixture::AddClip;
using fixture::AddSource;

namespace {

// What one in-process run left behind: the returned status and both streams in full. None of the
// tests expects the initial -1.
struct CLI_RESULT {
    int status = -1;
    std::string out;
    std::string err;
};

// Takes over the stream: it is closed here, which also deletes a file made by tmpfile, so the
// caller must not use it again. The rewind is needed because the renderer leaves the position at
// the end of what it wrote.
std::string ReadAll(std::FILE* f)
{
    std::string text;
    std::rewind(f);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text;
}

// Runs in this process, so a crash would end the whole test program, and only the returned status
// is seen, not a real exit code. Both streams are read after the call has returned.
CLI_RESULT RunCli(const std::vector<std::string>& args)
{
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    CLI_RESULT r;
    r.status = RunRenderCli(args, out, err);
    r.out = ReadAll(out);
    r.err = ReadAll(err);
    return r;
}

// True only if the first line break is also the last character. "a\n" has it at 1 = 2 - 1 and
// passes; "a\nb\n" has it at 1 but would need it at 3. The test for empty text must come first,
// because back() may not be called on an empty string.
bool IsOneLine(const std::string& text)
{
    return !text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1;
}

// ASSERT_TRUE returns only from this helper: a failed write is recorded, but the calling test goes
// on with a missing or partial project.
void SaveProject(const TRACK_DATA_CLASS& model, const std::string& path)
{
    VIEW_SCALE view;
    ResetViewScale(&view);
    ASSERT_TRUE(WriteProject(path.c_str(), model, view, view));
}

// Two sources on three tracks: swap, a track volume, an envelope, a muted clip. The latest clip
// ends at 1000 + 500 = 1500 ms.
TRACK_DATA_CLASS SmallProject(const TempDir& dir)
{
    TRACK_DATA_CLASS model;
    // One second of stereo, 44100 frames at 44100 Hz, with values from -10000 to 9999. The second
    // channel is 7000 ahead of the first before the wrap at 20000, so exchanged channels give
    // different bytes.
    const int32_t a = AddSource(&model, dir.file("Src.wav"), 2, 44100, 16, 44100,
                                [](int32_t i, int ch) { return (i * 13 + ch * 7000) % 20000 - 10000; });
    // Half a second, 4000 frames at 8000 Hz. The values 28 to 227 stay inside the unsigned 8-bit
    // range.
    const int32_t b = AddSource(&model, dir.file("tone.wav"), 1, 8000, 8, 4000,
                                [](int32_t i, int) { return i % 200 + 28; });
    // The reference is used for the curve straight away, before later AddClip calls or the resize
    // of the tracks can move the clip it refers to.
    CLIP_ENTRY& fade = AddClip(&model, 0, 250, a, 100, 22050);  // 500 ms
    fixture::SetCurve(&fade.curve[0], {{0, 0}, {250, 150}, {500, 20}});
    AddClip(&model, 1, 1000, b, 0, 4000);  // 500 ms
    model.tracks[1].swap = 1;
    model.tracks[1].volume[0] = 0.75;
    // This muted clip runs from 0 to 1000 ms, so it ends before the clip on track 1 and the
    // default length is 1500 ms whether or not muted clips are counted.
    AddClip(&model, 2, 0, a, 0, 44100);
    model.tracks[2].mute = 1;
    // Adds tracks 3 and 4 without changing any of their settings; the --info test expects such
    // tracks to be left out of the listing.
    model.tracks.resize(5);
    // Only the second channel is halved, so the two output channels differ in level and a swap
    // done at the wrong stage would show.
    model.master_volume[1] = 0.5;
    return model;
}

// The test makes neither p.sbp nor o.wav, so status 2 instead of 1 also shows that the arguments
// are judged before the project is opened.
TEST(RenderCli, UsageErrorsExitWith2)
{
    // Several rows hold values that a lenient number parser would take: strtod reads "nan" and
    // "0x10" as numbers and stops at the k of "44.1k". "--rates=8000" begins with a known name but
    // is not one, and "--quiet=1" gives a value to an option that is used without one elsewhere.
    const std::vector<std::vector<std::string>> rows = {
        {},
        {"p.sbp"},
        {"p.sbp", "o.wav", "extra.wav"},
        {"-r", "12345", "p.sbp", "o.wav"},
        {"-r", "44.1k", "p.sbp", "o.wav"},
        {"-c", "3", "p.sbp", "o.wav"},
        {"-b", "24", "p.sbp", "o.wav"},
        {"-l", "abc", "p.sbp", "o.wav"},
        {"-l", "nan", "p.sbp", "o.wav"},
        {"-l", "0x10", "p.sbp", "o.wav"},
        {"-j", "0", "p.sbp", "o.wav"},
        {"-j", "two", "p.sbp", "o.wav"},
        {"-x", "p.sbp", "o.wav"},
        {"p.sbp", "o.wav", "-r"},
        {"--info"},
        {"--info", "a.sbp", "b.sbp"},
        {"p.sbp", ""},
        {"--rate=12345", "p.sbp", "o.wav"},
        {"--rate=", "p.sbp", "o.wav"},
        {"--channels", "3", "p.sbp", "o.wav"},
        {"--bits=24", "p.sbp", "o.wav"},
        {"--quiet=1", "p.sbp", "o.wav"},
        {"--rates=8000", "p.sbp", "o.wav"},
        {"p.sbp", "o.wav", "--length"},
    };
    for (const std::vector<std::string>& args : rows) {
        std::string label;
        // The brackets keep an empty argument visible in a failure: the row with an empty output
        // name reads "[p.sbp] [] ".
        for (const std::string& a : args) label += "[" + a + "] ";
        SCOPED_TRACE(label);
        const CLI_RESULT r = RunCli(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(IsOneLine(r.err)) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

TEST(RenderCli, HelpPrintsUsageAndVersionTheNumber)
{
    const CLI_RESULT r = RunCli({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("sonabind-render [-r HZ]"), std::string::npos);
    EXPECT_NE(r.out.find("--rate"), std::string::npos);
    EXPECT_TRUE(r.err.empty());

    const CLI_RESULT v = RunCli({"--version"});
    EXPECT_EQ(v.status, 0);
    // Compared whole, so a new version number must be changed here too, while the help text is
    // only searched for parts.
    EXPECT_EQ(v.out, "sonabind-render 1.03\n");
    EXPECT_TRUE(v.err.empty());
}

TEST(RenderCli, UnreadableProjectExitsWith1NamingIt)
{
    TempDir dir;
    // The file exists but holds just 30 zero bytes, so the two rows cover a project that cannot be
    // opened and one that opens but cannot be parsed.
    WriteFileBytes(dir.file("short.sbp"), std::vector<uint8_t>(30, 0));
    const std::string rows[] = {dir.file("missing.sbp"), dir.file("short.sbp")};
    for (const std::string& project : rows) {
        SCOPED_TRACE(project);
        // Rendering and --info must refuse the project in the same way, with the same status and
        // the path in the message.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{project, dir.file("out.wav")}, std::vector<std::string>{"--info", project}}) {
            const CLI_RESULT r = RunCli(args);
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(IsOneLine(r.err)) << r.err;
            EXPECT_NE(r.err.find(project), std::string::npos) << r.err;
        }
        struct stat st {};
        EXPECT_NE(stat(dir.file("out.wav").c_str(), &st), 0) << "no output is made";
    }
}

TEST(RenderCli, AProjectTheUserMayNotReadIsSaidToBeSo)
{
    TempDir dir;
    const TRACK_DATA_CLASS model = SmallProject(dir);
    const std::string project = dir.file("private.sbp");
    SaveProject(model, project);
    // The folder is opened to everyone while the file keeps mode 0600, so the refusal has to come
    // from the file itself and not from a path the other user cannot enter.
    OpenToOthers(project, 0600);
    OpenToOthers(dir.path(), 0777);
    std::string err;
    // Each check returns its own number, so the final comparison tells which one failed: 1 for the
    // status, 2 for the missing reason, 3 for a message that blames the file's contents. A
    // negative result means the check could not be run as another user, and the test is skipped.
    const int result = RunAsOrdinaryUser([&] {
        const CLI_RESULT r = RunCli({"--info", project});
        if (r.status != 1) return 1;
        if (r.err.find("Permission denied") == std::string::npos) return 2;
        if (r.err.find("malformed") != std::string::npos) return 3;
        return 0;
    });
    if (result < 0) GTEST_SKIP() << "no ordinary user to run as, or the temp folder is closed to them";
    EXPECT_EQ(result, 0);
}

TEST(RenderCli, OutputNamingASourceOrTheProjectIsRefused)
{
    TempDir dir;
    const TRACK_DATA_CLASS model = SmallProject(dir);
    const std::string project = dir.file("p.sbp");
    SaveProject(model, project);
    // Both files are read before the first run, because a refusal that came after the output was
    // opened would already have emptied them.
    const std::vector<uint8_t> source_before = ReadFileBytes(dir.file("Src.wav"));
    const std::vector<uint8_t> project_before = ReadFileBytes(project);

    const std::string upper = dir.file("SRC.WAV");
    // In the second row "/./" changes the text of the path but not the file it leads to, so a
    // plain comparison of the two strings would let the render overwrite its own source.
    struct ROW {
        const char* label;
        std::string output;
    } rows[] = {
        {"the source's own path", dir.file("Src.wav")},
        {"another spelling of the same file", dir.path() + "/./Src.wav"},
        {"the project file", project},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        const CLI_RESULT r = RunCli({"-q", project, row.output});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(IsOneLine(r.err)) << r.err;
        EXPECT_NE(r.err.find(row.output), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadFileBytes(dir.file("Src.wav")), source_before);
    EXPECT_EQ(ReadFileBytes(project), project_before);

    // On this system a name in other letter case is another file, and is written.
    EXPECT_EQ(RunCli({"-q", project, upper}).status, 0);
    EXPECT_EQ(ReadFileBytes(dir.file("Src.wav")), source_before);
    EXPECT_FALSE(ReadFileBytes(upper).empty());
}

TEST(RenderCli, RendersWhatTheEngineRenders)
{
    // The options go to the command line, and the other columns are what reference::Render is
    // asked for. Rows without -l expect 1500 ms, the end of SmallProject's latest clip, so they
    // also check the default length.
    struct ROW {
        const char* label;
        std::vector<std::string> options;
        int channels;
        uint32_t rate;
        int bits;
        int32_t length_ms;
    } rows[] = {
        {"defaults: 44100 Hz, 2 ch, 16 bit, up to the latest clip's end", {}, 2, 44100, 16, 1500},
        {"8-bit mono 22050", {"-r", "22050", "-c", "1", "-b", "8"}, 1, 22050, 8, 1500},
        {"-l 0.75 is 750 ms", {"-l", "0.75", "-r", "8000"}, 2, 8000, 16, 750},
        // 1.001 x 1000 = 1000.9999999999999 in double: typed decimals are read exactly
        {"-l 1.001 is 1001 ms", {"-l", "1.001", "-c", "1"}, 1, 44100, 16, 1001},
        {"-l 1.005 is 1005 ms", {"-l", "1.005", "-r", "8000"}, 2, 8000, 16, 1005},
        {"a fourth decimal is cut: -l 1.0009 is 1000 ms", {"-l", "1.0009", "-r", "8000"}, 2, 8000, 16, 1000},
        {"a negative length is 0 ms", {"-l", "-3"}, 2, 44100, 16, 0},
        {"long names, with and without =",
         {"--rate", "22050", "--channels=1", "--bits", "8", "--length=0.75", "--quiet"}, 1, 22050, 8, 750},
        {"the last of a short and a long name wins", {"-r", "8000", "--rate=16000"}, 2, 16000, 16, 1500},
        {"-j 1 mixes on one thread", {"-j", "1", "-r", "22050"}, 2, 22050, 16, 1500},
        {"-j 8 the same bytes", {"-j", "8", "-r", "22050"}, 2, 22050, 16, 1500},
        {"--jobs=3 the same bytes", {"--jobs=3", "-r", "22050"}, 2, 22050, 16, 1500},
        {"--resample=nearest is the default", {"--resample=nearest", "-r", "22050"}, 2, 22050, 16, 1500},
    };
    TempDir dir;
    const TRACK_DATA_CLASS model = SmallProject(dir);
    const std::string project = dir.file("p.sbp");
    SaveProject(model, project);
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        std::vector<std::string> args = row.options;
        args.push_back("-q");
        args.push_back(project);
        // One output name serves all rows, so each run replaces the file of the one before. The
        // last row's bytes, nearest at 22050 Hz in stereo and 16 bits, remain for the comparison
        // with the hq render after the loop; a new last row must keep that format.
        args.push_back(dir.file("out.wav"));
        const CLI_RESULT r = RunCli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.err.empty()) << r.err;
        EXPECT_EQ(ReadFileBytes(dir.file("out.wav")),
                  reference::Render(model, row.channels, row.rate, row.bits, row.length_ms));
    }

    // And byte for byte what Mixdown writes for the project read back.
    TRACK_DATA_CLASS loaded;
    loaded.display_interval_ms = 0;
    VIEW_SCALE v1;
    VIEW_SCALE v2;
    ASSERT_TRUE(ReadProject(project.c_str(), &loaded, &v1, &v2));
    // Mixdown is given the 1500 ms outright, while the command line below has to work it out from
    // the clips.
    ASSERT_TRUE(Mixdown(&loaded, dir.file("engine.wav").c_str(), fixture::Format(1, 22050, 8), 1500, nullptr));
    ASSERT_EQ(RunCli({"-q", "-r", "22050", "-c", "1", "-b", "8", project, dir.file("cli.wav")}).status, 0);
    EXPECT_EQ(ReadFileBytes(dir.file("cli.wav")), ReadFileBytes(dir.file("engine.wav")));

    // --resample=hq renders what the engine renders with the option.
    MIXDOWN_OPTIONS hq;
    hq.hq_resample = true;
    ASSERT_TRUE(Mixdown(&loaded, dir.file("engine_hq.wav").c_str(), fixture::Format(2, 22050, 16), 1500, nullptr, 0, hq));
    ASSERT_EQ(RunCli({"-q", "-r", "22050", "--resample=hq", project, dir.file("cli_hq.wav")}).status, 0);
    EXPECT_EQ(ReadFileBytes(dir.file("cli_hq.wav")), ReadFileBytes(dir.file("engine_hq.wav")));
    // out.wav has the same rate, channels, width and length as the hq render, so a difference can
    // only come from the resampling. Without this check an option that both sides ignored would
    // pass.
    EXPECT_NE(ReadFileBytes(dir.file("cli_hq.wav")), ReadFileBytes(dir.file("out.wav")));
}

// The output's type comes from its extension unless -t names it; FLAC holds the WAV render's
// samples, a lossy type encodes the 16-bit mix.
TEST(RenderCli, AProjectWithoutClipsSaysSoAndWritesAnEmptyWav)
{
    TempDir dir;
    TRACK_DATA_CLASS model;
    // The project has a source and tracks but no clip, which shows that the notice depends on
    // clips alone.
    AddSource(&model, dir.file("unused.wav"), 1, 8000, 8, 800, [](int32_t, int) { return 100; });
    model.tracks.resize(3);
    const std::string project = dir.file("empty.sbp");
    SaveProject(model, project);
    const CLI_RESULT r = RunCli({"-q", "-c", "1", "-b", "8", "-r", "8000", project, dir.file("out.wav")});
    EXPECT_EQ(r.status, 0);
    // The notice appears although -q is given, and the run still counts as a success with status
    // 0.
    EXPECT_EQ(r.err, "sonabind-render: " + project + ": the project has no clips; the output holds silence only\n");
    EXPECT_EQ(ReadFileBytes(dir.file("out.wav")), reference::Render(model, 1, 8000, 8, 0));
    // With no clip the length is 0 ms, which leaves the 44-byte header and no data.
    EXPECT_EQ(ReadFileBytes(dir.file("out.wav")).size(), 44u);
}

TEST(RenderCli, TypesByExtensionOrByOption)
{
    TempDir dir;
    const TRACK_DATA_CLASS model = SmallProject(dir);
    const std::string project = dir.file("p.sbp");
    SaveProject(model, project);
    // The reference for the lossless rows: 8 bits at the default 44100 Hz and two channels, the
    // same settings those rows use.
    ASSERT_EQ(RunCli({"-q", "-b", "8", project, dir.file("ref.wav")}).status, 0);
    const std::vector<uint8_t> wav = ReadFileBytes(dir.file("ref.wav"));
    // The names are chosen to mislead: an extension in capitals must still count, and the two rows
    // with -t or --type carry the extension of the other type, so the option has to win.
    const struct {
        std::vector<std::string> args;
        const char* file;
        int format;  // libsndfile's major type of the result
    } rows[] = {
        {{"-b", "8"}, "a.FLAC", SF_FORMAT_FLAC},
        {{"-b", "8", "-t", "flac"}, "flac.wav", SF_FORMAT_FLAC},
        {{"--type=wav", "-b", "8"}, "wav.flac", SF_FORMAT_WAV},
        {{"-b", "8"}, "a.ogg", SF_FORMAT_OGG},
        {{"--quality", "0"}, "a.mp3", SF_FORMAT_MPEG},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        std::vector<std::string> args = row.args;
        args.insert(args.end(), {"-q", project, dir.file(row.file)});
        const CLI_RESULT r = RunCli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        // libsndfile expects the format field to be zero when a file is opened for reading, hence
        // the empty braces.
        SF_INFO info{};
        SNDFILE* f = sf_open(dir.file(row.file).c_str(), SFM_READ, &info);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, row.format);
        EXPECT_EQ(info.samplerate, 44100);
        EXPECT_EQ(info.channels, 2);
        if (row.format == SF_FORMAT_FLAC || row.format == SF_FORMAT_WAV) {
            // FLAC stores 8-bit samples signed and WAV stores them unsigned, so the same audio has
            // a different subtype in each.
            EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, row.format == SF_FORMAT_FLAC ? SF_FORMAT_PCM_S8 : SF_FORMAT_PCM_U8);
            std::vector<int> samples(static_cast<size_t>(info.frames * 2));
            ASSERT_EQ(sf_readf_int(f, samples.data(), info.frames), info.frames);
            std::vector<uint8_t> bytes;
            // sf_readf_int scales samples to 32 bits, which puts an 8-bit sample in the top byte.
            // The shift gives -128 to 127 and adding 128 restores the unsigned WAV form: 0 becomes
            // 128, which is silence, and the lowest int becomes 0.
            for (int v : samples) bytes.push_back(static_cast<uint8_t>((v >> 24) + 128));
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), wav.begin() + 44, wav.end()));
            EXPECT_EQ(bytes.size() + 44, wav.size());
        } else {
            // 1500 ms at 44100 Hz are 66150 frames. Lossy encoders may add or drop some at the
            // ends, so about 45 ms either way is allowed.
            EXPECT_NEAR(static_cast<double>(info.frames), 66150.0, 2000.0);
        }
        sf_close(f);
    }
}

TEST(RenderCli, InfoDescribesSourcesTracksAndClips)
{
    TempDir dir;
    const TRACK_DATA_CLASS model = SmallProject(dir);
    const std::string project = dir.file("p.sbp");
    SaveProject(model, project);
    const CLI_RESULT r = RunCli({"--info", project});
    ASSERT_EQ(r.status, 0) << r.err;
    // The texts are derived from SmallProject: 22050 frames at 44100 Hz give 0.500 s, and tracks,
    // clips and sources are counted from 0. They are searched for one by one, so their order and
    // layout are not fixed here.
    const std::string expected[] = {
        dir.file("Src.wav"),
        dir.file("tone.wav"),
        "PCM 44100 Hz, 2 ch, 16 bit",
        "PCM 8000 Hz, 1 ch, 8 bit",
        "track 1: volume 0.75 / 1, swap",
        "mute",
        "clip 0: at 250 ms",
        "source 1",
        "first frame 100",
        "length 22050 frames (0.500 s)",
        "(0, 0%) (250, 150%) (500, 20%)",
        "Master volume: 1 / 0.5",
        "1500 ms",
    };
    for (const std::string& text : expected) EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    EXPECT_EQ(r.out.find("track 3"), std::string::npos) << "default tracks are left out";
    EXPECT_EQ(r.err, "");

    // A source that has moved away: still described, and named on stderr as not found; one that
    // is there but neither a WAV file nor any other sound file is named as unreadable instead.
    ASSERT_EQ(std::rename(dir.file("Src.wav").c_str(), dir.file("moved.wav").c_str()), 0);
    WriteFileBytes(dir.file("tone.wav"), {'t', 'e', 'x', 't'});
    const CLI_RESULT moved = RunCli({"--info", project});
    ASSERT_EQ(moved.status, 0) << moved.err;
    EXPECT_NE(moved.out.find(dir.file("Src.wav")), std::string::npos);
    EXPECT_NE(moved.err.find(dir.file("Src.wav") + ": warning: not found\n"), std::string::npos) << moved.err;
    EXPECT_NE(moved.err.find(dir.file("tone.wav") + ": warning: neither a WAV file nor a sound file"),
              std::string::npos)
        << moved.err;
}

// The real executable, for what only a process shows: exit codes and Ctrl+C.
class RenderExecutable : public ::testing::Test {
protected:
    // A skip raised in SetUp keeps the test body from running, so the tests can rely on exe_ being
    // set.
    void SetUp() override
    {
        const char* path = std::getenv("SONABIND_RENDER");
        if (!path) GTEST_SKIP() << "SONABIND_RENDER is not set";
        exe_ = path;
    }

    // Returns at once with the child running, or -1 if fork failed. The caller must collect the
    // child with ExitStatus or waitpid before it reads err_path, which is emptied at each start so
    // that messages of an earlier row cannot pass for new ones.
    pid_t Start(const std::vector<std::string>& args, const std::string& err_path)
    {
        const pid_t pid = fork();
        if (pid == 0) {
            const int fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 2);
            // execv wants pointers to char that end with a null pointer. They point into exe_ and
            // args, which stay alive until the program is replaced.
            std::vector<char*> argv{const_cast<char*>(exe_.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(exe_.c_str(), argv.data());
            // Reached only if execv failed. _exit leaves without running the test program's exit
            // handlers or flushing its copied buffers, and 127 matches no status the tests expect.
            _exit(127);
        }
        return pid;
    }

    // The size of the render's file so far: its temporary beside out while it is written.
    static off_t BytesWritten(const TempDir& dir, const std::string& out)
    {
        struct stat st {};
        if (DIR* d = opendir(dir.path().c_str())) {
            while (const dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                // rfind with position 0 matches only at the start of the name, so this is a prefix
                // test. The first match is taken, which assumes one render at a time in the
                // folder.
                if (name.rfind(".sonabind-", 0) == 0 && stat(dir.file(name).c_str(), &st) == 0) {
                    closedir(d);
                    return st.st_size;
                }
            }
            closedir(d);
        }
        // Without a temporary this is the finished file's size, or -1 if there is none yet. The
        // waiting loops go on while the result is at most 44, so -1 counts as not started.
        return stat(out.c_str(), &st) == 0 ? st.st_size : -1;
    }

    // Blocks until the child ends. A child ended by a signal gives -1 and not a status, so a
    // comparison with any real exit status also proves that the program left by itself.
    static int ExitStatus(pid_t pid)
    {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    std::string exe_;
};

TEST_F(RenderExecutable, ExitStatusesAndMessages)
{
    TempDir dir;
    const TRACK_DATA_CLASS model = SmallProject(dir);
    SaveProject(model, dir.file("p.sbp"));
    // An empty message means stderr must stay empty. At 48000 Hz, two channels and 16 bits, a
    // second takes 192000 bytes: 22369.621 s make 4294967232, just under the 32-bit limit of
    // 4294967295, and 22369.622 s make 4294967424, just over it. The 2145600 s of the other long
    // row are 2145600000 ms, which still fit a signed 32-bit number.
    struct ROW {
        const char* label;
        std::vector<std::string> args;
        int status;
        std::string message;  // part of stderr
    } rows[] = {
        {"rendered", {"-q", dir.file("p.sbp"), dir.file("out.wav")}, 0, ""},
        {"usage", {"-c", "5", dir.file("p.sbp"), dir.file("out.wav")}, 2, "-c 5"},
        {"missing project", {dir.file("none.sbp"), dir.file("out.wav")}, 1, dir.file("none.sbp")},
        {"missing output folder", {dir.file("p.sbp"), dir.file("no/out.wav")}, 1, dir.file("no/out.wav")},
        // 596 hours fit the length field but not a render at any rate: refused, never cut.
        {"too long", {"-r", "8000", "-c", "1", "-b", "8", "-l", "2145600", dir.file("p.sbp"), dir.file("long.wav")}, 1,
         "too long for a render (at most 268435.455 s)"},
        // Over 4 GiB of WAV data without RF64.
        {"too long without RF64",
         {"--no-rf64", "-r", "48000", "-l", "22369.622", dir.file("p.sbp"), dir.file("long.wav")}, 1,
         "too long for a WAV file without RF64 (at most 22369.621 s)"},
        {"bad type", {"-t", "aiff", dir.file("p.sbp"), dir.file("out.wav")}, 2, "wav, flac, ogg or mp3"},
        {"bad quality", {"--quality=11", dir.file("p.sbp"), dir.file("out.ogg")}, 2, "from 0 to 10"},
        {"bad rate conversion", {"--resample=best", dir.file("p.sbp"), dir.file("out.wav")}, 2, "hq or nearest"},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        const pid_t pid = Start(row.args, dir.file("err.txt"));
        ASSERT_GT(pid, 0);
        EXPECT_EQ(ExitStatus(pid), row.status);
        const std::vector<uint8_t> err = ReadFileBytes(dir.file("err.txt"));
        const std::string text(err.begin(), err.end());
        if (row.message.empty()) {
            EXPECT_TRUE(text.empty()) << text;
        } else {
            EXPECT_TRUE(IsOneLine(text)) << text;
            EXPECT_NE(text.find(row.message), std::string::npos) << text;
        }
    }
    struct stat st {};
    EXPECT_NE(stat(dir.file("long.wav").c_str(), &st), 0) << "nothing is made for a refused length";
}

TEST_F(RenderExecutable, AFileSizeLimitIsSaidAndTheEarlierRenderStays)
{
    TempDir dir;
    const TRACK_DATA_CLASS model = SmallProject(dir);
    SaveProject(model, dir.file("p.sbp"));
    const std::string out = dir.file("out.wav");
    const std::vector<uint8_t> earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    WriteFileBytes(out, earlier);
    // Forked here and not through Start because the limit has to be set between fork and exec: it
    // then survives into the renderer and leaves the test process alone.
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(dir.file("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        struct rlimit limit = {20000, 20000};  // far less than the render's 264 KB
        setrlimit(RLIMIT_FSIZE, &limit);
        execl(exe_.c_str(), exe_.c_str(), "-q", dir.file("p.sbp").c_str(), out.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    EXPECT_EQ(ExitStatus(pid), 1) << "ended by SIGXFSZ without a word";
    const std::vector<uint8_t> err = ReadFileBytes(dir.file("err.txt"));
    const std::string text(err.begin(), err.end());
    EXPECT_TRUE(IsOneLine(text)) << text;
    EXPECT_NE(text.find("file too large for this process"), std::string::npos) << text;
    EXPECT_EQ(ReadFileBytes(out), earlier);
    // BytesWritten prefers a temporary to the output, so getting the seven bytes of the earlier
    // file shows that no temporary is there.
    EXPECT_EQ(BytesWritten(dir, out), static_cast<off_t>(earlier.size())) << "no temporary is left";
}

TEST_F(RenderExecutable, InterruptStopsTheRenderWithStatus130)
{
    TempDir dir;
    TRACK_DATA_CLASS model;
    // 1000 tracks over ten minutes of output: far longer to render than the signal takes to arrive.
    const int32_t frames = 4800000;
    const int32_t src =
        AddSource(&model, dir.file("s.wav"), 1, 8000, 8, frames, [](int32_t i, int) { return 100 + i % 50; });
    for (int32_t t = 0; t < 1000; ++t) AddClip(&model, t, 0, src, 0, frames);
    SaveProject(model, dir.file("p.sbp"));

    const std::string out = dir.file("out.wav");
    // One byte a frame after the header. An interrupted render is expected to have this full size
    // too, with silence in place of what was not mixed.
    const off_t full_size = 44 + frames;
    const pid_t pid = Start({"-r", "8000", "-c", "1", "-b", "8", dir.file("p.sbp"), out}, dir.file("err.txt"));
    ASSERT_GT(pid, 0);
    // The output is written front to back: wait for its first mixed bytes.
    off_t size = 0;
    for (int i = 0; i < 20000 && (size = BytesWritten(dir, out)) <= 44; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GT(size, 44);
    kill(pid, SIGINT);
    // 130 is the shell's convention of 128 plus the signal number 2. The program must return it
    // itself, because dying of SIGINT would give -1 here.
    EXPECT_EQ(ExitStatus(pid), 130);
    const std::vector<uint8_t> err = ReadFileBytes(dir.file("err.txt"));
    const std::string text(err.begin(), err.end());
    EXPECT_TRUE(IsOneLine(text)) << text;
    EXPECT_NE(text.find(out), std::string::npos) << text;
    EXPECT_NE(text.find("interrupted"), std::string::npos) << text;
    const std::vector<uint8_t> file = ReadFileBytes(out);
    ASSERT_EQ(file.size(), static_cast<size_t>(full_size));
    // A thousand clips drive every frame that is not silence in the source to a limit; frames
    // past the stop stay silent (128). So: mixed frames first, silent ones after.
    int64_t last_mixed = -1;
    int64_t first_silent = -1;
    for (int64_t j = 0; j < frames; ++j) {
        // The source's distance from the 8-bit middle. Frame 0 holds 100, so d is -28 and a
        // thousand tracks drive it to 0; frame 49 holds 149, so d is 21 and it reaches 255. Frame
        // 28 holds 128, which looks the same mixed or not, and is skipped.
        const int d = 100 + static_cast<int>(j % 50) - 128;
        if (d == 0) continue;
        const uint8_t mixed = d < 0 ? 0 : 255;
        const uint8_t got = file[static_cast<size_t>(44 + j)];
        ASSERT_TRUE(got == mixed || got == 128) << "frame " << j << ": " << int(got);
        if (got == mixed) last_mixed = j;
        if (got == 128 && first_silent < 0) first_silent = j;
    }
    EXPECT_GE(last_mixed, 0) << "nothing was rendered before the interrupt";
    EXPECT_GE(first_silent, 0) << "the render ran to its end despite the interrupt";
    // The last mixed frame lies before the first silent one, so the mixed part is one unbroken run
    // from the start, without holes left by threads that were stopped midway.
    EXPECT_LT(last_mixed, first_silent);
}

TEST_F(RenderExecutable, SignalsThatEndTheRenderLeaveAFileHoldingWhatItsHeaderClaims)
{
    TempDir dir;
    TRACK_DATA_CLASS model;
    const int32_t frames = 4800000;
    const int32_t src =
        AddSource(&model, dir.file("s.wav"), 1, 8000, 8, frames, [](int32_t i, int) { return 100 + i % 50; });
    for (int32_t t = 0; t < 1000; ++t) AddClip(&model, t, 0, src, 0, frames);
    SaveProject(model, dir.file("p.sbp"));
    const struct {
        const char* label;
        std::vector<int> signals;  // sent one after the other
        int ending;                // the signal that ends the program, 0 for an exit
    } rows[] = {
        {"SIGTERM", {SIGTERM}, SIGTERM},
        {"SIGHUP", {SIGHUP}, SIGHUP},
        {"a second Ctrl+C", {SIGINT, SIGINT}, SIGINT},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string out = dir.file("out.wav");
        // The earlier row's output has to go: BytesWritten falls back to this file, and its old
        // size would end the wait before the new render had written anything.
        std::remove(out.c_str());
        const pid_t pid = Start({"-q", "-r", "8000", "-c", "1", "-b", "8", "-j", "1", dir.file("p.sbp"), out},
                                dir.file("err.txt"));
        ASSERT_GT(pid, 0);
        off_t size = 0;
        for (int i = 0; i < 20000 && (size = BytesWritten(dir, out)) <= 44; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_GT(size, 44);
        // The signals are sent with no pause, so the second SIGINT may arrive while the first is
        // still being handled.
        for (int sig : row.signals) kill(pid, sig);
        int status = 0;
        // waitpid is called directly because ExitStatus turns every death by signal into -1, and
        // the signal's number is needed below.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A second Ctrl+C may come after the first has already ended the run; either way the file
        // must be honest.
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), row.ending);
        }
        const std::vector<uint8_t> file = ReadFileBytes(out);
        ASSERT_GE(file.size(), 44u);
        // Both sizes are little-endian in the header, the data length at byte 40 and the RIFF
        // length at byte 4. The bytes 64, 31, 0, 0 stand for 64 + 31 * 256 = 8000.
        const uint32_t data = static_cast<uint32_t>(file[40] | file[41] << 8 | file[42] << 16 | file[43] << 24);
        const uint32_t riff = static_cast<uint32_t>(file[4] | file[5] << 8 | file[6] << 16 | file[7] << 24);
        // Data of odd length is followed by one padding byte: 4001 data bytes need a file of 44 +
        // 4001 + 1 = 4046 bytes. The 36 in the next check is the header without its first 8 bytes,
        // which the RIFF length does not count.
        EXPECT_EQ(static_cast<size_t>(44 + data + data % 2), file.size());
        EXPECT_EQ(riff, data + 36);
        // The SIGINT row is left out because the first signal alone may end the run with an
        // ordinary exit and a file of full length, as the test before this one shows. After
        // SIGTERM or SIGHUP the file must be shorter than the whole render, ending where the
        // mixing stopped.
        if (row.ending != SIGINT) {
            EXPECT_TRUE(WIFSIGNALED(status));
            EXPECT_GT(data, 0u) << "what was rendered is kept";
            EXPECT_LT(data, static_cast<uint32_t>(frames));
        }
    }
}

}  // namespace
