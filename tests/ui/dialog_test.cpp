// Modal dialogs through CLDlg: how each way of closing ends the dialog, showing one object again,
// the refusals of ShowModal, and a dialog that outlives its object.
#include "ui_fixture.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "platform/dialog_test_hooks.h"
#include "ui/CLDlg.h"

namespace {

const HINSTANCE TEST_INSTANCE = reinterpret_cast<HINSTANCE>(uintptr_t{0x5a0000});
constexpr WORD TEST_DIALOG = 1900;
constexpr int TEST_EDIT = 110;

// A dialog with OK, Cancel and an edit, and no default button: Enter means OK.
const DIALOG_ITEM_RESOURCE TEST_ITEMS[] = {
    {WC_EDIT, "", TEST_EDIT, 10, 10, 80, 12, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0},
    {WC_BUTTON, "OK", IDOK, 10, 30, 40, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0},
    {WC_BUTTON, "ｷｬﾝｾﾙ", IDCANCEL, 60, 30, 40, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0},
};
const DIALOG_RESOURCE TEST_DIALOGS[] = {
    {TEST_DIALOG, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 110, 50, "test", 9,
     "ＭＳ Ｐゴシック", TEST_ITEMS, 3},
};

// Records what reaches its own handler, in a log kept outside the object.
class RECORDING_DLG : public CLDlg {
public:
    RECORDING_DLG(std::vector<RECEIVED>* log, HWND owner, HINSTANCE instance = TEST_INSTANCE)
        : CLDlg(owner, TEST_DIALOG, instance), log_(log)
    {
    }
    ~RECORDING_DLG() override = default;
    bool DlgProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        log_->push_back(RECEIVED{this, message, wParam, lParam});
        return CLDlg::DlgProc(message, wParam, lParam);
    }

private:
    std::vector<RECEIVED>* log_;
};

class DialogTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        RegisterDialogResources(TEST_INSTANCE, TEST_DIALOGS, 1);
        frame_ = std::make_unique<RECORDING_WND>(&frame_log_, nullptr, false, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        layer_test::Pump();
    }
    void TearDown() override
    {
        frame_.reset();
        UiTest::TearDown();
    }
    HWND Frame() const { return frame_->Window(); }
    std::vector<RECEIVED> frame_log_;
    std::unique_ptr<RECORDING_WND> frame_;
};

TEST_F(DialogTest, OkAndEnterEndWithOneCancelEscapeAndCloseBoxWithZero)
{
    struct {
        const char* label;
        std::function<void(layer_test::DIALOG_SCRIPT&)> act;
        int expected;
        bool command;  // arrives as a button's WM_COMMAND before the close request
    } const cases[] = {
        {"OK button", [](layer_test::DIALOG_SCRIPT& s) { s.Click(IDOK); }, 1, true},
        {"Enter in the edit", [](layer_test::DIALOG_SCRIPT& s) { s.Key(VK_RETURN); }, 1, true},
        {"Cancel button", [](layer_test::DIALOG_SCRIPT& s) { s.Click(IDCANCEL); }, 0, true},
        {"Escape", [](layer_test::DIALOG_SCRIPT& s) { s.Key(VK_ESCAPE); }, 0, true},
        {"close box", [](layer_test::DIALOG_SCRIPT& s) { s.CloseBox(); }, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<RECEIVED> log;
        RECORDING_DLG dlg(&log, Frame());
        bool alive_inside = false;
        layer_test::OnDialog(TEST_DIALOG, [&](layer_test::DIALOG_SCRIPT& s) {
            alive_inside = dlg.IsAlive() && dlg.Window() == s.Dialog();
            c.act(s);
        });
        EXPECT_EQ(dlg.ShowModal(), c.expected);
        EXPECT_TRUE(alive_inside);
        EXPECT_FALSE(dlg.IsAlive());
        // The buttons only set the result and ask for the close, which ends the dialog.
        std::vector<UINT> kinds = Kinds(log);
        ASSERT_FALSE(kinds.empty());
        EXPECT_EQ(kinds.front(), UINT(WM_INITDIALOG));
        EXPECT_EQ(kinds.back(), UINT(WM_DESTROY));
        auto close = std::find(kinds.begin(), kinds.end(), UINT(WM_CLOSE));
        ASSERT_NE(close, kinds.end());
        if (c.command) {
            auto command = std::find(kinds.begin(), kinds.end(), UINT(WM_COMMAND));
            ASSERT_NE(command, kinds.end());
            EXPECT_LT(command - kinds.begin(), close - kinds.begin());
        }
    }
}

TEST_F(DialogTest, OneObjectShownTwiceStartsAfreshAndRefusesWhileOpen)
{
    std::vector<RECEIVED> log;
    RECORDING_DLG dlg(&log, Frame());
    int while_open = -2;
    layer_test::OnDialog(TEST_DIALOG, [&](layer_test::DIALOG_SCRIPT& s) {
        while_open = dlg.ShowModal();  // the object's dialog is already open
        s.Click(IDOK);
    });
    EXPECT_EQ(dlg.ShowModal(), 1);
    EXPECT_EQ(while_open, 0);
    EXPECT_EQ(layer_test::DialogRecords().size(), 1u);

    // The second display begins with result 0, so the close box gives 0 despite the earlier OK.
    layer_test::OnDialog(TEST_DIALOG, [](layer_test::DIALOG_SCRIPT& s) { s.CloseBox(); });
    EXPECT_EQ(dlg.ShowModal(), 0);
    EXPECT_EQ(layer_test::DialogRecords().size(), 2u);
    EXPECT_FALSE(dlg.IsAlive());
}

TEST_F(DialogTest, MissingOwnerOrInstanceRefusesWithMinusOne)
{
    struct {
        const char* label;
        bool owner;
        bool instance;
    } const cases[] = {
        {"no owner", false, true},
        {"no instance", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<RECEIVED> log;
        RECORDING_DLG dlg(&log, c.owner ? Frame() : nullptr, c.instance ? TEST_INSTANCE : nullptr);
        EXPECT_EQ(dlg.ShowModal(), -1);
        EXPECT_TRUE(log.empty());
    }
    EXPECT_TRUE(layer_test::DialogRecords().empty());
}

TEST_F(DialogTest, DeletedObjectWhoseDialogStillExistsReceivesNothing)
{
    std::vector<RECEIVED> log;
    auto* dlg = new RECORDING_DLG(&log, Frame());
    const void* gone = dlg;
    size_t before_delete = 0;
    layer_test::OnDialog(TEST_DIALOG, [&](layer_test::DIALOG_SCRIPT& s) {
        before_delete = log.size();
        delete dlg;
        SendMessageA(s.Dialog(), WM_USER, 0, 0);
        s.SetText(TEST_EDIT, "abc");
        s.Click(IDCANCEL);  // unbound now: nothing handles it, so end the dialog by hand
        EndDialog(s.Dialog(), 7);
    });
    EXPECT_EQ(dlg->ShowModal(), 7);
    ASSERT_GT(before_delete, 0u);
    for (size_t i = before_delete; i < log.size(); ++i)
        EXPECT_NE(log[i].object, gone) << "message " << log[i].message;
}

}  // namespace
