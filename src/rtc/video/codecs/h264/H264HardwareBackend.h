#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "H264ProfileLevelId.h"
#include "platform/webrtc/VideoCodec.h"

namespace zuv::rtc {

// Submit statuses of a hardware encoder session that reset it (the usual compression
// session codes); any other non-zero status is a plain failure.
namespace h264_hw_status {
constexpr int kEncoderMalfunction = -12912;
constexpr int kInvalidSession = -12903;
}  // namespace h264_hw_status

struct H264HardwareEncoderConfig {
    H264ProfileLevelId profileLevel;
    int width = 0;
    int height = 0;
    int expectedFramerate = 0;  // 0: not set
    int bitrateBps = 0;
    // Packetization mode 1 takes one slice per picture (the payloader fragments it); mode 0
    // needs every slice within the payload limit.
    bool nonInterleaved = true;
    int maxPayloadSize = 1200;
    int keyFrameIntervalFrames = 3000;
};

// One compression session. encode() submits; the result arrives through the session's
// output, possibly on another thread.
class H264HardwareEncoderSession {
public:
    // status 0 with dropped false carries an Annex B access unit.
    using Output = std::function<void(int status, bool dropped, const webrtc::EncodedImage& image)>;
    virtual ~H264HardwareEncoderSession() = default;
    virtual int encode(const media::VideoFrame& frame, bool keyFrame) = 0;
    virtual void setRates(int bitrateBps, int framerate) = 0;
};

// One decompression session for one stream format (its SPS and PPS).
class H264HardwareDecoderSession {
public:
    // status 0 carries the decoded picture.
    using Output = std::function<void(int status, const media::VideoFrame& frame)>;
    virtual ~H264HardwareDecoderSession() = default;
    virtual int decode(const webrtc::EncodedImage& image) = 0;
};

// The machine's hardware H.264 codec. Null from a create call means no session.
class H264HardwareBackend {
public:
    virtual ~H264HardwareBackend() = default;
    virtual std::string name() const = 0;
    // The decoding side may run on another road than the encoding one.
    virtual std::string decoderName() const { return name(); }
    virtual std::unique_ptr<H264HardwareEncoderSession> createEncoderSession(
        const H264HardwareEncoderConfig& config, H264HardwareEncoderSession::Output output) = 0;
    virtual std::unique_ptr<H264HardwareDecoderSession> createDecoderSession(
        const std::vector<std::uint8_t>& parameterSets, H264HardwareDecoderSession::Output output) = 0;
};

// This machine's platform codec (LinuxH264HardwareBackend.h): VA-API where a render node
// takes a test picture, else x264; one for the process.
std::shared_ptr<H264HardwareBackend> linuxH264HardwareBackend();

}  // namespace zuv::rtc
