// The status bar: how it is made, the panes' text through the frame, and the menu help painted
// over it and taken away again.
#include "bars_fixture.h"

namespace {

using StatusWindowTest = BarsTest;

TEST_F(StatusWindowTest, IsAOnePartBarWithASizeGripAndNoText)
{
    CLStatusWindow* status = frame_->status;
    EXPECT_EQ(GetParent(Status()), Frame());
    EXPECT_EQ(GetDlgCtrlID(Status()), 102);
    LONG_PTR style = GetWindowLongPtrA(Status(), GWL_STYLE);
    EXPECT_EQ(style & WS_VISIBLE, LONG_PTR(WS_VISIBLE));
    EXPECT_EQ(style & SBARS_SIZEGRIP, LONG_PTR(SBARS_SIZEGRIP));
    // With no array to fill, SB_GETPARTS only returns the number of parts; the object's own
    // PartCount below has to agree with the control.
    EXPECT_EQ(SendMessageA(Status(), SB_GETPARTS, 0, 0), 1);
    EXPECT_EQ(layer_test::StatusText(Status()), "");
    EXPECT_EQ(status->PartCount(), 1);
    EXPECT_FALSE(status->HelpShown());
    EXPECT_FALSE(status->IsSubclassed());
}

TEST_F(StatusWindowTest, PanesSetTheTextThroughTheFrame)
{
    // The text travels as a pointer in lParam. SendMessageA returns only after the frame has
    // handled it, so the string need not outlive the call.
    SendMessageA(Frame(), WM_USER, 0, reinterpret_cast<LPARAM>("12.345 秒  a.wav"));
    EXPECT_EQ(layer_test::StatusText(Status()), "12.345 秒  a.wav");
    // Null is accepted and clears the text.
    frame_->status->SetStatusText(nullptr);
    EXPECT_EQ(layer_test::StatusText(Status()), "");
}

TEST_F(StatusWindowTest, MenuHelpCoversTheBarAndClosingTheMenuRestoresIt)
{
    SendMessageA(Frame(), WM_USER, 0, reinterpret_cast<LPARAM>("1.500"));
    layer_test::Pump();
    const QImage position = StatusPicture();
    const QImage help = ExpectedHelpPicture("ﾃﾞｰﾀをWAVEﾌｧｲﾙに出力します。");
    // If the two pictures were equal, the comparisons below would hold whether or not the help was
    // painted.
    ASSERT_NE(help, position);

    ASSERT_TRUE(layer_test::HoverMenuItem(Frame(), 55542));  // "出力(&W)...\tF4"
    layer_test::Pump();
    EXPECT_TRUE(frame_->status->HelpShown());
    EXPECT_EQ(StatusPicture(), help);

    layer_test::CloseMenus(Frame());
    layer_test::Pump();
    EXPECT_FALSE(frame_->status->HelpShown());
    EXPECT_EQ(StatusPicture(), position);
    // The help is painted over the bar and never becomes its text, so the position is still there
    // to be drawn again.
    EXPECT_EQ(layer_test::StatusText(Status()), "1.500");

    // A menu title opens a submenu: no help of its own, the bar comes back.
    ASSERT_TRUE(layer_test::HoverMenuItem(Frame(), 55542));
    // The help has to be up again first, or the menu title would have nothing to take away.
    layer_test::Pump();
    ASSERT_TRUE(layer_test::HoverMenuTitle(Frame(), 0));  // "ﾌｧｲﾙ(&F)"
    layer_test::Pump();
    EXPECT_FALSE(frame_->status->HelpShown());
    EXPECT_EQ(StatusPicture(), position);
}

TEST_F(StatusWindowTest, FlagsThatNameNoCommandRestoreAndTheOthersShowHelp)
{
    struct ROW {
        const char* label;
        WORD flags;
        bool help;
    };
    const ROW rows[] = {
        {"highlighted by mouse", MF_HILITE | MF_MOUSESELECT, true},
        {"highlighted, greyed", MF_HILITE | MF_GRAYED, true},
        {"toolbar hover", 0x0008, true},
        {"bitmap item", MF_HILITE | MF_BITMAP, false},
        {"submenu", MF_HILITE | MF_POPUP, false},
        {"system menu", MF_HILITE | MF_SYSMENU, false},
        {"separator (the toolbar's restore request)", MF_SEPARATOR, false},
        {"menu closed", 0xFFFF, false},
    };
    const QImage plain = StatusPicture();
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        // Every row begins with help on show, so a row that expects none proves a restore and not
        // merely that nothing happened.
        frame_->status->ShowMenuHelp(MAKEWPARAM(55541, MF_HILITE), 0);
        ASSERT_TRUE(frame_->status->HelpShown());
        // The command number is the same as before; only the flags decide. 0xFFFF has the
        // highlight bit set too and must still restore.
        frame_->status->ShowMenuHelp(MAKEWPARAM(55541, row.flags), 0);
        layer_test::Pump();
        EXPECT_EQ(frame_->status->HelpShown(), row.help);
        // The picture must match the flag: it equals the plain bar exactly when no help is shown.
        EXPECT_EQ(StatusPicture() == plain, !row.help);
        frame_->status->Restore();
        layer_test::Pump();
    }
}

TEST_F(StatusWindowTest, ANumberWithoutAStringShowsAnEmptyHelp)
{
    // Gives the bar some text first, so there is something for the empty help to cover.
    SendMessageA(Frame(), WM_USER, 0, reinterpret_cast<LPARAM>("9.000"));
    layer_test::Pump();
    frame_->status->ShowMenuHelp(MAKEWPARAM(55559, MF_HILITE), 0);  // no string has this number
    EXPECT_TRUE(frame_->status->HelpShown());
    QImage shown = StatusPicture();
    // GetSysColor packs red in the lowest byte and QRgb packs blue there, so the colour is rebuilt
    // channel by channel.
    const QRgb face = qRgb(GetRValue(GetSysColor(COLOR_BTNFACE)), GetGValue(GetSysColor(COLOR_BTNFACE)),
                           GetBValue(GetSysColor(COLOR_BTNFACE)));
    // Counts the pixels that differ from the face, with alpha masked out; a failure then shows how
    // much was left uncovered.
    int other = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            other += (shown.pixel(x, y) & 0xFFFFFFu) != (face & 0xFFFFFFu);
    EXPECT_EQ(other, 0);  // text, borders and grip all covered by the face
}

}  // namespace
