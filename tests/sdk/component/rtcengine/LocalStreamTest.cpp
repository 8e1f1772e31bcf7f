// Local publishing of the engine against a scripted conference client core that answers on its
// own thread: the microphone's idle, pending and published states, cameras and their indexes, the
// mixed stream's mute requests, the share and its bitrate, and what a refused publish leaves.

#include "ListedAudioDevices.h"
#include "LocalStreamFixture.h"
#include "ZUVApp.h"
#include "platform/system/UserDefaults.h"
#include "rtc/video/RTCVideoSource.h"

#include <QSettings>
#include <QThread>
#include <QTemporaryDir>

#include <optional>

using namespace zuv::test;
using zuv::rtc::adapter::ZUVRTCManager;
using zuv::rtc::engine::ZuvRtcEngineDeviceDetect;
using zuv::rtc::native::ZuvRtcEngine;
namespace conference = zuv::rtc::conference;

namespace {

TEST_F(LocalStreamTest, MicrophoneIsReportedOpenOnlyOnceItsPublicationExists)
{
    join(true);
    core->publishRefusals = 1;  // the first request is refused, the second taken
    core->holdPublishes = true;
    onQueue([&] {
        engine->setShouldMuteAudio(false);
        engine->publishLocalAudioStream();
    });
    settle();
    const std::string id = micStreamId();
    ASSERT_FALSE(id.empty());  // pending
    EXPECT_TRUE(only(handler.events(), "onLocalTrackAvailable").empty());
    // Publishing while pending says so and sends nothing more.
    onQueue([&] { engine->publishLocalAudioStream(); });
    EXPECT_EQ(only(handler.events(), "onError"), std::vector<std::string>{"onError(1803,already in publishing)"});
    ASSERT_TRUE(waitUntil([&] { return only(core->calls(), "Publish").size() == 2; }));
    EXPECT_TRUE(only(handler.events(), "onLocalTrackAvailable").empty());
    core->releaseHeldPublishes();
    settle();
    EXPECT_EQ(only(handler.events(), "onLocalTrackAvailable"),
              std::vector<std::string>{"onLocalTrackAvailable(u-me," + id + ",0,1,6)"});
    EXPECT_EQ(only(handler.events(), "onLocalAudioStateChanged"),
              std::vector<std::string>{"onLocalAudioStateChanged(2,0)"});
    EXPECT_EQ(adm.muted, 0);
    EXPECT_EQ(only(core->calls(), "Publish").size(), 2u);

    // Unpublishing stops the publication and goes back to idle.
    onQueue([&] { engine->unpublishLocalAudioStream(); });
    settle();
    EXPECT_TRUE(micStreamId().empty());
    EXPECT_EQ(only(core->calls(), "UnPublish").size(), 1u);
    EXPECT_EQ(adm.muted, 1);
    EXPECT_TRUE(engine->shouldMuteAudio());
}

TEST_F(LocalStreamTest, AMicrophoneRefusedForGoodEndsIdleAndMutedSoTheNextTryStartsAfresh)
{
    join(true);
    onQueue([&] {
        engine->setShouldMuteAudio(false);
        engine->publishLocalAudioStream();
    });
    settleRetries("onLocalAudioStateChanged(3,5)");
    EXPECT_EQ(only(core->calls(), "Publish").size(), std::size_t(ZuvRtcEngine::kPublishAttempts));
    EXPECT_TRUE(micStreamId().empty());
    EXPECT_TRUE(engine->shouldMuteAudio());
    EXPECT_TRUE(only(handler.events(), "onLocalTrackAvailable").empty());
    core->publishRefusals = 0;
    onQueue([&] {
        engine->setShouldMuteAudio(false);
        engine->publishLocalAudioStream();
    });
    ASSERT_TRUE(waitFor("onLocalTrackAvailable"));
    EXPECT_TRUE(only(handler.events(), "onError").empty());  // no "already in publishing"
}

// A room that silences everybody keeps the wanted microphone closed at the join; the camera still
// goes out. Without the silence both go out.
TEST_F(LocalStreamTest, ARoomThatSilencesEverybodyKeepsTheMicrophoneClosedAtTheJoin)
{
    for (const bool silenced : {true, false}) {
        SCOPED_TRACE(silenced ? "silenced" : "not silenced");
        makeEngine();
        forceAudioMuted = silenced;
        core->publishRefusals = 0;
        engine->setShouldMuteAudio(false);
        engine->setShouldMuteVideo(false);
        join(true);
        ASSERT_TRUE(waitUntil([&] { return !only(handler.events(), "onLocalVideoStateChanged(0,2,0)").empty(); }));
        EXPECT_EQ(micStreamId().empty(), silenced);
        EXPECT_EQ(engine->shouldMuteAudio(), silenced);
        onQueue([&] { engine->endEngine(); });
        settle();
        handler.clear();
    }
}

TEST_F(LocalStreamTest, MicrophoneChecksComeInOrder)
{
    join(true);
    adm.microphones = 0;
    onQueue([&] {
        engine->setShouldMuteAudio(false);
        engine->publishLocalAudioStream();
    });
    EXPECT_EQ(only(handler.events(), "onError"), std::vector<std::string>{"onError(1359,no recording device)"});
    adm.microphones = 1;
    // Muted and no computer sound: nothing to send.
    onQueue([&] {
        engine->setShouldMuteAudio(true);
        engine->publishLocalAudioStream();
    });
    settle();
    EXPECT_TRUE(micStreamId().empty());
    EXPECT_TRUE(only(core->calls(), "Publish").empty());
}

TEST_F(LocalStreamTest, AMicrophonePublicationArrivingAfterTheUnpublishIsStopped)
{
    join(true);
    core->publishRefusals = 0;
    core->holdPublishes = true;
    onQueue([&] {
        engine->setShouldMuteAudio(false);
        engine->publishLocalAudioStream();
    });
    settle();
    onQueue([&] { engine->unpublishLocalAudioStream(); });
    core->releaseHeldPublishes();
    settle();
    EXPECT_EQ(only(core->calls(), "UnPublish"), std::vector<std::string>{"UnPublish pub-1"});
    EXPECT_TRUE(only(handler.events(), "onLocalTrackAvailable").empty());
}

TEST_F(LocalStreamTest, ThePauseBetweenRefusedPublishesDoubles)
{
    // Lower bounds only: a loaded machine makes the pauses longer, never shorter.
    const auto pause = std::chrono::milliseconds(150);
    engine->publishRetryDelay = pause;
    join(true);
    onQueue([&] {
        engine->setShouldMuteAudio(false);
        engine->publishLocalAudioStream();
    });
    settleRetries("onLocalAudioStateChanged(3,5)");
    const auto times = core->publishTimes;
    ASSERT_EQ(times.size(), std::size_t(ZuvRtcEngine::kPublishAttempts));
    EXPECT_GE(times[1] - times[0], pause);
    EXPECT_GE(times[2] - times[1], 2 * pause);
}

// A refused publish waiting to be asked again holds none of its stream: once the meeting ends
// the microphone's stream goes with the engine, not when the pause is over (a pause still
// running as the program quits freed it on the working queue while the media engine was torn
// down).
TEST_F(LocalStreamTest, ARefusedPublishWaitingToBeAskedAgainKeepsNoStreamPastTheEnd)
{
    engine->publishRetryDelay = std::chrono::hours(1);
    join(true);
    onQueue([&] {
        engine->setShouldMuteAudio(false);
        engine->publishLocalAudioStream();
    });
    ASSERT_TRUE(waitUntil([&] { return !only(core->calls(), "Publish ").empty(); }));
    settle();  // the refusal was answered and its next try is waiting
    std::weak_ptr<zuv::rtc::api::ZRTCLocalStream> stream;
    onQueue([&] { stream = engine->localAudioEntity().stream; });
    ASSERT_FALSE(stream.expired());
    engine->endEngine();
    settle();
    EXPECT_TRUE(stream.expired());
}

TEST_F(LocalStreamTest, CamerasGetIndexesAndARefusedCameraLeavesTheList)
{
    join(true);
    core->publishRefusals = 0;
    onQueue([&] { engine->publishLocalVideoStream({}); });
    ASSERT_TRUE(waitFor("onExternalVideoCaptureStateChanged"));
    std::string streamId, guid;
    onQueue([&] {
        ASSERT_EQ(engine->videoEntities().size(), 1u);
        streamId = engine->videoEntities()[0].stream->streamId();
        guid = engine->videoEntities()[0].guid;
        EXPECT_TRUE(engine->videoEntities()[0].publication);
        // A camera is coded as camera content, not as a share.
        EXPECT_FALSE(engine->videoEntities()[0].source->nativeVideoSource()->isScreencast());
    });
    EXPECT_FALSE(guid.empty());
    EXPECT_EQ(only(handler.events(), "onLocalTrackAvailable"),
              std::vector<std::string>{"onLocalTrackAvailable(u-me," + streamId + ",0,5,1)"});
    EXPECT_EQ(only(handler.events(), "onLocalVideoStateChanged"),
              std::vector<std::string>{"onLocalVideoStateChanged(0,2,0)"});
    // The same camera again adds nothing.
    onQueue([&] { engine->publishLocalVideoStream(guid); });
    settle();
    onQueue([&] { EXPECT_EQ(engine->videoEntities().size(), 1u); });

    // A second camera refused for good: out of the list, its failure reported with its index.
    core->publishRefusals = -1;
    onQueue([&] { engine->publishLocalVideoStream("another-camera"); });
    ASSERT_TRUE(waitUntil([&] { return only(handler.events(), "onLocalVideoStateChanged").size() == 2; }));
    settle();
    const auto failed = only(handler.events(), "onLocalVideoStateChanged");
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_NE(failed[1].find(",3,3)"), std::string::npos);
    EXPECT_NE(failed[1], "onLocalVideoStateChanged(0,3,3)");
    onQueue([&] { EXPECT_EQ(engine->videoEntities().size(), 1u); });

    onQueue([&] { engine->unpublishLocalVideoStream({}, false); });
    settle();
    onQueue([&] { EXPECT_TRUE(engine->videoEntities().empty()); });
    EXPECT_EQ(only(handler.events(), "onLocalTrackRemoved"),
              std::vector<std::string>{"onLocalTrackRemoved(u-me," + streamId + ",0,5,1)"});
}

// A camera turned on while a recording runs is filed under its stream id.
TEST_F(LocalStreamTest, ACameraPublishedWhileRecordingIsFiledUnderItsStreamId)
{
    join(true);
    core->publishRefusals = 0;
    expectACameraPublishedWhileRecordingIsNamed();
}

TEST_F(LocalStreamTest, APublicationAnsweredToAnEngineEndingMeanwhileIsStopped)
{
    expectAPublicationAnsweredToAnEngineEndingMeanwhileIsStopped();
}

TEST_F(LocalStreamTest, MixedStreamGoesOutMutedThenTakesTheWantedStates)
{
    core->publishRefusals = 0;
    onQueue([&] {
        engine->setShouldMuteAudio(false);
        engine->setShouldMuteVideo(true);
    });
    join(false);
    ASSERT_TRUE(waitFor("onUserMuteAudio"));
    settle();
    std::string id;
    onQueue([&] { id = engine->localMixedEntity().stream->streamId(); });
    const auto events = handler.events();
    EXPECT_EQ(only(events, "onLocalTrackAvailable"),
              std::vector<std::string>{"onLocalTrackAvailable(u-me," + id + ",0,1,1)"});
    EXPECT_EQ(only(events, "onUserMuteAudio"), std::vector<std::string>{"onUserMuteAudio(u-me,0)"});
    EXPECT_EQ(only(events, "onLocalTrackRemoved"),
              std::vector<std::string>{"onLocalTrackRemoved(u-me," + id + ",0,6,1)"});
    const auto calls = core->calls();
    EXPECT_EQ(only(calls, "Publish").size(), 1u);
    EXPECT_EQ(only(calls, "Unmute"), std::vector<std::string>{"Unmute " + id + " 1"});
    EXPECT_EQ(only(calls, "Mute"), std::vector<std::string>{"Mute " + id + " 2"});
    // A second publish while one is under way sends nothing.
    onQueue([&] { engine->publishMixedStream(); });
    settle();
    EXPECT_EQ(only(core->calls(), "Publish").size(), 1u);
}

// The mixed stream's camera turned on and off again at once: the turn-on still waits for the camera
// permission, or for the unmute's answer, when the turn-off comes. The camera stays off, for the
// meeting and at home; the next turn-on still works.
TEST_F(LocalStreamTest, ACameraTurnedOffWhileItsTurnOnIsUnderWayStaysOff)
{
    core->publishRefusals = 0;
    onQueue([&] { engine->setShouldMuteVideo(true); });
    join(false);
    ASSERT_TRUE(waitFor("onLocalTrackRemoved"));
    settle();
    std::shared_ptr<RTCCameraVideoCapturer> camera;
    std::string id;
    onQueue([&] {
        camera = engine->localMixedEntity().capturer;
        id = engine->localMixedEntity().stream->streamId();
    });
    ASSERT_TRUE(camera);
    const auto lastVideoSwitch = [&] {
        const auto calls = core->calls();
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (*it == "Mute " + id + " 2" || *it == "Unmute " + id + " 2") return *it;
        return std::string();
    };
    struct Case {
        const char* when;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"before the permission's answer",
         [&] {
             onQueue([&] {
                 engine->muteMixedStreamVideo(false);
                 engine->muteMixedStreamVideo(true);
             });
         }},
        {"before the unmute's answer",
         [&] {
             core->holdUnmutes = true;
             onQueue([&] { engine->muteMixedStreamVideo(false); });
             ASSERT_TRUE(waitUntil([&] { return core->heldUnmuteCount() == 1; }));
             onQueue([&] { engine->muteMixedStreamVideo(true); });
             core->releaseHeldUnmutes();
         }},
    };
    for (const auto& c : cases) {
        handler.clear();
        c.run();
        settle();
        EXPECT_FALSE(camera->willBeRunning()) << c.when;
        onQueue([&] { EXPECT_TRUE(engine->shouldMuteVideo()) << c.when; });
        EXPECT_EQ(lastVideoSwitch(), "Mute " + id + " 2") << c.when;
        EXPECT_TRUE(only(handler.events(), "onLocalVideoStateChanged(0,2").empty()) << c.when;
    }
    onQueue([&] { engine->muteMixedStreamVideo(false); });
    ASSERT_TRUE(waitFor("onLocalVideoStateChanged(0,2,0)"));
    EXPECT_TRUE(camera->willBeRunning());
    EXPECT_EQ(lastVideoSwitch(), "Unmute " + id + " 2");
}

TEST_F(LocalStreamTest, AMixedStreamRefusedForGoodClearsItsMark)
{
    join(false);
    settleRetries("onLocalVideoStateChanged(0,3,3)");
    EXPECT_TRUE(waitFor("onLocalAudioStateChanged(3,5)"));
    onQueue([&] { EXPECT_FALSE(engine->isMixPublishing()); });
    core->publishRefusals = 0;
    onQueue([&] { engine->publishMixedStream(); });
    EXPECT_TRUE(waitFor("onLocalTrackAvailable"));
}

// Taken off stage and put back: the mixed stream stops with the right and goes out again with it.
TEST_F(LocalStreamTest, ARoleThatGrantsPublishingSendsTheMixedStreamAgain)
{
    core->publishRefusals = 0;
    myRole = "audience";
    join(false);
    EXPECT_TRUE(only(core->calls(), "Publish").empty());
    std::shared_ptr<conference::Participant> me;
    for (const auto& p : core->joinInfo->Participants())
        if (p->Id() == "p-me") me = p;
    ASSERT_TRUE(me);
    auto becomes = [&](const std::string& role) {
        auto m = sio::object_message::create();
        m->get_map()["role"] = sio::string_message::create(role);
        core->fire([&](auto&) { me->TriggerOnParticipantUpdate(m); });
        settle();
    };
    becomes("presenter");
    ASSERT_TRUE(waitUntil([&] { return only(core->calls(), "Publish").size() == 1; }));
    ASSERT_TRUE(waitFor("onLocalTrackAvailable"));
    becomes("audience");
    EXPECT_TRUE(waitUntil([&] { return only(core->calls(), "UnPublish").size() == 1; }));
    becomes("presenter");
    EXPECT_TRUE(waitUntil([&] { return only(core->calls(), "Publish").size() == 2; }));
}

// The switch is the application settings' key, written to "AppSettings.ini": only 1 starts a dump on
// joining, and the user's own defaults do not hold it.
TEST_F(LocalStreamTest, AJoinDumpsAudioWhenTheApplicationSettingsAskForIt)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("AppSettings.ini");
    auto& defaults = zuv::platform::UserDefaults::standard();
    defaults.setValue("APP/AUDIO_DUMP", 1);
    struct Case {
        const char* value;  // nullptr: no key
        bool dumps;
    } cases[] = {{nullptr, false}, {"0", false}, {"2", false}, {"x", false}, {"1", true}};
    for (const Case& c : cases) {
        {
            QSettings s(ini, QSettings::IniFormat);
            s.clear();
            if (c.value) s.setValue("APP/AUDIO_DUMP", c.value);
        }
        ZUVApp::getInstance()->openSettings(ini);
        adm.dumpFolder.clear();
        join(true);
        if (c.dumps) EXPECT_TRUE(waitUntil([&] { return !adm.dumpFolder.empty(); }));
        else EXPECT_TRUE(adm.dumpFolder.empty()) << (c.value ? c.value : "no key");
        nextEngine();
    }
    defaults.remove("APP/AUDIO_DUMP");
    ZUVApp::getInstance()->openSettings(dir.filePath("none.ini"));
}

TEST_F(LocalStreamTest, AudioDumpsAreOffByDefaultAndStayOutOfTheLogFolder)
{
    join(true);
    EXPECT_TRUE(adm.dumpFolder.empty());
    engine->startAudioDump();
    const QString folder = QString::fromStdString(adm.dumpFolder);
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_TRUE(folder.startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));
    EXPECT_FALSE(folder.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/log"));
}

TEST_F(LocalStreamTest, AConnectionErrorPublishesThatStreamAgainAndGivesUpAfterErrorsInARow)
{
    join(true);
    core->publishRefusals = 0;
    onQueue([&] {
        engine->setShouldMuteAudio(false);
        engine->publishLocalAudioStream();
        engine->publishLocalVideoStream({});
    });
    ASSERT_TRUE(waitFor("onExternalVideoCaptureStateChanged"));
    ASSERT_TRUE(waitFor("onLocalAudioStateChanged(2,0)"));
    const std::string mic = micStreamId();
    std::string camera;
    onQueue([&] { camera = engine->videoEntities()[0].stream->streamId(); });

    // One error: the camera alone goes out again on a new publication.
    handler.clear();
    const auto before = only(core->calls(), "Publish").size();
    engine->conferenceClientDidPcChannelError({}, "pub-2", camera, 3001);
    ASSERT_TRUE(waitFor("onLocalVideoStateChanged(0,2,0)"));
    EXPECT_EQ(only(core->calls(), "Publish").size(), before + 1);
    EXPECT_EQ(only(core->calls(), "UnPublish"), std::vector<std::string>{"UnPublish pub-2"});
    EXPECT_TRUE(only(handler.events(), "onLocalAudioStateChanged").empty());
    onQueue([&] { EXPECT_EQ(engine->recoveriesInARow(camera), 0); });

    // Errors in a row with no publication taking: the microphone is given up after the last try.
    core->holdPublishes = true;
    for (int i = 0; i <= ZuvRtcEngine::kPublishAttempts; ++i) {
        engine->conferenceClientDidPcChannelError({}, "pub-1", mic, 3001);
        settle();
    }
    ASSERT_TRUE(waitFor("onLocalTrackRemoved(u-me," + mic + ",0,1,6)"));
    EXPECT_TRUE(micStreamId().empty());
    onQueue([&] { EXPECT_EQ(engine->recoveriesInARow(mic), 0); });
    core->releaseHeldPublishes();
    settle();
    EXPECT_TRUE(only(handler.events(), "onLocalAudioStateChanged(2,0)").empty());
}

// An own stream whose connection keeps failing is told given up once, as what no longer goes out.
// A camera of its own that goes with it is told stopped, not failed to start (the camera works: the
// path does not); the meeting's one camera and microphone stream keeps its camera capturing, for the
// local recording and the user's own view, until the user turns it off.
TEST_F(LocalStreamTest, AnOwnStreamThatCannotBePublishedAgainIsToldOnceAsNotSentAgain)
{
    // `refused`: lost once, its next publications are refused to the last try.
    const struct {
        bool split;
        bool refused;
        const char* told;
        std::vector<std::string> videoStates;
    } cases[] = {{true, false, "onError(1808,camera)", {"onLocalVideoStateChanged(0,0,0)"}},
                 {false, false, "onError(1808,media)", {}},
                 {false, true, "onError(1808,media)", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.told) + (c.refused ? ", publishing again refused" : ""));
        if (&c != cases) nextEngine();
        core->publishRefusals = 0;
        onQueue([&] { engine->setShouldMuteVideo(false); });
        join(c.split);
        if (c.split) onQueue([&] { engine->publishLocalVideoStream({}); });
        ASSERT_TRUE(waitFor("onLocalTrackAvailable"));
        std::string id;
        onQueue([&] {
            id = c.split ? engine->videoEntities()[0].stream->streamId() : engine->localMixedEntity().stream->streamId();
        });
        bool capturing = false;
        onQueue([&] {
            const auto& capturer = engine->localMixedEntity().capturer;
            capturing = capturer && capturer->willBeRunning();
        });
        handler.clear();
        if (c.refused) {
            core->publishRefusals = ZuvRtcEngine::kPublishAttempts;
            engine->conferenceClientDidPcChannelError({}, "pub-1", id, 3001);
        } else {
            core->holdPublishes = true;
            for (int i = 0; i <= ZuvRtcEngine::kPublishAttempts; ++i) {
                engine->conferenceClientDidPcChannelError({}, "pub-1", id, 3001);
                settle();
            }
        }
        ASSERT_TRUE(waitFor(c.told));
        settle();
        EXPECT_EQ(only(handler.events(), "onError"), std::vector<std::string>{c.told});
        EXPECT_EQ(only(handler.events(), "onLocalVideoStateChanged"), c.videoStates);
        if (!c.split)
            onQueue([&] { EXPECT_EQ(engine->localMixedEntity().capturer->willBeRunning(), capturing); });
        core->releaseHeldPublishes();
        settle();
    }
}

// While the link is down nothing can go out: a stream's connection errors publish nothing and
// give nothing up, and a refused publish waits too. Once the relogin is in, each goes out again.
TEST_F(LocalStreamTest, StreamsLostWhileTheLinkIsDownGoOutAgainOnceItIsBack)
{
    join(true);
    core->publishRefusals = 0;
    onQueue([&] {
        engine->setShouldMuteVideo(false);
        engine->setShouldMuteAudio(false);
        engine->publishLocalVideoStream({});
    });
    ASSERT_TRUE(waitFor("onLocalVideoStateChanged(0,2,0)"));
    std::string camera;
    onQueue([&] { camera = engine->videoEntities()[0].stream->streamId(); });
    handler.clear();
    const auto before = only(core->calls(), "Publish").size();
    // The microphone's publish, asked just before the link goes, is refused once it is down.
    core->publishRefusals = 1;
    onQueue([&] { engine->publishLocalAudioStream(); });
    core->fire([](auto& o) { o.OnServerReconnect(base::Exception(0, "reconnecting")); });
    ASSERT_TRUE(waitFor("onConnectionStateChanged(4,2)"));
    ASSERT_TRUE(waitUntil([&] { return only(core->calls(), "Publish").size() == before + 1; }));
    for (int i = 0; i < 3 * ZuvRtcEngine::kPublishAttempts; ++i) {
        engine->conferenceClientDidPcChannelError({}, "pub-1", camera, 3001);
        settle();
    }
    EXPECT_EQ(only(core->calls(), "Publish").size(), before + 1) << "published into a link that is down";
    EXPECT_TRUE(only(handler.events(), "onError").empty());

    core->fire([](auto& o) { o.OnRelogin(R"({"id":"room-1"})"); });
    ASSERT_TRUE(waitFor("onConnectionStateChanged(4,1)"));
    ASSERT_TRUE(waitFor("onLocalVideoStateChanged(0,2,0)"));
    ASSERT_TRUE(waitFor("onLocalAudioStateChanged(2,0)"));
    settle();
    EXPECT_EQ(only(core->calls(), "Publish").size(), before + 3);
    EXPECT_TRUE(only(handler.events(), "onError").empty());
    onQueue([&] { EXPECT_EQ(engine->recoveriesInARow(camera), 0); });
}

// The last refusal of a publish comes from the client's thread while the "reconnecting" report is
// still queued on the working queue: the stream waits for the link instead of being given up.
TEST_F(LocalStreamTest, ALastRefusalRacingAQueuedReconnectionWaitsForTheLink)
{
    join(true);
    engine->publishRetryDelay = std::chrono::milliseconds(300);
    core->publishRefusals = ZuvRtcEngine::kPublishAttempts;
    onQueue([&] {
        engine->setShouldMuteAudio(false);
        engine->publishLocalAudioStream();
    });
    const auto publishes = [&] { return only(core->calls(), "Publish").size(); };
    ASSERT_TRUE(waitUntil([&] { return publishes() == std::size_t(ZuvRtcEngine::kPublishAttempts) - 1; }));
    // The client's thread holds the last refusal until the reconnection is queued behind a gate.
    std::promise<void> clientGate, queueGate;
    std::shared_future<void> clientOpen = clientGate.get_future().share(), queueOpen = queueGate.get_future().share();
    core->queue.post([clientOpen] { clientOpen.wait(); });
    // Not waitUntil: its settling goes through the client's queue, which the gate holds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (publishes() < std::size_t(ZuvRtcEngine::kPublishAttempts) && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    if (publishes() < std::size_t(ZuvRtcEngine::kPublishAttempts)) clientGate.set_value();
    ASSERT_EQ(publishes(), std::size_t(ZuvRtcEngine::kPublishAttempts));
    handler.clear();
    ZUVRTCManager::shareInstance()->engineWorkingQueue().post([queueOpen] { queueOpen.wait(); });
    engine->conferenceClientDidReconnectServer({}, zuv::rtc::api::ZRTCConferenceError{0, "reconnecting"});
    clientGate.set_value();
    core->queue.postSync([] {});  // the last refusal has run
    queueGate.set_value();
    ASSERT_TRUE(waitFor("onConnectionStateChanged(4,2)"));
    settle();
    EXPECT_TRUE(only(handler.events(), "onLocalAudioStateChanged(3,5)").empty()) << "given up though the link was down";

    core->fire([](auto& o) { o.OnRelogin(R"({"id":"room-1"})"); });
    ASSERT_TRUE(waitFor("onConnectionStateChanged(4,1)"));
    EXPECT_TRUE(waitFor("onLocalAudioStateChanged(2,0)"));
}

// A publish that could not be delivered (the link is down before the client knows it) uses up no
// try: the microphone is not given up however many such refusals come, and goes out once one is
// delivered.
TEST_F(LocalStreamTest, APublishNotDeliveredIsNotGivenUp)
{
    join(true);
    core->publishRefusals = 3 * ZuvRtcEngine::kPublishAttempts;
    core->publishRefusalCode = zuv::rtc::base::kConferenceNotConnected;
    onQueue([&] {
        engine->setShouldMuteAudio(false);
        engine->publishLocalAudioStream();
    });
    ASSERT_TRUE(waitFor("onLocalAudioStateChanged(2,0)"));
    EXPECT_EQ(only(core->calls(), "Publish").size(), 3u * ZuvRtcEngine::kPublishAttempts + 1);
    EXPECT_TRUE(only(handler.events(), "onLocalAudioStateChanged(3,5)").empty());
}

// The newest of two cameras that cannot go out again is taken out alone. Its id is as long as the
// older camera's and past the short-string size, so the withdrawal, which erases the newest entry
// first, compares the older camera's id with the characters of the id it was given.
TEST_F(LocalStreamTest, TheNewestOfTwoCamerasGivenUpLeavesTheOtherPublished)
{
    const struct {
        const char* name;
        bool hold;     // errors in a row while no publication takes
        int refusals;  // a republish refused every time
    } cases[] = {{"errors in a row", true, 0}, {"republish refused", false, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases) nextEngine();
        core->publishRefusals = 0;
        onQueue([&] { engine->setShouldMuteVideo(false); });
        join(true);
        onQueue([&] { engine->publishLocalVideoStream({}); });
        ASSERT_TRUE(waitFor("onLocalVideoStateChanged(0,2,0)"));
        std::string first, newest;
        onQueue([&] { first = engine->videoEntities()[0].guid; });
        ASSERT_GT(first.size(), std::string().capacity());
        std::string second = first;
        second.back() = second.back() == '2' ? '3' : '2';
        // Its publication never answers: the entry keeps the id it was given.
        core->holdPublishes = true;
        onQueue([&] { engine->publishLocalVideoStream(second); });
        ASSERT_TRUE(waitUntil([&] {
            onQueue([&] {
                const auto& v = engine->videoEntities();
                if (v.size() == 2 && v[1].stream) newest = v[1].stream->streamId();
            });
            return !newest.empty();
        }));
        core->holdPublishes = c.hold;
        core->publishRefusals = c.refusals;
        for (int i = 0; i <= (c.hold ? ZuvRtcEngine::kPublishAttempts : 0); ++i) {
            engine->conferenceClientDidPcChannelError({}, "pub-2", newest, 3001);
            settle();
        }
        ASSERT_TRUE(waitUntil([&] {
            std::size_t left = 0;
            onQueue([&] { left = engine->videoEntities().size(); });
            return left == 1;
        }));
        onQueue([&] {
            ASSERT_EQ(engine->videoEntities().size(), 1u);
            EXPECT_EQ(engine->videoEntities()[0].guid, first);
            EXPECT_TRUE(engine->videoEntities()[0].publication);
            EXPECT_EQ(engine->cameraDeviceId(), first);
        });
        core->holdPublishes = false;
        core->publishRefusals = 0;
        core->releaseHeldPublishes();
        settle();
    }
}

// The conference's media health reaches the user: a camera of ours that sends nothing, and a
// microphone that gives no data once after it was opened.
TEST_F(LocalStreamTest, ASilentCameraAndASilentMicrophoneAreTold)
{
    join(true);
    core->publishRefusals = 0;
    onQueue([&] { engine->publishLocalVideoStream({}); });
    ASSERT_TRUE(waitFor("onLocalVideoStateChanged(0,2,0)"));
    std::string camera;
    onQueue([&] { camera = engine->videoEntities()[0].stream->streamId(); });
    handler.clear();
    const auto health = [&](const std::string& stream, int type) {
        core->fire([&](auto& o) {
            o.OnConferenceError("pub-1", stream, std::make_shared<base::Exception>(type, "media health"));
        });
        settle();
    };
    health("s-not-ours", 4003);
    health(camera, 4003);
    health(camera, 4002);
    health("", 4004);  // the microphone is closed: nothing to tell
    onQueue([&] { engine->setShouldMuteAudio(false); });
    health("", 4004);
    health("", 4004);
    EXPECT_EQ(only(handler.events(), "onError"), (std::vector<std::string>{"onError(1003,)", "onError(1017,)"}));
}

TEST_F(LocalStreamTest, AShareThatCannotBePublishedAgainEndsAndSaysSo)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display (run inside scripts/test-env)";
    const std::string id = startSharing();
    ASSERT_FALSE(id.empty());
    core->publishRefusals = -1;
    engine->conferenceClientDidPcChannelError({}, "pub-1", id, 3001);
    ASSERT_TRUE(waitFor("onLocalScreenCastStateChanged(0,0)"));
    ASSERT_TRUE(waitFor("onError(1808,screen)"));
    EXPECT_EQ(only(handler.events(), "onError"),
              (std::vector<std::string>{"onError(1801,already in publishing)", "onError(1808,screen)"}));
    EXPECT_EQ(only(handler.events(), "onLocalTrackRemoved"),
              std::vector<std::string>{"onLocalTrackRemoved(u-me," + id + ",0,5,2)"});
    onQueue([&] { EXPECT_FALSE(engine->isPublishScreenshare()); });
    EXPECT_FALSE(ZUVRTCManager::shareInstance()->screenCapture()->isRunning());
}

Json::Value json(const std::string& text)
{
    Json::Value v;
    Json::Reader().parse(text, v);
    return v;
}

TEST_F(LocalStreamTest, ConferenceUpdatesReportTheirFirstKnownKey)
{
    join(true);
    const struct {
        const char* update;
        std::vector<std::string> events;
    } cases[] = {
        {R"({"lock":true,"mode":"class"})", {"onChannelLocked(1)"}},
        {R"({"audioMuted":true,"allowUnmuteBySelf":false})", {"onChannelAudioMuted(1,0)"}},  // presenter
        {R"({"mode":"class"})", {"onChannelMode(class,0)"}},
        {R"({"mode":"class","extension":{"forceMode":true}})", {"onChannelMode(class,1)"}},
        {R"({"mode":"class","extension":"forceMode"})", {"onChannelMode(class,0)"}},
        {R"({"inlivecast":false})", {"onLiveStateChanged(0,0)"}},
        {R"({"recordPermission":"host"})", {"onChannelRecordPrivilegeChanged(host)"}},
        {R"({"somethingElse":1})", {}},
    };
    for (const auto& c : cases) {
        handler.clear();
        engine->conferenceClientDidConferenceUpdate({}, json(c.update));
        settle();
        std::vector<std::string> seen;
        for (const auto& e : handler.events())
            if (e.rfind("onChannel", 0) == 0 || e.rfind("onLive", 0) == 0 || e.rfind("onLocalMutedByHost", 0) == 0)
                seen.push_back(e);
        EXPECT_EQ(seen, c.events) << c.update;
    }
}

// In a room of one stream per user the host silences everybody, or one user, or the microphone is
// unplugged: the microphone track goes quiet (for everyone but a presenter), not only the icon, and
// stays quiet when the stream is sent again after a connection error.
TEST_F(LocalStreamTest, AHostsSilenceMutesTheMixedStreamsMicrophoneForGood)
{
    const struct {
        const char* what;
        std::function<void()> act;
        const char* byHost;
    } cases[] = {
        {"silence for all",
         [&] { engine->conferenceClientDidConferenceUpdate({}, json(R"({"audioMuted":true,"allowUnmuteBySelf":false})")); },
         "onLocalMutedByHost(1)"},
        {"the host's mute", [&] { engine->conferenceClientDidControlledMute({}, json(R"({"track":"audio"})")); }, nullptr},
        // Not the host's, but the same silence: the last microphone was unplugged.
        {"no microphone left",
         [&] {
             adm.microphones = 0;
             onQueue([&] { engine->refreshAudioDevice(); });
         },
         nullptr},
    };
    myRole = "guest";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c != cases) nextEngine();
        adm.microphones = 1;
        core->publishRefusals = 0;
        handler.clear();
        onQueue([&] { engine->setShouldMuteAudio(false); });
        join(false);
        ASSERT_TRUE(waitFor("onUserMuteAudio(u-me,0)"));
        std::string id;
        onQueue([&] { id = engine->localMixedEntity().stream->streamId(); });
        handler.clear();
        c.act();
        ASSERT_TRUE(waitFor("onUserMuteAudio(u-me,1)"));
        EXPECT_EQ(only(handler.events(), "onLocalMutedByHost"),
                  c.byHost ? std::vector<std::string>{c.byHost} : std::vector<std::string>{});
        EXPECT_EQ(only(core->calls(), "Mute " + id + " 1").size(), 1u);
        EXPECT_EQ(adm.muted, 1);
        // The stream's connection fails and it goes out again: its microphone stays muted.
        engine->conferenceClientDidPcChannelError({}, "session", id, 0);
        ASSERT_TRUE(waitUntil([&] { return only(core->calls(), "Publish").size() == 2; }));
        ASSERT_TRUE(waitUntil([&] { return only(core->calls(), "Mute " + id + " 1").size() == 2; }));
        EXPECT_EQ(only(core->calls(), "Unmute " + id + " 1").size(), 1u);  // the join's only
        EXPECT_TRUE(engine->shouldMuteAudio());
    }
}

TEST_F(LocalStreamTest, AHostsMuteTakesTheMicrophoneDownAndMalformedRequestsAreIgnored)
{
    join(true);
    core->publishRefusals = 0;
    onQueue([&] {
        engine->setShouldMuteAudio(false);
        engine->publishLocalAudioStream();
    });
    ASSERT_TRUE(waitFor("onLocalAudioStateChanged(2,0)"));
    engine->conferenceClientDidControlledMute({}, json(R"({"track":1})"));
    engine->conferenceClientDidRequestOpenDevice({}, std::nullopt);
    settle();
    EXPECT_TRUE(only(handler.events(), "onLocalMutedByHost").empty());
    engine->conferenceClientDidControlledMute({}, json(R"({"track":"audio"})"));
    ASSERT_TRUE(waitFor("onLocalAudioStateChanged(0,0)"));
    EXPECT_EQ(only(handler.events(), "onLocalMutedByHost"), std::vector<std::string>{"onLocalMutedByHost(1)"});
    EXPECT_EQ(only(handler.events(), "onLoopbackCaptureStateChanged"),
              std::vector<std::string>{"onLoopbackCaptureStateChanged(0)"});
    EXPECT_TRUE(micStreamId().empty());
    engine->conferenceClientDidRequestOpenDevice({}, json(R"({"track":"video"})"));
    ASSERT_TRUE(waitFor("onRequestOpenDevice(2)"));

    zuv::rtc::api::ZRTCConferenceRecord record{"rec-1", "p-me", "Server", "NoSpace"};
    engine->conferenceClientDidRecordLeft({}, record);
    ASSERT_TRUE(waitFor("onError(1829,no space)"));
    EXPECT_EQ(only(handler.events(), "onCloudRecordingStateChanged"),
              std::vector<std::string>{"onCloudRecordingStateChanged(u-me,rec-1,1,0)"});
}

TEST_F(LocalStreamTest, ComputerSoundKeepsTheAudioPublishedWhileTheMicrophoneIsMuted)
{
    join(true);
    core->publishRefusals = 0;
    onQueue([&] {
        engine->setShouldMuteAudio(false);
        engine->startDesktopAudio();
        engine->publishLocalAudioStream();
    });
    ASSERT_TRUE(waitFor("onLoopbackCaptureStateChanged(1)"));
    const std::string id = micStreamId();
    onQueue([&] { engine->muteAudioWhileSharingDesktopAudio(); });
    settle();
    EXPECT_EQ(micStreamId(), id);  // still published, carrying the computer sound
    EXPECT_EQ(adm.muted, 1);
    EXPECT_EQ(only(handler.events(), "onLocalAudioStateChanged"),
              (std::vector<std::string>{"onLocalAudioStateChanged(2,0)", "onLocalAudioStateChanged(0,0)"}));
    handler.clear();
    onQueue([&] { engine->endDesktopAudio(); });
    EXPECT_FALSE(engine->isSharingDesktopAudio());
    // Its end is reported as its start was, once: a second end finds nothing to end.
    onQueue([&] { engine->endDesktopAudio(); });
    ASSERT_TRUE(waitFor("onLoopbackCaptureStateChanged(0)"));
    settle();
    EXPECT_EQ(only(handler.events(), "onLoopbackCaptureStateChanged"),
              std::vector<std::string>{"onLoopbackCaptureStateChanged(0)"});

    // A loopback capture that does not start is not reported as shared.
    handler.clear();
    adm.loopback = -1;
    onQueue([&] { engine->startDesktopAudio(); });
    settle();
    EXPECT_FALSE(engine->isSharingDesktopAudio());
    EXPECT_EQ(only(handler.events(), "onLoopbackCaptureStateChanged"),
              std::vector<std::string>{"onLoopbackCaptureStateChanged(0)"});
}

// The device module outlives the meeting: a computer sound still shared when the meeting ends is
// stopped there and told ended, in both stream modes.
TEST_F(LocalStreamTest, TheMeetingsEndStopsTheComputerSoundItShared)
{
    for (const bool split : {true, false}) {
        SCOPED_TRACE(split ? "split" : "mixed");
        join(split);
        core->publishRefusals = 0;
        onQueue([&] {
            engine->setShouldMuteAudio(false);
            engine->startDesktopAudio();
        });
        ASSERT_TRUE(engine->isSharingDesktopAudio());
        handler.clear();
        adm.loopbackStops = 0;
        engine->endEngine();
        settle();
        EXPECT_EQ(adm.loopbackStops, 1);
        EXPECT_FALSE(engine->isSharingDesktopAudio());
        EXPECT_EQ(only(handler.events(), "onLoopbackCaptureStateChanged"),
                  std::vector<std::string>{"onLoopbackCaptureStateChanged(0)"});
        nextEngine();
    }
}

TEST_F(LocalStreamTest, AWhiteboardWindowStreamIsToldStartedOnceItsPublicationExists)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display (run inside scripts/test-env)";
    join(true);
    core->publishRefusals = 0;
    onQueue([&] { engine->startWhiteboardStream(0); });  // no such window
    settle();
    EXPECT_TRUE(only(core->calls(), "Publish").empty());
    QWindow window;
    window.resize(320, 240);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isExposed(); }));
    const int wid = int(window.winId());
    onQueue([&] { engine->startWhiteboardStream(wid); });
    ASSERT_TRUE(waitFor("onLiveStreamStateChanged(1,0)"));
    onQueue([&] { engine->stopWhiteboardStream(); });
    settle();
    EXPECT_EQ(only(handler.events(), "onLiveStreamStateChanged"),
              (std::vector<std::string>{"onLiveStreamStateChanged(1,0)", "onLiveStreamStateChanged(0,0)"}));
    EXPECT_EQ(only(core->calls(), "UnPublish").size(), 1u);

    // The meeting's end takes the stream along and says so once: the live-stream state outlives
    // the engine when the same window joins the meeting again.
    handler.clear();
    onQueue([&] { engine->startWhiteboardStream(wid); });
    ASSERT_TRUE(waitFor("onLiveStreamStateChanged(1,0)"));
    engine->endEngine();
    engine->endEngine();
    settle();
    EXPECT_EQ(only(handler.events(), "onLiveStreamStateChanged"),
              (std::vector<std::string>{"onLiveStreamStateChanged(1,0)", "onLiveStreamStateChanged(0,0)"}));
    nextEngine();
}

// A connection error of the whiteboard's stream ends it (an unusable session keeps the stream's
// record, any other error stops it whole) and says so, so the meeting can start it again.
TEST_F(LocalStreamTest, AWhiteboardStreamEndedByItsConnectionsErrorIsToldStopped)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display (run inside scripts/test-env)";
    join(true);
    core->publishRefusals = 0;
    QWindow window;
    window.resize(320, 240);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isExposed(); }));
    auto* rtc = ZUVRTCManager::shareInstance();
    for (const int type : {3001, 0}) {
        SCOPED_TRACE(type);
        handler.clear();
        const std::size_t unpublished = only(core->calls(), "UnPublish").size();
        onQueue([&] { engine->startWhiteboardStream(int(window.winId())); });
        ASSERT_TRUE(waitFor("onLiveStreamStateChanged(1,0)"));
        std::string board;
        onQueue([&] { board = engine->whiteboardShareEntity().stream->streamId(); });
        onQueue([&] { engine->conferenceClientDidPcChannelError({}, "pub-board", board, type); });
        settle();
        EXPECT_EQ(only(handler.events(), "onLiveStreamStateChanged"),
                  (std::vector<std::string>{"onLiveStreamStateChanged(1,0)", "onLiveStreamStateChanged(0,0)"}));
        EXPECT_EQ(only(core->calls(), "UnPublish").size(), unpublished + 1);
        EXPECT_FALSE(rtc->whiteboardCapture()->isRunning());
        onQueue([&] { EXPECT_FALSE(engine->isPublishWhiteboardShare()); });
    }
}

TEST_F(LocalStreamTest, CamerasTakeTheEffectSwitchesNowAndLater)
{
    join(true);
    core->publishRefusals = 0;
    onQueue([&] {
        engine->switchBeautyMode(true);
        engine->publishLocalVideoStream({});
    });
    ASSERT_TRUE(waitFor("onLocalVideoStateChanged(0,2,0)"));
    onQueue([&] {
        const auto& p = engine->videoEntities().at(0).videoProcessor;
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->beautyMode());
        engine->switchBeautyMode(false);
        engine->switchReplaceMode(false, "/backgrounds/beach.png");
        EXPECT_FALSE(p->beautyMode());
        EXPECT_EQ(p->bgImagePath(), "/backgrounds/beach.png");
    });
}

// A background replacement that cannot start is told, at a switch-on and when a camera starts with it
// on, so the user sees it go off (its camera sends no picture meanwhile); one that starts tells nothing.
TEST_F(LocalStreamTest, ABackgroundReplacementThatCannotStartIsTold)
{
    struct Replace : zuv::rtc::ReplaceEngine {
        explicit Replace(bool starts) : starts(starts) {}
        bool init(const std::string&, const std::string&, const std::string&) override { return starts; }
        void processYUVData(std::uint8_t*, unsigned) override {}
        int changeBGImage(const std::string&) override { return 0; }
        bool isReplacing() const override { return false; }
        void deinit() override {}
        bool starts;
    };
    std::atomic<bool> starts{false};
    const zuv::rtc::VideoEffectEngineMakers kept = zuv::rtc::defaultVideoEffectEngineMakers();
    zuv::rtc::VideoEffectEngineMakers makers;
    makers.makeReplace = [&starts] { return std::make_unique<Replace>(starts.load()); };
    zuv::rtc::setDefaultVideoEffectEngineMakers(makers);
    const auto told = [&] { return only(handler.events(), "onVirtualBackgroundSourceEnabled"); };

    join(true);
    core->publishRefusals = 0;
    onQueue([&] { engine->switchReplaceMode(true, "/backgrounds/beach.png"); });  // no camera yet
    settle();
    EXPECT_TRUE(told().empty());
    onQueue([&] { engine->publishLocalVideoStream({}); });
    ASSERT_TRUE(waitFor("onVirtualBackgroundSourceEnabled(0,1)"));
    onQueue([&] { engine->switchReplaceMode(true, "/backgrounds/beach.png"); });
    settle();
    EXPECT_EQ(told().size(), 2u);
    onQueue([&] { engine->switchReplaceMode(false, ""); });
    starts = true;
    onQueue([&] { engine->switchReplaceMode(true, "/backgrounds/beach.png"); });
    settle();
    EXPECT_EQ(told().size(), 2u);
    zuv::rtc::setDefaultVideoEffectEngineMakers(kept);
}

TEST(ShareBitrate, FollowsTheDisplaysHeightAtFullHdWidth)
{
    const struct {
        double w, h;
        std::uint64_t kbps;
    } cases[] = {{1920, 1080, 2700}, {2560, 1440, 2700}, {1440, 900, 3000}, {1920, 1200, 3000}, {0, 1080, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(zuv::rtc::native::shareMaxBitrateKbps(c.w, c.h), c.kbps) << c.w << "x" << c.h;
}

TEST_F(LocalStreamTest, AShareIsReportedOnlyOnceItsPublicationExists)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display (run inside scripts/test-env)";
    join(true);
    // Refused for good: never reported started, capture and mark cleared.
    onQueue([&] { engine->publishScreen(0); });
    settleRetries("onLocalScreenCastStateChanged(3,5)");
    EXPECT_TRUE(only(handler.events(), "onLocalTrackAvailable").empty());
    onQueue([&] {
        EXPECT_FALSE(engine->isPublishScreenshare());
        EXPECT_FALSE(engine->localShareEntity().stream);
    });
    EXPECT_FALSE(ZUVRTCManager::shareInstance()->screenCapture()->isRunning());

    // An index past the displays is refused before anything starts.
    onQueue([&] { engine->publishScreen(1); });
    onQueue([&] { EXPECT_FALSE(engine->isPublishScreenshare()); });

    handler.clear();
    core->publishRefusals = 0;
    onQueue([&] { engine->publishScreen(0); });
    ASSERT_TRUE(waitFor("onLocalScreenCastStateChanged(2,0)"));
    std::string id;
    onQueue([&] { id = engine->localShareEntity().stream->streamId(); });
    EXPECT_EQ(only(handler.events(), "onLocalTrackAvailable"),
              std::vector<std::string>{"onLocalTrackAvailable(u-me," + id + ",0,5,2)"});
    // Resume without a pause does nothing; pause and resume mute the share's video.
    engine->resumePublishScreen();
    settle();
    EXPECT_TRUE(only(core->calls(), "Unmute").empty());
    engine->pausePublishScreen();
    ASSERT_TRUE(waitFor("onLocalScreenCastStateChanged(11,0)"));
    engine->resumePublishScreen();
    ASSERT_TRUE(waitFor("onLocalScreenCastStateChanged(12,0)"));
    EXPECT_EQ(only(core->calls(), "Mute"), std::vector<std::string>{"Mute " + id + " 2"});
    EXPECT_EQ(only(core->calls(), "Unmute"), std::vector<std::string>{"Unmute " + id + " 2"});
    onQueue([&] { engine->stopPublishScreen(); });
    settle();
    EXPECT_EQ(only(handler.events(), "onLocalScreenCastStateChanged"),
              (std::vector<std::string>{"onLocalScreenCastStateChanged(2,0)", "onLocalScreenCastStateChanged(11,0)",
                                        "onLocalScreenCastStateChanged(12,0)", "onLocalScreenCastStateChanged(0,0)"}));
    EXPECT_EQ(only(core->calls(), "UnPublish").size(), 1u);
}

TEST_F(LocalStreamTest, APausedShareStaysPausedWhenItsPublicationIsBuiltAgain)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display (run inside scripts/test-env)";
    const std::string id = startSharing(true);
    ASSERT_FALSE(id.empty());
    const std::vector<std::string> mute{"Mute " + id + " 2"};
    ASSERT_EQ(only(core->calls(), "Mute"), mute);

    // The connection fails: the new publication goes out with the video muted again.
    engine->conferenceClientDidPcChannelError({}, "pub-1", id, 3001);
    ASSERT_TRUE(waitUntil([&] { return only(core->calls(), "Mute").size() == 2; }));
    EXPECT_EQ(only(core->calls(), "Mute"), (std::vector<std::string>{mute[0], mute[0]}));
    EXPECT_TRUE(only(core->calls(), "Unmute").empty());
    EXPECT_TRUE(only(handler.events(), "onLocalScreenCastStateChanged(12").empty());
    // Resuming afterwards opens the new publication's video.
    expectResumeUnmutes(id);
}

// Two failures in a row: the first rebuilt publication's refusal of the mute comes after the second
// was built; it speaks for a publication gone, so the share stays paused and the second is muted.
TEST_F(LocalStreamTest, AMuteRefusedByAPublicationBuiltOverLeavesTheShareUnpaused)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display (run inside scripts/test-env)";
    const std::string id = startSharing(true);
    ASSERT_FALSE(id.empty());
    core->holdMutes = true;
    engine->conferenceClientDidPcChannelError({}, "pub-1", id, 3001);
    ASSERT_TRUE(waitUntil([&] { return core->heldMuteCount() == 1; }));
    engine->conferenceClientDidPcChannelError({}, "pub-2", id, 3001);
    ASSERT_TRUE(waitUntil([&] { return core->heldMuteCount() == 2; }));
    core->answerHeldMute(0, false);
    core->answerHeldMute(1, true);
    settle();
    EXPECT_TRUE(only(handler.events(), "onLocalScreenCastStateChanged(12").empty()) << "the share was told running";
    // Still paused: resuming opens the video of the publication that is.
    expectResumeUnmutes(id);
}

// The pause is answered by the publication only after it was built over: the new one went out live
// while the share was not yet paused; it is muted once the pause holds.
TEST_F(LocalStreamTest, APauseAnsweredAfterThePublicationWasBuiltOverMutesTheNewOne)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display (run inside scripts/test-env)";
    const std::string id = startSharing();
    ASSERT_FALSE(id.empty());
    core->holdMutes = true;
    engine->pausePublishScreen();
    ASSERT_TRUE(waitUntil([&] { return core->heldMuteCount() == 1; }));
    engine->conferenceClientDidPcChannelError({}, "pub-1", id, 3001);
    ASSERT_TRUE(waitUntil([&] { return only(core->calls(), "Publish").size() == 2; }));
    settle();
    ASSERT_EQ(core->heldMuteCount(), 1u) << "the share was not paused yet: nothing to mute again";
    core->answerHeldMute(0, true);
    ASSERT_TRUE(waitFor("onLocalScreenCastStateChanged(11,0)"));
    EXPECT_TRUE(waitUntil([&] { return core->heldMuteCount() == 2; })) << "the new publication stays live";
}

TEST_F(LocalStreamTest, AShareStoppedBeforeItsPublicationArrivesIsAbandoned)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display (run inside scripts/test-env)";
    join(true);
    core->publishRefusals = 0;
    core->holdPublishes = true;
    onQueue([&] { engine->publishScreen(0); });
    settle();
    onQueue([&] { engine->stopPublishScreen(); });
    core->releaseHeldPublishes();
    settle();
    EXPECT_EQ(only(core->calls(), "UnPublish"), std::vector<std::string>{"UnPublish pub-1"});
    EXPECT_TRUE(only(handler.events(), "onLocalScreenCastStateChanged(2").empty());
    onQueue([&] {
        EXPECT_FALSE(engine->isPublishScreenshare());
        EXPECT_FALSE(engine->localShareEntity().publication);
    });
}

TEST_F(LocalStreamTest, ARemoteShareEndsTheOwnOnlyWhenItsOwnerMayShare)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display (run inside scripts/test-env)";
    roleOf["p-audience"] = "audience";
    join(true, {{"p-audience", "u-audience"}, {"p-presenter", "u-presenter"}});
    core->publishRefusals = 0;
    onQueue([&] { engine->publishScreen(0); });
    ASSERT_TRUE(waitFor("onLocalScreenCastStateChanged(2,0)"));
    auto share = [](const std::string& id, const std::string& owner) {
        auto s = std::make_shared<zuv::rtc::base::RemoteStream>(id, owner);
        s->has_audio_ = false;
        s->has_video_ = true;
        s->SetSource({zuv::rtc::base::AudioSourceInfo::kUnknown, zuv::rtc::base::VideoSourceInfo::kScreenCast});
        return s;
    };
    core->fire([&](auto& o) { o.OnStreamAdded(share("s-audience", "p-audience")); });
    settle();
    onQueue([&] { EXPECT_TRUE(engine->isPublishScreenshare()); });
    core->fire([&](auto& o) { o.OnStreamAdded(share("s-presenter", "p-presenter")); });
    ASSERT_TRUE(waitFor("onLocalScreenCastStateChanged(0,0)"));
    onQueue([&] { EXPECT_FALSE(engine->isPublishScreenshare()); });
}

// The settings dialog's preview: a view made by the canvas library, here a frame counter.
class CountingTestView : public zuv::rtc::engine::ICameraTestView {
public:
    struct Sink : zuv::media::VideoSinkInterface {
        std::atomic<int> frames{0};
        void onFrame(const zuv::media::VideoFrame&) override { ++frames; }
    };
    explicit CountingTestView(std::shared_ptr<Sink> s, std::atomic<QThread*>* destroyedOn = nullptr)
        : m_sink(std::move(s)), m_destroyedOn(destroyedOn)
    {
    }
    ~CountingTestView() override
    {
        if (m_destroyedOn) *m_destroyedOn = QThread::currentThread();
    }
    std::shared_ptr<zuv::media::VideoSinkInterface> sink() const override { return m_sink; }

private:
    std::shared_ptr<Sink> m_sink;
    std::atomic<QThread*>* m_destroyedOn;
};

// The preview's widget belongs to the interface thread, though an engine usually goes on
// "engine.working" (its end there drops the last reference).
TEST_F(LocalStreamTest, ThePreviewOfAnEngineThatGoesIsDestroyedOnTheInterfaceThread)
{
    std::atomic<QThread*> destroyedOn{nullptr};
    zuv::rtc::engine::setCameraTestViewMaker([&](void*) -> std::unique_ptr<zuv::rtc::engine::ICameraTestView> {
        return std::make_unique<CountingTestView>(std::make_shared<CountingTestView::Sink>(), &destroyedOn);
    });
    int parent = 0;
    engine->attachCameraTestView(&parent);
    settle();
    onQueue([&] {
        auto last = std::move(engine);
        last->endEngine();
    });
    makeEngine();
    ASSERT_TRUE(waitUntil([&] { return destroyedOn.load() != nullptr; }));
    EXPECT_EQ(destroyedOn.load(), QCoreApplication::instance()->thread());
    zuv::rtc::engine::setCameraTestViewMaker({});
}

TEST_F(LocalStreamTest, TheCameraPreviewShowsThePublishedCameraOrAnOwnCaptureThatStopsWithIt)
{
    auto sink = std::make_shared<CountingTestView::Sink>();
    zuv::rtc::engine::setCameraTestViewMaker(
        [sink](void*) { return std::make_unique<CountingTestView>(sink); });
    join(true);
    int parent = 0;
    engine->attachCameraTestView(nullptr);  // no parent: nothing
    settle();
    onQueue([&] { EXPECT_FALSE(engine->testEntity().stream); });

    // No camera published: the preview runs a capture of its own, stopped when it goes.
    engine->attachCameraTestView(&parent);
    settle();
    std::shared_ptr<zuv::rtc::RTCCameraVideoCapturer> own;
    onQueue([&] { own = engine->testEntity().capturer; });
    ASSERT_TRUE(own);
    ASSERT_TRUE(waitUntil([&] { return sink->frames > 3; }));
    engine->detachCameraTestView();
    settle();
    EXPECT_FALSE(own->willBeRunning());

    // A published camera is shown as it is and keeps running after the preview.
    core->publishRefusals = 0;
    onQueue([&] {
        engine->setShouldMuteVideo(false);
        engine->publishLocalVideoStream({});
    });
    ASSERT_TRUE(waitFor("onLocalVideoStateChanged(0,2,0)"));
    engine->attachCameraTestView(&parent);
    settle();
    std::shared_ptr<zuv::rtc::RTCCameraVideoCapturer> published;
    onQueue([&] {
        published = engine->videoEntities().front().capturer;
        EXPECT_EQ(engine->testEntity().stream, engine->videoEntities().front().stream);
    });
    engine->detachCameraTestView();
    settle();
    EXPECT_TRUE(published->willBeRunning());
    zuv::rtc::engine::setCameraTestViewMaker({});
}

// The main view shows our own camera while the settings' preview shows it too: withdrawing the
// camera takes it off the main view, though the preview keeps the stream and its capture running.
TEST_F(LocalStreamTest, AWithdrawnCameraLeavesTheMainViewWhileThePreviewKeepsIt)
{
    auto previewSink = std::make_shared<CountingTestView::Sink>();
    zuv::rtc::engine::setCameraTestViewMaker(
        [previewSink](void*) { return std::make_unique<CountingTestView>(previewSink); });
    struct Canvas : zuv::rtc::engine::IMainVideoCanvas {
        std::shared_ptr<CountingTestView::Sink> sink = std::make_shared<CountingTestView::Sink>();
        void setScale(double) override {}
        std::shared_ptr<zuv::media::VideoSinkInterface> renderSink() const override { return sink; }
    } canvas;
    engine->setMainCanvas(&canvas);
    join(true);
    core->publishRefusals = 0;
    onQueue([&] {
        engine->setShouldMuteVideo(false);
        engine->publishLocalVideoStream({});
    });
    ASSERT_TRUE(waitFor("onLocalVideoStateChanged(0,2,0)"));
    std::string guid;
    onQueue([&] { guid = engine->videoEntities().front().guid; });
    engine->setMainSpeakerCanvasActive(true, "u-me", guid);
    int parent = 0;
    engine->attachCameraTestView(&parent);
    settle();
    onQueue([&] {
        ASSERT_EQ(engine->videoEntities().size(), 1u);
        EXPECT_EQ(engine->mainStream(), engine->videoEntities().front().stream);
        EXPECT_EQ(engine->testEntity().stream, engine->videoEntities().front().stream);
    });
    ASSERT_TRUE(waitUntil([&] { return canvas.sink->frames > 3; }));
    onQueue([&] { engine->unpublishLocalVideoStream({}, false); });
    settle();
    canvas.sink->frames = 0;
    const int shown = previewSink->frames;
    ASSERT_TRUE(waitUntil([&] { return previewSink->frames > shown + 5; })) << "the preview stopped";
    EXPECT_EQ(canvas.sink->frames, 0) << "the main view still shows the withdrawn camera";
    onQueue([&] { EXPECT_FALSE(engine->mainStream()); });
    engine->detachCameraTestView();
    engine->setMainCanvas(nullptr);
    settle();
    zuv::rtc::engine::setCameraTestViewMaker({});
}

// The settings' preview of an own capture follows the beauty switch while it runs.
TEST_F(LocalStreamTest, TheCameraPreviewFollowsTheEffectSwitches)
{
    auto sink = std::make_shared<CountingTestView::Sink>();
    zuv::rtc::engine::setCameraTestViewMaker(
        [sink](void*) { return std::make_unique<CountingTestView>(sink); });
    join(true);
    int parent = 0;
    engine->attachCameraTestView(&parent);
    settle();
    std::shared_ptr<zuv::rtc::ZUVVideoProcessor> preview;
    onQueue([&] { preview = engine->testEntity().videoProcessor; });
    ASSERT_TRUE(preview);
    EXPECT_FALSE(preview->beautyMode());
    onQueue([&] { engine->switchBeautyMode(true); });
    EXPECT_TRUE(preview->beautyMode());
    onQueue([&] { engine->switchBeautyMode(false); });
    EXPECT_FALSE(preview->beautyMode());
    engine->detachCameraTestView();
    settle();
    zuv::rtc::engine::setCameraTestViewMaker({});
}

// The settings' preview holds the camera: a camera started meanwhile takes over its capture instead
// of opening the device again, withdrawing it leaves the preview running, a camera chosen then is
// what the preview shows, and closing the preview stops the camera.
TEST_F(LocalStreamTest, ACameraStartedUnderTheSettingsPreviewTakesOverItsCapture)
{
    auto sink = std::make_shared<CountingTestView::Sink>();
    zuv::rtc::engine::setCameraTestViewMaker([sink](void*) { return std::make_unique<CountingTestView>(sink); });
    join(true);
    core->publishRefusals = 0;
    int parent = 0;
    engine->attachCameraTestView(&parent);
    settle();
    std::shared_ptr<RTCCameraVideoCapturer> preview;
    onQueue([&] { preview = engine->testEntity().capturer; });
    ASSERT_TRUE(preview);
    ASSERT_TRUE(waitUntil([&] { return preview->willBeRunning(); }));
    onQueue([&] {
        engine->setShouldMuteVideo(false);
        engine->publishLocalVideoStream({});
    });
    ASSERT_TRUE(waitFor("onLocalVideoStateChanged(0,2,0)"));
    onQueue([&] {
        ASSERT_EQ(engine->videoEntities().size(), 1u);
        EXPECT_EQ(engine->videoEntities()[0].capturer, preview);
        engine->unpublishLocalVideoStream({}, false);
    });
    settle();
    EXPECT_TRUE(preview->willBeRunning()) << "the preview stopped with the camera";
    // No camera sent now: choosing a camera (re)starts the preview's capture on it.
    expectAChoiceRestarts(*preview);
    engine->detachCameraTestView();
    settle();
    EXPECT_FALSE(preview->willBeRunning()) << "the camera runs on after the preview closed";
    zuv::rtc::engine::setCameraTestViewMaker({});
}

// With the meeting's one stream and the camera off, the settings' preview runs on that stream's
// capturer: a camera chosen then is what the preview shows, the HD switch restarts the preview
// rather than stopping it, and the meeting's camera stays off throughout.
TEST_F(LocalStreamTest, WhileTheMixedCameraIsOffThePreviewFollowsTheCameraChoiceAndTheHdSwitch)
{
    auto sink = std::make_shared<CountingTestView::Sink>();
    zuv::rtc::engine::setCameraTestViewMaker([sink](void*) { return std::make_unique<CountingTestView>(sink); });
    core->publishRefusals = 0;
    onQueue([&] { engine->setShouldMuteVideo(true); });
    join(false);
    ASSERT_TRUE(waitFor("onLocalTrackRemoved"));
    int parent = 0;
    engine->attachCameraTestView(&parent);
    settle();
    std::shared_ptr<RTCCameraVideoCapturer> preview;
    onQueue([&] {
        preview = engine->testEntity().capturer;
        EXPECT_EQ(preview, engine->localMixedEntity().capturer);
    });
    ASSERT_TRUE(preview);
    ASSERT_TRUE(waitUntil([&] { return preview->willBeRunning(); }));
    expectAChoiceRestarts(*preview);
    onQueue([&] { engine->switchHDMode(true); });
    settle();
    EXPECT_TRUE(preview->willBeRunning()) << "the HD switch stopped the preview";
    onQueue([&] { EXPECT_TRUE(engine->shouldMuteVideo()); });
    EXPECT_TRUE(only(handler.events(), "onLocalVideoStateChanged(0,2").empty()) << "the meeting's camera went on";
    engine->detachCameraTestView();
    settle();
    EXPECT_FALSE(preview->willBeRunning()) << "the camera runs on after the preview closed";
    zuv::rtc::engine::setCameraTestViewMaker({});
}

// Sets an environment variable and puts back what it was on every way out of the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) m_old = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() { m_old ? setenv(m_name, m_old->c_str(), 1) : unsetenv(m_name); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// The settings' preview seen through a sink that tells the second test camera (blue) from the first
// (grey); installed as the preview's view until the test puts the maker back.
struct TintSink : CountingTestView::Sink {
    std::atomic<bool> blue{false};
    void onFrame(const zuv::media::VideoFrame& f) override
    {
        if (f.buffer) blue = f.buffer->dataU()[0] > 164;
        ++frames;
    }
};
std::shared_ptr<TintSink> tintedPreview()
{
    auto sink = std::make_shared<TintSink>();
    zuv::rtc::engine::setCameraTestViewMaker([sink](void*) { return std::make_unique<CountingTestView>(sink); });
    return sink;
}

// An unrelated camera goes while the settings' preview shows the second camera (blue): with the
// mixed stream's camera off, in split mode where the preview shows the published second camera, and
// with the mixed stream's camera on, whose capture the preview shares. The preview (and the meeting's
// camera) stays on the chosen camera rather than going to the first one listed (grey). In split mode
// with both cameras published the preview runs on the first one's capture (grey) while the choice
// names the second: that capture keeps its own camera, or the first stream would show the second's.
TEST_F(LocalStreamTest, ThePreviewStaysOnTheChosenCameraWhenAnotherCameraGoes)
{
    const ScopedEnv twoCameras("ZUV_TEST_CAMERAS", "2");
    const auto cameras = RTCCameraVideoCapturer::captureDevices();
    if (cameras.size() < 2) GTEST_SKIP() << "no second test camera (run inside scripts/test-env)";
    const std::string first = cameras[0].uniqueId, second = cameras[1].uniqueId;
    const auto sink = tintedPreview();
    core->publishRefusals = 0;
    const auto seenAfter = [&](int more) {
        const int from = sink->frames;
        return waitUntil([&] { return sink->frames >= from + more; });
    };
    enum Case { MixedOff, Split, MixedOn, SplitBoth };
    for (const Case c : {MixedOff, Split, MixedOn, SplitBoth}) {
        const bool split = c == Split;
        const bool blue = c != SplitBoth;  // the picture the preview shows throughout
        SCOPED_TRACE(c == Split        ? "split mode, the second camera published"
                     : c == MixedOff   ? "mixed stream, camera off"
                     : c == MixedOn    ? "mixed stream, camera on (the preview shares it)"
                                       : "split mode, both cameras published");
        int parent = 0;
        if (c == SplitBoth) {
            join(true);
            onQueue([&] {
                engine->setShouldMuteVideo(false);
                engine->publishLocalVideoStream(first);
                engine->publishLocalVideoStream(second);
            });
            ASSERT_TRUE(waitUntil([&] { return only(core->calls(), "Publish").size() >= 2; }));
            settle();
            engine->setCameraDeviceId(second);
            engine->attachCameraTestView(&parent);
        } else if (c == MixedOn) {
            onQueue([&] { engine->setShouldMuteVideo(false); });
            join(false);
            engine->attachCameraTestView(&parent);
            settle();
            engine->setCameraDeviceId(second);
            engine->changeVideoDevice(second);
        } else if (split) {
            join(true);
            engine->attachCameraTestView(&parent);
            settle();
            onQueue([&] {
                engine->setShouldMuteVideo(false);
                engine->publishLocalVideoStream(second);
            });
            ASSERT_TRUE(waitFor("onLocalVideoStateChanged(0,2,0)"));
        } else {
            onQueue([&] { engine->setShouldMuteVideo(true); });
            join(false);
            ASSERT_TRUE(waitFor("onLocalTrackRemoved"));
            engine->attachCameraTestView(&parent);
            settle();
            engine->setCameraDeviceId(second);
            engine->changeVideoDevice(second);
        }
        ASSERT_TRUE(waitUntil([&] { return sink->blue == blue && sink->frames > 3; })) << "the preview never showed it";
        onQueue([&] {
            engine->cameraListChanged({first, second, "gone"});
            engine->cameraListChanged({first, second});
        });
        ASSERT_TRUE(seenAfter(15));
        EXPECT_EQ(sink->blue, blue) << "the preview went to another camera";
        EXPECT_EQ(engine->cameraDeviceId(), second);
        engine->detachCameraTestView();
        settle();
        nextEngine();
        core->publishRefusals = 0;
    }
    zuv::rtc::engine::setCameraTestViewMaker({});
}

// The user picks a camera (settings thread) while the engine's queue reads, uses and keeps the
// camera choice: the split-mode change of an earlier pick, the re-choice after a camera went; with
// the mixed stream the change of an earlier pick, the restart after a camera went and the camera's
// unmute answer, there with the camera turned off just before the pick, so that the pick's own
// change does nothing. The pick comes last and stays, as the engine's camera and, in split mode, as
// the one the camera stream captures.
TEST_F(LocalStreamTest, AUserCameraPickDuringTheEnginesChoiceWins)
{
    const ScopedEnv twoCameras("ZUV_TEST_CAMERAS", "2");
    const auto cameras = RTCCameraVideoCapturer::captureDevices();
    if (cameras.size() < 2) GTEST_SKIP() << "no second test camera (run inside scripts/test-env)";
    const std::string first = cameras[0].uniqueId, second = cameras[1].uniqueId;
    // As the adapter's camera pick does it.
    const auto pick = [&](const std::string& id) {
        engine->setCameraDeviceId(id);
        engine->changeVideoDevice(id);
    };
    // As the adapter's camera mute does it.
    const auto turnCamera = [&](bool on) {
        ZUVRTCManager::shareInstance()->engineWorkingQueue().post(
            [&, on] { engine->muteMixedStreamVideo(!on); });
    };
    const auto listChange = [&] {
        onQueue([&] {
            engine->cameraListChanged({first, second, "gone"});
            engine->cameraListChanged({first, second});
        });
    };
    struct Case {
        const char* step;
        std::string before, picked;
        std::function<void()> run;
        bool offFirst;                  // the user turns the camera off just before the pick
        std::function<void()> prepare;  // before the engine's step is watched
        int leastReads = 1;             // how many locked reads of the choice the step makes at least
    };
    const auto expectThePickStays = [&](const Case& c) {
        if (c.prepare) c.prepare();
        engine->setCameraDeviceId(c.before);
        std::thread picker;
        std::atomic<bool> armed{true};
        std::atomic<int> reads{0};
        ZuvRtcEngine::betweenCameraReadAndKeep = [&] {
            ++reads;
            if (!armed.exchange(false)) return;
            picker = startUntilItWaits([&] {
                if (c.offFirst) turnCamera(false);
                pick(c.picked);
            });
        };
        c.run();
        const bool fired = waitUntil([&] { return !armed; });
        settle();
        if (picker.joinable()) picker.join();
        settle();
        ZuvRtcEngine::betweenCameraReadAndKeep = {};
        ASSERT_TRUE(fired) << c.step;
        EXPECT_GE(reads.load(), c.leastReads) << c.step;
        EXPECT_EQ(engine->cameraDeviceId(), c.picked) << c.step;
    };

    join(true);
    core->publishRefusals = 0;
    onQueue([&] {
        engine->setShouldMuteVideo(false);
        engine->publishLocalVideoStream({});
    });
    ASSERT_TRUE(waitFor("onLocalVideoStateChanged(0,2,0)"));
    const Case split[] = {
        {"an earlier pick's change", first, second, [&] { pick(first); }, false, {}},
        {"the re-choice after a camera went", "gone", second, listChange, false, {}},
    };
    for (const auto& c : split) {
        expectThePickStays(c);
        onQueue([&] {
            ASSERT_EQ(engine->videoEntities().size(), 1u) << c.step;
            EXPECT_EQ(engine->videoEntities()[0].guid, c.picked) << c.step;
        });
    }

    nextEngine();
    core->publishRefusals = 0;
    onQueue([&] { engine->setShouldMuteVideo(false); });
    join(false);
    ASSERT_TRUE(waitFor("onLocalVideoStateChanged(0,2,0)"));
    // Each case leaves the camera off.
    const auto onAgain = [&] {
        handler.clear();
        turnCamera(true);
        ASSERT_TRUE(waitFor("onLocalVideoStateChanged(0,2,0)"));
    };
    const Case mixed[] = {
        {"the mixed camera's change of an earlier pick", first, second, [&] { pick(first); }, true, {}},
        // The camera in use going restarts the mixed camera and then chooses again: the restart must
        // hold the choice too, or a pick made while it starts the first camera is overwritten.
        {"the mixed camera's restart after a camera went", "gone", second, listChange, true, onAgain, 2},
        {"the mixed camera's unmute answer", first, second, [&] { turnCamera(true); }, true, {}},
    };
    for (const auto& c : mixed) expectThePickStays(c);
}

// The main view was given to the local user before the meeting's mixed stream existed: the camera,
// once on, is what the main view shows.
TEST_F(LocalStreamTest, TheMainViewShowsTheLocalCameraChosenBeforeItsStreamExisted)
{
    struct Sink : zuv::media::VideoSinkInterface {
        void onFrame(const zuv::media::VideoFrame&) override {}
    };
    struct Canvas : zuv::rtc::engine::IMainVideoCanvas {
        std::shared_ptr<Sink> sink = std::make_shared<Sink>();
        void setScale(double) override {}
        std::shared_ptr<zuv::media::VideoSinkInterface> renderSink() const override { return sink; }
    } canvas;
    engine->setMainCanvas(&canvas);
    engine->setMainSpeakerCanvasActive(true, "u-me", "0");
    settle();
    core->publishRefusals = 0;
    onQueue([&] { engine->setShouldMuteVideo(false); });
    join(false);
    ASSERT_TRUE(waitFor("onLocalVideoStateChanged(0,2,0)"));
    onQueue([&] {
        ASSERT_TRUE(engine->localMixedEntity().stream);
        EXPECT_EQ(engine->mainStream(), engine->localMixedEntity().stream);
    });
    engine->setMainCanvas(nullptr);
    settle();
}

TEST_F(LocalStreamTest, ACameraThatGoesTakesItsStreamAlongAndOneThatComesChangesNothing)
{
    const ScopedEnv twoCameras("ZUV_TEST_CAMERAS", "2");
    const auto listed = RTCCameraVideoCapturer::captureDevices();
    if (listed.size() < 2) GTEST_SKIP() << "no second test camera (run inside scripts/test-env)";
    const std::string first = listed[0].uniqueId, second = listed[1].uniqueId;
    join(true);
    core->publishRefusals = 0;
    onQueue([&] {
        engine->setShouldMuteVideo(false);
        engine->publishLocalVideoStream({});
        engine->publishLocalVideoStream("cam-b");
    });
    ASSERT_TRUE(waitUntil([&] { return only(handler.events(), "onLocalTrackAvailable").size() == 2; }));
    // Both streams run on the first camera (an unknown id captures it). The test cameras stand in
    // for none: the test pattern left alone after the real cameras went is no camera.
    const std::string noCamera = "onError(1500,No camera device exists)";
    struct Step {
        std::vector<std::string> cameras;
        std::vector<std::string> reports;  // onLocalTrackRemoved, onComputerCameraDeviceChanged, onError
        std::size_t left;
        std::string chosen;
        std::vector<std::string> publish = {};  // cameras published before the list changes
    } steps[] = {
        {{first, "cam-x"}, {}, 2, first},
        {{"cam-x"}, {"onLocalTrackRemoved", "onLocalTrackRemoved", "onComputerCameraDeviceChanged(1)"}, 0, "cam-x"},
        {{}, {noCamera, "onComputerCameraDeviceChanged(0)"}, 0, ""},
        {{first, second}, {}, 2, first, {"", second}},
        // One camera in place of another in one change: as many listed as before.
        {{first, "cam-b"}, {"onLocalTrackRemoved", "onComputerCameraDeviceChanged(2)"}, 1, first},
        {{"cam-r"}, {"onLocalTrackRemoved", "onComputerCameraDeviceChanged(1)"}, 0, "cam-r"},
        {{first}, {noCamera, "onComputerCameraDeviceChanged(0)"}, 0, ""},
    };
    for (const auto& step : steps) {
        if (!step.publish.empty()) {
            handler.clear();
            onQueue([&] {
                for (const auto& camera : step.publish) engine->publishLocalVideoStream(camera);
            });
            ASSERT_TRUE(waitUntil([&] {
                return only(handler.events(), "onLocalTrackAvailable").size() == step.publish.size();
            }));
        }
        handler.clear();
        onQueue([&] { engine->cameraListChanged(step.cameras); });
        settle();
        std::vector<std::string> reports;
        for (const auto& e : handler.events())
            if (e.rfind("onLocalTrackRemoved", 0) == 0)
                reports.push_back("onLocalTrackRemoved");
            else if (e.rfind("onComputerCameraDeviceChanged", 0) == 0 || e.rfind("onError", 0) == 0)
                reports.push_back(e);
        EXPECT_EQ(reports, step.reports) << ::testing::PrintToString(step.cameras);
        onQueue([&] { EXPECT_EQ(engine->videoEntities().size(), step.left); });
        EXPECT_EQ(engine->cameraDeviceId(), step.chosen);
    }
}

TEST_F(LocalStreamTest, AServerMuteOfTheMicrophoneIsFollowed)
{
    core->publishRefusals = 0;
    struct Case {
        bool split;
        zuv::rtc::api::ZRTCTrackKind kind;
        std::string told;  // the first report after the mute, or none
    } cases[] = {
        {false, zuv::rtc::api::ZRTCTrackKind::kAudio, "onUserMuteAudio(u-me,1)"},
        {true, zuv::rtc::api::ZRTCTrackKind::kAudio, "onLocalTrackRemoved"},
        {true, zuv::rtc::api::ZRTCTrackKind::kVideo, ""},
    };
    bool first = true;
    for (const auto& c : cases) {
        if (!std::exchange(first, false)) {
            engine->endEngine();
            settle();
            engine->setEngineAdapter(&handler);  // an ended engine has let its adapter go
        }
        join(c.split);
        onQueue([&] {
            engine->setShouldMuteAudio(false);
            if (c.split) engine->publishLocalAudioStream();
        });
        ASSERT_TRUE(waitUntil([&] {
            bool published = false;
            onQueue([&] {
                published = c.split ? engine->localAudioEntity().publication != nullptr
                                    : engine->localMixedEntity().publication != nullptr;
            });
            return published;
        })) << c.split;
        settle();
        handler.clear();
        onQueue([&] {
            // As the publication tells it: under its session's id, not the stream's own label.
            const auto& entity = c.split ? engine->localAudioEntity() : engine->localMixedEntity();
            ASSERT_NE(entity.publication->publicationId(), entity.stream->streamId());
            engine->publicationDidMute(entity.publication, entity.publication->publicationId(), c.kind);
        });
        settle();
        const auto events = handler.events();
        if (c.told.empty()) {
            EXPECT_TRUE(events.empty()) << ::testing::PrintToString(events);
            continue;
        }
        ASSERT_FALSE(events.empty()) << c.told;
        EXPECT_EQ(events.front().rfind(c.told, 0), 0u) << events.front();
        EXPECT_TRUE(engine->shouldMuteAudio());
    }
}

}  // namespace
