// The mixing loops on their own: nanoseconds per output frame of 16-bit stereo mixed from a
// stereo source at the output's rate, for gains of 0.5 and of exactly 1.0, with the baseline
// build and with the AVX2 one. One thread; best of K passes over 64 Ki frames, in the caches.
//
//   mix_kernel_bench [--passes K]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "render/mix_kernels.h"

int main(int argc, char** argv)
{
    int passes = 200;
    for (int i = 1; i + 1 < argc; i += 2)
        if (!std::strcmp(argv[i], "--passes")) passes = std::max(1, std::atoi(argv[i + 1]));
    constexpr int64_t FRAMES = 65536;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> sample(-20000, 20000);
    std::vector<int32_t> src0(FRAMES), src1(FRAMES), mix(2 * FRAMES);
    for (int64_t i = 0; i < FRAMES; ++i) {
        src0[i] = sample(rng);
        src1[i] = sample(rng);
    }
    const struct {
        const char* name;
        MIX_RUN_FN (*pick)(int, int, int, bool, bool, bool);
    } builds[] = {{"baseline", &PickMixRunBaseline}, {"AVX2", &PickMixRunAvx2}};
    std::printf("16-bit stereo from a stereo source at the same rate, %lld frames, best of %d:\n",
                static_cast<long long>(FRAMES), passes);
    for (const auto& build : builds) {
        for (const bool unity : {false, true}) {
            const MIX_RUN_FN fn = build.pick(2, 16, 2, true, true, unity);
            if (!fn) {
                std::printf("  %-9s %-12s  (not in this build or on this processor)\n", build.name,
                            unity ? "gain 1.0" : "gain 0.5");
                continue;
            }
            MIX_RUN run;
            run.ratio = 1.0;
            run.src0 = src0.data();
            run.src1 = src1.data();
            run.mix = mix.data();
            run.e0 = unity ? 1.0 : 0.5;
            run.e1 = run.e0;
            double best = 1e9;
            for (int p = 0; p < passes; ++p) {
                std::fill(mix.begin(), mix.end(), 0);
                const auto start = std::chrono::steady_clock::now();
                fn(run, 0, FRAMES - 1);
                const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
                best = std::min(best, ns / FRAMES);
            }
            std::printf("  %-9s %-12s %6.3f ns a frame\n", build.name, unity ? "gain 1.0" : "gain 0.5", best);
        }
    }
    return 0;
}
