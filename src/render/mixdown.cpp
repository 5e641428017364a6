#include "render/mixdown.h"

#include <dirent.h>
#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "model/clip_join.h"
#include "model/conversions.h"
#include "model/track_data.h"
#include "render/mix_kernels.h"
#include "render/hq_resample.h"
#include "render/render_target.h"
#include "wave/source_reader.h"
#include "wave/wave_reader.h"
#include "wave/wave_writer.h"

namespace {

constexpr int64_t NO_LIMIT = std::numeric_limits<int64_t>::max();
constexpr int32_t PERCENT_FULL = 100;

// Output frames mixed as one piece of work: large enough that finding a block's clips and
// reading each clip's stretch once cost nothing beside the mixing, small enough that a few
// blocks per thread stay in the caches.
constexpr int64_t BLOCK_FRAMES = 65536;
// Source frames one read brings in at most.
constexpr int64_t READ_FRAMES = 65536;
// Blocks mixed ahead of the one being written, per thread: the writer never waits for a
// thread that is still busy with an earlier block.
constexpr int32_t BLOCKS_AHEAD_PER_THREAD = 2;
constexpr int32_t MAX_THREADS = 64;
// Frames of mixing (an output frame, or a clip's frame added into one) that keep one more thread
// busy for as long as writing that output takes: beyond that, a thread's buffers and start cost
// more than its share of the mixing saves. Some 50 ms of one processor's work.
constexpr int64_t WORK_FRAMES_PER_THREAD = int64_t(32) << 20;
// How often the caller's thread asks about a cancel while it waits for a block.
constexpr std::chrono::milliseconds POLL_INTERVAL{5};
// Sources kept open through the run; a project with more opens the rest for each read, so it
// never runs out of file descriptors. Fewer when the process may open fewer files.
constexpr size_t MAX_OPEN_SOURCES = 256;
// Descriptors left free besides the sources kept open: the output, its temporary, a source
// opened for one read, decoders and whatever the caller opens meanwhile.
constexpr int64_t SPARE_DESCRIPTORS = 32;

// How many sources may stay open: MAX_OPEN_SOURCES, or what the file limit leaves free.
size_t OpenSourceCap()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return MAX_OPEN_SOURCES;
    int64_t in_use = 0;
    if (DIR* fds = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(fds)) in_use += entry->d_name[0] != '.';
        ::closedir(fds);
    } else {
        in_use = SPARE_DESCRIPTORS;
    }
    const int64_t free_ones = static_cast<int64_t>(limit.rlim_cur) - in_use - SPARE_DESCRIPTORS;
    return static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(free_ones, 0), MAX_OPEN_SOURCES));
}

// Truncation toward zero clamped to int32, NaN giving 0: the same rule as TruncToInt32,
// inlined for the frame loop.
inline int32_t TruncClamp(double v)
{
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

inline int64_t ClampToInt32(int64_t v)
{
    return std::min<int64_t>(std::max<int64_t>(v, std::numeric_limits<int32_t>::min()),
                             std::numeric_limits<int32_t>::max());
}

// The nearest source frame at or before the exact position of output frame j.
inline int64_t SourceFrame(int64_t j, int64_t first, double ratio, int64_t first_frame)
{
    return static_cast<int64_t>(TruncClamp(static_cast<double>(j - first) * ratio)) + first_frame;
}

// ---- Samples

// Whether DecodeFrames knows the stored samples of this format; clips of other sources are
// skipped like those of unreadable files.
bool CanDecode(const PCM_FORMAT& format) { return IsAcceptedFormat(format); }

// The one place where stored source samples become values in the common 16-bit range:
// 8-bit (byte - 128) x 256, 16-bit as stored (little-endian, signed), deeper integers by their
// top 16 bits and float as trunc(x x 32768) limited to the range (DecodeSample). Fills ch1 only
// for stereo; the mixing reads 0 for channel 1 of a mono source.
void DecodeFrames(const uint8_t* bytes, const PCM_FORMAT& format, int64_t frames, int32_t* ch0, int32_t* ch1)
{
    const bool stereo = format.channels == 2;
    if (format.bits_per_sample == 8) {
        const int step = stereo ? 2 : 1;
        for (int64_t i = 0; i < frames; ++i, bytes += step) {
            ch0[i] = (static_cast<int32_t>(bytes[0]) - 128) * 256;
            if (stereo) ch1[i] = (static_cast<int32_t>(bytes[1]) - 128) * 256;
        }
    } else if (format.bits_per_sample == 16) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        Decode16Samples(bytes, frames, format.channels, ch0, ch1);
        return;
#endif
        const int step = stereo ? 4 : 2;
        for (int64_t i = 0; i < frames; ++i, bytes += step) {
            ch0[i] = static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
            if (stereo) ch1[i] = static_cast<int16_t>(static_cast<uint16_t>(bytes[2] | (bytes[3] << 8)));
        }
    } else {
        const int bits = format.bits_per_sample;
        const int width = bits / 8;
        const int step = stereo ? 2 * width : width;
        const bool is_float = format.format_tag == WAVE_FORMAT_IEEE_FLOAT;
        for (int64_t i = 0; i < frames; ++i, bytes += step) {
            ch0[i] = DecodeSample(bytes, bits, is_float);
            if (stereo) ch1[i] = DecodeSample(bytes + width, bits, is_float);
        }
    }
}

void EncodeBlock(const int32_t* mix, int64_t samples, int bits, uint8_t* out)
{
    if (bits == 8) {
        for (int64_t i = 0; i < samples; ++i) out[i] = static_cast<uint8_t>(mix[i] / 256 + 128);
    } else {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        Encode16Samples(mix, samples, out);
        return;
#endif
        for (int64_t i = 0; i < samples; ++i) {
            out[2 * i] = static_cast<uint8_t>(mix[i]);
            out[2 * i + 1] = static_cast<uint8_t>(static_cast<uint32_t>(mix[i]) >> 8);
        }
    }
}

// ---- Mixing one stretch

// The loops themselves are in mix_kernels.*, one build for each kind of processor.
using RUN = MIX_RUN;

// Whether the gains keep every mixed value of a run finite and far inside int32: samples and
// the running mix lie within +-32768, so |value| <= 32768 (|e0| + |e1| + 1).
bool GainsAreBounded(double e0, double e1)
{
    return std::isfinite(e0) && std::isfinite(e1) && (std::fabs(e0) + std::fabs(e1) + 1.0) * 32768.0 < 2.0e9;
}

// Last source frame that shares the envelope step of frame s: the gain changes only where
// x = trunc(d x 500 / L) does, d being s - first_frame limited to 0 .. L - 1.
int64_t GainStepEnd(const CLIP_ENTRY& clip, int64_t s)
{
    const int64_t length = clip.length;
    if (length == 0) return NO_LIMIT;
    const int64_t d = std::min(std::max<int64_t>(s - clip.first_frame, 0), length - 1);
    if (d == length - 1) return NO_LIMIT;
    const int64_t x = d * 500 / length;
    // The first d of step x + 1 is ceil((x + 1) L / 500).
    const int64_t last_d = ((x + 1) * length + 499) / 500 - 1;
    if (last_d >= length - 1) return NO_LIMIT;
    return clip.first_frame + last_d;
}

// Whether an envelope gives one level at every step: all its points at one level, and their
// segments, as the level look-up walks them, covering every step 0 .. 499. (The default
// envelope is such a one.) Its gain is then the same over the whole clip.
bool IsFlatCurve(const VOLUME_CURVE& curve)
{
    const int32_t count = curve.count < CURVE_MAX_POINTS ? curve.count : CURVE_MAX_POINTS;
    if (count < 2 || curve.points[1].pos < 0) return false;
    for (int32_t i = 1; i < count; ++i) {
        if (curve.points[i].level != curve.points[0].level) return false;
        if (i >= 2 && curve.points[i].pos < curve.points[i - 1].pos) return false;
    }
    return curve.points[count - 1].pos >= CURVE_SCALE - 1;
}

// Creating the output truncates whatever file it names, so it must not be one of the sources,
// however the path is spelt.
bool NamesASource(const TRACK_DATA_CLASS& model, const char* path)
{
    for (const WAVE_ENTRY& slot : model.sources) {
        std::error_code error;
        if (!slot.path.empty() && std::filesystem::equivalent(slot.path, path, error)) return true;
    }
    return false;
}

// ---- One run

// Leaves new elements unset: the run's buffers are always written before they are read, and
// not zeroing them on the caller's thread lets each mixing thread take its own pages as it first
// fills them, side by side, instead of one thread touching every buffer before any mixing starts.
template <typename T>
struct UNSET_ALLOCATOR : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UNSET_ALLOCATOR<U>;
    };
    UNSET_ALLOCATOR() = default;
    template <typename U>
    UNSET_ALLOCATOR(const UNSET_ALLOCATOR<U>&) noexcept
    {
    }
    template <typename U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... ARGS>
    void construct(U* p, ARGS&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<ARGS>(args)...);
    }
};
template <typename T>
using BUFFER = std::vector<T, UNSET_ALLOCATOR<T>>;

// A clip that sounds somewhere in the output.
struct CLIP_PLAN {
    int32_t track = 0;
    int32_t clip = 0;
    int32_t source = 0;   // slot index
    int64_t first = 0;    // output frame of pos_ms, possibly negative
    int64_t lo = 0;       // output frames rendered: max(first, 0) .. hi
    int64_t hi = 0;
    double ratio = 0.0;   // slot rate / output rate
    double g0 = 0.0;      // track x master gain of each source channel
    double g1 = 0.0;
    bool swap = false;
    bool flat = false;    // both envelopes give one level throughout
    bool hq = false;      // resampled with libsoxr rather than by the nearest earlier frame
    HQ_CHUNKING chunking;
};

// A source as the run reads it.
struct SOURCE_FILE {
    bool usable = false;
    std::unique_ptr<SOURCE_READER> reader;
};

// Per-thread room for one read and its decoded samples.
struct SCRATCH {
    BUFFER<uint8_t> bytes;
    BUFFER<int32_t> ch0;
    BUFFER<int32_t> ch1;
    // What ch0 / ch1 hold: source frames have_first .. have_last of slot have_source (none when
    // have_source is -1). Kept from clip to clip, so that the short clips of a source that follow
    // one another in it are served from one read.
    int32_t have_source = -1;
    int64_t have_first = 0;
    int64_t have_last = -1;
    // Whether ch0 / ch1 hold those frames yet: 16-bit frames are mixed from bytes as stored and
    // decoded only for a run that cannot be.
    bool decoded = true;
    // The last resampled chunk: which clip plan and chunk it is, and its two channels.
    const void* hq_plan = nullptr;
    int64_t hq_chunk = -1;
    std::vector<int32_t> hq0;
    std::vector<int32_t> hq1;
    std::vector<uint8_t> hq_bytes;
    std::vector<int32_t> hq_in0;
    std::vector<int32_t> hq_in1;
    HQ_WORK hq_work;
};

struct BLOCK {
    int64_t first = 0;            // output frames first .. first + frames - 1
    int64_t frames = 0;
    std::vector<int32_t> clips;   // plan indices, in track and clip order
    BUFFER<int32_t> mix;
    BUFFER<uint8_t> bytes;
    bool done = false;            // mixed or given up, under the run's lock
};

// What stops the mixing of a block: the run giving up, the caller's flag, and on the caller's
// own thread its cancel poll.
struct STOP {
    const std::atomic<bool>* stopping = nullptr;
    const std::atomic<bool>* flag = nullptr;
    MIXDOWN_PROGRESS* poll = nullptr;

    bool operator()() const
    {
        if (stopping->load(std::memory_order_relaxed)) return true;
        if (flag) return flag->load(std::memory_order_relaxed);
        return poll && poll->CancelRequested();
    }
};

class RENDER {
public:
    RENDER(const TRACK_DATA_CLASS& model, const PCM_FORMAT& format, int64_t frame_count, bool hq = false)
        : model_(model), format_(format), frame_count_(frame_count), hq_(hq)
    {
    }
    ~RENDER() { CloseSources(); }
    RENDER(const RENDER&) = delete;
    RENDER& operator=(const RENDER&) = delete;

    void Plan();
    // A source could not be opened because the process or the system had no file descriptor left.
    bool out_of_descriptors() const { return out_of_descriptors_; }
    // Hands output frames from .. to - 1 to write in blocks, in order. False when a write fails;
    // *cancelled tells a stop. Frames at or past the output's length come out silent.
    using WRITE = std::function<bool(const BLOCK&)>;
    // The mixing threads a run of output frames from .. to - 1 takes when left to the engine: one
    // for each WORK_FRAMES_PER_THREAD of frames to mix, at most one per processor.
    int32_t JobsForWork(int64_t from, int64_t to) const;
    bool Run(int64_t from, int64_t to, const WRITE& write, MIXDOWN_PROGRESS* progress, int32_t jobs,
             bool* cancelled);
    const PCM_FORMAT& format() const { return format_; }

private:
    struct REPORT;
    bool MixBlock(BLOCK* block, SCRATCH* scratch, const STOP& stop) const;
    bool MixClipPart(const CLIP_PLAN& plan, int64_t lo, int64_t hi, BLOCK* block, SCRATCH* scratch,
                     const STOP& stop) const;
    bool ReadSource(const SOURCE_FILE& source, int64_t s_first, int64_t s_last, SCRATCH* scratch) const;
    bool MixClipPartHq(const CLIP_PLAN& plan, int64_t lo, int64_t hi, BLOCK* block, SCRATCH* scratch,
                       const STOP& stop) const;
    void ResampleChunk(const CLIP_PLAN& plan, int64_t chunk, SCRATCH* scratch) const;
    void ClipsOf(BLOCK* block);
    void PrepareBlock(BLOCK* block, int64_t first, int64_t to);
    void CloseSources();

    const TRACK_DATA_CLASS& model_;
    const PCM_FORMAT format_;
    const int64_t frame_count_;
    const bool hq_;
    std::vector<CLIP_PLAN> plans_;
    std::vector<SOURCE_FILE> sources_;
    int32_t source_frame_bytes_ = 1;  // the widest frame of the sources in use
    bool out_of_descriptors_ = false;
    std::vector<int64_t> finish_;     // each clip's finishing output frame, ascending; -1: at once
    // The sweep that finds each block's clips, blocks taken in order.
    std::vector<int32_t> by_lo_;
    size_t next_by_lo_ = 0;
    std::vector<int32_t> active_;
    std::atomic<bool> stopping_{false};
    // Sources whose read failed during the run: read no more, their clips silent from there on.
    std::unique_ptr<std::atomic<bool>[]> failed_;
    std::vector<bool> failure_told_;
    // Kept from one run to the next, so that many short runs do not allocate each time.
    std::vector<BLOCK> blocks_;
    std::vector<SCRATCH> scratch_;
};

void RENDER::Plan()
{
    const int64_t last_frame = frame_count_ - 1;
    const uint32_t out_rate = format_.sample_rate;
    const double* master = model_.master_volume;
    sources_.resize(model_.sources.size());
    failed_.reset(new std::atomic<bool>[model_.sources.size()]());
    failure_told_.assign(model_.sources.size(), false);
    std::vector<bool> wanted(model_.sources.size(), false);
    for (int32_t t = 0; t < model_.track_count(); ++t) {
        const TRACK_ENTRY& track = model_.tracks[t];
        const std::vector<bool> leaves_last = LastFramesLeft(model_, t);
        for (int32_t c = 0; c < track.clip_count(); ++c) {
            const CLIP_ENTRY& clip = track.clips[c];
            if (clip.source < 0 || clip.source >= model_.source_count() ||
                model_.sources[clip.source].format.sample_rate == 0) {
                finish_.push_back(-1);
                continue;
            }
            const int64_t first = MsToSamples(clip.pos_ms, out_rate);
            // The left part of a cut leaves the frame at its end to the part that continues it.
            const int64_t joined = leaves_last[static_cast<size_t>(c)] ? 1 : 0;
            const int64_t last = std::min<int64_t>(MsToSamples(clip.end_ms, out_rate) - joined, last_frame);
            const int64_t lo = std::max<int64_t>(first, 0);
            // A clip past the output's end finishes with the output; one wholly before time 0 at once.
            finish_.push_back(first <= last ? last : (last < 0 ? -1 : last_frame));
            if (track.mute || lo > last) continue;
            CLIP_PLAN plan;
            plan.track = t;
            plan.clip = c;
            plan.source = clip.source;
            plan.first = first;
            plan.lo = lo;
            plan.hi = last;
            plan.ratio = static_cast<double>(model_.sources[clip.source].format.sample_rate) /
                         static_cast<double>(out_rate);
            plan.swap = track.swap != 0;
            plan.g0 = (plan.swap ? master[1] : master[0]) * track.volume[0];
            plan.g1 = (plan.swap ? master[0] : master[1]) * track.volume[1];
            plan.flat = IsFlatCurve(clip.curve[0]) && IsFlatCurve(clip.curve[1]);
            const uint32_t in_rate = model_.sources[clip.source].format.sample_rate;
            plan.hq = hq_ && in_rate != out_rate;
            if (plan.hq) plan.chunking = MakeHqChunking(in_rate, out_rate);
            plans_.push_back(plan);
            wanted[clip.source] = true;
        }
    }
    std::sort(finish_.begin(), finish_.end());

    size_t open = 0;
    const size_t cap = OpenSourceCap();
    for (size_t i = 0; i < sources_.size(); ++i) {
        if (!wanted[i]) continue;
        SOURCE_FILE& source = sources_[i];
        errno = 0;
        source.reader = OpenSourceReader(model_.sources[i].path.c_str(), ++open <= cap);
        if (!source.reader) {
            // Not the source's fault: the run must not go on as if it had no clips.
            if (errno == EMFILE || errno == ENFILE) out_of_descriptors_ = true;
            continue;
        }
        source.usable = CanDecode(source.reader->format());
        source_frame_bytes_ = std::max(source_frame_bytes_, source.reader->frame_bytes());
        if (!source.usable) source.reader.reset();
    }
    // Clips of sources that cannot be read are left out, as if muted.
    plans_.erase(std::remove_if(plans_.begin(), plans_.end(),
                                [&](const CLIP_PLAN& p) { return !sources_[p.source].usable; }),
                 plans_.end());

    by_lo_.resize(plans_.size());
    for (size_t i = 0; i < plans_.size(); ++i) by_lo_[i] = static_cast<int32_t>(i);
    std::stable_sort(by_lo_.begin(), by_lo_.end(),
                     [&](int32_t a, int32_t b) { return plans_[a].lo < plans_[b].lo; });
}

void RENDER::CloseSources()
{
    for (SOURCE_FILE& source : sources_) source.reader.reset();
}

// The clips that reach the block, in plan order (tracks in index order, clips in array order).
// Blocks come in order, so one sweep over the clips sorted by their first frame finds them all.
void RENDER::ClipsOf(BLOCK* block)
{
    const int64_t b0 = block->first;
    const int64_t b1 = block->first + block->frames - 1;
    const size_t kept = active_.size();
    while (next_by_lo_ < by_lo_.size() && plans_[by_lo_[next_by_lo_]].lo <= b1) active_.push_back(by_lo_[next_by_lo_++]);
    std::sort(active_.begin() + static_cast<std::ptrdiff_t>(kept), active_.end());
    std::inplace_merge(active_.begin(), active_.begin() + static_cast<std::ptrdiff_t>(kept), active_.end());
    active_.erase(std::remove_if(active_.begin(), active_.end(), [&](int32_t i) { return plans_[i].hi < b0; }),
                  active_.end());
    block->clips = active_;
}

void RENDER::PrepareBlock(BLOCK* block, int64_t first, int64_t to)
{
    block->first = first;
    block->frames = std::min(BLOCK_FRAMES, to - first);
    block->done = false;
    ClipsOf(block);
}

// Whether the loops may read this source's frames as stored: 16-bit samples of whole frames,
// on a little-endian processor.
bool MixesStored16(const SOURCE_READER& reader)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const PCM_FORMAT& format = reader.format();
    return format.bits_per_sample == 16 && (format.channels == 1 || format.channels == 2) &&
           reader.frame_bytes() == 2 * format.channels;
#else
    (void)reader;
    return false;
#endif
}

bool RENDER::ReadSource(const SOURCE_FILE& source, int64_t s_first, int64_t s_last, SCRATCH* scratch) const
{
    const int64_t frames = s_last - s_first + 1;
    const bool ok = source.reader->Read(s_first, frames, scratch->bytes.data());
    scratch->decoded = ok && !MixesStored16(*source.reader);
    if (scratch->decoded)
        DecodeFrames(scratch->bytes.data(), source.reader->format(), frames, scratch->ch0.data(), scratch->ch1.data());
    return ok;
}

// The last output frame in j .. j_limit whose source frame is at most s_limit, given that
// frame j's is; source frames never decrease along a clip.
int64_t LastFrameUpTo(const CLIP_PLAN& p, int64_t first_frame, int64_t j, int64_t j_limit, int64_t s_limit)
{
    if (SourceFrame(j_limit, p.first, p.ratio, first_frame) <= s_limit) return j_limit;
    int64_t lo = j;
    int64_t hi = j_limit;
    while (hi - lo > 1) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (SourceFrame(mid, p.first, p.ratio, first_frame) <= s_limit)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// Adds output frames lo .. hi of one clip into the block's running mix, in stretches over which
// the loaded source frames and the gains stay the same.
bool RENDER::MixClipPart(const CLIP_PLAN& p, int64_t lo, int64_t hi, BLOCK* block, SCRATCH* scratch,
                         const STOP& stop) const
{
    if (p.hq) return MixClipPartHq(p, lo, hi, block, scratch, stop);
    const CLIP_ENTRY& clip = model_.tracks[p.track].clips[p.clip];
    const SOURCE_FILE& source = sources_[p.source];
    const int64_t source_frames = source.reader->frame_count();
    const int out_bits = format_.bits_per_sample;
    const int out_channels = format_.channels;
    RUN run;
    run.first = p.first;
    run.ratio = p.ratio;
    run.src0 = scratch->ch0.data();
    run.src1 = scratch->ch1.data();
    run.mix = block->mix.data();
    run.mix_base = block->first;
    run.swap = p.swap;
    if (scratch->have_source != p.source) {
        scratch->have_source = p.source;
        scratch->have_first = 0;
        scratch->have_last = -1;
    }
    int64_t& have_first = scratch->have_first;  // source frames decoded: have_first .. have_last
    int64_t& have_last = scratch->have_last;
    for (int64_t j = lo; j <= hi;) {
        if (stop()) return false;
        const int64_t s = SourceFrame(j, p.first, p.ratio, clip.first_frame);
        int64_t s_limit = p.flat ? NO_LIMIT : GainStepEnd(clip, s);
        bool loaded = false;
        std::atomic<bool>& failed = failed_[static_cast<size_t>(p.source)];
        if (s >= 0 && s < source_frames && !failed.load(std::memory_order_relaxed)) {
            loaded = s >= have_first && s <= have_last;
            if (!loaded) {
                const int64_t s_cap = std::min(source_frames - 1, s + READ_FRAMES - 1);
                const int64_t s_end =
                    SourceFrame(LastFrameUpTo(p, clip.first_frame, j, hi, s_cap), p.first, p.ratio, clip.first_frame);
                // A read that starts at or just after where the last one of this source ended goes on
                // as far as a read may, for the clips after this one; should that longer read fail,
                // the frames this clip needs are read alone, as they would have been.
                const bool onward = have_last >= 0 && s > have_last && s - have_last <= READ_FRAMES / 4;
                loaded = onward && s_cap > s_end && ReadSource(source, s, s_cap, scratch);
                if (loaded) {
                    have_first = s;
                    have_last = s_cap;
                } else {
                    loaded = ReadSource(source, s, s_end, scratch);
                    have_first = loaded ? s : 0;
                    have_last = loaded ? s_end : -1;
                }
                // A source that fails once is read no more: retrying every stretch of a removed or
                // truncated file would cost a failed read for each.
                if (!loaded) failed.store(true, std::memory_order_relaxed);
            }
            if (loaded) s_limit = std::min(s_limit, have_last);
        } else if (s < 0) {
            s_limit = std::min<int64_t>(s_limit, -1);
        }
        const int64_t j_end = LastFrameUpTo(p, clip.first_frame, j, hi, s_limit);
        run.e0 = model_.ClipGain(p.track, p.clip, s, 0) * p.g0;
        run.e1 = model_.ClipGain(p.track, p.clip, s, 1) * p.g1;
        if (loaded || !std::isfinite(run.e0) || !std::isfinite(run.e1)) {
            const bool bounded = GainsAreBounded(run.e0, run.e1) &&
                                 static_cast<double>(j_end - p.first) * p.ratio < 2.0e9;
            run.src_index = clip.first_frame - have_first;
            const int src_channels = loaded ? source.reader->format().channels : 0;
            const bool unity = bounded && run.e0 == 1.0 && run.e1 == 1.0;
            if (loaded && bounded && !scratch->decoded) {
                run.stored = scratch->bytes.data();
                PickMixRunStored16(src_channels, out_bits, out_channels, p.ratio == 1.0, unity)(run, j, j_end);
            } else {
                if (loaded && !scratch->decoded) {
                    DecodeFrames(scratch->bytes.data(), source.reader->format(), have_last - have_first + 1,
                                 scratch->ch0.data(), scratch->ch1.data());
                    scratch->decoded = true;
                }
                PickMixRun(src_channels, out_bits, out_channels, bounded, bounded && p.ratio == 1.0, unity)(run, j, j_end);
            }
        }
        // Silence under finite gains adds exact zeros: the mix stays as it is.
        j = j_end + 1;
    }
    return true;
}

// Output frames chunk x C .. of the clip's source resampled, into the scratch's hq0 / hq1. Source
// frames outside the file, and all of them once a read of it has failed, are silence.
void RENDER::ResampleChunk(const CLIP_PLAN& p, int64_t chunk, SCRATCH* scratch) const
{
    const CLIP_ENTRY& clip = model_.tracks[p.track].clips[p.clip];
    const SOURCE_FILE& source = sources_[p.source];
    const HQ_CHUNKING& c = p.chunking;
    const int64_t in_frames = c.chunk_in + 2 * c.lead_in;
    const int64_t in_first = clip.first_frame + chunk * c.chunk_in - c.lead_in;
    const PCM_FORMAT& format = source.reader->format();
    scratch->hq_bytes.resize(static_cast<size_t>(in_frames * source.reader->frame_bytes()));
    scratch->hq_in0.assign(static_cast<size_t>(in_frames), 0);
    scratch->hq_in1.assign(static_cast<size_t>(in_frames), 0);
    scratch->hq0.resize(static_cast<size_t>(c.chunk_out));
    scratch->hq1.resize(static_cast<size_t>(c.chunk_out));
    std::atomic<bool>& failed = failed_[static_cast<size_t>(p.source)];
    if (!failed.load(std::memory_order_relaxed)) {
        if (source.reader->Read(in_first, in_frames, scratch->hq_bytes.data()))
            DecodeFrames(scratch->hq_bytes.data(), format, in_frames, scratch->hq_in0.data(), scratch->hq_in1.data());
        else
            failed.store(true, std::memory_order_relaxed);
    }
    HqResampleChunk(c, scratch->hq_in0.data(), scratch->hq0.data(), &scratch->hq_work);
    if (format.channels == 2) HqResampleChunk(c, scratch->hq_in1.data(), scratch->hq1.data(), &scratch->hq_work);
    scratch->hq_plan = &p;
    scratch->hq_chunk = chunk;
}

// MixClipPart for a clip resampled with libsoxr: the output frame j takes the resampled value
// j - first of the clip; the envelope still follows the source frame the nearest-frame rule
// gives it, so that levels change where they always did.
bool RENDER::MixClipPartHq(const CLIP_PLAN& p, int64_t lo, int64_t hi, BLOCK* block, SCRATCH* scratch,
                           const STOP& stop) const
{
    const CLIP_ENTRY& clip = model_.tracks[p.track].clips[p.clip];
    const SOURCE_FILE& source = sources_[p.source];
    const int64_t chunk_out = p.chunking.chunk_out;
    RUN run;
    run.first = p.first;
    run.ratio = 1.0;
    run.mix = block->mix.data();
    run.mix_base = block->first;
    run.swap = p.swap;
    for (int64_t j = lo; j <= hi;) {
        if (stop()) return false;
        const int64_t chunk = (j - p.first) / chunk_out;
        if (scratch->hq_plan != &p || scratch->hq_chunk != chunk) ResampleChunk(p, chunk, scratch);
        const int64_t s = SourceFrame(j, p.first, p.ratio, clip.first_frame);
        const int64_t s_limit = p.flat ? NO_LIMIT : GainStepEnd(clip, s);
        const int64_t j_end =
            std::min(LastFrameUpTo(p, clip.first_frame, j, hi, s_limit), p.first + (chunk + 1) * chunk_out - 1);
        run.e0 = model_.ClipGain(p.track, p.clip, s, 0) * p.g0;
        run.e1 = model_.ClipGain(p.track, p.clip, s, 1) * p.g1;
        run.src0 = scratch->hq0.data();
        run.src1 = scratch->hq1.data();
        run.src_index = -chunk * chunk_out;
        const bool bounded = GainsAreBounded(run.e0, run.e1) && static_cast<double>(j_end - p.first) < 2.0e9;
        PickMixRun(source.reader->format().channels, format_.bits_per_sample, format_.channels, bounded, bounded,
                   bounded && run.e0 == 1.0 && run.e1 == 1.0)(run, j, j_end);
        j = j_end + 1;
    }
    return true;
}

bool RENDER::MixBlock(BLOCK* block, SCRATCH* scratch, const STOP& stop) const
{
    const int64_t samples = block->frames * format_.channels;
    std::fill(block->mix.begin(), block->mix.begin() + samples, 0);
    const int64_t b1 = block->first + block->frames - 1;
    for (int32_t i : block->clips) {
        const CLIP_PLAN& p = plans_[i];
        if (!MixClipPart(p, std::max(p.lo, block->first), std::min(p.hi, b1), block, scratch, stop)) return false;
    }
    EncodeBlock(block->mix.data(), samples, format_.bits_per_sample, block->bytes.data());
    return true;
}

// Progress of the written output and the count of finished clips, told only on change.
struct RENDER::REPORT {
    MIXDOWN_PROGRESS* progress = nullptr;
    const std::vector<int64_t>* finish = nullptr;
    int64_t frame_count = 0;
    int32_t percent = 0;
    size_t finished = 0;

    void Written(int64_t frames_done)
    {
        if (!progress) return;
        const size_t before = finished;
        while (finished < finish->size() && (*finish)[finished] < frames_done) ++finished;
        if (finished != before || frames_done == 0) Text();
        const int32_t now = frame_count > 0 ? static_cast<int32_t>(frames_done * PERCENT_FULL / frame_count) : 0;
        if (now != percent) {
            percent = now;
            progress->SetProgress(now);
        }
    }
    void Text() const
    {
        if (finish->empty()) return;
        char text[32];
        std::snprintf(text, sizeof text, "%d/%d", static_cast<int>(finished), static_cast<int>(finish->size()));
        progress->SetStatusText(text);
    }
    void Done()
    {
        if (progress && percent != PERCENT_FULL) {
            percent = PERCENT_FULL;
            progress->SetProgress(PERCENT_FULL);
        }
    }
};

// Joins the mixing threads on every way out of a run.
class WORKERS {
public:
    WORKERS(std::mutex* lock, std::condition_variable* work) : lock_(lock), work_(work) {}
    ~WORKERS() { Quit(); }
    WORKERS(const WORKERS&) = delete;
    WORKERS& operator=(const WORKERS&) = delete;

    // The threads take no signal meant for the process: its handler must run on the caller's
    // thread, the one that writes the output, or that thread would go on writing past a rescue.
    template <typename FN>
    void Start(int32_t count, FN fn)
    {
        sigset_t blocked;
        sigset_t previous;
        sigfillset(&blocked);
        for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS}) sigdelset(&blocked, s);
        const bool masked = pthread_sigmask(SIG_BLOCK, &blocked, &previous) == 0;
        for (int32_t w = 0; w < count; ++w) {
            try {
                threads_.emplace_back(fn, w);
            } catch (const std::system_error&) {
                break;  // fewer threads; with none the caller mixes alone
            }
        }
        if (masked) pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    size_t size() const { return threads_.size(); }
    bool quitting() const { return quit_; }  // under the lock
    void Quit()
    {
        {
            std::lock_guard<std::mutex> hold(*lock_);
            quit_ = true;
        }
        work_->notify_all();
        for (std::thread& t : threads_) t.join();
        threads_.clear();
    }

private:
    std::mutex* lock_;
    std::condition_variable* work_;
    std::vector<std::thread> threads_;
    bool quit_ = false;
};

int32_t RENDER::JobsForWork(int64_t from, int64_t to) const
{
    // Output frames (each cleared, limited and encoded) and the frames each clip mixes into them.
    int64_t work = std::max<int64_t>(to - from, 0);
    for (const CLIP_PLAN& p : plans_) work += std::max<int64_t>(std::min(p.hi, to - 1) - std::max(p.lo, from) + 1, 0);
    const int64_t wanted = (work + WORK_FRAMES_PER_THREAD - 1) / WORK_FRAMES_PER_THREAD;
    const int64_t processors = std::max<int64_t>(std::thread::hardware_concurrency(), 1);
    return static_cast<int32_t>(std::min(std::max<int64_t>(wanted, 1), processors));
}

bool RENDER::Run(int64_t from, int64_t to, const WRITE& write_out, MIXDOWN_PROGRESS* progress, int32_t jobs,
                 bool* cancelled)
{
    const int64_t block_count = (std::max<int64_t>(to - from, 0) + BLOCK_FRAMES - 1) / BLOCK_FRAMES;
    auto block_first = [&](int64_t k) { return from + k * BLOCK_FRAMES; };
    // The sweep over the clips goes forward from the run's first block.
    next_by_lo_ = 0;
    active_.clear();
    int32_t threads = jobs > 0 ? jobs : JobsForWork(from, to);
    threads = static_cast<int32_t>(std::min<int64_t>(std::min(std::max(threads, 1), MAX_THREADS), std::max<int64_t>(block_count, 1)));
    const std::atomic<bool>* flag = progress ? progress->cancel_flag() : nullptr;
    const int32_t channels = format_.channels;
    const int32_t frame_bytes = format_.block_align;

    REPORT report;
    report.progress = progress;
    report.finish = &finish_;
    report.frame_count = frame_count_;
    report.Written(0);

    auto poll = [&] {
        if (flag) return flag->load(std::memory_order_relaxed);
        return progress && progress->CancelRequested();
    };
    auto tell_failures = [&] {
        if (!progress) return;
        for (size_t i = 0; i < failure_told_.size(); ++i) {
            if (!failure_told_[i] && failed_[i].load(std::memory_order_relaxed)) {
                failure_told_[i] = true;
                progress->SourceFailed(static_cast<int32_t>(i));
            }
        }
    };
    // Failures found by the mixing threads are told here, on the caller's thread, whichever way
    // the run ends.
    struct TELL_AT_END {
        decltype(tell_failures)& tell;
        ~TELL_AT_END() { tell(); }
    } tell_at_end{tell_failures};
    auto write = [&](const BLOCK& block) {
        tell_failures();
        if (!write_out(block)) return false;
        report.Written(block.first + block.frames);
        return true;
    };
    // A run shorter than a block needs no more room than its frames.
    const int64_t block_frames = std::min<int64_t>(BLOCK_FRAMES, std::max<int64_t>(to - from, 1));
    auto make_block = [&](BLOCK* block) {
        const size_t mix = static_cast<size_t>(block_frames * channels);
        if (block->mix.size() < mix) block->mix.resize(mix);
        if (block->bytes.size() < static_cast<size_t>(block_frames * frame_bytes))
            block->bytes.resize(static_cast<size_t>(block_frames * frame_bytes));
    };
    auto make_scratch = [&](SCRATCH* scratch) {
        if (scratch->ch0.size() >= static_cast<size_t>(READ_FRAMES)) return;
        scratch->bytes.resize(static_cast<size_t>(READ_FRAMES * source_frame_bytes_));
        scratch->ch0.resize(static_cast<size_t>(READ_FRAMES));
        scratch->ch1.resize(static_cast<size_t>(READ_FRAMES));
    };

    std::vector<BLOCK>& blocks = blocks_;
    blocks.resize(threads == 1 ? 1 : static_cast<size_t>(threads * BLOCKS_AHEAD_PER_THREAD + 1));
    for (BLOCK& block : blocks) make_block(&block);
    std::vector<SCRATCH>& scratch = scratch_;
    if (scratch.size() < static_cast<size_t>(threads)) scratch.resize(static_cast<size_t>(threads));
    for (SCRATCH& s : scratch) {
        make_scratch(&s);
        // Each run reads its sources afresh.
        s.have_source = -1;
    }

    std::mutex lock;
    std::condition_variable work;
    std::condition_variable done;
    std::deque<BLOCK*> queue;
    WORKERS workers(&lock, &work);
    if (threads > 1) {
        workers.Start(threads, [&](int32_t w) {
            const STOP stop{&stopping_, flag, nullptr};
            for (;;) {
                BLOCK* block;
                {
                    std::unique_lock<std::mutex> hold(lock);
                    work.wait(hold, [&] { return workers.quitting() || !queue.empty(); });
                    if (workers.quitting()) return;
                    block = queue.front();
                    queue.pop_front();
                }
                MixBlock(block, &scratch[static_cast<size_t>(w)], stop);
                {
                    std::lock_guard<std::mutex> hold(lock);
                    block->done = true;
                }
                done.notify_all();
            }
        });
    }

    if (workers.size() == 0) {
        // On the caller's thread alone, the cancel poll is asked between stretches.
        const STOP stop{&stopping_, flag, flag ? nullptr : progress};
        BLOCK& block = blocks[0];
        for (int64_t k = 0; k < block_count; ++k) {
            PrepareBlock(&block, block_first(k), to);
            if (!MixBlock(&block, &scratch[0], stop) || poll()) {
                *cancelled = true;
                return true;
            }
            if (!write(block)) return false;
        }
        report.Done();
        return true;
    }

    const int64_t window = static_cast<int64_t>(blocks.size());
    int64_t queued = 0;
    for (int64_t k = 0; k < block_count; ++k) {
        for (; queued < block_count && queued < k + window; ++queued) {
            BLOCK* block = &blocks[static_cast<size_t>(queued % window)];
            PrepareBlock(block, block_first(queued), to);
            {
                std::lock_guard<std::mutex> hold(lock);
                queue.push_back(block);
            }
            work.notify_one();
        }
        BLOCK& block = blocks[static_cast<size_t>(k % window)];
        {
            std::unique_lock<std::mutex> hold(lock);
            while (!done.wait_for(hold, POLL_INTERVAL, [&] { return block.done; })) {
                hold.unlock();
                const bool stop = poll();
                hold.lock();
                if (stop) break;
            }
            if (!block.done) {
                stopping_ = true;
                *cancelled = true;
                return true;
            }
        }
        if (poll()) {
            stopping_ = true;
            *cancelled = true;
            return true;
        }
        if (!write(block)) {
            stopping_ = true;
            return false;
        }
    }
    report.Done();
    return true;
}

// The clip ends a run works from, as Mixdown leaves them in the model.
void SetClipEnds(TRACK_DATA_CLASS* model)
{
    for (TRACK_ENTRY& track : model->tracks) {
        for (CLIP_ENTRY& clip : track.clips) {
            if (clip.source < 0 || clip.source >= model->source_count()) continue;
            const uint32_t rate = model->sources[clip.source].format.sample_rate;
            if (rate == 0) continue;
            clip.end_ms = static_cast<int32_t>(
                ClampToInt32(static_cast<int64_t>(SamplesToMs(clip.length, rate)) + clip.pos_ms));
        }
    }
}

bool IsOutputFormat(const PCM_FORMAT& format)
{
    return (format.channels == 1 || format.channels == 2) &&
           (format.bits_per_sample == 8 || format.bits_per_sample == 16) && format.sample_rate != 0;
}

PCM_FORMAT CompleteFormat(PCM_FORMAT format)
{
    format.format_tag = WAVE_FORMAT_PCM;
    format.avg_bytes_per_sec = static_cast<uint32_t>(format.bits_per_sample / 8 * format.sample_rate * format.channels);
    format.block_align = static_cast<uint16_t>(format.bits_per_sample / 8 * format.channels);
    return format;
}

}  // namespace

// The model is copied without its overviews, which no run reads; the render refers to the copy.
struct MIXDOWN_FRAMES::STATE {
    TRACK_DATA_CLASS model;
    std::unique_ptr<RENDER> render;
};

MIXDOWN_FRAMES::MIXDOWN_FRAMES(const TRACK_DATA_CLASS& model, PCM_FORMAT format, int64_t frame_count,
                               bool hq_resample)
    : format_(CompleteFormat(format)), frame_count_(std::max<int64_t>(frame_count, 0))
{
    if (!IsOutputFormat(format_)) return;
    try {
        auto state = std::make_unique<STATE>();
        state->model.tracks = model.tracks;
        state->model.master_volume[0] = model.master_volume[0];
        state->model.master_volume[1] = model.master_volume[1];
        state->model.master_volume[2] = model.master_volume[2];
        state->model.sources.reserve(model.sources.size());
        for (const WAVE_ENTRY& slot : model.sources) {
            WAVE_ENTRY bare;
            bare.path = slot.path;
            bare.format = slot.format;
            bare.frame_count = slot.frame_count;
            bare.length_ms = slot.length_ms;
            state->model.sources.push_back(std::move(bare));
        }
        SetClipEnds(&state->model);
        state->render = std::make_unique<RENDER>(state->model, format_, frame_count_, hq_resample);
        state->render->Plan();
        state_ = std::move(state);
    } catch (const std::bad_alloc&) {
        state_.reset();
    }
}

MIXDOWN_FRAMES::~MIXDOWN_FRAMES() = default;

bool MIXDOWN_FRAMES::MixFrames(int64_t first, int64_t count, uint8_t* out, int32_t jobs,
                               const std::atomic<bool>* cancel)
{
    if (!state_ || first < 0 || count < 0 || (count > 0 && !out)) return false;
    const int64_t frame_bytes = format_.block_align;
    // Frames past the end are silent without being mixed.
    const int64_t mixed_end = std::min(first + count, std::max(first, frame_count_));
    std::fill(out + (mixed_end - first) * frame_bytes, out + count * frame_bytes, SilenceByte(format_));
    if (mixed_end == first) return true;
    uint8_t* at = out;
    const auto copy = [&](const BLOCK& block) {
        const size_t bytes = static_cast<size_t>(block.frames * frame_bytes);
        std::copy(block.bytes.data(), block.bytes.data() + bytes, at);
        at += bytes;
        return true;
    };
    struct CANCEL_FLAG : MIXDOWN_PROGRESS {
        void SetProgress(int32_t) override {}
        void SetStatusText(const std::string&) override {}
        bool CancelRequested() override { return false; }
    } flag;
    flag.UseCancelFlag(cancel);
    bool cancelled = false;
    try {
        state_->render->Run(first, mixed_end, copy, cancel ? &flag : nullptr, jobs, &cancelled);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return !cancelled;
}

namespace {

}  // namespace

bool Mixdown(TRACK_DATA_CLASS* model, const char* path, PCM_FORMAT format, int32_t length_ms,
             MIXDOWN_PROGRESS* progress, int32_t jobs)
{
    return Mixdown(model, path, format, length_ms, progress, jobs, MIXDOWN_OPTIONS{});
}

bool Mixdown(TRACK_DATA_CLASS* model, const char* path, PCM_FORMAT format, int32_t length_ms,
             MIXDOWN_PROGRESS* progress, int32_t jobs, const MIXDOWN_OPTIONS& options)
try {
    if (!model) return false;
    if (IsLossy(options.output.type)) format.bits_per_sample = 16;
    const uint16_t bits = format.bits_per_sample;
    const uint16_t channels = format.channels;
    format.format_tag = WAVE_FORMAT_PCM;
    format.avg_bytes_per_sec = static_cast<uint32_t>(bits / 8 * format.sample_rate * channels);
    format.block_align = static_cast<uint16_t>(bits / 8 * channels);

    if (progress) {
        progress->SetStatusText("");
        progress->SetProgress(0);
    }

    SetClipEnds(model);

    if (!path || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) || format.sample_rate == 0) {
        return false;
    }
    if (!OutputLengthFits(format, length_ms, options.output)) return false;
    const int32_t frame_count = static_cast<int32_t>(OutputFrameCount(length_ms, format.sample_rate));
    if (NamesASource(*model, path)) return false;

    std::unique_ptr<RENDER_OUTPUT> out;
    RENDER_TARGET target;
    bool begun = false;
    bool written = false;
    bool cancelled = false;
    errno = 0;
    try {
        RENDER render(*model, format, frame_count, options.hq_resample);
        render.Plan();
        if (render.out_of_descriptors()) {
            errno = EMFILE;
            return false;
        }
        if (!PrepareRenderTarget(path, &target)) return false;
        out = CreateRenderOutput(target.written.c_str(), format, frame_count, options.output);
        if (!out) {
            DropRenderTarget(&target, false);
            return false;
        }
        begun = true;
        if (progress && out->fd() >= 0) {
            progress->OutputTarget(static_cast<int64_t>(frame_count) * format.block_align,
                                   target.temporary ? target.written.c_str() : nullptr, target.final_path.c_str());
            progress->OutputBegun(out->fd(), out->data_offset(), format.block_align);
        }
        const auto append = [&](const BLOCK& block) {
            return out->Append(block.bytes.data(), block.frames * format.block_align);
        };
        written = render.Run(0, frame_count, append, progress, jobs, &cancelled);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        written = false;
    }
    // A cancelled run leaves the rest silent; a failed one leaves no file claiming data it lacks,
    // and the file an earlier render left there as it was.
    const bool finished = out && written && out->Finish() && CommitRenderTarget(&target);
    const int error = errno;
    if (progress) progress->OutputEnded();
    if (!finished) {
        if (out) out->Abandon();
        errno = error;
        DropRenderTarget(&target, begun);
        return false;
    }
    return true;
} catch (const std::bad_alloc&) {
    // Before the output was touched (checking the path, the progress texts): nothing to undo.
    errno = ENOMEM;
    return false;
}

int64_t OutputFrameCount(int64_t length_ms, uint32_t rate)
{
    if (length_ms <= 0) return 0;
    // The same product as MsToSamples, whose int32 result would cut a long request; exact below
    // 2^53, far beyond any length a WAV file can hold.
    return static_cast<int64_t>(static_cast<double>(length_ms) * static_cast<double>(rate) * 0.001);
}

bool OutputLengthFits(const PCM_FORMAT& format, int64_t length_ms, const OUTPUT_REQUEST& request)
{
    return OutputFrameCount(length_ms, format.sample_rate) <= MaxOutputFramesOf(format, request);
}

int64_t LongestOutputMs(const PCM_FORMAT& format, const OUTPUT_REQUEST& request)
{
    if (format.sample_rate == 0) return std::numeric_limits<int32_t>::max();
    // Start from the exact quotient and step to the last length that still fits.
    int64_t ms = MaxOutputFramesOf(format, request) * 1000 / format.sample_rate + 1;
    while (ms > 0 && !OutputLengthFits(format, ms, request)) --ms;
    return ms;
}

int32_t ProjectEndMs(const TRACK_DATA_CLASS& model)
{
    int64_t end = 0;
    for (const TRACK_ENTRY& track : model.tracks) {
        for (const CLIP_ENTRY& clip : track.clips) {
            if (clip.source < 0 || clip.source >= model.source_count()) continue;
            const uint32_t rate = model.sources[clip.source].format.sample_rate;
            if (rate == 0) continue;
            end = std::max<int64_t>(end, static_cast<int64_t>(clip.pos_ms) + SamplesToMs(clip.length, rate));
        }
    }
    return static_cast<int32_t>(ClampToInt32(end));
}
