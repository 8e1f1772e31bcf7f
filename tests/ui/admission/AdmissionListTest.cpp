/*
 * Drives the join-request panel and its rows against a real AdmissionService, with the meeting and
 * its server replaced by lambdas that record what reaches them. A test feeds requests or join
 * notices into the service, whose signals build and change the panel's rows; a click on a row goes
 * out through the road to Server, whose lists the test then reads. Answers may be sent off the
 * main thread, so tests wait for them with QTest::qWaitFor, while changes made on the main thread
 * are checked straight away.
 */
#include <AdmissionService.h>
#include <ApplyJoinItem.h>
#include <MeetingApplyJoinListView.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>

namespace {

// The meeting and its server, scripted; calls may come from the panel's workers.
struct Server {
    // With this state and the default of 3 participants an agree goes through; the full-meeting
    // test raises the count to 10 and 11 to have it refused.
    std::optional<AdmissionRoad::MeetingState> meeting = AdmissionRoad::MeetingState{10, 1};
    int participants = 3;
    int roomMode = 1;
    std::atomic<bool> answerOk{true};
    QMutex lock;
    // replies is filled by answers that may run on a worker, so both its writer and takeReplies
    // hold the lock.
    QStringList replies, toasts, kicked, staged;
    std::atomic<int> errorBoxes{0};

    // The lambdas keep a pointer to this Server, so it has to outlive any panel that was given the
    // road.
    AdmissionRoad road()
    {
        AdmissionRoad r;
        r.meeting = [this] { return meeting; };
        r.participantsCount = [this] { return participants; };
        r.roomMode = [this] { return roomMode; };
        r.replyAppliedLinkUser = [this](bool accept, const QString& uid, const QString&, const QString&,
                                        const QString&, quint64) {
            QMutexLocker l(&lock);
            // The reply is recorded before the result is read, so an answer scripted to fail still
            // shows up in the list.
            replies << (accept ? "agree:" : "reject:") + uid;
            return answerOk.load();
        };
        r.enableLiveLink = [this](bool) { return answerOk.load(); };
        r.kickoutByMeetingUid = [this](const QString& uid) {
            kicked << uid;
            return 2;
        };
        r.isUserOnStage = [](const QString&) { return false; };
        r.bringOnStageWithMicrophone = [this](const QString& rtc) { staged << rtc; };
        r.toast = [this](const QString& text) { toasts << text; };
        // Counts instead of opening a modal box, which would hold up the test until somebody
        // closed it.
        r.networkErrorBox = [this](QWidget*) { ++errorBoxes; };
        r.log = [](int, const QString&) {};
        return r;
    }
    QStringList takeReplies()
    {
        QMutexLocker l(&lock);
        // Reading empties the list, so a second call returns just what arrived since the first.
        return std::exchange(replies, {});
    }
};

AdmissionSource quietSource()
{
    AdmissionSource s;
    s.linkRequestMax = [] { return 100; };
    s.participantMeetingUids = [] { return QStringList(); };
    s.storeLinkSwitch = [](int) { return true; };
    s.log = [](int, const QString&) {};
    return s;
}

QSharedPointer<ApplyUserInfo> applicant(const QString& uid, const QString& name = {})
{
    auto a = QSharedPointer<ApplyUserInfo>::create();
    a->uid = uid;
    // Without a name the row falls back on this id: uid a is shown as user-a.
    a->userId = "user-" + uid;
    a->userName = name;
    return a;
}

template <typename T>
T* child(QWidget* w, const char* name)
{
    // The lookup goes by object name and type and gives null without a match, so the names passed
    // here must stay in step with those set in the panel and its rows.
    return w->findChild<T*>(QString::fromLatin1(name));
}

struct Fixture : ::testing::Test {
    // Members are destroyed in reverse order: the panel goes before the service it listens to, and
    // both before the server the road points into. Keep this order when adding members.
    Server server;
    AdmissionService service{quietSource()};
    std::unique_ptr<MeetingApplyJoinListView> panel;
    QString title;

    void SetUp() override
    {
        panel = std::make_unique<MeetingApplyJoinListView>(nullptr, &service, server.road());
        QObject::connect(panel.get(), &MeetingApplyJoinListView::sig_titleChanged,
                         [this](const QString& t) { title = t; });
    }
    // value() gives null for an index past the end instead of asserting.
    ApplyJoinItem* row(int i) { return panel->rows().value(i); }
    // isHidden tells the widget's own state; isVisible would be false for children of a panel that
    // was never shown, as in the tests that do not call show().
    bool shown(ApplyJoinItem* r, const char* name) { return !child<QWidget>(r, name)->isHidden(); }
};

TEST_F(Fixture, RowsTitleAndHint)
{
    QLabel* hint = child<QLabel>(panel.get(), "lbHint");
    panel->show();
    EXPECT_EQ(hint->text(), "NoBodyLinkedHint");
    service.updateLinkSwitcher(0);
    EXPECT_EQ(hint->text(), "NotAllowdLinkHint");
    EXPECT_EQ(child<QPushButton>(panel.get(), "switchButton")->text(), "OpenLink");

    service.addApplier(applicant("a"));
    service.addApplier(applicant("b", "Bob"));
    // Forty wide letters overflow the label, so its text must end in the ellipsis U+2026.
    service.addApplier(applicant("c", QString(40, QChar('W'))));
    EXPECT_EQ(title, "ApplyJoinList(3)");
    EXPECT_TRUE(hint->isHidden());
    EXPECT_EQ(child<QLabel>(row(0), "nameLabel")->text(), "user-a");
    EXPECT_TRUE(child<QLabel>(row(2), "nameLabel")->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(service.badgeText(), QString());  // the panel is shown: no badge

    service.reset();
    EXPECT_EQ(title, "ApplyJoinList");
    EXPECT_FALSE(hint->isHidden());
    // With the panel hidden, the next request has to appear on the badge again.
    panel->hide();
    service.addApplier(applicant("d"));
    EXPECT_EQ(service.badgeText(), "1");
}

// The meeting window makes the panel when the host first opens it, with requests already waiting,
// and hears its title only from then on: the count is told again as it shows.
TEST_F(Fixture, APanelMadeWithRequestsWaitingTellsTheirCountAsItShows)
{
    service.addApplier(applicant("a"));
    service.addApplier(applicant("b", "Bob"));
    MeetingApplyJoinListView late(nullptr, &service, server.road());
    QString heard;
    // Connected after the constructor has run, so a title sent from there is missed and show() has
    // to send it.
    QObject::connect(&late, &MeetingApplyJoinListView::sig_titleChanged, [&](const QString& t) { heard = t; });
    late.show();
    EXPECT_EQ(heard, "ApplyJoinList(2)");
}

TEST_F(Fixture, FullMeetingShowsTheLimitAndSendsNothing)
{
    struct Row {
        int participants, mode;
        QString toast;
    };
    const Row rows[] = {{10, 1, "limit in meeting"}, {11, 2, "limit in class"}};
    for (const Row& r : rows) {
        server.participants = r.participants;
        server.roomMode = r.mode;
        service.addApplier(applicant("full"));
        row(0)->on_agreeBtn_clicked();
        EXPECT_EQ(server.toasts.takeLast(), r.toast);
        // The record stays marked as agreed although no answer was sent, and the row still offers
        // its agree button.
        EXPECT_TRUE(row(0)->record()->agreed.load());
        EXPECT_TRUE(shown(row(0), "agreeBtn"));
        // Empties the list so that the same uid makes a fresh record at row 0 in the next round.
        service.reset();
    }
    // Gives a wrongly started worker time to reach the server before the absence of replies is
    // checked.
    QTest::qWait(50);
    EXPECT_TRUE(server.takeReplies().isEmpty());
}

TEST_F(Fixture, AcceptedAgreeCountsDownAndRejectsAtZero)
{
    service.addApplier(applicant("a"));
    ApplyJoinItem* r = row(0);
    r->on_agreeBtn_clicked();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(r, "lbConnection"); }, 30000));
    EXPECT_EQ(server.takeReplies(), QStringList{"agree:a"});
    EXPECT_EQ(child<QLabel>(r, "lbConnection")->text(), "Connecting(60s)");
    EXPECT_TRUE(r->admissionTimer().isActive());
    // These ticks are made by hand with no event loop running between them, so the row's own timer
    // adds none: 60 less 59 leaves 1.
    for (int i = 0; i < 59; ++i) r->onSigTimeout();
    EXPECT_EQ(child<QLabel>(r, "lbConnection")->text(), "Connecting(1s)");
    // The sixtieth tick ends the wait. The row leaves the list at once and r must not be used
    // again, while the reject may reach the server later.
    r->onSigTimeout();
    EXPECT_TRUE(panel->rows().isEmpty());
    // Each poll empties the list, so this succeeds when a single poll finds exactly the one
    // reject.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.takeReplies() == QStringList{"reject:a"}; }, 30000));
}

TEST_F(Fixture, JoinDuringCountdownLeavesTheKick)
{
    service.addApplier(applicant("a", "viewer"));
    ApplyJoinItem* r = row(0);
    r->on_agreeBtn_clicked();
    ASSERT_TRUE(QTest::qWaitFor([&] { return r->admissionTimer().isActive(); }, 30000));
    // The join is matched to the waiting row by uid; it stops the countdown, swaps in the
    // participant's name and sends the rtc id to the stage.
    service.notifyUserJoined("a", "rtc-a", "Full Participant Name That Is Long");
    EXPECT_FALSE(r->admissionTimer().isActive());
    EXPECT_TRUE(shown(r, "kickBtn"));
    EXPECT_FALSE(shown(r, "agreeBtn") || shown(r, "rejectBtn") || shown(r, "lbConnection"));
    EXPECT_EQ(child<QLabel>(r, "nameLabel")->text(), "Full Participant Name That Is Long");
    EXPECT_EQ(server.staged, QStringList{"rtc-a"});

    QTest::mouseClick(child<QPushButton>(r, "kickBtn"), Qt::LeftButton);
    EXPECT_EQ(server.kicked, QStringList{"a"});
    EXPECT_TRUE(panel->rows().isEmpty());
    // No event loop follows, so pending deferred deletes are run by hand while the panel and the
    // service still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The host's rejoin lists everybody anew, an admitted viewer too: a viewer who left the stage since
// is not put back on it with the microphone open, whether his row saw the join or was made after it.
TEST_F(Fixture, AJoinToldAgainPutsNobodyBackOnStage)
{
    service.addApplier(applicant("a", "viewer"));
    // Marks the agreement in the service directly, so no answer goes through the server.
    service.notifyApplierAgreed(row(0)->record());
    service.notifyUserJoined("a", "rtc-a", "viewer");
    ASSERT_EQ(server.staged, QStringList{"rtc-a"});
    // This second panel builds its row from a record that has already joined. Both panels share
    // one Server, so a stage call from either would add to staged.
    MeetingApplyJoinListView late(nullptr, &service, server.road());
    ASSERT_TRUE(shown(late.rows().value(0), "kickBtn"));
    service.notifyUserJoined("a", "rtc-a", "viewer renamed");
    EXPECT_EQ(server.staged, QStringList{"rtc-a"});
    for (MeetingApplyJoinListView* list : {panel.get(), &late}) {
        ApplyJoinItem* r = list->rows().value(0);
        EXPECT_TRUE(shown(r, "kickBtn"));
        EXPECT_EQ(child<QLabel>(r, "nameLabel")->text(), "viewer renamed");
    }
}

TEST_F(Fixture, ReapplyWhileConnectingReturnsToApplying)
{
    service.addApplier(applicant("a"));
    ApplyJoinItem* r = row(0);
    service.notifyApplierAgreed(r->record());
    EXPECT_TRUE(r->admissionTimer().isActive());
    // A new record with the same uid finds the existing row: r stays in place and offers the agree
    // button again.
    service.addApplier(applicant("a"));
    EXPECT_FALSE(r->admissionTimer().isActive());
    EXPECT_TRUE(shown(r, "agreeBtn"));
}

TEST_F(Fixture, FailedAnswersOpenTheErrorBox)
{
    server.answerOk = false;
    service.addApplier(applicant("a"));
    QTest::mouseClick(child<QPushButton>(row(0), "rejectBtn"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.errorBoxes.load() == 1; }, 30000));
    // A failed reject keeps the row, so the host can answer again; the second click below removes
    // it.
    EXPECT_EQ(panel->rows().size(), 1);

    server.answerOk = true;
    QTest::mouseClick(child<QPushButton>(row(0), "rejectBtn"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->rows().isEmpty(); }, 30000));
}

// Requests and switch changes arriving on a worker, as the SDK's callback thread sends them.
TEST_F(Fixture, WorkerEventsReachThePanel)
{
    std::unique_ptr<QThread> worker(QThread::create([this] {
        // Five requests less the withdrawn uid 2 leave the four rows expected below.
        for (int i = 0; i < 5; ++i) service.addApplier(applicant(QString::number(i)));
        service.notifyApplierCancled(applicant("2"));
        service.updateLinkSwitcher(1);
    }));
    worker->start();
    // The switch change is sent last, and queued signals from one thread arrive in order, so once
    // the link is open the earlier events have been handled too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->linkOpen(); }, 30000));
    // The thread must have ended before the unique_ptr deletes it, as destroying a running QThread
    // aborts the program.
    worker->wait();
    EXPECT_EQ(panel->rows().size(), 4);
    EXPECT_EQ(title, "ApplyJoinList(4)");
    EXPECT_EQ(child<QPushButton>(panel.get(), "switchButton")->text(), "CloseLink");
    EXPECT_TRUE(child<QPushButton>(panel.get(), "switchButton")->property("closehint").toBool());
}

}  // namespace

int main(int argc, char** argv)
{
    // Widgets need a QApplication, so it exists before any test builds a panel.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
