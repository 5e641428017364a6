// The mixing loops built with AVX2 (this file alone is compiled with -mavx2); only called where
// the processor has it.
#include <cstdint>
#include <cstring>
#include <limits>

#include "render/mix_kernels.h"

namespace mix_avx2 {
#include "render/mix_kernels.inc"

void DecodeStored16(const uint8_t* bytes, int64_t frames, int channels, int32_t* ch0, int32_t* ch1)
{
    Decode16(bytes, frames, channels, ch0, ch1);
}

void EncodeStored16(const int32_t* mix, int64_t samples, uint8_t* out) { Encode16(mix, samples, out); }

MIX_RUN_FN PickStored(int src_channels, int out_bits, int out_channels, bool same_rate, bool unity)
{
    return PickStored16(src_channels, out_bits, out_channels, same_rate, unity);
}
}  // namespace mix_avx2
