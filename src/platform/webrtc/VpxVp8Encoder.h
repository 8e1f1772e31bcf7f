/*
 * Drives one libvpx codec context through the VideoEncoder calls: initEncode builds it anew, and
 * encode hands the finished frame to the registered callback before it returns.
 */
#pragma once

#include "VideoCodec.h"

#include <memory>

namespace zuv::webrtc {

// VP8 encoder over libvpx in real-time mode. Encoder thread only.
class VpxVp8Encoder final : public VideoEncoder {
public:
    VpxVp8Encoder();
    ~VpxVp8Encoder() override;
    int initEncode(const VideoEncoderSettings& settings) override;
    int registerEncodeCompleteCallback(EncodedImageCallback* callback) override;
    int encode(const media::VideoFrame& frame, bool requestKeyFrame) override;
    void setRates(int targetBitrateBps, double framerateFps) override;
    int release() override;
    std::string implementationName() const override { return "libvpx"; }

private:
    struct State;
    std::unique_ptr<State> m_state;
    // Not owned. initEncode and release leave it set, so a re-initialised encoder keeps its
    // callback.
    EncodedImageCallback* m_callback = nullptr;
};

}  // namespace zuv::webrtc
