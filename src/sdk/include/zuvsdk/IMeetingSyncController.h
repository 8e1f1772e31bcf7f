#pragma once

#include <zuvsdk/ZuvSdkDef.h>

namespace ZUVSDK {

class IMeetingSyncCtrlEvent {
public:
    virtual void onSnapFileReceived(const wchar_t* first, const wchar_t* second) = 0;
    virtual void onSyncDataReceived(const wchar_t* first, const wchar_t* second) = 0;
    virtual void onTextMessageReceived(const wchar_t* sender, const wchar_t* message) = 0;

protected:
    ~IMeetingSyncCtrlEvent() = default;
};

class IMeetingSyncController {
public:
    virtual SDKError setEvent(IMeetingSyncCtrlEvent* listener) = 0;
    virtual SDKError sendSyncData(const wchar_t* to, const wchar_t* data) = 0;
    virtual SDKError sendFreeLayout(const char* layout) = 0;
    virtual SDKError getFreeLayouts() = 0;
    virtual SDKError getBlackboardSnap(const char* snap, const char* layoutId) = 0;
    virtual ~IMeetingSyncController() = default;
};

}  // namespace ZUVSDK
