/*
 * Tests a single participant record, without a roster around it, and the text holder that keeps
 * handed-out strings readable. The record tests set flags or tracks and check what the getters
 * derive from them: muting ends speech, host implies on stage, a camera track turns video on.
 * Several also check that pointers a reader took earlier outlive a later change.
 */
#include <participants/Participant.h>

#include <DbgPrint.h>

#include <gtest/gtest.h>

namespace {

// A getter's pointer survives the next few writes; a long meeting's renames do not pile up.
TEST(StableText, KeepsOnlyTheLastFewEarlierValues)
{
    StableText text(L"first");
    const wchar_t* handedOut = text.c_str();
    // Retires exactly as many values as are kept, which leaves "first" as the oldest one still
    // held; the many writes further down push it out, so handedOut is not read after them.
    for (std::size_t i = 0; i < StableText::kKeptValues; ++i)
        text.set(L"name " + std::to_wstring(i));
    EXPECT_EQ(std::wstring(handedOut), L"first") << "a pointer from a getter dangled too soon";
    for (int i = 0; i < 10000; ++i)
        text.set(L"update " + std::to_wstring(i));
    EXPECT_EQ(text.keptValues(), StableText::kKeptValues);
    EXPECT_EQ(text.value(), L"update 9999");
    text.set(L"update 9999");
    EXPECT_EQ(text.keptValues(), StableText::kKeptValues) << "an unchanged value retires nothing";
}

TEST(Participant, AskingWhetherVideoIsOnLogsNothing)
{
    Participant p(L"u1-pc", L"u1", L"Ann", L"");
    // One camera off and one on: a single active camera is enough for isVideoOn().
    p.setVideoOn("cam-1", false);
    p.setVideoOn("cam-2", true);
    int lines = 0;
    // Installed after the setters so that only lines written by the getter are counted. It is
    // removed again before the local counter it refers to goes away.
    setDbgPrintSink([&lines](int, const std::string&) { ++lines; });
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(p.isVideoOn());
    setDbgPrintSink(nullptr);
    EXPECT_EQ(lines, 0);
}

TEST(Participant, NewRecordDefaults)
{
    Participant p(L"u1-pc", L"u1", L"Ann", L"");
    EXPECT_TRUE(p.isAudioMuted());
    EXPECT_TRUE(p.isOnStage());
    EXPECT_TRUE(p.isAuthorized());
    EXPECT_EQ(p.getRole(), 5);
    EXPECT_EQ(p.getUserType(), 0);
    EXPECT_FALSE(p.isVideoOn());
    EXPECT_EQ(p.getVideoCount(), 0);
    EXPECT_EQ(p.getTrackList(static_cast<ZUVSDK::TrackType>(2))->count(), 0);
}

TEST(Participant, FlagsAndDerivedValues)
{
    Participant p(L"u1-pc", L"u1", L"Ann", L"");
    p.setAudioMuted(false);
    p.setSpeaking(true);
    p.setVolume(40);
    // Repeating the unmuted state must not end the speech; only the real change to muted does,
    // which also drops the volume from 40 to 0.
    p.setAudioMuted(false);
    EXPECT_TRUE(p.isSpeaking());
    p.setAudioMuted(true);
    EXPECT_FALSE(p.isSpeaking());
    EXPECT_EQ(p.volume(), 0);

    p.setHost(true);
    p.setOnStage(false);
    EXPECT_TRUE(p.isOnStage()) << "a host counts as on stage";
    p.setSipUser(false);
    EXPECT_EQ(p.getUserType(), 2);
    // Only status 1 counts as a phone call; 2 does not.
    p.setPhoneCallStatus(2);
    EXPECT_FALSE(p.isPhoneCall());
    p.setPhoneCallStatus(1);
    EXPECT_TRUE(p.isPhoneCall());

    // A matching id marks audio and video as published, and a later id that does not match leaves
    // the mark in place.
    p.setMyselfUid(L"other");
    EXPECT_FALSE(p.isVideoPublished());
    p.setMyselfUid(L"u1-pc");
    EXPECT_TRUE(p.isVideoPublished());
    EXPECT_TRUE(p.isAudioPublished());
    EXPECT_TRUE(p.isMyself());
    p.setMyselfUid(L"other");
    EXPECT_TRUE(p.isVideoPublished()) << "never cleared by another id";
}

TEST(Participant, TracksAndDeviceStates)
{
    Participant p(L"u2-pc", L"u2", L"Bob", L"");
    p.addCameraVideoTrack("1", L"cam-a");
    // The same track added twice counts once, so one removal is enough to turn video off.
    p.addCameraVideoTrack("1", L"cam-a");
    EXPECT_EQ(p.getVideoCount(), 1);
    // Switches off camera "0" only; the track of camera "1" keeps video on.
    p.setVideoOn("0", false);
    EXPECT_TRUE(p.isVideoOn());
    p.removeCameraVideoTrack("1", L"cam-a");
    EXPECT_FALSE(p.isVideoOn());
    EXPECT_FALSE(p.isVideoPublished());

    p.addAudioTrack(L"mic-a");
    p.setAudioMuted(false);
    EXPECT_TRUE(p.isAudioPublished());
    auto* first = p.getTrackList(ZUVSDK::TRACK_AUDIO)->item(0);
    ASSERT_NE(first, nullptr);
    // The device id reads "0" here; the name "mic-a" is found in the track id.
    EXPECT_EQ(std::wstring(first->getDeviceId()), L"0");
    // Taking away the only audio track also mutes the user, who was unmuted above.
    p.removeAudioTrack(L"mic-a");
    EXPECT_FALSE(p.isAudioPublished());
    EXPECT_TRUE(p.isAudioMuted());
    // The track record a reader held is still readable after the removal.
    EXPECT_EQ(std::wstring(first->getTrackId()), L"mic-a");
    EXPECT_EQ(p.getTrackList(ZUVSDK::TRACK_AUDIO)->item(-1), nullptr);
}

TEST(Participant, TextsStayValidAcrossChanges)
{
    Participant p(L"u3-pc", L"u3", L"First", L"");
    const wchar_t* before = p.getUserName();
    p.setUserName(L"Second");
    EXPECT_EQ(std::wstring(before), L"First");
    EXPECT_EQ(std::wstring(p.getUserName()), L"Second");
}

}  // namespace
