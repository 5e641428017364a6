#include "model/clip_join.h"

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

int64_t FramesForMs(int64_t ms, int64_t rate)
{
    if (ms <= 0 || rate <= 0) return 0;
    int64_t n = (ms * rate + 999) / 1000;
    // The conversion truncates in double; step to the exact boundary it draws.
    while (SamplesToMs(n, rate) < ms) ++n;
    while (n > 1 && SamplesToMs(n - 1, rate) >= ms) --n;
    return n;
}
