#pragma once
// Platform-internal: how a device context reaches its pixels. Window DCs, the screen DC and memory
// DCs all draw through a DC_TARGET, so the GDI routines never know what kind of surface they write.
#include <QFont>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/win_types.h"

// A rectangle of one pixel buffer that a DC reaches without asking per pixel: device point (x, y)
// inside visible is bits[(y + dy) * stride + x + dx]. visible lies inside the extent (width x height).
struct PIXEL_VIEW {
    uint32_t* bits = nullptr;
    ptrdiff_t stride = 0;  // pixels from one buffer row to the next
    int dx = 0;
    int dy = 0;
    int width = 0;
    int height = 0;
    RECT visible{};
    // No other target can reach this buffer, so a copy from or into another DC cannot overlap it.
    bool exclusive = false;

    bool Holds(int64_t x, int64_t y) const {
        return x >= visible.left && x < visible.right && y >= visible.top && y < visible.bottom;
    }
    uint32_t* At(int x, int y) const { return bits + (ptrdiff_t(y) + dy) * stride + (ptrdiff_t(x) + dx); }
};

// Where a DC's pixels go. Pixels are QImage::Format_RGB32 values (0xffRRGGBB).
class DC_TARGET {
public:
    virtual ~DC_TARGET() = default;
    // Device extent of the DC (client or window size, or the selected bitmap's size).
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // The pixel that shows device point (x, y), or null when the point is clipped away. A window DC
    // without WS_CLIPCHILDREN returns the pixel of the child surface that covers the point.
    virtual uint32_t* PixelAt(int x, int y) = 0;
    // Optional fast path: the pixel of (x0, y) when every point x0 <= x < x1 of row y is visible and
    // lies contiguously in one surface (so Row(...)[i] is the pixel of (x0 + i, y)); otherwise null,
    // and the caller falls back to PixelAt. Callers pass x0 < x1.
    virtual uint32_t* Row(int y, int x0, int x1) {
        (void)y;
        (void)x0;
        (void)x1;
        return nullptr;
    }
    // Points x0 <= x < x0 + n of row y (n >= 1, returned, x0 + n <= x1) that are alike: all clipped
    // away (*pixels null) or all lying one after the other in one surface row (*pixels the first
    // one's). The default takes one point at a time. Callers pass x0 < x1, inside the extent.
    virtual int Run(int y, int x0, int x1, uint32_t** pixels) {
        (void)x1;
        *pixels = PixelAt(x0, y);
        return 1;
    }
    // Optional fastest path: when the visible points of the whole extent are exactly one rectangle
    // of one buffer, that view (PixelAt(x, y) == View()->At(x, y) there and null elsewhere); else
    // null. Drawing calls ask once per call, since anything done to the surface in between may move
    // its pixels; the view stays the target's.
    virtual const PIXEL_VIEW* View() { return nullptr; }
    // Called after drawing so the owner can schedule a screen update.
    virtual void Touched() {}
};

// A target over one QImage (not owned): device point (x, y) is image pixel (x + origin_x,
// y + origin_y), visible only inside clip (in image coordinates, intersected with the image).
// The extent is the clip's size unless given. Window DCs of a window whose surface is a single image
// (or a child clipped to its own surface) can use this as is.
class IMAGE_TARGET : public DC_TARGET {
public:
    IMAGE_TARGET(QImage* image, int origin_x, int origin_y, const RECT& clip, int width, int height);
    // The whole image, origin at its top-left.
    explicit IMAGE_TARGET(QImage* image);
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    uint32_t* PixelAt(int x, int y) override;
    uint32_t* Row(int y, int x0, int x1) override;
    const PIXEL_VIEW* View() override;

private:
    QImage* image_;
    int origin_x_;
    int origin_y_;
    RECT clip_;
    int width_;
    int height_;
    PIXEL_VIEW view_;
};

// A DC drawing into target (owned by the DC) with the default state: black 1-px pen, white brush,
// system font, R2_COPYPEN, black text, white opaque background, current position (0, 0).
// ReleaseDC/EndPaint use DestroyTargetDC; DeleteDC destroys it too. Null target → NULL.
HDC CreateTargetDC(std::unique_ptr<DC_TARGET> target);
// Destroys a DC made with CreateTargetDC (or a memory DC); false for NULL or a stale handle.
bool DestroyTargetDC(HDC dc);
// The target a DC draws into (for a memory DC: a view of its selected bitmap), or null when stale.
DC_TARGET* TargetOfDC(HDC dc);
// The pixels of a bitmap (test hook bitmapPixels, window code that shows an off-screen picture),
// or null for a stale or non-bitmap handle. Valid until the bitmap is deleted.
QImage* BitmapImage(HBITMAP bitmap);

// Brushes made from system colour indexes ((HBRUSH)(COLOR_BTNFACE + 1)) are resolved through this
// source, which the window side installs; without one FillRect refuses them. Returns the previous one.
using SYS_COLOR_SOURCE = COLORREF (*)(int index);
SYS_COLOR_SOURCE SetSysColorSource(SYS_COLOR_SOURCE source);

// The Qt font of an HFONT (for the Qt-backed controls' WM_SETFONT and the dialog units); false when
// stale or not a font. Fonts are made with QFont::NoAntialias and the face map applied.
bool FontOfHandle(HFONT font, QFont* out);

// COLORREF (0x00BBGGRR; top byte ignored) and the surface pixel (0xffRRGGBB).
inline uint32_t PixelOfColor(COLORREF color) {
    return 0xff000000u | ((color & 0xffu) << 16) | (color & 0xff00u) | ((color >> 16) & 0xffu);
}
inline COLORREF ColorOfPixel(uint32_t pixel) {
    return ((pixel >> 16) & 0xffu) | (pixel & 0xff00u) | ((pixel & 0xffu) << 16);
}
