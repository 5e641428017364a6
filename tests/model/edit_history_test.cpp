#include "model/edit_history.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/envelope.h"
#include "project/project_file.h"
#include "support/wav_builder.h"

namespace {

// Starting state for the tests: track 0 has clips at 0 and 1500 ms, track 2 has one at 300 ms,
// tracks 1 and 3 have none. These clips play slot 0; slots 1 and 2 are empty. Expected counts and
// indexes below depend on this layout.
class EditHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wav_a_ = dir_.file("a.wav");
        wav_b_ = dir_.file("b.wav");
        WriteFileBytes(wav_a_, BuildPcmWav(1, 8000, 16, std::vector<int32_t>(8000, 1000)));
        // 4000 samples over two channels make 2000 frames, against 8000 mono frames in the other
        // file, so exchanging the files in a slot shows up in the saved project.
        WriteFileBytes(wav_b_, BuildPcmWav(2, 11025, 8, std::vector<int32_t>(4000, 200)));
        model_.display_interval_ms = 10;
        for (int i = 0; i < 4; ++i) model_.AddTrack();
        for (int i = 0; i < 3; ++i) model_.AppendSource(nullptr);
        model_.FillSource(0, wav_a_.c_str());
        AddClip(0, 0, 0, 4000);
        AddClip(0, 1500, 0, 2000);
        AddClip(2, 300, 0, 8000);
        // Has to come last: the tracks, slots and clips made above then belong to the baseline
        // instead of looking like unsaved changes.
        history_.Reset(model_);
    }

    // A failed ASSERT returns from this helper only, so the test is marked as failed but SetUp
    // carries on with the next line.
    void AddClip(int32_t track, int32_t pos_ms, int32_t source, uint32_t length)
    {
        CLIP_ENTRY clip;
        clip.pos_ms = pos_ms;
        clip.source = source;
        clip.length = length;
        ASSERT_TRUE(model_.AddClip(track, &clip));
    }

    // What the project file would hold now.
    std::vector<uint8_t> Bytes()
    {
        const std::string path = dir_.file("p.sbp");
        VIEW_SCALE view;
        // EXPECT is needed here because ASSERT can only be used in functions that return void.
        EXPECT_TRUE(WriteProject(path.c_str(), model_, view, view));
        return ReadFileBytes(path);
    }

    // Returns what EndStep reports: true when a step was recorded, false when the edit left
    // nothing to undo.
    bool Step(const std::string& label, const std::function<void()>& edit)
    {
        history_.BeginStep(&model_, label);
        edit();
        return history_.EndStep(&model_);
    }

    TempDir dir_;
    std::string wav_a_;
    std::string wav_b_;
    TRACK_DATA_CLASS model_;
    EDIT_HISTORY history_;
};

// A step holds the tracks as it found them without copying them: only the clip list the command
// writes is copied, once, and a command that only reads copies nothing.
TEST_F(EditHistoryTest, AStepCopiesOnlyTheClipListsItWrites)
{
    uint64_t copies = CLIP_LIST::CopiesMade();
    history_.BeginStep(&model_, "read");
    const TRACK_DATA_CLASS& read = model_;
    int64_t sum = 0;
    for (const TRACK_ENTRY& t : read.tracks)
        for (const CLIP_ENTRY& c : t.clips) sum += c.pos_ms;
    EXPECT_EQ(sum, 0 + 1500 + 300);
    EXPECT_FALSE(history_.EndStep(&model_));
    EXPECT_EQ(CLIP_LIST::CopiesMade(), copies);

    history_.BeginStep(&model_, "move");
    model_.tracks[0].clips[1].pos_ms = 2500;
    model_.tracks[0].clips[0].pos_ms = 10;
    EXPECT_TRUE(history_.EndStep(&model_));
    EXPECT_EQ(CLIP_LIST::CopiesMade(), copies + 1);

    copies = CLIP_LIST::CopiesMade();
    ASSERT_TRUE(history_.Undo(&model_));
    EXPECT_EQ(model_.tracks[0].clips[0].pos_ms, 0);
    EXPECT_EQ(model_.tracks[0].clips[1].pos_ms, 1500);
    ASSERT_TRUE(history_.Redo(&model_));
    EXPECT_EQ(model_.tracks[0].clips[1].pos_ms, 2500);
    EXPECT_EQ(CLIP_LIST::CopiesMade(), copies);
}

TEST_F(EditHistoryTest, EachKindOfChangeUndoesAndRedoesToTheExactBytes)
{
    const struct {
        const char* name;
        std::function<void(TRACK_DATA_CLASS&)> edit;
    } cases[] = {
        {"add a clip", [](TRACK_DATA_CLASS& m) {
             CLIP_ENTRY c;
             c.pos_ms = 9000;
             c.length = 100;
             m.AddClip(1, &c);
             m.sel_track = 1;
             m.sel_clip = 0;
         }},
        {"remove a clip", [](TRACK_DATA_CLASS& m) { m.RemoveClip(0, 0); }},
        {"move a clip across tracks", [](TRACK_DATA_CLASS& m) {
             // A copy, not a reference, because the original is removed below while its values are
             // still needed.
             CLIP_ENTRY c = m.tracks[2].clips[0];
             m.AddClip(3, &c);
             // Sets the curve on the stored clip itself, so the result does not depend on what
             // AddClip does with curves.
             m.tracks[3].clips.back().curve[0] = c.curve[0];
             m.RemoveClip(2, 0);
         }},
        {"envelope point", [](TRACK_DATA_CLASS& m) {
             m.tracks[0].clips[1].curve[1].points[1].level = 37;
         }},
        {"clip's reserved value", [](TRACK_DATA_CLASS& m) { m.tracks[0].clips[1].reserved = 0.5; }},
        {"shift every clip", [](TRACK_DATA_CLASS& m) {
             // Touches two tracks in one step: positions 0, 1500 and 300 become 250, 1750 and 550,
             // and a single undo must restore all three.
             for (TRACK_ENTRY& t : m.tracks)
                 for (CLIP_ENTRY& c : t.clips) c.pos_ms += 250;
         }},
        {"track volume, swap and mute", [](TRACK_DATA_CLASS& m) {
             m.tracks[3].volume[0] = 0.25;
             m.tracks[3].swap = 1;
             m.tracks[1].mute = 1;
         }},
        {"master volume", [](TRACK_DATA_CLASS& m) { m.master_volume[1] = 0.7; }},
        {"fill an empty slot", [this](TRACK_DATA_CLASS& m) { m.FillSource(1, wav_b_.c_str()); }},
        {"empty a slot with its clips", [](TRACK_DATA_CLASS& m) {
             // The clips go before the slot because they refer to source 0; otherwise the model
             // would briefly hold clips that play an empty slot.
             for (TRACK_ENTRY& t : m.tracks) t.clips.clear();
             m.FillSource(0, nullptr);
             m.sel_source = -1;
         }},
        {"refill a slot twice", [this](TRACK_DATA_CLASS& m) {
             // The slot passes through three fills in one step. Undo must return to the entry from
             // before the first fill, not to one of the intermediate ones.
             m.FillSource(0, wav_b_.c_str());
             m.FillSource(0, wav_a_.c_str());
             m.FillSource(0, wav_b_.c_str());
         }},
    };
    model_.sel_source = 0;
    model_.sel_first = 10;
    model_.sel_count = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> before = Bytes();
        ASSERT_TRUE(Step(c.name, [&] { c.edit(model_); }));
        const std::vector<uint8_t> after = Bytes();
        // Guards the checks that follow: if the edit left the saved bytes unchanged, an undo that
        // did nothing would pass them.
        ASSERT_NE(before, after);
        EXPECT_EQ(history_.UndoLabel(), c.name);
        ASSERT_TRUE(history_.Undo(&model_));
        EXPECT_EQ(Bytes(), before);
        EXPECT_EQ(history_.RedoLabel(), c.name);
        ASSERT_TRUE(history_.Redo(&model_));
        EXPECT_EQ(Bytes(), after);
        // Back to the start for the next case, through the history itself.
        ASSERT_TRUE(history_.Undo(&model_));
        EXPECT_EQ(Bytes(), before);
    }
    // The last undo left a redo entry but no undo entry, and the model is back at the state Reset
    // recorded, so it counts as unmodified.
    EXPECT_FALSE(history_.CanUndo());
    EXPECT_FALSE(history_.Modified());
}

TEST_F(EditHistoryTest, NoChangeNoStepAndNestedAnnouncementsMakeOne)
{
    EXPECT_FALSE(Step("nothing", [] {}));
    // Set to what it already is, and a slot emptied that was empty.
    EXPECT_FALSE(Step("same", [this] {
        model_.tracks[0].volume[0] = 1.0;
        model_.FillSource(2, nullptr);
        model_.sel_track = 0;
    }));
    EXPECT_FALSE(history_.CanUndo());
    EXPECT_FALSE(history_.Modified());

    history_.BeginStep(&model_, "outer");
    model_.master_volume[0] = 0.5;
    // A BeginStep inside an open step only deepens the nesting. The inner EndStep reports false,
    // and the outer one records both changes under the outer label.
    history_.BeginStep(&model_, "inner");
    model_.RemoveClip(0, 1);
    EXPECT_FALSE(history_.EndStep(&model_));
    EXPECT_FALSE(history_.Undo(&model_));  // not while a step is open
    EXPECT_TRUE(history_.EndStep(&model_));
    EXPECT_EQ(history_.UndoCount(), 1u);
    EXPECT_EQ(history_.UndoLabel(), "outer");
    // One undo has to revert the volume and the removed clip together, since they form one step.
    ASSERT_TRUE(history_.Undo(&model_));
    EXPECT_EQ(model_.master_volume[0], 1.0);
    EXPECT_EQ(model_.tracks[0].clip_count(), 2);
    EXPECT_FALSE(history_.Undo(&model_));
    EXPECT_EQ(history_.UndoLabel(), "");
}

TEST_F(EditHistoryTest, NewStepClearsRedoAndModifiedFollowsTheSavedState)
{
    ASSERT_TRUE(Step("one", [this] { model_.tracks[1].mute = 1; }));
    ASSERT_TRUE(Step("two", [this] { model_.tracks[1].swap = 1; }));
    EXPECT_TRUE(history_.Modified());
    // The saved point now lies after two steps. Undo moves away from it and redo returns to it,
    // and Modified follows that position.
    history_.MarkSaved();
    EXPECT_FALSE(history_.Modified());
    ASSERT_TRUE(history_.Undo(&model_));
    EXPECT_TRUE(history_.Modified());
    ASSERT_TRUE(history_.Redo(&model_));
    EXPECT_FALSE(history_.Modified());
    ASSERT_TRUE(history_.Undo(&model_));
    ASSERT_TRUE(history_.Undo(&model_));
    EXPECT_EQ(history_.RedoCount(), 2u);
    // Recorded after both earlier steps were undone, so it replaces them as the first step and
    // drops the two redo entries.
    ASSERT_TRUE(Step("three", [this] { model_.tracks[2].mute = 1; }));
    EXPECT_EQ(history_.RedoCount(), 0u);
    EXPECT_FALSE(history_.CanRedo());
    // The saved state was on the redo list: nothing reaches it any more.
    ASSERT_TRUE(history_.Undo(&model_));
    // The content equals the starting state again, but MarkSaved had moved the saved point to the
    // state after "two", so this still counts as modified.
    EXPECT_TRUE(history_.Modified());
    EXPECT_EQ(model_.tracks[1].mute, 0);

    history_.Reset(model_);
    EXPECT_FALSE(history_.CanUndo());
    EXPECT_FALSE(history_.CanRedo());
    EXPECT_FALSE(history_.Modified());
}

TEST_F(EditHistoryTest, SelectionComesBackOrFollowsItsClip)
{
    // Deleting the selected clip clears the selection; undoing straight after selects it again.
    model_.sel_track = 0;
    model_.sel_clip = 0;
    ASSERT_TRUE(Step("delete", [this] {
        model_.RemoveClip(0, 0);
        // The selection at the end of the step is recorded too: redo brings back this -1, as undo
        // brings back track 0, clip 0.
        model_.sel_track = -1;
    }));
    // A range chosen in the other pane meanwhile is its own matter.
    model_.sel_source = 0;
    model_.sel_count = 7;
    ASSERT_TRUE(history_.Undo(&model_));
    EXPECT_EQ(model_.sel_track, 0);
    EXPECT_EQ(model_.sel_clip, 0);
    EXPECT_EQ(model_.sel_count, 7);
    ASSERT_TRUE(history_.Redo(&model_));
    EXPECT_EQ(model_.sel_track, -1);

    // Selected anew after the step: the selection follows its clip to its index before the step.
    ASSERT_TRUE(history_.Undo(&model_));
    ASSERT_TRUE(Step("add in front", [this] {
        CLIP_ENTRY c;
        c.pos_ms = 20000;
        c.length = 10;
        model_.AddClip(0, &c);
        // With A and B on the track and C appended, the swap turns A, B, C into C, B, A. A moves
        // from index 0 to 2, so keeping the old index would select the wrong clip after undo.
        std::swap(model_.tracks[0].clips[0], model_.tracks[0].clips[2]);
        // Leaves the step with B selected, so the later choice of A or C differs from the recorded
        // selection and must be followed instead of overwritten.
        model_.sel_clip = 1;
    }));
    model_.sel_track = 0;
    model_.sel_clip = 2;  // the clip that was first before the step
    ASSERT_TRUE(history_.Undo(&model_));
    EXPECT_EQ(model_.sel_track, 0);
    EXPECT_EQ(model_.sel_clip, 0);
    // A clip the undo takes away takes the selection with it.
    ASSERT_TRUE(history_.Redo(&model_));
    model_.sel_track = 0;
    model_.sel_clip = 0;  // the added clip
    ASSERT_TRUE(history_.Undo(&model_));
    EXPECT_EQ(model_.sel_track, -1);

    // A source range on a slot the undo refills is cleared.
    ASSERT_TRUE(Step("fill", [this] { model_.FillSource(1, wav_b_.c_str()); }));
    model_.sel_source = 1;
    model_.sel_first = 5;
    model_.sel_count = 50;
    ASSERT_TRUE(history_.Undo(&model_));
    EXPECT_EQ(model_.sel_source, -1);
}

TEST_F(EditHistoryTest, SlotEntriesAreHandedBackNotCopied)
{
    const uint8_t* overview = model_.sources[0].overview.data();
    // Without this check, two null pointers would satisfy the address comparisons below.
    ASSERT_NE(overview, nullptr);
    ASSERT_TRUE(Step("empty", [this] { model_.FillSource(0, nullptr); }));
    EXPECT_TRUE(model_.sources[0].path.empty());
    ASSERT_TRUE(history_.Undo(&model_));
    // Moving a vector keeps its buffer, while a copy or a fresh load would allocate another. The
    // same address therefore shows that the entry itself went into the history and came back.
    EXPECT_EQ(model_.sources[0].overview.data(), overview);
    EXPECT_EQ(model_.sources[0].path, wav_a_);
    // The file is gone: redo and undo again need nothing from it.
    std::remove(wav_a_.c_str());
    ASSERT_TRUE(history_.Redo(&model_));
    ASSERT_TRUE(history_.Undo(&model_));
    EXPECT_EQ(model_.sources[0].overview.data(), overview);
    EXPECT_EQ(model_.sources[0].frame_count, 8000);
}

TEST_F(EditHistoryTest, ChangesMadeOutsideAStepAreNotPartOfTheNext)
{
    // The mixdown writes each clip's end into the model without a step.
    for (CLIP_ENTRY& c : model_.tracks[2].clips) c.end_ms = 1300;
    ASSERT_TRUE(Step("mute", [this] { model_.tracks[0].mute = 1; }));
    ASSERT_TRUE(history_.Undo(&model_));
    EXPECT_EQ(model_.tracks[0].mute, 0);
    EXPECT_EQ(model_.tracks[2].clips[0].end_ms, 1300);

    // A model whose tracks were replaced wholesale starts the history afresh.
    model_.AddTrack();
    // The undone mute is waiting for redo, but the track count no longer matches the recorded
    // state, so Redo refuses and drops it.
    EXPECT_FALSE(history_.Redo(&model_));
    EXPECT_FALSE(history_.CanRedo());
}

TEST_F(EditHistoryTest, ALongCopyIsOneStepCostingOneClipList)
{
    // A continuous copy of 100 000 clips in one step.
    const size_t clips = 100000;
    ASSERT_TRUE(Step("repeat", [this, clips] {
        std::vector<CLIP_ENTRY>& list = model_.tracks[3].clips;
        // Room for the final count is taken at once, so the loop runs without reallocating.
        list.reserve(clips);
        CLIP_ENTRY c;
        c.length = 1;
        for (size_t i = 0; i < clips; ++i) {
            c.pos_ms = static_cast<int32_t>(i * 2);
            list.push_back(c);
        }
    }));
    EXPECT_EQ(history_.UndoCount(), 1u);
    const size_t list_bytes = clips * sizeof(CLIP_ENTRY);
    EXPECT_GE(history_.Bytes(), list_bytes);
    // The track was empty before the step, so there is just one list to hold. A second copy of it
    // would break the 10 % margin.
    EXPECT_LT(history_.Bytes(), list_bytes + list_bytes / 10);
    ASSERT_TRUE(history_.Undo(&model_));
    EXPECT_EQ(model_.tracks[3].clip_count(), 0);
    ASSERT_TRUE(history_.Redo(&model_));
    EXPECT_EQ(model_.tracks[3].clip_count(), static_cast<int32_t>(clips));
}

TEST_F(EditHistoryTest, StepsOnALongTrackHoldOnlyTheClipsTheyMoved)
{
    CLIP_ENTRY c;
    c.length = 1;
    for (int32_t i = 0; i < 20000; ++i) {
        c.pos_ms = 10000 + i * 3;
        model_.tracks[1].clips.push_back(c);
    }
    history_.Reset(model_);
    const std::vector<uint8_t> start = Bytes();
    // As a drag moves a clip: the moved clip appended, the original taken out of the middle; and
    // as the envelope dialog changes one in place.
    for (int i = 0; i < 250; ++i) {
        ASSERT_TRUE(Step("move", [this, i] {
            std::vector<CLIP_ENTRY>& clips = model_.tracks[1].clips;
            // The largest value is 249 × 37 = 9213, well inside the 20000 clips. The list keeps
            // that length because each step appends one clip and erases one.
            const size_t from = static_cast<size_t>(i * 37 % 19000);
            CLIP_ENTRY moved = clips[from];
            moved.pos_ms = 100000 + i * 3;
            clips.push_back(moved);
            clips.erase(clips.begin() + static_cast<std::ptrdiff_t>(from));
            clips[from / 2].curve[0].points[0].level = i;
        }));
    }
    EXPECT_EQ(history_.UndoCount(), 250u);
    // That is about 4 KB a step. A clip has at least two curves of 20 points at 8 bytes each, so a
    // single full list of 20000 clips would take over 6 MB.
    EXPECT_LT(history_.Bytes(), size_t(1) << 20);
    const std::vector<uint8_t> end = Bytes();
    // The loop ends because Undo returns false once the list is empty; the bytes are compared
    // after the full run, so an error in any step shows.
    while (history_.Undo(&model_)) {
    }
    EXPECT_EQ(Bytes(), start);
    while (history_.Redo(&model_)) {
    }
    EXPECT_EQ(Bytes(), end);
}

TEST_F(EditHistoryTest, OldestStepsGoBeyondTheBudgetAndTheNewestStays)
{
    // Small steps: far more than 200 fit in the default budget.
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(Step("vol", [this, i] { model_.tracks[1].volume[0] = i * 0.001; }));
    EXPECT_EQ(history_.UndoCount(), 300u);
    EXPECT_LE(history_.Bytes(), EDIT_HISTORY::DEFAULT_BUDGET_BYTES);

    history_.SetBudgetBytes(history_.Bytes() / 2);
    EXPECT_LT(history_.UndoCount(), 300u);
    EXPECT_GT(history_.UndoCount(), 100u);
    EXPECT_LE(history_.Bytes(), history_.BudgetBytes());
    // The oldest went: undoing everything that is left stops short of the first state, and the
    // saved state at the start can no longer be reached.
    while (history_.Undo(&model_)) {
    }
    EXPECT_NE(model_.tracks[1].volume[0], 1.0);
    EXPECT_TRUE(history_.Modified());

    history_.SetBudgetBytes(1);
    // Puts an older step back on the undo list, so the next one has something to push out.
    ASSERT_TRUE(history_.Redo(&model_));
    ASSERT_TRUE(Step("big", [this] { model_.tracks[0].clips.resize(1000); }));
    // The new step is far over a budget of one byte, yet it stays: trimming removes older steps
    // but not the newest.
    EXPECT_EQ(history_.UndoCount(), 1u);
    ASSERT_TRUE(history_.Undo(&model_));
    EXPECT_EQ(model_.tracks[0].clip_count(), 2);
}

}  // namespace
