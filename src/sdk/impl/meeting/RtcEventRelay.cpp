/*
 * Passes RTC events on to the one handler attached at the moment. The event methods share one
 * shape: they wrap their arguments in a small lambda and give it to forward(), which runs it on
 * m_target under a shared lock, or skips it when no target is set. attach() and detach() change
 * m_target under the exclusive lock, so they wait for deliveries in progress and hold back new
 * ones meanwhile. The event methods return nothing, so the sender cannot tell a delivered event
 * from a dropped one.
 */
#include "RtcEventRelay.h"

#include <mutex>

// The relay is built on the first call, and the language guarantees that this happens once even if
// several threads arrive together. It is destroyed during program exit, so code that runs in later
// static destructors must not use the reference.
RtcEventRelay& RtcEventRelay::instance()
{
    static RtcEventRelay relay;
    return relay;
}

// Replaces whatever target was set before, without telling the old one. The exclusive lock makes
// the call wait until running deliveries have returned, so once attach() returns the old target
// gets no further events from here.
void RtcEventRelay::attach(ZUVSDK::IRtcSDKEventHandler* target)
{
    std::unique_lock<std::shared_mutex> guard(m_lock);
    m_target = target;
}

// Must not be called from inside a delivered event: that thread already holds m_lock in shared
// mode, and waiting for the exclusive lock would then block on itself.
void RtcEventRelay::detach(ZUVSDK::IRtcSDKEventHandler* target)
{
    std::unique_lock<std::shared_mutex> guard(m_lock);
    // Clears the pointer only for its current holder. If service A is attached, then B attaches,
    // and A detaches afterwards, m_target is B and stays B; without the test A's late detach would
    // cut B off from its events.
    if (m_target == target)
        m_target = nullptr;
}

void RtcEventRelay::onConnectionStateChanged(int a0, int a1)
{
    // Capturing by reference works because forward() runs the lambda before it returns, while a0
    // and a1 are still alive. Keep it that way: a queued or stored lambda would read dead
    // parameters.
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onConnectionStateChanged(a0, a1); });
}

void RtcEventRelay::onJoinChannelSuccess(const zuv::rtc::ChannelInfo& a0, const zuv::rtc::UserInfo& a1, int a2)
{
    // Both records are passed on by reference without a copy, so a handler that hands the work to
    // another thread has to copy what it needs first.
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onJoinChannelSuccess(a0, a1, a2); });
}

void RtcEventRelay::onLeaveChannel()
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onLeaveChannel(); });
}

void RtcEventRelay::onUserJoined(const zuv::rtc::UserInfo& a0, int a1)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onUserJoined(a0, a1); });
}

void RtcEventRelay::onUserOffline(std::string a0, int a1)
{
    // The string is this method's own copy and the lambda runs at most once, so it can be moved
    // into the handler. If delivery ever went to several targets, the second would receive an
    // emptied string.
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onUserOffline(std::move(a0), a1); });
}

void RtcEventRelay::onUserMuteAudio(const char* a0, bool a1)
{
    // Plain pointers go through unchanged, null included. The text belongs to the sender, so a
    // handler may rely on it only until it returns.
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onUserMuteAudio(a0, a1); });
}

void RtcEventRelay::onUserMuteVideo(const char* a0, const char* a1, bool a2)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onUserMuteVideo(a0, a1, a2); });
}

void RtcEventRelay::onFirstLocalVideoFrame(std::string a0, int a1, int a2, int a3)
{
    // The move depends on the by-reference capture. With a by-value capture in a non-mutable
    // lambda a0 would be const, and std::move would quietly make a copy instead.
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onFirstLocalVideoFrame(std::move(a0), a1, a2, a3); });
}

void RtcEventRelay::onLocalAudioStateChanged(int a0, int a1)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onLocalAudioStateChanged(a0, a1); });
}

void RtcEventRelay::onLocalVideoStateChanged(std::string a0, int a1, int a2)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onLocalVideoStateChanged(std::move(a0), a1, a2); });
}

void RtcEventRelay::onLocalScreenCastStateChanged(int a0, int a1)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onLocalScreenCastStateChanged(a0, a1); });
}

void RtcEventRelay::onRemoteScreenCastStateChanged(std::string a0, const char* a1, int a2, int a3, int a4)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) {
        // a0 can be taken over by the handler, while a1 still points into the sender's memory: the
        // two texts of one event have different lifetimes.
        t.onRemoteScreenCastStateChanged(std::move(a0), a1, a2, a3, a4);
    });
}

void RtcEventRelay::onRemoteAudioStateChanged(const char* a0, const char* a1, int a2, int a3, int a4)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onRemoteAudioStateChanged(a0, a1, a2, a3, a4); });
}

void RtcEventRelay::onRemoteVideoStateChanged(std::string a0, const char* a1, std::string a2, int a3, int a4, int a5)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) {
        // The two owned strings, a0 and a2, are moved; a1 is a borrowed pointer, for which a move
        // would change nothing.
        t.onRemoteVideoStateChanged(std::move(a0), a1, std::move(a2), a3, a4, a5);
    });
}

void RtcEventRelay::onFirstRemoteVideoFrame(std::string a0, std::string a1, int a2, int a3, int a4)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) {
        // The order in which the arguments are evaluated does not matter here, as the two moves
        // work on different strings.
        t.onFirstRemoteVideoFrame(std::move(a0), std::move(a1), a2, a3, a4);
    });
}

void RtcEventRelay::onSignalingMessage(const char* a0, const char* a1, const char* a2)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onSignalingMessage(a0, a1, a2); });
}

void RtcEventRelay::onError(int a0, const char* a1)
{
    // With no target attached the error ends here: it is not stored and not replayed to a handler
    // that attaches later.
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onError(a0, a1); });
}

void RtcEventRelay::onWarning(int a0, const char* a1)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onWarning(a0, a1); });
}

void RtcEventRelay::onUserInfoUpdate(std::string a0, std::string a1, std::string a2, bool a3)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) {
        t.onUserInfoUpdate(std::move(a0), std::move(a1), std::move(a2), a3);
    });
}

void RtcEventRelay::onAudioDeviceStateChanged(const char* a0, const char* a1, int a2, int a3)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onAudioDeviceStateChanged(a0, a1, a2, a3); });
}

void RtcEventRelay::onVideoDeviceStateChanged(const char* a0, const char* a1, int a2, int a3)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onVideoDeviceStateChanged(a0, a1, a2, a3); });
}

void RtcEventRelay::onRequestOpenDevice(int a0)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onRequestOpenDevice(a0); });
}

void RtcEventRelay::onLocalMutedByHost(int a0)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onLocalMutedByHost(a0); });
}

void RtcEventRelay::onActiveSpeaker(const char* a0)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onActiveSpeaker(a0); });
}

void RtcEventRelay::onAudioVolumeIndication(const char* a0, bool a1, int a2)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onAudioVolumeIndication(a0, a1, a2); });
}

void RtcEventRelay::onLocalTrackAvailable(const char* a0, const char* a1, const char* a2, int a3, int a4)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onLocalTrackAvailable(a0, a1, a2, a3, a4); });
}

void RtcEventRelay::onLocalTrackRemoved(const char* a0, const char* a1, const char* a2, int a3, int a4)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onLocalTrackRemoved(a0, a1, a2, a3, a4); });
}

void RtcEventRelay::onLocalRecordingStateChanged(const char* a0, const char* a1, int a2, int a3)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onLocalRecordingStateChanged(a0, a1, a2, a3); });
}

void RtcEventRelay::onCloudRecordingStateChanged(const char* a0, const char* a1, int a2, int a3)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onCloudRecordingStateChanged(a0, a1, a2, a3); });
}

void RtcEventRelay::onFreeLayoutDataReceived(const char* a0, const char* a1)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onFreeLayoutDataReceived(a0, a1); });
}

void RtcEventRelay::onSnapFileReceived(const char* a0, const char* a1)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onSnapFileReceived(a0, a1); });
}

void RtcEventRelay::onLiveStateChanged(int a0, int a1)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onLiveStateChanged(a0, a1); });
}

void RtcEventRelay::onLiveEvent(const char* a0, int a1)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onLiveEvent(a0, a1); });
}

void RtcEventRelay::onLiveStreamStateChanged(int a0, int a1)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onLiveStreamStateChanged(a0, a1); });
}

void RtcEventRelay::onComputerMicDeviceChanged(int a0)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onComputerMicDeviceChanged(a0); });
}

void RtcEventRelay::onComputerCameraDeviceChanged(int a0)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onComputerCameraDeviceChanged(a0); });
}

void RtcEventRelay::onComputerSpeakerDeviceChanged(int a0)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onComputerSpeakerDeviceChanged(a0); });
}

void RtcEventRelay::onChannelLocked(bool a0)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onChannelLocked(a0); });
}

void RtcEventRelay::onChannelMode(const char* a0, bool a1)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onChannelMode(a0, a1); });
}

void RtcEventRelay::onChannelAudioMuted(bool a0, bool a1)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onChannelAudioMuted(a0, a1); });
}

void RtcEventRelay::onChannelExtension(const char* a0)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onChannelExtension(a0); });
}

void RtcEventRelay::onChannelInfoUpdate(const char* a0)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onChannelInfoUpdate(a0); });
}

void RtcEventRelay::onOtherSignaling(const char* a0, const char* a1)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onOtherSignaling(a0, a1); });
}

void RtcEventRelay::onLocalAudioLevelChanged(unsigned a0)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onLocalAudioLevelChanged(a0); });
}

void RtcEventRelay::onReceiveP2PMessage(const char* a0)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onReceiveP2PMessage(a0); });
}

void RtcEventRelay::onReceiveP2PResponse(int a0, const char* a1, const char* a2)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onReceiveP2PResponse(a0, a1, a2); });
}

void RtcEventRelay::onLoopbackCaptureStateChanged(int a0)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onLoopbackCaptureStateChanged(a0); });
}

void RtcEventRelay::onNetworkQuality(const char* a0, int a1, int a2)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onNetworkQuality(a0, a1, a2); });
}

void RtcEventRelay::onLocalVideoStats(const zuv::rtc::LocalVideoStats& a0)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onLocalVideoStats(a0); });
}

void RtcEventRelay::onRemoteVideoStats(const zuv::rtc::RemoteVideoStats& a0)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onRemoteVideoStats(a0); });
}

void RtcEventRelay::onLocalAudioStats(const zuv::rtc::LocalAudioStats& a0)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onLocalAudioStats(a0); });
}

void RtcEventRelay::onRemoteAudioStats(const zuv::rtc::RemoteAudioStats& a0)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onRemoteAudioStats(a0); });
}

void RtcEventRelay::onCameraStreamStarted()
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onCameraStreamStarted(); });
}

void RtcEventRelay::onChannelRecordPrivilegeChanged(const char* a0)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onChannelRecordPrivilegeChanged(a0); });
}

void RtcEventRelay::onExternalVideoCaptureStateChanged(const char* a0, int a1)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onExternalVideoCaptureStateChanged(a0, a1); });
}

void RtcEventRelay::onVirtualBackgroundSourceEnabled(bool a0, int a1)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onVirtualBackgroundSourceEnabled(a0, a1); });
}

void RtcEventRelay::onGroupDiscussionMessage(const char* a0, const char* a1)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onGroupDiscussionMessage(a0, a1); });
}

void RtcEventRelay::onReceiveListParticipantData(const char* a0, const char* a1)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onReceiveListParticipantData(a0, a1); });
}

void RtcEventRelay::onSwitchTo2D(bool a0)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onSwitchTo2D(a0); });
}

void RtcEventRelay::onMeetingIDUpdated(std::wstring a0)
{
    // Same ownership rule as for the narrow strings: the relay's copy is given away in the single
    // delivery.
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) { t.onMeetingIDUpdated(std::move(a0)); });
}

void RtcEventRelay::onUserInfoUpdatedBy(std::string a0, std::string a1, std::string a2, bool a3, std::string a4)
{
    forward([&](ZUVSDK::IRtcSDKEventHandler& t) {
        // Four strings are moved while the flag a3 is simply copied; none of them is read again
        // after this call.
        t.onUserInfoUpdatedBy(std::move(a0), std::move(a1), std::move(a2), a3, std::move(a4));
    });
}
