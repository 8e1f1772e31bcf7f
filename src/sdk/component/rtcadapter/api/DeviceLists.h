/*
 * Keeps cameras, microphones and speakers as records behind the SDK's device interfaces. The
 * filling side calls add() on a concrete list, which copies the texts into a new record; readers
 * then walk the list with count() and item(). Item pointers, and the text pointers got from them,
 * are borrowed and end with clear() or with the list. Nothing here locks, so filling and reading
 * must not overlap across threads.
 */
#pragma once

// Device lists the RTC adapter fills and the setting contexts hand across the SDK interface.
// A list owns its item records.

#include <zuvsdk/IAudioSettingContext.h>
#include <zuvsdk/IList.h>
#include <zuvsdk/IVideoSettingContext.h>

#include <memory>
#include <string>
#include <vector>

namespace ZUVSDK {

class CameraInfo final : public ICameraInfo {
public:
    // A std::wstring cannot be built from a null pointer, so a null id or name becomes empty text
    // and the getters never return null.
    CameraInfo(const wchar_t* id, const wchar_t* name, bool selected)
        : m_id(id ? id : L""), m_name(name ? name : L""), m_selected(selected) {}
    const wchar_t* getDeviceId() override { return m_id.c_str(); }
    const wchar_t* getDeviceName() override { return m_name.c_str(); }
    bool isSelected() override { return m_selected; }

private:
    std::wstring m_id;
    std::wstring m_name;
    bool m_selected;
};

// Microphone and speaker records share their fields.
template <typename Iface>
class AudioDeviceInfo final : public Iface {
public:
    AudioDeviceInfo(const wchar_t* id, const wchar_t* name, const wchar_t* info, bool selected)
        : m_id(id ? id : L""), m_name(name ? name : L""), m_info(info ? info : L""), m_selected(selected) {}
    const wchar_t* getDeviceId() override { return m_id.c_str(); }
    const wchar_t* getDeviceName() override { return m_name.c_str(); }
    const wchar_t* getDeviceInfo() override { return m_info.c_str(); }
    bool isSelected() override { return m_selected; }

private:
    std::wstring m_id;
    std::wstring m_name;
    std::wstring m_info;
    bool m_selected;
};

using MicInfo = AudioDeviceInfo<IMicInfo>;
using SpeakerInfo = AudioDeviceInfo<ISpeakerInfo>;

// Each record has its own heap block, so growth of the vector moves only the owning pointers: an
// item(0) taken before a later add() still points to the same record. Owning the concrete Record
// also means destruction does not depend on a virtual destructor in Iface.
template <typename Iface, typename Record>
class DeviceList : public IList<Iface*> {
public:
    ~DeviceList() override = default;
    int count() override { return static_cast<int>(m_items.size()); }
    Iface* item(int index) override
    {
        // Compared unsigned: a negative index is out of range too.
        if (static_cast<size_t>(static_cast<unsigned>(index)) >= m_items.size())
            return nullptr;
        return m_items[static_cast<size_t>(index)].get();
    }

protected:
    std::vector<std::unique_ptr<Record>> m_items;
};

class CameraList final : public DeviceList<ICameraInfo, CameraInfo> {
public:
    // Appends without looking for duplicates: two calls with one id on an empty list give items 0
    // and 1. The selected flags of earlier records stay as they were.
    virtual void add(const wchar_t* deviceId, const wchar_t* deviceName, bool selected)
    {
        m_items.push_back(std::make_unique<CameraInfo>(deviceId, deviceName, selected));
    }
    virtual void clear() { m_items.clear(); }
};

class MicList final : public DeviceList<IMicInfo, MicInfo> {
public:
    virtual void add(const wchar_t* deviceId, const wchar_t* deviceName, const wchar_t* deviceInfo, bool selected)
    {
        m_items.push_back(std::make_unique<MicInfo>(deviceId, deviceName, deviceInfo, selected));
    }
    virtual void clear() { m_items.clear(); }
};

class SpeakerList final : public DeviceList<ISpeakerInfo, SpeakerInfo> {
public:
    virtual void add(const wchar_t* deviceId, const wchar_t* deviceName, const wchar_t* deviceInfo, bool selected)
    {
        m_items.push_back(std::make_unique<SpeakerInfo>(deviceId, deviceName, deviceInfo, selected));
    }
    virtual void clear() { m_items.clear(); }
};

}  // namespace ZUVSDK
