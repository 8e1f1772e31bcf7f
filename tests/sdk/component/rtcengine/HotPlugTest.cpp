// Microphones and speakers coming and going on the test environment's PulseAudio while the engine
// is in a meeting: the engine follows the sound server, keeps the user's microphone while it exists,
// finds the user's speaker again when the list shifts, and counts the devices to the adapter; a
// user's microphone pick racing the re-choice or the join's selection wins (on a device manager
// without a sound server).
// Camera nodes coming and going in a folder standing in for /dev reach the watcher's handler,
// and through it the current engine.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "ListedAudioDevices.h"
#include "RecordingRtcEventHandler.h"
#include "rtcadapter/adapter/ZuvrtcEngineAdapter.h"
#include "ScriptedConferenceClient.h"
#include "rtc/sdk/base/ZuvAdmManager.h"
#include "rtc/video/RTCCameraVideoCapturer.h"
#include "rtcadapter/engine/CameraNodeWatcher.h"
#include "rtcadapter/engine/ZuvRtcEngine.h"
#include "rtcadapter/engine/ZuvRtcEngineDeviceDetect.h"
#include "rtcadapter/engineapi/ZUVRTCEngineManager.h"
#include "rtcadapter/manager/ZUVRTCManager.h"

using namespace zuv::test;
using zuv::rtc::adapter::ZUVRTCManager;
using zuv::rtc::engine::ZuvRtcEngineDeviceDetect;
using zuv::rtc::native::ZuvRtcEngine;

namespace {

std::string run(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

class PreparedEngines : public zuv::rtc::engine::ZuvRtcEngineClass {
public:
    std::shared_ptr<zuv::rtc::engine::ZuvRtcEngine> makeEngine(bool) override { return next; }
    void resetRecording() override {}
    void switchSpeaker(const std::string&) override {}
    int currentPlayoutIndex() override { return 0; }
    int currentMicIndex() override { return 0; }
    std::string pickMicrophone(zuv::rtc::engine::ZuvRtcEngine& engine, const std::string& id) override
    {
        return ZuvRtcEngineDeviceDetect::pickMicrophone(engine, id);
    }
    std::shared_ptr<ZuvRtcEngine> next;
};

// A new engine telling the handler, made the manager's current one as the adapter would.
std::shared_ptr<ZuvRtcEngine> makeCurrentEngine(RecordingRtcEventHandler& handler)
{
    auto engine = ZuvRtcEngine::make(false);
    engine->setEngineAdapter(&handler);
    auto engines = std::make_shared<PreparedEngines>();
    engines->next = engine;
    auto* manager = zuv::rtc::engine::ZUVRTCEngineManager::shareInstance();
    manager->setEngineClass(engines);
    manager->newEngine();
    return engine;
}

// A scripted conference client answering the engine's join with a meeting of the local user only.
std::shared_ptr<ScriptedConferenceClient> scriptedMeeting(ZuvRtcEngine& engine)
{
    auto core = std::make_shared<ScriptedConferenceClient>();
    auto info = std::make_shared<zuv::rtc::conference::ConferenceInfo>();
    zuv::rtc::conference::ParticipantFields me;
    me.id = "p-me";
    me.user_id = "u-me";
    info->SetMyself(std::make_shared<zuv::rtc::conference::Participant>(me));
    core->joinInfo = info;
    engine.setClientMaker([core] { return zuv::rtc::api::ZRTCConferenceClient::initWithNativeClient(core, {}); });
    return core;
}

// Joins and lets the join's answer be handled.
void joinScripted(ZuvRtcEngine& engine, ScriptedConferenceClient& core)
{
    engine.joinWithToken("tok", "Nick", {}, {});
    core.queue.postSync([] {});
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([] {});
}

std::string onQueue(const std::function<std::string()>& read)
{
    std::string out;
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([&] { out = read(); });
    return out;
}

TEST(HotPlug, TheUsersMicrophoneStaysWhileItExists)
{
    if (run("pactl info >/dev/null 2>&1 && echo up") != "up")
        GTEST_SKIP() << "no PulseAudio daemon (run inside scripts/test-env)";
    std::vector<std::string> modules{run("pactl load-module module-null-source source_name=s8_hp_a"),
                                     run("pactl load-module module-null-source source_name=s8_hp_b")};
    zuv::rtc::base::ZuvAdmManager adm([] {
        return zuv::rtc::audio::AudioDeviceModule::Create(
            zuv::rtc::audio::AudioDeviceModule::kPlatformDefaultAudio);
    });
    ZuvRtcEngineDeviceDetect::setAdmManager(&adm);

    RecordingRtcEventHandler handler;
    auto engine = makeCurrentEngine(handler);
    auto* manager = zuv::rtc::engine::ZUVRTCEngineManager::shareInstance();
    joinScripted(*engine, *scriptedMeeting(*engine));

    std::string b;
    {
        std::vector<zuv::rtc::base::AudioDeviceInfo> list;
        adm.GetRecordingDevicesInfo(&list);
        for (const auto& d : list)
            if (std::string(d.guid).find("s8_hp_b") != std::string::npos) b = d.guid;
    }
    ASSERT_FALSE(b.empty());
    ASSERT_EQ(onQueue([&] {
                  engine->setMicDiviceId(ZuvRtcEngineDeviceDetect::doCaptureAudio(b));
                  return engine->micDiviceId();
              }),
              b);

    // A new microphone: the choice stays and is what the adapter hears about.
    handler.clear();
    modules.push_back(run("pactl load-module module-null-source source_name=s8_hp_c"));
    ASSERT_TRUE(handler.waitFor("onAudioDeviceStateChanged(" + b));
    EXPECT_EQ(onQueue([&] { return engine->micDiviceId(); }), b);

    // The chosen one goes: the first listed microphone takes over.
    handler.clear();
    run("pactl unload-module " + modules[1]);
    modules[1].clear();
    ASSERT_TRUE(handler.waitFor("onAudioDeviceStateChanged("));
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         onQueue([&] { return engine->micDiviceId(); }) != ZuvRtcEngineDeviceDetect::getDefautlMicrophone() &&
         std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(onQueue([&] { return engine->micDiviceId(); }),
              ZuvRtcEngineDeviceDetect::getDefautlMicrophone());
    EXPECT_NE(onQueue([&] { return engine->micDiviceId(); }), b);

    manager->releaseEngine();
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([] {});
    ZuvRtcEngineDeviceDetect::setAdmManager(nullptr);
    ZuvRtcEngineDeviceDetect::setCanManipulateAdm(false);
    for (auto& m : modules)
        if (!m.empty()) run("pactl unload-module " + m);
}

// The user picks a microphone on the settings thread while the engine's re-choice after a device
// change is switching to the old pick's new place: the pick comes last and stays, on the device and
// as the engine's microphone, and the next re-choice keeps it.
TEST(HotPlug, AUserMicrophonePickDuringTheReChoiceWins)
{
    ListedAudioDevices adm;
    adm.microphones = {"x", "a", "b"};
    ZuvRtcEngineDeviceDetect::setAdmManager(&adm);
    ZuvRtcEngineDeviceDetect::setCanManipulateAdm(true);
    RecordingRtcEventHandler handler;
    auto engine = ZuvRtcEngine::make(false);
    engine->setEngineAdapter(&handler);
    joinScripted(*engine, *scriptedMeeting(*engine));
    {
        std::lock_guard lock(adm.mutex);
        adm.microphoneSwitches.clear();  // the join's
    }
    ASSERT_EQ(ZuvRtcEngineDeviceDetect::pickMicrophone(*engine, "a"), "a");

    {
        std::lock_guard lock(adm.mutex);
        adm.microphones = {"x", "y", "a", "b"};
    }
    std::thread pick;
    adm.beforeNextSwitch = [&] {
        pick = startUntilItWaits([&] { ZuvRtcEngineDeviceDetect::pickMicrophone(*engine, "b"); });
    };
    auto& queue = ZUVRTCManager::shareInstance()->engineWorkingQueue();
    queue.postSync([&] { engine->refreshAudioDevice(); });
    pick.join();

    EXPECT_EQ(adm.microphoneSwitches, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ZuvRtcEngineDeviceDetect::currentMicIndex(), 3);
    EXPECT_EQ(onQueue([&] { return engine->micDiviceId(); }), "b");
    queue.postSync([&] { engine->refreshAudioDevice(); });
    EXPECT_EQ(adm.microphoneSwitches.back(), 3);
    EXPECT_EQ(onQueue([&] { return engine->micDiviceId(); }), "b");

    engine->endEngine();
    queue.postSync([] {});
    engine->setEngineAdapter(nullptr);
    ZuvRtcEngineDeviceDetect::setCanManipulateAdm(false);
    ZuvRtcEngineDeviceDetect::setAdmManager(nullptr);
}

// The process's first join selects the microphone asked for before it while the user picks
// another one in the settings: the pick, deciding the join has not selected yet, keeps the
// guid as the join selects. The pick comes last: it is what records and what the engine names.
TEST(HotPlug, AUserMicrophonePickDuringTheJoinWins)
{
    ListedAudioDevices adm;
    adm.microphones = {"x", "a", "b"};
    adm.speakers = {"s"};
    ZuvRtcEngineDeviceDetect::setAdmManager(&adm);
    ZuvRtcEngineDeviceDetect::setCanManipulateAdm(false);
    RecordingRtcEventHandler handler;
    auto engine = makeCurrentEngine(handler);
    auto core = scriptedMeeting(*engine);
    zuv::rtc::adapter::ZuvrtcEngineAdapter adapter;
    adapter.setRecordingDevice("a");

    // The join's first switch is its playout reset, on the working queue: from then on that
    // thread waiting means the join waits for the pick.
    std::atomic<pid_t> joining{0};
    adm.beforeNextSwitch = [&] { joining = gettid(); };
    const auto selected = [&] {
        std::lock_guard lock(adm.mutex);
        return !adm.microphoneSwitches.empty();
    };
    ZuvRtcEngineDeviceDetect::betweenMicrophoneReadAndKeep = [&] {
        engine->joinWithToken("tok", "Nick", {}, {});
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             !selected() && !(joining && threadState(joining) == 'S') && std::chrono::steady_clock::now() < end;)
            std::this_thread::yield();
    };
    adapter.setRecordingDevice("b");
    ZuvRtcEngineDeviceDetect::betweenMicrophoneReadAndKeep = {};
    core->queue.postSync([] {});
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([] {});

    EXPECT_EQ(adm.microphoneSwitches, (std::vector<int>{2}));
    EXPECT_EQ(onQueue([&] { return engine->micDiviceId(); }), "b");

    zuv::rtc::engine::ZUVRTCEngineManager::shareInstance()->releaseEngine();
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([] {});
    ZuvRtcEngineDeviceDetect::setCanManipulateAdm(false);
    ZuvRtcEngineDeviceDetect::setAdmManager(nullptr);
}

// The join plays on the speaker the user chose, before the process's first join or in an earlier
// meeting; with none chosen, or one no longer listed, on the first.
TEST(HotPlug, TheJoinPlaysOnTheChosenSpeaker)
{
    ListedAudioDevices adm;
    adm.speakers = {"[default]x", "x", "a", "b"};
    ZuvRtcEngineDeviceDetect::setAdmManager(&adm);
    const struct {
        bool joinedBefore;
        const char* pick;
        int plays;
    } cases[] = {{false, "b", 3}, {true, "a", 2}, {false, "", 0}, {false, "gone", 0}};
    for (const auto& c : cases) {
        ZuvRtcEngineDeviceDetect::setCanManipulateAdm(c.joinedBefore);
        ZuvRtcEngineDeviceDetect::switchSpeaker(c.pick);
        RecordingRtcEventHandler handler;
        auto engine = ZuvRtcEngine::make(false);
        engine->setEngineAdapter(&handler);
        joinScripted(*engine, *scriptedMeeting(*engine));
        EXPECT_EQ(ZuvRtcEngineDeviceDetect::currentPlayoutIndex(), c.plays) << c.pick;
        {
            std::lock_guard lock(adm.mutex);
            ASSERT_FALSE(adm.speakerSwitches.empty());
            EXPECT_EQ(adm.speakerSwitches.back(), c.plays) << c.pick;
        }
        engine->endEngine();
        ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([] {});
        engine->setEngineAdapter(nullptr);
    }
    ZuvRtcEngineDeviceDetect::setCanManipulateAdm(false);
    ZuvRtcEngineDeviceDetect::setAdmManager(nullptr);
}

// A speaker or a microphone that comes or goes is counted to the adapter with the number the sound
// module now lists, so that open device lists are filled again.
TEST(HotPlug, SpeakersAndMicrophonesThatComeOrGoAreCounted)
{
    if (run("pactl info >/dev/null 2>&1 && echo up") != "up")
        GTEST_SKIP() << "no PulseAudio daemon (run inside scripts/test-env)";
    zuv::rtc::base::ZuvAdmManager adm([] {
        return zuv::rtc::audio::AudioDeviceModule::Create(
            zuv::rtc::audio::AudioDeviceModule::kPlatformDefaultAudio);
    });
    ZuvRtcEngineDeviceDetect::setAdmManager(&adm);
    RecordingRtcEventHandler handler;
    auto engine = makeCurrentEngine(handler);
    auto* manager = zuv::rtc::engine::ZUVRTCEngineManager::shareInstance();
    const auto count = [&](bool speakers) {
        std::vector<zuv::rtc::base::AudioDeviceInfo> list;
        speakers ? adm.GetPlayoutDevicesInfo(&list) : adm.GetRecordingDevicesInfo(&list);
        return std::to_string(list.size());
    };

    std::string sink = run("pactl load-module module-null-sink sink_name=s8_hp_count_out");
    const std::string withSink = count(true);
    EXPECT_TRUE(handler.waitFor("onComputerSpeakerDeviceChanged(" + withSink + ")"));
    std::string source = run("pactl load-module module-null-source source_name=s8_hp_count_in");
    const std::string withSource = count(false);
    EXPECT_TRUE(handler.waitFor("onComputerMicDeviceChanged(" + withSource + ")"));

    handler.clear();
    run("pactl unload-module " + source);
    const std::string withoutSource = count(false);
    EXPECT_NE(withoutSource, withSource);
    EXPECT_TRUE(handler.waitFor("onComputerMicDeviceChanged(" + withoutSource + ")"));
    run("pactl unload-module " + sink);
    const std::string withoutSink = count(true);
    EXPECT_NE(withoutSink, withSink);
    EXPECT_TRUE(handler.waitFor("onComputerSpeakerDeviceChanged(" + withoutSink + ")"));

    manager->releaseEngine();
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([] {});
    ZuvRtcEngineDeviceDetect::setAdmManager(nullptr);
    ZuvRtcEngineDeviceDetect::setCanManipulateAdm(false);
}

// A speaker listed before the chosen one goes: the device watch has the engine find the chosen one
// again at its new place, and the sound module keeps playing on it.
TEST(HotPlug, TheChosenSpeakerIsFoundAgainWhenOneBeforeItGoes)
{
    if (run("pactl info >/dev/null 2>&1 && echo up") != "up")
        GTEST_SKIP() << "no PulseAudio daemon (run inside scripts/test-env)";
    std::vector<std::string> modules{run("pactl load-module module-null-sink sink_name=s8_hp_spk_a"),
                                     run("pactl load-module module-null-sink sink_name=s8_hp_spk_b")};
    zuv::rtc::base::ZuvAdmManager adm([] {
        return zuv::rtc::audio::AudioDeviceModule::Create(
            zuv::rtc::audio::AudioDeviceModule::kPlatformDefaultAudio);
    });
    ZuvRtcEngineDeviceDetect::setAdmManager(&adm);
    ZuvRtcEngineDeviceDetect::setCanManipulateAdm(true);
    RecordingRtcEventHandler handler;
    auto engine = makeCurrentEngine(handler);
    auto* manager = zuv::rtc::engine::ZUVRTCEngineManager::shareInstance();
    // The guid at the engine's playout index, when the sound module plays on that one too.
    const auto inUse = [&] {
        return onQueue([&] {
            std::vector<zuv::rtc::base::AudioDeviceInfo> list;
            adm.GetPlayoutDevicesInfo(&list);
            zuv::rtc::base::AudioDeviceInfo selected;
            adm.GetSelectedPlayoutDeviceInfo(&selected);
            const auto index = std::size_t(ZuvRtcEngineDeviceDetect::currentPlayoutIndex());
            return index < list.size() && std::string(list[index].guid) == selected.guid ? std::string(selected.guid)
                                                                                          : std::string();
        });
    };
    ZuvRtcEngineDeviceDetect::switchSpeaker("s8_hp_spk_b");
    ASSERT_EQ(inUse(), "s8_hp_spk_b");

    handler.clear();
    run("pactl unload-module " + modules[0]);
    modules[0].clear();
    ASSERT_TRUE(handler.waitFor("onComputerSpeakerDeviceChanged("));
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         inUse() != "s8_hp_spk_b" && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(inUse(), "s8_hp_spk_b");

    manager->releaseEngine();
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([] {});
    ZuvRtcEngineDeviceDetect::setAdmManager(nullptr);
    ZuvRtcEngineDeviceDetect::setCanManipulateAdm(false);
    for (auto& m : modules)
        if (!m.empty()) run("pactl unload-module " + m);
}

// The real sound module, counting the moves of the playback.
class CountingAdm : public zuv::rtc::base::ZuvAdmManager {
public:
    CountingAdm()
        : ZuvAdmManager([] {
              return zuv::rtc::audio::AudioDeviceModule::Create(
                  zuv::rtc::audio::AudioDeviceModule::kPlatformDefaultAudio);
          })
    {
    }
    std::atomic<int> movedToFirst{0};
    int SwitchSpeaker(int index) override
    {
        if (index == 0) ++movedToFirst;
        return 0;
    }
    int InitPlayout() override { return 0; }
};

// A new default speaker moves the playback to the first one; a new default microphone, which the
// server tells with the same kind of event, leaves the user's speaker alone.
TEST(HotPlug, OnlyANewDefaultSpeakerMovesThePlayback)
{
    if (run("pactl info >/dev/null 2>&1 && echo up") != "up")
        GTEST_SKIP() << "no PulseAudio daemon (run inside scripts/test-env)";
    const std::string sinkBefore = run("pactl get-default-sink"), sourceBefore = run("pactl get-default-source");
    std::vector<std::string> modules{run("pactl load-module module-null-sink sink_name=s8_hp_out_a"),
                                     run("pactl load-module module-null-sink sink_name=s8_hp_out_b"),
                                     run("pactl load-module module-null-source source_name=s8_hp_in_x")};
    run("pactl set-default-sink s8_hp_out_a");
    CountingAdm adm;
    ZuvRtcEngineDeviceDetect::setAdmManager(&adm);
    RecordingRtcEventHandler handler;
    auto engine = makeCurrentEngine(handler);
    auto* manager = zuv::rtc::engine::ZUVRTCEngineManager::shareInstance();
    // Events of the sound server pass its thread, then the working queue.
    const auto drain = [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([] {});
    };
    drain();
    adm.movedToFirst = 0;

    run("pactl set-default-source s8_hp_in_x");
    drain();
    EXPECT_EQ(adm.movedToFirst.load(), 0) << "a new default microphone moved the playback";

    run("pactl set-default-sink s8_hp_out_b");
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         adm.movedToFirst.load() == 0 && std::chrono::steady_clock::now() < end;)
        drain();
    drain();
    EXPECT_EQ(adm.movedToFirst.load(), 1);

    manager->releaseEngine();
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([] {});
    ZuvRtcEngineDeviceDetect::setAdmManager(nullptr);
    if (!sinkBefore.empty()) run("pactl set-default-sink " + sinkBefore);
    if (!sourceBefore.empty()) run("pactl set-default-source " + sourceBefore);
    for (auto& m : modules)
        if (!m.empty()) run("pactl unload-module " + m);
}

TEST(HotPlug, CameraNodesThatComeAndGoAreReportedAndOtherNodesAreNot)
{
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/s8-dev-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const fs::path folder = pattern;
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::string> nodes;
    zuv::rtc::native::CameraNodeWatcher watcher;
    ASSERT_TRUE(watcher.start(folder.string(), [&](const std::vector<std::string>& batch) {
        std::lock_guard lock(mutex);
        nodes.insert(nodes.end(), batch.begin(), batch.end());
        arrived.notify_all();
    }));
    std::ofstream(folder / "audio0").put('x');
    std::ofstream(folder / "video3").put('x');
    fs::create_directory(folder / "snd");
    fs::remove(folder / "video3");
    {
        std::unique_lock lock(mutex);
        arrived.wait_for(lock, std::chrono::seconds(10), [&] { return nodes.size() >= 2; });
        EXPECT_EQ(nodes, (std::vector<std::string>{"video3", "video3"}));
    }
    watcher.stop();
    fs::remove_all(folder);
    // A folder that cannot be followed says so; nothing runs.
    EXPECT_FALSE(watcher.start((folder / "gone").string(), [](const std::vector<std::string>&) {}));
}

// A camera node that appears in the followed folder reaches the current engine, which then
// holds the cameras listed and tells the adapter that one went (it held more before).
TEST(HotPlug, ACameraNodeThatAppearsReachesTheCurrentEngine)
{
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/s8-dev-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const fs::path folder = pattern;
    RecordingRtcEventHandler handler;
    auto engine = makeCurrentEngine(handler);
    auto* manager = zuv::rtc::engine::ZUVRTCEngineManager::shareInstance();
    // The cameras listed now and some that will have gone.
    std::vector<std::string> held;
    for (const auto& c : zuv::rtc::RTCCameraVideoCapturer::captureDevices()) held.push_back(c.uniqueId);
    const std::size_t listed = held.size();
    ASSERT_LT(listed, 8u);
    for (std::size_t i = listed; i < 8; ++i) held.push_back("cam-" + std::to_string(i));
    onQueue([&] {
        engine->cameraListChanged(held);
        return std::string();
    });
    handler.clear();

    zuv::rtc::native::CameraNodeWatcher watcher;
    ASSERT_TRUE(ZuvRtcEngine::followCameraNodes(watcher, folder.string()));
    std::ofstream(folder / "video7").put('x');
    EXPECT_TRUE(handler.waitFor("onComputerCameraDeviceChanged(" + std::to_string(listed)));
    EXPECT_EQ(onQueue([&] { return std::to_string(engine->cameraCount()); }), std::to_string(listed));

    watcher.stop();
    manager->releaseEngine();
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postSync([] {});
    fs::remove_all(folder);
}

}  // namespace
