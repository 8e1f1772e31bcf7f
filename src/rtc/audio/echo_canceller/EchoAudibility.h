#pragma once

// Where the render is stationary, so residual echo there need not be suppressed. Feeds the
// render spectra to the stationarity estimator once real render has been seen.

#include <optional>
#include <span>

#include "RenderBuffer.h"
#include "StationarityEstimator.h"

namespace zuv::aec3 {

class EchoAudibility {
public:
    explicit EchoAudibility(bool use_render_stationarity_at_init);

    void Reset();
    void Update(const RenderBuffer& render_buffer, std::span<const float> average_reverb, int delay_blocks,
                bool external_delay_seen);
    bool IsBandStationary(size_t band) const { return render_stationarity_.IsBandStationary(band); }
    bool IsBlockStationary() const { return render_stationarity_.IsBlockStationary(); }
    bool UseRenderStationarityAtInit() const { return use_render_stationarity_at_init_; }

private:
    void UpdateRenderNoiseEstimator(const SpectrumBuffer& spectrum_buffer, const BlockBuffer& block_buffer,
                                    bool external_delay_seen);
    void UpdateRenderStationarityFlags(const RenderBuffer& render_buffer,
                                       std::span<const float> average_reverb, int delay_blocks);
    bool IsRenderTooLow(const BlockBuffer& block_buffer);

    std::optional<int> render_spectrum_write_prev_;
    int render_block_write_prev_ = 0;
    bool non_zero_render_seen_ = false;
    bool use_render_stationarity_at_init_;
    StationarityEstimator render_stationarity_;
};

}  // namespace zuv::aec3
