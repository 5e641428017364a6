#pragma once
// The file a render is written into: WAV (plain, or RF64 when longer than a WAV file holds), or
// FLAC, Ogg Vorbis or MP3 through libsndfile. Frames come in the stored form of WAV data, front
// to back, each written once.
#include <cstdint>
#include <memory>
#include <string>

#include "wave/pcm_format.h"

enum OUTPUT_TYPE { OUTPUT_WAV, OUTPUT_FLAC, OUTPUT_OGG, OUTPUT_MP3 };

// The type a file name asks for by its extension (.flac, .ogg / .oga, .mp3, any letter case);
// WAV for every other name.
OUTPUT_TYPE OutputTypeOfPath(const std::string& path);
// "wav", "flac", "ogg", "mp3" and back; false for another word.
bool ParseOutputType(const std::string& word, OUTPUT_TYPE* type);
const char* OutputTypeWord(OUTPUT_TYPE type);

// Lossy types are encoded from the 16-bit mix, whatever width was asked for.
inline bool IsLossy(OUTPUT_TYPE type) { return type == OUTPUT_OGG || type == OUTPUT_MP3; }

// Encoder quality of Ogg Vorbis and MP3, 0 (smallest) to 10 (best): libsndfile's variable-rate
// quality of quality / 10.
constexpr int32_t DEFAULT_OUTPUT_QUALITY = 5;

struct OUTPUT_REQUEST {
    OUTPUT_TYPE type = OUTPUT_WAV;
    int32_t quality = DEFAULT_OUTPUT_QUALITY;
    // A WAV render longer than a plain WAV file holds is written as RF64; clear, it is refused.
    bool rf64 = true;
};

// The most output frames of format a request's type holds; WAV: 2^32 - 1 bytes less the header
// without RF64, else (and for the others) 2^31 - 1 frames, the most a render counts.
int64_t MaxOutputFramesOf(const PCM_FORMAT& format, const OUTPUT_REQUEST& request);

class RENDER_OUTPUT {
public:
    virtual ~RENDER_OUTPUT() = default;
    // Appends count bytes of frames in the stored form of WAV data at the output's format.
    virtual bool Append(const uint8_t* bytes, int64_t count) = 0;
    // Silence up to the full length, then the file made whole and closed.
    virtual bool Finish() = 0;
    // Closes and removes the file.
    virtual void Abandon() = 0;
    // A WAV output's descriptor and layout for a signal handler (RescueWaveFile); fd -1 for the
    // others.
    virtual int fd() const { return -1; }
    virtual int64_t data_offset() const { return 0; }
};

// Creates path (replacing any regular file) for frame_count frames of format (channels 1 or 2,
// 8 or 16 bits; lossy types take 16 bits only). Null when it cannot be created or the length
// does not fit the type.
std::unique_ptr<RENDER_OUTPUT> CreateRenderOutput(const char* path, const PCM_FORMAT& format, int64_t frame_count,
                                                  const OUTPUT_REQUEST& request);
