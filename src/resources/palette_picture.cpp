#include "resources/palette_picture.h"

#include <cstring>

const uint32_t STANDARD_PALETTE[16] = {
    0x000000,  // 0 black
    0x000080,  // 1 dark red
    0x008000,  // 2 dark green
    0x008080,  // 3 dark yellow
    0x800000,  // 4 dark blue
    0x800080,  // 5 dark magenta
    0x808000,  // 6 dark cyan
    0xC0C0C0,  // 7 light grey
    0x808080,  // 8 dark grey
    0x0000FF,  // 9 red
    0x00FF00,  // A green
    0x00FFFF,  // B yellow
    0xFF0000,  // C blue
    0xFF00FF,  // D magenta
    0xFFFF00,  // E cyan
    0xFFFFFF,  // F white
};

namespace {

// -1 for a character that is neither a palette digit nor transparent.
int PaletteIndex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c == PICTURE_TRANSPARENT)
        return PICTURE_TRANSPARENT_INDEX;
    return -1;
}

uint32_t Argb(uint32_t bgr)
{
    uint32_t r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

}  // namespace

bool PictureIndexes(const PALETTE_PICTURE& picture, std::vector<uint8_t>& indexes)
{
    if (!picture.rows || picture.width <= 0 || picture.height <= 0)
        return false;
    std::vector<uint8_t> out;
    out.reserve(size_t(picture.width) * size_t(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        const char* row = picture.rows[y];
        if (!row || std::strlen(row) != size_t(picture.width))
            return false;
        for (int x = 0; x < picture.width; ++x) {
            int index = PaletteIndex(row[x]);
            if (index < 0)
                return false;
            out.push_back(uint8_t(index));
        }
    }
    indexes.swap(out);
    return true;
}

bool ExpandPicture(const PALETTE_PICTURE& picture, std::vector<uint32_t>& pixels)
{
    std::vector<uint8_t> indexes;
    if (!PictureIndexes(picture, indexes))
        return false;
    std::vector<uint32_t> out;
    out.reserve(indexes.size());
    for (uint8_t index : indexes)
        out.push_back(index == PICTURE_TRANSPARENT_INDEX ? 0u : Argb(STANDARD_PALETTE[index]));
    pixels.swap(out);
    return true;
}
