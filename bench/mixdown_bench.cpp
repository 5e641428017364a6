// Times the mixdown of long 44100 Hz stereo 16-bit sources at unity gain, each run in its own
// process, side by side with `sox -m -v 1 a.wav -v 1 b.wav ...` on the same files (whose bytes
// it must equal, and is checked to) and with the floor of the work: reading every input whole
// and writing an output of the same size, one thread, nothing else. Rows: 2 and 8 tracks, each
// track one clip over the whole length, then the same length covered by 10 000 clips in all.
// Then the default job count against each fixed one and against the floor with the reads
// spread over threads, for 2, 8 and 32 tracks, and 100 000 clips against one clip a track (the
// whole process, and the Mixdown call alone, without building the model).
// Prints the peak memory of each run and the ratios the goals speak of.
//
//   mixdown_bench [--seconds N] [--runs K] [--dir FOLDER] [--sox PATH]
//
// Every run is a child process, so its peak resident size (ru_maxrss) is its own.
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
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
#include <thread>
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
    double mixdown_seconds = 0.0;  // the Mixdown call alone, without building the model
};

// Where a child leaves the time of its Mixdown call: a page shared with the parent.
double* ChildMixdownSeconds()
{
    static double* shared = [] {
        void* page = mmap(nullptr, sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        return page == MAP_FAILED ? nullptr : static_cast<double*>(page);
    }();
    return shared;
}

double Now();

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
            // Eight of these add up without reaching full scale, so every mix is exact in both
            // programs and their bytes can be compared.
            const int32_t left = static_cast<int32_t>(3500 * std::sin(2 * PI * hz * t));
            const int32_t right = static_cast<int32_t>(noise >> 22) - 512 + left / 2;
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

// tracks tracks over sources[0 .. tracks - 1], one whole clip each, or `clips` clips in all
// dealt out in turn, each a consecutive piece of its track's source.
bool RenderOurs(const std::vector<std::string>& sources, int tracks, int clips, const std::string& out,
                int32_t seconds, int32_t jobs)
{
    TRACK_DATA_CLASS model;
    model.display_interval_ms = 0;  // no overviews: nothing is drawn
    for (int t = 0; t < tracks; ++t) {
        if (!model.AppendSource(sources[static_cast<size_t>(t)].c_str()) || !model.AddTrack()) return false;
    }
    const int per_track = std::max(clips / tracks, 1);
    for (int t = 0; t < tracks; ++t) {
        const int64_t frames = model.sources[t].frame_count;
        std::vector<CLIP_ENTRY> pieces(static_cast<size_t>(per_track));
        for (int c = 0; c < per_track; ++c) {
            CLIP_ENTRY& clip = pieces[static_cast<size_t>(c)];
            clip.source = t;
            const int64_t from = frames * c / per_track;
            const int64_t to = frames * (c + 1) / per_track;
            clip.first_frame = static_cast<int32_t>(from);
            clip.length = static_cast<uint32_t>(to - from);
            clip.pos_ms = static_cast<int32_t>(from * 1000 / RATE);
        }
        // All at once: clip by clip, each addition would work out the track's end anew.
        if (!model.AddClips(t, pieces.data(), pieces.size())) return false;
    }
    PCM_FORMAT format;
    format.channels = 2;
    format.sample_rate = RATE;
    format.bits_per_sample = 16;
    QUIET_PROGRESS progress;
    const double start = Now();
    const bool ok = Mixdown(&model, out.c_str(), format, seconds * 1000, &progress, jobs);
    if (double* shared = ChildMixdownSeconds()) *shared = Now() - start;
    return ok;
}

// The floor: each input read whole, then an output of out_bytes written, in 1 MiB pieces.
bool ReadAndWrite(const std::vector<std::string>& inputs, int64_t out_bytes, const std::string& out)
{
    std::vector<char> piece(1 << 20);
    for (const std::string& path : inputs) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0) return false;
        ssize_t n;
        while ((n = ::read(fd, piece.data(), piece.size())) > 0) {
        }
        ::close(fd);
        if (n < 0) return false;
    }
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    for (int64_t left = out_bytes; left > 0;) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(piece.size())));
        if (::write(fd, piece.data(), n) != static_cast<ssize_t>(n)) {
            ::close(fd);
            return false;
        }
        left -= static_cast<int64_t>(n);
    }
    return ::close(fd) == 0;
}

// The floor with the reads spread over threads, one per processor at most, while one more writes
// the output of out_bytes in 1 MiB pieces: the least any render of these inputs can take here.
bool ParallelReadAndWrite(const std::vector<std::string>& inputs, int64_t out_bytes, const std::string& out)
{
    const size_t readers = std::max<size_t>(1, std::min<size_t>(inputs.size(), std::thread::hardware_concurrency()));
    std::atomic<bool> ok{true};
    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    for (size_t r = 0; r < readers; ++r) {
        threads.emplace_back([&] {
            std::vector<char> piece(1 << 20);
            for (size_t i; (i = next++) < inputs.size();) {
                const int fd = ::open(inputs[i].c_str(), O_RDONLY);
                if (fd < 0) {
                    ok = false;
                    return;
                }
                ssize_t n;
                while ((n = ::read(fd, piece.data(), piece.size())) > 0) {
                }
                ::close(fd);
                if (n < 0) ok = false;
            }
        });
    }
    threads.emplace_back([&] {
        std::vector<char> piece(1 << 20);
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) {
            ok = false;
            return;
        }
        for (int64_t left = out_bytes; left > 0 && ok;) {
            const size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(piece.size())));
            if (::write(fd, piece.data(), n) != static_cast<ssize_t>(n)) ok = false;
            left -= static_cast<int64_t>(n);
        }
        if (::close(fd) != 0) ok = false;
    });
    for (std::thread& t : threads) t.join();
    return ok;
}

bool RunSox(const std::string& sox, const std::vector<std::string>& inputs, const std::string& out)
{
    std::vector<std::string> args = {sox, "-m"};
    for (const std::string& in : inputs) {
        args.push_back("-v");
        args.push_back("1");
        args.push_back(in);
    }
    args.push_back(out);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    execvp(sox.c_str(), argv.data());
    return false;
}

bool SameBytes(const std::string& a, const std::string& b)
{
    std::FILE* fa = std::fopen(a.c_str(), "rb");
    std::FILE* fb = std::fopen(b.c_str(), "rb");
    bool same = fa && fb;
    std::vector<char> pa(1 << 20), pb(1 << 20);
    while (same) {
        const size_t na = std::fread(pa.data(), 1, pa.size(), fa);
        const size_t nb = std::fread(pb.data(), 1, pb.size(), fb);
        if (na != nb || !std::equal(pa.begin(), pa.begin() + static_cast<std::ptrdiff_t>(na), pb.begin())) same = false;
        if (na == 0) break;
    }
    if (fa) std::fclose(fa);
    if (fb) std::fclose(fb);
    return same;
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
    if (double* shared = ChildMixdownSeconds()) *shared = 0.0;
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
    if (const double* shared = ChildMixdownSeconds()) r.mixdown_seconds = *shared;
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
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int usable = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 0;
    std::printf("Processors: %u in the machine, %d this process may use (the mixdown takes one thread each)\n",
                std::thread::hardware_concurrency(), usable);

    constexpr int MOST_TRACKS = 8;
    std::vector<std::string> sources;
    for (int t = 0; t < MOST_TRACKS; ++t) sources.push_back(dir + "/bench_" + std::to_string(t) + ".wav");
    const int32_t short_seconds = std::max(1, seconds / 10);
    const std::string short_a = dir + "/bench_short_a.wav";
    const std::string short_b = dir + "/bench_short_b.wav";
    std::printf("Fixtures: %d x %d s and 2 x %d s of 44100 Hz stereo 16-bit in %s\n", MOST_TRACKS, seconds,
                short_seconds, dir.c_str());
    bool written = WriteSource(short_a, short_seconds, 440.0) && WriteSource(short_b, short_seconds, 660.0);
    for (int t = 0; t < MOST_TRACKS && written; ++t)
        written = WriteSource(sources[static_cast<size_t>(t)], seconds, 220.0 * (t + 2));
    if (!written) {
        std::fprintf(stderr, "mixdown_bench: cannot write the fixtures in %s\n", dir.c_str());
        return 1;
    }
    const std::string ours_out = dir + "/bench_ours.wav";
    const std::string sox_out = dir + "/bench_sox.wav";
    const std::string floor_out = dir + "/bench_floor.wav";
    const int64_t out_bytes = 44 + static_cast<int64_t>(seconds) * RATE * 4;
    std::printf("Best of %d runs, each in its own process:\n", runs);

    bool failed = false;
    const int track_counts[2] = {2, MOST_TRACKS};
    for (int row = 0; row < 2; ++row) {
        const int tracks = track_counts[row];
        const std::vector<std::string> inputs(sources.begin(), sources.begin() + tracks);
        std::printf("%d tracks x %d s:\n", tracks, seconds);
        const RUN_RESULT ours =
            Best(runs, [&] { return InChild([&] { return RenderOurs(inputs, tracks, tracks, ours_out, seconds, 0); }); });
        const RUN_RESULT single =
            Best(runs, [&] { return InChild([&] { return RenderOurs(inputs, tracks, tracks, ours_out, seconds, 1); }); });
        const RUN_RESULT floor_run = Best(runs, [&] { return InChild([&] { return ReadAndWrite(inputs, out_bytes, floor_out); }); });
        const RUN_RESULT many =
            Best(runs, [&] { return InChild([&] { return RenderOurs(inputs, tracks, 10000, ours_out, seconds, 0); }); });
        // The one-clip render last, so that the file compared with sox's is that one.
        const RUN_RESULT again =
            Best(1, [&] { return InChild([&] { return RenderOurs(inputs, tracks, tracks, ours_out, seconds, 0); }); });
        const RUN_RESULT theirs = Best(runs, [&] { return InChild([&] { return RunSox(sox, inputs, sox_out); }); });
        if (!ours.ok || !single.ok || !many.ok || !again.ok || !floor_run.ok) {
            std::fprintf(stderr, "mixdown_bench: a run failed\n");
            failed = true;
            break;
        }
        Print("  ours, one clip a track", ours);
        Print("  ours -j 1", single);
        Print("  ours, 10000 clips in all", many);
        Print("  read-and-write floor", floor_run);
        if (theirs.ok) Print("  sox -m -v 1 ...", theirs);
        std::printf("  ratio ours / floor: %.3f%s\n", ours.seconds / floor_run.seconds,
                    tracks == MOST_TRACKS ? " (goal: at most 1.5)" : "");
        if (theirs.ok) {
            std::printf("  ratio ours / sox: %.3f%s; bytes %s\n", ours.seconds / theirs.seconds,
                        tracks == 2 ? " (goal: at most 0.15)" : "",
                        SameBytes(ours_out, sox_out) ? "identical" : "DIFFERENT");
        } else {
            std::printf("  sox -m failed or is not installed; no ratio\n");
        }
        std::printf("  ratio 10000 clips / one clip a track: %.3f (goal: at most 1.3)\n", many.seconds / ours.seconds);
    }
    // The goal table: the default job count against every fixed one and against the parallel
    // floor, for 2, 8 and 32 tracks (32 tracks play the eight sources four times over), and
    // 100 000 clips against one clip a track.
    if (!failed) {
        std::vector<std::string> wide;
        for (int t = 0; t < 32; ++t) wide.push_back(sources[static_cast<size_t>(t % MOST_TRACKS)]);
        const int processors = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
        std::vector<int> fixed = {1, 2, 3, 4, 6, 8, 12, 16};
        fixed.erase(std::remove_if(fixed.begin(), fixed.end(), [&](int j) { return j > processors; }), fixed.end());
        if (std::find(fixed.begin(), fixed.end(), processors) == fixed.end()) fixed.push_back(processors);
        std::printf("Default jobs against fixed ones and the parallel read-and-write floor (%d processors):\n",
                    processors);
        for (const int tracks : {2, 8, 32}) {
            const std::vector<std::string> inputs(wide.begin(), wide.begin() + tracks);
            const RUN_RESULT floor_run =
                Best(runs, [&] { return InChild([&] { return ParallelReadAndWrite(inputs, out_bytes, floor_out); }); });
            const RUN_RESULT ours =
                Best(runs, [&] { return InChild([&] { return RenderOurs(wide, tracks, tracks, ours_out, seconds, 0); }); });
            RUN_RESULT best_fixed;
            int best_jobs = 0;
            std::printf("  %2d tracks: default %.3f s; -j", tracks, ours.seconds);
            for (const int jobs : fixed) {
                const RUN_RESULT r = Best(
                    runs, [&] { return InChild([&] { return RenderOurs(wide, tracks, tracks, ours_out, seconds, jobs); }); });
                std::printf(" %d: %.3f", jobs, r.seconds);
                if (r.ok && (!best_fixed.ok || r.seconds < best_fixed.seconds)) {
                    best_fixed = r;
                    best_jobs = jobs;
                }
            }
            std::printf("; floor %.3f s\n", floor_run.seconds);
            if (!ours.ok || !best_fixed.ok || !floor_run.ok) {
                std::fprintf(stderr, "mixdown_bench: a run failed\n");
                failed = true;
                break;
            }
            std::printf("    default / parallel floor: %.2f (goal: at most %s); default / best fixed (-j %d): %.2f "
                        "(goal: at most 1.10)\n",
                        ours.seconds / floor_run.seconds, tracks == 2 ? "1.25" : tracks == 8 ? "1.3" : "1.4",
                        best_jobs, ours.seconds / best_fixed.seconds);
        }
        if (!failed) {
            const RUN_RESULT one =
                Best(runs, [&] { return InChild([&] { return RenderOurs(wide, 2, 2, ours_out, seconds, 0); }); });
            const RUN_RESULT many =
                Best(runs, [&] { return InChild([&] { return RenderOurs(wide, 2, 100000, ours_out, seconds, 0); }); });
            if (one.ok && many.ok) {
                std::printf("  2 tracks, 100000 clips / one clip a track: %.3f / %.3f s = %.2f (goal: at most 1.3)\n",
                            many.seconds, one.seconds, many.seconds / one.seconds);
                // The process times above include building the 35 MB model of 100 000 clips.
                std::printf("    the Mixdown call alone (best runs): %.3f / %.3f s = %.2f\n", many.mixdown_seconds,
                            one.mixdown_seconds, many.mixdown_seconds / one.mixdown_seconds);
            }
        }
    }
    if (!failed) {
        // At a fixed job count: by default a longer render may take more threads, and each its
        // buffers.
        const std::vector<std::string> short_inputs = {short_a, short_b};
        const RUN_RESULT long_run =
            Best(runs, [&] { return InChild([&] { return RenderOurs(sources, 2, 2, ours_out, seconds, 4); }); });
        const RUN_RESULT short_run = Best(
            runs, [&] { return InChild([&] { return RenderOurs(short_inputs, 2, 2, ours_out, short_seconds, 4); }); });
        if (long_run.ok && short_run.ok) {
            std::printf("peak RSS of 2 tracks at -j 4, %d s over %d s: %.2f (flat when memory does not grow with "
                        "length)\n",
                        seconds, short_seconds,
                        static_cast<double>(long_run.max_rss_kb) / static_cast<double>(short_run.max_rss_kb));
        }
    }
    for (const std::string& f : sources) std::remove(f.c_str());
    for (const std::string& f : {short_a, short_b, ours_out, sox_out, floor_out}) std::remove(f.c_str());
    return failed ? 1 : 0;
}
