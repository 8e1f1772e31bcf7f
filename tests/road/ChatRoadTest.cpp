// Two people chat in a meeting: Alice and Bob, two ZUVMeeting processes against the local meeting
// service, each opens the meeting's chat from the bottom bar. Bob writes first, while Alice's chat
// is closed: the chat overlay shows his message over her meeting. Alice writes, Bob's chat shows
// it and he answers, Alice's shows the answer; what he then sends from his chat overlay shows in
// both chats and over her meeting. Alice mutes the whole chat and Bob's overlay input closes, then
// she unmutes it; a muted participant cannot write, keeps what he was typing in his overlay for when he may
// write again, and the mute follows the host role; a mute from the host's list while his link is down reaches his overlay once he is back. After the host renames Bob his messages carry his new name. Alice takes a snip from her chat and both chats show it. Every action is X input; the chat pages are only read.
// Screenshots go to <build>/test-artifacts/road_chat/.

#include "RoadDriver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTcpSocket>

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

// A message of the chat page's list, as the page itself shows it.
QString shows(const char* name, const char* content, bool mine)
{
    return chatShows(QString::fromUtf8(name), QString::fromUtf8(content), mine);
}

// The count of unread messages on a client's Chat button; "" while it shows none.
QString unreadOn(const Client& c)
{
    const QJsonObject mark = c.widgetState("BottomBar/toolButtonChat/lbCornerMark");
    return mark.value("visible").toBool() ? mark.value("text").toString() : QString();
}

// The pair meets and each opens the chat, placed below the meeting windows; "" when both chats are
// ready, else what failed.
QString meetWithChatsOpen(Pair& pair, PageProbe (&chatOf)[2])
{
    const QString met = pair.meet(false);
    if (!met.isEmpty()) return met;
    for (Client* c : {&pair.a, &pair.b}) {
        const QString why = openChatPage(pair.desk, *c, chatOf[c == &pair.a ? 0 : 1]);
        if (!why.isEmpty()) return why;
        pair.desk.moveTo(chatWindowOf(pair.desk, *c), c == &pair.a ? 0 : 960, 500);
    }
    return QString();
}

class ChatRoad : public ::testing::Test {
protected:
    const zuv::test::ServiceInfo& service = zuv::test::ServiceInfo::shared();
    Desk desk;
    Artifacts artifacts{"road_chat"};
    Client a{"a", service};
    Client b{"b", service};
    PageProbe chatOf[2];

    void shoot(const QString& step)
    {
        for (Client* c : {&a, &b}) {
            if (!c->running()) continue;
            artifacts.save(c->screenshot(desk), step, c->name());
        }
    }
    unsigned long chatWindow(Client& c)
    {
        for (const Desk::Window& w : desk.windowsOf(c.pid()))
            if (w.title == QLatin1String("Chat")) return w.id;
        return 0;
    }
    // The bottom bar's "Chat", found by its name (the click waits for the loading cover to go): one
    // click opens the chat.
    bool openChat(Client& c)
    {
        return c.clickWidget(desk, "BottomBar/toolButtonChat") && waitUntil([&] { return chatWindow(c) != 0; }, kStepMs);
    }
    bool say(Client& c, PageProbe& chat, const QString& text)
    {
        return sayInChat(desk, c, chat, [&] { return chatWindow(c); }, text);
    }
};

TEST_F(ChatRoad, AliceAndBobChatInTheirMeeting)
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
        const QString why = c->joinByNumber(desk, number, kStepMs, false, false);
        ASSERT_TRUE(why.isEmpty()) << c->name().toStdString() << ": " << why.toStdString();
        ASSERT_TRUE(c->joinOutcome(kStepMs * 2).startsWith("You are in the meeting")) << c->name().toStdString();
        ASSERT_TRUE(waitUntil([&] { return c->meetingWindow(desk) != 0; }, kStepMs)) << c->name().toStdString();
    }
    desk.moveTo(a.meetingWindow(desk), 0, 0);
    desk.moveTo(b.meetingWindow(desk), 960, 0);
    shoot("in-meeting");

    // Each opens the chat; its page is the meeting's chat page of the tool list. Bob first: he
    // writes while Alice's chat is closed, and the chat overlay shows his message over her meeting.
    for (Client* c : {&b, &a}) {
        PageProbe& chat = chatOf[c == &a ? 0 : 1];
        ASSERT_TRUE(openChat(*c)) << c->name().toStdString() << ": no chat window\n" << c->log().toStdString();
        desk.moveTo(chatWindow(*c), c == &a ? 0 : 960, 500);
        ASSERT_TRUE(waitUntil([&] { return chat.attached() || chat.attach(c->devtoolsPort(), "/toolpages/chat/"); }, kStepMs))
            << c->name().toStdString() << ": the chat page did not load";
        ASSERT_TRUE(waitUntil([&] { return chat.read("!!window.chat && document.readyState === 'complete'").toBool(); },
                              kStepMs));
        if (c == &b) {
            ASSERT_TRUE(say(b, chat, "look here")) << "Bob could not write";
            EXPECT_TRUE(waitUntil([&] { return chat.read(shows("Bob", "look here", true)).toBool(); }, kStepMs));
            // The bubble, laid out on her meeting window and on the screen (both read again until
            // then: the window is made anew when its first page view shows).
            QJsonObject bubble;
            QRect meeting, at;
            const QRect screen = desk.screen();
            EXPECT_TRUE(waitUntil([&] {
                // The last one seen is reported: it fades and goes 5 s after it came.
                if (const QJsonObject now = a.widgetState("ChatMsgItemClass/textEdit"); !now.isEmpty()) bubble = now;
                meeting = desk.geometry(a.meetingWindow(desk));
                at = QRect(bubble.value("x").toInt(), bubble.value("y").toInt(), bubble.value("width").toInt(),
                           bubble.value("height").toInt());
                return bubble.value("visible").toBool() && bubble.value("text").toString().contains("look here") &&
                       meeting.contains(at) && screen.contains(at);
            }, kStepMs)) << "no bubble of Bob's message over Alice's meeting: " << QJsonDocument(bubble).toJson().toStdString()
                         << " her meeting at " << meeting.x() << "," << meeting.y() << " " << meeting.width() << "x"
                         << meeting.height() << " on a screen of " << screen.width() << "x" << screen.height();
            shoot("overlay");
        }
    }
    shoot("chats-open");

    ASSERT_TRUE(say(a, chatOf[0], "hello bob")) << "Alice could not write";
    EXPECT_TRUE(waitUntil([&] { return chatOf[0].read(shows("Alice", "hello bob", true)).toBool(); }, kStepMs));
    EXPECT_TRUE(waitUntil([&] { return chatOf[1].read(shows("Alice", "hello bob", false)).toBool(); }, kStepMs))
        << "Bob's chat does not show Alice's message: " << chatOf[1].read("JSON.stringify(window.chat)").toString().toStdString();
    shoot("alice-wrote");

    ASSERT_TRUE(say(b, chatOf[1], "hi alice")) << "Bob could not answer";
    EXPECT_TRUE(waitUntil([&] { return chatOf[0].read(shows("Bob", "hi alice", false)).toBool(); }, kStepMs))
        << "Alice's chat does not show Bob's answer: " << chatOf[0].read("JSON.stringify(window.chat)").toString().toStdString();
    EXPECT_TRUE(chatOf[1].read(shows("Bob", "hi alice", true)).toBool());
    shoot("bob-answered");

    // Bob writes in his chat overlay ("Say something...") and sends with Return: it goes through the
    // meeting server's chat room, and Alice's chat and overlay show it, and so does his own chat.
    ASSERT_TRUE(b.clickWidget(desk, "ChatOverlayViewClass/lineEdit")) << "no chat overlay input in Bob's meeting";
    ASSERT_TRUE(b.takesKeys("ChatOverlayViewClass/lineEdit", kStepMs)) << "Bob's overlay input took no focus";
    desk.type("from the bar");
    ASSERT_TRUE(waitUntil([&] { return b.widgetState("ChatOverlayViewClass/lineEdit").value("text") == "from the bar"; }, kStepMs));
    desk.key("Return");
    EXPECT_TRUE(waitUntil([&] { return b.widgetState("ChatOverlayViewClass/lineEdit").value("text") == ""; }, kStepMs));
    EXPECT_TRUE(waitUntil([&] { return chatOf[0].read(shows("Bob", "from the bar", false)).toBool(); }, kStepMs))
        << "Alice's chat does not show what Bob sent from his overlay: "
        << chatOf[0].read("JSON.stringify(window.chat)").toString().toStdString();
    EXPECT_TRUE(waitUntil([&] { return chatOf[1].read(shows("Bob", "from the bar", true)).toBool(); }, kStepMs))
        << "Bob's own chat does not show what he sent from his overlay: "
        << chatOf[1].read("JSON.stringify(window.chat)").toString().toStdString();
    const auto bubbleSays = [](Client& c, const QString& text) {
        for (const QJsonValue& v : c.widgets("ChatMsgItemClass/textEdit"))
            if (v.toObject().value("visible").toBool() && v.toObject().value("text").toString().contains(text)) return true;
        return false;
    };
    EXPECT_TRUE(waitUntil([&] { return bubbleSays(a, "from the bar"); }, kStepMs)) << "no bubble of it over Alice's meeting";
    shoot("bob-wrote-in-the-bar");

    // Alice, the host, mutes the whole chat from her chat's title bar: her button turns to "unmute"
    // once the room reports the mode, and Bob's overlay input closes; unmuting opens it again.
    const QString muteAll = "MeetingChatView/toolButtonChatMuteAll";
    const auto aliceSays = [&](const char* mute) {
        const QJsonObject button = a.widgetState(muteAll);
        return button.value("enabled").toBool() && button.value("properties").toObject().value("mute") == mute;
    };
    const auto bobMayWrite = [&] { return b.widgetState("ChatOverlayViewClass/lineEdit").value("enabled").toBool(); };
    // The button takes no second click within 300 ms of the one before (a double click's guard),
    // and the local room answers faster than that: she clicks again as a person would, later.
    QElapsedTimer sinceClick;
    for (const bool mute : {true, false}) {
        if (sinceClick.isValid()) waitUntil([&] { return sinceClick.elapsed() > 500; }, 1000);
        ASSERT_TRUE(a.clickWidget(desk, muteAll)) << "no mute-all button in Alice's chat";
        sinceClick.start();
        EXPECT_TRUE(waitUntil([&] { return aliceSays(mute ? "1" : "0"); }, kStepMs))
            << "Alice's button: " << QJsonDocument(a.widgetState(muteAll)).toJson().toStdString();
        EXPECT_TRUE(waitUntil([&] { return bobMayWrite() != mute; }, kStepMs))
            << "Bob's overlay input after " << (mute ? "mute" : "unmute") << " all: "
            << QJsonDocument(b.widgetState("ChatOverlayViewClass/lineEdit")).toJson().toStdString();
        shoot(mute ? "chat-muted" : "chat-unmuted");
    }
    std::cout << "screenshots: " << artifacts.folder().toStdString() << std::endl;
}

// Alice takes a snip from her chat's "Screenshot": the snip panel covers her screen, she drags a
// region and confirms it with a double click inside it; the picture of that size, not blank, shows in
// her chat and reaches Bob's. A second, smaller one follows; Bob opens the preview of the conversation's
// pictures with a click on the last one, zooms with the wheel, steps with its buttons and closes it.
TEST(ChatSnip, ASnipFromTheChatReachesTheOtherWindow)
{
    Pair pair{zuv::test::ServiceInfo::shared(), "s"};
    Desk& desk = pair.desk;
    Client& a = pair.a;
    Client& b = pair.b;
    Artifacts artifacts{"road_chat/snip"};
    const QString met = pair.meet(false);
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    PageProbe chatOf[2];
    const auto chatWindow = [&](Client& c) { return chatWindowOf(desk, c); };
    for (Client* c : {&a, &b}) {
        const QString why = openChatPage(desk, *c, chatOf[c == &a ? 0 : 1]);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    }
    // A snip of a region around her bar's Chat button (so that the picture holds something to see);
    // the panel is found by its name (it stands outside the window manager's list).
    const auto snipPanel = [&] { return a.widgetRect("SnipWindow", 0).has_value(); };
    const auto snip = [&](const QSize& size) -> QString {
        for (int attempt = 0; attempt < 3 && !snipPanel(); ++attempt) {
            desk.activate(chatWindow(a));
            a.clickElementIn(desk, chatOf[0], chatWindow(a), "#shot");
            waitUntil(snipPanel, kStepMs / 4);
        }
        if (!snipPanel()) return "Alice's Screenshot showed no snip panel";
        const std::optional<QRect> button = a.widgetRect("BottomBar/toolButtonChat", kStepMs);
        if (!button) return "no Chat button";
        QRect region(QPoint(0, 0), size);
        region.moveCenter(button->center());
        // From corner pixel to corner pixel: both are in the picture.
        desk.drag({region.topLeft(), region.center(), region.bottomRight()});
        desk.doubleClick(region.center().x(), region.center().y());
        if (!waitUntil([&] { return !snipPanel(); }, kStepMs)) return "the snip panel stayed";
        return QString();
    };
    // Each chat shows the picture: Alice's as hers, Bob's as Alice's, the region's size, many colours.
    const QString image = "JSON.stringify(window.chat.images)";
    const auto inBothChats = [&](const QSize& size) {
        for (int i : {0, 1}) {
            const QString shown = QString("window.chat.images.some(m => m.mine === %1 && m.width === %2 && m.height === %3 && m.colours > 3)")
                                      .arg(i == 0 ? "true" : "false").arg(size.width()).arg(size.height());
            EXPECT_TRUE(waitUntil([&] { return chatOf[i].read(shown).toBool(); }, kStepMs))
                << (i == 0 ? "Alice's" : "Bob's") << " chat shows no such picture: " << chatOf[i].read(image).toString().toStdString();
        }
    };
    const QSize first(240, 160), second(200, 120);
    QString why = snip(first);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    inBothChats(first);
    pair.shoot(artifacts, "snip-in-both-chats");
    why = snip(second);
    ASSERT_TRUE(why.isEmpty()) << "second snip: " << why.toStdString();
    inBothChats(second);
    ASSERT_FALSE(::testing::Test::HasFailure());

    // Bob clicks the last picture of his chat: his preview opens over his meeting with it at its
    // size, and steps back to the first through "<". Alice's preview stays closed, her chat as it was.
    const auto preview = [&](Client& c) { return c.widgetState("ImageView"); };
    const auto says = [&](Client& c, const char* property) {
        return preview(c).value("properties").toObject().value(property).toString();
    };
    const auto open = [&](Client& c) { return preview(c).value("visible").toBool(); };
    // The picture of that size, at that zoom (percent of its size; 0: any).
    const auto showsPicture = [&](const QSize& size, int zoom) {
        return open(b) && says(b, "imageSize") == QString("%1x%2").arg(size.width()).arg(size.height()) &&
               (zoom == 0 || says(b, "zoomPercent").toInt() == zoom) && says(b, "message").isEmpty();
    };
    const auto zoom = [&] { return says(b, "zoomPercent").toInt(); };
    const auto state = [&] { return QJsonDocument(preview(b)).toJson(QJsonDocument::Compact).toStdString(); };
    const QString lastPicture = "#messages .message:last-child img.picture";
    const auto clickPicture = [&] {
        for (int attempt = 0; attempt < 3 && !open(b); ++attempt) {
            b.clickElementIn(desk, chatOf[1], chatWindow(b), lastPicture);
            waitUntil([&] { return open(b); }, kStepMs / 4);
        }
        return open(b);
    };
    ASSERT_TRUE(clickPicture()) << "Bob's click on his picture opened no preview: " << state();
    EXPECT_TRUE(waitUntil([&] { return showsPicture(second, 100); }, kStepMs)) << state();
    EXPECT_FALSE(open(a)) << "Alice's preview opened too";
    pair.shoot(artifacts, "preview-open");

    // The wheel zooms about a twelfth a notch, in away from him, out toward him.
    const std::optional<QRect> frame = b.widgetRect("ImageView", kStepMs);
    ASSERT_TRUE(frame);
    desk.scroll(frame->center().x(), frame->center().y(), 1);
    EXPECT_TRUE(waitUntil([&] { return showsPicture(second, 0) && zoom() >= 108 && zoom() <= 110; }, kStepMs)) << state();
    desk.scroll(frame->center().x(), frame->center().y(), -2);
    EXPECT_TRUE(waitUntil([&] { return showsPicture(second, 0) && zoom() >= 89 && zoom() <= 92; }, kStepMs)) << state();

    // Under the pointer the window shows its steps: "<" to the first picture, then ">" back.
    const auto step = [&](const char* button) {
        const QString name = QString("ImageView/") + button;
        desk.pointerTo(frame->center().x(), frame->center().y());
        return b.clickWidget(desk, name, kStepMs);
    };
    EXPECT_FALSE(b.widgetState("ImageView/btnNextImage").value("enabled").toBool()) << "\">\" open at the last picture";
    ASSERT_TRUE(step("btnPrevImage")) << state();
    EXPECT_TRUE(waitUntil([&] { return showsPicture(first, 100); }, kStepMs)) << state();
    EXPECT_FALSE(b.widgetState("ImageView/btnPrevImage").value("enabled").toBool());
    ASSERT_TRUE(step("btnNextImage")) << state();
    EXPECT_TRUE(waitUntil([&] { return showsPicture(second, 100); }, kStepMs)) << state();
    pair.shoot(artifacts, "preview-stepped");

    // It closes with a double click (one within half a second of its opening would be taken for the
    // click that opened it, so the road waits until the window says it would close), with Escape and
    // with its close button.
    const auto closed = [&] { return waitUntil([&] { return !open(b); }, kStepMs / 4); };
    const auto closesOnDoubleClick = [&] {
        return preview(b).value("properties").toObject().value("closesOnDoubleClick").toBool();
    };
    ASSERT_TRUE(waitUntil(closesOnDoubleClick, kStepMs)) << "the preview never takes a double click: " << state();
    desk.doubleClick(frame->center().x(), frame->center().y());
    EXPECT_TRUE(closed()) << "a double click left the preview open";
    ASSERT_TRUE(clickPicture());
    EXPECT_TRUE(waitUntil([&] { return showsPicture(second, 100); }, kStepMs)) << "opened again: " << state();
    desk.activate(preview(b).value("window").toString().toULong());
    desk.key("Escape");
    EXPECT_TRUE(closed()) << "Escape left the preview open";
    ASSERT_TRUE(clickPicture());
    EXPECT_TRUE(b.clickWidget(desk, "ImageView/btnClose", kStepMs));
    EXPECT_TRUE(closed()) << "its close button left the preview open";

    // Alice saw none of it: no preview, both pictures in her chat, nothing more.
    EXPECT_FALSE(open(a));
    EXPECT_EQ(chatOf[0].read("window.chat.images.length").toInt(), 2) << chatOf[0].read(image).toString().toStdString();
    pair.shoot(artifacts, "preview-closed");
}

}  // namespace

// Neither has opened the chat, and each meeting window shows the chat overlay's input from the
// start. Alice writes first while Bob has never opened his chat: her first message shows over his
// meeting as a bubble with her name, as the next one does, and his Chat button counts them; his
// chat, made hidden at the start, holds both, and opening it clears the count.
TEST(ChatOverlay, TheFirstMessageShowsOverAMeetingWhoseChatNeverOpened)
{
    Pair pair{zuv::test::ServiceInfo::shared(), "o"};
    Artifacts artifacts{"road_chat/overlay"};
    Desk& desk = pair.desk;
    Client &a = pair.a, &b = pair.b;
    const QString met = pair.meet(false);
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    const auto chatWindow = [&](Client& c) { return chatWindowOf(desk, c); };
    // The main overlay's input, shown on the meeting window (the desktop one stays hidden without a share).
    const auto inputOver = [&](Client& c, std::string& seen) {
        const QRect meeting = desk.geometry(c.meetingWindow(desk));
        for (const QJsonValue& v : c.widgets("ChatOverlayViewClass/lineEdit")) {
            const QJsonObject input = v.toObject();
            const QRect at(input.value("x").toInt(), input.value("y").toInt(), input.value("width").toInt(),
                           input.value("height").toInt());
            seen = QJsonDocument(input).toJson(QJsonDocument::Compact).toStdString();
            if (input.value("visible").toBool() && !at.isEmpty() && meeting.contains(at)) return true;
        }
        return false;
    };
    for (Client* c : {&a, &b}) {
        std::string seen = "no overlay input shown";
        EXPECT_TRUE(waitUntil([&] { return inputOver(*c, seen); }, kStepMs))
            << c->name().toStdString() << ": no chat overlay on the meeting before any message: " << seen;
        EXPECT_EQ(chatWindow(*c), 0ul) << c->name().toStdString() << "'s chat opened";
        artifacts.save(c->screenshot(desk), "overlay-at-the-start", c->name());
    }
    PageProbe chat;
    const QString opened = openChatPage(desk, a, chat);
    ASSERT_TRUE(opened.isEmpty()) << opened.toStdString();
    // Bob's bubble of a message, laid out on his meeting window (it fades 5 s after it came), as
    // the program places it and as the window manager lists its window.
    const auto bubbleOverBob = [&](const QString& text, std::string& seen) {
        const QRect meeting = desk.geometry(b.meetingWindow(desk));
        bool listed = false;
        for (const Desk::Window& w : desk.windowsOf(b.pid()))
            listed = listed || (w.title == QLatin1String("Chat message") && meeting.contains(w.frame));
        for (const QJsonValue& v : b.widgets("ChatMsgItemClass/textEdit")) {
            const QJsonObject bubble = v.toObject();
            const QRect at(bubble.value("x").toInt(), bubble.value("y").toInt(), bubble.value("width").toInt(),
                           bubble.value("height").toInt());
            seen = QJsonDocument(bubble).toJson(QJsonDocument::Compact).toStdString() +
                   (listed ? "" : " (no bubble window on his meeting)");
            if (listed && bubble.value("visible").toBool() && bubble.value("text").toString().contains("Alice: " + text) &&
                meeting.contains(at))
                return true;
        }
        return false;
    };
    const auto badgeOfBob = [&] { return unreadOn(b); };
    int sent = 0;
    for (const char* text : {"first one", "second one"}) {
        ASSERT_EQ(chatWindow(b), 0ul) << "Bob's chat opened";
        ASSERT_TRUE(sayInChat(desk, a, chat, [&] { return chatWindow(a); }, text)) << "Alice could not write " << text;
        ++sent;
        EXPECT_TRUE(waitUntil([&] { return chat.read(shows("Alice", text, true)).toBool(); }, kStepMs));
        std::string seen = "no bubble";
        EXPECT_TRUE(waitUntil([&] { return bubbleOverBob(text, seen); }, kStepMs))
            << "no bubble of Alice's \"" << text << "\" over Bob's meeting: " << seen;
        EXPECT_TRUE(waitUntil([&] { return badgeOfBob() == QString::number(sent); }, kStepMs))
            << "Bob's Chat button after " << sent << " unread: \"" << badgeOfBob().toStdString() << "\"";
        for (Client* c : {&a, &b}) artifacts.save(c->screenshot(desk), QString("bubble-") + text, c->name());
    }
    // He opens his chat: both are there, and the count goes.
    PageProbe bobChat;
    const QString bobOpened = openChatPage(desk, b, bobChat);
    ASSERT_TRUE(bobOpened.isEmpty()) << bobOpened.toStdString();
    for (const char* text : {"first one", "second one"})
        EXPECT_TRUE(waitUntil([&] { return bobChat.read(shows("Alice", text, false)).toBool(); }, kStepMs)) << text;
    EXPECT_TRUE(waitUntil([&] { return badgeOfBob().isEmpty(); }, kStepMs)) << "\"" << badgeOfBob().toStdString() << "\"";
}

// Bob's unread count stays right through a reconnect: Alice writes while his chat has never
// opened, his link to the meeting is cut and comes back, and her next message counts one more on
// his Chat button (the hidden chat page counts on through the reconnect; a count carried at the
// reconnect was added to it twice). His chat then holds both, and opening it clears the count.
TEST(ChatOverlay, BobsUnreadCountStaysRightThroughAReconnect)
{
    Pair pair{zuv::test::ServiceInfo::shared(), "u"};
    Artifacts artifacts{"road_chat/unread-reconnect"};
    Desk& desk = pair.desk;
    Client &a = pair.a, &b = pair.b;
    const QString met = pair.meet(false);
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    PageProbe chat;
    const QString opened = openChatPage(desk, a, chat);
    ASSERT_TRUE(opened.isEmpty()) << opened.toStdString();
    const auto badgeOfBob = [&] { return unreadOn(b); };
    const auto write = [&](const char* text, const QString& badge) {
        ASSERT_EQ(chatWindowOf(desk, b), 0ul) << "Bob's chat opened";
        ASSERT_TRUE(sayInChat(desk, a, chat, [&] { return chatWindowOf(desk, a); }, text)) << "Alice could not write " << text;
        EXPECT_TRUE(waitUntil([&] { return chat.read(shows("Alice", text, true)).toBool(); }, kStepMs)) << text;
        EXPECT_TRUE(waitUntil([&] { return badgeOfBob() == badge; }, kStepMs))
            << "Bob's Chat button after \"" << text << "\": \"" << badgeOfBob().toStdString() << "\", not " << badge.toStdString();
        for (Client* c : {&a, &b}) artifacts.save(c->screenshot(desk), QString("after-") + text, c->name());
    };
    write("before the cut", "1");

    // His link is reset: his client takes the meeting up again on a new link and tells him so.
    const QString sid = pair.linkOf("ubob");
    ASSERT_FALSE(sid.isEmpty()) << pair.service.controlGet("/conference/sessions");
    pair.service.controlPost("/conference/fault", QStringLiteral("{\"kind\":\"reset\",\"sid\":\"%1\"}").arg(sid).toStdString());
    bool toldBack = false;
    EXPECT_TRUE(waitUntil([&] {
        toldBack = toldBack || b.widgetRect("@Network reconnect successfully", 0).has_value();
        const QString now = pair.linkOf("ubob");
        return toldBack && !now.isEmpty() && now != sid;
    }, kStepMs, 200)) << "Bob's client did not come back on a new link (told: " << toldBack << ")\n"
                      << pair.service.controlGet("/conference/sessions");
    EXPECT_EQ(badgeOfBob(), "1") << "Bob's Chat button after the reconnect";

    write("after the cut", "2");
    PageProbe bobChat;
    const QString bobOpened = openChatPage(desk, b, bobChat);
    ASSERT_TRUE(bobOpened.isEmpty()) << bobOpened.toStdString();
    for (const char* text : {"before the cut", "after the cut"})
        EXPECT_TRUE(waitUntil([&] { return bobChat.read(shows("Alice", text, false)).toBool(); }, kStepMs)) << text;
    EXPECT_TRUE(waitUntil([&] { return badgeOfBob().isEmpty(); }, kStepMs)) << "\"" << badgeOfBob().toStdString() << "\"";
}


// Alice, the host, mutes the whole chat. Bob's overlay and his chat page close their inputs, and a
// chat message his page posts all the same is refused where it is sent. Alice hands the host role to
// Bob: his inputs open and hers close, with the room still muted, and what he writes reaches her.
// He unmutes the chat, her inputs open, and what she writes reaches him; the refused message never
// reached her.
TEST(ChatMuteRoad, AMutedParticipantCannotChatAndTheMuteFollowsTheHostRole)
{
    Pair pair{zuv::test::ServiceInfo::shared(), "mute"};
    Artifacts artifacts{"road_chat/mute"};
    Desk& desk = pair.desk;
    Client &a = pair.a, &b = pair.b;
    PageProbe chatOf[2];
    const QString ready = meetWithChatsOpen(pair, chatOf);
    ASSERT_TRUE(ready.isEmpty()) << ready.toStdString();
    const auto chatWindow = [&](Client& c) { return chatWindowOf(desk, c); };
    const QString muteAll = "MeetingChatView/toolButtonChatMuteAll";
    const auto buttonSays = [&](Client& c, const char* mute) {
        const QJsonObject button = c.widgetState(muteAll);
        return button.value("visible").toBool() && button.value("enabled").toBool() &&
               button.value("properties").toObject().value("mute") == mute;
    };
    // Whether each of a client's ways to write is open: the overlay's input and the chat page's.
    const auto overlayOpen = [&](Client& c) {
        return c.widgetState("ChatOverlayViewClass/lineEdit").value("enabled").toBool();
    };
    const auto pageOpen = [&](int i) {
        return chatOf[i].read("!window.chat.muted && !document.getElementById('input').disabled && "
                              "!document.getElementById('send').disabled").toBool();
    };
    const auto mayWrite = [&](Client& c, bool open) {
        const int i = &c == &a ? 0 : 1;
        return waitUntil([&] { return overlayOpen(c) == open && pageOpen(i) == open; }, kStepMs);
    };
    const auto state = [&](Client& c) {
        return c.name().toStdString() + ": overlay " +
               QJsonDocument(c.widgetState("ChatOverlayViewClass/lineEdit")).toJson(QJsonDocument::Compact).toStdString() +
               " page " + chatOf[&c == &a ? 0 : 1].read("JSON.stringify(window.chat.muted)").toString().toStdString();
    };

    // Bob is writing in his overlay when the mute comes: what he typed stays there, greyed.
    const QString overlayInput = "ChatOverlayViewClass/lineEdit";
    const auto overlayText = [&] { return b.widgetState(overlayInput).value("text").toString(); };
    ASSERT_TRUE(b.clickWidget(desk, overlayInput)) << "no chat overlay input in Bob's meeting";
    ASSERT_TRUE(b.takesKeys(overlayInput, kStepMs)) << "Bob's overlay input took no focus";
    desk.type("half a thought");
    ASSERT_TRUE(waitUntil([&] { return overlayText() == "half a thought"; }, kStepMs)) << overlayText().toStdString();

    ASSERT_TRUE(a.clickWidget(desk, muteAll)) << "no mute-all button in Alice's chat";
    EXPECT_TRUE(waitUntil([&] { return buttonSays(a, "1"); }, kStepMs));
    EXPECT_TRUE(mayWrite(b, false)) << state(b);
    EXPECT_EQ(overlayText(), "half a thought") << "the mute threw away what Bob was typing";
    EXPECT_TRUE(mayWrite(a, true)) << "the host is held: " << state(a);
    pair.shoot(artifacts, "muted");

    // A page that skips the mute: the meeting answers its chat message with an error and sends nothing.
    chatOf[1].read("window.skipped = null; (function () { var before = window.callbackEventHandler;"
                   " window.callbackEventHandler = window.tavoraCallEventHandler = function (id, answer) {"
                   " if (id === 'skip') window.skipped = answer; else before(id, answer); }; })();"
                   " window.webkit.messageHandlers.commonbridge.postMessage({ methodName: 'postCustomMessage',"
                   " callbackId: 'skip', data: { action: 'chat', to: 'others', data: { id: 'chat_id', component: 'chat',"
                   " data: { type: 'text', content: 'muted msg', time: '1' } } } }); true");
    EXPECT_TRUE(waitUntil([&] { return chatOf[1].read("JSON.stringify(window.skipped).indexOf('bridgeError') >= 0").toBool(); },
                          kStepMs))
        << "Bob's chat message while muted was not refused: " << chatOf[1].read("JSON.stringify(window.skipped)").toString().toStdString();

    // Bob made host writes while the room stays muted; Alice, host no longer, does not.
    const QString handed = pair.makeBobHost(artifacts);
    ASSERT_TRUE(handed.isEmpty()) << handed.toStdString();
    EXPECT_TRUE(mayWrite(b, true)) << "the new host is held: " << state(b);
    EXPECT_TRUE(mayWrite(a, false)) << "the old host still writes: " << state(a);
    EXPECT_TRUE(waitUntil([&] { return buttonSays(b, "1"); }, kStepMs))
        << "Bob's mute-all: " << QJsonDocument(b.widgetState(muteAll)).toJson().toStdString();
    pair.shoot(artifacts, "bob-host");
    ASSERT_TRUE(sayInChat(desk, b, chatOf[1], [&] { return chatWindow(b); }, "new host here")) << "Bob could not write";
    EXPECT_TRUE(waitUntil([&] { return chatOf[0].read(shows("Bob", "new host here", false)).toBool(); }, kStepMs))
        << "Alice's chat: " << chatOf[0].read("JSON.stringify(window.chat.shown)").toString().toStdString();
    // Free to write again, he sends what he had typed before the mute from his overlay.
    EXPECT_EQ(overlayText(), "half a thought");
    ASSERT_TRUE(b.clickWidget(desk, overlayInput));
    ASSERT_TRUE(b.takesKeys(overlayInput, kStepMs)) << "Bob's overlay input took no focus";
    desk.key("Return");
    EXPECT_TRUE(waitUntil([&] { return overlayText().isEmpty(); }, kStepMs)) << overlayText().toStdString();
    EXPECT_TRUE(waitUntil([&] { return chatOf[0].read(shows("Bob", "half a thought", false)).toBool(); }, kStepMs))
        << "Alice's chat: " << chatOf[0].read("JSON.stringify(window.chat.shown)").toString().toStdString();

    // He unmutes the chat: her inputs open, and what she writes reaches him.
    ASSERT_TRUE(b.clickWidget(desk, muteAll)) << "no mute-all button in Bob's chat";
    EXPECT_TRUE(waitUntil([&] { return buttonSays(b, "0"); }, kStepMs));
    EXPECT_TRUE(mayWrite(a, true)) << state(a);
    EXPECT_TRUE(mayWrite(b, true)) << state(b);
    pair.shoot(artifacts, "unmuted");
    ASSERT_TRUE(sayInChat(desk, a, chatOf[0], [&] { return chatWindow(a); }, "free again")) << "Alice could not write";
    EXPECT_TRUE(waitUntil([&] { return chatOf[1].read(shows("Alice", "free again", false)).toBool(); }, kStepMs));
    EXPECT_FALSE(chatOf[0].read("window.chat.shown.some(function (m) { return m.content === 'muted msg'; })").toBool())
        << "Alice got the refused message";
}

// Bob's link is reset and his client's tries to come back are refused until, while he is away,
// Alice, the host, has muted his chat from his row of her participant list. Once his link is back, both of his chat
// overlay's inputs (the meeting's and the desktop's) are closed and her row of him shows the mute
// in red. The same again for the unmute: his inputs open, her row no longer red.
TEST(ChatAway, AChatMuteChangedWhileBobIsAwayReachesHisOverlay)
{
    // The refusals are the service's, for every link: a service of this test's own.
    zuv::test::PrivateService own;
    Pair pair{own.info(), "away"};
    Artifacts artifacts{"road_chat/away"};
    Desk& desk = pair.desk;
    Client &a = pair.a, &b = pair.b;
    const QString met = pair.meet(false);
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    const Desk::Window list = pair.aliceList();
    ASSERT_NE(list.id, 0ul) << "Alice's participant list did not open";
    const QString forbid = "RosterListView/@Bob/forbidBtn";
    ASSERT_TRUE(a.widgetRect(forbid, kStepMs)) << "Alice's list has no chat cell on Bob's row";
    // Her row of him draws a muted chat in red.
    const auto redOnHerRow = [&] {
        const std::optional<QRect> cell = a.widgetRect(forbid, 0);
        if (!cell) return false;
        desk.activate(list.id);
        return showsListRed(desk.grab(*cell));
    };
    // Every input and Send of his overlay, hidden or not: open or closed.
    const auto overlayState = [&] {
        QStringList seen;
        for (const char* part : {"lineEdit", "toolButtonSend"})
            for (const QJsonValue& v : b.widgets(QStringLiteral("ChatOverlayViewClass/%1").arg(part), true))
                seen << QStringLiteral("%1 %2").arg(part, v.toObject().value("enabled").toBool() ? "open" : "closed");
        return seen;
    };
    const auto overlayIs = [&](bool open) {
        const QStringList seen = overlayState();
        return seen.size() >= 4 && seen.filter(open ? " open" : " closed").size() == seen.size();
    };
    const auto listed = [&] {
        return pair.participant("ubob").value("extension").toObject().value("black_mute").toBool();
    };
    EXPECT_TRUE(waitUntil([&] { return overlayIs(true); }, kStepMs)) << overlayState().join(", ").toStdString();
    EXPECT_FALSE(redOnHerRow()) << "Alice's row shows Bob muted before anything happened";

    for (const bool mute : {true, false}) {
        const std::string step = mute ? "mute" : "unmute";
        const QString sid = pair.linkOf("ubob");
        ASSERT_FALSE(sid.isEmpty()) << step << ": " << own.controlGet("/conference/sessions");
        // Fewer refusals than his client takes before it gives up: lifted once the change is in.
        own.controlPost("/conference/fault", R"({"kind":"refuseUpgrades","count":3})");
        own.controlPost("/conference/fault", QStringLiteral("{\"kind\":\"reset\",\"sid\":\"%1\"}").arg(sid).toStdString());
        ASSERT_TRUE(waitUntil([&] { return pair.linkOf("ubob").isEmpty(); }, kStepMs)) << step << ": Bob's link did not go";
        EXPECT_TRUE(waitUntil([&] { return b.widgetState("WarningBoardClass").value("visible").toBool(); }, kStepMs))
            << step << ": Bob's window does not say it reconnects";

        ASSERT_TRUE(a.clickWidget(desk, forbid)) << step << ": Alice could not click Bob's chat cell";
        EXPECT_TRUE(waitUntil([&] { return listed() == mute; }, kStepMs))
            << step << ": the service holds Bob's chat as " << listed();
        ASSERT_TRUE(pair.linkOf("ubob").isEmpty()) << step << ": Bob came back before the service took the change";
        EXPECT_TRUE(waitUntil([&] { return redOnHerRow() == mute; }, kStepMs)) << step << ": Alice's row of Bob";
        pair.shoot(artifacts, QString::fromStdString(step + "-while-away"));

        own.controlPost("/conference/fault", R"({"kind":"refuseUpgrades","count":0})");
        bool toldBack = false;
        EXPECT_TRUE(waitUntil([&] {
            toldBack = toldBack || b.widgetRect("@Network reconnect successfully", 0).has_value();
            const QString now = pair.linkOf("ubob");
            return toldBack && !now.isEmpty() && now != sid;
        }, kStepMs, 200)) << step << ": Bob's client did not come back on a new link (told: " << toldBack << ")";
        EXPECT_TRUE(waitUntil([&] { return overlayIs(!mute); }, kStepMs))
            << step << ": Bob's overlay after he came back: " << overlayState().join(", ").toStdString();
        EXPECT_EQ(redOnHerRow(), mute) << step << ": Alice's row of Bob after he came back";
        pair.shoot(artifacts, QString::fromStdString(step + "-back"));
    }
}

// Alice, the host, renames Bob from his row of her participant list. Once his window shows his new
// name, what he writes in his chat carries it in both chats.
TEST(RenameRoad, AfterTheHostRenamesBobHisMessagesCarryTheNewName)
{
    Pair pair{zuv::test::ServiceInfo::shared(), "rename"};
    Artifacts artifacts{"road_chat/rename"};
    Desk& desk = pair.desk;
    Client& b = pair.b;
    PageProbe chatOf[2];
    const QString ready = meetWithChatsOpen(pair, chatOf);
    ASSERT_TRUE(ready.isEmpty()) << ready.toStdString();
    ASSERT_TRUE(sayInChat(desk, b, chatOf[1], [&] { return chatWindowOf(desk, b); }, "still bob")) << "Bob could not write";
    EXPECT_TRUE(waitUntil([&] { return chatOf[0].read(shows("Bob", "still bob", false)).toBool(); }, kStepMs));

    const QString renamed = pair.renameBob(artifacts, "Robert");
    ASSERT_TRUE(renamed.isEmpty()) << renamed.toStdString();
    pair.shoot(artifacts, "renamed");

    ASSERT_TRUE(sayInChat(desk, b, chatOf[1], [&] { return chatWindowOf(desk, b); }, "new name here"))
        << "Bob could not write";
    EXPECT_TRUE(waitUntil([&] { return chatOf[1].read(shows("Robert", "new name here", true)).toBool(); }, kStepMs))
        << "Bob's own chat: " << chatOf[1].read("JSON.stringify(window.chat.shown)").toString().toStdString();
    EXPECT_TRUE(waitUntil([&] { return chatOf[0].read(shows("Robert", "new name here", false)).toBool(); }, kStepMs))
        << "Alice's chat: " << chatOf[0].read("JSON.stringify(window.chat.shown)").toString().toStdString();
    pair.shoot(artifacts, "renamed-chat");
}

// In a class the chat window has a Question tab, the local service's question page. Bob asks
// before Alice has ever opened hers: when she opens it, his question is there with his name, and
// still after she reloads the page from the chat's reload button, also once Bob has left.
TEST(QuestionRoad, AQuestionAskedBeforeTheTeacherOpensHerTabReachesHer)
{
    const zuv::test::ServiceInfo& service = zuv::test::ServiceInfo::shared();
    Pair pair{service, "qa"};
    Artifacts artifacts{"road_chat/question"};
    Desk& desk = pair.desk;
    const QString met = pair.meet(true);
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    const auto chatWindow = [&](Client& c) -> unsigned long {
        for (const Desk::Window& w : desk.windowsOf(c.pid()))
            if (w.title == QLatin1String("Chat")) return w.id;
        return 0;
    };
    const QString tab = "MeetingChatView/tabWidget/@Question";
    // The chat from the bottom bar, then its Question tab; its page attached once it has asked
    // the room for what came before it.
    const auto openQuestions = [&](Client& c, PageProbe& page) -> QString {
        for (int attempt = 0; attempt < 4 && !chatWindow(c); ++attempt)
            if (c.clickWidget(desk, "BottomBar/toolButtonChat")) waitUntil([&] { return chatWindow(c) != 0; }, kStepMs / 4);
        if (!chatWindow(c)) return "no chat window";
        desk.moveTo(chatWindow(c), &c == &pair.a ? 0 : 960, 400);
        for (int attempt = 0; attempt < 4 && !c.widgetState(tab).value("checked").toBool(); ++attempt)
            if (c.clickWidget(desk, tab)) waitUntil([&] { return c.widgetState(tab).value("checked").toBool(); }, 5000);
        if (!c.widgetState(tab).value("checked").toBool()) return "the Question tab did not open";
        if (!waitUntil([&] { return page.attached() || page.attach(c.devtoolsPort(), "/toolpages/question/"); }, kStepMs))
            return "the question page did not load";
        if (!waitUntil([&] { return page.read("!!(window.questions && window.questions.historyAsked)").toBool(); }, kStepMs))
            return "the question page did not start";
        return {};
    };
    const QString question = "why is the sky blue";
    const QString shown = QString("window.questions.list.some(function (q) { return q.name.indexOf('%1') >= 0 && "
                                  "q.content === '%2'; }) && document.getElementById('questions').textContent.indexOf('%2') >= 0");

    PageProbe bobPage;
    const QString bobOpened = openQuestions(pair.b, bobPage);
    ASSERT_TRUE(bobOpened.isEmpty()) << "Bob: " << bobOpened.toStdString();
    ASSERT_TRUE(sayInChat(desk, pair.b, bobPage, [&] { return chatWindow(pair.b); }, question)) << "Bob could not ask";
    EXPECT_TRUE(waitUntil([&] { return bobPage.read(shown.arg("Bob", question)).toBool(); }, kStepMs))
        << "Bob's page does not show his question: " << bobPage.read("JSON.stringify(window.questions)").toString().toStdString();
    EXPECT_EQ(bobPage.read("window.questions.sent").toInt(), 1);
    pair.shoot(artifacts, "bob-asked");

    // Alice has not opened her chat yet: her question page, loaded hidden at the start, shows his question.
    EXPECT_EQ(chatWindow(pair.a), 0ul) << "Alice's chat was open before she opened it";
    PageProbe alicePage;
    const QString aliceOpened = openQuestions(pair.a, alicePage);
    ASSERT_TRUE(aliceOpened.isEmpty()) << "Alice: " << aliceOpened.toStdString();
    EXPECT_TRUE(waitUntil([&] { return alicePage.read(shown.arg("Bob", question)).toBool(); }, kStepMs))
        << "Alice's page does not show Bob's earlier question: "
        << alicePage.read("JSON.stringify(window.questions)").toString().toStdString();
    pair.shoot(artifacts, "alice-opened");

    // Reloaded, her page has it again; Bob's still shows it once.
    ASSERT_TRUE(pair.a.clickWidget(desk, "MeetingChatView/toolButtonReload"));
    EXPECT_TRUE(waitUntil([&] {
        return alicePage.read("!!(window.questions && window.questions.historyAsked) && " + shown.arg("Bob", question)).toBool();
    }, kStepMs)) << "Alice's reloaded page lost Bob's question";
    EXPECT_EQ(bobPage.read("window.questions.list.length").toInt(), 1);
    pair.shoot(artifacts, "alice-reloaded");

    // Bob leaves. Reloaded again, Alice's page still has his question: the room gives it again as
    // his, though he is no longer there (his name with him).
    ASSERT_TRUE(leaveByClosing(desk, pair.b, pair.bobWindow, kStepMs)) << "Bob could not leave";
    const auto members = [&] { return pair.a.widgetState("BottomBar/toolButtonMember").value("text").toString(); };
    ASSERT_TRUE(waitUntil([&] { return members() == "Roster(1)"; }, kStepMs))
        << "Alice's bar still counts " << members().toStdString();
    alicePage.read("window.beforeReload = true");
    ASSERT_TRUE(pair.a.clickWidget(desk, "MeetingChatView/toolButtonReload"));
    EXPECT_TRUE(waitUntil([&] {
        return alicePage.read("!window.beforeReload && !!(window.questions && window.questions.historyAsked) && " +
                              shown.arg("", question)).toBool();
    }, kStepMs)) << "Alice's page lost the question of Bob, who has left: "
                 << alicePage.read("JSON.stringify(window.questions)").toString().toStdString();
    pair.shoot(artifacts, "alice-reloaded-alone");
}


// The server answers the item configuration later than the join waits for it: both meetings start
// without the chat page's address, and when the tool list comes the chat loads in both windows and
// Alice's message reaches Bob's chat.
TEST(LateToolList, TheChatLoadsWhenTheToolListComesAfterTheJoin)
{
    // The hold is the service's, for every client: a service of this test's own, so the roads
    // that run beside it on the shared one get their answers.
    zuv::test::PrivateService own;
    const zuv::test::ServiceInfo& service = own.info();
    struct Hold {
        const zuv::test::ServiceInfo& service;
        int release() const
        {
            const QJsonObject answer =
                QJsonDocument::fromJson(QByteArray::fromStdString(service.controlPost("/itemconfig/hold", R"({"hold":false})")))
                    .object();
            return answer.value("held").toInt();
        }
        ~Hold() { release(); }
    } hold{service};
    service.controlPost("/itemconfig/hold", R"({"hold":true})");
    Pair pair{service, "late"};
    Artifacts artifacts{"road_chat/late-tools"};
    Desk& desk = pair.desk;
    const QString met = pair.meet(false);
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    pair.shoot(artifacts, "joined-without-the-list");

    ASSERT_GT(hold.release(), 0) << "no item configuration was asked for";
    PageProbe chats[2];
    for (Client* c : {&pair.a, &pair.b}) {
        const QString opened = openChatPage(desk, *c, chats[c == &pair.a ? 0 : 1]);
        ASSERT_TRUE(opened.isEmpty()) << opened.toStdString() << "\n" << c->log().toStdString();
        desk.moveTo(chatWindowOf(desk, *c), c == &pair.a ? 0 : 960, 500);
    }
    ASSERT_TRUE(sayInChat(desk, pair.a, chats[0], [&] { return chatWindowOf(desk, pair.a); }, "late but here"))
        << "Alice could not write";
    EXPECT_TRUE(waitUntil([&] { return chats[0].read(shows("Alice", "late but here", true)).toBool(); }, kStepMs));
    EXPECT_TRUE(waitUntil([&] { return chats[1].read(shows("Alice", "late but here", false)).toBool(); }, kStepMs))
        << "Bob's chat does not show Alice's message";
    pair.shoot(artifacts, "chatted");
}
