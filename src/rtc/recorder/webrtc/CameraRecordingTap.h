#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/media/MediaSink.h"
#include "platform/webrtc/VideoRecordingTap.h"

namespace zuv::platform {
class SerialQueue;
}
namespace zuv::webrtc {
class VideoEncoder;
class VideoSource;
class VideoTrack;
}  // namespace zuv::webrtc

namespace zuv::recorder {

class RecorderVideoTaps;

// The local recording's own view of a camera: while no send stream carries the camera's track
// (its publication failed, was given up, or is being made again) the recording still holds what
// the camera sees, coded here. It codes nothing while a send stream is recorded in its place or
// no recording runs. Made and deleted with the local stream it serves; the taps observer that
// is installed at its making is the one it records through.
class CameraRecordingTap final : public webrtc::VideoStreamTap, public media::VideoSinkInterface {
public:
    explicit CameraRecordingTap(std::shared_ptr<webrtc::VideoTrack> track);
    ~CameraRecordingTap() override;
    CameraRecordingTap(const CameraRecordingTap&) = delete;
    CameraRecordingTap& operator=(const CameraRecordingTap&) = delete;

    Direction direction() const override { return Direction::Send; }
    std::string trackId() const override { return m_trackId; }
    std::string codecName() const override { return "H264"; }
    void requestKeyFrame() override { m_keyWanted = true; }

    void onFrame(const media::VideoFrame& frame) override;
    // Pictures coded since it was made, and whether one is still on its way (tests).
    int framesCoded() const { return m_coded.load(); }
    bool coding() const { return m_pending.load() > 0; }

private:
    class Output;
    void Encode(const media::VideoFrame& frame);  // m_queue

    const std::string m_trackId;
    std::shared_ptr<webrtc::VideoTrack> m_track;
    std::shared_ptr<webrtc::VideoSource> m_source;
    std::shared_ptr<RecorderVideoTaps> m_taps;
    std::unique_ptr<Output> m_output;
    std::unique_ptr<webrtc::VideoEncoder> m_encoder;  // m_queue
    int m_width = 0, m_height = 0;                    // m_queue
    std::atomic<bool> m_keyWanted{true};
    std::atomic<bool> m_held{false};
    std::atomic<int> m_pending{0};
    std::atomic<int> m_coded{0};
    std::unique_ptr<platform::SerialQueue> m_queue;  // last: stops before what it uses goes
};

}  // namespace zuv::recorder
