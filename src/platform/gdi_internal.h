#pragma once
// Platform-internal: the GDI object and DC records shared by the gdi_*.cpp files.
#include <QFont>
#include <QImage>

#include <cstdint>
#include <memory>

#include "platform/dc_target.h"
#include "platform/wingdi.h"

enum class GDI_KIND { PEN, BRUSH, FONT, BITMAP };

struct GDI_FONT_DATA {
    LOGFONTA logical;
    // Resolved on first use, since Qt fonts need a running application; again after the
    // application was replaced (tests make one per suite).
    bool resolved = false;
    int generation = 0;
    QFont qfont;
    int ascent = 0;
    int descent = 0;
    int pixel_size = 0;
};

struct GDI_OBJECT {
    GDI_KIND kind = GDI_KIND::PEN;
    bool stock = false;
    // Pen and brush.
    bool null_paint = false;  // PS_NULL pen or NULL_BRUSH
    int pen_width = 1;
    uint32_t pixel = 0xff000000u;
    // Font.
    GDI_FONT_DATA font;
    // Bitmap.
    QImage image;
    uintptr_t selected_into = 0;  // DC id holding this bitmap, 0 when free
};

using GDI_REF = std::shared_ptr<GDI_OBJECT>;

struct GDI_DC {
    uintptr_t id = 0;
    std::unique_ptr<DC_TARGET> target;
    bool memory = false;
    HGDIOBJ pen_handle = nullptr;
    HGDIOBJ brush_handle = nullptr;
    HGDIOBJ font_handle = nullptr;
    HGDIOBJ bitmap_handle = nullptr;
    // The selected objects stay alive while selected, even after DeleteObject.
    GDI_REF pen;
    GDI_REF brush;
    GDI_REF font;
    GDI_REF bitmap;
    int rop2 = R2_COPYPEN;
    uint32_t text_pixel = 0xff000000u;
    uint32_t bk_pixel = 0xffffffffu;
    int bk_mode = OPAQUE;
    int pos_x = 0;
    int pos_y = 0;
};

// A new handle for object.
HGDIOBJ RegisterObject(const GDI_REF& object);
// The pixel of device point (x, y) when it lies inside the DC's extent and is visible, else null.
inline uint32_t* PixelIn(DC_TARGET& target, int64_t x, int64_t y) {
    if (x < 0 || y < 0 || x >= target.Width() || y >= target.Height()) return nullptr;
    return target.PixelAt(static_cast<int>(x), static_cast<int>(y));
}
// The live DC of a handle, or null when stale.
GDI_DC* FindDC(HDC dc);
// The live object of a handle, or null when stale (stock objects are always live).
GDI_REF FindObject(HGDIOBJ object);
// Resolves the Qt font and its metrics; false without a Qt GUI application.
bool ResolveFont(GDI_FONT_DATA* font);
// The colour of a system-colour brush value ((HBRUSH)(index + 1)); false when it is not one or no
// source is installed.
bool SysColorBrushPixel(HBRUSH brush, uint32_t* pixel);
