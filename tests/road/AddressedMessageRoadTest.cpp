// A page's message addressed to one who has gone. Alice hosts, Bob and Carol (a scripted
// participant of the service's own) join; Carol leaves. Alice's chat page posts three notices, each
// addressed to one user: to Carol, who has gone (her client, knowing her no more, sends it to
// everyone), to Bob and to Alice herself. Each notice asks only its addressee: Bob's window asks
// his, Alice's hers, and neither asks Carol's.
// Screenshots go to <build>/test-artifacts/road_addressed_message/.

#include "RoadDriver.h"
#include "RoadMain.h"
#include "ScriptedPeer.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

#include <memory>
#include <utility>

using namespace zuv::road;

namespace {

constexpr int kStepMs = 60000;

// The page's call of the meeting's bridge that posts a host's notice to `to`, titled `title`: a
// question whose button would open a page.
QString postNotice(const QString& to, const QString& title)
{
    const QJsonObject data{{"title", title},
                           {"content", "A page for you"},
                           {"button", "Open"},
                           {"intent", QJsonObject{{"methodName", "openWebPage"},
                                                  {"params", QJsonObject{{"url", "about:blank"}}}}}};
    const QJsonObject call{{"methodName", "postCustomMessage"},
                           {"callbackId", "notice-" + to},
                           {"data", QJsonObject{{"action", "notification"}, {"to", to}, {"data", data}}}};
    return "window.webkit.messageHandlers.commonbridge.postMessage(" +
           QString::fromUtf8(QJsonDocument(call).toJson(QJsonDocument::Compact)) + "); true";
}

TEST(AddressedMessage, OnlyItsAddresseeActsOnANoticeAndNobodyOnOneToWhoHasGone)
{
    Pair pair{zuv::test::ServiceInfo::shared(), "addr"};
    Artifacts artifacts{"road_addressed_message"};
    Desk& desk = pair.desk;
    Client& a = pair.a;
    Client& b = pair.b;
    const QString met = pair.meet(false);
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    const auto company = [](Client& c) { return c.widgetState("BottomBar/toolButtonMember").value("text").toString(); };

    // Carol comes and goes; both windows count her in and out.
    auto carol = std::make_unique<ScriptedPeer>();
    ASSERT_TRUE(carol->join("room-" + pair.number, QString(), "ucarol", "Carol")) << "Carol did not join";
    for (Client* c : {&a, &b})
        ASSERT_TRUE(waitUntil([&] { return company(*c).endsWith("(3)"); }, kStepMs))
            << c->name().toStdString() << "'s window does not count Carol in: " << company(*c).toStdString();
    carol.reset();
    ASSERT_TRUE(waitUntil([&] { return pair.participant("ucarol").isEmpty(); }, kStepMs)) << "Carol stays at the service";
    for (Client* c : {&a, &b})
        ASSERT_TRUE(waitUntil([&] { return company(*c).endsWith("(2)"); }, kStepMs))
            << c->name().toStdString() << "'s window does not count Carol out: " << company(*c).toStdString();

    PageProbe chat;
    const QString shown = openChatPage(desk, a, chat);
    ASSERT_TRUE(shown.isEmpty()) << shown.toStdString();
    // In this order from her client: the notice to Carol, sent to everyone, reaches each window
    // before the one addressed to it.
    for (const auto& [to, title] : {std::pair<QString, QString>{"ucarol", "For Carol"}, {"ubob", "For Bob"}, {"ualice", "For Alice"}})
        ASSERT_TRUE(chat.read(postNotice(to, title)).toBool()) << "Alice's chat page could not post to " << to.toStdString();

    const auto asks = [&](Client& c, const QString& title) { return c.windowTitled(desk, title).id != 0; };
    EXPECT_TRUE(waitUntil([&] { return asks(b, "For Bob"); }, kStepMs)) << "Bob's window does not ask his notice";
    EXPECT_TRUE(waitUntil([&] { return asks(a, "For Alice"); }, kStepMs)) << "Alice's window does not ask her notice";
    pair.shoot(artifacts, "asked");
    for (Client* c : {&a, &b})
        EXPECT_FALSE(asks(*c, "For Carol")) << c->name().toStdString() << "'s window acts on the notice to Carol";
    EXPECT_FALSE(asks(a, "For Bob")) << "Alice's window asks Bob's notice";
    EXPECT_FALSE(asks(b, "For Alice")) << "Bob's window asks Alice's notice";

    // Ignored, each box goes and opens nothing.
    EXPECT_TRUE(b.answerBox(desk, "For Bob", "btnCancel"));
    EXPECT_TRUE(a.answerBox(desk, "For Alice", "btnCancel"));
}

}  // namespace
