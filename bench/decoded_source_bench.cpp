// Times renders whose sources are FLAC and MP3 against the same render of a WAV source (today's
// mix) and against decoding the files once with the tools people use: `flac -d` and
// `ffmpeg -i x.mp3 -f s16le`. The goal: a compressed source costs at most its decode plus the mix.
// Rows: one clip over the whole source, and twelve clips on three tracks each playing another
// stretch of the same file (reads that jump, taken by the decoders and cache of the source).
//
//   decoded_source_bench [--seconds N] [--runs K] [--dir FOLDER]
#include <sndfile.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "model/envelope.h"
#include "model/track_data.h"
#include "render/mixdown.h"

namespace {

constexpr int RATE = 44100;

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A stereo signal with some noise, so the lossless coder has real work.
bool WriteFixture(const std::string& path, int format, int seconds)
{
    SF_INFO info{};
    info.samplerate = RATE;
    info.channels = 2;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    std::vector<int> block(2 * RATE);
    uint32_t noise = 12345;
    bool ok = true;
    for (int s = 0; s < seconds && ok; ++s) {
        for (int i = 0; i < RATE; ++i) {
            const double t = static_cast<double>(s * RATE + i) / RATE;
            noise = noise * 1664525u + 1013904223u;
            const int n = static_cast<int>(noise >> 22) - 512;
            block[2 * i] = static_cast<int>(12000 * std::sin(2 * M_PI * 220 * t) + n) * 65536;
            block[2 * i + 1] = static_cast<int>(9000 * std::sin(2 * M_PI * 330 * t) - n) * 65536;
        }
        ok = sf_writef_int(f, block.data(), RATE) == RATE;
    }
    return sf_close(f) == 0 && ok;
}

void AddClip(TRACK_DATA_CLASS* model, int32_t track, int32_t pos_ms, int32_t first, uint32_t length)
{
    while (model->track_count() <= track) model->AddTrack();
    CLIP_ENTRY clip;
    ResetCurve(&clip.curve[0]);
    ResetCurve(&clip.curve[1]);
    clip.pos_ms = pos_ms;
    clip.source = 0;
    clip.first_frame = first;
    clip.length = length;
    (void)model->AddClip(track, &clip);
}

// Best time of runs renders of the source: one clip over it all, or twelve stretches.
double TimeRender(const std::string& source, const std::string& out, bool scattered, int32_t jobs, int runs)
{
    TRACK_DATA_CLASS model;
    model.display_interval_ms = 0;
    if (!model.AppendSource(source.c_str())) return -1;
    const int32_t frames = model.sources[0].frame_count;
    if (!scattered) {
        AddClip(&model, 0, 0, 0, static_cast<uint32_t>(frames));
    } else {
        // Each clip a twelfth of the file, placed so that the tracks play far-apart stretches at once.
        const int32_t part = frames / 12;
        for (int i = 0; i < 12; ++i) AddClip(&model, i % 3, (i / 3) * part / RATE * 1000, (11 - i) * part, part);
    }
    PCM_FORMAT format;
    format.channels = 2;
    format.sample_rate = RATE;
    format.bits_per_sample = 16;
    double best = 1e30;
    for (int r = 0; r < runs; ++r) {
        const double t0 = Now();
        if (!Mixdown(&model, out.c_str(), format, ProjectEndMs(model), nullptr, jobs)) return -1;
        best = std::min(best, Now() - t0);
    }
    return best;
}

double TimeCommand(const std::string& command, int runs)
{
    double best = 1e30;
    for (int r = 0; r < runs; ++r) {
        const double t0 = Now();
        const int status = std::system(command.c_str());
        if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
        best = std::min(best, Now() - t0);
    }
    return best;
}

void Row(const char* label, double seconds)
{
    if (seconds < 0)
        std::printf("  %-44s   (failed or not installed)\n", label);
    else
        std::printf("  %-44s %8.3f s\n", label, seconds);
}

}  // namespace

int main(int argc, char** argv)
{
    int seconds = 600;
    int runs = 3;
    std::string dir = "/tmp";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--seconds") seconds = std::atoi(argv[i + 1]);
        else if (a == "--runs") runs = std::atoi(argv[i + 1]);
        else if (a == "--dir") dir = argv[i + 1];
    }
    if (seconds <= 0 || runs <= 0) {
        std::fprintf(stderr, "usage: %s [--seconds N] [--runs K] [--dir FOLDER]\n", argv[0]);
        return 2;
    }
    const std::string wav = dir + "/bench.wav";
    const std::string flac = dir + "/bench.flac";
    const std::string mp3 = dir + "/bench.mp3";
    if (!WriteFixture(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, seconds) ||
        !WriteFixture(flac, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, seconds) ||
        !WriteFixture(mp3, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, seconds)) {
        std::fprintf(stderr, "decoded_source_bench: cannot write the fixtures in %s\n", dir.c_str());
        return 1;
    }
    std::printf("Processors: %u; %d s of 44100 Hz stereo per source; best of %d runs\n",
                std::thread::hardware_concurrency(), seconds, runs);
    const std::string out = dir + "/out.wav";
    // To standard output: flac gives a named output file the input's mode, /dev/null included.
    const double flac_d = TimeCommand("flac -d -s -c '" + flac + "' > /dev/null", runs);
    const double ffmpeg = TimeCommand("ffmpeg -v quiet -y -i '" + mp3 + "' -f s16le /dev/null", runs);
    Row("flac -d (decode once)", flac_d);
    Row("ffmpeg -i x.mp3 -f s16le (decode once)", ffmpeg);
    for (int32_t jobs : {1, 0}) {
        std::printf("Render, %s:\n", jobs == 1 ? "one thread" : "one thread per processor");
        for (bool scattered : {false, true}) {
            const char* shape = scattered ? "12 stretches" : "one clip";
            const double w = TimeRender(wav, out, scattered, jobs, runs);
            const double f = TimeRender(flac, out, scattered, jobs, runs);
            const double m = TimeRender(mp3, out, scattered, jobs, runs);
            Row((std::string("WAV source, ") + shape + " (today's mix)").c_str(), w);
            Row((std::string("FLAC source, ") + shape).c_str(), f);
            Row((std::string("MP3 source, ") + shape).c_str(), m);
            if (w >= 0 && f >= 0 && flac_d > 0)
                std::printf("    FLAC / (flac -d + WAV mix): %.2f (goal: at most 1)\n", f / (flac_d + w));
            if (w >= 0 && m >= 0 && ffmpeg > 0)
                std::printf("    MP3 / (ffmpeg + WAV mix):   %.2f (goal: at most 1)\n", m / (ffmpeg + w));
        }
    }
    std::remove(wav.c_str());
    std::remove(flac.c_str());
    std::remove(mp3.c_str());
    std::remove(out.c_str());
    return 0;
}
