// However the program ends, it ends cleanly: a client in a meeting gets SIGTERM, has its windows
// closed, loses its X server, or has its meeting end under an open question and is then
// stopped. Each ending runs ZUV_QUIT_ROUNDS times (default 1); after every one the data folder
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
    // An account of this test's own: the other road tests sign in their people beside it.
    service.controlPost("/usercenter/users",
                        R"({"login_name":"quitter","org_code":"zuv","password":"quit-pass","nick_name":"Quitter"})");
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
        ASSERT_TRUE(c.start());
        ASSERT_TRUE(waitUntil([&] { return c.homeWindow(desk) != 0; }, kStartMs)) << c.log().toStdString();
        const QString signedIn = c.signIn(desk, "quitter", "quit-pass", "Quitter", kStepMs);
        ASSERT_TRUE(signedIn.isEmpty()) << signedIn.toStdString();
        const QString listed = "document.querySelectorAll('#meeting-list li').length";
        const int before = c.page().read(listed).toInt();
        ASSERT_TRUE(c.clickUntil(desk, "#create-meeting",
                                 QString("%1 > %2 && /^[0-9]+$/.test(document.getElementById('join-number').value)")
                                     .arg(listed).arg(before),
                                 kStepMs));
        const QString number = c.page().read("document.getElementById('join-number').value").toString();
        const QString joining = c.joinByNumber(desk, number, kStepMs, false);
        ASSERT_TRUE(joining.isEmpty()) << joining.toStdString();
        ASSERT_TRUE(c.joinOutcome(kStepMs * 2).startsWith("You are in the meeting"));
        ASSERT_TRUE(waitUntil([&] { return c.meetingWindow(desk) != 0; }, kStepMs));
        const unsigned long meeting = c.meetingWindow(desk);
        const qint64 pid = c.pid();

        switch (ending) {
            case Ending::Terminated:
                c.stop();
                break;
            case Ending::WindowsClosed: {
                // Leaving asks first ("Yes" is the left button); the home window comes back and
                // closing it quits.
                desk.close(meeting);
                unsigned long box = 0;
                ASSERT_TRUE(waitUntil([&] { return (box = windowTitled(desk, pid, "hint", meeting)) != 0; }, kStepMs));
                const QRect f = desk.geometry(box);
                desk.activate(box);
                desk.click(f.x() + f.width() * 35 / 100, f.y() + f.height() * 81 / 100);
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
                ASSERT_TRUE(waitUntil([&] { return windowTitled(desk, pid, "hint", meeting) != 0; }, kStepMs));
                for (const QJsonValue& s : parsedArray(service.controlGet("/conference/sessions"))) {
                    const QJsonObject o = s.toObject();
                    if (o.value("roomId").toString() != "room-" + number) continue;
                    service.controlPost("/conference/push",
                                        QJsonDocument(QJsonObject{{"event", "drop"},
                                                                  {"sid", o.value("sid")},
                                                                  {"args", QJsonArray{QJsonObject{{"reason", "gone"}, {"code", 10010}}}}})
                                            .toJson(QJsonDocument::Compact)
                                            .toStdString());
                }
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
