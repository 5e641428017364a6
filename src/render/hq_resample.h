#pragma once
// Resampling a clip's source to the output rate with libsoxr (very high quality), in chunks of
// output frames that each depend on the clip and their index alone: any thread, any job count and
// any first frame of a partial mix give every output frame the same value.
#include <cstdint>
#include <vector>

struct HQ_CHUNKING {
    uint32_t in_rate = 0;
    uint32_t out_rate = 0;
    int64_t chunk_out = 0;  // output frames of one chunk: a whole number of rate periods
    int64_t chunk_in = 0;   // the source frames they span, exactly
    int64_t lead_in = 0;    // source frames read before and after a chunk, for the filter
    int64_t lead_out = 0;   // the output frames the leading ones make, skipped
};

// The chunking for two rates (both above 0).
HQ_CHUNKING MakeHqChunking(uint32_t in_rate, uint32_t out_rate);

// Per-thread room for one chunk.
struct HQ_WORK {
    std::vector<double> in;
    std::vector<double> out;
};

// Resamples one channel: in holds chunk_in + 2 × lead_in source values (16-bit range) from
// lead_in before the chunk's first source frame; out gets chunk_out values, rounded to the
// nearest integer and limited to the 16-bit range. False when libsoxr fails (out is then 0).
bool HqResampleChunk(const HQ_CHUNKING& chunking, const int32_t* in, int32_t* out, HQ_WORK* work);
