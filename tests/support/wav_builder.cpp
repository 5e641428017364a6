#include "support/wav_builder.h"

#include <cstdio>
#include <cstdlib>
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
        AppendU32(body, static_cast<uint32_t>(c.declared_size < 0 ? c.data.size() : c.declared_size));
        body.insert(body.end(), c.data.begin(), c.data.end());
        if (c.data.size() % 2) body.push_back(0);
    }
    std::vector<uint8_t> out;
    AppendId(out, "RIFF");
    AppendU32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> FmtBytes(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                              size_t extra_bytes)
{
    std::vector<uint8_t> out;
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

std::vector<uint8_t> BuildPcmWav(uint16_t channels, uint32_t rate, uint16_t bits,
                                 const std::vector<int32_t>& samples)
{
    std::vector<uint8_t> data;
    for (int32_t s : samples) {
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
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "sonabind-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data())) path_ = buf.data();
}

TempDir::~TempDir()
{
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}
