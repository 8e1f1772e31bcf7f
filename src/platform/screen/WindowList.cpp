/*
 * Reads what window managers and programs publish as X properties and turns it into plain structs.
 * Window ids come from lists on the root window; titles, classes, types and icons are then asked
 * window by window. A window can vanish between two requests, and the resulting X error is merely
 * recorded in a flag. The functions offered to callers therefore use syncAndCheckError, which
 * reports and clears that flag, so that one query's error is not blamed on the next. Memory handed
 * out by Xlib is copied and then released with XFree.
 */
#include "WindowList.h"

#include "X11Display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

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
    // The length counts 32-bit units, so at most 4096 bytes of title are read. A missing property,
    // or one of another type, yields no bytes and leaves the title to the WM_NAME fallback below.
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

namespace {

// The ids of the windows the window manager manages (_NET_CLIENT_LIST).
std::vector<unsigned long> managedWindows(X11Display& x11)
{
    Display* dpy = x11.display();
    Atom clientList = XInternAtom(dpy, "_NET_CLIENT_LIST", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> ids;
    // Here one unit of length is one window, so up to 4096 ids are read. Without a window manager
    // that sets the property the list is empty.
    if (XGetWindowProperty(dpy, x11.rootWindow(), clientList, 0, 4096, False, XA_WINDOW, &type, &format, &count,
                           &remaining, &data) == Success &&
        data && format == 32) {
        auto* items = reinterpret_cast<unsigned long*>(data);  // format 32 arrives as longs
        ids.assign(items, items + count);
    }
    if (data) XFree(data);
    x11.syncAndCheckError();
    return ids;
}

}  // namespace

std::vector<WindowInfo> listWindows(X11Display& x11)
{
    std::vector<WindowInfo> windows;
    // A window that vanished after the list was read stays in the result with an empty title,
    // unlike in listStackedWindows, which checks the geometry first.
    for (unsigned long id : managedWindows(x11)) windows.push_back({id, windowTitle(x11.display(), id)});
    x11.syncAndCheckError();
    return windows;
}

std::optional<WindowGeometry> windowGeometry(X11Display& x11, std::uint64_t id)
{
    Display* dpy = x11.display();
    XWindowAttributes attrs{};
    // Clears errors left by earlier requests, so that the check after XGetWindowAttributes speaks
    // for this window alone.
    x11.syncAndCheckError();
    Status ok = XGetWindowAttributes(dpy, Window(id), &attrs);
    if (x11.syncAndCheckError() || !ok) return std::nullopt;
    WindowGeometry geometry;
    Window child = None;
    // The x and y in the attributes are relative to the parent, which may be the window manager's
    // frame. Translating the window's own 0,0 gives root coordinates whatever lies between.
    if (!XTranslateCoordinates(dpy, Window(id), x11.rootWindow(), 0, 0, &geometry.x, &geometry.y, &child) ||
        x11.syncAndCheckError())
        return std::nullopt;
    geometry.width = attrs.width;
    geometry.height = attrs.height;
    geometry.border = attrs.border_width;
    geometry.viewable = attrs.map_state == IsViewable;
    return geometry;
}

std::uint64_t topLevelOf(X11Display& x11, std::uint64_t window)
{
    const std::vector<unsigned long> managed = managedWindows(x11);
    Display* dpy = x11.display();
    // Up the tree to the root; a window manager's frame lies between the top-level and the root.
    for (Window w = Window(window); w != None && w != x11.rootWindow();) {
        // With window 30 inside managed window 20 inside frame 10, the first round finds no match
        // for 30 and climbs, the second returns 20. Starting from frame 10 the climb reaches the
        // root and the answer is 0.
        for (unsigned long id : managed)
            if (id == w) return id;
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        // An old error still pending here would make the check after XQueryTree give up on a
        // window that exists.
        x11.syncAndCheckError();
        const Status ok = XQueryTree(dpy, w, &root, &parent, &children, &count);
        if (children) XFree(children);
        if (x11.syncAndCheckError() || !ok) return 0;
        w = parent;
    }
    return 0;
}

}  // namespace zuv::platform::screen

namespace zuv::platform::screen {

namespace {

// One property as 32-bit items (which Xlib hands over as longs).
std::vector<unsigned long> cardinals(Display* dpy, Window window, const char* name, Atom type, long max = 4096)
{
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    // A missing property, another type or format and a failed request all give an empty vector,
    // which callers read as "not set". X errors stay pending for the caller to clear.
    if (XGetWindowProperty(dpy, window, XInternAtom(dpy, name, False), 0, max, False, type, &actual, &format, &count,
                           &remaining, &data) == Success &&
        data && format == 32) {
        auto* items = reinterpret_cast<unsigned long*>(data);
        out.assign(items, items + count);
    }
    if (data) XFree(data);
    return out;
}

// Empty for an unknown pid or a process that has ended. Linux cuts the name in comm at 15
// characters and ends it with a newline, which is stripped here.
std::string processName(int pid)
{
    if (pid <= 0) return {};
    std::string name;
    if (FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/comm").c_str(), "r")) {
        char buf[256] = {};
        if (std::fgets(buf, sizeof buf, f)) name = buf;
        std::fclose(f);
    }
    while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
    return name;
}

}  // namespace

std::vector<StackedWindow> listStackedWindows(X11Display& x11)
{
    Display* dpy = x11.display();
    const Window root = x11.rootWindow();
    const auto stacking = cardinals(dpy, root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    const auto desktop = cardinals(dpy, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    const Atom normal = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_NORMAL", False);
    const Atom dialog = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    const Atom kdeOverride = XInternAtom(dpy, "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", False);
    std::vector<StackedWindow> out;
    // The property lists bottom to top.
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
        const Window w = Window(*it);
        const auto geometry = windowGeometry(x11, w);
        // This has to come before the property reads: a vanished window's properties all read as
        // empty, which below would count as a normal window on the current desktop.
        if (!geometry) continue;
        StackedWindow s;
        s.id = w;
        s.title = windowTitle(dpy, w);
        const auto pid = cardinals(dpy, w, "_NET_WM_PID", XA_CARDINAL, 1);
        s.pid = pid.empty() ? 0 : int(pid[0]);
        XClassHint hint{};
        if (XGetClassHint(dpy, w, &hint)) {
            if (hint.res_class) s.ownerName = hint.res_class;
            // Xlib allocates both strings, so both are freed although only the class is used.
            if (hint.res_name) XFree(hint.res_name);
            if (hint.res_class) XFree(hint.res_class);
        }
        // Relies on s.pid having been set above.
        if (s.ownerName.empty()) s.ownerName = processName(s.pid);
        s.x = geometry->x;
        s.y = geometry->y;
        s.width = geometry->width;
        s.height = geometry->height;
        const auto types = cardinals(dpy, w, "_NET_WM_WINDOW_TYPE", XA_ATOM, 16);
        // A frameless Qt window names KDE's override type before its real one.
        auto type = types.begin();
        while (type != types.end() && *type == kdeOverride) ++type;
        // The types are listed by preference, so the first one after KDE's decides: override,
        // normal gives true, while a dock type in first place gives false. A list holding nothing
        // but the override counts as having no type.
        s.normalLayer = type == types.end() || *type == normal || *type == dialog;
        const auto opacity = cardinals(dpy, w, "_NET_WM_WINDOW_OPACITY", XA_CARDINAL, 1);
        // A window without the opacity property is opaque.
        s.visible = geometry->viewable && (opacity.empty() || opacity[0] != 0);
        const auto onDesktop = cardinals(dpy, w, "_NET_WM_DESKTOP", XA_CARDINAL, 1);
        s.onCurrentDesktop = desktop.empty() || onDesktop.empty() || onDesktop[0] == 0xFFFFFFFFul ||
                             onDesktop[0] == desktop[0];
        out.push_back(std::move(s));
    }
    x11.syncAndCheckError();
    return out;
}

bool activateWindow(X11Display& x11, std::uint64_t window)
{
    Display* dpy = x11.display();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window);
    event.xclient.message_type = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // from a pager: the user asked for it
    event.xclient.data.l[1] = CurrentTime;
    // The message goes to the root window with the substructure masks because that is where a
    // window manager listens. A true result means the X server raised no error, not that the
    // window manager complied.
    XSendEvent(dpy, x11.rootWindow(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    return !x11.syncAndCheckError();
}

std::optional<WindowIcon> windowIcon(X11Display& x11, std::uint64_t window)
{
    // Reads up to 1048576 items; a longer property is cut there, and the size check below then
    // stops at the icon that is incomplete.
    const auto data = cardinals(x11.display(), Window(window), "_NET_WM_ICON", XA_CARDINAL, 1 << 20);
    x11.syncAndCheckError();
    std::optional<WindowIcon> best;
    std::size_t at = 0;
    while (at + 2 <= data.size()) {
        const std::size_t w = data[at], h = data[at + 1];
        // Icons follow one another as width, height, then width * height pixels. The 4096 limits
        // are tested before the product, keeping it at 16777216 at most, which also fits the int
        // comparison below. A bad or cut entry ends the scan, and the best icon so far is kept.
        if (w == 0 || h == 0 || w > 4096 || h > 4096 || at + 2 + w * h > data.size()) break;
        if (!best || int(w * h) > best->width * best->height) {
            WindowIcon icon;
            icon.width = int(w);
            icon.height = int(h);
            icon.argb.reserve(w * h);
            // The cast keeps the low 32 bits, where the pixel lies even when a long has 64.
            for (std::size_t i = 0; i < w * h; ++i) icon.argb.push_back(std::uint32_t(data[at + 2 + i]));
            best = std::move(icon);
        }
        // With a 16x16 and a 32x32 icon, at goes from 0 to 258 to 1284, and the second replaces
        // the first because 1024 pixels exceed 256.
        at += 2 + w * h;
    }
    return best;
}

}  // namespace zuv::platform::screen
