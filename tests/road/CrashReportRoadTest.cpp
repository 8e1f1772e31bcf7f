// The report of a crash, from the next start to the meeting service: a client whose data folder
// holds the report of an earlier run asks at start, above its home window, whether to send it;
// "Send" with "don't ask again" sends it to the local meeting service's error log when the user
// next joins a meeting, and the start after that asks nothing about a newer report.

#include "QuitRound.h"
#include "RoadDriver.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <iostream>

using namespace zuv::road;

namespace {

constexpr int kStepMs = 60000;
const QString kBox = QStringLiteral("Crash Report");

// A report as the crash reporter names it, written `ageSeconds` ago (an hour: far older than the
// few minutes the join completion looks back on its own).
QString plantReport(const Client& c, const QString& marker, int ageSeconds)
{
    const QString folder = c.root() + "/home/.local/share/ZUVMeeting/DiagnosticReports";
    QDir().mkpath(folder);
    const qint64 at = QDateTime::currentSecsSinceEpoch() - ageSeconds;
    const QString path = QStringLiteral("%1/ZUVMeeting-%2-4242.crash").arg(folder).arg(at);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write("Process: ZUVMeeting\nSignal: 11 (SIGSEGV)\n\nBacktrace:\n" + marker.toUtf8() + "\n");
    file.setFileTime(QDateTime::fromSecsSinceEpoch(at), QFileDevice::FileModificationTime);
    return path;
}

}  // namespace

TEST(CrashReportRoad, TheNextStartAsksAndTheAnswerIsRemembered)
{
    const zuv::test::ServiceInfo& service = zuv::test::ServiceInfo::shared();
    Desk desk;
    ASSERT_TRUE(desk.ok());
    Client c("crash-consent", service);
    const QString marker = QStringLiteral("road-crash-%1").arg(QDateTime::currentMSecsSinceEpoch());
    const QString report = plantReport(c, marker, 3600);
    ASSERT_FALSE(report.isEmpty());
    const QString account = QStringLiteral("crashsender");
    service.controlPost("/usercenter/users",
                        QJsonDocument(QJsonObject{{"login_name", account}, {"org_code", "zuv"},
                                                  {"password", account + "-pass"}, {"nick_name", account}})
                            .toJson(QJsonDocument::Compact)
                            .toStdString());

    ASSERT_TRUE(c.start());
    unsigned long home = 0;
    ASSERT_TRUE(waitUntil([&] { return (home = c.homeWindow(desk)) != 0; }, kStepMs)) << c.log().toStdString();
    Desk::Window box;
    ASSERT_TRUE(waitUntil([&] { return (box = c.windowTitled(desk, kBox)).id != 0; }, kStepMs))
        << "no question about the earlier crash\n" << c.log().right(4000).toStdString();
    desk.activate(home);  // as a click on the home window would
    EXPECT_TRUE(waitUntil([&] { return desk.stackedAbove(box.id, home); }, kStepMs)) << "the box went under its window";
    // The tick, clicked again while it does not show ticked (a click the loaded display lost).
    const QString tick = QStringLiteral("@%1/checkBox").arg(kBox);
    EXPECT_TRUE(waitUntil([&] {
        if (!c.widgetState(tick).value("checked").toBool()) c.clickWidget(desk, tick);
        return c.widgetState(tick).value("checked").toBool();
    }, kStepMs)) << "the tick never took";
    ASSERT_TRUE(c.answerBox(desk, kBox, "btnConfirm"));
    {
        QSettings settings(c.root() + "/home/.local/share/ZUVMeeting/MeetSettings.ini", QSettings::IniFormat);
        EXPECT_TRUE(settings.value("Privacy/CrashReportUpload").toBool());
        EXPECT_FALSE(settings.value("Privacy/CrashReportAsk", true).toBool());
    }

    // The next join sends it to the meeting service's error log, and it leaves the machine.
    const QString signedIn = c.signIn(desk, account, account + "-pass", account, kStepMs);
    ASSERT_TRUE(signedIn.isEmpty()) << signedIn.toStdString();
    ASSERT_FALSE(newMeetingJoined(c, desk).isEmpty()) << c.log().right(4000).toStdString();
    EXPECT_TRUE(waitUntil([&] {
        const std::string logs = service.controlGet("/meeting/errorlogs");
        return logs.find(marker.toStdString()) != std::string::npos && logs.find("ERROR-APP-CRASH") != std::string::npos;
    }, kStepMs)) << "the report never reached the meeting service";
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(report); }, kStepMs)) << "the sent report stayed";
    c.stop();

    // The answer holds: a newer report is not asked about (it waits for the next join).
    const QString newer = plantReport(c, marker + "-newer", 60);
    ASSERT_TRUE(c.start());
    ASSERT_TRUE(waitUntil([&] { return c.homeWindow(desk) != 0; }, kStepMs));
    EXPECT_FALSE(waitUntil([&] { return c.windowTitled(desk, kBox).id != 0; }, 10000))
        << "asked again though the answer was remembered";
    EXPECT_TRUE(QFile::exists(newer));
    if (HasFailure()) std::cout << "client log:\n" << c.log().right(6000).toStdString() << std::endl;
    c.stop();
}
