#pragma once

// The meeting façade under the SDK services: owns the RTC adapter, the REST clients and the login
// client, and holds the current meeting, tenant, account and join-ticket records.
//
// Threads: public operations run on their caller's thread (the Qt main thread for the services, the RTC
// callback queue for event handlers); joins, reports and lookups run on worker threads of its own.
// Every record is guarded by one lock (recordLock()); readers get copies.

#include "login/ILoginWorkflow.h"
#include "rtcadapter/api/IZuvrtcEngineAdapter.h"
#include "records/MeetingInfo.h"
#include "server/ServerTypes.h"
#include "server/TenantInfo.h"
#include "server/ZUVUser.h"

#include <zuvsdk/IMeetingLiveStreamController.h>
#include <zuvsdk/IMeetingParticipantsController.h>
#include <zuvsdk/IMeetingService.h>
#include <zuvsdk/IMeetingUIController.h>
#include <zuvsdk/ISettingService.h>
#include <zuvsdk/SdkInit.h>
#include <zuvsdk/ZuvSdkDef.h>

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class WorkflowThreads;

namespace ZUVSDK {
class MeetingServerApiHelper;
class UserServiceHelperImpl;
}

using VideoQuality = int;  // 0 standard, 1 HD, 2 full HD

// Sends a peer-to-peer message through the workflow's adapter (the process-wide instance is created
// when missing).
void p2pMsgZrtcSend(int type, const char* a, const char* b, void* context);

class MeetingWorkFlowMgr : public QObject, public ILoginWorkflow {
    Q_OBJECT

public:
    static MeetingWorkFlowMgr* getInstance();

    // The folder taken as the application's own when helper programs are looked up
    // (HelperPrograms: "<dir>/../MeetingPlugIns/trailpost"); tests point it at a stub.
    static void setApplicationDirForTests(const QString& dir);
    // How long a log command's audio dump runs before the upload (300 s); tests shorten it.
    static void setAudioDumpDurationForTests(int milliseconds);
    // Runs on the join's worker between its copy of the meeting record and the write-back of the
    // join answer the page gave, so a test can let the invitation answer meanwhile.
    static void setJoinAnswerPauseForTests(std::function<void()> pause);
    // Runs between the item configuration file's read and its overlay onto the tenant record.
    static void setItemConfigReadPauseForTests(std::function<void()> pause);
    // Runs on a background switch's worker before it reaches the adapter.
    static void setReplaceEffectPauseForTests(std::function<void()> pause);

    // --- virtual operations, in table order -------------------------------------------------------
    virtual void changeRoomMode(ZUVSDK::RoomMode mode, bool force);
    virtual int getClientRole(const char* userId);
    virtual int getCameraCount();
    virtual int getMicCount();
    virtual int getMicList(ZUVSDK::MicList& list, std::wstring& current);
    virtual int selectMic(const wchar_t* deviceId, const wchar_t* deviceName);
    virtual int getSpeakerList(ZUVSDK::SpeakerList& list, std::wstring& current);
    virtual int selectSpeaker(const wchar_t* deviceId, const wchar_t* deviceName);
    virtual int getCameraList(ZUVSDK::CameraList& list, std::wstring& current);
    virtual int selectCamera(const wchar_t* deviceId);
    virtual int setMicVol(float& volume);
    virtual int getMicVol(float& volume);
    virtual int getMicMaxVol(float& volume);
    virtual int getMicMute(bool* muted);
    virtual int setSpeakerVol(float& volume);
    virtual int getSpeakerVol(int& volume);
    virtual int getSpeakerMaxVol(int& volume);
    virtual int getSpeakerMute(bool* muted);
    virtual int testMicStartRecording(const wchar_t* deviceId);
    virtual int testMicPlayRecording();
    virtual int testMicStopTesting();
    virtual int testSpeakerStartPlaying(const char* file);
    virtual int testSpeakerStopPlaying();
    virtual int getRecordingCurVolumeLevel();
    virtual int getPlaybackCurVolumeLevel();
    virtual int setVideoPreviewParentWnd(void* view);
    virtual int testVideoStartPreview(const wchar_t* deviceId);
    virtual int testVideoStopPreview();
    virtual void sendSignalingMessage(std::string message, std::string receiver);
    virtual ZUVSDK::SDKError lowerHand(const wchar_t* userId);
    virtual ZUVSDK::SDKError raiseHand();
    virtual ZUVSDK::SDKError modifyUserName(const wchar_t* userId, const wchar_t* newName, bool updateServer);
    virtual ZUVSDK::SDKError makeHost(const wchar_t* userId);
    virtual ZUVSDK::SDKError kickoutUser(const wchar_t* userId, ZUVSDK::ExpelType type, const wchar_t* reason);
    virtual ZUVSDK::SDKError startExternalVideoCapture(const wchar_t* deviceId, void* source);
    virtual ZUVSDK::SDKError stopExternalVideoCapture(const wchar_t* deviceId);
    virtual ZUVSDK::SDKError muteAudio(const wchar_t* userId, bool flag);
    virtual ZUVSDK::SDKError unMuteAudio(const wchar_t* userId, bool onHostRequest);
    virtual bool canUnMuteBySelf();
    virtual ZUVSDK::SDKError muteSpeaker(bool mute);
    virtual ZUVSDK::SDKError muteAllUsersAudio(bool mute, bool allowUnmuteBySelf, bool requestUnmute);
    virtual ZUVSDK::SDKError muteAllAudio(bool allowUnmuteBySelf);
    virtual ZUVSDK::SDKError unMuteAllAudio(bool requestUnmute);
    virtual ZUVSDK::SDKError muteAllWhenJoined(bool mute);
    virtual ZUVSDK::SDKError enableAutoAdjustMic(bool enable);
    virtual ZUVSDK::SDKError connectComputerAudio();
    virtual ZUVSDK::SDKError disconnectComputerAudio(bool flag);
    virtual ZUVSDK::SDKError enableAudioHowlingNotify(bool enable);
    virtual ZUVSDK::SDKError startAppShare(void* window, ZUVSDK::ZuvScreenCaptureParameters& params);
    virtual ZUVSDK::SDKError startMonitorShare(unsigned displayId, ZUVSDK::ZuvScreenCaptureParameters& params);
    virtual ZUVSDK::SDKError startWhiteBoardShare(void* view);
    virtual ZUVSDK::SDKError startShareFrame();
    virtual ZUVSDK::SDKError startSharePureComputerAudio();
    virtual ZUVSDK::SDKError stopShare();
    virtual ZUVSDK::SDKError blockWindowFromScreenshare(bool block, void* window, bool flag);
    virtual ZUVSDK::SDKError lockShare();
    virtual ZUVSDK::SDKError unlockShare();
    virtual ZUVSDK::SDKError pauseCurrentSharing();
    virtual ZUVSDK::SDKError resumeCurrentSharing();
    virtual ZUVSDK::SDKError getViewableShareSourceList();
    virtual ZUVSDK::SDKError canStartShare();
    virtual ZUVSDK::SDKError isShareLocked(bool& locked);
    virtual bool isSupportEnableShareComputerSound(bool& supported);
    virtual ZUVSDK::SDKError enableShareComputerSound(bool enable);
    virtual ZUVSDK::SDKError zoomSharedVideo(ZUVSDK::SharedZoomScale scale);
    virtual ZUVSDK::SDKError startCustomizedShare(void* source, ZUVSDK::ZuvScreenCaptureParameters& params);
    virtual ZUVSDK::SDKError stopCustomizedShare();
    virtual ZUVSDK::SDKError pauseCustomizedShare();
    virtual ZUVSDK::SDKError resumeCustomizedSharing();
    virtual ZUVSDK::SDKError startScreenCaptureByScreenRect(int screen, const ZUVSDK::tagRectangle& rect);
    virtual ZUVSDK::SDKError updateScreenCaptureRegion(int screen, const ZUVSDK::tagRectangle& rect);
    virtual ZUVSDK::SDKError stopUserSharing(const wchar_t* userId);
    virtual ZUVSDK::SDKError requestToAllowShare(const wchar_t* userId);
    virtual ZUVSDK::SDKError allowUserToShare(const wchar_t* userId, bool allow);
    virtual ZUVSDK::SDKError sendFreeLayout(const std::string& layout);
    virtual ZUVSDK::SDKError getFreeLayouts();
    virtual ZUVSDK::SDKError getBlackboardSnap(const char* snap, const char* layoutId);

    // --- lifecycle and wiring ---------------------------------------------------------------------
    void init(const ZUVSDK::tagInitParam& param, ZUVSDK::IRtcSDKEventHandler* handler);
    void uninit();
    void setAuthService(ZUVSDK::IAuthServiceExt* service);
    void setSettingService(ZUVSDK::ISettingServiceExt* service);
    void setMeetingParticipantsController(ZUVSDK::IMeetingParticipantsControllerExt* controller);
    void setMeetingUIController(ZUVSDK::IMeetingUIController* controller);
    void setRtcEvent(ZUVSDK::IRtcSDKEventHandler* handler);
    void setServerRouteList(std::vector<QJsonObject>& routes) override;
    void switchDomain(ZUVSDK::ServerDomainType type, const wchar_t* url) override;
    void switchDomain(const wchar_t* url, bool flag);
    static std::string getLanguageByID(int id);
    void onLogined() override;
    void setDefaultBannerId(const std::string& id) override;
    std::string defaultBannerId() const;

    // --- meeting ----------------------------------------------------------------------------------
    ZUVSDK::SDKError start(ZUVSDK::tagMeetingStartParam& param);
    ZUVSDK::SDKError join(ZUVSDK::tagMeetingJoinParam& param);
    void joinMeeting();
    // start() and join(): logs the target and records the meeting id and display name.
    void noteJoinTarget(const char* call, const wchar_t* meetingId, const wchar_t* userName);
    void joinOnWorker(uint64_t generation, const wchar_t* meetingId, const wchar_t* userName,
                      const wchar_t* attendeeKey, const wchar_t* joinAnswer);
    void threadJoinMeeting(uint64_t generation, QString meetingId, QString userName, QString attendeeKey,
                           QString joinAnswer);
    // The join of this generation was left, or a newer start/join began: its worker stops silently.
    bool joinDropped(uint64_t generation) const;
    bool getRtcChannelToken(std::string meetingId, std::string attendeeKey, bool useV4, ZUVSDK::Ticket& ticket,
                            ZUVSDK::MeetingInfo& info, ZUVSDK::HttpResult& result);
    // Given the generation of the join it belongs to, a dropped join's answer leaves the record alone.
    QString parseZRTCToken(const QString& joinAnswer, uint64_t generation = 0);
    static ZUVSDK::MeetingFailCode convert2MeetingFailCode(std::string code);
    void loadItemConfigFile();
    void initRTCDeviceSetting();
    void initRtcHelper();
    void onJoined(const zuv::rtc::ChannelInfo& channel);
    ZUVSDK::SDKError leave(ZUVSDK::LeaveMeetingCmd cmd, const wchar_t* reason);
    // The user left before the channel was joined: the join worker stops short of the channel.
    void cancelJoin();
    // A start or join has begun since the join of this generation (the joinId its channel success carries).
    bool joinOvertaken(uint64_t generation) const { return m_joinGeneration.load() != generation; }
    bool isMeetingEnded() const { return m_meetingEnded.load(); }

    ZUVSDK::SDKError lockMeeting();
    ZUVSDK::SDKError unlockMeeting();
    bool isSelfMeetingHost();
    bool hasPermission(const wchar_t* userId);
    void modifyMeetingHost(const wchar_t* rtcUserId);
    const wchar_t* getAttendeeUserName(const wchar_t* userId);
    std::wstring createMeeting(ZUVSDK::CreateConferenceOption& option);
    const wchar_t* getPersonalMeetingId(const wchar_t*, const wchar_t*);
    bool updateMeetingLinkStatus(ZUVSDK::MeetingInfo& record);
    void updateInviteTeamplate();
    void playRing(int ring);
    void playMusic(const wchar_t*) {}
    void stopPlayMusic() {}
    std::string getMeetingTypes();
    int start3DMeetingClient(std::string, ZUVSDK::StartType) { return 0; }

    void enableDualStreamMode(bool enable);
    void enableVideoMirrorEffect(bool enable);
    void setRemoteVideoStreamType(const wchar_t* userId, const wchar_t* trackId, ZUVSDK::REMOTE_VIDEO_STREAM_TYPE type,
                                  int width, int height);
    void setCameraCaptureConfiguration(VideoQuality quality);
    void syncConferenceInfo();
    void syncResource(const char* a);
    void assignResource(const char* a, const char* b, const char* c, const char* d);
    void exchangeResource(const char* a, const char* b, const char* c, const char* d);
    void releaseResource(const char* a, const char* b, bool flag);
    void sendP2pMessage(int type, const char* a, const char* b);
    void initP2pProxy() {}
    void receiveP2pResp(int, const char*, const char*) {}
    void receiveP2pMsg(const char*) {}

    // --- devices ----------------------------------------------------------------------------------
    void onVideoDeviceChanged(const char* deviceId, int kind, int state);
    void onAudioDeviceChanged(const char* deviceId, const char* deviceName, int kind, int state);

    // --- audio ------------------------------------------------------------------------------------
    ZUVSDK::SDKError muteUseAudio(const wchar_t* userId, bool mute, bool onHostRequest);

    // --- video ------------------------------------------------------------------------------------
    ZUVSDK::SDKError muteVideo();
    ZUVSDK::SDKError unmuteVideo();
    ZUVSDK::SDKError setVideoRenderView(const wchar_t* userId, void* view, const wchar_t* trackId);
    ZUVSDK::SDKError createVideoRenderView(ZUVSDK::IVideoRenderElement** element, ZUVSDK::VideoRenderElementType type,
                                           void* parentView);
    ZUVSDK::SDKError destroyVideoElement(ZUVSDK::IVideoRenderElement* element);
    bool canAskAttendeeToStartVideo(const wchar_t* userId);
    ZUVSDK::SDKError askAttendeeToStartVideo(const wchar_t* userId);
    bool canStopAttendeeVideo(const wchar_t* userId);
    ZUVSDK::SDKError stopAttendeeVideo(const wchar_t* userId);
    ZUVSDK::SDKError setActiveVideo(void* view);
    ZUVSDK::SDKError pinVideo(bool pin, bool flag, const wchar_t* userId);
    ZUVSDK::SDKError spotlightVideo(bool active, const wchar_t* userId, const wchar_t* streamId);
    ZUVSDK::SDKError subscribeVideo(const wchar_t* userId, const wchar_t* deviceId);
    ZUVSDK::SDKError unsubscribeVideo(const wchar_t* userId, const wchar_t* deviceId);
    ZUVSDK::SDKError setVideoFilterParam(const wchar_t* param);
    ZUVSDK::SDKError setVideoFrameRenderType(ZUVSDK::VideoRenderType) { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError setBeautyEffectOptions(bool on);
    ZUVSDK::SDKError setReplaceEffectOptions(bool on, const char* imagePath);

    // --- chat -------------------------------------------------------------------------------------
    void makeBlackUserList(std::vector<ZUVSDK::BlackListUser>& users, const std::wstring& userId,
                           const std::wstring& usersJson);
    ZUVSDK::SDKError muteUserChat(const wchar_t* userId, const wchar_t* usersJson, const wchar_t* groupId);
    ZUVSDK::SDKError unmuteUserChat(const wchar_t* userId, const wchar_t* usersJson, const wchar_t* groupId);
    ZUVSDK::SDKError muteAllChat(std::string groupId);
    ZUVSDK::SDKError unmuteAllChat(std::string groupId);
    // Sends on the caller's thread and reports the server's answer: 0 delivered, 6 refused or not
    // delivered, 4 no server client.
    ZUVSDK::SDKError sendChatTo(const wchar_t* receiver, const wchar_t* content, const wchar_t* role, bool toGroup,
                                std::string groupId);

    // --- recording --------------------------------------------------------------------------------
    void resetRecording();
    int startRecording(bool single, std::string rtcUid, std::string tmpFolder, std::string layout);
    int switchRecording(std::string layout);
    int stopRecording();
    bool isInLocalRecording();
    bool isInCloudRecording();
    bool isSelfLocalRecording();
    bool isOtherLocalRecording();
    int beginLocalRecord();
    int endLocalRecord();
    int pauseRecord();
    int resumeRecord();
    int updateMultistreamLayoutInfo(std::string layout);
    ZUVSDK::SDKError canStartRecording(bool cloud, const char* userId);
    ZUVSDK::SDKError allowLocalRecording(const char*) { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError disAllowLocalRecording(const char*) { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError setLocalRecordingPrivilege(ZUVSDK::RecordingPrivilege privilege);
    ZUVSDK::SDKError requestHostStartCloudRecording();
    ZUVSDK::SDKError refuseStartCloudRecording(const char* userId);
    bool notifyServerRecordStarted(std::string conferenceId, std::string roomId, std::string name, bool cloud);
    bool notifyServerRecordEnded(std::string conferenceId, std::string roomId, bool cloud);

    // --- logs -------------------------------------------------------------------------------------
    void outputLog(ZUVSDK::LOG_LEVEL level, std::string text);
    bool postErrorLog(std::string tag, std::string message, std::string extend) override;
    void logUIVersion();
    void startTrailpost(const char* json);
    // The argument list of the last accepted log command (for inspection).
    QStringList trailpostArguments() const;
    static QString trailpostProgram();

    // --- live and participant updates -------------------------------------------------------------
    bool canStartLiveStream();
    ZUVSDK::SDKError startLiveStream(ZUVSDK::IMeetingLiveStreamInfo* info);
    ZUVSDK::SDKError startLiveStream(std::string title, std::string bannerId, bool flag);
    ZUVSDK::SDKError stopLiveStream();
    int resizeVideoRender(std::string a, std::string b);
    void setClientRunType(bool is2D);
    bool updateMeetingInfo(ZUVSDK::UpdateConferenceOption& option);
    bool replyAppliedLinkUser(bool agree, std::string uid, std::string userId, std::string accountType,
                              std::string userName, uint64_t bid);
    // The participant's value for the key; false without an adapter.
    bool getUserData(const char* userId, const char* key, std::string& out);
    void offStage(const wchar_t* userId, bool toGuest);
    void authorize(const wchar_t* userId, bool allow);
    void reward(const wchar_t* userId, int reward);

    // --- records ----------------------------------------------------------------------------------
    // The lock of every record below. Hold it only for short reads and writes, never across a call
    // into the server, the adapter or a listener.
    std::mutex& recordLock() const { return m_recordMutex; }
    // References for code that holds recordLock(); the REST clients fill them under it.
    ZUVSDK::MeetingInfo& meetingRecord() { return m_meeting; }
    ZUVSDK::TenantInfo& tenantRecord() { return m_tenant; }
    ZUVSDK::ZUVUser& accountRecord() { return m_account; }
    // Copies for everyone else.
    ZUVSDK::MeetingData meetingData() const;
    ZUVSDK::TenantInfo tenant() const;
    ZUVSDK::ZUVUser account() const;
    ZUVSDK::Ticket ticket() const;
    ZUVSDK::OtherConfig other() const;
    std::wstring displayName() const;
    void setDisplayName(std::wstring name);
    bool directToken() const { return m_directToken.load(); }
    // Runs fn with the records under the lock.
    void withRecords(
        const std::function<void(ZUVSDK::MeetingInfo&, ZUVSDK::TenantInfo&, ZUVSDK::ZUVUser&)>& fn) override;

    IZuvrtcEngineAdapter* rtcAdapter() const { return m_adapter.get(); }
    MeetingLoginApiHelper* loginHelper() const override;
    ZUVSDK::MeetingServerApiHelper* serverApiHelper() const { return m_serverApi.get(); }
    ZUVSDK::ISettingServiceExt* settingService() const { return m_settingService.load(); }
    ZUVSDK::IMeetingParticipantsControllerExt* participantsController() const { return m_participants.load(); }
    ZUVSDK::IAuthServiceExt* authService() const { return m_authService.load(); }

    // Waits until the worker threads started so far have finished (tests and shutdown); a running
    // audio dump stops at once and uploads what it has.
    void waitForWorkers();

signals:
    void meetingError(int code, QString message);
    void meetingStatus(int status, int code, QString message);

private:
    MeetingWorkFlowMgr();
    ~MeetingWorkFlowMgr() override;

    std::string localUserId() const;
    void applyEncoderAndBeauty();
    void applyNoiseModels();
    ZUVSDK::SDKError changeChatList(bool mute, const wchar_t* userId, const wchar_t* usersJson, const wchar_t* groupId);
    ZUVSDK::SDKError changeAllChat(bool mute, const std::string& groupId);
    void fillChatroomOption(ZUVSDK::ChatroomBlackOption& option, const std::string& groupId);
    void launchTrailpost(const QStringList& arguments);
    void runDumpAndUpload(QStringList arguments);
    void runDetached(std::function<void()> task);
    // The UI reads the record's strings through its pointer without the lock: fields it shows change
    // only on this object's thread (a reassigned string frees the buffer a reader may be copying).
    void onRecordThread(std::function<void()> write);
    void playWavFile(const QString& path);
    std::string replacementImagePath();
    static int dumpDurationMs();

    std::unique_ptr<IZuvrtcEngineAdapter> m_adapter;
    std::unique_ptr<ZUVSDK::UserServiceHelperImpl> m_userService;
    std::unique_ptr<ZUVSDK::MeetingServerApiHelper> m_serverApi;
    std::unique_ptr<MeetingLoginApiHelper> m_loginHelper;

    mutable std::mutex m_recordMutex;
    ZUVSDK::Ticket m_ticket;
    ZUVSDK::ZUVUser m_account;
    ZUVSDK::TenantInfo m_tenant;
    ZUVSDK::MeetingInfo m_meeting;
    ZUVSDK::MeetingInfo m_created;
    ZUVSDK::CodecConfig m_codec;
    ZUVSDK::OtherConfig m_other;
    std::string m_language = "en-US";
    std::wstring m_displayName;
    std::wstring m_attendeeName;
    std::wstring m_newHost;
    std::wstring m_personalMeetingId;
    std::string m_defaultBannerId;
    bool m_personalMeetingIdFetched = false;
    uint8_t m_startReserved = 0;

    std::atomic<bool> m_meetingEnded{false};
    // Each start/join counts one up; a leave before the channel marks the current one cancelled.
    std::atomic<uint64_t> m_joinGeneration{0};
    std::atomic<uint64_t> m_cancelledGeneration{0};
    std::atomic<bool> m_directToken{false};
    std::atomic<bool> m_audioDumping{false};
    // Cuts a running audio dump's wait short when the workflow's workers are awaited (shutdown).
    std::mutex m_dumpLock;
    std::condition_variable m_dumpWake;
    bool m_dumpCutShort = false;
    QStringList m_trailpostArgs;  // guarded by m_recordMutex
    // Background switches run on workers of their own; the last one asked for is the one that stays.
    std::atomic<uint64_t> m_replaceAsked{0};
    std::mutex m_replaceLock;
    uint64_t m_replaceApplied = 0;  // guarded by m_replaceLock

    std::atomic<ZUVSDK::IAuthServiceExt*> m_authService{nullptr};
    std::atomic<ZUVSDK::ISettingServiceExt*> m_settingService{nullptr};
    std::atomic<ZUVSDK::IMeetingParticipantsControllerExt*> m_participants{nullptr};
    std::atomic<ZUVSDK::IMeetingUIController*> m_uiController{nullptr};

    std::unique_ptr<WorkflowThreads> m_workers;
};
