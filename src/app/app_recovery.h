#pragma once
// Autosave and recovery of the window program: when a recovery copy of the modified project is
// due, the end signals (SIGTERM, SIGHUP) that write it at once, and where the copies go.
#include <cstdint>
#include <string>

constexpr int AUTOSAVE_QUIET_SECONDS = 30;  // after the last change
constexpr int AUTOSAVE_LONGEST_WAIT_SECONDS = 30;  // while changes go on
constexpr unsigned AUTOSAVE_TIMER_ID = 27;
constexpr unsigned AUTOSAVE_TICK_MS = 1000;

// Counts seconds for the autosave: a copy is due once the project has stayed as it is for 30 s
// after a change, or 30 s after the first change not yet in a copy, whichever comes first.
class AUTOSAVE_CLOCK {
public:
    // One second has passed; the modified flag and the arrangement's state id at its end. True
    // when a copy is due now.
    bool Second(bool modified, uint64_t state);
    // A copy was written (ok), or could not be: then it is tried again after the longest wait.
    void Written(bool ok);
    bool Pending() const { return pending_; }

private:
    bool pending_ = false;
    bool seen_modified_ = false;
    uint64_t state_ = 0;
    int quiet_ = 0;
    int waiting_ = 0;
};

// The recovery folder of this user ($XDG_STATE_HOME/sonabind/recovery/, or under
// ~/.local/state), from the environment; the account's home when HOME is unset.
std::string UserRecoveryFolder();

// SIGTERM and SIGHUP (a logout) no longer end the program on the spot: they are noted, and the
// main window's next autosave tick writes the recovery copy of a modified project and then ends
// the program. Installed by the program entry only.
void InstallEndSignals();
// The signal noted and not yet handled, or 0; taking it clears it.
int TakeEndSignal();
