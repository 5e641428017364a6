// Peak summaries against a brute-force minimum and maximum of the source's samples, and the disk
// cache that keeps them between runs.
#include "model/peak_summary.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "model/peak_cache.h"
#include "support/scoped_env.h"
#include "support/wav_builder.h"
#include "wave/source_reader.h"
#include "wave/wave_reader.h"

namespace {

// Pairs a file on disk with the sample values expected from it, so that a minimum and maximum can
// be worked out without the summary code. The value for frame f and channel c is at f * channels +
// c.
struct SOUND {
    std::string path;
    int channels = 1;
    std::vector<int32_t> decoded;  // the samples as the readers hand them, 16-bit range, interleaved
};

// A file of random samples in one of the accepted layouts, with what its samples decode to.
SOUND RandomSound(const TempDir& dir, const std::string& name, int kind, int channels, int64_t frames, std::mt19937* rng)
{
    SOUND s;
    s.path = dir.file(name);
    s.channels = channels;
    // Quiet stretches and loud bursts, so that blocks differ.
    std::uniform_int_distribution<int32_t> loud(-32768, 32767);
    std::uniform_int_distribution<int32_t> quiet(-300, 300);
    std::vector<int32_t> raw;
    // Runs of 997 frames, one loud and then two quiet, so the pattern repeats every 2991 frames.
    // As 997 is odd, the changes do not keep step with blocks whose length is a power of two.
    for (int64_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) raw.push_back((f / 997) % 3 == 0 ? loud(*rng) : quiet(*rng));
    // kind is the bit depth: 8, 16 and 24 are integer PCM and 32 is float.
    if (kind == 8) {
        // 8-bit WAV samples are unsigned with silence at 128: -32768 becomes 0 and 32767 becomes
        // 255.
        for (int32_t& v : raw) v = (v >> 8) + 128;
        WriteFileBytes(s.path, BuildPcmWav(static_cast<uint16_t>(channels), 8000, 8, raw));
        // The low byte is lost for good, so 255 comes back as 32512 and not 32767. The expected
        // values must be taken from the stored bytes, not from the first random ones.
        for (int32_t v : raw) s.decoded.push_back((v - 128) * 256);
    } else if (kind == 16) {
        WriteFileBytes(s.path, BuildPcmWav(static_cast<uint16_t>(channels), 44100, 16, raw));
        s.decoded = raw;
    } else {
        WriteFileBytes(s.path, BuildTwinWav(kind == 24 ? TWIN::PCM24 : TWIN::FLOAT32, static_cast<uint16_t>(channels),
                                            48000, raw, false));
        // Read back through the reader itself: a float's 16-bit value is what it decodes to.
        std::unique_ptr<SOURCE_READER> reader = OpenSourceReader(s.path.c_str());
        std::vector<uint8_t> bytes(static_cast<size_t>(frames * reader->frame_bytes()));
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(reader->Read(0, frames, bytes.data()));
        const int bits = reader->format().bits_per_sample;
        // One step per sample, not per frame: at 24 bits, sample i starts at byte 3 * i.
        for (int64_t i = 0; i < frames * channels; ++i)
            s.decoded.push_back(DecodeSample(bytes.data() + i * (bits / 8), bits, kind == 32));
    }
    return s;
}

// The frames run from first up to but not including end. An empty range gives back the reversed
// pair 32767, -32768, which is no real peak.
PEAK_PAIR BruteForce(const SOUND& s, int channel, int64_t first, int64_t end)
{
    PEAK_PAIR p{32767, -32768};
    for (int64_t f = first; f < end; ++f) {
        const int32_t v = s.decoded[static_cast<size_t>(f * s.channels + channel)];
        p.min = static_cast<int16_t>(std::min<int32_t>(p.min, v));
        p.max = static_cast<int16_t>(std::max<int32_t>(p.max, v));
    }
    return p;
}

TEST(PeakSummary, BlocksAndLevelsMatchBruteForceOnRandomFilesAndZooms)
{
    TempDir dir;
    // A fixed seed, so that a failure comes back with the same files and ranges.
    std::mt19937 rng(26);
    // The sizes cover a single frame and 16 * 4096 + 3 = 65539, which leaves a partial last block
    // for any power of two from 4 to 4096.
    const struct {
        int kind;
        int channels;
        int64_t frames;
    } files[] = {{8, 1, 5000}, {16, 2, 123457}, {16, 1, 1}, {24, 2, 40000}, {32, 1, 77777}, {16, 2, 16 * 4096 + 3}};
    int n = 0;
    for (const auto& f : files) {
        SCOPED_TRACE(std::to_string(f.kind) + " bit, " + std::to_string(f.frames) + " frames");
        const SOUND s = RandomSound(dir, "s" + std::to_string(n++) + ".wav", f.kind, f.channels, f.frames, &rng);
        const std::shared_ptr<PEAK_SUMMARY> peaks = BuildPeakSummary(s.path.c_str());
        ASSERT_NE(peaks, nullptr);
        EXPECT_EQ(peaks->frames(), f.frames);
        EXPECT_EQ(peaks->channels(), f.channels);
        // Columns of a view at zooms from a few frames to the whole source per column.
        for (int64_t per_column : {int64_t(1), int64_t(5), int64_t(16), int64_t(300), int64_t(4099), f.frames}) {
            std::uniform_int_distribution<int64_t> start(0, f.frames - 1);
            for (int i = 0; i < 40; ++i) {
                const int64_t first = start(rng);
                // Cut at the end of the source, as the last column of a view is; the range still
                // holds at least one frame because first is at most frames - 1.
                const int64_t end = std::min(f.frames, first + per_column);
                for (int c = 0; c < f.channels; ++c) {
                    PEAK_PAIR got;
                    ASSERT_TRUE(peaks->Range(c, first, end, &got));
                    // Range answers in whole blocks, so the exact comparison has to be made over
                    // the frames widened to block edges. Over first to end alone, a louder sample
                    // elsewhere in an edge block would look like an error.
                    const PEAK_PAIR want = BruteForce(s, c, peaks->FirstFrameOf(first), peaks->EndFrameOf(end));
                    EXPECT_EQ(got.min, want.min) << first << ".." << end;
                    EXPECT_EQ(got.max, want.max) << first << ".." << end;
                    // And never narrower than the frames themselves.
                    const PEAK_PAIR exact = BruteForce(s, c, first, end);
                    EXPECT_LE(got.min, exact.min);
                    EXPECT_GE(got.max, exact.max);
                }
            }
        }
        PEAK_PAIR none;
        EXPECT_FALSE(peaks->Range(0, 10, 10, &none));
        // Channels count from 0, so this is one past the last.
        EXPECT_FALSE(peaks->Range(f.channels, 0, f.frames, &none));
    }
}

TEST(PeakSummary, BlocksStayFewForLongSources)
{
    EXPECT_EQ(PeakBlockFrames(1000), PEAK_MIN_BLOCK_FRAMES);
    const int64_t hour = int64_t(44100) * 3600;
    const int32_t block = PeakBlockFrames(hour);
    // One hour is 158760000 frames. Blocks of 256 make 620157 of them, rounded up, and blocks of
    // 128 would make 1240313. The two checks below hold the target between these, so 256 is no
    // larger than it need be.
    EXPECT_EQ(block, 256);
    EXPECT_LE((hour + block - 1) / block, PEAK_TARGET_BLOCKS);
    EXPECT_GT((hour + block / 2 - 1) / (block / 2), PEAK_TARGET_BLOCKS);
}

// Each test gets a fresh object of this class, and so its own folder and a generator started from
// the same seed.
class PeakCacheTest : public ::testing::Test {
protected:
    TempDir dir;
    std::mt19937 rng{62};

    // The generator runs on from call to call, so sounds of equal length in one test still differ
    // in their samples.
    SOUND Sound(const std::string& name, int64_t frames = 20000)
    {
        return RandomSound(dir, name, 16, 2, frames, &rng);
    }
    // Read from the file as it stands at the time of the call, so a call after a rewrite may give
    // another identity than one before.
    static SOURCE_IDENTITY IdentityOf(const SOUND& s)
    {
        SOURCE_IDENTITY id;
        EXPECT_TRUE(ReadSourceIdentity(s.path.c_str(), &id));
        return id;
    }
};

TEST_F(PeakCacheTest, StoredSummaryComesBackWithItsOverview)
{
    const SOUND s = Sound("a.wav");
    // The test makes none of these nested folders; Store has to.
    PEAK_CACHE cache(dir.file("cache/sonabind/peaks"));
    const SOURCE_IDENTITY id = IdentityOf(s);
    PEAK_CACHE_ENTRY entry;
    EXPECT_FALSE(cache.Load(id, &entry));
    const std::shared_ptr<PEAK_SUMMARY> peaks = BuildPeakSummary(s.path.c_str());
    const std::vector<uint8_t> overview = {1, 2, 3, 4, 5};
    ASSERT_TRUE(cache.Store(id, *peaks, 441, overview));
    ASSERT_TRUE(cache.Load(id, &entry));
    EXPECT_EQ(entry.overview_step, 441);
    EXPECT_EQ(entry.overview, overview);
    // Fatal, because the loop below indexes both summaries by this one count.
    ASSERT_EQ(entry.peaks->pair_count(), peaks->pair_count());
    for (int64_t i = 0; i < peaks->pair_count(); ++i) {
        ASSERT_EQ(entry.peaks->pairs()[i].min, peaks->pairs()[i].min);
        ASSERT_EQ(entry.peaks->pairs()[i].max, peaks->pairs()[i].max);
    }
    PEAK_PAIR a, b;
    // Goes beyond the raw pairs: the loaded summary must also find the right blocks for a channel
    // and a range.
    ASSERT_TRUE(entry.peaks->Range(1, 100, 15000, &a));
    ASSERT_TRUE(peaks->Range(1, 100, 15000, &b));
    EXPECT_EQ(a.min, b.min);
    EXPECT_EQ(a.max, b.max);
}

TEST_F(PeakCacheTest, RewrittenSourceIsStaleEvenAtTheSameSizeAndTime)
{
    const SOUND s = Sound("a.wav");
    PEAK_CACHE cache(dir.file("peaks"));
    const SOURCE_IDENTITY before = IdentityOf(s);
    ASSERT_TRUE(cache.Store(before, *BuildPeakSummary(s.path.c_str()), 0, {}));
    struct stat st;
    ASSERT_EQ(stat(s.path.c_str(), &st), 0);

    // Rewritten in place with other sound of the same length, its time then set back.
    std::vector<uint8_t> bytes = ReadFileBytes(s.path);
    // Starts after the 44 header bytes, so the file remains a valid WAV. XOR with a nonzero value
    // changes each sample byte and keeps the length.
    for (size_t i = 44; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(bytes[i] ^ 0x5A);
    WriteFileBytes(s.path, bytes);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, s.path.c_str(), times, 0), 0);
    const SOURCE_IDENTITY after = IdentityOf(s);
    EXPECT_EQ(after.size, before.size);
    // With size and time equal, the miss below must come from something else in the identity.
    EXPECT_EQ(after.mtime_ns, before.mtime_ns);
    PEAK_CACHE_ENTRY entry;
    EXPECT_FALSE(cache.Load(after, &entry));

    // A new time alone makes it stale too.
    SOURCE_IDENTITY touched = before;
    touched.mtime_ns += 1;
    EXPECT_FALSE(cache.Load(touched, &entry));
    // The identity passed in decides, not the file's present state: the old one still finds its
    // entry although the source has been rewritten, and the two misses did not remove it.
    EXPECT_TRUE(cache.Load(before, &entry));
}

TEST_F(PeakCacheTest, UnwritableFolderOnlyMeansNoCache)
{
    const SOUND s = Sound("a.wav");
    WriteFileBytes(dir.file("plain"), {1});
    // Beneath a plain file no folder can be made, whoever runs the test.
    PEAK_CACHE cache(dir.file("plain/peaks"));
    const SOURCE_IDENTITY id = IdentityOf(s);
    EXPECT_FALSE(cache.Store(id, *BuildPeakSummary(s.path.c_str()), 0, {}));
    PEAK_CACHE_ENTRY entry;
    EXPECT_FALSE(cache.Load(id, &entry));
    PEAK_CACHE nowhere("");
    EXPECT_FALSE(nowhere.Store(id, *BuildPeakSummary(s.path.c_str()), 0, {}));
}

TEST_F(PeakCacheTest, FolderStaysWithinItsBoundLeastLatelyUsedFirst)
{
    const SOUND a = Sound("a.wav"), b = Sound("b.wav"), c = Sound("c.wav");
    // The same summary is stored under all three identities, so that the cache files should come
    // out equal in size and the bound can be counted in files.
    const std::shared_ptr<PEAK_SUMMARY> peaks = BuildPeakSummary(a.path.c_str());
    PEAK_CACHE probe(dir.file("probe"));
    ASSERT_TRUE(probe.Store(IdentityOf(a), *peaks, 0, {}));
    struct stat st;
    ASSERT_EQ(stat(probe.FileFor(IdentityOf(a)).c_str(), &st), 0);
    const uint64_t one = static_cast<uint64_t>(st.st_size);

    // Room for two and a half files: two fit, and the third store has to push one out.
    PEAK_CACHE cache(dir.file("peaks"), one * 2 + one / 2);
    // Sets the times by hand, so the order of use does not hang on how fast the test runs or how
    // fine the file system's clock is.
    auto stamp = [&](const SOUND& s, int64_t seconds) {
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, cache.FileFor(IdentityOf(s)).c_str(), times, 0), 0);
    };
    ASSERT_TRUE(cache.Store(IdentityOf(a), *peaks, 0, {}));
    stamp(a, 1000);
    ASSERT_TRUE(cache.Store(IdentityOf(b), *peaks, 0, {}));
    stamp(b, 2000);
    // Using a marks it as used now, so b is the one used least lately.
    PEAK_CACHE_ENTRY entry;
    // Without this load a, stamped 1000, would be older than b, stamped 2000, and would be the one
    // to go.
    ASSERT_TRUE(cache.Load(IdentityOf(a), &entry));
    ASSERT_TRUE(cache.Store(IdentityOf(c), *peaks, 0, {}));
    EXPECT_TRUE(cache.Load(IdentityOf(a), &entry));
    EXPECT_FALSE(cache.Load(IdentityOf(b), &entry));
    EXPECT_TRUE(cache.Load(IdentityOf(c), &entry));
    // A summary read from a file outlives the file.
    PEAK_CACHE tiny(dir.file("peaks"), 1);
    // A bound of one byte on the same folder leaves no room for any summary.
    tiny.Trim();
    // A separate entry, so that the one loaded for c above keeps its summary for the last check.
    PEAK_CACHE_ENTRY gone;
    EXPECT_FALSE(cache.Load(IdentityOf(c), &gone));
    PEAK_PAIR p;
    EXPECT_TRUE(entry.peaks->Range(0, 0, 100, &p));
}

TEST(PeakCacheFolder, FollowsXdgCacheHome)
{
    ScopedEnv home("HOME", "/home/me");
    {
        ScopedEnv xdg("XDG_CACHE_HOME", "/x/cache");
        EXPECT_EQ(DefaultPeakCacheFolder(), "/x/cache/sonabind/peaks");
    }
    {
        // The XDG rules accept only absolute paths here, so a relative one is ignored and the
        // folder under HOME is used.
        ScopedEnv xdg("XDG_CACHE_HOME", "relative");
        EXPECT_EQ(DefaultPeakCacheFolder(), "/home/me/.cache/sonabind/peaks");
    }
    ScopedEnv xdg("XDG_CACHE_HOME", "");
    EXPECT_EQ(DefaultPeakCacheFolder(), "/home/me/.cache/sonabind/peaks");
}

}  // namespace
