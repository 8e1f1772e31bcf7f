// A meeting's link and screen as two people meet them: Bob's link drops and the conference
// server refuses it five times, so his client gives up (no longer saying it reconnects) and tells
// him the meeting was lost while
// Alice's meeting goes on; and Alice shares one chosen window of her screen, which Bob sees.
// Screenshots go to <build>/test-artifacts/road_link_and_share/.

#include "RoadDriver.h"
#include "RoadShare.h"
#include "RoadMain.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

using namespace zuv::road;

namespace {

constexpr int kStepMs = 60000;

QJsonArray jsonArray(const std::string& text) { return QJsonDocument::fromJson(QByteArray::fromStdString(text)).array(); }

TEST(LinkRoad, ALinkRefusedFiveTimesEndsTheMeetingForHimAlone)
{
    // The refusals are the service's, for every link: a service of this test's own.
    zuv::test::PrivateService own;
    Pair m(own.info(), "lr");
    Artifacts artifacts("road_link_and_share/refused");
    const QString met = m.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    EXPECT_TRUE(waitUntil([&] { return m.tilesAcross(m.aliceWindow) == 2; }, kStepMs)) << m.tilesAcross(m.aliceWindow);
    artifacts.save(m.b.screenshot(m.desk), "met", "b");

    // Bob's link goes without a close frame, and every new link of the next five is refused.
    const QString sid = m.linkOf("ubob");
    ASSERT_FALSE(sid.isEmpty()) << own.controlGet("/conference/sessions");
    own.controlPost("/conference/fault", R"({"kind":"refuseUpgrades","count":5})");
    own.controlPost("/conference/fault", QStringLiteral("{\"kind\":\"reset\",\"sid\":\"%1\"}").arg(sid).toStdString());
    auto refused = [&] {
        int n = 0;
        for (const QJsonValue& e : jsonArray(own.controlGet("/conference/events")))
            n += e.toObject().value("event").toString() == "(refused upgrade)";
        return n;
    };
    // His client tries again, five times, then tells him: in a box, a window of his that holds a
    // confirm button (his other windows, such as the chat bar, tell him nothing).
    Desk::Window told;
    auto toldShown = [&] {
        told = {};
        const QJsonArray confirms = m.b.widgets("btnConfirm");
        for (const Desk::Window& w : m.desk.windowsOf(m.b.pid()))
            for (const QJsonValue& c : confirms)
                if (w.id != m.bobWindow && c.toObject().value("window").toString() == QString::number(w.id)) told = w;
        return told.id != 0;
    };
    auto windows = [&] {
        QStringList out;
        for (const Desk::Window& w : m.desk.windowsOf(m.b.pid()))
            out << QStringLiteral("'%1' %2,%3 %4x%5").arg(w.title).arg(w.frame.x()).arg(w.frame.y()).arg(w.frame.width()).arg(w.frame.height());
        return out.join("; ").toStdString();
    };
    const auto dropped = Clock::now();
    // While his client tries, his window says so.
    auto boardShown = [&] { return m.b.widgetState("WarningBoardClass").value("visible").toBool(); };
    EXPECT_TRUE(waitUntil(boardShown, kStepMs)) << "Bob's window does not say it reconnects";
    EXPECT_EQ(m.b.widgetState("WarningBoardClass/labelText").value("text").toString(),
              QStringLiteral("Your network connection is down, reconnecting..."));
    EXPECT_TRUE(waitUntil([&] { return refused() >= 5; }, kStepMs)) << "refused " << refused();
    ASSERT_TRUE(waitUntil(toldShown, kStepMs)) << "Bob is not told that the meeting was lost: " << windows();
    const auto toldAt = Clock::now();
    std::cout << "told after " << std::chrono::duration_cast<std::chrono::milliseconds>(toldAt - dropped).count()
              << " ms: '" << told.title.toStdString() << "'; his windows: " << windows() << std::endl;
    m.desk.activate(told.id);
    artifacts.save(m.desk.grab(told.frame), "told", "b");
    artifacts.save(m.b.screenshot(m.desk), "told-window", "b");
    EXPECT_EQ(told.title, QStringLiteral("Warning"));
    // The meeting's views went under the box, and his chat bar with them: none stands alone on the desktop.
    EXPECT_TRUE(m.b.widgets("ChatOverlayViewClass").isEmpty()) << "Bob's chat bar stayed: " << windows();
    // Given up: the window shows only the interruption, no longer that it reconnects.
    EXPECT_TRUE(m.b.widgetRect("@server interrupted", 5000)) << "Bob's box does not say the server was lost";
    EXPECT_FALSE(boardShown()) << "Bob's window still says it reconnects over the interruption";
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
    EXPECT_TRUE(m.b.answerBox(m.desk, told.title, "btnConfirm")) << "Bob's box stayed after his OK";
    EXPECT_TRUE(waitUntil([&] { return m.b.meetingWindow(m.desk) == 0 && m.b.homeWindow(m.desk) != 0; }, kStepMs))
        << "Bob is not back home: " << windows();
    // The meeting goes on without him: his home page says he is out of it, not that it ended.
    EXPECT_TRUE(m.b.pageShows("document.getElementById('banner').textContent === 'You left the meeting.'", kStepMs))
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

TEST(ShareRoad, AChosenWindowIsSharedAndSeen)
{
    Pair m(zuv::test::ServiceInfo::shared(), "ls");
    Artifacts artifacts("road_link_and_share/window");
    const QString met = m.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    // Alice's notes: a window in the free corner of the screen, beside her meeting window.
    TestWindow notes(QStringLiteral(ZUV_TEST_WINDOW), "Road notes", "2e8b57", 600, 300);
    ASSERT_TRUE(notes.placeAt(m.desk, 1300, 10)) << "her notes do not show on the screen";

    // Share on her toolbar opens the picker.
    Desk::Window picker;
    auto pickerShown = [&] {
        for (const Desk::Window& w : m.desk.windowsOf(m.a.pid()))
            if (w.title == QLatin1String("Select a window that you want to share")) picker = w;
        return picker.id != 0;
    };
    for (int attempt = 0; attempt < 3 && !pickerShown(); ++attempt) {
        if (m.a.clickWidget(m.desk, "BottomBar/toolButtonShare")) waitUntil(pickerShown, kStepMs / 3);
    }
    ASSERT_TRUE(pickerShown()) << "Alice's Share opened no picker";
    // Her notes are listed (the screen first, then the windows, by their titles): she picks them.
    const QRect notesCell(picker.frame.x() + 220, picker.frame.y() + 20, 200, 140);
    auto greenIn = [&](const QImage& look) { return partIn(look, QColor(0x2e, 0x8b, 0x57)); };
    EXPECT_TRUE(waitUntil([&] { m.desk.activate(picker.id); return greenIn(m.desk.grab(notesCell)) > 0.05; }, kStepMs))
        << "the picker shows no picture of her notes";
    artifacts.save(m.desk.grab(picker.frame), "picker", "a");
    ASSERT_TRUE(m.a.clickWidget(m.desk, "ShareSelectDialog/@Road notes")) << "the picker does not name her notes";
    ASSERT_TRUE(m.a.clickWidget(m.desk, "ShareSelectDialog/btnShareSelected")) << "the picker has no Start Share";

    // The server gets pictures of the window's size from her, and Bob's window shows them large.
    auto sharedWidth = [&] {
        for (const QJsonValue& s : QJsonDocument::fromJson(QByteArray::fromStdString(m.service.controlGet("/conference/media")))
                                       .object().value("sessions").toArray()) {
            const QJsonObject o = s.toObject(), got = o.value("received").toObject();
            bool ours = false;
            for (const QJsonValue& st : m.room().value("streams").toArray())
                ours = ours || st.toObject().value("id") == o.value("id");
            if (ours && o.value("kind") == "publish" && got.value("videoFrames").toInt() > 0 && got.value("width").toInt() != 640 &&
                got.value("width").toInt() != 1280 && got.value("width").toInt() > 0)
                return got.value("width").toInt();
        }
        return 0;
    };
    EXPECT_TRUE(waitUntil([&] { return sharedWidth() == 600; }, kStepMs)) << m.service.controlGet("/conference/media");
    auto bobsView = [&] {
        m.desk.activate(m.bobWindow);
        const QRect f = m.desk.geometry(m.bobWindow);
        return m.desk.grab(QRect(f.x() + f.width() / 8, f.y() + f.height() / 5, f.width() * 3 / 4, f.height() / 2));
    };
    double seen = 0;
    EXPECT_TRUE(waitUntil([&] { return (seen = greenIn(bobsView())) > 0.2; }, kStepMs))
        << "Bob's window does not show her notes (green part " << seen << ")";
    RecordProperty("bob_view_green_part", std::to_string(seen));
    artifacts.save(m.b.screenshot(m.desk), "bob-sees-notes", "b");
    // On her side the share controls stand in for her meeting window.
    Desk::Window controls;
    EXPECT_TRUE(waitUntil([&] {
        for (const Desk::Window& w : m.desk.windowsOf(m.a.pid()))
            if (w.title == QLatin1String("Meeting Share Controls")) controls = w;
        return controls.id != 0;
    }, kStepMs)) << "no share controls on Alice's screen";
    artifacts.save(m.a.screenshot(m.desk), "alice-shares", "a");

    // She stops; Bob's window goes back to the cameras.
    for (int attempt = 0; attempt < 3 && controls.id && sharedWidth() != 0; ++attempt) {
        m.a.clickWidget(m.desk, "ShareToolbarPanel/stopShareBtn");
        waitUntil([&] { return sharedWidth() == 0; }, kStepMs / 3);
    }
    EXPECT_EQ(sharedWidth(), 0) << "Stop Share: "
                                << QJsonDocument(m.a.widgetState("ShareToolbarPanel/stopShareBtn")).toJson().toStdString();
    EXPECT_TRUE(waitUntil([&] { return greenIn(bobsView()) < 0.01; }, kStepMs)) << "Bob still sees her notes";
}

}  // namespace

int main(int argc, char** argv) { return zuv::road::runRoadTests(argc, argv); }
