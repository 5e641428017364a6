#include "wave/wave_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "wave/byte_order.h"
#include "wave/riff.h"

namespace {

// Silence goes out in pieces this big; only the bytes written matter, not the piece size.
constexpr size_t SILENCE_PIECE_BYTES = 32768;

void PutId(uint8_t* p, const char* id) { std::memcpy(p, id, 4); }

// write() until every byte is out: a signal (Ctrl+C asks a render to stop) or a short write must
// not fail a render. Async-signal-safe.
bool WriteAll(int fd, const uint8_t* bytes, size_t count)
{
    while (count > 0) {
        const ssize_t put = ::write(fd, bytes, count);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        count -= static_cast<size_t>(put);
    }
    return true;
}

// pwrite() the same way; async-signal-safe.
bool WriteAllAt(int fd, const uint8_t* bytes, size_t count, off_t at)
{
    while (count > 0) {
        const ssize_t put = ::pwrite(fd, bytes, count, at);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        count -= static_cast<size_t>(put);
        at += put;
    }
    return true;
}

// Creates or empties path for writing, but never writes into anything other than a regular
// file: a device would take the silence onto itself, and a named pipe would block the open.
std::FILE* CreateRegularFile(const char* path)
{
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat info;
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::ftruncate(fd, 0) != 0 ||
        flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) ::close(fd);
    return file;
}

bool WriteHeader(std::FILE* file, const PCM_FORMAT& format, int64_t data_bytes)
{
    uint8_t header[WAVE_HEADER_BYTES];
    PutId(header, "RIFF");
    PutU32LE(header + 4, static_cast<uint32_t>(data_bytes + 36));
    PutId(header + 8, "WAVE");
    PutId(header + 12, "fmt ");
    PutU32LE(header + 16, PCM_FORMAT_BYTES);
    PutPcmFormat(header + 20, format);
    PutId(header + 36, "data");
    PutU32LE(header + 40, static_cast<uint32_t>(data_bytes));
    return std::fwrite(header, 1, sizeof header, file) == sizeof header;
}

// The RF64 header for data_bytes of sample data and frames frames; the 32-bit sizes say "see ds64".
bool WriteRf64Header(std::FILE* file, const PCM_FORMAT& format, int64_t data_bytes, int64_t frames)
{
    uint8_t header[RF64_HEADER_BYTES];
    PutId(header, "RF64");
    PutU32LE(header + 4, 0xFFFFFFFFu);
    PutId(header + 8, "WAVE");
    PutId(header + 12, "ds64");
    PutU32LE(header + 16, 28);
    PutU64LE(header + 20, static_cast<uint64_t>(RF64_HEADER_BYTES - 8 + data_bytes + RiffPadBytes(data_bytes)));
    PutU64LE(header + 28, static_cast<uint64_t>(data_bytes));
    PutU64LE(header + 36, static_cast<uint64_t>(frames));
    PutU32LE(header + 44, 0);
    PutId(header + 48, "fmt ");
    PutU32LE(header + 52, PCM_FORMAT_BYTES);
    PutPcmFormat(header + 56, format);
    PutId(header + 72, "data");
    PutU32LE(header + 76, 0xFFFFFFFFu);
    return std::fwrite(header, 1, sizeof header, file) == sizeof header;
}

bool WriteAnyHeader(std::FILE* file, const WAVE_STREAM& stream, int64_t data_bytes)
{
    if (!stream.rf64) return WriteHeader(file, stream.format, data_bytes);
    const int32_t fb = FrameBytes(stream.format);
    return WriteRf64Header(file, stream.format, data_bytes, fb > 0 ? data_bytes / fb : 0);
}

// Writes count bytes of silence, then the pad byte when pad is set, through the descriptor of an
// unbuffered file.
bool WriteSilenceTo(int fd, const PCM_FORMAT& format, int64_t count, bool pad)
{
    uint8_t piece[SILENCE_PIECE_BYTES];
    std::memset(piece, SilenceByte(format), sizeof piece);
    for (int64_t left = count; left > 0;) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(left, sizeof piece));
        if (!WriteAll(fd, piece, n)) return false;
        left -= static_cast<int64_t>(n);
    }
    const uint8_t zero = 0;
    return !pad || WriteAll(fd, &zero, 1);
}

// Writes count bytes of silence, then the pad byte of an odd data size when pad is set.
bool WriteSilence(std::FILE* file, const PCM_FORMAT& format, int64_t count, bool pad)
{
    uint8_t piece[SILENCE_PIECE_BYTES];
    std::memset(piece, SilenceByte(format), sizeof piece);
    for (int64_t left = count; left > 0;) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(left, sizeof piece));
        if (std::fwrite(piece, 1, n, file) != n) return false;
        left -= static_cast<int64_t>(n);
    }
    if (pad) {
        const uint8_t zero = 0;
        if (std::fwrite(&zero, 1, 1, file) != 1) return false;
    }
    return true;
}

// Writes the whole file: header, data_bytes of silence and the pad byte of an odd size.
bool WriteSilentWave(std::FILE* file, const PCM_FORMAT& format, int64_t data_bytes)
{
    return WriteHeader(file, format, data_bytes) &&
           WriteSilence(file, format, data_bytes, RiffPadBytes(data_bytes) != 0) && std::fflush(file) == 0;
}

// The format as written, or false when it cannot be.
bool CompleteFormat(const WAVE_STREAM& stream, PCM_FORMAT* format, int64_t* data_bytes,
                    int64_t frame_count = -1, int64_t limit = WAVE_MAX_DATA_BYTES)
{
    if (frame_count < 0) frame_count = stream.frame_count;
    *format = stream.format;
    format->format_tag = WAVE_FORMAT_PCM;
    if (!IsWritableFormat(*format) || frame_count < 0) return false;
    const int32_t frame_bytes = FrameBytes(*format);
    *data_bytes = frame_count * frame_bytes;
    if (*data_bytes > limit) return false;
    format->block_align = static_cast<uint16_t>(frame_bytes);
    format->avg_bytes_per_sec = format->channels * format->sample_rate * (format->bits_per_sample / 8u);
    return true;
}

}  // namespace

bool CreateWaveStream(const char* path, WAVE_STREAM* stream)
{
    if (!path || !stream) return false;
    PCM_FORMAT format;
    int64_t data_bytes = 0;
    if (!CompleteFormat(*stream, &format, &data_bytes)) return false;

    std::FILE* file = CreateRegularFile(path);
    if (!file) {
        stream->failed = true;
        return false;
    }
    const bool written = WriteSilentWave(file, format, data_bytes);
    if (std::fclose(file) != 0 || !written) {
        // Its old contents went when it was opened; what is left would claim data it lacks.
        std::remove(path);
        stream->failed = true;
        return false;
    }

    file = OpenWaveFile(path, true);
    if (!file) {
        stream->failed = true;
        return false;
    }
    WAVE_LAYOUT layout;
    if (!WalkWaveFile(file, &layout) || !IsWritableFormat(layout.format)) {
        std::fclose(file);
        stream->failed = true;
        return false;
    }
    stream->file = file;
    stream->position = 0;
    stream->frame_bytes = FrameBytes(layout.format);
    stream->format = layout.format;
    stream->data_offset = layout.data_offset;
    stream->data_bytes = layout.data_bytes;
    return true;
}

bool BeginWaveFile(const char* path, WAVE_STREAM* stream)
{
    if (!path || !stream) return false;
    PCM_FORMAT format;
    int64_t data_bytes = 0;
    if (!CompleteFormat(*stream, &format, &data_bytes)) return false;
    return BeginLongWaveFile(path, stream, stream->frame_count, false);
}

bool BeginLongWaveFile(const char* path, WAVE_STREAM* stream, int64_t frame_count, bool rf64)
{
    if (!path || !stream) return false;
    PCM_FORMAT format;
    int64_t data_bytes = 0;
    const int64_t limit = rf64 ? std::numeric_limits<int64_t>::max() / 2 : WAVE_FULL_DATA_BYTES;
    if (!CompleteFormat(*stream, &format, &data_bytes, frame_count, limit)) return false;
    const bool as_rf64 = data_bytes > WAVE_FULL_DATA_BYTES;
    std::FILE* file = CreateRegularFile(path);
    if (!file) {
        stream->failed = true;
        return false;
    }
    // The data comes in large pieces: straight to the file, without a copy through a buffer,
    // and on disk as soon as each piece is appended.
    std::setvbuf(file, nullptr, _IONBF, 0);
    // The header claims no data until FinishWaveFile: a run killed on the way leaves a file that
    // never claims more than it holds.
    if (!(as_rf64 ? WriteRf64Header(file, format, 0, 0) : WriteHeader(file, format, 0))) {
        std::fclose(file);
        std::remove(path);
        stream->failed = true;
        return false;
    }
    stream->file = file;
    stream->position = 0;
    stream->appended = 0;
    stream->rf64 = as_rf64;
    stream->frame_bytes = FrameBytes(format);
    stream->format = format;
    stream->data_offset = as_rf64 ? RF64_HEADER_BYTES : WAVE_HEADER_BYTES;
    stream->data_bytes = data_bytes;
    return true;
}

bool AppendWaveData(WAVE_STREAM* stream, const uint8_t* buffer, int32_t count)
{
    if (!stream || !stream->file || !buffer || count < 0) return false;
    if (stream->appended + count > stream->data_bytes ||
        !WriteAll(::fileno(stream->file), buffer, static_cast<size_t>(count))) {
        stream->failed = true;
        return false;
    }
    stream->appended += count;
    stream->position = static_cast<int32_t>(std::min<int64_t>(stream->appended, INT32_MAX));
    return true;
}

bool FinishWaveFile(WAVE_STREAM* stream)
{
    if (!stream || !stream->file) return false;
    std::FILE* file = stream->file;
    stream->file = nullptr;
    const int64_t left = stream->data_bytes - stream->appended;
    const bool pad = RiffPadBytes(stream->data_bytes) != 0;
    bool ok = std::fflush(file) == 0;
    if (ok && left > 0 && SilenceByte(stream->format) == 0 && !pad) {
        // Zero bytes need not be written: extending the file gives them, at once however many.
        ok = ::ftruncate(::fileno(file), static_cast<off_t>(stream->data_offset + stream->data_bytes)) == 0;
    } else if (ok) {
        ok = WriteSilenceTo(::fileno(file), stream->format, left, pad);
    }
    // The header is small, but a signal may still cut its write short: it is written again.
    bool header = false;
    for (int tries = 0; ok && !header && tries < 100; ++tries) {
        errno = 0;
        header = std::fseek(file, 0, SEEK_SET) == 0 && WriteAnyHeader(file, *stream, stream->data_bytes);
        if (!header && errno != EINTR) break;
        std::clearerr(file);
    }
    ok = ok && header;
    ok = std::fclose(file) == 0 && ok;
    if (ok) {
        stream->appended = stream->data_bytes;
        stream->position = static_cast<int32_t>(std::min<int64_t>(stream->data_bytes, INT32_MAX));
    }
    if (!ok) stream->failed = true;
    return ok;
}

void RescueWaveFile(int fd, int64_t data_offset, int32_t frame_bytes, int64_t data_bytes)
{
    struct stat info;
    if (fd < 0 || frame_bytes <= 0 || ::fstat(fd, &info) != 0) return;
    int64_t data = std::max<int64_t>(static_cast<int64_t>(info.st_size) - data_offset, 0);
    // Past the declared data lies only the pad byte, which is no sample.
    if (data_bytes >= 0) data = std::min(data, data_bytes);
    data -= data % frame_bytes;
    const bool rf64 = data_offset == RF64_HEADER_BYTES;
    if (!rf64) {
        data = std::min<int64_t>(data, WAVE_FULL_DATA_BYTES);
        data -= data % frame_bytes;
    }
    if (::ftruncate(fd, static_cast<off_t>(data_offset + data)) != 0) return;
    if (data % 2 != 0) {
        const uint8_t pad = 0;
        if (!WriteAllAt(fd, &pad, 1, static_cast<off_t>(data_offset + data))) return;
    }
    if (rf64) {
        uint8_t sizes[24];
        PutU64LE(sizes, static_cast<uint64_t>(RF64_HEADER_BYTES - 8 + data + (data & 1)));
        PutU64LE(sizes + 8, static_cast<uint64_t>(data));
        PutU64LE(sizes + 16, static_cast<uint64_t>(data / frame_bytes));
        (void)WriteAllAt(fd, sizes, sizeof sizes, 20);
        return;
    }
    uint8_t riff_size[4];
    uint8_t data_size[4];
    PutU32LE(riff_size, static_cast<uint32_t>(data + 36));
    PutU32LE(data_size, static_cast<uint32_t>(data));
    if (!WriteAllAt(fd, riff_size, 4, 4)) return;
    (void)WriteAllAt(fd, data_size, 4, static_cast<off_t>(data_offset - 4));
}

void AbandonWaveFile(WAVE_STREAM* stream, const char* path)
{
    if (stream && stream->file) {
        std::fclose(stream->file);
        stream->file = nullptr;
    }
    if (path) std::remove(path);
}

bool StreamWrite(WAVE_STREAM* stream, int32_t offset_bytes, const uint8_t* buffer, int32_t count)
{
    if (!stream || !stream->file || !buffer || count < 0) return false;
    if (!SeekWaveStream(stream, offset_bytes)) return false;
    const int64_t limit =
        std::min(static_cast<int64_t>(stream->frame_bytes) * stream->frame_count, stream->data_bytes);
    // Negative offsets would land in the header; both ends are kept inside the data.
    if (offset_bytes < 0 || static_cast<int64_t>(offset_bytes) + count > limit) return true;
    if (count == 0) return true;

    // A write may follow a read only after a positioning call; the flush makes a refused write
    // show here rather than at some later call.
    const size_t n = static_cast<size_t>(count);
    if (std::fseek(stream->file, 0, SEEK_CUR) != 0 || std::fwrite(buffer, 1, n, stream->file) != n ||
        std::fflush(stream->file) != 0) {
        stream->failed = true;
        std::clearerr(stream->file);
        std::fseek(stream->file, static_cast<long>(stream->data_offset + offset_bytes), SEEK_SET);
        return false;
    }
    stream->position = offset_bytes + count;
    return true;
}
