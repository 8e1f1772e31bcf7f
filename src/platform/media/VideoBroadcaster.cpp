/*
 * Passes each video or audio frame to the registered sinks, one after another, on the calling
 * thread. Within a broadcaster, registration, queries and delivery share a recursive mutex, so a
 * sink may change the list from its own callback while other threads wait for delivery to end.
 * Sinks are raw pointers that are not owned, so each must be removed before it is destroyed.
 */
#include "VideoBroadcaster.h"

#include <algorithm>

namespace zuv::media {

void VideoBroadcaster::addOrUpdateSink(VideoSinkInterface* sink, const VideoSinkWants& wants)
{
    if (!sink) return;
    std::lock_guard lock(m_mutex);
    // Adding a known sink only replaces its wants, so it keeps its place and gets each frame once.
    for (auto& entry : m_sinks) {
        if (entry.sink == sink) {
            entry.wants = wants;
            return;
        }
    }
    m_sinks.push_back({sink, wants});
}

void VideoBroadcaster::removeSink(VideoSinkInterface* sink)
{
    // Waits for a delivery running on another thread, so the caller must not hold a lock that a
    // sink's callback needs.
    std::lock_guard lock(m_mutex);
    m_sinks.erase(std::remove_if(m_sinks.begin(), m_sinks.end(), [&](const Entry& e) { return e.sink == sink; }),
                  m_sinks.end());
}

bool VideoBroadcaster::hasSinks() const
{
    std::lock_guard lock(m_mutex);
    return !m_sinks.empty();
}

VideoSinkWants VideoBroadcaster::wants() const
{
    std::lock_guard lock(m_mutex);
    VideoSinkWants combined;
    for (const auto& entry : m_sinks) {
        // Zero means no limit and must not win as the smallest. The two limits combine separately:
        // {921600, 0} and {307200, 15} give {307200, 15}.
        if (entry.wants.maxPixelCount > 0 &&
            (combined.maxPixelCount == 0 || entry.wants.maxPixelCount < combined.maxPixelCount))
            combined.maxPixelCount = entry.wants.maxPixelCount;
        if (entry.wants.maxFramerate > 0 &&
            (combined.maxFramerate == 0 || entry.wants.maxFramerate < combined.maxFramerate))
            combined.maxFramerate = entry.wants.maxFramerate;
    }
    return combined;
}

void VideoBroadcaster::onFrame(const VideoFrame& frame)
{
    std::lock_guard lock(m_mutex);
    // Copy: a sink may remove itself, or another sink, from inside its callback; one
    // that is gone by its turn is not called.
    const auto sinks = m_sinks;
    for (const auto& entry : sinks) {
        // A sink added during this delivery is not in the copy and starts with the next frame.
        const bool present = std::any_of(m_sinks.begin(), m_sinks.end(), [&](const Entry& e) { return e.sink == entry.sink; });
        if (present) entry.sink->onFrame(frame);
    }
}

void AudioBroadcaster::addSink(AudioSinkInterface* sink)
{
    if (!sink) return;
    std::lock_guard lock(m_mutex);
    if (std::find(m_sinks.begin(), m_sinks.end(), sink) == m_sinks.end()) m_sinks.push_back(sink);
}

void AudioBroadcaster::removeSink(AudioSinkInterface* sink)
{
    std::lock_guard lock(m_mutex);
    m_sinks.erase(std::remove(m_sinks.begin(), m_sinks.end(), sink), m_sinks.end());
}

bool AudioBroadcaster::hasSinks() const
{
    std::lock_guard lock(m_mutex);
    return !m_sinks.empty();
}

void AudioBroadcaster::onAudioFrame(const AudioFrame& frame)
{
    std::lock_guard lock(m_mutex);
    // Callbacks may change m_sinks and invalidate its iterators, so the loop walks a copy and
    // looks each sink up again before calling it.
    const auto sinks = m_sinks;
    for (auto* sink : sinks)
        if (std::find(m_sinks.begin(), m_sinks.end(), sink) != m_sinks.end()) sink->onAudioFrame(frame);
}

}  // namespace zuv::media
