// Overviews read beside the window end as those read on the spot, and a read that comes back
// for a slot that has changed since is dropped.
#include "model/overview_loader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "model/peak_cache.h"
#include "model/track_data.h"
#include "support/guarded_call.h"
#include "support/stalled_disk.h"
#include "support/wav_builder.h"
#include "wave/source_reader.h"

namespace {

std::string WriteWav(const TempDir& dir, const std::string& name, uint16_t channels, uint16_t bits, int32_t frames)
{
    std::vector<int32_t> samples;
    for (int32_t i = 0; i < frames * channels; ++i)
        samples.push_back(bits == 8 ? (i * 7) & 0xff : (i * 131) % 60000 - 30000);
    const std::string path = dir.file(name);
    WriteFileBytes(path, BuildPcmWav(channels, 44100, bits, samples));
    return path;
}

// Installs until the slot has its overview; false when it did not come within the limit.
bool InstallUntil(OVERVIEW_LOADER* loader, TRACK_DATA_CLASS* model, int32_t slot)
{
    for (int i = 0; i < 2000; ++i) {
        loader->Install(model);
        if (!model->sources[slot].overview.empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(OverviewLoader, ReadsBesideTheWindowWhatAReadOnTheSpotGives)
{
    TempDir dir;
    const std::vector<std::string> paths = {
        WriteWav(dir, "long16.wav", 2, 16, 300000),  // step above 1
        WriteWav(dir, "long8.wav", 1, 8, 250000),
        WriteWav(dir, "short.wav", 1, 16, 500),       // whole data, step 1
        WriteWav(dir, "gone.wav", 2, 16, 100000),     // removed before it is read
        dir.file("never.wav"),                       // no such file
    };
    TRACK_DATA_CLASS on_spot;
    TRACK_DATA_CLASS beside;
    beside.defer_overviews = true;
    for (const std::string& p : paths) {
        ASSERT_TRUE(beside.AppendSource(p.c_str()));
    }
    std::remove(dir.file("gone.wav").c_str());
    for (const std::string& p : paths) ASSERT_TRUE(on_spot.AppendSource(p.c_str()));
    // Size and step are there at once; the bytes are not.
    for (int32_t s = 0; s < 3; ++s) {
        EXPECT_EQ(beside.sources[s].overview_size, on_spot.sources[s].overview_size) << s;
        EXPECT_EQ(beside.sources[s].overview_step, on_spot.sources[s].overview_step) << s;
        EXPECT_TRUE(beside.sources[s].overview.empty()) << s;
    }

    OVERVIEW_LOADER loader(3);
    int notices = 0;
    loader.SetNotify([&] { ++notices; });
    EXPECT_EQ(loader.RequestMissing(beside), 4);  // every slot with a size, the vanished one too
    EXPECT_EQ(loader.RequestMissing(beside), 0);  // already under way
    loader.WaitIdle();
    EXPECT_EQ(notices, 4);
    EXPECT_EQ(loader.BatchDone(), 4);
    EXPECT_EQ(loader.BatchTotal(), 4);
    EXPECT_EQ(loader.Install(&beside).size(), 4u);
    // A file that went before it was read has no overview, as a failed read on the spot leaves it.
    EXPECT_EQ(beside.sources[3].overview_size, 0);
    EXPECT_TRUE(beside.sources[3].overview.empty());
    for (int32_t s = 0; s < on_spot.source_count(); ++s) {
        if (s == 3) continue;
        SCOPED_TRACE(paths[static_cast<size_t>(s)]);
        EXPECT_EQ(beside.sources[s].overview_size, on_spot.sources[s].overview_size);
        EXPECT_EQ(beside.sources[s].overview_step, on_spot.sources[s].overview_step);
        EXPECT_TRUE(beside.sources[s].overview == on_spot.sources[s].overview);
    }
    EXPECT_EQ(loader.RequestMissing(beside), 0);  // nothing waits any more
}

TEST(OverviewLoader, AReadForASlotThatChangedSinceIsDropped)
{
    TempDir dir;
    const std::string a = WriteWav(dir, "a.wav", 2, 16, 200000);
    const std::string b = WriteWav(dir, "b.wav", 1, 16, 90000);
    TRACK_DATA_CLASS model;
    model.defer_overviews = true;
    ASSERT_TRUE(model.AppendSource(a.c_str()));
    OVERVIEW_LOADER loader(1);
    EXPECT_EQ(loader.RequestMissing(model), 1);
    loader.WaitIdle();
    // The row took another file before a's overview was installed.
    ASSERT_TRUE(model.FillSource(0, b.c_str()));
    EXPECT_TRUE(loader.Install(&model).empty());
    EXPECT_TRUE(model.sources[0].overview.empty());
    EXPECT_EQ(loader.RequestMissing(model), 1);
    loader.WaitIdle();
    EXPECT_EQ(loader.Install(&model), std::vector<int32_t>{0});
    TRACK_DATA_CLASS on_spot;
    ASSERT_TRUE(on_spot.AppendSource(b.c_str()));
    EXPECT_TRUE(model.sources[0].overview == on_spot.sources[0].overview);
    EXPECT_FALSE(model.sources[0].overview.empty());
}

TEST(OverviewLoader, ClearingDropsTheQueueAndReadsUnderWayHoldUpNothingQueuedAfter)
{
    TempDir dir;
    StalledDisk disk(dir.file("stalled.wav"));
    TRACK_DATA_CLASS last;
    last.defer_overviews = true;
    disk.AddTo(&last);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(last.AppendSource(WriteWav(dir, "old" + std::to_string(i) + ".wav", 1, 16, 20000).c_str()));
    OVERVIEW_LOADER loader(1, disk.Read());
    EXPECT_EQ(loader.RequestMissing(last), 6);
    ASSERT_TRUE(disk.WaitUntilStalled());

    // The next project: one source, while the only reader still hangs in the last one's read.
    loader.Clear();
    EXPECT_FALSE(loader.Busy());
    TRACK_DATA_CLASS next;
    next.defer_overviews = true;
    ASSERT_TRUE(next.AppendSource(WriteWav(dir, "new.wav", 2, 16, 30000).c_str()));
    EXPECT_EQ(loader.RequestMissing(next), 1);
    EXPECT_EQ(loader.BatchTotal(), 1);
    EXPECT_TRUE(InstallUntil(&loader, &next, 0));
    EXPECT_EQ(loader.BatchDone(), 1);
    EXPECT_FALSE(loader.Busy());

    // The dropped read ends and brings nothing; the old queue was never read.
    disk.Release();
    loader.WaitIdle();
    EXPECT_TRUE(loader.Install(&last).empty());
    for (int32_t s = 0; s < last.source_count(); ++s) EXPECT_TRUE(last.sources[s].overview.empty()) << s;
    EXPECT_EQ(loader.BatchDone(), 1);
}

TEST(OverviewLoader, TheEndDoesNotWaitForAReadThatNeverEnds)
{
    TempDir dir;
    const int status = RunGuarded(
        [&] {
            StalledDisk disk(dir.file("stalled.wav"));
            TRACK_DATA_CLASS model;
            disk.AddTo(&model);
            auto loader = std::make_unique<OVERVIEW_LOADER>(2, disk.Read());
            if (loader->RequestMissing(model) != 1 || !disk.WaitUntilStalled()) return 1;
            loader.reset();
            return 0;
        },
        20);
    EXPECT_EQ(status, 0);
}

}  // namespace

// Peak summaries follow the overviews; a second open of the same sources takes both from the
// disk cache without reading a source.
TEST(OverviewLoader, PeakSummariesFollowAndComeBackFromTheDiskCacheWithoutASourceRead)
{
    TempDir dir;
    const std::string path = WriteWav(dir, "take.wav", 2, 16, 300000);
    const auto cache = std::make_shared<PEAK_CACHE>(dir.file("cache"));
    {
        TRACK_DATA_CLASS model;
        model.defer_overviews = true;
        ASSERT_TRUE(model.AppendSource(path.c_str()));
        OVERVIEW_LOADER loader(2);
        loader.SetPeaks(cache, true);
        loader.RequestMissing(model);
        loader.WaitIdle();
        loader.Install(&model);
        ASSERT_FALSE(model.sources[0].overview.empty());
        ASSERT_NE(model.sources[0].peaks, nullptr);
        EXPECT_EQ(model.sources[0].peaks->frames(), 300000);
        // The summary holds the file's extremes.
        PEAK_PAIR whole;
        ASSERT_TRUE(model.sources[0].peaks->Range(0, 0, 300000, &whole));
        EXPECT_EQ(whole.min, -30000);
    }
    std::vector<uint8_t> first_overview;
    {
        TRACK_DATA_CLASS on_spot;
        ASSERT_TRUE(on_spot.AppendSource(path.c_str()));
        first_overview = on_spot.sources[0].overview;
    }
    int reads = 0;
    TRACK_DATA_CLASS model;
    model.defer_overviews = true;
    ASSERT_TRUE(model.AppendSource(path.c_str()));
    OVERVIEW_LOADER loader(2, [&reads](const char*, int32_t, int32_t, uint8_t*, int32_t, int32_t) {
        ++reads;
        return false;
    });
    loader.SetPeaks(cache, true);
    loader.RequestMissing(model);
    loader.WaitIdle();
    loader.Install(&model);
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(model.sources[0].overview, first_overview);
    ASSERT_NE(model.sources[0].peaks, nullptr);

    // Another display interval: the overview is read again once, and stored beside the summary.
    TRACK_DATA_CLASS finer;
    finer.defer_overviews = true;
    finer.display_interval_ms = 5;
    ASSERT_TRUE(finer.AppendSource(path.c_str()));
    for (int pass = 0; pass < 2; ++pass) {
        finer.sources[0].overview.clear();
        reads = 0;
        OVERVIEW_LOADER again(1, [&reads](const char* p, int32_t first, int32_t count, uint8_t* buffer, int32_t bytes,
                                          int32_t step) {
            ++reads;
            return ReadSourceFrames(p, first, count, buffer, bytes, step);
        });
        again.SetPeaks(cache, true);
        again.RequestMissing(finer);
        again.WaitIdle();
        again.Install(&finer);
        EXPECT_EQ(reads, pass == 0 ? 1 : 0) << pass;
        EXPECT_FALSE(finer.sources[0].overview.empty());
        EXPECT_NE(finer.sources[0].peaks, nullptr);
    }

    // Without a cache nor building, no summary comes (the loader's old ways).
    TRACK_DATA_CLASS plain;
    plain.defer_overviews = true;
    ASSERT_TRUE(plain.AppendSource(path.c_str()));
    OVERVIEW_LOADER old_ways(1);
    old_ways.RequestMissing(plain);
    old_ways.WaitIdle();
    old_ways.Install(&plain);
    EXPECT_FALSE(plain.sources[0].overview.empty());
    EXPECT_EQ(plain.sources[0].peaks, nullptr);
}
