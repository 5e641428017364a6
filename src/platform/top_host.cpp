/*
 * Shows one top-level window's composed picture in a Qt widget and turns Qt events into queued
 * work for the layer. Mouse, wheel and key events become RAW_INPUT records; close, resize, move
 * and activation become queued closures that hold the window's handle instead of its pointer,
 * because the window may be gone when they run. In the other direction the Sync methods and
 * ShowHost push the window's state to Qt, and syncing_ keeps geometry changes made that way from
 * being reported back. Once Detach has cleared w_, events queue nothing and painting only fills
 * the background.
 */
#include "platform/top_host.h"

#include "platform/test_hooks.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <QWheelEvent>

#include "platform/dc_target.h"
#include "platform/window_internal.h"

using namespace layer;

namespace {

// Milliseconds from the first show to KeepFrameOnScreen. The check runs once, so a frame added
// later than this is not corrected.
constexpr int FRAME_SETTLE_MS = 300;

// Counts constructed hosts until their destructor runs, so a detached host still counts while it
// waits for deletion.
int g_live_hosts = 0;

}  // namespace

namespace layer_test {
int LiveHosts() { return g_live_hosts; }

SIZE HostSize(HWND hwnd)
{
    WND* w = FromHandle(hwnd);
    return w && w->host ? SIZE{w->host->width(), w->host->height()} : SIZE{0, 0};
}

// Plays a resize coming from the window system. resizeEvent returns early in test mode, so without
// the direct MoveWindow the host would have the new size and the layer's window the old one.
void ServerResize(HWND hwnd, int width, int height)
{
    WND* w = FromHandle(hwnd);
    if (!w || !w->host)
        return;
    w->host->resize(width, height);
    // What the host's resize notice does outside test mode.
    MoveWindow(hwnd, w->x, w->y, width, height, TRUE);
}
}  // namespace layer_test

TOP_HOST::TOP_HOST(WND* w) : QWidget(nullptr), w_(w)
{
    ++g_live_hosts;
    // Qt then skips clearing the background, so paintEvent has to cover the requested area even
    // when no window is attached.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Without tracking, Qt reports moves only while a button is held.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The owner's host must exist by now, otherwise this one stays an independent window. As a Qt
    // child it is also deleted together with the owner's host.
    if (w->owner && w->owner->host) {
        // An owned window (dialog) stays above its owner.
        setParent(w->owner->host, Qt::Dialog);
    }
    setWindowTitle(QString::fromUtf8(w->text.c_str()));
}

TOP_HOST::~TOP_HOST() { --g_live_hosts; }

void TOP_HOST::SyncGeometry()
{
    if (!w_)
        return;
    // For a visible widget setGeometry runs resizeEvent and moveEvent before it returns; the flag
    // makes them skip, so the layer's own change is not queued back as a MoveWindow.
    syncing_ = true;
    setGeometry(w_->x, w_->y, w_->w, w_->h);
    if (bar_)
        bar_->setGeometry(0, 0, w_->w, w_->menu_bar_height);
    syncing_ = false;
}

void TOP_HOST::SyncTitle()
{
    if (w_)
        setWindowTitle(QString::fromUtf8(w_->text.c_str()));
}

// Only the menu bar is disabled. The host itself stays enabled, so Qt keeps delivering input and
// it is still queued for a disabled window.
void TOP_HOST::SyncEnabled()
{
    if (bar_ && w_)
        bar_->setEnabled(w_->enabled);
}

void TOP_HOST::ShowHost()
{
    // Qt holds back the resize and move events of a hidden widget until it is shown, so the flag
    // has to cover showing as well.
    syncing_ = true;
    if (w_ && w_->maximized && !TestMode())
        showMaximized();
    else
        show();
    syncing_ = false;
    // The frame a window manager adds is known only after it has framed the window; an owned
    // window (a dialog) is placed by its own rules.
    if (!frame_checked_ && w_ && !w_->owner && !TestMode()) {
        frame_checked_ = true;
        // Passing this as the context drops the timer if the host is deleted first.
        QTimer::singleShot(FRAME_SETTLE_MS, this, [this] { KeepFrameOnScreen(); });
    }
}

// Shrinks first, then moves. With an area of 1920x1040 at 0,0, a 1920x1080 client and a frame
// adding 30 rows at y 20, the height becomes min(1080, 1040 - 30) = 1010 and y is clamped to 0.
void TOP_HOST::KeepFrameOnScreen()
{
    if (!w_ || isMaximized() || isFullScreen() || !screen())
        return;
    const QRect area = screen()->availableGeometry();
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    if (area.contains(frame))
        return;
    const int extra_w = frame.width() - client.width();
    const int extra_h = frame.height() - client.height();
    const int width = std::max(1, std::min(client.width(), area.width() - extra_w));
    const int height = std::max(1, std::min(client.height(), area.height() - extra_h));
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. If the frame cannot fit at all, its left edge wins; the next line does the same
    // for the top.
    const int x = std::clamp(frame.x(), area.left(), std::max(area.left(), area.left() + area.width() - (width + extra_w)));
    const int y = std::clamp(frame.y(), area.top(), std::max(area.top(), area.top() + area.height() - (height + extra_h)));
    // The resize and move events that follow tell the layer, as any user's resize would.
    resize(width, height);
    // move places the frame's corner while resize sets the client size, hence x and y come from
    // the frame and width and height from the client.
    move(x, y);
}

void TOP_HOST::Detach()
{
    // Cleared before hide, so that events raised by hiding find no window.
    w_ = nullptr;
    hide();
}

void TOP_HOST::SetMenuBar(QMenuBar* bar)
{
    bar_ = bar;
    if (bar_) {
        bar_->setParent(this);
        // setParent hides a widget, so the bar must be shown again; its position comes from
        // SyncGeometry.
        bar_->show();
    }
}

void TOP_HOST::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    if (!w_) {
        p.fillRect(rect(), QColor::fromRgb(PixelOfColor(SysColor(COLOR_BTNFACE))));
        return;
    }
    // Straight onto the window, only the part Qt asks for: no picture of the whole frame is made
    // for each paint.
    PaintTopLevel(w_, p, event->rect());
}

void TOP_HOST::QueueMouse(QMouseEvent* event, int kind)
{
    // In test mode real input is dropped unless WindowSystemInput allows it, so a stray pointer
    // cannot disturb a test.
    if (!w_ || (TestMode() && !WindowSystemInput()))
        return;
    RAW_INPUT in;
    in.kind = kind == 0 ? INPUT_KIND::MOVE : (kind == 1 ? INPUT_KIND::PRESS : INPUT_KIND::RELEASE);
    QPoint g = event->globalPosition().toPoint();
    in.screen = POINT{g.x(), g.y()};
    in.button = event->button() == Qt::RightButton ? 2 : (event->button() == Qt::LeftButton ? 1 : 0);
    in.shift = event->modifiers() & Qt::ShiftModifier;
    in.control = event->modifiers() & Qt::ControlModifier;
    in.alt = event->modifiers() & Qt::AltModifier;
    // A middle press or release has button 0 and is dropped. A move carries no button of its own,
    // so 0 is normal there.
    if (kind != 0 && in.button == 0)
        return;
    QueueInput(in);
}

void TOP_HOST::mouseMoveEvent(QMouseEvent* event) { QueueMouse(event, 0); }
void TOP_HOST::mousePressEvent(QMouseEvent* event) { QueueMouse(event, 1); }
void TOP_HOST::mouseReleaseEvent(QMouseEvent* event) { QueueMouse(event, 2); }
// The program's classes take no double clicks: the second press is an ordinary press.
void TOP_HOST::mouseDoubleClickEvent(QMouseEvent* event) { QueueMouse(event, 1); }

void TOP_HOST::wheelEvent(QWheelEvent* event)
{
    if (!w_ || (TestMode() && !WindowSystemInput()))
        return;
    RAW_INPUT in;
    in.kind = INPUT_KIND::WHEEL;
    const QPoint g = event->globalPosition().toPoint();
    in.screen = POINT{g.x(), g.y()};
    in.shift = event->modifiers() & Qt::ShiftModifier;
    in.control = event->modifiers() & Qt::ControlModifier;
    in.alt = event->modifiers() & Qt::AltModifier;
    // Touchpads and tilting wheels turn both ways at once: each way is a message of its own.
    const QPoint turn = event->angleDelta();
    // One record serves both directions, vertical first: a delta of x -120, y 120 queues 120
    // vertical, then 120 horizontal, to the right.
    if (turn.y() != 0) {
        in.wheel = turn.y();
        in.horizontal = false;
        QueueInput(in);
    }
    if (turn.x() != 0) {
        // Qt counts a turn to the left as positive; the message counts to the right.
        in.wheel = -turn.x();
        in.horizontal = true;
        QueueInput(in);
    }
    event->accept();
}

void TOP_HOST::QueueKey(QKeyEvent* event, bool down)
{
    if (!w_ || (TestMode() && !WindowSystemInput()))
        return;
    int vk = VirtualKeyOfQtKey(event->key());
    // Keys without a mapping are dropped here, press and release alike.
    if (!vk)
        return;
    RAW_INPUT in;
    in.kind = down ? INPUT_KIND::KEY_DOWN : INPUT_KIND::KEY_UP;
    in.vk = vk;
    in.repeat = event->isAutoRepeat();
    in.shift = event->modifiers() & Qt::ShiftModifier;
    in.control = event->modifiers() & Qt::ControlModifier;
    in.alt = event->modifiers() & Qt::AltModifier;
    QueueInput(in);
}

void TOP_HOST::keyPressEvent(QKeyEvent* event) { QueueKey(event, true); }
void TOP_HOST::keyReleaseEvent(QKeyEvent* event) { QueueKey(event, false); }

void TOP_HOST::closeEvent(QCloseEvent* event)
{
    // Only the program closes its windows: the close box becomes its close command.
    event->ignore();
    if (!w_)
        return;
    HWND h = w_->handle;
    QueueNotification([h] { SendMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0); });
}

void TOP_HOST::resizeEvent(QResizeEvent*)
{
    if (!w_ || syncing_ || TestMode())
        return;
    HWND h = w_->handle;
    QRect g = geometry();
    bool maximized = isMaximized();
    QueueNotification([h, g, maximized] {
        WND* w = FromHandle(h);
        // The handle is looked up when the closure runs. A size and state the window already has
        // end here, so an echoed resize does no work.
        if (!w || (g.width() == w->w && g.height() == w->h && maximized == w->maximized))
            return;
        // Saves the rectangle before MoveWindow overwrites it, and only on entering the maximized
        // state; later resizes while maximized leave it alone.
        if (maximized && !w->maximized)
            w->normal_rect = RECT{w->x, w->y, w->x + w->w, w->y + w->h};
        w->maximized = maximized;
        MoveWindow(h, g.x(), g.y(), g.width(), g.height(), TRUE);
    });
}

void TOP_HOST::moveEvent(QMoveEvent*)
{
    if (!w_ || syncing_ || TestMode())
        return;
    HWND h = w_->handle;
    QRect g = geometry();
    QueueNotification([h, g] {
        WND* w = FromHandle(h);
        // Takes the size from the window as it is now, so a late move cannot undo a resize.
        if (w && (g.x() != w->x || g.y() != w->y))
            MoveWindow(h, g.x(), g.y(), w->w, w->h, FALSE);
    });
}

void TOP_HOST::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (!w_ || TestMode())
        return;
    HWND h = w_->handle;
    // The event also comes when activation is lost; only the gain is passed on.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        QueueNotification([h] {
            if (WND* w = FromHandle(h))
                Activate(w);
        });
    }
}

// Letters, digits and function keys are consecutive in both numberings, so an offset suffices:
// Key_C is two past Key_A and gives 0x43.
int VirtualKeyOfQtKey(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 0x41 + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return 0x30 + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab; Shift itself travels in the record's shift flag.
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    default: return 0;
    }
}
