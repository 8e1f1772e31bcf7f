// The engine against a scripted conference client core that answers on its own thread: join in
// split and mixed mode, leave with hand-over, close for all, the leave time-out, the connection
// state table, remote streams with their mute table and share naming, relays and group commands.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <mutex>

#include "ManagedEngineClass.h"
#include "RecordingRtcEventHandler.h"
#include "ScriptedConferenceClient.h"
#include "platform/power/DisplayPower.h"
#include "platform/webrtc/MediaStream.h"
#include "rtc/recorder/Recorder.h"
#include "rtc/recorder/RecorderApi.h"
#include "rtc/recorder/VideoTmpFiles.h"
#include "rtc/sioclient/sio_message.h"
#include "rtcadapter/engine/ZuvRtcEngine.h"
#include "rtcadapter/engineapi/ZUVRTCEngineManager.h"
#include "rtcadapter/manager/ZUVRTCManager.h"

using namespace zuv::test;
using zuv::rtc::adapter::ZUVRTCManager;
using zuv::rtc::native::ZuvRtcEngine;
namespace conference = zuv::rtc::conference;
namespace base = zuv::rtc::base;

namespace {

std::shared_ptr<conference::Participant> participant(const std::string& pid, const std::string& uid,
                                                     const std::string& role = "audience")
{
    conference::ParticipantFields f;
    f.id = pid;
    f.user_id = uid;
    f.role = role;
    f.nickname = uid + "-nick";
    return std::make_shared<conference::Participant>(f);
}

std::shared_ptr<base::RemoteStream> remoteStream(const std::string& id, const std::string& origin, bool audio,
                                                 bool video,
                                                 base::VideoSourceInfo kind = base::VideoSourceInfo::kCamera)
{
    auto s = std::make_shared<base::RemoteStream>(id, origin);
    s->has_audio_ = audio;
    s->has_video_ = video;
    s->SetSource({audio ? base::AudioSourceInfo::kMic : base::AudioSourceInfo::kUnknown,
                  video ? kind : base::VideoSourceInfo::kUnknown});
    s->set_video_device_id("cam-" + id);
    return s;
}

bool has(const std::vector<std::string>& lines, const std::string& prefix)
{
    return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.rfind(prefix, 0) == 0; });
}

std::vector<std::string> only(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { makeEngine(); }
    void TearDown() override
    {
        settle();
        engine.reset();
        settle();
        // Every answer of the conference client was handled on the working queue.
        EXPECT_EQ(ZuvRtcEngine::offQueueCalls(), offQueueBefore);
    }

    void makeEngine()
    {
        core = std::make_shared<ScriptedConferenceClient>();
        engine = ZuvRtcEngine::make(false);
        engine->setEngineAdapter(&handler);
        engine->leaveTimeout = std::chrono::milliseconds(300);
        auto native = core;
        engine->setClientMaker(
            [native] { return zuv::rtc::api::ZRTCConferenceClient::initWithNativeClient(native, {}); });
    }

    std::shared_ptr<conference::ConferenceInfo> room(
        bool split, std::vector<std::shared_ptr<conference::Participant>> others = {})
    {
        auto info = std::make_shared<conference::ConferenceInfo>();
        conference::RoomSettings s;
        s.id = "room-1";
        s.conf_id = "conf-1";
        s.owner = "p-me";
        s.if_multi_cameras = split;
        s.discussion_status = "Started";
        s.roles = {R"({"role":"presenter","publish":{"audio":true,"video":true}})", R"({"role":"audience"})",
                   R"({"role":"guest","publish":{"audio":true,"video":false}})"};
        info->SetSettings(s);
        auto me = participant("p-me", "u-me", myRole);
        info->SetMyself(me);
        info->InsertParticipant(participant("p-me", "u-me", myRole));
        for (auto& p : others) info->InsertParticipant(p);
        return info;
    }

    // Lets the core's thread, "engine.working" and "webrtc.callback" run dry.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            core->queue.postSync([] {});
            ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([] {});
            zuv::rtc::engine::ZUVRTCEngineManager::shareInstance()->callbackQueue().postSync([] {});
        }
    }

    void join(bool split, std::vector<std::shared_ptr<conference::Participant>> others = {})
    {
        core->joinInfo = room(split, std::move(others));
        engine->joinWithToken(
            "tok-1", "Nick", [this](const auto& c, const auto& u) { channel = c, user = u; },
            [this](const auto& e) { failure = e; });
        settle();
    }

    std::string myRole = "presenter";
    const int offQueueBefore = ZuvRtcEngine::offQueueCalls();
    RecordingRtcEventHandler handler;
    std::shared_ptr<ScriptedConferenceClient> core;
    std::shared_ptr<ZuvRtcEngine> engine;
    zuv::rtc::engine::ZUVRTCChannelInfo channel;
    zuv::rtc::engine::ZUVRTCUserInfo user;
    std::optional<zuv::rtc::engine::RtcError> failure;
};

TEST_F(EngineTest, JoinSendsTheParticipantAndRecordsTheConference)
{
    join(false, {participant("p-2", "u-2")});
    EXPECT_EQ(core->calls().front(),
              "Join tok-1 {\n  \"deviceType\" : \"PC\",\n  \"nickname\" : \"Nick\"\n}");
    EXPECT_FALSE(failure);
    EXPECT_EQ(channel.channelId, "room-1");
    EXPECT_EQ(channel.conferenceId, "conf-1");
    EXPECT_EQ(channel.discussionStatus, 1u);  // "Started", any case
    EXPECT_EQ(user.userId, "u-me");
    EXPECT_FALSE(engine->isSplitStreamMode());
    EXPECT_TRUE(engine->hasConferenceInfo());
    // The own participant is not one of the others.
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([&] {
        ASSERT_EQ(engine->participants().size(), 1u);
        EXPECT_EQ(engine->participants()[0]->userId(), "u-2");
        EXPECT_EQ(engine->publishPermission(),
                  (std::map<std::string, bool>{{"presenter", true}, {"guest", false}}));
    });
    EXPECT_TRUE(handler.waitFor("onUserJoined"));
    EXPECT_EQ(engine->getClientRole("u-me"), 1);
    EXPECT_EQ(engine->getClientRole("u-2"), 2);
    EXPECT_EQ(engine->getClientRole("u-none"), 0);
}

// The workflow asks for the room again from its own threads, also while a join completes on the
// working queue, which writes the own participant (the ThreadSanitizer run sees any unlocked read).
TEST_F(EngineTest, TheRoomIsReadAgainFromAnyThreadWithTheOwnParticipant)
{
    std::atomic<bool> stop{false};
    std::thread workflow([&] {
        // Paced and bounded: each call is a task on the working queue the join waits behind.
        for (int i = 0; i < 300 && !stop; ++i) {
            engine->syncConferenceInfo();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    join(false);
    stop = true;
    workflow.join();
    settle();
    const auto before = only(core->calls(), "GetConferenceInfo").size();
    engine->syncConferenceInfo();
    settle();
    const auto asked = only(core->calls(), "GetConferenceInfo");
    ASSERT_EQ(asked.size(), before + 1);
    EXPECT_EQ(asked.back(), "GetConferenceInfo p-me");
}

// The user interface asks the recording queries and the workflow the room copy from their own
// threads while a join writes the own participant and a join again clears the roles' rights.
// The waits below are relaxed atomics, which order nothing: only the engine's lock may.
TEST_F(EngineTest, QueriesFromOtherThreadsReadTheOwnParticipantAndRightsUnderTheLock)
{
    auto waitFor = [](const std::atomic<int>& step, int value) {
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             step.load(std::memory_order_relaxed) != value && std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return step.load(std::memory_order_relaxed) == value;
    };
    auto info = room(false, {participant("p-2", "u-2")});
    info->InsertRecord(std::make_shared<conference::ConferenceRecord>("rec-mine", "p-me", "local"));
    info->InsertRecord(std::make_shared<conference::ConferenceRecord>("rec-other", "p-2", "local"));
    core->joinInfo = info;
    std::atomic<int> step{0};
    bool self = false, other = false;
    std::thread ui([&] {
        if (!waitFor(step, 1)) return;
        self = engine->isSelfLocalRecording();
        other = engine->isOtherLocalRecording();
        step.store(2, std::memory_order_relaxed);
    });
    // The answer is told between the two writes of the own participant.
    engine->joinWithToken(
        "tok-1", "Nick",
        [&](const auto&, const auto&) {
            step.store(1, std::memory_order_relaxed);
            waitFor(step, 2);
        },
        {});
    settle();
    ui.join();
    EXPECT_TRUE(self);
    EXPECT_TRUE(other);

    std::atomic<int> read{0};
    std::optional<zuv::rtc::engine::ConferenceInfo> copy;
    std::thread workflow([&] {
        copy = engine->conferenceInfo();
        read.fetch_add(1, std::memory_order_relaxed);
    });
    ZUVRTCManager::shareInstance()->engineWorkingQueue().post([&] {
        EXPECT_EQ(engine->publishPermission().size(), 2u);
        read.fetch_add(1, std::memory_order_relaxed);
    });
    ASSERT_TRUE(waitFor(read, 2));
    engine->joinWithToken("tok-1", "Nick", {}, {});
    settle();
    workflow.join();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->publishPermission, (std::map<std::string, bool>{{"presenter", true}, {"guest", false}}));
}

TEST_F(EngineTest, TheStageFollowsTheRolesPublishRight)
{
    join(false, {participant("p-2", "u-2", "presenter"), participant("p-3", "u-3", "guest"),
                 participant("p-4", "u-4", "audience"), participant("p-5", "u-5", "viewer")});
    EXPECT_TRUE(user.onStage);  // the own presenter
    // Both tracks allowed: on stage; one track, no publish entry or no entry at all: off stage.
    const std::map<std::string, bool> expected{{"u-2", true}, {"u-3", false}, {"u-4", false}, {"u-5", false}};
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([&] {
        ASSERT_EQ(engine->participants().size(), expected.size());
        for (const auto& p : engine->participants())
            EXPECT_EQ(engine->createUserInfo(*p).onStage, expected.at(p->userId())) << p->userId();
    });
}

TEST_F(EngineTest, SplitModeComesFromTheConference)
{
    join(true);
    EXPECT_TRUE(engine->isSplitStreamMode());
}

TEST_F(EngineTest, JoinFailureEndsTheEngineOnce)
{
    core->joinInfo = nullptr;
    engine->joinWithToken("tok-1", "Nick", {}, [this](const auto& e) { failure = e; });
    settle();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->description, "Conference server is not connected.");
    EXPECT_EQ(failure->code, 2101);
    EXPECT_EQ(failure->nativeType, 2101) << "the conference client's own type comes along";
    EXPECT_TRUE(engine->lifeEnded());
    EXPECT_EQ(engine->conferenceClient(), nullptr);
}

TEST_F(EngineTest, AJoinFailureWithoutATypeKeepsOnlyTheGenericCode)
{
    core->joinInfo = nullptr;
    core->joinFailsUntyped = true;
    engine->joinWithToken("tok-1", "Nick", {}, [this](const auto& e) { failure = e; });
    settle();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, 3000);
    EXPECT_EQ(failure->nativeType, 0) << "no type came along: the adapter reads the code alone";
    EXPECT_TRUE(engine->lifeEnded());
}

TEST_F(EngineTest, LeaveHandsThePresenterRoleOverFirst)
{
    join(false, {participant("p-2", "u-2")});
    core->holdControlAnswers = 1;  // the control is still unanswered when the user leaves
    engine->leaveTimeout = std::chrono::hours(1);
    engine->doParticipantControl("u-2", "setPresenter", "");
    settle();
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync(
        [&] { EXPECT_EQ(engine->nextHost(), "p-2"); });
    engine->leaveChannel(false);
    settle();
    const auto calls = core->calls();
    const auto controls = only(calls, "ParticipantControl");
    ASSERT_EQ(controls.size(), 2u);  // the control itself, then the hand-over before leaving
    EXPECT_NE(controls[1].find("\"id\" : \"p-2\""), std::string::npos);
    EXPECT_NE(controls[1].find("setPresenter"), std::string::npos);
    const auto handOver = std::find(calls.begin(), calls.end(), controls[1]);
    const auto leave = std::find(calls.begin(), calls.end(), "Leave");
    ASSERT_NE(leave, calls.end());
    EXPECT_LT(handOver, leave);
    EXPECT_EQ(only(handler.events(), "onLeaveChannel").size(), 1u);
    EXPECT_TRUE(engine->lifeEnded());
    EXPECT_TRUE(engine->nextHost().empty());
    core->releaseHeldAnswers();
}

TEST_F(EngineTest, CloseForAllSendsNoLeaveAndTheTimeOutEndsTheEngine)
{
    join(false);
    engine->leaveChannel(true);
    settle();
    EXPECT_TRUE(has(core->calls(), "CloseConference"));
    EXPECT_FALSE(has(core->calls(), "Leave"));
    EXPECT_FALSE(engine->lifeEnded());
    EXPECT_TRUE(handler.waitFor("onLeaveChannel", 60000));
    settle();
    EXPECT_TRUE(engine->lifeEnded());
    EXPECT_EQ(only(handler.events(), "onLeaveChannel").size(), 1u);
}

TEST_F(EngineTest, ALeaveWithoutAnswerEndsAfterTheTimeOut)
{
    join(false);
    core->answerLeave = false;
    engine->leaveChannel(false);
    EXPECT_TRUE(handler.waitFor("onLeaveChannel", 60000));
    settle();
    EXPECT_TRUE(engine->lifeEnded());
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    settle();
    EXPECT_EQ(only(handler.events(), "onLeaveChannel").size(), 1u);
}

TEST_F(EngineTest, ConnectionStateTable)
{
    using Event = std::function<void(conference::ConferenceClientObserver&)>;
    auto reconnecting = [](conference::ConferenceClientObserver& o) {
        o.OnServerReconnect(base::Exception(0, "reconnecting"));
    };
    auto relogin = [](std::string json) {
        return [json](conference::ConferenceClientObserver& o) { o.OnRelogin(json); };
    };
    auto lost = [](int code) {
        return [code](conference::ConferenceClientObserver& o) {
            o.OnServerDisconnected(base::Exception(code, "gone"));
        };
    };
    struct Case {
        const char* name;
        std::vector<Event> events;
        bool leaving;
        std::vector<std::string> reports;
        bool ended;
    } cases[] = {
        {"reconnecting", {reconnecting}, false, {"onConnectionStateChanged(4,2)"}, false},
        {"reconnecting while leaving", {reconnecting}, true, {}, false},
        {"relogin accepted",
         {reconnecting, relogin(R"({"id":"room-1"})")},
         false,
         {"onConnectionStateChanged(4,2)", "onConnectionStateChanged(4,1)"},
         false},
        {"relogin: client unknown",
         {reconnecting, relogin(R"({"code":200003,"reason":"client does not exist"})")},
         false,
         {"onConnectionStateChanged(4,2)", "onConnectionStateChanged(1,12)"},
         true},
        {"relogin accepted: the new ticket as a JSON string",
         {reconnecting, relogin(R"("eyJpZCI6IjEifQ==")")},
         false,
         {"onConnectionStateChanged(4,2)", "onConnectionStateChanged(4,1)"},
         false},
        // Only the unknown client ends it: the link's own end follows any other refusal.
        {"relogin with another code",
         {reconnecting, relogin(R"({"code":200003,"reason":"room is full"})")},
         false,
         {"onConnectionStateChanged(4,2)", "onConnectionStateChanged(4,1)"},
         false},
        {"relogin without reconnection", {relogin(R"({"id":"room-1"})")}, false, {}, false},
        {"lost while leaving, 10013", {lost(10013)}, true, {"onLeaveChannel()"}, true},
        {"lost, 10013", {lost(10013)}, false, {"onError(10013,gone)"}, true},
        {"lost while leaving, 11013", {lost(11013)}, true, {"onError(11013,gone)"}, true},
        {"lost, other", {lost(2101)}, false, {"onConnectionStateChanged(5,2)"}, true},
        {"lost while leaving, other", {lost(2101)}, true, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        handler.clear();
        makeEngine();
        join(false);
        handler.clear();
        if (c.leaving) {
            core->answerLeave = false;
            engine->leaveTimeout = std::chrono::hours(1);
            engine->leaveChannel(false);
            settle();
        }
        for (const auto& e : c.events) {
            core->fire(e);
            settle();
        }
        std::vector<std::string> reports;
        for (const auto& e : handler.events())
            if (e.rfind("onConnectionStateChanged", 0) == 0 || e.rfind("onError", 0) == 0 ||
                e.rfind("onLeaveChannel", 0) == 0)
                reports.push_back(e);
        EXPECT_EQ(reports, c.reports);
        EXPECT_EQ(engine->lifeEnded(), c.ended);
    }
}

// The reconnection is marked on the working queue: a relogin reported while its report still
// waits there is followed all the same.
TEST_F(EngineTest, AReloginReportedBeforeTheQueueTookTheReconnectionIsFollowed)
{
    join(false);
    handler.clear();
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    ZUVRTCManager::shareInstance()->engineWorkingQueue().post([opened] { opened.wait(); });
    core->fire([](auto& o) { o.OnServerReconnect(base::Exception(0, "reconnecting")); });
    core->fire([](auto& o) { o.OnRelogin(R"({"id":"room-1"})"); });
    gate.set_value();
    settle();
    EXPECT_EQ(only(handler.events(), "onConnectionStateChanged"),
              (std::vector<std::string>{"onConnectionStateChanged(4,2)", "onConnectionStateChanged(4,1)"}));
    EXPECT_FALSE(engine->isReconnecting());
}

// Every way the meeting ends for this engine (the user leaves, the host ends it or removes him,
// the link is lost for good, a rejoin is refused) stops a local recording before the engine and
// its streams go: the record service's own stop comes too late to reach the recorder, and the
// segment would stay open with no stop and no summary, read back as cut off.
TEST_F(EngineTest, EveryEndOfTheMeetingStopsTheLocalRecordingFirst)
{
    namespace RecorderApi = zuv::recorder::RecorderApi;
    using Event = std::function<void(conference::ConferenceClientObserver&)>;
    auto lost = [](int code) -> Event {
        return [code](conference::ConferenceClientObserver& o) { o.OnServerDisconnected(base::Exception(code, "gone")); };
    };
    const Event reconnecting = [](conference::ConferenceClientObserver& o) {
        o.OnServerReconnect(base::Exception(0, "reconnecting"));
    };
    const Event refused = [](conference::ConferenceClientObserver& o) {
        o.OnRelogin(R"({"code":200003,"reason":"client does not exist"})");
    };
    struct Case {
        const char* name;
        bool leave;
        std::vector<Event> events;
    } cases[] = {
        {"the user leaves", true, {}},
        {"the host ends it", false, {lost(10013)}},
        {"removed by the host", false, {lost(10011)}},
        {"the link is lost", false, {lost(2101)}},
        {"the rejoin is refused", false, {reconnecting, refused}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeEngine();
        join(false);
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const std::string folder = tmp.path().toStdString() + "/";
        ASSERT_EQ(engine->startRecording(false, "", folder,
                                         R"({"resolution_x":1280,"resolution_y":720,"layout":[{"stream_id":"s-cam",)"
                                         R"("nickname":"n","left":0,"top":0,"width":1,"height":1}]})"),
                  0);
        settle();
        ASSERT_TRUE(RecorderApi::IsRecording());
        if (c.leave) engine->leaveChannel(false);
        for (const Event& e : c.events) {
            core->fire(e);
            settle();
        }
        settle();
        ASSERT_TRUE(engine->lifeEnded());
        EXPECT_FALSE(RecorderApi::IsRecording()) << "the recording runs on without its engine";
        FILE* file = nullptr;
        std::vector<zuv::recorder::VideoSummary> summaries;
        ASSERT_EQ(zuv::recorder::OpenSummaryFile(&file, folder, false), 0);
        zuv::recorder::ReadSummaries(file, summaries);
        std::fclose(file);
        EXPECT_EQ(summaries.size(), 1u) << "the segment was not closed";
        ZuvRtcEngine::resetRecording();
    }
}

// A remote stream that cannot be subscribed again is told once, by kind and with its owner, after
// the last try: a camera's tile goes to the avatar, a share's view closes. One that comes back
// tells nothing.
TEST_F(EngineTest, ARemoteStreamThatCannotBeSubscribedAgainIsToldOnce)
{
    engine->publishRetryDelay = std::chrono::milliseconds(1);
    join(false, {participant("p-2", "u-2")});
    const auto told = [&] {
        std::vector<std::string> out;
        for (const auto& e : handler.events())
            if (has({e}, "onError") || has({e}, "onRemoteVideoStateChanged") || has({e}, "onRemoteScreenCast"))
                out.push_back(e);
        return out;
    };
    const auto settleUntil = [&](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < end) settle();
        settle();
    };
    const auto subscribes = [&](const std::string& id) { return only(core->calls(), "Subscribe " + id).size(); };

    core->answerSessions = true;
    auto back = remoteStream("s-back", "p-2", true, true);
    core->fire([&](auto& o) { o.OnStreamAdded(back); });
    settle();
    handler.clear();
    engine->conferenceClientDidPcChannelError({}, "sub-1", "s-back", 3001);
    settleUntil([&] { return subscribes("s-back") == 2; });
    EXPECT_TRUE(only(told(), "onError").empty());
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync(
        [&] { EXPECT_EQ(engine->recoveriesInARow("s-back"), 0); });

    core->answerSessions = false;
    const struct {
        std::shared_ptr<base::RemoteStream> stream;
        std::vector<std::string> told;
    } cases[] = {
        {remoteStream("s-cam", "p-2", true, true),
         {"onRemoteVideoStateChanged(u-2,s-cam,cam-s-cam,4,0,0)", "onError(1811,u-2)"}},
        {remoteStream("s-mic", "p-2", true, false), {"onError(1810,u-2)"}},
        {remoteStream("s-share", "p-2", false, true, base::VideoSourceInfo::kScreenCast),
         {"onRemoteScreenCastStateChanged(SCREEN_CAST_u-2,s-share,0,7,0)", "onError(1812,u-2)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stream->Id());
        core->fire([&](auto& o) { o.OnStreamAdded(c.stream); });
        settle();
        handler.clear();
        // One error; each refused resubscribe counts as one more until the stream is given up.
        engine->conferenceClientDidPcChannelError({}, "sub-1", c.stream->Id(), 3001);
        settleUntil([&] { return told().size() >= c.told.size(); });
        EXPECT_EQ(told(), c.told);
        // The first subscribe, then one at each try.
        EXPECT_EQ(subscribes(c.stream->Id()), static_cast<std::size_t>(1 + ZuvRtcEngine::kPublishAttempts));
    }
}

// A single-stream recording of a remote user films his camera: in split mode his microphone is a
// stream of its own, announced before the camera, and following it would record no picture.
TEST_F(EngineTest, TheRecorderFollowsARemoteUsersCameraNotHisMicrophone)
{
    join(true, {participant("p-2", "u-2"), participant("p-3", "u-3")});
    const auto add = [&](std::shared_ptr<base::RemoteStream> s) { core->fire([&](auto& o) { o.OnStreamAdded(s); }); };
    add(remoteStream("s-mic", "p-2", true, false));
    add(remoteStream("s-cam", "p-2", false, true));
    add(remoteStream("s-share", "p-2", false, true, base::VideoSourceInfo::kScreenCast));
    add(remoteStream("s-mic-3", "p-3", true, false));
    settle();
    const struct {
        std::string user, stream;
    } cases[] = {{"u-2", "s-cam"}, {"SCREEN_CAST_u-2", "s-share"}, {"u-3", "s-mic-3"}, {"u-nobody", ""}};
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([&] {
        for (const auto& c : cases) EXPECT_EQ(engine->getStreamIdByRtcUid(c.user), c.stream) << c.user;
    });
}

// A single-stream recording whose owner is not known yet (mode 0 while the meeting has no host and
// nobody shares) still starts: the meeting already shows it running. Its picture is the stream the
// next switch names; no picture before the switch is the recording's, nor one of a participant who
// has no user id (a guest's), whom an empty owner must not match.
TEST_F(EngineTest, ASingleStreamRecordingWithoutItsUserStartsAndTakesTheNextSwitchsPicture)
{
    namespace RecorderApi = zuv::recorder::RecorderApi;
    join(true, {participant("p-2", "u-2"), participant("p-3", "")});
    core->fire([&](auto& o) { o.OnStreamAdded(remoteStream("s-cam", "p-2", false, true)); });
    core->fire([&](auto& o) { o.OnStreamAdded(remoteStream("s-guest", "p-3", false, true)); });
    settle();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::string folder = tmp.path().toStdString() + "/";
    ASSERT_EQ(engine->startRecording(true, "", folder, ""), 0);
    settle();
    ASSERT_TRUE(RecorderApi::IsRecording()) << "a start without its user recorded nothing";
    const auto followed = [&] {
        std::string id;
        ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([&] { id = engine->recordingStreamId(); });
        return id;
    };
    EXPECT_EQ(followed(), "");
    const std::uint8_t unit[] = {0, 0, 0, 1, 0x65, 0x88, 0x84, 0x00};
    const auto pictures = [&] {
        for (const char* id : {"s-cam", "s-guest"})
            zuv::recorder::Recorder::GetInstance()->AddEncodedFrame({unit, sizeof unit, true, 320, 240}, id);
    };
    pictures();
    EXPECT_EQ(engine->switchRecording("u-2"), 0);
    settle();
    EXPECT_EQ(followed(), "s-cam");
    pictures();
    EXPECT_EQ(engine->stopRecordind(), 0);
    FILE* file = nullptr;
    std::vector<zuv::recorder::VideoSummary> summaries;
    ASSERT_EQ(zuv::recorder::OpenSummaryFile(&file, folder, false), 0);
    EXPECT_EQ(zuv::recorder::ReadSummaries(file, summaries), 0);
    std::fclose(file);
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0].single, 1);
    EXPECT_EQ(summaries[0].frames, 1u) << "the switched-to picture, and only it";
    ZuvRtcEngine::resetRecording();
}

TEST_F(EngineTest, RemoteStreamsTheirMuteTableAndShareNaming)
{
    join(true, {participant("p-2", "u-2")});
    handler.clear();
    auto camera = remoteStream("s-cam", "p-2", true, true);
    auto share = remoteStream("s-share", "p-2", false, true, base::VideoSourceInfo::kScreenCast);
    core->fire([&](auto& o) { o.OnStreamAdded(camera); });
    core->fire([&](auto& o) { o.OnStreamAdded(share); });
    settle();
    EXPECT_TRUE(has(handler.events(), "onRemoteAudioStateChanged(u-2,s-cam,1,0,0)"));
    EXPECT_TRUE(has(handler.events(), "onRemoteVideoStateChanged(u-2,s-cam,cam-s-cam,1,0,0)"));
    EXPECT_TRUE(has(handler.events(), "onRemoteScreenCastStateChanged(SCREEN_CAST_u-2,s-share,1,0,0)"));

    handler.clear();
    camera->TriggerOnStreamMute(base::TrackKind::kVideo);
    camera->TriggerOnStreamUnmute(base::TrackKind::kVideo);
    share->TriggerOnStreamMute(base::TrackKind::kAudio);  // a share's audio mute says nothing
    share->TriggerOnStreamMute(base::TrackKind::kVideo);
    settle();
    EXPECT_EQ(handler.events(), (std::vector<std::string>{
                                    "onRemoteVideoStateChanged(u-2,s-cam,cam-s-cam,0,5,0)",
                                    "onUserMuteVideo(u-2,cam-s-cam,1)",
                                    "onRemoteVideoStateChanged(u-2,s-cam,cam-s-cam,2,6,0)",
                                    "onUserMuteVideo(u-2,cam-s-cam,0)",
                                    "onRemoteScreenCastStateChanged(u-2,cam-s-share,0,5,0)",
                                }));

    handler.clear();
    core->fire([&](auto& o) { o.OnStreamRemoved("s-share"); });
    settle();
    camera->TriggerOnStreamMute(base::TrackKind::kVideo);
    share->TriggerOnStreamMute(base::TrackKind::kVideo);  // removed: nothing
    settle();
    EXPECT_EQ(only(handler.events(), "onRemoteScreenCast"),
              (std::vector<std::string>{"onRemoteScreenCastStateChanged(SCREEN_CAST_u-2,s-share,0,7,0)"}));
}

// A remote video track that only records who draws it.
class SinkRecordingTrack final : public zuv::webrtc::VideoTrack {
public:
    std::vector<zuv::media::VideoSinkInterface*> sinks() const
    {
        std::lock_guard l(m_mutex);
        return m_sinks;
    }
    std::string id() const override { return "t-video"; }
    bool enabled() const override { return true; }
    bool setEnabled(bool) override { return true; }
    zuv::webrtc::TrackState state() const override { return zuv::webrtc::TrackState::Live; }
    bool remote() const override { return true; }
    void addOrUpdateSink(zuv::media::VideoSinkInterface* sink, const zuv::media::VideoSinkWants&) override
    {
        std::lock_guard l(m_mutex);
        if (std::find(m_sinks.begin(), m_sinks.end(), sink) == m_sinks.end()) m_sinks.push_back(sink);
    }
    void removeSink(zuv::media::VideoSinkInterface* sink) override
    {
        std::lock_guard l(m_mutex);
        std::erase(m_sinks, sink);
    }
    std::shared_ptr<zuv::webrtc::VideoSource> source() const override { return nullptr; }
    ContentHint contentHint() const override { return ContentHint::None; }
    void setContentHint(ContentHint) override {}

private:
    mutable std::mutex m_mutex;
    std::vector<zuv::media::VideoSinkInterface*> m_sinks;
};

class NoPictures : public zuv::media::VideoSinkInterface {
public:
    void onFrame(const zuv::media::VideoFrame&) override {}
};

class MainCanvas : public zuv::rtc::engine::IMainVideoCanvas {
public:
    std::shared_ptr<NoPictures> sink = std::make_shared<NoPictures>();
    void setScale(double) override {}
    std::shared_ptr<zuv::media::VideoSinkInterface> renderSink() const override { return sink; }
};

// A viewer's share view asks for the share as soon as it is announced, while its subscription is
// still on its way and the stream has no media; both the view and the main canvas it is shown on
// are drawn once the subscription answers (before, the view stayed black).
TEST_F(EngineTest, ViewsThatAskedForAShareBeforeItsSubscriptionAnsweredAreDrawnWhenItDoes)
{
    MainCanvas canvas;
    engine->setMainCanvas(&canvas);
    join(true, {participant("p-2", "u-2")});
    core->answerSessions = true;
    core->holdSessions = true;
    auto share = remoteStream("s-share", "p-2", false, true, base::VideoSourceInfo::kScreenCast);
    core->fire([&](auto& o) { o.OnStreamAdded(share); });
    settle();
    ASSERT_TRUE(has(core->calls(), "Subscribe s-share"));

    auto view = std::make_shared<NoPictures>();
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([&] {
        auto stream = engine->findVideoStream("SCREEN_CAST_u-2", "s-share");
        ASSERT_TRUE(stream);
        stream->setRenderView(view);
        stream->attach(view);  // no media yet: nothing to draw
    });
    engine->setMainSpeakerCanvasActive(true, "SCREEN_CAST_u-2", "s-share");
    settle();

    auto track = std::make_shared<SinkRecordingTrack>();
    auto media = zuv::webrtc::MediaStream::create("s-share");
    media->addTrack(std::static_pointer_cast<zuv::webrtc::VideoTrack>(track));
    share->MediaStream(media);
    EXPECT_TRUE(track->sinks().empty());
    core->releaseHeldSessions();
    settle();
    const auto drawn = track->sinks();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), view.get()), drawn.end()) << "the share view";
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), canvas.sink.get()), drawn.end()) << "the main canvas";
    // The canvas goes: its sink leaves the track before it may be freed, and lives until it has.
    const std::weak_ptr<NoPictures> gone = canvas.sink;
    engine->setMainCanvas(nullptr);
    canvas.sink.reset();
    settle();
    const auto left = track->sinks();
    EXPECT_EQ(std::find(left.begin(), left.end(), static_cast<zuv::media::VideoSinkInterface*>(gone.lock().get())),
              left.end());
    EXPECT_TRUE(gone.expired()) << "the main canvas's sink is still held";
    EXPECT_EQ(left.size(), 1u) << "only the share view draws it";
}

// The track calls an attached view by plain pointer: the view lives while it is attached, also
// when the canvas that made it has let go of it first (a tile freed on leaving the meeting).
TEST_F(EngineTest, AnAttachedViewLivesUntilItIsDetached)
{
    join(true, {participant("p-2", "u-2")});
    auto share = remoteStream("s-share", "p-2", false, true, base::VideoSourceInfo::kScreenCast);
    auto track = std::make_shared<SinkRecordingTrack>();
    auto media = zuv::webrtc::MediaStream::create("s-share");
    media->addTrack(std::static_pointer_cast<zuv::webrtc::VideoTrack>(track));
    share->MediaStream(media);
    core->fire([&](auto& o) { o.OnStreamAdded(share); });
    settle();

    auto view = std::make_shared<NoPictures>();
    const std::weak_ptr<NoPictures> weak = view;
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([&] {
        auto stream = engine->findVideoStream("SCREEN_CAST_u-2", "s-share");
        ASSERT_TRUE(stream);
        stream->attach(view);
    });
    ASSERT_EQ(track->sinks().size(), 1u);
    view.reset();
    EXPECT_FALSE(weak.expired()) << "the track still calls the view";
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([&] {
        auto stream = engine->findVideoStream("SCREEN_CAST_u-2", "s-share");
        ASSERT_TRUE(stream);
        if (auto kept = weak.lock()) stream->detach(kept);
    });
    EXPECT_TRUE(track->sinks().empty());
    EXPECT_TRUE(weak.expired());
}

// A camera subscribed while a recording runs (a late joiner, a student brought on stage) is filed
// under its stream id, the one the record layout names, not under its track's id; once it leaves
// its track is no longer named.
TEST_F(EngineTest, AStreamSubscribedWhileRecordingIsFiledUnderItsStreamId)
{
    namespace RecorderApi = zuv::recorder::RecorderApi;
    join(true, {participant("p-2", "u-2")});
    core->answerSessions = true;
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    EXPECT_EQ(engine->startRecording(false, "", tmp.path().toStdString() + "/",
                                     R"({"resolution_x":1280,"resolution_y":720,"layout":[{"stream_id":"s-cam",)"
                                     R"("nickname":"u-2-nick","left":0,"top":0,"width":1,"height":1}]})"),
              0);
    settle();
    ASSERT_TRUE(RecorderApi::IsRecording());

    auto cam = remoteStream("s-cam", "p-2", true, true);
    auto media = zuv::webrtc::MediaStream::create("s-cam");
    media->addTrack(std::static_pointer_cast<zuv::webrtc::VideoTrack>(std::make_shared<SinkRecordingTrack>()));
    cam->MediaStream(media);
    core->fire([&](auto& o) { o.OnStreamAdded(cam); });
    settle();
    ASSERT_TRUE(has(core->calls(), "Subscribe s-cam"));
    EXPECT_EQ(RecorderApi::VideoTrackName("t-video"), "s-cam");

    core->fire([&](auto& o) { o.OnStreamRemoved("s-cam"); });
    settle();
    EXPECT_EQ(RecorderApi::VideoTrackName("t-video"), "");
    EXPECT_EQ(engine->stopRecordind(), 0);
    ZuvRtcEngine::resetRecording();
}

// The start waits on the working queue while stop, pause and resume reach the recorder at once:
// one that comes before the start has run is kept for it, so the recording never runs on after
// the user ended or paused it, and the segment still closes with its summary for the transcoder.
TEST_F(EngineTest, AStopOrPauseBeforeTheQueuedStartHasRunIsKept)
{
    namespace RecorderApi = zuv::recorder::RecorderApi;
    enum Op { Stop, Pause, Resume, Start };
    struct Case {
        const char* name;
        std::vector<Op> whileQueued;
        bool recordingAfter;
        std::vector<std::size_t> pauses;  // of each segment once stopped
    } cases[] = {
        {"stop", {Stop}, false, {0}},
        {"pause", {Pause}, true, {1}},
        {"pause then resume", {Pause, Resume}, true, {0}},
        {"pause then stop", {Pause, Stop}, false, {0}},
        // Each queued start keeps its own stop: the second start opens a second segment.
        {"stop then start again", {Stop, Start}, true, {0, 0}},
        {"stop, start again and pause", {Stop, Start, Pause}, true, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const std::string folder = tmp.path().toStdString() + "/";
        std::promise<void> gate;
        std::shared_future<void> opened = gate.get_future().share();
        ZUVRTCManager::shareInstance()->engineWorkingQueue().post([opened] { opened.wait(); });
        auto start = [&] {
            return engine->startRecording(false, "", folder,
                                          R"({"resolution_x":1280,"resolution_y":720,"layout":[{"stream_id":"s-cam",)"
                                          R"("nickname":"n","left":0,"top":0,"width":1,"height":1}]})");
        };
        ASSERT_EQ(start(), 0);
        for (Op op : c.whileQueued)
            ASSERT_EQ(op == Stop    ? engine->stopRecordind()
                      : op == Pause ? engine->pauseRecord()
                      : op == Start ? start()
                                    : engine->resumeRecord(),
                      0);
        gate.set_value();
        settle();
        EXPECT_EQ(RecorderApi::IsRecording(), c.recordingAfter);
        EXPECT_EQ(engine->stopRecordind(), 0);
        FILE* file = nullptr;
        std::vector<zuv::recorder::VideoSummary> summaries;
        ASSERT_EQ(zuv::recorder::OpenSummaryFile(&file, folder, false), 0);
        EXPECT_EQ(zuv::recorder::ReadSummaries(file, summaries), 0);
        std::fclose(file);
        std::vector<std::size_t> pauses;
        for (const auto& s : summaries) pauses.push_back(s.pauses.size());
        EXPECT_EQ(pauses, c.pauses);
        ZuvRtcEngine::resetRecording();
    }
}

// A meeting's end resets the recorder at once while its last start may still wait on the working
// queue: the reset comes after that start, so the next folder's first segment is numbered 0 (the
// name its row and the transcoder look for), never 1 behind a segment of the last folder.
TEST_F(EngineTest, AResetAfterAQueuedStartLeavesTheNextFolderNumberedFromZero)
{
    namespace RecorderApi = zuv::recorder::RecorderApi;
    const std::string layout = R"({"resolution_x":1280,"resolution_y":720,"layout":[{"stream_id":"s-cam",)"
                               R"("nickname":"n","left":0,"top":0,"width":1,"height":1}]})";
    QTemporaryDir last, next;
    ASSERT_TRUE(last.isValid() && next.isValid());
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    ZUVRTCManager::shareInstance()->engineWorkingQueue().post([opened] { opened.wait(); });
    ASSERT_EQ(engine->startRecording(false, "", last.path().toStdString() + "/", layout), 0);
    engine->stopRecordingAtEnd();
    ZuvRtcEngine::resetRecording();
    gate.set_value();
    settle();
    ASSERT_EQ(engine->startRecording(false, "", next.path().toStdString() + "/", layout), 0);
    settle();
    EXPECT_TRUE(RecorderApi::IsRecording());
    EXPECT_EQ(engine->stopRecordind(), 0);
    EXPECT_TRUE(QFile::exists(next.filePath("video_layout_0.bin")));
    EXPECT_FALSE(QFile::exists(next.filePath("video_layout_1.bin")));
    ZuvRtcEngine::resetRecording();
    settle();
}

// Clearing takes every remote stream out in order, each told as its own removal would be.
TEST_F(EngineTest, ClearingTheRemoteStreamsRemovesEachInOrder)
{
    join(true, {participant("p-2", "u-2")});
    core->fire([&](auto& o) {
        o.OnStreamAdded(remoteStream("s-cam", "p-2", true, true));
        o.OnStreamAdded(remoteStream("s-share", "p-2", false, true, base::VideoSourceInfo::kScreenCast));
    });
    settle();
    handler.clear();
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([&] {
        ASSERT_NE(engine->findRemoteStreamEntity("s-share"), nullptr);
        EXPECT_EQ(engine->findRemoteStreamEntity("s-shar"), nullptr);
        engine->clearRemoteStreams();
        EXPECT_TRUE(engine->remoteEntities().empty());
        EXPECT_EQ(engine->findRemoteStreamEntity("s-share"), nullptr);
    });
    settle();
    EXPECT_EQ(handler.events(), (std::vector<std::string>{
                                    "onRemoteAudioStateChanged(u-2,s-cam,0,7,0)",
                                    "onUserMuteAudio(u-2,1)",
                                    "onRemoteVideoStateChanged(u-2,s-cam,cam-s-cam,0,7,0)",
                                    "onRemoteScreenCastStateChanged(SCREEN_CAST_u-2,s-share,0,7,0)",
                                }));
}

TEST_F(EngineTest, NetworkQualityReachesTheAdapterByUserIdInOrder)
{
    join(false, {participant("p-3", "u-3")});
    handler.clear();
    auto status = [](const char* pid, int value) {
        auto s = std::make_shared<conference::NetworkStatusInfo>();
        s->participant_id = pid;
        s->network_status = value;
        return s;
    };
    // The own participant, another, one the room does not know (no user id), as they came.
    core->fire([&](auto& o) { o.OnNetworkStatus({status("p-3", 4), status("p-me", 1), status("p-gone", 6)}); });
    settle();
    EXPECT_EQ(only(handler.events(), "onNetworkQuality"),
              (std::vector<std::string>{"onNetworkQuality(u-3,4,0)", "onNetworkQuality(u-me,1,0)",
                                        "onNetworkQuality(,6,0)"}));

    // Once the adapter is gone nothing more is told (it is let go on the queue that reads it).
    handler.clear();
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([&] { engine->setEngineAdapter(nullptr); });
    core->fire([&](auto& o) { o.OnNetworkStatus({status("p-3", 2)}); });
    settle();
    EXPECT_TRUE(only(handler.events(), "onNetworkQuality").empty());
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([&] { engine->setEngineAdapter(&handler); });
}

TEST_F(EngineTest, EveryStreamWaitingForItsParticipantIsRegistered)
{
    join(true);
    core->fire([&](auto& o) {
        o.OnStreamAdded(remoteStream("s-a", "p-3", true, false));
        o.OnStreamAdded(remoteStream("s-b", "p-3", true, true));
    });
    settle();
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync(
        [&] { EXPECT_EQ(engine->parkedStreams(), 2u); });
    core->fire([&](auto& o) { o.OnParticipantJoined(participant("p-3", "u-3")); });
    settle();
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([&] {
        EXPECT_EQ(engine->parkedStreams(), 0u);
        EXPECT_EQ(engine->remoteEntities().size(), 2u);
    });
}

// A share (or camera) that ended before its publisher was known would otherwise be shown, and the
// own share stopped, once he arrives.
TEST_F(EngineTest, AStreamRemovedWhileWaitingForItsParticipantIsNotRegisteredLater)
{
    join(true);
    core->fire([&](auto& o) {
        o.OnStreamAdded(remoteStream("s-a", "p-3", true, false));
        o.OnStreamAdded(remoteStream("s-b", "p-3", true, true));
        o.OnStreamRemoved("s-a");
    });
    settle();
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync(
        [&] { EXPECT_EQ(engine->parkedStreams(), 1u); });
    handler.clear();
    core->fire([&](auto& o) { o.OnParticipantJoined(participant("p-3", "u-3")); });
    settle();
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([&] {
        EXPECT_EQ(engine->parkedStreams(), 0u);
        ASSERT_EQ(engine->remoteEntities().size(), 1u);
        EXPECT_EQ(engine->remoteEntities()[0].stream->streamId(), "s-b");
    });
    for (const auto& e : handler.events()) EXPECT_EQ(e.find("s-a"), std::string::npos) << e;
}

TEST_F(EngineTest, SignalingRelays)
{
    auto gone = participant("p-3", "u-3");
    join(false, {participant("p-2", "u-2"), gone});
    core->fire([&](auto&) { gone->TriggerOnParticipantLeft(); });
    settle();
    handler.clear();
    core->fire([](auto& o) {
        o.OnMessageReceived("hello", "p-2", "me");
        o.OnMessageReceived("mine", "p-me", "others");       // own broadcast
        o.OnMessageReceived("who", "p-stranger", "others");  // unknown sender
        o.OnMessageReceived("asked", "p-3", "me");           // said before he left, given again
        o.OnFreeLayout(R"({"pid":"p-2","v":1})");
        o.OnFreeLayout(R"([1,2])");  // no author
        o.OnFreeLayout(R"({"pid":"p-stranger","v":2})");  // unknown author
        o.OnLink("l1");
    });
    settle();
    EXPECT_EQ(handler.events(), (std::vector<std::string>{
                                    "onSignalingMessage(hello,u-2,u-me)",
                                    "onSignalingMessage(asked,u-3,u-me)",
                                    R"(onFreeLayoutDataReceived(u-2,{"pid":"p-2","v":1}))",
                                    "onOtherSignaling(link,l1)",
                                }));

    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([&] {
        engine->sendMessage("others", "plain");
        engine->sendMessage("u-2", R"({"k":1})");
        engine->sendMessage("u-stranger", "x");
    });
    settle();
    const auto sends = only(core->calls(), "Send ");
    ASSERT_EQ(sends.size(), 3u);
    EXPECT_EQ(sends[0].rfind("Send to[] ", 0), 0u);
    EXPECT_EQ(sends[1].rfind("Send to[p-2] ", 0), 0u);
    EXPECT_NE(sends[1].find(R"("k" : 1)"), std::string::npos);  // the object, not its text
    EXPECT_EQ(sends[2].rfind("Send all ", 0), 0u);
}

// The board waits for the snapshot the full list names before it replays what it holds: a refused
// request must say that no file comes, or the late joiner's board stays empty.
TEST_F(EngineTest, ARefusedSnapshotIsReportedAsNoFile)
{
    join(false);
    handler.clear();
    engine->getBlackboardSnap("snap-1", "main-big-blackboard");
    settle();
    EXPECT_EQ(only(core->calls(), "GetBlackboardSnap"), std::vector<std::string>{"GetBlackboardSnap"});
    EXPECT_EQ(handler.events(), std::vector<std::string>{"onSnapFileReceived(,)"});
}

// A late joiner asks for the stored state right after sending what his board held: the request
// must not overtake those layouts, or the state comes back without them and his own board, reset
// for the replay, loses what he drew.
TEST_F(EngineTest, TheStoredStateIsAskedForAfterTheLayoutsSentBeforeIt)
{
    join(false);
    engine->sendFreeLayout(R"({"v":1})");
    engine->getFreeLayout();
    engine->sendFreeLayout(R"({"v":2})");
    settle();
    std::vector<std::string> order;
    for (const std::string& call : core->calls())
        if (call.rfind("SendFreeLayout", 0) == 0 || call.rfind("GetFreeLayouts", 0) == 0) order.push_back(call);
    EXPECT_EQ(order, (std::vector<std::string>{R"(SendFreeLayout {"v":1})", "GetFreeLayouts",
                                               R"(SendFreeLayout {"v":2})"}));
}

TEST_F(EngineTest, ALeavingUserSendsNoMoreLayouts)
{
    join(true);
    engine->sendFreeLayout(R"({"v":1})");
    settle();
    core->answerLeave = false;
    engine->leaveTimeout = std::chrono::hours(1);
    engine->leaveChannel(false);
    engine->sendFreeLayout(R"({"v":2})");
    settle();
    EXPECT_EQ(only(core->calls(), "SendFreeLayout"), std::vector<std::string>{R"(SendFreeLayout {"v":1})"});
}

TEST_F(EngineTest, TheRtcLogCarriesNeitherTokensNorMessageBodies)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto* manager = ZUVRTCManager::shareInstance();
    manager->setLogBaseFolder(folder.path());
    manager->newLogger();
    join(false, {participant("p-2", "u-2")});
    engine->startLiveStream(R"({"name":"Class","token":"tok-SECRET-1"})");
    engine->stopLiveStream("tok-SECRET-2");  // not even an object
    core->fire([](auto& o) { o.OnMessageReceived("in-SECRET", "p-2", "me"); });
    engine->sendFreeLayout(R"({"pid":"p-me","layout-SECRET":1})");
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync(
        [&] { engine->sendMessage("u-2", "out-SECRET"); });
    settle();
    manager->flushLog();
    QFile log(QDir(manager->logFolder()).filePath("webrtc.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    manager->removeLogger();
    manager->setLogBaseFolder({});
    EXPECT_TRUE(text.contains("[startLiveStream]")) << text.toStdString();
    EXPECT_TRUE(text.contains("<redacted>"));
    EXPECT_FALSE(text.contains("SECRET")) << text.toStdString();
}

TEST_F(EngineTest, GroupCommandBodiesAndRights)
{
    join(false, {participant("p-2", "u-2")});
    core->commandAnswers = {
        {"getGroup", "g"}, {"delayGroup", "d"}, {"joinGroup", "whatever"}, {"listParticipant", "l"}};
    handler.clear();
    engine->getGroup();
    engine->delayGroup(5);
    engine->joinGroup(7);
    engine->finishGroup();  // refused by the server
    engine->listParticipant(R"({"uids":["u-2",5,"u-none"]})");
    engine->listParticipant("[1]");
    engine->delayGroup(-1);
    settle();
    const auto commands = only(core->calls(), "SendCommonCommand");
    EXPECT_EQ(commands.size(), 5u);
    EXPECT_TRUE(has(commands, "SendCommonCommand getGroup "));
    EXPECT_EQ(only(commands, "SendCommonCommand getGroup")[0],
              "SendCommonCommand getGroup ");  // no body at all
    EXPECT_TRUE(has(commands, "SendCommonCommand delayGroup {\n  \"delay\" : 5\n}"));
    EXPECT_TRUE(
        has(commands, "SendCommonCommand listParticipant {\n  \"pids\" : \n  [\n    \"p-2\"\n  ]\n}"));
    const auto groupEvents = only(handler.events(), "onGroupDiscussionMessage");
    EXPECT_TRUE(has(groupEvents, "onGroupDiscussionMessage(getGroupSuccess,g)"));
    EXPECT_TRUE(has(groupEvents, "onGroupDiscussionMessage(joinGroupSuccess,7)"));
    EXPECT_TRUE(has(groupEvents, "onGroupDiscussionMessage(finishGroupFailed,refused)"));
    EXPECT_TRUE(has(groupEvents, "onGroupDiscussionMessage(delayGroupFailed,invalid argument)"));
    EXPECT_TRUE(has(handler.events(), "onReceiveListParticipantData("));

    // Managing the groups needs the presenter's role; calling the host in is for the members.
    myRole = "audience";
    makeEngine();
    join(false);
    handler.clear();
    engine->startGroup(R"({"groups":[]})");
    engine->getGroup();
    engine->inviteGroup("invited");
    settle();
    EXPECT_FALSE(has(core->calls(), "SendCommonCommand startGroup"));
    EXPECT_TRUE(has(core->calls(), "SendCommonCommand getGroup"));
    EXPECT_TRUE(has(core->calls(), "SendCommonCommand inviteGroup {\n  \"op\" : \"invited\"\n}"));
    EXPECT_TRUE(has(handler.events(), "onGroupDiscussionMessage(startGroupFailed,not allowed)"));
}

TEST_F(EngineTest, EndingTwiceReleasesOnceAndEmptiesTheRegistry)
{
    join(true, {participant("p-2", "u-2")});
    core->fire([&](auto& o) { o.OnStreamAdded(remoteStream("s-cam", "p-2", true, true)); });
    settle();
    engine->endEngine();
    engine->endEngine();
    settle();
    EXPECT_TRUE(engine->lifeEnded());
    EXPECT_EQ(only(core->calls(), "ClearEventQueueTask").size(), 1u);
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync(
        [&] { EXPECT_TRUE(engine->remoteEntities().empty()); });
    // Events after the end are dropped.
    handler.clear();
    core->fire([](auto& o) { o.OnServerDisconnected(base::Exception(2101, "gone")); });
    settle();
    EXPECT_TRUE(handler.events().empty());
}

// A local recording of the current engine into `folder`.
void recordInto(ZuvRtcEngine& engine, const QTemporaryDir& folder)
{
    ASSERT_EQ(engine.startRecording(false, "", folder.path().toStdString() + "/",
                                    R"({"resolution_x":1280,"resolution_y":720,"layout":[{"stream_id":"s-cam",)"
                                    R"("nickname":"n","left":0,"top":0,"width":1,"height":1}]})"),
              0);
}

// A new engine while the last one is still held (a join again within the leave's time-out, the
// last meeting still recording): the manager drops its only reference to the old engine at once,
// and the old one is ended all the same, its recording stopped and its conference client released.
TEST_F(EngineTest, AnEngineReplacedWhileHeldIsEndedThoughItsLastReferenceGoes)
{
    namespace RecorderApi = zuv::recorder::RecorderApi;
    auto* manager = zuv::rtc::engine::ZUVRTCEngineManager::shareInstance();
    auto engines = std::make_shared<ManagedEngineClass>();
    engines->make = [this] { return engine; };
    manager->setEngineClass(engines);
    manager->newEngine();
    ASSERT_EQ(manager->currentEngine(), engine);
    join(false);
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    recordInto(*engine, tmp);
    settle();
    ASSERT_TRUE(RecorderApi::IsRecording());

    const auto firstCore = core;
    std::weak_ptr<ZuvRtcEngine> first = engine;
    makeEngine();          // the manager holds the old engine alone now
    manager->newEngine();  // off the working queue, as the adapter's join does
    EXPECT_EQ(manager->currentEngine(), engine);
    settle();
    firstCore->queue.postSync([] {});
    EXPECT_TRUE(first.expired());
    EXPECT_FALSE(RecorderApi::IsRecording()) << "the replaced engine's recording runs on";
    EXPECT_EQ(only(firstCore->calls(), "ClearEventQueueTask").size(), 1u);
    manager->releaseEngine();
    manager->setEngineClass(nullptr);
    ZuvRtcEngine::resetRecording();
}

// Only an engine's first end stops the local recording: a late second end of the last meeting's
// engine leaves the next meeting's recording running.
TEST_F(EngineTest, OnlyTheFirstEndOfAnEngineStopsTheRecording)
{
    namespace RecorderApi = zuv::recorder::RecorderApi;
    join(false);
    QTemporaryDir last, next;
    ASSERT_TRUE(last.isValid() && next.isValid());
    recordInto(*engine, last);
    settle();
    engine->endEngine();
    settle();
    ASSERT_FALSE(RecorderApi::IsRecording());

    const auto ended = engine;
    const auto endedCore = core;
    makeEngine();
    join(false);
    recordInto(*engine, next);
    settle();
    ASSERT_TRUE(RecorderApi::IsRecording());
    ended->endEngine();
    settle();
    endedCore->queue.postSync([] {});
    EXPECT_TRUE(RecorderApi::IsRecording()) << "the last meeting's second end stopped this one's recording";
    EXPECT_EQ(engine->stopRecordind(), 0);
    ZuvRtcEngine::resetRecording();
}

TEST_F(EngineTest, SleepingScreensLeaveTheMeetingOnce)
{
    join(false);
    handler.clear();
    zuv::platform::DisplayPower::simulateScreensDidSleep();
    settle();
    EXPECT_EQ(only(handler.events(), "onError"), std::vector<std::string>{"onError(1832,)"});
    EXPECT_EQ(only(core->calls(), "Leave").size(), 1u);
    EXPECT_TRUE(engine->lifeEnded());
    zuv::platform::DisplayPower::simulateScreensDidSleep();  // the second sleep finds nothing to do
    settle();
    EXPECT_EQ(only(core->calls(), "Leave").size(), 1u);
}

TEST_F(EngineTest, StreamLookupComparesIdsExactly)
{
    join(true, {participant("p-2", "u-2"), participant("p-22", "u-22")});
    core->fire([&](auto& o) {
        o.OnStreamAdded(remoteStream("s-cam", "p-2", true, true));
        o.OnStreamAdded(remoteStream("s-share", "p-22", false, true, base::VideoSourceInfo::kScreenCast));
    });
    settle();
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([&] {
        EXPECT_EQ(engine->findVideoStream("SCREEN_CAST_u-2", "s-share"), nullptr);
        auto share = engine->findVideoStream("SCREEN_CAST_u-22", "s-share");
        ASSERT_TRUE(share);
        EXPECT_TRUE(share->isScreenCast());
        auto camera = engine->findVideoStream("u-2", "cam-s-cam");
        ASSERT_TRUE(camera);
        EXPECT_EQ(camera->streamId(), "s-cam");
        EXPECT_EQ(engine->findVideoStream("u-2", "cam-other"), nullptr);
        EXPECT_EQ(engine->findVideoStream("u-22", "cam-s-cam"), nullptr);
    });
}

// A tile that grows or shrinks asks the server for that camera's size: 640x480 or 160x120, for
// the subscription of the stream the views show; the own user and a share are never switched.
TEST_F(EngineTest, ResolutionSwitchesAskForTheSubscriptionOfTheShownStream)
{
    join(true, {participant("p-2", "u-2")});
    core->answerSessions = true;
    core->fire([&](auto& o) {
        o.OnStreamAdded(remoteStream("s-a", "p-2", true, true));
        o.OnStreamAdded(remoteStream("s-b", "p-2", false, true));
        o.OnStreamAdded(remoteStream("s-share", "p-2", false, true, base::VideoSourceInfo::kScreenCast));
    });
    settle();
    // A second camera waits for a view to ask for it.
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync(
        [&] { engine->subscribeRemoteVideoStream("u-2", "cam-s-b"); });
    settle();
    auto subOf = [&](const std::string& stream) {
        const auto lines = only(core->calls(), "Subscribe " + stream + " ");
        return lines.empty() ? std::string("?") : lines.front().substr(lines.front().rfind(' ') + 1);
    };
    const struct {
        std::string user, device;
        bool high;
        std::vector<std::string> asked;
    } cases[] = {
        {"u-2", "cam-s-b", false, {"UpdateSubscribeInfo " + subOf("s-b") + " s-b 160x120"}},
        {"u-2", "cam-s-a", true, {"UpdateSubscribeInfo " + subOf("s-a") + " s-a 640x480"}},
        {"u-2", "cam-none", true, {}},
        {"u-me", "", false, {}},
        {"SCREEN_CAST_u-2", "s-share", false, {}},
    };
    for (const auto& c : cases) {
        const auto before = only(core->calls(), "UpdateSubscribeInfo").size();
        engine->switchStreamResolution(c.user, c.device, c.high);
        settle();
        const auto asked = only(core->calls(), "UpdateSubscribeInfo");
        EXPECT_EQ(std::vector<std::string>(asked.begin() + long(before), asked.end()), c.asked)
            << c.user << " " << c.device;
    }
}

// In mixed mode a user has one stream; the view may name any device for it.
TEST_F(EngineTest, AMixedModeResolutionSwitchTakesTheUsersOneStream)
{
    join(false, {participant("p-2", "u-2")});
    core->answerSessions = true;
    core->fire([&](auto& o) { o.OnStreamAdded(remoteStream("s-mix", "p-2", true, true)); });
    settle();
    engine->switchStreamResolution("u-2", "", false);
    settle();
    const auto asked = only(core->calls(), "UpdateSubscribeInfo");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().substr(asked.front().find(" s-mix ")), " s-mix 160x120");
}

// The size a tile chose is asked for again of each later subscription of its stream: one still on
// its way when the tile chose, and one built anew after an error of its connection.
TEST_F(EngineTest, AResolutionChosenReachesTheStreamsLaterSubscriptions)
{
    join(true, {participant("p-2", "u-2")});
    core->answerSessions = true;
    core->holdSessions = true;
    core->fire([&](auto& o) { o.OnStreamAdded(remoteStream("s-a", "p-2", true, true)); });
    settle();
    engine->switchStreamResolution("u-2", "cam-s-a", false);
    settle();
    EXPECT_TRUE(only(core->calls(), "UpdateSubscribeInfo").empty());
    core->holdSessions = false;
    core->releaseHeldSessions();
    settle();
    EXPECT_EQ(only(core->calls(), "UpdateSubscribeInfo"), (std::vector<std::string>{"UpdateSubscribeInfo sub-1 s-a 160x120"}));
    engine->switchStreamResolution("u-2", "cam-s-a", true);
    settle();
    engine->conferenceClientDidPcChannelError({}, "sub-1", "s-a", 3001);
    settle();
    EXPECT_EQ(only(core->calls(), "UpdateSubscribeInfo"),
              (std::vector<std::string>{"UpdateSubscribeInfo sub-1 s-a 160x120", "UpdateSubscribeInfo sub-1 s-a 640x480",
                                        "UpdateSubscribeInfo sub-2 s-a 640x480"}));
}

// Joining a room that is being cast, recorded, locked and carries an extension tells each of them;
// a record's owner is named by its user id, empty when unknown.
TEST_F(EngineTest, TheJoinTellsTheRoomsCastRecordsLockAndExtension)
{
    auto info = room(true, {participant("p-2", "u-2")});
    auto settings = info->Settings();
    settings.in_livecast = true;
    settings.locked = true;
    settings.extension = R"({"topic":"maths"})";
    info->SetSettings(settings);
    info->InsertRecord(std::make_shared<conference::ConferenceRecord>("rec-l", "p-2", "local"));
    info->InsertRecord(std::make_shared<conference::ConferenceRecord>("rec-s", "p-gone", "server"));
    core->joinInfo = info;
    engine->joinWithToken("tok-1", "Nick", {}, {});
    settle();
    auto told = [&](const std::string& prefix) { return only(handler.events(), prefix); };
    EXPECT_EQ(told("onLiveStateChanged"), std::vector<std::string>{"onLiveStateChanged(1,0)"});
    EXPECT_EQ(told("onLocalRecordingStateChanged"),
              std::vector<std::string>{"onLocalRecordingStateChanged(u-2,rec-l,0,0)"});
    EXPECT_EQ(told("onCloudRecordingStateChanged"),
              std::vector<std::string>{"onCloudRecordingStateChanged(,rec-s,0,0)"});
    EXPECT_EQ(told("onChannelLocked"), std::vector<std::string>{"onChannelLocked(1)"});
    EXPECT_EQ(told("onChannelExtension").size(), 1u);
}

TEST_F(EngineTest, LiveChangesByTheirStatus)
{
    join(true);
    handler.clear();
    for (const char* status : {"ready", "end", "error", "paused"})
        core->fire([status](auto& o) { o.OnLiveChanged("src-1", "live-1", status, "because"); });
    settle();
    EXPECT_EQ(only(handler.events(), "onLiveStateChanged"),
              (std::vector<std::string>{"onLiveStateChanged(1,0)", "onLiveStateChanged(0,0)",
                                        "onLiveStateChanged(0,5)"}));
}

// Requests about a participant name it by its participant id; one the meeting does not know gets
// no update, while a control still goes out with an empty id and hands the presenter role to no one.
TEST_F(EngineTest, ParticipantRequestsNameTheParticipant)
{
    join(true, {participant("p-2", "u-2")});
    Json::Value fields(Json::objectValue);
    fields["id"] = "p-forged";
    fields["handL"] = "up";
    engine->updateParticipant("u-2", fields);
    engine->updateParticipant("u-none", "role", "guest");
    engine->doParticipantControl("u-2", "mute", "audio");
    engine->doParticipantControl("u-none", "setPresenter", "");
    settle();
    const auto updates = only(core->calls(), "UpdateParticipant");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_NE(updates[0].find(R"("id" : "p-2")"), std::string::npos) << updates[0];
    EXPECT_EQ(updates[0].find("p-forged"), std::string::npos);
    const auto controls = only(core->calls(), "ParticipantControl");
    ASSERT_EQ(controls.size(), 2u);
    for (const char* part : {R"("id" : "p-2")", R"("operation" : "mute")", R"("track" : "audio")"})
        EXPECT_NE(controls[0].find(part), std::string::npos) << part;
    EXPECT_NE(controls[1].find(R"("id" : "")"), std::string::npos) << controls[1];
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([&] { EXPECT_TRUE(engine->nextHost().empty()); });

    // Only the server's link limit, in any letter case, is told; other refusals are logged.
    for (const auto& [refusal, told] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"Hit LinkNum Limit", {"onError(1828,hit linknum limit)"}}, {"room is full", {}}}) {
        handler.clear();
        core->updateRefusal = refusal;
        engine->updateParticipant("u-2", Json::Value(Json::objectValue));
        settle();
        EXPECT_EQ(only(handler.events(), "onError"), told) << refusal;
    }
}

TEST_F(EngineTest, ParticipantsJoinAgainChangeAndLeave)
{
    auto p2 = participant("p-2", "u-2"), p4 = participant("p-4", "u-4");
    join(true, {p2});
    core->fire([&](auto& o) {
        o.OnParticipantJoined(p4);
        o.OnStreamAdded(remoteStream("s-cam", "p-2", true, true));
        o.OnStreamAdded(remoteStream("s-share", "p-2", false, true, base::VideoSourceInfo::kScreenCast));
    });
    settle();
    handler.clear();
    auto update = [&](std::vector<std::pair<std::string, std::string>> fields) {
        auto m = sio::object_message::create();
        for (auto& [k, v] : fields) m->get_map()[k] = sio::string_message::create(v);
        core->fire([&](auto&) { p2->TriggerOnParticipantUpdate(m); });
        settle();
    };
    update({{"nickname", "New"}});                       // nobody named: the local user's change
    update({{"updateBy", "p-other"}, {"handL", "up"}});  // another participant's change
    update({{"updateBy", "p-me"}, {"role", "guest"}});
    update({{"updateBy", "p-4"}, {"handL", "down"}});
    EXPECT_EQ(handler.events(), (std::vector<std::string>{
                                    "onUserInfoUpdate(u-2,nickname,New,1)",
                                    "onUserInfoUpdate(u-2,handL,up,0)",
                                    "onUserInfoUpdate(u-2,role,guest,1)",
                                    "onUserInfoUpdate(u-2,handL,down,0)",
                                }));
    // Each with its author's user id: none for the conference, a mark for a participant nobody knows.
    EXPECT_EQ(handler.authors(), (std::vector<std::string>{"", ZUVSDK::kUnknownAuthorId, "u-me", "u-4"}));
    core->fire([&](auto&) { p4->TriggerOnParticipantLeft(); });
    settle();

    handler.clear();
    core->fire([&](auto&) { p2->TriggerOnParticipantLeft(); });
    settle();
    const auto events = handler.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "onUserOffline(u-2,0)");
    EXPECT_TRUE(has(events, "onRemoteVideoStateChanged(u-2,s-cam,cam-s-cam,0,7,0)"));
    EXPECT_TRUE(has(events, "onRemoteScreenCastStateChanged(SCREEN_CAST_u-2,s-share,0,7,0)"));

    // The same user under a new participant id: the old entry is reported gone first.
    core->fire([&](auto& o) { o.OnParticipantJoined(participant("p-3", "u-3")); });
    settle();
    handler.clear();
    core->fire([&](auto& o) { o.OnParticipantJoined(participant("p-3b", "u-3")); });
    settle();
    EXPECT_EQ(handler.events(), (std::vector<std::string>{"onUserOffline(u-3,0)", "onUserJoined(u-3,0)"}));
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([&] {
        ASSERT_EQ(engine->participants().size(), 1u);
        EXPECT_EQ(engine->participants()[0]->participantId(), "p-3b");
    });
}

// The microphone may open while the host has not silenced everyone, or lets people speak up.
TEST_F(EngineTest, SilenceForAllKeepsTheMicrophoneClosedUnlessSpeakingUpIsAllowed)
{
    join(false);
    const struct {
        bool audioMuted, allowUnmuteBySelf, allowed;
    } rows[] = {{false, false, true}, {true, false, false}, {true, true, true}};
    for (const auto& row : rows) {
        conference::RoomSettings settings = core->joinInfo->Settings();
        settings.audio_muted = row.audioMuted;
        settings.allow_unmute_by_self = row.allowUnmuteBySelf;
        core->joinInfo->SetSettings(settings);
        EXPECT_EQ(engine->isLocalAudioPublishAllowed(), row.allowed) << row.audioMuted << row.allowUnmuteBySelf;
    }
}

// The room read again answers with a model of its own, which the client merges into the room it
// keeps current; the engine goes on reading that one, so what changes afterwards still counts.
TEST_F(EngineTest, TheRoomReadAgainLeavesTheEngineOnTheRoomKeptCurrent)
{
    join(false);
    core->roomAnswer = room(false);
    engine->syncConferenceInfo();
    settle();
    ASSERT_FALSE(only(core->calls(), "GetConferenceInfo").empty());
    conference::RoomSettings settings = core->joinInfo->Settings();
    settings.audio_muted = true;
    settings.allow_unmute_by_self = false;
    core->joinInfo->SetSettings(settings);
    EXPECT_FALSE(engine->isLocalAudioPublishAllowed()) << "the host's silence after the re-read was missed";
    core->joinInfo->InsertParticipant(participant("p-late", "u-late"));
    EXPECT_EQ(engine->getClientRole("u-late"), 2);
}

TEST_F(EngineTest, RefusedLiveRequestsAndHowlingAreTold)
{
    join(false);
    // The local level report comes when it will; what this test reads is the rest.
    const auto told = [&] {
        std::vector<std::string> out;
        for (const std::string& e : handler.events())
            if (e.rfind("onAudioVolumeIndication", 0) != 0) out.push_back(e);
        return out;
    };
    handler.clear();
    engine->startLiveStream(R"({"token":"secret"})");
    engine->stopLiveStream("{}");
    settle();
    EXPECT_EQ(told(), (std::vector<std::string>{"onLiveEvent(,1)", "onError(1815,not scripted)",
                                                          "onLiveEvent(,0)", "onError(1816,not scripted)"}));
    // A start refused since the live stream runs, or a stop since there is none: nothing to tell.
    const struct {
        bool start;
        const char* refusal;
        bool alreadyLive;
        std::vector<std::string> told;
    } refusals[] = {
        {true, "Stream Already Running", false, {}},
        {true, "busy", true, {}},
        {true, "Busy", false, {"onLiveEvent(,1)", "onError(1815,busy)"}},
        {false, "LIVE NOT EXIST", false, {}},
        {false, "Busy", true, {"onLiveEvent(,0)", "onError(1816,busy)"}},
    };
    for (const auto& row : refusals) {
        SCOPED_TRACE(row.refusal);
        core->liveRefusal = row.refusal;
        conference::RoomSettings settings = core->joinInfo->Settings();
        settings.in_livecast = row.alreadyLive;
        core->joinInfo->SetSettings(settings);
        handler.clear();
        if (row.start)
            engine->startLiveStream("{}");
        else
            engine->stopLiveStream("{}");
        settle();
        EXPECT_EQ(told(), row.told);
    }
    // Howling is told only while the microphone is meant to be open.
    for (const bool muted : {true, false}) {
        handler.clear();
        ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([&] { engine->setShouldMuteAudio(muted); });
        zuv::rtc::api::ZRTCCommonConfig::sharedInstance().notifyHowling();
        settle();
        EXPECT_EQ(has(handler.events(), "onWarning(1051,howling detect)"), !muted) << muted;
    }
}

TEST_F(EngineTest, AVideoOffRequestKeepsStreamsWithAudioAndTheMainStreamWanted)
{
    join(true, {participant("p-2", "u-2")});
    core->fire([&](auto& o) {
        o.OnStreamAdded(remoteStream("s-av", "p-2", true, true));
        o.OnStreamAdded(remoteStream("s-cam", "p-2", false, true));
    });
    settle();
    auto& queue = ZUVRTCManager::shareInstance()->engineWorkingQueue();
    auto muted = [&](const std::string& id) {
        bool m = false;
        queue.postSync([&] {
            for (const auto& r : engine->remoteEntities())
                if (r.stream->streamId() == id) m = r.shouldBeMuted;
        });
        return m;
    };
    queue.postSync([&] { engine->subscribeRemoteVideoStream("u-2", "cam-s-cam"); });
    engine->setMainSpeakerCanvasActive(true, "u-2", "cam-s-cam");
    settle();
    queue.postSync([&] {
        engine->unsubscribeRemoteVideoStream("u-2", "cam-s-av");
        engine->unsubscribeRemoteVideoStream("u-2", "cam-s-cam");
    });
    EXPECT_FALSE(muted("s-av"));   // its audio is still wanted
    EXPECT_FALSE(muted("s-cam"));  // on the main canvas
    engine->setMainSpeakerCanvasActive(true, "u-9", "");
    settle();
    queue.postSync([&] { engine->unsubscribeRemoteVideoStream("u-2", "cam-s-cam"); });
    EXPECT_TRUE(muted("s-cam"));
}

// A camera turned off while its subscription is on its way is not received when the answer comes;
// turned on again meanwhile, the answer is kept.
TEST_F(EngineTest, ACameraTurnedOffWhileItsSubscriptionIsOnItsWayIsNotReceived)
{
    join(true, {participant("p-2", "u-2")});
    core->fire([&](auto& o) { o.OnStreamAdded(remoteStream("s-cam", "p-2", false, true)); });
    settle();
    core->answerSessions = true;
    core->holdSessions = true;
    auto& queue = ZUVRTCManager::shareInstance()->engineWorkingQueue();
    const struct {
        const char* what;
        bool onAgain;
    } cases[] = {{"off before the answer", false}, {"off and on again before the answer", true}};
    for (const auto& c : cases) {
        queue.postSync([&] {
            engine->subscribeRemoteVideoStream("u-2", "cam-s-cam");
            engine->unsubscribeRemoteVideoStream("u-2", "cam-s-cam");
            if (c.onAgain) engine->subscribeRemoteVideoStream("u-2", "cam-s-cam");
        });
        const auto before = only(core->calls(), "UnSubscribe").size();
        handler.clear();
        core->releaseHeldSessions();
        settle();
        bool live = false;
        queue.postSync([&] {
            for (const auto& r : engine->remoteEntities())
                if (r.stream->streamId() == "s-cam") live = r.sub != nullptr;
        });
        EXPECT_EQ(live, c.onAgain) << c.what;
        EXPECT_EQ(has(handler.events(), "onRemoteVideoStateChanged(u-2,s-cam,cam-s-cam,2,0,0)"), c.onAgain) << c.what;
        // Off for good: the answered subscription is stopped at once.
        if (!c.onAgain) {
            EXPECT_EQ(only(core->calls(), "UnSubscribe").size(), before + 1) << c.what;
        }
        queue.postSync([&] { engine->unsubscribeRemoteVideoStream("u-2", "cam-s-cam"); });
        settle();
    }
}


// Mixed mode: a participant's video turned off by the views stays off in every subscription of
// theirs that comes later (the request is made once); turned on again, a rebuild keeps it on.
TEST_F(EngineTest, ARemoteVideoTurnedOffInMixedModeStaysOffInItsLaterSubscriptions)
{
    join(false, {participant("p-2", "u-2"), participant("p-3", "u-3")});
    core->answerSessions = true;
    auto& queue = ZUVRTCManager::shareInstance()->engineWorkingQueue();
    const auto mutes = [&](const std::string& id) { return only(core->calls(), "Mute " + id + " 2").size(); };
    const auto subscribed = [&](const std::string& id) {
        bool live = false;
        queue.postSync([&] {
            for (const auto& r : engine->remoteEntities())
                if (r.stream->streamId() == id) live = r.sub != nullptr;
        });
        return live;
    };
    const auto off = [&](const std::string& user, bool mute) {
        queue.postSync([&] { mute ? engine->muteRemoteVideoStream(user) : engine->unmuteRemoteVideoStream(user); });
    };
    const auto add = [&](std::shared_ptr<base::RemoteStream> s) { core->fire([&](auto& o) { o.OnStreamAdded(s); }); };

    // Asked while the subscription is on its way, and before the stream came at all.
    core->holdSessions = true;
    add(remoteStream("s-2", "p-2", true, true));
    settle();
    off("u-2", true);
    off("u-3", true);
    core->holdSessions = false;
    core->releaseHeldSessions();
    settle();
    add(remoteStream("s-3", "p-3", true, true));
    add(remoteStream("s-3-share", "p-3", false, true, base::VideoSourceInfo::kScreenCast));
    settle();
    ASSERT_TRUE(subscribed("s-2"));
    ASSERT_TRUE(subscribed("s-3"));
    EXPECT_EQ(mutes("s-2"), 1u);
    EXPECT_EQ(mutes("s-3"), 1u);
    EXPECT_EQ(mutes("s-3-share"), 0u);  // a share is not a camera

    // Rebuilt after an error of its connection: off again; turned on before, it stays on.
    off("u-3", false);
    const struct {
        const char* stream;
        std::size_t mutes;
    } rebuilds[] = {{"s-2", 2}, {"s-3", 1}};
    for (const auto& c : rebuilds) {
        const auto subscribes = only(core->calls(), std::string("Subscribe ") + c.stream).size();
        engine->conferenceClientDidPcChannelError({}, "sub-1", c.stream, 3001);
        settle();
        ASSERT_EQ(only(core->calls(), std::string("Subscribe ") + c.stream).size(), subscribes + 1) << c.stream;
        EXPECT_EQ(mutes(c.stream), c.mutes) << c.stream;
    }
    // Put on the main canvas, whose stream the mute never touches, the user is seen again.
    engine->setMainSpeakerCanvasActive(true, "u-2", "");
    settle();
    engine->conferenceClientDidPcChannelError({}, "sub-1", "s-2", 3001);
    settle();
    EXPECT_EQ(mutes("s-2"), 2u);
}

}  // namespace
