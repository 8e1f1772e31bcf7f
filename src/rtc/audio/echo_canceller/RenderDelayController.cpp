#include "RenderDelayController.h"

#include <algorithm>

#include "EchoPathDelayEstimator.h"
#include "RenderDelayControllerMetrics.h"

namespace zuv::aec3 {
namespace {

class RenderDelayControllerImpl final : public RenderDelayController {
public:
    RenderDelayControllerImpl(const EchoCanceller3Config& config, int sample_rate_hz,
                              size_t num_capture_channels)
        : hysteresis_limit_blocks_(static_cast<int>(config.delay.hysteresis_limit_blocks)),
          delay_headroom_samples_(static_cast<int>(config.delay.delay_headroom_samples)),
          delay_estimator_(config, num_capture_channels)
    {
        delay_estimator_.LogDelayEstimationProperties(sample_rate_hz, 0);
    }

    void Reset(bool reset_delay_confidence) override
    {
        delay_.reset();
        delay_samples_.reset();
        delay_estimator_.Reset(reset_delay_confidence);
        delay_change_counter_ = 0;
        if (reset_delay_confidence) last_delay_estimate_quality_ = DelayEstimate::Quality::kCoarse;
    }

    void LogRenderCall() override {}

    std::optional<DelayEstimate> GetDelay(const DownsampledRenderBuffer& render_buffer,
                                          size_t render_delay_buffer_delay, const Block& capture) override
    {
        (void)render_delay_buffer_delay;
        ++capture_call_counter_;
        const auto estimate = delay_estimator_.EstimateDelay(render_buffer, capture);
        if (estimate) {
            if (delay_samples_) {
                if (delay_samples_->delay == estimate->delay) {
                    ++delay_samples_->blocks_since_last_change;
                } else {
                    delay_samples_->blocks_since_last_change = 0;
                    delay_change_counter_ = 0;
                }
                delay_samples_->blocks_since_last_update = 0;
                delay_samples_->delay = estimate->delay;
                delay_samples_->quality = estimate->quality;
            } else {
                delay_samples_ = estimate;
                delay_change_counter_ = 0;
            }
        } else if (delay_samples_) {
            ++delay_samples_->blocks_since_last_change;
            ++delay_samples_->blocks_since_last_update;
        }
        if (delay_change_counter_ < 2 * kNumBlocksPerSecond) ++delay_change_counter_;

        if (delay_samples_) {
            const bool use_hysteresis = last_delay_estimate_quality_ == DelayEstimate::Quality::kRefined &&
                                        delay_samples_->quality == DelayEstimate::Quality::kRefined;
            delay_ =
                ComputeBufferDelay(delay_, use_hysteresis ? hysteresis_limit_blocks_ : 0, *delay_samples_);
            last_delay_estimate_quality_ = delay_samples_->quality;
        }
        metrics_.Update(delay_samples_ ? std::optional<size_t>(delay_samples_->delay) : std::nullopt,
                        delay_ ? delay_->delay : 0, std::nullopt, delay_estimator_.Clockdrift());
        return delay_;
    }

    bool HasClockdrift() const override
    {
        return delay_estimator_.Clockdrift() != ClockdriftDetector::Level::kNone;
    }

private:
    DelayEstimate ComputeBufferDelay(const std::optional<DelayEstimate>& current, int hysteresis_limit_blocks,
                                     const DelayEstimate& estimated) const
    {
        const int delay_with_headroom =
            std::max(static_cast<int>(estimated.delay) - delay_headroom_samples_, 0);
        const size_t new_delay_blocks = static_cast<size_t>(delay_with_headroom) / kBlockSize;
        size_t delay = new_delay_blocks;
        if (current) {
            const size_t current_delay = current->delay;
            if (current_delay < new_delay_blocks &&
                new_delay_blocks <= current_delay + static_cast<size_t>(hysteresis_limit_blocks)) {
                delay = current_delay;
            }
        }
        DelayEstimate result(estimated.quality, delay);
        result.blocks_since_last_change = estimated.blocks_since_last_change;
        result.blocks_since_last_update = estimated.blocks_since_last_update;
        return result;
    }

    int hysteresis_limit_blocks_;
    int delay_headroom_samples_;
    std::optional<DelayEstimate> delay_;
    EchoPathDelayEstimator delay_estimator_;
    RenderDelayControllerMetrics metrics_;
    std::optional<DelayEstimate> delay_samples_;
    size_t capture_call_counter_ = 0;
    int delay_change_counter_ = 0;
    DelayEstimate::Quality last_delay_estimate_quality_ = DelayEstimate::Quality::kCoarse;
};

}  // namespace

std::unique_ptr<RenderDelayController> RenderDelayController::Create(const EchoCanceller3Config& config,
                                                                     int sample_rate_hz,
                                                                     size_t num_capture_channels)
{
    return std::make_unique<RenderDelayControllerImpl>(config, sample_rate_hz, num_capture_channels);
}

}  // namespace zuv::aec3
