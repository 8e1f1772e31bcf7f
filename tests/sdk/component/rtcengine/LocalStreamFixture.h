#pragma once

// The fixture of the engine's local publishing tests: a scripted conference client core that
// answers on its own thread, an audio device manager with a scripted number of microphones, and
// helpers that let the queues run dry.

#include <gtest/gtest.h>
#include <json/json.h>

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <future>
#include <map>

#include "ManagedEngineClass.h"
#include "RecordingRtcEventHandler.h"
#include "ScriptedConferenceClient.h"
#include "platform/webrtc/MediaStream.h"
#include "rtc/recorder/RecorderApi.h"
#include "rtc/sdk/base/ZuvAdmManager.h"
#include "rtc/video/RTCCameraVideoCapturer.h"
#include "rtc/video/RTCScreenVideoCapturer.h"
#include "rtc/video/RTCWindowVideoCapturer.h"
#include "rtc/video/ZUVVideoProcessor.h"
#include "rtcadapter/engine/ZUVRTCEngineSPC.h"
#include "rtcadapter/engine/ZuvRtcEngine.h"
#include "rtcadapter/engine/ZuvRtcEngineDeviceDetect.h"
#include "rtcadapter/engineapi/ZUVRTCEngineManager.h"
#include "rtcadapter/manager/ZUVRTCManager.h"

namespace zuv::test {

using zuv::rtc::adapter::ZUVRTCManager;
using zuv::rtc::engine::ZuvRtcEngineDeviceDetect;
using zuv::rtc::native::ZuvRtcEngine;
namespace conference = zuv::rtc::conference;

// The audio device manager with a scripted number of microphones.
class ScriptedAdm : public zuv::rtc::base::ZuvAdmManager {
public:
    ScriptedAdm() : ZuvAdmManager([] { return std::shared_ptr<zuv::rtc::audio::AudioDeviceModule>(); }) {}
    int microphones = 1;
    std::atomic<int> muted{-1};
    int GetRecordingDevicesInfo(std::vector<zuv::rtc::base::AudioDeviceInfo>* list) override
    {
        for (int i = 0; i < microphones; ++i) list->push_back({i, "mic", "mic-guid"});
        return 0;
    }
    int GetPlayoutDevicesInfo(std::vector<zuv::rtc::base::AudioDeviceInfo>*) override { return -1; }
    int SetMicrophoneMute(bool mute) override
    {
        muted = mute;
        return 0;
    }
    std::string dumpFolder;
    int StartAudioDump(const std::string& dir) override
    {
        dumpFolder = dir;
        return 0;
    }
    int loopback = 0;  // the answer of StartLoopbackCapture
    int StartLoopbackCapture() override { return loopback; }
    std::atomic<int> loopbackStops{0};
    int StopLoopbackCapture() override
    {
        ++loopbackStops;
        return 0;
    }
    int InitRecording() override { return 0; }
    int StartRecording() override { return 0; }
    int StopRecording() override { return 0; }
    int StopPlayout() override { return 0; }
};

inline std::vector<std::string> only(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

// The engine of a test over the scripted core; the single-connection kind ticks by hand.
class LocalStreamTest : public ::testing::Test {
protected:
    explicit LocalStreamTest(bool singlePc = false) : m_singlePc(singlePc) {}
    const int offQueueBefore = ZuvRtcEngine::offQueueCalls();
    void SetUp() override
    {
        ZuvRtcEngineDeviceDetect::setAdmManager(&adm);
        makeEngine();
    }
    // A fresh engine over a fresh core, as SetUp makes it.
    void makeEngine()
    {
        core = std::make_shared<ScriptedConferenceClient>();
        engine = ZuvRtcEngine::make(m_singlePc);
        if (auto spc = std::dynamic_pointer_cast<zuv::rtc::native::ZUVRTCEngineSPC>(engine)) spc->setManualTicks(true);
        engine->setEngineAdapter(&handler);
        engine->publishRetryDelay = std::chrono::milliseconds(1);
        engine->setDisplaySizes([] { return std::vector<std::pair<double, double>>{{1920, 1080}}; });
        auto native = core;
        engine->setClientMaker(
            [native] { return zuv::rtc::api::ZRTCConferenceClient::initWithNativeClient(native, {}); });
    }
    // Ends the engine of one case of a table and makes the next case's.
    void nextEngine()
    {
        engine->endEngine();
        settle();
        makeEngine();
        handler.clear();
    }
    void TearDown() override
    {
        settle();
        engine->endEngine();
        settle();
        engine.reset();
        ZuvRtcEngineDeviceDetect::setAdmManager(nullptr);
        // Every answer of the conference client was handled on the working queue.
        EXPECT_EQ(ZuvRtcEngine::offQueueCalls(), offQueueBefore);
    }

    // The privacy answers pass the main event loop, which is this thread's.
    void settle()
    {
        for (int i = 0; i < 6; ++i) {
            QCoreApplication::processEvents();
            core->queue.postSync([] {});
            onQueue([] {});
            zuv::rtc::engine::ZUVRTCEngineManager::shareInstance()->callbackQueue().postSync([] {});
        }
    }
    void onQueue(const std::function<void()>& work)
    {
        ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync(work);
    }
    // Waits for a publish that is refused for good: its retries are delayed posts.
    void settleRetries(const std::string& event)
    {
        ASSERT_TRUE(waitFor(event));
        settle();
    }
    bool waitFor(const std::string& event)
    {
        return waitUntil([&] { return handler.waitFor(event, 10); });
    }
    // A joined engine starts a recording, then its first camera: the camera's track is named for
    // the recorder by the camera's stream id, the one the record layout uses.
    void expectACameraPublishedWhileRecordingIsNamed()
    {
        namespace RecorderApi = zuv::recorder::RecorderApi;
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        EXPECT_EQ(engine->startRecording(false, "", tmp.path().toStdString() + "/",
                                         R"({"resolution_x":1280,"resolution_y":720,"layout":[]})"),
                  0);
        settle();
        ASSERT_TRUE(RecorderApi::IsRecording());
        onQueue([&] { engine->publishLocalVideoStream({}); });
        ASSERT_TRUE(waitUntil([&] { return !only(handler.events(), "onLocalVideoStateChanged(0,2,0)").empty(); }));
        settle();
        std::string track, stream;
        onQueue([&] {
            ASSERT_EQ(engine->videoEntities().size(), 1u);
            const auto& s = engine->videoEntities().front().stream;
            stream = s->streamId();
            ASSERT_TRUE(s->mediaStream() && !s->mediaStream()->videoTracks().empty());
            track = s->mediaStream()->videoTracks().front()->id();
        });
        EXPECT_EQ(RecorderApi::VideoTrackName(track), stream);
        EXPECT_EQ(engine->stopRecordind(), 0);
        ZuvRtcEngine::resetRecording();
    }
    // The camera's publication is answered while the manager ends its engine, replaced by the next
    // one: the answer's is the engine's last reference, and the publication is stopped all the same.
    void expectAPublicationAnsweredToAnEngineEndingMeanwhileIsStopped()
    {
        auto* manager = zuv::rtc::engine::ZUVRTCEngineManager::shareInstance();
        auto engines = std::make_shared<zuv::test::ManagedEngineClass>();
        engines->make = [this] { return engine; };
        manager->setEngineClass(engines);
        manager->newEngine();
        join(true);
        core->publishRefusals = 0;
        core->holdPublishes = true;
        onQueue([&] { engine->publishLocalVideoStream({}); });
        ASSERT_TRUE(waitUntil([&] { return !only(core->calls(), "Publish ").empty(); }));
        const std::string publication = only(core->calls(), "Publish ").front().substr(std::string("Publish ").size());
        std::promise<void> gate;
        std::shared_future<void> opened = gate.get_future().share();
        ZUVRTCManager::shareInstance()->engineWorkingQueue().post([opened] { opened.wait(); });
        const auto firstCore = core;
        std::weak_ptr<ZuvRtcEngine> first = engine;
        makeEngine();          // the manager holds the old engine alone now
        manager->newEngine();  // its end waits behind the gate
        firstCore->releaseHeldPublishes();
        firstCore->queue.postSync([] {});  // answered: the answer's work waits behind the end
        gate.set_value();
        settle();
        firstCore->queue.postSync([] {});
        EXPECT_TRUE(first.expired());
        EXPECT_EQ(only(firstCore->calls(), "UnPublish ").size(), 1u) << "publication " << publication << " left running";
        manager->setEngineClass(nullptr);
    }
    // Settles until the condition holds; on a loaded machine captures and answers take a while,
    // so the bound is generous.
    bool waitUntil(const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end) {
            settle();
            if (condition()) return true;
        }
        return false;
    }

    // The preview's capture stopped by hand, then a camera chosen as the adapter chooses it: the
    // capture runs again.
    void expectAChoiceRestarts(RTCCameraVideoCapturer& preview)
    {
        preview.stopCapture();
        ASSERT_TRUE(waitUntil([&] { return !preview.willBeRunning(); }));
        const std::string chosen = ZuvRtcEngineDeviceDetect::getDefautlCamera();
        engine->setCameraDeviceId(chosen);
        engine->changeVideoDevice(chosen);
        settle();
        EXPECT_TRUE(preview.willBeRunning()) << "the preview does not show the chosen camera";
    }
    // The user resumes a paused share: told running, the video of its publication unmuted once.
    void expectResumeUnmutes(const std::string& id)
    {
        engine->resumePublishScreen();
        ASSERT_TRUE(waitFor("onLocalScreenCastStateChanged(12,0)"));
        EXPECT_EQ(only(core->calls(), "Unmute"), std::vector<std::string>{"Unmute " + id + " 2"});
    }
    // Joins in split mode, every publish taken, and shares the screen (paused, if asked, once the
    // pause is told): the share's stream id, empty (with a failure) when it never started.
    std::string startSharing(bool paused = false)
    {
        join(true);
        core->publishRefusals = 0;
        onQueue([&] { engine->publishScreen(0); });
        if (!waitFor("onLocalScreenCastStateChanged(2,0)")) {
            ADD_FAILURE() << "the share never started";
            return {};
        }
        std::string id;
        onQueue([&] {
            if (const auto& stream = engine->localShareEntity().stream) id = stream->streamId();
        });
        if (paused && !id.empty()) {
            engine->pausePublishScreen();
            if (!waitFor("onLocalScreenCastStateChanged(11,0)")) ADD_FAILURE() << "the share was never paused";
        }
        return id;
    }
    void join(bool split, const std::vector<std::pair<std::string, std::string>>& others = {})
    {
        auto info = std::make_shared<conference::ConferenceInfo>();
        conference::RoomSettings s;
        s.id = "room-1";
        s.conf_id = "conf-1";
        s.if_multi_cameras = split;
        s.audio_muted = forceAudioMuted;
        s.roles = {R"({"role":"presenter","publish":{"audio":true,"video":true}})", R"({"role":"audience"})",
                   R"({"role":"guest","publish":{"audio":true,"video":true}})"};
        info->SetSettings(s);
        conference::ParticipantFields f;
        f.id = "p-me";
        f.user_id = "u-me";
        f.role = myRole;
        info->SetMyself(std::make_shared<conference::Participant>(f));
        info->InsertParticipant(std::make_shared<conference::Participant>(f));
        for (const auto& [pid, uid] : others) {
            conference::ParticipantFields o;
            o.id = pid;
            o.user_id = uid;
            o.role = roleOf.count(pid) ? roleOf.at(pid) : "presenter";
            info->InsertParticipant(std::make_shared<conference::Participant>(o));
        }
        core->joinInfo = info;
        engine->joinWithToken("tok", "Me", {}, {});
        settle();
    }
    std::string micStreamId()
    {
        std::string id;
        onQueue([&] { id = engine->localAudioEntity().stream ? engine->localAudioEntity().stream->streamId() : ""; });
        return id;
    }

    std::string myRole = "presenter";
    bool forceAudioMuted = false;  // the room silences everybody
    std::map<std::string, std::string> roleOf;  // others' roles by participant id; presenter when absent
    ScriptedAdm adm;
    RecordingRtcEventHandler handler;
    std::shared_ptr<ScriptedConferenceClient> core;
    std::shared_ptr<ZuvRtcEngine> engine;
    bool m_singlePc;
};

}  // namespace zuv::test
