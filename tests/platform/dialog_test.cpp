// Dialogs from templates: layout in dialog units, values in and out of each control kind, radio
// groups, Enter / Escape / close box, the combo, trackbar and progress messages, EndDialog timing,
// nested dialogs, our own windows inside a dialog, and message boxes.
#include "layer_fixture.h"

#include <functional>

#include "platform/dialog_test_hooks.h"
#include "platform/resources.h"
#include "support/guarded_call.h"

namespace {

using layer_test::DIALOG_SCRIPT;

HINSTANCE Instance() { return ProgramInstance(); }

// DS_SETFONT marks a template that names its own font. The dialog units, and with them the pixel
// figures in the tests, depend on that font.
constexpr DWORD DIALOG_STYLE = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
// Control 111 of dialog 2 uses WS_CHILD alone and so starts hidden.
constexpr DWORD VIS = WS_CHILD | WS_VISIBLE;
constexpr const char* FACE = "ＭＳ Ｐゴシック";

// Dialog 1: the size of the output dialog, three controls at known places.
const DIALOG_ITEM_RESOURCE LAYOUT_ITEMS[] = {
    {WC_STATIC, "出力先", 100, 7, 9, 40, 8, VIS | SS_LEFT, 0},
    {WC_EDIT, "", 101, 50, 7, 100, 12, VIS | WS_TABSTOP | ES_AUTOHSCROLL | WS_BORDER, 0},
    {WC_BUTTON, "閉じる", IDOK, 149, 103, 50, 14, VIS | WS_TABSTOP | BS_PUSHBUTTON, 0},
};

// Dialog 2: one control of every kind.
const DIALOG_ITEM_RESOURCE CONTROL_ITEMS[] = {
    {WC_BUTTON, "枠", 99, 2, 2, 196, 60, VIS | BS_GROUPBOX, 0},
    {WC_STATIC, "名前", 100, 7, 9, 40, 8, VIS | SS_CENTER, 0},
    {WC_EDIT, "abc", 101, 50, 7, 100, 12, VIS | WS_TABSTOP | ES_AUTOHSCROLL, 0},
    {WC_BUTTON, "確認", 102, 7, 24, 60, 10, VIS | WS_TABSTOP | BS_AUTOCHECKBOX, 0},
    {WC_BUTTON, "A", 103, 7, 36, 30, 10, VIS | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0},
    {WC_BUTTON, "B", 104, 40, 36, 30, 10, VIS | BS_AUTORADIOBUTTON, 0},
    {WC_BUTTON, "C", 105, 80, 36, 30, 10, VIS | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0},
    {WC_BUTTON, "D", 106, 120, 36, 30, 10, VIS | BS_AUTORADIOBUTTON, 0},
    {WC_COMBOBOX, "", 107, 7, 66, 80, 60, VIS | WS_TABSTOP | WS_GROUP | CBS_DROPDOWNLIST, 0},
    {TRACKBAR_CLASS, "", 108, 7, 82, 120, 14, VIS | WS_TABSTOP | TBS_HORZ | TBS_NOTICKS, 0},
    {TRACKBAR_CLASS, "", 109, 160, 66, 20, 60, VIS | WS_TABSTOP | TBS_VERT | TBS_BOTH | TBS_AUTOTICKS, 0},
    {PROGRESS_CLASS, "", 110, 7, 100, 120, 8, VIS, 0},
    {WC_STATIC, "", 111, 7, 112, 20, 8, WS_CHILD | SS_LEFT, 0},
    {WC_STATIC, "", 112, 150, 66, 1, 40, VIS | SS_ETCHEDVERT, 0},
    {WC_BUTTON, "OK", IDOK, 100, 120, 40, 14, VIS | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 0},
    {WC_BUTTON, "ｷｬﾝｾﾙ", IDCANCEL, 150, 120, 40, 14, VIS | WS_TABSTOP | BS_PUSHBUTTON, 0},
};

// Dialog 3: a default button that is not OK, and no control 1 or 2.
const DIALOG_ITEM_RESOURCE DEFAULT_ITEMS[] = {
    {WC_EDIT, "", 101, 7, 7, 100, 12, VIS | WS_TABSTOP, 0},
    {WC_BUTTON, "実行", 3, 7, 30, 50, 14, VIS | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
    {WC_BUTTON, "別", 4, 60, 30, 50, 14, VIS | WS_TABSTOP | BS_PUSHBUTTON, 0},
};

// Dialog 4: a sizing border and one of our own windows (a swatch) inside.
const DIALOG_ITEM_RESOURCE OWN_ITEMS[] = {
    {TEST_CLASS, "", 159, 10, 10, 40, 20, VIS | WS_CLIPSIBLINGS, WS_EX_CLIENTEDGE},
    {WC_BUTTON, "OK", IDOK, 60, 10, 40, 14, VIS | WS_TABSTOP | BS_PUSHBUTTON, 0},
};

// Dialog 5: two time fields, as the parameter dialogs have them.
const DIALOG_ITEM_RESOURCE FIELD_ITEMS[] = {
    {WC_STATIC, "開始 [s]", 100, 7, 9, 40, 8, VIS | SS_LEFT, 0},
    {WC_EDIT, "1.500", 101, 50, 7, 60, 12, VIS | WS_TABSTOP | ES_AUTOHSCROLL | WS_BORDER, 0},
    {WC_STATIC, "長さ [s]", 102, 7, 25, 40, 8, VIS | SS_LEFT, 0},
    {WC_EDIT, "2.25", 103, 50, 23, 60, 12, VIS | WS_TABSTOP | ES_AUTOHSCROLL | WS_BORDER, 0},
    {WC_BUTTON, "OK", IDOK, 7, 42, 40, 14, VIS | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
    {WC_BUTTON, "ｷｬﾝｾﾙ", IDCANCEL, 60, 42, 40, 14, VIS | WS_TABSTOP | BS_PUSHBUTTON, 0},
};

// The pair before the title is the client size in dialog units. SetUp registers the whole table,
// so a test picks a dialog by its id alone. The pixel figures and tab orders expected below are
// worked out from these arrays; a changed position, style or order of items has to be followed
// there.
const DIALOG_RESOURCE TEMPLATES[] = {
    {1, DIALOG_STYLE, 0, 0, 0, 206, 124, "WAVEﾌｧｲﾙ出力", 9, FACE, LAYOUT_ITEMS, std::size(LAYOUT_ITEMS)},
    {2, DIALOG_STYLE, 0, 0, 0, 206, 140, "部品", 9, FACE, CONTROL_ITEMS, std::size(CONTROL_ITEMS)},
    {3, DIALOG_STYLE, 0, 0, 0, 120, 50, "既定", 9, FACE, DEFAULT_ITEMS, std::size(DEFAULT_ITEMS)},
    {4, DIALOG_STYLE | WS_THICKFRAME | DS_CENTERMOUSE, 0, 0, 0, 110, 40, "枠", 9, FACE, OWN_ITEMS, std::size(OWN_ITEMS)},
    {5, DIALOG_STYLE, 0, 0, 0, 120, 62, "選択", 9, FACE, FIELD_ITEMS, std::size(FIELD_ITEMS)},
};

// One message as the dialog procedure received it. A handle kept in wParam or lParam may name a
// window that is gone when the test reads it, so after the dialog has closed it is good only for
// comparing.
struct EVENT {
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
// Filled by TestDialogProc and read mostly after Run has returned, when the dialog itself no
// longer exists. It covers every dialog a test opens, nested ones included, until it is cleared.
std::vector<EVENT> g_events;
// A test's own handling, run first; true when it handled the message.
std::function<bool(HWND, UINT, WPARAM, LPARAM)> g_extra;

// Ends on a click of a push button (ids 1 to 4) with its id, and on the close box with 0.
INT_PTR CALLBACK TestDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Recording comes before g_extra, so a message that a test handles itself is still in the
    // list. Messages not named here reach g_extra but leave no event.
    switch (msg) {
    case WM_INITDIALOG:
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CLOSE:
    case WM_SIZE:
    case WM_DESTROY: g_events.push_back(EVENT{msg, wParam, lParam}); break;
    default: break;
    }
    if (g_extra && g_extra(dialog, msg, wParam, lParam))
        return TRUE;
    switch (msg) {
    // TRUE leaves the first focus to the dialog manager, which gives it to the first tab stop.
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
        // The high word holds the notification code, so other notifications from a control do not
        // end the dialog. The id limit lets the check box and radio buttons, 102 to 106, be
        // clicked while it stays open.
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) >= 1 && LOWORD(wParam) <= 4) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    // 0 is none of the button ids, so a result of 0 tells the close box apart from Escape, which
    // arrives as IDCANCEL.
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
    }
}

// Returns copies in order of arrival, so messages that come in later do not change a list already
// taken.
std::vector<EVENT> EventsOf(UINT msg)
{
    std::vector<EVENT> out;
    for (const EVENT& e : g_events)
        if (e.msg == msg)
            out.push_back(e);
    return out;
}

// Every dialog here has owner_ as its owner, shown before the test begins, except the inner one of
// the nested test. The event list and the extra handler are globals, so SetUp resets them to keep
// one test from seeing another's.
class DialogTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        RegisterDialogResources(Instance(), TEMPLATES, std::size(TEMPLATES));
        g_events.clear();
        g_extra = nullptr;
        owner_ = Top();
        ShowWindow(owner_, SW_SHOWNORMAL);
        layer_test::Pump();
    }
    void TearDown() override
    {
        // A handler set by a test captures that test's locals by reference, and they are gone by
        // now. It is dropped before the base class cleans up, so that no late message can call it.
        g_extra = nullptr;
        LayerTest::TearDown();
    }
    // Opens a template with a script and returns the value given to EndDialog. The script is
    // queued first because DialogBoxParamA returns only when the dialog has ended; the script runs
    // inside that call, so it may capture the caller's locals by reference.
    INT_PTR Run(int id, std::function<void(DIALOG_SCRIPT&)> script, LPARAM param = 0)
    {
        layer_test::OnDialog(id, std::move(script));
        return DialogBoxParamA(Instance(), MAKEINTRESOURCE(id), owner_, TestDialogProc, param);
    }
    HWND owner_ = nullptr;
};

TEST_F(DialogTest, TemplateIsLaidOutInDialogUnitsAndCentredOverItsOwner)
{
    // IPAPGothic at 12 px: baseX 7, baseY 13. x_px = round(x * 7 / 4), y_px = round(y * 13 / 8).
    HWND dialog = nullptr;
    HWND first_stop = nullptr;
    bool owner_disabled = false;
    INT_PTR result = Run(
        1,
        [&](DIALOG_SCRIPT& s) {
            // The handles and the owner's state are noted inside the script, since they can be
            // asked for only while the dialog is open.
            dialog = s.Dialog();
            first_stop = s.Item(101);
            owner_disabled = !IsWindowEnabled(owner_);
            // Grabs show the Qt controls: the edit's white field inside the button-face dialog.
            EXPECT_EQ(layer_test::Pixel(s.Dialog(), 150, 20), RGB(255, 255, 255));
            // The edit covers x 88 to 263 and y 11 to 31, so (150, 20) above falls inside it. (50,
            // 100) is clear of all three controls and shows the dialog's own face.
            EXPECT_EQ(layer_test::Pixel(s.Dialog(), 50, 100), RGB(192, 192, 192));
            s.Click(IDOK);
        },
        0x1234);
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(owner_disabled);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_FALSE(IsWindow(dialog));

    ASSERT_EQ(layer_test::DialogRecords().size(), 1u);
    const layer_test::DIALOG_RECORD r = layer_test::DialogRecords()[0];
    EXPECT_EQ(r.title, "WAVEﾌｧｲﾙ出力");
    EXPECT_EQ(r.owner, owner_);
    // 206 x 124 DU: 360.5 -> 361, 201.5 -> 202.
    EXPECT_EQ(r.client.right, 361);
    EXPECT_EQ(r.client.bottom, 202);
    // The owner spans (100, 50)-(500, 350), centre (300, 200): 300 - 361 / 2 = 120, 200 - 202 / 2 = 99.
    EXPECT_EQ(r.window.left, 120);
    // The caption adds nothing to this sum: the centring works with the client height of 202.
    EXPECT_EQ(r.window.top, 99);

    // Position and size are rounded separately and then added. The button's right edge is
    // therefore 261 + 88 = 349, whereas rounding 149 + 50 = 199 units in one go would give 348.25
    // -> 348.
    struct ROW {
        const char* label;
        int id;
        RECT rect;
    } rows[] = {
        // (7, 9, 40, 8): 12.25 -> 12, 14.625 -> 15, 70, 13
        {"static", 100, {12, 15, 12 + 70, 15 + 13}},
        // (50, 7, 100, 12): 87.5 -> 88, 11.375 -> 11, 175, 19.5 -> 20
        {"edit", 101, {88, 11, 88 + 175, 11 + 20}},
        // (149, 103, 50, 14): 260.75 -> 261, 167.375 -> 167, 87.5 -> 88, 22.75 -> 23
        {"button", IDOK, {261, 167, 261 + 88, 167 + 23}},
    };
    // Stops the test on a different count, as the loop below indexes both lists. Controls are
    // recorded in template order.
    ASSERT_EQ(r.controls.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].label);
        EXPECT_EQ(r.controls[i].id, rows[i].id);
        EXPECT_EQ(r.controls[i].rect.left, rows[i].rect.left);
        EXPECT_EQ(r.controls[i].rect.top, rows[i].rect.top);
        EXPECT_EQ(r.controls[i].rect.right, rows[i].rect.right);
        EXPECT_EQ(r.controls[i].rect.bottom, rows[i].rect.bottom);
    }
    ASSERT_FALSE(EventsOf(WM_INITDIALOG).empty());
    EXPECT_EQ(EventsOf(WM_INITDIALOG)[0].lParam, 0x1234);
    // The first tab stop comes in wParam.
    EXPECT_EQ(reinterpret_cast<HWND>(EventsOf(WM_INITDIALOG)[0].wParam), first_stop);
}

TEST_F(DialogTest, MissingTemplateReturnsMinusOne)
{
    // No script is queued, because no dialog opens. The owner must not be left disabled by the
    // failed call.
    EXPECT_EQ(DialogBoxParamA(Instance(), MAKEINTRESOURCE(77), owner_, TestDialogProc, 0), -1);
    EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(DialogTest, ValuesGoInAndOutOfEachControlKind)
{
    Run(2, [&](DIALOG_SCRIPT& s) {
        HWND d = s.Dialog();
        char buf[8];
        // Texts: edits, statics and buttons; a short buffer gets capacity - 1 bytes.
        EXPECT_EQ(s.Text(101), "abc");
        EXPECT_TRUE(SetDlgItemTextA(d, 100, "ラベル"));
        EXPECT_EQ(s.Text(100), "ラベル");
        s.SetText(101, "typed");
        // Capacity 4 leaves room for three bytes and the NUL: "typed" is cut to "typ". The length
        // message below still counts the whole text, 5.
        EXPECT_EQ(GetDlgItemTextA(d, 101, buf, 4), 3u);
        EXPECT_STREQ(buf, "typ");
        EXPECT_EQ(SendDlgItemMessageA(d, 101, WM_GETTEXTLENGTH, 0, 0), 5);
        // No control has the id 999. The buffer still holds "typ" from above, so finding it empty
        // shows that the call wrote to it.
        EXPECT_EQ(GetDlgItemTextA(d, 999, buf, sizeof buf), 0u);
        EXPECT_STREQ(buf, "");

        // Numbers.
        EXPECT_TRUE(SetDlgItemInt(d, 101, static_cast<UINT>(-42), TRUE));
        EXPECT_EQ(s.Text(101), "-42");
        // The value is compared as an int, so the unsigned maximum appears as -1. INT_MIN is
        // written as a subtraction because 2147483648 does not fit an int literal.
        struct INT_ROW {
            const char* label;
            const char* text;
            BOOL is_signed;
            int value;
            BOOL ok;
        } ints[] = {
            {"plain", "120", TRUE, 120, TRUE},
            {"blanks and sign", "  -5", TRUE, -5, TRUE},
            {"trailing text", "12abc", TRUE, 12, TRUE},
            {"no number", "abc", TRUE, 0, FALSE},
            {"empty", "", TRUE, 0, FALSE},
            {"sign alone", "-", TRUE, 0, FALSE},
            {"sign when unsigned", "-5", FALSE, 0, FALSE},
            {"past INT_MAX", "2147483648", TRUE, 0, FALSE},
            {"INT_MIN", "-2147483648", TRUE, -2147483647 - 1, TRUE},
            {"unsigned max", "4294967295", FALSE, -1, TRUE},
        };
        for (const INT_ROW& row : ints) {
            SCOPED_TRACE(row.label);
            SetDlgItemTextA(d, 101, row.text);
            // 2 is neither TRUE nor FALSE, so a row fails if GetDlgItemInt leaves the flag
            // unwritten. The flag matters because a failed conversion returns 0, which is also a
            // valid number.
            BOOL ok = 2;
            EXPECT_EQ(static_cast<int>(GetDlgItemInt(d, 101, &ok, row.is_signed)), row.value);
            EXPECT_EQ(ok, row.ok);
        }

        // Check box: by the program and by a click.
        EXPECT_EQ(IsDlgButtonChecked(d, 102), 0u);
        CheckDlgButton(d, 102, BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(d, 102), UINT(BST_CHECKED));
        s.Click(102);
        EXPECT_EQ(IsDlgButtonChecked(d, 102), 0u);

        // A hidden control keeps its geometry and takes no input.
        HWND hidden = s.Item(111);
        EXPECT_FALSE(IsWindowVisible(hidden));
        RECT rc;
        GetClientRect(hidden, &rc);
        EXPECT_EQ(rc.right, 35);  // 20 DU * 7 / 4
        EXPECT_EQ(rc.bottom, 13);
        ShowWindow(hidden, SW_SHOW);
        EXPECT_TRUE(IsWindowVisible(hidden));

        // A disabled button takes no click.
        EnableWindow(s.Item(102), FALSE);
        // The box is unchecked before this click, so a click that got through would show as
        // checked.
        s.Click(102);
        EXPECT_EQ(IsDlgButtonChecked(d, 102), 0u);
        s.Click(IDOK);
    });
    // The click that toggled 102 reached the dialog as BN_CLICKED from the check box.
    std::vector<EVENT> commands = EventsOf(WM_COMMAND);
    ASSERT_GE(commands.size(), 2u);
    // The click has to be the very first command. The texts written to the edit and the
    // CheckDlgButton call came before it, so neither may send the dialog a WM_COMMAND with a place
    // in this list.
    EXPECT_EQ(commands[0].wParam, MAKEWPARAM(102, BN_CLICKED));
    EXPECT_NE(commands[0].lParam, 0);
}

TEST_F(DialogTest, AutomaticRadioButtonsClearOnlyTheirOwnGroup)
{
    Run(2, [&](DIALOG_SCRIPT& s) {
        HWND d = s.Dialog();
        // WS_GROUP stands on 103 and 105, which makes two groups: 103 with 104, and 105 with 106.
        // CheckDlgButton sets one button and clears no other, so both groups start with their
        // first button set.
        CheckDlgButton(d, 103, BST_CHECKED);
        CheckDlgButton(d, 105, BST_CHECKED);
        struct ROW {
            const char* label;
            int click;
            bool a, b, c, dd;
        } rows[] = {
            {"B clears A, not C", 104, false, true, true, false},
            {"B again stays checked", 104, false, true, true, false},
            {"D clears C", 106, false, true, false, true},
            {"A clears B", 103, true, false, false, true},
        };
        // Each row starts from the state the row before it left, so the order of the rows counts.
        for (const ROW& row : rows) {
            SCOPED_TRACE(row.label);
            s.Click(row.click);
            EXPECT_EQ(s.Checked(103), row.a);
            EXPECT_EQ(s.Checked(104), row.b);
            EXPECT_EQ(s.Checked(105), row.c);
            EXPECT_EQ(s.Checked(106), row.dd);
        }
        // An id range, not a group.
        CheckRadioButton(d, 103, 106, 105);
        EXPECT_FALSE(s.Checked(103));
        EXPECT_FALSE(s.Checked(104));
        EXPECT_TRUE(s.Checked(105));
        EXPECT_FALSE(s.Checked(106));
        s.Click(IDCANCEL);
    });
    size_t radio_clicks = 0;
    for (const EVENT& e : EventsOf(WM_COMMAND))
        if (LOWORD(e.wParam) >= 103 && LOWORD(e.wParam) <= 106 && HIWORD(e.wParam) == BN_CLICKED)
            ++radio_clicks;
    // One for each row, counting the second click on B, which was set already. Buttons that are
    // cleared or set by the program report no click.
    EXPECT_EQ(radio_clicks, 4u);
}

TEST_F(DialogTest, EnterEscapeAndTheCloseBoxEndTheDialogAsExpected)
{
    // The result alone does not show the way a dialog ended, so the first command is compared too.
    // Dialog 2 has no default button and Enter falls back to IDOK; in dialog 3 the default button
    // has id 3, and Escape sends IDCANCEL although no control has that id.
    struct ROW {
        const char* label;
        int dialog;
        std::function<void(DIALOG_SCRIPT&)> act;
        WORD command;  // the WM_COMMAND the dialog saw first, 0 for none
        INT_PTR result;
    } rows[] = {
        {"Enter in an edit without a default button", 2, [](DIALOG_SCRIPT& s) { s.Key(VK_RETURN); }, IDOK, IDOK},
        {"Enter on a focused push button", 2,
         [](DIALOG_SCRIPT& s) {
             SetFocus(s.Item(IDCANCEL));
             s.Key(VK_RETURN);
         },
         IDCANCEL, IDCANCEL},
        {"Enter picks the default button", 3, [](DIALOG_SCRIPT& s) { s.Key(VK_RETURN); }, 3, 3},
        {"Escape", 2, [](DIALOG_SCRIPT& s) { s.Key(VK_ESCAPE); }, IDCANCEL, IDCANCEL},
        {"Escape without a control 2", 3, [](DIALOG_SCRIPT& s) { s.Key(VK_ESCAPE); }, IDCANCEL, IDCANCEL},
        {"close box", 2, [](DIALOG_SCRIPT& s) { s.CloseBox(); }, 0, 0},
        {"Tab then Enter on the push button reached", 3,
         [](DIALOG_SCRIPT& s) {
             // The focus starts on the edit. The first Tab reaches button 3 and the second button
             // 4, where Enter clicks the focused button and not the default one.
             s.Key(VK_TAB);
             s.Key(VK_TAB);
             s.Key(VK_RETURN);
         },
         4, 4},
        {"Space clicks the focused button", 3,
         [](DIALOG_SCRIPT& s) {
             SetFocus(s.Item(4));
             s.Key(VK_SPACE);
         },
         4, 4},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        // SetUp clears the list just once for the whole table; without this, the first command
        // would be that of an earlier row.
        g_events.clear();
        INT_PTR result = Run(row.dialog, row.act);
        EXPECT_EQ(result, row.result);
        std::vector<EVENT> commands = EventsOf(WM_COMMAND);
        if (row.command) {
            ASSERT_FALSE(commands.empty());
            EXPECT_EQ(commands[0].wParam, MAKEWPARAM(row.command, BN_CLICKED));
        } else {
            // The close box sends WM_CLOSE straight to the dialog, with no IDCANCEL command on the
            // way.
            EXPECT_TRUE(commands.empty());
            EXPECT_EQ(EventsOf(WM_CLOSE).size(), 1u);
        }
    }
}

// The selection of an edit field as (start, end).
std::pair<int, int> Selection(HWND edit)
{
    DWORD start = 0;
    DWORD end = 0;
    // EM_GETSEL writes both ends through the pointers. Equal ends mean a caret with nothing
    // selected.
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {static_cast<int>(start), static_cast<int>(end)};
}

TEST_F(DialogTest, ADialogOpensOnItsFirstFieldAndTabSelectsTheFieldItEnters)
{
    std::vector<std::string> seen;
    auto note = [&](DIALOG_SCRIPT& s) {
        const HWND focus = GetFocus();
        const int id = GetDlgCtrlID(focus);
        // Only the two edits are asked for a selection. On a button the pair is -1, -1, so "1
        // -1--1" in the list below reads as control 1 without a selection.
        const std::pair<int, int> sel = id == 101 || id == 103 ? Selection(focus) : std::make_pair(-1, -1);
        seen.push_back(std::to_string(id) + " " + std::to_string(sel.first) + "-" + std::to_string(sel.second));
        (void)s;
    };
    const INT_PTR result = Run(5, [&](DIALOG_SCRIPT& s) {
        note(s);  // opened
        s.Key(VK_TAB);
        note(s);
        s.Key(VK_TAB);
        note(s);
        // The first flag is Shift, which makes Tab go backwards.
        s.Key(VK_TAB, layer_test::MODIFIERS{true, false, false});
        note(s);
        s.Key(VK_TAB, layer_test::MODIFIERS{true, false, false});
        note(s);
        s.Key(VK_TAB, layer_test::MODIFIERS{true, false, false});  // round to the last stop
        note(s);
        s.Key(VK_TAB);
        note(s);
        s.Key(VK_RETURN);
    });
    EXPECT_EQ(result, IDOK);
    // Two Tabs go from 101 over 103 to OK, and three backward steps go over 103 and 101 round to
    // Cancel, id 2. Each entry into a field selects all of it: "1.500" has five characters, giving
    // 0-5, and "2.25" has four, giving 0-4.
    EXPECT_EQ(seen, (std::vector<std::string>{"101 0-5", "103 0-4", "1 -1--1", "103 0-4", "101 0-5", "2 -1--1",
                                              "101 0-5"}));
}

// Two clicks into two fields that arrive in one batch (the program busy, or held up): the focus
// ends on the last field clicked and the dialog still answers. A guarded run: the fault this
// catches is a loop that never returns.
TEST_F(DialogTest, FocusGivenTwiceInOneBatchEndsOnTheLastAndTheDialogAnswers)
{
    // The outcome travels in the return code: 0 is a pass, 2 a dialog that ended with something
    // other than Escape, and 3 the wrong focus or an unexpected selection.
    const int status = RunGuarded(
        [&] {
            int focus_after = 0;
            const INT_PTR result = Run(5, [&](DIALOG_SCRIPT& s) {
                s.FocusInOneBatch({103, 101, 103});
                focus_after = GetDlgCtrlID(GetFocus());
                // Tab would select the whole field, a click only places the caret. The -1 matches
                // no control, so it ends in code 3.
                if (Selection(s.Item(103)) != std::make_pair(0, 0)) focus_after = -1;  // a click selects nothing
                s.Key(VK_ESCAPE);
            });
            if (result != IDCANCEL) return 2;
            return focus_after == 103 ? 0 : 3;
        },
        20);
    EXPECT_EQ(status, 0);
}

// A closed dialog's Qt window goes with it: memory after many dialogs stays flat.
TEST_F(DialogTest, ClosedDialogsLeaveNoQtWindowBehind)
{
    // Pending messages are handled before each of the two counts, so that a window still waiting
    // to be removed is not counted.
    layer_test::Pump();
    const int before = layer_test::LiveHosts();
    // Sixty dialogs in all, ended both by Escape and by a button. Even one window left behind by
    // each would show clearly in the count.
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(Run(5, [](DIALOG_SCRIPT& s) { s.Key(VK_ESCAPE); }), IDCANCEL);
        EXPECT_EQ(Run(2, [](DIALOG_SCRIPT& s) { s.Click(IDOK); }), IDOK);
    }
    layer_test::Pump();
    EXPECT_EQ(layer_test::LiveHosts(), before);
}

TEST_F(DialogTest, ComboTrackbarAndProgressAnswerTheirMessages)
{
    Run(2, [&](DIALOG_SCRIPT& s) {
        HWND d = s.Dialog();
        // Combo box: appended in order, selection by the program and by the user.
        EXPECT_EQ(SendDlgItemMessageA(d, 107, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("44100")), 0);
        EXPECT_EQ(SendDlgItemMessageA(d, 107, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("22050")), 1);
        EXPECT_EQ(SendDlgItemMessageA(d, 107, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("11025")), 2);
        EXPECT_EQ(SendDlgItemMessageA(d, 107, CB_GETCOUNT, 0, 0), 3);
        // Adding entries selects none of them.
        EXPECT_EQ(SendDlgItemMessageA(d, 107, CB_GETCURSEL, 0, 0), CB_ERR);
        EXPECT_EQ(SendDlgItemMessageA(d, 107, CB_SETCURSEL, 1, 0), 1);
        EXPECT_EQ(SendDlgItemMessageA(d, 107, CB_GETCURSEL, 0, 0), 1);
        EXPECT_EQ(s.Text(107), "22050");
        // Only 0 to 2 exist. An index out of range not only fails but also clears the selection,
        // which was 1.
        EXPECT_EQ(SendDlgItemMessageA(d, 107, CB_SETCURSEL, 5, 0), CB_ERR);
        EXPECT_EQ(SendDlgItemMessageA(d, 107, CB_GETCURSEL, 0, 0), CB_ERR);
        s.SelectCombo(107, 2);
        EXPECT_EQ(SendDlgItemMessageA(d, 107, CB_GETCURSEL, 0, 0), 2);
        // A start of -1 searches from the first entry on.
        EXPECT_EQ(SendDlgItemMessageA(d, 107, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("22050")), 1);
        SendDlgItemMessageA(d, 107, CB_RESETCONTENT, 0, 0);
        EXPECT_EQ(SendDlgItemMessageA(d, 107, CB_GETCOUNT, 0, 0), 0);

        // Trackbar: the range keeps the position; setting it sends nothing.
        SendDlgItemMessageA(d, 108, TBM_SETRANGE, TRUE, MAKELONG(0, 500));
        SendDlgItemMessageA(d, 108, TBM_SETPOS, TRUE, 600);
        EXPECT_EQ(SendDlgItemMessageA(d, 108, TBM_GETPOS, 0, 0), 500);
        SendDlgItemMessageA(d, 108, TBM_SETPOS, TRUE, -3);
        EXPECT_EQ(SendDlgItemMessageA(d, 108, TBM_GETPOS, 0, 0), 0);
        // Handles what is waiting first, so a notification that was only queued would be seen by
        // the check below.
        s.Pump();
        EXPECT_TRUE(EventsOf(WM_HSCROLL).empty());
        s.DragSlider(108, 250);
        EXPECT_EQ(s.SliderPos(108), 250);

        SendDlgItemMessageA(d, 109, TBM_SETRANGE, TRUE, MAKELONG(0, 100));
        SendDlgItemMessageA(d, 109, TBM_SETPAGESIZE, 0, 10);
        // One page down from 0 with a page size of 10 gives 10.
        s.PageSlider(109, 1);
        EXPECT_EQ(s.SliderPos(109), 10);

        // Progress bar: ranges and positions come back as the previous values.
        EXPECT_EQ(SendDlgItemMessageA(d, 110, PBM_SETRANGE, 0, MAKELPARAM(0, 200)), MAKELONG(0, 100));
        // Returns the old position, 0, while 300 is limited to 200. The next set therefore returns
        // 200 and not 300.
        EXPECT_EQ(SendDlgItemMessageA(d, 110, PBM_SETPOS, 300, 0), 0);
        EXPECT_EQ(SendDlgItemMessageA(d, 110, PBM_GETPOS, 0, 0), 200);
        EXPECT_EQ(SendDlgItemMessageA(d, 110, PBM_SETPOS, 50, 0), 200);
        s.Click(IDOK);
    });
    HWND track = nullptr;
    std::vector<int> codes;
    // The trackbar sends its handle in lParam. The dialog is closed by now, so the handle is only
    // checked for not being null.
    for (const EVENT& e : EventsOf(WM_HSCROLL)) {
        codes.push_back(LOWORD(e.wParam));
        track = reinterpret_cast<HWND>(e.lParam);
    }
    // Dragged from 0 to 250: half-way, arrival, then the release.
    std::vector<int> want = {TB_THUMBTRACK, TB_THUMBTRACK, TB_THUMBPOSITION, TB_ENDTRACK};
    EXPECT_EQ(codes, want);
    ASSERT_EQ(EventsOf(WM_HSCROLL).size(), 4u);
    // The thumb codes carry the position in the high word: 250 / 2 = 125 half-way, then 250 on
    // release.
    EXPECT_EQ(HIWORD(EventsOf(WM_HSCROLL)[0].wParam), 125);
    EXPECT_EQ(HIWORD(EventsOf(WM_HSCROLL)[2].wParam), 250);
    EXPECT_NE(track, nullptr);

    std::vector<int> vcodes;
    for (const EVENT& e : EventsOf(WM_VSCROLL))
        vcodes.push_back(LOWORD(e.wParam));
    // Control 109 is vertical, so it reports through WM_VSCROLL; the horizontal 108 above used
    // WM_HSCROLL.
    std::vector<int> vwant = {TB_PAGEDOWN, TB_ENDTRACK};
    EXPECT_EQ(vcodes, vwant);
}

TEST_F(DialogTest, EndDialogTakesEffectWhenTheHandlerReturns)
{
    bool alive_after_end = false;
    bool later_message_seen = false;
    g_extra = [&](HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
        if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) {
            EndDialog(dialog, 7);
            // EndDialog hides the window at once but does not destroy it, so the handle stays
            // valid until the handler is done.
            alive_after_end = IsWindow(dialog) && !IsWindowVisible(dialog);
            // Sent, not posted, so it enters this same handler again before the send returns. The
            // message is not one that TestDialogProc records, hence the flag.
            SendMessageA(dialog, WM_USER + 7, 0, 0);
            // Keeps TestDialogProc from going on to its own EndDialog with IDOK; the 7 given above
            // is the result to expect.
            return true;
        }
        if (msg == WM_USER + 7)
            later_message_seen = true;
        return false;
    };
    EXPECT_EQ(Run(1, [](DIALOG_SCRIPT& s) { s.Click(IDOK); }), 7);
    EXPECT_TRUE(alive_after_end);
    EXPECT_TRUE(later_message_seen);
    // WM_DESTROY comes after EndDialog's handler, once the loop has ended.
    ASSERT_FALSE(g_events.empty());
    EXPECT_EQ(g_events.back().msg, UINT(WM_DESTROY));
}

TEST_F(DialogTest, ADialogOpenedFromADialogDisablesItAndReturnsToIt)
{
    bool outer_disabled = false;
    INT_PTR inner_result = 0;
    g_extra = [&](HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
        // The inner dialog uses the same procedure and so comes through this handler too. Its OK
        // is command 1, passes by here and is ended by TestDialogProc. The check on inner_result
        // allows the inner dialog to be opened only once.
        if (msg == WM_COMMAND && LOWORD(wParam) == 4 && !inner_result) {
            // Queued before the inner dialog opens, as a dialog without a script fails. The outer
            // handle is a parameter of this handler and is captured by value; the rest are locals
            // of the test.
            layer_test::OnDialog(1, [&, dialog](DIALOG_SCRIPT& inner) {
                outer_disabled = !IsWindowEnabled(dialog);
                inner.Key(VK_RETURN);
            });
            inner_result = DialogBoxParamA(Instance(), MAKEINTRESOURCE(1), dialog, TestDialogProc, 0);
            return true;
        }
        return false;
    };
    bool outer_enabled_after = false;
    INT_PTR result = Run(3, [&](DIALOG_SCRIPT& s) {
        s.Click(4);
        // The nested dialog has run and closed within the click above, so this sees the outer
        // dialog after it got control back.
        outer_enabled_after = IsWindowEnabled(s.Dialog()) && s.Open();
        s.Click(3);
    });
    EXPECT_EQ(inner_result, IDOK);
    EXPECT_TRUE(outer_disabled);
    EXPECT_TRUE(outer_enabled_after);
    EXPECT_EQ(result, 3);
    ASSERT_EQ(layer_test::DialogRecords().size(), 2u);
    // Records are in the order of opening: the outer dialog is 0, the inner one 1.
    EXPECT_EQ(layer_test::DialogRecords()[1].owner, layer_test::DialogRecords()[0].dialog);
}

TEST_F(DialogTest, OwnWindowsInsideADialogTakeMouseInputAndTheBorderSizes)
{
    HWND swatch = nullptr;
    // Template 4 has DS_CENTERMOUSE, so the pointer has to be in place before the dialog opens.
    layer_test::SetCursorPos(POINT{5, 5});
    INT_PTR result = Run(4, [&](DIALOG_SCRIPT& s) {
        swatch = s.Item(159);
        // Drops what was logged while the dialog opened, so the one press expected below is the
        // one made here.
        layer_test::ClearMessageLog();
        s.MousePress(159, 3, 4);
        s.MouseRelease(159, 3, 4);
        RECT r;
        GetWindowRect(s.Dialog(), &r);
        // Resize is given the outer size and WM_SIZE reports the client width. Adding 40 to the
        // present outer width widens the client area by the same 40, whatever the border takes.
        layer_test::Resize(s.Dialog(), r.right - r.left + 40, r.bottom - r.top);
        s.Pump();
        s.Click(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    auto presses = Of(swatch, WM_LBUTTONDOWN);
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].lParam, MAKELPARAM(3, 4));
    // 110 DU wide: 192.5 -> 193 px, then 40 more.
    std::vector<EVENT> sizes = EventsOf(WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(LOWORD(sizes.back().lParam), 233);
    // Centred on the pointer at (5, 5), then kept on the screen.
    ASSERT_EQ(layer_test::DialogRecords().size(), 1u);
    // With 193 x 65 px the centred corner would be about (5 - 96, 5 - 32) = (-91, -27), so both
    // coordinates are moved up to 0.
    EXPECT_EQ(layer_test::DialogRecords()[0].window.left, 0);
    EXPECT_EQ(layer_test::DialogRecords()[0].window.top, 0);
    EXPECT_TRUE(layer_test::DialogRecords()[0].sizing_border);
}

TEST_F(DialogTest, ADialogWithoutAScriptFailsFastAndCloses)
{
    // A modal dialog that nobody answers would wait for ever. Without a script it is closed as
    // cancelled and a failure is noted, and the same happens below when a script ends with the
    // dialog still open.
    EXPECT_EQ(DialogBoxParamA(Instance(), MAKEINTRESOURCE(1), owner_, TestDialogProc, 0), IDCANCEL);
    EXPECT_EQ(layer_test::Failures().size(), 1u);
    EXPECT_EQ(Run(1, [](DIALOG_SCRIPT&) {}), IDCANCEL);  // still open when its script ended
    EXPECT_EQ(layer_test::Failures().size(), 2u);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    // Both failures were expected, so they are cleared before the test ends.
    layer_test::ClearFailures();
}

TEST_F(DialogTest, MessageBoxAnswersAndRecordsWhatItShowed)
{
    layer_test::AnswerMessageBox(IDNO);
    EXPECT_EQ(MessageBoxA(owner_, "変更を保存しますか?\n(未保存)", "Sonabind", MB_YESNOCANCEL | MB_ICONWARNING), IDNO);
    // An answer the box has no button for, and no answer at all, close it as Escape would.
    layer_test::AnswerMessageBox(IDYES);
    // The queued IDYES is used up here although this box has no Yes button, so the next box finds
    // no answer waiting. Each of the two counts as a failure, and both return IDCANCEL because
    // both have a Cancel button.
    EXPECT_EQ(MessageBoxA(owner_, "x", "Sonabind", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBoxA(owner_, "y", "Sonabind", MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(layer_test::Failures().size(), 2u);
    layer_test::ClearFailures();

    auto records = layer_test::MessageBoxRecords();
    // The two boxes that failed are recorded as well as the one that was answered.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].owner, owner_);
    EXPECT_EQ(records[0].caption, "Sonabind");
    EXPECT_EQ(records[0].text, "変更を保存しますか?\n(未保存)");
    EXPECT_EQ(records[0].style, UINT(MB_YESNOCANCEL | MB_ICONWARNING));
    EXPECT_EQ(records[0].answer, IDNO);
}

}  // namespace
