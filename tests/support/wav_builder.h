#pragma once
// Builds WAV fixtures in code: chunks in any order and with any sizes.
#include <cstdint>
#include <string>
#include <vector>

struct WAV_CHUNK {
    std::string id;              // four characters
    std::vector<uint8_t> data;
    int64_t declared_size = -1;  // size written in the header; -1 for data.size()
};

// RIFF "WAVE" (or another form type) holding the chunks, each padded to an even size.
std::vector<uint8_t> BuildRiff(const std::vector<WAV_CHUNK>& chunks, const std::string& form = "WAVE");

// The 16 (or more) bytes of a "fmt " chunk.
std::vector<uint8_t> FmtBytes(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                              size_t extra_bytes = 0);

// A plain PCM file from interleaved samples (8-bit values 0..255, 16-bit signed).
std::vector<uint8_t> BuildPcmWav(uint16_t channels, uint32_t rate, uint16_t bits,
                                 const std::vector<int32_t>& samples);

// The 40 bytes of an extensible "fmt " chunk: tag 0xFFFE, extension size 22, valid bits, channel
// mask, and the sub-format: the standard one for sub_tag (1 integer PCM, 3 float, ...) unless
// standard_guid is false.
std::vector<uint8_t> ExtensibleFmtBytes(uint16_t sub_tag, uint16_t channels, uint32_t rate, uint16_t bits,
                                        bool standard_guid = true);

// The deeper twin of a 16-bit file of these samples (signed 16-bit values): 24- or 32-bit
// integers whose top 16 bits are the sample (the bytes below hold noise that must not count),
// or 32-bit floats of sample / 32768; with a plain or an extensible "fmt " chunk.
enum class TWIN { PCM24, PCM32, FLOAT32 };
std::vector<uint8_t> BuildTwinWav(TWIN kind, uint16_t channels, uint32_t rate, const std::vector<int32_t>& samples,
                                  bool extensible);

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFileBytes(const std::string& path);

// A fresh empty folder under the system's temporary folder, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
