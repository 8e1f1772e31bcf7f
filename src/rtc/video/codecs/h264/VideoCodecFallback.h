#pragma once

#include <atomic>
#include <memory>

#include "platform/webrtc/VideoCodec.h"

namespace zuv::rtc {

// A hardware encoder with a software one behind it: software takes over when the hardware
// one cannot initialise or answers -13, for that frame and every later one.
class SoftwareFallbackEncoder final : public webrtc::VideoEncoder {
public:
    SoftwareFallbackEncoder(std::unique_ptr<webrtc::VideoEncoder> software,
                            std::unique_ptr<webrtc::VideoEncoder> hardware);
    int initEncode(const webrtc::VideoEncoderSettings& settings) override;
    int registerEncodeCompleteCallback(webrtc::EncodedImageCallback* callback) override;
    int encode(const media::VideoFrame& frame, bool requestKeyFrame) override;
    void setRates(int targetBitrateBps, double framerateFps) override;
    int release() override;
    std::string implementationName() const override;
    int layerCount() const override;
    bool usingSoftware() const { return m_useSoftware; }

private:
    bool fallBack();

    std::unique_ptr<webrtc::VideoEncoder> m_software, m_hardware;
    webrtc::EncodedImageCallback* m_callback = nullptr;
    webrtc::VideoEncoderSettings m_settings;
    bool m_initialised = false;
    bool m_useSoftware = false;
    int m_bitrateBps = 0;
    double m_framerate = 0;
};

// A hardware decoder with a software one behind it: software takes over on -13, and when
// the hardware side fails on a key frame before it has decoded any picture (it has no
// session for the stream); the frame that failed is decoded again in software.
class SoftwareFallbackDecoder final : public webrtc::VideoDecoder, webrtc::DecodedImageCallback {
public:
    SoftwareFallbackDecoder(std::unique_ptr<webrtc::VideoDecoder> software,
                            std::unique_ptr<webrtc::VideoDecoder> hardware);
    bool configure(int numberOfCores) override;
    int registerDecodeCompleteCallback(webrtc::DecodedImageCallback* callback) override;
    int decode(const webrtc::EncodedImage& image, bool missingFrames) override;
    int release() override;
    std::string implementationName() const override;
    bool usingSoftware() const { return m_useSoftware; }

private:
    void onDecoded(const media::VideoFrame& frame, int qp) override;
    bool fallBack();

    std::unique_ptr<webrtc::VideoDecoder> m_software, m_hardware;
    webrtc::DecodedImageCallback* m_callback = nullptr;
    int m_cores = 1;
    bool m_useSoftware = false;
    std::atomic<bool> m_hardwareDecoded{false};  // set from the hardware output thread
};

}  // namespace zuv::rtc
