#include "wave/wave_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "wave/riff.h"

namespace {

// An open file, closed on every way out of a reader.
class FileCloser {
public:
    explicit FileCloser(std::FILE* file) : file_(file) {}
    ~FileCloser()
    {
        if (file_) std::fclose(file_);
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;
    std::FILE* get() const { return file_; }
    std::FILE* release()
    {
        std::FILE* f = file_;
        file_ = nullptr;
        return f;
    }

private:
    std::FILE* file_;
};

int64_t ClampToData(int64_t offset, int64_t data_bytes)
{
    return std::min(std::max<int64_t>(offset, 0), data_bytes);
}

// Copies bytes [from, from + count) of the data into out; returns false on a read error.
bool ReadDataBytes(std::FILE* file, const WAVE_LAYOUT& layout, int64_t from, uint8_t* out, int64_t count)
{
    if (std::fseek(file, static_cast<long>(layout.data_offset + from), SEEK_SET) != 0) return false;
    return std::fread(out, 1, static_cast<size_t>(count), file) == static_cast<size_t>(count);
}

// Positioned read of bytes [from, from + count) of the data, past the stream's buffer.
bool PreadDataBytes(int fd, const WAVE_LAYOUT& layout, int64_t from, uint8_t* out, int64_t count)
{
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, out + done, static_cast<size_t>(count - done),
                                  static_cast<off_t>(layout.data_offset + from + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// Points closer than a page share the pages a read of every point would bring in anyway, so
// they are read in long stretches; points further apart are read one frame each, never a
// whole buffer's worth around each.
constexpr int64_t DENSE_STRIDE_BYTES = 4096;
constexpr int64_t STRETCH_BYTES = 65536;

}  // namespace

int32_t ReadWaveInfo(const char* path, PCM_FORMAT* format)
{
    if (!path || !format) return 0;
    FileCloser file(OpenWaveFile(path, false));
    if (!file.get()) return 0;
    WAVE_LAYOUT layout;
    if (!WalkWaveFile(file.get(), &layout)) return 0;
    *format = layout.format;
    return static_cast<int32_t>(layout.data_bytes);
}

WAVE_VERDICT JudgeWaveFile(const char* path, PCM_FORMAT* format)
{
    if (!path || !*path) return WAVE_NOT_FOUND;
    errno = 0;
    FileCloser file(OpenWaveFile(path, false));
    if (!file.get()) return errno == ENOENT || errno == ENOTDIR ? WAVE_NOT_FOUND : WAVE_CANNOT_OPEN;
    WAVE_LAYOUT layout;
    if (!WalkWaveFile(file.get(), &layout)) return WAVE_NOT_WAVE;
    if (format) *format = layout.format;
    const PCM_FORMAT& f = layout.format;
    if (f.format_tag != WAVE_FORMAT_PCM && f.format_tag != WAVE_FORMAT_IEEE_FLOAT) return WAVE_COMPRESSED;
    if (f.channels != 1 && f.channels != 2) return WAVE_UNSUPPORTED_CHANNELS;
    if (!IsAcceptedFormat(f)) return WAVE_UNSUPPORTED_WIDTH;
    return WAVE_READABLE;
}

bool ReadWaveFrames(const char* path, int32_t first_frame, int32_t frame_count, uint8_t* buffer,
                    int32_t buffer_bytes, int32_t step)
{
    if (!path || !buffer || first_frame < 0 || frame_count <= 0) return false;
    FileCloser file(OpenWaveFile(path, false));
    if (!file.get()) return false;
    WAVE_LAYOUT layout;
    if (!WalkWaveFile(file.get(), &layout) || !IsAcceptedFormat(layout.format)) return false;

    const int64_t frame_size = FrameBytes(layout.format);
    const int64_t offset = first_frame * frame_size;
    if (offset >= layout.data_bytes) return true;
    const int64_t room = std::max<int32_t>(buffer_bytes, 0);

    if (step <= 1) {
        const int64_t count = std::min({frame_count * frame_size, layout.data_bytes - offset, room});
        return ReadDataBytes(file.get(), layout, offset, buffer, count);
    }

    // One frame per place, step frames apart. The last place of a buffer whose size is a
    // multiple of the frame size stays unwritten. Places whose frame lies past the data get
    // silence rather than whatever follows the "data" chunk.
    const int64_t places = (room - 1) / frame_size;
    const int64_t stride = static_cast<int64_t>(step) * frame_size;
    const uint8_t silence = SilenceByte(layout.format);
    const int fd = ::fileno(file.get());
    // On the stack: a read must not fail for want of memory where it never needed any.
    uint8_t stretch[STRETCH_BYTES];
    int64_t from = offset;
    for (int64_t k = 0; k < places;) {
        uint8_t* place = buffer + k * frame_size;
        if (from >= layout.data_bytes) {
            std::memset(place, silence, static_cast<size_t>((places - k) * frame_size));
            break;
        }
        if (stride > DENSE_STRIDE_BYTES) {
            const int64_t present = std::min(frame_size, layout.data_bytes - from);
            if (!PreadDataBytes(fd, layout, from, place, present)) return false;
            std::memset(place + present, silence, static_cast<size_t>(frame_size - present));
            ++k;
            from += stride;
            continue;
        }
        // The points of one stretch: all those whose frames begin inside the data and it.
        const int64_t fit = std::max<int64_t>((STRETCH_BYTES - frame_size) / stride + 1, 1);
        const int64_t in_data = (layout.data_bytes - from + stride - 1) / stride;
        const int64_t n = std::min({fit, places - k, in_data});
        const int64_t end = std::min(layout.data_bytes, from + (n - 1) * stride + frame_size);
        if (!PreadDataBytes(fd, layout, from, stretch, end - from)) return false;
        for (int64_t i = 0; i < n; ++i, ++k, from += stride) {
            const int64_t present = std::min(frame_size, layout.data_bytes - from);
            std::memcpy(buffer + k * frame_size, stretch + i * stride, static_cast<size_t>(present));
            std::memset(buffer + k * frame_size + present, silence, static_cast<size_t>(frame_size - present));
        }
    }
    return true;
}

bool OpenWaveStream(const char* path, WAVE_STREAM* stream)
{
    if (!path || !stream) return false;
    FileCloser file(OpenWaveFile(path, false));
    if (!file.get()) return false;
    WAVE_LAYOUT layout;
    if (!WalkWaveFile(file.get(), &layout) || !IsAcceptedFormat(layout.format)) return false;

    stream->frame_bytes = FrameBytes(layout.format);
    stream->frame_count = static_cast<int32_t>(layout.data_bytes / stream->frame_bytes);
    stream->format = layout.format;
    stream->data_offset = layout.data_offset;
    stream->data_bytes = layout.data_bytes;
    stream->position = 0;
    stream->failed = false;
    stream->file = file.release();
    return true;
}

bool SeekWaveStream(WAVE_STREAM* stream, int32_t offset_bytes)
{
    if (!stream || !stream->file) return false;
    // The file always sits at the clamped position, so only a change of that needs a seek.
    const int64_t now = ClampToData(stream->position, stream->data_bytes);
    const int64_t want = ClampToData(offset_bytes, stream->data_bytes);
    if (now != want &&
        std::fseek(stream->file, static_cast<long>(stream->data_offset + want), SEEK_SET) != 0) {
        stream->failed = true;
        return false;
    }
    stream->position = offset_bytes;
    return true;
}

bool StreamRead(WAVE_STREAM* stream, int32_t offset_bytes, uint8_t* buffer, int32_t count)
{
    if (!stream || !stream->file || !buffer || count < 0) return false;
    if (!SeekWaveStream(stream, offset_bytes)) return false;

    const int64_t end = static_cast<int64_t>(offset_bytes) + count;
    const int64_t from = ClampToData(offset_bytes, stream->data_bytes);
    const int64_t to = ClampToData(end, stream->data_bytes);
    const uint8_t silence = SilenceByte(stream->format);
    bool ok = true;
    if (from < to) {
        // from >= offset_bytes here: the data starts at or before the first byte read.
        const int64_t lead = from - offset_bytes;
        const int64_t want = to - from;
        const int64_t got =
            static_cast<int64_t>(std::fread(buffer + lead, 1, static_cast<size_t>(want), stream->file));
        ok = got == want;
        std::memset(buffer, silence, static_cast<size_t>(lead));
        std::memset(buffer + lead + got, silence, static_cast<size_t>(count - lead - got));
    } else {
        std::memset(buffer, silence, static_cast<size_t>(count));
    }
    stream->position = static_cast<int32_t>(std::min<int64_t>(end, INT32_MAX));
    if (!ok) {
        // A short read leaves the file somewhere unknown; put it back where position says.
        stream->failed = true;
        const int64_t at = ClampToData(stream->position, stream->data_bytes);
        std::fseek(stream->file, static_cast<long>(stream->data_offset + at), SEEK_SET);
        return false;
    }
    return true;
}

bool StreamReadAt(const WAVE_STREAM* stream, int64_t offset_bytes, uint8_t* buffer, int32_t count)
{
    if (!stream || !stream->file || !buffer || count < 0) return false;
    const int64_t from = std::min(std::max<int64_t>(offset_bytes, 0), stream->data_bytes);
    const int64_t to = std::min(std::max<int64_t>(offset_bytes + count, 0), stream->data_bytes);
    const uint8_t silence = SilenceByte(stream->format);
    if (from >= to) {
        std::memset(buffer, silence, static_cast<size_t>(count));
        return true;
    }
    const int64_t lead = from - offset_bytes;
    std::memset(buffer, silence, static_cast<size_t>(lead));
    std::memset(buffer + (to - offset_bytes), silence, static_cast<size_t>(offset_bytes + count - to));
    const int fd = ::fileno(stream->file);
    int64_t done = 0;
    while (from + done < to) {
        const ssize_t n = ::pread(fd, buffer + lead + done, static_cast<size_t>(to - from - done),
                                  static_cast<off_t>(stream->data_offset + from + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::memset(buffer + lead + done, silence, static_cast<size_t>(to - from - done));
            return false;
        }
        done += n;
    }
    return true;
}

bool CloseWaveStream(WAVE_STREAM* stream)
{
    if (!stream || !stream->file) return false;
    const bool closed = std::fclose(stream->file) == 0;
    stream->file = nullptr;
    if (!closed) stream->failed = true;
    return closed;
}
