#pragma once

// Buffers the render signal as blocks, spectra, FFTs and down-sampled samples, and hands the
// echo remover a view shifted by the echo-path delay. Absorbs render/capture call jitter and
// detects underruns, overruns and excess render. Capture thread only.

#include <memory>
#include <optional>

#include "Aec3Fft.h"
#include "AlignmentMixer.h"
#include "Block.h"
#include "Decimator.h"
#include "EchoCanceller3Config.h"
#include "RenderBuffer.h"
#include "RingBuffers.h"

namespace zuv::aec3 {

class RenderDelayBuffer {
public:
    enum class BufferingEvent { kNone = 0, kRenderUnderrun = 1, kRenderOverrun = 2 };

    static std::unique_ptr<RenderDelayBuffer> Create(const EchoCanceller3Config& config, int sample_rate_hz,
                                                     size_t num_render_channels);
    virtual ~RenderDelayBuffer() = default;

    virtual void Reset() = 0;
    virtual BufferingEvent Insert(const Block& block) = 0;
    virtual BufferingEvent PrepareCaptureProcessing() = 0;
    virtual void HandleSkippedCaptureProcessing() = 0;
    // Sets the buffer delay in blocks; false when it was already that.
    virtual bool AlignFromDelay(size_t delay) = 0;
    virtual void AlignFromExternalDelay() = 0;
    virtual size_t Delay() const = 0;
    virtual size_t MaxDelay() const = 0;
    virtual RenderBuffer* GetRenderBuffer() = 0;
    virtual const DownsampledRenderBuffer& GetDownsampledRenderBuffer() const = 0;
    // Negative delays are refused (logged); others are stored in blocks of 4 ms.
    virtual void SetAudioBufferDelay(int delay_ms) = 0;
    virtual bool HasReceivedBufferDelay() = 0;
};

}  // namespace zuv::aec3
