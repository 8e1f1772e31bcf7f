// The single-connection engine against the scripted conference client core: the publish queue
// (one request at a time, removals first, additions to the one publication, the rebuild), the
// subscription loop driven by hand-made ticks (start with one stream, batch additions, removals,
// per-device wants, the reset) and what refused requests leave; the recorder's stream choice.

#include <QTemporaryDir>

#include "LocalStreamFixture.h"
#include "platform/webrtc/MediaStream.h"
#include "rtc/recorder/RecorderApi.h"
#include "rtc/sdk/base/PeerConnectionDependencyFactory.h"

using namespace zuv::test;
using zuv::rtc::native::ZUVRTCEngineSPC;
namespace base = zuv::rtc::base;

namespace {

std::shared_ptr<base::RemoteStream> remoteStream(const std::string& id, bool audio, bool video,
                                                 base::VideoSourceInfo kind = base::VideoSourceInfo::kCamera)
{
    auto s = std::make_shared<base::RemoteStream>(id, "p-2");
    s->has_audio_ = audio;
    s->has_video_ = video;
    s->SetSource({audio ? base::AudioSourceInfo::kMic : base::AudioSourceInfo::kUnknown,
                  video ? kind : base::VideoSourceInfo::kUnknown});
    s->set_video_device_id("cam-" + id);
    return s;
}

class SpcEngineTest : public LocalStreamTest {
protected:
    SpcEngineTest() : LocalStreamTest(true) {}
    void SetUp() override
    {
        LocalStreamTest::SetUp();
        spc = std::dynamic_pointer_cast<ZUVRTCEngineSPC>(engine);
        core->publishRefusals = 0;
        core->answerSessions = true;
    }
    void TearDown() override
    {
        spc.reset();
        LocalStreamTest::TearDown();
    }
    void tick()
    {
        onQueue([&] { spc->p_checkSubscribe(); });
        settle();
    }
    // Split mode with the microphone and `cameras` cameras asked for, all in the publication.
    void publishMicrophoneAndCameras(const std::vector<std::string>& cameras,
                                     const std::vector<std::pair<std::string, std::string>>& others = {})
    {
        join(true, others);
        onQueue([&] {
            engine->setShouldMuteAudio(false);
            engine->publishLocalAudioStream();
            for (const auto& c : cameras) engine->publishLocalVideoStream(c);
        });
        ASSERT_TRUE(waitUntil([&] {
            return only(core->calls(), "AddPublishStream").size() == cameras.size() &&
                   !only(handler.events(), "onLocalAudioStateChanged(2,0)").empty() &&
                   only(handler.events(), "onLocalVideoStateChanged").size() == cameras.size();
        })) << ::testing::PrintToString(core->calls());
        settle();
    }
    std::vector<std::string> cameraIds()
    {
        std::vector<std::string> ids;
        onQueue([&] {
            for (const auto& v : engine->videoEntities()) ids.push_back(v.stream->streamId());
        });
        return ids;
    }
    void addRemote(std::vector<std::shared_ptr<base::RemoteStream>> streams)
    {
        core->fire([&](auto& o) {
            for (auto& s : streams) o.OnStreamAdded(s);
        });
        settle();
    }
    bool subscribing(const std::string& streamId)
    {
        bool on = false;
        onQueue([&] {
            for (const auto& r : engine->remoteEntities())
                if (r.stream->streamId() == streamId) on = r.isSubscribing;
        });
        return on;
    }

    // A window for the whiteboard's stream to capture, shown and exposed.
    bool showBoardWindow(QWindow& window)
    {
        window.resize(320, 240);
        window.show();
        return waitUntil([&] { return window.isExposed(); });
    }

    std::shared_ptr<ZUVRTCEngineSPC> spc;
};

TEST_F(SpcEngineTest, LocalStreamsGoIntoOnePublicationOneRequestAtATime)
{
    publishMicrophoneAndCameras({"", "cam-b"});
    const auto cams = cameraIds();
    ASSERT_EQ(cams.size(), 2u);
    const std::vector<std::string> sent = only(core->calls(), "Publish");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front(), "Publish " + micStreamId() + " pub-1");
    EXPECT_EQ(only(core->calls(), "AddPublishStream"),
              (std::vector<std::string>{"AddPublishStream pub-1 [" + cams[0] + "]",
                                        "AddPublishStream pub-1 [" + cams[1] + "]"}));
    EXPECT_EQ(core->singlePcRequests, 3);
    // Each stream is told once it is part of the publication; the first camera is "0".
    EXPECT_EQ(only(handler.events(), "onLocalAudioStateChanged"), std::vector<std::string>{"onLocalAudioStateChanged(2,0)"});
    EXPECT_EQ(only(handler.events(), "onLocalVideoStateChanged(0,2,0)").size(), 1u);
    EXPECT_EQ(only(handler.events(), "onLocalTrackAvailable").size(), 3u);
    onQueue([&] {
        EXPECT_FALSE(spc->SPCIsPublishing());
        ASSERT_TRUE(spc->SPCPublication());
        EXPECT_EQ(spc->SPCPublication()->publicationId(), "pub-1");
    });

    // Every camera out: the newest leaves in its own request, the others wait and leave together.
    handler.clear();
    onQueue([&] { engine->unpublishLocalVideoStream({}, false); });
    settle();
    EXPECT_EQ(only(core->calls(), "RemovePublishStream"),
              (std::vector<std::string>{"RemovePublishStream pub-1 [" + cams[1] + "]",
                                        "RemovePublishStream pub-1 [" + cams[0] + "]"}));
    EXPECT_EQ(only(handler.events(), "onLocalTrackRemoved").size(), 2u);
    EXPECT_TRUE(only(core->calls(), "UnPublish").empty());  // the one publication stays
}

TEST_F(SpcEngineTest, ACameraUnpublishedWhileItsAdditionIsOutstandingIsTakenOutAgain)
{
    publishMicrophoneAndCameras({});
    core->holdSessions = true;
    onQueue([&] { engine->publishLocalVideoStream({}); });
    ASSERT_TRUE(waitUntil([&] { return only(core->calls(), "AddPublishStream").size() == 1; }));
    const std::string cam = cameraIds().front();
    onQueue([&] { engine->unpublishLocalVideoStream({}, false); });
    settle();
    EXPECT_TRUE(only(core->calls(), "RemovePublishStream").empty());  // one request at a time
    core->holdSessions = false;
    core->releaseHeldSessions();
    settle();
    EXPECT_EQ(only(core->calls(), "RemovePublishStream"),
              std::vector<std::string>{"RemovePublishStream pub-1 [" + cam + "]"});
    EXPECT_TRUE(only(handler.events(), "onLocalVideoStateChanged(0,2,0)").empty());
}

TEST_F(SpcEngineTest, ARefusedAdditionIsAskedAgainAndThenGivenUpWithoutBlockingTheQueue)
{
    publishMicrophoneAndCameras({});
    // Three refusals: the camera is given up, told so, and the queue goes on with the share.
    core->sessionAnswers = {"refuse", "refuse", "refuse"};
    onQueue([&] { engine->publishLocalVideoStream({}); });
    ASSERT_TRUE(waitUntil([&] { return !only(core->calls(), "AddPublishStream").empty(); }));
    onQueue([&] { engine->publishScreen(0); });
    ASSERT_TRUE(waitFor("onLocalVideoStateChanged(0,3,3)"));
    ASSERT_TRUE(waitFor("onLocalScreenCastStateChanged(2,0)"));
    const auto adds = only(core->calls(), "AddPublishStream");
    ASSERT_EQ(adds.size(), std::size_t(ZuvRtcEngine::kPublishAttempts) + 1);
    for (int i = 0; i < ZuvRtcEngine::kPublishAttempts; ++i) EXPECT_NE(adds[std::size_t(i)].find("refused"), std::string::npos);
    EXPECT_EQ(adds.back().find("refused"), std::string::npos);
    EXPECT_TRUE(cameraIds().empty());
    onQueue([&] { EXPECT_FALSE(spc->SPCIsPublishing()); });
}

TEST_F(SpcEngineTest, ARebuildStartsAFreshPublicationWithShareAudioAndCamerasInThatOrder)
{
    publishMicrophoneAndCameras({""});
    onQueue([&] { engine->publishScreen(0); });
    ASSERT_TRUE(waitUntil([&] { return only(core->calls(), "AddPublishStream").size() == 2; }));
    std::string share;
    onQueue([&] { share = engine->localShareEntity().stream->streamId(); });
    const std::string mic = micStreamId(), cam = cameraIds().front();
    // An error of the one publication's connection rebuilds it.
    onQueue([&] { engine->conferenceClientDidPcChannelError(nullptr, "pub-1", mic, 0); });
    ASSERT_TRUE(waitUntil([&] { return only(core->calls(), "AddPublishStream pub-2").size() == 2; }));
    EXPECT_EQ(only(core->calls(), "UnPublish"), std::vector<std::string>{"UnPublish pub-1"});
    EXPECT_EQ(only(core->calls(), "Publish ").back(), "Publish " + share + " pub-2");
    EXPECT_EQ(only(core->calls(), "AddPublishStream pub-2"),
              (std::vector<std::string>{"AddPublishStream pub-2 [" + mic + "]", "AddPublishStream pub-2 [" + cam + "]"}));
    // The share was told started once, not again for the new publication.
    EXPECT_EQ(only(handler.events(), "onLocalScreenCastStateChanged(2,0)").size(), 1u);
}

TEST_F(SpcEngineTest, APausedShareIsMutedAgainInTheRebuiltPublication)
{
    publishMicrophoneAndCameras({});
    onQueue([&] { engine->publishScreen(0); });
    ASSERT_TRUE(waitFor("onLocalScreenCastStateChanged(2,0)"));
    std::string share;
    onQueue([&] { share = engine->localShareEntity().stream->streamId(); });
    engine->pausePublishScreen();
    ASSERT_TRUE(waitFor("onLocalScreenCastStateChanged(11,0)"));
    const std::string muted = "Mute " + share + " 2";
    ASSERT_EQ(only(core->calls(), muted).size(), 1u);
    onQueue([&] { engine->conferenceClientDidPcChannelError(nullptr, "pub-1", micStreamId(), 0); });
    ASSERT_TRUE(waitUntil([&] { return only(core->calls(), muted).size() == 2; }))
        << ::testing::PrintToString(core->calls());
    EXPECT_TRUE(only(core->calls(), "Unmute").empty());
    EXPECT_EQ(only(core->calls(), "Publish ").back(), "Publish " + share + " pub-2");
}

// The whiteboard's stream rides the one connection too: an error naming it rebuilds the publication
// for the other streams, whether or not the whiteboard itself may go on.
TEST_F(SpcEngineTest, AnErrorOfTheWhiteboardsConnectionRebuildsThePublicationForTheOthers)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display (run inside scripts/test-env)";
    QWindow window;
    ASSERT_TRUE(showBoardWindow(window));
    publishMicrophoneAndCameras({});
    const std::string mic = micStreamId();
    for (const int type : {3001, 0}) {
        SCOPED_TRACE(type);
        const std::size_t started = only(handler.events(), "onLiveStreamStateChanged(1,0)").size();
        onQueue([&] { engine->startWhiteboardStream(int(window.winId())); });
        ASSERT_TRUE(waitUntil([&] { return only(handler.events(), "onLiveStreamStateChanged(1,0)").size() > started; }));
        std::string board, publication;
        onQueue([&] {
            board = engine->whiteboardShareEntity().stream->streamId();
            publication = spc->SPCPublication()->publicationId();
        });
        const std::size_t micSent = only(core->calls(), "Publish " + mic).size();
        onQueue([&] { engine->conferenceClientDidPcChannelError(nullptr, publication, board, type); });
        EXPECT_TRUE(waitUntil([&] { return only(core->calls(), "UnPublish " + publication).size() == 1; }))
            << ::testing::PrintToString(core->calls());
        EXPECT_TRUE(waitUntil([&] { return only(core->calls(), "Publish " + mic).size() > micSent; }))
            << "the microphone is not published again";
        settle();
    }
}

TEST_F(SpcEngineTest, LostRightsTakeEverythingOutOfThePublication)
{
    publishMicrophoneAndCameras({""});
    const std::string mic = micStreamId(), cam = cameraIds().front();
    onQueue([&] { engine->stopAllpublishDuetoPermission(); });
    settle();
    // The removals still go out: nothing stays sent once the right is gone.
    EXPECT_EQ(only(core->calls(), "RemovePublishStream"),
              (std::vector<std::string>{"RemovePublishStream pub-1 [" + mic + "]",
                                        "RemovePublishStream pub-1 [" + cam + "]"}));
    EXPECT_TRUE(engine->shouldMuteAudio());
    EXPECT_TRUE(micStreamId().empty());
    EXPECT_TRUE(cameraIds().empty());
}

// The one publication is told of every stream's mute in the room: only one of the microphone's
// own stream withdraws it; the publication or a camera of ours named is not the microphone.
TEST_F(SpcEngineTest, AServerMuteWithdrawsTheMicrophoneOnlyForItsOwnStream)
{
    publishMicrophoneAndCameras({""});
    const std::string mic = micStreamId(), cam = cameraIds().front();
    std::shared_ptr<zuv::rtc::api::ZRTCConferencePublication> publication;
    onQueue([&] { publication = spc->SPCPublication(); });
    ASSERT_TRUE(publication);
    for (const std::string& other : {std::string("s-remote"), publication->publicationId(), cam}) {
        onQueue([&] { engine->publicationDidMute(publication, other, zuv::rtc::api::ZRTCTrackKind::kAudio); });
        settle();
        EXPECT_EQ(micStreamId(), mic) << other;
    }
    onQueue([&] { engine->publicationDidMute(publication, mic, zuv::rtc::api::ZRTCTrackKind::kAudio); });
    settle();
    EXPECT_TRUE(micStreamId().empty());
    EXPECT_TRUE(engine->shouldMuteAudio());
}

TEST_F(SpcEngineTest, TheLoopStartsWithOneStreamAndAddsTheOthersInOneRequest)
{
    join(true, {{"p-2", "u-2"}});
    addRemote({remoteStream("s-1", true, true), remoteStream("s-2", true, false), remoteStream("s-3", true, true)});
    EXPECT_TRUE(only(core->calls(), "Subscribe").empty());  // nothing before the tick
    handler.clear();
    tick();
    EXPECT_EQ(only(core->calls(), "Subscribe"), std::vector<std::string>{"Subscribe s-1 sub-1"});
    tick();
    EXPECT_EQ(only(core->calls(), "AddSubscribeStream"), std::vector<std::string>{"AddSubscribeStream sub-1 [s-2,s-3]"});
    EXPECT_EQ(core->singlePcRequests, 3);
    EXPECT_EQ(only(handler.events(), "onRemoteAudioStateChanged"),
              (std::vector<std::string>{"onRemoteAudioStateChanged(u-2,s-1,2,0,0)", "onRemoteAudioStateChanged(u-2,s-2,2,0,0)",
                                        "onRemoteAudioStateChanged(u-2,s-3,2,0,0)"}));
    // A tick while a request is outstanding sends nothing, not even a removal.
    core->holdSessions = true;
    addRemote({remoteStream("s-4", true, false)});
    tick();
    core->fire([&](auto& o) { o.OnStreamRemoved("s-1"); });
    settle();
    tick();
    EXPECT_EQ(only(core->calls(), "AddSubscribeStream").size(), 2u);
    EXPECT_TRUE(only(core->calls(), "RemoveSubscribeStream").empty());
    core->holdSessions = false;
    core->releaseHeldSessions();
    settle();
    tick();
    EXPECT_EQ(only(core->calls(), "RemoveSubscribeStream"), std::vector<std::string>{"RemoveSubscribeStream sub-1 [s-1]"});
}

TEST_F(SpcEngineTest, PerDeviceWantsMarkStreamsAndTheRemovalTakesThemOut)
{
    join(true, {{"p-2", "u-2"}});
    auto share = remoteStream("s-share", false, true, base::VideoSourceInfo::kScreenCast);
    addRemote({remoteStream("s-mic", true, false), remoteStream("s-av", true, true), remoteStream("s-cam", false, true),
               share});
    // A video-only camera starts unwanted in split mode; the share is wanted.
    onQueue([&] { engine->subscribeRemoteVideoStream("u-2", "cam-s-cam"); });
    tick();
    tick();
    ASSERT_TRUE(subscribing("s-cam"));
    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> cache;
    } cases[] = {
        {"a stream with audio stays", [&] { engine->unsubscribeRemoteVideoStream("u-2", "cam-s-av"); }, {}},
        {"a share is never touched", [&] { engine->unsubscribeRemoteVideoStream("u-2", "cam-s-share"); }, {}},
        {"a camera without audio leaves", [&] { engine->unsubscribeRemoteVideoStream("u-2", "cam-s-cam"); }, {"s-cam"}},
        {"wanted again before the tick: it stays", [&] { engine->subscribeRemoteVideoStream("u-2", "cam-s-cam"); }, {}},
    };
    for (const auto& c : cases) {
        onQueue(c.act);
        onQueue([&] { EXPECT_EQ(spc->cachedMuteSubscribe(), c.cache) << c.what; });
    }
    tick();
    EXPECT_TRUE(only(core->calls(), "RemoveSubscribeStream").empty());
    EXPECT_TRUE(subscribing("s-cam"));

    // The main canvas's stream is never dropped.
    onQueue([&] { engine->setMainSpeakerCanvasActive(true, "u-2", "cam-s-cam"); });
    settle();
    onQueue([&] { engine->unsubscribeRemoteVideoStream("u-2", "cam-s-cam"); });
    onQueue([&] { EXPECT_TRUE(spc->cachedMuteSubscribe().empty()); });

    // Streams that leave are told gone as in the other mode: a share by its "SCREEN_CAST_" name
    // only, a camera with audio first by its audio state (the meeting service drops the user's
    // audio track on it) and mute; the next tick takes both out in one request.
    handler.clear();
    core->fire([&](auto& o) {
        o.OnStreamRemoved("s-share");
        o.OnStreamRemoved("s-av");
    });
    settle();
    EXPECT_EQ(handler.events(), (std::vector<std::string>{"onRemoteScreenCastStateChanged(SCREEN_CAST_u-2,s-share,0,7,0)",
                                                          "onRemoteAudioStateChanged(u-2,s-av,0,7,0)",
                                                          "onUserMuteAudio(u-2,1)",
                                                          "onRemoteVideoStateChanged(u-2,s-av,cam-s-av,0,7,0)"}));
    tick();
    EXPECT_EQ(only(core->calls(), "RemoveSubscribeStream"),
              std::vector<std::string>{"RemoveSubscribeStream sub-1 [s-share,s-av]"});
}

TEST_F(SpcEngineTest, ARefusedStartIsAskedAgainAfterPausesThatDoubleAndThenLeftOut)
{
    join(true, {{"p-2", "u-2"}});
    core->sessionAnswers = {"refuse", "refuse", "refuse"};
    addRemote({remoteStream("s-1", true, false)});
    std::vector<int> askedAt;
    for (int t = 1; t <= 7; ++t) {
        const auto before = only(core->calls(), "Subscribe").size();
        tick();
        if (only(core->calls(), "Subscribe").size() != before) askedAt.push_back(t);
    }
    EXPECT_EQ(askedAt, (std::vector<int>{1, 2, 4}));
    onQueue([&] { EXPECT_FALSE(spc->SPCIsSubscribing()); });
    // The loop is not blocked: another stream still gets its subscription.
    addRemote({remoteStream("s-2", true, false)});
    tick();
    EXPECT_EQ(only(core->calls(), "Subscribe").back(), "Subscribe s-2 sub-1");
}

TEST_F(SpcEngineTest, AResetStartsANewSubscriptionAndKeepsUnwantedStreamsOut)
{
    join(true, {{"p-2", "u-2"}});
    addRemote({remoteStream("s-1", true, false), remoteStream("s-2", true, false), remoteStream("s-cam", false, true)});
    tick();
    tick();
    // An error of the subscription's connection resets the loop.
    onQueue([&] { engine->conferenceClientDidPcChannelError(nullptr, "sub-1", "", 0); });
    settle();
    onQueue([&] {
        EXPECT_FALSE(spc->SPCSubscription());
        EXPECT_TRUE(spc->cachedMuteSubscribe().empty());
    });
    EXPECT_FALSE(subscribing("s-1"));
    tick();
    EXPECT_EQ(only(core->calls(), "Subscribe").back(), "Subscribe s-1 sub-2");
    tick();
    EXPECT_EQ(only(core->calls(), "AddSubscribeStream").back(), "AddSubscribeStream sub-2 [s-2]");
    EXPECT_FALSE(subscribing("s-cam"));
}

// A join again on the same engine starts the loop afresh: a subscription the old connection
// answers late is not taken for the new one's.
TEST_F(SpcEngineTest, ASubscriptionAnsweredAfterAJoinAgainIsNotTheNewOnes)
{
    join(true, {{"p-2", "u-2"}});
    addRemote({remoteStream("s-1", true, false)});
    core->holdSessions = true;
    tick();
    ASSERT_EQ(only(core->calls(), "Subscribe"), std::vector<std::string>{"Subscribe s-1 sub-1"});
    join(true, {{"p-2", "u-2"}});
    core->holdSessions = false;
    core->releaseHeldSessions();
    settle();
    onQueue([&] { EXPECT_FALSE(spc->SPCSubscription()); });
    addRemote({remoteStream("s-2", true, false)});
    tick();
    EXPECT_EQ(only(core->calls(), "Subscribe").back(), "Subscribe s-2 sub-2");
}

TEST_F(SpcEngineTest, TheSubscribeThreadRunsFromTheJoinToTheEnd)
{
    spc->setManualTicks(false);
    join(true);
    onQueue([&] { EXPECT_TRUE(spc->subscribeThreadRunning()); });
    engine->endEngine();
    settle();
    onQueue([&] { EXPECT_FALSE(spc->subscribeThreadRunning()); });
}

// A camera added to the running subscription during a recording (a late joiner) is filed under
// its stream id from then on; once it leaves its track is no longer named.
TEST_F(SpcEngineTest, AStreamAddedWhileRecordingIsFiledUnderItsStreamId)
{
    namespace RecorderApi = zuv::recorder::RecorderApi;
    join(true, {{"p-2", "u-2"}});
    addRemote({remoteStream("s-1", true, false)});
    tick();
    ASSERT_EQ(only(core->calls(), "Subscribe"), std::vector<std::string>{"Subscribe s-1 sub-1"});
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    EXPECT_EQ(engine->startRecording(false, "", tmp.path().toStdString() + "/",
                                     R"({"resolution_x":1280,"resolution_y":720,"layout":[{"stream_id":"s-late",)"
                                     R"("nickname":"u-2","left":0,"top":0,"width":1,"height":1}]})"),
              0);
    settle();
    ASSERT_TRUE(RecorderApi::IsRecording());

    auto factory = base::PeerConnectionDependencyFactory::GetInstance();
    auto late = remoteStream("s-late", true, true);
    auto media = zuv::webrtc::MediaStream::create("s-late");
    media->addTrack(factory->CreateLocalVideoTrack("track-late", factory->CreateVideoSource(false)));
    late->MediaStream(media);
    addRemote({late});
    tick();
    ASSERT_EQ(only(core->calls(), "AddSubscribeStream"), std::vector<std::string>{"AddSubscribeStream sub-1 [s-late]"});
    EXPECT_EQ(RecorderApi::VideoTrackName("track-late"), "s-late");

    core->fire([&](auto& o) { o.OnStreamRemoved("s-late"); });
    settle();
    EXPECT_EQ(RecorderApi::VideoTrackName("track-late"), "");
    EXPECT_EQ(engine->stopRecordind(), 0);
    ZuvRtcEngine::resetRecording();
}

// The own camera turned on while a recording runs is filed under its stream id as well.
TEST_F(SpcEngineTest, ACameraPublishedWhileRecordingIsFiledUnderItsStreamId)
{
    publishMicrophoneAndCameras({});
    expectACameraPublishedWhileRecordingIsNamed();
}

TEST_F(SpcEngineTest, APublicationAnsweredToAnEngineEndingMeanwhileIsStopped)
{
    spc.reset();  // the manager's is to be the engine's only reference
    expectAPublicationAnsweredToAnEngineEndingMeanwhileIsStopped();
}

TEST_F(SpcEngineTest, TheRecorderFollowsTheStreamOfTheUserItIsGiven)
{
    publishMicrophoneAndCameras({""}, {{"p-2", "u-2"}});
    addRemote({remoteStream("s-2", true, true), remoteStream("s-share", false, true, base::VideoSourceInfo::kScreenCast)});
    const std::string cam = cameraIds().empty() ? "" : cameraIds().front();
    struct Case {
        std::string user, stream;
    } cases[] = {{"u-me", cam}, {"u-2", "s-2"}, {"SCREEN_CAST_u-2", "s-share"}, {"u-nobody", ""}};
    for (const auto& c : cases)
        onQueue([&] { EXPECT_EQ(engine->getStreamIdByRtcUid(c.user), c.stream) << c.user; });

    EXPECT_EQ(engine->startRecording(true, "u-2", "", "{}"), 0);  // no folder: nothing
    settle();
    onQueue([&] { EXPECT_EQ(engine->recordingStreamId(), ""); });
    engine->switchRecording("SCREEN_CAST_u-2");
    settle();
    onQueue([&] { EXPECT_EQ(engine->recordingStreamId(), "s-share"); });
    engine->switchRecording("u-nobody");
    settle();
    onQueue([&] { EXPECT_EQ(engine->recordingStreamId(), ""); });

    // The server's recording id is kept and sent back when the recording ends.
    core->recordAnswer = "rec-7";
    engine->notifyLocalRecordBegin();
    settle();
    EXPECT_EQ(engine->recordingId(), "rec-7");
    engine->notifyLocalRecordEnd();
    settle();
    EXPECT_EQ(only(core->calls(), "Record"), std::vector<std::string>{R"(Record {"type":"local"})"});
    EXPECT_EQ(only(core->calls(), "UnRecord"), std::vector<std::string>{R"(UnRecord {"id":"rec-7"})"});
}

}  // namespace

// Mixed mode: the one stream goes into the publication muted, then takes the wanted states from it,
// and leaves the publication with the right to publish.
TEST_F(SpcEngineTest, TheMixedStreamTakesItsMuteStatesFromThePublicationAndLeavesItWithTheRight)
{
    onQueue([&] {
        engine->setShouldMuteAudio(false);
        engine->setShouldMuteVideo(true);
    });
    join(false);
    ASSERT_TRUE(waitFor("onUserMuteAudio"));
    settle();
    std::string id;
    onQueue([&] { id = engine->localMixedEntity().stream->streamId(); });
    EXPECT_EQ(only(core->calls(), "Publish"), std::vector<std::string>{"Publish " + id + " pub-1"});
    EXPECT_EQ(core->singlePcRequests, 1);
    EXPECT_EQ(only(core->calls(), "Unmute"), std::vector<std::string>{"Unmute " + id + " 1"});
    EXPECT_EQ(only(core->calls(), "Mute"), std::vector<std::string>{"Mute " + id + " 2"});

    handler.clear();
    onQueue([&] { engine->stopAllpublishDuetoPermission(); });
    settle();
    EXPECT_EQ(only(core->calls(), "RemovePublishStream"),
              std::vector<std::string>{"RemovePublishStream pub-1 [" + id + "]"});
    EXPECT_EQ(only(handler.events(), "onLocalTrackRemoved(u-me," + id).size(), 1u);
    EXPECT_TRUE(only(core->calls(), "UnPublish").empty());
    onQueue([&] { EXPECT_FALSE(engine->isMixPublishing()); });
    EXPECT_TRUE(engine->shouldMuteAudio());

    // Put back on stage: the same stream is added to the publication that stayed.
    onQueue([&] { engine->publishMixedStream(); });
    EXPECT_TRUE(waitUntil([&] { return only(core->calls(), "AddPublishStream").size() == 1; }));
    EXPECT_EQ(only(core->calls(), "AddPublishStream"),
              std::vector<std::string>{"AddPublishStream pub-1 [" + id + "]"});
    EXPECT_EQ(only(core->calls(), "Publish").size(), 1u);
}

// The right to publish lost while the whiteboard waits for its turn: the whiteboard, which goes on
// without the right, still reaches the publication; what else waited does not.
TEST_F(SpcEngineTest, AWhiteboardWaitingInTheQueueOutlivesTheLostRight)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display (run inside scripts/test-env)";
    QWindow window;
    ASSERT_TRUE(showBoardWindow(window));
    publishMicrophoneAndCameras({});
    const std::string mic = micStreamId();
    core->holdSessions = true;
    onQueue([&] { engine->publishLocalVideoStream({}); });
    ASSERT_TRUE(waitUntil([&] { return only(core->calls(), "AddPublishStream").size() == 1; }));
    const std::string cam = cameraIds().front();
    onQueue([&] {
        engine->startWhiteboardStream(int(window.winId()));
        engine->publishScreen(0);
    });
    std::string board;
    onQueue([&] { board = engine->whiteboardShareEntity().stream->streamId(); });
    onQueue([&] { engine->stopAllpublishDuetoPermission(); });
    core->holdSessions = false;
    core->releaseHeldSessions();
    EXPECT_TRUE(waitFor("onLiveStreamStateChanged(1,0)"));
    settle();
    const auto adds = only(core->calls(), "AddPublishStream");
    ASSERT_EQ(adds.size(), 2u) << ::testing::PrintToString(core->calls());
    EXPECT_EQ(adds.back(), "AddPublishStream pub-1 [" + board + "]");
    // The microphone and the camera that was on its way leave together.
    EXPECT_EQ(only(core->calls(), "RemovePublishStream"),
              std::vector<std::string>{"RemovePublishStream pub-1 [" + mic + "," + cam + "]"});
}

// A window share goes into the one publication like a screen share; another window only moves
// the capture, and a window asked for while a screen is shared starts once the screen is out.
TEST_F(SpcEngineTest, AWindowShareMovesItsCaptureAndReplacesAScreenShareInALaterRun)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display (run inside scripts/test-env)";
    QWindow first, second;
    ASSERT_TRUE(showBoardWindow(first));
    ASSERT_TRUE(showBoardWindow(second));
    const int w1 = int(first.winId()), w2 = int(second.winId());
    publishMicrophoneAndCameras({});
    const auto& appCapture = ZUVRTCManager::shareInstance()->appCapture();
    onQueue([&] { engine->publishScreen(0); });
    ASSERT_TRUE(waitFor("onLocalScreenCastStateChanged(2,0)"));
    std::string screen;
    onQueue([&] { screen = engine->localShareEntity().stream->streamId(); });

    handler.clear();
    onQueue([&] {
        engine->publishApp(w1);
        // In this run the screen share is only stopped.
        EXPECT_FALSE(engine->isPublishScreenshare());
        EXPECT_FALSE(engine->localShareEntity().stream);
    });
    ASSERT_TRUE(waitFor("onLocalScreenCastStateChanged(2,0)"));
    settle();
    std::string window;
    onQueue([&] {
        EXPECT_TRUE(engine->localShareEntity().isApp);
        window = engine->localShareEntity().stream->streamId();
    });
    EXPECT_EQ(only(handler.events(), "onLocalScreenCastStateChanged"),
              (std::vector<std::string>{"onLocalScreenCastStateChanged(0,0)", "onLocalScreenCastStateChanged(2,0)"}));
    EXPECT_EQ(only(handler.events(), "onLocalTrackRemoved"),
              std::vector<std::string>{"onLocalTrackRemoved(u-me," + screen + ",0,5,2)"});
    EXPECT_EQ(only(core->calls(), "RemovePublishStream"),
              std::vector<std::string>{"RemovePublishStream pub-1 [" + screen + "]"});
    EXPECT_EQ(only(core->calls(), "AddPublishStream").back(), "AddPublishStream pub-1 [" + window + "]");
    EXPECT_EQ(appCapture->wid(), std::uint64_t(w1));
    EXPECT_TRUE(appCapture->isRunning());

    // The same window again changes nothing; another one moves the capture, not the publication.
    const auto callsBefore = core->calls().size();
    handler.clear();
    onQueue([&] { engine->publishApp(w1); });
    settle();
    EXPECT_EQ(core->calls().size(), callsBefore);
    onQueue([&] { engine->publishApp(w2); });
    settle();
    EXPECT_EQ(core->calls().size(), callsBefore) << ::testing::PrintToString(core->calls());
    EXPECT_TRUE(handler.events().empty()) << ::testing::PrintToString(handler.events());
    EXPECT_EQ(appCapture->wid(), std::uint64_t(w2));
    EXPECT_TRUE(appCapture->isRunning());
    onQueue([&] {
        EXPECT_TRUE(engine->isPublishScreenshare());
        EXPECT_EQ(engine->localShareEntity().stream->streamId(), window);
    });

    onQueue([&] { engine->stopPublishScreen(); });
    settle();
    EXPECT_EQ(only(core->calls(), "RemovePublishStream").back(), "RemovePublishStream pub-1 [" + window + "]");
    EXPECT_EQ(only(handler.events(), "onLocalScreenCastStateChanged"),
              std::vector<std::string>{"onLocalScreenCastStateChanged(0,0)"});
    EXPECT_FALSE(appCapture->isRunning());

    // A window asked for over a screen share just before the engine ends captures nothing.
    handler.clear();
    onQueue([&] { engine->publishScreen(0); });
    ASSERT_TRUE(waitFor("onLocalScreenCastStateChanged(2,0)"));
    onQueue([&] {
        engine->publishApp(w1);
        engine->endEngine();
    });
    settle();
    EXPECT_FALSE(appCapture->isRunning());
}

// A share already told started whose rebuilt publication refuses it for good is told ended, and
// the next share is told started again.
TEST_F(SpcEngineTest, AShareGivenUpByARebuiltPublicationIsToldEndedAndTheNextIsToldAgain)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display (run inside scripts/test-env)";
    publishMicrophoneAndCameras({});
    const std::string mic = micStreamId();
    onQueue([&] { engine->publishScreen(0); });
    ASSERT_TRUE(waitFor("onLocalScreenCastStateChanged(2,0)"));
    std::string share;
    onQueue([&] { share = engine->localShareEntity().stream->streamId(); });
    handler.clear();
    core->publishRefusals = ZuvRtcEngine::kPublishAttempts;  // the share goes first, and is refused
    onQueue([&] { engine->conferenceClientDidPcChannelError(nullptr, "pub-1", mic, 0); });
    ASSERT_TRUE(waitFor("onLocalScreenCastStateChanged(0,0)")) << ::testing::PrintToString(handler.events());
    EXPECT_EQ(only(handler.events(), "onLocalTrackRemoved"),
              std::vector<std::string>{"onLocalTrackRemoved(u-me," + share + ",0,5,2)"});
    onQueue([&] { EXPECT_FALSE(engine->isPublishScreenshare()); });
    EXPECT_FALSE(ZUVRTCManager::shareInstance()->screenCapture()->isRunning());

    // What the publication rebuilt without the share tells comes first (on a slow run it may come
    // after the share's end was told).
    settle();
    handler.clear();
    onQueue([&] { engine->publishScreen(0); });
    EXPECT_TRUE(waitFor("onLocalScreenCastStateChanged(2,0)")) << ::testing::PrintToString(handler.events());
    settle();
    EXPECT_EQ(only(handler.events(), "onLocalTrackAvailable").size(), 1u) << ::testing::PrintToString(handler.events());
}

// A whiteboard told started and then taken out of a rebuilt publication, stopped before the new
// publication takes it back or refused by it for good, is told stopped.
TEST_F(SpcEngineTest, AWhiteboardLeftOutOfARebuiltPublicationIsToldStopped)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display (run inside scripts/test-env)";
    QWindow window;
    ASSERT_TRUE(showBoardWindow(window));
    publishMicrophoneAndCameras({});
    const std::string mic = micStreamId();
    for (const bool stopped : {true, false}) {
        SCOPED_TRACE(stopped ? "stopped" : "refused");
        onQueue([&] { engine->startWhiteboardStream(int(window.winId())); });
        ASSERT_TRUE(waitFor("onLiveStreamStateChanged(1,0)"));
        std::string publication;
        onQueue([&] { publication = spc->SPCPublication()->publicationId(); });
        handler.clear();
        if (stopped)
            core->holdSessions = true;
        else
            core->sessionAnswers.assign(std::size_t(ZuvRtcEngine::kPublishAttempts), "refuse");
        const std::size_t adds = only(core->calls(), "AddPublishStream").size();
        onQueue([&] { engine->conferenceClientDidPcChannelError(nullptr, publication, mic, 0); });
        if (stopped) {
            // The microphone opens the new publication; the whiteboard's addition is outstanding.
            ASSERT_TRUE(waitUntil([&] { return only(core->calls(), "AddPublishStream").size() > adds; }));
            onQueue([&] { engine->stopWhiteboardStream(); });
            core->holdSessions = false;
            core->releaseHeldSessions();
        }
        EXPECT_TRUE(waitFor("onLiveStreamStateChanged(0,0)")) << ::testing::PrintToString(handler.events());
        settle();
        EXPECT_EQ(only(handler.events(), "onLiveStreamStateChanged"),
                  std::vector<std::string>{"onLiveStreamStateChanged(0,0)"});
        onQueue([&] { EXPECT_FALSE(engine->isPublishWhiteboardShare()); });
        EXPECT_FALSE(ZUVRTCManager::shareInstance()->whiteboardCapture()->isRunning());
    }
}

// A whiteboard in the publication is asked for once, and outlives the lost right to publish.
TEST_F(SpcEngineTest, AWhiteboardInThePublicationOutlivesTheLostRight)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display (run inside scripts/test-env)";
    QWindow window;
    ASSERT_TRUE(showBoardWindow(window));
    publishMicrophoneAndCameras({});
    const std::string mic = micStreamId();
    onQueue([&] { engine->startWhiteboardStream(int(window.winId())); });
    ASSERT_TRUE(waitFor("onLiveStreamStateChanged(1,0)"));
    const auto adds = only(core->calls(), "AddPublishStream").size();
    onQueue([&] { engine->startWhiteboardStream(int(window.winId())); });  // already on
    settle();
    EXPECT_EQ(only(core->calls(), "AddPublishStream").size(), adds);
    handler.clear();
    onQueue([&] { engine->stopAllpublishDuetoPermission(); });
    settle();
    EXPECT_EQ(only(core->calls(), "RemovePublishStream"), std::vector<std::string>{"RemovePublishStream pub-1 [" + mic + "]"});
    EXPECT_TRUE(only(handler.events(), "onLiveStreamStateChanged").empty());
    onQueue([&] { EXPECT_TRUE(engine->isPublishWhiteboardShare()); });
    EXPECT_TRUE(ZUVRTCManager::shareInstance()->whiteboardCapture()->isRunning());
}

// Mixed mode, the right lost before any mixed stream existed: nothing to take out or report, and
// the microphone and the camera are still marked off.
TEST_F(SpcEngineTest, LostRightsBeforeAnyMixedStreamOnlyMarkTheMediaOff)
{
    myRole = "audience";
    join(false);
    settle();
    onQueue([&] {
        ASSERT_FALSE(engine->localMixedEntity().stream);
        engine->setShouldMuteAudio(false);
        engine->setShouldMuteVideo(false);
    });
    handler.clear();
    onQueue([&] { engine->stopAllpublishDuetoPermission(); });
    settle();
    EXPECT_TRUE(only(core->calls(), "RemovePublishStream").empty());
    EXPECT_TRUE(only(handler.events(), "onLocalTrackRemoved").empty());
    EXPECT_TRUE(engine->shouldMuteAudio());
    onQueue([&] { EXPECT_TRUE(engine->shouldMuteVideo()); });
}
