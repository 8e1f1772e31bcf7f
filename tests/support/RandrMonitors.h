// RandR monitors on an X server of a test's own: one root split into several screens, as Qt sees
// them (a QScreen per monitor). Header only; link the test with xrandr.
#pragma once

#include <QRect>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace zuv::test {

// Sets (or replaces) the monitor `name` over `r`; `withOutput` gives it the root's first output and
// makes it the primary one.
inline void setMonitor(Display* d, const char* name, QRect r, bool withOutput)
{
    const Window root = DefaultRootWindow(d);
    XRRScreenResources* res = XRRGetScreenResources(d, root);
    XRRMonitorInfo* m = XRRAllocateMonitor(d, withOutput && res && res->noutput > 0 ? 1 : 0);
    m->name = XInternAtom(d, name, False);
    m->primary = withOutput;
    m->x = r.x();
    m->y = r.y();
    m->width = r.width();
    m->height = r.height();
    m->mwidth = r.width() / 4;
    m->mheight = r.height() / 4;
    if (m->noutput) m->outputs[0] = res->outputs[0];
    XRRSetMonitor(d, root, m);
    XSync(d, False);
    XRRFreeMonitors(m);
    if (res) XRRFreeScreenResources(res);
}

inline void removeMonitor(Display* d, const char* name)
{
    XRRDeleteMonitor(d, DefaultRootWindow(d), XInternAtom(d, name, False));
    XSync(d, False);
}

}  // namespace zuv::test
