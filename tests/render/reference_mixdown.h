/*
 * Rebuilds an output WAV sample by sample as an independent check. Render loads the source of each
 * clip that is not skipped through LoadSource, steps over the output samples the clip covers,
 * reads source frames with SOURCE::Sample and adds them, scaled, to a running mix. The mix is held
 * in the output's own sample format, so clamping and precision loss happen after every addition
 * and the order of tracks and clips matters. At the end the mix is serialized behind a patched
 * RIFF header.
 */
#pragma once
// A slow, frame-by-frame renderer for tests, written without the engine's blocks, runs or
// inlined conversions: it walks the sources' bytes itself and keeps the whole output in memory.
// Renders from the engine are compared with it byte for byte.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "model/conversions.h"
#include "model/track_data.h"
#include "support/wav_builder.h"
#include "wave/pcm_format.h"

namespace reference {

inline uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
inline uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The other fields are only meaningful when ok is true; a rejected format leaves channels and bits
// filled in.
struct SOURCE {
    bool ok = false;
    int channels = 0;
    int bits = 0;
    int64_t frames = 0;
    std::vector<uint8_t> bytes;  // the whole file
    size_t data = 0;             // offset of the sample data

    // Sample of channel ch of frame i in the 16-bit range; channel 1 of a mono file is 0.
    int32_t Sample(int64_t i, int ch) const
    {
        if (ch >= channels) return 0;
        // Frames are interleaved: in 16-bit stereo, frame 10 of channel 1 starts at data + 42.
        // Nothing is checked here, so the caller must keep i within [0, frames).
        const uint8_t* p = &bytes[data + static_cast<size_t>(i) * (bits / 8) * channels + ch * (bits / 8)];
        if (bits == 8) return (static_cast<int32_t>(*p) - 128) * 256;
        return static_cast<int16_t>(U16(p));
    }
};

inline SOURCE LoadSource(const std::string& path)
{
    SOURCE src;
    src.bytes = ReadFileBytes(path);
    const std::vector<uint8_t>& b = src.bytes;
    if (b.size() < 12 || std::memcmp(&b[0], "RIFF", 4) != 0 || std::memcmp(&b[8], "WAVE", 4) != 0) return src;
    size_t at = 12;
    bool have_fmt = false;
    while (at + 8 <= b.size()) {
        const uint32_t size = U32(&b[at + 4]);
        if (std::memcmp(&b[at], "fmt ", 4) == 0 && at + 8 + 16 <= b.size()) {
            const uint16_t tag = U16(&b[at + 8]);
            src.channels = U16(&b[at + 10]);
            src.bits = U16(&b[at + 22]);
            // Only 8 or 16-bit integer PCM, mono or stereo, gets past this point, so the frame
            // size used as a divisor below is never zero.
            if (tag != 1 || (src.bits != 8 && src.bits != 16) || (src.channels != 1 && src.channels != 2))
                return src;
            have_fmt = true;
        } else if (std::memcmp(&b[at], "data", 4) == 0 && have_fmt) {
            src.data = at + 8;
            // A truncated file may declare more data than it holds; the smaller size counts and a
            // partial frame is dropped. With 4-byte frames, 1002 declared and 999 present give 249
            // frames.
            const size_t present = b.size() - src.data;
            src.frames = static_cast<int64_t>(std::min<size_t>(size, present) / (src.bits / 8 * src.channels));
            src.ok = true;
            return src;
        }
        // Chunks are padded to even length: a 5-byte chunk advances by 14, header included.
        at += 8 + size + (size & 1);
    }
    return src;
}

// Truncates toward zero, so -1.9 becomes -1. The checks come first because casting NaN or an
// out-of-range double is undefined.
inline int32_t ToInt(double v)
{
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// The whole output file for the model, as the engine should write it.
inline std::vector<uint8_t> Render(const TRACK_DATA_CLASS& model, int channels, uint32_t rate, int bits,
                                   int32_t length_ms)
{
    const int64_t n = std::max<int32_t>(MsToSamples(length_ms, rate), 0);
    const int width = bits / 8;
    // The running mix as stored values, one per output sample.
    std::vector<int32_t> mix(static_cast<size_t>(n * channels), 0);
    // Eight-bit division truncates toward zero, so mix values from -255 to 255 all become 128. Two
    // clips adding 200 each therefore leave 128, though their sum of 400 would give 129.
    auto stored = [&](int32_t v) {
        if (bits == 8) return std::min(std::max(v / 256 + 128, 0), 255);
        return std::min(std::max(v, -32768), 32767);
    };
    auto value = [&](int32_t s) { return bits == 8 ? (s - 128) * 256 : s; };
    if (bits == 8)
        for (int32_t& m : mix) m = 128;

    for (int32_t t = 0; t < model.track_count(); ++t) {
        const TRACK_ENTRY& track = model.tracks[t];
        for (int32_t c = 0; c < track.clip_count(); ++c) {
            const CLIP_ENTRY& clip = track.clips[c];
            if (track.mute || clip.source < 0 || clip.source >= model.source_count()) continue;
            const WAVE_ENTRY& slot = model.sources[clip.source];
            if (slot.format.sample_rate == 0) continue;
            const SOURCE src = LoadSource(slot.path);
            if (!src.ok) continue;
            const int64_t end_ms = std::min<int64_t>(
                int64_t(clip.pos_ms) + SamplesToMs(clip.length, slot.format.sample_rate), INT32_MAX);
            const int64_t first = MsToSamples(clip.pos_ms, rate);
            // Inclusive bound, hence n - 1 as the cap.
            const int64_t last = std::min<int64_t>(MsToSamples(end_ms, rate), n - 1);
            const double ratio = double(slot.format.sample_rate) / double(rate);
            // Swapping sends channel 0 to the right output, so it takes the right master gain,
            // while track.volume stays with the source channel.
            const double m0 = track.swap ? model.master_volume[1] : model.master_volume[0];
            const double m1 = track.swap ? model.master_volume[0] : model.master_volume[1];
            // With a negative first, j starts at 0 but the offset still counts from first, so the
            // clip's head is skipped: first = -100 starts at offset 100.
            for (int64_t j = std::max<int64_t>(first, 0); j <= last; ++j) {
                // Picks a frame without interpolation: at ratio 0.5, output offset 3 gives 1.5 and
                // reads frame 1 past first_frame.
                const int64_t s = int64_t(ToInt(double(j - first) * ratio)) + clip.first_frame;
                const bool inside = s >= 0 && s < src.frames;
                const double a = inside ? src.Sample(s, 0) : 0;
                const double b = inside ? src.Sample(s, 1) : 0;
                const double e0 = model.ClipGain(t, c, s, 0) * (m0 * track.volume[0]);
                const double e1 = model.ClipGain(t, c, s, 1) * (m1 * track.volume[1]);
                int32_t* out = &mix[static_cast<size_t>(j * channels)];
                if (channels == 1) {
                    // Floating-point addition is not associative, so regrouping these terms could
                    // change a truncated result and break the byte comparison.
                    out[0] = stored(ToInt(b * e1 + a * e0 + value(out[0])));
                } else if (!track.swap) {
                    out[0] = stored(ToInt(value(out[0]) + a * e0));
                    out[1] = stored(ToInt(value(out[1]) + b * e1));
                } else {
                    out[0] = stored(ToInt(value(out[0]) + b * e1));
                    out[1] = stored(ToInt(value(out[1]) + a * e0));
                }
            }
        }
    }

    // The header as created: the RIFF size stays data + 36 even when a pad byte follows.
    std::vector<uint8_t> file = BuildRiff({{"fmt ", FmtBytes(1, static_cast<uint16_t>(channels), rate,
                                                                static_cast<uint16_t>(bits))},
                                           {"data", {}}});
    const uint32_t data_bytes = static_cast<uint32_t>(mix.size() * width);
    for (int i = 0; i < 4; ++i) {
        // Sizes are written little-endian, low byte first.
        file[4 + i] = static_cast<uint8_t>((data_bytes + 36) >> (8 * i));
        file[40 + i] = static_cast<uint8_t>(data_bytes >> (8 * i));
    }
    for (int32_t m : mix) {
        file.push_back(static_cast<uint8_t>(m));
        if (width == 2) file.push_back(static_cast<uint8_t>(static_cast<uint32_t>(m) >> 8));
    }
    if (data_bytes % 2) file.push_back(0);
    return file;
}

}  // namespace reference
