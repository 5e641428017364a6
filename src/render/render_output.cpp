/*
 * Writes rendered frames to disk through one of two back ends behind RENDER_OUTPUT: the stream
 * functions of wave_writer.h for WAV, and a libsndfile handle for FLAC, Ogg Vorbis and MP3.
 * CreateRenderOutput checks the request, opens the file and hands the open stream or handle to the
 * object it returns. The caller then appends blocks in order and ends with Finish or Abandon.
 * Destroying an object whose file is still open abandons it, so an interrupted render does not
 * pass for a complete one.
 */
#include "render/render_output.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>
#include <vector>

#include "wave/wave_writer.h"

namespace {

std::string Lower(std::string s)
{
    // tolower is undefined for negative values, which a plain char can hold for bytes above 127,
    // such as those of UTF-8 names.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool EndsWith(const std::string& s, const char* tail)
{
    const std::string t = tail;
    // The size test comes first because s.size() - t.size() would wrap around for a string shorter
    // than the tail.
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

class WAVE_OUTPUT : public RENDER_OUTPUT {
public:
    WAVE_OUTPUT(std::string path, const WAVE_STREAM& stream) : path_(std::move(path)), stream_(stream) {}
    ~WAVE_OUTPUT() override
    {
        if (stream_.file) AbandonWaveFile(&stream_, path_.c_str());
    }
    bool Append(const uint8_t* bytes, int64_t count) override
    {
        // AppendWaveData takes int32 counts; blocks are far smaller, but a caller need not know.
        for (int64_t done = 0; done < count;) {
            // 2^30 is a multiple of 1, 2 and 4, so a cut here never splits a mono or stereo frame
            // of 8 or 16 bits.
            const int32_t n = static_cast<int32_t>(std::min<int64_t>(count - done, 1 << 30));
            if (!AppendWaveData(&stream_, bytes + done, n)) return false;
            done += n;
        }
        return true;
    }
    bool Finish() override { return FinishWaveFile(&stream_); }
    void Abandon() override { AbandonWaveFile(&stream_, path_.c_str()); }
    int fd() const override { return stream_.file ? ::fileno(stream_.file) : -1; }
    int64_t data_offset() const override { return stream_.data_offset; }

private:
    std::string path_;
    WAVE_STREAM stream_;
};

// Opens path for libsndfile to write, but only a regular file, as the WAV writer does.
int CreateRegularFd(const char* path)
{
    // Without O_TRUNC nothing is emptied before its kind is known; O_NONBLOCK keeps the open from
    // waiting on a pipe or device.
    const int fd = ::open(path, O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct stat info;
    const int flags = ::fcntl(fd, F_GETFL);
    // The order matters: S_ISREG is tested before ftruncate empties the file. Blocking mode is
    // then restored for the writes.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::ftruncate(fd, 0) != 0 || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Owns the libsndfile handle; a null file_ means closed, and written_ counts the frames taken so
// far, never above frame_count_.
class SOUND_OUTPUT : public RENDER_OUTPUT {
public:
    SOUND_OUTPUT(std::string path, SNDFILE* file, const PCM_FORMAT& format, int64_t frame_count)
        : path_(std::move(path)), file_(file), format_(format), frame_count_(frame_count)
    {
    }
    ~SOUND_OUTPUT() override
    {
        if (file_) Abandon();
    }
    bool Append(const uint8_t* bytes, int64_t count) override
    {
        const int32_t fb = FrameBytes(format_);
        // Counts are expected in whole frames: the division drops the bytes of a partial one.
        const int64_t frames = count / fb;
        // A block that would pass the promised length is refused whole, before anything is
        // written.
        if (!file_ || frames + written_ > frame_count_) return false;
        const int64_t samples = frames * format_.channels;
        // Handed over as 32-bit integers, the sample in the top bits: libsndfile 1.2.0 encodes
        // 16-bit input to MP3 wrongly (negative half-waves lost), 32-bit input exactly. 8-bit
        // data is unsigned; the encoder takes signed values.
        ints_.resize(static_cast<size_t>(samples));
        if (format_.bits_per_sample == 8) {
            // Silence, 128, becomes 0; 255 becomes 127 << 24 and 0 becomes -128 << 24. The shift
            // is done unsigned because shifting a negative value left is undefined before C++20.
            for (int64_t i = 0; i < samples; ++i)
                ints_[static_cast<size_t>(i)] = static_cast<int>(static_cast<uint32_t>(static_cast<int>(bytes[i]) - 128) << 24);
        } else {
            for (int64_t i = 0; i < samples; ++i) {
                // Low byte first, as WAV stores it: the bytes 0x00 0x80 give 0x8000, that is
                // -32768.
                const int16_t v = static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
                ints_[static_cast<size_t>(i)] = static_cast<int>(static_cast<uint32_t>(static_cast<int32_t>(v)) << 16);
            }
        }
        if (sf_writef_int(file_, ints_.data(), frames) != frames) return false;
        written_ += frames;
        return true;
    }
    bool Finish() override
    {
        if (!file_) return false;
        const int32_t fb = FrameBytes(format_);
        const std::vector<uint8_t> silence(static_cast<size_t>(fb) * 4096, SilenceByte(format_));
        // Append advances written_, which ends the loop: 10000 missing frames go out as 4096, 4096
        // and 1808.
        while (written_ < frame_count_) {
            const int64_t n = std::min<int64_t>(frame_count_ - written_, 4096);
            if (!Append(silence.data(), n * fb)) return false;
        }
        const bool closed = sf_close(file_) == 0;
        // Cleared even when closing failed, so that neither Abandon nor the destructor closes the
        // handle a second time.
        file_ = nullptr;
        return closed;
    }
    void Abandon() override
    {
        if (file_) sf_close(file_);
        file_ = nullptr;
        std::remove(path_.c_str());
    }

private:
    std::string path_;
    SNDFILE* file_;
    PCM_FORMAT format_;
    int64_t frame_count_;
    int64_t written_ = 0;
    std::vector<int> ints_;
};

}  // namespace

OUTPUT_TYPE OutputTypeOfPath(const std::string& path)
{
    // Only the end of the name counts: "a.wav.mp3" is MP3, "a.mp3.bak" is WAV.
    const std::string p = Lower(path);
    if (EndsWith(p, ".flac")) return OUTPUT_FLAC;
    if (EndsWith(p, ".ogg") || EndsWith(p, ".oga")) return OUTPUT_OGG;
    if (EndsWith(p, ".mp3")) return OUTPUT_MP3;
    return OUTPUT_WAV;
}

bool ParseOutputType(const std::string& word, OUTPUT_TYPE* type)
{
    const std::string w = Lower(word);
    // Compares with OutputTypeWord, so both directions share one spelling; a new type must join
    // this list too. *type stays untouched when no word matches.
    for (OUTPUT_TYPE t : {OUTPUT_WAV, OUTPUT_FLAC, OUTPUT_OGG, OUTPUT_MP3}) {
        if (w == OutputTypeWord(t)) {
            *type = t;
            return true;
        }
    }
    return false;
}

const char* OutputTypeWord(OUTPUT_TYPE type)
{
    switch (type) {
    case OUTPUT_FLAC: return "flac";
    case OUTPUT_OGG: return "ogg";
    case OUTPUT_MP3: return "mp3";
    default: return "wav";
    }
}

int64_t MaxOutputFramesOf(const PCM_FORMAT& format, const OUTPUT_REQUEST& request)
{
    // At least 1, so that a format with no channels or under 8 bits cannot cause a division by
    // zero below.
    const int64_t frame_bytes = std::max<int64_t>(int64_t{format.bits_per_sample / 8} * format.channels, 1);
    const int64_t counted = std::numeric_limits<int32_t>::max();
    if (request.type != OUTPUT_WAV || request.rf64) return counted;
    // With 4-byte frames the data size decides, at just under 2^30 frames; with 1-byte frames the
    // frame count limit does.
    return std::min(counted, WAVE_FULL_DATA_BYTES / frame_bytes);
}

std::unique_ptr<RENDER_OUTPUT> CreateRenderOutput(const char* path, const PCM_FORMAT& format, int64_t frame_count,
                                                  const OUTPUT_REQUEST& request)
{
    // Tested before the path is opened, so a refused length leaves an existing file as it was.
    if (!path || frame_count < 0 || frame_count > MaxOutputFramesOf(format, request)) return nullptr;
    if (request.type == OUTPUT_WAV) {
        WAVE_STREAM stream;
        stream.format = format;
        stream.frame_bytes = FrameBytes(format);
        stream.frame_count = static_cast<int32_t>(std::min<int64_t>(frame_count, INT32_MAX));
        if (!BeginLongWaveFile(path, &stream, frame_count, request.rf64)) return nullptr;
        return std::make_unique<WAVE_OUTPUT>(path, stream);
    }
    if (format.channels < 1 || format.channels > 2 || (format.bits_per_sample != 8 && format.bits_per_sample != 16))
        return nullptr;
    // 8-bit frames are refused here, not converted: the caller has to mix at 16 bits for a lossy
    // type.
    if (IsLossy(request.type) && format.bits_per_sample != 16) return nullptr;
    SF_INFO info{};
    info.samplerate = static_cast<int>(format.sample_rate);
    info.channels = format.channels;
    switch (request.type) {
    case OUTPUT_FLAC: info.format = SF_FORMAT_FLAC | (format.bits_per_sample == 8 ? SF_FORMAT_PCM_S8 : SF_FORMAT_PCM_16); break;
    case OUTPUT_OGG: info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS; break;
    default: info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III; break;
    }
    const int fd = CreateRegularFd(path);
    if (fd < 0) return nullptr;
    // SF_TRUE hands the descriptor over: sf_close closes it along with the handle.
    SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (!file) {
        ::close(fd);
        std::remove(path);
        return nullptr;
    }
    if (IsLossy(request.type)) {
        if (request.type == OUTPUT_MP3) {
            // Selects variable rate so that the quality set below applies to MP3; both commands go
            // out before the first frame.
            int mode = SF_BITRATE_MODE_VARIABLE;
            sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
        }
        // Clamped, then scaled to 0 .. 1: 5 gives 0.5, 12 gives 1.0 and -3 gives 0.
        double quality = std::min(std::max(request.quality, 0), 10) / 10.0;
        sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    }
    return std::make_unique<SOUND_OUTPUT>(path, file, format, frame_count);
}
