#pragma once

// The walks' desktop, as a user's: an X server of the walk's own under a plain window manager
// (openbox) and, with --compositor=xcompmgr or --compositor=picom, a compositing manager beside it,
// started as a desktop session starts it (no options, no configuration file in the fresh home).
// Under the window it reads the walk raises a backdrop of a loud pattern no screen of the program
// paints, so that what the window leaves see-through shows on the display as that pattern.

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "PrivateXServer.h"
#include "WalkSupport.h"
#include "window/CompositorWatch.h"

namespace ui_walk {

// The full-screen window of the pattern.
class Backdrop : public QWidget {
public:
    Backdrop()
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    {
        setObjectName(QStringLiteral("WalkBackdrop"));
        setWindowTitle(QStringLiteral("backdrop"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        const QRect r = event->rect();
        const QPoint at = mapToGlobal(QPoint(0, 0));
        for (int y = r.top() - r.top() % kBackdropCell; y <= r.bottom(); y += kBackdropCell)
            for (int x = r.left() - r.left() % kBackdropCell; x <= r.right(); x += kBackdropCell)
                painter.fillRect(x, y, kBackdropCell, kBackdropCell, backdropColour(at.x() + x, at.y() + y));
    }
};

// The desktop for the walk's process: starts the server and the managers before the application,
// the backdrop once the application runs.
class WalkDesktop {
public:
    WalkDesktop(int argc, char** argv) : m_screen({"-screen", "0", "1920x1080x24"})
    {
        for (int i = 1; i < argc; ++i)
            if (std::strncmp(argv[i], "--compositor=", 13) == 0) m_compositor = argv[i] + 13;
        if (m_screen.display().empty() || !m_screen.startWindowManager()) {
            std::fprintf(stderr, "the walk's desktop did not start\n");
            return;
        }
        setenv("DISPLAY", m_screen.display().c_str(), 1);
        if (!m_compositor.empty() && !m_screen.startClient({m_compositor})) {
            std::fprintf(stderr, "%s did not start\n", m_compositor.c_str());
            return;
        }
        m_started = true;
    }
    bool started() const { return m_started; }

    // Once the application is made: the walk reads what the desktop shows, under a compositor only
    // once it draws, and with the backdrop under every window.
    bool prepare()
    {
        if (!m_compositor.empty()) {
            setDesktop(m_compositor == "xcompmgr" ? QStringLiteral("composited")
                                                  : QString::fromStdString(m_compositor) + "_composited");
            if (!QTest::qWaitFor([] { return zuv::platform::CompositorWatch::instance()->isRunning(); }, 20000)) {
                std::fprintf(stderr, "the compositing manager did not start\n");
                return false;
            }
        }
        m_backdrop = std::make_unique<Backdrop>();
        m_backdrop->show();
        const QRect area = m_backdrop->geometry();
        // The display shows the pattern where no other window lies (a window manager may place it late).
        const bool shown = QTest::qWaitFor([&] {
            const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            for (QPoint p : {area.topLeft() + QPoint(1, 1), area.center(), area.bottomRight() - QPoint(9, 9)})
                if (QColor(screen.pixel(p)) != QColor(backdropColour(p.x(), p.y()))) return false;
            return true;
        }, 20000);
        if (!shown) {
            std::fprintf(stderr, "the backdrop does not show\n");
            return false;
        }
        backdropWindow() = m_backdrop.get();
        return true;
    }
    // Before the application goes.
    void finish()
    {
        m_backdrop.reset();
    }

private:
    zuv::test::PrivateXServer m_screen;
    std::string m_compositor;
    bool m_started = false;
    std::unique_ptr<Backdrop> m_backdrop;
};

}  // namespace ui_walk
