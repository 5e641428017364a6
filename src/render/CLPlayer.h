#pragma once
// Plays the arrangement itself: the render engine mixes it on the fly, a little ahead of the wave
// output, so that what is heard from a frame on is what a render writes from that frame. Edits
// reach what is mixed next; blocks already handed to the device play out.
#include <cstdint>
#include <memory>
#include <vector>

#include "model/track_data.h"
#include "platform/mmsystem.h"
#include "wave/pcm_format.h"

class MIXDOWN_FRAMES;

class CLPlayer {
public:
    CLPlayer();
    ~CLPlayer();
    CLPlayer(const CLPlayer&) = delete;
    CLPlayer& operator=(const CLPlayer&) = delete;

    enum START_RESULT { PLAY_STARTED, PLAY_NOTHING, PLAY_NO_OUTPUT };
    // Plays from from_ms up to to_ms (below 0: the end of the latest clip, following edits), once
    // or, with loop, over and over. PLAY_NOTHING when that span holds no frame (nothing is
    // opened), PLAY_NO_OUTPUT when the output cannot be opened or started. A play under way is
    // stopped first.
    START_RESULT Start(const TRACK_DATA_CLASS& model, const PCM_FORMAT& format, int32_t from_ms, int32_t to_ms,
                       bool loop);
    // Stops at once; what the device still holds is dropped, also the last frames of a play that
    // ended by itself.
    void Stop();
    bool IsPlaying() const { return out_ != nullptr; }

    enum TICK_RESULT { TICK_IDLE, TICK_PLAYING, TICK_ENDED, TICK_FAILED };
    // Called often while playing (the window's timer): takes in any change of the arrangement,
    // mixes what is due ahead and follows the device. TICK_ENDED once the last frame has been
    // heard, TICK_FAILED when the device went away or stalled; the play is then over.
    TICK_RESULT Tick(const TRACK_DATA_CLASS& model);

    // The output frame and time heard now (the device's played position), within the span.
    int64_t HeardFrame() const;
    int32_t HeardMs() const;
    // Frames handed to the device since the start, and how many of them have been heard.
    int64_t FramesHanded() const { return handed_; }
    int64_t FramesHeard() const { return played_; }
    // The format played (completed: block_align set).
    const PCM_FORMAT& format() const { return format_; }
    // How far the mix runs ahead of what is heard: enough to ride out a late timer tick, little
    // enough that an edit is heard within 0.3 s (this, a timer tick and a piece).
    static constexpr int32_t AHEAD_MS = 200;

private:
    // What the mix depends on, to see that the arrangement changed.
    struct ARRANGEMENT;
    bool SameArrangement(const TRACK_DATA_CLASS& model) const;
    void TakeArrangement(const TRACK_DATA_CLASS& model);
    bool Fill();
    void CloseDraining(bool all);

    PCM_FORMAT format_{};
    std::unique_ptr<MIXDOWN_FRAMES> mixer_;
    std::unique_ptr<ARRANGEMENT> arrangement_;
    HWAVEOUT out_ = nullptr;
    bool loop_ = false;
    bool to_end_ = false;
    bool hq_resample_ = false;  // the "hq" setting when the play started
    int64_t first_ = 0;   // the span's frames first_ .. end_ - 1
    int64_t end_ = 0;
    int64_t next_ = 0;    // the next frame to mix
    int64_t handed_ = 0;
    int64_t played_ = 0;
    DWORD moved_at_ = 0;  // when the device's position last moved (or the play began)
    std::vector<uint8_t> piece_;
    // Outputs of ended plays, kept until what they hold has surely been heard.
    struct DRAINING {
        HWAVEOUT out;
        DWORD close_at;
    };
    std::vector<DRAINING> draining_;
};
