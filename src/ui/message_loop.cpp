/*
 * Pumps the program's messages and turns key presses into commands on the way. Accelerator tables
 * are searched in the order they were added, by walking up from the message's window. Both the
 * translated commands and the lock-key notice go to the frame window, which is kept here as shared
 * state.
 */
#include "ui/message_loop.h"

#include <new>
#include <utility>
#include <vector>

namespace {

HWND g_frame = nullptr;

std::vector<std::pair<HWND, HACCEL>>& Accelerators()
{
    static std::vector<std::pair<HWND, HACCEL>> pairs;
    return pairs;
}

bool IsSelfOrAncestor(HWND candidate, HWND hwnd)
{
    // GetParent gives the owner of a top-level window, so a dialog counts as below its owner.
    for (HWND h = hwnd; h; h = GetParent(h))
        if (h == candidate)
            return true;
    return false;
}

bool IsLockKey(WPARAM vk)
{
    return vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_INSERT || vk == VK_SCROLL;
}

}  // namespace

void SetFrameWindow(HWND frame) { g_frame = frame; }

HWND FrameWindow() { return g_frame; }

bool AddAccelerator(HWND window, HACCEL table)
{
    try {
        Accelerators().emplace_back(window, table);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

int RunMessageLoop()
{
    MSG msg;
    for (;;) {
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0)
            break;
        // An error of GetMessageA is -1, not 0; treating it as a message would dispatch stale
        // contents of msg.
        if (got < 0)
            return 0;
        bool translated = false;
        // A copy of the pair: the command the translation sends may add to the registry.
        for (size_t i = 0; i < Accelerators().size(); ++i) {
            const std::pair<HWND, HACCEL> pair = Accelerators()[i];
            if (!msg.hwnd || !IsSelfOrAncestor(pair.first, msg.hwnd))
                continue;
            HWND target = g_frame ? g_frame : pair.first;
            translated = TranslateAcceleratorA(target, pair.second, &msg) != 0;
            // The first matching window decides, even when its table lacks the key. A child's own
            // table must therefore be added before that of its ancestor.
            break;
        }
        if (!translated) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (msg.message == WM_KEYDOWN && IsLockKey(msg.wParam))
            SendMessageA(g_frame, WM_USER + 2, 0, 0);
    }
    // Here msg is the quit message, whose wParam is the code given to PostQuitMessage.
    return static_cast<int>(msg.wParam);
}
