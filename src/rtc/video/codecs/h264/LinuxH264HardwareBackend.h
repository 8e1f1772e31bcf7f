#pragma once

#include <memory>
#include <string>
#include <vector>

#include "H264HardwareBackend.h"

namespace zuv::rtc {

// The roads a stream's platform H.264 codec takes on Linux, over libavcodec.
enum class LinuxH264Road {
    VaApi,  // h264_vaapi: a render node opened and coded a test picture
    X264,   // libx264 at real-time settings, where chosen
    None,   // neither codes here: every stream on OpenH264
};

struct LinuxH264Settings {
    // Tried in order; the first that opens and codes a test picture is used.
    std::vector<std::string> renderNodes;
    // Whether x264 codes where no render node does. Off: at OpenH264's quality per bit it costs
    // more CPU per frame than OpenH264 (zuv_webrtc_bench --codec-cost), and its faster presets
    // lose that quality on camera pictures.
    bool x264 = false;
    // x264's speed preset and thread count: the fastest that matched OpenH264's quality.
    std::string x264Preset = "superfast";
    int x264Threads = 1;
};

// The render nodes of this machine (/dev/dri/renderD128 on), or the one named by
// ZUV_VAAPI_DEVICE when set; x264 off.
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
