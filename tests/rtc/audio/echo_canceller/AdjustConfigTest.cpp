/*
 * Checks how field trials change an echo canceller configuration: which trial wins when several
 * touch one field, which values are refused, and what gets logged. Most tests go through Adjust,
 * which installs a trial string, empties the captured log and runs AdjustConfig on a default
 * configuration. The trial string is process-wide state, so TearDown has to clear it before the
 * next test. Expected values are either fixed numbers or read from a default configuration, where
 * a refused value must leave the field as it was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdjustConfig.h"
#include "FieldTrial.h"
#include "RtcLog.h"

namespace zuv::aec3 {
namespace {

class AdjustConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sink writes to a member through this, so TearDown must remove it before the fixture
        // is destroyed.
        rtc::SetLogSink([this](rtc::LogSeverity, const std::string& line) { lines_.push_back(line); });
    }
    void TearDown() override
    {
        rtc::SetLogSink({});
        // Trials left set would leak into later tests, such as the one that expects no trials to
        // change nothing.
        rtc::field_trial::InitFieldTrialsFromString("");
    }
    EchoCanceller3Config Adjust(const char* trials)
    {
        EXPECT_TRUE(rtc::field_trial::InitFieldTrialsFromString(trials)) << trials;
        // Drops what installing the trials may have logged, so lines_ then holds just the output
        // of AdjustConfig.
        lines_.clear();
        return AdjustConfig(EchoCanceller3Config());
    }
    std::vector<std::string> lines_;
};

TEST_F(AdjustConfigTest, NoTrialsGiveTheInput)
{
    EchoCanceller3Config input;
    // Two values away from the defaults show that the input is passed through; a function that
    // returned a default configuration would fail the comparison.
    input.filter.initial_state_seconds = 1.23f;
    input.suppressor.dominant_nearend_detection.hold_duration = 77;
    const EchoCanceller3Config output = AdjustConfig(input);
    EXPECT_TRUE(output == input);
    EchoCanceller3Config changed = input;
    changed.erle.num_sections = 2;
    EXPECT_FALSE(changed == input);  // the comparison sees nested fields
    EXPECT_TRUE(lines_.empty());
}

TEST_F(AdjustConfigTest, SwitchesAndTheirOrder)
{
    auto c = Adjust(
        "WebRTC-Aec3UseDot2SecondsInitialStateDuration/Enabled/"
        "WebRTC-Aec3Use2Dot0SecondsInitialStateDuration/Enabled/");
    // Both duration trials are on, and the 0.2 second one wins although the other asks for 2.0.
    EXPECT_FLOAT_EQ(c.filter.initial_state_seconds, 0.2f);

    c = Adjust(
        "WebRTC-Aec3TransparentAntiHowlingGain/Enabled/WebRTC-Aec3AntiHowlingMinimizationKillSwitch/"
        "Enabled/");
    // With both anti-howling switches on, the result is the threshold 25 and the gain 1 together.
    EXPECT_FLOAT_EQ(c.suppressor.high_bands_suppression.anti_howling_activation_threshold, 25.f);
    EXPECT_FLOAT_EQ(c.suppressor.high_bands_suppression.anti_howling_gain, 1.f);
    c = Adjust(
        "WebRTC-Aec3TransparentAntiHowlingGain/Enabled/WebRTC-Aec3AntiHowlingMinimizationKillSwitch/Enabled/"
        "WebRTC-Aec3SuppressorAntiHowlingGainOverride/0.5/");
    // The numeric override beats both switches: the gain goes from 1 to 0.5.
    EXPECT_FLOAT_EQ(c.suppressor.high_bands_suppression.anti_howling_gain, 0.5f);

    c = Adjust(
        "WebRTC-Aec3EnforceCaptureDelayEstimationLeftRightPrioritization/Enabled/"
        "WebRTC-Aec3RenderDelayEstimationLeftRightPrioritizationKillSwitch/Enabled/");
    EXPECT_FALSE(c.delay.capture_alignment_mixing.prefer_first_two_channels);
    EXPECT_EQ(c.delay.render_alignment_mixing.prefer_first_two_channels,
              EchoCanceller3Config().delay.render_alignment_mixing.prefer_first_two_channels);

    c = Adjust(
        "WebRTC-Aec3ShortHeadroomKillSwitch/Enabled/WebRTC-Aec3EnforceVeryLowActiveRenderLimit/Enabled/"
        "WebRTC-Aec3SensitiveDominantNearendActivation/Enabled/"
        "WebRTC-Aec3VerySensitiveDominantNearendActivation/Enabled/");
    EXPECT_EQ(c.delay.delay_headroom_samples, 128u);
    EXPECT_FLOAT_EQ(c.render_levels.active_render_limit, 30.f);
    // Both sensitivity trials are on but there is a single threshold, so 0.5 tells which of the
    // two decides.
    EXPECT_FLOAT_EQ(c.suppressor.dominant_nearend_detection.enr_threshold, 0.5f);

    c = Adjust(
        "WebRTC-Aec3EnforceRenderDelayEstimationDownmixing/Enabled/"
        "WebRTC-Aec3EchoSaturationDetectionKillSwitch/Enabled/");
    EXPECT_TRUE(c.delay.render_alignment_mixing.downmix);
    // Downmixing and adaptive selection exclude each other here, so the one trial turns the first
    // on and the second off.
    EXPECT_FALSE(c.delay.render_alignment_mixing.adaptive_selection);
    EXPECT_FALSE(c.ep_strength.echo_can_saturate);
}

TEST_F(AdjustConfigTest, ReverbLengthsOnlyTogetherAndInsideTheRange)
{
    const EchoCanceller3Config defaults;
    struct Case {
        const char* value;
        float default_len;
        float nearend_len;
    };
    // Both lengths are taken or neither is. In the first case 0.5 is fine but 1.2 is out of range,
    // so both keep their defaults; in the third, -1 spoils a good 0.1. Negative values inside the
    // range, such as -0.5, are accepted. A key that is left out counts with its default, so the
    // last case changes just the near-end length.
    const Case cases[] = {
        {"default_len:0.5,nearend_len:1.2", defaults.ep_strength.default_len,
         defaults.ep_strength.nearend_len},
        {"default_len:0.5,nearend_len:-0.5", 0.5f, -0.5f},
        {"default_len:-1,nearend_len:0.1", defaults.ep_strength.default_len,
         defaults.ep_strength.nearend_len},
        {"nearend_len:0.1", defaults.ep_strength.default_len, 0.1f},
    };
    for (const Case& c : cases) {
        // The temporary string lives until the end of this full expression, so the pointer stays
        // valid throughout the Adjust call.
        const auto config = Adjust((std::string("WebRTC-Aec3UseNearendReverbLen/") + c.value + "/").c_str());
        EXPECT_FLOAT_EQ(config.ep_strength.default_len, c.default_len) << c.value;
        EXPECT_FLOAT_EQ(config.ep_strength.nearend_len, c.nearend_len) << c.value;
    }
}

TEST_F(AdjustConfigTest, OverridesInsideTheirRanges)
{
    const EchoCanceller3Config defaults;
    struct Case {
        const char* trial;
        const char* value;
        bool applied;
    };
    // The upper bounds belong to the ranges: 10 and 1000 are applied, 10.01 and 1001 are not. Text
    // that is no number is refused like a value out of range, leaving the field alone.
    const Case cases[] = {
        {"WebRTC-Aec3SuppressorNormalLfMaskSuppressOverride", "10", true},
        {"WebRTC-Aec3SuppressorNormalLfMaskSuppressOverride", "10.01", false},
        {"WebRTC-Aec3SuppressorNormalLfMaskSuppressOverride", "-0.1", false},
        {"WebRTC-Aec3SuppressorNormalLfMaskSuppressOverride", "abc", false},
        {"WebRTC-Aec3SuppressorDominantNearendHoldDurationOverride", "1000", true},
        {"WebRTC-Aec3SuppressorDominantNearendHoldDurationOverride", "1001", false},
        {"WebRTC-Aec3DelayEstimateSmoothingOverride", "1.5", false},
        {"WebRTC-Aec3DelayEstimateSmoothingOverride", "0.5", true},
    };
    for (const Case& c : cases) {
        const auto config = Adjust((std::string(c.trial) + "/" + c.value + "/").c_str());
        // A case sets one trial, and this covers the three fields that the trials in the table can
        // reach. A row for another trial needs its field added here, or an applied value would
        // look refused.
        const bool changed = config.suppressor.normal_tuning.mask_lf.enr_suppress !=
                                 defaults.suppressor.normal_tuning.mask_lf.enr_suppress ||
                             config.suppressor.dominant_nearend_detection.hold_duration !=
                                 defaults.suppressor.dominant_nearend_detection.hold_duration ||
                             config.delay.delay_estimate_smoothing != defaults.delay.delay_estimate_smoothing;
        EXPECT_EQ(changed, c.applied) << c.trial << " " << c.value;
        // An applied override logs exactly one line and a refused one logs nothing.
        EXPECT_EQ(lines_.size(), c.applied ? 1u : 0u) << c.trial << " " << c.value;
        if (c.applied) {
            // Searching backwards from position 0 can match only at the start, so a result of 0
            // means the line begins with this text. The old and new values that follow are left
            // unchecked.
            EXPECT_EQ(
                lines_[0].rfind(std::string("Key ") + c.trial + " changing AEC3 parameter value from ", 0),
                0u)
                << lines_[0];
        }
    }
    // An override equal to the current value logs nothing.
    const std::string same = std::to_string(defaults.suppressor.dominant_nearend_detection.hold_duration);
    // The value is read from the defaults, so the test still holds if the default hold duration
    // changes.
    Adjust(("WebRTC-Aec3SuppressorDominantNearendHoldDurationOverride/" + same + "/").c_str());
    EXPECT_TRUE(lines_.empty());
}

TEST_F(AdjustConfigTest, SuppressorTuningOverrideSetsEachKey)
{
    // One trial carries several key and value pairs, and each key reaches its own field.
    const auto c = Adjust(
        "WebRTC-Aec3SuppressorTuningOverride/nearend_tuning_max_inc_factor:3.5,"
        "dominant_nearend_detection_trigger_threshold:9,normal_tuning_mask_hf_enr_suppress:0.9/");
    EXPECT_FLOAT_EQ(c.suppressor.nearend_tuning.max_inc_factor, 3.5f);
    EXPECT_EQ(c.suppressor.dominant_nearend_detection.trigger_threshold, 9);
    EXPECT_FLOAT_EQ(c.suppressor.normal_tuning.mask_hf.enr_suppress, 0.9f);
    // A key that wasn't given keeps its default. This one has the same field name as the near-end
    // value set to 3.5, so mixing up the two tunings would show here.
    EXPECT_FLOAT_EQ(c.suppressor.normal_tuning.max_inc_factor,
                    EchoCanceller3Config().suppressor.normal_tuning.max_inc_factor);
}

}  // namespace
}  // namespace zuv::aec3
