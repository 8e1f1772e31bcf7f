/*
 * Connects frame-based audio calls to a processor that works on 64-sample blocks. Render frames
 * are copied into a queue and wait there; the next capture call drains them into the block
 * processor before it handles its own frame. Capture audio is cut into sub-frames, regrouped into
 * blocks, processed, and framed back into the same buffer. Saturation is measured by a separate
 * call that must come before the capture call for the same frame. Route and capture-stop requests
 * are kept as atomic flags and applied at the start of a capture call.
 */
#include "EchoCanceller3.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "AdjustConfig.h"
#include "MetricsHistogram.h"
#include "RtcLog.h"

namespace zuv::aec3 {
namespace {

// Second-order Butterworth high-pass at 100 Hz for the 16 kHz band: keeps rumble out of the
// echo reference when asked for.
class ReferenceHighPass {
public:
    // Bilinear-transform design: the tangent pre-warps the cut-off so that it lands on 100 Hz
    // after the mapping. Here k is about 0.0196 and norm about 0.973. The numerator norm * (1, -2,
    // 1) sums to zero, which removes DC completely. The constants hold for 16 kHz input only, so
    // the filter fits band 0 and no full-band signal.
    explicit ReferenceHighPass(size_t num_channels) : state_(num_channels)
    {
        constexpr double kCutoffHz = 100.0;
        constexpr double kSampleRateHz = 16000.0;
        constexpr double kQ = 0.7071067811865476;
        const double k = std::tan(std::numbers::pi * kCutoffHz / kSampleRateHz);
        const double norm = 1.0 / (1.0 + k / kQ + k * k);
        b_ = {static_cast<float>(norm), static_cast<float>(-2.0 * norm), static_cast<float>(norm)};
        a_ = {static_cast<float>(2.0 * (k * k - 1.0) * norm),
              static_cast<float>((1.0 - k / kQ + k * k) * norm)};
    }
    // Filters in place. The state is kept per channel and carries over, so the frames of a channel
    // must arrive in order and without overlap.
    void Process(size_t channel, float* x, size_t n)
    {
        auto& s = state_[channel];
        for (size_t i = 0; i < n; ++i) {
            const float in = x[i];
            const float out = b_[0] * in + b_[1] * s.x1 + b_[2] * s.x2 - a_[0] * s.y1 - a_[1] * s.y2;
            s.x2 = s.x1;
            s.x1 = in;
            s.y2 = s.y1;
            s.y1 = out;
            x[i] = out;
        }
    }

private:
    struct State {
        float x1 = 0.f, x2 = 0.f, y1 = 0.f, y2 = 0.f;
    };
    std::array<float, 3> b_{};
    std::array<float, 2> a_{};
    std::vector<State> state_;
};

// The view holds spans into the frame, not copies, so writing through it changes the frame. It
// must be pointed again for each sub-frame.
void PointSubFrameView(audio::AudioBuffer* frame, size_t sub_frame_index, SubFrameView* view)
{
    for (size_t band = 0; band < view->size(); ++band) {
        for (size_t ch = 0; ch < (*view)[band].size(); ++ch) {
            (*view)[band][ch] = std::span<float>(
                frame->split_band(ch, band) + sub_frame_index * kSubFrameLength, kSubFrameLength);
        }
    }
}

void PointSubFrameView(RenderFrame* frame, size_t sub_frame_index, SubFrameView* view)
{
    for (size_t band = 0; band < view->size(); ++band) {
        for (size_t ch = 0; ch < (*view)[band].size(); ++ch) {
            (*view)[band][ch] =
                std::span<float>(frame->Band(band, ch) + sub_frame_index * kSubFrameLength, kSubFrameLength);
        }
    }
}

}  // namespace

// The render side of the queue: it owns the frame being filled, while the queue itself belongs to
// the canceller and must outlive this object.
class EchoCanceller3::RenderWriter {
public:
    RenderWriter(SwapQueue<RenderFrame>* queue, const EchoCanceller3Config& config, size_t num_bands,
                 size_t num_render_channels)
        : num_bands_(num_bands),
          num_render_channels_(num_render_channels),
          render_queue_input_frame_(num_bands, num_render_channels),
          queue_(queue)
    {
        if (config.filter.high_pass_filter_echo_reference)
            high_pass_ = std::make_unique<ReferenceHighPass>(num_render_channels);
    }

    void Insert(const audio::AudioBuffer& input)
    {
        // A frame whose layout differs from the configured one is skipped, because the copy below
        // relies on matching band and channel counts.
        if (input.num_bands() != num_bands_ || input.num_channels() != num_render_channels_) return;
        for (size_t band = 0; band < num_bands_; ++band) {
            for (size_t ch = 0; ch < num_render_channels_; ++ch) {
                const float* in = input.split_band(ch, band);
                std::copy(in, in + kFrameLength, render_queue_input_frame_.Band(band, ch));
            }
        }
        if (high_pass_) {
            for (size_t ch = 0; ch < num_render_channels_; ++ch)
                high_pass_->Process(ch, render_queue_input_frame_.Band(0, ch), kFrameLength);
        }
        // The next call refills all bands and channels of this frame, so whatever Insert leaves in
        // it does not matter.
        queue_->Insert(&render_queue_input_frame_);  // a full queue drops the frame
    }

private:
    size_t num_bands_;
    size_t num_render_channels_;
    std::unique_ptr<ReferenceHighPass> high_pass_;
    RenderFrame render_queue_input_frame_;
    SwapQueue<RenderFrame>* queue_;
};

// The queue holds 100 frames, one second of render at 10 ms each. The configuration is adjusted
// for the member and again for the block processor, so both work from the same values. The
// optional parts, the fixed capture delay and the linear output, stay null unless configured, and
// later code tests those pointers.
EchoCanceller3::EchoCanceller3(const EchoCanceller3Config& config, int sample_rate_hz,
                               size_t num_render_channels, size_t num_capture_channels)
    : config_(AdjustConfig(config)),
      sample_rate_hz_(sample_rate_hz),
      num_bands_(NumBandsForRate(sample_rate_hz)),
      num_render_channels_(num_render_channels),
      num_capture_channels_(num_capture_channels),
      output_framer_(num_bands_, num_capture_channels),
      capture_blocker_(num_bands_, num_capture_channels),
      render_blocker_(num_bands_, num_render_channels),
      render_transfer_queue_(100, RenderFrame(num_bands_, num_render_channels)),
      block_processor_(BlockProcessor::Create(AdjustConfig(config), sample_rate_hz, num_render_channels,
                                              num_capture_channels)),
      render_queue_output_frame_(num_bands_, num_render_channels),
      render_block_(num_bands_, num_render_channels),
      capture_block_(num_bands_, num_capture_channels),
      render_sub_frame_view_(MakeSubFrameView(num_bands_, num_render_channels)),
      capture_sub_frame_view_(MakeSubFrameView(num_bands_, num_capture_channels))
{
    if (config_.delay.fixed_capture_delay_samples > 0) {
        block_delay_buffer_ = std::make_unique<BlockDelayBuffer>(
            num_capture_channels, num_bands_, kFrameLength, config_.delay.fixed_capture_delay_samples);
    }
    render_writer_ =
        std::make_unique<RenderWriter>(&render_transfer_queue_, config_, num_bands_, num_render_channels);
    if (config_.filter.export_linear_aec_output) {
        linear_output_framer_ = std::make_unique<BlockFramer>(1, num_capture_channels);
        linear_output_block_ = std::make_unique<Block>(1, num_capture_channels);
        linear_output_sub_frame_view_ = MakeSubFrameView(1, num_capture_channels);
    }
    ZUV_ENGINE_LOG(Info) << "AEC3 created with sample rate: " << sample_rate_hz
                         << " Hz, num render channels: " << num_render_channels
                         << ", num capture channels: " << num_capture_channels;
}

// Defaulted here because RenderWriter is complete only in this source file, and deleting it needs
// the full type.
EchoCanceller3::~EchoCanceller3() = default;

// Only copies, optionally filters and queues the frame; the block processor sees it when a capture
// call drains the queue.
void EchoCanceller3::AnalyzeRender(const audio::AudioBuffer& render)
{
    render_writer_->Insert(render);
}

// Samples are on the 16-bit scale, so 32700 lies just below full scale. One such sample in any
// channel marks the whole frame, and the flag holds until the next call.
void EchoCanceller3::AnalyzeCapture(const audio::AudioBuffer& capture)
{
    saturated_microphone_signal_ = false;
    for (size_t ch = 0; ch < capture.num_channels() && !saturated_microphone_signal_; ++ch) {
        const float* x = capture.channel(ch);
        for (size_t i = 0; i < capture.num_frames(); ++i) {
            if (x[i] >= 32700.f || x[i] <= -32700.f) {
                saturated_microphone_signal_ = true;
                break;
            }
        }
    }
}

// A 160-sample frame makes two blocks of 64 and leaves 32 samples, so every second frame has a
// full third block waiting. It must be taken out here, before the next frame is inserted. Render
// calls are counted at this point and not on arrival, which keeps the call statistics on the
// capture side.
void EchoCanceller3::EmptyRenderQueue()
{
    while (render_transfer_queue_.Remove(&render_queue_output_frame_)) {
        api_call_metrics_.ReportRenderCall();
        for (size_t sub_frame = 0; sub_frame < 2; ++sub_frame) {
            PointSubFrameView(&render_queue_output_frame_, sub_frame, &render_sub_frame_view_);
            render_blocker_.InsertSubFrameAndExtractBlock(render_sub_frame_view_, &render_block_);
            block_processor_->BufferRender(render_block_);
        }
        if (render_blocker_.IsBlockAvailable()) {
            render_blocker_.ExtractBlock(&render_block_);
            block_processor_->BufferRender(render_block_);
        }
    }
}

void EchoCanceller3::ProcessCaptureBlock(bool level_change, Block* linear_block, Block* capture_block)
{
    block_processor_->ProcessCapture(level_change, saturated_microphone_signal_, linear_block, capture_block);
}

// The order matters: pending requests first, then the fixed delay on the capture, then the queued
// render, so that the block processor holds the render before it looks for its echo in the
// capture. The capture buffer is both input and output.
void EchoCanceller3::ProcessCapture(audio::AudioBuffer* capture, audio::AudioBuffer* linear_output,
                                    bool level_change)
{
    if (linear_output && !linear_output_framer_) {
        ZUV_ENGINE_LOG(Error)
            << "Trying to retrieve the linear AEC output without properly configuring AEC3.";
        // The capture is still processed in full; only the linear output is left unwritten.
        linear_output = nullptr;
    }
    // Requests from other threads take effect here, between blocks.
    if (loudspeaker_route_pending_.exchange(false)) block_processor_->SetDeviceRoute(1);
    if (capture_stopped_pending_.exchange(false)) {
        // Render queued while the microphone was stopped (up to the queue's second, after which
        // newer frames were refused) was never heard by this capture: drop it, or it lands in the
        // freshly reset buffer ahead of the render the restarted microphone does hear.
        while (render_transfer_queue_.Remove(&render_queue_output_frame_)) {
        }
        block_processor_->HandleCaptureStopped();
    }

    api_call_metrics_.ReportCaptureCall();
    if (block_delay_buffer_) block_delay_buffer_->DelaySignal(capture);
    EmptyRenderQueue();

    Block* linear_block = linear_output_block_.get();
    for (size_t sub_frame = 0; sub_frame < 2; ++sub_frame) {
        PointSubFrameView(capture, sub_frame, &capture_sub_frame_view_);
        if (linear_output) PointSubFrameView(linear_output, sub_frame, &linear_output_sub_frame_view_);
        capture_blocker_.InsertSubFrameAndExtractBlock(capture_sub_frame_view_, &capture_block_);
        ProcessCaptureBlock(level_change, linear_block, &capture_block_);
        // Writes the processed samples over the sub-frame just read, through the same view. This
        // must follow the insertion above, which takes the input from that memory.
        output_framer_.InsertBlockAndExtractSubFrame(capture_block_, &capture_sub_frame_view_);
        if (linear_output)
            linear_output_framer_->InsertBlockAndExtractSubFrame(*linear_output_block_,
                                                                 &linear_output_sub_frame_view_);
    }
    // Two blocks bring the framer 128 samples while two sub-frames take 160. The third block, due
    // every second frame, makes up the difference of 2 * 32 samples.
    if (capture_blocker_.IsBlockAvailable()) {
        capture_blocker_.ExtractBlock(&capture_block_);
        ProcessCaptureBlock(level_change, linear_block, &capture_block_);
        output_framer_.InsertBlock(capture_block_);
        if (linear_output_framer_) linear_output_framer_->InsertBlock(*linear_output_block_);
    }
}

EchoControlMetrics EchoCanceller3::GetMetrics() const
{
    EchoControlMetrics metrics;
    block_processor_->GetMetrics(&metrics);
    return metrics;
}

void EchoCanceller3::SetAudioBufferDelay(int delay_ms)
{
    block_processor_->SetAudioBufferDelay(delay_ms);
}

void EchoCanceller3::SetCaptureOutputUsage(bool capture_output_used)
{
    block_processor_->SetCaptureOutputUsage(capture_output_used);
}

// Only route 1 has an effect; other values are ignored and do not cancel a pending request.
// Repeated requests before the next capture call merge into one.
void EchoCanceller3::SetDeviceRoute(int route)
{
    if (route == 1) loudspeaker_route_pending_.store(true);
}

void EchoCanceller3::SetLowFrequencyMuteHold(bool hold)
{
    block_processor_->SetLowFrequencyMuteHold(hold);
}

// Only code 1 is acted on. The next capture call then discards the queued render before it tells
// the block processor.
void EchoCanceller3::SetCaptureAudioState(int code)
{
    if (code == 1) capture_stopped_pending_.store(true);
}

// With a single render channel the configuration's own defaults are returned. With more, both
// coarse filter settings get the same length and rate, and two limits of the normal suppressor
// tuning change.
EchoCanceller3Config EchoCanceller3::CreateDefaultConfig(size_t num_render_channels,
                                                         size_t /*num_capture_channels*/)
{
    EchoCanceller3Config config;
    if (num_render_channels > 1) {
        config.filter.coarse.length_blocks = 11;
        config.filter.coarse.rate = 0.95f;
        config.filter.coarse_initial.length_blocks = 11;
        config.filter.coarse_initial.rate = 0.95f;
        config.suppressor.normal_tuning.max_dec_factor_lf = 0.35f;
        config.suppressor.normal_tuning.max_inc_factor = 1.5f;
    }
    return config;
}

void EchoCanceller3::ApiCallJitterMetrics::Reset()
{
    render_jitter_ = Jitter();
    capture_jitter_ = Jitter();
    num_api_calls_in_a_row_ = 0;
    frames_since_last_report_ = 0;
    last_call_was_render_ = false;
    proper_call_observed_ = false;
}

// Measures how many calls of one kind arrive in a row. A render call after capture calls closes
// the capture run, which is recorded only once a proper alternation has been seen.
void EchoCanceller3::ApiCallJitterMetrics::ReportRenderCall()
{
    if (!last_call_was_render_) {
        if (proper_call_observed_) capture_jitter_.Update(num_api_calls_in_a_row_);
        num_api_calls_in_a_row_ = 0;
    }
    ++num_api_calls_in_a_row_;
    last_call_was_render_ = true;
}

void EchoCanceller3::ApiCallJitterMetrics::ReportCaptureCall()
{
    if (last_call_was_render_) {
        if (proper_call_observed_) render_jitter_.Update(num_api_calls_in_a_row_);
        num_api_calls_in_a_row_ = 0;
        // The first change from render to capture only starts the measurement. The run it ends may
        // have begun before counting did, so it is not recorded.
        proper_call_observed_ = true;
    }
    ++num_api_calls_in_a_row_;
    last_call_was_render_ = false;
    // Counting starts with the first render-to-capture change, so a report covers 1000 capture
    // calls, about ten seconds. Longer runs are cut to 50, the top of the histogram range.
    if (proper_call_observed_ && ++frames_since_last_report_ == 1000) {
        const auto clamp50 = [](int v) { return std::min(v, 50); };
        rtc::metrics::HistogramCountsLinear("WebRTC.Audio.EchoCanceller.MaxRenderJitter",
                                            clamp50(render_jitter_.max), 1, 50, 50);
        rtc::metrics::HistogramCountsLinear("WebRTC.Audio.EchoCanceller.MinRenderJitter",
                                            clamp50(render_jitter_.min), 1, 50, 50);
        rtc::metrics::HistogramCountsLinear("WebRTC.Audio.EchoCanceller.MaxCaptureJitter",
                                            clamp50(capture_jitter_.max), 1, 50, 50);
        rtc::metrics::HistogramCountsLinear("WebRTC.Audio.EchoCanceller.MinCaptureJitter",
                                            clamp50(capture_jitter_.min), 1, 50, 50);
        // Also clears the alternation flag, so the next period waits for a new render-to-capture
        // change before it records anything.
        Reset();
    }
}

}  // namespace zuv::aec3
