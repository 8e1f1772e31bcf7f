// Active-speaker detection on synthetic frames with known ssrcs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "rtc/audio/speech_excite/SpeechExcitation.h"
#include "rtc/audio/speech_excite/SpeechExcitationInfo.h"

using namespace zuv::rtc;
using zuv::media::AudioFrame;

namespace {

// Checks the active-speaker detector on synthetic sound: some tests push frames through it, others
// write the voice rings by hand and then ask for a judgement. What it announces passes through the
// process-wide SpeechExcitationInfo, which turns an ssrc into a speaker id, and lands here as
// lines of text in call order. The fixture therefore rebuilds both the info object and the
// detector around each test. Ssrc 0 stands for the local microphone. Most cases come in pairs, one
// on each side of a limit.
class Reports : public SpeechExcitationObserver {
public:
    void OnSpeecherChanged(std::string id) override { log.push_back("speaker " + id); }
    void OnEnableSpeecherAlert(std::string id, std::uint16_t v) override
    {
        log.push_back("enable " + id + " " + std::to_string(v));
    }
    void OnUpdateSpeecher(std::string id, std::uint16_t) override { log.push_back("update " + id); }
    void OnDisableSpeecherAlert(std::string id) override { log.push_back("disable " + id); }
    std::vector<std::string> log;
};

// At 48000 Hz a 400 Hz wave takes 120 samples, so the 480 samples hold four whole waves and
// repeated frames join without a jump, though each starts at phase zero.
AudioFrame tone(int amplitude, double hz = 400)
{
    AudioFrame f = AudioFrame::silence(48000, 1, 480);
    for (int i = 0; i < 480; ++i)
        f.samples[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(amplitude * std::sin(2 * M_PI * hz * i / 48000.0));
    return f;
}

// No samples at all, unlike a silent frame of 480 zeros: the detector treats the two differently.
AudioFrame muted()
{
    AudioFrame f;
    f.samples.clear();
    return f;
}

// Pushes 500 entries, oldest first, so nothing from before counts in a sum of up to 500. With 40
// and 31 the newest 100 sum to 31 and the newest 200 to 71.
void fill(SsrcHistory& h, int older, int last100)
{
    for (int i = 0; i < 300; ++i) h.vad_ring.push(0);
    for (int i = 0; i < 100; ++i) h.vad_ring.push(i < older ? 1 : 0);
    for (int i = 0; i < 100; ++i) h.vad_ring.push(i < last100 ? 1 : 0);
}

class SpeechExcitationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The info object outlives a single test, so an earlier observer and earlier owners must
        // go before this test sets its own.
        SpeechExcitationInfo::DestroyInstance();
        SpeechExcitationInfo::GetInstance()->set_observer(&reports);
        const std::pair<std::uint32_t, const char*> owners[] = {{0, "p0"}, {5, "p5"}, {7, "p7"}, {9, "p9"}};
        for (const auto& [ssrc, id] : owners) SpeechExcitationInfo::GetInstance()->SetSpeecherInfo(ssrc, id);
        se = SpeechExcitation::Create({false, false});
        se->set_localMicrophone_Mute(false);
    }
    void TearDown() override
    {
        // The detector goes first, then the info object, which holds the address of reports; that
        // member is destroyed only after this method.
        se.reset();
        SpeechExcitationInfo::DestroyInstance();
    }
    Reports reports;
    std::unique_ptr<SpeechExcitation> se;
};

TEST_F(SpeechExcitationTest, WarmUpFramesAreNeverVoiced)
{
    struct Case {
        int quiet;  // frames before the tone
        int voicedAfter50;
    };
    // Fifty frames in all: a loud tone from the start or after 30 quiet frames counts nothing, but
    // after 41 quiet ones each of the remaining 9 counts.
    for (const Case c : {Case{0, 0}, Case{30, 0}, Case{41, 9}}) {
        SsrcHistory h;
        for (int i = 0; i < 50; ++i)
            SpeechExcitation::VoiceIdentify(i < c.quiet ? tone(10) : tone(12000), h, 5);
        SCOPED_TRACE(c.quiet);
        EXPECT_EQ(h.vad_ring.sumLast(500), c.voicedAfter50);
    }
}

TEST_F(SpeechExcitationTest, AlertThresholdsAndLevels)
{
    struct Case {
        int older, last100;
        bool enabledBefore;
        bool enabledAfter;
    };
    // Turning on and staying on have different limits: with 31 voiced in the newest hundred it
    // takes 40 in the hundred before, while an alert already on survives with 10 in the newest
    // hundred and ends with 9.
    const Case cases[] = {
        {39, 31, false, false}, {40, 31, false, true}, {0, 9, true, false}, {0, 10, true, true}};
    for (const Case c : cases) {
        SCOPED_TRACE(std::to_string(c.older) + "/" + std::to_string(c.last100));
        SsrcHistory h;
        fill(h, c.older, c.last100);
        h.enabled = c.enabledBefore;
        se->UpdateTargetSsrc(h, 7);
        EXPECT_EQ(h.enabled, c.enabledAfter);
    }
    struct Peak {
        std::int16_t peak;
        std::uint16_t volume;
    };
    // The volumes fit whole decibels below full scale, cut down and capped at 60: peak 3276 lies
    // just over 20 dB down, 3277 just under, giving 19, and peak 1 would be about 90.
    for (const Peak p : {Peak{32767, 0}, Peak{32, 60}, Peak{1, 60}, Peak{3276, 20}, Peak{3277, 19}}) {
        SsrcHistory h;
        for (int i = 0; i < 500; ++i) h.peak_ring.push(p.peak);
        EXPECT_EQ(h.Volume(), p.volume) << p.peak;
    }
}

TEST_F(SpeechExcitationTest, TheHundredAndFirstMutedFrameResets)
{
    SsrcHistory h;
    for (int i = 0; i < 5; ++i) SpeechExcitation::VoiceIdentify(tone(1000), h, 5);
    // Muted frames leave frames_seen at 5 for a hundred calls; the reset comes with the next one.
    for (int i = 0; i < 100; ++i) SpeechExcitation::VoiceIdentify(muted(), h, 5);
    EXPECT_EQ(h.frames_seen, 5);
    EXPECT_FALSE(h.idle);
    SpeechExcitation::VoiceIdentify(muted(), h, 5);
    EXPECT_EQ(h.frames_seen, 0);
    EXPECT_TRUE(h.idle);
}

TEST_F(SpeechExcitationTest, RemoteHistoriesAreMadeAnalysedAndDroppedAfter1001AbsentMixes)
{
    se->ProcessRenderFrames({5}, {tone(1000)});
    ASSERT_TRUE(se->HasRemoteHistory(5));
    EXPECT_EQ(se->RemoteHistoryForTesting(5)->frames_seen, 0);  // the first frame is not analysed
    se->ProcessRenderFrames({5}, {tone(1000)});
    EXPECT_EQ(se->RemoteHistoryForTesting(5)->frames_seen, 1);
    // Switched on by hand, so that dropping the history has an alert to end and "disable p5" is
    // logged.
    se->RemoteHistoryForTesting(5)->enabled = true;
    for (int i = 0; i < 1000; ++i) se->ProcessRenderFrames({}, {});
    EXPECT_TRUE(se->HasRemoteHistory(5));
    se->ProcessRenderFrames({}, {});
    EXPECT_FALSE(se->HasRemoteHistory(5));
    EXPECT_EQ(se->remote_selected_ssrc(), SpeechExcitation::kNone);
    EXPECT_EQ(reports.log.back(), "disable p5");
}

TEST_F(SpeechExcitationTest, JudgementSwitchesBetweenLocalAndRemote)
{
    struct Case {
        int local, remote;
        std::uint32_t final_;
    };
    // W = 200, starting from the remote speaker: a lead over 100 with the other under 40
    // switches even below 160; above 160 a lead over 100 is enough.
    const Case cases[] = {{150, 30, 0}, {150, 50, 5}, {170, 69, 0}, {170, 70, 5}};
    // Overwrites all 500 entries and puts the ones last, so counts up to 170 lie wholly inside the
    // 200-frame window.
    const auto set = [](SpeechExcitation& d, int local, int remote) {
        for (int i = 0; i < 500; ++i) {
            d.LocalHistoryForTesting().vad_ring.push(i >= 500 - local ? 1 : 0);
            d.RemoteHistoryForTesting(5)->vad_ring.push(i >= 500 - remote ? 1 : 0);
        }
    };
    for (const Case c : cases) {
        SCOPED_TRACE(std::to_string(c.local) + " vs " + std::to_string(c.remote));
        // A new detector for each case, since the outcome depends on who was speaking before.
        auto d = SpeechExcitation::Create({false, false});
        d->set_localMicrophone_Mute(false);
        d->ProcessRenderFrames({5}, {tone(1000)});
        ASSERT_EQ(d->final_ssrc(), 5u);  // one stream: reported at once
        set(*d, c.local, c.remote);
        d->JudgeForTesting();
        EXPECT_EQ(d->final_ssrc(), c.final_);
        if (c.final_ == 0u) {  // and back to the remote speaker when the roles turn
            set(*d, c.remote, c.local);
            d->JudgeForTesting();
            EXPECT_EQ(d->final_ssrc(), 5u);
        }
    }
}

TEST_F(SpeechExcitationTest, ComparisonWindowHoldsOneToFiveHundredFrames)
{
    // Applied in turn to one detector; a refused size keeps the window it had. A negative size
    // read as a frame count would make every judgement loop for ever.
    const std::pair<int, int> cases[] = {{-1, 200}, {0, 200}, {1, 1}, {500, 500}, {501, 500}, {-200, 500}};
    // Order matters: the refusals before 1 must leave the initial 200, and those after 500 must
    // leave 500.
    for (const auto& [n, expected] : cases) {
        se->SetVadSumWindow(n);
        EXPECT_EQ(se->VadSumWindowForTesting(), expected) << "after SetVadSumWindow(" << n << ")";
    }
}

TEST_F(SpeechExcitationTest, MutingReportsTheRemoteSpeakerOnce)
{
    se->ProcessRenderFrames({5, 7}, {tone(1000), tone(1000)});
    auto* remote = se->RemoteHistoryForTesting(5);
    // In the 200-frame window the local side has 200 against 50, so it wins until muting empties
    // its history.
    for (int i = 0; i < 50; ++i) remote->vad_ring.push(1);
    auto& local = se->LocalHistoryForTesting();
    for (int i = 0; i < 500; ++i) local.vad_ring.push(1);
    se->JudgeForTesting();
    ASSERT_EQ(se->final_ssrc(), 0u);
    reports.log.clear();
    se->set_localMicrophone_Mute(true);  // the local history is reset
    se->JudgeForTesting();
    se->JudgeForTesting();
    EXPECT_EQ(reports.log, std::vector<std::string>{"speaker p5"});
    EXPECT_EQ(se->final_ssrc(), 5u);
}

TEST_F(SpeechExcitationTest, WatchdogEndsStreamsThatStopArriving)
{
    struct Case {
        int frames;
        bool reset;
    };
    // After the frame that creates the history, 74 more before the pass are too few and 75 are
    // enough. The pass resets the history but keeps it, so h can still be read.
    for (const Case c : {Case{74, true}, Case{75, false}}) {
        SCOPED_TRACE(c.frames);
        se->ProcessRenderFrames({9}, {tone(1000)});
        for (int i = 0; i < c.frames; ++i) se->ProcessRenderFrames({9}, {tone(1000)});
        auto* h = se->RemoteHistoryForTesting(9);
        h->enabled = true;
        reports.log.clear();
        se->RunWatchdogPass();
        EXPECT_EQ(h->idle, c.reset);
        EXPECT_EQ(h->enabled, !c.reset);
        EXPECT_EQ(h->frames_since_check, 0);
        EXPECT_EQ(std::count(reports.log.begin(), reports.log.end(), "disable p9"), c.reset ? 1 : 0);
        // Lets the next case start from a new history for the same ssrc.
        se->ClearRemoteSsrcs();
    }
}

TEST_F(SpeechExcitationTest, CaptureQueueAnalysesMutedMicrophoneAsSilence)
{
    auto queued = SpeechExcitation::Create({true, false});
    queued->set_localMicrophone_Mute(false);
    for (int i = 0; i < 45; ++i) queued->ProcessCaptureFrame(i < 41 ? tone(10) : tone(12000));
    queued->Flush();
    EXPECT_GT(queued->LocalHistoryForTesting().vad_ring.sumLast(10), 0);
    queued->set_localMicrophone_Mute(true);
    // Loud input that must not count, because the microphone is muted.
    for (int i = 0; i < 60; ++i) queued->ProcessCaptureFrame(tone(12000));
    queued->Flush();
    EXPECT_EQ(queued->LocalHistoryForTesting().vad_ring.sumLast(500), 0);
    // Muting restarted the count, otherwise it would be 105. Frames without samples would not have
    // raised it, as the reset test above shows.
    EXPECT_EQ(queued->LocalHistoryForTesting().frames_seen, 60);  // silence, not muted frames
}

}  // namespace
