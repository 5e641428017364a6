#pragma once
// The small font of both views: ruler labels, track and row numbers.
#include "platform/windows.h"

constexpr int VIEW_FONT_HEIGHT = 10;  // cell height in pixels
constexpr char VIEW_FONT_FACE[] = "ＭＳ ゴシック";

// A new font of cell height 10, normal weight, upright, default character set, in the views'
// face; the caller deletes it.
inline HFONT CreateViewFont()
{
    return CreateFontA(VIEW_FONT_HEIGHT, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       VIEW_FONT_FACE);
}
