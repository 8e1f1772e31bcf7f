/*
 * Starts and stops local and cloud recording through the meeting workflow and tells listeners
 * about it. Requests that need the server's answer return at once and finish in a job on
 * m_workers, so their return value says little about the outcome. Two flags turn away a second
 * start while one is pending or running, and a reset counter lets a start job notice that its
 * meeting has gone. The remaining requests go straight to the workflow, and the notify methods
 * bring in what is reported from outside.
 */
#include "MeetingRecordingControllerImpl.h"

#include "../meeting/MeetingWorkflowPort.h"

#include <DbgPrint.h>
#include <ZuvUtil.h>

using ZUVSDK::SDKError;

namespace {
// Looked up on each use, from the caller's thread and from worker jobs alike; no pointer to it is
// kept here.
MeetingWorkflowPort* wf() { return MeetingWorkflowPort::instance(); }

struct MeetingIds {
    std::string conferenceId;
    std::string roomId;
    std::string name;
};

// Reads the ids of whatever meeting is current at the moment of the call. Without meeting info the
// three strings stay empty, and callers pass them on like that.
MeetingIds currentMeetingIds()
{
    MeetingIds ids;
    if (auto* meeting = wf()->meetingInfo()) {
        ids.conferenceId = util::unicode_to_utf8(meeting->getConferenceId());
        ids.roomId = util::unicode_to_utf8(meeting->getRoomId());
        ids.name = util::unicode_to_utf8(meeting->getName());
    }
    return ids;
}
}  // namespace

// The queued jobs capture this and use the flags and the listener pool, so they have to finish
// before those members are destroyed.
MeetingRecordingControllerImpl::~MeetingRecordingControllerImpl() { m_workers.joinAll(); }

SDKError MeetingRecordingControllerImpl::setEvent(ZUVSDK::IMeetingRecordingCtrlEvent* listener)
{
    m_listeners.addSink(listener);
    return ZUVSDK::SDKERR_SUCCESS;
}

SDKError MeetingRecordingControllerImpl::resetRecording()
{
    // Called for each new meeting and each new recording folder, when nothing records.
    forgetMeeting();
    return wf()->resetRecording();
}

// A start still waiting for the server when its meeting went would start the recorder after it (with
// no engine that "succeeds"): the flag stayed set and every later start returned at once, recording
// nothing. Its answer is dropped, and the flags start clear.
void MeetingRecordingControllerImpl::forgetMeeting()
{
    // A start queued at count 4 carries that 4; once this makes it 5, the comparison in its job
    // fails and the answer is dropped. The jobs test for equality alone, so wrapping round to 0
    // does no harm.
    ++m_resets;
    m_localRecording = false;
    m_cloudRecording = false;
}

// Success here means the request was accepted, not that anything records. The outcome reaches
// listeners later through onRecordingStatus, as Recording_Start or Recording_Stop.
SDKError MeetingRecordingControllerImpl::startRecording(bool singleStream, const char* rtcUid, const char* tmpFolder,
                                                        const char* layout)
{
    DbgPrint("[%s], is single stream:%d.", "startRecording", singleStream ? 1 : 0);
    // Checked before the job is built, because making a std::string from a null pointer is
    // undefined behaviour.
    if (!rtcUid || !tmpFolder || !layout)
        return ZUVSDK::SDKERR_INVALID_PARAMETER;
    // A repeated start is answered with success, but its folder and layout are ignored and
    // listeners hear nothing new.
    if (m_localRecording) {
        DbgPrint("[%s], already in recording.", "startRecording");
        return ZUVSDK::SDKERR_SUCCESS;
    }
    // Set before the server is asked, so a second start during the wait already finds it. It
    // therefore means "requested or running", and the job corrects it if the start fails.
    m_localRecording = true;
    // The texts are copied because the caller's pointers need not outlive this call, while the job
    // runs later. The reset count is taken now, so that it stands for the meeting in which the
    // start was requested.
    m_workers.run([this, singleStream, uid = std::string(rtcUid), folder = std::string(tmpFolder),
                   text = std::string(layout), resets = m_resets.load()] {
        MeetingIds ids = currentMeetingIds();
        bool ok = wf()->notifyServerRecordStarted(ids.conferenceId, ids.roomId, ids.name, false);
        // Reset while the server answered: its meeting has gone, and with it whoever waited for this
        // start. No recorder, no flag and no status for it (the next meeting's recording may run); a
        // record the server took is ended, or a rejoin would list a recording nothing makes.
        if (resets != m_resets) {
            DbgPrint("[%s], the meeting of this start has gone.", "operator()");
            if (ok) wf()->notifyServerRecordEnded(ids.conferenceId, ids.roomId, false);
            return;
        }
        // The && keeps the recorder from starting when the server refused. The workflow reports
        // success as 0: a server yes followed by a recorder result of 3 gives ok = false.
        ok = ok && wf()->startRecording(singleStream, uid, folder, text) == 0;
        DbgPrint("[%s], start recording success:%d.", "operator()", ok ? 1 : 0);
        // A failed start clears the flag again, or later starts would be taken for repeats. It is
        // set before listeners are told, so a listener that retries from its callback is not
        // turned away.
        m_localRecording = ok;
        auto status = ok ? ZUVSDK::Recording_Start : ZUVSDK::Recording_Stop;
        m_listeners.notify([&](auto* sink) { sink->onRecordingStatus(true, status); });
    });
    return ZUVSDK::SDKERR_SUCCESS;
}

SDKError MeetingRecordingControllerImpl::switchRecording(const char* layout)
{
    if (!layout)
        return ZUVSDK::SDKERR_INVALID_PARAMETER;
    return wf()->switchRecording(layout);
}

// A stop without a local recording is merely logged; the recorder is still told to stop and the
// server is still informed. The recorder stops on the caller's thread, and the server call follows
// in a job.
SDKError MeetingRecordingControllerImpl::stopRecording()
{
    DbgPrint("[%s], stop recording.", "stopRecording");
    if (!m_localRecording)
        DbgPrint("[%s], local recording is not started.", "stopRecording");
    wf()->stopRecording();
    m_workers.run([this] {
        MeetingIds ids = currentMeetingIds();
        bool ok = wf()->notifyServerRecordEnded(ids.conferenceId, ids.roomId, false);
        DbgPrint("[%s], stop recording success:%d.", "operator()", ok ? 1 : 0);
        // Cleared whatever the server answered, since the recorder was already told to stop.
        // Listeners get Recording_Stop in both cases; the server's result goes to the log alone.
        m_localRecording = false;
        m_listeners.notify([](auto* sink) { sink->onRecordingStatus(true, ZUVSDK::Recording_Stop); });
    });
    return ZUVSDK::SDKERR_SUCCESS;
}

SDKError MeetingRecordingControllerImpl::pauseRecord() { return wf()->pauseRecord(); }
SDKError MeetingRecordingControllerImpl::resumeRecord() { return wf()->resumeRecord(); }

SDKError MeetingRecordingControllerImpl::updateMultistreamLayoutInfo(const char* layout)
{
    if (!layout)
        return ZUVSDK::SDKERR_INVALID_PARAMETER;
    return wf()->updateMultistreamLayoutInfo(layout);
}

// Both return paths give true, and the logged result is a fixed 1. The server's answer ends up in
// m_cloudRecording, and no listener is called from here; cloud status reaches them through the
// notifyRemoteRecording methods. Null ids are sent as empty strings.
bool MeetingRecordingControllerImpl::startCloudRecord(const char* conferenceId, const char* roomId, const char* meetingName)
{
    DbgPrint("[%s], start cloud recording.", "startCloudRecord");
    if (m_cloudRecording) {
        DbgPrint("[%s], already in cloud recording.", "startCloudRecord");
        return true;
    }
    m_cloudRecording = true;
    m_workers.run([this, conf = std::string(conferenceId ? conferenceId : ""), room = std::string(roomId ? roomId : ""),
                   name = std::string(meetingName ? meetingName : ""), resets = m_resets.load()] {
        bool ok = wf()->notifyServerRecordStarted(conf, room, name, true);
        // An answer for a meeting that has gone would keep the next one's host from starting.
        if (resets == m_resets)
            m_cloudRecording = ok;
    });
    DbgPrint("[%s], start cloud recording result:%d.", "startCloudRecord", 1);
    return true;
}

// The flag stays set when the server refuses to end the recording, so a new cloud start is still
// treated as a repeat. The true returned means the request was queued.
bool MeetingRecordingControllerImpl::endCloudRecord(const char* conferenceId, const char* roomId)
{
    DbgPrint("[%s], stop cloud recording.", "endCloudRecord");
    m_workers.run([this, conf = std::string(conferenceId ? conferenceId : ""), room = std::string(roomId ? roomId : "")] {
        if (wf()->notifyServerRecordEnded(conf, room, true)) {
            DbgPrint("[%s], stop cloud recording success.", "operator()");
            m_cloudRecording = false;
        }
    });
    return true;
}

// These four ask the workflow and not the flags above, so they can differ from them while a start
// is still waiting for the server.
bool MeetingRecordingControllerImpl::isInLocalRecording() { return wf()->isInLocalRecording(); }
bool MeetingRecordingControllerImpl::isInCloudRecording() { return wf()->isInCloudRecording(); }
bool MeetingRecordingControllerImpl::isSelfLocalRecording() { return wf()->isSelfLocalRecording(); }
bool MeetingRecordingControllerImpl::isOtherLocalRecording() { return wf()->isOtherLocalRecording(); }
SDKError MeetingRecordingControllerImpl::canStartRecording(bool c, const char* u) { return wf()->canStartRecording(c, u); }
SDKError MeetingRecordingControllerImpl::allowLocalRecording(const char* u) { return wf()->allowLocalRecording(u); }
SDKError MeetingRecordingControllerImpl::disAllowLocalRecording(const char* u) { return wf()->disAllowLocalRecording(u); }
SDKError MeetingRecordingControllerImpl::setLocalRecordingPrivilege(ZUVSDK::RecordingPrivilege p) { return wf()->setLocalRecordingPrivilege(p); }
ZUVSDK::RecordingPrivilege MeetingRecordingControllerImpl::currentLocalRecordingPrivilege() { return wf()->currentLocalRecordingPrivilege(); }
SDKError MeetingRecordingControllerImpl::requestHostStartCloudRecording() { return wf()->requestHostStartCloudRecording(); }
SDKError MeetingRecordingControllerImpl::refuseCloudRecording(const char* u) { return wf()->refuseStartCloudRecording(u); }

// The source decides which callback is used: "server" means a cloud recording, and any other text,
// even an empty one, counts as local. The unnamed ids are not used.
void MeetingRecordingControllerImpl::notifyRemoteRecordingStarted(bool isSelf, std::string, std::string, std::string source)
{
    bool cloud = source == "server";
    m_listeners.notify([&](auto* sink) {
        if (cloud)
            sink->onCloudRecordingStatus(isSelf, ZUVSDK::Recording_Start);
        else
            sink->onRecordingStatus(isSelf, ZUVSDK::Recording_Start);
    });
}

void MeetingRecordingControllerImpl::notifyRemoteRecordingEnded(bool isSelf, std::string, std::string source)
{
    bool cloud = source == "server";
    // Cleared before listeners are called, so one that starts a new cloud recording from its
    // callback is not taken for a repeat. The end of a local recording leaves m_localRecording
    // alone.
    if (cloud)
        m_cloudRecording = false;
    m_listeners.notify([&](auto* sink) {
        if (cloud)
            sink->onCloudRecordingStatus(isSelf, ZUVSDK::Recording_Stop);
        else
            sink->onRecordingStatus(isSelf, ZUVSDK::Recording_Stop);
    });
}

void MeetingRecordingControllerImpl::notifyRecordPrivilegeChanged(bool allowed)
{
    m_listeners.notify([&](auto* sink) { sink->onRecordPrivilegeChanged(allowed); });
}

// Drops the flag of the start that failed, so the next attempt reaches the server again. Listeners
// are not told from here.
void MeetingRecordingControllerImpl::notifyRecordStartFailed(bool local)
{
    if (local)
        m_localRecording = false;
    else
        m_cloudRecording = false;
}
