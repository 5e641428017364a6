/*
 * Writes interleaved samples to sound files through libsndfile and reads files back as 16-bit
 * samples. The two writers share the same steps and differ in the sample type they pass on. The
 * 16-bit writer puts each sample in the top half of an int and the reader takes that half back, so
 * the two scalings cancel out. The tone generator touches no file; its result has the layout the
 * 16-bit writer takes.
 */
#include "support/sound_builder.h"

#include <sndfile.h>

#include <cmath>

bool WriteSoundFile(const std::string& path, int format, int channels, int rate, const std::vector<int16_t>& samples)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    // Counted in frames, not samples: 7 stereo samples give 3 frames, and the last sample is not
    // written.
    const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
    // As 32-bit integers: libsndfile 1.2.0 encodes 16-bit input to MP3 wrongly.
    std::vector<int> wide(samples.size());
    // Shifted as unsigned because the sample may be negative: -1 becomes 0xFFFF0000, which is
    // -65536.
    for (size_t i = 0; i < samples.size(); ++i) wide[i] = static_cast<int>(static_cast<uint32_t>(samples[i]) << 16);
    const bool whole = sf_writef_int(file, wide.data(), frames) == frames;
    // The close comes first in the condition so that it also runs after a short write.
    return sf_close(file) == 0 && whole;
}

bool WriteSoundFileDoubles(const std::string& path, int format, int channels, int rate,
                           const std::vector<double>& samples)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
    const bool whole = sf_writef_double(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && whole;
}

std::vector<int16_t> DecodeWhole(const std::string& path, int* channels)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return {};
    if (channels) *channels = info.channels;
    const int sub = info.format & SF_FORMAT_SUBMASK;
    const bool is_float = sub == SF_FORMAT_FLOAT || sub == SF_FORMAT_DOUBLE || sub == SF_FORMAT_VORBIS ||
                          sub == SF_FORMAT_OPUS || sub == SF_FORMAT_MPEG_LAYER_III;
    std::vector<int16_t> out;
    std::vector<double> d(4096 * static_cast<size_t>(info.channels));
    std::vector<int> n(d.size());
    for (;;) {
        const sf_count_t got = is_float ? sf_readf_double(file, d.data(), 4096) : sf_readf_int(file, n.data(), 4096);
        if (got <= 0) break;
        for (sf_count_t i = 0; i < got * info.channels; ++i) {
            if (!is_float) {
                out.push_back(static_cast<int16_t>(n[static_cast<size_t>(i)] >> 16));
                continue;
            }
            const double v = std::trunc(d[static_cast<size_t>(i)] * 32768.0);
            // NaN is the one value unequal to itself and becomes 0. Limiting precedes the cast,
            // which is undefined out of range: 1.0 scales to 32768 and gives 32767.
            out.push_back(v != v ? 0 : v < -32768.0 ? -32768 : v > 32767.0 ? 32767 : static_cast<int16_t>(v));
        }
    }
    sf_close(file);
    return out;
}

std::vector<int16_t> TestTone(int channels, int64_t frames, int rate)
{
    std::vector<int16_t> out(static_cast<size_t>(frames * channels));
    for (int64_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        out[static_cast<size_t>(i * channels)] = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 440 * t) + (i % 7) * 3);
        // Mono has no second slot; channels past the second stay 0.
        if (channels == 2)
            out[static_cast<size_t>(i * channels + 1)] = static_cast<int16_t>(9000 * std::sin(2 * M_PI * 997 * t) - (i % 5));
    }
    return out;
}
