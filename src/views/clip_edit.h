#pragma once
// Shaping clips where they lie: the output pane's selection of many clips, and the edits on it
// (moving or copying a group, trimming an edge, cutting a clip in two, the clipboard, where a moved
// edge snaps). Everything here works on a project model and a view; nothing draws or reads input.
// Each edit is all or nothing: refused, it leaves the model as it was.
#include <cstdint>
#include <functional>
#include <vector>

#include "model/records.h"
#include "model/view_scale.h"

class TRACK_DATA_CLASS;

struct CLIP_REF {
    int32_t track = -1;
    int32_t clip = -1;
    bool operator==(const CLIP_REF& o) const { return track == o.track && clip == o.clip; }
    bool operator!=(const CLIP_REF& o) const { return !(*this == o); }
};

// The clips selected in the output pane. The project keeps one selected clip (sel_track,
// sel_clip), and the file stores only that one; it is always the set's first. The others are
// named by index and remembered by their place and data, so that a set whose clips were moved,
// removed or put back by someone else shrinks to what still matches instead of naming other clips.
class CLIP_SET {
public:
    // The set as it stands against the model: the project's selected clip first (none when it has
    // none or names no clip), then every other member still at its index with the same data.
    std::vector<CLIP_REF> Refs(const TRACK_DATA_CLASS& model);
    bool Contains(const TRACK_DATA_CLASS& model, int32_t track, int32_t clip);
    // Per track, which clip indexes are selected (an empty row for a track with none).
    std::vector<std::vector<bool>> Mask(const TRACK_DATA_CLASS& model);
    // Makes refs the selection, the first also the project's; empty clears it. Refs that name no
    // clip, and repeats, are left out.
    void Select(TRACK_DATA_CLASS* model, const std::vector<CLIP_REF>& refs);
    // Adds the clip, or takes it out when it is in; taking out the first makes the next one first.
    void Toggle(TRACK_DATA_CLASS* model, CLIP_REF ref);

private:
    struct ITEM {
        CLIP_REF ref;
        CLIP_ENTRY seen;  // place and data when it was selected
    };
    void Sync(const TRACK_DATA_CLASS& model);
    std::vector<ITEM> items_;
};

extern CLIP_SET g_clip_set;  // the output pane's

// The clip, if refs name one with a source that is a slot.
bool IsClip(const TRACK_DATA_CLASS& model, CLIP_REF ref);
// Start and end of a clip in milliseconds (pos_ms, pos_ms + SamplesToMs(length, rate)).
int64_t ClipStartMs(const TRACK_DATA_CLASS& model, CLIP_REF ref);
int64_t ClipEndMs(const TRACK_DATA_CLASS& model, CLIP_REF ref);

// Whether a clip may occupy a .. b ms of the track, by the copy / move command's rule (a clip may
// end where another begins, and begin 1 ms after another ends, or where a clip marked as continued
// ends), leaving out the clips of `skip` on that track. False for a track out of range.
bool SpanFreeExcept(const TRACK_DATA_CLASS& model, int32_t track, int64_t a, int64_t b,
                    const std::vector<CLIP_REF>& skip);

// Moves (copy false) or copies the clips by dtrack tracks and dms milliseconds, keeping their
// offsets and envelope blocks. Refused as a whole when a clip would leave the tracks, start before
// 0 or past the int32 range, or overlap a clip that stays (or another of the group). Done, the
// moved or made clips are the last of their tracks, in the order of refs, and become the selection
// (*placed receives them when given).
bool PlaceClips(TRACK_DATA_CLASS* model, const std::vector<CLIP_REF>& refs, int32_t dtrack, int64_t dms, bool copy,
                std::vector<CLIP_REF>* placed = nullptr);

// Whether PlaceClips would do it, changing nothing.
bool ClipsFit(const TRACK_DATA_CLASS& model, const std::vector<CLIP_REF>& refs, int32_t dtrack, int64_t dms, bool copy);

// Removes the clips (each once), clearing the selection. Returns how many went.
int32_t RemoveClips(TRACK_DATA_CLASS* model, const std::vector<CLIP_REF>& refs);

// The clip with one edge moved to edge_ms, kept to what its source holds and to at least 1 ms: the
// left edge moves the start and the first source frame together (the sound stays in time), the
// right edge changes the length. False for a clip that is not one or a result that cannot be made.
bool TrimmedClip(const TRACK_DATA_CLASS& model, CLIP_REF ref, bool left_edge, int64_t edge_ms, CLIP_ENTRY* out);
// Puts a trimmed clip in place of the original when it overlaps nothing (the original left out).
bool StoreTrim(TRACK_DATA_CLASS* model, CLIP_REF ref, const CLIP_ENTRY& trimmed);

// Cuts the clip in two at `at_ms`, strictly inside it. The left part stays at its index, marked
// as continued (clip_join.h); the right part is appended to the track and selected. At the
// source's own rate and with flat envelopes the two render exactly as the whole did. Envelopes are
// cut at the same place: each part gets the points on its side, rescaled, and the level at the cut.
bool SplitClip(TRACK_DATA_CLASS* model, CLIP_REF ref, int64_t at_ms);
// One envelope's parts left and right of position p (0 < p < 500 on the clip's scale).
void SplitCurve(const VOLUME_CURVE& curve, double p, VOLUME_CURVE* left, VOLUME_CURVE* right);

// Clips taken out of the project: each with its track and start relative to the first.
struct CLIP_CLIPBOARD {
    struct ITEM {
        int32_t dtrack = 0;
        int64_t dms = 0;
        CLIP_ENTRY clip;
    };
    std::vector<ITEM> items;
    bool Empty() const { return items.empty(); }
};
extern CLIP_CLIPBOARD g_clip_clipboard;

// The clips in the order of refs, relative to the first.
CLIP_CLIPBOARD CopyClips(const TRACK_DATA_CLASS& model, const std::vector<CLIP_REF>& refs);
// Adds the clipboard's clips with the first at (track, at_ms), the rest at their offsets, all
// selected; refused as a whole where one would leave the tracks, start before 0 or overlap.
bool PasteClips(TRACK_DATA_CLASS* model, const CLIP_CLIPBOARD& board, int32_t track, int64_t at_ms);

// Snapping a moved edge. Targets are every clip edge of every track (the moving clips' own left
// out), the play cursor when there is one, and time 0. For each moving edge, a target within
// `reach_px` pixels is a candidate: a start meeting another clip's end on the same track lands on
// the first free millisecond after it (on the end itself when that clip is marked as continued), an
// end meeting a start lands on it. Candidates come nearest first; `fits` decides which is taken.
struct SNAP_EDGE {
    int32_t track = 0;  // the track the edge lands on
    int64_t ms = 0;     // where it is before snapping
    bool start = true;  // a clip's start (else its end)
};
struct SNAP_RESULT {
    bool snapped = false;
    int64_t shift_ms = 0;   // to add to the moving edges
    int64_t guide_ms = 0;   // the target, for the guide line
};
constexpr int SNAP_REACH_PX = 8;
// What a drag may snap to: every clip edge of the model but the moving clips' own, time 0 and the
// play cursor (which moves while it plays). The model must stay as it is while the drag lasts.
class SNAP_TARGETS {
public:
    SNAP_TARGETS() = default;
    SNAP_TARGETS(const TRACK_DATA_CLASS& model, const std::vector<CLIP_REF>& moving);
    SNAP_RESULT Find(const VIEW_SCALE& view, const std::vector<SNAP_EDGE>& edges, int64_t cursor_ms,
                     const std::function<bool(int64_t shift)>& fits, int reach_px = SNAP_REACH_PX) const;

private:
    const TRACK_DATA_CLASS* model_ = nullptr;  // unchanged while the drag lasts
    std::vector<std::vector<bool>> moving_;
};
// The same from scratch.
SNAP_RESULT FindSnap(const TRACK_DATA_CLASS& model, const VIEW_SCALE& view, const std::vector<SNAP_EDGE>& edges,
                     const std::vector<CLIP_REF>& moving, int64_t cursor_ms,
                     const std::function<bool(int64_t shift)>& fits, int reach_px = SNAP_REACH_PX);

// A pointer's travel in pixels as milliseconds at the view's zoom, truncated toward zero (a product
// within a millionth of a whole number is taken as that number, so 1 px at 0.05 is 20 ms).
int64_t TravelMs(int64_t dx, double scale);
