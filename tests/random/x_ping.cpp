// Asks an X client whether it still handles its events: sends its windows the window-manager
// ping (_NET_WM_PING) and waits for the client to send one back to the root window.
//
//   x_ping TIMEOUT_MS WINDOW...
//
// Exit status: 0 an answer came, 1 none within the time, 2 every window or the display is gone.
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

bool window_gone = false;

int OnError(Display*, XErrorEvent* error)
{
    if (error->error_code == BadWindow) window_gone = true;
    return 0;
}

long NowMs()
{
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: x_ping TIMEOUT_MS WINDOW...\n");
        return 2;
    }
    const long timeout = std::strtol(argv[1], nullptr, 10);
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    XSetErrorHandler(OnError);
    const Window root = DefaultRootWindow(display);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    // Clients send the answer to the root window for those who listen to its structure (Qt) or
    // its substructure (the usual form); any client may listen to either.
    XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);

    // A stamp of our own tells our answer from anyone else's.
    const long stamp = NowMs() & 0x7fffffff;
    // Not every window of a client takes part (a window without the protocol never answers), so
    // each is asked and any answer counts.
    int sent = 0;
    for (int i = 2; i < argc; ++i) {
        const Window window = static_cast<Window>(std::strtoul(argv[i], nullptr, 0));
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(ping);
        event.xclient.data.l[1] = stamp;
        event.xclient.data.l[2] = static_cast<long>(window);
        window_gone = false;
        XSendEvent(display, window, False, NoEventMask, &event);
        XSync(display, False);
        if (!window_gone) ++sent;
    }
    if (sent == 0) {
        XCloseDisplay(display);
        return 2;
    }

    const long deadline = NowMs() + timeout;
    for (;;) {
        while (XPending(display)) {
            XEvent got;
            XNextEvent(display, &got);
            if (got.type == ClientMessage && got.xclient.message_type == protocols &&
                static_cast<Atom>(got.xclient.data.l[0]) == ping && got.xclient.data.l[1] == stamp) {
                XCloseDisplay(display);
                return 0;
            }
        }
        const long left = deadline - NowMs();
        if (left <= 0) break;
        pollfd p{ConnectionNumber(display), POLLIN, 0};
        poll(&p, 1, static_cast<int>(left < 200 ? left : 200));
    }
    XCloseDisplay(display);
    return 1;
}
