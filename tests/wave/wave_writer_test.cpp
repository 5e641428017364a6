#include "wave/wave_writer.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/time.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <thread>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/wav_builder.h"
#include "wave/wave_reader.h"

namespace {

// Sets only what a caller chooses. The derived fields, such as block_align and frame_bytes, are
// left for the writer to fill in, and FileBytes checks them afterwards.
WAVE_STREAM Request(uint16_t channels, uint32_t rate, uint16_t bits, int32_t frames)
{
    WAVE_STREAM s;
    s.format.channels = channels;
    s.format.sample_rate = rate;
    s.format.bits_per_sample = bits;
    s.frame_count = frames;
    return s;
}

// Taking a list of byte vectors lets a brace group such as {36, 0, 0, 0} stand directly as one
// field of the expected file.
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const std::vector<uint8_t>& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Reads exactly four characters, so shorter ids need their padding spelled out, as in "fmt " with
// its trailing space.
std::vector<uint8_t> Id(const char* s) { return {uint8_t(s[0]), uint8_t(s[1]), uint8_t(s[2]), uint8_t(s[3])}; }

struct HeaderRow {
    const char* label;
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
    int32_t frames;
    std::vector<uint8_t> expected;  // the whole file
};

TEST(CreateWaveStream, FileBytes)
{
    // Multi-byte fields are little-endian. The RIFF size expected here is 36 plus the data size,
    // with the pad byte left out: 3 data bytes give 39, while the file itself is 44 + 3 + 1 = 48
    // bytes long.
    const HeaderRow rows[] = {
        {"0 frames: 44 bytes, data size 0", 1, 8000, 8, 0,
         Concat({Id("RIFF"), {36, 0, 0, 0}, Id("WAVE"), Id("fmt "), {16, 0, 0, 0},
                 {1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0},  // 8000 = 0x1F40
                 Id("data"), {0, 0, 0, 0}})},
        {"8-bit mono 3 frames: pad byte, RIFF size 39", 1, 8000, 8, 3,
         Concat({Id("RIFF"), {39, 0, 0, 0}, Id("WAVE"), Id("fmt "), {16, 0, 0, 0},
                 {1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0}, Id("data"), {3, 0, 0, 0},
                 {128, 128, 128}, {0}})},
        // 44100 = 0xAC44; 2 × 44100 × 2 = 176400 = 0x2B110; block alignment 2 × 2 = 4.
        {"16-bit stereo 44100 Hz", 2, 44100, 16, 2,
         Concat({Id("RIFF"), {44, 0, 0, 0}, Id("WAVE"), Id("fmt "), {16, 0, 0, 0},
                 {1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 0x02, 0, 4, 0, 16, 0}, Id("data"),
                 {8, 0, 0, 0}, std::vector<uint8_t>(8, 0)})},
    };
    TempDir dir;
    for (const HeaderRow& r : rows) {
        // The first six characters of the label name the file, so they must differ between rows
        // for each row to start on a fresh path.
        const std::string path = dir.file(std::string(r.label).substr(0, 6) + ".wav");
        WAVE_STREAM s = Request(r.channels, r.rate, r.bits, r.frames);
        ASSERT_TRUE(CreateWaveStream(path.c_str(), &s)) << r.label;
        EXPECT_NE(s.file, nullptr) << r.label;
        EXPECT_EQ(s.position, 0) << r.label;
        EXPECT_EQ(s.frame_bytes, r.channels * r.bits / 8) << r.label;
        EXPECT_EQ(s.frame_count, r.frames) << r.label;
        EXPECT_EQ(s.format.format_tag, 1) << r.label;
        EXPECT_EQ(s.format.block_align, r.channels * r.bits / 8) << r.label;
        EXPECT_EQ(s.format.avg_bytes_per_sec, r.rate * r.channels * r.bits / 8) << r.label;
        EXPECT_FALSE(s.failed) << r.label;
        EXPECT_TRUE(CloseWaveStream(&s)) << r.label;
        // Read only after the close, when nothing can still be waiting in the stream's buffer.
        EXPECT_EQ(ReadFileBytes(path), r.expected) << r.label;
    }
}

TEST(CreateWaveStream, SilenceFillsLongDataExactly)
{
    struct Row {
        const char* label;
        uint16_t channels, bits;
        int32_t frames;
        uint8_t silence;
    } rows[] = {
        {"8-bit stereo, 40000 bytes", 2, 8, 20000, 128},
        {"16-bit mono, 32770 bytes", 1, 16, 16385, 0},
        {"8-bit mono, odd 100001 bytes", 1, 8, 100001, 128},
    };
    TempDir dir;
    for (const Row& r : rows) {
        // All rows share one path, so the second row also replaces a longer file: 32814 bytes over
        // 40044. Leftover bytes would show up in the size check.
        const std::string path = dir.file("long.wav");
        WAVE_STREAM s = Request(r.channels, 22050, r.bits, r.frames);
        ASSERT_TRUE(CreateWaveStream(path.c_str(), &s)) << r.label;
        CloseWaveStream(&s);
        const std::vector<uint8_t> bytes = ReadFileBytes(path);
        // The cast comes first so that the whole product is computed in size_t.
        const size_t data = static_cast<size_t>(r.frames) * r.channels * r.bits / 8;
        // Odd data gets one pad byte: 100001 data bytes make a file of 44 + 100001 + 1 = 100046.
        ASSERT_EQ(bytes.size(), 44 + data + data % 2) << r.label;
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 44, bytes.begin() + 44 + data),
                  std::vector<uint8_t>(data, r.silence))
            << r.label;
    }
}

TEST(CreateWaveStream, ReplacesAnExistingFile)
{
    TempDir dir;
    const std::string path = dir.file("old.wav");
    // The old content is longer than the new file, so writing over it without truncating would
    // leave 5000 bytes instead of 44.
    WriteFileBytes(path, std::vector<uint8_t>(5000, 0x55));
    WAVE_STREAM s = Request(1, 8000, 16, 0);
    ASSERT_TRUE(CreateWaveStream(path.c_str(), &s));
    CloseWaveStream(&s);
    EXPECT_EQ(ReadFileBytes(path).size(), 44u);
}

TEST(CreateWaveStream, RefusedRequestsCreateNothing)
{
    struct Row {
        const char* label;
        bool with_path;
        WAVE_STREAM request;
    } rows[] = {
        {"no path", false, Request(1, 8000, 8, 1)},
        {"24-bit", true, Request(1, 8000, 24, 1)},
        {"3 channels", true, Request(3, 8000, 16, 1)},
        {"0 channels", true, Request(0, 8000, 16, 1)},
        {"negative frame count", true, Request(1, 8000, 16, -1)},
        {"data beyond int32 offsets", true, Request(2, 48000, 16, 600000000)},  // 2.4e9 bytes
    };
    TempDir dir;
    const std::string path = dir.file("refused.wav");
    // The row is not const because CreateWaveStream writes its results into the request it is
    // given.
    for (Row& r : rows) {
        EXPECT_FALSE(CreateWaveStream(r.with_path ? path.c_str() : nullptr, &r.request)) << r.label;
        EXPECT_EQ(r.request.file, nullptr) << r.label;
        EXPECT_FALSE(std::filesystem::exists(path)) << r.label;
    }
}

TEST(CreateWaveStream, MissingFolderFails)
{
    TempDir dir;
    WAVE_STREAM s = Request(2, 44100, 16, 10);
    // The parent folders do not exist and the writer is expected not to create them. The failure
    // then shows in the failed flag as well as in the return value.
    EXPECT_FALSE(CreateWaveStream(dir.file("no/such/folder.wav").c_str(), &s));
    EXPECT_TRUE(s.failed);
    EXPECT_EQ(s.file, nullptr);
}

// Little-endian read: bytes 236, 0, 0, 0 give 236. Using at() turns a file that is too short into
// an exception, which fails the test instead of reading past the end.
uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 | uint32_t(b.at(at + 3)) << 24;
}

TEST(BeginWaveFile, ClaimsNoDataUntilFinishedAndARescueClaimsWhatIsThere)
{
    struct ROW {
        const char* label;
        uint16_t channels;
        uint16_t bits;
        int32_t appended;       // bytes appended before the stop
        uint32_t rescued_data;  // whole frames of them
        size_t file_size;       // after the rescue: header, data, pad
    } rows[] = {
        {"16-bit stereo, a frame and a half", 2, 16, 6, 4, 48},
        {"8-bit mono, three frames: padded", 1, 8, 3, 3, 48},
        {"nothing appended", 2, 16, 0, 0, 44},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        TempDir dir;
        const std::string path = dir.file("out.wav");
        WAVE_STREAM s = Request(row.channels, 8000, row.bits, 100);
        ASSERT_TRUE(BeginWaveFile(path.c_str(), &s));
        const std::vector<uint8_t> bytes(static_cast<size_t>(row.appended), 0x41);
        if (row.appended > 0) {
            ASSERT_TRUE(AppendWaveData(&s, bytes.data(), row.appended));
        }
        std::vector<uint8_t> file = ReadFileBytes(path);
        EXPECT_EQ(U32(file, 40), 0u) << "a file being written claims no data";
        EXPECT_EQ(U32(file, 4), 36u);
        RescueWaveFile(fileno(s.file), s.data_offset, s.frame_bytes, s.data_bytes);
        file = ReadFileBytes(path);
        EXPECT_EQ(file.size(), row.file_size);
        EXPECT_EQ(U32(file, 40), row.rescued_data);
        EXPECT_EQ(U32(file, 4), row.rescued_data + 36);
        AbandonWaveFile(&s, nullptr);
    }
    // Finished, the header claims the whole data.
    TempDir dir;
    const std::string path = dir.file("whole.wav");
    WAVE_STREAM s = Request(1, 8000, 16, 100);
    ASSERT_TRUE(BeginWaveFile(path.c_str(), &s));
    ASSERT_TRUE(FinishWaveFile(&s));
    const std::vector<uint8_t> file = ReadFileBytes(path);
    EXPECT_EQ(file.size(), 44u + 200u);
    EXPECT_EQ(U32(file, 40), 200u);
    EXPECT_EQ(U32(file, 4), 236u);
}

TEST(StreamWrite, WritesInPlaceAndDropsWhatReachesOutside)
{
    TempDir dir;
    const std::string path = dir.file("w.wav");
    WAVE_STREAM s = Request(1, 8000, 16, 10);  // 20 data bytes
    ASSERT_TRUE(CreateWaveStream(path.c_str(), &s));
    // Keeps the 44 header bytes as they were before any StreamWrite, for the comparison at the
    // end.
    std::vector<uint8_t> header = ReadFileBytes(path);
    header.resize(44);

    const uint8_t a[] = {1, 2, 3, 4}, b[] = {5, 6}, c[] = {9, 9, 9, 9};
    uint8_t got[20];
    // Offsets count bytes from the start of the data, not of the file. Writing 4 bytes at 4 leaves
    // the position at 8.
    EXPECT_TRUE(StreamWrite(&s, 4, a, 4));
    EXPECT_EQ(s.position, 8);
    EXPECT_TRUE(StreamRead(&s, 0, got, 4));
    EXPECT_EQ(std::vector<uint8_t>(got, got + 4), std::vector<uint8_t>(4, 0));
    // A write straight after a read at the same place, then a read straight after the write.
    EXPECT_TRUE(StreamWrite(&s, 4, b, 2));
    // C stdio demands a seek or flush when a stream switches between reading and writing, even if
    // the position already fits. The read of 0 to 3 ended at 4, where the write began, and that
    // write ended at 6, where this read begins, so skipping the seek for a matching position would
    // break here.
    EXPECT_TRUE(StreamRead(&s, 6, got, 2));
    EXPECT_EQ(got[0], 3);
    EXPECT_EQ(got[1], 4);
    // 18 + 4 = 22 passes the 20 data bytes. A dropped write still returns true, and the position
    // moves to the requested offset.
    EXPECT_TRUE(StreamWrite(&s, 18, c, 4));   // would pass the end: dropped
    EXPECT_EQ(s.position, 18);
    // Offset -2 would land at file offset 42, inside the header's data size field.
    EXPECT_TRUE(StreamWrite(&s, -2, c, 2));   // before the data: dropped, header intact
    EXPECT_TRUE(StreamWrite(&s, 16, c, 4));   // the last two frames
    EXPECT_EQ(s.position, 20);
    EXPECT_TRUE(StreamRead(&s, 0, got, 20));
    const std::vector<uint8_t> data = {0, 0, 0, 0, 5, 6, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 9, 9, 9, 9};
    EXPECT_EQ(std::vector<uint8_t>(got, got + 20), data);
    // Dropped writes do not count as failures, whereas the null buffer and the closed stream below
    // make the call return false.
    EXPECT_FALSE(s.failed);
    EXPECT_FALSE(StreamWrite(&s, 0, nullptr, 2));
    ASSERT_TRUE(CloseWaveStream(&s));
    EXPECT_FALSE(StreamWrite(&s, 0, a, 2));

    std::vector<uint8_t> expected = header;
    expected.insert(expected.end(), data.begin(), data.end());
    EXPECT_EQ(ReadFileBytes(path), expected);
}

// Runs body in a child process with SIGXFSZ ignored and returns its exit code.
int RunInChild(const std::function<int()>& body)
{
    // Output still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // By default SIGXFSZ ends the process. When it is ignored, a write beyond the limit fails
        // with an error that the writer can report.
        std::signal(SIGXFSZ, SIG_IGN);
        // _exit leaves at once, so the child neither returns into the test runner nor runs its
        // exit handlers.
        _exit(body());
    }
    int status = 0;
    // -1 stands for a failed fork or wait, or a child ended by a signal, and cannot be mistaken
    // for an exit code, which is 0 to 255.
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Lowers the hard limit as well, which an unprivileged process cannot raise again. Call it only
// inside RunInChild, or later tests would inherit the limit.
bool LimitFileSize(rlim_t bytes)
{
    const rlimit r = {bytes, bytes};
    return setrlimit(RLIMIT_FSIZE, &r) == 0;
}

TEST(WriteFailures, CreateReportsAFileThatCannotBeWritten)
{
    TempDir dir;
    const std::string path = dir.file("full.wav");
    // Test assertions made in the child would not reach the parent, so each outcome has its own
    // code: 9 is a failed setup, 1 a create that claimed success, 2 a missing failed flag.
    const int code = RunInChild([&] {
        if (!LimitFileSize(4096)) return 9;
        WAVE_STREAM s = Request(2, 44100, 16, 10000);  // 40044 bytes
        if (CreateWaveStream(path.c_str(), &s)) return 1;
        return s.failed ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
}

TEST(WriteFailures, StreamWriteReportsARefusedWrite)
{
    TempDir dir;
    const std::string path = dir.file("limit.wav");
    const int code = RunInChild([&] {
        WAVE_STREAM s = Request(1, 8000, 16, 2000);  // data at file offsets 44 .. 4043
        if (!CreateWaveStream(path.c_str(), &s)) return 9;
        // The limit comes after creation because the full file, 4044 bytes, is itself larger than
        // 1000.
        if (!LimitFileSize(1000)) return 8;
        const uint8_t bytes[4] = {1, 2, 3, 4};
        if (!StreamWrite(&s, 100, bytes, 4)) return 1;   // below the limit
        if (s.failed) return 2;
        // The error has to surface in this very call. Bytes left sitting in a buffer would make it
        // return true, giving code 3.
        if (StreamWrite(&s, 2000, bytes, 4)) return 3;   // file offset 2044: refused
        return s.failed ? 0 : 4;
    });
    EXPECT_EQ(code, 0);
}

struct StoreRow {
    const char* label;
    int32_t value;
    int32_t expected;  // stored sample (8-bit byte, or 16-bit signed value)
};

PCM_FORMAT Format(uint16_t channels, uint16_t bits)
{
    PCM_FORMAT f;
    f.format_tag = 1;
    f.channels = channels;
    f.bits_per_sample = bits;
    return f;
}

TEST(PutFrameSamples, EightBitTable)
{
    // The value is divided by 256, rounding toward zero, then 128 is added and the result limited
    // to 0 to 255. An arithmetic shift would not do: it turns -1 into -1 rather than 0, storing
    // 127 instead of 128.
    const StoreRow rows[] = {
        {"32767", 32767, 255},   // 127 + 128
        {"-32768", -32768, 0},   // -128 + 128
        {"-1", -1, 128},         // -1 / 256 truncates to 0
        {"-255", -255, 128},
        {"255", 255, 128},
        {"256", 256, 129},
        {"-256", -256, 127},
        {"40000", 40000, 255},   // 156 + 128 = 284, limited
        {"-40000", -40000, 0},   // -156 + 128 = -28, limited
    };
    for (const StoreRow& r : rows) {
        // 0xEE marks bytes that must stay untouched. A second sample of 0 would be stored as 128,
        // so a stray write is visible.
        uint8_t frame[2] = {0xEE, 0xEE};
        const int32_t values[2] = {r.value, 0};
        PutFrameSamples(frame, values, Format(1, 8));
        EXPECT_EQ(frame[0], r.expected) << r.label;
        EXPECT_EQ(frame[1], 0xEE) << r.label << ": mono writes one byte";
    }
}

TEST(PutFrameSamples, SixteenBitTable)
{
    // Out-of-range values are limited, not wrapped: keeping just the low 16 bits of 40000 would
    // give -25536.
    const StoreRow rows[] = {
        {"40000", 40000, 32767},
        {"-40000", -40000, -32768},
        {"32767", 32767, 32767},
        {"-32768", -32768, -32768},
        {"-1", -1, -1},
        {"0x1234", 0x1234, 0x1234},
    };
    for (const StoreRow& r : rows) {
        uint8_t frame[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        const int32_t values[2] = {r.value, 0x5678};
        PutFrameSamples(frame, values, Format(1, 16));
        // The low byte comes first, and the cast restores the sign: 0xFF, 0xFF joins to 65535,
        // which becomes -1.
        EXPECT_EQ(static_cast<int16_t>(frame[0] | (frame[1] << 8)), r.expected) << r.label;
        EXPECT_EQ(frame[2], 0xEE) << r.label << ": mono writes one sample";
        EXPECT_EQ(frame[3], 0xEE) << r.label << ": mono writes one sample";
    }
    uint8_t stereo[4];
    const int32_t values[2] = {40000, -2};
    PutFrameSamples(stereo, values, Format(2, 16));
    // 40000 is limited to 0x7FFF and -2 is 0xFFFE, each stored low byte first. The extra
    // parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(std::vector<uint8_t>(stereo, stereo + 4), (std::vector<uint8_t>{0xFF, 0x7F, 0xFE, 0xFF}));
}

TEST(PutFrameSamples, StoreUndoesEveryRead)
{
    // Each of the 256 byte values, and 16-bit values across the range, survive a read and store.
    for (int b = 0; b < 256; ++b) {
        // 255 - b never equals b, so swapped channels would be caught for every byte value.
        const std::vector<uint8_t> in = {static_cast<uint8_t>(b), static_cast<uint8_t>(255 - b)};
        const PCM_FORMAT f = Format(2, 8);
        const int32_t values[2] = {GetFrameSample(in.data(), 0, f), GetFrameSample(in.data(), 1, f)};
        uint8_t out[2] = {0, 0};
        PutFrameSamples(out, values, f);
        EXPECT_EQ(out[0], in[0]) << "byte " << b;
        EXPECT_EQ(out[1], in[1]) << "byte " << b;
    }
    const PCM_FORMAT f = Format(1, 16);
    for (const int32_t v : {-32768, -12345, -1, 0, 1, 32767}) {
        const int32_t values[2] = {v, 0};
        uint8_t out[2];
        PutFrameSamples(out, values, f);
        EXPECT_EQ(GetFrameSample(out, 0, f), v);
    }
}

TEST(StoreFrame, AddressesTheFrameWithinItsBlock)
{
    WAVE_STREAM s;
    s.format = Format(2, 8);
    s.frame_bytes = 2;
    s.values[0] = -32768;
    s.values[1] = 32767;
    std::vector<uint8_t> block(6, 0xEE);  // frames 50 .. 52: the block begins at byte 100
    // Frame 51 starts at data byte 51 × 2 = 102, which is byte 2 of a block beginning at 100. The
    // samples come from s.values and become 0 and 255, and the neighbouring frames keep their
    // filler.
    ASSERT_TRUE(StoreFrame(&s, 51, block.data(), 100));
    EXPECT_EQ(block, (std::vector<uint8_t>{0xEE, 0xEE, 0, 255, 0xEE, 0xEE}));
    // Frame 49 starts at byte 98, two bytes before the block, so the call must refuse it and leave
    // the block unchanged.
    EXPECT_FALSE(StoreFrame(&s, 49, block.data(), 100));
    EXPECT_EQ(block, (std::vector<uint8_t>{0xEE, 0xEE, 0, 255, 0xEE, 0xEE}));
}

// A rescue that lands after the pad byte of an odd size was written but before the header was:
// the pad byte is no sample.
TEST(WaveWriter, ARescueAfterThePadByteCountsOnlyTheData)
{
    TempDir dir;
    const std::string path = dir.file("odd.wav");
    WAVE_STREAM s = Request(1, 8000, 8, 3);
    ASSERT_TRUE(BeginWaveFile(path.c_str(), &s));
    const uint8_t frames[3] = {0x10, 0x20, 0x30};
    ASSERT_TRUE(AppendWaveData(&s, frames, 3));
    const uint8_t pad = 0;
    ASSERT_EQ(pwrite(fileno(s.file), &pad, 1, 44 + 3), 1);
    RescueWaveFile(fileno(s.file), s.data_offset, s.frame_bytes, s.data_bytes);
    const std::vector<uint8_t> file = ReadFileBytes(path);
    ASSERT_EQ(file.size(), 48u);
    EXPECT_EQ(U32(file, 40), 3u);
    EXPECT_EQ(U32(file, 4), 39u);
    EXPECT_EQ(file[46], 0x30);
    EXPECT_EQ(file[47], 0);
    AbandonWaveFile(&s, nullptr);
}

void Interrupted(int) {}

// Appending goes on through writes that a signal interrupts (a Ctrl+C that asks a render to stop
// arrives while a write waits), here on a pipe drained slowly while a timer keeps interrupting.
TEST(WaveWriter, AppendingGoesOnThroughInterruptedWrites)
{
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = Interrupted;  // no SA_RESTART: a waiting write returns EINTR
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
    constexpr size_t TOTAL = 4 << 20;
    std::atomic<size_t> drained{0};
    sigset_t alarm_only;
    sigemptyset(&alarm_only);
    sigaddset(&alarm_only, SIGALRM);
    sigset_t old_mask;
    pthread_sigmask(SIG_BLOCK, &alarm_only, &old_mask);  // the reader inherits the block
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        char piece[8192];
        for (;;) {
            const ssize_t got = read(pipe_fds[0], piece, sizeof piece);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            drained += static_cast<size_t>(got);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    struct itimerval every_ms {};
    every_ms.it_interval.tv_usec = 1000;
    every_ms.it_value.tv_usec = 1000;
    ASSERT_EQ(setitimer(ITIMER_REAL, &every_ms, nullptr), 0);

    WAVE_STREAM s;
    s.file = fdopen(pipe_fds[1], "wb");
    ASSERT_NE(s.file, nullptr);
    setvbuf(s.file, nullptr, _IONBF, 0);
    s.data_bytes = TOTAL;
    const std::vector<uint8_t> bytes(1 << 20, 0x5A);
    bool all = true;
    for (size_t done = 0; done < TOTAL && all; done += bytes.size())
        all = AppendWaveData(&s, bytes.data(), static_cast<int32_t>(bytes.size()));
    struct itimerval off {};
    setitimer(ITIMER_REAL, &off, nullptr);
    std::fclose(s.file);
    reader.join();
    close(pipe_fds[0]);
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_TRUE(all);
    EXPECT_FALSE(s.failed);
    EXPECT_EQ(drained.load(), TOTAL);
}

}  // namespace
