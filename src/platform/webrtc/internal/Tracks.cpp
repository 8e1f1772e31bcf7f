/*
 * Returns and replaces a remote track's id under the track's mutex; id() hands out a copy, so a
 * later setId() leaves the caller's string alone.
 */
#include "Tracks.h"

namespace zuv::webrtc::internal {

std::string RemoteAudioTrack::id() const
{
    std::lock_guard lock(m_mutex);
    return m_id;
}

void RemoteAudioTrack::setId(std::string id)
{
    std::lock_guard lock(m_mutex);
    m_id = std::move(id);
}

std::string RemoteVideoTrack::id() const
{
    std::lock_guard lock(m_mutex);
    return m_id;
}

void RemoteVideoTrack::setId(std::string id)
{
    std::lock_guard lock(m_mutex);
    m_id = std::move(id);
}

}  // namespace zuv::webrtc::internal
