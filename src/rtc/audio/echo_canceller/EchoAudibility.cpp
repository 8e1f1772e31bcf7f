/*
 * Follows the write positions of the render buffers to find what was added since the last update
 * and feeds those spectra to a noise estimator. Feeding starts only after render above a small
 * level has been seen. The stationarity flags are then refreshed at the current echo delay, once
 * an external delay is known or if the configuration asks for it from the start. The noise update
 * must come first, since the flags come from the same estimator.
 */
#include "EchoAudibility.h"

#include <algorithm>
#include <cmath>

namespace zuv::aec3 {

EchoAudibility::EchoAudibility(bool use_render_stationarity_at_init)
    : use_render_stationarity_at_init_(use_render_stationarity_at_init)
{
    Reset();
}

// Clearing the stored write position makes the next update record positions only, so nothing
// written before it is fed to the estimator.
void EchoAudibility::Reset()
{
    render_stationarity_.Reset();
    non_zero_render_seen_ = false;
    render_spectrum_write_prev_.reset();
}

void EchoAudibility::Update(const RenderBuffer& render_buffer, std::span<const float> average_reverb,
                            int delay_blocks, bool external_delay_seen)
{
    UpdateRenderNoiseEstimator(render_buffer.GetSpectrumBuffer(), render_buffer.GetBlockBuffer(),
                               external_delay_seen);
    if (external_delay_seen || use_render_stationarity_at_init_)
        UpdateRenderStationarityFlags(render_buffer, average_reverb, delay_blocks);
}

void EchoAudibility::UpdateRenderStationarityFlags(const RenderBuffer& render_buffer,
                                                   std::span<const float> average_reverb, int delay_blocks)
{
    const SpectrumBuffer& spectrum_buffer = render_buffer.GetSpectrumBuffer();
    const int idx_at_delay = spectrum_buffer.OffsetIndex(spectrum_buffer.read, delay_blocks);
    // The cast comes before the subtraction because an unsigned difference would wrap. A headroom
    // of 8 and a delay of 5 give 4 look-ahead blocks; a delay of 10 gives 0.
    const int num_lookahead = std::max(static_cast<int>(render_buffer.Headroom()) - delay_blocks + 1, 0);
    render_stationarity_.UpdateBandFlags(spectrum_buffer, average_reverb, idx_at_delay, num_lookahead);
}

void EchoAudibility::UpdateRenderNoiseEstimator(const SpectrumBuffer& spectrum_buffer,
                                                const BlockBuffer& block_buffer, bool external_delay_seen)
{
    if (!render_spectrum_write_prev_) {
        render_spectrum_write_prev_ = spectrum_buffer.write;
        render_block_write_prev_ = block_buffer.write;
        return;
    }
    const int render_spectrum_write_current = spectrum_buffer.write;
    // Once set, the flag stays set until Reset(), so later silence still reaches the noise
    // estimate.
    if (!non_zero_render_seen_ && !external_delay_seen) non_zero_render_seen_ = !IsRenderTooLow(block_buffer);
    if (non_zero_render_seen_) {
        // The spectrum buffer is walked with DecIndex while the block buffer below uses IncIndex:
        // the two write positions move in opposite directions.
        for (int idx = *render_spectrum_write_prev_; idx != render_spectrum_write_current;
             idx = spectrum_buffer.DecIndex(idx)) {
            render_stationarity_.UpdateNoiseSpectrum(spectrum_buffer.buffer[idx]);
        }
    }
    render_spectrum_write_prev_ = render_spectrum_write_current;
}

// One quiet block among the new ones is enough to return true, and so is having no new block. The
// peak is taken over all channels of band 0, so a single active channel makes a block count as
// loud. Moving the stored position on means each block is judged once.
bool EchoAudibility::IsRenderTooLow(const BlockBuffer& block_buffer)
{
    const int num_render_channels = static_cast<int>(block_buffer.buffer[0].NumChannels());
    bool too_low = false;
    const int render_block_write_current = block_buffer.write;
    if (render_block_write_current == render_block_write_prev_) {
        too_low = true;
    } else {
        for (int idx = render_block_write_prev_; idx != render_block_write_current;
             idx = block_buffer.IncIndex(idx)) {
            float max_abs_over_channels = 0.f;
            for (int ch = 0; ch < num_render_channels; ++ch) {
                for (const float v : block_buffer.buffer[idx].View(0, static_cast<size_t>(ch))) {
                    max_abs_over_channels = std::max(max_abs_over_channels, std::fabs(v));
                }
            }
            if (max_abs_over_channels < 10.f) {
                too_low = true;  // about -70 dBFS
                break;
            }
        }
    }
    render_block_write_prev_ = render_block_write_current;
    return too_low;
}

}  // namespace zuv::aec3
