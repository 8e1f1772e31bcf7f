/*
 * Carries data messages, layouts and snapshots between the caller and the meeting workflow.
 * Outgoing wide text is converted to UTF-8, and incoming UTF-8 sync data is converted back before
 * it reaches the listeners.
 */
#include "MeetingSyncControllerImpl.h"

#include "../meeting/MeetingWorkflowPort.h"

#include <ZuvUtil.h>

using ZUVSDK::SDKError;

namespace {
MeetingWorkflowPort* wf() { return MeetingWorkflowPort::instance(); }
}

SDKError MeetingSyncControllerImpl::setEvent(ZUVSDK::IMeetingSyncCtrlEvent* listener)
{
    m_listeners.addSink(listener);
    return ZUVSDK::SDKERR_SUCCESS;
}

SDKError MeetingSyncControllerImpl::sendSyncData(const wchar_t* to, const wchar_t* data)
{
    // Nothing is sent without data, yet the caller gets success, the same answer as after a real
    // send.
    if (!data)
        return ZUVSDK::SDKERR_SUCCESS;
    wf()->sendSignalingMessage(util::unicode_to_utf8(data), util::unicode_to_utf8(to));
    return ZUVSDK::SDKERR_SUCCESS;
}

SDKError MeetingSyncControllerImpl::sendFreeLayout(const char* layout)
{
    // A null layout is sent as an empty string, because a std::string cannot be built from null.
    return wf()->sendFreeLayout(std::string(layout ? layout : ""));
}

SDKError MeetingSyncControllerImpl::getFreeLayouts() { return wf()->getFreeLayouts(); }

SDKError MeetingSyncControllerImpl::getBlackboardSnap(const char* snap, const char* layoutId)
{
    return wf()->getBlackboardSnap(snap, layoutId);
}

void MeetingSyncControllerImpl::notifySyncDataReceived(const char* first, const char* second)
{
    // Both texts are needed, so a report with one missing is dropped as a whole.
    if (!first || !second)
        return;
    m_listeners.notify([&](auto* sink) {
        // The wide copies are made anew for each listener and end with its callback, so a listener
        // must copy what it wants to keep.
        std::wstring a = util::utf8_to_unicode(first);
        std::wstring b = util::utf8_to_unicode(second);
        sink->onSyncDataReceived(a.c_str(), b.c_str());
    });
}

void MeetingSyncControllerImpl::notifySnapFileReceived(std::wstring first, std::wstring second)
{
    m_listeners.notify([&](auto* sink) { sink->onSnapFileReceived(first.c_str(), second.c_str()); });
}

void MeetingSyncControllerImpl::notifyTextMessageReceived(std::wstring sender, std::wstring message)
{
    // Empty messages are not passed on; an empty sender is.
    if (message.empty())
        return;
    m_listeners.notify([&](auto* sink) { sink->onTextMessageReceived(sender.c_str(), message.c_str()); });
}
