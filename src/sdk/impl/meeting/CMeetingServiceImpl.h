#pragma once

#include "WorkerThreads.h"

#include <rtcadapter/api/IRtcSDKEventHandler.h>
#include <zuvsdk/IMeetingService.h>

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>

Q_DECLARE_INTERFACE(ZUVSDK::IMeetingServiceExt, "IMeetingServiceExt")
Q_DECLARE_INTERFACE(ZUVSDK::IRtcSDKEventHandler, "IRtcSDKEventHandler")
Q_DECLARE_INTERFACE(ZUVSDK::IMeetingUIControllerEvent, "IMeetingUIControllerEvent")

class MeetingVideoControllerImpl;
class MeetingAudioControllerImpl;
class MeetingShareControllerImpl;
class MeetingChatControllerImpl;
class MeetingRecordingControllerImpl;
class MeetingParticipantControllerImpl;
class MeetingSyncControllerImpl;
class MeetingLiveStreamControllerImpl;
class BreakoutRoomsControllerImpl;

namespace ZUVSDK {

// The meeting service. Lives on the Qt main thread: public operations run there; the RTC handlers run
// on the "webrtc.callback" queue and on the service's own workers, which its destructor joins.
class CMeetingServiceImpl : public QObject,
                            public IMeetingServiceExt,
                            public IRtcSDKEventHandler,
                            public IMeetingUIControllerEvent {
    Q_OBJECT
    Q_INTERFACES(ZUVSDK::IMeetingServiceExt ZUVSDK::IRtcSDKEventHandler ZUVSDK::IMeetingUIControllerEvent)

public:
    CMeetingServiceImpl();
    ~CMeetingServiceImpl() override;

    virtual SDKError initialize(const tagInitParam& param);
    virtual void uninitialize(const wchar_t* reason);

    // IMeetingService
    SDKError setEvent(IMeetingServiceEvent* listener) override;
    SDKError join(tagMeetingJoinParam& param) override;
    SDKError start(tagMeetingStartParam& param) override;
    SDKError leave(LeaveMeetingCmd cmd, const wchar_t* reason) override;
    MeetingStatus getMeetingStatus() override;
    SDKError lockMeeting() override;
    SDKError unlockMeeting() override;
    bool isMeetingLocked() override;
    IMeetingInfo* getMeetingInfo() override;
    ITenantInfo* getTenantInfo() override;
    IMeetingUIController* GetUIController() override;
    IMeetingVideoController* getMeetingVideoController() override;
    IMeetingShareController* getMeetingShareController() override;
    IMeetingAudioController* getMeetingAudioController() override;
    IMeetingRecordingController* getMeetingRecordingController() override;
    IMeetingChatController* getMeetingChatController() override;
    IMeetingParticipantsController* getMeetingParticipantsController() override;
    IMeetingSyncController* getMeetingSyncController() override;
    IMeetingLiveStreamController* getMeetingLiveStreamController() override;
    IMeetingBreakoutRoomsController* GetMeetingBreakoutRoomsController() override;
    void setInMeetingServiceCallback(IMeetingServiceCallback* callback) override;
    IMeetingServiceCallback* getInMeetingServiceCallback() override;
    SDKError changeRoomMode(RoomMode mode, bool sync) override;
    const char* getJoinTicket(const char* meetingId) override;
    SDKError switchDisplayMode(DisplayMode mode) override;
    std::string getMeetingTypes() override;
    bool start3DMeetingClient(std::string text, StartType type) override;
    SDKError updateMeetingInfo(std::string extendJson) override;
    bool isInMeeting() override;
    void setMeetingError(int code, const char* message) override;
    void setMeetingStatus(MeetingStatus status, const char* text, int code) override;
    void setSettingService(ISettingService* service) override;
    void setAuthService(IAuthServiceExt* service) override;
    void setCustomizedUIMgr(ICustomizedUIMgr* manager) override;

    // IRtcSDKEventHandler
    void onConnectionStateChanged(int state, int reason) override;
    void onJoinChannelSuccess(const zuv::rtc::ChannelInfo& channel, const zuv::rtc::UserInfo& self, int elapsed) override;
    void onLeaveChannel() override;
    void onUserJoined(const zuv::rtc::UserInfo& user, int elapsed) override;
    void onUserOffline(std::string userId, int reason) override;
    void onUserMuteAudio(const char* userId, bool muted) override;
    void onUserMuteVideo(const char* userId, const char* deviceId, bool muted) override;
    void onFirstLocalVideoFrame(std::string deviceId, int width, int height, int elapsed) override;
    void onLocalAudioStateChanged(int state, int error) override;
    void onLocalVideoStateChanged(std::string deviceId, int state, int error) override;
    void onLocalScreenCastStateChanged(int state, int error) override;
    void onRemoteScreenCastStateChanged(std::string userId, const char* streamId, int state, int reason, int elapsed) override;
    void onRemoteAudioStateChanged(const char* userId, const char* streamId, int state, int reason, int elapsed) override;
    void onRemoteVideoStateChanged(std::string userId, const char* streamId, std::string deviceId, int state, int reason,
                                   int elapsed) override;
    void onFirstRemoteVideoFrame(std::string userId, std::string deviceId, int width, int height, int elapsed) override;
    void onSignalingMessage(const char* data, const char* from, const char* to) override;
    void onError(int code, const char* message) override;
    void onWarning(int code, const char* message) override;
    void onUserInfoUpdate(std::string userId, std::string key, std::string value, bool updatedBySelf) override;
    void onUserInfoUpdatedBy(std::string userId, std::string key, std::string value, bool updatedBySelf,
                             std::string authorId) override;
    void onAudioDeviceStateChanged(const char* deviceId, const char* deviceName, int type, int state) override;
    void onVideoDeviceStateChanged(const char* deviceId, const char* deviceName, int type, int state) override;
    void onRequestOpenDevice(int type) override;
    void onLocalMutedByHost(int type) override;
    void onActiveSpeaker(const char* userId) override;
    void onAudioVolumeIndication(const char* userId, bool active, int volume) override;
    void onLocalTrackAvailable(const char* userId, const char* streamId, const char* deviceId, int kind, int type) override;
    void onLocalTrackRemoved(const char* userId, const char* streamId, const char* deviceId, int kind, int type) override;
    virtual void onRemoteTrackAvailable(const char* userId, const char* streamId, const char* deviceId, int kind, int type);
    virtual void onRemoteTrackRemoved(const char* userId, const char* streamId, const char* deviceId, int kind, int type);
    void onLocalRecordingStateChanged(const char* userId, const char* recordId, int state, int error) override;
    void onCloudRecordingStateChanged(const char* userId, const char* recordId, int state, int error) override;
    void onFreeLayoutDataReceived(const char* first, const char* second) override;
    void onSnapFileReceived(const char* first, const char* second) override;
    void onLiveStateChanged(int state, int reason) override;
    void onLiveEvent(const char* text, int event) override;
    void onLiveStreamStateChanged(int state, int reason) override;
    void onComputerMicDeviceChanged(int count) override;
    void onComputerCameraDeviceChanged(int count) override;
    void onComputerSpeakerDeviceChanged(int count) override;
    void onChannelLocked(bool locked) override;
    void onChannelMode(const char* mode, bool forceMode) override;
    void onChannelAudioMuted(bool audioMuted, bool allowUnmuteBySelf) override;
    void onChannelExtension(const char* json) override;
    virtual void onChatroomAllMutedStausChanged(bool muted);
    void onChannelInfoUpdate(const char* json) override;
    void onOtherSignaling(const char* type, const char* data) override;
    virtual void onUserLink(const char* data);
    virtual void onUserUnlink(const char* data);
    virtual void onReceiveLogConfig(const char* data);
    virtual void onReceiveLogCommand(const char* data);
    virtual void onReceiveChatroomReset(const char* data);
    virtual void onReceiveLinkStatus(const char* data);
    virtual void onReceiveLiveBanStatus(const char* data);
    void onLocalAudioLevelChanged(unsigned level) override;
    void onReceiveP2PMessage(const char* message) override;
    void onReceiveP2PResponse(int code, const char* first, const char* second) override;
    void onLoopbackCaptureStateChanged(int state) override;
    void onNetworkQuality(const char* userId, int quality, int second) override;
    void onLocalVideoStats(const zuv::rtc::LocalVideoStats& stats) override;
    void onRemoteVideoStats(const zuv::rtc::RemoteVideoStats& stats) override;
    void onLocalAudioStats(const zuv::rtc::LocalAudioStats& stats) override;
    void onRemoteAudioStats(const zuv::rtc::RemoteAudioStats& stats) override;
    void onCameraStreamStarted() override;
    void onChannelRecordPrivilegeChanged(const char* privilege) override;
    void onExternalVideoCaptureStateChanged(const char* userId, int state) override;
    void onVirtualBackgroundSourceEnabled(bool enabled, int error) override;
    void onGroupDiscussionMessage(const char* command, const char* data) override;
    void onReceiveListParticipantData(const char* request, const char* data) override;
    void onSwitchTo2D(bool to2D) override;
    void onMeetingIDUpdated(std::wstring meetingId) override;

    // The view the workflow and the RTC adapter hold: it survives this service and drops late events.
    IRtcSDKEventHandler* rtcEventView();
    void clearMeetingData();
    void playRing(int kind);
    void notifyDisplayModeChanged(int mode);
    void notifyMyNameChanged2App(std::string userId, std::string name);
    void notifyAudioStatusChanged(const char* userId, bool muted, bool byHost, bool failed);
    void notifyVideoStatusChanged(const char* userId, const char* deviceId, DeviceStatus& status);

    MeetingParticipantControllerImpl* participantsController() { return m_participants.get(); }
    MeetingShareControllerImpl* shareController() { return m_share.get(); }
    MeetingLiveStreamControllerImpl* liveStreamController() { return m_liveStream.get(); }
    int displayMode() const { return m_displayMode; }
    // Waits for the service's background work (tests and shutdown).
    void waitForWorkers();

public slots:
    void slotLeaveSuccess(QString reason);
    // The workflow manager's signals, connected automatically (queued when emitted off the main thread).
    void workflowMeetingError(int code, QString message);
    void workflowMeetingStatus(int status, int code, QString message);

private:
    void initMeetingUIController(const tagInitParam& param);
    void postLeaveSuccess(const QString& reason);
    void notifyListeners(const std::function<void(IMeetingServiceEvent*)>& fn);
    // Tells the listeners a status already stored.
    void notifyStatus(MeetingStatus status, const char* text, int code);
    std::string localUserId();
    void reportVideo(const char* userId, const char* deviceId, bool muted);
    void applyClientType(const std::string& clientType);
    void handleStatusMessage(const char* data, bool linkStatus);
    // After the workflow has taken a start or join: idle becomes connecting, any other status stays.
    void markConnecting();

    std::mutex m_listenerLock;
    std::set<IMeetingServiceEvent*> m_listeners;
    std::atomic<IMeetingServiceCallback*> m_callback{nullptr};
    IAuthServiceExt* m_authService = nullptr;
    ISettingService* m_settingService = nullptr;
    std::atomic<IMeetingUIController*> m_uiController{nullptr};
    ICustomizedUIMgr* m_customizedUIMgr = nullptr;
    std::unique_ptr<MeetingVideoControllerImpl> m_video;
    std::unique_ptr<MeetingAudioControllerImpl> m_audio;
    std::unique_ptr<MeetingShareControllerImpl> m_share;
    std::unique_ptr<MeetingChatControllerImpl> m_chat;
    std::unique_ptr<MeetingRecordingControllerImpl> m_recording;
    std::unique_ptr<MeetingParticipantControllerImpl> m_participants;
    std::unique_ptr<MeetingSyncControllerImpl> m_sync;
    std::unique_ptr<MeetingLiveStreamControllerImpl> m_liveStream;
    std::unique_ptr<BreakoutRoomsControllerImpl> m_breakout;
    std::atomic<int> m_meetingStatus{0};
    bool m_customizedUI = false;
    bool m_secondUIFlag = false;
    std::atomic<bool> m_leaving{false};
    // The meeting's end is on its way to onLeaveMeeting: a later channel-left report ends nothing.
    std::atomic<bool> m_endPosted{false};
    // A leave while the join was under way: the join's late success leaves the channel again.
    std::atomic<bool> m_joinCancelled{false};
    std::atomic<bool> m_cancelledJoinLeaving{false};
    // Orders a leave before the join's end against the join's success taking the meeting.
    std::mutex m_joinLock;
    std::mutex m_ticketLock;
    std::string m_joinTicketText;
    std::atomic<bool> m_audioOffAtJoin{false};
    std::atomic<int> m_startType{0};
    std::atomic<int> m_displayMode{1};
    // Whether the author may make this role or hand change (an empty author is the conference).
    bool authorMayChange(const std::string& userId, const std::string& key, const std::string& value,
                         const std::string& authorId);
    std::mutex m_handOverLock;
    std::string m_steppedDownHost;  // a host who just gave the role up; its promotion of another follows
    WorkerThreads m_workers;
};

}  // namespace ZUVSDK

