// The toolbar control: entries and their rectangles, button states, clicks through a subclass,
// picture colours, and its tooltip.
#include "layer_fixture.h"

#include "platform/controls_test_hooks.h"
#include "platform/image_resources.h"
#include "platform/resources.h"
#include "platform/toolbar.h"

namespace {

// A 16 x 16 picture: light-grey face with one black pixel at (5, 7) and a white one at (6, 7).
BYTE g_picture[16 * 16];
// The entry points at g_picture instead of copying it, so the pixels can be filled in later, in
// SetUp.
const BITMAP_RESOURCE BITMAPS[] = {{3008, 16, 16, g_picture}};

// These two are globals because a window procedure is a plain function and cannot capture a test's
// locals.
std::vector<std::pair<HWND, UINT>> g_subclass_seen;
WNDPROC g_previous = nullptr;

// Notes the message first, then passes it on with its arguments and result unchanged, so the
// control underneath acts as if it were not subclassed. g_previous has to hold the replaced
// procedure by the time a message arrives.
LRESULT CALLBACK Subclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    g_subclass_seen.push_back({hwnd, msg});
    return CallWindowProcA(g_previous, hwnd, msg, wParam, lParam);
}

// The windows are nested as frame_, host_, toolbar_. The host is the toolbar's parent and so
// receives its WM_COMMAND, which is why the click tests read the host's log and not the toolbar's.
class ToolbarTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        for (BYTE& b : g_picture)
            b = 7;
        g_picture[7 * 16 + 5] = 0;
        g_picture[7 * 16 + 6] = 15;
        // Has to come before TB_ADDBITMAP below, which finds the picture by its id; an id that is
        // not registered makes that message return -1.
        RegisterBitmapResources(ProgramInstance(), BITMAPS, 1);
        frame_ = Top();
        host_ = Child(frame_, 0, 0, 300, 40);
        toolbar_ = CreateWindowExA(0, TOOLBARCLASSNAME, "", WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_ADJUSTABLE | CCS_NORESIZE,
                                   0, 0, 1, 1, host_, reinterpret_cast<HMENU>(uintptr_t(103)), ProgramInstance(), nullptr);
        // Tells the control how large one TBBUTTON is; it has to know this before it reads the
        // array sent with TB_ADDBUTTONSA.
        SendMessageA(toolbar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        TBADDBITMAP add;
        add.hInst = ProgramInstance();
        add.nID = 3008;
        // The result is the index of the first picture added, 0 for a new toolbar, and the buttons
        // below refer to the picture by it.
        int image = int(SendMessageA(toolbar_, TB_ADDBITMAP, 1, reinterpret_cast<LPARAM>(&add)));
        EXPECT_EQ(image, 0);
        TBBUTTON buttons[5];
        buttons[0].fsStyle = TBSTYLE_SEP;
        // A command of 0 makes a separator, so 55561, 55560 and 55542 become the buttons at
        // indexes 1, 2 and 4.
        const int commands[] = {0, 55561, 55560, 0, 55542};
        for (int i = 0; i < 5; ++i) {
            buttons[i].idCommand = commands[i];
            buttons[i].iBitmap = image;
            buttons[i].fsState = TBSTATE_ENABLED;
            buttons[i].fsStyle = commands[i] ? TBSTYLE_BUTTON : TBSTYLE_SEP;
        }
        EXPECT_TRUE(SendMessageA(toolbar_, TB_ADDBUTTONSA, 5, reinterpret_cast<LPARAM>(buttons)));
        // The width is exactly the sum of the entries, 8 + 23 + 23 + 8 + 23 = 85, and the height
        // is the row's top plus a button, 2 + 22 = 24.
        MoveWindow(toolbar_, 0, 3, 85, 24, TRUE);
        ShowWindow(frame_, SW_SHOWDEFAULT);
        layer_test::Pump();
        layer_test::ClearMessageLog();
    }
    // Uses EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
    // function that returns one.
    RECT ItemRect(int index)
    {
        RECT r{};
        EXPECT_TRUE(SendMessageA(toolbar_, TB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r)));
        return r;
    }
    // Presses at the first point, then moves to and releases at the second; equal points make a
    // plain click. The pump at the end delivers whatever the release left in the queue.
    void Click(int x0, int y0, int x1, int y1)
    {
        layer_test::MousePress(toolbar_, x0, y0);
        layer_test::MouseMove(toolbar_, x1, y1);
        layer_test::MouseRelease(toolbar_, x1, y1);
        layer_test::Pump();
    }
    // Collects the wParam of each WM_COMMAND the host has logged, with the command in the low word
    // and the notification code in the high word. It does not empty the log, so a caller that
    // clicks repeatedly clears it in between.
    std::vector<WPARAM> Commands()
    {
        std::vector<WPARAM> out;
        for (const auto& m : Of(host_, WM_COMMAND)) {
            EXPECT_EQ(m.lParam, reinterpret_cast<LPARAM>(toolbar_));
            out.push_back(m.wParam);
        }
        return out;
    }
    HWND frame_ = nullptr;
    HWND host_ = nullptr;
    HWND toolbar_ = nullptr;
};

TEST_F(ToolbarTest, EntriesLieInOneRowWithSeparatorsIncluded)
{
    // Separators 8 px, buttons 23 x 22, row top 2: 0..8, 8..31, 31..54, 54..62, 62..85.
    const int lefts[] = {0, 8, 31, 54, 62};
    const int rights[] = {8, 31, 54, 62, 85};
    EXPECT_EQ(SendMessageA(toolbar_, TB_BUTTONCOUNT, 0, 0), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        RECT r = ItemRect(i);
        EXPECT_EQ(r.left, lefts[i]);
        EXPECT_EQ(r.right, rights[i]);
        EXPECT_EQ(r.top, 2);
        EXPECT_EQ(r.bottom, 24);
    }
    RECT r;
    // The last index is 4, so 5 is the first one out of range.
    EXPECT_FALSE(SendMessageA(toolbar_, TB_GETITEMRECT, 5, reinterpret_cast<LPARAM>(&r)));
}

TEST_F(ToolbarTest, ButtonStatesFollowTheirMessages)
{
    EXPECT_TRUE(SendMessageA(toolbar_, TB_ENABLEBUTTON, 55560, MAKELONG(FALSE, 0)));
    EXPECT_FALSE(SendMessageA(toolbar_, TB_ISBUTTONENABLED, 55560, 0));
    // Disabling clears the enabled bit, and as no other bit was set the whole state is 0.
    EXPECT_EQ(SendMessageA(toolbar_, TB_GETSTATE, 55560, 0), 0);
    EXPECT_TRUE(SendMessageA(toolbar_, TB_CHECKBUTTON, 55561, MAKELONG(TRUE, 0)));
    // Checking adds its bit and leaves the enabled bit alone.
    EXPECT_EQ(SendMessageA(toolbar_, TB_GETSTATE, 55561, 0), TBSTATE_ENABLED | TBSTATE_CHECKED);
    EXPECT_TRUE(SendMessageA(toolbar_, TB_ISBUTTONCHECKED, 55561, 0));
    EXPECT_TRUE(SendMessageA(toolbar_, TB_ENABLEBUTTON, 55560, MAKELONG(TRUE, 0)));
    EXPECT_TRUE(SendMessageA(toolbar_, TB_ISBUTTONENABLED, 55560, 0));
    // Separators carry command 0 and are no buttons.
    EXPECT_EQ(SendMessageA(toolbar_, TB_GETSTATE, 0, 0), -1);
    // An unknown command gives -1 and not 0, since 0 is a real state, that of the disabled button
    // above.
    EXPECT_EQ(SendMessageA(toolbar_, TB_GETSTATE, 12345, 0), -1);
    EXPECT_FALSE(SendMessageA(toolbar_, TB_ENABLEBUTTON, 12345, MAKELONG(TRUE, 0)));
}

TEST_F(ToolbarTest, APressAndReleaseOnTheSameEnabledButtonSendsItsCommand)
{
    // Button 4 covers 62..85, so the row that clicks at x = 70 hits a real button and fails just
    // because it is disabled.
    SendMessageA(toolbar_, TB_ENABLEBUTTON, 55542, MAKELONG(FALSE, 0));
    struct ROW {
        const char* label;
        int x0, y0, x1, y1;
        std::vector<WPARAM> expected;
    };
    // By the entries' edges, x = 15 is button 1 (8..31), x = 40 is button 2 (31..54) and x = 58 is
    // the second separator (54..62). The row covers y from 2 up to but not including 24, so y = 24
    // is the first line below it.
    const ROW rows[] = {
        {"inside button 1", 15, 10, 16, 11, {MAKEWPARAM(55561, BN_CLICKED)}},
        {"pressed on 1, released on 2", 15, 10, 40, 10, {}},
        {"pressed on 1, released off the toolbar", 15, 10, 15, 60, {}},
        {"disabled button", 70, 10, 70, 10, {}},
        {"separator", 58, 10, 58, 10, {}},
        {"below the row", 15, 24, 15, 24, {}},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        layer_test::ClearMessageLog();
        Click(row.x0, row.y0, row.x1, row.y1);
        EXPECT_EQ(Commands(), row.expected);
        // The capture has to be gone after clicks that send nothing as well, including the one
        // released at y = 60, outside the toolbar.
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

TEST_F(ToolbarTest, ASubclassSeesTheInputFirstAndTheControlStillWorks)
{
    g_subclass_seen.clear();
    g_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(toolbar_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Subclass)));
    ASSERT_NE(g_previous, nullptr);
    Click(40, 10, 40, 10);
    EXPECT_EQ(Commands(), std::vector<WPARAM>{MAKEWPARAM(55560, BN_CLICKED)});
    std::vector<UINT> input;
    // Other messages may pass through the subclass too, so the three mouse messages are picked out
    // before their order is compared.
    for (const auto& s : g_subclass_seen)
        if (s.first == toolbar_ && (s.second == WM_LBUTTONDOWN || s.second == WM_MOUSEMOVE || s.second == WM_LBUTTONUP))
            input.push_back(s.second);
    EXPECT_EQ(input, (std::vector<UINT>{WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}));
    // Puts the control's own procedure back, so that messages sent while the fixture closes no
    // longer go through Subclass.
    SetWindowLongPtrA(toolbar_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous));
}

TEST_F(ToolbarTest, PicturesShowInTheSystemColoursAndGreyWhenDisabled)
{
    // Button 1's picture sits centred in 8..31 x 2..24: its top-left at (8 + 3, 2 + 3).
    POINT black{11 + 5, 5 + 7}, white{11 + 6, 5 + 7};
    EXPECT_EQ(layer_test::Pixel(toolbar_, black.x, black.y), RGB(0, 0, 0));
    EXPECT_EQ(layer_test::Pixel(toolbar_, white.x, white.y), RGB(255, 255, 255));
    layer_test::SetSysColor(COLOR_BTNTEXT, RGB(200, 0, 0));
    // A changed system colour shows only after a repaint, so the toolbar is invalidated and the
    // queue pumped before the pixel is read.
    InvalidateRect(toolbar_, nullptr, FALSE);
    layer_test::Pump();
    EXPECT_EQ(layer_test::Pixel(toolbar_, black.x, black.y), RGB(200, 0, 0));
    SendMessageA(toolbar_, TB_ENABLEBUTTON, 55561, MAKELONG(FALSE, 0));
    layer_test::Pump();
    EXPECT_EQ(layer_test::Pixel(toolbar_, black.x, black.y), RGB(128, 128, 128));  // embossed shadow
}

TEST_F(ToolbarTest, TooltipToolsAreKeptByIdAndShowAfterTheDelay)
{
    // The toolbar was created with TBSTYLE_TOOLTIPS, so it has a tip window of its own to hand
    // out.
    HWND tip = reinterpret_cast<HWND>(SendMessageA(toolbar_, TB_GETTOOLTIPS, 0, 0));
    ASSERT_TRUE(IsWindow(tip));
    auto add = [&](int index, const char* text) {
        TOOLINFOA ti;
        ti.hwnd = toolbar_;
        ti.uId = UINT_PTR(index);
        ti.rect = ItemRect(index);
        // lpszText is not const, hence the writable copy. It is gone when the lambda returns, so
        // the text checks below hold only if the tip keeps its own.
        std::string copy = text;
        ti.lpszText = copy.data();
        EXPECT_TRUE(SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
    };
    add(1, "新規作成");
    add(2, "開く");
    add(1, "新規作成!");  // the same id again replaces the tool
    EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
    EXPECT_EQ(layer_test::TooltipText(toolbar_, 1), "新規作成!");
    EXPECT_EQ(layer_test::TooltipText(toolbar_, 2), "開く");
    TOOLINFOA del;
    del.hwnd = toolbar_;
    del.uId = 2;
    // The window and the id are enough to name the tool to delete; no text or rectangle is given.
    SendMessageA(tip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&del));
    EXPECT_EQ(layer_test::TooltipText(toolbar_, 2), "");
    EXPECT_EQ(layer_test::TooltipText(toolbar_, 1), "新規作成!");

    layer_test::MouseMove(toolbar_, 15, 10);
    // One millisecond short of the delay nothing may show yet; the single millisecond after it
    // brings the tip.
    layer_test::Advance(TOOLTIP_DELAY_MS - 1);
    EXPECT_EQ(layer_test::ShownTooltip(toolbar_), "");
    layer_test::Advance(1);
    EXPECT_EQ(layer_test::ShownTooltip(toolbar_), "新規作成!");
    // Leaving the toolbar sends it nothing; the tip notices by itself.
    layer_test::MouseMove(host_, 200, 30);
    layer_test::Advance(200);
    EXPECT_EQ(layer_test::ShownTooltip(toolbar_), "");
    // A press hides it, and it stays hidden while the pointer rests there.
    layer_test::MouseMove(toolbar_, 15, 10);
    layer_test::Advance(TOOLTIP_DELAY_MS);
    EXPECT_EQ(layer_test::ShownTooltip(toolbar_), "新規作成!");
    layer_test::MousePress(toolbar_, 15, 10);
    // A whole delay passes with the button held, which would bring the tip up if the press had not
    // stopped it.
    layer_test::Advance(TOOLTIP_DELAY_MS);
    EXPECT_EQ(layer_test::ShownTooltip(toolbar_), "");
    layer_test::MouseRelease(toolbar_, 15, 10);
    layer_test::Pump();
}

TEST_F(ToolbarTest, BitmapsComeFromTheRegisteredPictures)
{
    HBITMAP bm = LoadBitmapA(ProgramInstance(), MAKEINTRESOURCE(3008));
    ASSERT_TRUE(bm);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    EXPECT_EQ(GetPixel(dc, 5, 7), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 6, 7), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(192, 192, 192));
    // A bitmap cannot be deleted while it is selected into a context, so the old one goes back in
    // first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
    EXPECT_EQ(LoadBitmapA(ProgramInstance(), MAKEINTRESOURCE(3009)), nullptr);
    TBADDBITMAP missing;
    missing.hInst = ProgramInstance();
    missing.nID = 3009;
    // Failure is -1 because 0 is a valid picture index.
    EXPECT_EQ(SendMessageA(toolbar_, TB_ADDBITMAP, 1, reinterpret_cast<LPARAM>(&missing)), -1);

    HICON standard = LoadIconA(nullptr, IDI_APPLICATION);
    ASSERT_TRUE(standard);
    EXPECT_TRUE(DestroyIcon(standard));
    EXPECT_EQ(LoadIconA(nullptr, IDI_APPLICATION), standard);  // shared: survives DestroyIcon
    EXPECT_EQ(LoadIconA(ProgramInstance(), MAKEINTRESOURCE(3503)), nullptr);
    const ICON_IMAGE sizes[] = {{16, 16, g_picture, nullptr}};
    const ICON_RESOURCE icons[] = {{3503, sizes, 1}};
    // The same id gave null just above, so the registration alone makes the next load succeed.
    RegisterIconResources(ProgramInstance(), icons, 1);
    HICON icon = LoadIconA(ProgramInstance(), MAKEINTRESOURCE(3503));
    ASSERT_TRUE(icon);
    EXPECT_TRUE(DestroyIcon(icon));
    // Unlike the shared standard icon, this one is really destroyed by the first call, so a second
    // call fails.
    EXPECT_FALSE(DestroyIcon(icon));
}

}  // namespace
