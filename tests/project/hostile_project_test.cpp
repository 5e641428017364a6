// Project files that parse but point at hostile things, or hold fields no editor makes: the
// load finishes, keeps what was stored, builds overviews only from files that can be drawn,
// and never sets memory aside for counts the file cannot back.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "model/track_data.h"
#include "model/view_scale.h"
#include "project/project_file.h"
#include "support/guarded_call.h"
#include "support/wav_builder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// 8000 frames of 16-bit mono at 8000 Hz. With dt 10 its overview is 2 × 1000 / 10 = 200 bytes.
Bytes OneSecond()
{
    std::vector<int32_t> samples(8000);
    for (int i = 0; i < 8000; ++i) samples[i] = (i * 37) % 60000 - 30000;
    return BuildPcmWav(1, 8000, 16, samples);
}

// A slot as it was saved when its file was a good one-second source.
WAVE_ENTRY SavedSlot(const std::string& path)
{
    WAVE_ENTRY s;
    s.path = path;
    s.format.format_tag = 1;
    s.format.channels = 1;
    s.format.sample_rate = 8000;
    s.format.avg_bytes_per_sec = 16000;
    s.format.block_align = 2;
    s.format.bits_per_sample = 16;
    s.frame_count = 8000;
    s.length_ms = 1000;
    s.overview_step = 80;
    s.overview_size = 200;
    return s;
}

void Save(const std::string& path, const TRACK_DATA_CLASS& model)
{
    VIEW_SCALE view;
    ResetViewScale(&view);
    ASSERT_TRUE(WriteProject(path.c_str(), model, view, view));
}

TEST(HostileProjectSources, SlotsWhoseFilesCannotBeDrawnLoadWithoutOverviews)
{
    TempDir dir;
    WriteFileBytes(dir.file("good.wav"), OneSecond());
    const Bytes good = OneSecond();
    WriteFileBytes(dir.file("cut.wav"), Bytes(good.begin(), good.begin() + 40));
    WriteFileBytes(dir.file("text.wav"), Bytes{'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'});
    WriteFileBytes(dir.file("24.wav"), BuildRiff({{"fmt ", FmtBytes(1, 1, 8000, 24)}, {"data", Bytes(24000, 1)}}));
    ASSERT_EQ(::mkfifo(dir.file("pipe.wav").c_str(), 0600), 0);
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("folder.wav")));

    struct Row {
        const char* label;
        std::string name;
        int32_t overview_size;
    };
    const Row rows[] = {
        {"a good source", "good.wav", 200},
        {"a named pipe without a writer", "pipe.wav", 0},
        {"a folder", "folder.wav", 0},
        {"a file cut inside its header", "cut.wav", 0},
        {"a file that is not RIFF", "text.wav", 0},
        {"now 24-bit, though stored as 16-bit: drawn as it is now", "24.wav", 200},
        {"a file that has gone", "gone.wav", 0},
    };
    TRACK_DATA_CLASS saved;
    for (const Row& row : rows) saved.sources.push_back(SavedSlot(dir.file(row.name)));
    const std::string project = dir.file("p.sbp");
    Save(project, saved);

    TRACK_DATA_CLASS live;
    VIEW_SCALE out;
    VIEW_SCALE in;
    // First in a child, so that a load that blocks fails the test instead of holding it.
    ASSERT_EQ(RunGuarded([&] { return ReadProject(project.c_str(), &live, &out, &in) ? 0 : 1; }), 0);
    ASSERT_TRUE(ReadProject(project.c_str(), &live, &out, &in));
    ASSERT_EQ(live.source_count(), static_cast<int32_t>(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].label);
        const WAVE_ENTRY& s = live.sources[i];
        EXPECT_EQ(s.path, dir.file(rows[i].name));
        EXPECT_EQ(s.format.bits_per_sample, 16);
        EXPECT_EQ(s.frame_count, 8000);
        EXPECT_EQ(s.length_ms, 1000);
        EXPECT_EQ(s.overview_size, rows[i].overview_size);
        EXPECT_EQ(s.overview.size(), static_cast<size_t>(rows[i].overview_size));
    }
}

// Found by fuzzing: a stored frame count below zero made the overview size wrap around to a
// buffer of about a gigabyte, which was set aside and zeroed before the read was refused.
TEST(HostileProjectSources, NegativeStoredFrameCountSetsNoMemoryAside)
{
    TempDir dir;
    WriteFileBytes(dir.file("good.wav"), OneSecond());
    TRACK_DATA_CLASS saved;
    WAVE_ENTRY slot = SavedSlot(dir.file("good.wav"));
    // 16-bit stereo, 4 bytes a frame: −805306368 × 4 = −3 × 2^30, which is 2^30 modulo 2^32.
    slot.format.channels = 2;
    slot.frame_count = -805306368;
    saved.sources.push_back(slot);
    const std::string project = dir.file("p.sbp");
    Save(project, saved);

    const int result = RunGuarded([&] {
        rusage before;
        ::getrusage(RUSAGE_SELF, &before);
        TRACK_DATA_CLASS live;
        VIEW_SCALE out;
        VIEW_SCALE in;
        if (!ReadProject(project.c_str(), &live, &out, &in)) return 1;
        if (live.sources[0].frame_count != -805306368 || live.sources[0].overview_size != 0) return 2;
        rusage after;
        ::getrusage(RUSAGE_SELF, &after);
        // ru_maxrss is in kilobytes; a few megabytes of growth is the allocator's own business.
        return after.ru_maxrss - before.ru_maxrss < 256 * 1024 ? 0 : 3;
    });
    EXPECT_EQ(result, 0) << "1: not loaded; 2: fields changed; 3: the load took hundreds of megabytes";
}

TEST(HostileProjectPaths, ProjectFilePathsOfEveryKind)
{
    TempDir dir;
    WriteFileBytes(dir.file("good.wav"), OneSecond());
    TRACK_DATA_CLASS saved;
    saved.sources.push_back(SavedSlot(dir.file("good.wav")));
    saved.AddTrack();

    struct Row {
        const char* label;
        std::string path;
        bool works;
    };
    const Row rows[] = {
        {"a name in Japanese", dir.file("音声の企画.sbp"), true},
        {"a path longer than the system takes", dir.path() + "/" + std::string(5000, 'p') + ".sbp", false},
        {"inside a folder that does not exist", dir.file("none/p.sbp"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        VIEW_SCALE view;
        ResetViewScale(&view);
        EXPECT_EQ(WriteProject(row.path.c_str(), saved, view, view), row.works);

        TRACK_DATA_CLASS live;
        live.AddTrack();
        live.AddTrack();
        VIEW_SCALE out;
        VIEW_SCALE in;
        ResetViewScale(&out);
        ResetViewScale(&in);
        ASSERT_EQ(ReadProject(row.path.c_str(), &live, &out, &in), row.works);
        EXPECT_EQ(live.track_count(), row.works ? 1 : 2);
        EXPECT_EQ(live.source_count(), row.works ? 1 : 0);
    }
}

// A path field written by another program in neither UTF-8 nor code page 932 reads with
// replacement characters; saving that and reading it again is stable from then on.
TEST(HostileProjectPaths, UndecodablePathBytesSettleAfterOneSave)
{
    TempDir dir;
    TRACK_DATA_CLASS saved;
    saved.sources.resize(1);
    const std::string project = dir.file("p.sbp");
    Save(project, saved);
    Bytes bytes = ReadFileBytes(project);
    // The path field of slot 0 starts at offset 104: "/\xFF\xFEa" then the terminator.
    const Bytes field = {'/', 0xFF, 0xFE, 'a', 0};
    std::copy(field.begin(), field.end(), bytes.begin() + 104);
    WriteFileBytes(project, bytes);

    TRACK_DATA_CLASS live;
    VIEW_SCALE out;
    VIEW_SCALE in;
    ASSERT_TRUE(ReadProject(project.c_str(), &live, &out, &in));
    EXPECT_EQ(live.sources[0].path, "/\xEF\xBF\xBD\xEF\xBF\xBD" "a");  // two U+FFFD

    const std::string first = dir.file("first.sbp");
    const std::string second = dir.file("second.sbp");
    ASSERT_TRUE(WriteProject(first.c_str(), live, out, in));
    TRACK_DATA_CLASS again;
    ASSERT_TRUE(ReadProject(first.c_str(), &again, &out, &in));
    EXPECT_EQ(again.sources[0].path, live.sources[0].path);
    ASSERT_TRUE(WriteProject(second.c_str(), again, out, in));
    EXPECT_EQ(ReadFileBytes(first), ReadFileBytes(second));
}

}  // namespace
