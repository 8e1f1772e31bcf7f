#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "H264HardwareBackend.h"

namespace zuv::rtc {

// The platform factories: hardware H.264 ("640c1f" and "42e01f", level-asymmetry-allowed 1,
// packetization-mode 1) as RTCVideoEncoderH264 / RTCVideoDecoderH264, then VP8.
class ZRTCDefaultVideoEncoderFactory final : public webrtc::VideoEncoderFactory {
public:
    explicit ZRTCDefaultVideoEncoderFactory(
        std::shared_ptr<H264HardwareBackend> backend = linuxH264HardwareBackend());
    // With the preferred codec first when it is one of them.
    std::vector<webrtc::SdpVideoFormat> supportedFormats() const override;
    std::unique_ptr<webrtc::VideoEncoder> createVideoEncoder(const webrtc::SdpVideoFormat& format) override;

    std::optional<webrtc::SdpVideoFormat> preferredCodec() const;
    void setPreferredCodec(std::optional<webrtc::SdpVideoFormat> codec);

private:
    std::shared_ptr<H264HardwareBackend> m_backend;
    std::unique_ptr<webrtc::VideoEncoderFactory> m_builtin;
    mutable std::mutex m_preferredMutex;  // the media engine asks for the list on its own threads
    std::optional<webrtc::SdpVideoFormat> m_preferred;
};

class ZRTCDefaultVideoDecoderFactory final : public webrtc::VideoDecoderFactory {
public:
    explicit ZRTCDefaultVideoDecoderFactory(
        std::shared_ptr<H264HardwareBackend> backend = linuxH264HardwareBackend());
    std::vector<webrtc::SdpVideoFormat> supportedFormats() const override;
    std::unique_ptr<webrtc::VideoDecoder> createVideoDecoder(const webrtc::SdpVideoFormat& format) override;

private:
    std::shared_ptr<H264HardwareBackend> m_backend;
    std::unique_ptr<webrtc::VideoDecoderFactory> m_builtin;
};

// Whether two formats are the same codec (for H.264: the same profile and packetization mode).
bool isSameVideoFormat(const webrtc::SdpVideoFormat& a, const webrtc::SdpVideoFormat& b);

// The factories handed to the media engine: the software (internal) ones combined with the
// platform ones. Encoders of a format both support run the platform encoder with the
// software one as fallback; decoders likewise.
std::shared_ptr<webrtc::VideoEncoderFactory> makeCombinedVideoEncoderFactory(
    std::unique_ptr<webrtc::VideoEncoderFactory> platform,
    std::unique_ptr<webrtc::VideoEncoderFactory> internal);
std::shared_ptr<webrtc::VideoDecoderFactory> makeCombinedVideoDecoderFactory(
    std::unique_ptr<webrtc::VideoDecoderFactory> platform,
    std::unique_ptr<webrtc::VideoDecoderFactory> internal);

// The pair with this machine's hardware back end and the engine's own software codecs.
std::shared_ptr<webrtc::VideoEncoderFactory> makeZuvVideoEncoderFactory();
std::shared_ptr<webrtc::VideoDecoderFactory> makeZuvVideoDecoderFactory();

}  // namespace zuv::rtc
