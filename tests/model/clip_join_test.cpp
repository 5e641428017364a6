// Which clips leave their last frame to the clip that continues them: the whole-track look-up
// against the one-clip rule on random tracks, marks, starts meeting ends, clips of no slot.
#include "model/clip_join.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "model/conversions.h"
#include "model/track_data.h"

namespace {

TEST(ClipJoin, TheWholeTrackLookUpAgreesWithTheOneClipRule)
{
    std::mt19937 rng(3017);
    int joined = 0;  // clips that do leave their frame, so that both answers are tried
    for (int round = 0; round < 200; ++round) {
        TRACK_DATA_CLASS model;
        for (const uint32_t rate : {44100u, 8000u, 0u}) {
            WAVE_ENTRY slot;
            slot.path = "s.wav";
            slot.format.sample_rate = rate;
            model.sources.push_back(slot);
        }
        TRACK_ENTRY track;
        const int count = std::uniform_int_distribution<int>(0, 30)(rng);
        std::vector<CLIP_ENTRY> clips;
        for (int i = 0; i < count; ++i) {
            CLIP_ENTRY c;
            c.source = std::uniform_int_distribution<int>(-1, 3)(rng);  // -1 and 3 are no slot
            c.length = std::uniform_int_distribution<uint32_t>(0, 3)(rng) * 441;
            // Starts from a few values, often the end of an earlier clip.
            if (!clips.empty() && rng() % 2) {
                const CLIP_ENTRY& e = clips[rng() % clips.size()];
                const uint32_t r = e.source >= 0 && e.source < 3 ? model.sources[size_t(e.source)].format.sample_rate : 44100;
                c.pos_ms = e.pos_ms + SamplesToMs(e.length, r);
            } else {
                c.pos_ms = std::uniform_int_distribution<int32_t>(0, 40)(rng);
            }
            c.reserved = rng() % 4 ? JOINED_TO_NEXT : 0.0;
            clips.push_back(c);
        }
        track.clips = clips;
        model.tracks.push_back(track);
        const std::vector<bool> left = LastFramesLeft(model, 0);
        ASSERT_EQ(left.size(), clips.size());
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(left[size_t(i)], LeavesLastFrame(model, 0, i)) << "round " << round << " clip " << i;
            joined += left[size_t(i)];
        }
    }
    EXPECT_GT(joined, 100);
    TRACK_DATA_CLASS empty;
    EXPECT_TRUE(LastFramesLeft(empty, 0).empty());
}

}  // namespace
