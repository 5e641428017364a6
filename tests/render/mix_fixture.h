#pragma once
// Building projects for render tests directly in the model's records, so that a test controls
// every field (envelopes, end_ms, odd values a file could hold) without going through the editors.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/envelope.h"
#include "model/track_data.h"
#include "render/mixdown.h"
#include "support/wav_builder.h"

namespace fixture {

// Writes a PCM file of `frames` frames, sample(frame, channel) giving 8-bit bytes or 16-bit
// values, and appends a slot for it. Returns the slot index.
inline int32_t AddSource(TRACK_DATA_CLASS* model, const std::string& path, uint16_t channels, uint32_t rate,
                         uint16_t bits, int32_t frames, const std::function<int32_t(int32_t, int)>& sample)
{
    std::vector<int32_t> samples;
    samples.reserve(static_cast<size_t>(frames) * channels);
    for (int32_t i = 0; i < frames; ++i) {
        for (int ch = 0; ch < channels; ++ch) samples.push_back(sample(i, ch));
    }
    WriteFileBytes(path, BuildPcmWav(channels, rate, bits, samples));
    WAVE_ENTRY slot;
    slot.path = path;
    slot.format.format_tag = 1;
    slot.format.channels = channels;
    slot.format.sample_rate = rate;
    slot.format.bits_per_sample = bits;
    slot.format.block_align = static_cast<uint16_t>(bits / 8 * channels);
    slot.format.avg_bytes_per_sec = rate * slot.format.block_align;
    slot.frame_count = frames;
    slot.length_ms = static_cast<int32_t>(static_cast<int64_t>(frames) * 1000 / rate);
    model->sources.push_back(slot);
    return model->source_count() - 1;
}

// A 16-bit mono source of one constant value.
inline int32_t AddConstant(TRACK_DATA_CLASS* model, const std::string& path, uint32_t rate, int32_t frames,
                           int32_t value)
{
    return AddSource(model, path, 1, rate, 16, frames, [value](int32_t, int) { return value; });
}

// Appends a clip with default envelopes to the track, adding tracks up to it as needed.
inline CLIP_ENTRY& AddClip(TRACK_DATA_CLASS* model, int32_t track, int32_t pos_ms, int32_t source,
                           int32_t first_frame, uint32_t length)
{
    while (model->track_count() <= track) model->tracks.emplace_back();
    CLIP_ENTRY clip;
    ResetCurve(&clip.curve[0]);
    ResetCurve(&clip.curve[1]);
    clip.pos_ms = pos_ms;
    clip.source = source;
    clip.first_frame = first_frame;
    clip.length = length;
    model->tracks[track].clips.push_back(clip);
    return model->tracks[track].clips.back();
}

inline void SetCurve(VOLUME_CURVE* curve, const std::vector<CURVE_POINT>& points)
{
    *curve = VOLUME_CURVE{};
    curve->count = static_cast<int32_t>(points.size());
    for (size_t i = 0; i < points.size() && i < CURVE_MAX_POINTS; ++i) curve->points[i] = points[i];
}

inline PCM_FORMAT Format(uint16_t channels, uint32_t rate, uint16_t bits)
{
    PCM_FORMAT f;
    f.channels = channels;
    f.sample_rate = rate;
    f.bits_per_sample = bits;
    return f;
}

// Sample i of channel ch of a rendered file (8-bit as its byte, 16-bit as its signed value).
inline int32_t OutSample(const std::vector<uint8_t>& file, int channels, int bits, int64_t i, int ch = 0)
{
    const size_t at = 44 + static_cast<size_t>((i * channels + ch) * (bits / 8));
    if (bits == 8) return file.at(at);
    return static_cast<int16_t>(static_cast<uint16_t>(file.at(at) | (file.at(at + 1) << 8)));
}

// Records what a run reports; CancelRequested turns true from the cancel_at-th poll on.
class RECORDER : public MIXDOWN_PROGRESS {
public:
    void SetProgress(int32_t percent) override
    {
        percents.push_back(percent);
        if (on_progress) on_progress(percent);
    }
    void SetStatusText(const std::string& text) override
    {
        texts.push_back(text);
        if (on_text) on_text(text);
    }
    bool CancelRequested() override
    {
        ++polls;
        return cancel_at > 0 && polls >= cancel_at;
    }
    void OutputTarget(int64_t, const char* temporary_path, const char* final_path) override
    {
        written = temporary_path ? temporary_path : final_path;
    }

    std::vector<int32_t> percents;
    std::vector<std::string> texts;
    int64_t polls = 0;
    int64_t cancel_at = 0;
    std::function<void(int32_t)> on_progress;
    std::function<void(const std::string&)> on_text;
    std::string written;  // the file the run writes (a temporary until it is complete)
};

}  // namespace fixture
