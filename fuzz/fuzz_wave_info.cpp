// ReadWaveInfo on arbitrary bytes: never a crash, and a data size the file can hold.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "wave/pcm_format.h"
#include "wave/riff.h"
#include "wave/wave_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = ScratchFile("info.wav");
    PutScratchBytes(path, data, size);

    PCM_FORMAT format;
    const int32_t data_bytes = ReadWaveInfo(path.c_str(), &format);
    Require(data_bytes >= 0, "the data size is never negative");
    if (data_bytes > 0) {
        // The smallest file with sample data: RIFF header, 16-byte "fmt ", "data" header.
        Require(static_cast<size_t>(data_bytes) + WAVE_HEADER_BYTES <= size,
                "the data size fits in the file after the headers");
    }

    // The format query and the stream must agree on what the file holds.
    WAVE_STREAM stream;
    const bool opened = OpenWaveStream(path.c_str(), &stream);
    if (opened) {
        Require(IsAcceptedFormat(format), "a stream opens only on an accepted format");
        Require(stream.data_bytes == data_bytes, "stream and query see the same data size");
        Require(CloseWaveStream(&stream), "an open stream closes");
    } else if (data_bytes > 0) {
        Require(!IsAcceptedFormat(format), "an accepted file with data opens as a stream");
    }
    return 0;
}
