#include "RenderDelayControllerMetrics.h"

#include <algorithm>

#include "Aec3Common.h"
#include "MetricsHistogram.h"

namespace zuv::aec3 {
namespace {
constexpr int kMetricsReportingIntervalBlocks = 10 * kNumBlocksPerSecond;
constexpr int kSkewHistogramReportingIntervalBlocks = 60 * kNumBlocksPerSecond;
constexpr int kInitialUpdateBlocks = 5 * kNumBlocksPerSecond;
constexpr int kMaxSkewShiftCount = 20;

int ReliabilityCategory(int reliable, int calls)
{
    if (reliable == 0) return 0;
    if (reliable > calls / 2) return 4;
    if (reliable > 100) return 3;
    if (reliable > 10) return 2;
    return 1;
}

int DelayChangesCategory(int changes)
{
    if (changes == 0) return 0;
    if (changes > 10) return 4;
    if (changes > 5) return 3;
    if (changes < 3) return 1;
    return 2;
}
}  // namespace

void RenderDelayControllerMetrics::Update(std::optional<size_t> delay_samples, size_t buffer_delay_blocks,
                                          std::optional<int> skew_shift_blocks,
                                          ClockdriftDetector::Level clockdrift)
{
    ++call_counter_;
    const bool initial = initial_update_;
    if (initial_update_) {
        if (++initial_call_counter_ >= kInitialUpdateBlocks) initial_update_ = false;
    } else {
        size_t delay_blocks = 0;
        if (delay_samples) {
            ++reliable_delay_estimate_counter_;
            delay_blocks = *delay_samples / kBlockSize + 2;
        }
        if (delay_blocks != delay_blocks_) {
            ++delay_change_counter_;
            delay_blocks_ = delay_blocks;
        }
        if (skew_shift_blocks) skew_shift_count_ = std::min(kMaxSkewShiftCount, skew_shift_count_ + 1);
    }

    if (call_counter_ == kMetricsReportingIntervalBlocks) {
        const int delay_value = std::min(124, static_cast<int>(delay_blocks_ / 2));
        rtc::metrics::HistogramCountsLinear("WebRTC.Audio.EchoCanceller.EchoPathDelay", delay_value, 0, 124,
                                            125);
        const int buffer_value = std::min(124, static_cast<int>((buffer_delay_blocks + 2) / 2));
        rtc::metrics::HistogramCountsLinear("WebRTC.Audio.EchoCanceller.BufferDelay", buffer_value, 0, 124,
                                            125);
        rtc::metrics::HistogramEnumeration(
            "WebRTC.Audio.EchoCanceller.ReliableDelayEstimates",
            ReliabilityCategory(reliable_delay_estimate_counter_, call_counter_), 5);
        rtc::metrics::HistogramEnumeration("WebRTC.Audio.EchoCanceller.DelayChanges",
                                           DelayChangesCategory(delay_change_counter_), 5);
        rtc::metrics::HistogramEnumeration("WebRTC.Audio.EchoCanceller.Clockdrift",
                                           static_cast<int>(clockdrift), 3);
        metrics_reported_ = true;
        call_counter_ = 0;
        ResetMetrics();
    } else {
        metrics_reported_ = false;
    }

    if (!initial && ++skew_report_timer_ == kSkewHistogramReportingIntervalBlocks) {
        rtc::metrics::HistogramCountsLinear("WebRTC.Audio.EchoCanceller.MaxSkewShiftCount", skew_shift_count_,
                                            0, 20, 21);
        skew_shift_count_ = 0;
        skew_report_timer_ = 0;
    }
}

void RenderDelayControllerMetrics::ResetMetrics()
{
    delay_change_counter_ = 0;
    reliable_delay_estimate_counter_ = 0;
}

}  // namespace zuv::aec3
