#pragma once
// The one chunk walk of RIFF "WAVE" files, shared by every reader and by the writer's re-open.
#include <cstdint>
#include <cstdio>

#include "wave/pcm_format.h"

constexpr int RIFF_CHUNK_HEADER_BYTES = 8;
constexpr int RIFF_HEADER_BYTES = 12;  // "RIFF", size, form type
constexpr int WAVE_HEADER_BYTES = 44;  // the header this program writes: RIFF, 16-byte "fmt ", "data"

// Sample data is addressed with int32 offsets, so a larger "data" chunk is read only this far.
constexpr int64_t WAVE_MAX_DATA_BYTES = INT32_MAX;

// Where a walk found the parts of a WAV file.
struct WAVE_LAYOUT {
    PCM_FORMAT format;        // the first 16 bytes of the "fmt " chunk; for an extensible one,
                              // the tag is its sub-format's (1 integer PCM, 3 float) when that is
                              // one of the standard ones
    int64_t data_offset = 0;  // file offset of the first sample byte
    int64_t data_bytes = 0;   // the "data" chunk's size, cut to the bytes the file holds
                              // and to WAVE_MAX_DATA_BYTES
};

// Opens path for reading ("rb"), or for reading and writing ("r+b") when writable is set, but
// only when it names a regular file: a named pipe, a device or a folder gives null at once
// instead of blocking or being read as a stream of bytes.
std::FILE* OpenWaveFile(const char* path, bool writable);

// The pad byte that follows a chunk of odd size.
inline int64_t RiffPadBytes(int64_t size) { return size & 1; }

// Walks an open file: "RIFF" with form type "WAVE", then the first "fmt " chunk (at least 16
// bytes), then the first "data" chunk after it. A chunk whose size runs past the end of the
// file ends the walk, except a "data" chunk, which is cut to what is there. On success fills
// *layout and leaves the file at the first sample byte; false for anything else, with *layout
// untouched. The format is not judged, but an extensible "fmt " chunk (tag 0xFFFE, at least 40
// bytes) whose sub-format is a standard one stands as that tag, so callers see one form.
bool WalkWaveFile(std::FILE* file, WAVE_LAYOUT* layout);
