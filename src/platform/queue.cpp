// The layer's message queue and loop, timers on the layer clock, accelerator tables, and the
// test-mode state the hooks read.
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>

#include "platform/dc_target.h"
#include "platform/resources_internal.h"
#include "platform/test_hooks.h"
#include "platform/window_internal.h"

namespace layer {
namespace {

// One armed timer. hwnd and id together are its key, so SetTimer, KillTimer and the check in
// DispatchMessageA compare both. due is an absolute NowMs() value and period is a length in
// milliseconds. When RetrieveNext turns a due timer into WM_TIMER it only moves due forward, so
// the timer stays armed.
struct TIMER {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    int64_t period = 0;
    int64_t due = 0;
};

// What the loop has waiting, kept in separate queues because RetrieveNext serves them by priority
// and not by arrival. It has no lock: a post from another thread goes through FOREIGN_POSTS first.
struct QUEUE_STATE {
    std::deque<MSG> posted;
    std::deque<RAW_INPUT> input;
    std::deque<std::function<void()>> notifications;
    // A message that PeekMessageA handed out without PM_REMOVE; the next retrieval returns it
    // ahead of everything queued.
    std::optional<MSG> peeked;
    bool quit_pending = false;
    int quit_code = 0;
    std::vector<TIMER> timers;
    std::map<uintptr_t, std::vector<ACCEL>> accelerators;
    uintptr_t next_accel = 0x20000;
    // True only while GetMessageA is blocked inside Qt. WakeLoop posts its empty event only then,
    // since a loop that is running looks at the queues again anyway.
    bool waiting = false;
};

QUEUE_STATE& Q()
{
    static QUEUE_STATE q;
    return q;
}

struct TEST_STATE {
    bool on = false;
    // What NowMs() returns in test mode. Only Advance and ResetQueueState change it, so timers
    // fall due at repeatable times.
    int64_t clock_ms = 0;
    std::vector<std::string> failures;
    std::vector<layer_test::LOGGED_MESSAGE> log;
    // Asked by GetMessageA when nothing is pending; true makes the loop look again, false ends it
    // with a recorded failure.
    std::function<bool()> idle_hook;
};

TEST_STATE& T()
{
    static TEST_STATE t;
    return t;
}

// Messages posted from other threads (the mixdown worker) wait here until the loop's thread takes
// them into its own queue; nothing else of the layer is touched from those threads.
struct FOREIGN_POSTS {
    std::mutex lock;
    std::deque<MSG> posted;
    std::atomic<bool> wake_pending{false};  // one wake-up event at a time is enough
};

FOREIGN_POSTS& F()
{
    static FOREIGN_POSTS f;
    return f;
}

// With no application object there is no loop thread to compare with, so the caller counts as
// being on it and posts straight to the queue.
bool OnLoopThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void TakeForeignPosts()
{
    auto& f = F();
    // Cleared before the queue is read, so a post that comes after the read wakes the loop again.
    f.wake_pending.store(false);
    std::lock_guard<std::mutex> hold(f.lock);
    while (!f.posted.empty()) {
        MSG m = f.posted.front();
        f.posted.pop_front();
        // The time is set here and not in PostMessageA, so the posting thread does not touch the
        // layer's clock.
        m.time = static_cast<DWORD>(NowMs());
        Q().posted.push_back(m);
    }
}

// Starts at its first use, so real times count up from the first NowMs() call outside test mode.
QElapsedTimer& RealClock()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock;
}

// Runs callbacks in the order they were queued, including those that a callback adds. Each one is
// moved out and popped before it is called, so a callback that gets back into the loop cannot run
// itself a second time.
void RunNotifications()
{
    auto& q = Q();
    while (!q.notifications.empty()) {
        auto fn = std::move(q.notifications.front());
        q.notifications.pop_front();
        fn();
    }
}

MSG Stamp(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = static_cast<DWORD>(NowMs());
    GetCursorPos(&m.pt);
    return m;
}

bool RetrieveNext(MSG* out);

// The next message by priority, or false when nothing is pending now.
bool Retrieve(MSG* out)
{
    const bool got = RetrieveNext(out);
    // The hold lasts through a run of consecutive WM_PAINT messages. The first message of another
    // kind, or finding nothing pending, releases it, so the paints of one run can show together.
    if (got && out->message == WM_PAINT)
        HoldScreenUpdates();
    else
        ReleaseScreenUpdates();
    return got;
}

bool RetrieveNext(MSG* out)
{
    auto& q = Q();
    // In test mode Qt's own events are not pumped here; a test asks for them through
    // ProcessWindowSystemEvents or BusyPump, which keeps a scripted run repeatable.
    if (ApplicationReady() && !T().on)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Qt deletes what deleteLater() gave it only from an event loop of its own, which the layer
    // never runs: the hosts and controls of destroyed windows (every closed dialog) would
    // stay until the end. Nothing of theirs is on the stack here, between two messages.
    if (ApplicationReady())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TakeForeignPosts();
    // Polls and notifications come before the queues are read, so a message they post can be
    // returned by this same call.
    RunLoopPolls();
    RunNotifications();
    if (q.peeked) {
        *out = *q.peeked;
        q.peeked.reset();
        return true;
    }
    // Goes round once for each input that yields no message. Resolving such an input may have
    // posted something or asked to quit, and both rank above the next input.
    for (;;) {
        while (!q.posted.empty()) {
            MSG m = q.posted.front();
            q.posted.pop_front();
            if (m.hwnd && !FromHandle(m.hwnd))
                continue;  // its window is gone
            *out = m;
            return true;
        }
        // WM_QUIT waits until the posted messages are used up but goes ahead of input, painting
        // and timers. Clearing the flag makes one PostQuitMessage give one WM_QUIT.
        if (q.quit_pending) {
            q.quit_pending = false;
            *out = Stamp(nullptr, WM_QUIT, WPARAM(q.quit_code), 0);
            return true;
        }
        if (q.input.empty())
            break;
        RAW_INPUT in = q.input.front();
        q.input.pop_front();
        MSG m;
        // Raw input becomes a message only when it is taken, not when it is queued, so it is
        // resolved against the state that earlier messages left behind.
        bool produced = ResolveInput(in, &m);
        RunNotifications();
        if (produced) {
            m.time = static_cast<DWORD>(NowMs());
            m.pt = in.screen;
            *out = m;
            return true;
        }
    }
    ScrollGestureRepeat();
    RunNotifications();
    // The scroll repeat or a notification may have posted messages; starting over gives them their
    // place ahead of painting and timers.
    if (!q.posted.empty())
        return RetrieveNext(out);
    if (WND* w = FindWindowToPaint()) {
        *out = Stamp(w->handle, WM_PAINT, 0, 0);
        return true;
    }
    int64_t now = NowMs();
    TIMER* best = nullptr;
    // Picks the timer that has been due longest; with equal due times the one armed first wins,
    // because the comparison is strict.
    for (TIMER& t : q.timers)
        if (t.due <= now && (!best || t.due < best->due))
            best = &t;
    if (best) {
        // Counted from now, not from the old due time: a 100 ms timer due at 500 but reached at
        // 830 gives one message and is next due at 930.
        best->due = now + best->period;  // missed periods do not pile up
        *out = Stamp(best->hwnd, WM_TIMER, best->id, 0);
        return true;
    }
    return false;
}

// The earliest moment at which a timer or the scroll repeat needs the loop, or -1 when neither is
// waiting. It may lie in the past; GetMessageA clamps the wait to zero.
int64_t NextDeadline()
{
    int64_t next = -1;
    for (const TIMER& t : Q().timers)
        if (next < 0 || t.due < next)
            next = t.due;
    int64_t repeat = ScrollRepeatDeadline();
    if (repeat >= 0 && (next < 0 || repeat < next))
        next = repeat;
    return next;
}

}  // namespace

bool TestMode() { return T().on; }

int64_t NowMs() { return T().on ? T().clock_ms : RealClock().elapsed(); }

void TestFailure(const std::string& what) { T().failures.push_back(what); }

void QueueNotification(std::function<void()> fn)
{
    Q().notifications.push_back(std::move(fn));
    WakeLoop();
}

void WakeLoop()
{
    if (Q().waiting && ApplicationReady())
        QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection);
}

void QueueInput(const RAW_INPUT& input)
{
    // The async key state follows the input as it arrives, before any message is made of it, so
    // code that polls the keyboard during a long command sees the key at once.
    if (input.kind == INPUT_KIND::KEY_DOWN || input.kind == INPUT_KIND::KEY_UP)
        SetAsyncKeyDown(input.vk, input.kind == INPUT_KIND::KEY_DOWN);
    if (input.kind == INPUT_KIND::PRESS || input.kind == INPUT_KIND::RELEASE)
        SetAsyncKeyDown(input.button == 2 ? VK_RBUTTON : VK_LBUTTON, input.kind == INPUT_KIND::PRESS);
    Q().input.push_back(input);
    WakeLoop();
}

void KillTimersOf(WND* w)
{
    auto& t = Q().timers;
    t.erase(std::remove_if(t.begin(), t.end(), [w](const TIMER& x) { return x.hwnd == w->handle; }), t.end());
}

LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Logged before the call, so a message that the procedure sends from inside comes after its
    // cause in the log.
    if (T().on)
        T().log.push_back(layer_test::LOGGED_MESSAGE{hwnd, msg, wParam, lParam});
    return proc(hwnd, msg, wParam, lParam);
}

}  // namespace layer

using namespace layer;

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!OnLoopThread()) {
        // The window is checked when the loop takes the message, on its own thread.
        MSG m;
        m.hwnd = hwnd;
        m.message = msg;
        m.wParam = wParam;
        m.lParam = lParam;
        auto& f = F();
        {
            std::lock_guard<std::mutex> hold(f.lock);
            f.posted.push_back(m);
        }
        // The post is already in the queue when the flag is tested. If a wake-up is still pending,
        // TakeForeignPosts has yet to clear the flag and read, so it will find this message too.
        if (!f.wake_pending.exchange(true))
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);
        return TRUE;
    }
    // A null hwnd is accepted: such a message reaches the caller of GetMessageA, but
    // DispatchMessageA delivers it to no window.
    if (hwnd && !FromHandle(hwnd))
        return FALSE;
    MSG m;
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = static_cast<DWORD>(NowMs());
    Q().posted.push_back(m);
    WakeLoop();
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    // Only a flag is set, so messages already posted are still delivered before the loop sees
    // WM_QUIT.
    Q().quit_pending = true;
    Q().quit_code = exitCode;
    WakeLoop();
}

BOOL GetMessageA(MSG* msg, HWND, UINT, UINT)
{
    if (!msg)
        return -1;
    for (;;) {
        if (Retrieve(msg))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        if (T().on) {
            if (T().idle_hook && T().idle_hook())
                continue;
            // Nothing is due and nothing scripted: a real loop would wait for ever.
            TestFailure("message loop went idle with nothing pending");
            *msg = MSG{};
            msg->message = WM_QUIT;
            return FALSE;
        }
        if (!ApplicationReady())
            return FALSE;
        int64_t deadline = NextDeadline();
        QTimer wake;
        wake.setSingleShot(true);
        // With no deadline the timer stays unstarted and only an event ends the wait. Otherwise it
        // fires when the next timer is due; the clamp keeps the value from being negative or too
        // large for int.
        if (deadline >= 0)
            wake.start(int(std::clamp<int64_t>(deadline - NowMs(), 0, 1 << 30)));
        Q().waiting = true;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        Q().waiting = false;
    }
}

BOOL PeekMessageA(MSG* msg, HWND, UINT, UINT, UINT removeFlags)
{
    if (!msg)
        return FALSE;
    if (!Retrieve(msg))
        return FALSE;
    if (!(removeFlags & PM_REMOVE))
        Q().peeked = *msg;
    return TRUE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg || !msg->hwnd)
        return 0;
    if (msg->message == WM_TIMER) {
        // A timer killed after its message was taken delivers nothing.
        auto& t = Q().timers;
        bool live = std::any_of(t.begin(), t.end(),
                                [msg](const TIMER& x) { return x.hwnd == msg->hwnd && x.id == msg->wParam; });
        if (!live)
            return 0;
    }
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count)
{
    if (!entries || count <= 0)
        return nullptr;
    auto& q = Q();
    uintptr_t h = q.next_accel++;
    // The entries are copied, so the caller's array may go away. LoadAcceleratorsA therefore makes
    // a separate table, with its own handle, on every call.
    q.accelerators[h].assign(entries, entries + count);
    return reinterpret_cast<HACCEL>(h);
}

HACCEL LoadAcceleratorsA(HINSTANCE instance, const char* name)
{
    // Resources are known by number only; a name that is a real string finds nothing.
    if (!IS_INTRESOURCE(name))
        return nullptr;
    const ACCELERATOR_RESOURCE* r = FindAcceleratorResource(instance, LOWORD(reinterpret_cast<uintptr_t>(name)));
    if (!r)
        return nullptr;
    return CreateAcceleratorTableA(r->entries, static_cast<int>(r->count));
}

BOOL DestroyAcceleratorTable(HACCEL table)
{
    return Q().accelerators.erase(reinterpret_cast<uintptr_t>(table)) ? TRUE : FALSE;
}

int TranslateAcceleratorA(HWND hwnd, HACCEL table, MSG* msg)
{
    if (!msg || !FromHandle(hwnd))
        return 0;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)
        return 0;
    auto it = Q().accelerators.find(reinterpret_cast<uintptr_t>(table));
    if (it == Q().accelerators.end())
        return 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool alt = GetKeyState(VK_MENU) < 0;
    for (const ACCEL& a : it->second) {
        if (!(a.fVirt & FVIRTKEY) || a.key != msg->wParam)
            continue;
        // Modifiers must match exactly, so Ctrl+Shift+S does not trigger an entry for Ctrl+S. The
        // first matching entry wins.
        if (ctrl != ((a.fVirt & FCONTROL) != 0) || shift != ((a.fVirt & FSHIFT) != 0) || alt != ((a.fVirt & FALT) != 0))
            continue;
        // The 1 in the high word marks the command as coming from an accelerator. Returning 1
        // tells the loop that the key is used up and should not be dispatched as well.
        SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC)
{
    if (!FromHandle(hwnd))
        return 0;
    // At least 1 ms: with a period of 0 the timer would be due again the moment it fired.
    int64_t period = std::max<int64_t>(1, elapseMs);
    for (TIMER& t : Q().timers) {
        // Setting an armed timer again restarts it with the new period instead of adding a second
        // one.
        if (t.hwnd == hwnd && t.id == id) {
            t.period = period;
            t.due = NowMs() + period;
            return id ? id : 1;
        }
    }
    Q().timers.push_back(TIMER{hwnd, id, period, NowMs() + period});
    WakeLoop();
    return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    auto& t = Q().timers;
    auto it = std::find_if(t.begin(), t.end(), [&](const TIMER& x) { return x.hwnd == hwnd && x.id == id; });
    if (it == t.end())
        return FALSE;
    t.erase(it);
    return TRUE;
}

namespace layer_test {

// Drops all pending work and timers, empties the test log and failures, and puts the clock back to
// 0. on chooses between test mode and the real clock.
void ResetQueueState(bool on)
{
    auto& q = Q();
    q.posted.clear();
    {
        std::lock_guard<std::mutex> hold(F().lock);
        F().posted.clear();
    }
    q.input.clear();
    q.notifications.clear();
    q.peeked.reset();
    q.quit_pending = false;
    q.quit_code = 0;
    q.timers.clear();
    auto& t = T();
    t.on = on;
    t.clock_ms = 0;
    t.failures.clear();
    t.log.clear();
    t.idle_hook = nullptr;
}

std::vector<std::string> Failures() { return T().failures; }
void ClearFailures() { T().failures.clear(); }

bool PumpOne()
{
    MSG m;
    if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        return false;
    // Quit is noted for the test instead of being dispatched, and still counts as a message, so
    // Pump carries on with what is left.
    if (m.message == WM_QUIT) {
        QuitSeen() = true;
        QuitCode() = static_cast<int>(m.wParam);
        return true;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
    return true;
}

void Pump()
{
    // A bound keeps a window that never validates itself from hanging the test.
    for (int i = 0; i < 100000 && PumpOne(); ++i) {
    }
}

bool& QuitSeen()
{
    static bool seen = false;
    return seen;
}

int& QuitCode()
{
    static int code = 0;
    return code;
}

// Moves the clock from one deadline to the next, so each timer runs at its own time. From 0 with a
// 10 ms timer, Advance(25) stops at 10 and 20, then ends at 25.
void Advance(int ms)
{
    int64_t target = T().clock_ms + std::max(0, ms);
    Pump();
    for (;;) {
        int64_t next = -1;
        for (const TIMER& t : Q().timers)
            if (t.due <= target && (next < 0 || t.due < next))
                next = t.due;
        int64_t repeat = ScrollRepeatDeadline();
        if (repeat >= 0 && repeat <= target && (next < 0 || repeat < next))
            next = repeat;
        if (next < 0)
            break;
        // A deadline already in the past must not turn the clock back.
        T().clock_ms = std::max(T().clock_ms, next);
        Pump();
    }
    T().clock_ms = target;
    Pump();
}

int64_t Now() { return T().clock_ms; }

std::vector<LOGGED_MESSAGE> MessageLog(HWND hwnd)
{
    std::vector<LOGGED_MESSAGE> out;
    for (const LOGGED_MESSAGE& m : T().log)
        if (!hwnd || m.hwnd == hwnd)
            out.push_back(m);
    return out;
}

void ClearMessageLog() { T().log.clear(); }

void SetIdleHook(std::function<bool()> hook) { T().idle_hook = std::move(hook); }

}  // namespace layer_test
