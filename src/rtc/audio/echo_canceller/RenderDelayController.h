#pragma once

// Turns the echo-path delay estimate into a render buffer delay in blocks, with headroom and
// hysteresis. Capture thread only.

#include <memory>
#include <optional>

#include "Block.h"
#include "DelayEstimate.h"
#include "EchoCanceller3Config.h"
#include "RingBuffers.h"

namespace zuv::aec3 {

class RenderDelayController {
public:
    static std::unique_ptr<RenderDelayController> Create(const EchoCanceller3Config& config,
                                                         int sample_rate_hz, size_t num_capture_channels);
    virtual ~RenderDelayController() = default;

    virtual void Reset(bool reset_delay_confidence) = 0;
    virtual void LogRenderCall() = 0;
    // Delay in blocks, empty until the estimator has one.
    virtual std::optional<DelayEstimate> GetDelay(const DownsampledRenderBuffer& render_buffer,
                                                  size_t render_delay_buffer_delay, const Block& capture) = 0;
    virtual bool HasClockdrift() const = 0;
};

}  // namespace zuv::aec3
