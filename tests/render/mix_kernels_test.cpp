// The mixing loops: the AVX2 build against the baseline one, and the integer loop for gains of
// exactly 1.0 against the general one given those gains, on random runs of every kind; the
// 16-bit sample loops of both builds against the byte-wise rule, and the loops over stored 16-bit
// frames against those over decoded ones.
#include "render/mix_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

// One combination of run properties that selects a loop. In the cases built here, bounded means
// finite gains from -3 to 3, and same_rate means a ratio of exactly 1.0. src_channels may be 0,
// for a run without a source channel.
struct KIND {
    int src_channels;
    int out_bits;
    int out_channels;
    bool bounded;
    bool same_rate;
    bool swap;
};

// Gives 3 x 2 x 2 x 3 x 2 = 72 kinds. The bound index folds two flags into three states, so
// same_rate comes only together with bounded: 0 is neither, 1 is bounded, 2 is both.
std::vector<KIND> AllKinds()
{
    std::vector<KIND> kinds;
    for (int src : {0, 1, 2})
        for (int bits : {8, 16})
            for (int out : {1, 2})
                for (int bound = 0; bound < 3; ++bound)  // unbounded, bounded, bounded at the same rate
                    for (bool swap : {false, true})
                        kinds.push_back(KIND{src, bits, out, bound > 0, bound == 2, swap});
    return kinds;
}

// A running mix as a block holds it: every value one its output width can store.
int32_t StoredValue(std::mt19937& rng, int bits)
{
    // An 8-bit output can hold only multiples of 256 in the running mix. The division truncates
    // toward zero, so -300 becomes -256 and 300 becomes 256.
    const int32_t v = std::uniform_int_distribution<int32_t>(-32768, 32767)(rng);
    return bits == 8 ? v / 256 * 256 : v;
}

// Bounded gains are exactly 1.0 about one time in five, so the general loop meets that value next
// to ordinary ones. Unbounded gains are NaN or minus infinity about one time in ten each, and
// otherwise reach a million either way.
double Gain(std::mt19937& rng, bool bounded)
{
    const double pick = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
    if (bounded) return pick < 0.2 ? 1.0 : std::uniform_real_distribution<double>(-3.0, 3.0)(rng);
    if (pick < 0.1) return std::numeric_limits<double>::quiet_NaN();
    if (pick < 0.2) return -std::numeric_limits<double>::infinity();
    return std::uniform_real_distribution<double>(-1.0e6, 1.0e6)(rng);
}

// A run together with the buffers it works on. The pointers in run refer to the vectors of the
// CASE that MakeCase filled, so a copy must set them to its own vectors before it is mixed, as
// Mixed does.
struct CASE {
    MIX_RUN run;
    int64_t j = 0;
    int64_t j_end = 0;
    std::vector<int32_t> src0, src1, mix;
};

// Builds a run whose buffers end exactly where the loop's last access falls. The order first <=
// mix_base <= j <= j_end holds: the clip may begin before the mix buffer, and the stretch may
// begin up to 9 frames into it.
CASE MakeCase(std::mt19937& rng, const KIND& kind, bool unity)
{
    CASE c;
    const int64_t frames = std::uniform_int_distribution<int64_t>(1, 700)(rng);
    c.run.first = std::uniform_int_distribution<int64_t>(-50, 50)(rng);
    c.run.mix_base = c.run.first + std::uniform_int_distribution<int64_t>(0, 60)(rng);
    c.j = c.run.mix_base + std::uniform_int_distribution<int64_t>(0, 9)(rng);
    // j_end is inclusive, so a run of one frame has j_end equal to j.
    c.j_end = c.j + frames - 1;
    c.run.ratio = kind.same_rate ? 1.0 : std::uniform_real_distribution<double>(0.05, 4.0)(rng);
    c.run.src_index = std::uniform_int_distribution<int64_t>(0, 30)(rng);
    // The highest source index the run reads, by the same truncation as resampling. With j_end -
    // first = 100, a ratio of 0.5 and src_index = 3 it is 50 + 3 = 53, so 54 samples are made.
    const int64_t last = static_cast<int64_t>(static_cast<double>(c.j_end - c.run.first) * c.run.ratio) + c.run.src_index;
    std::uniform_int_distribution<int32_t> sample(-32768, 32767);
    for (int64_t i = 0; i <= last; ++i) {
        c.src0.push_back(sample(rng));
        c.src1.push_back(sample(rng));
    }
    // The mix begins at mix_base, not at j. Frames between the two lie outside the run and must
    // come back unchanged, which the comparison of whole vectors checks.
    for (int64_t i = 0; i < (c.j_end - c.run.mix_base + 1) * kind.out_channels; ++i)
        c.mix.push_back(StoredValue(rng, kind.out_bits));
    c.run.src0 = c.src0.data();
    c.run.src1 = c.src1.data();
    c.run.mix = c.mix.data();
    c.run.e0 = unity ? 1.0 : Gain(rng, kind.bounded);
    c.run.e1 = unity ? 1.0 : Gain(rng, kind.bounded);
    c.run.swap = kind.swap;
    return c;
}

// Takes the case by value and mixes into that copy, so one case can go through two loops from the
// same starting mix. The pointers are set again because the copied ones still refer to the
// caller's vectors.
std::vector<int32_t> Mixed(CASE c, MIX_RUN_FN fn)
{
    c.run.mix = c.mix.data();
    c.run.src0 = c.src0.data();
    c.run.src1 = c.src1.data();
    fn(c.run, c.j, c.j_end);
    return c.mix;
}

TEST(MixKernels, TheAvx2BuildMixesAsTheBaselineOne)
{
    // A null loop means AVX2 cannot be used here. One probe is enough to skip the test, since
    // without it there is nothing to compare.
    if (!PickMixRunAvx2(2, 16, 2, true, true, false)) GTEST_SKIP() << "no AVX2 on this processor or in this build";
    std::mt19937 rng(20270104);
    for (const KIND& k : AllKinds()) {
        for (const bool unity : {false, true}) {
            // The unity flag selects the integer loop, which is asked for only with bounded gains.
            if (unity && !k.bounded) continue;
            SCOPED_TRACE(::testing::Message() << "source " << k.src_channels << " ch, out " << k.out_bits << " bit "
                                              << k.out_channels << " ch, bounded " << k.bounded << ", same rate "
                                              << k.same_rate << ", swap " << k.swap << ", unity " << unity);
            const MIX_RUN_FN base = PickMixRunBaseline(k.src_channels, k.out_bits, k.out_channels, k.bounded, k.same_rate, unity);
            const MIX_RUN_FN avx2 = PickMixRunAvx2(k.src_channels, k.out_bits, k.out_channels, k.bounded, k.same_rate, unity);
            for (int n = 0; n < 40; ++n) {
                const CASE c = MakeCase(rng, k, unity);
                // The results must be equal in every value, with no tolerance for rounding, so a
                // vector loop has to follow the baseline's order of floating-point operations
                // wherever that shows in the stored result.
                ASSERT_EQ(Mixed(c, avx2), Mixed(c, base));
            }
        }
    }
}

// Gains of exactly 1.0 through the integer loop give what the general loop gives for them, in
// both builds.
TEST(MixKernels, UnityGainsAddAsTheGeneralLoopDoes)
{
    std::mt19937 rng(4242);
    for (const KIND& k : AllKinds()) {
        if (!k.bounded) continue;
        SCOPED_TRACE(::testing::Message() << "source " << k.src_channels << " ch, out " << k.out_bits << " bit "
                                          << k.out_channels << " ch, same rate " << k.same_rate << ", swap " << k.swap);
        // Both pickers share one signature, so the same body runs for each build. The last
        // argument chooses the integer loop or the general one.
        for (MIX_RUN_FN (*pick)(int, int, int, bool, bool, bool) : {&PickMixRunBaseline, &PickMixRunAvx2}) {
            const MIX_RUN_FN unity = pick(k.src_channels, k.out_bits, k.out_channels, true, k.same_rate, true);
            const MIX_RUN_FN general = pick(k.src_channels, k.out_bits, k.out_channels, true, k.same_rate, false);
            // The AVX2 picker gives null where that build cannot run; the baseline pair is still
            // compared.
            if (!unity || !general) continue;
            for (int n = 0; n < 40; ++n) {
                const CASE c = MakeCase(rng, k, true);
                ASSERT_EQ(Mixed(c, unity), Mixed(c, general));
            }
        }
    }
}

// Random stored samples of either width of frame and running mixes of any value, at lengths
// around the vector widths: both builds read and store 16-bit samples as the byte-wise rule does.
TEST(MixKernels, SixteenBitSamplesReadAndStoreAsTheByteWiseRule)
{
    std::mt19937 rng(1604);
    std::uniform_int_distribution<int> byte(0, 255);
    // The lengths fall on and around 8, 16 and 32, so full vectors, leftover tails and runs too
    // short for one vector all occur, as does an empty run.
    for (const int64_t frames : {int64_t(0), int64_t(1), int64_t(7), int64_t(8), int64_t(17), int64_t(33), int64_t(1000)}) {
        for (const int channels : {1, 2}) {
            SCOPED_TRACE(::testing::Message() << frames << " frames, " << channels << " channels");
            std::vector<uint8_t> bytes(static_cast<size_t>(frames * channels * 2));
            for (uint8_t& b : bytes) b = static_cast<uint8_t>(byte(rng));
            // The fill of -1 matters for mono: want1 keeps it, so a decoder that writes to the
            // second channel of a mono source fails the comparison.
            std::vector<int32_t> want0(static_cast<size_t>(frames), -1), want1(static_cast<size_t>(frames), -1);
            for (int64_t i = 0; i < frames; ++i) {
                const uint8_t* f = &bytes[static_cast<size_t>(i * channels * 2)];
                // Low byte first, with the sign taken from bit 15: bytes 0x34 0x12 give 0x1234,
                // and 0x00 0x80 give -32768.
                want0[static_cast<size_t>(i)] = static_cast<int16_t>(static_cast<uint16_t>(f[0] | (f[1] << 8)));
                if (channels == 2)
                    want1[static_cast<size_t>(i)] = static_cast<int16_t>(static_cast<uint16_t>(f[2] | (f[3] << 8)));
            }
            std::vector<int32_t> mix(static_cast<size_t>(frames * channels));
            // Any 32-bit value may occur here, since storing keeps the low 16 bits and does not
            // saturate: 0x00018000 is stored as 0x00 0x80.
            for (int32_t& v : mix) v = static_cast<int32_t>(rng());
            std::vector<uint8_t> stored(mix.size() * 2);
            for (size_t i = 0; i < mix.size(); ++i) {
                stored[2 * i] = static_cast<uint8_t>(mix[i]);
                stored[2 * i + 1] = static_cast<uint8_t>(static_cast<uint32_t>(mix[i]) >> 8);
            }
            for (const bool avx2 : {false, true}) {
                std::vector<int32_t> got0(static_cast<size_t>(frames), -1), got1(static_cast<size_t>(frames), -1);
                // One extra byte with a known value stands behind the output, to show a vector
                // store that runs past the end.
                std::vector<uint8_t> out(stored.size() + 1, 0xA5);
                if (avx2) {
                    // False means the AVX2 build cannot run here. The encoder must then agree with
                    // the decoder on availability, hence the ASSERT on the next call.
                    if (!Decode16Avx2(bytes.data(), frames, channels, got0.data(), got1.data())) continue;
                    ASSERT_TRUE(Encode16Avx2(mix.data(), static_cast<int64_t>(mix.size()), out.data()));
                } else {
                    Decode16Baseline(bytes.data(), frames, channels, got0.data(), got1.data());
                    Encode16Baseline(mix.data(), static_cast<int64_t>(mix.size()), out.data());
                }
                EXPECT_EQ(got0, want0) << "avx2 " << avx2;
                EXPECT_EQ(got1, want1) << "avx2 " << avx2;
                EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end() - 1), stored) << "avx2 " << avx2;
                EXPECT_EQ(out.back(), 0xA5) << "avx2 " << avx2;
            }
        }
    }
}

// The loops over stored 16-bit frames give what the loops over decoded ones give, in both builds:
// the same random runs, their source frames handed over as bytes.
TEST(MixKernels, StoredSixteenBitFramesMixAsTheirDecodedValues)
{
    std::mt19937 rng(1616);
    for (const KIND& k : AllKinds()) {
        // The stored-frame loops have no variant for unbounded gains, and a source without
        // channels has no frames to hand over as bytes.
        if (!k.bounded || k.src_channels == 0) continue;
        for (const bool unity : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "source " << k.src_channels << " ch, out " << k.out_bits << " bit "
                                              << k.out_channels << " ch, same rate " << k.same_rate << ", swap "
                                              << k.swap << ", unity " << unity);
            for (const bool avx2 : {false, true}) {
                const MIX_RUN_FN stored =
                    avx2 ? PickMixRunStored16Avx2(k.src_channels, k.out_bits, k.out_channels, k.same_rate, unity)
                         : PickMixRunStored16Baseline(k.src_channels, k.out_bits, k.out_channels, k.same_rate, unity);
                const MIX_RUN_FN decoded =
                    avx2 ? PickMixRunAvx2(k.src_channels, k.out_bits, k.out_channels, true, k.same_rate, unity)
                         : PickMixRunBaseline(k.src_channels, k.out_bits, k.out_channels, true, k.same_rate, unity);
                if (!stored || !decoded) continue;
                for (int n = 0; n < 40; ++n) {
                    CASE c = MakeCase(rng, k, unity);
                    std::vector<uint8_t> bytes;
                    // Interleaves the channels as a 16-bit file does, low byte first: a stereo
                    // frame is 4 bytes, channel 0 before channel 1.
                    for (size_t i = 0; i < c.src0.size(); ++i) {
                        for (int ch = 0; ch < k.src_channels; ++ch) {
                            const int32_t v = ch == 0 ? c.src0[i] : c.src1[i];
                            bytes.push_back(static_cast<uint8_t>(v));
                            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> 8));
                        }
                    }
                    // The stored loop mixes into its own copy, so c.mix keeps the starting values
                    // that Mixed needs for the decoded loop.
                    std::vector<int32_t> from_bytes = c.mix;
                    MIX_RUN run = c.run;
                    // With no decoded arrays to read, the loop has to take its samples from the
                    // stored bytes alone.
                    run.src0 = nullptr;
                    run.src1 = nullptr;
                    run.stored = bytes.data();
                    run.mix = from_bytes.data();
                    stored(run, c.j, c.j_end);
                    ASSERT_EQ(from_bytes, Mixed(c, decoded)) << "avx2 " << avx2;
                }
            }
        }
    }
}

}  // namespace
