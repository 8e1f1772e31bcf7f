// The meeting window's fixed ratio holds for the user's drags of it (through the window manager,
// openbox on an X server of the test's own) and leaves the program's own sizes as they are, with
// and without a compositing manager.

#include "util/MacWidgetHelper.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <PrivateXServer.h>
// The X headers last: their macros break Qt's.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

zuv::test::PrivateXServer* g_screen = nullptr;

// Whether a compositing manager owns the screen's selection.
bool composited()
{
    Display* d = XOpenDisplay(nullptr);
    const bool owned = XGetSelectionOwner(d, XInternAtom(d, "_NET_WM_CM_S0", False)) != 0;
    XCloseDisplay(d);
    return owned;
}

// Openbox's own way to resize: Alt and the right button dragged from near an edge or a corner.
// The window manager holds the pointer meanwhile; the window sees only its new sizes.
class AltDrag {
public:
    AltDrag() : m_display(XOpenDisplay(nullptr)) {}
    ~AltDrag() { XCloseDisplay(m_display); }
    // Drags from `from` by `by` in steps, each given the time of the window's resize it brings
    // (the window manager may fold steps together), and lets go; false while the window manager
    // still holds the pointer.
    bool drag(QWidget& window, QPoint from, QPoint by)
    {
        const KeyCode alt = XKeysymToKeycode(m_display, XStringToKeysym("Alt_L"));
        XTestFakeMotionEvent(m_display, -1, from.x(), from.y(), CurrentTime);
        XTestFakeKeyEvent(m_display, alt, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 3, True, CurrentTime);
        XSync(m_display, False);
        for (int i = 1; i <= 4; ++i) {
            const QSize before = window.size();
            const QPoint to = from + by * i / 4;
            XTestFakeMotionEvent(m_display, -1, to.x(), to.y(), CurrentTime);
            XSync(m_display, False);
            // Each step's size, and the keeper's answer to it.
            (void)QTest::qWaitFor([&] { return window.size() != before; }, 2000);
        }
        XTestFakeButtonEvent(m_display, 3, False, CurrentTime);
        XTestFakeKeyEvent(m_display, alt, False, CurrentTime);
        XSync(m_display, False);
        // The window manager has ended the drag once it no longer holds the pointer.
        return QTest::qWaitFor([&] {
            const bool free = XGrabPointer(m_display, DefaultRootWindow(m_display), False, 0, GrabModeAsync,
                                           GrabModeAsync, 0, 0, CurrentTime) == GrabSuccess;
            if (free) XUngrabPointer(m_display, CurrentTime);
            XSync(m_display, False);
            return free;
        }, 10000);
    }

private:
    Display* m_display;
};

// The window's size at the X server: what the window manager has made of the asks so far.
QSize serverSize(const QWidget& window)
{
    Display* d = XOpenDisplay(nullptr);
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    const bool read = XGetGeometry(d, window.winId(), &root, &x, &y, &w, &h, &border, &depth);
    XCloseDisplay(d);
    return read ? QSize(int(w), int(h)) : QSize();
}

// Waits until the window is `size`, in the program and at the X server (the window manager's
// answer to an ask can come after a later ask), then lets every answer queued meanwhile run.
bool settlesAt(QWidget& window, QSize size)
{
    const bool reached =
        QTest::qWaitFor([&] { return window.size() == size && serverSize(window) == size; }, 10000);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return reached && window.size() == size;
}

std::string sizeText(const QWidget& window)
{
    return std::to_string(window.width()) + "x" + std::to_string(window.height());
}

class MainWindowRatio : public ::testing::TestWithParam<bool> {};

TEST_P(MainWindowRatio, TheUsersDragsKeepItAndTheProgramsOwnSizesStay)
{
    if (GetParam() && !composited()) {
        ASSERT_TRUE(g_screen->startClient({"xcompmgr"}));
        ASSERT_TRUE(QTest::qWaitFor(composited, 10000)) << "xcompmgr did not take the screen";
    }
    ASSERT_EQ(composited(), GetParam());
    QWidget window;
    // Content made before the ratio is asked, as the meeting window's is.
    QWidget content(&window);
    window.setMinimumSize(320, 180);
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    window.resize(1280, 756);
    window.move(40, 60);
    // Asked before the window first shows, as the UI entry asks.
    MacWidgetHelper::makeMainWindowFixedRatio(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    EXPECT_TRUE(settlesAt(window, QSize(1280, 756))) << "the first size became " << sizeText(window);

    window.resize(1000, 700);
    EXPECT_TRUE(settlesAt(window, QSize(1000, 700))) << "the program's resize became " << sizeText(window);

    // Full screen and back puts the program's size back as it was, not to the ratio.
    window.resize(1100, 650);
    ASSERT_TRUE(settlesAt(window, QSize(1100, 650))) << sizeText(window);
    window.showFullScreen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.size() == window.screen()->size(); }, 10000)) << sizeText(window);
    window.showNormal();
    EXPECT_TRUE(settlesAt(window, QSize(1100, 650))) << "back from full screen at " << sizeText(window);

    // The side dragged decides the other; a corner goes by the side moved most. The window manager
    // takes the pointer's moves as it can, so the sizes reached vary: each must keep 16:9 and have
    // followed the drag at least half-way.
    const struct {
        const char* grip;
        QPointF at;  // where on the window the drag begins, as parts of its size
        QPoint by;
        bool widthDecides;
    } drags[] = {
        {"right edge", {0.97, 0.5}, {200, 0}, true},
        {"bottom edge", {0.5, 0.97}, {0, 80}, false},
        {"bottom right corner", {0.97, 0.97}, {-320, 40}, true},
    };
    AltDrag hand;
    for (const auto& d : drags) {
        const QSize from = window.size();
        const QPoint start = window.mapToGlobal(QPoint(int(from.width() * d.at.x()), int(from.height() * d.at.y())));
        ASSERT_TRUE(hand.drag(window, start, d.by)) << d.grip << ": the window manager kept the pointer";
        // The window manager's last size comes as the button is let go, the keeper's answer after it.
        const auto kept = [&] {
            const bool ratio = d.widthDecides ? window.height() == window.width() * 720 / 1280
                                              : window.width() == window.height() * 1280 / 720;
            return ratio && serverSize(window) == window.size();
        };
        EXPECT_TRUE(QTest::qWaitFor(kept, 10000)) << d.grip << " came out " << sizeText(window);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor(kept, 10000)) << d.grip << " came out " << sizeText(window);
        const int moved = d.widthDecides ? window.width() - from.width() : window.height() - from.height();
        const int asked = d.widthDecides ? d.by.x() : d.by.y();
        EXPECT_TRUE(asked > 0 ? moved >= asked / 2 : moved <= asked / 2)
            << d.grip << ": from " << from.width() << "x" << from.height() << " to " << sizeText(window);
    }
}

INSTANTIATE_TEST_SUITE_P(Compositor, MainWindowRatio, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Composited" : "Plain"; });

}  // namespace

int main(int argc, char** argv)
{
    zuv::test::PrivateXServer screen({"-screen", "0", "1920x1080x24"});
    if (screen.display().empty() || !screen.startWindowManager()) {
        std::fprintf(stderr, "no private X server with a window manager (Xvfb, openbox)\n");
        return 1;
    }
    g_screen = &screen;
    setenv("DISPLAY", screen.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
