#pragma once
#include <memory>
#include <string>
// The main window: the middle child of the frame. It holds the output window above and the input
// window below, with a 4-pixel divider strip between them that the user drags; it routes the
// pane commands, carries out the project commands (new, open, save, save as), keeps the frame's
// title and asks before a modified project is discarded. The project path and the modified flag
// it works with are program-wide (g_program).
#include <cstdint>
#include <string>

#include "app/app_recovery.h"
#include "model/overview_loader.h"
#include "platform/windows.h"
#include "ui/CLWnd.h"

class CLWindow1;
class CLWindow2;
class RECOVERY_STORE;

class CLMainWindow : public CLWnd {
public:
    // Creates the window as a visible child of `frame` at (0, 0), 100 x 100 (the frame lays it out),
    // reads the divider from "div", titles the frame "Sonabind", creates the output window and
    // then the input window, introduces them to each other and makes the output window the
    // active pane with the keyboard focus.
    explicit CLMainWindow(HWND frame);
    // Deletes the output window object (which writes "mg1"), then the input window object ("mg2").
    ~CLMainWindow() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The panes; null only when they could not be made.
    CLWindow1* Output() const { return output; }
    CLWindow2* Input() const { return input; }

    // The output pane's share of the client height, in percent. A drag may leave it outside
    // 1 .. 99 (down to 0); the limit applies only when "div" is read.
    int32_t Divider() const { return divider; }
    bool IsDragging() const { return dragging; }
    // The y of the line drawn during a drag (client coordinates, kept within 12 .. H - 12).
    int32_t DragLine() const { return drag_line; }

    // Places the output pane at (0, 0) with height trunc(H x divider / 100) and the input pane
    // 4 pixels below it down to the bottom, both the full client width.
    void LayoutPanes();
    // The class's face where no pane is about to paint over it.
    void EraseAroundPanes(HDC dc);

    // Keeps path as the project path (null: none) and titles the frame (ShowTitle).
    void SetProjectTitle(const char* path);
    // Titles the frame "<path> - Sonabind", or "Sonabind" for a project never saved, with a
    // leading "*" while the project is modified; nothing when the title already says so. Run
    // after every message (UpdateMenus), so it follows the modified flag wherever that changes.
    void ShowTitle();

    // True when the project may be discarded: always when "change" is 0 or nothing is modified;
    // otherwise the user is asked Yes / No / Cancel. Yes saves under a newly chosen name (also
    // for a titled project) and is true only when that save succeeded; Cancel is false.
    bool ConfirmDiscard();

    // The project commands. Each clears the modified flag when it succeeds. A save or open that
    // fails is reported to the user in a message box naming the file and the reason, and leaves
    // the project, its path, the title and the modified flag as they were.
    void NewProject();
    void OpenProject();
    // Opens the project at path as the open command does after its chooser, without asking
    // first; a file that cannot be read is reported and leaves the project as it was. Sources
    // whose files are missing or unreadable are listed in a message box once it has opened.
    void OpenProjectFile(const std::string& path);
    void SaveProject();
    // True when the project was written to a newly chosen file.
    bool SaveProjectAs();
    // The recent-projects item of that index: a project that is no longer there is said so and
    // taken off the list; any other is opened as the open command opens it, after the discard
    // question.
    void OpenRecentProject(int index);

    // At start-up: offers each recovery copy left by a program no longer running, newest first:
    // Yes opens it, modified and titled with the project it belongs to (and offers no more); No
    // keeps it for a later start; 破棄 deletes it. A copy that cannot be read is said so and kept.
    // True when one was opened.
    bool OfferRecovery();
    // An autosave tick, as the window's one-second timer gives it: an end signal noted since the
    // last one ends the program (EndBySignal); otherwise the copy of a modified project is written
    // when it is due, and that of a project no longer modified is removed.
    void AutosaveTick();

    // Both panes recompute their extents and scroll ranges and repaint (after a reset, a load or
    // the settings dialog). Nothing unless both panes exist.
    void RefreshPanes();

    // The panes grey or check the frame menu's items they own (input first, then output); then
    // the edit menu names the steps undo and redo would take, greyed when there is none.
    void UpdateMenus(UINT message);

    // Undo (redo) of the last step, both panes repainted. Nothing while a drag of either pane
    // holds its clip or row, or when there is no step.
    void StepBack(bool redo);

private:
    void SetActivePane(WPARAM which);
    // Sends a pane's command on to that pane unchanged.
    void RouteCommand(WPARAM wParam, LPARAM lParam);
    void BeginDrag(int y);
    void FollowDrag(int y);
    void EndDrag();
    // Draws the drag line at y brought into 12 .. H - 12 and keeps that y as the drag line.
    // Drawn with the not-xor mix, so drawing the same line again erases it.
    void DrawDragLine(int y);
    void ReportFailure(const char* path, bool save, int error);
    // The project at path goes to the top of the recent list (kept in the settings file) and the
    // file menu shows the list again.
    void NoteRecentProject(const std::string& path);
    // Reads the project file at path into the project and the views and shows it; false, with
    // nothing changed, when it cannot be read. Title, flag and history are the caller's.
    bool TakeProjectFile(const std::string& path);
    // The message box that lists the sources that cannot be read, when there are any.
    void ReportMissingSources();
    bool WriteRecoveryCopy();
    void RemoveRecoveryCopy();
    // SIGTERM or SIGHUP: the copy of a modified project written at once, then the frame closed
    // without the discard question (the copy keeps the changes for the next start).
    void EndBySignal();
    void UpdateEditMenu();
    // Installs the overviews read so far, repaints the panes and shows how far the reading is.
    void TakeOverviews();
    void ShowOverviewProgress();

    CLWindow1* output = nullptr;
    CLWindow2* input = nullptr;
    int32_t divider = 50;
    bool dragging = false;
    int32_t drag_line = 0;
    // The edit menu's texts as last set, so that the menu is touched only when they change.
    std::string undo_text;
    std::string redo_text;
    std::string shown_title;
    std::unique_ptr<OVERVIEW_LOADER> overviews;
    bool overview_progress_shown = false;
    std::unique_ptr<RECOVERY_STORE> recovery;
    AUTOSAVE_CLOCK autosave;
    bool ending_by_signal = false;
    bool offering_recovery = false;
};
