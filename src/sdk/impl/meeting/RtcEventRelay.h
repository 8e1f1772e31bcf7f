/*
 * Declares the long-lived RTC event handler that stands between the event sources and the meeting
 * service of the moment. Sources hold the relay, and a service plugs itself in with attach() and
 * out with detach(). The event overrides funnel into the private forward() template, the one place
 * where the target is read and called. m_lock ties the two sides together: shared for delivering,
 * exclusive for changing the target.
 */
#pragma once

#include <rtcadapter/api/IRtcSDKEventHandler.h>

#include <shared_mutex>

// The RTC event view the workflow and the adapter hold. It outlives every meeting service: it forwards
// to the attached service and drops events once that service is gone, so a late report from the
// callback queue never reaches freed memory. detach() waits for a report that is being delivered.
class RtcEventRelay : public ZUVSDK::IRtcSDKEventHandler {
public:
    static RtcEventRelay& instance();

    // There is one slot, not a list: a second attach() takes the place of the first. The relay
    // does not own the target, so the target has to detach before it is destroyed.
    void attach(ZUVSDK::IRtcSDKEventHandler* target);
    // Call it before tearing down anything the target's handlers use, since an event may still be
    // running in them until this returns. Passing a target that is not the attached one changes
    // nothing.
    void detach(ZUVSDK::IRtcSDKEventHandler* target);

    // The override keyword turns a signature that drifts from the interface into a compile error.
    // An event added to the interface needs an override and a forwarding body here as well, or it
    // will not reach the attached service.
    void onConnectionStateChanged(int a0, int a1) override;
    void onJoinChannelSuccess(const zuv::rtc::ChannelInfo& a0, const zuv::rtc::UserInfo& a1, int a2) override;
    void onLeaveChannel() override;
    void onUserJoined(const zuv::rtc::UserInfo& a0, int a1) override;
    void onUserOffline(std::string a0, int a1) override;
    void onUserMuteAudio(const char* a0, bool a1) override;
    void onUserMuteVideo(const char* a0, const char* a1, bool a2) override;
    void onFirstLocalVideoFrame(std::string a0, int a1, int a2, int a3) override;
    void onLocalAudioStateChanged(int a0, int a1) override;
    void onLocalVideoStateChanged(std::string a0, int a1, int a2) override;
    void onLocalScreenCastStateChanged(int a0, int a1) override;
    void onRemoteScreenCastStateChanged(std::string a0, const char* a1, int a2, int a3, int a4) override;
    void onRemoteAudioStateChanged(const char* a0, const char* a1, int a2, int a3, int a4) override;
    void onRemoteVideoStateChanged(std::string a0, const char* a1, std::string a2, int a3, int a4, int a5) override;
    void onFirstRemoteVideoFrame(std::string a0, std::string a1, int a2, int a3, int a4) override;
    void onSignalingMessage(const char* a0, const char* a1, const char* a2) override;
    void onError(int a0, const char* a1) override;
    void onWarning(int a0, const char* a1) override;
    void onUserInfoUpdate(std::string a0, std::string a1, std::string a2, bool a3) override;
    void onAudioDeviceStateChanged(const char* a0, const char* a1, int a2, int a3) override;
    void onVideoDeviceStateChanged(const char* a0, const char* a1, int a2, int a3) override;
    void onRequestOpenDevice(int a0) override;
    void onLocalMutedByHost(int a0) override;
    void onActiveSpeaker(const char* a0) override;
    void onAudioVolumeIndication(const char* a0, bool a1, int a2) override;
    void onLocalTrackAvailable(const char* a0, const char* a1, const char* a2, int a3, int a4) override;
    void onLocalTrackRemoved(const char* a0, const char* a1, const char* a2, int a3, int a4) override;
    void onLocalRecordingStateChanged(const char* a0, const char* a1, int a2, int a3) override;
    void onCloudRecordingStateChanged(const char* a0, const char* a1, int a2, int a3) override;
    void onFreeLayoutDataReceived(const char* a0, const char* a1) override;
    void onSnapFileReceived(const char* a0, const char* a1) override;
    void onLiveStateChanged(int a0, int a1) override;
    void onLiveEvent(const char* a0, int a1) override;
    void onLiveStreamStateChanged(int a0, int a1) override;
    void onComputerMicDeviceChanged(int a0) override;
    void onComputerCameraDeviceChanged(int a0) override;
    void onComputerSpeakerDeviceChanged(int a0) override;
    void onChannelLocked(bool a0) override;
    void onChannelMode(const char* a0, bool a1) override;
    void onChannelAudioMuted(bool a0, bool a1) override;
    void onChannelExtension(const char* a0) override;
    void onChannelInfoUpdate(const char* a0) override;
    void onOtherSignaling(const char* a0, const char* a1) override;
    void onLocalAudioLevelChanged(unsigned a0) override;
    void onReceiveP2PMessage(const char* a0) override;
    void onReceiveP2PResponse(int a0, const char* a1, const char* a2) override;
    void onLoopbackCaptureStateChanged(int a0) override;
    void onNetworkQuality(const char* a0, int a1, int a2) override;
    void onLocalVideoStats(const zuv::rtc::LocalVideoStats& a0) override;
    void onRemoteVideoStats(const zuv::rtc::RemoteVideoStats& a0) override;
    void onLocalAudioStats(const zuv::rtc::LocalAudioStats& a0) override;
    void onRemoteAudioStats(const zuv::rtc::RemoteAudioStats& a0) override;
    void onCameraStreamStarted() override;
    void onChannelRecordPrivilegeChanged(const char* a0) override;
    void onExternalVideoCaptureStateChanged(const char* a0, int a1) override;
    void onVirtualBackgroundSourceEnabled(bool a0, int a1) override;
    void onGroupDiscussionMessage(const char* a0, const char* a1) override;
    void onReceiveListParticipantData(const char* a0, const char* a1) override;
    void onSwitchTo2D(bool a0) override;
    void onMeetingIDUpdated(std::wstring a0) override;
    void onUserInfoUpdatedBy(std::string a0, std::string a1, std::string a2, bool a3, std::string a4) override;

private:
    // Delivers one event to the attached service under the lock that detach() waits on.
    template <class Deliver>
    void forward(Deliver&& deliver)
    {
        // Shared mode lets several threads deliver at once, so the target must cope with
        // overlapping calls. A handler must not raise another event through the relay, or attach
        // or detach, on the same thread: std::shared_mutex may not be locked again by a thread
        // that already holds it.
        std::shared_lock<std::shared_mutex> guard(m_lock);
        // The test and the call sit under one lock, so the target cannot be cleared between them.
        if (m_target)
            deliver(*m_target);
    }

    // Guards m_target only; it puts no order on events that arrive from different threads.
    std::shared_mutex m_lock;
    // Borrowed pointer, null until the first attach() and again after the matching detach().
    ZUVSDK::IRtcSDKEventHandler* m_target = nullptr;
};
