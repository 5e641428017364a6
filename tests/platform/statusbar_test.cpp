// The status window: placement at its parent's bottom, its text, and the help overlay that a
// frame-changed position update and an invalidation take away again.
#include "layer_fixture.h"

#include "platform/controls_test_hooks.h"
#include "platform/statusbar.h"

namespace {

class StatusBarTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        frame_ = Top();
        status_ = CreateStatusWindowA(WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, "", frame_, 102);
        ASSERT_TRUE(status_);
        ShowWindow(frame_, SW_SHOWDEFAULT);
        layer_test::Pump();
    }
    // Pixels of the text colour inside the status window.
    int TextPixels()
    {
        QImage img = layer_test::Grab(status_);
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += (img.pixel(x, y) & 0xFFFFFF) == 0;
        return n;
    }
    HWND frame_ = nullptr;
    HWND status_ = nullptr;
};

TEST_F(StatusBarTest, LiesAlongTheParentsBottomAtItsNaturalHeight)
{
    RECT fc, sr;
    GetClientRect(frame_, &fc);
    GetWindowRect(status_, &sr);
    POINT top_left{sr.left, sr.top};
    ScreenToClient(frame_, &top_left);
    int h = sr.bottom - sr.top;
    EXPECT_GE(h, 16);
    EXPECT_LE(h, 26);
    EXPECT_EQ(top_left.x, 0);
    EXPECT_EQ(top_left.y, fc.bottom - h);
    EXPECT_EQ(sr.right - sr.left, fc.right);
    EXPECT_EQ(GetDlgCtrlID(status_), 102);

    // Its parent's size notice re-lays it at the new bottom, keeping its height.
    layer_test::Resize(frame_, 500, 200);
    SendMessageA(status_, WM_SIZE, 0, 0);
    GetClientRect(frame_, &fc);
    GetWindowRect(status_, &sr);
    top_left = POINT{sr.left, sr.top};
    ScreenToClient(frame_, &top_left);
    EXPECT_EQ(top_left.y, fc.bottom - h);
    EXPECT_EQ(sr.right - sr.left, fc.right);
    EXPECT_EQ(sr.bottom - sr.top, h);
}

TEST_F(StatusBarTest, ShowsItsTextAndTakesBackAnOverlay)
{
    EXPECT_EQ(TextPixels(), 0);
    EXPECT_TRUE(SendMessageA(status_, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>("12.345 s")));
    layer_test::Pump();
    EXPECT_EQ(layer_test::StatusText(), "12.345 s");
    char buffer[32];
    EXPECT_EQ(GetWindowTextA(status_, buffer, sizeof buffer), 8);
    EXPECT_STREQ(buffer, "12.345 s");
    EXPECT_GT(TextPixels(), 0);
    QImage with_text = layer_test::Grab(status_);

    // A help text painted over the whole window, borders included, in the bar's own font.
    RECT wr;
    GetWindowRect(status_, &wr);
    HDC dc = GetWindowDC(status_);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(status_, WM_GETFONT, 0, 0)));
    RECT all{-1, -1, wr.right - wr.left + 1, wr.bottom - wr.top + 1};
    DrawStatusTextA(dc, &all, "ﾃﾞｰﾀをWAVEﾌｧｲﾙに出力します。", SBT_NOBORDERS);
    SelectObject(dc, old);
    ReleaseDC(status_, dc);
    EXPECT_NE(layer_test::Grab(status_), with_text);

    InvalidateRect(status_, nullptr, FALSE);
    SetWindowPos(status_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    layer_test::Pump();
    EXPECT_EQ(layer_test::Grab(status_), with_text);

    SetWindowTextA(status_, "");
    layer_test::Pump();
    EXPECT_EQ(layer_test::StatusText(status_), "");
    EXPECT_EQ(TextPixels(), 0);
}

}  // namespace
