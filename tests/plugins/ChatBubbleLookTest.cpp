// The chat overlay's bubbles read back from an X server of the test's own, over a green window (as
// over the participants list in a meeting): without a compositing manager and with one (xcompmgr),
// a short message's bubble shows its dark plate, and beside its text, where the bubble's widest
// would reach, the screen shows the window under it, not the bubble's background. And the length
// tip's balloon.

#include <IToolPlugin.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QPluginLoader>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

#include <cstdlib>
#include <memory>

#include "PrivateXServer.h"

namespace {

zuv::test::PrivateXServer* server = nullptr;

IToolPlugin* overlayTool()
{
    QPluginLoader loader(QCoreApplication::applicationDirPath() + "/../ClassPlugIns/libTalkLayerTool.so");
    QObject* root = loader.instance();
    if (!root || root->metaObject()->className() != QByteArray("TalkLayerTool")) return nullptr;
    return static_cast<IToolPlugin*>(root->qt_metacast(ZUVTavora_IToolPlugin_IID));
}

QJsonObject messages(const QString& time, const QString& content)
{
    const QJsonObject one{{"id", "m" + time}, {"type", "text"}, {"content", content}, {"time", time},
                          {"sender", QJsonObject{{"uid", "u"}, {"name", "Ann"}, {"thirdPartyUid", ""}}}};
    return QJsonObject{{"messages", QJsonArray{one}}};
}

// A shown, exposed window of the overlay's of that class.
QWidget* shownOf(const char* className)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->metaObject()->className() == QByteArray(className) && w->isVisible() && w->windowHandle() &&
            w->windowHandle()->isExposed())
            return w;
    return nullptr;
}

QRgb screenPixel(QPoint at)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixel(0, 0);
}

const QColor kUnder(32, 128, 64);
bool under(QRgb c)
{
    return std::abs(qRed(c) - kUnder.red()) < 12 && std::abs(qGreen(c) - kUnder.green()) < 12 &&
           std::abs(qBlue(c) - kUnder.blue()) < 12;
}
// The plate's rgba(30, 32, 38, 200): alone, or over the green.
bool dark(QRgb c) { return qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100 && qBlue(c) > 20; }

TEST(ChatBubbleLook, AShortMessagesBubbleIsItsPlateWithAndWithoutACompositor)
{
    IToolPlugin* tool = overlayTool();
    ASSERT_TRUE(tool);
    QWidget list;  // shown first: the bar and its bubbles lie above it
    list.setStyleSheet(QStringLiteral("background-color: %1;").arg(kUnder.name()));
    list.setGeometry(QGuiApplication::primaryScreen()->geometry());
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list, 20000));
    QPointer<QWidget> bar = tool->createWidget(QSize(0, 0), true);
    ASSERT_TRUE(bar);
    bar->move(100, 400);
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar, 20000));

    int key = 0;
    for (const bool compositor : {false, true}) {
        SCOPED_TRACE(compositor ? "with a compositing manager" : "without a compositing manager");
        if (compositor) {
            ASSERT_TRUE(server->startClient({"xcompmgr"}));
        }
        tool->recvData(bar, messages(QString::number(++key), "ok"));
        QWidget* bubble = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (bubble = shownOf("ChatMsgItem")) != nullptr; }, 20000));
        auto* area = bubble->findChild<QTextEdit*>("textEdit");
        ASSERT_TRUE(area);
        ASSERT_TRUE(QTest::qWaitFor([&] { return area->width() < bubble->maximumWidth() / 2; }, 20000));
        const QRect plate(area->mapToGlobal(QPoint(0, 0)), area->size());
        // Past the text, within the widest bubble, and past its rounded end; read while the plate
        // shows, the bubble fading away after 5 s.
        const QPoint bubbleLeft = bubble->mapToGlobal(QPoint(0, 0));
        const QPoint beside[] = {{plate.right() + 8, plate.center().y()},
                                 {bubbleLeft.x() + bubble->maximumWidth() - 4, plate.center().y()}};
        const auto reads = [&] {
            return dark(screenPixel(plate.center())) && under(screenPixel(beside[0])) && under(screenPixel(beside[1]));
        };
        EXPECT_TRUE(QTest::qWaitFor(reads, 4000))
            << "plate " << qPrintable(QColor(screenPixel(plate.center())).name()) << ", beside it "
            << qPrintable(QColor(screenPixel(beside[0])).name()) << " and "
            << qPrintable(QColor(screenPixel(beside[1])).name()) << ", not " << qPrintable(kUnder.name());
    }
    delete bar;
    ASSERT_TRUE(server->stopLastClient());
}

// The length tip over the same window: its white balloon with the arrow, the window beside them.
TEST(ChatBubbleLook, TheLengthTipIsItsBalloonWithAndWithoutACompositor)
{
    IToolPlugin* tool = overlayTool();
    ASSERT_TRUE(tool);
    QWidget list;
    list.setStyleSheet(QStringLiteral("background-color: %1;").arg(kUnder.name()));
    list.setGeometry(QGuiApplication::primaryScreen()->geometry());
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list, 20000));
    std::unique_ptr<QWidget> bar(tool->createWidget(QSize(0, 0), true));
    ASSERT_TRUE(bar);
    bar->move(100, 400);
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get(), 20000));
    for (const bool compositor : {false, true}) {
        SCOPED_TRACE(compositor ? "with a compositing manager" : "without a compositing manager");
        if (compositor) {
            ASSERT_TRUE(server->startClient({"xcompmgr"}));
        }
        auto* input = bar->findChild<QLineEdit*>("lineEdit");
        ASSERT_TRUE(input);
        input->setText(QString(500, 'w'));
        QWidget* tip = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (tip = shownOf("ChatTooltip")) != nullptr; }, 20000));
        const QPoint tipAt = tip->mapToGlobal(QPoint(0, 0));
        const QPoint box = tipAt + QPoint(tip->width() / 2, 10), arrow = tipAt + QPoint(tip->width() / 2, tip->height() - 12);
        // Left and right of the box, inside the window (its lower part lies over the bar).
        const QPoint left = tipAt + QPoint(3, 12), right = tipAt + QPoint(tip->width() - 4, 12);
        const auto white = [](QRgb c) { return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240; };
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return white(screenPixel(box)) && white(screenPixel(arrow)) && under(screenPixel(left)) &&
                   under(screenPixel(right));
        }, 2500)) << "tip " << qPrintable(QColor(screenPixel(box)).name()) << ", arrow "
                  << qPrintable(QColor(screenPixel(arrow)).name()) << ", beside it "
                  << qPrintable(QColor(screenPixel(left)).name()) << " and " << qPrintable(QColor(screenPixel(right)).name());
        input->clear();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shownOf("ChatTooltip"); }, 20000));
    }
    bar.reset();
    ASSERT_TRUE(server->stopLastClient());
}

}  // namespace

int main(int argc, char** argv)
{
    // No compositing manager until the test starts one.
    zuv::test::PrivateXServer screen({"-screen", "0", "800x600x24"});
    if (screen.display().empty()) return 1;
    server = &screen;
    setenv("DISPLAY", screen.display().c_str(), 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
