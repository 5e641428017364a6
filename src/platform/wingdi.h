#pragma once
// Drawing side of our Win32-like layer: device contexts, pens, brushes, fonts, bitmaps, lines,
// rectangles, pixels, text and block copies. No Qt here: the program's code includes this header.
// Every function given a NULL or stale handle fails softly (FALSE, 0, NULL or CLR_INVALID).
// GUI thread only: the handle tables are not locked.
#include "platform/win_types.h"

// Mix modes. Only R2_NOTXORPEN, R2_COPYPEN and R2_MERGEPEN are supported by SetROP2.
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

#define PS_SOLID 0
#define PS_NULL 5
#define PS_INSIDEFRAME 6

#define TRANSPARENT 1
#define OPAQUE 2

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13
#define DEFAULT_GUI_FONT 17

#define SRCCOPY 0x00CC0020u

#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SHIFTJIS_CHARSET 128
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DEFAULT_PITCH 0
#define FF_DONTCARE 0

#define LF_FACESIZE 32

// Result of GetPixel/SetPixel/SetTextColor/SetBkColor on failure.
#define CLR_INVALID 0xFFFFFFFFu

// Palette-relative colours act as plain RGB: the top byte of a COLORREF is ignored.
#define PALETTERGB(r, g, b) (0x02000000u | RGB(r, g, b))

// Face names and all other text are UTF-8.
struct LOGFONTA {
    LONG lfHeight = 0;  // > 0: cell height (ascent + descent); < 0: em height; 0: default
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
};

struct TEXTMETRICA {
    LONG tmHeight = 0;  // cell height = ascent + descent
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
    LONG tmOverhang = 0;
    LONG tmDigitizedAspectX = 0;
    LONG tmDigitizedAspectY = 0;
    BYTE tmFirstChar = 0;
    BYTE tmLastChar = 0;
    BYTE tmDefaultChar = 0;
    BYTE tmBreakChar = 0;
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmPitchAndFamily = 0;
    BYTE tmCharSet = 0;
};

// What GetObjectA reports for a bitmap: always 32 bits per pixel, one plane, no bits pointer.
struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 0;
    WORD bmBitsPixel = 0;
    void* bmBits = nullptr;
};

// Memory contexts. CreateCompatibleDC(NULL or any DC) holds a shared 1 x 1 bitmap until another is
// selected; CreateCompatibleBitmap gives a black colour bitmap of w x h (0 x 0 allowed; NULL for a
// negative size, a stale DC or when memory runs out). A bitmap is selected into one DC at a time.
HDC CreateCompatibleDC(HDC dc);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Destroys any DC; the objects selected into it are not deleted.
BOOL DeleteDC(HDC dc);

// Pens: PS_SOLID (and PS_INSIDEFRAME, drawn as solid) of width 1..n (0 means 1), PS_NULL;
// other styles are refused (NULL).
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
HGDIOBJ GetStockObject(int index);
// Returns the previously selected object of the same kind, NULL when the DC or object is stale,
// or a bitmap cannot be selected there (not a memory DC, or selected into another DC).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// The handle becomes invalid at once; an object still selected keeps drawing until deselected.
// Stock objects are never deleted (TRUE).
BOOL DeleteObject(HGDIOBJ object);
// Fills a LOGFONTA for a font or a BITMAP for a bitmap; with a null buffer returns the size needed.
// Returns the bytes written, 0 when stale, another kind of object, or the buffer is too small.
int GetObjectA(HGDIOBJ object, int size_bytes, void* buffer);

// Returns the previous mode, 0 for a stale DC or an unsupported mode (then unchanged).
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);

// A line from the current position to (x, y) paints the start point but not the end point, and makes
// (x, y) the current position. A pen of width w paints a band of w pixels across the line, from
// offset -w/2 (truncated) to -w/2 + w - 1: rows for a line that is mostly horizontal, columns for
// one that is mostly vertical. Every pixel is touched once per segment.
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);
// Segments p[0]-p[1], p[1]-p[2], ... each without its end point; the current position is unchanged.
BOOL Polyline(HDC dc, const POINT* points, int count);
// The pen outlines the pixel border of [l, r-1] x [t, b-1] (a band of its width centred on it);
// the brush fills [l+1, r-2] x [t+1, b-2] where the outline does not; both through the mix mode.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
// Plain copy of [left, right-1] x [top, bottom-1]; brush may be (HBRUSH)(COLOR_xxx + 1).
// Returns 1 on success (also when empty), 0 for a stale DC or brush.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// Plain copy. Returns the colour set, CLR_INVALID when stale or outside the surface.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);
// Pixel copy of w x h (SRCCOPY only), clipped to both surfaces; overlapping areas of one surface
// copy as if through a buffer. FALSE for a stale DC or another operation.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x, int source_y,
            DWORD rop);

// Faces: "ＭＳ ゴシック" → IPAGothic, "ＭＳ Ｐゴシック" and any other face → IPAPGothic. A positive
// height is the cell height (the largest pixel size whose cell fits), a negative one the em height.
// Glyphs are not antialiased, so their pixels are exactly the text colour.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strike_out, DWORD char_set, DWORD out_precision,
                  DWORD clip_precision, DWORD quality, DWORD pitch_and_family, const char* face);
HFONT CreateFontIndirectA(const LOGFONTA* font);
// (x, y) is the top-left of the text cell; length in bytes (UTF-8). OPAQUE fills the cell with the
// background colour first; the mix mode does not apply. FALSE when stale or no Qt application runs.
BOOL TextOutA(HDC dc, int x, int y, const char* text, int length);
// Width = sum of the advances, height = the cell height.
BOOL GetTextExtentPoint32A(HDC dc, const char* text, int length, SIZE* size);
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
// These return the previous value; CLR_INVALID / 0 when stale (or an unknown mode).
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
