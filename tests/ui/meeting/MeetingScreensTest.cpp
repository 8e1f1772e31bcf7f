// The meeting window and the second window on a display of two screens, checked by screenshots
// of each screen. The test runs its own X server with two screens.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>
#include <chrono>
#include <thread>

#include <QApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include "AppData.h"
#include "MeetingFakes.h"
#include "MeetingMainWindow.h"
#include "SecondMainWindow.h"
#include "util/Singleton.h"

// Last: Xlib defines names the Qt headers use.
#include <X11/Xlib.h>

namespace {

pid_t g_xserver = 0;

// Xvfb with two screens; returns the display name, empty on failure.
std::string startTwoScreenServer()
{
    int fds[2];
    if (pipe(fds) != 0) return {};
    g_xserver = fork();
    if (g_xserver == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-screen", "1",
               "1024x768x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    // The server writes the number and a newline once it accepts clients; a read may return part of it.
    QByteArray number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number.append(c);
    close(fds[0]);
    if (number.trimmed().isEmpty()) return {};
    return (QByteArray(":") + number.trimmed()).toStdString();
}

pid_t g_wm = 0;

// A window manager on the first screen, as a desktop has: full screen is the window manager's to
// grant. True once it announces itself on the root window.
bool startWindowManager(const std::string& display)
{
    g_wm = fork();
    if (g_wm == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        setenv("DISPLAY", display.c_str(), 1);
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return false;
    const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    bool up = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!up && std::chrono::steady_clock::now() < end) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, rest = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, AnyPropertyType, &type, &format,
                               &items, &rest, &data) == Success)
            up = items > 0;
        if (data) XFree(data);
        if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XCloseDisplay(x);
    return up;
}

}  // namespace

TEST(MeetingScreens, MainWindowOnTheFirstScreenSecondWindowOnTheOther)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);

    FakeMeetingServices::State st;
    MeetingMainWindow window(std::make_unique<FakeMeetingServices>(&st));
    window.setScreen(screens[0]);
    window.resize(800, 480);
    window.moveToScreen(screens[0]);
    window.show();
    window.onSlotMeetingStatusChanged(3, {}, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    SecondMainWindow second;
    auto* view = new QWidget;
    view->setAutoFillBackground(true);
    QPalette pal = view->palette();
    pal.setColor(QPalette::Window, Qt::red);
    view->setPalette(pal);
    second.addCentralView(view);
    second.resize(640, 360);
    // Shown, it finds the screen beside the meeting window's by itself and centres there.
    second.showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.screen() == screens[1]; }, 30000));
    EXPECT_EQ(window.screen(), screens[0]);
    const QRect g = screens[1]->geometry();
    EXPECT_TRUE(QTest::qWaitFor([&] { return (second.geometry().center() - g.center()).manhattanLength() <= 2; }, 30000))
        << second.geometry().x() << "," << second.geometry().y();

    // Under load the server may paint late: grab until the view shows, for a while.
    const QPoint centre = second.geometry().center();
    QImage other;
    (void)QTest::qWaitFor([&] {
        other = screens[1]->grabWindow(0).toImage();
        return QColor(other.pixel(centre)) == QColor(Qt::red);
    }, 30000);
    const QImage first = screens[0]->grabWindow(0).toImage();
    EXPECT_EQ(QColor(other.pixel(centre)), QColor(Qt::red));
    // The first screen shows the meeting window, not the second window's view.
    const QPoint inside = window.geometry().topLeft() + QPoint(window.width() / 2, window.height() / 2);
    EXPECT_NE(QColor(first.pixel(inside)), QColor(Qt::red));
    EXPECT_EQ(QColor(first.pixel(inside)),
              QColor(window.grab().toImage().pixel(window.width() / 2, window.height() / 2)));

    // Full screen on the first screen and back, the second window untouched.
    window.onFullScreenBtnClicked(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isFullScreen(); }, 30000));
    (void)QTest::qWaitFor([&] { return window.geometry().size() == screens[0]->geometry().size(); }, 30000);
    EXPECT_EQ(window.geometry().size(), screens[0]->geometry().size());
    window.onFullScreenBtnClicked(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isFullScreen(); }, 30000));
    EXPECT_EQ(second.screen(), screens[1]);
}

int main(int argc, char** argv)
{
    const std::string display = startTwoScreenServer();
    if (display.empty()) {
        fprintf(stderr, "no X server with two screens\n");
        return 1;
    }
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (!startWindowManager(display)) {
        fprintf(stderr, "no window manager on the X server with two screens\n");
        kill(g_xserver, SIGTERM);
        return 1;
    }
    int rc = 1;
    {
        QApplication app(argc, argv);
        app.setQuitOnLastWindowClosed(false);
        testing::InitGoogleTest(&argc, argv);
        rc = RUN_ALL_TESTS();
    }
    kill(g_wm, SIGTERM);
    kill(g_xserver, SIGTERM);
    return rc;
}
