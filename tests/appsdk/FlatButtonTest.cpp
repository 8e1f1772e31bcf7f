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
        util::setWallClockSource([this] { return now; });
        button.resize(80, 30);
        button.show();
    }
    void TearDown() override { util::setWallClockSource(nullptr); }
    void enter()
    {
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

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
