/*
 * Buffers render audio so that each capture block can be paired with the render block that caused
 * its echo. Insert writes every block to four rings (time signal, spectra, FFTs and a down-sampled
 * mono signal), and PrepareCaptureProcessing advances the read positions once per capture block.
 * The distance between write and read is the total delay, made up of the buffered latency plus the
 * echo-path delay set by AlignFromDelay. When the rings overrun or latency stays too high, Reset
 * restores a known distance and the caller is told through the returned event.
 */
#include "RenderDelayBuffer.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

#include "FieldTrial.h"
#include "RtcLog.h"

namespace zuv::aec3 {
namespace {

constexpr int kApiJitterLogLimitBlocks = 1000;
constexpr int kApiJitterLogEvery = 50;

// A factor of 4 gives 64 / 4 = 16 samples; a factor of 0 falls back to the full block instead of
// dividing by zero.
size_t SubBlockSize(size_t down_sampling_factor)
{
    return down_sampling_factor > 0 ? kBlockSize / down_sampling_factor : kBlockSize;
}

// Logs each of the first counts below 1000, then only multiples of 50: 1001 is silent, 1050 is
// logged.
bool RateLimitedLog(int64_t counter)
{
    return counter < kApiJitterLogLimitBlocks || counter % kApiJitterLogEvery == 0;
}

class RenderDelayBufferImpl final : public RenderDelayBuffer {
public:
    RenderDelayBufferImpl(const EchoCanceller3Config& config, int sample_rate_hz, size_t num_render_channels);

    void Reset() override;
    BufferingEvent Insert(const Block& block) override;
    BufferingEvent PrepareCaptureProcessing() override;
    void HandleSkippedCaptureProcessing() override
    {
        // Counts a skipped block too, since AlignFromExternalDelay relies on the difference
        // between render and capture calls.
        if (update_capture_call_counter_on_skipped_blocks_) ++capture_call_counter_;
    }
    bool AlignFromDelay(size_t delay) override;
    void AlignFromExternalDelay() override;
    size_t Delay() const override { return ComputeDelay(); }
    // Leaves buffer_headroom_ blocks older than the read position in the ring, so history of the
    // refined filter's length stays available at the largest delay.
    size_t MaxDelay() const override { return blocks_.buffer.size() - 1 - buffer_headroom_; }
    RenderBuffer* GetRenderBuffer() override { return &echo_remover_buffer_; }
    const DownsampledRenderBuffer& GetDownsampledRenderBuffer() const override { return low_rate_; }
    void SetAudioBufferDelay(int delay_ms) override;
    bool HasReceivedBufferDelay() override { return external_audio_buffer_delay_.has_value(); }

private:
    int BufferLatency() const;
    size_t ComputeDelay() const;
    void ApplyTotalDelay(int delay);
    void InsertBlock(const Block& block, int previous_write);
    bool DetectActiveRender(std::span<const float> x) const;
    bool DetectExcessRenderBlocks();
    void IncrementWriteIndices();
    void IncrementLowRateReadIndices() { low_rate_.UpdateReadIndex(-static_cast<int>(sub_block_size_)); }
    void IncrementReadIndices();
    // Tested right after the write indices advance, when equal positions mean the writer has gone
    // all the way round and caught the reader.
    bool RenderOverrun() const { return low_rate_.read == low_rate_.write || blocks_.read == blocks_.write; }
    // Uses the same equality on the capture side, where it means nothing is left to read. The two
    // cases cannot be confused, because Insert resets the positions after every overrun.
    bool RenderUnderrun() const { return low_rate_.read == low_rate_.write; }

    Aec3Optimization optimization_;
    EchoCanceller3Config config_;
    bool update_capture_call_counter_on_skipped_blocks_;
    // Decibels converted to an amplitude factor: 0 dB gives 1, 20 dB gives 10.
    float render_linear_amplitude_gain_;
    size_t down_sampling_factor_;
    size_t sub_block_size_;
    BlockBuffer blocks_;
    SpectrumBuffer spectra_;
    FftBuffer ffts_;
    // Echo-path delay in blocks, without the buffered latency. Empty until an estimate arrives or
    // a Reset uses an external delay; jitter is tracked only while it is set.
    std::optional<size_t> delay_;
    // Holds pointers to the three rings above, so those members must stay at the same address for
    // as long as this object is used.
    RenderBuffer echo_remover_buffer_;
    DownsampledRenderBuffer low_rate_;
    AlignmentMixer render_mixer_;
    Decimator render_decimator_;
    Aec3Fft fft_;
    std::array<float, kBlockSize> render_ds_{};
    size_t buffer_headroom_;
    bool last_call_was_render_ = false;
    int num_api_calls_in_a_row_ = 0;
    // Longest run of calls on one side so far; Reset leaves it alone, so only new records are
    // logged.
    int max_observed_jitter_ = 1;
    int64_t capture_call_counter_ = 0;
    int64_t render_call_counter_ = 0;
    bool render_activity_ = false;
    size_t render_activity_counter_ = 0;
    std::optional<int> external_audio_buffer_delay_;
    bool external_audio_buffer_delay_verified_after_reset_ = false;
    // Lowest latency seen in the current detection interval.
    size_t min_latency_blocks_ = 0;
    size_t excess_render_detection_counter_ = 0;
};

// Covers the whole lag range of the matched filters plus the refined filter's history. With a
// shift of 24, a window of 32, 5 filters and 13 refined blocks: 120 + 33 + 13 + 1 = 167, which
// makes MaxDelay 153.
size_t RingSizeBlocks(const EchoCanceller3Config& config)
{
    return kMatchedFilterAlignmentShiftSizeSubBlocks * config.delay.num_filters +
           kMatchedFilterWindowSizeSubBlocks + 1 + config.filter.refined.length_blocks + 1;
}

// A whole number of sub-blocks, so a sub-block written at a multiple of its size never crosses the
// ring's end. With 16-sample sub-blocks and 5 filters this is 16 * 153 = 2448.
size_t LowRateSize(const EchoCanceller3Config& config)
{
    return SubBlockSize(config.delay.down_sampling_factor) *
           (kMatchedFilterAlignmentShiftSizeSubBlocks * config.delay.num_filters +
            kMatchedFilterWindowSizeSubBlocks + 1);
}

// The spectrum and FFT rings take their size from blocks_, which must therefore be declared before
// them. The Reset call at the end sets the read positions and clears delay_, as no external delay
// is known yet.
RenderDelayBufferImpl::RenderDelayBufferImpl(const EchoCanceller3Config& config, int sample_rate_hz,
                                             size_t num_render_channels)
    : optimization_(DetectOptimization()),
      config_(config),
      update_capture_call_counter_on_skipped_blocks_(
          !rtc::field_trial::IsEnabled("WebRTC-Aec3RenderBufferCallCounterUpdateKillSwitch")),
      render_linear_amplitude_gain_(std::pow(10.f, config.render_levels.render_power_gain_db / 20.f)),
      down_sampling_factor_(config.delay.down_sampling_factor),
      sub_block_size_(SubBlockSize(down_sampling_factor_)),
      blocks_(RingSizeBlocks(config), NumBandsForRate(sample_rate_hz), num_render_channels),
      spectra_(blocks_.buffer.size(), num_render_channels),
      ffts_(blocks_.buffer.size(), num_render_channels),
      delay_(config.delay.default_delay),
      echo_remover_buffer_(&blocks_, &spectra_, &ffts_),
      low_rate_(LowRateSize(config)),
      render_mixer_(num_render_channels, config.delay.render_alignment_mixing),
      render_decimator_(down_sampling_factor_),
      buffer_headroom_(config.filter.refined.length_blocks)
{
    assert(blocks_.buffer.size() == ffts_.buffer.size() && spectra_.buffer.size() == ffts_.buffer.size());
    Reset();
}

int RenderDelayBufferImpl::BufferLatency() const
{
    // Writing moves downwards in this ring, so read minus write is the unread amount; adding size
    // handles the wrap. Size 2448, read 0 and write 2432 give 16 samples, or one block of 16.
    const int latency_samples = (low_rate_.size + low_rate_.read - low_rate_.write) % low_rate_.size;
    return latency_samples / static_cast<int>(sub_block_size_);
}

size_t RenderDelayBufferImpl::ComputeDelay() const
{
    const int latency_blocks = BufferLatency();
    // Spectra are also written downwards. With size 167, read 2 and write 165 the raw difference
    // of -163 becomes 4; a latency of 1 then leaves a delay of 3.
    int internal_delay = spectra_.read - spectra_.write;
    if (internal_delay < 0) internal_delay += spectra_.size;
    return static_cast<size_t>(std::max(0, internal_delay - latency_blocks));
}

// Moves the read positions to the block written `delay` blocks before the latest one. The signs
// differ because blocks_ is written upwards and the other two downwards: with write at 10 and a
// delay of 3, blocks_ reads at 7 and spectra_ at 13. Changing one without the others would pair
// audio with the wrong spectra.
void RenderDelayBufferImpl::ApplyTotalDelay(int delay)
{
    ZUV_ENGINE_LOG(Warning) << "Applying total delay of " << delay << " blocks.";
    blocks_.read = blocks_.OffsetIndex(blocks_.write, -delay);
    spectra_.read = spectra_.OffsetIndex(spectra_.write, delay);
    ffts_.read = ffts_.OffsetIndex(ffts_.write, delay);
}

// Moves only read positions and detection state; the stored audio, the write positions and the
// call counters stay as they are.
void RenderDelayBufferImpl::Reset()
{
    last_call_was_render_ = false;
    num_api_calls_in_a_row_ = 1;
    min_latency_blocks_ = 0;
    excess_render_detection_counter_ = 0;
    // Starts with one sub-block unread, that is, a latency of one block.
    low_rate_.read = low_rate_.OffsetIndex(low_rate_.write, static_cast<int>(sub_block_size_));
    if (external_audio_buffer_delay_) {
        const int headroom = 2;
        // Aims two blocks short of the reported delay but never below one: 10 becomes 8, while 0,
        // 1 and 2 become 1.
        int delay = *external_audio_buffer_delay_ <= headroom ? 1 : *external_audio_buffer_delay_ - headroom;
        delay = std::min(delay, static_cast<int>(MaxDelay()));
        ApplyTotalDelay(delay);
        // Derived from the positions just set, so it excludes the one block of latency: a total of
        // 8 gives 7.
        delay_ = ComputeDelay();
        external_audio_buffer_delay_verified_after_reset_ = false;
    } else {
        ApplyTotalDelay(static_cast<int>(config_.delay.default_delay));
        // With no delay on record, the next AlignFromDelay is applied whatever value it brings.
        delay_.reset();
    }
}

RenderDelayBuffer::BufferingEvent RenderDelayBufferImpl::Insert(const Block& block)
{
    ++render_call_counter_;
    if (delay_) {
        if (!last_call_was_render_) {
            last_call_was_render_ = true;
            num_api_calls_in_a_row_ = 1;
        } else if (++num_api_calls_in_a_row_ > max_observed_jitter_) {
            max_observed_jitter_ = num_api_calls_in_a_row_;
            ZUV_ENGINE_LOG(Warning) << "New max number api jitter observed at render block "
                                    << render_call_counter_ << ":  " << num_api_calls_in_a_row_ << " blocks";
        }
    }

    // Saved before the indices move, because the FFT also needs the block stored just before this
    // one.
    const int previous_write = blocks_.write;
    IncrementWriteIndices();
    const BufferingEvent event = RenderOverrun() ? BufferingEvent::kRenderOverrun : BufferingEvent::kNone;

    // Active blocks add up, not necessarily in a row, until 20 are reached. Counting then pauses
    // until the next capture call collects the flag.
    if (!render_activity_) {
        render_activity_counter_ += DetectActiveRender(block.View(0, 0)) ? 1 : 0;
        render_activity_ = render_activity_counter_ >= 20;
    }
    // The block is stored even after an overrun, so the Reset below positions the readers relative
    // to valid new data.
    InsertBlock(block, previous_write);

    if (event != BufferingEvent::kNone) {
        ZUV_ENGINE_LOG(Warning) << "Overrun event. Reset buffer delays.";
        Reset();
    }
    return event;
}

bool RenderDelayBufferImpl::DetectActiveRender(std::span<const float> x) const
{
    float energy = 0.f;
    for (const float v : x) energy += v * v;
    const float limit = config_.render_levels.active_render_limit;
    // Compares mean power with the squared limit without dividing: a limit of 100 needs an energy
    // above 100 * 100 * 64 = 640000.
    return energy > limit * limit * kBlockSize;
}

void RenderDelayBufferImpl::IncrementWriteIndices()
{
    low_rate_.UpdateWriteIndex(-static_cast<int>(sub_block_size_));
    blocks_.IncWriteIndex();
    spectra_.DecWriteIndex();
    ffts_.DecWriteIndex();
}

void RenderDelayBufferImpl::IncrementReadIndices()
{
    // Stops at the newest block, so the reader never overtakes the writer.
    if (blocks_.read != blocks_.write) {
        blocks_.IncReadIndex();
        spectra_.DecReadIndex();
        ffts_.DecReadIndex();
    }
}

void RenderDelayBufferImpl::InsertBlock(const Block& block, int previous_write)
{
    Block& stored = blocks_.buffer[blocks_.write];
    stored.CopyFrom(block);
    // The gain is applied to the stored copy, so the low-rate signal and the spectra below include
    // it while the caller's block is unchanged.
    if (render_linear_amplitude_gain_ != 1.f) {
        for (size_t band = 0; band < stored.NumBands(); ++band) {
            for (size_t ch = 0; ch < stored.NumChannels(); ++ch) {
                for (float& v : stored.View(band, ch)) v *= render_linear_amplitude_gain_;
            }
        }
    }
    // All channels are reduced to one signal, because the low-rate ring holds a single channel for
    // delay estimation.
    std::array<float, kBlockSize> mixed;
    render_mixer_.ProduceOutput(stored, mixed);
    const std::span<float> ds(render_ds_.data(), sub_block_size_);
    render_decimator_.Decimate(mixed, ds);
    // Stored newest-first: the matched filters walk the ring upwards into the past.
    std::reverse_copy(ds.begin(), ds.end(), low_rate_.buffer.begin() + low_rate_.write);

    // Its samples already carry the gain from their own insertion, so both halves of the FFT input
    // match in level. Only band 0 is transformed.
    const Block& previous = blocks_.buffer[previous_write];
    for (size_t ch = 0; ch < stored.NumChannels(); ++ch) {
        FftData& X = ffts_.buffer[ffts_.write][ch];
        fft_.PaddedFft(stored.View(0, ch), previous.View(0, ch), Aec3Fft::Window::kRectangular, &X);
        X.Spectrum(optimization_, spectra_.buffer[spectra_.write][ch]);
    }
}

// Uses the interval's minimum so that a short burst of render calls does not count as excess. With
// a limit of 8, latencies between 9 and 12 throughout the interval trigger it, but a single dip to
// 8 prevents it. After Reset the minimum is 0, so the first interval cannot trigger.
bool RenderDelayBufferImpl::DetectExcessRenderBlocks()
{
    bool excess_render_detected = false;
    const size_t latency_blocks = static_cast<size_t>(BufferLatency());
    min_latency_blocks_ = std::min(min_latency_blocks_, latency_blocks);
    if (++excess_render_detection_counter_ >= config_.buffering.excess_render_detection_interval_blocks) {
        excess_render_detected = min_latency_blocks_ > config_.buffering.max_allowed_excess_render_blocks;
        excess_render_detection_counter_ = 0;
        min_latency_blocks_ = latency_blocks;
    }
    return excess_render_detected;
}

RenderDelayBuffer::BufferingEvent RenderDelayBufferImpl::PrepareCaptureProcessing()
{
    BufferingEvent event = BufferingEvent::kNone;
    ++capture_call_counter_;
    if (delay_) {
        if (last_call_was_render_) {
            last_call_was_render_ = false;
            num_api_calls_in_a_row_ = 1;
        } else if (++num_api_calls_in_a_row_ > max_observed_jitter_) {
            max_observed_jitter_ = num_api_calls_in_a_row_;
            if (RateLimitedLog(capture_call_counter_)) {
                ZUV_ENGINE_LOG(Warning)
                    << "New max number api jitter observed at capture block " << capture_call_counter_
                    << ":  " << num_api_calls_in_a_row_ << " blocks";
            }
        }
    }

    // Runs on every capture call, as it also updates the minimum and the interval counter. After
    // this Reset the read positions are not advanced further.
    if (DetectExcessRenderBlocks()) {
        ZUV_ENGINE_LOG(Warning) << "Excess render blocks detected at block " << capture_call_counter_;
        Reset();
        event = BufferingEvent::kRenderOverrun;
    } else if (RenderUnderrun()) {
        if (RateLimitedLog(capture_call_counter_)) {
            ZUV_ENGINE_LOG(Warning) << "Render buffer underrun detected at block " << capture_call_counter_;
        }
        // The low-rate position has nothing to move on to, but the block position still advances.
        // That brings the reader one block closer to the writer, so the recorded delay drops by
        // one as well.
        IncrementReadIndices();
        if (delay_ && *delay_ > 0) --*delay_;
        event = BufferingEvent::kRenderUnderrun;
    } else {
        IncrementLowRateReadIndices();
        IncrementReadIndices();
    }

    // Hands the flag over once and then restarts the count, so each report needs 20 new active
    // blocks.
    echo_remover_buffer_.SetRenderActivity(render_activity_);
    if (render_activity_) {
        render_activity_counter_ = 0;
        render_activity_ = false;
    }
    return event;
}

bool RenderDelayBufferImpl::AlignFromDelay(size_t delay)
{
    // Logs the mismatch once per reset, comparing the first estimate with the delay derived from
    // the external report.
    if (!external_audio_buffer_delay_verified_after_reset_ && external_audio_buffer_delay_ && delay_) {
        const int difference = static_cast<int>(delay) - static_cast<int>(*delay_);
        ZUV_ENGINE_LOG(Warning) << "Mismatch between first estimated delay after reset and externally "
                                   "reported audio buffer delay: "
                                << difference << " blocks";
        external_audio_buffer_delay_verified_after_reset_ = true;
    }
    // Returning false tells the caller that nothing moved.
    if (delay_ && *delay_ == delay) return false;
    delay_ = delay;
    // The requested delay excludes latency, so it is added back: latency 2 and delay 5 read 7
    // blocks behind the writer. Clamping affects only the position; delay_ keeps the requested
    // value.
    const int total = std::clamp(BufferLatency() + static_cast<int>(delay), 0, static_cast<int>(MaxDelay()));
    ApplyTotalDelay(total);
    return true;
}

// Sets the position without touching delay_. With 100 render calls, 98 capture calls, an external
// delay of 10 and 128 headroom samples (2 blocks), the total is 100 - 98 + 10 - 2 = 10.
void RenderDelayBufferImpl::AlignFromExternalDelay()
{
    if (!external_audio_buffer_delay_) return;
    const int64_t headroom_blocks = static_cast<int64_t>(config_.delay.delay_headroom_samples / kBlockSize);
    const int64_t delay =
        render_call_counter_ - capture_call_counter_ + *external_audio_buffer_delay_ - headroom_blocks;
    // Counters drift apart over long calls; never read outside the ring.
    ApplyTotalDelay(static_cast<int>(std::clamp<int64_t>(delay, 0, static_cast<int64_t>(MaxDelay()))));
}

// Only records the value, converted to blocks; the read positions change at the next Reset or
// AlignFromExternalDelay. A refused negative value leaves the previous report in place.
void RenderDelayBufferImpl::SetAudioBufferDelay(int delay_ms)
{
    if (delay_ms < 0) {
        ZUV_ENGINE_LOG(Warning) << "SetAudioBufferDelay: refusing a negative delay of " << delay_ms << " ms";
        return;
    }
    if (!external_audio_buffer_delay_) {
        ZUV_ENGINE_LOG(Warning) << "Receiving a first externally reported audio buffer delay of " << delay_ms
                                << " ms.";
    }
    external_audio_buffer_delay_ = delay_ms / kBlockSizeMs;
}

}  // namespace

std::unique_ptr<RenderDelayBuffer> RenderDelayBuffer::Create(const EchoCanceller3Config& config,
                                                             int sample_rate_hz, size_t num_render_channels)
{
    return std::make_unique<RenderDelayBufferImpl>(config, sample_rate_hz, num_render_channels);
}

}  // namespace zuv::aec3
