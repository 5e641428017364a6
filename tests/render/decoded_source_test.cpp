// Sources read through libsndfile, in the model and the mixdown.
#include <gtest/gtest.h>
#include <sndfile.h>

#include "model/track_data.h"
#include "render/mix_fixture.h"
#include "render/mixdown.h"
#include "support/sound_builder.h"
#include "support/wav_builder.h"

using fixture::AddClip;
using fixture::Format;

namespace {

// Writes generated tones to sound files, loads them into track models with AppendSource, places
// clips on them and compares the bytes that Mixdown writes. The FLAC test holds one model against
// a twin loaded from a WAV of the same samples. The lossy test has no such twin, as encoding
// changes the samples, so it holds renders of one model against each other. Widen only changes the
// sample type to the one BuildPcmWav is given; the values stay 16-bit.
std::vector<int32_t> Widen(const std::vector<int16_t>& s) { return std::vector<int32_t>(s.begin(), s.end()); }

// A FLAC source fills its slot as its WAV twin does (a 16-bit PCM record, the same count and
// overview), and renders to the same bytes at every job count, at its own rate and another.
TEST(DecodedSources, FlacSourcesRenderAsTheirWavTwins)
{
    TempDir dir;
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        const std::vector<int16_t> tone = TestTone(channels, 150001, 44100);
        const std::string flac = dir.file(std::to_string(channels) + ".flac");
        const std::string wav = dir.file(std::to_string(channels) + ".wav");
        // FLAC at 16 bits is lossless, so decoding gives back exactly the samples that go into the
        // WAV; the byte comparisons below rest on this.
        ASSERT_TRUE(WriteSoundFile(flac, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, channels, 44100, tone));
        WriteFileBytes(wav, BuildPcmWav(static_cast<uint16_t>(channels), 44100, 16, Widen(tone)));

        TRACK_DATA_CLASS from_flac;
        TRACK_DATA_CLASS from_wav;
        ASSERT_TRUE(from_flac.AppendSource(flac.c_str()));
        ASSERT_TRUE(from_wav.AppendSource(wav.c_str()));
        const WAVE_ENTRY& f = from_flac.sources[0];
        const WAVE_ENTRY& w = from_wav.sources[0];
        EXPECT_EQ(f.format.format_tag, 1);
        EXPECT_EQ(f.format.bits_per_sample, 16);
        EXPECT_EQ(f.format.channels, w.format.channels);
        EXPECT_EQ(f.format.sample_rate, w.format.sample_rate);
        EXPECT_EQ(f.format.block_align, w.format.block_align);
        EXPECT_EQ(f.format.avg_bytes_per_sec, w.format.avg_bytes_per_sec);
        EXPECT_EQ(f.frame_count, w.frame_count);
        EXPECT_EQ(f.length_ms, w.length_ms);
        EXPECT_EQ(f.overview_step, w.overview_step);
        EXPECT_TRUE(f.overview == w.overview);
        // Two empty overviews would also compare equal, so the match above counts only if there is
        // data.
        EXPECT_FALSE(f.overview.empty());

        // Both models need identical clips. The second and third start inside the source, at
        // frames 1234 and 100, so reads from an offset are compared too.
        for (TRACK_DATA_CLASS* model : {&from_flac, &from_wav}) {
            AddClip(model, 0, 0, 0, 0, 150001);
            AddClip(model, 1, 700, 0, 1234, 90000);
            AddClip(model, 1, 2900, 0, 100, 30000);
        }
        for (const PCM_FORMAT& out : {Format(2, 44100, 16), Format(1, 22050, 8), Format(2, 48000, 16)}) {
            for (int32_t jobs : {1, 4}) {
                ASSERT_TRUE(Mixdown(&from_wav, dir.file("w.wav").c_str(), out, 4000, nullptr, jobs));
                ASSERT_TRUE(Mixdown(&from_flac, dir.file("f.wav").c_str(), out, 4000, nullptr, jobs));
                // Each pass overwrites the same two files, so they are read back before the next
                // format or job count.
                const std::vector<uint8_t> a = ReadFileBytes(dir.file("w.wav"));
                const std::vector<uint8_t> b = ReadFileBytes(dir.file("f.wav"));
                EXPECT_TRUE(a == b) << out.sample_rate << " Hz, " << jobs << " jobs";
            }
        }
    }
}

// A lossy source renders to the same bytes whatever the number of mixing threads, with clips
// that read its stretches out of order.
TEST(DecodedSources, LossySourcesRenderTheSameAtEveryJobCount)
{
    TempDir dir;
    for (int format : {SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, SF_FORMAT_OGG | SF_FORMAT_VORBIS}) {
        const std::string path = dir.file(std::to_string(format) + ".snd");
        ASSERT_TRUE(WriteSoundFile(path, format, 2, 44100, TestTone(2, 44100 * 8, 44100)));
        TRACK_DATA_CLASS model;
        ASSERT_TRUE(model.AppendSource(path.c_str()));
        // A lossy codec need not keep the exact frame count, so of the 8 seconds written only more
        // than 7 (308700 frames) are required.
        ASSERT_GT(model.sources[0].frame_count, 44100 * 7);
        // Later clips read earlier stretches: clip 0 starts at source frame 275000, clip 1 at
        // 250000 and clip 11 at 0.
        for (int32_t i = 0; i < 12; ++i) AddClip(&model, i % 3, i * 700, 0, (11 - i) * 25000, 44100);
        std::vector<uint8_t> want;
        for (int32_t jobs : {1, 3, 8}) {
            ASSERT_TRUE(Mixdown(&model, dir.file("out.wav").c_str(), Format(2, 44100, 16), 9000, nullptr, jobs));
            const std::vector<uint8_t> got = ReadFileBytes(dir.file("out.wav"));
            // The single-job render, first in the list, becomes the reference for 3 and 8 jobs.
            if (want.empty()) want = got;
            EXPECT_TRUE(got == want) << std::hex << format << std::dec << ", " << jobs << " jobs";
        }
    }
}

}  // namespace
