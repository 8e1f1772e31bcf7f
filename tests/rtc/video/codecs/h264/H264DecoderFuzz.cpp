// Feeds the H.264 decoder one access unit of any bytes, then a good IDR: the first gets an
// error code or a picture, never a crash, and the IDR always decodes.
#include "platform/media/TestPattern.h"
#include "platform/webrtc/H264DecoderImpl.h"
#include "platform/webrtc/H264EncoderImpl.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace zuv;
using namespace zuv::webrtc;

namespace {

// Both callbacks in one sink: last keeps the newest encoded image and decoded counts the pictures
// delivered. A picture without a positive size or a buffer aborts, so the fuzzer reports it like a
// crash.
struct Count : EncodedImageCallback, DecodedImageCallback {
    void onEncodedImage(const EncodedImage& image) override { last = image; }
    void onDecoded(const media::VideoFrame& frame, int) override
    {
        ++decoded;
        if (frame.width() <= 0 || frame.height() <= 0 || !frame.buffer) std::abort();
    }
    EncodedImage last;
    int decoded = 0;
};

const EncodedImage& goodIdr()
{
    // Encoded once, on the first call. The encoder and its sink die with the lambda, while the
    // returned copy lives on for the later inputs.
    static const EncodedImage idr = [] {
        H264EncoderImpl encoder;
        Count c;
        H264EncoderImpl::CodecSettings s;
        s.width = 96;
        s.height = 64;
        s.startBitrateKbps = 300;
        encoder.initEncode(s);
        encoder.registerEncodeCompleteCallback(&c);
        encoder.encode(media::TestPattern::movingBar(96, 64, 1, 0), nullptr);
        return c.last;
    }();
    return idr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The decoder outlives each call, so state left by one input is still there for the next.
    static H264DecoderImpl decoder;
    static Count out;
    static const bool configured = [] {
        decoder.registerDecodeCompleteCallback(&out);
        return decoder.configure(1);
    }();
    if (!configured || goodIdr().data.empty()) std::abort();
    EncodedImage input;
    if (size > 0) {
        // Byte 0 only steers the call: bit 0 picks the frame type, bit 1 the second argument of
        // decode. With 0x03 both are set, and the access unit starts at byte 1.
        input.frameType = (data[0] & 1) ? VideoFrameType::Key : VideoFrameType::Delta;
        input.data.assign(data + 1, data + size);
    }
    const int result = decoder.decode(input, size > 0 && (data[0] & 2));
    if (result != codec_result::kOk && result != codec_result::kNoOutput && result != codec_result::kError &&
        result != codec_result::kErrParameter)
        std::abort();
    // Counted after the fuzzed input, so a picture it produced cannot pass for the IDR's.
    const int before = out.decoded;
    const int idr = decoder.decode(goodIdr(), false);
    if (idr != codec_result::kOk || out.decoded <= before) {
        std::fprintf(stderr, "a good IDR did not decode (%d) after %zu bytes of input\n", idr, size);
        for (std::size_t i = 0; i < size; ++i) std::fprintf(stderr, "%02x", data[i]);
        std::fprintf(stderr, "\n");
        std::abort();
    }
    return 0;
}
