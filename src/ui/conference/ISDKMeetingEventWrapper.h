/*
 * Gives a receiver of meeting events a single base, so it need not spell out handlers it has no
 * use for. Nothing is stored or forwarded here: each handler drops its event, and a derived class
 * acts only on those it overrides. A receiver converts implicitly to a pointer to each interface,
 * and the compiler adjusts the address to the right base part; a cast through void* would lose
 * that adjustment. A function the SDK adds as pure virtual leaves receivers abstract until it gets
 * a body here.
 */
#pragma once

#include <zuvsdk/IAudioSettingContext.h>
#include <zuvsdk/IMeetingAudioController.h>
#include <zuvsdk/IMeetingChatController.h>
#include <zuvsdk/IMeetingLiveStreamController.h>
#include <zuvsdk/IMeetingParticipantsController.h>
#include <zuvsdk/IMeetingRecordingController.h>
#include <zuvsdk/IMeetingService.h>
#include <zuvsdk/IMeetingShareController.h>
#include <zuvsdk/IMeetingSyncController.h>
#include <zuvsdk/IMeetingVideoController.h>
#include <zuvsdk/IRawDataDelegates.h>
#include <zuvsdk/IVideoSettingContext.h>

// All thirteen SDK event interfaces in one class with empty handlers: a receiver overrides what it
// needs. The base order and the handler order are fixed.
class ISDKMeetingEventWrapper : public ZUVSDK::IMeetingServiceEvent,
                                public ZUVSDK::IMeetingParticipantsCtrlEvent,
                                public ZUVSDK::IMeetingVideoCtrlEvent,
                                public ZUVSDK::IMeetingAudioCtrlEvent,
                                public ZUVSDK::IMeetingChatCtrlEvent,
                                public ZUVSDK::IMeetingShareCtrlEvent,
                                public ZUVSDK::IVideoSettingContextEvent,
                                public ZUVSDK::IAudioSettingContextEvent,
                                public ZUVSDK::IMeetingRecordingCtrlEvent,
                                public ZUVSDK::IMeetingSyncCtrlEvent,
                                public ZUVSDK::IMeetingLiveStreamCtrlEvent,
                                public ZUVSDK::ISDKVideoRawDataDelegate,
                                public ZUVSDK::ISDKAudioRawDataDelegate {
public:
    // The override on the handlers turns a changed SDK signature into a compile error here.
    // Receivers need it on their own handlers too: without it, a wrong parameter type declares a
    // new function, and the empty one here keeps taking the call.
    void onMeetingStatusChanged(ZUVSDK::MeetingStatus, const char*, int) override {}
    void onMeetingError(int, const char*) override {}
    void onRoomModeChanged(const char*, bool) override {}
    void onDisplayModeChanged(ZUVSDK::DisplayMode) override {}

    // The list comes by non-const reference, so a handler that sorts or trims it changes the
    // caller's own vector; reorder a copy instead.
    void onUserJoin(std::vector<ZUVSDK::IParticipantInfo*>&, const wchar_t*, const wchar_t*) override {}
    void onUserLeft(std::vector<ZUVSDK::IParticipantInfo*>&, const wchar_t*, const wchar_t*) override {}
    void onHostChangeNotification(const wchar_t*) override {}
    void onLowOrRaiseHandStatusChanged(const wchar_t*, bool, bool) override {}
    void onUserNameChanged(const wchar_t*, const wchar_t*) override {}
    void onUserApplyLink(const char*) override {}
    void onUserApplyUnlink(const char*) override {}
    void onIsOnStageChanged(const wchar_t*, bool) override {}
    // The name has to match the interface letter for letter: respelling it here alone breaks the
    // build, as the function would no longer override anything.
    void onAuthorizedChnaged(const wchar_t*, bool) override {}
    void onMuteChatChanged(const wchar_t*, bool, bool) override {}
    void onRewardChanged(const wchar_t*, int) override {}
    void onUserRoleChanged(const wchar_t*) override {}
    void onLinkStatusChanged(ZUVSDK::LinkStatus) override {}
    void onNetworkQualityChanged(const wchar_t*, int) override {}
    void onPhoneCallStatusChanged(const wchar_t*, bool) override {}
    void onUserClientTypeChanged(const wchar_t*, int) override {}
    void onListParticipantData(const wchar_t*, const wchar_t*) override {}

    // Three bools in a row, unnamed here: an override that names them in the wrong order still
    // compiles, so take their meaning from the SDK's declaration.
    void onUserAudioStatusChange(const wchar_t*, bool, bool, bool) override {}
    void onUserActiveAudioChange(ZUVSDK::IList<wchar_t*>*) override {}
    void onHostRequestStartAudio() override {}
    void onHostMuteAllAudio(bool, bool) override {}
    void onAudioVolumeIndication(const wchar_t*, unsigned int, int) override {}
    void onAudioEchoNotification() override {}

    void onUserVideoAvalible(ZUVSDK::IUserVideo*) override {}
    void onUserVideoRemoved(ZUVSDK::IUserVideo*) override {}
    void onUserVideoStatusChange(const wchar_t*, ZUVSDK::IUserVideo*) override {}
    void onHostRequestStartVideo() override {}
    void onActiveSpeakerVideoUserChanged(const wchar_t*) override {}
    void onActiveVideoUserChanged(const wchar_t*) override {}
    void onExternalVideoCaptureStateChanged(const wchar_t*, int) override {}

    void onSharingStatusChanged(ZUVSDK::SharingStatus, const wchar_t*) override {}
    void onComputerSoundShareStatus(bool) override {}

    // This handler and the next take the same parameters, so the arguments do not tell which of
    // the two was called; a receiver that shares code between them has to pass that on itself.
    void onRecordingStatus(bool, ZUVSDK::RecordingStatus) override {}
    void onCloudRecordingStatus(bool, ZUVSDK::RecordingStatus) override {}
    void onRecordPrivilegeChanged(bool) override {}

    void onComputerCameraDeviceChanged(int) override {}
    void onDefaultCameraDeviceChanged(const wchar_t*, const wchar_t*) override {}
    void onVirtualBGVideoPlayError(ZUVSDK::VirtualBGError) override {}
    void onComputerMicDeviceChanged(int) override {}
    void onComputerSpeakerDeviceChanged(int) override {}
    void onDefaultMicphoneDeviceChanged(const wchar_t*, const wchar_t*) override {}
    void onDefaultSpeakerDeviceChanged(const wchar_t*, const wchar_t*) override {}
    void onMicSpkVolumnChanged(unsigned int, unsigned int) override {}

    void onSnapFileReceived(const wchar_t*, const wchar_t*) override {}
    void onSyncDataReceived(const wchar_t*, const wchar_t*) override {}
    void onTextMessageReceived(const wchar_t*, const wchar_t*) override {}

    void onLiveStatusChange(ZUVSDK::LiveStatus) override {}
    void onLiveStreamStatusChanged(ZUVSDK::LiveStreamStatus) override {}

    void onChatStautsChangedNotification(ZUVSDK::tagChatStatus*) override {}
    void onChatResetNotification(const char*, const char*) override {}

    void onAudioStatsReceived(ZUVSDK::IAudioStats*) override {}
    void onVideoStatsReceived(ZUVSDK::IVideoStats*) override {}

    // Virtual, so deleting a receiver through a pointer to this class runs the receiver's own
    // destructor first.
    virtual ~ISDKMeetingEventWrapper() = default;
};
