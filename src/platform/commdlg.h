#pragma once
// The file and colour choosers of our Win32-like layer. No Qt here. Paths are UTF-8.
#include "platform/winuser.h"

#define OFN_READONLY 0x00000001u
#define OFN_OVERWRITEPROMPT 0x00000002u
#define OFN_HIDEREADONLY 0x00000004u
#define OFN_NOCHANGEDIR 0x00000008u
#define OFN_PATHMUSTEXIST 0x00000800u
#define OFN_FILEMUSTEXIST 0x00001000u
#define OFN_EXPLORER 0x00080000u

#define CC_RGBINIT 0x00000001u
#define CC_FULLOPEN 0x00000002u
#define CC_PREVENTFULLOPEN 0x00000004u

struct OPENFILENAMEA {
    DWORD lStructSize = sizeof(OPENFILENAMEA);
    HWND hwndOwner = nullptr;
    HINSTANCE hInstance = nullptr;
    // Pairs of NUL-terminated strings (description, patterns separated by ";"), then one more NUL.
    const char* lpstrFilter = nullptr;
    char* lpstrCustomFilter = nullptr;
    DWORD nMaxCustFilter = 0;
    DWORD nFilterIndex = 1;  // 1-based; the chosen filter on return
    char* lpstrFile = nullptr;  // in: a start name or empty; out: the full path
    DWORD nMaxFile = 0;
    char* lpstrFileTitle = nullptr;  // out: the file name without its folder
    DWORD nMaxFileTitle = 0;
    const char* lpstrInitialDir = nullptr;  // NULL: the current directory
    const char* lpstrTitle = nullptr;
    DWORD Flags = 0;
    WORD nFileOffset = 0;     // out: where the name begins in lpstrFile
    WORD nFileExtension = 0;  // out: where the extension begins (0 when none)
    const char* lpstrDefExt = nullptr;  // added with "." to a name typed without an extension
    LPARAM lCustData = 0;
    void* lpfnHook = nullptr;
    const char* lpTemplateName = nullptr;
};

struct CHOOSECOLORA {
    DWORD lStructSize = sizeof(CHOOSECOLORA);
    HWND hwndOwner = nullptr;
    HWND hInstance = nullptr;
    COLORREF rgbResult = 0;          // in (with CC_RGBINIT) and out
    COLORREF* lpCustColors = nullptr;  // 16 colours, in and out
    DWORD Flags = 0;
    LPARAM lCustData = 0;
    void* lpfnHook = nullptr;
    const char* lpTemplateName = nullptr;
};

// TRUE with the chosen path in lpstrFile; FALSE on cancel, or when the path does not fit in
// nMaxFile bytes (nothing is cut: the buffer then holds an empty string). After a choice the current
// directory is the file's folder unless OFN_NOCHANGEDIR is set.
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn);
// TRUE with the colour in rgbResult and the custom colours written back; FALSE on cancel, leaving
// rgbResult as it was.
BOOL ChooseColorA(CHOOSECOLORA* cc);
