/*
 * Keeps the streams that can be asked for a key frame in the order they were added, searched by
 * handle for removal and by stream id for a request. Duplicates are accepted, and the earliest one
 * answers until it is removed.
 */
#include "RecorderObserverList.h"

#include "platform/webrtc/WebRtcLog.h"

#include <algorithm>

namespace zuv::recorder {

int RecorderObserverList::AddObserver(RecorderObserver observer)
{
    if (!observer.handle) {
        ZUV_RTC_LOG(Error, "AddObserver: handle is null");
        return -1;
    }
    ZUV_RTC_LOG(Info, "AddObserver: type " << observer.type << ", stream id " << observer.stream_id);
    m_entries.push_back(std::move(observer));
    return 0;
}

bool RecorderObserverList::RemoveObserver(const void* handle, RecorderObserver* removed)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e.handle == handle; });
    if (it == m_entries.end()) return false;
    // Copied before the erase invalidates the iterator; on a miss the caller's object stays
    // untouched.
    if (removed) *removed = *it;
    m_entries.erase(it);
    return true;
}

void RecorderObserverList::AskForKeyFrame(const std::string& stream_id) const
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e.stream_id == stream_id; });
    if (it == m_entries.end() || !it->request_key_frame) return;
    if (it->type == 0 && it->task_queue) {
        it->task_queue->post(it->request_key_frame);
    } else {
        it->request_key_frame();
    }
}

}  // namespace zuv::recorder
