#include "views/output_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "app/edit_step.h"
#include "app/program_globals.h"
#include "model/clip_join.h"
#include "model/conversions.h"
#include "model/track_data.h"
#include "resources/resource_ids.h"
#include "ui/message_loop.h"
#include "ui/ui_helpers.h"
#include "views/CLDl1.h"
#include "views/CLDl3.h"
#include "views/CLDl7.h"
#include "views/CLWindow1.h"
#include "views/clip_edit.h"
#include "views/clip_selection.h"
#include "views/dialog_numbers.h"
#include "views/dialog_params.h"
#include "views/refusal_texts.h"
#include "views/view_geometry.h"
#include "views/volume_params.h"

namespace {

constexpr char COPY_MOVE_CAPTION[] = "ﾃﾞｰﾀｺﾋﾟｰ/移動";
constexpr char REPEAT_CAPTION[] = "連続ｺﾋﾟｰ";
constexpr char TRACK_SHIFT_CAPTION[] = "ﾄﾗｯｸﾃﾞｰﾀｼﾌﾄ (Track:%d)";
constexpr char ALL_SHIFT_CAPTION[] = "全てのﾃﾞｰﾀｼﾌﾄ";

// Clip positions and ends are int32 milliseconds in the model and the project file.
constexpr int64_t LATEST_MS = std::numeric_limits<int32_t>::max();
constexpr int64_t LONGEST_STEP_MS = 1000000000000000;

int64_t SourceRate(const TRACK_DATA_CLASS& model, int32_t source)
{
    if (source < 0 || source >= model.source_count()) return 0;
    return model.sources[source].format.sample_rate;
}

const CLIP_ENTRY* ClipAt(const TRACK_DATA_CLASS& model, int32_t track, int32_t clip)
{
    if (track < 0 || track >= model.track_count()) return nullptr;
    const TRACK_ENTRY& t = model.tracks[track];
    if (clip < 0 || clip >= t.clip_count()) return nullptr;
    return &t.clips[clip];
}

bool IsTrack(int32_t track) { return track >= 0 && track < g_track_data.track_count(); }

// A copy keeps the data and the envelopes of its origin; AddClip resets the envelopes, so they are
// written into the new (last) clip afterwards.
bool AddCopy(int32_t track, const CLIP_ENTRY& origin, int32_t pos_ms)
{
    CLIP_ENTRY copy;
    copy.pos_ms = pos_ms;
    copy.source = origin.source;
    copy.first_frame = origin.first_frame;
    copy.length = origin.length;
    if (!g_track_data.AddClip(track, &copy)) return false;
    StoreEnvelope(EnvelopeOf(origin), &g_track_data.tracks[track].clips.back());
    return true;
}

// The clips of a track as spans s .. e (e = s + ClipLengthMs), in order of s with the latest
// end so far, so that IsSpanFree's test costs a search instead of a pass: a span a .. b is
// refused by a clip that starts inside it, or that starts before a and reaches a (passes it,
// for an empty span).
class SPAN_INDEX {
public:
    // Spans come in order of their starts.
    void Add(int64_t s, int64_t e)
    {
        starts_.push_back(s);
        latest_end_.push_back(latest_end_.empty() ? e : std::max(latest_end_.back(), e));
    }
    bool Refuses(int64_t a, int64_t b) const
    {
        if (a < b) {
            const size_t i = static_cast<size_t>(std::lower_bound(starts_.begin(), starts_.end(), a) - starts_.begin());
            if (i < starts_.size() && starts_[i] < b) return true;
            return i > 0 && latest_end_[i - 1] >= a;
        }
        const size_t i = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), a) - starts_.begin());
        return i > 0 && latest_end_[i - 1] > a;
    }

private:
    std::vector<int64_t> starts_;
    std::vector<int64_t> latest_end_;
};

SPAN_INDEX TrackSpans(const TRACK_DATA_CLASS& model, int32_t track)
{
    std::vector<std::pair<int64_t, int64_t>> spans;
    const TRACK_ENTRY& t = model.tracks[track];
    spans.reserve(t.clips.size());
    for (int32_t j = 0; j < t.clip_count(); ++j) {
        const int64_t s = t.clips[j].pos_ms;
        spans.push_back({s, s + ClipLengthMs(model, track, j)});
    }
    std::sort(spans.begin(), spans.end());
    SPAN_INDEX index;
    for (const auto& span : spans) index.Add(span.first, span.second);
    return index;
}

void RefreshClips(CLWindow1& window)
{
    window.UpdateLengthMs();
    window.UpdateScrollRanges();
    window.RepaintTracks();
}

bool ClipUnderPopup(const CLWindow1& window, CLIP_HIT* hit)
{
    const POINT p = window.PopupPoint();
    return window.FindClipAt(p.x, p.y, hit);
}

int32_t TrackUnderPopup(const CLWindow1& window) { return RowAtY(window.PopupPoint().y, window.View()); }

int ShowParameterDialog(WORD template_id, DIALOG_PARAMS* params)
{
    CLDl7 dialog(FrameWindow(), template_id, g_instance, params);
    return dialog.ShowModal();
}

void CopyOrMoveClip(CLWindow1& window, UINT)
{
    // A drag holds its clip by index; removing a clip under it would make the drop act on another.
    if (window.Drag().dragging) return;
    CLIP_HIT hit;
    if (!ClipUnderPopup(window, &hit)) return;
    EDIT_STEP step(STEP_CLIP_COPY_MOVE);
    DIALOG_PARAMS& params = g_dialog_params;
    params.mode = DIALOG_MODE_COPY_MOVE;
    params.caption = COPY_MOVE_CAPTION;
    params.dest_track = hit.track;
    params.dest_ms = g_track_data.tracks[hit.track].clips[hit.clip].pos_ms;
    params.move = false;
    if (ShowParameterDialog(DIALOG_COPY_MOVE, &params) != 1) return;

    bool added = false;
    const char* reason = REFUSE_COPY_NO_TRACK;
    // Looked up again: the dialog ran a message loop.
    const CLIP_ENTRY* found = ClipAt(g_track_data, hit.track, hit.clip);
    const int32_t dest_track = params.dest_track;
    // A clip of a selection of several takes the others along, keeping their offsets.
    const std::vector<CLIP_REF> selection = g_clip_set.Refs(g_track_data);
    if (found && selection.size() > 1 && std::find(selection.begin(), selection.end(), CLIP_REF{hit.track, hit.clip}) != selection.end()) {
        const int64_t dms = std::max<int64_t>(params.dest_ms, 0) - found->pos_ms;
        if (!PlaceClips(&g_track_data, selection, dest_track - hit.track, dms, !params.move)) {
            Refuse(IsTrack(dest_track) ? REFUSE_COPY_NO_ROOM : REFUSE_COPY_NO_TRACK);
            return;
        }
        RefreshClips(window);
        return;
    }
    if (found && IsTrack(dest_track)) {
        const CLIP_ENTRY origin = *found;
        const int64_t dest_ms = std::max<int64_t>(params.dest_ms, 0);
        const int64_t end_ms = dest_ms + ClipLengthMs(g_track_data, hit.track, hit.clip);
        const int32_t skip_track = params.move ? hit.track : -1;
        reason = end_ms > LATEST_MS ? REFUSE_COPY_TOO_LATE : REFUSE_COPY_NO_ROOM;
        if (end_ms <= LATEST_MS && IsSpanFree(g_track_data, dest_track, dest_ms, end_ms, skip_track, hit.clip)) {
            g_program.modified = true;
            if (AddCopy(dest_track, origin, static_cast<int32_t>(dest_ms))) {
                added = true;
                if (params.move) {
                    // The selection goes with the moved clip to its new place at the end of its
                    // track; any other selection follows the removal.
                    const bool selected = g_track_data.sel_track == hit.track && g_track_data.sel_clip == hit.clip;
                    RemoveClipFollowingSelection(&g_track_data, hit.track, hit.clip);
                    if (selected) {
                        g_track_data.sel_track = dest_track;
                        g_track_data.sel_clip = g_track_data.tracks[dest_track].clip_count() - 1;
                    }
                }
            }
        }
    }
    if (!added) {
        Refuse(reason);
        return;
    }
    RefreshClips(window);
}

void RepeatClip(CLWindow1& window, UINT)
{
    CLIP_HIT hit;
    if (!ClipUnderPopup(window, &hit)) return;
    EDIT_STEP edit(STEP_CLIP_REPEAT);
    const CLIP_ENTRY origin = g_track_data.tracks[hit.track].clips[hit.clip];
    const int64_t rate = SourceRate(g_track_data, origin.source);
    const double minimum = MinimumRepeatInterval(origin.length, rate);
    DIALOG_PARAMS& params = g_dialog_params;
    params.mode = DIALOG_MODE_REPEAT;
    params.caption = REPEAT_CAPTION;
    params.copy_count = 1;
    params.copy_interval = minimum;
    if (ShowParameterDialog(DIALOG_REPEAT, &params) != 1) return;
    if (params.copy_interval < minimum || !(params.copy_interval > 0.0) || params.copy_count <= 0) return;

    g_program.modified = true;
    const int64_t step = IntervalSecondsToMs(params.copy_interval);
    // ceil(length × 1000 / rate) in integers: the span a copy must find free.
    const int64_t span = rate > 0 ? (static_cast<int64_t>(origin.length) * 1000 + rate - 1) / rate : 0;
    // Each copy is tested as IsSpanFree would against the track's clips and the copies placed
    // before it, but by a search in each, and all are appended at once: thousands of copies cost
    // no more than a pass each.
    const SPAN_INDEX present = TrackSpans(g_track_data, hit.track);
    SPAN_INDEX placed;
    const int64_t copy_length = ClipLengthMs(g_track_data, hit.track, hit.clip);
    std::vector<CLIP_ENTRY> copies;
    CLIP_ENTRY copy;
    copy.source = origin.source;
    copy.first_frame = origin.first_frame;
    copy.length = origin.length;
    int64_t p = static_cast<int64_t>(origin.pos_ms) + step;
    try {
        for (int32_t i = 0; i < params.copy_count; ++i, p += step) {
            // Later copies would lie further still beyond the last position a clip can have.
            if (p + span > LATEST_MS) break;
            if (present.Refuses(p, p + span) || placed.Refuses(p, p + span)) continue;
            copy.pos_ms = static_cast<int32_t>(p);
            copies.push_back(copy);
            placed.Add(p, p + copy_length);
        }
    } catch (const std::bad_alloc&) {
        // As many copies as memory allows.
    }
    if (copies.empty() || !g_track_data.AddClips(hit.track, copies.data(), copies.size())) return;
    // A copy keeps the envelopes of its origin; AddClips gives the defaults.
    const ENVELOPE_BLOCK envelope = EnvelopeOf(origin);
    std::vector<CLIP_ENTRY>& clips = g_track_data.tracks[hit.track].clips;
    for (size_t k = clips.size() - copies.size(); k < clips.size(); ++k) StoreEnvelope(envelope, &clips[k]);
    RefreshClips(window);
}

void DeleteClip(CLWindow1& window, UINT)
{
    if (window.Drag().dragging) return;
    CLIP_HIT hit;
    if (!ClipUnderPopup(window, &hit)) return;
    EDIT_STEP step(STEP_CLIP_DELETE);
    g_program.modified = true;
    const std::vector<CLIP_REF> selection = g_clip_set.Refs(g_track_data);
    if (selection.size() > 1 && std::find(selection.begin(), selection.end(), CLIP_REF{hit.track, hit.clip}) != selection.end())
        RemoveClips(&g_track_data, selection);  // a clip of the selection goes with all of it
    else
        RemoveClipFollowingSelection(&g_track_data, hit.track, hit.clip);
    RefreshClips(window);
}

void DeleteTrackClips(CLWindow1& window, UINT)
{
    if (window.Drag().dragging) return;
    const int32_t track = TrackUnderPopup(window);
    if (!IsTrack(track)) {
        Refuse(REFUSE_NO_TRACK);
        return;
    }
    EDIT_STEP step(STEP_TRACK_CLEAR);
    // A selected clip of the track goes with it, so the selection cannot fall on a later clip.
    if (RemoveClipsFollowingSelection(&g_track_data, track, [](const CLIP_ENTRY&) { return true; }) > 0) {
        g_program.modified = true;
        RefreshClips(window);
    }
}

struct TRACK_SPAN {
    bool any = false;
    int64_t first_ms = 0;   // smallest pos_ms
    int64_t latest_ms = 0;  // largest end, pos_ms + ClipLengthMs
};

TRACK_SPAN SpanOf(int32_t from_track, int32_t to_track)
{
    TRACK_SPAN span;
    for (int32_t t = from_track; t <= to_track; ++t) {
        const TRACK_ENTRY& track = g_track_data.tracks[t];
        for (int32_t j = 0; j < track.clip_count(); ++j) {
            const int64_t start = track.clips[j].pos_ms;
            const int64_t end = start + ClipLengthMs(g_track_data, t, j);
            span.first_ms = span.any ? std::min(span.first_ms, start) : start;
            span.latest_ms = span.any ? std::max(span.latest_ms, end) : end;
            span.any = true;
        }
    }
    return span;
}

void ShiftClips(CLWindow1& window, bool one_track)
{
    const int32_t track = TrackUnderPopup(window);
    if (!IsTrack(track)) return;
    const int32_t from = one_track ? track : 0;
    const int32_t to = one_track ? track : g_track_data.track_count() - 1;
    TRACK_SPAN span = SpanOf(from, to);
    if (!span.any) return;
    EDIT_STEP step(one_track ? STEP_TRACK_SHIFT : STEP_ALL_SHIFT);

    DIALOG_PARAMS& params = g_dialog_params;
    params.mode = DIALOG_MODE_SHIFT;
    if (one_track) {
        char caption[64];
        std::snprintf(caption, sizeof caption, TRACK_SHIFT_CAPTION, static_cast<int>(track));
        params.caption = caption;
    } else {
        params.caption = ALL_SHIFT_CAPTION;
    }
    params.shift_ms = static_cast<int32_t>(span.first_ms);
    params.shift_is_amount = false;
    params.shift_one_track = one_track ? 1 : 0;
    if (ShowParameterDialog(DIALOG_SHIFT, &params) != 1) return;

    span = SpanOf(from, to);
    if (!span.any) return;
    g_program.modified = true;
    int64_t delta = params.shift_is_amount ? params.shift_ms : params.shift_ms - span.first_ms;
    if (span.first_ms + delta < 0) delta = -span.first_ms;
    // Nor past the last position: the clips would wrap round to negative times.
    if (delta > 0 && span.latest_ms + delta > LATEST_MS) delta = std::max<int64_t>(LATEST_MS - span.latest_ms, 0);
    for (int32_t t = from; t <= to; ++t)
        for (CLIP_ENTRY& clip : g_track_data.tracks[t].clips) clip.pos_ms = static_cast<int32_t>(clip.pos_ms + delta);
    RefreshClips(window);
}

void ShiftTrack(CLWindow1& window, UINT) { ShiftClips(window, true); }
void ShiftAll(CLWindow1& window, UINT) { ShiftClips(window, false); }

// Volumes are not drawn, so none of the volume commands repaints.
void EditClipVolume(CLWindow1& window, UINT)
{
    CLIP_HIT hit;
    if (!ClipUnderPopup(window, &hit)) return;
    ENVELOPE_PARAMS params;
    if (!ClipEnvelopeParams(g_track_data, hit.track, hit.clip, &params)) return;
    EDIT_STEP step(STEP_CLIP_VOLUME);
    CLDl1 dialog(FrameWindow(), g_instance, &params);
    if (dialog.ShowModal() != 1) return;
    // A clip of a selection of several gives the others the same envelopes.
    std::vector<CLIP_REF> targets = g_clip_set.Refs(g_track_data);
    if (std::find(targets.begin(), targets.end(), CLIP_REF{hit.track, hit.clip}) == targets.end())
        targets = {CLIP_REF{hit.track, hit.clip}};
    for (CLIP_REF r : targets)
        if (StoreClipEnvelope(params, &g_track_data, r.track, r.clip)) g_program.modified = true;
}

void EditTrackVolume(CLWindow1& window, UINT)
{
    const int32_t track = TrackUnderPopup(window);
    VOLUME_PARAMS params;
    if (!TrackVolumeParams(g_track_data, track, &params)) return;
    EDIT_STEP step(STEP_TRACK_VOLUME);
    CLDl3 dialog(FrameWindow(), g_instance, &params);
    if (dialog.ShowModal() != 1) return;
    if (StoreTrackVolume(params, &g_track_data, track)) g_program.modified = true;
}

void EditMasterVolume(CLWindow1&, UINT)
{
    VOLUME_PARAMS params = MasterVolumeParams(g_track_data);
    EDIT_STEP step(STEP_MASTER_VOLUME);
    CLDl3 dialog(FrameWindow(), g_instance, &params);
    if (dialog.ShowModal() != 1) return;
    g_program.modified = true;
    StoreMasterVolume(params, &g_track_data);
}

}  // namespace

int32_t ClipLengthMs(const TRACK_DATA_CLASS& model, int32_t track, int32_t clip)
{
    const CLIP_ENTRY* entry = ClipAt(model, track, clip);
    if (!entry) return 0;
    return SamplesToMs(entry->length, SourceRate(model, entry->source));
}

bool IsSpanFree(const TRACK_DATA_CLASS& model, int32_t track, int64_t a, int64_t b, int32_t skip_track,
                int32_t skip_clip)
{
    if (track < 0 || track >= model.track_count()) return false;
    const TRACK_ENTRY& t = model.tracks[track];
    for (int32_t j = 0; j < t.clip_count(); ++j) {
        if (skip_track >= 0 && skip_track == track && j == skip_clip) continue;
        const int64_t s = t.clips[j].pos_ms;
        const int64_t e = s + ClipLengthMs(model, track, j);
        // The left part of a cut clip may be met at its very end by the part that continues it.
        const bool meets_end = IsJoinedToNext(t.clips[j]) ? a < e : a <= e;
        if ((a <= s && s < b) || (meets_end && e < b) || (s <= a && a < e)) return false;
    }
    return true;
}

double MinimumRepeatInterval(uint32_t length, int64_t rate)
{
    if (rate <= 0) return 0.0;
    const int64_t hundredths = (static_cast<int64_t>(length) * 100 + rate - 1) / rate;
    return static_cast<double>(hundredths) / 100;
}

int64_t IntervalSecondsToMs(double seconds)
{
    if (!(seconds > 0.0)) return 0;
    const double ms = seconds * 1000;
    if (!(ms < static_cast<double>(LONGEST_STEP_MS))) return LONGEST_STEP_MS;
    return static_cast<int64_t>(CeilToWholeMs(ms));
}

void InstallOutputCommands()
{
    static const struct {
        UINT command;
        CLWindow1::COMMAND_HANDLER handler;
    } handlers[] = {
        {ID_CLIP_COPY_MOVE, CopyOrMoveClip}, {ID_CLIP_REPEAT, RepeatClip},
        {ID_CLIP_DELETE, DeleteClip},        {ID_CLIP_VOLUME, EditClipVolume},
        {ID_TRACK_SHIFT, ShiftTrack},        {ID_TRACK_CLEAR, DeleteTrackClips},
        {ID_TRACK_VOLUME, EditTrackVolume},  {ID_ALL_SHIFT, ShiftAll},
        {ID_MASTER_VOLUME, EditMasterVolume},
    };
    for (const auto& h : handlers) CLWindow1::SetCommandHandler(h.command, h.handler);
}
