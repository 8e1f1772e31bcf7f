/*
 * Analyze measures speech and moves the recommended microphone level, while Process turns the same
 * speech estimate into a slowly changing digital gain and scales the samples in place. The two
 * meet in the smoothed speech level, so Analyze has to see a frame before Process alters it.
 * Otherwise the estimate would include the gain it is meant to set. Muting freezes the estimate
 * and the gain, yet Process still applies the gain already reached.
 */
#include "GainControl.h"

#include <algorithm>
#include <cmath>

#include "AudioBuffer.h"

namespace zuv::audio {

namespace {
constexpr float kFullScaleDb = 90.309f;  // 20 log10(32768)
constexpr float kLevelSmoothing = 0.02f;  // per voiced frame
constexpr float kGainUpDbPerFrame = 0.1f;
constexpr float kGainDownDbPerFrame = 0.5f;
constexpr float kAnalogUpMarginDb = 2.f;  // below what the digital gain can reach
constexpr float kAnalogDownMarginDb = 6.f;  // above the target
}  // namespace

GainControl::GainControl(const Config& config) : config_(config), speech_level_dbfs_(config.target_level_dbfs)
{
}

void GainControl::set_stream_analog_level(int level)
{
    level = std::clamp(level, 0, kMaxLevel);
    // Setting the same level again keeps a pending recommendation: at 100 with 112 recommended,
    // another 100 leaves 112, whereas a different level restarts from that level.
    if (!level_set_ || level != level_) recommended_ = level;
    level_ = level;
    level_set_ = true;
}

int GainControl::recommended_stream_analog_level() const
{
    if (!config_.analog_gain_controller || !level_set_) return level_;
    return recommended_;
}

void GainControl::Analyze(bool voice, float level_db, const AudioBuffer& capture)
{
    if (muted_) return;
    if (config_.analog_gain_controller && level_set_) {
        // Clipping lowers the level at once.
        size_t clipped = 0, total = 0;
        for (size_t c = 0; c < capture.num_channels(); ++c) {
            const float* x = capture.channel(c);
            for (size_t i = 0; i < capture.num_frames(); ++i) clipped += std::abs(x[i]) >= kClippedSample;
            total += capture.num_frames();
        }
        // More than one sample in a thousand must clip, so a single one is enough in a 480-sample
        // mono frame. From 200 the recommendation then drops by 25 to 175.
        if (clipped * 1000 > total) {
            recommended_ = std::max(kMinRecommendedLevel, recommended_ - std::max(8, recommended_ / 8));
            voiced_frames_ = 0;
            return;
        }
    }
    if (!voice) return;
    // Averaged as power: the mean of decibels would weigh the quiet ends of words too much.
    const float power = std::pow(10.f, (level_db - kFullScaleDb) / 10.f);
    if (!speech_seen_) {
        speech_power_ = power;
        speech_seen_ = true;
    } else {
        speech_power_ += kLevelSmoothing * (power - speech_power_);
    }
    speech_level_dbfs_ = 10.f * std::log10(std::max(speech_power_, 1e-10f));
    if (!config_.analog_gain_controller || !level_set_) return;
    if (++voiced_frames_ < kFramesPerDecision) return;
    voiced_frames_ = 0;
    // With the defaults, speech below -29 dBFS raises the level and speech above -12 dBFS lowers
    // it; the gap between holds it steady.
    const float reachable = speech_level_dbfs_ + config_.compression_gain_db;
    const int step = std::max(4, recommended_ / 8);
    if (reachable < config_.target_level_dbfs - kAnalogUpMarginDb)
        recommended_ = std::min(kMaxLevel, recommended_ + step);
    else if (speech_level_dbfs_ > config_.target_level_dbfs + kAnalogDownMarginDb)
        recommended_ = std::max(kMinRecommendedLevel, recommended_ - step);
}

void GainControl::Process(AudioBuffer& capture)
{
    // Speech at -25 dBFS against a target of -18 wants 7 dB; at -40 the default cap gives 9. The
    // inner max keeps the clamp bounds ordered if the configured gain is negative.
    const float wanted = speech_seen_ ? std::clamp(config_.target_level_dbfs - speech_level_dbfs_, 0.f,
                                                   std::max(config_.compression_gain_db, 0.f))
                                      : 0.f;
    if (!muted_) {
        if (wanted > gain_db_)
            gain_db_ = std::min(wanted, gain_db_ + kGainUpDbPerFrame);
        else
            gain_db_ = std::max(wanted, gain_db_ - kGainDownDbPerFrame);
    }
    float target = std::pow(10.f, gain_db_ / 20.f);
    if (config_.enable_limiter) {
        float peak = 0;
        for (size_t c = 0; c < capture.num_channels(); ++c) {
            const float* x = capture.channel(c);
            for (size_t i = 0; i < capture.num_frames(); ++i) peak = std::max(peak, std::abs(x[i]));
        }
        // A silent frame has peak 0 and fails this test, so the division is never by zero.
        // gain_db_ is left alone, letting the gain return once the peak has passed.
        if (peak * target > kLimiterPeak) target = kLimiterPeak / peak;
    }
    // Ramp from the last frame's gain so changes make no clicks; a gain the limiter lowers holds
    // for the whole frame, so no peak passes above the bound.
    const size_t n = capture.num_frames();
    const float start = config_.enable_limiter && target < last_gain_ ? target : last_gain_;
    for (size_t c = 0; c < capture.num_channels(); ++c) {
        float* x = capture.channel(c);
        for (size_t i = 0; i < n; ++i) {
            const float g = start + (target - start) * static_cast<float>(i + 1) / static_cast<float>(n);
            x[i] = std::clamp(x[i] * g, -32768.f, 32767.f);
        }
    }
    last_gain_ = target;
}

}  // namespace zuv::audio
