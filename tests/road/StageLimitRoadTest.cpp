// A class's stage holds as many students as the room's links. Alice starts a class, Bob joins as a
// student; scripted students fill the stage but one place, and Alice brings one more scripted
// student up from her participant list, the last place. Bringing Bob up then is refused: Alice's
// window says so, the server keeps him off stage and his window stays a student's, with no note
// that he is on stage; both windows' stage shows the students brought up and not him. Screenshots go to <build>/test-artifacts/road_stage_limit/.

#include "RoadDriver.h"
#include "ScriptedPeer.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <vector>

using namespace zuv::road;

namespace {

constexpr int kStepMs = 60000;

TEST(StageLimit, OneStudentTooManyIsRefused)
{
    const zuv::test::ServiceInfo& service = zuv::test::ServiceInfo::shared();
    Pair pair(service, "stage");
    Artifacts artifacts("road_stage_limit");
    Desk& desk = pair.desk;
    Client& a = pair.a;
    Client& b = pair.b;
    const QString met = pair.meet(true);
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    const QString roomId = "room-" + pair.number;
    const int links = pair.room().value("linkNum").toInt();
    ASSERT_GT(links, 0) << "the class has no stage limit";
    ASSERT_EQ(pair.participant("ubob").value("role").toString(), "viewer");

    // The stage but one place taken by scripted students; one more waits off stage.
    std::vector<std::unique_ptr<ScriptedPeer>> students;
    for (int i = 1; i < links; ++i) {
        students.push_back(std::make_unique<ScriptedPeer>());
        ASSERT_TRUE(students.back()->join(roomId, "guest", QStringLiteral("ustage%1").arg(i),
                                          QStringLiteral("Staged%1").arg(i)));
    }
    ScriptedPeer carol;
    ASSERT_TRUE(carol.join(roomId, "viewer", "ucarol", "Carol"));
    const auto onStage = [&] {
        int n = 0;
        for (const QJsonValue& p : pair.room().value("participants").toArray())
            n += p.toObject().value("role").toString() == "guest";
        return n;
    };
    ASSERT_EQ(onStage(), links - 1);

    // Alice brings Carol up from her list: the last place.
    const Desk::Window list = pair.aliceList();
    ASSERT_TRUE(list.id) << "Alice's participant list did not open";
    const auto roleOf = [&](const QString& user) { return pair.participant(user).value("role").toString(); };
    const QString carolUp =
        pair.pickOnRow(list, "Carol", "@Set as attendee", [&] { return roleOf("ucarol") == "guest"; }, artifacts, "carol-menu");
    ASSERT_TRUE(carolUp.isEmpty()) << carolUp.toStdString();
    EXPECT_EQ(onStage(), links);

    // Bob next: refused. Alice is told why; the server keeps him a student.
    const auto toldAlice = [&] {
        for (const QJsonValue& v : a.widgets("CommonToastWidget/labelText"))
            if (v.toObject().value("text").toString() == "Failed to stage user, off stage someone first") return true;
        return false;
    };
    const QString refused = pair.pickOnBobsRow(list, "@Set as attendee", toldAlice, artifacts, "bob-menu");
    pair.shoot(artifacts, "bob-refused");
    EXPECT_TRUE(refused.isEmpty()) << "Alice's window does not say the stage is full: " << refused.toStdString();
    EXPECT_EQ(roleOf("ubob"), "viewer");
    EXPECT_EQ(onStage(), links);

    // Bob's window stays a student's: his hand bar, no note that he is on stage, no camera button.
    EXPECT_TRUE(b.widgetRect("HandBar/toolButtonHand", kStepMs).has_value()) << "Bob's window lost its hand bar";
    EXPECT_EQ(b.windowTitled(desk, "hint").id, 0ul) << "Bob is told he is on stage";
    EXPECT_FALSE(b.widgetState("BottomBar/toolButtonCamera").value("visible").toBool())
        << "Bob's bar shows a camera button";
    // Both windows' stage: everyone brought up, Bob not among them.
    desk.close(list.id);
    for (Client* c : {&a, &b}) {
        const QString me = c == &b ? "Bob(me)" : "Bob";
        for (int i = 1; i < links; ++i)
            EXPECT_TRUE(c->widgetRect(QStringLiteral("videoInfoView/@Staged%1").arg(i), kStepMs).has_value())
                << c->name().toStdString() << ": no tile of Staged" << i;
        EXPECT_TRUE(c->widgetRect("videoInfoView/@Carol", kStepMs).has_value()) << c->name().toStdString() << ": no tile of Carol";
        EXPECT_FALSE(c->widgetRect("videoInfoView/@" + me, 0).has_value()) << c->name().toStdString() << ": Bob is on its stage";
    }
    pair.shoot(artifacts, "stage");
    // The one brought up before him is still up, and nobody was taken off.
    EXPECT_EQ(roleOf("ucarol"), "guest");
    for (int i = 1; i < links; ++i) EXPECT_EQ(roleOf(QStringLiteral("ustage%1").arg(i)), "guest");
}

}  // namespace
