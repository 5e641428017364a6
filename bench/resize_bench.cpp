// Times resize steps of the whole program's frame, as a user dragging its corner makes them:
// each step sizes the frame 8 pixels wider and higher, delivers what that causes (sizes,
// layout, repaints of the panes, bars and toolbar) and composes the frame's picture as the
// screen shows it. Three tracks of clips and two sources are loaded, as in a small arrangement.
// It runs on Qt's offscreen platform, one thread.
//
//   resize_bench [--steps K]
//
// Prints, for 1920 x 1080 and 7680 x 4320, the processor time per step (median and worst): the
// program's work and the frame painted as its Qt window paints it.
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_entry.h"
#include "app/program_globals.h"
#include "model/conversions.h"
#include "platform/resources.h"
#include "platform/controls_test_hooks.h"
#include "platform/test_hooks.h"
#include "platform/windows.h"
#include "support/wav_builder.h"
#include "ui/message_loop.h"

namespace {

double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

void TimeSteps(HWND frame, int width, int height, int steps)
{
    // Start below the target and grow onto it, as a drag does.
    layer_test::Resize(frame, width - 8 * steps, height - 8 * steps);
    layer_test::Pump();
    // The screen's copy, kept from one paint to the next as a window system keeps it.
    QImage shown;
    layer_test::PaintAsShown(frame, &shown);
    std::vector<double> ms;
    for (int i = steps - 1; i >= 0; --i) {
        const double start = CpuMs();
        layer_test::Resize(frame, width - 8 * i, height - 8 * i);
        layer_test::Pump();
        layer_test::PaintAsShown(frame, &shown);
        ms.push_back(CpuMs() - start);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%5d x %-5d  processor time per resize step: median %7.2f ms, worst %7.2f ms (%d steps)\n", width,
                height, ms[ms.size() / 2], ms.back(), steps);
}

}  // namespace

int main(int argc, char** argv)
{
    int steps = 20;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--steps") == 0) steps = std::max(1, std::atoi(argv[++i]));

    char folder[] = "/tmp/sonabind-resize-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string dir = folder;
    layer_test::EnterTestMode();
    const std::string program = dir + "/sonabind";
    layer_test::SetProgramPath(program);
    PROGRAM_RUN run;
    if (!StartProgram(ProgramInstance(), SW_SHOWNORMAL, program, &run)) return 1;
    layer_test::Pump();

    for (int s = 0; s < 2; ++s) {
        const std::string path = dir + "/s" + std::to_string(s) + ".wav";
        std::vector<int32_t> samples(44100 * 20);
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int32_t>((i * (37 + s * 11)) % 60000) - 30000;
        WriteFileBytes(path, BuildPcmWav(1, 44100, 16, samples));
        (void)g_track_data.FillSource(s, path.c_str());
    }
    for (int t = 0; t < 3; ++t) {
        for (int c = 0; c < 4; ++c) {
            CLIP_ENTRY clip;
            clip.source = t % 2;
            clip.first_frame = 44100 * c;
            clip.length = 44100 * 4;
            clip.pos_ms = 5000 * c + 700 * t;
            (void)g_track_data.AddClip(t, &clip);
        }
    }
    const HWND frame = FrameWindow();
    TimeSteps(frame, 1920, 1080, steps);
    TimeSteps(frame, 7680, 4320, steps);

    EndProgram(&run);
    std::remove((dir + "/sonabind.ini").c_str());
    for (int s = 0; s < 2; ++s) std::remove((dir + "/s" + std::to_string(s) + ".wav").c_str());
    rmdir(folder);
    return 0;
}
