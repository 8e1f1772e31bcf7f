/*
 * Encodes frames through a hardware backend's session, which is built from the negotiated profile
 * and the settings given to initEncode. Size, rates and packetization mode are kept in members, so
 * the session can be rebuilt at any time with the current values. Frames enter through encode and
 * come back through the session's output to the registered callback. Errors found on either side
 * raise one shared count, which makes encode answer the fall-back code once it passes the limit. A
 * callback must be registered and initEncode must succeed before encode can work.
 */
#include "RTCVideoEncoderH264.h"

#include "platform/webrtc/WebRtcLog.h"

namespace zuv::rtc {

namespace {

const char* profileLevelName(H264Profile profile)
{
    switch (profile) {
        case H264Profile::ConstrainedBaseline:
        case H264Profile::Baseline:
            return "H264_Baseline_5_2";
        case H264Profile::Main:
            return "H264_Main_5_2";
        case H264Profile::ConstrainedHigh:
        case H264Profile::High:
            return "H264_High_5_2";
    }
    return "H264_Baseline_5_2";
}

}  // namespace

int h264Level52MaxFrameRate(int width, int height)
{
    // Rounds both sides up to whole 16-pixel macroblocks. 1920x1080 counts as 1920x1088 = 2088960,
    // which gives 254 frames per second; 1280x720 gives 576. The LL factors keep the product in 64
    // bits.
    const long long area = ((width + 15) / 16 * 16LL) * ((height + 15) / 16 * 16LL);
    return area > 0 ? int(530841600LL / area) : 0;
}

RTCVideoEncoderH264::RTCVideoEncoderH264(const webrtc::SdpVideoFormat& codecInfo,
                                         std::shared_ptr<H264HardwareBackend> backend)
    : m_backend(std::move(backend))
{
    // The profile is negotiated; the level is always 5.2.
    if (auto parsed = parseSdpH264ProfileLevelId(codecInfo.parameters))
        m_profileLevelId.profile = parsed->profile;
    m_profileLevelId.level = H264Level::Level5_2;
    const auto mode = codecInfo.parameters.find("packetization-mode");
    // A missing parameter counts as interleaving not ruled out: the flag is set just for the exact
    // value "1".
    m_nonInterleaved = mode != codecInfo.parameters.end() && mode->second == "1";
    ZUV_RTC_LOG(Info, "Using profile " << profileLevelName(m_profileLevelId.profile));
}

RTCVideoEncoderH264::~RTCVideoEncoderH264()
{
    release();
}

std::string RTCVideoEncoderH264::implementationName() const
{
    return m_backend ? m_backend->name() : std::string("hardware H.264");
}

int RTCVideoEncoderH264::p_returnCodeAdapter(int code)
{
    const std::uint32_t before = m_frameEncodedFailedTimes.fetch_add(1);
    ZUV_RTC_LOG(Error, "input error code:" << code << ", failed times:" << before);
    return code;
}

int RTCVideoEncoderH264::initEncode(const webrtc::VideoEncoderSettings& settings)
{
    // Rejected before any member changes, so a bad size leaves the earlier settings and session in
    // place.
    if (settings.width <= 0 || settings.height <= 0) return webrtc::codec_result::kErrParameter;
    m_settings = settings;
    m_bitrateBps = settings.startBitrateKbps * 1000;
    m_maxAllowedFrameRate = h264Level52MaxFrameRate(settings.width, settings.height);
    m_frameRate = settings.maxFramerate;
    // A limit of 0 means the area is too large for even one frame per second; the requested rate
    // is then kept here, and the session is told 0 instead.
    if (m_maxAllowedFrameRate > 0 && m_frameRate > m_maxAllowedFrameRate) {
        ZUV_RTC_LOG(Warning, "Initial encoder frame rate setting " << m_frameRate << " is larger than the "
                                                                   << "maximal allowed frame rate "
                                                                   << m_maxAllowedFrameRate << ".");
        m_frameRate = m_maxAllowedFrameRate;
    }
    return resetCompressionSession();
}

int RTCVideoEncoderH264::resetCompressionSession()
{
    // The old session is destroyed before its successor is created, so the two never exist
    // together. If creation fails, m_session stays null and encode answers kUninitialized.
    m_session.reset();
    if (!m_backend) return webrtc::codec_result::kError;
    H264HardwareEncoderConfig config;
    config.profileLevel = m_profileLevelId;
    config.width = m_settings.width;
    config.height = m_settings.height;
    config.expectedFramerate = m_maxAllowedFrameRate > 0 ? m_frameRate : 0;
    config.bitrateBps = m_bitrateBps;
    config.nonInterleaved = m_nonInterleaved;
    config.keyFrameIntervalFrames = m_settings.keyFrameIntervalFrames;
    m_session = m_backend->createEncoderSession(
        config, [this](int status, bool dropped, const webrtc::EncodedImage& image) {
            frameWasEncoded(status, dropped, image);
        });
    if (!m_session) {
        ZUV_RTC_LOG(Error, "Failed to create compression session: no session");
        return webrtc::codec_result::kError;
    }
    return webrtc::codec_result::kOk;
}

int RTCVideoEncoderH264::registerEncodeCompleteCallback(webrtc::EncodedImageCallback* callback)
{
    std::lock_guard lock(m_callbackMutex);
    m_callback = callback;
    return webrtc::codec_result::kOk;
}

int RTCVideoEncoderH264::encode(const media::VideoFrame& frame, bool requestKeyFrame)
{
    // Tested first and not counted, so past the limit every call gives the same answer without
    // reaching the session.
    if (m_frameEncodedFailedTimes > kFailureLimit) return webrtc::codec_result::kFallbackSoftware;
    bool hasCallback;
    {
        // The lock covers just this look at the pointer. frameWasEncoded takes the same mutex, so
        // holding it across the session's encode would deadlock if the output ran inside that
        // call.
        std::lock_guard lock(m_callbackMutex);
        hasCallback = m_callback != nullptr;
    }
    if (!hasCallback || !m_session) return p_returnCodeAdapter(webrtc::codec_result::kUninitialized);
    if (!frame.buffer) return p_returnCodeAdapter(webrtc::codec_result::kError);
    const int status = m_session->encode(frame, requestKeyFrame);
    if (status == h264_hw_status::kEncoderMalfunction || status == h264_hw_status::kInvalidSession) {
        ZUV_RTC_LOG(Error,
                    (status == h264_hw_status::kEncoderMalfunction
                         ? "Encountered video encoder malfunction error. Resetting compression session."
                         : "Invalid compression session, resetting."));
        // Rebuilds with the stored settings and the latest rates. The frame at hand is not sent
        // again: the caller gets kNoOutput and the failure is counted.
        resetCompressionSession();
        return p_returnCodeAdapter(webrtc::codec_result::kNoOutput);
    }
    if (status != 0) {
        ZUV_RTC_LOG(Error, "Failed to encode frame with code: " << status);
        return p_returnCodeAdapter(webrtc::codec_result::kError);
    }
    return webrtc::codec_result::kOk;
}

void RTCVideoEncoderH264::frameWasEncoded(int status, bool dropped, const webrtc::EncodedImage& image)
{
    std::lock_guard lock(m_callbackMutex);
    // Without a callback the result is discarded before any counting, so it neither raises nor
    // clears the failure count.
    if (!m_callback) return;
    if (status != 0) {
        ++m_frameEncodedFailedTimes;
        ZUV_RTC_LOG(Error, "H264 encode failed with code: " << status);
        return;
    }
    if (dropped) {
        // A dropped frame counts like an error: ten in a row, with no encoded frame between them,
        // bring the count to 10 and the next encode falls back.
        ++m_frameEncodedFailedTimes;
        ZUV_RTC_LOG(Info, "H264 encode dropped frame.");
        return;
    }
    m_frameEncodedFailedTimes = 0;
    if (image.frameType == webrtc::VideoFrameType::Key) ZUV_RTC_LOG(Info, "Generated keyframe");
    m_callback->onEncodedImage(image);
}

void RTCVideoEncoderH264::setRates(int targetBitrateBps, double framerateFps)
{
    // Values out of range leave the previous rate in force: a bitrate of 0 or less, or a frame
    // rate below 1. Fractions are cut, so 29.97 becomes 29. The results are kept even without a
    // session, for the next one built by an encode reset.
    if (targetBitrateBps > 0) m_bitrateBps = targetBitrateBps;
    if (framerateFps >= 1.0) {
        m_frameRate = int(framerateFps);
        if (m_maxAllowedFrameRate > 0 && m_frameRate > m_maxAllowedFrameRate)
            m_frameRate = m_maxAllowedFrameRate;
    }
    if (m_session) m_session->setRates(m_bitrateBps, m_frameRate);
}

int RTCVideoEncoderH264::release()
{
    // The count stays: an encoder that fell back never comes back.
    m_session.reset();
    return webrtc::codec_result::kOk;
}

}  // namespace zuv::rtc
