/*
 * Collects per-block echo figures from AecState over a cycle of 2500 Update() calls and sends them
 * to the WebRTC histograms in the last three. Calls 1 to 2497 only collect; the reports are then
 * spread over separate blocks, and call 2500 also restarts the counter and clears the collected
 * values. TransformDbMetricForReporting() turns both dB figures into bounded integers that fit the
 * histogram ranges.
 */
#include "EchoRemoverMetrics.h"

#include <algorithm>
#include <cmath>

#include "MetricsHistogram.h"

namespace zuv::aec3 {

// Nothing is summed: sum_value is just the latest input, so the reported Value figures describe
// the last collected block, call 2497.
void EchoRemoverMetrics::DbMetric::UpdateInstant(float value)
{
    sum_value = value;
    floor_value = std::min(floor_value, value);
    ceil_value = std::max(ceil_value, value);
}

void EchoRemoverMetrics::ResetMetrics()
{
    // The floor starts high and the ceiling at zero, so the first ERL replaces both.
    erl_time_domain_ = DbMetric(0.f, 10000.f, 0.f);
    erle_time_domain_ = DbMetric(0.f, 0.f, 1000.f);
    saturated_capture_ = false;
}

void EchoRemoverMetrics::Update(const AecState& aec_state, std::span<const float>, std::span<const float>)
{
    // Cleared on every call, so MetricsReported() is true just between call 2500 and the next
    // Update().
    metrics_reported_ = false;
    if (++block_counter_ <= 2497) {
        erl_time_domain_.UpdateInstant(aec_state.ErlTimeDomain());
        erle_time_domain_.UpdateInstant(aec_state.FullBandErleLog2());
        // One saturated block marks the whole cycle.
        saturated_capture_ = saturated_capture_ || aec_state.SaturatedCapture();
        return;
    }
    using rtc::metrics::HistogramCountsLinear;
    using rtc::metrics::HistogramEnumeration;
    switch (block_counter_) {
        case 2498:
            HistogramEnumeration("WebRTC.Audio.EchoCanceller.UsableLinearEstimate",
                                 aec_state.UsableLinearEstimate() ? 1 : 0, 2);
            HistogramEnumeration("WebRTC.Audio.EchoCanceller.CaptureSaturation", saturated_capture_ ? 1 : 0,
                                 2);
            HistogramCountsLinear("WebRTC.Audio.EchoCanceller.FilterDelay",
                                  aec_state.MinDirectPathFilterDelay(), 0, 30, 31);
            break;
        case 2499: {
            const auto erl = [](float v) {
                return TransformDbMetricForReporting(true, 0.f, 59.f, 30.f, 1.f, v);
            };
            HistogramCountsLinear("WebRTC.Audio.EchoCanceller.Erl.Value", erl(erl_time_domain_.sum_value), 0,
                                  59, 30);
            HistogramCountsLinear("WebRTC.Audio.EchoCanceller.Erl.Max", erl(erl_time_domain_.ceil_value), 0,
                                  59, 30);
            HistogramCountsLinear("WebRTC.Audio.EchoCanceller.Erl.Min", erl(erl_time_domain_.floor_value), 0,
                                  59, 30);
            break;
        }
        case 2500: {
            const auto erle = [](float v) {
                return TransformDbMetricForReporting(false, 0.f, 19.f, 0.f, 1.f, v);
            };
            HistogramCountsLinear("WebRTC.Audio.EchoCanceller.Erle.Value", erle(erle_time_domain_.sum_value),
                                  0, 19, 20);
            HistogramCountsLinear("WebRTC.Audio.EchoCanceller.Erle.Max", erle(erle_time_domain_.ceil_value),
                                  0, 19, 20);
            HistogramCountsLinear("WebRTC.Audio.EchoCanceller.Erle.Min", erle(erle_time_domain_.floor_value),
                                  0, 19, 20);
            metrics_reported_ = true;
            block_counter_ = 0;
            ResetMetrics();
            break;
        }
        default:
            break;
    }
}

int TransformDbMetricForReporting(bool negate, float min_value, float max_value, float offset, float scaling,
                                  float value)
{
    // A zero value becomes -100 dB before the offset instead of minus infinity. Without negation
    // or offset and with limits 0 to 19, an input of 50 gives 16.99 and is cut to 16, while 1000
    // gives 30 and is clamped to 19.
    float new_value = 10.f * std::log10(std::max(value * scaling + 1e-10f, 1e-10f)) + offset;
    if (negate) new_value = -new_value;
    return static_cast<int>(std::clamp(new_value, min_value, max_value));
}

}  // namespace zuv::aec3
