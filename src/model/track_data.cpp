/*
 * Edits the in-memory project: it fills source slots from audio files, appends and removes clips
 * on tracks, and resets or releases the whole. A slot is built as a separate WAVE_ENTRY, with
 * format first, then frame count and length, then the overview whose size depends on them, and is
 * moved into the model only once complete. Memory failures are caught at the public methods and
 * turned into a false result or an unchanged overview. Clip ends are worked out from the sample
 * rates in the source list, so sources must be in place before the clips that use them are added.
 */
#include "model/track_data.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>
#include <new>
#include <utility>

#include "model/conversions.h"
#include "model/envelope.h"
#include "wave/riff.h"
#include "wave/source_reader.h"
#include "wave/wave_reader.h"

namespace {

// Only probes the path, so that no overview buffer is allocated for a file that cannot be opened.
bool FileOpens(const std::string& path)
{
    std::FILE* f = OpenWaveFile(path.c_str(), false);
    if (!f) return false;
    std::fclose(f);
    return true;
}

// The entry's overview for a target size. The new buffer is allocated before the old one is
// let go, so running out of memory leaves the entry as it was.
bool BuildEntryOverview(WAVE_ENTRY& entry, int32_t target_bytes, bool defer = false)
{
    const int32_t frame_bytes = FrameBytes(entry.format);
    // Checked before the entry is touched, so a refused target leaves the existing overview in
    // place.
    if (target_bytes <= 0 || frame_bytes <= 0) return false;
    // A frame count read from a project file may be negative; such a slot has no data, and
    // its product must not wrap into a large buffer size below.
    const int64_t total = static_cast<int64_t>(std::max<int32_t>(entry.frame_count, 0)) * frame_bytes;
    // The smaller of the whole data and the target: with 4-byte frames and a target of 100000,
    // 10000 frames give 40000 bytes, while 50000 frames (200000 bytes) are held at 100000.
    const int32_t size = total > target_bytes ? target_bytes : static_cast<int32_t>(total);
    const int32_t step = OverviewStep(total, target_bytes);
    if (defer) {
        // Its size and step now, its bytes from an OVERVIEW_LOADER.
        std::vector<uint8_t>().swap(entry.overview);
        entry.overview_size = size;
        entry.overview_step = step;
        return true;
    }

    std::vector<uint8_t> buffer;
    const bool opens = FileOpens(entry.path);
    // The last step that allocates the overview's memory; if it throws, no field of the entry has
    // changed yet.
    if (opens) buffer.resize(static_cast<size_t>(size < 0 ? 0 : size));

    entry.overview.clear();
    entry.overview.shrink_to_fit();
    entry.overview_size = size;
    entry.overview_step = step;
    if (opens &&
        ReadSourceFrames(entry.path.c_str(), 0, entry.frame_count, buffer.data(), size, step)) {
        entry.overview = std::move(buffer);
        // New bytes need a new serial, or a painter would go on using what it worked out from the
        // old ones.
        entry.overview_serial = NextOverviewSerial();
        return true;
    }
    // An overview that could not be read must not claim a size; overview_step keeps the new value.
    entry.overview_size = 0;
    return false;
}

void RebuildEntryOverview(WAVE_ENTRY& entry, int32_t dt_ms, int32_t limit_bytes, bool defer)
{
    // With no interval the slot keeps whatever overview it has.
    if (dt_ms == 0) return;
    // Uses format and length_ms, so both must be set before this is called.
    const int32_t target =
        OverviewTarget(FrameBytes(entry.format), entry.length_ms, dt_ms, limit_bytes);
    (void)BuildEntryOverview(entry, target, defer);
}

// A slot filled from a file, built apart from the model so that a failure changes nothing.
WAVE_ENTRY MakeFilledEntry(const char* path, int32_t dt_ms, int32_t limit_bytes, bool defer)
{
    WAVE_ENTRY entry;
    entry.path = path;
    const SOURCE_INFO decoded = JudgeSourceFile(path);
    // A decoded source holds the format its frames are handed out in, and its decoder's count.
    int64_t data_bytes = decoded.decoded && decoded.verdict == WAVE_READABLE
                             ? decoded.frame_count * FrameBytes(decoded.format)
                             : ReadWaveInfo(path, &entry.format);
    // Done after the byte count above, which for a decoded source never went through ReadWaveInfo,
    // so the entry's format is still the default until here.
    if (decoded.decoded && decoded.verdict == WAVE_READABLE) entry.format = decoded.format;
    // A negative count is taken as no data, which leaves the slot with its path and zero frames.
    if (data_bytes < 0) data_bytes = 0;
    // Written as channels × bits / 8, so a 12-bit stereo file counts 3 bytes a frame here.
    const int64_t frame_bytes =
        static_cast<int64_t>(entry.format.channels) * entry.format.bits_per_sample / 8;
    // For 16-bit stereo the divisor is 2 × 16 / 8 = 4, so 176400 bytes make 44100 frames. A format
    // without channels or bits gives 0 frames instead of a division by zero.
    entry.frame_count = frame_bytes > 0 ? static_cast<int32_t>(data_bytes / frame_bytes) : 0;
    entry.length_ms = SamplesToMs(entry.frame_count, entry.format.sample_rate);
    try {
        RebuildEntryOverview(entry, dt_ms, limit_bytes, defer);
    } catch (const std::bad_alloc&) {
        // Loaded all the same, only without a waveform to draw.
    }
    return entry;
}

int32_t TrackEnd(const TRACK_ENTRY& track, const std::vector<WAVE_ENTRY>& sources)
{
    // Summed in 64 bits so that a late start plus a long clip cannot wrap. Clips naming a slot
    // that does not exist are passed over, and a track with no usable clip ends at 0.
    int64_t end = 0;
    for (const CLIP_ENTRY& clip : track.clips) {
        if (clip.source < 0 || clip.source >= static_cast<int64_t>(sources.size())) continue;
        const int64_t clip_end = static_cast<int64_t>(clip.pos_ms) +
                                 SamplesToMs(clip.length, sources[clip.source].format.sample_rate);
        if (clip_end > end) end = clip_end;
    }
    // A file may place a clip near the top of the range; its end is held at the largest value.
    return end > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                     : static_cast<int32_t>(end);
}

}  // namespace

uint64_t NextOverviewSerial()
{
    // Starts at 1 because 0 means "not named". Relaxed order is enough: callers need only distinct
    // numbers, not ordering with other memory.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

TRACK_DATA_CLASS::TRACK_DATA_CLASS() { ResetProject(); }

TRACK_DATA_CLASS::~TRACK_DATA_CLASS() { ClearProject(); }

void TRACK_DATA_CLASS::ResetProject()
{
    ClearProject();
    master_volume[0] = 1.0;
    master_volume[1] = 1.0;
    master_volume[2] = 0.0;
    sel_track = -1;
    sel_clip = 0;
    sel_source = -1;
    sel_first = 0;
    sel_count = 0;
}

bool TRACK_DATA_CLASS::AddTrack()
{
    try {
        tracks.emplace_back();
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool TRACK_DATA_CLASS::AppendSource(const char* path)
{
    try {
        WAVE_ENTRY entry;
        // The path is fully used before the list grows, so it may point into an existing slot's
        // own text.
        if (path) entry = MakeFilledEntry(path, display_interval_ms, overview_limit_bytes, defer_overviews);
        sources.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return path != nullptr;
}

bool TRACK_DATA_CLASS::FillSource(int32_t slot, const char* path)
{
    if (slot < 0 || slot >= source_count()) return false;
    try {
        WAVE_ENTRY entry;
        if (path) entry = MakeFilledEntry(path, display_interval_ms, overview_limit_bytes, defer_overviews);
        if (SLOT_KEEPER::KEPT* kept = slot_keeper.kept) {
            // The empty pair is appended first because that may run out of memory; the swap after
            // it moves the old entry over without allocating. A failure therefore leaves the slot
            // untouched.
            kept->emplace_back(slot, WAVE_ENTRY{});
            std::swap(kept->back().second, sources[slot]);
        }
        sources[slot] = std::move(entry);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return path != nullptr;
}

bool TRACK_DATA_CLASS::AddClip(int32_t track, const CLIP_ENTRY* clip)
{
    if (!clip || track < 0 || track >= track_count()) return false;
    CLIP_ENTRY added = *clip;
    ResetCurve(&added.curve[0]);
    ResetCurve(&added.curve[1]);
    added.reserved = 0.0;
    TRACK_ENTRY& t = tracks[track];
    try {
        t.clips.push_back(added);
    } catch (const std::bad_alloc&) {
        return false;
    }
    t.end_ms = TrackEnd(t, sources);
    return true;
}

bool TRACK_DATA_CLASS::AddClips(int32_t track, const CLIP_ENTRY* clips, size_t count)
{
    if (!clips || track < 0 || track >= track_count()) return false;
    TRACK_ENTRY& t = tracks[track];
    try {
        // Room for all the clips is taken up front, so that running out of memory shows here,
        // before the first is appended. The wider catch also covers std::length_error, which a
        // container may throw for an impossible count.
        t.clips.reserve(t.clips.size() + count);
    } catch (const std::exception&) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        CLIP_ENTRY added = clips[i];
        ResetCurve(&added.curve[0]);
        ResetCurve(&added.curve[1]);
        added.reserved = 0.0;
        t.clips.push_back(added);
    }
    t.end_ms = TrackEnd(t, sources);
    return true;
}

int32_t TRACK_DATA_CLASS::RemoveClipsWhere(int32_t track, const std::function<bool(const CLIP_ENTRY&)>& remove,
                                           int32_t* follow, bool* follow_removed)
{
    if (follow_removed) *follow_removed = false;
    if (track < 0 || track >= track_count()) return 0;
    TRACK_ENTRY& t = tracks[track];
    const int32_t count = t.clip_count();
    // Without a followed index, -1 matches no clip and lies below them all, so the counting below
    // needs no special case.
    const int32_t followed = follow ? *follow : -1;
    // Next place to write a kept clip; it never passes j, so clips slide down in place and keep
    // their order. Removing clips 0 and 2 of five while following 3 moves 1, 3 and 4 to places 0,
    // 1 and 2, and the followed index becomes 3 - 2 = 1.
    int32_t kept = 0;
    int32_t removed_before = 0;  // removals below the followed index
    bool followed_removed = false;
    for (int32_t j = 0; j < count; ++j) {
        if (remove(t.clips[j])) {
            if (j < followed) ++removed_before;
            if (j == followed) followed_removed = true;
            continue;
        }
        if (kept != j) t.clips[kept] = t.clips[j];
        ++kept;
    }
    // Nothing went, so the list and *follow stay as they are; *follow_removed was already set to
    // false above.
    if (kept == count) return 0;
    t.clips.resize(static_cast<size_t>(kept));
    if (t.clips.empty()) std::vector<CLIP_ENTRY>().swap(t.clips);
    if (follow && !followed_removed) *follow = followed - removed_before;
    if (follow_removed) *follow_removed = followed_removed;
    return count - kept;
}

bool TRACK_DATA_CLASS::RemoveClip(int32_t track, int32_t clip)
{
    if (track < 0 || track >= track_count()) return false;
    TRACK_ENTRY& t = tracks[track];
    if (clip < 0 || clip >= t.clip_count()) return false;
    t.clips.erase(t.clips.begin() + clip);
    if (t.clips.empty()) std::vector<CLIP_ENTRY>().swap(t.clips);
    return true;
}

void TRACK_DATA_CLASS::ResetClipVolume(int32_t track, int32_t clip)
{
    if (track < 0 || track >= track_count()) return;
    TRACK_ENTRY& t = tracks[track];
    if (clip < 0 || clip >= t.clip_count()) return;
    ResetCurve(&t.clips[clip].curve[0]);
    ResetCurve(&t.clips[clip].curve[1]);
    t.clips[clip].reserved = 0.0;
}

double TRACK_DATA_CLASS::ClipGain(int32_t track, int32_t clip, int64_t frame, int channel) const
{
    if (track < 0 || track >= track_count()) return 1.0;
    const TRACK_ENTRY& t = tracks[track];
    // A clip has just two envelopes, so a channel other than 0 or 1 would read past the array.
    if (clip < 0 || clip >= t.clip_count() || channel < 0 || channel > 1) return 1.0;
    const CLIP_ENTRY& c = t.clips[clip];
    return CurveGain(c.curve[channel], c.length, c.first_frame, frame);
}

void TRACK_DATA_CLASS::RebuildOverview(int32_t slot)
{
    if (slot < 0 || slot >= source_count()) return;
    try {
        RebuildEntryOverview(sources[slot], display_interval_ms, overview_limit_bytes, defer_overviews);
    } catch (const std::bad_alloc&) {
        // The slot keeps the overview it had.
    }
}

bool TRACK_DATA_CLASS::BuildOverview(int32_t slot, int32_t target_bytes)
{
    if (slot < 0 || slot >= source_count()) return false;
    try {
        // Leaves defer at its default of false, so the bytes are read here even while
        // defer_overviews is set.
        return BuildEntryOverview(sources[slot], target_bytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void TRACK_DATA_CLASS::ClearProject()
{
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<TRACK_ENTRY>().swap(tracks);
    std::vector<WAVE_ENTRY>().swap(sources);
}
