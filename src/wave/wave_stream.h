#pragma once
// A WAV file open for frame-addressed reading and writing.
#include <cstdint>
#include <cstdio>

#include "wave/pcm_format.h"

struct WAVE_STREAM {
    std::FILE* file = nullptr;   // positioned inside the "data" chunk; null when closed
    int32_t position = 0;        // byte offset from the start of the sample data
    int32_t frame_bytes = 0;
    int32_t frame_count = 0;
    int32_t values[2] = {0, 0};  // the current frame's two channel values, 16-bit range
    PCM_FORMAT format;
    int64_t data_offset = 0;     // file offset of the first sample byte
    int64_t data_bytes = 0;      // sample bytes actually present in the file
    bool failed = false;         // a write or seek of the file failed
};

// Closes the file and forgets it; false when no file was open.
bool CloseWaveStream(WAVE_STREAM* stream);
