// The parameter dialogs: each mode's values into its controls and back, Cancel and the close box
// writing nothing, the caption, and the settings dialog's colour swatches.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/dialog_test_hooks.h"
#include "platform/resources.h"
#include "platform/test_hooks.h"
#include "platform/windows.h"
#include "resources/program_resources.h"
#include "resources/resource_ids.h"
#include "ui/CLWnd.h"
#include "views/CLDl7.h"

namespace {

using layer_test::DIALOG_SCRIPT;

// Owner window class for the dialogs, kept apart from the program's own classes.
constexpr const char* FRAME_CLASS = "params_test_frame";

// Adds no behaviour of its own, so what the tests observe comes from the dialog and not from its
// owner.
LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Gives each test a visible owner window and a way to run a modal dialog without a user. A script
// is registered for a template id, ShowModal runs the dialog, and the script reads, edits and
// closes it from inside that call. The results are then checked on the DIALOG_PARAMS record that
// the test owns.
class ParameterDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        layer_test::EnterTestMode();
        WNDCLASSA wc;
        wc.lpfnWndProc = FrameProc;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        // Win32 takes a system colour index plus one in place of a brush; the one keeps index 0
        // apart from a null brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
        wc.lpszClassName = FRAME_CLASS;
        RegisterClassA(&wc);  // already there after the first test
        RegisterWindowClass(ProgramInstance(), "wndclass_sonabind", nullptr, nullptr,
                            reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1)), nullptr);
        RegisterProgramResources(ProgramInstance());
        frame = CreateWindowExA(0, FRAME_CLASS, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                                nullptr, nullptr, nullptr);
        // Handles what creating the visible frame left pending, so it does not mix with the
        // dialog's messages.
        layer_test::Pump();
    }
    void TearDown() override
    {
        DestroyWindow(frame);
        // Trouble noted by the platform layer raises no assertion by itself, so it is turned into
        // test failures here, after the frame's destruction has had its chance to add some.
        for (const std::string& f : layer_test::Failures())
            ADD_FAILURE() << "layer: " << f;
        layer_test::EnterTestMode();
    }
    // Shows the dialog of template_id for params with the script and returns ShowModal's result.
    int Show(WORD template_id, DIALOG_PARAMS* params, std::function<void(DIALOG_SCRIPT&)> script)
    {
        // The dialog object lives only for this call. A test that needs it while the dialog is
        // open, or must look at the record before its destructor runs, builds its own CLDl7
        // instead.
        CLDl7 dialog(frame, template_id, ProgramInstance(), params);
        // The script must be in place before ShowModal, which does not return until the dialog
        // ends. The script therefore has to close the dialog itself.
        layer_test::OnDialog(template_id, std::move(script));
        return dialog.ShowModal();
    }
    HWND frame = nullptr;
};

// A record whose every field differs from what any case types, so that a field written by
// mistake shows.
DIALOG_PARAMS Marked(int32_t mode)
{
    DIALOG_PARAMS p;
    p.mode = mode;
    p.copy_count = 3;
    // Seconds as a double, unlike the fields ending in _ms, which are whole milliseconds.
    p.copy_interval = 1.5;
    p.dest_track = 4;
    p.dest_ms = 2500;
    // Set although the copy/move box opens clear: this shows both that the box ignores the record
    // at opening and that OK writes false back when it is left alone.
    p.move = true;
    p.sel_from_ms = 1000;
    p.sel_to_ms = 61234;
    p.display_ms = 10;
    p.confirm_change = true;
    // Four different colours, so that a swatch showing or writing its neighbour's entry is
    // noticed.
    p.colours[0] = RGB(1, 2, 3);
    p.colours[1] = RGB(40, 50, 60);
    p.colours[2] = RGB(70, 80, 90);
    p.colours[3] = RGB(0, 255, 64);
    p.shift_ms = 2500;
    p.shift_is_amount = false;
    p.shift_one_track = 1;
    return p;
}

// The fields that differ, by name; empty when the records agree.
std::string Differences(const DIALOG_PARAMS& a, const DIALOG_PARAMS& b)
{
    // Returns names rather than a bool, so a failed comparison with "" prints which fields are
    // wrong: records that differ in mode and move give "mode move". A field added to DIALOG_PARAMS
    // needs a line here, or changes to it go unnoticed. The caption is not compared; it has a test
    // of its own.
    std::string out;
    auto note = [&out](bool same, const char* name) {
        if (!same)
            out += std::string(out.empty() ? "" : " ") + name;
    };
    note(a.mode == b.mode, "mode");
    note(a.copy_count == b.copy_count, "copy_count");
    note(a.copy_interval == b.copy_interval, "copy_interval");
    note(a.dest_track == b.dest_track, "dest_track");
    note(a.dest_ms == b.dest_ms, "dest_ms");
    note(a.move == b.move, "move");
    note(a.sel_from_ms == b.sel_from_ms, "sel_from_ms");
    note(a.sel_to_ms == b.sel_to_ms, "sel_to_ms");
    note(a.display_ms == b.display_ms, "display_ms");
    note(a.confirm_change == b.confirm_change, "confirm_change");
    // Each differing entry adds the name again, so two wrong swatches read "colours colours".
    for (int i = 0; i < DIALOG_SWATCH_COUNT; ++i)
        note(a.colours[i] == b.colours[i], "colours");
    note(a.shift_ms == b.shift_ms, "shift_ms");
    note(a.shift_is_amount == b.shift_is_amount, "shift_is_amount");
    note(a.shift_one_track == b.shift_one_track, "shift_one_track");
    return out;
}

// One round trip through a dialog: prepare adjusts the marked record, check_in looks at the
// controls, edit changes them and expect_out describes the record after OK. A null function skips
// its step, and a case with a null edit is also left out of the cancel test.
struct MODE_CASE {
    const char* label;
    WORD template_id;
    int32_t mode;
    std::function<void(DIALOG_PARAMS&)> prepare;     // input fields beyond Marked()
    std::function<void(DIALOG_SCRIPT&)> check_in;    // what the controls show at opening
    std::function<void(DIALOG_SCRIPT&)> edit;        // what the user types and ticks
    std::function<void(DIALOG_PARAMS&)> expect_out;  // the record after OK, from Marked()
};

// The cases pin down how text becomes a value. A leading number is read and the rest ignored, text
// without a number gives 0, and times typed in seconds are multiplied by 1000 and rounded up to
// whole milliseconds. The repeat interval is the exception and stays in seconds.
const MODE_CASE MODE_CASES[] = {
    {"continuous copy", DIALOG_REPEAT, DIALOG_MODE_REPEAT, nullptr,
     [](DIALOG_SCRIPT& s) {
         EXPECT_EQ(s.Text(IDC_REPEAT_COUNT), "3");
         EXPECT_EQ(s.Text(IDC_REPEAT_INTERVAL), "1.500");  // already seconds
     },
     [](DIALOG_SCRIPT& s) {
         // A negative count passes through unchanged; the dialog sets no lower limit.
         s.SetText(IDC_REPEAT_COUNT, "-7");
         s.SetText(IDC_REPEAT_INTERVAL, "0.0625");  // stays seconds, no rounding to ms
     },
     [](DIALOG_PARAMS& p) {
         p.copy_count = -7;
         // 0.0625 is 1/16 and exact in binary, so Differences can compare the doubles with ==.
         p.copy_interval = 0.0625;
     }},
    {"copy/move, the move box always opens clear", DIALOG_COPY_MOVE, DIALOG_MODE_COPY_MOVE, nullptr,
     [](DIALOG_SCRIPT& s) {
         EXPECT_EQ(s.Text(IDC_COPY_TRACK), "4");
         EXPECT_EQ(s.Text(IDC_COPY_POSITION), "2.500");
         EXPECT_FALSE(s.Checked(IDC_COPY_MOVE));
     },
     [](DIALOG_SCRIPT& s) {
         // Reading stops at the first character that is not part of the number, which leaves 12.
         s.SetText(IDC_COPY_TRACK, "12abc");
         s.SetText(IDC_COPY_POSITION, "1.0004");  // 1000.4 ms goes up to 1001
         s.Click(IDC_COPY_MOVE);
     },
     [](DIALOG_PARAMS& p) {
         p.dest_track = 12;
         p.dest_ms = 1001;
         p.move = true;
     }},
    {"copy/move, move left clear", DIALOG_COPY_MOVE, DIALOG_MODE_COPY_MOVE, nullptr, nullptr,
     [](DIALOG_SCRIPT& s) { s.SetText(IDC_COPY_TRACK, "x"); },
     [](DIALOG_PARAMS& p) {
         p.dest_track = 0;  // not a number
         p.move = false;
     }},
    {"select", DIALOG_SELECT, DIALOG_MODE_SELECT, nullptr,
     [](DIALOG_SCRIPT& s) {
         // Milliseconds are shown as seconds with three decimals: 1000 gives "1.000" and 61234
         // gives "61.234".
         EXPECT_EQ(s.Text(IDC_SELECT_FROM), "1.000");
         EXPECT_EQ(s.Text(IDC_SELECT_TO), "61.234");
     },
     [](DIALOG_SCRIPT& s) {
         s.SetText(IDC_SELECT_FROM, "-0.0004");  // ceil(-0.4) is 0
         s.SetText(IDC_SELECT_TO, "abc");
     },
     [](DIALOG_PARAMS& p) {
         p.sel_from_ms = 0;
         p.sel_to_ms = 0;
     }},
    {"select, whole and fractional seconds", DIALOG_SELECT, DIALOG_MODE_SELECT, nullptr, nullptr,
     [](DIALOG_SCRIPT& s) {
         // The leading blank is skipped, and 1.000 s gives exactly 1000 ms: rounding up must not
         // push a whole value to 1001.
         s.SetText(IDC_SELECT_FROM, " 1.000");
         // The unit after the number is ignored, so 2.5 s becomes 2500 ms.
         s.SetText(IDC_SELECT_TO, "2.5 s");
     },
     [](DIALOG_PARAMS& p) {
         p.sel_from_ms = 1000;
         p.sel_to_ms = 2500;
     }},
    {"settings", DIALOG_SETTINGS, DIALOG_MODE_SETTINGS, nullptr,
     [](DIALOG_SCRIPT& s) {
         EXPECT_EQ(s.Text(IDC_SETTINGS_INTERVAL), "0.010");
         EXPECT_TRUE(s.Checked(IDC_SETTINGS_CONFIRM));
     },
     [](DIALOG_SCRIPT& s) {
         s.SetText(IDC_SETTINGS_INTERVAL, "-1");  // the caller decides what a negative interval means
         // The box opened ticked from the record, so one click clears it.
         s.Click(IDC_SETTINGS_CONFIRM);
     },
     [](DIALOG_PARAMS& p) {
         p.display_ms = -1000;
         p.confirm_change = false;
     }},
    {"data shift of one track", DIALOG_SHIFT, DIALOG_MODE_SHIFT, nullptr,
     [](DIALOG_SCRIPT& s) {
         EXPECT_EQ(s.Text(IDC_SHIFT_VALUE), "2.500");
         // The wording follows shift_one_track: 1 here names the track's data, 0 in the next case
         // names all data. The number is shift_ms in seconds.
         EXPECT_EQ(s.Text(IDC_SHIFT_INFO), "ﾄﾗｯｸﾃﾞｰﾀの先頭位置  2.500 [s]");
         // shift_is_amount is false in the marked record, which selects the position button of the
         // pair.
         EXPECT_TRUE(s.Checked(IDC_SHIFT_BY_POSITION));
         EXPECT_FALSE(s.Checked(IDC_SHIFT_BY_AMOUNT));
     },
     [](DIALOG_SCRIPT& s) {
         s.Click(IDC_SHIFT_BY_AMOUNT);
         s.SetText(IDC_SHIFT_VALUE, "-1.5");
     },
     [](DIALOG_PARAMS& p) {
         p.shift_is_amount = true;
         // -1.5 s is exactly -1500 ms, so rounding up changes nothing and the sign is kept.
         p.shift_ms = -1500;
     }},
    {"data shift of all data, position kept", DIALOG_SHIFT, DIALOG_MODE_SHIFT,
     [](DIALOG_PARAMS& p) { p.shift_one_track = 0; },
     [](DIALOG_SCRIPT& s) { EXPECT_EQ(s.Text(IDC_SHIFT_INFO), "全てのﾃﾞｰﾀの先頭位置  2.500 [s]"); },
     [](DIALOG_SCRIPT& s) { s.SetText(IDC_SHIFT_VALUE, "4"); },
     [](DIALOG_PARAMS& p) {
         // Already 0 from prepare; OK must leave this input field alone.
         p.shift_one_track = 0;
         p.shift_is_amount = false;
         p.shift_ms = 4000;
     }},
    {"about", DIALOG_ABOUT, DIALOG_MODE_ABOUT, nullptr, nullptr, nullptr, nullptr},
};

TEST_F(ParameterDialogTest, EachModeShowsItsValuesAndReadsThemBackOnOk)
{
    for (const MODE_CASE& c : MODE_CASES) {
        SCOPED_TRACE(c.label);
        DIALOG_PARAMS params = Marked(c.mode);
        if (c.prepare)
            c.prepare(params);
        // Copied after prepare, so expect_out only has to state what the dialog changes. With no
        // expect_out, as for the about box, OK must leave the record as it was.
        DIALOG_PARAMS expected = params;
        if (c.expect_out)
            c.expect_out(expected);
        // Capturing by reference works because the script runs inside Show, while c, params and
        // expected are still alive.
        int result = Show(c.template_id, &params, [&](DIALOG_SCRIPT& s) {
            if (c.check_in)
                c.check_in(s);
            if (c.edit)
                c.edit(s);
            // Ends the modal loop; the controls are read back on this click, after the edits.
            s.Click(IDOK);
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(Differences(params, expected), "");
    }
}

TEST_F(ParameterDialogTest, EnterInAnEditIsOkAndReadsTheControls)
{
    DIALOG_PARAMS params = Marked(DIALOG_MODE_SELECT);
    int result = Show(DIALOG_SELECT, &params, [](DIALOG_SCRIPT& s) {
        s.SetText(IDC_SELECT_TO, "3");
        // The key goes to the focused control, so the edit needs the focus for this to test Enter
        // pressed while typing.
        SetFocus(s.Item(IDC_SELECT_TO));
        s.Key(VK_RETURN);
    });
    EXPECT_EQ(result, 1);
    // 3 s gives 3000 ms, in place of the 61234 the record held, which proves that Enter read the
    // controls and did not merely close the dialog.
    EXPECT_EQ(params.sel_to_ms, 3000);
}

TEST_F(ParameterDialogTest, CancelEscapeAndTheCloseBoxEndWithZeroAndWriteNothing)
{
    const struct {
        const char* label;
        std::function<void(DIALOG_SCRIPT&)> leave;
    } ways[] = {
        {"Cancel", [](DIALOG_SCRIPT& s) { s.Click(IDCANCEL); }},
        {"Escape", [](DIALOG_SCRIPT& s) { s.Key(VK_ESCAPE); }},
        {"close box", [](DIALOG_SCRIPT& s) { s.CloseBox(); }},
    };
    for (const auto& way : ways) {
        // Three ways out times the eight cases that have an edit make 24 dialogs.
        for (const MODE_CASE& c : MODE_CASES) {
            if (!c.edit)
                continue;
            SCOPED_TRACE(std::string(way.label) + ", " + c.label);
            DIALOG_PARAMS params = Marked(c.mode);
            if (c.prepare)
                c.prepare(params);
            // Taken after prepare and before the dialog opens, so a write at any stage shows,
            // whether on opening, editing or leaving.
            const DIALOG_PARAMS before = params;
            int result = Show(c.template_id, &params, [&](DIALOG_SCRIPT& s) {
                // The edits come first, so that the controls hold values differing from the record
                // when the dialog is abandoned.
                c.edit(s);
                way.leave(s);
            });
            EXPECT_EQ(result, 0);
            EXPECT_EQ(Differences(params, before), "");
        }
    }
}

TEST_F(ParameterDialogTest, ACaptionReplacesTheTitleAndIsClearedWithTheObject)
{
    const struct {
        const char* label;
        const char* caption;
        // Without a caption the title stays the one the dialog's template supplies.
        const char* title;
    } cases[] = {
        {"caption set", "ﾄﾗｯｸﾃﾞｰﾀｼﾌﾄ (Track:3)", "ﾄﾗｯｸﾃﾞｰﾀｼﾌﾄ (Track:3)"},
        {"no caption", "", "ﾃﾞｰﾀｼﾌﾄ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DIALOG_PARAMS params = Marked(DIALOG_MODE_SHIFT);
        params.caption = c.caption;
        std::string title;
        {
            // Built in an inner block rather than through Show, so the record can be checked once
            // while the object still exists and again after its destructor.
            CLDl7 dialog(frame, DIALOG_SHIFT, ProgramInstance(), &params);
            layer_test::OnDialog(DIALOG_SHIFT, [&](DIALOG_SCRIPT& s) {
                char text[128] = {};
                GetWindowTextA(s.Dialog(), text, sizeof text);
                // Copied out of the script, because the window is gone once ShowModal returns.
                title = text;
                s.Click(IDCANCEL);
            });
            dialog.ShowModal();
            EXPECT_EQ(params.caption, c.caption);  // kept while the object lives
        }
        EXPECT_EQ(title, c.title);
        // Only the destructor ran since the last check, so it is what empties the caller's record.
        // A record used for a second dialog needs its caption set again.
        EXPECT_TRUE(params.caption.empty());
    }
}

class SwatchTest : public ParameterDialogTest {
protected:
    // Clicks swatch `index` of the open dialog and returns the swatch's window.
    static HWND ClickSwatch(CLDl7& dialog, DIALOG_SCRIPT& s, int index)
    {
        // Swatches exist only while the dialog is open, so this belongs inside a script. EXPECT is
        // used because ASSERT cannot appear in a function that returns a value.
        HWND swatch = dialog.Swatch(index) ? dialog.Swatch(index)->Window() : nullptr;
        EXPECT_NE(swatch, nullptr);
        layer_test::MousePress(swatch, 4, 4);
        layer_test::MouseRelease(swatch, 4, 4);
        // Lets the click be handled, colour chooser included, before the caller reads a pixel. The
        // chooser's answer must therefore be arranged before the click.
        s.Pump();
        return swatch;
    }
};

TEST_F(SwatchTest, FourSwatchesCoverTheirPlaceholdersInTheRecordsColours)
{
    DIALOG_PARAMS params = Marked(DIALOG_MODE_SETTINGS);
    CLDl7 dialog(frame, DIALOG_SETTINGS, ProgramInstance(), &params);
    // In the order of params.colours: the position in this list is also the swatch index.
    const int ids[] = {IDC_SETTINGS_SWATCH0, IDC_SETTINGS_SWATCH1, IDC_SETTINGS_SWATCH2, IDC_SETTINGS_SWATCH3};
    layer_test::OnDialog(DIALOG_SETTINGS, [&](DIALOG_SCRIPT& s) {
        for (int i = 0; i < DIALOG_SWATCH_COUNT; ++i) {
            SCOPED_TRACE(i);
            CLWindow_Hanyou* swatch = dialog.Swatch(i);
            ASSERT_NE(swatch, nullptr);
            // The swatch shares its control id with the placeholder it covers, so its commands
            // arrive under that id.
            EXPECT_EQ(GetDlgCtrlID(swatch->Window()), ids[i]);
            EXPECT_EQ(GetParent(swatch->Window()), s.Dialog());
            // GetWindowRect gives screen coordinates for both windows, so they compare directly.
            RECT place{}, got{};
            GetWindowRect(s.Item(ids[i]), &place);  // the hidden placeholder comes first
            GetWindowRect(swatch->Window(), &got);
            EXPECT_EQ(got.left, place.left);
            EXPECT_EQ(got.top, place.top);
            EXPECT_EQ(got.right, place.right);
            EXPECT_EQ(got.bottom, place.bottom);
            EXPECT_FALSE(IsWindowVisible(s.Item(ids[i])));
            EXPECT_EQ(layer_test::Pixel(swatch->Window(), 3, 3), params.colours[i]);
        }
        s.Click(IDOK);
    });
    EXPECT_EQ(dialog.ShowModal(), 1);
    // The CLDl7 object is still alive here; only its dialog has closed, and it must not keep
    // pointers to swatches that went with it.
    EXPECT_EQ(dialog.Swatch(0), nullptr);  // gone with the dialog
}

TEST_F(SwatchTest, AChosenColourShowsAtOnceAndReachesTheRecordOnlyOnOk)
{
    const struct {
        const char* label;
        bool confirm_chooser;
        int leave_with;
        COLORREF expected;
    } cases[] = {
        {"chosen, then OK", true, IDOK, RGB(200, 100, 50)},
        {"chosen, then Cancel", true, IDCANCEL, RGB(40, 50, 60)},
        {"chooser cancelled, then OK", false, IDOK, RGB(40, 50, 60)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The layer's list grows from case to case in this loop, so each case counts from here and
        // expects exactly one new record.
        const size_t chooser_records = layer_test::ColourChooserRecords().size();
        DIALOG_PARAMS params = Marked(DIALOG_MODE_SETTINGS);
        CLDl7 dialog(frame, DIALOG_SETTINGS, ProgramInstance(), &params);
        if (c.confirm_chooser)
            layer_test::AnswerColourChooser(RGB(200, 100, 50));
        else
            layer_test::CancelColourChooser();
        COLORREF shown = 0;
        layer_test::OnDialog(DIALOG_SETTINGS, [&](DIALOG_SCRIPT& s) {
            HWND swatch = ClickSwatch(dialog, s, 1);
            // Read before the dialog closes: the new colour has to show without waiting for OK.
            shown = layer_test::Pixel(swatch, 3, 3);
            s.Click(c.leave_with);
        });
        dialog.ShowModal();
        // For "chosen, then Cancel" the swatch shows (200, 100, 50) while the record keeps (40,
        // 50, 60): the choice is held by the dialog until OK copies it over.
        EXPECT_EQ(shown, c.confirm_chooser ? RGB(200, 100, 50) : RGB(40, 50, 60));
        EXPECT_EQ(params.colours[1], c.expected);
        // Only the clicked entry may change; its neighbour keeps its marked colour.
        EXPECT_EQ(params.colours[0], RGB(1, 2, 3));
        auto records = layer_test::ColourChooserRecords();
        ASSERT_EQ(records.size(), chooser_records + 1);
        const auto& chooser = records.back();
        EXPECT_NE(chooser.owner, frame);  // the dialog owns it
        // The chooser opens on the colour the clicked swatch had, not on a fixed default.
        EXPECT_EQ(chooser.start, RGB(40, 50, 60));
        // The Win32 colour chooser takes an array of 16 custom colours; all of them start out
        // white.
        ASSERT_EQ(chooser.custom.size(), 16u);
        for (COLORREF custom : chooser.custom)
            EXPECT_EQ(custom, RGB(255, 255, 255));
    }
}

TEST_F(SwatchTest, OutsideTheSettingsModeASwatchCommandOpensNoChooser)
{
    DIALOG_PARAMS params = Marked(DIALOG_MODE_SELECT);
    int result = Show(DIALOG_SELECT, &params, [](DIALOG_SCRIPT& s) {
        // Sends the command a press on swatch 1 would send, to a dialog that has no swatches.
        // SendMessageA returns after the handling, so the next line already sees its effect.
        SendMessageA(s.Dialog(), WM_COMMAND, MAKEWPARAM(IDC_SETTINGS_SWATCH1, 0), 0);
        EXPECT_TRUE(s.Open());
        s.Click(IDCANCEL);
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(layer_test::ColourChooserRecords().empty());
}

}  // namespace
