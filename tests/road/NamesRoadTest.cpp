// A participant's name as others see it, and the meeting's creator taking the host role back.
// Alice hosts; Bob, whose account's name reads like markup, joins. Both windows show his name as
// typed (the tiles, her list, her leave dialog's candidates, her toast when he becomes host), never
// drawn bold or as a picture.
// And Alice, who made the meeting, hands the host role to Bob, leaves and joins again: she is asked
// whether to take it back from him (named as typed); "No" leaves Bob host; the next time "Ok" makes
// her host, both windows told. When Bob comes in first, Alice is asked at her join all the same.
// Screenshots go to <build>/test-artifacts/road_names/.

#include "RoadDriver.h"
#include "RoadMain.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace zuv::road;

namespace {

constexpr int kStepMs = 60000;

// Bold, an entity, a picture: markup Qt would draw as such were the name taken for rich text. No "/":
// it splits the probe's selectors.
const QString kMarkupName = QStringLiteral("<b>Bob &amp; <img src=x.png>");

class NamesRoad : public ::testing::Test {
protected:
    zuv::test::PrivateService own;
    Pair pair{own.info(), "names"};
    Artifacts artifacts{"road_names"};

    void SetUp() override
    {
        // Bob's account as the service keeps it, under the name he chose.
        const QJsonObject bob{{"uid", "ubob"}, {"user_id", "100002"}, {"login_name", "bob"}, {"org_code", "zuv"},
                              {"password", "bob-pass"}, {"nick_name", kMarkupName}};
        const std::string added =
            own.controlPost("/usercenter/users", QJsonDocument(bob).toJson(QJsonDocument::Compact).toStdString());
        ASSERT_NE(added.find("ubob"), std::string::npos) << added;
        pair.bobName = kMarkupName;
    }

    Desk& desk() { return pair.desk; }
    void shoot(const QString& step) { pair.shoot(artifacts, step); }
    QString roleOf(const QString& user) { return pair.participant(user).value("role").toString(); }

    // The shown labels of `c` whose text holds `part`, each "name: text" with whether it draws markup.
    struct Shown {
        QStringList plain, markup;
    };
    Shown labelsHolding(Client& c, const QString& part)
    {
        Shown s;
        for (const QJsonValue& v : c.namedWidgets()) {
            const QJsonObject w = v.toObject();
            if (!w.contains("richText") || !w.value("text").toString().contains(part)) continue;
            const QString entry = w.value("name").toString() + ": " + w.value("text").toString() + " (" +
                                  w.value("class").toString() + ")";
            (w.value("richText").toBool() ? s.markup : s.plain) << entry;
        }
        return s;
    }
    // Waits until `c` shows a label named `name` holding `part`; every label holding it is then
    // read: "" when all draw it as typed, else the ones drawing markup.
    QString shownAsTyped(Client& c, const QString& name, const QString& part)
    {
        Shown s;
        const bool shown = waitUntil([&] {
            s = labelsHolding(c, part);
            for (const QString& e : s.plain + s.markup)
                if (e.startsWith(name + ": ")) return true;
            return false;
        }, kStepMs);
        if (!shown) return c.name() + " shows no " + name + " holding " + part + " (" + (s.plain + s.markup).join(", ") + ")";
        return s.markup.isEmpty() ? QString() : c.name() + " draws as markup: " + s.markup.join(", ");
    }
    // A toast of `c` says `text`.
    bool toastSays(Client& c, const QString& text)
    {
        return waitUntil([&] {
            for (const QJsonValue& v : c.widgets("CommonToastWidget/labelText"))
                if (v.toObject().value("text").toString() == text) return true;
            return false;
        }, kStepMs);
    }

    // Alice leaves by closing her window and joins again by the number.
    QString aliceLeavesAndJoinsAgain()
    {
        Client& a = pair.a;
        if (!leaveByClosing(desk(), a, pair.aliceWindow, kStepMs)) return "Alice's meeting window stayed";
        if (!waitUntil([&] { return pair.room().value("connected").toArray().size() == 1; }, kStepMs))
            return "Alice is still in the room at the server";
        if (QString why = a.joinByNumber(desk(), pair.number, kStepMs); !why.isEmpty()) return why;
        if (!a.joinOutcome(kStepMs * 2).startsWith("You are in the meeting")) return "Alice did not join again";
        if (!waitUntil([&] { return a.meetingWindow(desk()) != 0; }, kStepMs)) return "no meeting window for Alice";
        pair.aliceWindow = a.meetingWindow(desk());
        if (!waitUntil([&] { return pair.room().value("connected").toArray().size() == 2; }, kStepMs))
            return "Alice is not back in the room at the server";
        return {};
    }
    // The reclaim question in Alice's window, answered with `button`; "" once it is gone.
    QString answerReclaim(const QString& button)
    {
        Client& a = pair.a;
        QJsonObject text;
        if (!a.widgetRect("ReclaimDialog/lbText", kStepMs, &text)) return "Alice was not asked to reclaim the host role";
        if (!text.value("text").toString().contains(pair.bobName))
            return "the question does not name the host as typed: " + text.value("text").toString();
        if (text.value("richText").toBool()) return "the question draws markup";
        artifacts.save(a.screenshot(desk()), "reclaim-" + button, "a");
        for (int attempt = 0; attempt < 3 && a.widgetRect("ReclaimDialog/" + button, 0); ++attempt) {
            a.clickWidget(desk(), "ReclaimDialog/" + button, 5000);
            waitUntil([&] { return !a.widgetRect("ReclaimDialog/" + button, 0); }, kStepMs / 4);
        }
        return a.widgetRect("ReclaimDialog/" + button, 0) ? "the question stayed after " + button : QString();
    }
};

TEST_F(NamesRoad, ANameLikeMarkupIsShownAsTyped)
{
    const QString met = pair.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    Client& a = pair.a;
    Client& b = pair.b;

    const QString part = QStringLiteral("<b>Bob");
    // His tile in both windows.
    EXPECT_EQ(shownAsTyped(b, "labelName", part).toStdString(), "");
    EXPECT_EQ(shownAsTyped(a, "labelName", part).toStdString(), "");
    shoot("tiles");
    // Her participant list: his row.
    const Desk::Window list = pair.aliceList();
    ASSERT_NE(list.id, 0UL) << "Alice's participant list did not open";
    EXPECT_TRUE(a.widgetRect("RosterListView/@" + kMarkupName, kStepMs)) << "no row of his in her list";
    EXPECT_EQ(shownAsTyped(a, "labelName", part).toStdString(), "");
    artifacts.save(a.screenshot(desk()), "list", "a");
    desk().close(list.id);
    ASSERT_TRUE(waitUntil([&] { return a.windowTitled(desk(), "Participants").id == 0; }, kStepMs));

    // Her window's close: the leave dialog offers him as the next host; she stays.
    for (int attempt = 0; attempt < 3 && !a.widgetRect("MeetingLeaveDialog/btnCancel", 0); ++attempt) {
        desk().activate(pair.aliceWindow);
        desk().close(pair.aliceWindow);
        waitUntil([&] { return a.widgetRect("MeetingLeaveDialog/btnCancel", 0).has_value(); }, kStepMs / 4);
    }
    ASSERT_TRUE(a.widgetRect("MeetingLeaveDialog/btnCancel", 0)) << "Alice, the only host, was not asked who hosts next";
    EXPECT_EQ(shownAsTyped(a, "labelName", part).toStdString(), "");
    artifacts.save(a.screenshot(desk()), "leave-dialog", "a");
    for (int attempt = 0; attempt < 3 && a.widgetRect("MeetingLeaveDialog/btnCancel", 0); ++attempt) {
        a.clickWidget(desk(), "MeetingLeaveDialog/btnCancel", 5000);
        waitUntil([&] { return !a.widgetRect("MeetingLeaveDialog/btnCancel", 0); }, kStepMs / 4);
    }
    ASSERT_FALSE(a.widgetRect("MeetingLeaveDialog/btnCancel", 0)) << "the leave dialog stayed";

    // He becomes host: her toast names him as typed.
    const QString host = pair.makeBobHost(artifacts);
    ASSERT_TRUE(host.isEmpty()) << host.toStdString();
    EXPECT_TRUE(toastSays(a, "Host has been changed to " + kMarkupName)) << "Alice was not told who hosts";
    EXPECT_EQ(shownAsTyped(a, "labelText", part).toStdString(), "");
    shoot("host-changed");
}

TEST_F(NamesRoad, TheCreatorIsAskedToReclaimTheHostRole)
{
    const QString met = pair.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    Client& a = pair.a;
    Client& b = pair.b;
    const QString host = pair.makeBobHost(artifacts);
    ASSERT_TRUE(host.isEmpty()) << host.toStdString();

    // "No": Bob stays host.
    QString back = aliceLeavesAndJoinsAgain();
    ASSERT_TRUE(back.isEmpty()) << back.toStdString();
    const QString no = answerReclaim("btnCancel");
    ASSERT_TRUE(no.isEmpty()) << no.toStdString();
    shoot("declined");
    EXPECT_EQ(roleOf("ubob"), "presenter");
    EXPECT_NE(roleOf("ualice"), "presenter");

    // Asked again at her next join (a reclaim sent after "No" would have made her host, and she
    // would not be asked); "Ok": she is host, both windows told.
    back = aliceLeavesAndJoinsAgain();
    ASSERT_TRUE(back.isEmpty()) << back.toStdString();
    const QString ok = answerReclaim("btnConfirm");
    ASSERT_TRUE(ok.isEmpty()) << ok.toStdString();
    EXPECT_TRUE(waitUntil([&] { return roleOf("ualice") == "presenter"; }, kStepMs)) << "Alice is no host at the server";
    EXPECT_TRUE(toastSays(a, "You have reclaimed host")) << "Alice was not told";
    EXPECT_TRUE(toastSays(b, "Host has been changed to Alice")) << "Bob was not told";
    EXPECT_NE(roleOf("ubob"), "presenter") << "Bob is still host at the server";
    shoot("reclaimed");
}

// Bob comes in before Alice, who made the meeting: he hosts, she is asked to take the role back
// at her join, and "Ok" makes her host at the server, both windows told.
TEST_F(NamesRoad, TheCreatorComingInSecondTakesTheHostRoleBack)
{
    const QString signedIn = startAndSignIn(desk(), pair.a, pair.b, 120000, kStepMs, pair.bobName);
    ASSERT_TRUE(signedIn.isEmpty()) << signedIn.toStdString();
    const QString made = pair.create();
    ASSERT_TRUE(made.isEmpty()) << made.toStdString();
    for (Client* c : {&pair.b, &pair.a}) {
        const QString why = c->joinByNumber(desk(), pair.number, kStepMs);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        const QString in = pair.joined(*c);
        ASSERT_TRUE(in.isEmpty()) << in.toStdString();
    }
    const QString placed = pair.arrange();
    ASSERT_TRUE(placed.isEmpty()) << placed.toStdString();
    EXPECT_EQ(roleOf("ubob"), "presenter") << "the first one in hosts";

    const QString ok = answerReclaim("btnConfirm");
    ASSERT_TRUE(ok.isEmpty()) << ok.toStdString();
    EXPECT_TRUE(waitUntil([&] { return roleOf("ualice") == "presenter"; }, kStepMs)) << "Alice is no host at the server";
    EXPECT_TRUE(toastSays(pair.a, "You have reclaimed host")) << "Alice was not told";
    EXPECT_TRUE(toastSays(pair.b, "Host has been changed to Alice")) << "Bob was not told";
    EXPECT_NE(roleOf("ubob"), "presenter") << "Bob is still host at the server";
    shoot("second-reclaimed");
}

}  // namespace

int main(int argc, char** argv)
{
    return zuv::road::runRoadTests(argc, argv);
}
