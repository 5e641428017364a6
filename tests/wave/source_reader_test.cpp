#include "wave/source_reader.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "support/sound_builder.h"
#include "support/wav_builder.h"

namespace {

std::vector<int16_t> ReadAll(SOURCE_READER& reader, int64_t first, int64_t count)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(count * reader.frame_bytes()));
    EXPECT_TRUE(reader.Read(first, count, bytes.data()));
    std::vector<int16_t> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    return out;
}

struct FORMAT_ROW {
    const char* label;
    const char* name;
    int format;
    bool lossless;
};

const FORMAT_ROW FORMATS[] = {
    {"FLAC 16-bit", "x.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, true},
    {"FLAC 24-bit", "x.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, true},
    {"AIFF 16-bit", "x.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, true},
    {"AIFF 8-bit", "x.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, false},
    // libsndfile scales 16-bit values into float by its own rule, so only consistency is checked.
    {"W64 32-bit float", "x.w64", SF_FORMAT_W64 | SF_FORMAT_FLOAT, false},
    {"RF64 16-bit", "x.rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, true},
    {"CAF ALAC", "x.caf", SF_FORMAT_CAF | SF_FORMAT_ALAC_16, true},
    {"Ogg Vorbis", "x.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, false},
    {"Opus", "x.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, false},
    {"MP3", "x.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, false},
};

// Each type, mono and stereo, at an odd rate and a usual one: judged as a 16-bit PCM source of
// the decoder's channels, rate and count; lossless codings hand back the very samples; every
// coding hands out the same frames whether read front to back, in pieces out of order (as
// mixing threads do) or decimated for an overview.
TEST(SourceReader, EveryTypeReadsAsSixteenBitFramesTheSameWayEachTime)
{
    TempDir dir;
    for (const FORMAT_ROW& row : FORMATS) {
        for (int channels : {1, 2}) {
            // Opus codes at 48 kHz only; MP3 at the MPEG rates.
            const int odd_rate = (row.format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS ? 48000
                                 : (row.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG ? 22050
                                                                                        : 37800;
            SCOPED_TRACE(std::string(row.label) + (channels == 1 ? " mono " : " stereo ") + std::to_string(odd_rate));
            const int64_t frames = 100003;
            const std::vector<int16_t> tone = TestTone(channels, frames, odd_rate);
            const std::string path = dir.file(std::to_string(channels) + row.name);
            ASSERT_TRUE(WriteSoundFile(path, row.format, channels, odd_rate, tone)) << sf_strerror(nullptr);

            const SOURCE_INFO info = JudgeSourceFile(path.c_str());
            ASSERT_EQ(info.verdict, WAVE_READABLE) << info.reason;
            EXPECT_TRUE(info.decoded);
            EXPECT_EQ(info.format.format_tag, WAVE_FORMAT_PCM);
            EXPECT_EQ(info.format.bits_per_sample, 16);
            EXPECT_EQ(info.format.channels, channels);
            EXPECT_EQ(info.format.sample_rate, static_cast<uint32_t>(odd_rate));
            EXPECT_EQ(info.format.block_align, 2 * channels);
            const std::vector<int16_t> whole = DecodeWhole(path);
            EXPECT_EQ(info.frame_count * channels, static_cast<int64_t>(whole.size()));
            if (row.lossless) {
                EXPECT_EQ(info.frame_count, frames);
                EXPECT_TRUE(whole == tone);
            }

            std::unique_ptr<SOURCE_READER> reader = OpenSourceReader(path.c_str());
            ASSERT_TRUE(reader);
            ASSERT_EQ(reader->frame_count(), info.frame_count);
            EXPECT_TRUE(ReadAll(*reader, 0, info.frame_count) == whole);

            // Pieces in a shuffled order, through a fresh reader, and reaching past both ends.
            std::unique_ptr<SOURCE_READER> again = OpenSourceReader(path.c_str());
            std::vector<int64_t> starts;
            for (int64_t f = -500; f < info.frame_count + 500; f += 7919) starts.push_back(f);
            std::shuffle(starts.begin(), starts.end(), std::mt19937(5));
            for (int64_t f : starts) {
                const std::vector<int16_t> got = ReadAll(*again, f, 7919);
                for (int64_t i = 0; i < 7919; ++i) {
                    const int64_t at = f + i;
                    for (int c = 0; c < channels; ++c) {
                        const int16_t want =
                            at < 0 || at >= info.frame_count ? 0 : whole[static_cast<size_t>(at * channels + c)];
                        ASSERT_EQ(got[static_cast<size_t>(i * channels + c)], want) << "frame " << at;
                    }
                }
            }

            // Decimated: every 97th frame into places of 2 × channels bytes.
            const int32_t fb = 2 * channels;
            std::vector<uint8_t> overview(static_cast<size_t>(fb * 500 + 1));
            ASSERT_TRUE(ReadSourceFrames(path.c_str(), 0, static_cast<int32_t>(info.frame_count), overview.data(),
                                         static_cast<int32_t>(overview.size()), 97));
            for (int k = 0; k < 500; ++k) {
                const int64_t at = int64_t{k} * 97;
                const int16_t v = static_cast<int16_t>(overview[k * fb] | (overview[k * fb + 1] << 8));
                ASSERT_EQ(v, at < info.frame_count ? whole[static_cast<size_t>(at * channels)] : 0) << "place " << k;
            }
        }
    }
}

// A BW64 file (RF64 under the broadcast name, which libsndfile does not know by itself) reads as
// the RF64 file it is.
TEST(SourceReader, Bw64ReadsAsRf64)
{
    TempDir dir;
    const std::vector<int16_t> tone = TestTone(2, 30001, 48000);
    ASSERT_TRUE(WriteSoundFile(dir.file("a.rf64"), SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 2, 48000, tone));
    std::vector<uint8_t> bytes = ReadFileBytes(dir.file("a.rf64"));
    ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RF64");
    std::copy_n("BW64", 4, bytes.begin());
    WriteFileBytes(dir.file("a.wav"), bytes);
    const SOURCE_INFO info = JudgeSourceFile(dir.file("a.wav").c_str());
    ASSERT_EQ(info.verdict, WAVE_READABLE) << info.reason;
    EXPECT_EQ(info.frame_count, 30001);
    std::unique_ptr<SOURCE_READER> reader = OpenSourceReader(dir.file("a.wav").c_str());
    ASSERT_TRUE(reader);
    EXPECT_TRUE(ReadAll(*reader, 0, 30001) == tone);
}

// Float codings follow the rule of float WAV sources: trunc(x × 32768), limited, NaN as 0.
TEST(SourceReader, FloatSamplesBecomeSixteenBitsByTruncation)
{
    TempDir dir;
    const std::vector<double> in = {0.0, 0.5, -0.5, 1.0 / 32768 * 1.9, -1.0 / 32768 * 1.9, 0.999999, 1.0, 2.5, -1.0, -3.0};
    const std::vector<int16_t> want = {0, 16384, -16384, 1, -1, 32767, 32767, 32767, -32768, -32768};
    for (int format : {SF_FORMAT_W64 | SF_FORMAT_FLOAT, SF_FORMAT_AIFF | SF_FORMAT_DOUBLE}) {
        const std::string path = dir.file(std::to_string(format) + ".snd");
        ASSERT_TRUE(WriteSoundFileDoubles(path, format, 1, 8000, in));
        std::unique_ptr<SOURCE_READER> reader = OpenSourceReader(path.c_str());
        ASSERT_TRUE(reader);
        EXPECT_EQ(ReadAll(*reader, 0, static_cast<int64_t>(in.size())), want) << std::hex << format;
    }
}

// A RIFF WAVE file is still judged and read by our own reader alone, byte for byte.
TEST(SourceReader, WavFilesStayWithOurReader)
{
    TempDir dir;
    const std::string wav = dir.file("a.wav");
    WriteFileBytes(wav, BuildPcmWav(1, 8000, 8, {0, 128, 255, 7}));
    const SOURCE_INFO info = JudgeSourceFile(wav.c_str());
    EXPECT_EQ(info.verdict, WAVE_READABLE);
    EXPECT_FALSE(info.decoded);
    EXPECT_EQ(info.format.bits_per_sample, 8);
    EXPECT_EQ(info.frame_count, 4);
    std::unique_ptr<SOURCE_READER> reader = OpenSourceReader(wav.c_str());
    ASSERT_TRUE(reader);
    uint8_t bytes[6];
    ASSERT_TRUE(reader->Read(-1, 6, bytes));
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 6), (std::vector<uint8_t>{128, 0, 128, 255, 7, 128}));

    // One with more than 2 GiB of samples (written sparse) is read whole through libsndfile:
    // the same values where our reader reaches, and the frames past 2 GiB too.
    const std::string big = dir.file("big.wav");
    const int64_t frames = (int64_t{3} << 30) / 4;
    std::vector<uint8_t> head = BuildPcmWav(2, 48000, 16, {1000, -1000, 2000, -2000});
    const uint32_t data = static_cast<uint32_t>(frames * 4);
    for (int i = 0; i < 4; ++i) {
        head[40 + i] = static_cast<uint8_t>(data >> (8 * i));
        head[4 + i] = static_cast<uint8_t>((data + 36) >> (8 * i));
    }
    WriteFileBytes(big, head);
    ASSERT_EQ(::truncate(big.c_str(), 44 + frames * 4), 0);
    const SOURCE_INFO whole = JudgeSourceFile(big.c_str());
    ASSERT_EQ(whole.verdict, WAVE_READABLE) << whole.reason;
    EXPECT_TRUE(whole.decoded);
    EXPECT_EQ(whole.frame_count, frames);
    std::unique_ptr<SOURCE_READER> wide = OpenSourceReader(big.c_str());
    ASSERT_TRUE(wide);
    EXPECT_EQ(ReadAll(*wide, 0, 2), (std::vector<int16_t>{1000, -1000, 2000, -2000}));
    EXPECT_EQ(ReadAll(*wide, frames - 1, 1), (std::vector<int16_t>{0, 0}));

    // A compressed WAV file is refused as before, not handed to libsndfile.
    WriteFileBytes(dir.file("adpcm.wav"), BuildRiff({{"fmt ", FmtBytes(2, 1, 8000, 4)}, {"data", {1, 2, 3, 4}}}));
    EXPECT_EQ(JudgeSourceFile(dir.file("adpcm.wav").c_str()).verdict, WAVE_COMPRESSED);
}

// What cannot be a source says why; a file that claims more than it holds or stops early reads
// what is there and silence after it.
TEST(SourceReader, RefusalsAndDamagedFiles)
{
    TempDir dir;
    WriteFileBytes(dir.file("notes.txt"), {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'});
    const SOURCE_INFO junk = JudgeSourceFile(dir.file("notes.txt").c_str());
    EXPECT_EQ(junk.verdict, WAVE_DECODER_REFUSED);
    EXPECT_EQ(junk.decoder_error, SF_ERR_UNRECOGNISED_FORMAT);
    EXPECT_FALSE(junk.reason.empty());
    EXPECT_FALSE(OpenSourceReader(dir.file("notes.txt").c_str()));
    // Named as MP3, libsndfile calls it missing; it is there, only not sound.
    WriteFileBytes(dir.file("notes.mp3"), {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'});
    EXPECT_EQ(JudgeSourceFile(dir.file("notes.mp3").c_str()).decoder_error, SF_ERR_UNRECOGNISED_FORMAT);
    EXPECT_EQ(JudgeSourceFile(dir.file("absent.flac").c_str()).verdict, WAVE_NOT_FOUND);

    ASSERT_TRUE(WriteSoundFile(dir.file("three.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 3, 44100,
                               std::vector<int16_t>(3000, 5)));
    const SOURCE_INFO three = JudgeSourceFile(dir.file("three.flac").c_str());
    EXPECT_EQ(three.verdict, WAVE_UNSUPPORTED_CHANNELS);
    EXPECT_EQ(three.format.channels, 3);
    ASSERT_TRUE(WriteSoundFile(dir.file("fast.w64"), SF_FORMAT_W64 | SF_FORMAT_PCM_16, 1, 400000,
                               std::vector<int16_t>(1000, 5)));
    const SOURCE_INFO fast = JudgeSourceFile(dir.file("fast.w64").c_str());
    EXPECT_EQ(fast.verdict, WAVE_UNSUPPORTED_RATE);
    EXPECT_EQ(fast.format.sample_rate, 400000u);
    ASSERT_TRUE(WriteSoundFile(dir.file("top.w64"), SF_FORMAT_W64 | SF_FORMAT_PCM_16, 1, 384000,
                               std::vector<int16_t>(1000, 5)));
    EXPECT_EQ(JudgeSourceFile(dir.file("top.w64").c_str()).verdict, WAVE_READABLE);

    // A FLAC file cut in half: its header's count stands, the lost half reads as silence.
    const std::vector<int16_t> tone = TestTone(2, 200000, 44100);
    ASSERT_TRUE(WriteSoundFile(dir.file("cut.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 44100, tone));
    std::vector<uint8_t> bytes = ReadFileBytes(dir.file("cut.flac"));
    bytes.resize(bytes.size() / 2);
    WriteFileBytes(dir.file("cut.flac"), bytes);
    const SOURCE_INFO cut = JudgeSourceFile(dir.file("cut.flac").c_str());
    ASSERT_EQ(cut.verdict, WAVE_READABLE);
    std::unique_ptr<SOURCE_READER> reader = OpenSourceReader(dir.file("cut.flac").c_str());
    ASSERT_TRUE(reader);
    const std::vector<int16_t> got = ReadAll(*reader, 0, reader->frame_count());
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 20000, tone.begin()));
    EXPECT_EQ(got[got.size() - 1], 0);

    // An AIFF file whose header claims twice the frames it holds.
    ASSERT_TRUE(WriteSoundFile(dir.file("lie.aiff"), SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 8000,
                               std::vector<int16_t>(1000, 300)));
    bytes = ReadFileBytes(dir.file("lie.aiff"));
    bytes.resize(bytes.size() - 1000);
    WriteFileBytes(dir.file("lie.aiff"), bytes);
    const SOURCE_INFO lie = JudgeSourceFile(dir.file("lie.aiff").c_str());
    if (lie.verdict == WAVE_READABLE) {
        reader = OpenSourceReader(dir.file("lie.aiff").c_str());
        ASSERT_TRUE(reader);
        const std::vector<int16_t> all = ReadAll(*reader, 0, reader->frame_count() + 10);
        EXPECT_EQ(all[0], 300);
        EXPECT_EQ(all.back(), 0);
    } else {
        EXPECT_EQ(lie.verdict, WAVE_DECODER_REFUSED);
    }
}

}  // namespace
