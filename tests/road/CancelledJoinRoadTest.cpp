// A join given up while it connects: Bob's join held at the meeting server (its answer comes late,
// after he closed his meeting window). His client, given the answer, stops short of the conference:
// he has no meeting, Alice's window never shows him nor tells of him coming, and his next join
// works. Screenshots go to <build>/test-artifacts/road_cancelled_join/.

#include "RoadDriver.h"
#include "RoadMain.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace zuv::road;

namespace {

constexpr int kStepMs = 60000;
// Long enough for his window to show and be closed before the meeting server answers, and
// within the client's wait for the answer (10 s).
constexpr int kHeldJoinMs = 8000;

QJsonArray jsonArray(const std::string& text) { return QJsonDocument::fromJson(QByteArray::fromStdString(text)).array(); }

class CancelledJoinRoad : public ::testing::Test {
protected:
    // Its conference's event log holds this meeting's logins alone.
    zuv::test::PrivateService own;
    const zuv::test::ServiceInfo& service = own.info();
    Pair pair{service, "cancel"};
    Artifacts artifacts{"road_cancelled_join"};

    // Whether a shown label of Alice's names Bob (his tile, a list row); each one seen goes to
    // `seen`. Her toasts ("labelText") are looked at by aliceToldBobJoined.
    QStringList seen;
    bool aliceShowsBob()
    {
        bool shows = false;
        for (const QJsonValue& v : pair.a.namedWidgets()) {
            const QJsonObject w = v.toObject();
            if (!w.value("class").toString().contains("Label") || w.value("name").toString() == "labelText" ||
                !w.value("text").toString().contains(pair.bobName))
                continue;
            const QString entry = w.value("name").toString() + ": " + w.value("text").toString();
            if (!seen.contains(entry)) seen << entry;
            shows = true;
        }
        return shows;
    }
    // Whether Alice has a toast telling that Bob joined.
    bool aliceToldBobJoined()
    {
        for (const QJsonValue& v : pair.a.widgets("CommonToastWidget/labelText")) {
            const QString text = v.toObject().value("text").toString();
            if (text.contains(pair.bobName) && text.contains("join the meeting")) return true;
        }
        return false;
    }
    // Whether the conference had a login other than Alice's.
    bool anotherLogin()
    {
        const QString alice = pair.linkOf("ualice");
        for (const QJsonValue& v : jsonArray(service.controlGet("/conference/events"))) {
            const QJsonObject e = v.toObject();
            if (e.value("event").toString() == "login" && e.value("sid").toString() != alice) return true;
        }
        return false;
    }
    // Whether the service's request log holds his join of this meeting since `since`.
    bool joinAsked(int since)
    {
        for (const QJsonValue& v : jsonArray(service.controlGet("/log?since=" + std::to_string(since)))) {
            const QJsonObject e = v.toObject();
            if (e.value("method").toString() == "POST" &&
                e.value("url").toString().contains("/conferences/" + pair.number + "/adds"))
                return true;
        }
        return false;
    }
};

TEST_F(CancelledJoinRoad, AJoinClosedWhileConnectingLeavesNoMeetingAndTheNextJoinWorks)
{
    Desk& desk = pair.desk;
    Client& a = pair.a;
    Client& b = pair.b;
    const QString signedIn = startAndSignIn(desk, a, b, 120000, kStepMs);
    ASSERT_TRUE(signedIn.isEmpty()) << signedIn.toStdString();
    const QString created = pair.create();
    ASSERT_TRUE(created.isEmpty()) << created.toStdString();
    ASSERT_TRUE(a.joinByNumber(desk, pair.number, kStepMs).isEmpty());
    const QString aliceIn = pair.joined(a);
    ASSERT_TRUE(aliceIn.isEmpty()) << aliceIn.toStdString();

    // His join of this meeting answered late, once; the meeting's other requests as ever.
    const int since = int(jsonArray(service.controlGet("/log")).size());
    const std::string rule = service.controlPost(
        "/faults", R"({"method":"POST","path":"/conferences/)" + pair.number.toStdString() +
                       R"(/adds","kind":"late","delayMs":)" + std::to_string(kHeldJoinMs) + R"(,"count":1})");
    ASSERT_NE(rule.find("\"id\""), std::string::npos) << rule;
    ASSERT_TRUE(b.joinByNumber(desk, pair.number, kStepMs).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return joinAsked(since); }, kStepMs)) << "his join never reached the meeting server";
    unsigned long window = 0;
    ASSERT_TRUE(waitUntil([&] { return (window = b.meetingWindow(desk)) != 0; }, kStepMs))
        << "no meeting window of his while he joins";
    artifacts.save(b.screenshot(desk), "connecting", "b");

    // He closes it (confirming the leave question where one is asked) and is home again.
    bool sawBob = false;
    ASSERT_TRUE(waitUntil([&] {
        sawBob = sawBob || aliceShowsBob();
        if (b.meetingWindow(desk) == 0) return b.homeWindow(desk) != 0;
        if (const Desk::Window question = leaveQuestion(desk, b.pid(), window); question.id != 0)
            b.clickWidget(desk, kLeaveQuestionConfirm, 5000);
        else
            desk.close(window);
        return false;
    }, kStepMs, 500))
        << "his meeting window stayed";
    artifacts.save(b.screenshot(desk), "closed", "b");

    // The late answer finds his join cancelled: his client logs into no conference, and Alice is
    // told of no one joining.
    ASSERT_FALSE(pair.linkOf("ualice").isEmpty());
    bool toldJoined = false;
    const auto watch = [&] {
        sawBob = sawBob || aliceShowsBob();
        toldJoined = toldJoined || aliceToldBobJoined();
    };
    ASSERT_TRUE(waitUntil([&] {
        watch();
        return b.log("webrtc").contains("join dropped");
    }, kHeldJoinMs + kStepMs, 200))
        << "his client did not stop short of the conference"
        << (anotherLogin() ? "; it logged in there" : "") << (toldJoined ? "; Alice was told he joined" : "");
    watch();
    EXPECT_FALSE(anotherLogin()) << "his client logged into the conference";
    EXPECT_FALSE(toldJoined) << "Alice was told he joined";
    EXPECT_TRUE(waitUntil([&] {
        watch();
        return pair.linkOf("ubob").isEmpty() && pair.participant("ubob").isEmpty();
    }, kStepMs, 200))
        << "the service still holds him in the meeting";
    EXPECT_FALSE(sawBob) << "Alice's window showed him: " << seen.join("; ").toStdString();
    EXPECT_EQ(b.meetingWindow(desk), 0UL) << "his meeting came back";
    EXPECT_NE(b.homeWindow(desk), 0UL);
    pair.shoot(artifacts, "after-the-late-answer");
    EXPECT_FALSE(aliceShowsBob()) << "Alice's window shows him";

    // His next join brings him in, seen in both windows.
    ASSERT_TRUE(b.joinByNumber(desk, pair.number, kStepMs).isEmpty());
    const QString bobIn = pair.joined(b);
    ASSERT_TRUE(bobIn.isEmpty()) << bobIn.toStdString();
    const QString arranged = pair.arrange();
    ASSERT_TRUE(arranged.isEmpty()) << arranged.toStdString();
    EXPECT_TRUE(waitUntil([&] { return aliceShowsBob(); }, kStepMs)) << "Alice's window does not show him";
    EXPECT_TRUE(waitUntil([&] { return !b.widgets("@" + pair.bobName).isEmpty(); }, kStepMs))
        << "his own window does not show him";
    pair.shoot(artifacts, "joined-again");
}

}  // namespace

int main(int argc, char** argv)
{
    return zuv::road::runRoadTests(argc, argv);
}
