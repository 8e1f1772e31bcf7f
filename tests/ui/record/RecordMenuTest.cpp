#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>

#include "CloudFakes.h"
#include "MenuRoad.h"
#include "RecordToolbarWidget.h"
#include "hubs/RecordService.h"

namespace {

// The record entries of the menus reach the recording service: cloud recording starts for the
// host, is asked of the host by everybody else, and "Complete" ends it.
TEST(RecordMenuTest, CloudRecordingFromTheMenu)
{
    const struct {
        std::optional<bool> ownHost;
        bool host, cloudRecording;
        int id;
        QStringList calls;
    } cases[] = {
        {true, true, false, 21, {"start:c1/r1/Weekly"}},
        {false, false, false, 21, {"request"}},
        {true, true, true, 18, {"end:c1/r1"}},
    };
    for (const auto& c : cases) {
        Cloud cloud;
        cloud.ownHost = c.ownHost;
        cloud.host = c.host;
        LocalRecordService service(cloud.record(), nullptr, cloud.road());
        service.setIsCloudRecording(c.cloudRecording);
        RecordService::setInstance(&service);
        makeDefaultMenuRoad()->recordCommand(c.id);
        RecordService::setInstance(nullptr);
        EXPECT_EQ(cloud.calls, c.calls) << c.id << c.host;
    }
}

// The record bar's complete button ends what the service runs, the host's cloud recording
// included, as the menus' "Complete" does.
TEST(RecordMenuTest, TheRecordBarsCompleteEndsTheHostsCloudRecording)
{
    Cloud cloud;
    cloud.ownHost = true;
    cloud.host = true;
    LocalRecordService service(cloud.record(), nullptr, cloud.road());
    service.setIsCloudRecording(true);
    RecordService::setInstance(&service);
    {
        RecordToolbarWidget bar(nullptr);
        auto* complete = bar.findChild<QPushButton*>("btnCompleteRecord");
        ASSERT_TRUE(complete);
        complete->click();
    }
    RecordService::setInstance(nullptr);
    EXPECT_EQ(cloud.calls, QStringList{"end:c1/r1"});
}

}  // namespace
