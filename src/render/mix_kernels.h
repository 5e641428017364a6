#pragma once
// The loops that add a stretch of one clip into a block's running mix. They are built twice, for
// the baseline processor and with AVX2, and the build for the processor in use is picked once at
// run time; both do the same arithmetic in the same order, so the bytes are the same on either.
#include <cstdint>

// Output frames over which one clip's gains stay the same and its source frames are decoded.
struct MIX_RUN {
    int64_t first = 0;       // the clip's first output frame, possibly negative
    double ratio = 0.0;      // source rate / output rate
    int64_t src_index = 0;   // the clip's first source frame minus the first decoded one
    const int32_t* src0 = nullptr;
    const int32_t* src1 = nullptr;
    const uint8_t* stored = nullptr;  // or the frames as stored, 16-bit little-endian (the *Stored16 loops)
    int32_t* mix = nullptr;  // the block's running mix and its first output frame
    int64_t mix_base = 0;
    double e0 = 0.0;         // ClipGain x g of each source channel
    double e1 = 0.0;
    bool swap = false;
};

// Mixes output frames j .. j_end of the run.
using MIX_RUN_FN = void (*)(const MIX_RUN&, int64_t j, int64_t j_end);

// The loop for a run: src_channels 0 is a stretch of silent source frames; bounded says the
// gains keep every value finite and far inside int32 (GainsAreBounded), same_rate (only with
// bounded) that the source frame is the output frame's own offset, unity (only with bounded)
// that both gains are exactly 1.0, so that each product is the sample itself and the mix adds
// integers.
MIX_RUN_FN PickMixRun(int src_channels, int out_bits, int out_channels, bool bounded, bool same_rate, bool unity);

// The two builds, for the tests that hold them against each other: the baseline one, and the
// AVX2 one (null when this processor or this build has none).
MIX_RUN_FN PickMixRunBaseline(int src_channels, int out_bits, int out_channels, bool bounded, bool same_rate,
                              bool unity);
MIX_RUN_FN PickMixRunAvx2(int src_channels, int out_bits, int out_channels, bool bounded, bool same_rate,
                          bool unity);

// The loops of PickMixRun for bounded runs (src_channels 1 or 2) that read the decoded source
// frames' stored form instead: 16-bit little-endian samples at stored, src_index counting frames
// from there. For a little-endian processor only.
MIX_RUN_FN PickMixRunStored16(int src_channels, int out_bits, int out_channels, bool same_rate, bool unity);
MIX_RUN_FN PickMixRunStored16Baseline(int src_channels, int out_bits, int out_channels, bool same_rate, bool unity);
MIX_RUN_FN PickMixRunStored16Avx2(int src_channels, int out_bits, int out_channels, bool same_rate, bool unity);

// Makes PickMixRun hand out the baseline build only (true) or the best one again (false), for
// tests and benchmarks that compare whole renders made with each.
void UseBaselineMixing(bool baseline);

// Stored little-endian 16-bit samples into the common range (ch1 only for stereo), and a 16-bit
// running mix into its stored bytes, each in the build for this processor (UseBaselineMixing
// holds these too). For a little-endian processor only.
void Decode16Samples(const uint8_t* bytes, int64_t frames, int channels, int32_t* ch0, int32_t* ch1);
void Encode16Samples(const int32_t* mix, int64_t samples, uint8_t* out);
// The two builds of each, for the tests; the AVX2 ones false where there is none.
void Decode16Baseline(const uint8_t* bytes, int64_t frames, int channels, int32_t* ch0, int32_t* ch1);
void Encode16Baseline(const int32_t* mix, int64_t samples, uint8_t* out);
bool Decode16Avx2(const uint8_t* bytes, int64_t frames, int channels, int32_t* ch0, int32_t* ch1);
bool Encode16Avx2(const int32_t* mix, int64_t samples, uint8_t* out);
