#pragma once
// Test helpers of the views: a memory DC to draw into and read back, and sources whose overview
// cache is written directly, so that every drawn point can be predicted by hand.
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "model/records.h"
#include "platform/windows.h"

// A memory DC holding a width x height bitmap, filled with one colour.
class VIEW_CANVAS {
public:
    VIEW_CANVAS(int width, int height, COLORREF background)
        : width_(width), height_(height)
    {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateCompatibleBitmap(dc_, width, height);
        old_ = SelectObject(dc_, bitmap_);
        Fill(background);
    }
    ~VIEW_CANVAS()
    {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    VIEW_CANVAS(const VIEW_CANVAS&) = delete;
    VIEW_CANVAS& operator=(const VIEW_CANVAS&) = delete;

    HDC dc() const { return dc_; }
    int width() const { return width_; }
    int height() const { return height_; }
    RECT rect() const { return RECT{0, 0, width_, height_}; }

    void Fill(COLORREF colour)
    {
        HBRUSH brush = CreateSolidBrush(colour);
        RECT all = rect();
        FillRect(dc_, &all, brush);
        DeleteObject(brush);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
    // Every point of one colour, as (x, y).
    std::set<std::pair<int, int>> PointsOf(COLORREF colour) const
    {
        std::set<std::pair<int, int>> points;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (At(x, y) == colour) points.insert({x, y});
        return points;
    }
    std::vector<COLORREF> Pixels() const
    {
        std::vector<COLORREF> all;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) all.push_back(At(x, y));
        return all;
    }

private:
    int width_;
    int height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// A loaded source whose overview holds the given cache frames (interleaved samples: 8-bit
// values 0..255, 16-bit signed), one cache frame per `step` source frames.
inline WAVE_ENTRY MakeSource(uint16_t channels, uint16_t bits, uint32_t rate, int32_t step,
                             int32_t frame_count, const std::vector<int32_t>& cache_samples)
{
    WAVE_ENTRY source;
    source.path = "/sounds/take.wav";
    source.format.format_tag = 1;
    source.format.channels = channels;
    source.format.sample_rate = rate;
    source.format.bits_per_sample = bits;
    source.format.block_align = static_cast<uint16_t>(channels * bits / 8);
    source.format.avg_bytes_per_sec = rate * source.format.block_align;
    source.frame_count = frame_count;
    source.length_ms = static_cast<int32_t>(int64_t(frame_count) * 1000 / rate);
    source.overview_step = step;
    for (int32_t v : cache_samples) {
        if (bits == 8) {
            source.overview.push_back(static_cast<uint8_t>(v));
        } else {
            source.overview.push_back(static_cast<uint8_t>(v & 0xFF));
            source.overview.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        }
    }
    source.overview_size = static_cast<int32_t>(source.overview.size());
    return source;
}

inline CLIP_ENTRY MakeClip(int32_t source, int32_t pos_ms, int32_t first_frame, uint32_t length)
{
    CLIP_ENTRY clip;
    clip.source = source;
    clip.pos_ms = pos_ms;
    clip.first_frame = first_frame;
    clip.length = length;
    return clip;
}
