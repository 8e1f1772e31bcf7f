/*
 * Passes audio requests straight to the shared MeetingWorkflowPort and turns audio reports into
 * listener events. A report of voice activity first updates the list of speaking ids and then
 * hands listeners a pointer to that live list, not a snapshot. The list keeps the order of
 * speakers apart from the text buffers, so entries come and go while the buffers stay.
 */
#include "MeetingAudioControllerImpl.h"

#include "../meeting/MeetingWorkflowPort.h"

#include <ZuvUtil.h>

#include <algorithm>
#include <cwchar>

using ZUVSDK::SDKError;

namespace {
MeetingWorkflowPort* wf() { return MeetingWorkflowPort::instance(); }
}

int ActiveAudioList::count()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_entries.size());
}

// Gives null for an index out of range. The list can shrink between count and item, so a loop over
// it has to expect null even below the count it read.
wchar_t* ActiveAudioList::item(int index)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (index < 0 || static_cast<size_t>(index) >= m_entries.size())
        return nullptr;
    return m_entries[static_cast<size_t>(index)];
}

// The caller must hold m_lock, which is not recursive. The same id yields the same buffer address
// each time, and remove relies on that.
wchar_t* ActiveAudioList::intern(const std::wstring& id)
{
    auto& slot = m_texts[id];
    if (!slot) {
        slot = std::make_unique<Buffer>();
        slot->fill(L'\0');
        // wcsncpy adds no terminator when the source fills the count, so at most 255 of the 256
        // elements are written and the last stays zero.
        std::wcsncpy(slot->data(), id.c_str(), slot->size() - 1);
    }
    return slot->data();
}

void ActiveAudioList::add(const wchar_t* userId)
{
    if (!userId)
        return;
    std::wstring id(userId);
    std::lock_guard<std::mutex> guard(m_lock);
    wchar_t* text = intern(id);
    // A repeated report keeps the first position: adding A, B, A leaves A, B.
    for (wchar_t* entry : m_entries) {
        if (std::wcscmp(entry, text) == 0)
            return;
    }
    m_entries.push_back(text);
}

void ActiveAudioList::clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_entries.clear();
}

void ActiveAudioList::remove(const wchar_t* userId)
{
    if (!userId)
        return;
    std::wstring id(userId);
    std::lock_guard<std::mutex> guard(m_lock);
    // Looks the id up without intern, so an unknown id creates no buffer. The search in m_entries
    // then compares addresses, not text.
    auto it = m_texts.find(id);
    if (it == m_texts.end())
        return;
    auto pos = std::find(m_entries.begin(), m_entries.end(), it->second->data());
    if (pos != m_entries.end())
        m_entries.erase(pos);
}

SDKError MeetingAudioControllerImpl::setEvent(ZUVSDK::IMeetingAudioCtrlEvent* listener)
{
    m_listeners.addSink(listener);
    return ZUVSDK::SDKERR_SUCCESS;
}

SDKError MeetingAudioControllerImpl::muteAudio(const wchar_t* u, bool f) { return wf()->muteAudio(u, f); }
SDKError MeetingAudioControllerImpl::unMuteAudio(const wchar_t* u, bool f) { return wf()->unMuteAudio(u, f); }
bool MeetingAudioControllerImpl::canUnMuteBySelf() { return wf()->canUnMuteBySelf(); }
SDKError MeetingAudioControllerImpl::muteSpeaker(bool m) { return wf()->muteSpeaker(m); }
SDKError MeetingAudioControllerImpl::muteAllAudio(bool a) { return wf()->muteAllAudio(a); }
SDKError MeetingAudioControllerImpl::unMuteAllAudio(bool r) { return wf()->unMuteAllAudio(r); }
SDKError MeetingAudioControllerImpl::muteAllWhenJoined(bool m) { return wf()->muteAllWhenJoined(m); }
SDKError MeetingAudioControllerImpl::connectComputerAudio() { return wf()->connectComputerAudio(); }
SDKError MeetingAudioControllerImpl::disconnectComputerAudio(bool f) { return wf()->disconnectComputerAudio(f); }

void MeetingAudioControllerImpl::notifyUserAudioStatusChanged(const char* userId, bool muted, bool byHost, bool failed)
{
    std::wstring uid = util::utf8_to_unicode(userId);
    // The pointer refers to the local uid and ends with this call; a listener that keeps the id
    // must copy it.
    m_listeners.notify([&](auto* sink) { sink->onUserAudioStatusChange(uid.c_str(), muted, byHost, failed); });
}

void MeetingAudioControllerImpl::notifyUserAudioActive(const wchar_t* userId, bool active, int volume)
{
    if (!userId)
        return;
    if (active)
        m_speakers.add(userId);
    else
        m_speakers.remove(userId);
    // The list's lock is already released here, so listeners can call count and item from the
    // callback.
    m_listeners.notify([&](auto* sink) { sink->onUserActiveAudioChange(&m_speakers); });
    m_listeners.notify([&](auto* sink) { sink->onAudioVolumeIndication(userId, static_cast<unsigned>(volume), 255); });
}

void MeetingAudioControllerImpl::notifyHostMuteAllAudio(bool audioMuted, bool allowUnmuteBySelf)
{
    m_listeners.notify([&](auto* sink) { sink->onHostMuteAllAudio(audioMuted, allowUnmuteBySelf); });
}

// Raises no event; the emptied list shows when a listener next reads it.
void MeetingAudioControllerImpl::clearSpeakerList() { m_speakers.clear(); }

void MeetingAudioControllerImpl::notifyAudioEcho()
{
    m_listeners.notify([](auto* sink) { sink->onAudioEchoNotification(); });
}

void MeetingAudioControllerImpl::requestLocalAudioEnabled()
{
    m_listeners.notify([](auto* sink) { sink->onHostRequestStartAudio(); });
}
