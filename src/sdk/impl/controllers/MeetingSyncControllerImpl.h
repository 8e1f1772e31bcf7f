/*
 * Declares the controller for sync data, layouts and snapshots. It keeps no meeting state beyond
 * its pool of listeners: requests go out to the workflow, and received data is handed on through
 * the notify methods.
 */
#pragma once

#include <zuvsdk/EventSinkPool.h>
#include <zuvsdk/IMeetingSyncController.h>

#include <string>

// Requests on the caller's thread; received data on the RTC callback queue.
class MeetingSyncControllerImpl : public ZUVSDK::IMeetingSyncController {
public:
    ZUVSDK::SDKError setEvent(ZUVSDK::IMeetingSyncCtrlEvent* listener) override;
    ZUVSDK::SDKError sendSyncData(const wchar_t* to, const wchar_t* data) override;
    ZUVSDK::SDKError sendFreeLayout(const char* layout) override;
    ZUVSDK::SDKError getFreeLayouts() override;
    ZUVSDK::SDKError getBlackboardSnap(const char* snap, const char* layoutId) override;

    // Null is allowed for either argument and makes the call do nothing.
    void notifySyncDataReceived(const char* first, const char* second);
    // The strings are held by value for the length of the call, and listeners get pointers into
    // them.
    void notifySnapFileReceived(std::wstring first, std::wstring second);
    void notifyTextMessageReceived(std::wstring sender, std::wstring message);

private:
    ZUVSDK::EventSinkPool<ZUVSDK::IMeetingSyncCtrlEvent> m_listeners;
};
