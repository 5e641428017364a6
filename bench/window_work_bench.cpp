// Times what a user waits for in the window, on Qt's offscreen platform:
//  - opening a project of 64 one-hour sources (44100 Hz, 16-bit stereo; the files are sparse,
//    so their bytes come from the page cache): the time until the window answers again, and
//    the time until every overview is in; beside it, the same open with the overviews read on
//    the spot, as the window did before it read them beside itself;
//  - the same open again once every source's peak summary is in the disk cache: the time until
//    every waveform is in (overview and summary from the cache, no source read);
//  - continuous copy of one clip 10^3, 10^4 and 10^5 times, through the popup command and its
//    dialog as a user gives it, the step for undo included.
//
//   window_work_bench [--runs K]
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/CLFrameWnd.h"
#include "app/CLMainWindow.h"
#include "app/app_entry.h"
#include "app/program_globals.h"
#include "model/overview_loader.h"
#include "model/track_data.h"
#include "model/view_scale.h"
#include "platform/controls_test_hooks.h"
#include "platform/dialog_test_hooks.h"
#include "platform/resources.h"
#include "platform/test_hooks.h"
#include "platform/windows.h"
#include "project/project_file.h"
#include "resources/resource_ids.h"
#include "views/CLWindow1.h"
#include "wave/byte_order.h"

namespace {

constexpr int SOURCES = 64;
constexpr uint32_t RATE = 44100;
constexpr int64_t HOUR_FRAMES = int64_t(RATE) * 3600;

double Ms(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// A one-hour 16-bit stereo file whose data is a hole but for a little sound at each megabyte.
bool WriteHourSource(const std::string& path, int index)
{
    const int64_t data = HOUR_FRAMES * 4;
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
    const uint8_t sound[4] = {static_cast<uint8_t>(index), 0x30, 0x00, 0xD0};
    for (int64_t at = 0; ok && at < data; at += 1 << 20) ok = ::pwrite(fd, sound, 4, 44 + at) == 4;
    ok = ok && ::ftruncate(fd, 44 + data) == 0;
    return ::close(fd) == 0 && ok;
}

bool AllOverviewsIn(bool with_peaks = false)
{
    for (const WAVE_ENTRY& s : g_track_data.sources)
        if (!s.path.empty() && (s.overview.empty() || (with_peaks && !s.peaks))) return false;
    return true;
}

// Polled, not waited for: waiting for the loader to be idle would wait for the peak reads too.
void PumpUntilOverviewsIn(bool with_peaks = false)
{
    const auto start = std::chrono::steady_clock::now();
    while (!AllOverviewsIn(with_peaks) && Ms(start) < 600000.0) {
        layer_test::Pump();
        usleep(200);
    }
    layer_test::Pump();
}

void RightClick(HWND hwnd, int x, int y, UINT answer)
{
    layer_test::AnswerPopupMenu(answer);
    layer_test::MousePress(hwnd, x, y, 2);
    layer_test::MouseRelease(hwnd, x, y, 2);
    layer_test::Pump();
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[++i]));

    char folder[] = "/tmp/sonabind-window-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string dir = folder;
    // Peak summaries go to a cache folder of the run's own.
    setenv("XDG_CACHE_HOME", (dir + "/cache").c_str(), 1);
    layer_test::EnterTestMode();
    const std::string program = dir + "/sonabind";
    layer_test::SetProgramPath(program);
    PROGRAM_RUN run;
    if (!StartProgram(ProgramInstance(), SW_SHOWDEFAULT, program, &run)) return 1;
    layer_test::Pump();
    CLMainWindow& main_window = *run.frame->MainWindow();

    // The project of 64 one-hour sources, one clip each.
    std::printf("Writing %d one-hour sources (sparse) in %s\n", SOURCES, dir.c_str());
    TRACK_DATA_CLASS project;
    project.display_interval_ms = 0;
    for (int i = 0; i < SOURCES; ++i) {
        const std::string path = dir + "/hour" + std::to_string(i) + ".wav";
        if (!WriteHourSource(path, i) || !project.AppendSource(path.c_str())) return 1;
    }
    project.AddTrack();
    CLIP_ENTRY clip;
    clip.length = static_cast<uint32_t>(HOUR_FRAMES);
    project.AddClip(0, &clip);
    VIEW_SCALE out_view;
    VIEW_SCALE in_view;
    ResetViewScale(&out_view);
    ResetViewScale(&in_view);
    const std::string project_path = dir + "/hours.sbp";
    if (!WriteProject(project_path.c_str(), project, out_view, in_view)) return 1;

    double answer_best = 1e9, all_in_best = 1e9, on_spot_best = 1e9;
    for (int r = 0; r < runs; ++r) {
        g_program.modified = false;
        const auto start = std::chrono::steady_clock::now();
        main_window.OpenProjectFile(project_path);
        layer_test::Pump();  // the first paint of both panes
        const double answered = Ms(start);
        PumpUntilOverviewsIn();
        const double all_in = Ms(start);
        if (!AllOverviewsIn()) std::printf("  (not every overview came in)\n");
        answer_best = std::min(answer_best, answered);
        all_in_best = std::min(all_in_best, all_in);

        // As before: every overview read on the spot, the window held meanwhile.
        g_program.modified = false;
        g_track_data.defer_overviews = false;
        const auto held = std::chrono::steady_clock::now();
        main_window.OpenProjectFile(project_path);
        layer_test::Pump();
        on_spot_best = std::min(on_spot_best, Ms(held));
        g_track_data.defer_overviews = true;
    }
    std::printf("Open %d one-hour sources (best of %d):\n", SOURCES, runs);
    std::printf("  the window answers after    %8.1f ms (goal: at most 200 ms)\n", answer_best);
    std::printf("  every overview in after     %8.1f ms\n", all_in_best);
    std::printf("  read on the spot, held for  %8.1f ms\n", on_spot_best);

    // The summaries are built beside the window once the overviews are in, and stored.
    {
        g_program.modified = false;
        const auto start = std::chrono::steady_clock::now();
        main_window.OpenProjectFile(project_path);
        PumpUntilOverviewsIn(true);
        std::printf("  every peak summary built and stored after %8.1f ms%s\n", Ms(start),
                    AllOverviewsIn(true) ? "" : " (not all came in)");
    }
    double cached_answer_best = 1e9, cached_in_best = 1e9;
    for (int r = 0; r < runs; ++r) {
        g_program.modified = false;
        const auto start = std::chrono::steady_clock::now();
        main_window.OpenProjectFile(project_path);
        layer_test::Pump();
        const double answered = Ms(start);
        PumpUntilOverviewsIn(true);
        main_window.Output()->RepaintTracks();
        const double all_in = Ms(start);
        if (!AllOverviewsIn(true)) std::printf("  (not every waveform came in)\n");
        cached_answer_best = std::min(cached_answer_best, answered);
        cached_in_best = std::min(cached_in_best, all_in);
    }
    std::printf("Open again with every peak summary cached (best of %d):\n", runs);
    std::printf("  the window answers after    %8.1f ms\n", cached_answer_best);
    std::printf("  every waveform in after     %8.1f ms (%.1f ms after the window answers; goal: at most 100)\n",
                cached_in_best, cached_in_best - cached_answer_best);

    // Continuous copy of a clip of 4444 frames (100.8 ms, so the offered interval of 0.11 s
    // leaves room for every copy) at the default zoom (0.05 px/ms: x 21 .. 26).
    HWND out = main_window.Output()->Window();
    std::printf("Continuous copy of one clip (best of %d):\n", runs);
    for (int copies : {1000, 10000, 100000}) {
        double best = 1e9;
        size_t clips = 0;
        for (int r = 0; r < runs; ++r) {
            g_program.modified = false;
            SendMessageA(run.frame->Window(), WM_COMMAND, ID_FILE_NEW, 0);
            layer_test::Pump();
            for (TRACK_ENTRY& t : g_track_data.tracks) t.clips.clear();
            CLIP_ENTRY one;
            one.source = 0;
            one.length = 4444;
            g_track_data.sources[0] = project.sources[0];
            g_track_data.AddClip(0, &one);
            main_window.RefreshPanes();
            layer_test::Pump();
            const std::string count = std::to_string(copies);
            layer_test::OnDialog(DIALOG_REPEAT, [count](layer_test::DIALOG_SCRIPT& s) {
                s.SetText(IDC_REPEAT_COUNT, count.c_str());
                s.Click(IDOK);
            });
            const auto start = std::chrono::steady_clock::now();
            RightClick(out, 23, 20 + 35, ID_CLIP_REPEAT);
            best = std::min(best, Ms(start));
            clips = g_track_data.tracks[0].clips.size();
        }
        std::printf("  %6d copies  %9.1f ms  (%zu clips on the track)%s\n", copies, best, clips,
                    copies == 100000 ? "  (goal: at most 1000 ms)" : "");
    }

    g_program.modified = false;
    layer_test::CloseBox(run.frame->Window());
    layer_test::Pump();
    EndProgram(&run);
    for (int i = 0; i < SOURCES; ++i) std::remove((dir + "/hour" + std::to_string(i) + ".wav").c_str());
    std::remove(project_path.c_str());
    if (std::system(("rm -rf '" + dir + "/cache'").c_str()) != 0) std::printf("(the cache folder stays)\n");
    std::remove((program + ".ini").c_str());
    std::remove((dir + "/QtProject.conf").c_str());
    rmdir(folder);
    return 0;
}
