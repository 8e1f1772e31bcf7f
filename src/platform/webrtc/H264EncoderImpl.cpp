/*
 * Encodes I420 frames to H.264 with OpenH264, using one encoder instance per simulcast stream.
 * initEncode() checks the settings, builds the layers from largest to smallest and applies the
 * start rates; setRates() later splits the total bitrate among them and pauses layers that get
 * nothing. encode() fits the frame to the top layer, scales it down step by step and sends each
 * layer's output to the callback, which has to be registered first. Streams are listed lowest
 * first but layers largest first, so `simulcastIdx` links the two orders.
 */
#include "H264EncoderImpl.h"

#include "H264DecoderImpl.h"
#include "Metrics.h"
#include "WebRtcLog.h"
#include "internal/CodecOutput.h"

#include <libyuv/scale.h>
#include <wels/codec_api.h>
#include <wels/codec_app_def.h>
#include <wels/codec_ver.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace zuv::webrtc {

namespace {

constexpr const char* kEventHistogram = "WebRTC.Video.H264EncoderImpl.Event";
constexpr int kEventBoundary = 16;
constexpr int kMinSide = 16;  // OpenH264 codes nothing smaller

std::string profileLevelId(const char* prefix, int level)
{
    char text[8];
    // Two hex digits of level follow the prefix: "42e0" with level 31 gives "42e01f". That is six
    // characters and the terminator, which fits the eight bytes.
    std::snprintf(text, sizeof(text), "%s%02x", prefix, level);
    return text;
}

}  // namespace

std::vector<SdpVideoFormat> supportedH264Formats()
{
    std::vector<SdpVideoFormat> out;
    // Three profiles times two modes give six formats, with mode 1 ahead of mode 0 for each
    // profile.
    for (const char* prefix : {"4200", "42e0", "4d00"})
        for (const char* mode : {"1", "0"})
            out.push_back({"H264",
                           {{"profile-level-id", profileLevelId(prefix, 31)},
                            {"level-asymmetry-allowed", "1"},
                            {"packetization-mode", mode}}});
    return out;
}

bool h264EncoderSupportsScalabilityMode(const std::string& mode)
{
    return mode == "L1T2" || mode == "L1T3";
}

std::unique_ptr<VideoEncoder> createH264Encoder(const SdpVideoFormat& format)
{
    // The name is compared without regard to case, so "h264" is accepted here too.
    if (strcasecmp(format.name.c_str(), "H264") != 0) return nullptr;
    ZUV_RTC_LOG(Info, "Creating H264EncoderImpl.");
    return std::make_unique<H264EncoderImpl>(format);
}

std::unique_ptr<VideoDecoder> createH264Decoder()
{
    ZUV_RTC_LOG(Info, "Creating H264DecoderImpl.");
    return std::make_unique<H264DecoderImpl>();
}

H264EncoderImpl::H264EncoderImpl(const SdpVideoFormat& format)
{
    auto it = format.parameters.find("packetization-mode");
    // A format without the key counts as mode 0, which selects size-limited slices in
    // initEncode().
    m_nonInterleaved = it != format.parameters.end() && it->second == "1";
    m_layers.reserve(kMaxLayers);
}

H264EncoderImpl::~H264EncoderImpl() { release(); }

void H264EncoderImpl::reportInit()
{
    if (m_initReported) return;
    metrics::addEnumeration(kEventHistogram, kEventInit, kEventBoundary);
    m_initReported = true;
}

void H264EncoderImpl::reportError()
{
    if (m_errorReported) return;
    metrics::addEnumeration(kEventHistogram, kEventError, kEventBoundary);
    m_errorReported = true;
}

// Only the step from paused to sending asks for a key frame, so repeated setRates() calls on a
// running layer do not force one each time. Pausing leaves a pending request in place until the
// layer sends again.
void H264EncoderImpl::setSending(Layer& layer, bool sending)
{
    if (sending && !layer.sending) layer.keyFrameRequest = true;
    layer.sending = sending;
}

int H264EncoderImpl::initEncode(const VideoEncoderSettings& settings)
{
    // The meeting codes every frame: the quantiser holds the bitrate (skipping cost a fifth
    // of the frames at 720p). An odd size loses its last column or row.
    if ((settings.width > 0 && settings.width < kMinSide) || (settings.height > 0 && settings.height < kMinSide)) {
        reportInit();
        reportError();
        return codec_result::kErrParameter;
    }
    CodecSettings codec;
    // Clearing the lowest bit rounds down to even, as 4:2:0 chroma needs: 1281 becomes 1280 and
    // 720 stays. Zero or negative sizes pass the check above and are refused by the other
    // overload.
    codec.width = settings.width & ~1;
    codec.height = settings.height & ~1;
    codec.maxFramerate = settings.maxFramerate;
    codec.startBitrateKbps = settings.startBitrateKbps;
    codec.maxBitrateKbps = 0;  // the sender holds the ceiling itself
    codec.mode = settings.screencast ? CodecMode::Screensharing : CodecMode::RealtimeVideo;
    codec.frameDroppingOn = false;
    codec.keyFrameInterval = settings.keyFrameIntervalFrames;
    codec.numberOfCores = settings.numberOfCores;
    return initEncode(codec);
}

int H264EncoderImpl::initEncode(const CodecSettings& settings)
{
    reportInit();
    // Bad settings are refused before release(), so a running encoder survives them. A bad
    // simulcast layout is found only after release() and leaves no layers.
    if (!settings.h264 || settings.maxFramerate <= 0 || settings.width < 1 || settings.height < 1) {
        reportError();
        return codec_result::kErrParameter;
    }
    if (const int released = release(); released != codec_result::kOk) {
        reportError();
        return released;
    }
    std::vector<SimulcastStream> streams = settings.simulcastStreams;
    // Without listed streams the codec's own size becomes the only stream, so the code below
    // handles one case. Its target is the maximum bitrate if one is set, otherwise the start
    // bitrate.
    if (streams.empty()) {
        SimulcastStream only;
        only.width = settings.width;
        only.height = settings.height;
        only.maxBitrateKbps = settings.maxBitrateKbps;
        only.targetBitrateKbps = settings.maxBitrateKbps > 0 ? settings.maxBitrateKbps : settings.startBitrateKbps;
        only.numberOfTemporalLayers = settings.numberOfTemporalLayers;
        streams.push_back(only);
    }
    const int n = static_cast<int>(streams.size());
    if (n > 1) {
        // Lowest first, one aspect ratio, each larger than the one below, the top one at the
        // codec's size, every stream with the same temporal layering.
        bool valid = n <= kMaxLayers && streams.back().width == settings.width &&
                     streams.back().height == settings.height;
        // Cross-multiplying compares aspect ratios without rounding: 640x360 below 1280x720 gives
        // 640 * 720 = 460800 and 360 * 1280 = 460800, so it passes.
        for (int i = 0; valid && i < n; ++i) {
            const auto& s = streams[i];
            valid = s.width >= kMinSide && s.height >= kMinSide &&
                    static_cast<long>(s.width) * settings.height == static_cast<long>(s.height) * settings.width &&
                    s.numberOfTemporalLayers == streams[0].numberOfTemporalLayers &&
                    (i == 0 || (s.width > streams[i - 1].width && s.height > streams[i - 1].height));
        }
        if (!valid) return codec_result::kErrSimulcastParametersNotSupported;
    }
    m_settings = settings;
    // The completed list is stored, including a stream made up above, because allocate() reads it
    // and `simulcastIdx` indexes its result.
    m_settings.simulcastStreams = streams;
    m_layers.resize(n);

    for (int i = 0; i < n; ++i) {
        // Layers run against the stream order: of three streams, layer 0 takes stream 2 and layer
        // 2 takes stream 0. encode() relies on this, since each layer is scaled from the larger
        // one before it.
        const int idx = n - 1 - i;
        const SimulcastStream& stream = streams[idx];
        Layer& layer = m_layers[i];
        if (WelsCreateSVCEncoder(&layer.encoder) != 0 || !layer.encoder) {
            layer.encoder = nullptr;
            ZUV_RTC_LOG(Error, "Failed to create OpenH264 encoder");
            release();
            reportError();
            return codec_result::kError;
        }
        int traceLevel = WELS_LOG_ERROR;
        layer.encoder->SetOption(ENCODER_OPTION_TRACE_LEVEL, &traceLevel);
        layer.simulcastIdx = idx;
        // Layers start paused. The setRates() call at the end switches on those that get bitrate,
        // and that step requests their first key frame.
        layer.sending = false;
        layer.keyFrameRequest = false;
        layer.width = stream.width;
        layer.height = stream.height;
        layer.maxFrameRate = static_cast<float>(settings.maxFramerate);
        layer.frameDroppingOn = settings.frameDroppingOn;
        layer.keyFrameInterval = settings.keyFrameInterval;
        layer.numTemporalLayers = std::max({1, settings.numberOfTemporalLayers, stream.numberOfTemporalLayers});
        // Lower layers own a picture to be scaled into; the top one reads the input frame
        // directly.
        if (i > 0) layer.scaled = media::I420Buffer::create(layer.width, layer.height);
        layer.maxBps = static_cast<std::uint32_t>(stream.maxBitrateKbps) * 1000;
        layer.targetBps = static_cast<std::uint32_t>(stream.targetBitrateKbps) * 1000;

        SEncParamExt param;
        std::memset(&param, 0, sizeof(param));
        layer.encoder->GetDefaultParams(&param);
        param.iUsageType =
            settings.mode == CodecMode::Screensharing ? SCREEN_CONTENT_REAL_TIME : CAMERA_VIDEO_REAL_TIME;
        param.iPicWidth = layer.width;
        param.iPicHeight = layer.height;
        // OpenH264 refuses a zero rate; the rates applied below replace this one.
        param.iTargetBitrate = std::max(1000, static_cast<int>(layer.targetBps));
        // OpenH264 gets no ceiling of its own; the streams' limits are applied in allocate()
        // before a target reaches the encoder.
        param.iMaxBitrate = UNSPECIFIED_BIT_RATE;
        param.iRCMode = RC_BITRATE_MODE;
        param.fMaxFrameRate = layer.maxFrameRate;
        param.bEnableFrameSkip = layer.frameDroppingOn;
        param.uiIntraPeriod = static_cast<unsigned>(layer.keyFrameInterval);
        param.eSpsPpsIdStrategy = SPS_LISTING;
        param.uiMaxNalSize = 0;
        // One thread: at 720p a frame codes in a few milliseconds, and threads cost a third
        // more CPU per frame.
        param.iMultipleThreadIdc = 1;
        // A camera does not cut: scene detection cost 7 % of the coding per frame, and each
        // cut it found was a key frame the rate control had to pay back. Shared screens do.
        param.bEnableSceneChangeDetect = settings.mode == CodecMode::Screensharing;
        auto& spatial = param.sSpatialLayers[0];
        spatial.iVideoWidth = layer.width;
        spatial.iVideoHeight = layer.height;
        spatial.fFrameRate = param.fMaxFrameRate;
        spatial.iSpatialBitrate = param.iTargetBitrate;
        spatial.iMaxSpatialBitrate = param.iMaxBitrate;
        spatial.uiProfileIdc = PRO_BASELINE;
        param.iTemporalLayerNum = layer.numTemporalLayers;
        // Three temporal layers get two reference frames and two get one. With a single layer
        // OpenH264's default stays.
        if (layer.numTemporalLayers > 1) param.iNumRefFrame = layer.numTemporalLayers - 1;
        {
            const OpenH264Version version = WelsGetCodecVersion();
            ZUV_RTC_LOG(Info, "OpenH264 version is " << version.uMajor << "." << version.uMinor);
        }
        // In mode 1 a large NAL unit can be fragmented over packets, so one slice per picture will
        // do. In mode 0 a NAL unit has to fit one packet, so the slices are limited to the payload
        // size.
        if (m_nonInterleaved) {
            spatial.sSliceArgument.uiSliceMode = SM_FIXEDSLCNUM_SLICE;
            spatial.sSliceArgument.uiSliceNum = 1;
        } else {
            spatial.sSliceArgument.uiSliceMode = SM_SIZELIMITED_SLICE;
            spatial.sSliceArgument.uiSliceNum = 1;
            spatial.sSliceArgument.uiSliceSizeConstraint = static_cast<unsigned>(settings.maxPayloadSize);
            ZUV_RTC_LOG(Info, "Encoder is configured with NALU constraint: " << settings.maxPayloadSize << " bytes");
        }
        if (layer.encoder->InitializeExt(&param) != 0) {
            ZUV_RTC_LOG(Error, "Failed to initialize OpenH264 encoder");
            release();
            reportError();
            return codec_result::kError;
        }
        int format = videoFormatI420;
        layer.encoder->SetOption(ENCODER_OPTION_DATAFORMAT, &format);
        layer.temporalSyncLimit = static_cast<std::uint8_t>(layer.numTemporalLayers);
    }
    // Turns kilobits into bits per second and starts the layers. With a start bitrate of 0 they
    // stay paused until a later setRates() brings a positive rate.
    setRates(settings.startBitrateKbps * 1000, settings.maxFramerate);
    return codec_result::kOk;
}

int H264EncoderImpl::registerEncodeCompleteCallback(EncodedImageCallback* callback)
{
    m_callback = callback;
    return codec_result::kOk;
}

std::vector<int> H264EncoderImpl::allocate(int totalBps) const
{
    // Lowest stream first: each below the top gets its target while the rate lasts (nothing
    // when its minimum cannot be met); the top one takes the rest up to its maximum.
    const auto& streams = m_settings.simulcastStreams;
    std::vector<int> out(streams.size(), 0);
    long left = totalBps;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const long minBps = static_cast<long>(streams[i].minBitrateKbps) * 1000;
        const bool top = i + 1 == streams.size();
        const long want = static_cast<long>(top ? streams[i].maxBitrateKbps : streams[i].targetBitrateKbps) * 1000;
        // Stopping here also leaves the streams above without bitrate. Say the targets are 150 and
        // 500 kbps and the top stream's minimum is 600: a total of 1000 leaves 850, then 350, so
        // the top stream gets 0 and the last 350 kbps stay unused.
        if (left <= 0 || left < minBps) break;
        // A wanted rate of 0 means no limit, so the stream takes all that is left. This is how a
        // single stream without a maximum follows the full target.
        const long given = want > 0 ? std::min(left, want) : left;
        out[i] = static_cast<int>(given);
        left -= given;
    }
    return out;
}

void H264EncoderImpl::setRates(int targetBitrateBps, double framerateFps)
{
    if (m_layers.empty() || !m_layers[0].encoder) {
        ZUV_RTC_LOG(Warning, "SetRates() while uninitialized.");
        return;
    }
    if (framerateFps < 1.0) {
        // The rate still applies: a lowered target must be followed whatever the frame rate.
        ZUV_RTC_LOG(Warning, "Invalid frame rate: " << framerateFps);
        framerateFps = m_settings.maxFramerate;
    }
    // Pausing keeps the encoders and the last frame rate, so the next positive rate resumes at
    // once, beginning with a key frame.
    if (targetBitrateBps <= 0) {
        for (auto& layer : m_layers) setSending(layer, false);
        return;
    }
    // Kept as the fallback for a later invalid frame rate, in whole frames: 29.97 is stored as 29,
    // while the layers get the fraction.
    m_settings.maxFramerate = static_cast<int>(framerateFps);
    const std::vector<int> allocation = allocate(targetBitrateBps);
    for (auto& layer : m_layers) {
        layer.targetBps = static_cast<std::uint32_t>(allocation[layer.simulcastIdx]);
        layer.maxFrameRate = static_cast<float>(framerateFps);
        if (layer.targetBps == 0) {
            setSending(layer, false);
            continue;
        }
        setSending(layer, true);
        SBitrateInfo info;
        std::memset(&info, 0, sizeof(info));
        info.iLayer = SPATIAL_LAYER_ALL;
        info.iBitrate = static_cast<int>(layer.targetBps);
        layer.encoder->SetOption(ENCODER_OPTION_BITRATE, &info);
        layer.encoder->SetOption(ENCODER_OPTION_FRAME_RATE, &layer.maxFrameRate);
    }
}

int H264EncoderImpl::encode(const media::VideoFrame& frame, bool requestKeyFrame)
{
    if (!frame.buffer && !m_layers.empty()) return codec_result::kErrParameter;
    // One entry is enough: it stands for stream 0, and a key request for one sending stream makes
    // every layer that is encoded for this frame produce a key frame.
    const std::vector<VideoFrameType> key{VideoFrameType::Key};
    return encode(frame, requestKeyFrame ? &key : nullptr);
}

int H264EncoderImpl::encode(const media::VideoFrame& frame, const std::vector<VideoFrameType>* frameTypes)
{
    if (m_layers.empty() || !m_layers[0].encoder) {
        reportError();
        return codec_result::kUninitialized;
    }
    if (!m_callback) {
        ZUV_RTC_LOG(Warning, "InitEncode() has been called, but a callback function has not been set with "
                             "RegisterEncodeCompleteCallback()");
        reportError();
        return codec_result::kUninitialized;
    }
    if (!frame.buffer) {
        ZUV_RTC_LOG(Error, "Failed to convert an empty image to I420. Can't encode frame.");
        return codec_result::kEncoderFailure;
    }
    // A picture one pixel larger than the coded size is cropped; any other size is scaled.
    std::shared_ptr<const media::I420Buffer> input = frame.buffer;
    const Layer& top = m_layers[0];
    // With a 1280x720 top layer, a 1281x721 input rounds to the same size and is used as it is;
    // the encoder then reads only 1280x720 of it. The inner test spares an input that matches an
    // odd coded size exactly.
    if ((input->width() & ~1) != top.width || (input->height() & ~1) != top.height) {
        if (input->width() != top.width || input->height() != top.height) input = input->scaled(top.width, top.height);
    }
    if (!input) {
        ZUV_RTC_LOG(Error, "Failed to convert I420 image to I420. Can't encode frame.");
        return codec_result::kEncoderFailure;
    }

    bool sendKey = false;
    for (const auto& layer : m_layers)
        if (layer.keyFrameRequest && layer.sending) sendKey = true;
    if (!sendKey && frameTypes) {
        for (const auto& layer : m_layers) {
            const auto idx = static_cast<std::size_t>(layer.simulcastIdx);
            if (layer.sending && idx < frameTypes->size() && (*frameTypes)[idx] == VideoFrameType::Key) sendKey = true;
        }
    }

    // These point to the source picture of the current layer and move down with the loop, starting
    // at the full input.
    const std::uint8_t* planes[3] = {input->dataY(), input->dataU(), input->dataV()};
    int strides[3] = {input->strideY(), input->strideU(), input->strideV()};
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        Layer& layer = m_layers[i];
        if (i > 0) {
            // Scaled from the layer above, whether it sends or not.
            const Layer& above = m_layers[i - 1];
            libyuv::I420Scale(planes[0], strides[0], planes[1], strides[1], planes[2], strides[2], above.width,
                              above.height, layer.scaled->mutableDataY(), layer.scaled->strideY(),
                              layer.scaled->mutableDataU(), layer.scaled->strideU(), layer.scaled->mutableDataV(),
                              layer.scaled->strideV(), layer.width, layer.height, libyuv::kFilterBox);
            // The next smaller layer is scaled from this picture. That is why the scaling comes
            // before the test for a paused layer: skipping it would leave the layers below with a
            // stale or wrongly sized source.
            planes[0] = layer.scaled->dataY();
            planes[1] = layer.scaled->dataU();
            planes[2] = layer.scaled->dataV();
            strides[0] = layer.scaled->strideY();
            strides[1] = layer.scaled->strideU();
            strides[2] = layer.scaled->strideV();
        }
        SSourcePicture picture;
        std::memset(&picture, 0, sizeof(picture));
        picture.iPicWidth = layer.width;
        picture.iPicHeight = layer.height;
        picture.iColorFormat = videoFormatI420;
        // OpenH264 takes milliseconds, so microseconds are divided down: 33366 becomes 33.
        picture.uiTimeStamp = frame.timestampUs / 1000;
        for (int p = 0; p < 3; ++p) {
            picture.iStride[p] = strides[p];
            picture.pData[p] = const_cast<std::uint8_t*>(planes[p]);
        }
        if (!layer.sending) continue;
        if (frameTypes && i < frameTypes->size() && (*frameTypes)[i] == VideoFrameType::Empty) continue;
        if (sendKey) {
            layer.encoder->ForceIntraFrame(true);
            // Cleared only where the key frame is really forced, so a paused layer keeps its
            // request.
            layer.keyFrameRequest = false;
        }
        SFrameBSInfo info;
        std::memset(&info, 0, sizeof(info));
        const int result = layer.encoder->EncodeFrame(&picture, &info);
        if (result != cmResultSuccess) {
            ZUV_RTC_LOG(Error, "OpenH264 frame encoding failed, EncodeFrame returned " << result << ".");
            reportError();
            // The remaining, smaller layers are not encoded for this frame, while output of the
            // larger ones has already gone to the callback.
            return codec_result::kError;
        }
        std::size_t size = 0;
        for (int l = 0; l < info.iLayerNum; ++l)
            for (int nal = 0; nal < info.sLayerInfo[l].iNalCount; ++nal)
                size += static_cast<std::size_t>(std::max(0, info.sLayerInfo[l].pNalLengthInByte[nal]));
        if (size == 0) continue;  // skipped by the rate control

        EncodedImage encoded;
        encoded.data.reserve(size);
        for (int l = 0; l < info.iLayerNum; ++l) {
            const SLayerBSInfo& bs = info.sLayerInfo[l];
            // The NAL units of a layer lie back to back from `pBsBuf`, so their summed length
            // copies them in one go: lengths of 12, 8 and 3000 copy 3020 bytes.
            std::size_t layerSize = 0;
            for (int nal = 0; nal < bs.iNalCount; ++nal) layerSize += static_cast<std::size_t>(std::max(0, bs.pNalLengthInByte[nal]));
            encoded.data.insert(encoded.data.end(), bs.pBsBuf, bs.pBsBuf + layerSize);
        }
        // Only an IDR picture counts as a key frame, because decoding can start there without
        // earlier pictures; other types are marked delta.
        encoded.frameType = info.eFrameType == videoFrameTypeIDR ? VideoFrameType::Key : VideoFrameType::Delta;
        layer.parser.parse(encoded.data.data(), encoded.data.size());
        encoded.qp = layer.parser.lastSliceQp().value_or(-1);
        encoded.spatialIndex = layer.simulcastIdx;
        if (layer.numTemporalLayers > 1) {
            const int tid = info.sLayerInfo[0].uiTemporalId;
            encoded.temporalIndex = tid;
            // Marks the first picture of a temporal layer that depends on nothing above the base
            // since the last base picture. With three layers the limit is 3 after id 0; ids 2, 1,
            // 2 then give true (limit 2), true (limit 1) and false, until the next id 0 restores
            // 3.
            encoded.baseLayerSync = tid > 0 && tid < layer.temporalSyncLimit;
            if (encoded.baseLayerSync) layer.temporalSyncLimit = static_cast<std::uint8_t>(tid);
            if (tid == 0) layer.temporalSyncLimit = static_cast<std::uint8_t>(layer.numTemporalLayers);
        }
        internal::deliverEncoded(encoded, layer.width, layer.height, frame, m_callback);
    }
    return codec_result::kOk;
}

int H264EncoderImpl::layerUsageType(int layer) const
{
    // Returns -1 for an index out of range, a missing encoder or a failed query; otherwise the
    // value is read back from the encoder itself rather than from the stored settings.
    if (layer < 0 || layer >= layerCount() || !m_layers[layer].encoder) return -1;
    SEncParamExt param;
    std::memset(&param, 0, sizeof(param));
    if (m_layers[layer].encoder->GetOption(ENCODER_OPTION_SVC_ENCODE_PARAM_EXT, &param) != 0) return -1;
    return param.iUsageType;
}

int H264EncoderImpl::release()
{
    // Layers without an encoder are skipped, because a failed initEncode() calls this with some
    // not yet created. Each encoder is uninitialised before it is destroyed. With the list empty,
    // encode() reports kUninitialized, while the callback stays registered for the next
    // initEncode().
    for (auto it = m_layers.rbegin(); it != m_layers.rend(); ++it) {
        if (!it->encoder) continue;
        it->encoder->Uninitialize();
        WelsDestroySVCEncoder(it->encoder);
        it->encoder = nullptr;
    }
    m_layers.clear();
    return codec_result::kOk;
}

}  // namespace zuv::webrtc
