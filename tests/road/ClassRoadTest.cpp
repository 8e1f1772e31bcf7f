// An online class: Alice starts a class, Bob joins as a student. Both windows show the class
// layout; Bob raises his hand and Alice lowers it; Alice brings Bob on stage and his camera reaches
// her; he opens his microphone, she mutes everyone and his microphone closes; she opens breakout
// rooms, Bob is invited, joins his room and is back when she closes them; she ends the class and
// Bob is told. The same breakout rooms in a meeting. Each step is read in the windows and off the
// conference server's own account. Screenshots go to <build>/test-artifacts/road_online_class/.

#include "RoadDriver.h"
#include "RoadRecording.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRectF>
#include <QRegularExpression>
#include <QStringList>
#include <QTcpSocket>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <utility>
#include <vector>

using namespace zuv::road;

namespace {

constexpr int kStepMs = 60000;

class OnlineClass : public ::testing::Test {
protected:
    const zuv::test::ServiceInfo& service = zuv::test::ServiceInfo::shared();
    Artifacts artifacts{QStringLiteral("road_online_class/%1")
                            .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()))};
    Pair pair{service, "c", kToneAlice, kToneBob};
    Desk& desk = pair.desk;
    Client& a = pair.a;
    Client& b = pair.b;

    void shoot(const QString& step) { pair.shoot(artifacts, step); }
    QJsonObject room() const { return pair.room(); }
    QJsonObject participant(const QString& user) const { return pair.participant(user); }
    // The conference server's account of what it receives on the publish session of `user`.
    QJsonObject receivedFrom(const QString& user) const { return pair.receivedFrom(user); }
    // The second tile of the video row above the whiteboard (the student's).
    QImage studentTile(unsigned long window)
    {
        desk.activate(window);
        const QRect f = desk.geometry(window);
        return desk.grab(QRect(f.x() + f.width() / 2 + 10, f.y() + 35, 130, 52));
    }

    QString windows(Client& c)
    {
        QStringList out;
        for (const Desk::Window& w : desk.windowsOf(c.pid()))
            out << QStringLiteral("%1 %2,%3 %4x%5").arg(w.title).arg(w.frame.x()).arg(w.frame.y()).arg(w.frame.width()).arg(w.frame.height());
        return out.join("; ");
    }
    Desk::Window windowTitled(Client& c, const QString& title) { return c.windowTitled(desk, title); }
    // Alice double-clicks what `selector` finds in her window (a tile of her strip, a camera
    // window's video) until `done` holds, as a person clicks again.
    void doubleClickUntil(const QString& selector, const std::function<bool()>& done)
    {
        for (int attempt = 0; attempt < 3 && !done(); ++attempt) {
            const std::optional<QRect> place = settledRect(desk, a, selector, pair.aliceWindow, kStepMs);
            ASSERT_TRUE(place) << "Alice's window shows no " << selector.toStdString();
            desk.activate(pair.aliceWindow);
            desk.doubleClick(place->center().x(), place->center().y());
            waitUntil(done, kStepMs / 3);
        }
    }
    static bool shows(Client& who, const QString& selector) { return who.widgetRect(selector, 0).has_value(); }
    // The tiles of a person in the strip and in a camera window.
    static QString stripTile(const QString& name) { return "VideoDockArea/VideoContainer@" + name; }
    static QString cameraWindowOf(const QString& name) { return "ToolWidget/VideoContainer@" + name; }
    // In a class with Bob on stage, Alice's double click puts his video into a camera window, shown
    // with it on both screens.
    void bobInACameraWindow()
    {
        const QString met = pair.meet(true);
        ASSERT_TRUE(met.isEmpty()) << met.toStdString();
        const QString staged = pair.bringBobOnStage(artifacts);
        ASSERT_TRUE(staged.isEmpty()) << staged.toStdString();
        const QString held = cameraWindowOf(pair.bobName);
        doubleClickUntil(stripTile(pair.bobName), [&] { return shows(a, held); });
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(shows(a, held)) << "Alice's double click put Bob's video in no camera window: " << windows(a).toStdString();
        ASSERT_TRUE(waitUntil([&] { return shows(b, held); }, kStepMs))
            << "Bob's window shows no camera window with his video: " << windows(b).toStdString();
    }
    // Alice ends the class: her bar's Exit, then "End class" in the question.
    void endTheClass()
    {
        for (int attempt = 0; attempt < 3 && !windowTitled(a, "Exit class").id; ++attempt) {
            if (a.clickWidget(desk, "BottomBar/pushButtonExit")) waitUntil([&] { return windowTitled(a, "Exit class").id != 0; }, kStepMs / 3);
        }
        const Desk::Window exitClass = windowTitled(a, "Exit class");
        ASSERT_TRUE(exitClass.id) << "Alice's Exit asked nothing: " << windows(a).toStdString();
        artifacts.save(desk.grab(exitClass.frame), "end-class-question", "ca");
        for (int attempt = 0; attempt < 3 && windowTitled(a, "Exit class").id; ++attempt) {
            if (a.clickWidget(desk, "btnFinishMeeting")) waitUntil([&] { return !windowTitled(a, "Exit class").id; }, kStepMs / 3);
        }
    }
    // A toast on the window's screen says that somebody left the meeting.
    bool toldSomeoneLeft(Client& c)
    {
        for (const QJsonValue& v : c.widgets("CommonToastWidget/labelText"))
            if (v.toObject().value("visible").toBool() && v.toObject().value("text").toString().contains("leave the meeting"))
                return true;
        return false;
    }
    QString memberCount(Client& c) { return c.widgetState("BottomBar/toolButtonMember").value("text").toString(); }

    // The class layout: right of the whiteboard the side bar's drawing tools, found by their names.
    int sideButtons(Client& who)
    {
        int shown = 0;
        for (const char* name : {"toolButtonMouse", "toolButtonSelection", "toolButtonPen", "toolButtonText", "toolButtonEraser"})
            shown += !who.widgets(QStringLiteral("SideBar/") + name).isEmpty();
        return shown;
    }
    // The classroom bottom bar: its Roster, Record and More show, found by their names.
    bool classroomBottomBar(Client& who)
    {
        for (const char* name : {"toolButtonMember", "toolButtonRecord", "toolButtonMore"})
            if (!who.widgetRect(QStringLiteral("BottomBar/") + name, 1000)) return false;
        return who.widgetState("BottomBar/toolButtonMember").value("text").toString().startsWith("Roster(");
    }
    // The breakout page of `who`'s bar's Breakout, its window in `window`, read through `page`
    // once it has read the meeting.
    void openRoomsPage(Client& who, Desk::Window& window, PageProbe& page)
    {
        auto shown = [&] { return (window = windowTitled(who, "Breakout Room")).id != 0; };
        for (int attempt = 0; attempt < 3 && !shown(); ++attempt) {
            if (who.clickWidget(desk, "BottomBar/toolButtonBreakout")) waitUntil(shown, kStepMs / 3);
        }
        ASSERT_TRUE(shown()) << who.name().toStdString() << "'s Breakout showed no breakout page: " << windows(who).toStdString();
        ASSERT_TRUE(waitUntil([&] { return page.attached() || page.attach(who.devtoolsPort(), "/toolpages/breakout/"); }, kStepMs))
            << "no breakout page in " << who.name().toStdString() << "'s breakout window";
        ASSERT_TRUE(waitUntil([&] { return page.read("!!(window.breakout && window.breakout.ready)").toBool(); }, kStepMs))
            << "the breakout page did not read the meeting";
    }
    // Clicks the page's `selector` in its window until `done` holds, as a person clicks again.
    bool clickOnPageUntil(Client& who, const Desk::Window& window, PageProbe& page, const QString& selector,
                          const std::function<bool()>& done)
    {
        return who.clickElementInUntil(desk, page, window.id, selector, done, kStepMs / 3);
    }
    // How often the client's engine read the room again (its log says each).
    static int roomReadAgain(Client& c)
    {
        int times = 0;
        QDirIterator logs(c.homeDir() + "/.local/share/ZUVMeeting/log/webrtc", {"webrtc.log"}, QDir::Files,
                          QDirIterator::Subdirectories);
        while (logs.hasNext()) {
            QFile log(logs.next());
            if (log.open(QIODevice::ReadOnly)) times += int(log.readAll().count("syncConferenceInfo succeeded"));
        }
        return times;
    }
    // Alice mutes everyone from her participant list: its "Mute Everyone", then "Mute all" in the
    // question (its "Allow users to open the microphone themselves" as `selfUnmute` says), until the
    // server's room is muted. Each move waits on its answer (the list drawn with its mute-all, the
    // question shown, the server's record); a click goes again only while its answer has not come.
    // `list` is her list's window, opened again when it went.
    void muteEveryone(Desk::Window& list, const QString& shot, bool selfUnmute = true)
    {
        const QString allowBox = QStringLiteral("CustomMessageDialog/checkBox");
        const auto allMuted = [&] { return room().value("audioMuted").toBool(); };
        const QString muteAllButton = QStringLiteral("RosterListView/audioControlBtn");
        bool questionSaved = false;
        int muteAllClicks = 0, questionAnswers = 0;
        for (const auto end = Clock::now() + std::chrono::milliseconds(kStepMs * 2); !allMuted() && Clock::now() < end;) {
            if (const Desk::Window ask = windowTitled(a, "Mute all"); ask.id) {
                if (!std::exchange(questionSaved, true)) artifacts.save(desk.grab(ask.frame), "mute-all-question", shot);
                if (a.widgetState(allowBox).value("checked").toBool() != selfUnmute) {
                    a.clickWidget(desk, allowBox);
                    waitUntil([&] { return a.widgetState(allowBox).value("checked").toBool() == selfUnmute; }, 5000);
                    continue;
                }
                ++questionAnswers;
                a.answerBox(desk, "Mute all", "btnConfirm");  // its "Mute all"
                waitUntil(allMuted, kStepMs / 2);
            } else if (a.widgetRect(muteAllButton, 0)) {
                ++muteAllClicks;
                a.clickWidget(desk, muteAllButton, 0);
                waitUntil([&] { return allMuted() || windowTitled(a, "Mute all").id != 0; }, kStepMs / 3);
            } else if (!windowTitled(a, "Participants").id) {
                list = pair.aliceList();
            } else {
                waitUntil([&] { return a.widgetRect(muteAllButton, 0).has_value(); }, 1000);  // the list still drawing
            }
        }
        std::cout << "mute-all clicks " << muteAllClicks << ", questions answered " << questionAnswers << std::endl;
    }
    // Breakout rooms opened from Alice's breakout page with Bob joining his and coming back, each
    // step seen at the server, on her page and on his bar. Untimed, Alice closes the rooms from her
    // page and Bob goes back with his box's "Go to main". Timed (a limit of a minute, a return
    // countdown of a few seconds): Alice is told when the time is up and finishes the rooms from that
    // box, and Bob's box counts down and takes him back by itself. Host invited: from his room Bob
    // calls Alice in before she closes them (`hostComesIn`); in two rooms, also once more after she
    // moved him to the second. Host away: in two rooms Bob calls her, she moves him to the second and
    // answers his call in the first, so his way back to the main room meets no host; she puts him in
    // the second again and it ends there. Called, then moved: in two rooms Bob calls her from the
    // first and she moves him straight to the second, where his call is gone; she closes the rooms.
    // Left open: it ends with Bob in his room.
    enum class Rooms { Untimed, Timed, HostInvited, HostCalledFromTwoRooms, HostAway, CalledThenMoved, LeftOpen };
    void breakOutAndBack(Rooms kind = Rooms::Untimed)
    {
        const bool timed = kind == Rooms::Timed;
        const bool twoRooms =
            kind == Rooms::HostCalledFromTwoRooms || kind == Rooms::HostAway || kind == Rooms::CalledThenMoved;
        // Alice opens breakout rooms: her bar's Breakout shows her breakout page, where she lays the
        // meeting out in one room ("Create rooms", Bob in it) and opens it ("Open rooms").
        Desk::Window rooms;
        auto roomsShown = [&] { return (rooms = windowTitled(a, "Breakout Room")).id != 0; };
        PageProbe roomsPage;
        openRoomsPage(a, rooms, roomsPage);
        if (HasFatalFailure()) return;
        const auto pageSays = [&](const QString& expression) { return roomsPage.read(expression).toBool(); };
        const auto clickPageUntil = [&](const QString& selector, const std::function<bool()>& done) {
            return clickOnPageUntil(a, rooms, roomsPage, selector, done);
        };
        const QString pageError = "window.breakout.error";
        const QString bobPid = participant("ubob").value("id").toString();
        ASSERT_FALSE(bobPid.isEmpty());
        const QString bobInRoom =
            QString("window.breakout.rooms.length === %2 && window.breakout.rooms[0].member.some(m => m.pid === '%1')")
                .arg(bobPid)
                .arg(twoRooms ? 2 : 1);
        // A field of her page typed in as a person does: clicked, what is there selected and replaced.
        const auto typeOnPage = [&](const QString& id, const QString& text) {
            const QString field = QString("document.getElementById('%1')").arg(id);
            if (!clickPageUntil("#" + id, [&] { return roomsPage.takesKeys(field, 0); })) return false;
            desk.key("a", true);
            desk.type(text);
            return waitUntil([&] { return pageSays(field + ".value === '" + text + "'"); }, 5000);
        };
        if (twoRooms) {
            ASSERT_TRUE(typeOnPage("count", "2")) << "the number of rooms could not be typed";
        }
        if (timed) {
            ASSERT_TRUE(typeOnPage("auto-end", "1")) << "the time limit could not be typed";
            ASSERT_TRUE(typeOnPage("auto-go-main", QString::number(kReturnSeconds))) << "the return time could not be typed";
        }
        ASSERT_TRUE(clickPageUntil("#create", [&] { return pageSays(bobInRoom); }))
            << "the rooms were not laid out: " << roomsPage.read(pageError).toString().toStdString();
        artifacts.save(desk.grab(rooms.frame), "breakout-rooms-laid-out", "ca");
        // Bob's Exit as it reads in the main room.
        const auto bobExit = [&] { return b.widgetState("BottomBar/pushButtonExit").value("text").toString(); };
        EXPECT_EQ(bobExit(), "Exit");
        const auto discussion = [&] { return room().value("discussionStatus").toString(); };
        ASSERT_TRUE(clickPageUntil("#start", [&] { return discussion() == "started"; }))
            << "the rooms did not open: " << roomsPage.read(pageError).toString().toStdString();
        EXPECT_TRUE(waitUntil([&] { return pageSays("document.getElementById('status').textContent === 'Open'"); }, kStepMs))
            << "Alice's page does not show the rooms open";
        artifacts.save(desk.grab(rooms.frame), "breakout-rooms-open", "ca");

        // Bob is invited to his room ("Join discussion") and joins it: the server has him in it, and
        // his bar's Exit turns into the room's "Leave Breakout".
        Desk::Window invitation;
        ASSERT_TRUE(waitUntil([&] { return (invitation = windowTitled(b, "Breakout Rooms")).id != 0; }, kStepMs))
            << "Bob is not invited to his room: " << windows(b).toStdString();
        artifacts.save(desk.grab(invitation.frame), "breakout-invitation", "cb");
        EXPECT_TRUE(b.answerBox(desk, "Breakout Rooms", "pushButtonConfirm"));  // its "Join"
        const auto bobsRoom = [&] { return room().value("inGroups").toObject().value(bobPid).toInt(-1); };
        EXPECT_TRUE(waitUntil([&] { return bobsRoom() == 1; }, kStepMs)) << "Bob is not in his room at the server";
        EXPECT_TRUE(waitUntil([&] { return bobExit() == "Leave Breakout"; }, kStepMs))
            << "Bob's bar does not show him in a room: " << bobExit().toStdString();
        shoot("bob-in-his-room");
        // The move is no leave: once each window has counted the other gone from its room, neither
        // says the other left the meeting.
        for (Client* c : {&a, &b}) {
            EXPECT_TRUE(waitUntil([&] { return memberCount(*c).endsWith("(1)"); }, kStepMs)) << memberCount(*c).toStdString();
            EXPECT_FALSE(toldSomeoneLeft(*c)) << (c == &a ? "Alice" : "Bob") << "'s window says someone left who moved";
        }
        if (kind == Rooms::LeftOpen) return;
        if (kind == Rooms::HostInvited || kind == Rooms::HostCalledFromTwoRooms) {
            // She moves her page below her window, where it does not hide her bar's tip.
            const int below = std::min(desk.geometry(a.meetingWindow(desk)).bottom() + 1, desk.screen().height() - 320);
            desk.moveTo(rooms.id, 0, below);
            ASSERT_TRUE(waitUntil([&] { return roomsShown() && rooms.frame.top() >= below - 40; }, kStepMs))
                << "Alice's page did not move: " << windows(a).toStdString();
            hostComesIn(bobsRoom, rooms, roomsPage, clickPageUntil, twoRooms);
            if (HasFatalFailure()) return;
        }
        if (kind == Rooms::HostAway) {
            hostAwayAsHeLeaves(bobsRoom, rooms, roomsPage);
            return;
        }
        if (kind == Rooms::CalledThenMoved) {
            bobCallsTheHost();
            if (HasFatalFailure()) return;
            aliceMovesBobToRoom2(bobsRoom, rooms, roomsPage);
            if (HasFatalFailure()) return;
            EXPECT_TRUE(waitUntil([&] { return bobsInviteReads(false); }, kStepMs))
                << "Bob's Invite Host in Room 2 still calls from Room 1: "
                << QJsonDocument(b.widgetState(kInviteHost)).toJson().toStdString();
            shoot("bob-moved-on-from-his-call");
        }

        if (timed) {
            // She puts her page away meanwhile (it would stand in front of the box).
            desk.close(rooms.id);
            ASSERT_TRUE(waitUntil([&] { return !roomsShown(); }, kStepMs)) << "Alice's breakout window stayed";
            finishWhenTimeIsUp(bobExit);
            if (HasFatalFailure()) return;
        } else {
            // Alice closes the rooms ("Close rooms").
            ASSERT_TRUE(clickPageUntil("#finish", [&] { return discussion() != "started"; }))
                << "the rooms did not close: " << roomsPage.read(pageError).toString().toStdString();
        }
        // Bob is told the discussion is over and is counted back to the main room.
        ASSERT_TRUE(waitUntil([&] { return windowTitled(b, "Breakout Rooms").id != 0; }, kStepMs))
            << "Bob is not told the rooms closed: " << windows(b).toStdString();
        EXPECT_EQ(b.widgetState("BreakoutMessageBoxDlg/labelTitle").value("text").toString(), "The group discussion is over");
        EXPECT_FALSE(b.widgetState("BreakoutMessageBoxDlg/pushButtonCancel").value("visible").toBool());
        const int firstCount = countdown(b);
        EXPECT_GT(firstCount, 0) << b.widgetState("BreakoutMessageBoxDlg/labelText").value("text").toString().toStdString();
        artifacts.save(desk.grab(windowTitled(b, "Breakout Rooms").frame), "bob-told-rooms-closed", "cb");
        if (timed) {
            // Nobody answers: the box counts down and goes by itself.
            EXPECT_TRUE(waitUntil([&] { const int n = countdown(b); return n > 0 && n < firstCount; }, kStepMs))
                << "Bob's box does not count down";
            EXPECT_TRUE(waitUntil([&] { return windowTitled(b, "Breakout Rooms").id == 0; }, (kReturnSeconds + 10) * 1000))
                << "Bob's box did not take him back by itself";
        } else {
            EXPECT_TRUE(b.answerBox(desk, "Breakout Rooms", "pushButtonConfirm"));  // its "Go to main"
        }
        // Bob is back in the main room at the server and in his window, and her page (untimed) says the
        // rooms are closed.
        EXPECT_TRUE(waitUntil([&] { return discussion() == "finished"; }, kStepMs)) << "the rooms did not finish";
        EXPECT_TRUE(waitUntil([&] { return bobsRoom() == 0; }, kStepMs)) << "Bob is not back in the main room at the server";
        EXPECT_TRUE(waitUntil([&] { return bobExit() == "Exit"; }, kStepMs))
            << "Bob's bar still shows him in a room: " << bobExit().toStdString();
        shoot("bob-back-in-main-room");
        if (timed) return;
        EXPECT_TRUE(waitUntil([&] { return pageSays("document.getElementById('status').textContent === 'Closed'"); }, kStepMs))
            << "Alice's page does not show the rooms closed";
        EXPECT_TRUE(waitUntil([&] { return pageSays("document.querySelectorAll('#invites .invite').length === 0"); }, kStepMs))
            << "a call into the closed rooms stayed on Alice's page";
        desk.close(rooms.id);
        EXPECT_TRUE(waitUntil([&] { return !roomsShown(); }, kStepMs)) << "Alice's breakout window stayed";
    }

    static constexpr const char* kInviteHost = "BottomBar/toolButtonBOInviteHost";
    static constexpr const char* kInvitedTipJoin = "BreakoutInvitedTip/pushButtonJoin";
    // Whether Bob's Invite Host, in his room, is his to press and reads as calling the host
    // (`calling`: "Disinvitation") or not ("Invite Host").
    bool bobsInviteReads(bool calling)
    {
        const QJsonObject w = b.widgetState(kInviteHost);
        return w.value("visible").toBool() && w.value("enabled").toBool() &&
               w.value("text").toString() == (calling ? "Disinvitation" : "Invite Host") &&
               w.value("properties").toObject().value("invite").toBool() == calling;
    }
    // Alice's balloon's Join, until the server has her in Room 1.
    void aliceJoinsRoom1FromHerBalloon()
    {
        const QString alicePid = participant("ualice").value("id").toString();
        const auto alicesRoom = [&] { return room().value("inGroups").toObject().value(alicePid).toInt(-1); };
        for (int attempt = 0; attempt < 3 && alicesRoom() != 1 && a.widgetRect(kInvitedTipJoin, 0); ++attempt) {
            if (a.clickWidget(desk, kInvitedTipJoin)) waitUntil([&] { return alicesRoom() == 1; }, kStepMs / 3);
        }
        ASSERT_TRUE(waitUntil([&] { return alicesRoom() == 1; }, kStepMs))
            << "Alice is not in Room 1 at the server: " << alicesRoom() << " " << groupCommands();
    }
    // Bob's Exit's "Back to main session", until the server has him in the main room.
    void bobGoesBackToMain(const std::function<int()>& bobsRoom)
    {
        const QString back = QStringLiteral("ExitOptionDlg/pushButtonBackMainSession");
        for (int attempt = 0; attempt < 3 && bobsRoom() != 0; ++attempt) {
            if (!b.widgetRect(back, 0) && b.clickWidget(desk, "BottomBar/pushButtonExit")) b.widgetRect(back, kStepMs / 6);
            if (b.clickWidget(desk, back)) waitUntil([&] { return bobsRoom() == 0; }, kStepMs / 6);
        }
        ASSERT_TRUE(waitUntil([&] { return bobsRoom() == 0; }, kStepMs)) << "Bob is not back in the main room";
    }
    // Alice picks Room 2, the last, in Bob's row of her page, until the server has him there. A row
    // that reads Room 2 already (a page that did not hear of his way back from there) takes the main
    // room first, so that Room 2 is a change of its own.
    void aliceMovesBobToRoom2(const std::function<int()>& bobsRoom, const Desk::Window& rooms, PageProbe& roomsPage)
    {
        const QString pick = QString("select.room[data-pid=\"%1\"]").arg(participant("ubob").value("id").toString());
        const QString picked = QString("document.querySelector('%1')").arg(pick);
        ASSERT_TRUE(waitUntil([&] { return roomsPage.read(picked + " !== null").toBool(); }, kStepMs))
            << "Bob is not on Alice's page";
        for (int attempt = 0; attempt < 4 && bobsRoom() != 2; ++attempt) {
            desk.activate(rooms.id);
            // The click opens the list of rooms, which then has the keys.
            if (!a.clickElementIn(desk, roomsPage, rooms.id, pick) ||
                !waitUntil([&] { return roomsPage.read("document.activeElement === " + picked).toBool(); }, 5000)) {
                desk.key("Escape");
                continue;
            }
            const bool readsRoom2 = roomsPage.read(picked + ".value === '2'").toBool();
            desk.key(readsRoom2 ? "Home" : "End");
            desk.key("Return");
            if (readsRoom2)
                waitUntil([&] { return roomsPage.read(picked + ".value === '0'").toBool(); }, 5000);
            else
                waitUntil([&] { return bobsRoom() == 2; }, kStepMs / 6);
        }
        ASSERT_TRUE(waitUntil([&] { return bobsRoom() == 2; }, kStepMs))
            << "Alice could not move Bob to Room 2: " << roomsPage.read("window.breakout.error").toString().toStdString();
    }
    // Bob, in Room 1, calls the host; she moves him to Room 2, where he calls her (his button reads
    // so); her balloon's Join takes her to Room 1. Bob goes back to the main room, where no host is,
    // and she moves him to Room 2 again: his Invite Host reads as not calling, her bar shows no
    // invitation, and his press calls her.
    void hostAwayAsHeLeaves(const std::function<int()>& bobsRoom, const Desk::Window& rooms, PageProbe& roomsPage)
    {
        bobCallsTheHost();
        if (HasFatalFailure()) return;
        aliceMovesBobToRoom2(bobsRoom, rooms, roomsPage);
        if (HasFatalFailure()) return;
        for (int attempt = 0; attempt < 3 && !bobsInviteReads(true); ++attempt)
            if (b.clickWidget(desk, kInviteHost)) waitUntil([&] { return bobsInviteReads(true); }, kStepMs / 3);
        ASSERT_TRUE(bobsInviteReads(true)) << "Bob could not call from Room 2: "
                                           << QJsonDocument(b.widgetState(kInviteHost)).toJson().toStdString();
        aliceJoinsRoom1FromHerBalloon();
        if (HasFatalFailure()) return;
        bobGoesBackToMain(bobsRoom);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(waitUntil([&] { return b.widgetState("BottomBar/pushButtonExit").value("text").toString() == "Exit"; }, kStepMs));
        shoot("bob-back-alice-in-room-1");
        aliceMovesBobToRoom2(bobsRoom, rooms, roomsPage);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(waitUntil([&] { return bobsInviteReads(false); }, kStepMs))
            << "Bob's Invite Host in his next room still calls from the last: "
            << QJsonDocument(b.widgetState(kInviteHost)).toJson().toStdString();
        EXPECT_TRUE(a.widgets(kInvitedTipJoin).isEmpty()) << "Alice's bar shows an invitation";
        shoot("bob-in-room-2-again");
        for (int attempt = 0; attempt < 3 && !a.widgetRect(kInvitedTipJoin, 0); ++attempt) {
            if (b.clickWidget(desk, kInviteHost)) a.widgetRect(kInvitedTipJoin, kStepMs / 3);
        }
        EXPECT_TRUE(a.widgetRect(kInvitedTipJoin, 0)) << "Bob's press in his next room did not call Alice: " << groupCommands();
        EXPECT_TRUE(bobsInviteReads(true)) << QJsonDocument(b.widgetState(kInviteHost)).toJson().toStdString();
    }
    // Bob, in Room 1, presses Invite Host: his button reads as calling, and Alice's bar shows the tip
    // naming his room.
    void bobCallsTheHost()
    {
        ASSERT_TRUE(waitUntil([&] { return bobsInviteReads(false); }, kStepMs))
            << "Bob's Invite Host is not open in his room: " << QJsonDocument(b.widgetState(kInviteHost)).toJson().toStdString();
        for (int attempt = 0; attempt < 3 && !a.widgetRect(kInvitedTipJoin, 0); ++attempt) {
            if (b.clickWidget(desk, kInviteHost)) a.widgetRect(kInvitedTipJoin, kStepMs / 3);
        }
        ASSERT_TRUE(a.widgetRect(kInvitedTipJoin, 0)) << "no invitation tip on Alice's bar: " << groupCommands();
        EXPECT_TRUE(bobsInviteReads(true)) << QJsonDocument(b.widgetState(kInviteHost)).toJson().toStdString();
        EXPECT_EQ(a.widgetState("BreakoutInvitedTip/label").value("text").toString(), "Room 1 is inviting you to join");
        shoot("alice-called");
    }

    // The breakout commands the conference server received, one a line.
    std::string groupCommands() const
    {
        std::string out;
        const QByteArray events = QByteArray::fromStdString(service.controlGet("/conference/events"));
        for (const auto v : QJsonDocument::fromJson(events).array())
            if (v.toObject().value("event").toString().contains("Group"))
                out += QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact).toStdString() + "\n";
        return out;
    }
    // Bob, in his room, sees only himself; his bar's "Invite Host" calls Alice, whose bar shows the
    // invitation tip, above her breakout page when she raises it, and whose page lists his call once,
    // however often he asks; her "Join" takes her into his room, where both windows show her; her Exit's
    // "Back to main session" takes her back, and his call for the host is open again; her page's line
    // goes with each of her joins. Called again, she goes to him from her page's line. In two rooms
    // (`moved`) he calls, she moves him to the second from her page, and he calls from there: her balloon
    // names the room its Join takes her to. He calls once more before the rooms close.
    void hostComesIn(const std::function<int()>& bobsRoom, const Desk::Window& rooms, PageProbe& roomsPage,
                     const std::function<bool(const QString&, const std::function<bool()>&)>& clickPageUntil,
                     bool moved)
    {
        const QString invite = QStringLiteral("BottomBar/toolButtonBOInviteHost");
        const auto bobMembers = [&] { return b.widgetState("BottomBar/toolButtonMember").value("text").toString(); };
        const auto canInvite = [&] {
            const QJsonObject w = b.widgetState(invite);
            return w.value("visible").toBool() && w.value("enabled").toBool() && w.value("text").toString() == "Invite Host";
        };
        ASSERT_TRUE(waitUntil(canInvite, kStepMs)) << "Bob's Invite Host is not open in his room: "
                                                   << QJsonDocument(b.widgetState(invite)).toJson().toStdString();
        EXPECT_TRUE(waitUntil([&] { return bobMembers() == "Participants(1)"; }, kStepMs))
            << "Bob's room shows others: " << bobMembers().toStdString();
        EXPECT_TRUE(b.widgets("VideoContainer@Alice").isEmpty()) << "Alice's tile is in Bob's room";

        const QString join = QStringLiteral("BreakoutInvitedTip/pushButtonJoin");
        for (int attempt = 0; attempt < 3 && !a.widgetRect(join, 0); ++attempt) {
            if (b.clickWidget(desk, invite)) a.widgetRect(join, kStepMs / 3);
        }
        ASSERT_TRUE(a.widgetRect(join, 0)) << "no invitation tip on Alice's bar: "
                                           << QJsonDocument(a.widgets("BreakoutInvitedTip", true)).toJson().toStdString()
                                           << QJsonDocument(b.widgetState(invite)).toJson().toStdString()
                                           << groupCommands();
        EXPECT_EQ(b.widgetState(invite).value("text").toString(), "Disinvitation");
        EXPECT_EQ(a.widgetState("BreakoutInvitedTip/label").value("text").toString(), "Room 1 is inviting you to join");
        EXPECT_EQ(a.widgetState("BreakoutInvitedTip/pushButtonJoin").value("text").toString(), "Join");
        EXPECT_EQ(a.widgetState("BreakoutInvitedTip/pushButtonLater").value("text").toString(), "Later");
        shoot("alice-invited");
        // She raises her breakout page: the tip stays above it.
        const unsigned long tip = a.widgetState(join).value("window").toString().toULong();
        ASSERT_NE(tip, 0ul) << QJsonDocument(a.widgetState(join)).toJson().toStdString();
        desk.activate(rooms.id);
        EXPECT_TRUE(waitUntil([&] { return desk.stackedAbove(tip, rooms.id); }, 5000))
            << "the invitation tip is under Alice's breakout page: " << windows(a).toStdString();
        EXPECT_TRUE(a.widgetState(join).value("visible").toBool());
        artifacts.save(desk.grab(desk.geometry(tip).united(rooms.frame)), "alice-invited-page-raised", "ca");
        // Her page lists the call once; Bob takes it back and asks again: still one line, and one tip.
        const QString calls = QString("document.querySelectorAll('#invites .invite[data-pid=\"%1\"]').length")
                                  .arg(participant("ubob").value("id").toString());
        const auto pageLines = [&] { return roomsPage.read(calls).toInt(-1); };
        EXPECT_TRUE(waitUntil([&] { return pageLines() == 1; }, kStepMs)) << "lines: " << pageLines();
        const auto bobInvites = [&](const QString& face) {
            for (int attempt = 0; attempt < 3 && b.widgetState(invite).value("text").toString() != face; ++attempt)
                if (b.clickWidget(desk, invite))
                    waitUntil([&] { return b.widgetState(invite).value("text").toString() == face; }, kStepMs / 3);
            return b.widgetState(invite).value("text").toString() == face;
        };
        ASSERT_TRUE(bobInvites("Invite Host")) << "Bob could not take his call back";
        EXPECT_TRUE(waitUntil([&] { return pageLines() == 0 && a.widgets(join).isEmpty(); }, kStepMs))
            << "his call stayed on Alice's page or bar: " << pageLines();
        ASSERT_TRUE(bobInvites("Disinvitation")) << "Bob could not ask again";
        ASSERT_TRUE(a.widgetRect(join, kStepMs)) << "no tip for Bob's second call";
        EXPECT_TRUE(waitUntil([&] { return pageLines() == 1; }, kStepMs)) << "lines: " << pageLines();
        waitUntil([] { return false; }, 1500);
        EXPECT_EQ(pageLines(), 1) << "his second call repeats the line";
        shoot("alice-invited-again");

        // Join: she is in his room at the server, her bar shows her in a room, his list and tiles show her,
        // and his call for the host closes.
        const QString alicePid = participant("ualice").value("id").toString();
        const auto alicesRoom = [&] { return room().value("inGroups").toObject().value(alicePid).toInt(-1); };
        const auto aliceExit = [&] { return a.widgetState("BottomBar/pushButtonExit").value("text").toString(); };
        for (int attempt = 0; attempt < 3 && alicesRoom() != 1 && a.widgetRect(join, 0); ++attempt) {
            if (a.clickWidget(desk, join)) waitUntil([&] { return alicesRoom() == 1; }, kStepMs / 3);
        }
        ASSERT_TRUE(waitUntil([&] { return alicesRoom() == 1; }, kStepMs))
            << "Alice is not in Bob's room at the server: " << groupCommands()
            << QJsonDocument(a.widgets("BreakoutInvitedTip", true)).toJson().toStdString();
        EXPECT_TRUE(a.widgets(join).isEmpty()) << "the tip stayed after Join";
        EXPECT_TRUE(waitUntil([&] { return pageLines() == 0; }, kStepMs))
            << "his line stayed on her page after she joined him from her bar: " << pageLines();
        EXPECT_TRUE(waitUntil([&] { return aliceExit() == "Leave Breakout"; }, kStepMs))
            << "Alice's bar does not show her in a room: " << aliceExit().toStdString();
        EXPECT_TRUE(waitUntil([&] { return bobMembers() == "Participants(2)"; }, kStepMs)) << bobMembers().toStdString();
        EXPECT_TRUE(waitUntil([&] { return !b.widgets("VideoContainer@Alice").isEmpty(); }, kStepMs))
            << "no tile of Alice in Bob's room";
        EXPECT_TRUE(waitUntil([&] { return !a.widgets("VideoContainer@Bob").isEmpty(); }, kStepMs))
            << "no tile of Bob in Alice's window";
        EXPECT_TRUE(waitUntil([&] { return !b.widgetState(invite).value("enabled").toBool(); }, kStepMs))
            << "Bob can still call the host who is with him";
        EXPECT_EQ(b.widgetState(invite).value("text").toString(), "Invite Host");
        EXPECT_EQ(bobsRoom(), 1);
        shoot("alice-in-bobs-room");

        // She goes back: her Exit offers "Back to main session".
        const QString back = QStringLiteral("ExitOptionDlg/pushButtonBackMainSession");
        const auto backToMain = [&] {
            for (int attempt = 0; attempt < 3 && !a.widgetRect(back, 0) && alicesRoom() != 0; ++attempt) {
                if (a.clickWidget(desk, "BottomBar/pushButtonExit")) a.widgetRect(back, kStepMs / 3);
            }
            for (int attempt = 0; attempt < 3 && alicesRoom() != 0 && a.widgetRect(back, 0); ++attempt) {
                if (a.clickWidget(desk, back)) waitUntil([&] { return alicesRoom() == 0; }, kStepMs / 3);
            }
        };
        backToMain();
        ASSERT_TRUE(waitUntil([&] { return alicesRoom() == 0; }, kStepMs)) << "Alice is not back in the main room at the server";
        EXPECT_TRUE(waitUntil([&] { return aliceExit() == "Exit"; }, kStepMs)) << aliceExit().toStdString();
        EXPECT_TRUE(waitUntil([&] { return bobMembers() == "Participants(1)"; }, kStepMs)) << bobMembers().toStdString();
        EXPECT_FALSE(toldSomeoneLeft(b)) << "Bob's window says Alice left the meeting when she went back to the main room";
        EXPECT_TRUE(waitUntil(canInvite, kStepMs)) << "Bob's Invite Host did not open again once Alice left";
        EXPECT_TRUE(waitUntil([&] { return b.widgets("VideoContainer@Alice").isEmpty(); }, kStepMs))
            << "Alice's tile stayed in Bob's room";
        EXPECT_EQ(bobsRoom(), 1);
        shoot("alice-back-bob-in-his-room");

        // He calls again; this time she goes to him from her page's line, which then goes.
        ASSERT_TRUE(bobInvites("Disinvitation")) << "Bob could not call the host again";
        ASSERT_TRUE(waitUntil([&] { return pageLines() == 1; }, kStepMs)) << "lines: " << pageLines();
        EXPECT_TRUE(clickPageUntil("#invites .invite .join", [&] { return alicesRoom() == 1; }))
            << "the page's line did not take Alice to Bob's room: " << roomsPage.read("window.breakout.error").toString().toStdString();
        EXPECT_TRUE(waitUntil([&] { return aliceExit() == "Leave Breakout"; }, kStepMs)) << aliceExit().toStdString();
        // Her bar leaves the balloon with the change that names her Exit, well before its own time-out.
        EXPECT_TRUE(waitUntil([&] { return a.widgets("BreakoutInvitedTip/pushButtonJoin").isEmpty(); }, 2000))
            << "the invitation balloon stayed after she went to his room from her page";
        EXPECT_TRUE(waitUntil([&] { return bobMembers() == "Participants(2)"; }, kStepMs)) << bobMembers().toStdString();
        EXPECT_TRUE(waitUntil([&] { return pageLines() == 0; }, kStepMs)) << "the line stayed after its Join";
        shoot("alice-in-bobs-room-from-her-page");
        backToMain();
        ASSERT_TRUE(waitUntil([&] { return alicesRoom() == 0; }, kStepMs)) << "Alice is not back in the main room at the server";
        EXPECT_TRUE(waitUntil([&] { return bobMembers() == "Participants(1)"; }, kStepMs)) << bobMembers().toStdString();
        if (moved) {
            callerMovedCallsAgain(bobsRoom, rooms, roomsPage, bobInvites, canInvite, pageLines);
            if (HasFatalFailure()) return;
            backToMain();
            ASSERT_TRUE(waitUntil([&] { return alicesRoom() == 0; }, kStepMs)) << "Alice is not back in the main room at the server";
            // His call from the second room is still up on his bar: he takes it back.
            ASSERT_TRUE(bobInvites("Invite Host")) << "Bob could not take his call back";
        }
        // He calls once more and the rooms close on his call: its line goes with them.
        ASSERT_TRUE(bobInvites("Disinvitation")) << "Bob could not call the host a third time";
        ASSERT_TRUE(waitUntil([&] { return pageLines() == 1; }, kStepMs)) << "lines: " << pageLines();
    }

    // Bob calls from Room 1; while her balloon names it, he goes back to the main room, where he meets
    // her (so his bar offers Invite Host again) and her page lists him, and she moves him to Room 2 from
    // his row there. He calls from Room 2: his call keeps its line and the room it named, and her balloon names the
    // room its Join takes her to (Room 1). Join takes her there: her bar says she is in a room, the
    // server has her in Room 1, and Bob's window, in Room 2, still shows only himself.
    void callerMovedCallsAgain(const std::function<int()>& bobsRoom, const Desk::Window& rooms, PageProbe& roomsPage,
                               const std::function<bool(const QString&)>& bobInvites,
                               const std::function<bool()>& canInvite, const std::function<int()>& pageLines)
    {
        const QString join = QStringLiteral("BreakoutInvitedTip/pushButtonJoin");
        const auto balloon = [&] { return a.widgetState("BreakoutInvitedTip/label").value("text").toString(); };
        // The calls her page is told of, counted as they come.
        ASSERT_TRUE(roomsPage.read("(function () { if (window.roadCalls === undefined) { window.roadCalls = 0;"
                                   " var told = window.H5CommonBridgeMethod; window.H5CommonBridgeMethod = function (e, d) {"
                                   " if (e === 'onGroupInvited') ++window.roadCalls; return told(e, d); }; } return true; })()")
                        .toBool());
        const auto callsTold = [&] { return roomsPage.read("window.roadCalls").toInt(); };
        ASSERT_TRUE(bobInvites("Disinvitation")) << "Bob could not call from Room 1";
        ASSERT_TRUE(a.widgetRect(join, kStepMs)) << "no balloon for his call";
        EXPECT_EQ(balloon().toStdString(), "Room 1 is inviting you to join");
        ASSERT_TRUE(waitUntil([&] { return pageLines() == 1; }, kStepMs)) << "lines: " << pageLines();
        const QString tip = a.widgetState(join).value("window").toString();
        // He goes back to the main room with his Exit's "Back to main session".
        bobGoesBackToMain(bobsRoom);
        if (HasFatalFailure()) return;
        // There her page lists him again, and she picks Room 2, the last, in his row's list of rooms.
        aliceMovesBobToRoom2(bobsRoom, rooms, roomsPage);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(waitUntil(canInvite, kStepMs)) << "Bob's bar does not offer Invite Host in Room 2";
        const int told = callsTold();
        ASSERT_TRUE(bobInvites("Disinvitation")) << "Bob could not call from Room 2";
        ASSERT_TRUE(waitUntil([&] { return callsTold() > told; }, kStepMs)) << "his call from Room 2 did not reach Alice";
        // Still the balloon of his first call (a new one would name his new room in any case).
        ASSERT_EQ(a.widgetState(join).value("window").toString(), tip) << "the balloon went before his second call";
        EXPECT_EQ(balloon().toStdString(), "Room 1 is inviting you to join") << "the balloon names another room than its Join";
        EXPECT_EQ(pageLines(), 1) << "his second call repeats the line";
        shoot("alice-called-from-room-2");

        // Join takes her to the room the balloon names.
        aliceJoinsRoom1FromHerBalloon();
        if (HasFatalFailure()) return;
        EXPECT_TRUE(waitUntil([&] { return a.widgetState("BottomBar/pushButtonExit").value("text").toString() == "Leave Breakout"; }, kStepMs));
        EXPECT_TRUE(waitUntil([&] { return pageLines() == 0; }, kStepMs)) << "his line stayed after she went to its room";
        EXPECT_EQ(bobsRoom(), 2);
        EXPECT_EQ(b.widgetState("BottomBar/toolButtonMember").value("text").toString(), "Participants(1)");
        EXPECT_TRUE(b.widgets("VideoContainer@Alice").isEmpty()) << "Alice's tile is in Bob's Room 2";
        shoot("alice-in-room-1-bob-in-room-2");
    }

    static constexpr int kReturnSeconds = 8;
    // The seconds Bob's box says are left before it takes him back (0 when it says none).
    int countdown(Client& who)
    {
        static const QRegularExpression number(">(\\d+)<");
        const QString text = who.widgetState("BreakoutMessageBoxDlg/labelText").value("text").toString();
        if (!text.contains("seconds you will automatically back to the main session")) return 0;
        return number.match(text).captured(1).toInt();
    }
    // The minute runs out: Alice (not Bob) is asked whether to end the rooms, and finishes them now.
    void finishWhenTimeIsUp(const std::function<QString()>& bobExit)
    {
        ASSERT_TRUE(waitUntil([&] { return windowTitled(a, "Breakout Rooms").id != 0; }, 2 * kStepMs))
            << "Alice is not told the time is up: " << windows(a).toStdString();
        EXPECT_EQ(a.widgetState("BreakoutMessageBoxDlg/labelTitle").value("text").toString(), "Time is up");
        EXPECT_EQ(a.widgetState("BreakoutMessageBoxDlg/pushButtonConfirm").value("text").toString(), "Finish now");
        artifacts.save(desk.grab(windowTitled(a, "Breakout Rooms").frame), "alice-time-up", "ca");
        EXPECT_EQ(windowTitled(b, "Breakout Rooms").id, 0ul) << "Bob is asked too";
        EXPECT_EQ(bobExit(), "Leave Breakout") << "Bob left his room before the host decided";
        EXPECT_EQ(room().value("discussionStatus").toString(), "started");
        ASSERT_TRUE(a.answerBox(desk, "Breakout Rooms", "pushButtonConfirm"));  // its "Finish now"
        EXPECT_TRUE(waitUntil([&] { return room().value("discussionStatus").toString() != "started"; }, kStepMs))
            << "the rooms did not close at the server";
    }

    // The student's own hand bar's hand.
    static constexpr const char* kHand = "HandBar/toolButtonHand";
};

TEST_F(OnlineClass, TeacherAndStudentHoldAClass)
{
    // Alice starts a class ("New class") and joins it; Bob joins the same number.
    const QString met = pair.meet(true);
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    const unsigned long aliceWindow = pair.aliceWindow, bobWindow = pair.bobWindow;
    // A class at the server, Bob a student off stage there.
    EXPECT_EQ(room().value("mode").toString(), "class");
    EXPECT_EQ(participant("ubob").value("role").toString(), "viewer");
    // Both windows in the class layout: the classroom bottom bar, Alice's side bar with its
    // whiteboard tools, Bob's hand bar.
    EXPECT_TRUE(waitUntil([&] { return sideButtons(a) >= 4; }, kStepMs))
        << "Alice's window shows no side bar: " << sideButtons(a);
    EXPECT_TRUE(waitUntil([&] { return b.widgetRect(kHand, 0).has_value(); }, kStepMs)) << "Bob's window shows no hand bar";
    for (Client* who : {&a, &b})
        EXPECT_TRUE(waitUntil([&] { return classroomBottomBar(*who); }, kStepMs))
            << who->name().toStdString() << ": no classroom bottom bar";
    shoot("joined");
    // Alice's own tile in the strip shows her camera whole: its picture reaches the tile's corners
    // but the name bar's (a picture smaller than the tile, or beside it, leaves the tile's own
    // grey there).
    const std::optional<QRect> ownTile = a.widgetRect("VideoDockArea/borderFrame", kStepMs);
    ASSERT_TRUE(ownTile) << "Alice's strip shows no tile";
    EXPECT_TRUE(waitUntil([&] {
        desk.activate(aliceWindow);
        const QImage tile = desk.grab(*ownTile);
        const int w = tile.width(), h = tile.height();
        for (const QRect& corner : {QRect(2, 2, 16, 10), QRect(w - 18, 2, 16, 10), QRect(w - 18, h - 12, 16, 10)})
            if (!showsTestCamera(tile.copy(corner))) return false;
        return true;
    }, kStepMs)) << "Alice's own tile does not show her camera across it";
    std::cout << "alice: " << windows(a).toStdString() << "\nbob: " << windows(b).toStdString() << std::endl;

    // Bob raises his hand with his hand bar: the server has it up, Alice's window shows the
    // raised hand, and so does her participant list.
    Desk::Window toast;
    auto toastShown = [&] { return (toast = windowTitled(a, "Hand Raise Toast")).id != 0; };
    for (int attempt = 0; attempt < 3 && !toastShown(); ++attempt) {
        if (participant("ubob").value("handL").toString() != "up") b.clickWidget(desk, kHand);
        waitUntil(toastShown, kStepMs / 3);
    }
    ASSERT_TRUE(toastShown()) << "Alice's window shows no raised hand\n" << service.controlGet("/conference/rooms");
    EXPECT_EQ(participant("ubob").value("handL").toString(), "up");
    artifacts.save(desk.grab(toast.frame), "hand-toast", "ca");
    // Alice's participant list ("Roster" on her bar) shows the hand on Bob's row.
    Desk::Window aliceList;
    auto listShown = [&] { return (aliceList = windowTitled(a, "Participants")).id != 0; };
    auto openList = [&] { return (aliceList = pair.aliceList()).id != 0; };
    ASSERT_TRUE(openList()) << "Alice's participant list did not open: " << windows(a).toStdString();
    desk.activate(aliceList.id);
    artifacts.save(desk.grab(aliceList.frame), "participants-hand-up", "ca");
    shoot("hand-raised");

    // She lowers it ("Lower hand" on the note): the server has it down,
    // the note goes, Bob's hand bar is dark again.
    for (int attempt = 0; attempt < 3 && toastShown(); ++attempt) {
        a.clickWidget(desk, "RaiseHandToastWidget/btnHandDown", 5000);
        waitUntil([&] { return !toastShown(); }, kStepMs / 3);
    }
    EXPECT_FALSE(toastShown()) << "the raised-hand note stayed on Alice's screen";
    EXPECT_TRUE(waitUntil([&] { return participant("ubob").value("handL").toString() == "down"; }, kStepMs));
    desk.activate(aliceList.id);
    artifacts.save(desk.grab(aliceList.frame), "participants-hand-down", "ca");
    shoot("hand-lowered");

    // Alice brings Bob on stage: the server makes him a guest, who may publish; his bar gets its
    // camera button and he starts his camera: his pictures reach the server and Alice's window.
    const QString staged = pair.bringBobOnStage(artifacts);
    ASSERT_TRUE(staged.isEmpty()) << staged.toStdString();
    EXPECT_FALSE(listShown());
    shoot("bob-on-stage");
    const auto framesAt = [&] { return receivedFrom("ubob").value("videoFrames").toInt(); };
    EXPECT_TRUE(pair.clickBarUntil(b, "toolButtonCamera", [&] { return framesAt() >= 30; }))
        << "Bob's pictures do not reach the server\n" << service.controlGet("/conference/media");
    EXPECT_TRUE(waitUntil([&] { return showsTestCamera(studentTile(aliceWindow)); }, kStepMs))
        << "Alice's window shows no picture of Bob";
    shoot("bob-camera-on");

    // Bob opens his microphone (his bar's Audio) and Alice hears his tone; she mutes everyone
    // (her list's "Mute Everyone" and "Mute all" in the question): the
    // conference is muted at the server, Bob's microphone closes and she no longer hears him.
    Client::Level heard;
    const auto hearsBob = [&] {
        heard = a.hears(kToneBob);
        return heard.rms > 100 && std::abs(heard.loudestHz - kToneBob) <= 10 && heard.atTone * 2 > heard.rms;
    };
    const QRect bobAudio = b.widgetRect("BottomBar/toolButtonAudio", kStepMs).value_or(QRect());
    ASSERT_FALSE(bobAudio.isNull()) << "Bob's bar shows no Audio button";
    desk.activate(bobWindow);
    const QImage micClosed = desk.grab(bobAudio);
    EXPECT_TRUE(pair.pressBarButton(b, "toolButtonAudio")) << "Bob's Audio button did not change";
    const bool bobHeard = waitUntil(hearsBob, kStepMs);
    shoot("bob-unmuted");
    EXPECT_TRUE(bobHeard) << "Alice does not hear Bob: RMS " << heard.rms << ", loudest at " << heard.loudestHz << " Hz\n"
                            << QJsonDocument(receivedFrom("ubob")).toJson().toStdString();
    ASSERT_TRUE(openList()) << "Alice's participant list did not open again";
    muteEveryone(aliceList, "ca");
    ASSERT_TRUE(room().value("audioMuted").toBool()) << "Alice's mute-all did not reach the server";
    EXPECT_TRUE(waitUntil([&] { return !hearsBob(); }, kStepMs)) << "Alice still hears Bob after muting everyone";
    EXPECT_TRUE(waitUntil([&] { desk.activate(bobWindow); return desk.grab(bobAudio) == micClosed; }, kStepMs))
        << "Bob's Audio button does not show his microphone closed";
    shoot("all-muted");
    desk.close(aliceList.id);

    breakOutAndBack();
    if (HasFatalFailure()) return;

    endTheClass();
    if (HasFatalFailure()) return;
    // Bob is told (a box he confirms) and is back home, where the page says the meeting ended;
    // Alice is home too, the room is gone at the server, and both clients run on.
    bool told = false;
    EXPECT_TRUE(waitUntil([&] {
        for (const Desk::Window& w : desk.windowsOf(b.pid()))
            if (w.id != bobWindow && (w.title == QLatin1String("Warning") || w.title == QLatin1String("hint"))) {
                told = true;
                artifacts.save(desk.grab(w.frame), "told-class-ended", "cb");
                // Behind the box the ended class offers nothing: no hand to raise, no bar to unfold.
                for (const char* gone : {"HandBar", "BottomBarCtlBtn"})
                    EXPECT_FALSE(b.widgetState(gone).value("visible").toBool())
                        << gone << " shows in Bob's ended class";
                artifacts.save(desk.grab(desk.geometry(bobWindow)), "ended-class-behind-the-box", "cb");
                b.answerBox(desk, w.title, "btnConfirm");
            }
        return b.meetingWindow(desk) == 0 && b.homeWindow(desk) != 0;
    }, kStepMs)) << "Bob is not back home after Alice ended the class: " << windows(b).toStdString();
    EXPECT_TRUE(told) << "nothing told Bob that the class was ended";
    EXPECT_TRUE(b.pageShows("document.getElementById('banner').textContent === 'The meeting has ended.'", kStepMs))
        << b.banner().toStdString();
    EXPECT_TRUE(waitUntil([&] { return a.meetingWindow(desk) == 0 && a.homeWindow(desk) != 0; }, kStepMs))
        << "Alice is not back home after ending the class";
    EXPECT_TRUE(waitUntil([&] { return room().isEmpty(); }, kStepMs)) << service.controlGet("/conference/rooms");
    EXPECT_TRUE(a.running() && b.running()) << "a client quit when the class ended";
    shoot("ended");
    std::cout << "screenshots: " << artifacts.folder().toStdString() << std::endl;
}

// The teacher hides her bottom bar with the tab over it and brings it back with the same tab: the
// tab is drawn where it waits (its chevron, not blank), its click reaches the tab alone (her
// microphone stays open: Bob hears her throughout), and her bar stands where it stood.
TEST_F(OnlineClass, TheTeachersBarHidesAndComesBackByItsTab)
{
    const QString met = pair.meet(true);
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    const unsigned long aliceWindow = pair.aliceWindow;
    ASSERT_TRUE(waitUntil([&] { return classroomBottomBar(a); }, kStepMs)) << "Alice has no classroom bottom bar";
    Client::Level heard;
    const auto hearsAlice = [&] {
        heard = b.hears(kToneAlice);
        return heard.rms > 100 && std::abs(heard.loudestHz - kToneAlice) <= 10 && heard.atTone * 2 > heard.rms;
    };
    ASSERT_TRUE(waitUntil(hearsAlice, kStepMs)) << "Bob does not hear Alice: RMS " << heard.rms;
    const std::optional<QRect> audio = a.widgetRect("BottomBar/toolButtonAudio", kStepMs);
    const std::optional<QRect> bar = a.widgetRect("BottomBar", kStepMs);
    ASSERT_TRUE(audio && bar);
    const QString tab = QStringLiteral("BottomBarCtlBtn");
    // The pointer on her bar shows the tab above it; its click hides the bar.
    desk.activate(aliceWindow);
    desk.pointerTo(bar->center().x(), bar->center().y());
    ASSERT_TRUE(a.widgetRect(tab, kStepMs)) << "the pointer on Alice's bar shows no tab";
    ASSERT_TRUE(a.clickWidget(desk, tab));
    // Slid down out of the window's area (shown, but below it).
    std::optional<QRect> slid;
    ASSERT_TRUE(waitUntil([&] {
        slid = a.widgetRect("BottomBar/toolButtonAudio", 0);
        return !slid || slid->top() >= bar->bottom();
    }, kStepMs)) << "Alice's bar did not hide: its Audio at " << (slid ? slid->y() : -1) << ", the bar's bottom at "
                 << bar->bottom();
    const std::optional<QRect> waiting = a.widgetRect(tab, kStepMs);
    ASSERT_TRUE(waiting) << "no tab waits where the bar was";
    // Drawn: the chevron's dark strokes on the light tab.
    int dark = 0;
    EXPECT_TRUE(waitUntil([&] {
        desk.activate(aliceWindow);
        const QImage shot = desk.grab(*waiting);
        dark = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) dark += qGray(shot.pixel(x, y)) < 140;
        return dark >= 6 && qGray(shot.pixel(shot.width() / 2, 2)) > 200;
    }, 10000)) << "the tab is not drawn: " << dark << " dark pixels";
    shoot("bar-hidden");
    ASSERT_TRUE(a.clickWidget(desk, tab));
    // Where it stood, give or take the row its slide ends below the next placement.
    std::optional<QRect> back;
    EXPECT_TRUE(waitUntil([&] {
        back = a.widgetRect("BottomBar/toolButtonAudio", 0);
        return back && back->x() == audio->x() && std::abs(back->y() - audio->y()) <= 1;
    }, kStepMs)) << "Alice's bar did not come back where it stood: its Audio at " << (back ? back->y() : -1)
                 << " for " << audio->y();
    shoot("bar-back");
    EXPECT_TRUE(waitUntil(hearsAlice, kStepMs)) << "the tab's click closed Alice's microphone: Bob hears RMS " << heard.rms;
    EXPECT_FALSE(room().value("audioMuted").toBool());
}

// The same rooms in a meeting: its host has Breakout on her bar and everyone is back in the
// meeting when she closes them. Back in the meeting they chat, Alice renames Bob and his next message
// carries the new name in both chats, and her mute of the chat closes his inputs.
TEST_F(OnlineClass, AMeetingBreaksOutAndComesBack)
{
    const QString met = pair.meet(false);
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    EXPECT_EQ(room().value("mode").toString(), "meeting");
    const int readBefore = roomReadAgain(b);
    breakOutAndBack();
    if (HasFatalFailure()) return;
    shoot("meeting-after-rooms");

    // Back in the main room Bob's client has read the room again; the room it keeps current still
    // hears the notices after that: Alice mutes everyone, letting nobody speak up, and his bar shows
    // his microphone muted and keeps it so when he presses it.
    EXPECT_TRUE(waitUntil([&] { return roomReadAgain(b) > readBefore; }, kStepMs)) << "Bob's client did not read the room again";
    const auto bobMuted = [&] {
        return b.widgetState("BottomBar/toolButtonAudio").value("properties").toObject().value("mute").toBool();
    };
    EXPECT_FALSE(bobMuted()) << "Bob's microphone is muted before Alice mutes everyone";
    Desk::Window aliceList = pair.aliceList();
    ASSERT_TRUE(aliceList.id) << "Alice's participant list did not open: " << windows(a).toStdString();
    muteEveryone(aliceList, "ca", false);
    ASSERT_TRUE(room().value("audioMuted").toBool()) << "Alice's mute-all did not reach the server";
    EXPECT_FALSE(room().value("allowUnmuteBySelf").toBool(true)) << "Alice's mute-all lets everyone speak up";
    EXPECT_TRUE(waitUntil(bobMuted, kStepMs)) << "Bob's bar does not show his microphone muted after the rooms";
    desk.close(aliceList.id);
    // His Audio is refused: he is offered to ask to speak, and his microphone stays muted.
    Desk::Window askToSpeak;
    for (int attempt = 0; attempt < 3 && !askToSpeak.id && bobMuted(); ++attempt) {
        b.clickWidget(desk, "BottomBar/toolButtonAudio");
        waitUntil([&] { return (askToSpeak = windowTitled(b, "Request to speak")).id != 0 || !bobMuted(); }, kStepMs / 3);
    }
    EXPECT_TRUE(bobMuted()) << "Bob opened his microphone while Alice has everyone muted";
    EXPECT_TRUE(askToSpeak.id) << "Bob was not offered to ask to speak: " << windows(b).toStdString();
    shoot("muted-after-rooms");
    if (askToSpeak.id) desk.close(askToSpeak.id);

    PageProbe chatOf[2];
    for (Client* c : {&a, &b}) {
        const QString why = openChatPage(desk, *c, chatOf[c == &a ? 0 : 1]);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        desk.moveTo(chatWindowOf(desk, *c), c == &a ? 0 : 960, 500);
    }
    const auto say = [&](const QString& text) {
        return sayInChat(desk, b, chatOf[1], [&] { return chatWindowOf(desk, b); }, text);
    };
    const auto bothShow = [&](const QString& name, const QString& text) {
        for (const int i : {0, 1})
            if (!waitUntil([&] { return chatOf[i].read(chatShows(name, text, i == 1)).toBool(); }, kStepMs)) return false;
        return true;
    };
    ASSERT_TRUE(say("back from my room")) << "Bob could not write after the rooms";
    EXPECT_TRUE(bothShow("Bob", "back from my room"))
        << "Alice's chat: " << chatOf[0].read("JSON.stringify(window.chat.shown)").toString().toStdString();
    const QString renamed = pair.renameBob(artifacts, "Robert");
    ASSERT_TRUE(renamed.isEmpty()) << renamed.toStdString();
    ASSERT_TRUE(say("renamed after the rooms")) << "Bob could not write after his rename";
    EXPECT_TRUE(bothShow("Robert", "renamed after the rooms"))
        << "Bob's chat: " << chatOf[1].read("JSON.stringify(window.chat.shown)").toString().toStdString()
        << " Alice's: " << chatOf[0].read("JSON.stringify(window.chat.shown)").toString().toStdString();
    ASSERT_TRUE(a.clickWidget(desk, "MeetingChatView/toolButtonChatMuteAll")) << "no mute-all button in Alice's chat";
    EXPECT_TRUE(waitUntil([&] {
        return !b.widgetState("ChatOverlayViewClass/lineEdit").value("enabled").toBool() &&
               chatOf[1].read("window.chat.muted === true").toBool();
    }, kStepMs)) << "Bob may still write after Alice muted the chat";
    shoot("chat-after-rooms");
}

// A meeting's rooms with a time limit: the time runs out, Alice finishes the rooms from the box that
// says so, and Bob's countdown takes him back.
TEST_F(OnlineClass, AMeetingsTimedBreakoutRoomsRunOutAndCountBack)
{
    const QString met = pair.meet(false);
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    breakOutAndBack(Rooms::Timed);
    if (HasFatalFailure()) return;
    shoot("meeting-after-timed-rooms");
}

// From his room Bob calls the host in: Alice's bar shows the invitation, she joins his room and
// both windows show her there, she goes back; moved by her to a second room he calls again, and her
// balloon names the room its Join takes her to; the rooms close as before.
TEST_F(OnlineClass, AMeetingsHostIsCalledIntoARoom)
{
    const QString met = pair.meet(false);
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    breakOutAndBack(Rooms::HostCalledFromTwoRooms);
    if (HasFatalFailure()) return;
    shoot("meeting-after-host-came-in");
}

// Bob calls the host from a room and is back in the main room while she is in another: once she has
// put him in a room again, his Invite Host reads as not calling, and her bar shows no invitation.
TEST_F(OnlineClass, AMeetingsMemberBackFromHisCallMeetsTheNextRoomUncalled)
{
    const QString met = pair.meet(false);
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    breakOutAndBack(Rooms::HostAway);
}

// In two rooms Bob calls the host from the first and she moves him straight to the second: there
// his Invite Host reads as not calling.
TEST_F(OnlineClass, AMeetingsMemberMovedOnFromHisCallMeetsTheNextRoomUncalled)
{
    const QString met = pair.meet(false);
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    breakOutAndBack(Rooms::CalledThenMoved);
}

// Bob leaves, Alice opens breakout rooms, and Bob joins again while they run: in the main room his
// bar offers him Breakout (the rooms are his to choose), whose page shows him the open room, and
// Alice's breakout page, opened again, lists him.
TEST_F(OnlineClass, AMeetingsLateJoinerFindsTheRoomsOpen)
{
    const QString met = pair.meet(false);
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    ASSERT_TRUE(leaveByClosing(desk, b, pair.bobWindow, kStepMs)) << "Bob could not leave: " << windows(b).toStdString();
    ASSERT_TRUE(waitUntil([&] { return participant("ubob").isEmpty(); }, kStepMs)) << "Bob is still in at the server";

    // Alone, Alice lays out one empty room and opens it, and puts her page away.
    Desk::Window rooms;
    {
        PageProbe page;
        openRoomsPage(a, rooms, page);
        if (HasFatalFailure()) return;
        const auto says = [&](const QString& expression) { return page.read(expression).toBool(); };
        ASSERT_TRUE(clickOnPageUntil(a, rooms, page, "#create", [&] { return says("window.breakout.rooms.length === 1"); }))
            << "the rooms were not laid out: " << page.read("window.breakout.error").toString().toStdString();
        ASSERT_TRUE(clickOnPageUntil(a, rooms, page, "#start", [&] { return room().value("discussionStatus").toString() == "started"; }))
            << "the rooms did not open: " << page.read("window.breakout.error").toString().toStdString();
        desk.close(rooms.id);
        ASSERT_TRUE(waitUntil([&] { return windowTitled(a, "Breakout Room").id == 0; }, kStepMs)) << "Alice's breakout window stayed";
    }

    // Bob comes back: in the main room, with Breakout on his bar.
    ASSERT_TRUE(b.joinByNumber(desk, pair.number, kStepMs).isEmpty()) << "Bob could not join again";
    const QString in = pair.joined(b);
    ASSERT_TRUE(in.isEmpty()) << in.toStdString();
    const QString bobPid = participant("ubob").value("id").toString();
    ASSERT_FALSE(bobPid.isEmpty());
    EXPECT_EQ(room().value("inGroups").toObject().value(bobPid).toInt(-1), 0);
    EXPECT_TRUE(waitUntil([&] { return b.widgetState("BottomBar/toolButtonBreakout").value("visible").toBool(); }, kStepMs))
        << "Bob's bar offers no Breakout while the rooms run: "
        << QJsonDocument(b.widgets("BottomBar/toolButtonBreakout", true)).toJson().toStdString();
    EXPECT_EQ(b.widgetState("BottomBar/pushButtonExit").value("text").toString().toStdString(), "Exit");
    for (Client* c : {&a, &b})
        EXPECT_TRUE(waitUntil([&] { return memberCount(*c) == "Participants(2)"; }, kStepMs))
            << c->name().toStdString() << ": " << memberCount(*c).toStdString();
    shoot("bob-back-while-rooms-run");

    // His Breakout shows him the open room.
    {
        Desk::Window his;
        PageProbe page;
        openRoomsPage(b, his, page);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(waitUntil([&] {
            return page.read("window.breakout.status === 'started' && window.breakout.rooms.length === 1").toBool();
        }, kStepMs)) << "Bob's breakout page: " << page.read("JSON.stringify(window.breakout)").toString().toStdString();
        artifacts.save(desk.grab(his.frame), "bob-breakout-page", "cb");
        desk.close(his.id);
        EXPECT_TRUE(waitUntil([&] { return windowTitled(b, "Breakout Room").id == 0; }, kStepMs)) << "Bob's breakout window stayed";
    }

    // Alice's page lists him, in the main room, and closes the rooms.
    PageProbe page;
    openRoomsPage(a, rooms, page);
    if (HasFatalFailure()) return;
    const QString listed = QString("(function () { var s = document.querySelector('#people select.room[data-pid=\"%1\"]');"
                                   " return !!s && s.value === '0'; })()").arg(bobPid);
    EXPECT_TRUE(waitUntil([&] { return page.read(listed).toBool(); }, kStepMs))
        << "Alice's breakout page does not list Bob: " << page.read("document.getElementById('people').textContent").toString().toStdString();
    artifacts.save(desk.grab(rooms.frame), "alice-page-lists-bob", "ca");
    EXPECT_TRUE(clickOnPageUntil(a, rooms, page, "#finish", [&] { return room().value("discussionStatus").toString() != "started"; }))
        << "the rooms did not close: " << page.read("window.breakout.error").toString().toStdString();
    desk.close(rooms.id);
}

// Bob declines the room he was placed in: he stays in the main room, so his window's close asks the
// meeting's own leave question (not a room's exit options), which he answers by staying; Alice
// closes the rooms.
TEST_F(OnlineClass, AMeetingsMemberWhoDeclinesHisRoomStaysInTheMainRoom)
{
    const QString met = pair.meet(false);
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    const QString bobPid = participant("ubob").value("id").toString();
    ASSERT_FALSE(bobPid.isEmpty());
    Desk::Window rooms;
    PageProbe page;
    openRoomsPage(a, rooms, page);
    if (HasFatalFailure()) return;
    const auto says = [&](const QString& expression) { return page.read(expression).toBool(); };
    const QString bobInRoom =
        QString("window.breakout.rooms.length === 1 && window.breakout.rooms[0].member.some(m => m.pid === '%1')").arg(bobPid);
    ASSERT_TRUE(clickOnPageUntil(a, rooms, page, "#create", [&] { return says(bobInRoom); }))
        << "the rooms were not laid out: " << page.read("window.breakout.error").toString().toStdString();
    ASSERT_TRUE(clickOnPageUntil(a, rooms, page, "#start", [&] { return room().value("discussionStatus").toString() == "started"; }))
        << "the rooms did not open: " << page.read("window.breakout.error").toString().toStdString();

    // Bob's invitation to his room, declined: the box goes, his bar offers Breakout to choose later.
    ASSERT_TRUE(waitUntil([&] { return windowTitled(b, "Breakout Rooms").id != 0; }, kStepMs))
        << "Bob is not invited to his room: " << windows(b).toStdString();
    EXPECT_TRUE(b.answerBox(desk, "Breakout Rooms", "pushButtonCancel"));
    EXPECT_TRUE(waitUntil([&] { return windowTitled(b, "Breakout Rooms").id == 0; }, kStepMs)) << windows(b).toStdString();
    EXPECT_TRUE(waitUntil([&] { return b.widgetState("BottomBar/toolButtonBreakout").value("visible").toBool(); }, kStepMs))
        << "Bob's bar offers no Breakout after he declined his room";
    EXPECT_EQ(room().value("inGroups").toObject().value(bobPid).toInt(-1), 0) << "Bob is in a room at the server";
    shoot("bob-declined-his-room");

    // His window's close asks whether he leaves the meeting; he stays.
    desk.close(pair.bobWindow);
    Desk::Window question;
    ASSERT_TRUE(waitUntil([&] { return (question = leaveQuestion(desk, b.pid(), pair.bobWindow)).id != 0; }, kStepMs))
        << "Bob's close did not ask the meeting's leave question: " << windows(b).toStdString();
    shoot("bob-asked-to-leave-the-meeting");
    EXPECT_TRUE(b.answerBox(desk, question.title, "btnCancel"));
    EXPECT_TRUE(waitUntil([&] { return leaveQuestion(desk, b.pid(), pair.bobWindow).id == 0; }, kStepMs)) << windows(b).toStdString();
    EXPECT_NE(b.meetingWindow(desk), 0UL) << "Bob left the meeting";

    EXPECT_TRUE(clickOnPageUntil(a, rooms, page, "#finish", [&] { return room().value("discussionStatus").toString() != "started"; }))
        << "the rooms did not close: " << page.read("window.breakout.error").toString().toStdString();
    desk.close(rooms.id);
}

// Bob in his room and Alice in the main room: her breakout page, opened again, still lists him, in
// Room 1, with his name.
TEST_F(OnlineClass, AMeetingsHostsPageListsWhoIsInARoom)
{
    const QString met = pair.meet(false);
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    breakOutAndBack(Rooms::LeftOpen);
    if (HasFatalFailure()) return;
    const QString bobPid = participant("ubob").value("id").toString();
    ASSERT_FALSE(bobPid.isEmpty());
    ASSERT_EQ(room().value("inGroups").toObject().value(bobPid).toInt(-1), 1) << "Bob is not in Room 1 at the server";

    Desk::Window rooms = windowTitled(a, "Breakout Room");
    if (rooms.id) {
        desk.close(rooms.id);
        ASSERT_TRUE(waitUntil([&] { return windowTitled(a, "Breakout Room").id == 0; }, kStepMs)) << "Alice's breakout window stayed";
    }
    PageProbe page;
    openRoomsPage(a, rooms, page);
    if (HasFatalFailure()) return;
    const QString listed = QString("(function () { var s = document.querySelector('#people select.room[data-pid=\"%1\"]');"
                                   " return !!s && s.value === '1' && s.closest('tr').textContent.indexOf('Bob') === 0; })()")
                               .arg(bobPid);
    const bool shown = waitUntil([&] { return page.read(listed).toBool(); }, kStepMs);
    artifacts.save(desk.grab(rooms.frame), "alice-page-lists-bob-in-his-room", "ca");
    EXPECT_TRUE(shown) << "Alice's breakout page does not list Bob in his room: "
                       << page.read("document.getElementById('people').innerHTML").toString().toStdString();
    EXPECT_TRUE(clickOnPageUntil(a, rooms, page, "#finish", [&] { return room().value("discussionStatus").toString() != "started"; }))
        << "the rooms did not close: " << page.read("window.breakout.error").toString().toStdString();
}

// Alice ends the meeting for everyone while Bob sits in his room. In her next meeting Bob is in the
// main room: his bar offers no way back from a room, his participant list lets him raise his hand,
// which reaches Alice, and closing his window asks him to leave the meeting.
TEST_F(OnlineClass, AMeetingEndedWithBobInARoomLeavesHisNextMeetingOutsideIt)
{
    const QString met = pair.meet(false);
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    breakOutAndBack(Rooms::LeftOpen);
    if (HasFatalFailure()) return;

    // Alone in the main room, she closes her window and confirms: the meeting ends for everyone.
    EXPECT_TRUE(leaveByClosing(desk, a, a.meetingWindow(desk), kStepMs)) << "Alice did not leave: " << windows(a).toStdString();
    ASSERT_TRUE(waitUntil([&] { return room().isEmpty(); }, kStepMs)) << "the meeting still runs at the server";
    EXPECT_TRUE(waitUntil([&] {
        for (const char* title : {"Warning", "hint"})
            if (windowTitled(b, title).id) b.answerBox(desk, title, "btnConfirm");
        return b.meetingWindow(desk) == 0 && b.homeWindow(desk) != 0;
    }, kStepMs)) << "Bob is not back home: " << windows(b).toStdString();
    ASSERT_TRUE(waitUntil([&] { return a.meetingWindow(desk) == 0 && a.homeWindow(desk) != 0; }, kStepMs))
        << "Alice is not back home: " << windows(a).toStdString();
    shoot("ended-with-bob-in-his-room");

    // Her next meeting, Bob joining it.
    ASSERT_TRUE(pair.create(false).isEmpty()) << "Alice made no new meeting";
    for (Client* c : {&a, &b}) {
        ASSERT_TRUE(c->joinByNumber(desk, pair.number, kStepMs).isEmpty());
        const QString in = pair.joined(*c);
        ASSERT_TRUE(in.isEmpty()) << in.toStdString();
    }
    const QString arranged = pair.arrange();
    ASSERT_TRUE(arranged.isEmpty()) << arranged.toStdString();
    for (Client* c : {&a, &b})
        EXPECT_TRUE(waitUntil([&] { return memberCount(*c) == "Participants(2)"; }, kStepMs))
            << c->name().toStdString() << ": " << memberCount(*c).toStdString();
    EXPECT_EQ(b.widgetState("BottomBar/pushButtonExit").value("text").toString().toStdString(), "Exit");
    EXPECT_FALSE(b.widgetState("BottomBar/toolButtonBOInviteHost").value("visible").toBool())
        << "Bob's bar calls a host into a room of the last meeting";
    shoot("next-meeting");

    // His own row's hand raises it: the server has it up and Alice's window shows it.
    Desk::Window list;
    const auto listShown = [&] { return (list = windowTitled(b, "Participants")).id != 0; };
    for (int attempt = 0; attempt < 3 && !listShown(); ++attempt) {
        if (b.clickWidget(desk, "BottomBar/toolButtonMember")) waitUntil(listShown, kStepMs / 3);
    }
    ASSERT_TRUE(listShown()) << "Bob's participant list did not open";
    const QString hand = QStringLiteral("RosterListView/@Bob/handupBtn");
    EXPECT_TRUE(b.widgetRect(hand, kStepMs)) << "Bob's list offers him no hand to raise";
    const auto toastShown = [&] { return windowTitled(a, "Hand Raise Toast").id != 0; };
    for (int attempt = 0; attempt < 3 && !toastShown(); ++attempt) {
        if (participant("ubob").value("handL").toString() != "up") b.clickWidget(desk, hand, 5000);
        waitUntil(toastShown, kStepMs / 3);
    }
    EXPECT_EQ(participant("ubob").value("handL").toString().toStdString(), "up");
    EXPECT_TRUE(toastShown()) << "Alice's window shows no raised hand of Bob's";
    artifacts.save(desk.grab(list.frame), "bob-hand-up", "cb");
    shoot("bob-hand-up");
    desk.close(list.id);

    // Closing his window asks him to leave the meeting, not to go back from a room.
    EXPECT_TRUE(leaveByClosing(desk, b, pair.bobWindow, kStepMs))
        << "Bob could not leave by closing: " << windows(b).toStdString();
    EXPECT_TRUE(waitUntil([&] { return memberCount(a) == "Participants(1)"; }, kStepMs)) << memberCount(a).toStdString();
    shoot("bob-left");
}

// Bob records one video (a room offers no Record: he starts in the main room), goes on recording
// in his room and leaves the meeting from there, his Exit's "Leave Meeting": his recording is
// whole and converted then, as after any other leave.
TEST_F(OnlineClass, ARecordingInARoomIsConvertedWhenItsMemberLeavesFromTheRoom)
{
    const QString met = pair.meet(false);
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    OneVideoRecording his(desk, b, artifacts);
    ASSERT_TRUE(his.start(pair.bobWindow)) << "Bob's recording did not start";
    // Alice is told that he records, and stays.
    const auto told = [&] { return windowTitled(a, "hint").id != 0; };
    waitUntil(told, kStepMs / 2);
    for (int attempt = 0; attempt < 3 && told(); ++attempt) {
        a.clickWidget(desk, "MeetingCloseDialog/btnCancel", 5000);  // "Stay"
        waitUntil([&] { return !told(); }, 5000);
    }
    ASSERT_FALSE(told()) << "Alice's note that Bob records stayed";
    breakOutAndBack(Rooms::LeftOpen);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitUntil([&] { return his.recordedMs() >= 12000; }, kStepMs)) << his.recordedMs();
    shoot("bob-records-in-his-room");

    const QString leave = QStringLiteral("ExitOptionDlg/pushButtonExitMeeting");
    const auto bobHome = [&] { return b.meetingWindow(desk) == 0 && b.homeWindow(desk) != 0; };
    for (int attempt = 0; attempt < 3 && !bobHome(); ++attempt) {
        if (!b.widgetRect(leave, 0) && b.clickWidget(desk, "BottomBar/pushButtonExit")) b.widgetRect(leave, kStepMs / 6);
        if (b.clickWidget(desk, leave)) waitUntil(bobHome, kStepMs / 3);
    }
    ASSERT_TRUE(bobHome()) << "Bob is not back home: " << windows(b).toStdString();
    EXPECT_TRUE(waitUntil([&] { return !participant("ubob").contains("id"); }, kStepMs)) << "Bob is still in the meeting";
    shoot("bob-left-from-his-room");

    bool cutOff = false;
    const QString mp4 = his.converted(cutOff);
    ASSERT_FALSE(mp4.isEmpty()) << "Bob's recording was not converted after he left from his room";
    EXPECT_FALSE(cutOff) << "the transcoder took the recording for cut off";
    const double recorded = his.recordedS();
    ASSERT_GT(recorded, 10) << "the recorder wrote no stop of the recording";
    EXPECT_NEAR(Mp4{mp4}.seconds(), recorded, 0.5);
}

// After breakout rooms the host went into, a recording of one video still shows the camera it
// follows: Bob's stream, subscribed a second time in the room, is recorded through the
// subscription that remains. Alice makes Bob the host, both record one video, Bob ends the
// meeting: both MP4s hold his moving picture.
// The teacher double-clicks the student's tile in her strip: his video goes into a camera window
// on her screen and, through the class's free layout, on his.
TEST_F(OnlineClass, TheTeachersDoubleClickPutsTheStudentsVideoIntoACameraWindowForBoth)
{
    const QString met = pair.meet(true);
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    const QString staged = pair.bringBobOnStage(artifacts);
    ASSERT_TRUE(staged.isEmpty()) << staged.toStdString();
    const auto cameraWindow = [](Client& who) { return shows(who, "ToolWidget"); };
    doubleClickUntil(stripTile(pair.bobName), [&] { return cameraWindow(a); });
    if (HasFatalFailure()) return;
    EXPECT_TRUE(cameraWindow(a)) << "Alice's double click opened no camera window: " << windows(a).toStdString();
    EXPECT_TRUE(waitUntil([&] { return cameraWindow(b); }, kStepMs))
        << "Bob's window shows no camera window of Alice's layer: " << windows(b).toStdString();
    shoot("camera-window");
}

// The teacher double-clicks the student's video in its camera window: the window goes on both
// screens and his tile is back in both strips.
TEST_F(OnlineClass, TheTeachersDoubleClickOnTheCameraWindowPutsTheVideoBackForBoth)
{
    const QString held = cameraWindowOf(pair.bobName);
    bobInACameraWindow();
    if (HasFatalFailure()) return;
    shoot("camera-window");

    doubleClickUntil(held, [&] { return !shows(a, held); });
    if (HasFatalFailure()) return;
    for (Client* c : {&a, &b}) {
        EXPECT_TRUE(waitUntil([&] { return !shows(*c, held) && !shows(*c, "ToolWidget"); }, kStepMs))
            << c->name().toStdString() << "'s window still shows the camera window: "
            << QJsonDocument(c->widgets("ToolWidget", true)).toJson().toStdString();
        EXPECT_TRUE(waitUntil([&] { return shows(*c, stripTile(pair.bobName)); }, kStepMs))
            << c->name().toStdString() << "'s strip shows no tile of Bob";
    }
    shoot("camera-window-closed");
}

// A student who comes in after the teacher made a camera window gets it from the meeting
// service's store: Bob leaves, Alice, alone, puts her own video into a window, Bob joins again and
// both show it with her video.
TEST_F(OnlineClass, ALateStudentGetsTheTeachersCameraWindow)
{
    const QString met = pair.meet(true);
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    ASSERT_TRUE(leaveByClosing(desk, b, pair.bobWindow, kStepMs)) << "Bob could not leave: " << windows(b).toStdString();
    ASSERT_TRUE(waitUntil([&] { return participant("ubob").isEmpty(); }, kStepMs)) << "Bob is still in at the server";

    const QString held = cameraWindowOf("Alice");
    doubleClickUntil(stripTile("Alice"), [&] { return shows(a, held); });
    if (HasFatalFailure()) return;
    ASSERT_TRUE(shows(a, held)) << "Alice's double click put her video in no camera window: " << windows(a).toStdString();

    ASSERT_TRUE(b.joinByNumber(desk, pair.number, kStepMs).isEmpty()) << "Bob could not join";
    const QString in = pair.joined(b);
    ASSERT_TRUE(in.isEmpty()) << in.toStdString();
    EXPECT_TRUE(waitUntil([&] { return shows(b, held); }, kStepMs))
        << "Bob, come in late, shows no camera window with Alice's video: " << windows(b).toStdString()
        << QJsonDocument(b.widgets("ToolWidget", true)).toJson().toStdString();
    EXPECT_TRUE(shows(a, held)) << "Alice's camera window went when Bob came in";
    shoot("late-camera-window");
}

// The camera window outlives the student's leave: Bob, joined again, gets the window Alice made
// from the meeting service's store and shows it with his video again; Alice's window closes while
// he is away and holds his video again when he is back.
TEST_F(OnlineClass, TheStudentsCameraWindowComesBackWhenHeJoinsAgain)
{
    const QString held = cameraWindowOf(pair.bobName);
    bobInACameraWindow();
    if (HasFatalFailure()) return;

    ASSERT_TRUE(leaveByClosing(desk, b, pair.bobWindow, kStepMs)) << "Bob could not leave: " << windows(b).toStdString();
    ASSERT_TRUE(waitUntil([&] { return participant("ubob").isEmpty(); }, kStepMs)) << "Bob is still in at the server";
    EXPECT_TRUE(waitUntil([&] { return !shows(a, held); }, kStepMs)) << "Alice's window still shows Bob's camera window";
    ASSERT_TRUE(b.joinByNumber(desk, pair.number, kStepMs).isEmpty()) << "Bob could not join again";
    const QString in = pair.joined(b);
    ASSERT_TRUE(in.isEmpty()) << in.toStdString();

    for (Client* c : {&b, &a})
        EXPECT_TRUE(waitUntil([&] { return shows(*c, held); }, kStepMs))
            << c->name().toStdString() << "'s window, Bob joined again, shows no camera window with his video: "
            << windows(*c).toStdString() << QJsonDocument(c->widgets("ToolWidget", true)).toJson().toStdString();
    // Alice counts him back in the class.
    EXPECT_TRUE(waitUntil([&] { return memberCount(a).endsWith("(2)"); }, kStepMs)) << memberCount(a).toStdString();
    shoot("camera-window-after-rejoin");
}

// A class ended with the student's video in the teacher's grid leaves the next class free: there
// Alice drags Bob's tile down out of her strip, a camera window takes it on both screens and goes
// with her drag, and when she drags it on, Bob's window follows it to the same place on his board.
TEST_F(OnlineClass, TheClassAfterOneEndedInTheGridMovesADraggedCameraWindowForBoth)
{
    bobInACameraWindow();
    if (HasFatalFailure()) return;
    shoot("grid-camera-window");
    endTheClass();
    if (HasFatalFailure()) return;
    for (Client* c : {&a, &b})
        ASSERT_TRUE(waitUntil([&] {
            for (const Desk::Window& w : desk.windowsOf(c->pid()))
                if (w.title == QLatin1String("Warning") || w.title == QLatin1String("hint"))
                    c->answerBox(desk, w.title, "btnConfirm");
            return c->meetingWindow(desk) == 0 && c->homeWindow(desk) != 0;
        }, kStepMs)) << c->name().toStdString() << " is not home after the class ended: " << windows(*c).toStdString();

    const QString met = pair.meetSignedIn(true);
    ASSERT_TRUE(met.isEmpty()) << "the next class: " << met.toStdString();
    const QString staged = pair.bringBobOnStage(artifacts);
    ASSERT_TRUE(staged.isEmpty()) << staged.toStdString();
    const QString held = cameraWindowOf(pair.bobName);
    // Where the camera window lies on a board, in parts of it (the boards need not be of one size).
    const auto onBoard = [&](Client& c) -> std::optional<QRectF> {
        const std::optional<QRect> frame = c.widgetRect("ToolWidget", 2000), board = c.widgetRect("BoardSurface", 2000);
        if (!c.widgetRect(held, 0) || !frame || !board || board->width() < 100 || board->height() < 100) return {};
        return QRectF(double(frame->x() - board->x()) / board->width(), double(frame->y() - board->y()) / board->height(),
                      double(frame->width()) / board->width(), double(frame->height()) / board->height());
    };
    const auto said = [](const std::optional<QRectF>& r) {
        if (!r) return std::string("no camera window");
        return QString("%1,%2 %3x%4").arg(r->x(), 0, 'f', 3).arg(r->y(), 0, 'f', 3).arg(r->width(), 0, 'f', 3)
            .arg(r->height(), 0, 'f', 3).toStdString();
    };
    const auto near = [](const QRectF& p, const QRectF& q) {
        return std::abs(p.x() - q.x()) < 0.03 && std::abs(p.y() - q.y()) < 0.03;
    };
    // Alice's window once her drag has played out: at one place over half a second.
    const auto settledOnBoard = [&] {
        std::optional<QRectF> last, now;
        waitUntil([&] {
            last = std::exchange(now, onBoard(a));
            return last && now && *last == *now;
        }, kStepMs / 6, 500);
        return now;
    };

    // Down out of the strip, and on into the board.
    std::optional<QRectF> hers;
    for (int attempt = 0; attempt < 3 && !hers; ++attempt) {
        const std::optional<QRect> tile = settledRect(desk, a, stripTile(pair.bobName), pair.aliceWindow, kStepMs);
        ASSERT_TRUE(tile) << "Alice's strip shows no tile of Bob";
        desk.activate(pair.aliceWindow);
        const QPoint from = tile->center();
        std::vector<QPoint> path{from};
        for (int down = 10; down <= 250; down += 20) path.push_back(from + QPoint(down / 2, down));
        desk.drag(path, 40);
        if (waitUntil([&] { return onBoard(a).has_value(); }, kStepMs / 6, 200)) hers = settledOnBoard();
    }
    shoot("dragged-out");
    ASSERT_TRUE(hers) << "Alice's drag put Bob's video in no camera window: " << windows(a).toStdString()
                      << QJsonDocument(a.widgets("ToolWidget", true)).toJson().toStdString();
    // Her own window, at its own place: not a grid cell of the whole board.
    EXPECT_LT(hers->width(), 0.9) << said(hers);
    std::optional<QRectF> his;
    EXPECT_TRUE(waitUntil([&] { return (his = onBoard(b)) && near(*his, *hers); }, kStepMs, 500))
        << "Bob's camera window at " << said(his) << ", Alice's at " << said(hers);

    // Dragged on by its video, 160 px left and 60 down.
    const QRectF before = *hers;
    bool moved = false;
    for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
        const std::optional<QRect> video = settledRect(desk, a, held, pair.aliceWindow, kStepMs);
        ASSERT_TRUE(video) << "Alice's camera window shows no video of Bob";
        desk.activate(pair.aliceWindow);
        const QPoint from = video->center();
        desk.drag({from, from + QPoint(-10, 4), from + QPoint(-80, 30), from + QPoint(-160, 60)}, 40);
        moved = waitUntil([&] {
            const std::optional<QRectF> now = onBoard(a);
            return now && now->x() < before.x() - 0.05 && now->y() > before.y() + 0.03;
        }, 5000, 200);
        hers = settledOnBoard();
    }
    ASSERT_TRUE(moved) << "her drag did not move the camera window: " << said(hers) << " from " << said(before);
    ASSERT_TRUE(hers) << "her camera window went";
    EXPECT_TRUE(waitUntil([&] { return (his = onBoard(b)) && near(*his, *hers); }, kStepMs, 500))
        << "Bob's camera window at " << said(his) << ", Alice's moved to " << said(hers);
    shoot("camera-window-moved");
}

TEST_F(OnlineClass, OneVideoRecordedAfterBreakoutRoomsShowsTheCamera)
{
    const QString met = pair.meet(false);
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    breakOutAndBack(Rooms::HostInvited);
    if (HasFatalFailure()) return;
    shoot("meeting-after-host-came-in");
    oneVideoEachAfterHandOver(pair, artifacts);
}

}  // namespace
