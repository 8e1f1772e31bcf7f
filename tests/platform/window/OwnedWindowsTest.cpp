// The dialogs and panels of a window, of the plain window type, on an X server of the test's own
// under openbox: each is marked transient for its owner, every time it is mapped, lies above it
// when the owner is brought to the front and is minimised with it. A panel kept on every desktop.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "HeldProcess.h"
#include "PrivateXServer.h"
#include "WindowManagerCaughtUp.h"
#include "window/OwnedWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

zuv::test::PrivateXServer* gScreen = nullptr;

Display* display() { return qApp->nativeInterface<QNativeInterface::QX11Application>()->display(); }

bool exposed(QWidget& window)
{
    return QTest::qWaitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 20000);
}

// The window manager's stacking, bottom to top.
std::vector<::Window> stacking()
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<::Window> out;
    const Atom list = XInternAtom(display(), "_NET_CLIENT_LIST_STACKING", False);
    if (XGetWindowProperty(display(), DefaultRootWindow(display()), list, 0, 1024, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success && data) {
        auto* ids = reinterpret_cast<unsigned long*>(data);
        out.assign(ids, ids + count);
        XFree(data);
    }
    return out;
}

bool stackedAbove(QWidget& upper, QWidget& lower)
{
    const auto order = stacking();
    const auto up = std::find(order.begin(), order.end(), upper.winId());
    const auto low = std::find(order.begin(), order.end(), lower.winId());
    return up != order.end() && low != order.end() && up > low;
}

bool viewable(QWidget& window)
{
    XWindowAttributes a{};
    return XGetWindowAttributes(display(), window.winId(), &a) && a.map_state == IsViewable;
}

TEST(OwnedWindows, APlainWindowWithAParentStaysAboveIt)
{
    zuv::platform::keepOwnedWindowsAbove();
    QWidget owner;
    owner.setWindowTitle("owner");
    owner.resize(600, 400);  // placed by the window manager: one moved while it maps it stayed unexposed at times
    owner.show();
    ASSERT_TRUE(exposed(owner));

    // The dialog bases' flags: a plain window with its frame's buttons.
    const Qt::WindowFlags plain = Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint;
    QWidget dialog(&owner, plain);
    dialog.setWindowTitle("dialog");
    dialog.resize(200, 150);
    QWidget alone(nullptr, plain);  // no owner: a window of its own
    alone.resize(200, 150);
    for (int round = 0; round < 2; ++round) {  // Qt clears the hint each time it maps the window
        dialog.show();
        alone.show();
        ASSERT_TRUE(exposed(dialog));
        ASSERT_TRUE(exposed(alone));
        EXPECT_TRUE(QTest::qWaitFor([&] { return zuv::platform::transientOwnerOf(&dialog) == owner.winId(); }, 30000))
            << "round " << round;
        EXPECT_EQ(zuv::platform::transientOwnerOf(&alone), 0ul);
        // The owner brought to the front, as a click on it does.
        owner.raise();
        owner.activateWindow();
        ASSERT_TRUE(zuv::test::windowManagerCaughtUp()) << "round " << round;
        EXPECT_TRUE(QTest::qWaitFor([&] { return stackedAbove(owner, alone); }, 30000)) << "the owner did not come up";
        EXPECT_TRUE(QTest::qWaitFor([&] { return stackedAbove(dialog, owner); }, 30000))
            << "round " << round << ": the dialog went under its owner";
        dialog.hide();
        alone.hide();
    }
    // Minimised, the owner takes its dialog with it.
    dialog.show();
    alone.show();
    ASSERT_TRUE(exposed(dialog));
    // The hint is set right after the map.
    ASSERT_TRUE(QTest::qWaitFor([&] { return zuv::platform::transientOwnerOf(&dialog) == owner.winId(); }, 30000));
    owner.showMinimized();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !viewable(dialog); }, 30000)) << "the dialog stayed on the screen";
}

// The window manager's word on a window: its desktop (openbox keeps a sticky window on all of them)
// and whether its states hold `state`.
long desktopOf(QWidget& window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long desktop = -2;
    if (XGetWindowProperty(display(), window.winId(), XInternAtom(display(), "_NET_WM_DESKTOP", False), 0, 1, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success && data) {
        if (count == 1) desktop = long(*reinterpret_cast<unsigned long*>(data) & 0xFFFFFFFFul);
        XFree(data);
    }
    return desktop;
}

bool hasState(QWidget& window, const char* state)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display(), window.winId(), XInternAtom(display(), "_NET_WM_STATE", False), 0, 64, False,
                           XA_ATOM, &type, &format, &count, &after, &data) == Success && data) {
        const Atom wanted = XInternAtom(display(), state, False);
        auto* atoms = reinterpret_cast<unsigned long*>(data);
        found = std::find(atoms, atoms + count, wanted) != atoms + count;
        XFree(data);
    }
    return found;
}

TEST(OwnedWindows, APanelKeptOnEveryDesktopIsSoEachTimeItShows)
{
    const Qt::WindowFlags panelFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    QWidget panel(nullptr, panelFlags);
    panel.resize(300, 60);
    zuv::platform::keepOnEveryDesktop(&panel);
    QWidget other(nullptr, panelFlags);
    other.resize(300, 60);
    constexpr long kAll = 0xFFFFFFFF;
    for (int round = 0; round < 2; ++round) {  // a window shown again comes back on the desktop in view
        panel.show();
        other.show();
        ASSERT_TRUE(exposed(panel));
        ASSERT_TRUE(exposed(other));
        EXPECT_TRUE(QTest::qWaitFor([&] { return desktopOf(panel) == kAll; }, 30000))
            << "round " << round << ": desktop " << desktopOf(panel);
        // The window manager sets the state when it gets to the window, not with the desktop.
        EXPECT_TRUE(QTest::qWaitFor([&] { return hasState(panel, "_NET_WM_STATE_ABOVE"); }, 30000))
            << "kept above as well";
        EXPECT_NE(desktopOf(other), kAll);
        panel.hide();
        other.hide();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !viewable(panel) && !viewable(other); }, 30000));
    }
}

// Hidden and shown again while the window manager is busy: it lets go of the window (and forgets
// its states) only after Qt wrote them for the next map, so the states are asked again once mapped.
TEST(OwnedWindows, AWindowKeptAboveShownAgainWhileTheWindowManagerIsBusyStaysAbove)
{
    zuv::platform::keepOwnedWindowsAbove();
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    panel.resize(300, 60);
    zuv::platform::keepOnEveryDesktop(&panel);
    QWidget plain(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    plain.resize(300, 60);
    const auto above = [&] { return hasState(panel, "_NET_WM_STATE_ABOVE") && hasState(plain, "_NET_WM_STATE_ABOVE"); };
    panel.show();
    plain.show();
    ASSERT_TRUE(exposed(panel));
    ASSERT_TRUE(exposed(plain));
    ASSERT_TRUE(QTest::qWaitFor(above, 30000));

    const pid_t windowManager = gScreen->lastClient();
    ASSERT_GT(windowManager, 0);
    {
        // Stopped, it may be holding the server (it does so while it takes a window in): this
        // test's own connection goes past a hold, and the bound lets it go should a call still wait.
        XTestGrabControl(display(), True);
        // In effect before the manager stops: a request still queued behind its hold is not read.
        XSync(display(), False);
        zuv::test::HeldProcess busy(windowManager, std::chrono::seconds(10));
        ASSERT_TRUE(busy.held());
        panel.hide();
        plain.hide();
        panel.show();
        plain.show();
        QCoreApplication::processEvents();  // the queued requests made after the map
        XSync(display(), False);
        EXPECT_FALSE(busy.releasedByBound()) << "a call waited on the stopped window manager";
    }
    XTestGrabControl(display(), False);
    ASSERT_TRUE(exposed(panel));
    ASSERT_TRUE(exposed(plain));
    EXPECT_TRUE(QTest::qWaitFor(above, 30000)) << "panel above " << hasState(panel, "_NET_WM_STATE_ABOVE")
                                               << ", plain above " << hasState(plain, "_NET_WM_STATE_ABOVE");
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktopOf(panel) == 0xFFFFFFFF; }, 30000)) << "not on every desktop";
}

}  // namespace

int main(int argc, char** argv)
{
    zuv::test::PrivateXServer screen({"-screen", "0", "1024x768x24"});
    gScreen = &screen;
    if (screen.display().empty()) return 1;
    setenv("DISPLAY", screen.display().c_str(), 1);
    if (!screen.startWindowManager()) return 1;
    QApplication app(argc, argv);
    // Openbox names itself on the root before it manages windows: a window mapped in the first
    // moments after stayed unmapped at times.
    QTest::qWait(1000);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
