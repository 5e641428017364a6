#include "render/CLPlayer.h"

#include <algorithm>

#include "model/conversions.h"
#include "model/edit_history.h"
#include "render/mixdown.h"
#include "app/program_globals.h"
#include "app/program_state.h"

namespace {

// Frames mixed at a time: small, so that an edit is heard soon after it is made.
constexpr int32_t PIECE_MS = 25;
// A device whose position has not moved for this long while it holds frames has stalled; a
// second beyond what it may hold, as the play dialog waits for a sound server.
constexpr DWORD STALL_MS = CLPlayer::AHEAD_MS + 1000;
// How long an ended play's output stays open, so that the device plays out what it holds.
constexpr DWORD DRAIN_MS = 500;

}  // namespace

struct CLPlayer::ARRANGEMENT {
    std::vector<TRACK_ENTRY> tracks;
    double master[3] = {};
    struct SOURCE {
        std::string path;
        PCM_FORMAT format;
        int32_t frame_count;
    };
    std::vector<SOURCE> sources;
};

CLPlayer::CLPlayer() = default;

CLPlayer::~CLPlayer()
{
    Stop();
    CloseDraining(true);
}

bool CLPlayer::SameArrangement(const TRACK_DATA_CLASS& model) const
{
    const ARRANGEMENT& a = *arrangement_;
    if (a.tracks.size() != model.tracks.size() || a.sources.size() != model.sources.size()) return false;
    for (int i = 0; i < 3; ++i) {
        if (a.master[i] != model.master_volume[i]) return false;
    }
    for (size_t i = 0; i < a.sources.size(); ++i) {
        const WAVE_ENTRY& s = model.sources[i];
        const ARRANGEMENT::SOURCE& t = a.sources[i];
        if (t.path != s.path || t.frame_count != s.frame_count || t.format.sample_rate != s.format.sample_rate ||
            t.format.channels != s.format.channels || t.format.bits_per_sample != s.format.bits_per_sample ||
            t.format.format_tag != s.format.format_tag)
            return false;
    }
    for (size_t i = 0; i < a.tracks.size(); ++i) {
        if (!SameTrack(a.tracks[i], model.tracks[i])) return false;
    }
    return true;
}

void CLPlayer::TakeArrangement(const TRACK_DATA_CLASS& model)
{
    auto a = std::make_unique<ARRANGEMENT>();
    a->tracks = model.tracks;
    for (int i = 0; i < 3; ++i) a->master[i] = model.master_volume[i];
    for (const WAVE_ENTRY& s : model.sources) a->sources.push_back({s.path, s.format, s.frame_count});
    arrangement_ = std::move(a);
    const int64_t frames = OutputFrameCount(ProjectEndMs(model), format_.sample_rate);
    mixer_ = std::make_unique<MIXDOWN_FRAMES>(model, format_, frames, hq_resample_);
    if (to_end_) end_ = std::max(frames, first_);
}

CLPlayer::START_RESULT CLPlayer::Start(const TRACK_DATA_CLASS& model, const PCM_FORMAT& format, int32_t from_ms,
                                       int32_t to_ms, bool loop)
{
    Stop();
    CloseDraining(true);
    // Taken when a play starts; a change in the settings dialog counts from the next.
    hq_resample_ = ReadHqResampleSetting(g_program.settings_path);
    format_ = format;
    format_.format_tag = WAVE_FORMAT_PCM;
    format_.block_align = static_cast<uint16_t>(format.bits_per_sample / 8 * format.channels);
    format_.avg_bytes_per_sec = format_.block_align * format.sample_rate;
    loop_ = loop;
    to_end_ = to_ms < 0;
    first_ = std::max<int64_t>(MsToSamples(std::max(from_ms, 0), format_.sample_rate), 0);
    end_ = to_end_ ? first_ : std::max<int64_t>(MsToSamples(to_ms, format_.sample_rate), first_);
    TakeArrangement(model);
    if (!mixer_->ok() || end_ <= first_) {
        const bool nothing = mixer_->ok();
        mixer_.reset();
        arrangement_.reset();
        return nothing ? PLAY_NOTHING : PLAY_NO_OUTPUT;
    }
    WAVEFORMATEX wf;
    wf.wFormatTag = WAVE_FORMAT_PCM_TAG;
    wf.nChannels = format_.channels;
    wf.nSamplesPerSec = format_.sample_rate;
    wf.nAvgBytesPerSec = format_.avg_bytes_per_sec;
    wf.nBlockAlign = format_.block_align;
    wf.wBitsPerSample = format_.bits_per_sample;
    if (waveOutOpen(&out_, WAVE_MAPPER, &wf, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        out_ = nullptr;
        mixer_.reset();
        arrangement_.reset();
        return PLAY_NO_OUTPUT;
    }
    next_ = first_;
    handed_ = 0;
    played_ = 0;
    moved_at_ = timeGetTime();
    if (!Fill()) {
        Stop();
        return PLAY_NO_OUTPUT;
    }
    return PLAY_STARTED;
}

void CLPlayer::Stop()
{
    // Outputs of ended plays go too, so that nothing of the device outlives a stop.
    CloseDraining(true);
    if (!out_) return;
    waveOutReset(out_);
    waveOutClose(out_);
    out_ = nullptr;
    mixer_.reset();
    arrangement_.reset();
}

void CLPlayer::CloseDraining(bool all)
{
    const DWORD now = timeGetTime();
    draining_.erase(std::remove_if(draining_.begin(), draining_.end(),
                                   [&](const DRAINING& d) {
                                       if (!all && static_cast<int32_t>(now - d.close_at) < 0) return false;
                                       waveOutClose(d.out);
                                       return true;
                                   }),
                    draining_.end());
}

// Mixes and hands over pieces until the device holds AHEAD_MS beyond what has been heard. False
// when the device refused them.
bool CLPlayer::Fill()
{
    const int64_t rate = format_.sample_rate;
    const int64_t ahead = rate * AHEAD_MS / 1000;
    const int64_t piece = std::max<int64_t>(rate * PIECE_MS / 1000, 1);
    piece_.resize(static_cast<size_t>(piece * format_.block_align));
    while (handed_ - played_ < ahead) {
        if (next_ >= end_) {
            if (!loop_) break;
            next_ = first_;
        }
        const int64_t n = std::min(piece, end_ - next_);
        if (!mixer_->MixFrames(next_, n, piece_.data())) return false;
        WAVEHDR header;
        header.lpData = reinterpret_cast<char*>(piece_.data());
        header.dwBufferLength = static_cast<DWORD>(n * format_.block_align);
        if (waveOutWrite(out_, &header, sizeof header) != MMSYSERR_NOERROR) return false;
        next_ += n;
        handed_ += n;
    }
    return true;
}

CLPlayer::TICK_RESULT CLPlayer::Tick(const TRACK_DATA_CLASS& model)
{
    CloseDraining(false);
    if (!out_) return TICK_IDLE;
    MMTIME time;
    time.wType = TIME_SAMPLES;
    if (waveOutGetPosition(out_, &time, sizeof time) != MMSYSERR_NOERROR) {
        Stop();
        return TICK_FAILED;
    }
    const DWORD now = timeGetTime();
    const int64_t played = std::min<int64_t>(time.u.sample, handed_);
    if (played != played_ || handed_ == played_) moved_at_ = now;
    played_ = played;
    if (!SameArrangement(model)) {
        TakeArrangement(model);
        if (!mixer_->ok()) {
            Stop();
            return TICK_FAILED;
        }
    }
    // With everything handed over, a position that stops short of the last frame (a sound server
    // that never reports its tail, or an edit that ended the arrangement before what was
    // already handed) is the end of the play, not a device that failed.
    const bool all_handed = !loop_ && next_ >= end_;
    if (!all_handed && now - moved_at_ > STALL_MS) {
        Stop();
        return TICK_FAILED;
    }
    if (all_handed && (played_ >= handed_ || now - moved_at_ > DRAIN_MS)) {
        draining_.push_back({out_, now + DRAIN_MS});
        out_ = nullptr;
        mixer_.reset();
        arrangement_.reset();
        return TICK_ENDED;
    }
    if (!Fill()) {
        Stop();
        return TICK_FAILED;
    }
    return TICK_PLAYING;
}

int64_t CLPlayer::HeardFrame() const
{
    if (!loop_) return std::min(first_ + played_, std::max(end_, first_));
    const int64_t span = std::max<int64_t>(end_ - first_, 1);
    return first_ + played_ % span;
}

int32_t CLPlayer::HeardMs() const { return SamplesToMs(static_cast<int32_t>(HeardFrame()), format_.sample_rate); }
