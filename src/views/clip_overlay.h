#pragma once
// What the output pane draws over a clip besides its waveform, so that the picture tells what
// will be heard: each channel's envelope as a line across its band, the dimmed look of a clip on a
// muted track, and the source's file name at its left, between the channels' waveform bands.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "model/records.h"
#include "platform/windows.h"

// The level at the top of an envelope band: the data-volume graph's opening range (3.0), so a
// clip's line sits where the graph shows it when opened; higher levels run along the top.
constexpr int32_t ENVELOPE_BAND_TOP_LEVEL = 300;
// The narrowest clip, in pixels, that gets its name.
constexpr int CLIP_NAME_MIN_WIDTH = 24;

// The colours a clip is drawn in: fill, waveform and envelope line.
struct CLIP_LOOK {
    COLORREF back = 0;
    COLORREF wave = 0;
    COLORREF line = 0;
};

// Halfway between colour and toward, channel by channel (truncating).
COLORREF BlendColour(COLORREF colour, COLORREF toward);
// The colour of a few strong ones furthest from both the fill and the waveform colour, so an
// envelope line shows on every clip colour.
COLORREF ContrastColour(COLORREF back, COLORREF wave);
// The look of clips of a track: back and wave as the settings give them; on a muted track the
// fill halfway to the track colour and the waveform halfway to that fill.
CLIP_LOOK ClipLook(COLORREF back, COLORREF wave, COLORREF track, bool muted);

// Whether a curve leaves the gain at 1.0 throughout (fewer than two points, or every point in use
// at 100 percent), so that no line needs drawing.
bool CurveIsUnity(const VOLUME_CURVE& curve);

// y of an envelope level in the band of source channel `channel` of a row whose top is y0: the
// row's upper half (y0 + 1 .. y0 + 34) or lower half (y0 + 36 .. y0 + 68), level 0 at the
// bottom, ENVELOPE_BAND_TOP_LEVEL and above at the top. The track's swap flag exchanges the halves
// as it exchanges the waveform bands.
int EnvelopeY(int32_t level, int channel, bool swap, int y0);

// The envelope of each of the clip's `channels` channels (1 or 2) whose curve is not unity, as a
// 1-pixel line through the columns left < x < right of the clip's rectangle, each column at the
// gain the mixdown gives the frames under it. start_x is the clip's own (possibly off-view) left
// edge and width its width in pixels, as the waveform is anchored.
void DrawClipEnvelopes(HDC dc, const CLIP_ENTRY& clip, int channels, bool swap, double start_x, double width,
                       const RECT& rect, COLORREF colour);

// The most clip names kept as pictures before all are let go.
constexpr size_t CLIP_NAME_PICTURE_LIMIT = 512;

// Clips' file names, each drawn once into a picture of its own and copied from there, since a
// show-all view of many clips would otherwise draw the same few texts hundreds of times a repaint.
// The owner (the output pane) releases them.
class CLIP_NAME_PICTURES {
public:
    CLIP_NAME_PICTURES() = default;
    CLIP_NAME_PICTURES(const CLIP_NAME_PICTURES&) = delete;
    CLIP_NAME_PICTURES& operator=(const CLIP_NAME_PICTURES&) = delete;
    ~CLIP_NAME_PICTURES();

    // The file name (path without its directories) in `font` at the clip's left, y0 + 30
    // (between the waveform bands), in the waveform colour on the fill colour, cut after the
    // last whole character that fits inside the rectangle; nothing for a clip narrower than
    // CLIP_NAME_MIN_WIDTH or an empty name. The pixels are those of the text drawn there.
    void Draw(HDC dc, HFONT font, const std::string& path, const RECT& rect, const CLIP_LOOK& look);
    void Release();

private:
    struct PICTURE {
        HDC dc = nullptr;
        HBITMAP bitmap = nullptr;
        HGDIOBJ replaced = nullptr;
        int width = 0;
        int height = 0;
        std::vector<std::pair<size_t, int>> prefixes;  // bytes and width of each whole-character prefix
    };
    using KEY = std::tuple<std::string, COLORREF, COLORREF>;
    std::map<KEY, PICTURE> pictures_;
};
