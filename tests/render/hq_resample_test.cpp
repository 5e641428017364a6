// Clips at another rate than the output's, resampled with libsoxr on request.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

#include "model/track_data.h"
#include "render/mix_fixture.h"
#include "render/mixdown.h"
#include "support/wav_builder.h"

using fixture::AddClip;
using fixture::AddSource;
using fixture::Format;

namespace {

void Fft(std::vector<std::complex<double>>* a)
{
    const size_t n = a->size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap((*a)[i], (*a)[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * M_PI / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> x = 1;
            for (size_t k = 0; k < len / 2; ++k, x *= w) {
                const std::complex<double> u = (*a)[i + k];
                const std::complex<double> v = (*a)[i + k + len / 2] * x;
                (*a)[i + k] = u + v;
                (*a)[i + k + len / 2] = u - v;
            }
        }
    }
}

// The loudest component of a 16-bit mono render away from the tone at `tone_hz`, in dB
// relative to full scale, over a Blackman-Harris window of 16384 frames from `first`.
double WorstSpurDb(const std::vector<uint8_t>& wav, int64_t first, double rate, double tone_hz)
{
    const size_t n = 16384;
    std::vector<std::complex<double>> a(n);
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = 2 * M_PI * static_cast<double>(i) / (n - 1);
        const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        const size_t at = 44 + 2 * (static_cast<size_t>(first) + i);
        const int16_t v = static_cast<int16_t>(wav.at(at) | (wav.at(at + 1) << 8));
        a[i] = v * w;
        sum += w;
    }
    Fft(&a);
    const double full = 32768.0 * sum / 2;
    double worst = -400;
    for (size_t k = 1; k < n / 2; ++k) {
        const double hz = static_cast<double>(k) * rate / n;
        if (std::fabs(hz - tone_hz) < 60) continue;
        worst = std::max(worst, 20 * std::log10(std::abs(a[k]) / full + 1e-30));
    }
    return worst;
}

// A 48 kHz sine at 1 kHz rendered at 44.1 kHz: taken frame by frame it carries sidebands far above
// -90 dBFS; resampled, nothing but the tone reaches -90 dBFS.
TEST(HqResample, A48kSineAt44k1HasNoAliases)
{
    TempDir dir;
    TRACK_DATA_CLASS model;
    const int32_t src = AddSource(&model, dir.file("sine.wav"), 1, 48000, 16, 96000, [](int32_t i, int) {
        return static_cast<int32_t>(std::lround(16384 * std::sin(2 * M_PI * 1000.0 * i / 48000)));
    });
    AddClip(&model, 0, 0, src, 0, 96000);
    MIXDOWN_OPTIONS hq;
    hq.hq_resample = true;
    ASSERT_TRUE(Mixdown(&model, dir.file("near.wav").c_str(), Format(1, 44100, 16), 2000, nullptr, 1));
    ASSERT_TRUE(Mixdown(&model, dir.file("hq.wav").c_str(), Format(1, 44100, 16), 2000, nullptr, 1, hq));
    const double near = WorstSpurDb(ReadFileBytes(dir.file("near.wav")), 20000, 44100, 1000);
    const double clean = WorstSpurDb(ReadFileBytes(dir.file("hq.wav")), 20000, 44100, 1000);
    EXPECT_GT(near, -60) << "the nearest-frame rule aliases";
    EXPECT_LT(clean, -90);
}

// Resampled clips give the same bytes for every job count and for every stretch mixed on its
// own (as arrangement playback mixes), mono and stereo sources, with envelopes, at rates above
// and below the output's; clips at the output's rate are untouched by the setting.
TEST(HqResample, TheSameBytesEverywhere)
{
    TempDir dir;
    TRACK_DATA_CLASS model;
    const int32_t a = AddSource(&model, dir.file("a.wav"), 2, 48000, 16, 150000, [](int32_t i, int c) {
        return static_cast<int32_t>(15000 * std::sin(i * (c ? 0.03 : 0.011)) + (i % 13) * 50);
    });
    const int32_t b = AddSource(&model, dir.file("b.wav"), 1, 11025, 8, 30000,
                                [](int32_t i, int) { return 128 + static_cast<int32_t>(90 * std::sin(i * 0.2)); });
    const int32_t c = AddSource(&model, dir.file("c.wav"), 2, 44100, 16, 60000,
                                [](int32_t i, int ch) { return (i * 37 + ch * 999) % 30000 - 15000; });
    AddClip(&model, 0, 0, a, 1000, 140000);
    CLIP_ENTRY& faded = AddClip(&model, 1, 250, b, 10, 25000);
    fixture::SetCurve(&faded.curve[0], {{0, 0}, {200, 160}, {500, 30}});
    AddClip(&model, 2, 100, c, 0, 60000);
    AddClip(&model, 2, 1600, a, 0, 20000);
    model.tracks[1].swap = 1;

    const PCM_FORMAT format = Format(2, 44100, 16);
    MIXDOWN_OPTIONS hq;
    hq.hq_resample = true;
    std::vector<uint8_t> want;
    for (int32_t jobs : {1, 3, 8}) {
        ASSERT_TRUE(Mixdown(&model, dir.file("out.wav").c_str(), format, 3200, nullptr, jobs, hq));
        const std::vector<uint8_t> got = ReadFileBytes(dir.file("out.wav"));
        if (want.empty()) want = got;
        EXPECT_TRUE(got == want) << jobs << " jobs";
    }
    ASSERT_TRUE(Mixdown(&model, dir.file("near.wav").c_str(), format, 3200, nullptr, 1));
    EXPECT_FALSE(ReadFileBytes(dir.file("near.wav")) == want);

    MIXDOWN_FRAMES frames(model, format, static_cast<int64_t>(want.size() - 44) / 4, true);
    ASSERT_TRUE(frames.ok());
    std::mt19937 random(3);
    for (int i = 0; i < 20; ++i) {
        const int64_t first = std::uniform_int_distribution<int64_t>(0, 140000)(random);
        const int64_t count = std::uniform_int_distribution<int64_t>(1, 5000)(random);
        std::vector<uint8_t> bytes(static_cast<size_t>(count * 4));
        ASSERT_TRUE(frames.MixFrames(first, count, bytes.data(), 1 + i % 3));
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), want.begin() + 44 + first * 4)) << first;
    }

    // Only clips at the output's rate: the setting changes nothing.
    TRACK_DATA_CLASS same;
    const int32_t s = AddSource(&same, dir.file("s.wav"), 2, 44100, 16, 60000,
                                [](int32_t i, int ch) { return (i * 37 + ch * 999) % 30000 - 15000; });
    AddClip(&same, 0, 30, s, 5, 50000);
    ASSERT_TRUE(Mixdown(&same, dir.file("s1.wav").c_str(), format, 1300, nullptr, 2));
    ASSERT_TRUE(Mixdown(&same, dir.file("s2.wav").c_str(), format, 1300, nullptr, 2, hq));
    EXPECT_TRUE(ReadFileBytes(dir.file("s1.wav")) == ReadFileBytes(dir.file("s2.wav")));
}

}  // namespace
