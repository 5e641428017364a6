#pragma once
// Shell services: files dropped on a window, opening a document with its program. No Qt.
#include "platform/winuser.h"

// Files dropped on hwnd (or on a child of it that does not accept files itself) arrive as a posted
// WM_DROPFILES(wParam = drop handle, lParam 0).
void DragAcceptFiles(HWND hwnd, BOOL accept);

#define DRAG_QUERY_COUNT 0xFFFFFFFFu
// With index DRAG_QUERY_COUNT: the number of files. With a file index and no buffer: the length of
// its path in bytes. With a buffer: copies the full (UTF-8) path with its NUL and returns its length;
// a path that does not fit in capacity - 1 bytes is not cut: 0 with an empty buffer. 0 for a stale
// handle or an index past the last file.
UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT capacity);
// The drop point in the client coordinates of the window that received the drop; TRUE when it lies
// inside the client area.
BOOL DragQueryPoint(HDROP drop, POINT* point);
// Releases the handle; it is stale afterwards.
void DragFinish(HDROP drop);

// Opens file with the desktop's program for it, without waiting for that program to end. Only
// the verb "open" (or NULL) is known. Returns a value above 32 on success; 2 for a missing file,
// 31 (SE_ERR_NOASSOC) when the desktop has no program for it or for anything else.
HINSTANCE ShellExecuteA(HWND owner, const char* verb, const char* file, const char* parameters,
                        const char* directory, int show);

#define SE_ERR_NOASSOC 31

// Shows text (UTF-8) in a read-only text window of its own above owner's top-level window, titled
// title, in the fixed-width face: a modeless window the user scrolls, selects from and closes.
// A second call while one is open replaces its text and brings it to the front. FALSE when there
// is no application to show it with.
BOOL ShowTextWindow(HWND owner, const char* title, const char* text);
