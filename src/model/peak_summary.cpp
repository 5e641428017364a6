#include "model/peak_summary.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "wave/source_reader.h"
#include "wave/wave_reader.h"

namespace {

constexpr int16_t NO_MIN = std::numeric_limits<int16_t>::max();
constexpr int16_t NO_MAX = std::numeric_limits<int16_t>::min();
// Samples folded at once: a multiple of both channel counts, wide enough for the vector units.
constexpr int LANES = 16;
// Frames read from the source at a time.
constexpr int64_t READ_FRAMES = 65536;

// Eight samples side by side, for the vector units (the compiler's vector extension, so that the
// code stays plain C++ on any target it has one for).
typedef int16_t SAMPLES8 __attribute__((vector_size(16)));

SAMPLES8 Load8(const int16_t* s)
{
    SAMPLES8 v;
    std::memcpy(&v, s, sizeof v);
    return v;
}

// Folds n interleaved samples of `channels` channels (n a multiple of channels) into lo and hi
// per channel. The lanes keep the channels apart because LANES is a multiple of the channel count.
void FoldSamples(const int16_t* s, int64_t n, int channels, int16_t* lo, int16_t* hi)
{
    int64_t i = 0;
    if (n >= LANES) {
        SAMPLES8 lo0 = Load8(s), lo1 = Load8(s + 8);
        SAMPLES8 hi0 = lo0, hi1 = lo1;
        for (i = LANES; i + LANES <= n; i += LANES) {
            const SAMPLES8 a = Load8(s + i);
            const SAMPLES8 b = Load8(s + i + 8);
            lo0 = a < lo0 ? a : lo0;
            lo1 = b < lo1 ? b : lo1;
            hi0 = a > hi0 ? a : hi0;
            hi1 = b > hi1 ? b : hi1;
        }
        // Down to one lane per channel: halves folded onto each other, as far as the channels
        // stay apart (a stereo pair's lanes alternate).
        SAMPLES8 l = lo0 < lo1 ? lo0 : lo1;
        SAMPLES8 h = hi0 > hi1 ? hi0 : hi1;
#if defined(__clang__)
        // clang has no __builtin_shuffle (the fuzzing build uses clang); the same lane orders.
        auto by4 = [](SAMPLES8 v) { return __builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3); };
        auto by2 = [](SAMPLES8 v) { return __builtin_shufflevector(v, v, 2, 3, 0, 1, 6, 7, 4, 5); };
        auto by1 = [](SAMPLES8 v) { return __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6); };
#else
        auto by4 = [](SAMPLES8 v) { return __builtin_shuffle(v, SAMPLES8{4, 5, 6, 7, 0, 1, 2, 3}); };
        auto by2 = [](SAMPLES8 v) { return __builtin_shuffle(v, SAMPLES8{2, 3, 0, 1, 6, 7, 4, 5}); };
        auto by1 = [](SAMPLES8 v) { return __builtin_shuffle(v, SAMPLES8{1, 0, 3, 2, 5, 4, 7, 6}); };
#endif
        SAMPLES8 t = by4(l);
        l = t < l ? t : l;
        t = by4(h);
        h = t > h ? t : h;
        t = by2(l);
        l = t < l ? t : l;
        t = by2(h);
        h = t > h ? t : h;
        if (channels == 1) {
            t = by1(l);
            l = t < l ? t : l;
            t = by1(h);
            h = t > h ? t : h;
        }
        for (int c = 0; c < channels; ++c) {
            lo[c] = std::min<int16_t>(lo[c], l[c]);
            hi[c] = std::max<int16_t>(hi[c], h[c]);
        }
    }
    for (; i < n; ++i) {
        const int c = static_cast<int>(i % channels);
        lo[c] = std::min(lo[c], s[i]);
        hi[c] = std::max(hi[c], s[i]);
    }
}

}  // namespace

int32_t PeakBlockFrames(int64_t frames)
{
    int64_t block = PEAK_MIN_BLOCK_FRAMES;
    while (frames > 0 && (frames + block - 1) / block > PEAK_TARGET_BLOCKS && block < (int64_t(1) << 30)) block *= 2;
    return static_cast<int32_t>(block);
}

PEAK_SUMMARY::PEAK_SUMMARY(int32_t channels, int64_t frames, int32_t block_frames)
    : channels_(std::max(channels, 1)), frames_(std::max<int64_t>(frames, 0)), block_frames_(std::max(block_frames, 1))
{
    int64_t blocks = (frames_ + block_frames_ - 1) / block_frames_;
    int64_t offset = 0;
    // Level 0, then coarser ones while a level has more than one block.
    for (;;) {
        level_blocks_.push_back(blocks);
        level_offset_.push_back(offset);
        offset += blocks * channels_;
        if (blocks <= 1) break;
        blocks = (blocks + PEAK_LEVEL_FACTOR - 1) / PEAK_LEVEL_FACTOR;
    }
    pair_count_ = offset;
}

void PEAK_SUMMARY::AllocatePairs()
{
    owned_.assign(static_cast<size_t>(pair_count_), PEAK_PAIR{NO_MIN, NO_MAX});
    pairs_ = owned_.data();
    owner_.reset();
}

void PEAK_SUMMARY::AdoptPairs(const PEAK_PAIR* pairs, std::shared_ptr<const void> owner)
{
    std::vector<PEAK_PAIR>().swap(owned_);
    pairs_ = pairs;
    owner_ = std::move(owner);
}

void PEAK_SUMMARY::BuildCoarseLevels()
{
    if (owned_.empty()) return;
    for (int32_t level = 1; level < levels(); ++level) {
        const PEAK_PAIR* below = level_pairs(level - 1);
        PEAK_PAIR* above = owned_.data() + level_offset_[static_cast<size_t>(level)];
        const int64_t below_blocks = blocks(level - 1);
        for (int64_t b = 0; b < blocks(level); ++b) {
            for (int32_t c = 0; c < channels_; ++c) {
                PEAK_PAIR p{NO_MIN, NO_MAX};
                const int64_t end = std::min<int64_t>((b + 1) * PEAK_LEVEL_FACTOR, below_blocks);
                for (int64_t k = b * PEAK_LEVEL_FACTOR; k < end; ++k) {
                    const PEAK_PAIR& q = below[k * channels_ + c];
                    p.min = std::min(p.min, q.min);
                    p.max = std::max(p.max, q.max);
                }
                above[b * channels_ + c] = p;
            }
        }
    }
}

int64_t PEAK_SUMMARY::FirstFrameOf(int64_t first) const
{
    first = std::clamp<int64_t>(first, 0, frames_);
    return first / block_frames_ * block_frames_;
}

int64_t PEAK_SUMMARY::EndFrameOf(int64_t end) const
{
    end = std::clamp<int64_t>(end, 0, frames_);
    return std::min(frames_, (end + block_frames_ - 1) / block_frames_ * block_frames_);
}

bool PEAK_SUMMARY::Range(int32_t channel, int64_t first, int64_t end, PEAK_PAIR* out) const
{
    if (!pairs_ || channel < 0 || channel >= channels_) return false;
    first = std::max<int64_t>(first, 0);
    end = std::min(end, frames_);
    if (first >= end) return false;
    int64_t a = first / block_frames_;
    int64_t b = (end - 1) / block_frames_;  // inclusive
    PEAK_PAIR p{NO_MIN, NO_MAX};
    auto take = [&](int32_t level, int64_t block) {
        const PEAK_PAIR& q = level_pairs(level)[block * channels_ + channel];
        p.min = std::min(p.min, q.min);
        p.max = std::max(p.max, q.max);
    };
    // Whole runs of sixteen blocks are taken from the level above; the ends of the range, where
    // a run is cut, from the level they lie in.
    for (int32_t level = 0; a <= b; ++level) {
        if (level + 1 >= levels() || b - a + 1 < 2 * PEAK_LEVEL_FACTOR) {
            for (int64_t k = a; k <= b; ++k) take(level, k);
            break;
        }
        while (a % PEAK_LEVEL_FACTOR != 0) take(level, a++);
        while ((b + 1) % PEAK_LEVEL_FACTOR != 0) take(level, b--);
        a /= PEAK_LEVEL_FACTOR;
        b = (b + 1) / PEAK_LEVEL_FACTOR - 1;
    }
    *out = p;
    return true;
}

PEAK_BUILDER::PEAK_BUILDER(const PCM_FORMAT& format, int64_t frames)
    : format_(format),
      summary_(std::make_shared<PEAK_SUMMARY>(std::clamp<int32_t>(format.channels, 1, 2), frames, PeakBlockFrames(frames)))
{
    summary_->AllocatePairs();
}

void PEAK_BUILDER::Add(const uint8_t* frames, int64_t count)
{
    const int channels = summary_->channels();
    const int bits = format_.bits_per_sample;
    const bool is_float = format_.format_tag == WAVE_FORMAT_IEEE_FLOAT;
    const int64_t frame_bytes = FrameBytes(format_);
    const int64_t block = summary_->block_frames();
    count = std::min(count, summary_->frames() - done_);
    if (!frames || count <= 0 || frame_bytes <= 0 || format_.channels != channels) return;
    std::vector<int16_t> decoded;
    PEAK_PAIR* level0 = summary_->mutable_pairs();
    while (count > 0) {
        const int64_t index = done_ / block;
        const int64_t run = std::min(count, (index + 1) * block - done_);
        const int16_t* samples = nullptr;
        if (bits == 16 && reinterpret_cast<uintptr_t>(frames) % alignof(int16_t) == 0) {
            samples = reinterpret_cast<const int16_t*>(frames);  // little-endian, as stored
        } else {
            decoded.resize(static_cast<size_t>(run * channels));
            for (int64_t i = 0; i < run * channels; ++i)
                decoded[static_cast<size_t>(i)] =
                    static_cast<int16_t>(DecodeSample(frames + i * (bits / 8), bits, is_float));
            samples = decoded.data();
        }
        int16_t lo[2] = {level0[index * channels].min, channels > 1 ? level0[index * channels + 1].min : NO_MIN};
        int16_t hi[2] = {level0[index * channels].max, channels > 1 ? level0[index * channels + 1].max : NO_MAX};
        FoldSamples(samples, run * channels, channels, lo, hi);
        for (int c = 0; c < channels; ++c) level0[index * channels + c] = PEAK_PAIR{lo[c], hi[c]};
        frames += run * frame_bytes;
        done_ += run;
        count -= run;
    }
}

std::shared_ptr<PEAK_SUMMARY> PEAK_BUILDER::Finish()
{
    // Blocks no frame reached (a source shorter than it said) read as silence.
    PEAK_PAIR* level0 = summary_->mutable_pairs();
    for (int64_t i = 0; i < summary_->blocks(0) * summary_->channels(); ++i)
        if (level0[i].min > level0[i].max) level0[i] = PEAK_PAIR{0, 0};
    summary_->BuildCoarseLevels();
    return summary_;
}

std::shared_ptr<PEAK_SUMMARY> BuildPeakSummary(SOURCE_READER* reader, const std::function<bool()>& cancelled)
{
    if (!reader) return nullptr;
    const PCM_FORMAT format = reader->format();
    const int64_t frame_bytes = reader->frame_bytes();
    if (frame_bytes <= 0 || format.channels < 1 || format.channels > 2) return nullptr;
    const int64_t frames = reader->frame_count();
    PEAK_BUILDER builder(format, frames);
    // Held as 16-bit values, so that 16-bit frames are read in place as what they are.
    std::vector<int16_t> buffer(static_cast<size_t>((READ_FRAMES * frame_bytes + 1) / 2));
    uint8_t* bytes = reinterpret_cast<uint8_t*>(buffer.data());
    for (int64_t first = 0; first < frames; first += READ_FRAMES) {
        if (cancelled && cancelled()) return nullptr;
        const int64_t count = std::min(READ_FRAMES, frames - first);
        if (!reader->Read(first, count, bytes)) return nullptr;
        builder.Add(bytes, count);
    }
    return builder.Finish();
}

std::shared_ptr<PEAK_SUMMARY> BuildPeakSummary(const char* path, const std::function<bool()>& cancelled)
{
    if (!path) return nullptr;
    std::unique_ptr<SOURCE_READER> reader = OpenSourceReader(path);
    return BuildPeakSummary(reader.get(), cancelled);
}
