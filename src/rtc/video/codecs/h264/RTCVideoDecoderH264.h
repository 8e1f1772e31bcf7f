#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "H264HardwareBackend.h"

namespace zuv::rtc {

// Hardware H.264 decoder with the same failure counting as the encoder: from the tenth
// consecutive failure every decode answers -13. A failed asynchronous decode counts once in
// the session's output and once more when the next decode reports it.
class RTCVideoDecoderH264 final : public webrtc::VideoDecoder {
public:
    static constexpr std::uint32_t kFailureLimit = 9;

    explicit RTCVideoDecoderH264(std::shared_ptr<H264HardwareBackend> backend);
    ~RTCVideoDecoderH264() override;

    bool configure(int numberOfCores) override;
    int registerDecodeCompleteCallback(webrtc::DecodedImageCallback* callback) override;
    int decode(const webrtc::EncodedImage& image, bool missingFrames) override;
    int release() override;
    std::string implementationName() const override;

    std::uint32_t frameEncodedFailedTimes() const { return m_frameEncodedFailedTimes; }
    void setFrameEncodedFailedTimes(std::uint32_t times) { m_frameEncodedFailedTimes = times; }

    int p_returnCodeAdapter(int code);

private:
    void decompressionOutput(int status, const media::VideoFrame& frame, std::uint32_t rtpTimestamp);

    std::shared_ptr<H264HardwareBackend> m_backend;
    std::vector<std::uint8_t> m_parameterSets;  // SPS and PPS of the current format
    std::unique_ptr<H264HardwareDecoderSession> m_session;
    std::mutex m_callbackMutex;
    webrtc::DecodedImageCallback* m_callback = nullptr;
    std::atomic<int> m_lastStatus{0};
    std::atomic<std::uint32_t> m_pendingRtpTimestamp{0};
    std::atomic<std::uint32_t> m_frameEncodedFailedTimes{0};
};

// The SPS and PPS units of an Annex B access unit, start codes included, in their order;
// empty when it carries none.
std::vector<std::uint8_t> h264ParameterSets(const std::vector<std::uint8_t>& annexB);

}  // namespace zuv::rtc
