// Peak summaries: building a one-hour 44100 Hz stereo 16-bit source's summary from the page
// cache against reading its bytes once (`cat file > /dev/null` and a plain read loop), on one
// core; and taking it from the disk cache instead.
//
//   peak_bench [--runs K] [FOLDER]
//
// The source (about 635 MB) is written in FOLDER (the system temporary folder by default) and
// removed at the end; it is read once before timing so that every run reads from memory.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/peak_cache.h"
#include "model/peak_summary.h"
#include "wave/byte_order.h"

namespace {

constexpr uint32_t RATE = 44100;
constexpr int64_t FRAMES = int64_t(RATE) * 3600;

double Ms(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

bool WriteSource(const std::string& path)
{
    const int64_t data = FRAMES * 4;
    uint8_t header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                          1,   0,   2,   0};
    PutU32LE(header + 4, static_cast<uint32_t>(data + 36));
    PutU32LE(header + 24, RATE);
    PutU32LE(header + 28, RATE * 4);
    header[32] = 4;
    header[34] = 16;
    std::memcpy(header + 36, "data", 4);
    PutU32LE(header + 40, static_cast<uint32_t>(data));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    bool ok = ::write(fd, header, sizeof header) == static_cast<ssize_t>(sizeof header);
    // A sweep-like tone whose level wanders, so that no two blocks are alike.
    std::vector<int16_t> chunk(static_cast<size_t>(RATE) * 2);
    uint32_t seed = 1;
    for (int64_t second = 0; ok && second < 3600; ++second) {
        for (uint32_t i = 0; i < RATE; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const double t = static_cast<double>(second) + static_cast<double>(i) / RATE;
            const double v = 20000.0 * std::sin(t * (100.0 + second)) + static_cast<double>(seed >> 20) - 2048.0;
            chunk[2 * i] = static_cast<int16_t>(v);
            chunk[2 * i + 1] = static_cast<int16_t>(-v / 2);
        }
        const ssize_t bytes = static_cast<ssize_t>(chunk.size() * 2);
        ok = ::write(fd, chunk.data(), static_cast<size_t>(bytes)) == bytes;
    }
    return ::close(fd) == 0 && ok;
}

// One pass of plain reads of the whole file, as cat makes them.
bool ReadOnce(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    std::vector<char> buffer(128 * 1024);
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 3;
    std::string folder = "/tmp";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            folder = argv[i];
    }
    const std::string path = folder + "/sonabind-peak-bench-" + std::to_string(getpid()) + ".wav";
    std::printf("Writing a one-hour stereo 16-bit source (%.0f MB) at %s\n", FRAMES * 4 / 1e6, path.c_str());
    if (!WriteSource(path)) return 1;
    ReadOnce(path);

    double cat_best = 1e9, read_best = 1e9, build_best = 1e9;
    std::shared_ptr<PEAK_SUMMARY> peaks;
    const std::string cat = "cat '" + path + "' > /dev/null";
    for (int r = 0; r < runs; ++r) {
        auto start = std::chrono::steady_clock::now();
        if (std::system(cat.c_str()) != 0) return 1;
        cat_best = std::min(cat_best, Ms(start));
        start = std::chrono::steady_clock::now();
        ReadOnce(path);
        read_best = std::min(read_best, Ms(start));
        start = std::chrono::steady_clock::now();
        peaks = BuildPeakSummary(path.c_str());
        build_best = std::min(build_best, Ms(start));
        if (!peaks) return 1;
    }
    std::printf("One-hour source, from the page cache, one core (best of %d):\n", runs);
    std::printf("  cat file > /dev/null            %8.1f ms\n", cat_best);
    std::printf("  plain read loop (128 KB reads)  %8.1f ms\n", read_best);
    std::printf("  peak summary built              %8.1f ms  (%.2f x cat; goal: at most 1.5)\n", build_best,
                build_best / cat_best);
    std::printf("  summary: %lld pairs in %d levels, blocks of %d frames, %.1f MB\n",
                static_cast<long long>(peaks->pair_count()), peaks->levels(), peaks->block_frames(),
                peaks->pair_count() * sizeof(PEAK_PAIR) / 1e6);

    // From the disk cache: the identity check and the file mapped, instead of the read.
    const std::string cache_dir = folder + "/sonabind-peak-bench-cache-" + std::to_string(getpid());
    PEAK_CACHE cache(cache_dir);
    SOURCE_IDENTITY identity;
    if (!ReadSourceIdentity(path.c_str(), &identity) || !cache.Store(identity, *peaks, 0, {})) return 1;
    double load_best = 1e9;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        SOURCE_IDENTITY id;
        PEAK_CACHE_ENTRY entry;
        if (!ReadSourceIdentity(path.c_str(), &id) || !cache.Load(id, &entry)) return 1;
        PEAK_PAIR whole;
        entry.peaks->Range(0, 0, entry.peaks->frames(), &whole);
        load_best = std::min(load_best, Ms(start));
    }
    std::printf("  taken from the disk cache       %8.3f ms (identity, file mapped, one whole-source look-up)\n",
                load_best);
    std::remove(cache.FileFor(identity).c_str());
    ::rmdir(cache_dir.c_str());
    std::remove(path.c_str());
    return 0;
}
