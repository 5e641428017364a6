#pragma once
// Sound files other than WAV for fixtures, written by libsndfile from 16-bit samples.
#include <cstdint>
#include <string>
#include <vector>

// Writes interleaved 16-bit samples as path in libsndfile's format word (major | coding);
// false when libsndfile refuses that format, rate or channel count.
bool WriteSoundFile(const std::string& path, int format, int channels, int rate, const std::vector<int16_t>& samples);

// The same from doubles (for float codings: values at and past full scale, NaN).
bool WriteSoundFileDoubles(const std::string& path, int format, int channels, int rate,
                           const std::vector<double>& samples);

// Every frame libsndfile decodes from path, front to back, at 16-bit precision by the rule of
// WAV sources (integer codings by their top 16 bits, float codings as trunc(x × 32768)
// limited); empty when it cannot open it.
std::vector<int16_t> DecodeWhole(const std::string& path, int* channels = nullptr);

// A tone on each channel that changes every frame, so a misplaced frame shows.
std::vector<int16_t> TestTone(int channels, int64_t frames, int rate);
