#pragma once
// Reading PCM WAV files: format query, decimated frame reads, and streams.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "wave/pcm_format.h"
#include "wave/wave_stream.h"

// Fills *format from the "fmt " chunk and returns the size of the "data" chunk in bytes,
// cut to the bytes the file really holds. 0 for a missing argument or a rejected file
// (an empty "data" chunk also gives 0, with the format filled). Does not judge the format.
int32_t ReadWaveInfo(const char* path, PCM_FORMAT* format);

// Why a file can or cannot be used as a source, from its first bytes.
enum WAVE_VERDICT {
    WAVE_READABLE,           // accepted (IsAcceptedFormat)
    WAVE_NOT_FOUND,          // no such file or folder
    WAVE_CANNOT_OPEN,        // there, but not a regular file or not readable by the user
    WAVE_NOT_WAVE,           // not a RIFF "WAVE" file, or without "fmt " and "data" chunks
    WAVE_COMPRESSED,         // a coding other than integer PCM and float
    WAVE_UNSUPPORTED_WIDTH,  // PCM at another width than 8, 16, 24, 32; float other than 32
    WAVE_UNSUPPORTED_CHANNELS,  // 0, or more than 2 channels
    // Only for files read through libsndfile (JudgeSourceFile):
    WAVE_DECODER_REFUSED,    // libsndfile could not open it (its reason says why)
    WAVE_UNSUPPORTED_RATE,   // a rate of 0 or above SOURCE_MAX_RATE
    WAVE_TOO_LONG,           // more frames than a source slot counts (2^31 - 1)
};
// The verdict on path; *format (when given) is filled as ReadWaveInfo fills it.
WAVE_VERDICT JudgeWaveFile(const char* path, PCM_FORMAT* format = nullptr);

// Reads frames first_frame, first_frame + step, … into buffer, (buffer_bytes − 1) / frame size
// of them when step > 1 (places past the end of the data get silence), or contiguously when
// step <= 1 (at most frame_count frames, the data that is there and buffer_bytes). Never writes
// outside buffer_bytes. False for bad arguments, a rejected file or an unaccepted format; true
// when the offset lies past the data (nothing read).
bool ReadWaveFrames(const char* path, int32_t first_frame, int32_t frame_count, uint8_t* buffer,
                    int32_t buffer_bytes, int32_t step);

// Opens an accepted file and positions it at its first sample byte: position 0, frame_count
// the whole frames present. *stream must be zeroed; it is left untouched on failure.
bool OpenWaveStream(const char* path, WAVE_STREAM* stream);

// Reads count bytes at offset_bytes of the sample data into buffer; bytes outside the data the
// file holds (before its start, past its end) read as silence: 128 for 8-bit data, else 0
// (a zero byte would be full negative scale in 8-bit data). False, with failed set, when the file
// cannot be positioned or read; false for a closed stream or bad arguments.
bool StreamRead(WAVE_STREAM* stream, int32_t offset_bytes, uint8_t* buffer, int32_t count);

// StreamRead without touching the stream: a positioned read of the file, so several threads
// may read one open stream at once. Bytes outside the data read as silence the same way; false
// when the file cannot be read (failed is not set, since the stream is shared).
bool StreamReadAt(const WAVE_STREAM* stream, int64_t offset_bytes, uint8_t* buffer, int32_t count);

// A float sample at 16-bit precision: trunc(x × 32768) limited to −32768 .. 32767 (NaN is 0).
inline int32_t FloatSampleTo16(float x)
{
    const double v = std::trunc(static_cast<double>(x) * 32768.0);
    if (!(v > -32768.0)) return v == v ? -32768 : 0;
    return v > 32767.0 ? 32767 : static_cast<int32_t>(v);
}

// One stored sample (little-endian) in the common signed 16-bit range: 8-bit (byte − 128) × 256,
// 16-bit as stored, deeper integers by their top 16 bits, 32-bit float by FloatSampleTo16.
// 0 for other widths.
inline int32_t DecodeSample(const uint8_t* p, int bits, bool is_float)
{
    switch (bits) {
    case 8: return (static_cast<int32_t>(p[0]) - 128) * 256;
    case 16: return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
    case 24: return static_cast<int16_t>(static_cast<uint16_t>(p[1] | (p[2] << 8)));
    case 32: {
        if (!is_float) return static_cast<int16_t>(static_cast<uint16_t>(p[2] | (p[3] << 8)));
        const uint32_t word = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
        float x;
        std::memcpy(&x, &word, sizeof x);
        return FloatSampleTo16(x);
    }
    default: return 0;
    }
}

// Sample `channel` of a frame in the common signed 16-bit range (DecodeSample). 0 for channel 1
// of a mono frame and for a channel outside 0 .. 1. Inline because the mixdown calls it twice
// per frame.
inline int32_t GetFrameSample(const uint8_t* frame, int channel, const PCM_FORMAT& format)
{
    if (channel < 0 || channel > 1 || channel >= format.channels) return 0;
    const int bits = format.bits_per_sample;
    return DecodeSample(frame + channel * (bits / 8), bits, format.format_tag == WAVE_FORMAT_IEEE_FLOAT);
}

// Sets stream->values from frame frame_index of a block that begins at block_offset_bytes of
// the data. False, values unchanged, when the frame lies before the block; the caller
// guarantees that it does not lie past the block's end.
inline bool LoadFrame(WAVE_STREAM* stream, int32_t frame_index, const uint8_t* block,
                      int32_t block_offset_bytes)
{
    if (!stream || !block) return false;
    const int64_t at = static_cast<int64_t>(frame_index) * stream->frame_bytes - block_offset_bytes;
    if (at < 0) return false;
    const uint8_t* frame = block + at;
    stream->values[0] = GetFrameSample(frame, 0, stream->format);
    stream->values[1] = GetFrameSample(frame, 1, stream->format);
    return true;
}
