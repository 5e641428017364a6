// Edits of large selections: the checks a drag makes at every pointer move (whether the group fits,
// where it snaps) and the move itself, for every clip of a project of many selected. Prints the
// time of each, in milliseconds, for 1 000 and 10 000 clips, and for one clip among 102 400.
#include <chrono>
#include <cstdio>
#include <vector>

#include "model/track_data.h"
#include "views/clip_edit.h"

namespace {

double Ms(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

void Run(int32_t tracks, int32_t per_track, bool one_moves = false)
{
    TRACK_DATA_CLASS model;
    WAVE_ENTRY slot;
    slot.path = "/nonexistent/source.wav";
    slot.format.format_tag = 1;
    slot.format.channels = 1;
    slot.format.sample_rate = 44100;
    slot.format.bits_per_sample = 16;
    slot.frame_count = 44100 * 60;
    model.sources.push_back(slot);
    model.tracks.resize(size_t(tracks));
    std::vector<CLIP_REF> all;
    for (int32_t t = 0; t < tracks; ++t) {
        for (int32_t k = 0; k < per_track; ++k) {
            CLIP_ENTRY c;
            c.pos_ms = k * 1500 + t * 7;
            c.length = 44100;  // 1 s, then 0.5 s free
            model.tracks[size_t(t)].clips.push_back(c);
            all.push_back(CLIP_REF{t, k});
        }
    }
    VIEW_SCALE view;
    view.scale = 0.05;
    if (one_moves) all.resize(1);
    auto t0 = std::chrono::steady_clock::now();
    g_clip_set.Select(&model, all);
    const double select = Ms(t0);
    t0 = std::chrono::steady_clock::now();
    const size_t refs = g_clip_set.Refs(model).size();
    const double sync = Ms(t0);
    t0 = std::chrono::steady_clock::now();
    const bool fits = ClipsFit(model, all, 0, 20, false);
    const double fit = Ms(t0);
    std::vector<SNAP_EDGE> edges;
    for (CLIP_REF r : all) {
        edges.push_back({r.track, ClipStartMs(model, r) + 30, true});
        edges.push_back({r.track, ClipEndMs(model, r) + 30, false});
    }
    t0 = std::chrono::steady_clock::now();
    const SNAP_RESULT snap =
        FindSnap(model, view, edges, all, -1, [&](int64_t shift) { return ClipsFit(model, all, 0, 30 + shift, false); });
    const double snapping = Ms(t0);
    t0 = std::chrono::steady_clock::now();
    const bool moved = PlaceClips(&model, all, 0, 20, false);
    const double place = Ms(t0);
    std::printf("%6d clips, %5zu moved: select %.2f ms, selection check %.2f ms (%zu), fits %.2f ms (%s), snap %.2f ms (%s), "
                "move %.2f ms (%s)\n",
                tracks * per_track, all.size(), select, sync, refs, fit, fits ? "yes" : "no", snapping,
                snap.snapped ? "snapped" : "none", place, moved ? "moved" : "refused");
}

}  // namespace

int main()
{
    Run(10, 100);
    Run(10, 1000);
    Run(1, 10000);
    Run(256, 400, true);
    return 0;
}
