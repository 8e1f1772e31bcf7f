#pragma once

#include "VideoCodec.h"
#include "internal/H264BitstreamParser.h"
#include "platform/media/I420BufferPool.h"

#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace zuv::webrtc {

// H.264 decoder over FFmpeg's libavcodec, one thread. 4:2:0 pictures are decoded straight
// into pooled `I420Buffer`s, which are handed on at their cropped size without a copy;
// 4:2:2 and 4:4:4 ones are converted to I420 first, other pixel formats are refused.
// Receive thread only.
// The colour space of a decoded picture from FFmpeg's codes: primaries, transfer and matrix
// keep the values a WebRTC colour space has, anything else becomes unspecified (2); range 1
// stays limited, 2 full, others invalid (0).
media::ColorSpace h264ColorSpace(int primaries, int transfer, int matrix, int range);

class H264DecoderImpl final : public VideoDecoder {
public:
    struct Settings {
        bool h264 = true;  // the codec type; anything else is refused
        int maxRenderWidth = 0;
        int maxRenderHeight = 0;
    };
    // Values of the "WebRTC.Video.ZuvH264DecoderImpl.Event" histogram.
    static constexpr int kEventInit = 0;
    static constexpr int kEventError = 1;

    H264DecoderImpl();
    ~H264DecoderImpl() override;
    bool configure(const Settings& settings);
    bool configure(int numberOfCores) override;
    int registerDecodeCompleteCallback(DecodedImageCallback* callback) override;
    int decode(const EncodedImage& image, bool missingFrames) override;
    int release() override;
    std::string implementationName() const override { return "FFmpeg"; }

    bool configured() const { return m_context != nullptr; }
    // The pictures' pool: buffers are out while FFmpeg keeps them as references or a frame
    // handed on still holds them.
    const media::I420BufferPool& pool() const { return m_pool; }

private:
    void reportInit();
    void reportError();
    bool deliver(const EncodedImage& image, int qp);

    media::I420BufferPool m_pool;  // before the context: FFmpeg gives its buffers back when freed
    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    DecodedImageCallback* m_callback = nullptr;
    Settings m_settings;
    std::vector<std::uint8_t> m_padded;  // the input with FFmpeg's read-ahead padding, reused
    internal::H264BitstreamParser m_parser;
    bool m_needKeyFrame = true;
    bool m_initReported = false;
    bool m_errorReported = false;
};

}  // namespace zuv::webrtc
