/*
 * Turns calls from the SDK layer into work on the RTC engine and turns the engine's events into
 * calls on one registered handler. Commands look the engine up through engine() or go through
 * postToEngine; events are wrapped as a Call and passed to relay, which finds the handler in a
 * shared Target. Settings made before an engine exists, or lost with an old one, are remembered in
 * the wanted flags and in VideoWishes and given to the engine a later join makes. A good part of
 * both interfaces is deliberately inert: commands with an inline body return a fixed value, and
 * events with an empty body stop here.
 */
#pragma once

// The RTC adapter: the SDK layer's RTC interface over the current engine of ZUVRTCEngineManager.
// Engine operations run on the caller's thread or are posted to "engine.working"; the engine's events
// come in through the IRtcSDKEventHandler view and go out to the handler of setEvent on
// "webrtc.callback", in arrival order.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rtcadapter/api/IZuvrtcEngineAdapter.h"
#include "rtcadapter/engineapi/ZuvRtcEngine.h"

namespace zuv::rtc::base {
// A forward declaration is enough because this header uses the manager only by pointer and
// reference; code that calls its members needs the full type.
class ZuvAdmManager;
}

namespace zuv::rtc::adapter {

// Where video views come from: the canvas library installs these (it is a widget library, which the
// adapter does not link).
struct VideoRenderHooks {
    // Makes the element of a type with its canvas inside parent; for the main type also hands back
    // the main canvas.
    std::function<ZUVSDK::IVideoRenderElement*(ZUVSDK::VideoRenderElementType, void* parent,
                                               engine::IMainVideoCanvas** mainCanvas)>
        create;
    // Removes the element's canvas; the element stays with its owner.
    std::function<void(ZUVSDK::IVideoRenderElement*)> destroy;
};
// Free function with no adapter argument, so the hooks are not tied to one adapter instance. They
// are taken by value, and a std::function member left unset throws std::bad_function_call if it is
// called.
void setVideoRenderHooks(VideoRenderHooks hooks);

// One camera as the camera source reports it; the source returns the whole list by value, so
// entries stay valid after the cameras change.
struct CameraEntry {
    std::string uniqueId;
    std::string name;
};

// The join failure's connection reason: 17 room full, 18 room locked, 2 interrupted, 4 join failed.
int joinFailureReason(const engine::RtcError& error);

// Both bases are public because the object is used from two sides: the SDK layer holds it as the
// command interface, the engine holds it as an event handler. The override keyword on the methods
// makes a signature that drifts from either interface a compile error instead of a silent new
// method.
class ZuvrtcEngineAdapter final : public IZuvrtcEngineAdapter, public ZUVSDK::IRtcSDKEventHandler {
public:
    // m_target already exists when the body runs, since its member initializer comes first, so
    // relay has a Target to share from the start.
    ZuvrtcEngineAdapter();
    // Tasks still queued keep Target alive through their shared_ptr, but not the adapter. The
    // handler must therefore be null, cleared under Target's mutex, once destruction is over, and
    // a task must never reach back through this.
    ~ZuvrtcEngineAdapter() override;

    // Tests put their own device manager and camera list in place.
    void setAdmManager(zuv::rtc::base::ZuvAdmManager* adm);
    void setCameraSource(std::function<std::vector<CameraEntry>()> source);

    // IZuvrtcEngineAdapter
    void setEvent(ZUVSDK::IRtcSDKEventHandler* handler) override;
    int initialize(const ZUVSDK::RtcContext& context) override;
    int reInitialize() override { return 0; }
    void setLogConfig(const zuv::rtc::LogConfig&) override {}
    int queryInterface(zuv::rtc::INTERFACE_ID_TYPE, void**) override { return 0; }
    // Neither destroys the adapter nor clears the handler; its lifetime ends through the
    // destructor.
    void release(bool) override {}
    // The on or off choice for camera and microphone is read on the join's worker, so a call such
    // as enableLocalVideo(false) made before joining still counts for the engine that the join
    // makes.
    int joinChannel(const char* token, ZUVSDK::JoinParams& params) override;
    int leaveChannel(bool closeForAll) override;
    int enableVideo() override { return 0; }
    int disableVideo() override { return 0; }
    int setVideoEncoderConfiguration(const ZUVSDK::ZuvVideoEncoderConfiguration& config) override;
    // The choice is kept in m_videoWanted as an int: false becomes 0, true becomes 1, and -1 stays
    // until the first call. That lets a join tell "switched off" from "never asked".
    int enableLocalVideo(bool enable) override;
    int startPreview() override { return 0; }
    int stopPreview() override { return 0; }
    // The view comes from the installed create hook and is handed out through element; the main
    // type also yields a main canvas, which the engine needs.
    int createVideoRender(ZUVSDK::IVideoRenderElement** element, ZUVSDK::VideoRenderElementType type,
                          void* parentWindow) override;
    // The destroy hook takes away the canvas but not the element, so the caller still owns the
    // element afterwards.
    void destroyVideoRender(ZUVSDK::IVideoRenderElement* element) override;
    int enableAudio() override { return 0; }
    // Remembered in m_audioWanted with the same three values as the camera choice: -1, 0 or 1.
    int enableLocalAudio(bool enable) override;
    int disableAudio() override { return 0; }
    int muteLocalVideoStream(const char* deviceId, bool mute) override;
    int muteLocalAudioStream(bool mute) override;
    // Returns 0 without muting anyone; muting one remote participant works for video, through
    // muteRemoteVideoStream.
    int muteRemoteAudioStream(const char*, bool) override { return 0; }
    int muteRemoteVideoStream(const char* userId, const char* deviceId, bool mute) override;
    int startScreenCaptureByDisplayId(unsigned int displayId,
                                      const ZUVSDK::ZuvScreenCaptureParameters&) override;
    int startScreenCaptureByScreenRect(int screen, const ZUVSDK::ZuvRectangle&) override;
    int startAppShare(void* window, const ZUVSDK::ZuvScreenCaptureParameters&) override;
    int stopScreenCapture() override;
    int pauseSharing() override;
    int resumeSharing() override;
    int startCustomizedShare(void*, const ZUVSDK::ZuvScreenCaptureParameters&) override { return 0; }
    int stopCustomizedShare() override;
    int pauseCustomizedShare() override;
    int resumeCustomizedSharing() override;
    int getVersion() override { return 0; }
    int muteAllRemoteAudioStreams(bool) override { return 0; }
    int muteAllRemoteVideoStreams(bool) override { return 0; }
    int setDefaultMuteAllRemoteAudioStreams(bool) override { return 0; }
    int setDefaultMuteAllRemoteVideoStreams(bool) override { return 0; }
    // Raw frames do not pass through this adapter: both observer switches do nothing, and
    // onRenderVideoFrame drops what it is given.
    int enableVideoFrameObserver(bool) override { return 0; }
    int enableLocalShareVideoFrameObserver(bool) override { return 0; }
    // The default stream type call is inert, so the type has to be chosen here for a given user
    // and device.
    int setRemoteVideoStreamType(const char* userId, const char* deviceId, int type, int, int) override;
    int enableDualStreamMode(bool) override { return 0; }
    int setRemoteDefaultVideoStreamType(int) override { return 0; }
    int setVideoDataFormat(ZUVSDK::VIDEO_FORMAT) override { return 0; }
    // Drops the message and returns 0. Text meant for delivery has to go through the overload that
    // names a receiver.
    int sendMessage(const char*) override { return 0; }
    int sendMessage(const char* message, const char* receiver) override;
    int setPlaybackDeviceVolume(int volume) override;
    int getPlaybackDeviceVolume(int* volume) override;
    int getPlaybackDeviceMaxVolume(int* volume) override;
    int setRecordingDeviceVolume(int volume) override;
    int getRecordingDeviceVolume(int* volume) override;
    int getRecordingDeviceMaxVolume(int* volume) override;
    int setPlaybackDeviceMute(bool mute) override;
    int getPlaybackDeviceMute(bool* mute) override;
    int setRecordingDeviceMute(bool) override { return 0; }
    int getRecordingDeviceMute(bool* mute) override;
    int getPlaybackDevicesList(ZUVSDK::SpeakerList& list, std::wstring& current) override;
    int getRecordingDevicesList(ZUVSDK::MicList& list, std::wstring& current) override;
    int getVideoDevicesList(ZUVSDK::CameraList& list, std::wstring& current) override;
    // VideoWishes has no field for the speaker, so unlike the camera and microphone this choice is
    // not among those given to the engine after a lost link.
    int setPlaybackDevice(const char* deviceId) override;
    // The microphone asked for is one of the wishes, so it can be given again to the engine made
    // by a later join.
    int setRecordingDevice(const char* deviceId) override;
    // The camera asked for is kept as a wish too, and follows the user to the engine made after a
    // lost link.
    int setVideoDevice(const char* deviceId) override;
    int startPlaybackDeviceTest(std::string) override { return 0; }
    int stopPlaybackDeviceTest() override { return 0; }
    int startRecordingDeviceTest(std::wstring) override { return 0; }
    int stopRecordingDeviceTest() override { return 0; }
    // Constant 0, as is the playback level below, so a level meter cannot be driven by polling;
    // volumes arrive through onAudioVolumeIndication.
    int getRecordingCurVolumeLevel() override { return 0; }
    int getPlaybackCurVolumeLevel() override { return 0; }
    int testVideoSetPreviewWnd(void* view) override;
    int testVideoStartPreview(const wchar_t*) override { return 0; }
    int testVideoStopPreview() override;
    void syncConferenceInfo() override;
    int updateConference(const char* json) override;
    int updateParticipant(const char* userId, const char* json) override;
    int updateParticipant(const char* userId, const char* key, const char* data) override;
    int dropParticipant(const char* userId, const char* message) override;
    int doParticipantControl(const char* userId, const char* operation, const char* data) override;
    bool isLocalCameraPublishAllowed() override { return false; }
    bool isLocalAudioPublishAllowed() override;
    bool isInLocalRecording() override;
    bool isInCloudRecording() override;
    std::string getCloudRecordingId() override;
    bool isSelfLocalRecording() override;
    bool isOtherLocalRecording() override;
    // Leaves the views in place; they are taken down one by one through destroyVideoRender.
    void clearAllVideoRender() override {}
    int getClientRole(const char* userId) override;
    int getUserInfo(const char* userId, const char* key, std::string& out) override;
    int getConferenceInfo(const char* key, std::string& out) override;
    int startExternalVideoCapture(const char* deviceId, void* view) override;
    // Overload resolution picks this inert version for a pointer to a frame generator or a class
    // derived from it; pointers to other object types convert to void* and pick the view version
    // above.
    int startExternalVideoCapture(const char*, zuv::rtc::IVideoFrameGenerator*) override { return 0; }
    int stopExternalVideoCapture(const char* deviceId) override;
    int setActiveVideo(const ZUVSDK::ZuvVideoCanvas&) override { return 0; }
    int pinVideo(bool, bool, const wchar_t*) override { return 0; }
    // The ids are wide strings here, while the engine's events carry them as narrow ones, so they
    // need converting before the two can be compared.
    int spotlightVideo(bool active, const wchar_t* userId, const wchar_t* streamId) override;
    void resetRecording() override;
    int startRecording(bool single, std::string rtcUid, std::string tmpFolder, std::string layout) override;
    int switchRecording(std::string layout) override;
    int stopRecording() override;
    int beginLocalRecord() override;
    int endLocalRecord() override;
    int pauseRecord() override;
    int resumeRecord() override;
    int updateMultistreamLayoutInfo(std::string layout) override;
    int startLiveStreaming(const ZUVSDK::ZUVLiveStreamInfo& info) override;
    int stopLiveStreaming() override;
    int resizeVideoRender(std::string, std::string) override { return 0; }
    void zoomSharedVideo(ZUVSDK::SharedZoomScale scale) override;
    int sendFreeLayout(const std::string& layout) override;
    int getFreeLayouts() override;
    int getBlackboardSnap(const char* snap, const char* layoutId) override;
    // Peer messages are not carried in either direction: this drops them, and onReceiveP2PMessage
    // and onReceiveP2PResponse have empty bodies.
    void sendP2pMessage(int, const char*, const char*) override {}
    int enableShareComputerSound(bool enable) override;
    // Kept as a wish, where off (0) differs from never asked (-1).
    int setBeautyEffectOptions(bool on) override;
    // The wish keeps the path in a std::string, which must not be built from a null pointer, so a
    // null imagePath has to be handled before it is copied.
    int setReplaceEffectOptions(bool on, const char* imagePath) override;
    void startAudioDataDump() override;
    void stopAudioDataDump() override;
    int syncResource(const char*) override { return 0; }
    int assignResource(const char*, const char*, const char*, const char*) override { return 0; }
    int exchangeResource(const char*, const char*, const char*, const char*) override { return 0; }
    int releaseResource(const char*, const char*, bool) override { return 0; }
    void enableAutoAdjustMic(bool) override {}
    int enableComputerAudio(bool enable) override;
    int enableAudioHowingDetect(bool enable) override;
    int enableAudioHowlingNotify(bool enable) override;
    // From here to enableBackPressure the arguments are dropped, so a setting made through these
    // calls changes nothing in the engine.
    void setVideoCodecConfiguration(int, int) override {}
    void enableWasapiRawAudioCapture(bool) override {}
    void enableAINR(bool, const char*) override {}
    void enableAIVAD(bool, const char*) override {}
    int setSuppressBackgroundNoiseLevel(int) override { return 0; }
    int enableBackPressure(bool) override { return 0; }
    int updateGroup(const char* group) override;
    // There is no out parameter, so the group's data cannot come back through this call; group
    // data arrives as an event, through onGroupDiscussionMessage.
    int getGroup() override;
    int startGroup(const char* group) override;
    int finishGroup() override;
    int delayGroup(int value) override;
    int inviteGroup(const char* operation) override;
    int joinGroup(int roomId) override;
    int leaveGroup() override;
    int sendGroupCommand(const char* command, const char* data) override;
    // The answer comes later through onReceiveListParticipantData, which carries the request along
    // with the data so that a reply can be matched to its question.
    int listParticipant(const char* request) override;
    void outputLog(ZUVSDK::LOG_LEVEL level, std::string& text) override;

    // IRtcSDKEventHandler: the engine's events.
    void onConnectionStateChanged(int state, int reason) override;
    void onJoinChannelSuccess(const zuv::rtc::ChannelInfo& channel, const zuv::rtc::UserInfo& user,
                              int elapsed) override;
    void onLeaveChannel() override;
    void onUserJoined(const zuv::rtc::UserInfo& user, int elapsed) override;
    void onUserOffline(std::string userId, int reason) override;
    void onUserMuteAudio(const char* userId, bool muted) override;
    void onUserMuteVideo(const char* userId, const char* deviceId, bool muted) override;
    void onFirstLocalVideoFrame(std::string, int, int, int) override {}
    void onLocalAudioStateChanged(int state, int error) override;
    void onLocalVideoStateChanged(std::string deviceId, int state, int error) override;
    void onLocalScreenCastStateChanged(int state, int error) override;
    void onRemoteScreenCastStateChanged(std::string userId, const char* deviceId, int state, int reason,
                                        int elapsed) override;
    void onRemoteAudioStateChanged(const char* userId, const char* streamId, int state, int reason,
                                   int elapsed) override;
    void onRemoteVideoStateChanged(std::string userId, const char* streamId, std::string deviceId, int state,
                                   int reason, int elapsed) override;
    void onFirstRemoteVideoFrame(std::string, std::string, int, int, int) override {}
    void onSignalingMessage(const char* message, const char* senderUserId, const char* target) override;
    void onError(int code, const char* message) override;
    void onWarning(int code, const char* message) override;
    void onUserInfoUpdate(std::string userId, std::string key, std::string value,
                          bool updatedBySelf) override;
    void onAudioDeviceStateChanged(const char* deviceId, const char* deviceName, int deviceType,
                                   int state) override;
    // Dropped, unlike the audio counterpart above; camera changes are reported as a count by
    // onComputerCameraDeviceChanged.
    void onVideoDeviceStateChanged(const char*, const char*, int, int) override {}
    void onRequestOpenDevice(int device) override;
    void onLocalMutedByHost(int device) override;
    void onRenderVideoFrame(const char*, const char*, zuv::rtc::VIDEO_SOURCE_TYPE,
                            zuv::rtc::VideoFrame*) override
    {
    }
    void onActiveSpeaker(const char* userId) override;
    void onAudioVolumeIndication(const char* userId, bool active, int volume) override;
    void onLocalTrackAvailable(const char* userId, const char* streamId, const char* deviceId, int kind,
                               int source) override;
    void onLocalTrackRemoved(const char* userId, const char* streamId, const char* deviceId, int kind,
                             int source) override;
    void onLocalRecordingStateChanged(const char* userId, const char* recordId, int state,
                                      int error) override;
    void onCloudRecordingStateChanged(const char* userId, const char* recordId, int state,
                                      int error) override;
    void onFreeLayoutDataReceived(const char* userId, const char* layout) override;
    void onSnapFileReceived(const char* id, const char* filePath) override;
    void onLiveStateChanged(int state, int reason) override;
    void onLiveEvent(const char* event, int code) override;
    void onLiveStreamStateChanged(int state, int reason) override;
    void onComputerMicDeviceChanged(int count) override;
    void onComputerCameraDeviceChanged(int count) override;
    void onComputerSpeakerDeviceChanged(int count) override;
    void onChannelLocked(bool locked) override;
    void onChannelMode(const char* mode, bool forced) override;
    void onChannelAudioMuted(bool allMuted, bool allowUnmuteBySelf) override;
    void onChannelExtension(const char* extension) override;
    void onChannelInfoUpdate(const char*) override {}
    void onOtherSignaling(const char* kind, const char* payload) override;
    void onLocalAudioLevelChanged(unsigned) override {}
    void onReceiveP2PMessage(const char*) override {}
    void onReceiveP2PResponse(int, const char*, const char*) override {}
    void onLoopbackCaptureStateChanged(int state) override;
    void onNetworkQuality(const char* userId, int quality, int second) override;
    // The four statistics events end here; onNetworkQuality is the one that tells the handler
    // about the link.
    void onLocalVideoStats(const zuv::rtc::LocalVideoStats&) override {}
    void onRemoteVideoStats(const zuv::rtc::RemoteVideoStats&) override {}
    void onLocalAudioStats(const zuv::rtc::LocalAudioStats&) override {}
    void onRemoteAudioStats(const zuv::rtc::RemoteAudioStats&) override {}
    void onCameraStreamStarted() override {}
    void onChannelRecordPrivilegeChanged(const char* permission) override;
    void onExternalVideoCaptureStateChanged(const char* captureId, int state) override;
    void onVirtualBackgroundSourceEnabled(bool enabled, int reason) override;
    void onGroupDiscussionMessage(const char* kind, const char* data) override;
    void onReceiveListParticipantData(const char* request, const char* data) override;
    void onSwitchTo2D(bool) override {}
    void onMeetingIDUpdated(std::wstring) override {}
    // Carries what onUserInfoUpdate does plus the id of the user who made the change.
    void onUserInfoUpdatedBy(std::string userId, std::string key, std::string value, bool updatedBySelf,
                             std::string authorId) override;

private:
    // Shared with the posted tasks, so a task that outlives the adapter finds no handler.
    struct Target {
        // Guards handler between setEvent and the tasks on "webrtc.callback". std::mutex is not
        // recursive, so a thread that holds it must not lock it again.
        std::mutex mutex;
        // Not owned, and null until setEvent gives one; an event that finds null has nobody to go
        // to.
        ZUVSDK::IRtcSDKEventHandler* handler = nullptr;
    };
    using Call = std::function<void(ZUVSDK::IRtcSDKEventHandler&)>;
    // The call runs later on another thread, after the engine's event method has returned. It must
    // own what it uses: copy a const char* into a std::string and a const UserInfo& by value, or
    // the captured pointer or reference dangles.
    void relay(Call call);
    // Posts work for the engine to "engine.working"; the task finds the engine anew.
    int postToEngine(bool needEngine, std::function<void(engine::ZuvRtcEngine&)> work);
    // The shared_ptr keeps the engine alive while a caller works with it, even if the manager lets
    // go meanwhile. It can be empty, and a join after a lost link makes a new engine, so fetch it
    // for each use instead of storing it.
    std::shared_ptr<engine::ZuvRtcEngine> engine() const;
    // Returns a reference although m_adm starts null, so the null case has to be settled inside
    // and callers need no check.
    zuv::rtc::base::ZuvAdmManager& adm() const;

    // Tasks capture a copy of this pointer, not the adapter itself.
    std::shared_ptr<Target> m_target = std::make_shared<Target>();
    // Not owned; null until setAdmManager is called.
    zuv::rtc::base::ZuvAdmManager* m_adm = nullptr;
    std::function<std::vector<CameraEntry>()> m_cameras;
    // The last enableLocalVideo/enableLocalAudio (-1 none yet), for an engine made after them;
    // set on the SDK's thread, read on the join's worker.
    std::atomic<int> m_videoWanted{-1}, m_audioWanted{-1};
    // The camera, microphone, HD, beauty and background asked for since the meeting's engine was
    // made, for the engine a join again makes after the link was lost (-1 and empty: none asked).
    struct VideoWishes {
        std::string camera, microphone;
        // Test these with >= 0, not as booleans, because -1 counts as true. After
        // setBeautyEffectOptions(false) beauty is 0 and a new engine is told "off"; at -1 it is
        // told nothing.
        int hd = -1, beauty = -1, replace = -1;
        // Belongs to replace: the background picture's path, with no meaning while replace is -1.
        std::string image;
    };
    // Returns a copy, so the lock need not be held while the engine is being set up from it.
    VideoWishes videoWishes();
    void giveVideoWishes(const std::shared_ptr<engine::ZuvRtcEngine>& e);
    // The wishes include strings, which cannot be atomics like the two flags above, so setting
    // them on one thread and reading them on another needs a lock.
    std::mutex m_wishLock;
    VideoWishes m_wishes;
    // Separate from the camera list's lock, so a slow camera listing does not hold up a request
    // for microphones.
    std::mutex m_micListLock;
    std::mutex m_cameraListLock;
};

// Registers the adapter with RtcAdapterFactory.
void installRtcAdapter();

}  // namespace zuv::rtc::adapter
