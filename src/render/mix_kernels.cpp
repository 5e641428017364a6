/*
 * Chooses at run time between two builds of the same mixing, decoding and encoding loops. The
 * shared .inc is compiled here into one namespace and, with AVX2 enabled, into another by a
 * separate source file. Each choosing function first looks at one process-wide switch, then tries
 * the AVX2 build, and falls back to the baseline when that reports it is not available. The mixing
 * pickers return a function for the caller to run, while the 16-bit converters do the work
 * themselves.
 */
#include "render/mix_kernels.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>

namespace mix_baseline {
#include "render/mix_kernels.inc"
}  // namespace mix_baseline

#if SONABIND_AVX2_KERNELS
namespace mix_avx2 {
// These must match the definitions in mix_kernels_avx2.cpp, as no shared header declares them: a
// parameter list changed on one side alone fails at link time.
MIX_RUN_FN Pick(int src_channels, int out_bits, int out_channels, bool bounded, bool same_rate, bool unity);
void DecodeStored16(const uint8_t* bytes, int64_t frames, int channels, int32_t* ch0, int32_t* ch1);
void EncodeStored16(const int32_t* mix, int64_t samples, uint8_t* out);
MIX_RUN_FN PickStored(int src_channels, int out_bits, int out_channels, bool same_rate, bool unity);
}  // namespace mix_avx2
#endif

namespace {

// Relaxed access is enough because the flag publishes no other data; a thread that sees a change
// late just uses the other build a little longer.
std::atomic<bool> baseline_only{false};

bool HasAvx2()
{
#if SONABIND_AVX2_KERNELS
    // Asked once; the language makes this initialisation safe when several mixing threads arrive
    // together.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

}  // namespace

MIX_RUN_FN PickMixRunBaseline(int src_channels, int out_bits, int out_channels, bool bounded, bool same_rate,
                              bool unity)
{
    return mix_baseline::Pick(src_channels, out_bits, out_channels, bounded, same_rate, unity);
}

// Ignores the baseline switch, so both builds can be compared whatever its state.
MIX_RUN_FN PickMixRunAvx2(int src_channels, int out_bits, int out_channels, bool bounded, bool same_rate, bool unity)
{
#if SONABIND_AVX2_KERNELS
    if (HasAvx2()) return mix_avx2::Pick(src_channels, out_bits, out_channels, bounded, same_rate, unity);
#endif
    (void)src_channels, (void)out_bits, (void)out_channels, (void)bounded, (void)same_rate, (void)unity;
    return nullptr;
}

MIX_RUN_FN PickMixRun(int src_channels, int out_bits, int out_channels, bool bounded, bool same_rate, bool unity)
{
    if (baseline_only.load(std::memory_order_relaxed))
        return PickMixRunBaseline(src_channels, out_bits, out_channels, bounded, same_rate, unity);
    if (MIX_RUN_FN avx2 = PickMixRunAvx2(src_channels, out_bits, out_channels, bounded, same_rate, unity)) return avx2;
    return PickMixRunBaseline(src_channels, out_bits, out_channels, bounded, same_rate, unity);
}

// Affects later picks only: a function already handed out runs on unchanged.
void UseBaselineMixing(bool baseline) { baseline_only.store(baseline, std::memory_order_relaxed); }

void Decode16Baseline(const uint8_t* bytes, int64_t frames, int channels, int32_t* ch0, int32_t* ch1)
{
    mix_baseline::Decode16(bytes, frames, channels, ch0, ch1);
}

void Encode16Baseline(const int32_t* mix, int64_t samples, uint8_t* out) { mix_baseline::Encode16(mix, samples, out); }

// On false nothing has been written to ch0 or ch1, so the caller can decode into the same buffers.
bool Decode16Avx2(const uint8_t* bytes, int64_t frames, int channels, int32_t* ch0, int32_t* ch1)
{
#if SONABIND_AVX2_KERNELS
    if (HasAvx2()) {
        mix_avx2::DecodeStored16(bytes, frames, channels, ch0, ch1);
        return true;
    }
#endif
    (void)bytes, (void)frames, (void)channels, (void)ch0, (void)ch1;
    return false;
}

bool Encode16Avx2(const int32_t* mix, int64_t samples, uint8_t* out)
{
#if SONABIND_AVX2_KERNELS
    if (HasAvx2()) {
        mix_avx2::EncodeStored16(mix, samples, out);
        return true;
    }
#endif
    (void)mix, (void)samples, (void)out;
    return false;
}

void Decode16Samples(const uint8_t* bytes, int64_t frames, int channels, int32_t* ch0, int32_t* ch1)
{
    // The short circuit keeps the AVX2 attempt from running when the switch is on.
    if (baseline_only.load(std::memory_order_relaxed) || !Decode16Avx2(bytes, frames, channels, ch0, ch1))
        Decode16Baseline(bytes, frames, channels, ch0, ch1);
}

// The count is of single values, not frames: 65536 stereo frames are 131072 samples and fill
// 262144 bytes.
void Encode16Samples(const int32_t* mix, int64_t samples, uint8_t* out)
{
    if (baseline_only.load(std::memory_order_relaxed) || !Encode16Avx2(mix, samples, out))
        Encode16Baseline(mix, samples, out);
}

MIX_RUN_FN PickMixRunStored16Baseline(int src_channels, int out_bits, int out_channels, bool same_rate, bool unity)
{
    return mix_baseline::PickStored16(src_channels, out_bits, out_channels, same_rate, unity);
}

MIX_RUN_FN PickMixRunStored16Avx2(int src_channels, int out_bits, int out_channels, bool same_rate, bool unity)
{
#if SONABIND_AVX2_KERNELS
    if (HasAvx2()) return mix_avx2::PickStored(src_channels, out_bits, out_channels, same_rate, unity);
#endif
    (void)src_channels, (void)out_bits, (void)out_channels, (void)same_rate, (void)unity;
    return nullptr;
}

MIX_RUN_FN PickMixRunStored16(int src_channels, int out_bits, int out_channels, bool same_rate, bool unity)
{
    if (!baseline_only.load(std::memory_order_relaxed)) {
        if (MIX_RUN_FN avx2 = PickMixRunStored16Avx2(src_channels, out_bits, out_channels, same_rate, unity))
            return avx2;
    }
    return PickMixRunStored16Baseline(src_channels, out_bits, out_channels, same_rate, unity);
}
