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
    int64_t data_bytes = 0;      // sample bytes actually present in the file (at most INT32_MAX)
    bool failed = false;         // a read, write or seek of the file failed
    int64_t appended = 0;        // data bytes appended so far (AppendWaveData), past int32
    bool rf64 = false;           // written as RF64, its sizes in a "ds64" chunk
};

// Moves to offset_bytes of the data and sets position to it. Offsets outside the data leave
// the file at the nearest end of the data, where reads and writes find nothing to touch.
// False, with failed set, when the file cannot be positioned.
bool SeekWaveStream(WAVE_STREAM* stream, int32_t offset_bytes);

// Closes the file and forgets it; false when no file was open or closing it failed (failed is
// then set too).
bool CloseWaveStream(WAVE_STREAM* stream);
