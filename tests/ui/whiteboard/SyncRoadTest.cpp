#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <thread>

#include "BoardFixture.h"
#include "WhiteboardSync.h"
#include "sdk/BrushV2Window.h"

// The manager reaches the meeting's board, and the board's packets reach the manager's batches.
TEST_F(BoardFixture, RoadReachesTheCurrentBoardFromAnyThread)
{
    const SyncDataRoad road = withWhiteboard(SyncDataRoad{});
    EXPECT_TRUE(road.board.exists());
    EXPECT_EQ(road.board.id(), 1);
    EXPECT_EQ(road.board.clientId(), "local-user");
    std::thread worker([&road] {
        road.board.netEvent(0);
        road.board.netEvent(1);
    });
    worker.join();
    ASSERT_EQ(board->posted.size(), 2u);
    EXPECT_EQ(board->posted[0].eventType, 5003u);
    EXPECT_EQ(board->posted[1].eventType, 5004u);
    delete board;
    EXPECT_FALSE(road.board.exists());
    EXPECT_TRUE(road.board.clientId().isEmpty());
    road.board.netEvent(0);  // no board: nothing, no crash
}

TEST(WhiteboardSync, PacketsFromTheIoThreadGoOutInOneBatch)
{
    QList<QJsonObject> sent;
    SyncDataRoad road;
    road.sendFreeLayout = [&sent](const QString& json) { sent.append(QJsonDocument::fromJson(json.toUtf8()).object()); };
    road.reconnecting = [] { return false; };
    road.selfUserId = [] { return QStringLiteral("me"); };
    road.isMeHost = [] { return false; };
    road.isUserHost = [](const QString&) { return false; };
    road.now = [] { return qint64(1000); };
    road.log = [](int, const QString&) {};
    SyncDataMgr manager(nullptr, withWhiteboard(road));
    connectWhiteboard(&manager);
    connectWhiteboard(&manager);  // once only
    std::thread io([] {
        QSketchSdk::instance()->emitDataSended(QString(), QByteArray("one"));
        QSketchSdk::instance()->emitDataSended(QString(), QByteArray("two"));
    });
    io.join();
    QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, 10000);
    const QString text = QString::fromUtf8(QJsonDocument(sent[0]).toJson(QJsonDocument::Compact));
    EXPECT_TRUE(text.contains(QString::fromLatin1(QByteArray("one").toBase64()))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromLatin1(QByteArray("two").toBase64()))) << text.toStdString();
    EXPECT_EQ(text.count(QString::fromLatin1(QByteArray("one").toBase64())), 1);
}

// A stroke drawn with the mouse on an enabled board comes out as the library's packets.
TEST(WhiteboardStroke, MouseStrokeReachesDataSended)
{
    QWidget parent;
    parent.resize(1000, 600);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QBrushHelper* board = QSketchSdk::instance()->createBrushHelper("stroke-user", true, 0, &parent);
    QSignalSpy sent(QSketchSdk::instance(), &QSketchSdk::dataSended);
    board->setVisible(true);
    board->setEnabled(true);
    board->changeMode(QBrushHelper::Curve);
    QWidget* window = board->window();
    ASSERT_TRUE(window);
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 5000);
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(100, 100));
    for (int i = 1; i <= 20; ++i) {
        QMouseEvent move(QEvent::MouseMove, QPointF(100 + 10 * i, 100 + 5 * i),
                         window->mapToGlobal(QPointF(100 + 10 * i, 100 + 5 * i)), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(window, &move);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(300, 200));
    QTRY_VERIFY_WITH_TIMEOUT(sent.count() > 0, 20000);
    EXPECT_FALSE(sent[0][1].toByteArray().isEmpty());
    delete board;
}
