#include "RtcEventRelay.h"

#include <mutex>

RtcEventRelay& RtcEventRelay::instance()
{
    static RtcEventRelay relay;
    return relay;
}

void RtcEventRelay::attach(ZUVSDK::IRtcSDKEventHandler* target)
{
    std::unique_lock<std::shared_mutex> guard(m_lock);
    m_target = target;
}

void RtcEventRelay::detach(ZUVSDK::IRtcSDKEventHandler* target)
{
    std::unique_lock<std::shared_mutex> guard(m_lock);
    if (m_target == target)
        m_target = nullptr;
}

bool RtcEventRelay::isAttached()
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    return m_target != nullptr;
}

void RtcEventRelay::onConnectionStateChanged(int a0, int a1)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onConnectionStateChanged(a0, a1);
}

void RtcEventRelay::onJoinChannelSuccess(const zuv::rtc::ChannelInfo& a0, const zuv::rtc::UserInfo& a1, int a2)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onJoinChannelSuccess(a0, a1, a2);
}

void RtcEventRelay::onLeaveChannel()
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onLeaveChannel();
}

void RtcEventRelay::onUserJoined(const zuv::rtc::UserInfo& a0, int a1)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onUserJoined(a0, a1);
}

void RtcEventRelay::onUserOffline(std::string a0, int a1)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onUserOffline(std::move(a0), a1);
}

void RtcEventRelay::onUserMuteAudio(const char* a0, bool a1)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onUserMuteAudio(a0, a1);
}

void RtcEventRelay::onUserMuteVideo(const char* a0, const char* a1, bool a2)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onUserMuteVideo(a0, a1, a2);
}

void RtcEventRelay::onFirstLocalVideoFrame(std::string a0, int a1, int a2, int a3)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onFirstLocalVideoFrame(std::move(a0), a1, a2, a3);
}

void RtcEventRelay::onLocalAudioStateChanged(int a0, int a1)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onLocalAudioStateChanged(a0, a1);
}

void RtcEventRelay::onLocalVideoStateChanged(std::string a0, int a1, int a2)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onLocalVideoStateChanged(std::move(a0), a1, a2);
}

void RtcEventRelay::onLocalScreenCastStateChanged(int a0, int a1)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onLocalScreenCastStateChanged(a0, a1);
}

void RtcEventRelay::onRemoteScreenCastStateChanged(std::string a0, const char* a1, int a2, int a3, int a4)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onRemoteScreenCastStateChanged(std::move(a0), a1, a2, a3, a4);
}

void RtcEventRelay::onRemoteAudioStateChanged(const char* a0, const char* a1, int a2, int a3, int a4)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onRemoteAudioStateChanged(a0, a1, a2, a3, a4);
}

void RtcEventRelay::onRemoteVideoStateChanged(std::string a0, const char* a1, std::string a2, int a3, int a4, int a5)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onRemoteVideoStateChanged(std::move(a0), a1, std::move(a2), a3, a4, a5);
}

void RtcEventRelay::onFirstRemoteVideoFrame(std::string a0, std::string a1, int a2, int a3, int a4)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onFirstRemoteVideoFrame(std::move(a0), std::move(a1), a2, a3, a4);
}

void RtcEventRelay::onSignalingMessage(const char* a0, const char* a1, const char* a2)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onSignalingMessage(a0, a1, a2);
}

void RtcEventRelay::onError(int a0, const char* a1)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onError(a0, a1);
}

void RtcEventRelay::onWarning(int a0, const char* a1)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onWarning(a0, a1);
}

void RtcEventRelay::onUserInfoUpdate(std::string a0, std::string a1, std::string a2, bool a3)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onUserInfoUpdate(std::move(a0), std::move(a1), std::move(a2), a3);
}

void RtcEventRelay::onAudioDeviceStateChanged(const char* a0, const char* a1, int a2, int a3)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onAudioDeviceStateChanged(a0, a1, a2, a3);
}

void RtcEventRelay::onVideoDeviceStateChanged(const char* a0, const char* a1, int a2, int a3)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onVideoDeviceStateChanged(a0, a1, a2, a3);
}

void RtcEventRelay::onRequestOpenDevice(int a0)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onRequestOpenDevice(a0);
}

void RtcEventRelay::onLocalMutedByHost(int a0)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onLocalMutedByHost(a0);
}

void RtcEventRelay::onActiveSpeaker(const char* a0)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onActiveSpeaker(a0);
}

void RtcEventRelay::onAudioVolumeIndication(const char* a0, bool a1, int a2)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onAudioVolumeIndication(a0, a1, a2);
}

void RtcEventRelay::onLocalTrackAvailable(const char* a0, const char* a1, const char* a2, int a3, int a4)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onLocalTrackAvailable(a0, a1, a2, a3, a4);
}

void RtcEventRelay::onLocalTrackRemoved(const char* a0, const char* a1, const char* a2, int a3, int a4)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onLocalTrackRemoved(a0, a1, a2, a3, a4);
}

void RtcEventRelay::onLocalRecordingStateChanged(const char* a0, const char* a1, int a2, int a3)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onLocalRecordingStateChanged(a0, a1, a2, a3);
}

void RtcEventRelay::onCloudRecordingStateChanged(const char* a0, const char* a1, int a2, int a3)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onCloudRecordingStateChanged(a0, a1, a2, a3);
}

void RtcEventRelay::onFreeLayoutDataReceived(const char* a0, const char* a1)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onFreeLayoutDataReceived(a0, a1);
}

void RtcEventRelay::onSnapFileReceived(const char* a0, const char* a1)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onSnapFileReceived(a0, a1);
}

void RtcEventRelay::onLiveStateChanged(int a0, int a1)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onLiveStateChanged(a0, a1);
}

void RtcEventRelay::onLiveEvent(const char* a0, int a1)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onLiveEvent(a0, a1);
}

void RtcEventRelay::onLiveStreamStateChanged(int a0, int a1)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onLiveStreamStateChanged(a0, a1);
}

void RtcEventRelay::onComputerMicDeviceChanged(int a0)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onComputerMicDeviceChanged(a0);
}

void RtcEventRelay::onComputerCameraDeviceChanged(int a0)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onComputerCameraDeviceChanged(a0);
}

void RtcEventRelay::onComputerSpeakerDeviceChanged(int a0)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onComputerSpeakerDeviceChanged(a0);
}

void RtcEventRelay::onChannelLocked(bool a0)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onChannelLocked(a0);
}

void RtcEventRelay::onChannelMode(const char* a0, bool a1)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onChannelMode(a0, a1);
}

void RtcEventRelay::onChannelAudioMuted(bool a0, bool a1)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onChannelAudioMuted(a0, a1);
}

void RtcEventRelay::onChannelExtension(const char* a0)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onChannelExtension(a0);
}

void RtcEventRelay::onChannelInfoUpdate(const char* a0)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onChannelInfoUpdate(a0);
}

void RtcEventRelay::onOtherSignaling(const char* a0, const char* a1)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onOtherSignaling(a0, a1);
}

void RtcEventRelay::onLocalAudioLevelChanged(unsigned a0)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onLocalAudioLevelChanged(a0);
}

void RtcEventRelay::onReceiveP2PMessage(const char* a0)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onReceiveP2PMessage(a0);
}

void RtcEventRelay::onReceiveP2PResponse(int a0, const char* a1, const char* a2)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onReceiveP2PResponse(a0, a1, a2);
}

void RtcEventRelay::onLoopbackCaptureStateChanged(int a0)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onLoopbackCaptureStateChanged(a0);
}

void RtcEventRelay::onNetworkQuality(const char* a0, int a1, int a2)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onNetworkQuality(a0, a1, a2);
}

void RtcEventRelay::onLocalVideoStats(const zuv::rtc::LocalVideoStats& a0)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onLocalVideoStats(a0);
}

void RtcEventRelay::onRemoteVideoStats(const zuv::rtc::RemoteVideoStats& a0)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onRemoteVideoStats(a0);
}

void RtcEventRelay::onLocalAudioStats(const zuv::rtc::LocalAudioStats& a0)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onLocalAudioStats(a0);
}

void RtcEventRelay::onRemoteAudioStats(const zuv::rtc::RemoteAudioStats& a0)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onRemoteAudioStats(a0);
}

void RtcEventRelay::onCameraStreamStarted()
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onCameraStreamStarted();
}

void RtcEventRelay::onChannelRecordPrivilegeChanged(const char* a0)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onChannelRecordPrivilegeChanged(a0);
}

void RtcEventRelay::onExternalVideoCaptureStateChanged(const char* a0, int a1)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onExternalVideoCaptureStateChanged(a0, a1);
}

void RtcEventRelay::onVirtualBackgroundSourceEnabled(bool a0, int a1)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onVirtualBackgroundSourceEnabled(a0, a1);
}

void RtcEventRelay::onGroupDiscussionMessage(const char* a0, const char* a1)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onGroupDiscussionMessage(a0, a1);
}

void RtcEventRelay::onReceiveListParticipantData(const char* a0, const char* a1)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onReceiveListParticipantData(a0, a1);
}

void RtcEventRelay::onSwitchTo2D(bool a0)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onSwitchTo2D(a0);
}

void RtcEventRelay::onMeetingIDUpdated(std::wstring a0)
{
    std::shared_lock<std::shared_mutex> guard(m_lock);
    if (m_target)
        m_target->onMeetingIDUpdated(std::move(a0));
}
