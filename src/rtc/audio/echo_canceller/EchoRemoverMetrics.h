#pragma once

// Ten-second usage figures of the echo remover: ERL, ERLE, linear-estimate use, saturation and the
// filter delay, reported through the metrics histograms.

#include <span>

#include "AecState.h"

namespace zuv::aec3 {

class EchoRemoverMetrics {
public:
    struct DbMetric {
        DbMetric() = default;
        DbMetric(float sum_value, float floor_value, float ceil_value)
            : sum_value(sum_value), floor_value(floor_value), ceil_value(ceil_value)
        {
        }
        void UpdateInstant(float value);
        float sum_value = 0.f;
        float floor_value = 0.f;
        float ceil_value = 0.f;
    };

    EchoRemoverMetrics() { ResetMetrics(); }
    void Update(const AecState& aec_state, std::span<const float> comfort_noise_spectrum,
                std::span<const float> suppressor_gain);
    bool MetricsReported() const { return metrics_reported_; }

private:
    void ResetMetrics();

    int block_counter_ = 0;
    DbMetric erl_time_domain_;
    DbMetric erle_time_domain_;
    bool saturated_capture_ = false;
    bool metrics_reported_ = false;
};

// The integer of clamp(+-(10 log10(value * scale + 1e-10) + offset), min, max).
int TransformDbMetricForReporting(bool negate, float min_value, float max_value, float offset, float scaling,
                                  float value);

}  // namespace zuv::aec3
