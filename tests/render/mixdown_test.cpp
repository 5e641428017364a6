/*
 * Renders small projects to temporary files and checks the resulting bytes, the progress reports
 * and the refusals. Most tests build a model through the fixture, run Mixdown and read samples
 * after the 44-byte header. Expected values are worked out by hand or come from two other engines:
 * a frame-by-frame reference and a clip-major one whose block loader is tested here too. Runs
 * mixed directly into memory are compared with a whole render in turn. The thread count and the
 * choice of mixing loops must not change a byte.
 */
#include "render/mixdown.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <limits>
#include <random>

#include "model/track_data.h"
#include "render/clip_major_mixdown.h"
#include "render/mix_kernels.h"
#include "render/mix_fixture.h"
#include "render/reference_mixdown.h"
#include "support/wav_builder.h"
#include "wave/wave_reader.h"
#include "wave/wave_writer.h"

using fixture::AddClip;
using fixture::AddConstant;
using fixture::AddSource;
using fixture::Format;
using fixture::OutSample;
using fixture::RECORDER;

namespace {

// Reads a little-endian 32-bit field, used for the RIFF size at byte 4 and the data size at byte
// 40. The top byte is widened first, because shifting an int of 128 or more by 24 would not fit
// its positive range.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at)
{
    return b.at(at) | (b.at(at + 1) << 8) | (b.at(at + 2) << 16) | (uint32_t(b.at(at + 3)) << 24);
}

// Staircase: each sample tells its frame, so a wrong source frame shows as a wrong value.
int32_t Stair(int32_t frame) { return frame - 20000; }

// Without a sounding clip the data is pure silence, which is 128 for 8-bit samples and 0 for
// 16-bit ones. The sizes in the header must agree with the file even when there is no data at all.
TEST(Mixdown, EmptyAndZeroLengthOutputs)
{
    struct ROW {
        const char* label;
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
        int32_t length_ms;
        bool with_clip;
        size_t data_bytes;
        uint8_t fill;
    } rows[] = {
        // 2 s x 8000 Hz x 1 byte
        {"empty 2 s 8-bit mono at 8000 Hz", 1, 8000, 8, 2000, false, 16000, 128},
        {"0 ms skips the clip", 2, 44100, 16, 0, true, 0, 0},
        // 3 ms at 11025 Hz: trunc(33.075) = 33 frames of 2 bytes
        {"16-bit mono silence is zero", 1, 11025, 16, 3, false, 66, 0},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        TempDir dir;
        TRACK_DATA_CLASS model;
        // The source holds 1000, not silence, so the zero-length row would show it if the clip
        // were mixed.
        const int32_t src = AddConstant(&model, dir.file("a.wav"), 8000, 800, 1000);
        if (row.with_clip) AddClip(&model, 0, 0, src, 0, 800);
        RECORDER rec;
        ASSERT_TRUE(Mixdown(&model, dir.file("out.wav").c_str(), Format(row.channels, row.rate, row.bits),
                            row.length_ms, &rec));
        const std::vector<uint8_t> file = ReadFileBytes(dir.file("out.wav"));
        ASSERT_EQ(file.size(), 44 + row.data_bytes);
        EXPECT_EQ(U32At(file, 40), row.data_bytes);
        // The RIFF size counts everything after its own first 8 bytes: the 36 remaining header
        // bytes plus the data. For 16000 data bytes it is 16036 in a file of 16044.
        EXPECT_EQ(U32At(file, 4), row.data_bytes + 36);
        for (size_t i = 44; i < file.size(); ++i) ASSERT_EQ(file[i], row.fill) << "byte " << i;
        // A clip cut away entirely counts as finished from the start.
        EXPECT_EQ(rec.texts, row.with_clip ? (std::vector<std::string>{"", "1/1"}) : std::vector<std::string>{""});
    }
}

// The source frame is first_frame plus the truncated product of output offset and rate ratio. From
// 8000 to 22050 Hz, offset 3 gives 1.09, so frame 101 is read, whose stair value is 101 - 20000 =
// -19899.
TEST(Mixdown, ResamplingTakesTheNearestEarlierFrame)
{
    struct ROW {
        const char* label;
        uint32_t source_rate;
        uint32_t out_rate;
        int32_t offset;         // output frames after the clip's first
        int32_t source_offset;  // source frames after first_frame
    } rows[] = {
        {"44100 to 22050, first frame", 44100, 22050, 0, 0},
        {"44100 to 22050, next frame skips one", 44100, 22050, 1, 2},
        {"44100 to 22050, third", 44100, 22050, 2, 4},
        {"8000 to 22050: 2 x 0.3628 = 0.73", 8000, 22050, 2, 0},
        {"8000 to 22050: 3 x 0.3628 = 1.09", 8000, 22050, 3, 1},
        {"48000 to 44100: 11 x 1.0884 = 11.97", 48000, 44100, 11, 11},
        {"48000 to 44100: 12 x 1.0884 = 13.06", 48000, 44100, 12, 13},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        TempDir dir;
        TRACK_DATA_CLASS model;
        // 40000 frames give stair values from -20000 to 19999, all within 16 bits, and each frame
        // has a value of its own.
        const int32_t src =
            AddSource(&model, dir.file("stair.wav"), 1, row.source_rate, 16, 40000, [](int32_t i, int) { return Stair(i); });
        const int32_t first_frame = 100;
        AddClip(&model, 0, 1000, src, first_frame, 20000);
        ASSERT_TRUE(Mixdown(&model, dir.file("out.wav").c_str(), Format(1, row.out_rate, 16), 1500, nullptr));
        const std::vector<uint8_t> file = ReadFileBytes(dir.file("out.wav"));
        // pos_ms 1000 is output frame out_rate exactly.
        const int64_t first = row.out_rate;
        // The frame before the clip must be silent. Together with the row of offset 0 this fixes
        // the clip's start to the exact frame.
        EXPECT_EQ(OutSample(file, 1, 16, first - 1), 0);
        EXPECT_EQ(OutSample(file, 1, 16, first + row.offset), Stair(first_frame + row.source_offset));
    }
}

// Clips are added one after another in track order, and the sum is brought back to what the output
// can store after each one. The order of tracks therefore changes the result, and adding all clips
// first and limiting once would fail these rows.
TEST(Mixdown, RunningMixIsLimitedAndQuantisedAfterEveryClip)
{
    struct ROW {
        const char* label;
        uint16_t bits;
        std::vector<int32_t> clip_values;  // one constant 16-bit source per track, in track order
        int32_t expected;                  // stored sample (8-bit byte or 16-bit value)
    } rows[] = {
        // 30000 + 30000 = 60000, limited to 32767; then 32767 - 30000 = 2767 (not 30000)
        {"16-bit saturates after the second clip", 16, {30000, 30000, -30000}, 2767},
        // each 200 stores as 200 / 256 = 0 + 128; summed first it would be 400 / 256 = 1 -> 129
        {"8-bit requantised between clips", 8, {200, 200}, 128},
        // 30000 / 256 = 117 -> 245; 245 reads back as 117 x 256 = 29952; + 30000 = 59952 -> 234 + 128 -> 255
        {"8-bit saturates after the second clip", 8, {30000, 30000}, 255},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        TempDir dir;
        TRACK_DATA_CLASS model;
        for (size_t t = 0; t < row.clip_values.size(); ++t) {
            // The sources are 16-bit whatever the output width is, so the 8-bit rows show the
            // rounding of the output and not of the source.
            const int32_t src = AddConstant(&model, dir.file("s" + std::to_string(t) + ".wav"), 8000, 8000,
                                            row.clip_values[t]);
            AddClip(&model, static_cast<int32_t>(t), 0, src, 0, 8000);
        }
        ASSERT_TRUE(Mixdown(&model, dir.file("out.wav").c_str(), Format(1, 8000, row.bits), 1000, nullptr));
        const std::vector<uint8_t> file = ReadFileBytes(dir.file("out.wav"));
        EXPECT_EQ(OutSample(file, 1, row.bits, 0), row.expected);
        // A second sample, deep in the clip, must match the first, since the sources are constant
        // and no step may depend on the position.
        EXPECT_EQ(OutSample(file, 1, row.bits, 4321), row.expected);
    }
}

// All three clips last 1000 ms and the output only 500 ms, so they finish together with the output
// and the counter goes from 0/3 straight to 3/3.
TEST(Mixdown, MutedTrackIsSilentButItsClipsAreCounted)
{
    TempDir dir;
    TRACK_DATA_CLASS model;
    const int32_t a = AddConstant(&model, dir.file("a.wav"), 8000, 8000, 1000);
    const int32_t b = AddConstant(&model, dir.file("b.wav"), 8000, 8000, 100);
    const int32_t c = AddConstant(&model, dir.file("c.wav"), 8000, 8000, 10);
    AddClip(&model, 0, 0, a, 0, 8000);
    AddClip(&model, 1, 0, b, 0, 8000);
    AddClip(&model, 2, 0, c, 0, 8000);
    // Muting removes the track's sound only. Its clip remains in the total and in the finished
    // count.
    model.tracks[1].mute = 1;
    RECORDER rec;
    ASSERT_TRUE(Mixdown(&model, dir.file("out.wav").c_str(), Format(1, 8000, 16), 500, &rec));
    const std::vector<uint8_t> file = ReadFileBytes(dir.file("out.wav"));
    EXPECT_EQ(OutSample(file, 1, 16, 10), 1010);  // 1000 + 10, the muted 100 left out
    EXPECT_EQ(rec.texts, (std::vector<std::string>{"", "0/3", "3/3"}));
}

// A swap exchanges the output channels before the master volume applies, so the master gain
// belongs to the output side: channel 0 at 1000 goes to output 1 as 1000 x 0.25 = 250, not 500. A
// mono source feeds one output channel only.
TEST(Mixdown, ChannelsMapThroughSwapAndMasterVolumes)
{
    struct ROW {
        const char* label;
        uint16_t source_channels;
        uint16_t out_channels;
        bool swap;
        int32_t out0;
        int32_t out1;
    } rows[] = {
        // source ch0 = 1000, ch1 = 2000; master 0.5 / 0.25; track volumes 1
        {"stereo, not swapped: 1000 x 0.5, 2000 x 0.25", 2, 2, false, 500, 500},
        {"stereo swapped: ch0 to out1 x master[1], ch1 to out0 x master[0]", 2, 2, true, 1000, 250},
        {"mono source on stereo output sounds on channel 0", 1, 2, false, 500, 0},
        {"mono source, swapped: channel 1 only", 1, 2, true, 0, 250},
        // mono output: 2000 x 0.25 + 1000 x 0.5 = 1000
        {"stereo source on mono output is the sum", 2, 1, false, 1000, 0},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        TempDir dir;
        TRACK_DATA_CLASS model;
        // The two channels differ, so a mix-up of channels or of gains shows as a wrong value. For
        // the mono rows only the value 1000 is written.
        const int32_t src = AddSource(&model, dir.file("s.wav"), row.source_channels, 8000, 16, 8000,
                                      [](int32_t, int ch) { return ch == 0 ? 1000 : 2000; });
        AddClip(&model, 0, 0, src, 0, 8000);
        model.tracks[0].swap = row.swap ? 1 : 0;
        model.master_volume[0] = 0.5;
        model.master_volume[1] = 0.25;
        ASSERT_TRUE(Mixdown(&model, dir.file("out.wav").c_str(), Format(row.out_channels, 8000, 16), 100, nullptr));
        const std::vector<uint8_t> file = ReadFileBytes(dir.file("out.wav"));
        EXPECT_EQ(OutSample(file, row.out_channels, 16, 7, 0), row.out0);
        // In a mono file there is no channel 1; reading it would give the next frame's sample. The
        // out1 of that row is not checked.
        if (row.out_channels == 2) {
            EXPECT_EQ(OutSample(file, 2, 16, 7, 1), row.out1);
        }
    }
}

// Every output sample worked out by hand.
TEST(Mixdown, HandComputedEnvelopeTrackVolumeAndMonoMix)
{
    TempDir dir;
    TRACK_DATA_CLASS model;
    // Channel 0 is zero on odd frames, so only the envelope levels at even frames enter the sums.
    // The negative value at frame 4 shows that the sign survives the envelope.
    const int32_t ch0[8] = {4000, 0, 4000, 0, -4000, 0, 4000, 0};
    const int32_t src = AddSource(&model, dir.file("s.wav"), 2, 8000, 16, 8,
                                  [&](int32_t i, int ch) { return ch == 0 ? ch0[i] : 100 * (i + 1); });
    CLIP_ENTRY& clip = AddClip(&model, 0, 0, src, 0, 8);
    // Only channel 0 gets a fade. Channel 1 keeps the default curve and is scaled by the track
    // volume below, so each gain can be traced separately.
    fixture::SetCurve(&clip.curve[0], {{0, 100}, {500, 0}});
    model.tracks[0].volume[1] = 0.5;
    ASSERT_TRUE(Mixdown(&model, dir.file("out.wav").c_str(), Format(1, 8000, 16), 2, nullptr));
    const std::vector<uint8_t> file = ReadFileBytes(dir.file("out.wav"));
    // 2 ms at 8000 Hz = 16 frames. The clip: end_ms = 0 + trunc(8 x 1000 / 8000) = 1 -> frames 0 .. 8.
    // Channel 0 fades 100 % -> 0 %: x = trunc(d x 500 / 8) = 0, 62, 125, 187, 250, 312, 375, 437,
    // levels 100, 88, 75, 63, 50, 38, 25, 13; only even d carry sound, at 100, 75, 50, 25 %.
    // Channel 1 is 100 (i + 1) at 0.5. out = ch1 x 0.5 + ch0 x level.
    // Frame 8 reads source frame 8, past the 8 frames: silence.
    const int32_t expected[16] = {50 + 4000, 100, 150 + 3000, 200, 250 - 2000, 300, 350 + 1000, 400,
                                  0,         0,   0,          0,   0,          0,   0,          0};
    ASSERT_EQ(file.size(), 44u + 32u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(OutSample(file, 1, 16, i), expected[i]) << "frame " << i;
}

// The mono sum is formed as (src1 x e1 + src0 x e0) + out0. With both envelopes at 1 %,
// src0 = 1, src1 = -1 over an earlier clip's 2: (-0.01 + 0.01) + 2 = 2, where -0.01 + (0.01 + 2)
// would give 1.9999999999999998 and store 1.
TEST(Mixdown, MonoMixAddsInItsWrittenOrder)
{
    // The two tracks matter here: the constant 2 on track 0 must already be in the running mix
    // when the stereo pair on track 1 is added to it.
    TempDir dir;
    TRACK_DATA_CLASS model;
    AddClip(&model, 0, 0, AddConstant(&model, dir.file("two.wav"), 8000, 800, 2), 0, 800);
    const int32_t pair =
        AddSource(&model, dir.file("pair.wav"), 2, 8000, 16, 800, [](int32_t, int ch) { return ch == 0 ? 1 : -1; });
    CLIP_ENTRY& clip = AddClip(&model, 1, 0, pair, 0, 800);
    // Two equal points make a flat curve at 1 %, so the gain is the same 0.01 at whichever frame
    // is checked.
    fixture::SetCurve(&clip.curve[0], {{0, 1}, {500, 1}});
    fixture::SetCurve(&clip.curve[1], {{0, 1}, {500, 1}});
    ASSERT_TRUE(Mixdown(&model, dir.file("out.wav").c_str(), Format(1, 8000, 16), 100, nullptr));
    EXPECT_EQ(OutSample(ReadFileBytes(dir.file("out.wav")), 1, 16, 10), 2);
}

// Output frames of a 16-bit mono render that are on disk so far, -1 before the file exists.
int64_t FramesOnDisk(const std::string& path)
{
    // Works from the file size, less the 44-byte header, at 2 bytes a frame. A file that exists
    // but is still empty gives a negative number, (0 - 44) / 2 = -22, so a caller that needs a
    // count must clamp it.
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return -1;
    return (static_cast<int64_t>(info.st_size) - 44) / 2;
}

// Each report is paired with the size of the file at that moment. This holds only if a block
// reaches the file before its progress is reported, and with several threads only if blocks are
// written in order.
TEST(Mixdown, ProgressIsTheWrittenShareAndTheCounterTheFinishedClips)
{
    TempDir dir;
    TRACK_DATA_CLASS model;
    const int32_t src = AddConstant(&model, dir.file("a.wav"), 8000, 300000, 100);
    struct CLIP {
        int32_t track;
        int32_t pos_ms;
        int32_t source;
        uint32_t length;
    } clips[] = {
        {0, 0, src, 200000},     // last frame 200000
        {1, 1000, src, 8000},    // 16000
        {1, 5000, src, 80000},   // 120000
        {2, 29000, src, 80000},  // cut by the output's end at 239999
        {2, 40000, src, 8000},   // starts after the end: finishes with the output
        {3, 0, 7, 8000},         // no such slot: finished from the start
    };
    for (const CLIP& c : clips) AddClip(&model, c.track, c.pos_ms, c.source, 0, c.length);
    // The last frame of each clip in ascending order, limited to the output's last frame, 239999.
    // The clip at 1000 ms with 8000 frames ends at 2000 ms, which is frame 16000. The clip without
    // a slot has -1, so it counts as done with nothing written.
    const int64_t finish[] = {-1, 16000, 120000, 200000, 239999, 239999};
    const int64_t frames = 240000;  // 30 s at 8000 Hz
    // The same expectations hold for one thread, for three and for the automatic count that 0 asks
    // for.
    for (int32_t jobs : {1, 3, 0}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        const std::string out = dir.file("out" + std::to_string(jobs) + ".wav");
        RECORDER rec;
        std::vector<std::pair<int64_t, int32_t>> percents;  // frames on disk, percent reported
        std::vector<std::pair<int64_t, std::string>> texts;
        // The size is taken from rec.written, which OutputTarget set to the file being written;
        // that may be a temporary one, so the final path would not do.
        rec.on_progress = [&](int32_t p) { percents.push_back({FramesOnDisk(rec.written), p}); };
        rec.on_text = [&](const std::string& t) { texts.push_back({FramesOnDisk(rec.written), t}); };
        ASSERT_TRUE(Mixdown(&model, out.c_str(), Format(1, 8000, 16), 30000, &rec, jobs));

        ASSERT_GE(percents.size(), 3u);
        EXPECT_EQ(percents.front().second, 0);
        EXPECT_EQ(percents.back().second, 100);
        for (size_t k = 1; k < percents.size(); ++k) {
            // Strictly rising: a percent that has not changed is not reported again.
            EXPECT_GT(percents[k].second, percents[k - 1].second);
            // The percent is the truncated share of written frames: 120000 of 240000 frames give
            // 50, and 119999 still give 49. The loop starts at 1 because the first report can come
            // before there is a file to measure.
            EXPECT_EQ(percents[k].second, percents[k].first * 100 / frames) << "at " << percents[k].first;
        }
        ASSERT_GE(texts.size(), 4u);  // "", then the count in more than one step
        EXPECT_EQ(texts.front().second, "");
        EXPECT_EQ(texts.back().second, "6/6");
        for (size_t k = 1; k < texts.size(); ++k) {
            // Before the file exists the helper gives -1, which counts as 0 frames written.
            const int64_t on_disk = std::max<int64_t>(texts[k].first, 0);
            int32_t done = 0;
            // A clip is finished once its last frame is on disk, so its frame must lie strictly
            // below the count. With 16000 frames written the last one is 15999 and the clip ending
            // at 16000 is still open; with 16001 it is done.
            for (int64_t f : finish) done += f < on_disk;
            EXPECT_EQ(texts[k].second, std::to_string(done) + "/6") << "at " << on_disk;
        }
    }
}

// A cancelled run still succeeds and leaves a file of the full length with valid sizes. What was
// on disk when the stop was asked stays, and everything after it is silence, whatever the number
// of threads.
TEST(Mixdown, CancelLeavesTheFullLengthWithSilenceAfterTheStop)
{
    struct ROW {
        const char* label;
        int32_t jobs;
        bool use_flag;
        int64_t cancel_at_poll;   // with the virtual poll
        int32_t flag_at_percent;  // with the flag: raised when a percent at least this is reported
    } rows[] = {
        {"virtual poll true at once, one thread", 1, false, 1, 0},
        {"virtual poll true at once, four threads", 4, false, 1, 0},
        {"flag past 40 %, one thread", 1, true, 0, 40},
        {"flag past 40 %, four threads", 4, true, 0, 40},
        {"flag past 40 %, every processor", 0, true, 0, 40},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        TempDir dir;
        TRACK_DATA_CLASS model;
        const int32_t src = AddSource(&model, dir.file("stair.wav"), 1, 8000, 16, 250000,
                                      [](int32_t i, int) { return i % 10000 + 1; });
        AddClip(&model, 0, 0, src, 0, 250000);
        AddClip(&model, 1, 0, src, 100, 240000);
        const std::string out = dir.file("out.wav");
        RECORDER rec;
        std::atomic<bool> flag{false};
        // Stays 0 in the rows that use the virtual poll: that one is true at the first call, so no
        // frame at all may sound.
        int64_t stop_at = 0;  // frames on disk when the stop was asked
        if (row.use_flag) {
            rec.UseCancelFlag(&flag);
            rec.on_progress = [&](int32_t p) {
                // The test of the flag keeps the first stop only; a later report must not move
                // stop_at. The size is read before the flag is raised, so it is the amount written
                // up to the request.
                if (p >= row.flag_at_percent && !flag) {
                    stop_at = FramesOnDisk(rec.written);
                    flag = true;
                }
            };
        }
        // 0 in the flag rows, which makes the recorder's own poll answer false for good and leaves
        // the stop to the flag.
        rec.cancel_at = row.cancel_at_poll;
        ASSERT_TRUE(Mixdown(&model, out.c_str(), Format(1, 8000, 16), 30000, &rec, row.jobs));
        const std::vector<uint8_t> file = ReadFileBytes(out);
        ASSERT_EQ(file.size(), 44u + 2u * 240000u);
        EXPECT_EQ(U32At(file, 40), 2u * 240000u);
        for (int32_t j = 0; j < 240000; ++j) {
            // The second clip reads its source 100 frames further on. At j = 0 the sum is 1 + 101
            // = 102.
            const int32_t whole = j % 10000 + 1 + (j + 100) % 10000 + 1;
            ASSERT_EQ(OutSample(file, 1, 16, j), j < stop_at ? whole : 0) << "frame " << j;
        }
        if (row.use_flag) {
            EXPECT_GT(stop_at, 0);
        }
        // The silence written after a stop is not counted as rendered, so the last report stays
        // below 100.
        EXPECT_NE(rec.percents.back(), 100);
    }
}

// None of these clips is an error for the run. It succeeds, writes silence in full length and
// counts the clips as finished.
TEST(Mixdown, ClipsThatCannotSoundAreSkipped)
{
    struct ROW {
        const char* label;
        std::function<void(TRACK_DATA_CLASS*, const TempDir&)> build;
    } rows[] = {
        {"clip starts after the output's end",
         [](TRACK_DATA_CLASS* m, const TempDir& d) {
             AddClip(m, 0, 1500, AddConstant(m, d.file("a.wav"), 8000, 8000, 1000), 0, 8000);
         }},
        {"missing source file",
         [](TRACK_DATA_CLASS* m, const TempDir& d) {
             const int32_t s = AddConstant(m, d.file("gone.wav"), 8000, 8000, 1000);
             // The slot is made while the file is there and the file is removed afterwards, so the
             // model looks valid and only opening the source fails.
             std::remove(d.file("gone.wav").c_str());
             AddClip(m, 0, 0, s, 0, 8000);
         }},
        {"64-bit float source",
         [](TRACK_DATA_CLASS* m, const TempDir& d) {
             // The data bytes are not zero, so decoding them by mistake would probably be heard.
             // Format tag 3 marks floating-point samples, and at 64 bits each frame has 8 bytes.
             std::vector<uint8_t> data(8 * 8000, 0x40);
             WriteFileBytes(d.file("w64.wav"), BuildRiff({{"fmt ", FmtBytes(3, 1, 8000, 64)}, {"data", data}}));
             WAVE_ENTRY slot;
             slot.path = d.file("w64.wav");
             slot.format = Format(1, 8000, 64);
             slot.format.format_tag = 3;
             slot.frame_count = 8000;
             m->sources.push_back(slot);
             AddClip(m, 0, 0, 0, 0, 8000);
         }},
        {"source index outside the slots",
         [](TRACK_DATA_CLASS* m, const TempDir& d) {
             AddConstant(m, d.file("a.wav"), 8000, 8000, 1000);
             // There is one slot, index 0, so 1 is the first index past the end and -1 the one
             // before the start.
             AddClip(m, 0, 0, 1, 0, 8000);
             AddClip(m, 0, 0, -1, 0, 8000);
         }},
        {"slot whose rate is 0 has no length in time",
         [](TRACK_DATA_CLASS* m, const TempDir& d) {
             const int32_t s = AddConstant(m, d.file("a.wav"), 8000, 8000, 1000);
             // Only the slot in the model loses its rate; the file still says 8000 Hz. The length
             // in time comes from the slot, and without a rate it cannot be worked out.
             m->sources[s].format.sample_rate = 0;
             CLIP_ENTRY& c = AddClip(m, 0, 0, s, 0, 8000);
             c.end_ms = 900;  // stale from an earlier run
         }},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        TempDir dir;
        TRACK_DATA_CLASS model;
        row.build(&model, dir);
        RECORDER rec;
        ASSERT_TRUE(Mixdown(&model, dir.file("out.wav").c_str(), Format(1, 8000, 16), 1000, &rec));
        const std::vector<uint8_t> file = ReadFileBytes(dir.file("out.wav"));
        ASSERT_EQ(file.size(), 44u + 16000u);
        for (size_t i = 44; i < file.size(); ++i) ASSERT_EQ(file[i], 0) << "byte " << i;
        // Skipped clips still count, so the counter ends full.
        int32_t total = 0;
        for (const TRACK_ENTRY& track : model.tracks) total += track.clip_count();
        // The row with two bad indexes must end with "2/2", the other rows with "1/1".
        EXPECT_EQ(rec.texts.back(), std::to_string(total) + "/" + std::to_string(total));
    }
}

// Parts of a clip that lie before time zero or outside the source are silent, but they keep their
// room on the time line. The rest is not moved to fill the gap: at -500 ms and 8000 Hz, output
// frame 0 is 4000 frames into the clip, so it reads source frame 10 + 4000.
TEST(Mixdown, SourceWindowOutsideTheDataAndBeforeTimeZero)
{
    struct ROW {
        const char* label;
        int32_t pos_ms;
        int32_t first_frame;
        uint32_t length;
        int32_t frame;     // output frame checked
        int32_t expected;  // its value: Stair(source frame) or 0
    } rows[] = {
        // first = -4000: output frame 0 is 4000 frames into the clip
        {"negative position: frame 0 is 4000 frames in", -500, 10, 8000, 0, Stair(4010)},
        {"negative position keeps the clip's place", -500, 10, 8000, 3000, Stair(7010)},
        // end = -500 + 1000 = 500 ms -> last frame 4000; 4001 is past the clip
        {"negative position ends where it would", -500, 10, 8000, 4001, 0},
        {"negative first frame is silent before frame 0", 0, -5, 8000, 4, 0},
        {"negative first frame reaches source frame 0", 0, -5, 8000, 5, Stair(0)},
        // the source has 10000 frames; the clip asks for 16000 from 5000
        {"last source frame sounds", 0, 5000, 16000, 4999, Stair(9999)},
        {"frames past the source's end are silent", 0, 5000, 16000, 5000, 0},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        TempDir dir;
        TRACK_DATA_CLASS model;
        // The source has 10000 frames. In the row for output frame 4001 the source frame would be
        // 8011, which exists, so the silence there comes from the clip's end and not from the end
        // of the data.
        const int32_t src =
            AddSource(&model, dir.file("stair.wav"), 1, 8000, 16, 10000, [](int32_t i, int) { return Stair(i); });
        AddClip(&model, 0, row.pos_ms, src, row.first_frame, row.length);
        // The output of 3000 ms is longer than the sounding part of every row, so no result here
        // comes from the output's own end.
        ASSERT_TRUE(Mixdown(&model, dir.file("out.wav").c_str(), Format(1, 8000, 16), 3000, nullptr));
        EXPECT_EQ(OutSample(ReadFileBytes(dir.file("out.wav")), 1, 16, row.frame), row.expected);
    }
}

// Every row must be refused, and the source must survive the attempt. This matters most for
// "./a.wav", which names the source in another way: a comparison of path strings would miss it,
// and creating the output would destroy the data to be read.
TEST(Mixdown, ReturnsFalseWhenTheOutputCannotBeMade)
{
    struct ROW {
        const char* label;
        const char* name;  // under the temp folder
        PCM_FORMAT format;
        int32_t length_ms;
    } rows[] = {
        {"folder does not exist", "missing/out.wav", Format(2, 44100, 16), 1000},
        {"three channels", "out.wav", Format(3, 44100, 16), 1000},
        {"24 bits", "out.wav", Format(2, 44100, 24), 1000},
        {"rate 0", "out.wav", Format(2, 0, 16), 1000},
        {"another spelling of a source file", "./a.wav", Format(2, 44100, 16), 1000},
        // 2^31 ms at 48000 Hz x 4 bytes is far past the 32-bit sizes of a WAV file
        {"too long for a WAV file", "out.wav", Format(2, 48000, 16), std::numeric_limits<int32_t>::max()},
        // 596 hours at 8000 Hz, 8-bit mono: more than 2^31 - 1 frames, though each is one byte
        {"more frames than a WAV file holds", "out.wav", Format(1, 8000, 8), 596 * 3600 * 1000},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        TempDir dir;
        TRACK_DATA_CLASS model;
        AddClip(&model, 0, 0, AddConstant(&model, dir.file("a.wav"), 8000, 8000, 1000), 0, 8000);
        // The bytes are kept from before the call and compared after it, in all rows and not only
        // in the one that names the source.
        const std::vector<uint8_t> source = ReadFileBytes(dir.file("a.wav"));
        EXPECT_FALSE(Mixdown(&model, dir.file(row.name).c_str(), row.format, row.length_ms, nullptr));
        EXPECT_EQ(ReadFileBytes(dir.file("a.wav")), source);
    }
}

// Each row gives the last length that fits, and one millisecond more must fail. Mono 16-bit at
// 44100 Hz shows the two limits apart: 48695774 ms are 2147483633 frames, below 2^31 - 1, but a
// plain file takes only 2147483629 frames of 2 bytes, so its longest length is one millisecond
// shorter.
TEST(Mixdown, LengthsThatDoNotFitAWavFileAreKnownInAdvance)
{
    // A render counts at most 2^31 - 1 frames; a plain WAV file (RF64 refused) holds at most
    // 2^32 - 1 - 36 - 1 data bytes, so its RIFF size and pad byte still fit 32 bits.
    OUTPUT_REQUEST plain;
    // Turning RF64 off brings back the 32-bit size fields as a limit. The default request is bound
    // by the frame count alone in these rows.
    plain.rf64 = false;
    OUTPUT_REQUEST flac;
    flac.type = OUTPUT_FLAC;
    const struct {
        PCM_FORMAT format;
        int64_t longest_ms;        // the last length that fits, RF64 allowed (and for FLAC)
        int64_t longest_plain_ms;  // and without RF64
    } rows[] = {
        {Format(1, 8000, 8), 268435455, 268435455},   // 2^31 - 1 frames either way
        {Format(2, 48000, 16), 44739242, 22369621},   // 2^31 - 1 frames; (2^32 - 38) / 4 frames
        {Format(1, 44100, 16), 48695774, 48695773},
        {Format(2, 11025, 8), 194783097, 194783095},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.format.sample_rate);
        EXPECT_EQ(LongestOutputMs(row.format), row.longest_ms);
        // FLAC is bound by the same number of frames, so its longest length equals that of the
        // default request.
        EXPECT_EQ(LongestOutputMs(row.format, flac), row.longest_ms);
        EXPECT_EQ(LongestOutputMs(row.format, plain), row.longest_plain_ms);
        EXPECT_TRUE(OutputLengthFits(row.format, row.longest_ms));
        EXPECT_FALSE(OutputLengthFits(row.format, row.longest_ms + 1));
        EXPECT_TRUE(OutputLengthFits(row.format, row.longest_plain_ms, plain));
        EXPECT_FALSE(OutputLengthFits(row.format, row.longest_plain_ms + 1, plain));
        EXPECT_FALSE(OutputLengthFits(row.format, std::numeric_limits<int32_t>::max()));
        // A negative length counts as zero frames, which fits.
        EXPECT_TRUE(OutputLengthFits(row.format, -5));
    }
    // The product has to be formed in 64 bits: 2145600000 ms still fits an int32_t, but the frame
    // count is about eight times the 32-bit limit.
    EXPECT_EQ(OutputFrameCount(596LL * 3600 * 1000, 8000), 17164800000LL);
    EXPECT_EQ(OutputFrameCount(1000, 44100), 44100);
    EXPECT_EQ(OutputFrameCount(-1, 44100), 0);
}

TEST(Mixdown, ASourceThatFailsDuringTheRunCostsOneFailure)
{
    // The source is cut short once the run has opened it: the first read past the cut fails, and
    // every later stretch of its clips is silence without another read.
    for (const int32_t jobs : {1, 4}) {
        SCOPED_TRACE(jobs);
        TempDir dir;
        TRACK_DATA_CLASS model;
        const std::string source = dir.file("cut.wav");
        // 400000 frames at 8000 Hz are 50 s, the length of the output, so the source is needed
        // over the whole run and by both clips.
        const int32_t src = AddConstant(&model, source, 8000, 400000, 1000);
        AddClip(&model, 0, 0, src, 0, 400000);
        AddClip(&model, 1, 1000, src, 0, 300000);
        // Collects the slots reported as failed. A vector and not a flag, so that a second report
        // for the same slot shows.
        struct FAILURES : RECORDER {
            std::vector<int32_t> failed;
            void SourceFailed(int32_t slot) override { failed.push_back(slot); }
        } rec;
        // The first count, "0/2", serves as the signal that the run is under way with its source
        // open. Cutting the file earlier would test a source that is already short when it is
        // opened.
        rec.on_text = [&](const std::string& text) {
            if (text == "0/2") {
                // Leaves the header, which still claims 400000 frames, and the first 1000 frames
                // of 2 bytes.
                ASSERT_EQ(::truncate(source.c_str(), 44 + 2 * 1000), 0);
            }
        };
        const std::string out = dir.file("out.wav");
        ASSERT_TRUE(Mixdown(&model, out.c_str(), Format(1, 8000, 16), 50000, &rec, jobs));
        // One entry, although two clips use the slot and several stretches are read from it, also
        // with four threads that could meet the failure at the same time.
        EXPECT_EQ(rec.failed, std::vector<int32_t>{src});
        const std::vector<uint8_t> file = ReadFileBytes(out);
        ASSERT_EQ(file.size(), 44u + 2u * 400000u);
        // What lay beyond the cut is silence to the end: no later read brought anything back.
        for (int32_t j = 0; j < 400000; j += 997) ASSERT_EQ(OutSample(file, 1, 16, j), 0) << "frame " << j;
    }
}

// The limit on file size applies to a whole process and, once lowered, could spoil other tests.
// The render therefore runs in a child process, which reports through its exit status.
TEST(Mixdown, ReturnsFalseWhenTheFileSystemRefusesTheWrite)
{
    TempDir dir;
    TRACK_DATA_CLASS model;
    AddClip(&model, 0, 0, AddConstant(&model, dir.file("a.wav"), 8000, 8000, 1000), 0, 8000);
    const std::string out = dir.file("out.wav");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // By default a write over the limit raises this signal and ends the process. When the
        // signal is ignored the write fails with an error instead, and that is the path to be
        // tested.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        // 1 s of 16-bit stereo at 44100 Hz is 176444 bytes, far over the limit.
        const bool ok = Mixdown(&model, out.c_str(), Format(2, 44100, 16), 1000, nullptr);
        // The status is 0 when Mixdown returned false, as expected. _exit leaves at once, without
        // running the exit handlers and buffered output inherited from the test runner.
        _exit(ok ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child that was ended by a signal has no exit status to compare, so a crash is caught here
    // and not taken for a result.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "Mixdown reported success on a refused write";
}

// A render stores each clip's end in the model: the position plus the length in time, limited to
// the int32_t range. The output lasts only 10 ms, so both clips start after its end, and their
// ends must be set all the same.
TEST(Mixdown, SetsEachClipsEnd)
{
    TempDir dir;
    TRACK_DATA_CLASS model;
    const int32_t src = AddConstant(&model, dir.file("a.wav"), 44100, 100, 0);
    // The clip is far longer than the 100 frames of its source. The end follows the clip's length
    // and not the data, and the -7 stands for a stale value that must be replaced.
    AddClip(&model, 0, 250, src, 0, 66150).end_ms = -7;          // 66150 / 44.1 = 1500 ms
    AddClip(&model, 1, std::numeric_limits<int32_t>::max() - 10, src, 0, 44100);  // clamped, no overflow
    ASSERT_TRUE(Mixdown(&model, dir.file("out.wav").c_str(), Format(1, 8000, 8), 10, nullptr));
    EXPECT_EQ(model.tracks[0].clips[0].end_ms, 1750);
    EXPECT_EQ(model.tracks[1].clips[0].end_ms, std::numeric_limits<int32_t>::max());
}

// Projects of every kind rendered by the engine and by the frame-by-frame reference.
struct RANDOM_CASE {
    const char* label;
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
    uint32_t seed;
    int32_t length_ms;
};

// Builds a project from the seed alone, with positions, windows and gains that reach past the
// valid ranges. All choices come from one generator in sequence, so an extra draw anywhere changes
// every later choice for that seed.
void BuildRandomProject(TRACK_DATA_CLASS* model, const TempDir& dir, uint32_t seed)
{
    std::mt19937 rng(seed);
    auto uniform = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    struct SRC {
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
        int32_t frames;
    } sources[] = {
        {2, 44100, 16, 70000},  // 280000 bytes: three blocks
        {1, 22050, 8, 30000},
        {1, 48000, 16, 120000},
        {2, 8000, 8, 9000},
        {2, 11025, 16, 26000},
    };
    int32_t n = 0;
    for (const SRC& s : sources) {
        // Each source has a noise generator of its own, so its content depends on the seed and its
        // index and not on how many draws the rest of the project makes.
        std::mt19937 noise(seed * 31 + n);
        AddSource(model, dir.file("src" + std::to_string(n++) + ".wav"), s.channels, s.rate, s.bits, s.frames,
                  [&](int32_t i, int ch) -> int32_t {
                      // 8-bit samples are raw bytes from 0 to 255. The 16-bit ones below lie
                      // between -31999 and 31998, within range before gains are applied.
                      if (s.bits == 8) return static_cast<int32_t>(noise() & 0xff);
                      // Loud noise with a slow ramp, so gains above 1 saturate now and then.
                      return static_cast<int32_t>(noise() % 40000) - 20000 + (ch ? -i : i) % 12000;
                  });
    }
    model->tracks.resize(static_cast<size_t>(uniform(2, 6)));
    for (int32_t t = 0; t < model->track_count(); ++t) {
        const int32_t clips = static_cast<int32_t>(uniform(0, 4));
        for (int32_t c = 0; c < clips; ++c) {
            int32_t source = static_cast<int32_t>(uniform(0, n - 1));
            // Slots run from 0 to n - 1, so n is just past the end. The frame count of 1000 is
            // used only to draw a window for such a clip.
            if (uniform(0, 15) == 0) source = n;  // now and then a slot that does not exist
            const int32_t frames = source < n ? sources[source].frames : 1000;
            // A window may start up to 60 frames before the data, and its length may be 0 or up to
            // a quarter more than the source, so windows often reach past its end as well.
            const int32_t first_frame = static_cast<int32_t>(uniform(-60, frames - 1));
            const uint32_t length = static_cast<uint32_t>(uniform(0, frames + frames / 4));
            CLIP_ENTRY& clip = AddClip(model, t, static_cast<int32_t>(uniform(-400, 2600)), source, first_frame, length);
            for (VOLUME_CURVE& curve : clip.curve) {
                // About a third of the curves keep the default, so flat envelopes and real ones
                // meet in the same project.
                if (uniform(0, 2) == 0) continue;  // keep the default
                // Curves begin at position 0 and end at 500, with strictly rising positions
                // between. At most 18 inner points plus the two ends make 20.
                std::vector<CURVE_POINT> points{{0, static_cast<int32_t>(uniform(0, 300))}};
                int32_t pos = 0;
                const int32_t extra = static_cast<int32_t>(uniform(0, 18));
                for (int32_t k = 0; k < extra && pos < 499; ++k) {
                    // A step is at least 1 and at most 60, and the cap of 499 keeps position 500
                    // free for the last point.
                    pos = static_cast<int32_t>(uniform(pos + 1, std::min(499, pos + 60)));
                    points.push_back({pos, static_cast<int32_t>(uniform(0, 300))});
                }
                points.push_back({500, static_cast<int32_t>(uniform(0, 300))});
                fixture::SetCurve(&curve, points);
            }
        }
        TRACK_ENTRY& track = model->tracks[t];
        track.volume[0] = real(0.0, 3.0);
        track.volume[1] = real(0.0, 3.0);
        // About one track in three is swapped and one in seven muted.
        track.swap = uniform(0, 2) == 0;
        track.mute = uniform(0, 6) == 0;
    }
    model->master_volume[0] = real(0.2, 1.8);
    model->master_volume[1] = real(0.2, 1.8);
}

// Output formats and rates vary so that resampling goes up, down and not at all: 44100, 22050,
// 8000 and 11025 Hz match a source, while 12000, 16000, 24000 and 32000 Hz do not occur among
// them.
TEST(Mixdown, MatchesTheFrameByFrameReference)
{
    const RANDOM_CASE cases[] = {
        {"16-bit stereo 44100", 2, 44100, 16, 1, 3000},
        {"16-bit stereo 48000", 2, 48000, 16, 2, 2800},
        {"16-bit mono 22050", 1, 22050, 16, 3, 3100},
        {"8-bit mono 8000", 1, 8000, 8, 4, 3000},
        {"8-bit stereo 11025", 2, 11025, 8, 5, 2900},
        {"8-bit mono 11025, odd data size", 1, 11025, 8, 6, 2999},  // 33063 frames
        {"16-bit mono 12000", 1, 12000, 16, 7, 3000},
        {"8-bit stereo 44100", 2, 44100, 8, 8, 2500},
        {"16-bit stereo 16000", 2, 16000, 16, 9, 3000},
        {"16-bit stereo 24000", 2, 24000, 16, 10, 3000},
    };
    for (const RANDOM_CASE& rc : cases) {
        SCOPED_TRACE(rc.label);
        TempDir dir;
        TRACK_DATA_CLASS model;
        BuildRandomProject(&model, dir, rc.seed);
        ASSERT_TRUE(Mixdown(&model, dir.file("out.wav").c_str(), Format(rc.channels, rc.rate, rc.bits),
                            rc.length_ms, nullptr));
        const std::vector<uint8_t> got = ReadFileBytes(dir.file("out.wav"));
        const std::vector<uint8_t> want = reference::Render(model, rc.channels, rc.rate, rc.bits, rc.length_ms);
        ASSERT_EQ(got.size(), want.size());
        // Counting the differences gives one number on failure, instead of a message for each of
        // many thousand bytes. The sizes must be equal first, since one index runs over both
        // files.
        size_t differing = 0;
        for (size_t i = 0; i < got.size(); ++i) differing += got[i] != want[i];
        EXPECT_EQ(differing, 0u);
    }
}

// Values that no ordinary project has, but a model can hold, must give what the reference gives.
// NaN and infinity also test that the engine picks a loop able to handle such gains.
TEST(Mixdown, MatchesTheReferenceWithOddGainsAndCurves)
{
    struct ROW {
        const char* label;
        std::function<void(TRACK_DATA_CLASS*)> tweak;
    } rows[] = {
        {"infinite master volume", [](TRACK_DATA_CLASS* m) { m->master_volume[0] = INFINITY; }},
        {"NaN track volume", [](TRACK_DATA_CLASS* m) { m->tracks[0].volume[1] = NAN; }},
        {"huge gains", [](TRACK_DATA_CLASS* m) { m->tracks[0].volume[0] = 1e300; }},
        {"curve count above 20 and repeated positions",
         [](TRACK_DATA_CLASS* m) {
             // The count claims 1000 points while the array has CURVE_MAX_POINTS. Positions start
             // at -10 and then go 10, 20, 20, 40, 50, 50, so some neighbours share a position and
             // a slope between them would divide by zero.
             VOLUME_CURVE& c = m->tracks[0].clips[0].curve[0];
             c.count = 1000;
             for (int k = 0; k < CURVE_MAX_POINTS; ++k) c.points[k] = {k * 10 - (k % 3 == 0 ? 10 : 0), 40 + k * 11};
         }},
        {"clip of length 0", [](TRACK_DATA_CLASS* m) { m->tracks[0].clips[0].length = 0; }},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        TempDir dir;
        TRACK_DATA_CLASS model;
        const int32_t src = AddSource(&model, dir.file("s.wav"), 2, 22050, 16, 30000,
                                      [](int32_t i, int ch) { return (i * 37 + ch * 5000) % 30000 - 15000; });
        // The tweaks touch this first clip or its track. The clip on track 1 is left as it is and
        // overlaps it, so an odd value in the running mix is carried into an ordinary clip.
        AddClip(&model, 0, 100, src, 50, 26000);
        AddClip(&model, 1, 0, src, 0, 30000);
        row.tweak(&model);
        ASSERT_TRUE(Mixdown(&model, dir.file("out.wav").c_str(), Format(2, 32000, 16), 1600, nullptr));
        EXPECT_EQ(ReadFileBytes(dir.file("out.wav")), reference::Render(model, 2, 32000, 16, 1600));
    }
}

// Many short clips at random places, some overlapping, some across the output's blocks.
void BuildManyShortClips(TRACK_DATA_CLASS* model, const TempDir& dir, uint32_t seed)
{
    // 1500 clips of at most 900 frames last about 20 ms each at 44100 Hz and 41 ms at 22050 Hz.
    // Spread over 6 s on 4 tracks, they make clips start and end all the time, so the order among
    // overlapping clips counts.
    std::mt19937 rng(seed);
    auto uniform = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    const int32_t a = AddSource(model, dir.file("a.wav"), 2, 44100, 16, 100000,
                                [](int32_t i, int ch) { return (i * 131 + ch * 7000) % 50000 - 25000; });
    const int32_t b = AddSource(model, dir.file("b.wav"), 1, 22050, 8, 50000,
                                [](int32_t i, int) { return (i * 17) & 0xff; });
    model->tracks.resize(4);
    for (int32_t k = 0; k < 1500; ++k) {
        const int32_t source = uniform(0, 1) ? a : b;
        const int32_t frames = source == a ? 100000 : 50000;
        CLIP_ENTRY& clip = AddClip(model, static_cast<int32_t>(uniform(0, 3)), static_cast<int32_t>(uniform(0, 5900)),
                                   source, static_cast<int32_t>(uniform(0, frames - 1)),
                                   static_cast<uint32_t>(uniform(1, 900)));
        // About one clip in four gets a curve that rises above full level and falls again, which
        // sets its gains apart from those of its neighbours.
        if (uniform(0, 3) == 0) fixture::SetCurve(&clip.curve[0], {{0, 0}, {250, 180}, {500, 40}});
    }
    model->tracks[1].swap = 1;
    model->tracks[2].volume[0] = 1.7;
}

// More sources than a run keeps open at once, each under a few clips.
void BuildManySources(TRACK_DATA_CLASS* model, const TempDir& dir, uint32_t seed)
{
    // 300 sources with two clips each force files to be closed and opened again during the run.
    // The sample pattern shifts with n, so data taken from another source's file would usually
    // give other bytes.
    std::mt19937 rng(seed);
    auto uniform = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    model->tracks.resize(3);
    for (int32_t n = 0; n < 300; ++n) {
        const int32_t src = AddSource(model, dir.file("s" + std::to_string(n) + ".wav"), 1, 8000, 16, 2000,
                                      [n](int32_t i, int) { return (i * 7 + n * 100) % 3000 - 1500; });
        for (int k = 0; k < 2; ++k)
            AddClip(model, static_cast<int32_t>(uniform(0, 2)), static_cast<int32_t>(uniform(0, 2800)), src,
                    static_cast<int32_t>(uniform(0, 1500)), static_cast<uint32_t>(uniform(100, 2000)));
    }
}

// The clip-major engine renders each project once, and the result must be met byte for byte for
// every pairing of loop build and thread count: 2 x 4 = 8 renders a row.
TEST(Mixdown, MatchesTheClipMajorEngineAtEveryThreadCount)
{
    enum KIND { RANDOM, RANDOM_UNITY, MANY_SHORT, MANY_SOURCES };
    struct ROW {
        const char* label;
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
        uint32_t seed;
        int32_t length_ms;
        KIND kind;
    } rows[] = {
        {"16-bit stereo 44100", 2, 44100, 16, 11, 3000, RANDOM},
        {"16-bit mono 48000", 1, 48000, 16, 12, 2900, RANDOM},
        {"8-bit mono 8000", 1, 8000, 8, 13, 3100, RANDOM},
        {"8-bit stereo 22050", 2, 22050, 8, 14, 3000, RANDOM},
        {"16-bit stereo 32000", 2, 32000, 16, 15, 2700, RANDOM},
        {"8-bit mono 12000, odd data size", 1, 12000, 8, 16, 2999, RANDOM},
        {"16-bit stereo 44100, many short clips", 2, 44100, 16, 17, 6000, MANY_SHORT},
        {"8-bit mono 11025, many short clips", 1, 11025, 8, 18, 6000, MANY_SHORT},
        {"16-bit stereo 24000, more sources than are kept open", 2, 24000, 16, 19, 3000, MANY_SOURCES},
        {"16-bit stereo 44100, unity gains", 2, 44100, 16, 20, 3000, RANDOM_UNITY},
        {"8-bit mono 22050, unity gains", 1, 22050, 8, 21, 3000, RANDOM_UNITY},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        TempDir dir;
        TRACK_DATA_CLASS model;
        if (row.kind == MANY_SHORT)
            BuildManyShortClips(&model, dir, row.seed);
        else if (row.kind == MANY_SOURCES)
            BuildManySources(&model, dir, row.seed);
        else
            BuildRandomProject(&model, dir, row.seed);
        // Only whole tracks at 1.0 under a master of 1.0 can reach gains of exactly 1.0. The
        // tracks with odd indexes keep their random volumes, so both loops are used in one
        // project.
        if (row.kind == RANDOM_UNITY) {
            // Every other track and the master at 1.0, so that clips with flat full envelopes
            // take the integer loop.
            for (size_t t = 0; t < model.tracks.size(); t += 2) model.tracks[t].volume[0] = model.tracks[t].volume[1] = 1.0;
            model.master_volume[0] = model.master_volume[1] = 1.0;
        }
        const PCM_FORMAT format = Format(row.channels, row.rate, row.bits);
        ASSERT_TRUE(clip_major::Mixdown(&model, dir.file("old.wav").c_str(), format, row.length_ms, nullptr));
        const std::vector<uint8_t> want = ReadFileBytes(dir.file("old.wav"));
        // The loops built for this processor, then the baseline ones.
        for (const bool baseline : {false, true}) {
            UseBaselineMixing(baseline);
            // One thread, two, an odd number that does not divide the work evenly, and the
            // automatic count.
            for (int32_t jobs : {1, 2, 7, 0}) {
                SCOPED_TRACE(std::string(baseline ? "baseline" : "best") + " loops, jobs " + std::to_string(jobs));
                ASSERT_TRUE(Mixdown(&model, dir.file("new.wav").c_str(), format, row.length_ms, nullptr, jobs));
                // Compared inside EXPECT_TRUE so that a failure does not print two whole files.
                EXPECT_TRUE(ReadFileBytes(dir.file("new.wav")) == want);
            }
        }
        // The switch outlasts the render, so it is put back for the tests that follow.
        UseBaselineMixing(false);
    }
}

// The reference engine's block loader, on which its renders rest.
TEST(ClipMajorFetchBlock, LoadsFromTheMissedFrameAndWritesBack)
{
    // A block covers a run of whole frames beginning at the frame that was missed, and start and
    // length are in bytes. It is kept while the wanted frame lies inside it and the key is the
    // same.
    TempDir dir;
    // 30000 frames of 4 bytes: 120000 bytes, more than one 100000-byte block.
    std::vector<int32_t> samples;
    for (int32_t i = 0; i < 30000; ++i) {
        // Channel 1 is the negative of channel 0, and the values repeat every 1000 frames, so the
        // expected bytes can be told from the frame number.
        samples.push_back(i % 1000);
        samples.push_back(-(i % 1000));
    }
    WriteFileBytes(dir.file("s.wav"), BuildPcmWav(2, 44100, 16, samples));
    WAVE_STREAM stream;
    ASSERT_TRUE(OpenWaveStream(dir.file("s.wav").c_str(), &stream));
    clip_major::FRAME_BLOCK block;
    // The caller provides the buffer; FetchBlock fills it but is given one of full size here.
    block.buffer.resize(clip_major::BLOCK_CAPACITY_BYTES);

    // The steps build on one another: each starts from the block the step before it left. Frame 10
    // loads bytes 40 to 100039, which are frames 10 to 25009. Frame 25010 then misses, and from
    // byte 100040 only 120000 - 100040 = 19960 bytes remain.
    struct STEP {
        const char* label;
        int32_t frame;
        int32_t key;
        bool result;
        int32_t start;   // expected afterwards
        int32_t length;
    } steps[] = {
        {"first fetch", 10, 3, true, 40, 100000},
        {"inside the block: kept", 25009, 3, true, 40, 100000},
        {"just past it: begins at the missed frame", 25010, 3, true, 100040, 19960},
        {"other key reloads", 25010, 4, true, 100040, 19960},
        {"last frame", 29999, 4, true, 100040, 19960},
        {"past the end: refused, unchanged", 30000, 4, false, 100040, 19960},
        {"negative: refused, unchanged", -1, 4, false, 100040, 19960},
        {"earlier frame reloads", 0, 4, true, 0, 100000},
    };
    for (const STEP& step : steps) {
        SCOPED_TRACE(step.label);
        EXPECT_EQ(clip_major::FetchBlock(&block, step.frame, step.key, &stream, false), step.result);
        EXPECT_EQ(block.start, step.start);
        EXPECT_EQ(block.length, step.length);
    }
    // Frame 25010's channel 0 is 10 (25010 mod 1000) at byte 0 of the block loaded from it.
    ASSERT_TRUE(clip_major::FetchBlock(&block, 25010, 4, &stream, false));
    EXPECT_EQ(block.buffer[0], 10);
    CloseWaveStream(&stream);

    // A block holding a frame count that does not fill the capacity takes whole frames only.
    clip_major::FRAME_BLOCK small;
    // A capacity of 10 bytes holds two frames of 4 bytes, so 8 bytes are loaded and the rest stays
    // unused. A split frame would shift the channels of what follows.
    small.capacity = 10;
    small.buffer.resize(10);
    ASSERT_TRUE(OpenWaveStream(dir.file("s.wav").c_str(), &stream));
    ASSERT_TRUE(clip_major::FetchBlock(&small, 0, 0, &stream, false));
    EXPECT_EQ(small.length, 8);
    CloseWaveStream(&stream);

    // Write back: a changed block reaches the file when another frame is fetched.
    WAVE_STREAM out;
    // The format, frame size and frame count are set before the stream is created, as the file is
    // laid out from them.
    out.format = Format(1, 8000, 16);
    out.frame_bytes = 2;
    out.frame_count = 60000;
    ASSERT_TRUE(CreateWaveStream(dir.file("out.wav").c_str(), &out));
    clip_major::FRAME_BLOCK ob;
    ob.buffer.resize(clip_major::BLOCK_CAPACITY_BYTES);
    ASSERT_TRUE(clip_major::FetchBlock(&ob, 5, -1, &out, true));
    // The block begins at the missed frame 5, so its first two bytes are that frame: 0x34 0x12 is
    // 0x1234, low byte first.
    ob.buffer[0] = 0x34;
    ob.buffer[1] = 0x12;
    // From frame 5 the block holds 100000 / 2 = 50000 frames, up to 50004. Frame 59000 is outside
    // it, so the changed block must be written before it is replaced.
    ASSERT_TRUE(clip_major::FetchBlock(&ob, 59000, -1, &out, true));
    CloseWaveStream(&out);
    const std::vector<uint8_t> file = ReadFileBytes(dir.file("out.wav"));
    EXPECT_EQ(OutSample(file, 1, 16, 5), 0x1234);
    // The frame just before the block must still be silent, which shows that the write went to the
    // right offset.
    EXPECT_EQ(OutSample(file, 1, 16, 4), 0);
}

// The result depends on the positions and lengths of the clips and on the rates of their slots.
// Clips without a usable slot or rate are left out, and the end is held between 0 and the largest
// int32_t.
TEST(ProjectEndMs, IsTheEndOfTheLatestClip)
{
    struct ROW {
        const char* label;
        std::function<void(TRACK_DATA_CLASS*)> build;
        int32_t expected;
    } rows[] = {
        {"no clips", [](TRACK_DATA_CLASS* m) { m->tracks.resize(3); }, 0},
        // 66150 frames at 44100 Hz = 1500 ms, plus 250
        {"one clip", [](TRACK_DATA_CLASS* m) { AddClip(m, 0, 250, 0, 0, 66150); }, 1750},
        {"latest over tracks, not the last added",
         [](TRACK_DATA_CLASS* m) {
             // The clip that ends last is added first and on an earlier track, so taking the last
             // clip or the last track would give 110 in place of 2000.
             AddClip(m, 0, 0, 1, 0, 16000);  // 8000 Hz: 2000 ms
             AddClip(m, 3, 100, 0, 0, 441);  // 110 ms
         },
         2000},
        {"invalid sources ignored",
         [](TRACK_DATA_CLASS* m) {
             AddClip(m, 0, 100, 0, 0, 441);
             AddClip(m, 0, 90000, 5, 0, 441);
             AddClip(m, 0, 90000, -1, 0, 441);
         },
         110},
        {"rate 0 ignored", [](TRACK_DATA_CLASS* m) { AddClip(m, 0, 5000, 2, 0, 100); }, 0},
        {"ends before 0 give 0", [](TRACK_DATA_CLASS* m) { AddClip(m, 0, -9000, 0, 0, 441); }, 0},
        {"clamped to int32",
         [](TRACK_DATA_CLASS* m) { AddClip(m, 0, std::numeric_limits<int32_t>::max(), 0, 0, 44100); },
         std::numeric_limits<int32_t>::max()},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        TRACK_DATA_CLASS model;
        // Slot 0 has 44100 Hz, slot 1 has 8000 Hz and slot 2 has rate 0; the rows refer to these
        // indexes. The path names no real file, since the end is worked out without opening the
        // sources.
        for (uint32_t rate : {44100u, 8000u, 0u}) {
            WAVE_ENTRY slot;
            slot.path = "/nowhere.wav";
            slot.format.sample_rate = rate;
            model.sources.push_back(slot);
        }
        row.build(&model);
        EXPECT_EQ(ProjectEndMs(model), row.expected);
    }
}

}  // namespace

namespace {

// Deeper sources mix at 16-bit precision: each renders byte for byte as its 16-bit twin, also
// at another rate, through an envelope, a swapped track and a mono mix.
TEST(Mixdown, DeeperSourcesRenderAsTheir16BitTwins)
{
    TempDir dir;
    std::vector<int32_t> samples;
    for (int32_t i = 0; i < 6000; ++i) {
        // Channel 0 jumps over the whole 16-bit range, and channel 1 is a loud smooth sine, so a
        // wrong scale or a swapped channel in the conversion shows at once.
        samples.push_back((i * 7919) % 65536 - 32768);
        samples.push_back(static_cast<int32_t>(std::lround(30000.0 * std::sin(i * 0.01))));
    }
    const std::string path = dir.file("src.wav");
    TRACK_DATA_CLASS model;
    WriteFileBytes(path, BuildPcmWav(2, 12000, 16, samples));
    // Reads the slot from the file, unlike the fixture's AddSource, which fills it by hand. The
    // format that the reader finds is part of this test.
    ASSERT_TRUE(model.AppendSource(path.c_str()));
    CLIP_ENTRY& faded = AddClip(&model, 0, 0, 0, 0, 6000);
    fixture::SetCurve(&faded.curve[0], {{0, 20}, {300, 180}, {500, 100}});
    AddClip(&model, 1, 120, 0, 1000, 3000);
    model.tracks[1].swap = 1;
    model.tracks[1].volume[1] = 0.7;
    const PCM_FORMAT outputs[] = {Format(2, 12000, 16), Format(1, 44100, 16), Format(2, 8000, 8)};
    std::vector<std::vector<uint8_t>> twins;
    for (const PCM_FORMAT& out : outputs) {
        // The 16-bit file is rendered first, in all three output formats, and these results are
        // what the deeper files are held against.
        ASSERT_TRUE(Mixdown(&model, dir.file("twin.wav").c_str(), out, 600, nullptr));
        twins.push_back(ReadFileBytes(dir.file("twin.wav")));
    }
    for (TWIN kind : {TWIN::PCM24, TWIN::PCM32, TWIN::FLOAT32}) {
        for (bool extensible : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + (extensible ? " extensible" : " plain"));
            // Each twin replaces the file at the same path and slot 0 is filled again, so the
            // clips keep their index and nothing in the project changes but the sample format.
            WriteFileBytes(path, BuildTwinWav(kind, 2, 12000, samples, extensible));
            ASSERT_TRUE(model.FillSource(0, path.c_str()));
            // The slot must name the real encoding, 3 for floating point or 1 for PCM, also when
            // the header is of the extensible kind and carries it in its subformat.
            EXPECT_EQ(model.sources[0].format.format_tag, kind == TWIN::FLOAT32 ? 3 : 1);
            EXPECT_EQ(model.sources[0].frame_count, 6000);
            for (size_t i = 0; i < std::size(outputs); ++i) {
                ASSERT_TRUE(Mixdown(&model, dir.file("deep.wav").c_str(), outputs[i], 600, nullptr));
                EXPECT_EQ(ReadFileBytes(dir.file("deep.wav")), twins[i]) << "output " << i;
            }
        }
    }
}

}  // namespace

// Runs of frames mixed from random places, also past the end and backwards, against a whole
// render: the same bytes, one thread or several, with the model changed after the object was made.
TEST(MixdownFrames, AnyRunEqualsThoseFramesOfTheWholeRender)
{
    const RANDOM_CASE cases[] = {
        {"16-bit stereo 44100", 2, 44100, 16, 21, 3000},
        {"16-bit mono 22050", 1, 22050, 16, 22, 3100},
        {"8-bit mono 8000", 1, 8000, 8, 23, 3000},
        {"8-bit stereo 11025", 2, 11025, 8, 24, 2900},
        {"16-bit stereo 48000", 2, 48000, 16, 25, 2800},
        {"8-bit stereo 32000", 2, 32000, 8, 26, 3000},
    };
    for (const RANDOM_CASE& rc : cases) {
        SCOPED_TRACE(rc.label);
        TempDir dir;
        TRACK_DATA_CLASS model;
        BuildRandomProject(&model, dir, rc.seed);
        const PCM_FORMAT format = Format(rc.channels, rc.rate, rc.bits);
        ASSERT_TRUE(Mixdown(&model, dir.file("out.wav").c_str(), format, rc.length_ms, nullptr));
        const std::vector<uint8_t> whole = ReadFileBytes(dir.file("out.wav"));
        const int64_t frames = OutputFrameCount(rc.length_ms, rc.rate);
        const int64_t fb = rc.channels * rc.bits / 8;
        // Holds for the odd data size too: no pad byte may be missing from or added to the size
        // worked out from frames. None of these formats and lengths needs one.
        ASSERT_EQ(whole.size(), static_cast<size_t>(44 + frames * fb));

        MIXDOWN_FRAMES mix(model, format, frames);
        ASSERT_TRUE(mix.ok());
        EXPECT_EQ(mix.format().block_align, fb);
        // What the object heard is fixed when it is made.
        for (TRACK_ENTRY& track : model.tracks) track.mute = 1;
        model.master_volume[0] = 0.0;

        std::mt19937 rng(rc.seed);
        auto uniform = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
        for (int run = 0; run < 24; ++run) {
            // Short runs as a player asks for them, long ones across the engine's blocks.
            const int64_t count = run % 3 == 0 ? uniform(70000, 140000) : uniform(0, 5000);
            // The starts are random, so a run may go back behind the one before it, and it may
            // begin up to 2000 frames past the end. Run 0 begins at the first frame.
            const int64_t first = run == 0 ? 0 : uniform(0, frames + 2000);
            const int32_t jobs = run % 4 == 1 ? 3 : (run % 4 == 3 ? 0 : 1);
            SCOPED_TRACE("first " + std::to_string(first) + " count " + std::to_string(count) + " jobs " +
                         std::to_string(jobs));
            // One byte more than the run needs, to show a write past its end. The fill also
            // differs from silence in both widths, so a part left unwritten does not pass for it.
            std::vector<uint8_t> got(static_cast<size_t>(count * fb) + 1, 0x5a);
            ASSERT_TRUE(mix.MixFrames(first, count, got.data(), jobs));
            EXPECT_EQ(got.back(), 0x5a) << "written past the run";
            size_t differing = 0;
            for (int64_t i = 0; i < count * fb; ++i) {
                const int64_t at = first * fb + i;
                // Past the last frame the expected bytes are silence in the format's own terms,
                // 128 for 8-bit and 0 for 16-bit, in place of bytes from the file.
                const uint8_t want = at < frames * fb ? whole[static_cast<size_t>(44 + at)] : (rc.bits == 8 ? 128 : 0);
                differing += got[static_cast<size_t>(i)] != want;
            }
            EXPECT_EQ(differing, 0u);
        }
    }
}

// The object cannot return a result when it is made, so a refused format shows through ok().
// Negative arguments to MixFrames are refused on each call and leave the object usable.
TEST(MixdownFrames, RefusesWhatMixdownRefuses)
{
    TRACK_DATA_CLASS model;
    uint8_t byte = 0;
    EXPECT_FALSE(MIXDOWN_FRAMES(model, Format(3, 44100, 16), 100).ok());
    EXPECT_FALSE(MIXDOWN_FRAMES(model, Format(2, 44100, 24), 100).ok());
    EXPECT_FALSE(MIXDOWN_FRAMES(model, Format(2, 0, 16), 100).ok());
    MIXDOWN_FRAMES mix(model, Format(1, 8000, 8), 100);
    ASSERT_TRUE(mix.ok());
    EXPECT_FALSE(mix.MixFrames(-1, 1, &byte));
    EXPECT_FALSE(mix.MixFrames(0, -1, &byte));
    // 99 is the last of the 100 frames. The model is empty, so the byte turns from 0 into 128, the
    // 8-bit silence, which shows that it was written.
    EXPECT_TRUE(mix.MixFrames(99, 1, &byte));
    EXPECT_EQ(byte, 128);
}
