// The mixing loops built with AVX2 (this file alone is compiled with -mavx2); only called where
// the processor has it.
#include <cstdint>
#include <limits>

#include "render/mix_kernels.h"

namespace mix_avx2 {
#include "render/mix_kernels.inc"
}  // namespace mix_avx2
