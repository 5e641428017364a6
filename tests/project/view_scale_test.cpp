/*
 * Checks the reset state of a view and its conversion to and from a fixed little-endian byte
 * layout. The layout test builds the bytes by hand, decodes them, then encodes the result and
 * compares it with the same bytes, so matching mistakes in reader and writer cannot cancel out.
 */
#include "model/view_scale.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

void Poke32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    // Low byte first whatever the host's byte order: 12345 (0x3039) becomes 39 30 00 00. The
    // caller must leave room for all four bytes, since the index is unchecked.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void Poke64(std::vector<uint8_t>& b, size_t at, uint64_t v)
{
    for (int i = 0; i < 8; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

TEST(ViewScale, ResetClearsEverythingButTheDefaultScale)
{
    VIEW_SCALE view;
    // Each field starts away from its expected value, so one that the reset skips fails below.
    view.top_row = 7;
    view.reserved = -1;
    view.left_ms = 1234;
    view.scale = 3.5;
    view.saved_scale = 0.2;
    view.length_ms = 99999;
    view.hscroll_ms = 40;
    view.vscroll_step = 1;

    ResetViewScale(&view);

    EXPECT_EQ(view.top_row, 0);
    EXPECT_EQ(view.reserved, 0);
    EXPECT_EQ(view.left_ms, 0);
    EXPECT_EQ(view.scale, 0.05);
    EXPECT_EQ(view.saved_scale, 0.0);
    EXPECT_EQ(view.length_ms, 0u);
    EXPECT_EQ(view.hscroll_ms, 0);
    EXPECT_EQ(view.vscroll_step, 0);
}

TEST(ViewScale, FortyBytesAtTheirOffsets)
{
    // Laid out by hand: every field gets a value whose bytes cannot be mistaken for a neighbour's.
    std::vector<uint8_t> bytes(VIEW_SCALE_BYTES, 0xEE);
    Poke32(bytes, 0, 3);                        // top_row
    Poke32(bytes, 4, 0xFFFFFFFE);               // reserved = -2
    Poke32(bytes, 8, 12345);                    // left_ms
    // The doubles sit at 12 and 20, not multiples of 8, so the layout has no alignment padding.
    Poke64(bytes, 12, 0x3FA999999999999AULL);   // scale = 0.05
    Poke64(bytes, 20, 0x3FD0000000000000ULL);   // saved_scale = 0.25
    Poke32(bytes, 28, 0xF0000000u);             // length_ms, above the int32 range
    Poke32(bytes, 32, 100);                     // hscroll_ms
    Poke32(bytes, 36, 0xFFFFFFFF);              // vscroll_step = -1

    const VIEW_SCALE view = GetViewScale(bytes.data());
    EXPECT_EQ(view.top_row, 3);
    EXPECT_EQ(view.reserved, -2);
    EXPECT_EQ(view.left_ms, 12345);
    EXPECT_EQ(view.scale, 0.05);
    EXPECT_EQ(view.saved_scale, 0.25);
    EXPECT_EQ(view.length_ms, 0xF0000000u);
    EXPECT_EQ(view.hscroll_ms, 100);
    EXPECT_EQ(view.vscroll_step, -1);

    // Writing must touch exactly the 40 bytes and reproduce them.
    std::vector<uint8_t> written(VIEW_SCALE_BYTES + 2, 0xAB);
    // Starting one byte in leaves a 0xAB guard on either side to expose a stray write.
    PutViewScale(written.data() + 1, view);
    EXPECT_EQ(written.front(), 0xAB);
    EXPECT_EQ(written.back(), 0xAB);
    EXPECT_EQ(std::vector<uint8_t>(written.begin() + 1, written.end() - 1), bytes);
}
