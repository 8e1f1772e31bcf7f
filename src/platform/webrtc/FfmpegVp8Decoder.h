#pragma once

#include "VideoCodec.h"
#include "platform/media/I420BufferPool.h"

#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace zuv::webrtc {

// VP8 decoder over FFmpeg's libavcodec, one thread: pictures are decoded straight into pooled
// `I420Buffer`s and handed on without a copy (libvpx's decoder keeps its own pictures, which
// would be copied out). Waits for a key frame after set-up, after missing frames and after an
// error. Receive thread only.
class FfmpegVp8Decoder final : public VideoDecoder {
public:
    FfmpegVp8Decoder();
    ~FfmpegVp8Decoder() override;
    bool configure(int numberOfCores) override;
    int registerDecodeCompleteCallback(DecodedImageCallback* callback) override;
    int decode(const EncodedImage& image, bool missingFrames) override;
    int release() override;
    std::string implementationName() const override { return "FFmpeg"; }
    // The pictures' pool: buffers are out while FFmpeg keeps them as references or a frame
    // handed on still holds them.
    const media::I420BufferPool& pool() const { return m_pool; }

private:
    media::I420BufferPool m_pool;  // before the context: FFmpeg gives its buffers back when freed
    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    DecodedImageCallback* m_callback = nullptr;
    std::vector<std::uint8_t> m_padded;  // the input with FFmpeg's read-ahead padding, reused
    bool m_needKeyFrame = true;
};

}  // namespace zuv::webrtc
