// A top-level X window for the share tests: test-window TITLE CLASS RRGGBB WIDTH HEIGHT TYPE [OPACITY]
// ("-" leaves the title or class unset; TYPE normal, dialog, dock or utility). Windows of 200
// pixels height or more carry a noisy strip at the bottom, so their pictures are not blank.
// Prints "ready <id>" once mapped, then serves exposures until killed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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
    Atom t = XInternAtom(dpy, typeAtom.c_str(), False);
    XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&t), 1);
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
    for (;;) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == MapNotify && !told) {
            std::printf("ready %lu\n", static_cast<unsigned long>(w));
            std::fflush(stdout);
            told = true;
        }
        if (e.type == Expose && e.xexpose.count == 0 && height >= 200) {
            for (int y = height - 40; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    seed = seed * 1103515245u + 12345u;
                    XSetForeground(dpy, gc, seed & 0xffffff);
                    XDrawPoint(dpy, w, gc, x, y);
                }
            }
            XFlush(dpy);
        }
    }
}
