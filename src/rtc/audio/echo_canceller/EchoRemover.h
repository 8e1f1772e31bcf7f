#pragma once

// The capture-side core: per 64-sample block the linear subtraction, spectra, state update,
// coherence post-filter, comfort noise, residual echo, suppression gain and the suppressed output
// written into the capture block in place. Capture thread only.

#include <memory>
#include <optional>

#include "Block.h"
#include "DelayEstimate.h"
#include "EchoCanceller3Config.h"
#include "EchoPathVariability.h"
#include "RenderBuffer.h"

namespace zuv::aec3 {

struct EchoControlMetrics {
    double echo_return_loss = 0.0;
    double echo_return_loss_enhancement = 0.0;
    int delay_ms = 0;
};

class EchoRemover {
public:
    static std::unique_ptr<EchoRemover> Create(const EchoCanceller3Config& config, int sample_rate_hz,
                                               size_t num_render_channels, size_t num_capture_channels);
    virtual ~EchoRemover() = default;

    virtual void GetMetrics(EchoControlMetrics* metrics) const = 0;
    virtual void ProcessCapture(EchoPathVariability echo_path_variability, bool capture_signal_saturation,
                                const std::optional<DelayEstimate>& external_delay,
                                RenderBuffer* render_buffer, Block* linear_output, Block* capture) = 0;
    virtual void UpdateEchoLeakageStatus(bool leakage_detected) = 0;
    virtual void SetCaptureOutputUsage(bool capture_output_used) = 0;
    virtual void SetDeviceRoute(int route) = 0;
    virtual void SetLowFrequencyMuteHold(bool hold) = 0;
};

}  // namespace zuv::aec3
