// Edits at 10^5 clips through the real output pane, on Qt's offscreen platform: the times of a
// click on a clip and of one on another (a click only selects), deleting a clip
// with the Delete key, dragging a clip to another track, and undoing, each from the press (key,
// command) until the window has taken it, repaint and undo step included. Beside each time, how
// many track clip lists were copied for it. Two arrangements: the clips over the 256 default tracks,
// and all of them on one track. Best of K runs. Prints figures only.
//
//   edit_bench [--clips N] [--runs K]
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/CLFrameWnd.h"
#include "app/CLMainWindow.h"
#include "app/app_entry.h"
#include "app/edit_step.h"
#include "app/program_globals.h"
#include "model/conversions.h"
#include "model/track_data.h"
#include "platform/controls_test_hooks.h"
#include "platform/resources.h"
#include "platform/test_hooks.h"
#include "platform/windows.h"
#include "resources/resource_ids.h"
#include "views/CLWindow1.h"

namespace {

constexpr int32_t CLIP_FRAMES = 4444;  // 100.8 ms at 44100 Hz: 5 pixels at the default zoom
constexpr int32_t SPACING_MS = 200;    // 10 pixels

double Ms(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Clips k = 0, 1, ... at k x 200 ms on each of the first `tracks` tracks, listed latest first, so
// that the earliest clip of a track is its last: a click on it changes nothing.
void Arrange(long clips, int tracks)
{
    for (TRACK_ENTRY& t : g_track_data.tracks) t.clips.clear();
    const long per_track = clips / tracks;
    for (int t = 0; t < tracks; ++t) {
        std::vector<CLIP_ENTRY> list(static_cast<size_t>(per_track + (t < clips % tracks ? 1 : 0)));
        for (size_t i = 0; i < list.size(); ++i) {
            CLIP_ENTRY& c = list[list.size() - 1 - i];
            c.curve[0].count = 2;
            c.curve[0].points[0] = CURVE_POINT{0, 100};
            c.curve[0].points[1] = CURVE_POINT{500, 100};
            c.curve[1] = c.curve[0];
            c.pos_ms = static_cast<int32_t>(i) * SPACING_MS;
            c.length = CLIP_FRAMES;
        }
        TRACK_ENTRY& track = g_track_data.tracks[static_cast<size_t>(t)];
        track.end_ms = list.empty() ? 0 : list.front().pos_ms + SamplesToMs(CLIP_FRAMES, 44100);
        track.clips = std::move(list);
    }
}

struct FIGURE {
    double best_ms = 1e9;
    uint64_t copies = 0;
};

void Measure(FIGURE* figure, const std::function<void()>& act)
{
    const uint64_t copies = CLIP_LIST::CopiesMade();
    const auto start = std::chrono::steady_clock::now();
    act();
    figure->best_ms = std::min(figure->best_ms, Ms(start));
    figure->copies = CLIP_LIST::CopiesMade() - copies;
}

}  // namespace

int main(int argc, char** argv)
{
    long clips = 100000;
    int runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--clips")) clips = std::atol(argv[i + 1]);
        if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
    }

    char folder[] = "/tmp/sonabind-edit-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string dir = folder;
    layer_test::EnterTestMode();
    const std::string program = dir + "/sonabind";
    layer_test::SetProgramPath(program);
    PROGRAM_RUN run;
    if (!StartProgram(ProgramInstance(), SW_SHOWDEFAULT, program, &run)) return 1;
    layer_test::Pump();
    CLMainWindow& main_window = *run.frame->MainWindow();
    HWND frame = run.frame->Window();
    HWND out = main_window.Output()->Window();
    RECT client{};
    GetClientRect(out, &client);

    // One source slot as a loaded 44100 Hz file would leave it (no file behind it: nothing here
    // reads samples).
    WAVE_ENTRY slot;
    slot.path = dir + "/none.wav";
    slot.format.format_tag = 1;
    slot.format.channels = 2;
    slot.format.sample_rate = 44100;
    slot.format.bits_per_sample = 16;
    slot.format.block_align = 4;
    slot.format.avg_bytes_per_sec = 44100 * 4;
    slot.frame_count = 44100 * 3600;
    slot.length_ms = 3600 * 1000;

    // Pixel centre of clip k (by time) on row `row` at the default zoom, view at its start.
    const auto clip_x = [](int k) { return 21 + k * SPACING_MS / 20 + 2; };
    const auto row_y = [](int row) { return 20 + row * 70 + 35; };

    for (const int tracks : {256, 1}) {
        FIGURE quiet, reorder, remove, move, undo;
        for (int r = 0; r < runs; ++r) {
            g_program.modified = false;
            SendMessageA(frame, WM_COMMAND, ID_FILE_NEW, 0);
            layer_test::Pump();
            g_track_data.sources[0] = slot;
            Arrange(clips, tracks);
            g_history.Reset(g_track_data);
            main_window.RefreshPanes();
            layer_test::Pump();

            // A click only selects: none of these changes the clips.
            Measure(&quiet, [&] {
                layer_test::MousePress(out, clip_x(0), row_y(0));
                layer_test::MouseRelease(out, clip_x(0), row_y(0));
                layer_test::Pump();
            });
            // Another clip, deep in its list.
            Measure(&reorder, [&] {
                layer_test::MousePress(out, clip_x(5), row_y(0));
                layer_test::MouseRelease(out, clip_x(5), row_y(0));
                layer_test::Pump();
            });
            layer_test::MousePress(out, clip_x(8), row_y(0));
            layer_test::MouseRelease(out, clip_x(8), row_y(0));
            layer_test::Pump();
            Measure(&remove, [&] {
                layer_test::KeyDown(VK_DELETE);
                layer_test::KeyUp(VK_DELETE);
                layer_test::Pump();
            });
            // Clip 12 of row 0 dragged down a row (into the gap clip 8 left on one track, or
            // onto the empty second track).
            const int to_row = tracks > 1 ? 0 : 1;
            const int to_x = tracks > 1 ? clip_x(8) : clip_x(12);
            Measure(&move, [&] {
                layer_test::MousePress(out, clip_x(12), row_y(0));
                layer_test::MouseMove(out, clip_x(12) + 3, row_y(0) + 20);
                layer_test::MouseMove(out, to_x, row_y(to_row));
                layer_test::MouseRelease(out, to_x, row_y(to_row));
                layer_test::Pump();
            });
            Measure(&undo, [&] {
                SendMessageA(frame, WM_COMMAND, ID_EDIT_UNDO, 0);
                layer_test::Pump();
            });
            // Deleted, moved; one undone.
            if (g_history.UndoCount() != 1) std::printf("  (expected 1 step left, found %zu)\n", g_history.UndoCount());
        }
        std::printf("%ld clips on %d track%s (best of %d), pane %ld x %ld:\n", clips, tracks, tracks > 1 ? "s" : "",
                    runs, static_cast<long>(client.right), static_cast<long>(client.bottom));
        const struct {
            const char* name;
            const FIGURE& f;
        } rows[] = {{"click", quiet}, {"click, another clip", reorder}, {"delete", remove},
                    {"move", move},             {"undo", undo}};
        for (const auto& row : rows)
            std::printf("  %-18s %8.2f ms   %3llu clip lists copied%s\n", row.name, row.f.best_ms,
                        static_cast<unsigned long long>(row.f.copies), tracks > 1 ? "   (goal: at most 5 ms)" : "");
    }

    g_program.modified = false;
    layer_test::CloseBox(frame);
    layer_test::Pump();
    EndProgram(&run);
    std::remove((program + ".ini").c_str());
    std::remove((dir + "/QtProject.conf").c_str());
    rmdir(folder);
    return 0;
}
