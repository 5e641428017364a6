// Memory and image DCs write their pixels straight into the buffer; a DC whose target only answers
// pixel by pixel must end up with the same picture for every drawing call.
#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "layer_fixture.h"
#include "platform/dc_target.h"
#include "platform/wingdi.h"

namespace {

constexpr int WIDTH = 12;
constexpr int HEIGHT = 8;

// The same surface, reached only through PixelAt: no rows, no direct view.
class PIXEL_ONLY_TARGET : public IMAGE_TARGET {
public:
    using IMAGE_TARGET::IMAGE_TARGET;
    uint32_t* Row(int, int, int) override { return nullptr; }
    const PIXEL_VIEW* View() override { return nullptr; }
};

// Every pixel different, with the top byte of some left below 0xff as a foreign writer might
// leave it (QImage::setPixel would make it opaque).
QImage Pattern(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            uint32_t top = (x + y) % 5 == 0 ? 0x7f000000u : 0xff000000u;
            row[x] = top | uint32_t(x * 19 + seed) << 16 | uint32_t(y * 31 + seed) << 8 | uint32_t(x * y);
        }
    }
    return image;
}

// The stored words, top byte included (QImage's own comparison ignores it for this format).
std::vector<uint32_t> Words(const QImage& image) {
    std::vector<uint32_t> words;
    for (int y = 0; y < image.height(); ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        words.insert(words.end(), row, row + image.width());
    }
    return words;
}

void Line(HDC dc, int x0, int y0, int x1, int y1, int width, COLORREF colour, int rop) {
    HPEN pen = CreatePen(PS_SOLID, width, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    SetROP2(dc, rop);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    SetROP2(dc, R2_COPYPEN);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void Lines(HDC dc) {
    for (int rop : {R2_COPYPEN, R2_NOTXORPEN, R2_MERGEPEN}) {
        Line(dc, -3, 2, 14, 6, 1, RGB(200, 10, 10), rop);
        Line(dc, 5, -2, 3, 11, 3, RGB(10, 200, 10), rop);
        Line(dc, 0, 7, 11, 7, 2, RGB(10, 10, 200), rop);
    }
    POINT points[] = {{-1, -1}, {6, 3}, {6, 9}, {13, 0}};
    Polyline(dc, points, 4);
}

void Rectangles(HDC dc) {
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(0, 0, 255));
    HBRUSH brush = CreateSolidBrush(RGB(255, 255, 0));
    HGDIOBJ old_pen = SelectObject(dc, pen);
    HGDIOBJ old_brush = SelectObject(dc, brush);
    Rectangle(dc, -2, 1, 6, 20);
    SetROP2(dc, R2_NOTXORPEN);
    Rectangle(dc, 3, -1, 11, 6);
    SetROP2(dc, R2_MERGEPEN);
    SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 7, 2, 15, 7);
    SetROP2(dc, R2_COPYPEN);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    SelectObject(dc, pen);
    Rectangle(dc, 1, 1, 9, 5);
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void Fills(HDC dc) {
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    const RECT rects[] = {{-5, -5, 4, 3}, {10, 6, 30, 30}, {3, 2, 9, 7}, {6, 6, 6, 9}, {2, 4, 20, 5}};
    for (const RECT& r : rects) FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void Pixels(HDC dc) {
    for (int y = -1; y <= HEIGHT; y += 3) {
        for (int x = -1; x <= WIDTH; ++x) SetPixel(dc, x, y, RGB(x * 20, 5, y * 30));
    }
    // What GetPixel reads back is set again one row down.
    for (int x = -1; x <= WIDTH; ++x) {
        COLORREF c = GetPixel(dc, x, 3);
        if (c != CLR_INVALID) SetPixel(dc, x, 4, c);
    }
}

void Text(HDC dc) {
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkColor(dc, RGB(0, 0, 255));
    TextOutA(dc, -3, 1, "Ab8", 3);
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 6, -4, "W", 1);
}

// Blocks copied onto themselves, shifted every way.
void CopiesWithinTheSurface(HDC dc) {
    const POINT shifts[] = {{2, 1}, {-2, -1}, {3, -2}, {-3, 2}, {0, 3}, {0, -3}, {4, 0}, {-4, 0}, {0, 0}};
    for (POINT s : shifts) BitBlt(dc, 2 + s.x, 2 + s.y, 9, 6, dc, 2, 2, SRCCOPY);
}

void CopiesFromAnotherBitmap(HDC dc) {
    HDC source = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(source, 7, 5);
    HGDIOBJ old = SelectObject(source, bitmap);
    *BitmapImage(bitmap) = Pattern(7, 5, 90);
    BitBlt(dc, -2, 3, 7, 5, source, 0, 0, SRCCOPY);
    BitBlt(dc, 8, -1, 10, 10, source, 1, 1, SRCCOPY);
    BitBlt(source, 0, 0, 7, 5, dc, 4, 2, SRCCOPY);
    BitBlt(dc, 3, 3, 7, 5, source, -1, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteObject(bitmap);
    DeleteDC(source);
}

struct DRAWING {
    const char* label;
    void (*draw)(HDC dc);
};

const DRAWING DRAWINGS[] = {
    {"lines in every mode", Lines},
    {"rectangles", Rectangles},
    {"fills", Fills},
    {"pixels", Pixels},
    {"text", Text},
    {"copies within the surface", CopiesWithinTheSurface},
    {"copies from another bitmap", CopiesFromAnotherBitmap},
};

// Device (0, 0) at image (2, 1), visible in image columns 1..9 and rows 2..7 only.
constexpr int ORIGIN_X = 2;
constexpr int ORIGIN_Y = 1;
constexpr RECT CLIP{1, 2, 10, 8};

class GdiDirectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (QCoreApplication::instance()) return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "platform_tests";
        static char* argv[] = {name, nullptr};
        application_ = new QApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete application_;
        application_ = nullptr;
    }
    static QApplication* application_;
};

QApplication* GdiDirectTest::application_ = nullptr;

TEST_F(GdiDirectTest, MemoryDcDrawsWhatAPixelByPixelTargetDraws) {
    for (const DRAWING& d : DRAWINGS) {
        SCOPED_TRACE(d.label);
        QImage expected = Pattern(WIDTH, HEIGHT, 7);
        HDC reference = CreateTargetDC(std::make_unique<PIXEL_ONLY_TARGET>(&expected));
        d.draw(reference);
        DestroyTargetDC(reference);

        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, WIDTH, HEIGHT);
        HGDIOBJ old = SelectObject(dc, bitmap);
        *BitmapImage(bitmap) = Pattern(WIDTH, HEIGHT, 7);
        d.draw(dc);
        EXPECT_EQ(Words(*BitmapImage(bitmap)), Words(expected));
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
}

// Blocks of more than a few megabytes take another path (stores past the caches): fills and
// copies at odd columns and widths, from another bitmap and within one, and a fill through a mix
// mode, each the same as drawn pixel by pixel.
TEST_F(GdiDirectTest, BigBlocksDrawWhatAPixelByPixelTargetDraws) {
    constexpr int BIG_WIDTH = 1603;
    constexpr int BIG_HEIGHT = 2900;
    QImage source_pixels = Pattern(BIG_WIDTH, 1500, 11);
    auto draw = [&](HDC dc) {
        HBRUSH brush = CreateSolidBrush(RGB(9, 8, 7));
        const RECT fill{1, 3, 1602, 2800};
        FillRect(dc, &fill, brush);
        HDC source = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(source, BIG_WIDTH, 1500);
        HGDIOBJ old = SelectObject(source, bitmap);
        *BitmapImage(bitmap) = source_pixels;
        BitBlt(dc, 3, 5, 1599, 1450, source, 1, 2, SRCCOPY);
        SelectObject(source, old);
        DeleteObject(bitmap);
        DeleteDC(source);
        // Within the surface, the rows apart: the top part onto the bottom part.
        BitBlt(dc, 2, 1460, 1601, 1420, dc, 0, 1, SRCCOPY);
        HGDIOBJ old_brush = SelectObject(dc, brush);
        SelectObject(dc, GetStockObject(NULL_PEN));
        SetROP2(dc, R2_NOTXORPEN);
        Rectangle(dc, 5, 7, 1600, 2890);
        SetROP2(dc, R2_COPYPEN);
        SelectObject(dc, old_brush);
        DeleteObject(brush);
    };
    QImage expected = Pattern(BIG_WIDTH, BIG_HEIGHT, 5);
    HDC reference = CreateTargetDC(std::make_unique<PIXEL_ONLY_TARGET>(&expected));
    draw(reference);
    DestroyTargetDC(reference);

    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, BIG_WIDTH, BIG_HEIGHT);
    HGDIOBJ old = SelectObject(dc, bitmap);
    *BitmapImage(bitmap) = Pattern(BIG_WIDTH, BIG_HEIGHT, 5);
    draw(dc);
    EXPECT_TRUE(Words(*BitmapImage(bitmap)) == Words(expected));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST_F(GdiDirectTest, ImageDcWithOriginAndClipDrawsWhatAPixelByPixelTargetDraws) {
    for (const DRAWING& d : DRAWINGS) {
        SCOPED_TRACE(d.label);
        QImage expected = Pattern(WIDTH, HEIGHT + 2, 3);
        HDC reference =
            CreateTargetDC(std::make_unique<PIXEL_ONLY_TARGET>(&expected, ORIGIN_X, ORIGIN_Y, CLIP, WIDTH, HEIGHT));
        d.draw(reference);
        DestroyTargetDC(reference);

        QImage image = Pattern(WIDTH, HEIGHT + 2, 3);
        HDC dc = CreateTargetDC(std::make_unique<IMAGE_TARGET>(&image, ORIGIN_X, ORIGIN_Y, CLIP, WIDTH, HEIGHT));
        d.draw(dc);
        DestroyTargetDC(dc);
        EXPECT_EQ(Words(image), Words(expected));
    }
}

TEST_F(GdiDirectTest, ACopyOfTheBitmapsPixelsKeepsThemWhenTheDcDrawsOn) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 1);
    HGDIOBJ old = SelectObject(dc, bitmap);
    QImage* image = BitmapImage(bitmap);
    SetPixel(dc, 0, 0, RGB(255, 0, 0));
    // Taken after the DC has drawn once, so a remembered buffer would now be shared.
    const QImage copy = *image;
    SetPixel(dc, 1, 0, RGB(0, 255, 0));
    RECT rest{2, 0, 4, 1};
    FillRect(dc, &rest, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(copy.pixel(0, 0), 0xffff0000u);
    EXPECT_EQ(copy.pixel(1, 0), 0xff000000u);
    EXPECT_EQ(copy.pixel(3, 0), 0xff000000u);
    EXPECT_EQ(image->pixel(1, 0), 0xff00ff00u);
    EXPECT_EQ(image->pixel(3, 0), 0xffffffffu);
    // Pixels the bitmap's owner writes through QImage are what the DC reads.
    image->setPixel(2, 0, 0xff123456u);
    EXPECT_EQ(GetPixel(dc, 2, 0), RGB(0x12, 0x34, 0x56));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST_F(GdiDirectTest, EachSelectedBitmapGetsItsOwnDrawing) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP first = CreateCompatibleBitmap(dc, 3, 1);
    HBITMAP second = CreateCompatibleBitmap(dc, 2, 2);
    HGDIOBJ old = SelectObject(dc, first);
    SetPixel(dc, 2, 0, RGB(255, 0, 0));
    SelectObject(dc, second);
    // (2, 0) lies outside the smaller bitmap.
    EXPECT_EQ(SetPixel(dc, 2, 0, RGB(0, 255, 0)), CLR_INVALID);
    SetPixel(dc, 1, 1, RGB(0, 0, 255));
    SelectObject(dc, first);
    SetPixel(dc, 0, 0, RGB(9, 9, 9));
    EXPECT_EQ(BitmapImage(first)->pixel(2, 0), 0xffff0000u);
    EXPECT_EQ(BitmapImage(first)->pixel(0, 0), 0xff090909u);
    EXPECT_EQ(BitmapImage(second)->pixel(1, 1), 0xff0000ffu);
    EXPECT_EQ(BitmapImage(second)->pixel(0, 0), 0xff000000u);
    // Back to the DC's own one-pixel bitmap (shared by every fresh DC, so only read).
    SelectObject(dc, old);
    EXPECT_EQ(GetPixel(dc, 1, 0), CLR_INVALID);
    EXPECT_NE(GetPixel(dc, 0, 0), CLR_INVALID);
    DeleteObject(first);
    DeleteObject(second);
    DeleteDC(dc);
}

TEST_F(GdiDirectTest, ADcDeletedRightAfterDrawingIsStale) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 1, 1);
    SelectObject(dc, bitmap);
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(1, 2, 3)), RGB(1, 2, 3));
    ASSERT_TRUE(DeleteDC(dc));
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(1, 2, 3)), CLR_INVALID);
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
    DeleteObject(bitmap);
}

// A window DC whose area nothing covers draws like a bitmap of its client size; where a parent's
// edge or a sibling above hides the window, its pixels stay as they were.
class WindowDirectTest : public LayerTest {};

TEST_F(WindowDirectTest, WindowDcDrawsLikeABitmapWhereItShows) {
    enum class KIND { EDGED, PAST_PARENT, UNDER_SIBLING };
    struct LAYOUT {
        const char* label;
        KIND kind;
        bool (*hidden)(int x, int y);  // client points of the drawn window that do not show
    };
    const LAYOUT layouts[] = {
        {"child with a client edge", KIND::EDGED, [](int, int) { return false; }},
        // The parent's client ends 8 columns and 6 rows into the child.
        {"child past its parent's client", KIND::PAST_PARENT, [](int x, int y) { return x >= 8 || y >= 6; }},
        {"child under a later sibling", KIND::UNDER_SIBLING, [](int x, int y) { return x >= 6 && y >= 3; }},
    };
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    for (const LAYOUT& layout : layouts) {
        // Copies and text depend on more than the pixels drawn; the bitmap cases cover them.
        for (void (*draw)(HDC) : {Lines, Rectangles, Fills, Pixels}) {
            SCOPED_TRACE(layout.label);
            HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
            HWND drawn = nullptr;
            switch (layout.kind) {
            case KIND::EDGED:
                drawn = Child(top, 10, 10, WIDTH + 4, HEIGHT + 4, style, WS_EX_CLIENTEDGE);
                break;
            case KIND::PAST_PARENT:
                drawn = Child(Child(top, 0, 0, 30, 20, style), 22, 14, WIDTH, HEIGHT, style);
                break;
            case KIND::UNDER_SIBLING:
                drawn = Child(top, 0, 0, WIDTH, HEIGHT, style);
                Child(top, 6, 3, 20, 20, style);
                break;
            }
            layer_test::Pump();
            const QImage before = layer_test::Grab(drawn);
            RECT all{0, 0, WIDTH, HEIGHT};
            HDC window = GetDC(drawn);
            FillRect(window, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            draw(window);
            ReleaseDC(drawn, window);
            const QImage after = layer_test::Grab(drawn);

            HDC dc = CreateCompatibleDC(nullptr);
            HBITMAP bitmap = CreateCompatibleBitmap(dc, WIDTH, HEIGHT);
            HGDIOBJ old = SelectObject(dc, bitmap);
            FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            draw(dc);
            for (int y = 0; y < HEIGHT; ++y) {
                for (int x = 0; x < WIDTH; ++x) {
                    const COLORREF expected =
                        layout.hidden(x, y) ? ColorOfPixel(before.pixel(x, y)) : GetPixel(dc, x, y);
                    EXPECT_EQ(ColorOfPixel(after.pixel(x, y)), expected) << x << "," << y;
                }
            }
            SelectObject(dc, old);
            DeleteObject(bitmap);
            DeleteDC(dc);
            DestroyWindow(top);
        }
    }
}

}  // namespace
