#pragma once
// Reading PCM WAV files: format query, decimated frame reads, and streams.
#include <cstdint>

#include "wave/pcm_format.h"
#include "wave/wave_stream.h"

// Fills *format from the "fmt " chunk and returns the size of the "data" chunk in bytes,
// cut to the bytes the file really holds. 0 for a missing argument or a rejected file
// (an empty "data" chunk also gives 0, with the format filled). Does not judge the format.
int32_t ReadWaveInfo(const char* path, PCM_FORMAT* format);

// Reads frames first_frame, first_frame + step, … into buffer, (buffer_bytes − 1) / frame size
// of them when step > 1, or contiguously when step <= 1. False for bad arguments, a rejected
// file or an unaccepted format; true when the offset lies past the data (nothing read).
bool ReadWaveFrames(const char* path, int32_t first_frame, int32_t frame_count, uint8_t* buffer,
                    int32_t buffer_bytes, int32_t step);

// Opens an accepted file and positions it at its first sample byte. *stream must be zeroed.
bool OpenWaveStream(const char* path, WAVE_STREAM* stream);

// Reads count bytes at offset_bytes of the sample data; bytes the file does not hold read as 0.
bool StreamRead(WAVE_STREAM* stream, int32_t offset_bytes, uint8_t* buffer, int32_t count);

// Sets stream->values from frame frame_index of a block that begins at block_offset_bytes of
// the data. False, values unchanged, when the frame lies before the block.
bool LoadFrame(WAVE_STREAM* stream, int32_t frame_index, const uint8_t* block,
               int32_t block_offset_bytes);

// One stored sample in the common signed 16-bit range; channel 1 of a mono frame is 0.
int32_t GetFrameSample(const uint8_t* frame, int channel, const PCM_FORMAT& format);
