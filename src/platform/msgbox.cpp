// Message boxes: a Qt message box run modally on the layer's queue, or a queued answer in test mode.
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

#include "platform/dialog_internal.h"
#include "platform/top_host.h"

namespace layer {
namespace {

// Turns a type word into a list of answers, then gets one of them from the user or from a test's
// queue. MessageBoxA takes the answers from AnswersOf and checks a queued test answer against
// them, or builds one button per answer, labelled by ButtonText. The order of that list matters
// throughout: the default button is an index into it, and the Escape choice relies on where No and
// Cancel stand. Masks split the type into button set, icon and default button, so each part is
// read independently.
constexpr UINT MB_TYPEMASK = 0x000F;
constexpr UINT MB_ICONMASK = 0x00F0;
constexpr UINT MB_DEFMASK = 0x0F00;

// Cancel must stay last and No second in the discard set, because MessageBoxA picks its Escape
// button by those positions. An unlisted button set falls back to a lone OK.
std::vector<int> AnswersOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_YESNODISCARD: return {IDYES, IDNO, IDDISCARD};
    default: return {IDOK};
    }
}

QString ButtonText(int answer)
{
    switch (answer) {
    case IDYES: return QString::fromUtf8("はい(&Y)");
    case IDNO: return QString::fromUtf8("いいえ(&N)");
    case IDCANCEL: return QString::fromUtf8("キャンセル");
    case IDDISCARD: return QString::fromUtf8("破棄(&D)");
    default: return QStringLiteral("OK");
    }
}

QMessageBox::Icon IconOf(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

}  // namespace
}  // namespace layer

using namespace layer;

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type)
{
    EnsureLayer();
    EnsureDialogTestReset();
    std::string body = text ? text : "";
    // Only a null caption gets the default title; an empty string stays empty.
    std::string title = caption ? caption : "エラー";
    std::vector<int> answers = AnswersOf(type);
    if (TestMode()) {
        layer_test::MESSAGE_BOX_RECORD r;
        r.owner = owner;
        r.caption = title;
        r.text = body;
        r.style = type;
        int answer = 0;
        bool fits = false;
        if (!TakeMessageBoxAnswer(&answer)) {
            TestFailure("message box \"" + body + "\" opened with no answer queued");
        } else {
            fits = std::find(answers.begin(), answers.end(), answer) != answers.end();
            if (!fits)
                TestFailure("message box \"" + body + "\" has no button for answer " + std::to_string(answer));
        }
        // A box that cannot be answered as asked closes as its Escape would.
        if (!fits)
            answer = (type & MB_TYPEMASK) == MB_YESNODISCARD                              ? IDNO
                     : std::find(answers.begin(), answers.end(), IDCANCEL) != answers.end() ? IDCANCEL
                                                                                            : answers.back();
        // Records the answer after the fallback, so the record matches what the caller receives
        // even when the queued one did not fit.
        r.answer = answer;
        AddMessageBoxRecord(r);
        return answer;
    }
    if (!ApplicationReady())
        return 0;
    // The box is parented to the owner's top-level host; without one it has no parent.
    HWND top = OwnerTopLevel(owner);
    WND* o = FromHandle(top);
    QMessageBox box(IconOf(type), QString::fromUtf8(title.c_str()), QString::fromUtf8(body.c_str()),
                    QMessageBox::NoButton, o ? o->host : nullptr);
    std::vector<std::pair<QPushButton*, int>> buttons;
    for (int a : answers) {
        QMessageBox::ButtonRole role = a == IDNO ? QMessageBox::NoRole
                                       : a == IDCANCEL ? QMessageBox::RejectRole
                                       : a == IDDISCARD ? QMessageBox::DestructiveRole
                                       : a == IDYES ? QMessageBox::YesRole
                                                    : QMessageBox::AcceptRole;
        buttons.emplace_back(box.addButton(ButtonText(a), role), a);
    }
    // Clamped to the last button: 0x0200 on a Yes/No box gives index 2, cut to 1, which is No.
    size_t def = std::min<size_t>((type & MB_DEFMASK) >> 8, buttons.size() - 1);
    box.setDefaultButton(buttons[def].first);
    bool has_cancel = std::find(answers.begin(), answers.end(), IDCANCEL) != answers.end();
    // Leaving the question unanswered must never destroy anything: it answers No.
    const bool escape_is_no = (type & MB_TYPEMASK) == MB_YESNODISCARD;
    // A plain Yes/No box sets nothing here, leaving Qt to choose its single NoRole button for
    // Escape.
    if (escape_is_no)
        box.setEscapeButton(buttons[1].first);
    else if (has_cancel)
        box.setEscapeButton(buttons.back().first);
    else if (answers.size() == 1)
        box.setEscapeButton(buttons.front().first);
    box.setWindowModality(Qt::ApplicationModal);
    // Set by the finished signal and polled by RunModalLoop; without the posted message the loop
    // could keep waiting after the box closed.
    bool done = false;
    QObject::connect(&box, &QDialog::finished, [&done](int) {
        done = true;
        PostMessageA(nullptr, WM_NULL, 0, 0);  // wakes the loop below
    });
    box.show();
    RunModalLoop(top, [&done] { return done; });
    // Stands only if the box finished with no clicked button; otherwise the loop below replaces it
    // with that button's answer.
    int answer = escape_is_no ? IDNO : has_cancel ? IDCANCEL : answers.front();
    for (auto& b : buttons)
        if (box.clickedButton() == b.first)
            answer = b.second;
    ReactivateAfterModal(top);
    return answer;
}
