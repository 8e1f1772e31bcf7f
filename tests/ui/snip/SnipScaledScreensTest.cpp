// A screen's picture on a scaled desktop (QT_SCALE_FACTOR=2) with screens beside the first: the
// grab wants the X server's pixels, where a screen keeps its corner and only its size is scaled.
// An X server of its own: one root of 1920 x 600 split into three screens of 640 x 600, each
// painted a colour of its own on the root.
#include <SnipScreen.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>
#include <cstdio>

// Xlib's macros last: Qt's headers must come first.
#include <PrivateXServer.h>
#include <RandrMonitors.h>
#include <X11/Xlib.h>

namespace {

const QColor kColours[] = {QColor(0xd0, 0x20, 0x20), QColor(0x20, 0xd0, 0x20), QColor(0x20, 0x20, 0xd0)};

void paintRoot(Display* d)
{
    const Window root = DefaultRootWindow(d);
    const Pixmap picture = XCreatePixmap(d, root, 1920, 600, DefaultDepth(d, 0));
    GC gc = XCreateGC(d, picture, 0, nullptr);
    for (int i = 0; i < 3; ++i) {
        XSetForeground(d, gc, kColours[i].rgb() & 0xffffff);
        XFillRectangle(d, picture, gc, i * 640, 0, 640, 600);
    }
    XSetWindowBackgroundPixmap(d, root, picture);
    XClearWindow(d, root);
    XFreeGC(d, gc);
    XFreePixmap(d, picture);
    XSync(d, False);
}

}  // namespace

TEST(SnipScaledScreens, EachScreensPictureIsItsOwn)
{
    QElapsedTimer t;
    t.start();
    while (QGuiApplication::screens().size() != 3 && t.elapsed() < 30000) QTest::qWait(10);
    const auto screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 3);
    for (QScreen* screen : screens) {
        SCOPED_TRACE(screen->name().toStdString());
        ASSERT_DOUBLE_EQ(screen->devicePixelRatio(), 2.0);
        const QImage picture = SnipScreen::grab(screen);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(640, 600));
        const QColor c = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        const int colour = int(QStringList{"left", "middle", "right"}.indexOf(screen->name()));
        ASSERT_GE(colour, 0) << screen->name().toStdString();
        EXPECT_EQ(c.rgb() & 0xffffff, kColours[colour].rgb() & 0xffffff) << c.name().toStdString();
    }
}

int main(int argc, char** argv)
{
    zuv::test::PrivateXServer server({"-screen", "0", "1920x600x24"});
    if (server.display().empty()) {
        std::fprintf(stderr, "no private X server (Xvfb)\n");
        return 1;
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("QT_SCALE_FACTOR", "2", 1);
    {
        Display* d = XOpenDisplay(nullptr);
        if (!d) return 1;
        zuv::test::setMonitor(d, "left", QRect(0, 0, 640, 600), true);
        zuv::test::setMonitor(d, "middle", QRect(640, 0, 640, 600), false);
        zuv::test::setMonitor(d, "right", QRect(1280, 0, 640, 600), false);
        paintRoot(d);
        XCloseDisplay(d);
    }
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
