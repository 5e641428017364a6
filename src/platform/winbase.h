#pragma once
// The program's own path and the current directory. No Qt. Paths are UTF-8.
#include "platform/win_types.h"

// The program's full path. Copies it with its NUL and returns its length; a path that does not fit
// in capacity - 1 bytes is not cut: 0 with an empty buffer.
DWORD GetModuleFileNameA(HINSTANCE instance, char* buffer, DWORD capacity);
// Copies the current directory with its NUL and returns its length; when it does not fit, returns
// the capacity needed (NUL included) and leaves the buffer alone; 0 on failure.
DWORD GetCurrentDirectoryA(DWORD capacity, char* buffer);
BOOL SetCurrentDirectoryA(const char* path);
