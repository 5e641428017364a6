// A stream over arbitrary bytes: OpenWaveStream, then StreamRead and LoadFrame over the whole
// data in blocks of a size taken from the input, and reads at offsets taken from the input.
// Every byte and sample read must be the file's own (silence outside the data).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "wave/pcm_format.h"
#include "wave/riff.h"
#include "wave/wave_reader.h"

namespace {

// The data byte at offset i as the file holds it, silence outside the data.
uint8_t DataByte(const WAVE_STREAM& s, const uint8_t* file, int64_t i)
{
    if (i < 0 || i >= s.data_bytes) return SilenceByte(s.format);
    return file[s.data_offset + i];
}

void CheckBlock(WAVE_STREAM* s, const uint8_t* file, int64_t offset, int32_t count)
{
    std::vector<uint8_t> block(static_cast<size_t>(count) + 1);
    Require(StreamRead(s, static_cast<int32_t>(offset), block.data(), count), "a stream read succeeds");
    Require(s->position == offset + count, "the position follows the read");
    for (int32_t i = 0; i < count; ++i)
        Require(block[i] == DataByte(*s, file, offset + i), "read bytes are the file's");

    // Every whole frame inside the block, as the mixdown loads it.
    const int64_t fb = s->frame_bytes;
    const int64_t first = offset <= 0 ? 0 : (offset + fb - 1) / fb;
    for (int64_t f = first; (f + 1) * fb <= offset + count && f < s->frame_count; ++f) {
        Require(LoadFrame(s, static_cast<int32_t>(f), block.data(), static_cast<int32_t>(offset)),
                "a frame inside the block loads");
        uint8_t raw[16];  // the widest frame: 32-bit stereo
        Require(fb <= static_cast<int64_t>(sizeof raw), "frames are at most 16 bytes");
        for (int64_t i = 0; i < fb; ++i) raw[i] = DataByte(*s, file, f * fb + i);
        Require(s->values[0] == GetFrameSample(raw, 0, s->format), "channel 0 is the file's");
        Require(s->values[1] == GetFrameSample(raw, 1, s->format), "channel 1 is the file's");
    }
    if (offset > 0) {
        // The frame that starts just before the block is refused and leaves the values alone.
        const int32_t before[2] = {s->values[0], s->values[1]};
        const int32_t f = static_cast<int32_t>((offset - 1) / fb);
        Require(!LoadFrame(s, f, block.data(), static_cast<int32_t>(offset)), "a frame before the block is refused");
        Require(s->values[0] == before[0] && s->values[1] == before[1], "a refused frame keeps values");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = ScratchFile("stream.wav");
    PutScratchBytes(path, data, size);

    WAVE_STREAM stream;
    if (!OpenWaveStream(path.c_str(), &stream)) return 0;
    Require(IsAcceptedFormat(stream.format), "only accepted formats open");
    Require(stream.frame_bytes == FrameBytes(stream.format), "frame size from the format");
    Require(stream.data_offset >= WAVE_HEADER_BYTES, "the data follows the headers");
    Require(stream.data_offset + stream.data_bytes <= static_cast<int64_t>(size), "the data is inside the file");
    Require(static_cast<int64_t>(stream.frame_count) * stream.frame_bytes <= stream.data_bytes &&
                static_cast<int64_t>(stream.frame_count + 1) * stream.frame_bytes > stream.data_bytes,
            "frame_count counts the whole frames");

    // Blocks of 1 to 64 frames from one frame before the data to one block past it.
    const int32_t frames_per_block = size > 0 ? data[size - 1] % 64 + 1 : 1;
    const int32_t block_bytes = frames_per_block * stream.frame_bytes;
    for (int64_t at = -block_bytes; at <= stream.data_bytes + block_bytes; at += block_bytes)
        CheckBlock(&stream, data, at, block_bytes);

    // Then back and forth, at offsets the input chooses, of odd sizes too.
    for (size_t i = 0; i + 3 < size && i < 64; i += 4) {
        const int64_t span = stream.data_bytes + 2 * block_bytes + 1;
        const int64_t at = static_cast<int64_t>(data[i] | (data[i + 1] << 8) | (data[i + 2] << 16)) % span - block_bytes;
        CheckBlock(&stream, data, at, data[i + 3] % 200);
    }

    Require(CloseWaveStream(&stream), "an open stream closes");
    Require(!CloseWaveStream(&stream), "a closed stream does not close again");
    return 0;
}
