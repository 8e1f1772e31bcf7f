#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QTest>

#include "AppData.h"
#include "CloudFakes.h"
#include "MeetingServices.h"
#include "dialogs/CustomMessageBox.h"
#include "hubs/RecordService.h"
#include "util/Singleton.h"

namespace {

// A participant's request for a cloud recording, as the host answers it.
class RecordRequestTest : public testing::Test {
protected:
    void SetUp() override
    {
        cloud.ownHost = true;
        cloud.host = true;
        service = std::make_unique<LocalRecordService>(cloud.record(), nullptr, cloud.road());
        RecordService::setInstance(service.get());
        Singleton<AppData>::instance()->ignoreCloudRecordRequests = false;
    }
    void TearDown() override
    {
        if (QWidget* box = GetMessageBoxPtr("RequestCloudRecord")) delete box;
        RecordService::setInstance(nullptr);
        Singleton<AppData>::instance()->ignoreCloudRecordRequests = false;
    }
    void answer(const char* slot, bool noMore)
    {
        QWidget* box = GetMessageBoxPtr("RequestCloudRecord");
        ASSERT_TRUE(box);
        if (auto* check = box->findChild<QCheckBox*>()) check->setChecked(noMore);
        QMetaObject::invokeMethod(box, slot);
    }

    Cloud cloud;
    std::unique_ptr<LocalRecordService> service;
    std::unique_ptr<MeetingServices> services = makeDefaultMeetingServices();
};

TEST_F(RecordRequestTest, AgreeStartsTheCloudRecordingOnce)
{
    services->onRecordRequest("ann");
    ASSERT_TRUE(GetMessageBoxPtr("RequestCloudRecord"));
    services->onRecordRequest("bob");  // one box at a time
    answer("on_btnConfirm_clicked", false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cloud.calls.contains("start:c1/r1/Weekly"); }, 30000));
    EXPECT_EQ(cloud.calls, QStringList{"start:c1/r1/Weekly"});
    EXPECT_TRUE(cloud.events.contains("answer:0:1"));
    EXPECT_FALSE(Singleton<AppData>::instance()->ignoreCloudRecordRequests);
}

TEST_F(RecordRequestTest, RefuseWithNoMoreRequestsDropsTheLaterOnes)
{
    services->onRecordRequest("ann");
    answer("on_btnCancel_clicked", true);
    EXPECT_EQ(cloud.calls, QStringList{"refuse:ann"});
    EXPECT_TRUE(cloud.events.contains("answer:1:0"));
    EXPECT_TRUE(Singleton<AppData>::instance()->ignoreCloudRecordRequests);
    EXPECT_TRUE(QTest::qWaitFor([] { return !GetMessageBoxPtr("RequestCloudRecord"); }, 30000));  // the refused box closes
    services->onRecordRequest("bob");
    EXPECT_FALSE(GetMessageBoxPtr("RequestCloudRecord"));
}

// The meeting window's prompt about someone else's recording reads what the recording service
// knows of it (the check made once when the meeting starts has nothing else to go by).
TEST_F(RecordRequestTest, TheMeetingKnowsAnotherParticipantRecords)
{
    EXPECT_FALSE(services->isOtherLocalRecording());
    service->isOtherLocalRecording = true;
    EXPECT_TRUE(services->isOtherLocalRecording());
}

}  // namespace
