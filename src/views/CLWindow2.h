#pragma once
// The input window: the lower pane of the main window. One row per source slot of the project,
// each with the waveform of its file drawn from the overview cache, under a time ruler. The user
// scrolls and zooms it, selects a time range of one source with the mouse (the selection lives in
// the project, g_track_data.sel_source / sel_first / sel_count), and presses inside that range to
// hand it to the output window, which drags it onto a track as a new clip.
#include <cstdint>
#include <string>

#include "model/view_scale.h"
#include "platform/windows.h"
#include "ui/CLWnd.h"
#include "views/source_names.h"
#include "views/view_common.h"

class CLWindow2 : public CLWnd {
public:
    // Creates the pane as a visible child of `parent` (class "wndclass_sonabind", both scroll
    // bars, sunken edge; the parent places it later), reads its zoom from "mg2" and appends
    // g_program.track_in empty source slots to the project. The off-screen picture is made by the
    // first size change that reaches this object.
    explicit CLWindow2(HWND parent);
    // Writes the zoom to "mg2" and releases the off-screen picture.
    ~CLWindow2() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The output window, which receives the handed-over selection and every key; set by the main
    // window once both panes exist. Null until then (nothing is sent).
    void SetOutputWindow(HWND output) { output_window = output; }
    HWND OutputWindow() const { return output_window; }

    // Whether this pane was clicked last; the main window sets it when either pane becomes active.
    bool IsActive() const { return active; }
    // An off-screen picture is there, so a repaint covers the whole client.
    bool HasPicture() const { return picture.dc != nullptr; }
    HDC PictureDc() const { return picture.dc; }
    void SetActive(bool on) { active = on; }

    // Position and zoom; the project file stores and restores it whole.
    VIEW_SCALE* View() { return &view; }
    const VIEW_SCALE& View() const { return view; }

    // The row under the pointer when the popup menu was last opened; -1 before the first time.
    int32_t PopupRow() const { return popup_row; }
    bool IsSelecting() const { return selecting; }

    // Draws the whole view into the off-screen picture and copies it onto the window; nothing
    // while there is no picture.
    void RepaintSources();
    // length_ms becomes the greatest length in milliseconds over all source slots.
    void UpdateLengthMs();
    // Recomputes both scroll ranges, hscroll_ms and vscroll_step for the sources and the client.
    void UpdateScrollRanges();
    // Checks or greys the frame menu's input zoom items (55548, 55552, 55549). Nothing when this
    // window is no longer alive, for `message` WM_CREATE or WM_DESTROY, or without a frame menu.
    void UpdateZoomMenu(UINT message);

    // Loads a WAV file into a source row, as the open command and dropped files do. A file that
    // cannot be read, is not a RIFF WAVE file, is not PCM or has frames of no bytes is refused
    // with a beep: false, the row keeps what it held. Otherwise, under the wait cursor, the
    // project is marked modified, the output window removes every clip of the row, a selection
    // on the row is cleared, the slot is filled from the file (its overview built) and the view
    // takes the new length: true. False and nothing at all for a row outside the slots.
    bool LoadSourceFile(const std::string& path, int32_t row);
    // The files of a drop (a WM_DROPFILES handle), in the order the drop lists them: each goes
    // into the first empty slot at or after the slot the previous one went into, so a file that
    // fails leaves its slot to the next one, and files beyond the last empty slot are skipped.
    // Releases the handle at the end. The frame calls it for a drop when the pane exists.
    void DropFiles(HDROP drop);

    // Shows the play dialog modally over `owner` for the file, starting at start_ms. The dialog
    // belongs to the playback part, which sits above the views, so the program installs the
    // opener at start-up; without one the play command does nothing. Null removes it.
    using PLAY_OPENER = void (*)(HWND owner, const std::string& path, int32_t start_ms);
    static void SetPlayOpener(PLAY_OPENER opener);

    // The tooltip control naming the row under the pointer (tool 1).
    HWND RowTooltip() const { return row_tip.Tooltip(); }

private:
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
    void FollowSelection(int x);
    void BeginSelection(int x, int y);
    void FinishSelection(int x);
    void HandOverSelection(int x);
    void OpenPopupMenu(int x, int y);
    // The source commands of the popup menu (open, play, empty, select all, select a range),
    // each on popup_row.
    void RunSourceCommand(UINT command);
    void OpenSource();
    // 場所を変更: another file for a filled or missing row; its clips stay when the file has the
    // row's channels and rate, and otherwise go only after the user agrees.
    void RelocateSource();
    // Asks (Yes / No, No the default) before the popup row's clips go; true without asking when no
    // clip uses the row.
    bool ClipsMayGo(std::string (*question)(int32_t clips));
    void EmptyRow();
    void SelectWholeSource();
    void SelectRange();
    void PlaySource();
    void ClearSelectionOn(int32_t row);
    void ShowNewLength();

    // A row past the slots (any row beyond the int32 range is one) is drawn empty.
    void DrawRow(HDC dc, HFONT font, int64_t row, int top, const RECT& client);
    void DrawSelectionMark(HDC dc, const RECT& client);
    bool SelectionSpan(int* xs, int* xe) const;

    OFF_SCREEN_PICTURE picture;
    ROW_TIP row_tip;
    int wheel_rest[2] = {0, 0};  // the turn short of a notch, vertical and sideways
    bool active = false;
    HWND output_window = nullptr;
    int32_t popup_row = -1;
    VIEW_SCALE view;
    bool selecting = false;
    int32_t drag_row = 0;
    int32_t anchor_x = 0;
    int32_t end_x = 0;
    RECT drag_client{};
};
