#pragma once
// Platform-internal: the outputs a wave-audio device plays through. The real one feeds a Qt audio
// sink from the file; the silent one keeps time on the layer clock.
#include <cstdint>
#include <memory>
#include <string>

#include "wave/pcm_format.h"

namespace layer {

class AUDIO_OUTPUT {
public:
    virtual ~AUDIO_OUTPUT() = default;
    // Milliseconds played since the start.
    virtual int64_t ElapsedMs() = 0;
    // The whole range has been played.
    virtual bool Finished() = 0;
    // The output broke down; the device then carries on silently.
    virtual bool Failed() = 0;
};

// Plays frames first_frame .. end_frame - 1 of the file; null when no output device exists, the
// format cannot be given to it, or the sink cannot start. Its state changes wake the loop, which
// then notices the end.
std::unique_ptr<AUDIO_OUTPUT> StartSinkOutput(const std::string& path, const PCM_FORMAT& format,
                                              int64_t first_frame, int64_t end_frame);
// Frames the program mixes while it plays, handed over ahead of the device and played in order.
class AUDIO_STREAM {
public:
    virtual ~AUDIO_STREAM() = default;
    // Queues frames of the stream's format (whole frames only) behind those written before.
    virtual void Write(const uint8_t* bytes, size_t count) = 0;
    // Frames of the stream's format played since the start.
    virtual int64_t PlayedFrames() = 0;
    // The device went away or broke down; nothing more will be played.
    virtual bool Failed() = 0;
};
// A stream in format (PCM 8 or 16 bits, 1 or 2 channels), converted as StartSinkOutput converts
// when the device will not take it; null when no device exists or it will not start.
std::unique_ptr<AUDIO_STREAM> StartStreamOutput(const PCM_FORMAT& format);

// Keeps time from now on the layer clock; finishes after length_ms.
std::unique_ptr<AUDIO_OUTPUT> StartSilentOutput(int64_t length_ms);
// An audio output device exists (in test mode only the test sink).
bool AudioOutputAvailable();
// Test mode: back to no test sink.
void ResetTestAudioSink();
// Starts the short warning tone on the default output device (a tone already sounding is cut
// off); false when there is no device or it will not play, and the caller rings the bell instead.
bool PlayBeepTone();

}  // namespace layer
