/*
 * Forks a child to run the body and polls it until it ends or its time is up, then turns the wait
 * status into one int.
 */
#include "support/guarded_call.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

int RunGuarded(const std::function<int()>& body, int seconds)
{
    const pid_t child = ::fork();
    if (child < 0) return GUARDED_CRASHED;
    if (child == 0) {
        // _exit: the parent's test state, temporary folders and leak checks are not the child's.
        ::_exit(body() & 0xFF);
    }
    // A steady clock, so that setting the system time cannot move the limit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (done < 0) return GUARDED_CRASHED;
        // Checked after waitpid, so a child already finished keeps its result. The second wait
        // reaps the killed child.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return GUARDED_TIMED_OUT;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return GUARDED_CRASHED;
}
