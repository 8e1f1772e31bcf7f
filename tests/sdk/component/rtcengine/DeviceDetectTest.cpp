// Device choice against the test environment's PulseAudio and the machine's (or the synthetic)
// camera: the capture format table, the microphone switch before and after the first join, and
// the user's microphone and speaker kept across device changes.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "ListedAudioDevices.h"
#include "platform/capture/VideoCapture.h"
#include "rtc/sdk/base/ZuvAdmManager.h"
#include "rtcadapter/engine/ZuvRtcEngineDeviceDetect.h"

using namespace zuv::rtc::engine;
using zuv::rtc::CameraFormat;
using zuv::rtc::base::ZuvAdmManager;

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

TEST(CaptureFormat, ChoiceTable)
{
    const CameraFormat hd{1280, 720, "I420", 1, 30}, vga{640, 480, "I420", 5, 30},
        nv12{640, 360, "NV12", 2, 30}, odd{800, 600, "420v", 7, 30};
    struct Case {
        std::vector<CameraFormat> formats;
        bool hdMode;
        int width, height, fps;
    } cases[] = {
        {{hd, vga}, true, 1280, 720, 1},
        {{hd, vga}, false, 640, 480, 5},
        // The rate comes from the selected format, not the last accepted one.
        {{vga, hd}, false, 640, 480, 5},
        {{vga, odd}, false, 640, 480, 5},
        // Formats of other pixel types are skipped; none wanted: the first format.
        {{nv12, odd}, false, 640, 360, 2},
        {{odd}, true, 800, 600, 7},
    };
    for (const auto& c : cases) {
        auto choice = ZuvRtcEngineDeviceDetect::chooseCaptureFormat(c.formats, c.hdMode);
        ASSERT_TRUE(choice);
        EXPECT_EQ(choice->format.width, c.width);
        EXPECT_EQ(choice->format.height, c.height);
        EXPECT_EQ(choice->fps, c.fps) << c.width << "x" << c.height;
    }
    EXPECT_FALSE(ZuvRtcEngineDeviceDetect::chooseCaptureFormat({}, false));
}

TEST(CaptureFormat, UnknownCameraIdFallsBackToTheFirstCamera)
{
    const auto cameras = zuv::capture::listCaptureDevices();
    ASSERT_FALSE(cameras.empty());
    EXPECT_EQ(ZuvRtcEngineDeviceDetect::doCaptureVideo(nullptr, "no-such-camera", false),
              cameras.front().uniqueId);
    EXPECT_EQ(ZuvRtcEngineDeviceDetect::getDefautlCamera(), cameras.front().uniqueId);
    EXPECT_TRUE(ZuvRtcEngineDeviceDetect::containsCamera(cameras.front().uniqueId));
    EXPECT_FALSE(ZuvRtcEngineDeviceDetect::containsCamera("no-such-camera"));
}

class MicrophoneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (run("pactl info >/dev/null 2>&1 && echo up") != "up")
            GTEST_SKIP() << "no PulseAudio daemon (run inside scripts/test-env)";
        modules.push_back(run("pactl load-module module-null-source source_name=s8_mic_a"));
        modules.push_back(run("pactl load-module module-null-source source_name=s8_mic_b"));
        modules.push_back(run("pactl load-module module-null-source source_name=s8_mic_c"));
        adm = std::make_unique<ZuvAdmManager>([] {
            return zuv::rtc::audio::AudioDeviceModule::Create(
                zuv::rtc::audio::AudioDeviceModule::kPlatformDefaultAudio);
        });
        ZuvRtcEngineDeviceDetect::setAdmManager(adm.get());
    }
    void TearDown() override
    {
        ZuvRtcEngineDeviceDetect::setCanManipulateAdm(false);
        ZuvRtcEngineDeviceDetect::setAdmManager(nullptr);
        adm.reset();
        for (auto it = modules.rbegin(); it != modules.rend(); ++it) unload(*it);
    }
    void unload(std::string& module)
    {
        if (!module.empty()) run("pactl unload-module " + module);
        module.clear();
    }
    std::string guidOf(const std::string& name)
    {
        std::vector<zuv::rtc::base::AudioDeviceInfo> list;
        adm->GetRecordingDevicesInfo(&list);
        for (const auto& d : list)
            if (std::string(d.guid).find(name) != std::string::npos ||
                std::string(d.name).find(name) != std::string::npos)
                return d.guid;
        return {};
    }

    // The server index of the stream playing on a sink, empty while none does.
    static std::string streamOn(const std::string& sink)
    {
        const std::string index = run("pactl list sinks short | awk '$2 == \"" + sink + "\" {print $1}'");
        if (index.empty()) return {};
        return run("pactl list sink-inputs short | awk '$2 == " + index + " {print $1}'");
    }

    std::vector<std::string> modules;
    std::unique_ptr<ZuvAdmManager> adm;
};

TEST_F(MicrophoneTest, SwitchingWaitsForTheFirstJoinAndKnowsOnlyListedDevices)
{
    const std::string b = guidOf("s8_mic_b");
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(ZuvRtcEngineDeviceDetect::doCaptureAudio(""), "");  // before any join
    EXPECT_EQ(ZuvRtcEngineDeviceDetect::doCaptureAudio(b), "");

    ZuvRtcEngineDeviceDetect::setCanManipulateAdm(true);
    EXPECT_EQ(ZuvRtcEngineDeviceDetect::doCaptureAudio(""), ZuvRtcEngineDeviceDetect::getDefautlMicrophone());
    EXPECT_EQ(ZuvRtcEngineDeviceDetect::currentMicIndex(), 0);
    EXPECT_EQ(ZuvRtcEngineDeviceDetect::doCaptureAudio(b), b);
    const int bIndex = ZuvRtcEngineDeviceDetect::currentMicIndex();
    EXPECT_GT(bIndex, 0);
    EXPECT_EQ(ZuvRtcEngineDeviceDetect::doCaptureAudio("no-such-microphone"), "");
    EXPECT_EQ(ZuvRtcEngineDeviceDetect::currentMicIndex(), bIndex);  // unchanged

    // Presence by the decimal index, not by the guid.
    std::vector<zuv::rtc::base::AudioDeviceInfo> list;
    adm->GetRecordingDevicesInfo(&list);
    EXPECT_TRUE(ZuvRtcEngineDeviceDetect::containsMic(std::to_string(list.back().index)));
    EXPECT_FALSE(ZuvRtcEngineDeviceDetect::containsMic(b));
}

TEST_F(MicrophoneTest, DeviceChangeKeepsTheUsersMicrophoneWhileItExists)
{
    ZuvRtcEngineDeviceDetect::setCanManipulateAdm(true);
    const std::string b = guidOf("s8_mic_b");
    ASSERT_EQ(ZuvRtcEngineDeviceDetect::doCaptureAudio(b), b);

    // Another microphone goes away: the choice stays.
    unload(modules[0]);
    EXPECT_EQ(ZuvRtcEngineDeviceDetect::microphoneAfterChange(b), b);

    // The chosen one goes away: the first listed one takes over.
    unload(modules[1]);
    const std::string after = ZuvRtcEngineDeviceDetect::microphoneAfterChange(b);
    EXPECT_NE(after, b);
    EXPECT_EQ(after, ZuvRtcEngineDeviceDetect::getDefautlMicrophone());
    EXPECT_EQ(ZuvRtcEngineDeviceDetect::currentMicIndex(), 0);
}

// Speakers coming and going before the chosen one shift its position in the list.
class SpeakerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (run("pactl info >/dev/null 2>&1 && echo up") != "up")
            GTEST_SKIP() << "no PulseAudio daemon (run inside scripts/test-env)";
        for (const char* name : {"s8_out_a", "s8_out_b", "s8_out_c"})
            modules.push_back(run(std::string("pactl load-module module-null-sink sink_name=") + name));
        adm = std::make_unique<ZuvAdmManager>([] {
            return zuv::rtc::audio::AudioDeviceModule::Create(
                zuv::rtc::audio::AudioDeviceModule::kPlatformDefaultAudio);
        });
        ZuvRtcEngineDeviceDetect::setAdmManager(adm.get());
        ZuvRtcEngineDeviceDetect::setCanManipulateAdm(true);
    }
    void TearDown() override
    {
        ZuvRtcEngineDeviceDetect::setCanManipulateAdm(false);
        ZuvRtcEngineDeviceDetect::setAdmManager(nullptr);
        adm.reset();
        for (auto it = modules.rbegin(); it != modules.rend(); ++it)
            if (!it->empty()) run("pactl unload-module " + *it);
    }
    // The guid at the engine's playout index, and the one the sound module plays on.
    std::string chosen()
    {
        std::vector<zuv::rtc::base::AudioDeviceInfo> list;
        adm->GetPlayoutDevicesInfo(&list);
        const auto index = std::size_t(ZuvRtcEngineDeviceDetect::currentPlayoutIndex());
        zuv::rtc::base::AudioDeviceInfo selected;
        adm->GetSelectedPlayoutDeviceInfo(&selected);
        EXPECT_STREQ(selected.guid, index < list.size() ? list[index].guid : "");
        return index < list.size() ? list[index].guid : std::string();
    }

    // The server index of the stream playing on a sink, empty while none does.
    static std::string streamOn(const std::string& sink)
    {
        const std::string index = run("pactl list sinks short | awk '$2 == \"" + sink + "\" {print $1}'");
        if (index.empty()) return {};
        return run("pactl list sink-inputs short | awk '$2 == " + index + " {print $1}'");
    }

    std::vector<std::string> modules;
    std::unique_ptr<ZuvAdmManager> adm;
};

TEST_F(SpeakerTest, DeviceChangeFindsTheChosenSpeakerByItsGuid)
{
    ZuvRtcEngineDeviceDetect::switchSpeaker("s8_out_c");
    ASSERT_EQ(chosen(), "s8_out_c");

    // One listed before it goes: the choice moves up with it.
    run("pactl unload-module " + modules[0]);
    modules[0].clear();
    ZuvRtcEngineDeviceDetect::speakerAfterChange();
    EXPECT_EQ(chosen(), "s8_out_c");

    // It goes itself: the first one plays until it comes back, now listed last.
    run("pactl unload-module " + modules[2]);
    EXPECT_EQ(ZuvRtcEngineDeviceDetect::speakerAfterChange(), 0);
    modules[2] = run("pactl load-module module-null-sink sink_name=s8_out_c");
    modules.push_back(run("pactl load-module module-null-sink sink_name=s8_out_d"));
    ZuvRtcEngineDeviceDetect::speakerAfterChange();
    EXPECT_EQ(chosen(), "s8_out_c");
}

// Reloaded, the chosen sink is played on again by the sound module itself: the re-choice that
// follows finds it at its new place and leaves that playback alone.
TEST_F(SpeakerTest, ReloadedSpeakerRestartsOnce)
{
    ZuvRtcEngineDeviceDetect::switchSpeaker("s8_out_b");
    ASSERT_EQ(chosen(), "s8_out_b");
    const std::string first = streamOn("s8_out_b");
    ASSERT_FALSE(first.empty());

    run("pactl unload-module " + modules[1]);
    modules[1] = run("pactl load-module module-null-sink sink_name=s8_out_b");
    std::string restarted;
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         (restarted = streamOn("s8_out_b")).empty() && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(restarted.empty()) << "the sound module did not follow the reloaded sink";
    ASSERT_NE(restarted, first);

    ZuvRtcEngineDeviceDetect::speakerAfterChange();
    EXPECT_EQ(chosen(), "s8_out_b");
    EXPECT_EQ(streamOn("s8_out_b"), restarted);
}

// The user picks a speaker on the settings thread while the re-choice after a device change is
// switching to the old pick's new place: the pick comes last and stays.
TEST(SpeakerChoice, AUserPickDuringTheReChoiceWins)
{
    zuv::test::ListedAudioDevices adm;
    adm.speakers = {"[default]x", "x", "a", "b"};
    ZuvRtcEngineDeviceDetect::setAdmManager(&adm);
    ZuvRtcEngineDeviceDetect::setCanManipulateAdm(true);
    ZuvRtcEngineDeviceDetect::switchSpeaker("a");
    ASSERT_EQ(ZuvRtcEngineDeviceDetect::currentPlayoutIndex(), 2);

    {
        std::lock_guard lock(adm.mutex);
        adm.speakers = {"[default]x", "x", "y", "a", "b"};
    }
    std::thread pick;
    adm.beforeNextSwitch = [&] {
        pick = zuv::test::startUntilItWaits([] { ZuvRtcEngineDeviceDetect::switchSpeaker("b"); });
    };
    ZuvRtcEngineDeviceDetect::speakerAfterChange();
    pick.join();

    EXPECT_EQ(adm.speakerSwitches, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(ZuvRtcEngineDeviceDetect::currentPlayoutIndex(), 4);
    EXPECT_EQ(ZuvRtcEngineDeviceDetect::speakerAfterChange(), 4);  // and the next re-choice keeps it
    EXPECT_EQ(adm.speakerSwitches.size(), 3u);
    ZuvRtcEngineDeviceDetect::setCanManipulateAdm(false);
    ZuvRtcEngineDeviceDetect::setAdmManager(nullptr);
}

}  // namespace
