// Wave output written ahead, over the layer's audio streams.
#include <map>
#include <memory>

#include "platform/audio_device.h"
#include "platform/mmsystem.h"
#include "platform/window_internal.h"

namespace layer {
namespace {

// One open output. A missing stream with lost false means a reset that the next write undoes; lost
// means that restart failed, after which writes and position queries return an error.
struct WAVE_OUT {
    PCM_FORMAT format;
    std::unique_ptr<AUDIO_STREAM> stream;  // none after a reset, until the next write
    bool lost = false;
};

// Handles are map keys counted from 1, so none is null. ResetWaveOut leaves next alone, so a
// handle from before it does not match a newer output.
struct WAVE_OUT_STATE {
    std::map<uintptr_t, WAVE_OUT> outputs;
    uintptr_t next = 1;
};

WAVE_OUT_STATE& W()
{
    static WAVE_OUT_STATE state;
    return state;
}

void ResetWaveOut() { W().outputs.clear(); }

// The handle is looked up, not dereferenced, so a closed one gives null.
WAVE_OUT* Find(HWAVEOUT h)
{
    auto it = W().outputs.find(reinterpret_cast<uintptr_t>(h));
    return it == W().outputs.end() ? nullptr : &it->second;
}

}  // namespace
}  // namespace layer

MMRESULT waveOutOpen(HWAVEOUT* out, UINT device, const WAVEFORMATEX* format, DWORD_PTR, DWORD_PTR, DWORD flags)
{
    using namespace layer;
    static bool registered = false;
    if (!registered)
        AddTestModeReset(&ResetWaveOut);
    registered = true;
    if (!out || !format)
        return MMSYSERR_INVALPARAM;
    *out = nullptr;
    if (device != WAVE_MAPPER && device != 0)
        return MMSYSERR_BADDEVICEID;
    // No callback is offered; callers follow progress through WHDR_DONE and waveOutGetPosition.
    if (flags != CALLBACK_NULL)
        return MMSYSERR_INVALPARAM;
    if (!AudioOutputAvailable())
        return MMSYSERR_NODRIVER;
    PCM_FORMAT f;
    f.format_tag = format->wFormatTag;
    f.channels = format->nChannels;
    f.sample_rate = format->nSamplesPerSec;
    f.bits_per_sample = format->wBitsPerSample;
    f.block_align = format->nBlockAlign;
    f.avg_bytes_per_sec = format->nAvgBytesPerSec;
    // The block size must match the other fields: 16-bit stereo needs 2 * 16 / 8 = 4 bytes.
    if (f.format_tag != WAVE_FORMAT_PCM || (f.channels != 1 && f.channels != 2) ||
        (f.bits_per_sample != 8 && f.bits_per_sample != 16) || f.sample_rate == 0 ||
        f.block_align != f.channels * f.bits_per_sample / 8)
        return WAVERR_BADFORMAT;
    // The stream starts before a handle is assigned, so on failure no entry exists and *out stays
    // null.
    std::unique_ptr<AUDIO_STREAM> stream = StartStreamOutput(f);
    if (!stream)
        return MMSYSERR_ALLOCATED;
    const uintptr_t id = W().next++;
    W().outputs[id] = WAVE_OUT{f, std::move(stream)};
    *out = reinterpret_cast<HWAVEOUT>(id);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT h, WAVEHDR* header, UINT size)
{
    layer::WAVE_OUT* w = layer::Find(h);
    if (!w)
        return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(WAVEHDR) || (header->dwBufferLength > 0 && !header->lpData))
        return MMSYSERR_INVALPARAM;
    // Restarts the stream after a reset in the format given at open. A failed restart is
    // remembered and not tried again.
    if (!w->stream && !w->lost) {
        w->stream = layer::StartStreamOutput(w->format);
        w->lost = !w->stream;
    }
    if (!w->stream || w->stream->Failed())
        return MMSYSERR_ERROR;
    const DWORD frame = w->format.block_align;
    // Rounds down to whole frames: with 4-byte frames, 1023 bytes become 1020.
    const DWORD bytes = header->dwBufferLength / frame * frame;
    w->stream->Write(reinterpret_cast<const uint8_t*>(header->lpData), bytes);
    // Set before returning, so the header already reads as done when the caller gets it back.
    header->dwFlags |= WHDR_DONE;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetPosition(HWAVEOUT h, MMTIME* time, UINT size)
{
    layer::WAVE_OUT* w = layer::Find(h);
    if (!w)
        return MMSYSERR_INVALHANDLE;
    if (!time || size < sizeof(MMTIME))
        return MMSYSERR_INVALPARAM;
    if (w->lost || (w->stream && w->stream->Failed()))
        return MMSYSERR_ERROR;
    // Zero after a reset, until a write starts a new stream.
    const int64_t frames = w->stream ? w->stream->PlayedFrames() : 0;
    if (time->wType == TIME_MS) {
        // Multiplied in 64 bits before narrowing: 22050 frames at 44100 Hz give 500 ms.
        time->u.ms = DWORD(frames * 1000 / w->format.sample_rate);
    } else if (time->wType == TIME_BYTES) {
        time->u.cb = DWORD(frames * w->format.block_align);
    } else {
        // Any other requested unit is answered in samples, and wType is changed to tell the caller
        // so.
        time->wType = TIME_SAMPLES;
        time->u.sample = DWORD(frames);
    }
    return MMSYSERR_NOERROR;
}

// Drops the stream but keeps the entry and its format, so the handle stays valid.
MMRESULT waveOutReset(HWAVEOUT h)
{
    layer::WAVE_OUT* w = layer::Find(h);
    if (!w)
        return MMSYSERR_INVALHANDLE;
    // The next write starts the device again.
    w->stream.reset();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT h)
{
    auto& outputs = layer::W().outputs;
    auto it = outputs.find(reinterpret_cast<uintptr_t>(h));
    if (it == outputs.end())
        return MMSYSERR_INVALHANDLE;
    // Erasing the entry also destroys its stream.
    outputs.erase(it);
    return MMSYSERR_NOERROR;
}

// Narrowing to DWORD makes the value wrap after about 49.7 days, so compare times by unsigned
// difference.
DWORD timeGetTime() { return DWORD(layer::NowMs()); }
