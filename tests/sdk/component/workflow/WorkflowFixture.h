#pragma once

// The process-wide workflow with the scripted adapter behind it. The adapter maker is installed by
// the test main before the workflow is first used.

#include "FakeParticipants.h"
#include "FakeRtcAdapter.h"
#include "workflow/MeetingWorkFlowMgr.h"

#include <gtest/gtest.h>

namespace zuv::test {

FakeRtcAdapter* fakeAdapter();
void installFakeAdapterMaker();

class WorkflowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wf = MeetingWorkFlowMgr::getInstance();
        adapter = fakeAdapter();
        ASSERT_NE(adapter, nullptr);
        wf->setMeetingParticipantsController(&roster);
        wf->setSettingService(nullptr);
        wf->withRecords([](ZUVSDK::MeetingInfo& m, ZUVSDK::TenantInfo&, ZUVSDK::ZUVUser& a) {
            m.reset();
            a.uidUtf8 = "me-1";
        });
        roster.myId = L"me-1";
        adapter->clearCalls();
    }
    void TearDown() override
    {
        wf->waitForWorkers();
        wf->setMeetingParticipantsController(nullptr);
    }

    MeetingWorkFlowMgr* wf = nullptr;
    FakeRtcAdapter* adapter = nullptr;
    FakeParticipants roster;
};

}  // namespace zuv::test
