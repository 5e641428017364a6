#include "views/clip_selection.h"

#include "model/track_data.h"

bool RemoveClipFollowingSelection(TRACK_DATA_CLASS* model, int32_t track, int32_t clip)
{
    if (!model || !model->RemoveClip(track, clip)) return false;
    if (model->sel_track == track) {
        if (model->sel_clip == clip)
            model->sel_track = -1;
        else if (model->sel_clip > clip)
            --model->sel_clip;
    }
    return true;
}

int32_t RemoveClipsOfSource(TRACK_DATA_CLASS* model, int32_t source)
{
    if (!model) return 0;
    int32_t removed = 0;
    for (int32_t t = 0; t < model->track_count(); ++t) {
        // One index walks the list: a removed clip's successor moves into it.
        int32_t j = 0;
        while (j < model->tracks[t].clip_count()) {
            if (model->tracks[t].clips[j].source == source && RemoveClipFollowingSelection(model, t, j))
                ++removed;
            else
                ++j;
        }
    }
    return removed;
}
