// A meeting's window read and used as a person does, by the names of its parts: Alice and Bob, two
// ZUVMeeting processes on the local meeting service, each speaking a tone. Both title bars show one
// meeting clock, counted from when the meeting began; the title bar's View opens its two layouts on
// a face of its own and a choice closes it; when one of them pauses and speaks again, the other's
// window shows his level rising on his tile. Alice goes live and takes link requests from her tool box's list.
// Then the host role changes hands: Alice, the only host among others, is asked by
// the leave dialog, hands the meeting to Bob and leaves, and her home page says she left while Bob
// goes on, his list taking requests as she left it; she joins again, and Bob, the new host among others, leaves the
// same way handing it back, and her list takes them too;
// Alice, alone now, is asked by the close dialog, which ends the meeting, and her home page says so.
// The service answers no one the time: each clock goes by the time their sign-in brought.
// Screenshots go to <build>/test-artifacts/road_hand_over/.

#include "RoadDriver.h"
#include "RoadMain.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cstdlib>
#include <optional>

using namespace zuv::road;

namespace {

constexpr int kStepMs = 60000;

// "Meeting Started: 01:02" (or with hours) as seconds; -1 when it says something else.
int clockSeconds(const QString& text)
{
    static const QRegularExpression started(R"(^Meeting Started:\s*(?:(\d+):)?(\d\d):(\d\d)$)");
    const QRegularExpressionMatch m = started.match(text.trimmed());
    if (!m.hasMatch()) return -1;
    return m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 + m.captured(3).toInt();
}

bool inside(const QRect& outer, const QRect& inner)
{
    return outer.contains(inner.center());
}

class HandOverRoad : public ::testing::Test {
protected:
    // The server's time is refused to everyone (a fault of its own service's): each meeting
    // clock then goes by the time the sign-in brought, carried to the join.
    zuv::test::PrivateService own;
    Pair pair{own.info(), "handover", kToneAlice, kToneBob};
    Artifacts artifacts{"road_hand_over"};

    Desk& desk() { return pair.desk; }
    void shoot(const QString& step) { pair.shoot(artifacts, step); }

    QString clockOf(Client& c) { return c.widgetState("TitleBarView/labelTime").value("text").toString(); }

    static QRect rectOf(const QJsonObject& o)
    {
        return QRect(o.value("x").toInt(), o.value("y").toInt(), o.value("width").toInt(), o.value("height").toInt());
    }

    // The height of the level bar on the tile of the person named `nick` in this client's window:
    // the bar of the tile's name strip that also holds his name; -1 while there is none.
    int levelOf(Client& c, const QString& nick)
    {
        for (const QJsonValue& n : c.widgets("videoInfoView/@" + nick)) {
            for (const QJsonValue& v : c.widgets("videoInfoView")) {
                const QRect strip = rectOf(v.toObject());
                if (!inside(strip, rectOf(n.toObject()))) continue;
                for (const QJsonValue& b : c.widgets("videoInfoView/micView/levelBar", true)) {
                    const QRect bar = rectOf(b.toObject());
                    if (strip.contains(bar.topLeft()) || strip.contains(bar.bottomLeft())) return bar.height();
                }
            }
        }
        return -1;
    }

    // Whether the level on the tile of `nick` rises within `ms` (read every 100 ms).
    bool levelRises(Client& c, const QString& nick, int ms)
    {
        return waitUntil([&] { return levelOf(c, nick) > 0; }, ms);
    }

    // He closes his microphone a while and opens it again: his tone starts anew, as a voice does
    // after a pause. Sound that never paused is taken for the room's noise.
    bool pauseAndSpeak(Client& c, unsigned long window)
    {
        desk().activate(window);
        if (!c.clickWidget(desk(), "BottomBar/toolButtonAudio")) return false;
        waitUntil([] { return false; }, 3000);
        desk().activate(window);
        return c.clickWidget(desk(), "BottomBar/toolButtonAudio");
    }

    // Closes the client's meeting window as its frame's close button does; the question it asks.
    QString closeAndAsk(Client& c, unsigned long window)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            desk().activate(window);
            desk().close(window);
            QString which;
            if (waitUntil([&] {
                    if (c.widgetRect("MeetingLeaveDialog/btnLeaveMeeting", 0)) which = "leave";
                    else if (c.widgetRect("MeetingCloseDialog/btnConfirm", 0)) which = "close";
                    return !which.isEmpty();
                }, kStepMs / 4))
                return which;
        }
        return {};
    }

    // In the leave dialog: picks `nick` as the next host and leaves.
    bool handOverAndLeave(Client& c, const QString& nick)
    {
        for (int attempt = 0; attempt < 3 && c.widgetRect("MeetingLeaveDialog/btnLeaveMeeting", 0); ++attempt) {
            if (!c.clickWidget(desk(), "MeetingLeaveDialog/memberListWidget/@" + nick, 5000)) return false;
            c.clickWidget(desk(), "MeetingLeaveDialog/btnLeaveMeeting", 5000);
            waitUntil([&] { return !c.widgetRect("MeetingLeaveDialog/btnLeaveMeeting", 0); }, kStepMs / 4);
        }
        return !c.widgetRect("MeetingLeaveDialog/btnLeaveMeeting", 0);
    }

    QString roleOf(const QString& user) { return pair.participant(user).value("role").toString(); }
    QJsonObject conference()
    {
        return QJsonDocument::fromJson(QByteArray::fromStdString(own.controlGet("/meeting/conferences/" + pair.number.toStdString())))
            .object();
    }
    // The meeting's link switch at the service ("1": requests are taken).
    QString linkSwitch()
    {
        const QByteArray extension = conference().value("extend_json").toString().toUtf8();
        return QJsonDocument::fromJson(extension).object().value("if_link").toString();
    }
    // Alice takes the meeting live and opens its link from her list of requests, left open.
    void goLiveAndOpenTheLink()
    {
        Client& a = pair.a;
        ASSERT_TRUE(askLive(desk(), a, "#start", [&] { return conference().value("live").toBool(); }, &artifacts, kStepMs))
            << "the meeting never went live";
        const QString opened = openLinkRequests(desk(), a, &artifacts, {}, kStepMs);
        ASSERT_TRUE(opened.isEmpty()) << opened.toStdString();
        ASSERT_TRUE(switchLinkRequests(desk(), a, [&] { return linkSwitch() == "1"; }, kStepMs))
            << "the link did not open: " << own.controlGet("/meeting/conferences/" + pair.number.toStdString());
    }
    // The host's list of link requests, opened from her tool box, says she takes them; closed again.
    void listTakesRequests(Client& c)
    {
        const QString opened = openLinkRequests(desk(), c, &artifacts, {}, kStepMs);
        ASSERT_TRUE(opened.isEmpty()) << c.name().toStdString() << ": " << opened.toStdString();
        const QString button = QStringLiteral("MeetingApplyJoinListView/switchButton");
        const bool takes = waitUntil([&] { return c.widgetState(button).value("text").toString() == "Stop Taking Requests"; }, kStepMs / 4);
        artifacts.save(c.screenshot(desk()), "link-requests", c.name());
        EXPECT_TRUE(takes) << c.name().toStdString() << "'s list: "
                           << QJsonDocument(c.widgetState(button)).toJson(QJsonDocument::Compact).toStdString();
        closeLinkRequests(c);
    }
    void closeLinkRequests(Client& c)
    {
        const QString button = QStringLiteral("MeetingApplyJoinListView/switchButton");
        desk().close(c.widgetState(button).value("window").toString().toULong());
        EXPECT_TRUE(waitUntil([&] { return !c.widgetRect(button, 0); }, kStepMs / 4))
            << c.name().toStdString() << "'s list of requests stayed";
    }
    // How often the client's link switch was set to `value` (1 open, 0 closed), by its own list or by
    // the room's news of a change: its log says each.
    static int switchSetTo(Client& c, int value)
    {
        const QByteArray line = QStringLiteral("[updateLinkSwitcher]: %1.").arg(value).toUtf8();
        int times = 0;
        QDirIterator logs(c.homeDir() + "/.local/share/ZUVMeeting/log", {"*.log"}, QDir::Files, QDirIterator::Subdirectories);
        while (logs.hasNext()) {
            QFile log(logs.next());
            if (log.open(QIODevice::ReadOnly)) times += int(log.readAll().count(line));
        }
        return times;
    }
    bool atHomeReading(Client& c, const QString& text)
    {
        return waitUntil([&] { return c.homeWindow(desk()) != 0 && c.banner() == text; }, kStepMs);
    }
};

TEST_F(HandOverRoad, OneClockTheViewTheLevelsAndTheHostRoleHandedOn)
{
    own.controlPost("/faults", R"({"kind":"status","status":404,"path":"^/v2/api/time"})");
    const QString met = pair.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    Client& a = pair.a;
    Client& b = pair.b;
    shoot("met");

    // One clock: both count from when the meeting began (its record at the service), a second
    // apart at most.
    const QJsonObject record =
        QJsonDocument::fromJson(QByteArray::fromStdString(own.controlGet("/meeting/conferences/" + pair.number.toStdString())))
            .object();
    const qint64 began = record.value("begin_time").toString().toLongLong() / 1000;
    ASSERT_GT(began, 0) << "no begin time in the meeting's record";
    int alice = -1, bob = -1;
    qint64 elapsed = 0;
    ASSERT_TRUE(waitUntil([&] {
        alice = clockSeconds(clockOf(a));
        bob = clockSeconds(clockOf(b));
        elapsed = QDateTime::currentSecsSinceEpoch() - began;
        return alice >= 0 && bob >= 0;
    }, kStepMs)) << "clocks: '" << clockOf(a).toStdString() << "', '" << clockOf(b).toStdString() << "'";
    EXPECT_LE(std::abs(alice - elapsed), 2) << "Alice's clock: " << clockOf(a).toStdString() << ", begun " << elapsed << " s ago";
    EXPECT_LE(std::abs(bob - elapsed), 2) << "Bob's clock: " << clockOf(b).toStdString() << ", begun " << elapsed << " s ago";
    EXPECT_LE(std::abs(alice - bob), 1) << clockOf(a).toStdString() << " / " << clockOf(b).toStdString();

    // The title bar's View: the two layouts on a face of their own; a choice closes it.
    for (Client* c : {&a, &b}) {
        // Its window looked up now (it may have been made anew); clicked again while nothing shows,
        // as a person does when a loaded display lost the click.
        std::optional<QRect> gallery, speaker;
        for (int attempt = 0; attempt < 3 && !(gallery && speaker); ++attempt) {
            desk().activate(c->meetingWindow(desk()));
            ASSERT_TRUE(c->clickWidget(desk(), "TitleBarView/toolButtonLayoutType")) << c->name().toStdString();
            gallery = c->widgetRect("DisplayModeWidget/toolButtonGongGe", 10000);
            speaker = c->widgetRect("DisplayModeWidget/toolButtonSpeaker", 10000);
        }
        ASSERT_TRUE(gallery && speaker) << c->name().toStdString() << ": View opened no layouts";
        // Read as a person reads it once it is drawn (a loaded display maps a window before its
        // painting): a light face, not the black of a see-through window.
        QImage face;
        long bright = 0;
        EXPECT_TRUE(waitUntil([&] {
            face = desk().grab(gallery->united(*speaker));
            bright = 0;
            for (int y = 0; y < face.height(); ++y)
                for (int x = 0; x < face.width(); ++x) bright += qGray(face.pixel(x, y)) > 160;
            return bright > long(face.width()) * face.height() / 2;
        }, 5000)) << c->name().toStdString() << ": View shows a dark box (" << bright << " light pixels)";
        artifacts.save(face, "view-menu", c->name());
        ASSERT_TRUE(c->clickWidget(desk(), "DisplayModeWidget/toolButtonGongGe"));
        EXPECT_TRUE(waitUntil([&] { return !c->widgetRect("DisplayModeWidget/toolButtonGongGe", 0); }, 10000))
            << c->name().toStdString() << ": the choice left View open";
    }
    shoot("gallery");

    // Levels: each one's tile of the other shows his sound's level once he speaks.
    ASSERT_GE(levelOf(a, "Bob"), 0) << "no level bar on Bob's tile in Alice's window";
    ASSERT_GE(levelOf(b, "Alice"), 0) << "no level bar on Alice's tile in Bob's window";
    ASSERT_TRUE(pauseAndSpeak(b, pair.bobWindow));
    EXPECT_TRUE(levelRises(a, "Bob", 10000)) << "Bob's level stands still in Alice's window";
    ASSERT_TRUE(pauseAndSpeak(a, pair.aliceWindow));
    EXPECT_TRUE(levelRises(b, "Alice", 10000)) << "Alice's level stands still in Bob's window";
    shoot("levels");

    // Alice goes live and takes link requests; the switch is the meeting's, so whoever hosts next
    // finds it as she left it.
    ASSERT_NO_FATAL_FAILURE(goLiveAndOpenTheLink());
    EXPECT_TRUE(waitUntil([&] {
        return a.widgetState("MeetingApplyJoinListView/switchButton").value("text").toString() == "Stop Taking Requests";
    }, kStepMs));
    closeLinkRequests(a);

    // Alice, the only host among others, is asked by the leave dialog; she hands over to Bob.
    ASSERT_EQ(closeAndAsk(a, pair.aliceWindow), "leave") << "the only host among others was not asked who hosts next";
    artifacts.save(a.screenshot(desk()), "alice-leave-dialog", "a");
    ASSERT_TRUE(handOverAndLeave(a, "Bob"));
    EXPECT_TRUE(atHomeReading(a, "You left the meeting.")) << "Alice reads: " << a.banner().toStdString();
    EXPECT_TRUE(waitUntil([&] { return roleOf("ubob") == "presenter"; }, kStepMs)) << "Bob is no host at the server";
    EXPECT_TRUE(b.meetingWindow(desk()) != 0 && b.widgetRect("TitleBarView/labelTime", 5000)) << "Bob's meeting went";
    shoot("alice-left");
    // Bob's list, the new host's, takes requests as she left it.
    listTakesRequests(b);
    if (HasFatalFailure()) return;

    // Alice is back; Bob, the new host among others, is asked by the leave dialog and hands it back.
    ASSERT_EQ(a.joinByNumber(desk(), pair.number, kStepMs), "");
    ASSERT_TRUE(a.joinOutcome(kStepMs * 2).startsWith("You are in the meeting"));
    ASSERT_TRUE(waitUntil([&] { return a.meetingWindow(desk()) != 0; }, kStepMs));
    pair.aliceWindow = a.meetingWindow(desk());
    ASSERT_TRUE(waitUntil([&] { return pair.room().value("connected").toArray().size() == 2; }, kStepMs));
    ASSERT_EQ(closeAndAsk(b, pair.bobWindow), "leave") << "the new host among others was not asked who hosts next";
    ASSERT_TRUE(handOverAndLeave(b, "Alice"));
    EXPECT_TRUE(atHomeReading(b, "You left the meeting.")) << "Bob reads: " << b.banner().toStdString();
    EXPECT_TRUE(waitUntil([&] { return roleOf("ualice") == "presenter"; }, kStepMs)) << "Alice is no host at the server";
    shoot("bob-left");
    // So does Alice's, who joined again and hosts once more.
    listTakesRequests(a);
    if (HasFatalFailure()) return;

    // Alice, alone, is asked by the close dialog; confirming ends the meeting.
    ASSERT_EQ(closeAndAsk(a, pair.aliceWindow), "close") << "one alone was not asked by the close dialog";
    ASSERT_TRUE(a.clickWidget(desk(), "MeetingCloseDialog/btnConfirm"));
    EXPECT_TRUE(atHomeReading(a, "The meeting has ended.")) << "Alice reads: " << a.banner().toStdString();
    EXPECT_TRUE(waitUntil([&] { return pair.room().isEmpty(); }, kStepMs)) << "the meeting still runs at the server";
    shoot("ended");
}

// The link switch is the meeting's: Alice opens it, makes Bob host while she stays, and his list takes
// requests; he stops them, hands the meeting back through the leave dialog, and her list reads them
// stopped. Each client's switch follows the room's news of the change, made by the other.
TEST_F(HandOverRoad, TheLinkSwitchOneHostChangesReadsTheSameAtTheOther)
{
    const QString met = pair.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    Client& a = pair.a;
    Client& b = pair.b;
    const QString button = QStringLiteral("MeetingApplyJoinListView/switchButton");
    const auto reads = [&](Client& c, const QString& text) {
        return waitUntil([&] { return c.widgetState(button).value("text").toString() == text; }, kStepMs / 4);
    };

    ASSERT_TRUE(askLive(desk(), a, "#start", [&] { return conference().value("live").toBool(); }, &artifacts, kStepMs))
        << "the meeting never went live";
    QString opened = openLinkRequests(desk(), a, &artifacts, {}, kStepMs);
    ASSERT_TRUE(opened.isEmpty()) << opened.toStdString();
    const int aliceOpen = switchSetTo(a, 1), bobOpen = switchSetTo(b, 1);
    ASSERT_TRUE(switchLinkRequests(desk(), a, [&] { return linkSwitch() == "1"; }, kStepMs))
        << "the link did not open: " << own.controlGet("/meeting/conferences/" + pair.number.toStdString());
    // The room's news of it reaches both: hers after her own list's answer.
    EXPECT_TRUE(waitUntil([&] { return switchSetTo(b, 1) > bobOpen && switchSetTo(a, 1) >= aliceOpen + 2; }, kStepMs))
        << "the link's opening set Alice's switch open " << switchSetTo(a, 1) - aliceOpen << " times, Bob's "
        << switchSetTo(b, 1) - bobOpen << " times (closed: " << switchSetTo(a, 0) << ", " << switchSetTo(b, 0) << ")";
    EXPECT_TRUE(reads(a, "Stop Taking Requests")) << "Alice's list after she opened the link";
    closeLinkRequests(a);

    // Bob, host now, finds it open.
    const QString host = pair.makeBobHost(artifacts);
    ASSERT_TRUE(host.isEmpty()) << host.toStdString();
    opened = openLinkRequests(desk(), b, &artifacts, {}, kStepMs);
    ASSERT_TRUE(opened.isEmpty()) << opened.toStdString();
    const bool bobTakes = reads(b, "Stop Taking Requests");
    artifacts.save(b.screenshot(desk()), "bob-link-open", "b");
    EXPECT_TRUE(bobTakes) << "Bob's list: " << QJsonDocument(b.widgetState(button)).toJson(QJsonDocument::Compact).toStdString();

    // He stops them; the meeting goes back to Alice, whose list reads them stopped.
    const int aliceClosed = switchSetTo(a, 0), bobClosed = switchSetTo(b, 0);
    ASSERT_TRUE(switchLinkRequests(desk(), b, [&] { return linkSwitch() == "0"; }, kStepMs))
        << "the link did not close: " << own.controlGet("/meeting/conferences/" + pair.number.toStdString());
    EXPECT_TRUE(waitUntil([&] { return switchSetTo(a, 0) > aliceClosed && switchSetTo(b, 0) >= bobClosed + 2; }, kStepMs))
        << "the link's closing set Alice's switch closed " << switchSetTo(a, 0) - aliceClosed << " times, Bob's "
        << switchSetTo(b, 0) - bobClosed << " times";
    EXPECT_TRUE(reads(b, "Take Requests")) << "Bob's list after he closed the link";
    closeLinkRequests(b);
    ASSERT_EQ(closeAndAsk(b, pair.bobWindow), "leave") << "the host among others was not asked who hosts next";
    ASSERT_TRUE(handOverAndLeave(b, "Alice"));
    ASSERT_TRUE(waitUntil([&] { return roleOf("ualice") == "presenter"; }, kStepMs)) << "Alice is no host at the server";
    opened = openLinkRequests(desk(), a, &artifacts, {}, kStepMs);
    ASSERT_TRUE(opened.isEmpty()) << opened.toStdString();
    const bool aliceStopped = reads(a, "Take Requests");
    artifacts.save(a.screenshot(desk()), "alice-link-closed", "a");
    EXPECT_TRUE(aliceStopped) << "Alice's list: " << QJsonDocument(a.widgetState(button)).toJson(QJsonDocument::Compact).toStdString();
    closeLinkRequests(a);
}

// A viewer asks to link in while Alice hosts; she makes Bob host before she answers. Bob's list, the
// new host's, holds the viewer's request still waiting, and his agree is the meeting server's answer.
TEST_F(HandOverRoad, TheNextHostFindsTheRequestsStillWaitingAndAnswersThem)
{
    const QString met = pair.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    Client& a = pair.a;
    Client& b = pair.b;
    const auto requestOf = [&](const QString& uid) {
        const QJsonArray all = QJsonDocument::fromJson(QByteArray::fromStdString(
            own.controlGet("/meeting/link/requests/" + pair.number.toStdString()))).array();
        for (const QJsonValue& r : all)
            if (r.toObject().value("uid").toString() == uid) return r.toObject().value("state").toString();
        return QString();
    };
    // The part (a button or label) of the row of `c`'s list that names `name`; empty while none.
    const auto rowPart = [&](Client& c, const QString& name, const QString& part) {
        std::optional<QRect> row;
        for (const QJsonValue& v : c.widgets("MeetingApplyJoinListView/ApplyJoinItem/nameLabel")) {
            const QJsonObject l = v.toObject();
            if (l.value("visible").toBool() && l.value("text").toString() == name) row = rectOf(l);
        }
        if (!row) return QJsonObject();
        for (const QJsonValue& v : c.widgets("MeetingApplyJoinListView/ApplyJoinItem/" + part)) {
            const QJsonObject w = v.toObject();
            const int mid = w.value("y").toInt() + w.value("height").toInt() / 2;
            if (w.value("visible").toBool() && mid >= row->top() - 32 && mid <= row->bottom() + 32) return w;
        }
        return QJsonObject();
    };

    ASSERT_NO_FATAL_FAILURE(goLiveAndOpenTheLink());
    // Carol asks; her row shows in Alice's list, who hands the meeting to Bob before answering.
    const std::string asked = QJsonDocument(QJsonObject{{"conference_id", pair.number}, {"uid", "ucarol"}})
                                  .toJson(QJsonDocument::Compact).toStdString();
    own.controlPost("/meeting/link/apply", asked);
    ASSERT_TRUE(waitUntil([&] { return !rowPart(a, "Carol", "agreeBtn").isEmpty(); }, kStepMs)) << "no row for Carol";
    closeLinkRequests(a);
    const QString host = pair.makeBobHost(artifacts);
    ASSERT_TRUE(host.isEmpty()) << host.toStdString();

    // Bob's list holds her request; his agree is the meeting's answer, and her row waits for her.
    const QString bobs = openLinkRequests(desk(), b, &artifacts, {}, kStepMs);
    ASSERT_TRUE(bobs.isEmpty()) << bobs.toStdString();
    QJsonObject agree;
    const bool listed = waitUntil([&] { return !(agree = rowPart(b, "Carol", "agreeBtn")).isEmpty(); }, kStepMs / 2);
    artifacts.save(b.screenshot(desk()), "bob-holds-the-request", "b");
    ASSERT_TRUE(listed) << "Carol's waiting request is not in Bob's list; the service has it "
                        << requestOf("ucarol").toStdString();
    for (int attempt = 0; attempt < 3 && requestOf("ucarol") == "waiting"; ++attempt) {
        desk().activate(agree.value("window").toString().toULong());
        desk().click(agree.value("x").toInt() + agree.value("width").toInt() / 2,
                     agree.value("y").toInt() + agree.value("height").toInt() / 2);
        waitUntil([&] { return requestOf("ucarol") != "waiting"; }, kStepMs / 4);
    }
    EXPECT_EQ(requestOf("ucarol"), "accepted");
    EXPECT_TRUE(waitUntil([&] { return !rowPart(b, "Carol", "lbConnection").isEmpty(); }, kStepMs))
        << "Carol's row in Bob's list does not wait for her";
    closeLinkRequests(b);
}

}  // namespace

int main(int argc, char** argv)
{
    return zuv::road::runRoadTests(argc, argv);
}
