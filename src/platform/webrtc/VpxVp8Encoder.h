#pragma once

#include "VideoCodec.h"
#include "platform/media/I420BufferPool.h"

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
    EncodedImageCallback* m_callback = nullptr;
};

// VP8 decoder over libvpx. Receive thread only.
class VpxVp8Decoder final : public VideoDecoder {
public:
    VpxVp8Decoder();
    ~VpxVp8Decoder() override;
    bool configure(int numberOfCores) override;
    int registerDecodeCompleteCallback(DecodedImageCallback* callback) override;
    int decode(const EncodedImage& image, bool missingFrames) override;
    int release() override;
    std::string implementationName() const override { return "libvpx"; }
    const media::I420BufferPool& pool() const { return m_pool; }

private:
    struct State;
    // libvpx keeps its pictures: each is copied out into a pooled buffer, so a stream does not
    // take a fresh picture from the heap thirty times a second.
    media::I420BufferPool m_pool;
    std::unique_ptr<State> m_state;
    DecodedImageCallback* m_callback = nullptr;
};

}  // namespace zuv::webrtc
