#pragma once

// Usage statistics of the delay estimation: every 10 s the delay, buffer delay, reliability,
// stability and clock-drift verdict, every 60 s the skew shift count. No effect on audio.

#include <optional>

#include "ClockdriftDetector.h"

namespace zuv::aec3 {

class RenderDelayControllerMetrics {
public:
    void Update(std::optional<size_t> delay_samples, size_t buffer_delay_blocks,
                std::optional<int> skew_shift_blocks, ClockdriftDetector::Level clockdrift);
    bool MetricsReported() const { return metrics_reported_; }

private:
    void ResetMetrics();

    size_t delay_blocks_ = 0;
    int reliable_delay_estimate_counter_ = 0;
    int delay_change_counter_ = 0;
    int call_counter_ = 0;
    int skew_report_timer_ = 0;
    int initial_call_counter_ = 0;
    bool metrics_reported_ = false;
    bool initial_update_ = true;
    int skew_shift_count_ = 0;
};

}  // namespace zuv::aec3
