/*
 * Walks a share controller through a sequence of share starts, pauses and ends, and checks after
 * each step the status, the current sharer, the size of the share list and the number of events
 * sent. The steps build on each other, because the sharer shown after an end depends on the shares
 * still listed. A second test checks that a stop request reaches the workflow only while the local
 * user shares.
 */
#include "FakeWorkflow.h"

#include <controllers/MeetingShareControllerImpl.h>

#include <gtest/gtest.h>

using namespace zuv::test;

namespace {

struct ShareListener : ZUVSDK::IMeetingShareCtrlEvent {
    void onSharingStatusChanged(ZUVSDK::SharingStatus status, const wchar_t* userId) override
    {
        events.push_back(std::to_wstring(status) + L":" + userId);
    }
    void onComputerSoundShareStatus(bool on) override { events.push_back(on ? L"sound:1" : L"sound:0"); }
    std::vector<std::wstring> events;
};

TEST(ShareController, ShareListFollowsStartsEndsAndStatusChanges)
{
    FakeWorkflow workflow;
    MeetingShareControllerImpl share;
    ShareListener listener;
    share.setEvent(&listener);

    // User ids are compared without case too: the fifth row ends a's share under the name "A".
    // When the last share ends, status 5 stays and the sharer becomes an empty string, not null.
    struct Step {
        int status;
        const wchar_t* user;
        const wchar_t* stream;
        bool notify;
        int expectedStatus;
        const wchar_t* expectedSharer;
        size_t listSize;
    } steps[] = {
        {4, L"b", L"s-b", true, 4, L"b", 1},
        {4, L"b", L"s-b", true, 4, L"b", 1},    // repeated availability: no change, no event
        {4, L"a", L"s-a", true, 4, L"a", 2},    // first in key order shares
        {7, L"a", L"S-A", true, 7, L"a", 2},    // pause, stream compared without case
        {5, L"A", L"s-a", true, 4, L"b", 1},    // end falls back to the remaining share
        {2, L"u1-pc", L"", false, 2, L"b", 2},  // the local share, 3-D client: no event
        {3, L"u1-pc", L"", true, 4, L"b", 1},
        {5, L"b", L"s-b", true, 5, L"", 0},
    };
    size_t expectedEvents = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(::testing::Message() << "status " << s.status);
        // Worked out before the call, which changes the state it reads. Of the eight rows one is
        // repeated and one has notify off, so six events are expected in the end.
        bool repeated = s.status == 4 && share.getSharingStatus() == 4 && share.sharingStreamId() == s.stream;
        share.setSharingStatus(static_cast<ZUVSDK::SharingStatus>(s.status), s.user, s.stream, s.notify);
        if (s.notify && !repeated)
            ++expectedEvents;
        EXPECT_EQ(share.getSharingStatus(), s.expectedStatus);
        EXPECT_EQ(std::wstring(share.getSharingUserID()), s.expectedSharer);
        EXPECT_EQ(share.shareList().size(), s.listSize);
        EXPECT_EQ(listener.events.size(), expectedEvents);
    }
    const wchar_t* held = share.getSharingUserID();
    share.setSharingStatus(ZUVSDK::Sharing_Other_Share_Begin, L"c", L"s-c", true);
    share.getSharingUserID();
    EXPECT_NE(held, nullptr);
    // c's share is still running here. A reset drops it and returns to status 0, unlike the end of
    // the last share, which leaves 5.
    share.resetSharingStatus();
    EXPECT_EQ(share.getSharingStatus(), 0);
    EXPECT_EQ(std::wstring(share.getSharingUserID()), L"");
}

TEST(ShareController, StopShareOnlyWhenTheLocalUserShares)
{
    struct Workflow : FakeWorkflow {
        SDKError stopShare() override
        {
            record("stopShare");
            return kOk;
        }
    } workflow;
    MeetingShareControllerImpl share;
    // With nothing shared locally the call still answers success, so the return value can't show
    // whether a request went out; the recorded count does.
    EXPECT_EQ(share.stopShare(), ZUVSDK::SDKERR_SUCCESS);
    EXPECT_EQ(workflow.count("stopShare"), 0);
    share.setSharingStatus(ZUVSDK::Sharing_Self_Send_Begin, L"u1-pc", L"", true);
    share.stopShare();
    EXPECT_EQ(workflow.count("stopShare"), 1);
}

}  // namespace
