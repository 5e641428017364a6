// The output window's clip shaping: presses that become clicks, drags of the selected clips, edge
// trims or rubber bands; the keys that nudge and cut; the edit and view commands on the selection.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "app/edit_step.h"
#include "app/program_globals.h"
#include "app/program_state.h"
#include "model/conversions.h"
#include "resources/resource_ids.h"
#include "ui/ui_helpers.h"
#include "views/CLWindow1.h"
#include "views/refusal_texts.h"
#include "views/view_geometry.h"

namespace {

// Stands in until a real cursor source is installed; callers read any negative time as no cursor.
int64_t NoPlayCursor() { return -1; }

// The high bit tells whether the key is down at this moment, so the answer can change in the
// middle of a drag.
bool KeyHeld(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

constexpr COLORREF GUIDE_COLOUR = RGB(0, 128, 255);
constexpr int OUTLINE_WIDTH = 3;

// A clip whose source index is out of range gets width 0, so drawing and hit tests never index
// past the sources.
int64_t ClipWidthPx(const VIEW_SCALE& view, const CLIP_ENTRY& clip)
{
    if (clip.source < 0 || clip.source >= g_track_data.source_count()) return 0;
    return SamplesToWidth(clip.length, view, g_track_data.sources[size_t(clip.source)].format.sample_rate);
}

bool Has(const std::vector<CLIP_REF>& refs, CLIP_REF ref) { return std::find(refs.begin(), refs.end(), ref) != refs.end(); }

}  // namespace

int64_t (*g_play_cursor_ms)() = NoPlayCursor;

// The outline of one clip as the drag shows it: highlight merged when free, red with a white middle
// line when refused.
void DrawDragOutline(HDC dc, int left, int top, int right, bool ok)
{
    SetROP2(dc, ok ? R2_MERGEPEN : R2_COPYPEN);
    HPEN pen = CreatePen(PS_SOLID, OUTLINE_WIDTH, g_program.colours[ok ? COLOUR_HIGHLIGHT : COLOUR_RED]);
    HGDIOBJ old = SelectObject(dc, pen);
    Rectangle(dc, left, top, right, top + ROW_HEIGHT);
    // GDI does not delete a pen that is still selected, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(pen);
    if (!ok) {
        HPEN middle = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
        old = SelectObject(dc, middle);
        Rectangle(dc, left, top, right, top + ROW_HEIGHT);
        SelectObject(dc, old);
        DeleteObject(middle);
    }
    SetROP2(dc, R2_COPYPEN);
}


// Holding Alt suspends snapping. It is read at each call, so pressing or letting go of Alt takes
// effect at the next pointer move.
bool CLWindow1::SnapAllowed() const { return snap_on && !KeyHeld(VK_MENU); }

// Decides from the hit and the modifier keys what the press may become, and sets up both the
// gesture and the drag record. Only the selection can change here; the clips stay as they are
// until EndGesture. Returns false, touching nothing, while another drag runs.
bool CLWindow1::BeginGesture(int x, int y)
{
    if (drag.dragging) return false;
    gesture = CLIP_GESTURE{};
    gesture.press_x = x;
    gesture.press_y = y;
    gesture.copy = KeyHeld(VK_CONTROL);
    gesture.extend = KeyHeld(VK_SHIFT);
    // Taken before the Select calls below, because the anchor and the group depend on what was
    // selected before the press.
    std::vector<CLIP_REF> selection = g_clip_set.Refs(g_track_data);
    CLIP_HIT hit;
    if (FindClipAt(x, y, &hit)) {
        const CLIP_REF ref{hit.track, hit.clip};
        gesture.pressed = ref;
        const int left = x + hit.grab_x;
        const int right = left + hit.width;
        // Each grip takes at most a third of the clip, so the middle can still be grabbed. A clip
        // 9 pixels wide from x = 100 has grips of 3: 100 to 103 trims left, 104 and 105 move it,
        // 106 and on trims right. Under 3 pixels the grip is 0 and a press only moves.
        const int grip = std::min(EDGE_GRIP, hit.width / 3);
        const bool plain = !gesture.copy && !gesture.extend;
        gesture.kind = GESTURE_KIND::CLIPS;
        // The left edge can be trimmed only while it is on view; a clip that begins behind the
        // left margin has no grip there.
        if (plain && grip > 0 && x - std::max(left, LEFT_MARGIN) <= grip && left >= LEFT_MARGIN)
            gesture.kind = GESTURE_KIND::TRIM_LEFT;
        else if (plain && grip > 0 && right - x <= grip)
            gesture.kind = GESTURE_KIND::TRIM_RIGHT;

        if (gesture.kind != GESTURE_KIND::CLIPS) {
            // A trim works on one clip, so a wider selection shrinks to it already at the press.
            g_clip_set.Select(&g_track_data, {ref});
            gesture.group = {ref};
        } else if (gesture.extend) {
            // Along the pressed clip's track, from the first selected clip's time to the pressed one.
            const CLIP_REF anchor = selection.empty() ? ref : selection.front();
            std::vector<CLIP_REF> extended = selection;
            // On another track there is no stretch of time to fill, so only the pressed clip joins
            // the selection.
            if (anchor.track == ref.track) {
                const int64_t lo = std::min(ClipStartMs(g_track_data, anchor), ClipStartMs(g_track_data, ref));
                const int64_t hi = std::max(ClipEndMs(g_track_data, anchor), ClipEndMs(g_track_data, ref));
                for (int32_t j = 0; j < g_track_data.tracks[size_t(ref.track)].clip_count(); ++j) {
                    const CLIP_REF r{ref.track, j};
                    // Strict comparisons: a clip that merely touches the stretch stays out. With
                    // the anchor at 0-1000 ms and the pressed clip at 3000-4000, a clip starting
                    // at 4000 is not added.
                    if (IsClip(g_track_data, r) && ClipStartMs(g_track_data, r) < hi && ClipEndMs(g_track_data, r) > lo &&
                        !Has(extended, r))
                        extended.push_back(r);
                }
            }
            if (!Has(extended, ref)) extended.push_back(ref);
            g_clip_set.Select(&g_track_data, extended);
            gesture.group = g_clip_set.Refs(g_track_data);
        } else if (Has(selection, ref)) {
            gesture.group = selection;  // the selection stays until the release tells a click
        } else if (gesture.copy) {
            // Ctrl on an unselected clip: a drag copies just this one, and the selection is left
            // for the release, which toggles the clip if it was a click.
            gesture.group = {ref};
        } else {
            g_clip_set.Select(&g_track_data, {ref});
            gesture.group = {ref};
        }
        drag = DRAG_RECORD{};
        drag.kind = DRAG_KIND_CLIP;
        drag.origin_track = ref.track;
        drag.origin_clip = ref.clip;
        drag.copy = gesture.copy ? 1 : 0;
        drag.visible = 1;
    } else {
        gesture.kind = GESTURE_KIND::BAND;
        drag = DRAG_RECORD{};
    }
    // This flag locks out the keys and edit commands until the release. They could shift the track
    // and clip indices that the gesture holds.
    drag.dragging = 1;
    // With the capture, moves and the release reach this window even when the pointer has left it.
    SetCapture(window);
    RepaintTracks();
    return true;
}

// Shows the sizing arrow where a plain press would trim. The grip sums repeat those of
// BeginGesture and must change together with them; with Ctrl or Shift held a press never trims, so
// the pointer keeps its shape.
void CLWindow1::ShowPointerShape(int x, int y)
{
    if (drag.dragging) return;
    CLIP_HIT hit;
    if (!FindClipAt(x, y, &hit) || KeyHeld(VK_CONTROL) || KeyHeld(VK_SHIFT)) return;
    const int left = x + hit.grab_x;
    const int grip = std::min(EDGE_GRIP, hit.width / 3);
    if (grip <= 0) return;
    if ((left >= LEFT_MARGIN && x - left <= grip) || left + hit.width - x <= grip)
        SetCursor(LoadCursorA(nullptr, IDC_SIZEWE));
}

// Turns the pointer's place into the offset, trimmed clip, snap and verdict that DrawGesture shows
// and EndGesture applies. It works from the press each time, not from the last move, so rounding
// does not add up, and it changes no clip. The verdict starts as refused, so each early return
// leaves the drop refused.
void CLWindow1::WorkOutGesture(int x, int y)
{
    CLIP_GESTURE& g = gesture;
    g.cur_x = x;
    g.cur_y = y;
    g.snapped = false;
    g.ok = false;
    // Written as a negation so that a NaN scale is turned away as well as zero or less.
    if (!(view.scale > 0.0)) return;
    const int32_t row = RowAtY(y, view);
    const int64_t cursor = g_play_cursor_ms ? g_play_cursor_ms() : -1;
    const int64_t travel = TravelMs(int64_t(x) - g.press_x, view.scale);
    if (g.kind == GESTURE_KIND::CLIPS) {
        g.on_track = y >= RULER_HEIGHT && row >= 0 && row < g_track_data.track_count();
        g.dtrack = row - g.pressed.track;
        // The earliest start limits how far left the whole group may go. With clips at 300 and 900
        // ms and a travel of -500, the offset becomes -300 and they land at 0 and 600, their
        // spacing kept.
        int64_t earliest = std::numeric_limits<int64_t>::max();
        for (CLIP_REF r : g.group) earliest = std::min(earliest, ClipStartMs(g_track_data, r));
        // Held at time 0, as one block.
        g.dms = std::max(travel, -earliest);
        if (!g.on_track) return;
        // Moved straight up or down, clips keep their times: only a sideways move snaps.
        if (SnapAllowed() && x != g.press_x) {
            std::vector<SNAP_EDGE> edges;
            // Both ends of each clip are offered at the place and row they would land on, so any
            // edge in the group can catch.
            for (CLIP_REF r : g.group) {
                edges.push_back(SNAP_EDGE{r.track + g.dtrack, ClipStartMs(g_track_data, r) + g.dms, true});
                edges.push_back(SNAP_EDGE{r.track + g.dtrack, ClipEndMs(g_track_data, r) + g.dms, false});
            }
            // Gathered once per gesture, since the clips do not change while the drag runs. Clips
            // being moved are no targets for themselves, but a copy leaves its originals in place,
            // so those stay targets.
            if (!g.targets_ready) {
                g.targets = SNAP_TARGETS(g_track_data, g.copy ? std::vector<CLIP_REF>{} : g.group);
                g.targets_ready = true;
            }
            // Each shift is tested with the whole group, as one clip's edge may line up where
            // another clip of the group would overlap.
            const SNAP_RESULT snap = g.targets.Find(view, edges, cursor, [&](int64_t shift) {
                return ClipsFit(g_track_data, g.group, g.dtrack, g.dms + shift, g.copy);
            });
            if (snap.snapped) {
                g.dms += snap.shift_ms;
                g.snapped = true;
                g.guide_ms = snap.guide_ms;
            }
        }
        // Checked again with the final offset, because without a snap the plain pointer position
        // has not been tested yet.
        g.ok = ClipsFit(g_track_data, g.group, g.dtrack, g.dms, g.copy);
        return;
    }
    if (g.kind == GESTURE_KIND::TRIM_LEFT || g.kind == GESTURE_KIND::TRIM_RIGHT) {
        const bool left = g.kind == GESTURE_KIND::TRIM_LEFT;
        g.on_track = true;
        // Travel is added to the clip's stored edge, so the edge does not jump to the pointer when
        // the press was a few pixels inside the grip.
        const int64_t edge = (left ? ClipStartMs(g_track_data, g.pressed) : ClipEndMs(g_track_data, g.pressed)) + travel;
        if (!TrimmedClip(g_track_data, g.pressed, left, edge, &g.trimmed)) return;
        // The clip itself is left out of the check; otherwise its own present place would block
        // every trim.
        auto span_free = [&](const CLIP_ENTRY& c) {
            const int64_t a = c.pos_ms;
            const int64_t b = a + SamplesToMs(c.length, g_track_data.sources[size_t(c.source)].format.sample_rate);
            return SpanFreeExcept(g_track_data, g.pressed.track, a, b, {g.pressed});
        };
        // Reads the edge that moves from a trimmed clip: its start for a left trim, its start plus
        // its length for a right one.
        auto edge_of = [&](const CLIP_ENTRY& c) {
            return left ? int64_t(c.pos_ms)
                        : c.pos_ms + SamplesToMs(c.length, g_track_data.sources[size_t(c.source)].format.sample_rate);
        };
        if (SnapAllowed()) {
            // The edge is read back from the trimmed clip and not taken from the pointer, since
            // the two need not agree. Snapping starts from the edge that the clip really has.
            const int64_t at = edge_of(g.trimmed);
            if (!g.targets_ready) {
                g.targets = SNAP_TARGETS(g_track_data, {g.pressed});
                g.targets_ready = true;
            }
            const SNAP_RESULT snap =
                g.targets.Find(view, {SNAP_EDGE{g.pressed.track, at, left}}, cursor,
                         [&](int64_t shift) {
                             // A throwaway clip for each try. A shift counts only if the trim
                             // gives exactly the asked edge, so the guide never marks a time the
                             // clip did not reach.
                             CLIP_ENTRY t;
                             return TrimmedClip(g_track_data, g.pressed, left, at + shift, &t) &&
                                    edge_of(t) == at + shift && span_free(t);
                         });
            if (snap.snapped) {
                // The tries above left g.trimmed alone, so the accepted shift is now applied to
                // it.
                TrimmedClip(g_track_data, g.pressed, left, at + snap.shift_ms, &g.trimmed);
                g.snapped = true;
                g.guide_ms = snap.guide_ms;
            }
        }
        g.ok = span_free(g.trimmed);
    }
}

// Wipes the last outline by copying the off-screen picture back, then draws the new one straight
// onto the window. The picture itself never holds an outline, so each move starts from a clean
// copy.
void CLWindow1::DrawGesture()
{
    HDC dc = GetDC(window);
    if (!dc) return;
    RECT client{};
    GetClientRect(window, &client);
    if (picture.dc) BitBlt(dc, 0, 0, client.right, client.bottom, picture.dc, 0, 0, SRCCOPY);
    // The copy took the play cursor's line away with the last outline.
    cursor_x_shown = -1;
    DrawPlayCursorLine();
    // Rectangle fills its inside with the selected brush; the hollow one keeps the clips below
    // visible.
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    const CLIP_GESTURE& g = gesture;
    if (g.kind == GESTURE_KIND::CLIPS && g.on_track) {
        for (CLIP_REF r : g.group) {
            if (!IsClip(g_track_data, r)) continue;
            const CLIP_ENTRY& c = g_track_data.tracks[size_t(r.track)].clips[size_t(r.clip)];
            // The stored clip is still at its old place; the gesture's offset is added only for
            // the drawing.
            const int left = MsToX(int64_t(c.pos_ms) + g.dms, view);
            DrawDragOutline(dc, left, RowTop(r.track + g.dtrack, view), left + static_cast<int>(ClipWidthPx(view, c)), g.ok);
        }
    } else if ((g.kind == GESTURE_KIND::TRIM_LEFT || g.kind == GESTURE_KIND::TRIM_RIGHT) && IsClip(g_track_data, g.pressed)) {
        const int left = MsToX(g.trimmed.pos_ms, view);
        DrawDragOutline(dc, left, RowTop(g.pressed.track, view), left + static_cast<int>(ClipWidthPx(view, g.trimmed)), g.ok);
    } else if (g.kind == GESTURE_KIND::BAND) {
        HPEN pen = CreatePen(PS_SOLID, 1, g_program.colours[COLOUR_HIGHLIGHT]);
        HGDIOBJ old = SelectObject(dc, pen);
        // Min and max let the band be pulled in any direction. Rectangle leaves out its right and
        // bottom edges, so the added 1 brings the pointer's own pixel in.
        Rectangle(dc, std::min(g.press_x, g.cur_x), std::min(g.press_y, g.cur_y), std::max(g.press_x, g.cur_x) + 1,
                  std::max(g.press_y, g.cur_y) + 1);
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    if (g.snapped) {
        // The guide: a line down the data area at the time the edge holds to.
        const int gx = MsToX(g.guide_ms, view);
        HBRUSH brush = CreateSolidBrush(GUIDE_COLOUR);
        const RECT line{gx, RULER_HEIGHT, gx + 1, client.bottom};
        // A time scrolled off to the left would fall in the margin, so no guide is drawn there.
        if (gx >= LEFT_MARGIN) FillRect(dc, &line, brush);
        DeleteObject(brush);
    }
    SelectObject(dc, old_brush);
    ReleaseDC(window, dc);
}

// Handles each pointer move of a gesture. A stray of 3 pixels both ways is still a click; 4 on
// either axis starts the drag. Once travelled it stays a drag, even if the pointer comes back to
// the press.
void CLWindow1::FollowGesture(int x, int y)
{
    CLIP_GESTURE& g = gesture;
    if (!g.travelled) {
        if (std::abs(x - g.press_x) < CLICK_DISTANCE && std::abs(y - g.press_y) < CLICK_DISTANCE) return;
        g.travelled = true;
    }
    // Windows sends no WM_SETCURSOR while the mouse is captured, so the shape is set by hand at
    // each move.
    if (g.kind == GESTURE_KIND::CLIPS) SetCursor(LoadCursorA(nullptr, IDC_SIZEALL));
    if (g.kind == GESTURE_KIND::TRIM_LEFT || g.kind == GESTURE_KIND::TRIM_RIGHT)
        SetCursor(LoadCursorA(nullptr, IDC_SIZEWE));
    WorkOutGesture(x, y);
    DrawGesture();
}

// Closes the gesture: a press that never travelled only selects, any other is worked out once more
// and applied in one edit step or refused. The gesture record must outlive the drag record, since
// everything below still reads it.
void CLWindow1::EndGesture(int x, int y)
{
    ReleaseCapture();
    drag = DRAG_RECORD{};
    CLIP_GESTURE& g = gesture;
    // A quick pull may be released before any move message arrives, so the distance is measured
    // here too.
    if (!g.travelled && (std::abs(x - g.press_x) >= CLICK_DISTANCE || std::abs(y - g.press_y) >= CLICK_DISTANCE))
        g.travelled = true;
    if (!g.travelled) {
        // A click: it selects, nothing else.
        if (g.kind == GESTURE_KIND::CLIPS) {
            // A Shift press has already extended the selection, so nothing is left to do for it. A
            // plain click on one of several selected clips narrows the selection to that clip,
            // which BeginGesture put off.
            if (g.copy)
                g_clip_set.Toggle(&g_track_data, g.pressed);
            else if (!g.extend)
                g_clip_set.Select(&g_track_data, {g.pressed});
        } else if (g.kind == GESTURE_KIND::BAND && !g.copy && !g.extend) {
            // A plain click on empty ground clears the selection; with Ctrl or Shift held it is
            // kept.
            g_clip_set.Select(&g_track_data, {});
        }
        gesture = CLIP_GESTURE{};
        RepaintTracks();
        return;
    }
    // Worked out for the release point, so the drop does not depend on where the last move message
    // happened to be.
    WorkOutGesture(x, y);
    if (g.kind == GESTURE_KIND::CLIPS) {
        if (g.ok) {
            EDIT_STEP step(g.copy ? STEP_CLIP_COPY : STEP_CLIP_MOVE);
            PlaceClips(&g_track_data, g.group, g.dtrack, g.dms, g.copy);
        } else if (g.on_track) {
            Refuse(REFUSE_DROP_OVERLAP);
        }
    } else if (g.kind == GESTURE_KIND::TRIM_LEFT || g.kind == GESTURE_KIND::TRIM_RIGHT) {
        if (g.ok) {
            EDIT_STEP step(STEP_CLIP_TRIM);
            StoreTrim(&g_track_data, g.pressed, g.trimmed);
        } else {
            Refuse(REFUSE_DROP_OVERLAP);
        }
    } else if (g.kind == GESTURE_KIND::BAND) {
        // Every clip the band touches, on every row it crosses.
        const int x0 = std::min(g.press_x, x), x1 = std::max(g.press_x, x);
        // The part of the band over the ruler is cut off, and a band that lies wholly in the ruler
        // picks nothing.
        const int y0 = std::max(std::min(g.press_y, y), RULER_HEIGHT), y1 = std::max(g.press_y, y);
        // With Ctrl or Shift the band adds to the selection; otherwise it replaces it, and an
        // empty band clears it.
        std::vector<CLIP_REF> picked = (g.copy || g.extend) ? g_clip_set.Refs(g_track_data) : std::vector<CLIP_REF>{};
        if (y1 >= RULER_HEIGHT) {
            const int32_t r0 = std::max(RowAtY(y0, view), 0);
            const int32_t r1 = std::min(RowAtY(y1, view), g_track_data.track_count() - 1);
            for (int32_t t = r0; t <= r1; ++t) {
                for (int32_t j = 0; j < g_track_data.tracks[size_t(t)].clip_count(); ++j) {
                    const CLIP_REF r{t, j};
                    if (!IsClip(g_track_data, r)) continue;
                    const CLIP_ENTRY& c = g_track_data.tracks[size_t(t)].clips[size_t(j)];
                    const int64_t cl = MsToX(c.pos_ms, view);
                    const int64_t cr = cl + ClipWidthPx(view, c);
                    // Touching by one pixel is enough. The margin bound keeps out clips scrolled
                    // off to the left, which a band begun in the margin would otherwise catch
                    // unseen.
                    if (cl <= x1 && cr >= std::max(x0, LEFT_MARGIN) && !Has(picked, r)) picked.push_back(r);
                }
            }
        }
        g_clip_set.Select(&g_track_data, picked);
    }
    // This also drops the gathered snap targets, which the edit may have made stale.
    gesture = CLIP_GESTURE{};
    AfterClipChange();
}

// Brings the view in line with the clips after an edit. A refused drop runs it too, as the repaint
// is what takes the outline off the window.
void CLWindow1::AfterClipChange()
{
    UpdateLengthMs();
    UpdateScrollRanges();
    RepaintTracks();
}

// Snaps a range that is being dragged in and is not yet a clip. The caller passes the wanted start
// in position; it is changed, and guide written, only when snapped comes back true.
void CLWindow1::SnapRangeDrop(int32_t track, int32_t* position, bool* snapped, int64_t* guide)
{
    *snapped = false;
    if (!SnapAllowed() || drag.source < 0 || drag.source >= g_track_data.source_count()) return;
    const int64_t length = SamplesToMs(static_cast<uint32_t>(drag.length), g_track_data.sources[size_t(drag.source)].format.sample_rate);
    const int64_t at = *position;
    // Shares the gesture's target store, so the targets are gathered once and kept until the
    // gesture is reset. The range is no clip yet, so none is left out.
    if (!gesture.targets_ready) {
        gesture.targets = SNAP_TARGETS(g_track_data, {});
        gesture.targets_ready = true;
    }
    // Either end may catch. A range at 1000 ms with a length of 500 offers 1000 and 1500; if its
    // end catches at 1520, the start becomes 1020.
    const SNAP_RESULT snap = gesture.targets.Find(
        view, {SNAP_EDGE{track, at, true}, SNAP_EDGE{track, at + length, false}},
        g_play_cursor_ms ? g_play_cursor_ms() : -1, [&](int64_t shift) {
            // The start may not go below 0, nor the end past what an int32_t holds, since the
            // position is handed back as one.
            return at + shift >= 0 && at + shift + length <= std::numeric_limits<int32_t>::max() &&
                   SpanFreeExcept(g_track_data, track, at + shift, at + shift + length, {});
        });
    if (!snap.snapped) return;
    *position = static_cast<int32_t>(at + snap.shift_ms);
    *snapped = true;
    *guide = snap.guide_ms;
}

// Returns true when the key was used up here and false when the caller may still handle it. During
// a drag no key is taken.
bool CLWindow1::ClipKey(WPARAM key)
{
    if (drag.dragging) return false;
    const bool shift = KeyHeld(VK_SHIFT);
    switch (key) {
    case VK_DELETE: DeleteSelection(false); return true;
    // Steps are pixels, so the time moved follows the zoom: at 0.1 pixels per ms one step is about
    // 10 ms, and with Shift about 100.
    case VK_LEFT: Nudge(0, shift ? -10 : -1); return true;
    case VK_RIGHT: Nudge(0, shift ? 10 : 1); return true;
    case VK_UP: Nudge(-1, 0); return true;
    case VK_DOWN: Nudge(1, 0); return true;
    case 'S':
        // Ctrl+S and Alt+S are left for other handlers; only the bare key splits.
        if (KeyHeld(VK_CONTROL) || KeyHeld(VK_MENU)) return false;
        SplitClips(false);
        return true;
    default: return false;
    }
}

// Moves the selection by rows or by screen pixels, folding a run of presses into one undo step.
// Room is checked first from where the clips are now, so a refused nudge leaves the history alone.
void CLWindow1::Nudge(int32_t dtrack, int64_t pixels)
{
    const std::vector<CLIP_REF> selection = g_clip_set.Refs(g_track_data);
    if (selection.empty()) return;
    const int64_t dms = TravelMs(pixels, view.scale);
    if (!ClipsFit(g_track_data, selection, dtrack, dms, false)) {
        Refuse(REFUSE_NUDGE_NO_ROOM);
        return;
    }
    // The same selection nudged again straight after its last nudge: the run becomes one step with
    // its whole offset, made again from where the run began.
    const bool run = nudge.open && g_history.UndoCount() == nudge.undo_count && !g_history.CanRedo() &&
                     g_history.UndoLabel() == STEP_CLIP_NUDGE && selection == nudge.now;
    std::vector<CLIP_REF> placed;
    // Undo puts the clips back where the run began, which makes the references in nudge.start
    // valid again. After 20 ms of nudging, one more of 10 is undone to the start and placed once
    // at 30.
    if (run && g_history.Undo(&g_track_data)) {
        g_clip_set.Select(&g_track_data, nudge.start);
        bool done = false;
        {
            EDIT_STEP step(STEP_CLIP_NUDGE);
            done = PlaceClips(&g_track_data, nudge.start, nudge.dtrack + dtrack, nudge.dms + dms, false, &placed);
        }
        if (!done) {
            // The whole offset did not fit from the start, so redo brings back the state before
            // this key press. The run is closed, and the next nudge begins its own.
            g_history.Redo(&g_track_data);
            g_clip_set.Select(&g_track_data, nudge.now);
            SyncModifiedFlag();
            nudge.open = false;
            Refuse(REFUSE_NUDGE_NO_ROOM);
            AfterClipChange();
            return;
        }
        // A run back to where it began keeps no step, so the flag must follow the undo itself.
        SyncModifiedFlag();
        nudge.dtrack += dtrack;
        nudge.dms += dms;
    } else {
        {
            EDIT_STEP step(STEP_CLIP_NUDGE);
            PlaceClips(&g_track_data, selection, dtrack, dms, false, &placed);
        }
        // The run remembers the selection from before the move, because an undo returns to exactly
        // that state.
        nudge = NUDGE_RUN{};
        nudge.open = true;
        nudge.start = selection;
        nudge.dtrack = dtrack;
        nudge.dms = dms;
    }
    // Placing can give the clips new references, so the new ones are kept to recognise the same
    // selection next time.
    nudge.now = placed;
    // Read after the step's scope has closed. Another edit or an undo changes this count, and that
    // ends the run.
    nudge.undo_count = g_history.UndoCount();
    AfterClipChange();
}

// Cuts the selected clips that the play cursor crosses. If there are none, or the command came
// from the popup menu, it cuts the one clip under the pointer or the popup's point.
void CLWindow1::SplitClips(bool at_popup)
{
    std::vector<std::pair<CLIP_REF, int64_t>> cuts;
    const int64_t cursor = g_play_cursor_ms ? g_play_cursor_ms() : -1;
    if (!at_popup && cursor >= 0) {
        // The cursor must lie strictly inside, so neither part comes out empty: a clip from 1000
        // to 3000 ms is not cut at 1000.
        for (CLIP_REF r : g_clip_set.Refs(g_track_data))
            if (ClipStartMs(g_track_data, r) < cursor && cursor < ClipEndMs(g_track_data, r)) cuts.push_back({r, cursor});
    }
    if (cuts.empty()) {
        // By the time a menu command arrives the mouse is on the menu, so the point stored for the
        // popup is used instead of the pointer.
        POINT point = popup_point;
        if (!at_popup) {
            GetCursorPos(&point);
            ScreenToClient(window, &point);
        }
        CLIP_HIT hit;
        // With no clip there the command ends silently; the refusal below is for a clip that could
        // not be cut.
        if (!(view.scale > 0.0) || !FindClipAt(point.x, point.y, &hit)) return;
        cuts.push_back({CLIP_REF{hit.track, hit.clip}, static_cast<int64_t>(std::floor(XToMsExact(point.x, view)))});
    }
    bool done = false;
    std::vector<CLIP_REF> rights;
    {
        EDIT_STEP step(STEP_CLIP_SPLIT);
        for (const auto& cut : cuts) {
            // A cut that fails is passed over, so the others still go ahead within the same step.
            if (!SplitClip(&g_track_data, cut.first, cut.second)) continue;
            done = true;
            // Relies on SplitClip leaving its new right part selected. It must be read at once, as
            // the next split changes the selection again.
            rights.push_back(g_clip_set.Refs(g_track_data).front());
        }
        if (done) g_clip_set.Select(&g_track_data, rights);
    }
    if (!done) Refuse(REFUSE_SPLIT_HERE);
    AfterClipChange();
}

void CLWindow1::DeleteSelection(bool cut)
{
    if (drag.dragging) return;
    const std::vector<CLIP_REF> selection = g_clip_set.Refs(g_track_data);
    if (selection.empty()) return;
    // Copied before the removal, while the references still point at the clips.
    if (cut) g_clip_clipboard = CopyClips(g_track_data, selection);
    {
        EDIT_STEP step(cut ? STEP_CLIP_CUT : STEP_CLIP_DELETE);
        RemoveClips(&g_track_data, selection);
    }
    AfterClipChange();
}

void CLWindow1::Paste()
{
    if (drag.dragging || g_clip_clipboard.Empty()) return;
    // Without a valid selected track the paste goes to the first one.
    const int32_t track = g_track_data.sel_track >= 0 && g_track_data.sel_track < g_track_data.track_count()
                              ? g_track_data.sel_track
                              : 0;
    // Without a play cursor, where the view begins.
    int64_t at = g_play_cursor_ms ? g_play_cursor_ms() : -1;
    if (at < 0) at = view.left_ms;
    bool done = false;
    {
        EDIT_STEP step(STEP_CLIP_PASTE);
        done = PasteClips(&g_track_data, g_clip_clipboard, track, at);
    }
    if (!done) Refuse(REFUSE_PASTE_NO_ROOM);
    AfterClipChange();
}

// Sets scale and left edge so the selection spans the window. With 822 pixels of client width and
// 8000 ms selected, the scale is 800 / 8000 = 0.1 pixels per ms.
void CLWindow1::ZoomToSelection()
{
    const std::vector<CLIP_REF> selection = g_clip_set.Refs(g_track_data);
    if (selection.empty()) return;
    int64_t lo = std::numeric_limits<int64_t>::max();
    int64_t hi = std::numeric_limits<int64_t>::min();
    for (CLIP_REF r : selection) {
        lo = std::min(lo, ClipStartMs(g_track_data, r));
        hi = std::max(hi, ClipEndMs(g_track_data, r));
    }
    RECT client{};
    GetClientRect(window, &client);
    // An empty span would divide by zero, and a window this narrow would give a scale of zero or
    // less.
    if (hi <= lo || client.right - 22 <= 0) return;
    // Within the zooms the zoom commands reach.
    view.scale = std::clamp(static_cast<double>(client.right - 22) / static_cast<double>(hi - lo), 0.000001, 1.6);
    view.saved_scale = 0.0;
    view.left_ms = static_cast<int32_t>(lo);
    UpdateScrollRanges();
    // Done after the ranges are updated, so the left edge is held to the length as it stands then.
    if (view.length_ms > 0 && view.left_ms > static_cast<int64_t>(view.length_ms)) view.left_ms = static_cast<int32_t>(view.length_ms);
    RecreateOffScreen(&picture, window);
    RepaintTracks();
}

void CLWindow1::ClipEditCommand(UINT command)
{
    if (drag.dragging) return;
    switch (command) {
    case ID_EDIT_CUT: DeleteSelection(true); break;
    case ID_EDIT_COPY: {
        const std::vector<CLIP_REF> selection = g_clip_set.Refs(g_track_data);
        // With nothing selected the clipboard keeps what it had. Copying changes no clip, so it
        // opens no edit step.
        if (!selection.empty()) g_clip_clipboard = CopyClips(g_track_data, selection);
        break;
    }
    case ID_EDIT_PASTE: Paste(); break;
    case ID_EDIT_DELETE: DeleteSelection(false); break;
    case ID_EDIT_SELECT_ALL: {
        std::vector<CLIP_REF> all;
        for (int32_t t = 0; t < g_track_data.track_count(); ++t)
            for (int32_t j = 0; j < g_track_data.tracks[size_t(t)].clip_count(); ++j)
                if (IsClip(g_track_data, CLIP_REF{t, j})) all.push_back(CLIP_REF{t, j});
        g_clip_set.Select(&g_track_data, all);
        RepaintTracks();
        break;
    }
    case ID_VIEW_SNAP:
        snap_on = !snap_on;
        // Written at each toggle, so the choice does not wait for the program to close.
        WriteSnapSetting(g_program.settings_path, snap_on);
        break;
    case ID_VIEW_ZOOM_SELECTION: ZoomToSelection(); break;
    case ID_CLIP_SPLIT: SplitClips(true); break;
    default: break;
    }
}

// Greys each command that would have nothing to work on and sets the snap tick to match snap_on.
void CLWindow1::UpdateClipEditMenu(HMENU menu)
{
    if (!menu) return;
    // The project's selected clip is the set's first: one look, however many are selected.
    const bool selected = IsClip(g_track_data, CLIP_REF{g_track_data.sel_track, g_track_data.sel_clip});
    bool any = false;
    for (const TRACK_ENTRY& t : g_track_data.tracks) any = any || t.clip_count() > 0;
    const struct {
        UINT id;
        bool on;
    } items[] = {{ID_EDIT_CUT, selected},   {ID_EDIT_COPY, selected},           {ID_EDIT_PASTE, !g_clip_clipboard.Empty()},
                 {ID_EDIT_DELETE, selected}, {ID_EDIT_SELECT_ALL, any},          {ID_VIEW_ZOOM_SELECTION, selected}};
    for (const auto& item : items) {
        const UINT want = item.on ? MF_ENABLED : MF_GRAYED;
        // MF_ENABLED is 0, so the masked state compares directly with the wanted one, and only
        // items that differ are touched.
        if ((GetMenuState(menu, item.id, MF_BYCOMMAND) & MF_GRAYED) != want) EnableMenuItem(menu, item.id, MF_BYCOMMAND | want);
    }
    const bool checked = (GetMenuState(menu, ID_VIEW_SNAP, MF_BYCOMMAND) & MF_CHECKED) != 0;
    if (checked != snap_on) CheckMenuItem(menu, ID_VIEW_SNAP, MF_BYCOMMAND | (snap_on ? MF_CHECKED : MF_UNCHECKED));
}
