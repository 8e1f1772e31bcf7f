/*
 * Keeps a stream's audio and video tracks in two lists behind one mutex, and passes local frames
 * to the sources' broadcasters. List operations hold the lock while they read or change a list,
 * and the list getters return copies, so callers iterate without it. Sources share no state with
 * the stream: a pushed frame is counted, then broadcast.
 */
#include "MediaSource.h"
#include "MediaStream.h"

#include <algorithm>

namespace zuv::webrtc {

std::shared_ptr<MediaStream> MediaStream::create(std::string id) { return std::make_shared<MediaStream>(std::move(id)); }

std::vector<std::shared_ptr<AudioTrack>> MediaStream::audioTracks() const
{
    std::lock_guard lock(m_mutex);
    return m_audio;
}

std::vector<std::shared_ptr<VideoTrack>> MediaStream::videoTracks() const
{
    std::lock_guard lock(m_mutex);
    return m_video;
}

// Audio is searched first, so an audio track wins over a video track with the same id. id() runs
// under the non-recursive lock and must not call back into this stream.
std::shared_ptr<MediaStreamTrack> MediaStream::findTrack(const std::string& trackId) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& t : m_audio)
        if (t->id() == trackId) return t;
    for (const auto& t : m_video)
        if (t->id() == trackId) return t;
    return nullptr;
}

bool MediaStream::addTrack(std::shared_ptr<AudioTrack> track)
{
    if (!track) return false;
    std::lock_guard lock(m_mutex);
    // Duplicates are judged by pointer, not by id: two tracks sharing an id can both be stored.
    if (std::find(m_audio.begin(), m_audio.end(), track) != m_audio.end()) return false;
    m_audio.push_back(std::move(track));
    return true;
}

bool MediaStream::addTrack(std::shared_ptr<VideoTrack> track)
{
    if (!track) return false;
    std::lock_guard lock(m_mutex);
    if (std::find(m_video.begin(), m_video.end(), track) != m_video.end()) return false;
    m_video.push_back(std::move(track));
    return true;
}

bool MediaStream::removeTrack(const std::shared_ptr<MediaStreamTrack>& track)
{
    std::lock_guard lock(m_mutex);
    // The track may sit in either list, so the summed sizes tell whether one was erased; null
    // matches nothing and gives false.
    const auto before = m_audio.size() + m_video.size();
    m_audio.erase(std::remove_if(m_audio.begin(), m_audio.end(), [&](const auto& t) { return t == track; }),
                  m_audio.end());
    m_video.erase(std::remove_if(m_video.begin(), m_video.end(), [&](const auto& t) { return t == track; }),
                  m_video.end());
    return m_audio.size() + m_video.size() != before;
}

std::shared_ptr<AudioSource> AudioSource::create() { return std::make_shared<AudioSource>(); }

void AudioSource::pushFrame(const media::AudioFrame& frame)
{
    ++m_frames;
    m_broadcaster.onAudioFrame(frame);
}

std::shared_ptr<VideoSource> VideoSource::create(bool screencast) { return std::make_shared<VideoSource>(screencast); }

void VideoSource::pushFrame(const media::VideoFrame& frame)
{
    ++m_frames;
    m_broadcaster.onFrame(frame);
}

}  // namespace zuv::webrtc
