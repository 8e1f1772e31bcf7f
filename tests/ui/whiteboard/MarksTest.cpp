// The board's time marks for the road tests, with marks on: the lines' read-back must not
// disturb what a person does on the board.
#include <unistd.h>

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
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
