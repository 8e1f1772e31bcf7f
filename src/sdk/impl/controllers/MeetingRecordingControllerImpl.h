/*
 * Declares the recording controller, which answers requests quickly and leaves server calls to its
 * worker threads. The flags and the reset counter are shared between callers, workers and
 * callbacks, and are atomics for that reason. A pending start belongs to the reset count it was
 * queued under, and forgetMeeting() makes it stale by raising that count.
 */
#pragma once

#include "../meeting/WorkerThreads.h"

#include <zuvsdk/EventSinkPool.h>
#include <zuvsdk/IMeetingRecordingController.h>

#include <atomic>
#include <string>

// Requests run on the caller's thread, server reports on workers, state reports on the RTC callback queue.
class MeetingRecordingControllerImpl : public ZUVSDK::IMeetingRecordingController {
public:
    // Joins the workers first, so destruction can take as long as a server call still in progress.
    ~MeetingRecordingControllerImpl() override;

    ZUVSDK::SDKError setEvent(ZUVSDK::IMeetingRecordingCtrlEvent* listener) override;
    // Besides resetting the workflow, this drops pending starts through forgetMeeting().
    ZUVSDK::SDKError resetRecording() override;
    ZUVSDK::SDKError startRecording(bool singleStream, const char* rtcUid, const char* tmpFolder, const char* layout) override;
    ZUVSDK::SDKError switchRecording(const char* layout) override;
    ZUVSDK::SDKError stopRecording() override;
    ZUVSDK::SDKError pauseRecord() override;
    ZUVSDK::SDKError resumeRecord() override;
    ZUVSDK::SDKError updateMultistreamLayoutInfo(const char* layout) override;
    bool startCloudRecord(const char* conferenceId, const char* roomId, const char* meetingName) override;
    bool endCloudRecord(const char* conferenceId, const char* roomId) override;
    bool isInLocalRecording() override;
    bool isInCloudRecording() override;
    bool isSelfLocalRecording() override;
    bool isOtherLocalRecording() override;
    ZUVSDK::SDKError canStartRecording(bool cloud, const char* userId) override;
    ZUVSDK::SDKError allowLocalRecording(const char* userId) override;
    ZUVSDK::SDKError disAllowLocalRecording(const char* userId) override;
    ZUVSDK::SDKError setLocalRecordingPrivilege(ZUVSDK::RecordingPrivilege privilege) override;
    ZUVSDK::RecordingPrivilege currentLocalRecordingPrivilege() override;
    ZUVSDK::SDKError requestHostStartCloudRecording() override;
    ZUVSDK::SDKError refuseCloudRecording(const char* userId) override;

    void notifyRemoteRecordingStarted(bool isSelf, std::string recordId, std::string userId, std::string source);
    void notifyRemoteRecordingEnded(bool isSelf, std::string userId, std::string source);
    void notifyRecordPrivilegeChanged(bool allowed);
    void notifyRecordStartFailed(bool local);
    // The meeting ended, failed or was left, or a join starts: its pending starts are dropped.
    void forgetMeeting();

    // True from the moment a start is accepted, before the server has answered;
    // isInLocalRecording() asks the workflow instead.
    bool localRecordingFlag() const { return m_localRecording; }
    void waitForWorkers() { m_workers.joinAll(); }

private:
    std::atomic<bool> m_localRecording{false};
    std::atomic<bool> m_cloudRecording{false};
    // Raised by forgetMeeting() and compared by start jobs with the value they were queued with;
    // the number itself has no other use.
    std::atomic<unsigned> m_resets{0};
    ZUVSDK::EventSinkPool<ZUVSDK::IMeetingRecordingCtrlEvent> m_listeners;
    // Declared last, so it is destroyed before the flags and the listener pool that its jobs use.
    WorkerThreads m_workers;
};
