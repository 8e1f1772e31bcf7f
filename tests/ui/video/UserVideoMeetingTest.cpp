// The video records against the conference manager over a fake of the SDK's meeting service: what
// a record reads of its participant comes from the meeting, not from a stand-in of the registry.

#include <gtest/gtest.h>

#include "ConferenceFakes.h"
#include "UserVideoManager.h"

using namespace conference_test;

namespace {

class UserVideoMeetingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        meeting.participants = &participants;
        meeting.audio = &audio;
        ZUVSDK::tagInitParam param;
        ZUVSDK::tagSDKEngine engine;
        engine.meetingService = &meeting;
        ConferenceManager::getInstance()->init(param, engine);
        ConferenceManager::getInstance()->reInit();
        participants.selfId = L"me";
        participants.add(L"me", L"Me");
        registry.setBackend(makeConferenceUserVideoBackend());
    }
    void TearDown() override
    {
        registry.uninit();
        ZUVSDK::tagInitParam param;
        ConferenceManager::getInstance()->init(param, ZUVSDK::tagSDKEngine{});
    }

    CallLog log;
    FakeParticipants participants{log};
    FakeAudio audio{log};
    FakeMeeting meeting;
    UserVideoManager registry;
};

// A record takes the participant's microphone as the meeting knows it when the record is made, by
// the arrival or by a camera that came first: the change that set it may have been told before.
TEST_F(UserVideoMeetingTest, ARecordReadsTheParticipantsMicrophoneFromTheMeeting)
{
    for (const bool muted : {false, true}) {
        for (const bool cameraFirst : {false, true}) {
            SCOPED_TRACE(testing::Message() << "muted " << muted << ", camera first " << cameraFirst);
            registry.uninit();
            participants.records.resize(1);
            participants.add(L"bob", L"Bob").setAudioMuted(muted);
            if (cameraFirst)
                registry.onVideoAdded("bob", "cam-b");
            else
                registry.onUserJoined("bob", {});
            const UserVideoPtr bob = registry.getByUserId("bob");
            ASSERT_TRUE(bob);
            EXPECT_EQ(bob->m_bAudioMuted, muted);
        }
    }
}

}  // namespace
