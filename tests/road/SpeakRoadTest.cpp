// A meeting where everyone speaks: Alice hosts, Bob joins with his microphone closed (their two
// meeting clocks read alike, and a fresh join's never says the meeting is yet to start), opens it
// and is heard, stops and starts his camera, closes his microphone and raises his hand; Alice
// answers it with "Please speak", Bob is asked and turns his microphone on. Bob's link is dropped,
// then the server reports an exception to him: his pictures and sound come back. Alice leaves handing
// the host role to Bob, joins again, and Bob ends the meeting: she is told and is back home. Each step is read in both windows and, where media is
// the point, off the conference server's own account of what it receives. Screenshots go to
// <build>/test-artifacts/road_everyone_speaks/.

#include "RoadDriver.h"
#include "RoadMain.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <iostream>

using namespace zuv::road;

namespace {

constexpr int kStartMs = 120000;
constexpr int kStepMs = 60000;
constexpr int kToneA = kToneAlice;
constexpr int kToneB = kToneBob;


class Speak : public ::testing::Test {
protected:
    const zuv::test::ServiceInfo& service = zuv::test::ServiceInfo::shared();
    Desk desk;
    Artifacts artifacts{"road_everyone_speaks"};
    Client a{"sa", service, kToneA};
    Client b{"sb", service, kToneB};
    std::string roomId;

    void shoot(const QString& step)
    {
        for (Client* c : {&a, &b}) {
            if (!c->running()) continue;
            const unsigned long front = c->meetingWindow(desk) ? c->meetingWindow(desk) : c->homeWindow(desk);
            if (front) desk.activate(front);
            artifacts.save(c->screenshot(desk), step, c->name());
        }
    }

    QJsonObject room()
    {
        for (const QJsonValue& r : QJsonDocument::fromJson(QByteArray::fromStdString(service.controlGet("/conference/rooms"))).array())
            if (r.toObject().value("id").toString().toStdString() == roomId) return r.toObject();
        return {};
    }
    // The conference server's account of what it receives on the publish session of the person
    // whose user name is `user`; empty while there is none.
    QJsonObject receivedFrom(const QString& user) { return zuv::road::receivedFrom(service, room(), user); }

    // The meeting clock of a window's title bar ("Meeting Started: 00:06"), as a person reads it.
    QImage clockOf(unsigned long window)
    {
        const QRect f = desk.geometry(window);
        return desk.grab(QRect(f.x() + 112, f.y() + 4, 170, 24));
    }
    // Its words ("Meeting Started:" or "Meeting Start in:"), the digits left out.
    static QImage wordsOf(const QImage& clock) { return clock.copy(0, 0, 100, clock.height()); }
    static bool written(const QImage& look)
    {
        int dark = 0;
        for (int y = 0; y < look.height(); ++y)
            for (int x = 0; x < look.width(); ++x) dark += qGray(look.pixel(x, y)) < 110;
        return dark >= 20;
    }
    // What the clock of a meeting window that just came shows over its first seconds.
    std::vector<QImage> firstClocks(unsigned long window, int ms = 4000)
    {
        desk.activate(window);
        std::vector<QImage> looks;
        waitUntil([&] {
            const QImage look = clockOf(window);
            if (written(look) && (looks.empty() || looks.back() != look)) looks.push_back(look);
            return false;
        }, ms, 50);
        return looks;
    }
    // Whether every first look of a fresh join's clock says "Meeting Started:".
    void expectStarted(const std::vector<QImage>& looks, const QImage& started, const QString& who)
    {
        EXPECT_FALSE(looks.empty()) << who.toStdString() << "'s meeting window shows no clock";
        for (const QImage& look : looks)
            if (wordsOf(look) != started) {
                ADD_FAILURE() << who.toStdString() << "'s clock right after his join is no \"Meeting Started:\" (see "
                              << artifacts.save(look, "fresh-join-clock", who).toStdString() << ")";
                return;
            }
    }

    // The name bar at the foot of the second tile (the one who is not the host), as a person reads
    // its microphone mark.
    QImage secondNameBar(unsigned long window)
    {
        desk.activate(window);
        const QRect f = desk.geometry(window);
        return desk.grab(QRect(f.x() + f.width() / 2 + 4, f.y() + f.height() - 18 - 60, 80, 10));
    }
    // The middle of the second tile.
    QImage secondTile(unsigned long window)
    {
        desk.activate(window);
        const QRect f = desk.geometry(window);
        return desk.grab(QRect(f.x() + f.width() / 2 + 40, f.y() + f.height() / 4, f.width() / 2 - 80, f.height() / 2));
    }
    // Whether the second tile shows the test camera, and moving, within a step.
    bool secondTileMoves(unsigned long window)
    {
        QImage firstLook;
        return waitUntil([&] {
            const QImage look = secondTile(window);
            if (!showsTestCamera(look)) return false;
            if (firstLook.isNull()) firstLook = look;
            return look != firstLook;
        }, kStepMs, 500);
    }
};


TEST_F(Speak, ParticipantOpensMicrophoneRestartsCameraAndIsAskedToSpeak)
{
    ASSERT_TRUE(desk.ok()) << "no X server (run inside scripts/test-env)";
    ASSERT_TRUE(a.start());
    ASSERT_TRUE(b.start());
    int left = 0;
    for (Client* c : {&a, &b}) {
        ASSERT_TRUE(waitUntil([&] { return c->homeWindow(desk) != 0; }, kStartMs)) << c->log().toStdString();
        const unsigned long w = c->homeWindow(desk);
        desk.moveTo(w, left, 0);
        left += desk.geometry(w).width() + 8;
    }
    {
        const QString why = a.signIn(desk, "alice", "alice-pass", "Alice", kStepMs);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    }
    {
        const QString why = b.signIn(desk, "bob", "bob-pass", "Bob", kStepMs);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    }

    const QString number = a.createMeeting(desk, false, kStepMs);
    ASSERT_FALSE(number.isEmpty()) << "no new meeting on Alice's list";
    roomId = "room-" + number.toStdString();

    // Alice joins with camera and microphone; Bob with his camera only.
    ASSERT_EQ(a.joinByNumber(desk, number, kStepMs), "");
    ASSERT_TRUE(a.joinOutcome(kStepMs * 2).startsWith("You are in the meeting"));
    ASSERT_TRUE(waitUntil([&] { return a.meetingWindow(desk) != 0 && a.homeWindow(desk) == 0; }, kStepMs));
    desk.moveTo(a.meetingWindow(desk), 0, 660);
    ASSERT_EQ(b.joinByNumber(desk, number, kStepMs, true, false), "");
    const QString bobJoined = b.joinOutcome(kStepMs * 2);
    ASSERT_TRUE(bobJoined.startsWith("You are in the meeting")) << bobJoined.toStdString();
    ASSERT_TRUE(waitUntil([&] { return b.meetingWindow(desk) != 0 && b.homeWindow(desk) == 0; }, kStepMs));
    const unsigned long aliceWindow = a.meetingWindow(desk), bobWindow = b.meetingWindow(desk);
    const std::vector<QImage> bobsFirstClocks = firstClocks(bobWindow);
    desk.moveTo(aliceWindow, 0, 0);
    desk.moveTo(bobWindow, 640, 324);
    shoot("joined");

    // Both meeting clocks count from the meeting's start on the server's clock: looked at in one
    // moment they read the same (their seconds turn over at different instants, so not every look
    // agrees), and neither said "Meeting Start in" after a join to a meeting already running.
    desk.activate(bobWindow);  // on top; Alice's title bar is clear of it
    QImage started, lastAlice;
    int agreed = 0, turned = 0;
    waitUntil([&] {
        const QImage a1 = clockOf(aliceWindow), b1 = clockOf(bobWindow), a2 = clockOf(aliceWindow);
        if (!lastAlice.isNull() && a1 != lastAlice) ++turned;
        lastAlice = a1;
        if (written(a1) && a1 == a2 && b1 == a1) {
            ++agreed;
            started = wordsOf(a1);
        }
        return agreed >= 3 && turned >= 2;
    }, 20000, 150);
    EXPECT_GE(turned, 2) << "Alice's meeting clock does not run";
    EXPECT_GE(agreed, 3) << "the two meeting clocks read different times at one moment (see "
                         << artifacts.save(clockOf(aliceWindow), "clock", "sa").toStdString() << " and "
                         << artifacts.save(clockOf(bobWindow), "clock", "sb").toStdString() << ")";
    if (!started.isNull()) expectStarted(bobsFirstClocks, started, "sb");

    // Bob's camera reaches the server and Alice's window; his microphone sends silence.
    ASSERT_TRUE(waitUntil([&] { return receivedFrom("ubob").value("videoFrames").toInt() >= 30; }, kStepMs))
        << service.controlGet("/conference/rooms") << "\n" << service.controlGet("/conference/media");
    EXPECT_TRUE(waitUntil([&] { return showsTestCamera(secondTile(aliceWindow)); }, kStepMs))
        << "Alice's window shows no picture of Bob";
    const Client::Level closed = a.hears(kToneB, 1500);
    EXPECT_FALSE(hearsTone(closed, kToneB)) << "Alice hears Bob before he opened his microphone: RMS " << closed.rms;
    const int quietRms = receivedFrom("ubob").value("audioRms").toInt();

    // Bob opens his microphone with his toolbar's first button ("Unmute").
    QList<QImage> mutedMarks;  // the mark as Alice's window shows it closed
    waitUntil([&] {
        mutedMarks << secondNameBar(aliceWindow);
        return mutedMarks.size() >= 5;
    }, 3000, 100);
    ASSERT_TRUE(pressBarButton(desk, b, "toolButtonAudio")) << "Bob's microphone button did not change";
    Client::Level heard;
    EXPECT_TRUE(waitUntil([&] { return hearsTone(heard = a.hears(kToneB), kToneB); }, kStepMs))
        << "Alice does not hear Bob's tone: RMS " << heard.rms << ", loudest at " << heard.loudestHz << " Hz";
    const int openRms = receivedFrom("ubob").value("audioRms").toInt();
    std::cout << "Bob's audio at the server: " << quietRms << " closed, " << openRms << " open" << std::endl;
    RecordProperty("bob_audio_rms", std::to_string(quietRms) + " " + std::to_string(openRms));
    EXPECT_GT(openRms, std::max(1000, quietRms * 4)) << service.controlGet("/conference/media");
    EXPECT_TRUE(waitUntil([&] { return !mutedMarks.contains(secondNameBar(aliceWindow)); }, kStepMs))
        << "Alice's window still shows Bob's microphone closed";
    shoot("bob-unmuted");

    // Bob stops his camera: his picture leaves Alice's window and nothing comes to the server;
    // he starts it again and it comes back, moving.
    ASSERT_TRUE(pressBarButton(desk, b, "toolButtonCamera")) << "Bob's camera button did not change";
    EXPECT_TRUE(waitUntil([&] { return !showsTestCamera(secondTile(aliceWindow)); }, kStepMs))
        << "Alice still sees Bob's picture after he stopped his camera";
    const auto framesAt = [&] { return receivedFrom("ubob").value("videoFrames").toInt(); };
    int stopped = framesAt();
    EXPECT_TRUE(waitUntil([&] {
        const int now = framesAt();
        const bool still = now == stopped;
        stopped = now;
        return still;
    }, kStepMs, 1500)) << "Bob's pictures still reach the server after he stopped his camera";
    shoot("bob-camera-stopped");
    ASSERT_TRUE(pressBarButton(desk, b, "toolButtonCamera")) << "Bob's camera button did not change back";
    EXPECT_TRUE(waitUntil([&] { return framesAt() >= stopped + 30; }, kStepMs))
        << "Bob's pictures do not reach the server again: " << service.controlGet("/conference/media");
    EXPECT_TRUE(secondTileMoves(aliceWindow)) << "Bob's picture does not come back on Alice's window";
    // And he is still heard.
    EXPECT_TRUE(waitUntil([&] { return hearsTone(heard = a.hears(kToneB), kToneB); }, kStepMs));
    shoot("bob-camera-back");

    // Bob closes his microphone again, raises his hand in the participant list, and Alice
    // answers the hand with "Please speak": his microphone opens and she hears him.
    ASSERT_TRUE(pressBarButton(desk, b, "toolButtonAudio")) << "Bob's microphone button did not change";
    EXPECT_TRUE(waitUntil([&] { return !hearsTone(a.hears(kToneB), kToneB); }, kStepMs)) << "Alice still hears Bob";
    Desk::Window list;
    auto listShown = [&] {
        for (const Desk::Window& w : desk.windowsOf(b.pid()))
            if (w.title.startsWith(QLatin1String("Participants"))) list = w;
        return list.id != 0;
    };
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        if (b.clickWidget(desk, "BottomBar/toolButtonMember")) opened = waitUntil(listShown, kStepMs / 3);
    }
    ASSERT_TRUE(opened) << "Bob's participant list did not open";
    desk.activate(list.id);
    artifacts.save(desk.grab(list.frame), "participants", "sb");
    // His own row (named after him): its hand, under "Handup", and its microphone, under
    // "Microphone", struck through in red while it is closed.
    const QRect hand = b.widgetRect("RosterListView/@Bob/handupBtn", kStepMs).value_or(QRect());
    const QRect micCell = b.widgetRect("RosterListView/@Bob/microphoneBtn", kStepMs).value_or(QRect());
    ASSERT_FALSE(hand.isNull() || micCell.isNull()) << "Bob's list has no row of his with hand and microphone";
    const QImage handDown = desk.grab(hand);
    const auto struckThrough = [&] {
        desk.activate(list.id);
        return showsListRed(desk.grab(micCell));
    };
    // The list draws its rows as it opens: read once drawn.
    EXPECT_TRUE(waitUntil(struckThrough, kStepMs, 300)) << "Bob's own row shows his closed microphone open";
    Desk::Window toast;
    auto toastShown = [&] {
        toast = {};
        for (const Desk::Window& w : desk.windowsOf(a.pid()))
            if (w.title == QLatin1String("Hand Raise Toast")) toast = w;
        return toast.id != 0;
    };
    // The server's word decides a second click (which would lower the hand): his own list shows
    // the hand once the server has told his client, which may come after Alice's note.
    const auto handUp = [&] {
        for (const QJsonValue& p : room().value("participants").toArray())
            if (p.toObject().value("user").toString() == "ubob") return p.toObject().value("handL").toString() == "up";
        return false;
    };
    bool raised = false;
    for (int attempt = 0; attempt < 3 && !raised; ++attempt) {
        if (!handUp()) b.clickWidget(desk, "RosterListView/@Bob/handupBtn");
        raised = waitUntil(toastShown, kStepMs / 3);
    }
    EXPECT_TRUE(handUp()) << service.controlGet("/conference/rooms");
    EXPECT_TRUE(waitUntil([&] { desk.activate(list.id); return desk.grab(hand) != handDown; }, kStepMs))
        << "Bob's hand in his list did not change";
    artifacts.save(desk.grab(list.frame), "hand-raised", "sb");
    ASSERT_TRUE(raised) << "Alice's window shows no raised hand";
    artifacts.save(desk.grab(toast.frame), "hand-toast", "sa");
    // "Please speak" on the note.
    QList<QImage> closedMarks;
    waitUntil([&] {
        closedMarks << secondNameBar(aliceWindow);
        return closedMarks.size() >= 5;
    }, 3000, 100);
    for (int attempt = 0; attempt < 3 && toastShown(); ++attempt) {
        a.clickWidget(desk, "RaiseHandToastWidget/btnAllowSpeak", 5000);
        waitUntil([&] { return !toastShown(); }, kStepMs / 3);
    }
    EXPECT_FALSE(toastShown()) << "the raised-hand note stayed on Alice's screen";
    // Each side's own account (what it sent and what it was told) says why, if it did not.
    auto accounts = [&] {
        QString out = QString::fromStdString(service.controlGet("/conference/events"));
        for (Client* c : {&a, &b}) {
            const QStringList lines =
                c->log().split('\n').filter(QRegularExpression("controlUserDevice|[Mm]ute|[Hh]and|[Ss]tage|participant"));
            out += QStringLiteral("\n%1:\n%2").arg(c->name(), lines.mid(std::max<qsizetype>(0, lines.size() - 40)).join('\n'));
        }
        return out.toStdString();
    };
    // Bob is asked, and turns his microphone on ("Turn on microphone").
    Desk::Window asked;
    auto askedShown = [&] {
        asked = {};
        for (const Desk::Window& w : desk.windowsOf(b.pid()))
            if (w.title == QLatin1String("hint")) asked = w;
        return asked.id != 0;
    };
    ASSERT_TRUE(waitUntil(askedShown, kStepMs)) << "Bob is not asked to open his microphone\n" << accounts();
    desk.activate(asked.id);
    artifacts.save(desk.grab(asked.frame), "asked-to-speak", "sb");
    for (int attempt = 0; attempt < 3 && askedShown(); ++attempt) {
        b.clickWidget(desk, "CustomMessageDialog/btnConfirm", 5000);
        waitUntil([&] { return !askedShown(); }, kStepMs / 3);
    }
    EXPECT_TRUE(waitUntil([&] { return hearsTone(heard = a.hears(kToneB), kToneB); }, kStepMs))
        << "Bob's microphone did not open on Alice's \"Please speak\": RMS " << heard.rms << "\n" << accounts();
    EXPECT_TRUE(waitUntil([&] { return !closedMarks.contains(secondNameBar(aliceWindow)); }, kStepMs))
        << "Alice's window still shows Bob's microphone closed";
    EXPECT_TRUE(waitUntil([&] { return !struckThrough(); }, kStepMs))
        << "Bob's own row still shows his microphone closed (see "
        << artifacts.save(desk.grab(list.frame), "own-row-after-please-speak", "sb").toStdString() << ")";
    shoot("bob-asked-to-speak");

    // Bob's link is dropped without a close frame, then the server reports an exception to him:
    // the meeting goes on, his pictures and sound come back, and nothing asks him anything.
    desk.close(list.id);
    auto bobsLink = [&] {
        const QJsonObject r = room();
        QString participant;
        for (const QJsonValue& p : r.value("participants").toArray())
            if (p.toObject().value("user").toString() == "ubob") participant = p.toObject().value("id").toString();
        for (const QJsonValue& s : QJsonDocument::fromJson(QByteArray::fromStdString(service.controlGet("/conference/sessions"))).array())
            if (s.toObject().value("participantId").toString() == participant && s.toObject().value("loggedIn").toBool())
                return s.toObject().value("sid").toString();
        return QString();
    };
    auto boxOnBob = [&] {
        for (const Desk::Window& w : desk.windowsOf(b.pid()))
            if (w.id != bobWindow && (w.title == QLatin1String("Warning") || w.title == QLatin1String("hint"))) return true;
        return false;
    };
    for (const char* fault : {"reset", "serverException"}) {
        const QString sid = bobsLink();
        ASSERT_FALSE(sid.isEmpty()) << service.controlGet("/conference/sessions");
        if (QLatin1String(fault) == QLatin1String("reset"))
            service.controlPost("/conference/fault", QStringLiteral("{\"kind\":\"reset\",\"sid\":\"%1\"}").arg(sid).toStdString());
        else
            service.controlPost("/conference/push", QStringLiteral("{\"event\":\"serverException\",\"args\":[{}],\"sid\":\"%1\"}")
                                                       .arg(sid).toStdString());
        // After the drop a new link takes him up again (a new session id); his media flows on.
        if (QLatin1String(fault) == QLatin1String("reset"))
            EXPECT_TRUE(waitUntil([&] { const QString now = bobsLink(); return !now.isEmpty() && now != sid; }, kStepMs))
                << "Bob's client did not take the meeting up again\n" << service.controlGet("/conference/sessions");
        else
            EXPECT_TRUE(waitUntil([&] { return !bobsLink().isEmpty(); }, kStepMs)) << service.controlGet("/conference/sessions");
        const int from = framesAt();
        EXPECT_TRUE(waitUntil([&] { return framesAt() >= from + 30; }, kStepMs)) << fault << ": Bob's pictures did not come back";
        EXPECT_TRUE(waitUntil([&] { return showsTestCamera(secondTile(aliceWindow)); }, kStepMs))
            << fault << ": Alice's window lost Bob's picture";
        EXPECT_TRUE(waitUntil([&] { return hearsTone(heard = a.hears(kToneB), kToneB); }, kStepMs))
            << fault << ": Alice no longer hears Bob";
        EXPECT_FALSE(boxOnBob()) << fault << ": a box asks Bob something";
        EXPECT_TRUE(b.meetingWindow(desk) == bobWindow) << fault << ": Bob's meeting window went";
        shoot(QStringLiteral("after-%1").arg(fault));
    }

    // The service stops hearing and answering Bob's publication, as on a path that died: once its
    // consent lapses his client publishes again by itself, and Alice sees and hears him again while
    // his own window keeps showing his camera.
    {
        const QString lost = zuv::road::loseThePublication(service, [&] { return room(); }, "ubob");
        EXPECT_TRUE(lost.isEmpty()) << lost.toStdString();
        EXPECT_TRUE(secondTileMoves(aliceWindow)) << "Alice's window does not show Bob's picture again";
        EXPECT_TRUE(secondTileMoves(bobWindow)) << "Bob's window no longer shows his camera";
        EXPECT_TRUE(waitUntil([&] { return hearsTone(heard = a.hears(kToneB), kToneB); }, kStepMs))
            << "Alice no longer hears Bob after his publication was lost";
        EXPECT_FALSE(boxOnBob()) << "a box asks Bob something after his publication came back";
        shoot("after-lost-publication");

        // The same of Alice's subscription to him: her client subscribes again, and his picture
        // comes back to her window.
        int sentToAlice = 0;
        const QString unsubscribed = zuv::road::loseTheSession(
            service, "Alice's subscription to Bob", [&] { return zuv::road::subscriptionTo(service, room(), "ubob"); },
            [&] {
                const QString id = zuv::road::subscriptionTo(service, room(), "ubob");
                for (const QJsonValue& s : QJsonDocument::fromJson(QByteArray::fromStdString(service.controlGet("/conference/media")))
                                               .object().value("sessions").toArray())
                    if (s.toObject().value("id").toString() == id) sentToAlice = s.toObject().value("packets").toObject().value("out").toInt();
                return sentToAlice >= 100;
            });
        EXPECT_TRUE(unsubscribed.isEmpty()) << unsubscribed.toStdString();
        EXPECT_TRUE(secondTileMoves(aliceWindow)) << "Alice's window does not show Bob's picture after her subscription was lost";
        EXPECT_TRUE(waitUntil([&] { return hearsTone(heard = a.hears(kToneB), kToneB); }, kStepMs))
            << "Alice no longer hears Bob after her subscription was lost";
        shoot("after-lost-subscription");
    }

    // Alice leaves with Exit, handing the host role to Bob in the leave dialog.
    Desk::Window leave;
    auto leaveShown = [&] {
        leave = {};
        for (const Desk::Window& w : desk.windowsOf(a.pid()))
            if (w.title == QLatin1String("Exit meeting")) leave = w;
        return leave.id != 0;
    };
    for (int attempt = 0; attempt < 3 && !leaveShown(); ++attempt) {
        if (a.clickWidget(desk, "BottomBar/pushButtonExit")) waitUntil(leaveShown, kStepMs / 3);
    }
    ASSERT_TRUE(leaveShown()) << "Alice's Exit opened no leave dialog";
    desk.activate(leave.id);
    artifacts.save(desk.grab(leave.frame), "leave-dialog", "sa");
    // Bob, the only one she can hand the meeting to, then "Leave Meeting".
    for (int attempt = 0; attempt < 3 && leaveShown(); ++attempt) {
        if (!a.clickWidget(desk, "MeetingLeaveDialog/memberListWidget/@Bob", 5000)) continue;
        a.clickWidget(desk, "MeetingLeaveDialog/btnLeaveMeeting", 5000);
        waitUntil([&] { return !leaveShown(); }, kStepMs / 3);
    }
    EXPECT_TRUE(waitUntil([&] { return a.homeWindow(desk) != 0 && a.meetingWindow(desk) == 0; }, kStepMs))
        << "Alice is not back home after leaving";
    EXPECT_TRUE(a.running());
    // The meeting goes on with Bob as its host: the server says so, and his window still holds the
    // meeting, with the host's crown (orange) on his own tile now.
    auto role = [&](const QString& user) {
        for (const QJsonValue& p : room().value("participants").toArray())
            if (p.toObject().value("user").toString() == user) return p.toObject().value("role").toString();
        return QString();
    };
    EXPECT_TRUE(waitUntil([&] { return room().value("connected").toArray().size() == 1 && role("ubob") == "presenter"; },
                          kStepMs))
        << service.controlGet("/conference/rooms");
    // The crown on his tile, read from the tile by name: the chat overlay stands over the corner
    // of the window where the first tile's bar lies, and the tile's own bar keeps its marks for the
    // video's drawing of its name, hidden itself.
    auto crownOnBobsTile = [&] {
        const QJsonArray found = b.widgets("VideoContainer@Bob/iconHost", true);
        return !found.isEmpty() && !found[0].toObject().value("hidden").toBool(true);
    };
    EXPECT_TRUE(b.meetingWindow(desk) == bobWindow) << "Bob's meeting window went";
    EXPECT_TRUE(waitUntil(crownOnBobsTile, kStepMs)) << "Bob's window shows him no host";
    const int framesBefore = framesAt();
    EXPECT_TRUE(waitUntil([&] { return framesAt() >= framesBefore + 30; }, kStepMs))
        << "Bob's pictures stopped when Alice left";
    shoot("alice-left-bob-hosts");

    // Alice joins again; Bob, the host now, ends the meeting for everyone ("End Meeting").
    ASSERT_EQ(a.joinByNumber(desk, number, kStepMs), "");
    const QString again = a.joinOutcome(kStepMs * 2);
    ASSERT_TRUE(again.startsWith("You are in the meeting")) << again.toStdString();
    ASSERT_TRUE(waitUntil([&] { return room().value("connected").toArray().size() == 2; }, kStepMs));
    ASSERT_TRUE(waitUntil([&] { return a.meetingWindow(desk) != 0; }, kStepMs));
    if (!started.isNull()) expectStarted(firstClocks(a.meetingWindow(desk)), started, "sa");
    Desk::Window end;
    auto endShown = [&] {
        end = {};
        for (const Desk::Window& w : desk.windowsOf(b.pid()))
            if (w.title == QLatin1String("Exit meeting")) end = w;
        return end.id != 0;
    };
    for (int attempt = 0; attempt < 3 && !endShown(); ++attempt) {
        if (b.clickWidget(desk, "BottomBar/pushButtonExit")) waitUntil(endShown, kStepMs / 3);
    }
    ASSERT_TRUE(endShown()) << "Bob's Exit opened no leave dialog";
    artifacts.save(desk.grab(end.frame), "end-dialog", "sb");
    for (int attempt = 0; attempt < 3 && endShown(); ++attempt) {
        b.clickWidget(desk, "MeetingLeaveDialog/btnFinishMeeting", 5000);
        waitUntil([&] { return !endShown(); }, kStepMs / 3);
    }
    // Alice is told (a box she confirms, if one comes) and is back home with her client running;
    // so is Bob.
    bool told = false;
    EXPECT_TRUE(waitUntil([&] {
        for (const Desk::Window& w : desk.windowsOf(a.pid()))
            if (w.title == QLatin1String("Warning") || w.title == QLatin1String("hint")) {
                told = true;
                artifacts.save(desk.grab(w.frame), "told-ended", "sa");
                a.answerBox(desk, w.title, "btnConfirm");
            }
        return a.meetingWindow(desk) == 0 && a.homeWindow(desk) != 0;
    }, kStepMs)) << "Alice is not back home after Bob ended the meeting";
    EXPECT_TRUE(told) << "nothing told Alice that the host closed the meeting";
    EXPECT_TRUE(a.pageShows("document.getElementById('banner').textContent === 'The meeting has ended.'", kStepMs))
        << a.banner().toStdString();
    EXPECT_TRUE(waitUntil([&] { return b.meetingWindow(desk) == 0 && b.homeWindow(desk) != 0; }, kStepMs))
        << "Bob is not back home after ending the meeting";
    EXPECT_TRUE(waitUntil([&] { return room().value("connected").toArray().isEmpty(); }, kStepMs))
        << service.controlGet("/conference/rooms");
    EXPECT_TRUE(a.running() && b.running()) << "a client quit when the meeting ended";
    shoot("ended");
    std::cout << "screenshots: " << artifacts.folder().toStdString() << std::endl;
}

}  // namespace
