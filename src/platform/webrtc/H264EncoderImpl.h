#pragma once

#include "VideoCodec.h"
#include "internal/H264BitstreamParser.h"

#include <cstdint>
#include <memory>
#include <vector>

class ISVCEncoder;

namespace zuv::webrtc {

// The H.264 formats our software codecs take, in offer order: baseline, constrained
// baseline and main, level 3.1, each with packetization mode 1 and 0.
std::vector<SdpVideoFormat> supportedH264Formats();
// Temporal scalability modes the encoder codes.
bool h264EncoderSupportsScalabilityMode(const std::string& mode);
std::unique_ptr<VideoEncoder> createH264Encoder(const SdpVideoFormat& format);
std::unique_ptr<VideoDecoder> createH264Decoder();

// H.264 encoder over OpenH264: up to three simulcast layers, each scaled from the layer
// above, with temporal layers. Packetization mode 1 gives one slice per picture (the
// payloader fragments); otherwise slices stay within the payload limit.
// Driven by one encoder thread; takes no lock.
class H264EncoderImpl final : public VideoEncoder {
public:
    enum class CodecMode { RealtimeVideo, Screensharing };
    struct SimulcastStream {
        int width = 0;
        int height = 0;
        int maxBitrateKbps = 0;
        int targetBitrateKbps = 0;
        int minBitrateKbps = 0;
        int numberOfTemporalLayers = 1;
    };
    struct CodecSettings {
        bool h264 = true;  // the codec type; anything else is refused
        int width = 0;
        int height = 0;
        int maxFramerate = 30;
        int startBitrateKbps = 800;
        int maxBitrateKbps = 2500;
        CodecMode mode = CodecMode::RealtimeVideo;
        bool frameDroppingOn = true;
        int keyFrameInterval = 3000;
        int numberOfTemporalLayers = 1;
        std::vector<SimulcastStream> simulcastStreams;  // lowest first; empty: one stream
        int maxPayloadSize = 1200;
        int numberOfCores = 1;
    };
    // Values of the "WebRTC.Video.H264EncoderImpl.Event" histogram.
    static constexpr int kEventInit = 0;
    static constexpr int kEventError = 1;
    static constexpr int kMaxLayers = 3;

    explicit H264EncoderImpl(const SdpVideoFormat& format = {"H264", {{"packetization-mode", "1"}}});
    ~H264EncoderImpl() override;

    int initEncode(const CodecSettings& settings);
    // One frame for every layer; frameTypes[i] asks stream i for a key or an empty frame.
    int encode(const media::VideoFrame& frame, const std::vector<VideoFrameType>* frameTypes);
    // The total rate, split over the streams lowest first; 0 pauses every layer.
    void setRates(int targetBitrateBps, double framerateFps) override;

    // The layer's one-stream interface: every frame coded (no frame skipping).
    int initEncode(const VideoEncoderSettings& settings) override;
    int encode(const media::VideoFrame& frame, bool requestKeyFrame) override;
    int registerEncodeCompleteCallback(EncodedImageCallback* callback) override;
    int release() override;
    std::string implementationName() const override { return "OpenH264"; }

    bool nonInterleaved() const { return m_nonInterleaved; }
    int layerCount() const override { return static_cast<int>(m_layers.size()); }
    bool layerSending(int layer) const { return m_layers.at(layer).sending; }
    int layerTargetBps(int layer) const { return static_cast<int>(m_layers.at(layer).targetBps); }
    // OpenH264's usage type of a layer as it runs (0 camera, 1 screen content); -1 without one.
    int layerUsageType(int layer) const;

private:
    struct Layer {
        ISVCEncoder* encoder = nullptr;
        internal::H264BitstreamParser parser;  // the QP of each unit the layer codes
        std::shared_ptr<media::I420Buffer> scaled;  // every layer but the first
        int simulcastIdx = 0;
        int width = 0;
        int height = 0;
        bool sending = false;
        bool keyFrameRequest = false;
        float maxFrameRate = 30;
        std::uint32_t targetBps = 0;
        std::uint32_t maxBps = 0;
        bool frameDroppingOn = true;
        int keyFrameInterval = 3000;
        int numTemporalLayers = 1;
        std::uint8_t temporalSyncLimit = 1;
    };
    void setSending(Layer& layer, bool sending);
    void reportInit();
    void reportError();
    std::vector<int> allocate(int totalBps) const;

    bool m_nonInterleaved = false;
    CodecSettings m_settings;
    std::vector<Layer> m_layers;
    EncodedImageCallback* m_callback = nullptr;
    bool m_initReported = false;
    bool m_errorReported = false;
};

}  // namespace zuv::webrtc
