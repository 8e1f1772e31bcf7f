/*
 * Drives real client programs on an X display the way a person would and checks what they show,
 * what they play and what the service holds. Desk reads windows and sends pointer and key events
 * over Xlib and XTest; PageProbe evaluates JavaScript in a client's web pages over a DevTools
 * socket; Client starts one program in a scratch home and joins the two, mapping page coordinates
 * to the screen before it clicks. Pair runs two clients, Alice and Bob, through one meeting and
 * judges steps by the service's control answers. Steps poll through waitUntil, and those returning
 * QString give an empty string for success.
 */
#include "RoadDriver.h"

#include <QRegularExpression>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>

namespace fs = std::filesystem;

namespace zuv::road {

// Evaluates `done` before the first wait and once more after the deadline, so even with ms = 0 a
// condition that already holds gives true. The time `done` itself takes is not cut short: a
// predicate that blocks for 2 s can carry the call past its limit by that much.
bool waitUntil(const std::function<bool()>& done, int ms, int everyMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() >= end) return done();
        // Delivers pending Qt events, such as a QProcess noticing that its child ended, to the
        // thread that waits. It returns early when nothing is pending, so the sleep after it is
        // what keeps the loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, everyMs);
        QThread::msleep(static_cast<unsigned long>(everyMs));
    }
    return true;
}

// ---- the X server

namespace {

// The header's type for the display is opaque here, so the methods cast it back before they call
// Xlib.
Display* dpy(void* d) { return static_cast<Display*>(d); }

// Reads a window property into a vector. A missing property, one of another type, or a window that
// is gone gives an empty vector, so callers cannot tell these apart and treat them alike. The
// length is counted in 32-bit units: 1 << 16 of them is 65536 longs or 262144 bytes, and what lies
// beyond is left out.
template <typename T>
std::vector<T> property(Display* d, Window w, const char* name, Atom type)
{
    std::vector<T> out;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1 << 16, False, type, &actual, &format, &count,
                           &after, &data) == Success && data) {
        if (format == 32) {
            const auto* longs = reinterpret_cast<const unsigned long*>(data);  // 32-bit items come as longs
            for (unsigned long i = 0; i < count; ++i) out.push_back(static_cast<T>(longs[i]));
        } else if (format == 8) {
            // Byte properties hold text here; no terminating zero is added, so callers must pass
            // the size along with the pointer.
            for (unsigned long i = 0; i < count; ++i) out.push_back(static_cast<T>(data[i]));
        }
        XFree(data);
    }
    return out;
}

// Prefers the UTF-8 name of the window manager conventions and falls back to the older WM_NAME,
// read as Latin-1. A window with neither gives an empty title.
QString windowTitle(Display* d, Window w)
{
    const auto bytes = property<char>(d, w, "_NET_WM_NAME", XInternAtom(d, "UTF8_STRING", False));
    if (!bytes.empty()) return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const auto plain = property<char>(d, w, "WM_NAME", XA_STRING);
    return QString::fromLatin1(plain.data(), static_cast<qsizetype>(plain.size()));
}

// Windows come and go while the desk is read (a dialog closes, a client ends): a request about a
// window that is gone fails that request only, instead of Xlib's default ending the process.
int ignoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

}  // namespace

// The clipboard's owner: a window on a connection of its own, answered on its own thread, so a
// client's paste is served while the test waits for something else.
class Desk::ClipboardOwner {
public:
    // Copies the bytes before any thread exists; they stay constant afterwards, so serve() can
    // read them without a lock.
    explicit ClipboardOwner(const QByteArray& utf8) : m_text(utf8) {}
    // The order matters: the thread uses the display until it is joined, so the connection is
    // closed last. The join can take about 100 ms, the longest that serve() sleeps before it looks
    // at the flag. After a failed start() there is no thread to join, but the display may still
    // need closing.
    ~ClipboardOwner()
    {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_display) XCloseDisplay(m_display);
    }
    // Claims the selection with an invisible 1x1 window and starts the serving thread last. From
    // then on that thread alone uses this connection, until the destructor has joined it. On false
    // the object must simply be destroyed, which closes what was opened.
    bool start()
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display) return false;
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        m_clipboard = XInternAtom(m_display, "CLIPBOARD", False);
        m_targets = XInternAtom(m_display, "TARGETS", False);
        m_utf8 = XInternAtom(m_display, "UTF8_STRING", False);
        m_plainUtf8 = XInternAtom(m_display, "text/plain;charset=utf-8", False);
        m_plain = XInternAtom(m_display, "text/plain", False);
        XSetSelectionOwner(m_display, m_clipboard, m_window, CurrentTime);
        // Reading the owner back is a round trip to the server, so the claim has been processed by
        // then, and a refused claim shows as another window or none.
        if (XGetSelectionOwner(m_display, m_clipboard) != m_window) return false;
        XFlush(m_display);
        m_thread = std::thread([this] { serve(); });
        return true;
    }

private:
    // Runs on the thread. It ends when the owner is destroyed or when another client takes the
    // clipboard; in the second case the object stays, idle, until the desk drops it.
    void serve()
    {
        pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
        while (!m_stop) {
            // XPending looks at events Xlib has already read from the socket as well. Polling the
            // descriptor alone could sleep while a request sits in that queue.
            if (!XPending(m_display)) {
                poll(&fd, 1, 100);  // wakes to see whether the desk goes
                continue;
            }
            XEvent e;
            XNextEvent(m_display, &e);
            if (e.type == SelectionClear) return;  // another owner took it
            if (e.type == SelectionRequest) answer(e.xselectionrequest);
        }
    }
    // Follows the selection protocol: the data goes into a property on the requestor's window
    // first, then a SelectionNotify tells it to read there. With the two reversed, the requestor
    // could read a property that is not yet written.
    void answer(const XSelectionRequestEvent& r)
    {
        XSelectionEvent n{};
        n.type = SelectionNotify;
        n.display = r.display;
        n.requestor = r.requestor;
        n.selection = r.selection;
        n.target = r.target;
        n.time = r.time;
        // Old clients may send no property; the convention is then to use the target's atom as the
        // property's name.
        n.property = r.property != None ? r.property : r.target;
        if (r.target == m_targets) {
            // A format of 32 means an array of longs to Xlib, and Atom is an unsigned long, so the
            // array can be passed as it stands.
            const Atom offered[] = {m_targets, m_utf8, m_plainUtf8, m_plain, XA_STRING};
            XChangeProperty(m_display, r.requestor, n.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), std::size(offered));
        } else if (r.target == m_utf8 || r.target == m_plainUtf8 || r.target == m_plain || r.target == XA_STRING) {
            XChangeProperty(m_display, r.requestor, n.property, r.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(m_text.constData()), int(m_text.size()));
        } else {
            // An event without a property tells the requestor that this target cannot be
            // delivered, so it does not wait for data.
            n.property = None;
        }
        XSendEvent(m_display, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&n));
        XFlush(m_display);
    }

    // Written once in the constructor and shared with the thread without a lock, which works
    // because it is const.
    const QByteArray m_text;
    Display* m_display = nullptr;
    ::Window m_window = 0;
    Atom m_clipboard = 0, m_targets = 0, m_utf8 = 0, m_plainUtf8 = 0, m_plain = 0;
    // Set by the thread that destroys the object and read by serve(), hence atomic.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Without an X server the display stays null, and the windowsOf, stackedAbove and activeWindow
// queries then answer with nothing. Xlib keeps one error handler for the process, so the one
// installed here also covers the clipboard's connection.
Desk::Desk() : m_display(XOpenDisplay(nullptr))
{
    if (m_display) XSetErrorHandler(ignoreXErrors);
}

// Dropping the clipboard closes its window's connection, and the X server then forgets the
// selection: the text cannot be pasted once the desk is gone.
Desk::~Desk()
{
    m_clipboard.reset();
    if (m_display) XCloseDisplay(dpy(m_display));
}

// The previous owner goes before the new one claims the selection. If the new one cannot start,
// the desk therefore holds no text at all, not the old one.
bool Desk::holdClipboard(const QString& text)
{
    m_clipboard.reset();
    auto owner = std::make_unique<ClipboardOwner>(text.toUtf8());
    if (!owner->start()) return false;
    m_clipboard = std::move(owner);
    return true;
}

// Lists the viewable top-level windows whose _NET_WM_PID names this process. The window manager's
// client list runs from the oldest window to the newest, while the fallback list follows the
// stacking order, so callers should not lean on positions. A pid of 0 or less gives an empty list,
// which lets callers pass the pid of a client that is not up.
std::vector<Desk::Window> Desk::windowsOf(qint64 pid) const
{
    std::vector<Window> out;
    if (!m_display || pid <= 0) return out;
    Display* d = dpy(m_display);
    const ::Window root = DefaultRootWindow(d);
    std::vector<::Window> candidates = property<::Window>(d, root, "_NET_CLIENT_LIST", XA_WINDOW);
    if (candidates.empty()) {  // no window manager: the root's children are the top levels
        ::Window r = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (XQueryTree(d, root, &r, &parent, &children, &n)) {
            candidates.assign(children, children + n);
            XFree(children);
        }
    }
    for (::Window w : candidates) {
        const auto pids = property<long>(d, w, "_NET_WM_PID", XA_CARDINAL);
        if (pids.empty() || pids.front() != pid) continue;
        XWindowAttributes a{};
        // Hidden and minimised windows drop out here. Callers use that: a home window that is
        // hidden during a meeting reads as not there.
        if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) continue;
        out.push_back({w, windowTitle(d, w), geometry(w)});
    }
    return out;
}

// Compares positions in the window manager's stacking list. With the order [A, B, C], C is above
// A, so (C, A) is true and (A, C) false. If either window is not in the list, or there is no list,
// the answer is false both ways round.
bool Desk::stackedAbove(unsigned long upper, unsigned long lower) const
{
    if (!m_display) return false;
    Display* d = dpy(m_display);
    // Bottom to top.
    const std::vector<::Window> order = property<::Window>(d, DefaultRootWindow(d), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    const auto up = std::find(order.begin(), order.end(), upper);
    const auto low = std::find(order.begin(), order.end(), lower);
    return up != order.end() && low != order.end() && up > low;
}

// Finds a process's dialog that asks whether to leave. `except` keeps out one window, such as the
// meeting window itself, even if its title matches. Without a match the returned window has id 0.
Desk::Window leaveQuestion(const Desk& desk, qint64 pid, unsigned long except)
{
    for (const Desk::Window& w : desk.windowsOf(pid))
        if (w.id != except && (w.title == QLatin1String("Leave Meeting") || w.title == QLatin1String("Leave Class")))
            return w;
    return {};
}

// Gives the window's own area in screen coordinates, without the frame a window manager draws
// around it. A window that is gone gives an empty rectangle.
QRect Desk::geometry(unsigned long window) const
{
    Display* d = dpy(m_display);
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, window, &a)) return {};
    int x = 0, y = 0;
    ::Window child = 0;
    // The attributes' own x and y are relative to the parent, which under most window managers is
    // a frame window; translating the corner (0, 0) to the root gives the place on the screen.
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    return QRect(x, y, a.width, a.height);
}

QRect Desk::screen() const
{
    return geometry(DefaultRootWindow(dpy(m_display)));
}

// Asks for a place and waits up to 5 s until the window's own corner is exactly there. A window
// manager that puts it elsewhere, for instance lower by the height of its title bar, makes this
// return false although the window did move.
bool Desk::moveTo(unsigned long window, int x, int y)
{
    Display* d = dpy(m_display);
    XMoveWindow(d, window, x, y);
    XFlush(d);
    return waitUntil([&] { return geometry(window).topLeft() == QPoint(x, y); }, 5000, 50);
}

// Asks the window manager to bring the window to the front and waits up to 5 s until it counts as
// active. Keys sent through XTest go to whatever has the focus, so typing should follow a
// successful activation.
bool Desk::activate(unsigned long window)
{
    Display* d = dpy(m_display);
    const ::Window root = DefaultRootWindow(d);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2;  // from a pager: the user asked for it
    e.xclient.data.l[1] = CurrentTime;
    // The message is about `window` but goes to the root: the window manager listens there with
    // the substructure masks.
    XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XRaiseWindow(d, window);
    XFlush(d);
    return waitUntil([&] {
        const auto active = property<::Window>(d, root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
        // A display without a window manager has no such property; the input focus decides there.
        if (!active.empty()) return active.front() == window;
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        return focus == window;
    }, 5000, 50);
}

// Asks the same two sources as activate(), once and without waiting. When nothing has the focus
// the result can be 0 or 1 (None or PointerRoot), neither of which is a real window.
unsigned long Desk::activeWindow() const
{
    if (!m_display) return 0;
    Display* d = dpy(m_display);
    const auto active = property<::Window>(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (!active.empty()) return active.front();
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    return focus;
}

// Asks the window manager for the state change and waits until the window's state list agrees. An
// absent list reads as not full screen, so with full = false a window without any state satisfies
// it at once.
bool Desk::fullScreen(unsigned long window, bool full)
{
    Display* d = dpy(m_display);
    const Atom state = XInternAtom(d, "_NET_WM_STATE", False), fullScreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = state;
    e.xclient.format = 32;
    e.xclient.data.l[0] = full ? 1 : 0;  // _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE
    e.xclient.data.l[1] = static_cast<long>(fullScreen);
    e.xclient.data.l[3] = 2;  // from a pager: the user asked for it
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(d);
    return waitUntil([&] {
        const auto states = property<Atom>(d, window, "_NET_WM_STATE", XA_ATOM);
        // The search result is compared with `full`, so the same wait serves both directions:
        // found and wanted, or not found and not wanted.
        return (std::find(states.begin(), states.end(), fullScreen) != states.end()) == full;
    }, 5000, 50);
}

// Sends the message a title bar's close button causes, so the program can ask a question first or
// refuse. It returns without waiting; callers watch for the dialog or for the window to go.
void Desk::close(unsigned long window)
{
    Display* d = dpy(m_display);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the X server hands the event to the client that created the window,
    // not to the window manager.
    XSendEvent(d, window, False, NoEventMask, &e);
    XFlush(d);
}

// Moves the real pointer, so the page or widget under it sees ordinary motion events. The last
// XTest argument is a delay in milliseconds, and CurrentTime is 0, hence no delay. The call
// returns before the client has handled the motion.
void Desk::pointerTo(int x, int y)
{
    Display* d = dpy(m_display);
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XFlush(d);
}

// Moves, presses and releases button 1 at once, on whatever window is topmost at that point.
// Activate the window first if another may cover it.
void Desk::click(int x, int y)
{
    Display* d = dpy(m_display);
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
}

// Both clicks leave without a delay, so they fall within the time a toolkit allows between the two
// halves of a double click.
void Desk::doubleClick(int x, int y)
{
    Display* d = dpy(m_display);
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    for (int i = 0; i < 2; ++i) {
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
    }
    XFlush(d);
}

// Presses at the first point, moves through the others and releases at the last. The delays are
// given to XTest rather than slept here: three points with stepMs = 20 make two moves and a
// release, 60 ms in all. A single point is a press held for stepMs; an empty path does nothing.
void Desk::drag(const std::vector<QPoint>& path, int stepMs)
{
    if (path.empty()) return;
    Display* d = dpy(m_display);
    XTestFakeMotionEvent(d, -1, path.front().x(), path.front().y(), CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    for (size_t i = 1; i < path.size(); ++i) XTestFakeMotionEvent(d, -1, path[i].x(), path[i].y(), stepMs);
    XTestFakeButtonEvent(d, 1, False, stepMs);
    XFlush(d);
}

// Positive notches scroll up and negative ones down: -3 gives three clicks of button 5. Zero moves
// the pointer and scrolls nothing.
void Desk::scroll(int x, int y, int notches)
{
    Display* d = dpy(m_display);
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    // X gives the wheel as buttons 4 (up) and 5 (down), one press per notch.
    const unsigned int button = notches > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(notches); ++i) {
        XTestFakeButtonEvent(d, button, True, CurrentTime);
        XTestFakeButtonEvent(d, button, False, CurrentTime);
    }
    XFlush(d);
}

namespace {

// The keycode and whether Shift is needed for a keysym on the server's current map.
std::pair<KeyCode, bool> keyFor(Display* d, KeySym sym)
{
    // Zero means that no key on the current layout carries the symbol; press() then does nothing.
    const KeyCode code = XKeysymToKeycode(d, sym);
    if (!code) return {0, false};
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(d, code, 1, &perCode);
    // A symbol in the key's second column needs Shift, one in the first does not. The key with the
    // columns [a, A] gives false for `a` and true for `A`. A symbol found only in a later column
    // comes back as unshifted.
    const bool shifted = map && perCode > 1 && map[0] != sym && map[1] == sym;
    if (map) XFree(map);
    return {code, shifted};
}

// Holds the modifiers around the key and lets them go in the reverse order, so none stays down for
// the next key. A symbol missing from the layout is skipped without a report, so callers check
// what arrived.
void press(Display* d, KeySym sym, bool control)
{
    const auto [code, shifted] = keyFor(d, sym);
    if (!code) return;
    const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L), ctrl = XKeysymToKeycode(d, XK_Control_L);
    if (control) XTestFakeKeyEvent(d, ctrl, True, CurrentTime);
    if (shifted) XTestFakeKeyEvent(d, shift, True, CurrentTime);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    if (shifted) XTestFakeKeyEvent(d, shift, False, CurrentTime);
    if (control) XTestFakeKeyEvent(d, ctrl, False, CurrentTime);
    XFlush(d);
}

}  // namespace

// Types into whatever window has the focus. Characters outside 0x20 to 0x7e are dropped silently:
// "é1" arrives as "1". The callers compare the field's content with the text afterwards.
void Desk::type(const QString& text)
{
    Display* d = dpy(m_display);
    for (const QChar c : text) {
        // Printable ASCII keysyms are the characters themselves.
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f) press(d, c.unicode(), false);
        // A round trip: the X server has processed this key before the next is sent.
        XSync(d, False);
        QThread::msleep(5);  // lets the client take each key in order under load
    }
}

// Takes X's own names for keys, such as "Return", "Escape" or "a"; `control` holds Ctrl around the
// key.
void Desk::key(const char* keysymName, bool control)
{
    Display* d = dpy(m_display);
    press(d, XStringToKeysym(keysymName), control);
    XSync(d, False);
}

// The test camera's ground (luma 40) as drawn.
static bool cameraGround(QRgb p)
{
    // Video luma runs from 16 to 235, so 40 is drawn as (40 - 16) * 255 / 219, about 28. The range
    // 25 to 31 allows 3 either way for scaling and colour conversion, and stays below the panes'
    // grey 34.
    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
    return std::min({r, g, b}) >= 25 && std::max({r, g, b}) <= 31;
}

// Accepts a picture in two ways: enough of the ground colour, or, when little of the ground shows,
// one upright white bar with ground on both sides. A null picture has no pixels to count and gives
// false.
bool showsTestCamera(const QImage& look)
{
    // The bar (luma 235) and the ground as drawn; the window's panes are grey 34, its dividers 211.
    auto white = [](QRgb p) { return std::min({qRed(p), qGreen(p), qBlue(p)}) > 240; };
    auto ground = cameraGround;
    int grounds = 0, all = 0;
    for (int y = 0; y < look.height(); y += 4)
        for (int x = 0; x < look.width(); x += 4, ++all) grounds += ground(look.pixel(x, y));
    // A fifth of the sampled pixels suffices. Every fourth pixel in both directions is sampled, so
    // a 100x100 picture gives 625 samples and needs 125 of the ground.
    if (all > 0 && grounds * 5 >= all) return true;
    std::vector<int> centres;
    int rows = 0;
    // Looks at every second row for white runs. `rows` counts the rows looked at, not the
    // picture's height, and the final test is measured against it.
    for (int y = 0; y < look.height(); y += 2, ++rows) {
        for (int x = 3; x < look.width() - 3; ++x) {
            // Goes on only at a run's first pixel. The margin of three columns keeps this look to
            // the left, and the one at x - 3 below, inside the picture.
            if (!white(look.pixel(x, y)) || white(look.pixel(x - 1, y))) continue;
            int end = x;
            while (end + 1 < look.width() && white(look.pixel(end + 1, y))) ++end;
            const int width = end - x + 1;
            if (width >= 2 && width <= 64 && end + 3 < look.width()) {
                // Three pixels off either end lie clear of the blended edge. A run from 100 to 109
                // is 10 wide and is checked at 97 and 112; it adds 209, twice its centre, which
                // avoids half pixels.
                const QRgb left = look.pixel(x - 3, y), right = look.pixel(end + 3, y);
                if (ground(left) && ground(right)) centres.push_back(x + end);
            }
            // Jumps to the run's end; the loop's own step then goes on behind it.
            x = end;
        }
    }
    if (centres.size() < 12) return false;
    std::sort(centres.begin(), centres.end());
    const int middle = centres[centres.size() / 2];
    // The centres are doubled, so 6 here means 3 pixels. Measuring from the median keeps stray
    // runs elsewhere from shifting the reference.
    const auto near = std::count_if(centres.begin(), centres.end(), [&](int c) { return std::abs(c - middle) <= 6; });
    // For a look 400 high, 200 rows are examined and 20 must agree; for one 200 high a tenth would
    // be 10, and the floor of 12 decides.
    return near >= 12 && near * 10 >= rows;  // one upright bar, at least a tenth of the look high
}

// Counts clearly red pixels over the whole picture. Four are asked for, so a stray pixel or two is
// not taken for the mark; a null picture gives false.
bool showsListRed(const QImage& look)
{
    int red = 0;
    for (int y = 0; y < look.height(); ++y)
        for (int x = 0; x < look.width(); ++x) {
            const QRgb p = look.pixel(x, y);
            red += qRed(p) > 180 && qGreen(p) < 120 && qBlue(p) < 120;
        }
    return red >= 4;
}

// Walks the picture's top row and counts the runs of grey that contain the camera's ground colour.
// Two pictures with nothing tinted between them would count as one, so the row must cross the
// tinted area between the tiles.
int cameraPicturesAcross(const QImage& row)
{
    // The camera draws in greys only (ground, bar, their blend, the black around a picture of
    // another shape); the skin tints the window and the video area around the tiles.
    auto grey = [](QRgb p) {
        // Grey means that the three channels lie within 3 of each other, which leaves room for
        // rounding in the colour conversion.
        return std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) <= 3;
    };
    int pictures = 0;
    bool inRun = false, hasGround = false;
    // Goes one step past the last pixel: that step counts as outside and closes a run that touches
    // the right edge. The width check comes first, so no pixel beyond the row is read.
    for (int x = 0; x <= row.width(); ++x) {
        const bool inPicture = x < row.width() && grey(row.pixel(x, 0));
        if (inPicture) {
            // A run's first pixel starts afresh, because `inRun` is still false there; ground seen
            // in an earlier run does not carry over.
            hasGround = (inRun && hasGround) || cameraGround(row.pixel(x, 0));
        } else if (inRun && hasGround) {
            ++pictures;  // a grey divider or frame edge alone has none of the ground
        }
        inRun = inPicture;
    }
    return pictures;
}

// Copies a part of the screen as it is shown, including whatever covers the window of interest.
// The area is clipped to the screen first, because XGetImage fails for one that reaches outside;
// the picture can thus be smaller than asked, and its (0, 0) is the clipped corner. An area wholly
// outside gives a null picture.
QImage Desk::grab(const QRect& area) const
{
    Display* d = dpy(m_display);
    const int screenW = DisplayWidth(d, DefaultScreen(d)), screenH = DisplayHeight(d, DefaultScreen(d));
    const QRect r = area.intersected(QRect(0, 0, screenW, screenH));
    if (r.isEmpty()) return {};
    XImage* xi = XGetImage(d, DefaultRootWindow(d), r.x(), r.y(), static_cast<unsigned>(r.width()),
                           static_cast<unsigned>(r.height()), AllPlanes, ZPixmap);
    if (!xi) return {};
    QImage image(r.width(), r.height(), QImage::Format_RGB32);
    for (int y = 0; y < r.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < r.width(); ++x) {
            const unsigned long p = XGetPixel(xi, x, y);
            // The shifts fit a visual with 8 bits per channel, red at bit 16, green at 8 and blue
            // at 0, as on the usual 24-bit screens.
            line[x] = qRgb(static_cast<int>((p & xi->red_mask) >> 16), static_cast<int>((p & xi->green_mask) >> 8),
                           static_cast<int>(p & xi->blue_mask));
        }
    }
    XDestroyImage(xi);
    return image;
}

// ---- DevTools: one WebSocket (RFC 6455, client side) carrying Runtime.evaluate

PageProbe::~PageProbe() = default;

// Finds a page through DevTools' HTTP list, then opens its WebSocket by hand. The first entry of
// type "page" whose address contains `urlPart` wins, so the part must be specific enough. Each
// network step blocks, for up to 5 s apiece after the list has come.
bool PageProbe::attach(int devtoolsPort, const QString& urlPart)
{
    // Dropped before anything can fail, so after a false there is no page, and read() answers
    // Undefined rather than talking to the old one.
    m_socket.reset();
    const auto list = zuv::test::httpRequest("GET", "http://127.0.0.1:" + std::to_string(devtoolsPort) + "/json/list");
    if (list.status != 200) return false;
    QString wsUrl;
    // A body that is not a JSON array gives no entries, and the call ends below for want of an
    // address.
    for (const QJsonValue& t : QJsonDocument::fromJson(QByteArray::fromStdString(list.body)).array()) {
        const QJsonObject o = t.toObject();
        if (o.value("type").toString() == "page" && o.value("url").toString().contains(urlPart)) {
            wsUrl = o.value("webSocketDebuggerUrl").toString();
            break;
        }
    }
    if (wsUrl.isEmpty()) return false;
    const QUrl url(wsUrl);
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(url.host(), static_cast<quint16>(url.port()));
    if (!socket->waitForConnected(5000)) return false;
    // The handshake asks for 16 random bytes in Base64 as the key.
    QByteArray nonce(16, Qt::Uninitialized);
    for (char& c : nonce) c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    const QByteArray key = nonce.toBase64();
    socket->write("GET " + url.path().toUtf8() + " HTTP/1.1\r\nHost: " + url.host().toUtf8() + ":" +
                  QByteArray::number(url.port()) +
                  "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key +
                  "\r\nSec-WebSocket-Version: 13\r\n\r\n");
    socket->waitForBytesWritten(5000);
    QByteArray head;
    // The answer may come in pieces, so reading goes on until the blank line that ends the header.
    while (!head.contains("\r\n\r\n")) {
        if (!socket->waitForReadyRead(5000)) return false;
        head += socket->readAll();
    }
    if (!head.startsWith("HTTP/1.1 101")) return false;
    // The first frames can arrive together with the header. What follows the blank line (4 bytes
    // long) belongs to receive() and must not be lost.
    m_pending = head.mid(head.indexOf("\r\n\r\n") + 4);
    m_socket = std::move(socket);
    if (m_keepFailedLoads) {
        // DevTools switches its network events on per connection, so they must be asked for again.
        // The flag is cleared first because keepFailedLoads() returns at once while it is set.
        m_keepFailedLoads = false;
        keepFailedLoads();
    }
    return true;
}

// Turns on the page's network events, once for a connection. Called without a page it just sets
// the flag, and attach() does the rest.
void PageProbe::keepFailedLoads()
{
    if (m_keepFailedLoads) return;
    m_keepFailedLoads = true;
    if (!m_socket) return;  // on the next attach
    const QJsonObject call{{"id", ++m_nextId}, {"method", "Network.enable"}, {"params", QJsonObject{}}};
    // The reply is not awaited: the next read() meets it, sees an id that is not its own and goes
    // on.
    send(QJsonDocument(call).toJson(QJsonDocument::Compact));
}

// Keeps the requests under way by their id and moves the failed ones to a list of readable lines.
// Events are read only while read() waits for its own answer, so they are noted then and not as
// they happen. A message without a method, such as an old answer, changes nothing.
void PageProbe::note(const QJsonObject& event)
{
    const QString method = event.value("method").toString();
    const QJsonObject params = event.value("params").toObject();
    const QString id = params.value("requestId").toString();
    if (method == "Network.requestWillBeSent") {
        const QJsonObject request = params.value("request").toObject();
        // Long addresses are cut to 200 characters, which keeps a report readable when a page
        // loads data: addresses.
        m_requests.insert(id, request.value("method").toString() + " " + request.value("url").toString().left(200));
    } else if (method == "Network.loadingFinished") {
        m_requests.remove(id);
    } else if (method == "Network.loadingFailed") {
        // take() also removes the entry, so the map holds just what is still under way. For a
        // request that began before the events were on, it gives an empty string and the error
        // text stands alone.
        m_failedLoads << m_requests.take(id) + " " + params.value("errorText").toString() +
                             (params.value("canceled").toBool() ? " (cancelled)" : "");
    }
}

// Writes one unfragmented text frame. The length has three forms: up to 125 in the second byte, up
// to 65535 in two more bytes, beyond that in eight. A text of 300 bytes starts 0x81 0xFE 0x01
// 0x2C, followed by the mask. Needs a connected socket; false means that the bytes could not be
// written.
bool PageProbe::send(const QByteArray& text)
{
    QByteArray frame;
    frame.append(char(0x81));  // final text frame
    const qint64 n = text.size();
    if (n < 126) {
        // The 0x80 bit says that the payload is masked, which the protocol demands of the client's
        // side.
        frame.append(char(0x80 | n));
    } else if (n < 65536) {
        frame.append(char(0x80 | 126));
        frame.append(char(n >> 8));
        frame.append(char(n & 0xff));
    } else {
        frame.append(char(0x80 | 127));
        for (int i = 7; i >= 0; --i) frame.append(char((n >> (8 * i)) & 0xff));
    }
    // The protocol asks for an unpredictable mask for each frame. The four bytes are repeated over
    // the text by XOR.
    char mask[4];
    for (char& c : mask) c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    frame.append(mask, 4);
    for (qint64 i = 0; i < n; ++i) frame.append(char(text[i] ^ mask[i % 4]));
    m_socket->write(frame);
    return m_socket->waitForBytesWritten(5000);
}

// Takes one message out of m_pending, reading more from the socket as needed and joining
// fragments. False means a close frame, a lost connection or no whole message in time; read() then
// drops the connection, so a half-read message cannot be mistaken for the start of the next.
bool PageProbe::receive(QByteArray& text, int ms)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    QByteArray message;
    for (;;) {
        // One whole frame in m_pending?
        if (m_pending.size() >= 2) {
            const auto b0 = static_cast<unsigned char>(m_pending[0]), b1 = static_cast<unsigned char>(m_pending[1]);
            // The low seven bits hold the length itself up to 125; 126 and 127 announce that it
            // follows in two or eight bytes, high byte first.
            qint64 len = b1 & 0x7f;
            int at = 2;
            if (len == 126 && m_pending.size() >= 4) {
                len = (static_cast<unsigned char>(m_pending[2]) << 8) | static_cast<unsigned char>(m_pending[3]);
                at = 4;
            } else if (len == 127 && m_pending.size() >= 10) {
                len = 0;
                for (int i = 2; i < 10; ++i) len = (len << 8) | static_cast<unsigned char>(m_pending[i]);
                at = 10;
            } else if (len >= 126) {
                // The longer length has not arrived completely. The -1 keeps the frame from being
                // taken now and leads on to the wait for more bytes.
                len = -1;
            }
            // Nothing is removed until the whole frame is there. With 0x81 0x7E 0x01 0x2C, `at` is
            // 4 and `len` 300, so the frame waits for 304 bytes. Frames from the server carry no
            // mask, so the payload follows the length directly.
            if (len >= 0 && m_pending.size() >= at + len) {
                const QByteArray payload = m_pending.mid(at, len);
                // Removed before the kind of frame is looked at, so that each branch below can
                // simply go on with the next one.
                m_pending.remove(0, at + len);
                const int op = b0 & 0x0f;
                if (op == 0x8) return false;  // closed
                if (op == 0x9) {              // ping: answer, keep reading
                    QByteArray pong;
                    pong.append(char(0x8a));
                    pong.append(char(0x80));
                    pong.append("\0\0\0\0", 4);
                    m_socket->write(pong);
                    continue;
                }
                if (op == 0x1 || op == 0x0) message += payload;
                // The top bit marks a message's last fragment: "ab" without it, followed by "cd"
                // with it, gives "abcd".
                if (b0 & 0x80) {
                    text = message;
                    return true;
                }
                continue;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0 || m_socket->state() != QAbstractSocket::ConnectedState) return false;
        // Waits in slices of at most a second, so the deadline and the connection's state are
        // looked at again in between.
        if (m_socket->waitForReadyRead(static_cast<int>(std::min<long long>(left, 1000)))) m_pending += m_socket->readAll();
    }
}

// Evaluates an expression in the page and returns its value as JSON. Undefined stands for no page,
// a lost connection, no answer in time, an exception in the page and a JavaScript undefined alike.
// Its toBool() is false and its toString() empty, which lets callers poll without telling these
// cases apart.
QJsonValue PageProbe::read(const QString& expression, int ms)
{
    if (!m_socket) return QJsonValue(QJsonValue::Undefined);
    // Ties the answer to this call, since events and late replies come over the same socket.
    const int id = ++m_nextId;
    const QJsonObject call{{"id", id}, {"method", "Runtime.evaluate"},
                           {"params", QJsonObject{{"expression", expression}, {"returnByValue", true}}}};
    // A page whose program has gone takes no more: attach again (a client started anew has another).
    if (!send(QJsonDocument(call).toJson(QJsonDocument::Compact))) {
        m_socket.reset();
        return QJsonValue(QJsonValue::Undefined);
    }
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        QByteArray text;
        // What remains of the limit, so that a stream of events cannot stretch the wait.
        const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
        if (!receive(text, left)) break;
        const QJsonObject answer = QJsonDocument::fromJson(text).object();
        if (answer.value("id").toInt() != id) {  // an event or an older answer
            if (m_keepFailedLoads) note(answer);
            continue;
        }
        const QJsonObject result = answer.value("result").toObject();
        // The expression threw, for example on an element not yet made. The connection is sound
        // and stays.
        if (result.contains("exceptionDetails")) return QJsonValue(QJsonValue::Undefined);
        return result.value("result").toObject().value("value");
    }
    // Reached after a timeout too. A new attach starts with an empty buffer and an empty queue of
    // answers.
    m_socket.reset();  // a lost page: attach again
    return QJsonValue(QJsonValue::Undefined);
}

// `element` is a JavaScript expression, not a selector. Both halves are needed: the page can have
// an active element while another window has the keyboard.
bool PageProbe::takesKeys(const QString& element, int ms)
{
    return waitUntil([&] { return read("document.hasFocus() && document.activeElement === " + element, 2000).toBool(); }, ms);
}

// ---- artifacts

Artifacts::Artifacts(const QString& name)
{
    m_folder = QStringLiteral(ZUV_BINARY_DIR "/test-artifacts/") + name;
    QDir(m_folder).removeRecursively();
    QDir().mkpath(m_folder);
}

// Names files in the order of the steps: the third call with step "live-settings" and who "a"
// gives 03-live-settings-a.png. The number goes up even when nothing is saved, so a gap marks a
// picture that could not be taken; the result is then empty.
QString Artifacts::save(const QImage& image, const QString& step, const QString& who)
{
    const QString file = QString("%1/%2-%3-%4.png").arg(m_folder).arg(++m_count, 2, 10, QChar('0')).arg(step, who);
    if (image.isNull() || !image.save(file)) return {};
    return file;
}

// ---- one client

namespace {

// Binding to port 0 lets the system choose a free port. The server closes on return, which frees
// the port for the client to bind.
int freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

QString buildTree() { return QStringLiteral(ZUV_BINARY_DIR); }

}  // namespace

Client::Client(const QString& name, const zuv::test::ServiceInfo& service, int toneHz)
    : m_name(name), m_service(service), m_toneHz(toneHz)
{
    m_root = QString::fromStdString(zuv::test::scratchDir("road-" + name.toStdString()));
    m_tree = m_root + "/tree";
    // The HOME that the client is given. The driver reads the client's files through m_root/home,
    // so that path must lead to the same folder.
    m_homeDir = m_root + "/home";
    // ZUV_TEST_ODD_PATHS (the test command's second road run): the home is reached through a link,
    // by a name with a space and letters outside ASCII, as a user's may be; root()/home leads to it
    // too, by its real name. The sockets stay in the root, short of the socket path limit.
    if (qEnvironmentVariableIsSet("ZUV_TEST_ODD_PATHS")) {
        const QString odd = QStringLiteral("zuv home \u00e9\u4e2d");
        QDir().mkpath(m_root + "/real/" + odd);
        QFile::link(m_root + "/real", m_root + "/link");
        QFile::link(m_root + "/real/" + odd, m_root + "/home");
        m_homeDir = m_root + "/link/" + odd;
    }
}

// The player goes first, since it plays on the client's own sound server; stop() then gives the
// program the chance to end by itself.
Client::~Client()
{
    if (m_voice) {
        m_voice->kill();
        m_voice->waitForFinished(5000);
    }
    stop();
}

// The install layout with the program hard-linked (so it finds "../Resources" here) and the
// deployment settings rewritten for the service's ports; everything else is the build's own.
bool Client::prepareTree()
{
    std::error_code ec;
    const fs::path build = buildTree().toStdString(), tree = m_tree.toStdString();
    fs::create_directories(tree / "bin", ec);
    fs::create_directories(tree / "Resources", ec);
    // A second start of the same client finds its tree made.
    fs::remove(tree / "bin" / "ZUVMeeting", ec);
    fs::create_hard_link(build / "bin" / "ZUVMeeting", tree / "bin" / "ZUVMeeting", ec);
    // A hard link cannot cross file systems; a copy serves then. A success clears `ec`, so the
    // check after it sees only the last attempt.
    if (ec) fs::copy_file(build / "bin" / "ZUVMeeting", tree / "bin" / "ZUVMeeting", ec);
    if (ec) return false;
    // The deployment's settings name the service's hosts: written for this service below.
    for (const auto& e : fs::directory_iterator(build / "bin"))
        if (e.path().filename() != "ZUVMeeting" && e.path().filename() != "MeetConfig.ini")
            fs::create_symlink(e.path(), tree / "bin" / e.path().filename(), ec);
    // On a second start these links exist already. The error lands in `ec` and is left there on
    // purpose of no consequence: the old links point to the same places.
    for (const char* dir : {"lib", "ClassPlugIns", "MeetingPlugIns"})
        if (fs::exists(build / dir)) fs::create_directory_symlink(build / dir, tree / dir, ec);
    for (const auto& e : fs::directory_iterator(build / "Resources"))
        if (e.path().filename() != "AppSettings.ini")
            fs::create_symlink(e.path(), tree / "Resources" / e.path().filename(), ec);

    const auto& rest = m_service.restBases();
    // Swaps the build's fixed addresses for the running service's. With fewer than three bases the
    // last one is used again: given two, the third address gets the second base. At least one base
    // is needed, or at() throws.
    const auto forService = [&](QString text) {
        const char* fixed[] = {"https://127.0.0.1:18441", "https://127.0.0.1:18442", "https://127.0.0.1:18443"};
        for (size_t i = 0; i < 3; ++i) {
            QString base = QString::fromStdString(rest.at(std::min(i, rest.size() - 1)));
            while (base.endsWith('/')) base.chop(1);
            text.replace(fixed[i], base);
        }
        return text.replace("127.0.0.1:18450", "127.0.0.1:" + QString::number(m_service.conferencePort()));
    };
    // Reads a settings file, puts in the service's addresses, lets `edit` change the rest and
    // writes the result. The edit comes last, so it sees and can override the final addresses.
    const auto rewrite = [&](const QString& from, const QString& to, const std::function<void(QString&)>& edit) {
        QFile in(from);
        if (!in.open(QIODevice::ReadOnly)) return false;
        QString text = forService(QString::fromUtf8(in.readAll()));
        edit(text);
        QFile out(to);
        return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(text.toUtf8()) > 0;
    };
    // The portal settings are optional in a build; AppSettings.ini below is not, and its absence
    // fails the start.
    if (QFile::exists(buildTree() + "/bin/MeetConfig.ini") &&
        !rewrite(buildTree() + "/bin/MeetConfig.ini", m_tree + "/bin/MeetConfig.ini", [&](QString& text) {
            if (m_portalsEdit) m_portalsEdit(text);
        }))
        return false;
    return rewrite(buildTree() + "/Resources/AppSettings.ini", m_tree + "/Resources/AppSettings.ini", [&](QString& text) {
        for (const auto& [key, value] : m_appSettings) {
            // The multiline option makes ^ and $ match at line ends. For a key Foo, the line Foo=1
            // is replaced while MyFoo=1 stays. The key is escaped, so dots in it are plain dots.
            const QRegularExpression line("^" + QRegularExpression::escape(key) + "=.*$",
                                          QRegularExpression::MultilineOption);
            if (text.contains(line))
                text.replace(line, key + "=" + value);
            else
                text.replace("[APP]\n", "[APP]\n" + key + "=" + value + "\n");
        }
    });
}

// Builds the client's environment and has side effects: it makes the folders, deletes the old time
// marks and picks a new DevTools port. Call it once per start; a second call would leave
// m_devtoolsPort naming a port the running client does not listen on.
QProcessEnvironment Client::environment()
{
    const QString home = m_homeDir, runtime = m_root + "/run";
    for (const QString& d : {home + "/.config", home + "/.local/share", home + "/.cache", runtime}) QDir().mkpath(d);
    // Runtime folders must belong to their user alone; programs that follow the XDG rules may
    // refuse one that others can enter.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The test environment's shared sound server, for a client without a tone (one with a tone gets a
    // daemon of its own from scripts/client-session).
    if (!env.contains("PULSE_SERVER") && QFile::exists(env.value("XDG_RUNTIME_DIR") + "/pulse/native"))
        env.insert("PULSE_SERVER", "unix:" + env.value("XDG_RUNTIME_DIR") + "/pulse/native");
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    // Replaced only after the shared sound server was looked for above, because that lookup needs
    // the test's own runtime folder.
    env.insert("XDG_RUNTIME_DIR", runtime);
    // Marks left from an earlier start would be read as this one's.
    QFile::remove(marksFile());
    env.insert("ZUV_TIME_MARKS", marksFile());
    env.insert("ZUV_AUTOMATION_SOCKET", probeSocket());
    m_devtoolsPort = freePort();
    env.insert("QTWEBENGINE_REMOTE_DEBUGGING", "127.0.0.1:" + QString::number(m_devtoolsPort));
    return env;
}

// Makes the tree, writes the user's settings, then runs the program through the session script and
// waits until its pid file appears. On false the script may still be running; stop() or the
// destructor ends it.
bool Client::start()
{
    if (!prepareTree()) return false;
    if (!m_userSettings.empty()) {
        const QString data = m_root + "/home/.local/share/ZUVMeeting";
        QDir().mkpath(data);
        QSettings settings(data + "/MeetSettings.ini", QSettings::IniFormat);
        for (const auto& [key, value] : m_userSettings) settings.setValue(key, value);
        // The file must be on the disk before the program starts and reads it.
        settings.sync();
        if (settings.status() != QSettings::NoError) return false;
    }
    QProcessEnvironment env = environment();
    env.insert("ZUV_CA_FILE", QString::fromStdString(m_service.caFile()));
    if (m_toneHz > 0) env.insert("ZUV_ROAD_TONE_HZ", QString::number(m_toneHz));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(m_root + "/output.txt");
    // A number left by an earlier start would satisfy the wait below at once and make stop()
    // signal the wrong process.
    QFile::remove(m_root + "/pid");
    // Runs in the child between fork and exec, where few calls are allowed; setsid is one of them.
    // The client then has a session and process group of its own.
    if (m_ownSession) m_process.setChildProcessModifier([] { ::setsid(); });
    m_process.start(QStringLiteral(ZUV_SOURCE_DIR "/scripts/client-session"),
                    {m_root + "/pid", m_tree + "/bin/ZUVMeeting"});
    // Waits for the pid or for the script's end, whichever comes first, so a client that dies
    // early fails without using up the 20 s.
    return m_process.waitForStarted(10000) && waitUntil([&] { return pid() > 0 || !running(); }, 20000) && pid() > 0;
}

// Starts the program by way of another command: the first entry is the program, the rest its
// arguments. It makes no tree and writes no settings, and it returns once the starter runs,
// possibly long before the client is up. pid() is 0 until then.
bool Client::startThrough(const QStringList& command)
{
    // From here on pid() searches the running processes, since no pid file is written for such a
    // start.
    m_through = true;
    m_process.setProcessEnvironment(environment());
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(m_root + "/output.txt");
    m_process.start(command.value(0), command.mid(1));
    return m_process.waitForStarted(10000);
}

// -1 stands both for a program still running and for one that crashed or was killed; ask running()
// to tell them apart.
int Client::exitCode() const
{
    if (running()) return -1;
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QString Client::output() const
{
    QFile f(m_root + "/output.txt");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Gives the client program's own pid, not that of the script or starter QProcess runs. It is 0
// while that is not known, which windowsOf(), stop() and kill() allow for.
qint64 Client::pid() const
{
    if (m_through) {  // the program below its starter that carries this client's probe
        const auto found = processesWith("ZUVMeeting", "ZUV_AUTOMATION_SOCKET=" + probeSocket());
        return found.empty() ? 0 : found.front();
    }
    QFile f(m_root + "/pid");
    if (!f.open(QIODevice::ReadOnly)) return 0;
    return f.readAll().trimmed().toLongLong();
}

// Asks the program itself to end and gives it 20 s, so that it can close its logs and helpers.
// True means that it went by itself or was not running; false means that it had to be killed,
// which a test can take as a hang.
bool Client::stop()
{
    if (m_process.state() == QProcess::NotRunning) return true;
    if (const qint64 p = pid(); p > 0)
        ::kill(static_cast<pid_t>(p), SIGTERM);
    else if (m_through)  // not up yet: its starter ends what it started
        ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
    if (m_process.waitForFinished(20000)) return true;
    // The pid is asked for again, since a program started late may have appeared during the wait.
    if (const qint64 p = pid(); p > 0) ::kill(static_cast<pid_t>(p), SIGKILL);
    m_process.kill();
    m_process.waitForFinished(5000);
    return false;
}

// Ends the program without warning, as a crash would. The script or starter is left to notice and
// end by itself, and up to 20 s are allowed for that.
void Client::kill()
{
    if (m_process.state() == QProcess::NotRunning) return;
    if (const qint64 p = pid(); p > 0) ::kill(static_cast<pid_t>(p), SIGKILL);
    m_process.waitForFinished(20000);
}

// Joins the text of the .log files below the given subfolder, or below the log folder itself for
// an empty `kind`. Files come in the directory's order, not by time, so order between files means
// nothing.
QString Client::log(const QString& kind) const
{
    QString text;
    QDirIterator it(m_root + "/home/.local/share/ZUVMeeting/log/" + kind, {"*.log"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly)) text += QString::fromUtf8(f.readAll());
    }
    return text;
}

// The HOME entry tells this client's helpers from those of another client on the same machine.
std::vector<qint64> Client::helpersNamed(const QString& name) const
{
    return processesWith(name, "HOME=" + m_homeDir);
}

// Finds processes by the file name of their executable and one exact entry of the environment they
// were started with. Processes that end meanwhile, or whose files cannot be read, are passed over,
// so no match is not proof that none runs.
std::vector<qint64> Client::processesWith(const QString& name, const QString& environmentEntry)
{
    std::vector<qint64> out;
    const QByteArray entry = environmentEntry.toUtf8();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
        const std::string n = e.path().filename().string();
        if (n.empty() || !std::all_of(n.begin(), n.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            continue;
        std::error_code linkError;
        const fs::path exe = fs::read_symlink(e.path() / "exe", linkError);
        if (linkError || QString::fromStdString(exe.filename().string()) != name) continue;
        QFile environ(QString::fromStdString((e.path() / "environ").string()));
        // The entries are separated by zero bytes. Comparing whole entries keeps HOME=/x/a from
        // matching HOME=/x/ab.
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(entry)) out.push_back(std::stoll(n));
    }
    return out;
}

// Searches the client's home including its hidden files. `suffix` is compared with the whole path,
// so it can hold a folder name too.
QStringList Client::filesEndingIn(const QString& suffix) const
{
    QStringList out;
    QDirIterator it(m_root + "/home", QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (f.endsWith(suffix)) out << f;
    }
    return out;
}

// Remembers the home window at its first sight, by title, and from then on goes by the id. It
// answers 0 while that window is not on the screen, and the tests read this as the client being in
// a meeting.
unsigned long Client::homeWindow(Desk& desk) const
{
    const auto windows = desk.windowsOf(pid());
    if (!m_home) {  // the first window the program shows is the home window
        for (const auto& w : windows)
            if (w.title == QLatin1String("ZUVMeeting")) m_home = w.id;
        return m_home;
    }
    for (const auto& w : windows)
        if (w.id == m_home) return m_home;
    return 0;
}

// Trusts the window the program names, provided it is viewable, and otherwise takes the largest
// one besides the home window. The home window is known only after homeWindow() has seen it once;
// before that the fallback could return it. 0 means no meeting window.
unsigned long Client::meetingWindow(Desk& desk) const
{
    const std::vector<Desk::Window> windows = desk.windowsOf(pid());
    // The meeting window as the program names it, when it is on the screen: a screen share's
    // frame is larger and stays listed a moment after the share ends.
    const unsigned long named = widgetState("MeetingMainWindow").value("window").toString().toULong();
    for (const auto& w : windows)
        if (named && w.id == named) return named;
    unsigned long best = 0;
    int area = 0;
    for (const auto& w : windows) {
        if (w.id == m_home) continue;
        if (w.frame.width() * w.frame.height() > area) {
            area = w.frame.width() * w.frame.height();
            best = w.id;
        }
    }
    return best;
}

// Compares the beginning of the title, so "Participants" also finds "Participants (2)". Without a
// match the window's id is 0.
Desk::Window Client::windowTitled(Desk& desk, const QString& title) const
{
    for (const Desk::Window& w : desk.windowsOf(pid()))
        if (w.title.startsWith(title)) return w;
    return {};
}

// Clicks a button in a dialog until no window with that title is left, which also deals with
// several in a row. True needs a box that was seen and went: if none shows at the first look, the
// answer is false.
bool Client::answerBox(Desk& desk, const QString& title, const QString& button)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const Desk::Window box = windowTitled(desk, title);
        // On a later round an absent box means that the click worked; on the first, that there was
        // nothing to answer.
        if (!box.id) return attempt > 0;
        // The box is the button's window: its title stands as the outermost ancestor.
        if (!clickWidget(desk, QStringLiteral("@%1/%2").arg(box.title, button), 5000)) continue;
        waitUntil([&] { return windowTitled(desk, title).id == 0; }, 20000);
    }
    return windowTitled(desk, title).id == 0;
}

// Waits for a JavaScript condition in the portal page, attaching whenever no page is held. An
// expression that throws reads as false, so it may touch elements that do not exist yet. A lost
// page is found again on the next round, for as long as ms lasts.
bool Client::pageShows(const QString& expression, int ms)
{
    return waitUntil([&] {
        if (!m_page.attached() && !m_page.attach(m_devtoolsPort, "/portal/")) return false;
        return m_page.read("!!(" + expression + ")").toBool();
    }, ms, 200);
}

namespace {

// Where a page's (0, 0) is on the screen: found through the page's own report of two pointer
// moves over its window, so nothing of the page's layout is assumed.
// `area`, when given, is where on the screen the page lies (a page that does not fill its window).
bool calibratePage(Desk& desk, PageProbe& page, unsigned long window, QPoint& origin, QRect& calibratedFor,
                   const QRect& area = QRect())
{
    // The rectangle doubles as the key of the stored result: a window that was moved or resized no
    // longer matches, and the origin is measured again.
    const QRect g = area.isValid() ? area : desk.geometry(window);
    if (g == calibratedFor) return true;
    // Cleared first, so a failed attempt is not taken for a valid origin next time.
    calibratedFor = QRect();
    // Installed once per loaded page; the mark on `window` goes with a reload. Listening in the
    // capture phase sees the moves even if a handler of the page stops them.
    page.read("if (!window.__roadWatch) { window.__roadWatch = true; document.addEventListener('mousemove',"
              " function (e) { window.__roadPointer = [e.clientX, e.clientY]; }, true); } true");
    auto seenAt = [&](const QPoint& p) -> std::optional<QPoint> {
        // The previous report is wiped, so the wait below can end only on a move that came after
        // it.
        page.read("window.__roadPointer = null; true");
        desk.pointerTo(p.x() - 2, p.y() - 2);  // two moves: the page sees one even if the pointer stood at p
        desk.pointerTo(p.x(), p.y());
        if (!waitUntil([&] { return page.read("window.__roadPointer").isArray(); }, 2000, 50)) return std::nullopt;
        const QJsonArray at = page.read("window.__roadPointer").toArray();
        if (at.size() != 2) return std::nullopt;
        return QPoint(qRound(at[0].toDouble()), qRound(at[1].toDouble()));
    };
    // The second point differs in both axes by different amounts, so a mix-up or a wrong scale in
    // either shows.
    const QPoint first = g.center(), second = g.center() + QPoint(17, 11);
    for (int attempt = 0; attempt < 10; ++attempt) {
        const auto a = seenAt(first);
        if (!a) continue;
        // If the pointer stands at (400, 300) and the page reports (300, 220), the page's corner
        // is at (100, 80).
        const QPoint found = first - *a;
        const auto b = seenAt(second);
        // Agreement also proves that a page pixel is a screen pixel: at another scale the two
        // differences would not match and the calibration would fail.
        if (b && second - *b == found) {  // two points agree: no late event misled us
            origin = found;
            calibratedFor = g;
            return true;
        }
    }
    return false;
}

// The centre of a visible element of the page, in the page's coordinates.
std::optional<QPoint> elementCentre(PageProbe& page, const QString& selector)
{
    // Yields nothing for an element that is absent, not displayed, or reaching past the right or
    // bottom edge, since a click at its centre could miss. The selector is quoted by way of a JSON
    // array whose brackets are cut off: ["#x"] becomes "#x", with quotes inside it escaped.
    const QJsonArray r = page.read(QString("(function () { var e = document.querySelector(%1);"
                                           " if (!e || e.offsetParent === null) return null;"
                                           " var r = e.getBoundingClientRect();"
                                           " if (r.bottom > innerHeight || r.right > innerWidth) return null;"
                                           " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                                       .arg(QString::fromUtf8(QJsonDocument(QJsonArray{selector}).toJson(QJsonDocument::Compact))
                                                .mid(1).chopped(1)))
                             .toArray();
    if (r.size() != 2) return std::nullopt;
    return QPoint(qRound(r[0].toDouble()), qRound(r[1].toDouble()));
}

}  // namespace

// Keeps the portal page's origin between clicks; it costs pointer moves only when the window's
// rectangle has changed.
bool Client::calibrate(Desk& desk, unsigned long window)
{
    return calibratePage(desk, m_page, window, m_pageOrigin, m_calibratedFor);
}

// Clicks an element of the home page with the real pointer. True says that the click was sent, not
// that the page acted on it, so callers wait for an effect. The steps depend on each other:
// calibration needs the window in front, or the pointer moves reach another one.
bool Client::clickElement(Desk& desk, const QString& selector)
{
    const unsigned long window = homeWindow(desk);
    if (!window || !desk.activate(window) || !calibrate(desk, window)) return false;
    const std::optional<QPoint> at = elementCentre(m_page, selector);
    if (!at) return false;
    // Taken before the click leaves, so a time measured from it covers the whole of the program's
    // answer.
    m_lastClick = Clock::now();
    desk.click(m_pageOrigin.x() + at->x(), m_pageOrigin.y() + at->y());
    return true;
}

// Clicks up to three times. `done` is asked before each click, so an element that has already done
// its work is not clicked again.
bool Client::clickElementInUntil(Desk& desk, PageProbe& page, unsigned long window, const QString& selector,
                                 const std::function<bool()>& done, int tryMs)
{
    for (int attempt = 0; attempt < 3 && !done(); ++attempt) {
        desk.activate(window);
        clickElementIn(desk, page, window, selector);
        waitUntil(done, tryMs);
    }
    return done();
}

// Does for any page what clickElement() does for the portal's, with the origin measured anew for
// each call. `area` gives the page's place on the screen when it fills only a part of its window.
bool Client::clickElementIn(Desk& desk, PageProbe& page, unsigned long window, const QString& selector,
                            const QRect& area)
{
    QPoint origin;
    QRect calibratedFor;
    if (!window) return false;
    // A page inside a meeting window (a tool window's): the window is raised, and the page's own
    // report of the pointer tells whether it is under it, whatever the window manager calls active.
    if (!desk.activate(window) && !area.isValid()) return false;
    if (!calibratePage(desk, page, window, origin, calibratedFor, area)) return false;
    const std::optional<QPoint> at = elementCentre(page, selector);
    if (!at) return false;
    desk.click(origin.x() + at->x(), origin.y() + at->y());
    return true;
}

// Clicks until the page shows what is expected, looking first so as not to repeat a click that
// worked. Each click gets up to 10 s to take effect, so the call can run past `ms` by about that
// much.
bool Client::clickUntil(Desk& desk, const QString& selector, const QString& expression, int ms)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        if (pageShows(expression, 200)) return true;
        clickElement(desk, selector);
        if (pageShows(expression, 10000)) return true;
    }
    return pageShows(expression, 200);
}

// Creates a meeting or a class from the home page and returns its number, or an empty string when
// none appears in time.
QString Client::createMeeting(Desk& desk, bool asClass, int ms)
{
    const QString field = "document.getElementById('join-number').value";
    // The field may still hold an earlier meeting's number, so success is judged by a change from
    // it.
    const QString before = page().read(field).toString();
    // Three things must hold together: the field is digits only, it differs from before, and the
    // list's first entry ends in it. If it was 111 and becomes 222, a first entry ending in " 222"
    // completes the step.
    const QString headed = QString("(function () { var v = %1; var s = document.querySelector('#meeting-list li span');"
                                   " return /^[0-9]+$/.test(v) && v !== %2 && !!s && s.textContent.endsWith(' ' + v); })()")
                               .arg(field, QString::fromUtf8(QJsonDocument(QJsonArray{before}).toJson(QJsonDocument::Compact)).mid(1).chopped(1));
    if (!clickUntil(desk, asClass ? "#create-class" : "#create-meeting", headed, ms)) return {};
    return page().read(field).toString();
}

// Clicks the field, makes sure it has the keyboard, replaces its content and reads it back. Text
// with characters that Desk::type() drops can never match and fails after the 60 s.
bool Client::typeInto(Desk& desk, const QString& selector, const QString& text)
{
    const QString element = "document.querySelector(" +
                            QString::fromUtf8(QJsonDocument(QJsonArray{selector}).toJson(QJsonDocument::Compact)).mid(1).chopped(1) +
                            ")";
    // Quoted as JSON, so quotes and backslashes in the text reach the comparison intact.
    const QString typed = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    // A person looks at what landed in the field and types it again when a key got lost, and
    // clicks again when the click did not land (a loaded display may be slow to bring the window up),
    // for as long as a step takes: five tries of a few seconds each ran out on a busy machine.
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end) {
        if (!clickElement(desk, selector)) {
            // The home window may not be back yet (a meeting just left), or not yet placed and
            // its page not yet laid out: wait until it could be clicked, not for a time.
            waitUntil([&] {
                const unsigned long window = homeWindow(desk);
                return window != 0 && calibrate(desk, window) && elementCentre(m_page, selector).has_value();
            }, 5000);
            continue;
        }
        // Without this check the keys, Ctrl+A among them, could go to another field or window.
        if (!m_page.takesKeys(element)) continue;
        desk.key("a", true);  // select what is there, so the typing replaces it
        desk.type(text);
        if (pageShows(element + ".value === " + typed, 5000)) return true;
    }
    return false;
}

// Points sound tools at the client's own server through the socket in its runtime folder. A cookie
// named in the test's environment belongs to another server and is taken out.
QProcessEnvironment Client::soundServer() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PULSE_SERVER", "unix:" + m_root + "/run/pulse/native");
    env.remove("PULSE_COOKIE");
    return env;
}

// Runs one pactl command against the client's server. An empty result means a failure, a timeout,
// or a command that prints nothing.
QString Client::pactl(const QStringList& args) const
{
    QProcess run;
    run.setProcessEnvironment(soundServer());
    run.start("pactl", args);
    if (!run.waitForFinished(10000) || run.exitCode() != 0) return {};
    return QString::fromUtf8(run.readAllStandardOutput());
}

// Gives 0 both for no server and for more than one, so a caller cannot act on the wrong process.
qint64 Client::soundServerProcess() const
{
    // client-session starts it with the client's runtime folder, where it keeps its socket.
    const auto found = processesWith("pulseaudio", "XDG_RUNTIME_DIR=" + m_root + "/run");
    return found.size() == 1 ? found.front() : 0;
}

// Records mono 16-bit sound at 48 kHz, by default what the client plays. The result can be a
// little longer than asked, and shorter or empty when the device gives too little within five
// times the length.
QByteArray Client::record(int ms, const QString& device) const
{
    QProcess rec;
    rec.setProcessEnvironment(soundServer());
    rec.start("parec", {"-d", device.isEmpty() ? QStringLiteral("road_speaker.monitor") : device, "--rate=48000", "--channels=1", "--format=s16le", "--raw"});
    QByteArray pcm;
    if (!rec.waitForStarted(5000)) return pcm;
    waitUntil([&] {
        pcm += rec.readAllStandardOutput();
        // Two bytes a sample: 500 ms are 48000 samples a second * 2 * 500 / 1000 = 48000 bytes.
        return pcm.size() >= 48000 * 2 * ms / 1000;
    }, ms * 5, 20);
    // parec records until it is stopped, so it is ended here whether or not enough came.
    rec.kill();
    rec.waitForFinished(5000);
    return pcm;
}

// Replaces what the client's microphone hears with a recording; an empty name leaves silence. An
// earlier recording is ended first, so two never overlap. True means that the player has started,
// not that it has finished.
bool Client::speak(const QString& name)
{
    if (m_voice) {
        m_voice->kill();
        m_voice->waitForFinished(5000);
        m_voice.reset();
    }
    // The steady tone comes from a sine module in the sound server; it must go, or it would mix
    // with the speech. It does not come back afterwards.
    QProcess unload;
    unload.setProcessEnvironment(soundServer());
    unload.start("pactl", {"unload-module", "module-sine"});
    // Fails harmlessly once the tone is gone.
    if (!unload.waitForFinished(10000)) return false;
    if (name.isEmpty()) return true;
    m_voice = std::make_unique<QProcess>();
    m_voice->setProcessEnvironment(soundServer());
    m_voice->start("paplay", {"-d", "road_tone", QStringLiteral(ZUV_SOURCE_DIR "/bench/data/") + name});
    return m_voice->waitForStarted(5000);
}

// Splits a recording into windows of 4800 samples, 100 ms each, and gives the level of each in dB
// over a sample value of 1. A rest shorter than a window is dropped: 250 ms of sound give two
// levels.
std::vector<double> Client::hearsWindows(int ms) const
{
    const QByteArray pcm = record(ms);
    const auto* s = reinterpret_cast<const qint16*>(pcm.constData());
    std::vector<double> levels;
    for (qsizetype at = 0; at + 4800 <= pcm.size() / 2; at += 4800) {
        double sum = 0;
        for (qsizetype i = at; i < at + 4800; ++i) sum += double(s[i]) * s[i];
        // The small term keeps the logarithm finite: pure silence comes out as -30 dB, while a
        // constant full-scale signal would be near 90.
        levels.push_back(10 * std::log10(sum / 4800 + 1e-3));
    }
    return levels;
}

// Measures a recording three ways: its overall level, the level at the expected tone, and the
// strongest frequency from 100 to 2000 Hz in steps of 10. A tone that came through has atTone
// close to rms; noise has a high rms and a low atTone.
Client::Level Client::hears(int hz, int ms, const QString& device) const
{
    const QByteArray pcm = record(ms, device);
    const auto* s = reinterpret_cast<const qint16*>(pcm.constData());
    const qsizetype n = pcm.size() / 2;
    if (n == 0) return {-1, -1};  // nothing recorded: the probe itself failed
    // Goertzel power at f turned into the RMS of a sine of that frequency.
    auto at = [&](double f) {
        double s1 = 0, s2 = 0;
        const double k = 2 * std::cos(2 * M_PI * f / 48000.0);
        for (qsizetype i = 0; i < n; ++i) {
            const double s0 = s[i] + k * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        // Rounding can leave the power a hair below zero, which the square root would turn into
        // NaN. The scale gives the RMS: a sine of amplitude 1000 comes out at about 707, whatever
        // the recording's length.
        return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) * std::sqrt(2.0) / double(n);
    };
    double sum = 0;
    for (qsizetype i = 0; i < n; ++i) sum += double(s[i]) * s[i];
    Level level;
    level.rms = std::sqrt(sum / double(n));
    level.atTone = at(hz);
    // Below any possible level, so even silence sets loudestHz, to the first frequency tried. On a
    // tie the lower frequency stays.
    double loudest = -1;
    for (int f = 100; f <= 2000; f += 10)
        if (const double v = at(f); v > loudest) {
            loudest = v;
            level.loudestHz = f;
        }
    return level;
}

namespace {
// The first half makes the expression false rather than an error while the page has not built its
// form.
const QString kSignInFormShown =
    QStringLiteral("document.getElementById('view-signin') && !document.getElementById('view-signin').hidden");
}

// Signs in through the form as a person would. An empty result is success; anything else is a
// report with the page's state, the client's windows, its log and the service's lost connections,
// because a failure may lie with any of them.
QString Client::signIn(Desk& desk, const QString& account, const QString& password, const QString& nick, int ms)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    const auto left = [&] {
        // At least 200 ms, so a wait begun near the deadline still gets a proper look.
        return std::max(200, int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count()));
    };
    // Showing its form (not waiting for the page's load to complete: a picture the page asks
    // for and never gets holds that back, while the form works).
    if (!pageShows(kSignInFormShown, ms)) return "the home page never showed its sign-in form";
    // Asked for before the first click, so requests that fail during the sign-in turn up in the
    // report.
    m_page.keepFailedLoads();
    const QString nickJs = QString::fromUtf8(QJsonDocument(QJsonArray{nick}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    const QString home = "!document.getElementById('view-home').hidden && document.getElementById('who-name').textContent === " + nickJs;
    // Signed in, or refused: an answer to read, not a click that got lost.
    const QString answered = "(" + home + ") || !document.getElementById('signin-error').hidden";
    // The page took the click: its sign-in is on its way, and the answer is waited for.
    const QString sent = "document.getElementById('signin-submit').disabled || (" + answered + ")";
    const QString filled = "document.getElementById('signin-name').value && document.getElementById('signin-org').value &&"
                           " document.getElementById('signin-password').value";
    int clicks = 0, fills = 0;
    while (Clock::now() < end && !pageShows(answered, 200)) {
        // The form sends nothing while a field is empty: filled (again, should the page have
        // been loaded anew meanwhile) before the click.
        if (!pageShows(filled, 200)) {
            ++fills;
            if (!typeInto(desk, "#signin-name", account) || !typeInto(desk, "#signin-org", "zuv") ||
                !typeInto(desk, "#signin-password", password))
                return "could not fill in the sign-in form";
        }
        ++clicks;
        // Once the page has taken the click, the rest of the time goes to waiting for the answer.
        // Otherwise the loop comes round and clicks again after 5 s at most.
        if (clickElement(desk, "#signin-submit") && pageShows(sent, std::min(left(), 5000))) pageShows(answered, left());
    }
    // The loop also ends on a refusal or at the deadline, so the home view decides between success
    // and a report.
    if (!pageShows(home, 1000)) {
        // Collected in one evaluation, so the parts of the report belong to the same moment.
        const QJsonValue state = m_page.read(
            "JSON.stringify({error: document.getElementById('signin-error').hidden ? null :"
            " document.getElementById('signin-error').textContent, sending: document.getElementById('signin-submit').disabled,"
            " signinShown: !document.getElementById('view-signin').hidden, homeShown: !document.getElementById('view-home').hidden,"
            " who: document.getElementById('who-name').textContent, heard: (window.__bridgeEvents || []).map(function (e) { return e.name; })})");
        QStringList said;  // what the program heard of the sign-in
        for (const QString& line : log().split('\n'))
            if (line.contains("login", Qt::CaseInsensitive) || line.contains("console")) said << line;
        QStringList windows;
        for (const Desk::Window& w : desk.windowsOf(pid())) windows << w.title;
        QStringList lost;  // connections the service lost before it could read a request
        for (const QJsonValue& e : QJsonDocument::fromJson(QByteArray::fromStdString(m_service.controlGet("/log"))).array())
            if (e.toObject().value("kind").toString() == "connection")
                lost << QString("host %1: %2").arg(e.toObject().value("host").toInt()).arg(e.toObject().value("message").toString());
        // The log lines and the lost connections are each cut to their last ten, which keeps the
        // report readable.
        return QString("not signed in after %1 clicks and %2 fillings; the page: %3\nits windows: %4\nthe program: %5"
                       "\nthe page's requests the engine could not make: %6\nthe service's lost connections: %7")
            .arg(clicks)
            .arg(fills)
            .arg(state.toString(), windows.join(", "), said.mid(std::max<qsizetype>(0, said.size() - 10)).join('\n'),
                 m_page.failedLoads().join("; "), lost.mid(std::max<qsizetype>(0, lost.size() - 10)).join("; "));
    }
    return {};
}

// Fills in the number, sets both boxes and clicks Join. An empty result says that the join has
// begun, not that it worked: joinOutcome() tells that.
QString Client::joinByNumber(Desk& desk, const QString& number, int ms, bool camera, bool microphone)
{
    if (!typeInto(desk, "#join-number", number)) return "could not type the meeting number";
    for (const auto& [box, wanted] : {std::pair{"#join-camera", camera}, std::pair{"#join-mic", microphone}}) {
        // A click turns a box over, so it is clicked only when it does not already stand as
        // wanted.
        const QString checked = QString("document.querySelector('%1').checked").arg(box);
        const QString want = wanted ? checked : "!" + checked;
        if (!pageShows(want, 1000) && !clickUntil(desk, box, want, ms))
            return QString(box) + (wanted ? " stayed unticked" : " stayed ticked");
    }
    // A banner left from an earlier meeting is no answer to this click: its text must change.
    const QString was = QString::fromUtf8(QJsonDocument(QJsonArray{banner()}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    // A disabled button shows a join under way; a banner with new text shows one that has already
    // been answered, possibly before the button was looked at.
    if (!clickUntil(desk, "#join-submit",
                    "document.getElementById('join-submit').disabled || (!document.getElementById('banner').hidden &&"
                    " document.getElementById('banner').textContent !== " + was + ")", ms))
        return "the join never started";
    return {};
}

// Empty both when the banner is hidden and when the page cannot be read.
QString Client::banner()
{
    return m_page.read("document.getElementById('banner').hidden ? '' : document.getElementById('banner').textContent").toString();
}

// Waits for the banner to say that the join worked or failed. If it still says "Joining" at the
// limit, the result is empty; other text is returned as it is, so callers compare the beginning.
QString Client::joinOutcome(int ms)
{
    QString text;
    waitUntil([&] {
        text = banner();
        return text.startsWith("You are in the meeting") || text.startsWith("Could not join");
    }, ms);
    return text.startsWith("Joining") ? QString() : text;
}

// Adds up processor time and memory for the program and its descendants. Processor time counts
// from each process's start, so two readings must be subtracted for a span, and helpers that end
// in between take their share with them.
Client::Usage Client::usage() const
{
    // The program and every process below it, from /proc.
    std::vector<qint64> tree{pid()};
    bool grew = true;
    // /proc need not list a parent before its child, so the passes go on until one finds nothing
    // new.
    while (grew) {
        grew = false;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator("/proc", ec)) {
            bool digits = true;
            const std::string n = e.path().filename().string();
            for (char c : n) digits = digits && std::isdigit(static_cast<unsigned char>(c));
            if (!digits) continue;
            const qint64 child = std::stoll(n);
            if (std::find(tree.begin(), tree.end(), child) != tree.end()) continue;
            QFile stat(QString::fromStdString(e.path().string() + "/stat"));
            if (!stat.open(QIODevice::ReadOnly)) continue;
            const QByteArray line = stat.readAll();
            // The program's name stands in brackets and may itself hold spaces or brackets, so
            // splitting starts after the last one. From there f[0] is the state, f[1] the parent,
            // f[11] and f[12] the user and system ticks.
            const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (f.size() > 1 && std::find(tree.begin(), tree.end(), f[1].toLongLong()) != tree.end()) {
                tree.push_back(child);
                grew = true;
            }
        }
    }
    Usage u;
    const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
    const double page = static_cast<double>(::sysconf(_SC_PAGESIZE));
    for (qint64 p : tree) {
        QFile stat(QString("/proc/%1/stat").arg(p)), statm(QString("/proc/%1/statm").arg(p));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray line = stat.readAll();
            const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (f.size() > 12) u.cpuSeconds += (f[11].toDouble() + f[12].toDouble()) / tick;  // utime, stime
        }
        if (p == tree.front()) {
            if (statm.open(QIODevice::ReadOnly)) {
                const QList<QByteArray> f = statm.readAll().split(' ');
                // The second field is the resident size in pages: 51200 pages of 4096 bytes are
                // 200 MB.
                if (f.size() > 1) u.programMb = f[1].toDouble() * page / (1024.0 * 1024.0);
            }
            continue;
        }
        ++u.helpers;
        // Helpers are counted by their private pages alone. Much of their resident memory is
        // shared with the program and with each other, and adding it up would count it several
        // times.
        QFile rollup(QString("/proc/%1/smaps_rollup").arg(p));
        if (!rollup.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : rollup.readAll().split('\n'))
            if (line.startsWith("Private_Clean:") || line.startsWith("Private_Dirty:"))
                u.helpersMb += line.simplified().split(' ').value(1).toDouble() / 1024.0;  // kB
    }
    u.rssMb = u.programMb + u.helpersMb;
    return u;
}

// One picture spanning the client's viewable windows, with whatever lies between or over them. A
// client without windows gives a null picture.
QImage Client::screenshot(Desk& desk) const
{
    QImage shot;
    QRect all;
    for (const auto& w : desk.windowsOf(pid())) all = all.united(w.frame);
    return all.isEmpty() ? shot : desk.grab(all);
}

// ---- two people in one meeting

namespace {

// Upper limits, not delays: the waits end as soon as their condition holds, so generous values
// cost time only in a failing run.
constexpr int kPairStartMs = 120000;
constexpr int kPairStepMs = 60000;

// Text that is not a JSON array gives an empty one, so loops over a failed answer just do nothing.
QJsonArray jsonArray(const std::string& text) { return QJsonDocument::fromJson(QByteArray::fromStdString(text)).array(); }

}  // namespace

// The tag keeps apart the scratch folders and pictures of several pairs in one run: the tag "x"
// gives clients "xa" and "xb".
Pair::Pair(const zuv::test::ServiceInfo& service, const QString& tag, int toneA, int toneB)
    : service(service), a(tag + "a", service, toneA), b(tag + "b", service, toneB)
{
}

// The service's record of this meeting, or an empty object when it holds none. endForEveryone()
// relies on the empty object to see that the meeting is over. `number` must have been set by
// create().
QJsonObject Pair::room() const
{
    for (const QJsonValue& r : jsonArray(service.controlGet("/conference/rooms")))
        if (r.toObject().value("id").toString() == "room-" + number) return r.toObject();
    return {};
}

// Goes from the user to the participant's id, then to the logged-in session that carries it. An
// empty result means that the user is not in the room or has no live session.
QString Pair::linkOf(const QString& user) const
{
    QString participant;
    for (const QJsonValue& p : room().value("participants").toArray())
        if (p.toObject().value("user").toString() == user) participant = p.toObject().value("id").toString();
    for (const QJsonValue& s : jsonArray(service.controlGet("/conference/sessions")))
        if (!participant.isEmpty() && s.toObject().value("participantId").toString() == participant &&
            s.toObject().value("loggedIn").toBool())
            return s.toObject().value("sid").toString();
    return {};
}

// Starts both clients, waits for their home windows, places them side by side and signs in one
// after the other. Alice and Bob share one pointer and keyboard, so their steps cannot run at the
// same time.
QString startAndSignIn(Desk& desk, Client& alice, Client& bob, int startMs, int stepMs, const QString& bobNick)
{
    if (!desk.ok()) return "no X server";
    if (!alice.start() || !bob.start()) return "a client did not start";
    int left = 0;
    for (Client* c : {&alice, &bob}) {
        if (!waitUntil([&] { return c->homeWindow(desk) != 0; }, startMs)) return "no home window:\n" + c->log();
        const unsigned long w = c->homeWindow(desk);
        desk.moveTo(w, left, 0);
        // Leaves 8 pixels between the windows, so neither covers the other's page: with a home
        // window 400 wide, the next one starts at 408.
        left += desk.geometry(w).width() + 8;
    }
    // The web engine's first page is part of a client's start: on a loaded machine it takes longer
    // than a step.
    for (Client* c : {&alice, &bob})
        if (!c->pageShows(kSignInFormShown, startMs))
            return "client " + c->name() + ": the home page never showed its sign-in form";
    if (QString why = alice.signIn(desk, "alice", "alice-pass", "Alice", stepMs); !why.isEmpty()) return why;
    return bob.signIn(desk, "bob", "bob-pass", bobNick, stepMs);
}

// Alice makes the meeting; `number` then ties the pair's later questions to the service to this
// room.
QString Pair::create(bool asClass)
{
    number = a.createMeeting(desk, asClass, kPairStepMs);
    return number.isEmpty() ? "no new meeting on Alice's list" : QString();
}

// Waits for the page's word that the client is in, then for the windows to change over: the
// meeting window shown and the home window hidden. The outcome gets twice the usual step.
QString Pair::joined(Client& c)
{
    const QString outcome = c.joinOutcome(kPairStepMs * 2);
    if (!outcome.startsWith("You are in the meeting")) return c.name() + ": " + outcome;
    if (!waitUntil([&] { return c.meetingWindow(desk) != 0 && c.homeWindow(desk) == 0; }, kPairStepMs))
        return c.name() + ": no meeting window";
    if (&c == &a) desk.moveTo(a.meetingWindow(desk), 0, 660);  // out of the way of Bob's home page
    return {};
}

// Notes both meeting windows, sets them so that both can be seen, and makes sure the service has
// two connections. The stored ids hold until a window is made anew.
QString Pair::arrange()
{
    aliceWindow = a.meetingWindow(desk);
    bobWindow = b.meetingWindow(desk);
    desk.moveTo(aliceWindow, 0, 0);
    desk.moveTo(bobWindow, 640, 324);
    if (!waitUntil([&] { return room().value("connected").toArray().size() == 2; }, kPairStepMs))
        return "the server does not hold both:\n" + QString::fromStdString(service.controlGet("/conference/rooms"));
    return {};
}

// The whole way from nothing to two people in one meeting; the first failing step's message comes
// back.
QString Pair::meet(bool asClass)
{
    if (QString why = startAndSignIn(desk, a, b, kPairStartMs, kPairStepMs, bobName); !why.isEmpty()) return why;
    return meetSignedIn(asClass);
}

// For clients already signed in, for example for a second meeting in one run. Alice is fully in
// before Bob starts to join, so she is in the room first.
QString Pair::meetSignedIn(bool asClass)
{
    if (QString why = create(asClass); !why.isEmpty()) return why;
    for (Client* c : {&a, &b}) {
        if (QString why = c->joinByNumber(desk, number, kPairStepMs); !why.isEmpty()) return why;
        if (QString why = joined(*c); !why.isEmpty()) return why;
    }
    return arrange();
}

// The service's record of one user in the room. Without one the object is empty and its fields
// read as empty strings, which suits polling.
QJsonObject Pair::participant(const QString& user) const
{
    for (const QJsonValue& p : room().value("participants").toArray())
        if (p.toObject().value("user").toString() == user) return p.toObject();
    return {};
}

namespace {
QString barButton(const QString& name) { return QStringLiteral("BottomBar/") + name; }
}  // namespace

// Up to four clicks with a wait of 15 s after each. `done` is checked before a click, because
// clicking a toggle a second time would undo it.
bool Pair::clickBarUntil(Client& who, const QString& button, const std::function<bool()>& done)
{
    for (int attempt = 0; attempt < 4 && !done(); ++attempt) {
        if (who.clickWidget(desk, barButton(button))) waitUntil(done, kPairStepMs / 4);
    }
    return done();
}

// Finds the id of the media session with which a user sends: user to participant, participant to
// the streams it owns, then the "publish" session that has one of those ids. `room` is a snapshot,
// so a caller that polls must fetch it anew.
QString publicationOf(const zuv::test::ServiceInfo& service, const QJsonObject& room, const QString& user)
{
    QString owner;
    for (const QJsonValue& p : room.value("participants").toArray())
        if (p.toObject().value("user").toString() == user) owner = p.toObject().value("id").toString();
    if (owner.isEmpty()) return {};
    QStringList streams;
    for (const QJsonValue& st : room.value("streams").toArray())
        if (st.toObject().value("info").toObject().value("owner").toString() == owner)
            streams << st.toObject().value("id").toString();
    const QJsonObject media = QJsonDocument::fromJson(QByteArray::fromStdString(service.controlGet("/conference/media"))).object();
    for (const QJsonValue& s : media.value("sessions").toArray()) {
        const QJsonObject o = s.toObject();
        if (o.value("kind") == "publish" && streams.contains(o.value("id").toString())) return o.value("id").toString();
    }
    return {};
}

// What the service has received over the user's publication. The media list is asked for a second
// time, so a session that ends between the two questions gives an empty object.
QJsonObject receivedFrom(const zuv::test::ServiceInfo& service, const QJsonObject& room, const QString& user)
{
    const QString id = publicationOf(service, room, user);
    if (id.isEmpty()) return {};
    const QJsonObject media = QJsonDocument::fromJson(QByteArray::fromStdString(service.controlGet("/conference/media"))).object();
    for (const QJsonValue& s : media.value("sessions").toArray())
        if (s.toObject().value("id").toString() == id) return s.toObject().value("received").toObject();
    return {};
}

// The id of the first session that receives the user's publication. With more than two people in
// the room there can be several such sessions.
QString subscriptionTo(const zuv::test::ServiceInfo& service, const QJsonObject& room, const QString& user)
{
    const QString publication = publicationOf(service, room, user);
    if (publication.isEmpty()) return {};
    const QJsonObject media = QJsonDocument::fromJson(QByteArray::fromStdString(service.controlGet("/conference/media"))).object();
    for (const QJsonValue& s : media.value("sessions").toArray()) {
        const QJsonObject o = s.toObject();
        if (o.value("kind") == "subscribe" && o.value("from").toString() == publication) return o.value("id").toString();
    }
    return {};
}

// Makes the service hold one media session, then waits until the clients have replaced it by
// themselves and media flows again. `sessionOf` is called repeatedly and must ask the service each
// time; an empty result is success.
QString loseTheSession(const zuv::test::ServiceInfo& service, const QString& what,
                       const std::function<QString()>& sessionOf, const std::function<bool()>& flowing, int limitMs)
{
    const QString lost = sessionOf();
    if (lost.isEmpty()) return "no " + what + ": " + QString::fromStdString(service.controlGet("/conference/media"));
    const QString held = QString::fromStdString(
        service.controlPost("/conference/media/hold", QStringLiteral("{\"session\":\"%1\"}").arg(lost).toStdString()));
    if (!held.contains("\"held\":true")) return "the service did not hold " + what + ": " + held;
    const auto since = std::chrono::steady_clock::now();
    const bool again = waitUntil([&] {
        const QString now = sessionOf();
        // The held session can stay listed, so a different id is what proves that a new one was
        // made; `flowing` adds that it is in use.
        return !now.isEmpty() && now != lost && flowing();
    }, limitMs, 1000);
    std::cout << what.toStdString() << " made again after "
              << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - since).count()
              << " s" << std::endl;
    if (!again) return "no new " + what + ": " + QString::fromStdString(service.controlGet("/conference/media"));
    return {};
}

QString loseThePublication(const zuv::test::ServiceInfo& service, const std::function<QJsonObject()>& room,
                           const QString& user, int limitMs)
{
    // Thirty video frames on the new publication count as flowing. receivedFrom() looks up the
    // current publication, so the frames of the held one are not counted once the new one stands.
    return loseTheSession(
        service, user + "'s publication", [&] { return publicationOf(service, room(), user); },
        [&] { return receivedFrom(service, room(), user).value("videoFrames").toInt() >= 30; }, limitMs);
}

// The qualified name is needed: inside the class the plain one would find this member and not the
// free function.
QJsonObject Pair::receivedFrom(const QString& user) const { return zuv::road::receivedFrom(service, room(), user); }

// Opens the live settings if they are not open and waits until their page is loaded and ready.
// `settings` receives the window as a side effect of the check, so it is filled in by the time
// this returns true.
bool openLiveSettings(Desk& desk, Client& host, PageProbe& page, Desk::Window& settings, int stepMs)
{
    const auto shown = [&] { return (settings = host.windowTitled(desk, "Live settings")).id != 0; };
    // One click: while the meeting is live, Live stops it without opening anything.
    if (!shown() && host.clickWidget(desk, "BottomBar/toolButtonLive")) waitUntil(shown, stepMs / 3);
    if (!shown()) return false;
    return waitUntil([&] { return page.attached() || page.attach(host.devtoolsPort(), "/portal/live"); }, stepMs / 3) &&
           waitUntil([&] { return page.read("!!(window.live && window.live.ready)").toBool(); }, stepMs / 3);
}

// Clicks a button in the live settings until `done` holds, in up to three rounds. The page's
// connection is made anew in each round, because the window may have been closed and opened in
// between.
bool askLive(Desk& desk, Client& host, const QString& button, const std::function<bool()>& done, Artifacts* artifacts,
             int stepMs)
{
    for (int attempt = 0; attempt < 3 && !done(); ++attempt) {
        Desk::Window settings;
        PageProbe page;
        if (!openLiveSettings(desk, host, page, settings, stepMs)) continue;
        desk.activate(settings.id);
        if (artifacts) artifacts->save(desk.grab(settings.frame), "live-settings", host.name());
        if (host.clickElementIn(desk, page, settings.id, button)) waitUntil(done, stepMs / 3);
    }
    return done();
}

// Opens the host's tool box and, through it, the list of requests. An empty result means that the
// list's switch is on the screen.
QString openLinkRequests(Desk& desk, Client& host, Artifacts* artifacts, const std::function<void()>& toolBox,
                         int stepMs)
{
    const QString button = QStringLiteral("MoreToolPanel/live_link");
    const QString list = QStringLiteral("MeetingApplyJoinListView/switchButton");
    for (int attempt = 0; attempt < 3; ++attempt) {
        desk.activate(host.meetingWindow(desk));
        if (!host.clickWidget(desk, "BottomBar/toolButtonMore", stepMs)) return "no More on the host's bar";
        // The button can be off for a moment after the box opens. If it stays off, Escape closes
        // the box, so that the next click on More opens it afresh.
        if (!waitUntil([&] { return host.widgetState(button).value("enabled").toBool(); }, stepMs / 6)) {
            if (artifacts) artifacts->save(host.screenshot(desk), "tool-box", host.name());
            desk.key("Escape");
            continue;
        }
        // The caller's own look at the tool box, taken while it is open; choosing an entry below
        // may close it.
        if (toolBox) toolBox();
        if (host.clickWidget(desk, button, stepMs / 6) && host.widgetRect(list, stepMs / 6)) return {};
        desk.key("Escape");
    }
    return "no requests button on in the tool box: " +
           QString::fromUtf8(QJsonDocument(host.widgetState(button)).toJson(QJsonDocument::Compact));
}

// Clicks the switch in the requests list until `done` holds. The place is asked for anew in each
// round, since the list may have moved.
bool switchLinkRequests(Desk& desk, Client& host, const std::function<bool()>& done, int stepMs)
{
    const QString button = QStringLiteral("MeetingApplyJoinListView/switchButton");
    for (int attempt = 0; attempt < 3 && !done(); ++attempt) {
        const unsigned long listWindow = host.widgetState(button).value("window").toString().toULong();
        desk.activate(listWindow);
        const std::optional<QRect> at = settledRect(desk, host, button, listWindow, stepMs / 2);
        if (!at) return false;
        desk.click(at->center().x(), at->center().y());
        waitUntil(done, stepMs / 3);
    }
    // A last wait of a whole step, for an effect that comes late; a further click could turn the
    // switch back.
    return waitUntil(done, stepMs);
}

// Types a line into the chat and sends it. `window` is a function because the chat window can be
// made anew between tries.
bool sayInChat(Desk& desk, Client& who, PageProbe& chat, const std::function<unsigned long()>& window,
               const QString& text)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!who.clickElementIn(desk, chat, window(), "#input")) continue;
        if (!chat.takesKeys("document.getElementById('input')", 3000)) continue;
        desk.type(text);
        if (!waitUntil([&] { return chat.read("document.getElementById('input').value").toString() == text; }, 5000))
            continue;
        // Sent only when the field holds exactly the text. From here there is no further try: the
        // answer is whether the field empties, so one message cannot go out twice.
        desk.key("Return");
        return waitUntil([&] { return chat.read("document.getElementById('input').value").toString().isEmpty(); }, 5000);
    }
    return false;
}

// Wants the exact title "Chat", unlike windowTitled(), which accepts a longer one.
unsigned long chatWindowOf(Desk& desk, Client& c)
{
    for (const Desk::Window& w : desk.windowsOf(c.pid()))
        if (w.title == QLatin1String("Chat")) return w.id;
    return 0;
}

// Opens the chat window if needed, then waits for its page to be listed by DevTools and after that
// for its own script to be ready. The probe stays attached for the caller.
QString openChatPage(Desk& desk, Client& c, PageProbe& chat, int stepMs)
{
    for (int attempt = 0; attempt < 4 && !chatWindowOf(desk, c); ++attempt)
        if (c.clickWidget(desk, "BottomBar/toolButtonChat")) waitUntil([&] { return chatWindowOf(desk, c) != 0; }, stepMs / 4);
    if (!chatWindowOf(desk, c)) return c.name() + ": no chat window";
    if (!waitUntil([&] { return chat.attached() || chat.attach(c.devtoolsPort(), "/toolpages/chat/"); }, stepMs))
        return c.name() + ": the chat page did not load";
    if (!waitUntil([&] { return chat.read("!!window.chat && document.readyState === 'complete'").toBool(); }, stepMs))
        return c.name() + ": the chat page is not ready";
    return QString();
}

// Builds the condition for a message shown in the chat, to be evaluated in its page. Name and
// content go between single quotes as they are, so they must hold no quote or backslash.
QString chatShows(const QString& name, const QString& content, bool mine)
{
    return QString("window.chat && window.chat.shown.some(function (m) { return m.name === '%1' && m.content === '%2'"
                   " && m.mine === %3; })")
        .arg(name, content, mine ? "true" : "false");
}

// Clicks a button on the bar and reports whether it visibly reacted. It compares text, checked
// state and, failing those, "mute" or the picture with what was recorded before the click.
bool pressBarButton(Desk& desk, Client& who, const QString& button)
{
    const std::optional<QRect> face = who.widgetRect(barButton(button), kPairStepMs / 4);
    if (!face) return false;
    const auto look = [&] {
        // Brings the window forward first, or the picture could show another window lying over the
        // button.
        if (const unsigned long window = who.meetingWindow(desk)) desk.activate(window);
        return desk.grab(*face);
    };
    const QImage before = look();
    const QJsonObject was = who.widgetState(barButton(button));
    const auto changed = [&] {
        const QJsonObject now = who.widgetState(barButton(button));
        if (now.value("text") != was.value("text") || now.value("checked") != was.value("checked")) return true;
        // A microphone's or camera's button says it in its "mute"; its look moves with the sound
        // level, so the look alone tells nothing there.
        const QJsonValue mute = was.value("properties").toObject().value("mute");
        if (!mute.isUndefined()) return now.value("properties").toObject().value("mute") != mute;
        return look() != before;
    };
    // A toggle clicked again too soon turns back: a second click only after a long wait (a camera
    // or microphone may take seconds to open on a loaded machine).
    for (int attempt = 0; attempt < 2 && !changed(); ++attempt) {
        who.clickWidget(desk, barButton(button));
        waitUntil(changed, kPairStepMs / 3);
    }
    return changed();
}

// Returns Alice's participant list, opening it if it is not shown. Callers must check the id,
// which is 0 when it did not open.
Desk::Window Pair::aliceList()
{
    Desk::Window list;
    const auto shown = [&] { return (list = a.windowTitled(desk, "Participants")).id != 0; };
    // Her bar's "Roster" button.
    for (int attempt = 0; attempt < 3 && !shown(); ++attempt) {
        if (a.clickWidget(desk, barButton("toolButtonMember"))) waitUntil(shown, kPairStepMs / 3);
    }
    return list;
}

// Uses bobName as it stands now, which is why renameBob() must keep it up to date.
QString Pair::pickOnBobsRow(const Desk::Window& list, const QString& entry, const std::function<bool()>& done,
                           Artifacts& artifacts, const QString& shot)
{
    return pickOnRow(list, bobName, entry, done, artifacts, shot);
}

// Opens the menu on one participant's row and chooses an entry, until `done` holds or three rounds
// are over. The menu's button exists only under the pointer, so the order is fixed: list to the
// front, pointer on the row, button, entry.
QString Pair::pickOnRow(const Desk::Window& list, const QString& nick, const QString& entry,
                        const std::function<bool()>& done, Artifacts& artifacts, const QString& shot)
{
    // The row (named after its participant); the menu button beside the name shows while the pointer is on it.
    const QString name = QStringLiteral("RosterListView/@%1/nameContainer").arg(nick);
    for (int attempt = 0; attempt < 3 && !done(); ++attempt) {
        const std::optional<QRect> row = a.widgetRect(name, kPairStepMs / 6);
        if (!row) continue;
        desk.activate(list.id);
        desk.pointerTo(row->center().x(), row->center().y());
        if (!a.clickWidget(desk, name + "/moreBtn", 5000)) continue;
        const std::optional<QRect> at = a.widgetRect(entry, kPairStepMs / 6);
        const bool menu = at.has_value();
        if (menu) {
            // It is drawn in steps on a busy display; the click waits for the whole of it.
            QImage shown = desk.grab(*at);
            // Two equal pictures 300 ms apart mean that the menu has finished drawing.
            waitUntil([&] {
                const QImage now = desk.grab(*at);
                const bool settled = now == shown;
                shown = now;
                return settled;
            }, 5000, 300);
        }
        // Taken before the click and also when no menu came, so a failure can be seen. The 200
        // pixels added on the right make room for a menu that reaches past the list.
        artifacts.save(desk.grab(list.frame.adjusted(0, 0, 200, 0)), QStringLiteral("%1-%2").arg(shot).arg(attempt), a.name());
        if (!menu) {
            a.closeMenus(desk);  // one that comes late goes; a blind Escape would close her list
            continue;
        }
        // With no time to wait, since the entry was found just above.
        a.clickWidget(desk, entry, 0);
        waitUntil(done, kPairStepMs / 3);
    }
    // The first character is the "@" that marks a lookup by text; the message leaves it out.
    return done() ? QString() : "Alice's \"" + entry.mid(1) + "\" on " + nick + "'s row did nothing";
}

// Sets Bob's role through Alice's list and follows it to his side, where he must be told and must
// confirm. The pick's own result is left aside: the role at the service decides.
QString Pair::bringBobOnStage(Artifacts& artifacts)
{
    const auto role = [&] { return participant("ubob").value("role").toString(); };
    const Desk::Window list = aliceList();
    if (!list.id) return "Alice's participant list did not open";
    pickOnBobsRow(list, "@Set as attendee", [&] { return role() == "guest"; }, artifacts, "stage-menu");
    if (role() != "guest") return "Alice could not bring Bob on stage: his role is \"" + role() + "\"";
    // Bob is told ("got it").
    if (!waitUntil([&] { return b.windowTitled(desk, "hint").id != 0; }, kPairStepMs)) return "Bob is not told he is on stage";
    if (const Desk::Window told = b.windowTitled(desk, "hint"); told.id)
        artifacts.save(desk.grab(told.frame), "told-on-stage", b.name());
    if (!b.answerBox(desk, "hint", "btnConfirm")) return "Bob's note that he is on stage stayed";
    // Her list goes, so that her video row shows.
    desk.close(list.id);
    // Waits until the list is gone, so that it does not cover what the next step looks at.
    if (!waitUntil([&] { return a.windowTitled(desk, "Participants").id == 0; }, kPairStepMs))
        return "Alice's participant list did not close";
    return {};
}

// Hands the host's role to Bob; the service calls it "presenter". Afterwards Alice no longer has
// it, so later steps that need a host should use Bob's client.
QString Pair::makeBobHost(Artifacts& artifacts)
{
    const auto role = [&] { return participant("ubob").value("role").toString(); };
    const Desk::Window list = aliceList();
    if (!list.id) return "Alice's participant list did not open";
    pickOnBobsRow(list, "@Set as host", [&] { return role() == "presenter"; }, artifacts, "host-menu");
    if (role() != "presenter") return "Alice could not make Bob host: his role is \"" + role() + "\"";
    desk.close(list.id);
    if (!waitUntil([&] { return a.windowTitled(desk, "Participants").id == 0; }, kPairStepMs))
        return "Alice's participant list did not close";
    return {};
}

// Closes the host's window, chooses to finish the meeting and waits until the service has dropped
// the room and both clients are home.
QString Pair::endForEveryone(Client& host)
{
    // Closed again only while no leave dialog shows: a second close under a slow dialog asks twice.
    const QString finish = QStringLiteral("MeetingLeaveDialog/btnFinishMeeting");
    for (int attempt = 0; attempt < 3 && !host.widgetRect(finish, 0); ++attempt) {
        const unsigned long window = host.meetingWindow(desk);
        desk.activate(window);
        desk.close(window);
        // Only a wait for the dialog; its result is looked at in the loop's condition.
        host.widgetRect(finish, kPairStepMs / 4);
    }
    if (!host.clickWidget(desk, finish, kPairStepMs)) return host.name() + "'s window asked nothing";
    if (!waitUntil([&] { return room().isEmpty(); }, kPairStepMs)) return "the meeting still runs at the server";
    for (Client* c : {&a, &b}) {
        const bool home = waitUntil([&] {
            // Either client may be told that the meeting ended, under one of two titles. The boxes
            // are answered inside the wait, since they can come late and may keep the client from
            // going home.
            for (const Desk::Window& w : desk.windowsOf(c->pid()))
                if (w.title == QLatin1String("Warning") || w.title == QLatin1String("hint"))
                    c->answerBox(desk, w.title, kLeaveQuestionConfirm);
            return c->homeWindow(desk) != 0 && c->meetingWindow(desk) == 0;
        }, kPairStepMs);
        if (!home) return c->name() + " is not home after the meeting ended";
    }
    return {};
}

// Changes Bob's name from Alice's list and follows it to the service and to his own tile.
QString Pair::renameBob(Artifacts& artifacts, const QString& name)
{
    const Desk::Window list = aliceList();
    if (!list.id) return "Alice's participant list did not open";
    const QString field = "RosterListView/lineEditName";
    const QString picked =
        pickOnBobsRow(list, "@Modify nickname", [&] { return a.widgetRect(field, 0).has_value(); }, artifacts, "rename-menu");
    if (!picked.isEmpty()) return picked;
    if (!a.takesKeys(field)) return "Bob's name field in Alice's list does not get the keys";
    desk.key("a", true);  // the field holds his name: the typing replaces it
    desk.type(name);
    desk.key("Return");
    const auto held = [&] { return participant("ubob").value("nickname").toString(); };
    if (!waitUntil([&] { return held() == name; }, kPairStepMs)) return "the service holds Bob as " + held();
    desk.close(list.id);
    if (!b.widgetRect("videoInfoView/@" + name + "(me)", kPairStepMs)) return "Bob's tile does not show his new name";
    // Updated last, when the service and Bob's client both show the new name; pickOnBobsRow()
    // finds his row by it.
    bobName = name;
    return {};
}

// Counts the camera pictures along one line of the window. A negative y takes the middle: for a
// window 600 high, the row 300 below its top. -1 means that the line could not be read, which
// differs from 0 pictures.
int Pair::tilesAcross(unsigned long window, int y)
{
    desk.activate(window);
    const QRect f = desk.geometry(window);
    const QImage row = desk.grab(QRect(f.x(), f.y() + (y < 0 ? f.height() / 2 : y), f.width(), 1));
    return row.isNull() ? -1 : cameraPicturesAcross(row);
}

// Saves a picture of each running client, with its meeting window in front or, outside a meeting,
// its home window.
void Pair::shoot(Artifacts& artifacts, const QString& step)
{
    for (Client* c : {&a, &b}) {
        if (!c->running()) continue;
        const unsigned long front = c->meetingWindow(desk) ? c->meetingWindow(desk) : c->homeWindow(desk);
        if (front) desk.activate(front);
        artifacts.save(c->screenshot(desk), step, c->name());
    }
}

// Enters full screen through the title bar's menu and leaves it with Escape. Success is judged by
// the size the program itself reports, compared with the screen.
bool fullScreenFromMenu(Desk& desk, Client& who, unsigned long window, bool full)
{
    // The window as the program lays it out: the whole screen in full screen.
    const auto whole = [&] {
        const QJsonObject w = who.widgetState("MeetingMainWindow");
        return QRect(w.value("x").toInt(), w.value("y").toInt(), w.value("width").toInt(), w.value("height").toInt()) ==
               desk.screen();
    };
    for (int attempt = 0; attempt < 3 && whole() != full; ++attempt) {
        desk.activate(window);
        if (full) {
            // When the menu opened but its entry could not be clicked, the menu is closed, so the
            // next round starts from a clean state.
            if (who.clickWidget(desk, "TitleBarView/toolButtonMore", 5000) && !who.clickWidget(desk, "@Full Screen", 5000))
                who.closeMenus(desk);
        } else {
            desk.key("Escape");
        }
        waitUntil([&] { return whole() == full; }, 10000);
    }
    return whole() == full;
}

// Leaves a meeting by closing its window and confirming the question if one comes. Some closings
// ask nothing, so the first wait ends on either the dialog or the window's absence. The result
// depends on the end state alone: home window shown, no meeting window.
bool leaveByClosing(Desk& desk, Client& who, unsigned long window, int ms)
{
    desk.close(window);
    Desk::Window box;
    waitUntil([&] {
        box = leaveQuestion(desk, who.pid(), window);
        return box.id != 0 || who.meetingWindow(desk) == 0;
    }, ms);
    if (box.id) who.answerBox(desk, box.title, kLeaveQuestionConfirm);
    return waitUntil([&] { return who.homeWindow(desk) != 0 && who.meetingWindow(desk) == 0; }, ms);
}

}  // namespace zuv::road
