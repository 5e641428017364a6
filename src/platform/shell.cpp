// Shell services: dropped files from Qt drops, opening documents, the program's path and the
// current directory.
#include "platform/shellapi.h"
#include "platform/winbase.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QStandardPaths>
#include <QUrl>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <set>

#include "platform/controls_internal.h"
#include "platform/controls_test_hooks.h"
#include "platform/top_host.h"
#include "platform/window_internal.h"

namespace layer {
namespace {

// One finished drop, waiting for the program to query it. The point is in client coordinates of
// the window that received the message.
struct DROP {
    std::vector<std::string> paths;
    POINT point;
    bool in_client = false;
};

// State shared by the drop filters, the Win32 calls and the test hooks. Drops are keyed by the
// number handed out as HDROP; requests holds the ShellExecuteA calls made in test mode, and a
// non-empty program_path overrides the real one.
struct SHELL_STATE {
    std::set<HWND> accepting;
    std::map<uintptr_t, DROP> drops;
    std::vector<layer_test::SHELL_REQUEST> requests;
    std::string program_path;
    bool can_open = true;
};

SHELL_STATE& S()
{
    static SHELL_STATE s;
    return s;
}

// Drop handles count up and are never reused.
uintptr_t g_next_drop = 0x7d000000u;

// The handle counter keeps running, so a drop handle from before the reset cannot match a later
// drop. Installed filters stay too, but with accepting empty they find no target.
void ResetShellState()
{
    S().accepting.clear();
    S().drops.clear();
    S().requests.clear();
    S().program_path.clear();
    S().can_open = true;
}

// How long an opener is given to say that it found no program; one still running after that has
// started one (some run the program in the foreground and end only with it).
constexpr int OPENER_VERDICT_MS = 1500;

// Openers that were still running when ShellExecuteA returned; reaped when they end.
std::vector<pid_t>& RunningOpeners()
{
    static std::vector<pid_t> running;
    return running;
}

void ReapOpeners()
{
    auto& running = RunningOpeners();
    // With WNOHANG, waitpid returns 0 only for a child still running. A child that ended, or one
    // that can no longer be waited for, leaves the list.
    running.erase(std::remove_if(running.begin(), running.end(),
                                 [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
                  running.end());
}

// Opens path with the desktop's opener (xdg-open), which knows the desktop's programs and the
// user's choices. True when it found a program; without xdg-open, Qt's own opener decides.
bool OpenWithDesktop(const QString& path)
{
    ReapOpeners();
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    const std::string program = opener.toStdString();
    const std::string argument = path.toStdString();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Its complaints are no business of the terminal the program was started from.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The path is passed as one argument with no shell in between, so spaces and quotes in it need
    // no escaping.
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    // Asks every 20 ms, at most 75 times, and so blocks the caller for about 1.5 seconds when the
    // opener keeps running.
    for (int waited = 0; waited < OPENER_VERDICT_MS; waited += 20) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        // Only a normal exit with status 0 counts as opened; an opener ended by a signal does not.
        if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        // The child's status cannot be had, for instance because it was collected elsewhere, so
        // there is no verdict of failure to report.
        if (done < 0) return true;
        usleep(20 * 1000);
    }
    // Kept so that a later OpenWithDesktop call can collect it; otherwise it would remain a zombie
    // once it ends.
    RunningOpeners().push_back(pid);
    return true;
}

bool Accepts(WND* w) { return w && S().accepting.count(w->handle) && !w->destroying; }

// The window that takes a drop at a window point of a top-level window: the deepest window there
// that accepts files itself, or the nearest of its ancestors that does.
WND* DropTarget(WND* top, POINT screen)
{
    // First walks down to the deepest visible window under the point without asking who accepts,
    // then climbs through the parents. A child that does not accept therefore passes the drop to
    // its ancestors, never to a sibling it covers.
    WND* w = top;
    for (;;) {
        POINT c = ClientScreenOrigin(w);
        RECT cr = ClientRectInWindow(w);
        POINT pc{screen.x - c.x, screen.y - c.y};
        // Over the window's frame rather than its client area no child can be hit, so the search
        // stops at this window.
        if (pc.x < 0 || pc.y < 0 || pc.x >= cr.right - cr.left || pc.y >= cr.bottom - cr.top)
            break;
        WND* hit = nullptr;
        // Children are tried from the end of the list, so where siblings overlap the later one
        // wins.
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
            WND* k = *it;
            if (k->visible && pc.x >= k->x && pc.x < k->x + k->w && pc.y >= k->y && pc.y < k->y + k->h) {
                hit = k;
                break;
            }
        }
        if (!hit)
            break;
        w = hit;
    }
    for (; w; w = w->parent)
        if (Accepts(w))
            return w;
    return nullptr;
}

// Keeps just the URLs that name local files, as UTF-8 paths. A drag of web links alone gives an
// empty list, which the filter treats as nothing to drop.
std::vector<std::string> LocalFiles(const QMimeData* data)
{
    std::vector<std::string> out;
    if (!data || !data->hasUrls())
        return out;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            out.push_back(url.toLocalFile().toUtf8().toStdString());
    return out;
}

// Watches a top-level window's Qt drops for the windows of its tree that accept files.
class DROP_FILTER : public QObject {
public:
    // Holds the handle and looks the window up for each event, so an event arriving after the
    // window is gone finds no target.
    explicit DROP_FILTER(HWND top) : top_(top) {}
    // Returning true for the drag and drop events keeps them from the host widget; other events
    // pass through untouched.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Qt derives QDragMoveEvent from QDropEvent and QDragEnterEvent from QDragMoveEvent,
            // so one cast serves both. The target is worked out again on every move, as the
            // pointer may cross into a window that does not accept.
            auto* e = static_cast<QDropEvent*>(event);
            if (Target(e))
                e->acceptProposedAction();
            else
                e->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            WND* target = Target(e);
            std::vector<std::string> files = LocalFiles(e->mimeData());
            if (!target || files.empty()) {
                e->ignore();
                return true;
            }
            POINT screen = ScreenPoint(e);
            DROP drop;
            drop.paths = std::move(files);
            drop.point = screen;
            ScreenToClient(target->handle, &drop.point);
            RECT c;
            GetClientRect(target->handle, &c);
            // False when the drop landed on the target's own frame, such as a scroll bar;
            // DragQueryPoint reports this to the program.
            drop.in_client = PtInRect(&c, drop.point) != FALSE;
            uintptr_t h = g_next_drop++;
            // Stored before the message is posted, because the handler runs later, when the Qt
            // event and its data are gone. The entry lives until DragFinish or a test reset.
            S().drops[h] = std::move(drop);
            PostMessageA(target->handle, WM_DROPFILES, WPARAM(h), 0);
            e->acceptProposedAction();
            return true;
        }
        default:
            return false;
        }
    }

private:
    // Qt gives the position relative to the host: with the window at (200, 100), a pointer at (30,
    // 40) is screen point (230, 140).
    POINT ScreenPoint(QDropEvent* e) const
    {
        WND* top = FromHandle(top_);
        QPoint p = e->position().toPoint();
        POINT o = top ? WindowScreenOrigin(top) : POINT{};
        return POINT{o.x + p.x(), o.y + p.y()};
    }
    WND* Target(QDropEvent* e) const
    {
        WND* top = FromHandle(top_);
        if (!top || LocalFiles(e->mimeData()).empty())
            return nullptr;
        return DropTarget(top, ScreenPoint(e));
    }
    HWND top_;
};

std::map<HWND, DROP_FILTER*>& Filters()
{
    static std::map<HWND, DROP_FILTER*> filters;
    return filters;
}

void EnsureDropFilter(WND* w)
{
    WND* top = TopLevelOf(w);
    if (!top || !top->host)
        return;
    // One filter serves the whole window tree, so a call for another child of the same top-level
    // window adds nothing.
    auto it = Filters().find(top->handle);
    if (it != Filters().end())
        return;
    auto* f = new DROP_FILTER(top->handle);
    f->setParent(top->host);  // goes with the Qt window
    top->host->setAcceptDrops(true);
    top->host->installEventFilter(f);
    Filters()[top->handle] = f;
}

std::string RealProgramPath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath().toUtf8().toStdString();
    // Before there is a Qt application object, the path comes from the /proc link. readlink writes
    // no terminator, so the string is built from the returned length.
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

}  // namespace
}  // namespace layer

using namespace layer;

void DragAcceptFiles(HWND hwnd, BOOL accept)
{
    WND* w = FromHandle(hwnd);
    if (!w)
        return;
    static bool registered = false;
    // Registers the reset once from here. ShellExecuteA and the test setters have flags of their
    // own; running the reset twice leaves the same state as once.
    if (!registered) {
        registered = true;
        AddTestModeReset(&ResetShellState);
    }
    if (!accept) {
        // Only the handle is removed. The filter stays installed and keeps serving other accepting
        // windows of the tree.
        S().accepting.erase(hwnd);
        return;
    }
    S().accepting.insert(hwnd);
    EnsureDropFilter(w);
}

// Does three jobs: DRAG_QUERY_COUNT asks for the number of files, a null buffer for the length of
// one path, and otherwise the path is copied. Lengths leave out the terminator, so a path of 10
// bytes returns 10 but needs a capacity of 11.
UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT capacity)
{
    auto it = S().drops.find(reinterpret_cast<uintptr_t>(drop));
    if (it == S().drops.end())
        return 0;
    const std::vector<std::string>& paths = it->second.paths;
    if (index == DRAG_QUERY_COUNT)
        return UINT(paths.size());
    if (index >= paths.size())
        return 0;
    const std::string& p = paths[index];
    if (!buffer)
        return UINT(p.size());
    if (capacity == 0)
        return 0;
    // A cut path would name another file: refuse it whole instead.
    if (p.size() + 1 > capacity) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, p.c_str(), p.size() + 1);
    return UINT(p.size());
}

// FALSE can mean an unknown handle or a drop outside the client area; in the second case the point
// is still written.
BOOL DragQueryPoint(HDROP drop, POINT* point)
{
    auto it = S().drops.find(reinterpret_cast<uintptr_t>(drop));
    if (it == S().drops.end() || !point)
        return FALSE;
    *point = it->second.point;
    return it->second.in_client ? TRUE : FALSE;
}

// Frees the stored paths; later queries with this handle find nothing.
void DragFinish(HDROP drop) { S().drops.erase(reinterpret_cast<uintptr_t>(drop)); }

HINSTANCE ShellExecuteA(HWND owner, const char* verb, const char* file, const char* parameters,
                        const char* directory, int show)
{
    auto result = [](uintptr_t v) { return reinterpret_cast<HINSTANCE>(v); };
    std::string v = verb ? verb : "";
    // Recorded before any check, so a test also sees the requests that are refused below.
    if (TestMode()) {
        layer_test::SHELL_REQUEST r;
        r.owner = owner;
        r.verb = v;
        r.file = file ? file : "";
        r.parameters = parameters ? parameters : "";
        r.directory = directory ? directory : "";
        r.show = show;
        static bool registered = false;
        if (!registered) {
            registered = true;
            AddTestModeReset(&ResetShellState);
        }
        S().requests.push_back(r);
    }
    // An empty or null verb counts as "open". By the Win32 convention a result above 32 means
    // success, so callers compare with 32 rather than with an exact value.
    if (!file || !*file || (!v.empty() && v != "open"))
        return result(31);
    QString path = QString::fromUtf8(file);
    if (!QFileInfo::exists(path))
        return result(2);
    // Test mode answers here, after the same checks as a real call, and starts no program.
    if (TestMode())
        return result(S().can_open ? 42 : SE_ERR_NOASSOC);
    if (!ApplicationReady())
        return result(SE_ERR_NOASSOC);
    return result(OpenWithDesktop(path) ? 42 : SE_ERR_NOASSOC);
}

DWORD GetModuleFileNameA(HINSTANCE, char* buffer, DWORD capacity)
{
    if (!buffer || capacity == 0)
        return 0;
    std::string p = S().program_path.empty() ? RealProgramPath() : S().program_path;
    // A path that does not fit is refused whole, with an empty string and 0, instead of being cut.
    if (p.empty() || p.size() + 1 > capacity) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, p.c_str(), p.size() + 1);
    return DWORD(p.size());
}

DWORD GetCurrentDirectoryA(DWORD capacity, char* buffer)
{
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here))
        return 0;
    size_t n = std::strlen(here);
    // When the buffer is missing or too small the result counts the terminator; on success it does
    // not. For "/home", capacity 5 returns 6 and copies nothing, while capacity 6 copies it and
    // returns 5.
    if (!buffer || n + 1 > capacity)
        return DWORD(n + 1);
    std::memcpy(buffer, here, n + 1);
    return DWORD(n);
}

BOOL SetCurrentDirectoryA(const char* path)
{
    return (path && *path && chdir(path) == 0) ? TRUE : FALSE;
}

namespace layer_test {

// Sends real Qt drag events to the host, so the drop takes the same way through DROP_FILTER as a
// user's. The point is in client coordinates of hwnd, but the receiver is whichever window
// DropTarget finds there. True means WM_DROPFILES was posted, not that it was handled.
bool DropFiles(HWND hwnd, const std::vector<std::string>& paths, POINT point)
{
    WND* w = FromHandle(hwnd);
    WND* top = TopLevelOf(w);
    if (!w || !top || !top->host)
        return false;
    POINT screen = point;
    ClientToScreen(hwnd, &screen);
    POINT o = WindowScreenOrigin(top);
    // The reverse of DROP_FILTER::ScreenPoint, which adds the window's origin again.
    QPointF local(screen.x - o.x, screen.y - o.y);
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& p : paths)
        urls.push_back(QUrl::fromLocalFile(QString::fromUtf8(p.c_str())));
    data.setUrls(urls);
    QDragEnterEvent enter(local.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(top->host, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(local, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(top->host, &drop);
    return drop.isAccepted();
}

std::vector<SHELL_REQUEST> ShellRequests() { return S().requests; }

// Affects just the answer ShellExecuteA gives in test mode for a file that exists.
void SetShellCanOpen(bool can_open)
{
    static bool registered = false;
    if (!registered) {
        registered = true;
        AddTestModeReset(&ResetShellState);
    }
    S().can_open = can_open;
}

void SetProgramPath(const std::string& path)
{
    static bool registered = false;
    if (!registered) {
        registered = true;
        AddTestModeReset(&ResetShellState);
    }
    S().program_path = path;
}

std::string TooltipText(HWND toolbar, int index)
{
    HWND tip = reinterpret_cast<HWND>(SendMessageA(toolbar, TB_GETTOOLTIPS, 0, 0));
    // The button's index serves as the tool id within the toolbar's tooltip window.
    return TooltipToolText(tip, toolbar, UINT_PTR(index));
}

std::string ShownTooltip(HWND toolbar)
{
    HWND tip = reinterpret_cast<HWND>(SendMessageA(toolbar, TB_GETTOOLTIPS, 0, 0));
    return TooltipShownText(tip);
}

std::string StatusText(HWND status) { return StatusTextOf(status ? status : LastStatusWindow()); }

}  // namespace layer_test
