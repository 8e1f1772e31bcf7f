/*
 * Declares a stream that shares ownership of its tracks and keeps audio and video apart, so each
 * list gives out its full track type.
 */
#pragma once

#include "MediaStreamTrack.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zuv::webrtc {

// A labelled set of tracks. Any thread (a mutex guards the track lists).
class MediaStream {
public:
    static std::shared_ptr<MediaStream> create(std::string id);
    explicit MediaStream(std::string id) : m_id(std::move(id)) {}

    const std::string& id() const { return m_id; }
    std::vector<std::shared_ptr<AudioTrack>> audioTracks() const;
    std::vector<std::shared_ptr<VideoTrack>> videoTracks() const;
    std::shared_ptr<MediaStreamTrack> findTrack(const std::string& trackId) const;
    // False for null or a track already held.
    bool addTrack(std::shared_ptr<AudioTrack> track);
    bool addTrack(std::shared_ptr<VideoTrack> track);
    bool removeTrack(const std::shared_ptr<MediaStreamTrack>& track);

private:
    const std::string m_id;
    // Mutable so that the const getters can lock it; m_id is fixed at construction and is read
    // without it.
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<AudioTrack>> m_audio;
    std::vector<std::shared_ptr<VideoTrack>> m_video;
};

}  // namespace zuv::webrtc
