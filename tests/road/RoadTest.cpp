// The main road as two people take it: two ZUVMeeting processes, each with its own data folder,
// home and credential store, against the local meeting service. Every action is X input on the
// windows; the home page is only read. Screenshots of both windows after every step go to
// <build>/test-artifacts/road_two_clients_meet/.

#include "RoadDriver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace zuv::road;

namespace {

// Generous: the CI machine runs everything at once.
constexpr int kStartMs = 120000;
constexpr int kStepMs = 60000;

struct Person {
    const char* tag;
    const char* account;
    const char* password;
    const char* nick;
};
constexpr Person kAlice{"a", "alice", "alice-pass", "Alice"};
constexpr Person kBob{"b", "bob", "bob-pass", "Bob"};

class Road : public ::testing::Test {
protected:
    const zuv::test::ServiceInfo& service = zuv::test::ServiceInfo::shared();
    Desk desk;
    Artifacts artifacts{"road_two_clients_meet"};
    Client a{"a", service};
    Client b{"b", service};

    void shoot(const QString& step)
    {
        for (Client* c : {&a, &b})
            if (c->running()) artifacts.save(c->screenshot(desk), step, c->name());
    }
    QString banner(Client& c) { return c.page().read("document.getElementById('banner').hidden ? '' : document.getElementById('banner').textContent").toString(); }

    void startBoth()
    {
        ASSERT_TRUE(desk.ok()) << "no X server (run inside scripts/test-env)";
        ASSERT_TRUE(a.start()) << "client a did not start";
        ASSERT_TRUE(b.start()) << "client b did not start";
        // Side by side, as a person arranges two windows on one screen.
        int left = 0;
        for (Client* c : {&a, &b}) {
            ASSERT_TRUE(waitUntil([&] { return c->homeWindow(desk) != 0; }, kStartMs))
                << "client " << c->name().toStdString() << " showed no home window\n" << c->log().toStdString();
            const unsigned long w = c->homeWindow(desk);
            desk.moveTo(w, left, 0);
            left += desk.geometry(w).width() + 8;
        }
        for (Client* c : {&a, &b})
            ASSERT_TRUE(c->pageShows("document.getElementById('view-signin') && !document.getElementById('view-signin').hidden",
                                     kStartMs))
                << "client " << c->name().toStdString() << ": the home page never showed its sign-in form";
        shoot("started");
    }

    void signIn(Client& c, const Person& p)
    {
        ASSERT_TRUE(c.typeInto(desk, "#signin-name", p.account));
        ASSERT_TRUE(c.typeInto(desk, "#signin-org", "zuv"));
        ASSERT_TRUE(c.typeInto(desk, "#signin-password", p.password));
        desk.key("Return");
        ASSERT_TRUE(c.pageShows(QString("!document.getElementById('view-home').hidden &&"
                                        " document.getElementById('who-name').textContent === '%1'").arg(p.nick),
                                kStepMs))
            << p.account << " was not signed in; the page says: "
            << c.page().read("document.getElementById('signin-error').textContent").toString().toStdString();
    }

    // Camera and microphone on, as someone who means to be seen and heard ticks them.
    void mediaOn(Client& c)
    {
        for (const char* box : {"#join-camera", "#join-mic"}) {
            const QString checked = QString("document.querySelector('%1').checked").arg(box);
            if (!c.page().read(checked).toBool()) {
                ASSERT_TRUE(c.clickElement(desk, box)) << box;
            }
            ASSERT_TRUE(c.pageShows(checked, 10000)) << box;
        }
    }

    // Waits for the page's last word on a join: in, or why not.
    QString joinOutcome(Client& c)
    {
        QString text;
        waitUntil([&] {
            text = banner(c);
            return text.startsWith("You are in the meeting") || text.startsWith("Could not join");
        }, kStepMs * 2);
        return text;
    }
};

TEST_F(Road, TwoPeopleSignInAndMeetByNumber)
{
    startBoth();
    if (HasFatalFailure()) return;

    signIn(a, kAlice);
    if (HasFatalFailure()) return;
    signIn(b, kBob);
    if (HasFatalFailure()) return;
    shoot("signed-in");

    // Alice makes a new meeting; its number is what she reads off her home page.
    const QString listed = "document.querySelectorAll('#meeting-list li').length";
    const int before = a.page().read(listed).toInt();
    ASSERT_TRUE(a.clickElement(desk, "#create-meeting"));
    ASSERT_TRUE(a.pageShows(QString("%1 > %2 && /^[0-9]+$/.test(document.getElementById('join-number').value)")
                                .arg(listed).arg(before),
                            kStepMs))
        << "no new meeting on Alice's list";
    const QString number = a.page().read("document.getElementById('join-number').value").toString();
    ASSERT_FALSE(number.isEmpty());
    ASSERT_TRUE(a.pageShows(QString("Array.from(document.querySelectorAll('#meeting-list li span'))"
                                    ".some(function (s) { return s.textContent.endsWith(' %1'); })").arg(number),
                            kStepMs));
    shoot("created");

    // Alice joins her meeting; Bob types the number she told him.
    mediaOn(a);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(a.clickElement(desk, "#join-submit"));
    ASSERT_TRUE(b.typeInto(desk, "#join-number", number));
    mediaOn(b);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(b.clickElement(desk, "#join-submit"));
    for (Client* c : {&a, &b})
        EXPECT_TRUE(c->pageShows("document.getElementById('join-submit').disabled ||"
                                 " !document.getElementById('banner').hidden", kStepMs))
            << c->name().toStdString() << ": the join never started";
    shoot("joining");

    // Both joins reached the meeting server for this number, each as its own person.
    ASSERT_TRUE(waitUntil([&] {
        const QJsonObject conf = QJsonDocument::fromJson(
            QByteArray::fromStdString(service.controlGet("/meeting/conferences/" + number.toStdString()))).object();
        const QJsonArray who = conf.value("participants").toArray();
        return who.contains(QJsonValue("u-alice")) && who.contains(QJsonValue("u-bob"));
    }, kStepMs * 2)) << service.controlGet("/meeting/conferences/" + number.toStdString());

    // Every join ends with a word to the person on the home page.
    const QString outcomeA = joinOutcome(a), outcomeB = joinOutcome(b);
    shoot("join-outcome");
    EXPECT_FALSE(outcomeA.isEmpty()) << "Alice's join never ended";
    EXPECT_FALSE(outcomeB.isEmpty()) << "Bob's join never ended";
    RecordProperty("join_a", outcomeA.toStdString());
    RecordProperty("join_b", outcomeB.toStdString());
    std::cout << "join: Alice \"" << outcomeA.toStdString() << "\", Bob \"" << outcomeB.toStdString() << "\"\n"
              << "screenshots: " << artifacts.folder().toStdString() << std::endl;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
