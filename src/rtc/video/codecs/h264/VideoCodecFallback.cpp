/*
 * Wraps a hardware and a software codec behind one encoder or decoder and moves the stream to
 * software when the hardware cannot go on. Calls go to the codec selected by m_useSoftware, and
 * nothing here switches it back to hardware. Settings, rates and core count are remembered as they
 * arrive, so fallBack can prepare the software codec in the middle of a stream. The picture that
 * triggered the switch is then passed to software in the same call.
 */
#include "VideoCodecFallback.h"

#include "platform/webrtc/WebRtcLog.h"

namespace zuv::rtc {

using namespace webrtc::codec_result;

SoftwareFallbackEncoder::SoftwareFallbackEncoder(std::unique_ptr<webrtc::VideoEncoder> software,
                                                 std::unique_ptr<webrtc::VideoEncoder> hardware)
    : m_software(std::move(software)), m_hardware(std::move(hardware))
{
    // From here on, m_useSoftware being false implies that m_hardware exists; the other methods
    // rely on this when they use it without a null check.
    if (!m_hardware) m_useSoftware = true;
}

bool SoftwareFallbackEncoder::fallBack()
{
    ZUV_RTC_LOG(Warning, "Encoder falling back to software encoding.");
    if (!m_software) return false;
    // The software encoder is made ready before the hardware is released and the flag is set. If
    // its set-up fails, the hardware stays selected, and a later fall-back answer tries again.
    m_software->registerEncodeCompleteCallback(m_callback);
    if (m_software->initEncode(m_settings) != kOk) {
        ZUV_RTC_LOG(Error, "Failed to initialize software-encoder fallback.");
        return false;
    }
    // initEncode applied the start rate; this brings software to the last rate requested while
    // hardware was coding. A stored rate of 0 or less is skipped.
    if (m_bitrateBps > 0) m_software->setRates(m_bitrateBps, m_framerate);
    if (m_hardware) m_hardware->release();
    m_useSoftware = true;
    return true;
}

int SoftwareFallbackEncoder::initEncode(const webrtc::VideoEncoderSettings& settings)
{
    m_settings = settings;
    m_initialised = true;
    // A set-up starts at its own rate: a fallback after it must not go back to an older one.
    m_bitrateBps = settings.startBitrateKbps * 1000;
    m_framerate = settings.maxFramerate;
    if (!m_useSoftware && m_hardware->initEncode(settings) == kOk) return kOk;
    if (m_useSoftware) {
        if (!m_software) return kError;
        m_software->registerEncodeCompleteCallback(m_callback);
        return m_software->initEncode(settings);
    }
    // Reached when the hardware refused the settings. fallBack uses the copies stored above, so a
    // start rate of 500 kbps is applied as 500000.
    return fallBack() ? kOk : kError;
}

int SoftwareFallbackEncoder::registerEncodeCompleteCallback(webrtc::EncodedImageCallback* callback)
{
    m_callback = callback;
    if (m_hardware) m_hardware->registerEncodeCompleteCallback(callback);
    if (m_software) m_software->registerEncodeCompleteCallback(callback);
    return kOk;
}

int SoftwareFallbackEncoder::encode(const media::VideoFrame& frame, bool requestKeyFrame)
{
    if (m_useSoftware) return m_software ? m_software->encode(frame, requestKeyFrame) : kUninitialized;
    const int result = m_hardware->encode(frame, requestKeyFrame);
    if (result != kFallbackSoftware) return result;
    // The software encoder's first picture is a key frame anyway.
    return fallBack() ? m_software->encode(frame, true) : result;
}

void SoftwareFallbackEncoder::setRates(int targetBitrateBps, double framerateFps)
{
    m_bitrateBps = targetBitrateBps;
    m_framerate = framerateFps;
    if (m_useSoftware) {
        if (m_software) m_software->setRates(targetBitrateBps, framerateFps);
    } else {
        m_hardware->setRates(targetBitrateBps, framerateFps);
    }
}

int SoftwareFallbackEncoder::release()
{
    m_initialised = false;
    // After a switch the hardware needs no release here, since fallBack has already done it.
    if (m_useSoftware) return m_software ? m_software->release() : kOk;
    return m_hardware->release();
}

std::string SoftwareFallbackEncoder::implementationName() const
{
    if (m_useSoftware) return m_software ? m_software->implementationName() : std::string();
    return m_hardware->implementationName();
}

int SoftwareFallbackEncoder::layerCount() const
{
    if (m_useSoftware) return m_software ? m_software->layerCount() : 1;
    return m_hardware->layerCount();
}

SoftwareFallbackDecoder::SoftwareFallbackDecoder(std::unique_ptr<webrtc::VideoDecoder> software,
                                                 std::unique_ptr<webrtc::VideoDecoder> hardware)
    : m_software(std::move(software)), m_hardware(std::move(hardware))
{
    if (!m_hardware) m_useSoftware = true;
}

bool SoftwareFallbackDecoder::fallBack()
{
    ZUV_RTC_LOG(Warning, "Decoder falling back to software decoding.");
    if (!m_software || !m_software->configure(m_cores)) {
        ZUV_RTC_LOG(Error, "Failed to initialize software-decoder fallback.");
        return false;
    }
    // The wrapper registers itself, not the user's callback, so onDecoded sees each picture first
    // and a callback changed later needs no new registration with the codec.
    m_software->registerDecodeCompleteCallback(this);
    if (m_hardware) m_hardware->release();
    m_useSoftware = true;
    return true;
}

bool SoftwareFallbackDecoder::configure(int numberOfCores)
{
    m_cores = numberOfCores;
    if (!m_useSoftware && m_hardware->configure(numberOfCores)) {
        m_hardware->registerDecodeCompleteCallback(this);
        return true;
    }
    if (m_useSoftware) {
        if (!m_software || !m_software->configure(numberOfCores)) return false;
        m_software->registerDecodeCompleteCallback(this);
        return true;
    }
    return fallBack();
}

int SoftwareFallbackDecoder::registerDecodeCompleteCallback(webrtc::DecodedImageCallback* callback)
{
    m_callback = callback;
    return kOk;
}

int SoftwareFallbackDecoder::decode(const webrtc::EncodedImage& image, bool missingFrames)
{
    if (m_useSoftware) return m_software ? m_software->decode(image, missingFrames) : kUninitialized;
    const int result = m_hardware->decode(image, missingFrames);
    // Besides the explicit fall-back code, an error on a key frame switches at once while the
    // hardware has yet to deliver a picture. A session that cannot be created thus moves the
    // stream on its first key frame instead of after ten failures. Once a picture has come out,
    // plain errors go back to the caller.
    const bool switchNow =
        result == kFallbackSoftware ||
        (result == kError && image.frameType == webrtc::VideoFrameType::Key && !m_hardwareDecoded);
    if (!switchNow) return result;
    return fallBack() ? m_software->decode(image, missingFrames) : result;
}

void SoftwareFallbackDecoder::onDecoded(const media::VideoFrame& frame, int qp)
{
    // Software pictures must not set this, as it records that the hardware has worked at least
    // once.
    if (!m_useSoftware) m_hardwareDecoded = true;
    if (m_callback) m_callback->onDecoded(frame, qp);
}

int SoftwareFallbackDecoder::release()
{
    if (m_useSoftware) return m_software ? m_software->release() : kOk;
    return m_hardware->release();
}

std::string SoftwareFallbackDecoder::implementationName() const
{
    if (m_useSoftware) return m_software ? m_software->implementationName() : std::string();
    return m_hardware->implementationName();
}

}  // namespace zuv::rtc
