// What an autosave costs the window: a project of 10^5 clips (over 256 tracks and 256 slots) is
// copied into memory on the window's thread (EncodeProject, the only part an edit could wait
// for) and written with its flush beside it (RECOVERY_STORE::WriteBeside, then Wait); the
// synchronous Write, as an end signal makes it, for comparison. Best of K runs, in milliseconds.
//
//   recovery_copy_bench [--clips N] [--runs K]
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
#include "project/recovery_store.h"

namespace {

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv)
{
    long clips = 100000;
    int runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--clips")) clips = std::atol(argv[i + 1]);
        if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[i + 1]);
    }
    std::string templ = "/tmp/sonabind-recovery-bench-XXXXXX";
    if (!mkdtemp(templ.data())) return 1;
    const std::string folder = templ + "/recovery/";

    TRACK_DATA_CLASS model;
    model.display_interval_ms = 0;
    for (int t = 0; t < 256; ++t) model.AddTrack();
    for (int s = 0; s < 256; ++s) model.AppendSource(nullptr);
    for (long i = 0; i < clips; ++i) {
        CLIP_ENTRY clip;
        clip.pos_ms = static_cast<int32_t>(i / 256 * 100);
        clip.source = static_cast<int32_t>(i % 7);
        clip.length = 4000;
        model.tracks[static_cast<size_t>(i % 256)].clips.push_back(clip);
    }
    VIEW_SCALE view;
    ResetViewScale(&view);

    double encode = 1e300, beside = 1e300, beside_total = 1e300, whole = 1e300;
    size_t bytes = 0;
    for (int r = 0; r < runs; ++r) {
        std::vector<uint8_t> out;
        auto t0 = std::chrono::steady_clock::now();
        if (!EncodeProject(model, view, view, &out)) return 1;
        encode = std::min(encode, Ms(std::chrono::steady_clock::now() - t0));
        bytes = out.size();

        RECOVERY_STORE store(folder);
        t0 = std::chrono::steady_clock::now();
        if (!store.WriteBeside(model, view, view, "/songs/big.sbp")) return 1;
        const auto returned = std::chrono::steady_clock::now();
        store.Wait();
        beside = std::min(beside, Ms(returned - t0));
        beside_total = std::min(beside_total, Ms(std::chrono::steady_clock::now() - t0));
        t0 = std::chrono::steady_clock::now();
        if (!store.Write(model, view, view, "/songs/big.sbp")) return 1;
        whole = std::min(whole, Ms(std::chrono::steady_clock::now() - t0));
        store.Remove();
    }
    std::printf("Recovery copy of %ld clips, %zu bytes (best of %d)\n", clips, bytes, runs);
    std::printf("  copy into memory (EncodeProject)      %8.2f ms\n", encode);
    std::printf("  WriteBeside: the window's share       %8.2f ms\n", beside);
    std::printf("  WriteBeside: until written and flushed %7.2f ms\n", beside_total);
    std::printf("  Write, all on the caller's thread     %8.2f ms\n", whole);
    std::string cleanup = "rm -rf '" + templ + "'";
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
