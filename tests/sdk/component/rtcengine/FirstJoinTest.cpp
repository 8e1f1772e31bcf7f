// The first join of a process, alone in its test program: the media engine is made only by the
// join itself, as in the application.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "RecordingRtcEventHandler.h"
#include "ScriptedConferenceClient.h"
#include "rtcadapter/engine/ZuvRtcEngine.h"
#include "rtcadapter/engineapi/ZUVRTCEngineManager.h"
#include "rtcadapter/manager/ZUVRTCManager.h"

using namespace zuv::test;
using zuv::rtc::adapter::ZUVRTCManager;
using zuv::rtc::native::ZuvRtcEngine;
namespace conference = zuv::rtc::conference;

// The media engine takes the sound device's transport only while the device stands still. A
// join starts the speaker and the microphone: the engine must be there first, or both restart
// under it (a few hundred milliseconds before the first publish, with a gap in the sound).
TEST(FirstJoin, TheDevicesStartOnceWithTheMediaEngineOnThem)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto* manager = ZUVRTCManager::shareInstance();
    manager->setLogBaseFolder(folder.path());
    manager->newLogger();

    RecordingRtcEventHandler handler;
    auto core = std::make_shared<ScriptedConferenceClient>();
    auto engine = ZuvRtcEngine::make(false);
    engine->setEngineAdapter(&handler);
    engine->setClientMaker([core] { return zuv::rtc::api::ZRTCConferenceClient::initWithNativeClient(core, {}); });
    auto info = std::make_shared<conference::ConferenceInfo>();
    conference::RoomSettings settings;
    settings.id = "room-1";
    settings.roles = {R"({"role":"presenter","publish":{"audio":true,"video":true}})"};
    info->SetSettings(settings);
    conference::ParticipantFields me;
    me.id = "p-me";
    me.user_id = "u-me";
    me.role = "presenter";
    info->SetMyself(std::make_shared<conference::Participant>(me));
    info->InsertParticipant(std::make_shared<conference::Participant>(me));
    core->joinInfo = info;
    engine->joinWithToken("tok-1", "Nick", {}, {});
    // Until the mixed stream went out (the media engine made by then at the latest).
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         core->calls().size() < 2 && std::chrono::steady_clock::now() < end;) {
        core->queue.postSync([] {});
        manager->engineWorkingQueue().postSync([] {});
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(core->calls().size(), 2u);
    EXPECT_EQ(core->calls()[1].rfind("Publish ", 0), 0u) << core->calls()[1];
    manager->flushLog();
    QFile log(QDir(manager->logFolder()).filePath("webrtc.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("StartRecording")) << "the join started no microphone";
    EXPECT_FALSE(text.contains("restarting the running device")) << text.toStdString();

    engine->endEngine();
    manager->engineWorkingQueue().postSync([] {});
    engine.reset();
    manager->removeLogger();
    manager->setLogBaseFolder({});
    // As the program does before it returns: the engine's queues finish what the teardown posted
    // and stop, so nothing of the media engine runs while the statics go.
    manager->engineWorkingQueue().shutdown();
    zuv::rtc::engine::ZUVRTCEngineManager::shareInstance()->callbackQueue().shutdown();
}
