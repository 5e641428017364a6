#include "wave/source_reader.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "wave/riff.h"

namespace {

// ---- Samples at 16-bit precision, by the rule of WAV sources

// A double sample: trunc(x × 32768) limited to the 16-bit range, NaN 0. For a float-coded file
// the decoder's float widens exactly, so this equals FloatSampleTo16 of that float.
inline int16_t DoubleSampleTo16(double x)
{
    const double v = std::trunc(x * 32768.0);
    if (!(v > -32768.0)) return v == v ? -32768 : 0;
    return v > 32767.0 ? 32767 : static_cast<int16_t>(v);
}

// Codings whose decoder hands out floating-point samples; every other coding gives integers,
// which libsndfile returns left-justified in 32 bits, so their top 16 bits are the sample.
bool IsFloatCoding(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_VORBIS:
    case SF_FORMAT_OPUS:
    case SF_FORMAT_MPEG_LAYER_I:
    case SF_FORMAT_MPEG_LAYER_II:
    case SF_FORMAT_MPEG_LAYER_III: return true;
    default: return false;
    }
}

// Codings where sf_seek lands on exactly the frames a decode from the start gives. Lossy
// decoders carry state across frames (seeks in Vorbis, Opus and MPEG-2 layer III files were seen
// to give other samples than a decode from the start), so they never seek.
bool SeeksExactly(int format)
{
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC) return true;
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW: return true;
    default: return false;
    }
}

// ---- BW64 through libsndfile

// BW64 is RF64 under another name (the broadcast form with its "ds64" sizes); libsndfile 1.2
// knows only the name RF64, so such a file is handed over through virtual I/O that shows its
// first four bytes as "RF64".
struct RENAMED_FILE {
    std::FILE* file = nullptr;
    int64_t length = 0;
};

sf_count_t RenamedLength(void* user) { return static_cast<RENAMED_FILE*>(user)->length; }

sf_count_t RenamedSeek(sf_count_t offset, int whence, void* user)
{
    std::FILE* f = static_cast<RENAMED_FILE*>(user)->file;
    if (fseeko(f, static_cast<off_t>(offset), whence) != 0) return -1;
    return static_cast<sf_count_t>(ftello(f));
}

sf_count_t RenamedRead(void* ptr, sf_count_t count, void* user)
{
    std::FILE* f = static_cast<RENAMED_FILE*>(user)->file;
    const int64_t at = static_cast<int64_t>(ftello(f));
    const size_t got = std::fread(ptr, 1, static_cast<size_t>(count), f);
    for (int64_t i = at; i < 4 && i - at < static_cast<int64_t>(got); ++i) static_cast<char*>(ptr)[i - at] = "RF64"[i];
    return static_cast<sf_count_t>(got);
}

sf_count_t RenamedWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t RenamedTell(void* user) { return static_cast<sf_count_t>(ftello(static_cast<RENAMED_FILE*>(user)->file)); }

bool StartsWith(const char* path, const char* id)
{
    std::FILE* f = OpenWaveFile(path, false);
    if (!f) return false;
    char head[4];
    const bool whole = std::fread(head, 1, 4, f) == 4;
    std::fclose(f);
    return whole && std::memcmp(head, id, 4) == 0;
}

// ---- One libsndfile handle, read front to back

class DECODER {
public:
    DECODER() = default;
    ~DECODER() { Close(); }
    DECODER(const DECODER&) = delete;
    DECODER& operator=(const DECODER&) = delete;

    // Opens path at frame 0; false with *error the libsndfile error number.
    bool Open(const char* path, SF_INFO* info, int* error)
    {
        Close();
        *info = SF_INFO{};
        if (StartsWith(path, "BW64")) {
            renamed_.file = OpenWaveFile(path, false);
            if (renamed_.file && fseeko(renamed_.file, 0, SEEK_END) == 0) {
                renamed_.length = static_cast<int64_t>(ftello(renamed_.file));
                std::rewind(renamed_.file);
                SF_VIRTUAL_IO io{RenamedLength, RenamedSeek, RenamedRead, RenamedWrite, RenamedTell};
                file_ = sf_open_virtual(&io, SFM_READ, info, &renamed_);
            }
        } else {
            file_ = sf_open(path, SFM_READ, info);
        }
        if (!file_) {
            *error = sf_error(nullptr);
            CloseRenamed();
            return false;
        }
        channels_ = info->channels;
        as_float_ = IsFloatCoding(info->format);
        position_ = 0;
        return true;
    }
    void Close()
    {
        if (file_) sf_close(file_);
        file_ = nullptr;
        position_ = 0;
        CloseRenamed();
    }
    bool is_open() const { return file_ != nullptr; }
    int64_t position() const { return position_; }

    bool Seek(int64_t frame)
    {
        if (!file_ || sf_seek(file_, frame, SEEK_SET) != frame) return false;
        position_ = frame;
        return true;
    }

    // Decodes the next count frames as 16-bit samples (channels interleaved); what the file
    // does not give (its end came early, a damaged stretch) is silence. The position moves on
    // by count either way, so the frames that follow keep their places.
    void Next(int64_t count, int16_t* out)
    {
        const int64_t samples = count * channels_;
        int64_t got = 0;
        if (file_) {
            if (as_float_) {
                doubles_.resize(static_cast<size_t>(samples));
                got = sf_readf_double(file_, doubles_.data(), count) * channels_;
                for (int64_t i = 0; i < got; ++i) out[i] = DoubleSampleTo16(doubles_[static_cast<size_t>(i)]);
            } else {
                ints_.resize(static_cast<size_t>(samples));
                got = sf_readf_int(file_, ints_.data(), count) * channels_;
                for (int64_t i = 0; i < got; ++i)
                    out[i] = static_cast<int16_t>(static_cast<uint32_t>(ints_[static_cast<size_t>(i)]) >> 16);
            }
        }
        std::fill(out + std::max<int64_t>(got, 0), out + samples, int16_t{0});
        position_ += count;
    }

private:
    void CloseRenamed()
    {
        if (renamed_.file) std::fclose(renamed_.file);
        renamed_ = RENAMED_FILE{};
    }

    SNDFILE* file_ = nullptr;
    RENAMED_FILE renamed_;  // the open BW64 file behind file_, when it is one
    int channels_ = 1;
    bool as_float_ = false;
    int64_t position_ = 0;
    std::vector<double> doubles_;
    std::vector<int> ints_;
};

void Put16(uint8_t* p, int16_t v)
{
    const uint16_t u = static_cast<uint16_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
}

// ---- The two readers

class WAVE_READER : public SOURCE_READER {
public:
    WAVE_READER(std::string path, const WAVE_STREAM& stream, bool keep_open)
        : path_(std::move(path)), stream_(stream)
    {
        format_ = stream.format;
        frame_count_ = stream.frame_count;
        if (!keep_open) CloseWaveStream(&stream_);
    }
    ~WAVE_READER() override
    {
        if (stream_.file) CloseWaveStream(&stream_);
    }
    bool Read(int64_t first, int64_t count, uint8_t* out) override
    {
        const int32_t fb = frame_bytes();
        const int32_t bytes = static_cast<int32_t>(count * fb);
        if (stream_.file) return StreamReadAt(&stream_, first * fb, out, bytes);
        // Opened again for this read; the file must still be the one the reader was opened on.
        WAVE_STREAM again;
        const bool ok = OpenWaveStream(path_.c_str(), &again) && again.frame_bytes == fb &&
                        again.format.bits_per_sample == format_.bits_per_sample &&
                        again.format.format_tag == format_.format_tag &&
                        StreamReadAt(&again, first * fb, out, bytes);
        if (again.file) CloseWaveStream(&again);
        if (!ok) std::memset(out, SilenceByte(format_), static_cast<size_t>(bytes));
        return ok;
    }

private:
    std::string path_;
    WAVE_STREAM stream_;
};

// A decoded source: frames decoded in chunks, kept in a bounded cache, by a few decoders that
// each move front to back, so that reads in order never seek and a clip that reads another
// stretch of the same file keeps its own decoder.
class DECODED_READER : public SOURCE_READER {
public:
    static constexpr int64_t CHUNK_FRAMES = 32768;
    // A coding that seeks exactly comes back to any stretch cheaply; one that never seeks must
    // decode from the start for each jump back, so it keeps far more (some 25 minutes of 44100 Hz
    // stereo) and a render that plays stretches of it out of order decodes it about once.
    static constexpr size_t SEEKING_CACHE_BYTES = size_t{32} << 20;
    static constexpr size_t FORWARD_CACHE_BYTES = size_t{256} << 20;
    static constexpr size_t MAX_DECODERS = 4;
    // A decoder this many chunks behind the one wanted decodes up to it rather than seeking.
    static constexpr int64_t DECODE_AHEAD_CHUNKS = 8;

    DECODED_READER(std::string path, const SOURCE_INFO& info, int coding)
        : path_(std::move(path)), exact_seek_(SeeksExactly(coding))
    {
        format_ = info.format;
        frame_count_ = info.frame_count;
        decoded_ = true;
        channels_ = format_.channels;
    }

    bool Read(int64_t first, int64_t count, uint8_t* out) override
    {
        const int32_t fb = frame_bytes();
        std::memset(out, 0, static_cast<size_t>(count * fb));
        const int64_t from = std::max<int64_t>(first, 0);
        const int64_t to = std::min(first + count, frame_count_);
        std::lock_guard<std::mutex> hold(lock_);
        for (int64_t f = from; f < to;) {
            const int64_t k = f / CHUNK_FRAMES;
            const std::vector<int16_t>* chunk = Chunk(k);
            if (!chunk) return false;
            const int64_t in_chunk = f - k * CHUNK_FRAMES;
            const int64_t n = std::min(to - f, CHUNK_FRAMES - in_chunk);
            const int16_t* src = chunk->data() + in_chunk * channels_;
            uint8_t* dst = out + (f - first) * fb;
            for (int64_t i = 0; i < n * channels_; ++i) Put16(dst + 2 * i, src[i]);
            f += n;
        }
        return true;
    }

private:
    struct CHUNK {
        std::vector<int16_t> samples;
        uint64_t used = 0;
    };
    struct SLOT {
        std::unique_ptr<DECODER> decoder = std::make_unique<DECODER>();
        uint64_t used = 0;
    };

    const std::vector<int16_t>* Chunk(int64_t k)
    {
        auto hit = cache_.find(k);
        if (hit != cache_.end()) {
            hit->second.used = ++clock_;
            return &hit->second.samples;
        }
        const int64_t start = k * CHUNK_FRAMES;
        SLOT* slot = PickDecoder(start);
        if (!slot) return nullptr;
        slot->used = ++clock_;
        DECODER& d = *slot->decoder;
        const std::vector<int16_t>* made = nullptr;
        while (d.position() <= start) {
            const int64_t at = d.position() / CHUNK_FRAMES;
            CHUNK& c = Insert(at);
            d.Next(CHUNK_FRAMES, c.samples.data());
            made = &c.samples;
        }
        return made;
    }

    // The decoder to bring to frame start: the nearest one at or before it, else one moved
    // there (a seek where that is exact, else a decoder opened again from the start).
    SLOT* PickDecoder(int64_t start)
    {
        SLOT* best = nullptr;
        for (SLOT& s : decoders_) {
            const int64_t p = s.decoder->position();
            if (!s.decoder->is_open() || p > start) continue;
            if (exact_seek_ && start - p > DECODE_AHEAD_CHUNKS * CHUNK_FRAMES) continue;
            if (!best || p > best->decoder->position()) best = &s;
        }
        if (best) return best;
        SLOT* slot = nullptr;
        if (decoders_.size() < MAX_DECODERS) {
            decoders_.emplace_back();
            slot = &decoders_.back();
        } else {
            slot = &*std::min_element(decoders_.begin(), decoders_.end(),
                                      [](const SLOT& a, const SLOT& b) { return a.used < b.used; });
        }
        SF_INFO info;
        int error = 0;
        if (!slot->decoder->Open(path_.c_str(), &info, &error) || info.channels != channels_) {
            slot->decoder->Close();
            return nullptr;
        }
        if (exact_seek_ && start > 0 && !slot->decoder->Seek(start)) {
            // Decoded from the start after all.
            if (!slot->decoder->Open(path_.c_str(), &info, &error)) return nullptr;
        }
        return slot;
    }

    CHUNK& Insert(int64_t k)
    {
        const size_t chunk_bytes = static_cast<size_t>(CHUNK_FRAMES * channels_) * sizeof(int16_t);
        const size_t budget = exact_seek_ ? SEEKING_CACHE_BYTES : FORWARD_CACHE_BYTES;
        while (!cache_.empty() && (cache_.size() + 1) * chunk_bytes > budget) {
            auto oldest = std::min_element(cache_.begin(), cache_.end(),
                                           [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
            cache_.erase(oldest);
        }
        CHUNK& c = cache_[k];
        c.samples.resize(static_cast<size_t>(CHUNK_FRAMES * channels_));
        c.used = ++clock_;
        return c;
    }

    std::string path_;
    bool exact_seek_;
    int channels_ = 1;
    std::mutex lock_;
    std::vector<SLOT> decoders_;
    std::unordered_map<int64_t, CHUNK> cache_;
    uint64_t clock_ = 0;
};

// Whether the file begins as a RIFF "WAVE" file: such files are ours to read.
bool LooksLikeWave(const char* path)
{
    std::FILE* f = OpenWaveFile(path, false);
    if (!f) return false;
    uint8_t head[RIFF_HEADER_BYTES];
    const bool whole = std::fread(head, 1, sizeof head, f) == sizeof head;
    std::fclose(f);
    return whole && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0;
}

// Judges a file through libsndfile; *coding gets its format word.
SOURCE_INFO JudgeDecoded(const char* path, int* coding)
{
    SOURCE_INFO info;
    info.decoded = true;
    DECODER decoder;
    SF_INFO sf;
    int error = 0;
    if (!decoder.Open(path, &sf, &error)) {
        info.verdict = WAVE_DECODER_REFUSED;
        // The file opened for us a moment ago. libsndfile's other numbers are its inner ones:
        // "does not exist" of a file whose name promises MP3 but whose bytes are none, say,
        // which is a file it does not recognise.
        if (error != SF_ERR_MALFORMED_FILE && error != SF_ERR_UNSUPPORTED_ENCODING) error = SF_ERR_UNRECOGNISED_FORMAT;
        info.decoder_error = error;
        info.reason = sf_error_number(error);
        return info;
    }
    *coding = sf.format;
    info.format.format_tag = WAVE_FORMAT_PCM;
    info.format.channels = static_cast<uint16_t>(std::clamp(sf.channels, 0, 65535));
    info.format.sample_rate = static_cast<uint32_t>(std::max(sf.samplerate, 0));
    info.format.bits_per_sample = 16;
    info.format.block_align = static_cast<uint16_t>(2 * info.format.channels);
    info.format.avg_bytes_per_sec = info.format.sample_rate * info.format.block_align;
    info.frame_count = std::max<int64_t>(sf.frames, 0);
    if (sf.channels != 1 && sf.channels != 2)
        info.verdict = WAVE_UNSUPPORTED_CHANNELS;
    else if (sf.samplerate <= 0 || static_cast<uint32_t>(sf.samplerate) > SOURCE_MAX_RATE)
        info.verdict = WAVE_UNSUPPORTED_RATE;
    else if (info.frame_count > std::numeric_limits<int32_t>::max())
        info.verdict = WAVE_TOO_LONG;
    else
        info.verdict = WAVE_READABLE;
    return info;
}

SOURCE_INFO Judge(const char* path, int* coding)
{
    SOURCE_INFO info;
    info.verdict = JudgeWaveFile(path, &info.format);
    if (info.verdict == WAVE_NOT_FOUND || info.verdict == WAVE_CANNOT_OPEN) return info;
    if (info.verdict == WAVE_READABLE) {
        WAVE_STREAM stream;
        if (!OpenWaveStream(path, &stream)) {
            info.verdict = WAVE_CANNOT_OPEN;
            return info;
        }
        info.frame_count = stream.frame_count;
        const bool cut = stream.data_bytes >= WAVE_MAX_DATA_BYTES;
        CloseWaveStream(&stream);
        // Our reader addresses 2 GiB of samples; a WAV file with more (renders may fill the
        // format's 4 GiB) is read whole through libsndfile, whose frames are the same values.
        if (cut) {
            int wide = 0;
            SOURCE_INFO whole = JudgeDecoded(path, &wide);
            if (whole.verdict == WAVE_READABLE && whole.frame_count > info.frame_count) {
                *coding = wide;
                return whole;
            }
        }
        return info;
    }
    // A RIFF WAVE file is ours alone, read or refused as it always was.
    if (LooksLikeWave(path)) return info;
    return JudgeDecoded(path, coding);
}

}  // namespace

SOURCE_INFO JudgeSourceFile(const char* path)
{
    int coding = 0;
    return Judge(path, &coding);
}

std::unique_ptr<SOURCE_READER> OpenSourceReader(const char* path, bool keep_open)
{
    if (!path) return nullptr;
    int coding = 0;
    const SOURCE_INFO info = Judge(path, &coding);
    if (info.verdict != WAVE_READABLE) return nullptr;
    if (info.decoded) return std::make_unique<DECODED_READER>(path, info, coding);
    WAVE_STREAM stream;
    if (!OpenWaveStream(path, &stream)) return nullptr;
    return std::make_unique<WAVE_READER>(path, stream, keep_open);
}

bool ReadSourceFrames(const char* path, int32_t first_frame, int32_t frame_count, uint8_t* buffer,
                      int32_t buffer_bytes, int32_t step)
{
    if (!path || !buffer || first_frame < 0 || frame_count <= 0) return false;
    int coding = 0;
    const SOURCE_INFO info = Judge(path, &coding);
    if (info.verdict != WAVE_READABLE) return false;
    if (!info.decoded) return ReadWaveFrames(path, first_frame, frame_count, buffer, buffer_bytes, step);

    DECODER decoder;
    SF_INFO sf;
    int error = 0;
    if (!decoder.Open(path, &sf, &error) || sf.channels != info.format.channels) return false;
    const int64_t channels = info.format.channels;
    const int64_t frame_size = 2 * channels;
    const int64_t total = info.frame_count;
    if (first_frame >= total) return true;
    const int64_t room = std::max<int32_t>(buffer_bytes, 0);

    // Decoded front to back in pieces; a decoder is read in order, never asked to seek.
    constexpr int64_t PIECE = 16384;
    std::vector<int16_t> piece(static_cast<size_t>(PIECE * channels));
    int64_t piece_first = 0;
    int64_t piece_frames = 0;
    auto frame_at = [&](int64_t f) -> const int16_t* {
        while (f >= piece_first + piece_frames) {
            piece_first += piece_frames;
            piece_frames = std::min(PIECE, total - piece_first);
            decoder.Next(piece_frames, piece.data());
        }
        return piece.data() + (f - piece_first) * channels;
    };
    auto put = [&](uint8_t* place, int64_t f) {
        const int16_t* s = frame_at(f);
        Put16(place, s[0]);
        if (channels == 2) Put16(place + 2, s[1]);
    };

    if (step <= 1) {
        const int64_t bytes = std::min({int64_t{frame_count} * frame_size, (total - first_frame) * frame_size, room});
        const int64_t whole = bytes / frame_size;
        for (int64_t i = 0; i < whole; ++i) put(buffer + i * frame_size, first_frame + i);
        if (bytes > whole * frame_size) {
            uint8_t frame[4];
            put(frame, first_frame + whole);
            std::memcpy(buffer + whole * frame_size, frame, static_cast<size_t>(bytes - whole * frame_size));
        }
        return true;
    }
    const int64_t places = (room - 1) / frame_size;
    for (int64_t k = 0; k < places; ++k) {
        const int64_t f = first_frame + k * int64_t{step};
        uint8_t* place = buffer + k * frame_size;
        if (f >= total) {
            std::memset(place, 0, static_cast<size_t>((places - k) * frame_size));
            break;
        }
        put(place, f);
    }
    return true;
}
