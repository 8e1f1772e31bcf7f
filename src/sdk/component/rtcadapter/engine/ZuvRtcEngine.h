#pragma once

// The meeting's RTC engine over the RTC SDK's conference client. One engine per meeting, held by
// ZUVRTCEngineManager. Its state changes only on "engine.working": SDK events arrive on the
// client's event thread and are posted there; posted work holds the engine weakly. Events leave
// through the adapter's IRtcSDKEventHandler view. The class is split over several sources:
// ZuvRtcEngine.cpp (state, join and leave, connection and stream events, relays), ...Private.cpp
// (participant and stream registry), ...LocalStream.cpp, ...Recording.cpp, ...Group.cpp.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <map>
#include <set>
#include <memory>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "BlackboardSnapReceiver.h"
#include "platform/dispatch/SerialQueue.h"
#include "rtc/sdk/api/ZRTCCommonConfig.h"
#include "rtc/sdk/api/ZRTCConferenceClient.h"
#include "rtcadapter/engineapi/ZuvRtcEngine.h"

namespace zuv::rtc {
class RTCCameraVideoCapturer;
class RTCVideoSource;
class ZUVVideoProcessor;
}  // namespace zuv::rtc

namespace zuv::recorder {
class CameraRecordingTap;
}

namespace zuv::rtc::native {

class CameraNodeWatcher;

namespace api = zuv::rtc::api;

// The prefix naming a participant's screen share towards the SDK layer.
inline constexpr const char* kScreenCastPrefix = "SCREEN_CAST_";

struct LocalStreamEntity {
    bool isApp = false;
    std::shared_ptr<api::ZRTCLocalStream> stream;
    std::shared_ptr<api::ZRTCConferencePublication> publication;
    std::optional<api::ZRTCPublishOptions> option;  // kept for a publish again
    std::shared_ptr<RTCCameraVideoCapturer> capturer;
    std::shared_ptr<RTCVideoSource> source;
    std::shared_ptr<ZUVVideoProcessor> videoProcessor;  // beauty and background of a camera
    std::shared_ptr<zuv::recorder::CameraRecordingTap> recordingTap;  // the camera recorded while not sent
    std::string guid;
};

// A camera's stream is recorded as the camera sees it, also while no publication carries it.
void recordCameraLocally(LocalStreamEntity& entity);

// The cap of a display share: the display's height scaled to a 1920 wide picture, times 2.5.
std::uint64_t shareMaxBitrateKbps(double width, double height);

struct RemoteStreamEntity {
    bool isSubscribing = false;
    bool shouldBeMuted = false;
    std::string userId;
    std::shared_ptr<api::ZRTCRemoteStream> stream;
    std::shared_ptr<api::ZRTCConferenceSubscription> sub;
    std::optional<bool> wantsHigh;  // the views' last resolution choice, for every later subscription
};

// Log text with secrets and message bodies taken out: the values of "token" keys and, for
// message bodies, everything but the length.
std::string redactToken(const std::string& json);
std::string redactBody(const std::string& body);

class ZuvRtcEngine : public engine::ZuvRtcEngine,
                     public api::ZRTCConferenceClientDelegate,
                     public api::ZRTCConferenceParticipantDelegate,
                     public api::ZRTCRemoteStreamDelegate,
                     public api::ZRTCConferencePublicationDelegate,
                     public api::ZRTCCommonConfigDelegate,
                     public std::enable_shared_from_this<ZuvRtcEngine> {
public:
    // The client of each join; a real conference client unless set (tests).
    using ClientMaker = std::function<std::shared_ptr<api::ZRTCConferenceClient>()>;

    static std::shared_ptr<ZuvRtcEngine> make(bool singlePc);
    ZuvRtcEngine();
    ~ZuvRtcEngine() override;
    int initEngine();
    void setClientMaker(ClientMaker maker) { m_clientMaker = std::move(maker); }

    // ---- engine interface
    void setEngineAdapter(ZUVSDK::IRtcSDKEventHandler* adapter) override { m_adapter = adapter; }
    bool isSinglePC() const override { return m_isSinglePC; }
    void setIsSinglePC(bool on) { m_isSinglePC = on; }
    void setMainCanvas(engine::IMainVideoCanvas* canvas) override;
    engine::IMainVideoCanvas* mainCanvas() const override { return m_mainCanvas; }
    void joinWithToken(const std::string& token, const std::string& nickName, JoinSuccess onSuccess,
                       JoinFailure onFailure) override;
    void leaveChannel(bool closeForAll) override;

    bool isSplitStreamMode() const override { return m_isSplitStreamMode; }
    void setShouldMuteVideo(bool mute) override { m_shouldMuteVideo = mute; }
    void setShouldMuteAudio(bool mute) override
    {
        m_shouldMuteAudio = mute;
        m_shouldReportRecordingNoDataError = !mute;
    }
    bool shouldMuteAudio() const override { return m_shouldMuteAudio; }
    bool shouldMuteVideo() const { return m_shouldMuteVideo; }
    bool shouldReportRecordingNoDataError() const { return m_shouldReportRecordingNoDataError; }
    bool isSharingDesktopAudio() const override { return m_isSharingDesktopAudio; }
    bool hasVideoEntities() const override { return !m_videoEntities.empty(); }
    std::string cameraDeviceId() const override;
    // Waits while the engine reads, uses and keeps the camera choice in one step (see chooseCamera).
    void setCameraDeviceId(const std::string& id) override;
    void setMicDiviceId(const std::string& id) override;
    void setShouldReportRecordingNoDataError(bool report) override
    {
        m_shouldReportRecordingNoDataError = report;
    }
    bool hasConferenceInfo() const override { return m_hasConferenceInfo; }

    void changeVideoDevice(const std::string& id) override;
    void publishLocalVideoStream(const std::string& cameraId) override;
    void unpublishLocalVideoStream(const std::string& cameraId, bool exceptFirstStream) override;
    void muteMixedStreamVideo(bool mute) override;
    void publishLocalAudioStream() override;
    void unpublishLocalAudioStream() override;
    void muteMixedStreamAudio(bool mute) override;
    void muteAudioWhileSharingDesktopAudio() override;
    // The microphone goes silent, as the user is told by what each way reports: its stream leaves
    // (split mode), or the one stream's microphone track is muted and marked muted (mixed mode);
    // the computer's sound, when shared, goes on.
    void closeMicrophone();
    void startDesktopAudio() override;
    void endDesktopAudio() override;

    void subscribeRemoteVideoStream(const std::string& userId, const std::string& deviceId) override;
    void unsubscribeRemoteVideoStream(const std::string& userId, const std::string& deviceId) override;
    void muteRemoteVideoStream(const std::string& userId) override;
    void unmuteRemoteVideoStream(const std::string& userId) override;
    void switchStreamResolution(const std::string& userId, const std::string& deviceId, bool high) override;
    std::shared_ptr<engine::IRtcStream> findVideoStream(const std::string& userId,
                                                        const std::string& deviceId) override;

    void setPlaybackDeviceMute(bool mute) override;
    void attachCameraTestView(void* view) override;
    void detachCameraTestView() override;
    const LocalStreamEntity& testEntity() const { return m_testEntity; }  // engine.working
    void switchHDMode(bool on) override;
    void switchBeautyMode(bool on) override;
    void switchReplaceMode(bool on, const std::string& image) override;
    void startAudioDump() override;
    void stopAudioDump() override;
    // A new folder for each start, named by the time.
    static std::string audioDumpFolder();

    void publishScreen(int display) override;
    void publishApp(int window) override;
    int stopPublishScreen() override;
    void pausePublishScreen() override;
    void resumePublishScreen() override;
    void startWhiteboardStream(int window) override;
    void stopWhiteboardStream() override;
    void pauseWhiteboardStream() override;
    void resumeWhiteboardStream() override;
    void setMainSpeakerCanvasActive(bool active, const std::string& userId,
                                    const std::string& streamId) override;

    // The temporary folder, then the layout of a multi-stream recording.
    int startRecording(bool single, const std::string& rtcUid, const std::string& tmpFolder,
                       const std::string& layout) override;
    int switchRecording(const std::string& rtcUid) override;
    int stopRecordind() override;
    // The meeting ends for this engine: a local recording still running (or about to start)
    // is stopped before its streams go, so its segment is closed whole.
    void stopRecordingAtEnd();
    int notifyLocalRecordBegin() override;
    void notifyLocalRecordEnd() override;
    int pauseRecord() override;
    int resumeRecord() override;
    int updateMultistreamLayoutInfo(const std::string& layout) override;
    static void resetRecording();
    std::string recordingId() const;
    std::string recordingStreamId() const { return m_recordingStreamId; }  // engine.working
    // Tells the recorder which stream each video track belongs to (engine.working).
    void nameRecordedTracks() const;
    void startLiveStream(const std::string& json) override;
    void stopLiveStream(const std::string& json) override;
    void sendFreeLayout(const std::string& layout) override;
    void getFreeLayout() override;
    void getBlackboardSnap(const std::string& snap, const std::string& layoutId) override;

    void sendMessage(const std::string& receiver, const std::string& message) override;
    void syncConferenceInfo() override;
    void updateConference(const Json::Value& data) override;
    void updateParticipant(const std::string& userId, Json::Value data) override;
    void updateParticipant(const std::string& userId, const std::string& key,
                           const std::string& data) override;
    void dropparticipant(const std::string& userId, const std::string& message) override;
    void doParticipantControl(const std::string& userId, const std::string& operation,
                              const std::string& data) override;
    bool isLocalAudioPublishAllowed() override;
    bool getIsBeingLocalRecorded() override;
    bool getIsBeingCloudRecorded() override;
    std::string getCloundRecordingId() override;
    bool isSelfLocalRecording() override;
    bool isOtherLocalRecording() override;
    int getClientRole(const std::string& userId) override;
    std::optional<engine::ConferenceInfo> conferenceInfo() const override;

    void updateGroup(const std::string& group) override;
    void getGroup() override;
    void startGroup(const std::string& group) override;
    void finishGroup() override;
    void delayGroup(int value) override;
    void inviteGroup(const std::string& operation) override;
    void joinGroup(int roomId) override;
    void leaveGroup() override;
    void sendGroupCommand(const std::string& command, const std::string& data) override;
    void listParticipant(const std::string& request) override;
    void assignGroup(const std::string& userId, int groupId);

    void endEngine() override;

    // ---- devices (ZuvRtcEngineDeviceWatch.cpp)
    // Starts following the sound server's devices for the current engine; once per process.
    static void watchDevices();
    // Whenever a camera node comes or goes in `folder` (/dev in the application), the current
    // engine gets the cameras then listed, on engine.working. False when it cannot be followed.
    static bool followCameraNodes(CameraNodeWatcher& watcher, const std::string& folder);
    // A microphone came or went: the user's microphone stays while it exists (engine.working).
    void refreshAudioDevice();
    // The defaults changed: the first speaker is told to the adapter once per name.
    void autoOpenSpeaker();
    // The cameras now listed, by unique id (engine.working): a camera that went takes its streams
    // and the preview's capture along; one that came changes nothing. The test pattern that comes
    // as the last camera goes is no camera.
    void cameraListChanged(const std::vector<std::string>& cameras);
    std::size_t cameraCount() const { return m_cameras.size(); }
    // Test hook: runs inside chooseCamera between reading the choice and keeping the new one.
    static inline std::function<void()> betweenCameraReadAndKeep;
    std::string micDiviceId() const
    {
        std::lock_guard lock(m_deviceMutex);
        return m_micDiviceId;
    }

    // ---- conference client delegate
    void conferenceClientDidAddStream(Client, std::shared_ptr<api::ZRTCRemoteStream> stream) override;
    void conferenceClientDidRemovedStream(Client, const std::string& streamId) override;
    void conferenceClientDidReceiveMessage(Client, const std::string& message, const std::string& from,
                                           const std::string& to) override;
    void conferenceClientDidAddParticipant(Client,
                                           std::shared_ptr<api::ZRTCConferenceParticipant> p) override;
    void conferenceClientDidDisconnect(Client, const api::ZRTCConferenceError& error) override;
    void conferenceClientDidRelogin(Client client, const api::ZRTCJson& info) override;
    void conferenceClientDidReconnectServer(Client, const api::ZRTCConferenceError& error) override;
    void conferenceClientDidConferenceUpdate(Client, const api::ZRTCJson& update) override;
    void conferenceClientDidRequestOpenDevice(Client, const api::ZRTCJson& request) override;
    void conferenceClientDidControlledMute(Client, const api::ZRTCJson& control) override;
    void conferenceClientDidRecordAdd(Client, const api::ZRTCConferenceRecord& record) override;
    void conferenceClientDidRecordLeft(Client, const api::ZRTCConferenceRecord& record) override;
    void conferenceClientDidLiveChanged(Client, const std::string& sourceId, const std::string& liveId,
                                        const std::string& status, const std::string& reason) override;
    void conferenceClientDidPcChannelError(Client, const std::string& sessionId, const std::string& streamId,
                                           std::int32_t type) override;
    void conferenceClientDidConferenceError(Client, const std::string& sessionId, const std::string& streamId,
                                            std::int32_t type) override;
    void conferenceClientDidFreeLayout(Client, const std::string& text) override;
    void conferenceClientDidGetBlackboardSnap(Client, const std::string& text) override;
    void conferenceClientDidLogCommand(Client, const std::string& text) override;
    void conferenceClientDidLink(Client, const std::string& text) override;
    void conferenceClientDidUnLink(Client, const std::string& text) override;
    void conferenceClientOnLinkStatus(Client, const std::string& text) override;
    void conferenceClientDidBanLive(Client, const api::ZRTCJson& ban) override;
    void conferenceClientDidWhiteboardStreamsUpdate(Client, const api::ZRTCJson& streams) override;
    void conferenceClientDidNetworkStatus(Client,
                                          const std::vector<api::ZRTCConferenceNetworkStatusInfo>&) override;
    void conferenceClientDidGroupMessageReceived(Client, const std::string& data,
                                                 const std::string& type) override;
    void conferenceClientDidSpeecherChanged(Client, const std::string& participantId) override;
    void conferenceClientDidEnableSpeecherAlert(Client, const std::string& participantId,
                                                std::int64_t volume) override;
    void conferenceClientDidUpdateSpeecher(Client, const std::string& participantId,
                                           std::int64_t volume) override;
    void conferenceClientDidDisableSpeecherAlert(Client, const std::string& participantId) override;

    // ---- participant and remote stream delegates
    void participantDidLeave(std::shared_ptr<api::ZRTCConferenceParticipant> participant) override;
    void participantDidNickNameUpdate(std::shared_ptr<api::ZRTCConferenceParticipant> p) override;
    void participantDidRoleUpdate(std::shared_ptr<api::ZRTCConferenceParticipant> p) override;
    void participantDidHandLyUpdate(std::shared_ptr<api::ZRTCConferenceParticipant> p) override;
    void participantDidExtensionUpdate(std::shared_ptr<api::ZRTCConferenceParticipant> p,
                                       const api::ZRTCJson& update) override;
    void participantDidPermissionUpdate(std::shared_ptr<api::ZRTCConferenceParticipant> p,
                                        const api::ZRTCJson& update) override;
    void streamDidMute(std::shared_ptr<api::ZRTCRemoteStream> stream, api::ZRTCTrackKind kind) override;
    // The server muted a local publication's track.
    void publicationDidMute(std::shared_ptr<api::ZRTCConferencePublication> publication, const std::string& streamId,
                            api::ZRTCTrackKind kind) override;
    // Howling while the microphone is open: a warning to the user.
    void onHowlingNotify() override;
    void streamDidUnmute(std::shared_ptr<api::ZRTCRemoteStream> stream, api::ZRTCTrackKind kind) override;

    // ---- registry (engine.working only)
    std::string getUserIdByParticipantId(const std::string& participantId) const;
    std::string getParticipantIdByUserId(const std::string& userId) const;
    void addParticipant(std::shared_ptr<api::ZRTCConferenceParticipant> participant);
    void addRemoteStream(std::shared_ptr<api::ZRTCRemoteStream> stream);
    virtual void removeStream(const std::string& streamId);
    // The remote streams a participant published, by its participant id.
    void removeStreamsOf(const std::string& participantId);
    // Every remote stream taken out, in order, as its removal would.
    void clearRemoteStreams();
    // The remote stream's entity by its stream id, or none.
    RemoteStreamEntity* findRemoteStreamEntity(const std::string& streamId);
    // The stream id that a recording follows for a user: the own camera, mixed stream or share,
    // else the first stream of that user; a remote share is named "SCREEN_CAST_" + its owner's id.
    std::string getStreamIdByRtcUid(const std::string& userId) const;
    engine::ZUVRTCUserInfo createUserInfo(const api::ZRTCConferenceParticipant& participant) const;

    ZUVSDK::IRtcSDKEventHandler* adapter() const { return m_adapter; }

    // ---- state, read on engine.working (tests)
    bool lifeEnded() const { return m_lifeEnded; }
    bool isLeaving() const { return m_isLeaving; }
    bool isReconnecting() const { return m_isReconnecting; }
    bool isDisconnected() const { return m_isDisconnected; }
    std::string nextHost() const { return m_nextHost; }
    const std::vector<RemoteStreamEntity>& remoteEntities() const { return m_remoteEntities; }
    const std::vector<std::shared_ptr<api::ZRTCConferenceParticipant>>& participants() const
    {
        return m_participants;
    }
    std::size_t parkedStreams() const { return m_streamWithoutParticipant.size(); }
    const std::map<std::string, bool>& publishPermission() const { return m_publishPermission; }
    std::shared_ptr<api::ZRTCConferenceClient> conferenceClient() const;
    std::shared_ptr<api::ZRTCConferenceInfo> infoCopy() const
    {
        std::lock_guard lock(m_clientMutex);
        return m_conferenceInfo;
    }
    // For the queries asked from the workflow's threads while a join writes the own participant.
    std::shared_ptr<api::ZRTCConferenceParticipant> myselfCopy() const
    {
        std::lock_guard lock(m_clientMutex);
        return m_myselfParticipant;
    }

    // The leave time-out (2 s); shorter in tests.
    std::chrono::milliseconds leaveTimeout{2000};
    // A refused publish is asked again this many times in all, after a pause that doubles.
    static constexpr int kPublishAttempts = 3;
    std::chrono::milliseconds publishRetryDelay{500};

    // ---- local publishing state, read on engine.working (tests)
    const LocalStreamEntity& localAudioEntity() const { return m_localAudioEntity; }
    const LocalStreamEntity& localShareEntity() const { return m_localShareEntity; }
    const LocalStreamEntity& whiteboardShareEntity() const { return m_whiteboardShareEntity; }
    const LocalStreamEntity& localMixedEntity() const { return m_localMixedEntity; }
    const std::vector<LocalStreamEntity>& videoEntities() const { return m_videoEntities; }
    bool isPublishScreenshare() const { return m_isPublishScreenshare; }
    bool isPublishWhiteboardShare() const { return m_isPublishWhiteboardShare; }
    bool isMixPublishing() const { return m_isMixPublishing; }
    // The displays' sizes in the screen list's order; Qt's screens unless set (tests).
    using DisplaySizes = std::function<std::vector<std::pair<double, double>>()>;
    void setDisplaySizes(DisplaySizes sizes) { m_displaySizes = std::move(sizes); }

    bool hasPublishPermission() const;
    bool checkConnectingStatus() const;
    virtual void publishMixedStream();
    // The own role lost the right to publish: every local stream but the whiteboard leaves.
    virtual void stopAllpublishDuetoPermission();
    void notifyPublishLocalAudioStreamSucceeded();
    void notifyUIMicrophoneOpened();
    void notifyUISharingPCAudio();

    // Recovery after a connection error of one stream (engine.working): a publish or subscribe
    // again, after a pause that doubles with each error in a row; past kPublishAttempts errors in
    // a row without a success the stream is given up. While the link is down nothing can go out:
    // the recovery waits for the relogin and starts afresh then.
    void recoverStream(const std::string& streamId);
    void recoverOnLink();
    virtual void p_recover(const std::string& streamId, bool giveUp);
    // A stream given up is told once, as an error naming what no longer goes out ("camera",
    // "microphone", "screen", or "media" for a stream carrying both) or whose stream no longer
    // comes in (the user id; empty when every remote stream went).
    static constexpr int kLocalAudioGivenUp = 1807;
    static constexpr int kLocalVideoGivenUp = 1808;
    static constexpr int kRemoteAudioGivenUp = 1810;
    static constexpr int kRemoteVideoGivenUp = 1811;
    static constexpr int kRemoteShareGivenUp = 1812;
    // The remote stream stays known but sends nothing here: its tile shows the avatar.
    void reportRemoteGivenUp(const RemoteStreamEntity& entity);
    // Whether a publish refused for good was a recovery's (the stream is lost, not failed to start);
    // tells the loss as `code` / `what` then, unless a lost single publication tells it once.
    bool lostForGood(const std::shared_ptr<api::ZRTCLocalStream>& stream, int code, const char* what);
    // What the errors of one channel are counted under: the stream id here.
    virtual std::string recoveryKey(const std::string& sessionId, const std::string& streamId) const
    {
        (void)sessionId;
        return streamId;
    }
    virtual void republishLocalAudioStream();
    virtual void republishLocalVideoStream(const std::string& streamId);
    virtual void republishShareStream();
    virtual void republishMixedStream();
    // Subscribes a remote stream again after an error of its connection.
    virtual void resubscribeRemoteEntity(const std::string& streamId);
    // The stream and device shown on the main canvas (engine.working).
    std::string mainStreamUserId() const { return m_mainStreamUserId; }
    std::string mainStreamDeviceId() const { return m_mainStreamDeviceId; }
    std::shared_ptr<api::ZRTCStream> mainStream() const { return m_mainStream.lock(); }
    int recoveriesInARow(const std::string& streamId) const
    {
        const auto it = m_recoveries.find(streamId);
        return it == m_recoveries.end() ? 0 : it->second;
    }

    // How many times state of the working queue was touched from another thread in this process:
    // counted in every build, so tests see it where the assert is compiled out.
    static int offQueueCalls();

protected:
    // Runs `work` on "engine.working" while the engine exists; it holds the engine weakly.
    void post(std::function<void(ZuvRtcEngine&)> work);
    // The standard guard of posted event handlers.
    bool guardOk() const { return !m_lifeEnded && m_adapter && m_hasConferenceInfo; }
    static bool onWorkingQueue();
    void requireWorkingQueue(const char* what) const;
    // Reads the camera choice, hands it to `choose` and keeps what that returns, whole: a user's
    // pick meanwhile (setCameraDeviceId, another thread) comes before or after it, so the later wins.
    void chooseCamera(const std::function<std::string(const std::string& current)>& choose);

    virtual void initJoinProperty();
    virtual void doEndEngine();
    void onJoined(std::shared_ptr<api::ZRTCConferenceInfo> info, const JoinSuccess& onSuccess);
    void p_parseRolePermissions(const api::ZRTCConferenceInfo& info);
    engine::ZUVRTCChannelInfo p_createChannelInfo(const api::ZRTCConferenceInfo& info) const;
    void p_leaveConference();
    void reportStreamMute(const std::shared_ptr<api::ZRTCRemoteStream>& stream, api::ZRTCTrackKind kind,
                          bool muted);
    virtual void subscribeRemoteEntity(RemoteStreamEntity& entity);
    // A stream that left: its removal to the adapter (a share by its "SCREEN_CAST_" name; else
    // the audio state, the audio mute and the video state).
    void reportStreamRemoved(const RemoteStreamEntity& entity);
    // A subscribed stream: its audio and video states to the adapter (not for a share).
    void callbackSubscriptionState(const RemoteStreamEntity& entity);
    // Mixed mode: the views turned this camera stream's video off.
    bool wantsVideoOff(const RemoteStreamEntity& entity) const;
    // The views' resolution choice to the entity's subscription, once it has one.
    void applyResolution(const RemoteStreamEntity& entity);
    // A subscribed stream goes onto the main canvas when it is the main stream, and onto the views
    // that wait for it.
    void attachSubscribedViews(const RemoteStreamEntity& entity);
    void attachToMainCanvas(const std::shared_ptr<api::ZRTCStream>& stream);
    void sendGroup(const std::string& name, const std::string& body, std::string successEvent,
                   std::string failureEvent, std::function<std::string(const std::string&)> payload = {});
    // The video stream of a user and device (or, for "SCREEN_CAST_" + user, of a share's stream id).
    std::shared_ptr<api::ZRTCStream> findStreamOf(const std::string& userId, const std::string& deviceId) const;

    // Local publishing (ZuvRtcEngine+LocalStream.cpp), all on engine.working.
    using Published = std::function<void(ZuvRtcEngine&, std::shared_ptr<api::ZRTCConferencePublication>)>;
    using StillWanted = std::function<bool(ZuvRtcEngine&)>;
    // Publishes, asking again after a refusal within kPublishAttempts while `wanted` holds; `done`
    // gets the publication, or null once the last attempt was refused. A publication that arrives
    // when it is no longer wanted is stopped. Both run on engine.working.
    virtual void publishBounded(std::shared_ptr<api::ZRTCLocalStream> stream, api::ZRTCPublishOptions options,
                                StillWanted wanted, Published done, int attempt = 1);
    // Takes the entity's stream out of what is sent: its own publication stops here.
    virtual void withdrawPublication(LocalStreamEntity& entity);
    LocalStreamEntity createLocalVideoStreamEntity();
    void createTestCameraEntity();
    void destroyTestCameraEntity();
    // A camera entity's video path: source, capturer, and the processor with the current effects.
    void makeCameraPath(LocalStreamEntity& entity);
    // A background replacement that could not start is told once per switch-on: its camera sends
    // no picture, and the user is to see the effect off with the reason.
    static constexpr int kReplaceCouldNotStart = 1;
    void tellReplaceCouldNotStart();
    void stopCameraCapture(const std::shared_ptr<RTCCameraVideoCapturer>& capturer);
    void initScreenShareStream(bool isApp);
    void startShare(bool isApp, std::uint64_t target, api::ZRTCPublishOptions options);
    void endRefusedShare(const std::shared_ptr<api::ZRTCLocalStream>& stream);
    void pauseOrResumeShare(bool pause);
    void keepSharePaused(const std::shared_ptr<api::ZRTCConferencePublication>& publication);
    void muteMixedTrack(api::ZRTCTrackKind kind, bool mute, std::function<void(ZuvRtcEngine&)> done);
    std::string myUserId() const { return m_myselfParticipant ? m_myselfParticipant->userId() : ""; }

    std::atomic<ZUVSDK::IRtcSDKEventHandler*> m_adapter{nullptr};
    std::atomic<engine::IMainVideoCanvas*> m_mainCanvas{nullptr};
    mutable std::mutex m_mainSinkMutex;
    std::shared_ptr<zuv::media::VideoSinkInterface> m_mainSink;  // the main canvas's, taken when it is set
    std::weak_ptr<api::ZRTCStream> m_mainStream;                  // the stream drawn into it
    ClientMaker m_clientMaker;

    mutable std::mutex m_clientMutex;  // the client is read from the SDK's threads too
    std::shared_ptr<api::ZRTCConferenceClient> m_conferenceClient;
    std::shared_ptr<api::ZRTCConferenceInfo> m_conferenceInfo;
    std::atomic<bool> m_hasConferenceInfo{false};
    // Written on the working queue under m_clientMutex (with m_publishPermission), read there freely;
    // other threads copy them under it.
    std::shared_ptr<api::ZRTCConferenceParticipant> m_myselfParticipant;
    std::vector<std::shared_ptr<api::ZRTCConferenceParticipant>> m_participants;
    // Participant id -> user id of those who have left: what they said stays theirs.
    std::map<std::string, std::string> m_departedUserIds;
    std::map<std::string, bool> m_publishPermission;
    std::string m_nextHost;

    LocalStreamEntity m_localAudioEntity, m_localShareEntity, m_whiteboardShareEntity, m_localMixedEntity;
    std::vector<LocalStreamEntity> m_videoEntities;
    std::vector<RemoteStreamEntity> m_remoteEntities;
    std::vector<std::shared_ptr<api::ZRTCRemoteStream>> m_streamWithoutParticipant;

    std::atomic<bool> m_isPublishScreenshare{false}, m_isPublishWhiteboardShare{false},
        m_isSharingDesktopAudio{false}, m_isMixPublishing{false}, m_sharePaused{false},
        m_shareAnnounced{false}, m_whiteboardAnnounced{false};
    DisplaySizes m_displaySizes;
    std::map<std::string, int> m_recoveries;  // stream id -> connection errors in a row
    std::set<std::string> m_recoverOnLink;     // streams whose recovery waits for the link
    // Mixed mode: users whose camera video the views turned off; each later subscription of
    // theirs (first answer, rebuild after an error, a new stream) starts with it muted.
    std::set<std::string> m_remoteVideoOff;
    // A lost publication's streams are being told their end: stopped, not failed to start.
    bool m_publicationLost = false;
    // Refused publishes waiting for their next try, by number: the pause's timer holds only the
    // number, so a waiting stream goes when the engine ends, never on the timer's thread later.
    std::map<std::uint64_t, std::function<void(ZuvRtcEngine&)>> m_publishRetries;
    std::uint64_t m_lastPublishRetry = 0;
    // The numbers of those waiting for the link rather than for their pause.
    std::vector<std::uint64_t> m_retriesOnLink;
    std::atomic<bool> m_isSplitStreamMode{false}, m_isSinglePC{false};
    std::atomic<bool> m_shouldMuteAudio{true}, m_shouldMuteVideo{true},
        m_shouldReportRecordingNoDataError{false};
    std::atomic<bool> m_beautyMode{false}, m_HDMode{false}, m_replaceMode{false};
    std::string m_replaceImage;
    std::string m_mainStreamUserId, m_mainStreamDeviceId;
    // The camera preview: its view belongs to the user interface thread, the rest to engine.working.
    std::unique_ptr<engine::ICameraTestView> m_testVideoView;
    std::shared_ptr<zuv::media::VideoSinkInterface> m_testSink;
    LocalStreamEntity m_testEntity;
    bool m_testSharesStream = false;  // the preview shows a published camera or the mixed stream
    std::uint64_t m_mixedVideoAsks = 0;  // the mixed stream's camera switches, on engine.working
    std::string m_recordingStreamId;
    mutable std::mutex m_deviceMutex;
    std::string m_cameraDeviceId, m_micDiviceId;
    std::mutex m_cameraChoiceMutex;  // taken before m_deviceMutex; see chooseCamera

    std::atomic<bool> m_isReconnecting{false}, m_isDisconnected{false}, m_isLeaving{false},
        m_lifeEnded{false};
    mutable std::mutex m_recordMutex;  // the record answer comes on the client's thread
    // The start waits on engine.working while stop, pause and resume reach the recorder at once:
    // what comes before the queued start has run is kept here for it to do right after it. One
    // entry per start still queued, oldest first: a start, stop and start again keep two segments.
    struct QueuedStart {
        bool stop = false, pause = false;
    };
    std::mutex m_recordControlMutex;
    std::deque<QueuedStart> m_queuedStarts;
    std::string m_recordingId;
    std::unique_ptr<engine::BlackboardSnapReceiver> m_snap =
        std::make_unique<engine::BlackboardSnapReceiver>();
    std::mutex m_snapMutex;
    int m_screenSleepToken = 0;
    std::vector<std::string> m_cameras;  // unique ids at the last look
};

}  // namespace zuv::rtc::native
