/*
 * Drives the whiteboard through its public calls and compares the events it hands to the drawing
 * library, which RecordingBoard notes before passing them on. Pure geometry and a board without a
 * view are checked first, without the fixture; the other tests use a board created inside a shown
 * parent. Creating a board posts events of its own, so the record is emptied before a test counts.
 * The selected shape and the mouse gate live in shared instances that outlast a single board, so
 * each test sets the state it relies on. Two tests go beyond the record: one reads pixels back
 * from the screen, the other waits for a result started on a second thread.
 */
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

#include "BoardFixture.h"
#include "BrushCallbacks.h"
#include "sdk/BrushV2View.h"
#include "sdk/BrushV2Window.h"

namespace {
// The numeric part of an event, in the column order of the tables below. The text in `additional`
// is not covered and is checked separately where it matters.
struct Posted {
    uint64_t type;
    int int1;
    int int2;
    float float1;
    float float2;
};
void expectPosted(const std::vector<BrushToolEvent>& got, const std::vector<Posted>& want)
{
    // Ends this helper when the counts differ, so the loop cannot read past the shorter list. The
    // calling test still goes on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].eventType, want[i].type);
        EXPECT_EQ(got[i].intData1, want[i].int1);
        EXPECT_EQ(got[i].intData2, want[i].int2);
        EXPECT_FLOAT_EQ(got[i].floatData1, want[i].float1);
        EXPECT_FLOAT_EQ(got[i].floatData2, want[i].float2);
    }
}
}  // namespace

TEST(BoardGeometry, FrameKeepsTheCanvasRatioInsideTheMargin)
{
    // The frame is 1.8 times as wide as it is high and has to fit into the parent's width less 60.
    // For 1000 x 500 the height decides: 900 x 500, with x = 2 + (940 - 900) / 2 = 22. For 700 x
    // 600 the width decides: 640 x 355.56, with y = (600 - 355.56) / 2 = 122.22. A parent 50 wide
    // leaves nothing, so the frame is empty.
    const struct {
        QSizeF parent;
        QRectF frame;
    } cases[] = {
        {{1000, 500}, {22, 0, 900, 500}},
        {{700, 600}, {2, 122.2222, 640, 355.5556}},
        {{1860, 1000}, {2, 0, 1800, 1000}},
        {{50, 500}, {}},  // no room beside the margin
    };
    for (const auto& c : cases) {
        const QRectF f = QBrushHelper::frameFor(c.parent);
        EXPECT_NEAR(f.x(), c.frame.x(), 1e-3) << c.parent.width();
        EXPECT_NEAR(f.y(), c.frame.y(), 1e-3) << c.parent.width();
        EXPECT_NEAR(f.width(), c.frame.width(), 1e-3) << c.parent.width();
        EXPECT_NEAR(f.height(), c.frame.height(), 1e-3) << c.parent.width();
    }
}

TEST(BoardGeometry, PictureShorterSideIs200Centred)
{
    // 400 x 100 is doubled to 800 x 200 and centred at ((1000 - 800) / 2, (600 - 200) / 2) = (100,
    // 200).
    EXPECT_EQ(QBrushHelper::imageFrameFor({400, 100}, {1000, 600}), QRectF(100, 200, 800, 200));
    // The longer side is not limited: 800 high on a surface of 600 starts at -100 and hangs over
    // both edges.
    EXPECT_EQ(QBrushHelper::imageFrameFor({100, 400}, {1000, 600}), QRectF(400, -100, 200, 800));
    // A side of zero would mean dividing by zero when scaling, so the result is an empty frame.
    EXPECT_TRUE(QBrushHelper::imageFrameFor({0, 100}, {1000, 600}).isEmpty());
    EXPECT_TRUE(QBrushHelper::imageFrameFor({100, 0}, {1000, 600}).isEmpty());
}

TEST(BoardWithoutView, PostsNothingAndOnlyStoresTheFlag)
{
    // `create()` is not called, so there is no view to post to; each call must return quietly.
    RecordingBoard board;
    board.setVisible(true);
    board.setEnabled(true);
    board.setPenWidth(8);
    board.changeMode(QBrushHelper::Text);
    board.del();
    board.setSVGFile(3);
    EXPECT_TRUE(board.posted.empty());
    EXPECT_FALSE(board.isVisible());
    EXPECT_EQ(board.brushId(), 1);
}

TEST_F(BoardFixture, SurfaceSitsFramedBelowTheParentsOtherChildren)
{
    auto* other = new QWidget(parent.get());
    other->show();
    // The board counts as visible right after `create()`, although its window stays hidden until
    // `setVisible(true)`.
    EXPECT_TRUE(board->isVisible());
    BrushV2Window* window = board->window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(window->geometry(), QRect(22, 0, 900, 500));
    parent->resize(700, 600);
    // The frame follows the parent's resize at once, rounded to whole pixels: 122.22 becomes 122
    // and 355.56 becomes 356.
    EXPECT_EQ(window->geometry(), QRect(2, 122, 640, 356));
    // Sibling widgets are stacked in the order of the child list, so the lower index means the
    // surface lies underneath.
    EXPECT_EQ(parent->children().indexOf(window) < parent->children().indexOf(other), true);
    // A second create changes nothing.
    board->create("another", true, parent.get());
    EXPECT_EQ(board->window(), window);
    board->setVisible(true);
    EXPECT_FALSE(window->isHidden());
    board->setVisible(false);
    EXPECT_TRUE(window->isHidden());
}

// The board tells the library where the user's own mask pictures lie.
TEST_F(BoardFixture, TheUsersMaskFolderIsGivenToTheLibrary)
{
    ASSERT_TRUE(board->view());
    const QString folder = QBrushHelper::maskLayerFolder();
    EXPECT_TRUE(folder.endsWith("/mask/"));
    EXPECT_EQ(QString::fromStdString(board->view()->getMaskLayerImageDir()), folder);
}

TEST_F(BoardFixture, OperationsPostTheirEventsAndEncodings)
{
    board->setPenColor(QColor(0, 0, 255, 128));
    board->setPenWidth(8);
    board->setFontSize(30);
    board->setFontColor(QColor(0xFD2C0A));
    board->setEraserSize(40);
    board->setBackgoundColor(QColor(1, 2, 3));
    // Colours are packed as alpha, blue, green, red from the highest byte down, the reverse of
    // Qt's order: FD2C0A turns into FF0A2CFD. Alpha is always FF, so the 128 given for the pen
    // colour is dropped.
    const int blue = int(0xFFFF0000u);
    const int red = int(0xFF0A2CFDu);
    // Pen colour and pen width each post three events, the other four setters one each. Colours
    // travel in the second integer, sizes in the second float.
    expectPosted(board->posted, {{1045, 2001, blue, -1, 0},
                                 {1045, 2011, blue, -1, 0},
                                 {1045, 2009, blue, -1, 0},
                                 {1045, 1001, 0, -1, 8},
                                 {1045, 1014, 0, -1, 8},
                                 {1045, 1012, 0, -1, 8},
                                 {1045, 4004, 0, -1, 30},
                                 {1045, 4001, red, -1, 0},
                                 {1045, 1006, 0, -1, 40},
                                 {1045, 6004, int(0xFF030201u), -1, 0}});
    board->posted.clear();
    for (int m = 0; m <= 10; ++m) board->changeMode(QBrushHelper::Mode(m));
    board->undo();
    board->redo();
    board->clear();
    board->postNetEvent(QBrushHelper::HistoryBegin);
    board->postNetEvent(QBrushHelper::HistoryEnd);
    board->postNetEvent(QBrushHelper::NetEvent(2));
    // The eleven modes post exactly one event each, in order; those without a tool of their own
    // still post one that is all zeros. Five more follow for undo, redo, clear and the two history
    // marks. `NetEvent(2)` is outside the known values and adds nothing.
    expectPosted(board->posted, {{1056, 1, 0, 0, 0},
                                 {1002, 5, 0, 0, 0},
                                 {1003, 0, 0, 0, 0},
                                 {0, 0, 0, 0, 0},  // ellipse and rectangle are templates
                                 {0, 0, 0, 0, 0},
                                 {1064, 3, 0, 0, 0},
                                 {1001, 1, 0, 0, 0},
                                 {1037, 0, 0, 0, 0},
                                 {1009, 0, 2, 0, 0},
                                 {0, 0, 0, 0, 0},
                                 {0, 0, 0, 0, 0},
                                 {1015, 0, 0, 0, 0},
                                 {1016, 0, 0, 0, 0},
                                 {3007, 0, 0, 0, 0},
                                 {5003, 0, 0, 0, 0},
                                 {5004, 0, 0, 0, 0}});
}

TEST_F(BoardFixture, EnablingGatesTheMouseAndPostsThePenOrTheDrag)
{
    QBrushTouchDelegate* touch = QBrushTouchDelegate::shareInstance().get();
    board->setEnabled(false);
    EXPECT_FALSE(touch->isTouchAllowed());
    // While drawing is off, the delegate answers true to mouse events; once enabled it answers
    // false. The null argument is enough, as only the gate is asked.
    EXPECT_TRUE(touch->mouseDown(nullptr));
    EXPECT_TRUE(touch->mouseMoved(nullptr));
    board->setEnabled(true);
    EXPECT_TRUE(touch->isTouchAllowed());
    EXPECT_FALSE(touch->mouseUp(nullptr));
    // Disabling posts the same event as mode 5 in the table above, and enabling the same as mode
    // 1.
    expectPosted(board->posted, {{1064, 3, 0, 0, 0}, {1002, 5, 0, 0, 0}});
}

TEST_F(BoardFixture, DeleteTwiceReportsNoSelectionTheSecondTime)
{
    QSignalSpy errors(board, &QBrushHelper::brushError);
    // Stands in for the library reporting a selection. `del()` uses up the stored id, so the
    // second call finds none and reports an error instead of posting.
    QBrushShapeCallback::shareInstance()->setSelectedShapeId("shape-7");
    board->del();
    ASSERT_EQ(board->posted.size(), 1u);
    EXPECT_EQ(board->posted[0].eventType, 1058u);
    EXPECT_EQ(board->posted[0].additional, "shape-7");
    EXPECT_EQ(errors.count(), 0);
    board->del();
    EXPECT_EQ(board->posted.size(), 1u);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].value<QBrushHelper::Error>(), QBrushHelper::NoSelection);
}

TEST_F(BoardFixture, ANewBoardDeletesNothingTheBoardBeforeItHadSelected)
{
    QBrushShapeCallback::shareInstance()->setSelectedShapeId("shape-7");
    // Deleting the board also takes it out of its parent, so TearDown does not delete it again.
    // The selected id sits in the shared callback and would survive, so the new board has to start
    // by forgetting it.
    delete board;
    board = new RecordingBoard(parent.get());
    board->create("local-user", true, parent.get());
    board->posted.clear();
    QSignalSpy errors(board, &QBrushHelper::brushError);
    board->del();
    EXPECT_TRUE(board->posted.empty());
    EXPECT_EQ(errors.count(), 1);
}

TEST_F(BoardFixture, TemplatesPostTheirSvgAndAnIndexOutsideTheTableNothing)
{
    for (int i = 0; i < QBrushHelper::kTemplateCount; ++i) {
        QFile file(QBrushHelper::templatePath(i));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        EXPECT_TRUE(file.readAll().contains("<svg")) << i;
    }
    board->setSVGFile(3);
    ASSERT_EQ(board->posted.size(), 1u);
    EXPECT_EQ(board->posted[0].eventType, 1010u);
    EXPECT_EQ(board->posted[0].intData1, 3);
    // Index 3 is the ellipse template; the event carries the SVG text itself, not a file name.
    EXPECT_NE(board->posted[0].additional.find("<ellipse"), std::string::npos);
    board->setSVGFile(15);
    board->setSVGFile(-1);
    EXPECT_EQ(board->posted.size(), 1u);
}

TEST_F(BoardFixture, PictureIsCentredAndAFileThatIsNoPictureInsertsNothing)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath("wide.png");
    QImage(400, 100, QImage::Format_ARGB32).save(picture);
    const QString broken = dir.filePath("broken.png");
    QFile text(broken);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();

    // An unreadable picture and a missing file are treated alike: no shape is posted.
    board->addImage(broken);
    board->addImage(dir.filePath("missing.png"));
    EXPECT_TRUE(board->shapes.empty());

    board->addImage(picture);
    ASSERT_EQ(board->shapes.size(), 1u);
    const BrushShape2dEvent& event = board->shapes[0];
    EXPECT_EQ(event.eventType, 7101u);
    EXPECT_FALSE(event.background);
    ASSERT_EQ(event.shapes->size(), 1u);
    const BrushShape2dInfo& info = event.shapes->front();
    // The surface is 900 x 500 here, so the 400 x 100 picture becomes 800 x 200 at (50, 150).
    const QSize surface = board->window()->size();
    EXPECT_EQ(QRectF(info.rect.x, info.rect.y, info.rect.width, info.rect.height),
              QBrushHelper::imageFrameFor({400, 100}, QSizeF(surface)));
    EXPECT_EQ(info.rect.width, 800);
    EXPECT_EQ(info.url, "file://" + picture.toStdString());
    EXPECT_TRUE(info.enableRotate);
    EXPECT_FALSE(info.selected);
    EXPECT_FALSE(info.userDefined);
}

// A picture the user inserts is a file of this machine: the board shows it (the library opens
// only an address with the file scheme; a bare path counts as a remote address and is not fetched).
TEST_F(BoardFixture, AnInsertedPictureShowsOnTheBoard)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("blue.png");
    QImage blue(400, 200, QImage::Format_ARGB32);
    blue.fill(QColor(0, 0, 255));
    ASSERT_TRUE(blue.save(path));
    board->setVisible(true);
    BrushV2Window* window = board->window();
    // The pixels are read from the screen, so the window has to be up before anything can be seen.
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); }, 5000));
    board->addImage(path);
    const QRectF frame = QBrushHelper::imageFrameFor({400, 200}, QSizeF(window->size()));
    const auto isBlue = [](const QColor& c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; };
    int shown = 0;
    const bool drawn = waitFor([&] {
        shown = pixelsWhere(shownUnder(window).copy(frame.toRect()), isBlue);
        // The frame is 400 x 200, so more than 40000 blue pixels are needed. Half is enough to
        // prove the picture was drawn, without depending on exact edges.
        return shown > frame.width() * frame.height() / 2;
    }, 15000);
    EXPECT_TRUE(drawn) << shown << " blue pixels in the picture's frame";
}

TEST_F(BoardFixture, SnapshotThatDoesNotOpenReportsFailureOnTheMainThread)
{
    QSignalSpy done(board, &QBrushHelper::loadSnapFinished);
    std::thread worker([this] { board->loadSnapFile("/nonexistent/snapshot.zip"); });
    worker.join();
    // `wait` counts only a signal that arrives while it runs. The worker has already been joined,
    // so the report must come through the main thread's event loop.
    ASSERT_TRUE(done.wait(20000));
    EXPECT_FALSE(done[0][0].toBool());
}
