// A meeting's link and screen as two people meet them: Bob's link drops and the conference
// server refuses it five times, so his client gives up and tells him the meeting was lost while
// Alice's meeting goes on; and Alice shares one chosen window of her screen, which Bob sees.
// Screenshots go to <build>/test-artifacts/road_link_and_share/.

#include "PrivateXServer.h"
#include "RoadDriver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

using namespace zuv::road;

namespace {

constexpr int kStartMs = 120000;
constexpr int kStepMs = 60000;

QJsonArray jsonArray(const std::string& text) { return QJsonDocument::fromJson(QByteArray::fromStdString(text)).array(); }

// Two people in one meeting of a service: Alice hosts, Bob joins; their windows side by side.
class Meeting {
public:
    Meeting(const zuv::test::ServiceInfo& service, const QString& tag)
        : service(service), a("la" + tag, service), b("lb" + tag, service)
    {
    }
    const zuv::test::ServiceInfo& service;
    Desk desk;
    Client a, b;
    QString number;
    unsigned long aliceWindow = 0, bobWindow = 0;

    QJsonObject room() const
    {
        for (const QJsonValue& r : jsonArray(service.controlGet("/conference/rooms")))
            if (r.toObject().value("id").toString() == "room-" + number) return r.toObject();
        return {};
    }
    // The logged-in conference link of the person with this user name; "" while there is none.
    QString linkOf(const QString& user) const
    {
        QString participant;
        for (const QJsonValue& p : room().value("participants").toArray())
            if (p.toObject().value("user").toString() == user) participant = p.toObject().value("id").toString();
        for (const QJsonValue& s : jsonArray(service.controlGet("/conference/sessions")))
            if (!participant.isEmpty() && s.toObject().value("participantId").toString() == participant &&
                s.toObject().value("loggedIn").toBool())
                return s.toObject().value("sid").toString();
        return {};
    }

    // Returns "" when both are in the meeting, else what went wrong.
    QString meet()
    {
        if (!desk.ok()) return "no X server";
        if (!a.start() || !b.start()) return "a client did not start";
        int left = 0;
        for (Client* c : {&a, &b}) {
            if (!waitUntil([&] { return c->homeWindow(desk) != 0; }, kStartMs)) return "no home window:\n" + c->log();
            const unsigned long w = c->homeWindow(desk);
            desk.moveTo(w, left, 0);
            left += desk.geometry(w).width() + 8;
        }
        if (QString why = a.signIn(desk, "alice", "alice-pass", "Alice", kStepMs); !why.isEmpty()) return why;
        if (QString why = b.signIn(desk, "bob", "bob-pass", "Bob", kStepMs); !why.isEmpty()) return why;
        const QString listed = "document.querySelectorAll('#meeting-list li').length";
        const int before = a.page().read(listed).toInt();
        if (!a.clickUntil(desk, "#create-meeting",
                          QString("%1 > %2 && /^[0-9]+$/.test(document.getElementById('join-number').value)")
                              .arg(listed)
                              .arg(before),
                          kStepMs))
            return "no new meeting";
        number = a.page().read("document.getElementById('join-number').value").toString();
        for (Client* c : {&a, &b}) {
            if (QString why = c->joinByNumber(desk, number, kStepMs); !why.isEmpty()) return why;
            const QString outcome = c->joinOutcome(kStepMs * 2);
            if (!outcome.startsWith("You are in the meeting")) return c->name() + ": " + outcome;
            if (!waitUntil([&] { return c->meetingWindow(desk) != 0 && c->homeWindow(desk) == 0; }, kStepMs))
                return c->name() + ": no meeting window";
            if (c == &a) desk.moveTo(a.meetingWindow(desk), 0, 660);
        }
        aliceWindow = a.meetingWindow(desk);
        bobWindow = b.meetingWindow(desk);
        desk.moveTo(aliceWindow, 0, 0);
        desk.moveTo(bobWindow, 640, 324);
        if (!waitUntil([&] { return room().value("connected").toArray().size() == 2; }, kStepMs))
            return "the server does not hold both:\n" + QString::fromStdString(service.controlGet("/conference/rooms"));
        return {};
    }

    // Tiles across the middle of a meeting window's video area, as the eye counts them.
    int tilesAcross(unsigned long window)
    {
        desk.activate(window);
        const QRect f = desk.geometry(window);
        const QImage row = desk.grab(QRect(f.x(), f.y() + f.height() / 2, f.width(), 1));
        return row.isNull() ? -1 : cameraPicturesAcross(row);
    }
};

TEST(LinkRoad, ALinkRefusedFiveTimesEndsTheMeetingForHimAlone)
{
    // The refusals are the service's, for every link: a service of this test's own.
    zuv::test::PrivateService own;
    Meeting m(own.info(), "r");
    Artifacts artifacts("road_link_and_share/refused");
    const QString met = m.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    EXPECT_TRUE(waitUntil([&] { return m.tilesAcross(m.aliceWindow) == 2; }, kStepMs)) << m.tilesAcross(m.aliceWindow);
    artifacts.save(m.b.screenshot(m.desk), "met", "b");

    // Bob's link goes without a close frame, and every new link of the next five is refused.
    const QString sid = m.linkOf("u-bob");
    ASSERT_FALSE(sid.isEmpty()) << own.controlGet("/conference/sessions");
    own.controlPost("/conference/fault", R"({"kind":"refuseUpgrades","count":5})");
    own.controlPost("/conference/fault", QStringLiteral("{\"kind\":\"reset\",\"sid\":\"%1\"}").arg(sid).toStdString());
    auto refused = [&] {
        int n = 0;
        for (const QJsonValue& e : jsonArray(own.controlGet("/conference/events")))
            n += e.toObject().value("event").toString() == "(refused upgrade)";
        return n;
    };
    // His client tries again, five times, then tells him.
    Desk::Window told;
    auto toldShown = [&] {
        told = {};
        for (const Desk::Window& w : m.desk.windowsOf(m.b.pid()))
            if (w.id != m.bobWindow && w.id != m.b.homeWindow(m.desk)) told = w;
        return told.id != 0;
    };
    const auto dropped = Clock::now();
    EXPECT_TRUE(waitUntil([&] { return refused() >= 5; }, kStepMs)) << "refused " << refused();
    ASSERT_TRUE(waitUntil(toldShown, kStepMs)) << "Bob is not told that the meeting was lost";
    const auto toldAt = Clock::now();
    std::cout << "told after " << std::chrono::duration_cast<std::chrono::milliseconds>(toldAt - dropped).count()
              << " ms: '" << told.title.toStdString() << "'" << std::endl;
    m.desk.activate(told.id);
    artifacts.save(m.desk.grab(told.frame), "told", "b");
    artifacts.save(m.b.screenshot(m.desk), "told-window", "b");
    EXPECT_EQ(told.title, QStringLiteral("Warning"));
    EXPECT_EQ(refused(), 5);
    QStringList gaps;  // between the refused attempts, as the client spaced them
    qint64 last = 0;
    for (const QJsonValue& e : jsonArray(own.controlGet("/conference/events")))
        if (e.toObject().value("event").toString() == "(refused upgrade)") {
            const qint64 at = e.toObject().value("time").toVariant().toLongLong();
            if (last) gaps << QString::number(at - last);
            last = at;
        }
    std::cout << "refused attempts " << gaps.join(' ').toStdString() << " ms apart" << std::endl;
    RecordProperty("refused_gaps_ms", gaps.join(' ').toStdString());

    // He confirms, and is on his home page with the client running; the meeting is left.
    for (int attempt = 0; attempt < 3 && toldShown(); ++attempt) {
        m.desk.activate(told.id);
        m.desk.key("Return");
        waitUntil([&] { return !toldShown(); }, kStepMs / 3);
    }
    EXPECT_TRUE(waitUntil([&] { return m.b.meetingWindow(m.desk) == 0 && m.b.homeWindow(m.desk) != 0; }, kStepMs))
        << "Bob is not back home";
    EXPECT_TRUE(m.b.pageShows("document.getElementById('banner').textContent === 'The meeting has ended.'", kStepMs))
        << m.b.banner().toStdString();
    EXPECT_TRUE(m.b.running()) << "Bob's client quit";

    // Alice's meeting goes on: Bob's tile goes from her window when the server lets him go, and
    // her link is the only one.
    EXPECT_TRUE(waitUntil([&] { return m.tilesAcross(m.aliceWindow) == 1; }, kStepMs)) << m.tilesAcross(m.aliceWindow);
    EXPECT_EQ(m.a.meetingWindow(m.desk), m.aliceWindow) << "Alice's meeting window went";
    artifacts.save(m.a.screenshot(m.desk), "alice-goes-on", "a");

    // Bob's client tries no more: the sixth attempt would have come some 15 s after the fifth,
    // as a link the service now takes.
    const bool again = waitUntil([&] { return jsonArray(own.controlGet("/conference/sessions")).size() > 1; }, 20000, 500);
    EXPECT_FALSE(again) << "a link came after the fifth refusal: " << own.controlGet("/conference/sessions");
    EXPECT_EQ(refused(), 5);
}

}  // namespace

int main(int argc, char** argv)
{
    zuv::test::PrivateXServer screen({"-screen", "0", "1920x1080x24"});
    if (screen.display().empty() || !screen.startWindowManager()) {
        std::fprintf(stderr, "no private X server with a window manager (Xvfb, openbox)\n");
        return 1;
    }
    setenv("DISPLAY", screen.display().c_str(), 1);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
