/*
 * Checks saving and loading of project files from both ends: models built in code are written and
 * read back, and files laid out or damaged byte by byte are handed to the reader. The fixture
 * supplies a temporary folder, a model and two views; BuildSample fills them with odd values, and
 * BuildLive makes a second state that a refused load must leave untouched. SameModel and SameView
 * compare field by field, while byte comparisons pin the layout itself. That layout is two 40-byte
 * views, five selections and the slot count, then the slots, three master volumes, the track
 * count, and each track followed by its own clips. Later tests cover failed saves, path encoding
 * and record sizes.
 */
#include "project/project_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "model/track_data.h"
#include "model/view_scale.h"
#include "support/wav_builder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Stores v low byte first whatever the host's byte order, so 0x12345678 becomes 78 56 34 12. The
// vector must already reach at + 4, because operator[] neither grows it nor checks the index.
void Poke32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void Poke16(Bytes& b, size_t at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Poke64(Bytes& b, size_t at, uint64_t v)
{
    for (int i = 0; i < 8; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// IEEE 754 bit patterns, so the hand-built file does not go through the code under test.
constexpr uint64_t F64_0_05 = 0x3FA999999999999AULL;
// A power of two has an empty fraction, so only the exponent shows: 0.125 is 2^-3, and 1023 - 3 =
// 1020 = 0x3FC.
constexpr uint64_t F64_0_125 = 0x3FC0000000000000ULL;
constexpr uint64_t F64_0_25 = 0x3FD0000000000000ULL;
constexpr uint64_t F64_0_5 = 0x3FE0000000000000ULL;
constexpr uint64_t F64_1 = 0x3FF0000000000000ULL;
constexpr uint64_t F64_2 = 0x4000000000000000ULL;
// The sign bit turns 0x3FF into 0xBFF, and the top fraction bit adds the half: -(1 + 0.5).
constexpr uint64_t F64_MINUS_1_5 = 0xBFF8000000000000ULL;

// Frame i holds i (8-bit: i mod 256) on channel 0 and i + 1000 on channel 1, so a wrong frame
// shows up as a wrong number.
std::string WriteStairWav(const TempDir& dir, const std::string& name, uint16_t channels,
                          uint32_t rate, uint16_t bits, int frames)
{
    // Samples are interleaved, with all channels of frame i before frame i + 1. At 8 bits the
    // second channel is offset by 64 rather than 1000 and values wrap, so frame 400 of a mono file
    // holds 400 - 256 = 144.
    std::vector<int32_t> samples;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples.push_back(bits == 8 ? (i + 64 * c) & 0xFF : i + 1000 * c);
    const std::string path = dir.file(name);
    WriteFileBytes(path, BuildPcmWav(channels, rate, bits, samples));
    return path;
}

// The parameters follow the order of the stored record, whose fields start at offsets 0, 4, 8, 12,
// 20, 28, 32 and 36.
VIEW_SCALE MakeView(int32_t top_row, int32_t reserved, int32_t left_ms, double scale,
                    double saved_scale, uint32_t length_ms, int32_t hscroll_ms,
                    int32_t vscroll_step)
{
    VIEW_SCALE v;
    v.top_row = top_row;
    v.reserved = reserved;
    v.left_ms = left_ms;
    v.scale = scale;
    v.saved_scale = saved_scale;
    v.length_ms = length_ms;
    v.hscroll_ms = hscroll_ms;
    v.vscroll_step = vscroll_step;
    return v;
}

::testing::AssertionResult SameView(const VIEW_SCALE& a, const VIEW_SCALE& b)
{
    // The doubles are compared exactly, without a tolerance, since a project stores all 64 bits
    // and a load has no reason to round them.
    if (a.top_row != b.top_row || a.reserved != b.reserved || a.left_ms != b.left_ms ||
        a.scale != b.scale || a.saved_scale != b.saved_scale || a.length_ms != b.length_ms ||
        a.hscroll_ms != b.hscroll_ms || a.vscroll_step != b.vscroll_step)
        return ::testing::AssertionFailure() << "views differ";
    return ::testing::AssertionSuccess();
}

bool SameCurve(const VOLUME_CURVE& a, const VOLUME_CURVE& b)
{
    // Walks the whole point array instead of stopping at count. The tests use counts such as -3
    // and 25, which cannot serve as a loop bound, and the points past count are stored in the file
    // as well.
    if (a.count != b.count) return false;
    for (int k = 0; k < CURVE_MAX_POINTS; ++k)
        if (a.points[k].pos != b.points[k].pos || a.points[k].level != b.points[k].level)
            return false;
    return true;
}

::testing::AssertionResult SameModel(const TRACK_DATA_CLASS& a, const TRACK_DATA_CLASS& b)
{
    // Each call makes a new failure result, and the text streamed into it names the first
    // difference found.
    auto fail = [] { return ::testing::AssertionFailure(); };
    if (a.sel_track != b.sel_track || a.sel_clip != b.sel_clip || a.sel_source != b.sel_source ||
        a.sel_first != b.sel_first || a.sel_count != b.sel_count)
        return fail() << "selections differ";
    for (int i = 0; i < 3; ++i)
        if (a.master_volume[i] != b.master_volume[i]) return fail() << "master volume " << i;
    // These two settings have no place in the file. Round trips compare equal here because both
    // models hold the same settings, not because a load brings them.
    if (a.display_interval_ms != b.display_interval_ms ||
        a.overview_limit_bytes != b.overview_limit_bytes)
        return fail() << "overview settings differ";
    // Sizes are compared before the loop so that b.sources can be indexed with positions taken
    // from a. Tracks and clips follow the same order below.
    if (a.sources.size() != b.sources.size()) return fail() << "source counts differ";
    for (size_t s = 0; s < a.sources.size(); ++s) {
        const WAVE_ENTRY& x = a.sources[s];
        const WAVE_ENTRY& y = b.sources[s];
        // The overview bytes are not part of the 296-byte slot record, so equality after a load
        // means the reader rebuilt them from the source file with the same result.
        if (x.path != y.path || x.format.format_tag != y.format.format_tag ||
            x.format.channels != y.format.channels || x.format.sample_rate != y.format.sample_rate ||
            x.format.avg_bytes_per_sec != y.format.avg_bytes_per_sec ||
            x.format.block_align != y.format.block_align ||
            x.format.bits_per_sample != y.format.bits_per_sample ||
            x.frame_count != y.frame_count || x.length_ms != y.length_ms ||
            x.overview_step != y.overview_step || x.overview_size != y.overview_size ||
            x.overview != y.overview)
            return fail() << "source " << s << " differs";
    }
    if (a.tracks.size() != b.tracks.size()) return fail() << "track counts differ";
    for (size_t t = 0; t < a.tracks.size(); ++t) {
        const TRACK_ENTRY& x = a.tracks[t];
        const TRACK_ENTRY& y = b.tracks[t];
        if (x.end_ms != y.end_ms || x.swap != y.swap || x.mute != y.mute ||
            x.volume[0] != y.volume[0] || x.volume[1] != y.volume[1] ||
            x.volume[2] != y.volume[2] || x.clips.size() != y.clips.size())
            return fail() << "track " << t << " differs";
        for (size_t c = 0; c < x.clips.size(); ++c) {
            const CLIP_ENTRY& p = x.clips[c];
            const CLIP_ENTRY& q = y.clips[c];
            if (!SameCurve(p.curve[0], q.curve[0]) || !SameCurve(p.curve[1], q.curve[1]) ||
                p.reserved != q.reserved || p.pos_ms != q.pos_ms || p.end_ms != q.end_ms ||
                p.source != q.source || p.first_frame != q.first_frame || p.length != q.length)
                return fail() << "clip " << c << " of track " << t << " differs";
        }
    }
    return ::testing::AssertionSuccess();
}

// Lists bare names, temporary files included, so a save that leaves something behind shows up. The
// directory iterator promises no order, so callers that expect several names must sort them.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    return names;
}

// A new fixture is made for each test, so the folder and the model start out empty. The helpers
// return void because the ASSERT macros leave the enclosing function with a plain return.
class ProjectFile : public ::testing::Test {
protected:
    // Three slots (a stereo source, an empty slot, a mono source), three tracks: two clips with
    // their own envelopes on track 0, swap and mute with odd volumes on track 1, and on track 2 a
    // clip with an invalid source and an envelope count out of range, which is kept as it is.
    void BuildSample()
    {
        const std::string stereo = WriteStairWav(dir_, "stereo.wav", 2, 8000, 16, 4000);
        const std::string mono = WriteStairWav(dir_, "mono.wav", 1, 1000, 8, 3000);
        ASSERT_TRUE(model_.AppendSource(stereo.c_str()));
        // A null path reports false but still appends an empty slot. The mono file therefore lands
        // in slot 2, which the second clip refers to, and the sample has three slot records.
        EXPECT_FALSE(model_.AppendSource(nullptr));
        ASSERT_TRUE(model_.AppendSource(mono.c_str()));
        // Without overview data in the sample, comparing overviews after a load would prove
        // nothing.
        ASSERT_FALSE(model_.sources[0].overview.empty());
        for (int t = 0; t < 3; ++t) ASSERT_TRUE(model_.AddTrack());

        CLIP_ENTRY clip;
        clip.source = 0;
        clip.first_frame = 100;
        clip.length = 2000;
        clip.pos_ms = 250;
        ASSERT_TRUE(model_.AddClip(0, &clip));
        clip.source = 2;
        clip.first_frame = 0;
        clip.length = 3000;
        clip.pos_ms = 1000;
        ASSERT_TRUE(model_.AddClip(0, &clip));
        // The slots are numbered 0 to 2, so 7 refers to none of them. The other fields carry over
        // from the previous clip: first_frame 0 and length 3000.
        clip.source = 7;
        clip.pos_ms = 40;
        ASSERT_TRUE(model_.AddClip(2, &clip));

        // The reference is taken after both clips are on the track, as adding another could move
        // the stored clips and leave it dangling.
        CLIP_ENTRY& first = model_.tracks[0].clips[0];
        first.curve[0].count = 3;
        first.curve[0].points[1] = {250, 40};
        first.curve[0].points[2] = {500, 0};
        // A curve record has room for 20 points, so 25 is more than it can hold. Point 19 is the
        // last one, and setting it shows that the array is stored to its end.
        first.curve[1].count = 25;
        first.curve[1].points[19] = {500, 7};
        first.reserved = 0.75;
        // The clip starts at 250 ms and plays 2000 frames at 8000 Hz, which is 250 ms, so its
        // natural end is 500. Storing 1234 exposes a load that recalculates the end instead of
        // keeping it.
        first.end_ms = 1234;
        model_.tracks[0].clips[1].curve[1].points[1].level = 180;
        model_.tracks[2].clips[0].curve[0].count = -3;

        model_.tracks[1].swap = 1;
        model_.tracks[1].mute = 1;
        model_.tracks[1].volume[0] = 0.5;
        model_.tracks[1].volume[1] = 2.0;
        model_.tracks[1].volume[2] = -1.5;
        model_.master_volume[0] = 0.25;
        model_.master_volume[1] = 1.5;
        model_.master_volume[2] = 3.0;
        model_.sel_track = 0;
        model_.sel_clip = 1;
        model_.sel_source = 2;
        model_.sel_first = 10;
        model_.sel_count = 500;

        // The two views differ in every field, so a save or load that swaps them fails the
        // comparison.
        output_ = MakeView(1, 9, 500, 0.125, 0.05, 2750, 20, 1);
        input_ = MakeView(2, -4, 0, 0.0625, 0.0, 3000, 40, 0);
    }

    // A live state unlike anything the tests save, to show a failed load leaves it alone.
    void BuildLive(TRACK_DATA_CLASS* live, VIEW_SCALE* out, VIEW_SCALE* in)
    {
        // Settings, counts, selections and views are all given values of their own, so that a load
        // which changes any one part before failing is noticed. The four null sources make four
        // empty slots, and the clip on track 3 refers to one of them.
        live->display_interval_ms = 25;
        live->overview_limit_bytes = 5000;
        for (int i = 0; i < 4; ++i) (void)live->AppendSource(nullptr);
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(live->AddTrack());
        CLIP_ENTRY clip;
        clip.source = 1;
        clip.length = 10;
        ASSERT_TRUE(live->AddClip(3, &clip));
        live->sel_track = 3;
        live->sel_source = 1;
        live->sel_count = 4;
        *out = MakeView(0, 0, 70, 1.0, 0.0, 100, 1, 0);
        *in = MakeView(3, 0, 90, 2.0, 0.5, 200, 2, 1);
    }

    // Holds the project files and the WAV sources, so tests that list it see both.
    TempDir dir_;
    TRACK_DATA_CLASS model_;
    VIEW_SCALE output_;
    VIEW_SCALE input_;
};

TEST_F(ProjectFile, WriteReadWriteIsByteExact)
{
    BuildSample();
    const std::string first = dir_.file("first.sbp");
    const std::string second = dir_.file("second.sbp");
    ASSERT_TRUE(WriteProject(first.c_str(), model_, output_, input_));
    // 104 head + 3 × 296 slots + 28 master and count + 3 × 38 tracks + 3 × 356 clips.
    EXPECT_EQ(ReadFileBytes(first).size(), 2202u);

    TRACK_DATA_CLASS loaded;
    // The target starts with far more slots and tracks than the file has. A load that appended, or
    // overwrote only the first entries, would not end with three of each.
    for (int i = 0; i < 256; ++i) (void)loaded.AppendSource(nullptr);
    for (int i = 0; i < 256; ++i) ASSERT_TRUE(loaded.AddTrack());
    VIEW_SCALE out;
    VIEW_SCALE in;
    ASSERT_TRUE(ReadProject(first.c_str(), &loaded, &out, &in));
    EXPECT_TRUE(SameModel(loaded, model_));
    EXPECT_TRUE(SameView(out, output_));
    EXPECT_TRUE(SameView(in, input_));

    // Equal bytes on the second save show that nothing depends on the moment or the process, such
    // as an address or uninitialised padding.
    ASSERT_TRUE(WriteProject(second.c_str(), loaded, out, in));
    EXPECT_EQ(ReadFileBytes(second), ReadFileBytes(first));
}

// Several megabytes, so that records of every kind straddle the pieces the file is written and
// read in: the bytes are the records one after another, and they read back as written.
TEST_F(ProjectFile, ABigProjectIsItsRecordsEndToEnd)
{
    // Slots take 5000 × 296 = 1480000 bytes and the 22785 clips of the 30 tracks take 8111460.
    // With the 30 track records and 132 fixed bytes the file comes to 9592732 bytes.
    for (int i = 0; i < 5000; ++i) {
        WAVE_ENTRY slot;
        // Every third slot has no path and the others name paths the test never creates, so the
        // stored fields have to come back without any source to consult.
        slot.path = i % 3 ? "/s/" + std::to_string(i) + ".wav" : "";
        slot.frame_count = i * 7;
        slot.overview_step = i;
        model_.sources.push_back(slot);
    }
    for (int t = 0; t < 30; ++t) {
        ASSERT_TRUE(model_.AddTrack());
        model_.tracks[t].volume[0] = 0.5 + t;
        model_.tracks[t].mute = t % 2;
        // The product is reduced modulo 1500, giving uneven clip counts: none on track 0, 1477 on
        // track 7, 188 on track 8. Records thus fall at irregular offsets against any block size.
        for (int c = 0; c < t * 211 % 1500; ++c) {
            CLIP_ENTRY clip;
            clip.pos_ms = c * 10 + t;
            clip.first_frame = c;
            clip.length = static_cast<uint32_t>(t * 1000 + c);
            // Runs through 0 to 20, every count a curve has room for, including the empty and the
            // full one.
            clip.curve[0].count = c % 21;
            clip.curve[1].points[c % 20].level = -c;
            clip.reserved = c * 0.25;
            // Pushed straight into the list, so the clip is saved with exactly the fields set
            // above.
            model_.tracks[t].clips.push_back(clip);
        }
    }
    model_.sel_track = 3;
    ResetViewScale(&output_);
    output_.left_ms = 77;
    ResetViewScale(&input_);

    // Zero-filled, 2 × 40 + 24 = 104 bytes. Offsets 92 and 96, the first and count of the
    // selection, are left at zero because the model never sets them.
    Bytes expected(2 * VIEW_SCALE_BYTES + 24);
    // The expected bytes come from the record writers themselves, so this test checks the order
    // and joining of records. The offsets inside them are checked by the hand-laid file further
    // down.
    PutViewScale(expected.data(), output_);
    PutViewScale(expected.data() + VIEW_SCALE_BYTES, input_);
    Poke32(expected, 80, 3);
    Poke32(expected, 84, 0);
    // A model with no source selected stores -1, that is 0xFFFFFFFF.
    Poke32(expected, 88, static_cast<uint32_t>(-1));
    Poke32(expected, 100, 5000);
    for (const WAVE_ENTRY& slot : model_.sources) ASSERT_TRUE(PutWaveEntry(&expected, slot));
    // Untouched master volumes are 1.0, 1.0 and 0.0. The buffer must grow before each Poke64,
    // which writes into existing bytes only.
    for (int i = 0; i < 3; ++i) {
        expected.resize(expected.size() + 8);
        Poke64(expected, expected.size() - 8, i < 2 ? F64_1 : 0);
    }
    expected.resize(expected.size() + 4);
    Poke32(expected, expected.size() - 4, 30);
    // The clips of a track come directly after its own record and before the next track, so a
    // reader can find track t + 1 only by using the clip count of track t.
    for (const TRACK_ENTRY& track : model_.tracks) {
        PutTrackEntry(&expected, track);
        for (const CLIP_ENTRY& clip : track.clips) PutClipEntry(&expected, clip);
    }
    // Guards the purpose of the test: a smaller project might fit in one piece and cross no
    // boundary.
    ASSERT_GT(expected.size(), 8u << 20);

    const std::string path = dir_.file("big.sbp");
    ASSERT_TRUE(WriteProject(path.c_str(), model_, output_, input_));
    EXPECT_TRUE(ReadFileBytes(path) == expected);

    TRACK_DATA_CLASS loaded;
    VIEW_SCALE out;
    VIEW_SCALE in;
    ASSERT_TRUE(ReadProject(path.c_str(), &loaded, &out, &in));
    EXPECT_TRUE(SameModel(loaded, model_));
    EXPECT_TRUE(SameView(out, output_));
}

TEST_F(ProjectFile, DefaultProjectSize)
{
    for (int i = 0; i < 256; ++i) (void)model_.AppendSource(nullptr);
    for (int i = 0; i < 256; ++i) ASSERT_TRUE(model_.AddTrack());
    ResetViewScale(&output_);
    ResetViewScale(&input_);
    const std::string path = dir_.file("default.sbp");
    ASSERT_TRUE(WriteProject(path.c_str(), model_, output_, input_));
    // 132 + 256 × 296 = 75908, then 256 × 38 = 9728.
    const Bytes bytes = ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), 85636u);
    // The first track record follows the track count directly: end_ms 0, clip_count 0,
    // address 0, then volume[0] = 1.0.
    const size_t track0 = 132 + 256 * 296;
    EXPECT_EQ(Bytes(bytes.begin() + track0, bytes.begin() + track0 + 12), Bytes(12, 0));
    // Volume 0 fills bytes 12 to 19 of the record. 1.0 is 0x3FF0000000000000, so in little-endian
    // order its last two bytes are F0 and 3F.
    EXPECT_EQ(bytes[track0 + 19], 0x3F);
    EXPECT_EQ(bytes[track0 + 18], 0xF0);
}

TEST_F(ProjectFile, LoadBringsTheFilesCountsAndKeepsTheLiveOverviewSettings)
{
    for (int i = 0; i < 10; ++i) (void)model_.AppendSource(nullptr);
    ASSERT_TRUE(model_.AddTrack());
    const std::string path = dir_.file("ten.sbp");
    ASSERT_TRUE(WriteProject(path.c_str(), model_, output_, input_));

    // The live model has other settings and larger counts than the file. After the load the counts
    // are the file's 10 and 1, while the settings stay at 25 and 5000.
    TRACK_DATA_CLASS live;
    live.display_interval_ms = 25;
    live.overview_limit_bytes = 5000;
    for (int i = 0; i < 256; ++i) (void)live.AppendSource(nullptr);
    for (int i = 0; i < 256; ++i) ASSERT_TRUE(live.AddTrack());
    VIEW_SCALE out;
    VIEW_SCALE in;
    ASSERT_TRUE(ReadProject(path.c_str(), &live, &out, &in));
    EXPECT_EQ(live.source_count(), 10);
    EXPECT_EQ(live.track_count(), 1);
    EXPECT_EQ(live.display_interval_ms, 25);
    EXPECT_EQ(live.overview_limit_bytes, 5000);
}

// One slot, two tracks, one clip, laid out from the offsets of the format alone. Values are
// chosen so that a field read from a neighbour's place cannot pass.
TEST_F(ProjectFile, ReadsAFileLaidOutByHand)
{
    const std::string wav = WriteStairWav(dir_, "src.wav", 1, 1000, 8, 3000);
    // The path field is 260 bytes including its terminator. A shorter path leaves at least one of
    // the zero bytes of b to end it.
    ASSERT_LT(wav.size(), 260u);
    Bytes b(860, 0);  // 104 + 296 + 28 + 38 + 356 + 38
    // Output view.
    Poke32(b, 0, 2);
    Poke32(b, 4, 5);
    Poke32(b, 8, 300);
    Poke64(b, 12, F64_0_125);
    Poke32(b, 28, 4000);
    Poke32(b, 32, 10);
    Poke32(b, 36, 1);
    // Input view.
    Poke64(b, 40 + 12, F64_0_05);
    // Both scales are set in this view, but only the first one in the output view, whose second
    // must therefore read as 0.0. Exchanged scales or views would show.
    Poke64(b, 40 + 20, F64_0_25);
    Poke32(b, 40 + 28, 2000);
    Poke32(b, 40 + 32, 20);
    // Selections.
    Poke32(b, 80, 0xFFFFFFFF);
    Poke32(b, 84, 3);
    Poke32(b, 88, 0);
    Poke32(b, 92, 25);
    Poke32(b, 96, 400);
    Poke32(b, 100, 1);
    // The slot: the stored format and lengths differ from the file's on purpose.
    std::memcpy(&b[104], wav.data(), wav.size());
    Poke16(b, 104 + 260, 1);
    Poke16(b, 104 + 262, 1);
    Poke32(b, 104 + 264, 1000);
    // For 8-bit mono at 1000 Hz the consistent values would be 1000 bytes per second and a block
    // of 1. Storing 1001 and 3 shows whether the reader keeps the fields or derives them again.
    Poke32(b, 104 + 268, 1001);
    Poke16(b, 104 + 272, 3);
    Poke16(b, 104 + 274, 8);
    Poke32(b, 104 + 276, 2000);
    Poke32(b, 104 + 280, 1000);
    // Stale overview numbers, which the load must replace with the 2 and 1000 it works out itself.
    Poke32(b, 104 + 284, 77);
    Poke32(b, 104 + 288, 88);
    Poke32(b, 104 + 292, 0xDEADBEEF);
    // Master volumes and the track count.
    Poke64(b, 400, F64_0_5);
    // The master volumes start at 104 + 296 = 400, and three doubles later, at 424, comes the
    // track count.
    Poke64(b, 408, F64_2);
    Poke64(b, 416, F64_MINUS_1_5);
    Poke32(b, 424, 2);
    // Track 0 and its clip.
    Poke32(b, 428, 3000);
    Poke32(b, 432, 1);
    Poke32(b, 436, 0x12345678);
    Poke64(b, 440, F64_0_25);
    Poke64(b, 448, F64_0_5);
    Poke64(b, 456, F64_2);
    b[464] = 1;
    b[465] = 0;
    const size_t clip = 466;
    Poke32(b, clip, 3);
    // The second curve starts after the first one's 4-byte count and 20 points of 8 bytes: 4 + 160
    // = 164. Its count of 21 is one more than the points present and must be kept.
    Poke32(b, clip + 164, 21);
    // One curve rises from 0 and 100, the other falls from 500 while its level rises from 0.
    // Swapped curves, swapped pos and level, or a shift by one point each give a wrong number.
    for (uint32_t k = 0; k < 20; ++k) {
        Poke32(b, clip + 4 + 8 * k, k);
        Poke32(b, clip + 8 + 8 * k, 100 + k);
        Poke32(b, clip + 164 + 4 + 8 * k, 500 - k);
        Poke32(b, clip + 164 + 8 + 8 * k, k);
    }
    Poke64(b, clip + 328, F64_0_25);
    Poke32(b, clip + 336, 1500);
    Poke32(b, clip + 340, 0xFFFFFFFF);
    Poke32(b, clip + 344, 0);
    Poke32(b, clip + 348, 10);
    // Above the int32 maximum, so it survives only if the length is handled as unsigned.
    Poke32(b, clip + 352, 0x80000001);
    // Track 1.
    Poke32(b, 822, 0);
    // Track 1 starts at 466 + 356 = 822, right after the only clip. Its third volume at 850 and
    // its swap byte at 858 stay zero, and only the mute byte at 859 is set.
    Poke32(b, 826, 0);
    Poke32(b, 830, 0xFFFFFFFF);
    Poke64(b, 834, F64_1);
    Poke64(b, 842, F64_1);
    b[859] = 1;
    const std::string path = dir_.file("hand.sbp");
    WriteFileBytes(path, b);

    // Set before the load, because the overview is rebuilt during it with the interval the live
    // model has at that moment.
    model_.display_interval_ms = 1;
    VIEW_SCALE out;
    VIEW_SCALE in;
    ASSERT_TRUE(ReadProject(path.c_str(), &model_, &out, &in));

    EXPECT_TRUE(SameView(out, MakeView(2, 5, 300, 0.125, 0.0, 4000, 10, 1)));
    EXPECT_TRUE(SameView(in, MakeView(0, 0, 0, 0.05, 0.25, 2000, 20, 0)));
    EXPECT_EQ(model_.sel_track, -1);
    EXPECT_EQ(model_.sel_clip, 3);
    EXPECT_EQ(model_.sel_source, 0);
    EXPECT_EQ(model_.sel_first, 25);
    EXPECT_EQ(model_.sel_count, 400);

    ASSERT_EQ(model_.source_count(), 1);
    const WAVE_ENTRY& slot = model_.sources[0];
    EXPECT_EQ(slot.path, wav);
    EXPECT_EQ(slot.format.format_tag, 1);
    EXPECT_EQ(slot.format.channels, 1);
    EXPECT_EQ(slot.format.sample_rate, 1000u);
    EXPECT_EQ(slot.format.avg_bytes_per_sec, 1001u);
    EXPECT_EQ(slot.format.block_align, 3);
    EXPECT_EQ(slot.format.bits_per_sample, 8);
    EXPECT_EQ(slot.frame_count, 2000);  // as stored, though the file holds 3000
    EXPECT_EQ(slot.length_ms, 1000);
    // Rebuilt under the live dt of 1 ms from the stored lengths: target 1 × 1000 / 1 = 1000
    // bytes, total 2000 × 1 bytes, so step ceil(2000 / 1000) = 2 and overview frame k is
    // source frame 2k.
    EXPECT_EQ(slot.overview_step, 2);
    EXPECT_EQ(slot.overview_size, 1000);
    // Fatal on failure, so that index 200 below is never read from a shorter buffer.
    ASSERT_GE(slot.overview.size(), 201u);
    EXPECT_EQ(slot.overview[1], 2);
    // Overview frame 200 is source frame 400, whose 8-bit stair value is 144.
    EXPECT_EQ(slot.overview[200], 400 % 256);

    EXPECT_EQ(model_.master_volume[0], 0.5);
    EXPECT_EQ(model_.master_volume[1], 2.0);
    EXPECT_EQ(model_.master_volume[2], -1.5);

    ASSERT_EQ(model_.track_count(), 2);
    const TRACK_ENTRY& t0 = model_.tracks[0];
    EXPECT_EQ(t0.end_ms, 3000);
    EXPECT_EQ(t0.volume[0], 0.25);
    EXPECT_EQ(t0.volume[1], 0.5);
    EXPECT_EQ(t0.volume[2], 2.0);
    EXPECT_EQ(t0.swap, 1);
    EXPECT_EQ(t0.mute, 0);
    ASSERT_EQ(t0.clip_count(), 1);
    const CLIP_ENTRY& c = t0.clips[0];
    EXPECT_EQ(c.curve[0].count, 3);
    EXPECT_EQ(c.curve[1].count, 21);
    for (int k = 0; k < 20; ++k) {
        EXPECT_EQ(c.curve[0].points[k].pos, k);
        EXPECT_EQ(c.curve[0].points[k].level, 100 + k);
        EXPECT_EQ(c.curve[1].points[k].pos, 500 - k);
        EXPECT_EQ(c.curve[1].points[k].level, k);
    }
    EXPECT_EQ(c.reserved, 0.25);
    EXPECT_EQ(c.pos_ms, 1500);
    EXPECT_EQ(c.end_ms, -1);
    EXPECT_EQ(c.source, 0);
    EXPECT_EQ(c.first_frame, 10);
    EXPECT_EQ(c.length, 0x80000001u);
    const TRACK_ENTRY& t1 = model_.tracks[1];
    EXPECT_EQ(t1.clip_count(), 0);
    EXPECT_EQ(t1.volume[0], 1.0);
    EXPECT_EQ(t1.volume[2], 0.0);
    EXPECT_EQ(t1.swap, 0);
    EXPECT_EQ(t1.mute, 1);

    // Written back, only the address fields (now 0) and the rebuilt overview fields change.
    Bytes expected = b;
    Poke32(expected, 104 + 284, 2);
    Poke32(expected, 104 + 288, 1000);
    Poke32(expected, 104 + 292, 0);
    Poke32(expected, 436, 0);
    Poke32(expected, 830, 0);
    const std::string again = dir_.file("again.sbp");
    ASSERT_TRUE(WriteProject(again.c_str(), model_, out, in));
    EXPECT_EQ(ReadFileBytes(again), expected);
}

// Reading ends with the last clip of the last track, so the 7 extra bytes, which make 2209 in all,
// neither fail the load nor alter the result.
TEST_F(ProjectFile, TrailingBytesAreIgnored)
{
    BuildSample();
    const std::string path = dir_.file("p.sbp");
    ASSERT_TRUE(WriteProject(path.c_str(), model_, output_, input_));
    Bytes bytes = ReadFileBytes(path);
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5, 6, 7});
    WriteFileBytes(path, bytes);

    TRACK_DATA_CLASS loaded;
    VIEW_SCALE out;
    VIEW_SCALE in;
    ASSERT_TRUE(ReadProject(path.c_str(), &loaded, &out, &in));
    EXPECT_TRUE(SameModel(loaded, model_));
}

// Cuts the 2202-byte file at every length from 0 to 2201, so each field boundary and each position
// inside a field is tried. The same live state serves all rounds, which requires the reader to
// hand over its result only once the whole file has been accepted.
TEST_F(ProjectFile, EveryTruncatedPrefixIsRejected)
{
    BuildSample();
    const std::string whole = dir_.file("whole.sbp");
    ASSERT_TRUE(WriteProject(whole.c_str(), model_, output_, input_));
    const Bytes bytes = ReadFileBytes(whole);

    TRACK_DATA_CLASS live;
    VIEW_SCALE out;
    VIEW_SCALE in;
    BuildLive(&live, &out, &in);
    const TRACK_DATA_CLASS live_before = live;
    const VIEW_SCALE out_before = out;
    const VIEW_SCALE in_before = in;

    const std::string cut = dir_.file("cut.sbp");
    for (size_t length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE("prefix of " + std::to_string(length) + " bytes");
        WriteFileBytes(cut, Bytes(bytes.begin(), bytes.begin() + length));
        // ASSERT stops at the first bad length; otherwise one fault could be reported for
        // thousands of prefixes.
        ASSERT_FALSE(ReadProject(cut.c_str(), &live, &out, &in));
        ASSERT_TRUE(SameModel(live, live_before));
        ASSERT_TRUE(SameView(out, out_before));
        ASSERT_TRUE(SameView(in, in_before));
    }
}

TEST_F(ProjectFile, MalformedFilesAreRejectedAndChangeNothing)
{
    BuildSample();
    const std::string whole = dir_.file("whole.sbp");
    ASSERT_TRUE(WriteProject(whole.c_str(), model_, output_, input_));
    const Bytes bytes = ReadFileBytes(whole);
    ASSERT_EQ(bytes.size(), 2202u);
    // Offsets in the sample: S at 100, T at 128 + 3 × 296 = 1016; track 0 at 1020 with its
    // clip_count at 1024; track 2 after the two clips of track 0 and track 1, at
    // 1020 + 38 + 2 × 356 + 38 = 1808, clip_count at 1812; file end at 2202.
    struct Row {
        const char* label;
        std::function<void(Bytes&)> damage;
    };
    // Seven slots would end at 104 + 7 × 296 = 2176, leaving 26 bytes where the volumes and track
    // count need 28. A clip count of 0x10000000 needs 0x1640000000 bytes, which 32-bit arithmetic
    // would cut to 0x40000000. Counts must be checked against the bytes left without such
    // wrapping.
    const Row rows[] = {
        {"empty file", [](Bytes& f) { f.clear(); }},
        {"cut inside the views", [](Bytes& f) { f.resize(60); }},
        {"negative slot count", [](Bytes& f) { Poke32(f, 100, 0xFFFFFFFF); }},
        {"slot count near the int32 limit", [](Bytes& f) { Poke32(f, 100, 0x7FFFFFFF); }},
        {"slot count past the file", [](Bytes& f) { Poke32(f, 100, 7); }},
        {"path field without terminator", [](Bytes& f) { std::memset(&f[104], 'a', 260); }},
        {"negative track count", [](Bytes& f) { Poke32(f, 1016, 0x80000000); }},
        {"huge track count", [](Bytes& f) { Poke32(f, 1016, 0x7FFFFFFF); }},
        {"one track too many", [](Bytes& f) { Poke32(f, 1016, 4); }},
        {"negative clip count", [](Bytes& f) { Poke32(f, 1024, 0xFFFFFFFF); }},
        {"clip count overflowing 32-bit bytes", [](Bytes& f) { Poke32(f, 1024, 0x10000000); }},
        {"last track has one clip too many", [](Bytes& f) { Poke32(f, 1812, 2); }},
        {"last clip cut by one byte", [](Bytes& f) { f.pop_back(); }},
    };

    TRACK_DATA_CLASS live;
    VIEW_SCALE out;
    VIEW_SCALE in;
    BuildLive(&live, &out, &in);
    const TRACK_DATA_CLASS live_before = live;
    const VIEW_SCALE out_before = out;
    const VIEW_SCALE in_before = in;

    const std::string path = dir_.file("broken.sbp");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Each row damages a new copy, so that a rejection comes from its own change and not from
        // an earlier one.
        Bytes damaged = bytes;
        row.damage(damaged);
        WriteFileBytes(path, damaged);
        EXPECT_FALSE(ReadProject(path.c_str(), &live, &out, &in));
        EXPECT_TRUE(SameModel(live, live_before));
        EXPECT_TRUE(SameView(out, out_before));
        EXPECT_TRUE(SameView(in, in_before));
    }
}

TEST_F(ProjectFile, PathsThatAreNotProjectFilesAreRejected)
{
    const std::string pipe = dir_.file("pipe.sbp");
    // A plain blocking open of a pipe for reading waits until someone opens it for writing. Nobody
    // does here, so a reader that opened it that way would hang the test.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = dir_.file("folder.sbp");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    struct Row {
        const char* label;
        const char* path;
    };
    // The row keeps only the pointer, so this string has to outlive the table.
    const std::string missing = dir_.file("missing.sbp");
    const Row rows[] = {
        {"null path", nullptr},
        {"empty path", ""},
        {"missing file", missing.c_str()},
        {"folder", folder.c_str()},
        {"named pipe, refused without waiting for a writer", pipe.c_str()},
    };

    TRACK_DATA_CLASS live;
    VIEW_SCALE out;
    VIEW_SCALE in;
    BuildLive(&live, &out, &in);
    const TRACK_DATA_CLASS live_before = live;
    const VIEW_SCALE out_before = out;
    const VIEW_SCALE in_before = in;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_FALSE(ReadProject(row.path, &live, &out, &in));
        EXPECT_TRUE(SameModel(live, live_before));
        EXPECT_TRUE(SameView(out, out_before));
        EXPECT_TRUE(SameView(in, in_before));
    }
}

// The save runs in a forked child because the file-size limit applies to a whole process, and a
// lowered hard limit cannot ordinarily be raised again. The parent then inspects what the child
// left in the folder.
TEST_F(ProjectFile, SaveWhoseWritesFailKeepsTheOldFile)
{
    const std::string path = dir_.file("p.sbp");
    ASSERT_TRUE(WriteProject(path.c_str(), model_, output_, input_));  // 132 bytes
    const Bytes old_bytes = ReadFileBytes(path);
    BuildSample();  // 2202 bytes, past the limit below

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // The 2202-byte sample crosses 1024 bytes partway through. With SIGXFSZ ignored, the write
        // past the limit returns an error instead of killing the child.
        const rlimit limit = {1024, 1024};
        // _exit skips destructors and exit handlers, so the child neither cleans up objects it
        // shares with the parent by copy, such as the temporary folder, nor runs the test
        // framework's own ending.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
        ::_exit(WriteProject(path.c_str(), model_, output_, input_) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save reported success; 2: no file-size limit";

    // The old 132 bytes must survive whole, so new data cannot have been written over the file in
    // place.
    EXPECT_EQ(ReadFileBytes(path), old_bytes);
    // The partial temporary file is gone; the old file stays alongside the sources.
    std::vector<std::string> names = FolderEntries(dir_.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"mono.wav", "p.sbp", "stereo.wav"}));
}

TEST_F(ProjectFile, SaveToAPlaceThatCannotHoldTheFileFails)
{
    const std::string folder = dir_.file("folder");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string missing = dir_.file("no/such/folder/p.sbp");
    struct Row {
        const char* label;
        const char* path;
    };
    const Row rows[] = {
        {"null path", nullptr},
        {"empty path", ""},
        {"missing folder", missing.c_str()},
        {"a folder of that name", folder.c_str()},
    };
    // Every row is a refusal, and the folder listing afterwards shows that no temporary file
    // remains and that the missing parent folders were not created.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_FALSE(WriteProject(row.path, model_, output_, input_));
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(FolderEntries(dir_.path()), std::vector<std::string>{"folder"});
}

TEST_F(ProjectFile, SavingReplacesAnOlderFile)
{
    BuildSample();
    const std::string path = dir_.file("p.sbp");
    // The older file is longer than the new one, so a save that overwrote without shortening would
    // leave 5000 bytes instead of 2202.
    WriteFileBytes(path, Bytes(5000, 0x55));
    ASSERT_TRUE(WriteProject(path.c_str(), model_, output_, input_));
    EXPECT_EQ(ReadFileBytes(path).size(), 2202u);
}

TEST_F(ProjectFile, SourcePathMustFitItsFieldInStoredForm)
{
    // The limit is 259 stored bytes plus a terminator. 129 kanji and the slash give 1 + 258 = 259
    // bytes in CP932; 64 emoji, the slash and two letters give 1 + 256 + 2 = 259 in UTF-8. One
    // more character tips either over.
    std::string kanji_259 = "/";
    for (int i = 0; i < 129; ++i) kanji_259 += "音";  // 2 bytes each in CP932, 3 in UTF-8
    std::string emoji_259 = "/";
    for (int i = 0; i < 64; ++i) emoji_259 += "\xF0\x9F\x98\x80";  // not in CP932: kept as UTF-8
    emoji_259 += "ab";
    struct Row {
        const char* label;
        std::string path;
        bool saved;
    };
    const Row rows[] = {
        {"259 ASCII bytes fit", "/" + std::string(258, 'a'), true},
        {"260 ASCII bytes do not", "/" + std::string(259, 'a'), false},
        {"259 bytes of CP932 fit though UTF-8 takes 388", kanji_259, true},
        {"261 bytes of CP932 do not", kanji_259 + "音", false},
        {"259 bytes of UTF-8 fallback fit", emoji_259, true},
        {"260 bytes of UTF-8 fallback do not", emoji_259 + "c", false},
        {"a NUL inside the path would cut it", std::string("/a\0b.wav", 8), false},
    };
    const std::string path = dir_.file("p.sbp");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        TRACK_DATA_CLASS model;
        // The path under test sits in the second slot, so a refusal comes after a slot that could
        // be stored and must still leave no file.
        model.sources.resize(2);
        model.sources[1].path = row.path;
        // Clears the file saved by the previous row; otherwise the empty-folder check for a
        // refused path would find it.
        std::filesystem::remove(path);
        ASSERT_EQ(WriteProject(path.c_str(), model, output_, input_), row.saved);
        if (!row.saved) {
            EXPECT_TRUE(FolderEntries(dir_.path()).empty());
            continue;
        }
        TRACK_DATA_CLASS loaded;
        VIEW_SCALE out;
        VIEW_SCALE in;
        ASSERT_TRUE(ReadProject(path.c_str(), &loaded, &out, &in));
        ASSERT_EQ(loaded.source_count(), 2);
        EXPECT_EQ(loaded.sources[1].path, row.path);
    }
}

TEST_F(ProjectFile, PathsAreStoredAsCp932WhereTheyCanBe)
{
    struct Row {
        const char* label;
        std::string path;
        Bytes stored;
    };
    // 音 89 B9, 声 90 BA, 素 91 66, 材 8D DE in code page 932; é has no CP932 form, so the whole
    // path stays UTF-8 (C3 A9).
    const Row rows[] = {
        {"Japanese", "/snd/音声素材.wav",
         {'/', 's', 'n', 'd', '/', 0x89, 0xB9, 0x90, 0xBA, 0x91, 0x66, 0x8D, 0xDE, '.', 'w', 'a',
          'v'}},
        {"outside CP932", "/snd/café.wav",
         {'/', 's', 'n', 'd', '/', 'c', 'a', 'f', 0xC3, 0xA9, '.', 'w', 'a', 'v'}},
    };
    const std::string path = dir_.file("p.sbp");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        TRACK_DATA_CLASS model;
        model.sources.resize(1);
        model.sources[0].path = row.path;
        ASSERT_TRUE(WriteProject(path.c_str(), model, output_, input_));
        const Bytes bytes = ReadFileBytes(path);
        ASSERT_GE(bytes.size(), 104u + 260u);
        // The rows list just the encoded text. Padding to 260 bytes lets the comparison also cover
        // every byte after it, so leftover data in the field would fail.
        Bytes field = row.stored;
        field.resize(260, 0);  // terminator and zero fill
        EXPECT_EQ(Bytes(bytes.begin() + 104, bytes.begin() + 364), field);

        TRACK_DATA_CLASS loaded;
        VIEW_SCALE out;
        VIEW_SCALE in;
        ASSERT_TRUE(ReadProject(path.c_str(), &loaded, &out, &in));
        ASSERT_EQ(loaded.source_count(), 1);
        EXPECT_EQ(loaded.sources[0].path, row.path);
    }
}

TEST(ProjectRecords, EachWriterAppendsExactlyItsRecordSize)
{
    // Three marker bytes stand in front, so a writer that cleared the buffer or wrote from its
    // start would give the wrong size.
    Bytes out(3, 0xAA);
    WAVE_ENTRY entry;
    entry.path = "/x.wav";
    // The ten overview bytes must not reach the record, whose size is fixed.
    entry.overview.assign(10, 1);
    ASSERT_TRUE(PutWaveEntry(&out, entry));
    EXPECT_EQ(out.size(), 3u + WAVE_ENTRY_BYTES);

    TRACK_ENTRY track;
    track.clips.resize(2);
    out.assign(3, 0xAA);
    PutTrackEntry(&out, track);
    ASSERT_EQ(out.size(), 3u + TRACK_ENTRY_BYTES);
    // Skips the three markers and the 4-byte end_ms to reach the low byte of the clip count.
    EXPECT_EQ(out[3 + 4], 2);  // clip_count comes from the clips held

    out.assign(3, 0xAA);
    PutClipEntry(&out, CLIP_ENTRY());
    EXPECT_EQ(out.size(), 3u + CLIP_ENTRY_BYTES);
}

}  // namespace

namespace {

// A source whose name is bytes no text reads back as (Latin-1 unpacked from an archive) cannot be
// recorded: the save is refused and the file already there stays, rather than a project that
// later says the source is not found. Japanese names, stored in code page 932, read back.
TEST(ProjectFileNames, ASourceNameThatWouldNotReadBackIsRefused)
{
    TempDir dir;
    // Byte E9 followed by a space is valid neither in UTF-8, where it needs continuation bytes,
    // nor in CP932, where it needs a second byte of 0x40 or above.
    const std::string latin1 = dir.file("caf\xe9 cr\xe8me.wav");
    // Mixes two-byte characters with half-width katakana, which take a single byte each in CP932.
    const std::string japanese = dir.file("音声ﾌｧｲﾙ.wav");
    const std::string project = dir.file("p.sbp");
    // Both sources exist as proper 100 ms WAV files, so appending them succeeds and the name alone
    // decides whether the project can be saved.
    for (const std::string& path : {latin1, japanese})
        WriteFileBytes(path, BuildPcmWav(1, 8000, 8, std::vector<int32_t>(800, 100)));
    VIEW_SCALE out_view;
    VIEW_SCALE in_view;
    ResetViewScale(&out_view);
    ResetViewScale(&in_view);

    TRACK_DATA_CLASS ok_model;
    ASSERT_TRUE(ok_model.AppendSource(japanese.c_str()));
    ASSERT_TRUE(WriteProject(project.c_str(), ok_model, out_view, in_view));
    // Taken from the accepted save, so the comparison at the end shows that the refused one
    // changed nothing in the same file.
    const std::vector<uint8_t> saved = ReadFileBytes(project);
    TRACK_DATA_CLASS back;
    ASSERT_TRUE(ReadProject(project.c_str(), &back, &out_view, &in_view));
    EXPECT_EQ(back.sources[0].path, japanese);

    TRACK_DATA_CLASS bad;
    ASSERT_TRUE(bad.AppendSource(latin1.c_str()));
    EXPECT_FALSE(WriteProject(project.c_str(), bad, out_view, in_view));
    EXPECT_EQ(ReadFileBytes(project), saved);
}

}  // namespace
