// Writes a small arrangement for the README's screenshot: two short WAV sources and a project
// that places pieces of them on three tracks, with a selected clip, an envelope and an input
// selection, so the picture shows what a working session looks like.
//
//   sonabind-demo-project FOLDER      writes FOLDER/tone.wav, FOLDER/beat.wav, FOLDER/demo.sbp
//
// The project is made and written by the program's own model and writer, as a save would.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "model/track_data.h"
#include "model/view_scale.h"
#include "project/project_file.h"

namespace {

// The program's defaults for the track count and the source slot count.
constexpr int32_t TRACKS = 256;
constexpr int32_t SLOTS = 256;
constexpr double PI = 3.14159265358979323846;

void PutLE(std::vector<uint8_t>* out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out->push_back(uint8_t(value >> (8 * i)));
}

// A 16-bit PCM file; samples holds `channels` values per frame, interleaved.
bool WriteWav(const std::string& path, int channels, int rate, const std::vector<int16_t>& samples)
{
    const uint32_t data_bytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> b;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    PutLE(&b, 36 + data_bytes, 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLE(&b, 16, 4);
    PutLE(&b, 1, 2);
    PutLE(&b, uint32_t(channels), 2);
    PutLE(&b, uint32_t(rate), 4);
    PutLE(&b, uint32_t(rate * channels * 2), 4);
    PutLE(&b, uint32_t(channels * 2), 2);
    PutLE(&b, 16, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    PutLE(&b, data_bytes, 4);
    for (int16_t s : samples)
        PutLE(&b, uint16_t(s), 2);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return bool(f);
}

// 2 s of mono 22050 Hz: a chord of 220 and 330 Hz swelling and fading twice, a shape that reads at
// a glance.
std::vector<int16_t> ToneSamples()
{
    const int rate = 22050;
    std::vector<int16_t> s;
    for (int i = 0; i < 2 * rate; ++i) {
        const double t = double(i) / rate;
        const double swell = std::sin(PI * std::fmod(t, 1.0));
        s.push_back(int16_t(14000.0 * swell * (std::sin(2.0 * PI * 220.0 * t) + std::sin(2.0 * PI * 330.0 * t))));
    }
    return s;
}

// 3 s of stereo 44100 Hz: a burst of noise four times a second, dying away like a drum, the
// right channel softer. The noise comes from a fixed generator, so every run writes the same file.
std::vector<int16_t> BeatSamples()
{
    const int rate = 44100;
    uint32_t seed = 12345;
    std::vector<int16_t> s;
    for (int i = 0; i < 3 * rate; ++i) {
        const double t = double(i) / rate;
        seed = seed * 1664525u + 1013904223u;
        const double noise = double(int32_t(seed >> 16) - 32768) / 32768.0;
        const double v = 30000.0 * std::exp(-std::fmod(t, 0.25) * 5.0) * noise;
        s.push_back(int16_t(v));
        s.push_back(int16_t(v * 0.5));
    }
    return s;
}

bool Place(TRACK_DATA_CLASS* model, int32_t track, int32_t pos_ms, int32_t source, int32_t first_frame,
           uint32_t length)
{
    CLIP_ENTRY clip;
    clip.pos_ms = pos_ms;
    clip.source = source;
    clip.first_frame = first_frame;
    clip.length = length;
    return model->AddClip(track, &clip);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: sonabind-demo-project FOLDER\n", stderr);
        return 2;
    }
    char resolved[PATH_MAX];
    if (!realpath(argv[1], resolved)) {
        std::fprintf(stderr, "sonabind-demo-project: no folder %s\n", argv[1]);
        return 1;
    }
    // The project refers to its sources by absolute path.
    const std::string folder = resolved;
    const std::string tone = folder + "/tone.wav";
    const std::string beat = folder + "/beat.wav";
    const std::string project = folder + "/demo.sbp";
    if (!WriteWav(tone, 1, 22050, ToneSamples()) || !WriteWav(beat, 2, 44100, BeatSamples())) {
        std::fprintf(stderr, "sonabind-demo-project: cannot write the sources in %s\n", folder.c_str());
        return 1;
    }

    TRACK_DATA_CLASS model;
    for (int32_t i = 0; i < TRACKS; ++i)
        if (!model.AddTrack())
            return 1;
    model.AppendSource(tone.c_str());
    model.AppendSource(beat.c_str());
    for (int32_t i = 2; i < SLOTS; ++i)
        model.AppendSource(nullptr);
    if (model.sources[0].frame_count != 44100 || model.sources[1].frame_count != 132300) {
        std::fputs("sonabind-demo-project: the sources did not read back\n", stderr);
        return 1;
    }

    bool placed = Place(&model, 0, 0, 0, 0, 22050)         // the first swell of the tone
                  && Place(&model, 0, 1500, 0, 22050, 22050)  // the second, after a pause
                  && Place(&model, 1, 500, 1, 0, 132300)      // the whole beat
                  && Place(&model, 2, 3000, 1, 44100, 44100);  // one second of the beat again
    if (!placed)
        return 1;
    // A fade-out on the last clip, in both channels.
    for (VOLUME_CURVE& curve : model.tracks[2].clips[0].curve) {
        curve.count = 3;
        curve.points[0] = {0, 100};
        curve.points[1] = {250, 100};
        curve.points[2] = {500, 0};
    }
    model.tracks[1].volume[0] = 0.8;
    model.tracks[1].volume[1] = 0.8;
    model.sel_track = 1;
    model.sel_clip = 0;
    // The second half of the tone selected in the input pane, as if about to be dragged.
    model.sel_source = 0;
    model.sel_first = 22050;
    model.sel_count = 22050;

    VIEW_SCALE output_view;
    VIEW_SCALE input_view;
    ResetViewScale(&output_view);
    ResetViewScale(&input_view);
    output_view.scale = 0.12;
    input_view.scale = 0.12;
    if (!WriteProject(project.c_str(), model, output_view, input_view)) {
        std::fprintf(stderr, "sonabind-demo-project: cannot write %s\n", project.c_str());
        return 1;
    }
    std::printf("%s\n", project.c_str());
    return 0;
}
