#pragma once

// The meeting UI's single door into the SDK layer: wraps the service and controller calls, answers
// the questions about the meeting, its participants and the tenant's switches, and receives every
// SDK event, which it hands on the main thread to the UI hubs and to its wrapper listeners.

#include <zuvsdk/IAuthService.h>
#include <zuvsdk/ICustomizedUIMgr.h>
#include <zuvsdk/ILogService.h>
#include <zuvsdk/IMeetingBreakoutRoomsController.h>
#include <zuvsdk/IMeetingUIController.h>
#include <zuvsdk/ISettingService.h>
#include <zuvsdk/SdkInit.h>

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "EventSinkPool.h"
#include "ISDKMeetingEventWrapper.h"

class QTimer;
class QWidget;
class ConferencePrompts;

// The parameters of the next live stream, as the live-stream controller reads them.
class LiveStreamInfo : public ZUVSDK::IMeetingLiveStreamInfo {
public:
    std::wstring name;
    std::wstring secondText;
    std::wstring thirdText;
    std::wstring bannerId;
    bool firstFlag = false;
    bool secondFlag = false;
    bool thirdFlag = false;

    const wchar_t* getName() override { return name.c_str(); }
    const wchar_t* getSecondText() override { return secondText.c_str(); }
    bool getSecondFlag() override { return secondFlag; }
    bool getFirstFlag() override { return firstFlag; }
    const wchar_t* getThirdText() override { return thirdText.c_str(); }
    const wchar_t* getBannerId() override { return bannerId.c_str(); }
    bool getThirdFlag() override { return thirdFlag; }
    virtual ~LiveStreamInfo() = default;
};

// A thread-safe list of 64-bit user ids in insertion order; -1 for an index outside it.
class UserIdsList : public ZUVSDK::IList<long long> {
public:
    int count() override;
    long long item(int index) override;
    virtual void clear();
    virtual void add(long long id);

private:
    std::mutex m_lock;
    std::vector<long long> m_ids;
};

enum MEETING_MODULE : int {
    MODULE_CHAT = 2,
    MODULE_LINK = 3,
    MODULE_MEMBER_LIST = 4,
    MODULE_5 = 5,
    MODULE_6 = 6,
    MODULE_WHITEBOARD = 7,
};

class ConferenceManager : public QObject, public ISDKMeetingEventWrapper {
    Q_OBJECT
public:
    static ConferenceManager* getInstance();

    // --- instance, initialisation and wiring ------------------------------------------------------
    void init(const ZUVSDK::tagInitParam& param, const ZUVSDK::tagSDKEngine& engine);
    void unInit();
    void reInit();
    QString currentLanguage() const;
    QString environment() const { return m_environment; }
    void outputLog(int level, const QString& text);
    void setMeetingEventHandler(ZUVSDK::IMeetingServiceEvent* handler);
    void setMeetingReconnecting(bool reconnecting);
    void changeRoomMode(int mode, bool notify, bool byUser);
    void switchDisplayMode(ZUVSDK::DisplayMode mode);
    int roomMode() const { return m_roomMode.load(); }
    // The sync flag of the last room-mode change the meeting sent.
    bool roomModeSynced() const { return m_roomModeLocked.load(); }
    void setVideoLocked(bool locked) { m_videoLocked = locked; }
    bool isVideoLocked() const { return m_videoLocked.load(); }
    bool isReconnecting() const { return m_reconnecting.load(); }
    bool isNetworkStatsRunning() const;
    QString activeVideoUserId() const;
    LiveStreamInfo& liveStreamInfo() { return m_liveStreamInfo; }

    // Dialogs and message boxes go through this seam; the default shows the UI's own dialogs.
    void setPrompts(std::shared_ptr<ConferencePrompts> prompts);

    // --- join completion, rejoin and leave --------------------------------------------------------
    void onJoinedSuccess();
    void leaveConference(ZUVSDK::LeaveMeetingCmd cmd, std::wstring reason);
    void ReJoinMeeting();
    void initDefaultProductMode();
    bool isInMeeting();
    ZUVSDK::MeetingStatus getMeetingStatus();

    // --- microphone, camera and hands -------------------------------------------------------------
    int muteLocalMicrophone(bool mute, bool flag);
    int muteLocalVideo(bool mute);
    void controlUserDevice(std::wstring userId, int deviceType, bool mute);
    void muteAllUsers(bool mute, bool allowUnmuteBySelf);
    void muteAllWhenJoined(bool mute);
    void raiseUserHand(std::wstring userId, bool raise);
    void putDownMyHand();
    void putDownAllHands();
    void kickoutUser(int type, std::wstring userId);
    void connectPCAudioDevice();
    void disconnectPCAudioDevice(bool flag);
    void enableHowlingNotify(bool enable);
    bool isHowlingDetectorEnabled() const { return true; }

    // --- screen sharing ---------------------------------------------------------------------------
    bool canStartShare();
    void startMonitorShare(int monitorId, std::wstring reserved);
    void startAppShare(void* window);
    void switchAppShare(void* window);
    void startWhiteBoardShare(void* view);
    void stopShare();
    void pauseShare();
    void resumeShare();
    void stopUserScreenCast(std::wstring userId);
    int getSharingStatus();
    bool isMeetingInSharing();
    std::wstring getShareHostUserId();
    std::wstring getSharingUserName();
    void setShareVideoScaled(int scale);
    void setShareFilterParam(const QString& param);
    bool canSharePCSound();
    void enableSharePCSound(bool enable);
    void blockWindowFromScreenShare(bool block, void* window, bool flag);
    void delayDetectLiveWndOnTop();
    void updateShareRegion() {}
    bool canMinimizeShareView() const { return false; }

    // --- live streaming and the live share --------------------------------------------------------
    void checkIfNeedAutoStartLive();
    void startLive();
    void stopLive();
    bool canStartLive();
    bool isInLiving();
    int currentLiveStatus();
    bool canPublishLiveStream();
    bool updateLiveStreamStatus(bool checkAutoLive);
    bool check2StartCustomizedShare();
    bool startCustomizedShare(void* unused);
    void stopCustomizedShare();
    void pauseLiveStream(bool pause);
    bool enableLiveLink(bool enable);
    bool replyAppliedLinkUser(bool accept, std::string uid, std::string userId, std::string accountType,
                              std::string userName, unsigned long long bid);
    void playLiveBackgroundMusic();
    void stopPlayLiveBackgroundMusic();
    // The window id of the meeting's own window, 0 when it is not found. The default asks the
    // application data's main window.
    void setSelfWindowIdQuery(std::function<unsigned long long()> query);
    // Waits until a running automatic live start has ended (tests and shutdown).
    void waitForAutoLive();

    // --- moderation and participant identity ------------------------------------------------------
    bool downstage(const QString& userId, bool onStage);
    bool downstageAll();
    bool authorize(const QString& userId, bool authorized);
    bool reward(const QString& userId, int value);
    void changeHost(std::wstring userId);
    void reclaimHost();
    void changeNickName(std::wstring userId, std::wstring name);
    void listParticipant(const QString& request);
    void muteUserChat(const QString& userId, const QString& userName);
    void unmuteUserChat(const QString& userId, const QString& userName);
    void muteAllChat();
    void unmuteAllChat();
    void lockMeeting(bool lock);
    ZUVSDK::IParticipantInfo* getMyselfInfo();
    bool isLocalOnStage();
    bool isLocalHandRaised();
    bool isLocalFreeLayout();
    bool isMeHost();
    ZUVSDK::IParticipantInfo* getParticipantById(std::wstring userId);
    bool isUserAudioMuted(const QString& userId);
    bool isUserOnStage(const QString& userId);
    QString selfUserId() const;
    bool isMeetingStageEnabled();
    // Whole ids in any letter case: another participant whose id is part of ours is not us.
    bool isMySelf(const std::wstring& userId);
    bool isMySelf(const QString& userId);

    // --- breakout rooms and group invitation ------------------------------------------------------
    void getBreakoutRooms();
    QString getBreakoutRoomName();
    void updateBreakoutRooms(const QString& rooms);
    void startBreakoutRoom(const QString& settings);
    void finishBreakoutRoom();
    void delayBreakoutRoom(int delay);
    void inviteBreakoutRoom(ZUVSDK::BREAKOUT_ROOM_OPERATION operation);
    void assignBreakoutRoom(const QString& roomId, const QString& participantId);
    void continueBreakoutRoom();
    void joinBreakoutRoom(int roomId);
    void leaveBreakoutRoom();
    // Hands the people to invite, the people present, the local user's external id and the
    // invitation JSON to the embedding application; the JSON is valid during the call only.
    using GroupInviteHandler =
        std::function<void(UserIdsList& invite, UserIdsList& present, long long selfId, const wchar_t* json)>;
    void setGroupInviteHandler(GroupInviteHandler handler);
    void groupInvite(UserIdsList& invite);
    // The attendee key as an invitation carries it: never the key itself.
    static QString invitationKey(const QString& attendeeKey);

    // --- tenant feature checks --------------------------------------------------------------------
    bool canShowLiveStatus();
    bool canShowLiveControl();
    bool isAutoLiveEnabled();
    bool isOpenLive();
    int linkRequestMax();
    bool isLinkInEnabled();
    bool shouldStopLiveBeforeSetHost();
    bool isMemberListEnabled();
    bool isToolBoxEnabled();
    bool isMeetingChatEnabled();
    bool canShowAppTitle();
    bool canShowMeetingDuration();
    bool canShowMeetingID();
    bool isInvitationEnabled();
    bool canFeedback();
    QString getFeedbackUrl();
    bool isBrushEnabledWithAuthorize();
    bool isMultiCamerasEnabled();
    bool isAutoAdjustMicEnabled();
    int maxVideoNumPerPage();
    int getMaxVideoNumPerPageInFloat();
    bool ifFHDVideoSupport();
    bool canFullscreenProjector();
    bool canSwitchTo3D();
    int productType();
    QString tenantId();
    QString getMoxAppID();
    QString getAppName();
    bool isMeetingModuleValid(int module);
    bool IsMeetingPluginEnabled();
    // The chat tool's "enable" switch; answered by the tool plug-in host once it is installed.
    void setChatToolEnabledQuery(std::function<bool()> query);

    // --- meeting, account and folder queries, media and sync wrappers ----------------------------
    ZUVSDK::IMeetingInfo* getMeetingInfo();
    QString getMeetingID();
    QString getRoomID();
    QString getMeetingDomain();
    QString getMeetingCreatorName();
    // The whole room's chat muted, as the meeting record stands (no record: not muted).
    bool isChatroomAllMuted();
    // The local user may not write in the chat now: the host always may; in a muted room only the
    // white list writes, else the black list is muted. No records: not muted.
    bool isMyChatMuted();
    bool isCurrentIn3DUI();
    QString getJoinTicket(const QString& meetingId);
    QString getMeetingTypes();
    ZUVSDK::SDKError start3DMeetingClient(std::string text);
    ZUVSDK::SDKError updateMeetingInfo(std::string& extendJson);
    QString getMeetingToken();
    QString getAuthorizationInfo();
    uint64_t getTokenExpireTime();
    uint64_t getBeginTime();
    uint64_t getServerTick();
    uint64_t getServerTime();
    QString getZUVUCKey();
    QString getUCAuth(const wchar_t* url);
    QString getIMBroadcastServer();
    QString getCachePath();
    QString thumbFilePath();
    QString dumpFilePath();
    QString logFilePath();
    QString configFilePath();
    // Where the conference layer writes the whiteboard snapshots it downloads ("snap" beside the
    // settings, as the engine's snapshot receiver has it).
    QString snapshotFolder();
    void clearCacheData() {}
    void createVideoElement(ZUVSDK::IVideoRenderElement** out, ZUVSDK::VideoRenderElementType type,
                            void* parent);
    void destroyVideoElement(ZUVSDK::IVideoRenderElement* element);
    bool subscribeVideo(std::wstring userId, std::wstring trackId, bool flag);
    bool unsubscribeVideo(std::wstring userId, std::wstring trackId, bool flag);
    void startMultiCameras(std::wstring deviceId, void* view);
    void stopMultiCameras(std::wstring deviceId);
    void spotlightVideo(bool on, const QString& userId, const QString& streamId);
    void postH5Message(const QString& to, const QString& data);
    void sendFreeLayout(const QString& layout);
    void getFreeLayouts();
    void getBlackboardSnap(const QString& snap, const QString& layoutId);
    bool canStartRecording(bool cloud, const QString& userId);
    int getLocalRecordPrivilege();
    void setLocalRecordPrivilege(int privilege);
    // Keeps the chosen camera background (CameraBg/image, up to 512 characters) and switches the
    // camera's background replacement on with it, or off.
    int enableFaceReplaceEffect(bool enable, const QString& image);

    // --- error texts, logs and crash reports ------------------------------------------------------
    QString getSDKErrorString(ZUVSDK::SDKError code);
    QString getMeetingFailString(ZUVSDK::MeetingFailCode code);
    void printfLog(int level, std::string text);
    bool postErrorLog(std::string code, std::string message, std::string extra);
    QString readCrashCallStack(const QString& unused);
    // Whether the report of an earlier crash may be sent; asked on the main thread at join
    // completion. The default reads the user's setting, which is off until the user turns it on.
    void setCrashUploadConsent(std::function<bool()> consent);
    // Waits for a running crash report upload (tests and shutdown).
    void waitForCrashUpload();

    // --- devices, volumes and settings ------------------------------------------------------------
    int setPlaybackDevice(const char* deviceId);
    int setRecordingDevice(const char* deviceId);
    int setVideoDevice(int unused, const char* deviceId);
    int muteLocalSpeaker(bool mute);
    int setLocalMicVolume(int volume);
    int getLocalMicVolume();
    bool isLocalMicMute();
    int setLocalSpeakerVolume(int volume);
    int getLocalSpeakerVolume();
    bool isLocalSpeakerMute();
    int startPlaybackDeviceTest(std::string speakerId);
    int stopPlaybackDeviceTest();
    int startRecordingDeviceTest(std::string micId, std::string speakerId);
    int stopRecordingDeviceTest();
    int getPlaybackCurVolumeLevel();
    int getRecordingCurVolumeLevel();
    bool isJoinWithComputerAudio();
    bool isAutoMuteVideoWhenJoined();
    bool isCloudRecordEnabled();
    bool isLocalRecordEnabled();
    bool isLocalRecordSettingEnabled();
    bool isSpeechExcitationTurnOn();
    bool isDualScreenEnabled();
    void setDualScreenEnabled(bool enable);
    bool isAutoFullScreenWhenViewShare();
    bool isShowGreenBorderWhenShare();
    bool canShareApplication();

    // --- participant, sharing and account queries -------------------------------------------------
    bool isHost(std::wstring userId);
    bool isNameLabelEditable();
    bool isMeCreator();
    QString getUserNameFromList(std::wstring userId);
    QString getUserNameFromServer(std::wstring userId);
    ZUVSDK::IParticipantInfo* getHostInfo();
    int getParticipantsCount();
    int getParticipantsValidCount();
    int getMeetingHostCount();
    int getParticipantsList(std::vector<ZUVSDK::IParticipantInfo*>& out, int offset, int limit);
    bool isMyAudioMuted();
    bool isMeetingLocked();
    bool isBrushEnabled();
    ZUVSDK::IParticipantInfo* getSharingUserInfo();
    bool isSelfSharing();
    bool isViewOtherSharing();
    bool isSharingStream(const QString& userId, const QString& streamId);
    uint64_t getUserJoinTime(bool host, bool self, uint64_t joinTime);
    uint64_t getParticipantJoinTime(const QString& userId);
    uint64_t getSelfJoinTime();
    void resizeVideoView(ZUVSDK::IList<ZUVSDK::tagVideoViewRect>* views);
    void setRemoteVideoStreamType(const QString& userId, const QString& streamId,
                                  ZUVSDK::REMOTE_VIDEO_STREAM_TYPE type, int width, int height);
    QString getMeetingUid();
    QString getMyThirdPartyUid();
    QString brushUuid();
    bool supportMultiRoomMode();
    bool canSwitchRoomMode();
    void setShareRender(void*) {}
    void startAnnotate() {}
    void stopAnnotate() {}

    // --- wrapper listeners ------------------------------------------------------------------------
    void addSDKWrapperEventListener(ISDKMeetingEventWrapper* listener);
    void removeSDKWrapperEventListener(ISDKMeetingEventWrapper* listener);
    // Builds the web-bridge JSON of a participant; installed by the web bridge.
    void setParticipantJsonMaker(std::function<bool(ZUVSDK::IParticipantInfo*, QJsonObject&)> maker);

    // --- SDK events (any thread; handed on on the main thread) -----------------------------------
    void onMeetingStatusChanged(ZUVSDK::MeetingStatus status, const char* message, int code) override;
    void onMeetingError(int code, const char* message) override;
    void onRoomModeChanged(const char* mode, bool forced) override;
    void onDisplayModeChanged(ZUVSDK::DisplayMode mode) override;

    void onUserJoin(std::vector<ZUVSDK::IParticipantInfo*>& list, const wchar_t* userId,
                    const wchar_t* text) override;
    void onUserLeft(std::vector<ZUVSDK::IParticipantInfo*>& list, const wchar_t* userId,
                    const wchar_t* meetingUid) override;
    void onHostChangeNotification(const wchar_t* userId) override;
    void onLowOrRaiseHandStatusChanged(const wchar_t* userId, bool lowered, bool flag) override;
    void onUserNameChanged(const wchar_t* userId, const wchar_t* name) override;
    void onUserApplyLink(const char* json) override;
    void onUserApplyUnlink(const char* json) override;
    void onIsOnStageChanged(const wchar_t* userId, bool onStage) override;
    void onAuthorizedChnaged(const wchar_t* userId, bool authorized) override;
    void onMuteChatChanged(const wchar_t* userId, bool whiteMute, bool blackMute) override;
    void onRewardChanged(const wchar_t* userId, int reward) override;
    void onUserRoleChanged(const wchar_t* userId) override;
    void onLinkStatusChanged(ZUVSDK::LinkStatus status) override;
    void onNetworkQualityChanged(const wchar_t* userId, int quality) override;
    void onPhoneCallStatusChanged(const wchar_t* userId, bool inCall) override;
    void onUserClientTypeChanged(const wchar_t* userId, int type) override;
    void onListParticipantData(const wchar_t* request, const wchar_t* data) override;

    void onUserAudioStatusChange(const wchar_t* userId, bool muted, bool byHost, bool failed) override;
    void onUserActiveAudioChange(ZUVSDK::IList<wchar_t*>* speakers) override;
    void onHostRequestStartAudio() override;
    void onHostMuteAllAudio(bool allMuted, bool allowUnmuteBySelf) override;
    void onAudioVolumeIndication(const wchar_t* userId, unsigned int volume, int reserved) override;
    void onAudioEchoNotification() override;

    void onUserVideoAvalible(ZUVSDK::IUserVideo* video) override;
    void onUserVideoRemoved(ZUVSDK::IUserVideo* video) override;
    void onUserVideoStatusChange(const wchar_t* userId, ZUVSDK::IUserVideo* video) override;
    void onHostRequestStartVideo() override;
    void onActiveSpeakerVideoUserChanged(const wchar_t* userId) override;
    void onActiveVideoUserChanged(const wchar_t* userId) override;
    void onExternalVideoCaptureStateChanged(const wchar_t* deviceId, int state) override;

    void onSharingStatusChanged(ZUVSDK::SharingStatus status, const wchar_t* userId) override;
    void onComputerSoundShareStatus(bool on) override;

    void onRecordingStatus(bool self, ZUVSDK::RecordingStatus status) override;
    void onCloudRecordingStatus(bool self, ZUVSDK::RecordingStatus status) override;
    void onRecordPrivilegeChanged(bool allowed) override;

    void onComputerCameraDeviceChanged(int count) override;
    void onDefaultCameraDeviceChanged(const wchar_t* id, const wchar_t* name) override;
    void onVirtualBGVideoPlayError(ZUVSDK::VirtualBGError error) override;
    void onComputerMicDeviceChanged(int count) override;
    void onComputerSpeakerDeviceChanged(int count) override;
    void onDefaultMicphoneDeviceChanged(const wchar_t* id, const wchar_t* name) override;
    void onDefaultSpeakerDeviceChanged(const wchar_t* id, const wchar_t* name) override;
    void onMicSpkVolumnChanged(unsigned int micVolume, unsigned int speakerVolume) override;

    void onSnapFileReceived(const wchar_t* first, const wchar_t* second) override;
    void onSyncDataReceived(const wchar_t* first, const wchar_t* second) override;
    void onTextMessageReceived(const wchar_t* sender, const wchar_t* message) override;

    void onLiveStatusChange(ZUVSDK::LiveStatus status) override;
    void onLiveStreamStatusChanged(ZUVSDK::LiveStreamStatus status) override;

    void onChatStautsChangedNotification(ZUVSDK::tagChatStatus* status) override;
    void onChatResetNotification(const char* groupId, const char* conversationId) override;

    void onAudioStatsReceived(ZUVSDK::IAudioStats* stats) override;
    void onVideoStatsReceived(ZUVSDK::IVideoStats* stats) override;

    ~ConferenceManager() override;

    // The controllers the recording service drives; null while the meeting service has none.
    ZUVSDK::IMeetingRecordingController* recordingController() const { return m_recordingController; }
    ZUVSDK::ISettingService* settingService() const { return m_settingService; }
    ZUVSDK::IMeetingChatController* chatController() const { return m_chatController; }
    // The breakout management page sends its messages to the groups through it.
    ZUVSDK::IMeetingBreakoutRoomsController* breakoutController() const { return m_breakoutController; }

private slots:
    // Every 10 s between join completion and leave.
    void reportNetworkStats();

private:
    ConferenceManager();
    ZUVSDK::ITenantInfo* tenant();
    ZUVSDK::IParticipantInfo* selfRecord();  // refreshes the own user id
    ZUVSDK::IParticipantInfo* recordOf(const std::wstring& userId);
    // The first record, by index, that matches; with matches given, also counts all that match.
    ZUVSDK::IParticipantInfo* findRecord(const std::function<bool(ZUVSDK::IParticipantInfo&)>& match,
                                         int* matches);
    bool isSelfHost();
    QString roleWord() const;
    QWidget* dialogParent() const;
    void raiseMyHand();
    void showToast(int type, const QString& text);
    void setChatMute(bool mute, const QString* userId, const QString* userName);
    bool sharingOn();
    void startCrashUpload();
    // Runs fn on the main thread, after every event handed on before it, unless the meeting was reset
    // (a rejoin, its end) after the event came: the old session's events never reach the new one.
    static void onMain(std::function<void()> fn);
    // The same for the machine's own news (its devices), which every session needs.
    static void onMainAnySession(std::function<void()> fn);
    template <class Fn>
    void fanOut(Fn&& fn);
    void fanOutVideo(ZUVSDK::IUserVideo* video,
                     void (ZUVSDK::IMeetingVideoCtrlEvent::*handler)(ZUVSDK::IUserVideo*));

    std::wstring ownUserId() const;
    void setOwnUserId(const std::wstring& id);

    ZUVSDK::ILogService* m_logService = nullptr;
    ZUVSDK::IAuthServiceExt* m_authService = nullptr;
    ZUVSDK::ISettingService* m_settingService = nullptr;
    ZUVSDK::IMeetingService* m_meetingService = nullptr;
    ZUVSDK::ICustomizedUIMgr* m_customizedUIMgr = nullptr;
    ZUVSDK::ICustomizedVideoContainer* m_videoContainer = nullptr;
    ZUVSDK::IMeetingBreakoutRoomsController* m_breakoutController = nullptr;
    ZUVSDK::IMeetingParticipantsController* m_participantsController = nullptr;
    ZUVSDK::IMeetingVideoController* m_videoController = nullptr;
    ZUVSDK::IMeetingAudioController* m_audioController = nullptr;
    ZUVSDK::IMeetingShareController* m_shareController = nullptr;
    ZUVSDK::IMeetingChatController* m_chatController = nullptr;
    ZUVSDK::IMeetingRecordingController* m_recordingController = nullptr;
    ZUVSDK::IMeetingLiveStreamController* m_liveStreamController = nullptr;
    ZUVSDK::IMeetingSyncController* m_syncController = nullptr;
    mutable std::mutex m_textLock;  // own user id and active video user id: written on two threads
    std::wstring m_ownUserId;
    int m_language = 2;
    QString m_environment;
    std::atomic<bool> m_videoLocked{false};
    std::atomic<bool> m_reconnecting{false};
    // Join completion has run since the last reInit: a rejoin of the same meeting keeps the live choice.
    bool m_joinCompleted = false;
    QString m_productName;
    QString m_activeVideoUserId;
    QString m_appName;
    QString m_meetingId;
    QString m_attendeeKey;  // a credential: never logged
    QString m_ownUserName;
    LiveStreamInfo m_liveStreamInfo;
    ZUVUISDK::EventSinkPool<ISDKMeetingEventWrapper> m_wrapperListeners;
    std::atomic<int> m_roomMode{1};
    std::atomic<bool> m_roomModeLocked{false};
    QTimer* m_networkStatsTimer = nullptr;
    bool m_lastHandState = false;
    std::shared_ptr<ConferencePrompts> m_prompts;
    std::function<bool()> m_chatToolEnabled;
    std::function<bool(ZUVSDK::IParticipantInfo*, QJsonObject&)> m_participantJson;
    std::function<bool()> m_crashUploadConsent;
    std::function<unsigned long long()> m_selfWindowId;
    GroupInviteHandler m_groupInvite;
    std::mutex m_autoLiveLock;
    std::condition_variable m_autoLiveDone;
    int m_autoLiveRuns = 0;
    struct CrashUploads;
    std::shared_ptr<CrashUploads> m_crashUploads;
};
