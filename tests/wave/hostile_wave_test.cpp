// Paths that name something other than a WAV file on disc: every reader and the writer refuse
// them at once, without waiting on a pipe or writing into anything but a regular file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/guarded_call.h"
#include "support/wav_builder.h"
#include "wave/wave_reader.h"
#include "wave/wave_writer.h"

namespace {

// What each operation made of the path, as one exit status: bit 0 ReadWaveInfo gave a size,
// bit 1 ReadWaveFrames succeeded, bit 2 OpenWaveStream succeeded.
int ReadAll(const std::string& path)
{
    PCM_FORMAT format;
    uint8_t buffer[16];
    WAVE_STREAM stream;
    int result = 0;
    if (ReadWaveInfo(path.c_str(), &format) > 0) result |= 1;
    if (ReadWaveFrames(path.c_str(), 0, 4, buffer, sizeof buffer, 1)) result |= 2;
    if (OpenWaveStream(path.c_str(), &stream)) {
        result |= 4;
        CloseWaveStream(&stream);
    }
    return result;
}

TEST(HostileWavePaths, ReadersRefuseWhatIsNotARegularFile)
{
    TempDir dir;
    const std::string wav = dir.file("real.wav");
    WriteFileBytes(wav, BuildPcmWav(1, 8000, 16, {1, 2, 3, 4}));
    const std::string pipe = dir.file("pipe.wav");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = dir.file("folder.wav");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string link = dir.file("link.wav");
    ASSERT_EQ(::symlink(wav.c_str(), link.c_str()), 0);
    const std::string too_long = dir.path() + "/" + std::string(5000, 'a') + ".wav";
    // Files that even root cannot open: a link that points at itself, and a path through a file.
    const std::string loop = dir.file("loop.wav");
    ASSERT_EQ(::symlink(loop.c_str(), loop.c_str()), 0);
    const std::string through = wav + "/inner.wav";
    const std::string japanese = dir.file("音声ファイル.wav");
    WriteFileBytes(japanese, BuildPcmWav(1, 8000, 16, {1, 2, 3, 4}));

    struct Row {
        const char* label;
        std::string path;
        int expected;
    };
    const Row rows[] = {
        {"a named pipe without a writer", pipe, 0},
        {"a folder", folder, 0},
        {"a path longer than the system takes", too_long, 0},
        {"a link that points at itself", loop, 0},
        {"a path that goes through a file", through, 0},
        {"a link to a WAV file is followed", link, 7},
        {"a name in Japanese", japanese, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(RunGuarded([&] { return ReadAll(row.path); }), row.expected);
    }
}

TEST(HostileWavePaths, WriterCreatesOnlyRegularFiles)
{
    TempDir dir;
    const std::string pipe = dir.file("pipe.wav");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = dir.file("folder.wav");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string too_long = dir.path() + "/" + std::string(5000, 'a') + ".wav";

    struct Row {
        const char* label;
        std::string path;
    };
    const Row rows[] = {
        {"a named pipe without a reader", pipe},
        {"a folder", folder},
        {"a path longer than the system takes", too_long},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const int created = RunGuarded([&] {
            WAVE_STREAM stream;
            stream.format.channels = 1;
            stream.format.sample_rate = 8000;
            stream.format.bits_per_sample = 8;
            stream.frame_count = 10;
            if (!CreateWaveStream(row.path.c_str(), &stream)) return 0;
            CloseWaveStream(&stream);
            return 1;
        });
        EXPECT_EQ(created, 0);
    }
    struct stat info;
    ASSERT_EQ(::lstat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(HostileWavePaths, WriterFollowsALinkAndReplacesTheFileBehindIt)
{
    TempDir dir;
    const std::string target = dir.file("target.wav");
    WriteFileBytes(target, std::vector<uint8_t>(500, 0x55));
    const std::string link = dir.file("link.wav");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    WAVE_STREAM stream;
    stream.format.channels = 1;
    stream.format.sample_rate = 8000;
    stream.format.bits_per_sample = 8;
    stream.frame_count = 3;
    ASSERT_TRUE(CreateWaveStream(link.c_str(), &stream));
    EXPECT_TRUE(CloseWaveStream(&stream));
    // 44-byte header, 3 data bytes and their pad byte: the old 500 bytes are gone.
    EXPECT_EQ(ReadFileBytes(target).size(), 48u);
    struct stat info;
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

}  // namespace
