// The chat panel's road to the conference reads the meeting record as it stands: the room's mute for
// the mute-all button, and whether the local user may write for the chat page.
#include <MeetingChatView.h>
#include <gtest/gtest.h>

#include <QApplication>

#include "ConferenceFakes.h"

using namespace conference_test;

TEST(ChatPanelConferenceRoad, ReadsTheRoomsMuteAndTheLocalUsersOwn)
{
    CallLog log;
    FakeMeetingInfo info;
    FakeParticipants participants{log};
    FakeMeeting meeting;
    meeting.info = &info;
    meeting.participants = &participants;
    participants.selfId = L"me";
    Participant& me = participants.add(L"me", L"Me");
    ZUVSDK::tagInitParam param;
    ZUVSDK::tagSDKEngine engine;
    engine.meetingService = &meeting;
    ConferenceManager::getInstance()->init(param, engine);

    const ChatPanelRoad road = ChatPanelRoad::conference();
    ASSERT_TRUE(road.chatroomAllMuted) << "the room's mute is not wired";
    ASSERT_TRUE(road.selfChatMuted) << "the local user's mute is not wired";
    const struct {
        bool roomMuted, host, whiteListed, blackListed;
        bool selfMuted;
    } cases[] = {
        {false, false, false, false, false}, {false, false, false, true, true}, {true, false, false, false, true},
        {true, false, true, false, false},   {true, true, false, false, false}, {false, true, false, true, false},
    };
    for (const auto& c : cases) {
        info.chatWhiteList = c.roomMuted;
        me.setHost(c.host);
        me.setWhiteMute(c.whiteListed);
        me.setBlackMute(c.blackListed);
        EXPECT_EQ(road.chatroomAllMuted(), c.roomMuted);
        EXPECT_EQ(road.selfChatMuted(), c.selfMuted)
            << c.roomMuted << c.host << c.whiteListed << c.blackListed;
    }
    // No meeting record: nobody is held.
    meeting.info = nullptr;
    EXPECT_FALSE(road.chatroomAllMuted());
    EXPECT_FALSE(road.selfChatMuted());
    ConferenceManager::getInstance()->init(param, ZUVSDK::tagSDKEngine{});
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
