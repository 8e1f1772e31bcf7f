#pragma once

// A person's pointer through the X test extension: the X server makes the events, so Qt's pointer
// grab orders the presses, moves and crossings as it does for a hand. For tests on an X server of
// their own (PrivateScreenMain.h) or holding the ctest lock zuv_x_pointer. Include it after every
// other header: the X headers' macros (None, Unsorted, ...) break Qt's.

#include <QApplication>
#include <QElapsedTimer>
#include <QPoint>
#include <QWidget>
#include <QWindow>

#include <vector>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace zuv::test {

class XTestPointer {
public:
    XTestPointer() : m_display(XOpenDisplay(nullptr)) {}
    ~XTestPointer()
    {
        if (m_display) XCloseDisplay(m_display);
    }
    XTestPointer(const XTestPointer&) = delete;
    XTestPointer& operator=(const XTestPointer&) = delete;
    bool ok() const { return m_display != nullptr; }

    // Shows the window and waits until the X server shows it (where the pointer can meet it).
    static bool show(QWidget& window, int ms = 10000)
    {
        window.show();
        QElapsedTimer t;
        t.start();
        while (!window.windowHandle() || !window.windowHandle()->isExposed()) {
            if (t.elapsed() > ms) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    // Presses the left button at the first point (screen pixels), moves through the others and
    // lets go at the last; the program sees each step before the next.
    void pressAlong(const std::vector<QPoint>& path)
    {
        if (path.empty()) return;
        XTestFakeMotionEvent(m_display, -1, path.front().x(), path.front().y(), CurrentTime);
        settle();
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        settle();
        for (size_t i = 1; i < path.size(); ++i) {
            XTestFakeMotionEvent(m_display, -1, path[i].x(), path[i].y(), CurrentTime);
            settle();
        }
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        settle();
    }

private:
    void settle()
    {
        XSync(m_display, False);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 80) QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    Display* m_display;
};

}  // namespace zuv::test
