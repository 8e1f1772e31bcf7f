#include "VpxVp8Encoder.h"

#include "internal/CodecOutput.h"

#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <cstring>

namespace zuv::webrtc {

struct VpxVp8Encoder::State {
    vpx_codec_ctx_t codec{};
    vpx_codec_enc_cfg_t config{};
    vpx_image_t image{};
    bool initialised = false;
    VideoEncoderSettings settings;
    std::int64_t pts = 0;
};

VpxVp8Encoder::VpxVp8Encoder() = default;
VpxVp8Encoder::~VpxVp8Encoder() { release(); }

int VpxVp8Encoder::initEncode(const VideoEncoderSettings& settings)
{
    if (settings.width <= 0 || settings.height <= 0 || settings.maxFramerate <= 0)
        return codec_result::kErrParameter;
    release();
    m_state = std::make_unique<State>();
    m_state->settings = settings;
    auto& cfg = m_state->config;
    if (vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &cfg, 0) != VPX_CODEC_OK) return codec_result::kError;
    cfg.g_w = static_cast<unsigned>(settings.width);
    cfg.g_h = static_cast<unsigned>(settings.height);
    cfg.g_timebase = {1, 90000};
    cfg.rc_target_bitrate = static_cast<unsigned>(settings.startBitrateKbps);
    cfg.rc_end_usage = VPX_CBR;
    cfg.g_error_resilient = VPX_ERROR_RESILIENT_DEFAULT;
    cfg.g_lag_in_frames = 0;
    // One thread up to 720p: libvpx's threads wait for each other's rows by spinning, which
    // costs more CPU per frame than it saves time. Above that a second thread keeps the pace.
    const bool large = settings.width * settings.height > 1280 * 720;
    cfg.g_threads = static_cast<unsigned>(large && settings.numberOfCores > 1 ? 2 : 1);
    cfg.kf_mode = VPX_KF_AUTO;
    cfg.kf_max_dist = static_cast<unsigned>(settings.keyFrameIntervalFrames);
    cfg.rc_min_quantizer = 2;
    cfg.rc_max_quantizer = 56;
    cfg.rc_undershoot_pct = 100;
    cfg.rc_overshoot_pct = 15;
    // A buffer little above its optimum: on a lowered target libvpx clamps the level to
    // the buffer size and spends what lies above the optimum (a 1000 ms buffer over a
    // 600 ms optimum overshot a halved target for three seconds).
    cfg.rc_buf_initial_sz = 500;
    cfg.rc_buf_optimal_sz = 500;
    cfg.rc_buf_sz = 600;
    if (vpx_codec_enc_init(&m_state->codec, vpx_codec_vp8_cx(), &cfg, 0) != VPX_CODEC_OK) {
        m_state.reset();
        return codec_result::kError;
    }
    m_state->initialised = true;
    vpx_codec_control(&m_state->codec, VP8E_SET_CPUUSED, -6);
    vpx_codec_control(&m_state->codec, VP8E_SET_NOISE_SENSITIVITY, 0);
    // A macroblock whose prediction is this close codes no residual: a camera's still or
    // slowly moving parts cost a quarter to a third less encoding at the same PSNR and SSIM
    // (1500 lost 0.8 dB on camera-like content; noise-like content is coded the same).
    vpx_codec_control(&m_state->codec, VP8E_SET_STATIC_THRESHOLD, 1000);
    vpx_codec_control(&m_state->codec, VP8E_SET_MAX_INTRA_BITRATE_PCT, 300);
    // A shared screen is text and flat areas that change at once, not a camera's picture. No
    // frame dropping on overshoot (mode 2): the meeting codes every frame.
    vpx_codec_control(&m_state->codec, VP8E_SET_SCREEN_CONTENT_MODE, settings.screencast ? 1u : 0u);
    return codec_result::kOk;
}

int VpxVp8Encoder::registerEncodeCompleteCallback(EncodedImageCallback* callback)
{
    m_callback = callback;
    return codec_result::kOk;
}

void VpxVp8Encoder::setRates(int targetBitrateBps, double framerateFps)
{
    if (!m_state || !m_state->initialised || targetBitrateBps <= 0) return;
    (void)framerateFps;
    m_state->config.rc_target_bitrate = static_cast<unsigned>(targetBitrateBps / 1000);
    vpx_codec_enc_config_set(&m_state->codec, &m_state->config);
}

int VpxVp8Encoder::encode(const media::VideoFrame& frame, bool requestKeyFrame)
{
    if (!m_state || !m_state->initialised) return codec_result::kUninitialized;
    if (!frame.buffer) return codec_result::kErrParameter;
    std::shared_ptr<const media::I420Buffer> buffer = frame.buffer;
    if (buffer->width() != m_state->settings.width || buffer->height() != m_state->settings.height)
        buffer = buffer->scaled(m_state->settings.width, m_state->settings.height);
    if (!buffer) return codec_result::kErrParameter;
    vpx_image_t image;
    vpx_img_wrap(&image, VPX_IMG_FMT_I420, static_cast<unsigned>(buffer->width()),
                 static_cast<unsigned>(buffer->height()), 1, const_cast<std::uint8_t*>(buffer->dataY()));
    image.planes[VPX_PLANE_Y] = const_cast<std::uint8_t*>(buffer->dataY());
    image.planes[VPX_PLANE_U] = const_cast<std::uint8_t*>(buffer->dataU());
    image.planes[VPX_PLANE_V] = const_cast<std::uint8_t*>(buffer->dataV());
    image.stride[VPX_PLANE_Y] = buffer->strideY();
    image.stride[VPX_PLANE_U] = buffer->strideU();
    image.stride[VPX_PLANE_V] = buffer->strideV();
    const vpx_enc_frame_flags_t flags = requestKeyFrame ? VPX_EFLAG_FORCE_KF : 0;
    const unsigned long duration = 90000 / static_cast<unsigned long>(m_state->settings.maxFramerate);
    if (vpx_codec_encode(&m_state->codec, &image, m_state->pts, duration, flags, VPX_DL_REALTIME) != VPX_CODEC_OK)
        return codec_result::kError;
    m_state->pts += static_cast<std::int64_t>(duration);
    vpx_codec_iter_t iter = nullptr;
    const vpx_codec_cx_pkt_t* packet = nullptr;
    EncodedImage encoded;
    while ((packet = vpx_codec_get_cx_data(&m_state->codec, &iter)) != nullptr) {
        if (packet->kind != VPX_CODEC_CX_FRAME_PKT) continue;
        const auto* bytes = static_cast<const std::uint8_t*>(packet->data.frame.buf);
        encoded.data.insert(encoded.data.end(), bytes, bytes + packet->data.frame.sz);
        if (packet->data.frame.flags & VPX_FRAME_IS_KEY) encoded.frameType = VideoFrameType::Key;
    }
    if (encoded.data.empty()) return codec_result::kNoOutput;
    internal::deliverEncoded(encoded, buffer->width(), buffer->height(), frame, m_callback);
    return codec_result::kOk;
}

int VpxVp8Encoder::release()
{
    if (m_state && m_state->initialised) vpx_codec_destroy(&m_state->codec);
    m_state.reset();
    return codec_result::kOk;
}

}  // namespace zuv::webrtc
