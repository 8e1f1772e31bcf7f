// A top-level X window for the share tests: test-window TITLE CLASS RRGGBB WIDTH HEIGHT TYPE [OPACITY]
// ("-" leaves the title or class unset; TYPE normal, dialog, dock, utility or frameless). Windows of 200
// pixels height or more carry a noisy strip at the bottom, so their pictures are not blank.
// Prints "ready <id>" once mapped, then serves exposures and these lines on stdin until killed:
// "move X Y", "size W H", "iconify", "restore", and "twin": a second window of the same process and
// class, "twin <id>" printed once it is mapped.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sys/select.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 7) return 2;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return 3;
    const std::string title = argv[1], klass = argv[2], type = argv[6];
    const unsigned long colour = std::strtoul(argv[3], nullptr, 16);
    const int width = std::atoi(argv[4]), height = std::atoi(argv[5]);
    const Window root = DefaultRootWindow(dpy);
    const Window w = XCreateSimpleWindow(dpy, root, 50, 50, unsigned(width), unsigned(height), 0, 0, colour);
    if (title != "-") {
        XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False), XInternAtom(dpy, "UTF8_STRING", False), 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(title.c_str()), int(title.size()));
        XStoreName(dpy, w, title.c_str());
    }
    if (klass != "-") {
        XClassHint hint{const_cast<char*>("test-window"), const_cast<char*>(klass.c_str())};
        XSetClassHint(dpy, w, &hint);
    }
    long pid = getpid();
    XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    std::string typeAtom = "_NET_WM_WINDOW_TYPE_" + std::string(type == "dock" ? "DOCK" : type == "utility" ? "UTILITY"
                                                                : type == "dialog" ? "DIALOG" : "NORMAL");
    // "frameless": the types Qt gives a frameless window, KDE's override first.
    Atom t[2] = {XInternAtom(dpy, "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", False), XInternAtom(dpy, typeAtom.c_str(), False)};
    const bool frameless = type == "frameless";
    XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(frameless ? t : t + 1), frameless ? 2 : 1);
    if (argc > 7) {
        long opacity = std::atol(argv[7]);
        XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_WINDOW_OPACITY", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&opacity), 1);
    }
    XSizeHints hints{};
    hints.flags = PPosition | PSize | PMinSize | PMaxSize;
    hints.x = 50;
    hints.y = 50;
    hints.width = hints.min_width = hints.max_width = width;
    hints.height = hints.min_height = hints.max_height = height;
    XSetWMNormalHints(dpy, w, &hints);
    XSelectInput(dpy, w, ExposureMask | StructureNotifyMask);
    XMapWindow(dpy, w);
    GC gc = XCreateGC(dpy, w, 0, nullptr);
    unsigned seed = 7;
    bool told = false;
    Window twin = 0;
    std::string input;
    for (;;) {
        // The lines on stdin are read before the X events queued: a stream of exposures (other
        // programs' windows mapped over this one) would hold them back, and no move be asked.
        {
            fd_set fds;
            FD_ZERO(&fds);
            FD_SET(ConnectionNumber(dpy), &fds);
            FD_SET(0, &fds);
            timeval now{};
            select(ConnectionNumber(dpy) + 1, &fds, nullptr, nullptr, XPending(dpy) ? &now : nullptr);
            if (FD_ISSET(0, &fds)) {
                char buf[256];
                const ssize_t n = read(0, buf, sizeof buf);
                if (n <= 0) return 0;
                input.append(buf, std::size_t(n));
                std::size_t at;
                while ((at = input.find('\n')) != std::string::npos) {
                    const std::string line = input.substr(0, at);
                    input.erase(0, at + 1);
                    int a = 0, b = 0;
                    if (std::sscanf(line.c_str(), "move %d %d", &a, &b) == 2) {
                        XMoveWindow(dpy, w, a, b);
                    } else if (std::sscanf(line.c_str(), "size %d %d", &a, &b) == 2) {
                        hints.width = hints.min_width = hints.max_width = a;
                        hints.height = hints.min_height = hints.max_height = b;
                        XSetWMNormalHints(dpy, w, &hints);
                        XResizeWindow(dpy, w, unsigned(a), unsigned(b));
                    } else if (line == "iconify") {
                        XIconifyWindow(dpy, w, DefaultScreen(dpy));
                    } else if (line == "restore") {
                        XMapRaised(dpy, w);
                    } else if (line == "twin" && !twin) {
                        twin = XCreateSimpleWindow(dpy, root, 80, 80, unsigned(width), unsigned(height), 0, 0, colour);
                        for (const char* name : {"WM_CLASS", "_NET_WM_PID", "_NET_WM_WINDOW_TYPE", "_NET_WM_NAME"}) {
                            const Atom atom = XInternAtom(dpy, name, False);
                            Atom type;
                            int format;
                            unsigned long count, left;
                            unsigned char* data = nullptr;
                            if (XGetWindowProperty(dpy, w, atom, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                                                   &left, &data) == Success && data) {
                                XChangeProperty(dpy, twin, atom, type, format, PropModeReplace, data, int(count));
                                XFree(data);
                            }
                        }
                        XSetWMNormalHints(dpy, twin, &hints);
                        XSelectInput(dpy, twin, StructureNotifyMask);
                        XMapWindow(dpy, twin);
                    }
                    XFlush(dpy);
                }
            }
            if (!XPending(dpy)) continue;
        }
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == MapNotify && twin && e.xmap.window == twin) {
            std::printf("twin %lu\n", static_cast<unsigned long>(twin));
            std::fflush(stdout);
        }
        if (e.type == MapNotify && !told) {
            std::printf("ready %lu\n", static_cast<unsigned long>(w));
            std::fflush(stdout);
            told = true;
        }
        if (e.type == Expose && e.xexpose.count == 0 && height >= 200) {
            // The strip in one request, not one a pixel: a loaded helper keeps up with its exposures.
            const int screen = DefaultScreen(dpy);
            XImage* strip = XCreateImage(dpy, DefaultVisual(dpy, screen), unsigned(DefaultDepth(dpy, screen)), ZPixmap,
                                         0, nullptr, unsigned(width), 40, 32, 0);
            if (strip) {
                strip->data = static_cast<char*>(std::malloc(std::size_t(strip->bytes_per_line) * 40));
                for (int y = 0; y < 40 && strip->data; ++y) {
                    for (int x = 0; x < width; ++x) {
                        seed = seed * 1103515245u + 12345u;
                        XPutPixel(strip, x, y, seed & 0xffffff);
                    }
                }
                if (strip->data) XPutImage(dpy, w, gc, strip, 0, 0, 0, height - 40, unsigned(width), 40);
                XDestroyImage(strip);
            }
            XFlush(dpy);
        }
    }
}
