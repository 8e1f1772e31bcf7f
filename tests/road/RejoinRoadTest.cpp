// What a person finds after his link dropped and the service, knowing him no more, took him in
// again as a new participant. Alice, hosting, has a web page open in both windows: after her
// rejoin her tool window is back, and she hosts again in both windows' lists. Bob, a student who raised his hand, finds no raised hand on his bar after
// his rejoin, and Alice's list of him says what the service holds. Bob, back from a breakout room
// his link dropped in, is in the main room in both windows; a box Alice's ask opened for him
// before the drop is gone, and her next ask works.
// Screenshots go to <build>/test-artifacts/road_rejoin/.

#include "RoadDriver.h"
#include "RoadMain.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>

#include <functional>

using namespace zuv::road;

namespace {

constexpr int kStepMs = 60000;

// A service of the road's own: the relogin it refuses is of this road's meeting alone.
struct OwnService {
    zuv::test::PrivateService own;
};

class RejoinRoad : public OwnService, public ::testing::Test {
protected:
    Pair pair{own.info(), "rejoin"};
    Artifacts artifacts{"road_rejoin/" +
                        QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name())};
    Desk& desk = pair.desk;

    // The user's link drops and the service refuses his relogin as of a client it does not know:
    // his client joins again, and the room holds a participant of his under a new id. "" once it does.
    // `whileAway`, given, runs once his link is reset and tells what failed ("" when done).
    QString dropAndRejoin(const QString& user, const std::function<QString()>& whileAway = {})
    {
        const QString before = pair.participant(user).value("id").toString();
        const QString sid = pair.linkOf(user);
        if (before.isEmpty() || sid.isEmpty()) return "no link of " + user + ": " + QString::fromStdString(own.controlGet("/conference/sessions"));
        own.controlPost("/conference/ack", R"({"event":"relogin","policy":{"kind":"errorObject","reason":"client does not exist",)"
                                           R"("code":200003},"times":1})");
        own.controlPost("/conference/fault", QStringLiteral(R"({"kind":"reset","sid":"%1"})").arg(sid).toStdString());
        if (whileAway)
            if (const QString failed = whileAway(); !failed.isEmpty()) return failed;
        const bool back = waitUntil([&] {
            const QString now = pair.participant(user).value("id").toString();
            return !now.isEmpty() && now != before && !pair.linkOf(user).isEmpty();
        }, kStepMs);
        return back ? QString() : user + " did not join again: " + QString::fromStdString(own.controlGet("/conference/rooms"));
    }
    // Whether the client's web engine has a loaded page whose address contains `urlPart`.
    bool hasPage(Client& c, const QString& urlPart)
    {
        PageProbe probe;
        return probe.attach(c.devtoolsPort(), urlPart) && probe.read("document.readyState", 3000).toString() == "complete";
    }
    // The person's meeting window at the top left, the other's aside, and the pointer over the class
    // area so that the bottom bar shows.
    void bringUp(Client& c)
    {
        Client& other = &c == &pair.a ? pair.b : pair.a;
        desk.moveTo(other.meetingWindow(desk), 1290, 360);
        const unsigned long w = c.meetingWindow(desk);
        desk.moveTo(w, 0, 0);
        settledRect(desk, c, "MeetingMainWindow", w, 5000);
        desk.activate(w);
        const QRect f = desk.geometry(w);
        for (int dx : {0, 9}) desk.pointerTo(f.x() + f.width() / 12 + dx, f.y() + f.height() * 3 / 5);
    }
    // Clicks `selector` of the page in its window until `done` holds, as a person clicks again.
    bool clickOnPageUntil(Client& who, const Desk::Window& window, PageProbe& page, const QString& selector,
                          const std::function<bool()>& done)
    {
        return who.clickElementInUntil(desk, page, window.id, selector, done, kStepMs / 3);
    }
    // Alice's breakout page from her bar's Breakout, read through `page` once it has read the
    // meeting; "" then, else what failed.
    QString openRooms(Desk::Window& window, PageProbe& page)
    {
        Client& a = pair.a;
        const auto shown = [&] { return (window = a.windowTitled(desk, "Breakout Room")).id != 0; };
        for (int attempt = 0; attempt < 3 && !shown(); ++attempt)
            if (a.clickWidget(desk, "BottomBar/toolButtonBreakout")) waitUntil(shown, kStepMs / 3);
        if (!shown()) return "Alice's Breakout showed no breakout page";
        if (!waitUntil([&] { return page.attached() || page.attach(a.devtoolsPort(), "/toolpages/breakout/"); }, kStepMs))
            return "no breakout page in Alice's breakout window";
        if (!waitUntil([&] { return page.read("!!(window.breakout && window.breakout.ready)").toBool(); }, kStepMs))
            return "the breakout page did not read the meeting";
        return QString();
    }
    // Alice lays the meeting out in one breakout room with Bob in it and opens it; Bob joins his
    // room. His link drops and the service, knowing him no more, takes him in again as a new
    // participant of the main room, the room running on or, as `roomsCloseWhileAway` says, closed by
    // Alice while he was away (then no breakout event comes after his rejoin). Both windows say where
    // the service has him: his bar leads out of no room and his title bar names the meeting, as hers
    // does, not the room; each window counts the other in its company; and what each writes in the
    // chat reaches the other.
    void rejoinFromARoom(bool roomsCloseWhileAway)
    {
        const QString met = pair.meet();
        ASSERT_TRUE(met.isEmpty()) << met.toStdString();
        Client& a = pair.a;
        Client& b = pair.b;
        const auto text = [](Client& c, const QString& selector) { return c.widgetState(selector).value("text").toString(); };
        const QString exit = QStringLiteral("BottomBar/pushButtonExit");
        const QString title = QStringLiteral("TitleBarView/toolButtonDetail");
        const auto company = [&](Client& c) { return text(c, "BottomBar/toolButtonMember"); };
        const auto groupOf = [&](const QString& pid) { return pair.room().value("inGroups").toObject().value(pid).toInt(-1); };
        const auto discussion = [&] { return pair.room().value("discussionStatus").toString(); };
        const QString subject = text(a, title);
        ASSERT_FALSE(subject.isEmpty()) << "Alice's title bar names no meeting";
        ASSERT_TRUE(waitUntil([&] { return text(b, title) == subject; }, kStepMs)) << text(b, title).toStdString();
        const QString first = pair.participant("ubob").value("id").toString();
        ASSERT_FALSE(first.isEmpty());

        Desk::Window rooms;
        PageProbe page;
        const QString opened = openRooms(rooms, page);
        ASSERT_TRUE(opened.isEmpty()) << opened.toStdString();
        const QString laidOut =
            QString("window.breakout.rooms.length === 1 && window.breakout.rooms[0].member.some(m => m.pid === '%1')").arg(first);
        ASSERT_TRUE(clickOnPageUntil(pair.a, rooms, page, "#create", [&] { return page.read(laidOut).toBool(); }))
            << "the rooms were not laid out: " << page.read("window.breakout.error").toString().toStdString();
        ASSERT_TRUE(clickOnPageUntil(pair.a, rooms, page, "#start", [&] { return discussion() == "started"; }))
            << "the rooms did not open: " << page.read("window.breakout.error").toString().toStdString();
        ASSERT_TRUE(waitUntil([&] { return b.windowTitled(desk, "Breakout Rooms").id != 0; }, kStepMs))
            << "Bob is not invited to his room";
        EXPECT_TRUE(b.answerBox(desk, "Breakout Rooms", "pushButtonConfirm"));  // its "Join"
        ASSERT_TRUE(waitUntil([&] { return groupOf(first) == 1; }, kStepMs)) << "Bob is not in his room at the service";
        ASSERT_TRUE(waitUntil([&] { return text(b, exit) == "Leave Breakout" && text(b, title) != subject; }, kStepMs))
            << "Bob's window does not show him in his room: " << text(b, exit).toStdString() << ", "
            << text(b, title).toStdString();
        for (Client* c : {&a, &b})
            EXPECT_TRUE(waitUntil([&] { return company(*c).endsWith("(1)"); }, kStepMs))
                << c->name().toStdString() << ": " << company(*c).toStdString();
        const QString roomTitle = text(b, title);
        pair.shoot(artifacts, "in-his-room");

        QString back;
        if (roomsCloseWhileAway) {
            // His client's tries to come back are refused (fewer than it makes before it gives up)
            // until Alice has closed the rooms from her page.
            own.controlPost("/conference/fault", R"({"kind":"refuseUpgrades","count":4})");
            back = dropAndRejoin("ubob", [&] {
                if (!waitUntil([&] { return pair.linkOf("ubob").isEmpty(); }, kStepMs)) return QString("his link did not go");
                // Her page opened afresh, as she would from her bar.
                PageProbe closing;
                if (const Desk::Window left = a.windowTitled(desk, "Breakout Room"); left.id) desk.close(left.id);
                if (!waitUntil([&] { return a.windowTitled(desk, "Breakout Room").id == 0; }, kStepMs))
                    return QString("Alice's breakout window stayed");
                const QString again = openRooms(rooms, closing);
                if (!again.isEmpty()) return again;
                if (!clickOnPageUntil(pair.a, rooms, closing, "#finish", [&] { return discussion() != "started"; }))
                    return "the rooms did not close: " + closing.read("window.breakout.error").toString();
                const bool away = pair.linkOf("ubob").isEmpty();
                own.controlPost("/conference/fault", R"({"kind":"refuseUpgrades","count":0})");
                return away ? QString() : QString("Bob came back before the rooms closed");
            });
        } else {
            back = dropAndRejoin("ubob");
        }
        ASSERT_TRUE(back.isEmpty()) << back.toStdString();
        const QString now = pair.participant("ubob").value("id").toString();
        ASSERT_EQ(groupOf(now), 0) << "the service does not have him in the main room: " << own.controlGet("/conference/rooms");
        EXPECT_EQ(discussion() == "started", !roomsCloseWhileAway) << own.controlGet("/conference/rooms");
        EXPECT_TRUE(waitUntil([&] { return text(b, exit) == "Exit" && b.widgets("ZUVLoadingWidget").isEmpty(); }, kStepMs))
            << "Bob's bar still leads out of a room: " << text(b, exit).toStdString();
        EXPECT_TRUE(waitUntil([&] { return text(b, title) == subject; }, kStepMs))
            << "Bob's title bar names " << text(b, title).toStdString() << " (his room: " << roomTitle.toStdString()
            << "), not the meeting " << subject.toStdString();
        EXPECT_EQ(text(a, title), subject);
        for (Client* c : {&a, &b})
            EXPECT_TRUE(waitUntil([&] { return company(*c).endsWith("(2)"); }, kStepMs))
                << c->name().toStdString() << "'s window does not count both in the main room: " << company(*c).toStdString();
        pair.shoot(artifacts, "rejoined");

        // Both in the main room, each one's chat message reaches the other.
        PageProbe chatOf[2];
        for (Client* c : {&a, &b}) {
            const QString shown = openChatPage(desk, *c, chatOf[c == &a ? 0 : 1]);
            ASSERT_TRUE(shown.isEmpty()) << shown.toStdString();
            // Side by side, where neither hides the other's input.
            desk.moveTo(chatWindowOf(desk, *c), c == &a ? 0 : 960, 500);
        }
        ASSERT_TRUE(sayInChat(desk, b, chatOf[1], [&] { return chatWindowOf(desk, b); }, "back from my room"))
            << "Bob could not write";
        EXPECT_TRUE(waitUntil([&] { return chatOf[0].read(chatShows("Bob", "back from my room", false)).toBool(); }, kStepMs))
            << "Alice's chat: " << chatOf[0].read("JSON.stringify(window.chat.shown)").toString().toStdString();
        ASSERT_TRUE(sayInChat(desk, a, chatOf[0], [&] { return chatWindowOf(desk, a); }, "welcome back"))
            << "Alice could not write";
        EXPECT_TRUE(waitUntil([&] { return chatOf[1].read(chatShows("Alice", "welcome back", false)).toBool(); }, kStepMs))
            << "Bob's chat: " << chatOf[1].read("JSON.stringify(window.chat.shown)").toString().toStdString();
    }
    // The person's participant list from the bar's Participants, opened when it is not; an empty
    // window when it did not open.
    Desk::Window listOf(Client& c)
    {
        Desk::Window list;
        const auto shown = [&] { return (list = c.windowTitled(desk, "Participants")).id != 0; };
        for (int attempt = 0; attempt < 3 && !shown(); ++attempt) {
            bringUp(c);
            if (c.clickWidget(desk, "BottomBar/toolButtonMember")) waitUntil(shown, kStepMs / 3);
        }
        return list;
    }
};

// Alice hosts a meeting and opens the web page from her tool box; it opens in Bob's window too. Her
// link drops and she joins again: the rejoin closed the dropped meeting's tool window, and the
// meeting's stored tools, fetched again, bring it back (a class's board asks for them anyway); Bob's
// stays open. Her new login takes her role back: both lists name her host, hers with its controls.
TEST_F(RejoinRoad, TheHostsToolWindowIsBackAfterHerRejoin)
{
    const QString met = pair.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    Client& a = pair.a;
    const QString page = "/toolpages/webpage/?tool=page";
    // A moment after the join the loading cover takes every press.
    ASSERT_TRUE(a.uncovered(pair.aliceWindow, kStepMs)) << "her window stays covered";
    for (int attempt = 0; attempt < 5 && !hasPage(a, page); ++attempt) {
        bringUp(a);
        if (!a.widgetRect("MoreToolPanel", 500)) a.clickWidget(desk, "BottomBar/toolButtonMore");
        if (!a.widgetRect("MoreToolPanel", 10000)) continue;
        a.clickWidget(desk, "MoreToolPanel/WebPage");
        waitUntil([&] { return hasPage(a, page); }, kStepMs / 3, 500);
    }
    // The tool window is made anew as its page first shows: the page loads once more.
    const bool opened = waitUntil([&] { return hasPage(a, page); }, kStepMs / 3, 500);
    if (!opened) pair.shoot(artifacts, "not-opened");
    ASSERT_TRUE(opened) << "the web page did not open in Alice's window";
    ASSERT_TRUE(waitUntil([&] { return hasPage(pair.b, page); }, kStepMs, 500)) << "it did not open in Bob's window";
    PageProbe before, his;
    ASSERT_TRUE(before.attach(a.devtoolsPort(), page));
    ASSERT_TRUE(his.attach(pair.b.devtoolsPort(), page));
    pair.shoot(artifacts, "opened");

    const QString back = dropAndRejoin("ualice");
    ASSERT_TRUE(back.isEmpty()) << back.toStdString();
    EXPECT_TRUE(waitUntil([&] { return before.read("1", 1000).toInt() != 1; }, kStepMs, 500))
        << "the dropped meeting's tool page stayed";
    EXPECT_TRUE(waitUntil([&] { return hasPage(a, page) && a.widgetRect("ToolWidget", 0).has_value(); }, kStepMs, 500))
        << "her tool window is not back after the rejoin";
    EXPECT_EQ(his.read("1", 3000).toInt(), 1) << "Bob's tool page went with her link";
    pair.shoot(artifacts, "rejoined");

    // She hosts again, the service handing her new login her role: her list names her host and
    // offers her the host's controls; Bob's names her host and offers him none.
    EXPECT_TRUE(waitUntil([&] { return pair.participant("ualice").value("role").toString() == "presenter"; }, kStepMs))
        << "she is no host at the service: " << own.controlGet("/conference/rooms");
    const QString hostName = QStringLiteral("RosterListView/teacherContainer/labelName");
    const QStringList hostControls = {"RosterListView/audioControlBtn", "RosterListView/lockControlBtn"};
    for (Client* c : {&a, &pair.b}) {
        const bool hers = c == &a;
        const Desk::Window list = listOf(*c);
        ASSERT_TRUE(list.id) << c->name().toStdString() << "'s participant list did not open";
        EXPECT_TRUE(waitUntil([&] { return c->widgetState(hostName).value("text").toString().startsWith("Alice"); }, kStepMs))
            << c->name().toStdString() << "'s list names as host: "
            << c->widgetState(hostName).value("text").toString().toStdString();
        for (const QString& control : hostControls)
            EXPECT_TRUE(waitUntil([&] { return c->widgetRect(control, 0).has_value() == hers; }, kStepMs / 6))
                << c->name().toStdString() << "'s list " << (hers ? "lacks " : "shows ") << control.toStdString();
        artifacts.save(desk.grab(list.frame), "list-after-rejoin", c->name());
        desk.close(list.id);
        EXPECT_TRUE(waitUntil([&] { return c->windowTitled(desk, "Participants").id == 0; }, kStepMs))
            << c->name().toStdString() << "'s list did not close";
    }
}

// Bob, a student, raises his hand from his hand bar; Alice is told. His link drops and he joins
// again as a new participant, whose hand the service holds down: his hand bar shows it down, and
// Alice's list of him offers no raised hand to answer.
TEST_F(RejoinRoad, NoRaisedHandIsLeftOnHisBarAfterARejoin)
{
    const QString met = pair.meet(true);
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    Client& a = pair.a;
    Client& b = pair.b;
    const QString hand = QStringLiteral("HandBar/toolButtonHand");
    const auto handAtService = [&] { return pair.participant("ubob").value("handL").toString(); };
    const auto barShowsUp = [&] {
        return b.widgetState(hand).value("properties").toObject().value("handup").toString() == "1";
    };
    const auto toldAlice = [&] { return a.windowTitled(desk, "Hand Raise Toast").id != 0; };
    ASSERT_TRUE(b.widgetRect(hand, kStepMs)) << "Bob's window shows no hand bar";
    for (int attempt = 0; attempt < 3 && !(toldAlice() && barShowsUp()); ++attempt) {
        if (handAtService() != "up") b.clickWidget(desk, hand);
        waitUntil([&] { return toldAlice() && barShowsUp(); }, kStepMs / 3);
    }
    ASSERT_EQ(handAtService(), "up");
    ASSERT_TRUE(toldAlice()) << "Alice's window shows no raised hand";
    ASSERT_TRUE(barShowsUp()) << "Bob's hand bar does not show his hand up";
    const Desk::Window list = pair.aliceList();
    ASSERT_TRUE(list.id) << "Alice's participant list did not open";
    // Her list offers the hand on his row to answer while it is up.
    const QString rowHand = QStringLiteral("RosterListView/@Bob/handupBtn");
    EXPECT_TRUE(waitUntil([&] { return a.widgetState(rowHand).value("enabled").toBool(); }, kStepMs))
        << "Alice's list shows no raised hand on his row";
    pair.shoot(artifacts, "raised");

    const QString back = dropAndRejoin("ubob");
    ASSERT_TRUE(back.isEmpty()) << back.toStdString();
    EXPECT_EQ(handAtService(), "down") << own.controlGet("/conference/rooms");
    // His bar is back for the rejoined class, his hand down on it.
    ASSERT_TRUE(waitUntil([&] { return b.widgetRect(hand, 0).has_value() && b.widgets("ZUVLoadingWidget").isEmpty(); },
                          kStepMs)) << "Bob's window shows no hand bar after the rejoin";
    EXPECT_FALSE(barShowsUp()) << "Bob's hand bar still shows his hand up";
    // Alice's list holds one row of him, with no raised hand, as the service has it.
    EXPECT_TRUE(waitUntil([&] {
        return a.widgets(rowHand).size() == 1 && !a.widgetState(rowHand).value("enabled").toBool();
    }, kStepMs)) << "Alice's list of him: " << QJsonDocument(a.widgets(rowHand)).toJson().toStdString();
    pair.shoot(artifacts, "rejoined");

    // Raised again, it is up at the service, on his bar and in her list.
    for (int attempt = 0; attempt < 3 && handAtService() != "up"; ++attempt) {
        b.clickWidget(desk, hand);
        waitUntil([&] { return handAtService() == "up"; }, kStepMs / 3);
    }
    EXPECT_EQ(handAtService(), "up") << "his hand bar does not raise his hand after the rejoin";
    EXPECT_TRUE(waitUntil(barShowsUp, kStepMs)) << "Bob's hand bar does not show his hand raised again";
    EXPECT_TRUE(waitUntil([&] { return a.widgetState(rowHand).value("enabled").toBool(); }, kStepMs))
        << "Alice's list shows no raised hand on his row";
}

// His room still running as he comes back, the service's breakout events tell his window again.
TEST_F(RejoinRoad, HisRejoinFromARoomPutsHimInTheMainRoomInBothWindows)
{
    rejoinFromARoom(false);
}

// The rooms closed while he was away: no breakout event tells his window anything after his rejoin.
TEST_F(RejoinRoad, HisRejoinFromARoomClosedWhileHeWasAwayPutsHimInTheMainRoomInBothWindows)
{
    rejoinFromARoom(true);
}

// Bob closes his microphone and Alice, hosting, asks him from her list to open it: his box asks
// him. His link drops before he answers and he joins again as a new participant: the box of the
// dropped session goes, its answer no longer his to give. Asked again, the new box opens his
// microphone.
TEST_F(RejoinRoad, TheHostsRequestBoxOfTheDroppedSessionGoesWithHisRejoin)
{
    const QString met = pair.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    Client& a = pair.a;
    Client& b = pair.b;
    const auto micClosed = [&] {
        return b.widgetState("BottomBar/toolButtonAudio").value("properties").toObject().value("mute").toVariant().toString() ==
               "true";
    };
    const auto closeMic = [&] {
        for (int attempt = 0; attempt < 3 && !micClosed(); ++attempt)
            if (pair.pressBarButton(b, "toolButtonAudio")) waitUntil(micClosed, kStepMs / 3);
        return micClosed();
    };
    const QString turnOn = QStringLiteral("CustomMessageDialog/@Turn on microphone");
    const auto asked = [&] { return !b.widgets(turnOn).isEmpty(); };
    Desk::Window list;
    // Alice's click on his row's microphone, again while no box asks him (her row may still show
    // it open for a moment, and a click then closes it anew).
    const auto ask = [&] {
        for (int attempt = 0; attempt < 4 && !asked(); ++attempt) {
            if (!a.windowTitled(desk, "Participants").id) list = pair.aliceList();
            if (a.clickWidget(desk, "RosterListView/@Bob/microphoneBtn", kStepMs / 4)) waitUntil(asked, kStepMs / 4);
        }
        return asked();
    };
    ASSERT_TRUE(waitUntil([&] { return !micClosed(); }, kStepMs)) << "Bob's microphone stays closed after his join";
    ASSERT_TRUE(closeMic()) << "Bob's microphone did not close";
    ASSERT_TRUE(ask()) << "Bob's window does not ask him to open his microphone";
    pair.shoot(artifacts, "asked");

    const QString back = dropAndRejoin("ubob");
    ASSERT_TRUE(back.isEmpty()) << back.toStdString();
    ASSERT_TRUE(waitUntil([&] { return b.widgets("ZUVLoadingWidget").isEmpty() && b.widgetRect("BottomBar/toolButtonAudio", 0); },
                          kStepMs)) << "Bob's window did not come back";
    EXPECT_TRUE(waitUntil([&] { return !asked(); }, kStepMs))
        << "the box of the dropped session still asks him: " << QJsonDocument(b.widgets(turnOn)).toJson().toStdString();
    pair.shoot(artifacts, "rejoined");

    // A new ask, answered, opens his microphone.
    ASSERT_TRUE(closeMic()) << "Bob's microphone is open after his rejoin and does not close";
    ASSERT_TRUE(ask()) << "Alice's new ask does not reach Bob's window";
    EXPECT_TRUE(b.answerBox(desk, "hint", "btnConfirm"));  // its "Turn on microphone"
    EXPECT_TRUE(waitUntil([&] { return !micClosed(); }, kStepMs)) << "the new box's answer did not open his microphone";
}

}  // namespace
