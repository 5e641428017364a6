#include "project/project_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "model/file_save.h"
#include "model/text_codec.h"
#include "model/track_data.h"
#include "wave/byte_order.h"
#include "wave/pcm_format.h"

namespace {

constexpr int64_t SELECTION_BYTES = 5 * 4;
constexpr int64_t COUNT_BYTES = 4;
// The three master_volume doubles. EncodeProject loops over the array itself, so an array of
// another length would fail its final size check.
constexpr int64_t MASTER_BYTES = 3 * 8;
// Both views, the selection block and the slot count.
constexpr int64_t HEAD_BYTES = 2 * VIEW_SCALE_BYTES + SELECTION_BYTES + COUNT_BYTES;

// Stores fields one after another, little-endian, into room the caller has already made.
class FieldWriter {
public:
    explicit FieldWriter(uint8_t* at) : p_(at) {}

    void I32(int32_t v) { PutI32LE(Take(4), v); }
    void U16(uint16_t v) { PutU16LE(Take(2), v); }
    void U32(uint32_t v) { PutU32LE(Take(4), v); }
    void U8(uint8_t v) { *Take(1) = v; }
    void F64(double v) { PutF64LE(Take(8), v); }
    void Bytes(const uint8_t* p, size_t n)
    {
        std::memcpy(p_, p, n);
        p_ += n;
    }
    uint8_t* Take(size_t n)
    {
        uint8_t* at = p_;
        p_ += n;
        return at;
    }
    uint8_t* at() const { return p_; }

private:
    uint8_t* p_;
};

// Takes fields one after another from a record already known to be whole.
class FieldReader {
public:
    explicit FieldReader(const uint8_t* bytes) : p_(bytes) {}

    int32_t I32() { return GetI32LE(Take(4)); }
    uint16_t U16() { return GetU16LE(Take(2)); }
    uint32_t U32() { return GetU32LE(Take(4)); }
    uint8_t U8() { return *Take(1); }
    double F64() { return GetF64LE(Take(8)); }
    // Returns the current position and steps past n bytes. The reader holds no end, so the caller
    // must supply a buffer that covers all the fields taken; the result points into that buffer
    // and lives only as long as it does.
    const uint8_t* Take(size_t n)
    {
        const uint8_t* at = p_;
        p_ += n;
        return at;
    }

private:
    const uint8_t* p_;
};

// Makes room for n more bytes at the end of *out and gives where they start.
uint8_t* Grow(std::vector<uint8_t>* out, size_t n)
{
    const size_t at = out->size();
    out->resize(at + n);
    return out->data() + at;
}

// Writes every point slot, not just the first count of them, so that a curve has the same size
// whatever its count: 164 bytes, half of what a 356-byte clip record has left after its 28 other
// bytes.
void PutCurve(FieldWriter& w, const VOLUME_CURVE& curve)
{
    w.I32(curve.count);
    for (const CURVE_POINT& point : curve.points) {
        w.I32(point.pos);
        w.I32(point.level);
    }
}

VOLUME_CURVE GetCurve(FieldReader& r)
{
    VOLUME_CURVE curve;
    curve.count = r.I32();
    for (CURVE_POINT& point : curve.points) {
        point.pos = r.I32();
        point.level = r.I32();
    }
    return curve;
}

// Whole-file size the records of model take, from the record sizes alone.
int64_t ProjectBytes(const TRACK_DATA_CLASS& model)
{
    // Computed in 64 bits so that large counts cannot overflow. One source and one track with two
    // clips take HEAD_BYTES + 296 + 24 + 4 + 38 + 2 * 356, that is HEAD_BYTES + 1074.
    int64_t total = HEAD_BYTES + int64_t{WAVE_ENTRY_BYTES} * model.source_count() + MASTER_BYTES +
                    COUNT_BYTES;
    for (const TRACK_ENTRY& track : model.tracks)
        total += TRACK_ENTRY_BYTES + int64_t{CLIP_ENTRY_BYTES} * track.clip_count();
    return total;
}

// Cutting the path, or letting a NUL cut it on reading, would point the slot at another file.
bool StoredPathFits(const std::string& stored)
{
    return stored.size() <= static_cast<size_t>(PATH_BYTES - 1) && stored.find('\0') == std::string::npos;
}

// A path whose stored bytes would read back as another (bytes that are no UTF-8 text, such as
// Latin-1 names unpacked from an archive) would come back as a file that is not there.
bool StoredPathReadsBack(const std::string& path, const std::string& stored)
{
    return DecodeStoredText(stored) == path;
}

bool PathFits(const std::string& path)
{
    const std::string stored = EncodeStoredText(path);
    return StoredPathFits(stored) && StoredPathReadsBack(path, stored);
}

// Each stores exactly its record's bytes at w.
bool StoreWaveEntry(FieldWriter& w, const WAVE_ENTRY& entry)
{
    const std::string stored = EncodeStoredText(entry.path);
    if (!StoredPathFits(stored) || !StoredPathReadsBack(entry.path, stored)) return false;
    uint8_t* path = w.Take(PATH_BYTES);
    std::memcpy(path, stored.data(), stored.size());
    std::memset(path + stored.size(), 0, PATH_BYTES - stored.size());
    PutPcmFormat(w.Take(PCM_FORMAT_BYTES), entry.format);
    w.I32(entry.frame_count);
    w.I32(entry.length_ms);
    w.I32(entry.overview_step);
    w.I32(entry.overview_size);
    w.U32(0);  // the overview's address in memory
    return true;
}

void StoreTrackEntry(FieldWriter& w, const TRACK_ENTRY& track)
{
    w.I32(track.end_ms);
    w.I32(track.clip_count());
    w.U32(0);  // the clip array's address in memory
    for (double v : track.volume) w.F64(v);
    w.U8(track.swap);
    w.U8(track.mute);
}

void StoreClipEntry(FieldWriter& w, const CLIP_ENTRY& clip)
{
    PutCurve(w, clip.curve[0]);
    PutCurve(w, clip.curve[1]);
    w.F64(clip.reserved);
    w.I32(clip.pos_ms);
    w.I32(clip.end_ms);
    w.I32(clip.source);
    w.I32(clip.first_frame);
    w.U32(clip.length);
}

// Lays the file out a buffer at a time, records in file order, so that a project of any size is
// written through one small buffer that stays in the cache.
class ProjectEncoder {
public:
    ProjectEncoder(const TRACK_DATA_CLASS& model, const VIEW_SCALE& output_view, const VIEW_SCALE& input_view)
        : model_(model), output_view_(output_view), input_view_(input_view)
    {
    }

    // False when the counts or a source path do not fit their fields: checked before any file
    // is touched.
    bool Fits() const
    {
        if (model_.sources.size() > INT32_MAX || model_.tracks.size() > INT32_MAX) return false;
        for (const TRACK_ENTRY& track : model_.tracks)
            if (track.clips.size() > INT32_MAX) return false;
        for (const WAVE_ENTRY& entry : model_.sources)
            if (!PathFits(entry.path)) return false;
        return true;
    }

    // The next piece of the file: *length 0 after the last. False for a path that cannot be
    // stored, or when the pieces did not add up to the size the records take.
    bool Next(const void** piece, size_t* length)
    {
        FieldWriter w(buffer_.get());
        const uint8_t* const begin = buffer_.get();
        const auto room = [&](size_t n) { return static_cast<size_t>(w.at() - begin) + n <= BUFFER_BYTES; };
        if (!head_done_) {
            PutViewScale(w.Take(VIEW_SCALE_BYTES), output_view_);
            PutViewScale(w.Take(VIEW_SCALE_BYTES), input_view_);
            w.I32(model_.sel_track);
            w.I32(model_.sel_clip);
            w.I32(model_.sel_source);
            w.I32(model_.sel_first);
            w.I32(model_.sel_count);
            w.I32(model_.source_count());
            head_done_ = true;
        }
        for (; slot_ < model_.sources.size() && room(WAVE_ENTRY_BYTES); ++slot_)
            if (!StoreWaveEntry(w, model_.sources[slot_])) return false;
        if (slot_ == model_.sources.size() && !middle_done_ && room(MASTER_BYTES + COUNT_BYTES)) {
            for (double v : model_.master_volume) w.F64(v);
            w.I32(model_.track_count());
            middle_done_ = true;
        }
        while (middle_done_ && track_ < model_.tracks.size()) {
            const TRACK_ENTRY& track = model_.tracks[track_];
            if (clip_ == 0 && !track_head_done_) {
                if (!room(TRACK_ENTRY_BYTES)) break;
                StoreTrackEntry(w, track);
                track_head_done_ = true;
            }
            const size_t fit = (BUFFER_BYTES - static_cast<size_t>(w.at() - begin)) / CLIP_ENTRY_BYTES;
            const size_t end = std::min(track.clips.size(), clip_ + fit);
            for (; clip_ < end; ++clip_) StoreClipEntry(w, track.clips[clip_]);
            if (clip_ < track.clips.size()) break;
            ++track_;
            clip_ = 0;
            track_head_done_ = false;
        }
        *piece = begin;
        *length = static_cast<size_t>(w.at() - begin);
        written_ += static_cast<int64_t>(*length);
        // A record writer that drifted from its size would shift every later record.
        return *length > 0 || written_ == ProjectBytes(model_);
    }

private:
    static constexpr size_t BUFFER_BYTES = size_t(1) << 20;

    const TRACK_DATA_CLASS& model_;
    const VIEW_SCALE& output_view_;
    const VIEW_SCALE& input_view_;
    std::unique_ptr<uint8_t[]> buffer_{new uint8_t[BUFFER_BYTES]};
    bool head_done_ = false;
    size_t slot_ = 0;
    bool middle_done_ = false;
    size_t track_ = 0;
    size_t clip_ = 0;
    bool track_head_done_ = false;
    int64_t written_ = 0;
};

// Reads a regular file front to back in long stretches, handing out its bytes a record at a time
// straight from the buffer, and knowing how many bytes are left.
class ProjectInput {
public:
    // False for a missing file, one that cannot be opened, or anything but a regular file
    // (a folder, a pipe, a device).
    bool Open(const char* path)
    {
        // Non-blocking so that a named pipe is refused instead of waited on.
        fd_ = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) return false;
        struct stat info;
        if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return false;
        remaining_ = info.st_size;
        // Stretches small enough to stay in the cache while they are parsed, long enough that
        // the calls cost nothing beside the copying.
        const int64_t room = std::min<int64_t>(std::max<int64_t>(remaining_, 1), STRETCH_BYTES);
        buffer_.reset(new uint8_t[static_cast<size_t>(room)]);
        capacity_ = static_cast<size_t>(room);
        return true;
    }
    ~ProjectInput()
    {
        if (fd_ >= 0) ::close(fd_);
    }

    // Bytes of the file not yet handed out.
    int64_t remaining() const { return remaining_; }

    // The next n bytes of the file, valid until the next call; null when the file ends first.
    const uint8_t* Take(size_t n)
    {
        if (static_cast<int64_t>(n) > remaining_ || n > capacity_) return nullptr;
        if (end_ - at_ < n && !Fill(n)) return nullptr;
        const uint8_t* p = buffer_.get() + at_;
        at_ += n;
        remaining_ -= static_cast<int64_t>(n);
        return p;
    }

private:
    static constexpr int64_t STRETCH_BYTES = int64_t(1) << 20;

    // Moves what is left to the front and reads until at least n bytes are held or the buffer is
    // full.
    bool Fill(size_t n)
    {
        const size_t left = end_ - at_;
        if (left > 0) std::memmove(buffer_.get(), buffer_.get() + at_, left);
        at_ = 0;
        end_ = left;
        while (end_ < n) {
            const ssize_t got = ::read(fd_, buffer_.get() + end_, capacity_ - end_);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            end_ += static_cast<size_t>(got);
        }
        return true;
    }

    int fd_ = -1;
    int64_t remaining_ = 0;
    std::unique_ptr<uint8_t[]> buffer_;
    size_t capacity_ = 0;
    size_t at_ = 0;
    size_t end_ = 0;
};

// Parses the whole file into *fresh and the two views; every count is checked against the bytes
// the file still holds before anything is allocated for it.
bool ParseProject(ProjectInput& in, TRACK_DATA_CLASS* fresh, VIEW_SCALE* output_view,
                  VIEW_SCALE* input_view)
{
    const uint8_t* head = in.Take(HEAD_BYTES);
    if (!head) return false;
    *output_view = GetViewScale(head);
    *input_view = GetViewScale(head + VIEW_SCALE_BYTES);
    FieldReader r(head + 2 * VIEW_SCALE_BYTES);
    fresh->sel_track = r.I32();
    fresh->sel_clip = r.I32();
    fresh->sel_source = r.I32();
    fresh->sel_first = r.I32();
    fresh->sel_count = r.I32();
    const int32_t source_count = r.I32();
    if (source_count < 0 ||
        int64_t{WAVE_ENTRY_BYTES} * source_count + MASTER_BYTES + COUNT_BYTES > in.remaining())
        return false;

    fresh->sources.resize(static_cast<size_t>(source_count));
    for (WAVE_ENTRY& entry : fresh->sources) {
        const uint8_t* record = in.Take(WAVE_ENTRY_BYTES);
        if (!record || !GetWaveEntry(record, &entry)) return false;
    }

    const uint8_t* middle = in.Take(MASTER_BYTES + COUNT_BYTES);
    if (!middle) return false;
    FieldReader m(middle);
    for (double& v : fresh->master_volume) v = m.F64();
    const int32_t track_count = m.I32();
    if (track_count < 0 || int64_t{TRACK_ENTRY_BYTES} * track_count > in.remaining()) return false;

    fresh->tracks.resize(static_cast<size_t>(track_count));
    int64_t tracks_left = track_count;
    for (TRACK_ENTRY& track : fresh->tracks) {
        const uint8_t* record = in.Take(TRACK_ENTRY_BYTES);
        if (!record) return false;
        int32_t clip_count = 0;
        GetTrackEntry(record, &track, &clip_count);
        --tracks_left;
        if (clip_count < 0 ||
            int64_t{CLIP_ENTRY_BYTES} * clip_count + int64_t{TRACK_ENTRY_BYTES} * tracks_left >
                in.remaining())
            return false;
        std::vector<CLIP_ENTRY> clips(static_cast<size_t>(clip_count));
        for (CLIP_ENTRY& clip : clips) {
            const uint8_t* bytes = in.Take(CLIP_ENTRY_BYTES);
            if (!bytes) return false;
            clip = GetClipEntry(bytes);
        }
        track.clips = std::move(clips);
    }
    return true;
}

bool LoadProject(const char* path, TRACK_DATA_CLASS* model, VIEW_SCALE* output_view,
                 VIEW_SCALE* input_view)
{
    ProjectInput in;
    if (!in.Open(path)) return false;

    TRACK_DATA_CLASS fresh;
    // The file holds none of these three settings, so they are carried over from the live model
    // before the overviews are rebuilt.
    fresh.display_interval_ms = model->display_interval_ms;
    fresh.overview_limit_bytes = model->overview_limit_bytes;
    fresh.defer_overviews = model->defer_overviews;
    VIEW_SCALE fresh_output;
    VIEW_SCALE fresh_input;
    if (!ParseProject(in, &fresh, &fresh_output, &fresh_input)) return false;

    // Overviews come from the sources as they are now and under today's settings; the stored
    // format and lengths are kept as saved.
    for (int32_t slot = 0; slot < fresh.source_count(); ++slot) {
        // The stored size describes an overview whose data is not in the file, so it is reset
        // before the rebuild.
        fresh.sources[slot].overview_size = 0;
        fresh.sources[slot].overview.clear();
        fresh.RebuildOverview(slot);
    }

    *model = std::move(fresh);
    *output_view = fresh_output;
    *input_view = fresh_input;
    return true;
}

}  // namespace

bool PutWaveEntry(std::vector<uint8_t>* out, const WAVE_ENTRY& entry)
{
    if (!out) return false;
    const size_t size = out->size();
    FieldWriter w(Grow(out, WAVE_ENTRY_BYTES));
    if (StoreWaveEntry(w, entry)) return true;
    out->resize(size);
    return false;
}

bool GetWaveEntry(const uint8_t* bytes, WAVE_ENTRY* entry)
{
    if (!bytes || !entry) return false;
    FieldReader r(bytes);
    const uint8_t* path = r.Take(PATH_BYTES);
    const void* end = std::memchr(path, 0, PATH_BYTES);
    // Without a terminator within the field, the path's end is unknown and the record is refused.
    if (!end) return false;
    const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - path);

    // Built aside, so that *entry stays as it was if decoding the path throws.
    WAVE_ENTRY read;
    read.path = DecodeStoredText(std::string(reinterpret_cast<const char*>(path), length));
    read.format = GetPcmFormat(r.Take(PCM_FORMAT_BYTES));
    read.frame_count = r.I32();
    read.length_ms = r.I32();
    read.overview_step = r.I32();
    read.overview_size = r.I32();
    r.Take(4);  // the overview's address when saved
    *entry = std::move(read);
    return true;
}

void PutTrackEntry(std::vector<uint8_t>* out, const TRACK_ENTRY& track)
{
    if (!out) return;
    FieldWriter w(Grow(out, TRACK_ENTRY_BYTES));
    StoreTrackEntry(w, track);
}

void GetTrackEntry(const uint8_t* bytes, TRACK_ENTRY* track, int32_t* clip_count)
{
    // With a null argument nothing is written, so *clip_count keeps the caller's value;
    // ParseProject starts it at 0.
    if (!bytes || !track || !clip_count) return;
    FieldReader r(bytes);
    track->end_ms = r.I32();
    *clip_count = r.I32();
    r.Take(4);  // the clip array's address when saved
    for (double& v : track->volume) v = r.F64();
    track->swap = r.U8();
    track->mute = r.U8();
}

void PutClipEntry(std::vector<uint8_t>* out, const CLIP_ENTRY& clip)
{
    if (!out) return;
    FieldWriter w(Grow(out, CLIP_ENTRY_BYTES));
    StoreClipEntry(w, clip);
}

CLIP_ENTRY GetClipEntry(const uint8_t* bytes)
{
    CLIP_ENTRY clip;
    // Null bytes give a default-constructed clip.
    if (!bytes) return clip;
    FieldReader r(bytes);
    clip.curve[0] = GetCurve(r);
    clip.curve[1] = GetCurve(r);
    clip.reserved = r.F64();
    clip.pos_ms = r.I32();
    clip.end_ms = r.I32();
    clip.source = r.I32();
    clip.first_frame = r.I32();
    clip.length = r.U32();
    return clip;
}

bool WriteProject(const char* path, const TRACK_DATA_CLASS& model, const VIEW_SCALE& output_view,
                  const VIEW_SCALE& input_view)
{
    if (!path || !*path) return false;
    try {
        ProjectEncoder encoder(model, output_view, input_view);
        if (!encoder.Fits()) return false;
        return SaveWholeFileInPieces(
            path,
            [&](const void** piece, size_t* length) {
                try {
                    return encoder.Next(piece, length);
                } catch (const std::bad_alloc&) {
                    errno = ENOMEM;
                    return false;
                }
            },
            0666);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool EncodeProject(const TRACK_DATA_CLASS& model, const VIEW_SCALE& output_view, const VIEW_SCALE& input_view,
                   std::vector<uint8_t>* bytes)
{
    if (!bytes) return false;
    try {
        ProjectEncoder encoder(model, output_view, input_view);
        if (!encoder.Fits()) return false;
        std::vector<uint8_t> all;
        all.reserve(static_cast<size_t>(ProjectBytes(model)));
        for (;;) {
            const void* piece = nullptr;
            size_t length = 0;
            if (!encoder.Next(&piece, &length)) return false;
            if (length == 0) break;
            const uint8_t* from = static_cast<const uint8_t*>(piece);
            all.insert(all.end(), from, from + length);
        }
        bytes->swap(all);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool ReadProject(const char* path, TRACK_DATA_CLASS* model, VIEW_SCALE* output_view,
                 VIEW_SCALE* input_view)
{
    if (!path || !*path || !model || !output_view || !input_view) return false;
    try {
        return LoadProject(path, model, output_view, input_view);
    } catch (const std::bad_alloc&) {
        // Nothing live has been touched before the final moves, which do not allocate.
        return false;
    }
}
