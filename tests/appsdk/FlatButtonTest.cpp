/*
 * Drives a flat button with synthetic enter, leave and mouse events and checks which clicks end in
 * its action signal, which colour it shows, and where picture and title are painted. The fixture
 * shows the button and puts a hand-moved counter in place of the wall clock, so the one-second
 * guard is tested without waiting. The action is queued rather than sent from inside the release,
 * so the event loop has to turn before a spy's count is final. The last test reads the painted
 * pixels back from a grab of the widget.
 */
#include "ZUVFlatButton.h"
#include "ZuvUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

class FlatButton : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda keeps this fixture's address, so TearDown has to clear it before the fixture
        // is destroyed.
        util::setWallClockSource([this] { return now; });
        button.resize(80, 30);
        button.show();
    }
    void TearDown() override { util::setWallClockSource(nullptr); }
    void enter()
    {
        // sendEvent delivers before it returns, so the hover state is already in place for the
        // caller's next line.
        QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&button, &e);
    }
    void leave()
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(&button, &e);
    }
    int actions(QSignalSpy& spy)
    {
        QCoreApplication::processEvents();
        return static_cast<int>(spy.count());
    }
    int64_t now = 1700000000000;
    ZUVFlatButton button;
};

}  // namespace

TEST_F(FlatButton, OneActionPerSecond)
{
    QSignalSpy spy(&button, &ZUVFlatButton::action);
    enter();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(spy.count(), 0);  // sent on the next turn of the loop
    EXPECT_EQ(actions(spy), 1);
    // 400 ms after the first action the click is refused. The next step makes it 1100 ms, and that
    // click acts, so the refused one did not restart the second.
    now += 400;
    enter();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(actions(spy), 1);
    now += 700;
    enter();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(actions(spy), 2);
    // A second release without a new press finished nothing.
    QTest::mouseRelease(&button, Qt::LeftButton);
    // Five more seconds rule out the guard as the reason why nothing is sent.
    now += 5000;
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(actions(spy), 2);
}

TEST_F(FlatButton, LeavingWhilePressedOrDisabledSendsNothing)
{
    QSignalSpy spy(&button, &ZUVFlatButton::action);
    button.setBackgroundColor(QColor(10, 20, 30));
    EXPECT_EQ(button.hoverBkColor().rgba(), QColor(10, 20, 30, 128).rgba());
    enter();
    EXPECT_EQ(button.currentColor(), button.hoverBkColor());
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_EQ(button.currentColor(), QColor(10, 20, 30));
    // Here the Leave comes before the release, and it alone must cancel the press: the release
    // that follows finds nothing to finish.
    leave();
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(button.currentColor(), QColor(10, 20, 30));
    EXPECT_EQ(actions(spy), 0);

    button.setEnabled(false);
    now += 2000;
    enter();
    QTest::mousePress(&button, Qt::LeftButton);
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(actions(spy), 0);
    button.setEnabled(true);
    enter();
    QTest::mouseClick(&button, Qt::RightButton);
    EXPECT_EQ(actions(spy), 0);
}

// A toolbar item's picture and title stand one above the other, each whole; either alone is in
// the middle.
TEST_F(FlatButton, PictureAboveTitle)
{
    QPixmap red(16, 16);
    red.fill(Qt::red);
    button.resize(80, 44);
    QPalette p = button.palette();
    p.setColor(QPalette::ButtonText, Qt::blue);
    button.setPalette(p);
    // The rows holding picture (red) and title (blue) pixels.
    auto rows = [&](auto isInk) {
        const QImage shot = button.grab().toImage();
        int first = -1, last = -1;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (isInk(QColor(shot.pixel(x, y)))) {
                    if (first < 0) first = y;
                    last = y;
                }
        return std::pair{first, last};
    };
    // The limits are wide, so pixels that smoothing has mixed a little with the background still
    // count.
    auto isRed = [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
    auto isBlue = [](QColor c) { return c.blue() > 120 && c.red() < 90 && c.green() < 90; };

    button.setIcon(QIcon(red));
    button.setText("Audio");
    const auto [picTop, picBottom] = rows(isRed);
    const auto [textTop, textBottom] = rows(isBlue);
    ASSERT_GE(picTop, 0);
    ASSERT_GE(textTop, 0);
    EXPECT_EQ(picBottom - picTop + 1, 16);
    EXPECT_LT(picBottom, textTop) << "the title is drawn over the picture";
    // picTop is the free space above the pair and 44 - textBottom - 1 the space below it. Three
    // pixels are allowed because the letters' ink does not fill the whole text line.
    EXPECT_LE(std::abs(picTop - (44 - textBottom - 1)), 3) << "the pair is not in the middle";

    button.setText(QString());
    const auto [aloneTop, aloneBottom] = rows(isRed);
    // (44 - 16) / 2 = 14, so the picture alone covers rows 14 to 29.
    EXPECT_EQ(aloneTop, (44 - 16) / 2);
    EXPECT_EQ(aloneBottom, aloneTop + 15);
}

// The fixture holds a widget as a member, and Qt needs a QApplication before any widget is built,
// so it is created ahead of the test run.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
