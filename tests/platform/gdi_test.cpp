// Drawing into memory and image DCs, checked pixel by pixel.
#include <QApplication>
#include <QFont>
#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dc_target.h"
#include "platform/wingdi.h"

namespace {

// RGB values go through the GDI calls. The tests that read a QImage directly compare with QRgb
// constants instead, where the same red is 0xffff0000.
constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF BLACK = RGB(0, 0, 0);
constexpr COLORREF RED = RGB(255, 0, 0);
constexpr COLORREF BLUE = RGB(0, 0, 255);

using PICTURE = std::vector<std::string>;

// A memory DC holding a w x h bitmap filled with one colour.
class CANVAS {
public:
    // SelectObject hands back the bitmap the DC was holding, and the destructor needs it to take
    // ours out again. Fill comes last because it draws through dc_ into the selected bitmap.
    // Without it the canvas would start black, as new bitmaps do.
    CANVAS(int width, int height, COLORREF background = WHITE) : width_(width), height_(height) {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateCompatibleBitmap(dc_, width, height);
        old_ = SelectObject(dc_, bitmap_);
        Fill(background);
    }
    // The order matters: the bitmap leaves the DC before it is deleted, and the DC goes last.
    // Pens, brushes and fonts that a test selects are the test's own to deselect and delete.
    ~CANVAS() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    // A copy would hold the same handles and delete them a second time.
    CANVAS(const CANVAS&) = delete;
    CANVAS& operator=(const CANVAS&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }

    // Goes through FillRect, which copies the colour whatever mix mode is set, so a test can
    // refill a canvas after SetROP2. Right and bottom are exclusive, so width_ and height_ cover
    // the last column and row.
    void Fill(COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        RECT all{0, 0, width_, height_};
        FillRect(dc_, &all, brush);
        DeleteObject(brush);
    }
    // Every pixel a different colour, so a copy or restore that is off by one shows.
    void Pattern() {
        // RGB keeps the low byte of each channel. Column 15 gives 15 * 17 + 3 = 258, stored as 2.
        // Since 17 and 29 are odd, red stays distinct for up to 256 columns and green for up to
        // 256 rows despite the wrap.
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) SetPixel(dc_, x, y, RGB(x * 17 + 3, y * 29 + 5, (x + y) * 7));
        }
    }
    // '.' white, '#' black, 'r' red, 'b' blue, '?' anything else.
    PICTURE Picture() const {
        // Rows come first, so a caller reads the pixel at (x, y) as picture[y][x].
        PICTURE rows;
        for (int y = 0; y < height_; ++y) {
            std::string row;
            for (int x = 0; x < width_; ++x) {
                COLORREF c = GetPixel(dc_, x, y);
                row += c == WHITE ? '.' : c == BLACK ? '#' : c == RED ? 'r' : c == BLUE ? 'b' : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }
    // Keeps exact colours row by row, with (x, y) at index y * width_ + x. Use it on patterned
    // canvases, where Picture would turn nearly everything into '?' and hide a changed pixel.
    std::vector<COLORREF> Pixels() const {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) pixels.push_back(GetPixel(dc_, x, y));
        }
        return pixels;
    }

private:
    int width_;
    int height_;
    HDC dc_;
    HBITMAP bitmap_;
    // The bitmap the DC held before ours, put back by the destructor.
    HGDIOBJ old_;
};

// Draws a line with a fresh pen and puts the old pen back.
void Line(HDC dc, int x0, int y0, int x1, int y1, int width, COLORREF colour) {
    HPEN pen = CreatePen(PS_SOLID, width, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    // The pen is taken out before it is deleted, because a pen deleted while selected stays in use
    // by the DC.
    SelectObject(dc, old);
    DeleteObject(pen);
}

class GdiTest : public ::testing::Test {
protected:
    // Fonts need a GUI application: this suite makes one unless another is running, and removes
    // it afterwards so the rest of the program starts without one.
    static void SetUpTestSuite() {
        // Returning here leaves application_ null, so the teardown deletes nothing and an
        // application made elsewhere survives this suite.
        if (QCoreApplication::instance()) return;
        // A platform chosen in the environment wins. Otherwise the offscreen plugin lets the tests
        // run without a display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps references to argc and argv for as long as it lives, so they must be
        // static and not locals of this function.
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

QApplication* GdiTest::application_ = nullptr;

// The line runs from (x0, y0) up to but not including (x1, y1). The expected picture has seven
// rows of seven characters, to match the canvas in the test.
struct LINE_CASE {
    const char* label;
    int x0, y0, x1, y1, width;
    PICTURE expected;
};

TEST_F(GdiTest, LinesLeaveOutTheirEndPointAndWidePensPaintACentredBand) {
    // Leaving out the end point makes direction matter: east from x 1 to 5 paints columns 1..4,
    // while west from 5 to 1 paints 5..2. For the wide pens, width 4 at y 3 has offsets -2..1 and
    // so covers rows 1..4, and width 2 covers rows 2..3. A line whose two points coincide paints
    // nothing.
    const LINE_CASE cases[] = {
        {"east", 1, 3, 5, 3, 1, {".......", ".......", ".......", ".####..", ".......", ".......", "......."}},
        {"west", 5, 3, 1, 3, 1, {".......", ".......", ".......", "..####.", ".......", ".......", "......."}},
        {"south", 3, 1, 3, 5, 1, {".......", "...#...", "...#...", "...#...", "...#...", ".......", "......."}},
        {"north", 3, 5, 3, 1, 1, {".......", ".......", "...#...", "...#...", "...#...", "...#...", "......."}},
        {"south-east", 1, 1, 5, 5, 1, {".......", ".#.....", "..#....", "...#...", "....#..", ".......", "......."}},
        {"north-west", 5, 5, 1, 1, 1, {".......", ".......", "..#....", "...#...", "....#..", ".....#.", "......."}},
        {"north-east", 1, 5, 5, 1, 1, {".......", ".......", "....#..", "...#...", "..#....", ".#.....", "......."}},
        {"south-west", 5, 1, 1, 5, 1, {".......", ".....#.", "....#..", "...#...", "..#....", ".......", "......."}},
        // Width w covers offsets -w/2 .. -w/2 + w - 1 across the line.
        {"east width 2", 1, 3, 5, 3, 2, {".......", ".......", ".####..", ".####..", ".......", ".......", "......."}},
        {"east width 3", 1, 3, 5, 3, 3, {".......", ".......", ".####..", ".####..", ".####..", ".......", "......."}},
        {"east width 4", 1, 3, 5, 3, 4, {".......", ".####..", ".####..", ".####..", ".####..", ".......", "......."}},
        {"south width 3", 3, 1, 3, 5, 3, {".......", "..###..", "..###..", "..###..", "..###..", ".......", "......."}},
        {"south width 4", 3, 1, 3, 5, 4, {".......", ".####..", ".####..", ".####..", ".####..", ".......", "......."}},
        {"clipped at the edges", -3, 0, 9, 0, 1, {"#######", ".......", ".......", ".......", ".......", ".......", "......."}},
        {"one point long", 3, 3, 4, 3, 1, {".......", ".......", ".......", "...#...", ".......", ".......", "......."}},
        {"zero long", 3, 3, 3, 3, 1, {".......", ".......", ".......", ".......", ".......", ".......", "......."}},
    };
    for (const LINE_CASE& c : cases) {
        SCOPED_TRACE(c.label);
        CANVAS canvas(7, 7);
        Line(canvas.dc(), c.x0, c.y0, c.x1, c.y1, c.width, BLACK);
        EXPECT_EQ(canvas.Picture(), c.expected);
    }
}

TEST_F(GdiTest, ShallowLinePaintsOnePixelPerColumnFromStartToBeforeEnd) {
    CANVAS canvas(8, 4);
    // Only the ends and the count per column are checked, not the rows where the line steps down,
    // so the test does not depend on how the slope is rounded.
    Line(canvas.dc(), 0, 0, 6, 2, 1, BLACK);
    PICTURE picture = canvas.Picture();
    EXPECT_EQ(picture[0][0], '#');
    EXPECT_EQ(picture[2][6], '.');
    for (int x = 0; x < 8; ++x) {
        int lit = 0;
        for (const std::string& row : picture) lit += row[x] == '#';
        // Columns 0..5 hold one black pixel each. Column 6 holds the end point and column 7 lies
        // past it, so both stay white.
        EXPECT_EQ(lit, x < 6 ? 1 : 0) << "column " << x;
    }
}

TEST_F(GdiTest, LineToMovesTheCurrentPositionSoJointsArePaintedOnce) {
    CANVAS canvas(7, 7);
    HDC dc = canvas.dc();
    // Not-xor of black over white gives black; a pixel painted twice would turn white again.
    SetROP2(dc, R2_NOTXORPEN);
    // The first line paints x 1..4 of row 1 and the second y 1..4 of column 5. The corner (5, 1)
    // therefore belongs to the second line alone and is inverted once, and (5, 5) stays white.
    MoveToEx(dc, 1, 1, nullptr);
    LineTo(dc, 5, 1);
    LineTo(dc, 5, 5);
    POINT previous;
    // The last argument receives the position being replaced, which is how the test reads where
    // LineTo left it. This call also sets the (0, 0) that is expected again after Polyline.
    MoveToEx(dc, 0, 0, &previous);
    EXPECT_EQ(previous.x, 5);
    EXPECT_EQ(previous.y, 5);
    EXPECT_EQ(canvas.Picture(), (PICTURE{".......", ".#####.", ".....#.", ".....#.", ".....#.", ".......", "......."}));

    // The segments follow the same end-point rule: (1, 6) and (2, 6) from the first, (3, 6) and
    // (3, 5) from the second. The final point (3, 4) is not painted.
    const POINT chain[] = {{1, 6}, {3, 6}, {3, 4}};
    EXPECT_TRUE(Polyline(dc, chain, 3));
    MoveToEx(dc, 0, 0, &previous);
    EXPECT_EQ(previous.x, 0);  // Polyline leaves the current position alone
    EXPECT_EQ(canvas.Picture(), (PICTURE{".......", ".#####.", ".....#.", ".....#.", ".....#.", "...#...", ".###..."}));
}

// null_pen and hollow swap in the stock NULL_PEN and NULL_BRUSH. With null_pen set, pen_width is
// not read.
struct RECT_CASE {
    const char* label;
    RECT rect;
    int pen_width;
    bool null_pen;
    bool hollow;
    PICTURE expected;
};

TEST_F(GdiTest, RectangleOutlinesWithoutRightAndBottomEdgesAndFillsInside) {
    // For {1, 1, 6, 5} the border is columns 1 and 5 and rows 1 and 4, leaving columns 2..4 of
    // rows 2..3 for the brush. The null pen does not widen that fill, so the border pixels stay
    // white. In "one wide", the left and right edges fall on the same column 2.
    const RECT_CASE cases[] = {
        {"solid brush", {1, 1, 6, 5}, 1, false, false, {"........", ".#####..", ".#rrr#..", ".#rrr#..", ".#####..", "........"}},
        {"hollow brush", {1, 1, 6, 5}, 1, false, true, {"........", ".#####..", ".#...#..", ".#...#..", ".#####..", "........"}},
        {"null pen", {1, 1, 6, 5}, 1, true, false, {"........", "........", "..rrr...", "..rrr...", "........", "........"}},
        {"corners given backwards", {6, 5, 1, 1}, 1, false, false, {"........", ".#####..", ".#rrr#..", ".#rrr#..", ".#####..", "........"}},
        {"two by two has no inside", {2, 2, 4, 4}, 1, false, false, {"........", "........", "..##....", "..##....", "........", "........"}},
        {"one wide", {2, 1, 3, 4}, 1, false, false, {"........", "..#.....", "..#.....", "..#.....", "........", "........"}},
        {"empty", {2, 2, 2, 5}, 1, false, false, {"........", "........", "........", "........", "........", "........"}},
    };
    for (const RECT_CASE& c : cases) {
        SCOPED_TRACE(c.label);
        CANVAS canvas(8, 6);
        HDC dc = canvas.dc();
        HPEN pen = c.null_pen ? GetStockObject(NULL_PEN) : CreatePen(PS_SOLID, c.pen_width, BLACK);
        HBRUSH brush = c.hollow ? GetStockObject(NULL_BRUSH) : CreateSolidBrush(RED);
        HGDIOBJ old_pen = SelectObject(dc, pen);
        HGDIOBJ old_brush = SelectObject(dc, brush);
        // TRUE is expected for the empty rectangle too: having nothing to paint is not a failure.
        EXPECT_TRUE(Rectangle(dc, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom));
        EXPECT_EQ(canvas.Picture(), c.expected);
        // The old pen and brush go back before the new ones are deleted, and before the canvas
        // destroys its DC.
        SelectObject(dc, old_pen);
        SelectObject(dc, old_brush);
        DeleteObject(pen);
        DeleteObject(brush);
    }
}

TEST_F(GdiTest, WidePenRectangleIsABandAroundTheBorder) {
    // Border of (2, 2, 8, 7) is columns 2 and 7, rows 2 and 6; a 3-px band covers one pixel on
    // either side of each, leaving columns 4..5 of row 4 for the brush.
    CANVAS canvas(10, 9);
    HDC dc = canvas.dc();
    HPEN pen = CreatePen(PS_SOLID, 3, BLACK);
    HBRUSH brush = CreateSolidBrush(RED);
    // The previous objects are not saved. A new DC holds BLACK_PEN and WHITE_BRUSH, so selecting
    // those two stock objects at the end releases the test's own before they are deleted.
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    Rectangle(dc, 2, 2, 8, 7);
    EXPECT_EQ(canvas.Picture(), (PICTURE{"..........", ".########.", ".########.", ".########.", ".###rr###.",
                                         ".########.", ".########.", ".########.", ".........."}));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
    DeleteObject(brush);
}

// expected is the result of mixing the shared pen colour into the shared background with this
// mode, bit by bit in each channel.
struct MIX_CASE {
    const char* label;
    int mode;
    COLORREF expected;
};

TEST_F(GdiTest, MixModesApplyToPensAndRectangleFillsOnly) {
    const COLORREF pen_colour = RGB(0x12, 0x34, 0x56);
    const COLORREF background = RGB(0xF0, 0x0F, 0xAA);
    const MIX_CASE cases[] = {
        {"copy", R2_COPYPEN, RGB(0x12, 0x34, 0x56)},
        // ~(12^F0) = ~E2 = 1D, ~(34^0F) = ~3B = C4, ~(56^AA) = ~FC = 03
        {"not-xor", R2_NOTXORPEN, RGB(0x1D, 0xC4, 0x03)},
        // 12|F0 = F2, 34|0F = 3F, 56|AA = FE
        {"merge", R2_MERGEPEN, RGB(0xF2, 0x3F, 0xFE)},
    };
    for (const MIX_CASE& c : cases) {
        SCOPED_TRACE(c.label);
        CANVAS canvas(10, 10, background);
        HDC dc = canvas.dc();
        HPEN pen = CreatePen(PS_SOLID, 1, pen_colour);
        HBRUSH brush = CreateSolidBrush(pen_colour);
        SelectObject(dc, pen);
        SelectObject(dc, brush);
        // SetROP2 returns the mode it replaces, so this also checks that a fresh DC starts with
        // R2_COPYPEN.
        EXPECT_EQ(SetROP2(dc, c.mode), R2_COPYPEN);
        MoveToEx(dc, 0, 0, nullptr);
        LineTo(dc, 3, 0);
        // The border is columns 0 and 3 and rows 2 and 5, so (0, 2) is a corner and (1, 3) is
        // fill. Under not-xor, a corner painted by two edges would fall back to the background
        // colour, so the outline check also catches double painting.
        Rectangle(dc, 0, 2, 4, 6);
        EXPECT_EQ(GetPixel(dc, 1, 0), c.expected) << "line";
        EXPECT_EQ(GetPixel(dc, 0, 2), c.expected) << "outline";
        EXPECT_EQ(GetPixel(dc, 1, 3), c.expected) << "fill";
        EXPECT_EQ(GetPixel(dc, 3, 0), background) << "end point";

        // Plain copies whatever the mode.
        RECT cell{6, 0, 7, 1};
        // The one-pixel rectangle covers (6, 0), clear of the figures above. Had the mix mode
        // applied, the pixel would hold the mixed colour and not pen_colour.
        FillRect(dc, &cell, brush);
        SetPixel(dc, 7, 0, pen_colour);
        EXPECT_EQ(GetPixel(dc, 6, 0), pen_colour) << "FillRect";
        EXPECT_EQ(GetPixel(dc, 7, 0), pen_colour) << "SetPixel";
        SelectObject(dc, GetStockObject(BLACK_PEN));
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(pen);
        DeleteObject(brush);
    }
}

TEST_F(GdiTest, NotXorFiguresDrawnTwiceRestoreThePicture) {
    CANVAS canvas(24, 16);
    canvas.Pattern();
    // Taken before any drawing, since not-xor is its own inverse: ~(~(d ^ p) ^ p) gives d again.
    // With the black pen, 0x12 becomes 0xED and then 0x12.
    const std::vector<COLORREF> before = canvas.Pixels();
    HDC dc = canvas.dc();
    HPEN thin = CreatePen(PS_SOLID, 1, RGB(0x80, 0x40, 0x20));
    HPEN wide = CreatePen(PS_SOLID, 4, BLACK);
    HPEN outline = CreatePen(PS_SOLID, 3, RGB(255, 255, 255));
    HBRUSH brush = CreateSolidBrush(RGB(0x55, 0xAA, 0x0F));
    SetROP2(dc, R2_NOTXORPEN);
    auto draw = [&] {
        // The divider: a 4-px line across the whole picture.
        SelectObject(dc, wide);
        // Width 4 at y 8 covers rows 6..9. The excluded end at x 24 is one past the last column,
        // so the band reaches the right edge.
        MoveToEx(dc, 0, 8, nullptr);
        LineTo(dc, 24, 8);
        // A selection mark: pen and brush of one colour.
        SelectObject(dc, thin);
        // The brush has to be selected on each call, because the lambda ends with NULL_BRUSH in
        // the DC and the second pass would otherwise leave out the fill. Overlapping figures do no
        // harm as long as both passes draw the same set.
        SelectObject(dc, brush);
        Rectangle(dc, 3, 2, 15, 12);
        // A wide hollow outline and a steep diagonal band.
        SelectObject(dc, outline);
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, 10, 1, 20, 14);
        SelectObject(dc, wide);
        MoveToEx(dc, 2, 0, nullptr);
        LineTo(dc, 9, 15);
    };
    draw();
    // Without this check, drawing nothing at all would also pass the comparison below.
    EXPECT_NE(canvas.Pixels(), before);
    draw();
    EXPECT_EQ(canvas.Pixels(), before);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    // The braced list needs a single element type, which works because pen and brush handles share
    // one type here. All four are out of the DC by now, since the stock pen and brush replaced the
    // last ones selected.
    for (HGDIOBJ object : {thin, wide, outline, brush}) DeleteObject(object);
}

TEST_F(GdiTest, MergeModeIsIdempotent) {
    CANVAS canvas(12, 12);
    canvas.Pattern();
    HDC dc = canvas.dc();
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
    SelectObject(dc, pen);
    // With no brush, only the 3-px band is drawn.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    SetROP2(dc, R2_MERGEPEN);
    Rectangle(dc, 2, 2, 9, 9);
    // Merge is a bitwise or, so a second pass adds nothing: (d | p) | p equals d | p. Pure red
    // sets the red byte to 255 and leaves green and blue alone. The comparison is with the first
    // result, not with the untouched pattern.
    const std::vector<COLORREF> once = canvas.Pixels();
    Rectangle(dc, 2, 2, 9, 9);
    EXPECT_EQ(canvas.Pixels(), once);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

TEST_F(GdiTest, FiguresFarOutsideTheSurfaceAreClippedWithoutOverflow) {
    // Written as a subtraction because 2147483648 does not fit an int before the minus is applied.
    // HIGH - LOW is 4294967295, so a width worked out in int would overflow.
    constexpr int LOW = -2147483647 - 1;
    constexpr int HIGH = 2147483647;
    CANVAS canvas(5, 4);
    HDC dc = canvas.dc();
    HBRUSH brush = CreateSolidBrush(RED);
    SelectObject(dc, brush);
    // The whole surface lies inside the rectangle's border, so it is all fill.
    EXPECT_TRUE(Rectangle(dc, LOW, LOW, HIGH, HIGH));
    EXPECT_EQ(canvas.Picture(), (PICTURE{"rrrrr", "rrrrr", "rrrrr", "rrrrr"}));
    // Blackens row 1 with the default pen, and the check at the end reads it back.
    MoveToEx(dc, LOW, 1, nullptr);
    EXPECT_TRUE(LineTo(dc, HIGH, 1));
    // From far above-left to far below-right through (2, 2): the steep line crosses row 2 at x 2.
    MoveToEx(dc, 2 - 1000000000, 2 - 2000000000, nullptr);
    // The line drops two rows for each column and (2, 2) is its midpoint. Its height of 4000000000
    // does not fit an int, so stepping or clipping needs wider arithmetic to land on the right
    // pixel.
    EXPECT_TRUE(LineTo(dc, 2 + 1000000000, 2 + 2000000000));
    EXPECT_EQ(GetPixel(dc, 2, 2), BLACK);
    EXPECT_EQ(canvas.Picture()[1], "#####");
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
}

TEST_F(GdiTest, SetRop2RefusesModesItDoesNotDraw) {
    CANVAS canvas(1, 1);
    // A refusal returns 0 and leaves the mode as it was, which GetROP2 confirms after two of them.
    // The accepted calls that follow each return the mode set before.
    EXPECT_EQ(SetROP2(canvas.dc(), R2_XORPEN), 0);
    EXPECT_EQ(SetROP2(canvas.dc(), 0), 0);
    EXPECT_EQ(GetROP2(canvas.dc()), R2_COPYPEN);
    EXPECT_EQ(SetROP2(canvas.dc(), R2_MERGEPEN), R2_COPYPEN);
    EXPECT_EQ(SetROP2(canvas.dc(), R2_NOTXORPEN), R2_MERGEPEN);
}

TEST_F(GdiTest, FillRectCoversLeftTopInclusiveRightBottomExclusive) {
    struct FILL_CASE {
        const char* label;
        RECT rect;
        PICTURE expected;
    };
    // {1, 1, 4, 3} fills columns 1..3 of rows 1..2. Unlike Rectangle, FillRect does not swap
    // backward corners: with right before left there is nothing to fill.
    const FILL_CASE cases[] = {
        {"inside", {1, 1, 4, 3}, {"......", ".rrr..", ".rrr..", "......"}},
        {"over the edges", {-2, 2, 9, 8}, {"......", "......", "rrrrrr", "rrrrrr"}},
        {"right before left", {4, 1, 1, 3}, {"......", "......", "......", "......"}},
        {"bottom equals top", {1, 2, 4, 2}, {"......", "......", "......", "......"}},
    };
    for (const FILL_CASE& c : cases) {
        SCOPED_TRACE(c.label);
        CANVAS canvas(6, 4);
        HBRUSH brush = CreateSolidBrush(RED);
        // The result is 1 even when the rectangle is empty or partly outside. Zero is for refused
        // calls, such as a stale DC or brush.
        EXPECT_EQ(FillRect(canvas.dc(), &c.rect, brush), 1);
        EXPECT_EQ(canvas.Picture(), c.expected);
        DeleteObject(brush);
    }
}

TEST_F(GdiTest, SystemColourBrushesResolveThroughTheInstalledSource) {
    CANVAS canvas(2, 1);
    // The source is shared by the whole program, so the previous one is kept and put back at the
    // end. The lambda gives grey for index 15 and another colour for the rest, which makes an
    // index that is off by one visible.
    SYS_COLOR_SOURCE previous =
        SetSysColorSource([](int index) -> COLORREF { return index == 15 ? RGB(192, 192, 192) : RGB(1, 2, 3); });
    RECT cell{0, 0, 1, 1};
    // A system colour travels as its index plus one in place of a brush handle: 16 means colour
    // 15. The offset keeps index 0 from looking like a null handle.
    EXPECT_EQ(FillRect(canvas.dc(), &cell, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(15 + 1))), 1);
    EXPECT_EQ(GetPixel(canvas.dc(), 0, 0), RGB(192, 192, 192));
    SetSysColorSource(nullptr);
    // Repainted in another colour so that a fill that reported failure but still painted would be
    // noticed.
    SetPixel(canvas.dc(), 0, 0, BLUE);
    EXPECT_EQ(FillRect(canvas.dc(), &cell, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(15 + 1))), 0);
    EXPECT_EQ(GetPixel(canvas.dc(), 0, 0), BLUE);  // no source: refused, nothing painted
    SetSysColorSource(previous);
}

TEST_F(GdiTest, PixelsRoundTripAndOutsidePointsAreRefused) {
    CANVAS canvas(3, 2);
    HDC dc = canvas.dc();
    EXPECT_EQ(SetPixel(dc, 2, 1, RGB(10, 20, 30)), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(dc, 2, 1), RGB(10, 20, 30));
    // The palette-relative flag is ignored.
    EXPECT_EQ(SetPixel(dc, 0, 0, PALETTERGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(1, 2, 3));
    // The nearest points outside a 3 x 2 surface, one past each edge, where a wrong comparison
    // would let a pixel through.
    const POINT outside[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}};
    for (POINT p : outside) {
        EXPECT_EQ(SetPixel(dc, p.x, p.y, BLACK), CLR_INVALID) << p.x << "," << p.y;
        EXPECT_EQ(GetPixel(dc, p.x, p.y), CLR_INVALID) << p.x << "," << p.y;
    }
    // The bitmap itself holds the pixel in QImage form.
    QImage* image = BitmapImage(canvas.bitmap());
    ASSERT_NE(image, nullptr);
    // QRgb has alpha on top, then red, green and blue, so (10, 20, 30) reads ff, 0a, 14, 1e. This
    // shows that drawing through the DC changes the bitmap's own image and that the channels are
    // not swapped.
    EXPECT_EQ(image->pixel(2, 1), 0xff0a141eu);
}

// x, y, w and h give the destination rectangle, and sx, sy the source point that lands on (x, y).
struct BLIT_CASE {
    const char* label;
    int x, y, w, h, sx, sy;
    PICTURE expected;
};

TEST_F(GdiTest, BitBltCopiesClippedToBothSurfaces) {
    // Source 3 x 3: red ring around a blue centre.
    CANVAS source(3, 3, RED);
    SetPixel(source.dc(), 1, 1, BLUE);
    // Clipping at one side moves the other side along with it. With the destination at (-1, -1),
    // the first visible pixel (0, 0) takes source (1, 1), the blue centre. With the source at (-1,
    // -1), the red source (0, 0) lands on (1, 1). Destination pixels with no source behind them
    // keep their white.
    const BLIT_CASE cases[] = {
        {"inside", 1, 1, 3, 3, 0, 0, {".....", ".rrr.", ".rbr.", ".rrr.", "....."}},
        {"destination edge", -1, -1, 3, 3, 0, 0, {"br...", "rr...", ".....", ".....", "....."}},
        {"source edge", 0, 0, 3, 3, 1, 1, {"br...", "rr...", ".....", ".....", "....."}},
        {"beyond the source", 2, 2, 5, 5, 0, 0, {".....", ".....", "..rrr", "..rbr", "..rrr"}},
        {"negative source", 0, 0, 2, 2, -1, -1, {".....", ".r...", ".....", ".....", "....."}},
        {"empty", 0, 0, 0, 3, 0, 0, {".....", ".....", ".....", ".....", "....."}},
    };
    for (const BLIT_CASE& c : cases) {
        SCOPED_TRACE(c.label);
        CANVAS dest(5, 5);
        EXPECT_TRUE(BitBlt(dest.dc(), c.x, c.y, c.w, c.h, source.dc(), c.sx, c.sy, SRCCOPY));
        EXPECT_EQ(dest.Picture(), c.expected);
    }
}

TEST_F(GdiTest, BitBltIgnoresTheMixModeAndHandlesOverlapWithinOneSurface) {
    CANVAS canvas(6, 1);
    HDC dc = canvas.dc();
    // Each pixel carries its own column in the red channel, so the result tells where it was
    // copied from.
    for (int x = 0; x < 6; ++x) SetPixel(dc, x, 0, RGB(x, 0, 0));
    SetROP2(dc, R2_NOTXORPEN);
    // Source and destination overlap, shifted right by one. A plain left-to-right copy would read
    // pixels it had just overwritten and spread column 0 over the row; the expected values are 0,
    // 0, 1, 2, 3, 4.
    EXPECT_TRUE(BitBlt(dc, 1, 0, 5, 1, dc, 0, 0, SRCCOPY));
    const COLORREF expected[] = {RGB(0, 0, 0), RGB(0, 0, 0), RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0), RGB(4, 0, 0)};
    for (int x = 0; x < 6; ++x) EXPECT_EQ(GetPixel(dc, x, 0), expected[x]) << "x " << x;
    EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, dc, 0, 0, 0x00EE0086u));  // only SRCCOPY
}

TEST_F(GdiTest, TargetDcDrawsThroughItsOriginAndClip) {
    // A window-like surface: device (0, 0) is image (2, 1), visible only in image columns 2..5.
    QImage surface(8, 4, QImage::Format_RGB32);
    surface.fill(0xffffffffu);
    // The target holds a pointer to surface, so the image must outlive the DC, while the target
    // itself passes to the DC through the unique_ptr.
    HDC dc = CreateTargetDC(std::make_unique<IMAGE_TARGET>(&surface, 2, 1, RECT{2, 0, 6, 4}, 6, 3));
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetTextColor(dc), BLACK);
    EXPECT_EQ(GetBkColor(dc), WHITE);
    // Device x -1..9 is image x 1..11 on image row 1, and the clip cuts that to columns 2..5. The
    // block below covers device rows 1..2, which are image rows 2..3.
    MoveToEx(dc, -1, 0, nullptr);
    LineTo(dc, 10, 0);
    RECT block{0, 1, 10, 3};
    HBRUSH brush = CreateSolidBrush(RED);
    FillRect(dc, &block, brush);
    DeleteObject(brush);
    PICTURE picture;
    for (int y = 0; y < 4; ++y) {
        std::string row;
        for (int x = 0; x < 8; ++x) {
            // Read from the image and not with GetPixel, so the DC's origin and clip cannot hide a
            // misplaced pixel.
            QRgb p = surface.pixel(x, y);
            row += p == 0xffffffffu ? '.' : p == 0xff000000u ? '#' : p == 0xffff0000u ? 'r' : '?';
        }
        picture.push_back(row);
    }
    EXPECT_EQ(picture, (PICTURE{"........", "..####..", "..rrrr..", "..rrrr.."}));

    // Window to memory and back.
    CANVAS copy(4, 3);
    // Source coordinates go through the window DC's origin as well: device (0, 0) reads image (2,
    // 1).
    EXPECT_TRUE(BitBlt(copy.dc(), 0, 0, 4, 3, dc, 0, 0, SRCCOPY));
    EXPECT_EQ(copy.Picture(), (PICTURE{"####", "rrrr", "rrrr"}));
    copy.Fill(BLUE);
    EXPECT_TRUE(BitBlt(dc, 0, 0, 4, 1, copy.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(surface.pixel(2, 1), 0xff0000ffu);
    EXPECT_TRUE(DestroyTargetDC(dc));
    // The first call ends the handle, so repeating it is refused.
    EXPECT_FALSE(DestroyTargetDC(dc));
}

TEST_F(GdiTest, MemoryDcStartsWithOnePixelAndTakesACompatibleBitmap) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 37, 5);
    ASSERT_NE(bitmap, nullptr);
    BITMAP info;
    // GetObjectA returns the number of bytes it filled in, which is why the size is the expected
    // result.
    ASSERT_EQ(GetObjectA(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 37);
    EXPECT_EQ(info.bmHeight, 5);

    HGDIOBJ one_pixel = SelectObject(dc, bitmap);
    ASSERT_NE(one_pixel, nullptr);
    ASSERT_EQ(GetObjectA(one_pixel, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmHeight, 1);
    EXPECT_EQ(GetPixel(dc, 36, 4), BLACK);  // new bitmaps are black
    EXPECT_EQ(GetPixel(dc, 37, 4), CLR_INVALID);

    // One DC at a time; a window DC takes no bitmap.
    HDC other = CreateCompatibleDC(dc);
    // The bitmap is still selected in dc, so another DC gets null.
    EXPECT_EQ(SelectObject(other, bitmap), nullptr);
    QImage surface(2, 2, QImage::Format_RGB32);
    HDC window = CreateTargetDC(std::make_unique<IMAGE_TARGET>(&surface));
    EXPECT_EQ(SelectObject(window, bitmap), nullptr);
    // Putting the one-pixel bitmap back returns ours and frees it, which is what lets the next
    // selection into other succeed.
    EXPECT_EQ(SelectObject(dc, one_pixel), bitmap);
    EXPECT_NE(SelectObject(other, bitmap), nullptr);

    // A zero size still gives a usable handle, while a negative size or a null DC gives none.
    HBITMAP empty = CreateCompatibleBitmap(dc, 0, 0);
    EXPECT_NE(empty, nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(dc, -1, 4), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 4, 4), nullptr);
    for (HGDIOBJ object : {bitmap, empty}) EXPECT_TRUE(DeleteObject(object));
    for (HDC each : {dc, other, window}) EXPECT_TRUE(DeleteDC(each));
}

TEST_F(GdiTest, SelectObjectReturnsThePreviousObjectOfTheSameKind) {
    CANVAS canvas(2, 2);
    HDC dc = canvas.dc();
    HPEN pen = CreatePen(PS_SOLID, 1, RED);
    HBRUSH brush = CreateSolidBrush(RED);
    HFONT font = CreateFontA(10, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "ＭＳ ゴシック");
    // These three also pin down what a fresh DC holds. The three after them show that each kind
    // has its own slot: the pen comes back although a brush and a font were selected in between.
    EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, brush), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, font), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_PEN)), pen);
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_BRUSH)), brush);
    EXPECT_EQ(SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT)), font);
    for (HGDIOBJ object : {pen, brush, font}) EXPECT_TRUE(DeleteObject(object));
}

TEST_F(GdiTest, StaleAndNullHandlesAreRefusedSoftly) {
    HDC dc = CreateCompatibleDC(nullptr);
    HDC gone_dc = CreateCompatibleDC(nullptr);
    HPEN pen = CreatePen(PS_SOLID, 1, RED);
    HBRUSH brush = CreateSolidBrush(RED);
    HFONT font = CreateFontA(10, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "x");
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 2, 2);
    // The objects are deleted up front but their variables are kept, so the loops below can pass
    // handles that were once valid.
    for (HGDIOBJ object : {pen, brush, font, bitmap}) ASSERT_TRUE(DeleteObject(object));
    ASSERT_TRUE(DeleteDC(gone_dc));
    RECT rect{0, 0, 1, 1};
    SIZE size;
    TEXTMETRICA metrics;
    for (HDC bad : {gone_dc, static_cast<HDC>(nullptr)}) {
        SCOPED_TRACE(bad ? "stale DC" : "NULL DC");
        EXPECT_FALSE(MoveToEx(bad, 0, 0, nullptr));
        EXPECT_FALSE(LineTo(bad, 1, 1));
        EXPECT_FALSE(Rectangle(bad, 0, 0, 2, 2));
        EXPECT_EQ(FillRect(bad, &rect, GetStockObject(BLACK_BRUSH)), 0);
        EXPECT_EQ(SetPixel(bad, 0, 0, RED), CLR_INVALID);
        EXPECT_EQ(GetPixel(bad, 0, 0), CLR_INVALID);
        // The bad DC is tried as source and then as destination, with a working DC on the other
        // side so that it alone can cause the refusal.
        EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, bad, 0, 0, SRCCOPY));
        EXPECT_FALSE(BitBlt(bad, 0, 0, 1, 1, dc, 0, 0, SRCCOPY));
        EXPECT_EQ(SelectObject(bad, GetStockObject(BLACK_PEN)), nullptr);
        EXPECT_EQ(SetROP2(bad, R2_NOTXORPEN), 0);
        EXPECT_EQ(SetTextColor(bad, RED), CLR_INVALID);
        EXPECT_EQ(SetBkMode(bad, TRANSPARENT), 0);
        EXPECT_FALSE(TextOutA(bad, 0, 0, "1", 1));
        EXPECT_FALSE(GetTextExtentPoint32A(bad, "1", 1, &size));
        EXPECT_FALSE(GetTextMetricsA(bad, &metrics));
        EXPECT_FALSE(DeleteDC(bad));
        // Null is left out because CreateCompatibleDC accepts it, as CANVAS relies on.
        if (bad) {
            EXPECT_EQ(CreateCompatibleDC(bad), nullptr);
        }
        EXPECT_EQ(CreateCompatibleBitmap(bad, 1, 1), nullptr);
    }
    for (HGDIOBJ bad : {pen, brush, font, bitmap, static_cast<HGDIOBJ>(nullptr)}) {
        EXPECT_EQ(SelectObject(dc, bad), nullptr);
        EXPECT_FALSE(DeleteObject(bad));
        // metrics serves only as a large enough buffer here; nothing should be written for a dead
        // handle.
        EXPECT_EQ(GetObjectA(bad, sizeof metrics, &metrics), 0);
    }
    EXPECT_EQ(FillRect(dc, &rect, brush), 0);
    EXPECT_EQ(BitmapImage(bitmap), nullptr);
    // Handles are not reused: a new pen never takes the deleted one's value.
    HPEN fresh = CreatePen(PS_SOLID, 1, RED);
    EXPECT_NE(fresh, pen);
    DeleteObject(fresh);
    DeleteDC(dc);
}

TEST_F(GdiTest, ObjectsDeletedWhileSelectedKeepDrawingUntilDeselected) {
    CANVAS canvas(4, 1);
    HDC dc = canvas.dc();
    HPEN pen = CreatePen(PS_SOLID, 1, RED);
    SelectObject(dc, pen);
    EXPECT_TRUE(DeleteObject(pen));
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 2, 0);
    EXPECT_EQ(canvas.Picture(), PICTURE{"rr.."});
    // The handle still comes back when the pen is replaced, although it was deleted. That ends its
    // use, so selecting it again is refused.
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), pen);
    EXPECT_EQ(SelectObject(dc, pen), nullptr);
}

TEST_F(GdiTest, GothicFaceAtCellHeightTenHasTheExpectedMetrics) {
    CANVAS canvas(4, 4);
    HDC dc = canvas.dc();
    HFONT font = CreateFontA(10, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "ＭＳ ゴシック");
    SelectObject(dc, font);
    // IPAGothic with a 10-px cell: pixel size 9, ascent 8, descent 2, digits 5 px apart.
    TEXTMETRICA metrics;
    ASSERT_TRUE(GetTextMetricsA(dc, &metrics));
    EXPECT_EQ(metrics.tmHeight, 10);
    EXPECT_EQ(metrics.tmAscent, 8);
    EXPECT_EQ(metrics.tmDescent, 2);
    SIZE size;
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "1", 1, &size));
    EXPECT_EQ(size.cx, 5);
    EXPECT_EQ(size.cy, 10);
    // Three digits of 5 px each give 15.
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "255", 3, &size));
    EXPECT_EQ(size.cx, 15);
    // An empty text has no width but keeps the full line height.
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "", 0, &size));
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 10);

    QFont qfont;
    ASSERT_TRUE(FontOfHandle(font, &qfont));
    EXPECT_EQ(qfont.family(), QStringLiteral("IPAGothic"));
    EXPECT_EQ(qfont.pixelSize(), 9);
    LOGFONTA logical;
    ASSERT_EQ(GetObjectA(font, sizeof logical, &logical), static_cast<int>(sizeof logical));
    EXPECT_EQ(logical.lfHeight, 10);
    // The logical font keeps the name that was asked for, while the QFont above carries the family
    // it was mapped to.
    EXPECT_STREQ(logical.lfFaceName, "ＭＳ ゴシック");
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST_F(GdiTest, FaceMapSendsEveryOtherFaceToTheProportionalGothic) {
    struct FACE_CASE {
        const char* face;
        int height;
        const char* family;
        int pixels;
    };
    // A negative height is the pixel size itself, so -12 gives 12. A positive one is the cell
    // height, which is why 10 gives 9 in the metrics test.
    const FACE_CASE cases[] = {
        {"ＭＳ ゴシック", -12, "IPAGothic", 12},
        {"ＭＳ Ｐゴシック", -12, "IPAPGothic", 12},
        {"Arial", -7, "IPAPGothic", 7},
        {"", -9, "IPAPGothic", 9},
    };
    for (const FACE_CASE& c : cases) {
        SCOPED_TRACE(c.face);
        HFONT font = CreateFontA(c.height, 0, 0, 0, FW_BOLD, 1, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, c.face);
        QFont qfont;
        ASSERT_TRUE(FontOfHandle(font, &qfont));
        EXPECT_EQ(qfont.family(), QString::fromUtf8(c.family));
        EXPECT_EQ(qfont.pixelSize(), c.pixels);
        EXPECT_TRUE(qfont.bold());
        EXPECT_TRUE(qfont.italic());
        DeleteObject(font);
    }
}

TEST_F(GdiTest, TextWidthIsTheSumOfItsCharactersAdvances) {
    CANVAS canvas(1, 1);
    HDC dc = canvas.dc();
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "ＭＳ Ｐゴシック");
    SelectObject(dc, font);
    // UTF-8: "A", "V", "a", "T", "o", "、", "ァ" (the last two three bytes each).
    const char text[] = "AVaTo\xe3\x80\x81\xe3\x82\xa1";
    // Lengths are bytes, not characters, so the last two steps advance by 3. The offset ends at
    // 11, the length of the whole text.
    const int widths[] = {1, 1, 1, 1, 1, 3, 3};
    int sum = 0;
    int offset = 0;
    SIZE size;
    for (int bytes : widths) {
        ASSERT_TRUE(GetTextExtentPoint32A(dc, text + offset, bytes, &size));
        // Keeps the final comparison from passing with widths that are all zero.
        EXPECT_GT(size.cx, 0);
        sum += size.cx;
        offset += bytes;
    }
    ASSERT_TRUE(GetTextExtentPoint32A(dc, text, offset, &size));
    // Kerning would draw pairs such as "AV" closer together and make the whole narrower than its
    // parts, so equality also shows that none is applied.
    EXPECT_EQ(size.cx, sum);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

struct TEXT_CASE {
    const char* label;
    int bk_mode;
    int rop;
};

TEST_F(GdiTest, TextGlyphsAreExactlyTheTextColourInsideTheirCell) {
    const TEXT_CASE cases[] = {
        {"transparent", TRANSPARENT, R2_COPYPEN},
        {"opaque", OPAQUE, R2_COPYPEN},
        {"mix mode ignored", TRANSPARENT, R2_NOTXORPEN},
    };
    for (const TEXT_CASE& c : cases) {
        SCOPED_TRACE(c.label);
        CANVAS canvas(30, 20);
        HDC dc = canvas.dc();
        HFONT font = CreateFontA(10, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "ＭＳ ゴシック");
        SelectObject(dc, font);
        SetTextColor(dc, RED);
        SetBkColor(dc, BLUE);
        EXPECT_EQ(SetBkMode(dc, c.bk_mode), OPAQUE);
        // Set after the canvas is filled and just before the text. If TextOutA followed the mix
        // mode, red over white under not-xor would still look red, so the opaque case is the one
        // that also checks the cell background.
        SetROP2(dc, c.rop);
        ASSERT_TRUE(TextOutA(dc, 3, 4, "80", 2));
        // Cell: x 3 .. 3 + 2 * 5 - 1, y 4 .. 4 + 10 - 1.
        int red = 0;
        int blue = 0;
        PICTURE picture = canvas.Picture();
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 30; ++x) {
                bool in_cell = x >= 3 && x < 13 && y >= 4 && y < 14;
                char p = picture[y][x];
                if (!in_cell) {
                    EXPECT_EQ(p, '.') << x << "," << y;
                    continue;
                }
                // A smoothed glyph edge would be a blend, shown as '?', and fail here. This is how
                // the test demands pure text and background colours.
                EXPECT_TRUE(p == 'r' || p == (c.bk_mode == OPAQUE ? 'b' : '.')) << x << "," << y << " " << p;
                red += p == 'r';
                blue += p == 'b';
            }
        }
        // A floor on the painted pixels, since an empty cell would satisfy every check inside the
        // loop.
        EXPECT_GT(red, 10);
        if (c.bk_mode == OPAQUE) {
            EXPECT_GT(blue, 20);
        }
        // Digits sit on the baseline: nothing below it in the descent rows 12 and 13.
        for (int x = 3; x < 13; ++x) {
            // The cell starts at y 4 and the ascent is 8, so glyph rows are 4..11 and the descent
            // begins at 12.
            EXPECT_NE(picture[12][x], 'r') << x;
            EXPECT_NE(picture[13][x], 'r') << x;
        }
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
    }
}

TEST_F(GdiTest, SetTextAndBackgroundStateReturnsThePreviousValues) {
    CANVAS canvas(1, 1);
    HDC dc = canvas.dc();
    EXPECT_EQ(SetTextColor(dc, RED), BLACK);
    EXPECT_EQ(SetTextColor(dc, BLUE), RED);
    EXPECT_EQ(SetBkColor(dc, RED), WHITE);
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    // An unknown mode returns 0 and changes nothing, so TRANSPARENT is still in force afterwards.
    EXPECT_EQ(SetBkMode(dc, 7), 0);
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
}

}  // namespace
