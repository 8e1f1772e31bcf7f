// A host takes the share over: Bob shares his screen in Alice's meeting; Alice presses Share and is
// asked whether to stop his sharing: cancelled, nothing changes; confirmed, she shares her screen
// from the picker. Bob's share
// ends in both windows, hers starts, and the room holds her screen alone, which Bob's window
// says he sees. Screenshots go to <build>/test-artifacts/road_share_take_over/.

#include "RoadDriver.h"
#include "RoadShare.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

using namespace zuv::road;

namespace {

constexpr int kStepMs = 60000;

// The owners (participant ids) of the screens shared in the room.
QStringList screenOwners(const Pair& m)
{
    QStringList owners;
    for (const QJsonValue& s : m.room().value("streams").toArray()) {
        const QJsonObject stream = s.toObject();
        if (stream.value("media").toObject().value("video").toObject().value("source").toString().contains("screen"))
            owners << stream.value("info").toObject().value("owner").toString();
    }
    return owners;
}

// The titles of a client's windows, for a failure's message.
std::string titles(const Pair& m, const Client& c)
{
    QStringList out;
    for (const Desk::Window& w : m.desk.windowsOf(c.pid())) out << w.title;
    return out.join("; ").toStdString();
}

TEST(ShareTakeOver, TheHostsShareEndsTheOtherOne)
{
    Pair m(zuv::test::ServiceInfo::shared(), "takeover");
    Artifacts artifacts("road_share_take_over");
    const QString met = m.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    const QString alice = m.participant("ualice").value("id").toString();
    const QString bob = m.participant("ubob").value("id").toString();
    ASSERT_FALSE(alice.isEmpty() || bob.isEmpty()) << compact(m.room());

    ASSERT_TRUE(shareFromPicker(m, m.b, artifacts));
    const auto reads = [&](Client& c) { return c.widgetState("ShareLabelView/labShareInfo"); };
    ASSERT_TRUE(awaits(
        m, artifacts, "alice-sees-bob", "Alice's window saying \"Bob is sharing\"",
        [&] { return reads(m.a).value("text").toString() == "Bob is sharing"; }, [&] { return compact(reads(m.a)); }));
    m.shoot(artifacts, "bob-shares");

    // Alice's Share asks first. Cancelled: no picker, his share goes on; confirmed: she picks her screen.
    const auto ask = [&](const QString& step) {
        if (!m.a.clickWidget(m.desk, "BottomBar/toolButtonShare", kStepMs))
            return missed(m, artifacts, step, "Share on Alice's bar", compact(m.a.widgetState("BottomBar/toolButtonShare")));
        return awaits(
            m, artifacts, step, "Alice asked whether to stop his sharing",
            [&] { return m.a.windowTitled(m.desk, "start to share").id != 0; }, [&] { return titles(m, m.a); });
    };
    ASSERT_TRUE(ask("asked"));
    m.shoot(artifacts, "asked");
    ASSERT_TRUE(m.a.answerBox(m.desk, "start to share", "btnCancel"));
    EXPECT_FALSE(m.a.widgetRect("ShareSelectDialog", 0).has_value()) << "the picker opened on Cancel";
    EXPECT_EQ(screenOwners(m), QStringList{bob});
    EXPECT_EQ(reads(m.a).value("text").toString(), "Bob is sharing");
    ASSERT_TRUE(ask("asked-again"));
    ASSERT_TRUE(m.a.answerBox(m.desk, "start to share", "btnConfirm"));
    ASSERT_TRUE(shareInPicker(m, m.a, artifacts));

    // Her screen alone in the room; his share over in both windows, hers on in both.
    EXPECT_TRUE(awaits(
        m, artifacts, "hers-alone", "Alice's screen alone in the room", [&] { return screenOwners(m) == QStringList{alice}; },
        [&] { return "owners " + screenOwners(m).join(',').toStdString() + " (Alice " + alice.toStdString() + ", Bob " +
                     bob.toStdString() + ")"; }));
    EXPECT_TRUE(awaits(
        m, artifacts, "bob-sees-alice", "Bob's window saying \"Alice is sharing\"",
        [&] { return reads(m.b).value("text").toString() == "Alice is sharing"; }, [&] { return compact(reads(m.b)); }));
    EXPECT_TRUE(awaits(
        m, artifacts, "bob-toolbar-gone", "Bob's share toolbar gone",
        [&] { return !m.b.widgetState("ShareToolbarVC").value("visible").toBool(); },
        [&] { return compact(m.b.widgetState("ShareToolbarVC")); }));
    EXPECT_TRUE(awaits(
        m, artifacts, "alice-toolbar", "Alice's share toolbar",
        [&] { return m.a.widgetState("ShareToolbarVC").value("visible").toBool(); },
        [&] { return compact(m.a.widgetState("ShareToolbarVC")); }));
    EXPECT_FALSE(reads(m.a).value("visible").toBool()) << "Alice's window still shows a share caption: "
                                                       << compact(reads(m.a));
    m.shoot(artifacts, "alice-shares");
}

}  // namespace
