// The dialog controls: each is an HWND of a built-in class whose procedure drives a Qt widget, and
// whose Qt signals come back as notifications delivered by the queue.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "platform/dc_target.h"
#include "platform/dialog_internal.h"
#include "platform/image_internal.h"
#include "platform/top_host.h"

namespace layer {
namespace {

// Backs six window classes with one procedure, ControlProc, which builds the Qt widget on
// WM_CREATE, records it in a map keyed by HWND, and turns later messages into calls on that
// widget. The handlers for buttons, combos, trackbars and progress bars return -2 for a message
// they do not handle, which passes it on to DefWindowProcA. In the other direction, Qt signals
// queue a WM_COMMAND or scroll message for the parent window. EnsureControlClasses has to run
// before such a window is created. The functions near the end imitate a user's clicks, focus
// changes, typing and drags on the widgets.
class LAYER_RADIO : public QRadioButton {
public:
    explicit LAYER_RADIO(bool automatic) : automatic_(automatic) {}

protected:
    // A click checks an automatic radio button; it never clears it (its group does that).
    void nextCheckState() override
    {
        if (automatic_)
            setChecked(true);
    }

private:
    bool automatic_;
};

// Without the automatic style a click leaves the check mark alone but Qt still emits clicked, so
// the program gets BN_CLICKED and decides the new state itself with BM_SETCHECK.
class LAYER_CHECK : public QCheckBox {
public:
    explicit LAYER_CHECK(bool automatic) : automatic_(automatic) {}

protected:
    void nextCheckState() override
    {
        if (automatic_)
            QCheckBox::nextCheckState();
    }

private:
    bool automatic_;
};

// The state kept for one live control. It is filled in on the stack during WM_CREATE and then
// copied into the map, so no signal handler may keep a pointer to the first copy.
struct CONTROL {
    CONTROL_KIND kind = CONTROL_KIND::LABEL;
    // Owned by its Qt parent, the top-level's host widget; WM_DESTROY takes it out of the map and
    // schedules its deletion.
    QWidget* widget = nullptr;
    bool automatic = false;
    // The handle as WM_SETFONT passed it, even when no Qt font could be made from it, so that
    // WM_GETFONT returns the same value.
    HFONT font = nullptr;
    bool setting = false;  // the program is changing the widget: no notification
    bool paging = false;   // a line or page action waits for its end-track
    // Chooses WM_VSCROLL over WM_HSCROLL for the trackbar's notifications.
    bool vertical = false;
};

// Each focus change Qt reports is numbered; only the latest may still move the layer's focus.
uint64_t g_focus_in_serial = 0;

// The map is built on first use. Adding controls leaves pointers to existing entries valid, but
// erasing an entry ends every pointer to it.
std::unordered_map<uintptr_t, CONTROL>& Controls()
{
    static std::unordered_map<uintptr_t, CONTROL> controls;
    return controls;
}

// Null for a window that is not a control, before its WM_CREATE has finished, and after its
// WM_DESTROY. Signal handlers look the control up here instead of keeping a pointer.
CONTROL* ControlOf(HWND hwnd)
{
    auto it = Controls().find(reinterpret_cast<uintptr_t>(hwnd));
    return it == Controls().end() ? nullptr : &it->second;
}

// Layer text is UTF-8, so the lengths reported to the program count bytes, while positions inside
// a QString count UTF-16 units.
std::string FromQ(const QString& s) { return s.toUtf8().toStdString(); }
QString ToQ(const std::string& s) { return QString::fromUtf8(s.c_str()); }

// Statics show their text without the mnemonic marker; "&&" stands for "&".
QString LabelText(const std::string& text)
{
    QString out;
    QString in = ToQ(text);
    for (int i = 0; i < in.size(); ++i) {
        // The character after a marker is copied as it stands, so "&Gain" becomes "Gain" and "Save
        // && Exit" becomes "Save & Exit". An ampersand at the very end has nothing to mark and
        // stays.
        if (in[i] == QLatin1Char('&') && i + 1 < in.size()) {
            ++i;
            out += in[i];
            continue;
        }
        out += in[i];
    }
    return out;
}

// The message is sent later from the queue, not inside the Qt signal, so the parent's handler does
// not run in the middle of widget code. The control may be destroyed in between, hence the second
// look at the handle on delivery.
void Notify(HWND hwnd, UINT msg, WPARAM wParam)
{
    QueueNotification([hwnd, msg, wParam] {
        HWND parent = GetParent(hwnd);
        if (FromHandle(hwnd) && parent)
            SendMessageA(parent, msg, wParam, reinterpret_cast<LPARAM>(hwnd));
    });
}

void NotifyClicked(HWND hwnd)
{
    InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), BN_CLICKED));
}

// Clears the other automatic radio buttons of hwnd's group: from the nearest control at or before it
// with WS_GROUP up to the next control with WS_GROUP, in creation order.
void ClearRadioGroup(HWND hwnd)
{
    WND* w = FromHandle(hwnd);
    if (!w || !w->parent)
        return;
    const std::vector<WND*>& sib = w->parent->children;
    auto at = std::find(sib.begin(), sib.end(), w);
    if (at == sib.end())
        return;
    // Walks back from the clicked button itself. With children A (WS_GROUP), B, C, D (WS_GROUP)
    // and a click on C, first goes 2, 1, 0; the loop below then clears A and B and stops at D.
    // With no WS_GROUP before it, the group starts at the first child.
    size_t first = size_t(at - sib.begin());
    while (first > 0 && !(sib[first]->style & WS_GROUP))
        --first;
    for (size_t i = first; i < sib.size(); ++i) {
        if (i > first && (sib[i]->style & WS_GROUP))
            break;
        // IsAutoRadio is true only for a window with an entry in the map, so the lookup that
        // follows cannot give null.
        if (sib[i] == w || !IsAutoRadio(sib[i]->handle))
            continue;
        CONTROL* c = ControlOf(sib[i]->handle);
        auto* b = static_cast<QAbstractButton*>(c->widget);
        if (b->isChecked()) {
            // setChecked does not emit clicked, so the buttons that lose their mark send no
            // BN_CLICKED.
            b->setChecked(false);
            InvalidateRect(sib[i]->handle, nullptr, TRUE);
        }
    }
}

// Packs the scroll code in the low word and the position in the high word. The position is read
// now, not on delivery, so each queued message keeps the place the thumb had at its own step.
void NotifyTrack(HWND hwnd, int code)
{
    CONTROL* c = ControlOf(hwnd);
    if (!c)
        return;
    // While actionTriggered is being emitted, Qt has already moved sliderPosition but not yet
    // value, so value would give the place before the step.
    int pos = static_cast<QSlider*>(c->widget)->sliderPosition();
    InvalidateRect(hwnd, nullptr, FALSE);
    Notify(hwnd, c->vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos));
}

// Called on key and mouse release. The flag is cleared first, so a run of line or page steps ends
// with a single TB_ENDTRACK, and a release with no step before it sends nothing.
void EndPaging(HWND hwnd)
{
    CONTROL* c = ControlOf(hwnd);
    if (c && c->paging) {
        c->paging = false;
        NotifyTrack(hwnd, TB_ENDTRACK);
    }
}

// Enter, Escape and Tab belong to the dialog manager: they reach the queue as keys of the focus
// window. Focus taken by a click follows into the layer.
class CONTROL_FILTER : public QObject {
public:
    // The widget is passed as owner, so the filter is deleted together with the widget it watches.
    CONTROL_FILTER(HWND hwnd, QObject* owner) : QObject(owner), hwnd_(hwnd) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(event);
            int key = k->key();
            bool navigation = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
                              key == Qt::Key_Tab || key == Qt::Key_Backtab;
            if (!navigation) {
                // A held key produces auto-repeated releases; those are skipped so that the
                // end-track waits until the key is really let go.
                if (event->type() == QEvent::KeyRelease && !k->isAutoRepeat())
                    EndPaging(hwnd_);
                return false;
            }
            // In test mode the navigation keys are swallowed all the same, but nothing is queued
            // for them.
            if (!TestMode()) {
                RAW_INPUT in;
                in.kind = event->type() == QEvent::KeyPress ? INPUT_KIND::KEY_DOWN : INPUT_KIND::KEY_UP;
                in.vk = VirtualKeyOfQtKey(key);
                in.repeat = k->isAutoRepeat();
                // Qt reports Shift+Tab as a key of its own, Backtab, so shift is set for it
                // whatever the modifiers say.
                in.shift = (k->modifiers() & Qt::ShiftModifier) || key == Qt::Key_Backtab;
                in.control = k->modifiers() & Qt::ControlModifier;
                in.alt = k->modifiers() & Qt::AltModifier;
                QueueInput(in);
            }
            return true;
        }
        case QEvent::MouseButtonRelease:
            EndPaging(hwnd_);
            return false;
        case QEvent::FocusIn: {
            // Several focus changes in one batch of events (two quick clicks into two fields)
            // must end on the last: an earlier one that moved the layer's focus back would make
            // Qt report it again, and the two would chase each other for ever.
            HWND h = hwnd_;
            const uint64_t serial = ++g_focus_in_serial;
            QueueNotification([h, serial] {
                // The GetFocus test stops the round trip: when SetFocus itself caused the Qt focus
                // change, the layer already has this window and nothing more is done.
                if (serial == g_focus_in_serial && FromHandle(h) && GetFocus() != h)
                    SetFocus(h);
            });
            return false;
        }
        default:
            return false;
        }
    }

private:
    HWND hwnd_;
};

QWidget* HostOf(WND* w)
{
    WND* top = TopLevelOf(w);
    return top ? top->host : nullptr;
}

// Picks the widget from the class name and style bits, and fills in the kind and style flags of c.
// The lambdas capture hwnd and plain values, never c, which points to a local of the caller.
// Returns null for an unknown class, which makes WM_CREATE fail.
QWidget* MakeWidget(HWND hwnd, const char* cls, DWORD style, const std::string& text, CONTROL* c)
{
    // Window class names compare without regard to case, so "BUTTON" and "Button" are the same
    // class.
    auto same = [cls](const char* name) {
        if (!cls)
            return false;
        size_t n = std::strlen(name);
        if (std::strlen(cls) != n)
            return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(cls[i])) != std::tolower(static_cast<unsigned char>(name[i])))
                return false;
        return true;
    };
    if (same(WC_BUTTON)) {
        DWORD type = style & BS_TYPEMASK;
        if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) {
            c->kind = CONTROL_KIND::CHECK;
            c->automatic = type == BS_AUTOCHECKBOX;
            auto* b = new LAYER_CHECK(c->automatic);
            b->setText(ToQ(text));
            QObject::connect(b, &QAbstractButton::clicked, [hwnd] { NotifyClicked(hwnd); });
            return b;
        }
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
            c->kind = CONTROL_KIND::RADIO;
            c->automatic = type == BS_AUTORADIOBUTTON;
            // Qt would make every radio button of the dialog one set; groups are the layer's.
            auto* b = new LAYER_RADIO(c->automatic);
            b->setAutoExclusive(false);
            b->setText(ToQ(text));
            bool automatic = c->automatic;
            QObject::connect(b, &QAbstractButton::clicked, [hwnd, automatic] {
                // The other marks are cleared before BN_CLICKED is queued, so the parent's handler
                // finds one button checked in the group.
                if (automatic)
                    ClearRadioGroup(hwnd);
                NotifyClicked(hwnd);
            });
            return b;
        }
        if (type == BS_GROUPBOX) {
            c->kind = CONTROL_KIND::GROUP;
            auto* g = new QGroupBox(ToQ(text));
            // The group box covers the area of the controls it frames; without this it could take
            // clicks meant for them.
            g->setAttribute(Qt::WA_TransparentForMouseEvents);
            return g;
        }
        c->kind = CONTROL_KIND::PUSH;
        auto* b = new QPushButton(ToQ(text));
        // Enter is handled by the dialog manager, so Qt must not make a button the default just
        // because it has the focus. The default look is set from the style on the next line.
        b->setAutoDefault(false);
        b->setDefault(type == BS_DEFPUSHBUTTON);
        QObject::connect(b, &QAbstractButton::clicked, [hwnd] { NotifyClicked(hwnd); });
        return b;
    }
    if (same(WC_EDIT)) {
        c->kind = CONTROL_KIND::EDIT;
        auto* e = new QLineEdit(ToQ(text));
        // Qt leaves the cursor at the end of the initial text; moving it to 0 shows the start of a
        // text that is too long for the field.
        e->setCursorPosition(0);
        return e;
    }
    if (same(WC_STATIC)) {
        DWORD type = style & SS_TYPEMASK;
        if (type == SS_ETCHEDHORZ || type == SS_ETCHEDVERT || type == SS_ETCHEDFRAME) {
            c->kind = CONTROL_KIND::ETCHED;
            auto* f = new QFrame();
            f->setFrameShape(type == SS_ETCHEDVERT ? QFrame::VLine : type == SS_ETCHEDHORZ ? QFrame::HLine : QFrame::Box);
            f->setFrameShadow(QFrame::Sunken);
            return f;
        }
        auto* l = new QLabel();
        // Otherwise Qt would guess the format and could treat text that contains tags as markup.
        l->setTextFormat(Qt::PlainText);
        if (type == SS_ICON) {
            c->kind = CONTROL_KIND::ICON;
            // The item's text names the icon resource: "3503" or "#3503".
            const char* digits = text.c_str() + (text.size() > 1 && text[0] == '#' ? 1 : 0);
            // atoi gives 0 for a text that is not a number, which skips the resource. The icon
            // then falls back to the application's, and last to the style's information icon.
            int number = std::atoi(digits);
            WND* self = FromHandle(hwnd);
            QIcon icon;
            if (number > 0 && self)
                icon = QtIconOf(LoadIconA(self->instance, MAKEINTRESOURCE(number)));
            if (icon.isNull())
                icon = QApplication::windowIcon();
            if (icon.isNull())
                icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
            l->setPixmap(icon.pixmap(32, 32));
            l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return l;
        }
        c->kind = CONTROL_KIND::LABEL;
        l->setText((style & SS_NOPREFIX) ? ToQ(text) : LabelText(text));
        l->setWordWrap(true);
        Qt::Alignment h = type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
        l->setAlignment(h | Qt::AlignTop);
        return l;
    }
    if (same(WC_COMBOBOX)) {
        c->kind = CONTROL_KIND::COMBO;
        auto* b = new QComboBox();
        b->setEditable(false);
        // Qt emits activated for a choice by the user, not for setCurrentIndex, so CB_SETCURSEL
        // does not come through here; its repaint is asked for in ComboMessage.
        QObject::connect(b, QOverload<int>::of(&QComboBox::activated), [hwnd](int) {
            InvalidateRect(hwnd, nullptr, TRUE);
        });
        return b;
    }
    if (same(TRACKBAR_CLASS)) {
        c->kind = CONTROL_KIND::TRACKBAR;
        c->vertical = (style & TBS_VERT) != 0;
        auto* s = new QSlider(c->vertical ? Qt::Vertical : Qt::Horizontal);
        s->setRange(0, 100);
        s->setPageStep(20);
        s->setSingleStep(1);
        if (c->vertical) {
            // The minimum is at the top, and the keys move as they look.
            s->setInvertedAppearance(true);
            s->setInvertedControls(true);
        }
        // The order of the tests decides when several bits are set: TBS_NOTICKS wins over
        // TBS_BOTH, and TBS_BOTH over TBS_TOP.
        if (style & TBS_NOTICKS)
            s->setTickPosition(QSlider::NoTicks);
        else if (style & TBS_BOTH)
            s->setTickPosition(QSlider::TicksBothSides);
        else if (style & TBS_TOP)
            s->setTickPosition(QSlider::TicksAbove);
        else
            s->setTickPosition(QSlider::TicksBelow);
        s->setTickInterval(1);
        QObject::connect(s, &QAbstractSlider::actionTriggered, [hwnd](int action) {
            CONTROL* ctl = ControlOf(hwnd);
            if (!ctl || ctl->setting)
                return;
            int code = -1;
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd: code = TB_LINEDOWN; break;
            case QAbstractSlider::SliderSingleStepSub: code = TB_LINEUP; break;
            case QAbstractSlider::SliderPageStepAdd: code = TB_PAGEDOWN; break;
            case QAbstractSlider::SliderPageStepSub: code = TB_PAGEUP; break;
            case QAbstractSlider::SliderToMinimum: code = TB_TOP; break;
            case QAbstractSlider::SliderToMaximum: code = TB_BOTTOM; break;
            default: return;  // thumb moves come as sliderMoved
            }
            // Set before the notification and cleared by EndPaging when the key or mouse button is
            // released.
            ctl->paging = true;
            NotifyTrack(hwnd, code);
        });
        // Qt also emits sliderMoved when setValue runs while the thumb is held down; the setting
        // flag keeps TBM_SETPOS from being reported as a drag.
        QObject::connect(s, &QAbstractSlider::sliderMoved, [hwnd](int) {
            CONTROL* ctl = ControlOf(hwnd);
            if (ctl && !ctl->setting)
                NotifyTrack(hwnd, TB_THUMBTRACK);
        });
        // Letting go of the thumb sends both codes here. A drag does not set paging, so EndPaging
        // adds no second end-track.
        QObject::connect(s, &QAbstractSlider::sliderReleased, [hwnd] {
            CONTROL* ctl = ControlOf(hwnd);
            if (!ctl || ctl->setting)
                return;
            NotifyTrack(hwnd, TB_THUMBPOSITION);
            NotifyTrack(hwnd, TB_ENDTRACK);
        });
        return s;
    }
    if (same(PROGRESS_CLASS)) {
        c->kind = CONTROL_KIND::PROGRESS;
        auto* p = new QProgressBar();
        p->setRange(0, 100);
        p->setValue(0);
        p->setTextVisible(false);
        return p;
    }
    return nullptr;
}

// The user can change an edit field or a combo choice, so their text is read from the widget. The
// other kinds return the window's own text, with its "&" markers still in place.
std::string WidgetText(CONTROL* c, WND* w)
{
    switch (c->kind) {
    case CONTROL_KIND::EDIT: return FromQ(static_cast<QLineEdit*>(c->widget)->text());
    case CONTROL_KIND::COMBO: return FromQ(static_cast<QComboBox*>(c->widget)->currentText());
    default: return w->text;
    }
}

// Pushes w->text into the widget, so w->text must already hold the new text. Kinds without a
// visible text, such as icons and trackbars, are left as they are.
void ApplyText(CONTROL* c, WND* w)
{
    c->setting = true;
    switch (c->kind) {
    case CONTROL_KIND::PUSH:
    case CONTROL_KIND::CHECK:
    case CONTROL_KIND::RADIO: static_cast<QAbstractButton*>(c->widget)->setText(ToQ(w->text)); break;
    case CONTROL_KIND::GROUP: static_cast<QGroupBox*>(c->widget)->setTitle(ToQ(w->text)); break;
    case CONTROL_KIND::EDIT: static_cast<QLineEdit*>(c->widget)->setText(ToQ(w->text)); break;
    case CONTROL_KIND::LABEL:
        static_cast<QLabel*>(c->widget)->setText((w->style & SS_NOPREFIX) ? ToQ(w->text) : LabelText(w->text));
        break;
    default: break;
    }
    c->setting = false;
}

// The capacity includes the terminator: "Volume" with capacity 4 copies "Vol" and returns 3, and
// with capacity 1 it writes only the terminator and returns 0. A null buffer or a capacity of 0
// writes nothing.
LRESULT CopyOut(const std::string& text, WPARAM capacity, LPARAM buffer)
{
    char* out = reinterpret_cast<char*>(buffer);
    int cap = static_cast<int>(capacity);
    if (!out || cap <= 0)
        return 0;
    int n = std::min<int>(cap - 1, static_cast<int>(text.size()));
    std::memcpy(out, text.data(), size_t(n));
    out[n] = '\0';
    return n;
}

LRESULT ButtonMessage(CONTROL* c, HWND hwnd, UINT msg, WPARAM wParam)
{
    auto* b = static_cast<QAbstractButton*>(c->widget);
    switch (msg) {
    case BM_GETCHECK:
        // A push button has no check state and reports BST_UNCHECKED.
        return (c->kind == CONTROL_KIND::CHECK || c->kind == CONTROL_KIND::RADIO) && b->isChecked() ? BST_CHECKED
                                                                                                     : BST_UNCHECKED;
    case BM_SETCHECK:
        if (c->kind == CONTROL_KIND::CHECK || c->kind == CONTROL_KIND::RADIO) {
            c->setting = true;
            // A value other than BST_CHECKED clears the mark. Setting a radio button this way
            // leaves the rest of its group alone; only a click clears the others.
            b->setChecked(wParam == BST_CHECKED);
            c->setting = false;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case BM_CLICK: ClickControl(hwnd); return 0;
    default: return -2;
    }
}

LRESULT ComboMessage(CONTROL* c, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* b = static_cast<QComboBox*>(c->widget);
    LRESULT out = -2;
    c->setting = true;
    switch (msg) {
    case CB_ADDSTRING: {
        // Qt selects the first item added; the list box selects nothing by itself.
        int selected = b->currentIndex();
        b->addItem(ToQ(lParam ? reinterpret_cast<const char*>(lParam) : ""));
        // In an empty box selected is -1 and addItem makes it 0, so this puts it back to -1.
        b->setCurrentIndex(selected);
        out = b->count() - 1;
        break;
    }
    case CB_RESETCONTENT: b->clear(); out = 0; break;
    case CB_GETCOUNT: out = b->count(); break;
    case CB_GETCURSEL: out = b->currentIndex() < 0 ? CB_ERR : b->currentIndex(); break;
    case CB_SETCURSEL: {
        // The cast by way of intptr_t lets a wParam of -1 arrive as int -1. That removes the
        // selection and returns CB_ERR, as an index past the end does.
        int i = static_cast<int>(static_cast<intptr_t>(wParam));
        if (i < 0 || i >= b->count()) {
            b->setCurrentIndex(-1);
            out = CB_ERR;
        } else {
            b->setCurrentIndex(i);
            out = i;
        }
        break;
    }
    case CB_GETLBTEXTLEN:
    case CB_GETLBTEXT: {
        int i = static_cast<int>(static_cast<intptr_t>(wParam));
        if (i < 0 || i >= b->count()) {
            out = CB_ERR;
            break;
        }
        std::string t = FromQ(b->itemText(i));
        if (msg == CB_GETLBTEXTLEN) {
            out = static_cast<LRESULT>(t.size());
        } else if (char* buf = reinterpret_cast<char*>(lParam)) {
            // The caller's buffer is as long as the item's length plus one.
            std::memcpy(buf, t.c_str(), t.size() + 1);
            out = static_cast<LRESULT>(t.size());
        } else {
            out = CB_ERR;
        }
        break;
    }
    case CB_FINDSTRINGEXACT: {
        out = CB_ERR;
        QString want = ToQ(lParam ? reinterpret_cast<const char*>(lParam) : "");
        int n = b->count();
        int start = static_cast<int>(static_cast<intptr_t>(wParam));
        for (int k = 0; k < n; ++k) {
            // The search starts after the given index and wraps round to it: with 4 items and
            // start 1 the order is 2, 3, 0, 1. A start of -1, or one past the end, searches from
            // item 0.
            int i = (start < 0 || start >= n) ? k : (start + 1 + k) % n;
            if (b->itemText(i).compare(want, Qt::CaseInsensitive) == 0) {
                out = i;
                break;
            }
        }
        break;
    }
    default: break;
    }
    c->setting = false;
    if (out != -2)
        InvalidateRect(hwnd, nullptr, TRUE);
    return out;
}

LRESULT TrackbarMessage(CONTROL* c, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* s = static_cast<QSlider*>(c->widget);
    LRESULT out = -2;
    c->setting = true;
    switch (msg) {
    // The same reading NotifyTrack uses, so a program that asks during a drag gets the position of
    // the thumb.
    case TBM_GETPOS: out = s->sliderPosition(); break;
    case TBM_GETRANGEMIN: out = s->minimum(); break;
    case TBM_GETRANGEMAX: out = s->maximum(); break;
    case TBM_SETPOS: s->setValue(static_cast<int>(lParam)); out = 0; break;  // kept within the range
    case TBM_SETRANGE: {
        // The words are signed: a low word of 0xFFF6 is -10. A high end below the low end is
        // raised to it, so 50 and 10 give the range 50 to 50. Qt then moves the position into the
        // new range.
        int lo = static_cast<SHORT>(LOWORD(lParam)), hi = static_cast<SHORT>(HIWORD(lParam));
        s->setRange(lo, std::max(lo, hi));
        out = 0;
        break;
    }
    case TBM_SETRANGEMIN: s->setMinimum(static_cast<int>(lParam)); out = 0; break;
    case TBM_SETRANGEMAX: s->setMaximum(static_cast<int>(lParam)); out = 0; break;
    // An interval of 0 would make Qt choose the tick spacing itself.
    case TBM_SETTICFREQ: s->setTickInterval(std::max(1, static_cast<int>(wParam))); out = 0; break;
    case TBM_SETPAGESIZE: {
        int prev = s->pageStep();
        s->setPageStep(static_cast<int>(lParam));
        out = prev;
        break;
    }
    case TBM_GETPAGESIZE: out = s->pageStep(); break;
    case TBM_SETLINESIZE: {
        int prev = s->singleStep();
        s->setSingleStep(static_cast<int>(lParam));
        out = prev;
        break;
    }
    default: break;
    }
    c->setting = false;
    // The listed queries change nothing on screen, so they ask for no repaint.
    if (out != -2 && msg != TBM_GETPOS && msg != TBM_GETRANGEMIN && msg != TBM_GETRANGEMAX && msg != TBM_GETPAGESIZE)
        InvalidateRect(hwnd, nullptr, TRUE);
    return out;
}

LRESULT ProgressMessage(CONTROL* c, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* p = static_cast<QProgressBar*>(c->widget);
    // A QProgressBar that was reset holds a value one below its minimum; the program sees the
    // minimum instead.
    int prev = p->value() < p->minimum() ? p->minimum() : p->value();
    LRESULT out = -2;
    bool moved = false;
    switch (msg) {
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
        LRESULT old = MAKELONG(p->minimum(), p->maximum());
        // PBM_SETRANGE packs two unsigned words into lParam, unlike the trackbar's signed ones;
        // PBM_SETRANGE32 passes full integers in wParam and lParam.
        int lo = msg == PBM_SETRANGE ? static_cast<int>(LOWORD(lParam)) : static_cast<int>(wParam);
        int hi = msg == PBM_SETRANGE ? static_cast<int>(HIWORD(lParam)) : static_cast<int>(lParam);
        p->setRange(lo, std::max(lo, hi));
        // Qt resets the bar when its value falls outside the new range, so the position is put
        // back from prev: at 80, a new range of 0 to 50 leaves it at 50.
        p->setValue(std::clamp(prev, p->minimum(), p->maximum()));
        out = old;
        moved = true;
        break;
    }
    case PBM_SETPOS:
        p->setValue(std::clamp(static_cast<int>(static_cast<intptr_t>(wParam)), p->minimum(), p->maximum()));
        out = prev;
        moved = true;
        break;
    case PBM_DELTAPOS:
        // Clamped first because QProgressBar ignores a value outside its range: from 95, a step of
        // 10 goes to 100 instead of being dropped. The result is the old position, 95.
        p->setValue(std::clamp(prev + static_cast<int>(static_cast<intptr_t>(wParam)), p->minimum(), p->maximum()));
        out = prev;
        moved = true;
        break;
    case PBM_GETPOS: out = prev; break;
    case PBM_GETRANGE: out = wParam ? p->minimum() : p->maximum(); break;
    default: break;
    }
    if (moved) {
        // The mixdown loop dispatches nothing while it runs: show the new position at once.
        InvalidateRect(hwnd, nullptr, TRUE);
        UpdateWindow(hwnd);
    }
    return out;
}

// Handles creation, then the messages common to all kinds, then those of the kind. Until WM_CREATE
// has made the entry, and after WM_DESTROY has erased it, messages go to DefWindowProcA.
LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WND* w = FromHandle(hwnd);
    if (!w)
        return 0;
    CONTROL* c = ControlOf(hwnd);
    if (msg == WM_CREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        QWidget* host = HostOf(w);
        if (!host || !cs)
            return -1;
        CONTROL fresh;
        QWidget* widget = MakeWidget(hwnd, cs->lpszClass, static_cast<DWORD>(cs->style), w->text, &fresh);
        if (!widget)
            return -1;
        // The Qt parent is the top-level's host even for a nested control, which is why
        // SyncControlWidget works out positions relative to the top-level window.
        widget->setParent(host);
        widget->installEventFilter(new CONTROL_FILTER(hwnd, widget));
        if (fresh.kind == CONTROL_KIND::GROUP)
            widget->lower();  // below the controls it frames
        fresh.widget = widget;
        w->control = widget;
        // Must come before SyncControlWidget, which finds the widget through this map and does
        // nothing without an entry. That call also shows the widget, since setParent leaves it
        // hidden.
        Controls()[reinterpret_cast<uintptr_t>(hwnd)] = fresh;
        SyncControlWidget(w);
        return 0;
    }
    if (!c)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_DESTROY:
        // A WM_DESTROY sent by the program to a live control destroys nothing.
        if (w->destroying) {
            // Copied out first, because erasing the entry ends c. Signals that still arrive from
            // the widget then find no control.
            QWidget* widget = c->widget;
            Controls().erase(reinterpret_cast<uintptr_t>(hwnd));
            w->control = nullptr;
            widget->hide();
            // Deletion waits for the event loop, as the widget may still be in the middle of
            // handling an event.
            widget->deleteLater();
        }
        return 0;
    case WM_SIZE:
    case WM_MOVE:
    case WM_ENABLE:
    case WM_SHOWWINDOW:
        SyncControlWidget(w);
        return 0;
    case WM_SETFONT: {
        QFont f;
        c->font = reinterpret_cast<HFONT>(wParam);
        if (FontOfHandle(c->font, &f))
            c->widget->setFont(f);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case WM_GETFONT: return reinterpret_cast<LRESULT>(c->font);
    case WM_SETTEXT:
        // The default procedure stores the new text in the window, and ApplyText reads it from
        // there.
        DefWindowProcA(hwnd, msg, wParam, lParam);
        if (c->kind == CONTROL_KIND::COMBO)
            return CB_ERR;  // a drop-down list has no text of its own
        ApplyText(c, w);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case WM_GETTEXT: return CopyOut(WidgetText(c, w), wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(WidgetText(c, w).size());
    case WM_SETFOCUS:
        // Labels, frames and group boxes take no focus in Qt, so the message has no effect on
        // them.
        if (c->widget->focusPolicy() != Qt::NoFocus)
            c->widget->setFocus(Qt::OtherFocusReason);
        return 0;
    case EM_SETSEL:
        if (c->kind != CONTROL_KIND::EDIT)
            break;
        {
            // start -1 takes the selection away; an end of -1 (or past the text) is the text's end.
            auto* e = static_cast<QLineEdit*>(c->widget);
            const int length = static_cast<int>(e->text().size());
            const int start = static_cast<int>(static_cast<intptr_t>(wParam));
            const int end = static_cast<int>(static_cast<intptr_t>(lParam));
            if (start < 0) {
                e->deselect();
                return 0;
            }
            const int from = std::min(start, length);
            const int to = end < 0 || end > length ? length : end;
            // The ends may come in either order: in a text of 6 characters, 4 and 2 select two
            // characters from position 2, while 0 and -1 select all 6.
            e->setSelection(std::min(from, to), std::abs(to - from));
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
    case EM_GETSEL:
        if (c->kind != CONTROL_KIND::EDIT)
            break;
        {
            auto* e = static_cast<QLineEdit*>(c->widget);
            // Without a selection both ends are the cursor position.
            const int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
            const int end = e->hasSelectedText() ? e->selectionEnd() : e->cursorPosition();
            if (wParam)
                *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
            if (lParam)
                *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
            return static_cast<LRESULT>(MAKELONG(start, end));
        }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (BeginPaint(hwnd, &ps)) {
            // The surface holds what the widget shows, so grabs and compositions see it.
            SyncControlWidget(w);
            if (!w->surface.isNull()) {
                // render is asked for DrawChildren without the window background, so the dialog's
                // face colour has to be laid down first.
                w->surface.fill(PixelOfColor(SysColor(COLOR_BTNFACE)));
                c->widget->render(&w->surface, QPoint(0, 0), QRegion(), QWidget::DrawChildren);
            }
            EndPaint(hwnd, &ps);
        }
        return 0;
    }
    default: break;
    }
    LRESULT r = -2;
    switch (c->kind) {
    case CONTROL_KIND::PUSH:
    case CONTROL_KIND::CHECK:
    case CONTROL_KIND::RADIO: r = ButtonMessage(c, hwnd, msg, wParam); break;
    case CONTROL_KIND::COMBO: r = ComboMessage(c, hwnd, msg, wParam, lParam); break;
    case CONTROL_KIND::TRACKBAR: r = TrackbarMessage(c, hwnd, msg, wParam, lParam); break;
    case CONTROL_KIND::PROGRESS: r = ProgressMessage(c, hwnd, msg, wParam, lParam); break;
    default: break;
    }
    // CB_ERR is -1 and a valid answer, so -2 is the value that means not handled.
    if (r != -2)
        return r;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

// Can be called before each window is created; after the first call it returns at once. All the
// classes share ControlProc, and MakeWidget tells them apart by name.
void EnsureControlClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    for (const char* name : {WC_BUTTON, WC_EDIT, WC_STATIC, WC_COMBOBOX, TRACKBAR_CLASS, PROGRESS_CLASS}) {
        WNDCLASSA wc;
        wc.lpfnWndProc = ControlProc;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        // A system colour used as a class brush is given as its index plus one, so that index 0 is
        // not mistaken for no brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
        wc.lpszClassName = name;
        RegisterClassA(&wc);
    }
}

// Also serves as a test for being a control: kind may be null when the caller wants just the
// answer.
bool ControlKind(HWND hwnd, CONTROL_KIND* kind)
{
    CONTROL* c = ControlOf(hwnd);
    if (!c || !FromHandle(hwnd))
        return false;
    if (kind)
        *kind = c->kind;
    return true;
}

bool IsAutoRadio(HWND hwnd)
{
    CONTROL* c = ControlOf(hwnd);
    return c && c->kind == CONTROL_KIND::RADIO && c->automatic;
}

// BM_CLICK comes here too. Returns false for a control that is hidden, disabled or not a button;
// true means the click was made, while its BN_CLICKED still waits in the queue.
bool ClickControl(HWND hwnd)
{
    CONTROL* c = ControlOf(hwnd);
    if (!c || !IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd))
        return false;
    if (c->kind != CONTROL_KIND::PUSH && c->kind != CONTROL_KIND::CHECK && c->kind != CONTROL_KIND::RADIO)
        return false;
    // Qt ignores click() on a disabled button, so the widget's state is first brought in line with
    // the window's.
    SyncControlWidget(FromHandle(hwnd));
    static_cast<QAbstractButton*>(c->widget)->click();
    return true;
}

// Copies position, size, visibility and enabled state from the window to its widget. Each is
// compared first, so a repeated call does not disturb a widget that already matches.
void SyncControlWidget(WND* w)
{
    if (!w)
        return;
    CONTROL* c = ControlOf(w->handle);
    if (!c || !c->widget)
        return;
    WND* top = TopLevelOf(w);
    POINT o = WindowScreenOrigin(w), t = WindowScreenOrigin(top);
    // A control at screen position (130, 240) in a top-level window whose origin is (100, 200)
    // gets its widget at (30, 40).
    QRect g(o.x - t.x, o.y - t.y, w->w, w->h);
    if (c->widget->geometry() != g)
        c->widget->setGeometry(g);
    bool shown = true;
    bool enabled = true;
    // The widget hangs directly under the host, so Qt does not know the windows in between; one
    // hidden or disabled parent must be applied here. The top-level itself is left out.
    for (WND* p = w; p && p != top; p = p->parent) {
        shown = shown && p->visible;
        enabled = enabled && p->enabled;
    }
    // isVisibleTo answers as if the host were shown, so controls of a hidden dialog still compare
    // correctly.
    if (c->widget->isVisibleTo(top->host) != shown)
        c->widget->setVisible(shown);
    if (c->widget->isEnabled() != enabled)
        c->widget->setEnabled(enabled);
}

void SyncControlWidgetsOf(WND* top)
{
    if (!top)
        return;
    std::vector<WND*> stack{top};
    while (!stack.empty()) {
        WND* w = stack.back();
        stack.pop_back();
        // The top-level has a host in place of a control widget. Windows that are not controls are
        // passed over too, but their children are still visited.
        if (w != top)
            SyncControlWidget(w);
        for (WND* ch : w->children)
            stack.push_back(ch);
    }
}

// Moves the Qt focus through the items without running the queue between them, so their FocusIn
// events pile up as with quick clicks. The layer's focus follows once the queue runs. An item that
// cannot take focus ends the run with false, after the earlier ones have been focused.
bool FocusControlsAsClicked(const std::vector<HWND>& items)
{
    if (items.empty())
        return false;
    WND* first = FromHandle(items.front());
    WND* top = first ? TopLevelOf(first) : nullptr;
    if (!top || !top->host)
        return false;
    // Qt reports focus changes only in its active window, as the desktop's does.
    QApplication::setActiveWindow(top->host);
    for (HWND h : items) {
        CONTROL* c = ControlOf(h);
        if (!c || c->widget->focusPolicy() == Qt::NoFocus)
            return false;
        c->widget->setFocus(Qt::MouseFocusReason);
    }
    return true;
}

// Replaces the whole text of a visible, enabled edit field; other kinds are refused.
bool SetControlTextAsTyped(HWND hwnd, const std::string& text)
{
    CONTROL* c = ControlOf(hwnd);
    WND* w = FromHandle(hwnd);
    if (!c || !w || c->kind != CONTROL_KIND::EDIT || !IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd))
        return false;
    auto* e = static_cast<QLineEdit*>(c->widget);
    // insert replaces the selection, so with everything selected the old text goes, even when the
    // new text is empty.
    e->selectAll();
    e->insert(ToQ(text));
    // Keeps the window's own copy equal to the field, since no WM_SETTEXT is sent here.
    w->text = text;
    InvalidateRect(hwnd, nullptr, TRUE);
    return true;
}

bool SelectComboAsUser(HWND hwnd, int index)
{
    CONTROL* c = ControlOf(hwnd);
    if (!c || c->kind != CONTROL_KIND::COMBO || !IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd))
        return false;
    auto* b = static_cast<QComboBox*>(c->widget);
    if (index < 0 || index >= b->count())
        return false;
    b->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, so it is emitted by hand to run what a real choice
    // would.
    emit b->activated(index);
    InvalidateRect(hwnd, nullptr, TRUE);
    return true;
}

// Goes through the slider's own signals: dragging from 10 to 30 gives TB_THUMBTRACK at 20 and 30,
// then TB_THUMBPOSITION and TB_ENDTRACK at 30. The target is first clamped to the range.
bool DragSliderAsUser(HWND hwnd, int pos)
{
    CONTROL* c = ControlOf(hwnd);
    if (!c || c->kind != CONTROL_KIND::TRACKBAR || !IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd))
        return false;
    auto* s = static_cast<QSlider*>(c->widget);
    int from = s->sliderPosition();
    pos = std::clamp(pos, s->minimum(), s->maximum());
    s->setSliderDown(true);
    // The thumb passes half-way before it arrives, as a hand would move it.
    int mid = from + (pos - from) / 2;
    // A move of one step has no half-way point, so only the target is reported.
    if (mid != from && mid != pos)
        s->setSliderPosition(mid);
    s->setSliderPosition(pos);
    s->setSliderDown(false);
    return true;
}

// Positive pages raise the position and negative ones lower it. With a page of 20 in the range 0
// to 100, two pages from 10 send TB_PAGEDOWN at 30 and at 50.
bool PageSliderAsUser(HWND hwnd, int pages)
{
    CONTROL* c = ControlOf(hwnd);
    if (!c || c->kind != CONTROL_KIND::TRACKBAR || !IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd))
        return false;
    auto* s = static_cast<QSlider*>(c->widget);
    for (int i = 0; i < std::abs(pages); ++i)
        s->triggerAction(pages > 0 ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderPageStepSub);
    // No key or button is released here, so the closing TB_ENDTRACK has to be sent by hand. With 0
    // pages and no step waiting, nothing is sent.
    EndPaging(hwnd);
    return true;
}

}  // namespace layer
