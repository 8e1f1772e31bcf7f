#include "TrackList.h"

#include <algorithm>

TrackInfo::TrackInfo(std::wstring trackId, std::wstring deviceId)
    : m_trackId(std::move(trackId)), m_deviceId(std::move(deviceId))
{
}

const wchar_t* TrackInfo::getTrackId() { return m_trackId.c_str(); }
const wchar_t* TrackInfo::getDeviceId() { return m_deviceId.c_str(); }

int TrackList::count()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_items.size());
}

ZUVSDK::ITrackInfo* TrackList::item(int index)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (static_cast<uint64_t>(static_cast<int64_t>(index)) >= m_items.size())
        return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

void TrackList::add(std::wstring trackId, std::wstring deviceId)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (const auto& track : m_items) {
        if (track->getTrackId() == trackId)
            return;
    }
    m_items.push_back(std::make_unique<TrackInfo>(std::move(trackId), std::move(deviceId)));
}

void TrackList::remove(std::wstring trackId)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto it = m_items.begin(); it != m_items.end();) {
        if ((*it)->getTrackId() == trackId) {
            m_retired.push_back(std::move(*it));
            it = m_items.erase(it);
        } else {
            ++it;
        }
    }
}

void TrackList::clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& track : m_items)
        m_retired.push_back(std::move(track));
    m_items.clear();
}
