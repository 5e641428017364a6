// ReadWaveFrames on arbitrary bytes with first frames, counts, buffer sizes and steps taken
// from the input's last bytes: never a write outside the buffer, and frames that match what a
// stream reads at the same places.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "wave/pcm_format.h"
#include "wave/wave_reader.h"

namespace {

constexpr uint8_t UNTOUCHED = 0xA5;

struct RUN {
    int32_t first_frame;
    int32_t frame_count;
    int32_t buffer_bytes;
    int32_t step;
};

uint32_t Tail32(const uint8_t* data, size_t size)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4 && i < size; ++i) v |= static_cast<uint32_t>(data[size - 1 - i]) << (8 * i);
    return v;
}

// What the stream reads at offset_bytes of the data, count bytes (silence outside the data).
bool StreamBytes(WAVE_STREAM* stream, int64_t offset_bytes, uint8_t* out, int32_t count)
{
    if (offset_bytes > std::numeric_limits<int32_t>::max()) {
        std::memset(out, SilenceByte(stream->format), static_cast<size_t>(count));
        return true;
    }
    return StreamRead(stream, static_cast<int32_t>(offset_bytes), out, count);
}

void Check(const std::string& path, const RUN& run)
{
    const int32_t room = run.buffer_bytes;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[static_cast<size_t>(room)]);
    std::memset(buffer.get(), UNTOUCHED, static_cast<size_t>(room));
    const bool read = ReadWaveFrames(path.c_str(), run.first_frame, run.frame_count, buffer.get(), room, run.step);

    WAVE_STREAM stream;
    const bool opened = OpenWaveStream(path.c_str(), &stream);
    if (run.first_frame < 0 || run.frame_count <= 0) {
        Require(!read, "bad arguments are refused");
    } else {
        Require(read == opened, "frames are read exactly when a stream opens");
    }
    if (!read || !opened) {
        if (opened) CloseWaveStream(&stream);
        return;
    }

    const int64_t frame_bytes = stream.frame_bytes;
    const int64_t offset = run.first_frame * frame_bytes;
    int64_t written = 0;
    if (offset >= stream.data_bytes) {
        written = 0;
    } else if (run.step <= 1) {
        written = std::min<int64_t>({run.frame_count * frame_bytes, stream.data_bytes - offset, room});
        std::unique_ptr<uint8_t[]> expected(new uint8_t[static_cast<size_t>(written) + 1]);
        Require(StreamBytes(&stream, offset, expected.get(), static_cast<int32_t>(written)), "stream read");
        Require(std::memcmp(buffer.get(), expected.get(), static_cast<size_t>(written)) == 0,
                "contiguous frames match the stream");
    } else {
        const int64_t places = (room - 1) / frame_bytes;
        // Room for the widest frame a stream opens with: 32-bit stereo.
        uint8_t frame[16];
        Require(frame_bytes <= static_cast<int64_t>(sizeof frame), "frames are at most 16 bytes");
        for (int64_t k = 0; k < places; ++k) {
            const int64_t at = offset + k * run.step * frame_bytes;
            Require(StreamBytes(&stream, at, frame, static_cast<int32_t>(frame_bytes)), "stream read");
            Require(std::memcmp(buffer.get() + k * frame_bytes, frame, static_cast<size_t>(frame_bytes)) == 0,
                    "decimated frames match the stream");
        }
        written = places * frame_bytes;
    }
    for (int64_t i = written; i < room; ++i) Require(buffer[i] == UNTOUCHED, "nothing past the frames read");
    Require(CloseWaveStream(&stream), "an open stream closes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = ScratchFile("frames.wav");
    PutScratchBytes(path, data, size);

    const uint32_t t = Tail32(data, size);
    const int32_t a = static_cast<int32_t>(t & 0xFFFF);
    const int32_t b = static_cast<int32_t>(t >> 16);
    const int32_t big = std::numeric_limits<int32_t>::max();
    const RUN runs[] = {
        {0, big, a % 8192 + 1, 1},          // the whole data, contiguously
        {0, big, b % 8192 + 1, a % 1000 + 2},  // an overview
        {a % 64, b % 100 + 1, 9, 10},       // nine bytes hold at most two 4-byte frames
        {b % 4096, a + 1, 4096, 0},
        {0, 1, 1, 2},                       // no whole place for a frame
        {0, big, 64, big},                  // steps far past the data
        {big, big, 64, 3},                  // a first frame whose offset needs 64 bits
        {-1 - a, 1, 16, 1},
        {0, -b, 16, 1},
    };
    for (const RUN& run : runs) Check(path, run);
    return 0;
}
