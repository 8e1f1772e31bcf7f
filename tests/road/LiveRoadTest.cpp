// A meeting goes live and back: Alice, its host, starts the live broadcast from her bar's Live
// through the live settings page, the meeting server marks the conference live and the room is told;
// her Live reads "Stop live" and both title bars show the live mark. She stops it the same way and
// both marks go. A host made by hand-over does the same. The local meeting service has no streaming
// server: nothing is streamed anywhere.
// Screenshots go to <build>/test-artifacts/road_live/.

#include "RoadDriver.h"
#include "RoadMain.h"

#include <gtest/gtest.h>

#include <QTcpSocket>

using namespace zuv::road;

namespace {

constexpr int kStepMs = 60000;

class LiveRoad : public ::testing::Test {
protected:
    Artifacts artifacts{"road_live"};
    Pair pair{zuv::test::ServiceInfo::shared(), "l"};
    Desk& desk = pair.desk;
    Client& a = pair.a;
    Client& b = pair.b;

    void shoot(const QString& step) { pair.shoot(artifacts, step); }
    bool roomLive() { return pair.room().value("inlivecast").toBool(); }
    QString liveText(Client& who) { return who.widgetState("BottomBar/toolButtonLive").value("text").toString(); }
    // The live mark of a window's title bar.
    bool marked(Client& who) { return who.widgetRect("frameLiving", 0).has_value(); }

    // Alice asks through her live settings (`button`: "#start" or "#stop"); true once the room's
    // live flag is `live`.
    bool aliceAsks(const QString& button, bool live)
    {
        return askLive(desk, a, button, [&] { return roomLive() == live; }, &artifacts, kStepMs);
    }
};

TEST_F(LiveRoad, TheHostGoesLiveAndStopsAndBothWindowsShowIt)
{
    const QString met = pair.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    // Only the host may go live: her bar has Live, his has none.
    ASSERT_TRUE(a.widgetRect("BottomBar/toolButtonLive", kStepMs)) << "Alice's bar shows no Live";
    EXPECT_EQ(liveText(a), "Live");
    EXPECT_FALSE(b.widgetRect("BottomBar/toolButtonLive", 0)) << "Bob, not host, has Live on his bar";
    EXPECT_FALSE(marked(a) || marked(b)) << "a title bar says the meeting is live before it is";

    ASSERT_TRUE(aliceAsks("#start", true)) << "the room never went live";
    EXPECT_TRUE(waitUntil([&] { return liveText(a) == "Stop live"; }, kStepMs)) << liveText(a).toStdString();
    for (Client* who : {&a, &b})
        EXPECT_TRUE(waitUntil([&] { return marked(*who); }, kStepMs)) << who->name().toStdString() << ": no live mark";
    shoot("live");

    ASSERT_TRUE(aliceAsks("#stop", false)) << "the room stayed live";
    EXPECT_TRUE(waitUntil([&] { return liveText(a) == "Live"; }, kStepMs)) << liveText(a).toStdString();
    for (Client* who : {&a, &b})
        EXPECT_TRUE(waitUntil([&] { return !marked(*who); }, kStepMs)) << who->name().toStdString() << ": the live mark stayed";
    shoot("live-stopped");
}

// A host made by hand-over goes live: Alice makes Bob host from her participant list; Live leaves
// her bar for his, he starts the broadcast through his live settings and stops it, and both title
// bars follow the room's live flag. Then he ends the meeting for both.
TEST_F(LiveRoad, AHostMadeByHandOverGoesLiveAndStops)
{
    const QString met = pair.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    const QString handed = pair.makeBobHost(artifacts);
    ASSERT_TRUE(handed.isEmpty()) << handed.toStdString();
    ASSERT_TRUE(b.widgetRect("BottomBar/toolButtonLive", kStepMs)) << "Bob, host now, has no Live on his bar";
    EXPECT_TRUE(waitUntil([&] { return !a.widgetRect("BottomBar/toolButtonLive", 0); }, kStepMs))
        << "Alice, no longer host, keeps Live on her bar";
    shoot("bob-host");

    const auto bobAsks = [&](const QString& button, bool live) {
        return askLive(desk, b, button, [&] { return roomLive() == live; }, &artifacts, kStepMs);
    };
    ASSERT_TRUE(bobAsks("#start", true)) << "the room never went live for the new host";
    EXPECT_TRUE(waitUntil([&] { return liveText(b) == "Stop live"; }, kStepMs)) << liveText(b).toStdString();
    for (Client* who : {&a, &b})
        EXPECT_TRUE(waitUntil([&] { return marked(*who); }, kStepMs)) << who->name().toStdString() << ": no live mark";
    shoot("bob-live");

    ASSERT_TRUE(bobAsks("#stop", false)) << "the room stayed live";
    EXPECT_TRUE(waitUntil([&] { return liveText(b) == "Live"; }, kStepMs)) << liveText(b).toStdString();
    for (Client* who : {&a, &b})
        EXPECT_TRUE(waitUntil([&] { return !marked(*who); }, kStepMs)) << who->name().toStdString() << ": the live mark stayed";
    shoot("bob-live-stopped");

    // He ends the meeting for everybody from his window's leave dialog: both are home, Alice told so.
    for (int attempt = 0; attempt < 3 && !b.widgetRect("MeetingLeaveDialog/btnFinishMeeting", 0); ++attempt) {
        desk.activate(b.meetingWindow(desk));
        desk.close(b.meetingWindow(desk));
        b.widgetRect("MeetingLeaveDialog/btnFinishMeeting", kStepMs / 4);
    }
    ASSERT_TRUE(b.clickWidget(desk, "MeetingLeaveDialog/btnFinishMeeting")) << "Bob's window asked him nothing";
    EXPECT_TRUE(waitUntil([&] { return pair.room().isEmpty(); }, kStepMs)) << "the meeting still runs at the server";
    // Alice's box says the host closed it; its Confirm takes her home.
    EXPECT_TRUE(waitUntil([&] { return a.windowTitled(desk, "Warning").id != 0; }, kStepMs)) << "Alice is not told";
    EXPECT_TRUE(a.answerBox(desk, "Warning", "btnConfirm")) << "Alice's box stayed";
    EXPECT_TRUE(waitUntil([&] { return a.homeWindow(desk) != 0 && a.banner() == "The meeting has ended."; }, kStepMs))
        << "Alice reads: " << a.banner().toStdString();
    EXPECT_TRUE(waitUntil([&] { return b.homeWindow(desk) != 0 && b.meetingWindow(desk) == 0; }, kStepMs))
        << "Bob is not home";
    shoot("bob-ended");
}

}  // namespace

int main(int argc, char** argv) { return zuv::road::runRoadTests(argc, argv); }
