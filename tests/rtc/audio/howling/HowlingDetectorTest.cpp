// Howling detection on sox-made tones against espeak-ng speech and silence.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "rtc/audio/common_config/CommonConfig.h"
#include "rtc/audio/howling/HowlingDetector.h"
#include "rtc/audio/support/Fixtures.h"

using namespace zuv::rtc::audio;
using zuv::rtc::CommonConfig;

namespace {

// Sine tones (frequency, linear gain) at linear gains mixed into one channel.
std::vector<std::int16_t> sox16k(double seconds, const std::vector<std::pair<int, double>>& tones)
{
    // The first sox writes one channel per tone at full level; the second scales those channels
    // and sums them into one raw 16-bit stream. Both discard stderr, so a failed command shows
    // only in how many samples come back.
    std::ostringstream cmd;
    cmd << "sox -n -r 16000 -b 16 -c " << tones.size() << " -t wav - synth " << seconds;
    for (const auto& t : tones) cmd << " sine " << t.first;
    cmd << " 2>/dev/null | sox -t wav - -t raw -e signed -b 16 - remix ";
    // remix counts channels from 1, and a comma adds channels into the same output: gains 0.3 and
    // 0.006 give "1v0.3,2v0.006".
    for (std::size_t i = 0; i < tones.size(); ++i) cmd << (i ? "," : "") << i + 1 << "v" << tones[i].second;
    cmd << " 2>/dev/null";
    return zuv::test::ReadPcm(cmd.str());
}

// Verdicts of every 10 ms frame of the signal.
std::vector<bool> run(HowlingDetector& d, const std::vector<std::int16_t>& s, bool voice = false)
{
    std::vector<bool> out;
    float band[160];
    // 160 samples are 10 ms at 16 kHz, so 3 s give 300 verdicts; a shorter remainder at the end is
    // dropped.
    for (std::size_t off = 0; off + 160 <= s.size(); off += 160) {
        // Samples keep their 16-bit scale as floats; they are not normalized to ±1.
        for (std::size_t i = 0; i < 160; ++i) band[i] = s[off + i];
        out.push_back(d.ProcessBand(band, voice));
    }
    return out;
}

// The switch lives in a process-wide singleton, so the instance is destroyed on both sides of each
// test to keep one test's setting out of the next.
class HowlingDetectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CommonConfig::DestroyInstance();
        CommonConfig::GetInstance()->SetHowlingDetector(true);
    }
    void TearDown() override { CommonConfig::DestroyInstance(); }
};

TEST_F(HowlingDetectorTest, SteadyToneTurnsTrueAndStaysTrue)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, double>> tones;
        bool howls;
    };
    // Level differences follow from the gains: 20·log10(0.3 / 0.006) is about 34 dB and
    // 20·log10(0.3 / 0.0095) about 30 dB. They straddle the 33 dB harmonic ratio of type 1, the
    // type built below.
    const Case cases[] = {
        {"2 kHz alone", {{2000, 0.3}}, true},
        {"harmonic 34 dB down", {{2000, 0.3}, {4000, 0.006}}, true},
        {"harmonic 30 dB down", {{2000, 0.3}, {4000, 0.0095}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto tone = sox16k(3, c.tones);
        // Checked before the run because an empty signal yields no verdicts, and the case that
        // expects no howl would then pass untested.
        ASSERT_GE(tone.size(), 16000u * 3) << "sox is needed";
        HowlingDetector d(1, 48000, 1, 1);
        const auto v = run(d, tone);
        const auto first = std::find(v.begin(), v.end(), true);
        if (!c.howls) {
            EXPECT_EQ(first, v.end());
            continue;
        }
        ASSERT_NE(first, v.end());
        EXPECT_GE(first - v.begin(), 10);                                    // the rings need 11 set entries
        EXPECT_TRUE(std::all_of(first, v.end(), [](bool x) { return x; }));  // and it holds
    }
}

TEST_F(HowlingDetectorTest, SpeechAndSilenceNeverHowl)
{
    const auto speech = zuv::test::ReadPcm(
        "espeak-ng --stdout 'Good morning everybody, the lesson starts now. Please open your books at page "
        "twelve.' "
        "2>/dev/null | sox -t wav - -t raw -r 16000 -e signed -b 16 -c 1 - 2>/dev/null");
    // Without samples the zero count below would hold trivially.
    ASSERT_GT(speech.size(), 16000u) << "espeak-ng is needed";
    HowlingDetector d(1, 48000, 1, 1);
    auto v = run(d, speech, true);
    EXPECT_EQ(std::count(v.begin(), v.end(), true), 0);
    // A fresh detector, so that spectrum writes made during the speech do not count against the
    // silence.
    HowlingDetector quiet(1, 48000, 1, 1);
    v = run(quiet, std::vector<std::int16_t>(16000 * 2, 0));
    EXPECT_EQ(std::count(v.begin(), v.end(), true), 0);
    EXPECT_EQ(quiet.analyzer().spectrum_writes(), 0u);  // the gate was never passed
}

TEST_F(HowlingDetectorTest, HarmonicsBeyondTheSpectrumAreSkipped)
{
    // Bins are 31.25 Hz wide, so 7.5 kHz (factor 1.5) is bin 240 and still inside, while 10 kHz
    // (factor 2) would be bin 320. At only 20 dB down, the 7.5 kHz tone is too strong for the 33
    // dB ratio.
    struct Case {
        const char* what;
        std::vector<std::pair<int, double>> tones;
        bool passes;
    };
    // 5 kHz is bin 160: factors 2, 3 and 4 fall beyond bin 256; 0.5 and 1.5 still count.
    const Case cases[] = {
        {"5 kHz alone", {{5000, 0.3}}, true},
        {"with 7.5 kHz at -20 dB", {{5000, 0.3}, {7500, 0.03}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HowlingDetector d(1, 48000, 1, 1);
        // The verdicts are ignored; the 20 frames only leave candidates in the analyzer to
        // inspect.
        run(d, sox16k(0.2, c.tones));
        ASSERT_FALSE(d.analyzer().candidates().empty());
        EXPECT_EQ(d.analyzer().candidates().front().bin, 160u);
        EXPECT_EQ(d.analyzer().candidates().front().passed, c.passes);
    }
}

TEST_F(HowlingDetectorTest, SwitchOffMeansNoAnalysisAndNoStateChange)
{
    CommonConfig::GetInstance()->SetHowlingDetector(false);
    HowlingDetector d(1, 48000, 1, 1);
    // The same 2 kHz tone that must howl when the switch is on.
    const auto v = run(d, sox16k(2, {{2000, 0.3}}));
    EXPECT_EQ(std::count(v.begin(), v.end(), true), 0);
    EXPECT_EQ(d.analyzer().spectrum_writes(), 0u);
    EXPECT_TRUE(d.analyzer().candidates().empty());
}

TEST_F(HowlingDetectorTest, EveryTypeHasABandLayout)
{
    for (int type : {0, 1, 2}) {
        const auto c = HowlingDetectorConfig::ForType(type);
        EXPECT_EQ(c.band_width, 8u) << type;
        EXPECT_EQ(c.max_peaks, 6u) << type;
        EXPECT_EQ(c.low_frequency_check, type == 2) << type;
        // The type matters to the tone cases above: a harmonic 34 dB down clears 33 dB but would
        // not clear 40 dB.
        EXPECT_FLOAT_EQ(c.harmonic_ratio_db, type == 1 ? 33.0f : 40.0f) << type;
    }
    // Type 2 with voice never runs the low-frequency test; a 700 Hz tone (below 1 kHz) then
    // has only the band test, which bands from 1 kHz do not see.
    HowlingDetector d(2, 48000, 1, 1);
    const auto v = run(d, sox16k(2, {{700, 0.3}}), true);
    EXPECT_EQ(std::count(v.begin(), v.end(), true), 0);
}

}  // namespace
