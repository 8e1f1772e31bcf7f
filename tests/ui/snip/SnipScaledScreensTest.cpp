// A screen's picture on a scaled desktop (QT_SCALE_FACTOR=2) with screens beside the first: the
// grab wants the X server's pixels, where a screen keeps its corner and only its size is scaled.
// An X server of its own: one root of 1920 x 600 split into three screens of 640 x 600, each
// painted a colour of its own on the root, and a window manager for the window list.
#include "SnipPerson.h"
#include "ui/util/NativePixels.h"

#include <QScreen>
#include <cstdio>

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
    ASSERT_TRUE(sniptest::waitFor([] { return QGuiApplication::screens().size() == 3; }));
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

// The window under the pointer is found in Qt's pixels: a window on the middle screen is there,
// not where its X pixels divided by the scale would put it.
TEST(SnipScaledScreens, AWindowOnTheMiddleScreenIsFoundThere)
{
    QScreen* middle = nullptr;
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == "middle") middle = s;
    ASSERT_NE(middle, nullptr);
    QProcess helper;
    ASSERT_TRUE(sniptest::startColourWindow(helper, middle->geometry().topLeft() + QPoint(20, 20)));
    QList<SnipUtil::WindowInfo> windows;
    EXPECT_TRUE(sniptest::waitFor([&] { return !(windows = SnipScreen::windowList()).isEmpty(); }, 60000));
    helper.kill();
    helper.waitForFinished();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(middle->geometry().contains(windows[0].bounds.topLeft().toPoint()))
        << windows[0].bounds.x() << "," << windows[0].bounds.y();
    EXPECT_EQ(windows[0].bounds.size().toSize(), sniptest::kWindowSize);
}

// X pixels to Qt's over touching screens: a corner on a screen's first column belongs to that
// screen, the last column to the one before.
TEST(SnipScaledScreens, ACornerOnAScreensEdgeGoesByThatScreen)
{
    ASSERT_TRUE(sniptest::waitFor([] { return QGuiApplication::screens().size() == 3; }));
    const struct {
        QRectF native, expected;
    } cases[] = {{{640, 0, 640, 600}, {640, 0, 320, 300}},
                 {{1280, 0, 640, 600}, {1280, 0, 320, 300}},
                 {{639, 0, 2, 2}, {319.5, 0, 1, 1}},
                 {{700, 100, 40, 20}, {670, 50, 20, 10}}};
    for (const auto& c : cases) {
        const QRectF got = fromNativePixels(c.native);
        EXPECT_EQ(got, c.expected) << c.native.x() << " gave " << got.x() << "," << got.y() << " " << got.width()
                                   << "x" << got.height();
    }
}

int main(int argc, char** argv)
{
    if (sniptest::isColourWindowRun(argc, argv)) return sniptest::runColourWindow(argc, argv);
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
    if (!server.startWindowManager()) {
        std::fprintf(stderr, "no window manager on the private X server\n");
        return 1;
    }
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
