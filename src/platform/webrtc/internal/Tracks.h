/*
 * Gives local and remote media tracks one shared base for id, enabled flag and state, and routes
 * their sinks to where the frames come from. A local track registers sinks with its source, so
 * frames do not pass through the track. A remote track has no source: the receive side calls
 * deliver(), which passes frames to the track's own broadcaster. Here only that path consults the
 * enabled flag and the state.
 */
#pragma once

#include "platform/webrtc/MediaSource.h"
#include "platform/webrtc/MediaStreamTrack.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace zuv::webrtc::internal {

// What every track of ours keeps: its id (a remote track takes the id the remote
// description names, so it can change), whether it is enabled, and its state.
// Any thread (atomics and a lock for the id).
template <typename Interface, bool kRemote>
class TrackBase : public Interface {
public:
    explicit TrackBase(std::string id) : m_id(std::move(id)) {}
    std::string id() const override
    {
        // The copy to return is made while the lock is held, so a setId() on another thread cannot
        // change the string halfway.
        std::lock_guard lock(m_idMutex);
        return m_id;
    }
    void setId(std::string id)
    {
        std::lock_guard lock(m_idMutex);
        m_id = std::move(id);
    }
    bool enabled() const override { return m_enabled; }
    // True only when the value changed: a new track starts enabled, so setEnabled(true) gives
    // false and setEnabled(false) then gives true. The exchange reads and writes in one step, so
    // two threads cannot both claim the same change.
    bool setEnabled(bool enable) override { return m_enabled.exchange(enable) != enable; }
    TrackState state() const override { return m_state; }
    void setState(TrackState state) { m_state = state; }
    bool remote() const override { return kRemote; }

protected:
    // Two separate atomic reads, not one snapshot: a frame already past this check still goes out
    // when another thread disables the track.
    bool delivers() const { return m_enabled && m_state == TrackState::Live; }

private:
    mutable std::mutex m_idMutex;
    std::string m_id;
    std::atomic<bool> m_enabled{true};
    std::atomic<TrackState> m_state{TrackState::Live};
};

class LocalAudioTrack final : public TrackBase<AudioTrack, false> {
public:
    // The source must not be null, since the sink methods call through it unchecked.
    LocalAudioTrack(std::string id, std::shared_ptr<AudioSource> source)
        : TrackBase(std::move(id)), m_source(std::move(source)) {}
    void addSink(media::AudioSinkInterface* sink) override { m_source->addSink(sink); }
    void removeSink(media::AudioSinkInterface* sink) override { m_source->removeSink(sink); }
    std::shared_ptr<AudioSource> source() const override { return m_source; }

private:
    // Shared ownership: the source lives at least as long as any track that uses it.
    std::shared_ptr<AudioSource> m_source;
};

class LocalVideoTrack final : public TrackBase<VideoTrack, false> {
public:
    LocalVideoTrack(std::string id, std::shared_ptr<VideoSource> source)
        : TrackBase(std::move(id)), m_source(std::move(source)) {}
    void addOrUpdateSink(media::VideoSinkInterface* sink, const media::VideoSinkWants& wants) override
    {
        m_source->addOrUpdateSink(sink, wants);
    }
    void removeSink(media::VideoSinkInterface* sink) override { m_source->removeSink(sink); }
    std::shared_ptr<VideoSource> source() const override { return m_source; }
    ContentHint contentHint() const override { return m_hint; }
    void setContentHint(ContentHint hint) override { m_hint = hint; }

private:
    std::shared_ptr<VideoSource> m_source;
    std::atomic<ContentHint> m_hint{ContentHint::None};
};

// Remote tracks carry what our decoders produce; deliver() runs on the receive thread.
class RemoteAudioTrack final : public TrackBase<AudioTrack, true> {
public:
    using TrackBase::TrackBase;
    void addSink(media::AudioSinkInterface* sink) override { m_broadcaster.addSink(sink); }
    void removeSink(media::AudioSinkInterface* sink) override { m_broadcaster.removeSink(sink); }
    // Null marks a track without a local source, so callers must test the result before using it.
    std::shared_ptr<AudioSource> source() const override { return nullptr; }
    void deliver(const media::AudioFrame& frame)
    {
        // Frames that arrive while the track is disabled or no longer live are dropped, not
        // queued; sinks stay registered and get frames again once both conditions hold.
        if (delivers()) m_broadcaster.onAudioFrame(frame);
    }

private:
    media::AudioBroadcaster m_broadcaster;
};

class RemoteVideoTrack final : public TrackBase<VideoTrack, true> {
public:
    using TrackBase::TrackBase;
    void addOrUpdateSink(media::VideoSinkInterface* sink, const media::VideoSinkWants& wants) override
    {
        m_broadcaster.addOrUpdateSink(sink, wants);
    }
    void removeSink(media::VideoSinkInterface* sink) override { m_broadcaster.removeSink(sink); }
    std::shared_ptr<VideoSource> source() const override { return nullptr; }
    ContentHint contentHint() const override { return ContentHint::None; }
    // Ignored, so contentHint() stays None whatever the caller sets.
    void setContentHint(ContentHint) override {}
    void deliver(const media::VideoFrame& frame)
    {
        if (delivers()) m_broadcaster.onFrame(frame);
    }

private:
    media::VideoBroadcaster m_broadcaster;
};

}  // namespace zuv::webrtc::internal
