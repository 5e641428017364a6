#pragma once
// The mixdown engine: renders every clip of every unmuted track into a new PCM WAV file.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "render/render_output.h"
#include "wave/pcm_format.h"

class TRACK_DATA_CLASS;

// What a run reports and asks. The command line, the tests and the output dialog implement it.
// Every call comes from the thread that called Mixdown.
class MIXDOWN_PROGRESS {
public:
    virtual ~MIXDOWN_PROGRESS() = default;
    // 0 .. 100, the share of the output written; called only when the value changes.
    virtual void SetProgress(int32_t percent) = 0;
    // "" at the start, then "%d/%d" of the clips finished and the clip total, each time the
    // count changes. A clip is finished once its last frame is written; one that cannot sound
    // anywhere (no such source slot, a rate of 0) counts from the start.
    virtual void SetStatusText(const std::string& text) = 0;
    // Polled every few milliseconds and after each written block; true stops the run.
    virtual bool CancelRequested() = 0;
    // Once for each source slot that could be opened when the run began but failed a read
    // during it (truncated, removed, a read error); the rest of its clips is silence.
    virtual void SourceFailed(int32_t /*slot*/) {}
    // The output file while it is written: its descriptor and layout, for a signal handler that
    // must end the program and leave the file honest (RescueWaveFile). OutputEnded comes when
    // the file is finished or removed.
    virtual void OutputBegun(int /*fd*/, int64_t /*data_offset*/, int32_t /*frame_bytes*/) {}
    // Just before OutputBegun: the data size the header will claim, and the file written when it
    // is a temporary to be renamed to final_path once complete (null when final_path is written
    // directly). A handler that rescues the file renames it into place too.
    virtual void OutputTarget(int64_t /*data_bytes*/, const char* /*temporary_path*/, const char* /*final_path*/) {}
    virtual void OutputEnded() {}

    // With a flag set, the run reads the flag instead of calling CancelRequested; the mixing
    // threads see it at once. The flag must outlive the run; null (the default) goes back to
    // CancelRequested.
    void UseCancelFlag(const std::atomic<bool>* flag) { cancel_flag_ = flag; }
    const std::atomic<bool>* cancel_flag() const { return cancel_flag_; }

private:
    const std::atomic<bool>* cancel_flag_ = nullptr;
};

// Output frames of length_ms at rate, counted in 64 bits so that nothing is cut:
// trunc(ms x rate x 0.001), 0 for a negative length.
int64_t OutputFrameCount(int64_t length_ms, uint32_t rate);
// Whether length_ms of output at format fits the type asked for (MaxOutputFramesOf): at most
// 2^31 - 1 frames, and for WAV without RF64 the data of a plain WAV file. A longer request is
// refused, never shortened. Without a request: WAV, RF64 allowed.
bool OutputLengthFits(const PCM_FORMAT& format, int64_t length_ms, const OUTPUT_REQUEST& request = {});
// The longest length in whole milliseconds that fits, for the reasons given on refusing.
int64_t LongestOutputMs(const PCM_FORMAT& format, const OUTPUT_REQUEST& request = {});

// What a render makes besides the format: the file type and how clips at other rates are read.
struct MIXDOWN_OPTIONS {
    OUTPUT_REQUEST output;
    // Clips whose source rate differs from the output's are resampled with libsoxr (very high
    // quality) instead of taking the nearest earlier source frame; clips at the output's rate
    // are untouched. The bytes still do not depend on jobs, nor on where a partial mix starts.
    bool hq_resample = false;
};

// Renders the model into path at format (channels 1 or 2, sample_rate above 0,
// bits_per_sample 8 or 16) for length_ms. Sets each clip's end_ms. False when the format is not
// one of those, the length does not fit (OutputLengthFits), path names a source file of
// the model (under any spelling), a source could not be opened for want of file descriptors
// (errno EMFILE), or the output cannot be created or written (errno tells why); true otherwise,
// also after a cancel. progress may be null.
//
// The bytes go to a temporary file beside the output, renamed over it when complete, so a failed
// run leaves whatever file was there as it was (a symbolic link is written through). A device,
// a file with other hard links or another owner, or an output in a folder that cannot be written
// is written directly; a failed run removes such a file only when it began writing it.
//
// Every output block is mixed from the clips that reach it, tracks in index order and clips in
// array order, the running mix limited to the output's range (and quantised for 8-bit output)
// after each clip, and written once, in order. jobs mixing threads share the blocks; 0 takes
// as many as the amount of work calls for (at most one per processor), 1 mixes on the calling
// thread alone. The bytes do not depend on jobs.
// A cancelled run still leaves a file of the full length: what was written, silence after it.
//
// A source frame outside its file's data contributes silence, and so does the rest of every clip
// of a source once a read of it has failed: one failure per source, told through SourceFailed. Output frames before time 0 (a
// negative pos_ms, only possible from a file) are not rendered; the rest of the clip keeps its
// place. A clip whose source slot has a sample rate of 0 has no length in time and is skipped.
bool Mixdown(TRACK_DATA_CLASS* model, const char* path, PCM_FORMAT format, int32_t length_ms,
             MIXDOWN_PROGRESS* progress, int32_t jobs = 0);
// The same into the type options ask for: a WAV file (RF64 past what a plain one holds, unless
// that is refused), or FLAC holding exactly the WAV render's samples, or Ogg Vorbis or MP3
// encoded from the 16-bit mix (a lossy type always mixes at 16 bits).
bool Mixdown(TRACK_DATA_CLASS* model, const char* path, PCM_FORMAT format, int32_t length_ms,
             MIXDOWN_PROGRESS* progress, int32_t jobs, const MIXDOWN_OPTIONS& options);

// Output frames of a project mixed from any frame on, for hearing an arrangement while it is built.
// Every frame is byte for byte the same frame of a Mixdown of the same model at the same format
// whose length reaches it, whatever the first frame, the count and the jobs.
//
//     MIXDOWN_FRAMES mix(model, format, OutputFrameCount(ProjectEndMs(model), format.sample_rate));
//     mix.MixFrames(k, 4096, bytes);  // frames k .. k + 4095 as a render stores them
//
// The constructor takes the arrangement as it stands (tracks, master volumes, source paths and
// formats; not the overviews) and opens its sources, so later changes to the model do not reach
// the object: make a new one to hear them. One object serves one thread at a time; objects
// built from the same model may be used on different threads.
class MIXDOWN_FRAMES {
public:
    // format as for Mixdown; frame_count is the length of the render compared with, in frames.
    // hq_resample as MIXDOWN_OPTIONS has it.
    MIXDOWN_FRAMES(const TRACK_DATA_CLASS& model, PCM_FORMAT format, int64_t frame_count, bool hq_resample = false);
    ~MIXDOWN_FRAMES();
    MIXDOWN_FRAMES(const MIXDOWN_FRAMES&) = delete;
    MIXDOWN_FRAMES& operator=(const MIXDOWN_FRAMES&) = delete;

    // False for a format Mixdown refuses, or when memory ran out.
    bool ok() const { return state_ != nullptr; }
    // The format completed as Mixdown completes it (block_align is the bytes per frame).
    const PCM_FORMAT& format() const { return format_; }
    int64_t frame_count() const { return frame_count_; }

    // Writes output frames first .. first + count - 1 to out, count x block_align bytes in the
    // stored form of a WAV file's data; frames at or past frame_count are silence. jobs as for
    // Mixdown (1: on the calling thread alone). A set cancel flag stops the mixing early: the
    // result is then false and the bytes are not to be used. False also for a first or count
    // below 0, or when !ok().
    bool MixFrames(int64_t first, int64_t count, uint8_t* out, int32_t jobs = 1,
                   const std::atomic<bool>* cancel = nullptr);

private:
    struct STATE;
    PCM_FORMAT format_;
    int64_t frame_count_;
    std::unique_ptr<STATE> state_;
};

// The exact end of the latest clip: the largest pos_ms + SamplesToMs(length, rate) over clips
// whose source is a valid slot with a rate above 0, clamped to int32; 0 when there is none or
// every such end lies before 0.
int32_t ProjectEndMs(const TRACK_DATA_CLASS& model);
