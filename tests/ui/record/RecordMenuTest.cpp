#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include "CloudFakes.h"
#include "LeftPanelViewPrivate.h"
#include "MeetingToolbarManager.h"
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

// The meeting window's record bar mirrors the recording service through the toolbar manager:
// another participant's recording runs the bar's duration from the service's timer, our own shows
// the recording with its pause and resume, and a window out of sight keeps the bar hidden.
TEST(RecordMenuTest, TheRecordBarFollowsTheRecordingService)
{
    Cloud cloud;
    bool other = false;
    RecordRoad road = cloud.record();
    road.meeting = [] { return std::optional<RecordRoad::Meeting>(); };
    road.otherLocalRecording = [&] { return other; };
    road.pause = [] {};
    road.resume = [] {};
    road.singleStreamUid = [](int) { return QString(); };
    LocalRecordService service(road, nullptr, cloud.road());
    RecordService::setInstance(&service);
    struct Uninstall {
        ~Uninstall() { RecordService::setInstance(nullptr); }
    } uninstall;
    QWidget window;
    window.resize(800, 600);
    window.show();
    LeftPanelViewPrivate data;
    MeetingToolbarManager manager;
    manager.init(&window, &data);
    auto* bar = qobject_cast<RecordToolbarWidget*>(data.m_pRecordToolbar.data());
    ASSERT_TRUE(bar);
    auto* state = bar->findChild<QLabel*>("lbRecording");
    auto* timer = bar->findChild<QLabel*>("lbTimer");
    auto* pause = bar->findChild<QPushButton*>("btnPauseRecord");
    auto* complete = bar->findChild<QPushButton*>("btnCompleteRecord");
    ASSERT_TRUE(state && timer && pause && complete);

    // Another participant records: the bar comes up with the others' display and its duration runs.
    bar->hide();
    other = true;
    service.setIsLocalRecording(false, 0);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(service.durationTimer.isActive()) << "the others' recording runs no duration";
    EXPECT_TRUE(pause->isHidden());
    EXPECT_TRUE(complete->isHidden());
    service.onSigTimeout();
    service.onSigTimeout();
    EXPECT_EQ(timer->text(), service.timeDisplay);
    EXPECT_NE(timer->text(), "00:00:00");

    // Our own recording: the recording display, paused and resumed with the service.
    other = false;
    service.setIsLocalRecording(false, 1);
    service.setIsLocalRecording(true, 0);
    EXPECT_FALSE(complete->isHidden());
    EXPECT_FALSE(pause->isHidden());
    EXPECT_EQ(timer->text(), "00:00:00");
    service.onSigTimeout();
    EXPECT_EQ(timer->text(), "00:00:01");
    service.pauseRecord();
    EXPECT_EQ(state->text(), "Recording paused");
    EXPECT_TRUE(pause->isChecked());
    service.resumeRecord();
    EXPECT_EQ(state->text(), "Recording");
    EXPECT_FALSE(pause->isChecked());

    // A host change puts the bar's display right again.
    pause->hide();
    service.meetingHostChanged();
    EXPECT_FALSE(pause->isHidden());

    // Out of sight the window's bar stays hidden, whatever is recorded.
    window.hide();
    service.setIsCloudRecording(true);
    EXPECT_FALSE(bar->isVisible());
    service.stopLocalRecord(false);
}

}  // namespace
