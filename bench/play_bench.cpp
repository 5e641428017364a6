// Playing the arrangement: what mixing ahead of the device costs while a play lasts, whether a
// large project keeps the device fed, and how long Space takes to hand over the first frames and
// to stop. The device is the layer's test sink on the virtual clock, so the figures are the
// program's own work, not the sound server's.
//
//   play_bench [--minutes N]   (the sources' length, 10 by default)
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_play.h"
#include "model/envelope.h"
#include "model/track_data.h"
#include "platform/controls_test_hooks.h"
#include "platform/test_hooks.h"
#include "render/CLPlayer.h"
#include "support/wav_builder.h"

namespace {

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double WallMs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// A stereo 16-bit source of the given length, written a second at a time.
void WriteSource(const std::string& path, int seconds, int seed)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    const uint32_t frames = uint32_t(seconds) * 44100u;
    const uint32_t data = frames * 4u;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) std::fputc(int((v >> (8 * i)) & 0xff), f); };
    auto u16 = [&](uint16_t v) { std::fputc(v & 0xff, f); std::fputc(v >> 8, f); };
    std::fwrite("RIFF", 1, 4, f); u32(36 + data); std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16); u16(1); u16(2); u32(44100); u32(44100 * 4); u16(4); u16(16);
    std::fwrite("data", 1, 4, f); u32(data);
    std::vector<int16_t> second(44100 * 2);
    for (int s = 0; s < seconds; ++s) {
        for (size_t i = 0; i < second.size(); ++i)
            second[i] = int16_t((int64_t(s) * 44100 + int64_t(i) * (seed + 3)) % 50000 - 25000);
        std::fwrite(second.data(), 2, second.size(), f);
    }
    std::fclose(f);
}

struct RUN_FIGURES {
    double cpu_percent = 0;   // of one core, over the audio played
    double mean_tick_ms = 0;
    double worst_tick_ms = 0;
    bool starved = false;     // the device ever held nothing beyond what was heard
};

RUN_FIGURES PlayFor(const TRACK_DATA_CLASS& model, int seconds)
{
    layer_test::UseTestAudioSink({});
    CLPlayer player;
    PCM_FORMAT format;
    format.channels = 2;
    format.sample_rate = 44100;
    format.bits_per_sample = 16;
    RUN_FIGURES r;
    const double cpu0 = CpuSeconds();
    if (player.Start(model, format, 0, -1, false) != CLPlayer::PLAY_STARTED) return r;
    // The program's own timer period.
    const int ticks = seconds * 1000 / int(PLAY_TIMER_MS);
    for (int i = 0; i < ticks; ++i) {
        layer_test::Advance(int(PLAY_TIMER_MS));
        const auto t0 = std::chrono::steady_clock::now();
        const CLPlayer::TICK_RESULT result = player.Tick(model);
        const double ms = WallMs(t0);
        r.mean_tick_ms += ms / ticks;
        r.worst_tick_ms = std::max(r.worst_tick_ms, ms);
        if (result != CLPlayer::TICK_PLAYING || player.FramesHanded() <= player.FramesHeard()) r.starved = true;
    }
    r.cpu_percent = (CpuSeconds() - cpu0) / seconds * 100.0;
    player.Stop();
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    int minutes = 10;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--minutes") == 0) minutes = std::max(1, std::atoi(argv[++i]));
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char folder[] = "/tmp/sonabind-play-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string dir = folder;
    layer_test::EnterTestMode();

    std::printf("processors: %u (shared)\n", unsigned(sysconf(_SC_NPROCESSORS_ONLN)));
    TRACK_DATA_CLASS model;
    for (int s = 0; s < 8; ++s) {
        const std::string path = dir + "/s" + std::to_string(s) + ".wav";
        WriteSource(path, minutes * 60, s);
        model.AppendSource(path.c_str());
    }
    // Eight tracks, each one source end to end, half of them under an envelope of many steps.
    for (int t = 0; t < 8; ++t) {
        model.AddTrack();
        CLIP_ENTRY clip;
        clip.source = t;
        clip.length = uint32_t(minutes) * 60u * 44100u;
        model.AddClip(t, &clip);
        if (t % 2) {
            VOLUME_CURVE& v = model.tracks[t].clips[0].curve[0];
            v.count = 5;
            v.points[0] = {0, 30}; v.points[1] = {100, 120}; v.points[2] = {250, 80}; v.points[3] = {400, 140};
            v.points[4] = {500, 60};
        }
        model.tracks[t].volume[0] = 0.4;
        model.tracks[t].volume[1] = 0.35;
    }
    const RUN_FIGURES eight = PlayFor(model, 60);
    std::printf("8 tracks of %d-minute stereo sources, 60 s played: %.2f %% of one core; tick mean %.3f ms, "
                "worst %.3f ms (every %u ms); %s\n",
                minutes, eight.cpu_percent, eight.mean_tick_ms, eight.worst_tick_ms, PLAY_TIMER_MS,
                eight.starved ? "the device ran dry" : "the device never ran dry");

    // 256 tracks, 32 clips from each source at different places.
    TRACK_DATA_CLASS big;
    big.sources = model.sources;
    for (int t = 0; t < 256; ++t) {
        big.AddTrack();
        CLIP_ENTRY clip;
        clip.source = t % 8;
        clip.first_frame = int32_t((t * 7919) % (minutes * 60 - 40)) * 44100;
        clip.length = 30u * 44100u;
        clip.pos_ms = (t % 5) * 100;
        big.AddClip(t, &clip);
        big.tracks[t].volume[0] = big.tracks[t].volume[1] = 0.05;
    }
    const RUN_FIGURES many = PlayFor(big, 20);
    std::printf("256 tracks, 20 s played: %.2f %% of one core; tick mean %.3f ms, worst %.3f ms (every %u ms); %s\n",
                many.cpu_percent, many.mean_tick_ms, many.worst_tick_ms, PLAY_TIMER_MS,
                many.starved ? "the device ran dry" : "the device never ran dry");

    // Space: from the command to the first frames handed to the device (they go inside Start),
    // and from the command to the stop.
    std::vector<double> starts, stops;
    for (int i = 0; i < 30; ++i) {
        layer_test::UseTestAudioSink({});
        CLPlayer player;
        PCM_FORMAT format;
        format.channels = 2;
        format.sample_rate = 44100;
        format.bits_per_sample = 16;
        const TRACK_DATA_CLASS& m = i % 2 ? big : model;
        auto t0 = std::chrono::steady_clock::now();
        player.Start(m, format, (i * 9973) % 50000, -1, false);
        starts.push_back(WallMs(t0));
        layer_test::Advance(100);
        player.Tick(m);
        t0 = std::chrono::steady_clock::now();
        player.Stop();
        stops.push_back(WallMs(t0));
    }
    std::sort(starts.begin(), starts.end());
    std::sort(stops.begin(), stops.end());
    std::printf("Space to the first frame handed over: median %.2f ms, worst %.2f ms (8 and 256 tracks)\n",
                starts[starts.size() / 2], starts.back());
    std::printf("Space to stopped: median %.3f ms, worst %.3f ms\n", stops[stops.size() / 2], stops.back());

    for (const WAVE_ENTRY& s : model.sources) unlink(s.path.c_str());
    rmdir(folder);
    return 0;
}
