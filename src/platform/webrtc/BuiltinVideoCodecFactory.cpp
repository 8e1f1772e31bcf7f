/*
 * Hands out factories that map a format to a codec object: VP8 gets `VpxVp8Encoder` or
 * `FfmpegVp8Decoder`, H264 goes through the create functions. Both factories list the same two
 * formats. The name match is exact and case-sensitive, so "h264" or an unlisted name yields a null
 * pointer, which the caller has to handle.
 */
#include "FfmpegVp8Decoder.h"
#include "H264DecoderImpl.h"
#include "H264EncoderImpl.h"
#include "VideoCodec.h"
#include "VpxVp8Encoder.h"

namespace zuv::webrtc {

namespace {

std::vector<SdpVideoFormat> builtinFormats()
{
    return {{"VP8", {}},
            {"H264", {{"level-asymmetry-allowed", "1"}, {"packetization-mode", "1"}, {"profile-level-id", "42e01f"}}}};
}

// The layer packetizes in mode 1 (the payloader fragments); a format that names no mode
// is coded that way too.
SdpVideoFormat withPacketizationMode(SdpVideoFormat format)
{
    // emplace leaves an existing key alone: an explicit "0" stays "0", and only a format without
    // the key gets "1". The H.264 encoder reads this key in its constructor to choose how it
    // slices.
    format.parameters.emplace("packetization-mode", "1");
    return format;
}

class BuiltinEncoderFactory final : public VideoEncoderFactory {
public:
    std::vector<SdpVideoFormat> supportedFormats() const override { return builtinFormats(); }
    std::unique_ptr<VideoEncoder> createVideoEncoder(const SdpVideoFormat& format) override
    {
        if (format.name == "VP8") return std::make_unique<VpxVp8Encoder>();
        if (format.name == "H264") return createH264Encoder(withPacketizationMode(format));
        return nullptr;
    }
};

class BuiltinDecoderFactory final : public VideoDecoderFactory {
public:
    std::vector<SdpVideoFormat> supportedFormats() const override { return builtinFormats(); }
    std::unique_ptr<VideoDecoder> createVideoDecoder(const SdpVideoFormat& format) override
    {
        if (format.name == "VP8") return std::make_unique<FfmpegVp8Decoder>();
        if (format.name == "H264") return createH264Decoder();
        return nullptr;
    }
};

}  // namespace

std::unique_ptr<VideoEncoderFactory> createBuiltinVideoEncoderFactory()
{
    return std::make_unique<BuiltinEncoderFactory>();
}

std::unique_ptr<VideoDecoderFactory> createBuiltinVideoDecoderFactory()
{
    return std::make_unique<BuiltinDecoderFactory>();
}

}  // namespace zuv::webrtc
