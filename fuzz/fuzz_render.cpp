// The mixdown of an arbitrary project file, for at most a fifth of a second of output, in an
// output format the input picks. A render must finish with a file of exactly the length asked
// for; the seed projects refer to real sources, so clips are read and mixed.
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "model/conversions.h"
#include "model/track_data.h"
#include "model/view_scale.h"
#include "project/project_file.h"
#include "render/mixdown.h"
#include "wave/riff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string input = ScratchFile("render.sbp");
    static const std::string output = ScratchFile("render.wav");
    PutScratchBytes(input, data, size);

    TRACK_DATA_CLASS model;
    model.display_interval_ms = 0;  // the renderer draws nothing
    VIEW_SCALE out_view;
    VIEW_SCALE in_view;
    if (!ReadProject(input.c_str(), &model, &out_view, &in_view)) return 0;

    static const uint32_t RATES[] = {8000, 11025, 22050, 44100, 48000};
    const uint8_t pick = size > 0 ? data[size - 1] : 0;
    PCM_FORMAT format;
    format.channels = static_cast<uint16_t>(1 + pick % 2);
    format.bits_per_sample = static_cast<uint16_t>((pick / 2) % 2 ? 16 : 8);
    format.sample_rate = RATES[(pick / 4) % 5];
    const int32_t length_ms = std::min(ProjectEndMs(model), 200);
    Require(length_ms >= 0, "the project end is never negative");

    Require(Mixdown(&model, output.c_str(), format, length_ms, nullptr), "a render into a writable file succeeds");
    struct stat info;
    Require(::stat(output.c_str(), &info) == 0, "the output exists");
    const int64_t data_bytes = static_cast<int64_t>(MsToSamples(length_ms, format.sample_rate)) *
                               format.channels * (format.bits_per_sample / 8);
    Require(info.st_size == WAVE_HEADER_BYTES + data_bytes + RiffPadBytes(data_bytes), "the output has its length");
    return 0;
}
