// A translucent window on an X server of the test's own, whose root is white: without a
// compositing manager it paints its style's colour under its content and its corners show the
// root (a shape mask), never black; with one (xcompmgr, started while the window lives) what it
// leaves see-through shows what the compositor draws under it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <cstdlib>

#include "PrivateXServer.h"
#include "window/CompositorWatch.h"
#include "window/TranslucentWindow.h"

namespace {

zuv::test::PrivateXServer* server = nullptr;

using zuv::platform::CompositorWatch;

// Paints what the program's bubbles paint: a half-dark rounded plate.
class Bubble : public QWidget {
public:
    Bubble() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 128));
        p.drawRoundedRect(rect(), 16, 16);
    }
};

QRgb screenPixel(QPoint at)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixel(0, 0);
}

bool near(QRgb a, QColor b)
{
    return std::abs(qRed(a) - b.red()) < 12 && std::abs(qGreen(a) - b.green()) < 12 &&
           std::abs(qBlue(a) - b.blue()) < 12;
}

// Waits until the screen shows `colour` at `at` (the server and the compositor draw on their own time).
::testing::AssertionResult showsSoon(QPoint at, QColor colour)
{
    if (QTest::qWaitFor([&] { return near(screenPixel(at), colour); }, 10000))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "screen at " << at.x() << "," << at.y() << " shows "
                                         << qPrintable(QColor(screenPixel(at)).name()) << ", not "
                                         << qPrintable(colour.name());
}

TEST(TranslucentWindow, OpaqueWithoutACompositorTranslucentWithOneAndFollowsTheChange)
{
    CompositorWatch* watch = CompositorWatch::instance();
    ASSERT_FALSE(watch->isRunning()) << "no compositing manager runs yet";

    Bubble bubble;
    const QColor style(40, 120, 220);
    zuv::platform::makeTranslucentWindow(&bubble, 16, style);
    bubble.setGeometry(100, 100, 200, 120);
    bubble.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bubble, 20000));
    const QPoint centre = bubble.geometry().center();
    const QPoint corner = bubble.geometry().topLeft() + QPoint(1, 1);
    // xcompmgr paints a root without a background picture grey.
    const QColor white(255, 255, 255), dimmedStyle(20, 60, 110), grey(128, 128, 128), dimmedGrey(64, 64, 64);

    // The style's colour under the plate, the root at the cut corners.
    EXPECT_TRUE(zuv::platform::paintsOpaqueBackground(&bubble));
    EXPECT_TRUE(showsSoon(centre, dimmedStyle));
    EXPECT_TRUE(showsSoon(corner, white));

    QSignalSpy changes(watch, &CompositorWatch::changed);
    ASSERT_TRUE(server->startClient({"xcompmgr"}));
    ASSERT_TRUE(changes.wait(20000) || !changes.isEmpty()) << "the compositing manager's start was not seen";
    EXPECT_TRUE(changes.takeFirst().at(0).toBool());
    EXPECT_TRUE(watch->isRunning());
    EXPECT_FALSE(zuv::platform::paintsOpaqueBackground(&bubble));
    // The plate over the root, drawn by the compositor; no fill, no mask.
    EXPECT_TRUE(showsSoon(centre, dimmedGrey));
    EXPECT_TRUE(showsSoon(corner, grey));

    ASSERT_TRUE(server->stopLastClient());
    ASSERT_TRUE(changes.wait(20000) || !changes.isEmpty()) << "the compositing manager's end was not seen";
    EXPECT_FALSE(changes.takeFirst().at(0).toBool());
    EXPECT_TRUE(zuv::platform::paintsOpaqueBackground(&bubble));
    EXPECT_TRUE(showsSoon(centre, dimmedStyle));
    EXPECT_TRUE(showsSoon(corner, white));
}

// The style's colour comes from the window's palette (its style sheet) when none is given, and a
// second call re-shapes the same window rather than stacking a second look on it.
TEST(TranslucentWindow, TakesTheStyleSheetColourAndASecondCallReplacesTheFirst)
{
    Bubble bubble;
    bubble.setStyleSheet(QStringLiteral("background-color: #208040;"));
    zuv::platform::makeTranslucentWindow(&bubble, 16);
    zuv::platform::makeTranslucentWindow(&bubble, 0);
    bubble.setGeometry(100, 300, 200, 120);
    bubble.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bubble, 20000));
    EXPECT_TRUE(showsSoon(bubble.geometry().center(), QColor(16, 64, 32)));
    // No corner cut (the radius of the second call holds): the colour itself beside the plate.
    EXPECT_TRUE(showsSoon(bubble.geometry().topLeft(), QColor(32, 128, 64)));
}

// A window put into another as its child (a tool bar into its panel) is painted whole: the shape
// it had as a window goes.
TEST(TranslucentWindow, AWindowMadeAChildDropsItsShape)
{
    QWidget panel;
    Bubble bar;
    zuv::platform::makeTranslucentWindow(&bar, 16);
    bar.resize(200, 60);
    ASSERT_FALSE(bar.mask().isEmpty());
    bar.setParent(&panel);
    EXPECT_TRUE(bar.mask().isEmpty());
    EXPECT_FALSE(zuv::platform::paintsOpaqueBackground(&bar));
}

// A child kept translucent is painted over its parent; a neighbour asking for its own window id (a
// video tile does) makes it a native window of the server, where an alpha channel with no
// compositor shows neither the child's painting nor the parent's under it.
TEST(TranslucentWindow, ANativeChildShowsItsPaintingOverItsParent)
{
    struct Dot : QWidget {
        using QWidget::QWidget;
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect().adjusted(8, 8, -8, -8), QColor(220, 30, 30)); }
    };
    QWidget panel(nullptr, Qt::FramelessWindowHint);
    panel.setAutoFillBackground(true);
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Window, QColor(30, 40, 120));
    panel.setPalette(palette);
    panel.setGeometry(350, 100, 200, 120);
    auto* dot = new Dot(&panel);
    dot->setGeometry(20, 20, 40, 40);
    zuv::platform::makeTranslucentWindow(dot, 8);
    auto* tile = new QWidget(&panel);
    tile->setGeometry(100, 20, 40, 40);
    (void)tile->winId();
    ASSERT_TRUE(dot->internalWinId()) << "the child did not become native";
    EXPECT_FALSE(dot->testAttribute(Qt::WA_TranslucentBackground));
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, 20000));
    const QPoint at = panel.geometry().topLeft() + dot->geometry().topLeft();
    EXPECT_TRUE(showsSoon(at + QPoint(20, 20), QColor(220, 30, 30)));
    EXPECT_TRUE(showsSoon(at + QPoint(2, 2), QColor(30, 40, 120)));
    // Made a window again, it is translucent as a window.
    dot->setParent(nullptr);
    EXPECT_TRUE(dot->testAttribute(Qt::WA_TranslucentBackground));
    delete dot;
}

// A window a base class made translucent and its own class made opaque again, after its native
// window was made with an alpha channel: with a compositor it shows its colour wherever no child
// paints, not what lies behind it.
TEST(TranslucentWindow, AWindowMadeOpaqueAgainShowsItsColourUnderACompositor)
{
    QWidget dialog(nullptr, Qt::FramelessWindowHint);
    const QColor colour(200, 80, 40);
    QPalette palette = dialog.palette();
    palette.setColor(QPalette::Window, colour);
    dialog.setPalette(palette);
    zuv::platform::makeTranslucentWindow(&dialog, 8);
    (void)dialog.winId();
    zuv::platform::makeOpaqueWindow(&dialog);
    EXPECT_FALSE(zuv::platform::paintsOpaqueBackground(&dialog)) << "the translucent look still looks after it";
    EXPECT_TRUE(dialog.mask().isEmpty());
    auto* child = new QWidget(&dialog);  // paints nothing of its own
    child->setGeometry(20, 20, 80, 40);
    dialog.setGeometry(100, 250, 200, 120);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 20000));
    const QPoint origin = dialog.geometry().topLeft();
    EXPECT_TRUE(showsSoon(origin + QPoint(1, 1), colour)) << "without a compositor, no corner cut";

    CompositorWatch* watch = CompositorWatch::instance();
    ASSERT_TRUE(server->startClient({"xcompmgr"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch->isRunning(); }, 20000));
    dialog.update();
    for (QPoint at : {QPoint(1, 1), QPoint(150, 90), QPoint(40, 30)}) EXPECT_TRUE(showsSoon(origin + at, colour));
    ASSERT_TRUE(server->stopLastClient());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !watch->isRunning(); }, 20000));
}

}  // namespace

int main(int argc, char** argv)
{
    // A white root, and no compositing manager until the test starts one.
    zuv::test::PrivateXServer screen({"-screen", "0", "640x480x24", "-wr"});
    if (screen.display().empty()) return 1;
    server = &screen;
    setenv("DISPLAY", screen.display().c_str(), 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
