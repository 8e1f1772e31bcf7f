// The process-wide switches and the howling notification rule, on an injected clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/webrtc/WebRtcLog.h"
#include "rtc/audio/common_config/ApmDataDumper.h"
#include "rtc/audio/common_config/CommonConfig.h"

using zuv::rtc::CommonConfig;

namespace {

// Checks the shared configuration object: its initial values, when a howling verdict leads to a
// notification, and the length limit of the dump directory. The fixture replaces the instance
// before each test and gives it a clock that reads now, so a test moves time by assigning to that
// field. Notifications are counted in two ways, by this observer and by the log lines the
// fixture's sink recognises, which also shows a notification made while no observer is registered.
class Counter : public zuv::rtc::HowlingObserver {
public:
    void OnHowling() override { ++calls; }
    int calls = 0;
};

class CommonConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An instance left by earlier code would bring its switches and howling times along, so it
        // is destroyed before a new one is fetched.
        CommonConfig::DestroyInstance();
        config = CommonConfig::GetInstance();
        config->SetClockForTesting([this] { return now; });
        // The notification line is counted through the log, so the threshold must let it pass.
        zuv::webrtc::setMinLogSeverity(zuv::webrtc::LogSeverity::Info);
        zuv::webrtc::setLogSink([this](zuv::webrtc::LogSeverity, const std::string& l) {
            if (l.find("Notify howling event") != std::string::npos) ++notifyLines;
        });
    }
    void TearDown() override
    {
        // The sink and the clock both hold a pointer to this fixture, so they have to go before it
        // is destroyed.
        zuv::webrtc::setLogSink({});
        CommonConfig::DestroyInstance();
    }
    CommonConfig* config = nullptr;
    std::int64_t now = 0;
    int notifyLines = 0;
};

TEST_F(CommonConfigTest, FreshInstanceHasItsInitialValues)
{
    EXPECT_TRUE(config->howling_notify_enabled());
    EXPECT_FALSE(config->howling_detector_enabled());
    EXPECT_EQ(config->howling_notify_interval_ms(), 5000);
    EXPECT_FALSE(config->ainr_enabled());
    EXPECT_FALSE(config->aivad_enabled());
    EXPECT_FALSE(config->local_camera_sharpness_prefered());
    EXPECT_TRUE(config->ainr_param().empty());
    config->EnableAINR(L"model-a");
    // Switching off clears only the flag.
    config->DisableAINR();
    EXPECT_FALSE(config->ainr_enabled());
    EXPECT_EQ(config->ainr_param(), L"model-a");  // the text stays
    EXPECT_EQ(CommonConfig::GetInstance(), config);
}

TEST_F(CommonConfigTest, HowlingNotifiesOnRisingVerdictsOnlyAfterTheInterval)
{
    struct Step {
        std::int64_t at;
        int verdict;
        int notifiedSoFar;
        const char* what;
    };
    // The last notification (time 0) counts as long ago only once 5000 ms have passed.
    const Step steps[] = {
        {5000, 1, 0, "exactly 5000 ms is not enough"},
        {5001, 1, 0, "still howling: no rise"},
        {5002, 0, 0, "stops"},
        {5003, 1, 1, "rises after the interval"},
        {5004, 1, 1, "continuous howl: one notification"},
        {6000, 0, 1, "stops"},
        {10003, 1, 1, "rises exactly 5000 ms later"},
        {10100, 0, 1, "stops"},
        {10200, 1, 2, "rises after the interval"},
    };
    Counter counter;
    config->RegisterHowlingObserver(&counter);
    config->SetHowlingDetector(true);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        now = s.at;
        // The state follows the verdict even when no notification goes out. The rise at 5000 is
        // therefore used up, and 5001 stays silent although the interval has passed. After the
        // notification at 5003, the rise at 10003 is exactly 5000 ms later and too early, while
        // 10200 is 5197 ms later and notifies.
        config->UpdateHowlingState(s.verdict);
        EXPECT_EQ(counter.calls, s.notifiedSoFar);
        EXPECT_EQ(config->last_howling_state(), s.verdict != 0);
    }
    EXPECT_EQ(notifyLines, 2);
}

TEST_F(CommonConfigTest, SwitchesGateAndReArmTheNotification)
{
    Counter counter;
    config->RegisterHowlingObserver(&counter);
    now = 10000;
    config->UpdateHowlingState(1);  // detector off: nothing
    EXPECT_EQ(counter.calls, 0);
    config->SetHowlingDetector(true);  // clears the state
    config->UpdateHowlingState(1);
    EXPECT_EQ(counter.calls, 1);
    now = 20000;
    // 10000 ms have passed since the last notification, so only the missing rise keeps this one
    // back.
    config->UpdateHowlingState(1);  // continuing howl
    EXPECT_EQ(counter.calls, 1);
    config->EnableHowlingNotify(true);  // re-arms during the howl
    config->UpdateHowlingState(1);
    EXPECT_EQ(counter.calls, 2);

    config->EnableHowlingNotify(false);
    now = 30000;
    config->UpdateHowlingState(0);
    config->UpdateHowlingState(1);
    EXPECT_EQ(counter.calls, 2);
    EXPECT_TRUE(config->last_howling_state());  // still follows the verdicts

    // The last state is still true from the verdicts above. Enabling clears it, so the next
    // verdict of 1 counts as a rise.
    config->EnableHowlingNotify(true);
    config->RegisterHowlingObserver(nullptr);
    now = 40000;
    const int lines = notifyLines;
    config->UpdateHowlingState(1);  // no observer: time kept and line written
    EXPECT_EQ(counter.calls, 2);
    EXPECT_EQ(config->last_howling_notify_ms(), 40000);
    EXPECT_EQ(notifyLines, lines + 1);
}

TEST_F(CommonConfigTest, AudioDumpRefusesOverlongDirectories)
{
    using zuv::rtc::audio::ApmDataDumper;
    config->StopAudioDump();
    EXPECT_FALSE(ApmDataDumper::IsActivated());
    // The limit is 1023 characters, and a longer path leaves the dump off.
    config->StartAudioDump(std::string(1024, 'd'));
    EXPECT_FALSE(ApmDataDumper::IsActivated());
    config->StartAudioDump(std::string(1023, 'd'));
    EXPECT_TRUE(ApmDataDumper::IsActivated());
    EXPECT_EQ(ApmDataDumper::OutputDirectory().size(), 1023u);
    config->StopAudioDump();
    EXPECT_FALSE(ApmDataDumper::IsActivated());
    // Stopping ends the dump but keeps the directory.
    EXPECT_EQ(ApmDataDumper::OutputDirectory().size(), 1023u);
}

}  // namespace
