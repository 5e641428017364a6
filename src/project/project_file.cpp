/*
 * Turns a track model and two views into one flat little-endian byte image, and such an image back
 * into a model. Writing builds the whole image in memory, checks its length against a size
 * computed beforehand, and only then hands it to SaveWholeFile. Reading runs the same order
 * through ProjectInput: views, selection, sources, master volumes, then each track followed
 * directly by its clips. It fills a fresh model, which replaces the caller's only at the end. The
 * Put and Get functions define the record layouts, so the two of a pair, the record's size
 * constant and ProjectBytes have to change together.
 */
#include "project/project_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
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

// Appends fields one after another, little-endian.
class FieldWriter {
public:
    explicit FieldWriter(std::vector<uint8_t>* out) : out_(out) {}

    void I32(int32_t v)
    {
        uint8_t b[4];
        PutI32LE(b, v);
        Bytes(b, sizeof b);
    }
    void U16(uint16_t v)
    {
        uint8_t b[2];
        PutU16LE(b, v);
        Bytes(b, sizeof b);
    }
    void U32(uint32_t v)
    {
        uint8_t b[4];
        PutU32LE(b, v);
        Bytes(b, sizeof b);
    }
    void U8(uint8_t v) { out_->push_back(v); }
    void F64(double v)
    {
        uint8_t b[8];
        PutF64LE(b, v);
        Bytes(b, sizeof b);
    }
    void Bytes(const uint8_t* p, size_t n) { out_->insert(out_->end(), p, p + n); }

private:
    // Borrowed, and must outlive the writer. No position is kept: each write goes to the vector's
    // current end, which lets EncodeProject's writer take turns on one buffer with those created
    // inside PutWaveEntry, PutTrackEntry and PutClipEntry.
    std::vector<uint8_t>* out_;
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

bool EncodeProject(const TRACK_DATA_CLASS& model, const VIEW_SCALE& output_view,
                   const VIEW_SCALE& input_view, std::vector<uint8_t>* out)
{
    // Counts are stored as signed 32-bit fields, so larger ones are refused before any count is
    // used or written.
    if (model.sources.size() > INT32_MAX || model.tracks.size() > INT32_MAX) return false;
    for (const TRACK_ENTRY& track : model.tracks)
        if (track.clips.size() > INT32_MAX) return false;
    const int64_t expected = ProjectBytes(model);
    // From here on a false return can leave *out partly filled; the caller must then discard it.
    out->clear();
    out->reserve(static_cast<size_t>(expected));

    FieldWriter w(out);
    uint8_t view[VIEW_SCALE_BYTES];
    PutViewScale(view, output_view);
    w.Bytes(view, sizeof view);
    PutViewScale(view, input_view);
    w.Bytes(view, sizeof view);
    // Five selection values and the source count, in the order ParseProject takes them back.
    w.I32(model.sel_track);
    w.I32(model.sel_clip);
    w.I32(model.sel_source);
    w.I32(model.sel_first);
    w.I32(model.sel_count);
    w.I32(model.source_count());
    for (const WAVE_ENTRY& entry : model.sources)
        if (!PutWaveEntry(out, entry)) return false;
    for (double v : model.master_volume) w.F64(v);
    w.I32(model.track_count());
    for (const TRACK_ENTRY& track : model.tracks) {
        PutTrackEntry(out, track);
        for (const CLIP_ENTRY& clip : track.clips) PutClipEntry(out, clip);
    }
    // A record writer that drifted from its size would shift every later record.
    return static_cast<int64_t>(out->size()) == expected;
}

// Owns a file descriptor for the duration of one read or write.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return fd_; }
    // Closes now and reports whether the close succeeded (buffered write errors show here).
    bool Close()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd >= 0 && ::close(fd) == 0;
    }

private:
    int fd_ = -1;
};

// Reads a regular file front to back, knowing how many bytes are left.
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
        // On failure the descriptor stays in fd_ and the destructor closes it.
        if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return false;
        // The size at opening is the budget for the whole read; bytes appended to the file later
        // are not seen.
        remaining_ = info.st_size;
        return true;
    }
    ~ProjectInput()
    {
        if (fd_ >= 0) ::close(fd_);
    }

    int64_t remaining() const { return remaining_; }

    bool Read(uint8_t* p, size_t n)
    {
        // A request beyond the budget fails before any byte is read, so a truncated file is
        // noticed at the record that does not fit.
        if (static_cast<int64_t>(n) > remaining_) return false;
        while (n > 0) {
            const ssize_t got = ::read(fd_, p, n);
            // A signal can interrupt the call before any data arrives; that is no error, so the
            // read is repeated.
            if (got < 0 && errno == EINTR) continue;
            // Zero means the file ended early, for instance because it shrank after Open; without
            // this test the loop would never finish.
            if (got <= 0) return false;
            p += got;
            n -= static_cast<size_t>(got);
            remaining_ -= got;
        }
        return true;
    }

private:
    int fd_ = -1;
    int64_t remaining_ = 0;
};

// Parses the whole file into *fresh and the two views; every count is checked against the bytes
// the file still holds before anything is allocated for it.
bool ParseProject(ProjectInput& in, TRACK_DATA_CLASS* fresh, VIEW_SCALE* output_view,
                  VIEW_SCALE* input_view)
{
    uint8_t head[HEAD_BYTES];
    if (!in.Read(head, sizeof head)) return false;
    *output_view = GetViewScale(head);
    *input_view = GetViewScale(head + VIEW_SCALE_BYTES);
    FieldReader r(head + 2 * VIEW_SCALE_BYTES);
    fresh->sel_track = r.I32();
    fresh->sel_clip = r.I32();
    fresh->sel_source = r.I32();
    fresh->sel_first = r.I32();
    fresh->sel_count = r.I32();
    const int32_t source_count = r.I32();
    // The master volumes and the track count must still follow the sources. With 10 sources, at
    // least 2960 + 28 = 2988 bytes have to remain. The 64-bit product keeps a huge count from
    // wrapping into an acceptable one.
    if (source_count < 0 ||
        int64_t{WAVE_ENTRY_BYTES} * source_count + MASTER_BYTES + COUNT_BYTES > in.remaining())
        return false;

    fresh->sources.resize(static_cast<size_t>(source_count));
    for (WAVE_ENTRY& entry : fresh->sources) {
        uint8_t record[WAVE_ENTRY_BYTES];
        if (!in.Read(record, sizeof record) || !GetWaveEntry(record, &entry)) return false;
    }

    uint8_t middle[MASTER_BYTES + COUNT_BYTES];
    if (!in.Read(middle, sizeof middle)) return false;
    FieldReader m(middle);
    for (double& v : fresh->master_volume) v = m.F64();
    const int32_t track_count = m.I32();
    // Only a lower bound, as the clip counts are not known yet; each track's clips are checked in
    // the loop below.
    if (track_count < 0 || int64_t{TRACK_ENTRY_BYTES} * track_count > in.remaining()) return false;

    fresh->tracks.resize(static_cast<size_t>(track_count));
    int64_t tracks_left = track_count;
    for (TRACK_ENTRY& track : fresh->tracks) {
        uint8_t record[TRACK_ENTRY_BYTES];
        int32_t clip_count = 0;
        if (!in.Read(record, sizeof record)) return false;
        GetTrackEntry(record, &track, &clip_count);
        // Lowered before the check, so that it counts only the tracks after this one.
        --tracks_left;
        // The clips must fit and leave room for the remaining track records. For the first of
        // three tracks with two clips, 712 + 76 = 788 bytes must remain.
        if (clip_count < 0 ||
            int64_t{CLIP_ENTRY_BYTES} * clip_count + int64_t{TRACK_ENTRY_BYTES} * tracks_left >
                in.remaining())
            return false;
        track.clips.reserve(static_cast<size_t>(clip_count));
        for (int32_t c = 0; c < clip_count; ++c) {
            uint8_t clip[CLIP_ENTRY_BYTES];
            if (!in.Read(clip, sizeof clip)) return false;
            track.clips.push_back(GetClipEntry(clip));
        }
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
    // The limit applies to the encoded bytes, whose number can differ from the length of
    // entry.path.
    const std::string stored = EncodeStoredText(entry.path);
    // Cutting the path, or letting a NUL cut it on reading, would point the slot at another file.
    if (stored.size() > static_cast<size_t>(PATH_BYTES - 1) ||
        stored.find('\0') != std::string::npos)
        return false;
    // Zero-filled, and the check above leaves at least one byte over, so the copied path is always
    // terminated. Path and format are prepared before the first append.
    uint8_t path[PATH_BYTES] = {};
    std::memcpy(path, stored.data(), stored.size());
    uint8_t format[PCM_FORMAT_BYTES];
    PutPcmFormat(format, entry.format);

    FieldWriter w(out);
    w.Bytes(path, sizeof path);
    w.Bytes(format, sizeof format);
    w.I32(entry.frame_count);
    w.I32(entry.length_ms);
    w.I32(entry.overview_step);
    w.I32(entry.overview_size);
    w.U32(0);  // the overview's address in memory
    return true;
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

// The layout is 12 bytes of integers, the volume doubles (24 bytes) and two single-byte flags, 38
// in all.
void PutTrackEntry(std::vector<uint8_t>* out, const TRACK_ENTRY& track)
{
    if (!out) return;
    FieldWriter w(out);
    w.I32(track.end_ms);
    w.I32(track.clip_count());
    w.U32(0);  // the clip array's address in memory
    for (double v : track.volume) w.F64(v);
    w.U8(track.swap);
    w.U8(track.mute);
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

// Two curves of 164 bytes, one double and five 32-bit fields make the 356 bytes. GetClipEntry must
// take them in this same order.
void PutClipEntry(std::vector<uint8_t>* out, const CLIP_ENTRY& clip)
{
    if (!out) return;
    FieldWriter w(out);
    PutCurve(w, clip.curve[0]);
    PutCurve(w, clip.curve[1]);
    w.F64(clip.reserved);
    w.I32(clip.pos_ms);
    w.I32(clip.end_ms);
    w.I32(clip.source);
    w.I32(clip.first_frame);
    w.U32(clip.length);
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
    std::vector<uint8_t> bytes;
    // Building the image can run out of memory; that becomes an ordinary false, before the file at
    // path is touched.
    try {
        if (!EncodeProject(model, output_view, input_view, &bytes)) return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return SaveWholeFile(path, bytes.data(), bytes.size(), 0666);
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
