// Menus from resource tables, by-command state changes, popup menus and WM_MENUSELECT traffic.
#include "layer_fixture.h"

#include "platform/resources.h"

namespace {

// Loads menus from tables and checks what a window hears while they are used. The first number of
// a row is its depth: 0 is a top-level entry, 1 an item under the last such entry. A frame window
// owns the bar; the tests look items up by command, hover and choose them through the test hooks,
// and compare the logged WM_MENUSELECT and WM_COMMAND messages. Selection notices are in the log
// at once, while a command is posted and arrives only when the loop runs.
const MENU_ITEM_RESOURCE BAR_ITEMS[] = {
    {0, "ﾌｧｲﾙ(&F)", 0, MF_POPUP},
    {1, "上書き保存(&S)\tCtrl+S", 55570, 0},
    {1, "", 0, MF_SEPARATOR},
    {1, "終了(&X)", 55541, MF_GRAYED},
    {0, "表示(&V)", 0, MF_POPUP},
    {1, "出力ｳｲﾝﾄﾞｳ 縮小表示(&S)\tF5", 55551, 0},
};
// The single top-level entry is just a holder: TrackPopupMenu is given GetSubMenu(menu, 0), which
// has the three items below it.
const MENU_ITEM_RESOURCE POPUP_ITEMS[] = {
    {0, "ﾎﾟｯﾌﾟｱｯﾌﾟ(&P)", 0, MF_POPUP},
    {1, "ﾃﾞｰﾀ ｺﾋﾟｰ/移動(&C)...", 55555, 0},
    {1, "ﾃﾞｰﾀ 連続ｺﾋﾟｰ(&S)...", 55554, 0},
    {1, "ﾃﾞｰﾀ 削除(&D)\tDelete", 55544, MF_GRAYED},
};
const MENU_RESOURCE MENUS[] = {
    {2000, BAR_ITEMS, sizeof BAR_ITEMS / sizeof BAR_ITEMS[0]},
    {2001, POPUP_ITEMS, sizeof POPUP_ITEMS / sizeof POPUP_ITEMS[0]},
};

class MenuTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        // Has to come before LoadMenuA, which finds menu 2000 among the registered tables. Each
        // test loads the bar anew, so an item enabled or checked in one test does not stay so in
        // the next.
        RegisterMenuResources(ProgramInstance(), MENUS, 2);
        frame_ = Top(WS_OVERLAPPEDWINDOW, LoadMenuA(ProgramInstance(), MAKEINTRESOURCE(2000)));
        ShowWindow(frame_, SW_SHOWDEFAULT);
        layer_test::Pump();
        layer_test::ClearMessageLog();
    }
    // A WM_MENUSELECT message taken apart. The low word of wParam is the command, or the position
    // for an entry that opens a submenu; the high word holds the flags. The notice that a menu has
    // closed carries flags 0xFFFF and no menu handle.
    struct SELECT {
        UINT item;
        UINT flags;
        bool has_menu;
        bool operator==(const SELECT& o) const { return item == o.item && flags == o.flags && has_menu == o.has_menu; }
    };
    std::vector<SELECT> Selects()
    {
        std::vector<SELECT> out;
        for (const auto& m : Of(frame_, WM_MENUSELECT))
            out.push_back({LOWORD(m.wParam), HIWORD(m.wParam), m.lParam != 0});
        return out;
    }
    HWND frame_ = nullptr;
};

TEST_F(MenuTest, ByCommandFunctionsSearchTheWholeTree)
{
    HMENU bar = GetMenu(frame_);
    ASSERT_TRUE(bar);
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    char text[64];
    EXPECT_EQ(GetMenuStringA(bar, 55570, text, sizeof text, MF_BYCOMMAND), 26);  // 5 x 3 UTF-8 bytes + 11 ASCII
    EXPECT_STREQ(text, "上書き保存(&S)\tCtrl+S");
    EXPECT_EQ(GetMenuState(bar, 55541, MF_BYCOMMAND), UINT(MF_GRAYED));
    // The return value is the state before the change. MF_ENABLED is 0, so the state reads 0
    // afterwards.
    EXPECT_EQ(EnableMenuItem(bar, 55541, MF_BYCOMMAND | MF_ENABLED), DWORD(MF_GRAYED));
    EXPECT_EQ(GetMenuState(bar, 55541, MF_BYCOMMAND), 0u);
    EXPECT_EQ(CheckMenuItem(bar, 55551, MF_BYCOMMAND | MF_CHECKED), DWORD(MF_UNCHECKED));
    EXPECT_EQ(GetMenuState(bar, 55551, MF_BYCOMMAND), UINT(MF_CHECKED));
    // Commands without an item: harmless, and reported as absent.
    EXPECT_EQ(EnableMenuItem(bar, 55550, MF_BYCOMMAND | MF_GRAYED), 0xFFFFFFFFu);
    EXPECT_EQ(CheckMenuItem(bar, 55548, MF_BYCOMMAND | MF_CHECKED), 0xFFFFFFFFu);
    EXPECT_EQ(GetMenuState(bar, 55548, MF_BYCOMMAND), 0xFFFFFFFFu);
    // A window's client area lies below its menu bar.
    RECT c, w;
    GetClientRect(frame_, &c);
    GetWindowRect(frame_, &w);
    EXPECT_LT(c.bottom, w.bottom - w.top);
}

TEST_F(MenuTest, MenuBarSelectionsCarryTheirFlagsAndEndWithTheCloseNotice)
{
    HMENU bar = GetMenu(frame_);
    ASSERT_TRUE(layer_test::HoverMenuTitle(frame_, 0));
    ASSERT_TRUE(layer_test::HoverMenuItem(frame_, 55541));
    layer_test::CloseMenus(frame_);
    EXPECT_EQ(Selects(), (std::vector<SELECT>{
                             {0, MF_HILITE | MF_MOUSESELECT | MF_POPUP, true},
                             {55541, MF_HILITE | MF_MOUSESELECT | MF_GRAYED, true},
                             {0, 0xFFFF, false},
                         }));
    // lParam is the menu that holds the item: the bar for the title, its first submenu for the
    // command.
    EXPECT_EQ(Of(frame_, WM_MENUSELECT)[0].lParam, reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(Of(frame_, WM_MENUSELECT)[1].lParam, reinterpret_cast<LPARAM>(GetSubMenu(bar, 0)));

    EXPECT_FALSE(layer_test::ChooseMenuItem(frame_, 55541));  // greyed
    layer_test::ClearMessageLog();
    EXPECT_TRUE(layer_test::ChooseMenuItem(frame_, 55570));
    EXPECT_TRUE(Of(frame_, WM_COMMAND).empty());  // posted, not sent
    layer_test::Pump();
    auto commands = Of(frame_, WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, MAKEWPARAM(55570, 0));
    EXPECT_EQ(Selects().back(), (SELECT{0, 0xFFFF, false}));
}

TEST_F(MenuTest, PopupCommandIsPostedToTheOwnerAfterTheCallAndTheMenuAreGone)
{
    struct {
        const char* label;
        UINT answer;
        UINT delivered;  // 0: nothing posted
    } const cases[] = {
        {"chosen", 55555, 55555},
        {"dismissed", 0, 0},
        {"greyed item cannot be chosen", 55544, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        HWND pane = Child(frame_, 0, 0, 50, 50);
        HMENU menu = LoadMenuA(ProgramInstance(), MAKEINTRESOURCE(2001));
        layer_test::ClearMessageLog();
        // Must be set before the popup is tracked. 55554 is hovered on the way to the answer, so
        // the selection notices are the same in all three cases.
        layer_test::AnswerPopupMenu(c.answer, {55554});
        EXPECT_TRUE(TrackPopupMenu(GetSubMenu(menu, 0), TPM_RIGHTBUTTON, 300, 200, 0, frame_, nullptr));
        // The menu goes while the command is still queued; the chosen command must reach the frame
        // all the same.
        DestroyMenu(menu);
        EXPECT_TRUE(Of(frame_, WM_COMMAND).empty());
        EXPECT_EQ(Selects(), (std::vector<SELECT>{{55554, MF_HILITE | MF_MOUSESELECT, true}, {0, 0xFFFF, false}}));
        layer_test::Pump();
        auto commands = Of(frame_, WM_COMMAND);
        if (c.delivered) {
            ASSERT_EQ(commands.size(), 1u);
            EXPECT_EQ(commands[0].wParam, MAKEWPARAM(c.delivered, 0));
            EXPECT_EQ(commands[0].lParam, 0);
        } else {
            EXPECT_TRUE(commands.empty());
        }
        EXPECT_TRUE(Of(pane, WM_COMMAND).empty());
        DestroyWindow(pane);
    }
    auto records = layer_test::PopupRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].owner, frame_);
    EXPECT_EQ(records[0].point.x, 300);
    ASSERT_EQ(records[0].items.size(), 3u);
    EXPECT_TRUE(records[0].items[2].grayed);
}

TEST_F(MenuTest, PopupWithoutAnAnswerFailsTheTestInsteadOfBlocking)
{
    HMENU menu = LoadMenuA(ProgramInstance(), MAKEINTRESOURCE(2001));
    EXPECT_FALSE(TrackPopupMenu(GetSubMenu(menu, 0), TPM_RIGHTBUTTON, 0, 0, 0, frame_, nullptr));
    EXPECT_EQ(layer_test::Failures().size(), 1u);
    // Takes back the expected failure, which TearDown would otherwise report against this test.
    layer_test::ClearFailures();
    DestroyMenu(menu);
}

// The capacity counts the terminator: 3 leaves room for "ex". The buffer is filled with x first,
// so a missing terminator would show up in the compared text.
TEST_F(MenuTest, StringsCopyAtMostCapacityLessOne)
{
    const STRING_RESOURCE strings[] = {{55570, "上書き保存"}, {55541, "exit"}};
    RegisterStringResources(ProgramInstance(), strings, 2);
    char buffer[4] = "zzz";
    struct {
        const char* label;
        UINT id;
        int capacity;
        int length;
        const char* text;
    } const cases[] = {
        {"fits", 55541, 8, 4, "exit"},
        {"cut", 55541, 3, 2, "ex"},
        {"no string", 1, 8, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        char out[8] = "xxxxxxx";
        EXPECT_EQ(LoadStringA(ProgramInstance(), c.id, out, c.capacity), c.length);
        EXPECT_STREQ(out, c.text);
    }
    // Capacity counts bytes, not characters: the 3 copied here are exactly the first character in
    // UTF-8, and the fourth is for the terminator.
    EXPECT_EQ(LoadStringA(ProgramInstance(), 55570, buffer, 4), 3);
}

}  // namespace
