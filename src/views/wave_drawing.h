#pragma once
// The drawing primitives both views share: the waveform of a source row, the waveform of a clip,
// the time ruler, a clip's sample format and a rectangle drawn through a mix mode. Waveforms come
// from the sources' overview caches only, one pixel per cache frame and channel, so their cost is
// bounded by the cache size and never touches a WAV file. Each function first tests its inputs and
// draws nothing rather than failing.
#include <cstdint>

#include "model/view_scale.h"
#include "platform/windows.h"
#include "wave/pcm_format.h"

class TRACK_DATA_CLASS;

// Vertical offset of a sample from its band's centre line, -12 .. +12 (positive values lie below
// the line): trunc((u - 128) / 128 × 25 × 0.5) for an unsigned 8-bit byte u, trunc(v / 32768 × 25
// × 0.5) for a signed 16-bit little-endian v, 0 for any other width.
int SampleAmplitude(const uint8_t* sample, int bits_per_sample);

// The waveform of source row `source` (input window) in the data colour, clipped to the times
// that lie between x = 21 and rect->right and to the source's length. Draws nothing without a DC,
// view or rectangle, at a scale <= 0, for a source out of range, for a row that misses the
// rectangle vertically, or for a source without an overview. Points at x <= 21 are left out; the
// last cache frame is never drawn.
void DrawSourceWave(HDC dc, const TRACK_DATA_CLASS& model, int32_t source, const VIEW_SCALE* view,
                    const RECT* rect, COLORREF colour);

// The waveform of a clip (output window), anchored at the clip's own start x = trunc((pos_ms -
// left_ms) × scale + 21), even where that lies left of the view: the cache frame at or just
// before the clip's first frame is drawn there, later ones trunc(SamplesToMs(r, rate) × scale) to
// its right, and only points with x_from < x < x_to appear, the frames left of x_from not being
// walked at all. Rate, channels and width are those of *format (the clip's source, see
// GetClipFormat). Channel 0 uses the upper band and the others the lower one; the track's swap
// flag exchanges the two. Draws nothing without a DC, view, rectangle or format, at a scale <= 0,
// for a track, clip or source out of range, or for a source without an overview.
void DrawClipWave(HDC dc, const TRACK_DATA_CLASS& model, int32_t track, int32_t clip, const VIEW_SCALE* view,
                  const RECT* rect, const PCM_FORMAT* format, int x_from, int x_to, COLORREF colour);

// The ruler band: ticks at the finest power-of-ten step more than 5 pixels apart, 5 pixels high at
// multiples of ten steps and 3 elsewhere, labelled in seconds ("2", "2.5", "2.01") at the tall
// ticks, or at every tick when ticks lie more than 30 pixels apart, leaving out a label that would
// run into the previous one. Nothing without a view or rectangle, at a scale <= 0, or when the
// rectangle's right edge is not beyond x = 21.
void DrawTimeRuler(HDC dc, const VIEW_SCALE* view, const RECT* rect, COLORREF colour);

// Copies the format of the clip's source to *format. False (nothing copied) without a destination,
// for a track or clip out of range, or for a clip whose source is not a slot.
bool GetClipFormat(const TRACK_DATA_CLASS& model, int32_t track, int32_t clip, PCM_FORMAT* format);

// Draws rect with a 1-pixel pen and a brush, both solid in colour, through the mix mode, then puts
// the DC back to R2_COPYPEN and its previous pen and brush. Each pixel is touched once, so with
// R2_NOTXORPEN drawing the same rectangle twice restores the picture.
void DrawMixRect(HDC dc, const RECT& rect, COLORREF colour, int mode);
