#pragma once
// Writing new PCM WAV files in place: created full of silence, then written frame by frame.
#include <cstdint>

#include "wave/pcm_format.h"
#include "wave/wave_stream.h"

// Creates path (replacing any file) with the 44-byte header and frame_count frames of silence
// from stream->format (channels, sample_rate, bits_per_sample) and stream->frame_count, then
// leaves it open at the first sample byte with the format read back. False, creating nothing,
// for a missing path, an unaccepted format, a negative frame count or data too large for int32
// offsets; false, with failed set, when the file cannot be created or written.
bool CreateWaveStream(const char* path, WAVE_STREAM* stream);

// The most sample data a plain WAV file holds: its RIFF size (data, pad byte and 36 header bytes)
// must fit 32 bits.
constexpr int64_t WAVE_FULL_DATA_BYTES = 0xFFFFFFFFLL - 36 - 1;
// An RF64 file's header: "RF64", "ds64" (28 bytes: RIFF size, data size, frame count, an empty
// table), the 16-byte "fmt " chunk and the "data" header, whose 32-bit sizes read 0xFFFFFFFF.
constexpr int RF64_HEADER_BYTES = 80;

// BeginWaveFile for frame_count frames of any length: data up to WAVE_FULL_DATA_BYTES gets the
// plain 44-byte header, longer data an RF64 header when rf64 is set and is refused otherwise.
// Appended and finished as BeginWaveFile's files are; stream->frame_count is not used.
bool BeginLongWaveFile(const char* path, WAVE_STREAM* stream, int64_t frame_count, bool rf64);

// Creates path (replacing any file) with the 44-byte header (claiming no data until
// FinishWaveFile writes the real sizes) for stream->frame_count frames but no sample data yet, and leaves it open for the data to be appended front to back: nothing is
// written twice. Refuses what CreateWaveStream refuses. The file is complete only after
// FinishWaveFile; a caller that gives up calls AbandonWaveFile.
bool BeginWaveFile(const char* path, WAVE_STREAM* stream);

// Appends count bytes of sample data at stream->position, through interrupted and short writes.
// False, with failed set and errno telling why, when the write is refused or would run past the
// data's declared size.
bool AppendWaveData(WAVE_STREAM* stream, const uint8_t* buffer, int32_t count);

// Fills whatever of the data has not been appended with silence, writes the pad byte of an
// odd size and closes the file. False, with failed set, when any of that is refused.
bool FinishWaveFile(WAVE_STREAM* stream);

// Closes and removes a file begun with BeginWaveFile: a part-written file would claim data
// it lacks.
void AbandonWaveFile(WAVE_STREAM* stream, const char* path);

// For a signal handler that must end the program while a file begun with BeginWaveFile is being
// written (fd its descriptor, data_offset, frame_bytes and data_bytes, the declared data size,
// from the stream): cuts the data to the whole frames on disk within the declared size, adds the
// pad byte of an odd size and sets the header's sizes to them, so the file holds exactly what it
// claims. Only async-signal-safe calls; nothing for fd < 0. A data_bytes below 0 sets no bound.
void RescueWaveFile(int fd, int64_t data_offset, int32_t frame_bytes, int64_t data_bytes);

// Writes count bytes at offset_bytes of the data; a write that would reach outside the data is
// dropped (the file never grows). False, with failed set, when the file system refuses the
// write; false for a closed stream or bad arguments; true otherwise, also for a dropped write.
bool StreamWrite(WAVE_STREAM* stream, int32_t offset_bytes, const uint8_t* buffer, int32_t count);

// Converts values (16-bit range) into one stored frame, limiting to the sample range: 8-bit
// stores v / 256 truncated toward zero plus 128, 16-bit stores v. A mono frame takes values[0]
// only. Inline because the mixdown calls it once per frame.
inline void PutFrameSamples(uint8_t* frame, const int32_t values[2], const PCM_FORMAT& format)
{
    const int channels = format.channels >= 2 ? 2 : format.channels;
    if (format.bits_per_sample == 8) {
        for (int c = 0; c < channels; ++c) {
            const int32_t s = values[c] / 256 + 128;
            frame[c] = static_cast<uint8_t>(s < 0 ? 0 : s > 255 ? 255 : s);
        }
    } else if (format.bits_per_sample == 16) {
        for (int c = 0; c < channels; ++c) {
            const int32_t v = values[c];
            const int32_t s = v < -32768 ? -32768 : v > 32767 ? 32767 : v;
            const uint16_t u = static_cast<uint16_t>(s);
            frame[2 * c] = static_cast<uint8_t>(u);
            frame[2 * c + 1] = static_cast<uint8_t>(u >> 8);
        }
    }
}

// Stores stream->values into frame frame_index of a block that begins at block_offset_bytes.
// False when the frame lies before the block; the caller guarantees that it does not lie past
// the block's end.
inline bool StoreFrame(WAVE_STREAM* stream, int32_t frame_index, uint8_t* block, int32_t block_offset_bytes)
{
    if (!stream || !block) return false;
    const int64_t at = static_cast<int64_t>(frame_index) * stream->frame_bytes - block_offset_bytes;
    if (at < 0) return false;
    PutFrameSamples(block + at, stream->values, stream->format);
    return true;
}
