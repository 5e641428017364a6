/*
 * Builds WAV images as byte vectors and moves them to and from disk. BuildPcmWav and BuildTwinWav
 * turn samples into data bytes, take the format bytes from FmtBytes or ExtensibleFmtBytes, and
 * hand both to BuildRiff, which adds the chunk headers and the outer size. Header numbers pass
 * through the append helpers low byte first, so the bytes don't depend on the host. TempDir stands
 * apart and owns the folder that such files can be written into.
 */
#include "support/wav_builder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

void AppendU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void AppendU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Writes exactly four bytes: a short id is filled with spaces ("fmt" becomes "fmt ") and a longer
// one is cut.
void AppendId(std::vector<uint8_t>& out, const std::string& id)
{
    for (size_t i = 0; i < 4; ++i) out.push_back(i < id.size() ? static_cast<uint8_t>(id[i]) : ' ');
}

}  // namespace

std::vector<uint8_t> BuildRiff(const std::vector<WAV_CHUNK>& chunks, const std::string& form)
{
    std::vector<uint8_t> body;
    AppendId(body, form);
    for (const WAV_CHUNK& c : chunks) {
        AppendId(body, c.id);
        // A declared size of 0 or more goes into the header even if it disagrees with the data,
        // which is still written in full.
        AppendU32(body, static_cast<uint32_t>(c.declared_size < 0 ? c.data.size() : c.declared_size));
        body.insert(body.end(), c.data.begin(), c.data.end());
        // The pad byte is missing from the chunk's own size but counted in the RIFF size: 3 data
        // bytes declare 3 and take up 8 + 3 + 1 = 12.
        if (c.data.size() % 2) body.push_back(0);
    }
    std::vector<uint8_t> out;
    AppendId(out, "RIFF");
    // Counts the form type and the chunks, not the 8 bytes of "RIFF" and this size.
    AppendU32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> FmtBytes(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                              size_t extra_bytes)
{
    std::vector<uint8_t> out;
    // Bytes per frame: 24 bits in stereo give 24 / 8 * 2 = 6, so a rate of 48000 gives 288000
    // bytes per second below.
    uint16_t align = static_cast<uint16_t>(bits / 8 * channels);
    AppendU16(out, tag);
    AppendU16(out, channels);
    AppendU32(out, rate);
    AppendU32(out, rate * align);
    AppendU16(out, align);
    AppendU16(out, bits);
    out.resize(out.size() + extra_bytes, 0);
    return out;
}

std::vector<uint8_t> ExtensibleFmtBytes(uint16_t sub_tag, uint16_t channels, uint32_t rate, uint16_t bits,
                                        bool standard_guid)
{
    std::vector<uint8_t> out = FmtBytes(0xFFFE, channels, rate, bits);
    // The 22 bytes that follow are valid bits (2), channel mask (4) and sub-format (16).
    AppendU16(out, 22);
    AppendU16(out, bits);
    AppendU32(out, channels == 1 ? 0x4u : 0x3u);
    AppendU16(out, sub_tag);
    const uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    // XOR with a non-zero value changes every tail byte, so the sub-format can't match the
    // standard one, while sub_tag stays readable in front.
    for (uint8_t b : tail) out.push_back(standard_guid ? b : static_cast<uint8_t>(b ^ 0x5A));
    return out;
}

std::vector<uint8_t> BuildTwinWav(TWIN kind, uint16_t channels, uint32_t rate, const std::vector<int32_t>& samples,
                                  bool extensible)
{
    std::vector<uint8_t> data;
    // The fixed seed makes the noise, and so the whole file, the same on each run.
    uint32_t noise = 12345;
    for (int32_t s : samples) {
        const uint16_t v = static_cast<uint16_t>(static_cast<int16_t>(s));
        noise = noise * 1103515245u + 12345u;
        if (kind == TWIN::PCM24) {
            // Noise goes first because the low byte comes first: sample 0x1234 is stored as noise,
            // 0x34, 0x12.
            data.push_back(static_cast<uint8_t>(noise >> 16));
        } else if (kind == TWIN::PCM32) {
            data.push_back(static_cast<uint8_t>(noise >> 16));
            data.push_back(static_cast<uint8_t>(noise >> 24));
        } else {
            const float x = static_cast<float>(static_cast<int16_t>(v)) / 32768.0f;
            uint32_t word;
            std::memcpy(&word, &x, sizeof word);
            AppendU32(data, word);
            // The float word is already complete, so the integer sample bytes below must be
            // skipped.
            continue;
        }
        data.push_back(static_cast<uint8_t>(v & 0xFF));
        data.push_back(static_cast<uint8_t>(v >> 8));
    }
    const uint16_t bits = kind == TWIN::PCM24 ? 24 : 32;
    const uint16_t tag = kind == TWIN::FLOAT32 ? 3 : 1;
    return BuildRiff({{"fmt ", extensible ? ExtensibleFmtBytes(tag, channels, rate, bits) : FmtBytes(tag, channels, rate, bits)},
                      {"data", data}});
}

std::vector<uint8_t> BuildPcmWav(uint16_t channels, uint32_t rate, uint16_t bits,
                                 const std::vector<int32_t>& samples)
{
    std::vector<uint8_t> data;
    for (int32_t s : samples) {
        // Just 8 selects one byte per sample; other values of bits write two.
        if (bits == 8)
            data.push_back(static_cast<uint8_t>(s));
        else
            AppendU16(data, static_cast<uint16_t>(s));
    }
    return BuildRiff({{"fmt ", FmtBytes(1, channels, rate, bits)}, {"data", data}});
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    // A file that can't be opened gives an empty vector, just like an empty file.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "sonabind-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable, zero-terminated copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    // On failure path_ stays empty, which tells the destructor that there is nothing to remove.
    if (mkdtemp(buf.data())) path_ = buf.data();
}

TempDir::~TempDir()
{
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}
