/*
 * Builds small WAV files in a temporary folder and checks what the reader makes of them, from
 * finding the chunks up to decoding one sample. The calls that take a path stand alone, while a
 * WAVE_STREAM has to be opened before StreamRead and closed afterwards. Bytes read that way go to
 * LoadFrame or GetFrameSample, which work on memory and need only format fields, not an open file.
 * Where untouched bytes matter, buffers start out filled with 0xEE so that a stray write shows.
 * Expected frames often come from Staircase and StairFrame, whose sample values name their own
 * frame and channel.
 */
#include "wave/wave_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <string>
#include <vector>

#include "support/wav_builder.h"

namespace {

// 16-bit stereo staircase: frame i holds i on channel 0 and 1000 + i on channel 1, so any
// frame read shows where it came from.
std::vector<int32_t> Staircase(int frames)
{
    std::vector<int32_t> s;
    for (int i = 0; i < frames; ++i) {
        s.push_back(i);
        s.push_back(1000 + i);
    }
    return s;
}

// The bytes of staircase frame i.
std::vector<uint8_t> StairFrame(int i)
{
    // Has to agree with Staircase as BuildPcmWav writes it. Each sample is split low byte first:
    // frame 13 is 13 and 1013 (0x03F5), hence the bytes 0D 00 F5 03.
    const int hi = 1000 + i;
    return {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(hi),
            static_cast<uint8_t>(hi >> 8)};
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& v, size_t from, size_t count)
{
    return std::vector<uint8_t>(v.begin() + from, v.begin() + from + count);
}

// Six distinctive sample bytes: three frames of 16-bit mono.
const std::vector<uint8_t> SAMPLE_BYTES = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};

std::vector<uint8_t> Fmt16Mono(size_t extra = 0) { return FmtBytes(1, 1, 8000, 16, extra); }

// A data_bytes of 0 is ambiguous, because ReadWaveInfo returns it both for an empty data chunk and
// for a file it refuses. The found flag tells the two apart.
struct WalkRow {
    const char* label;
    std::vector<uint8_t> file;
    bool found;          // the walk finds "fmt " and "data"
    int32_t data_bytes;  // what ReadWaveInfo returns
};

std::vector<uint8_t> WithRiffSize(std::vector<uint8_t> bytes, uint32_t size)
{
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8_t>(size >> (8 * i));
    return bytes;
}

// Each layout goes through ReadWaveInfo, ReadWaveFrames and OpenWaveStream, which have to agree on
// whether the walk succeeded. The optional third member of a chunk is the size it claims. A data
// chunk that claims too much is cut to the bytes present, 1000 becoming 6, while a fmt or LIST
// chunk that claims to run past the end makes the file fail, since no data chunk can follow it.
TEST(WaveWalk, ChunkLayouts)
{
    const std::vector<uint8_t> list = {'I', 'N', 'F', 'O', 'a', 'b'};
    const std::vector<uint8_t> odd = {1, 2, 3};
    const WalkRow rows[] = {
        {"plain", BuildRiff({{"fmt ", Fmt16Mono()}, {"data", SAMPLE_BYTES}}), true, 6},
        {"LIST before fmt", BuildRiff({{"LIST", list}, {"fmt ", Fmt16Mono()}, {"data", SAMPLE_BYTES}}),
         true, 6},
        {"LIST between fmt and data",
         BuildRiff({{"fmt ", Fmt16Mono()}, {"LIST", list}, {"data", SAMPLE_BYTES}}), true, 6},
        {"18-byte fmt", BuildRiff({{"fmt ", Fmt16Mono(2)}, {"data", SAMPLE_BYTES}}), true, 6},
        {"17-byte fmt with pad", BuildRiff({{"fmt ", Fmt16Mono(1)}, {"data", SAMPLE_BYTES}}), true, 6},
        {"odd chunks with pad around fmt",
         BuildRiff({{"junk", odd}, {"fmt ", Fmt16Mono()}, {"pad ", odd}, {"data", SAMPLE_BYTES}}), true,
         6},
        {"data before fmt is not the data",
         BuildRiff({{"data", {9, 9}}, {"fmt ", Fmt16Mono()}, {"data", SAMPLE_BYTES}}), true, 6},
        {"trailing chunk after data",
         BuildRiff({{"fmt ", Fmt16Mono()}, {"data", SAMPLE_BYTES}, {"LIST", list}}), true, 6},
        {"RIFF size 0 is not trusted",
         WithRiffSize(BuildRiff({{"fmt ", Fmt16Mono()}, {"data", SAMPLE_BYTES}}), 0), true, 6},
        {"empty data", BuildRiff({{"fmt ", Fmt16Mono()}, {"data", {}}}), true, 0},
        {"data claims more than the file",
         BuildRiff({{"fmt ", Fmt16Mono()}, {"data", SAMPLE_BYTES, 1000}}), true, 6},
        {"data claims 4 GiB", BuildRiff({{"fmt ", Fmt16Mono()}, {"data", SAMPLE_BYTES, 0xFFFFFFFF}}),
         true, 6},
        {"no data", BuildRiff({{"fmt ", Fmt16Mono()}, {"LIST", list}}), false, 0},
        {"data only before fmt", BuildRiff({{"data", SAMPLE_BYTES}, {"fmt ", Fmt16Mono()}}), false, 0},
        {"no fmt", BuildRiff({{"LIST", list}, {"data", SAMPLE_BYTES}}), false, 0},
        {"fmt of 14 bytes",
         BuildRiff({{"fmt ", Slice(Fmt16Mono(), 0, 14)}, {"data", SAMPLE_BYTES}}), false, 0},
        {"fmt claims past the end", BuildRiff({{"fmt ", Fmt16Mono(), 4000}, {"data", SAMPLE_BYTES}}),
         false, 0},
        {"LIST claims past the end",
         BuildRiff({{"fmt ", Fmt16Mono()}, {"LIST", list, 0x7FFFFFF0}, {"data", SAMPLE_BYTES}}), false,
         0},
        {"not RIFF", [] {
             std::vector<uint8_t> f = BuildRiff({{"fmt ", Fmt16Mono()}, {"data", SAMPLE_BYTES}});
             f[3] = 'X';
             return f;
         }(),
         false, 0},
        {"form is not WAVE", BuildRiff({{"fmt ", Fmt16Mono()}, {"data", SAMPLE_BYTES}}, "AVI "), false,
         0},
        {"empty file", {}, false, 0},
    };
    TempDir dir;
    const std::string path = dir.file("walk.wav");
    for (const WalkRow& r : rows) {
        WriteFileBytes(path, r.file);
        PCM_FORMAT format;
        format.sample_rate = 12345;  // marks a record the reader left alone
        EXPECT_EQ(ReadWaveInfo(path.c_str(), &format), r.data_bytes) << r.label;
        EXPECT_EQ(format.sample_rate, r.found ? 8000u : 12345u) << r.label;

        uint8_t buffer[3] = {0xEE, 0xEE, 0xEE};
        EXPECT_EQ(ReadWaveFrames(path.c_str(), 0, 1, buffer, sizeof buffer, 1), r.found) << r.label;
        if (r.found && r.data_bytes > 0) {
            // Positioned at the first sample byte: frame 0 is 0x2211.
            EXPECT_EQ(buffer[0], 0x11) << r.label;
            EXPECT_EQ(buffer[1], 0x22) << r.label;
        }
        EXPECT_EQ(buffer[2], 0xEE) << r.label;

        WAVE_STREAM stream;
        EXPECT_EQ(OpenWaveStream(path.c_str(), &stream), r.found) << r.label;
        if (r.found) {
            EXPECT_EQ(stream.frame_count, r.data_bytes / 2) << r.label;
            EXPECT_TRUE(CloseWaveStream(&stream)) << r.label;
        } else {
            // A refused open has to leave file null, since other tests here decide by it whether
            // there is a stream to close.
            EXPECT_EQ(stream.file, nullptr) << r.label;
        }
    }
}

TEST(WaveWalk, MissingArgumentsAndFiles)
{
    TempDir dir;
    const std::string path = dir.file("a.wav");
    WriteFileBytes(path, BuildPcmWav(1, 8000, 8, {1, 2, 3}));
    PCM_FORMAT format;
    uint8_t buffer[8];
    WAVE_STREAM stream;
    EXPECT_EQ(ReadWaveInfo(nullptr, &format), 0);
    EXPECT_EQ(ReadWaveInfo(path.c_str(), nullptr), 0);
    EXPECT_EQ(ReadWaveInfo(dir.file("none.wav").c_str(), &format), 0);
    EXPECT_EQ(ReadWaveInfo(dir.path().c_str(), &format), 0);  // a folder
    EXPECT_FALSE(ReadWaveFrames(dir.file("none.wav").c_str(), 0, 1, buffer, 8, 1));
    EXPECT_FALSE(OpenWaveStream(dir.file("none.wav").c_str(), &stream));
    EXPECT_FALSE(OpenWaveStream(nullptr, &stream));
    EXPECT_FALSE(OpenWaveStream(path.c_str(), nullptr));
}

struct FormatRow {
    const char* label;
    uint16_t tag, channels, bits;
    bool frames_ok;  // ReadWaveFrames and OpenWaveStream take it
};

// A caller can learn the format and data size of a file whose frames it cannot read: ReadWaveInfo
// reports 12 bytes for each row. The two calls that give access to frames turn down the rows with
// frames_ok false.
TEST(WaveWalk, InfoReportsAnyFormatFramesTakeOnlyAcceptedOnes)
{
    const FormatRow rows[] = {
        {"8-bit mono", 1, 1, 8, true},     {"16-bit stereo", 1, 2, 16, true},
        {"24-bit mono", 1, 1, 24, true},   {"32-bit float", 3, 1, 32, true},
        {"64-bit float", 3, 1, 64, false}, {"ADPCM", 2, 1, 4, false},
        {"8-bit 3 channels", 1, 3, 8, false}, {"0 channels", 1, 0, 16, false},
    };
    TempDir dir;
    const std::string path = dir.file("f.wav");
    const std::vector<uint8_t> data(12, 0x40);
    for (const FormatRow& r : rows) {
        WriteFileBytes(path, BuildRiff({{"fmt ", FmtBytes(r.tag, r.channels, 44100, r.bits)}, {"data", data}}));
        PCM_FORMAT format;
        EXPECT_EQ(ReadWaveInfo(path.c_str(), &format), 12) << r.label;
        EXPECT_EQ(format.format_tag, r.tag) << r.label;
        EXPECT_EQ(format.channels, r.channels) << r.label;
        EXPECT_EQ(format.bits_per_sample, r.bits) << r.label;
        EXPECT_EQ(format.sample_rate, 44100u) << r.label;
        // One frame of each format in the table fits in 16 bytes, the 8-byte double included, so a
        // refusal comes from the format and not from lack of room.
        uint8_t buffer[16];
        EXPECT_EQ(ReadWaveFrames(path.c_str(), 0, 1, buffer, sizeof buffer, 1), r.frames_ok) << r.label;
        WAVE_STREAM stream;
        EXPECT_EQ(OpenWaveStream(path.c_str(), &stream), r.frames_ok) << r.label;
        if (stream.file) CloseWaveStream(&stream);
    }
}

TEST(ReadWaveFrames, DecimatedNineByteBufferHoldsTwoFrames)
{
    TempDir dir;
    const std::string path = dir.file("s.wav");
    WriteFileBytes(path, BuildPcmWav(2, 8000, 16, Staircase(30)));
    // 4-byte frames: (9 − 1) / 4 = 2 places, holding frames 3 and 3 + 10; byte 8 is not touched.
    std::vector<uint8_t> buffer(9, 0xEE);
    ASSERT_TRUE(ReadWaveFrames(path.c_str(), 3, 30, buffer.data(), 9, 10));
    EXPECT_EQ(Slice(buffer, 0, 4), StairFrame(3));
    EXPECT_EQ(Slice(buffer, 4, 4), StairFrame(13));
    EXPECT_EQ(buffer[8], 0xEE);
}

TEST(ReadWaveFrames, DecimatedPlacesPastTheDataAreSilent)
{
    TempDir dir;
    const std::string path = dir.file("s8.wav");
    // 8-bit mono, frame i = 10 × i, followed by a chunk whose bytes must not leak in.
    std::vector<uint8_t> data;
    for (int i = 0; i < 10; ++i) data.push_back(static_cast<uint8_t>(10 * i));
    WriteFileBytes(path, BuildRiff({{"fmt ", FmtBytes(1, 1, 8000, 8)}, {"data", data},
                                    {"LIST", std::vector<uint8_t>(16, 0x77)}}));
    // 5 bytes, 1-byte frames: 4 places, frames 1, 5, 9, 13; frame 13 is past the 10 frames.
    std::vector<uint8_t> buffer(5, 0xEE);
    ASSERT_TRUE(ReadWaveFrames(path.c_str(), 1, 10, buffer.data(), 5, 4));
    // Silence for unsigned 8-bit samples is the midpoint 128, not 0. A read that ran on past the
    // 10 data bytes would put byte 13 there instead, which is the T of the LIST chunk's name.
    EXPECT_EQ(buffer, (std::vector<uint8_t>{10, 50, 90, 128, 0xEE}));

    // A 16-bit source ends in silence 0 too; the stereo staircase has 30 frames.
    WriteFileBytes(path, BuildRiff({{"fmt ", FmtBytes(1, 2, 8000, 16)},
                                    {"data", Slice(BuildPcmWav(2, 8000, 16, Staircase(30)), 44, 120)},
                                    {"LIST", std::vector<uint8_t>(16, 0x77)}}));
    // 13 bytes leave room for (13 − 1) / 4 = 3 places: frames 25, 35 and 45. Just the first lies
    // within the 30 frames, so the next 8 bytes become silence and the last byte stays as it was.
    std::vector<uint8_t> wide(13, 0xEE);
    ASSERT_TRUE(ReadWaveFrames(path.c_str(), 25, 30, wide.data(), 13, 10));
    EXPECT_EQ(Slice(wide, 0, 4), StairFrame(25));
    EXPECT_EQ(Slice(wide, 4, 8), std::vector<uint8_t>(8, 0));
    EXPECT_EQ(wide[12], 0xEE);
}

// Points a few bytes apart are read in long stretches, points far apart one by one: either
// way each place holds its frame's bytes, a cut last frame is filled up with silence, and
// nothing after the data leaks in.
TEST(ReadWaveFrames, DecimatedPlacesHoldTheirFramesAtAnyDistance)
{
    TempDir dir;
    const std::string path = dir.file("long.wav");
    std::vector<uint8_t> data(300001);  // 75000 frames of 4 bytes and one byte of a cut frame
    // Adding i / 256 shifts the pattern by one from each 256-byte stretch to the next. With i × 7
    // alone the bytes would repeat every 256, and a read that was off by that distance would go
    // unnoticed.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 256);
    WriteFileBytes(path, BuildRiff({{"fmt ", FmtBytes(1, 2, 8000, 16)}, {"data", data},
                                    {"LIST", std::vector<uint8_t>(64, 0x77)}}));
    // The last two rows run off the data. Step 9000 with 100 bytes gives 24 places, of which 0 to
    // 8 start inside the 75000 frames, place 8 at frame 72000. Step 25000 with 17 bytes gives
    // frames 0, 25000, 50000 and 75000; the last starts at byte 300000, where one byte is left,
    // and its other three are silence.
    const struct {
        int32_t first;
        int32_t step;
        int32_t buffer_bytes;
    } rows[] = {
        {0, 2, 100001},      // 8 bytes apart, many stretches
        {5, 1024, 1000},     // 4096 bytes apart: still one stretch for several
        {3, 1025, 400},      // just over a page: one read a point
        {0, 9000, 100},      // far apart, places past the data
        {0, 25000, 17},      // the cut frame's byte, then silence
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("step " + std::to_string(row.step));
        std::vector<uint8_t> buffer(static_cast<size_t>(row.buffer_bytes), 0xEE);
        ASSERT_TRUE(ReadWaveFrames(path.c_str(), row.first, 75001, buffer.data(), row.buffer_bytes, row.step));
        // The minus 1 matters when the size is a multiple of the frame: 1000 bytes give 999 / 4 =
        // 249 places although 250 frames would fit. The bytes left over, 4 in that case, must keep
        // their filler, which the last loop checks.
        const size_t places = static_cast<size_t>((row.buffer_bytes - 1) / 4);
        for (size_t k = 0; k < places; ++k) {
            for (size_t b = 0; b < 4; ++b) {
                const size_t at = (static_cast<size_t>(row.first) + k * static_cast<size_t>(row.step)) * 4 + b;
                const uint8_t want = at < data.size() ? data[at] : 0;
                ASSERT_EQ(buffer[k * 4 + b], want) << "place " << k << " byte " << b;
            }
        }
        for (size_t i = places * 4; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xEE);
    }
}

// With step 0 or 1 the rules differ from those of decimated reads. The whole buffer counts, so 8
// bytes take two 4-byte frames rather than one, and frames past the data are left out instead of
// filled with silence: from frame 28 of 30, a count of 5 writes two frames and leaves the rest of
// the buffer alone.
TEST(ReadWaveFrames, ContiguousReadsStopAtDataCountAndBuffer)
{
    TempDir dir;
    const std::string path = dir.file("s.wav");
    WriteFileBytes(path, BuildPcmWav(2, 8000, 16, Staircase(30)));
    struct Row {
        const char* label;
        int32_t first, count, buffer_bytes, step;
        int first_expected, frames_expected;
    } rows[] = {
        {"three frames", 2, 3, 40, 1, 2, 3},
        {"step 0 is contiguous", 2, 3, 40, 0, 2, 3},
        {"cut at the end of the data", 28, 5, 40, 1, 28, 2},
        {"cut to the buffer", 0, 5, 8, 1, 0, 2},
        {"count of one", 29, 1, 40, 1, 29, 1},
    };
    for (const Row& r : rows) {
        std::vector<uint8_t> buffer(48, 0xEE);  // larger than buffer_bytes: the rest must stay
        ASSERT_TRUE(ReadWaveFrames(path.c_str(), r.first, r.count, buffer.data(), r.buffer_bytes, r.step))
            << r.label;
        std::vector<uint8_t> expected(48, 0xEE);
        for (int k = 0; k < r.frames_expected; ++k) {
            const std::vector<uint8_t> f = StairFrame(r.first_expected + k);
            std::copy(f.begin(), f.end(), expected.begin() + 4 * k);
        }
        EXPECT_EQ(buffer, expected) << r.label;
    }
}

// A start at or beyond the end is a success that writes nothing, even when decimated, where later
// places past the data would be silence. Frame 2000000000 at 4 bytes each lies at byte 8000000000,
// which a 32-bit offset cannot hold. Null pointers, a negative first and a count below 1 return
// false and leave the buffer untouched as well.
TEST(ReadWaveFrames, ArgumentsAndOffsetsPastTheData)
{
    TempDir dir;
    const std::string path = dir.file("s.wav");
    WriteFileBytes(path, BuildPcmWav(2, 8000, 16, Staircase(30)));
    uint8_t buffer[16];
    struct Row {
        const char* label;
        const char* path;
        uint8_t* buffer;
        int32_t first, count, step;
        bool result;
    } rows[] = {
        {"no path", nullptr, buffer, 0, 1, 1, false},
        {"no buffer", path.c_str(), nullptr, 0, 1, 1, false},
        {"negative first", path.c_str(), buffer, -1, 1, 1, false},
        {"count 0", path.c_str(), buffer, 0, 0, 1, false},
        {"negative count", path.c_str(), buffer, 0, -3, 2, false},
        {"first at the end", path.c_str(), buffer, 30, 1, 1, true},
        {"first far past the end, decimated", path.c_str(), buffer, 2000000000, 1, 7, true},
    };
    for (const Row& r : rows) {
        std::fill(std::begin(buffer), std::end(buffer), 0xEE);
        EXPECT_EQ(ReadWaveFrames(r.path, r.first, r.count, r.buffer, sizeof buffer, r.step), r.result)
            << r.label;
        EXPECT_EQ(std::vector<uint8_t>(std::begin(buffer), std::end(buffer)), std::vector<uint8_t>(16, 0xEE))
            << r.label;
    }
}

TEST(WaveStream, OpenSetsFieldsAndReadsFollowOffsets)
{
    TempDir dir;
    const std::string path = dir.file("s.wav");
    WriteFileBytes(path, BuildPcmWav(2, 22050, 16, Staircase(30)));
    WAVE_STREAM stream;
    ASSERT_TRUE(OpenWaveStream(path.c_str(), &stream));
    EXPECT_EQ(stream.position, 0);
    EXPECT_EQ(stream.frame_bytes, 4);
    EXPECT_EQ(stream.frame_count, 30);
    EXPECT_EQ(stream.format.sample_rate, 22050u);
    EXPECT_EQ(stream.format.channels, 2);

    // Forward, back, contiguous, and partly or wholly outside the 120 data bytes (16-bit
    // silence is 0). Each read starts from wherever the one before left the file.
    struct Step {
        const char* label;
        int32_t offset, count;
        std::vector<uint8_t> expected;
    };
    auto frames = [](std::initializer_list<int> list) {
        std::vector<uint8_t> v;
        for (int i : list) {
            std::vector<uint8_t> f = i < 0 ? std::vector<uint8_t>(4, 0) : StairFrame(i);
            v.insert(v.end(), f.begin(), f.end());
        }
        return v;
    };
    // Offsets count bytes from the first sample, not frames, and may be negative. Reading 8 bytes
    // at 116 gets frame 29 from bytes 116 to 119 and silence for 120 to 123; reading 8 at −4 gets
    // silence first and then frame 0.
    const Step steps[] = {
        {"frame 0", 0, 4, frames({0})},
        {"contiguous frame 1", 4, 4, frames({1})},
        {"forward to 10", 40, 8, frames({10, 11})},
        {"back to 5", 20, 4, frames({5})},
        {"over the end", 116, 8, frames({29, -1})},
        {"contiguous past the end", 124, 4, frames({-1})},
        {"before the start", -4, 8, frames({-1, 0})},
        {"wholly before the start", -8, 8, frames({-1, -1})},
        {"then frame 0 again", 0, 4, frames({0})},
        {"far past the end", 2000000000, 4, frames({-1})},
        {"and back to 2", 8, 4, frames({2})},
    };
    for (const Step& s : steps) {
        std::vector<uint8_t> buffer(s.count, 0xEE);
        EXPECT_TRUE(StreamRead(&stream, s.offset, buffer.data(), s.count)) << s.label;
        EXPECT_EQ(buffer, s.expected) << s.label;
        // Position moves by the full count even where silence was supplied, so it can lie outside
        // the data: reading 8 bytes at −8 leaves it at 0, and the far read leaves it at
        // 2000000004, still within int32_t.
        EXPECT_EQ(stream.position, s.offset + s.count) << s.label;
    }
    EXPECT_FALSE(stream.failed);
    EXPECT_TRUE(CloseWaveStream(&stream));
    EXPECT_EQ(stream.file, nullptr);
    EXPECT_FALSE(CloseWaveStream(&stream));
    uint8_t b[4];
    EXPECT_FALSE(StreamRead(&stream, 0, b, 4));
}

TEST(WaveStream, EightBitReadsPastTheDataAsSilenceAndCountsWholeFrames)
{
    TempDir dir;
    const std::string path = dir.file("s8.wav");
    // 8-bit stereo, 5 data bytes: two whole frames and half of a third; the chunk claims 40.
    std::vector<uint8_t> file = BuildRiff({{"fmt ", FmtBytes(1, 2, 8000, 8)}, {"data", {1, 2, 3, 4, 5}, 40}});
    file.pop_back();  // the pad byte: the file ends right after the fifth sample byte
    WriteFileBytes(path, file);
    WAVE_STREAM stream;
    ASSERT_TRUE(OpenWaveStream(path.c_str(), &stream));
    // 5 bytes at 2 per frame give 2 whole frames; the claimed 40 bytes do not count. The half
    // frame is missing from frame_count, but its byte can still be read, as the 5 in the buffer
    // below shows.
    EXPECT_EQ(stream.frame_count, 2);
    std::vector<uint8_t> buffer(8, 0xEE);
    EXPECT_TRUE(StreamRead(&stream, -1, buffer.data(), 8));
    EXPECT_EQ(buffer, (std::vector<uint8_t>{128, 1, 2, 3, 4, 5, 128, 128}));
    CloseWaveStream(&stream);
}

struct SampleRow {
    const char* label;
    uint16_t channels, bits;
    std::vector<uint8_t> frame;
    int channel;
    int32_t expected;
};

// All accepted widths come out on the 16-bit scale. 8-bit samples are unsigned around 128 and
// scaled by 256, so the largest gives 32512 and not 32767; 24-bit and 32-bit samples keep their
// top two bytes and drop the lower ones. A channel the format lacks gives 0 even where bytes
// follow: {200, 7} read as mono must not return the 7 as channel 1. A width of 12 bits gives 0
// too.
TEST(GetFrameSample, Table)
{
    const SampleRow rows[] = {
        {"8-bit 0", 1, 8, {0}, 0, -32768},
        {"8-bit 128", 1, 8, {128}, 0, 0},
        {"8-bit 255", 1, 8, {255}, 0, 32512},  // 127 × 256
        {"8-bit 129", 1, 8, {129}, 0, 256},
        {"8-bit stereo channel 1", 2, 8, {0, 64}, 1, -16384},  // (64 − 128) × 256
        {"8-bit mono channel 1", 1, 8, {200, 7}, 1, 0},
        {"16-bit low byte first", 1, 16, {0x34, 0x12}, 0, 0x1234},
        {"16-bit most negative", 1, 16, {0x00, 0x80}, 0, -32768},
        {"16-bit largest", 1, 16, {0xFF, 0x7F}, 0, 32767},
        {"16-bit stereo channel 1", 2, 16, {1, 0, 0xFE, 0xFF}, 1, -2},
        {"16-bit mono channel 1", 1, 16, {1, 0, 9, 9}, 1, 0},
        {"24-bit by its top 16 bits", 1, 24, {0xFF, 0x34, 0x12}, 0, 0x1234},
        {"24-bit most negative", 1, 24, {0x00, 0x00, 0x80}, 0, -32768},
        {"24-bit stereo channel 1", 2, 24, {1, 2, 3, 0x99, 0xFE, 0xFF}, 1, -2},
        {"32-bit by its top 16 bits", 1, 32, {0xFF, 0xFF, 0x34, 0x12}, 0, 0x1234},
        {"32-bit stereo channel 1", 2, 32, {0, 0, 0, 0, 0, 0, 0x00, 0x80}, 1, -32768},
        {"12-bit", 1, 12, {1, 2}, 0, 0},
        {"channel 2", 2, 16, {1, 0, 2, 0}, 2, 0},
        {"negative channel", 2, 16, {1, 0, 2, 0}, -1, 0},
    };
    for (const SampleRow& r : rows) {
        PCM_FORMAT f;
        f.format_tag = 1;
        f.channels = r.channels;
        f.bits_per_sample = r.bits;
        EXPECT_EQ(GetFrameSample(r.frame.data(), r.channel, f), r.expected) << r.label;
    }
}

// LoadFrame needs no open file here: it takes the frame size and format from the stream and the
// bytes from the block, and leaves the decoded samples in values. The last argument is the block's
// own offset within the data, so frame 11 is found at 11 × 4 − 40 = 4.
TEST(LoadFrame, FramesAddressedWithinTheirBlock)
{
    WAVE_STREAM stream;
    stream.frame_bytes = 4;
    stream.format.format_tag = 1;
    stream.format.channels = 2;
    stream.format.bits_per_sample = 16;
    // A block holding frames 10 .. 12 of the data, so it begins at byte 40.
    std::vector<uint8_t> block;
    for (int i = 10; i <= 12; ++i) {
        std::vector<uint8_t> f = StairFrame(i);
        block.insert(block.end(), f.begin(), f.end());
    }
    ASSERT_TRUE(LoadFrame(&stream, 11, block.data(), 40));
    EXPECT_EQ(stream.values[0], 11);
    EXPECT_EQ(stream.values[1], 1011);
    ASSERT_TRUE(LoadFrame(&stream, 10, block.data(), 40));
    EXPECT_EQ(stream.values[0], 10);
    EXPECT_FALSE(LoadFrame(&stream, 9, block.data(), 40));  // before the block
    // The refused call leaves the values of frame 10 in place. It would have needed byte 9 × 4 =
    // 36, and the block begins at 40.
    EXPECT_EQ(stream.values[0], 10);
    EXPECT_EQ(stream.values[1], 1010);

    stream.format.channels = 1;  // mono: channel 1 reads 0
    stream.frame_bytes = 2;
    ASSERT_TRUE(LoadFrame(&stream, 21, block.data(), 40));  // bytes 2..3: 1010
    EXPECT_EQ(stream.values[0], 1010);
    EXPECT_EQ(stream.values[1], 0);
}

// Every prefix of a valid file must be rejected or read without touching memory outside the
// file's bytes or the caller's buffers (run under AddressSanitizer to see the latter).
TEST(WaveRobustness, EveryPrefixIsRejectedOrReadSafely)
{
    const std::vector<uint8_t> list = {'I', 'N', 'F', 'O', 'x'};
    const std::vector<int32_t> samples = Staircase(5);
    std::vector<uint8_t> data;
    for (int i = 0; i < 5; ++i) {
        std::vector<uint8_t> f = StairFrame(i);
        data.insert(data.end(), f.begin(), f.end());
    }
    const std::vector<uint8_t> full = BuildRiff(
        {{"LIST", list}, {"fmt ", FmtBytes(1, 2, 8000, 16, 2)}, {"junk", {7}}, {"data", data}, {"LIST", list}});
    // Layout by hand: RIFF header 12, LIST 8 + 5 + pad = 14, fmt 8 + 18 = 26, junk 8 + 1 + pad
    // = 10, so the data header sits at 62 and the samples at 70 .. 89.
    const size_t data_start = 70;
    ASSERT_EQ(Slice(full, data_start, 20), data);

    TempDir dir;
    const std::string path = dir.file("p.wav");
    for (size_t len = 0; len <= full.size(); ++len) {
        WriteFileBytes(path, Slice(full, 0, len));
        // The data chunk counts as found once its 8-byte header is whole, even with no sample
        // behind it: a prefix of 70 bytes is accepted with 0 bytes present, one of 69 is refused.
        // At 75 bytes, 5 are present, making one whole frame. From 90 on the count stays at 20,
        // since the rest is the closing LIST chunk.
        const bool whole_header = len >= data_start;
        const int32_t present = whole_header ? static_cast<int32_t>(std::min<size_t>(len - data_start, 20)) : 0;
        PCM_FORMAT format;
        EXPECT_EQ(ReadWaveInfo(path.c_str(), &format), present) << "prefix " << len;

        // Sized exactly to the limit passed in, so that a write past it leaves the heap block and
        // AddressSanitizer can report it. The contiguous read fits three frames in the 12 bytes,
        // the one with step 2 fits (12 − 1) / 4 = 2.
        std::vector<uint8_t> exact(12);
        EXPECT_EQ(ReadWaveFrames(path.c_str(), 0, 5, exact.data(), 12, 1), whole_header) << "prefix " << len;
        EXPECT_EQ(ReadWaveFrames(path.c_str(), 1, 5, exact.data(), 12, 2), whole_header) << "prefix " << len;

        WAVE_STREAM stream;
        ASSERT_EQ(OpenWaveStream(path.c_str(), &stream), whole_header) << "prefix " << len;
        if (!whole_header) continue;
        EXPECT_EQ(stream.frame_count, present / 4) << "prefix " << len;
        std::vector<uint8_t> all(24);
        EXPECT_TRUE(StreamRead(&stream, 0, all.data(), 24)) << "prefix " << len;
        std::vector<uint8_t> expected(24, 0);
        std::copy(data.begin(), data.begin() + present, expected.begin());
        EXPECT_EQ(all, expected) << "prefix " << len;
        for (int32_t i = 0; i < stream.frame_count; ++i) {
            ASSERT_TRUE(LoadFrame(&stream, i, all.data(), 0));
            EXPECT_EQ(stream.values[0], samples[2 * i]) << "prefix " << len;
            EXPECT_EQ(stream.values[1], samples[2 * i + 1]) << "prefix " << len;
        }
        EXPECT_TRUE(CloseWaveStream(&stream));
    }
}

}  // namespace

// A float sample is multiplied by 32768, cut toward zero and limited to the 16-bit range. So
// 0.00004 becomes 1.31 and then 1, −0.00001 becomes −0.33 and then 0, and 1.0 would be 32768 but
// is held at 32767. Infinity is limited in the same way, while NaN, which compares with nothing,
// gives 0.
TEST(GetFrameSample, FloatSamplesAreTruncatedAndLimited)
{
    const struct {
        float x;
        int32_t expected;
    } rows[] = {
        {0.0f, 0},         {0.5f, 16384},      {-0.5f, -16384},     {1.0f, 32767},
        {-1.0f, -32768},   {0.99999f, 32767},  {-0.00001f, 0},      {0.00004f, 1},
        {-0.00004f, -1},   {2.0f, 32767},      {-7.5f, -32768},     {1e30f, 32767},
        {-INFINITY, -32768}, {NAN, 0},
    };
    PCM_FORMAT f;
    f.format_tag = WAVE_FORMAT_IEEE_FLOAT;
    f.channels = 2;
    f.bits_per_sample = 32;
    for (const auto& r : rows) {
        uint8_t frame[8] = {};
        std::memcpy(frame + 4, &r.x, 4);
        EXPECT_EQ(GetFrameSample(frame, 1, f), r.expected) << r.x;
        EXPECT_EQ(GetFrameSample(frame, 0, f), 0);
    }
}

// Extensible headers stand for their sub-format; anything else is judged with its reason.
TEST(WaveWalk, ExtensibleHeadersAndTheVerdictOnEachFile)
{
    TempDir dir;
    const std::vector<uint8_t> data(24, 0);
    WriteFileBytes(dir.file("text.wav"), {'n', 'o', 't', ' ', 'w', 'a', 'v', 'e'});
    // The walk replaces the extensible tag 0xFFFE by that of the sub-format when it can, so
    // extensible 16-bit PCM is reported as 1. A 16-byte fmt has no room for a sub-format and an
    // unknown one has no tag to give, so both keep 0xFFFE and are judged compressed. The channel
    // count can refuse a file whose width is accepted, as with 6 channels of 24 bits.
    const struct {
        const char* label;
        std::vector<uint8_t> fmt;
        WAVE_VERDICT verdict;
        uint16_t tag;  // as the walk reports it
    } rows[] = {
        {"extensible 16-bit PCM", ExtensibleFmtBytes(1, 2, 44100, 16), WAVE_READABLE, 1},
        {"extensible 24-bit PCM", ExtensibleFmtBytes(1, 2, 48000, 24), WAVE_READABLE, 1},
        {"extensible 32-bit float", ExtensibleFmtBytes(3, 1, 48000, 32), WAVE_READABLE, 3},
        {"extensible 64-bit float", ExtensibleFmtBytes(3, 1, 48000, 64), WAVE_UNSUPPORTED_WIDTH, 3},
        {"extensible ADPCM", ExtensibleFmtBytes(2, 1, 22050, 4), WAVE_COMPRESSED, 2},
        {"extensible of an unknown coding", ExtensibleFmtBytes(1, 1, 8000, 16, false), WAVE_COMPRESSED, 0xFFFE},
        {"extensible cut to 16 bytes", FmtBytes(0xFFFE, 1, 8000, 16), WAVE_COMPRESSED, 0xFFFE},
        {"plain 32-bit PCM", FmtBytes(1, 2, 44100, 32), WAVE_READABLE, 1},
        {"plain 64-bit float", FmtBytes(3, 1, 44100, 64), WAVE_UNSUPPORTED_WIDTH, 3},
        {"IMA ADPCM", FmtBytes(0x11, 1, 22050, 4, 4), WAVE_COMPRESSED, 0x11},
        {"0 channels", FmtBytes(1, 0, 44100, 16), WAVE_UNSUPPORTED_CHANNELS, 1},
        {"6 channels of 24 bits", FmtBytes(1, 6, 48000, 24), WAVE_UNSUPPORTED_CHANNELS, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        const std::string path = dir.file("f.wav");
        WriteFileBytes(path, BuildRiff({{"fmt ", r.fmt}, {"data", data}}));
        PCM_FORMAT format;
        EXPECT_EQ(JudgeWaveFile(path.c_str(), &format), r.verdict);
        EXPECT_EQ(format.format_tag, r.tag);
        EXPECT_EQ(ReadWaveInfo(path.c_str(), &format), 24);
        EXPECT_EQ(format.format_tag, r.tag);
        WAVE_STREAM stream;
        EXPECT_EQ(OpenWaveStream(path.c_str(), &stream), r.verdict == WAVE_READABLE);
        if (stream.file) CloseWaveStream(&stream);
    }
    // The format argument can be left out. A missing folder on the way counts as not found just
    // like a missing file, while a folder in the file's place exists but cannot be opened as one.
    EXPECT_EQ(JudgeWaveFile(dir.file("missing.wav").c_str()), WAVE_NOT_FOUND);
    EXPECT_EQ(JudgeWaveFile(dir.file("missing/a.wav").c_str()), WAVE_NOT_FOUND);
    EXPECT_EQ(JudgeWaveFile(dir.path().c_str()), WAVE_CANNOT_OPEN);
    EXPECT_EQ(JudgeWaveFile(dir.file("text.wav").c_str()), WAVE_NOT_WAVE);
}

// What a deeper file holds is read as its 16-bit twin holds it.
TEST(WaveWalk, DeeperSourcesReadAsTheir16BitTwins)
{
    TempDir dir;
    // Four stereo frames, with both ends of the 16-bit range and the values next to 0, where a
    // slip in rounding or sign would show first.
    const std::vector<int32_t> samples = {0, 1, -1, 32767, -32768, 12345, -23456, 77};
    WriteFileBytes(dir.file("16.wav"), BuildPcmWav(2, 44100, 16, samples));
    WAVE_STREAM twin16;
    ASSERT_TRUE(OpenWaveStream(dir.file("16.wav").c_str(), &twin16));
    std::vector<uint8_t> plain(16);
    ASSERT_TRUE(StreamRead(&twin16, 0, plain.data(), 16));
    // The comparison below still uses twin16.format, so closing the stream must leave the format
    // fields intact.
    CloseWaveStream(&twin16);
    for (TWIN kind : {TWIN::PCM24, TWIN::PCM32, TWIN::FLOAT32}) {
        for (bool extensible : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + (extensible ? " extensible" : " plain"));
            const std::string path = dir.file("deep.wav");
            WriteFileBytes(path, BuildTwinWav(kind, 2, 44100, samples, extensible));
            WAVE_STREAM stream;
            ASSERT_TRUE(OpenWaveStream(path.c_str(), &stream));
            EXPECT_EQ(stream.frame_count, 4);
            // Frame size depends on the kind: stereo 24-bit needs 6 bytes and the two 32-bit kinds
            // need 8, so the block is sized from the stream and not fixed at 4 bytes a frame like
            // its twin.
            std::vector<uint8_t> deep(static_cast<size_t>(stream.frame_bytes) * 4);
            ASSERT_TRUE(StreamRead(&stream, 0, deep.data(), static_cast<int32_t>(deep.size())));
            for (int frame = 0; frame < 4; ++frame)
                for (int c = 0; c < 2; ++c)
                    EXPECT_EQ(GetFrameSample(deep.data() + frame * stream.frame_bytes, c, stream.format),
                              GetFrameSample(plain.data() + frame * 4, c, twin16.format));
            CloseWaveStream(&stream);
        }
    }
}
