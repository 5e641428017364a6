#pragma once
// The announcement a window command makes around its code: the program's history takes what the
// command changed as one step, and the modified flag follows the history: after each step, undo
// and redo it is clear exactly when the arrangement is the one last saved or opened. (Selecting
// still sets the flag where it is made, since the file holds the selections too; a command that
// changes nothing leaves the flag alone.) Hold one for the length of the command:
//     EDIT_STEP step(STEP_CLIP_DELETE);
// Commands that change nothing leave no step. While the step is open, read clips through a const
// model (std::as_const(g_track_data)): any access through a non-const one copies that track's
// clips, as a write would; and take references to clips only after the step has begun.
#include "model/edit_history.h"

extern EDIT_HISTORY g_history;  // the program's undo and redo, beside the project

class EDIT_STEP {
public:
    explicit EDIT_STEP(const char* label);
    ~EDIT_STEP() { End(); }
    EDIT_STEP(const EDIT_STEP&) = delete;
    EDIT_STEP& operator=(const EDIT_STEP&) = delete;
    // Ends the step before the holder goes out of scope (before a repaint that reads the flag).
    void End();

private:
    bool open_ = true;
};

// The modified flag as the history sees it; after each step, undo and redo.
void SyncModifiedFlag();

// Called after each step that was kept, so that the edit menu can name it before the next message
// reaches the frame. Null for none.
extern void (*g_step_listener)();

// The names of the steps, as the edit menu shows them after "元に戻す(U): ".
extern const char STEP_CLIP_ADD[];        // a range dropped from the input pane
extern const char STEP_CLIP_MOVE[];       // a clip dragged
extern const char STEP_CLIP_COPY[];       // a clip dragged with Ctrl
extern const char STEP_CLIP_DELETE[];
extern const char STEP_CLIP_TRIM[];       // an edge dragged
extern const char STEP_CLIP_SPLIT[];
extern const char STEP_CLIP_NUDGE[];      // a run of arrow keys
extern const char STEP_CLIP_CUT[];
extern const char STEP_CLIP_PASTE[];
extern const char STEP_CLIP_COPY_MOVE[];
extern const char STEP_CLIP_REPEAT[];
extern const char STEP_CLIP_VOLUME[];
extern const char STEP_TRACK_SHIFT[];
extern const char STEP_ALL_SHIFT[];
extern const char STEP_TRACK_CLEAR[];
extern const char STEP_TRACK_VOLUME[];
extern const char STEP_TRACK_SWAP[];      // the header button
extern const char STEP_TRACK_MUTE[];      // the header button
extern const char STEP_MASTER_VOLUME[];
extern const char STEP_SOURCE_OPEN[];
extern const char STEP_SOURCE_DELETE[];
extern const char STEP_SOURCE_DROP[];     // files dropped onto the window
extern const char STEP_SOURCE_RELINK[];   // rows pointed at their files' new places
