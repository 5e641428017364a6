/*
 * Records each edit command as the difference between the model before and after it, and replays
 * that difference either way. BeginStep keeps the tracks, master volumes and selection, and has
 * replaced slot entries collected in retired_; the outermost EndStep compares these with the model
 * and pushes a step onto done_. Undo and Redo move steps between done_ and undone_, with Fits
 * checking the model before Apply changes it. Steps refer to tracks and slots by index, so a
 * change in the number of either makes Rebase drop them all. An id names the state a step leads
 * to, and base_id_ the state beneath the oldest step kept.
 */
#include "model/edit_history.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// Compares bits, not values: 0.0 and -0.0 differ, while a NaN equals one with the same bits.
bool SameReal(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The fields of a clip lie end to end up to its last one, with no padding between them, so their
// bytes compare in one go (the reals by their bits, as the file holds them); only the padding after
// the last field is left out.
constexpr size_t CLIP_FIELD_BYTES = offsetof(CLIP_ENTRY, length) + sizeof(uint32_t);
static_assert(offsetof(CLIP_ENTRY, reserved) == sizeof(VOLUME_CURVE) * 2 &&
                  offsetof(CLIP_ENTRY, pos_ms) == offsetof(CLIP_ENTRY, reserved) + sizeof(double) &&
                  offsetof(CLIP_ENTRY, length) == offsetof(CLIP_ENTRY, pos_ms) + 4 * sizeof(int32_t) &&
                  sizeof(VOLUME_CURVE) == sizeof(int32_t) * (1 + 2 * CURVE_MAX_POINTS),
              "a clip's fields lie end to end");

// A field added after length would go unnoticed here, and so by every comparison of clips, until
// CLIP_FIELD_BYTES covers it.
bool SameClip(const CLIP_ENTRY& a, const CLIP_ENTRY& b) { return std::memcmp(&a, &b, CLIP_FIELD_BYTES) == 0; }

bool SameMaster(const double (&a)[3], const double (&b)[3])
{
    return SameReal(a[0], b[0]) && SameReal(a[1], b[1]) && SameReal(a[2], b[2]);
}

bool SameFormat(const PCM_FORMAT& a, const PCM_FORMAT& b)
{
    return a.format_tag == b.format_tag && a.channels == b.channels && a.sample_rate == b.sample_rate &&
           a.avg_bytes_per_sec == b.avg_bytes_per_sec && a.block_align == b.block_align &&
           a.bits_per_sample == b.bits_per_sample;
}

bool SameSlot(const WAVE_ENTRY& a, const WAVE_ENTRY& b)
{
    return a.path == b.path && SameFormat(a.format, b.format) && a.frame_count == b.frame_count &&
           a.length_ms == b.length_ms && a.overview_step == b.overview_step && a.overview_size == b.overview_size &&
           a.overview == b.overview;
}

EDIT_SELECTION SelectionOf(const TRACK_DATA_CLASS& model)
{
    return EDIT_SELECTION{model.sel_track, model.sel_clip, model.sel_source, model.sel_first, model.sel_count};
}

void SetSelection(TRACK_DATA_CLASS* model, const EDIT_SELECTION& s)
{
    model->sel_track = s.sel_track;
    model->sel_clip = s.sel_clip;
    model->sel_source = s.sel_source;
    model->sel_first = s.sel_first;
    model->sel_count = s.sel_count;
}

// Copies everything a step records of a track apart from its clips, which it holds as runs. A new
// track field that undo should restore has to be handled here, in SetHead and in SameTrack.
TRACK_ENTRY HeadOf(const TRACK_ENTRY& track)
{
    TRACK_ENTRY head;
    head.end_ms = track.end_ms;
    std::copy(track.volume, track.volume + 3, head.volume);
    head.swap = track.swap;
    head.mute = track.mute;
    return head;
}

void SetHead(TRACK_ENTRY* track, const TRACK_ENTRY& head)
{
    track->end_ms = head.end_ms;
    std::copy(head.volume, head.volume + 3, track->volume);
    track->swap = head.swap;
    track->mute = head.mute;
}

// One run of a clip list's difference: a[a0, a1) of the old list gave way to b[b0, b1).
struct RUN_SPAN {
    // With a0 == a1 the run only puts clips in; with b0 == b1 it only takes them out.
    size_t a0, a1, b0, b1;
};

// The runs in which b differs from a, in list order, found as the shortest edit script of at most
// MAX_EDITS clips taken out or put in (the usual greedy search on the edit graph's diagonals), after
// the common start and end are set aside. A longer script becomes one run covering everything
// between the common start and end: a step that changed that much holds that much.
constexpr int MAX_EDITS = 64;

// For an old middle of B C and a new one of C D, the search finds two edits, B out and D in. C
// lies between them, so two runs result: old [0, 1) gives way to nothing, and new [1, 2) is put in
// at old position 2. Positions returned count from the start of the full lists, so the common
// start p is added back.
std::vector<RUN_SPAN> DiffClips(const std::vector<CLIP_ENTRY>& a, const std::vector<CLIP_ENTRY>& b)
{
    size_t p = 0;
    while (p < a.size() && p < b.size() && SameClip(a[p], b[p])) ++p;
    // The common end is counted only in what the common start left over, so no clip belongs to
    // both. For old A and new A A the start takes the one old clip, and the run puts one clip in
    // at position 1.
    size_t s = 0;
    while (s < a.size() - p && s < b.size() - p && SameClip(a[a.size() - 1 - s], b[b.size() - 1 - s])) ++s;
    const size_t n = a.size() - p - s;
    const size_t m = b.size() - p - s;
    std::vector<RUN_SPAN> runs;
    if (n == 0 && m == 0) return runs;
    const RUN_SPAN whole{p, p + n, p, p + m};
    if (n == 0 || m == 0) return {whole};

    const CLIP_ENTRY* x0 = a.data() + p;
    const CLIP_ENTRY* y0 = b.data() + p;
    const long N = static_cast<long>(n);
    const long M = static_cast<long>(m);
    const long limit = std::min<long>(MAX_EDITS, N + M);
    // Diagonals k = x - y run from -limit to limit, and the offset turns them into indexes with a
    // spare entry at each end. With limit 64 the offset is 65, so k = -64 lands on index 1 of 131.
    const long offset = limit + 1;
    std::vector<long> v(static_cast<size_t>(2 * offset + 1), 0);
    std::vector<std::vector<long>> trace;
    long found = -1;
    for (long d = 0; d <= limit && found < 0; ++d) {
        // Saved before round d writes, so trace[d] holds the furthest points reached with d - 1
        // edits, which is what the walk back reads.
        trace.push_back(v);
        for (long k = -d; k <= d; k += 2) {
            // Reaches diagonal k either down from k + 1, putting a clip in, or right from k - 1,
            // taking one out, whichever gets further in x; a tie goes right. The walk back repeats
            // this test and must choose alike, or it would follow a path the search never took.
            long x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1])) ? v[offset + k + 1]
                                                                                      : v[offset + k - 1] + 1;
            long y = x - k;
            while (x < N && y < M && SameClip(x0[x], y0[y])) ++x, ++y;
            v[offset + k] = x;
            if (x >= N && y >= M) {
                found = d;
                break;
            }
        }
    }
    if (found < 0) return {whole};

    // Back from the end: each edit is one clip out (a step right) or in (a step down).
    struct EDIT {
        bool out;
        long x, y;  // the point the edit starts from
    };
    std::vector<EDIT> edits;
    long x = N;
    long y = M;
    for (long d = found; d > 0; --d) {
        const std::vector<long>& w = trace[static_cast<size_t>(d)];
        const long k = x - y;
        const bool down = k == -d || (k != d && w[offset + k - 1] < w[offset + k + 1]);
        const long pk = down ? k + 1 : k - 1;
        // The point where the previous round stopped on the neighbouring diagonal. Matching clips
        // passed after the edit need no record, since they show as a gap between edits.
        const long px = w[offset + pk];
        const long py = px - pk;
        edits.push_back(EDIT{!down, px, py});
        x = px;
        y = py;
    }
    std::reverse(edits.begin(), edits.end());
    for (const EDIT& e : edits) {
        // Edits that touch (no common clip between them) share a run.
        const size_t ax = p + static_cast<size_t>(e.x);
        const size_t by = p + static_cast<size_t>(e.y);
        if (runs.empty() || runs.back().a1 != ax || runs.back().b1 != by) runs.push_back(RUN_SPAN{ax, ax, by, by});
        if (e.out)
            ++runs.back().a1;
        else
            ++runs.back().b1;
    }
    return runs;
}

size_t RunsBytes(const std::vector<CLIP_ENTRY>& removed, const std::vector<CLIP_ENTRY>& added)
{
    // Counts capacity rather than size, as that is the memory the vectors hold.
    return (removed.capacity() + added.capacity()) * sizeof(CLIP_ENTRY);
}

size_t SlotBytes(const WAVE_ENTRY& entry)
{
    return sizeof entry + entry.path.capacity() + entry.overview.capacity();
}

}  // namespace

// Clips are compared one by one only when the cheaper checks agree and the two lists hold separate
// arrays.
bool SameTrack(const TRACK_ENTRY& a, const TRACK_ENTRY& b)
{
    if (a.end_ms != b.end_ms || a.swap != b.swap || a.mute != b.mute || a.clips.size() != b.clips.size()) return false;
    for (int i = 0; i < 3; ++i)
        if (!SameReal(a.volume[i], b.volume[i])) return false;
    // Lists still sharing their array were not written since one was copied from the other.
    if (a.clips.SharesWith(b.clips)) return true;
    for (size_t j = 0; j < a.clips.size(); ++j)
        if (!SameClip(a.clips[j], b.clips[j])) return false;
    return true;
}

EDIT_HISTORY::EDIT_HISTORY(size_t budget_bytes) : budget_(budget_bytes) {}

void EDIT_HISTORY::Reset(const TRACK_DATA_CLASS& model)
{
    depth_ = 0;
    retired_.clear();
    std::vector<TRACK_ENTRY>().swap(open_tracks_);
    Rebase(model);
    // Set after Rebase, which has just handed out a new base id; the model as given now counts as
    // the saved state.
    saved_id_ = base_id_;
}

void EDIT_HISTORY::Rebase(const TRACK_DATA_CLASS& model)
{
    // Asked before the lists and base_id_ change, so that the answer concerns the state as it
    // stood. If that state was the saved one, the mark moves to its new id.
    const bool was_saved = !Modified();
    done_.clear();
    undone_.clear();
    bytes_ = 0;
    track_count_ = model.tracks.size();
    slot_count_ = model.sources.size();
    base_id_ = next_id_++;
    if (was_saved) saved_id_ = base_id_;
}

void EDIT_HISTORY::BeginStep(TRACK_DATA_CLASS* model, const std::string& label)
{
    // Only the outermost call takes the copies, so nested commands become one step under the outer
    // label. A null model leaves the depth alone here and in EndStep, which keeps the pair
    // balanced.
    if (!model || depth_++ > 0) return;
    if (model->tracks.size() != track_count_ || model->sources.size() != slot_count_) Rebase(*model);
    // The copied clip lists share their arrays with the model until one is written. A reference
    // into a list taken before this line must not be written through, as the change would reach
    // the kept copy too.
    open_tracks_ = model->tracks;
    std::copy(model->master_volume, model->master_volume + 3, open_master_);
    open_label_ = label;
    open_selection_ = SelectionOf(*model);
    retired_.clear();
    model->slot_keeper.kept = &retired_;
}

bool EDIT_HISTORY::EndStep(TRACK_DATA_CLASS* model)
{
    // True is returned only when a step was recorded; closing a nested command gives false even if
    // it changed something.
    if (!model || depth_ == 0 || --depth_ > 0) return false;
    // Detached ahead of the early return below, so that the keeper stops collecting whichever way
    // the step ends.
    model->slot_keeper.kept = nullptr;
    std::vector<TRACK_ENTRY> before;
    // Moved into a local so that the shared arrays are let go on return. Left in open_tracks_,
    // they would make the next write to an unchanged list copy it.
    before.swap(open_tracks_);
    if (model->tracks.size() != before.size() || model->sources.size() != slot_count_) {
        Rebase(*model);
        retired_.clear();
        return false;
    }
    STEP step;
    for (size_t i = 0; i < before.size(); ++i) {
        const TRACK_ENTRY& old = before[i];
        // The const reference matters: reading clips through a non-const one would count as a
        // write and copy the shared array.
        const TRACK_ENTRY& now = model->tracks[i];
        if (SameTrack(old, now)) continue;
        TRACK_CHANGE change;
        change.index = static_cast<int32_t>(i);
        change.head_before = HeadOf(old);
        change.head_after = HeadOf(now);
        // Fits later compares these counts with the model before the runs are applied.
        change.count_before = old.clips.size();
        change.count_after = now.clips.size();
        for (const RUN_SPAN& r : DiffClips(old.clips, now.clips)) {
            CLIP_RUN run;
            run.before = r.a0;
            run.after = r.b0;
            run.removed.assign(old.clips.begin() + r.a0, old.clips.begin() + r.a1);
            run.added.assign(now.clips.begin() + r.b0, now.clips.begin() + r.b1);
            change.runs.push_back(std::move(run));
        }
        step.tracks.push_back(std::move(change));
    }
    if (!SameMaster(open_master_, model->master_volume)) {
        step.master_changed = true;
        std::copy(open_master_, open_master_ + 3, step.master_before);
        std::copy(model->master_volume, model->master_volume + 3, step.master_after);
    }
    // A slot filled more than once in one command keeps only its first entry, the one from
    // before the command; a slot that ends as it began is no change.
    std::vector<int32_t> seen;
    for (auto& [slot, entry] : retired_) {
        if (slot < 0 || slot >= model->source_count() || std::find(seen.begin(), seen.end(), slot) != seen.end())
            continue;
        // Noted before the comparison, so that a later entry for the slot is skipped even when the
        // first proves equal. If a slot went from A to B and back to A, the entry B must not be
        // taken for the state before the command.
        seen.push_back(slot);
        if (SameSlot(entry, model->sources[slot])) continue;
        step.slot_changes.push_back(SLOT_CHANGE{slot, std::move(entry)});
    }
    retired_.clear();
    // A command that changed nothing, or only the selection, records no step and leaves the redo
    // list as it was.
    if (step.tracks.empty() && !step.master_changed && step.slot_changes.empty()) return false;

    step.id = next_id_++;
    step.label = open_label_;
    step.selection_before = open_selection_;
    step.selection_after = SelectionOf(*model);
    // This figure is added to bytes_ once and the same figure comes off when the step is dropped,
    // so it must not be recalculated in between.
    step.bytes = sizeof step + step.label.capacity();
    for (const TRACK_CHANGE& c : step.tracks) {
        step.bytes += sizeof c;
        for (const CLIP_RUN& r : c.runs) step.bytes += sizeof r + RunsBytes(r.removed, r.added);
    }
    for (const SLOT_CHANGE& c : step.slot_changes) step.bytes += SlotBytes(c.other);

    // A new step starts from the present state, so the steps that were undone no longer apply and
    // their bytes are given back.
    for (const STEP& s : undone_) bytes_ -= s.bytes;
    undone_.clear();
    bytes_ += step.bytes;
    done_.push_back(std::move(step));
    Trim();
    return true;
}

void EDIT_HISTORY::Trim()
{
    // The newest step stays even if it alone exceeds the budget. With a budget of 100 and steps of
    // 60, 50 and 30 the first goes, leaving 80. Undone steps count in bytes_ but are not dropped
    // here.
    while (bytes_ > budget_ && done_.size() > 1) {
        bytes_ -= done_.front().bytes;
        // The state the dropped step led to is now the earliest one undo can reach.
        base_id_ = done_.front().id;
        done_.pop_front();
    }
}

void EDIT_HISTORY::SetBudgetBytes(size_t budget_bytes)
{
    budget_ = budget_bytes;
    Trim();
}

std::string EDIT_HISTORY::UndoLabel() const { return done_.empty() ? std::string() : done_.back().label; }
std::string EDIT_HISTORY::RedoLabel() const { return undone_.empty() ? std::string() : undone_.back().label; }

// Checks the whole step before anything is changed, so a mismatch cannot leave it half applied. It
// compares counts only, not the clips themselves: an undo expects the count the step left, a redo
// the count it found.
bool EDIT_HISTORY::Fits(const TRACK_DATA_CLASS& model, const STEP& step, bool undo) const
{
    if (model.tracks.size() != track_count_ || model.sources.size() != slot_count_) return false;
    for (const TRACK_CHANGE& c : step.tracks) {
        if (c.index < 0 || static_cast<size_t>(c.index) >= model.tracks.size()) return false;
        if (model.tracks[c.index].clips.size() != (undo ? c.count_after : c.count_before)) return false;
    }
    return true;
}

void EDIT_HISTORY::Apply(TRACK_DATA_CLASS* model, STEP& step, bool undo)
{
    const EDIT_SELECTION selection = SelectionOf(*model);
    bool has_clip = false;
    CLIP_ENTRY selected;
    if (selection.sel_track >= 0 && selection.sel_track < model->track_count()) {
        const TRACK_ENTRY& t = model->tracks[selection.sel_track];
        if (selection.sel_clip >= 0 && selection.sel_clip < t.clip_count()) {
            // Kept by value, because the runs below may move the clip to another index or remove
            // it.
            selected = t.clips[selection.sel_clip];
            has_clip = true;
        }
    }

    for (const TRACK_CHANGE& c : step.tracks) {
        TRACK_ENTRY& track = model->tracks[c.index];
        // Binding to a non-const vector takes the array for this track alone, copying it if
        // another list still shares it.
        std::vector<CLIP_ENTRY>& clips = track.clips;
        // From the last run back, so that each run's place is still where the step found it.
        for (auto r = c.runs.rbegin(); r != c.runs.rend(); ++r) {
            // To undo B C becoming C D, D is first erased at 1, then B is inserted at 0. The other
            // order would push D to 2, and the erase at 1 would hit C.
            const size_t at = undo ? r->after : r->before;
            const std::vector<CLIP_ENTRY>& out = undo ? r->added : r->removed;
            const std::vector<CLIP_ENTRY>& in = undo ? r->removed : r->added;
            clips.erase(clips.begin() + static_cast<std::ptrdiff_t>(at),
                        clips.begin() + static_cast<std::ptrdiff_t>(at + out.size()));
            clips.insert(clips.begin() + static_cast<std::ptrdiff_t>(at), in.begin(), in.end());
        }
        // Swapping with an empty vector also frees the capacity, which erase leaves in place.
        if (clips.empty()) std::vector<CLIP_ENTRY>().swap(clips);
        SetHead(&track, undo ? c.head_before : c.head_after);
    }
    if (step.master_changed) {
        const double* m = undo ? step.master_before : step.master_after;
        std::copy(m, m + 3, model->master_volume);
    }
    // After the swap the step holds the entry for the opposite direction, so one stored entry
    // serves both undo and redo. This relies on a step being applied in alternate directions.
    for (SLOT_CHANGE& c : step.slot_changes) std::swap(model->sources[c.index], c.other);

    // Each pane's selection on its own: straight back, the one the step left (or, for a redo,
    // found) becomes the one on the other side of it; one made since follows its clip or row.
    const EDIT_SELECTION& left = undo ? step.selection_after : step.selection_before;
    const EDIT_SELECTION& back = undo ? step.selection_before : step.selection_after;
    EDIT_SELECTION result = selection;
    if (selection.sel_track == left.sel_track && selection.sel_clip == left.sel_clip) {
        result.sel_track = back.sel_track;
        result.sel_clip = back.sel_clip;
    } else if (selection.sel_track >= 0 &&
               std::any_of(step.tracks.begin(), step.tracks.end(),
                           [&](const TRACK_CHANGE& c) { return c.index == selection.sel_track; })) {
        // Deselected unless the same clip turns up in the changed track. Among identical clips the
        // first one found is selected.
        result.sel_track = -1;
        const std::vector<CLIP_ENTRY>& clips = model->tracks[selection.sel_track].clips;
        for (size_t j = 0; has_clip && j < clips.size(); ++j) {
            if (SameClip(clips[j], selected)) {
                result.sel_track = selection.sel_track;
                result.sel_clip = static_cast<int32_t>(j);
                break;
            }
        }
    }
    if (selection.sel_source == left.sel_source && selection.sel_first == left.sel_first &&
        selection.sel_count == left.sel_count) {
        result.sel_source = back.sel_source;
        result.sel_first = back.sel_first;
        result.sel_count = back.sel_count;
    } else if (std::any_of(step.slot_changes.begin(), step.slot_changes.end(),
                           [&](const SLOT_CHANGE& c) { return c.index == selection.sel_source; })) {
        // The slot now holds a different entry, so the old choice of source and range is cleared.
        result.sel_source = -1;
        result.sel_first = 0;
        result.sel_count = 0;
    }
    SetSelection(model, result);
}

bool EDIT_HISTORY::Undo(TRACK_DATA_CLASS* model)
{
    // Refused while a command is open, since the changes would otherwise end up in that command's
    // own step.
    if (!model || depth_ > 0 || done_.empty()) return false;
    if (!Fits(*model, done_.back(), true)) {
        // The step no longer matches the model, and the others build on it, so the undo and redo
        // lists are both emptied.
        Rebase(*model);
        return false;
    }
    STEP step = std::move(done_.back());
    done_.pop_back();
    Apply(model, step, true);
    undone_.push_back(std::move(step));
    return true;
}

bool EDIT_HISTORY::Redo(TRACK_DATA_CLASS* model)
{
    if (!model || depth_ > 0 || undone_.empty()) return false;
    if (!Fits(*model, undone_.back(), false)) {
        Rebase(*model);
        return false;
    }
    // The step only changes lists, so bytes_ stays the same and its id and label go with it.
    STEP step = std::move(undone_.back());
    undone_.pop_back();
    Apply(model, step, false);
    done_.push_back(std::move(step));
    return true;
}
