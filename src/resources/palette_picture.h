#pragma once
// Small pictures kept as text in the code: one string per row, one character per pixel, naming a
// colour of the standard 16-colour palette. The toolbar bitmaps and the program icon are written
// this way, so that they can be read (and changed) in a diff, and no binary file is needed.
#include <cstdint>
#include <vector>

// The standard 16-colour palette in its usual order (black, the eight dark colours, light grey at 7,
// dark grey at 8, then the bright ones up to white at 15), as 0x00BBGGRR like the platform's COLORREF.
extern const uint32_t STANDARD_PALETTE[16];

// The toolbar shows this palette entry (192, 192, 192) as the button face.
constexpr int PALETTE_LIGHT_GREY = 7;

// width x height pixels; rows[0] is the top row. Each row holds exactly `width` characters: an
// upper-case hex digit indexing STANDARD_PALETTE, or PICTURE_TRANSPARENT (icons only).
struct PALETTE_PICTURE {
    int id = 0;
    int width = 0;
    int height = 0;
    const char* const* rows = nullptr;
};

constexpr char PICTURE_TRANSPARENT = '.';

// The picture as 32-bit pixels 0xAARRGGBB, rows top to bottom: opaque palette colours, 0 for
// transparent pixels. False, leaving `pixels` as it was, when the picture has no rows, a size that
// is not positive, a missing row, a row of another length or a character that is neither a
// palette digit nor transparent.
[[nodiscard]] bool ExpandPicture(const PALETTE_PICTURE& picture, std::vector<uint32_t>& pixels);

// The picture as palette indexes 0..15, rows top to bottom, with PICTURE_TRANSPARENT_INDEX for
// transparent pixels. Fails as ExpandPicture does, leaving `indexes` as it was.
constexpr uint8_t PICTURE_TRANSPARENT_INDEX = 255;
[[nodiscard]] bool PictureIndexes(const PALETTE_PICTURE& picture, std::vector<uint8_t>& indexes);
