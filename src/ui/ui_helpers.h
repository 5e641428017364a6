#pragma once
// Small shared UI functions: the file and colour choosers, fonts, vertical text, file tests, path
// pieces and rectangles. They hold no state. Texts and paths are UTF-8; a path in memory may be
// longer than the 259 bytes a stored path allows.
#include <cstddef>
#include <string>

#include "platform/windows.h"

// ---- Choosers ----
// The file choosers take their filter in one text, "description|pattern|description|pattern|":
// every "|" separates, and the text ends with one (for example "WAVEﾌｧｲﾙ (*.wav)|*.wav|"). At
// most 255 bytes of it are used. The default extension ("wav", given without a dot, at most 255
// bytes used) is added to a name typed without one. The chooser starts in the current directory
// with the first filter selected and no name proposed; after a confirmed choice the current
// directory is the chosen file's folder. A hook is installed when given (the program gives none).
using FILE_CHOOSER_HOOK = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// Open: the file and its folder must exist. True with the full path in path (capacity bytes,
// NUL included); false on cancel or failure, or when the chosen path does not fit, with path
// empty (when capacity allows).
bool ChooseOpenFile(HWND owner, const char* filter, const char* default_ext, char* path, size_t capacity,
                    FILE_CHOOSER_HOOK hook = nullptr);
// Save: the user is asked before an existing file is replaced. Results as ChooseOpenFile.
bool ChooseSaveFile(HWND owner, const char* filter, const char* default_ext, char* path, size_t capacity,
                    FILE_CHOOSER_HOOK hook = nullptr);
// The same with a path of any length the system allows; *path is empty unless the result is true.
bool ChooseOpenFile(HWND owner, const char* filter, const char* default_ext, std::string* path);
bool ChooseSaveFile(HWND owner, const char* filter, const char* default_ext, std::string* path);

// The colour chooser, starting at *colour, with the 16 custom colours given (read and written
// back) or, for null, 16 white ones. True with the chosen colour in *colour; false on cancel,
// leaving *colour as it was.
bool ChooseColour(HWND owner, COLORREF* colour, COLORREF* custom_colours = nullptr);

// ---- Fonts and text ----
// A font of the given cell height (width left to the platform), weight 700 when bold and 400
// otherwise, italic when asked, with the default character set, precision, quality and pitch.
// The caller owns it (DeleteObject). Null when the platform refuses.
HFONT MakeFont(int cell_height, bool bold, bool italic, const char* face);

// Draws the text one character below the other, starting with the top-left of the first
// character's cell at (x, y): each character is measured and drawn with the context's current
// font, colours and background mode, and y moves down by its measured height. Stops at a NUL, after
// length_bytes bytes, or before a character that would not fit in them whole; a character is one
// whole UTF-8 sequence (a byte that starts none is drawn alone).
void DrawVerticalText(HDC dc, int x, int y, const char* text, int length_bytes);

// True when the path names a file that can be opened for reading now. A folder, a device or a
// file that cannot be opened counts as missing. Opening never waits (a pipe is not a file).
bool FileExists(const char* path);
bool FileExists(const std::string& path);

// The full path of a file in the program's folder: the program's path cut after its last "/" or
// "\", then the file name. The char form reads the name from buffer and writes the path back; it
// returns false, with the buffer unchanged, when the path does not fit in capacity bytes (NUL
// included) or the program's path is unknown. The string form gives "" for an unknown program path.
bool PathBesideProgram(char* buffer, size_t capacity, HINSTANCE instance);
std::string PathBesideProgram(const std::string& file_name, HINSTANCE instance);

// Keeps only the part after the last "/" or "\"; a path with neither stays as it is.
void StripDirectory(char* path);
void StripDirectory(std::string* path);

// Converts the top-left and bottom-right corners from screen to the window's client
// coordinates. False, leaving the rectangle as it was, for a missing window or rectangle.
bool ScreenToClientRect(HWND window, RECT* rect);

// The wParam of the frame's WM_USER for a refusal's reason: the status bar holds it for a while
// before other texts (the pointer's position, counters) take the bar again.
constexpr WPARAM STATUS_TEXT_REASON = 3;

// A refused action, heard and read: the simple beep, and the reason in the frame's status bar,
// where it stays at least four seconds (or until the next reason; a menu's help shows over it).
// Only the beep when there is no frame.
void Refuse(const std::string& reason);
