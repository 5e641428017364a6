#include "model/edit_history.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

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

size_t TrackBytes(const TRACK_ENTRY& track) { return sizeof track + track.clips.capacity() * sizeof(CLIP_ENTRY); }

size_t SlotBytes(const WAVE_ENTRY& entry)
{
    return sizeof entry + entry.path.capacity() + entry.overview.capacity();
}

}  // namespace

bool SameTrack(const TRACK_ENTRY& a, const TRACK_ENTRY& b)
{
    if (a.end_ms != b.end_ms || a.swap != b.swap || a.mute != b.mute || a.clips.size() != b.clips.size()) return false;
    for (int i = 0; i < 3; ++i)
        if (!SameReal(a.volume[i], b.volume[i])) return false;
    for (size_t j = 0; j < a.clips.size(); ++j)
        if (!SameClip(a.clips[j], b.clips[j])) return false;
    return true;
}

EDIT_HISTORY::EDIT_HISTORY(size_t budget_bytes) : budget_(budget_bytes) {}

void EDIT_HISTORY::Reset(const TRACK_DATA_CLASS& model)
{
    depth_ = 0;
    retired_.clear();
    Rebase(model);
    saved_id_ = base_id_;
}

void EDIT_HISTORY::Rebase(const TRACK_DATA_CLASS& model)
{
    const bool was_saved = !Modified();
    done_.clear();
    undone_.clear();
    bytes_ = 0;
    tracks_.clear();
    tracks_.reserve(model.tracks.size());
    for (const TRACK_ENTRY& track : model.tracks) tracks_.push_back(std::make_shared<const TRACK_ENTRY>(track));
    std::copy(model.master_volume, model.master_volume + 3, master_);
    slot_count_ = model.sources.size();
    base_id_ = next_id_++;
    if (was_saved) saved_id_ = base_id_;
}

bool EDIT_HISTORY::TakeIn(const TRACK_DATA_CLASS& model, std::vector<TRACK_CHANGE>* changes)
{
    if (model.tracks.size() != tracks_.size() || model.sources.size() != slot_count_) return false;
    for (size_t i = 0; i < tracks_.size(); ++i) {
        if (SameTrack(model.tracks[i], *tracks_[i])) continue;
        TRACK_VERSION now = std::make_shared<const TRACK_ENTRY>(model.tracks[i]);
        if (changes) changes->push_back(TRACK_CHANGE{static_cast<int32_t>(i), tracks_[i], now});
        tracks_[i] = std::move(now);
    }
    return true;
}

void EDIT_HISTORY::BeginStep(TRACK_DATA_CLASS* model, const std::string& label)
{
    if (!model || depth_++ > 0) return;
    if (TakeIn(*model, nullptr))
        std::copy(model->master_volume, model->master_volume + 3, master_);
    else
        Rebase(*model);
    open_label_ = label;
    open_selection_ = SelectionOf(*model);
    retired_.clear();
    model->slot_keeper.kept = &retired_;
}

bool EDIT_HISTORY::EndStep(TRACK_DATA_CLASS* model)
{
    if (!model || depth_ == 0 || --depth_ > 0) return false;
    model->slot_keeper.kept = nullptr;
    STEP step;
    if (!TakeIn(*model, &step.tracks)) {
        Rebase(*model);
        retired_.clear();
        return false;
    }
    if (!SameMaster(master_, model->master_volume)) {
        step.master_changed = true;
        std::copy(master_, master_ + 3, step.master_before);
        std::copy(model->master_volume, model->master_volume + 3, step.master_after);
        std::copy(model->master_volume, model->master_volume + 3, master_);
    }
    // A slot filled more than once in one command keeps only its first entry, the one from
    // before the command; a slot that ends as it began is no change.
    std::vector<int32_t> seen;
    for (auto& [slot, entry] : retired_) {
        if (slot < 0 || slot >= model->source_count() || std::find(seen.begin(), seen.end(), slot) != seen.end())
            continue;
        seen.push_back(slot);
        if (SameSlot(entry, model->sources[slot])) continue;
        step.slot_changes.push_back(SLOT_CHANGE{slot, std::move(entry)});
    }
    retired_.clear();
    if (step.tracks.empty() && !step.master_changed && step.slot_changes.empty()) return false;

    step.id = next_id_++;
    step.label = open_label_;
    step.selection_before = open_selection_;
    step.selection_after = SelectionOf(*model);
    // The versions before the step belong to the step before it (or to the start), so a step
    // costs what it brought: its new track versions and the slot entries it keeps.
    step.bytes = sizeof step + step.label.capacity();
    for (const TRACK_CHANGE& c : step.tracks) step.bytes += sizeof c + TrackBytes(*c.after);
    for (const SLOT_CHANGE& c : step.slot_changes) step.bytes += SlotBytes(c.other);

    for (const STEP& s : undone_) bytes_ -= s.bytes;
    undone_.clear();
    bytes_ += step.bytes;
    done_.push_back(std::move(step));
    Trim();
    return true;
}

void EDIT_HISTORY::Trim()
{
    while (bytes_ > budget_ && done_.size() > 1) {
        bytes_ -= done_.front().bytes;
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

void EDIT_HISTORY::Apply(TRACK_DATA_CLASS* model, STEP& step, bool undo)
{
    const EDIT_SELECTION selection = SelectionOf(*model);
    bool has_clip = false;
    CLIP_ENTRY selected;
    if (selection.sel_track >= 0 && selection.sel_track < model->track_count()) {
        const TRACK_ENTRY& t = model->tracks[selection.sel_track];
        if (selection.sel_clip >= 0 && selection.sel_clip < t.clip_count()) {
            selected = t.clips[selection.sel_clip];
            has_clip = true;
        }
    }

    for (const TRACK_CHANGE& c : step.tracks) {
        const TRACK_VERSION& v = undo ? c.before : c.after;
        model->tracks[c.index] = *v;
        tracks_[c.index] = v;
    }
    if (step.master_changed) {
        const double* m = undo ? step.master_before : step.master_after;
        std::copy(m, m + 3, model->master_volume);
        std::copy(m, m + 3, master_);
    }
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
        result.sel_source = -1;
        result.sel_first = 0;
        result.sel_count = 0;
    }
    SetSelection(model, result);
}

bool EDIT_HISTORY::Undo(TRACK_DATA_CLASS* model)
{
    if (!model || depth_ > 0 || done_.empty()) return false;
    if (!TakeIn(*model, nullptr)) {
        Rebase(*model);
        return false;
    }
    std::copy(model->master_volume, model->master_volume + 3, master_);
    STEP step = std::move(done_.back());
    done_.pop_back();
    Apply(model, step, true);
    undone_.push_back(std::move(step));
    return true;
}

bool EDIT_HISTORY::Redo(TRACK_DATA_CLASS* model)
{
    if (!model || depth_ > 0 || undone_.empty()) return false;
    if (!TakeIn(*model, nullptr)) {
        Rebase(*model);
        return false;
    }
    std::copy(model->master_volume, model->master_volume + 3, master_);
    STEP step = std::move(undone_.back());
    undone_.pop_back();
    Apply(model, step, false);
    done_.push_back(std::move(step));
    return true;
}
