#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMutex>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <thread>

#include "AppData.h"
#include "BreakoutCoordinator.h"
#include "LeftPanelView.h"
#include "StudentInfo.h"
#include "MeetingBreakoutFlow.h"
#include "MeetingFakes.h"
#include "MeetingMainWindow.h"
#include "PluginMgr.h"
#include "RosterPanel.h"
#include "TitleBarView.h"
#include "hubs/QUIService.h"
#include "labels/ZUVLoadingWidget.h"
#include "util/Singleton.h"

namespace {

bool waitFor(const std::function<bool()>& done, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QTest::qWait(10);
    return done();
}

// What the breakout flow asked of the conference, and the answers it gets.
struct BreakoutLog {
    QMutex lock;
    QList<int> joins;  // written by the join worker too
    bool joinedOffMain = false;
    QStringList calls, toasts, boxes;
    int delayAsked = 0;
    int delay = 5;  // the pause before a placed join
    bool host = false, ended = false;
    int mode = 1;
    std::function<int(BreakoutMessageBoxDlg*)> answer = [](BreakoutMessageBoxDlg*) { return 1; };

    QList<int> joined()
    {
        QMutexLocker l(&lock);
        return joins;
    }
};

class BreakoutServices : public FakeMeetingServices {
public:
    BreakoutServices(State* s, BreakoutLog* log) : FakeMeetingServices(s), b(log) {}
    BreakoutFlowRoad breakoutFlowRoad() override
    {
        BreakoutLog* log = b;
        BreakoutFlowRoad r;
        r.isMeHost = [log] { return log->host; };
        r.roomMode = [log] { return log->mode; };
        const auto mainThread = std::this_thread::get_id();
        r.joinRoom = [log, mainThread](int id) {
            QMutexLocker l(&log->lock);
            log->joins << id;
            if (std::this_thread::get_id() != mainThread) log->joinedOffMain = true;
        };
        r.leaveRoom = [log] { log->calls << "leave"; };
        r.getRooms = [log] { log->calls << "rooms"; };
        r.continueRooms = [log] { log->calls << "continue"; };
        r.finishRooms = [log] { log->calls << "finish"; };
        r.roomName = [] { return QStringLiteral("Room renamed"); };
        r.meetingEnded = [log] { return log->ended; };
        r.toast = [log](const QString& t) { log->toasts << t; };
        r.windowToast = [log](const QString& t, QWidget*) { log->toasts << "window: " + t; };
        r.execBox = [log](BreakoutMessageBoxDlg* dlg) {
            log->boxes << dlg->findChild<QLabel*>("labelText")->text();
            return log->answer(dlg);
        };
        r.joinDelayMs = [log] {
            ++log->delayAsked;
            return log->delay;
        };
        r.closeRosterDialog = [log] { log->calls << "roster"; };
        r.chatRoomEntered = [log] { log->calls << "chat"; };
        return r;
    }
    BreakoutLog* b;
};

class MeetingBreakoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        helper = BreakoutCoordinator::instance();
        helper->freeChoice = false;
        helper->inBreakoutRoom = false;
        helper->autoGoMainTime = 60;
        helper->startedTime = 0;
        helper->discussionStatus = 0;
        Singleton<AppData>::instance()->meetingLeft = false;
        build();
    }
    void TearDown() override
    {
        delete window;
        QTest::qWait(20);
    }
    void build()
    {
        delete window;
        window = new MeetingMainWindow(std::make_unique<BreakoutServices>(&st, &log));
        window->show();
        window->onSlotMeetingStatusChanged(3, {}, 0);
    }
    QString loadingText() const
    {
        QStringList texts;
        for (QLabel* l : window->loadingWidget()->findChildren<QLabel*>()) texts << l->text();
        return texts.join('|');
    }

    FakeMeetingServices::State st;
    BreakoutLog log;
    BreakoutCoordinator* helper = nullptr;
    MeetingMainWindow* window = nullptr;
};

}  // namespace

TEST_F(MeetingBreakoutTest, PlacedInARoomToastsWithTheRoleWordAndJoinsFromAWorkerAfterThePause)
{
    struct Case {
        int mode;
        const char* toast;
    };
    for (const Case& c : {Case{2, "The teacher is inviting you to join Room 3"},
                          Case{1, "The host is inviting you to join Room 3"}}) {
        log.mode = c.mode;
        log.toasts.clear();
        log.joins.clear();
        log.joinedOffMain = false;
        build();
        // The SDK's breakout events come on its callback thread.
        std::thread([this] { emit helper->SgnBreakoutRoomStarted(3, "Room 3", "{}"); }).join();
        ASSERT_TRUE(waitFor([&] { return !log.joined().isEmpty(); })) << c.mode;
        EXPECT_EQ(log.joined(), QList<int>{3});
        EXPECT_TRUE(log.joinedOffMain);
        EXPECT_EQ(log.toasts, QStringList{c.toast});
        EXPECT_TRUE(window->loadingWidget()->isVisible());
        EXPECT_TRUE(loadingText().contains("Joining Room 3")) << loadingText().toStdString();
    }
    EXPECT_EQ(log.delayAsked, 2);

    // The room joined event takes the overlay down and names the room in the title bar.
    emit helper->SgnBreakoutRoomJoined(3, "A rather long room name");
    ASSERT_TRUE(waitFor([&] { return !window->loadingWidget()->isVisible(); }));
    EXPECT_EQ(window->titleBar()->detailText(), "A rather long r...");
    EXPECT_TRUE(log.toasts.contains("window: You have joined A rather long room name"));
    EXPECT_TRUE(log.calls.contains("roster") && log.calls.contains("chat"));
    const QImage shot = window->screen()->grabWindow(0).toImage();
    ASSERT_FALSE(shot.isNull());
    shot.save(QStringLiteral("%1/meeting-breakout-joined.png").arg(QDir::tempPath()));
}

// Rooms that finish, close or move us during the pause before a placed join take that join back,
// and its "Joining" overlay with it: the participant is not sent into a room that is gone, nor left
// under the overlay with no join to end it. A meeting left meanwhile joins nothing either.
TEST_F(MeetingBreakoutTest, RoomsEndingDuringThePauseTakeThePlacedJoinBack)
{
    struct Case {
        const char* name;
        std::function<void()> end;
        QString told;  // what the flow asks of the conference once it has handled the end
    };
    const QList<Case> cases = {
        {"finished", [this] { emit helper->SgnBreakoutRoomFinished(0); }, "join -1"},
        {"exited", [this] { emit helper->SgnBreakoutRoomExited(0); }, "leave"},
        {"assigned", [this] { emit helper->SgnBreakoutRoomAssigned(5, "Room 5"); }, "rooms"},
    };
    for (const Case& c : cases) {
        log.delay = 600000;
        log.joins.clear();
        log.calls.clear();
        helper->autoGoMainTime = 0;
        build();
        // The coordinator marks the room the start names.
        helper->inBreakoutRoom = true;
        emit helper->SgnBreakoutRoomStarted(3, "Room 3", "{}");
        ASSERT_TRUE(waitFor([&] { return window->breakoutFlow()->joinPending(); })) << c.name;
        EXPECT_TRUE(window->loadingWidget()->isVisible()) << c.name;
        c.end();
        ASSERT_TRUE(waitFor([&] {
            return c.told == "join -1" ? log.joined().contains(-1) : log.calls.contains(c.told);
        })) << c.name;
        EXPECT_FALSE(window->breakoutFlow()->joinPending()) << c.name;
        EXPECT_FALSE(log.joined().contains(3)) << c.name;
        EXPECT_FALSE(window->loadingWidget()->isVisible()) << c.name;
    }

    log.delay = 5;
    log.joins.clear();
    build();
    log.ended = true;
    const int asked = log.delayAsked;
    emit helper->SgnBreakoutRoomStarted(3, "Room 3", "{}");
    ASSERT_TRUE(waitFor([&] { return log.delayAsked > asked && !window->breakoutFlow()->joinPending(); }));
    EXPECT_FALSE(window->loadingWidget()->isVisible());
    EXPECT_TRUE(log.joined().isEmpty());
}

// The service refuses the room the start sent us to (it was removed, or the rooms moved on): the
// "Joining" overlay goes and the user stays in the main session, so the rooms' exit neither counts
// down nor asks to leave. Another command's refusal leaves the join waiting.
TEST_F(MeetingBreakoutTest, ARefusedJoinLeavesTheUserInTheMainSession)
{
    for (const bool chosen : {false, true}) {
        log.joins.clear();
        log.calls.clear();
        log.boxes.clear();
        build();
        helper->freeChoice = chosen;
        QList<bool> buttons;
        QObject::connect(helper, &BreakoutCoordinator::SgnShowBreakoutRoomBtn, window,
                         [&](bool show) { buttons << show; });
        helper->inBreakoutRoom = true;  // as the coordinator leaves it for a start that places the user
        emit helper->SgnBreakoutRoomStarted(3, "Room 3", "{}");
        ASSERT_TRUE(waitFor([&] { return log.joined().contains(3); })) << chosen;
        const int asked = log.boxes.size();
        EXPECT_EQ(asked, chosen ? 1 : 0);
        emit helper->SgnBreakoutRoomOperation(false, "inviteGroupFailed", "Not in a group");
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->loadingWidget()->isVisible()) << chosen;
        EXPECT_TRUE(helper->inBreakoutRoom.load()) << chosen;

        emit helper->SgnBreakoutRoomOperation(false, "joinGroupFailed", "Not allowed");
        ASSERT_TRUE(waitFor([&] { return !window->loadingWidget()->isVisible(); })) << chosen;
        EXPECT_FALSE(helper->inBreakoutRoom.load()) << chosen;
        EXPECT_EQ(buttons, chosen ? QList<bool>{true} : QList<bool>{}) << chosen;
        bool closed = false;
        QObject::connect(helper, &BreakoutCoordinator::SgnCloseBreakoutRoomDlg, window, [&] { closed = true; });
        emit helper->SgnBreakoutRoomExited(1);
        ASSERT_TRUE(waitFor([&] { return closed; })) << chosen;
        EXPECT_EQ(log.boxes.size(), asked) << chosen;
        EXPECT_FALSE(log.calls.contains("leave")) << chosen;
    }
}

TEST_F(MeetingBreakoutTest, FreeChoiceAsksFirstAndADeclineOnlyShowsTheBreakoutButton)
{
    helper->freeChoice = true;
    QList<bool> buttons;
    QObject::connect(helper, &BreakoutCoordinator::SgnShowBreakoutRoomBtn, window,
                     [&](bool show) { buttons << show; });

    log.answer = [](BreakoutMessageBoxDlg*) { return 0; };
    helper->inBreakoutRoom = true;  // as the coordinator leaves it for a start that places the user
    emit helper->SgnBreakoutRoomStarted(4, "Blue", "{}");
    ASSERT_TRUE(waitFor([&] { return !buttons.isEmpty(); }));
    EXPECT_EQ(log.boxes.size(), 1);
    EXPECT_TRUE(log.boxes.first().contains("Blue"));
    QTest::qWait(50);
    EXPECT_TRUE(log.joined().isEmpty());
    // Declined, the user stays in the main session: the rooms' exit neither counts down nor leaves.
    EXPECT_FALSE(helper->inBreakoutRoom.load());
    bool closed = false;
    QObject::connect(helper, &BreakoutCoordinator::SgnCloseBreakoutRoomDlg, window, [&] { closed = true; });
    emit helper->SgnBreakoutRoomExited(1);
    ASSERT_TRUE(waitFor([&] { return closed; }));
    EXPECT_EQ(log.boxes.size(), 1);
    EXPECT_FALSE(log.calls.contains("leave"));

    log.answer = [](BreakoutMessageBoxDlg*) { return 1; };
    emit helper->SgnBreakoutRoomStarted(4, "Blue", "{}");
    ASSERT_TRUE(waitFor([&] { return !log.joined().isEmpty(); }));
    EXPECT_EQ(log.joined(), QList<int>{4});
    EXPECT_EQ(log.delayAsked, 0);  // a chosen room is joined at once

    // No room for this participant: the button, the bars back to the main session, no join.
    buttons.clear();
    log.joins.clear();
    emit helper->SgnBreakoutRoomStarted(0, "", "{}");
    ASSERT_TRUE(waitFor([&] { return !buttons.isEmpty(); }));
    QTest::qWait(30);
    EXPECT_TRUE(log.joined().isEmpty());
}

// A tool list whose group discussion is on or off.
struct DiscussionTools : PluginMgr {
    DiscussionTools() { PluginMgr::setInstance(this); }
    ~DiscussionTools() override { PluginMgr::setInstance(nullptr); }
    bool on = false;
    ToolPluginConfig findCustomPluginConfig(const QString& id) override
    {
        return {on && id == "group_discussion_id", "https://rooms", "", {}};
    }
};

// The join's wait for the tool list ran out: the list that comes later brings the rooms and a
// participant's Breakout for rooms under way that she may choose.
TEST_F(MeetingBreakoutTest, AToolListAfterTheStartBringsTheBreakoutRooms)
{
    DiscussionTools tools;
    build();
    // Rooms under way that she may choose, as the meeting's group data told.
    helper->freeChoice = true;
    helper->discussionStatus = 1;
    QToolButton* breakout = window->findChild<QToolButton*>("toolButtonBreakout");
    ASSERT_TRUE(breakout);
    QCoreApplication::processEvents();  // the start's own look at the role
    EXPECT_FALSE(helper->enabled.load());
    EXPECT_TRUE(breakout->isHidden());

    tools.on = true;
    emit PluginMgr::events()->loaded();
    EXPECT_TRUE(helper->enabled.load());
    EXPECT_TRUE(waitFor([&] { return !breakout->isHidden(); }));
}

TEST_F(MeetingBreakoutTest, HostGetsOnlyTheSuccessToastAndTheTimeUpQuestion)
{
    log.host = true;
    emit helper->SgnBreakoutRoomStarted(2, "Red", "{}");
    ASSERT_TRUE(waitFor([&] { return !log.toasts.isEmpty(); }));
    EXPECT_EQ(log.toasts, QStringList{"window: Create breakout rooms success"});
    EXPECT_TRUE(log.boxes.isEmpty());

    emit helper->SgnBreakoutRoomTimeUp();
    ASSERT_TRUE(waitFor([&] { return log.calls.contains("finish"); }));
    // The box made by time up continues the rooms from its cancel button.
    log.answer = [](BreakoutMessageBoxDlg* dlg) {
        emit dlg->cancelClicked();
        return 0;
    };
    emit helper->SgnBreakoutRoomTimeUp();
    ASSERT_TRUE(waitFor([&] { return log.calls.contains("continue"); }));
    EXPECT_EQ(log.calls.count("finish"), 1);

    // Exits are for participants.
    helper->inBreakoutRoom = true;
    emit helper->SgnBreakoutRoomExited(0);
    QTest::qWait(30);
    EXPECT_FALSE(log.calls.contains("leave"));
}

// The one box is reused across a role change: its Cancel continues the rooms only as the time-up
// question, whichever question made it first.
TEST_F(MeetingBreakoutTest, TheReusedBoxsCancelContinuesTheRoomsOnlyAtTimeUp)
{
    helper->freeChoice = true;
    log.answer = [](BreakoutMessageBoxDlg* dlg) {
        emit dlg->cancelClicked();
        return 0;
    };
    const auto inviteAndSayLater = [&] {
        const int asked = log.boxes.size();
        emit helper->SgnBreakoutRoomStarted(4, "Blue", "{}");
        ASSERT_TRUE(waitFor([&] { return log.boxes.size() > asked; }));
        QTest::qWait(30);
    };
    inviteAndSayLater();  // a member: the invitation makes the box
    EXPECT_FALSE(log.calls.contains("continue"));

    log.host = true;  // made host: time up asks in the same box
    emit helper->SgnBreakoutRoomTimeUp();
    ASSERT_TRUE(waitFor([&] { return log.calls.contains("continue"); }));

    log.host = false;  // a member again: "Later" continues nothing
    inviteAndSayLater();
    EXPECT_EQ(log.calls.count("continue"), 1);
}

TEST_F(MeetingBreakoutTest, ExitCountsDownOnlyWithAGoMainTime)
{
    for (int seconds : {60, 0}) {
        log.boxes.clear();
        log.calls.clear();
        helper->inBreakoutRoom = true;
        helper->autoGoMainTime = seconds;
        emit helper->SgnBreakoutRoomExited(1);
        ASSERT_TRUE(waitFor([&] { return log.calls.contains("leave"); })) << seconds;
        EXPECT_EQ(log.boxes.size(), seconds ? 1 : 0) << seconds;
        EXPECT_FALSE(helper->inBreakoutRoom.load());
    }
}

TEST_F(MeetingBreakoutTest, AssignmentsMoveTheInRoomFlagAndTheTitle)
{
    emit helper->SgnBreakoutRoomAssigned(5, "Green");
    ASSERT_TRUE(waitFor([&] { return helper->inBreakoutRoom.load(); }));
    EXPECT_TRUE(log.calls.contains("rooms"));
    EXPECT_TRUE(log.toasts.contains("The host is assign you to Green"));
    EXPECT_EQ(window->titleBar()->detailText(), "Green");
    EXPECT_TRUE(waitFor([&] { return window->titleBar()->timeText().startsWith("Discuss Started:"); }));

    emit helper->SgnBreakoutRoomData(true, "{}");
    ASSERT_TRUE(waitFor([&] { return window->titleBar()->detailText() == "Room renamed"; }));

    emit helper->SgnBreakoutRoomAssigned(0, "");
    ASSERT_TRUE(waitFor([&] { return !helper->inBreakoutRoom.load(); }));
    EXPECT_TRUE(log.toasts.contains("You have returned to the main session"));
    EXPECT_NE(window->titleBar()->detailText(), "Room renamed");
    // Each step asks the conference for the room data again (-1) rather than joining.
    EXPECT_EQ(log.joined(), (QList<int>{-1, -1}));

    emit helper->SgnBreakoutRoomDelayed(10, 25);
    emit helper->SgnBreakoutRoomContinued();
    ASSERT_TRUE(waitFor([&] { return log.toasts.size() >= 4; }));
    EXPECT_TRUE(log.toasts.contains("The host extends the time by 10 minutes, with 25 minutes remaining"));
    EXPECT_TRUE(log.toasts.contains("The time limit has been lifted by host and the discussion can continue"));
}

// The hub outlives the meeting: one that ended with the user in a room (the host ended it for all)
// must not leave him in that room in the next meeting's window.
TEST_F(MeetingBreakoutTest, ANewMeetingStartsOutsideTheLastMeetingsRoom)
{
    BreakoutHelper::setInstance(helper);
    emit helper->SgnBreakoutRoomAssigned(5, "Green");
    ASSERT_TRUE(waitFor([&] { return helper->inBreakoutRoom.load(); }));
    helper->breakoutId = 5;
    helper->discussionStatus = 1;
    build();
    EXPECT_FALSE(helper->isInBreakoutRoom());
    EXPECT_EQ(helper->currentRoomId(), -1);
    EXPECT_EQ(helper->discussionStatus.load(), 0);
}

TEST_F(MeetingBreakoutTest, RoleWordStaysTheOneOfConstructionAndLeavingDuringTheEndDoesNothing)
{
    log.mode = 2;
    build();
    log.mode = 1;
    EXPECT_EQ(window->breakoutFlow()->roleWord(), "teacher");
    emit helper->SgnBreakoutRoomContinued();
    ASSERT_TRUE(waitFor([&] { return !log.toasts.isEmpty(); }));
    EXPECT_TRUE(log.toasts.first().contains("teacher"));

    log.toasts.clear();
    log.ended = true;
    emit helper->SgnBreakoutRoomLeft();
    QTest::qWait(30);
    EXPECT_TRUE(log.toasts.isEmpty());
    EXPECT_TRUE(log.joined().isEmpty());
    log.ended = false;
    emit helper->SgnBreakoutRoomLeft();
    ASSERT_TRUE(waitFor([&] { return !log.toasts.isEmpty(); }));
    EXPECT_EQ(log.joined(), QList<int>{-1});
}

TEST_F(MeetingBreakoutTest, FinishClosesTheOpenBoxAndBringsTheRoomBack)
{
    helper->freeChoice = true;
    // The box is still open when the rooms finish: the finish closes it from the nested loop.
    log.answer = [this](BreakoutMessageBoxDlg* dlg) {
        emit helper->SgnBreakoutRoomFinished(0);
        return dlg->exec();
    };
    helper->inBreakoutRoom = true;
    emit helper->SgnBreakoutRoomStarted(6, "Gold", "{}");
    ASSERT_TRUE(waitFor([&] { return !log.joined().isEmpty(); }));
    EXPECT_EQ(log.joined().first(), -1);
    EXPECT_FALSE(helper->inBreakoutRoom.load());
}

// While the rooms are open a participant gone from our room may only have moved to another: his
// leave updates the window but is not told as leaving the meeting; once they finish it is again.
// The events come in the SDK's order from its thread: the rooms' moves before their finish.
TEST_F(MeetingBreakoutTest, AMoveBetweenRoomsIsNotToldAsLeavingTheMeeting)
{
    LeftPanelView* panel = window->leftPanel();
    ASSERT_TRUE(panel);
    auto ann = QSharedPointer<StudentInfo>::create(QString(), QStringLiteral("Ann"), QString());
    const auto leaves = [&] {
        QMetaObject::invokeMethod(window, [w = window, ann] { w->onUserLeaveNotification("ann", ann); },
                                  Qt::QueuedConnection);
    };
    for (const bool host : {false, true}) {
        log.host = host;
        st.toasts.clear();
        std::thread([&] {
            emit helper->SgnBreakoutRoomStarted(host ? 0 : 2, "Room 2", "{}");
            leaves();
            emit helper->SgnBreakoutRoomExited(0);
            leaves();
            emit helper->SgnBreakoutRoomFinished(0);
            leaves();
        }).join();
        ASSERT_TRUE(waitFor([&] { return st.toasts.count("2 ann") == 3; })) << st.toasts.join('|').toStdString();
        QTest::qWait(20);
        EXPECT_EQ(st.toasts.count("5 Ann leave the meeting"), 1) << host << st.toasts.join('|').toStdString();
        EXPECT_FALSE(window->breakoutFlow()->roomsOpen());
    }
}

// The window's own road: entering or leaving a room closes the participants window.
TEST(BreakoutFlowRoadTest, EnteringARoomClosesTheParticipantsWindow)
{
    QWidget owner;
    owner.show();
    RosterPanel::open(&owner);
    ASSERT_TRUE(RosterPanel::dialog() && RosterPanel::dialog()->isVisible());
    BreakoutFlowRoad::conference().closeRosterDialog();
    EXPECT_FALSE(RosterPanel::dialog() && RosterPanel::dialog()->isVisible());
    BreakoutFlowRoad::conference().chatRoomEntered();  // no chat view: nothing to do
}

TEST_F(MeetingBreakoutTest, WindowClosedWhileTheInvitationIsOpenEndsTheFlow)
{
    helper->freeChoice = true;
    // The meeting ends while the box runs its loop: the window and its flow are deleted.
    log.answer = [this](BreakoutMessageBoxDlg*) {
        delete window;
        window = nullptr;
        return 1;
    };
    emit helper->SgnBreakoutRoomStarted(7, "Late", "{}");
    ASSERT_TRUE(waitFor([&] { return window == nullptr; }));
    QTest::qWait(50);
    EXPECT_TRUE(log.joined().isEmpty());
}

// The connection drops and the meeting is joined again: the rejoined session says again where the
// user is. What the old one had under way goes with it: the placed join waiting for its pause, and
// the answer of a box still open (the countdown does not leave, a declined invitation shows no
// button, the host's time-up question finishes nothing); the rooms no longer count as open.
TEST_F(MeetingBreakoutTest, ARejoinDropsWhatTheLastSessionHadUnderWay)
{
    const auto rejoin = [this] { window->onSlotMeetingStatusChanged(7, {}, 10); };
    struct Case {
        const char* name;
        bool host, freeChoice;
        std::function<void()> event;
    };
    const QList<Case> cases = {
        {"placed join", false, false, [this] { emit helper->SgnBreakoutRoomStarted(3, "Room 3", "{}"); }},
        {"invitation", false, true, [this] { emit helper->SgnBreakoutRoomStarted(3, "Room 3", "{}"); }},
        {"countdown", false, false,
         [this] {
             helper->inBreakoutRoom = true;
             emit helper->SgnBreakoutRoomExited(1);
         }},
        {"time up", true, false, [this] { emit helper->SgnBreakoutRoomTimeUp(); }},
    };
    for (const Case& c : cases) {
        log.delay = 600000;
        log.host = c.host;
        log.joins.clear();
        log.calls.clear();
        log.boxes.clear();
        build();
        helper->freeChoice = c.freeChoice;
        helper->autoGoMainTime = 60;
        QList<bool> buttons;
        QObject::connect(helper, &BreakoutCoordinator::SgnShowBreakoutRoomBtn, window,
                         [&](bool show) { buttons << show; });
        int roomsClosed = 0;
        QObject::connect(helper, &BreakoutCoordinator::SgnCloseBreakoutRoomDlg, window, [&] { ++roomsClosed; });
        bool asked = false;
        // The drop comes while the box is open; the box closes unanswered (or, at time up, confirmed).
        log.answer = [&](BreakoutMessageBoxDlg*) {
            asked = true;
            rejoin();
            return c.host ? 1 : 0;
        };
        c.event();
        if (QString(c.name) == "placed join") {
            ASSERT_TRUE(waitFor([&] { return window->breakoutFlow()->joinPending(); })) << c.name;
            EXPECT_TRUE(window->breakoutFlow()->roomsOpen()) << c.name;
            rejoin();
        } else {
            ASSERT_TRUE(waitFor([&] { return asked; })) << c.name;
        }
        QCoreApplication::processEvents();
        EXPECT_FALSE(window->breakoutFlow()->joinPending()) << c.name;
        EXPECT_FALSE(window->breakoutFlow()->roomsOpen()) << c.name;
        EXPECT_TRUE(log.joined().isEmpty()) << c.name;
        EXPECT_FALSE(log.calls.contains("leave")) << c.name;
        EXPECT_FALSE(log.calls.contains("finish")) << c.name;
        EXPECT_TRUE(buttons.isEmpty()) << c.name;
        // The rooms exited before the drop: their dialog goes though nothing is left.
        if (QString(c.name) == "countdown") {
            EXPECT_GT(roomsClosed, 0) << c.name;
        }
    }
}

// A rejoin into the main session tells no breakout event: the title bar forgets the room it was in,
// its name and its discussion clock, and shows the meeting's subject and time again.
TEST_F(MeetingBreakoutTest, ARejoinTakesTheRoomOffTheTitleBar)
{
    TitleBarView* bar = window->titleBar();
    const QString subject = bar->detailText();
    emit helper->SgnBreakoutRoomJoined(3, "Room 3");
    ASSERT_TRUE(waitFor([&] { return bar->timeText().startsWith("Discuss Started:"); }));
    ASSERT_EQ(bar->detailText(), "Room 3");
    window->onSlotMeetingStatusChanged(7, {}, 10);
    window->onSlotMeetingStatusChanged(3, {}, 0);
    EXPECT_EQ(bar->detailText(), subject);
    EXPECT_TRUE(waitFor([&] { return !bar->timeText().isEmpty() && !bar->timeText().startsWith("Discuss Started:"); }))
        << bar->timeText().toStdString();
}

// The link drops and comes back in the same session: what the rooms did meanwhile reached nobody.
// The rooms are read again; rooms found over (the service moved everyone back) end here too, rooms
// still open or closing (their finish still comes) keep the user where he is.
TEST_F(MeetingBreakoutTest, RoomsEndedWhileTheLinkWasDownEndForTheUserWhenItIsBack)
{
    struct Case {
        int status;
        bool ended;
    };
    for (const Case c : {Case{4, true}, Case{0, true}, Case{1, false}, Case{2, false}}) {
        SCOPED_TRACE(c.status);
        build();
        helper->discussionStatus = 1;
        helper->inBreakoutRoom = true;
        emit helper->SgnBreakoutRoomJoined(3, "Room 3");
        TitleBarView* bar = window->titleBar();
        ASSERT_TRUE(waitFor([&] { return bar->detailText() == "Room 3"; }));
        log.calls.clear();
        {
            QMutexLocker l(&log.lock);
            log.joins.clear();
        }
        window->onSlotMeetingStatusChanged(5, {}, 0);
        window->onSlotMeetingStatusChanged(3, {}, 0);
        EXPECT_TRUE(log.calls.contains("rooms"));
        // Rooms data a layout change brings is no answer to that reading.
        helper->discussionStatus = c.status;
        emit helper->SgnBreakoutRoomData(true, "{}");
        ASSERT_TRUE(waitFor([&] { return bar->detailText() == "Room renamed"; }));
        EXPECT_TRUE(helper->inBreakoutRoom.load());
        emit helper->SgnBreakoutRoomData(false, "{}");
        if (c.ended) {
            ASSERT_TRUE(waitFor([&] { return !helper->inBreakoutRoom.load(); }));
            EXPECT_EQ(log.joined(), QList<int>{-1});
            EXPECT_TRUE(waitFor([&] { return !bar->timeText().startsWith("Discuss Started:"); }));
            EXPECT_FALSE(window->breakoutFlow()->roomsOpen());
        } else {
            QTest::qWait(50);
            EXPECT_TRUE(helper->inBreakoutRoom.load());
            EXPECT_TRUE(log.joined().isEmpty());
            EXPECT_TRUE(window->breakoutFlow()->roomsOpen());
        }
    }
    // In no room and with no rooms open there is nothing to read again.
    build();
    helper->inBreakoutRoom = false;
    log.calls.clear();
    window->onSlotMeetingStatusChanged(5, {}, 0);
    window->onSlotMeetingStatusChanged(3, {}, 0);
    EXPECT_FALSE(log.calls.contains("rooms"));
}

// The exit options offer the room they were opened in: they go when it is left, when the rooms end
// or exit, at a rejoin and when the role no longer offers them, told once to the bottom bar even
// when the rooms' finish follows.
TEST_F(MeetingBreakoutTest, TheExitOptionsGoWithTheRoomTheyWereOpenedIn)
{
    struct Hub : QUIService {
        void notifyPCAudioConnected() override {}
    } hub;
    QUIService* before = QUIService::getInstance();
    QUIService::setInstance(&hub);
    struct Restore {
        QUIService* hub;
        ~Restore() { QUIService::setInstance(hub); }
    } restore{before};
    struct Case {
        const char* name;
        std::function<void()> event;
        bool goes = true;
    };
    const QList<Case> cases = {
        {"rooms finished", [this] { emit helper->SgnBreakoutRoomFinished(0); }},
        {"rooms exited", [this] { emit helper->SgnBreakoutRoomExited(0); }},
        {"room left", [this] { emit helper->SgnBreakoutRoomLeft(); }},
        {"moved to another room", [this] { emit helper->SgnBreakoutRoomAssigned(4, "Blue"); }},
        {"rejoin", [this] { window->onSlotMeetingStatusChanged(7, {}, 10); }},
        {"host role lost", [this] {
             st.meHost = false;
             window->onRoleChangeNotification("me");
         }},
        {"host role lost, going back allowed", [this] {
             st.meHost = false;
             st.canGoMain = true;
             window->onRoleChangeNotification("me");
         }, false},
    };
    for (const Case& c : cases) {
        build();
        st.inBreakout = true;
        st.meHost = true;
        st.canGoMain = false;
        helper->inBreakoutRoom = true;
        helper->autoGoMainTime = 0;
        QSignalSpy closed(&hub, &QUIService::SgnExitOptionDlgClosed);
        window->showExitOptionDlg();
        QPointer<QWidget> options = window->exitOptionDialog();
        ASSERT_TRUE(options) << c.name;
        c.event();
        if (!c.goes) {
            QCoreApplication::processEvents();
            EXPECT_EQ(window->exitOptionDialog(), options.data()) << c.name;
            EXPECT_TRUE(options->isVisible()) << c.name;
            EXPECT_EQ(closed.count(), 0) << c.name;
            continue;
        }
        EXPECT_TRUE(waitFor([&] { return closed.count() > 0; })) << c.name;
        EXPECT_EQ(window->exitOptionDialog(), nullptr) << c.name;
        // Let go though maybe not yet deleted; a second end announces nothing more.
        window->closeExitOptionDlg();
        emit helper->SgnBreakoutRoomFinished(0);
        EXPECT_TRUE(waitFor([&] { return options.isNull(); })) << c.name;
        EXPECT_EQ(closed.count(), 1) << c.name;
    }
}
