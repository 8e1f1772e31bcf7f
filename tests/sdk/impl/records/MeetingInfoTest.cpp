/*
 * Checks the meeting record in two respects: the server lists, each with its own failover
 * position, and the plain meeting data. Host tests add servers in order, switch, and read the
 * current host and position, with a settable clock where the hold time matters. The copy tests
 * show what travels by which route: data() and setData() carry the meeting fields, a full copy
 * also carries the lists and positions, and takeFailoverFrom() brings back just a switch.
 */
#include "records/MeetingInfo.h"

#include <gtest/gtest.h>

#include <thread>

using namespace ZUVSDK;
using namespace std::chrono;

namespace {

struct FakeClock {
    MeetingInfo::TimePoint now{seconds(1000)};
    // The returned function holds a pointer to this object, so the clock must stay in place and
    // outlive the record that uses it; tests move time by changing now.
    MeetingInfo::Clock fn() { return [this] { return now; }; }
};

MeetingInfo withHosts(ServerKind kind, std::initializer_list<const wchar_t*> hosts)
{
    MeetingInfo info;
    for (auto h : hosts)
        info.addServer(kind, h);
    return info;
}

}  // namespace

TEST(MeetingInfoHosts, SwitchedHostHoldsThenFirstHostReturns)
{
    FakeClock clock;
    MeetingInfo info = withHosts(ServerKind::Meeting, {L"https://a", L"https://b", L"https://c"});
    info.setClock(clock.fn());

    EXPECT_STREQ(info.getMeetingServer(), L"https://a");
    // Two switches move the position from 0 to 2, that is from a to c, while the clock stands
    // still.
    EXPECT_TRUE(info.switchServer(ServerKind::Meeting));
    EXPECT_TRUE(info.switchServer(ServerKind::Meeting));
    EXPECT_EQ(info.failoverPosition(ServerKind::Meeting), 2);

    // One millisecond short of the hold the switched host is still used. At exactly kFailoverHold
    // the read returns the first host and the position goes back to 0.
    clock.now += MeetingInfo::kFailoverHold - milliseconds(1);
    EXPECT_STREQ(info.getMeetingServer(), L"https://c");
    EXPECT_EQ(info.failoverPosition(ServerKind::Meeting), 2);

    clock.now += milliseconds(1);
    EXPECT_STREQ(info.getMeetingServer(), L"https://a");
    EXPECT_EQ(info.failoverPosition(ServerKind::Meeting), 0);
}

TEST(MeetingInfoHosts, ExhaustedListGoesBackToFirst)
{
    struct Case {
        std::vector<std::wstring> hosts;
        std::vector<bool> steps;  // results of successive switchLoginServer calls
    };
    // With two hosts the first switch moves to the second and gives true. The next finds the list
    // exhausted, returns to the first and gives false, so a third gives true again. Lists of none
    // or one have nowhere to go and give false each time.
    const Case cases[] = {
        {{}, {false, false}},
        {{L"one"}, {false, false}},
        {{L"one", L"two"}, {true, false, true}},
        {{L"a", L"b", L"c"}, {true, true, false}},
    };
    for (const auto& c : cases) {
        MeetingInfo info;
        for (const auto& h : c.hosts)
            info.addServer(ServerKind::Login, h);
        for (size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(info.switchLoginServer(), c.steps[i]) << "hosts=" << c.hosts.size() << " step " << i;
        if (c.hosts.size() <= 1) {
            EXPECT_EQ(info.failoverPosition(ServerKind::Login), 0);
        }
    }
    MeetingInfo empty;
    // Without hosts the getter returns an empty text, not null.
    EXPECT_STREQ(empty.getLoginServer(), L"");
}

TEST(MeetingInfoHosts, ListsAreSeparateAndDeduplicated)
{
    MeetingInfo info;
    EXPECT_TRUE(info.addServer(ServerKind::Meeting, L"m"));
    EXPECT_FALSE(info.addServer(ServerKind::Meeting, L"m"));
    EXPECT_TRUE(info.addServer(ServerKind::Meeting, L"M"));  // exact comparison
    info.addServer(ServerKind::Log, L"l");
    EXPECT_EQ(info.serverList(ServerKind::Meeting).size(), 2u);
    EXPECT_STREQ(info.getLogServer(), L"l");
    EXPECT_STREQ(info.getFileServer(), L"");
    info.switchServer(ServerKind::Meeting);
    EXPECT_EQ(info.failoverPosition(ServerKind::Log), 0);
    // Clears the positions along with the lists: Meeting stood at 1 after the switch and reads 0
    // again.
    info.clearServerLists();
    EXPECT_TRUE(info.serverList(ServerKind::Meeting).empty());
    EXPECT_EQ(info.failoverPosition(ServerKind::Meeting), 0);
}

TEST(MeetingInfoHosts, ConcurrentSwitchersStayInRange)
{
    MeetingInfo info = withHosts(ServerKind::Extend, {L"e0", L"e1", L"e2", L"e3"});
    std::vector<std::thread> threads;
    // Four threads make 2000 switches each over four hosts while reading the current one. A
    // position that left the range for a moment could show up as an empty host.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                info.switchServer(ServerKind::Extend);
                auto h = info.currentHost(ServerKind::Extend);
                // A failed ASSERT returns from this lambda only; the other threads go on and the
                // joins below still take place.
                ASSERT_FALSE(h.empty());
            }
        });
    for (auto& t : threads)
        t.join();
    const int p = info.failoverPosition(ServerKind::Extend);
    EXPECT_GE(p, 0);
    EXPECT_LT(p, 4);
}

TEST(MeetingInfoGetters, DerivedValues)
{
    MeetingInfo info;
    // Board ids start at 1, so 0 and negative values read as 1 and 4 passes unchanged.
    info.board_id = 0;
    EXPECT_EQ(info.getBoardId(), 1);
    info.board_id = -3;
    EXPECT_EQ(info.getBoardId(), 1);
    info.board_id = 4;
    EXPECT_EQ(info.getBoardId(), 4);

    EXPECT_FALSE(info.isCycle());
    info.cycle = 2;
    EXPECT_TRUE(info.isCycle());

    info.invite_string = L"plain";
    info.invite_html = L"<b>html</b>";
    EXPECT_STREQ(info.getInviteContent(0), L"plain");
    EXPECT_STREQ(info.getInviteContent(1), L"<b>html</b>");

    EXPECT_TRUE(info.isLinkCountEmpty());
    info.link_count = 3;
    EXPECT_FALSE(info.isLinkCountEmpty());

    EXPECT_FALSE(info.is3DMode());
    // The field is a negation: 0 means 3D is on, and a new record starts with it off.
    info.not_3d = 0;
    EXPECT_TRUE(info.is3DMode());

    info.setLinkStatus(1);
    EXPECT_EQ(info.getLinkStatus(), 1);
}

TEST(MeetingInfoReset, ClearsMeetingKeepsSession)
{
    // Fields are first given values unlike those expected after the reset, so each check shows a
    // real change. Note that some go back to something other than zero: add_status to 1, if_replay
    // to true and app_mode to 1.
    MeetingInfo info;
    info.conference_id = L"123";
    info.name = L"n";
    info.user_name = L"kept";
    info.environment = L"test";
    info.local_record_privilege = 2;
    info.app_name = L"ZUVMeeting";
    info.add_status = 0;
    info.if_replay = false;
    info.app_mode = 2;
    info.forced_mode = true;
    info.duration = 99;
    info.addServer(ServerKind::Meeting, L"m");

    info.reset();
    EXPECT_TRUE(info.conference_id.empty());
    EXPECT_TRUE(info.name.empty());
    EXPECT_TRUE(info.app_name.empty());
    EXPECT_EQ(info.add_status, 1);
    EXPECT_TRUE(info.if_replay);
    EXPECT_EQ(info.app_mode, 1);
    EXPECT_FALSE(info.forced_mode);
    EXPECT_EQ(info.duration, 0);
    // User name, environment, record privilege and host lists belong to the session and must
    // survive the end of a meeting.
    EXPECT_EQ(info.user_name, L"kept");
    EXPECT_EQ(info.environment, L"test");
    EXPECT_EQ(info.local_record_privilege, 2);
    EXPECT_STREQ(info.getMeetingServer(), L"m");
}

TEST(MeetingInfoCopy, DataCopyLeavesHostListsAlone)
{
    MeetingInfo info = withHosts(ServerKind::Meeting, {L"a", L"b"});
    info.switchServer(ServerKind::Meeting);
    MeetingData fromWorker = info.data();
    fromWorker.conference_id = L"c1";
    // Sends the data through a record without hosts. If setData() touched the lists, info would
    // lose its two hosts and its position 1 on the way back.
    MeetingInfo other;  // a stale copy with no hosts
    other.setData(fromWorker);
    info.setData(other.data());
    EXPECT_EQ(info.conference_id, L"c1");
    EXPECT_EQ(info.failoverPosition(ServerKind::Meeting), 1);

    // Unlike data(), copying the whole record brings the host list and the failover position with
    // it.
    MeetingInfo full(info);
    EXPECT_EQ(full.serverList(ServerKind::Meeting).size(), 2u);
    EXPECT_EQ(full.failoverPosition(ServerKind::Meeting), 1);
}

// The interface sets the link status and reads the chat's white list on the live record without the
// workflow's lock, while a worker copies the record and writes the white list back: no race between
// them (this is the ThreadSanitizer run's to see), and the copy carries the flags.
TEST(MeetingInfoCopy, TheFlagsTheInterfaceTouchesDoNotRaceACopyOfTheRecord)
{
    MeetingInfo live;
    std::thread ui([&] {
        live.setLinkStatus(1);
        (void)live.isChatWhiteList();
    });
    // May run before or after the other thread's write, so the link status in this first copy is
    // not checked; the values are compared only after the join.
    MeetingData copy = live.data();
    live.chat_white_list = true;
    (void)live.getLinkStatus();
    ui.join();
    EXPECT_EQ(live.getLinkStatus(), 1);
    EXPECT_TRUE(live.isChatWhiteList());
    copy = live.data();
    EXPECT_EQ(copy.link_status, 1);
    EXPECT_TRUE(copy.chat_white_list);
}

// A request that ran on a copy hands its switch back; a copy that did not move, or one whose list
// no longer matches, leaves the record's own state alone.
TEST(MeetingInfoCopy, FailOverOnACopyIsTakenBackOnlyWhenTheCopyMoved)
{
    MeetingInfo info = withHosts(ServerKind::Meeting, {L"a", L"b", L"c"});
    MeetingInfo worker(info);
    // Taken before the switch, as the mark against which takeFailoverFrom() can tell that the copy
    // moved: here from position 0 to 1, which info then adopts.
    const MeetingInfo::FailoverState before = worker.failoverState(ServerKind::Meeting);
    worker.switchServer(ServerKind::Meeting);
    info.takeFailoverFrom(worker, ServerKind::Meeting, before);
    EXPECT_EQ(info.failoverPosition(ServerKind::Meeting), 1);
    EXPECT_STREQ(info.getMeetingServer(), L"b");

    // A stale copy taken before that switch and left unmoved does not undo it.
    MeetingInfo stale = withHosts(ServerKind::Meeting, {L"a", L"b", L"c"});
    // The copy stands at 0 and its earlier state is also 0, so it has nothing to hand back and
    // info stays at 1.
    info.takeFailoverFrom(stale, ServerKind::Meeting, stale.failoverState(ServerKind::Meeting));
    EXPECT_EQ(info.failoverPosition(ServerKind::Meeting), 1);

    // Other hosts (a new login in between): the copy's position means nothing here.
    MeetingInfo other = withHosts(ServerKind::Meeting, {L"x", L"y", L"z"});
    const MeetingInfo::FailoverState otherBefore = other.failoverState(ServerKind::Meeting);
    // Switched twice to reach position 2, which differs from the 1 held by info; had it stopped at
    // 1, a wrongly adopted position would go unnoticed.
    other.switchServer(ServerKind::Meeting);
    other.switchServer(ServerKind::Meeting);
    info.takeFailoverFrom(other, ServerKind::Meeting, otherBefore);
    EXPECT_EQ(info.failoverPosition(ServerKind::Meeting), 1);
}
