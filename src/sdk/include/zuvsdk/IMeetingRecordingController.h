#pragma once

#include <zuvsdk/ZuvSdkDef.h>

namespace ZUVSDK {

class IMeetingRecordingCtrlEvent {
public:
    virtual void onRecordingStatus(bool isSelf, RecordingStatus status) = 0;
    virtual void onCloudRecordingStatus(bool isSelf, RecordingStatus status) = 0;
    virtual void onRecordPrivilegeChanged(bool allowed) = 0;

protected:
    ~IMeetingRecordingCtrlEvent() = default;
};

class IMeetingRecordingController {
public:
    virtual SDKError setEvent(IMeetingRecordingCtrlEvent* listener) = 0;
    virtual SDKError resetRecording() = 0;
    virtual SDKError startRecording(bool singleStream, const char* rtcUid, const char* tmpFolder, const char* layout) = 0;
    virtual SDKError switchRecording(const char* layout) = 0;
    virtual SDKError stopRecording() = 0;
    virtual SDKError pauseRecord() = 0;
    virtual SDKError resumeRecord() = 0;
    virtual SDKError updateMultistreamLayoutInfo(const char* layout) = 0;
    virtual bool startCloudRecord(const char* conferenceId, const char* roomId, const char* meetingName) = 0;
    virtual bool endCloudRecord(const char* conferenceId, const char* roomId) = 0;
    virtual bool isInLocalRecording() = 0;
    virtual bool isInCloudRecording() = 0;
    virtual bool isSelfLocalRecording() = 0;
    virtual bool isOtherLocalRecording() = 0;
    virtual SDKError canStartRecording(bool cloud, const char* userId) = 0;
    virtual SDKError allowLocalRecording(const char* userId) = 0;
    virtual SDKError disAllowLocalRecording(const char* userId) = 0;
    virtual SDKError setLocalRecordingPrivilege(RecordingPrivilege privilege) = 0;
    virtual RecordingPrivilege currentLocalRecordingPrivilege() = 0;
    virtual SDKError requestHostStartCloudRecording() = 0;
    virtual SDKError refuseCloudRecording(const char* userId) = 0;
    virtual ~IMeetingRecordingController() = default;
};

}  // namespace ZUVSDK
