// Fonts and text: Qt renders the glyphs, our own code puts them into the DC's pixels.
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QString>

#include "platform/gdi_internal.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int FONT_DEFAULT_PIXELS = 12;
constexpr int FONT_MAX_PIXELS = 2048;

QString MappedFamily(const char* face) {
    // The fixed-pitch face keeps fixed pitch; everything else gets the proportional Gothic.
    if (std::strcmp(face, "ＭＳ ゴシック") == 0) return QStringLiteral("IPAGothic");
    return QStringLiteral("IPAPGothic");
}

QFont BaseFont(const LOGFONTA& logical) {
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, logical.lfFaceName, LF_FACESIZE);
    QFont font(MappedFamily(face));
    font.setStyleStrategy(QFont::NoAntialias);
    // Full hinting rounds every advance to whole pixels, as the text layout of the views expects:
    // without it the Gothic digits at 9 px are 4.5 px apart.
    font.setHintingPreference(QFont::PreferFullHinting);
    // A text is as wide as its characters' advances added up, with no pair adjustments.
    font.setKerning(false);
    int weight = logical.lfWeight == FW_DONTCARE ? FW_NORMAL : logical.lfWeight;
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    font.setItalic(logical.lfItalic != 0);
    font.setUnderline(logical.lfUnderline != 0);
    font.setStrikeOut(logical.lfStrikeOut != 0);
    return font;
}

// Bumped when a Qt application goes away, so fonts resolved under it are resolved again.
int font_generation = 0;
bool generation_watch = false;

void WatchApplication() {
    if (generation_watch) return;
    generation_watch = true;
    qAddPostRoutine([] {
        ++font_generation;
        generation_watch = false;
    });
}

bool HaveGuiApplication() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// The font of a live DC, resolved; null when the DC is stale or fonts are unavailable.
GDI_DC* TextDC(HDC dc) {
    GDI_DC* target = FindDC(dc);
    if (!target || !target->font || !ResolveFont(&target->font->font)) return nullptr;
    return target;
}

}  // namespace

bool ResolveFont(GDI_FONT_DATA* font) {
    if (!HaveGuiApplication()) return false;
    if (font->resolved && font->generation == font_generation) return true;
    WatchApplication();
    QFont qfont = BaseFont(font->logical);
    int64_t height = font->logical.lfHeight;
    int pixels = FONT_DEFAULT_PIXELS;
    if (height < 0) {
        pixels = static_cast<int>(std::min<int64_t>(-height, FONT_MAX_PIXELS));
    } else if (height > 0) {
        // A positive height is the whole cell: take the largest size whose cell still fits.
        pixels = 1;
        for (int size = static_cast<int>(std::min<int64_t>(height, FONT_MAX_PIXELS)); size > 1; --size) {
            qfont.setPixelSize(size);
            if (QFontMetrics(qfont).height() <= height) {
                pixels = size;
                break;
            }
        }
    }
    qfont.setPixelSize(pixels);
    QFontMetrics metrics(qfont);
    font->qfont = qfont;
    font->pixel_size = pixels;
    font->ascent = metrics.ascent();
    font->descent = metrics.descent();
    font->resolved = true;
    font->generation = font_generation;
    return true;
}

bool FontOfHandle(HFONT font, QFont* out) {
    GDI_REF object = FindObject(font);
    if (!object || object->kind != GDI_KIND::FONT || !out || !ResolveFont(&object->font)) return false;
    *out = object->font.qfont;
    return true;
}

HFONT CreateFontIndirectA(const LOGFONTA* logical) {
    if (!logical) return nullptr;
    GDI_REF font = std::make_shared<GDI_OBJECT>();
    font->kind = GDI_KIND::FONT;
    font->font.logical = *logical;
    // The face need not be terminated inside the record.
    font->font.logical.lfFaceName[LF_FACESIZE - 1] = '\0';
    return RegisterObject(font);
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strike_out, DWORD char_set, DWORD out_precision,
                  DWORD clip_precision, DWORD quality, DWORD pitch_and_family, const char* face) {
    LOGFONTA logical;
    logical.lfHeight = height;
    logical.lfWidth = width;
    logical.lfEscapement = escapement;
    logical.lfOrientation = orientation;
    logical.lfWeight = weight;
    logical.lfItalic = static_cast<BYTE>(italic != 0);
    logical.lfUnderline = static_cast<BYTE>(underline != 0);
    logical.lfStrikeOut = static_cast<BYTE>(strike_out != 0);
    logical.lfCharSet = static_cast<BYTE>(char_set);
    logical.lfOutPrecision = static_cast<BYTE>(out_precision);
    logical.lfClipPrecision = static_cast<BYTE>(clip_precision);
    logical.lfQuality = static_cast<BYTE>(quality);
    logical.lfPitchAndFamily = static_cast<BYTE>(pitch_and_family);
    if (face) std::strncpy(logical.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&logical);
}

BOOL GetTextExtentPoint32A(HDC dc, const char* text, int length, SIZE* size) {
    GDI_DC* target = TextDC(dc);
    if (!target || !size || length < 0 || (!text && length > 0)) return FALSE;
    const GDI_FONT_DATA& font = target->font->font;
    size->cx = length > 0 ? QFontMetrics(font.qfont).horizontalAdvance(QString::fromUtf8(text, length)) : 0;
    size->cy = font.ascent + font.descent;
    return TRUE;
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics) {
    GDI_DC* target = TextDC(dc);
    if (!target || !metrics) return FALSE;
    const GDI_FONT_DATA& font = target->font->font;
    QFontMetrics qmetrics(font.qfont);
    TEXTMETRICA result;
    result.tmHeight = font.ascent + font.descent;
    result.tmAscent = font.ascent;
    result.tmDescent = font.descent;
    result.tmInternalLeading = std::max(0, result.tmHeight - font.pixel_size);
    result.tmExternalLeading = std::max(0, qmetrics.leading());
    result.tmAveCharWidth = qmetrics.averageCharWidth();
    result.tmMaxCharWidth = qmetrics.maxWidth();
    result.tmWeight = font.logical.lfWeight == FW_DONTCARE ? FW_NORMAL : font.logical.lfWeight;
    result.tmDigitizedAspectX = 96;
    result.tmDigitizedAspectY = 96;
    result.tmFirstChar = 0x20;
    result.tmLastChar = 0xff;
    result.tmDefaultChar = '?';
    result.tmBreakChar = ' ';
    result.tmItalic = font.logical.lfItalic;
    result.tmUnderlined = font.logical.lfUnderline;
    result.tmStruckOut = font.logical.lfStrikeOut;
    result.tmPitchAndFamily = font.logical.lfPitchAndFamily;
    result.tmCharSet = font.logical.lfCharSet;
    *metrics = result;
    return TRUE;
}

BOOL TextOutA(HDC dc, int x, int y, const char* text, int length) {
    GDI_DC* target = TextDC(dc);
    if (!target || length < 0 || (!text && length > 0)) return FALSE;
    const GDI_FONT_DATA& font = target->font->font;
    DC_PIXELS surface(*target->target);
    const QString string = length > 0 ? QString::fromUtf8(text, length) : QString();
    QFontMetrics metrics(font.qfont);
    const int advance = string.isEmpty() ? 0 : metrics.horizontalAdvance(string);
    const int cell_height = font.ascent + font.descent;
    if (target->bk_mode == OPAQUE && advance > 0) {
        for (int row = 0; row < cell_height; ++row) {
            FillRun(surface, int64_t(y) + row, x, int64_t(x) + advance - 1, target->bk_pixel);
        }
    }
    if (!string.isEmpty()) {
        // Render white on black into a scratch image with room for glyphs that reach outside
        // the cell, then copy the lit pixels in the text colour. Without antialiasing every lit
        // pixel is fully lit, so nothing is blended.
        QRect ink = metrics.boundingRect(string);
        const int margin = 2;
        const int left = std::min(0, ink.left()) - margin;
        const int top = std::min(-font.ascent, ink.top()) - margin;
        const int right = std::max(advance, ink.right() + 1) + margin;
        const int bottom = std::max(font.descent, ink.bottom() + 1) + margin;
        QImage mask(right - left, bottom - top, QImage::Format_RGB32);
        if (mask.isNull()) return FALSE;
        mask.fill(0xff000000u);
        {
            QPainter painter(&mask);
            painter.setFont(font.qfont);
            painter.setPen(QColor(255, 255, 255));
            painter.drawText(QPoint(-left, -top), string);
        }
        const int64_t origin_x = int64_t(x) + left;
        const int64_t origin_y = int64_t(y) + font.ascent + top;
        for (int row = 0; row < mask.height(); ++row) {
            const uint32_t* line = reinterpret_cast<const uint32_t*>(mask.constScanLine(row));
            for (int col = 0; col < mask.width(); ++col) {
                if ((line[col] & 0x00ffffffu) == 0) continue;
                if (uint32_t* p = surface.At(origin_x + col, origin_y + row)) *p = target->text_pixel;
            }
        }
    }
    surface.Target().Touched();
    return TRUE;
}
