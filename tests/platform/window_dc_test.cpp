// Window device contexts: drawing through a parent's DC lands in the child surfaces that show the
// point unless the parent clips its children, and R2_NOTXORPEN drawn twice restores them.
#include "layer_fixture.h"

namespace {

class WindowDcTest : public LayerTest {
protected:
    void Paint(HWND hwnd, COLORREF colour)
    {
        HDC dc = GetDC(hwnd);
        HBRUSH brush = CreateSolidBrush(colour);
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        ReleaseDC(hwnd, dc);
    }
    // A horizontal divider band, 4 px wide, across the whole parent at y = 50 (rows 48..51).
    void Divider(HWND parent)
    {
        HDC dc = GetDC(parent);
        HPEN pen = CreatePen(PS_SOLID, 4, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(dc, pen);
        SetROP2(dc, R2_NOTXORPEN);
        MoveToEx(dc, 0, 50, nullptr);
        LineTo(dc, 300, 50);
        SelectObject(dc, old);
        DeleteObject(pen);
        ReleaseDC(parent, dc);
    }
};

TEST_F(WindowDcTest, NotXorDividerCrossesChildrenAndRestoresThemWhenDrawnAgain)
{
    struct {
        const char* label;
        DWORD parent_style;
        bool reaches_children;
    } const cases[] = {
        {"children not clipped", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, true},
        {"children clipped", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        HWND main = Child(top, 0, 0, 300, 200, c.parent_style);
        HWND left = Child(main, 0, 0, 150, 100, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, WS_EX_CLIENTEDGE);
        HWND right = Child(main, 150, 0, 150, 100, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
        layer_test::Pump();
        Paint(main, RGB(192, 192, 192));
        Paint(left, RGB(0x12, 0x34, 0x56));
        Paint(right, RGB(0xF0, 0x0F, 0x80));
        QImage before = layer_test::Grab(main);

        Divider(main);
        // Not-xor with a black pen inverts: 192 -> 63; 0x12 -> 0xED; 0xF0 -> 0x0F.
        EXPECT_EQ(layer_test::Pixel(main, 200, 120), RGB(192, 192, 192));  // below the band
        EXPECT_EQ(layer_test::Pixel(main, 40, 47), RGB(0x12, 0x34, 0x56));  // above it
        if (c.reaches_children) {
            EXPECT_EQ(layer_test::Pixel(left, 38, 46), RGB(0xED, 0xCB, 0xA9));  // client 38,46 = main 40,48
            EXPECT_EQ(layer_test::Pixel(main, 200, 51), RGB(0x0F, 0xF0, 0x7F));
            EXPECT_EQ(layer_test::Pixel(main, 0, 48), RGB(192 ^ 0xFF, 192 ^ 0xFF, 192 ^ 0xFF));  // left's frame, filled by main's DC above
        } else {
            EXPECT_EQ(layer_test::Pixel(main, 200, 51), RGB(0xF0, 0x0F, 0x80));
        }
        Divider(main);
        EXPECT_EQ(layer_test::Grab(main), before);
        DestroyWindow(top);
    }
}

TEST_F(WindowDcTest, ClipSiblingsKeepsAChildsDrawingOutOfTheSiblingAbove)
{
    HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND below = Child(top, 0, 0, 100, 100, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    HWND above = Child(top, 50, 0, 100, 100, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    layer_test::Pump();
    Paint(above, RGB(0, 0, 255));
    Paint(below, RGB(255, 0, 0));
    EXPECT_EQ(layer_test::Pixel(top, 49, 10), RGB(255, 0, 0));
    EXPECT_EQ(layer_test::Pixel(top, 50, 10), RGB(0, 0, 255));
}

}  // namespace
