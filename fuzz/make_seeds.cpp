// Writes the seed corpora for the fuzz targets with the program's own writers:
//   OUT/wave     WAV files from CreateWaveStream and StreamWrite, plus a few reshuffled layouts
//   OUT/sources  the WAV files that the project seeds refer to by absolute path
//   OUT/project  project files from WriteProject
// Usage: fuzz_seeds OUT (an absolute folder that exists)
#include <sys/stat.h>

#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "model/track_data.h"
#include "model/view_scale.h"
#include "project/project_file.h"
#include "wave/byte_order.h"
#include "wave/wave_stream.h"
#include "wave/wave_writer.h"

namespace {

// A file of `frames` frames whose samples climb, so that a wrong frame shows.
bool WriteWave(const std::string& path, uint16_t channels, uint32_t rate, uint16_t bits, int32_t frames)
{
    WAVE_STREAM s;
    s.format.channels = channels;
    s.format.sample_rate = rate;
    s.format.bits_per_sample = bits;
    s.frame_count = frames;
    if (!CreateWaveStream(path.c_str(), &s)) return false;
    std::vector<uint8_t> block(static_cast<size_t>(s.frame_bytes));
    bool ok = true;
    for (int32_t f = 0; f < frames && ok; ++f) {
        s.values[0] = f * 97 - 20000;
        s.values[1] = 15000 - f * 131;
        ok = StoreFrame(&s, f, block.data(), f * s.frame_bytes) &&
             StreamWrite(&s, f * s.frame_bytes, block.data(), s.frame_bytes);
    }
    return CloseWaveStream(&s) && ok;
}

std::vector<uint8_t> Load(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
    }
    return bytes;
}

bool Store(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// The layouts other writers produce, made from one of ours: a chunk before "fmt ", an
// 18-byte "fmt ", and a chunk between "fmt " and "data".
void WriteReshuffled(const std::string& dir, const std::vector<uint8_t>& plain)
{
    const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    std::vector<uint8_t> before = plain;
    before.insert(before.begin() + 12, list.begin(), list.end());
    Store(dir + "/list_before_fmt.wav", before);

    std::vector<uint8_t> wide = plain;
    PutU32LE(&wide[16], 18);
    wide.insert(wide.begin() + 36, {0, 0});
    Store(dir + "/fmt_18.wav", wide);

    std::vector<uint8_t> between = plain;
    between.insert(between.begin() + 36, list.begin(), list.end());
    Store(dir + "/list_after_fmt.wav", between);
}

// A WAV file our writer does not make: 24- or 32-bit integers or 32-bit floats, with a plain
// 16-byte "fmt " or the 40-byte extensible one that other programs write for such data.
std::vector<uint8_t> RawWave(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, int32_t frames,
                             bool extensible)
{
    const uint32_t block = channels * (bits / 8u);
    const uint32_t data = block * static_cast<uint32_t>(frames);
    const uint32_t fmt_size = extensible ? 40 : 16;
    std::vector<uint8_t> w(12 + 8 + fmt_size + 8 + data + (data & 1));
    std::memcpy(&w[0], "RIFF", 4);
    PutU32LE(&w[4], static_cast<uint32_t>(w.size() - 8));
    std::memcpy(&w[8], "WAVEfmt ", 8);
    PutU32LE(&w[16], fmt_size);
    PutU16LE(&w[20], extensible ? 0xFFFE : tag);
    PutU16LE(&w[22], channels);
    PutU32LE(&w[24], rate);
    PutU32LE(&w[28], rate * block);
    PutU16LE(&w[32], static_cast<uint16_t>(block));
    PutU16LE(&w[34], bits);
    size_t at = 36;
    if (extensible) {
        static const uint8_t GUID_TAIL[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        PutU16LE(&w[36], 22);
        PutU16LE(&w[38], bits);
        PutU32LE(&w[40], channels == 2 ? 3u : 4u);
        PutU16LE(&w[44], tag);
        std::memcpy(&w[46], GUID_TAIL, sizeof GUID_TAIL);
        at = 60;
    }
    std::memcpy(&w[at], "data", 4);
    PutU32LE(&w[at + 4], data);
    uint8_t* p = &w[at + 8];
    for (int32_t f = 0; f < frames; ++f)
        for (uint16_t c = 0; c < channels; ++c) {
            const double v = ((f * 37 + c * 11) % 200 - 100) / 101.0;  // climbing, within full scale
            if (tag == 3) {
                const float x = static_cast<float>(c == 0 ? v : -v * 1.5);  // past full scale on one channel
                std::memcpy(p, &x, 4);
            } else {
                const int64_t full = (int64_t{1} << (bits - 1)) - 1;
                const int64_t x = static_cast<int64_t>(v * static_cast<double>(full));
                for (int b = 0; b < bits / 8; ++b) p[b] = static_cast<uint8_t>(static_cast<uint64_t>(x) >> (8 * b));
            }
            p += bits / 8;
        }
    return w;
}

// The deeper formats, each name with its maker.
struct DEEP_SOURCE {
    const char* name;
    uint16_t tag, channels, bits;
    bool extensible;
};
const DEEP_SOURCE DEEP_SOURCES[] = {
    {"s24.wav", 1, 2, 24, false},   {"s32.wav", 1, 2, 32, false},  {"f32.wav", 3, 2, 32, false},
    {"mf32.wav", 3, 1, 32, false},  {"x24.wav", 1, 2, 24, true},   {"xf32.wav", 3, 2, 32, true},
    {"x16.wav", 1, 1, 16, true},
};

CLIP_ENTRY Clip(int32_t pos_ms, int32_t source, int32_t first_frame, uint32_t length)
{
    CLIP_ENTRY c;
    c.pos_ms = pos_ms;
    c.source = source;
    c.first_frame = first_frame;
    c.length = length;
    return c;
}

bool WriteProjects(const std::string& dir, const std::string& sources)
{
    VIEW_SCALE out_view;
    VIEW_SCALE in_view;
    ResetViewScale(&out_view);
    ResetViewScale(&in_view);
    bool ok = true;

    TRACK_DATA_CLASS empty;
    ok = WriteProject((dir + "/empty.sbp").c_str(), empty, out_view, in_view) && ok;

    TRACK_DATA_CLASS blank;
    for (int i = 0; i < 4; ++i) ok = blank.AddTrack() && ok;
    for (int i = 0; i < 4; ++i) blank.AppendSource(nullptr);
    ok = WriteProject((dir + "/blank.sbp").c_str(), blank, out_view, in_view) && ok;

    // Sources of every accepted format and one that is not, clips with envelopes, a swapped
    // and a muted track, and a slot whose file has gone.
    TRACK_DATA_CLASS full;
    full.display_interval_ms = 1;
    for (const char* name : {"m8.wav", "s16.wav", "s8.wav", "m24.wav"})
        full.AppendSource((sources + "/" + name).c_str());
    full.AppendSource((sources + "/gone.wav").c_str());
    full.AppendSource("/音声/素材.wav");
    for (int i = 0; i < 3; ++i) full.AddTrack();
    const CLIP_ENTRY clips[] = {Clip(0, 0, 0, 400), Clip(250, 1, 10, 300), Clip(900, 2, 0, 50), Clip(5, 4, 0, 10)};
    ok = full.AddClip(0, &clips[0]) && full.AddClip(0, &clips[1]) && full.AddClip(1, &clips[2]) &&
         full.AddClip(2, &clips[3]) && ok;
    CLIP_ENTRY& shaped = full.tracks[0].clips[1];
    shaped.curve[0].count = 3;
    shaped.curve[0].points[1] = {250, 0};
    shaped.curve[0].points[2] = {500, 120};
    full.tracks[1].swap = 1;
    full.tracks[1].volume[0] = 0.5;
    full.tracks[2].mute = 1;
    full.master_volume[1] = 2.5;
    full.sel_track = 0;
    full.sel_clip = 1;
    full.sel_source = 1;
    full.sel_first = 10;
    full.sel_count = 100;
    out_view.left_ms = 1200;
    out_view.scale = 0.2;
    in_view.top_row = 2;
    ok = WriteProject((dir + "/full.sbp").c_str(), full, out_view, in_view) && ok;

    // A clip of every deeper source, overlapping, so that the readers of 24-, 32-bit and float
    // data and of extensible headers are reached.
    TRACK_DATA_CLASS deep;
    deep.display_interval_ms = 1;
    for (const DEEP_SOURCE& d : DEEP_SOURCES) deep.AppendSource((sources + "/" + d.name).c_str());
    for (int i = 0; i < 4; ++i) deep.AddTrack();
    for (int32_t i = 0; i < deep.source_count(); ++i) {
        const CLIP_ENTRY c = Clip(i * 20, i, i * 3, 700);
        ok = deep.AddClip(i % 4, &c) && ok;
    }
    deep.tracks[3].swap = 1;
    ok = WriteProject((dir + "/deep.sbp").c_str(), deep, out_view, in_view) && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] != '/') {
        std::fprintf(stderr, "usage: fuzz_seeds ABSOLUTE-FOLDER\n");
        return 2;
    }
    const std::string top = argv[1];
    const std::string wave = top + "/wave";
    const std::string sources = top + "/sources";
    const std::string project = top + "/project";
    for (const std::string& d : {wave, sources, project}) ::mkdir(d.c_str(), 0755);

    bool ok = true;
    for (uint16_t bits : {8, 16})
        for (uint16_t channels : {1, 2})
            for (int32_t frames : {0, 1, 3, 40}) {
                const std::string name = wave + "/pcm" + std::to_string(bits) + "_" + std::to_string(channels) +
                                         "ch_" + std::to_string(frames) + ".wav";
                ok = WriteWave(name, channels, 8000, bits, frames) && ok;
            }
    WriteReshuffled(wave, Load(wave + "/pcm16_2ch_3.wav"));

    ok = WriteWave(sources + "/m8.wav", 1, 8000, 8, 2000) && ok;
    ok = WriteWave(sources + "/s16.wav", 2, 44100, 16, 3000) && ok;
    ok = WriteWave(sources + "/s8.wav", 2, 22050, 8, 1000) && ok;
    // 24-bit: our writer refuses it, so it is our 16-bit file with the width changed.
    std::vector<uint8_t> wide = Load(sources + "/s16.wav");
    if (wide.size() > 44) {
        PutU16LE(&wide[22], 1);
        PutU16LE(&wide[34], 24);
        ok = Store(sources + "/m24.wav", wide) && ok;
    }
    for (const DEEP_SOURCE& d : DEEP_SOURCES) {
        ok = Store(sources + "/" + d.name, RawWave(d.tag, d.channels, 22050, d.bits, 1500, d.extensible)) && ok;
        for (int32_t frames : {1, 3, 40})
            ok = Store(wave + "/" + std::to_string(frames) + "_" + d.name,
                       RawWave(d.tag, d.channels, 8000, d.bits, frames, d.extensible)) && ok;
    }
    ok = WriteProjects(project, sources) && ok;
    if (!ok) std::fprintf(stderr, "fuzz_seeds: some seeds could not be written under %s\n", top.c_str());
    return ok ? 0 : 1;
}
