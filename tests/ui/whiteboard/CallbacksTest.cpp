/*
 * Calls the brush library's callbacks by hand and checks what the application makes of them:
 * signals on the callback bridge, the selected shape's id, outgoing packets and log lines. The
 * callback objects are shared instances that outlive a test, so a test clears or sets the state it
 * depends on before checking. Most signal checks pair a local call with a remote one and count the
 * signals, which shows which side is ignored. The last two tests use a real board to follow the
 * hint from its first showing to its removal, and to look at its pixels on screen.
 */
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <cstdarg>
#include <thread>

#include "BoardFixture.h"
#include "BrushCallbacks.h"
#include "HintHelper.h"

namespace {
// formatLine takes a va_list, so this wrapper turns ordinary arguments into one. The result is
// held in a string of its own, because va_end has to run before the return.
std::string format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string line = QBrushLogDelegate::formatLine(fmt, args);
    va_end(args);
    return line;
}
}  // namespace

TEST(BrushCallbacks, LocalToolStatesBecomeModes)
{
    // For code 1010 the first integer decides: 3 gives mode 3, 4 gives mode 4, and 2 gives no
    // signal. Codes 1045 and 0 stand for states that leave the mode alone.
    const struct {
        uint64_t code;
        int int1;
        int mode;  // -1: no signal
    } cases[] = {{1056, 0, 0}, {1002, 5, 1}, {1003, 0, 2}, {1010, 3, 3}, {1010, 4, 4}, {1010, 2, -1},
                 {1064, 3, 5}, {1001, 1, 6}, {1037, 0, 7}, {1038, 0, 7}, {1039, 0, 7}, {1009, 0, 8},
                 {1045, 0, -1}, {0, 0, -1}};
    QBrushEventCallback* cb = QBrushEventCallback::shareInstance().get();
    QSignalSpy modes(cb->getCallbackBridge(), &QBrushEventCallbackBridge::modeChanged);
    for (const auto& c : cases) {
        // Without this the count would include the signals of earlier rows. One signal after both
        // calls below then means that the local call gave it and the remote one added nothing.
        modes.clear();
        cb->onStateChanged("me", c.code, c.int1, 0, 0, 0, false);
        cb->onStateChanged("other", c.code, c.int1, 0, 0, 0, true);  // remote: never
        if (c.mode < 0) {
            EXPECT_EQ(modes.count(), 0) << c.code;
        } else {
            // An assert, because the next line reads the first signal and there must be one.
            ASSERT_EQ(modes.count(), 1) << c.code;
            EXPECT_EQ(int(modes[0][0].value<QBrushHelper::Mode>()), c.mode) << c.code;
        }
    }
}

TEST(BrushCallbacks, ColourAndWidthKeysGiveTheirModeElseOther)
{
    const struct {
        int key;
        QBrushHelper::Mode color;
        QBrushHelper::Mode width;
    } cases[] = {{2001, QBrushHelper::Curve, QBrushHelper::Other}, {2009, QBrushHelper::Curve, QBrushHelper::Other},
                 {2011, QBrushHelper::Curve, QBrushHelper::Other}, {4001, QBrushHelper::Text, QBrushHelper::Other},
                 {1001, QBrushHelper::Other, QBrushHelper::Curve}, {1012, QBrushHelper::Other, QBrushHelper::Curve},
                 {1014, QBrushHelper::Other, QBrushHelper::Curve}, {1006, QBrushHelper::Other, QBrushHelper::Eraser},
                 {4004, QBrushHelper::Other, QBrushHelper::Text}};
    // A key belongs to one of the two lookups and gives Other in the second. For example, 1006 is
    // Eraser as a width key and Other as a colour key.
    for (const auto& c : cases) {
        EXPECT_EQ(QBrushEventCallback::modeOfColorKey(c.key), c.color) << c.key;
        EXPECT_EQ(QBrushEventCallback::modeOfWidthKey(c.key), c.width) << c.key;
    }
    QBrushEventCallback* cb = QBrushEventCallback::shareInstance().get();
    QSignalSpy colors(cb->getCallbackBridge(), &QBrushEventCallbackBridge::colorChanged);
    cb->onColorChanged("me", 2001, 7, 0x0A2CFD, false);
    cb->onColorChanged("other", 2001, 7, 0x0A2CFD, true);
    ASSERT_EQ(colors.count(), 1);
    // The three bytes differ, so swapping red and blue would show: it would give 0xFD2C0A.
    EXPECT_EQ(colors[0][1].toInt(), 0x0A2CFD);  // the library's value unchanged
}

TEST(BrushCallbacks, RemoteAuthorsPointerMovesTheLabel)
{
    QBrushEventCallback* cb = QBrushEventCallback::shareInstance().get();
    QSignalSpy moved(cb->getCallbackBridge(), &QBrushEventCallbackBridge::updateAuthorLabel);
    QSignalSpy hidden(cb->getCallbackBridge(), &QBrushEventCallbackBridge::hideAuthorLabel);
    // Action 2002 moves the label and 2003, further down, hides it. The four calls with this event
    // differ in tool state and in the remote flag, and just the first may move the label.
    BrushMotionEvent move(2002);
    move.uuid = "peer";
    move.x = 100.7f;
    move.y = 50.9f;
    cb->onMotionEventChanged(move, 1002, true);
    cb->onMotionEventChanged(move, 1002, false);  // local: no label
    cb->onMotionEventChanged(move, 1001, true);   // selecting
    cb->onMotionEventChanged(move, 1056, true);   // typing
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved[0][0].toString(), "peer");
    // The label stands 5 to the right of the pointer, and fractions are cut, not rounded: 100.7
    // gives 105 and 50.9 gives 50. Rounding would give 106 and 51.
    EXPECT_EQ(moved[0][1].toInt(), 105);
    EXPECT_EQ(moved[0][2].toInt(), 50);
    BrushMotionEvent up(2003);
    up.uuid = "peer";
    cb->onMotionEventChanged(up, 1002, true);
    ASSERT_EQ(hidden.count(), 1);
    EXPECT_EQ(hidden[0][0].toString(), "peer");
}

TEST(BrushCallbacks, HistoryEndOnlyFinishesTheSync)
{
    QBrushEventCallback* cb = QBrushEventCallback::shareInstance().get();
    QSignalSpy finished(cb->getCallbackBridge(), &QBrushEventCallbackBridge::historySyncFinished);
    // True marks the start of the sync and must stay silent. The count is not cleared in between,
    // so the 1 below covers both calls.
    cb->onSyncHistoryState(true);
    EXPECT_EQ(finished.count(), 0);
    cb->onSyncHistoryState(false);
    EXPECT_EQ(finished.count(), 1);
}

TEST(BrushCallbacks, SelectedShapeIsTakenLocallyAndLetGoWhenUnselected)
{
    QBrushShapeCallback* shapes = QBrushShapeCallback::shareInstance().get();
    // The instance is shared, so an id left by an earlier test would spoil the first check.
    shapes->setSelectedShapeId({});
    BrushV2ShapeInfo info;
    info.shapeId = "s1";
    // Operation 3 selects a shape, but here it comes from a peer, so this user's selection stays
    // empty. Operation 2 from this user does not select either.
    info.operationType = 3;
    shapes->onShapeChanged(info, true);
    EXPECT_TRUE(shapes->selectedShapeId().isEmpty());
    info.operationType = 2;
    shapes->onShapeChanged(info, false);
    EXPECT_TRUE(shapes->selectedShapeId().isEmpty());
    info.operationType = 3;
    shapes->onShapeChanged(info, false);
    EXPECT_EQ(shapes->selectedShapeId(), "s1");
    shapes->onSelectNothing();
    EXPECT_TRUE(shapes->selectedShapeId().isEmpty());

    // Taken out of this user's selection, by this user's step or a peer's (a peer's clear empties
    // every selection and its undo brings the shape back unselected): Delete must not reach it.
    // Another user letting go of the same shape leaves it selected here.
    for (const bool remote : {false, true}) {
        SCOPED_TRACE(remote);
        // The pass before ended with nothing selected, so the shape is selected again before the
        // letting go is tried.
        info.operationType = 3;
        info.shapeId = "s1";
        shapes->onShapeChanged(info, false);
        // Operation 4 lets a shape go. The id is cleared when the shape is the selected one and
        // own is set, so the three calls try the wrong shape, then the wrong owner, then the
        // matching pair. The remote flag makes no difference here, unlike with operation 3.
        info.operationType = 4;
        info.own = true;
        info.shapeId = "s2";
        shapes->onShapeChanged(info, remote);
        EXPECT_EQ(shapes->selectedShapeId(), "s1");
        info.shapeId = "s1";
        info.own = false;
        shapes->onShapeChanged(info, remote);
        EXPECT_EQ(shapes->selectedShapeId(), "s1");
        info.own = true;
        shapes->onShapeChanged(info, remote);
        EXPECT_TRUE(shapes->selectedShapeId().isEmpty());
    }
}

TEST(BrushCallbacks, OutgoingPacketsReachDataSendedFromTheIoThread)
{
    QBrushNetCallback* net = QBrushNetCallback::shareInstance().get();
    net->setSketchSDK(QSketchSdk::instance());
    QSignalSpy sent(QSketchSdk::instance(), &QSketchSdk::dataSended);
    std::thread io([net] {
        // The length of 3 counts the zero byte in the middle. Code that took the data for a C
        // string would send just "a".
        net->send("peer", "a\0b", 3, 2001);
        net->send(nullptr, "x", 1, 2001);
    });
    // Joining first keeps the spy from being read while the other thread still adds to it. No
    // events are processed before the count, so the signals must have been recorded during the
    // sends themselves.
    io.join();
    ASSERT_EQ(sent.count(), 2);
    EXPECT_EQ(sent[0][0].toString(), "peer");
    EXPECT_EQ(sent[0][1].toByteArray(), QByteArray("a\0b", 3));
    // The signal's third argument is 0 although 2001 was passed to send.
    EXPECT_EQ(sent[0][2].toInt(), 0);
    // A null receiver must not crash and arrives as an empty string.
    EXPECT_EQ(sent[1][0].toString(), QString());
}

// The message is formatted whole, then cut at 511 bytes without splitting a character.
TEST(BrushLogBridge, FormatsWholeThenCutsOnACharacterBoundary)
{
    // The placeholders come after 130 plain characters, so a format shortened before it is filled
    // in would lose them.
    const std::string longFormat(130, 'f');
    EXPECT_EQ(format((longFormat + " %d %s").c_str(), 42, "end"), longFormat + " 42 end");
    const std::string six(600, 'a');
    EXPECT_EQ(format("%s", six.c_str()), std::string(511, 'a'));
    // "é" is two bytes; at 510 its second byte would be the 512th.
    const std::string accented = std::string(510, 'a') + "\xC3\xA9" + "tail";
    // Cutting at 511 bytes would leave the first byte of the accented letter alone at the end,
    // which is not valid UTF-8, so the line ends one byte earlier.
    EXPECT_EQ(format("%s", accented.c_str()), std::string(510, 'a'));
    EXPECT_EQ(format("%s", ""), "");
}

TEST_F(BoardFixture, HintShowsOnceAndIsGoneAfterThreeSeconds)
{
    HintHelper* hint = HintHelper::shareInstance();
    board->setVisible(true);
    EXPECT_FALSE(hint->alreadyShown());  // drawing not yet allowed
    board->setEnabled(true);
    ASSERT_TRUE(hint->alreadyShown());
    // A QPointer becomes null when its widget is destroyed, which is what the wait further down
    // looks for. A plain pointer would dangle.
    QPointer<QLabel> label = hint->label();
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->text().isEmpty());
    ASSERT_TRUE(hint->image());
    EXPECT_FALSE(hint->image()->pixmap().isNull());
    // The picture is tinted red: drawn as it ships (white) it vanishes on the white board.
    const QImage picture = hint->image()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // Partly transparent pixels, such as soft edges, are left out: rgb() carries the
            // alpha, so they could not equal opaque red.
            if (c.alpha() < 255) continue;
            ++opaque;
            ASSERT_EQ(c.rgb(), QColor(Qt::red).rgb()) << x << "," << y;
        }
    // A fully transparent picture would pass the loop without a single comparison.
    EXPECT_GT(opaque, 0);
    // Asking again while the hint is up must keep the same label and not put a second one over it.
    hint->showHint();
    EXPECT_EQ(hint->label(), label.data());
    EXPECT_TRUE(waitFor([&] { return label.isNull(); }, 15000));
    EXPECT_TRUE(parent->findChildren<QLabel*>("brushHintLabel").isEmpty());
}

// Shown over the board as the X server draws it: a red picture and a grey text on the board's
// white, the text whole (a see-through native window shows black without a compositor).
TEST_F(BoardFixture, HintIsSeenOnTheWhiteBoard)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.get()));
    board->setVisible(true);
    board->setEnabled(true);
    HintHelper* hint = HintHelper::shareInstance();
    ASSERT_TRUE(hint->label() && hint->image());
    EXPECT_GE(hint->label()->width(), hint->label()->sizeHint().width()) << "the text is cut";
    // The limits leave room for blended edges, so a pixel need not be pure red to count.
    auto red = [](const QColor& c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
    // Nearly equal channels between 150 and 235 count as grey: (200, 200, 200) passes, while white
    // at 255 is too bright and black too dark.
    auto grey = [](const QColor& c) {
        return c.red() > 150 && c.red() < 235 && std::abs(c.red() - c.green()) < 12 && std::abs(c.red() - c.blue()) < 12;
    };
    // Kept outside the lambda so that the failure message can tell the counts of the last try.
    int redPixels = 0, white = 0, text = 0;
    EXPECT_TRUE(waitFor(
        [&] {
            QPointer<QLabel> label = hint->label();
            QPointer<QLabel> image = hint->image();
            if (!label || !image) {
                // Gone after its 3 s before the server showed it (a loaded machine): once more.
                hint->setAlreadyShown(false);
                // The flag is cleared before this call, since a hint marked as shown is not shown
                // again. Returning false lets the next try fetch the new labels.
                hint->showHint();
                return false;
            }
            const QImage picture = shownUnder(image);
            const QImage words = shownUnder(label);
            redPixels = pixelsWhere(picture, red);
            white = pixelsWhere(words, nearWhite);
            text = pixelsWhere(words, grey);
            return redPixels > 50 && white > words.width() * words.height() / 2 && text > 20;
        },
        20000))
        << "red " << redPixels << ", white " << white << ", text " << text;
}
