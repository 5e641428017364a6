// Opening and saving a big project against reading and writing its bytes once: a project of
// 10^5 clips (over the default 256 tracks and 256 slots) is saved with WriteProject and opened with
// ReadProject, and beside each the same bytes are read with one read() into a buffer ready for
// them, or written to a new file with one write() (and, as the save does to keep the old file
// whole, flushed to disc and renamed into place). Runs interleaved; best of K. Prints figures only.
//
//   project_file_bench [--clips N] [--runs K] [--dir FOLDER]
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/track_data.h"
#include "model/view_scale.h"
#include "project/project_file.h"

namespace {

using clock_type = std::chrono::steady_clock;

double Ms(clock_type::time_point since)
{
    return std::chrono::duration<double, std::milli>(clock_type::now() - since).count();
}

// Fills the vector with the whole file: the size comes from fstat, the vector is sized once, and
// the loop reads until that many bytes are in. A file that ends early makes read return 0, which
// counts as failure, so true means that every byte counted at the start was read.
bool PlainRead(const std::string& path, std::vector<uint8_t>* into)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    bool ok = ::fstat(fd, &info) == 0;
    into->resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (ok && done < into->size()) {
        // One call may return fewer bytes than asked for, so the next one continues at done.
        const ssize_t got = ::read(fd, into->data() + done, into->size() - done);
        ok = got > 0;
        if (ok) done += static_cast<size_t>(got);
    }
    // close stands first in the condition so that the descriptor is released even when a read
    // failed.
    return ::close(fd) == 0 && ok;
}

// Writes the bytes to a sibling file and renames that over the path. rename replaces its target in
// one step, so the path never shows a half-written file, and a failed write leaves the earlier one
// in place.
bool PlainWrite(const std::string& path, const std::vector<uint8_t>& bytes, bool flush)
{
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        ok = put > 0;
        if (ok) done += static_cast<size_t>(put);
    }
    // The flush comes before the rename, so that the new name is not given to data still waiting
    // to reach the disc. After a failed write it is skipped.
    if (flush) ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    return ok && ::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    long clips = 100000;
    int runs = 7;
    std::string base = "/tmp";
    // Options are taken in pairs of name and value; a last argument without a partner is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--clips")) clips = std::atol(argv[i + 1]);
        // At least one run is needed, or the best times would keep their starting value of 1e9.
        if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--dir")) base = argv[i + 1];
    }
    std::string templ = base + "/sonabind-project-bench-XXXXXX";
    // mkdtemp replaces the X's in place, so the folder's name is copied only afterwards.
    if (!mkdtemp(templ.data())) return 1;
    const std::string dir = templ;
    const std::string project_path = dir + "/big.sbp";
    const std::string plain_path = dir + "/plain.bin";

    TRACK_DATA_CLASS model;
    model.display_interval_ms = 0;
    for (int t = 0; t < 256; ++t) model.AddTrack();
    for (int s = 0; s < 256; ++s) model.AppendSource(nullptr);
    // Clips are dealt out one per track in rounds, each round 100 ms later. Clip 1000 falls in
    // round 3 (1000 / 256, rounded down): track 232, 300 ms, source 6, first frame 3000. Each
    // track thus receives its clips in rising order of position.
    for (long i = 0; i < clips; ++i) {
        CLIP_ENTRY clip;
        clip.pos_ms = static_cast<int32_t>(i / 256 * 100);
        clip.source = static_cast<int32_t>(i % 7);
        clip.first_frame = static_cast<int32_t>(i * 3);
        clip.length = 4000;
        clip.curve[0].count = 2;
        clip.curve[0].points[1] = CURVE_POINT{500, 100};
        // Copied once the first curve is complete, so both curves hold the same two points.
        clip.curve[1] = clip.curve[0];
        model.tracks[static_cast<size_t>(i % 256)].clips.push_back(clip);
    }
    VIEW_SCALE out_view;
    VIEW_SCALE in_view;
    ResetViewScale(&out_view);
    ResetViewScale(&in_view);
    // This untimed save supplies the bytes for the plain writes and means that every timed save
    // replaces an existing file.
    if (!WriteProject(project_path.c_str(), model, out_view, in_view)) return 1;
    std::vector<uint8_t> bytes;
    if (!PlainRead(project_path, &bytes)) return 1;

    double save = 1e9, open = 1e9, read = 1e9, write = 1e9, write_flushed = 1e9;
    for (int r = 0; r < runs; ++r) {
        auto start = clock_type::now();
        if (!WriteProject(project_path.c_str(), model, out_view, in_view)) return 1;
        save = std::min(save, Ms(start));

        start = clock_type::now();
        if (!PlainWrite(plain_path, bytes, true)) return 1;
        write_flushed = std::min(write_flushed, Ms(start));

        start = clock_type::now();
        if (!PlainWrite(plain_path, bytes, false)) return 1;
        write = std::min(write, Ms(start));

        // A new model for each run, made before the clock starts, so that no run opens into the
        // clips of the one before.
        TRACK_DATA_CLASS loaded;
        loaded.display_interval_ms = 0;
        VIEW_SCALE a;
        VIEW_SCALE b;
        start = clock_type::now();
        if (!ReadProject(project_path.c_str(), &loaded, &a, &b)) return 1;
        open = std::min(open, Ms(start));

        // Starts empty each time, so the timed read includes sizing the buffer.
        std::vector<uint8_t> again;
        start = clock_type::now();
        if (!PlainRead(project_path, &again)) return 1;
        read = std::min(read, Ms(start));
    }

    std::printf("Project of %ld clips, %zu bytes, in %s (best of %d, runs interleaved)\n", clips,
                bytes.size(), dir.c_str(), runs);
    std::printf("  open  %8.2f ms   plain read                 %8.2f ms   ratio %5.2f (goal: at most 2)\n",
                open, read, open / read);
    std::printf("  save  %8.2f ms   plain write, flushed       %8.2f ms   ratio %5.2f (goal: at most 2)\n",
                save, write_flushed, save / write_flushed);
    std::printf("                   plain write, not flushed   %8.2f ms   ratio %5.2f\n", write,
                save / write);

    // rmdir removes only an empty folder, so the files go first.
    std::remove(project_path.c_str());
    std::remove(plain_path.c_str());
    rmdir(dir.c_str());
    return 0;
}
