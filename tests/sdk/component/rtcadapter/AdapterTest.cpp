/*
 * Checks an engine adapter in both directions: which calls it makes on a fake engine, and which
 * events it passes on to a handler. The fixture gives the shared manager a fake engine class; the
 * adapter has its engines made through it, and the latest one is found in cls->last. Part of the
 * work travels over an engine working queue and the events over a callback queue, so results are
 * read after both have been drained. Manager, queues and common configuration belong to the whole
 * process, and what a test changes there stays until it is put back.
 */
#include <gtest/gtest.h>
#include <json/reader.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <future>
#include <numbers>
#include <thread>

#include "FakeEngine.h"
#include "RecordingRtcEventHandler.h"
#include "rtc/audio/common_config/CommonConfig.h"
#include "rtc/audio/processing/AudioProcessingImpl.h"
#include "rtc/sdk/api/ZRTCCommonConfig.h"
#include "rtc/sdk/base/ZuvAdmManager.h"
#include "rtcadapter/adapter/ZuvrtcEngineAdapter.h"
#include "rtcadapter/manager/ZUVRTCManager.h"

using namespace zuv::test;
using zuv::rtc::adapter::ZuvrtcEngineAdapter;
using zuv::rtc::adapter::ZUVRTCManager;

namespace {

// Records the queue each event arrived on.
class QueueNotingHandler : public RecordingRtcEventHandler {
public:
    // Holds the name of the serial queue each mute event arrived on, or "none" when it came on a
    // thread outside any queue.
    std::vector<std::string> queues;
    void onUserMuteAudio(const char* u, bool m) override
    {
        auto* q = zuv::platform::SerialQueue::current();
        queues.push_back(q ? q->name() : "none");
        // Passed on to the recorder, so the event shows up in events() as well.
        RecordingRtcEventHandler::onUserMuteAudio(u, m);
    }
    std::vector<std::string> authored;
    // Not passed on, so these updates appear only in authored. One entry reads, for example,
    // "webrtc.callback u-2 role=presenter 0 u-1": queue, user, key and value, self flag, author.
    void onUserInfoUpdatedBy(std::string u, std::string k, std::string v, bool self, std::string author) override
    {
        auto* q = zuv::platform::SerialQueue::current();
        authored.push_back((q ? q->name() : "none") + " " + u + " " + k + "=" + v + " " + (self ? "1 " : "0 ") +
                           author);
    }
};

// A device manager with scripted devices and no audio module.
class ScriptedAdm : public zuv::rtc::base::ZuvAdmManager {
public:
    // The base gets no audio module; the overrides below answer from the lists and flags a test
    // sets.
    ScriptedAdm() : ZuvAdmManager(nullptr) {}
    std::vector<std::string> recording, playout;
    bool micMuted = false;
    std::vector<std::string> calls;
    int GetRecordingDevicesInfo(std::vector<zuv::rtc::base::AudioDeviceInfo>* list) override
    {
        return fill(list, recording);
    }
    int GetPlayoutDevicesInfo(std::vector<zuv::rtc::base::AudioDeviceInfo>* list) override
    {
        return fill(list, playout);
    }
    int MicrophoneMute(bool* m) override { return *m = micMuted, 0; }
    int SetMicrophoneMute(bool m) override
    {
        // Only the request is noted. micMuted keeps its value, so MicrophoneMute goes on answering
        // what the test scripted.
        return calls.push_back(std::string("SetMicrophoneMute ") + (m ? "1" : "0")), 0;
    }
    int SetSpeakerUseSilentData(bool u) override
    {
        return calls.push_back(std::string("SetSpeakerUseSilentData ") + (u ? "1" : "0")), 0;
    }

private:
    // The index is the position in the list and the guid is the name behind "id-": the third name,
    // "m3", becomes index 2 with guid "id-m3". Names too long for the fixed fields are cut by
    // snprintf.
    static int fill(std::vector<zuv::rtc::base::AudioDeviceInfo>* list, const std::vector<std::string>& names)
    {
        list->clear();
        for (size_t i = 0; i < names.size(); ++i) {
            zuv::rtc::base::AudioDeviceInfo d;
            d.index = static_cast<int>(i);
            std::snprintf(d.name, sizeof d.name, "%s", names[i].c_str());
            std::snprintf(d.guid, sizeof d.guid, "id-%s", names[i].c_str());
            list->push_back(d);
        }
        return 0;
    }
};

class AdapterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cls = std::make_shared<FakeEngineClass>();
        // What an earlier test left in the shared manager goes first. The class must be set before
        // initialize, which makes the first engine through it, so a test starts with one engine
        // already made.
        manager()->releaseEngine();
        manager()->setMainCanvas(nullptr);
        manager()->setEngineClass(cls);
        adapter = std::make_unique<ZuvrtcEngineAdapter>();
        adapter->setAdmManager(&adm);
        adapter->setEvent(&handler);
        adapter->initialize({});
        engine = cls->last;
    }
    void TearDown() override
    {
        // Drained while the adapter still exists, so work that was posted on its behalf has run
        // before it is destroyed.
        drain();
        adapter.reset();
        manager()->releaseEngine();
        manager()->setEngineClass(nullptr);
    }
    static ZUVRTCEngineManager* manager() { return ZUVRTCEngineManager::shareInstance(); }
    // Lets posted engine work and the (possibly twice-posted) relays run.
    static void drain()
    {
        // postSync returns after its empty task has run, and the queue is serial, so everything
        // posted earlier has run too. The callback queue gets several rounds because a relay may
        // post itself again behind the first round. The whole pair is repeated for engine work
        // that such a callback posts in turn.
        ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([] {});
        for (int i = 0; i < 3; ++i) manager()->callbackQueue().postSync([] {});
        ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([] {});
        for (int i = 0; i < 3; ++i) manager()->callbackQueue().postSync([] {});
    }
    std::vector<std::string> events()
    {
        drain();
        return handler.events();
    }
    std::vector<std::string> calls()
    {
        drain();
        // Reads the engine member, not cls->last. A test that makes a new engine must assign it
        // here before it uses this helper.
        return engine->calls();
    }

    std::shared_ptr<FakeEngineClass> cls;
    std::shared_ptr<FakeEngine> engine;
    // Device manager and handler are declared before the adapter, which holds their addresses, so
    // they are destroyed after it.
    ScriptedAdm adm;
    QueueNotingHandler handler;
    std::unique_ptr<ZuvrtcEngineAdapter> adapter;
};

TEST_F(AdapterTest, InitializeMakesTheChosenEngineAndJoinMakesOneOnlyWhenNoneIsLeft)
{
    // The answer is -1 although an engine is made, so the count of engines is what shows the
    // effect. It is 2 because SetUp made the first.
    EXPECT_EQ(adapter->initialize({.isSinglePc = true}), -1);
    EXPECT_EQ(cls->made, 2);
    EXPECT_TRUE(cls->last->isSinglePC());
    // The engine reports its events to the adapter itself, which then relays them.
    EXPECT_EQ(cls->last->adapter, static_cast<ZUVSDK::IRtcSDKEventHandler*>(adapter.get()));

    ZUVSDK::JoinParams params{.nickName = "Ann"};
    adapter->joinChannel("tok", params);
    EXPECT_EQ(cls->made, 2);  // an engine exists: no new one
    EXPECT_EQ(cls->last->calls(), std::vector<std::string>{"join tok Ann"});

    manager()->releaseEngine();
    // A null token reaches the engine as empty text, which leaves two spaces in "join  Ann".
    adapter->joinChannel(nullptr, params);
    EXPECT_EQ(cls->made, 3);
    EXPECT_TRUE(cls->last->isSinglePC());  // the kind chosen last
    EXPECT_EQ(cls->last->calls(), std::vector<std::string>{"join  Ann"});
}

// A join again after a leave makes a new engine; the camera and microphone asked for open before
// it reach that engine, which starts with both off. With nothing asked, the engine is left as made.
TEST_F(AdapterTest, AJoinAgainGivesTheNewEngineTheCameraAndMicrophoneAskedFor)
{
    ZUVSDK::JoinParams params{.nickName = "Ann"};
    manager()->releaseEngine();
    adapter->joinChannel("t", params);
    // Nothing was asked since the last initialize, so the join is the only call.
    EXPECT_EQ(cls->last->calls(), std::vector<std::string>{"join t Ann"});

    // The wishes are stated as enabling and reach the engine as muting, so true arrives as 0 and
    // false as 1. Both are set in each case, because they last from one join to the next.
    struct Case {
        bool video, audio;
        std::vector<std::string> expected;
    } cases[] = {
        {true, true, {"setShouldMuteVideo 0", "setShouldMuteAudio 0", "join t Ann"}},
        {false, true, {"setShouldMuteVideo 1", "setShouldMuteAudio 0", "join t Ann"}},
        {true, false, {"setShouldMuteVideo 0", "setShouldMuteAudio 1", "join t Ann"}},
    };
    for (const Case& c : cases) {
        manager()->releaseEngine();
        adapter->enableLocalVideo(c.video);  // no engine to take it now
        adapter->enableLocalAudio(c.audio);
        adapter->joinChannel("t", params);
        EXPECT_EQ(cls->last->calls(), c.expected) << c.video << c.audio;
    }
}

// The link lost for good ends the engine; the join again that follows makes a new one, which gets the
// camera, microphone, HD mode and effects asked for, before and after the loss, in their last form. A new
// meeting's engine takes none of the last meeting's.
TEST_F(AdapterTest, AJoinAgainGivesTheNewEngineTheDevicesHdAndEffectsAskedFor)
{
    ZUVSDK::JoinParams params{.nickName = "Ann"};
    ZUVSDK::ZuvVideoEncoderConfiguration hd{.width = 1280, .height = 720};
    ZUVSDK::ZuvVideoEncoderConfiguration sd{.width = 848, .height = 480};
    // A case asks for settings while the engine lives, after it is gone, or both. In the last one
    // HD and beauty are asked for twice, and just the later form may reach the new engine: 848x480
    // gives "switchHDMode 0", and beauty off gives "switchBeautyMode 0".
    struct Case {
        const char* name;
        std::function<void()> beforeLoss, afterLoss;
        std::vector<std::string> expected;
    } cases[] = {
        {"nothing asked", [] {}, [] {}, {}},
        {"asked in the meeting",
         [&] {
             adapter->setVideoDevice("cam-2");
             adapter->setRecordingDevice("mic-2");
             adapter->setVideoEncoderConfiguration(hd);
             adapter->setBeautyEffectOptions(true);
             adapter->setReplaceEffectOptions(true, "/bg/beach.png");
         },
         [] {},
         {"setCameraDeviceId cam-2", "setMicDiviceId mic-2", "switchHDMode 1", "switchBeautyMode 1",
          "switchReplaceMode 1 /bg/beach.png"}},
        {"asked again by the join, with no engine to take them",
         [&] {
             adapter->setVideoEncoderConfiguration(hd);
             adapter->setBeautyEffectOptions(true);
         },
         [&] {
             adapter->setVideoEncoderConfiguration(sd);
             adapter->setBeautyEffectOptions(false);
             adapter->setReplaceEffectOptions(true, "/bg/room.png");
         },
         {"switchHDMode 0", "switchBeautyMode 0", "switchReplaceMode 1 /bg/room.png"}},
    };
    for (const Case& c : cases) {
        // The last meeting's wishes stay behind with it.
        adapter->setVideoDevice("old-cam");
        adapter->setRecordingDevice("old-mic");
        adapter->setReplaceEffectOptions(true, "/bg/old.png");
        // Ends the last meeting in the adapter's eyes, so the old camera, microphone and
        // background must not show up in any expected list.
        adapter->initialize({});
        drain();
        c.beforeLoss();
        // Drained while the engine is still there, so work posted before the loss goes to the old
        // engine and cannot land in the new one.
        drain();
        manager()->releaseEngine();
        c.afterLoss();
        drain();
        adapter->joinChannel("t", params);
        drain();
        // The devices are set before the join; the switches, posted ahead of the join's own work,
        // may run beside this fake's join, which does its work at once.
        std::vector<std::string> calls = cls->last->calls();
        const auto join = std::find(calls.begin(), calls.end(), "join t Ann");
        ASSERT_NE(join, calls.end()) << c.name;
        // rfind with position 0 tests for a prefix: from the join on, no recorded call may begin
        // with "set", as the two device calls do.
        for (auto it = join; it != calls.end(); ++it)
            EXPECT_EQ(it->rfind("set", 0), std::string::npos) << c.name << ": " << *it << " after the join";
        // The place of the join was checked above, so it is taken out and the remaining calls are
        // compared in their order.
        calls.erase(join);
        EXPECT_EQ(calls, c.expected) << c.name;
    }
}

TEST_F(AdapterTest, JoinFailuresMapToTheirReasons)
{
    // With a native type of 0 the description decides, whatever its case: "Room Is FULL" gives
    // reason 17. With a type given, the type counts: "Invalid token." with 3005 is reported as an
    // error and a failed join, while 3009 and 3006 give the lost connection, reason 2.
    struct Case {
        int code;
        const char* description;
        int nativeType;
        std::vector<std::string> expected;
    } cases[] = {
        {3000, "Room Is FULL", 0, {"onConnectionStateChanged(5,17)"}},
        {3000, "room is locked", 3008, {"onConnectionStateChanged(5,18)"}},
        {3000, "Conference server is not connected.", 0, {"onConnectionStateChanged(5,2)"}},
        {1, "refused", 0, {"onError(17,Join channel failed)", "onConnectionStateChanged(5,4)"}},
        // With the conference client's own type, a refusal is a failed join, not a lost connection.
        {3000, "Invalid token.", 3005, {"onError(17,Join channel failed)", "onConnectionStateChanged(5,4)"}},
        {3000, "login timed out", 3009, {"onConnectionStateChanged(5,2)"}},
        {3000, "Conference server is not connected.", 3006, {"onConnectionStateChanged(5,2)"}},
    };
    ZUVSDK::JoinParams params;
    for (const auto& c : cases) {
        // A new handler for each case starts with no events. The adapter holds its address, so the
        // fixture's handler is put back before this one goes out of scope.
        QueueNotingHandler h;
        adapter->setEvent(&h);
        adapter->joinChannel("t", params);
        engine->joinFailure({c.code, c.description, c.nativeType});
        drain();
        EXPECT_EQ(h.events(), c.expected) << c.description << " " << c.nativeType;
        adapter->setEvent(&handler);
    }
}

// A meeting started while an earlier join still waits: that join's failure, come late, does not fail
// the new meeting, whose own join still reports its failure.
TEST_F(AdapterTest, AReplacedEnginesJoinFailureReachesNoHandler)
{
    ZUVSDK::JoinParams params;
    adapter->joinChannel("old", params);
    // The shared pointer keeps the replaced engine alive, so it can still raise its late failure.
    auto old = engine;
    adapter->initialize({});
    // Without a second engine the silence checked below would prove nothing.
    ASSERT_NE(cls->last, old);
    old->joinFailure({1, "refused", 0});
    old->joinFailure({3000, "room is full", 0});
    EXPECT_TRUE(events().empty());

    adapter->joinChannel("new", params);
    cls->last->joinFailure({3000, "room is full", 0});
    EXPECT_EQ(events(), std::vector<std::string>{"onConnectionStateChanged(5,17)"});
}

TEST_F(AdapterTest, JoinSuccessCopiesTheRecordsOnTheCallbackQueue)
{
    zuv::rtc::ChannelInfo seen;
    zuv::rtc::UserInfo seenUser;
    std::string queue;
    // The records are copied inside the callback, together with the queue it runs on, because they
    // are looked at only after the engine's own objects may be gone.
    handler.onJoined = [&](const zuv::rtc::ChannelInfo& c, const zuv::rtc::UserInfo& u) {
        seen = c;
        seenUser = u;
        queue = zuv::platform::SerialQueue::current() ? zuv::platform::SerialQueue::current()->name() : "";
    };
    ZUVSDK::JoinParams params;
    // The engine's channel record below is not given this number, so finding it in the result
    // shows that the adapter added it.
    params.joinId = 7;
    adapter->joinChannel("t", params);

    ZUVRTCChannelInfo channel;
    channel.channelId = "c-1";
    // 2046 ASCII bytes then a two-byte character: cutting at 2047 would split it.
    channel.extension = std::string(2046, 'a') + "\xC3\xA9" + std::string(52, 'b');
    // The upper half holds 5 and the lower half 12. The handler's field is narrower and must keep
    // just the lower 32 bits, hence 12.
    channel.linkNum = (uint64_t{5} << 32) | 12;
    channel.iGroupId = -1;
    ZUVRTCUserInfo user;
    user.userId = "u-1";
    user.extension = std::string(2100, 'x');
    // Raised on a plain thread that belongs to no queue, so reaching the callback queue is the
    // adapter's doing. The join also ends all use of the local records by that thread.
    std::thread([&] { engine->joinSuccess(channel, user); }).join();

    ASSERT_EQ(events(), std::vector<std::string>{"onJoinChannelSuccess(c-1,u-1,0)"});
    EXPECT_EQ(queue, "webrtc.callback");
    // The field has room for 2047 bytes and the terminator. The two-byte character would take
    // bytes 2047 and 2048, so it is left out whole and 2046 remain.
    EXPECT_EQ(std::string(seen.extension), std::string(2046, 'a'));
    EXPECT_EQ(seen.linkNum, 12);
    EXPECT_EQ(seen.iGroupId, -1);
    EXPECT_EQ(seen.discussionBoardId, 1);
    EXPECT_EQ(seen.joinId, 7u);  // tells the join it answers from a later one
    // The user's field is smaller: of the 2100 bytes, 1535 and the terminator fit.
    EXPECT_EQ(std::strlen(seenUser.extension), 1535u);
    EXPECT_STREQ(seenUser.extraInfo, "");
}

TEST_F(AdapterTest, RelaysReachTheHandlerOnTheCallbackQueueInOrder)
{
    // The callback queue is held until everything is raised, so the layout's first task waits behind
    // what the engine raises after it.
    std::promise<void> release;
    // A shared future can be copied, so the lambda that holds it can be stored in the queue as a
    // copyable function.
    std::shared_future<void> released = release.get_future().share();
    manager()->callbackQueue().post([released] { released.wait(); });
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([&] {
        // All events are raised from one task on the engine queue, so the order they enter the
        // callback queue in is fixed.
        adapter->onJoinChannelSuccess({}, {}, 1234);  // direct, elapsed always 0
        adapter->onUserMuteAudio("u-2", true);
        // Posted twice: its first task sits third in the callback queue and, when it runs, posts
        // the real delivery behind everything already waiting. That is why it comes last below,
        // after events raised later.
        adapter->onFreeLayoutDataReceived("u-3", "{}");
        adapter->onChannelLocked(true);
        adapter->onUserMuteVideo(nullptr, "cam", false);
        adapter->onVirtualBackgroundSourceEnabled(false, 1);  // a background that could not start
    });
    // Must come before events(), whose drain waits on the callback queue and would never return
    // while that queue is held.
    release.set_value();
    auto e = events();
    EXPECT_EQ(e, (std::vector<std::string>{"onJoinChannelSuccess(,,0)", "onUserMuteAudio(u-2,1)",
                                           "onChannelLocked(1)", "onUserMuteVideo(,cam,0)",
                                           "onVirtualBackgroundSourceEnabled(0,1)", "onFreeLayoutDataReceived(u-3,{})"}));
    // Only the mute event notes its queue, so one entry is expected. The null user of the video
    // event became empty text.
    EXPECT_EQ(handler.queues, std::vector<std::string>{"webrtc.callback"});
}

TEST_F(AdapterTest, LocalTrackReportsNeedAllThreeTexts)
{
    // The folder is set before the logger is made, so the log file is opened below it.
    ZUVRTCManager::shareInstance()->setLogBaseFolder(QString::fromLocal8Bit(qgetenv("HOME")) + "/rtclog");
    ZUVRTCManager::shareInstance()->newLogger();
    adapter->onLocalTrackAvailable("u", nullptr, "d", 1, 6);
    adapter->onLocalTrackRemoved("u", "s", nullptr, 5, 1);
    // Empty text is accepted where null is not: of the three reports only this one reaches the
    // handler.
    adapter->onLocalTrackAvailable("u", "", "d", 1, 6);
    EXPECT_EQ(events(), std::vector<std::string>{"onLocalTrackAvailable(u,,d,1,6)"});
    // Flushed first, so the lines of the refused reports are in the file when it is read.
    ZUVRTCManager::shareInstance()->flushLog();
    QFile log(ZUVRTCManager::shareInstance()->logFolder() + "/webrtc.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains("streamid empty\n"));
    EXPECT_TRUE(text.contains("deviceid uid\n"));
}

TEST_F(AdapterTest, SilentRelaysAndAMissingHandlerReachNothing)
{
    // The engine raises these, but the adapter does not pass them on to its handler.
    adapter->onChannelInfoUpdate("x");
    adapter->onLocalVideoStats({});
    adapter->onRemoteAudioStats({});
    adapter->onFirstRemoteVideoFrame("u", "s", 1, 1, 0);
    adapter->onVideoDeviceStateChanged("d", "n", 1, 1);
    adapter->onMeetingIDUpdated(L"1");
    EXPECT_TRUE(events().empty());

    adapter->setEvent(nullptr);
    adapter->onError(1, "x");
    adapter->onUserJoined({}, 0);
    // Drained while there is no handler. If it were put back first, relays still waiting could
    // find it and the check would not test its absence.
    drain();
    adapter->setEvent(&handler);
    EXPECT_TRUE(events().empty());
}

TEST_F(AdapterTest, OnlyTheSdksInformationAndErrorLinesReachTheRtcLog)
{
    auto* m = ZUVRTCManager::shareInstance();
    m->setLogBaseFolder(QDir::homePath() + "/adapter-logs");
    m->newLogger();
    // Levels 3 and 5 are written while 4 is not, so the choice goes by single levels and is not a
    // threshold.
    for (int level = 1; level <= 5; ++level) {
        std::string line = "level " + std::to_string(level);
        adapter->outputLog(static_cast<ZUVSDK::LOG_LEVEL>(level), line);
    }
    m->flushLog();
    QFile file(m->logFolder() + "/webrtc.log");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole content is compared, so an extra line of any kind would fail the test too.
    EXPECT_EQ(file.readAll().toStdString(), "level 3\nlevel 5\n");
    m->removeLogger();
}

TEST_F(AdapterTest, PostedWorkFindsTheEngineAnewWhenItRuns)
{
    // Both tasks go to the same serial queue, so the engine is released before the work of
    // stopScreenCapture runs. That work must then find no engine, not use one remembered from when
    // it was posted. The test's own pointer keeps the old engine readable.
    ZUVRTCManager::shareInstance()->engineWorkingQueue().post([] { manager()->releaseEngine(); });
    adapter->stopScreenCapture();
    drain();
    EXPECT_TRUE(engine->calls().empty());

    // Without an engine the posted operations do nothing, except the three settings posts.
    // The working queue is held, so the setting reaches the engine made after it was posted.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ZUVRTCManager::shareInstance()->engineWorkingQueue().post([released] { released.wait(); });
    // No engine exists at this moment, so the mute is dropped. The beauty setting is posted all
    // the same, waits behind the held task and finds the engine that initialize makes meanwhile.
    adapter->muteLocalAudioStream(true);
    adapter->setBeautyEffectOptions(true);
    adapter->initialize({});
    release.set_value();
    auto fresh = cls->last;
    drain();
    EXPECT_EQ(fresh->calls(), std::vector<std::string>{"switchBeautyMode 1"});
}

TEST_F(AdapterTest, EncoderConfigurationSwitchesHdModeOnlyAt720)
{
    // The middle size is larger than 720 and still switches HD off, so the height must be equal to
    // 720 and not merely reach it.
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}, {848, 480}})
        adapter->setVideoEncoderConfiguration({.width = w, .height = h, .frameRate = 15});
    EXPECT_EQ(calls(), (std::vector<std::string>{"switchHDMode 1", "switchHDMode 0", "switchHDMode 0"}));
}

TEST_F(AdapterTest, MicrophoneMuteFollowsTheStreamMode)
{
    // Each expected pair starts with the mute flag, followed by the step that depends on the mode.
    // When muting, shared desktop audio decides ahead of the split mode. Without it a split engine
    // unpublishes or publishes the stream, while a mixed one only mutes or opens the audio inside
    // it.
    struct Case {
        bool split, sharing, mute;
        std::vector<std::string> expected;
        bool notify;
    } cases[] = {
        {true, true, true, {"setShouldMuteAudio 1", "muteAudioWhileSharingDesktopAudio"}, false},
        {true, false, true, {"setShouldMuteAudio 1", "unpublishLocalAudioStream"}, false},
        {true, false, false, {"setShouldMuteAudio 0", "publishLocalAudioStream"}, true},
        {false, true, true, {"setShouldMuteAudio 1", "muteAudioWhileSharingDesktopAudio"}, false},
        {false, false, true, {"setShouldMuteAudio 1", "muteMixedStreamAudio 1"}, false},
        {false, false, false, {"setShouldMuteAudio 0", "muteMixedStreamAudio 0"}, true},
    };
    for (const auto& c : cases) {
        adapter->initialize({});
        engine = cls->last;
        engine->split = c.split;
        engine->sharingDesktopAudio = c.sharing;
        // Set to the opposite of what is expected, so the check below passes only if the mute call
        // itself changed it.
        zuv::rtc::api::ZRTCCommonConfig::sharedInstance().enableHowlingNotify(!c.notify);
        adapter->muteLocalAudioStream(c.mute);
        EXPECT_EQ(calls(), c.expected) << c.split << c.sharing << c.mute;
        EXPECT_EQ(zuv::rtc::CommonConfig::GetInstance()->howling_notify_enabled(), c.notify);
    }
}

// The adapter's howling switches reach the detector of the capture processing: a feedback tone
// captured while they are on is reported to the configuration's observers, once per howl.
TEST_F(AdapterTest, HowlingSwitchesDriveTheCaptureDetector)
{
    struct Observer : zuv::rtc::api::ZRTCCommonConfigDelegate {
        std::atomic<int> notified{0};
        void onHowlingNotify() override { ++notified; }
    };
    auto observer = std::make_shared<Observer>();
    auto& config = zuv::rtc::api::ZRTCCommonConfig::sharedInstance();
    config.addObserver(observer);
    // The clock function reads this local by reference, so moving it forward moves the time the
    // native configuration sees. The function must be taken out again before the test returns.
    std::int64_t now = 100000;
    auto* native = zuv::rtc::CommonConfig::GetInstance();
    native->SetClockForTesting([&] { return now; });

    // One second of silence then two of a loud 2 kHz tone, captured at 48 kHz; the clock moves
    // past the notification spacing first.
    auto howl = [&] {
        now += 6000;
        // New for each run, so no detection state is carried from one howl to the next.
        zuv::rtc::audio::AudioProcessingImpl apm;  // the module's own configuration: detector type 1
        zuv::media::AudioFrame frame;
        // A frame is 480 samples, 10 ms at 48 kHz, so 300 frames make three seconds. The first 100
        // stay silent, because the loop condition is false for them from the start. The phase is
        // taken from f * 480 + i, so the tone runs on across frame borders without a jump.
        for (int f = 0; f < 300; ++f) {
            frame.samples.assign(480, 0);
            for (int i = 0; f >= 100 && i < 480; ++i)
                frame.samples[i] = static_cast<std::int16_t>(
                    12000 * std::sin(2 * std::numbers::pi * 2000 * (f * 480 + i) / 48000.0));
            apm.ProcessStream(frame);
        }
        drain();
        // Reads the count and sets it back to zero in one step, so each howl reports its own
        // notifications only.
        return observer->notified.exchange(0);
    };

    // The steps build on each other and their order matters. The microphone opened again gives 1
    // only because the detector was switched on in the first step and is still on.
    struct Step {
        const char* what;
        std::function<void()> act;
        int notified;
    } steps[] = {
        {"detector on", [&] { adapter->enableAudioHowingDetect(true); }, 1},
        {"microphone muted", [&] { adapter->muteLocalAudioStream(true); }, 0},
        {"microphone open again", [&] { adapter->muteLocalAudioStream(false); }, 1},
        {"notification off", [&] { adapter->enableAudioHowlingNotify(false); }, 0},
        {"notification on", [&] { adapter->enableAudioHowlingNotify(true); }, 1},
        {"detector off", [&] { adapter->enableAudioHowingDetect(false); }, 0},
    };
    for (const Step& step : steps) {
        step.act();
        drain();
        EXPECT_EQ(howl(), step.notified) << step.what;
    }
    config.removeObserver(observer);
    native->SetClockForTesting(nullptr);
}

TEST_F(AdapterTest, CameraAndRemoteVideoFollowTheStreamMode)
{
    // Makes the fake engine look as if it already publishes video, so opening the camera has
    // nothing left to do.
    engine->videoEntities = true;
    adapter->muteLocalVideoStream("x", false);  // already publishing: only a log line
    adapter->muteLocalVideoStream("x", true);
    adapter->muteRemoteVideoStream("u", "d", true);
    adapter->muteRemoteVideoStream("u", "d", false);
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"unpublishLocalVideoStream  0", "unsubscribe u d", "subscribe u d"}));

    adapter->initialize({});
    engine = cls->last;
    // In the mixed mode the camera is muted inside the stream, and a remote video is addressed by
    // its user alone. The split mode above subscribes and unsubscribes by user and device.
    engine->split = false;
    adapter->muteLocalVideoStream(nullptr, true);
    adapter->muteRemoteVideoStream("u", "d", true);
    adapter->muteRemoteVideoStream("u", "d", false);
    // This one unpublishes the named camera even in the mixed mode.
    adapter->stopExternalVideoCapture("cam-2");
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"muteMixedStreamVideo 1", "muteRemoteVideo u", "unmuteRemoteVideo u",
                                        "unpublishLocalVideoStream cam-2 0"}));
}

TEST_F(AdapterTest, ComputerSoundAndComputerAudio)
{
    // Ending the shared sound is followed by muting again because the engine says that the
    // microphone is muted.
    engine->muteAudio = true;
    adapter->enableShareComputerSound(false);  // the muted microphone is taken down again behind it
    EXPECT_EQ(calls(), (std::vector<std::string>{"endDesktopAudio", "setShouldMuteAudio 1",
                                                 "unpublishLocalAudioStream"}));

    // Goes to the device manager and not to the engine. Switching on raises no event; only
    // switching off reports a state change.
    adapter->enableComputerAudio(true);
    EXPECT_TRUE(events().empty());
    adapter->enableComputerAudio(false);
    EXPECT_EQ(events(), std::vector<std::string>{"onLoopbackCaptureStateChanged(0)"});
    EXPECT_EQ(adm.calls, (std::vector<std::string>{"SetSpeakerUseSilentData 0", "SetMicrophoneMute 0",
                                                   "SetSpeakerUseSilentData 1", "SetMicrophoneMute 1"}));
}

TEST_F(AdapterTest, DeviceListsMarkTheCurrentDevice)
{
    std::vector<zuv::rtc::adapter::CameraEntry> cameras{{"cam-A", "Front"}, {"cam-B", "Back"}};
    adapter->setCameraSource([&] { return cameras; });
    // Gives one digit for each listed camera, 1 for the selected one, with the given id as the
    // engine's current camera. An empty id marks the first camera, and the comparison minds case,
    // so "CAM-B" marks none.
    auto selected = [&](const std::string& current) {
        engine->camera = current;
        ZUVSDK::CameraList list;
        std::wstring now = L"unchanged";
        adapter->getVideoDevicesList(list, now);
        std::string marks;
        for (int i = 0; i < list.count(); ++i) marks += list.item(i)->isSelected() ? '1' : '0';
        return marks;
    };
    EXPECT_EQ(selected(""), "10");
    EXPECT_EQ(selected("cam-B"), "01");
    EXPECT_EQ(selected("CAM-B"), "00");

    adm.recording = {"m1", "m2", "m3"};
    // The current microphone is known by index: 2 marks the third entry, whose id is the guid made
    // by ScriptedAdm::fill.
    cls->micIndex = 2;
    ZUVSDK::MicList mics;
    std::wstring current;
    adapter->getRecordingDevicesList(mics, current);
    ASSERT_EQ(mics.count(), 3);
    EXPECT_FALSE(mics.item(0)->isSelected());
    EXPECT_TRUE(mics.item(2)->isSelected());
    EXPECT_EQ(std::wstring(mics.item(2)->getDeviceId()), L"id-m3");

    // Starts as false, so the true below must have been written by the call.
    bool muted = false;
    adm.recording.clear();
    adapter->getRecordingDeviceMute(&muted);
    EXPECT_TRUE(muted);  // no microphone counts as muted
}

TEST_F(AdapterTest, ChoosingTheMicrophoneArmsTheNoDataReportInAMeeting)
{
    // Outside a meeting only the device is set. The same call inside one is followed by
    // "reportNoData 1".
    adapter->setRecordingDevice("m1");
    engine->inMeeting = true;
    adapter->setRecordingDevice("m2");
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"setMicDiviceId m1-in-use", "setMicDiviceId m2-in-use", "reportNoData 1"}));
    // The result tells whether there was an engine to take the call: 1 with one, 0 after its
    // release.
    EXPECT_EQ(adapter->enableLocalAudio(false), 1);
    manager()->releaseEngine();
    EXPECT_EQ(adapter->enableLocalAudio(false), 0);
}

TEST_F(AdapterTest, QueriesAnswerFromACopyOfTheConferenceInformation)
{
    // The user "u-1" is listed twice and the first entry must win, giving "p-1" and not "p-dup".
    // onStage follows the permission of the user's role: presenter is allowed, so "u-2" is on
    // stage, while guest is not in the map and gives false.
    ConferenceInfo info;
    info.linkNum = 12;
    info.isLocked = false;
    info.confID = "conf-9";
    info.participants = {{"u-1", "p-1", "guest", "{\"a\":1}", "{}", "Ann", true},
                         {"u-1", "p-dup", "presenter", "", "", "Dup", false},
                         {"u-2", "p-2", "presenter", "", "", "Bob", false}};
    info.publishPermission = {{"presenter", true}};
    engine->info = info;

    struct Case {
        const char* user;
        const char* key;
        const char* expected;
    } users[] = {
        {"u-1", "participantID", "p-1"}, {"u-1", "role", "guest"},    {"u-1", "extra_info", "{\"a\":1}"},
        {"u-1", "extension", "{}"},      {"u-1", "onStage", "false"}, {"u-2", "onStage", "true"},
        {"u-1", "freeLayout", "true"},   {"u-1", "nickname", "Ann"},  {"u-1", "roomMode", "kept"},
        {"u-9", "role", "kept"},
    };
    for (const auto& c : users) {
        // Filled beforehand, so an unknown key or user can be seen to leave the caller's text
        // alone.
        std::string out = "kept";
        adapter->getUserInfo(c.user, c.key, out);
        EXPECT_EQ(out, c.expected) << c.user << " " << c.key;
    }
    struct ConfCase {
        const char* key;
        const char* expected;
    } conference[] = {
        {"linkNumber", "12"}, {"locked", "unlocked"}, {"confId", "conf-9"}, {"roomMode", "kept"}};
    for (const auto& c : conference) {
        std::string out = "kept";
        adapter->getConferenceInfo(c.key, out);
        EXPECT_EQ(out, c.expected) << c.key;
    }
    // Without an engine there is no copy to answer from, and the fixed answers differ: audio may
    // be published, the camera may not.
    manager()->releaseEngine();
    EXPECT_TRUE(adapter->isLocalAudioPublishAllowed());
    EXPECT_FALSE(adapter->isLocalCameraPublishAllowed());
    EXPECT_FALSE(adapter->isInCloudRecording());
    EXPECT_EQ(adapter->getCloudRecordingId(), "");
}

TEST_F(AdapterTest, ConferenceUpdatesNeedJson)
{
    // Both broken texts are dropped in the adapter, so only the third call is seen by the engine.
    adapter->updateConference("not json {");
    adapter->updateParticipant("u", "[1,");
    adapter->updateConference(R"({"lock":true})");
    auto c = calls();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].rfind("updateConference", 0), 0u);
}

TEST_F(AdapterTest, LiveStreamRequestCarriesTheBusinessTypeOnlyWhenGiven)
{
    ZUVSDK::ZUVLiveStreamInfo info{.appId = "app",
                                   .businessType = "",
                                   .userId = "u",
                                   .nickName = "n",
                                   .name = "live",
                                   .token = "t",
                                   .bannerId = "b"};
    // Sends the request again and parses what the engine received last. The recorded calls pile
    // up, so the newest is at the back. info is captured by reference, so a business type set
    // later goes into the next request.
    auto sent = [&] {
        adapter->startLiveStreaming(info);
        Json::Value v;
        Json::Reader().parse(calls().back().substr(std::strlen("startLiveStream ")), v);
        return v;
    };
    auto plain = sent();
    EXPECT_FALSE(plain.isMember("mox-biz-type"));
    EXPECT_EQ(plain["operation"].asString(), "start");
    EXPECT_EQ(plain["banner_id"].asString(), "b");
    info.businessType = "edu";
    EXPECT_EQ(sent()["mox-biz-type"].asString(), "edu");
    adapter->stopLiveStreaming();
    EXPECT_EQ(calls().back(), R"(stopLiveStream {"operation":"stop"})");
}

TEST_F(AdapterTest, ZoomTakesOnlyTheKnownScales)
{
    struct Canvas : zuv::rtc::engine::IMainVideoCanvas {
        std::vector<double> scales;
        void setScale(double s) override { scales.push_back(s); }
    } canvas;
    engine->canvas = &canvas;
    // 150 becomes 1.5 and 300 becomes 3.0. 75 is not a known scale and is ignored, while 0 is
    // known and passed on as 0.0.
    for (int zoom : {150, 75, 0, 300}) adapter->zoomSharedVideo(zoom);
    EXPECT_EQ(canvas.scales, (std::vector<double>{1.5, 0.0, 3.0}));
}

TEST_F(AdapterTest, AMainViewBecomesTheMainCanvasOfManagerAndEngine)
{
    struct Canvas : zuv::rtc::engine::IMainVideoCanvas {
        void setScale(double) override {}
    } first, second;
    zuv::rtc::engine::IMainVideoCanvas* next = &first;
    // The hook stands in for the real renderer and hands out whichever canvas next points to. It
    // writes only when the adapter asks for a main canvas, and the manager must still have none
    // after the view of kind 1.
    zuv::rtc::adapter::setVideoRenderHooks({[&](int, void*, zuv::rtc::engine::IMainVideoCanvas** main) {
                                                if (main) *main = next;
                                                return static_cast<ZUVSDK::IVideoRenderElement*>(nullptr);
                                            },
                                            {}});
    ZUVSDK::IVideoRenderElement* element = nullptr;
    adapter->createVideoRender(&element, 1, nullptr);
    EXPECT_EQ(manager()->mainCanvas(), nullptr);
    adapter->createVideoRender(&element, 2, nullptr);
    EXPECT_EQ(engine->canvas, &first);
    next = &second;
    adapter->createVideoRender(&element, 2, nullptr);
    EXPECT_EQ(manager()->mainCanvas(), &second);
    EXPECT_EQ(engine->canvas, &second);
    adapter->initialize({});
    EXPECT_EQ(cls->last->canvas, &second);  // every later engine gets it too
    // The hooks outlast the test and refer to its local variables, so they are cleared before
    // those go.
    zuv::rtc::adapter::setVideoRenderHooks({});
}

TEST_F(AdapterTest, SharingAndGroupOperationsReachTheirEngineCounterparts)
{
    adapter->startScreenCaptureByDisplayId(1, {});
    adapter->startScreenCaptureByScreenRect(7, {});
    adapter->sendMessage("hi", "others");
    EXPECT_EQ(calls(), (std::vector<std::string>{"publishScreen 1", "startWhiteboardStream 7",
                                                 "sendMessage others hi"}));
    adapter->delayGroup(5);
    // Wide text reaches the engine as UTF-8, so the character U+00E9 arrives as the two bytes C3
    // A9.
    adapter->spotlightVideo(true, L"u-\u00e9", L"s");
    // The engine's own answer is handed back. Without an engine the same call gives 0.
    EXPECT_EQ(adapter->startRecording(true, "u", "f", "t"), 7);
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"publishScreen 1", "startWhiteboardStream 7", "sendMessage others hi",
                                        "delayGroup 5", "setMainSpeakerCanvasActive 1 u-\xC3\xA9 s",
                                        "startRecording 1 u f t"}));
    manager()->releaseEngine();
    EXPECT_EQ(adapter->startRecording(true, "u", "f", "t"), 0);
    // Goes to the engine class and not to an engine, so it works after the release.
    adapter->resetRecording();
    EXPECT_EQ(cls->resets, 1);
}

TEST_F(AdapterTest, TheFactoryMakesTheRealAdapter)
{
    zuv::rtc::adapter::installRtcAdapter();
    auto made = RtcAdapterFactory::create();
    EXPECT_NE(dynamic_cast<ZuvrtcEngineAdapter*>(made.get()), nullptr);
    manager()->setEngineClass(nullptr);
    EXPECT_EQ(RtcAdapterFactory::create(), nullptr);  // nothing to drive without an engine library
    // The maker is shared by the process, so it is removed for whatever runs next.
    RtcAdapterFactory::setMaker({});
}

}  // namespace

// The calls come from the test's own thread, so the queue name in each entry shows that the
// adapter moved them to the callback queue. The second entry ends in a space because its author is
// empty.
TEST_F(AdapterTest, AttributeUpdatesCarryTheirAuthorToTheHandler)
{
    adapter->onUserInfoUpdatedBy("u-2", "role", "presenter", false, "u-1");
    adapter->onUserInfoUpdatedBy("u-2", "handL", "down", true, "");
    drain();
    EXPECT_EQ(handler.authored, (std::vector<std::string>{"webrtc.callback u-2 role=presenter 0 u-1",
                                                          "webrtc.callback u-2 handL=down 1 "}));

    // A handler that does not take the author still gets the update.
    RecordingRtcEventHandler plain;
    adapter->setEvent(&plain);
    adapter->onUserInfoUpdatedBy("u-3", "handL", "up", false, "u-1");
    drain();
    // The adapter holds the address of the local handler, so the fixture's one is put back while
    // both still exist.
    adapter->setEvent(&handler);
    EXPECT_EQ(plain.events(), std::vector<std::string>{"onUserInfoUpdate(u-3,handL,up,0)"});
}
