#pragma once
// The mixdown engine: renders every clip of every unmuted track into a new PCM WAV file.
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
};

// Loads the block that holds `frame` of the stream unless it is already loaded; with
// write_back, first writes the loaded bytes back. False when frame is past the stream's end
// (or before its start, or a write back failed).
bool FetchBlock(FRAME_BLOCK* block, int32_t frame, int32_t key, WAVE_STREAM* stream, bool write_back);

// Renders the model into path at format (channels, sample_rate, bits_per_sample) for length_ms.
// Sets each clip's end_ms. False when the output cannot be created or written; true otherwise,
// also after a cancel. progress may be null.
bool Mixdown(TRACK_DATA_CLASS* model, const char* path, PCM_FORMAT format, int32_t length_ms,
             MIXDOWN_PROGRESS* progress);

// The exact end of the latest clip: the largest pos_ms + SamplesToMs(length, rate) over clips
// whose source is a valid slot with a rate above 0; 0 when there is none.
int32_t ProjectEndMs(const TRACK_DATA_CLASS& model);
