// Loading hostile files into a source slot: every one leaves a slot that holds its path and
// whatever frames really are there, with no overview unless the data can be drawn, and the
// rest of the project exactly as it was.
#include <gtest/gtest.h>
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

// 8000 frames of 16-bit mono at 8000 Hz: one second. With dt 10 the overview target is
// 2 × 1000 / 10 = 200 bytes and the step 16000 / 200 = 80 frames.
Bytes OneSecond()
{
    std::vector<int32_t> samples(8000);
    for (int i = 0; i < 8000; ++i) samples[i] = i - 4000;
    return BuildPcmWav(1, 8000, 16, samples);
}

Bytes Prefix(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + n); }

// Everything but slot 1, which the rows refill.
std::string OtherThanSlot1(const TRACK_DATA_CLASS& m)
{
    std::string d = std::to_string(m.sel_track) + "/" + std::to_string(m.sel_source);
    for (const TRACK_ENTRY& t : m.tracks) {
        d += "T" + std::to_string(t.end_ms);
        for (const CLIP_ENTRY& c : t.clips) d += "c" + std::to_string(c.pos_ms) + ":" + std::to_string(c.source);
    }
    for (int32_t i = 0; i < m.source_count(); ++i) {
        if (i == 1) continue;
        const WAVE_ENTRY& s = m.sources[i];
        d += "S" + s.path + "/" + std::to_string(s.frame_count) + "/" + std::to_string(s.overview_size);
        d.append(s.overview.begin(), s.overview.end());
    }
    return d;
}

TEST(HostileSources, EachFileFillsItsSlotWithWhatIsReallyThere)
{
    TempDir dir;
    const Bytes good = OneSecond();
    const Bytes samples(good.begin() + 44, good.end());  // 16000 data bytes
    auto file = [&](const std::string& name, const Bytes& bytes) {
        WriteFileBytes(dir.file(name), bytes);
        return dir.file(name);
    };
    auto wav = [&](const std::string& name, uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
        return file(name, BuildRiff({{"fmt ", FmtBytes(tag, channels, rate, bits)}, {"data", samples}}));
    };
    const std::string pipe = dir.file("pipe.wav");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = dir.file("folder.wav");
    ASSERT_TRUE(std::filesystem::create_directory(folder));

    struct Row {
        const char* label;
        std::string path;
        int32_t frame_count;
        int32_t length_ms;
        int32_t overview_size;
    };
    const Row rows[] = {
        {"an empty file", file("empty.wav", {}), 0, 0, 0},
        {"the RIFF header alone", file("riff.wav", Prefix(good, 12)), 0, 0, 0},
        {"cut inside the fmt chunk", file("cut.wav", Prefix(good, 30)), 0, 0, 0},
        {"cut inside the data: 6000 of 8000 frames", file("short.wav", Prefix(good, 44 + 12000)), 6000, 750,
         150},
        {"data claims 4 GiB, one second is there",
         file("claims.wav", BuildRiff({{"fmt ", FmtBytes(1, 1, 8000, 16)}, {"data", samples, 0xFFFFFFFF}})),
         8000, 1000, 200},
        {"fmt claims more than the file",
         file("fmt.wav", BuildRiff({{"fmt ", FmtBytes(1, 1, 8000, 16), 0x7FFFFFFF}, {"data", samples}})), 0, 0,
         0},
        {"a chunk before fmt claims 4 GiB",
         file("list.wav", BuildRiff({{"LIST", {1, 2}, 0xFFFFFFFF}, {"fmt ", FmtBytes(1, 1, 8000, 16)},
                                     {"data", samples}})),
         0, 0, 0},
        // 16000 / (65535 × 2) is 0 frames; 16000 / 4 = 4000 frames of float; 16000 / 3 = 5333.
        {"65535 channels", wav("wide.wav", 1, 65535, 8000, 16), 0, 0, 0},
        {"0 bits per sample", wav("zero.wav", 1, 1, 8000, 0), 0, 0, 0},
        {"32-bit float", wav("float.wav", 3, 1, 8000, 32), 4000, 500, 200},
        {"24-bit PCM", wav("24.wav", 1, 1, 8000, 24), 5333, 666, 199},
        {"64-bit float", wav("double.wav", 3, 1, 8000, 64), 2000, 250, 0},
        {"a sample rate of 0", wav("rate0.wav", 1, 1, 0, 16), 8000, 0, 0},
        {"the largest sample rate", wav("rate_max.wav", 1, 1, 0xFFFFFFFF, 16), 8000, 0, 0},
        {"a folder", folder, 0, 0, 0},
        {"a named pipe without a writer", pipe, 0, 0, 0},
        {"a path longer than the system takes", dir.path() + "/" + std::string(5000, 'x') + ".wav", 0, 0, 0},
        {"a name in Japanese", file("音声素材.wav", good), 8000, 1000, 200},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        TRACK_DATA_CLASS model;
        model.AddTrack();
        ASSERT_TRUE(model.AppendSource(file("a.wav", good).c_str()));
        ASSERT_TRUE(model.AppendSource(file("b.wav", good).c_str()));
        ASSERT_TRUE(model.AppendSource(file("c.wav", good).c_str()));
        CLIP_ENTRY clip;
        clip.source = 1;
        clip.length = 100;
        ASSERT_TRUE(model.AddClip(0, &clip));
        const std::string before = OtherThanSlot1(model);

        // First in a child, so that a load that blocks or crashes fails only this row.
        ASSERT_EQ(RunGuarded([&] { return model.FillSource(1, row.path.c_str()) ? 0 : 1; }), 0);
        ASSERT_TRUE(model.FillSource(1, row.path.c_str()));
        const WAVE_ENTRY& s = model.sources[1];
        EXPECT_EQ(s.path, row.path);
        EXPECT_EQ(s.frame_count, row.frame_count);
        EXPECT_EQ(s.length_ms, row.length_ms);
        EXPECT_EQ(s.overview_size, row.overview_size);
        EXPECT_EQ(s.overview.size(), static_cast<size_t>(row.overview_size));
        EXPECT_EQ(OtherThanSlot1(model), before);
    }
}

// A path that the program can read but a project cannot store: the source loads, and saving
// the project refuses rather than cutting the path, keeping the old project file.
TEST(HostileSources, APathTooLongForItsFieldLoadsButDoesNotSave)
{
    TempDir dir;
    std::string folder = dir.path();
    while (folder.size() < 300) folder += "/" + std::string(60, 'd');
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    const std::string path = folder + "/long.wav";
    WriteFileBytes(path, OneSecond());

    TRACK_DATA_CLASS model;
    ASSERT_TRUE(model.AppendSource(path.c_str()));
    EXPECT_EQ(model.sources[0].frame_count, 8000);
    EXPECT_EQ(model.sources[0].overview_size, 200);

    const std::string project = dir.file("p.sbp");
    WriteFileBytes(project, {1, 2, 3});
    VIEW_SCALE view;
    ResetViewScale(&view);
    EXPECT_FALSE(WriteProject(project.c_str(), model, view, view));
    EXPECT_EQ(ReadFileBytes(project), (Bytes{1, 2, 3}));
}

}  // namespace
