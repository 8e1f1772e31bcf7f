#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointingDevice>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <future>
#include <optional>
#include <thread>

#include "BoardFixture.h"
#include "BrushCallbacks.h"
#include "HintHelper.h"
#include "QBrushRichEditor.h"
#include "WhiteboardSync.h"
#include "sdk/BrushEvent.h"
#include "sdk/BrushV2View.h"
#include "sdk/BrushV2Window.h"
#include "sdk/SketchSdk.h"

// The manager reaches the meeting's board, and the board's packets reach the manager's batches.
TEST_F(BoardFixture, RoadReachesTheCurrentBoardFromAnyThread)
{
    const SyncDataRoad road = withWhiteboard(SyncDataRoad{});
    EXPECT_TRUE(road.board.exists());
    EXPECT_EQ(road.board.id(), 1);
    EXPECT_EQ(road.board.clientId(), "local-user");
    // A unit's name as the library reads it (field 5), and none for what it cannot read.
    ASSERT_TRUE(road.board.contextId);
    EXPECT_EQ(road.board.contextId(QByteArray("\x2a\x02u2", 4)), QByteArray("u2"));
    EXPECT_EQ(road.board.contextId(QByteArray("\x2a\x09u2", 4)), std::nullopt);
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

// One board per meeting: the meeting window's going takes its board with it, nothing of the
// process keeps that board, and the next meeting's board draws under the same library id.
TEST(WhiteboardLifecycle, ABoardGoesWithItsParentAndTheNextMeetingsBoardDraws)
{
    const SyncDataRoad road = withWhiteboard(SyncDataRoad{});
    std::weak_ptr<BrushV2View> firstView;
    std::weak_ptr<QBrushRichEditor> firstEditor;
    {
        auto parent = std::make_unique<QWidget>();
        parent->resize(1000, 500);
        QPointer<QBrushHelper> board = QSketchSdk::instance()->createBrushHelper("first-meeting", true, 0, parent.get());
        ASSERT_TRUE(board && board->view());
        firstView = board->view();
        firstEditor = board->richEditor();
        EXPECT_EQ(road.board.clientId(), "first-meeting");
        EXPECT_EQ(HintHelper::shareInstance()->brushView(), board->surface());
        parent.reset();
        EXPECT_FALSE(board);
    }
    EXPECT_FALSE(road.board.exists());
    EXPECT_FALSE(SketchSdk::get()->getBindView());
    EXPECT_FALSE(HintHelper::shareInstance()->brushView());
    EXPECT_TRUE(waitFor([&] { return firstView.expired(); }, 5000));
    EXPECT_TRUE(firstEditor.expired());

    QWidget parent;
    parent.resize(1000, 500);
    QBrushHelper* next = QSketchSdk::instance()->createBrushHelper("second-meeting", true, 0, &parent);
    ASSERT_TRUE(next->view());
    EXPECT_EQ(road.board.clientId(), "second-meeting");
    EXPECT_EQ(SketchSdk::get()->getBindView(), next->view());
}

namespace {
QStringList g_warnings;
void keepWarning(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && context.category && QByteArray(context.category) == "zuv.whiteboard")
        g_warnings.append(text);
}
}  // namespace

// A board whose surface cannot be bound (another surface holds the render thread's binding) says
// so and is not the meeting's board: nothing takes its blank surface for one that draws.
TEST(WhiteboardLifecycle, ABoardRefusedItsBindingSaysSoAndIsNotTheMeetingsBoard)
{
    const SyncDataRoad road = withWhiteboard(SyncDataRoad{});
    SketchSdk* sdk = SketchSdk::get();
    QWidget holderParent;
    std::shared_ptr<BrushV2View> holderView = sdk->newBrushView("holder", 2, true, 1800, 1000);
    ASSERT_TRUE(holderView);
    BrushV2Window* holder = sdk->newBrushWindow(QRect(0, 0, 100, 100));
    holder->setParent(&holderParent);
    ASSERT_TRUE(sdk->bindWindow(holderView, holder));

    g_warnings.clear();
    const QtMessageHandler before = qInstallMessageHandler(keepWarning);
    QWidget parent;
    parent.resize(1000, 500);
    QBrushHelper* board = QSketchSdk::instance()->createBrushHelper("refused-user", true, 0, &parent);
    qInstallMessageHandler(before);
    ASSERT_TRUE(board && board->view());
    EXPECT_FALSE(board->window()->isBindView());
    EXPECT_FALSE(road.board.exists());
    EXPECT_TRUE(road.board.clientId().isEmpty());
    EXPECT_EQ(g_warnings.filter("not bound to its surface").size(), 1) << g_warnings.join('\n').toStdString();
    delete board;

    sdk->deleteBrushView(holderView);
    holder->destory();
    delete holder;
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
    ASSERT_TRUE(waitFor([&] { return sent.size() == 1; }, 10000)) << sent.size();
    const QString text = QString::fromUtf8(QJsonDocument(sent[0]).toJson(QJsonDocument::Compact));
    EXPECT_TRUE(text.contains(QString::fromLatin1(QByteArray("one").toBase64()))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromLatin1(QByteArray("two").toBase64()))) << text.toStdString();
    EXPECT_EQ(text.count(QString::fromLatin1(QByteArray("one").toBase64())), 1);
}

namespace {

// A stroke drawn with synthetic mouse input on an enabled board's surface.
void drawStroke(QBrushHelper* board)
{
    board->setVisible(true);
    board->setEnabled(true);
    board->changeMode(QBrushHelper::Curve);
    QWidget* window = board->window();
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); }, 5000));
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(100, 100));
    for (int i = 1; i <= 20; ++i) {
        QMouseEvent move(QEvent::MouseMove, QPointF(100 + 10 * i, 100 + 5 * i),
                         window->mapToGlobal(QPointF(100 + 10 * i, 100 + 5 * i)), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(window, &move);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(300, 200));
}

// The board's free lines as the library reads them back (its page data query).
QJsonArray linesOf(QBrushHelper* board)
{
    auto answer = std::make_shared<std::promise<std::string>>();
    board->view()->postToolEvent(BrushToolEvent(1022), {},
                                 [answer](const BrushResultValue& r) { answer->set_value(r.str); });
    auto got = answer->get_future();
    if (got.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(got.get())).object().value("data").toArray();
}

// Same lines, point for point: the read-back is in each board's own view pixels, so one scale
// (the ratio of the two views' widths) may lie between them, and the wire rounds a little.
bool sameLines(const QJsonArray& a, const QJsonArray& b)
{
    if (a.size() != b.size() || a.isEmpty()) return false;
    double scale = 0, largest = 0;
    for (const QJsonValue& v : a[0].toArray())
        largest = std::max(largest, std::abs(v.toDouble()));
    const QJsonArray first = a[0].toArray(), firstThere = b[0].toArray();
    for (qsizetype k = 0; k < first.size() && k < firstThere.size(); ++k)
        if (std::abs(first[k].toDouble()) == largest && largest > 0) scale = firstThere[k].toDouble() / largest;
    if (!(scale > 0.2 && scale < 5)) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QJsonArray p = a[i].toArray(), q = b[i].toArray();
        if (p.size() != q.size()) return false;
        for (qsizetype k = 0; k < p.size(); ++k)
            if (std::abs(scale * p[k].toDouble() - q[k].toDouble()) > 1 + 1e-3 * std::abs(q[k].toDouble())) return false;
    }
    return true;
}

}  // namespace

// A stroke drawn with the mouse on an enabled board comes out as the library's packets.
TEST(WhiteboardStroke, MouseStrokeReachesDataSended)
{
    QWidget parent;
    parent.resize(1000, 600);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QBrushHelper* board = QSketchSdk::instance()->createBrushHelper("stroke-user", true, 0, &parent);
    QSignalSpy sent(QSketchSdk::instance(), &QSketchSdk::dataSended);
    drawStroke(board);
    ASSERT_TRUE(waitFor([&] { return sent.count() > 0; }, 20000));
    EXPECT_FALSE(sent[0][1].toByteArray().isEmpty());
    delete board;
}

// A participant who may not draw is refused a finger as the mouse; once allowed, a finger draws.
TEST(WhiteboardStroke, AFingerDrawsOnlyWhileDrawingIsAllowed)
{
    static QPointingDevice* touchScreen = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    QWidget parent;
    parent.resize(1000, 600);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QBrushHelper* board = QSketchSdk::instance()->createBrushHelper("touch-user", true, 0, &parent);
    board->setVisible(true);
    board->setEnabled(true);
    board->changeMode(QBrushHelper::Curve);
    QWidget* window = board->window();
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); }, 5000));
    auto stroke = [&](QPoint from) {
        QTest::touchEvent(window, touchScreen).press(5, from);
        for (int i = 1; i <= 10; ++i) QTest::touchEvent(window, touchScreen).move(5, from + QPoint(10 * i, 5 * i));
        QTest::touchEvent(window, touchScreen).release(5, from + QPoint(100, 50));
    };
    // The pen stays chosen; only the right to draw goes.
    QBrushTouchDelegate::shareInstance()->setIsTouchAllowed(false);
    stroke(QPoint(100, 100));
    QBrushTouchDelegate::shareInstance()->setIsTouchAllowed(true);
    stroke(QPoint(100, 300));
    // The library takes the events in order: once the second line is there, so would the first be.
    QJsonArray lines;
    ASSERT_TRUE(waitFor([&] { return !(lines = linesOf(board)).isEmpty(); }, 20000)) << "the allowed finger drew nothing";
    EXPECT_EQ(lines.size(), 1);
    delete board;
}

// Those packets, handed to a board in another process as the meeting hands them on, draw the same
// line there: both boards read back through the library.
TEST(WhiteboardStroke, PacketsRedrawTheStrokeOnABoardInAnotherProcess)
{
    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(ZUV_TESTBIN "/sketch_test_host", {"peer", ZUV_SOURCE_DIR "/resources/sketchsdk_runtime", "1"});
    ASSERT_TRUE(peer.waitForStarted(10000));
    // The rest of the peer's next line that starts with `prefix` ("" when none came).
    auto ask = [&peer](const QByteArray& command, const QByteArray& prefix) {
        if (!command.isEmpty()) peer.write(command + "\n");
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && peer.state() == QProcess::Running) {
            while (peer.canReadLine()) {
                const QByteArray line = peer.readLine().trimmed();
                if (line.startsWith(prefix)) return std::optional<QByteArray>(line.mid(prefix.size()));
            }
            peer.waitForReadyRead(50);
        }
        return std::optional<QByteArray>();
    };
    ASSERT_TRUE(ask({}, "READY"));

    QWidget parent;
    parent.resize(1000, 600);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QBrushHelper* board = QSketchSdk::instance()->createBrushHelper("stroke-user", true, 0, &parent);
    QSignalSpy sent(QSketchSdk::instance(), &QSketchSdk::dataSended);
    drawStroke(board);
    QJsonArray here;
    ASSERT_TRUE(waitFor([&] { return (here = linesOf(board)).size() == 1; }, 20000)) << "no line after the stroke";
    // The io worker may still be sending: every packet so far goes over until the peer has the line.
    qsizetype fed = 0;
    QJsonArray there;
    EXPECT_TRUE(waitFor(
        [&] {
            for (; fed < sent.count(); ++fed) ask("packet " + sent[fed][1].toByteArray().toBase64(), "OK");
            there = QJsonDocument::fromJson(ask("lines", "LINES ").value_or("{}")).object().value("data").toArray();
            return sameLines(here, there);
        },
        30000))
        << "here " << QJsonDocument(here).toJson(QJsonDocument::Compact).toStdString() << "\nthere "
        << QJsonDocument(there).toJson(QJsonDocument::Compact).toStdString();
    EXPECT_EQ(there.size(), 1);
    peer.write("quit\n");
    EXPECT_TRUE(peer.waitForFinished(20000));
    delete board;
}

namespace {

// A straight line drawn with the mouse from `from` to `to` on the board's surface.
void drawLine(QWidget* window, QPoint from, QPoint to)
{
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 30; ++i) {
        const QPointF at = QPointF(from) + (QPointF(to) - QPointF(from)) * (i / 30.0);
        QMouseEvent move(QEvent::MouseMove, at, window->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(window, &move);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, to);
}

// Where the screen shows the pen's red (lighter towards a line's end) in a band of rows of the
// board: its left and right ends.
std::pair<int, int> redEnds(const QImage& shown, int top, int bottom)
{
    int left = -1, right = -1;
    for (int y = std::max(0, top); y < std::min(shown.height(), bottom); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            if (c.red() > c.green() + 40 && c.red() > c.blue() + 40) {
                if (left < 0 || x < left) left = x;
                right = std::max(right, x);
            }
        }
    return {left, right};
}

}  // namespace

// The class window's video area or a resize makes the board smaller and moves it: a line drawn
// before keeps its place on the board, and one drawn after lies under the pointer.
TEST(WhiteboardStroke, LinesFollowTheBoardWhenItShrinksAndMovesAndNewOnesLandUnderThePointer)
{
    QWidget parent;
    parent.resize(1000, 600);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QBrushHelper* board = QSketchSdk::instance()->createBrushHelper("moved-user", true, 0, &parent);
    board->setVisible(true);
    board->setEnabled(true);
    board->changeMode(QBrushHelper::Curve);
    QWidget* window = board->window();
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); }, 5000));
    const QSize before = window->size();
    const int firstRow = before.height() / 3;
    drawLine(window, {100, firstRow}, {400, firstRow});
    ASSERT_TRUE(waitFor([&] { return linesOf(board).size() == 1; }, 20000));

    parent.resize(1000, 420);
    ASSERT_NE(window->size(), before);
    ASSERT_NE(window->pos().x(), 2) << "the board did not move";
    const double scale = double(window->width()) / before.width();
    const int secondRow = window->height() * 2 / 3;
    drawLine(window, {100, secondRow}, {400, secondRow});
    ASSERT_TRUE(waitFor([&] { return linesOf(board).size() == 2; }, 20000));

    const int movedRow = qRound(firstRow * scale);
    const std::pair<int, int> moved{qRound(100 * scale), qRound(400 * scale)}, drawn{100, 400};
    std::pair<int, int> first, second;
    const bool shown = waitFor([&] {
        const QImage picture = shownUnder(window);
        first = redEnds(picture, movedRow - 6, movedRow + 6);
        second = redEnds(picture, secondRow - 6, secondRow + 6);
        const auto near = [](std::pair<int, int> a, std::pair<int, int> b) {
            return std::abs(a.first - b.first) <= 4 && std::abs(a.second - b.second) <= 4;
        };
        return near(first, moved) && near(second, drawn);
    }, 10000);
    EXPECT_TRUE(shown) << "the first line shows from " << first.first << " to " << first.second << ", not from "
                       << moved.first << " to " << moved.second << "; the second from " << second.first << " to "
                       << second.second << ", not from 100 to 400";
    delete board;
}
