#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "H264HardwareBackend.h"

namespace zuv::rtc {

// Hardware H.264 encoder. It counts its consecutive failures; from the tenth on every encode
// answers the fall-back code (-13) so the wrapper around it moves the stream to software.
// Only a successfully encoded frame clears the count.
class RTCVideoEncoderH264 final : public webrtc::VideoEncoder {
public:
    static constexpr std::uint32_t kFailureLimit = 9;  // above it: fall back

    RTCVideoEncoderH264(const webrtc::SdpVideoFormat& codecInfo,
                        std::shared_ptr<H264HardwareBackend> backend);
    ~RTCVideoEncoderH264() override;

    int initEncode(const webrtc::VideoEncoderSettings& settings) override;
    int registerEncodeCompleteCallback(webrtc::EncodedImageCallback* callback) override;
    int encode(const media::VideoFrame& frame, bool requestKeyFrame) override;
    void setRates(int targetBitrateBps, double framerateFps) override;
    int release() override;
    std::string implementationName() const override;

    // The profile of the negotiated format, always at level 5.2.
    const H264ProfileLevelId& profileLevelId() const { return m_profileLevelId; }
    int encoderFrameRate() const { return m_frameRate; }
    std::uint32_t failedTimes() const { return m_frameEncodedFailedTimes; }

    // Logs the code with the count before this call, counts it, and returns it unchanged.
    int p_returnCodeAdapter(int code);

private:
    int resetCompressionSession();
    void frameWasEncoded(int status, bool dropped, const webrtc::EncodedImage& image);

    std::shared_ptr<H264HardwareBackend> m_backend;
    H264ProfileLevelId m_profileLevelId;
    webrtc::VideoEncoderSettings m_settings;
    int m_maxAllowedFrameRate = 0;
    int m_frameRate = 0;
    int m_bitrateBps = 0;
    bool m_nonInterleaved = false;
    std::unique_ptr<H264HardwareEncoderSession> m_session;
    std::mutex m_callbackMutex;
    webrtc::EncodedImageCallback* m_callback = nullptr;
    // Bumped by the encoding thread and by the session's output thread.
    std::atomic<std::uint32_t> m_frameEncodedFailedTimes{0};
};

// 530841600 / (width and height rounded up to macroblocks): level 5.2's macroblock rate.
int h264Level52MaxFrameRate(int width, int height);

}  // namespace zuv::rtc
