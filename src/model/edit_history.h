#pragma once
// Undo and redo of the arrangement. A step holds only what its command changed: for each track it
// changed, the track's own fields before and after and the runs of clips it replaced, each run as
// the clips taken out and the clips put in (a move holds the moved clip twice, not its track); the
// master volumes when they changed; and the source slots it refilled or emptied. A slot's entry is
// never copied: it is handed back and forth between the model and the step, overview and all.
//
// The windows announce a step around the code of a command (BeginStep, then EndStep); the history
// finds out by itself what the command changed, and a command that changed nothing leaves no step.
// Selections and views are not part of a step, but each step remembers the selection before and
// after it, so that undoing straight after a step gives back the selection too.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "model/track_data.h"

struct EDIT_SELECTION {
    int32_t sel_track = -1;
    int32_t sel_clip = 0;
    int32_t sel_source = -1;
    int32_t sel_first = 0;
    int32_t sel_count = 0;

    bool operator==(const EDIT_SELECTION& o) const
    {
        return sel_track == o.sel_track && sel_clip == o.sel_clip && sel_source == o.sel_source &&
               sel_first == o.sel_first && sel_count == o.sel_count;
    }
    bool operator!=(const EDIT_SELECTION& o) const { return !(*this == o); }
};

// Whether two tracks would be written alike: every field, every envelope point (used or not), the
// reals compared by their bits.
bool SameTrack(const TRACK_ENTRY& a, const TRACK_ENTRY& b);

class EDIT_HISTORY {
public:
    static constexpr size_t DEFAULT_BUDGET_BYTES = size_t(64) << 20;

    explicit EDIT_HISTORY(size_t budget_bytes = DEFAULT_BUDGET_BYTES);

    // Forgets every step and takes the model as it stands as the saved arrangement: after a new
    // project, an opened one, and at start-up.
    void Reset(const TRACK_DATA_CLASS& model);

    // A command is about to change the model: the tracks are kept aside as they are until EndStep
    // compares them. Their clip lists are shared with the model's, so that a track's clips are
    // copied only when the command first writes them (or reads them through a non-const model). Announcements nest: only the outermost pair makes a step. Changes made by code that
    // announces nothing (the mixdown's cached clip ends) are no step's and stay through undo and
    // redo wherever a step does not put its own clips back.
    void BeginStep(TRACK_DATA_CLASS* model, const std::string& label);
    // The command has ended. True when it changed the arrangement and a step was kept; that step
    // clears the redo list.
    bool EndStep(TRACK_DATA_CLASS* model);
    bool InStep() const { return depth_ > 0; }

    // Puts the arrangement back as it was before the last step (after the last undone step, for
    // Redo). Each pane's selection comes back as it was when nothing was selected anew there since
    // the step; otherwise it follows its clip (its source row) where that is still there and is
    // cleared where it is not.
    // False, changing nothing, when there is nothing to undo (redo) or a step is open.
    bool Undo(TRACK_DATA_CLASS* model);
    bool Redo(TRACK_DATA_CLASS* model);

    bool CanUndo() const { return !done_.empty(); }
    bool CanRedo() const { return !undone_.empty(); }
    // The label of the step Undo (Redo) would take back; empty when there is none.
    std::string UndoLabel() const;
    std::string RedoLabel() const;
    size_t UndoCount() const { return done_.size(); }
    size_t RedoCount() const { return undone_.size(); }

    // The arrangement as it stands has been written to the project file.
    void MarkSaved() { saved_id_ = CurrentId(); }
    // True unless the arrangement is the one last saved, opened or created. Undoing back to it
    // clears the flag; a saved state that was dropped from the history, or cleared from the redo
    // list by a new step, can never be reached again.
    bool Modified() const { return CurrentId() != saved_id_; }
    // No arrangement of the history is the one on disk (a recovered project): every state is
    // modified, the first one too.
    void ForgetSaved() { saved_id_ = UINT64_MAX; }
    // Tells the arrangements apart: changes with every step, undo and redo.
    uint64_t StateId() const { return CurrentId(); }

    // What the steps hold beyond the model itself. The oldest steps go once this passes the budget;
    // the newest step always stays, however large.
    size_t Bytes() const { return bytes_; }
    size_t BudgetBytes() const { return budget_; }
    void SetBudgetBytes(size_t budget_bytes);

private:
    // Clips at `before` of the clip list before the step (at `after` of the list after it): the
    // removed ones before, the added ones after.
    struct CLIP_RUN {
        size_t before = 0;
        size_t after = 0;
        std::vector<CLIP_ENTRY> removed;
        std::vector<CLIP_ENTRY> added;
    };
    struct TRACK_CHANGE {
        int32_t index = 0;
        TRACK_ENTRY head_before;  // the track's own fields; no clips
        TRACK_ENTRY head_after;
        size_t count_before = 0;
        size_t count_after = 0;
        std::vector<CLIP_RUN> runs;  // in list order
    };
    struct SLOT_CHANGE {
        int32_t index = 0;
        WAVE_ENTRY other;  // the slot's entry on the other side of the step
    };
    struct STEP {
        uint64_t id = 0;
        std::string label;
        std::vector<TRACK_CHANGE> tracks;
        bool master_changed = false;
        double master_before[3] = {};
        double master_after[3] = {};
        std::vector<SLOT_CHANGE> slot_changes;
        EDIT_SELECTION selection_before;
        EDIT_SELECTION selection_after;
        size_t bytes = 0;
    };

    uint64_t CurrentId() const { return done_.empty() ? base_id_ : done_.back().id; }
    // Forgets every step (the saved state stays reachable only when it is the model's) and takes
    // the model's track and slot counts.
    void Rebase(const TRACK_DATA_CLASS& model);
    // Whether the model can take the step in that direction: its counts are those the step
    // left. No command changes them outside a step; anything that did starts the history afresh.
    bool Fits(const TRACK_DATA_CLASS& model, const STEP& step, bool undo) const;
    void Apply(TRACK_DATA_CLASS* model, STEP& step, bool undo);
    void Trim();

    size_t budget_;
    size_t bytes_ = 0;
    uint64_t next_id_ = 1;
    uint64_t base_id_ = 0;
    uint64_t saved_id_ = 0;
    int depth_ = 0;

    size_t track_count_ = 0;
    size_t slot_count_ = 0;

    // The open step: the tracks and master volumes it began with, its label, the selection it
    // began with, the entries FillSource replaced.
    std::vector<TRACK_ENTRY> open_tracks_;
    double open_master_[3] = {};
    std::string open_label_;
    EDIT_SELECTION open_selection_;
    std::vector<std::pair<int32_t, WAVE_ENTRY>> retired_;

    std::deque<STEP> done_;
    std::vector<STEP> undone_;  // newest undone last
};
