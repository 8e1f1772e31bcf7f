/*
 * Forwards chat requests to the shared MeetingWorkflowPort and reports chat status and resets to
 * listeners. Muting or unmuting everyone runs on a worker and returns success at once, so that
 * result says nothing about the outcome. A failed worker publishes the opposite state through
 * setStatus, the same path that chat-room reports take.
 */
#include "MeetingChatControllerImpl.h"

#include "../meeting/MeetingWorkflowPort.h"

#include <DbgPrint.h>
#include <ZuvUtil.h>
#include <json/json.h>

#include <cstring>
#include <memory>

#include "platform/json/JsonText.h"

using ZUVSDK::SDKError;

namespace {
MeetingWorkflowPort* wf() { return MeetingWorkflowPort::instance(); }
}

// The worker lambdas capture this, so they have to finish before the members they use are
// destroyed.
MeetingChatControllerImpl::~MeetingChatControllerImpl() { m_workers.joinAll(); }

SDKError MeetingChatControllerImpl::setEvent(ZUVSDK::IMeetingChatCtrlEvent* listener)
{
    m_listeners.addSink(listener);
    return ZUVSDK::SDKERR_SUCCESS;
}

SDKError MeetingChatControllerImpl::sendChatTo(const wchar_t* receiver, const wchar_t* content, const wchar_t* role)
{
    return wf()->sendChatTo(receiver, content, role, false, std::string());
}

SDKError MeetingChatControllerImpl::disableAttendeeChat(bool disable, const wchar_t* userId, const wchar_t* usersJson,
                                                        const wchar_t* groupId)
{
    // Either a single user or a JSON list is enough; the call is refused when both are null.
    if (!userId && !usersJson)
        return ZUVSDK::SDKERR_INVALID_PARAMETER;
    return disable ? wf()->muteUserChat(userId, usersJson, groupId) : wf()->unmuteUserChat(userId, usersJson, groupId);
}

SDKError MeetingChatControllerImpl::disableAllChat(bool disable, const wchar_t* groupId)
{
    std::string group = util::unicode_to_utf8(groupId);
    return disable ? muteAllChat(group) : unmuteAllChat(group);
}

SDKError MeetingChatControllerImpl::muteAllChat(std::string groupId)
{
    // groupId is captured by value because the lambda can outlive this call.
    m_workers.run([this, groupId] {
        if (wf()->muteAllChat(groupId) == ZUVSDK::SDKERR_SUCCESS)
            return;
        DbgPrint("[%s] failed", "MeetingChatControllerImpl::muteAllChat");
        // Takes back a mute that did not happen: the caller already got success, and listeners now
        // see isAllMuted as false.
        setStatus(false);
    });
    return ZUVSDK::SDKERR_SUCCESS;
}

SDKError MeetingChatControllerImpl::unmuteAllChat(std::string groupId)
{
    m_workers.run([this, groupId] {
        if (wf()->unmuteAllChat(groupId) == ZUVSDK::SDKERR_SUCCESS)
            return;
        DbgPrint("[%s] failed", "MeetingChatControllerImpl::unmuteAllChat");
        setStatus(true);
    });
    return ZUVSDK::SDKERR_SUCCESS;
}

void MeetingChatControllerImpl::setStatus(bool muted)
{
    // The workers and the callback queue both write the record, and listeners read it through the
    // pointer: one writer at a time, and the value holds until every listener has returned.
    std::lock_guard<std::mutex> guard(m_statusLock);
    m_status.isAllMuted = muted;
    m_listeners.notify([&](auto* sink) { sink->onChatStautsChangedNotification(&m_status); });
}

void MeetingChatControllerImpl::notifyChatroomStautsChanged(bool muted)
{
    setStatus(muted);
}

void MeetingChatControllerImpl::notifyChatResetNotification(const char* json)
{
    if (!json)
        return;
    Json::Value doc;
    // Text that does not parse is dropped, and so is valid JSON such as [1], because looking up a
    // key needs an object.
    if (!zuv::json::ParseJson(json, doc) || !doc.isObject())
        return;
    // A missing or non-string field becomes empty and listeners are still called:
    // {"gid":"7","convid":5} gives "7" and "".
    std::string gid = doc["gid"].isString() ? doc["gid"].asString() : std::string();
    std::string convid = doc["convid"].isString() ? doc["convid"].asString() : std::string();
    m_listeners.notify([&](auto* sink) { sink->onChatResetNotification(gid.c_str(), convid.c_str()); });
}
