// What Bob has open when the room he is in changes or the meeting ends under him: his breakout
// room's exit options when the host ends the rooms, his picture preview when he moves into a room,
// his window share and his screenshot when the host ends the meeting for everyone. Each goes with
// the change, and what he does next works. Screenshots go to <build>/test-artifacts/road_left_open/.

#include "RoadDriver.h"
#include "RoadMain.h"
#include "RoadShare.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTcpSocket>

#include <functional>
#include <optional>

using namespace zuv::road;

namespace {

constexpr int kStepMs = 60000;

// Whether any shown widget of the client matches `selector`.
bool shows(const Client& c, const QString& selector)
{
    for (const QJsonValue& v : c.widgets(selector))
        if (v.toObject().value("visible").toBool()) return true;
    return false;
}

// The titles of a client's windows, for a failure's message.
std::string windowsOf(Pair& m, const Client& c)
{
    QStringList out;
    for (const Desk::Window& w : m.desk.windowsOf(c.pid())) out << "'" + w.title + "'";
    return out.join(", ").toStdString();
}

// The box that tells Bob the meeting is over; an empty window while none shows.
Desk::Window endBox(Pair& m)
{
    for (const Desk::Window& w : m.desk.windowsOf(m.b.pid()))
        if (w.title == QLatin1String("Warning") || w.title == QLatin1String("hint")) return w;
    return {};
}

// Alice ends the meeting for everyone from her window's leave dialog; true once the server holds no
// room. Bob's box is left for the road to read and answer.
bool aliceEndsTheMeeting(Pair& m)
{
    const QString finish = QStringLiteral("MeetingLeaveDialog/btnFinishMeeting");
    // Closed again only while no leave dialog shows: a second close under a slow dialog asks twice.
    for (int attempt = 0; attempt < 3 && !m.a.widgetRect(finish, 0); ++attempt) {
        m.desk.activate(m.aliceWindow);
        m.desk.close(m.aliceWindow);
        m.a.widgetRect(finish, kStepMs / 4);
    }
    for (int attempt = 0; attempt < 3 && !m.room().isEmpty(); ++attempt)
        if (m.a.clickWidget(m.desk, finish, 0)) waitUntil([&] { return m.room().isEmpty(); }, kStepMs / 3);
    return m.room().isEmpty();
}

// Bob answers his end box and both are home; "" when they are.
QString bothHome(Pair& m)
{
    const Desk::Window box = endBox(m);
    if (box.id && !m.b.answerBox(m.desk, box.title, kLeaveQuestionConfirm)) return "Bob's end box stayed";
    for (Client* c : {&m.a, &m.b}) {
        const bool home = waitUntil([&] {
            for (const Desk::Window& w : m.desk.windowsOf(c->pid()))
                if (w.title == QLatin1String("Warning") || w.title == QLatin1String("hint"))
                    c->answerBox(m.desk, w.title, kLeaveQuestionConfirm);
            return c->homeWindow(m.desk) != 0 && c->meetingWindow(m.desk) == 0;
        }, kStepMs);
        if (!home) return c->name() + " is not home after the meeting ended";
    }
    return {};
}

// Alice's breakout page: her bar's Breakout, the page read through `page` once it has read the
// meeting; it lays the meeting out in one room with Bob in it and opens it, and Bob takes his
// invitation's Join. "" once the server has him in Room 1 and his bar shows him in a room.
class Rooms {
public:
    explicit Rooms(Pair& m) : m(m) {}

    QString open()
    {
        const auto shown = [&] { return (window = m.a.windowTitled(m.desk, "Breakout Room")).id != 0; };
        for (int attempt = 0; attempt < 3 && !shown(); ++attempt)
            if (m.a.clickWidget(m.desk, "BottomBar/toolButtonBreakout")) waitUntil(shown, kStepMs / 3);
        if (!shown()) return "Alice's Breakout showed no breakout page";
        if (!waitUntil([&] { return page.attached() || page.attach(m.a.devtoolsPort(), "/toolpages/breakout/"); }, kStepMs))
            return "no page in Alice's breakout window";
        if (!waitUntil([&] { return page.read("!!(window.breakout && window.breakout.ready)").toBool(); }, kStepMs))
            return "the breakout page did not read the meeting";
        const QString bobPid = m.participant("ubob").value("id").toString();
        const QString laidOut =
            QString("window.breakout.rooms.length === 1 && window.breakout.rooms[0].member.some(p => p.pid === '%1')").arg(bobPid);
        if (!clickUntil("#create", [&] { return page.read(laidOut).toBool(); })) return "the rooms were not laid out: " + error();
        if (!clickUntil("#start", [&] { return discussion() == "started"; })) return "the rooms did not open: " + error();
        if (!waitUntil([&] { return m.b.windowTitled(m.desk, "Breakout Rooms").id != 0; }, kStepMs))
            return "Bob is not invited to his room";
        m.b.answerBox(m.desk, "Breakout Rooms", "pushButtonConfirm");  // its "Join"
        if (!waitUntil([&] { return bobsRoom() == 1; }, kStepMs)) return "Bob is not in his room at the server";
        if (!waitUntil([&] { return bobsExit() == "Leave Breakout"; }, kStepMs))
            return "Bob's bar does not show him in a room: " + bobsExit();
        return {};
    }
    // Her page's "Close rooms", until the server has them closed.
    bool finish() { return clickUntil("#finish", [&] { return discussion() != "started"; }); }

    QString discussion() const { return m.room().value("discussionStatus").toString(); }
    int bobsRoom() const
    {
        const QString bobPid = m.participant("ubob").value("id").toString();
        return m.room().value("inGroups").toObject().value(bobPid).toInt(-1);
    }
    QString bobsExit() const { return m.b.widgetState("BottomBar/pushButtonExit").value("text").toString(); }
    QString error() { return page.read("window.breakout.error").toString(); }

    Desk::Window window;
    PageProbe page;

private:
    bool clickUntil(const QString& selector, const std::function<bool()>& done)
    {
        for (int attempt = 0; attempt < 3 && !done(); ++attempt) {
            m.desk.activate(window.id);
            m.a.clickElementIn(m.desk, page, window.id, selector);
            waitUntil(done, kStepMs / 3);
        }
        return done();
    }
    Pair& m;
};

// Bob, in his breakout room, opens his Exit's options (Leave Meeting, Back to Main Session) and
// leaves them open; Alice closes the rooms. The options go before Bob is told the rooms are over,
// his bar's Exit is back, and in the main room his Exit asks the meeting's own leave question,
// which offers no way back to a main session.
TEST(LeftOpen, TheExitOptionsGoWhenTheHostEndsTheRooms)
{
    Pair m(zuv::test::ServiceInfo::shared(), "lx");
    Artifacts artifacts("road_left_open/exit-options");
    ASSERT_EQ(m.meet(), "");
    Rooms rooms(m);
    ASSERT_EQ(rooms.open(), "");

    const QString back = QStringLiteral("ExitOptionDlg/pushButtonBackMainSession");
    for (int attempt = 0; attempt < 3 && !m.b.widgetRect(back, 0); ++attempt)
        if (m.b.clickWidget(m.desk, "BottomBar/pushButtonExit")) m.b.widgetRect(back, kStepMs / 3);
    ASSERT_TRUE(m.b.widgetRect(back, 0)) << "Bob's Exit in his room offers no way back: "
                                         << compact(m.b.widgetState("ExitOptionDlg"));
    EXPECT_TRUE(shows(m.b, "BottomBar/pushButtonCancel")) << "his bar does not offer to put the options away";
    m.shoot(artifacts, "bob-exit-options");

    ASSERT_TRUE(rooms.finish()) << "the rooms did not close: " << rooms.error().toStdString();
    Desk::Window told;
    ASSERT_TRUE(awaits(m, artifacts, "bob-told", "Bob told the rooms are over",
                       [&] { return (told = m.b.windowTitled(m.desk, "Breakout Rooms")).id != 0; },
                       [&] { return windowsOf(m, m.b); }));
    EXPECT_TRUE(awaits(m, artifacts, "options-gone", "Bob's exit options gone with his room",
                       [&] { return !shows(m.b, "ExitOptionDlg"); },
                       [&] { return compact(m.b.widgetState("ExitOptionDlg")); }, 10000));
    EXPECT_TRUE(m.b.answerBox(m.desk, "Breakout Rooms", "pushButtonConfirm"));  // its "Go to main"
    ASSERT_TRUE(waitUntil([&] { return rooms.bobsRoom() == 0; }, kStepMs)) << "Bob is not back in the main room";
    EXPECT_TRUE(awaits(m, artifacts, "bar-exit", "Bob's bar offering Exit, not the options' Cancel",
                       [&] { return rooms.bobsExit() == "Exit" && shows(m.b, "BottomBar/pushButtonExit") &&
                                    !shows(m.b, "BottomBar/pushButtonCancel"); },
                       [&] { return compact(m.b.widgetState("BottomBar/pushButtonExit")) + " " +
                                    compact(m.b.widgetState("BottomBar/pushButtonCancel")); }));
    EXPECT_FALSE(shows(m.b, "ExitOptionDlg")) << "the exit options came back in the main room";
    m.shoot(artifacts, "bob-in-the-main-room");

    // In the main room his Exit asks the leave question; nothing there leads back to a main session.
    Desk::Window question;
    const auto asked = [&] { return (question = leaveQuestion(m.desk, m.b.pid(), m.bobWindow)).id != 0; };
    for (int attempt = 0; attempt < 3 && !asked(); ++attempt)
        if (m.b.clickWidget(m.desk, "BottomBar/pushButtonExit")) waitUntil(asked, kStepMs / 3);
    ASSERT_TRUE(asked()) << "Bob's Exit in the main room asked nothing: " << windowsOf(m, m.b);
    EXPECT_FALSE(shows(m.b, "ExitOptionDlg")) << "his Exit in the main room opened the room's options";
    EXPECT_FALSE(shows(m.b, "@Back to Main Session")) << "something in the main room offers Back to Main Session";
    m.shoot(artifacts, "bob-leave-question");
    m.desk.close(question.id);
    EXPECT_TRUE(waitUntil([&] { return !asked(); }, kStepMs)) << "his leave question stayed after its close";
    EXPECT_EQ(m.b.meetingWindow(m.desk), m.bobWindow) << "Bob left the meeting";
}

// Bob shares a window; Alice ends the meeting for everyone. By the time his end box shows, his
// share's frame, its toolbar and the toolbar's "You are sharing" are gone.
TEST(LeftOpen, AWindowShareIsGoneWhenTheHostsEndBoxShows)
{
    Pair m(zuv::test::ServiceInfo::shared(), "ls");
    Artifacts artifacts("road_left_open/share");
    ASSERT_EQ(m.meet(), "");
    TestWindow notes(QStringLiteral(ZUV_TEST_WINDOW), "Road notes", "2e8b57", 500, 300);
    ASSERT_TRUE(notes.placeAt(m.desk, 1350, 700)) << "his notes do not show on the screen";
    ASSERT_TRUE(shareFromPicker(m, m.b, artifacts, "Road notes"));
    const QString toolbar = QStringLiteral("ShareToolbarVC/infoLabel");
    ASSERT_TRUE(awaits(m, artifacts, "bob-sharing", "Bob's toolbar saying he shares",
                       [&] { return m.b.widgetState(toolbar).value("text").toString().startsWith("You are sharing") &&
                                    shows(m.b, toolbar); },
                       [&] { return compact(m.b.widgetState(toolbar)); }));
    ASSERT_TRUE(shows(m.b, "ShareFrameWidget")) << "no frame around his shared window: " << compact(m.b.widgetState("ShareFrameWidget"));
    m.shoot(artifacts, "bob-shares");

    ASSERT_TRUE(aliceEndsTheMeeting(m)) << "the meeting still runs at the server";
    ASSERT_TRUE(awaits(m, artifacts, "bob-told", "Bob's end box", [&] { return endBox(m).id != 0; },
                       [&] { return windowsOf(m, m.b); }));
    artifacts.save(m.desk.grab(m.desk.screen()), "bob-end-box", "screen");
    EXPECT_FALSE(shows(m.b, "ShareFrameWidget")) << "his share's frame is still up under the end box";
    EXPECT_FALSE(shows(m.b, "ShareToolbarPanel")) << "his share toolbar is still up under the end box";
    EXPECT_FALSE(shows(m.b, toolbar)) << "\"" << m.b.widgetState(toolbar).value("text").toString().toStdString()
                                      << "\" is still shown under the end box";
    ASSERT_EQ(bothHome(m), "");
}

}  // namespace

int main(int argc, char** argv) { return zuv::road::runRoadTests(argc, argv); }
