#pragma once
// The whole project in memory.
#include <cstdint>
#include <vector>

#include "model/records.h"

class TRACK_DATA_CLASS {
public:
    TRACK_DATA_CLASS();
    virtual ~TRACK_DATA_CLASS();
    TRACK_DATA_CLASS(const TRACK_DATA_CLASS&) = default;
    TRACK_DATA_CLASS& operator=(const TRACK_DATA_CLASS&) = default;
    TRACK_DATA_CLASS(TRACK_DATA_CLASS&&) = default;
    TRACK_DATA_CLASS& operator=(TRACK_DATA_CLASS&&) = default;

    std::vector<TRACK_ENTRY> tracks;
    double master_volume[3] = {1.0, 1.0, 0.0};
    std::vector<WAVE_ENTRY> sources;
    int32_t sel_track = -1;
    int32_t sel_clip = 0;
    int32_t sel_source = -1;
    int32_t sel_first = 0;
    int32_t sel_count = 0;

    // Overview settings "dt" and "bf", set by the program at start-up and after the settings dialog.
    int32_t display_interval_ms = 10;
    int32_t overview_limit_bytes = 100000;

    int32_t track_count() const { return static_cast<int32_t>(tracks.size()); }
    int32_t source_count() const { return static_cast<int32_t>(sources.size()); }

    // No tracks, no sources, default master volumes and selections (the overview settings stay).
    void ResetProject();
    // Appends a default track.
    bool AddTrack();
    // Appends an empty slot; with a path also fills it and returns true, else returns false.
    bool AppendSource(const char* path);
    // Empties the slot and, with a path, fills it from that file. False for a bad slot or null path.
    bool FillSource(int32_t slot, const char* path);
    // Appends a copy of *clip to the track with default envelopes; recomputes the track's end_ms.
    bool AddClip(int32_t track, const CLIP_ENTRY* clip);
    // Removes a clip, keeping the order of the others; end_ms is left as it was.
    bool RemoveClip(int32_t track, int32_t clip);
    // Both envelopes to (0, 100), (500, 100), reserved to 0.
    void ResetClipVolume(int32_t track, int32_t clip);
    // Envelope gain of a clip at a source frame; 1.0 for indexes out of range.
    double ClipGain(int32_t track, int32_t clip, int64_t frame, int channel) const;
    // Builds the slot's overview under display_interval_ms and overview_limit_bytes.
    void RebuildOverview(int32_t slot);
    // Builds the slot's overview for a target size in bytes; false when nothing was built.
    bool BuildOverview(int32_t slot, int32_t target_bytes);
    // Releases every track, clip, slot and overview.
    void ClearProject();
};
