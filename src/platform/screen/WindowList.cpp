#include "WindowList.h"

#include "X11Display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace zuv::platform::screen {

namespace {

std::string windowTitle(Display* dpy, Window window)
{
    Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(dpy, window, netName, 0, 1024, False, utf8, &type, &format, &count, &remaining, &data) ==
            Success &&
        data && format == 8) {
        title.assign(reinterpret_cast<char*>(data), count);
    }
    if (data) XFree(data);
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(dpy, window, &name) && name) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

}  // namespace

std::vector<WindowInfo> listWindows(X11Display& x11)
{
    Display* dpy = x11.display();
    Atom clientList = XInternAtom(dpy, "_NET_CLIENT_LIST", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<WindowInfo> windows;
    if (XGetWindowProperty(dpy, x11.rootWindow(), clientList, 0, 4096, False, XA_WINDOW, &type, &format, &count,
                           &remaining, &data) == Success &&
        data && format == 32) {
        auto* ids = reinterpret_cast<unsigned long*>(data);  // format 32 arrives as longs
        for (unsigned long i = 0; i < count; ++i) windows.push_back({ids[i], windowTitle(dpy, ids[i])});
    }
    if (data) XFree(data);
    x11.syncAndCheckError();
    return windows;
}

std::optional<WindowGeometry> windowGeometry(X11Display& x11, std::uint64_t id)
{
    Display* dpy = x11.display();
    XWindowAttributes attrs{};
    x11.syncAndCheckError();
    Status ok = XGetWindowAttributes(dpy, Window(id), &attrs);
    if (x11.syncAndCheckError() || !ok) return std::nullopt;
    WindowGeometry geometry;
    Window child = None;
    if (!XTranslateCoordinates(dpy, Window(id), x11.rootWindow(), 0, 0, &geometry.x, &geometry.y, &child) ||
        x11.syncAndCheckError())
        return std::nullopt;
    geometry.width = attrs.width;
    geometry.height = attrs.height;
    geometry.border = attrs.border_width;
    geometry.viewable = attrs.map_state == IsViewable;
    return geometry;
}

}  // namespace zuv::platform::screen
