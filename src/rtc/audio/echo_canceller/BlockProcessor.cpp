/*
 * Drives one echo cancelling step per capture block and keeps the render side lined up with it.
 * BufferRender stores render blocks and remembers the buffering result, which the next
 * ProcessCapture reads and clears. ProcessCapture then resets where needed, prepares the render
 * buffer, applies a delay and hands the aligned render data to the echo remover, together with a
 * note of what changed in the echo path. The delay comes either from the delay controller or from
 * outside, and the config settles which at creation.
 */
#include "BlockProcessor.h"

#include <optional>

#include "MetricsHistogram.h"
#include "RenderDelayBuffer.h"
#include "RenderDelayController.h"
#include "RtcLog.h"

namespace zuv::aec3 {
namespace {

// Works in windows of ten seconds of capture blocks: when one ends, the counts go out as coarse
// categories and start again from zero. Render calls have their own count because they need not
// come one for one with capture blocks.
class BlockProcessorMetrics {
public:
    void UpdateCapture(bool underrun)
    {
        ++capture_block_counter_;
        if (underrun) ++render_buffer_underruns_;
        if (capture_block_counter_ == 10 * kNumBlocksPerSecond) {
            // Stays true only until the next capture block is counted.
            metrics_reported_ = true;
            rtc::metrics::HistogramEnumeration("WebRTC.Audio.EchoCanceller.RenderUnderruns",
                                               Category(render_buffer_underruns_, capture_block_counter_ / 2),
                                               5);
            rtc::metrics::HistogramEnumeration("WebRTC.Audio.EchoCanceller.RenderOverruns",
                                               Category(render_buffer_overruns_, buffer_render_calls_ / 2),
                                               5);
            render_buffer_underruns_ = 0;
            render_buffer_overruns_ = 0;
            buffer_render_calls_ = 0;
            capture_block_counter_ = 0;
        } else {
            metrics_reported_ = false;
        }
    }
    void UpdateRender(bool overrun)
    {
        ++buffer_render_calls_;
        if (overrun) ++render_buffer_overruns_;
    }
    bool MetricsReported() const { return metrics_reported_; }

private:
    // The half limit is tested before the fixed ones, so a short window can still reach the top:
    // of 20 calls, 15 events exceed the half of 10 and give 4, not 2. Of 2500 calls, 101 events
    // give 3, 11 give 2 and 10 give 1.
    static int Category(int count, int half)
    {
        if (count == 0) return 0;
        if (count > half) return 4;
        if (count > 100) return 3;
        if (count > 10) return 2;
        return 1;
    }
    int capture_block_counter_ = 0;
    bool metrics_reported_ = false;
    int render_buffer_underruns_ = 0;
    int render_buffer_overruns_ = 0;
    int buffer_render_calls_ = 0;
};

class BlockProcessorImpl final : public BlockProcessor {
public:
    BlockProcessorImpl(const EchoCanceller3Config& config, int sample_rate_hz,
                       std::unique_ptr<RenderDelayBuffer> render_buffer,
                       std::unique_ptr<RenderDelayController> delay_controller,
                       std::unique_ptr<EchoRemover> echo_remover)
        : config_(config),
          sample_rate_hz_(sample_rate_hz),
          render_buffer_(std::move(render_buffer)),
          delay_controller_(std::move(delay_controller)),
          echo_remover_(std::move(echo_remover))
    {
    }

    void GetMetrics(EchoControlMetrics* metrics) const override
    {
        echo_remover_->GetMetrics(metrics);
        // The buffer reports its delay in blocks, hence the conversion to milliseconds.
        metrics->delay_ms = static_cast<int>(render_buffer_->Delay()) * kBlockSizeMs;
    }
    void SetAudioBufferDelay(int delay_ms) override { render_buffer_->SetAudioBufferDelay(delay_ms); }
    void ProcessCapture(bool echo_path_gain_change, bool capture_signal_saturation, Block* linear_output,
                        Block* capture) override;
    void BufferRender(const Block& block) override
    {
        render_event_ = render_buffer_->Insert(block);
        metrics_.UpdateRender(render_event_ != RenderDelayBuffer::BufferingEvent::kNone);
        // Opens the gate in ProcessCapture; nothing in this class closes it again, not even a
        // capture stop.
        render_properly_started_ = true;
        if (delay_controller_) delay_controller_->LogRenderCall();
    }
    void UpdateEchoLeakageStatus(bool leakage_detected) override
    {
        echo_remover_->UpdateEchoLeakageStatus(leakage_detected);
    }
    void SetCaptureOutputUsage(bool capture_output_used) override
    {
        echo_remover_->SetCaptureOutputUsage(capture_output_used);
    }
    void SetDeviceRoute(int route) override { echo_remover_->SetDeviceRoute(route); }
    void SetLowFrequencyMuteHold(bool hold) override { echo_remover_->SetLowFrequencyMuteHold(hold); }
    void HandleCaptureStopped() override
    {
        ZUV_ENGINE_LOG(Warning) << "HandleCaptureStopped: resetting render alignment at block "
                                << capture_call_counter_;
        render_buffer_->Reset();
        if (delay_controller_) delay_controller_->Reset(true);
        // The next processed block tells the echo remover that the buffers were flushed.
        pending_flush_ = true;
        estimated_delay_.reset();
    }

private:
    EchoCanceller3Config config_;
    bool capture_properly_started_ = false;
    bool render_properly_started_ = false;
    int sample_rate_hz_;
    std::unique_ptr<RenderDelayBuffer> render_buffer_;
    // Null when the config asks for an external delay estimator, so calls outside the estimator
    // branch test it first.
    std::unique_ptr<RenderDelayController> delay_controller_;
    std::unique_ptr<EchoRemover> echo_remover_;
    BlockProcessorMetrics metrics_;
    RenderDelayBuffer::BufferingEvent render_event_ = RenderDelayBuffer::BufferingEvent::kNone;
    size_t capture_call_counter_ = 0;
    // Outlives a single call so that HandleCaptureStopped can drop it. It stays empty when the
    // delay comes from outside.
    std::optional<DelayEstimate> estimated_delay_;
    bool pending_flush_ = false;
};

void BlockProcessorImpl::ProcessCapture(bool echo_path_gain_change, bool capture_signal_saturation,
                                        Block* linear_output, Block* capture)
{
    ++capture_call_counter_;
    // Without any render data there is no echo to model, so the capture block is left as it came
    // and only the render buffer is told about the skipped call.
    if (!render_properly_started_) {
        render_buffer_->HandleSkippedCaptureProcessing();
        return;
    }
    // Render blocks may have piled up before capture began. Resetting on the first real capture
    // block starts the alignment from a known state instead of that backlog.
    if (!capture_properly_started_) {
        capture_properly_started_ = true;
        render_buffer_->Reset();
        if (delay_controller_) delay_controller_->Reset(true);
    }

    EchoPathVariability echo_path_variability(echo_path_gain_change,
                                              EchoPathVariability::DelayAdjustment::kNone, false);
    // An overrun breaks the match between render and capture, so the controller starts over and
    // the echo remover learns of a flush through delay_change.
    if (render_event_ == RenderDelayBuffer::BufferingEvent::kRenderOverrun && render_properly_started_) {
        echo_path_variability.delay_change = EchoPathVariability::DelayAdjustment::kBufferFlush;
        if (delay_controller_) delay_controller_->Reset(true);
        ZUV_ENGINE_LOG(Warning) << "Reset due to render buffer overrun at block  " << capture_call_counter_;
    }
    // Cleared once handled; otherwise one overrun would cause a reset on every capture block until
    // the next render block.
    render_event_ = RenderDelayBuffer::BufferingEvent::kNone;
    // Read only after the early return above, so a stop signalled before render starts stays
    // pending until a block is really processed.
    if (pending_flush_) {
        echo_path_variability.delay_change = EchoPathVariability::DelayAdjustment::kBufferFlush;
        pending_flush_ = false;
    }

    // Must come before the delay search and the GetRenderBuffer call below, which read the render
    // buffer for this block. An underrun resets the controller with false, where the other resets
    // pass true.
    if (render_buffer_->PrepareCaptureProcessing() == RenderDelayBuffer::BufferingEvent::kRenderUnderrun) {
        if (delay_controller_) delay_controller_->Reset(false);
    }

    // Create made the controller from this same flag, so the branch below can use it without a
    // null test.
    bool has_delay_estimator = !config_.delay.use_external_delay_estimator;
    if (has_delay_estimator) {
        estimated_delay_ = delay_controller_->GetDelay(render_buffer_->GetDownsampledRenderBuffer(),
                                                       render_buffer_->Delay(), *capture);
        if (estimated_delay_) {
            // A true result means the alignment really moved. Only then is a new delay reported,
            // and it replaces a flush noted earlier in this call.
            if (render_buffer_->AlignFromDelay(estimated_delay_->delay)) {
                if (config_.delay.log_warning_on_delay_changes) {
                    ZUV_ENGINE_LOG(Warning) << "Delay changed to " << estimated_delay_->delay << " at block "
                                            << capture_call_counter_;
                } else {
                    ZUV_ENGINE_LOG(Info) << "Delay changed to " << estimated_delay_->delay << " at block "
                                         << capture_call_counter_;
                }
                echo_path_variability.delay_change = EchoPathVariability::DelayAdjustment::kNewDetectedDelay;
            }
        }
        echo_path_variability.clock_drift = delay_controller_->HasClockdrift();
    } else {
        render_buffer_->AlignFromExternalDelay();
    }

    // With an external delay, blocks pass through untouched until the first delay value arrives,
    // since render and capture can't be matched before that.
    if (has_delay_estimator || render_buffer_->HasReceivedBufferDelay()) {
        echo_remover_->ProcessCapture(echo_path_variability, capture_signal_saturation, estimated_delay_,
                                      render_buffer_->GetRenderBuffer(), linear_output, capture);
    }
    metrics_.UpdateCapture(false);
}

}  // namespace

std::unique_ptr<BlockProcessor> BlockProcessor::Create(const EchoCanceller3Config& config, int sample_rate_hz,
                                                       size_t num_render_channels,
                                                       size_t num_capture_channels)
{
    auto render_buffer = RenderDelayBuffer::Create(config, sample_rate_hz, num_render_channels);
    std::unique_ptr<RenderDelayController> delay_controller;
    if (!config.delay.use_external_delay_estimator) {
        delay_controller = RenderDelayController::Create(config, sample_rate_hz, num_capture_channels);
    }
    auto echo_remover =
        EchoRemover::Create(config, sample_rate_hz, num_render_channels, num_capture_channels);
    return std::make_unique<BlockProcessorImpl>(config, sample_rate_hz, std::move(render_buffer),
                                                std::move(delay_controller), std::move(echo_remover));
}

}  // namespace zuv::aec3
