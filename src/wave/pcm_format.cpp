/*
 * Moves the format record between its struct and fixed byte offsets one field at a time, so the
 * struct's memory layout never reaches a file, and tests a record's tag, width and channels.
 */
#include "wave/pcm_format.h"

#include "wave/byte_order.h"

int32_t FrameBytes(const PCM_FORMAT& format)
{
    // Dividing first truncates: 24-bit stereo gives 3 × 2 = 6, but a width below 8 gives 0, so
    // check IsAcceptedFormat before dividing by the result.
    return format.bits_per_sample / 8 * format.channels;
}

bool IsAcceptedFormat(const PCM_FORMAT& format)
{
    const uint16_t bits = format.bits_per_sample;
    const bool integer = format.format_tag == WAVE_FORMAT_PCM && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool floating = format.format_tag == WAVE_FORMAT_IEEE_FLOAT && bits == 32;
    return (integer || floating) && (format.channels == 1 || format.channels == 2);
}

bool IsWritableFormat(const PCM_FORMAT& format)
{
    return format.format_tag == WAVE_FORMAT_PCM &&
           (format.bits_per_sample == 8 || format.bits_per_sample == 16) &&
           (format.channels == 1 || format.channels == 2);
}

PCM_FORMAT GetPcmFormat(const uint8_t* bytes)
{
    PCM_FORMAT f;
    // An extensible tag stays 0xFFFE here; WalkWaveFile resolves it afterwards.
    f.format_tag = GetU16LE(bytes);
    f.channels = GetU16LE(bytes + 2);
    f.sample_rate = GetU32LE(bytes + 4);
    f.avg_bytes_per_sec = GetU32LE(bytes + 8);
    f.block_align = GetU16LE(bytes + 12);
    f.bits_per_sample = GetU16LE(bytes + 14);
    return f;
}

void PutPcmFormat(uint8_t* bytes, const PCM_FORMAT& format)
{
    PutU16LE(bytes, format.format_tag);
    PutU16LE(bytes + 2, format.channels);
    PutU32LE(bytes + 4, format.sample_rate);
    // Written as given, not recomputed from rate and width.
    PutU32LE(bytes + 8, format.avg_bytes_per_sec);
    PutU16LE(bytes + 12, format.block_align);
    PutU16LE(bytes + 14, format.bits_per_sample);
}
