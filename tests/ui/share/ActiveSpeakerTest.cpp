// The active-speaker panel under Xvfb: heights, looks, the title-bar hide and dragging.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "native/MacVAManager.h"
#include "util/MacWidgetHelper.h"

namespace {

// The panel reads the number through the callback set in SetUp, so a test changes it here and then
// makes the panel update.
int g_count = 0;

// The manager is one shared instance for all tests, so each SetUp sets its windows up again on the
// first screen before it takes the view.
class ActiveSpeakerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X server";
        MacVAManager::setParticipantCount([] { return g_count; });
        va = MacVAManager::shareInstance();
        va->initWindows(0);
        ASSERT_NE(va->window(), nullptr);
        // Taken after initWindows, so that it belongs to the window this test uses.
        vc = va->voiceActiveVC();
    }
    void TearDown() override { va->hideVoiceActiveWindow(); }
    MacVAManager* va = nullptr;
    VoiceActiveVC* vc = nullptr;
};

TEST_F(ActiveSpeakerTest, PanelHeightsFollowTheParticipants)
{
    struct Case {
        int count, height;
    } cases[] = {{0, 44}, {1, 166}, {4, 532}, {9, 532}};
    for (const auto& c : cases) {
        EXPECT_EQ(MacVAManager::panelHeight(c.count), c.height) << c.count;
        g_count = c.count;
        // The count has to be set before this call, which takes no participant number from the
        // test.
        va->updateHeight(1);
        EXPECT_EQ(va->window()->height(), c.height);
    }
}

TEST_F(ActiveSpeakerTest, SharingLookBorrowsTheViewAndGivesItBack)
{
    g_count = 3;
    QWidget home;
    auto* layout = new QVBoxLayout(&home);
    auto* view = new QWidget;
    // The layout makes home the parent of the view. That is the owner the panel has to remember.
    layout->addWidget(view);
    QWidget other;
    va->showVoiceActiveWindow(view);
    EXPECT_EQ(view->parentWidget(), vc->contentView);
    EXPECT_EQ(vc->memberLabel->text(), "Participants(3)");
    // Three participants: 366 and the fixed 44 make 410.
    EXPECT_EQ(va->window()->height(), 3 * 122 + 44);
    // A second show keeps the first owner.
    va->showVoiceActiveWindow(view);
    // By now the parent of the view is the panel itself. If the second show noted the parent
    // again, the way home would be lost.
    EXPECT_EQ(va->originalWindow(), &home);

    // The top edge is noted because both height changes must happen at the bottom; a title bar
    // that jumped would leave the pointer.
    const int top = va->window()->y();
    vc->collapseBtnClicked();
    EXPECT_EQ(va->window()->height(), 2 * VoiceActiveVC::kTitleHeight);
    EXPECT_EQ(va->window()->y(), top);
    vc->expandBtnClicked();
    EXPECT_EQ(va->window()->height(), 3 * 122 + 44);
    EXPECT_EQ(va->window()->y(), top);
    EXPECT_EQ(view->parentWidget(), vc->contentView);

    va->hideVoiceActiveWindow();
    // With the view back under home, home deletes it at the end of the test.
    EXPECT_EQ(view->parentWidget(), &home);
    EXPECT_FALSE(va->window()->isVisible());
}

TEST_F(ActiveSpeakerTest, TitleBarHidesAfterLeavingOnlyInTheSharingLook)
{
    va->showNormal();
    EXPECT_EQ(va->window()->size(), QSize(200, 80));
    QEvent leave(QEvent::Leave);
    // The events are sent by hand, with no need to move a real pointer. sendEvent returns after
    // they are handled, so the checks can follow at once.
    QApplication::sendEvent(vc, &leave);
    EXPECT_FALSE(vc->autoCollapseTimer.isActive());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(vc, &enter);
    // In the normal look even an entering pointer does not bring the title bar up.
    EXPECT_TRUE(vc->titleView->isHidden());

    auto* view = new QWidget;
    va->showVoiceActiveWindow(view);
    QApplication::sendEvent(vc, &leave);
    EXPECT_TRUE(vc->autoCollapseTimer.isActive());
    EXPECT_EQ(vc->autoCollapseTimer.interval(), 3000);
    // Stopped and then run by hand, which saves the wait of three seconds and keeps the timer from
    // firing again later in the test.
    vc->autoCollapseTimer.stop();
    vc->autoHideFired();  // what the timer runs
    EXPECT_TRUE(vc->titleView->isHidden());
    QApplication::sendEvent(vc, &enter);
    EXPECT_FALSE(vc->titleView->isHidden());
    va->hideVoiceActiveWindow();
    // This view had no parent to go back to, so the test has to delete it itself, after the panel
    // has let go of it.
    delete view;
}

TEST_F(ActiveSpeakerTest, DraggingMovesThePanelByThePointer)
{
    va->showNormal();
    const QPoint start = va->window()->pos();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(100, 100), Qt::LeftButton, Qt::LeftButton,
                      {});
    QApplication::sendEvent(vc, &press);
    // The pointer goes from (100, 100) to (105, 90) on the screen, so the panel must move by (5,
    // -10). A move event names no button of its own; the held one is in the second button
    // argument.
    QMouseEvent move(QEvent::MouseMove, QPointF(15, 0), QPointF(105, 90), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(vc, &move);
    // Released at the place of the last move, so the release must not shift the panel any further.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(15, 0), QPointF(105, 90), Qt::LeftButton, {}, {});
    QApplication::sendEvent(vc, &release);
    EXPECT_EQ(va->window()->pos(), start + QPoint(5, -10));
    EXPECT_FALSE(vc->isDragging);
}

// The float-view calls' look for the own share and its end (nothing in the meeting makes them).
TEST_F(ActiveSpeakerTest, TheOwnShareShowsTheSharingLookUntilItEnds)
{
    // Comes before the MacWidgetHelper calls, whose effect is then read from the manager's window.
    MacVAManager::install();
    g_count = 2;
    // Null means there is no view to borrow; the panel must still appear in the sharing look.
    MacWidgetHelper::enterFloatModeView(nullptr);
    EXPECT_TRUE(va->window()->isVisible());
    EXPECT_FALSE(vc->isNormalMode);
    EXPECT_FALSE(vc->contentView->isHidden());
    EXPECT_EQ(vc->memberLabel->text(), "Participants(2)");
    EXPECT_EQ(va->window()->height(), 2 * 122 + 44);
    // A top-level window handed over rides in the panel and is a window of its own again after.
    QWidget floating(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    floating.setFixedSize(226, 40);
    floating.move(300, 200);
    floating.show();
    // Noted before the window is borrowed, to compare its place and size once it is back.
    const QRect before = floating.geometry();
    MacWidgetHelper::enterFloatModeView(&floating);
    EXPECT_EQ(floating.parentWidget(), vc->contentView);
    // Giving a Qt widget a new parent hides it, so the panel has to show it again. The same holds
    // on the way back, where the window flags must be restored as well.
    EXPECT_TRUE(floating.isVisible());
    EXPECT_EQ(va->window()->width(), 226);  // never narrower than what it holds
    // The count follows arrivals and departures (posted to the main queue).
    g_count = 5;
    MacWidgetHelper::notifyParticipantNumberChanged();
    // The update does not happen inside the notifying call, so the queue is emptied before the
    // label is read.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(vc->memberLabel->text(), "Participants(5)");
    MacWidgetHelper::updateSpeakerName(QStringLiteral("talking: Anna"));
    EXPECT_EQ(vc->activeLabel->text(), "talking: Anna");
    MacWidgetHelper::hideVOAView();
    EXPECT_FALSE(va->window()->isVisible());
    EXPECT_EQ(floating.parentWidget(), nullptr);
    EXPECT_TRUE(floating.isWindow());
    EXPECT_TRUE(floating.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(floating.isVisible());
    EXPECT_EQ(floating.geometry(), before);
    // Hidden by its owner while borrowed (the share ended first): it stays hidden.
    MacWidgetHelper::enterFloatModeView(&floating);
    // Hidden while the panel holds it, so giving it back must not show it as it did above.
    floating.hide();
    MacWidgetHelper::hideVOAView();
    EXPECT_FALSE(floating.isVisible());
}

TEST_F(ActiveSpeakerTest, AnotherViewSendsTheEarlierOneHome)
{
    QWidget homeA, homeB;
    auto* a = new QWidget;
    (new QVBoxLayout(&homeA))->addWidget(a);
    auto* b = new QWidget;
    (new QVBoxLayout(&homeB))->addWidget(b);
    va->showVoiceActiveWindow(a);
    va->showVoiceActiveWindow(b);
    EXPECT_EQ(a->parentWidget(), &homeA);
    // indexOf gives -1 for a widget outside the layout, so 0 shows that the view is back in the
    // layout and not merely a child of homeA.
    EXPECT_EQ(homeA.layout()->indexOf(a), 0);
    EXPECT_EQ(b->parentWidget(), vc->contentView);
    EXPECT_EQ(va->originalWindow(), &homeB);
    va->hideVoiceActiveWindow();
    EXPECT_EQ(b->parentWidget(), &homeB);
}

TEST_F(ActiveSpeakerTest, TheTalkingBarNamesWhoIsTalking)
{
    // An unknown id gives an empty name. The markup in the second name is there for the plain-text
    // check below.
    MacVAManager::setNameLookup([](const QString& id) {
        return id == "u1" ? QStringLiteral("Anna") : id == "u2" ? QStringLiteral("<b>Joan</b>") : QString();
    });
    struct Case {
        QStringList ids;
        // No name leaves the bare "talking:" without a space at its end. "nobody" has no name and
        // must not show up as an id or a stray comma.
        QString text;
    } cases[] = {{{}, "talking:"},
                 {{"u1"}, "talking: Anna"},
                 {{"u1", "u2"}, "talking: Anna, <b>Joan</b>"},
                 {{"nobody"}, "talking:"}};
    for (const auto& c : cases) {
        va->onSpeakers(c.ids);
        EXPECT_EQ(vc->activeLabel->text(), c.text) << c.ids.join(',').toStdString();
    }
    // A name is shown as it is typed, never as markup.
    EXPECT_EQ(vc->activeLabel->textFormat(), Qt::PlainText);
    // The lookup belongs to the manager, not to the test, so it is removed for the tests that
    // follow.
    MacVAManager::setNameLookup({});
}

TEST_F(ActiveSpeakerTest, NoPanelBeyondTheScreens)
{
    // There is no screen 99, so no window is left. Callers must be ready for null from window().
    va->initWindows(99);
    EXPECT_EQ(va->window(), nullptr);
    va->showNormal();  // does nothing
    // Brings the panel back, for the check below and for the hide in TearDown.
    va->initWindows(0);
    EXPECT_NE(va->window(), nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
