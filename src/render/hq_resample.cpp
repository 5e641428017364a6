#include "render/hq_resample.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Source frames of filter context on each side of a chunk, at least; more when the source is
// much faster than the output, since the filter then spans more source frames.
constexpr int64_t MIN_LEAD_FRAMES = 4096;
constexpr int64_t TARGET_CHUNK_OUT = 32768;
constexpr int64_t MAX_CHUNK_IN = 262144;

}  // namespace

HQ_CHUNKING MakeHqChunking(uint32_t in_rate, uint32_t out_rate)
{
    HQ_CHUNKING c;
    c.in_rate = in_rate;
    c.out_rate = out_rate;
    const int64_t g = std::gcd<int64_t, int64_t>(in_rate, out_rate);
    // One period: p_in source frames last exactly as long as p_out output frames, so a chunk
    // that starts on a period starts on both grids at once.
    const int64_t p_in = in_rate / g;
    const int64_t p_out = out_rate / g;
    const int64_t periods = std::max<int64_t>(1, std::min(TARGET_CHUNK_OUT / p_out, MAX_CHUNK_IN / p_in));
    c.chunk_out = periods * p_out;
    c.chunk_in = periods * p_in;
    const double ratio = static_cast<double>(in_rate) / out_rate;
    const int64_t lead = std::max<int64_t>(MIN_LEAD_FRAMES, static_cast<int64_t>(std::ceil(MIN_LEAD_FRAMES * ratio)));
    const int64_t lead_periods = (lead + p_in - 1) / p_in;
    c.lead_in = lead_periods * p_in;
    c.lead_out = lead_periods * p_out;
    return c;
}

bool HqResampleChunk(const HQ_CHUNKING& c, const int32_t* in, int32_t* out, HQ_WORK* work)
{
    const int64_t in_frames = c.chunk_in + 2 * c.lead_in;
    const int64_t out_frames = c.chunk_out + 2 * c.lead_out;
    work->in.resize(static_cast<size_t>(in_frames));
    work->out.assign(static_cast<size_t>(out_frames + 16), 0.0);
    for (int64_t i = 0; i < in_frames; ++i) work->in[static_cast<size_t>(i)] = in[i];
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    // One thread: the mixing threads are the parallelism, and the result must not depend on it.
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    size_t made = 0;
    const soxr_error_t error = soxr_oneshot(c.in_rate, c.out_rate, 1, work->in.data(), static_cast<size_t>(in_frames),
                                            nullptr, work->out.data(), work->out.size(), &made, &io, &quality, &runtime);
    if (error) {
        std::fill(out, out + c.chunk_out, 0);
        return false;
    }
    for (int64_t i = 0; i < c.chunk_out; ++i) {
        const size_t at = static_cast<size_t>(c.lead_out + i);
        const double v = at < made ? std::nearbyint(work->out[at]) : 0.0;
        out[i] = static_cast<int32_t>(std::min(32767.0, std::max(-32768.0, v)));
    }
    return true;
}
