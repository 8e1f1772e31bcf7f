// Two room settings the host changes while a guest is away: Bob's link is reset and his client's
// tries to come back are refused while Alice, hosting, locks the meeting and mutes everyone from
// her participant list. Once he is back (his relogin reads the room again), his window tells him
// both: a toast of each, his microphone closed on his bar, and his own list holds the meeting locked.
// Screenshots go to <build>/test-artifacts/road_away_settings/.

#include "RoadDriver.h"
#include "RoadMain.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

using namespace zuv::road;

namespace {

constexpr int kStepMs = 60000;

TEST(AwaySettings, TheLockAndTheMuteAllChangedWhileBobIsAwayBothReachHisWindow)
{
    Artifacts artifacts{"road_away_settings"};
    // The refusals are the service's, for every link: a service of this test's own.
    zuv::test::PrivateService own;
    Pair pair{own.info(), "awayset"};
    Client &a = pair.a, &b = pair.b;
    Desk& desk = pair.desk;
    const QString met = pair.meet(false);
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    const auto roomSays = [&](const char* key) { return pair.room().value(key).toBool(); };
    const QString audio = QStringLiteral("BottomBar/toolButtonAudio");
    const auto micClosed = [&] {
        return b.widgetState(audio).value("properties").toObject().value("mute").toVariant().toString() == "true";
    };
    // Opened as his publication goes out after the join.
    ASSERT_TRUE(waitUntil([&] { return !micClosed(); }, kStepMs)) << "Bob's microphone stays closed after his join";
    ASSERT_FALSE(roomSays("lock"));
    ASSERT_FALSE(roomSays("audioMuted"));
    // Her list is open before his link goes: the changes take a click or two while he is away.
    const Desk::Window list = pair.aliceList();
    ASSERT_NE(list.id, 0ul) << "Alice's participant list did not open";
    const QString lockButton = QStringLiteral("RosterListView/lockControlBtn");
    const QString muteAllButton = QStringLiteral("RosterListView/audioControlBtn");
    ASSERT_TRUE(a.widgetRect(lockButton, kStepMs)) << "Alice's list has no lock";
    ASSERT_TRUE(a.widgetRect(muteAllButton, kStepMs)) << "Alice's list has no Mute Everyone";

    const QString sid = pair.linkOf("ubob");
    const QString bob = pair.participant("ubob").value("id").toString();
    ASSERT_FALSE(sid.isEmpty()) << own.controlGet("/conference/sessions");
    // Fewer refusals than his client tries before it gives up, the last of them before the
    // service's grace for his return ends; lifted once both changes are in.
    own.controlPost("/conference/fault", R"({"kind":"refuseUpgrades","count":4})");
    own.controlPost("/conference/fault", QStringLiteral(R"({"kind":"reset","sid":"%1"})").arg(sid).toStdString());
    ASSERT_TRUE(waitUntil([&] { return pair.linkOf("ubob").isEmpty(); }, kStepMs)) << "Bob's link did not go";

    for (int attempt = 0; attempt < 3 && !roomSays("lock"); ++attempt)
        if (a.clickWidget(desk, lockButton)) waitUntil([&] { return roomSays("lock"); }, kStepMs / 6);
    for (int attempt = 0; attempt < 3 && !roomSays("audioMuted"); ++attempt) {
        if (!a.windowTitled(desk, "Mute all").id) a.clickWidget(desk, muteAllButton);
        if (waitUntil([&] { return a.windowTitled(desk, "Mute all").id != 0; }, kStepMs / 6))
            a.answerBox(desk, "Mute all", "btnConfirm");  // its "Mute all"
        waitUntil([&] { return roomSays("audioMuted"); }, kStepMs / 6);
    }
    ASSERT_TRUE(roomSays("lock") && roomSays("audioMuted")) << "the service's room: " << own.controlGet("/conference/rooms");
    ASSERT_TRUE(pair.linkOf("ubob").isEmpty()) << "Bob came back before the service took both changes";
    pair.shoot(artifacts, "changed-while-away");
    desk.close(list.id);

    own.controlPost("/conference/fault", R"({"kind":"refuseUpgrades","count":0})");
    // Each told by a toast of its own, which goes after a few seconds: looked for as he comes back.
    const QSet<QString> told = {"Meeting is locked", "Host has set all mutes"};
    QSet<QString> toasts;
    bool back = false;
    EXPECT_TRUE(waitUntil([&] {
        for (const QJsonValue& v : b.widgets("CommonToastWidget/labelText"))
            if (v.toObject().value("visible").toBool()) toasts << v.toObject().value("text").toString();
        back = back || b.widgetRect("@Network reconnect successfully", 0).has_value();
        const QString now = pair.linkOf("ubob");
        return back && !now.isEmpty() && now != sid && toasts.contains(told);
    }, kStepMs, 200)) << "Bob back: " << back << ", on link " << pair.linkOf("ubob").toStdString()
                      << ", his toasts: " << QStringList(toasts.values()).join(" | ").toStdString();
    pair.shoot(artifacts, "back");
    // The mute-all closed his microphone: his bar's Audio shows it closed.
    EXPECT_TRUE(waitUntil(micClosed, kStepMs / 6))
        << "Bob's Audio: " << QJsonDocument(b.widgetState(audio)).toJson().toStdString();
    // He came back as himself (a relogin), not as a new participant of a rejoin.
    EXPECT_EQ(pair.participant("ubob").value("id").toString(), bob) << own.controlGet("/conference/rooms");

    // His own list holds the meeting locked (a guest's list has no lock to press: its state is kept).
    Desk::Window his;
    for (int attempt = 0; attempt < 3 && !his.id; ++attempt)
        if (b.clickWidget(desk, "BottomBar/toolButtonMember"))
            waitUntil([&] { return (his = b.windowTitled(desk, "Participants")).id != 0; }, kStepMs / 3);
    ASSERT_NE(his.id, 0ul) << "Bob's participant list did not open";
    const auto lockHeld = [&] {
        const QJsonArray found = b.widgets(lockButton, true);
        for (const QJsonValue& v : found)
            if (v.toObject().value("properties").toObject().value("lockProperty").toString() != "1") return false;
        return !found.isEmpty();
    };
    EXPECT_TRUE(waitUntil(lockHeld, kStepMs / 6)) << "Bob's list of the lock: "
                                                  << QJsonDocument(b.widgets(lockButton, true)).toJson().toStdString();
    artifacts.save(desk.grab(his.frame), "his-list", b.name());
}

}  // namespace
