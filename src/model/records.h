#pragma once
// The project's records. Their fields and widths are those of the project file; the file is
// written field by field (project/), so the in-memory containers may differ from the layout.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/clip_list.h"
#include "wave/pcm_format.h"

class PEAK_SUMMARY;

constexpr int32_t CURVE_MAX_POINTS = 20;
constexpr int32_t CURVE_SCALE = 500;     // envelope positions run 0 .. 500 along the clip
constexpr int32_t PATH_BYTES = 260;      // stored path field, NUL included

struct CURVE_POINT {
    int32_t pos = 0;    // 0 .. CURVE_SCALE
    int32_t level = 0;  // percent, 100 = unity
};

struct VOLUME_CURVE {
    int32_t count = 0;  // points in use; a count read from a file may be anything
    CURVE_POINT points[CURVE_MAX_POINTS];
};

struct CLIP_ENTRY {
    VOLUME_CURVE curve[2];    // envelope of source channel 0, then of channel 1
    double reserved = 0.0;    // kept and saved, no effect
    int32_t pos_ms = 0;       // start on the track
    int32_t end_ms = 0;       // written by the mixdown before it renders; stale otherwise
    int32_t source = 0;       // source slot index
    int32_t first_frame = 0;  // first source frame played
    uint32_t length = 0;      // source frames played
};

using CLIP_LIST = SHARED_LIST<CLIP_ENTRY>;

struct TRACK_ENTRY {
    int32_t end_ms = 0;              // end of the last clip, recomputed by AddClip
    CLIP_LIST clips;                 // in insertion order
    double volume[3] = {1.0, 1.0, 0.0};
    uint8_t swap = 0;
    uint8_t mute = 0;

    int32_t clip_count() const { return static_cast<int32_t>(clips.size()); }
};

struct WAVE_ENTRY {
    std::string path;           // UTF-8 in memory; empty marks an empty slot
    PCM_FORMAT format;
    int32_t frame_count = 0;
    int32_t length_ms = 0;
    int32_t overview_step = 0;  // source frames per overview frame
    int32_t overview_size = 0;  // bytes
    std::vector<uint8_t> overview;  // empty when there is none
    // Names the bytes in overview, new each time they are read (NextOverviewSerial), so that a
    // painter may keep what it worked out from them; 0: not named, nothing may be kept. Not saved.
    uint64_t overview_serial = 0;
    // The source's peak summary, when it has been built or read from the disk cache; shared by
    // the copies of the slot the edit history keeps. Not saved.
    std::shared_ptr<const PEAK_SUMMARY> peaks;
};
