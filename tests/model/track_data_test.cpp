/*
 * Checks TRACK_DATA_CLASS mostly against WAV files whose frames carry their own index, so that
 * each overview place can be traced to the source frame it came from. WriteStairWav writes such a
 * file, AppendSource or FillSource loads it into a slot, and StairAt decodes the overview bytes.
 * The tests of clips and gains need no files: they set slot and curve fields by hand. The last
 * test shares two static variables with the replaced operator new: it arms a countdown, runs one
 * operation and compares what Describe gives before and after.
 */
#include "model/track_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "model/envelope.h"
#include "support/wav_builder.h"

// Allocation failure on demand: with a countdown of n the (n + 1)th allocation from here on
// throws, once. Negative means never.
static int g_allocations_before_failure = -1;
// Set only by the forced failure. The test clears it before each run and reads it afterwards to
// learn whether the countdown was reached.
static bool g_allocation_failed = false;

// Replaces the allocator for the whole test program, so allocations inside the standard library
// count too. With a countdown of 2, two allocations pass and bring it to 0, and the third throws.
void* operator new(std::size_t size)
{
    if (g_allocations_before_failure == 0) {
        // Disarmed before the throw, so that the code handling the failure can allocate again.
        g_allocations_before_failure = -1;
        g_allocation_failed = true;
        throw std::bad_alloc();
    }
    if (g_allocations_before_failure > 0) --g_allocations_before_failure;
    // malloc(0) may return null, which would look like exhausted memory; asking for at least one
    // byte avoids that.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

// GCC 12 takes the replaced pair for a mismatch once both are inlined into one caller.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
// The sized form must be replaced along with the plain one, since both can receive memory that
// came from malloc above.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// The little-endian bytes of i, cut to the frame size: every frame names its own index, so the
// overview shows which source frames it took.
void PutStair(uint8_t* frame, int32_t frame_bytes, uint32_t i)
{
    // A frame narrower than four bytes keeps only the low part of the index: in a one-byte frame,
    // 300 is stored as 44. Bytes past the fourth are zero.
    for (int32_t b = 0; b < frame_bytes; ++b)
        frame[b] = b < 4 ? static_cast<uint8_t>(i >> (8 * b)) : 0;
}

// A PCM file of `frames` staircase frames, streamed so that long sources need no big buffer.
void WriteStairWav(const std::string& path, uint16_t channels, uint32_t rate, uint16_t bits,
                   uint32_t frames)
{
    // Divides first, so this holds only for sample widths of whole bytes: 24-bit mono gives 3,
    // 16-bit stereo 4.
    const int32_t frame_bytes = bits / 8 * channels;
    const uint64_t data_bytes = static_cast<uint64_t>(frames) * frame_bytes;
    // The data chunk gets its declared size but no content; the frames are streamed after the
    // header.
    std::vector<uint8_t> header =
        BuildRiff({{"fmt ", FmtBytes(1, channels, rate, bits)},
                   {"data", {}, static_cast<int64_t>(data_bytes)}});
    // A RIFF size leaves out its own first 8 bytes but includes the pad byte. With a 44-byte
    // header and 5 data bytes it is 36 + 5 + 1 = 42. It is patched in because the header was built
    // without the frames.
    const uint32_t riff_size =
        static_cast<uint32_t>(header.size() - 8 + data_bytes + data_bytes % 2);
    for (int b = 0; b < 4; ++b) header[4 + b] = static_cast<uint8_t>(riff_size >> (8 * b));

    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(header.data(), 1, header.size(), f);
    std::vector<uint8_t> block(static_cast<size_t>(frame_bytes) * 65536);
    // Goes block by block: 441000 frames take six full blocks of 65536 and a last one of 47784.
    // The index passed on is done + k, so the staircase runs on across block borders.
    for (uint32_t done = 0; done < frames;) {
        const uint32_t n = frames - done < 65536 ? frames - done : 65536;
        for (uint32_t k = 0; k < n; ++k)
            PutStair(&block[static_cast<size_t>(k) * frame_bytes], frame_bytes, done + k);
        std::fwrite(block.data(), 1, static_cast<size_t>(n) * frame_bytes, f);
        done += n;
    }
    // RIFF chunks are padded to an even length; the pad byte is not part of the declared data
    // size.
    if (data_bytes % 2) std::fputc(0, f);
    std::fclose(f);
}

// Reverses PutStair for place k. Narrow frames give back only the low bits of the index, so
// callers must mask what they compare with. Nothing checks k against the overview's length.
uint32_t StairAt(const std::vector<uint8_t>& overview, int32_t frame_bytes, int32_t k)
{
    uint32_t v = 0;
    for (int32_t b = 0; b < frame_bytes && b < 4; ++b)
        v |= static_cast<uint32_t>(overview[static_cast<size_t>(k) * frame_bytes + b]) << (8 * b);
    return v;
}

// Units are mixed: pos_ms is in milliseconds, while length and first_frame count source frames.
// The curves keep their default values.
CLIP_ENTRY Clip(int32_t pos_ms, int32_t source, uint32_t length, int32_t first_frame = 0)
{
    CLIP_ENTRY c;
    c.pos_ms = pos_ms;
    c.source = source;
    c.length = length;
    c.first_frame = first_frame;
    return c;
}

// Used both for a slot appended without a path and for one emptied after use, so the two must look
// alike.
void ExpectEmptySlot(const WAVE_ENTRY& s)
{
    EXPECT_TRUE(s.path.empty());
    EXPECT_EQ(s.format.format_tag, 0);
    EXPECT_EQ(s.format.channels, 0);
    EXPECT_EQ(s.format.sample_rate, 0u);
    EXPECT_EQ(s.format.bits_per_sample, 0);
    EXPECT_EQ(s.frame_count, 0);
    EXPECT_EQ(s.length_ms, 0);
    EXPECT_EQ(s.overview_step, 0);
    EXPECT_EQ(s.overview_size, 0);
    EXPECT_TRUE(s.overview.empty());
}

// The target size is frame bytes × length_ms / dt, held to bf, and the step is data bytes / size,
// rounded up. For 10 s of stereo, 4 × 10000 / 10 = 4000 bytes and 1764000 / 4000 = 441. For 10
// minutes the target of 240000 is cut to 100000, and 105840000 / 100000 = 1058.4 becomes 1059.
// Five frames at 8000 Hz last 0 ms, which leaves no overview.
TEST(Overview, SizesAndStepsFromFiles)
{
    struct Row {
        const char* label;
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
        uint32_t frames;
        int32_t dt;
        int32_t bf;
        int32_t length_ms;
        int32_t size;    // overview_size; 0 with no overview
        int32_t step;
        int32_t places;  // overview frame places to check (the last one is never filled)
        uint32_t last;   // source frame held by the last place that lies inside the source
    };
    const Row rows[] = {
        {"10 s 16-bit stereo", 2, 44100, 16, 441000, 10, 100000, 10000, 4000, 441, 999, 440118},
        // Places past 26460000 / 1059 = 24985.8 lie beyond the data: 24985 × 1059 = 26459115.
        {"10 min 16-bit stereo", 2, 44100, 16, 26460000, 10, 100000, 600000, 100000, 1059, 24999,
         26459115},
        {"8-bit mono whole copy", 1, 1000, 8, 1000, 1, 100000, 1000, 1000, 1, 1000, 999},
        {"5 frames at 8000 Hz", 1, 8000, 16, 5, 10, 100000, 0, 0, 0, 0, 0},
        {"dt 0", 2, 44100, 16, 441000, 0, 100000, 10000, 0, 0, 0, 0},
        {"bf 0", 2, 44100, 16, 441000, 10, 0, 10000, 0, 0, 0, 0},
        // Target 3 × 1000 / 10 = 300 bytes, step 441: 99 places filled, the last from 98 × 441.
        {"24-bit mono", 1, 44100, 24, 44100, 10, 100000, 1000, 300, 441, 99, 43218},
    };
    TempDir dir;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        const std::string path = dir.file("stair.wav");
        WriteStairWav(path, r.channels, r.rate, r.bits, r.frames);
        TRACK_DATA_CLASS model;
        model.display_interval_ms = r.dt;
        model.overview_limit_bytes = r.bf;
        ASSERT_TRUE(model.AppendSource(path.c_str()));
        const WAVE_ENTRY& s = model.sources[0];
        const int32_t frame_bytes = r.bits / 8 * r.channels;
        // Four-byte frames are handled apart because shifting a 32-bit value by 32 is undefined.
        // For one-byte frames the mask is 255, so place 999 is expected to hold 231.
        const uint32_t mask = frame_bytes >= 4 ? 0xFFFFFFFFu : (1u << (8 * frame_bytes)) - 1;
        EXPECT_EQ(s.path, path);
        EXPECT_EQ(s.format.channels, r.channels);
        EXPECT_EQ(s.format.sample_rate, r.rate);
        EXPECT_EQ(s.frame_count, static_cast<int32_t>(r.frames));
        EXPECT_EQ(s.length_ms, r.length_ms);
        EXPECT_EQ(s.overview_size, r.size);
        EXPECT_EQ(s.overview_step, r.step);
        ASSERT_EQ(s.overview.size(), static_cast<size_t>(r.size));
        if (r.places == 0) continue;
        ASSERT_LE(static_cast<size_t>(r.places) * frame_bytes, s.overview.size());
        uint32_t last_seen = 0;
        for (int32_t k = 0; k < r.places; ++k) {
            const uint64_t source_frame = static_cast<uint64_t>(k) * r.step;
            // In the 10 min row place 24986 would need frame 26460174, past the end, so the loop
            // stops there although more places exist.
            if (source_frame >= r.frames) break;
            ASSERT_EQ(StairAt(s.overview, frame_bytes, k), source_frame & mask) << "place " << k;
            last_seen = static_cast<uint32_t>(source_frame);
        }
        // Shows how far the loop really got; without it, a step too large would end the loop early
        // and still pass.
        EXPECT_EQ(last_seen, r.last);
    }
}

// RebuildOverview works out its target from the model's settings, whereas BuildOverview is given
// the target in bytes.
TEST(Overview, RebuildFollowsTheSettings)
{
    TempDir dir;
    const std::string path = dir.file("a.wav");
    WriteStairWav(path, 2, 44100, 16, 441000);
    TRACK_DATA_CLASS model;
    ASSERT_TRUE(model.AppendSource(path.c_str()));
    // A copy, not a reference, so that later rebuilds can be compared with the first bytes.
    const std::vector<uint8_t> built = model.sources[0].overview;
    ASSERT_EQ(built.size(), 4000u);

    // With no interval an existing overview stays, and a newly loaded source gets none.
    model.display_interval_ms = 0;
    model.RebuildOverview(0);
    EXPECT_EQ(model.sources[0].overview, built);
    EXPECT_EQ(model.sources[0].overview_step, 441);
    ASSERT_TRUE(model.AppendSource(path.c_str()));
    EXPECT_TRUE(model.sources[1].overview.empty());

    // 4 × 10000 / 20 = 2000 bytes; 1764000 / 2000 = 882.
    model.display_interval_ms = 20;
    model.RebuildOverview(0);
    EXPECT_EQ(model.sources[0].overview_size, 2000);
    EXPECT_EQ(model.sources[0].overview_step, 882);
    // Place 3 must now hold frame 2646, where the old step of 441 would have left 1323. This shows
    // the bytes were read again, not just the step changed.
    EXPECT_EQ(StairAt(model.sources[0].overview, 4, 3), 3u * 882u);

    // A target of 0 or less changes nothing.
    const std::vector<uint8_t> kept = model.sources[0].overview;
    EXPECT_FALSE(model.BuildOverview(0, 0));
    EXPECT_FALSE(model.BuildOverview(0, -5));
    EXPECT_EQ(model.sources[0].overview, kept);
    EXPECT_EQ(model.sources[0].overview_size, 2000);

    // Once the file is gone a rebuild leaves no overview; the slot keeps its path and counts.
    std::remove(path.c_str());
    // The target is valid, so the false result comes from the missing file alone.
    EXPECT_FALSE(model.BuildOverview(0, 4000));
    EXPECT_TRUE(model.sources[0].overview.empty());
    EXPECT_EQ(model.sources[0].overview_size, 0);
    EXPECT_EQ(model.sources[0].frame_count, 441000);
}

// A project file stores the format and frame count; the WAV file may have changed since.
// However the two disagree, the overview buffer is never overrun.
TEST(Overview, StoredFormatDisagreeingWithTheFile)
{
    TempDir dir;
    const std::string path = dir.file("changed.wav");
    WriteStairWav(path, 2, 8000, 16, 1000);  // 4000 bytes of data
    TRACK_DATA_CLASS model;
    model.AppendSource(nullptr);
    // The reference points into the slot list, so no slot may be added while it is in use.
    WAVE_ENTRY& s = model.sources[0];
    // The fields are set by hand because FillSource would read the true format from the file and
    // hide the disagreement.
    s.path = path;
    s.format.format_tag = 1;
    s.format.channels = 1;
    s.format.sample_rate = 8000;
    s.format.bits_per_sample = 8;
    s.frame_count = 1000;  // 1000 bytes as the slot sees it
    s.length_ms = 125;
    EXPECT_TRUE(model.BuildOverview(0, 1000));
    EXPECT_EQ(s.overview_size, 1000);
    EXPECT_EQ(s.overview_step, 1);
    ASSERT_EQ(s.overview.size(), 1000u);
    // The file's real frames have 4 bytes, so the 1000 bytes copied hold 250 of them. Place 249
    // covers bytes 996 to 999, the very end of the buffer.
    EXPECT_EQ(StairAt(s.overview, 4, 249), 249u);
}

TEST(TrackData, EmptyModelRefusesEveryIndex)
{
    TempDir dir;
    const std::string path = dir.file("a.wav");
    WriteStairWav(path, 1, 8000, 8, 100);
    TRACK_DATA_CLASS model;
    const CLIP_ENTRY clip = Clip(0, 0, 10);
    // With no tracks and no slots, index 0 is as much out of range as -1 and 1.
    for (int32_t i : {-1, 0, 1}) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(model.AddClip(i, &clip));
        EXPECT_FALSE(model.RemoveClip(i, 0));
        EXPECT_FALSE(model.FillSource(i, path.c_str()));
        EXPECT_FALSE(model.BuildOverview(i, 100));
        // A clip that cannot be found has the neutral gain 1.0, so a caller can multiply by it
        // without checking first.
        EXPECT_EQ(model.ClipGain(i, 0, 0, 0), 1.0);
        model.ResetClipVolume(i, 0);
        model.RebuildOverview(i);
    }
    EXPECT_EQ(model.track_count(), 0);
    EXPECT_EQ(model.source_count(), 0);

    // A track without clips refuses clip indexes; a track out of range and a null record
    // refuse AddClip.
    ASSERT_TRUE(model.AddTrack());
    EXPECT_FALSE(model.RemoveClip(0, 0));
    EXPECT_FALSE(model.RemoveClip(0, -1));
    EXPECT_EQ(model.ClipGain(0, 0, 0, 0), 1.0);
    EXPECT_FALSE(model.AddClip(1, &clip));
    EXPECT_FALSE(model.AddClip(0, nullptr));
    EXPECT_EQ(model.tracks[0].clip_count(), 0);
}

TEST(TrackData, ResetKeepsOverviewSettings)
{
    // Each value is moved off its reset value beforehand, except master_volume[1], so a field the
    // reset forgot would show.
    TRACK_DATA_CLASS model;
    model.display_interval_ms = 3;
    model.overview_limit_bytes = 77;
    ASSERT_TRUE(model.AddTrack());
    model.AppendSource(nullptr);
    model.master_volume[0] = 2.0;
    model.master_volume[2] = 0.5;
    model.sel_track = 0;
    model.sel_clip = 4;
    model.sel_source = 0;
    model.sel_first = 10;
    model.sel_count = 20;
    model.ResetProject();
    EXPECT_EQ(model.track_count(), 0);
    EXPECT_EQ(model.source_count(), 0);
    EXPECT_EQ(model.master_volume[0], 1.0);
    EXPECT_EQ(model.master_volume[1], 1.0);
    EXPECT_EQ(model.master_volume[2], 0.0);
    // Track and source go back to -1, since 0 would select the first entry; the clip index goes
    // back to 0.
    EXPECT_EQ(model.sel_track, -1);
    EXPECT_EQ(model.sel_clip, 0);
    EXPECT_EQ(model.sel_source, -1);
    EXPECT_EQ(model.sel_first, 0);
    EXPECT_EQ(model.sel_count, 0);
    EXPECT_EQ(model.display_interval_ms, 3);
    EXPECT_EQ(model.overview_limit_bytes, 77);
}

TEST(TrackData, TrackEndCountsOnlyValidSources)
{
    TRACK_DATA_CLASS model;
    ASSERT_TRUE(model.AddTrack());
    ASSERT_TRUE(model.AddTrack());
    model.AppendSource(nullptr);
    model.AppendSource(nullptr);
    // The slots have no path or frames. A sample rate alone is enough to turn a clip's length into
    // milliseconds.
    model.sources[0].format.sample_rate = 44100;
    model.sources[1].format.sample_rate = 8000;

    // Clips whose sources are out of range count for nothing, however late they sit.
    const CLIP_ENTRY negative = Clip(90000, -1, 44100);
    const CLIP_ENTRY past_slots = Clip(90000, 2, 44100);
    ASSERT_TRUE(model.AddClip(0, &negative));
    ASSERT_TRUE(model.AddClip(0, &past_slots));
    EXPECT_EQ(model.tracks[0].end_ms, 0);

    // 1000 + 44100 frames at 44100 Hz = 2000; 500 + 16000 frames at 8000 Hz = 2500; the
    // largest wins whatever the order of the clips.
    CLIP_ENTRY late = Clip(500, 1, 16000);
    CLIP_ENTRY early = Clip(1000, 0, 44100);
    ASSERT_TRUE(model.AddClip(0, &late));
    ASSERT_TRUE(model.AddClip(0, &early));
    EXPECT_EQ(model.tracks[0].end_ms, 2500);
    EXPECT_EQ(model.tracks[1].end_ms, 0);

    // Removing leaves end_ms alone until the next AddClip.
    ASSERT_TRUE(model.RemoveClip(0, 2));
    EXPECT_EQ(model.tracks[0].end_ms, 2500);
    // Ends at 10 ms. The expected 2000 comes from the clip at 1000 ms, which shows that AddClip
    // goes over all clips again and can also lower end_ms.
    CLIP_ENTRY tiny = Clip(0, 0, 441);
    ASSERT_TRUE(model.AddClip(0, &tiny));
    EXPECT_EQ(model.tracks[0].end_ms, 2000);

    // A position near the top of the range (from a file) holds the end at the largest value.
    CLIP_ENTRY top = Clip(std::numeric_limits<int32_t>::max() - 10, 0, 44100);
    // The clip lasts 1000 ms but starts 10 below the largest value, so a plain 32-bit sum would
    // overflow.
    ASSERT_TRUE(model.AddClip(1, &top));
    EXPECT_EQ(model.tracks[1].end_ms, std::numeric_limits<int32_t>::max());
}

TEST(TrackData, RemoveClipKeepsOrder)
{
    TRACK_DATA_CLASS model;
    ASSERT_TRUE(model.AddTrack());
    model.AppendSource(nullptr);
    model.sources[0].format.sample_rate = 1000;
    for (int32_t pos : {10, 20, 30, 40}) {
        CLIP_ENTRY c = Clip(pos, 0, 5);
        ASSERT_TRUE(model.AddClip(0, &c));
    }
    // Reads the clips anew at each call, so one lambda serves after every removal.
    const auto positions = [&model] {
        std::vector<int32_t> p;
        for (const CLIP_ENTRY& c : model.tracks[0].clips) p.push_back(c.pos_ms);
        return p;
    };
    // Four clips have indexes 0 to 3, so 4 is the first one refused.
    EXPECT_FALSE(model.RemoveClip(0, 4));
    ASSERT_TRUE(model.RemoveClip(0, 1));
    EXPECT_EQ(positions(), (std::vector<int32_t>{10, 30, 40}));
    // Indexes close up after each removal: 2 now means the clip at 40, and then 0 the clip at 10.
    ASSERT_TRUE(model.RemoveClip(0, 2));
    ASSERT_TRUE(model.RemoveClip(0, 0));
    EXPECT_EQ(positions(), (std::vector<int32_t>{30}));
    ASSERT_TRUE(model.RemoveClip(0, 0));
    EXPECT_EQ(model.tracks[0].clip_count(), 0);
    EXPECT_EQ(model.tracks[0].end_ms, 45);  // 40 + 5 frames at 1000 Hz, from the last AddClip
}

TEST(TrackData, AddClipResetsEnvelopesOnly)
{
    TRACK_DATA_CLASS model;
    ASSERT_TRUE(model.AddTrack());
    // Source 7 does not exist. AddClip stores the number as it is, and the clip merely adds
    // nothing to end_ms.
    CLIP_ENTRY c = Clip(1234, 7, 999, 55);
    for (VOLUME_CURVE& curve : c.curve) {
        curve.count = 3;
        curve.points[0] = {0, 20};
        curve.points[1] = {100, 300};
        curve.points[2] = {500, 40};
    }
    c.reserved = 0.75;
    ASSERT_TRUE(model.AddClip(0, &c));
    const CLIP_ENTRY& added = model.tracks[0].clips[0];
    for (const VOLUME_CURVE& curve : added.curve) {
        // The reset curve is flat: two points at level 100, from position 0 to 500, whatever the
        // clip's length.
        EXPECT_EQ(curve.count, 2);
        EXPECT_EQ(curve.points[0].pos, 0);
        EXPECT_EQ(curve.points[0].level, 100);
        EXPECT_EQ(curve.points[1].pos, 500);
        EXPECT_EQ(curve.points[1].level, 100);
    }
    // Besides the curves, reserved goes back to 0 too; every other field checked here is copied
    // unchanged.
    EXPECT_EQ(added.reserved, 0.0);
    EXPECT_EQ(added.pos_ms, 1234);
    EXPECT_EQ(added.source, 7);
    EXPECT_EQ(added.first_frame, 55);
    EXPECT_EQ(added.length, 999u);
    // The caller's record is a copy source only.
    EXPECT_EQ(c.curve[0].count, 3);
}

TEST(TrackData, ClipGainPicksTheChannelsCurve)
{
    TRACK_DATA_CLASS model;
    ASSERT_TRUE(model.AddTrack());
    CLIP_ENTRY c = Clip(0, 0, 1000, 100);
    ASSERT_TRUE(model.AddClip(0, &c));
    // A reference into the track's clip list, good only while no clip is added or removed.
    CLIP_ENTRY& clip = model.tracks[0].clips[0];
    // Curve 0 rises from 0 to 100 and curve 1 falls from 100 to 0, so a swap of the channels would
    // show at any x but the middle.
    clip.curve[0] = VOLUME_CURVE{};
    clip.curve[0].count = 2;
    clip.curve[0].points[0] = {0, 0};
    clip.curve[0].points[1] = {500, 100};
    clip.curve[1].points[0].level = 100;
    clip.curve[1].points[1].level = 0;

    // Frame 600 is offset 500 into the clip: x 250, halfway along both ramps.
    EXPECT_DOUBLE_EQ(model.ClipGain(0, 0, 600, 0), 0.5);
    // Frame 350 is offset 250 of 1000, and 250 × 500 / 1000 = 125. A quarter of the way, the
    // rising curve is at level 25 and the falling one at 75; the gain is level / 100.
    EXPECT_DOUBLE_EQ(model.ClipGain(0, 0, 350, 0), 0.25);  // x 125
    EXPECT_DOUBLE_EQ(model.ClipGain(0, 0, 350, 1), 0.75);
    // Only channels 0 and 1 have a curve; other channels and a clip index out of range get the
    // neutral gain.
    EXPECT_EQ(model.ClipGain(0, 0, 600, 2), 1.0);
    EXPECT_EQ(model.ClipGain(0, 0, 600, -1), 1.0);
    EXPECT_EQ(model.ClipGain(0, 1, 600, 0), 1.0);

    model.ResetClipVolume(0, 0);
    // Takes in frames outside the clip as well: it covers frames 100 to 1099, so 0 lies before it
    // and 5000 after it.
    for (int64_t frame : {0, 100, 600, 1099, 5000}) EXPECT_EQ(model.ClipGain(0, 0, frame, 0), 1.0);
}

TEST(TrackData, FillSourceEmptiesAndRefills)
{
    TempDir dir;
    const std::string a = dir.file("a.wav");
    const std::string b = dir.file("b.wav");
    WriteStairWav(a, 2, 44100, 16, 441000);
    WriteStairWav(b, 1, 8000, 8, 16000);
    TRACK_DATA_CLASS model;
    ASSERT_TRUE(model.AppendSource(a.c_str()));
    // Returns false and yet adds an empty slot, so here false does not mean that nothing changed.
    EXPECT_FALSE(model.AppendSource(nullptr));
    ASSERT_EQ(model.source_count(), 2);
    ExpectEmptySlot(model.sources[1]);
    ASSERT_FALSE(model.sources[0].overview.empty());

    // Refilling replaces everything: 16000 frames at 8000 Hz; 1 × 2000 / 10 = 200 bytes,
    // 16000 / 200 = 80 frames a step.
    ASSERT_TRUE(model.FillSource(0, b.c_str()));
    EXPECT_EQ(model.sources[0].path, b);
    EXPECT_EQ(model.sources[0].format.channels, 1);
    EXPECT_EQ(model.sources[0].frame_count, 16000);
    EXPECT_EQ(model.sources[0].length_ms, 2000);
    EXPECT_EQ(model.sources[0].overview_size, 200);
    EXPECT_EQ(model.sources[0].overview_step, 80);

    EXPECT_FALSE(model.FillSource(0, nullptr));
    ExpectEmptySlot(model.sources[0]);
    // An index just past the end is refused; FillSource never adds a slot.
    EXPECT_FALSE(model.FillSource(2, b.c_str()));
    EXPECT_EQ(model.source_count(), 2);

    // A file that cannot be read still fills the slot's path; it just has nothing in it.
    const std::string missing = dir.file("missing.wav");
    // True says only that the slot took the path. Whether it holds any sound shows in frame_count.
    EXPECT_TRUE(model.FillSource(1, missing.c_str()));
    EXPECT_EQ(model.sources[1].path, missing);
    EXPECT_EQ(model.sources[1].frame_count, 0);
    EXPECT_EQ(model.sources[1].length_ms, 0);
    EXPECT_TRUE(model.sources[1].overview.empty());
}

// A frame has channels × bits / 8 bytes, multiplied before dividing: 2 × 12 / 8 = 3, where
// dividing first would give 2 and 1500 frames. A leftover part is dropped, as in 4003 / 4 = 1000.
// When the frame size comes to 0 the count must be 0, without a division by zero.
TEST(TrackData, FrameCountFromDataSize)
{
    struct Row {
        const char* label;
        uint16_t channels;
        uint16_t bits;
        uint32_t data_bytes;
        int32_t frame_count;
    };
    const Row rows[] = {
        {"16-bit stereo, partial frame dropped", 2, 16, 4003, 1000},
        {"8-bit mono", 1, 8, 777, 777},
        {"24-bit stereo", 2, 24, 6000, 1000},
        {"12-bit stereo counts 2 × 12 / 8 = 3 bytes", 2, 12, 3000, 1000},
        {"4-bit mono has no whole byte", 1, 4, 500, 0},
        {"no channels", 0, 16, 500, 0},
    };
    TempDir dir;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        const std::string path = dir.file("f.wav");
        WriteFileBytes(path, BuildRiff({{"fmt ", FmtBytes(1, r.channels, 1000, r.bits)},
                                        {"data", std::vector<uint8_t>(r.data_bytes, 0x80)}}));
        TRACK_DATA_CLASS model;
        ASSERT_TRUE(model.AppendSource(path.c_str()));
        EXPECT_EQ(model.sources[0].frame_count, r.frame_count);
        EXPECT_EQ(model.sources[0].length_ms, r.frame_count);  // 1000 Hz: one frame a ms
    }
}

// What a failed operation must leave as it was.
std::string Describe(const TRACK_DATA_CLASS& m)
{
    // Building this string allocates, so call it only while the countdown is off.
    std::string d;
    for (const TRACK_ENTRY& t : m.tracks) {
        d += "T" + std::to_string(t.end_ms);
        for (const CLIP_ENTRY& c : t.clips) d += "c" + std::to_string(c.pos_ms);
    }
    for (const WAVE_ENTRY& s : m.sources) {
        d += "S" + s.path + "/" + std::to_string(s.frame_count) + "/" +
             std::to_string(s.overview_size) + "/" + std::to_string(s.overview_step) + "/" +
             std::to_string(s.overview.size());
        // The bytes go in as well, so an overview rewritten at the same size still counts as a
        // change.
        for (uint8_t b : s.overview) d += static_cast<char>(b);
    }
    return d;
}

TEST(TrackData, RunningOutOfMemoryChangesNothing)
{
    TempDir dir;
    const std::string a = dir.file("a.wav");
    const std::string b = dir.file("b.wav");
    WriteStairWav(a, 2, 44100, 16, 44100);
    WriteStairWav(b, 1, 8000, 8, 8000);
    struct Op {
        const char* label;
        // A plain function pointer suffices since the lambdas capture nothing, and calling through
        // it adds no allocation to the count.
        bool (*run)(TRACK_DATA_CLASS&, const std::string&);
    };
    const Op ops[] = {
        {"AddTrack", [](TRACK_DATA_CLASS& m, const std::string&) { return m.AddTrack(); }},
        {"AddClip",
         [](TRACK_DATA_CLASS& m, const std::string&) {
             // Would move end_ms from 2 to 6000, so a clip half added shows in the track's end as
             // well as in its list.
             const CLIP_ENTRY c = Clip(5000, 0, 44100);
             return m.AddClip(0, &c);
         }},
        {"AppendSource",
         [](TRACK_DATA_CLASS& m, const std::string& path) { return m.AppendSource(path.c_str()); }},
        {"FillSource",
         [](TRACK_DATA_CLASS& m, const std::string& path) { return m.FillSource(0, path.c_str()); }},
        {"BuildOverview",
         [](TRACK_DATA_CLASS& m, const std::string&) { return m.BuildOverview(0, 1000); }},
    };
    for (const Op& op : ops) {
        // Fail the first allocation, then the second, and so on, until the operation succeeds.
        for (int n = 0;; ++n) {
            SCOPED_TRACE(std::string(op.label) + ", allocation " + std::to_string(n));
            // A fresh model for each n, so that one failed attempt cannot affect the next.
            TRACK_DATA_CLASS model;
            ASSERT_TRUE(model.AddTrack());
            ASSERT_TRUE(model.AppendSource(a.c_str()));
            const CLIP_ENTRY first = Clip(0, 0, 100);
            ASSERT_TRUE(model.AddClip(0, &first));
            const std::string before = Describe(model);
            g_allocation_failed = false;
            // Armed last: the trace text, the setup and the first description all allocate and
            // would use up the countdown.
            g_allocations_before_failure = n;
            const bool done = op.run(model, b);
            // Disarmed at once, because an operation with fewer allocations than n leaves the
            // countdown running and the checks below allocate too.
            g_allocations_before_failure = -1;
            // No forced failure means the operation got through with at most n allocations, so
            // every point of failure has been tried.
            if (!g_allocation_failed) {
                EXPECT_TRUE(done);
                break;
            }
            // An operation may still report success after a failed allocation, and then it may
            // have changed the model. Only a false result promises an unchanged one.
            if (!done) {
                EXPECT_EQ(Describe(model), before);
            }
            // Ends the search if an operation keeps reaching the countdown, as the loop has no
            // limit of its own.
            ASSERT_LT(n, 100);
        }
    }
}

}  // namespace
