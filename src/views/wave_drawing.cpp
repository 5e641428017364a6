#include "views/wave_drawing.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <limits>
#include <list>
#include <memory>
#include <vector>

#include "model/conversions.h"
#include "model/peak_summary.h"
#include "model/track_data.h"
#include "views/dialog_numbers.h"
#include "ui/ui_helpers.h"
#include "views/view_font.h"
#include "views/view_geometry.h"
#include "wave/wave_reader.h"

namespace {

// The index of the overview frame at or just before sample position s0: the first frame whose
// successor lies at or beyond it, found by division rather than by stepping through every
// earlier frame, so that a clip late in a long source is as cheap as an early one.
int64_t FrameAtOrBefore(int64_t s0, int64_t step) { return s0 > step ? (s0 + step - 1) / step - 1 : 0; }

// Calls draw(m, frame) for the overview frames of a source from frame index `first` on, m being
// the sample position a frame holds, while the frame ends strictly inside the cache (so the last
// frame is never drawn) and its offset is not beyond s1 × frame_bytes / step. draw returns false
// to stop early.
template <typename DRAW>
void WalkOverview(const WAVE_ENTRY& source, int64_t frame_bytes, int64_t first, int64_t s1, DRAW&& draw)
{
    const int64_t size = std::min<int64_t>(source.overview_size, static_cast<int64_t>(source.overview.size()));
    const int64_t step = source.overview_step;
    // A cache always has a step of at least 1; any other value would stall the walk.
    if (size <= 0 || step < 1 || frame_bytes < 1 || first < 0) return;
    if (first >= size / frame_bytes) return;
    const int64_t last_offset = s1 * frame_bytes / step;
    int64_t m = first * step;
    for (int64_t offset = first * frame_bytes; offset + frame_bytes < size && offset <= last_offset;
         offset += frame_bytes, m += step) {
        if (!draw(m, source.overview.data() + offset)) return;
    }
}

// The amplitude of every 8-bit and 16-bit sample value, worked out once by SampleAmplitude
// itself, so that the painters pay a look-up per point instead of the floating-point steps.
struct AMPLITUDE_TABLES {
    int8_t eight[256];
    int8_t sixteen[65536];  // indexed by the sample's two bytes read as unsigned

    AMPLITUDE_TABLES()
    {
        for (int u = 0; u < 256; ++u) {
            const uint8_t byte = static_cast<uint8_t>(u);
            eight[u] = static_cast<int8_t>(SampleAmplitude(&byte, 8));
        }
        for (int v = 0; v < 65536; ++v) {
            const uint8_t bytes[2] = {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)};
            sixteen[v] = static_cast<int8_t>(SampleAmplitude(bytes, 16));
        }
    }
    // Deeper samples are drawn at 16-bit precision, as they are heard.
    int Amplitude(const uint8_t* sample, int bits, bool is_float) const
    {
        if (bits == 8) return eight[sample[0]];
        if (bits == 16) return sixteen[sample[0] | (sample[1] << 8)];
        return sixteen[static_cast<uint16_t>(DecodeSample(sample, bits, is_float))];
    }
};

const AMPLITUDE_TABLES& Amplitudes()
{
    static const AMPLITUDE_TABLES tables;
    return tables;
}

// Sets the waveform's points column by column. Zoomed out, many consecutive cache frames land on
// one column and most of their points on pixels already set, so each pixel of a column is set
// once.
class POINT_SETTER {
public:
    POINT_SETTER(HDC dc, int top, COLORREF colour) : dc_(dc), top_(top), colour_(colour) {}

    // The point of amplitude a (-12 .. 12) in the upper or lower band of the row.
    void Set(int x, bool upper, int a)
    {
        if (x != column_) {
            column_ = x;
            drawn_ = 0;
        }
        const uint64_t bit = uint64_t(1) << ((upper ? 0 : 32) + a + AMPLITUDE_HALF_RANGE);
        if (drawn_ & bit) return;
        drawn_ |= bit;
        SetPixel(dc_, x, top_ + (upper ? UPPER_BAND_CENTRE : LOWER_BAND_CENTRE) + a, colour_);
    }

private:
    HDC dc_;
    int top_;
    COLORREF colour_;
    int column_ = std::numeric_limits<int>::min();
    uint64_t drawn_ = 0;
};

// The points a run of an overview's frames sets in one column, as POINT_SETTER's bits: frame f's
// own bits at the bottom, then the union of each aligned pair, of each aligned four and so on, so
// that the union over any run of frames is a handful of look-ups. Channel 0 in the upper band,
// the others in the lower one; a swapped track exchanges the halves.
class COLUMN_MASKS {
public:
    COLUMN_MASKS(const WAVE_ENTRY& slot, int bits, int channels, bool is_float, const AMPLITUDE_TABLES& amplitudes)
    {
        const int64_t frame_bytes = static_cast<int64_t>(bits / 8) * channels;
        const int64_t size = std::min<int64_t>(slot.overview_size, static_cast<int64_t>(slot.overview.size()));
        const int64_t frames = frame_bytes > 0 ? size / frame_bytes : 0;
        std::vector<uint64_t> level(static_cast<size_t>(frames));
        for (int64_t f = 0; f < frames; ++f) {
            const uint8_t* frame = slot.overview.data() + f * frame_bytes;
            uint64_t mask = 0;
            for (int c = 0; c < channels; ++c)
                mask |= uint64_t(1) << ((c == 0 ? 0 : 32) + amplitudes.Amplitude(frame + c * (bits / 8), bits, is_float) +
                                        AMPLITUDE_HALF_RANGE);
            level[static_cast<size_t>(f)] = mask;
        }
        levels_.push_back(std::move(level));
        while (levels_.back().size() > 1) {
            const std::vector<uint64_t>& below = levels_.back();
            std::vector<uint64_t> above((below.size() + 1) / 2);
            for (size_t i = 0; i < above.size(); ++i)
                above[i] = below[2 * i] | (2 * i + 1 < below.size() ? below[2 * i + 1] : 0);
            levels_.push_back(std::move(above));
        }
    }
    // The union over frames a .. b - 1 (within the overview).
    uint64_t Union(int64_t a, int64_t b) const
    {
        uint64_t mask = 0;
        for (size_t level = 0; a < b && level < levels_.size(); ++level, a >>= 1, b >>= 1) {
            const std::vector<uint64_t>& masks = levels_[level];
            if (a & 1) mask |= masks[static_cast<size_t>(a++)];
            if (b & 1) mask |= masks[static_cast<size_t>(--b)];
        }
        return mask;
    }
    size_t Bytes() const
    {
        size_t bytes = 0;
        for (const std::vector<uint64_t>& level : levels_) bytes += level.size() * sizeof(uint64_t);
        return bytes;
    }

private:
    std::vector<std::vector<uint64_t>> levels_;
};

// Column masks of the overviews drawn lately, by the serial of their bytes; the oldest go once
// they hold more than this many bytes.
constexpr size_t COLUMN_MASK_BUDGET = 64 << 20;

const COLUMN_MASKS* MasksFor(const WAVE_ENTRY& slot, int bits, int channels, bool is_float)
{
    struct KEPT {
        uint64_t serial;
        int bits;
        int channels;
        bool is_float;
        std::unique_ptr<COLUMN_MASKS> masks;
    };
    static std::list<KEPT> kept;  // the window's thread only; the latest first
    static size_t kept_bytes = 0;
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->serial == slot.overview_serial && it->bits == bits && it->channels == channels &&
            it->is_float == is_float) {
            kept.splice(kept.begin(), kept, it);
            return kept.front().masks.get();
        }
    }
    auto masks = std::make_unique<COLUMN_MASKS>(slot, bits, channels, is_float, Amplitudes());
    kept_bytes += masks->Bytes();
    kept.push_front(KEPT{slot.overview_serial, bits, channels, is_float, std::move(masks)});
    while (kept_bytes > COLUMN_MASK_BUDGET && kept.size() > 1) {
        kept_bytes -= kept.back().masks->Bytes();
        kept.pop_back();
    }
    return kept.front().masks.get();
}

// Zoomed out past a frame per column, a source with a peak summary is drawn column by column from
// the extremes of the frames each column covers; closer in, frame by frame from its overview.
bool DrawsPeaks(const WAVE_ENTRY& slot, int64_t rate, double scale)
{
    return slot.peaks && rate > 0 && static_cast<double>(rate) / 1000.0 / scale > 1.0;
}

// Columns drawn from a peak summary: for each channel a run from the lowest to the highest sample
// of the column's frames, in its band (channel 0 in the upper one unless swapped). Neighbouring
// columns of the same run are filled as one rectangle: a steady tone is one fill a clip.
class PEAK_COLUMNS {
public:
    PEAK_COLUMNS(HDC dc, COLORREF colour, const PEAK_SUMMARY& peaks, int top, bool swap)
        : dc_(dc), brush_(CreateSolidBrush(colour)), peaks_(peaks), top_(top), swap_(swap)
    {
    }
    PEAK_COLUMNS(const PEAK_COLUMNS&) = delete;
    PEAK_COLUMNS& operator=(const PEAK_COLUMNS&) = delete;
    ~PEAK_COLUMNS()
    {
        for (int c = 0; c < 2; ++c) Flush(c);
        DeleteObject(brush_);
    }

    void Column(int x, int64_t first, int64_t end)
    {
        const AMPLITUDE_TABLES& amplitudes = Amplitudes();
        for (int32_t c = 0; c < std::min(peaks_.channels(), 2); ++c) {
            PEAK_PAIR p;
            if (!peaks_.Range(c, first, end, &p)) continue;
            const int low = amplitudes.sixteen[static_cast<uint16_t>(p.min)];
            const int high = amplitudes.sixteen[static_cast<uint16_t>(p.max)];
            RUN& run = runs_[c];
            if (run.right == x && run.low == low && run.high == high) {
                ++run.right;
                continue;
            }
            Flush(c);
            run = RUN{x, x + 1, low, high};
        }
    }

private:
    struct RUN {
        int left = 0;
        int right = 0;  // empty while left == right
        int low = 0;
        int high = 0;
    };
    void Flush(int c)
    {
        const RUN& run = runs_[c];
        if (run.left == run.right) return;
        const int centre = top_ + ((c == 0) != swap_ ? UPPER_BAND_CENTRE : LOWER_BAND_CENTRE);
        const RECT cells{run.left, centre + run.low, run.right, centre + run.high + 1};
        FillRect(dc_, &cells, brush_);
        runs_[c] = RUN{};
    }

    HDC dc_;
    HBRUSH brush_;
    const PEAK_SUMMARY& peaks_;
    int top_;
    bool swap_;
    RUN runs_[2];
};

}  // namespace

int SampleAmplitude(const uint8_t* sample, int bits_per_sample)
{
    if (bits_per_sample == 8) {
        const double u = sample[0];
        return static_cast<int>((u - 128.0) / 128.0 * 25.0 * 0.5);
    }
    if (bits_per_sample == 16) {
        const int16_t v = static_cast<int16_t>(sample[0] | (sample[1] << 8));
        return static_cast<int>(static_cast<double>(v) / 32768.0 * 25.0 * 0.5);
    }
    return 0;
}

void DrawSourceWave(HDC dc, const TRACK_DATA_CLASS& model, int32_t source, const VIEW_SCALE* view,
                    const RECT* rect, COLORREF colour)
{
    if (!dc || !view || !rect || !(view->scale > 0.0)) return;
    if (source < 0 || source >= model.source_count()) return;
    const WAVE_ENTRY& slot = model.sources[source];
    const int64_t rate = slot.format.sample_rate;

    int64_t s0 = XToSample(LEFT_MARGIN, *view, rate);
    int64_t s1 = XToSample(rect->right, *view, rate);
    if (s1 < s0 || slot.frame_count < s0) return;
    s0 = std::max<int64_t>(s0, 0);
    if (s1 < 0) return;
    s1 = std::min<int64_t>(s1, slot.frame_count);

    const int top = RowTop(source, *view);
    if (rect->bottom < top || static_cast<int64_t>(top) + ROW_HEIGHT < rect->top) return;

    const AMPLITUDE_TABLES& amplitudes = Amplitudes();
    if (DrawsPeaks(slot, rate, view->scale)) {
        PEAK_COLUMNS columns(dc, colour, *slot.peaks, top, false);
        const int64_t frames = std::min<int64_t>(slot.frame_count, slot.peaks->frames());
        for (int x = LEFT_MARGIN + 1; x < rect->right; ++x) {
            const int64_t first = std::max<int64_t>(XToSample(x, *view, rate), 0);
            if (first >= frames) break;
            const int64_t end = std::max<int64_t>(XToSample(x + 1, *view, rate), first + 1);
            columns.Column(x, first, std::min(end, frames));
        }
        return;
    }

    const int bits = slot.format.bits_per_sample;
    const bool is_float = slot.format.format_tag == WAVE_FORMAT_IEEE_FLOAT;
    const int channels = slot.format.channels;
    const int64_t frame_bytes = static_cast<int64_t>(bits / 8) * channels;
    POINT_SETTER points(dc, top, colour);
    const int64_t first = slot.overview_step >= 1 ? FrameAtOrBefore(s0, slot.overview_step) : 0;
    WalkOverview(slot, frame_bytes, first, s1, [&](int64_t m, const uint8_t* frame) {
        const int x = SampleToX(m, *view, rate);
        if (x > LEFT_MARGIN) {
            for (int c = 0; c < channels; ++c)
                points.Set(x, c == 0, amplitudes.Amplitude(frame + c * (bits / 8), bits, is_float));
        }
        return true;
    });
}

void DrawClipWave(HDC dc, const TRACK_DATA_CLASS& model, int32_t track, int32_t clip, const VIEW_SCALE* view,
                  const RECT* rect, const PCM_FORMAT* format, int x_from, int x_to, COLORREF colour)
{
    if (!dc || !view || !rect || !format || !(view->scale > 0.0)) return;
    if (track < 0 || track >= model.track_count()) return;
    const TRACK_ENTRY& entry = model.tracks[track];
    if (clip < 0 || clip >= entry.clip_count()) return;
    const CLIP_ENTRY& data = entry.clips[clip];
    if (data.source < 0 || data.source >= model.source_count()) return;
    const WAVE_ENTRY& slot = model.sources[data.source];

    const int64_t rate = format->sample_rate;
    const int bits = format->bits_per_sample;
    const bool is_float = format->format_tag == WAVE_FORMAT_IEEE_FLOAT;
    const int channels = format->channels;
    int64_t s0 = data.first_frame;
    const int64_t s1 = s0 + data.length;
    s0 = std::max<int64_t>(s0, 0);
    if (s0 > s1 || s1 < 0) return;
    const int64_t frame_bytes = static_cast<int64_t>(bits / 8) * channels;
    if (frame_bytes < 1 || slot.overview.empty()) return;

    const int64_t step = slot.overview_step;
    if (step < 1) return;

    SetROP2(dc, R2_COPYPEN);
    const int top = RowTop(track, *view);
    const bool swap = entry.swap != 0;
    const double scale = view->scale;
    // The clip's own start, left of x_from when the view begins inside the clip: the waveform
    // hangs from there so that it moves with the ruler. Rounded down, not toward zero, so that
    // left of the view it stays in step with the ruler's times; not held to int32, since a long
    // clip zoomed in may start far off the left.
    const double start_x =
        std::floor((static_cast<double>(data.pos_ms) - static_cast<double>(view->left_ms)) * scale + LEFT_MARGIN);
    // x of the overview frame k frames after the one at or before the clip's first frame; it
    // never decreases with k.
    auto frame_x = [&](int64_t k) {
        return std::trunc(static_cast<double>(SamplesToMs(k * step, rate)) * scale + start_x);
    };

    if (DrawsPeaks(slot, rate, scale)) {
        PEAK_COLUMNS columns(dc, colour, *slot.peaks, top, swap);
        const int64_t clip_end = std::min<int64_t>(s1, slot.peaks->frames());
        const double frames_per_ms = static_cast<double>(rate) / 1000.0;
        // Frame of the clip under client x: the clip's own start plus the time from its left edge.
        auto frame_at = [&](int64_t x) {
            return s0 + static_cast<int64_t>(std::floor((static_cast<double>(x) - start_x) / scale * frames_per_ms));
        };
        for (int64_t x = std::max<int64_t>(x_from + 1, static_cast<int64_t>(start_x)); x < x_to; ++x) {
            const int64_t first = std::max(frame_at(x), s0);
            if (first >= clip_end) break;
            const int64_t end = std::min(std::max(frame_at(x + 1), first + 1), clip_end);
            columns.Column(static_cast<int>(x), first, end);
        }
        return;
    }

    // Only the visible part is walked: the first frame right of x_from is found by bisection.
    const int64_t first = FrameAtOrBefore(s0, step);
    const int64_t frames = std::max<int64_t>(s1 * frame_bytes / step / frame_bytes - first + 1, 0);
    int64_t lo = 0;
    int64_t hi = frames;
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (frame_x(mid) > x_from)
            hi = mid;
        else
            lo = mid + 1;
    }

    const AMPLITUDE_TABLES& amplitudes = Amplitudes();

    // Zoomed out, many frames share a column: each column's points come from the union of its
    // frames' masks instead of from every frame. The same frames as the walk below: those whose
    // bytes end inside the cache and whose offset is not beyond s1 x frame_bytes / step.
    const int64_t size = std::min<int64_t>(slot.overview_size, static_cast<int64_t>(slot.overview.size()));
    const int64_t walk_end = std::min(size > frame_bytes ? (size - frame_bytes - 1) / frame_bytes + 1 : 0,
                                      s1 * frame_bytes / step / frame_bytes + 1);
    const int64_t columns = std::max<int64_t>(static_cast<int64_t>(x_to) - x_from, 1);
    if (slot.overview_serial != 0 && walk_end - (first + lo) > 4 * columns) {
        const COLUMN_MASKS* masks = MasksFor(slot, bits, channels, is_float);
        HBRUSH brush = CreateSolidBrush(colour);
        int64_t k = lo;
        while (first + k < walk_end) {
            const double x = frame_x(k);
            if (x >= x_to) break;
            // The frames of this column end at the first frame further right: guessed from the
            // column's time, then found exactly from the guess outwards (frame_x decides, never
            // the guess).
            const int64_t end = walk_end - first;
            const double guess_ms = (x + 1.0 - start_x) / scale;
            const double guess_frames = guess_ms * static_cast<double>(rate) / 1000.0 / static_cast<double>(step);
            int64_t guess = guess_frames > 0.0 && guess_frames < static_cast<double>(end)
                                ? static_cast<int64_t>(guess_frames)
                                : (guess_frames >= static_cast<double>(end) ? end : k + 1);
            guess = std::min(std::max(guess, k + 1), end);
            int64_t below = k;     // frame_x(below) <= x
            int64_t above = end;   // frame_x(above) > x, or the end
            if (guess < end && frame_x(guess) <= x) {
                below = guess;
                for (int64_t reach = 1; below + reach < end; reach *= 2) {
                    if (frame_x(below + reach) > x) {
                        above = below + reach;
                        break;
                    }
                    below += reach;
                }
            } else {
                above = guess;
                for (int64_t reach = 1; above - reach > k; reach *= 2) {
                    if (frame_x(above - reach) <= x) {
                        below = above - reach;
                        break;
                    }
                    above -= reach;
                }
            }
            while (above - below > 1) {
                const int64_t mid = below + (above - below) / 2;
                if (frame_x(mid) <= x)
                    below = mid;
                else
                    above = mid;
            }
            if (x > x_from) {
                uint64_t mask = masks->Union(first + k, first + above);
                if (swap) mask = (mask << 32) | (mask >> 32);
                // Each run of neighbouring points of a band is one fill, the same pixels as
                // setting them one by one.
                for (int band = 0; band < 2; ++band) {
                    uint32_t bits_left = static_cast<uint32_t>(mask >> (band * 32));
                    const int centre = top + (band == 0 ? UPPER_BAND_CENTRE : LOWER_BAND_CENTRE) - AMPLITUDE_HALF_RANGE;
                    while (bits_left != 0) {
                        const int from = __builtin_ctz(bits_left);
                        const uint32_t shifted = bits_left >> from;
                        const int run = shifted == 0xFFFFFFFFu ? 32 - from : __builtin_ctz(~shifted);
                        const RECT cells{static_cast<LONG>(x), centre + from, static_cast<LONG>(x) + 1, centre + from + run};
                        FillRect(dc, &cells, brush);
                        bits_left &= run + from >= 32 ? 0u : ~((1u << (run + from)) - 1u);
                    }
                }
            }
            k = above;
        }
        DeleteObject(brush);
        return;
    }

    POINT_SETTER points(dc, top, colour);
    int64_t k = lo;
    WalkOverview(slot, frame_bytes, first + lo, s1, [&](int64_t, const uint8_t* frame) {
        const double x = frame_x(k++);
        // x never decreases along the walk, so nothing further right can be drawn.
        if (x >= x_to) return false;
        if (x > x_from) {
            for (int c = 0; c < channels; ++c)
                points.Set(static_cast<int>(x), (c == 0) != swap,
                           amplitudes.Amplitude(frame + c * (bits / 8), bits, is_float));
        }
        return true;
    });
}

void DrawTimeRuler(HDC dc, const VIEW_SCALE* view, const RECT* rect, COLORREF colour)
{
    if (!view || !rect || !(view->scale > 0.0) || rect->right < 1) return;
    const double scale = view->scale;
    const int64_t t0 = view->left_ms;
    const int64_t t1 = TruncToInt32(static_cast<double>(t0) + static_cast<double>(rect->right - LEFT_MARGIN) / scale);
    if (t1 <= t0 || rect->right <= LEFT_MARGIN) return;

    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HFONT font = MakeFont(VIEW_FONT_HEIGHT, false, false, VIEW_FONT_FACE);
    HGDIOBJ old_pen = SelectObject(dc, pen);
    HGDIOBJ old_font = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);

    // The finest power-of-ten step whose ticks lie more than 5 pixels apart.
    const double decades = std::ceil(std::log10(static_cast<double>(t1 - t0)));
    int64_t step = 0;
    for (int fine = 5; fine >= 0; --fine) {
        const double e = decades - fine;
        const double candidate = std::trunc(std::pow(10.0, e));
        if (e > 0 && candidate > 0 && candidate * scale > 5) {
            step = static_cast<int64_t>(candidate);
            break;
        }
    }

    if (step > 0) {
        const bool label_all = static_cast<double>(step) * scale > 30;
        int64_t t = static_cast<int64_t>(std::floor(static_cast<double>(t0) / static_cast<double>(step)) *
                                         static_cast<double>(step));
        int64_t last_end = -1;
        for (; t < t1; t += step) {
            const int x = MsToX(t, *view);
            if (x < LEFT_MARGIN || x > rect->right) continue;
            const bool major = t % (10 * step) == 0;
            MoveToEx(dc, x, 0, nullptr);
            LineTo(dc, x, major ? 5 : 3);
            if (x <= last_end || !(major || label_all)) continue;
            // Seconds with a decimal point whatever the locale.
            const int64_t r = t % 1000;
            const std::string label = r >= 50  ? FormatFixed(static_cast<double>(t) / 1000.0, 1)
                                      : r >= 5 ? FormatFixed(static_cast<double>(t) / 1000.0, 2)
                                               : std::to_string(t / 1000);
            const int length = static_cast<int>(label.size());
            SIZE extent;
            if (!GetTextExtentPoint32A(dc, label.c_str(), length, &extent)) extent.cx = 0;
            last_end = static_cast<int64_t>(x) + extent.cx + 1;
            TextOutA(dc, x + 1, 7, label.c_str(), length);
        }
    }

    SelectObject(dc, old_font);
    SelectObject(dc, old_pen);
    DeleteObject(font);
    DeleteObject(pen);
}

bool GetClipFormat(const TRACK_DATA_CLASS& model, int32_t track, int32_t clip, PCM_FORMAT* format)
{
    if (!format || track < 0 || track >= model.track_count()) return false;
    const TRACK_ENTRY& entry = model.tracks[track];
    if (clip < 0 || clip >= entry.clip_count()) return false;
    const int32_t source = entry.clips[clip].source;
    if (source < 0 || source >= model.source_count()) return false;
    *format = model.sources[source].format;
    return true;
}

void DrawMixRect(HDC dc, const RECT& rect, COLORREF colour, int mode)
{
    SetROP2(dc, mode);
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ old_pen = SelectObject(dc, pen);
    HGDIOBJ old_brush = SelectObject(dc, brush);
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    SetROP2(dc, R2_COPYPEN);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(brush);
    DeleteObject(pen);
}
