#include "app/app_recovery.h"

#include <pwd.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <vector>

#include "app/CLMainWindow.h"
#include "app/app_project_failure.h"
#include "app/edit_step.h"
#include "app/program_globals.h"
#include "project/recovery_store.h"
#include "ui/message_loop.h"
#include "views/CLWindow1.h"
#include "views/CLWindow2.h"

namespace {

volatile std::sig_atomic_t g_end_signal = 0;

void NoteEndSignal(int number) { g_end_signal = number; }

constexpr char PRODUCT_NAME[] = "Sonabind";
constexpr char RECOVER_QUESTION[] = "前回終了時に保存されていない変更があります。復元しますか？";
constexpr char UNTITLED_NAME[] = "(保存されていないﾌﾟﾛｼﾞｪｸﾄ)";
constexpr char BROKEN_COPY[] = "復元用のﾌｧｲﾙを読めませんでした。ﾌｧｲﾙはそのまま残します。";

}  // namespace

bool AUTOSAVE_CLOCK::Second(bool modified, uint64_t state)
{
    if (!modified) {
        pending_ = false;
        seen_modified_ = false;
        return false;
    }
    const bool changed = !seen_modified_ || state != state_;
    seen_modified_ = true;
    state_ = state;
    if (changed) {
        quiet_ = 0;
        if (!pending_) {
            pending_ = true;
            waiting_ = 0;
            return false;
        }
        return ++waiting_ >= AUTOSAVE_LONGEST_WAIT_SECONDS;
    }
    if (!pending_) return false;
    ++quiet_;
    ++waiting_;
    return quiet_ >= AUTOSAVE_QUIET_SECONDS || waiting_ >= AUTOSAVE_LONGEST_WAIT_SECONDS;
}

void AUTOSAVE_CLOCK::Written(bool ok)
{
    pending_ = !ok;
    quiet_ = 0;
    waiting_ = 0;
}

std::string UserRecoveryFolder()
{
    const char* home = std::getenv("HOME");
    std::string account_home;
    if (!home || home[0] != '/') {
        if (const passwd* account = getpwuid(getuid())) account_home = account->pw_dir ? account->pw_dir : "";
        home = account_home.c_str();
    }
    return RecoveryFolderFor(std::getenv("XDG_STATE_HOME"), home);
}

void InstallEndSignals()
{
    struct sigaction action {};
    action.sa_handler = NoteEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

int TakeEndSignal()
{
    const int number = g_end_signal;
    g_end_signal = 0;
    return number;
}

// ---- The main window's part ----

bool CLMainWindow::WriteRecoveryCopy()
{
    if (!recovery || !output || !input) return false;
    return recovery->Write(g_track_data, *output->View(), *input->View(), g_program.project_path);
}

void CLMainWindow::RemoveRecoveryCopy()
{
    if (recovery) recovery->Remove();
    autosave.Written(true);
}

void CLMainWindow::AutosaveTick()
{
    // While the start-up question is open nothing is to be written or closed: a signal waits for
    // the next tick after it.
    if (offering_recovery) return;
    if (TakeEndSignal() != 0) {
        EndBySignal();
        return;
    }
    if (!recovery || !output || !input) return;
    if (!g_program.modified) {
        // Saved, or undone back to what was saved: nothing left to recover.
        if (recovery->HasCopy()) recovery->Remove();
        autosave.Second(false, 0);
        return;
    }
    if (!autosave.Second(true, g_history.StateId())) return;
    // Not in the middle of a command, nor while a dialog holds the window (a render may be
    // reading the project): the copy is tried again after the longest wait.
    if (g_history.InStep() || !IsWindowEnabled(FrameWindow()) || (output && output->Drag().dragging) ||
        (input && input->IsSelecting())) {
        autosave.Written(false);
        return;
    }
    autosave.Written(recovery->WriteBeside(g_track_data, *output->View(), *input->View(), g_program.project_path));
}

void CLMainWindow::EndBySignal()
{
    // Written at once, whatever is open: the program is about to go.
    if (g_program.modified) WriteRecoveryCopy();
    ending_by_signal = true;
    if (IsWindowEnabled(FrameWindow()))
        PostMessageA(FrameWindow(), WM_CLOSE, 0, 0);
    else
        std::_Exit(0);  // a dialog holds the window; the copy is all that must survive
}

bool CLMainWindow::OfferRecovery()
{
    if (!recovery || !output || !input) return false;
    offering_recovery = true;
    bool restored = false;
    for (const RECOVERY_COPY& copy : recovery->TakeLeftovers()) {
        if (restored) {
            recovery->Release(copy.id);
            continue;
        }
        const std::string text = std::string(RECOVER_QUESTION) + "\n\n" +
                                 (copy.original_path.empty() ? std::string(UNTITLED_NAME) : copy.original_path);
        const int answer = MessageBoxA(FrameWindow(), text.c_str(), PRODUCT_NAME, MB_YESNODISCARD | MB_ICONQUESTION);
        if (answer == IDDISCARD) {
            recovery->Discard(copy.id);
            continue;
        }
        if (answer != IDYES) {
            recovery->Release(copy.id);
            continue;
        }
        if (!TakeProjectFile(copy.project_file)) {
            const std::string broken = std::string(BROKEN_COPY) + "\n\n" + copy.project_file;
            MessageBoxA(FrameWindow(), broken.c_str(), PRODUCT_NAME, MB_OK | MB_ICONHAND);
            recovery->Release(copy.id);
            continue;
        }
        recovery->Adopt(copy.id);
        restored = true;
        // The copy is not the project file: the project stays modified, under its own name.
        g_history.ForgetSaved();
        g_program.modified = true;
        SetProjectTitle(copy.original_path.empty() ? nullptr : copy.original_path.c_str());
        ReportMissingSources();
    }
    offering_recovery = false;
    return restored;
}
