#pragma once
// The 16-byte PCM format record of a WAV file's "fmt " chunk.
#include <cstdint>

constexpr int PCM_FORMAT_BYTES = 16;
constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint16_t WAVE_FORMAT_IEEE_FLOAT = 3;
// A "fmt " chunk whose sub-format (integer PCM, float or another coding) follows the 16 bytes.
constexpr uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

struct PCM_FORMAT {
    uint16_t format_tag = 0;
    uint16_t channels = 0;
    uint32_t sample_rate = 0;        // frames per second
    uint32_t avg_bytes_per_sec = 0;
    uint16_t block_align = 0;        // carried, never used for reading
    uint16_t bits_per_sample = 0;
};

// Bytes of one frame: bits / 8 × channels (the file's own block_align is not trusted).
int32_t FrameBytes(const PCM_FORMAT& format);

// The byte that fills silent sample data: 128 for unsigned 8-bit samples, 0 otherwise.
inline uint8_t SilenceByte(const PCM_FORMAT& format) { return format.bits_per_sample == 8 ? 128 : 0; }

// True for what frame reading and streams accept: 1 or 2 channels of integer PCM at 8, 16, 24 or
// 32 bits, or of 32-bit float. Deeper samples are read at 16-bit precision (GetFrameSample).
bool IsAcceptedFormat(const PCM_FORMAT& format);
// True for what the writer makes: integer PCM, 8 or 16 bits, 1 or 2 channels.
bool IsWritableFormat(const PCM_FORMAT& format);

// Decodes / encodes the record from / to its 16 file bytes.
PCM_FORMAT GetPcmFormat(const uint8_t* bytes);
void PutPcmFormat(uint8_t* bytes, const PCM_FORMAT& format);
