#pragma once

#include "platform/media/VideoFrame.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zuv::webrtc {

// Result codes of the codec interfaces (the usual WebRTC integer codes).
namespace codec_result {
constexpr int kOk = 0;
constexpr int kNoOutput = 1;
constexpr int kError = -1;
constexpr int kErrParameter = -4;
constexpr int kUninitialized = -7;
constexpr int kFallbackSoftware = -13;
constexpr int kErrSimulcastParametersNotSupported = -15;
constexpr int kEncoderFailure = -16;
}  // namespace codec_result

// A codec as the SDP names it: "VP8", "H264" with its fmtp parameters.
struct SdpVideoFormat {
    std::string name;
    std::map<std::string, std::string> parameters;

    bool operator==(const SdpVideoFormat& other) const
    {
        return name == other.name && parameters == other.parameters;
    }
};

// Empty: the encoder codes nothing for that stream this time.
enum class VideoFrameType { Key, Delta, Empty };

// No temporal layering (an encoder with one temporal layer).
constexpr int kNoTemporalIndex = 255;

// One encoded access unit (H.264 in Annex B, VP8 as one frame).
struct EncodedImage {
    std::vector<std::uint8_t> data;
    VideoFrameType frameType = VideoFrameType::Delta;
    int width = 0;
    int height = 0;
    std::uint32_t rtpTimestamp = 0;  // 90 kHz
    std::int64_t captureTimeUs = 0;
    int qp = -1;
    int spatialIndex = 0;  // the simulcast stream
    int temporalIndex = kNoTemporalIndex;
    // A frame of a temporal layer above the base that refers to the base layer only.
    bool baseLayerSync = false;
    // Set when the colour space came with the picture (a header extension); the decoder
    // passes it on instead of the stream's own.
    std::optional<media::ColorSpace> colorSpace;
};

struct VideoEncoderSettings {
    int width = 0;
    int height = 0;
    int maxFramerate = 30;
    int startBitrateKbps = 800;
    int maxBitrateKbps = 2500;
    int minBitrateKbps = 30;
    bool screencast = false;
    int keyFrameIntervalFrames = 3000;  // an upper bound; key frames mostly come on request
    int numberOfCores = 2;
};

class EncodedImageCallback {
public:
    virtual ~EncodedImageCallback() = default;
    virtual void onEncodedImage(const EncodedImage& image) = 0;
};

// Our encoders (OpenH264, libvpx) implement this. Called on one encoder thread.
class VideoEncoder {
public:
    virtual ~VideoEncoder() = default;
    virtual int initEncode(const VideoEncoderSettings& settings) = 0;
    virtual int registerEncodeCompleteCallback(EncodedImageCallback* callback) = 0;
    // requestKeyFrame forces an IDR / key frame for this picture.
    virtual int encode(const media::VideoFrame& frame, bool requestKeyFrame) = 0;
    virtual void setRates(int targetBitrateBps, double framerateFps) = 0;
    virtual int release() = 0;
    virtual std::string implementationName() const = 0;
    // The simulcast streams it codes (their images carry spatialIndex 0..count-1).
    virtual int layerCount() const { return 1; }
};

// Our decoders (FFmpeg H.264, libvpx VP8). Called on the receive stream's thread.
class DecodedImageCallback {
public:
    virtual ~DecodedImageCallback() = default;
    virtual void onDecoded(const media::VideoFrame& frame, int qp) = 0;
};

class VideoDecoder {
public:
    virtual ~VideoDecoder() = default;
    virtual bool configure(int numberOfCores) = 0;
    virtual int registerDecodeCompleteCallback(DecodedImageCallback* callback) = 0;
    // missingFrames: packets were lost before this frame; a decoder may then wait for a key frame.
    virtual int decode(const EncodedImage& image, bool missingFrames) = 0;
    virtual int release() = 0;
    virtual std::string implementationName() const = 0;
};

class VideoEncoderFactory {
public:
    virtual ~VideoEncoderFactory() = default;
    virtual std::vector<SdpVideoFormat> supportedFormats() const = 0;
    virtual std::unique_ptr<VideoEncoder> createVideoEncoder(const SdpVideoFormat& format) = 0;
};

class VideoDecoderFactory {
public:
    virtual ~VideoDecoderFactory() = default;
    virtual std::vector<SdpVideoFormat> supportedFormats() const = 0;
    virtual std::unique_ptr<VideoDecoder> createVideoDecoder(const SdpVideoFormat& format) = 0;
};

// Our built-in codecs: VP8 (libvpx), H.264 (OpenH264 encoder, FFmpeg decoder).
std::unique_ptr<VideoEncoderFactory> createBuiltinVideoEncoderFactory();
std::unique_ptr<VideoDecoderFactory> createBuiltinVideoDecoderFactory();

}  // namespace zuv::webrtc
