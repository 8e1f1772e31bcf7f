/*
 * Codes a camera's frames to H.264 for the recording whenever this tap holds the stream's id.
 * onFrame decides on each frame whether the tap holds the id and posts the work to a serial queue;
 * Encode runs there, and Output passes the coded pictures to the taps observer. The encoder and
 * its size are used on that queue until the destructor has shut it down.
 */
#include "CameraRecordingTap.h"

#include "Recorder.h"
#include "RecorderVideoTaps.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/webrtc/H264EncoderImpl.h"
#include "platform/webrtc/MediaSource.h"
#include "platform/webrtc/MediaStreamTrack.h"
#include "platform/webrtc/WebRtcLog.h"

namespace zuv::recorder {

namespace {
// The rates a send stream starts a camera at, as the recording would have held them.
constexpr int kStartKbps = 1500;
constexpr int kMaxKbps = 2500;
}  // namespace

class CameraRecordingTap::Output final : public webrtc::EncodedImageCallback {
public:
    explicit Output(CameraRecordingTap& tap) : m_tap(tap) {}
    void onEncodedImage(const webrtc::EncodedImage& image) override
    {
        ++m_tap.m_coded;
        if (m_tap.m_taps) m_tap.m_taps->onTapFrame(m_tap, image);
    }

private:
    CameraRecordingTap& m_tap;
};

// The id is read from track before the move empties it, which relies on m_trackId being declared
// ahead of m_track.
CameraRecordingTap::CameraRecordingTap(std::shared_ptr<webrtc::VideoTrack> track)
    : m_trackId(track ? track->id() : std::string()),
      m_track(std::move(track)),
      m_source(m_track ? m_track->source() : nullptr),
      m_taps(std::dynamic_pointer_cast<RecorderVideoTaps>(webrtc::videoTapObserver())),
      m_output(std::make_unique<Output>(*this)),
      m_queue(std::make_unique<platform::SerialQueue>("recorder.camera"))
{
    if (!m_taps || !m_source) return;
    // Registered before the sink is attached, since Holds answers false for a tap it has no entry
    // for.
    m_taps->AddStandIn(*this);
    m_source->addOrUpdateSink(this, {});
}

CameraRecordingTap::~CameraRecordingTap()
{
    // Detaching the source first stops new posts; the queue then ends before the encoder its jobs
    // use is released.
    if (m_source) m_source->removeSink(this);
    m_queue->shutdown();
    if (m_encoder) m_encoder->release();
    if (m_taps && m_source) m_taps->onTapRemoved(*this);
}

void CameraRecordingTap::onFrame(const media::VideoFrame& frame)
{
    if (!frame.buffer || !m_taps) return;
    // Holds can also re-register the tap or take the id over, so it is asked last, only while
    // recording with the track enabled.
    const bool held = Recorder::GetInstance()->IsRecording() && m_track->enabled() && m_taps->Holds(*this);
    // Taking the id over (or back) starts from a key frame: the pictures before were another
    // encoder's.
    if (held && !m_held.exchange(true)) m_keyWanted = true;
    if (!held) {
        m_held = false;
        return;
    }
    // Keep up with the camera: at most one picture waits behind the one being coded.
    if (m_pending.load() >= 2) return;
    ++m_pending;
    m_queue->post([this, frame] {
        Encode(frame);
        --m_pending;
    });
}

void CameraRecordingTap::Encode(const media::VideoFrame& frame)
{
    if (!m_encoder || frame.width() != m_width || frame.height() != m_height) {
        if (m_encoder) m_encoder->release();
        m_encoder = webrtc::createH264Encoder({"H264", {{"packetization-mode", "1"}}});
        if (!m_encoder) return;
        m_encoder->registerEncodeCompleteCallback(m_output.get());
        webrtc::VideoEncoderSettings settings;
        settings.width = frame.width();
        settings.height = frame.height();
        settings.startBitrateKbps = kStartKbps;
        settings.maxBitrateKbps = kMaxKbps;
        if (m_encoder->initEncode(settings) != webrtc::codec_result::kOk) {
            ZUV_RTC_LOG(Error,
                        "CameraRecordingTap: the encoder refused " << frame.width() << "x" << frame.height());
            m_encoder.reset();
            return;
        }
        // Stored only after a successful start; after a refusal m_encoder is null, so the next
        // frame tries again.
        m_width = frame.width();
        m_height = frame.height();
        m_keyWanted = true;
    }
    // Taking the request clears it, so a failed encode has to set it again or the key frame would
    // be lost.
    const bool key = m_keyWanted.exchange(false);
    if (m_encoder->encode(frame, key) < 0) m_keyWanted = true;
}

}  // namespace zuv::recorder
