// What Bob has open when the room he is in changes or the meeting ends under him: his breakout
// room's exit options when the host ends the rooms, his picture preview when he moves into a room,
// his window share and his screenshot when the host ends the meeting for everyone. Each goes with
// the change, and what he does next works. Screenshots go to <build>/test-artifacts/road_left_open/.

#include "QuitRound.h"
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

// A step's "what went wrong" shown as text in a failure.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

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
    const QString opened = rooms.open();
    ASSERT_TRUE(opened.isEmpty()) << opened.toStdString();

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

// Alice snips a picture from her chat, which reaches Bob's; he opens its preview and leaves it open;
// Alice opens breakout rooms and Bob joins his. The preview goes with his move into the room.
TEST(LeftOpen, APicturesPreviewGoesWhenBobMovesIntoHisRoom)
{
    Pair m(zuv::test::ServiceInfo::shared(), "lv");
    Artifacts artifacts("road_left_open/preview");
    ASSERT_EQ(m.meet(), "");
    PageProbe chatOf[2];
    for (Client* c : {&m.a, &m.b}) ASSERT_EQ(openChatPage(m.desk, *c, chatOf[c == &m.a ? 0 : 1]), "");

    // Her Screenshot, a region about her bar's Chat button dragged and taken with a double click.
    const auto panel = [&] { return m.a.widgetRect("SnipWindow", 0).has_value(); };
    for (int attempt = 0; attempt < 3 && !panel(); ++attempt) {
        const unsigned long window = chatWindowOf(m.desk, m.a);
        m.desk.activate(window);
        m.a.clickElementIn(m.desk, chatOf[0], window, "#shot");
        waitUntil(panel, kStepMs / 4);
    }
    ASSERT_TRUE(panel()) << "Alice's Screenshot showed no panel";
    const std::optional<QRect> chatButton = m.a.widgetRect("BottomBar/toolButtonChat", kStepMs);
    ASSERT_TRUE(chatButton);
    QRect region(0, 0, 200, 120);
    region.moveCenter(chatButton->center());
    m.desk.drag({region.topLeft(), region.center(), region.bottomRight()});
    m.desk.doubleClick(region.center().x(), region.center().y());
    ASSERT_TRUE(waitUntil([&] { return !panel(); }, kStepMs)) << "Alice's screenshot panel stayed";
    ASSERT_TRUE(waitUntil([&] { return chatOf[1].read("window.chat.images.some(p => !p.mine)").toBool(); }, kStepMs))
        << "her picture did not reach Bob's chat: " << chatOf[1].read("JSON.stringify(window.chat.images)").toString().toStdString();

    const auto previewOpen = [&] { return m.b.widgetState("ImageView").value("visible").toBool(); };
    for (int attempt = 0; attempt < 3 && !previewOpen(); ++attempt) {
        m.b.clickElementIn(m.desk, chatOf[1], chatWindowOf(m.desk, m.b), "#messages .message:last-child img.picture");
        waitUntil(previewOpen, kStepMs / 4);
    }
    ASSERT_TRUE(previewOpen()) << "Bob's click on her picture opened no preview: " << compact(m.b.widgetState("ImageView"));
    m.shoot(artifacts, "bob-preview-open");
    // It stays on top and holds most of the screen the two share: put by, Alice's page and Bob's
    // invitation take their clicks.
    const unsigned long preview = m.b.widgetState("ImageView").value("window").toString().toULong();
    ASSERT_NE(preview, 0ul);
    const QRect screen = m.desk.screen();
    m.desk.moveTo(preview, screen.right() - 120, screen.bottom() - 80);
    const QRect at = m.desk.geometry(preview);
    ASSERT_GT(at.left(), screen.center().x()) << "his preview did not move: " << at.x() << "," << at.y() << " " << at.width()
                                             << "x" << at.height();

    Rooms rooms(m);
    const QString opened = rooms.open();
    ASSERT_TRUE(opened.isEmpty()) << opened.toStdString();
    EXPECT_TRUE(awaits(m, artifacts, "preview-gone", "Bob's preview gone with his move into his room",
                       [&] { return !previewOpen(); }, [&] { return compact(m.b.widgetState("ImageView")); }));
    m.shoot(artifacts, "bob-in-his-room");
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

// Bob opens the screenshot from his chat and leaves its panel over the screen; the meeting is ended
// for everyone. The panel goes with his end box, and in their next meeting his chat's
// screenshot opens again (and Escape cancels it).
TEST(LeftOpen, AScreenshotGoesWithTheEndAndOpensInTheNextMeeting)
{
    Pair m(zuv::test::ServiceInfo::shared(), "lp");
    Artifacts artifacts("road_left_open/screenshot");
    ASSERT_EQ(m.meet(), "");
    // The panel is found by its name: it stands outside the window manager's list.
    const auto panel = [&] { return m.b.widgetRect("SnipWindow", 0).has_value(); };
    const auto openSnip = [&](PageProbe& chat) -> QString {
        if (QString why = openChatPage(m.desk, m.b, chat); !why.isEmpty()) return why;
        for (int attempt = 0; attempt < 3 && !panel(); ++attempt) {
            const unsigned long window = chatWindowOf(m.desk, m.b);
            m.desk.activate(window);
            m.b.clickElementIn(m.desk, chat, window, "#shot");
            waitUntil(panel, kStepMs / 4);
        }
        return panel() ? QString() : QStringLiteral("Bob's Screenshot showed no panel");
    };
    {
        PageProbe chat;
        ASSERT_EQ(openSnip(chat), "");
        artifacts.save(m.desk.grab(m.desk.screen()), "bob-snip-open", "screen");
        // The panel covers the screen the two share, so no click reaches Alice's leave dialog: the
        // service closes the conference with the word her "End Meeting for All" has it send each link.
        dropLinks(m.service, m.number, "conference closed", 10013);
        ASSERT_TRUE(awaits(m, artifacts, "bob-told", "Bob's end box", [&] { return endBox(m).id != 0; },
                           [&] { return windowsOf(m, m.b); }));
        EXPECT_TRUE(waitUntil([&] { return m.room().isEmpty(); }, kStepMs)) << "the meeting still runs at the server";
        EXPECT_TRUE(awaits(m, artifacts, "snip-gone", "Bob's screenshot panel gone with his end box",
                           [&] { return !panel(); }, [&] { return compact(m.b.widgetState("SnipWindow")); }, 10000));
        ASSERT_EQ(bothHome(m), "");
    }
    ASSERT_EQ(m.meetSignedIn(), "");
    PageProbe chat;
    ASSERT_EQ(openSnip(chat), "") << "after the last meeting ended under his screenshot";
    artifacts.save(m.desk.grab(m.desk.screen()), "bob-snip-again", "screen");
    m.desk.key("Escape");
    EXPECT_TRUE(waitUntil([&] { return !panel(); }, kStepMs)) << "Escape left his screenshot panel up";
}

}  // namespace

int main(int argc, char** argv) { return zuv::road::runRoadTests(argc, argv); }
