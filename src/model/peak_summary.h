#pragma once
// A source's peak summary: for every channel the smallest and largest sample of each block of
// frames, in the common signed 16-bit range, with coarser levels of sixteen blocks each built
// from it, so that the waveform painters can draw each pixel column from the true extremes of
// the frames it covers at any zoom, in a handful of look-ups. Built once per source on the
// overview workers (or taken from the disk cache), kept beside the overview, never stored in the
// project.
#include <functional>
#include <cstdint>
#include <memory>
#include <vector>

#include "wave/pcm_format.h"

class SOURCE_READER;

struct PEAK_PAIR {
    int16_t min = 0;
    int16_t max = 0;
};

// Blocks of a coarser level per block of the level below.
constexpr int32_t PEAK_LEVEL_FACTOR = 16;
// Level 0 holds at most about this many blocks, so a summary stays a few megabytes however long
// its source; shorter sources get finer blocks, down to PEAK_MIN_BLOCK_FRAMES.
constexpr int64_t PEAK_TARGET_BLOCKS = int64_t(1) << 20;
constexpr int32_t PEAK_MIN_BLOCK_FRAMES = 16;

// The block size of a source of `frames` frames: the smallest power of two at least
// PEAK_MIN_BLOCK_FRAMES that keeps level 0 within PEAK_TARGET_BLOCKS blocks.
int32_t PeakBlockFrames(int64_t frames);

class PEAK_SUMMARY {
public:
    // The shape of a summary: channels, frames and block size decide the levels and their sizes.
    PEAK_SUMMARY(int32_t channels, int64_t frames, int32_t block_frames);

    int32_t channels() const { return channels_; }
    int64_t frames() const { return frames_; }
    int32_t block_frames() const { return block_frames_; }
    int32_t levels() const { return static_cast<int32_t>(level_blocks_.size()); }
    int64_t blocks(int32_t level) const { return level_blocks_[static_cast<size_t>(level)]; }
    // Pairs of all levels, level 0 first; within a level block by block, channels interleaved.
    int64_t pair_count() const { return pair_count_; }
    const PEAK_PAIR* pairs() const { return pairs_; }
    const PEAK_PAIR* level_pairs(int32_t level) const { return pairs_ + level_offset_[static_cast<size_t>(level)]; }

    // Storage the summary owns (a new summary) or shares (pairs that lie in a mapped cache file;
    // owner keeps them alive). AdoptPairs: pair_count() pairs at `pairs`.
    void AllocatePairs();
    void AdoptPairs(const PEAK_PAIR* pairs, std::shared_ptr<const void> owner);
    PEAK_PAIR* mutable_pairs() { return owned_.data(); }

    // Works the coarser levels out of level 0 (after level 0 is filled).
    void BuildCoarseLevels();

    // The smallest and largest sample of `channel` over the blocks that hold frames first ..
    // end - 1 (cut to the source): the extremes of frames FirstFrameOf(first) ..
    // EndFrameOf(end) - 1. False, *out untouched, for an empty range or a channel out of range.
    bool Range(int32_t channel, int64_t first, int64_t end, PEAK_PAIR* out) const;
    // The block-aligned frame span Range looks at for first .. end - 1.
    int64_t FirstFrameOf(int64_t first) const;
    int64_t EndFrameOf(int64_t end) const;

private:
    int32_t channels_;
    int64_t frames_;
    int32_t block_frames_;
    std::vector<int64_t> level_blocks_;
    std::vector<int64_t> level_offset_;
    int64_t pair_count_ = 0;
    const PEAK_PAIR* pairs_ = nullptr;
    std::vector<PEAK_PAIR> owned_;
    std::shared_ptr<const void> owner_;
};

// Gathers level 0 of a summary from frames handed in order, in the layout of `format` (8-bit
// unsigned, 16-bit and deeper signed, 32-bit float; 1 or 2 channels).
class PEAK_BUILDER {
public:
    PEAK_BUILDER(const PCM_FORMAT& format, int64_t frames);
    // The next `count` frames (stored bytes). Frames beyond the summary's frames are ignored.
    void Add(const uint8_t* frames, int64_t count);
    // The finished summary (coarse levels built); the frames never handed in count as silence.
    std::shared_ptr<PEAK_SUMMARY> Finish();

private:
    PCM_FORMAT format_;
    std::shared_ptr<PEAK_SUMMARY> summary_;
    int64_t done_ = 0;  // frames added so far
};

// Reads the whole source through the reader and builds its summary. Null when the reader fails,
// the format has no frames (no channels, a width of no bytes), or cancelled(), asked between
// reads, answers true.
std::shared_ptr<PEAK_SUMMARY> BuildPeakSummary(SOURCE_READER* reader,
                                               const std::function<bool()>& cancelled = nullptr);
// Opens path as a source and builds its summary; null when it cannot be opened or read.
std::shared_ptr<PEAK_SUMMARY> BuildPeakSummary(const char* path,
                                               const std::function<bool()>& cancelled = nullptr);
