/*
 * Drives the invitation balloon through its receive slots and button slots, with no breakout
 * service behind it. The fixture's two callbacks record where Join leads: group ids land in
 * joined, and requests for the management page are counted in dialogs. Closing the balloon
 * destroys it, so tests that expect a close run settle to carry out the pending deletion and then
 * check that the guarded pointer is null. The last test leaves the balloon's texts aside and
 * checks the tipShowing state it shares with the raise-hand toast through AppData.
 */
#include <BreakoutInvitedTip.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

#include "AppData.h"
#include "ToastWidgets.h"
#include "util/Singleton.h"

namespace {

struct Fixture : ::testing::Test {
    QList<int> joined;
    int dialogs = 0;
    // Held by a QPointer because the balloon can destroy itself: the pointer then turns null,
    // where a raw one would dangle in TearDown.
    QPointer<BreakoutInvitedTip> tip = new BreakoutInvitedTip(
        nullptr, [this](int id) { joined << id; }, [this] { ++dialogs; });
    void TearDown() override { delete tip.data(); }
    QString label() { return tip->findChild<QLabel*>("label")->text(); }
    QString join() { return tip->findChild<QPushButton*>("pushButtonJoin")->text(); }
    // A deferred deletion waits as a posted event, and no event loop runs here to deliver it;
    // without this flush the balloon would still exist at the isNull checks.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(Fixture, ListOfInvitations)
{
    tip->show();
    tip->recvInvited(3, "Blue", "p2");
    EXPECT_EQ(label(), "Blue is inviting you to join");
    EXPECT_EQ(join(), "Join");
    EXPECT_EQ(tip->closeTimer().interval(), 15000);
    EXPECT_TRUE(tip->closeTimer().isActive());
    tip->recvInvited(4, "Green", "p1");
    tip->recvInvited(9, "Other", "p1");  // a listed inviter keeps its entry
    // Three calls came from two inviters, and entries are counted by inviter, hence 2.
    EXPECT_EQ(label(), "2 groups is inviting you to join");
    EXPECT_EQ(join(), "View details");
    // A withdrawal is matched by the inviter's id: group 0 and a null name still remove p2's entry
    // and leave Green from p1.
    tip->recvDisinvited(0, QString(), "p2");
    EXPECT_EQ(label(), "Green is inviting you to join");
    tip->recvDisinvited(0, QString(), "nobody");
    EXPECT_EQ(tip->invitationCount(), 1);
    // With one entry left, Join takes that entry's group, 4, and closes the balloon.
    tip->on_pushButtonJoin_clicked();
    EXPECT_EQ(joined, QList<int>{4});
    settle();
    EXPECT_TRUE(tip.isNull());
}

// The balloon names the group its Join goes to, also when the one inviter calls again from another.
TEST_F(Fixture, ARepeatedInviterIsNamedByTheGroupJoinTakesTheHostTo)
{
    tip->show();
    tip->recvInvited(3, "Blue", "p2");
    tip->recvInvited(5, "Red", "p2");
    EXPECT_EQ(tip->invitationCount(), 1);
    // The second call from p2 is dropped rather than replacing the first, so label and Join both
    // stay with group 3.
    EXPECT_EQ(label(), "Blue is inviting you to join");
    tip->on_pushButtonJoin_clicked();
    EXPECT_EQ(joined, QList<int>{3});
}

// A group named like markup is named as typed, not drawn bold or as a picture.
TEST_F(Fixture, AGroupNamedLikeMarkupIsShownAsTyped)
{
    tip->show();
    tip->recvInvited(3, "<b>Blue</b><img src=x>", "p2");
    EXPECT_EQ(label(), "<b>Blue</b><img src=x> is inviting you to join");
    // text() gives back the raw string under either format, so this check is the one that shows
    // the markup is not interpreted.
    EXPECT_EQ(tip->findChild<QLabel*>("label")->textFormat(), Qt::PlainText);
}

TEST_F(Fixture, SeveralOpenTheManagementPage)
{
    tip->show();
    tip->recvInvited(3, "Blue", "p2");
    tip->recvInvited(4, "Green", "p1");
    QSignalSpy closed(tip.data(), &BreakoutInvitedTip::tipClosed);
    tip->on_pushButtonJoin_clicked();
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(joined.isEmpty());
    // With two groups listed Join opens the page instead of choosing one, and tipClosed is not
    // emitted.
    EXPECT_EQ(closed.count(), 0);
}

TEST_F(Fixture, TimeoutAndLaterSignalClosed)
{
    for (bool viaTimer : {true, false}) {
        // The first pass destroyed the fixture's balloon, so the second builds its own; its
        // callbacks are empty because nothing here reads them.
        if (!tip)
            tip = new BreakoutInvitedTip(
                nullptr, [](int) {}, [] {});
        tip->show();
        tip->recvInvited(3, "Blue", "p2");
        QSignalSpy closed(tip.data(), &BreakoutInvitedTip::tipClosed);
        viaTimer ? tip->onCloseTimeout() : tip->on_pushButtonLater_clicked();
        EXPECT_EQ(closed.count(), 1);
        settle();
        EXPECT_TRUE(tip.isNull());
    }
}

TEST_F(Fixture, LastWithdrawalCloses)
{
    tip->show();
    tip->recvInvited(3, "Blue", "p2");
    tip->recvDisinvited(3, "Blue", "p2");
    settle();
    EXPECT_TRUE(tip.isNull());
}

// The bottom bar stays up while either balloon shows: the raise-hand toast going does not
// let it hide under the invitation, nor the invitation going under the toast.
TEST_F(Fixture, TheBarStaysWhileEitherBalloonShows)
{
    AppData* app = Singleton<AppData>::instance();
    auto* toast = new RaiseHandToastWidget(Qt::AlignBottom, nullptr);
    // Both orders are run, since the shared state must survive the first hide and drop at the
    // second, whichever balloon goes first.
    for (bool toastFirst : {true, false}) {
        tip->show();
        toast->show();
        EXPECT_TRUE(app->tipShowing());
        (toastFirst ? static_cast<QWidget*>(toast) : tip.data())->hide();
        EXPECT_TRUE(app->tipShowing()) << toastFirst;
        (toastFirst ? tip.data() : static_cast<QWidget*>(toast))->hide();
        EXPECT_FALSE(app->tipShowing()) << toastFirst;
    }
    // One deleted while it shows is no longer counted.
    toast->show();
    delete toast;
    EXPECT_FALSE(app->tipShowing());
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
