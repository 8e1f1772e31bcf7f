#pragma once

#include "platform/webrtc/MediaSource.h"
#include "platform/webrtc/MediaStreamTrack.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace zuv::webrtc::internal {

// Track implementations; any thread (atomics and the broadcasters' locks).
class LocalAudioTrack final : public AudioTrack {
public:
    LocalAudioTrack(std::string id, std::shared_ptr<AudioSource> source)
        : m_id(std::move(id)), m_source(std::move(source)) {}
    std::string id() const override { return m_id; }
    bool enabled() const override { return m_enabled; }
    bool setEnabled(bool enable) override { return m_enabled.exchange(enable) != enable; }
    TrackState state() const override { return m_state; }
    bool remote() const override { return false; }
    void addSink(media::AudioSinkInterface* sink) override { m_source->addSink(sink); }
    void removeSink(media::AudioSinkInterface* sink) override { m_source->removeSink(sink); }
    std::shared_ptr<AudioSource> source() const override { return m_source; }
    void end() { m_state = TrackState::Ended; }

private:
    const std::string m_id;
    std::shared_ptr<AudioSource> m_source;
    std::atomic<bool> m_enabled{true};
    std::atomic<TrackState> m_state{TrackState::Live};
};

class LocalVideoTrack final : public VideoTrack {
public:
    LocalVideoTrack(std::string id, std::shared_ptr<VideoSource> source)
        : m_id(std::move(id)), m_source(std::move(source)) {}
    std::string id() const override { return m_id; }
    bool enabled() const override { return m_enabled; }
    bool setEnabled(bool enable) override { return m_enabled.exchange(enable) != enable; }
    TrackState state() const override { return m_state; }
    bool remote() const override { return false; }
    void addOrUpdateSink(media::VideoSinkInterface* sink, const media::VideoSinkWants& wants) override
    {
        m_source->addOrUpdateSink(sink, wants);
    }
    void removeSink(media::VideoSinkInterface* sink) override { m_source->removeSink(sink); }
    std::shared_ptr<VideoSource> source() const override { return m_source; }
    ContentHint contentHint() const override { return m_hint; }
    void setContentHint(ContentHint hint) override { m_hint = hint; }

private:
    const std::string m_id;
    std::shared_ptr<VideoSource> m_source;
    std::atomic<bool> m_enabled{true};
    std::atomic<TrackState> m_state{TrackState::Live};
    std::atomic<ContentHint> m_hint{ContentHint::None};
};

// Remote tracks carry what our decoders produce; deliver() runs on the receive thread.
class RemoteAudioTrack final : public AudioTrack {
public:
    explicit RemoteAudioTrack(std::string id) : m_id(std::move(id)) {}
    std::string id() const override;
    void setId(std::string id);
    bool enabled() const override { return m_enabled; }
    bool setEnabled(bool enable) override { return m_enabled.exchange(enable) != enable; }
    TrackState state() const override { return m_state; }
    bool remote() const override { return true; }
    void addSink(media::AudioSinkInterface* sink) override { m_broadcaster.addSink(sink); }
    void removeSink(media::AudioSinkInterface* sink) override { m_broadcaster.removeSink(sink); }
    std::shared_ptr<AudioSource> source() const override { return nullptr; }
    void deliver(const media::AudioFrame& frame)
    {
        if (m_enabled && m_state == TrackState::Live) m_broadcaster.onAudioFrame(frame);
    }
    void setState(TrackState state) { m_state = state; }

private:
    mutable std::mutex m_mutex;
    std::string m_id;
    media::AudioBroadcaster m_broadcaster;
    std::atomic<bool> m_enabled{true};
    std::atomic<TrackState> m_state{TrackState::Live};
};

class RemoteVideoTrack final : public VideoTrack {
public:
    explicit RemoteVideoTrack(std::string id) : m_id(std::move(id)) {}
    std::string id() const override;
    void setId(std::string id);
    bool enabled() const override { return m_enabled; }
    bool setEnabled(bool enable) override { return m_enabled.exchange(enable) != enable; }
    TrackState state() const override { return m_state; }
    bool remote() const override { return true; }
    void addOrUpdateSink(media::VideoSinkInterface* sink, const media::VideoSinkWants& wants) override
    {
        m_broadcaster.addOrUpdateSink(sink, wants);
    }
    void removeSink(media::VideoSinkInterface* sink) override { m_broadcaster.removeSink(sink); }
    std::shared_ptr<VideoSource> source() const override { return nullptr; }
    ContentHint contentHint() const override { return ContentHint::None; }
    void setContentHint(ContentHint) override {}
    void deliver(const media::VideoFrame& frame)
    {
        if (m_enabled && m_state == TrackState::Live) m_broadcaster.onFrame(frame);
    }
    void setState(TrackState state) { m_state = state; }

private:
    mutable std::mutex m_mutex;
    std::string m_id;
    media::VideoBroadcaster m_broadcaster;
    std::atomic<bool> m_enabled{true};
    std::atomic<TrackState> m_state{TrackState::Live};
};

}  // namespace zuv::webrtc::internal
