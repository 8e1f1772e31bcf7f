#pragma once

#include "VideoCodec.h"

class ISVCEncoder;

namespace zuv::webrtc {

// H.264 constrained baseline encoder over OpenH264, single layer, one slice per thread
// (packetization-mode 1: the payloader fragments). Codes every frame it is given.
// Encoder thread only.
class OpenH264Encoder final : public VideoEncoder {
public:
    OpenH264Encoder();
    ~OpenH264Encoder() override;
    int initEncode(const VideoEncoderSettings& settings) override;
    int registerEncodeCompleteCallback(EncodedImageCallback* callback) override;
    int encode(const media::VideoFrame& frame, bool requestKeyFrame) override;
    void setRates(int targetBitrateBps, double framerateFps) override;
    int release() override;
    std::string implementationName() const override { return "OpenH264"; }

private:
    static constexpr int kMinSide = 16;
    ISVCEncoder* m_encoder = nullptr;
    EncodedImageCallback* m_callback = nullptr;
    VideoEncoderSettings m_settings;
    int m_targetBitrateBps = 0;
};

}  // namespace zuv::webrtc
