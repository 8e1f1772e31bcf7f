#pragma once

// The block-level core: keeps render blocks aligned with capture blocks through the render delay
// buffer and controller and hands each aligned capture block to the echo remover. Capture thread only.

#include <memory>

#include "Block.h"
#include "EchoCanceller3Config.h"
#include "EchoRemover.h"

namespace zuv::aec3 {

class BlockProcessor {
public:
    static std::unique_ptr<BlockProcessor> Create(const EchoCanceller3Config& config, int sample_rate_hz,
                                                  size_t num_render_channels, size_t num_capture_channels);
    virtual ~BlockProcessor() = default;

    virtual void GetMetrics(EchoControlMetrics* metrics) const = 0;
    virtual void SetAudioBufferDelay(int delay_ms) = 0;
    virtual void ProcessCapture(bool echo_path_gain_change, bool capture_signal_saturation,
                                Block* linear_output, Block* capture) = 0;
    virtual void BufferRender(const Block& render_block) = 0;
    virtual void UpdateEchoLeakageStatus(bool leakage_detected) = 0;
    virtual void SetCaptureOutputUsage(bool capture_output_used) = 0;
    virtual void SetDeviceRoute(int route) = 0;
    virtual void SetLowFrequencyMuteHold(bool hold) = 0;
    // Capture stopped (device capture-state code 1): restart alignment as after a render overrun,
    // so cancelling starts cleanly when capture comes back.
    virtual void HandleCaptureStopped() = 0;
};

}  // namespace zuv::aec3
