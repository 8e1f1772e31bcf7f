// A shared window's bounds on a scaled desktop (run with QT_SCALE_FACTOR=2): the frame and the
// toolbar place widgets with them, in Qt's device-independent pixels, not the X server's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QScreen>
#include <QThread>

#include "native/MacWindowPicker.h"
#include "platform/screen/WindowList.h"
#include "platform/screen/X11Display.h"

namespace screen = zuv::platform::screen;

namespace {

// The window as the X server has it, once the window manager has placed it.
std::optional<screen::StackedWindow> stacked(std::uint32_t id)
{
    auto x11 = screen::X11Display::open();
    if (!x11) return std::nullopt;
    for (const auto& w : screen::listStackedWindows(*x11))
        if (w.id == id) return w;
    return std::nullopt;
}

}  // namespace

TEST(WindowPickerScaled, BoundsAreInWidgetPixels)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X server";
    ASSERT_DOUBLE_EQ(qApp->devicePixelRatio(), 2.0);
    QProcess helper;
    helper.start(QStringLiteral(ZUV_TEST_WINDOW_HELPER), {"Scaled", "Editor", "ff0000", "400", "300", "normal"});
    ASSERT_TRUE(helper.waitForStarted());
    ASSERT_TRUE(helper.waitForReadyRead(10000));
    const QByteArray line = helper.readLine().trimmed();
    ASSERT_TRUE(line.startsWith("ready ")) << line.toStdString();
    const std::uint32_t id = line.mid(6).toUInt();
    std::optional<screen::StackedWindow> native;
    // Placed once the window manager lists it; a busy machine may take a while.
    for (QDeadlineTimer until(20000); !(native = stacked(id)) && !until.hasExpired();) QThread::msleep(20);
    ASSERT_TRUE(native) << "the window manager never listed the helper's window";

    const QRect bounds = MacWindowPicker::getWindowBounds(id);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(bounds.size(), QSize(200, 150));
    EXPECT_EQ(bounds.topLeft(), screen.topLeft() + (QPoint(native->x, native->y) - screen.topLeft()) / 2);
    helper.kill();
    helper.waitForFinished();
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
