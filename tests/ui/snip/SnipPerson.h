#pragma once

// What the region screenshot tests share: a person at the X display (pointer and keys through the X
// test extension) and a helper window of a known colour in a process of its own, since the tool
// leaves its own process's windows out.
// Our headers come before the X ones, whose macros (None, ...) would break them.
#include <SnipManager.h>
#include <SnipScreen.h>
#include <SnipViews.h>
#include <gtest/gtest.h>
#include "platform/screen/WindowList.h"
#include "platform/screen/X11Display.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QWidget>

#include <sstream>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <functional>
#include <optional>

namespace sniptest {

inline const QColor kWindowColour(20, 200, 40);
inline const QSize kWindowSize(400, 300);

inline bool waitFor(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 16 && std::abs(a.green() - b.green()) < 16 &&
           std::abs(a.blue() - b.blue()) < 16;
}

class Person {
public:
    Person() : m_display(XOpenDisplay(nullptr)) {}
    ~Person()
    {
        if (m_display) XCloseDisplay(m_display);
    }
    Person(const Person&) = delete;
    Person& operator=(const Person&) = delete;

    Display* display() const { return m_display; }
    void moveTo(QPoint p)
    {
        XTestFakeMotionEvent(m_display, -1, p.x(), p.y(), CurrentTime);
        settle();
    }
    void button(bool down)
    {
        XTestFakeButtonEvent(m_display, 1, down, CurrentTime);
        settle();
    }
    void click(QPoint p)
    {
        moveTo(p);
        button(true);
        button(false);
    }
    void drag(QPoint from, QPoint to)
    {
        moveTo(from);
        button(true);
        moveTo((from + to) / 2);
        moveTo(to);
        button(false);
    }
    // Asks the window manager for another desktop, as a pager does.
    void switchDesktop(long desktop)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = DefaultRootWindow(m_display);
        e.xclient.message_type = XInternAtom(m_display, "_NET_CURRENT_DESKTOP", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = desktop;
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, DefaultRootWindow(m_display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &e);
        settle();
    }
    void key(KeySym sym)
    {
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        settle();
    }
    void settle()
    {
        XSync(m_display, False);
        // Let the panels see each step before the next one.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60) QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

private:
    Display* m_display;
};

// The helper process: this test binary started again with "--colour-window X Y".
inline bool isColourWindowRun(int argc, char** argv)
{
    return argc > 1 && QByteArray(argv[1]) == "--colour-window";
}

inline int runColourWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Above the windows other tests open on the shared display.
    QWidget w(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    w.setWindowTitle(QStringLiteral("colour"));
    w.setAutoFillBackground(true);
    QPalette p = w.palette();
    p.setColor(QPalette::Window, kWindowColour);
    w.setPalette(p);
    w.setFixedSize(kWindowSize);
    w.move(argc > 3 ? QPoint(atoi(argv[2]), atoi(argv[3])) : QPoint(300, 200));
    w.show();
    return app.exec();
}

inline bool startColourWindow(QProcess& helper, QPoint at)
{
    helper.start(QApplication::applicationFilePath(),
                 {QStringLiteral("--colour-window"), QString::number(at.x()), QString::number(at.y())});
    return helper.waitForStarted();
}

// The helper's window, found by its process: other tests on the shared display show windows
// of the same size, and one found by size alone may be theirs.
inline std::optional<QRect> colourWindow(const QProcess& helper)
{
    auto display = zuv::platform::screen::X11Display::open();
    if (!display || helper.processId() <= 0) return std::nullopt;
    const double ratio = qApp->devicePixelRatio();
    for (const auto& w : zuv::platform::screen::listStackedWindows(*display))
        if (w.pid == helper.processId() && w.visible && w.onCurrentDesktop)
            return QRectF(w.x / ratio, w.y / ratio, w.width / ratio, w.height / ratio).toRect();
    return std::nullopt;
}

// What the display and the helper show when its window does not come: the helper's state and
// what it printed, and the windows the window manager lists.
inline std::string colourWindowReport(QProcess& helper)
{
    std::ostringstream out;
    out << "helper: " << (helper.state() == QProcess::Running ? "running" : "not running");
    if (helper.state() == QProcess::NotRunning)
        out << ", exit code " << helper.exitCode() << (helper.exitStatus() == QProcess::CrashExit ? " (crashed)" : "");
    out << ", pid " << helper.processId() << "; printed: " << helper.readAllStandardError().toStdString();
    auto display = zuv::platform::screen::X11Display::open();
    if (!display) return out.str() + "; no display";
    for (const auto& w : zuv::platform::screen::listStackedWindows(*display))
        out << "\n  window \"" << w.title << "\" pid " << w.pid << " at " << w.x << "," << w.y
            << (w.visible ? "" : " hidden") << (w.onCurrentDesktop ? "" : " elsewhere");
    return out.str();
}

}  // namespace sniptest
