#pragma once

#include <zuvsdk/ZuvSdkDef.h>

#include <string>

namespace ZUVSDK {

class IMeetingChatCtrlEvent {
public:
    virtual void onChatStautsChangedNotification(tagChatStatus* status) = 0;
    virtual void onChatResetNotification(const char* groupId, const char* conversationId) = 0;

protected:
    ~IMeetingChatCtrlEvent() = default;
};

class IMeetingChatController {
public:
    virtual SDKError setEvent(IMeetingChatCtrlEvent* listener) = 0;
    virtual SDKError sendChatTo(const wchar_t* receiver, const wchar_t* content, const wchar_t* role) = 0;
    virtual SDKError disableAttendeeChat(bool disable, const wchar_t* userId, const wchar_t* usersJson,
                                         const wchar_t* groupId) = 0;
    virtual SDKError disableAllChat(bool disable, const wchar_t* groupId) = 0;
    virtual ~IMeetingChatController() = default;
    virtual SDKError muteAllChat(std::string groupId) = 0;
    virtual SDKError unmuteAllChat(std::string groupId) = 0;
};

}  // namespace ZUVSDK
