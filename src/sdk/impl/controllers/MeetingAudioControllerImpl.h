#pragma once

#include <zuvsdk/EventSinkPool.h>
#include <zuvsdk/IMeetingAudioController.h>

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// User ids currently reported as speaking, in order of arrival. Each id's text lives in a buffer kept
// for the list's life, so an entry pointer a listener holds never dangles after a remove or clear.
class ActiveAudioList : public ZUVSDK::IList<wchar_t*> {
public:
    int count() override;
    wchar_t* item(int index) override;
    virtual void add(const wchar_t* userId);
    virtual void clear();
    virtual void remove(const wchar_t* userId);

private:
    using Buffer = std::array<wchar_t, 256>;
    wchar_t* intern(const std::wstring& id);

    std::mutex m_lock;
    std::vector<wchar_t*> m_entries;
    std::map<std::wstring, std::unique_ptr<Buffer>> m_texts;
};

// Requests run on the caller's thread; notifications on the RTC callback queue.
class MeetingAudioControllerImpl : public ZUVSDK::IMeetingAudioController {
public:
    ZUVSDK::SDKError setEvent(ZUVSDK::IMeetingAudioCtrlEvent* listener) override;
    ZUVSDK::SDKError muteAudio(const wchar_t* userId, bool flag) override;
    ZUVSDK::SDKError unMuteAudio(const wchar_t* userId, bool onHostRequest) override;
    bool canUnMuteBySelf() override;
    ZUVSDK::SDKError muteSpeaker(bool mute) override;
    ZUVSDK::SDKError muteAllAudio(bool allowUnmuteBySelf) override;
    ZUVSDK::SDKError unMuteAllAudio(bool requestUnmute) override;
    ZUVSDK::SDKError muteAllWhenJoined(bool mute) override;
    ZUVSDK::SDKError connectComputerAudio() override;
    ZUVSDK::SDKError disconnectComputerAudio(bool flag) override;

    void notifyUserAudioStatusChanged(const char* userId, bool muted, bool byHost, bool failed);
    void notifyUserAudioActive(const wchar_t* userId, bool active, int volume);
    void notifyHostMuteAllAudio(bool audioMuted, bool allowUnmuteBySelf);
    void clearSpeakerList();
    void notifyAudioEcho();
    void requestLocalAudioEnabled();
    ActiveAudioList& speakers() { return m_speakers; }

private:
    ZUVSDK::EventSinkPool<ZUVSDK::IMeetingAudioCtrlEvent> m_listeners;
    ActiveAudioList m_speakers;
};
