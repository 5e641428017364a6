// Registration lists through which the layer's control modules join test mode and the loop.
#include <algorithm>
#include <vector>

#include "platform/controls_internal.h"
#include "platform/window_internal.h"

namespace layer {
namespace {

// Keeps two lists of plain function pointers, one run by RunTestModeResets and one by
// RunLoopPolls, so a control module joins by registering itself and runs in the order it
// registered.
std::vector<void (*)()>& Resets()
{
    static std::vector<void (*)()> resets;
    return resets;
}

std::vector<void (*)()>& Polls()
{
    static std::vector<void (*)()> polls;
    return polls;
}

void AddOnce(std::vector<void (*)()>& list, void (*fn)())
{
    if (fn && std::find(list.begin(), list.end(), fn) == list.end())
        list.push_back(fn);
}

}  // namespace

void AddTestModeReset(void (*reset)()) { AddOnce(Resets(), reset); }
void AddLoopPoll(void (*poll)()) { AddOnce(Polls(), poll); }

void RunTestModeResets()
{
    // Iterates over a copy, so a function that registers another while running cannot invalidate
    // the iteration; the newcomer first runs on the next pass.
    for (auto fn : std::vector<void (*)()>(Resets()))
        fn();
}

void RunLoopPolls()
{
    for (auto fn : std::vector<void (*)()>(Polls()))
        fn();
}

void RegisterBarControlClasses()
{
    RegisterToolbarClasses();
    RegisterStatusClass();
}

}  // namespace layer
