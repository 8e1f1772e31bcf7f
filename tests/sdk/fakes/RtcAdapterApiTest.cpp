/*
 * Checks the adapter's data records and device lists, and then the fake adapter itself, so that
 * other tests can rely on it. The fake's event tests share one pattern: register a Recorder, call
 * operations, drain the callback queue, and only then compare the recorded text. That drain is
 * what makes it correct to read the Recorder, which has no lock of its own.
 */
#include "FakeRtcAdapter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace ZUVSDK;

namespace {

// Records the events it sees and on which queue they arrived.
struct Recorder : IRtcSDKEventHandler {
    std::vector<std::string> events;
    // Starts true and only ever turns false, so a single event on the wrong queue fails the check
    // however many correct ones follow.
    bool allOnCallbackQueue = true;
    // Left null when a test does not care about the queue; note() then skips the check.
    zuv::platform::SerialQueue* expected = nullptr;

    void note(std::string e)
    {
        if (expected && !expected->isCurrent())
            allOnCallbackQueue = false;
        events.push_back(std::move(e));
    }
    void onConnectionStateChanged(int s, int r) override { note("state " + std::to_string(s) + "/" + std::to_string(r)); }
    void onJoinChannelSuccess(const zuv::rtc::ChannelInfo& c, const zuv::rtc::UserInfo& u, int e) override
    {
        note(std::string("joined ") + c.channelId + " " + u.userId + " " + std::to_string(e));
    }
    void onLeaveChannel() override { note("left"); }
    void onUserJoined(const zuv::rtc::UserInfo&, int) override {}
    void onUserOffline(std::string, int) override {}
    // The user id is appended straight to a std::string, so it must not be null; the same goes for
    // the message in onError.
    void onUserMuteAudio(const char* u, bool m) override { note(std::string("muteAudio ") + u + (m ? " 1" : " 0")); }
    void onUserMuteVideo(const char*, const char*, bool) override {}
    void onFirstLocalVideoFrame(std::string, int, int, int) override {}
    void onLocalAudioStateChanged(int, int) override {}
    void onLocalVideoStateChanged(std::string, int, int) override {}
    void onLocalScreenCastStateChanged(int, int) override {}
    void onRemoteScreenCastStateChanged(std::string, const char*, int, int, int) override {}
    void onRemoteAudioStateChanged(const char*, const char*, int, int, int) override {}
    void onRemoteVideoStateChanged(std::string, const char*, std::string, int, int, int) override {}
    void onFirstRemoteVideoFrame(std::string, std::string, int, int, int) override {}
    void onSignalingMessage(const char*, const char*, const char*) override {}
    void onError(int c, const char* m) override { note("error " + std::to_string(c) + " " + m); }
    void onWarning(int, const char*) override {}
    void onUserInfoUpdate(std::string, std::string, std::string, bool) override {}
    void onAudioDeviceStateChanged(const char*, const char*, int, int) override {}
    void onVideoDeviceStateChanged(const char*, const char*, int, int) override {}
    void onRequestOpenDevice(int) override {}
    void onLocalMutedByHost(int) override {}
    void onActiveSpeaker(const char*) override {}
    void onAudioVolumeIndication(const char*, bool, int) override {}
    void onLocalTrackAvailable(const char*, const char*, const char*, int, int) override {}
    void onLocalTrackRemoved(const char*, const char*, const char*, int, int) override {}
    void onLocalRecordingStateChanged(const char*, const char*, int, int) override {}
    void onCloudRecordingStateChanged(const char*, const char*, int, int) override {}
    void onFreeLayoutDataReceived(const char*, const char*) override {}
    void onSnapFileReceived(const char*, const char*) override {}
    void onLiveStateChanged(int, int) override {}
    void onLiveEvent(const char*, int) override {}
    void onLiveStreamStateChanged(int, int) override {}
    void onComputerMicDeviceChanged(int) override {}
    void onComputerCameraDeviceChanged(int) override {}
    void onComputerSpeakerDeviceChanged(int) override {}
    void onChannelLocked(bool l) override { note(l ? "locked" : "unlocked"); }
    void onChannelMode(const char*, bool) override {}
    void onChannelAudioMuted(bool, bool) override {}
    void onChannelExtension(const char*) override {}
    void onChannelInfoUpdate(const char*) override {}
    void onOtherSignaling(const char*, const char*) override {}
    void onLocalAudioLevelChanged(unsigned) override {}
    void onReceiveP2PMessage(const char*) override {}
    void onReceiveP2PResponse(int, const char*, const char*) override {}
    void onLoopbackCaptureStateChanged(int) override {}
    void onNetworkQuality(const char*, int, int) override {}
    void onLocalVideoStats(const zuv::rtc::LocalVideoStats&) override {}
    void onRemoteVideoStats(const zuv::rtc::RemoteVideoStats&) override {}
    void onLocalAudioStats(const zuv::rtc::LocalAudioStats&) override {}
    void onRemoteAudioStats(const zuv::rtc::RemoteAudioStats&) override {}
    void onCameraStreamStarted() override {}
    void onChannelRecordPrivilegeChanged(const char*) override {}
    void onExternalVideoCaptureStateChanged(const char*, int) override {}
    void onVirtualBackgroundSourceEnabled(bool, int) override {}
    void onGroupDiscussionMessage(const char*, const char*) override {}
    void onReceiveListParticipantData(const char*, const char*) override {}
    void onSwitchTo2D(bool) override {}
    void onMeetingIDUpdated(std::wstring) override {}
};

}  // namespace

// Covers text that is too long, a multi-byte character at the cut, and a null source.
TEST(RtcRecords, TextFieldsAreCutToFitOnCharacterBoundaries)
{
    zuv::rtc::ChannelInfo channel;
    std::string longExt(2100, 'x');
    zuv::rtc::copyText(channel.extension, longExt.c_str());
    // 2047 characters plus the terminator make 2048 bytes, so the last 53 of the 2100 are dropped.
    EXPECT_EQ(std::string(channel.extension), std::string(2047, 'x'));

    // 63 ASCII bytes then a two-byte character: the character does not fit the 64-byte field whole.
    std::string owner(62, 'a');
    // The two bytes bring the text to 64, which leaves no room for the terminator. Cutting at byte
    // 63 would keep a lone \xC3, which is invalid UTF-8, so the whole character goes and 62
    // letters remain.
    owner += "\xC3\xA9";  // é
    zuv::rtc::copyText(channel.owner, owner.c_str());
    EXPECT_EQ(std::string(channel.owner), std::string(62, 'a'));

    zuv::rtc::UserInfo user;
    // The cast gives the null a character pointer type; the copy must leave an empty string.
    zuv::rtc::copyText(user.extraInfo, static_cast<const char*>(nullptr));
    EXPECT_STREQ(user.extraInfo, "");
    // No copy touched these fields, so they show the defaults of a fresh record.
    EXPECT_EQ(channel.iGroupId, -1);
    EXPECT_EQ(channel.discussionBoardId, 1);
}

TEST(DeviceLists, OwnItemsAndRefuseOutOfRange)
{
    CameraList cameras;
    cameras.add(L"cam0", L"Camera", true);
    cameras.add(L"cam0", L"Camera", false);  // no duplicate check
    EXPECT_EQ(cameras.count(), 2);
    // With two items the valid indexes are 0 and 1, so -1 and 2 test the first bad index on each
    // side.
    EXPECT_EQ(cameras.item(-1), nullptr);
    EXPECT_EQ(cameras.item(2), nullptr);
    // Stops the test here if the item is null, since the next lines dereference it.
    ASSERT_NE(cameras.item(0), nullptr);
    EXPECT_STREQ(cameras.item(0)->getDeviceName(), L"Camera");
    EXPECT_TRUE(cameras.item(0)->isSelected());
    cameras.clear();
    EXPECT_EQ(cameras.count(), 0);

    MicList mics;
    mics.add(L"m", L"Mic", nullptr, false);
    // A null info argument reads back as empty text, so callers need no null check.
    EXPECT_STREQ(mics.item(0)->getDeviceInfo(), L"");
}

TEST(FakeRtcAdapter, EventsArriveInOrderOnTheCallbackQueue)
{
    zuv::test::FakeRtcAdapter adapter;
    Recorder rec;
    // Set before the handler is registered, so the first event is already checked against the
    // queue.
    rec.expected = &adapter.callbackQueue();
    adapter.setEvent(&rec);

    JoinParams params{"Alice"};
    // Join, fire and leave are issued from the test thread in this order, and the serial queue has
    // to keep it.
    adapter.joinChannel("tok-1", params);
    adapter.fire([](IRtcSDKEventHandler& h) { h.onUserMuteAudio("u-2", true); });
    adapter.leaveChannel(false);
    // Waits for the three events to finish. It also matters for lifetime: rec is destroyed before
    // adapter, so no event may still be on its way to it when the test ends.
    adapter.drain();

    EXPECT_TRUE(rec.allOnCallbackQueue);
    ASSERT_EQ(rec.events.size(), 3u);
    // No join script is set, so these ids are the fake's own defaults; the trailing 0 is the
    // event's last argument.
    EXPECT_EQ(rec.events[0], "joined fake-channel fake-user-1 0");
    EXPECT_EQ(rec.events[1], "muteAudio u-2 1");
    EXPECT_EQ(rec.events[2], "left");
    EXPECT_EQ(adapter.lastJoinToken(), "tok-1");
    EXPECT_EQ(adapter.callsNamed("joinChannel").front(), "joinChannel(tok-1,Alice)");
}

TEST(FakeRtcAdapter, ScriptedJoinFailureReportsErrorThenState)
{
    // One row per failure: the scripted reason, whether onError is reported as well, and the exact
    // events expected. In the first row 17 is the error code while the reason is 4; in the second
    // row 17 is the reason itself.
    struct Case {
        int reason;
        bool error;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {4, true, {"error 17 Join channel failed", "state 5/4"}},
        {17, false, {"state 5/17"}},
        {18, false, {"state 5/18"}},
    };
    for (const auto& c : cases) {
        // A fresh adapter and recorder per row keep events of one case out of the next.
        zuv::test::FakeRtcAdapter adapter;
        Recorder rec;
        adapter.setEvent(&rec);
        zuv::test::FakeRtcAdapter::JoinScript script;
        script.succeed = false;
        script.failReason = c.reason;
        script.reportJoinError = c.error;
        adapter.setJoinScript(script);
        JoinParams params;
        adapter.joinChannel("t", params);
        adapter.drain();
        // Comparing the whole list also catches extra events and a wrong order; the reason in the
        // message tells which row failed.
        EXPECT_EQ(rec.events, c.expected) << "reason " << c.reason;
    }
}

TEST(FakeRtcAdapter, NoHandlerDropsEventsAndCallsAreThreadSafe)
{
    zuv::test::FakeRtcAdapter adapter;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Mute and unmute alternate, so each thread makes 100 calls of either kind; callsNamed
            // counts both because it matches the name alone.
            for (int k = 0; k < 200; ++k)
                adapter.muteLocalAudioStream(k % 2 == 0);
        });
    // The threads must be joined before the count is read, and before the vector is destroyed,
    // since destroying a joinable std::thread ends the program.
    for (auto& t : threads)
        t.join();
    // No handler was ever set, so the event has nowhere to go; the drain after it must still
    // return.
    adapter.fire([](IRtcSDKEventHandler& h) { h.onLeaveChannel(); });
    adapter.drain();
    // 4 threads times 200 calls; a smaller number would mean that entries were lost when threads
    // recorded at the same time.
    EXPECT_EQ(adapter.callsNamed("muteLocalAudioStream").size(), 800u);
}
