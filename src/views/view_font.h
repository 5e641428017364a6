#pragma once
// The small font of both views: ruler labels, track and row numbers, made by MakeFont
// (ui/ui_helpers.h) as MakeFont(VIEW_FONT_HEIGHT, false, false, VIEW_FONT_FACE).

constexpr int VIEW_FONT_HEIGHT = 10;  // cell height in pixels
constexpr char VIEW_FONT_FACE[] = "ＭＳ ゴシック";
