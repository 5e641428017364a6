#pragma once
// The program's one message loop, its accelerator registry, and the frame window it reports to.
#include "platform/windows.h"

// The frame window: the target of every translated accelerator and of the WM_USER + 2 the loop
// sends after a lock key. Program-wide state; the program entry sets it once the frame exists.
// Null until then (accelerators then go to the window of their own pair, and the lock-key
// notice goes nowhere).
void SetFrameWindow(HWND frame);
HWND FrameWindow();

// Adds the pair (window, accelerator table) to the registry; a key message for that window or
// any of its descendants is translated with the table. False when the registry cannot grow.
bool AddAccelerator(HWND window, HACCEL table);

// Runs until the quit message arrives and returns the code it carries. For each message: the
// first registry pair whose window is the message's window or one of its ancestors translates it,
// the command going to the frame window; a message no table translated is translated into
// characters and dispatched. After a WM_KEYDOWN of Caps Lock, Num Lock, Insert or Scroll Lock
// the frame gets WM_USER + 2.
int RunMessageLoop();
