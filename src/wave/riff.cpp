#include "wave/riff.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "wave/byte_order.h"

namespace {

bool IdIs(const uint8_t* id, const char* want) { return std::memcmp(id, want, 4) == 0; }

// The 16 bytes, the extension size, the valid bits, the channel mask and the 16-byte sub-format.
constexpr int EXTENSIBLE_FORMAT_BYTES = 40;
constexpr int SUB_FORMAT_OFFSET = 24;
// The sub-format of the standard codings is the old format tag followed by these 14 bytes.
constexpr uint8_t SUB_FORMAT_TAIL[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                          0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The tag an extensible chunk stands for, or `fallback` when it names no standard coding or
// declares too short an extension.
uint16_t ExtensibleSubFormat(const uint8_t* fmt, uint16_t fallback)
{
    const uint16_t extension = GetU16LE(fmt + PCM_FORMAT_BYTES);
    if (extension < EXTENSIBLE_FORMAT_BYTES - PCM_FORMAT_BYTES - 2) return fallback;
    if (std::memcmp(fmt + SUB_FORMAT_OFFSET + 2, SUB_FORMAT_TAIL, sizeof SUB_FORMAT_TAIL) != 0) return fallback;
    return GetU16LE(fmt + SUB_FORMAT_OFFSET);
}

bool ReadAt(std::FILE* file, int64_t offset, uint8_t* out, size_t count)
{
    if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return false;
    return std::fread(out, 1, count, file) == count;
}

// Finds the next chunk called id at or after *pos, within file_bytes. On success *pos is the
// chunk's header offset and *size its declared size. Chunks that claim more than the file holds
// end the search unless they are the one asked for.
bool FindChunk(std::FILE* file, int64_t file_bytes, const char* id, int64_t* pos, int64_t* size)
{
    int64_t at = *pos;
    for (;;) {
        uint8_t header[RIFF_CHUNK_HEADER_BYTES];
        if (at + RIFF_CHUNK_HEADER_BYTES > file_bytes) return false;
        if (!ReadAt(file, at, header, sizeof header)) return false;
        const int64_t chunk_size = GetU32LE(header + 4);
        if (IdIs(header, id)) {
            *pos = at;
            *size = chunk_size;
            return true;
        }
        const int64_t next = at + RIFF_CHUNK_HEADER_BYTES + chunk_size + RiffPadBytes(chunk_size);
        if (next > file_bytes) return false;
        at = next;
    }
}

}  // namespace

std::FILE* OpenWaveFile(const char* path, bool writable)
{
    if (!path) return nullptr;
    // Non-blocking only for the open itself, so that a pipe without a writer cannot hold us.
    const int fd = ::open(path, (writable ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info;
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, writable ? "r+b" : "rb");
    if (!file) ::close(fd);
    return file;
}

bool WalkWaveFile(std::FILE* file, WAVE_LAYOUT* layout)
{
    if (!file || !layout) return false;
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
    const long end = std::ftell(file);
    if (end < 0) return false;
    const int64_t file_bytes = end;

    uint8_t riff[RIFF_HEADER_BYTES];
    if (file_bytes < RIFF_HEADER_BYTES || !ReadAt(file, 0, riff, sizeof riff)) return false;
    if (!IdIs(riff, "RIFF") || !IdIs(riff + 8, "WAVE")) return false;
    // The RIFF size is not trusted: files cut short or left unfinished by their writer still
    // hold their chunks, and every chunk is checked against the real end of the file.

    int64_t pos = RIFF_HEADER_BYTES;
    int64_t size = 0;
    if (!FindChunk(file, file_bytes, "fmt ", &pos, &size)) return false;
    if (size < PCM_FORMAT_BYTES) return false;
    uint8_t fmt[EXTENSIBLE_FORMAT_BYTES] = {};
    if (pos + RIFF_CHUNK_HEADER_BYTES + PCM_FORMAT_BYTES > file_bytes) return false;
    if (!ReadAt(file, pos + RIFF_CHUNK_HEADER_BYTES, fmt, PCM_FORMAT_BYTES)) return false;
    PCM_FORMAT format = GetPcmFormat(fmt);
    if (format.format_tag == WAVE_FORMAT_EXTENSIBLE && size >= EXTENSIBLE_FORMAT_BYTES &&
        pos + RIFF_CHUNK_HEADER_BYTES + EXTENSIBLE_FORMAT_BYTES <= file_bytes &&
        ReadAt(file, pos + RIFF_CHUNK_HEADER_BYTES + PCM_FORMAT_BYTES, fmt + PCM_FORMAT_BYTES,
               EXTENSIBLE_FORMAT_BYTES - PCM_FORMAT_BYTES)) {
        format.format_tag = ExtensibleSubFormat(fmt, format.format_tag);
    }

    pos += RIFF_CHUNK_HEADER_BYTES + size + RiffPadBytes(size);
    if (pos > file_bytes) return false;
    if (!FindChunk(file, file_bytes, "data", &pos, &size)) return false;

    const int64_t data_offset = pos + RIFF_CHUNK_HEADER_BYTES;
    int64_t present = file_bytes - data_offset;
    if (present > size) present = size;
    if (present > WAVE_MAX_DATA_BYTES) present = WAVE_MAX_DATA_BYTES;
    if (std::fseek(file, static_cast<long>(data_offset), SEEK_SET) != 0) return false;

    layout->format = format;
    layout->data_offset = data_offset;
    layout->data_bytes = present;
    return true;
}
