/*
 * Declares the chat controller, whose status record is shared by workers and chat-room reports and
 * is written and announced under one mutex.
 */
#pragma once

#include "../meeting/WorkerThreads.h"

#include <zuvsdk/EventSinkPool.h>
#include <zuvsdk/IMeetingChatController.h>

#include <mutex>
#include <string>

// Requests on the caller's thread (mute-all on workers); chat-room reports on the RTC callback queue.
class MeetingChatControllerImpl : public ZUVSDK::IMeetingChatController {
public:
    ~MeetingChatControllerImpl() override;

    ZUVSDK::SDKError setEvent(ZUVSDK::IMeetingChatCtrlEvent* listener) override;
    ZUVSDK::SDKError sendChatTo(const wchar_t* receiver, const wchar_t* content, const wchar_t* role) override;
    ZUVSDK::SDKError disableAttendeeChat(bool disable, const wchar_t* userId, const wchar_t* usersJson,
                                         const wchar_t* groupId) override;
    ZUVSDK::SDKError disableAllChat(bool disable, const wchar_t* groupId) override;
    ZUVSDK::SDKError muteAllChat(std::string groupId) override;
    ZUVSDK::SDKError unmuteAllChat(std::string groupId) override;

    void notifyChatroomStautsChanged(bool muted);
    void notifyChatResetNotification(const char* json);
    // Do not call this from a status listener: that callback runs under m_statusLock, which a
    // worker whose request failed needs before it can finish, so both would wait forever.
    void waitForWorkers() { m_workers.joinAll(); }

private:
    // Holds m_statusLock while listeners run, so a listener must not reach it again on the same
    // thread, for instance through notifyChatroomStautsChanged.
    void setStatus(bool muted);

    ZUVSDK::EventSinkPool<ZUVSDK::IMeetingChatCtrlEvent> m_listeners;
    std::mutex m_statusLock;  // over each write of the status and its notification
    ZUVSDK::tagChatStatus m_status;
    WorkerThreads m_workers;
};
