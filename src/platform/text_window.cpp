// A read-only text window: the read-me shown by the program itself when the desktop has no
// program for it.
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QShortcut>

#include <algorithm>

#include "platform/controls_test_hooks.h"
#include "platform/dialog_internal.h"
#include "platform/shellapi.h"
#include "platform/top_host.h"
#include "platform/window_internal.h"

namespace {

// Enough for the read-me's 90-column lines and a good part of a page of it.
constexpr int TEXT_WINDOW_COLUMNS = 100;
constexpr int TEXT_WINDOW_LINES = 36;

// State of the one text window. Qt clears the QPointer when it deletes the widget, whether through
// a close or through the parent's destruction, so a null widget means no window is open. The owner
// is the handle the caller passed, which may differ from the top-level window used as parent.
struct TEXT_WINDOW {
    QPointer<QPlainTextEdit> widget;
    HWND owner = nullptr;
};

TEXT_WINDOW& Shown()
{
    static TEXT_WINDOW shown;
    return shown;
}

void ResetTextWindow()
{
    // Deletes at once instead of waiting for the event loop; a null widget is harmless here.
    delete Shown().widget;
    Shown() = TEXT_WINDOW{};
}

QFont FixedFace()
{
    QFont face(QStringLiteral("IPAGothic"));
    // Qt substitutes another face when the family is missing. QFontInfo describes the face really
    // matched, so a proportional substitute is caught here and replaced.
    if (!QFontInfo(face).fixedPitch()) face = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    return face;
}

}  // namespace

BOOL ShowTextWindow(HWND owner, const char* title, const char* text)
{
    if (!layer::ApplicationReady()) return FALSE;
    static bool registered = false;
    if (!registered) {
        registered = true;
        layer::AddTestModeReset(&ResetTextWindow);
    }
    TEXT_WINDOW& shown = Shown();
    const HWND top = layer::OwnerTopLevel(owner);
    layer::WND* w = layer::FromHandle(top);
    QWidget* parent = w ? w->host : nullptr;
    // A window can be reused only under the same parent. This delete clears the QPointer, so the
    // next test builds a new window.
    if (shown.widget && shown.widget->parentWidget() != parent) delete shown.widget;
    if (!shown.widget) {
        // A window of its own that goes with its owner; closing it deletes it.
        auto* edit = new QPlainTextEdit(parent);
        // The flag makes the widget a separate top-level window although it has a parent, which
        // would otherwise embed it.
        edit->setWindowFlag(Qt::Window);
        edit->setAttribute(Qt::WA_DeleteOnClose);
        edit->setReadOnly(true);
        edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->setFont(FixedFace());
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), edit);
        QObject::connect(escape, &QShortcut::activated, edit, &QWidget::close);
        const QFontMetrics metrics(edit->font());
        QSize size(metrics.horizontalAdvance(QLatin1Char('0')) * TEXT_WINDOW_COLUMNS, metrics.lineSpacing() * TEXT_WINDOW_LINES);
        QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect room = screen->availableGeometry();
            size = size.boundedTo(QSize(room.width() * 9 / 10, room.height() * 9 / 10));
            QRect place(QPoint(0, 0), size);
            place.moveCenter(parent ? parent->geometry().center() : room.center());
            // QRect::right() is left + width - 1, so on a screen spanning 0 to 1919 an 800-pixel
            // window may start between 0 and 1119. The nine-tenths limit above keeps the upper
            // bound from falling below the lower one, which std::clamp requires.
            place.moveLeft(std::clamp(place.left(), room.left(), room.right() - size.width()));
            place.moveTop(std::clamp(place.top(), room.top(), room.bottom() - size.height()));
            edit->setGeometry(place);
        } else {
            edit->resize(size);
        }
        shown.widget = edit;
    }
    // From here on a new and a reused window are treated alike: a second call replaces the owner,
    // title and text.
    shown.owner = owner;
    shown.widget->setWindowTitle(QString::fromUtf8(title ? title : ""));
    shown.widget->setPlainText(QString::fromUtf8(text ? text : ""));
    shown.widget->show();
    shown.widget->raise();
    shown.widget->activateWindow();
    return TRUE;
}

namespace layer_test {

std::vector<TEXT_WINDOW_RECORD> TextWindows()
{
    std::vector<TEXT_WINDOW_RECORD> out;
    const TEXT_WINDOW& shown = Shown();
    if (!shown.widget) return out;
    TEXT_WINDOW_RECORD r;
    r.owner = shown.owner;
    r.title = shown.widget->windowTitle().toStdString();
    r.text = shown.widget->toPlainText().toStdString();
    r.read_only = shown.widget->isReadOnly();
    r.visible = shown.widget->isVisible();
    r.width = shown.widget->width();
    r.height = shown.widget->height();
    out.push_back(r);
    return out;
}

void CloseTextWindow()
{
    // Closing only queues the deletion. The call below delivers queued deletions now, for other
    // waiting objects too.
    if (Shown().widget) Shown().widget->close();
    // WA_DeleteOnClose deletes it at the next pass of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace layer_test
