#pragma once
// Sources as every reader of them sees them: RIFF WAVE files through our own reader, anything
// else libsndfile opens (FLAC, Ogg Vorbis, Opus, MP3, AIFF, W64, RF64, CAF...) decoded to
// 16-bit frames. The window, the overview workers, playback and the mixdown all read here.
#include <cstdint>
#include <memory>
#include <string>

#include "wave/pcm_format.h"
#include "wave/wave_reader.h"

// Decoded sources above this rate are refused: nothing this program makes needs more.
constexpr uint32_t SOURCE_MAX_RATE = 384000;

struct SOURCE_INFO {
    WAVE_VERDICT verdict = WAVE_NOT_FOUND;
    // A WAV file's own record; for a decoded file tag 1, 16 bits and the decoded channels and
    // rate (the frames the readers below hand out).
    PCM_FORMAT format;
    int64_t frame_count = 0;  // whole frames; a decoded file's count is its decoder's
    bool decoded = false;     // read through libsndfile
    int decoder_error = 0;    // libsndfile's error number when it refused the file (SF_ERR_*)
    std::string reason;       // and its own words
};

// What a file is and whether it can be a source. A RIFF WAVE file is judged as JudgeWaveFile
// judges it (one with more than the 2 GiB of samples our reader addresses is read whole through
// libsndfile); any other file is opened by content through libsndfile.
SOURCE_INFO JudgeSourceFile(const char* path);

// One source open for reading frames. Safe to use from several threads at once.
class SOURCE_READER {
public:
    virtual ~SOURCE_READER() = default;
    SOURCE_READER(const SOURCE_READER&) = delete;
    SOURCE_READER& operator=(const SOURCE_READER&) = delete;

    const PCM_FORMAT& format() const { return format_; }
    int32_t frame_bytes() const { return FrameBytes(format_); }
    int64_t frame_count() const { return frame_count_; }
    bool decoded() const { return decoded_; }

    // Frames first .. first + count - 1 into out as stored frames (little-endian; a decoded
    // source gives signed 16-bit), frames outside the source as silence. False when the file
    // cannot be read; out is then silence where nothing was read.
    virtual bool Read(int64_t first, int64_t count, uint8_t* out) = 0;

protected:
    SOURCE_READER() = default;
    PCM_FORMAT format_;
    int64_t frame_count_ = 0;
    bool decoded_ = false;
};

// Opens an accepted source (JudgeSourceFile's verdict WAVE_READABLE); null otherwise. With
// keep_open clear a WAV file is opened again for each read (for runs with more sources than
// file descriptors), and must still be the same format then.
std::unique_ptr<SOURCE_READER> OpenSourceReader(const char* path, bool keep_open = true);

// The overview read: as ReadWaveFrames, for any source, in the frames SOURCE_READER hands out.
bool ReadSourceFrames(const char* path, int32_t first_frame, int32_t frame_count, uint8_t* buffer,
                      int32_t buffer_bytes, int32_t step);
