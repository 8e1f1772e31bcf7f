/*
 * Declares a `VideoDecoder` that owns one libavcodec context with a reusable frame and packet, and
 * borrows the callback it reports to.
 */
#pragma once

#include "VideoCodec.h"

// Forward declarations keep FFmpeg's C headers out of the files that include this one.
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace zuv::webrtc {

// H.264 decoder over FFmpeg's libavcodec. Receive thread only.
class FfmpegH264Decoder final : public VideoDecoder {
public:
    FfmpegH264Decoder();
    ~FfmpegH264Decoder() override;
    bool configure(int numberOfCores) override;
    int registerDecodeCompleteCallback(DecodedImageCallback* callback) override;
    int decode(const EncodedImage& image, bool missingFrames) override;
    int release() override;
    std::string implementationName() const override { return "FFmpeg"; }

private:
    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    DecodedImageCallback* m_callback = nullptr;
    // While true, decode() refuses delta frames with kError.
    bool m_needKeyFrame = true;
};

}  // namespace zuv::webrtc
