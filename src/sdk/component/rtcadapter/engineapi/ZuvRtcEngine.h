#pragma once

// The RTC engine as the adapter drives it. One engine exists at a time, held by ZUVRTCEngineManager;
// the engine reports its events to the adapter through the adapter's IRtcSDKEventHandler view.
// Slot order is fixed: the adapter and the engine library meet through this table. Operations marked
// "queue" must run on "engine.working" (ZUVRTCManager::engineWorkingQueue).

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/MediaSink.h"
#include "rtcadapter/api/IRtcSDKEventHandler.h"

namespace zuv::rtc::engine {

// The joined channel as the engine describes it.
struct ZUVRTCChannelInfo {
    std::string channelId, conferenceId, owner, cloudRecordingId, createTime, extension;
    bool forceAudioMuted = false, allowUnmuteBySelf = false, isRecording = false, isCloudRecording = false,
         isLocalRecording = false, isLiveCasting = false, isLocked = false, isStage = false,
         hasLivestream = false, isMulticamera = false;
    uint64_t linkNum = 0;
    std::string localRecordPermission, roomMode;
    int64_t iGroupId = -1;
    uint64_t discussionStatus = 0;
};

// One participant as the engine describes it. An absent text is std::nullopt.
struct ZUVRTCUserInfo {
    std::optional<std::string> userId, participantId, role, nickName, handUp, deviceType, extension,
        extraInfo;
    bool audioPermission = false, videoPermission = false, freeLayoutPermission = false,
         localRecordPermission = false, cloudRecordPermission = false, onStage = false;
    uint64_t joinTime = 0;
    std::string zrtcParticipantId;
};

// The error a failed join ends with.
struct RtcError {
    int code = 0;
    std::string description;
    int nativeType = 0;  // the conference client's own failure type; 0 when it did not come along
};

// A participant of the conference information, as far as the queries read it.
struct ConferenceParticipant {
    std::string userId, participantId, role, extraInfo, extension, nickName;
    bool freeLayout = false;
};

// A copy of the engine's conference information, taken under the engine's own lock.
struct ConferenceInfo {
    int64_t linkNum = 0;
    std::string extension, createTime, confID;
    bool isLocked = false;
    std::vector<ConferenceParticipant> participants;
    std::map<std::string, bool> publishPermission;  // role -> may publish
};

// A local or remote video stream as a canvas renders it. Touched on "engine.working" only.
class IRtcStream {
public:
    virtual ~IRtcStream() = default;
    virtual std::string streamId() const = 0;
    virtual bool isScreenCast() const = 0;  // its video source kind is 2
    virtual bool isVideoMuted() const = 0;
    virtual void attach(std::shared_ptr<zuv::media::VideoSinkInterface> sink) = 0;
    virtual void detach(const std::shared_ptr<zuv::media::VideoSinkInterface>& sink) = 0;
    // The view the stream was last handed to: a canvas detaches only its own.
    virtual void setRenderView(std::shared_ptr<zuv::media::VideoSinkInterface> sink) = 0;
    virtual std::shared_ptr<zuv::media::VideoSinkInterface> renderView() const = 0;
};

// The main (large) video canvas as the engine and the adapter see it; the canvas library implements it.
class IMainVideoCanvas {
public:
    virtual ~IMainVideoCanvas() = default;
    virtual void setScale(double scale) = 0;  // 0 fits the video to the view
    // What the main stream draws into; shared, so the engine may hold it past the canvas.
    virtual std::shared_ptr<zuv::media::VideoSinkInterface> renderSink() const { return nullptr; }
    // Main thread: the user now shown, whose avatar the canvas draws while no picture comes.
    virtual void showUser(const std::string& userId) { (void)userId; }
};

// The settings dialog's camera preview: a view inside a native parent window that a stream draws
// into. The canvas library makes it (on the user interface thread); the view goes with the object.
class ICameraTestView {
public:
    virtual ~ICameraTestView() = default;
    virtual std::shared_ptr<zuv::media::VideoSinkInterface> sink() const = 0;
};
using CameraTestViewMaker = std::function<std::unique_ptr<ICameraTestView>(void* parent)>;
void setCameraTestViewMaker(CameraTestViewMaker maker);
CameraTestViewMaker cameraTestViewMaker();

class ZuvRtcEngine {
public:
    using JoinSuccess = std::function<void(const ZUVRTCChannelInfo&, const ZUVRTCUserInfo&)>;
    using JoinFailure = std::function<void(const RtcError&)>;

    virtual ~ZuvRtcEngine() = default;

    // Binding and lifecycle.
    virtual void setEngineAdapter(ZUVSDK::IRtcSDKEventHandler* adapter) = 0;
    virtual bool isSinglePC() const = 0;
    virtual void setMainCanvas(IMainVideoCanvas* canvas) = 0;
    virtual IMainVideoCanvas* mainCanvas() const = 0;
    virtual void joinWithToken(const std::string& token, const std::string& nickName, JoinSuccess onSuccess,
                               JoinFailure onFailure) = 0;
    virtual void leaveChannel(bool closeForAll) = 0;

    // Local media state.
    virtual bool isSplitStreamMode() const = 0;
    virtual void setShouldMuteVideo(bool mute) = 0;
    virtual void setShouldMuteAudio(bool mute) = 0;
    virtual bool shouldMuteAudio() const = 0;
    virtual bool isSharingDesktopAudio() const = 0;
    virtual bool hasVideoEntities() const = 0;  // queue
    virtual std::string cameraDeviceId() const = 0;
    virtual void setCameraDeviceId(const std::string& id) = 0;
    virtual void setMicDiviceId(const std::string& id) = 0;
    virtual void setShouldReportRecordingNoDataError(bool report) = 0;
    virtual bool hasConferenceInfo() const = 0;

    // Camera and microphone publishing (queue).
    virtual void changeVideoDevice(const std::string& id) = 0;
    virtual void publishLocalVideoStream(const std::string& cameraId) = 0;
    virtual void unpublishLocalVideoStream(const std::string& cameraId, bool exceptFirstStream) = 0;
    virtual void muteMixedStreamVideo(bool mute) = 0;
    virtual void publishLocalAudioStream() = 0;
    virtual void unpublishLocalAudioStream() = 0;
    virtual void muteMixedStreamAudio(bool mute) = 0;
    virtual void muteAudioWhileSharingDesktopAudio() = 0;
    virtual void startDesktopAudio() = 0;
    virtual void endDesktopAudio() = 0;

    // Remote video (queue).
    virtual void subscribeRemoteVideoStream(const std::string& userId, const std::string& deviceId) = 0;
    virtual void unsubscribeRemoteVideoStream(const std::string& userId, const std::string& deviceId) = 0;
    virtual void muteRemoteVideoStream(const std::string& userId) = 0;
    virtual void unmuteRemoteVideoStream(const std::string& userId) = 0;
    virtual void switchStreamResolution(const std::string& userId, const std::string& deviceId,
                                        bool high) = 0;
    // The stream carrying that user's device (queue); null when none.
    virtual std::shared_ptr<IRtcStream> findVideoStream(const std::string& userId,
                                                        const std::string& deviceId) = 0;

    // Devices, test preview and effects.
    virtual void setPlaybackDeviceMute(bool mute) = 0;
    virtual void attachCameraTestView(void* view) = 0;
    virtual void detachCameraTestView() = 0;
    virtual void switchHDMode(bool on) = 0;
    virtual void switchBeautyMode(bool on) = 0;
    virtual void switchReplaceMode(bool on, const std::string& image) = 0;
    virtual void startAudioDump() = 0;
    virtual void stopAudioDump() = 0;

    // Sharing (publish/stop: queue).
    virtual void publishScreen(int display) = 0;
    virtual void publishApp(int window) = 0;
    virtual int stopPublishScreen() = 0;
    virtual void pausePublishScreen() = 0;
    virtual void resumePublishScreen() = 0;
    virtual void startWhiteboardStream(int window) = 0;
    virtual void stopWhiteboardStream() = 0;
    virtual void pauseWhiteboardStream() = 0;
    virtual void resumeWhiteboardStream() = 0;
    virtual void setMainSpeakerCanvasActive(bool active, const std::string& userId,
                                            const std::string& streamId) = 0;

    // Recording, live streaming, layouts.
    virtual int startRecording(bool single, const std::string& rtcUid, const std::string& folder,
                               const std::string& tmpFolder) = 0;
    virtual int switchRecording(const std::string& rtcUid) = 0;
    virtual int stopRecordind() = 0;
    virtual int notifyLocalRecordBegin() = 0;
    virtual void notifyLocalRecordEnd() = 0;
    virtual int pauseRecord() = 0;
    virtual int resumeRecord() = 0;
    virtual int updateMultistreamLayoutInfo(const std::string& layout) = 0;
    virtual void startLiveStream(const std::string& json) = 0;
    virtual void stopLiveStream(const std::string& json) = 0;
    virtual void sendFreeLayout(const std::string& layout) = 0;
    virtual void getFreeLayout() = 0;
    virtual void getBlackboardSnap(const std::string& snap, const std::string& layoutId) = 0;

    // Conference, participants, queries.
    virtual void sendMessage(const std::string& receiver, const std::string& message) = 0;
    virtual void syncConferenceInfo() = 0;
    virtual void updateConference(const Json::Value& data) = 0;
    virtual void updateParticipant(const std::string& userId, Json::Value data) = 0;
    virtual void updateParticipant(const std::string& userId, const std::string& key,
                                   const std::string& data) = 0;
    virtual void dropparticipant(const std::string& userId, const std::string& message) = 0;
    virtual void doParticipantControl(const std::string& userId, const std::string& operation,
                                      const std::string& data) = 0;
    virtual bool isLocalAudioPublishAllowed() = 0;
    virtual bool getIsBeingLocalRecorded() = 0;
    virtual bool getIsBeingCloudRecorded() = 0;
    virtual std::string getCloundRecordingId() = 0;
    virtual bool isSelfLocalRecording() = 0;
    virtual bool isOtherLocalRecording() = 0;
    virtual int getClientRole(const std::string& userId) = 0;
    // A copy made under the engine's lock; empty outside a meeting.
    virtual std::optional<ConferenceInfo> conferenceInfo() const = 0;

    // Breakout groups (answers arrive as onGroupDiscussionMessage / onReceiveListParticipantData).
    virtual void updateGroup(const std::string& group) = 0;
    virtual void getGroup() = 0;
    virtual void startGroup(const std::string& group) = 0;
    virtual void finishGroup() = 0;
    virtual void delayGroup(int value) = 0;
    virtual void inviteGroup(const std::string& operation) = 0;
    virtual void joinGroup(int roomId) = 0;
    virtual void leaveGroup() = 0;
    virtual void sendGroupCommand(const std::string& command, const std::string& data) = 0;
    virtual void listParticipant(const std::string& request) = 0;

    // Ends the engine: posted to "engine.working"; it drops itself from the manager only while it is
    // still the current engine. Used by the manager when a new engine replaces a held one.
    virtual void endEngine() {}
};

// What the engine library offers without an engine object: creating engines, the recorder reset and
// the audio device detection.
class ZuvRtcEngineClass {
public:
    virtual ~ZuvRtcEngineClass() = default;
    virtual std::shared_ptr<ZuvRtcEngine> makeEngine(bool singlePc) = 0;
    virtual void resetRecording() = 0;
    virtual void switchSpeaker(const std::string& id) = 0;
    virtual int currentPlayoutIndex() = 0;
    virtual int currentMicIndex() = 0;
    // The user's microphone pick, in a meeting or not: kept as the engine's microphone (and selected
    // once the join has selected one), whole against the join's selection and the engine's own
    // re-choice after a device change. Returns the device id kept.
    virtual std::string pickMicrophone(ZuvRtcEngine& engine, const std::string& id) = 0;
};

// Fills a record the caller set to its defaults.
void fullfillUserInfo(zuv::rtc::UserInfo& record, const ZUVRTCUserInfo& info);
void fillChannelInfo(zuv::rtc::ChannelInfo& record, const ZUVRTCChannelInfo& info);

}  // namespace zuv::rtc::engine
