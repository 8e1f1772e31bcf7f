// However the program ends, it ends cleanly: a client in a meeting gets SIGTERM, has its windows
// closed, loses its X server, or has its meeting end under an open question and is then
// stopped. And a meeting that ends, or a number that is no meeting, leaves the user at home with
// the client running. Each ending runs ZUV_QUIT_ROUNDS times (default 1); after every one the data folder
// holds no crash report, the program's output no abort, and the settings it wrote at exit read
// back whole.

#include "PrivateXServer.h"
#include "RoadDriver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

using namespace zuv::road;

namespace {

constexpr int kStartMs = 120000;
constexpr int kStepMs = 60000;

enum class Ending { Terminated, WindowsClosed, XServerGone, EndedWithABoxOpen };

const char* nameOf(Ending e)
{
    switch (e) {
        case Ending::Terminated: return "SIGTERM in a meeting";
        case Ending::WindowsClosed: return "meeting window then home window closed";
        case Ending::XServerGone: return "X server gone";
        case Ending::EndedWithABoxOpen: return "meeting ended with a box open, then SIGTERM";
    }
    return "?";
}

int rounds()
{
    const int n = qEnvironmentVariableIntValue("ZUV_QUIT_ROUNDS");
    return n > 0 ? n : 1;
}

QJsonArray parsedArray(const std::string& text)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).array();
}

// The conference server ends the sessions of the meeting's room with a "drop" of this reason.
void dropLinks(const zuv::test::ServiceInfo& service, const QString& number, const char* reason, int code)
{
    for (const QJsonValue& s : parsedArray(service.controlGet("/conference/sessions"))) {
        if (s.toObject().value("roomId").toString() != "room-" + number) continue;
        const QJsonObject why{{"reason", reason}, {"code", code}};
        service.controlPost("/conference/push",
                            QJsonDocument(QJsonObject{{"event", "drop"}, {"sid", s.toObject().value("sid")},
                                                      {"args", QJsonArray{why}}})
                                .toJson(QJsonDocument::Compact)
                                .toStdString());
    }
}

// Files below the client's folder whose path holds `part`.
QStringList filesOf(const QString& root, const QString& part)
{
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (f.contains(part)) out << f;
    }
    return out;
}

// Signs the test's own account in on a started client; "" when done, else what went wrong.
QString signInQuitter(const zuv::test::ServiceInfo& service, Client& c, Desk& desk)
{
    // An account of this test's own: the other road tests sign in their people beside it.
    service.controlPost("/usercenter/users",
                        R"({"login_name":"quitter","org_code":"zuv","password":"quit-pass","nick_name":"Quitter"})");
    if (!c.start()) return "the client did not start";
    if (!waitUntil([&] { return c.homeWindow(desk) != 0; }, kStartMs)) return "no home window:\n" + c.log();
    return c.signIn(desk, "quitter", "quit-pass", "Quitter", kStepMs);
}

// Makes a new meeting and joins it (no camera); its number, or "" when that failed.
QString newMeetingJoined(Client& c, Desk& desk)
{
    const QString listed = "document.querySelectorAll('#meeting-list li').length";
    const int before = c.page().read(listed).toInt();
    if (!c.clickUntil(desk, "#create-meeting",
                      QString("%1 > %2 && /^[0-9]+$/.test(document.getElementById('join-number').value)")
                          .arg(listed).arg(before),
                      kStepMs))
        return {};
    const QString number = c.page().read("document.getElementById('join-number').value").toString();
    if (!c.joinByNumber(desk, number, kStepMs, false).isEmpty()) return {};
    if (!c.joinOutcome(kStepMs * 2).startsWith("You are in the meeting")) return {};
    return waitUntil([&] { return c.meetingWindow(desk) != 0; }, kStepMs) ? number : QString();
}

class QuitRoad : public ::testing::TestWithParam<Ending> {
protected:
    const zuv::test::ServiceInfo& service = zuv::test::ServiceInfo::shared();

    // The window of `pid` with this title, 0 if none.
    static unsigned long windowTitled(Desk& desk, qint64 pid, const QString& title, unsigned long except = 0)
    {
        for (const Desk::Window& w : desk.windowsOf(pid))
            if (w.id != except && w.title == title) return w.id;
        return 0;
    }
};

TEST_P(QuitRoad, EndsWithoutACrash)
{
    const Ending ending = GetParam();
    for (int round = 1; round <= rounds(); ++round) {
        SCOPED_TRACE(std::string(nameOf(ending)) + ", round " + std::to_string(round));
        auto screen = std::make_unique<zuv::test::PrivateXServer>(std::vector<std::string>{"-screen", "0", "1600x1000x24"});
        ASSERT_FALSE(screen->display().empty());
        ASSERT_TRUE(screen->startWindowManager());
        setenv("DISPLAY", screen->display().c_str(), 1);
        std::optional<Desk> screenDesk(std::in_place);
        Desk& desk = *screenDesk;
        ASSERT_TRUE(desk.ok());
        Client c(QStringLiteral("quit-%1").arg(int(ending)), service);
        const QString signedIn = signInQuitter(service, c, desk);
        ASSERT_TRUE(signedIn.isEmpty()) << signedIn.toStdString();
        const QString number = newMeetingJoined(c, desk);
        ASSERT_FALSE(number.isEmpty()) << "no meeting joined:\n" << c.log().right(4000).toStdString();
        const unsigned long meeting = c.meetingWindow(desk);
        const qint64 pid = c.pid();

        switch (ending) {
            case Ending::Terminated:
                c.stop();
                break;
            case Ending::WindowsClosed: {
                // Leaving asks first; the home window comes back and closing it quits.
                desk.close(meeting);
                Desk::Window box;
                ASSERT_TRUE(waitUntil([&] { return (box = leaveQuestion(desk, pid, meeting)).id != 0; }, kStepMs));
                desk.activate(box.id);
                const QPoint confirm = leaveQuestionConfirm(box.frame);
                desk.click(confirm.x(), confirm.y());
                ASSERT_TRUE(waitUntil([&] { return c.meetingWindow(desk) == 0 && c.homeWindow(desk) != 0; }, kStepMs));
                desk.close(c.homeWindow(desk));
                EXPECT_TRUE(waitUntil([&] { return !c.running(); }, kStepMs)) << "closing the home window did not quit";
                break;
            }
            case Ending::XServerGone:
                screenDesk.reset();  // the test's own connection goes first: Xlib ends a program that loses it
                screen.reset();
                EXPECT_TRUE(waitUntil([&] { return !c.running(); }, kStepMs)) << "the client outlived its X server";
                break;
            case Ending::EndedWithABoxOpen: {
                // The leave question is open when the server drops the meeting; the client's own
                // box about it is open when the program is stopped.
                desk.close(meeting);
                ASSERT_TRUE(waitUntil([&] { return leaveQuestion(desk, pid, meeting).id != 0; }, kStepMs));
                dropLinks(service, number, "gone", 10010);
                EXPECT_TRUE(waitUntil([&] { return windowTitled(desk, pid, "Warning") != 0; }, kStepMs))
                    << "no box says the meeting was lost";
                c.stop();
                break;
            }
        }
        c.stop();  // whatever is left of it
        const QStringList reports = filesOf(c.root() + "/home", "DiagnosticReports");
        for (const QString& r : reports) {
            QFile report(r);
            ADD_FAILURE() << "crash report " << r.toStdString() << ":\n"
                          << (report.open(QIODevice::ReadOnly) ? report.readAll().toStdString() : std::string());
        }
        QFile output(c.root() + "/output.txt");
        const QString printed = output.open(QIODevice::ReadOnly) ? QString::fromUtf8(output.readAll()) : QString();
        EXPECT_FALSE(printed.contains("terminate called")) << printed.right(4000).toStdString();
        EXPECT_FALSE(printed.contains("Segmentation fault")) << printed.right(4000).toStdString();
        for (const QString& ini : filesOf(c.root() + "/home/.config", ".ini") + filesOf(c.root() + "/home/.config", ".conf")) {
            QSettings settings(ini, QSettings::IniFormat);
            settings.allKeys();
            EXPECT_EQ(settings.status(), QSettings::NoError) << ini.toStdString();
        }
        if (HasFailure()) {
            std::cout << "client log:\n" << c.log().right(6000).toStdString() << std::endl;
            return;
        }
    }
    RecordProperty("rounds", rounds());
}

// A user whose meeting ended, or whose number was wrong, is told so and is back on the home page
// with the client running.
class MeetingEnd : public ::testing::Test {
protected:
    const zuv::test::ServiceInfo& service = zuv::test::ServiceInfo::shared();
    // Dismisses the box titled "Warning" of the client with Return; whether one came.
    static bool dismissWarning(Desk& desk, Client& c, int ms = kStepMs)
    {
        unsigned long box = 0;
        if (!waitUntil([&] {
                for (const Desk::Window& w : desk.windowsOf(c.pid()))
                    if (w.title == QLatin1String("Warning")) box = w.id;
                return box != 0;
            }, ms))
            return false;
        desk.activate(box);
        desk.key("Return");
        return true;
    }
};

TEST_F(MeetingEnd, EndedByTheHostOrAWrongNumberLeavesTheUserAtHome)
{
    zuv::test::PrivateXServer screen({"-screen", "0", "1600x1000x24"});
    ASSERT_FALSE(screen.display().empty());
    ASSERT_TRUE(screen.startWindowManager());
    setenv("DISPLAY", screen.display().c_str(), 1);
    Desk desk;
    Client c("ended", service);
    const QString signedIn = signInQuitter(service, c, desk);
    ASSERT_TRUE(signedIn.isEmpty()) << signedIn.toStdString();

    // The meeting ends as the conference server ends it when its host closes it for everyone.
    const QString number = newMeetingJoined(c, desk);
    ASSERT_FALSE(number.isEmpty()) << c.log().right(4000).toStdString();
    dropLinks(service, number, "conference closed", 10013);
    // The box that says so (if one comes) is dismissed; then the home window is back.
    bool dismissed = false;
    EXPECT_TRUE(waitUntil([&] {
        if (!dismissed && c.meetingWindow(desk) != 0) dismissed = dismissWarning(desk, c, 2000);
        return c.meetingWindow(desk) == 0 && c.homeWindow(desk) != 0;
    }, kStepMs)) << "not back home after the meeting ended";
    EXPECT_TRUE(c.pageShows("document.getElementById('banner').textContent === 'The meeting has ended.'", kStepMs))
        << c.banner().toStdString();
    EXPECT_TRUE(c.running()) << "the client quit when its meeting ended";

    if (HasFailure()) std::cout << "client log:\n" << c.log().right(6000).toStdString() << std::endl;
    c.stop();

    // A number that is no meeting, on a fresh home page: the box says so, and the user is home
    // again, client running.
    Client w("wrong-number", service);
    const QString again = signInQuitter(service, w, desk);
    ASSERT_TRUE(again.isEmpty()) << again.toStdString();
    ASSERT_TRUE(w.joinByNumber(desk, "987654321", kStepMs, false).isEmpty());
    bool told = false;
    EXPECT_TRUE(waitUntil([&] {
        if (!told && w.meetingWindow(desk) != 0) told = dismissWarning(desk, w, 2000);
        return w.banner().startsWith("Could not join");
    }, kStepMs * 2)) << w.banner().toStdString();
    EXPECT_TRUE(waitUntil([&] { return w.meetingWindow(desk) == 0 && w.homeWindow(desk) != 0; }, kStepMs));
    EXPECT_TRUE(w.running()) << "the client quit after a wrong number";
    if (HasFailure()) std::cout << "client log:\n" << w.log().right(6000).toStdString() << std::endl;
    w.stop();
}

INSTANTIATE_TEST_SUITE_P(Endings, QuitRoad,
                         ::testing::Values(Ending::Terminated, Ending::WindowsClosed, Ending::XServerGone,
                                           Ending::EndedWithABoxOpen),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Ending::Terminated: return std::string("Terminated");
                                 case Ending::WindowsClosed: return std::string("WindowsClosed");
                                 case Ending::XServerGone: return std::string("XServerGone");
                                 case Ending::EndedWithABoxOpen: return std::string("EndedWithABoxOpen");
                             }
                             return std::string("Unknown");
                         });

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
