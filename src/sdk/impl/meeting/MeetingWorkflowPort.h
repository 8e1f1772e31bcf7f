#pragma once

// The meeting workflow operations the services and controllers use. The process-wide workflow
// manager sits behind it in the application; unit tests put a scripted workflow in its place.
// Every operation has a harmless default so a partial workflow still behaves like "nothing there".

#include <zuvsdk/IAuthService.h>
#include <zuvsdk/IMeetingInfo.h>
#include <zuvsdk/IMeetingLiveStreamController.h>
#include <zuvsdk/IMeetingParticipantsController.h>
#include <zuvsdk/IMeetingService.h>
#include <zuvsdk/IMeetingUIController.h>
#include <zuvsdk/IPreMeetingService.h>
#include <zuvsdk/ICustomizedUIMgr.h>
#include <zuvsdk/ISettingService.h>
#include <zuvsdk/ITenantInfo.h>
#include <zuvsdk/SdkInit.h>
#include <zuvsdk/ZuvSdkDef.h>

#include <cstdint>
#include <string>

class QObject;

namespace ZUVSDK {
class IRtcSDKEventHandler;
}
namespace zuv::rtc {
struct ChannelInfo;
}

// Capture defaults the share controller builds before the workflow applies the general settings.
struct ShareCaptureDefaults {
    int width = 0;
    int height = 0;
    int frameRate = 10;
    int reserved = 0;
    bool captureMouse = true;
    bool directXCapture = true;
    bool aeroModeOff = true;
    bool layeredWindowsCapture = true;
};

// Callable from any thread; the workflow behind it guards its own records.
class MeetingWorkflowPort {
public:
    using SDKError = ZUVSDK::SDKError;
    static constexpr SDKError kOk = ZUVSDK::SDKERR_SUCCESS;

    virtual ~MeetingWorkflowPort() = default;

    // The active workflow (never null: a default instance answers when none is installed).
    static MeetingWorkflowPort* instance();
    // Installs the workflow; null restores the default. Returns the previous one.
    static MeetingWorkflowPort* install(MeetingWorkflowPort* port);

    // Wiring and life cycle.
    virtual SDKError init(const ZUVSDK::tagInitParam&, ZUVSDK::IRtcSDKEventHandler*) { return kOk; }
    virtual void uninit() {}
    // Returns when the tasks the workflow started on its own threads have ended.
    virtual void waitForWorkers() {}
    virtual void setAuthService(ZUVSDK::IAuthServiceExt*) {}
    virtual void setSettingService(ZUVSDK::ISettingService*) {}
    virtual void setRtcEvent(ZUVSDK::IRtcSDKEventHandler*) {}
    virtual void setMeetingParticipantsController(ZUVSDK::IMeetingParticipantsControllerExt*) {}
    virtual void setMeetingUIController(ZUVSDK::IMeetingUIController*) {}
    virtual void switchDomain(const wchar_t*, bool) {}
    // The meeting service's Qt object, which receives the workflow's meetingError and meetingStatus.
    virtual void attachMeetingService(QObject*) {}
    virtual void detachMeetingService(QObject*) {}

    // Meeting.
    virtual SDKError start(ZUVSDK::tagMeetingStartParam&) { return kOk; }
    virtual SDKError join(ZUVSDK::tagMeetingJoinParam&) { return kOk; }
    virtual void leave(ZUVSDK::LeaveMeetingCmd, const wchar_t*) {}
    virtual void cancelJoin() {}
    virtual bool joinOvertaken(uint64_t /*joinId*/) { return false; }
    virtual void loadItemConfigFile() {}
    virtual SDKError lockMeeting() { return kOk; }
    virtual SDKError unlockMeeting() { return kOk; }
    virtual ZUVSDK::IMeetingInfo* meetingInfo() { return nullptr; }
    virtual ZUVSDK::ITenantInfo* tenantInfo() { return nullptr; }
    virtual bool isMeetingLocked() { return false; }
    virtual void changeRoomMode(ZUVSDK::RoomMode, bool) {}
    // The meeting server's join ticket for a meeting, without touching the workflow's own records.
    virtual bool requestJoinTicketToken(const char* /*meetingId*/, std::string& /*token*/) { return false; }
    virtual std::string getMeetingTypes() { return {}; }
    virtual int start3DMeetingClient(std::string, ZUVSDK::StartType) { return 0; }
    // Conference updates: the extension text only, or the live-link switch only.
    virtual bool updateMeetingExtendJson(const std::string&) { return false; }
    virtual bool updateMeetingLink(int) { return false; }
    virtual void playRing(int) {}
    virtual void onJoined(const zuv::rtc::ChannelInfo&) {}
    virtual void syncConferenceInfo() {}
    virtual std::string displayName() { return {}; }
    // One's own name renamed in the meeting: the name a later join and the live ask for.
    virtual void setDisplayName(const std::string&) {}
    virtual bool forcedMode() { return false; }
    virtual void updateInviteTeamplate() {}

    // Meeting record fields written by the RTC event handlers.
    virtual void setMeetingLocked(bool) {}
    virtual void setRoomMode(int) {}
    virtual void setForceModeFlag(bool) {}
    virtual void setChannelAudioMuted(bool, bool) {}
    virtual void setChatWhiteList(bool) {}
    virtual void setNot3DFlag(int) {}
    virtual int boardId() { return 1; }
    virtual void setBoardId(int) {}
    virtual void setConferenceId(const std::wstring&) {}
    virtual void setLocalRecordId(const std::string&) {}
    virtual void setCloudRecordId(const std::string&) {}
    virtual void setLocalRecordPrivilege(int) {}

    // Account record of the signed-in user.
    virtual void setAccountJoinInfo(const std::string& /*rtcUserId*/, const std::string& /*displayName*/,
                                    uint64_t /*joinTime*/, const std::string& /*participantId*/) {}
    virtual std::string accountRtcUserId() { return {}; }
    virtual uint64_t accountJoinTime() { return 0; }
    virtual std::wstring accountUid() { return {}; }
    virtual std::string accountUserId() { return {}; }
    virtual std::string accountParticipantId() { return {}; }
    virtual std::string accountAvatarUrl() { return {}; }
    virtual std::wstring accountRoleTag() { return {}; }
    virtual void setAccountNickName(const std::wstring&) {}

    // Logs.
    virtual bool postErrorLog(std::string, std::string, std::string) { return false; }
    virtual void outputLog(int, const std::string&) {}
    virtual void startTrailpost(const std::string&) {}

    // Participants.
    virtual const wchar_t* getAttendeeUserName(const wchar_t*) { return L""; }
    virtual SDKError modifyUserName(const wchar_t*, const wchar_t*, bool) { return kOk; }
    virtual SDKError lowerHand(const wchar_t*) { return kOk; }
    virtual SDKError raiseHand() { return kOk; }
    virtual SDKError makeHost(const wchar_t*) { return kOk; }
    virtual SDKError kickoutUser(const wchar_t*, ZUVSDK::ExpelType, const wchar_t*) { return kOk; }
    virtual void offStage(const wchar_t*, bool) {}
    virtual void authorize(const wchar_t*, bool) {}
    virtual void reward(const wchar_t*, int) {}
    virtual void listParticipant(const std::string&) {}
    virtual void modifyMeetingHost(const std::wstring&) {}
    // The value the conference keeps for one key of a user ("onStage"); empty when unknown.
    virtual std::string getUserData(const std::string&, const std::string&) { return {}; }
    virtual void updateMeetingLinkStatus() {}

    // Audio.
    virtual SDKError muteAudio(const wchar_t*, bool) { return kOk; }
    virtual SDKError unMuteAudio(const wchar_t*, bool) { return kOk; }
    virtual bool canUnMuteBySelf() { return false; }
    virtual SDKError muteSpeaker(bool) { return kOk; }
    virtual SDKError muteAllAudio(bool) { return kOk; }
    virtual SDKError unMuteAllAudio(bool) { return kOk; }
    virtual SDKError muteAllWhenJoined(bool) { return kOk; }
    virtual SDKError connectComputerAudio() { return kOk; }
    virtual SDKError disconnectComputerAudio(bool) { return kOk; }

    // Video.
    virtual SDKError muteVideo() { return kOk; }
    virtual SDKError unmuteVideo() { return kOk; }
    virtual SDKError canAskAttendeeToStartVideo(const wchar_t*) { return kOk; }
    virtual SDKError askAttendeeToStartVideo(const wchar_t*) { return kOk; }
    virtual SDKError canStopAttendeeVideo(const wchar_t*) { return kOk; }
    virtual SDKError stopAttendeeVideo(const wchar_t*) { return kOk; }
    virtual SDKError pinVideo(bool, bool, const wchar_t*) { return kOk; }
    virtual SDKError spotlightVideo(bool, const wchar_t*, const wchar_t*) { return kOk; }
    virtual SDKError setActiveVideo(void*) { return kOk; }
    virtual SDKError setVideoRenderView(const wchar_t*, void*, const wchar_t*) { return kOk; }
    virtual SDKError subscribeVideo(const wchar_t*, const wchar_t*) { return kOk; }
    virtual SDKError unsubscribeVideo(const wchar_t*, const wchar_t*) { return kOk; }
    virtual SDKError enableDualStreamMode(bool) { return kOk; }
    virtual SDKError setRemoteVideoStreamType(const wchar_t*, const wchar_t*, ZUVSDK::REMOTE_VIDEO_STREAM_TYPE, int, int) { return kOk; }
    virtual SDKError startExternalVideoCapture(const wchar_t*, void*) { return kOk; }
    virtual SDKError stopExternalVideoCapture(const wchar_t*) { return kOk; }
    virtual SDKError setVideoFilterParam(const wchar_t*) { return kOk; }
    virtual SDKError setVideoFrameRenderType(ZUVSDK::VideoRenderType) { return kOk; }
    virtual SDKError createVideoRenderView(ZUVSDK::IVideoRenderElement**, ZUVSDK::VideoRenderElementType, void*) { return kOk; }
    virtual SDKError destroyVideoElement(ZUVSDK::IVideoRenderElement*) { return kOk; }

    // Share.
    virtual SDKError startAppShare(void*, const ShareCaptureDefaults&) { return kOk; }
    virtual SDKError startMonitorShare(int, const ShareCaptureDefaults&) { return kOk; }
    virtual SDKError startShareFrame() { return kOk; }
    virtual SDKError startSharePureComputerAudio() { return kOk; }
    virtual SDKError stopShare() { return kOk; }
    virtual SDKError blockWindowFromScreenshare(bool, void*, bool) { return kOk; }
    virtual SDKError lockShare() { return kOk; }
    virtual SDKError unlockShare() { return kOk; }
    virtual SDKError pauseCurrentSharing() { return kOk; }
    virtual SDKError resumeCurrentSharing() { return kOk; }
    virtual SDKError getViewableShareSourceList() { return kOk; }
    virtual SDKError canStartShare() { return kOk; }
    virtual SDKError isShareLocked(bool&) { return kOk; }
    virtual bool isSupportEnableShareComputerSound(bool&) { return false; }
    virtual SDKError enableShareComputerSound(bool) { return kOk; }
    virtual SDKError stopUserSharing(const wchar_t*) { return kOk; }
    virtual SDKError zoomSharedVideo(ZUVSDK::SharedZoomScale) { return kOk; }
    virtual SDKError stopCustomizedShare() { return kOk; }
    virtual SDKError pauseCustomizedShare() { return kOk; }
    virtual SDKError resumeCustomizedSharing() { return kOk; }
    virtual SDKError startScreenCaptureByScreenRect(int, const ZUVSDK::tagRectangle&) { return kOk; }
    virtual SDKError updateScreenCaptureRegion(int, const ZUVSDK::tagRectangle&) { return kOk; }

    // Recording.
    virtual SDKError resetRecording() { return kOk; }
    virtual SDKError startRecording(bool, std::string, std::string, std::string) { return kOk; }
    virtual SDKError switchRecording(std::string) { return kOk; }
    virtual SDKError stopRecording() { return kOk; }
    virtual SDKError pauseRecord() { return kOk; }
    virtual SDKError resumeRecord() { return kOk; }
    virtual SDKError updateMultistreamLayoutInfo(std::string) { return kOk; }
    virtual bool notifyServerRecordStarted(std::string, std::string, std::string, bool) { return false; }
    virtual bool notifyServerRecordEnded(std::string, std::string, bool) { return false; }
    virtual bool isInLocalRecording() { return false; }
    virtual bool isInCloudRecording() { return false; }
    virtual bool isSelfLocalRecording() { return false; }
    virtual bool isOtherLocalRecording() { return false; }
    virtual SDKError canStartRecording(bool, const char*) { return kOk; }
    virtual SDKError allowLocalRecording(const char*) { return kOk; }
    virtual SDKError disAllowLocalRecording(const char*) { return kOk; }
    virtual SDKError setLocalRecordingPrivilege(ZUVSDK::RecordingPrivilege) { return kOk; }
    virtual ZUVSDK::RecordingPrivilege currentLocalRecordingPrivilege() { return 0; }
    virtual SDKError requestHostStartCloudRecording() { return kOk; }
    virtual SDKError refuseStartCloudRecording(const char*) { return kOk; }

    // Live.
    virtual bool canStartLiveStream() { return false; }
    virtual SDKError startLiveStream(ZUVSDK::IMeetingLiveStreamInfo*) { return kOk; }
    virtual SDKError stopLiveStream() { return kOk; }
    virtual bool replyAppliedLinkUser(bool, std::string, std::string, std::string, std::string, unsigned long long) { return false; }
    virtual void playMusic(const wchar_t*) {}
    virtual void stopPlayMusic() {}

    // Chat and sync.
    virtual SDKError sendChatTo(const wchar_t*, const wchar_t*, const wchar_t*, bool, std::string) { return kOk; }
    virtual SDKError muteUserChat(const wchar_t*, const wchar_t*, const wchar_t*) { return kOk; }
    virtual SDKError unmuteUserChat(const wchar_t*, const wchar_t*, const wchar_t*) { return kOk; }
    virtual SDKError muteAllChat(std::string) { return kOk; }
    virtual SDKError unmuteAllChat(std::string) { return kOk; }
    virtual void sendSignalingMessage(std::string, std::string) {}
    virtual SDKError sendFreeLayout(const std::string&) { return kOk; }
    virtual SDKError getFreeLayouts() { return kOk; }
    virtual SDKError getBlackboardSnap(const char*, const char*) { return kOk; }

    // Pre-meeting.
    virtual std::wstring createMeeting(const ZUVSDK::tagMeetingCreateParam&) { return {}; }
    virtual const wchar_t* getPersonalMeetingId(const wchar_t*, const wchar_t*) { return L""; }

    // Devices and setting contexts, fed from RTC reports.
    virtual void onAudioDeviceChanged(const char*, const char*, int, int) {}
    virtual void onVideoDeviceChanged(const char*, int, int) {}
    virtual void notifyComputerMicDeviceChanged(int) {}
    virtual void notifyComputerCameraDeviceChanged(int) {}
    virtual void notifyComputerSpeakerDeviceChanged(int) {}
    virtual void notifyMicLevelChanged(unsigned) {}
    virtual void notifyVirtualBGVideoPlayEvent(bool, int) {}
    virtual void reapplyFaceEffects() {}
    virtual void receiveP2pMsg(const char*) {}
    virtual void receiveP2pResp(int) {}

    // Breakout groups, through the RTC adapter; false when there is no adapter.
    virtual bool hasRtcAdapter() { return false; }
    virtual void updateGroup(const std::string&) {}
    virtual void startGroup(const std::string&) {}
    virtual void finishGroup() {}
    virtual void delayGroup(int) {}
    virtual void inviteGroup(const std::string&) {}
    virtual void sendGroupCommand(const std::string&, const std::string&) {}
    virtual void getGroup() {}
    virtual void joinGroup(int) {}
    virtual void leaveGroup() {}
};
