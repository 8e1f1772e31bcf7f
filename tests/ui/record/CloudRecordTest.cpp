/*
 * Checks the cloud side of LocalRecordService against a scripted Cloud: who may start, who has to
 * ask the host, what ending a recording asks and calls, and how state reports are passed on. Table
 * rows each get a reset Cloud and a new service, so nothing carries over between them. Tests set
 * the cloud flag through setIsCloudRecording, in place of the SDK's report, because
 * startCloudRecord leaves it unchanged.
 */
#include <LocalRecordService.h>
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QThread>
#include <memory>

#include "CloudFakes.h"

namespace {

struct Fixture : ::testing::Test {
    // Declared before service so that it is destroyed after it: the service's callbacks point into
    // this object.
    Cloud cloud;
    std::unique_ptr<LocalRecordService> service;
    void make() { service = std::make_unique<LocalRecordService>(cloud.record(), nullptr, cloud.road()); }
};

TEST_F(Fixture, BeforeCloudRecordMatrix)
{
    struct Case {
        std::optional<bool> ownHost;
        bool muted, hostPresent, recording, confirm;
        int mode;
        bool result;
        QString message, asked, call;
    };
    // Only rows with ownHost true let the caller go on, and there muted audio needs a confirmation
    // first. The others return false even when the request is sent, since asking the host starts
    // nothing yet. Mode 1 picks the host wording and mode 2 the teacher wording. The last row
    // leaves ownHost empty and expects the same request as false.
    const Case cases[] = {
        {true, false, true, false, true, 1, true, "", "", ""},
        {true, true, true, false, true, 1, true, "ConfirmRecordMutedAudio", "", ""},
        {true, true, true, false, false, 1, false, "ConfirmRecordMutedAudio", "", ""},
        {false, false, false, false, true, 1, false, "WaitHostJoinToDoIt", "", ""},
        {false, false, false, false, true, 2, false, "WaitTeacherJoinToDoIt", "", ""},
        {false, false, true, true, true, 1, false, "HostHasStartCloudRecoding", "", ""},
        {false, false, true, true, true, 2, false, "TeacherHasStartCloudRecoding", "", ""},
        {false, false, true, false, true, 1, false, "", "Request host to start cloud recording", "request"},
        {false, false, true, false, false, 2, false, "", "Request teacher to start cloud recording", ""},
        {std::nullopt, false, true, false, true, 1, false, "", "Request host to start cloud recording",
         "request"},
    };
    for (const Case& c : cases) {
        // Assigning in place keeps the address, so callbacks already handed out still point at a
        // live Cloud.
        cloud = Cloud{};
        cloud.ownHost = c.ownHost;
        cloud.muted = c.muted;
        cloud.hostPresent = c.hostPresent;
        cloud.confirm = c.confirm;
        cloud.mode = c.mode;
        make();
        service->setIsCloudRecording(c.recording);
        EXPECT_EQ(service->beforeCloudRecord(), c.result) << c.message.toStdString() << c.asked.toStdString();
        // value(0) gives an empty string for an empty list, so "" in a row means that nothing was
        // shown, asked or called.
        EXPECT_EQ(cloud.messages.value(0), c.message);
        EXPECT_EQ(cloud.asked.value(0), c.asked);
        EXPECT_EQ(cloud.calls.value(0), c.call);
        // The event goes with a request really sent: in the row where the question is declined,
        // both are missing.
        EXPECT_EQ(cloud.events.contains("com_meeting_request_cloud_record"), !c.call.isEmpty());
    }
}

TEST_F(Fixture, StartAndEndOnlyForTheHost)
{
    struct Case {
        bool host, controller, meeting, startAnswer;
        QString call;
        bool event;
    };
    // The second row separates the call from its event: start is called but answers false, so no
    // start event follows. The last three rows each lack one condition (host, controller,
    // meeting), and start is not even called.
    const Case cases[] = {{true, true, true, true, "start:c1/r1/Weekly", true},
                          {true, true, true, false, "start:c1/r1/Weekly", false},
                          {false, true, true, true, "", false},
                          {true, false, true, true, "", false},
                          {true, true, false, true, "", false}};
    for (const Case& c : cases) {
        cloud = Cloud{};
        cloud.host = c.host;
        cloud.controller = c.controller;
        cloud.startAnswer = c.startAnswer;
        if (!c.meeting) cloud.meeting.reset();
        make();
        service->startCloudRecord();
        EXPECT_EQ(cloud.calls.value(0), c.call);
        EXPECT_EQ(cloud.events.contains("start"), c.event);
        EXPECT_FALSE(service->isCloudRecording());  // only the SDK's event changes it
    }

    struct End {
        bool creator;
        int mode;
        bool confirm;
        QString text, call;
    };
    // Creator and mode together choose the question, and a declined one ends nothing, as in the
    // last row. The texts are bare keys because this test installs no translator.
    const End ends[] = {{true, 1, true, "RecordSaveHintMeeting", "end:c1/r1"},
                        {true, 2, true, "RecordSaveHintClass", "end:c1/r1"},
                        {false, 1, true, "ContactCreatorMeeting", "end:c1/r1"},
                        {false, 2, false, "ContactCreatorClass", ""}};
    for (const End& e : ends) {
        cloud = Cloud{};
        cloud.host = true;
        cloud.creator = e.creator;
        cloud.mode = e.mode;
        cloud.confirm = e.confirm;
        make();
        service->endCloudRecord(true);
        EXPECT_TRUE(cloud.calls.isEmpty());  // nothing runs
        service->setIsCloudRecording(true);
        service->endCloudRecord(true);
        EXPECT_EQ(cloud.asked.value(0), e.text);
        EXPECT_EQ(cloud.calls.value(0), e.call);
    }
    // With false the recording ends without a question, although the same call with true would ask
    // one.
    cloud = Cloud{};
    cloud.host = true;
    make();
    service->setIsCloudRecording(true);
    service->endCloudRecord(false);
    EXPECT_TRUE(cloud.asked.isEmpty());
    EXPECT_EQ(cloud.calls, QStringList{"end:c1/r1"});
}

TEST_F(Fixture, StopRecordEndsTheCloudFirstAndAlwaysReports)
{
    cloud.host = true;
    make();
    service->setIsCloudRecording(true);
    // Status 0 means a local recording is running, so both kinds are on here. The stop then yields
    // the cloud's end alone, with no localStop in the list.
    service->localRecordStatus = 0;
    service->stopRecord();
    EXPECT_EQ(cloud.calls, QStringList{"end:c1/r1"});
    cloud.reconnecting = true;
    service->stopRecord();
    EXPECT_EQ(cloud.messages.last(), "Reconnecting, try later");
    cloud.calls.clear();
    cloud.reconnecting = false;
    service->localRecordStatus = 1;
    // With the local status at 1 and the cloud flag off there is nothing left to stop, yet this
    // third call is still reported, which makes the count of end events 3.
    service->setIsCloudRecording(false);
    service->stopRecord();  // nothing runs
    EXPECT_TRUE(cloud.calls.isEmpty());
    EXPECT_EQ(cloud.events.count("com_meeting_recording_end"), 3);

    service->refuseStartCloudRecording("u7");
    service->SensorsData_onRequestCloudRecord(true, false);
    EXPECT_EQ(cloud.calls, QStringList{"refuse:u7"});
    EXPECT_EQ(cloud.events.last(), "answer:1:0");
}

TEST_F(Fixture, CloudEventsFromTheSdkThreadArePassedOnEveryTime)
{
    make();
    QSignalSpy status(service.get(), &LocalRecordService::sig_cloudRecordStatus);
    QSignalSpy other(service.get(), &LocalRecordService::sig_otherRecording);
    std::unique_ptr<QThread> worker(QThread::create([this] {
        service->setIsCloudRecording(true);
        service->setIsCloudRecording(true);
    }));
    // wait() has to come before the checks: the spies record in the emitting thread, so the counts
    // are complete once it returns, without an event loop. It also keeps the QThread from being
    // destroyed while running.
    worker->start();
    worker->wait();
    // Two equal reports give two signals; repeats are not filtered out as they are for the local
    // recording's status.
    EXPECT_EQ(status.count(), 2);
    ASSERT_EQ(other.count(), 2);
    // The first argument tells the kind of recording: 1 for cloud, where a local one sends 0.
    EXPECT_EQ(other.at(0).at(0).toInt(), 1);
    EXPECT_TRUE(service->isCloudRecording());
    service->p_showCloudRecordFailed();
    EXPECT_EQ(cloud.messages, QStringList{"CloudRecordFailed"});
}

}  // namespace
