// Bitmap and icon resources: palette pictures registered by the program, loaded as GDI bitmaps,
// icon handles and Qt window icons.
#include "platform/image_resources.h"

#include <QPainter>

#include <map>
#include <memory>
#include <vector>

#include "platform/dc_target.h"
#include "platform/image_internal.h"
#include "platform/resources.h"
#include "platform/top_host.h"
#include "platform/window_internal.h"

namespace layer {
namespace {

// Pictures registered per instance, as palette indexes or ARGB data, are turned into QImages on
// demand and handed out as GDI bitmaps, icon handles or Qt icons. Registration fills the
// per-instance tables and the loaders search them by resource number, so it has to come before
// loading. Loaded icons live in a second map keyed by handle value, which the Qt icon, the sized
// image and the window icon are taken from. The tables keep the caller's pointers, not copies of
// the pixels, so that data must outlive later loads.
struct IMAGE_TABLES {
    std::vector<BITMAP_RESOURCE> bitmaps;
    std::vector<ICON_RESOURCE> icons;
};

std::map<uintptr_t, IMAGE_TABLES>& Tables()
{
    static std::map<uintptr_t, IMAGE_TABLES> tables;
    return tables;
}

// Creates the entry when the instance has none; a null instance stands for the program's own.
IMAGE_TABLES& TablesFor(HINSTANCE instance)
{
    return Tables()[reinterpret_cast<uintptr_t>(instance ? instance : ProgramInstance())];
}

// Looks up without creating an entry, so a failed load leaves the map as it was.
const IMAGE_TABLES* FindTables(HINSTANCE instance)
{
    auto it = Tables().find(reinterpret_cast<uintptr_t>(instance ? instance : ProgramInstance()));
    return it == Tables().end() ? nullptr : &it->second;
}

struct ICON_OBJ {
    std::vector<QImage> images;  // ARGB32
    bool shared = false;
};

// Icon handles count up and are never reused, like the layer's other handles.
std::map<uintptr_t, ICON_OBJ>& Icons()
{
    static std::map<uintptr_t, ICON_OBJ> icons;
    return icons;
}
uintptr_t g_next_icon = 0x7e100000u;
HICON g_standard_icon = nullptr;

// The number sits in the pointer's low 16 bits; the pointer is never dereferenced.
WORD ResourceNumber(const char* name) { return LOWORD(reinterpret_cast<uintptr_t>(name)); }

uint32_t PalettePixel(int index) { return PixelOfColor(Palette16Colour(index)); }

QImage ImageOfIconImage(const ICON_IMAGE& src)
{
    // A null image marks unusable data, and LoadIconA leaves such images out.
    if (src.width <= 0 || src.height <= 0 || (!src.argb && !src.indexes))
        return QImage();
    QImage img(src.width, src.height, QImage::Format_ARGB32);
    for (int y = 0; y < src.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
        for (int x = 0; x < src.width; ++x) {
            size_t i = size_t(y) * size_t(src.width) + size_t(x);
            // The transparent index is tested before the palette lookup, which would turn 255 into
            // black.
            if (src.argb)
                row[x] = src.argb[i];
            else
                row[x] = src.indexes[i] == ICON_TRANSPARENT_INDEX ? 0u : PalettePixel(src.indexes[i]);
        }
    }
    return img;
}

// The standard application icon: a small window with a title bar, drawn once.
QImage StandardIconImage(int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(0);
    QPainter p(&img);
    // For size 32 the margin is 4 and the frame starts at (4, 6), 23 wide and 19 high; the title
    // bar is 5 high.
    int m = size / 8;
    QRect frame(m, m + size / 16, size - 2 * m - 1, size - 2 * m - size / 8 - 1);
    p.fillRect(frame, QColor(255, 255, 255));
    // drawRect's outline reaches one pixel past the frame's width, so the title bar is filled one
    // pixel wider to meet it.
    p.fillRect(QRect(frame.left(), frame.top(), frame.width() + 1, std::max(2, size / 6)), QColor(0, 0, 128));
    p.setPen(QColor(0, 0, 0));
    p.drawRect(frame);
    return img;
}

HICON NewIcon(ICON_OBJ obj)
{
    auto h = g_next_icon++;
    Icons()[h] = std::move(obj);
    return reinterpret_cast<HICON>(h);
}

// The pointer stays valid until DestroyIcon erases the entry, since map nodes do not move.
const ICON_OBJ* IconOf(HICON icon)
{
    auto it = Icons().find(reinterpret_cast<uintptr_t>(icon));
    return it == Icons().end() ? nullptr : &it->second;
}

}  // namespace

bool BitmapResourceImage(HINSTANCE instance, WORD id, QImage* out)
{
    const IMAGE_TABLES* t = FindTables(instance);
    if (!t || !out)
        return false;
    for (const BITMAP_RESOURCE& b : t->bitmaps) {
        // Unusable entries are passed over, so a later entry with the same number can still supply
        // the picture.
        if (b.id != id || b.width <= 0 || b.height <= 0 || !b.indexes)
            continue;
        QImage img(b.width, b.height, QImage::Format_RGB32);
        for (int y = 0; y < b.height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
            for (int x = 0; x < b.width; ++x)
                row[x] = PalettePixel(b.indexes[size_t(y) * size_t(b.width) + size_t(x)]);
        }
        *out = img;
        return true;
    }
    return false;
}

// Every size goes into the one QIcon. QPixmap needs a running GUI application, which
// ApplyClassIcon checks before it calls this.
QIcon QtIconOf(HICON icon)
{
    const ICON_OBJ* obj = IconOf(icon);
    QIcon q;
    if (obj)
        for (const QImage& img : obj->images)
            q.addPixmap(QPixmap::fromImage(img));
    return q;
}

bool IconImage(HICON icon, int size, QImage* out)
{
    const ICON_OBJ* obj = IconOf(icon);
    if (!obj || obj->images.empty() || !out)
        return false;
    const QImage* best = &obj->images.front();
    // Only widths are compared, and a tie keeps the earlier image: for size 24, images of 16 and
    // 32 are both 8 off, so a 16 listed first is scaled up.
    for (const QImage& img : obj->images)
        if (std::abs(img.width() - size) < std::abs(best->width() - size))
            best = &img;
    *out = best->width() == size ? *best : best->scaled(size, size);
    return true;
}

void ApplyClassIcon(WND* w)
{
    if (!w || !w->host || !w->cls || !w->cls->icon || !ApplicationReady())
        return;
    QIcon q = QtIconOf(w->cls->icon);
    // An empty icon is not applied, so the host keeps the one it has.
    if (!q.isNull())
        w->host->setWindowIcon(q);
}

}  // namespace layer

using namespace layer;

COLORREF Palette16Colour(int index)
{
    static const COLORREF palette[PALETTE16_COLOURS] = {
        RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
        RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
        RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
        RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
    };
    return (index >= 0 && index < PALETTE16_COLOURS) ? palette[index] : RGB(0, 0, 0);
}

void RegisterBitmapResources(HINSTANCE instance, const BITMAP_RESOURCE* bitmaps, size_t count)
{
    // A null pointer gives an empty range whatever the count, which clears the instance's table.
    TablesFor(instance).bitmaps.assign(bitmaps, bitmaps ? bitmaps + count : bitmaps);
}

void RegisterIconResources(HINSTANCE instance, const ICON_RESOURCE* icons, size_t count)
{
    TablesFor(instance).icons.assign(icons, icons ? icons + count : icons);
}

HBITMAP LoadBitmapA(HINSTANCE instance, const char* name)
{
    if (!name || !IS_INTRESOURCE(name))
        return nullptr;
    QImage img;
    if (!BitmapResourceImage(instance, ResourceNumber(name), &img))
        return nullptr;
    // The screen DC is needed only to choose the new bitmap's format, so it is released at once.
    HDC screen = GetDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(screen, img.width(), img.height());
    ReleaseDC(nullptr, screen);
    QImage* pixels = BitmapImage(bm);
    if (!pixels) {
        DeleteObject(bm);
        return nullptr;
    }
    // Copying stops at the smaller of the two sizes in each direction.
    for (int y = 0; y < img.height() && y < pixels->height(); ++y)
        for (int x = 0; x < img.width() && x < pixels->width(); ++x)
            pixels->setPixel(x, y, img.pixel(x, y));
    return bm;
}

HICON LoadIconA(HINSTANCE instance, const char* name)
{
    if (!name || !IS_INTRESOURCE(name))
        return nullptr;
    WORD id = ResourceNumber(name);
    // Here a null instance means the standard icons, not the program's own table as in FindTables.
    if (!instance) {
        if (id != ResourceNumber(IDI_APPLICATION))
            return nullptr;
        // The first request builds the icon in two sizes; later ones get the same handle.
        if (!IconOf(g_standard_icon)) {
            ICON_OBJ obj;
            obj.shared = true;
            obj.images = {StandardIconImage(16), StandardIconImage(32)};
            g_standard_icon = NewIcon(std::move(obj));
        }
        return g_standard_icon;
    }
    const IMAGE_TABLES* t = FindTables(instance);
    if (!t)
        return nullptr;
    for (const ICON_RESOURCE& r : t->icons) {
        if (r.id != id || !r.images)
            continue;
        ICON_OBJ obj;
        for (size_t i = 0; i < r.count; ++i) {
            QImage img = ImageOfIconImage(r.images[i]);
            if (!img.isNull())
                obj.images.push_back(img);
        }
        // The first entry with this number and an image list decides: if none of its images is
        // usable, the search ends here.
        if (obj.images.empty())
            return nullptr;
        return NewIcon(std::move(obj));
    }
    return nullptr;
}

BOOL DestroyIcon(HICON icon)
{
    auto it = Icons().find(reinterpret_cast<uintptr_t>(icon));
    if (it == Icons().end())
        return FALSE;
    // A shared icon stays in the map and the call still reports success. Erasing any other frees
    // its images, and its handle then finds nothing in IconOf.
    if (!it->second.shared)
        Icons().erase(it);
    return TRUE;
}
