#pragma once
// Small shared UI functions: fonts, vertical text, file tests and path pieces, rectangles.
// They hold no state. Texts and paths are UTF-8; a path in memory may be longer than the 259
// bytes a stored path allows.
#include <cstddef>
#include <string>

#include "platform/windows.h"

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

// Keeps only the part after the last "/" or "\"; a path with neither stays as it is.
void StripDirectory(char* path);
void StripDirectory(std::string* path);

// Converts the top-left and bottom-right corners from screen to the window's client
// coordinates. False, leaving the rectangle as it was, for a missing window or rectangle.
bool ScreenToClientRect(HWND window, RECT* rect);
