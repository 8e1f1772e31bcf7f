#pragma once

// The acoustic echo canceller of the audio-processing module: removes from the microphone signal
// the echo of what the loudspeaker plays. Frames are 10 ms in split-band form (160 samples per
// 16 kHz band). AnalyzeRender runs on the render thread; everything else on the capture thread,
// except SetDeviceRoute and SetCaptureAudioState, which may come from any thread. While it runs,
// bands above 8 kHz of the processed capture are silent.

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "AudioBuffer.h"
#include "Block.h"
#include "BlockDelayBuffer.h"
#include "BlockProcessor.h"
#include "Decimator.h"
#include "EchoCanceller3Config.h"
#include "FrameBlocker.h"
#include "SwapQueue.h"

namespace zuv::aec3 {

// A 10 ms frame of every band and channel: [band][channel][160] in one allocation.
struct RenderFrame {
    RenderFrame(size_t num_bands, size_t num_channels)
        : num_bands(num_bands),
          num_channels(num_channels),
          samples(num_bands * num_channels * kFrameLength, 0.f)
    {
    }
    float* Band(size_t band, size_t channel)
    {
        return samples.data() + (band * num_channels + channel) * kFrameLength;
    }
    friend void swap(RenderFrame& a, RenderFrame& b) noexcept
    {
        std::swap(a.num_bands, b.num_bands);
        std::swap(a.num_channels, b.num_channels);
        a.samples.swap(b.samples);
    }
    size_t num_bands;
    size_t num_channels;
    std::vector<float> samples;
};

class EchoCanceller3 {
public:
    EchoCanceller3(const EchoCanceller3Config& config, int sample_rate_hz, size_t num_render_channels,
                   size_t num_capture_channels);
    ~EchoCanceller3();

    void AnalyzeRender(const audio::AudioBuffer& render);
    // Full-band capture, before band splitting.
    void AnalyzeCapture(const audio::AudioBuffer& capture);
    void ProcessCapture(audio::AudioBuffer* capture, bool level_change)
    {
        ProcessCapture(capture, nullptr, level_change);
    }
    void ProcessCapture(audio::AudioBuffer* capture, audio::AudioBuffer* linear_output, bool level_change);
    EchoControlMetrics GetMetrics() const;
    void SetAudioBufferDelay(int delay_ms);
    void SetCaptureOutputUsage(bool capture_output_used);
    bool ActiveProcessing() const { return true; }
    // Route 1 (loudspeaker) reaches the echo remover at the next capture frame; others are ignored.
    void SetDeviceRoute(int route);
    void SetLowFrequencyMuteHold(bool hold);
    // Device capture state: 1 capture stopped (restarts alignment at the next capture frame),
    // 2 and 3 (microphone silenced or live) change nothing here.
    void SetCaptureAudioState(int code);

    static EchoCanceller3Config CreateDefaultConfig(size_t num_render_channels, size_t num_capture_channels);

    size_t RenderQueueSizeForTest() const { return render_transfer_queue_.Size(); }
    const EchoCanceller3Config& ConfigForTest() const { return config_; }

    // Render-call and capture-call run lengths, reported every 1000 capture calls.
    class ApiCallJitterMetrics {
    public:
        void ReportRenderCall();
        void ReportCaptureCall();

    private:
        struct Jitter {
            int max = 0;
            int min = 2147483647;
            void Update(int n)
            {
                max = std::max(max, n);
                min = std::min(min, n);
            }
        };
        void Reset();
        Jitter render_jitter_;
        Jitter capture_jitter_;
        int num_api_calls_in_a_row_ = 0;
        int frames_since_last_report_ = 0;
        bool last_call_was_render_ = false;
        bool proper_call_observed_ = false;
    };

private:
    // Copies render frames into the transfer queue on the render thread.
    class RenderWriter;
    void EmptyRenderQueue();
    void ProcessCaptureBlock(bool level_change, Block* linear_block, Block* capture_block);

    EchoCanceller3Config config_;
    int sample_rate_hz_;
    size_t num_bands_;
    size_t num_render_channels_;
    size_t num_capture_channels_;
    BlockFramer output_framer_;
    FrameBlocker capture_blocker_;
    FrameBlocker render_blocker_;
    SwapQueue<RenderFrame> render_transfer_queue_;
    std::unique_ptr<BlockProcessor> block_processor_;
    RenderFrame render_queue_output_frame_;
    Block render_block_;
    Block capture_block_;
    SubFrameView render_sub_frame_view_;
    SubFrameView capture_sub_frame_view_;
    std::unique_ptr<BlockDelayBuffer> block_delay_buffer_;
    std::unique_ptr<RenderWriter> render_writer_;
    std::unique_ptr<BlockFramer> linear_output_framer_;
    std::unique_ptr<Block> linear_output_block_;
    SubFrameView linear_output_sub_frame_view_;
    ApiCallJitterMetrics api_call_metrics_;
    bool saturated_microphone_signal_ = false;
    std::atomic<bool> loudspeaker_route_pending_{false};
    std::atomic<bool> capture_stopped_pending_{false};
};

}  // namespace zuv::aec3
