#pragma once
// The values exchanged between the volume commands and their dialogs: VOLUME_PARAMS with the
// volume dialog (CLDl3, track and master volume), ENVELOPE_PARAMS with the data-volume dialog
// (CLDl1, a clip's two envelopes). The helpers below fill a record from the project and store
// the confirmed record back, with the channel exchange of swapped tracks, so that every command
// agrees on which output channel a slider or a graph stands for.
#include <cstdint>
#include <string>

#include "model/records.h"

class TRACK_DATA_CLASS;

struct VOLUME_PARAMS {
    std::string caption;  // replaces the template's title when not empty
    double volume0 = 1.0;  // shown on the ch0 slider: the volume of output channel 0
    double volume1 = 1.0;  // shown on the ch1 slider: the volume of output channel 1
    double volume_reserved = 0.0;  // volume[2] or master_volume[2]; no effect, carried along
    int32_t track_index = 0;  // the track of a track-volume command; the dialog does not read it
};

// A clip's envelope block: the envelopes of its source channels 0 and 1 and its reserved value.
struct ENVELOPE_BLOCK {
    VOLUME_CURVE curve[2];
    double reserved = 0.0;
};

struct ENVELOPE_PARAMS {
    ENVELOPE_BLOCK envelope;
    bool swapped = false;  // the swap flag of the clip's track
    int32_t from_ms = 0;   // the clip's start, for the title
    int32_t to_ms = 0;     // the clip's end, for the title
};

ENVELOPE_BLOCK EnvelopeOf(const CLIP_ENTRY& clip);
void StoreEnvelope(const ENVELOPE_BLOCK& envelope, CLIP_ENTRY* clip);

// The record for the track-volume dialog: "ﾄﾗｯｸﾎﾞﾘｭｰﾑ (Track:%d)", the track's three volumes,
// volume0 and volume1 exchanged when the track's swap flag is set. False, *params untouched, for a
// track out of range.
[[nodiscard]] bool TrackVolumeParams(const TRACK_DATA_CLASS& model, int32_t track, VOLUME_PARAMS* params);
// Writes a confirmed record back to the track's volumes, exchanging volume0 and volume1 back when
// the swap flag is set. False, nothing written, for a track out of range.
[[nodiscard]] bool StoreTrackVolume(const VOLUME_PARAMS& params, TRACK_DATA_CLASS* model, int32_t track);

// The record for the master-volume dialog: "ﾏｽﾀｰﾎﾞﾘｭｰﾑ" and the three master volumes as they are.
VOLUME_PARAMS MasterVolumeParams(const TRACK_DATA_CLASS& model);
void StoreMasterVolume(const VOLUME_PARAMS& params, TRACK_DATA_CLASS* model);

// The record for the data-volume dialog of clip (track, clip): its envelope block, its track's
// swap flag, from_ms its start and to_ms its start plus SamplesToMs(length, rate) when its source
// is a valid slot (else the start). False, *params untouched, for indexes out of range.
[[nodiscard]] bool ClipEnvelopeParams(const TRACK_DATA_CLASS& model, int32_t track, int32_t clip,
                                      ENVELOPE_PARAMS* params);
// Writes a confirmed record's envelope block back into the clip. False, nothing written, for
// indexes out of range.
[[nodiscard]] bool StoreClipEnvelope(const ENVELOPE_PARAMS& params, TRACK_DATA_CLASS* model, int32_t track,
                                     int32_t clip);
