// The edit history's costs: a continuous copy of N clips as one step (the time its announcements
// take around the copy, the bytes the step holds against one copy of the clip list, undo and redo
// times), and a long session of small edits on an arrangement of many clips (steps kept within the
// budget, bytes held, time per step). Prints figures only.
//
//   edit_history_bench [--clips N] [--tracks T] [--steps S]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/edit_history.h"

namespace {

double Ms(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

double MiB(size_t bytes) { return static_cast<double>(bytes) / (1 << 20); }

}  // namespace

int main(int argc, char** argv)
{
    long clips = 100000;
    long tracks = 256;
    long steps = 1000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--clips")) clips = std::atol(argv[i + 1]);
        if (!std::strcmp(argv[i], "--tracks")) tracks = std::atol(argv[i + 1]);
        if (!std::strcmp(argv[i], "--steps")) steps = std::atol(argv[i + 1]);
    }
    using clock = std::chrono::steady_clock;

    TRACK_DATA_CLASS model;
    for (long t = 0; t < tracks; ++t) model.AddTrack();
    for (int s = 0; s < 256; ++s) model.AppendSource(nullptr);
    EDIT_HISTORY history;
    history.Reset(model);

    // One continuous copy: the copies appended straight into the list, so that only the history's
    // share of the time shows.
    auto start = clock::now();
    history.BeginStep(&model, "repeat");
    const double begin_ms = Ms(start);
    std::vector<CLIP_ENTRY>& list = model.tracks[0].clips;
    list.reserve(static_cast<size_t>(clips));
    CLIP_ENTRY clip;
    clip.length = 10;
    for (long i = 0; i < clips; ++i) {
        clip.pos_ms = static_cast<int32_t>(i * 2);
        list.push_back(clip);
    }
    start = clock::now();
    history.EndStep(&model);
    const double end_ms = Ms(start);
    const size_t list_bytes = static_cast<size_t>(clips) * sizeof(CLIP_ENTRY);
    std::printf("continuous copy of %ld clips: 1 step of %.2f MiB (the clip list is %.2f MiB); "
                "begin %.2f ms, end %.2f ms\n",
                clips, MiB(history.Bytes()), MiB(list_bytes), begin_ms, end_ms);
    start = clock::now();
    history.Undo(&model);
    const double undo_ms = Ms(start);
    start = clock::now();
    history.Redo(&model);
    std::printf("  undo %.2f ms, redo %.2f ms\n", undo_ms, Ms(start));

    // Many small edits, one clip moved each time, over the arrangement now holding that list and
    // 20 clips on each other track.
    for (long t = 1; t < tracks; ++t)
        for (int j = 0; j < 20; ++j) {
            clip.pos_ms = j * 1000;
            model.tracks[t].clips.push_back(clip);
        }
    history.Reset(model);
    start = clock::now();
    for (long s = 0; s < steps; ++s) {
        history.BeginStep(&model, "move");
        model.tracks[1 + s % (tracks - 1)].clips[s % 20].pos_ms += 1;
        history.EndStep(&model);
    }
    const double per_step = Ms(start) / static_cast<double>(steps);
    std::printf("%ld small steps over %ld tracks of %ld clips in all: %zu kept, %.2f MiB held "
                "(budget %.0f MiB), %.3f ms a step\n",
                steps, tracks, clips + (tracks - 1) * 20, history.UndoCount(), MiB(history.Bytes()),
                MiB(history.BudgetBytes()), per_step);

    // The same on the track of the long list: each step holds a version of that track.
    history.Reset(model);
    start = clock::now();
    for (long s = 0; s < 200; ++s) {
        history.BeginStep(&model, "move");
        model.tracks[0].clips[static_cast<size_t>(s)].pos_ms += 1;
        history.EndStep(&model);
    }
    std::printf("200 steps on the %ld-clip track: %zu kept, %.2f MiB held, %.2f ms a step\n", clips,
                history.UndoCount(), MiB(history.Bytes()), Ms(start) / 200);
    return 0;
}
