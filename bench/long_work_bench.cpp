// Long work: loading a one-hour 48 kHz stereo 16-bit source (its overview build) and rendering a
// one-hour project, each in a child process of its own, with the wall time, the bytes the child
// read and its peak resident size. A one-minute render stands beside the hour to show whether the
// render's memory grows with the length. Prints figures only.
//
//   long_work_bench [--dir FOLDER] [--seconds N] [--keep]
//
// The hour source takes about 691 MB in FOLDER (the system temporary folder by default) and is
// deleted at the end unless --keep is given.
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "model/track_data.h"
#include "render/mixdown.h"
#include "wave/wave_reader.h"
#include "wave/wave_writer.h"

namespace {

constexpr uint32_t RATE = 48000;
constexpr int32_t FRAME_BYTES = 4;  // stereo 16-bit

struct FIGURES {
    bool ok = false;
    double seconds = 0.0;
    long max_rss_kb = 0;
    long long read_bytes = -1;  // what the child read through read() and friends (rchar)
    long long disk_bytes = -1;  // what it made the disk deliver (read_bytes; 0 from the page cache)
};

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One field of /proc/self/io; -1 when the kernel does not offer it.
long long ProcIo(const char* field)
{
    std::FILE* f = std::fopen("/proc/self/io", "r");
    if (!f) return -1;
    char name[64];
    long long value = 0;
    long long found = -1;
    while (std::fscanf(f, "%63[^:]: %lld\n", name, &value) == 2)
        if (std::strcmp(name, field) == 0) found = value;
    std::fclose(f);
    return found;
}

// A sawtooth on the left and a slower one on the right, written block by block through the
// engine's own writer.
bool WriteSource(const std::string& path, int32_t seconds)
{
    WAVE_STREAM stream;
    stream.format.format_tag = 1;
    stream.format.channels = 2;
    stream.format.sample_rate = RATE;
    stream.format.bits_per_sample = 16;
    stream.format.block_align = FRAME_BYTES;
    stream.format.avg_bytes_per_sec = RATE * FRAME_BYTES;
    stream.frame_bytes = FRAME_BYTES;
    stream.frame_count = seconds * static_cast<int32_t>(RATE);
    if (!CreateWaveStream(path.c_str(), &stream)) return false;
    const int32_t frames_per_block = 1 << 16;
    std::vector<uint8_t> block(static_cast<size_t>(frames_per_block) * FRAME_BYTES);
    bool ok = true;
    for (int32_t first = 0; first < stream.frame_count && ok; first += frames_per_block) {
        const int32_t n = std::min(frames_per_block, stream.frame_count - first);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t f = first + i;
            const int16_t left = static_cast<int16_t>((f * 64) % 65536 - 32768);
            const int16_t right = static_cast<int16_t>((f % 4800) * 13 - 31200);
            uint8_t* p = &block[static_cast<size_t>(i) * FRAME_BYTES];
            p[0] = static_cast<uint8_t>(left & 0xFF);
            p[1] = static_cast<uint8_t>((left >> 8) & 0xFF);
            p[2] = static_cast<uint8_t>(right & 0xFF);
            p[3] = static_cast<uint8_t>((right >> 8) & 0xFF);
        }
        ok = StreamWrite(&stream, first * FRAME_BYTES, block.data(), n * FRAME_BYTES);
    }
    ok = CloseWaveStream(&stream) && ok && !stream.failed;
    return ok;
}

// Runs body in a child; the child reports its own read counters through a pipe, the parent takes
// the wall time and the peak resident size from wait4.
template <typename BODY>
FIGURES InChild(BODY body)
{
    FIGURES r;
    int fds[2];
    if (pipe(fds) != 0) return r;
    const double start = Now();
    const pid_t pid = fork();
    if (pid < 0) return r;
    if (pid == 0) {
        close(fds[0]);
        const long long rchar0 = ProcIo("rchar");
        const long long disk0 = ProcIo("read_bytes");
        const bool ok = body();
        const long long counts[2] = {ProcIo("rchar") - rchar0, ProcIo("read_bytes") - disk0};
        (void)!write(fds[1], counts, sizeof counts);
        _exit(ok ? 0 : 1);
    }
    close(fds[1]);
    long long counts[2] = {-1, -1};
    const bool got = read(fds[0], counts, sizeof counts) == static_cast<ssize_t>(sizeof counts);
    close(fds[0]);
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) return r;
    r.seconds = Now() - start;
    r.max_rss_kb = usage.ru_maxrss;
    if (got) {
        r.read_bytes = counts[0];
        r.disk_bytes = counts[1];
    }
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

// The program's defaults: an overview point every 10 ms, at most 100000 bytes of overview.
bool LoadSource(const std::string& path, int32_t* overview_bytes)
{
    TRACK_DATA_CLASS model;
    model.display_interval_ms = 10;
    model.overview_limit_bytes = 100000;
    if (!model.AppendSource(path.c_str())) return false;
    *overview_bytes = model.sources[0].overview_size;
    return !model.sources[0].overview.empty();
}

class QUIET_PROGRESS : public MIXDOWN_PROGRESS {
public:
    QUIET_PROGRESS() { UseCancelFlag(&flag_); }
    void SetProgress(int32_t) override {}
    void SetStatusText(const std::string&) override {}
    bool CancelRequested() override { return false; }

private:
    std::atomic<bool> flag_{false};
};

// Two clips of the source, one after the other on one track, so the project lasts 2 × length_ms
// when length_ms is half the source; rendered for length_ms × 2 in 48 kHz stereo 16-bit.
bool Render(const std::string& source, const std::string& out, int32_t half_ms)
{
    TRACK_DATA_CLASS model;
    model.display_interval_ms = 0;  // nothing is drawn
    if (!model.AppendSource(source.c_str()) || !model.AddTrack()) return false;
    const uint32_t frames = static_cast<uint32_t>(static_cast<int64_t>(half_ms) * RATE / 1000);
    for (int32_t i = 0; i < 2; ++i) {
        CLIP_ENTRY clip;
        clip.source = 0;
        clip.pos_ms = i * half_ms;
        clip.first_frame = static_cast<int32_t>(frames) * i;
        clip.length = frames;
        if (!model.AddClip(0, &clip)) return false;
    }
    PCM_FORMAT format;
    format.format_tag = 1;
    format.channels = 2;
    format.sample_rate = RATE;
    format.bits_per_sample = 16;
    QUIET_PROGRESS progress;
    return Mixdown(&model, out.c_str(), format, 2 * half_ms, &progress);
}

void Print(const char* label, const FIGURES& r)
{
    std::printf("%-34s %s %9.3f s  peak RSS %8.1f MiB", label, r.ok ? "ok    " : "FAILED", r.seconds,
                r.max_rss_kb / 1024.0);
    if (r.read_bytes >= 0)
        std::printf("  read %10.1f MiB (from disk %8.1f MiB)", r.read_bytes / 1048576.0, r.disk_bytes / 1048576.0);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
    std::string dir = std::filesystem::temp_directory_path().string();
    int32_t seconds = 3600;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string opt = argv[i];
        if (opt == "--dir" && i + 1 < argc) dir = argv[++i];
        else if (opt == "--seconds" && i + 1 < argc) seconds = std::atoi(argv[++i]);
        else if (opt == "--keep") keep = true;
        else {
            std::fprintf(stderr, "usage: %s [--dir FOLDER] [--seconds N] [--keep]\n", argv[0]);
            return 2;
        }
    }
    if (seconds < 120 || seconds > 11000) {
        std::fprintf(stderr, "long_work_bench: --seconds must lie in 120 .. 11000\n");
        return 2;
    }

    const long long need = static_cast<long long>(seconds) * RATE * FRAME_BYTES;
    struct statvfs fs {};
    if (statvfs(dir.c_str(), &fs) != 0) {
        std::fprintf(stderr, "long_work_bench: cannot look at %s\n", dir.c_str());
        return 1;
    }
    const long long room = static_cast<long long>(fs.f_bavail) * static_cast<long long>(fs.f_frsize);
    // The source, the hour's output and the minute's output.
    const long long total = need * 2 + 60LL * RATE * FRAME_BYTES + (1 << 20);
    std::printf("Folder %s: %.1f MiB free, %.1f MiB needed\n", dir.c_str(), room / 1048576.0, total / 1048576.0);
    if (room < total) {
        std::fprintf(stderr, "long_work_bench: no room in %s\n", dir.c_str());
        return 1;
    }

    const std::string source = dir + "/long_work_source.wav";
    const std::string out = dir + "/long_work_out.wav";
    const double write_start = Now();
    if (!WriteSource(source, seconds)) {
        std::fprintf(stderr, "long_work_bench: cannot write %s\n", source.c_str());
        std::remove(source.c_str());
        return 1;
    }
    std::printf("Source: %d s of 48000 Hz stereo 16-bit, %.1f MiB, written in %.3f s\n", seconds,
                static_cast<double>(std::filesystem::file_size(source)) / 1048576.0, Now() - write_start);

    // The overview of 10 ms steps held to 100000 bytes: for an hour 360000 points would be
    // 1.44 MB, so the step grows until the overview fits.
    int32_t overview_bytes = 0;
    int fds[2];
    FIGURES load;
    if (pipe(fds) == 0) {
        load = InChild([&] {
            int32_t bytes = 0;
            const bool ok = LoadSource(source, &bytes);
            (void)!write(fds[1], &bytes, sizeof bytes);
            return ok;
        });
        (void)!read(fds[0], &overview_bytes, sizeof overview_bytes);
        close(fds[0]);
        close(fds[1]);
    }
    Print("load (overview build)", load);
    std::printf("  overview %d bytes; the file holds %lld bytes of data\n", overview_bytes, need);

    const int32_t minute_half_ms = 30000;
    const int32_t hour_half_ms = seconds * 500;
    const FIGURES minute = InChild([&] { return Render(source, out, minute_half_ms); });
    Print("render 60 s (two clips)", minute);
    const FIGURES hour = InChild([&] { return Render(source, out, hour_half_ms); });
    Print(("render " + std::to_string(seconds) + " s (two clips)").c_str(), hour);
    if (minute.ok && hour.ok)
        std::printf("  peak RSS hour / minute: %.3f\n",
                    static_cast<double>(hour.max_rss_kb) / static_cast<double>(minute.max_rss_kb));

    std::remove(out.c_str());
    if (!keep) std::remove(source.c_str());
    return load.ok && minute.ok && hour.ok ? 0 : 1;
}
