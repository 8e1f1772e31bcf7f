#include "OpenH264Encoder.h"

#include "internal/CodecOutput.h"

#include <wels/codec_api.h>
#include <wels/codec_app_def.h>

#include <cstring>

namespace zuv::webrtc {

OpenH264Encoder::OpenH264Encoder() = default;
OpenH264Encoder::~OpenH264Encoder() { release(); }

int OpenH264Encoder::initEncode(const VideoEncoderSettings& settings)
{
    // OpenH264 codes nothing below 16 pixels, and only even sizes.
    if (settings.width < kMinSide || settings.height < kMinSide || settings.maxFramerate <= 0)
        return codec_result::kErrParameter;
    release();
    if (WelsCreateSVCEncoder(&m_encoder) != 0 || !m_encoder) return codec_result::kError;
    int traceLevel = WELS_LOG_ERROR;
    m_encoder->SetOption(ENCODER_OPTION_TRACE_LEVEL, &traceLevel);
    m_settings = settings;
    // An odd size loses its last column or row: the picture is cropped, not scaled.
    m_settings.width &= ~1;
    m_settings.height &= ~1;
    m_targetBitrateBps = settings.startBitrateKbps * 1000;

    SEncParamExt param;
    std::memset(&param, 0, sizeof(param));
    m_encoder->GetDefaultParams(&param);
    param.iUsageType = settings.screencast ? SCREEN_CONTENT_REAL_TIME : CAMERA_VIDEO_REAL_TIME;
    param.iPicWidth = m_settings.width;
    param.iPicHeight = m_settings.height;
    param.iTargetBitrate = m_targetBitrateBps;
    // No ceiling and no frame skipping: every frame is coded, the rate control holds the
    // bitrate by the quantiser (skipping cost a fifth of the frames at 720p).
    param.iMaxBitrate = UNSPECIFIED_BIT_RATE;
    param.iRCMode = RC_BITRATE_MODE;
    param.fMaxFrameRate = static_cast<float>(settings.maxFramerate);
    param.bEnableFrameSkip = false;
    param.uiIntraPeriod = static_cast<unsigned>(settings.keyFrameIntervalFrames);
    param.eSpsPpsIdStrategy = CONSTANT_ID;
    param.bPrefixNalAddingCtrl = false;
    param.bEnableDenoise = false;
    param.bEnableBackgroundDetection = true;
    param.bEnableAdaptiveQuant = true;
    // A camera does not cut: scene detection cost 7 % of the coding per frame, and each
    // cut it found was a key frame the rate control had to pay back. Shared screens do cut.
    param.bEnableSceneChangeDetect = settings.screencast;
    param.bEnableLongTermReference = false;
    param.iSpatialLayerNum = 1;
    param.iTemporalLayerNum = 1;
    // One thread up to 720p: threads cost a third more CPU per frame, and one codes a
    // 720p frame in a few milliseconds. Larger pictures get a second thread.
    const bool large = static_cast<long>(m_settings.width) * m_settings.height > 1280L * 720;
    param.iMultipleThreadIdc = static_cast<unsigned short>(large && settings.numberOfCores > 1 ? 2 : 1);
    param.iEntropyCodingModeFlag = 0;  // CAVLC: baseline
    param.iComplexityMode = LOW_COMPLEXITY;
    auto& layer = param.sSpatialLayers[0];
    layer.iVideoWidth = m_settings.width;
    layer.iVideoHeight = m_settings.height;
    layer.fFrameRate = static_cast<float>(settings.maxFramerate);
    layer.iSpatialBitrate = m_targetBitrateBps;
    layer.iMaxSpatialBitrate = UNSPECIFIED_BIT_RATE;
    layer.uiProfileIdc = PRO_BASELINE;
    layer.uiLevelIdc = LEVEL_3_1;
    // One slice per thread; the payloader splits NAL units larger than a packet into
    // fragmentation units (packetization mode 1). Size-limited slices cost a third more.
    if (param.iMultipleThreadIdc > 1) {
        layer.sSliceArgument.uiSliceMode = SM_FIXEDSLCNUM_SLICE;
        layer.sSliceArgument.uiSliceNum = param.iMultipleThreadIdc;
    } else {
        layer.sSliceArgument.uiSliceMode = SM_SINGLE_SLICE;
    }
    if (m_encoder->InitializeExt(&param) != 0) {
        release();
        return codec_result::kError;
    }
    int format = videoFormatI420;
    m_encoder->SetOption(ENCODER_OPTION_DATAFORMAT, &format);
    return codec_result::kOk;
}

int OpenH264Encoder::registerEncodeCompleteCallback(EncodedImageCallback* callback)
{
    m_callback = callback;
    return codec_result::kOk;
}

void OpenH264Encoder::setRates(int targetBitrateBps, double framerateFps)
{
    if (!m_encoder || targetBitrateBps <= 0) return;
    m_targetBitrateBps = targetBitrateBps;
    SBitrateInfo info;
    std::memset(&info, 0, sizeof(info));
    info.iLayer = SPATIAL_LAYER_ALL;
    info.iBitrate = targetBitrateBps;
    m_encoder->SetOption(ENCODER_OPTION_BITRATE, &info);
    if (framerateFps > 0) {
        float fps = static_cast<float>(framerateFps);
        m_encoder->SetOption(ENCODER_OPTION_FRAME_RATE, &fps);
    }
}

int OpenH264Encoder::encode(const media::VideoFrame& frame, bool requestKeyFrame)
{
    if (!m_encoder) return codec_result::kUninitialized;
    if (!frame.buffer) return codec_result::kErrParameter;
    // A picture one pixel larger than the coded size is cropped; any other size is scaled.
    std::shared_ptr<const media::I420Buffer> buffer = frame.buffer;
    if ((buffer->width() & ~1) != m_settings.width || (buffer->height() & ~1) != m_settings.height)
        buffer = buffer->scaled(m_settings.width, m_settings.height);
    if (!buffer) return codec_result::kErrParameter;
    if (requestKeyFrame) m_encoder->ForceIntraFrame(true);

    SSourcePicture picture;
    std::memset(&picture, 0, sizeof(picture));
    picture.iPicWidth = m_settings.width;
    picture.iPicHeight = m_settings.height;
    picture.iColorFormat = videoFormatI420;
    picture.uiTimeStamp = frame.timestampUs / 1000;
    picture.iStride[0] = buffer->strideY();
    picture.iStride[1] = buffer->strideU();
    picture.iStride[2] = buffer->strideV();
    picture.pData[0] = const_cast<std::uint8_t*>(buffer->dataY());
    picture.pData[1] = const_cast<std::uint8_t*>(buffer->dataU());
    picture.pData[2] = const_cast<std::uint8_t*>(buffer->dataV());

    SFrameBSInfo info;
    std::memset(&info, 0, sizeof(info));
    if (m_encoder->EncodeFrame(&picture, &info) != cmResultSuccess) return codec_result::kError;
    if (info.eFrameType == videoFrameTypeSkip || info.eFrameType == videoFrameTypeInvalid)
        return codec_result::kNoOutput;

    EncodedImage encoded;
    for (int l = 0; l < info.iLayerNum; ++l) {
        const SLayerBSInfo& layer = info.sLayerInfo[l];
        int size = 0;
        for (int n = 0; n < layer.iNalCount; ++n) size += layer.pNalLengthInByte[n];
        encoded.data.insert(encoded.data.end(), layer.pBsBuf, layer.pBsBuf + size);
    }
    if (encoded.data.empty()) return codec_result::kNoOutput;
    encoded.frameType = info.eFrameType == videoFrameTypeIDR ? VideoFrameType::Key : VideoFrameType::Delta;
    internal::deliverEncoded(encoded, m_settings.width, m_settings.height, frame, m_callback);
    return codec_result::kOk;
}

int OpenH264Encoder::release()
{
    if (m_encoder) {
        m_encoder->Uninitialize();
        WelsDestroySVCEncoder(m_encoder);
        m_encoder = nullptr;
    }
    return codec_result::kOk;
}

}  // namespace zuv::webrtc
