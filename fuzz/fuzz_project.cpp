// ReadProject on arbitrary bytes. A refused file leaves the live project as it was; a read
// project saves, and what it saves reads back and saves again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <climits>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "model/text_codec.h"
#include "model/track_data.h"
#include "model/view_scale.h"
#include "project/project_file.h"

namespace {

template <typename T>
void Add(std::string* out, const T& value)
{
    out->append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Everything of the project that a reader may change, as bytes to compare.
std::string Fingerprint(const TRACK_DATA_CLASS& m, const VIEW_SCALE& out_view, const VIEW_SCALE& in_view)
{
    std::string f;
    for (const VIEW_SCALE* v : {&out_view, &in_view}) {
        uint8_t bytes[VIEW_SCALE_BYTES];
        PutViewScale(bytes, *v);
        f.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    for (int32_t v : {m.sel_track, m.sel_clip, m.sel_source, m.sel_first, m.sel_count,
                      m.display_interval_ms, m.overview_limit_bytes})
        Add(&f, v);
    for (double v : m.master_volume) Add(&f, v);
    for (const WAVE_ENTRY& s : m.sources) {
        f += s.path;
        f += '\0';
        for (int32_t v : {s.frame_count, s.length_ms, s.overview_step, s.overview_size}) Add(&f, v);
        f.append(s.overview.begin(), s.overview.end());
    }
    for (const TRACK_ENTRY& t : m.tracks) {
        Add(&f, t.end_ms);
        for (double v : t.volume) Add(&f, v);
        Add(&f, t.swap);
        Add(&f, t.mute);
        for (const CLIP_ENTRY& c : t.clips) {
            std::vector<uint8_t> bytes;
            PutClipEntry(&bytes, c);
            f.append(bytes.begin(), bytes.end());
        }
    }
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string input = ScratchFile("input.sbp");
    static const std::string saved = ScratchFile("saved.sbp");
    static const std::string again = ScratchFile("again.sbp");
    PutScratchBytes(input, data, size);

    // A live project that a refused file must leave alone, under overview settings the input
    // picks, odd ones included.
    static const int32_t INTERVALS[] = {10, 1, 0, -7, 1000};
    static const int32_t LIMITS[] = {100000, 0, 7, 1 << 20};
    const uint8_t pick = size > 0 ? data[size - 1] : 0;
    TRACK_DATA_CLASS live;
    live.display_interval_ms = INTERVALS[pick % 5];
    live.overview_limit_bytes = LIMITS[(pick / 5) % 4];
    live.AddTrack();
    live.AppendSource(nullptr);
    live.sources[0].path = "/live/slot.wav";
    live.sel_track = 0;
    VIEW_SCALE out_view;
    VIEW_SCALE in_view;
    ResetViewScale(&out_view);
    ResetViewScale(&in_view);
    in_view.top_row = 3;
    const std::string before = Fingerprint(live, out_view, in_view);

    if (!ReadProject(input.c_str(), &live, &out_view, &in_view)) {
        Require(Fingerprint(live, out_view, in_view) == before, "a refused file changes nothing");
        return 0;
    }
    Require(live.display_interval_ms == INTERVALS[pick % 5], "the live overview settings stay");
    for (const WAVE_ENTRY& s : live.sources)
        Require(s.overview.size() == static_cast<size_t>(s.overview.empty() ? 0 : s.overview_size),
                "an overview holds overview_size bytes");
    // Envelopes straight from the file, at the edges of each clip and beyond them.
    for (int32_t t = 0; t < live.track_count(); ++t) {
        for (int32_t c = 0; c < live.tracks[t].clip_count(); ++c) {
            const CLIP_ENTRY& clip = live.tracks[t].clips[c];
            const int64_t first = clip.first_frame;
            for (int64_t frame : {first - 1, first, first + clip.length / 2, first + clip.length - 1,
                                  first + clip.length, static_cast<int64_t>(INT32_MIN), static_cast<int64_t>(INT32_MAX)})
                for (int channel : {0, 1}) (void)live.ClipGain(t, c, frame, channel);
        }
    }

    if (!WriteProject(saved.c_str(), live, out_view, in_view)) {
        // The only project that may not save is one whose paths grew past their field when
        // decoded and stored again.
        bool too_long = false;
        for (const WAVE_ENTRY& s : live.sources)
            too_long = too_long || EncodeStoredText(s.path).size() >= static_cast<size_t>(PATH_BYTES);
        Require(too_long, "a project that was read can be saved");
        return 0;
    }
    TRACK_DATA_CLASS reread;
    reread.display_interval_ms = live.display_interval_ms;
    reread.overview_limit_bytes = live.overview_limit_bytes;
    VIEW_SCALE out2;
    VIEW_SCALE in2;
    Require(ReadProject(saved.c_str(), &reread, &out2, &in2), "a saved project reads back");
    Require(WriteProject(again.c_str(), reread, out2, in2), "a reread project saves again");
    Require(GetScratchBytes(saved) == GetScratchBytes(again), "saving is stable after one round");
    return 0;
}
