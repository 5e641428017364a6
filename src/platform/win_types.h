#pragma once
// Integer types, handles, structures and macros of our Win32-like layer. No Qt here: the
// program's code above platform/ includes this header.
#include <cstddef>
#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using INT = int32_t;
using LONG = int32_t;   // never the C long, which has 64 bits here
using BOOL = int32_t;
using SHORT = int16_t;
using COLORREF = uint32_t;  // 0x00BBGGRR

// Pointer-sized: lParam carries pointers, the window slot an object pointer.
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using INT_PTR = intptr_t;
using LONG_PTR = intptr_t;
using DWORD_PTR = uintptr_t;
using UINT_PTR = uintptr_t;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// Opaque handles: distinct types, numbered and never reused within a run, so a stale one is
// detected and refused.
#define SONABIND_DECLARE_HANDLE(name) \
    struct name##__;                  \
    using name = name##__*
SONABIND_DECLARE_HANDLE(HWND);
SONABIND_DECLARE_HANDLE(HMENU);
SONABIND_DECLARE_HANDLE(HACCEL);
SONABIND_DECLARE_HANDLE(HDC);
SONABIND_DECLARE_HANDLE(HGDIOBJ__base);
SONABIND_DECLARE_HANDLE(HICON);
SONABIND_DECLARE_HANDLE(HCURSOR);
SONABIND_DECLARE_HANDLE(HINSTANCE);
SONABIND_DECLARE_HANDLE(HDROP);
SONABIND_DECLARE_HANDLE(HMONITOR);
#undef SONABIND_DECLARE_HANDLE

// GDI objects share one handle space, as SelectObject and DeleteObject take any of them.
using HGDIOBJ = HGDIOBJ__base;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HFONT = HGDIOBJ;
using HBITMAP = HGDIOBJ;

using LRESULT_CALLBACK_T = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using WNDPROC = LRESULT_CALLBACK_T;
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;   // exclusive
    LONG bottom = 0;  // exclusive
};

struct POINT {
    LONG x = 0;
    LONG y = 0;
};

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
};

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

#define LOWORD(v) (static_cast<WORD>(static_cast<DWORD_PTR>(v) & 0xFFFF))
#define HIWORD(v) (static_cast<WORD>((static_cast<DWORD_PTR>(v) >> 16) & 0xFFFF))
#define MAKELONG(lo, hi) \
    (static_cast<LONG>(static_cast<DWORD>((static_cast<DWORD>(lo) & 0xFFFF) | ((static_cast<DWORD>(hi) & 0xFFFF) << 16))))
#define MAKEWPARAM(lo, hi) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(lo, hi))))
#define MAKELPARAM(lo, hi) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(lo, hi))))
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<SHORT>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<SHORT>(HIWORD(lp))))
#define MAKEINTRESOURCE(i) (reinterpret_cast<const char*>(static_cast<uintptr_t>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)
#define RGB(r, g, b) \
    (static_cast<COLORREF>((static_cast<BYTE>(r)) | (static_cast<DWORD>(static_cast<BYTE>(g)) << 8) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(c) (static_cast<BYTE>(c))
#define GetGValue(c) (static_cast<BYTE>((c) >> 8))
#define GetBValue(c) (static_cast<BYTE>((c) >> 16))
