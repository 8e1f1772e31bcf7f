/*
 * Decides which encoder or decoder is built for a format, out of a platform factory and an
 * internal software one. The two combined factories list the formats of both sides and, when a
 * codec is asked for, choose between a fallback pair, the platform codec alone and the internal
 * codec alone. Encoders are matched through isSameVideoFormat, decoders by codec name. The default
 * platform factories hand their shared hardware back end to the H.264 codecs they make and pass
 * VP8 on to a builtin factory. The preferred encoder codec is the one piece of state that changes
 * after construction, and it has its own mutex.
 */
#include "ZRTCVideoCodecFactory.h"

#include <strings.h>

#include <algorithm>

#include "RTCVideoDecoderH264.h"
#include "RTCVideoEncoderH264.h"
#include "VideoCodecFallback.h"

namespace zuv::rtc {

namespace {

bool isH264(const webrtc::SdpVideoFormat& f)
{
    return strcasecmp(f.name.c_str(), "H264") == 0;
}

// An absent parameter counts as mode 0, the H.264 payload default, so a format without it equals
// one that says "0" but not the platform's formats, which say "1".
std::string packetizationMode(const webrtc::SdpVideoFormat& f)
{
    auto it = f.parameters.find("packetization-mode");
    return it == f.parameters.end() ? "0" : it->second;
}

std::vector<webrtc::SdpVideoFormat> platformFormats()
{
    const std::map<std::string, std::string> common = {{"level-asymmetry-allowed", "1"},
                                                       {"packetization-mode", "1"}};
    auto h264 = [&](const char* id) {
        auto p = common;
        p["profile-level-id"] = id;
        return webrtc::SdpVideoFormat{"H264", p};
    };
    // supportedFormats hands out this order; the encoder factory may then move its preferred codec
    // to the front.
    return {h264("640c1f"), h264("42e01f"), {"VP8", {}}};
}

bool supports(const std::vector<webrtc::SdpVideoFormat>& formats, const webrtc::SdpVideoFormat& format)
{
    for (const auto& f : formats)
        if (isSameVideoFormat(f, format)) return true;
    return false;
}

// Decoders of a codec decode every profile of it.
bool supportsCodec(const std::vector<webrtc::SdpVideoFormat>& formats, const webrtc::SdpVideoFormat& format)
{
    for (const auto& f : formats)
        if (strcasecmp(f.name.c_str(), format.name.c_str()) == 0) return true;
    return false;
}

// The internal formats, then the platform's not already among them.
template <class Factory>
std::vector<webrtc::SdpVideoFormat> combinedFormats(const Factory& platform, const Factory& internal)
{
    // The internal list goes first and is kept as it is. Where both sides have a format, the
    // internal entry with its own parameters is the one listed, so the H.264 level shown is the
    // internal side's.
    auto out = internal.supportedFormats();
    for (const auto& f : platform.supportedFormats())
        if (!supports(out, f)) out.push_back(f);
    return out;
}

class CombinedEncoderFactory final : public webrtc::VideoEncoderFactory {
public:
    CombinedEncoderFactory(std::unique_ptr<webrtc::VideoEncoderFactory> platform,
                           std::unique_ptr<webrtc::VideoEncoderFactory> internal)
        : m_platform(std::move(platform)), m_internal(std::move(internal))
    {
    }
    std::vector<webrtc::SdpVideoFormat> supportedFormats() const override
    {
        return combinedFormats(*m_platform, *m_internal);
    }
    std::unique_ptr<webrtc::VideoEncoder> createVideoEncoder(const webrtc::SdpVideoFormat& format) override
    {
        const bool platform = supports(m_platform->supportedFormats(), format);
        const bool internal = supports(m_internal->supportedFormats(), format);
        // H.264 gets the fallback pair even when the internal list lacks this profile; another
        // codec needs to be in both lists. High profile in packetization mode 1 therefore takes
        // this branch, while the same profile in mode 0 matches no default platform entry and goes
        // to the internal factory at the end. Mind the argument order: the fallback encoder takes
        // software first and hardware second, the reverse of this class's constructor.
        if (platform && (internal || isH264(format)))
            return std::make_unique<SoftwareFallbackEncoder>(m_internal->createVideoEncoder(format),
                                                             m_platform->createVideoEncoder(format));
        if (platform) return m_platform->createVideoEncoder(format);
        // The software factory has the last word on formats outside both lists (another
        // H.264 profile, say): it makes what it can code.
        return m_internal->createVideoEncoder(format);
    }

private:
    std::unique_ptr<webrtc::VideoEncoderFactory> m_platform, m_internal;
};

class CombinedDecoderFactory final : public webrtc::VideoDecoderFactory {
public:
    CombinedDecoderFactory(std::unique_ptr<webrtc::VideoDecoderFactory> platform,
                           std::unique_ptr<webrtc::VideoDecoderFactory> internal)
        : m_platform(std::move(platform)), m_internal(std::move(internal))
    {
    }
    std::vector<webrtc::SdpVideoFormat> supportedFormats() const override
    {
        return combinedFormats(*m_platform, *m_internal);
    }
    std::unique_ptr<webrtc::VideoDecoder> createVideoDecoder(const webrtc::SdpVideoFormat& format) override
    {
        // Matching is by name alone, so an H.264 format with a profile or packetization mode
        // outside the platform list still gets the pair. The encoder side is stricter, since it
        // must produce exactly the profile asked for.
        const bool platform = supportsCodec(m_platform->supportedFormats(), format);
        if (platform && supportsCodec(m_internal->supportedFormats(), format))
            return std::make_unique<SoftwareFallbackDecoder>(m_internal->createVideoDecoder(format),
                                                             m_platform->createVideoDecoder(format));
        if (platform) return m_platform->createVideoDecoder(format);
        return m_internal->createVideoDecoder(format);
    }

private:
    std::unique_ptr<webrtc::VideoDecoderFactory> m_platform, m_internal;
};

}  // namespace

bool isSameVideoFormat(const webrtc::SdpVideoFormat& a, const webrtc::SdpVideoFormat& b)
{
    if (strcasecmp(a.name.c_str(), b.name.c_str()) != 0) return false;
    if (!isH264(a)) return true;
    // The level is not compared, so two formats that differ just in level are the same. A profile
    // that cannot be parsed on either side gives false, even when both strings are identical.
    auto pa = parseSdpH264ProfileLevelId(a.parameters), pb = parseSdpH264ProfileLevelId(b.parameters);
    return pa && pb && pa->profile == pb->profile && packetizationMode(a) == packetizationMode(b);
}

ZRTCDefaultVideoEncoderFactory::ZRTCDefaultVideoEncoderFactory(std::shared_ptr<H264HardwareBackend> backend)
    : m_backend(std::move(backend)), m_builtin(webrtc::createBuiltinVideoEncoderFactory())
{
}

std::vector<webrtc::SdpVideoFormat> ZRTCDefaultVideoEncoderFactory::supportedFormats() const
{
    auto formats = platformFormats();
    const auto preferred = preferredCodec();
    if (!preferred) return formats;
    // The lookup uses the format's own equality, not isSameVideoFormat. A preferred codec that is
    // not found leaves the list in its default order.
    const auto it = std::find(formats.begin(), formats.end(), *preferred);
    // Moves the match to the front and keeps the others in order: with VP8 preferred, 640c1f,
    // 42e01f, VP8 becomes VP8, 640c1f, 42e01f.
    if (it != formats.end()) std::rotate(formats.begin(), it, it + 1);
    return formats;
}

std::optional<webrtc::SdpVideoFormat> ZRTCDefaultVideoEncoderFactory::preferredCodec() const
{
    std::lock_guard lock(m_preferredMutex);
    return m_preferred;
}

// Affects lists asked for from now on; those already returned are copies. An empty optional
// restores the default order.
void ZRTCDefaultVideoEncoderFactory::setPreferredCodec(std::optional<webrtc::SdpVideoFormat> codec)
{
    std::lock_guard lock(m_preferredMutex);
    m_preferred = std::move(codec);
}

// Any H.264 profile is accepted here without a look at supportedFormats, and the format is passed
// on to the encoder. Formats other than H.264 and VP8 give null.
std::unique_ptr<webrtc::VideoEncoder> ZRTCDefaultVideoEncoderFactory::createVideoEncoder(
    const webrtc::SdpVideoFormat& format)
{
    if (isH264(format)) return std::make_unique<RTCVideoEncoderH264>(format, m_backend);
    if (format.name == "VP8") return m_builtin->createVideoEncoder(format);
    return nullptr;
}

ZRTCDefaultVideoDecoderFactory::ZRTCDefaultVideoDecoderFactory(std::shared_ptr<H264HardwareBackend> backend)
    : m_backend(std::move(backend)), m_builtin(webrtc::createBuiltinVideoDecoderFactory())
{
}

std::vector<webrtc::SdpVideoFormat> ZRTCDefaultVideoDecoderFactory::supportedFormats() const
{
    return platformFormats();
}

std::unique_ptr<webrtc::VideoDecoder> ZRTCDefaultVideoDecoderFactory::createVideoDecoder(
    const webrtc::SdpVideoFormat& format)
{
    if (isH264(format)) return std::make_unique<RTCVideoDecoderH264>(m_backend);
    if (format.name == "VP8") return m_builtin->createVideoDecoder(format);
    return nullptr;
}

std::shared_ptr<webrtc::VideoEncoderFactory> makeCombinedVideoEncoderFactory(
    std::unique_ptr<webrtc::VideoEncoderFactory> platform,
    std::unique_ptr<webrtc::VideoEncoderFactory> internal)
{
    return std::make_shared<CombinedEncoderFactory>(std::move(platform), std::move(internal));
}

std::shared_ptr<webrtc::VideoDecoderFactory> makeCombinedVideoDecoderFactory(
    std::unique_ptr<webrtc::VideoDecoderFactory> platform,
    std::unique_ptr<webrtc::VideoDecoderFactory> internal)
{
    return std::make_shared<CombinedDecoderFactory>(std::move(platform), std::move(internal));
}

std::shared_ptr<webrtc::VideoEncoderFactory> makeZuvVideoEncoderFactory()
{
    // Both parameters have the same type, so swapped arguments would still compile, and the
    // software codecs would then take the hardware place in the fallback pairs.
    return makeCombinedVideoEncoderFactory(std::make_unique<ZRTCDefaultVideoEncoderFactory>(),
                                           webrtc::createBuiltinVideoEncoderFactory());
}

std::shared_ptr<webrtc::VideoDecoderFactory> makeZuvVideoDecoderFactory()
{
    return makeCombinedVideoDecoderFactory(std::make_unique<ZRTCDefaultVideoDecoderFactory>(),
                                           webrtc::createBuiltinVideoDecoderFactory());
}

}  // namespace zuv::rtc
