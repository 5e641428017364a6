// The toolbar window and its control: the entries and their commands, placement, pictures,
// tooltips, the hover help in the status bar, the buttons following their menu items, the
// background, and an object deleted before its windows.
#include "bars_fixture.h"

namespace {

// One toolbar entry as the tests expect it. The index counts separators too, so it is the position
// in the control and not the number of the button.
struct ENTRY_ROW {
    int index;
    int command;  // 0: separator
    const char* tooltip;
};

// Left to right, with the tooltips the menu texts give once cut before "(" or a tab.
const ENTRY_ROW ENTRY_ROWS[] = {
    {0, 0, ""},
    {1, 55561, "新規作成"},
    {2, 55560, "開く"},
    {3, 55570, "上書き保存"},
    {4, 0, ""},
    {5, 55542, "出力"},
    {6, 0, ""},
    {7, 55551, "出力ｳｲﾝﾄﾞｳ 縮小表示"},
    {8, 55546, "出力ｳｲﾝﾄﾞｳ 拡大表示"},
    {9, 0, ""},
    {10, 55549, "入力ｳｲﾝﾄﾞｳ 縮小表示"},
    {11, 55552, "入力ｳｲﾝﾄﾞｳ 拡大表示"},
    {12, 0, ""},
    // Not in the menu, so the help strings.
    {13, 56004, "演奏"},
    {14, 56005, "停止"},
};

using ToolbarTest = BarsTest;

TEST_F(ToolbarTest, EachButtonSendsItsCommandThroughTheToolbarWindowToTheFrame)
{
    // All 15 entries count, separators included.
    EXPECT_EQ(SendMessageA(Control(), TB_BUTTONCOUNT, 0, 0), 15);
    for (const ENTRY_ROW& row : ENTRY_ROWS) {
        SCOPED_TRACE(row.index);
        frame_->commands.clear();
        POINT p = Inside(row.index);
        layer_test::MousePress(Control(), p.x, p.y);
        layer_test::MouseRelease(Control(), p.x, p.y);
        layer_test::Pump();
        // A press on a separator must send nothing at all.
        if (row.command == 0) {
            EXPECT_TRUE(frame_->commands.empty());
            continue;
        }
        ASSERT_EQ(frame_->commands.size(), 1u);
        // The frame gets the command in the low word and BN_CLICKED in the high word, with the
        // control as sender, just as if the control were its own child.
        EXPECT_EQ(frame_->commands[0].wParam, MAKEWPARAM(row.command, BN_CLICKED));
        EXPECT_EQ(frame_->commands[0].lParam, reinterpret_cast<LPARAM>(Control()));
        // The state must equal TBSTATE_ENABLED exactly: a button left pressed after the release
        // would carry a further bit.
        EXPECT_EQ(SendMessageA(Control(), TB_GETSTATE, WPARAM(row.command), 0), TBSTATE_ENABLED);
    }

    // A command from anything but the control is no toolbar command.
    frame_->commands.clear();
    // Here the pane is named as the sender, so the toolbar window must not pass the command on,
    // although 55561 is one of its own.
    SendMessageA(frame_->toolbar->Window(), WM_COMMAND, MAKEWPARAM(55561, BN_CLICKED),
                 reinterpret_cast<LPARAM>(frame_->pane));
    EXPECT_TRUE(frame_->commands.empty());
}

TEST_F(ToolbarTest, ControlSitsBelowTheEdgeAtTheSizeOfItsEntries)
{
    HWND host = frame_->toolbar->Window();
    EXPECT_EQ(GetParent(host), Frame());
    EXPECT_EQ(GetParent(Control()), host);
    EXPECT_EQ(GetDlgCtrlID(Control()), 103);
    LONG_PTR style = GetWindowLongPtrA(Control(), GWL_STYLE);
    for (LONG_PTR bit : {LONG_PTR(WS_VISIBLE), LONG_PTR(TBSTYLE_TOOLTIPS), LONG_PTR(CCS_NODIVIDER),
                         LONG_PTR(CCS_ADJUSTABLE), LONG_PTR(CCS_NORESIZE)})
        EXPECT_EQ(style & bit, bit) << std::hex << bit;
    EXPECT_TRUE(Bar()->IsSubclassed());
    // The control's parent is the toolbar window, yet its notifications are to go to the frame.
    EXPECT_EQ(Bar()->NotifyWindow(), Frame());
    EXPECT_EQ(Bar()->TooltipWindow(), reinterpret_cast<HWND>(SendMessageA(Control(), TB_GETTOOLTIPS, 0, 0)));

    // Entry 14 is the last, so its right and bottom edges are the size the control must have.
    RECT last = ItemRect(14);
    RECT cr;
    GetWindowRect(Control(), &cr);
    POINT at{cr.left, cr.top};
    // GetWindowRect gives screen coordinates; the position is checked relative to the toolbar
    // window.
    ScreenToClient(host, &at);
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(at.y, 3);
    EXPECT_EQ(cr.right - cr.left, last.right);
    EXPECT_EQ(cr.bottom - cr.top, last.bottom);

    RECT hr, fc;
    GetWindowRect(host, &hr);
    GetClientRect(Frame(), &fc);
    // Three pixels above the control and three below it make the 6.
    EXPECT_EQ(hr.bottom - hr.top, last.bottom + 6);
    EXPECT_EQ(hr.right - hr.left, fc.right);  // the frame's layout gives it the width
}

TEST_F(ToolbarTest, ZoomPicturesAreSharedAndTheOthersDiffer)
{
    QImage bar = layer_test::Grab(Control());
    // Cuts one entry out of a single grab of the control, so all pictures compared come from the
    // same painting.
    auto picture = [&](int index) {
        RECT r = ItemRect(index);
        return bar.copy(r.left, r.top, r.right - r.left, r.bottom - r.top);
    };
    EXPECT_EQ(picture(7), picture(10));  // zoom out, both panes
    EXPECT_EQ(picture(8), picture(11));  // zoom in, both panes
    // Entries 10 and 11 are left out because they share the pictures of 7 and 8, and the
    // separators because they have none.
    const int distinct[] = {1, 2, 3, 5, 7, 8, 13, 14};
    for (int a : distinct) {
        for (int b : distinct) {
            // Takes each pair once and no entry with itself: 28 comparisons for the eight entries.
            if (a < b) {
                EXPECT_NE(picture(a), picture(b)) << a << " and " << b;
            }
        }
    }
}

TEST_F(ToolbarTest, TooltipsComeFromTheMenuTexts)
{
    for (const ENTRY_ROW& row : ENTRY_ROWS) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(layer_test::TooltipText(Control(), row.index), row.tooltip);
    }
    // One tool for each of the ten entries with a command; the separators have none.
    EXPECT_EQ(SendMessageA(Bar()->TooltipWindow(), TTM_GETTOOLCOUNT, 0, 0), 10);
}

TEST_F(ToolbarTest, TooltipsWithoutAMenuTextUseTheHelpStringAndReplaceTheOldTools)
{
    // A menu made by hand, with texts that are empty once cut and with most of the commands
    // missing, to reach each case where the help string must step in.
    HMENU menu = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_ENABLED, 55561, "(&N)");           // nothing before the "("
    AppendMenuA(file, MF_ENABLED, 55560, "\tCtrl+O");       // nothing before the tab
    AppendMenuA(file, MF_ENABLED, 55570, "保存 (&S)\tCtrl+S");  // the space stays
    AppendMenuA(file, MF_ENABLED, 55542, "");
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "ﾌｧｲﾙ(&F)");
    // The second build on this control: the fixture's menu has already given it tooltips, which
    // this one must replace.
    Bar()->BuildTooltips(menu);

    struct ROW {
        int index;
        const char* text;
    };
    const ROW rows[] = {
        {1, "新しくﾌﾟﾛｼﾞｪｸﾄを作成します。"},
        {2, "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙを読み込みます。"},
        {3, "保存 "},
        {5, "ﾃﾞｰﾀをWAVEﾌｧｲﾙに出力します。"},
        {11, "入力ｳｲﾝﾄﾞｳの表示ｻｲｽﾞを拡大します。"},  // no item at all in this menu
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(layer_test::TooltipText(Control(), row.index), row.text);
    }
    // Still ten. Tools added beside the old ones, instead of in their place, would make twenty.
    EXPECT_EQ(SendMessageA(Bar()->TooltipWindow(), TTM_GETTOOLCOUNT, 0, 0), 10);
    // This menu belongs to no window, so it must be destroyed here; its submenu goes with it.
    DestroyMenu(menu);
}

TEST_F(ToolbarTest, HoverHelpFollowsThePointerAndTheTimerNoticesItLeaving)
{
    // Taken before the pointer moves, as the picture the status bar must return to.
    const QImage plain = StatusPicture();
    const QImage help_new = ExpectedHelpPicture("新しくﾌﾟﾛｼﾞｪｸﾄを作成します。");
    const QImage help_save = ExpectedHelpPicture("ﾌﾟﾛｼﾞｪｸﾄを保存します。");
    CLStatusWindow* status = frame_->status;

    MoveOnControl(Inside(1));
    // Each pair is the command and the flags that the toolbar sent on as a menu selection. The
    // status bar shows help for a toolbar button by the same message as for a menu item.
    EXPECT_EQ(MenuSelects(), (std::vector<std::pair<WORD, WORD>>{{55561, 0x0008}}));
    EXPECT_TRUE(status->HelpShown());
    EXPECT_EQ(StatusPicture(), help_new);

    // Resting on the button: every tick shows the help again and nothing restores it.
    layer_test::ClearMessageLog();
    layer_test::Advance(1000);
    // The timer ticks every 300 ms, so 1000 ms hold three ticks, at 300, 600 and 900.
    EXPECT_EQ(MenuSelects(), (std::vector<std::pair<WORD, WORD>>{{55561, 0x0008}, {55561, 0x0008}, {55561, 0x0008}}));
    EXPECT_EQ(StatusPicture(), help_new);

    // A separator restores at once.
    layer_test::ClearMessageLog();
    MoveOnControl(Inside(4));
    // A selection with command 0 is what takes the help away again.
    EXPECT_EQ(MenuSelects(), (std::vector<std::pair<WORD, WORD>>{{0, 0x0800}}));
    EXPECT_FALSE(status->HelpShown());
    EXPECT_EQ(StatusPicture(), plain);

    MoveOnControl(Inside(3));
    EXPECT_EQ(StatusPicture(), help_save);

    // Onto another window: the toolbar hears nothing until its timer runs out.
    layer_test::ClearMessageLog();
    layer_test::MouseMove(frame_->pane, 50, 50);
    layer_test::Pump();
    // One millisecond short of the tick the old help must still stand; the single millisecond
    // after it brings the restore.
    layer_test::Advance(299);
    EXPECT_TRUE(MenuSelects().empty());
    EXPECT_EQ(StatusPicture(), help_save);
    layer_test::Advance(1);
    EXPECT_EQ(MenuSelects(), (std::vector<std::pair<WORD, WORD>>{{0, 0x0800}}));
    EXPECT_EQ(StatusPicture(), plain);
    // The timer stopped with it.
    layer_test::ClearMessageLog();
    // Long enough for three more ticks, had the timer gone on.
    layer_test::Advance(1000);
    EXPECT_TRUE(MenuSelects().empty());
}

TEST_F(ToolbarTest, EdgesOfAnEntryBelongToNoEntry)
{
    RECT one = ItemRect(1), two = ItemRect(2);
    ASSERT_EQ(one.right, two.left);  // the layer packs its entries edge to edge
    struct ROW {
        const char* label;
        POINT point;
        int command;
    };
    // An entry holds only the points strictly within its rectangle. PtInRect would count the left
    // and top edges as inside; here they give 0, so the line where two buttons meet belongs to
    // neither.
    const ROW rows[] = {
        {"just inside the top-left", {one.left + 1, one.top + 1}, 55561},
        {"just inside the bottom-right", {one.right - 1, one.bottom - 1}, 55561},
        {"left edge", {one.left, one.top + 5}, 0},
        {"top edge", {one.left + 5, one.top}, 0},
        {"bottom edge", {one.left + 5, one.bottom}, 0},
        {"edge shared with the next button", {one.right, one.top + 5}, 0},
        {"just inside the next button", {two.left + 1, two.top + 5}, 55560},
        {"inside a separator", {Inside(4).x, Inside(4).y}, 0},
        {"right of the last entry", {ItemRect(11).right + 5, one.top + 5}, 0},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(Bar()->CommandAt(row.point), row.command);
    }
}

TEST_F(ToolbarTest, AButtonFollowsItsMenuItemAfterTheNextMessage)
{
    struct ROW {
        const char* label;
        UINT enable;  // EnableMenuItem flags
        UINT check;   // CheckMenuItem flags
        bool enabled;
        bool pressed;
    };
    // The rows run in order on the same button, so each starts from the state the one before it
    // left. "enabled again" therefore shows that greying is undone, and the last row that the
    // check is.
    const ROW rows[] = {
        {"greyed (zoomed in as far as it goes)", MF_GRAYED, MF_UNCHECKED, false, false},
        {"enabled again", MF_ENABLED, MF_UNCHECKED, true, false},
        {"disabled", MF_DISABLED, MF_UNCHECKED, false, false},
        {"checked", MF_ENABLED, MF_CHECKED, true, true},
        {"greyed and checked", MF_GRAYED, MF_CHECKED, false, true},
        {"plain", MF_ENABLED, MF_UNCHECKED, true, false},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        EnableMenuItem(Menu(), 55552, MF_BYCOMMAND | row.enable);
        CheckMenuItem(Menu(), 55552, MF_BYCOMMAND | row.check);
        // Changing the menu does not itself reach the button. The toolbar compares the two when
        // the frame has handled a message, so one is sent before looking.
        SendMessageA(Frame(), WM_USER + 2, 0, 0);
        EXPECT_EQ(SendMessageA(Control(), TB_ISBUTTONENABLED, 55552, 0) != 0, row.enabled);
        // A checked item shows as a pressed button, whether or not it is enabled.
        EXPECT_EQ(SendMessageA(Control(), TB_ISBUTTONPRESSED, 55552, 0) != 0, row.pressed);
        // Its neighbour with the same picture keeps its own state.
        EXPECT_NE(SendMessageA(Control(), TB_ISBUTTONENABLED, 55549, 0), 0);
        EXPECT_EQ(SendMessageA(Control(), TB_ISBUTTONPRESSED, 55549, 0), 0);
    }

    // A greyed button does not send its command.
    EnableMenuItem(Menu(), 55552, MF_BYCOMMAND | MF_GRAYED);
    // The greyed state must have reached the button before the click, or the press would still
    // find it enabled.
    SendMessageA(Frame(), WM_USER + 2, 0, 0);
    frame_->commands.clear();
    POINT p = Inside(11);
    layer_test::MousePress(Control(), p.x, p.y);
    layer_test::MouseRelease(Control(), p.x, p.y);
    layer_test::Pump();
    EXPECT_TRUE(frame_->commands.empty());
}

TEST_F(ToolbarTest, AMenuWithoutTheButtonsItemsLeavesTheButtonsAsTheyAre)
{
    // Disabled by hand, without a menu item behind it. A sync that took a missing item for an
    // enabled one would switch the button on again and show up below.
    SendMessageA(Control(), TB_ENABLEBUTTON, 55561, MAKELONG(FALSE, 0));
    HMENU popup = LoadMenuA(g_instance, MAKEINTRESOURCE(MENU_OUTPUT_POPUP));
    ASSERT_TRUE(popup);
    Bar()->SyncButtons(popup);
    // No menu at all must be accepted and change nothing either.
    Bar()->SyncButtons(nullptr);
    EXPECT_EQ(SendMessageA(Control(), TB_ISBUTTONENABLED, 55561, 0), 0);
    for (int command : {55560, 55570, 55542, 55551, 55546, 55549, 55552}) {
        SCOPED_TRACE(command);
        EXPECT_NE(SendMessageA(Control(), TB_ISBUTTONENABLED, WPARAM(command), 0), 0);
        EXPECT_EQ(SendMessageA(Control(), TB_ISBUTTONPRESSED, WPARAM(command), 0), 0);
    }
    // The loaded menu was never attached to a window, so nothing else would free it.
    DestroyMenu(popup);
}

TEST_F(ToolbarTest, BackgroundIsTheFaceWithAnEtchedEdgeInTheCurrentColours)
{
    // Three colours that differ from one another, so that each pixel read below tells which of
    // them painted it.
    layer_test::SetSysColor(COLOR_BTNFACE, RGB(10, 20, 30));
    layer_test::SetSysColor(COLOR_BTNSHADOW, RGB(40, 50, 60));
    layer_test::SetSysColor(COLOR_HIGHLIGHTTEXT, RGB(70, 80, 90));
    HWND host = frame_->toolbar->Window();
    // The last argument asks for the background to be erased, which is what draws the face and the
    // edge in the new colours.
    InvalidateRect(host, nullptr, TRUE);
    layer_test::Pump();
    RECT c;
    GetClientRect(host, &c);
    const RECT control = ItemRect(11);
    // The left end, a point past the entry's right side, and the last column: the edge must run
    // the whole width.
    for (int x : {0, int(control.right) + 1, int(c.right) - 1}) {
        SCOPED_TRACE(x);
        // From the top: one row of shadow, one of highlight text, then the face. The control
        // begins at row 3, right below them.
        EXPECT_EQ(layer_test::Pixel(host, x, 0), RGB(40, 50, 60));
        EXPECT_EQ(layer_test::Pixel(host, x, 1), RGB(70, 80, 90));
        EXPECT_EQ(layer_test::Pixel(host, x, 2), RGB(10, 20, 30));
    }
    // Beside and below the control.
    EXPECT_EQ(layer_test::Pixel(host, c.right - 1, c.bottom - 1), RGB(10, 20, 30));
    // The entry's rectangle is in the control's coordinates and the control starts 3 down in the
    // toolbar window, so the sum is the first row beneath it.
    EXPECT_EQ(layer_test::Pixel(host, control.right + 1, 3 + control.bottom), RGB(10, 20, 30));

    // A new width repaints the edge across it.
    RECT fr;
    GetWindowRect(Frame(), &fr);
    layer_test::Resize(Frame(), 800, fr.bottom - fr.top);
    layer_test::Pump();
    // The client area is read again, because the last column has moved with the new width.
    GetClientRect(host, &c);
    EXPECT_EQ(layer_test::Pixel(host, c.right - 1, 0), RGB(40, 50, 60));
    EXPECT_EQ(layer_test::Pixel(host, c.right - 1, 1), RGB(70, 80, 90));
}

TEST_F(ToolbarTest, ObjectDeletedBeforeItsWindowsHearsNothingMore)
{
    POINT p = Inside(1);
    MoveOnControl(p);  // the hover timer runs now
    // Both handles are fetched now, since the toolbar window's is reached through the object that
    // is about to be deleted.
    HWND control = Control();
    HWND host = frame_->toolbar->Window();
    delete frame_->toolbar;
    // Cleared so that nothing can reach or delete the object a second time through the frame.
    frame_->toolbar = nullptr;
    layer_test::ClearMessageLog();
    int beeps = layer_test::BeepCount();

    layer_test::MouseMove(control, p.x + 1, p.y);
    layer_test::Pump();
    // The hover timer was running at the time of the deletion. Had it been left on, 1000 ms would
    // let it fire three times into an object that is gone.
    layer_test::Advance(1000);
    // Deleting the object destroys neither window; they live on without it, and the moves and
    // ticks above must cause no selection and no beep.
    EXPECT_TRUE(IsWindow(control));
    EXPECT_TRUE(IsWindow(host));
    EXPECT_TRUE(MenuSelects().empty());
    EXPECT_EQ(layer_test::BeepCount(), beeps);
}

}  // namespace
