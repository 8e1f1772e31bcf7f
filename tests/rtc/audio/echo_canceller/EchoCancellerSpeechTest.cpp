#include <gtest/gtest.h>

#include <cmath>

#include "Aec3Common.h"
#include "EchoCall.h"
#include "RtcLog.h"
#include "SyntheticEcho.h"

// Whole calls on recorded speech (two espeak-ng talkers, bench/data): the far end through a
// simulated room with a soft-clipping loudspeaker and background noise.
namespace zuv::aec3 {
namespace {

using test::Db;
using test::Energy;
using test::ErleDb;
using test::kSecond;

using test::Echo;
using test::FarEnd;
using test::MatchNearEnd;
using test::NearEnd;

TEST(EchoCancellerSpeechTest, FarEndSingleTalkIsCancelledAcrossEchoPathDelays)
{
    rtc::SetMinLogSeverity(rtc::LogSeverity::Error);
    const auto& far = FarEnd();
    for (const int delay_ms : {30, 120, 250}) {
        const auto capture = Echo(far, delay_ms, 100 + delay_ms);
        const auto result = test::RunCall(far, capture);
        // After 5 s of far-end single talk the echo is at least 20 dB down.
        const double erle = ErleDb(capture, result.output, 6 * kSecond, far.size() - 256);
        RecordProperty("erle_db_" + std::to_string(delay_ms) + "ms", std::to_string(erle));
        EXPECT_GT(erle, 20.0) << delay_ms << " ms";
        EXPECT_NEAR(result.metrics.delay_ms, delay_ms, 12) << delay_ms << " ms";
        for (const float v : result.output) ASSERT_TRUE(std::isfinite(v)) << delay_ms << " ms";
    }
    rtc::SetMinLogSeverity(rtc::LogSeverity::Info);
}

TEST(EchoCancellerSpeechTest, SeveralErleSectionsStillCancel)
{
    rtc::SetMinLogSeverity(rtc::LogSeverity::Error);
    const auto& far = FarEnd();
    EchoCanceller3Config config;
    config.erle.num_sections = 4;
    const auto capture = Echo(far, 120, 700);
    const auto result = test::RunCall(far, capture, config);
    const double erle = ErleDb(capture, result.output, 6 * kSecond, far.size() - 256);
    RecordProperty("erle_db_four_sections", std::to_string(erle));
    EXPECT_GT(erle, 20.0);
    for (const float v : result.output) ASSERT_TRUE(std::isfinite(v));
    // The section estimate is the one in use: the output is not that of one section.
    EXPECT_NE(result.output, test::RunCall(far, capture).output);
    rtc::SetMinLogSeverity(rtc::LogSeverity::Info);
}

TEST(EchoCancellerSpeechTest, RecordedPairIsCancelledAndTheNearEndRemains)
{
    // mic.wav: the far end through the fixture script's room, the near end from 10 s on.
    rtc::SetMinLogSeverity(rtc::LogSeverity::Error);
    const auto& far = FarEnd();
    const auto mic = test::ReadWav16k(test::FixturePath("mic.wav"));
    ASSERT_EQ(mic.size(), far.size());
    const auto result = test::RunCall(far, mic);
    const double erle = ErleDb(mic, result.output, 5 * kSecond, 10 * kSecond - 256);
    RecordProperty("recorded_pair_erle_db", std::to_string(erle));
    EXPECT_GT(erle, 20.0);
    // The script mixes the near end in 4 dB down from 10 s on; double talk keeps it.
    std::vector<float> near(far.size(), 0.f);
    for (size_t i = 0; i < NearEnd().size() && 10 * kSecond + i < far.size(); ++i)
        near[10 * kSecond + i] = 0.631f * NearEnd()[i];
    const auto match = MatchNearEnd(result.output, near, 10 * kSecond, far.size() - 256);
    RecordProperty("recorded_pair_near_end_correlation", std::to_string(match.correlation));
    EXPECT_GT(match.correlation, 0.7);
    rtc::SetMinLogSeverity(rtc::LogSeverity::Info);
}

TEST(EchoCancellerSpeechTest, DoubleTalkKeepsTheNearEnd)
{
    rtc::SetMinLogSeverity(rtc::LogSeverity::Error);
    const auto& far = FarEnd();
    const auto echo = Echo(far, 80, 200);
    std::vector<float> near(far.size(), 0.f), capture = echo;
    const size_t start = 10 * kSecond;
    for (size_t i = 0; i < NearEnd().size() && start + i < far.size(); ++i)
        near[start + i] = 0.7f * NearEnd()[i];
    for (size_t i = 0; i < capture.size(); ++i) capture[i] += near[i];
    const auto result = test::RunCall(far, capture);
    const auto match = MatchNearEnd(result.output, near, start, far.size() - 256);
    RecordProperty("double_talk_correlation", std::to_string(match.correlation));
    RecordProperty("double_talk_level_db", std::to_string(match.level_db));
    EXPECT_GT(match.correlation, 0.8);
    EXPECT_NEAR(match.level_db, 0.0, 3.0);
    rtc::SetMinLogSeverity(rtc::LogSeverity::Info);
}

TEST(EchoCancellerSpeechTest, ReconvergesAfterAnEchoPathDelayJump)
{
    rtc::SetMinLogSeverity(rtc::LogSeverity::Error);
    const auto& far = FarEnd();
    const auto first = Echo(far, 60, 300), second = Echo(far, 180, 310);
    const size_t jump = 10 * kSecond;
    std::vector<float> capture(far.size());
    for (size_t i = 0; i < far.size(); ++i) capture[i] = i < jump ? first[i] : second[i];
    const auto result = test::RunCall(far, capture);
    // Cancelled before the jump, and again from 2 s after it.
    EXPECT_GT(ErleDb(capture, result.output, 6 * kSecond, jump), 20.0);
    const double after = ErleDb(capture, result.output, jump + 2 * kSecond, far.size() - 256);
    RecordProperty("erle_db_after_jump", std::to_string(after));
    EXPECT_GT(after, 20.0);
    // The output never carries more energy than the input, half second by half second.
    for (size_t s = 0; s + kSecond / 2 + 256 < far.size(); s += kSecond / 2) {
        EXPECT_LE(Energy(result.output, s + 64, s + 64 + kSecond / 2),
                  1.05 * Energy(capture, s, s + kSecond / 2))
            << s / 16 << " ms";
    }
    rtc::SetMinLogSeverity(rtc::LogSeverity::Info);
}

TEST(EchoCancellerSpeechTest, FollowsAClockDriftOf100Ppm)
{
    rtc::SetMinLogSeverity(rtc::LogSeverity::Error);
    const auto& far = FarEnd();
    // The microphone's clock runs 100 ppm fast against the loudspeaker's.
    const auto capture = Echo(test::Drifted(far, 100), 100, 400);
    const auto result = test::RunCall(far, capture);
    const double erle = ErleDb(capture, result.output, 6 * kSecond, far.size() - 256);
    RecordProperty("erle_db_drift", std::to_string(erle));
    EXPECT_GT(erle, 20.0);
    rtc::SetMinLogSeverity(rtc::LogSeverity::Info);
}

TEST(EchoCancellerSpeechTest, WithoutEchoPathTheNearEndPasses)
{
    rtc::SetMinLogSeverity(rtc::LogSeverity::Error);
    const auto& far = FarEnd();
    // The near-end talker twice over, no echo at all.
    std::vector<float> capture(far.size());
    for (size_t i = 0; i < far.size(); ++i) capture[i] = 0.7f * NearEnd()[i % NearEnd().size()];
    test::AddNoise(&capture, 8.f, 500);
    const auto result = test::RunCall(far, capture);
    const auto match = MatchNearEnd(result.output, capture, 10 * kSecond, far.size() - 256);
    RecordProperty("no_echo_level_db", std::to_string(match.level_db));
    EXPECT_NEAR(match.level_db, 0.0, 1.0);
    EXPECT_GT(match.correlation, 0.95);
    rtc::SetMinLogSeverity(rtc::LogSeverity::Info);
}

TEST(EchoCancellerSpeechTest, KernelFamiliesAgree)
{
    rtc::SetMinLogSeverity(rtc::LogSeverity::Error);
    const auto& far = FarEnd();
    // The kernels are the linear filter's arithmetic: its echo removal, averaged over three rooms,
    // agrees within 0.5 dB. Rounding (8 lanes, fused multiply-add) moves one room's figure by up to
    // about 0.7 dB, and the suppressed output, near the noise floor, by more.
    EchoCanceller3Config config;
    config.filter.export_linear_aec_output = true;
    std::vector<std::vector<float>> captures;
    for (const int delay_ms : {30, 120, 250}) captures.push_back(Echo(far, delay_ms, 600 + delay_ms));
    std::vector<double> linear_erle, erle;
    for (const auto family : {Aec3Optimization::kNone, Aec3Optimization::kSse2, Aec3Optimization::kAvx2}) {
        ForceOptimization(family);
        if (DetectOptimization() != family) continue;
        double linear_sum = 0, lowest = 1e9;
        for (const auto& capture : captures) {
            const auto result = test::RunCall(far, capture, config);
            linear_sum += ErleDb(capture, result.linear, 6 * kSecond, far.size() - 256);
            lowest = std::min(lowest, ErleDb(capture, result.output, 6 * kSecond, far.size() - 256));
        }
        linear_erle.push_back(linear_sum / double(captures.size()));
        erle.push_back(lowest);
    }
    ForceOptimization(std::nullopt);
    ASSERT_GE(erle.size(), 2u);
    for (size_t i = 0; i < erle.size(); ++i) {
        RecordProperty("linear_erle_db_family_" + std::to_string(i), std::to_string(linear_erle[i]));
        EXPECT_NEAR(linear_erle[i], linear_erle[0], 0.5) << i;
        EXPECT_GT(erle[i], 20.0) << i;
    }
    rtc::SetMinLogSeverity(rtc::LogSeverity::Info);
}

}  // namespace
}  // namespace zuv::aec3
