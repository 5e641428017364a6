// GDI handles, objects and device contexts.
#include "platform/gdi_internal.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

// Handles are numbered from one counter and never reused, so a stale handle is never mistaken for a
// live one. Values below FIRST_HANDLE stay free for system-colour brushes and stock objects.
constexpr uintptr_t FIRST_HANDLE = 0x10000;
// Stock handles are STOCK_BASE plus the GetStockObject index, so 18 slots take 0x1000 to 0x1011.
// The shared one-pixel bitmap follows at 0x1012, still well below FIRST_HANDLE.
constexpr uintptr_t STOCK_BASE = 0x1000;
constexpr int STOCK_COUNT = 18;
// Colour bitmaps larger than this are refused rather than attempted.
constexpr int64_t BITMAP_MAX_PIXELS = int64_t(1) << 28;

// The one set of tables behind every handle. objects holds one reference per created object and
// selected objects are held by their DCs as well, while dcs is the sole owner of each DC. No lock
// guards it, so calls that touch it must not overlap.
struct GDI_STATE {
    uintptr_t next_handle = FIRST_HANDLE;
    std::unordered_map<uintptr_t, GDI_REF> objects;
    std::unordered_map<uintptr_t, std::unique_ptr<GDI_DC>> dcs;
    // The DC found last; handles are never reused, so only destroying it makes the entry wrong.
    uintptr_t last_dc_value = 0;
    // Borrowed from dcs. A rehash of the map moves only the unique_ptr, not the GDI_DC, so the
    // address holds until the DC is destroyed.
    GDI_DC* last_dc = nullptr;
    // Slots that State() does not fill stay null, and lookups of those indexes yield null.
    GDI_REF stock[STOCK_COUNT];
    GDI_REF one_pixel_bitmap;
    SYS_COLOR_SOURCE sys_color = nullptr;
};

GDI_REF MakeObject(GDI_KIND kind) {
    auto object = std::make_shared<GDI_OBJECT>();
    object->kind = kind;
    return object;
}

// The stock flag makes DeleteObject leave the object alone, so stock handles stay good for the
// life of the process.
GDI_REF StockPen(uint32_t pixel, bool null_paint) {
    GDI_REF pen = MakeObject(GDI_KIND::PEN);
    pen->stock = true;
    pen->pixel = pixel;
    pen->null_paint = null_paint;
    return pen;
}

GDI_REF StockBrush(uint32_t pixel, bool null_paint) {
    GDI_REF brush = MakeObject(GDI_KIND::BRUSH);
    brush->stock = true;
    brush->pixel = pixel;
    brush->null_paint = null_paint;
    return brush;
}

// Records only the logical font; the Qt font is left unresolved. strncpy stops one byte short of
// the array, and the terminator is there because make_shared zeroes the new record first.
GDI_REF StockFont(const char* face, int height) {
    GDI_REF font = MakeObject(GDI_KIND::FONT);
    font->stock = true;
    font->font.logical.lfHeight = height;
    font->font.logical.lfWeight = FW_NORMAL;
    font->font.logical.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(font->font.logical.lfFaceName, face, LF_FACESIZE - 1);
    return font;
}

// Never destroyed: Qt fonts must not outlive the application in static destructors.
GDI_STATE& State() {
    // The lambda runs once, on the first call from anywhere, so no start-up call is needed and use
    // during static initialisation works too.
    static GDI_STATE* state = [] {
        auto* s = new GDI_STATE;
        s->stock[WHITE_BRUSH] = StockBrush(0xffffffffu, false);
        s->stock[LTGRAY_BRUSH] = StockBrush(0xffc0c0c0u, false);
        s->stock[GRAY_BRUSH] = StockBrush(0xff808080u, false);
        s->stock[DKGRAY_BRUSH] = StockBrush(0xff404040u, false);
        s->stock[BLACK_BRUSH] = StockBrush(0xff000000u, false);
        s->stock[NULL_BRUSH] = StockBrush(0xff000000u, true);
        s->stock[WHITE_PEN] = StockPen(0xffffffffu, false);
        s->stock[BLACK_PEN] = StockPen(0xff000000u, false);
        s->stock[NULL_PEN] = StockPen(0xff000000u, true);
        // The dialogs' 9-point face; 12 pixels at 96 dpi.
        s->stock[SYSTEM_FONT] = StockFont("ＭＳ Ｐゴシック", -12);
        s->stock[DEFAULT_GUI_FONT] = StockFont("ＭＳ Ｐゴシック", -12);
        // Kept outside stock[], so GetStockObject cannot hand it out. Programs meet its handle
        // only as the previous bitmap of a memory DC.
        s->one_pixel_bitmap = MakeObject(GDI_KIND::BITMAP);
        s->one_pixel_bitmap->stock = true;
        s->one_pixel_bitmap->image = QImage(1, 1, QImage::Format_RGB32);
        s->one_pixel_bitmap->image.fill(0xff000000u);
        return s;
    }();
    return *state;
}

uintptr_t HandleValue(const void* handle) { return reinterpret_cast<uintptr_t>(handle); }

HGDIOBJ ObjectHandle(uintptr_t value) { return reinterpret_cast<HGDIOBJ>(value); }

HGDIOBJ StockHandle(int index) { return ObjectHandle(STOCK_BASE + static_cast<uintptr_t>(index)); }

constexpr uintptr_t ONE_PIXEL_BITMAP = STOCK_BASE + STOCK_COUNT;

// A memory DC draws into whatever bitmap is selected into it at the time.
class MEMORY_TARGET : public DC_TARGET {
public:
    // dc is a plain back pointer. The DC owns this target, so it outlives it, and the DC must stay
    // at the same heap address.
    explicit MEMORY_TARGET(GDI_DC* dc) : dc_(dc) {}
    int Width() const override { return dc_->bitmap ? dc_->bitmap->image.width() : 0; }
    int Height() const override { return dc_->bitmap ? dc_->bitmap->image.height() : 0; }
    // Null for points outside the bitmap or when it has no pixels. The non-const scanLine()
    // detaches shared image data first, so a write through the pointer does not show up in a copy
    // of the image.
    uint32_t* PixelAt(int x, int y) override {
        QImage* image = Image();
        if (!image || x < 0 || y < 0 || x >= image->width() || y >= image->height()) return nullptr;
        return reinterpret_cast<uint32_t*>(image->scanLine(y)) + x;
    }
    // x1 is exclusive, so x1 equal to the width is allowed. A run that is partly outside gives
    // null and is not shortened.
    uint32_t* Row(int y, int x0, int x1) override {
        QImage* image = Image();
        if (!image || y < 0 || y >= image->height() || x0 < 0 || x1 > image->width()) return nullptr;
        return reinterpret_cast<uint32_t*>(image->scanLine(y)) + x0;
    }
    // The result points at a member that a later call may rewrite, so use it for one drawing call
    // and do not keep it. Null means no bitmap, a zero-size one or one that is not 32-bit.
    const PIXEL_VIEW* View() override {
        GDI_OBJECT* bitmap = dc_->bitmap.get();
        if (!bitmap) return nullptr;
        QImage& image = bitmap->image;
        // The bits found last time stay valid while the same image data is ours alone: another
        // bitmap selected, the image replaced or written through QImage, or its data shared with a
        // copy (which our writes must not reach) all show in the address, the cache key or the
        // detached state.
        if (&image != cached_image_ || image.cacheKey() != cached_key_ || !image.isDetached()) {
            // Cleared before the checks below, so an early return cannot leave an old entry that a
            // later call would match.
            cached_image_ = nullptr;
            if (image.isNull() || image.depth() != 32) return nullptr;
            cached_.bits = reinterpret_cast<uint32_t*>(image.bits());
            // The stride counts pixels, not bytes: a 10-pixel line of 40 bytes gives 10.
            cached_.stride = image.bytesPerLine() / 4;
            cached_.width = image.width();
            cached_.height = image.height();
            cached_.visible = RECT{0, 0, cached_.width, cached_.height};
            // The stock one-pixel bitmap sits in every fresh memory DC at once.
            cached_.exclusive = !bitmap->stock;
            cached_image_ = &image;
            // Read after bits(), because bits() detaches the image and changes its cache key. A
            // key taken earlier would never match and each call would fetch the bits again.
            cached_key_ = image.cacheKey();
        }
        return &cached_;
    }

private:
    QImage* Image() const {
        if (!dc_->bitmap || dc_->bitmap->image.isNull()) return nullptr;
        return &dc_->bitmap->image;
    }
    GDI_DC* dc_;
    // Null while nothing is cached. It is only compared with the current image's address, never
    // dereferenced.
    const QImage* cached_image_ = nullptr;
    qint64 cached_key_ = 0;
    PIXEL_VIEW cached_;
};

// Takes ownership, numbers the DC and gives it the default pen, brush and font. The bitmap is left
// as the caller set it: the one-pixel bitmap for memory DCs, none for target DCs.
HDC AddDC(std::unique_ptr<GDI_DC> dc) {
    GDI_STATE& state = State();
    uintptr_t value = state.next_handle++;
    dc->id = value;
    dc->pen_handle = StockHandle(BLACK_PEN);
    dc->pen = state.stock[BLACK_PEN];
    dc->brush_handle = StockHandle(WHITE_BRUSH);
    dc->brush = state.stock[WHITE_BRUSH];
    dc->font_handle = StockHandle(SYSTEM_FONT);
    dc->font = state.stock[SYSTEM_FONT];
    state.dcs.emplace(value, std::move(dc));
    return reinterpret_cast<HDC>(value);
}

// Frees the DC's bitmap for selection elsewhere. Must run while dc->bitmap still names the old
// bitmap. The stock bitmap is passed over, since its selected_into stays 0 and DC ids start at
// FIRST_HANDLE.
void ReleaseBitmap(GDI_DC* dc) {
    if (dc->bitmap && dc->bitmap->selected_into == dc->id) dc->bitmap->selected_into = 0;
}

}  // namespace

HGDIOBJ RegisterObject(const GDI_REF& object) {
    GDI_STATE& state = State();
    uintptr_t value = state.next_handle++;
    state.objects.emplace(value, object);
    return ObjectHandle(value);
}

GDI_DC* FindDC(HDC dc) {
    GDI_STATE& state = State();
    // Drawing code calls with the same DC many times in a row (a waveform is set pixel by pixel).
    const uintptr_t value = HandleValue(dc);
    // 0 marks an empty cache, so a null handle goes on to the map, which has no such key. A failed
    // lookup leaves the cached entry in place.
    if (value == state.last_dc_value && value != 0) return state.last_dc;
    auto found = state.dcs.find(value);
    if (found == state.dcs.end()) return nullptr;
    state.last_dc_value = value;
    state.last_dc = found->second.get();
    return state.last_dc;
}

// Returns a counted reference, so the object survives for the caller even if its handle is deleted
// meanwhile. System-colour brush values (1 to 31) are not objects and give null here;
// SysColorBrushPixel handles them.
GDI_REF FindObject(HGDIOBJ object) {
    GDI_STATE& state = State();
    uintptr_t value = HandleValue(object);
    if (value >= STOCK_BASE && value < STOCK_BASE + STOCK_COUNT) return state.stock[value - STOCK_BASE];
    if (value == ONE_PIXEL_BITMAP) return state.one_pixel_bitmap;
    auto found = state.objects.find(value);
    return found == state.objects.end() ? nullptr : found->second;
}

// On false *pixel is left untouched. A brush value of 16 asks the source for colour index 15.
bool SysColorBrushPixel(HBRUSH brush, uint32_t* pixel) {
    uintptr_t value = HandleValue(brush);
    // COLOR_xxx + 1 for the indexes the layer knows (0 .. 30).
    if (value == 0 || value > 31) return false;
    SYS_COLOR_SOURCE source = State().sys_color;
    if (!source) return false;
    *pixel = PixelOfColor(source(static_cast<int>(value) - 1));
    return true;
}

// Hands back the former source so that a caller can restore it; null uninstalls.
SYS_COLOR_SOURCE SetSysColorSource(SYS_COLOR_SOURCE source) {
    SYS_COLOR_SOURCE previous = State().sys_color;
    State().sys_color = source;
    return previous;
}

// The image is borrowed and clip is in image coordinates. Both are checked only here, so the image
// must outlive the target and keep its size and depth. A null or non-32-bit image gets an empty
// clip, which makes PixelAt, Row and View return null before they touch it.
IMAGE_TARGET::IMAGE_TARGET(QImage* image, int origin_x, int origin_y, const RECT& clip, int width,
                           int height)
    : image_(image), origin_x_(origin_x), origin_y_(origin_y), clip_(clip), width_(width),
      height_(height) {
    if (!image_ || image_->isNull() || image_->depth() != 32) {
        clip_ = RECT{};
        return;
    }
    // Cut to the image, so later checks need only the clip: columns -5 to 120 on an image 100 wide
    // become 0 to 100.
    clip_.left = std::max<LONG>(clip_.left, 0);
    clip_.top = std::max<LONG>(clip_.top, 0);
    clip_.right = std::min<LONG>(clip_.right, image_->width());
    clip_.bottom = std::min<LONG>(clip_.bottom, image_->height());
}

IMAGE_TARGET::IMAGE_TARGET(QImage* image)
    : IMAGE_TARGET(image, 0, 0, RECT{0, 0, image ? image->width() : 0, image ? image->height() : 0},
                   image ? image->width() : 0, image ? image->height() : 0) {}

uint32_t* IMAGE_TARGET::PixelAt(int x, int y) {
    // Widened before adding, so extreme coordinates cannot overflow int. With origin 10, device
    // column 3 is image column 13.
    int64_t ix = int64_t(x) + origin_x_;
    int64_t iy = int64_t(y) + origin_y_;
    if (ix < clip_.left || ix >= clip_.right || iy < clip_.top || iy >= clip_.bottom) return nullptr;
    return reinterpret_cast<uint32_t*>(image_->scanLine(static_cast<int>(iy))) + ix;
}

// Either the whole run lies inside the clip or the result is null. ix1 is exclusive and may equal
// clip_.right.
uint32_t* IMAGE_TARGET::Row(int y, int x0, int x1) {
    int64_t iy = int64_t(y) + origin_y_;
    int64_t ix0 = int64_t(x0) + origin_x_;
    int64_t ix1 = int64_t(x1) + origin_x_;
    if (iy < clip_.top || iy >= clip_.bottom || ix0 < clip_.left || ix1 > clip_.right) return nullptr;
    return reinterpret_cast<uint32_t*>(image_->scanLine(static_cast<int>(iy))) + ix0;
}

// Filled afresh on each call, so it follows an image whose data has moved. With origin 10 and
// width 50, clip columns 20 to 40 become visible columns 10 to 30, while 70 to 100 clamp to 50 to
// 50, which is empty.
const PIXEL_VIEW* IMAGE_TARGET::View() {
    if (clip_.right <= clip_.left || clip_.bottom <= clip_.top || width_ <= 0 || height_ <= 0) return nullptr;
    view_.bits = reinterpret_cast<uint32_t*>(image_->bits());
    view_.stride = image_->bytesPerLine() / 4;
    view_.dx = origin_x_;
    view_.dy = origin_y_;
    view_.width = width_;
    view_.height = height_;
    // The clip in device coordinates, inside the extent.
    view_.visible = RECT{static_cast<LONG>(std::clamp<int64_t>(int64_t(clip_.left) - origin_x_, 0, width_)),
                         static_cast<LONG>(std::clamp<int64_t>(int64_t(clip_.top) - origin_y_, 0, height_)),
                         static_cast<LONG>(std::clamp<int64_t>(int64_t(clip_.right) - origin_x_, 0, width_)),
                         static_cast<LONG>(std::clamp<int64_t>(int64_t(clip_.bottom) - origin_y_, 0, height_))};
    // The image belongs to whoever made the target; other targets may share it.
    view_.exclusive = false;
    return &view_;
}

// Takes ownership of target. The DC is not a memory DC, so SelectObject refuses bitmaps for it.
HDC CreateTargetDC(std::unique_ptr<DC_TARGET> target) {
    if (!target) return nullptr;
    auto dc = std::make_unique<GDI_DC>();
    dc->target = std::move(target);
    return AddDC(std::move(dc));
}

bool DestroyTargetDC(HDC dc) {
    GDI_STATE& state = State();
    auto found = state.dcs.find(HandleValue(dc));
    if (found == state.dcs.end()) return false;
    ReleaseBitmap(found->second.get());
    // FindDC checks this entry before the map, so leaving it would return a dangling pointer for
    // the dead handle.
    if (state.last_dc_value == found->first) {
        state.last_dc_value = 0;
        state.last_dc = nullptr;
    }
    state.dcs.erase(found);
    return true;
}

DC_TARGET* TargetOfDC(HDC dc) {
    GDI_DC* found = FindDC(dc);
    return found ? found->target.get() : nullptr;
}

// The pointer lasts as long as the bitmap object does. A zero-size bitmap gives a valid pointer to
// a null QImage.
QImage* BitmapImage(HBITMAP bitmap) {
    GDI_REF object = FindObject(bitmap);
    if (!object || object->kind != GDI_KIND::BITMAP) return nullptr;
    return &object->image;
}

HDC CreateCompatibleDC(HDC reference) {
    // NULL means the screen; any live DC will do as the reference, a stale one will not.
    if (reference && !FindDC(reference)) return nullptr;
    auto dc = std::make_unique<GDI_DC>();
    dc->memory = true;
    // The target keeps this raw pointer; moving the unique_ptr into the table later does not move
    // the DC itself.
    dc->target = std::make_unique<MEMORY_TARGET>(dc.get());
    dc->bitmap_handle = ObjectHandle(ONE_PIXEL_BITMAP);
    dc->bitmap = State().one_pixel_bitmap;
    return AddDC(std::move(dc));
}

HBITMAP CreateCompatibleBitmap(HDC reference, int width, int height) {
    if (!FindDC(reference) || width < 0 || height < 0) return nullptr;
    // Multiplied in 64 bits, since 65536 x 65536 would overflow int. 16384 x 16384 is exactly 2^28
    // and still passes.
    if (int64_t(width) * height > BITMAP_MAX_PIXELS) return nullptr;
    GDI_REF bitmap = MakeObject(GDI_KIND::BITMAP);
    // Always a colour bitmap, even when the reference is a fresh memory DC.
    if (width > 0 && height > 0) {
        // Zero-size bitmaps skip this and still get a handle, with a null image that reports width
        // and height 0.
        bitmap->image = QImage(width, height, QImage::Format_RGB32);
        if (bitmap->image.isNull()) return nullptr;
        bitmap->image.fill(0xff000000u);
    }
    return RegisterObject(bitmap);
}

BOOL DeleteDC(HDC dc) { return DestroyTargetDC(dc) ? TRUE : FALSE; }

HPEN CreatePen(int style, int width, COLORREF color) {
    if (style != PS_SOLID && style != PS_NULL && style != PS_INSIDEFRAME) return nullptr;
    GDI_REF pen = MakeObject(GDI_KIND::PEN);
    pen->null_paint = style == PS_NULL;
    // Widths of 0 or less become 1.
    pen->pen_width = std::max(1, width);
    pen->pixel = PixelOfColor(color);
    return RegisterObject(pen);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    GDI_REF brush = MakeObject(GDI_KIND::BRUSH);
    brush->pixel = PixelOfColor(color);
    return RegisterObject(brush);
}

HGDIOBJ GetStockObject(int index) {
    if (index < 0 || index >= STOCK_COUNT || !State().stock[index]) return nullptr;
    return StockHandle(index);
}

// Each case swaps the handle and the counted reference together and returns the old handle for the
// caller to restore. A stale DC or object gives null and changes nothing.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    GDI_DC* target = FindDC(dc);
    GDI_REF selected = FindObject(object);
    if (!target || !selected) return nullptr;
    HGDIOBJ previous = nullptr;
    switch (selected->kind) {
    case GDI_KIND::PEN:
        previous = target->pen_handle;
        target->pen_handle = object;
        target->pen = selected;
        break;
    case GDI_KIND::BRUSH:
        previous = target->brush_handle;
        target->brush_handle = object;
        target->brush = selected;
        break;
    case GDI_KIND::FONT:
        previous = target->font_handle;
        target->font_handle = object;
        target->font = selected;
        break;
    case GDI_KIND::BITMAP:
        if (!target->memory) return nullptr;
        // Must come before the in-use test, which would otherwise refuse a bitmap already selected
        // into this same DC.
        if (selected == target->bitmap) return target->bitmap_handle;
        // A bitmap belongs to one DC at a time; the stock one is exempt because all fresh memory
        // DCs share it.
        if (!selected->stock && selected->selected_into != 0) return nullptr;
        // Done before target->bitmap changes. Afterwards the old bitmap could no longer be reached
        // and would stay marked as in use.
        ReleaseBitmap(target);
        previous = target->bitmap_handle;
        target->bitmap_handle = object;
        target->bitmap = selected;
        if (!selected->stock) selected->selected_into = target->id;
        break;
    }
    return previous;
}

// Drops only the table's reference. A DC that has the object selected goes on drawing with it, but
// the handle is stale at once, so a second delete returns FALSE.
BOOL DeleteObject(HGDIOBJ object) {
    GDI_REF found = FindObject(object);
    if (!found) return FALSE;
    if (found->stock) return TRUE;
    State().objects.erase(HandleValue(object));
    return TRUE;
}

// A null buffer asks for the size needed. A buffer that is too small gets nothing written and 0
// returned, as do pens and brushes.
int GetObjectA(HGDIOBJ object, int size_bytes, void* buffer) {
    GDI_REF found = FindObject(object);
    if (!found) return 0;
    if (found->kind == GDI_KIND::FONT) {
        constexpr int need = static_cast<int>(sizeof(LOGFONTA));
        if (!buffer) return need;
        if (size_bytes < need) return 0;
        std::memcpy(buffer, &found->font.logical, sizeof(LOGFONTA));
        return need;
    }
    if (found->kind == GDI_KIND::BITMAP) {
        constexpr int need = static_cast<int>(sizeof(BITMAP));
        if (!buffer) return need;
        if (size_bytes < need) return 0;
        BITMAP info;
        info.bmWidth = found->image.width();
        info.bmHeight = found->image.height();
        // 32-bit lines need no padding: a width of 10 gives 40 bytes.
        info.bmWidthBytes = found->image.width() * 4;
        info.bmPlanes = 1;
        info.bmBitsPixel = 32;
        std::memcpy(buffer, &info, sizeof(BITMAP));
        return need;
    }
    return 0;
}

// Returns 0, with the mode unchanged, for a stale DC or a mode other than these three.
int SetROP2(HDC dc, int mode) {
    GDI_DC* target = FindDC(dc);
    if (!target) return 0;
    if (mode != R2_COPYPEN && mode != R2_NOTXORPEN && mode != R2_MERGEPEN) return 0;
    int previous = target->rop2;
    target->rop2 = mode;
    return previous;
}

int GetROP2(HDC dc) {
    GDI_DC* target = FindDC(dc);
    return target ? target->rop2 : 0;
}

// The colour is stored as a pixel and converted back for the return value. A new DC starts with
// black text.
COLORREF SetTextColor(HDC dc, COLORREF color) {
    GDI_DC* target = FindDC(dc);
    if (!target) return CLR_INVALID;
    COLORREF previous = ColorOfPixel(target->text_pixel);
    target->text_pixel = PixelOfColor(color);
    return previous;
}

COLORREF GetTextColor(HDC dc) {
    GDI_DC* target = FindDC(dc);
    return target ? ColorOfPixel(target->text_pixel) : CLR_INVALID;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    GDI_DC* target = FindDC(dc);
    if (!target) return CLR_INVALID;
    COLORREF previous = ColorOfPixel(target->bk_pixel);
    target->bk_pixel = PixelOfColor(color);
    return previous;
}

COLORREF GetBkColor(HDC dc) {
    GDI_DC* target = FindDC(dc);
    return target ? ColorOfPixel(target->bk_pixel) : CLR_INVALID;
}

// 0 means failure and leaves the mode as it was; a new DC starts as OPAQUE.
int SetBkMode(HDC dc, int mode) {
    GDI_DC* target = FindDC(dc);
    if (!target || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int previous = target->bk_mode;
    target->bk_mode = mode;
    return previous;
}

int GetBkMode(HDC dc) {
    GDI_DC* target = FindDC(dc);
    return target ? target->bk_mode : 0;
}
