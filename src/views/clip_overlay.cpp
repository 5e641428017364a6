/*
 * Draws what lies over a clip's waveform, the volume envelope lines and the file name, and works
 * out the colours for both. ClipLook turns the fill, wave and track colours into one set, dimmed
 * for a muted clip. The envelope is drawn afresh from the clip's curves, column by column. Names
 * are rendered once into bitmaps kept by text and colours, then copied from there; those bitmaps
 * are the only state held between calls, and Release frees them.
 */
#include "views/clip_overlay.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "model/envelope.h"
#include "ui/ui_helpers.h"

namespace {

// A COLORREF holds red in its lowest byte, then green, then blue.
int Red(COLORREF c) { return static_cast<int>(c & 0xFF); }
int Green(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

// The squared distance is enough for comparing, and its largest value, 3 * 255 * 255 = 195075,
// fits an int.
int Distance(COLORREF a, COLORREF b)
{
    const int r = Red(a) - Red(b);
    const int g = Green(a) - Green(b);
    const int bl = Blue(a) - Blue(b);
    return r * r + g * g + bl * bl;
}

// The name sits in the gap between the two channels' waveform bands (y0 + 30 .. y0 + 40), so it
// hides no point of either.
constexpr int CLIP_NAME_TOP = 30;
constexpr int UPPER_BAND_TOP = 1;
constexpr int UPPER_BAND_BOTTOM = 34;
constexpr int LOWER_BAND_TOP = 36;
constexpr int LOWER_BAND_BOTTOM = 68;

}  // namespace

// The mean of each channel, rounded down: 255 and 0 give 127.
COLORREF BlendColour(COLORREF colour, COLORREF toward)
{
    return RGB((Red(colour) + Red(toward)) / 2, (Green(colour) + Green(toward)) / 2, (Blue(colour) + Blue(toward)) / 2);
}

COLORREF ContrastColour(COLORREF back, COLORREF wave)
{
    // Orange first: on the default white fill with black points it is the one that wins.
    static const COLORREF candidates[] = {RGB(255, 128, 0), RGB(0, 0, 255),   RGB(255, 0, 255), RGB(0, 200, 255),
                                          RGB(255, 255, 0), RGB(220, 0, 0),   RGB(0, 170, 0),   RGB(255, 255, 255),
                                          RGB(0, 0, 0)};
    COLORREF best = candidates[0];
    int best_distance = -1;
    for (COLORREF c : candidates) {
        // A candidate is worth its distance to the nearer of the two colours. On white with black
        // points orange scores 81154 and the next best, RGB(0, 200, 255), scores 68050. On a tie
        // the earlier one stays.
        const int d = std::min(Distance(c, back), Distance(c, wave));
        if (d > best_distance) {
            best_distance = d;
            best = c;
        }
    }
    return best;
}

CLIP_LOOK ClipLook(COLORREF back, COLORREF wave, COLORREF track, bool muted)
{
    CLIP_LOOK look;
    look.back = muted ? BlendColour(back, track) : back;
    // The wave fades towards the fill already dimmed above, so the order of these lines matters.
    look.wave = muted ? BlendColour(wave, look.back) : wave;
    look.line = ContrastColour(look.back, look.wave);
    if (muted) look.line = BlendColour(look.line, look.back);
    return look;
}

// True when the curve changes nothing: fewer than two points, or every level at 100. The count is
// clamped first, so a bad one cannot read past the array.
bool CurveIsUnity(const VOLUME_CURVE& curve)
{
    const int32_t count = std::min(std::max(curve.count, 0), CURVE_MAX_POINTS);
    if (count < 2) return true;
    for (int32_t i = 0; i < count; ++i)
        if (curve.points[i].level != 100) return false;
    return true;
}

// Level 0 lies on the band's bottom row and the top level on its top row, with anything outside
// held to them. For y0 = 0 in the upper band, half the top level gives 34 - 16 = 18. Swap trades
// the two channels' bands.
int EnvelopeY(int32_t level, int channel, bool swap, int y0)
{
    const bool upper = (channel == 0) != swap;
    const int top = y0 + (upper ? UPPER_BAND_TOP : LOWER_BAND_TOP);
    const int bottom = y0 + (upper ? UPPER_BAND_BOTTOM : LOWER_BAND_BOTTOM);
    const int64_t clamped = std::min<int64_t>(std::max<int64_t>(level, 0), ENVELOPE_BAND_TOP_LEVEL);
    return bottom - static_cast<int>(clamped * (bottom - top) / ENVELOPE_BAND_TOP_LEVEL);
}

void DrawClipEnvelopes(HDC dc, const CLIP_ENTRY& clip, int channels, bool swap, double start_x, double width,
                       const RECT& rect, COLORREF colour)
{
    if (!dc || !(width > 0.0) || rect.right - rect.left < 2) return;
    HBRUSH brush = nullptr;
    for (int channel = 0; channel < std::min(channels, 2); ++channel) {
        const VOLUME_CURVE& curve = clip.curve[channel];
        if (CurveIsUnity(curve)) continue;
        // Made at the first curve worth drawing, so clips with flat curves cost no GDI object.
        if (!brush) brush = CreateSolidBrush(colour);
        int previous = 0;
        bool first = true;
        // A level held over neighbouring columns is one fill.
        int run_left = 0;
        int run_y = 0;
        auto flush = [&](int right) {
            if (right <= run_left) return;
            const RECT cells{run_left, run_y, right, run_y + 1};
            FillRect(dc, &cells, brush);
        };
        for (int x = rect.left + 1; x < rect.right; ++x) {
            // The envelope step of the frames under the column's middle, as the mixdown steps it.
            const double along = (static_cast<double>(x) + 0.5 - start_x) / width;
            // Columns at the rim can fall just outside the clip, so the step is held within the
            // curve's range.
            const int32_t step = static_cast<int32_t>(std::min(std::max(along * CURVE_SCALE, 0.0), CURVE_SCALE - 1.0));
            int32_t level = 100;
            if (!CurveLevel(curve, step, &level)) level = 100;
            const int y = EnvelopeY(level, channel, swap, rect.top);
            if (!first && y == previous) continue;
            if (!first) flush(x);
            // Joined to the previous column, so a steep change stays one unbroken line.
            if (!first && (y > previous + 1 || y < previous - 1)) {
                // Fills only the rows between the two levels: from 10 to 15 it covers 11 to 14,
                // and the run that starts here draws 15.
                const RECT cells{x, std::min(previous, y) + 1, x + 1, std::max(previous, y)};
                FillRect(dc, &cells, brush);
            }
            run_left = x;
            run_y = y;
            previous = y;
            first = false;
        }
        if (!first) flush(rect.right);
    }
    if (brush) DeleteObject(brush);
}

namespace {

// The width of every character-boundary prefix of a name in the DC's font.
std::vector<std::pair<size_t, int>> PrefixWidths(HDC dc, const std::string& name)
{
    std::vector<std::pair<size_t, int>> widths;
    for (size_t end = 1; end <= name.size(); ++end) {
        // Skips UTF-8 continuation bytes, so no prefix ends inside a character: a two-byte letter
        // yields one entry, not two.
        if (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) continue;
        SIZE extent{};
        if (!GetTextExtentPoint32A(dc, name.c_str(), static_cast<int>(end), &extent)) break;
        widths.push_back({end, static_cast<int>(extent.cx)});
    }
    return widths;
}

}  // namespace

CLIP_NAME_PICTURES::~CLIP_NAME_PICTURES() { Release(); }

void CLIP_NAME_PICTURES::Release()
{
    for (auto& kept : pictures_) {
        PICTURE& p = kept.second;
        // The bitmap must be out of its DC before it can be deleted.
        SelectObject(p.dc, p.replaced);
        DeleteObject(p.bitmap);
        DeleteDC(p.dc);
    }
    pictures_.clear();
}

void CLIP_NAME_PICTURES::Draw(HDC dc, HFONT font, const std::string& path, const RECT& rect, const CLIP_LOOK& look)
{
    if (!dc || rect.right - rect.left < CLIP_NAME_MIN_WIDTH) return;
    std::string name = path;
    StripDirectory(&name);
    if (name.empty()) return;
    // The font is not part of the key, so a kept picture stays in the font it was first drawn with
    // until Release.
    const KEY key{name, look.wave, look.back};
    auto found = pictures_.find(key);
    if (found == pictures_.end()) {
        // At the limit the whole store is emptied, and names still on view are rendered again as
        // they are drawn.
        if (pictures_.size() >= CLIP_NAME_PICTURE_LIMIT) Release();
        PICTURE p;
        HGDIOBJ old_font = SelectObject(dc, font);
        p.prefixes = PrefixWidths(dc, name);
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        SelectObject(dc, old_font);
        p.width = p.prefixes.empty() ? 0 : p.prefixes.back().second;
        p.height = static_cast<int>(metrics.tmHeight);
        if (p.width <= 0 || p.height <= 0) return;
        p.dc = CreateCompatibleDC(dc);
        // Made from the target DC, because a fresh memory DC holds a monochrome bitmap and would
        // yield another.
        p.bitmap = CreateCompatibleBitmap(dc, p.width, p.height);
        if (!p.dc || !p.bitmap) {
            if (p.bitmap) DeleteObject(p.bitmap);
            if (p.dc) DeleteDC(p.dc);
            return;
        }
        p.replaced = SelectObject(p.dc, p.bitmap);
        HGDIOBJ replaced_font = SelectObject(p.dc, font);
        SetTextColor(p.dc, look.wave);
        SetBkColor(p.dc, look.back);
        // Opaque text also paints its background, which covers the new bitmap's undefined pixels.
        SetBkMode(p.dc, OPAQUE);
        TextOutA(p.dc, 0, 0, name.c_str(), static_cast<int>(name.size()));
        SelectObject(p.dc, replaced_font);
        // From here the map holds the handles, and Release frees them.
        found = pictures_.emplace(key, p).first;
    }
    // The name cut after the last whole character that fits, as the text drawn that long.
    const PICTURE& p = found->second;
    int width = 0;
    for (const auto& prefix : p.prefixes) {
        // The 4 leaves 2 pixels on each side. In a rect 100 wide the limit is 96, so of prefixes
        // 90 and 97 wide the first is shown.
        if (prefix.second > rect.right - rect.left - 4) break;
        width = prefix.second;
    }
    if (width > 0) BitBlt(dc, rect.left + 2, rect.top + CLIP_NAME_TOP, width, p.height, p.dc, 0, 0, SRCCOPY);
}
