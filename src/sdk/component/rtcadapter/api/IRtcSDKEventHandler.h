#pragma once

#include "RtcRecords.h"

#include <string>
#include <utility>

namespace ZUVSDK {

// The author of an update that no participant of the meeting made; never a user id.
inline constexpr const char* kUnknownAuthorId = "?";

// RTC events for the SDK layer. The adapter calls every callback on the serial queue "webrtc.callback",
// one at a time. Slot order is fixed: the engine and the adapter call through the table.
class IRtcSDKEventHandler {
public:
    virtual ~IRtcSDKEventHandler() = default;
    virtual void onConnectionStateChanged(int state, int reason) = 0;
    virtual void onJoinChannelSuccess(const zuv::rtc::ChannelInfo& channel, const zuv::rtc::UserInfo& user, int elapsed) = 0;
    virtual void onLeaveChannel() = 0;
    virtual void onUserJoined(const zuv::rtc::UserInfo& user, int elapsed) = 0;
    virtual void onUserOffline(std::string userId, int reason) = 0;
    virtual void onUserMuteAudio(const char* userId, bool muted) = 0;
    virtual void onUserMuteVideo(const char* userId, const char* deviceId, bool muted) = 0;
    virtual void onFirstLocalVideoFrame(std::string id, int width, int height, int elapsed) = 0;
    virtual void onLocalAudioStateChanged(int state, int error) = 0;
    virtual void onLocalVideoStateChanged(std::string deviceId, int state, int error) = 0;
    virtual void onLocalScreenCastStateChanged(int state, int error) = 0;
    virtual void onRemoteScreenCastStateChanged(std::string userId, const char* deviceId, int state, int reason, int elapsed) = 0;
    virtual void onRemoteAudioStateChanged(const char* userId, const char* streamId, int state, int reason, int elapsed) = 0;
    virtual void onRemoteVideoStateChanged(std::string userId, const char* streamId, std::string deviceId, int state, int reason, int elapsed) = 0;
    virtual void onFirstRemoteVideoFrame(std::string userId, std::string id, int width, int height, int elapsed) = 0;
    virtual void onSignalingMessage(const char* message, const char* senderUserId, const char* target) = 0;
    virtual void onError(int code, const char* message) = 0;
    virtual void onWarning(int code, const char* message) = 0;
    virtual void onUserInfoUpdate(std::string userId, std::string key, std::string value, bool updatedBySelf) = 0;
    virtual void onAudioDeviceStateChanged(const char* deviceId, const char* deviceName, int deviceType, int state) = 0;
    virtual void onVideoDeviceStateChanged(const char* deviceId, const char* deviceName, int deviceType, int state) = 0;
    virtual void onRequestOpenDevice(int device) = 0;
    virtual void onLocalMutedByHost(int device) = 0;
    virtual void onRenderVideoFrame(const char*, const char*, zuv::rtc::VIDEO_SOURCE_TYPE, zuv::rtc::VideoFrame*) {}
    virtual void onActiveSpeaker(const char* userId) = 0;
    virtual void onAudioVolumeIndication(const char* userId, bool active, int volume) = 0;
    virtual void onLocalTrackAvailable(const char* userId, const char* streamId, const char* deviceId, int kind, int source) = 0;
    virtual void onLocalTrackRemoved(const char* userId, const char* streamId, const char* deviceId, int kind, int source) = 0;
    virtual void onLocalRecordingStateChanged(const char* userId, const char* recordId, int state, int error) = 0;
    virtual void onCloudRecordingStateChanged(const char* userId, const char* recordId, int state, int error) = 0;
    virtual void onFreeLayoutDataReceived(const char* userId, const char* layout) = 0;
    virtual void onSnapFileReceived(const char* id, const char* filePath) = 0;
    virtual void onLiveStateChanged(int state, int reason) = 0;
    virtual void onLiveEvent(const char* event, int code) = 0;
    virtual void onLiveStreamStateChanged(int state, int reason) = 0;
    virtual void onComputerMicDeviceChanged(int count) = 0;
    virtual void onComputerCameraDeviceChanged(int count) = 0;
    virtual void onComputerSpeakerDeviceChanged(int count) = 0;
    virtual void onChannelLocked(bool locked) = 0;
    virtual void onChannelMode(const char* mode, bool forced) = 0;
    virtual void onChannelAudioMuted(bool allMuted, bool allowUnmuteBySelf) = 0;
    virtual void onChannelExtension(const char* extension) = 0;
    virtual void onChannelInfoUpdate(const char* info) = 0;
    // Typed conference messages ("logCommand", "link", "unlink", "changeLink", "LiveBan"). Raised only for
    // messages whose sender is the conference server itself, never for a participant's message: a log
    // command makes the client dump audio and upload its logs.
    virtual void onOtherSignaling(const char* kind, const char* payload) = 0;
    virtual void onLocalAudioLevelChanged(unsigned level) = 0;
    virtual void onReceiveP2PMessage(const char* message) = 0;
    virtual void onReceiveP2PResponse(int code, const char* a, const char* b) = 0;
    virtual void onLoopbackCaptureStateChanged(int state) = 0;
    virtual void onNetworkQuality(const char* userId, int quality, int second) = 0;
    virtual void onLocalVideoStats(const zuv::rtc::LocalVideoStats& stats) = 0;
    virtual void onRemoteVideoStats(const zuv::rtc::RemoteVideoStats& stats) = 0;
    virtual void onLocalAudioStats(const zuv::rtc::LocalAudioStats& stats) = 0;
    virtual void onRemoteAudioStats(const zuv::rtc::RemoteAudioStats& stats) = 0;
    virtual void onCameraStreamStarted() = 0;
    virtual void onChannelRecordPrivilegeChanged(const char* permission) = 0;
    virtual void onExternalVideoCaptureStateChanged(const char* captureId, int state) = 0;
    virtual void onVirtualBackgroundSourceEnabled(bool enabled, int reason) = 0;
    virtual void onGroupDiscussionMessage(const char* kind, const char* data) = 0;
    virtual void onReceiveListParticipantData(const char* request, const char* data) = 0;
    virtual void onSwitchTo2D(bool on) = 0;
    virtual void onMeetingIDUpdated(std::wstring meetingId) = 0;
    // An attribute update with the user id of its author (empty when the conference server made it,
    // kUnknownAuthorId when the author is no participant the engine knows), so that role and hand
    // changes can be checked against the author's right. A handler that does not take the author
    // gets the update without it.
    virtual void onUserInfoUpdatedBy(std::string userId, std::string key, std::string value, bool updatedBySelf,
                                     std::string authorId)
    {
        (void)authorId;
        onUserInfoUpdate(std::move(userId), std::move(key), std::move(value), updatedBySelf);
    }
};

}  // namespace ZUVSDK
