/*
 * Empty bodies discard the participant events, so a derived test listener can be instantiated
 * after overriding just the callbacks it records. If the interface gains a pure virtual event, it
 * needs an empty body here too, or listeners that do not define it stay abstract.
 */
#pragma once

#include <zuvsdk/IMeetingParticipantsController.h>

#include <vector>

namespace zuv::test {

// A participants listener that hears nothing: a test overrides only the events it keeps.
struct ParticipantsListener : ZUVSDK::IMeetingParticipantsCtrlEvent {
    void onUserJoin(std::vector<ZUVSDK::IParticipantInfo*>&, const wchar_t*, const wchar_t*) override {}
    void onUserLeft(std::vector<ZUVSDK::IParticipantInfo*>&, const wchar_t*, const wchar_t*) override {}
    void onHostChangeNotification(const wchar_t*) override {}
    void onLowOrRaiseHandStatusChanged(const wchar_t*, bool, bool) override {}
    void onUserNameChanged(const wchar_t*, const wchar_t*) override {}
    void onUserApplyLink(const char*) override {}
    void onUserApplyUnlink(const char*) override {}
    void onIsOnStageChanged(const wchar_t*, bool) override {}
    // The name has to match the interface letter for letter, or override fails to compile.
    void onAuthorizedChnaged(const wchar_t*, bool) override {}
    void onMuteChatChanged(const wchar_t*, bool, bool) override {}
    void onRewardChanged(const wchar_t*, int) override {}
    void onUserRoleChanged(const wchar_t*) override {}
    void onLinkStatusChanged(ZUVSDK::LinkStatus) override {}
    void onNetworkQualityChanged(const wchar_t*, int) override {}
    void onPhoneCallStatusChanged(const wchar_t*, bool) override {}
    void onUserClientTypeChanged(const wchar_t*, int) override {}
    void onListParticipantData(const wchar_t*, const wchar_t*) override {}
};

}  // namespace zuv::test
