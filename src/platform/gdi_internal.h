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
// A DC's pixels for the length of one drawing call: the extent is read once and, when the target
// has a direct view, pixels are reached without a virtual call each.
class DC_PIXELS {
public:
    explicit DC_PIXELS(DC_TARGET& target) : target_(target), view_(target.View()) {
        width_ = view_ ? view_->width : target.Width();
        height_ = view_ ? view_->height : target.Height();
    }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The target's direct view, or null.
    const PIXEL_VIEW* View() const { return view_; }
    DC_TARGET& Target() { return target_; }
    // The pixel of device point (x, y) when it lies inside the extent and is visible, else null.
    uint32_t* At(int64_t x, int64_t y) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
        if (view_) return view_->Holds(x, y) ? view_->At(static_cast<int>(x), static_cast<int>(y)) : nullptr;
        return target_.PixelAt(static_cast<int>(x), static_cast<int>(y));
    }
    // Pixels x0 <= x < x1 of row y (inside the extent, x0 < x1) when they all lie in one run of one
    // buffer, else null.
    // A run of alike points from (x0, y), as DC_TARGET::Run.
    int Run(int y, int x0, int x1, uint32_t** pixels) {
        if (!view_) return target_.Run(y, x0, x1, pixels);
        *pixels = At(x0, y);
        return 1;
    }
    uint32_t* Row(int y, int x0, int x1) {
        if (!view_) return target_.Row(y, x0, x1);
        const RECT& v = view_->visible;
        if (y < v.top || y >= v.bottom || x0 < v.left || x1 > v.right) return nullptr;
        return view_->At(x0, y);
    }

private:
    DC_TARGET& target_;
    const PIXEL_VIEW* view_;
    int width_;
    int height_;
};

// Sets the inclusive columns first..last of row y (clipped to the extent and to what is visible)
// to pixel, whatever the DC's mix mode.
void FillRun(DC_PIXELS& pixels, int64_t y, int64_t first, int64_t last, uint32_t pixel);

// The live DC of a handle, or null when stale.
GDI_DC* FindDC(HDC dc);
// The live object of a handle, or null when stale (stock objects are always live).
GDI_REF FindObject(HGDIOBJ object);
// Resolves the Qt font and its metrics; false without a Qt GUI application.
bool ResolveFont(GDI_FONT_DATA* font);
// The colour of a system-colour brush value ((HBRUSH)(index + 1)); false when it is not one or no
// source is installed.
bool SysColorBrushPixel(HBRUSH brush, uint32_t* pixel);
