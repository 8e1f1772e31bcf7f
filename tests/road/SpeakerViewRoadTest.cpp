// Speaker view: Alice and Bob, two ZUVMeeting processes against the local meeting service, meet
// with their cameras on; each picks "Speaker" from the title bar's layout button, and each window's
// large view shows a moving camera picture (the test camera's bar), not an avatar; Bob stops his
// camera and clicks Alice's tile, and her moving picture takes his large view.
// Screenshots go to <build>/test-artifacts/road_speaker_view/.

#include "RoadDriver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonObject>

#include <iostream>

using namespace zuv::road;

namespace {

constexpr int kStartMs = 120000;
constexpr int kStepMs = 60000;

struct Person {
    const char* account;
    const char* password;
    const char* nick;
};
constexpr Person kAlice{"alice", "alice-pass", "Alice"};
constexpr Person kBob{"bob", "bob-pass", "Bob"};

class SpeakerViewRoad : public ::testing::Test {
protected:
    const zuv::test::ServiceInfo& service = zuv::test::ServiceInfo::shared();
    Desk desk;
    Artifacts artifacts{"road_speaker_view"};
    Client a{"a", service};
    Client b{"b", service};

    void shoot(const QString& step)
    {
        for (Client* c : {&a, &b})
            if (c->running()) artifacts.save(c->screenshot(desk), step, c->name());
    }
    // The large view's middle, as the eye sees it on the screen.
    QImage largeView(Client& c) { return middleOf(c, "ShareContainer"); }
    // The middle of a view found by name, as the eye sees it on the screen.
    QImage middleOf(Client& c, const QString& view)
    {
        const std::optional<QRect> r = c.widgetRect(view, 2000);
        if (!r || r->width() < 40 || r->height() < 40) return QImage();
        desk.activate(c.meetingWindow(desk));
        return desk.grab(r->adjusted(r->width() / 6, r->height() / 6, -r->width() / 6, -r->height() / 6));
    }
};

TEST_F(SpeakerViewRoad, TheLargeViewShowsACameraPictureInSpeakerView)
{
    ASSERT_TRUE(desk.ok()) << "no X server (run inside scripts/test-env)";
    ASSERT_TRUE(a.start() && b.start());
    int left = 0;
    for (Client* c : {&a, &b}) {
        ASSERT_TRUE(waitUntil([&] { return c->homeWindow(desk) != 0; }, kStartMs)) << c->log().toStdString();
        desk.moveTo(c->homeWindow(desk), left, 0);
        left += desk.geometry(c->homeWindow(desk)).width() + 8;
        ASSERT_TRUE(c->pageShows(
            "document.getElementById('view-signin') && !document.getElementById('view-signin').hidden", kStartMs));
    }
    for (auto [c, p] : {std::pair{&a, kAlice}, std::pair{&b, kBob}}) {
        const QString why = c->signIn(desk, p.account, p.password, p.nick, kStepMs);
        ASSERT_TRUE(why.isEmpty()) << p.account << ": " << why.toStdString();
    }
    const QString number = a.createMeeting(desk, false, kStepMs);
    ASSERT_FALSE(number.isEmpty()) << "no new meeting on Alice's list";
    for (Client* c : {&a, &b}) {
        const QString why = c->joinByNumber(desk, number, kStepMs, true, false);
        ASSERT_TRUE(why.isEmpty()) << c->name().toStdString() << ": " << why.toStdString();
        ASSERT_TRUE(c->joinOutcome(kStepMs * 2).startsWith("You are in the meeting")) << c->name().toStdString();
        ASSERT_TRUE(waitUntil([&] { return c->meetingWindow(desk) != 0; }, kStepMs)) << c->name().toStdString();
    }
    desk.moveTo(a.meetingWindow(desk), 0, 0);
    // The windows overlap; each is brought to the front before it is used.
    desk.moveTo(b.meetingWindow(desk), 0, 360);
    shoot("in-meeting");

    for (Client* c : {&a, &b}) {
        const std::string who = c->name().toStdString();
        ASSERT_TRUE(c->clickWidget(desk, "toolButtonLayoutType", kStepMs)) << who << ": no layout button";
        ASSERT_TRUE(c->clickWidget(desk, "toolButtonSpeaker", kStepMs)) << who << ": no Speaker choice";
        // A camera picture, and a later look differs: the bar moves. An avatar shows neither.
        QImage firstLook;
        EXPECT_TRUE(waitUntil([&] {
            const QImage look = largeView(*c);
            if (look.isNull() || !showsTestCamera(look)) return false;
            if (firstLook.isNull()) firstLook = look;
            return look != firstLook;
        }, kStepMs, 500)) << who << ": the large view of speaker view shows no moving camera picture";
        shoot("speaker-view-" + c->name());
    }

    // Bob stops his camera: wherever his window shows him (the large view when he is its speaker,
    // else his tile in the strip) shows no camera picture. He clicks Alice's tile in the strip: her
    // moving picture takes his large view.
    ASSERT_TRUE(b.clickWidget(desk, "toolButtonCamera", kStepMs)) << "no camera button";
    // His avatar stands still: two looks a second apart are the same.
    QImage lastLook;
    QString bobsView;
    EXPECT_TRUE(waitUntil([&] {
        const bool large = b.widgetState("ShareContainer").value("accessibleName").toString() == kBob.nick;
        const QString view = large ? QStringLiteral("ShareContainer") : QStringLiteral("VideoContainer@Bob");
        const QImage look = middleOf(b, view);
        const bool still = view == bobsView && !look.isNull() && look == lastLook;
        bobsView = view;
        lastLook = look;
        return still;
    }, kStepMs, 1000)) << "Bob's picture in his window (" << bobsView.toStdString()
                       << ") still moves after he stopped his camera";
    shoot("bob-camera-stopped");
    ASSERT_TRUE(b.clickWidget(desk, "VideoContainer@Alice", kStepMs)) << "no tile named Alice in Bob's strip";
    // The click pins her: the large view offers to let go of the pin.
    EXPECT_TRUE(b.widgetRect("toolButtonVideoPin", kStepMs)) << "Bob's click on Alice's tile pinned nothing";
    EXPECT_TRUE(waitUntil([&] { return b.widgetState("ShareContainer").value("accessibleName").toString() == kAlice.nick; },
                          kStepMs))
        << "Bob's large view names " << b.widgetState("ShareContainer").value("accessibleName").toString().toStdString();
    QImage firstLook;
    EXPECT_TRUE(waitUntil([&] {
        const QImage look = largeView(b);
        if (look.isNull() || !showsTestCamera(look)) return false;
        if (firstLook.isNull()) firstLook = look;
        return look != firstLook;
    }, kStepMs, 500)) << "Alice's picture did not take Bob's large view after he clicked her tile";
    shoot("bob-pinned-alice");
    std::cout << "screenshots: " << artifacts.folder().toStdString() << std::endl;
}

}  // namespace
