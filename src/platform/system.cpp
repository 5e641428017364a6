// System colours, the beep, icons, the layer's one-time set-up and busy mode, and the test hooks
// that act like a user or a window manager.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QWindow>

#include <cstdlib>
#include <map>
#include <vector>

#include "platform/audio_device.h"
#include "platform/dc_target.h"
#include "platform/resources_internal.h"
#include "platform/test_hooks.h"
#include "platform/top_host.h"
#include "platform/window_internal.h"

namespace layer {
namespace {

// Colours a test has set, by COLOR_ index. SysColor looks here first in test mode or without an
// application, and falls back to ClassicColor for an index that is not set.
std::map<int, COLORREF>& TestColors()
{
    static std::map<int, COLORREF> colors;
    return colors;
}

int g_beeps = 0;
std::vector<UINT> g_beep_types;
// Set by BusyPump for the length of one event pass; BUSY_FILTER drops nothing while it is false.
bool g_busy = false;

COLORREF ClassicColor(int index)
{
    switch (index) {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT: return RGB(0, 0, 128);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(192, 192, 192);
    case COLOR_BTNSHADOW: return RGB(128, 128, 128);
    case COLOR_GRAYTEXT: return RGB(128, 128, 128);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW: return RGB(0, 0, 0);
    case COLOR_3DLIGHT: return RGB(223, 223, 223);
    case COLOR_INFOTEXT: return RGB(0, 0, 0);
    case COLOR_INFOBK: return RGB(255, 255, 225);
    default: return RGB(192, 192, 192);
    }
}

COLORREF FromQt(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// Whether input for target goes to one of our windows: the host itself, or the Qt window that
// carries the window system's input to a host. Hosts only queue input, so it waits for the loop.
bool ForOurHost(QObject* target)
{
    if (dynamic_cast<TOP_HOST*>(target))
        return true;
    QWindow* window = qobject_cast<QWindow*>(target);
    if (!window)
        return false;
    // A host has no QWindow until its native window exists, so a null windowHandle() simply
    // matches nothing here.
    for (WND* top : TopLevelWindows())
        if (top->host && top->host->windowHandle() == window)
            return true;
    return false;
}

// While a long command polls the keyboard, Qt widgets must not act on input, so theirs is
// dropped; input for our own windows passes on to be queued. Dropping that too lost the release
// of a quick click handled inside a poll, and the drag begun by its press never ended.
class BUSY_FILTER : public QObject {
public:
    // Installed on the application, so it sees events before their targets do. Returning true ends
    // an event's delivery; painting, timers and other kinds outside the list pass even while busy.
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (!g_busy)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
            return !ForOurHost(target);
        default:
            return false;
        }
    }
};

// The colour change reaches every top-level window, then everything repaints.
void BroadcastSysColorChange()
{
    for (WND* t : TopLevelWindows()) {
        HWND h = t->handle;
        SendMessageA(h, WM_SYSCOLORCHANGE, 0, 0);
    }
    // The list is asked for again because a WM_SYSCOLORCHANGE handler may have created or
    // destroyed windows.
    for (WND* t : TopLevelWindows()) {
        // Walks the window and all its descendants with an explicit stack, since each one's frame
        // is drawn separately from its client area.
        std::vector<WND*> stack{t};
        while (!stack.empty()) {
            WND* w = stack.back();
            stack.pop_back();
            DrawNonClient(w);
            for (WND* c : w->children)
                stack.push_back(c);
        }
        InvalidateRect(t->handle, nullptr, TRUE);
    }
}

class PALETTE_WATCH : public QObject {
public:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        // An application filter sees events for every object, so the target test keeps one palette
        // change from being handled once per widget. The broadcast is queued, which runs it from
        // the message loop and not inside Qt's delivery. Test mode ignores the palette because its
        // colours come from TestColors.
        if (event->type() == QEvent::ApplicationPaletteChange && target == qApp && !TestMode())
            QueueNotification([] { BroadcastSysColorChange(); });
        return false;
    }
};

}  // namespace

COLORREF SysColor(int index)
{
    // Fixed colours make test pictures independent of the desktop's theme, and serve callers that
    // ask before there is an application palette.
    if (TestMode() || !ApplicationReady()) {
        auto it = TestColors().find(index);
        return it != TestColors().end() ? it->second : ClassicColor(index);
    }
    QPalette p = QApplication::palette();
    switch (index) {
    case COLOR_BTNFACE: return FromQt(p.color(QPalette::Button));
    case COLOR_BTNSHADOW: return FromQt(p.color(QPalette::Dark));
    case COLOR_BTNTEXT: return FromQt(p.color(QPalette::ButtonText));
    case COLOR_HIGHLIGHTTEXT: return FromQt(p.color(QPalette::HighlightedText));
    case COLOR_HIGHLIGHT: return FromQt(p.color(QPalette::Highlight));
    case COLOR_BTNHIGHLIGHT: return FromQt(p.color(QPalette::Light));
    case COLOR_3DDKSHADOW: return FromQt(p.color(QPalette::Shadow));
    case COLOR_3DLIGHT: return FromQt(p.color(QPalette::Midlight));
    case COLOR_WINDOW: return FromQt(p.color(QPalette::Base));
    case COLOR_WINDOWTEXT: return FromQt(p.color(QPalette::Text));
    // Grey text is the normal text role taken from the palette's disabled group; the other entries
    // use the current group.
    case COLOR_GRAYTEXT: return FromQt(p.color(QPalette::Disabled, QPalette::Text));
    case COLOR_INFOTEXT: return FromQt(p.color(QPalette::ToolTipText));
    case COLOR_INFOBK: return FromQt(p.color(QPalette::ToolTipBase));
    default: return ClassicColor(index);
    }
}

// False also for a plain QCoreApplication or QGuiApplication, since the layer needs widgets. A
// null instance casts to null, so this can be asked at any time.
bool ApplicationReady() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

void EnsureLayer()
{
    // Once per application object (tests may make a new one after deleting the last).
    static QCoreApplication* done_for = nullptr;
    if (!ApplicationReady() || done_for == QCoreApplication::instance())
        return;
    done_for = QCoreApplication::instance();
    SetSysColorSource(&SysColor);
    // Qt would otherwise end the application when its last window closes; here it is WM_QUIT that
    // ends the message loop.
    QApplication::setQuitOnLastWindowClosed(false);
    // Children of the application, so that they go with it.
    auto* busy = new BUSY_FILTER();
    auto* palette = new PALETTE_WATCH();
    busy->setParent(qApp);
    palette->setParent(qApp);
    qApp->installEventFilter(busy);
    qApp->installEventFilter(palette);
    RegisterBarControlClasses();
}

}  // namespace layer

using namespace layer;

DWORD GetSysColor(int index) { return SysColor(index); }

namespace {

struct SCREEN {
    RECT whole;
    RECT work;
};

std::vector<RECT>& TestScreens()
{
    static std::vector<RECT> screens;
    return screens;
}

// Right and bottom are one past the last pixel, as RECT wants. QRect::right() is left + width - 1,
// so a 1920 wide screen at 0 would give 1919 there.
RECT RectOf(const QRect& g) { return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()}; }

// Asked afresh each time: screens come and go while the program runs.
std::vector<SCREEN> Screens()
{
    std::vector<SCREEN> out;
    // A test screen has no taskbar or panel, so its work area equals its whole area. With none set
    // there is a single 1024 by 768 screen.
    if (TestMode() || !ApplicationReady()) {
        if (TestScreens().empty())
            out.push_back(SCREEN{RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 768}});
        for (const RECT& r : TestScreens())
            out.push_back(SCREEN{r, r});
        return out;
    }
    QScreen* primary = QGuiApplication::primaryScreen();
    // The primary screen goes first, whatever Qt's order: GetMonitorInfoA reports the first entry
    // as the primary one.
    if (primary)
        out.push_back(SCREEN{RectOf(primary->geometry()), RectOf(primary->availableGeometry())});
    for (QScreen* s : QGuiApplication::screens())
        if (s != primary)
            out.push_back(SCREEN{RectOf(s->geometry()), RectOf(s->availableGeometry())});
    return out;
}

// Handles are positions in the Screens() list plus one, so the first monitor does not get a null
// handle. GetMonitorInfoA subtracts the one again.
HMONITOR MonitorHandle(size_t index) { return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(index + 1)); }

}  // namespace

SIZE layer::DesktopExtent()
{
    const std::vector<SCREEN> screens = Screens();
    if (screens.empty())
        return SIZE{1024, 768};
    // Grows a box round all screens, including those at negative coordinates. With 1920x1080 at
    // (0, 0) and 1280x1024 at (-1280, 0) it runs from -1280 to 1920 and gives 3200 by 1080.
    RECT box = screens.front().whole;
    for (const SCREEN& s : screens) {
        box.left = std::min(box.left, s.whole.left);
        box.top = std::min(box.top, s.whole.top);
        box.right = std::max(box.right, s.whole.right);
        box.bottom = std::max(box.bottom, s.whole.bottom);
    }
    return SIZE{std::max<LONG>(box.right - box.left, 1), std::max<LONG>(box.bottom - box.top, 1)};
}

BOOL EnumDisplayMonitors(HDC hdc, const RECT* clip, MONITORENUMPROC proc, LPARAM data)
{
    // Only the plain listing of all monitors is supported; a device context or a clip rectangle is
    // refused.
    if (hdc || clip || !proc)
        return FALSE;
    const std::vector<SCREEN> screens = Screens();
    for (size_t i = 0; i < screens.size(); ++i) {
        // The callback gets a pointer to a copy, so it may write to the rectangle without changing
        // the list. A zero result from it stops the listing and makes the whole call FALSE.
        RECT whole = screens[i].whole;
        if (!proc(MonitorHandle(i), nullptr, &whole, data))
            return FALSE;
    }
    return TRUE;
}

BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info)
{
    const uintptr_t n = reinterpret_cast<uintptr_t>(monitor);
    const std::vector<SCREEN> screens = Screens();
    if (!info || n == 0 || n > screens.size())
        return FALSE;
    info->rcMonitor = screens[n - 1].whole;
    info->rcWork = screens[n - 1].work;
    info->dwFlags = n == 1 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

BOOL MessageBeep(UINT type)
{
    // Counted and recorded before anything sounds, so a test can check beeps that it never hears.
    ++g_beeps;
    g_beep_types.push_back(type);
    // An X bell is silent on many desktops: the tone goes through the sound device when there is one.
    if (!TestMode() && ApplicationReady() && !layer::PlayBeepTone())
        QApplication::beep();
    return TRUE;
}

namespace layer_test {
namespace {

// The point is turned into screen coordinates when it is queued, so moving the window before the
// next pump does not move the click with it. Nothing is delivered until the loop runs.
void QueueMouse(HWND hwnd, int x, int y, INPUT_KIND kind, int button, MODIFIERS mods)
{
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    RAW_INPUT in;
    in.kind = kind;
    in.screen = p;
    in.button = button;
    in.shift = mods.shift;
    in.control = mods.control;
    in.alt = mods.alt;
    QueueInput(in);
}

void QueueKey(int vk, INPUT_KIND kind, MODIFIERS mods, bool repeat)
{
    RAW_INPUT in;
    in.kind = kind;
    in.vk = vk;
    in.repeat = repeat;
    in.shift = mods.shift;
    in.control = mods.control;
    in.alt = mods.alt;
    QueueInput(in);
}

}  // namespace

void EnterTestMode()
{
    if (!QCoreApplication::instance()) {
        // A platform chosen in the environment is kept; otherwise the tests run without a display.
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // QApplication keeps references to argc and argv for its whole life, so they must be
        // static.
        static int argc = 1;
        static char name[] = "platform_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    // Test mode has to be on before the old windows are destroyed, so that their last messages run
    // on the test clock and not the real one.
    ResetQueueState(true);
    EnsureLayer();
    for (WND* t : TopLevelWindows())
        DestroyWindow(t->handle);
    // Reset a second time to throw away the messages, log entries and failures that destroying
    // those windows produced.
    ResetQueueState(true);
    ResetInputState();
    ResetMenuState();
    TestColors().clear();
    TestScreens().clear();
    g_beeps = 0;
    g_beep_types.clear();
    QuitSeen() = false;
    QuitCode() = 0;
    RunTestModeResets();
    // Checked last, because the resets above would have erased the failure.
    if (!ApplicationReady())
        TestFailure("the Qt application is not a QApplication");
}

// An empty list brings back the default screen. The first rectangle is the primary monitor.
void SetScreens(const std::vector<RECT>& areas) { TestScreens() = areas; }

void MouseMove(HWND hwnd, int x, int y, MODIFIERS mods) { QueueMouse(hwnd, x, y, INPUT_KIND::MOVE, 0, mods); }
void MousePress(HWND hwnd, int x, int y, int button, MODIFIERS mods)
{
    QueueMouse(hwnd, x, y, INPUT_KIND::PRESS, button, mods);
}
void MouseRelease(HWND hwnd, int x, int y, int button, MODIFIERS mods)
{
    QueueMouse(hwnd, x, y, INPUT_KIND::RELEASE, button, mods);
}
void MouseWheel(HWND hwnd, int x, int y, int delta, bool horizontal, MODIFIERS mods)
{
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    RAW_INPUT in;
    in.kind = INPUT_KIND::WHEEL;
    in.screen = p;
    in.wheel = delta;
    in.horizontal = horizontal;
    in.shift = mods.shift;
    in.control = mods.control;
    in.alt = mods.alt;
    QueueInput(in);
}
void KeyDown(int vk, MODIFIERS mods, bool repeat) { QueueKey(vk, INPUT_KIND::KEY_DOWN, mods, repeat); }
void KeyUp(int vk, MODIFIERS mods) { QueueKey(vk, INPUT_KIND::KEY_UP, mods, false); }

void Resize(HWND hwnd, int width, int height)
{
    WND* w = FromHandle(hwnd);
    if (w)
        MoveWindow(hwnd, w->x, w->y, width, height, TRUE);
}

void Maximize(HWND hwnd) { ShowWindow(hwnd, SW_SHOWMAXIMIZED); }
void Restore(HWND hwnd) { ShowWindow(hwnd, SW_RESTORE); }

void CloseBox(HWND hwnd)
{
    // Queued like a user's click: the window closes when the loop next runs, not inside this call.
    QueueNotification([hwnd] { SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); });
}

void SetSysColor(int index, COLORREF color)
{
    // The mask keeps the three colour bytes. Unlike a palette change, the broadcast happens at
    // once, before this returns.
    TestColors()[index] = color & 0xFFFFFF;
    BroadcastSysColorChange();
}

QImage Grab(HWND hwnd)
{
    WND* w = FromHandle(hwnd);
    if (!w)
        return QImage();
    RECT c = ClientRectInWindow(w);
    // At least one pixel each way, because a QImage without area is null and would look like an
    // unknown window.
    QImage out(std::max(1, int(c.right - c.left)), std::max(1, int(c.bottom - c.top)), QImage::Format_RGB32);
    out.fill(Qt::black);
    // The negative offset brings the client area's corner to (0, 0): with a client area starting
    // at (4, 24), the window is composed at (-4, -24) and its frame falls outside the image.
    ComposeInto(w, &out, -c.left, -c.top);
    return out;
}

void PaintAsShown(HWND hwnd, QImage* into)
{
    WND* w = FromHandle(hwnd);
    if (!w || !into)
        return;
    // Room kept across sizes, as a window system keeps a window's picture.
    static QImage room;
    const int width = std::max(1, w->w), height = std::max(1, w->h);
    // Grows by a quarter more than needed and never shrinks. A first window of 800 by 600 gets
    // room for 1000 by 750, so growing to 900 by 700 reuses the same memory.
    if (room.width() < width || room.height() < height)
        room = QImage(std::max(room.width(), width + width / 4), std::max(room.height(), height + height / 4),
                      QImage::Format_RGB32);
    // The image is a view into room and does not own its pixels, so it keeps what was painted
    // before. It is made again when its size changes or room has moved, which would leave it
    // pointing at the old memory.
    if (into->width() != width || into->height() != height || into->constBits() != room.constBits())
        *into = QImage(room.bits(), width, height, room.bytesPerLine(), QImage::Format_RGB32);
    QPainter painter(into);
    PaintTopLevel(w, painter, into->rect());
}

COLORREF Pixel(HWND hwnd, int x, int y)
{
    QImage img = Grab(hwnd);
    // The result for a missing window or an outside point has its top byte set, which a colour
    // made by RGB never has.
    if (img.isNull() || x < 0 || y < 0 || x >= img.width() || y >= img.height())
        return 0xFFFFFFFFu;
    return ColorOfPixel(img.pixel(x, y));
}

bool SavePng(HWND hwnd, const std::string& path)
{
    QImage img = Grab(hwnd);
    return !img.isNull() && img.save(QString::fromUtf8(path.c_str()), "PNG");
}

int BeepCount() { return g_beeps; }
std::vector<UINT> BeepTypes() { return g_beep_types; }

// Sends a mouse event by way of Qt to the host's window, unlike MousePress and the others, which
// go straight to QueueInput. It stays posted until ProcessWindowSystemEvents or BusyPump runs.
// kind is 0 for a move, 1 for a press and anything else for a release.
void PostWindowSystemMouse(HWND hwnd, int x, int y, int kind, int button)
{
    WND* w = FromHandle(hwnd);
    WND* top = w ? TopLevelOf(w) : nullptr;
    if (!top || !top->host || !top->host->windowHandle())
        return;
    POINT screen{x, y};
    ClientToScreen(hwnd, &screen);
    const QPointF global(screen.x, screen.y);
    const QPointF local = global - QPointF(top->x, top->y);
    const Qt::MouseButton which = button == 2 ? Qt::RightButton : Qt::LeftButton;
    const QEvent::Type type =
        kind == 0 ? QEvent::MouseMove : (kind == 1 ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease);
    // Qt owns the posted event and deletes it. The held buttons are given as they stand after the
    // event, so a release reports none.
    QCoreApplication::postEvent(top->host->windowHandle(),
                                new QMouseEvent(type, local, local, global, kind == 0 ? Qt::NoButton : which,
                                                kind == 1 ? which : Qt::NoButton, Qt::NoModifier));
}

void ProcessWindowSystemEvents()
{
    if (ApplicationReady())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Acts like a long command that polls for input: events are processed once with BUSY_FILTER
// active, so presses for Qt widgets are dropped while those for a host still reach it.
void BusyPump()
{
    if (!ApplicationReady())
        return;
    g_busy = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    g_busy = false;
}

}  // namespace layer_test
