#pragma once
// The shapes of the program's pictures (toolbar bitmaps, the program icon), which the program writes
// as C++ data and registers under its instance like its other resource tables. No Qt.
#include "platform/wingdi.h"
#include "platform/winuser.h"

#include <cstddef>
#include <cstdint>

// Indexes into the standard 16-colour palette: 0 black, 1 maroon, 2 green, 3 olive, 4 navy,
// 5 purple, 6 teal, 7 light grey (192,192,192), 8 dark grey (128,128,128), 9 red, 10 lime,
// 11 yellow, 12 blue, 13 fuchsia, 14 aqua, 15 white.
constexpr int PALETTE16_COLOURS = 16;
COLORREF Palette16Colour(int index);  // black for an index outside 0..15

// A picture of width x height palette indexes, row by row from the top-left (16 x 16 for a
// toolbar button). The data stays owned by the caller (static data).
struct BITMAP_RESOURCE {
    WORD id = 0;
    int width = 0;
    int height = 0;
    const BYTE* indexes = nullptr;  // width * height bytes, each 0..15
};

// One size of an icon: either palette indexes (index 255 is transparent) or 32-bit ARGB pixels
// (0xAARRGGBB), row by row from the top-left; argb wins when both are given.
constexpr BYTE ICON_TRANSPARENT_INDEX = 255;
struct ICON_IMAGE {
    int width = 0;
    int height = 0;
    const BYTE* indexes = nullptr;
    const uint32_t* argb = nullptr;
};

// An icon is one or more images of different sizes (16 x 16 and 32 x 32, say).
struct ICON_RESOURCE {
    WORD id = 0;
    const ICON_IMAGE* images = nullptr;
    size_t count = 0;
};

// A later call for the same instance replaces that instance's earlier table of the kind.
void RegisterBitmapResources(HINSTANCE instance, const BITMAP_RESOURCE* bitmaps, size_t count);
void RegisterIconResources(HINSTANCE instance, const ICON_RESOURCE* icons, size_t count);

// A new colour bitmap holding the picture (the caller deletes it with DeleteObject); NULL when the
// instance has no bitmap of that number or the name is not a number.
HBITMAP LoadBitmapA(HINSTANCE instance, const char* name);
// LoadIconA(instance, MAKEINTRESOURCE(id)) gives a new icon of the instance's table (destroy it
// with DestroyIcon); LoadIconA(NULL, IDI_APPLICATION) the shared standard icon, which DestroyIcon
// leaves alone. NULL for anything else.
