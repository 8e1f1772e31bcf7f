// However the program ends, it ends cleanly: a client in a meeting gets SIGTERM, has its windows
// closed, loses its X server, or has its meeting end under an open question and is then
// stopped. And a meeting that ends, or a number that is no meeting, leaves the user at home with
// the client running. Each ending runs ZUV_QUIT_ROUNDS times (default 1); after every one the data folder
// holds no crash report, the program's output no abort, and the settings, database, lists and logs
// it wrote at exit read back whole. The quit soak of bench/road runs the endings a hundred times.

#include "PrivateXServer.h"
#include "QuitRound.h"
#include "RoadDriver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>
#include <iostream>

using namespace zuv::road;

namespace {

constexpr int kStepMs = 60000;

int rounds()
{
    const int n = qEnvironmentVariableIntValue("ZUV_QUIT_ROUNDS");
    return n > 0 ? n : 1;
}

// Signs the test's own account in on a started client; "" when done, else what went wrong.
QString signInQuitter(const zuv::test::ServiceInfo& service, Client& c, Desk& desk)
{
    // An account of this test's own: the other road tests sign in their people beside it.
    return signInAs(service, c, desk, "quitter");
}

class QuitRoad : public ::testing::TestWithParam<Ending> {
protected:
    const zuv::test::ServiceInfo& service = zuv::test::ServiceInfo::shared();
};

TEST_P(QuitRoad, EndsWithoutACrash)
{
    const Ending ending = GetParam();
    for (int round = 1; round <= rounds(); ++round) {
        SCOPED_TRACE(std::string(nameOf(ending)) + ", round " + std::to_string(round));
        const QuitOutcome o = runQuitRound(service, ending, QStringLiteral("quit-%1").arg(int(ending)), "quitter");
        EXPECT_TRUE(o.failure.isEmpty()) << o.failure.toStdString();
        EXPECT_FALSE(o.hung) << "it did not end on SIGTERM";
        for (const QString& r : o.crashReports) ADD_FAILURE() << "crash report " << r.toStdString();
        for (const QString& a : o.aborts) ADD_FAILURE() << "the program printed: " << a.toStdString();
        for (const QString& f : o.incompleteFiles) ADD_FAILURE() << "written at exit, not whole: " << f.toStdString();
        if (HasFailure()) {
            std::cout << "client log:\n" << o.log.toStdString() << std::endl;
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
    // Dismisses the box titled "Warning" of the client with its OK; whether one came and went.
    static bool dismissWarning(Desk& desk, Client& c, int ms = kStepMs)
    {
        unsigned long box = 0;
        if (!waitUntil([&] {
                for (const Desk::Window& w : desk.windowsOf(c.pid()))
                    if (w.title == QLatin1String("Warning")) box = w.id;
                return box != 0;
            }, ms))
            return false;
        return c.answerBox(desk, QStringLiteral("Warning"), "btnConfirm");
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

INSTANTIATE_TEST_SUITE_P(Endings, QuitRoad, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(keyOf(info.param)); });

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
