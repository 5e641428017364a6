/*
 * Edits the clips on the project's tracks: selects, moves, copies, pastes, removes, trims and
 * splits them, and finds where a dragged edge snaps. A change is worked out first and its span
 * tested against the other clips; the tracks are written only when that succeeds. New clips go to
 * the end of a track's list, so existing indexes hold until something is removed. A successful
 * edit ends by handing its result to g_clip_set, whose first entry doubles as the model's
 * sel_track and sel_clip. Clips are named by track and index, so a reference kept across a removal
 * has to be followed or taken again.
 */
#include "views/clip_edit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <utility>

#include "model/clip_join.h"
#include "model/conversions.h"
#include "model/track_data.h"
#include "views/view_geometry.h"

// The selection shared by the editing functions below. It holds no link to the model, so each
// query takes the model and first brings the set in line with it.
CLIP_SET g_clip_set;
// No function here reads or writes this: CopyClips returns a board and PasteClips takes one, so
// the caller decides what is stored.
CLIP_CLIPBOARD g_clip_clipboard;

namespace {

// Tests indexes only. A clip whose source slot is empty still passes, which lets such clips be
// selected and removed; edits that need a length ask IsClip instead.
bool ValidRef(const TRACK_DATA_CLASS& model, CLIP_REF ref)
{
    return ref.track >= 0 && ref.track < model.track_count() && ref.clip >= 0 &&
           ref.clip < model.tracks[size_t(ref.track)].clip_count();
}

const CLIP_ENTRY& At(const TRACK_DATA_CLASS& model, CLIP_REF ref) { return model.tracks[size_t(ref.track)].clips[size_t(ref.clip)]; }

// Tells whether an index still names the clip recorded earlier. Envelopes and end_ms are left out,
// so a clip whose volume curve was edited still counts as the same one, while a moved or trimmed
// one does not.
bool SameClip(const CLIP_ENTRY& a, const CLIP_ENTRY& b)
{
    return a.pos_ms == b.pos_ms && a.source == b.source && a.first_frame == b.first_frame && a.length == b.length &&
           std::memcmp(&a.reserved, &b.reserved, sizeof a.reserved) == 0;
}

// 0 stands for a source index outside the slots; IsClip and PasteClips refuse a rate that is not
// positive before they rely on a length.
int64_t RateOf(const TRACK_DATA_CLASS& model, const CLIP_ENTRY& clip)
{
    if (clip.source < 0 || clip.source >= model.source_count()) return 0;
    return model.sources[size_t(clip.source)].format.sample_rate;
}

int64_t LengthMs(const TRACK_DATA_CLASS& model, const CLIP_ENTRY& clip) { return SamplesToMs(clip.length, RateOf(model, clip)); }

// Which clips of each track refs name, for lookups that stay cheap for selections of thousands.
using CLIP_MASK = std::vector<std::vector<bool>>;
// A track that no reference names keeps an empty vector, which Listed reads as "no clip" and
// RemoveAll as "skip this track". References out of range are dropped, so callers may pass stale
// ones.
CLIP_MASK MaskOf(const TRACK_DATA_CLASS& model, const std::vector<CLIP_REF>& refs)
{
    CLIP_MASK mask(size_t(model.track_count()));
    for (CLIP_REF r : refs) {
        if (r.track < 0 || r.track >= model.track_count() || r.clip < 0) continue;
        std::vector<bool>& m = mask[size_t(r.track)];
        if (m.empty()) m.assign(size_t(model.tracks[size_t(r.track)].clip_count()), false);
        if (size_t(r.clip) < m.size()) m[size_t(r.clip)] = true;
    }
    return mask;
}

bool Listed(const CLIP_MASK& mask, int32_t track, int32_t clip)
{
    if (track < 0 || size_t(track) >= mask.size()) return false;
    const std::vector<bool>& m = mask[size_t(track)];
    return clip >= 0 && size_t(clip) < m.size() && m[size_t(clip)];
}

// The clips of one track a placement must keep clear of, sorted so that each test is a few
// binary searches: by the copy / move rule a span a .. b is refused by a clip starting in
// [a, b), by one ending in [a, b) (in (a, b) for a clip marked as continued), and by one whose
// span holds a.
class TRACK_SPANS {
public:
    // Clips named in skip are left out altogether, which is how a moved group avoids colliding
    // with its own old places. The index is a snapshot: it has to be built again once the track
    // changes.
    TRACK_SPANS(const TRACK_DATA_CLASS& model, int32_t track, const CLIP_MASK& skip)
    {
        const TRACK_ENTRY& t = model.tracks[size_t(track)];
        std::vector<std::pair<int64_t, int64_t>> spans;
        for (int32_t j = 0; j < t.clip_count(); ++j) {
            if (Listed(skip, track, j)) continue;
            const CLIP_ENTRY& c = t.clips[size_t(j)];
            const int64_t e = int64_t(c.pos_ms) + LengthMs(model, c);
            spans.push_back({c.pos_ms, e});
            (IsJoinedToNext(c) ? joined_ends_ : ends_).push_back(e);
        }
        // Sorted by start so that reach_[i] can hold the latest end among the first i + 1 clips.
        // The ends are kept apart as well because their order can differ from that of the starts.
        std::sort(spans.begin(), spans.end());
        for (const auto& sp : spans) {
            starts_.push_back(sp.first);
            reach_.push_back(std::max(reach_.empty() ? std::numeric_limits<int64_t>::min() : reach_.back(), sp.second));
        }
        std::sort(ends_.begin(), ends_.end());
        std::sort(joined_ends_.begin(), joined_ends_.end());
    }
    // Gives the answer Overlaps would give against each indexed clip in turn. The running maximum
    // matters when a long clip lies under a short one: with 0 .. 500 and 100 .. 200, a span
    // starting at 300 has two starts before it, and reach 500 refuses it although the later clip
    // ended at 200.
    bool Refuses(int64_t a, int64_t b) const
    {
        auto any_in = [](const std::vector<int64_t>& v, int64_t lo, int64_t hi) {  // some value in [lo, hi)
            const auto it = std::lower_bound(v.begin(), v.end(), lo);
            return it != v.end() && *it < hi;
        };
        // Starting the search at a + 1 is what lets a span begin at the exact end of a clip marked
        // as continued.
        if (any_in(starts_, a, b) || any_in(ends_, a, b) || any_in(joined_ends_, a + 1, b)) return true;
        // The latest end among the clips that start at or before a.
        const size_t n = size_t(std::upper_bound(starts_.begin(), starts_.end(), a) - starts_.begin());
        return n > 0 && reach_[n - 1] > a;
    }

private:
    // starts_ and reach_ run in parallel, one entry per clip by start; each clip's end is in
    // exactly one of ends_ and joined_ends_.
    std::vector<int64_t> starts_, reach_, ends_, joined_ends_;
};

// The rule of the copy / move command between a span a .. b and a clip s .. e; a clip marked as
// continued may be met at its very end.
bool Overlaps(int64_t a, int64_t b, int64_t s, int64_t e, bool continued)
{
    // The end of the new span is exclusive towards a clip's start, but its start may not equal a
    // clip's end. Against a clip 500 .. 1000, a span 200 .. 500 passes, 1000 .. 1200 is refused
    // and 1001 .. 1200 passes; if the clip is marked as continued, 1000 .. 1200 passes too.
    if (a <= s && s < b) return true;
    if (continued ? (a < e && e < b) : (a <= e && e < b)) return true;
    return s <= a && a < e;
}

// Adds a copy of clip to the track keeping its envelope block (AddClip resets it).
bool Append(TRACK_DATA_CLASS* model, int32_t track, const CLIP_ENTRY& clip)
{
    // Works on a copy because AddClip takes a pointer to the record, while the caller's clip
    // supplies the envelopes and the mark that are put back afterwards.
    CLIP_ENTRY record = clip;
    record.end_ms = 0;
    if (!model->AddClip(track, &record)) return false;
    CLIP_ENTRY& made = model->tracks[size_t(track)].clips.back();
    made.curve[0] = clip.curve[0];
    made.curve[1] = clip.curve[1];
    made.reserved = clip.reserved;
    return true;
}

// Removes the clips of refs in one pass per track, keeping the others' order, and tells where the
// indexes of `follow` end up.
void RemoveAll(TRACK_DATA_CLASS* model, const std::vector<CLIP_REF>& refs, std::vector<CLIP_REF>* follow)
{
    // The mask is made before anything is removed, so the references all mean the indexes as they
    // stood on entry, in whatever order they come.
    const CLIP_MASK mask = MaskOf(*model, refs);
    for (int32_t t = 0; t < model->track_count(); ++t) {
        const std::vector<bool>& gone = mask[size_t(t)];
        if (gone.empty()) continue;
        std::vector<CLIP_ENTRY>& clips = model->tracks[size_t(t)].clips;
        // With clips 1 and 3 of five removed, removed_before is 0 0 1 1 2 2, so a followed index 4
        // becomes 2 and index 2 becomes 1.
        std::vector<int32_t> removed_before(clips.size() + 1, 0);  // removed clips below each index
        size_t kept = 0;
        for (size_t j = 0; j < clips.size(); ++j) {
            const bool go = j < gone.size() && gone[j];
            removed_before[j + 1] = removed_before[j] + (go ? 1 : 0);
            // Kept clips slide down over the removed ones; kept never passes j, so no clip is
            // overwritten before it has been read.
            if (!go) clips[kept++] = clips[j];
        }
        clips.resize(kept);
        // resize alone would keep the storage; swapping with an empty vector gives it back.
        if (clips.empty()) std::vector<CLIP_ENTRY>().swap(clips);
        if (follow)
            for (CLIP_REF& f : *follow)
                if (f.track == t && f.clip >= 0 && size_t(f.clip) < removed_before.size()) f.clip -= removed_before[size_t(f.clip)];
    }
}

// Appends the clips, each to its track, keeping their envelope blocks, in one batch per track;
// *out receives where each went, in the order given. All or none.
bool AppendAll(TRACK_DATA_CLASS* model, const std::vector<std::pair<int32_t, CLIP_ENTRY>>& items, std::vector<CLIP_REF>* out)
{
    // The track numbers are used as indexes unchecked, so the caller must have tested them;
    // PlanPlacement and PasteClips do.
    std::vector<std::vector<CLIP_ENTRY>> per_track(size_t(model->track_count()));
    for (const auto& item : items) {
        CLIP_ENTRY record = item.second;
        record.end_ms = 0;
        per_track[size_t(item.first)].push_back(record);
    }
    // Where each track's new clips begin. It serves both for undoing a partial append and for
    // working out the new references.
    std::vector<size_t> base(per_track.size(), 0);
    std::vector<int32_t> done;
    for (int32_t t = 0; t < model->track_count(); ++t) {
        const std::vector<CLIP_ENTRY>& add = per_track[size_t(t)];
        if (add.empty()) continue;
        std::vector<CLIP_ENTRY>& clips = model->tracks[size_t(t)].clips;
        base[size_t(t)] = clips.size();
        if (!model->AddClips(t, add.data(), add.size())) {
            // Tracks already extended are cut back to their old length. Since clips were only
            // added at the end, that restores them exactly.
            for (int32_t u : done) model->tracks[size_t(u)].clips.resize(base[size_t(u)]);
            return false;
        }
        done.push_back(t);
        // AddClips gives the default envelopes.
        for (size_t k = 0; k < add.size(); ++k) {
            CLIP_ENTRY& made = clips[base[size_t(t)] + k];
            made.curve[0] = add[k].curve[0];
            made.curve[1] = add[k].curve[1];
            made.reserved = add[k].reserved;
        }
    }
    if (out) {
        out->clear();
        // Within a track the clips were added in the order of items, so counting up from the base
        // gives each its index: two items for a track that held 4 clips get 4 and 5, even with
        // items for other tracks between them.
        std::vector<size_t> next = base;
        for (const auto& item : items)
            out->push_back(CLIP_REF{item.first, static_cast<int32_t>(next[size_t(item.first)]++)});
    }
    return true;
}

// The level of a curve at scale position x as the gain evaluation finds it, in percent.
int32_t LevelAt(const VOLUME_CURVE& curve, int32_t x)
{
    // A curve without points is a constant 100, one with a single point is constant at its level,
    // and past the last point the last level holds. Between points the level is interpolated in
    // whole percent: from 100 at 0 to 50 at 1000, x = 250 gives 100 - 12 = 88, as the division
    // drops the fraction.
    const int32_t count = std::min(curve.count, CURVE_MAX_POINTS);
    if (count < 2) return count == 1 ? curve.points[0].level : 100;
    int32_t prev = 0;
    for (int32_t i = 1; i < count; ++i) {
        const CURVE_POINT& p = curve.points[i];
        const CURVE_POINT& q = curve.points[i - 1];
        if (prev <= x && x <= p.pos) {
            if (p.pos == prev) return p.level;
            return q.level + static_cast<int32_t>(int64_t(x - prev) * (p.level - q.level) / (p.pos - prev));
        }
        prev = p.pos;
    }
    return curve.points[count - 1].level;
}

// Keeps positions strictly rising and the count within CURVE_MAX_POINTS by ignoring a point that
// breaks either rule. Of two points that round to the same position, the first added stays.
void AddPoint(VOLUME_CURVE* curve, int32_t pos, int32_t level)
{
    if (curve->count >= CURVE_MAX_POINTS) return;
    if (curve->count > 0 && curve->points[curve->count - 1].pos >= pos) return;
    curve->points[curve->count++] = CURVE_POINT{pos, level};
}

}  // namespace

void CLIP_SET::Sync(const TRACK_DATA_CLASS& model)
{
    // The model's own selection leads: other code may change sel_track and sel_clip directly, and
    // the set then shrinks to that one clip. An invalid pair means that nothing is selected.
    const CLIP_REF first{model.sel_track, model.sel_clip};
    if (!ValidRef(model, first)) {
        items_.clear();
        return;
    }
    if (items_.empty() || items_.front().ref != first) items_.assign(1, ITEM{first, At(model, first)});
    // The first clip is recorded anew before the comparison below, so it stays selected after
    // being edited in place. The others have to match their old record, since a changed one may
    // mean that the index now names another clip.
    items_.front().seen = At(model, first);
    std::vector<ITEM> kept;
    kept.reserve(items_.size());
    CLIP_MASK seen(size_t(model.track_count()));
    for (const ITEM& item : items_) {
        if (!ValidRef(model, item.ref) || !SameClip(At(model, item.ref), item.seen)) continue;
        std::vector<bool>& m = seen[size_t(item.ref.track)];
        if (m.empty()) m.assign(size_t(model.tracks[size_t(item.ref.track)].clip_count()), false);
        if (m[size_t(item.ref.clip)]) continue;
        m[size_t(item.ref.clip)] = true;
        kept.push_back(item);
    }
    items_.swap(kept);
}

std::vector<CLIP_REF> CLIP_SET::Refs(const TRACK_DATA_CLASS& model)
{
    // Synchronising first means that the references returned are valid, free of duplicates and led
    // by the model's selected clip. They last only until the tracks change.
    Sync(model);
    std::vector<CLIP_REF> refs;
    for (const ITEM& item : items_) refs.push_back(item.ref);
    return refs;
}

bool CLIP_SET::Contains(const TRACK_DATA_CLASS& model, int32_t track, int32_t clip)
{
    Sync(model);
    for (const ITEM& item : items_)
        if (item.ref == CLIP_REF{track, clip}) return true;
    return false;
}

std::vector<std::vector<bool>> CLIP_SET::Mask(const TRACK_DATA_CLASS& model)
{
    Sync(model);
    // A track without selected clips has an empty vector here, so the size must be checked before
    // a clip is looked up. Inside the loop no bounds test is needed, because Sync has just dropped
    // invalid references.
    std::vector<std::vector<bool>> mask(size_t(model.track_count()));
    for (const ITEM& item : items_) {
        std::vector<bool>& m = mask[size_t(item.ref.track)];
        if (m.empty()) m.assign(size_t(model.tracks[size_t(item.ref.track)].clip_count()), false);
        m[size_t(item.ref.clip)] = true;
    }
    return mask;
}

void CLIP_SET::Select(TRACK_DATA_CLASS* model, const std::vector<CLIP_REF>& refs)
{
    // Invalid and repeated references are dropped and the order of the rest is kept; the first one
    // left becomes the model's selected clip. Each clip is recorded as it is now, so an edit has
    // to be stored before it is selected.
    items_.clear();
    std::set<std::pair<int32_t, int32_t>> seen;
    for (CLIP_REF r : refs)
        if (ValidRef(*model, r) && seen.insert({r.track, r.clip}).second) items_.push_back(ITEM{r, At(*model, r)});
    if (items_.empty()) {
        // A negative track alone makes the pair invalid for Sync, so sel_clip can keep its old
        // value.
        model->sel_track = -1;
        return;
    }
    model->sel_track = items_.front().ref.track;
    model->sel_clip = items_.front().ref.clip;
}

void CLIP_SET::Toggle(TRACK_DATA_CLASS* model, CLIP_REF ref)
{
    // A clip added goes last, so the model's selected clip stays the same; taking out the first
    // one passes that role to the next. Select drops an invalid reference.
    std::vector<CLIP_REF> refs = Refs(*model);
    auto it = std::find(refs.begin(), refs.end(), ref);
    if (it != refs.end())
        refs.erase(it);
    else
        refs.push_back(ref);
    Select(model, refs);
}

// The positive rate is what makes a clip's length in milliseconds meaningful, so trimming,
// splitting, moving and copying all start from this test.
bool IsClip(const TRACK_DATA_CLASS& model, CLIP_REF ref) { return ValidRef(model, ref) && RateOf(model, At(model, ref)) > 0; }

int64_t ClipStartMs(const TRACK_DATA_CLASS& model, CLIP_REF ref) { return ValidRef(model, ref) ? At(model, ref).pos_ms : 0; }

int64_t ClipEndMs(const TRACK_DATA_CLASS& model, CLIP_REF ref)
{
    if (!ValidRef(model, ref)) return 0;
    const CLIP_ENTRY& c = At(model, ref);
    return int64_t(c.pos_ms) + LengthMs(model, c);
}

bool SpanFreeExcept(const TRACK_DATA_CLASS& model, int32_t track, int64_t a, int64_t b, const std::vector<CLIP_REF>& skip)
{
    // The same rule as TRACK_SPANS, by a plain walk over the track, which suits a single test. A
    // track outside the project is never free.
    if (track < 0 || track >= model.track_count()) return false;
    const TRACK_ENTRY& t = model.tracks[size_t(track)];
    const CLIP_MASK mask = MaskOf(model, skip);
    for (int32_t j = 0; j < t.clip_count(); ++j) {
        if (Listed(mask, track, j)) continue;
        const CLIP_ENTRY& c = t.clips[size_t(j)];
        const int64_t s = c.pos_ms;
        const int64_t e = s + LengthMs(model, c);
        if (Overlaps(a, b, s, e, IsJoinedToNext(c))) return false;
    }
    return true;
}

namespace {

// One planned clip: its destination track, the record with its new position, and its span a .. b,
// kept in 64 bits so that the sums cannot wrap before they are range checked.
struct MADE {
    int32_t track;
    CLIP_ENTRY clip;
    int64_t a, b;
};

bool PlanPlacement(const TRACK_DATA_CLASS& m, const std::vector<CLIP_REF>& refs, int32_t dtrack, int64_t dms, bool copy,
                   std::vector<MADE>* plan)
{
    // All or nothing: one clip that does not fit refuses the whole group. The plan keeps the order
    // of refs, so the first clip given is also the first selected afterwards.
    if (refs.empty()) return false;
    const TRACK_DATA_CLASS* model = &m;
    std::vector<MADE> made;
    for (CLIP_REF r : refs) {
        if (!IsClip(*model, r)) return false;
        const CLIP_ENTRY& c = At(*model, r);
        const int64_t track = int64_t(r.track) + dtrack;
        const int64_t pos = int64_t(c.pos_ms) + dms;
        const int64_t end = pos + LengthMs(*model, c);
        if (track < 0 || track >= model->track_count() || pos < 0 || end > std::numeric_limits<int32_t>::max())
            return false;
        MADE m{static_cast<int32_t>(track), c, pos, end};
        m.clip.pos_ms = static_cast<int32_t>(pos);
        made.push_back(m);
    }
    // When copying, the originals stay and block like any other clip, hence the empty mask; when
    // moving, their old places count as free, so a clip can shift by less than its own length.
    const CLIP_MASK skip = copy ? CLIP_MASK(size_t(model->track_count())) : MaskOf(*model, refs);
    std::vector<std::unique_ptr<TRACK_SPANS>> spans(size_t(model->track_count()));
    for (const MADE& m : made) {
        std::unique_ptr<TRACK_SPANS>& index = spans[size_t(m.track)];
        // Built on the first clip that lands on a track and reused for the rest, so a large group
        // does not walk the track once per clip.
        if (!index) index = std::make_unique<TRACK_SPANS>(*model, m.track, skip);
        if (index->Refuses(m.a, m.b)) return false;
    }
    // Among themselves, in order of track and start: each against the one before it and the
    // latest end so far (a group moved together keeps clear of itself unless it overlapped before).
    std::vector<size_t> order(made.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        return made[x].track != made[y].track ? made[x].track < made[y].track : made[x].a < made[y].a;
    });
    for (size_t k = 1; k < order.size(); ++k) {
        const MADE& prev = made[order[k - 1]];
        const MADE& cur = made[order[k]];
        if (prev.track != cur.track) continue;
        // Tested both ways because the rule treats the two spans differently and each test needs
        // the mark of the clip in the second role. The two parts of a split share a millisecond,
        // and the left one's mark lets them travel together.
        if (Overlaps(cur.a, cur.b, prev.a, prev.b, IsJoinedToNext(prev.clip)) ||
            Overlaps(prev.a, prev.b, cur.a, cur.b, IsJoinedToNext(cur.clip)))
            return false;
    }
    int64_t reach = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        const MADE& cur = made[order[k]];
        if (k > 0 && made[order[k - 1]].track == cur.track && cur.a < reach) return false;
        reach = (k > 0 && made[order[k - 1]].track == cur.track) ? std::max(reach, cur.b) : cur.b;
    }
    if (plan) plan->swap(made);
    return true;
}

}  // namespace

bool ClipsFit(const TRACK_DATA_CLASS& model, const std::vector<CLIP_REF>& refs, int32_t dtrack, int64_t dms, bool copy)
{
    // Without a plan to fill, the same checks serve as a pure test, so what a drag is told fits is
    // what PlaceClips accepts.
    return PlanPlacement(model, refs, dtrack, dms, copy, nullptr);
}

bool PlaceClips(TRACK_DATA_CLASS* model, const std::vector<CLIP_REF>& refs, int32_t dtrack, int64_t dms, bool copy,
                std::vector<CLIP_REF>* placed)
{
    std::vector<MADE> made;
    if (!model || !PlanPlacement(*model, refs, dtrack, dms, copy, &made)) return false;
    // Appended before the originals go, so that running out of memory never loses a clip.
    std::vector<std::pair<int32_t, CLIP_ENTRY>> items;
    for (const MADE& m : made) items.push_back({m.track, m.clip});
    std::vector<CLIP_REF> out;
    if (!AppendAll(model, items, &out)) return false;
    // refs still name the originals, since appending did not shift them, while out has to follow
    // the removal. Moving clip 0 of a three-clip track along that track appends it as 3 and leaves
    // it as 2.
    if (!copy) RemoveAll(model, refs, &out);
    g_clip_set.Select(model, out);
    if (placed) *placed = out;
    return true;
}

int32_t RemoveClips(TRACK_DATA_CLASS* model, const std::vector<CLIP_REF>& refs)
{
    if (!model) return 0;
    int32_t removed = 0;
    // Counted before the removal, after which the same indexes would name other clips.
    for (CLIP_REF r : refs) removed += ValidRef(*model, r) ? 1 : 0;
    RemoveAll(model, refs, nullptr);
    g_clip_set.Select(model, {});
    return removed;
}

bool TrimmedClip(const TRACK_DATA_CLASS& model, CLIP_REF ref, bool left_edge, int64_t edge_ms, CLIP_ENTRY* out)
{
    // Only computes the trimmed record, so it can be called again and again during a drag;
    // StoreTrim tests it against the neighbours and writes it.
    if (!out || !IsClip(model, ref)) return false;
    const CLIP_ENTRY& c = At(model, ref);
    const WAVE_ENTRY& source = model.sources[size_t(c.source)];
    const int64_t rate = source.format.sample_rate;
    // A clip that already reaches beyond the source's frame_count keeps its own end as the limit,
    // so it is not cut back merely by being trimmed.
    const int64_t frames = std::max<int64_t>(source.frame_count, int64_t(c.first_frame) + c.length);
    // The shortest clip a trim may leave. Anything less would have no millisecond of its own on
    // the time line.
    const int64_t one_ms = FramesForMs(1, rate);
    CLIP_ENTRY t = c;
    if (left_edge) {
        // The sound stays in time: the first frame moves by the frames between the two starts.
        const int64_t end_frame = int64_t(c.first_frame) + c.length;
        int64_t pos = std::max<int64_t>(edge_ms, 0);
        auto first_at = [&](int64_t p) {
            return int64_t(c.first_frame) + int64_t(MsToSamples(p, rate)) - MsToSamples(c.pos_ms, rate);
        };
        while (first_at(pos) < 0) ++pos;
        while (pos > 0 && end_frame - first_at(pos) < one_ms) --pos;
        const int64_t first = first_at(pos);
        // The two steps can pull against each other when the clip has hardly any sound, so the
        // result is tested again before it is narrowed to the record's field types.
        if (first < 0 || end_frame - first < one_ms || pos > std::numeric_limits<int32_t>::max()) return false;
        t.pos_ms = static_cast<int32_t>(pos);
        t.first_frame = static_cast<int32_t>(first);
        t.length = static_cast<uint32_t>(end_frame - first);
    } else {
        const int64_t room = frames - c.first_frame;
        int64_t length = FramesForMs(edge_ms - c.pos_ms, rate);
        // std::clamp needs its lower bound not to exceed the upper, hence the max. If less than a
        // millisecond of sound is left, the length becomes one_ms and the next line refuses it for
        // exceeding room.
        length = std::clamp<int64_t>(length, one_ms, std::max<int64_t>(room, one_ms));
        if (length <= 0 || length > room || length > std::numeric_limits<uint32_t>::max()) return false;
        t.length = static_cast<uint32_t>(length);
    }
    *out = t;
    return true;
}

bool StoreTrim(TRACK_DATA_CLASS* model, CLIP_REF ref, const CLIP_ENTRY& trimmed)
{
    if (!model || !IsClip(*model, ref)) return false;
    const int64_t a = trimmed.pos_ms;
    const int64_t b = a + LengthMs(*model, trimmed);
    // The clip itself is skipped, as its old span would otherwise block nearly any trim.
    if (!SpanFreeExcept(*model, ref.track, a, b, {ref})) return false;
    CLIP_ENTRY& c = model->tracks[size_t(ref.track)].clips[size_t(ref.clip)];
    // Only place, first frame and length are taken over; the envelopes and the continued mark stay
    // as they are in the track. Selecting afterwards records the new values and reduces the
    // selection to this clip.
    c.pos_ms = trimmed.pos_ms;
    c.first_frame = trimmed.first_frame;
    c.length = trimmed.length;
    g_clip_set.Select(model, {ref});
    return true;
}

void SplitCurve(const VOLUME_CURVE& curve, double p, VOLUME_CURVE* left, VOLUME_CURVE* right)
{
    // p is the cut on the curve's scale and must lie strictly between 0 and CURVE_SCALE, as both p
    // and the remainder are divisors. Each part is stretched to the full scale: with the cut at a
    // quarter, a point at an eighth lands at half of the left curve, and one at half lands at a
    // third of the right. Both parts meet at the level found at the cut.
    const int32_t count = std::clamp(curve.count, 0, CURVE_MAX_POINTS);
    const int32_t level = LevelAt(curve, static_cast<int32_t>(p));
    VOLUME_CURVE l, r;
    for (int32_t i = 0; i < count; ++i) {
        const CURVE_POINT& q = curve.points[i];
        // One place is held back so that the closing point at the cut still fits.
        if (q.pos < p && l.count < CURVE_MAX_POINTS - 1)
            AddPoint(&l, static_cast<int32_t>(std::lround(q.pos * CURVE_SCALE / p)), q.level);
    }
    // A part needs a point at its start; with none before the cut, as in a curve without points,
    // the level at the cut holds for the whole left part.
    if (l.count == 0) AddPoint(&l, 0, level);
    AddPoint(&l, CURVE_SCALE, level);
    AddPoint(&r, 0, level);
    for (int32_t i = 0; i < count; ++i) {
        const CURVE_POINT& q = curve.points[i];
        if (q.pos > p) {
            const int32_t pos = static_cast<int32_t>(std::lround((q.pos - p) * CURVE_SCALE / (CURVE_SCALE - p)));
            // A point that rounds to the very end is left to the closing step below, which puts
            // the last point's level there.
            if (pos < CURVE_SCALE) AddPoint(&r, pos, q.level);
        }
    }
    // Past its last point a curve holds that point's level, so closing the right part with it
    // keeps the sound unchanged up to the end.
    if (r.count > 0 && r.points[r.count - 1].pos < CURVE_SCALE)
        AddPoint(&r, CURVE_SCALE, count > 0 ? curve.points[count - 1].level : level);
    *left = l;
    *right = r;
}

bool SplitClip(TRACK_DATA_CLASS* model, CLIP_REF ref, int64_t at_ms)
{
    if (!model || !IsClip(*model, ref)) return false;
    // A copy, not a reference: Append may move the track's clips in memory, and the envelopes are
    // still read after the parts are set up.
    const CLIP_ENTRY whole = At(*model, ref);
    const int64_t rate = RateOf(*model, whole);
    const int64_t pos = whole.pos_ms;
    const int64_t end = pos + LengthMs(*model, whole);
    // A cut at either edge would leave a part without length, so only times strictly inside the
    // clip count.
    if (!(pos < at_ms && at_ms < end)) return false;
    const int64_t left_length = FramesForMs(at_ms - pos, rate);
    const int64_t right_length = FramesForMs(end - at_ms, rate);
    // Each part must end exactly where the whole's milliseconds say, or the join would move.
    if (SamplesToMs(left_length, rate) != at_ms - pos || SamplesToMs(right_length, rate) != end - at_ms) return false;
    // Taken from the two places on the time line, as in TrimmedClip, so that the right part's
    // sound stays in time. For a clip at 1000 ms cut at 1500 ms at 44100 Hz it is 66150 - 44100 =
    // 22050; of a length of 176400 frames, that puts p at an eighth of the curve scale.
    const int64_t offset = int64_t(MsToSamples(at_ms, rate)) - MsToSamples(pos, rate);
    if (offset <= 0 || offset >= int64_t(whole.length)) return false;

    CLIP_ENTRY left = whole;
    CLIP_ENTRY right = whole;
    left.length = static_cast<uint32_t>(left_length);
    // The mark lets the right part begin at the very millisecond where this one ends. The right
    // part keeps the whole's own mark, so a clip that was already continued stays joined to what
    // follows it.
    left.reserved = JOINED_TO_NEXT;
    right.pos_ms = static_cast<int32_t>(at_ms);
    right.first_frame = static_cast<int32_t>(whole.first_frame + offset);
    right.length = static_cast<uint32_t>(right_length);
    const double p = static_cast<double>(offset) * CURVE_SCALE / static_cast<double>(whole.length);
    for (int k = 0; k < 2; ++k) SplitCurve(whole.curve[k], p, &left.curve[k], &right.curve[k]);

    // The step that can fail comes first: until the right part is in the track, the original is
    // untouched. Appending leaves ref.clip valid, so the left part can then take its place.
    if (!Append(model, ref.track, right)) return false;
    model->tracks[size_t(ref.track)].clips[size_t(ref.clip)] = left;
    g_clip_set.Select(model, {CLIP_REF{ref.track, model->tracks[size_t(ref.track)].clip_count() - 1}});
    return true;
}

CLIP_CLIPBOARD CopyClips(const TRACK_DATA_CLASS& model, const std::vector<CLIP_REF>& refs)
{
    CLIP_CLIPBOARD board;
    // The first usable clip is the origin, with offsets of zero; the others are stored relative to
    // it and may have negative offsets if they lie on an upper track or start earlier.
    const CLIP_REF* first = nullptr;
    for (const CLIP_REF& r : refs) {
        if (!IsClip(model, r)) continue;
        if (!first) first = &r;
        CLIP_CLIPBOARD::ITEM item;
        item.dtrack = r.track - first->track;
        item.dms = int64_t(At(model, r).pos_ms) - At(model, *first).pos_ms;
        // The whole record is copied, so the board outlives the removal of its originals. The
        // sound is still named by its slot index, which PasteClips checks again.
        item.clip = At(model, r);
        item.clip.end_ms = 0;
        board.items.push_back(item);
    }
    return board;
}

bool PasteClips(TRACK_DATA_CLASS* model, const CLIP_CLIPBOARD& board, int32_t track, int64_t at_ms)
{
    if (!model || board.Empty()) return false;
    std::vector<MADE> made;
    for (const CLIP_CLIPBOARD::ITEM& item : board.items) {
        // track and at_ms place the board's first clip. If the second was copied from 500 ms
        // before it, pasting at 300 puts that one at -200, and the whole paste is refused.
        const int64_t t = int64_t(track) + item.dtrack;
        const int64_t a = at_ms + item.dms;
        // A clip of a slot emptied since it was copied cannot be placed.
        if (item.clip.source < 0 || item.clip.source >= model->source_count() || RateOf(*model, item.clip) <= 0)
            return false;
        const int64_t b = a + LengthMs(*model, item.clip);
        if (t < 0 || t >= model->track_count() || a < 0 || b > std::numeric_limits<int32_t>::max()) return false;
        MADE m{static_cast<int32_t>(t), item.clip, a, b};
        m.clip.pos_ms = static_cast<int32_t>(a);
        made.push_back(m);
    }
    for (size_t i = 0; i < made.size(); ++i) {
        // Nothing is skipped here: the originals, if still on the track, block the paste like
        // other clips.
        if (!SpanFreeExcept(*model, made[i].track, made[i].a, made[i].b, {})) return false;
        for (size_t k = 0; k < i; ++k)
            if (made[k].track == made[i].track && (Overlaps(made[i].a, made[i].b, made[k].a, made[k].b, false) ||
                                                   Overlaps(made[k].a, made[k].b, made[i].a, made[i].b, false)))
                return false;
    }
    std::vector<std::pair<int32_t, CLIP_ENTRY>> items;
    for (const MADE& m : made) items.push_back({m.track, m.clip});
    std::vector<CLIP_REF> out;
    if (!AppendAll(model, items, &out)) return false;
    g_clip_set.Select(model, out);
    return true;
}

// Holds a pointer to the model and a mask of the moving clips as they are now, so one object can
// serve a whole drag. The model must outlive it, and the clips must not be added, removed or
// reordered meanwhile.
SNAP_TARGETS::SNAP_TARGETS(const TRACK_DATA_CLASS& model, const std::vector<CLIP_REF>& moving)
    : model_(&model), moving_(MaskOf(model, moving))
{
}

SNAP_RESULT SNAP_TARGETS::Find(const VIEW_SCALE& view, const std::vector<SNAP_EDGE>& edges, int64_t cursor_ms,
                               const std::function<bool(int64_t shift)>& fits, int reach_px) const
{
    SNAP_RESULT none;
    // Written as a negated test so that a scale that is not a number is refused as well as zero
    // and negative ones.
    if (!(view.scale > 0.0) || edges.empty()) return none;
    struct CANDIDATE {
        double distance_px;
        int64_t shift;
        int64_t guide;
    };
    // The pixel reach in milliseconds, rounded up and one more, so this coarse range never loses a
    // target; the exact pixel distance decides later.
    const int64_t reach_ms = static_cast<int64_t>(std::ceil(reach_px / view.scale)) + 1;
    // Only the targets some edge could reach are looked at further, in time order.
    int64_t lo = std::numeric_limits<int64_t>::max();
    int64_t hi = std::numeric_limits<int64_t>::min();
    for (const SNAP_EDGE& edge : edges) {
        lo = std::min(lo, edge.ms - reach_ms);
        hi = std::max(hi, edge.ms + reach_ms);
    }
    struct TARGET {
        int64_t ms;
        int32_t track;  // -1: time 0 and the play cursor
        bool end;
        bool joined;
    };
    std::vector<TARGET> near;
    auto keep = [&](const TARGET& t) {
        if (lo <= t.ms && t.ms <= hi) near.push_back(t);
    };
    keep({0, -1, false, false});
    if (cursor_ms >= 0) keep({cursor_ms, -1, false, false});
    if (model_) {
        const TRACK_DATA_CLASS& model = *model_;
        // Milliseconds per frame of each source, a little over, to pass over clips ending before
        // the edges without working out their exact ends.
        std::vector<double> ms_per_frame(size_t(model.source_count()), -1.0);
        for (int32_t k = 0; k < model.source_count(); ++k) {
            const int64_t rate = model.sources[size_t(k)].format.sample_rate;
            if (rate > 0) ms_per_frame[size_t(k)] = 1000.0 / static_cast<double>(rate) * (1.0 + 1e-9);
        }
        for (int32_t t = 0; t < model.track_count(); ++t) {
            const TRACK_ENTRY& track = model.tracks[size_t(t)];
            for (int32_t j = 0; j < track.clip_count(); ++j) {
                const CLIP_ENTRY& c = track.clips[size_t(j)];
                // A clip starting after hi ends after it too, so neither of its edges can be
                // reached.
                if (c.pos_ms > hi || c.source < 0 || c.source >= model.source_count()) continue;
                const double f = ms_per_frame[size_t(c.source)];
                if (f < 0 || static_cast<double>(c.pos_ms) + static_cast<double>(c.length) * f + 1 < static_cast<double>(lo) ||
                    Listed(moving_, t, j))
                    continue;
                keep({c.pos_ms, t, false, false});
                keep({int64_t(c.pos_ms) + LengthMs(model, c), t, true, IsJoinedToNext(c)});
            }
        }
    }
    // In time order, each edge needs one binary search and a short walk rather than a pass over
    // every target.
    std::stable_sort(near.begin(), near.end(), [](const TARGET& a, const TARGET& b) { return a.ms < b.ms; });
    std::vector<CANDIDATE> candidates;
    for (const SNAP_EDGE& edge : edges) {
        auto it = std::lower_bound(near.begin(), near.end(), edge.ms - reach_ms,
                                   [](const TARGET& t, int64_t ms) { return t.ms < ms; });
        for (; it != near.end() && it->ms <= edge.ms + reach_ms; ++it) {
            const double px = std::fabs(static_cast<double>(it->ms - edge.ms) * view.scale);
            if (px > reach_px) continue;
            // On its own track a start meeting an end lands flush: the first free millisecond.
            const bool flush = it->end && it->track == edge.track && edge.start && !it->joined;
            candidates.push_back(CANDIDATE{px, (flush ? it->ms + 1 : it->ms) - edge.ms, it->ms});
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const CANDIDATE& a, const CANDIDATE& b) { return a.distance_px < b.distance_px; });
    // The nearest few only: each test of a place costs a look at the whole group.
    constexpr size_t MOST_TRIED = 32;
    std::set<int64_t> tried;
    for (const CANDIDATE& c : candidates) {
        // Several edges can ask for the same shift, as when two moving clips line up with two
        // others; it is tested once and does not use up the limit again.
        if (!tried.insert(c.shift).second) continue;
        if (tried.size() > MOST_TRIED) break;
        // A candidate that does not fit is passed over for the next nearest, so an occupied place
        // does not stop the snapping. Without a test function the nearest one wins.
        if (fits && !fits(c.shift)) continue;
        return SNAP_RESULT{true, c.shift, c.guide};
    }
    return none;
}

SNAP_RESULT FindSnap(const TRACK_DATA_CLASS& model, const VIEW_SCALE& view, const std::vector<SNAP_EDGE>& edges,
                     const std::vector<CLIP_REF>& moving, int64_t cursor_ms,
                     const std::function<bool(int64_t shift)>& fits, int reach_px)
{
    // For a single lookup; it builds the mask of moving clips each time, which a SNAP_TARGETS kept
    // by the caller avoids.
    return SNAP_TARGETS(model, moving).Find(view, edges, cursor_ms, fits, reach_px);
}

int64_t TravelMs(int64_t dx, double scale)
{
    if (!(scale > 0.0)) return 0;
    const double ms = static_cast<double>(dx) / scale;
    const double whole = std::round(ms);
    // Absorbs the rounding error of the division: 29.9999999 counts as 30, whereas a true fraction
    // is cut towards zero, so that 29.6 gives 29 and -29.6 gives -29 and travel is equal in both
    // directions.
    if (std::fabs(ms - whole) < 1e-6) return static_cast<int64_t>(whole);
    return static_cast<int64_t>(std::trunc(ms));
}
