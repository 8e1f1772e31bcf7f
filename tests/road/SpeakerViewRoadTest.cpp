// Speaker view: Alice and Bob, two ZUVMeeting processes against the local meeting service, meet
// with their cameras on; each picks "Speaker" from the title bar's layout button, and each window's
// large view shows a moving camera picture (the test camera's bar), not an avatar; Bob stops his
// camera and clicks Alice's tile, and her moving picture takes his large view.
// A camera that comes for the user the large view shows without one shows there: Alice's own,
// alone in the meeting, and Bob's, in both windows.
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
    // Both started, each window beside the other, and signed in.
    void startSignedIn()
    {
        const QString why = startAndSignIn(desk, a, b, kStartMs, kStepMs);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    }
    void join(Client& c, const QString& number, bool camera, bool microphone)
    {
        const std::string who = c.name().toStdString();
        const QString why = c.joinByNumber(desk, number, kStepMs, camera, microphone);
        ASSERT_TRUE(why.isEmpty()) << who << ": " << why.toStdString();
        ASSERT_TRUE(c.joinOutcome(kStepMs * 2).startsWith("You are in the meeting")) << who;
        ASSERT_TRUE(waitUntil([&] { return c.meetingWindow(desk) != 0; }, kStepMs)) << who;
    }
    void pickSpeakerView(Client& c)
    {
        const std::string who = c.name().toStdString();
        // A click that came before the window took input is lost: the layout button is clicked
        // again when its choices have not come.
        bool choices = false;
        for (int click = 0; click < 4 && !choices; ++click) {
            ASSERT_TRUE(c.clickWidget(desk, "toolButtonLayoutType", kStepMs)) << who << ": no layout button";
            choices = c.widgetRect("toolButtonSpeaker", 5000).has_value();
        }
        if (!choices) shoot("no-layout-choices-" + c.name());
        ASSERT_TRUE(choices) << who << ": no Speaker choice";
        ASSERT_TRUE(c.clickWidget(desk, "toolButtonSpeaker", kStepMs)) << who << ": the Speaker choice went";
    }
    QString largeViewName(Client& c) { return c.widgetState("ShareContainer").value("accessibleName").toString(); }
    // Clicks the person's tile until the large view shows that person: a click lost on its way
    // (the window raised under it) is made again.
    bool pinTile(Client& c, const QString& nick)
    {
        return waitUntil([&] {
            if (largeViewName(c) == nick) return true;
            c.clickWidget(desk, "VideoContainer@" + nick, kStepMs);
            return waitUntil([&] { return largeViewName(c) == nick; }, 5000);
        }, kStepMs);
    }
    // A camera picture in the large view, and a later look differs: the bar moves. An avatar shows neither.
    bool largeViewMoves(Client& c)
    {
        QImage firstLook;
        return waitUntil([&] {
            const QImage look = largeView(c);
            if (look.isNull() || !showsTestCamera(look)) return false;
            if (firstLook.isNull()) firstLook = look;
            return look != firstLook;
        }, kStepMs, 500);
    }
    // The large view shows no camera: two looks a second apart are the same (an avatar stands on
    // the grey of the camera's ground, so the look's colours tell nothing).
    bool largeViewStill(Client& c)
    {
        QImage lastLook;
        return waitUntil([&] {
            const QImage look = largeView(c);
            const bool still = !look.isNull() && look == lastLook;
            lastLook = look;
            return still;
        }, kStepMs, 1000);
    }
};

TEST_F(SpeakerViewRoad, TheLargeViewShowsACameraPictureInSpeakerView)
{
    startSignedIn();
    if (HasFatalFailure()) return;
    const QString number = a.createMeeting(desk, false, kStepMs);
    ASSERT_FALSE(number.isEmpty()) << "no new meeting on Alice's list";
    for (Client* c : {&a, &b}) {
        join(*c, number, true, false);
        if (HasFatalFailure()) return;
    }
    desk.moveTo(a.meetingWindow(desk), 0, 0);
    // The windows overlap; each is brought to the front before it is used.
    desk.moveTo(b.meetingWindow(desk), 0, 360);
    shoot("in-meeting");

    for (Client* c : {&a, &b}) {
        pickSpeakerView(*c);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(largeViewMoves(*c)) << c->name().toStdString()
                                         << ": the large view of speaker view shows no moving camera picture";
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
    EXPECT_TRUE(waitUntil([&] { return largeViewName(b) == kAlice.nick; }, kStepMs))
        << "Bob's large view names " << largeViewName(b).toStdString();
    EXPECT_TRUE(largeViewMoves(b)) << "Alice's picture did not take Bob's large view after he clicked her tile";
    shoot("bob-pinned-alice");
    std::cout << "screenshots: " << artifacts.folder().toStdString() << std::endl;
}

// Microphones stay closed, so no speaker change moves the large views: what they show follows the
// cameras alone.
TEST_F(SpeakerViewRoad, ACameraThatComesForTheUserInTheLargeViewShowsThere)
{
    startSignedIn();
    if (HasFatalFailure()) return;
    const QString number = a.createMeeting(desk, false, kStepMs);
    ASSERT_FALSE(number.isEmpty()) << "no new meeting on Alice's list";

    // Alone, her camera off: her large view shows her avatar; her camera comes and shows there.
    join(a, number, false, false);
    if (HasFatalFailure()) return;
    desk.moveTo(a.meetingWindow(desk), 0, 0);
    pickSpeakerView(a);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitUntil([&] { return largeViewName(a) == kAlice.nick; }, kStepMs))
        << "Alice's large view names " << largeViewName(a).toStdString();
    EXPECT_TRUE(largeViewStill(a)) << "Alice's large view shows a camera before hers is on";
    shoot("alice-alone-camera-off");
    ASSERT_TRUE(a.clickWidget(desk, "toolButtonCamera", kStepMs)) << "no camera button";
    EXPECT_TRUE(largeViewMoves(a)) << "Alice's camera, on, does not show in her large view";
    EXPECT_EQ(largeViewName(a), kAlice.nick);
    shoot("alice-alone-camera-on");

    // Bob joins, his camera off; each large view shows him (Alice pins his tile, Bob's own view
    // shows him or his tile is pinned), his avatar. His camera comes: it shows in both.
    join(b, number, false, false);
    if (HasFatalFailure()) return;
    desk.moveTo(b.meetingWindow(desk), 0, 360);
    pickSpeakerView(b);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(pinTile(a, kBob.nick)) << "Alice's large view names " << largeViewName(a).toStdString();
    ASSERT_TRUE(pinTile(b, kBob.nick)) << "Bob's large view names " << largeViewName(b).toStdString();
    EXPECT_TRUE(largeViewStill(a)) << "Alice's large view shows a camera for Bob before his is on";
    EXPECT_TRUE(largeViewStill(b)) << "Bob's large view shows a camera before his is on";
    shoot("bob-camera-off");
    ASSERT_TRUE(b.clickWidget(desk, "toolButtonCamera", kStepMs)) << "no camera button";
    EXPECT_TRUE(largeViewMoves(b)) << "Bob's camera, on, does not show in his large view";
    EXPECT_TRUE(largeViewMoves(a)) << "Bob's camera, on, does not show in Alice's large view";
    EXPECT_EQ(largeViewName(a), kBob.nick);
    EXPECT_EQ(largeViewName(b), kBob.nick);
    shoot("bob-camera-on");
    std::cout << "screenshots: " << artifacts.folder().toStdString() << std::endl;
}

}  // namespace
