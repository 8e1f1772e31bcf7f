/*
 * Declares the call table through which the workflow drives media, and keeps two shared states
 * behind static functions: the camera mirror switch and the maker that builds the adapter. A maker
 * has to be registered before create() can return an adapter, which the caller then owns.
 * Operations go in through the table and their outcomes come back through the event handler, while
 * device queries fill lists the caller supplies. The mirror switch works without an adapter
 * instance. Each shared state has its own mutex; the table itself promises no locking.
 */
#pragma once

// The SDK layer's RTC engine interface. The workflow owns one adapter and drives every media action
// through these operations; events come back through IRtcSDKEventHandler on "webrtc.callback".
// Slot order is fixed (the engine and the workflow call through the table). Operations return at once,
// as a rule with 0, and report outcomes as events. Text pointers are zero-terminated UTF-8 owned by the
// caller; a null pointer counts as empty text.

#include "DeviceLists.h"
#include "IRtcSDKEventHandler.h"
#include "RtcAdapterRecords.h"
#include "RtcRecords.h"

#include <zuvsdk/ZuvSdkDef.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace ZUVSDK {
// Only pointers to this type pass through the interface, so a declaration is enough here. Code
// that uses an element needs the full definition, and must not delete one through this incomplete
// type, since its destructor would be unknown at that point.
class IVideoRenderElement;  // defined by the video canvas layer
}

// All operations are pure virtual, so an implementation or a test fake has to define each of them.
// The mirror functions are static and take no slot in the table, so changing them does not shift
// the operations.
class IZuvrtcEngineAdapter {
public:
    // Has to be virtual because the factory hands out a unique_ptr to this base, and destroying
    // that pointer must run the destructor of the real adapter.
    virtual ~IZuvrtcEngineAdapter() = default;

    // Lifecycle and channel.
    virtual void setEvent(ZUVSDK::IRtcSDKEventHandler* handler) = 0;
    virtual int initialize(const ZUVSDK::RtcContext& context) = 0;
    virtual int reInitialize() = 0;
    virtual void setLogConfig(const zuv::rtc::LogConfig& config) = 0;
    virtual int queryInterface(zuv::rtc::INTERFACE_ID_TYPE type, void** out) = 0;
    virtual void release(bool sync) = 0;
    // A return of 0 does not mean the channel is joined; that is reported by onJoinChannelSuccess.
    // Its ChannelInfo::joinId repeats the one given in params, so each join needs its own number:
    // if join 7 is left and join 8 started, a success carrying 7 is late and must not be taken for
    // the current channel.
    virtual int joinChannel(const char* token, ZUVSDK::JoinParams& params) = 0;
    virtual int leaveChannel(bool closeForAll) = 0;

    virtual int enableVideo() = 0;
    virtual int disableVideo() = 0;
    virtual int setVideoEncoderConfiguration(const ZUVSDK::ZuvVideoEncoderConfiguration& config) = 0;
    virtual int enableLocalVideo(bool enable) = 0;
    virtual int startPreview() = 0;
    virtual int stopPreview() = 0;
    // The new element comes back through the double pointer. It is given back with
    // destroyVideoRender, which takes the pointer by value and so cannot reset the caller's copy;
    // the caller has to drop that copy itself.
    virtual int createVideoRender(ZUVSDK::IVideoRenderElement** element, ZUVSDK::VideoRenderElementType type, void* parentWindow) = 0;
    virtual void destroyVideoRender(ZUVSDK::IVideoRenderElement* element) = 0;
    virtual int enableAudio() = 0;
    virtual int enableLocalAudio(bool enable) = 0;
    virtual int disableAudio() = 0;
    virtual int muteLocalVideoStream(const char* deviceId, bool mute) = 0;
    virtual int muteLocalAudioStream(bool mute) = 0;
    virtual int muteRemoteAudioStream(const char* userId, bool mute) = 0;
    virtual int muteRemoteVideoStream(const char* userId, const char* deviceId, bool mute) = 0;
    virtual int startScreenCaptureByDisplayId(unsigned int displayId, const ZUVSDK::ZuvScreenCaptureParameters& params) = 0;
    virtual int startScreenCaptureByScreenRect(int screen, const ZUVSDK::ZuvRectangle& rect) = 0;
    virtual int startAppShare(void* window, const ZUVSDK::ZuvScreenCaptureParameters& params) = 0;
    virtual int stopScreenCapture() = 0;
    virtual int pauseSharing() = 0;
    virtual int resumeSharing() = 0;
    virtual int startCustomizedShare(void* window, const ZUVSDK::ZuvScreenCaptureParameters& params) = 0;
    virtual int stopCustomizedShare() = 0;
    virtual int pauseCustomizedShare() = 0;
    virtual int resumeCustomizedSharing() = 0;
    virtual int getVersion() = 0;
    virtual int muteAllRemoteAudioStreams(bool mute) = 0;
    virtual int muteAllRemoteVideoStreams(bool mute) = 0;
    virtual int setDefaultMuteAllRemoteAudioStreams(bool mute) = 0;
    virtual int setDefaultMuteAllRemoteVideoStreams(bool mute) = 0;
    virtual int enableVideoFrameObserver(bool enable) = 0;
    virtual int enableLocalShareVideoFrameObserver(bool enable) = 0;
    virtual int setRemoteVideoStreamType(const char* userId, const char* deviceId, int type, int width, int height) = 0;
    virtual int enableDualStreamMode(bool enable) = 0;
    virtual int setRemoteDefaultVideoStreamType(int type) = 0;
    virtual int setVideoDataFormat(ZUVSDK::VIDEO_FORMAT format) = 0;
    virtual int sendMessage(const char* message) = 0;
    virtual int sendMessage(const char* message, const char* receiver) = 0;
    virtual int setPlaybackDeviceVolume(int volume) = 0;
    // The volume and mute getters deliver the value through the pointer and keep the return value
    // for the status. Give the variable a defined value before the call, as nothing here promises
    // that a failed query writes it.
    virtual int getPlaybackDeviceVolume(int* volume) = 0;
    virtual int getPlaybackDeviceMaxVolume(int* volume) = 0;
    virtual int setRecordingDeviceVolume(int volume) = 0;
    virtual int getRecordingDeviceVolume(int* volume) = 0;
    virtual int getRecordingDeviceMaxVolume(int* volume) = 0;
    virtual int setPlaybackDeviceMute(bool mute) = 0;
    virtual int getPlaybackDeviceMute(bool* mute) = 0;
    virtual int setRecordingDeviceMute(bool mute) = 0;
    virtual int getRecordingDeviceMute(bool* mute) = 0;
    // The ids in the three device lists and in `current` are wide text, while setPlaybackDevice,
    // setRecordingDevice and setVideoDevice take UTF-8, so an id must be converted before it is
    // passed on. startRecordingDeviceTest and testVideoStartPreview take the wide form directly.
    virtual int getPlaybackDevicesList(ZUVSDK::SpeakerList& list, std::wstring& current) = 0;
    virtual int getRecordingDevicesList(ZUVSDK::MicList& list, std::wstring& current) = 0;
    virtual int getVideoDevicesList(ZUVSDK::CameraList& list, std::wstring& current) = 0;
    virtual int setPlaybackDevice(const char* deviceId) = 0;
    virtual int setRecordingDevice(const char* deviceId) = 0;
    virtual int setVideoDevice(const char* deviceId) = 0;
    // Strings passed by value here are standard library objects, so the caller and the adapter
    // library must be built with matching library and runtime settings; otherwise their layout or
    // heap would differ between the two sides.
    virtual int startPlaybackDeviceTest(std::string file) = 0;
    virtual int stopPlaybackDeviceTest() = 0;
    virtual int startRecordingDeviceTest(std::wstring deviceId) = 0;
    virtual int stopRecordingDeviceTest() = 0;
    // With no output parameter, the level can only come back as the return value, so a 0 here is a
    // reading and not the usual success code.
    virtual int getRecordingCurVolumeLevel() = 0;
    virtual int getPlaybackCurVolumeLevel() = 0;
    virtual int testVideoSetPreviewWnd(void* view) = 0;
    virtual int testVideoStartPreview(const wchar_t* deviceId) = 0;
    virtual int testVideoStopPreview() = 0;
    virtual void syncConferenceInfo() = 0;
    virtual int updateConference(const char* json) = 0;
    virtual int updateParticipant(const char* userId, const char* json) = 0;
    virtual int updateParticipant(const char* userId, const char* key, const char* data) = 0;
    virtual int dropParticipant(const char* userId, const char* message) = 0;
    virtual int doParticipantControl(const char* userId, const char* operation, const char* data) = 0;
    virtual bool isLocalCameraPublishAllowed() = 0;
    virtual bool isLocalAudioPublishAllowed() = 0;
    virtual bool isInLocalRecording() = 0;
    virtual bool isInCloudRecording() = 0;
    virtual std::string getCloudRecordingId() = 0;
    virtual bool isSelfLocalRecording() = 0;
    virtual bool isOtherLocalRecording() = 0;
    virtual void clearAllVideoRender() = 0;
    virtual int getClientRole(const char* userId) = 0;
    // The two queries answer into an owned string (no caller buffer to overrun or cut mid-character);
    // `out` is left untouched when the participant or the key is unknown.
    virtual int getUserInfo(const char* userId, const char* key, std::string& out) = 0;
    // Because an unknown key leaves `out` as it was, clear it before each query: a string still
    // holding the answer for one key would otherwise pass for the answer to the next.
    virtual int getConferenceInfo(const char* key, std::string& out) = 0;
    virtual int startExternalVideoCapture(const char* deviceId, void* view) = 0;
    // The static type of the second argument picks the overload: a pointer to
    // IVideoFrameGenerator, or to a complete class derived from it, comes here, while another
    // object pointer, such as a view, converts to void* and takes the overload above. A bare
    // nullptr fits both equally and does not compile without a cast.
    virtual int startExternalVideoCapture(const char* deviceId, zuv::rtc::IVideoFrameGenerator* generator) = 0;
    virtual int stopExternalVideoCapture(const char* deviceId) = 0;
    virtual int setActiveVideo(const ZUVSDK::ZuvVideoCanvas& canvas) = 0;
    // This and spotlightVideo take wide user ids, unlike dropParticipant or getClientRole, so a
    // UTF-8 id received in an event has to be converted first.
    virtual int pinVideo(bool pin, bool flag, const wchar_t* userId) = 0;
    virtual int spotlightVideo(bool active, const wchar_t* userId, const wchar_t* streamId) = 0;
    virtual void resetRecording() = 0;
    virtual int startRecording(bool single, std::string rtcUid, std::string tmpFolder, std::string layout) = 0;
    virtual int switchRecording(std::string layout) = 0;
    virtual int stopRecording() = 0;
    virtual int beginLocalRecord() = 0;
    virtual int endLocalRecord() = 0;
    virtual int pauseRecord() = 0;
    virtual int resumeRecord() = 0;
    virtual int updateMultistreamLayoutInfo(std::string layout) = 0;
    virtual int startLiveStreaming(const ZUVSDK::ZUVLiveStreamInfo& info) = 0;
    virtual int stopLiveStreaming() = 0;
    virtual int resizeVideoRender(std::string userId, std::string streamId) = 0;
    virtual void zoomSharedVideo(ZUVSDK::SharedZoomScale scale) = 0;
    virtual int sendFreeLayout(const std::string& layout) = 0;
    virtual int getFreeLayouts() = 0;
    virtual int getBlackboardSnap(const char* snap, const char* layoutId) = 0;
    virtual void sendP2pMessage(int type, const char* a, const char* b) = 0;
    virtual int enableShareComputerSound(bool enable) = 0;
    virtual int setBeautyEffectOptions(bool on) = 0;
    virtual int setReplaceEffectOptions(bool on, const char* imagePath) = 0;
    virtual void startAudioDataDump() = 0;
    virtual void stopAudioDataDump() = 0;
    virtual int syncResource(const char* a) = 0;
    virtual int assignResource(const char* a, const char* b, const char* c, const char* d) = 0;
    virtual int exchangeResource(const char* a, const char* b, const char* c, const char* d) = 0;
    virtual int releaseResource(const char* a, const char* b, bool flag) = 0;
    virtual void enableAutoAdjustMic(bool enable) = 0;
    virtual int enableComputerAudio(bool enable) = 0;
    virtual int enableAudioHowingDetect(bool enable) = 0;
    virtual int enableAudioHowlingNotify(bool enable) = 0;
    virtual void setVideoCodecConfiguration(int a, int b) = 0;
    virtual void enableWasapiRawAudioCapture(bool enable) = 0;
    virtual void enableAINR(bool enable, const char* model) = 0;
    virtual void enableAIVAD(bool enable, const char* model) = 0;
    virtual int setSuppressBackgroundNoiseLevel(int level) = 0;
    virtual int enableBackPressure(bool enable) = 0;
    virtual int updateGroup(const char* group) = 0;
    virtual int getGroup() = 0;
    virtual int startGroup(const char* group) = 0;
    virtual int finishGroup() = 0;
    virtual int delayGroup(int value) = 0;
    virtual int inviteGroup(const char* operation) = 0;
    virtual int joinGroup(int roomId) = 0;
    virtual int leaveGroup() = 0;
    virtual int sendGroupCommand(const char* command, const char* data) = 0;
    virtual int listParticipant(const char* request) = 0;

    // Writes one SDK-layer line of level 3 or 5 to the RTC log; other levels are dropped.
    virtual void outputLog(ZUVSDK::LOG_LEVEL level, std::string& text) = 0;

    // Class-wide mirror switch: the local camera is shown mirrored on its own tiles while it is on (it is
    // on until told otherwise, as the setting's default). The canvas library observes it; the observer
    // is called on the caller's thread at every change.
    static void enableVideoMirrorEffect(bool enable)
    {
        // Filled under the lock but called after it is released. The mutex is not recursive, so an
        // observer that called isVideoMirrorEffectEnabled or setVideoMirrorObserver while it was
        // held would deadlock.
        std::function<void(bool)> observer;
        {
            // One lock covers both the new value and the copy of the observer, so a replacement
            // made at the same moment is seen either wholly before or wholly after this change.
            std::lock_guard lock(mirror().mutex);
            mirror().enabled = enable;
            observer = mirror().observer;
        }
        // Runs without comparing old and new value: two calls with true notify twice, so an
        // observer must accept repeats. An empty function means nobody observes and is skipped, as
        // calling it would throw.
        if (observer) observer(enable);
    }
    static bool isVideoMirrorEffectEnabled()
    {
        std::lock_guard lock(mirror().mutex);
        return mirror().enabled;
    }
    // Replaces the former observer; an empty function ends the observation. The new one is not
    // told the present value, so it should read isVideoMirrorEffectEnabled itself. A call that had
    // already copied the old observer may still run it after this returns, so whatever that one
    // captured must outlive such a call.
    static void setVideoMirrorObserver(std::function<void(bool)> observer)
    {
        std::lock_guard lock(mirror().mutex);
        mirror().observer = std::move(observer);
    }

private:
    // The flag and the observer share one mutex because a change needs both of them together.
    struct MirrorState {
        std::mutex mutex;
        bool enabled = true;
        std::function<void(bool)> observer;
    };
    static MirrorState& mirror()
    {
        // Built on first use, which the language makes thread-safe, so static initialisers in
        // other source files can use the switch whatever order they run in.
        static MirrorState s;
        return s;
    }
};

// Where the workflow gets its adapter from: the adapter library registers its maker at start-up,
// tests register a fake. Without a maker the workflow runs without an adapter.
class RtcAdapterFactory {
public:
    using Maker = std::function<std::unique_ptr<IZuvrtcEngineAdapter>()>;

    // Keeps a single maker: a later registration replaces the earlier one, which lets a test put
    // its fake in place. Adapters already created are not affected, and an empty maker brings back
    // the state without an adapter.
    static void setMaker(Maker maker)
    {
        std::lock_guard lock(state().mutex);
        state().maker = std::move(maker);
    }
    // Each call runs the maker again and passes ownership of the result to the caller; the factory
    // keeps no reference to it. The result has to be checked for null.
    static std::unique_ptr<IZuvrtcEngineAdapter> create()
    {
        std::lock_guard lock(state().mutex);
        // The maker runs while the mutex is held, so it must not call setMaker or create itself,
        // or it would deadlock. In return, it cannot be replaced while it is running, and parallel
        // calls to create() are served one after the other.
        return state().maker ? state().maker() : nullptr;
    }

private:
    struct State {
        std::mutex mutex;
        Maker maker;
    };
    static State& state()
    {
        // A function-local static is ready even when setMaker is called during static
        // initialisation, so registering at start-up does not depend on the order in which source
        // files are initialised.
        static State s;
        return s;
    }
};
