#pragma once

#include <memory>
#include <string>
#include <vector>

#include "H264HardwareBackend.h"

namespace zuv::rtc {

// The roads a stream's platform H.264 codec takes on Linux, over libavcodec.
enum class LinuxH264Road {
    VaApi,  // h264_vaapi: a render node opened and coded a test picture
    X264,   // libx264 at real-time settings
    None,   // neither codes here: every stream on the software fallback
};

struct LinuxH264Settings {
    // Tried in order; the first that opens and codes a test picture is used.
    std::vector<std::string> renderNodes;
    // x264's speed preset and thread count (the codec cost bench chose them).
    std::string x264Preset = "ultrafast";
    int x264Threads = 1;
};

// The render nodes of this machine (/dev/dri/renderD128 on), or the one named by
// ZUV_VAAPI_DEVICE when set.
LinuxH264Settings defaultLinuxH264Settings();

// The backend decides its road once, when first asked (a session or its name), and says so
// in one log line.
class LinuxH264HardwareBackend final : public H264HardwareBackend {
public:
    explicit LinuxH264HardwareBackend(LinuxH264Settings settings = defaultLinuxH264Settings());
    ~LinuxH264HardwareBackend() override;

    std::string name() const override;
    std::string decoderName() const override;
    std::unique_ptr<H264HardwareEncoderSession> createEncoderSession(
        const H264HardwareEncoderConfig& config, H264HardwareEncoderSession::Output output) override;
    std::unique_ptr<H264HardwareDecoderSession> createDecoderSession(
        const std::vector<std::uint8_t>& parameterSets, H264HardwareDecoderSession::Output output) override;

    LinuxH264Road road() const;
    // Whether decoding runs on the render node (else the software decoder does it).
    bool decodesOnRenderNode() const;

private:
    struct State;
    const State& decided() const;
    std::unique_ptr<State> m_state;
};

}  // namespace zuv::rtc
