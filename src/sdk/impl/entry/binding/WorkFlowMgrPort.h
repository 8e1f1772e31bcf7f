/*
 * Passes the SDK layer's requests to the application's workflow manager, so the SDK code depends
 * on the MeetingWorkflowPort interface rather than on the manager. The meeting service and the log
 * service reach the port through MeetingWorkflowPort::instance(). RTC event handlers use it to
 * store what the conference reported (lock, room mode, record ids) and to ask for what they need
 * next (account data, meeting info, recording rights). The class has no data members, so state set
 * through one method and read through another lives behind the port. Calls come from the RTC
 * callback queue as well as from worker threads.
 */
#pragma once

#include <meeting/MeetingWorkflowPort.h>

// The services' workflow in the application: every operation goes to MeetingWorkFlowMgr::getInstance().
class WorkFlowMgrPort : public MeetingWorkflowPort {
public:
    SDKError init(const ZUVSDK::tagInitParam& param, ZUVSDK::IRtcSDKEventHandler* handler) override;
    void uninit() override;
    void waitForWorkers() override;
    void setAuthService(ZUVSDK::IAuthServiceExt* service) override;
    void setSettingService(ZUVSDK::ISettingService* service) override;
    void setRtcEvent(ZUVSDK::IRtcSDKEventHandler* handler) override;
    void setMeetingParticipantsController(ZUVSDK::IMeetingParticipantsControllerExt* controller) override;
    void setMeetingUIController(ZUVSDK::IMeetingUIController* controller) override;
    void switchDomain(const wchar_t* url, bool flag) override;
    void attachMeetingService(QObject* service) override;
    void detachMeetingService(QObject* service) override;

    SDKError start(ZUVSDK::tagMeetingStartParam& param) override;
    SDKError join(ZUVSDK::tagMeetingJoinParam& param) override;
    // Besides an ordinary leave, the meeting service calls this for a join the user cancelled,
    // once that join's channel arrives. The end of the leave comes back to the service as
    // onLeaveChannel.
    void leave(ZUVSDK::LeaveMeetingCmd cmd, const wchar_t* reason) override;
    void cancelJoin() override;
    // True when a newer start or join has replaced the one with this id. The service asks twice
    // while handling a join success, and drops the channel on true. It does not ask for id 0.
    bool joinOvertaken(uint64_t joinId) override;
    void loadItemConfigFile() override;
    SDKError lockMeeting() override;
    SDKError unlockMeeting() override;
    ZUVSDK::IMeetingInfo* meetingInfo() override;
    ZUVSDK::ITenantInfo* tenantInfo() override;
    bool isMeetingLocked() override;
    void changeRoomMode(ZUVSDK::RoomMode mode, bool sync) override;
    // The bool tells whether the request worked; the token itself comes back through the
    // reference.
    bool requestJoinTicketToken(const char* meetingId, std::string& token) override;
    std::string getMeetingTypes() override;
    int start3DMeetingClient(std::string text, ZUVSDK::StartType type) override;
    bool updateMeetingExtendJson(const std::string& json) override;
    bool updateMeetingLink(int link) override;
    // The meeting service passes 1 when somebody joins after the local user and 2 when somebody
    // goes offline.
    void playRing(int kind) override;
    // Called during a join success, after the account's join info and the local participant are
    // stored but before the service's status becomes in-meeting. An implementation must not rely
    // on that status yet.
    void onJoined(const zuv::rtc::ChannelInfo& channel) override;
    // For a meeting of start type 2 the service calls this from a worker about half a second after
    // the join, before it reads meetingInfo() for the room mode.
    void syncConferenceInfo() override;
    // Read at join time and handed straight back in setAccountJoinInfo; setDisplayName follows
    // when the conference reports a new nickname for the local user.
    std::string displayName() override;
    void setDisplayName(const std::string& name) override;
    bool forcedMode() override;
    // Called when the live state becomes 1.
    void updateInviteTeamplate() override;

    void setMeetingLocked(bool locked) override;
    // The service passes 2 for "class" and 1 for "meeting"; with another mode text it does not
    // call this.
    void setRoomMode(int mode) override;
    void setForceModeFlag(bool force) override;
    void setChannelAudioMuted(bool muted, bool allowUnmuteBySelf) override;
    // The service passes the same value here that it gives the chat controller as the chat room's
    // muted state.
    void setChatWhiteList(bool on) override;
    // An inverted flag: 0 when the client type is "3D", 1 for another type.
    void setNot3DFlag(int flag) override;
    // The service compares this with the reported board and calls setBoardId only when they
    // differ, so a repeated report raises no second notification.
    int boardId() override;
    void setBoardId(int id) override;
    void setConferenceId(const std::wstring& id) override;
    // Holds the id of the local user's own recording; an empty string clears it. Another user's
    // local recording does not reach this setter.
    void setLocalRecordId(const std::string& id) override;
    // Unlike the local id, this is set whoever started the cloud recording, and cleared with an
    // empty string when the reported state is not 0.
    void setCloudRecordId(const std::string& id) override;
    // The service passes 1 for "all", 2 for "assign" and 0 for other text.
    void setLocalRecordPrivilege(int privilege) override;

    // Must come before accountJoinTime() is used for a comparison: the service decides from it who
    // was in the meeting before the local user.
    void setAccountJoinInfo(const std::string& rtcUserId, const std::string& displayName, uint64_t joinTime,
                            const std::string& participantId) override;
    // The service compares this id with the one in a nickname change to tell whether the local
    // user was renamed.
    std::string accountRtcUserId() override;
    uint64_t accountJoinTime() override;
    std::wstring accountUid() override;
    std::string accountUserId() override;
    std::string accountParticipantId() override;
    std::string accountAvatarUrl() override;
    std::wstring accountRoleTag() override;
    void setAccountNickName(const std::wstring& name) override;

    // A blocking round trip, so the meeting service runs it on a worker. A call from the RTC
    // callback queue would hold up the events behind it.
    bool postErrorLog(std::string tag, std::string detail, std::string extra) override;
    // Takes UTF-8 text; the log service converts wide strings first.
    void outputLog(int level, const std::string& text) override;
    // Reached both from the log service's uploadLog and from a "logCommand" signaling message;
    // both skip null and empty commands.
    void startTrailpost(const std::string& command) override;

    const wchar_t* getAttendeeUserName(const wchar_t* userId) override;
    SDKError modifyUserName(const wchar_t* userId, const wchar_t* name, bool save) override;
    SDKError lowerHand(const wchar_t* userId) override;
    SDKError raiseHand() override;
    SDKError makeHost(const wchar_t* userId) override;
    SDKError kickoutUser(const wchar_t* userId, ZUVSDK::ExpelType type, const wchar_t* text) override;
    void offStage(const wchar_t* userId, bool toGuest) override;
    void authorize(const wchar_t* userId, bool allow) override;
    void reward(const wchar_t* userId, int count) override;
    void listParticipant(const std::string& request) override;
    void modifyMeetingHost(const std::wstring& userId) override;
    std::string getUserData(const std::string& userId, const std::string& key) override;
    void updateMeetingLinkStatus() override;

    SDKError muteAudio(const wchar_t* userId, bool flag) override;
    SDKError unMuteAudio(const wchar_t* userId, bool flag) override;
    bool canUnMuteBySelf() override;
    SDKError muteSpeaker(bool mute) override;
    SDKError muteAllAudio(bool allow) override;
    SDKError unMuteAllAudio(bool request) override;
    SDKError muteAllWhenJoined(bool mute) override;
    SDKError connectComputerAudio() override;
    SDKError disconnectComputerAudio(bool flag) override;

    SDKError muteVideo() override;
    SDKError unmuteVideo() override;
    SDKError canAskAttendeeToStartVideo(const wchar_t* userId) override;
    SDKError askAttendeeToStartVideo(const wchar_t* userId) override;
    SDKError canStopAttendeeVideo(const wchar_t* userId) override;
    SDKError stopAttendeeVideo(const wchar_t* userId) override;
    SDKError pinVideo(bool pin, bool flag, const wchar_t* userId) override;
    SDKError spotlightVideo(bool active, const wchar_t* userId, const wchar_t* streamId) override;
    SDKError setActiveVideo(void* view) override;
    SDKError setVideoRenderView(const wchar_t* userId, void* view, const wchar_t* streamId) override;
    SDKError subscribeVideo(const wchar_t* userId, const wchar_t* deviceId) override;
    SDKError unsubscribeVideo(const wchar_t* userId, const wchar_t* deviceId) override;
    SDKError enableDualStreamMode(bool enable) override;
    SDKError setRemoteVideoStreamType(const wchar_t* userId, const wchar_t* streamId, ZUVSDK::REMOTE_VIDEO_STREAM_TYPE type,
                                      int width, int height) override;
    SDKError startExternalVideoCapture(const wchar_t* deviceId, void* source) override;
    SDKError stopExternalVideoCapture(const wchar_t* deviceId) override;
    SDKError setVideoFilterParam(const wchar_t* param) override;
    SDKError setVideoFrameRenderType(ZUVSDK::VideoRenderType type) override;
    SDKError createVideoRenderView(ZUVSDK::IVideoRenderElement** out, ZUVSDK::VideoRenderElementType type, void* parent) override;
    SDKError destroyVideoElement(ZUVSDK::IVideoRenderElement* element) override;

    SDKError startAppShare(void* window, const ShareCaptureDefaults& defaults) override;
    SDKError startMonitorShare(int displayId, const ShareCaptureDefaults& defaults) override;
    SDKError startShareFrame() override;
    SDKError startSharePureComputerAudio() override;
    SDKError stopShare() override;
    SDKError blockWindowFromScreenshare(bool block, void* window, bool flag) override;
    SDKError lockShare() override;
    SDKError unlockShare() override;
    SDKError pauseCurrentSharing() override;
    SDKError resumeCurrentSharing() override;
    SDKError getViewableShareSourceList() override;
    SDKError canStartShare() override;
    // Two results: the SDKError says whether the question could be answered, the reference carries
    // the answer. Check the error before reading it.
    SDKError isShareLocked(bool& locked) override;
    // The support answer is in the reference; the returned bool is separate from it.
    bool isSupportEnableShareComputerSound(bool& supported) override;
    SDKError enableShareComputerSound(bool enable) override;
    SDKError stopUserSharing(const wchar_t* userId) override;
    SDKError zoomSharedVideo(ZUVSDK::SharedZoomScale scale) override;
    SDKError stopCustomizedShare() override;
    SDKError pauseCustomizedShare() override;
    SDKError resumeCustomizedSharing() override;
    SDKError startScreenCaptureByScreenRect(int screen, const ZUVSDK::tagRectangle& rect) override;
    SDKError updateScreenCaptureRegion(int screen, const ZUVSDK::tagRectangle& rect) override;

    SDKError resetRecording() override;
    SDKError startRecording(bool single, std::string uid, std::string folder, std::string layout) override;
    SDKError switchRecording(std::string layout) override;
    SDKError stopRecording() override;
    SDKError pauseRecord() override;
    SDKError resumeRecord() override;
    SDKError updateMultistreamLayoutInfo(std::string layout) override;
    bool notifyServerRecordStarted(std::string conferenceId, std::string roomId, std::string name, bool cloud) override;
    bool notifyServerRecordEnded(std::string conferenceId, std::string roomId, bool cloud) override;
    bool isInLocalRecording() override;
    bool isInCloudRecording() override;
    bool isSelfLocalRecording() override;
    bool isOtherLocalRecording() override;
    // A question, not an action: the service treats SDKERR_SUCCESS as permission and other values
    // as refusal. The user id is UTF-8 here, while most neighbouring calls take wide strings.
    SDKError canStartRecording(bool cloud, const char* userId) override;
    SDKError allowLocalRecording(const char* userId) override;
    SDKError disAllowLocalRecording(const char* userId) override;
    SDKError setLocalRecordingPrivilege(ZUVSDK::RecordingPrivilege privilege) override;
    ZUVSDK::RecordingPrivilege currentLocalRecordingPrivilege() override;
    SDKError requestHostStartCloudRecording() override;
    SDKError refuseStartCloudRecording(const char* userId) override;

    bool canStartLiveStream() override;
    SDKError startLiveStream(ZUVSDK::IMeetingLiveStreamInfo* info) override;
    SDKError stopLiveStream() override;
    bool replyAppliedLinkUser(bool agree, std::string uid, std::string userId, std::string accountType,
                              std::string userName, unsigned long long bid) override;
    void playMusic(const wchar_t* path) override;
    void stopPlayMusic() override;

    SDKError sendChatTo(const wchar_t* receiver, const wchar_t* content, const wchar_t* role, bool toGroup,
                        std::string groupId) override;
    SDKError muteUserChat(const wchar_t* userId, const wchar_t* usersJson, const wchar_t* groupId) override;
    SDKError unmuteUserChat(const wchar_t* userId, const wchar_t* usersJson, const wchar_t* groupId) override;
    SDKError muteAllChat(std::string groupId) override;
    SDKError unmuteAllChat(std::string groupId) override;
    void sendSignalingMessage(std::string message, std::string receiver) override;
    SDKError sendFreeLayout(const std::string& layout) override;
    SDKError getFreeLayouts() override;
    SDKError getBlackboardSnap(const char* snap, const char* layoutId) override;

    std::wstring createMeeting(const ZUVSDK::tagMeetingCreateParam& param) override;
    const wchar_t* getPersonalMeetingId(const wchar_t* first, const wchar_t* second) override;

    // The meeting service forwards audio device reports only for state 1, so other states do not
    // arrive from that handler.
    void onAudioDeviceChanged(const char* id, const char* name, int type, int state) override;
    // Forwarded by the meeting service only for type 3 with state 1.
    void onVideoDeviceChanged(const char* id, int type, int state) override;
    void notifyComputerMicDeviceChanged(int count) override;
    void notifyComputerCameraDeviceChanged(int count) override;
    void notifyComputerSpeakerDeviceChanged(int count) override;
    void notifyMicLevelChanged(unsigned level) override;
    void notifyVirtualBGVideoPlayEvent(bool enabled, int error) override;
    // Called each time the camera stream starts, so that the effects are set on the new stream.
    void reapplyFaceEffects() override;
    // Passed on by the service only while in a meeting and only with a non-null message.
    void receiveP2pMsg(const char* message) override;
    void receiveP2pResp(int code) override;

    bool hasRtcAdapter() override;
    void updateGroup(const std::string& group) override;
    void startGroup(const std::string& group) override;
    void finishGroup() override;
    void delayGroup(int delay) override;
    void inviteGroup(const std::string& operation) override;
    void sendGroupCommand(const std::string& command, const std::string& data) override;
    void getGroup() override;
    void joinGroup(int roomId) override;
    void leaveGroup() override;
};
