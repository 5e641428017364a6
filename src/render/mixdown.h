#pragma once
// The mixdown engine: renders every clip of every unmuted track into a new PCM WAV file.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "wave/pcm_format.h"
#include "wave/wave_stream.h"

class TRACK_DATA_CLASS;

constexpr int32_t BLOCK_CAPACITY_BYTES = 100000;

// A window of loaded sample bytes of one file.
struct FRAME_BLOCK {
    int32_t capacity = BLOCK_CAPACITY_BYTES;
    std::vector<uint8_t> buffer;
    int32_t key = -1;     // source slot index, -1 for the output
    int32_t start = -1;   // byte offset in the data of the loaded bytes, -1 while none
    int32_t length = 0;   // loaded bytes
};

// What a run reports and asks. The command line, the tests and the output dialog implement it.
class MIXDOWN_PROGRESS {
public:
    virtual ~MIXDOWN_PROGRESS() = default;
    // 0 .. 100; called only when the value changes.
    virtual void SetProgress(int32_t percent) = 0;
    // "" at the start, then "%d/%d" of the clip ordinal and the clip total for each clip rendered.
    virtual void SetStatusText(const std::string& text) = 0;
    // Polled once per output frame; true stops the run after the frame being rendered.
    virtual bool CancelRequested() = 0;

    // With a flag set, the run reads the flag once per output frame instead of calling
    // CancelRequested: a plain load is far cheaper than a virtual call in the frame loop.
    // The flag must outlive the run; null (the default) goes back to CancelRequested.
    void UseCancelFlag(const std::atomic<bool>* flag) { cancel_flag_ = flag; }
    const std::atomic<bool>* cancel_flag() const { return cancel_flag_; }

private:
    const std::atomic<bool>* cancel_flag_ = nullptr;
};

// Loads the block that holds `frame` of the stream unless it is already loaded; with
// write_back, first writes the loaded bytes back. The block begins at `frame` and holds as
// many whole frames as fit, up to the end of the data. False, with the block unchanged, when
// frame lies outside 0 .. frame_count - 1 or the block's buffer cannot hold one frame; false
// also when the write back fails (block unchanged) or the read fails (block left empty).
bool FetchBlock(FRAME_BLOCK* block, int32_t frame, int32_t key, WAVE_STREAM* stream, bool write_back);

// Renders the model into path at format (channels 1 or 2, sample_rate above 0,
// bits_per_sample 8 or 16) for length_ms. Sets each clip's end_ms. False when the format is not
// one of those, the data would not fit a WAV file's 32-bit sizes, path names a source file of
// the model (under any spelling), or the output cannot be created or written; true otherwise,
// also after a cancel. progress may be null.
//
// A source frame outside its file's data contributes silence. Output frames before time 0 (a
// negative pos_ms, only possible from a file) are not rendered; the rest of the clip keeps its
// place. A clip whose source slot has a sample rate of 0 has no length in time and is skipped.
bool Mixdown(TRACK_DATA_CLASS* model, const char* path, PCM_FORMAT format, int32_t length_ms,
             MIXDOWN_PROGRESS* progress);

// The exact end of the latest clip: the largest pos_ms + SamplesToMs(length, rate) over clips
// whose source is a valid slot with a rate above 0, clamped to int32; 0 when there is none or
// every such end lies before 0.
int32_t ProjectEndMs(const TRACK_DATA_CLASS& model);
