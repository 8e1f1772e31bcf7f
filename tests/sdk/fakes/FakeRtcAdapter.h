/*
 * Lets a test play the RTC engine's part behind IZuvrtcEngineAdapter. A test prepares answers with
 * the scripting setters, registers a handler through setEvent, runs the code under test against
 * the overrides, and then reads back the recorded calls. Join and leave outcomes reach the handler
 * as events on the callback queue, so a test calls drain() before it checks what the handler saw.
 * Calls can arrive from several threads at once; the call list and the scripted values live in the
 * one object they all share.
 */
#pragma once

// Scripted RTC adapter for tests of the workflow and the meeting service. It records every operation
// and fires events on its own serial queue "webrtc.callback", one at a time, as the real adapter does.

#include "rtcadapter/api/IZuvrtcEngineAdapter.h"

#include <dispatch/SerialQueue.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zuv::test {

// One scripted entry for setCameras, setMics or setSpeakers; the same shape serves all three kinds
// of device.
struct FakeDevice {
    // Wide text, like the strings the device list getters fill in, whereas setPlaybackDevice,
    // setRecordingDevice and setVideoDevice take the id as narrow text. Plain ASCII ids such as
    // L"cam0" keep the two forms easy to compare in a test.
    std::wstring id;
    std::wstring name;
    // Nothing in this type ties entries together, so a test may mark none or several as selected;
    // marking exactly one is up to the test.
    bool selected = false;
};

// Thread-safe: operations may come from any thread; events run on callbackQueue().
class FakeRtcAdapter : public IZuvrtcEngineAdapter {
public:
    // What a join does: succeed with these records, or fail the way the real adapter reports it.
    struct JoinScript {
        // True by default, so a test that never calls setJoinScript gets a join that succeeds.
        bool succeed = true;
        // Handed to onJoinChannelSuccess together with the user record. Its text fields are
        // fixed-size, so fill them with zuv::rtc::copyText, which cuts long text to fit.
        zuv::rtc::ChannelInfo channel;
        zuv::rtc::UserInfo user;
        // Matters only when succeed is false. It arrives as the second argument of
        // onConnectionStateChanged: a failReason of 18 gives state 5 with reason 18.
        int failReason = 4;          // 4 join failed, 17 full, 18 locked, 2 interrupted
        // The 17 here is the onError code and does not follow failReason: with failReason 4 the
        // handler sees error 17 first and then state 5 with reason 4. When this is false, the
        // state change arrives alone.
        bool reportJoinError = true; // onError(17, "Join channel failed") before the state change
    };

    // Has to leave m_callbackQueue set, because callbackQueue() dereferences it without a check.
    FakeRtcAdapter();
    ~FakeRtcAdapter() override;

    // --- scripting -------------------------------------------------------------------------------
    void setJoinScript(JoinScript script);
    // Takes the vector by value, so a test can move a list in or pass a braced list directly.
    void setCameras(std::vector<FakeDevice> cameras);
    void setMics(std::vector<FakeDevice> mics);
    void setSpeakers(std::vector<FakeDevice> speakers);
    void setUserInfo(const std::string& userId, const std::string& key, const std::string& value);
    void setConferenceInfo(const std::string& key, const std::string& value);
    void setClientRole(const std::string& userId, int role);
    // All four arguments are plain ints, so a swapped pair still compiles. The order is level then
    // maximum, microphone before speaker: setVolumes(100, 255, 50, 255) means microphone 100 of
    // 255 and speaker 50 of 255.
    void setVolumes(int mic, int micMax, int speaker, int speakerMax);
    void setLocalAudioPublishAllowed(bool allowed);
    // The cloud flag and the cloud id are separate values, read through isInCloudRecording and
    // getCloudRecordingId; a test that wants them to agree has to pass a matching pair.
    void setRecordingState(bool local, bool cloud, std::string cloudId);
    void setStartRecordingResult(int result);

    // Posts an event to the handler on the callback queue (dropped when no handler is set).
    void fire(std::function<void(ZUVSDK::IRtcSDKEventHandler&)> event);
    // Waits until every event posted so far has been delivered.
    void drain();
    // The adapter owns the queue, so the reference is valid only while the adapter lives. Handlers
    // can use its isCurrent() to check that an event arrived on the right queue.
    zuv::platform::SerialQueue& callbackQueue() { return *m_callbackQueue; }

    // --- inspection ------------------------------------------------------------------------------
    // Every operation as "name(arg,arg)" in call order.
    std::vector<std::string> calls() const;
    // Returns whole entries, arguments included, so a test compares against text such as
    // "joinChannel(tok-1,Alice)". The result is a copy, and calls made later do not show up in it.
    std::vector<std::string> callsNamed(const std::string& name) const;
    // Answers for this moment only. When another thread makes the call, false may just mean "not
    // yet", and waitForCall is the one to use.
    bool wasCalled(const std::string& name) const { return !callsNamed(name).empty(); }
    // Blocks until an operation of that name has been called (count times) or the timeout passed.
    bool waitForCall(const std::string& name, int count = 1, int timeoutMs = 5000) const;
    void clearCalls();
    // The pointer last given to setEvent, or null if there was none; it carries no ownership.
    ZUVSDK::IRtcSDKEventHandler* handler() const;
    // The stored token starts empty and the stored id starts at 0, so these values alone do not
    // prove that a join happened; wasCalled("joinChannel") does.
    std::string lastJoinToken() const;
    uint64_t lastJoinId() const;
    std::string lastJoinNickName() const;

    // --- IZuvrtcEngineAdapter --------------------------------------------------------------------
    void setEvent(ZUVSDK::IRtcSDKEventHandler* handler) override;
    int initialize(const ZUVSDK::RtcContext& context) override;
    int reInitialize() override;
    void setLogConfig(const zuv::rtc::LogConfig& config) override;
    int queryInterface(zuv::rtc::INTERFACE_ID_TYPE type, void** out) override;
    void release(bool sync) override;
    // The outcome comes later through the handler, not through the return value:
    // onJoinChannelSuccess, or the failure events of the JoinScript. Set the script before this
    // call.
    int joinChannel(const char* token, ZUVSDK::JoinParams& params) override;
    // Leads to onLeaveChannel on the callback queue, behind events that were posted earlier, so a
    // mute event fired between join and leave still arrives before it.
    int leaveChannel(bool closeForAll) override;
    int enableVideo() override;
    int disableVideo() override;
    int setVideoEncoderConfiguration(const ZUVSDK::ZuvVideoEncoderConfiguration& config) override;
    int enableLocalVideo(bool enable) override;
    int startPreview() override;
    int stopPreview() override;
    int createVideoRender(ZUVSDK::IVideoRenderElement** element, ZUVSDK::VideoRenderElementType type, void* parent) override;
    void destroyVideoRender(ZUVSDK::IVideoRenderElement* element) override;
    int enableAudio() override;
    int enableLocalAudio(bool enable) override;
    int disableAudio() override;
    int muteLocalVideoStream(const char* deviceId, bool mute) override;
    // Adds one entry per call even when several threads call at once: four threads with 200 calls
    // each leave 800 entries.
    int muteLocalAudioStream(bool mute) override;
    int muteRemoteAudioStream(const char* userId, bool mute) override;
    int muteRemoteVideoStream(const char* userId, const char* deviceId, bool mute) override;
    int startScreenCaptureByDisplayId(unsigned int displayId, const ZUVSDK::ZuvScreenCaptureParameters& params) override;
    int startScreenCaptureByScreenRect(int screen, const ZUVSDK::ZuvRectangle& rect) override;
    int startAppShare(void* window, const ZUVSDK::ZuvScreenCaptureParameters& params) override;
    int stopScreenCapture() override;
    int pauseSharing() override;
    int resumeSharing() override;
    int startCustomizedShare(void* window, const ZUVSDK::ZuvScreenCaptureParameters& params) override;
    int stopCustomizedShare() override;
    int pauseCustomizedShare() override;
    int resumeCustomizedSharing() override;
    int getVersion() override;
    int muteAllRemoteAudioStreams(bool mute) override;
    int muteAllRemoteVideoStreams(bool mute) override;
    int setDefaultMuteAllRemoteAudioStreams(bool mute) override;
    int setDefaultMuteAllRemoteVideoStreams(bool mute) override;
    int enableVideoFrameObserver(bool enable) override;
    int enableLocalShareVideoFrameObserver(bool enable) override;
    int setRemoteVideoStreamType(const char* userId, const char* deviceId, int type, int width, int height) override;
    int enableDualStreamMode(bool enable) override;
    int setRemoteDefaultVideoStreamType(int type) override;
    int setVideoDataFormat(ZUVSDK::VIDEO_FORMAT format) override;
    int sendMessage(const char* message) override;
    int sendMessage(const char* message, const char* receiver) override;
    int setPlaybackDeviceVolume(int volume) override;
    int getPlaybackDeviceVolume(int* volume) override;
    int getPlaybackDeviceMaxVolume(int* volume) override;
    int setRecordingDeviceVolume(int volume) override;
    int getRecordingDeviceVolume(int* volume) override;
    int getRecordingDeviceMaxVolume(int* volume) override;
    int setPlaybackDeviceMute(bool mute) override;
    int getPlaybackDeviceMute(bool* mute) override;
    int setRecordingDeviceMute(bool mute) override;
    int getRecordingDeviceMute(bool* mute) override;
    int getPlaybackDevicesList(ZUVSDK::SpeakerList& list, std::wstring& current) override;
    int getRecordingDevicesList(ZUVSDK::MicList& list, std::wstring& current) override;
    int getVideoDevicesList(ZUVSDK::CameraList& list, std::wstring& current) override;
    int setPlaybackDevice(const char* deviceId) override;
    int setRecordingDevice(const char* deviceId) override;
    int setVideoDevice(const char* deviceId) override;
    int startPlaybackDeviceTest(std::string file) override;
    int stopPlaybackDeviceTest() override;
    int startRecordingDeviceTest(std::wstring deviceId) override;
    int stopRecordingDeviceTest() override;
    int getRecordingCurVolumeLevel() override;
    int getPlaybackCurVolumeLevel() override;
    int testVideoSetPreviewWnd(void* view) override;
    int testVideoStartPreview(const wchar_t* deviceId) override;
    int testVideoStopPreview() override;
    void syncConferenceInfo() override;
    int updateConference(const char* json) override;
    int updateParticipant(const char* userId, const char* json) override;
    int updateParticipant(const char* userId, const char* key, const char* data) override;
    int dropParticipant(const char* userId, const char* message) override;
    int doParticipantControl(const char* userId, const char* operation, const char* data) override;
    bool isLocalCameraPublishAllowed() override;
    bool isLocalAudioPublishAllowed() override;
    bool isInLocalRecording() override;
    bool isInCloudRecording() override;
    std::string getCloudRecordingId() override;
    bool isSelfLocalRecording() override;
    bool isOtherLocalRecording() override;
    void clearAllVideoRender() override;
    int getClientRole(const char* userId) override;
    int getUserInfo(const char* userId, const char* key, std::string& out) override;
    int getConferenceInfo(const char* key, std::string& out) override;
    int startExternalVideoCapture(const char* deviceId, void* view) override;
    int startExternalVideoCapture(const char* deviceId, zuv::rtc::IVideoFrameGenerator* generator) override;
    int stopExternalVideoCapture(const char* deviceId) override;
    int setActiveVideo(const ZUVSDK::ZuvVideoCanvas& canvas) override;
    int pinVideo(bool pin, bool flag, const wchar_t* userId) override;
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
    int resizeVideoRender(std::string userId, std::string streamId) override;
    void zoomSharedVideo(ZUVSDK::SharedZoomScale scale) override;
    int sendFreeLayout(const std::string& layout) override;
    int getFreeLayouts() override;
    int getBlackboardSnap(const char* snap, const char* layoutId) override;
    void sendP2pMessage(int type, const char* a, const char* b) override;
    int enableShareComputerSound(bool enable) override;
    int setBeautyEffectOptions(bool on) override;
    int setReplaceEffectOptions(bool on, const char* imagePath) override;
    void startAudioDataDump() override;
    void stopAudioDataDump() override;
    int syncResource(const char* a) override;
    int assignResource(const char* a, const char* b, const char* c, const char* d) override;
    int exchangeResource(const char* a, const char* b, const char* c, const char* d) override;
    int releaseResource(const char* a, const char* b, bool flag) override;
    void enableAutoAdjustMic(bool enable) override;
    int enableComputerAudio(bool enable) override;
    int enableAudioHowingDetect(bool enable) override;
    int enableAudioHowlingNotify(bool enable) override;
    void setVideoCodecConfiguration(int a, int b) override;
    void enableWasapiRawAudioCapture(bool enable) override;
    void enableAINR(bool enable, const char* model) override;
    void enableAIVAD(bool enable, const char* model) override;
    int setSuppressBackgroundNoiseLevel(int level) override;
    int enableBackPressure(bool enable) override;
    int updateGroup(const char* group) override;
    int getGroup() override;
    int startGroup(const char* group) override;
    int finishGroup() override;
    int delayGroup(int value) override;
    int inviteGroup(const char* operation) override;
    int joinGroup(int roomId) override;
    int leaveGroup() override;
    int sendGroupCommand(const char* command, const char* data) override;
    int listParticipant(const char* request) override;
    void outputLog(ZUVSDK::LOG_LEVEL level, std::string& text) override;

private:
    // Takes the finished "name(arg,arg)" text. An override that skips this step is invisible to
    // calls(), wasCalled() and waitForCall(), and a misspelled name makes a waiting test run into
    // its timeout.
    void record(std::string call);

    // Mutable, like the condition variable below, because const readers such as calls() and
    // waitForCall() need to lock and wait.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_callsChanged;
    std::vector<std::string> m_calls;
    // Not owned: tests register handlers that live on the stack. A handler must outlive the events
    // still queued for it, which a drain() before it goes out of scope ensures.
    ZUVSDK::IRtcSDKEventHandler* m_handler = nullptr;
    JoinScript m_join;
    std::string m_lastToken;
    uint64_t m_lastJoinId = 0;
    std::string m_lastNickName;
    std::vector<FakeDevice> m_cameras, m_mics, m_speakers;
    // User id first, then info key, so the same key can hold different values for two users.
    std::map<std::string, std::map<std::string, std::string>> m_userInfo;
    // Keyed by info key alone, since there is one conference per adapter.
    std::map<std::string, std::string> m_conferenceInfo;
    std::map<std::string, int> m_roles;
    // Levels start at 0 and maxima at 255, so a test that divides level by maximum has a nonzero
    // divisor without scripting anything.
    int m_micVol = 0, m_micMax = 255, m_spkVol = 0, m_spkMax = 255;
    bool m_audioPublishAllowed = true;
    bool m_localRecording = false, m_cloudRecording = false;
    std::string m_cloudRecordingId;
    int m_startRecordingResult = 0;
    // Held apart from the volume levels, so muting has no need to overwrite the level that is
    // stored.
    bool m_playbackMute = false;
    bool m_recordingMute = false;
    // Declared last so that it is destroyed first, while the mutex, the handler pointer and the
    // scripted data still exist. Moved further up, the queue could outlive members that its tasks
    // use.
    std::unique_ptr<zuv::platform::SerialQueue> m_callbackQueue;
};

}  // namespace zuv::test
