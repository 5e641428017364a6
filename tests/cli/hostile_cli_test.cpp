// The command-line renderer fed hostile projects, sources and output paths: a refusal is exit
// status 1 with one line that names the file, a source that cannot be read is one warning line
// and silence, and nothing ever hangs, crashes or changes the project file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "cli/render_cli.h"
#include "model/track_data.h"
#include "model/view_scale.h"
#include "project/project_file.h"
#include "support/guarded_call.h"
#include "support/wav_builder.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct CLI_RUN {
    int status = -1;  // exit status, or GUARDED_TIMED_OUT / GUARDED_CRASHED
    std::vector<std::string> lines;  // what it wrote to stderr
};

// Runs the renderer in a child process, so that a hang or a crash fails only the row.
CLI_RUN RunCli(const TempDir& dir, const std::vector<std::string>& args)
{
    const std::string err_path = dir.file("stderr.txt");
    CLI_RUN run;
    run.status = RunGuarded([&] {
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::fopen(err_path.c_str(), "w");
        if (!out || !err) return 99;
        const int status = RunRenderCli(args, out, err);
        std::fclose(err);
        return status;
    });
    const Bytes text = ReadFileBytes(err_path);
    std::string line;
    for (uint8_t c : text) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        run.lines.push_back(line);
        line.clear();
    }
    if (!line.empty()) run.lines.push_back(line + " (no line break)");
    std::filesystem::remove(err_path);
    return run;
}

// One second of 8-bit mono at 8000 Hz that is never silent.
Bytes Tone() { return BuildPcmWav(1, 8000, 8, std::vector<int32_t>(8000, 200)); }

void Save(const TRACK_DATA_CLASS& model, const std::string& path)
{
    VIEW_SCALE view;
    ResetViewScale(&view);
    ASSERT_TRUE(WriteProject(path.c_str(), model, view, view));
}

// A project with one clip of the tone; it renders without complaint.
std::string GoodProject(const TempDir& dir, const std::string& name)
{
    WriteFileBytes(dir.file("tone.wav"), Tone());
    TRACK_DATA_CLASS model;
    EXPECT_TRUE(model.AppendSource(dir.file("tone.wav").c_str()));
    model.AddTrack();
    CLIP_ENTRY clip;
    clip.length = 8000;
    EXPECT_TRUE(model.AddClip(0, &clip));
    Save(model, dir.file(name));
    return dir.file(name);
}

bool Mentions(const std::string& line, const std::string& text) { return line.find(text) != std::string::npos; }

TEST(HostileCli, ProjectsAndOutputsThatCannotBeUsed)
{
    TempDir dir;
    const std::string good = GoodProject(dir, "good.sbp");
    WriteFileBytes(dir.file("empty.sbp"), {});
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("folder.sbp")));
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("folder.wav")));
    ASSERT_EQ(::mkfifo(dir.file("pipe.wav").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(dir.file("pipe.sbp").c_str(), 0600), 0);
    const std::string long_project = dir.path() + "/" + std::string(5000, 'p') + ".sbp";
    const std::string long_output = dir.path() + "/" + std::string(5000, 'o') + ".wav";
    const std::string out = dir.file("out.wav");

    struct Row {
        const char* label;
        std::string project;
        std::string output;
        std::string named;  // the file the message must name
    };
    const Row rows[] = {
        {"an empty project file", dir.file("empty.sbp"), out, dir.file("empty.sbp")},
        {"a folder in place of the project", dir.file("folder.sbp"), out, dir.file("folder.sbp")},
        {"a named pipe in place of the project", dir.file("pipe.sbp"), out, dir.file("pipe.sbp")},
        {"a project path longer than the system takes", long_project, out, long_project},
        {"a folder in place of the output", good, dir.file("folder.wav"), dir.file("folder.wav")},
        {"a named pipe in place of the output", good, dir.file("pipe.wav"), dir.file("pipe.wav")},
        {"an output path longer than the system takes", good, long_output, long_output},
        {"an output in a folder that does not exist", good, dir.file("none/out.wav"), dir.file("none/out.wav")},
    };
    const Bytes project_bytes = ReadFileBytes(good);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const CLI_RUN run = RunCli(dir, {"-q", row.project, row.output});
        EXPECT_EQ(run.status, 1);
        ASSERT_EQ(run.lines.size(), 1u);
        EXPECT_TRUE(Mentions(run.lines[0], row.named)) << run.lines[0];
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_EQ(ReadFileBytes(good), project_bytes);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("folder.wav")));
    EXPECT_TRUE(std::filesystem::is_fifo(dir.file("pipe.wav")));
}

TEST(HostileCli, JapaneseNamesRenderLikeAnyOther)
{
    TempDir dir;
    const std::string project = GoodProject(dir, "企画.sbp");
    const std::string output = dir.file("出力.wav");
    const CLI_RUN run = RunCli(dir, {"-q", "-r", "8000", "-c", "1", "-b", "8", project, output});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.lines.empty());
    // 1000 ms at 8000 Hz, one byte a frame: 8000 data bytes after the 44-byte header.
    EXPECT_EQ(ReadFileBytes(output).size(), 44u + 8000u);
}

// Each unreadable source is one warning naming it; its clip is left out, so the whole
// output is 8-bit silence.
TEST(HostileCli, SourcesThatCannotBeReadAreLeftOutWithAWarningEach)
{
    TempDir dir;
    const Bytes tone = Tone();
    const Bytes samples(tone.begin() + 44, tone.end());
    WriteFileBytes(dir.file("double.wav"), BuildRiff({{"fmt ", FmtBytes(3, 1, 8000, 64)}, {"data", samples}}));
    WriteFileBytes(dir.file("adpcm.wav"), BuildRiff({{"fmt ", FmtBytes(2, 1, 8000, 4)}, {"data", samples}}));
    WriteFileBytes(dir.file("cut.wav"), Bytes(tone.begin(), tone.begin() + 30));
    ASSERT_EQ(::mkfifo(dir.file("pipe.wav").c_str(), 0600), 0);
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("folder.wav")));
    const std::vector<std::string> names = {"double.wav", "adpcm.wav", "cut.wav", "pipe.wav", "folder.wav", "gone.wav"};

    TRACK_DATA_CLASS model;
    for (const std::string& name : names) {
        model.AppendSource(dir.file(name).c_str());
        // As when it was saved: a one-second 8-bit source.
        WAVE_ENTRY& s = model.sources.back();
        s.format.format_tag = 1;
        s.format.channels = 1;
        s.format.sample_rate = 8000;
        s.format.bits_per_sample = 8;
        s.frame_count = 8000;
        s.length_ms = 1000;
        model.AddTrack();
        CLIP_ENTRY clip;
        clip.source = model.source_count() - 1;
        clip.length = 8000;
        ASSERT_TRUE(model.AddClip(model.track_count() - 1, &clip));
    }
    const std::string project = dir.file("p.sbp");
    Save(model, project);

    const std::string output = dir.file("out.wav");
    const CLI_RUN run = RunCli(dir, {"-q", "-r", "8000", "-c", "1", "-b", "8", "-l", "0.5", project, output});
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.lines.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_TRUE(Mentions(run.lines[i], dir.file(names[i]))) << run.lines[i];
        // Only a file that is there is called unreadable as PCM.
        const bool gone = names[i] == "gone.wav";
        const bool not_pcm = i < 3;
        EXPECT_EQ(run.lines[i].find("not found") != std::string::npos, gone) << run.lines[i];
        EXPECT_EQ(run.lines[i].find("PCM") != std::string::npos, not_pcm) << run.lines[i];
    }
    const Bytes bytes = ReadFileBytes(output);
    ASSERT_EQ(bytes.size(), 44u + 4000u);
    EXPECT_EQ(Bytes(bytes.begin() + 44, bytes.end()), Bytes(4000, 128));
}

// Fields that no editor writes, only a damaged or foreign file: the render still ends with a
// file of the length asked for.
TEST(HostileCli, ClipFieldsNoEditorWritesStillRender)
{
    TempDir dir;
    WriteFileBytes(dir.file("tone.wav"), Tone());
    TRACK_DATA_CLASS model;
    ASSERT_TRUE(model.AppendSource(dir.file("tone.wav").c_str()));
    struct Odd {
        const char* label;
        int32_t pos_ms;
        int32_t source;
        int32_t first_frame;
        uint32_t length;
        int32_t curve_count;
    };
    const Odd odd[] = {
        {"starts before time 0", -500, 0, 0, 8000, 2},
        {"first frame before the source", 100, 0, -4000, 8000, 2},
        {"first frame past the source", 100, 0, 2000000000, 8000, 2},
        {"the largest length", 0, 0, 0, 0xFFFFFFFF, 2},
        {"an envelope count past its 20 places", 0, 0, 0, 8000, 1000},
        {"a negative envelope count", 0, 0, 0, 8000, -5},
        {"a negative source", 0, -1, 0, 8000, 2},
        {"a source past the slots", 0, 9999, 0, 8000, 2},
    };
    for (const Odd& o : odd) {
        model.AddTrack();
        CLIP_ENTRY clip;
        clip.pos_ms = o.pos_ms;
        clip.source = o.source;
        clip.first_frame = o.first_frame;
        clip.length = o.length;
        ASSERT_TRUE(model.AddClip(model.track_count() - 1, &clip)) << o.label;
        CLIP_ENTRY& added = model.tracks.back().clips.back();
        added.curve[0].count = o.curve_count;
        added.curve[1].count = o.curve_count;
    }
    const std::string project = dir.file("p.sbp");
    Save(model, project);

    const std::string output = dir.file("out.wav");
    const CLI_RUN run = RunCli(dir, {"-q", "-r", "8000", "-c", "1", "-b", "8", "-l", "1", project, output});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.lines.empty());
    EXPECT_EQ(ReadFileBytes(output).size(), 44u + 8000u);

    // Without -l the output would run to the largest length's end, far past what a WAV file
    // holds: refused in one line before anything is written.
    const CLI_RUN whole = RunCli(dir, {"-q", project, dir.file("whole.wav")});
    EXPECT_EQ(whole.status, 1);
    ASSERT_EQ(whole.lines.size(), 1u);
    EXPECT_TRUE(Mentions(whole.lines[0], dir.file("whole.wav"))) << whole.lines[0];
    EXPECT_FALSE(std::filesystem::exists(dir.file("whole.wav")));
}

}  // namespace
