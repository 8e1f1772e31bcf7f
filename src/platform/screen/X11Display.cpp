#include "X11Display.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>

#include <atomic>
#include <mutex>

namespace zuv::platform::screen {

namespace {

// Errors arrive on the thread that flushes the connection, so a per-thread flag suffices.
thread_local bool t_errorSeen = false;

int recordError(Display*, XErrorEvent*)
{
    t_errorSeen = true;
    return 0;
}

// libXext keeps one process-wide list of the connections each extension has seen, added to when a
// connection first queries the extension and pruned when it closes, and not safe against two
// threads changing it at once: opening and closing connections on several threads (the share
// picker's worker beside the main thread) corrupted the heap. Opens and closes take turns.
std::mutex& lifetimeMutex()
{
    static std::mutex m;
    return m;
}

void installErrorHandlerOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { XSetErrorHandler(&recordError); });
}

}  // namespace

std::unique_ptr<X11Display> X11Display::open(const char* name)
{
    installErrorHandlerOnce();
    std::lock_guard lock(lifetimeMutex());
    Display* display = XOpenDisplay(name);
    if (!display) return nullptr;
    return std::unique_ptr<X11Display>(new X11Display(display));
}

X11Display::X11Display(Display* display) : m_display(display)
{
    int major = 0, minor = 0, event = 0, error = 0;
    Bool pixmaps = False;
    m_hasShm = XShmQueryVersion(display, &major, &minor, &pixmaps);
    m_hasComposite = XCompositeQueryExtension(display, &event, &error);
    if (m_hasComposite) {
        major = 0;
        minor = 2;
        m_hasComposite = XCompositeQueryVersion(display, &major, &minor) && (major > 0 || minor >= 2);
    }
    m_hasXFixes = XFixesQueryExtension(display, &event, &error);
    m_hasRandr = XRRQueryExtension(display, &event, &error);
}

X11Display::~X11Display()
{
    std::lock_guard lock(lifetimeMutex());
    XCloseDisplay(m_display);
}

unsigned long X11Display::rootWindow() const { return DefaultRootWindow(m_display); }

bool X11Display::syncAndCheckError()
{
    XSync(m_display, False);
    bool seen = t_errorSeen;
    t_errorSeen = false;
    return seen;
}

}  // namespace zuv::platform::screen
