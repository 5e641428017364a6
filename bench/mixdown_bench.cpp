// Times the mixdown of two long 44100 Hz stereo 16-bit sources, one clip each on two tracks at
// unity gain, against `sox -m` on the same files, and prints the peak memory of each run.
//
//   mixdown_bench [--seconds N] [--runs K] [--dir FOLDER] [--sox PATH]
//
// Every run is a child process, so its peak resident size (ru_maxrss) is its own.
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "model/envelope.h"
#include "model/track_data.h"
#include "render/mixdown.h"
#include "wave/wave_reader.h"
#include "wave/wave_writer.h"

namespace {

constexpr uint32_t RATE = 44100;
constexpr double PI = 3.14159265358979323846;
constexpr int32_t WRITE_PIECE_BYTES = 100000;

struct RUN_RESULT {
    bool ok = false;
    double seconds = 0.0;
    long max_rss_kb = 0;
};

// Writes `seconds` of a stereo signal with the engine's own writer.
bool WriteSource(const std::string& path, int32_t seconds, double hz)
{
    WAVE_STREAM stream;
    stream.format.channels = 2;
    stream.format.sample_rate = RATE;
    stream.format.bits_per_sample = 16;
    stream.frame_bytes = 4;
    stream.frame_count = seconds * static_cast<int32_t>(RATE);
    if (!CreateWaveStream(path.c_str(), &stream)) return false;
    std::vector<uint8_t> block(WRITE_PIECE_BYTES);
    const int32_t frames_per_block = WRITE_PIECE_BYTES / 4;
    uint32_t noise = 12345;
    bool ok = true;
    for (int32_t first = 0; first < stream.frame_count && ok; first += frames_per_block) {
        const int32_t n = std::min(frames_per_block, stream.frame_count - first);
        for (int32_t i = 0; i < n; ++i) {
            noise = noise * 1664525u + 1013904223u;
            const double t = static_cast<double>(first + i) / RATE;
            const int32_t left = static_cast<int32_t>(12000 * std::sin(2 * PI * hz * t));
            const int32_t right = static_cast<int32_t>(noise >> 20) - 2048 + left / 2;
            const int32_t values[2] = {left, right};
            PutFrameSamples(&block[static_cast<size_t>(i) * 4], values, stream.format);
        }
        ok = StreamWrite(&stream, first * 4, block.data(), n * 4);
    }
    ok = CloseWaveStream(&stream) && ok && !stream.failed;
    return ok;
}

// The cancel poll as the command line makes it: a flag that stays false.
class QUIET_PROGRESS : public MIXDOWN_PROGRESS {
public:
    QUIET_PROGRESS() { UseCancelFlag(&flag_); }
    void SetProgress(int32_t) override {}
    void SetStatusText(const std::string&) override {}
    bool CancelRequested() override { return flag_.load(); }

private:
    std::atomic<bool> flag_{false};
};

bool RenderOurs(const std::string& a, const std::string& b, const std::string& out, int32_t seconds)
{
    TRACK_DATA_CLASS model;
    model.display_interval_ms = 0;  // no overviews: nothing is drawn
    if (!model.AppendSource(a.c_str()) || !model.AppendSource(b.c_str())) return false;
    model.AddTrack();
    model.AddTrack();
    for (int32_t t = 0; t < 2; ++t) {
        CLIP_ENTRY clip;
        clip.source = t;
        clip.length = static_cast<uint32_t>(model.sources[t].frame_count);
        if (!model.AddClip(t, &clip)) return false;
    }
    PCM_FORMAT format;
    format.channels = 2;
    format.sample_rate = RATE;
    format.bits_per_sample = 16;
    QUIET_PROGRESS progress;
    return Mixdown(&model, out.c_str(), format, seconds * 1000, &progress);
}

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs body in a child (exit 0 on success) and measures it from fork to exit.
template <typename BODY>
RUN_RESULT InChild(BODY body)
{
    RUN_RESULT r;
    const double start = Now();
    const pid_t pid = fork();
    if (pid < 0) return r;
    if (pid == 0) _exit(body() ? 0 : 1);
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) return r;
    r.seconds = Now() - start;
    r.max_rss_kb = usage.ru_maxrss;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

RUN_RESULT Best(int runs, const std::function<RUN_RESULT()>& once)
{
    RUN_RESULT best;
    for (int i = 0; i < runs; ++i) {
        const RUN_RESULT r = once();
        if (!r.ok) return r;
        if (!best.ok || r.seconds < best.seconds) best = r;
    }
    return best;
}

void Print(const char* label, const RUN_RESULT& r)
{
    std::printf("%-28s %8.3f s   peak RSS %8.1f MiB\n", label, r.seconds, r.max_rss_kb / 1024.0);
}

}  // namespace

int main(int argc, char** argv)
{
    int32_t seconds = 600;
    int runs = 3;
    std::string dir = "/tmp";
    std::string sox = "sox";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--seconds") seconds = std::atoi(argv[i + 1]);
        else if (opt == "--runs") runs = std::atoi(argv[i + 1]);
        else if (opt == "--dir") dir = argv[i + 1];
        else if (opt == "--sox") sox = argv[i + 1];
        else {
            std::fprintf(stderr, "usage: %s [--seconds N] [--runs K] [--dir FOLDER] [--sox PATH]\n", argv[0]);
            return 2;
        }
    }
    if (seconds <= 0 || runs <= 0) {
        std::fprintf(stderr, "mixdown_bench: --seconds and --runs must be positive\n");
        return 2;
    }

    const std::string a = dir + "/bench_a.wav";
    const std::string b = dir + "/bench_b.wav";
    const std::string short_a = dir + "/bench_short_a.wav";
    const std::string short_b = dir + "/bench_short_b.wav";
    const int32_t short_seconds = std::max(1, seconds / 10);
    std::printf("Fixtures: 2 x %d s and 2 x %d s of 44100 Hz stereo 16-bit in %s\n", seconds, short_seconds,
                dir.c_str());
    if (!WriteSource(a, seconds, 440.0) || !WriteSource(b, seconds, 660.0) ||
        !WriteSource(short_a, short_seconds, 440.0) || !WriteSource(short_b, short_seconds, 660.0)) {
        std::fprintf(stderr, "mixdown_bench: cannot write the fixtures in %s\n", dir.c_str());
        return 1;
    }

    const std::string ours_out = dir + "/bench_ours.wav";
    const std::string sox_out = dir + "/bench_sox.wav";
    const RUN_RESULT ours = Best(runs, [&] { return InChild([&] { return RenderOurs(a, b, ours_out, seconds); }); });
    const RUN_RESULT ours_short =
        Best(runs, [&] { return InChild([&] { return RenderOurs(short_a, short_b, ours_out, short_seconds); }); });
    const RUN_RESULT theirs = Best(runs, [&] {
        return InChild([&] {
            execlp(sox.c_str(), sox.c_str(), "-m", a.c_str(), b.c_str(), sox_out.c_str(), static_cast<char*>(nullptr));
            return false;
        });
    });
    if (!ours.ok || !ours_short.ok) {
        std::fprintf(stderr, "mixdown_bench: the mixdown failed\n");
        return 1;
    }

    std::printf("Best of %d runs, each in its own process:\n", runs);
    Print(("ours, " + std::to_string(seconds) + " s").c_str(), ours);
    Print(("ours, " + std::to_string(short_seconds) + " s").c_str(), ours_short);
    if (theirs.ok) {
        Print(("sox -m, " + std::to_string(seconds) + " s").c_str(), theirs);
        std::printf("ratio ours / sox: %.3f (goal: at most 0.333)\n", ours.seconds / theirs.seconds);
    } else {
        std::printf("sox -m failed or is not installed; no ratio\n");
    }
    std::printf("peak RSS, %d s over %d s: %.2f (flat when memory does not grow with length)\n", seconds,
                short_seconds, static_cast<double>(ours.max_rss_kb) / static_cast<double>(ours_short.max_rss_kb));

    for (const std::string& f : {a, b, short_a, short_b, ours_out, sox_out}) std::remove(f.c_str());
    return 0;
}
