#pragma once
// Headless test hooks of the layer: test mode, loop control, the virtual clock, input injection,
// pixel reads, counters and logs, and queued answers for popup menus. Tests and the demo include it;
// the program never does.
#include <QImage>

#include <functional>
#include <string>
#include <vector>

#include "platform/windows.h"

namespace layer_test {

// Creates the Qt application on the offscreen platform when none exists, and resets the layer:
// leftover windows are destroyed silently, the virtual clock is at 0, counters, logs and answer
// queues are empty, system colours are the classic ones, screen 1024 x 768.
void EnterTestMode();
// What went wrong inside the layer (a modal opened with no answer, a loop idle for ever).
std::vector<std::string> Failures();
void ClearFailures();

// Loop control: deliver everything pending (posted, input, paints, due timers) until idle.
void Pump();
bool PumpOne();
bool& QuitSeen();  // a WM_QUIT came up during Pump
int& QuitCode();
// Moves the virtual clock, delivering due timers in deadline order on the way.
void Advance(int ms);
int64_t Now();
// Runs inside an idle GetMessage in test mode (a dialog script); true when it did something.
void SetIdleHook(std::function<bool()> hook);

// Input in hwnd's client coordinates (may lie outside it), routed through hit-testing and capture;
// delivered by the next Pump. button: 1 left, 2 right.
struct MODIFIERS {
    bool shift = false;
    bool control = false;
    bool alt = false;
};
void MouseMove(HWND hwnd, int x, int y, MODIFIERS mods = {});
void MousePress(HWND hwnd, int x, int y, int button = 1, MODIFIERS mods = {});
void MouseRelease(HWND hwnd, int x, int y, int button = 1, MODIFIERS mods = {});
// A wheel turn at a client point of hwnd: delta in WHEEL_DELTA units (120 a notch, positive away
// from the user), horizontal for a tilting wheel or a sideways touchpad stroke (positive to the right).
void MouseWheel(HWND hwnd, int x, int y, int delta, bool horizontal = false, MODIFIERS mods = {});
void KeyDown(int vk, MODIFIERS mods = {}, bool repeat = false);
void KeyUp(int vk, MODIFIERS mods = {});
void SetAsyncKey(int vk, bool down);
void AsyncKeyDownAfterPolls(int vk, int polls);  // reads as down from the polls-th poll on
void SetCursorPos(POINT screen);
// The screens EnumDisplayMonitors reports, the first one primary, each wholly available; none
// (the default) means one screen of 1024 x 768.
void SetScreens(const std::vector<RECT>& areas);

// The window system's road for input, for faults that depend on when Qt hands input over. While
// on, our windows take Qt's own mouse and key events as the real program does, and every key-state
// poll lets Qt deliver what has arrived meanwhile, as it does in a long command.
void UseWindowSystemInput(bool on);
// A mouse event (0 move, 1 press, 2 release; button 1 left, 2 right) at a client point of hwnd as
// the window system hands it to Qt: posted to the top-level window's Qt window, delivered the
// next time Qt processes its events (ProcessWindowSystemEvents or a key-state poll).
void PostWindowSystemMouse(HWND hwnd, int x, int y, int kind, int button = 1);
void ProcessWindowSystemEvents();

// Window-manager actions.
void Resize(HWND hwnd, int width, int height);
void Maximize(HWND hwnd);
void Restore(HWND hwnd);
void CloseBox(HWND hwnd);  // the close box: WM_SYSCOMMAND SC_CLOSE, delivered by the next Pump
void SetSysColor(int index, COLORREF color);  // then WM_SYSCOLORCHANGE to every top-level window

// Reading state.
QImage Grab(HWND hwnd);  // the client area as shown, children included
// A top-level window painted into *into as its Qt window paints it, frame and all (into is
// resized to the window when it differs, and kept by the caller from one call to the next).
void PaintAsShown(HWND hwnd, QImage* into);
COLORREF Pixel(HWND hwnd, int x, int y);  // client coordinates, as shown; 0xFFFFFFFF outside
bool SavePng(HWND hwnd, const std::string& path);
HCURSOR CurrentCursor();
std::vector<HCURSOR> CursorHistory();
int BeepCount();
// Qt windows of top-level windows that exist, also those of destroyed windows waiting for their
// deferred deletion.
int LiveHosts();
// The size of a top-level window's Qt window, and a resize of it by the display server (the Qt
// window first, then the layer told, as the host's resize notice tells it).
SIZE HostSize(HWND hwnd);
void ServerResize(HWND hwnd, int width, int height);
// Bytes of the image room that backs hwnd's surface (0 when none).
int64_t SurfaceRoomBytes(HWND hwnd);
std::vector<UINT> BeepTypes();

struct LOGGED_MESSAGE {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
// Every message that reached a window procedure, in order; all windows for NULL.
std::vector<LOGGED_MESSAGE> MessageLog(HWND hwnd = nullptr);
void ClearMessageLog();

// Popup menus: each TrackPopupMenu consumes one answer (id 0 = dismissed); hovered ids produce the
// WM_MENUSELECTs a real menu would, then the close notice and the posted command.
struct POPUP_ANSWER {
    UINT id = 0;
    std::vector<UINT> hover;
};
struct POPUP_ITEM {
    UINT id = 0;
    std::string text;
    bool enabled = true;
    bool grayed = false;
    bool checked = false;
    bool popup = false;
};
struct POPUP_RECORD {
    HWND owner = nullptr;
    POINT point;
    UINT flags = 0;
    std::vector<POPUP_ITEM> items;
};
void AnswerPopupMenu(UINT id, std::vector<UINT> hover = {});
std::vector<POPUP_RECORD> PopupRecords();

// The menu bar, with the message sequence of the Qt menu bar.
bool HoverMenuTitle(HWND frame, int index);
bool HoverMenuItem(HWND frame, UINT id);
void CloseMenus(HWND frame);
bool ChooseMenuItem(HWND frame, UINT id);  // false for a greyed or missing item

// Internal resets and the busy-mode pump (used by the layer itself).
void ResetQueueState(bool on);
void ResetInputState();
void ResetMenuState();
void BusyPump();

}  // namespace layer_test
