#pragma once

#include "WebRtcTypes.h"
#include "platform/media/MediaSink.h"

#include <memory>
#include <string>

namespace zuv::webrtc {

class AudioSource;
class VideoSource;

// A track: local tracks carry a source the application feeds; remote tracks carry
// the frames our decoders produce. Any thread; sinks are called on the frame's thread.
class MediaStreamTrack {
public:
    virtual ~MediaStreamTrack() = default;
    virtual MediaKind kind() const = 0;
    virtual std::string id() const = 0;
    virtual bool enabled() const = 0;
    // A disabled local track sends silence / black; a disabled remote track delivers nothing.
    virtual bool setEnabled(bool enable) = 0;
    virtual TrackState state() const = 0;
    virtual bool remote() const = 0;
};

class AudioTrack : public MediaStreamTrack {
public:
    MediaKind kind() const override { return MediaKind::Audio; }
    virtual void addSink(media::AudioSinkInterface* sink) = 0;
    virtual void removeSink(media::AudioSinkInterface* sink) = 0;
    // The source of a local track; null for a remote one.
    virtual std::shared_ptr<AudioSource> source() const = 0;
};

class VideoTrack : public MediaStreamTrack {
public:
    enum class ContentHint { None, Fluid, Detailed, Text };
    MediaKind kind() const override { return MediaKind::Video; }
    virtual void addOrUpdateSink(media::VideoSinkInterface* sink, const media::VideoSinkWants& wants) = 0;
    virtual void removeSink(media::VideoSinkInterface* sink) = 0;
    virtual std::shared_ptr<VideoSource> source() const = 0;
    virtual ContentHint contentHint() const = 0;
    virtual void setContentHint(ContentHint hint) = 0;
};

}  // namespace zuv::webrtc
