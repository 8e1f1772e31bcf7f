// A meeting's smaller dialogs as its two people use them, by the names of their parts: Alice and
// Bob, two ZUVMeeting processes on the local meeting service. Each opens the meeting details from
// the title bar and reads the meeting's name, number and creator; Alice opens the about box from
// the title bar's "more" menu and closes it, and from the same menu picks a background of her own;
// she switches the meeting to class mode for everyone there, and Bob cannot switch back. Bob renames himself and both windows show it; Alice
// removes Bob for this meeting. With their settings, chat and breakout rooms open, a click on the
// meeting window leaves them above it. Each takes the window to full screen from the "more" menu
// and leaves it with Escape, with a double click on the video and by the window manager's own way.
// Screenshots go to <build>/test-artifacts/road_dialogs/.

#include "RoadDriver.h"
#include "RoadMain.h"
#include "RoadRecording.h"

#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

using namespace zuv::road;

namespace {

constexpr int kStepMs = 60000;

class DialogsRoad : public ::testing::Test {
protected:
    const zuv::test::ServiceInfo& service = zuv::test::ServiceInfo::shared();
    Pair pair{service, "dialogs"};
    Artifacts artifacts{"road_dialogs"};

    Desk& desk() { return pair.desk; }

    QString textOf(Client& c, const QString& selector) { return c.widgetState(selector).value("text").toString(); }
    // A toast of `c` shows `text` now.
    bool toastShows(Client& c, const QString& text)
    {
        for (const QJsonValue& v : c.widgets("CommonToastWidget/labelText"))
            if (v.toObject().value("visible").toBool() && v.toObject().value("text").toString() == text) return true;
        return false;
    }

    // Bob's row in Alice's participant list.
    const QString bobsRow = QStringLiteral("RosterListView/@Bob/nameContainer");

    // The pair meets, Alice opens her participant list, picks "Remove" from Bob's row's menu and
    // answers how with `answer`; "" once answered, else what failed.
    QString meetAndRemove(const QString& answer)
    {
        const QString row = bobsRow;
        if (QString met = pair.meet(); !met.isEmpty()) return met;
        const Desk::Window list = pair.aliceList();
        if (!list.id) return "Alice's participant list did not open";
        if (!pair.a.widgetRect(row, 15000)) return "no row for Bob in her list";
        if (!askToRemove(list, row)) return "Remove asked Alice nothing";
        artifacts.save(desk().grab(pair.a.windowTitled(desk(), "hint").frame), "kick-question", "a");
        if (!pair.a.answerBox(desk(), "hint", answer)) return "Alice's answer " + answer + " was not taken";
        return {};
    }

    // Alice picks "Remove" from a row's menu in her participant list (its last entry); true once
    // she is asked how.
    bool askToRemove(const Desk::Window& list, const QString& row)
    {
        Client& a = pair.a;
        const auto asked = [&] { return a.windowTitled(desk(), "hint").id != 0; };
        for (int attempt = 0; attempt < 3 && !asked(); ++attempt) {
            const std::optional<QRect> at = a.widgetRect(row, 5000);
            if (!at) continue;
            desk().activate(list.id);
            desk().pointerTo(at->center().x(), at->center().y());
            if (!a.clickWidget(desk(), row + "/moreBtn", 5000)) continue;
            if (!a.clickWidget(desk(), "@Remove", 5000)) {
                desk().key("Escape");  // a menu that came late goes
                continue;
            }
            waitUntil(asked, 10000);
        }
        return asked();
    }
};

// Who may record locally, as the Record button's menu shows it: Bob, recording one video, reads
// both choices greyed; Alice, the host, picks "Only the host can record", and Bob is told his
// permission went.
TEST_F(DialogsRoad, OnlyTheHostChoosesWhoMayRecord)
{
    const QString met = pair.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    Client& a = pair.a;
    Client& b = pair.b;
    OneVideoRecording recording(desk(), b, artifacts);
    ASSERT_TRUE(recording.start(pair.bobWindow)) << "Bob's recording did not start";
    const QStringList choices{"@Only the host can record", "@Allow all attendees to record"};
    // The menu under a client's Record arrow, shown; false when it did not come.
    const auto openMenu = [&](Client& c, unsigned long window) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            desk().activate(window);
            if (c.clickWidget(desk(), "BottomBar/toolButtonRecord/pushButtonMenu", 5000) && c.widgetRect(choices[0], 5000))
                return true;
            c.closeMenus(desk());
        }
        return false;
    };
    ASSERT_TRUE(openMenu(b, pair.bobWindow)) << "Bob's Record arrow shows no permissions";
    for (const QString& choice : choices)
        EXPECT_FALSE(b.widgetState(choice).value("enabled").toBool()) << "Bob may pick " << choice.toStdString();
    artifacts.save(desk().grab(desk().screen()), "record-menu-bob", "b");
    b.closeMenus(desk());

    ASSERT_TRUE(openMenu(a, pair.aliceWindow)) << "Alice's Record arrow shows no permissions";
    for (const QString& choice : choices)
        EXPECT_TRUE(a.widgetState(choice).value("enabled").toBool()) << "Alice may not pick " << choice.toStdString();
    artifacts.save(desk().grab(desk().screen()), "record-menu-alice", "a");
    const auto toldRevoked = [&] { return toastShows(b, "The recording permission has been revoked"); };
    bool told = false;
    for (int attempt = 0; attempt < 3 && !told; ++attempt) {
        if (attempt > 0 && !openMenu(a, pair.aliceWindow)) continue;
        if (a.clickWidget(desk(), choices[0], 5000)) told = waitUntil(toldRevoked, kStepMs / 3);
    }
    EXPECT_TRUE(told) << "Bob is not told he may record no more";
    EXPECT_NE(pair.room().value("recordPermission").toString().toStdString(), "all");
    pair.shoot(artifacts, "only-the-host-records");
}

// Alice records the meeting to the cloud from her Record button: the meeting server records, and both
// title bars mark the meeting recorded; her Record button's "Complete", confirmed, ends that recording at
// the server and both marks go.
TEST_F(DialogsRoad, ACloudRecordingIsMarkedInBothWindowsAndCompletes)
{
    const QString met = pair.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    Client& a = pair.a;
    Client& b = pair.b;
    const auto conference = [&] {
        return QJsonDocument::fromJson(QByteArray::fromStdString(service.controlGet("/meeting/conferences/" + pair.number.toStdString())))
            .object();
    };
    const auto recording = [&] { return conference().value("cloud_record").toInt() == 1; };
    const auto marked = [&](Client& c) { return c.widgetState("TitleBarView/frameRecording").value("visible").toBool(); };
    for (int attempt = 0; attempt < 3 && !recording(); ++attempt) {
        desk().activate(pair.aliceWindow);
        if (!a.clickWidget(desk(), "BottomBar/toolButtonRecord")) continue;
        if (a.clickWidget(desk(), "@Record to the Cloud", 5000))
            waitUntil(recording, kStepMs / 3);
        else
            a.closeMenus(desk());
    }
    ASSERT_TRUE(recording()) << "the meeting server does not record: " << QJsonDocument(conference()).toJson().toStdString();
    for (Client* c : {&a, &b})
        EXPECT_TRUE(waitUntil([&] { return marked(*c); }, kStepMs)) << c->name().toStdString() << ": no recording mark";
    pair.shoot(artifacts, "cloud-recording");

    // Her Record button reads "Complete" now; asked whether the cloud recording ends, she confirms.
    EXPECT_TRUE(waitUntil([&] { return a.widgetState("BottomBar/toolButtonRecord").value("text").toString() == "Complete"; }, kStepMs))
        << a.widgetState("BottomBar/toolButtonRecord").value("text").toString().toStdString();
    for (int attempt = 0; attempt < 3 && recording(); ++attempt) {
        desk().activate(pair.aliceWindow);
        if (!a.widgetRect("CustomMessageDialog/btnConfirm", 0) && !a.clickWidget(desk(), "BottomBar/toolButtonRecord")) continue;
        if (a.clickWidget(desk(), "CustomMessageDialog/btnConfirm", 10000)) waitUntil([&] { return !recording(); }, kStepMs / 3);
    }
    EXPECT_FALSE(recording()) << "the cloud recording did not end at the server";
    for (Client* c : {&a, &b})
        EXPECT_TRUE(waitUntil([&] { return !marked(*c); }, kStepMs)) << c->name().toStdString() << ": the recording mark stayed";
    pair.shoot(artifacts, "cloud-recording-completed");
}

TEST_F(DialogsRoad, TheMeetingDetailsInBothWindowsAndTheAboutBox)
{
    const QString met = pair.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    Client& a = pair.a;
    Client& b = pair.b;
    const QString spaced = pair.number.left(3) + " " + pair.number.mid(3, 3) + " " + pair.number.mid(6);

    // The details under the meeting's name in the title bar, in both windows.
    for (Client* c : {&a, &b}) {
        // Clicked again when nothing came of it (a click the loaded display lost).
        bool shown = false;
        for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
            desk().activate(c == &a ? pair.aliceWindow : pair.bobWindow);
            ASSERT_TRUE(c->clickWidget(desk(), "TitleBarView/toolButtonDetail")) << c->name().toStdString();
            shown = c->widgetRect("MeetingDetailsViewClass/labelIDValue", 10000).has_value();
        }
        ASSERT_TRUE(shown) << c->name().toStdString() << ": no details";
        EXPECT_EQ(textOf(*c, "MeetingDetailsViewClass/labelIDValue"), spaced) << c->name().toStdString();
        EXPECT_EQ(textOf(*c, "MeetingDetailsViewClass/labelTopic"), "Alice's meeting") << c->name().toStdString();
        EXPECT_EQ(textOf(*c, "MeetingDetailsViewClass/labelCreatorName"), "Alice") << c->name().toStdString();
        artifacts.save(c->screenshot(desk()), "details", c->name());
        // A click elsewhere (on the title bar's clock, which does nothing of its own) closes it, as a
        // pop-up closes.
        ASSERT_TRUE(c->clickWidget(desk(), "TitleBarView/labelTime")) << c->name().toStdString() << ": no clock";
        EXPECT_TRUE(waitUntil([&] { return !c->widgetRect("MeetingDetailsViewClass/labelIDValue", 0); }, 10000))
            << c->name().toStdString() << ": the details stayed";
    }

    // The about box from the title bar's "more" menu.
    desk().activate(pair.aliceWindow);
    ASSERT_TRUE(a.clickWidget(desk(), "TitleBarView/toolButtonMore"));
    ASSERT_TRUE(a.clickWidget(desk(), "@About", 10000)) << "no About in the title bar's menu";
    ASSERT_TRUE(a.widgetRect("AboutDialogClass/labelVersion", 10000)) << "no about box";
    // The build's version after the label.
    EXPECT_EQ(textOf(a, "AboutDialogClass/labelVersion").toStdString(), "Version: " ZUV_PROJECT_VERSION);
    artifacts.save(a.screenshot(desk()), "about", "a");
    // Its licence button: the test environment has no file manager, so a box names the folder,
    // which holds the licence texts of the libraries the program links (Qt's among them).
    Desk::Window box;
    for (int attempt = 0; attempt < 3 && !box.id; ++attempt)
        if (a.clickWidget(desk(), "AboutDialogClass/pushButton"))
            waitUntil([&] { return (box = a.windowTitled(desk(), "hint")).id != 0; }, 10000);
    ASSERT_TRUE(box.id) << "the licence button showed nothing";
    QString named;
    EXPECT_TRUE(waitUntil([&] {
        named = a.widgetState("CustomMessageDialog/lbText").value("text").toString();
        return named.contains("/Resources/Licenses");
    }, 5000)) << named.toStdString();
    const QString folder = named.mid(named.indexOf('/')).trimmed();
    EXPECT_TRUE(QFileInfo(folder + "/libqt6core6.txt").size() > 0) << folder.toStdString();
    EXPECT_TRUE(QFileInfo(folder + "/README.txt").size() > 0) << folder.toStdString();
    artifacts.save(a.screenshot(desk()), "about-licences", "a");
    EXPECT_TRUE(a.answerBox(desk(), "hint", "btnConfirm"));
    ASSERT_TRUE(a.clickWidget(desk(), "AboutDialogClass/pushButtonClose"));
    EXPECT_TRUE(waitUntil([&] { return !a.widgetRect("AboutDialogClass/labelVersion", 0); }, 10000)) << "the about box stayed";

}

// A room mode the host gives everyone holds for a participant: Alice switches the meeting to class
// mode from her title bar's "more" menu and answers that everyone goes with her; Bob's window
// follows. His own "Meeting Mode" from the same menu is refused with a toast, and both windows
// and the room stay in class mode.
TEST_F(DialogsRoad, AParticipantCannotLeaveTheClassModeTheHostGaveEveryone)
{
    const QString met = pair.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    Client& a = pair.a;
    Client& b = pair.b;
    // A window in class mode hides its layout button and offers "Meeting Mode" in its menu.
    const auto layoutShown = [](Client& c) { return c.widgetState("TitleBarView/toolButtonLayoutType").value("visible").toBool(); };
    // Picks `item` from a client's title bar menu, again while the menu or the click was lost.
    const auto choose = [&](Client& c, unsigned long window, const QString& item) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            desk().activate(window);
            if (c.clickWidget(desk(), "TitleBarView/toolButtonMore", 5000) && c.clickWidget(desk(), "@" + item, 5000))
                return true;
            c.closeMenus(desk());
        }
        return false;
    };
    const auto offers = [&](Client& c, unsigned long window, const QString& item) {
        desk().activate(window);
        const bool shown = c.clickWidget(desk(), "TitleBarView/toolButtonMore", 5000) && c.widgetRect("@" + item, 5000);
        c.closeMenus(desk());
        return shown;
    };
    for (Client* c : {&a, &b}) ASSERT_TRUE(layoutShown(*c)) << c->name().toStdString() << " does not start in meeting mode";

    ASSERT_TRUE(choose(a, pair.aliceWindow, "Teach Mode")) << "no Teach Mode in Alice's title bar menu";
    QJsonObject asked;
    ASSERT_TRUE(a.widgetRect("CustomMessageDialog/lbText", kStepMs, &asked)) << "Alice is not asked about everyone";
    EXPECT_EQ(asked.value("text").toString(), "Switch everyone else to this mode as well?");
    // The probe may see the box before the window manager lists it.
    ASSERT_TRUE(waitUntil([&] { return a.windowTitled(desk(), "hint").id != 0; }, kStepMs)) << "no question box";
    ASSERT_TRUE(a.answerBox(desk(), "hint", "btnConfirm"));
    EXPECT_TRUE(waitUntil([&] {
        const QJsonObject r = pair.room();
        return r.value("mode").toString() == "class" && r.value("extension").toObject().value("forceMode").toBool();
    }, kStepMs)) << "the room is not held in class mode: " << QJsonDocument(pair.room()).toJson().toStdString();
    for (Client* c : {&a, &b})
        EXPECT_TRUE(waitUntil([&] { return !layoutShown(*c); }, kStepMs)) << c->name().toStdString() << "'s window stays in meeting mode";
    pair.shoot(artifacts, "class-for-everyone");

    // Bob is told the host holds the mode as it comes; that toast gone, his own pick tells him again.
    const auto toldLocked = [&] { return toastShows(b, "The host has locked the view mode"); };
    ASSERT_TRUE(waitUntil([&] { return !toldLocked(); }, kStepMs)) << "the toast of the host's mode stays";
    ASSERT_TRUE(choose(b, pair.bobWindow, "Meeting Mode")) << "no Meeting Mode in Bob's title bar menu";
    EXPECT_TRUE(waitUntil(toldLocked, kStepMs)) << "Bob is not told the host holds the mode";
    pair.shoot(artifacts, "locked-by-host");
    for (Client* c : {&a, &b}) {
        EXPECT_FALSE(layoutShown(*c)) << c->name().toStdString() << "'s window left class mode";
        EXPECT_TRUE(offers(*c, c == &a ? pair.aliceWindow : pair.bobWindow, "Meeting Mode"))
            << c->name().toStdString() << "'s menu no longer offers Meeting Mode";
    }
    EXPECT_EQ(pair.room().value("mode").toString(), "class");
}

// Alice's settings, chat and breakout rooms windows stay above her meeting window when she clicks
// it (the window manager's stacking, read from the X server), in both windows of a pair, for Bob's
// chat as well.
TEST_F(DialogsRoad, TheMeetingWindowsDialogsStayAboveItWhenItIsClicked)
{
    const QString met = pair.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    Client& a = pair.a;
    Client& b = pair.b;
    // Each opened from the meeting window until its window shows.
    const auto open = [&](Client& c, const QString& title, const std::function<void()>& press) {
        Desk::Window w;
        for (int attempt = 0; attempt < 3 && !(w = c.windowTitled(desk(), title)).id; ++attempt) {
            desk().activate(c.meetingWindow(desk()));
            press();
            waitUntil([&] { return (w = c.windowTitled(desk(), title)).id != 0; }, 15000);
        }
        return w;
    };
    const auto settings = open(a, "Settings", [&] {
        if (!a.widgetRect("MoreToolPanel", 500)) a.clickWidget(desk(), "BottomBar/toolButtonMore");
        a.clickWidget(desk(), "MoreToolPanel/@Settings", 5000);
    });
    ASSERT_TRUE(settings.id) << "Alice's tool box opened no settings";
    const auto chat = open(a, "Chat", [&] { a.clickWidget(desk(), "BottomBar/toolButtonChat"); });
    ASSERT_TRUE(chat.id) << "Alice's bar opened no chat";
    const auto rooms = open(a, "Breakout Room", [&] { a.clickWidget(desk(), "BottomBar/toolButtonBreakout"); });
    ASSERT_TRUE(rooms.id) << "Alice's bar opened no breakout rooms";
    const auto bobChat = open(b, "Chat", [&] { b.clickWidget(desk(), "BottomBar/toolButtonChat"); });
    ASSERT_TRUE(bobChat.id) << "Bob's bar opened no chat";

    // Moved clear of the title bar, as a person moves a window to see what lies under it; then the
    // title bar's clock (which does nothing of its own) is clicked, the meeting window brought to
    // the front first as a click on it does.
    for (const auto& [c, w] : {std::pair{&a, settings}, {&a, chat}, {&a, rooms}, {&b, bobChat}}) {
        const QRect meeting = desk().geometry(c->meetingWindow(desk()));
        desk().moveTo(w.id, meeting.x() + 40, meeting.y() + 120);
    }
    for (Client* c : {&a, &b}) {
        const unsigned long meeting = c->meetingWindow(desk());
        ASSERT_TRUE(c->clickWidget(desk(), "TitleBarView/labelTime")) << c->name().toStdString() << ": no clock";
        // The click is over once the window manager has the meeting window over the other client's.
        waitUntil([&] { return desk().stackedAbove(meeting, (c == &a ? b : a).meetingWindow(desk())); }, 5000);
        artifacts.save(desk().grab(desk().screen()), "meeting-clicked", c->name());
        for (const auto& [who, w] : {std::pair{&a, settings}, {&a, chat}, {&a, rooms}, {&b, bobChat}}) {
            if (who != c) continue;
            EXPECT_TRUE(desk().stackedAbove(w.id, meeting))
                << c->name().toStdString() << ": \"" << w.title.toStdString() << "\" went under the meeting window";
        }
    }
}

// Full screen from the title bar's "more" menu is left as its hint says, in both windows: Escape
// pressed wherever the focus has landed (the float window that full screen shows takes it) and
// after a click on the video, and a double click on the video; the window manager's own way out as
// well. Each time the window is back with its title bar.
TEST_F(DialogsRoad, FullScreenIsLeftByEscapeByADoubleClickAndByTheWindowManager)
{
    const QString met = pair.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    for (Client* c : {&pair.a, &pair.b}) {
        const std::string who = c->name().toStdString();
        const unsigned long window = c == &pair.a ? pair.aliceWindow : pair.bobWindow;
        // The window as the program lays it out: the whole screen and no title bar, or back.
        const auto whole = [&] {
            const QJsonObject w = c->widgetState("MeetingMainWindow");
            return QRect(w.value("x").toInt(), w.value("y").toInt(), w.value("width").toInt(), w.value("height").toInt()) ==
                   desk().screen();
        };
        const auto titleBar = [&] { return c->widgetRect("TitleBarView/toolButtonMore", 0).has_value(); };
        const auto full = [&] { return whole() && !titleBar(); };
        const auto back = [&] { return waitUntil([&] { return !whole() && titleBar(); }, kStepMs / 4); };
        const auto enter = [&] {
            for (int attempt = 0; attempt < 3 && !full(); ++attempt) {
                desk().activate(window);
                if (c->clickWidget(desk(), "TitleBarView/toolButtonMore", 5000) && !c->clickWidget(desk(), "@Full Screen", 5000))
                    c->closeMenus(desk());
                waitUntil(full, 10000);
            }
            return full();
        };

        ASSERT_TRUE(enter()) << who << ": no full screen from the title bar's menu";
        // Nothing is brought to the front: Escape goes where the focus went.
        const unsigned long floatWindow = c->widgetState("FloatModeView").value("window").toString().toULong();
        waitUntil([&] { return desk().activeWindow() == floatWindow; }, 5000);
        const unsigned long focused = desk().activeWindow();
        bool ours = false;
        for (const Desk::Window& w : desk().windowsOf(c->pid())) ours = ours || w.id == focused;
        EXPECT_TRUE(ours) << who << ": the focus is in none of the program's windows";
        const char* where = focused == floatWindow ? "the float window" : focused == window ? "the meeting window" : "another window";
        artifacts.save(desk().grab(desk().screen()), "full-screen", c->name());
        desk().key("Escape");
        EXPECT_TRUE(back()) << who << ": Escape with the focus in " << where
                            << " left the window in full screen or without its title bar";

        // A double click on the video, above its middle: the exit hint stands at the middle at first.
        ASSERT_TRUE(enter()) << who << ": no full screen the second time";
        const auto video = c->widgetRect("MeetingMainWindow/ShareContainer", kStepMs / 4);
        ASSERT_TRUE(video) << who << ": no video in full screen";
        const QPoint at(video->center().x(), video->top() + video->height() / 4);
        desk().doubleClick(at.x(), at.y());
        EXPECT_TRUE(back()) << who << ": a double click on the video left the window in full screen or without its title bar";

        // Escape once the video has had a click (its view takes the focus and eats keys).
        ASSERT_TRUE(enter()) << who << ": no full screen the third time";
        desk().click(at.x(), at.y());
        desk().key("Escape");
        EXPECT_TRUE(back()) << who << ": Escape after a click on the video left the window in full screen or without its title bar";

        // The window manager's own way out, as its key or window menu takes a window out of full screen.
        ASSERT_TRUE(enter()) << who << ": no full screen the fourth time";
        EXPECT_TRUE(desk().fullScreen(window, false)) << who << ": the window manager kept the full screen";
        EXPECT_TRUE(back()) << who << ": out of the window manager's full screen without its title bar";
        artifacts.save(desk().grab(desk().screen()), "full-screen-left", c->name());
    }
}

// Bob renames himself from his own row of the participant list ("Modify nickname" in its menu):
// his window and Alice's show the new name on his tile and in the participant list.
TEST_F(DialogsRoad, BobRenamesHimselfAndBothWindowsShowTheNewName)
{
    const QString met = pair.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    Client& a = pair.a;
    Client& b = pair.b;
    const QString renamed = QStringLiteral("Robert");

    desk().activate(pair.bobWindow);
    Desk::Window list;
    const auto listShown = [&] { return (list = b.windowTitled(desk(), "Participants")).id != 0; };
    for (int attempt = 0; attempt < 3 && !listShown(); ++attempt)
        if (b.clickWidget(desk(), "BottomBar/toolButtonMember")) waitUntil(listShown, 10000);
    ASSERT_TRUE(listShown()) << "Bob's participant list did not open";

    // The menu button beside his name shows while the pointer rests on his row.
    const QString row = QStringLiteral("RosterListView/@Bob/nameContainer");
    bool editing = false;
    for (int attempt = 0; attempt < 3 && !editing; ++attempt) {
        const std::optional<QRect> at = b.widgetRect(row, 10000);
        ASSERT_TRUE(at) << "no row of Bob's in his list";
        desk().activate(list.id);
        desk().pointerTo(at->center().x(), at->center().y());
        if (!b.clickWidget(desk(), row + "/moreBtn", 5000)) continue;
        if (!b.clickWidget(desk(), "@Modify nickname", 5000)) {
            b.closeMenus(desk());
            continue;
        }
        editing = b.widgetRect("RosterListView/lineEditName", 5000).has_value();
    }
    ASSERT_TRUE(editing) << "Bob's name did not turn into a field";
    ASSERT_TRUE(b.takesKeys("RosterListView/lineEditName")) << "Bob's name field does not get the keys";
    artifacts.save(desk().grab(list.frame), "rename-field", "b");
    desk().key("a", true);  // the field holds his name: the typing replaces it
    desk().type(renamed);
    desk().key("Return");

    // His window tells him (with its bottom bar up), hers tells her nothing of it.
    const auto told = [&](Client& c) {
        for (const QJsonValue& v : c.widgets("CommonToastWidget/labelText"))
            if (v.toObject().value("visible").toBool() && v.toObject().value("text").toString().endsWith(renamed))
                return true;
        return false;
    };
    bool barUp = false;
    EXPECT_TRUE(waitUntil([&] {
        if (!told(b)) return false;
        barUp = b.widgetState("BottomBar").value("visible").toBool();
        return true;
    }, 15000, 50)) << "Bob is not told his new name";
    EXPECT_TRUE(barUp) << "Bob's bottom bar is down while he is told";
    artifacts.save(b.screenshot(desk()), "renamed-told", "b");
    EXPECT_FALSE(told(a)) << "Alice is told of Bob's new name as if it were hers";

    // Both windows: his tile and the participant list.
    EXPECT_TRUE(b.widgetRect("RosterListView/@" + renamed, 15000)) << "Bob's list does not show his new name";
    desk().close(list.id);
    for (Client* c : {&b, &a}) {
        // His own tile says it is his.
        const QString shown = c == &b ? renamed + "(me)" : renamed;
        EXPECT_TRUE(c->widgetRect("videoInfoView/@" + shown, 15000))
            << c->name().toStdString() << ": Bob's tile does not show his new name";
        artifacts.save(c->screenshot(desk()), "renamed", c->name());
    }
    desk().activate(pair.aliceWindow);
    for (int attempt = 0; attempt < 3 && !(list = a.windowTitled(desk(), "Participants")).id; ++attempt)
        if (a.clickWidget(desk(), "BottomBar/toolButtonMember"))
            waitUntil([&] { return (list = a.windowTitled(desk(), "Participants")).id != 0; }, 10000);
    ASSERT_TRUE(list.id) << "Alice's participant list did not open";
    EXPECT_TRUE(a.widgetRect("RosterListView/@" + renamed, 15000)) << "Alice's list does not show Bob's new name";
    EXPECT_FALSE(a.widgetRect("RosterListView/@Bob", 0)) << "Alice's list still shows Bob's old name";
    artifacts.save(desk().grab(list.frame), "renamed-list", "a");
}


// Alice removes Bob for this meeting from his row in her participant list: he is told and home,
// her list no longer has him and the service no longer holds him, in the meeting or its room.
TEST_F(DialogsRoad, AliceRemovesBobForThisMeeting)
{
    const QString removed = meetAndRemove("btnKick");
    ASSERT_TRUE(removed.isEmpty()) << removed.toStdString();
    Client& a = pair.a;
    Client& b = pair.b;

    // Bob is told why and is home.
    ASSERT_TRUE(waitUntil([&] { return b.windowTitled(desk(), "Warning").id != 0; }, 30000)) << "Bob was not told";
    artifacts.save(desk().grab(b.windowTitled(desk(), "Warning").frame), "kicked", "b");
    EXPECT_TRUE(b.widgetRect("@You have been hung up by host", 5000)) << "Bob's box does not say he was removed";
    EXPECT_TRUE(b.answerBox(desk(), "Warning", "btnConfirm"));
    EXPECT_TRUE(waitUntil([&] { return b.meetingWindow(desk()) == 0 && b.homeWindow(desk()) != 0; }, 30000))
        << "Bob is not home";

    // Her list has only herself; the service holds him in neither the meeting nor its room.
    EXPECT_TRUE(waitUntil([&] { return a.widgets(bobsRow).isEmpty(); }, 15000)) << "Bob's row stayed in her list";
    const QJsonObject conference =
        QJsonDocument::fromJson(QByteArray::fromStdString(service.controlGet("/meeting/conferences/" + pair.number.toStdString())))
            .object();
    EXPECT_FALSE(conference.value("participants").toArray().contains(QJsonValue("ubob")))
        << service.controlGet("/meeting/conferences/" + pair.number.toStdString());
    EXPECT_TRUE(conference.value("kicked").toArray().isEmpty()) << "removed for good, not for this meeting";
    EXPECT_TRUE(waitUntil([&] { return pair.participant("ubob").isEmpty(); }, 15000)) << service.controlGet("/conference/rooms");
    EXPECT_EQ(pair.room().value("connected").toArray().size(), 1);
    EXPECT_EQ(a.meetingWindow(desk()), pair.aliceWindow) << "Alice's meeting went too";
    pair.shoot(artifacts, "kicked");
}


// Alice removes Bob for good: he is home, and when he joins the meeting again his program tells
// him he was removed for good; the service keeps him out and Alice's meeting has only her.
TEST_F(DialogsRoad, OneRemovedForGoodIsToldSoWhenHeJoinsAgain)
{
    const QString removed = meetAndRemove("btnKickForever");
    ASSERT_TRUE(removed.isEmpty()) << removed.toStdString();
    Client& a = pair.a;
    Client& b = pair.b;

    ASSERT_TRUE(waitUntil([&] { return b.windowTitled(desk(), "Warning").id != 0; }, 30000)) << "Bob was not told";
    EXPECT_TRUE(b.answerBox(desk(), "Warning", "btnConfirm"));
    ASSERT_TRUE(waitUntil([&] { return b.meetingWindow(desk()) == 0 && b.homeWindow(desk()) != 0; }, 30000))
        << "Bob is not home";
    const auto conference = [&] {
        return QJsonDocument::fromJson(
                   QByteArray::fromStdString(service.controlGet("/meeting/conferences/" + pair.number.toStdString())))
            .object();
    };
    EXPECT_TRUE(conference().value("kicked").toArray().contains(QJsonValue("ubob"))) << "not removed for good";

    // He tries again: refused, and told why.
    const QString joining = b.joinByNumber(desk(), pair.number, 30000);
    ASSERT_TRUE(joining.isEmpty()) << joining.toStdString();
    ASSERT_TRUE(waitUntil([&] { return b.windowTitled(desk(), "Warning").id != 0; }, 60000)) << "Bob was told nothing";
    artifacts.save(b.screenshot(desk()), "rejoin-refused", "b");
    EXPECT_TRUE(b.widgetRect("@kicked out always.", 5000)) << "Bob's box does not say he was removed for good";
    EXPECT_TRUE(b.answerBox(desk(), "Warning", "btnConfirm"));
    EXPECT_TRUE(waitUntil([&] { return b.meetingWindow(desk()) == 0 && b.homeWindow(desk()) != 0; }, 30000))
        << "Bob is not home";
    EXPECT_FALSE(conference().value("participants").toArray().contains(QJsonValue("ubob")));
    EXPECT_EQ(pair.room().value("connected").toArray().size(), 1);
    EXPECT_EQ(a.meetingWindow(desk()), pair.aliceWindow) << "Alice's meeting went";
    artifacts.save(a.screenshot(desk()), "rejoin-refused", "a");
}

// The meeting window's background ("skin") from the title bar's "more" menu: Alice adds a picture
// of her own through the dialog's add button and the file dialog, picks it, and it is the one
// marked; it was copied to her skins folder, and her settings keep it once her program ends.
TEST_F(DialogsRoad, AliceAddsAndPicksABackgroundAndItIsKept)
{
    const QString met = pair.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    Client& a = pair.a;
    const QString picture = a.root() + "/home/road skin.png";
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    ASSERT_TRUE(image.save(picture));

    for (int attempt = 0; attempt < 3 && !a.widgetRect("SkinManageDlg/skinAddButton", 0); ++attempt) {
        desk().activate(pair.aliceWindow);
        if (!a.clickWidget(desk(), "TitleBarView/toolButtonMore", 5000)) continue;
        if (a.clickWidget(desk(), "@Skin", 5000))
            a.widgetRect("SkinManageDlg/skinAddButton", 10000);
        else
            a.closeMenus(desk());
    }
    if (!a.widgetRect("SkinManageDlg/skinAddButton", 0)) artifacts.save(a.screenshot(desk()), "no-backgrounds", "a");
    ASSERT_TRUE(a.widgetRect("SkinManageDlg/skinAddButton", 0))
        << "no background dialog from the title bar's menu: "
        << QJsonDocument(a.widgets("SkinManageDlg", true)).toJson(QJsonDocument::Compact).toStdString()
        << QJsonDocument(a.widgets("SkinManageDlg/skinAddButton", true)).toJson(QJsonDocument::Compact).toStdString();
    const auto thumbnails = [&] { return a.widgets("SkinManageDlg/skinItemButton"); };
    // The built-in background comes first, marked as the one in use.
    ASSERT_TRUE(waitUntil([&] { return !thumbnails().isEmpty(); }, kStepMs)) << "no background to choose";
    const qsizetype builtIn = thumbnails().size();
    EXPECT_TRUE(thumbnails().first().toObject().value("checked").toBool()) << "the background in use is not marked";
    // A thumbnail by its place in the dialog.
    const auto placeOf = [](const QJsonValue& t) { return QPoint(t["x"].toInt(), t["y"].toInt()); };
    QList<QPoint> before;
    for (const QJsonValue& t : thumbnails()) before << placeOf(t);
    artifacts.save(a.screenshot(desk()), "backgrounds", "a");

    // Her picture through the file dialog: its name typed, Return opens it.
    for (int attempt = 0; attempt < 3 && !a.widgetRect("fileNameEdit", 0); ++attempt)
        if (a.clickWidget(desk(), "SkinManageDlg/skinAddButton")) a.widgetRect("fileNameEdit", 10000);
    ASSERT_TRUE(a.widgetRect("fileNameEdit", 0)) << "the add button opened no file dialog";
    ASSERT_TRUE(a.clickWidget(desk(), "fileNameEdit"));
    ASSERT_TRUE(a.takesKeys("fileNameEdit")) << "the file dialog's name field does not get the keys";
    desk().type(picture);
    EXPECT_TRUE(waitUntil([&] { return a.widgetState("fileNameEdit").value("text").toString() == picture; }, 10000));
    desk().key("Return");
    ASSERT_TRUE(waitUntil([&] { return thumbnails().size() == builtIn + 1; }, kStepMs))
        << "her picture is not among the backgrounds: " << thumbnails().size();
    const QStringList copies = a.filesEndingIn("/skins/road skin.png");
    ASSERT_EQ(copies.size(), 1) << copies.join(' ').toStdString();

    // Picked, hers (the new place) is the one marked.
    QJsonObject hers;
    for (const QJsonValue& t : thumbnails())
        if (!before.contains(placeOf(t))) hers = t.toObject();
    ASSERT_FALSE(hers.isEmpty()) << "no new thumbnail";
    EXPECT_FALSE(hers.value("checked").toBool()) << "her picture is marked before she picks it";
    const auto marked = [&] {
        QList<bool> out;  // hers first
        for (const QJsonValue& t : thumbnails()) {
            if (placeOf(t) == placeOf(hers)) out.prepend(t["checked"].toBool());
            else out << t["checked"].toBool();
        }
        return out;
    };
    for (int attempt = 0; attempt < 3 && !marked().first(); ++attempt) {
        desk().activate(hers.value("window").toString().toULong());
        desk().click(hers.value("x").toInt() + hers.value("width").toInt() / 2,
                     hers.value("y").toInt() + hers.value("height").toInt() / 2);
        waitUntil([&] { return marked().first(); }, 5000);
    }
    EXPECT_EQ(marked().count(true), 1);
    EXPECT_TRUE(marked().first()) << "her picture is not marked once picked";
    artifacts.save(a.screenshot(desk()), "background-picked", "a");

    ASSERT_TRUE(a.stop()) << "Alice's program did not end on its own";
    const QStringList files = a.filesEndingIn("/MeetSettings.ini");
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
    // One file, named through the home's link or its resolved folder alike.
    const QString kept = QSettings(files.first(), QSettings::IniFormat).value("Skin/MainImage").toString();
    EXPECT_EQ(QFileInfo(kept).canonicalFilePath(), QFileInfo(copies.first()).canonicalFilePath())
        << kept.toStdString() << " against " << copies.first().toStdString();
}

}  // namespace

int main(int argc, char** argv)
{
    return zuv::road::runRoadTests(argc, argv);
}
