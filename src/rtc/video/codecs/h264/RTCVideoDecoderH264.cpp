/*
 * Decodes H.264 pictures through a session created by the hardware backend. Each picture is
 * searched for SPS and PPS units: a set that differs from the stored one replaces the session, and
 * a picture without any goes to the current one. Results return through the session's output,
 * which passes the frame to the registered callback or keeps a status for the next decode to
 * report. Both paths share one failure count, and past its limit decode answers the fall-back code
 * without touching the session.
 */
#include "RTCVideoDecoderH264.h"

#include "platform/webrtc/WebRtcLog.h"

namespace zuv::rtc {

std::vector<std::uint8_t> h264ParameterSets(const std::vector<std::uint8_t>& data)
{
    // Positions of the units after each start code (00 00 01, also inside 00 00 00 01).
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i + 3 <= data.size(); ++i)
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            starts.push_back(i + 3);
            i += 2;
        }
    std::vector<std::uint8_t> out;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const std::size_t begin = starts[k];
        // A unit ends where the next start code begins, 3 bytes before the next unit. For 00 00 00
        // 01 67 AA 00 00 00 01 68 BB the starts are 4 and 10; the first end is 7, and trimming the
        // zero at 6 leaves 67 AA.
        std::size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : data.size();
        while (end > begin && data[end - 1] == 0) --end;  // the next start code's leading zero
        if (begin >= end) continue;
        // The low five bits hold the unit type: 0x67 gives 7 (SPS), 0x68 gives 8 (PPS).
        const int type = data[begin] & 0x1f;
        if (type != 7 && type != 8) continue;
        // Start codes are rewritten to four bytes, so sets that differ only in start code length
        // compare equal in decode and keep the session.
        out.insert(out.end(), {0, 0, 0, 1});
        out.insert(out.end(), data.begin() + std::ptrdiff_t(begin), data.begin() + std::ptrdiff_t(end));
    }
    return out;
}

RTCVideoDecoderH264::RTCVideoDecoderH264(std::shared_ptr<H264HardwareBackend> backend)
    : m_backend(std::move(backend))
{
}

RTCVideoDecoderH264::~RTCVideoDecoderH264()
{
    release();
}

std::string RTCVideoDecoderH264::implementationName() const
{
    return m_backend ? m_backend->decoderName() : std::string("hardware H.264");
}

bool RTCVideoDecoderH264::configure(int)
{
    return true;
}

int RTCVideoDecoderH264::registerDecodeCompleteCallback(webrtc::DecodedImageCallback* callback)
{
    std::lock_guard lock(m_callbackMutex);
    m_callback = callback;
    return webrtc::codec_result::kOk;
}

int RTCVideoDecoderH264::p_returnCodeAdapter(int code)
{
    const std::uint32_t before = m_frameEncodedFailedTimes.fetch_add(1);
    ZUV_RTC_LOG(Error, "input error code:" << code << ", failed times:" << before);
    return code;
}

int RTCVideoDecoderH264::decode(const webrtc::EncodedImage& image, bool)
{
    if (m_frameEncodedFailedTimes > kFailureLimit) return webrtc::codec_result::kFallbackSoftware;
    // The exchange clears the status, so one asynchronous failure is reported by one decode. The
    // picture passed with that call is not decoded.
    if (const int last = m_lastStatus.exchange(0); last != 0) {
        ZUV_RTC_LOG(Warning, "Last frame decode failed.");
        return p_returnCodeAdapter(webrtc::codec_result::kError);
    }
    auto parameterSets = h264ParameterSets(image.data);
    if (!parameterSets.empty() && parameterSets != m_parameterSets) {
        // Stored before the session exists: if creation fails, the same sets do not try again, and
        // each later decode counts a failure until the limit is passed.
        m_parameterSets = std::move(parameterSets);
        m_session.reset();
        if (m_backend)
            m_session = m_backend->createDecoderSession(
                m_parameterSets, [this](int status, const media::VideoFrame& frame) {
                    decompressionOutput(status, frame, m_pendingRtpTimestamp);
                });
        if (!m_session) {
            ZUV_RTC_LOG(Error, "Failed to create decompression session: no session");
            return p_returnCodeAdapter(webrtc::codec_result::kError);
        }
    }
    if (m_parameterSets.empty()) {
        ZUV_RTC_LOG(Warning, "Missing video format. Frame with sps/pps required.");
        return p_returnCodeAdapter(webrtc::codec_result::kError);
    }
    if (!m_session) return p_returnCodeAdapter(webrtc::codec_result::kError);
    m_pendingRtpTimestamp = image.rtpTimestamp;
    const int status = m_session->decode(image);
    if (status != 0) {
        ZUV_RTC_LOG(Error, "Failed to decode frame with code: " << status);
        return p_returnCodeAdapter(webrtc::codec_result::kError);
    }
    return webrtc::codec_result::kOk;
}

void RTCVideoDecoderH264::decompressionOutput(int status, const media::VideoFrame& frame,
                                              std::uint32_t rtpTimestamp)
{
    if (status != 0) {
        m_lastStatus = status;
        ++m_frameEncodedFailedTimes;
        ZUV_RTC_LOG(Error, "Failed to decode frame. Status: " << status);
        return;
    }
    m_frameEncodedFailedTimes = 0;
    media::VideoFrame out = frame;
    out.rotation = 0;
    out.rtpTimestamp = rtpTimestamp;
    // Held during onDecoded, so replacing the callback waits for a running delivery; the callback
    // must not register another from inside it.
    std::lock_guard lock(m_callbackMutex);
    if (m_callback) m_callback->onDecoded(out, -1);
}

int RTCVideoDecoderH264::release()
{
    m_session.reset();
    // With the sets forgotten, the next decode needs SPS and PPS again, and even identical ones
    // build a new session. The failure count is kept.
    m_parameterSets.clear();
    return webrtc::codec_result::kOk;
}

}  // namespace zuv::rtc
