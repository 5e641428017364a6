/*
 * Decides which clips of a track give up their last output frame to a clip starting where they
 * end, for one clip by scanning the track or for a whole track through its sorted starts. Both
 * ways test the same conditions and work out the end alike, so a change to one belongs in the
 * other. FramesForMs stands apart and inverts SamplesToMs.
 */
#include "model/clip_join.h"

#include <algorithm>

#include "model/conversions.h"
#include "model/track_data.h"

bool LeavesLastFrame(const TRACK_DATA_CLASS& model, int32_t track, int32_t clip)
{
    if (track < 0 || track >= model.track_count()) return false;
    const TRACK_ENTRY& t = model.tracks[size_t(track)];
    if (clip < 0 || clip >= t.clip_count()) return false;
    const CLIP_ENTRY& c = t.clips[size_t(clip)];
    if (!IsJoinedToNext(c) || c.source < 0 || c.source >= model.source_count()) return false;
    const int64_t end = int64_t(c.pos_ms) + SamplesToMs(c.length, model.sources[size_t(c.source)].format.sample_rate);
    for (int32_t j = 0; j < t.clip_count(); ++j) {
        const CLIP_ENTRY& next = t.clips[size_t(j)];
        if (j != clip && next.pos_ms == end && next.source >= 0 && next.source < model.source_count()) return true;
    }
    return false;
}

std::vector<bool> LastFramesLeft(const TRACK_DATA_CLASS& model, int32_t track)
{
    if (track < 0 || track >= model.track_count()) return {};
    const TRACK_ENTRY& t = model.tracks[size_t(track)];
    const auto is_slot = [&](const CLIP_ENTRY& c) { return c.source >= 0 && c.source < model.source_count(); };
    std::vector<bool> left(size_t(t.clip_count()), false);
    std::vector<int32_t> starts;
    for (const CLIP_ENTRY& c : t.clips)
        if (is_slot(c)) starts.push_back(c.pos_ms);
    std::sort(starts.begin(), starts.end());
    for (int32_t i = 0; i < t.clip_count(); ++i) {
        const CLIP_ENTRY& c = t.clips[size_t(i)];
        if (!IsJoinedToNext(c) || !is_slot(c)) continue;
        const int64_t end = int64_t(c.pos_ms) + SamplesToMs(c.length, model.sources[size_t(c.source)].format.sample_rate);
        // Clips starting exactly at the end form one range of the sorted starts. A clip whose
        // length comes to 0 ms finds its own start there too.
        const auto same = std::equal_range(starts.begin(), starts.end(), end);
        // The clip's own start counts only for another clip.
        const std::ptrdiff_t others = (same.second - same.first) - (int64_t(c.pos_ms) == end ? 1 : 0);
        left[size_t(i)] = others > 0;
    }
    return left;
}

int64_t FramesForMs(int64_t ms, int64_t rate)
{
    if (ms <= 0 || rate <= 0) return 0;
    // A rounded-up first estimate: 1 ms at 44100 gives (44100 + 999) / 1000 = 45, and 44 frames
    // would still truncate to 0 ms.
    int64_t n = (ms * rate + 999) / 1000;
    // The conversion truncates in double; step to the exact boundary it draws.
    while (SamplesToMs(n, rate) < ms) ++n;
    while (n > 1 && SamplesToMs(n - 1, rate) >= ms) --n;
    return n;
}
