/*
 * Checks that the 16 bytes of format fields survive a trip from file bytes to PCM_FORMAT and back,
 * and that a double is stored and loaded low byte first. Between the two, a table fixes which
 * combinations of tag, channels and width count as accepted and how many bytes one frame has. The
 * tests share no state and touch no file, so they can run in any order.
 */
#include "wave/pcm_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "wave/byte_order.h"

namespace {

TEST(PcmFormat, FieldsAtTheirFileOffsets)
{
    // tag 1, 2 channels, 44100 (0xAC44), 176400 (0x2B110), align 4, 16 bits.
    const std::vector<uint8_t> bytes = {1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 0x02, 0, 4, 0, 16, 0};
    const PCM_FORMAT f = GetPcmFormat(bytes.data());
    EXPECT_EQ(f.format_tag, 1);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.sample_rate, 44100u);
    EXPECT_EQ(f.avg_bytes_per_sec, 176400u);
    EXPECT_EQ(f.block_align, 4);
    EXPECT_EQ(f.bits_per_sample, 16);
    std::vector<uint8_t> out(PCM_FORMAT_BYTES, 0xEE);
    PutPcmFormat(out.data(), f);
    EXPECT_EQ(out, bytes);
}

// Frame size comes from channels and bits alone, so it is also expected for formats that are
// refused. The division by 8 rounds down: mono 12-bit gives 12 / 8 = 1 and 4-bit ADPCM gives 4 / 8
// = 0.
TEST(PcmFormat, AcceptedFormatsAndFrameBytes)
{
    struct Row {
        const char* label;
        uint16_t tag, channels, bits, block_align;
        bool accepted;
        int32_t frame_bytes;
    } rows[] = {
        {"8-bit mono", 1, 1, 8, 1, true, 1},
        {"16-bit stereo", 1, 2, 16, 4, true, 4},
        {"block_align is not trusted", 1, 2, 16, 7, true, 4},
        {"24-bit stereo", 1, 2, 24, 6, true, 6},
        {"32-bit mono", 1, 1, 32, 4, true, 4},
        {"12-bit mono", 1, 1, 12, 2, false, 1},
        {"float", 3, 1, 32, 4, true, 4},
        {"64-bit float", 3, 1, 64, 8, false, 8},
        {"16-bit float", 3, 1, 16, 2, false, 2},
        {"extensible left as it is", 0xFFFE, 2, 16, 4, false, 4},
        {"ADPCM", 2, 1, 4, 256, false, 0},
        {"3 channels", 1, 3, 8, 3, false, 3},
        {"0 channels", 1, 0, 8, 0, false, 0},
    };
    for (const Row& r : rows) {
        PCM_FORMAT f;
        f.format_tag = r.tag;
        f.channels = r.channels;
        f.bits_per_sample = r.bits;
        f.block_align = r.block_align;
        EXPECT_EQ(IsAcceptedFormat(f), r.accepted) << r.label;
        EXPECT_EQ(FrameBytes(f), r.frame_bytes) << r.label;
    }
}

TEST(ByteOrder, DoublesAreIeeeLowByteFirst)
{
    struct Row {
        const char* label;
        double value;
        std::vector<uint8_t> bytes;
    } rows[] = {
        {"1.0", 1.0, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},         // 0x3FF0000000000000
        {"-2.5", -2.5, {0, 0, 0, 0, 0, 0, 0x04, 0xC0}},       // 0xC004000000000000
        {"0.1", 0.1, {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}},  // 0x3FB999999999999A
    };
    for (const Row& r : rows) {
        // The filler 0xEE differs from each expected byte, so a byte that PutF64LE left unwritten
        // would fail the comparison.
        std::vector<uint8_t> out(8, 0xEE);
        PutF64LE(out.data(), r.value);
        EXPECT_EQ(out, r.bytes) << r.label;
        EXPECT_EQ(GetF64LE(r.bytes.data()), r.value) << r.label;
    }
}

}  // namespace
