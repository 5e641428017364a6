/*
 * Stacks the output pane over the input pane with a draggable divider between them, and carries
 * out the project commands. WndProc keeps new, open, save, undo and redo for itself, gives play
 * commands to the player and routes the other known ones to the pane they belong to. The
 * arrangement lives in g_track_data, its undo steps in g_history, and the path and modified flag
 * in g_program; loading or clearing a project has to bring all three into line before the panes
 * are used again. Overviews are read in the background and installed when a posted message
 * arrives.
 */
#include "app/CLMainWindow.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/app_play.h"
#include "app/app_project_failure.h"
#include "app/app_recent.h"
#include "app/edit_step.h"
#include "app/program_globals.h"
#include "model/peak_cache.h"
#include "model/view_scale.h"
#include "project/project_file.h"
#include "project/recovery_store.h"
#include "project/source_search.h"
#include "resources/resource_ids.h"
#include "ui/message_loop.h"
#include "ui/ui_helpers.h"
#include "views/CLWindow1.h"
#include "views/CLWindow2.h"
#include "views/view_common.h"

namespace {

constexpr char PRODUCT_NAME[] = "Sonabind";
constexpr DWORD MAIN_STYLE = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
constexpr int INITIAL_SIZE = 100;

// Pixels left bare between the panes. The panes cover the rest, so this strip is where a press
// reaches the main window and starts a drag.
constexpr int DIVIDER_STRIP = 4;
// Closest the drag line may come to the top or bottom edge, so neither pane is dragged away
// entirely in a window of ordinary height.
constexpr int DRAG_LINE_MARGIN = 12;
constexpr int DRAG_PEN_WIDTH = 4;
// Percentage taken when a drag ends in a window of height 0, where the share cannot be worked out.
constexpr int32_t DIVIDER_FALLBACK = 50;

// WM_USER's wParam from the panes: which one became active.
constexpr WPARAM ACTIVE_OUTPUT_PANE = 1;
constexpr WPARAM ACTIVE_INPUT_PANE = 2;

constexpr char PROJECT_FILTER[] = "Sonabindﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ (*.sbp)|*.sbp|";
constexpr char PROJECT_EXTENSION[] = "sbp";
// Posted by the overview readers: overviews are ready to install.
constexpr UINT MSG_OVERVIEWS_READY = WM_USER + 40;
constexpr int OVERVIEW_READERS = 2;
constexpr char OVERVIEW_PROGRESS[] = "波形を読み込み中 %d/%d";

// What of r lies outside cut, as up to four rectangles.
void AddOutside(const RECT& r, const RECT& cut, std::vector<RECT>* out)
{
    // The top and bottom pieces take the full width and the side pieces only the rows between, so
    // no two overlap. Cutting (20,30)-(60,70) out of (0,0)-(100,100) leaves (0,0)-(100,30),
    // (0,70)-(100,100), (0,30)-(20,70) and (60,30)-(100,70). A cut that covers r leaves nothing.
    const RECT in{std::max(r.left, cut.left), std::max(r.top, cut.top), std::min(r.right, cut.right),
                  std::min(r.bottom, cut.bottom)};
    // No common area, which includes an empty cut: r stays whole.
    if (in.left >= in.right || in.top >= in.bottom) {
        out->push_back(r);
        return;
    }
    if (r.top < in.top) out->push_back(RECT{r.left, r.top, r.right, in.top});
    if (in.bottom < r.bottom) out->push_back(RECT{r.left, in.bottom, r.right, r.bottom});
    if (r.left < in.left) out->push_back(RECT{r.left, in.top, in.left, in.bottom});
    if (in.right < r.right) out->push_back(RECT{in.right, in.top, r.right, in.bottom});
}

constexpr char RELINK_QUESTION[] = "見つかったﾌｧｲﾙで置き換えますか？";
constexpr char DISCARD_QUESTION[] = "ﾌﾟﾛｼﾞｪｸﾄは変更されています。\n\n変更を保存しますか？";

// The frame refreshes its menus after every message it gets, the edit menu among them; a step
// made in a pane ends without one.
void RefreshFrameMenus() { PostMessageA(FrameWindow(), WM_NULL, 0, 0); }

// RouteCommand asks only this test and sends everything else to the output pane, so a new input
// command must be listed here to reach the right one.
bool IsInputCommand(UINT command)
{
    switch (command) {
    case ID_SOURCE_OPEN:
    case ID_SOURCE_RELOCATE:
    case ID_SOURCE_PLAY:
    case ID_SOURCE_DELETE:
    case ID_SOURCE_SELECT_ALL:
    case ID_VIEW_INPUT_SHOW_ALL:
    case ID_VIEW_INPUT_ZOOM_OUT:
    case ID_VIEW_INPUT_ZOOM_IN:
    case ID_SOURCE_SELECT_RANGE: return true;
    default: return false;
    }
}

bool IsOutputCommand(UINT command)
{
    if (command >= static_cast<UINT>(CLIP_EDIT_FIRST) && command <= static_cast<UINT>(CLIP_EDIT_LAST)) return true;
    switch (command) {
    case ID_FILE_OUTPUT:
    case ID_CLIP_VOLUME:
    case ID_CLIP_DELETE:
    case ID_TRACK_VOLUME:
    case ID_VIEW_OUTPUT_ZOOM_IN:
    case ID_MASTER_VOLUME:
    case ID_VIEW_OUTPUT_SHOW_ALL:
    case ID_VIEW_OUTPUT_ZOOM_OUT:
    case ID_CLIP_REPEAT:
    case ID_CLIP_COPY_MOVE:
    case ID_TRACK_CLEAR:
    case ID_TRACK_SHIFT:
    case ID_ALL_SHIFT: return true;
    default: return false;
    }
}

}  // namespace

CLMainWindow::CLMainWindow(HWND frame)
    : CLWnd(frame, CHILD_WINDOW_CLASS, false, "", 0, 0, INITIAL_SIZE, INITIAL_SIZE, MAIN_STYLE, nullptr, nullptr, 0)
{
    // Read before the window test, so the member has a value even when the window could not be
    // made.
    divider = ReadDividerPercent(g_program.settings_path);
    dragging = false;
    SetProjectTitle(nullptr);
    if (!window) return;
    // Long sources must not hold the window: their overviews are read beside it.
    overviews = std::make_unique<OVERVIEW_LOADER>(OVERVIEW_READERS, g_overview_read);
    // The callback holds the window handle rather than this object, and only posts. The track data
    // is therefore touched later, in TakeOverviews, when the window handles the message.
    const HWND self = window;
    overviews->SetNotify([self] { PostMessageA(self, MSG_OVERVIEWS_READY, 0, 0); });
    // True waveforms: each source's peak summary, kept on disk for the next time.
    overviews->SetPeaks(std::make_shared<PEAK_CACHE>(DefaultPeakCacheFolder()), true);
    // The loader's global pointer and the defer flag belong together. Both are set before the
    // panes are made, since the panes already add tracks and slots, and the destructor takes both
    // back.
    g_overview_loader = overviews.get();
    g_track_data.defer_overviews = true;
    output = new CLWindow1(window);
    input = new CLWindow2(window);
    // Each pane needs the other's window, so the links are made once both exist.
    output->SetInputWindow(input->Window());
    input->SetOutputWindow(output->Window());
    output->SetActive(true);
    SetFocus(output->Window());
    // The panes have added their tracks and slots: this is the arrangement nothing has changed.
    g_history.Reset(g_track_data);
    SyncModifiedFlag();
    g_step_listener = RefreshFrameMenus;
    ShowRecentProjects(GetMenu(FrameWindow()), ReadRecentProjects(g_program.settings_path));
    recovery = std::make_unique<RECOVERY_STORE>(UserRecoveryFolder());
    SetTimer(window, AUTOSAVE_TIMER_ID, AUTOSAVE_TICK_MS, nullptr);
}

CLMainWindow::~CLMainWindow()
{
    // Taken back first, so that no edit step asks for a menu refresh while the parts are being
    // deleted.
    g_step_listener = nullptr;
    // A clean end discards the changes the user chose not to save; an end signal keeps them.
    if (recovery && !(ending_by_signal && g_program.modified)) recovery->Remove();
    recovery.reset();
    // The notification, the global pointer and the flag are withdrawn before the loader goes, so
    // nothing is left pointing at it when the panes are deleted.
    if (overviews) {
        overviews->SetNotify(nullptr);
        g_overview_loader = nullptr;
        g_track_data.defer_overviews = false;
        overviews.reset();
    }
    delete output;
    output = nullptr;
    delete input;
    input = nullptr;
}

LRESULT CLMainWindow::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    switch (message) {
    case WM_DESTROY:
        // The play is stopped and the divider stored before the base class deals with the end of
        // the window.
        StopPlay(this);
        WriteDividerPercent(g_program.settings_path, divider);
        result = CLWnd::WndProc(message, wParam, lParam);
        break;
    case WM_SIZE:
        result = CLWnd::WndProc(message, wParam, lParam);
        LayoutPanes();
        break;
    case WM_ERASEBKGND:
        EraseAroundPanes(reinterpret_cast<HDC>(wParam));
        // Tells the system that the background has been dealt with, so it does not erase it again.
        result = 1;
        break;
    case WM_KEYDOWN:
        result = CLWnd::WndProc(message, wParam, lParam);
        // Every key that reaches the main window is the output window's (the Delete key).
        if (output) SendMessageA(output->Window(), WM_KEYDOWN, wParam, lParam);
        break;
    case WM_LBUTTONDOWN:
        result = CLWnd::WndProc(message, wParam, lParam);
        // The signed macro matters during a drag: with the mouse captured, the pointer can be
        // above the window and y negative.
        BeginDrag(GET_Y_LPARAM(lParam));
        break;
    case WM_MOUSEMOVE:
        result = CLWnd::WndProc(message, wParam, lParam);
        FollowDrag(GET_Y_LPARAM(lParam));
        SetCursor(LoadCursorA(nullptr, IDC_SIZENS));
        break;
    case WM_LBUTTONUP:
        // The drag ends before the base handling, so the panes already have their new sizes by
        // then.
        EndDrag();
        result = CLWnd::WndProc(message, wParam, lParam);
        break;
    case WM_USER:
        SetActivePane(wParam);
        result = 0;
        break;
    case MSG_OVERVIEWS_READY:
        TakeOverviews();
        result = 0;
        break;
    case WM_TIMER:
        if (wParam == AUTOSAVE_TIMER_ID) AutosaveTick();
        result = 0;
        break;
    case WM_COMMAND:
        // A render, an open and a new project begin by stopping the play.
        if (LOWORD(wParam) == ID_FILE_NEW || LOWORD(wParam) == ID_FILE_OPEN || LOWORD(wParam) == ID_FILE_OUTPUT ||
            (LOWORD(wParam) >= ID_FILE_RECENT_FIRST && LOWORD(wParam) <= ID_FILE_RECENT_LAST))
            StopPlay(this);
        // The break leaves the outer switch, not the function, so the menus are still updated
        // after a play command.
        if (IsPlayCommand(LOWORD(wParam))) {
            RunPlayCommand(this, LOWORD(wParam));
            break;
        }
        switch (LOWORD(wParam)) {
        case ID_FILE_NEW: NewProject(); break;
        case ID_FILE_OPEN: OpenProject(); break;
        case ID_FILE_SAVE: SaveProject(); break;
        case ID_FILE_SAVE_AS: SaveProjectAs(); break;
        case ID_EDIT_UNDO: StepBack(false); break;
        case ID_EDIT_REDO: StepBack(true); break;
        default:
            if (LOWORD(wParam) >= ID_FILE_RECENT_FIRST && LOWORD(wParam) <= ID_FILE_RECENT_LAST) {
                // The commands are consecutive, so the distance from the first one is the position
                // in the list, starting at 0.
                OpenRecentProject(LOWORD(wParam) - ID_FILE_RECENT_FIRST);
                break;
            }
            // Only listed commands may go on to RouteCommand, which would give any other number to
            // the output pane.
            if (IsInputCommand(LOWORD(wParam)) || IsOutputCommand(LOWORD(wParam))) {
                RouteCommand(wParam, lParam);
                // The clips of a row that changed its file draw from the new one.
                if (LOWORD(wParam) == ID_SOURCE_RELOCATE) RefreshPanes();
                break;
            }
            result = CLWnd::WndProc(message, wParam, lParam);
            break;
        }
        break;
    default:
        result = CLWnd::WndProc(message, wParam, lParam);
        break;
    }
    if (message != WM_CREATE && alive) UpdateMenus(message);
    return result;
}

// The command is sent rather than posted, so the pane has finished with it on return. The repaint
// after ID_SOURCE_RELOCATE counts on that.
void CLMainWindow::RouteCommand(WPARAM wParam, LPARAM lParam)
{
    if (IsInputCommand(LOWORD(wParam))) {
        if (input) SendMessageA(input->Window(), WM_COMMAND, wParam, lParam);
    } else if (output) {
        SendMessageA(output->Window(), WM_COMMAND, wParam, lParam);
    }
}

void CLMainWindow::LayoutPanes()
{
    if (!output || !input) return;
    RECT client{};
    GetClientRect(window, &client);
    // The client rectangle starts at 0,0. A height of 504 and a divider of 50 give an output pane
    // of 252 pixels; the input pane starts at 256, past the strip, and gets the remaining 248.
    const int width = client.right;
    const int height = client.bottom;
    // A drag in a main window lower than the two margins can leave a negative share; a pane is
    // then simply 0 pixels high.
    const int upper = std::max(0, height * divider / 100);
    MoveWindow(output->Window(), 0, 0, width, upper, TRUE);
    MoveWindow(input->Window(), 0, upper + DIVIDER_STRIP, width, std::max(0, height - upper - DIVIDER_STRIP), TRUE);
}

void CLMainWindow::EraseAroundPanes(HDC dc)
{
    RECT client{};
    GetClientRect(window, &client);
    // Starts as the whole client area; each pane about to repaint itself is cut out of it, and
    // what is left gets the face colour.
    std::vector<RECT> rest{client};
    // A pane about to paint covers its whole window itself (frame and client), so the face
    // under it would be painted over at once; one with nothing to paint keeps what it shows.
    const std::pair<HWND, bool> panes[] = {{output ? output->Window() : nullptr, output && output->HasPicture()},
                                           {input ? input->Window() : nullptr, input && input->HasPicture()}};
    for (const auto& [pane, paints_whole] : panes) {
        RECT pending{};
        // FALSE asks for the pending area without erasing the pane's background as a side effect.
        if (!pane || !paints_whole || !IsWindowVisible(pane) || !GetUpdateRect(pane, &pending, FALSE)) continue;
        RECT box{};
        GetWindowRect(pane, &box);
        // GetWindowRect answers in screen coordinates, while the remaining rectangles and the
        // device context use those of this window's client area.
        POINT corners[2] = {{box.left, box.top}, {box.right, box.bottom}};
        ScreenToClient(window, &corners[0]);
        ScreenToClient(window, &corners[1]);
        // Gathered in a second list, because adding to the one being walked would invalidate the
        // loop.
        std::vector<RECT> next;
        for (const RECT& r : rest) AddOutside(r, RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y}, &next);
        rest.swap(next);
    }
    // A system colour index plus one stands in for a brush handle in FillRect. It is not a real
    // object, so there is nothing to delete.
    HBRUSH face = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
    for (const RECT& r : rest) FillRect(dc, &r, face);
}

void CLMainWindow::SetActivePane(WPARAM which)
{
    if (!output || !input) return;
    // Both are switched off first, so at most one pane is active afterwards. A value that names
    // neither leaves both inactive.
    output->SetActive(false);
    input->SetActive(false);
    if (which == ACTIVE_OUTPUT_PANE) output->SetActive(true);
    if (which == ACTIVE_INPUT_PANE) input->SetActive(true);
    output->RepaintTracks();
    input->RepaintSources();
}

void CLMainWindow::UpdateMenus(UINT message)
{
    // Every edit sets the modified flag somewhere in the panes or the dialogs; after each message
    // the title catches up with it.
    ShowTitle();
    if (input) input->UpdateZoomMenu(message);
    if (output) output->UpdateZoomMenu(message);
    if (message != WM_DESTROY) UpdateEditMenu();
}

// Runs after nearly every message, so it compares with the text it last set and touches the menu
// only on a change. An item reads head, then ": " and the step's label if there is one, then the
// key; without a label it is greyed.
void CLMainWindow::UpdateEditMenu()
{
    HMENU menu = GetMenu(FrameWindow());
    if (!menu) return;
    const struct {
        UINT id;
        const char* head;
        const char* key;
        std::string label;
        std::string* shown;
    } items[] = {
        {ID_EDIT_UNDO, "元に戻す(&U)", "\tCtrl+Z", g_history.UndoLabel(), &undo_text},
        {ID_EDIT_REDO, "やり直し(&R)", "\tCtrl+Y", g_history.RedoLabel(), &redo_text},
    };
    for (const auto& item : items) {
        std::string text = item.head;
        if (!item.label.empty()) text += ": " + item.label;
        text += item.key;
        const UINT state = item.label.empty() ? MF_GRAYED : MF_ENABLED;
        // MF_ENABLED is 0, so masking the current state with MF_GRAYED gives a value that compares
        // directly with the wanted one.
        if (text == *item.shown && (GetMenuState(menu, item.id, MF_BYCOMMAND) & MF_GRAYED) == state) continue;
        // The text is remembered only when the change succeeded, so a failed one is tried again
        // after the next message.
        if (ModifyMenuA(menu, item.id, MF_BYCOMMAND | MF_STRING | state, item.id, text.c_str())) *item.shown = text;
    }
}

void CLMainWindow::StepBack(bool redo)
{
    // A step taken in the middle of a drag or a selection would change the arrangement that the
    // gesture is working on.
    if (!output || !input || output->Drag().dragging || input->IsSelecting()) return;
    const bool done = redo ? g_history.Redo(&g_track_data) : g_history.Undo(&g_track_data);
    if (!done) return;
    SyncModifiedFlag();
    RefreshPanes();
}

void CLMainWindow::TakeOverviews()
{
    if (!overviews || !output || !input) return;
    if (!overviews->Install(&g_track_data).empty()) {
        output->RepaintTracks();
        input->RepaintSources();
    }
    // Shown even when nothing was installed, because the batch may have ended and its text must
    // then go.
    ShowOverviewProgress();
}

void CLMainWindow::ShowOverviewProgress()
{
    // The status bar is cleared once, when a batch that showed progress has ended. Without
    // overview_progress_shown, each later call with an idle loader would wipe whatever other text
    // stands there.
    if (!overviews) return;
    if (overviews->Busy()) {
        char text[64];
        std::snprintf(text, sizeof text, OVERVIEW_PROGRESS, static_cast<int>(overviews->BatchDone()),
                      static_cast<int>(overviews->BatchTotal()));
        SendMessageA(FrameWindow(), WM_USER, 0, reinterpret_cast<LPARAM>(text));
        overview_progress_shown = true;
    } else if (overview_progress_shown) {
        SendMessageA(FrameWindow(), WM_USER, 0, reinterpret_cast<LPARAM>(""));
        overview_progress_shown = false;
    }
}

void CLMainWindow::RefreshPanes()
{
    if (!output || !input) return;
    // Requested before the progress is shown, so the count includes the new requests. Lengths are
    // then updated ahead of the scroll ranges, and each pane repaints last, when its figures are
    // current.
    RequestMissingOverviews();
    ShowOverviewProgress();
    output->UpdateLengthMs();
    output->UpdateScrollRanges();
    output->RepaintTracks();
    input->UpdateLengthMs();
    input->UpdateScrollRanges();
    input->RepaintSources();
}

// ---- Divider drag ----

void CLMainWindow::DrawDragLine(int y)
{
    // Draws by inverting the pixels, so a second call at the same height removes the line. In a
    // window 300 high, 295 becomes 288 and 5 becomes 12. The bottom limit is tested first: in a
    // window only 8 high, 0 becomes -4.
    RECT client{};
    GetClientRect(window, &client);
    const int height = client.bottom;
    if (y > height - DRAG_LINE_MARGIN)
        y = height - DRAG_LINE_MARGIN;
    else if (y < DRAG_LINE_MARGIN)
        y = DRAG_LINE_MARGIN;
    // Keeps the limited height, not the one asked for, since the erasing call has to hit exactly
    // the same pixels.
    drag_line = y;

    // The window has neither a border nor WS_CLIPCHILDREN, so window and client coordinates agree
    // and the line shows across the panes.
    HDC dc = GetWindowDC(window);
    if (!dc) return;
    HPEN pen = CreatePen(PS_SOLID, DRAG_PEN_WIDTH, RGB(0, 0, 0));
    HGDIOBJ old_pen = SelectObject(dc, pen);
    // With a black pen this mode inverts what is underneath, which is what makes the line
    // removable.
    SetROP2(dc, R2_NOTXORPEN);
    MoveToEx(dc, 0, y, nullptr);
    LineTo(dc, client.right, y);
    SetROP2(dc, R2_COPYPEN);
    // The pen must be out of the device context before it is deleted.
    SelectObject(dc, old_pen);
    DeleteObject(pen);
    ReleaseDC(window, dc);
}

void CLMainWindow::BeginDrag(int y)
{
    if (dragging) return;
    dragging = true;
    // With the capture, moves and the release arrive here even when the pointer is over a pane or
    // outside the window.
    SetCapture(window);
    DrawDragLine(y);
}

void CLMainWindow::FollowDrag(int y)
{
    if (!dragging) return;
    // The first call removes the old line and the second draws the new one. Nothing else may draw
    // there in between, or the inversion would leave traces.
    DrawDragLine(drag_line);
    DrawDragLine(y);
}

void CLMainWindow::EndDrag()
{
    if (!dragging) return;
    DrawDragLine(drag_line);
    RECT client{};
    GetClientRect(window, &client);
    // Stored as a whole percentage, so the divider keeps its share when the window changes size. A
    // line at 150 in a height of 500 gives 30; one at 100 in 300 gives 33, which LayoutPanes turns
    // into 99 pixels.
    divider = client.bottom > 0 ? drag_line * 100 / client.bottom : DIVIDER_FALLBACK;
    dragging = false;
    ReleaseCapture();
    LayoutPanes();
}

// ---- Title and project commands ----

void CLMainWindow::SetProjectTitle(const char* path)
{
    // Taken before the path is emptied: the caller may hand over the project path itself.
    const std::string kept = path ? path : "";
    g_program.project_path = kept;
    // Emptying the remembered title makes ShowTitle set the window text even if it would read the
    // same.
    shown_title.clear();
    ShowTitle();
}

// A changed project reads "*PATH - Sonabind" and an unchanged untitled one just "Sonabind". The
// comparison keeps the frame's text from being set after every message.
void CLMainWindow::ShowTitle()
{
    std::string title = g_program.project_path.empty() ? std::string(PRODUCT_NAME)
                                                       : g_program.project_path + " - " + PRODUCT_NAME;
    if (g_program.modified) title = "*" + title;
    if (title == shown_title) return;
    shown_title = title;
    SetWindowTextA(FrameWindow(), title.c_str());
}

// Returns true when the caller may drop the current arrangement. No question is asked when nothing
// has changed, when the setting turns it off or when a signal ends the program. "No" gives true,
// "Cancel" false, and "Yes" depends on whether the save went through.
bool CLMainWindow::ConfirmDiscard()
{
    if (ending_by_signal || !ReadConfirmChange(g_program) || !g_program.modified) return true;
    const int answer = MessageBoxA(FrameWindow(), DISCARD_QUESTION, PRODUCT_NAME, MB_YESNOCANCEL | MB_ICONWARNING);
    if (answer == IDCANCEL) return false;
    // Even a titled project goes through the chooser, so cancelling it cancels the discard.
    if (answer == IDYES) return SaveProjectAs();
    return true;
}

void CLMainWindow::NewProject()
{
    if (!output || !input || !ConfirmDiscard()) return;
    g_program.modified = false;
    g_program.untitled_output.clear();
    // The slots and tracks themselves stay; only their contents are emptied.
    const int32_t slots = g_track_data.source_count();
    for (int32_t slot = 0; slot < slots; ++slot) (void)g_track_data.FillSource(slot, nullptr);
    for (TRACK_ENTRY& track : g_track_data.tracks) {
        // Swapping with an empty vector also gives back the memory, which clear() would keep.
        std::vector<CLIP_ENTRY>().swap(track.clips);
        // A volume kept from the last song would make a track of the new one quieter unseen.
        track.volume[0] = 1.0;
        track.volume[1] = 1.0;
        track.volume[2] = 0.0;
        track.swap = 0;
        track.mute = 0;
    }
    // The old selection would point at clips and sources that are no longer there.
    g_track_data.sel_track = -1;
    g_track_data.sel_source = -1;
    g_track_data.master_volume[0] = 1.0;
    g_track_data.master_volume[1] = 1.0;
    g_track_data.master_volume[2] = 0.0;
    ResetViewScale(output->View());
    ResetViewScale(input->View());
    // Comes after all the clearing, so the empty arrangement is the starting point and undo cannot
    // bring the last project back.
    g_history.Reset(g_track_data);
    // The last project's overviews must not hold up this one's.
    if (overviews) overviews->Clear();
    RefreshPanes();
    SetProjectTitle(nullptr);
    RemoveRecoveryCopy();
}

void CLMainWindow::OpenProject()
{
    if (!output || !input || !ConfirmDiscard()) return;
    std::string path;
    // Cancelling the chooser leaves the current project as it was, even though the question about
    // discarding has been answered.
    if (!ChooseOpenFile(FrameWindow(), PROJECT_FILTER, PROJECT_EXTENSION, &path)) return;
    OpenProjectFile(path);
}

// Does not ask about unsaved changes: a caller must have had ConfirmDiscard agree first, as
// OpenProject and OpenRecentProject do.
void CLMainWindow::OpenProjectFile(const std::string& path)
{
    if (!output || !input) return;
    // On failure the title, the modified flag and the recent list stay as they are, since the
    // steps below are skipped.
    if (!TakeProjectFile(path)) {
        ReportFailure(path.c_str(), false, 0);
        return;
    }
    g_history.Reset(g_track_data);
    g_program.modified = false;
    g_program.untitled_output.clear();
    SetProjectTitle(path.c_str());
    NoteRecentProject(path);
    RemoveRecoveryCopy();
    // Has to come last: the search for moved files uses the path that SetProjectTitle stored, and
    // relinking is an edit step that must follow the history reset and the clearing of the flag.
    ReportMissingSources();
}

// Loads the file and prepares the panes, but leaves the title, the modified flag, the recent list
// and the recovery copy to the caller.
bool CLMainWindow::TakeProjectFile(const std::string& path)
{
    if (!output || !input) return false;
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    const bool read = ReadProject(path.c_str(), &g_track_data, output->View(), input->View());
    if (read) {
        // The zoom is repaired before the lengths are updated, and the positions are fitted last,
        // against the row counts of the new project.
        RepairStoredZoom(output->View());
        RepairStoredZoom(input->View());
        output->UpdateLengthMs();
        input->UpdateLengthMs();
        FitStoredPosition(output->View(), g_track_data.track_count());
        FitStoredPosition(input->View(), g_track_data.source_count());
        g_history.Reset(g_track_data);
        g_program.untitled_output.clear();
        // Must precede RefreshPanes, which requests the new project's overviews; clearing
        // afterwards would drop those requests.
        if (overviews) overviews->Clear();
        RefreshPanes();
    }
    SetCursor(previous);
    return read;
}

void CLMainWindow::ReportMissingSources()
{
    // Opened all the same; the user learns which sources will be silent.
    const std::string missing = UnreadableSourcesMessage(g_track_data);
    if (missing.empty()) return;
    const std::vector<SOURCE_MOVE> moves = FindMovedSources(g_track_data, g_program.project_path);
    if (moves.empty()) {
        MessageBoxA(FrameWindow(), missing.c_str(), PRODUCT_NAME, MB_OK | MB_ICONWARNING);
        return;
    }
    // Limits the height of the message box. With 13 files found, 10 are named and the last line
    // reads "... and 3 more".
    constexpr size_t NAMED = 10;
    std::string text = missing + "\n\n" + RELINK_QUESTION + "\n";
    for (size_t i = 0; i < moves.size() && i < NAMED; ++i) text += "\n" + moves[i].to;
    if (moves.size() > NAMED) text += "\n... and " + std::to_string(moves.size() - NAMED) + " more";
    if (MessageBoxA(FrameWindow(), text.c_str(), PRODUCT_NAME, MB_YESNO | MB_ICONWARNING) != IDYES) return;
    {
        // One step covers all the replacements, so a single undo takes them back together. The
        // block closes it before the panes are refreshed.
        EDIT_STEP step(STEP_SOURCE_RELINK);
        for (const SOURCE_MOVE& move : moves) (void)g_track_data.FillSource(move.slot, move.to.c_str());
    }
    RefreshPanes();
}

void CLMainWindow::SaveProject()
{
    if (g_program.project_path.empty()) {
        SaveProjectAs();
        return;
    }
    if (!output || !input) return;
    // A copy: the report below must not depend on the state it reports about.
    const std::string path = g_program.project_path;
    // Cleared first, so that a failure which sets no error number is not explained by one left
    // from an earlier call.
    errno = 0;
    if (WriteProject(path.c_str(), g_track_data, *output->View(), *input->View())) {
        // The history has to know which state is on disk, and so is told together with the
        // clearing of the flag.
        g_history.MarkSaved();
        g_program.modified = false;
        ShowTitle();
        NoteRecentProject(path);
        RemoveRecoveryCopy();
        return;
    }
    ReportFailure(path.c_str(), true, errno);
}

// Returns true only when the file has been written; ConfirmDiscard relies on this before letting
// changes go. The project takes the new path after the write, so a failed save keeps the old one.
bool CLMainWindow::SaveProjectAs()
{
    if (!output || !input) return false;
    std::string path;
    if (!ChooseSaveFile(FrameWindow(), PROJECT_FILTER, PROJECT_EXTENSION, &path)) return false;
    errno = 0;
    if (!WriteProject(path.c_str(), g_track_data, *output->View(), *input->View())) {
        ReportFailure(path.c_str(), true, errno);
        return false;
    }
    g_history.MarkSaved();
    g_program.modified = false;
    SetProjectTitle(path.c_str());
    NoteRecentProject(path);
    RemoveRecoveryCopy();
    return true;
}

void CLMainWindow::NoteRecentProject(const std::string& path)
{
    // The list is read afresh from the settings rather than kept in memory, and the same result
    // goes to both the file and the menu.
    const std::vector<std::string> list = WithRecentProject(ReadRecentProjects(g_program.settings_path), path);
    WriteRecentProjects(g_program.settings_path, list);
    ShowRecentProjects(GetMenu(FrameWindow()), list);
}

void CLMainWindow::OpenRecentProject(int index)
{
    if (!output || !input || index < 0) return;
    std::vector<std::string> list = ReadRecentProjects(g_program.settings_path);
    // The menu may offer more entries than the settings now hold, so the index is checked against
    // the list just read.
    if (static_cast<size_t>(index) >= list.size()) return;
    const std::string path = list[static_cast<size_t>(index)];
    struct stat info;
    // Only a file that does not exist is taken off the list. Any other error, such as a refused
    // permission, goes on to the open, which reports its reason and leaves the entry.
    if (stat(path.c_str(), &info) != 0 && errno == ENOENT) {
        const std::string text = "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙが見つかりません。一覧から削除します。\n\n" + path;
        MessageBoxA(FrameWindow(), text.c_str(), PRODUCT_NAME, MB_OK | MB_ICONEXCLAMATION);
        // Read again, because the list may have changed while the message box was open.
        list = WithoutRecentProject(ReadRecentProjects(g_program.settings_path), path);
        WriteRecentProjects(g_program.settings_path, list);
        ShowRecentProjects(GetMenu(FrameWindow()), list);
        return;
    }
    // Asked only once the file is known not to be missing, so nobody has to decide about their
    // changes for an entry that leads nowhere.
    if (!ConfirmDiscard()) return;
    OpenProjectFile(path);
}

void CLMainWindow::ReportFailure(const char* path, bool save, int error)
{
    // The error number counts only for a save. For an open the reason is worked out from the path,
    // which is why OpenProjectFile passes 0.
    const std::string reason = save ? SaveFailureReason(g_track_data, error) : OpenFailureReason(path);
    const std::string text = ProjectFailureMessage(save, path, reason);
    MessageBoxA(FrameWindow(), text.c_str(), PRODUCT_NAME, MB_OK | MB_ICONHAND);
}
