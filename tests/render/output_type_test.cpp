// Renders into the file types besides plain WAV: FLAC, Ogg Vorbis, MP3 and long WAV / RF64.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <cmath>

#include "model/track_data.h"
#include "render/mix_fixture.h"
#include "render/mixdown.h"
#include "render/render_output.h"
#include "support/sound_builder.h"
#include "support/wav_builder.h"
#include "wave/source_reader.h"
#include "wave/wave_writer.h"

using fixture::AddClip;
using fixture::AddSource;
using fixture::Format;

namespace {

uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 | uint32_t(b.at(at + 3)) << 24;
}
uint64_t U64(const std::vector<uint8_t>& b, size_t at) { return U32(b, at) | uint64_t(U32(b, at + 4)) << 32; }

// Two sources, one at another rate, with envelopes and overlaps, so that the mix is not trivial.
void BuildProject(TRACK_DATA_CLASS* model, const TempDir& dir)
{
    const int32_t a = AddSource(model, dir.file("a.wav"), 2, 44100, 16, 60000, [](int32_t i, int c) {
        return static_cast<int32_t>(20000 * std::sin(i * (c ? 0.031 : 0.017)));
    });
    const int32_t b = AddSource(model, dir.file("b.wav"), 1, 22050, 8, 30000,
                                [](int32_t i, int) { return 128 + static_cast<int32_t>(100 * std::sin(i * 0.05)); });
    AddClip(model, 0, 0, a, 0, 60000);
    CLIP_ENTRY& c = AddClip(model, 1, 300, b, 100, 20000);
    fixture::SetCurve(&c.curve[0], {{0, 0}, {250, 150}, {500, 20}});
}

TEST(OutputTypes, TypesFollowTheNameUnlessAsked)
{
    const struct {
        const char* path;
        OUTPUT_TYPE type;
    } rows[] = {{"a.wav", OUTPUT_WAV}, {"a.FLAC", OUTPUT_FLAC}, {"x/y.ogg", OUTPUT_OGG}, {"a.oga", OUTPUT_OGG},
                {"a.Mp3", OUTPUT_MP3}, {"a.flac.wav", OUTPUT_WAV}, {"noext", OUTPUT_WAV}, {"a.aiff", OUTPUT_WAV}};
    for (const auto& row : rows) EXPECT_EQ(OutputTypeOfPath(row.path), row.type) << row.path;
    OUTPUT_TYPE t = OUTPUT_WAV;
    EXPECT_TRUE(ParseOutputType("FLAC", &t));
    EXPECT_EQ(t, OUTPUT_FLAC);
    EXPECT_FALSE(ParseOutputType("aiff", &t));
    EXPECT_EQ(t, OUTPUT_FLAC);
}

// A FLAC render holds exactly the samples of the WAV render, 8 or 16 bits, mono or stereo.
TEST(OutputTypes, FlacHoldsTheSamplesOfTheWavRender)
{
    TempDir dir;
    TRACK_DATA_CLASS model;
    BuildProject(&model, dir);
    MIXDOWN_OPTIONS flac;
    flac.output.type = OUTPUT_FLAC;
    for (const PCM_FORMAT& format : {Format(2, 44100, 16), Format(1, 22050, 16), Format(2, 11025, 8), Format(1, 8000, 8)}) {
        SCOPED_TRACE(std::to_string(format.channels) + " ch " + std::to_string(format.bits_per_sample) + " bit");
        ASSERT_TRUE(Mixdown(&model, dir.file("out.wav").c_str(), format, 1700, nullptr, 2));
        ASSERT_TRUE(Mixdown(&model, dir.file("out.flac").c_str(), format, 1700, nullptr, 2, flac));
        const std::vector<uint8_t> wav = ReadFileBytes(dir.file("out.wav"));
        const std::vector<uint8_t> data(wav.begin() + 44, wav.begin() + 44 + U32(wav, 40));

        SF_INFO info{};
        SNDFILE* f = sf_open(dir.file("out.flac").c_str(), SFM_READ, &info);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(info.format, SF_FORMAT_FLAC | (format.bits_per_sample == 8 ? SF_FORMAT_PCM_S8 : SF_FORMAT_PCM_16));
        EXPECT_EQ(info.samplerate, static_cast<int>(format.sample_rate));
        EXPECT_EQ(info.channels, format.channels);
        std::vector<int> samples(static_cast<size_t>(info.frames * info.channels));
        ASSERT_EQ(sf_readf_int(f, samples.data(), info.frames), info.frames);
        sf_close(f);
        std::vector<uint8_t> decoded;
        for (int v : samples) {
            if (format.bits_per_sample == 8) {
                decoded.push_back(static_cast<uint8_t>((v >> 24) + 128));
            } else {
                decoded.push_back(static_cast<uint8_t>(v >> 16));
                decoded.push_back(static_cast<uint8_t>(v >> 24));
            }
        }
        EXPECT_TRUE(decoded == data);
    }
}

// Ogg Vorbis and MP3 are encoded from the 16-bit mix (also when 8 bits were asked for): they
// decode to the render's rate, channels and length, close to the WAV render's samples.
TEST(OutputTypes, LossyTypesEncodeTheSixteenBitMix)
{
    TempDir dir;
    TRACK_DATA_CLASS model;
    BuildProject(&model, dir);
    const PCM_FORMAT format = Format(2, 44100, 8);
    ASSERT_TRUE(Mixdown(&model, dir.file("ref.wav").c_str(), Format(2, 44100, 16), 1500, nullptr, 1));
    const std::vector<uint8_t> ref = ReadFileBytes(dir.file("ref.wav"));
    for (OUTPUT_TYPE type : {OUTPUT_OGG, OUTPUT_MP3}) {
        SCOPED_TRACE(OutputTypeWord(type));
        MIXDOWN_OPTIONS options;
        options.output.type = type;
        const std::string path = dir.file(std::string("out.") + OutputTypeWord(type));
        ASSERT_TRUE(Mixdown(&model, path.c_str(), format, 1500, nullptr, 1, options));
        const SOURCE_INFO info = JudgeSourceFile(path.c_str());
        ASSERT_EQ(info.verdict, WAVE_READABLE) << info.reason;
        EXPECT_EQ(info.format.sample_rate, 44100u);
        EXPECT_EQ(info.format.channels, 2);
        EXPECT_NEAR(static_cast<double>(info.frame_count), 66150.0, 2000.0);
        // Energy of channel 0 over the first second: the same mix, not an 8-bit one or silence.
        const std::vector<int16_t> got = DecodeWhole(path);
        double e_got = 0, e_ref = 0;
        for (size_t i = 0; i < 44100; ++i) {
            const int16_t r = static_cast<int16_t>(ref[44 + 4 * i] | (ref[45 + 4 * i] << 8));
            e_ref += double(r) * r;
            e_got += double(got[2 * i]) * got[2 * i];
        }
        EXPECT_NEAR(e_got / e_ref, 1.0, 0.05);
    }
}

// A WAV file fills the format before it turns RF64; its header then carries the sizes in "ds64",
// and libsndfile reads it whole. Written sparse: the silence is a hole in the file.
TEST(OutputTypes, LongWavRendersBecomeRf64AtTheFourGigabyteLine)
{
    TempDir dir;
    const int64_t plain_frames = WAVE_FULL_DATA_BYTES / 4;  // 16-bit stereo
    for (const int64_t frames : {plain_frames, plain_frames + 1}) {
        SCOPED_TRACE(frames);
        const std::string path = dir.file("long.wav");
        WAVE_STREAM s;
        s.format = Format(2, 48000, 16);
        ASSERT_TRUE(BeginLongWaveFile(path.c_str(), &s, frames, true));
        const std::vector<uint8_t> some(4000, 7);
        ASSERT_TRUE(AppendWaveData(&s, some.data(), 4000));
        ASSERT_TRUE(FinishWaveFile(&s));
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::vector<uint8_t> head(120);
        ASSERT_EQ(std::fread(head.data(), 1, head.size(), f), head.size());
        std::fclose(f);
        const int64_t data = frames * 4;
        if (frames == plain_frames) {
            EXPECT_EQ(std::string(head.begin(), head.begin() + 4), "RIFF");
            EXPECT_EQ(U32(head, 4), static_cast<uint32_t>(data + 36));
            EXPECT_EQ(U32(head, 40), static_cast<uint32_t>(data));
            EXPECT_EQ(st.st_size, 44 + data);
        } else {
            EXPECT_EQ(std::string(head.begin(), head.begin() + 4), "RF64");
            EXPECT_EQ(U32(head, 4), 0xFFFFFFFFu);
            EXPECT_EQ(std::string(head.begin() + 8, head.begin() + 16), "WAVEds64");
            EXPECT_EQ(U32(head, 16), 28u);
            EXPECT_EQ(U64(head, 20), static_cast<uint64_t>(72 + data));
            EXPECT_EQ(U64(head, 28), static_cast<uint64_t>(data));
            EXPECT_EQ(U64(head, 36), static_cast<uint64_t>(frames));
            EXPECT_EQ(U32(head, 44), 0u);
            EXPECT_EQ(std::string(head.begin() + 48, head.begin() + 52), "fmt ");
            EXPECT_EQ(U32(head, 52), 16u);
            EXPECT_EQ(U32(head, 56), 0x00020001u);  // PCM, 2 channels
            EXPECT_EQ(U32(head, 60), 48000u);
            EXPECT_EQ(std::string(head.begin() + 72, head.begin() + 76), "data");
            EXPECT_EQ(U32(head, 76), 0xFFFFFFFFu);
            EXPECT_EQ(head[80], 7);
            EXPECT_EQ(st.st_size, 80 + data);
        }
        // Both read back whole as sources, past the 2 GiB our own reader addresses.
        const SOURCE_INFO info = JudgeSourceFile(path.c_str());
        ASSERT_EQ(info.verdict, WAVE_READABLE) << info.reason;
        EXPECT_EQ(info.frame_count, frames);
        std::remove(path.c_str());
    }
    // Without RF64 the longer one is refused, creating nothing.
    WAVE_STREAM s;
    s.format = Format(2, 48000, 16);
    EXPECT_FALSE(BeginLongWaveFile(dir.file("no.wav").c_str(), &s, plain_frames + 1, false));
    struct stat st;
    EXPECT_NE(::stat(dir.file("no.wav").c_str(), &st), 0);
}

// A signal's rescue of an RF64 file being written sets its ds64 sizes to the whole frames there.
TEST(OutputTypes, ARescueOfAnRf64FileSetsItsSizes)
{
    TempDir dir;
    const std::string path = dir.file("r.wav");
    WAVE_STREAM s;
    s.format = Format(1, 8000, 8);
    ASSERT_TRUE(BeginLongWaveFile(path.c_str(), &s, WAVE_FULL_DATA_BYTES + 10, true));
    ASSERT_TRUE(s.rf64);
    const std::vector<uint8_t> some(5, 200);
    ASSERT_TRUE(AppendWaveData(&s, some.data(), 5));
    std::fflush(s.file);
    RescueWaveFile(fileno(s.file), s.data_offset, s.frame_bytes, s.data_bytes);
    const std::vector<uint8_t> file = ReadFileBytes(path);
    ASSERT_EQ(file.size(), 80u + 5 + 1);
    EXPECT_EQ(U64(file, 20), 72u + 6);
    EXPECT_EQ(U64(file, 28), 5u);
    EXPECT_EQ(U64(file, 36), 5u);
    AbandonWaveFile(&s, nullptr);
}

}  // namespace
