/*
 * Each removal changes the model's clip list first and then repairs sel_track and sel_clip;
 * removal by source runs the predicate form once per track.
 */
#include "views/clip_selection.h"

#include "model/track_data.h"

bool RemoveClipFollowingSelection(TRACK_DATA_CLASS* model, int32_t track, int32_t clip)
{
    if (!model || !model->RemoveClip(track, clip)) return false;
    if (model->sel_track == track) {
        // With clip 3 selected, removing clip 1 makes it 2, removing clip 3 clears the selection,
        // and removing clip 5 changes nothing.
        if (model->sel_clip == clip)
            model->sel_track = -1;
        else if (model->sel_clip > clip)
            --model->sel_clip;
    }
    return true;
}

int32_t RemoveClipsFollowingSelection(TRACK_DATA_CLASS* model, int32_t track,
                                      const std::function<bool(const CLIP_ENTRY&)>& remove)
{
    if (!model) return 0;
    const bool follows = model->sel_track == track;
    int32_t selected = model->sel_clip;
    bool selected_removed = false;
    // Null unless the selection is on this track, since sel_clip would otherwise be an index into
    // another track's list.
    const int32_t removed =
        model->RemoveClipsWhere(track, remove, follows ? &selected : nullptr, &selected_removed);
    if (follows) {
        // Clearing touches sel_track alone; sel_clip keeps its old number.
        if (selected_removed)
            model->sel_track = -1;
        else
            model->sel_clip = selected;
    }
    return removed;
}

int32_t RemoveClipsOfSource(TRACK_DATA_CLASS* model, int32_t source)
{
    if (!model) return 0;
    int32_t removed = 0;
    for (int32_t t = 0; t < model->track_count(); ++t)
        removed += RemoveClipsFollowingSelection(model, t, [source](const CLIP_ENTRY& c) { return c.source == source; });
    return removed;
}
