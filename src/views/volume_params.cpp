/*
 * Copies track volumes, master volumes and clip envelopes from the project into plain dialog
 * records, and confirmed records back. Each reading function has a storing counterpart that checks
 * its arguments again, so a track or clip that no longer exists is refused without a write. Track
 * volumes are exchanged by the swap flag as it stands at each call, while envelopes keep their
 * source channel order and pass the flag along.
 */
#include "views/volume_params.h"

#include <algorithm>
#include <limits>

#include "model/clip_join.h"
#include "model/conversions.h"
#include "model/track_data.h"

namespace {

bool ValidTrack(const TRACK_DATA_CLASS& model, int32_t track) { return track >= 0 && track < model.track_count(); }

// The track is tested first because its clip list may be indexed only after that.
bool ValidClip(const TRACK_DATA_CLASS& model, int32_t track, int32_t clip)
{
    return ValidTrack(model, track) && clip >= 0 && clip < model.tracks[size_t(track)].clip_count();
}

int32_t ClampToInt32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

ENVELOPE_BLOCK EnvelopeOf(const CLIP_ENTRY& clip)
{
    ENVELOPE_BLOCK block;
    block.curve[0] = clip.curve[0];
    block.curve[1] = clip.curve[1];
    block.reserved = clip.reserved;
    return block;
}

// Overwrites reserved too, so a caller that must keep a mark there has to put it back, as
// StoreClipEnvelope does.
void StoreEnvelope(const ENVELOPE_BLOCK& envelope, CLIP_ENTRY* clip)
{
    if (!clip) return;
    clip->curve[0] = envelope.curve[0];
    clip->curve[1] = envelope.curve[1];
    clip->reserved = envelope.reserved;
}

// Filled in a local record and handed over at the end, so a refused call leaves *params alone.
bool TrackVolumeParams(const TRACK_DATA_CLASS& model, int32_t track, VOLUME_PARAMS* params)
{
    if (!params || !ValidTrack(model, track)) return false;
    const TRACK_ENTRY& t = model.tracks[size_t(track)];
    VOLUME_PARAMS p;
    p.caption = "ﾄﾗｯｸﾎﾞﾘｭｰﾑ (Track:" + std::to_string(track) + ")";
    // The sliders stand for output channels; a swapped track mixes its channel 1 into output 0.
    p.volume0 = t.swap ? t.volume[1] : t.volume[0];
    // With swap set, volumes 0.5 and 0.8 show as 0.8 on the ch0 slider and 0.5 on ch1.
    p.volume1 = t.swap ? t.volume[0] : t.volume[1];
    p.volume_reserved = t.volume[2];
    p.track_index = track;
    *params = p;
    return true;
}

bool StoreTrackVolume(const VOLUME_PARAMS& params, TRACK_DATA_CLASS* model, int32_t track)
{
    if (!model || !ValidTrack(*model, track)) return false;
    TRACK_ENTRY& t = model->tracks[size_t(track)];
    // The same exchange undoes itself: 0.8 from the ch0 slider of a swapped track returns to
    // volume[1].
    t.volume[0] = t.swap ? params.volume1 : params.volume0;
    t.volume[1] = t.swap ? params.volume0 : params.volume1;
    t.volume[2] = params.volume_reserved;
    return true;
}

// Master volumes have no swap flag to follow, so index and slider agree directly.
VOLUME_PARAMS MasterVolumeParams(const TRACK_DATA_CLASS& model)
{
    VOLUME_PARAMS p;
    p.caption = "ﾏｽﾀｰﾎﾞﾘｭｰﾑ";
    p.volume0 = model.master_volume[0];
    p.volume1 = model.master_volume[1];
    p.volume_reserved = model.master_volume[2];
    return p;
}

void StoreMasterVolume(const VOLUME_PARAMS& params, TRACK_DATA_CLASS* model)
{
    if (!model) return;
    model->master_volume[0] = params.volume0;
    model->master_volume[1] = params.volume1;
    model->master_volume[2] = params.volume_reserved;
}

bool ClipEnvelopeParams(const TRACK_DATA_CLASS& model, int32_t track, int32_t clip, ENVELOPE_PARAMS* params)
{
    if (!params || !ValidClip(model, track, clip)) return false;
    const TRACK_ENTRY& t = model.tracks[size_t(track)];
    const CLIP_ENTRY& c = t.clips[size_t(clip)];
    ENVELOPE_PARAMS p;
    p.envelope = EnvelopeOf(c);
    p.swapped = t.swap != 0;
    p.from_ms = c.pos_ms;
    // Summed in 64 bits. A clip at 1000 ms with 88200 frames at 44100 Hz ends at 1000 + 2000 =
    // 3000; without a valid source the end stays at the start.
    int64_t end = c.pos_ms;
    if (c.source >= 0 && c.source < model.source_count())
        end += SamplesToMs(c.length, model.sources[size_t(c.source)].format.sample_rate);
    // A clip read from a file may sit anywhere; its end must not wrap round.
    p.to_ms = ClampToInt32(end);
    *params = p;
    return true;
}

// Takes only the envelope block from the record; swapped, from_ms and to_ms are not written back.
bool StoreClipEnvelope(const ENVELOPE_PARAMS& params, TRACK_DATA_CLASS* model, int32_t track, int32_t clip)
{
    if (!model || !ValidClip(*model, track, clip)) return false;
    CLIP_ENTRY& target = model->tracks[size_t(track)].clips[size_t(clip)];
    // The dialog's hidden slider cannot hold the mark of a cut clip's left part; it stays.
    const bool joined = IsJoinedToNext(target);
    // joined has to be determined before this call replaces reserved. A clip that is not joined
    // keeps the value from the record.
    StoreEnvelope(params.envelope, &target);
    if (joined) target.reserved = JOINED_TO_NEXT;
    return true;
}
