// The SDK interfaces are called through their tables across libraries: pin the slot of a few
// operations of each (Itanium C++ ABI: a virtual member pointer holds 1 + the slot's byte offset).

#include <zuvsdk/IAudioSettingContext.h>
#include <zuvsdk/IAuthService.h>
#include <zuvsdk/ILogService.h>
#include <zuvsdk/IMeetingBreakoutRoomsController.h>
#include <zuvsdk/IMeetingChatController.h>
#include <zuvsdk/IMeetingInfo.h>
#include <zuvsdk/IMeetingService.h>
#include <zuvsdk/IParticipantInfo.h>
#include <zuvsdk/IPreMeetingService.h>
#include <zuvsdk/ITenantInfo.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// Reads a method's table slot out of its member pointer, or gives -1 when the method is not
// virtual. Pmf is deduced because the methods have different pointer types; an overloaded method
// would need a cast, as deduction could not choose one. For a method that an interface merely
// inherits, the pointer belongs to the base, so the slot is counted in the base's table.
template <typename Pmf>
long slotOf(Pmf pmf)
{
    // The two words are the function address or slot part, and the adjustment to this. A compiler
    // with another pointer size stops the build here instead of producing meaningless slots.
    static_assert(sizeof(Pmf) == 2 * sizeof(uintptr_t));
    uintptr_t raw[2];
    // The language has no cast from a member pointer to an integer, and memcpy reads the bytes
    // without breaking the aliasing rules. Only raw[0] matters below.
    std::memcpy(raw, &pmf, sizeof(raw));
    // Slot 0 has offset 0 and is stored as 1, so an odd word marks a virtual method, while an
    // ordinary function's address is even.
    if ((raw[0] & 1) == 0)
        return -1;  // not virtual
    // With 8-byte pointers slot 21 is stored as 1 + 21 * 8 = 169, and (169 - 1) / 8 gives 21 back.
    return static_cast<long>((raw[0] - 1) / sizeof(void*));
}

using namespace ZUVSDK;

// Callers already compiled against these headers use the slot numbers, so inserting, removing or
// moving a method ahead of a pinned one would send them to the wrong function. Appending to an
// interface keeps its own earlier slots, but shifts the methods added by interfaces derived from
// it.
TEST(SlotOrder, InterfacesKeepTheirTables)
{
    struct Row {
        const char* name;
        long slot;
        // Slots count from zero, and a virtual destructor takes two in this ABI, so a method
        // declared right after a leading one sits in slot 2. No expected value is negative, so a
        // method that stops being virtual fails its row.
        long expected;
    } rows[] = {
        {"IList::count", slotOf(&IList<int>::count), 2},
        {"IList::item", slotOf(&IList<int>::item), 3},
        {"IMeetingService::setEvent", slotOf(&IMeetingService::setEvent), 2},
        {"IMeetingService::leave", slotOf(&IMeetingService::leave), 5},
        {"IMeetingService::GetMeetingBreakoutRoomsController", slotOf(&IMeetingService::GetMeetingBreakoutRoomsController), 21},
        {"IMeetingService::getJoinTicket", slotOf(&IMeetingService::getJoinTicket), 25},
        {"IMeetingServiceExt::isInMeeting", slotOf(&IMeetingServiceExt::isInMeeting), 30},
        {"IMeetingServiceExt::setCustomizedUIMgr", slotOf(&IMeetingServiceExt::setCustomizedUIMgr), 35},
        {"IMeetingServiceEvent::onDisplayModeChanged", slotOf(&IMeetingServiceEvent::onDisplayModeChanged), 3},
        {"IMeetingServiceCallback::onMeetingWindowShow", slotOf(&IMeetingServiceCallback::onMeetingWindowShow), 9},
        {"IParticipantInfo::getUserName", slotOf(&IParticipantInfo::getUserName), 0},
        {"IParticipantInfo::getTrackList", slotOf(&IParticipantInfo::getTrackList), 19},
        {"IParticipantInfo::getNetworkQuality", slotOf(&IParticipantInfo::getNetworkQuality), 33},
        {"ITrackInfo::getDeviceId", slotOf(&ITrackInfo::getDeviceId), 1},
        {"IMeetingParticipantsController::amITheHost", slotOf(&IMeetingParticipantsController::amITheHost), 21},
        {"IMeetingParticipantsControllerExt::clearParticipantsData", slotOf(&IMeetingParticipantsControllerExt::clearParticipantsData), 24},
        {"IMeetingParticipantsControllerExt::isMeTheCreator", slotOf(&IMeetingParticipantsControllerExt::isMeTheCreator), 40},
        {"IMeetingParticipantsCtrlEvent::onListParticipantData", slotOf(&IMeetingParticipantsCtrlEvent::onListParticipantData), 18},
        {"IMeetingShareController::updateScreenCaptureRegion", slotOf(&IMeetingShareController::updateScreenCaptureRegion), 26},
        {"IMeetingVideoController::setVideoFrameRenderType", slotOf(&IMeetingVideoController::setVideoFrameRenderType), 19},
        {"IMeetingAudioController::disconnectComputerAudio", slotOf(&IMeetingAudioController::disconnectComputerAudio), 9},
        {"IMeetingRecordingController::refuseCloudRecording", slotOf(&IMeetingRecordingController::refuseCloudRecording), 20},
        {"IMeetingLiveStreamController::stopPlayBackgroundMusic", slotOf(&IMeetingLiveStreamController::stopPlayBackgroundMusic), 8},
        {"IMeetingChatController::unmuteAllChat", slotOf(&IMeetingChatController::unmuteAllChat), 7},
        {"IMeetingSyncController::getBlackboardSnap", slotOf(&IMeetingSyncController::getBlackboardSnap), 4},
        {"IMeetingBreakoutRoomsController::sendMessage", slotOf(&IMeetingBreakoutRoomsController::sendMessage), 12},
        {"IBreakoutRoomsInfo::getBreakoutRoomsData", slotOf(&IBreakoutRoomsInfo::getBreakoutRoomsData), 14},
        {"IMeetingBreakoutRoomsEvent::onBlackboardIdChangedNotification", slotOf(&IMeetingBreakoutRoomsEvent::onBlackboardIdChangedNotification), 13},
        {"IMeetingInfo::switchLoginServer", slotOf(&IMeetingInfo::switchLoginServer), 40},
        {"IMeetingInfo::switchServerRoute", slotOf(&IMeetingInfo::switchServerRoute), 44},
        {"ITenantInfo::getClrVideoBk", slotOf(&ITenantInfo::getClrVideoBk), 36},
        {"ITenantInfo::isDeviceTestingOpen", slotOf(&ITenantInfo::isDeviceTestingOpen), 39},
        {"ITenantInfo::isShareAudio", slotOf(&ITenantInfo::isShareAudio), 40},
        {"IAuthService::getServerTime", slotOf(&IAuthService::getServerTime), 10},
        {"IAuthServiceExt::getAuthorization", slotOf(&IAuthServiceExt::getAuthorization), 14},
        {"IAccountInfo::getChannelJoinValue", slotOf(&IAccountInfo::getChannelJoinValue), 16},
        {"ISettingServiceExt::onInit", slotOf(&ISettingServiceExt::onInit), 17},
        {"IAudioSettingContext::isAutoMuteSelfWhenJoinEnabled", slotOf(&IAudioSettingContext::isAutoMuteSelfWhenJoinEnabled), 33},
        {"IVideoSettingContext::isFHDVideoEnabled", slotOf(&IVideoSettingContext::isFHDVideoEnabled), 18},
        {"IGeneralSettingContext::getLiveBackgroundMusic", slotOf(&IGeneralSettingContext::getLiveBackgroundMusic), 21},
        {"ILogService::isLogEnabled", slotOf(&ILogService::isLogEnabled), 3},
        {"ILogService::enableLog", slotOf(&ILogService::enableLog), 8},
        {"ICustomizedVideoContainer::setUseD3DRender", slotOf(&ICustomizedVideoContainer::setUseD3DRender), 7},
        {"IMeetingUIController::getItemConfig", slotOf(&IMeetingUIController::getItemConfig), 11},
        {"IPreMeetingServiceEvent::onCreateMeetingResult", slotOf(&IPreMeetingServiceEvent::onCreateMeetingResult), 3},
        {"IUserVideo::getVideoCount", slotOf(&IUserVideo::getVideoCount), 4},
    };
    // EXPECT_EQ lets the loop continue after a mismatch, so one run names each pinned method that
    // moved. Within an interface, the lowest failing slot shows that the table changed at or
    // before that method.
    for (const auto& r : rows)
        EXPECT_EQ(r.slot, r.expected) << r.name;
}

}  // namespace
