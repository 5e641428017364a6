#pragma once
// Runs code that might hang (a named pipe opened for reading, a device) in a child process,
// so that a fault shows as a failed test instead of a test run that never ends.
#include <functional>

constexpr int GUARDED_TIMED_OUT = -1;  // the child was still running after the limit
constexpr int GUARDED_CRASHED = -2;    // the child ended by a signal (a crash or an abort)

// Forks; the child runs body and exits with its result (0 .. 255). Returns that exit status,
// or one of the two values above. The parent waits at most `seconds`.
int RunGuarded(const std::function<int()>& body, int seconds = 20);
