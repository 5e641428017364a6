#pragma once
// The output window: the upper pane of the main window. One row per track of the project, each
// with a header (its number, the channel-swap and mute buttons) and its clips drawn as filled
// rectangles with their waveforms, under a time ruler. The user selects clips, drags them to
// another time or track (Ctrl copies), drops ranges handed over by the input window, toggles the
// header buttons, deletes the selected clip with the Delete key and opens the popup menu.
// The clip selection lives in the project (g_track_data.sel_track / sel_clip).
#include <cstdint>

#include "model/view_scale.h"
#include "platform/windows.h"
#include "ui/CLWnd.h"
#include "views/clip_gesture.h"
#include "views/clip_overlay.h"
#include "views/drag_record.h"
#include "views/header_help.h"
#include "views/play_cursor.h"
#include "views/track_hit.h"
#include "views/view_common.h"

class CLWindow1 : public CLWnd {
public:
    // Creates the pane as a visible child of `parent` (class "wndclass_sonabind", both scroll
    // bars, sunken edge; the parent places it later), reads its zoom from "mg1" and appends
    // g_program.track_out tracks to the project. The off-screen picture is made by the first size
    // change that reaches this object; until then repaints draw nothing.
    explicit CLWindow1(HWND parent);
    // Writes the zoom to "mg1" and releases the off-screen picture.
    ~CLWindow1() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The input window; set by the main window once both panes exist. The output window never
    // sends to it.
    void SetInputWindow(HWND input) { input_window = input; }
    HWND InputWindow() const { return input_window; }

    // Whether this pane was clicked last; the main window sets it when either pane becomes active.
    bool IsActive() const { return active; }
    // An off-screen picture is there, so a repaint covers the whole client.
    bool HasPicture() const { return picture.dc != nullptr; }
    void SetActive(bool on) { active = on; }

    // Position and zoom; the project file stores and restores it whole.
    VIEW_SCALE* View() { return &view; }
    const VIEW_SCALE& View() const { return view; }

    // The tooltip control of the header buttons (tools 1 swap, 2 mute).
    HWND HeaderTooltip() const { return header_help.Tooltip(); }

    // Client point of the last right press that opened the popup menu; the popup commands act on
    // what lies under it.
    POINT PopupPoint() const { return popup_point; }
    // The drag under way; all zero when there is none.
    const DRAG_RECORD& Drag() const { return drag; }

    // Draws the whole view into the off-screen picture and copies it onto the window; nothing
    // while there is no picture.
    void RepaintTracks();
    // length_ms becomes the latest clip end over all tracks, each end measured through the clip's
    // width in whole pixels (so it may fall short of the exact end by less than a pixel's time).
    // Nothing at a scale <= 0.
    void UpdateLengthMs();
    // Recomputes both scroll ranges, hscroll_ms and vscroll_step for the tracks and the client.
    void UpdateScrollRanges();
    // Checks or greys the frame menu's output zoom items (55550, 55546, 55551). Nothing when this
    // window is no longer alive, for `message` WM_CREATE or WM_DESTROY, or without a frame menu.
    void UpdateZoomMenu(UINT message);

    // The clip under a client point of this window (see FindClipAt of track_hit.h).
    bool FindClipAt(int x, int y, CLIP_HIT* hit) const;

    // The play cursor and range. PlayCursorTime gives where the line stands (the heard time while
    // playing): false while no cursor has been placed yet.
    PLAY_CURSOR& PlayCursor() { return play_cursor; }
    bool PlayCursorTime(int32_t* ms) const;
    // The play cursor's line moved: shows it at its new place without a whole
    // repaint; with follow, a line that left the view on the right pages the view on, unless a
    // clip or the scroll bar is being dragged. views/play_cursor.cpp.
    void ShowPlayCursor(bool follow);

    // The commands routed to this window besides the zoom commands (the popup menu's commands,
    // the volume dialogs, the WAVE output dialog) are carried out by parts that sit beside or above
    // the views, so the program installs their handlers at start-up. A handler acts on what lies
    // under PopupPoint(). A command without a handler does nothing; a null handler removes one.
    using COMMAND_HANDLER = void (*)(CLWindow1& window, UINT command);
    static void SetCommandHandler(UINT command, COMMAND_HANDLER handler);

    // Whether moved, dropped and trimmed edges snap (表示 > ｽﾅｯﾌﾟ, the setting "snap").
    bool SnapOn() const { return snap_on; }
    // The gesture under way (a press that may become a drag, a trim or a rubber band).
    const CLIP_GESTURE& Gesture() const { return gesture; }

private:
    // Clip shaping, in clip_gesture.cpp.
    bool BeginGesture(int x, int y);
    void FollowGesture(int x, int y);
    void EndGesture(int x, int y);
    void WorkOutGesture(int x, int y);
    void DrawGesture();
    void ShowPointerShape(int x, int y);
    bool SnapAllowed() const;
    void ClipEditCommand(UINT command);
    bool ClipKey(WPARAM key);
    void Nudge(int32_t dtrack, int64_t pixels);
    void SplitClips(bool at_popup);
    void ZoomToSelection();
    void DeleteSelection(bool cut);
    void Paste();
    void UpdateClipEditMenu(HMENU menu);
    void AfterClipChange();
    void SnapRangeDrop(int32_t track, int32_t* position, bool* snapped, int64_t* guide);

    void RunOutputCommand(UINT command);
    void OnSize();
    void Zoom(VIEW_ZOOM zoom);
    // A wheel turn over the pane (lParam's screen point): rows, three a notch; with Shift, or a
    // sideways wheel, time by the bar's line steps; with Ctrl, zoom about the pointer's time.
    // Nothing while the mouse is dragging in the pane.
    void Wheel(bool horizontal, WPARAM wParam, LPARAM lParam);
    void Activate();
    void ReportPosition(int x, int y);
    // The position text again for where the pointer now rests, after the view moved under it.
    void RefreshPosition();
    bool ToggleHeaderButton(int x, int y);
    void LeftPress(int x, int y);
    void RightPress(int x, int y);
    void OpenPopupMenu(int x, int y, bool clip_found);
    void BeginRangeDrag(const DRAG_RECORD* record);
    void FollowDrag(int x, int y);
    void EndDrag(int x, int y);
    void UpdateOutlineVisibility(int x, int y);
    // The outline of the drag at (left, top)-(right, top + 70) on the screen only, after erasing the
    // previous one: in the highlight colour when free, red when refused, none when off the tracks.
    // A guide line goes down at guide_x when it is 21 or more (a snapped drop).
    void DrawOutline(int64_t left, int64_t right, int top, bool on_track, bool ok, int guide_x = -1);
    bool CheckDrop(int x, int y, bool drop);
    // Whether the dragged clip's span in milliseconds, from position, is free on the track (the
    // dragged clip itself left out when it is moved).
    bool IsDropSpanFree(int32_t track, int32_t position, bool moving) const;
    void RemoveClipsOf(int32_t source);
    // A press, move and release of the left button on the ruler band: places the play cursor,
    // marks a range while dragging, clears it for a click. views/play_cursor.cpp.
    void RulerPress(int x);
    void RulerFollow(int x);
    void RulerRelease(int x);
    // The marked range into the picture; the cursor's line onto the screen.
    void DrawPlayRange(HDC dc, const RECT& client);
    void DrawPlayCursorLine();
    int32_t RulerMs(int x) const;
    // Makes this window's cursor the one the editing commands read (g_play_cursor_ms), or lets go.
    void ServePlayCursor(bool on);

    OFF_SCREEN_PICTURE picture;
    HEADER_HELP header_help;
    CLIP_NAME_PICTURES clip_names;
    int wheel_rest[2] = {0, 0};  // the turn short of a notch, vertical and sideways
    bool active = false;
    HWND input_window = nullptr;
    VIEW_SCALE view;
    DRAG_RECORD drag;
    POINT popup_point;
    CLIP_GESTURE gesture;
    NUDGE_RUN nudge;
    bool snap_on = true;
    // The ruler press under way and the scroll thumb held; where the cursor's line is shown.
    PLAY_CURSOR play_cursor;
    bool ruler_pressed = false;
    bool ruler_moved = false;
    int ruler_x = 0;
    int32_t ruler_ms = 0;
    bool thumb_held = false;
    int cursor_x_shown = -1;
};
