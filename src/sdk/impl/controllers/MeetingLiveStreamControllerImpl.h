/*
 * Declares a live stream controller that takes requests through the IMeetingLiveStreamController
 * interface and has notify methods for reports coming back. A starting flag and a status value are
 * atomics because the two sides run on different threads.
 */
#pragma once

#include <zuvsdk/EventSinkPool.h>
#include <zuvsdk/IMeetingLiveStreamController.h>

#include <atomic>

// Requests on the caller's thread; live reports on the RTC callback queue.
class MeetingLiveStreamControllerImpl : public ZUVSDK::IMeetingLiveStreamController {
public:
    ZUVSDK::SDKError setEvent(ZUVSDK::IMeetingLiveStreamCtrlEvent* listener) override;
    bool canStartLiveStream() override;
    ZUVSDK::SDKError startLiveStream(ZUVSDK::IMeetingLiveStreamInfo* info) override;
    ZUVSDK::SDKError stopLiveStream() override;
    ZUVSDK::LiveStatus getCurrentLiveStatus() override;
    ZUVSDK::SDKError enableLiveLink(bool enable) override;
    ZUVSDK::SDKError replyAppliedLinkUser(bool agree, const char* uid, const char* userId, const char* accountType,
                                          const char* userName, unsigned long long bid) override;
    ZUVSDK::SDKError playBackgroundMusic(const wchar_t* path) override;
    ZUVSDK::SDKError stopPlayBackgroundMusic() override;

    void resetData();
    void notifyLiveEvent(int event);
    void notifyLiveStatusChanged(int state);
    void notifyLiveBanStatusChanged(int state);
    void notifyLiveStreamStatusChanged(int status);
    bool isStarting() const { return m_starting; }

private:
    void report(ZUVSDK::LiveStatus status);

    // Atomic on its own, not together with m_status: code that reads both may see one from before
    // a change and the other from after it.
    std::atomic<bool> m_starting{false};
    // Holds a LiveStatus as an int, so handing it out as the enum takes a cast.
    std::atomic<int> m_status{ZUVSDK::LIVE_STATUS_UNKNOWN};
    ZUVSDK::EventSinkPool<ZUVSDK::IMeetingLiveStreamCtrlEvent> m_listeners;
};
