/*
 * Feeds breakout-room notifications straight into BreakoutCoordinator and checks the state it
 * keeps and the signals it sends on. Info and Room are fixed or settable SDK objects, and Meeting
 * answers the coordinator's questions about the tool, the host role and the elapsed time. Init
 * comes before the notifications in each test. What passes depends on the tool being enabled and,
 * for some notifications, on whether the user is the host.
 */
#include <BreakoutCoordinator.h>
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <functional>

namespace {

struct Info : ZUVSDK::IBreakoutRoomsInfo {
    int bid = -1, autoEnd = 30;
    qint64 started = 0;
    int getBID() override { return bid; }
    const wchar_t* getBreakoutRoomName() override { return L"Room"; }
    ZUVSDK::IList<ZUVSDK::IBreakoutRoomData*>* GetBreakoutRoomList() override { return nullptr; }
    int getDistributionType() override { return 1; }
    bool canFreeChoice() override { return true; }
    bool canGoMain() override { return false; }
    int getAutoEndTime() override { return autoEnd; }
    int getAutoEndDelay() override { return 0; }
    // Differs from the coordinator's starting value of 60, as canGoMain differs from its starting
    // true, so data slipping past a closed gate would show in the state.
    int getAutoGoMainTime() override { return 30; }
    bool needEndNotice() override { return true; }
    ZUVSDK::BREAKOUT_ROOM_STATUS getDiscussionStatus() override
    {
        return static_cast<ZUVSDK::BREAKOUT_ROOM_STATUS>(1);
    }
    int64_t getStartedTime() override { return started; }
    const wchar_t* getBreakoutRoomsData() override { return L"[]"; }
};

struct Room : ZUVSDK::IBreakoutRoomData {
    // The fixed id 7 lets a test tell the room's own id from the id passed beside it.
    int getBID() override { return 7; }
    const wchar_t* getCurrentBoName() override { return L"Seven"; }
    ZUVSDK::IList<const wchar_t*>* getAssginedUserList() override { return nullptr; }
};

struct Meeting {
    bool toolEnabled = true;
    bool host = false;
    qint64 elapsedMs = 0;
    BreakoutRoad road()
    {
        BreakoutRoad r;
        // Answers true for this one tool id, so a coordinator asking about another would be
        // treated as switched off.
        r.isToolEnabled = [this](const QString& id) { return toolEnabled && id == "group_discussion_id"; };
        r.isMeHost = [this] { return host; };
        r.meetingElapsedMs = [this] { return elapsedMs; };
        return r;
    }
};

// Every notification once, as the SDK would send them.
void fireAll(BreakoutCoordinator& c, Info& info, Room& room)
{
    c.onBreakoutRoomDataNotification(&info);
    c.onBreakoutRoomUpdatedNotification(&info);
    c.onBreakoutRoomStartedNotification(&info);
    c.onBreakoutRoomExitedNotification({}, 1);
    c.onBreakoutRoomFinishedNotification({}, 0);
    c.onBreakoutRoomDelayedNotification(5, 10);
    c.onBreakoutRoomInvitedNotification(0, &room, L"p1");
    c.onBreakoutRoomAssignedNotification(7, &room);
    c.onBreakoutRoomTimeUpNotification();
    c.onBreakoutRoomContinuedNotification();
    c.onBreakoutRoomJoinedNotification(7, &room);
    c.onBreakoutRoomLeftNotification();
    c.onBreakoutRoomOperationResult(true, L"getGroupSuccess", L"{}");
    c.onBlackboardIdChangedNotification(3);
}

// Counts the signals that c emits while fire runs, without naming them: a spy is put on each
// signal the class declares, and their counts are added up. A signal added to the class later is
// counted too and may change the totals expected below.
int signalCount(BreakoutCoordinator& c, const std::function<void()>& fire)
{
    int n = 0;
    // Starting at methodOffset leaves out inherited methods, such as QObject's destroyed signal.
    for (int i = c.metaObject()->methodOffset(); i < c.metaObject()->methodCount(); ++i) {
        const QMetaMethod m = c.metaObject()->method(i);
        if (m.methodType() != QMetaMethod::Signal) continue;
        // The leading 2 is the code that Qt's SIGNAL() macro puts before a signature; QSignalSpy
        // expects it in a string.
        auto* spy = new QSignalSpy(&c, QByteArray("2") + m.methodSignature());
        // As children of c the spies can be found again after fire has run.
        spy->setParent(&c);
    }
    fire();
    for (QSignalSpy* spy : c.findChildren<QSignalSpy*>()) n += spy->count();
    // Spies left on c would be found by the next call and add their old counts to its total.
    qDeleteAll(c.findChildren<QSignalSpy*>());
    return n;
}

TEST(Breakout, GateOffIgnoresEverything)
{
    Meeting meeting;
    meeting.toolEnabled = false;
    BreakoutCoordinator c(meeting.road());
    c.Init();
    Info info;
    info.bid = 3;
    Room room;
    EXPECT_EQ(signalCount(c, [&] { fireAll(c, info, room); }), 0);
    // These are the starting values: the data carried bid 3, no return to the main room and a time
    // of 30, and none of it was taken over.
    EXPECT_EQ(c.breakoutId.load(), -1);
    EXPECT_TRUE(c.goMain.load());
    EXPECT_EQ(c.autoGoMainTime.load(), 60);
    EXPECT_FALSE(c.inBreakoutRoom.load());

    meeting.toolEnabled = true;
    // The same coordinator is initialised again after the tool is switched on.
    c.Init();
    // Fourteen notifications go in and two are held back by role, which leaves twelve signals.
    EXPECT_EQ(signalCount(c, [&] { fireAll(c, info, room); }), 12);  // a member: no time-up, no invitation
    // The role changes without another Init, so the coordinator has to ask for it when a
    // notification arrives.
    meeting.host = true;
    EXPECT_EQ(signalCount(c, [&] { fireAll(c, info, room); }), 12);  // the host: no delay, no continued
}

TEST(Breakout, StartedSetsInRoomOnlyForARealGroup)
{
    Meeting meeting;
    BreakoutCoordinator c(meeting.road());
    c.Init();
    const std::pair<int, bool> rows[] = {{0, false}, {-1, false}, {3, true}};
    for (const auto& [bid, inRoom] : rows) {
        Info info;
        info.bid = bid;
        c.onBreakoutRoomStartedNotification(&info);
        EXPECT_EQ(c.inBreakoutRoom.load(), inRoom) << bid;
        // The id is kept as sent, even 0 or -1; it is the in-room flag that tells a real group
        // apart.
        EXPECT_EQ(c.currentRoomId(), bid);
    }
    EXPECT_EQ(c.breakoutRoomName(), "Room");
    EXPECT_FALSE(c.goMain.load());
}

// The room id follows the user into a room no group data named (a host's, a free choice) and out of it.
TEST(Breakout, RoomIdFollowsJoinsAndLeaves)
{
    Meeting meeting;
    BreakoutCoordinator c(meeting.road());
    c.Init();
    Info info;
    // Group data names room 3 first, so the joins below must replace an id that is already set.
    info.bid = 3;
    c.onBreakoutRoomDataNotification(&info);
    Room room;
    const struct {
        const char* step;
        std::function<void()> fire;
        int roomId;
        bool inRoom;
    } rows[] = {
        {"joined 7", [&] { c.onBreakoutRoomJoinedNotification(7, &room); }, 7, true},
        {"left", [&] { c.onBreakoutRoomLeftNotification(); }, -1, false},
        {"joined 7 again", [&] { c.onBreakoutRoomJoinedNotification(7, &room); }, 7, true},
        {"joined main", [&] { c.onBreakoutRoomJoinedNotification(0, &room); }, -1, true},
    };
    // The steps run in order on one coordinator, each starting from the state the last one left.
    // The final step passes id 0 with a room whose own id is 7: the result of -1 shows that the
    // argument decides, while the user still counts as in a room.
    for (const auto& row : rows) {
        row.fire();
        EXPECT_EQ(c.currentRoomId(), row.roomId) << row.step;
        EXPECT_EQ(c.isInBreakoutRoom(), row.inRoom) << row.step;
    }
}

TEST(Breakout, DelayRemainingForMembersOnly)
{
    Meeting meeting;
    BreakoutCoordinator c(meeting.road());
    c.Init();
    Info info;
    info.autoEnd = 30;
    info.started = 1000;
    c.onBreakoutRoomDataNotification(&info);
    meeting.elapsedMs = 1000 + 25 * 60000 + 59000;  // 25 whole minutes since the start
    QSignalSpy delayed(&c, &BreakoutCoordinator::SgnBreakoutRoomDelayed);
    c.onBreakoutRoomDelayedNotification(10, 10);
    ASSERT_EQ(delayed.count(), 1);
    // The planned 30 minutes plus the delay of 10, less 25 elapsed, leave 15. The extra 59 seconds
    // are cut off; rounding them up to 26 minutes would give 14.
    EXPECT_EQ(delayed.first(), (QVariantList{10, 15}));

    meeting.host = true;
    // The host gets no signal, yet the new delay of 20 is still stored.
    c.onBreakoutRoomDelayedNotification(10, 20);
    EXPECT_EQ(delayed.count(), 1);
    EXPECT_EQ(c.autoEndDelay.load(), 20);
    // Continuing clears the end time for the host as well, although no signal is sent to a host.
    c.onBreakoutRoomContinuedNotification();
    EXPECT_EQ(c.autoEndTime.load(), 0);
}

TEST(Breakout, InvitationOnlyToTheHostAndAssignWithoutRoom)
{
    Meeting meeting;
    BreakoutCoordinator c(meeting.road());
    c.Init();
    Room room;
    QSignalSpy invited(&c, &BreakoutCoordinator::SgnBreakoutRoomInvited);
    c.onBreakoutRoomInvitedNotification(1, &room, L"p1");
    EXPECT_EQ(invited.count(), 0);
    meeting.host = true;
    c.onBreakoutRoomInvitedNotification(1, &room, L"p1");
    // A missing room or a missing last argument drops the invitation, so the count stays at the
    // one complete call.
    c.onBreakoutRoomInvitedNotification(1, nullptr, L"p1");
    c.onBreakoutRoomInvitedNotification(1, &room, nullptr);
    ASSERT_EQ(invited.count(), 1);
    // The 7 and the name are read from the room object, the other two values from the arguments.
    EXPECT_EQ(invited.first(), (QVariantList{1, 7, "Seven", "p1"}));

    QSignalSpy assigned(&c, &BreakoutCoordinator::SgnBreakoutRoomAssigned);
    // Unlike an invitation, an assignment without a room is passed on, with an empty name.
    c.onBreakoutRoomAssignedNotification(-1, nullptr);
    ASSERT_EQ(assigned.count(), 1);
    EXPECT_EQ(assigned.first(), (QVariantList{-1, QString()}));
}

}  // namespace
