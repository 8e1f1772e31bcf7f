// Who comes in and who comes back. Alice's class goes live, she opens her list of link requests
// from the tool box (the bar's More) and starts taking them; viewers of her live class ask (the service's control stands for
// the live page's buttons): she rejects Carol and agrees to Bob, whose row waits for him; Carol
// asks again and withdraws; Dave's request goes when she stops taking them. Bob's link drops and the
// server no longer knows him: his window stays and joins the same meeting again. With tickets of
// a short life his client refreshes its ticket, so a link dropped after the first one expired
// resumes as the same participant. Screenshots go to <build>/test-artifacts/road_link_requests/.

#include "RoadDriver.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <iostream>
#include <memory>
#include <optional>

using namespace zuv::road;

namespace {

constexpr int kStartMs = 120000;
constexpr int kStepMs = 60000;

QJsonObject json(const std::string& text) { return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object(); }
QJsonArray jsonArray(const std::string& text) { return QJsonDocument::fromJson(QByteArray::fromStdString(text)).array(); }
std::string text(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(); }
std::string tellWhy(const QString& why) { return why.toStdString(); }

class Admission : public ::testing::Test {
protected:
    const zuv::test::ServiceInfo& service = zuv::test::ServiceInfo::shared();
    Desk desk;
    Artifacts artifacts{QStringLiteral("road_link_requests/admission")};
    Client a{"aa", service};
    Client b{"ab", service};
    QString number;

    void shoot(const QString& step)
    {
        for (Client* c : {&a, &b}) {
            if (!c->running()) continue;
            const unsigned long front = c->meetingWindow(desk) ? c->meetingWindow(desk) : c->homeWindow(desk);
            if (front) desk.activate(front);
            artifacts.save(c->screenshot(desk), step, c->name());
        }
    }
    QString join(Client& c)
    {
        if (QString why = c.joinByNumber(desk, number, kStepMs); !why.isEmpty()) return why;
        const QString outcome = c.joinOutcome(kStepMs * 2);
        if (!outcome.startsWith("You are in the meeting")) return "join: " + outcome;
        if (!waitUntil([&] { return c.meetingWindow(desk) != 0 && c.homeWindow(desk) == 0; }, kStepMs))
            return "no meeting window";
        return {};
    }
    QJsonObject conference() const { return json(service.controlGet("/meeting/conferences/" + number.toStdString())); }
    QString linkSwitch() const
    {
        return json(conference().value("extend_json").toString().toStdString()).value("if_link").toString();
    }
    // The service's account of a viewer's request ("waiting", "accepted", ...); "" when none.
    QString request(const QString& uid) const
    {
        for (const QJsonValue& r : jsonArray(service.controlGet("/meeting/link/requests/" + number.toStdString())))
            if (r.toObject().value("uid").toString() == uid) return r.toObject().value("state").toString();
        return {};
    }
    QJsonObject apply(const QString& uid)
    {
        return json(service.controlPost("/meeting/link/apply", text({{"conference_id", number}, {"uid", uid}})));
    }
    // The row of Alice's list that names `name`: its `part` (a button or label of the row), as
    // the probe shows it; empty when there is no such row.
    QJsonObject rowPart(const QString& name, const QString& part) const
    {
        std::optional<QRect> row;
        for (const QJsonValue& v : a.widgets("MeetingApplyJoinListView/ApplyJoinItem/nameLabel")) {
            const QJsonObject l = v.toObject();
            if (l.value("visible").toBool() && l.value("text").toString() == name)
                row = QRect(l.value("x").toInt(), l.value("y").toInt(), l.value("width").toInt(), l.value("height").toInt());
        }
        if (!row) return {};
        for (const QJsonValue& v : a.widgets("MeetingApplyJoinListView/ApplyJoinItem/" + part)) {
            const QJsonObject w = v.toObject();
            const int mid = w.value("y").toInt() + w.value("height").toInt() / 2;
            if (w.value("visible").toBool() && mid >= row->top() - 32 && mid <= row->bottom() + 32) return w;
        }
        return {};
    }
    bool clickRow(const QString& name, const QString& button)
    {
        QJsonObject w;
        if (!waitUntil([&] { return !(w = rowPart(name, button)).isEmpty() && w.value("enabled").toBool(); }, kStepMs))
            return false;
        desk.activate(w.value("window").toString().toULong());
        desk.click(w.value("x").toInt() + w.value("width").toInt() / 2, w.value("y").toInt() + w.value("height").toInt() / 2);
        return true;
    }
    bool rowShows(const QString& name, const QString& part, int ms = kStepMs)
    {
        return waitUntil([&] { return !rowPart(name, part).isEmpty(); }, ms);
    }
};

TEST_F(Admission, TheHostRejectsAgreesAndRemovesFromHerList)
{
    ASSERT_TRUE(desk.ok()) << "no X server (run inside scripts/test-env)";
    const QString started = startAndSignIn(desk, a, b, kStartMs, kStepMs);
    ASSERT_TRUE(started.isEmpty()) << tellWhy(started);
    number = json(service.controlPost("/meeting/conferences", R"({"host_uid":"ualice","name":"Live class","app_mode":2})"))
                 .value("conference_id").toString();
    ASSERT_FALSE(number.isEmpty());
    ASSERT_EQ(join(a), "");
    const unsigned long aliceWindow = a.meetingWindow(desk);
    desk.moveTo(aliceWindow, 0, 0);

    // Viewers ask while the class is live: she goes live from her bar's Live.
    ASSERT_TRUE(askLive(desk, a, "#start", [&] { return conference().value("live").toBool(); }, &artifacts, kStepMs))
        << "the class never went live: " << text(conference());
    // Her list, from the tool box (the bar's More): its requests button is on once she is live.
    const QString opened = openLinkRequests(desk, a, &artifacts, [&] {
        EXPECT_EQ(a.widgetState("MoreToolPanel/live_link").value("text").toString(), "Requests to Speak");
        EXPECT_TRUE(a.widgetState("MoreToolPanel/live_link").value("icon").toBool()) << "the requests button has no picture";
    }, kStepMs);
    ASSERT_TRUE(opened.isEmpty()) << tellWhy(opened);
    EXPECT_TRUE(waitUntil([&] { return a.widgetState("MeetingApplyJoinListView/switchButton").value("text") == "Take Requests"; }, kStepMs))
        << text(a.widgetState("MeetingApplyJoinListView/switchButton"));
    EXPECT_TRUE(a.widgetState("MeetingApplyJoinListView/lbHint").value("visible").toBool());
    EXPECT_EQ(json(service.controlPost("/meeting/link/apply", text({{"conference_id", number}, {"uid", "ucarol"}}))).value("sent").toInt(), 0)
        << "a request got through while the link was closed";

    // She starts taking them: the service's link opens and her button says she may stop. The list
    // was just shown and placed: her click goes where its button is once the program has the list
    // where the X server has it (a click on the place from before reached nothing, her list never
    // heard it), and one lost so is clicked again.
    switchLinkRequests(desk, a, [&] { return linkSwitch() == "1"; }, kStepMs);
    if (!waitUntil([&] { return linkSwitch() == "1"; }, kStepMs)) {
        // What the screen showed and whether her list heard the click and asked the service.
        shoot("switch-not-taken");
        QStringList heard;
        for (const QString& line : a.log().split('\n'))
            if (line.contains("switchButton") || line.contains("LinkSwitcher") || line.contains("LIVE-LINK") ||
                line.contains("ApplyJoin"))
                heard << line;
        ADD_FAILURE() << "the link did not open: " << text(conference()) << "\n" << heard.join('\n').toStdString();
    }
    EXPECT_TRUE(waitUntil([&] { return a.widgetState("MeetingApplyJoinListView/switchButton").value("text") == "Stop Taking Requests"; }, kStepMs))
        << text(a.widgetState("MeetingApplyJoinListView/switchButton"));

    // Carol and Bob ask; both rows show, in that order.
    EXPECT_EQ(apply("ucarol").value("sent").toInt(), 1);
    EXPECT_EQ(apply("ubob").value("sent").toInt(), 1);
    ASSERT_TRUE(rowShows("Carol", "agreeBtn")) << "no row for Carol";
    ASSERT_TRUE(rowShows("Bob", "agreeBtn")) << "no row for Bob";
    EXPECT_LT(rowPart("Carol", "nameLabel").value("y").toInt(), rowPart("Bob", "nameLabel").value("y").toInt());
    shoot("two-ask");

    // She rejects Carol: the row goes and the service has the answer.
    ASSERT_TRUE(clickRow("Carol", "rejectBtn"));
    EXPECT_TRUE(waitUntil([&] { return request("ucarol") == "rejected"; }, kStepMs)) << request("ucarol").toStdString();
    EXPECT_TRUE(waitUntil([&] { return rowPart("Carol", "nameLabel").isEmpty(); }, kStepMs)) << "Carol's row stayed";

    // She agrees to Bob: the service has her answer and his row waits for him to come in.
    ASSERT_TRUE(clickRow("Bob", "agreeBtn"));
    EXPECT_TRUE(waitUntil([&] { return request("ubob") == "accepted"; }, kStepMs)) << request("ubob").toStdString();
    EXPECT_TRUE(rowShows("Bob", "lbConnection")) << "Bob's row does not wait for him";
    EXPECT_TRUE(rowPart("Bob", "lbConnection").value("text").toString().startsWith("Connecting("))
        << text(rowPart("Bob", "lbConnection"));
    EXPECT_TRUE(rowPart("Bob", "agreeBtn").isEmpty());
    shoot("bob-agreed");

    // Carol asks again and thinks better of it: her row comes and goes.
    EXPECT_EQ(apply("ucarol").value("sent").toInt(), 1);
    ASSERT_TRUE(rowShows("Carol", "agreeBtn")) << "no row for Carol's second request";
    EXPECT_EQ(json(service.controlPost("/meeting/link/withdraw", text({{"conference_id", number}, {"uid", "ucarol"}})))
                  .value("sent").toInt(), 1);
    EXPECT_TRUE(waitUntil([&] { return rowPart("Carol", "nameLabel").isEmpty(); }, kStepMs)) << "Carol's withdrawn row stayed";

    // Dave asks; she stops taking requests: his waiting row goes, the service's link is closed
    // and ends his request, and her list says nobody may ask.
    EXPECT_EQ(apply("udave").value("sent").toInt(), 1);
    ASSERT_TRUE(rowShows("Dave", "rejectBtn")) << "no row for Dave";
    ASSERT_TRUE(a.clickWidget(desk, "MeetingApplyJoinListView/switchButton"));
    EXPECT_TRUE(waitUntil([&] { return linkSwitch() == "0"; }, kStepMs)) << text(conference());
    EXPECT_TRUE(waitUntil([&] { return rowPart("Dave", "nameLabel").isEmpty(); }, kStepMs)) << "Dave's row stayed";
    EXPECT_EQ(request("udave"), "closed");
    EXPECT_TRUE(waitUntil([&] { return a.widgetState("MeetingApplyJoinListView/switchButton").value("text") == "Take Requests"; }, kStepMs));
    EXPECT_EQ(apply("ucarol").value("sent").toInt(), 0) << "a request got through after the link closed";
    shoot("closed");
    std::cout << "screenshots: " << artifacts.folder().toStdString() << std::endl;
}

// The conference server's scripted faults meet every link: a service of each test's own.
class Rejoin : public ::testing::Test {
protected:
    zuv::test::PrivateService own;
    std::unique_ptr<Pair> m;
    Artifacts artifacts{QStringLiteral("road_link_requests/") +
                        QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())};

    QJsonArray events() const { return jsonArray(own.controlGet("/conference/events")); }
    // The service's request log from `since` on: the changes made to a conference (PATCH).
    int logSize() const { return jsonArray(own.controlGet("/log")).size(); }
    QStringList conferenceChangesSince(int since) const
    {
        QStringList changes;
        for (const QJsonValue& e : jsonArray(own.controlGet("/log?since=" + std::to_string(since)))) {
            const QJsonObject o = e.toObject();
            if (o.value("kind").toString() == "http" && o.value("method").toString() == "PATCH" &&
                o.value("url").toString().contains("/api/conferences/"))
                changes << o.value("url").toString() + " " + QJsonDocument(o.value("body").toObject()).toJson(QJsonDocument::Compact);
        }
        return changes;
    }
    void dropBobsLink()
    {
        const QString sid = m->linkOf("ubob");
        ASSERT_FALSE(sid.isEmpty()) << own.controlGet("/conference/sessions");
        own.controlPost("/conference/fault", QStringLiteral("{\"kind\":\"reset\",\"sid\":\"%1\"}").arg(sid).toStdString());
    }
    // Both see each other's camera again, and the server holds both links.
    void bothSeeBothAgain()
    {
        EXPECT_TRUE(waitUntil([&] { return m->room().value("connected").toArray().size() == 2; }, kStepMs))
            << own.controlGet("/conference/rooms");
        EXPECT_TRUE(waitUntil([&] { return m->tilesAcross(m->bobWindow) == 2; }, kStepMs)) << m->tilesAcross(m->bobWindow);
        EXPECT_TRUE(waitUntil([&] { return m->tilesAcross(m->aliceWindow) == 2; }, kStepMs)) << m->tilesAcross(m->aliceWindow);
        EXPECT_EQ(m->b.meetingWindow(m->desk), m->bobWindow) << "Bob's meeting window went";
    }
};

// Alice locks her meeting from her participant list: Bob, joining by its number, is refused with the
// lock named on his home page and Alice's meeting goes on without him; unlocked, he comes in.
TEST(LockRoad, ALockedMeetingRefusesANewJoinerUntilItIsUnlocked)
{
    Pair m(zuv::test::ServiceInfo::shared(), "lk");
    Artifacts artifacts{QStringLiteral("road_link_requests/lock")};
    Desk& desk = m.desk;
    const QString signedIn = startAndSignIn(desk, m.a, m.b, kStartMs, kStepMs);
    ASSERT_TRUE(signedIn.isEmpty()) << tellWhy(signedIn);
    ASSERT_TRUE(m.create().isEmpty()) << "Alice made no meeting";
    ASSERT_TRUE(m.a.joinByNumber(desk, m.number, kStepMs).isEmpty());
    const QString in = m.joined(m.a);
    ASSERT_TRUE(in.isEmpty()) << tellWhy(in);
    const auto members = [&](Client& c) { return c.widgetState("BottomBar/toolButtonMember").value("text").toString(); };
    const auto toastSays = [&](Client& c, const QString& text) {
        for (const QJsonValue& v : c.widgets("CommonToastWidget/labelText"))
            if (v.toObject().value("visible").toBool() && v.toObject().value("text").toString() == text) return true;
        return false;
    };

    // Her list's lock button, until the server holds the room locked; her window says so. "" when done.
    const QString lockButton = QStringLiteral("RosterListView/lockControlBtn");
    const auto setLock = [&](bool locked) -> QString {
        // Her window stands below Bob's home page while he joins; up on the screen for her list.
        const unsigned long window = m.a.meetingWindow(desk);
        desk.moveTo(window, 0, 0);
        if (!settledRect(desk, m.a, "BottomBar/toolButtonMember", window, kStepMs)) return "her bar did not come up";
        const Desk::Window list = m.aliceList();
        desk.moveTo(window, 0, 660);
        if (!list.id) return "her participant list did not open";
        bool told = false;
        for (int attempt = 0; attempt < 3 && !(told && m.room().value("lock").toBool() == locked); ++attempt) {
            if (!m.a.clickWidget(desk, lockButton)) continue;
            waitUntil([&] {
                told |= toastSays(m.a, locked ? "Meeting is locked" : "Meeting is unlocked");
                return told && m.room().value("lock").toBool() == locked;
            }, kStepMs / 3);
        }
        const QString why = m.room().value("lock").toBool() != locked ? "the server's room: " + QString::fromStdString(text(m.room()))
                            : !told ? QStringLiteral("her window did not say so")
                                    : QString();
        const QString button = QString::fromStdString(text(m.a.widgetState(lockButton)));
        desk.close(list.id);
        return why.isEmpty() ? why : why + "; her button: " + button;
    };
    const QString locked = setLock(true);
    ASSERT_TRUE(locked.isEmpty()) << "Alice could not lock her meeting: " << tellWhy(locked);

    // Bob is refused: his box names the lock, he is home again, and nobody new is in Alice's meeting.
    ASSERT_TRUE(m.b.joinByNumber(desk, m.number, kStepMs).isEmpty());
    QString told;
    EXPECT_TRUE(waitUntil([&] {
        for (const Desk::Window& w : desk.windowsOf(m.b.pid()))
            if (w.title == QLatin1String("Warning")) {
                told = m.b.widgetState("CustomMessageDialog/lbText").value("text").toString();
                artifacts.save(desk.grab(w.frame), "bob-told", m.b.name());
                m.b.answerBox(desk, w.title, "btnConfirm");
            }
        return m.b.banner().startsWith("Could not join") && m.b.meetingWindow(desk) == 0 && m.b.homeWindow(desk) != 0;
    }, kStepMs * 2)) << "Bob's home page reads: " << tellWhy(m.b.banner());
    EXPECT_EQ(told.toStdString(), "meeting is locked, can't join");
    EXPECT_TRUE(m.participant("ubob").isEmpty()) << text(m.room());
    EXPECT_EQ(members(m.a).toStdString(), "Participants(1)");
    m.shoot(artifacts, "bob-refused");

    // Unlocked, the same number takes him in, and both windows count both.
    const QString unlocked = setLock(false);
    ASSERT_TRUE(unlocked.isEmpty()) << "Alice could not unlock her meeting: " << tellWhy(unlocked);
    ASSERT_TRUE(m.b.joinByNumber(desk, m.number, kStepMs).isEmpty());
    const QString bobIn = m.joined(m.b);
    ASSERT_TRUE(bobIn.isEmpty()) << tellWhy(bobIn);
    for (Client* c : {&m.a, &m.b})
        EXPECT_TRUE(waitUntil([&] { return members(*c) == "Participants(2)"; }, kStepMs))
            << c->name().toStdString() << ": " << members(*c).toStdString();
    m.shoot(artifacts, "bob-in-after-unlock");
}

TEST_F(Rejoin, AnUnknownClientJoinsTheSameMeetingAgainInItsWindow)
{
    m = std::make_unique<Pair>(own.info(), "rj");
    const QString met = m->meet();
    ASSERT_TRUE(met.isEmpty()) << tellWhy(met);
    EXPECT_TRUE(waitUntil([&] { return m->tilesAcross(m->bobWindow) == 2; }, kStepMs)) << m->tilesAcross(m->bobWindow);
    const QString before = m->participant("ubob").value("id").toString();
    const int logBefore = logSize();

    // The link drops and the server answers his relogin that it knows him no more.
    own.controlPost("/conference/ack",
                    R"({"event":"relogin","policy":{"kind":"errorObject","reason":"client does not exist","code":200003},"times":1})");
    dropBobsLink();
    if (HasFatalFailure()) return;

    // He is in the same meeting again as a new participant, his window kept.
    QString after;
    EXPECT_TRUE(waitUntil([&] {
        after = m->participant("ubob").value("id").toString();
        return !after.isEmpty() && after != before;
    }, kStepMs)) << "Bob did not join again: " << own.controlGet("/conference/rooms");
    bool refused = false;
    for (const QJsonValue& e : events()) refused |= e.toObject().value("event").toString() == "relogin";
    EXPECT_TRUE(refused) << "he never tried to relogin";
    // His camera and microphone come back as they were, open: the server receives both from his
    // new participant and both windows show both cameras.
    bothSeeBothAgain();
    EXPECT_TRUE(waitUntil([&] {
        const QJsonObject got = m->receivedFrom("ubob");
        return got.value("videoFrames").toInt() > 0 && got.value("audioFrames").toInt() > 0;
    }, kStepMs)) << "his camera or microphone came back closed: " << text(m->receivedFrom("ubob"));
    // Joining again, he (no host) leaves the meeting's live link alone: no change of the
    // conference went to the server, which would refuse it and show him its refusal.
    const QStringList changes = conferenceChangesSince(logBefore);
    EXPECT_TRUE(changes.isEmpty()) << "a participant's rejoin changed the conference: "
                                   << changes.join("; ").toStdString();
    m->shoot(artifacts, "joined-again");
}

TEST_F(Rejoin, ARefreshedTicketResumesTheLinkAfterTheFirstExpired)
{
    constexpr int kLifetimeMs = 20000;
    own.controlPost("/conference/settings", QStringLiteral("{\"ticketLifetimeMs\":%1}").arg(kLifetimeMs).toStdString());
    m = std::make_unique<Pair>(own.info(), "rt");
    const QString met = m->meet();
    ASSERT_TRUE(met.isEmpty()) << tellWhy(met);
    const QString bob = m->participant("ubob").value("id").toString();
    const QString sid = m->linkOf("ubob");

    // His first ticket came with his login; his client asks for new ones before each runs out.
    qint64 loggedIn = 0;
    for (const QJsonValue& e : events())
        if (e.toObject().value("sid").toString() == sid && e.toObject().value("event").toString() == "login")
            loggedIn = e.toObject().value("time").toVariant().toLongLong();
    ASSERT_GT(loggedIn, 0) << own.controlGet("/conference/events");
    auto lastRefresh = [&] {
        qint64 at = 0;
        for (const QJsonValue& e : events())
            if (e.toObject().value("sid").toString() == sid && e.toObject().value("event").toString() == "refreshReconnectionTicket")
                at = e.toObject().value("time").toVariant().toLongLong();
        return at;
    };
    ASSERT_TRUE(waitUntil([&] { return lastRefresh() > loggedIn + kLifetimeMs + 1000; }, kLifetimeMs * 3, 500))
        << "no refresh after the first ticket ran out: " << own.controlGet("/conference/events");

    // The link drops: the relogin with the refreshed ticket takes him up as the same participant.
    dropBobsLink();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(waitUntil([&] {
        const QString now = m->linkOf("ubob");
        return !now.isEmpty() && now != sid;
    }, kStepMs)) << own.controlGet("/conference/sessions");
    EXPECT_EQ(m->participant("ubob").value("id").toString(), bob) << "Bob came back as someone else";
    bothSeeBothAgain();
    m->shoot(artifacts, "resumed");
}

}  // namespace
