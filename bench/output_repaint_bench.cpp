// Times one full repaint of the output window at 1920 x 1080: 15 tracks of clips from 10-minute
// sources (44100 Hz, 16-bit stereo, overviews of 100000 bytes as the default settings give them),
// drawn into the off-screen picture and copied onto the window: 50 cuts of 12 s a track, then 1,
// 20 and 50 whole ten-minute clips a track. It runs on Qt's offscreen platform, one thread.
//
//   output_repaint_bench [--runs K]
//
// Two views are timed: the default zoom (0.05 px/ms, a few clips per row visible) and the whole
// project shown at once (every clip visible, the most waveform points). Then all again with every
// source's peak summary in (each column drawn from its frames' extremes) and a fade-out envelope
// on every clip, whose lines are drawn too.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/program_globals.h"
#include "model/conversions.h"
#include "model/peak_summary.h"
#include "model/view_scale.h"
#include "platform/resources.h"
#include "platform/test_hooks.h"
#include "platform/windows.h"
#include "resources/resource_ids.h"
#include "ui/CLWnd.h"
#include "ui/message_loop.h"
#include "views/CLWindow1.h"

namespace {

constexpr int WIDTH = 1920;
constexpr int HEIGHT = 1080;
constexpr int TRACKS = 15;
constexpr int CLIPS_PER_TRACK = 50;
constexpr uint32_t RATE = 44100;
constexpr int32_t SOURCE_SECONDS = 600;
constexpr int32_t OVERVIEW_BYTES = 100000;
constexpr double PI = 3.14159265358979323846;

// A 10-minute 16-bit stereo slot with the overview the default "dt" 10 and "bf" 100000 give it:
// step 1059, a sweep in one channel and a slower one in the other.
WAVE_ENTRY TenMinuteSource(int index)
{
    WAVE_ENTRY source;
    source.path = "/sounds/take" + std::to_string(index) + ".wav";
    source.format.format_tag = 1;
    source.format.channels = 2;
    source.format.sample_rate = RATE;
    source.format.bits_per_sample = 16;
    source.format.block_align = 4;
    source.format.avg_bytes_per_sec = RATE * 4;
    source.frame_count = static_cast<int32_t>(RATE * SOURCE_SECONDS);
    source.length_ms = SamplesToMs(source.frame_count, RATE);
    const int64_t total = static_cast<int64_t>(source.frame_count) * 4;
    source.overview_step = OverviewStep(total, OVERVIEW_BYTES);
    source.overview_size = OVERVIEW_BYTES;
    source.overview.resize(OVERVIEW_BYTES);
    for (int32_t k = 0; k < OVERVIEW_BYTES / 4; ++k) {
        const double t = static_cast<double>(k) / 400.0;
        const int16_t left = static_cast<int16_t>(30000.0 * std::sin(2 * PI * t * (1 + index)));
        const int16_t right = static_cast<int16_t>(20000.0 * std::sin(2 * PI * t * 0.3));
        for (int c = 0; c < 2; ++c) {
            const int16_t v = c == 0 ? left : right;
            source.overview[k * 4 + c * 2] = static_cast<uint8_t>(v & 0xFF);
            source.overview[k * 4 + c * 2 + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
        }
    }
    source.overview_serial = NextOverviewSerial();  // as a read overview has
    return source;
}

// The source's peak summary from frames of the same two sweeps.
std::shared_ptr<const PEAK_SUMMARY> TenMinutePeaks(const WAVE_ENTRY& source, int index)
{
    PEAK_BUILDER builder(source.format, source.frame_count);
    std::vector<int16_t> frames(2 * 65536);
    for (int64_t first = 0; first < source.frame_count; first += 65536) {
        const int64_t n = std::min<int64_t>(65536, source.frame_count - first);
        for (int64_t f = 0; f < n; ++f) {
            const double t = static_cast<double>(first + f) / source.overview_step / 400.0;
            frames[2 * f] = static_cast<int16_t>(30000.0 * std::sin(2 * PI * t * (1 + index)));
            frames[2 * f + 1] = static_cast<int16_t>(20000.0 * std::sin(2 * PI * t * 0.3));
        }
        builder.Add(reinterpret_cast<const uint8_t*>(frames.data()), n);
    }
    return builder.Finish();
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Sizes the window so that its client area is exactly WIDTH x HEIGHT, whatever scroll bars the
// content needs.
void FitClient(HWND window)
{
    int w = WIDTH + 4;
    int h = HEIGHT + 4;
    for (int i = 0; i < 4; ++i) {
        MoveWindow(window, 0, 0, w, h, TRUE);
        RECT client{};
        GetClientRect(window, &client);
        if (client.right == WIDTH && client.bottom == HEIGHT) return;
        w += WIDTH - client.right;
        h += HEIGHT - client.bottom;
    }
}

// Milliseconds per repaint: the best and the median of `runs`; returns the best.
double TimeRepaints(const char* label, CLWindow1& output, int runs)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        output.RepaintTracks();
        const auto stop = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }
    std::sort(ms.begin(), ms.end());
    RECT client{};
    GetClientRect(output.Window(), &client);
    std::printf("%-28s client %ldx%ld  scale %.6f px/ms  best %.2f ms  median %.2f ms  (%d runs)\n", label,
                static_cast<long>(client.right), static_cast<long>(client.bottom), output.View()->scale, ms.front(),
                ms[ms.size() / 2], runs);
    return ms.front();
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 50;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[++i]));

    char folder[] = "/tmp/sonabind-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string program = std::string(folder) + "/sonabind";

    layer_test::EnterTestMode();
    WNDCLASSA wc;
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "bench_frame";
    RegisterClassA(&wc);
    RegisterWindowClass(ProgramInstance(), "wndclass_sonabind", nullptr, nullptr,
                        reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1)), nullptr);
    g_instance = ProgramInstance();
    const SYSTEM_COLOURS system{GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNTEXT),
                                GetSysColor(COLOR_HIGHLIGHTTEXT)};
    InitProgramState(&g_program, &g_track_data, program, system);
    g_program.track_out = TRACKS;

    HWND frame = CreateWindowExA(0, "bench_frame", "bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, WIDTH + 100,
                                 HEIGHT + 100, nullptr, nullptr, nullptr, nullptr);
    SetFrameWindow(frame);
    auto output = std::make_unique<CLWindow1>(frame);

    for (int t = 0; t < TRACKS; ++t) g_track_data.sources.push_back(TenMinuteSource(t));
    // First each track's source cut into 50 consecutive clips of 12 s, back to back; then 1, 20
    // and 50 whole ten-minute clips a track, back to back, the show-all view drawing every one.
    struct LAYOUT {
        const char* label;
        int clips;
        bool whole;
    } layouts[] = {{"50 cuts of 12 s", CLIPS_PER_TRACK, false},
                   {"1 ten-minute clip", 1, true},
                   {"20 ten-minute clips", 20, true},
                   {"50 ten-minute clips", 50, true}};
    bool fades = false;
    auto run_layouts = [&] {
    double show_all_50 = 0.0;
    for (const LAYOUT& layout : layouts) {
        const uint32_t source_frames = RATE * SOURCE_SECONDS;
        const uint32_t clip_frames = layout.whole ? source_frames : source_frames / layout.clips;
        const int32_t clip_ms = SamplesToMs(clip_frames, RATE);
        for (int t = 0; t < TRACKS; ++t) {
            g_track_data.tracks[t].clips.clear();
            for (int c = 0; c < layout.clips; ++c) {
                CLIP_ENTRY clip;
                clip.source = t;
                clip.first_frame = layout.whole ? 0 : static_cast<int32_t>(clip_frames * c);
                clip.length = clip_frames;
                clip.pos_ms = (clip_ms + 1) * c + 1;
                g_track_data.AddClip(t, &clip);
                if (fades) {
                    for (VOLUME_CURVE& curve : g_track_data.tracks[t].clips.back().curve) {
                        curve.count = 2;
                        curve.points[0] = {0, 100};
                        curve.points[1] = {500, 0};
                    }
                }
            }
        }
        g_track_data.sel_track = 3;
        g_track_data.sel_clip = 0;
        ResetViewScale(output->View());
        output->UpdateLengthMs();
        output->UpdateScrollRanges();
        FitClient(output->Window());
        layer_test::Pump();
        std::printf("%s a track, %d tracks:\n", layout.label, TRACKS);
        TimeRepaints("  default zoom", *output, runs);
        SendMessageA(output->Window(), WM_COMMAND, ID_VIEW_OUTPUT_SHOW_ALL, 0);
        FitClient(output->Window());
        layer_test::Pump();
        const double best = TimeRepaints("  whole project shown", *output, runs);
        if (layout.whole && layout.clips == 50) show_all_50 = best;
    }
    return show_all_50;
    };
    const double plain = run_layouts();
    std::printf("With every source's peak summary and a fade-out on every clip:\n");
    for (int t = 0; t < TRACKS; ++t)
        g_track_data.sources[t].peaks = TenMinutePeaks(g_track_data.sources[t], t);
    fades = true;
    const double peaks = run_layouts();
    std::printf("show-all repaint of %d x 50 ten-minute clips: %.2f ms from overviews, %.2f ms from peak summaries "
                "with envelopes (goal: at most 16 ms)\n",
                TRACKS, plain, peaks);

    output.reset();
    DestroyWindow(frame);
    std::remove((program + ".ini").c_str());
    rmdir(folder);
    return 0;
}
