/*
 * Tells whether a compositing manager runs on the default X11 screen and reports when that
 * changes. The factory hands a private Display connection to the probe, which asks for the owner
 * of the screen's selection. Following subscribes to owner changes through XFixes and wakes on the
 * connection's socket; a wake empties the queue and ends in at most one callback.
 */
#include "CompositorWatch.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <string>

// Last: Xlib defines names the Qt headers use.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace zuv::platform {
namespace {

// A connection of its own, so the selection events reach us and not Qt's event queue.
class X11CompositorProbe : public CompositorProbe {
public:
    explicit X11CompositorProbe(Display* display) : m_display(display)
    {
        const int screen = DefaultScreen(m_display);
        // Each screen has its own selection: screen 0 gives "_NET_WM_CM_S0".
        const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
        m_selection = XInternAtom(m_display, name.c_str(), False);
        m_root = RootWindow(m_display, screen);
        int error = 0;
        // The server assigns the extension's first event number at run time; drain() adds
        // XFixesSelectionNotify to it.
        m_hasFixes = XFixesQueryExtension(m_display, &m_fixesEvent, &error);
    }
    ~X11CompositorProbe() override
    {
        // The notifier watches the connection's descriptor, so it must go before XCloseDisplay()
        // closes that.
        m_notifier.reset();
        XCloseDisplay(m_display);
    }

    bool running() override { return XGetSelectionOwner(m_display, m_selection) != None; }

    void follow(std::function<void(bool)> changed) override
    {
        // Without XFixes the callback is never called; running() still answers when asked.
        if (!m_hasFixes) return;
        m_changed = std::move(changed);
        // The last two masks catch a manager that exits or crashes without handing the selection
        // over.
        XFixesSelectSelectionInput(m_display, m_root, m_selection,
                                   XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
        // Xlib buffers requests: unflushed, the subscription could wait there while the notifier
        // waits for its events.
        XFlush(m_display);
        m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(m_display), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { drain(); });
    }

private:
    void drain()
    {
        bool selectionChanged = false;
        // Emptied whole, since events already read into Xlib's queue do not make the socket
        // readable again.
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == m_fixesEvent + XFixesSelectionNotify) selectionChanged = true;
        }
        // The owner is asked again: the event may be older than the state.
        if (selectionChanged && m_changed) m_changed(running());
    }

    Display* m_display;
    Atom m_selection = None;
    Window m_root = None;
    bool m_hasFixes = false;
    int m_fixesEvent = 0;
    std::function<void(bool)> m_changed;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace

std::unique_ptr<CompositorProbe> makeX11CompositorProbe()
{
    // An X display can also be reachable under another platform plugin, as XWayland is in a
    // Wayland session.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    return std::make_unique<X11CompositorProbe>(display);
}

}  // namespace zuv::platform
