// Test-mode answers and records of the dialogs, message boxes and choosers, and the script helpers
// that act on an open dialog through its real controls.
#include "platform/dialog_test_hooks.h"

#include <deque>

#include "platform/dialog_internal.h"

namespace layer {
namespace {

// Keeps the queues a test fills in advance and the records it reads back afterwards, both in one
// state object reached through S(). On the test's side, OnDialog and the Answer and Cancel
// functions append to a queue. On the layer's side, the Take functions remove from the front, so
// answers are used in the order they were given, and the Add functions append what each modal saw.
// DIALOG_SCRIPT looks up a control by id, acts on it through the control helpers, then pumps, so
// the effects are delivered before the script's next statement.
struct SCRIPT_ENTRY {
    int template_id = 0;
    std::function<void(layer_test::DIALOG_SCRIPT&)> script;
};

struct DIALOG_TEST_STATE {
    std::deque<SCRIPT_ENTRY> scripts;
    std::vector<layer_test::DIALOG_RECORD> dialogs;
    std::deque<int> message_box_answers;
    std::vector<layer_test::MESSAGE_BOX_RECORD> message_boxes;
    std::deque<FILE_ANSWER> file_answers;
    std::vector<layer_test::FILE_CHOOSER_RECORD> file_choosers;
    std::deque<COLOUR_ANSWER> colour_answers;
    std::vector<layer_test::COLOUR_CHOOSER_RECORD> colour_choosers;
};

DIALOG_TEST_STATE& S()
{
    static DIALOG_TEST_STATE s;
    return s;
}

// Assigning a fresh object drops unused scripts and answers together with the records, so an index
// from AddDialogRecord means nothing afterwards.
void ResetDialogTestState() { S() = DIALOG_TEST_STATE(); }

}  // namespace

void EnsureDialogTestReset() { AddTestModeReset(&ResetDialogTestState); }

bool TakeDialogScript(int template_id, std::function<void(layer_test::DIALOG_SCRIPT&)>* script, std::string* why)
{
    auto& q = S().scripts;
    if (q.empty()) {
        *why = "dialog " + std::to_string(template_id) + " opened with no script queued";
        return false;
    }
    // Only the front entry is compared. With scripts queued for 101 then 102, opening 102 first
    // fails with both numbers in the message, and the queue stays as it was.
    if (q.front().template_id != template_id) {
        *why = "dialog " + std::to_string(template_id) + " opened but the next script is for dialog " +
               std::to_string(q.front().template_id);
        return false;
    }
    *script = std::move(q.front().script);
    q.pop_front();
    return true;
}

// Returns an index, not a pointer, because a later push_back may move the records. The index stays
// good until the state is reset.
size_t AddDialogRecord(const layer_test::DIALOG_RECORD& record)
{
    S().dialogs.push_back(record);
    return S().dialogs.size() - 1;
}

// The pointer holds only until the next dialog record is added, so fetch it again after anything
// that may open another dialog. An index past the end gives null.
layer_test::DIALOG_RECORD* DialogRecordAt(size_t index)
{
    return index < S().dialogs.size() ? &S().dialogs[index] : nullptr;
}

bool TakeMessageBoxAnswer(int* answer)
{
    if (S().message_box_answers.empty())
        return false;
    *answer = S().message_box_answers.front();
    S().message_box_answers.pop_front();
    return true;
}

void AddMessageBoxRecord(const layer_test::MESSAGE_BOX_RECORD& record) { S().message_boxes.push_back(record); }

// False means that nothing was queued. A queued cancel returns true with an empty path.
bool TakeFileAnswer(FILE_ANSWER* answer)
{
    if (S().file_answers.empty())
        return false;
    *answer = S().file_answers.front();
    S().file_answers.pop_front();
    return true;
}

void AddFileChooserRecord(const layer_test::FILE_CHOOSER_RECORD& record) { S().file_choosers.push_back(record); }

// As with files, a cancel is an answer of its own: true is returned and the cancel flag is set.
bool TakeColourAnswer(COLOUR_ANSWER* answer)
{
    if (S().colour_answers.empty())
        return false;
    *answer = S().colour_answers.front();
    S().colour_answers.pop_front();
    return true;
}

void AddColourChooserRecord(const layer_test::COLOUR_CHOOSER_RECORD& record) { S().colour_choosers.push_back(record); }

}  // namespace layer

namespace layer_test {

using namespace layer;

HWND DIALOG_SCRIPT::Item(int id) const { return GetDlgItem(dialog_, id); }

// Checks both that the state still exists and that it is not marked ended, since the two can
// differ.
bool DIALOG_SCRIPT::Open() const
{
    DIALOG_STATE* d = DialogOf(dialog_);
    return d && !d->ended;
}

std::string DIALOG_SCRIPT::Text(int id) const
{
    HWND item = Item(id);
    int n = GetWindowTextLengthA(item);
    // One extra byte leaves room for the terminator. For "abc", n is 3, the buffer is 4 bytes, and
    // the resize to the 3 copied characters drops the terminator again. Negative results count as
    // 0.
    std::string s(size_t(std::max(0, n)) + 1, '\0');
    s.resize(size_t(std::max(0, GetWindowTextA(item, &s[0], n + 1))));
    return s;
}

void DIALOG_SCRIPT::SetText(int id, const std::string& text)
{
    if (!SetControlTextAsTyped(Item(id), text))
        TestFailure("SetText: control " + std::to_string(id) + " is no usable edit");
    Pump();
}

void DIALOG_SCRIPT::Click(int id)
{
    ClickControl(Item(id));  // a hidden or disabled button takes no click, as on screen
    Pump();
}

// A third, indeterminate state reads as false here, as only BST_CHECKED matches.
bool DIALOG_SCRIPT::Checked(int id) const { return IsDlgButtonChecked(dialog_, id) == BST_CHECKED; }

void DIALOG_SCRIPT::SelectCombo(int id, int index)
{
    if (!SelectComboAsUser(Item(id), index))
        TestFailure("SelectCombo: control " + std::to_string(id) + " cannot select " + std::to_string(index));
    Pump();
}

void DIALOG_SCRIPT::DragSlider(int id, int pos)
{
    if (!DragSliderAsUser(Item(id), pos))
        TestFailure("DragSlider: control " + std::to_string(id) + " is no usable trackbar");
    Pump();
}

void DIALOG_SCRIPT::PageSlider(int id, int pages)
{
    if (!PageSliderAsUser(Item(id), pages))
        TestFailure("PageSlider: control " + std::to_string(id) + " is no usable trackbar");
    Pump();
}

int DIALOG_SCRIPT::SliderPos(int id) const { return static_cast<int>(SendMessageA(Item(id), TBM_GETPOS, 0, 0)); }

void DIALOG_SCRIPT::Key(int vk, MODIFIERS mods)
{
    KeyDown(vk, mods);
    KeyUp(vk, mods);
    Pump();
}

// Handles are collected first and the single Pump comes last; pumping between controls would let
// the layer handle each focus change separately.
void DIALOG_SCRIPT::FocusInOneBatch(const std::vector<int>& ids)
{
    std::vector<HWND> items;
    for (int id : ids)
        items.push_back(Item(id));
    if (!layer::FocusControlsAsClicked(items))
        TestFailure("FocusInOneBatch: a control cannot take the focus");
    Pump();
}

void DIALOG_SCRIPT::CloseBox()
{
    layer_test::CloseBox(dialog_);
    Pump();
}

void DIALOG_SCRIPT::Advance(int ms)
{
    Pump();
    // The qualifier is needed: a plain Advance(ms) would call this method again without end. The
    // Pump before it delivers pending input before time moves, and the one after delivers what the
    // new time brought.
    layer_test::Advance(ms);
    Pump();
}

void DIALOG_SCRIPT::MouseMove(int id, int x, int y)
{
    layer_test::MouseMove(Item(id), x, y);
    Pump();
}

void DIALOG_SCRIPT::MousePress(int id, int x, int y, int button)
{
    layer_test::MousePress(Item(id), x, y, button);
    Pump();
}

void DIALOG_SCRIPT::MouseRelease(int id, int x, int y, int button)
{
    layer_test::MouseRelease(Item(id), x, y, button);
    Pump();
}

void DIALOG_SCRIPT::Pump() { PumpDialogs(); }

void OnDialog(int template_id, std::function<void(DIALOG_SCRIPT&)> script)
{
    EnsureDialogTestReset();
    S().scripts.push_back(SCRIPT_ENTRY{template_id, std::move(script)});
}

// Returns a copy, so a test may keep it while further dialogs add records.
std::vector<DIALOG_RECORD> DialogRecords() { return S().dialogs; }

void AnswerMessageBox(int answer)
{
    EnsureDialogTestReset();
    S().message_box_answers.push_back(answer);
}

std::vector<MESSAGE_BOX_RECORD> MessageBoxRecords() { return S().message_boxes; }

void AnswerFileChooser(const std::string& path, bool replace)
{
    EnsureDialogTestReset();
    S().file_answers.push_back(FILE_ANSWER{path, replace});
}

// The empty path is what marks a cancel, so no separate flag is stored.
void CancelFileChooser() { AnswerFileChooser(std::string()); }

std::vector<FILE_CHOOSER_RECORD> FileChooserRecords() { return S().file_choosers; }

void AnswerColourChooser(COLORREF colour)
{
    EnsureDialogTestReset();
    // The mask keeps the three colour bytes and clears the top one: 0xFF112233 is queued as
    // 0x00112233.
    S().colour_answers.push_back(COLOUR_ANSWER{false, colour & 0xFFFFFF});
}

void CancelColourChooser()
{
    EnsureDialogTestReset();
    S().colour_answers.push_back(COLOUR_ANSWER{true, 0});
}

std::vector<COLOUR_CHOOSER_RECORD> ColourChooserRecords() { return S().colour_choosers; }

}  // namespace layer_test
