// The share toolbar's controls as two people meet them: Alice shares her screen from her bar's
// Share and the picker; on the toolbar that stands in for her meeting window she pauses (Bob's
// window says so and the conference server marks her screen's video inactive), resumes and stops
// (the screen goes from the room and from Bob's window). Screenshots go to
// <build>/test-artifacts/road_share_controls/.

#include "RoadDriver.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <iostream>
#include <optional>

using namespace zuv::road;

namespace {

constexpr int kStepMs = 60000;

std::string text(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(); }

// The status of Alice's screen in the room ("active", "inactive"); "" while she shares none.
QString screenStatus(const Pair& m)
{
    for (const QJsonValue& s : m.room().value("streams").toArray()) {
        const QJsonObject video = s.toObject().value("media").toObject().value("video").toObject();
        if (video.value("source").toString().contains("screen")) return video.value("status").toString();
    }
    return {};
}

TEST(ShareControls, PauseResumeAndStopReachTheOtherSide)
{
    Pair m(zuv::test::ServiceInfo::shared(), "sc");
    Artifacts artifacts("road_share_controls");
    const QString met = m.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();

    // Share, her screen (the picker's first source), Start Share.
    ASSERT_TRUE(m.a.clickWidget(m.desk, "BottomBar/toolButtonShare", kStepMs)) << "no Share on Alice's bar";
    ASSERT_TRUE(m.a.clickWidget(m.desk, "ShareSelectDialog/ShareListItem", kStepMs)) << "the picker lists nothing";
    ASSERT_TRUE(m.a.clickWidget(m.desk, "ShareSelectDialog/btnShareSelected", kStepMs));
    EXPECT_TRUE(waitUntil([&] { return screenStatus(m) == "active"; }, kStepMs)) << text(m.room());
    auto bobReads = [&] { return m.b.widgetState("ShareLabelView/labShareInfo"); };
    EXPECT_TRUE(waitUntil([&] { return bobReads().value("text").toString() == "Alice is sharing"; }, kStepMs))
        << text(bobReads());
    m.shoot(artifacts, "sharing");

    // The toolbar shows its buttons while the pointer is on it, as a person reaches for them.
    auto onToolbar = [&](const QString& button) {
        QJsonObject found;
        const std::optional<QRect> bar = m.a.widgetRect("ShareToolbarVC/infoContainer", kStepMs, &found);
        if (!bar) return false;
        // In front of the others, and the pointer comes onto it from outside.
        m.desk.activate(found.value("window").toString().toULong());
        m.desk.pointerTo(bar->center().x(), bar->top() - 40);
        m.desk.pointerTo(bar->center().x(), bar->center().y());
        if (m.a.clickWidget(m.desk, "ShareToolbarVC/" + button, kStepMs)) return true;
        artifacts.save(m.desk.grab(QRect(0, 0, 1920, 1080)), "no-" + button, "screen");
        std::cerr << "toolbar: " << text(found) << "\nbuttons: " << text(m.a.widgetState("ShareToolbarVC/btnContainer")) << std::endl;
        return false;
    };

    // Pause: her toolbar says so, the server marks the video inactive and Bob's window tells him.
    EXPECT_EQ(m.a.widgetState("ShareToolbarVC/shareStatusBtn").value("text").toString(), "Pause Share");
    ASSERT_TRUE(onToolbar("shareStatusBtn")) << "no pause on the share toolbar";
    EXPECT_TRUE(waitUntil([&] { return screenStatus(m) == "inactive"; }, kStepMs)) << text(m.room());
    EXPECT_TRUE(waitUntil([&] { return bobReads().value("text").toString() == "Alice pause sharing"; }, kStepMs))
        << text(bobReads());
    EXPECT_TRUE(waitUntil([&] {
        return m.a.widgetState("ShareToolbarVC/shareStatusBtn").value("text").toString() == "Resume Share";
    }, kStepMs));
    EXPECT_EQ(m.a.widgetState("ShareToolbarVC/infoLabel").value("text").toString(), "Your share is paused");
    m.shoot(artifacts, "paused");

    // Resume: all back as before.
    ASSERT_TRUE(onToolbar("shareStatusBtn")) << "no pause on the share toolbar";
    EXPECT_TRUE(waitUntil([&] { return screenStatus(m) == "active"; }, kStepMs)) << text(m.room());
    EXPECT_TRUE(waitUntil([&] { return bobReads().value("text").toString() == "Alice is sharing"; }, kStepMs))
        << text(bobReads());
    EXPECT_TRUE(waitUntil([&] {
        return m.a.widgetState("ShareToolbarVC/shareStatusBtn").value("text").toString() == "Pause Share";
    }, kStepMs));

    // Stop: her screen leaves the room and Bob's window.
    ASSERT_TRUE(onToolbar("stopShareBtn"));
    EXPECT_TRUE(waitUntil([&] { return screenStatus(m).isEmpty(); }, kStepMs)) << text(m.room());
    EXPECT_TRUE(waitUntil([&] { return !bobReads().value("visible").toBool(); }, kStepMs)) << text(bobReads());
    EXPECT_TRUE(waitUntil([&] { return m.a.meetingWindow(m.desk) == m.aliceWindow; }, kStepMs))
        << "Alice's meeting window did not come back";
    m.shoot(artifacts, "stopped");
    std::cout << "screenshots: " << artifacts.folder().toStdString() << std::endl;
}

}  // namespace
