#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "CommonTypes.h"
#include "StreamOptions.h"
#include "platform/webrtc/MediaSource.h"
#include "platform/webrtc/MediaStream.h"

namespace zuv::rtc::base {

enum class AudioSourceInfo : std::int32_t { kMic = 1, kScreenCast = 2, kFile = 3, kMixed = 4, kUnknown = 5 };
enum class VideoSourceInfo : std::int32_t {
    kCamera = 1,
    kScreenCast = 2,
    kFile = 3,
    kMixed = 4,
    kWhiteboard = 5,
    kUnknown = 6
};

struct StreamSourceInfo {
    AudioSourceInfo audio = AudioSourceInfo::kUnknown;
    VideoSourceInfo video = VideoSourceInfo::kUnknown;
};

class StreamObserver {
public:
    virtual void OnEnded() {}
    virtual void OnUpdated() {}
    virtual void OnMute(TrackKind) {}
    virtual void OnUnmute(TrackKind) {}
    virtual ~StreamObserver() = default;
};

// The SDK's handle on one media stream and what the conference knows about it. The observer
// list is guarded; triggers call observers with the lock held, so an observer must not add or
// remove observers of the same stream from a callback.
class Stream {
public:
    Stream();
    explicit Stream(std::string id);
    Stream(std::shared_ptr<zuv::webrtc::MediaStream> mediaStream, StreamSourceInfo source);
    virtual ~Stream();

    virtual std::string Id() const { return id_; }
    virtual void DisableAudio() { SetAudioTracksEnabled(false); }
    virtual void DisableVideo() { SetVideoTracksEnabled(false); }
    virtual void EnableAudio() { SetAudioTracksEnabled(true); }
    virtual void EnableVideo() { SetVideoTracksEnabled(true); }
    virtual std::unordered_map<std::string, std::string> Attributes() const { return attributes_; }
    virtual StreamSourceInfo Source() const { return source_; }
    virtual void DetachVideoRenderer();
    virtual void DetachAudioPlayer();
    virtual void SetAttributes(const std::unordered_map<std::string, std::string>& attributes) = 0;

    // A subscription's media comes on the conference's queue while a view may be bound to the
    // stream on the engine's: the held stream is read and changed under media_mutex_.
    zuv::webrtc::MediaStream* MediaStream() const;
    std::shared_ptr<zuv::webrtc::MediaStream> SharedMediaStream() const;
    // Null keeps the held stream.
    void MediaStream(std::shared_ptr<zuv::webrtc::MediaStream> mediaStream);
    void SetAudioTracksEnabled(bool enabled);
    void SetVideoTracksEnabled(bool enabled);

    void AddObserver(StreamObserver& observer);
    void RemoveObserver(StreamObserver& observer);
    void TriggerOnStreamEnded();
    void TriggerOnStreamUpdated();
    void TriggerOnStreamMute(TrackKind kind);
    void TriggerOnStreamUnmute(TrackKind kind);

    void SetAudioMuted(bool muted);
    void SetVideoMuted(bool muted);
    bool AudioMuted() const { return audio_muted_; }
    bool VideoMuted() const { return video_muted_; }
    void set_audio_device_id(const std::string& id);
    void set_video_device_id(const std::string& id);
    std::string audio_device_id() const { return audio_device_id_; }
    std::string video_device_id() const { return video_device_id_; }

protected:
    std::shared_ptr<zuv::webrtc::MediaStream> media_stream_;
    std::unordered_map<std::string, std::string> attributes_;
    std::unique_ptr<zuv::media::VideoSinkInterface> video_sink_;
    std::unique_ptr<zuv::media::AudioSinkInterface> audio_sink_;
    StreamSourceInfo source_;
    bool audio_muted_ = false;
    bool video_muted_ = false;
    std::string id_;
    mutable std::mutex media_mutex_;
    mutable std::mutex observer_mutex_;
    std::vector<StreamObserver*> observers_;
    std::string audio_device_id_ = "0";
    std::string video_device_id_ = "0";
};

struct LocalCameraStreamParameters {
    std::string cameraId;
    int width = 640;
    int height = 480;
    int fps = 30;
    bool videoEnabled = true;
    bool audioEnabled = true;
    bool findByIndex = false;
};

class LocalStream : public Stream {
public:
    LocalStream(std::shared_ptr<zuv::webrtc::MediaStream> mediaStream, StreamSourceInfo source);
    ~LocalStream() override;

    // Null with errorCode 1104 (neither audio nor video) or 1105 (no usable camera).
    static std::shared_ptr<LocalStream> Create(const LocalCameraStreamParameters& parameters, int& errorCode);
    // A stream over a video source of the caller's (screen, file, ...); the source must be given.
    static std::shared_ptr<LocalStream> Create(bool audioEnabled,
                                               std::shared_ptr<zuv::webrtc::VideoSource> videoSource,
                                               int& errorCode);

    void SetAttributes(const std::unordered_map<std::string, std::string>& attributes) override
    {
        attributes_ = attributes;
    }
    void Close();

private:
    LocalStream() = default;
};

class RemoteStream : public Stream {
public:
    RemoteStream(std::string id, std::string origin);
    RemoteStream(std::string id, std::string origin, SubscriptionCapabilities capabilities,
                 PublicationSettings settings);
    // Over a media stream that arrived from a peer; the stream id is the media stream's.
    RemoteStream(std::shared_ptr<zuv::webrtc::MediaStream> mediaStream, std::string origin);

    std::string Origin() const { return origin_; }
    void SetAttributes(const std::unordered_map<std::string, std::string>& attributes) override
    {
        attributes_ = attributes;
    }
    // Copies: a newer description may replace them on the signaling thread meanwhile.
    SubscriptionCapabilities Capabilities() const;
    PublicationSettings Settings() const;
    void SetSource(StreamSourceInfo source) { source_ = source; }
    // A newer description of the same stream: capabilities, settings, mute and media flags.
    void TakeDescriptionFrom(const RemoteStream& newer);
    bool has_audio_ = true;
    bool has_video_ = true;
    bool video_frames_flowing_ = true;
    // Mid of the stream's first media section on a conference session (decimal text).
    std::string transceiver_label;

private:
    std::string origin_;
    mutable std::mutex description_mutex_;
    SubscriptionCapabilities capabilities_;
    PublicationSettings settings_;
};

// "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx" from a random source.
std::string NewUuid();

}  // namespace zuv::rtc::base
