#pragma once

#include <zuvsdk/IList.h>
#include <zuvsdk/IParticipantInfo.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One track of a participant. Immutable once made.
class TrackInfo : public ZUVSDK::ITrackInfo {
public:
    TrackInfo(std::wstring trackId, std::wstring deviceId);
    const wchar_t* getTrackId() override;
    const wchar_t* getDeviceId() override;

private:
    const std::wstring m_trackId;
    const std::wstring m_deviceId;
};

// A participant's tracks of one kind, in insertion order; any thread.
// Removed tracks are retired, not freed, so a TrackInfo a reader holds stays valid with the list.
class TrackList : public ZUVSDK::IList<ZUVSDK::ITrackInfo*> {
public:
    int count() override;
    ZUVSDK::ITrackInfo* item(int index) override;
    virtual void add(std::wstring trackId, std::wstring deviceId);
    virtual void remove(std::wstring trackId);
    virtual void clear();

private:
    std::mutex m_lock;
    std::vector<std::unique_ptr<TrackInfo>> m_items;
    std::vector<std::unique_ptr<TrackInfo>> m_retired;
};
