#pragma once

#include "platform/media/MediaSink.h"
#include "platform/media/VideoBroadcaster.h"

#include <atomic>
#include <memory>

namespace zuv::webrtc {

// Where local media enters the layer: the audio engine pushes 10 ms PCM frames,
// capturers push I420 frames. pushFrame may be called from any one thread at a time;
// every sender that carries a track of this source receives the frame.
class AudioSource {
public:
    static std::shared_ptr<AudioSource> create();
    void pushFrame(const media::AudioFrame& frame);
    void addSink(media::AudioSinkInterface* sink) { m_broadcaster.addSink(sink); }
    void removeSink(media::AudioSinkInterface* sink) { m_broadcaster.removeSink(sink); }
    std::uint64_t framesPushed() const { return m_frames.load(); }

private:
    media::AudioBroadcaster m_broadcaster;
    std::atomic<std::uint64_t> m_frames{0};
};

class VideoSource {
public:
    static std::shared_ptr<VideoSource> create(bool screencast = false);
    explicit VideoSource(bool screencast) : m_screencast(screencast) {}
    void pushFrame(const media::VideoFrame& frame);
    void addOrUpdateSink(media::VideoSinkInterface* sink, const media::VideoSinkWants& wants)
    {
        m_broadcaster.addOrUpdateSink(sink, wants);
    }
    void removeSink(media::VideoSinkInterface* sink) { m_broadcaster.removeSink(sink); }
    media::VideoSinkWants wants() const { return m_broadcaster.wants(); }
    bool isScreencast() const { return m_screencast; }
    std::uint64_t framesPushed() const { return m_frames.load(); }

private:
    bool m_screencast;
    media::VideoBroadcaster m_broadcaster;
    std::atomic<std::uint64_t> m_frames{0};
};

}  // namespace zuv::webrtc
