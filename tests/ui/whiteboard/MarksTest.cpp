// The board's time marks for the road tests, with marks on: the lines' read-back must not
// disturb what a person does on the board.
#include <unistd.h>

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "BoardFixture.h"
#include "QBrushRichEditor.h"
#include "sdk/BrushV2Window.h"

namespace {

// Marks are on for the whole program, from its first mark on.
const std::string marksPath = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string path =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/s38-marks-" + std::to_string(getpid()) + ".txt";
    setenv("ZUV_TIME_MARKS", path.c_str(), 1);
    return path;
}();

// The names and details of the marks so far ("board-lines 0 0"), one a line.
QStringList marks()
{
    QFile in(QString::fromStdString(marksPath));
    QStringList out;
    if (!in.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : in.readAll().split('\n'))
        if (const qsizetype space = line.indexOf(' '); space > 0)
            out << QString::fromUtf8(line.mid(space + 1));
    return out;
}

}  // namespace

// A click with the text tool opens a text that the person types into; the lines' read-back that
// a packet brings meanwhile is a tool command, which would end the text: it waits for the tool.
TEST_F(BoardFixture, TheLinesReadBackLeavesAnOpenTextOpen)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.get()));
    board->setVisible(true);
    board->setEnabled(true);
    QSignalSpy modes(board, &QBrushHelper::modeChanged);
    board->changeMode(QBrushHelper::Text);
    ASSERT_TRUE(waitFor(
        [&] {
            return !modes.isEmpty() && modes.last().at(0).value<QBrushHelper::Mode>() == QBrushHelper::Text;
        },
        10000));
    auto editor = board->richEditor();
    ASSERT_TRUE(editor);
    QTest::mouseClick(board->window(), Qt::LeftButton, {}, QPoint(200, 200));
    ASSERT_TRUE(waitFor([&] { return editor->isShowing(); }, 10000))
        << "a click with the text tool opened no text";
    QTest::keyClicks(editor->getCurrentTextView(), "abc");
    // A packet comes for the board while the person types (this one carries nothing).
    QSketchSdk::instance()->recvData("peer", QByteArray());
    ASSERT_TRUE(waitFor(
        [&] {
            const QStringList m = marks();
            return std::any_of(m.begin(), m.end(),
                               [](const QString& one) { return one.startsWith("board-lines"); });
        },
        10000))
        << "the packet brought no mark";
    // An edit the read-back ended reaches the main thread before its answer was marked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->isShowing()) << "the read-back ended the text";
    EXPECT_EQ(marks().filter("board-lines-held").size(), marks().filter("board-lines").size())
        << marks().join(", ").toStdString();

    // Another tool ends the text; then the lines are read back.
    board->changeMode(QBrushHelper::Mouse);
    EXPECT_TRUE(waitFor([&] { return marks().contains("board-lines 0 0"); }, 10000))
        << marks().join(", ").toStdString();
    EXPECT_FALSE(editor->isShowing());
}

// A board made after one left in the text tool starts in its base tool: its lines are read back.
TEST_F(BoardFixture, ANewBoardsLinesAreReadBackAfterTheTextTool)
{
    QSignalSpy modes(board, &QBrushHelper::modeChanged);
    board->changeMode(QBrushHelper::Text);
    ASSERT_TRUE(waitFor(
        [&] {
            return !modes.isEmpty() && modes.last().at(0).value<QBrushHelper::Mode>() == QBrushHelper::Text;
        },
        10000));
    delete board;
    board = new RecordingBoard(parent.get());
    board->create("local-user", true, parent.get());
    const qsizetype before = marks().size();
    QSketchSdk::instance()->recvData("peer", QByteArray());
    // The lines' mark, read back or held; the particles' count comes beside it in either order.
    QString lines;
    ASSERT_TRUE(waitFor(
        [&] {
            const QStringList m = marks();
            for (qsizetype i = before; i < m.size(); ++i)
                if (m[i].startsWith("board-lines")) return !(lines = m[i]).isEmpty();
            return false;
        },
        10000))
        << "the packet brought no mark";
    EXPECT_TRUE(lines.startsWith("board-lines ")) << marks().join(", ").toStdString();
}

namespace {

// The shapes of the first "board-shapes" mark after mark number `after`, each
// "<id>,<type>,<degrees>,<x>,<y>,<selected>[,<handle x>,<handle y>]"; empty while there is none.
QStringList shapesMarkedAfter(qsizetype after)
{
    const QStringList m = marks();
    for (qsizetype i = after; i < m.size(); ++i)
        if (m[i].startsWith("board-shapes ")) return m[i].mid(13) == "-" ? QStringList{"-"} : m[i].mid(13).split(';');
    return {};
}
// The shapes the board marks after a packet comes (one that carries nothing).
QStringList shapesNow()
{
    const qsizetype before = marks().size();
    QSketchSdk::instance()->recvData("peer", QByteArray());
    QStringList shapes;
    waitFor([&] { return !(shapes = shapesMarkedAfter(before)).isEmpty(); }, 10000);
    return shapes;
}
void drag(QWidget* window, const std::vector<QPointF>& path)
{
    QTest::mousePress(window, Qt::LeftButton, {}, path.front().toPoint());
    for (const QPointF& at : path) {
        QMouseEvent move(QEvent::MouseMove, at, window->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(window, &move);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, path.back().toPoint());
}

}  // namespace

// The shapes' mark: a rectangle drawn beside a line is told alone, unturned; selected, with its
// turn handle; its handle taken a quarter round its centre, turned a quarter.
TEST_F(BoardFixture, TheShapesMarkTellsATurnedRectangle)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.get()));
    board->setVisible(true);
    board->setEnabled(true);
    QWidget* window = board->window();
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); }, 5000));
    board->changeMode(QBrushHelper::Curve);
    drag(window, {QPointF(100, 300), QPointF(150, 320), QPointF(200, 330)});
    board->setSVGFile(4);
    std::vector<QPointF> box;
    for (int i = 0; i <= 20; ++i) box.emplace_back(300 + 8 * i, 100 + 5 * i);
    drag(window, box);

    const auto field = [](const QStringList& shapes, int i) { return shapes.value(0).split(',').value(i); };
    QStringList shapes;
    ASSERT_TRUE(waitFor([&] { return (shapes = shapesNow()).size() == 1 && shapes[0] != "-"; }, 10000))
        << shapes.join(" ; ").toStdString();
    EXPECT_NEAR(field(shapes, 2).toDouble(), 0, 0.01);
    EXPECT_EQ(field(shapes, 5), "0") << "unselected";
    const QPointF centre(field(shapes, 3).toDouble(), field(shapes, 4).toDouble());
    EXPECT_NEAR(centre.x(), 380, 4);
    EXPECT_NEAR(centre.y(), 150, 4);

    board->changeMode(QBrushHelper::Selection);
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    ASSERT_TRUE(waitFor([&] { return field(shapes = shapesNow(), 5) == "1"; }, 10000)) << shapes.join(" ; ").toStdString();
    ASSERT_EQ(shapes[0].split(',').size(), 8) << "no turn handle: " << shapes[0].toStdString();
    const QPointF handle(field(shapes, 6).toDouble(), field(shapes, 7).toDouble());
    EXPECT_NEAR(handle.x(), centre.x(), 2) << "the handle is above the middle";
    EXPECT_LT(handle.y(), centre.y() - 50);

    const double r = handle.y() - centre.y(), from = -M_PI / 2;
    std::vector<QPointF> turn;
    for (int i = 0; i <= 30; ++i)
        turn.emplace_back(centre.x() + std::abs(r) * std::cos(from + M_PI / 2 * i / 30),
                          centre.y() + std::abs(r) * std::sin(from + M_PI / 2 * i / 30));
    drag(window, turn);
    ASSERT_TRUE(waitFor([&] { return std::abs(std::abs(field(shapes = shapesNow(), 2).toDouble()) - 90) < 5; }, 10000))
        << shapes.join(" ; ").toStdString();
    EXPECT_NEAR(field(shapes, 3).toDouble(), centre.x(), 2) << "turned about its middle";
    EXPECT_NEAR(field(shapes, 4).toDouble(), centre.y(), 2);
}
