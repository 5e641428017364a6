#pragma once
// Writing new PCM WAV files in place: created full of silence, then written frame by frame.
#include <cstdint>

#include "wave/pcm_format.h"
#include "wave/wave_stream.h"

// Creates path (replacing any file) with the 44-byte header and frame_count frames of silence
// from stream->format (channels, sample_rate, bits_per_sample) and stream->frame_count, then
// leaves it open at the first sample byte. False when it cannot be created or written.
bool CreateWaveStream(const char* path, WAVE_STREAM* stream);

// Writes count bytes at offset_bytes of the data; a write past the data is dropped. False when
// the file system refuses the write.
bool StreamWrite(WAVE_STREAM* stream, int32_t offset_bytes, const uint8_t* buffer, int32_t count);

// Stores stream->values into frame frame_index of a block that begins at block_offset_bytes.
// False when the frame lies before the block.
bool StoreFrame(WAVE_STREAM* stream, int32_t frame_index, uint8_t* block, int32_t block_offset_bytes);

// Converts values (16-bit range) into one stored frame, limiting to the sample range.
void PutFrameSamples(uint8_t* frame, const int32_t values[2], const PCM_FORMAT& format);
