/*
 * Loads a small page into real web views and checks what the chat bridge answers. A call goes from
 * the page's script to the widget, whose sigJsCalled signal hands it to ChatBridgeRouter; the
 * answer returns to the page, which stores it by callback id until the test reads the store back
 * as JSON. Meeting stands behind the router: it supplies the state the router asks for and records
 * the requests it makes. Two plain tests need no page, one for choosing a preview picture and one
 * for ChatHub's signals.
 */
#include <ChatBridgeRouter.h>
#include <ChatHub.h>
#include <MacHelper.h>
#include <MiniHttpServer.h>
#include <WebProfile.h>
#include <WebView.h>
#include <ZUVWebWidget.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <future>
#include <limits>
#include <mutex>

using zuv::platform::WebProfile;

namespace {

// Keeps the event loop running while it waits, since page loads, script results and bridge calls
// arrive through it. The condition is tested once more at the end, so something that came true in
// the last slice still counts.
bool waitFor(const std::function<bool()>& done, int ms = 15000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The page keeps every answer by callback id and calls the bridge on request.
const char* kPage = R"(<html><head><script>
    window.answers = {};
    window.callbackEventHandler = function(id, answer) { window.answers[id] = answer; };
    window.call = function(id, method, data) {
        window.webkit.messageHandlers.commonbridge.postMessage({callbackId: id, methodName: method, data: data});
    };
    </script></head><body>chat</body></html>)";

// The muted and unmuted lists are filled from a worker and guarded by the mutex; the other fields
// are plain and meant for the main thread.
struct Meeting {
    bool inMeeting = true;
    bool host = false;
    int carried = 0;
    QStringList muted, unmuted, badges, titles;
    QList<QStringList> previews;
    QList<int> previewIndexes;
    // Mute requests come from a worker; when the gate is set they wait for it, as for a slow server.
    std::mutex mutes;
    // A default-made future is not valid, so requests run straight through unless a test sets a
    // gate before its call.
    std::shared_future<void> gate;
    std::atomic<int> inFlight{0};

    void request(QStringList& list, const QString& json)
    {
        // Counted before the gate, so a request held there shows as 1 in flight while
        // requestsDone() is still 0.
        ++inFlight;
        // The wait is bounded so that a gate nobody opens cannot hold the worker for good. The
        // lock is taken only afterwards; otherwise requestsDone() would block the main thread
        // during the wait.
        if (gate.valid()) gate.wait_for(std::chrono::seconds(20));
        std::lock_guard<std::mutex> hold(mutes);
        list << json;
        --inFlight;
    }
    int requestsDone()
    {
        std::lock_guard<std::mutex> hold(mutes);
        return int(muted.size() + unmuted.size());
    }

    // The functions capture this and read the fields at the time of the call, so a test can change
    // host or inMeeting between two calls. The Meeting must outlive the router; the fixture
    // declares it first, so it is destroyed later.
    ChatRoad road()
    {
        ChatRoad r;
        r.isInMeeting = [this] { return inMeeting; };
        r.isMeHost = [this] { return host; };
        r.muteUserChat = [this](const QString& j) { request(muted, j); };
        r.unmuteUserChat = [this](const QString& j) { request(unmuted, j); };
        r.carriedUnread = [this] { return carried; };
        r.updateUnreadBadge = [this](const QString& t) { badges << t; };
        r.startCapture = [] {};
        r.showImages = [this](const QStringList& urls, int index) {
            previews << urls;
            previewIndexes << index;
        };
        r.setQuestionTitle = [this](const QString& t) { titles << t; };
        r.switchBadgeMonitor = [](bool) {};
        r.log = [](int, const QString&) {};
        return r;
    }
};

struct Fixture : ::testing::Test {
    MiniHttpServer server;
    Meeting meeting;
    ChatBridgeRouter router{meeting.road()};
    ZUVWebWidget chat{nullptr, {}, {}, {}, WebProfile::create("chat-bridge-test")};
    ZUVWebWidget question{nullptr, {}, {}, {}, WebProfile::create("chat-bridge-test")};

    void SetUp() override
    {
        server.pages["/chat"] = kPage;
        for (ZUVWebWidget* w : {&chat, &question}) {
            w->setAllowedOrigins({ZUVWebWidget::originOf(QUrl(server.base()))});
            QObject::connect(w, &ZUVWebWidget::sigJsCalled,
                             [this, w](const QString& m, const QJsonObject& d, const QString& id) {
                                 // The widget goes along with the call because the answer must
                                 // return to the page that asked, and some methods are open to one
                                 // page only.
                                 router.handleBridge(m, d, id, w);
                             });
            w->resize(300, 200);
            w->show();
        }
        router.setPages(&chat, &question);
    }
    bool load(ZUVWebWidget& w, const QString& base)
    {
        bool finished = false;
        // Connected before loadUrl() so that the end of a fast load is not missed, and
        // disconnected afterwards because the lambda refers to a local variable.
        auto c =
            QObject::connect(w.view(), &zuv::platform::WebView::navigationFinished, [&] { finished = true; });
        w.loadUrl(base + "/chat");
        const bool ok = waitFor([&] { return finished; });
        QObject::disconnect(c);
        return ok;
    }
    QJsonObject answers(ZUVWebWidget& w)
    {
        QString text;
        bool got = false;
        // The result comes through a callback, so the event loop runs until it is there. If none
        // comes in time the text stays empty and the returned object has no keys.
        w.view()->evaluateJavaScript("JSON.stringify(window.answers)", [&](const QVariant& v, bool) {
            text = v.toString();
            got = true;
        });
        waitFor([&] { return got; });
        return QJsonDocument::fromJson(text.toUtf8()).object();
    }
    void call(ZUVWebWidget& w, const QString& id, const QString& method, const QJsonObject& data = {})
    {
        // Id and method are quoted as script strings, while compact JSON can stand as an
        // expression as it is. arg() with three values fills the places in one pass, so a "%1"
        // inside the data is not replaced.
        w.view()->evaluateJavaScript(
            QStringLiteral("window.call(%1, %2, %3)")
                .arg(zuv::platform::WebView::jsString(id), zuv::platform::WebView::jsString(method),
                     QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact))));
    }
    // Calls and waits until the page holds an answer for every id.
    QJsonObject roundTrip(ZUVWebWidget& w, const QList<std::tuple<QString, QString, QJsonObject>>& calls,
                          const QStringList& expectAnswered)
    {
        // All calls go out before the first wait, so the answers may come in any order and are
        // matched by id. The page keeps old answers, so a test that calls again on the same page
        // needs new ids.
        for (const auto& [id, method, data] : calls) call(w, id, method, data);
        QJsonObject got;
        waitFor([&] {
            got = answers(w);
            for (const QString& id : expectAnswered)
                if (!got.contains(id)) return false;
            return true;
        });
        return got;
    }
};

bool isError(const QJsonValue& v)
{
    // An absent answer converts to an empty object and gives 0, so a call that was never answered
    // does not pass for an error.
    return v.toObject().value("bridgeError").toInt() == 1;
}

TEST_F(Fixture, ConfigDeviceAndPreviewRoundTrips)
{
    // The installation's id exists before the chat page asks: the page is given that one.
    const QString install = MacHelper::installDeviceId();
    ASSERT_TRUE(load(chat, server.base()));
    // "GETDEVICE" shows that the case of a method name does not matter. Call 3 keeps one of its
    // three pictures. In call 5, index 2 means b.png; with /etc/hostname left out before it, b.png
    // moves to index 1.
    const QJsonObject got = roundTrip(chat,
                                      {{"1", "getConfig", {}},
                                       {"2", "GETDEVICE", {}},
                                       {"3", "imagePreview",
                                        QJsonObject{{"urls", QJsonArray{"file:///etc/passwd", "/etc/hostname",
                                                                        "https://img.example/a.png"}}}},
                                       {"4", "noSuchMethod", {}},
                                       {"5", "imagePreview",
                                        QJsonObject{{"urls", QJsonArray{"/etc/hostname", "https://img.example/a.png",
                                                                        "https://img.example/b.png"}},
                                                    {"index", 2}}}},
                                      {"1", "2", "3", "4", "5"});
    EXPECT_EQ(got["1"].toObject(), ChatBridgeRouter::chatConfig());
    const QJsonObject device = got["2"].toObject();
    EXPECT_EQ(device["platform"].toInt(), 1);
    EXPECT_EQ(device["bridgeVersion"].toString(), "3.0.1");
    EXPECT_EQ(device["deviceId"].toString().toStdString(), install.toStdString()) << "the id the other pages are given";
    EXPECT_FALSE(device["deviceId"].toString().contains(':'));  // no hardware address
    EXPECT_EQ(meeting.previews, (QList<QStringList>{{"https://img.example/a.png"},
                                                    {"https://img.example/a.png", "https://img.example/b.png"}}));
    EXPECT_EQ(meeting.previewIndexes, (QList<int>{0, 1}));  // b.png, the one chosen
    EXPECT_TRUE(isError(got["4"]));
}

// The picture the page chose is the one shown, whatever was left out before it.
TEST(ChatPreview, TheChosenPictureKeepsItsPlace)
{
    const QJsonArray urls{"file:///etc/passwd", "https://img.example/a.png", "/etc/hostname",
                          "https://img.example/b.png"};
    // Each row is the index asked and the index shown among the two pictures kept. Asking for 3
    // gives 1, because one kept picture stands before b.png; 9 is past the end and gives the last,
    // 1; -2 gives the first, 0.
    const std::pair<int, int> rows[] = {{0, 0}, {1, 0}, {3, 1}, {9, 1}, {-2, 0}};
    for (const auto& [asked, shown] : rows) EXPECT_EQ(ChatBridgeRouter::previewIndex(urls, asked), shown) << asked;
    // With no picture kept there is nothing to point at, and the index is 0.
    EXPECT_EQ(ChatBridgeRouter::previewIndex(QJsonArray{"/etc/hostname"}, 0), 0);
}

TEST_F(Fixture, MuteNeedsTheHost)
{
    ASSERT_TRUE(load(chat, server.base()));
    const QJsonObject mute{{"uids", QJsonArray{"u1"}}, {"operation", "addToBlackList"}};
    QJsonObject got = roundTrip(chat, {{"1", "chatMute", mute}}, {"1"});
    EXPECT_TRUE(isError(got["1"]));
    EXPECT_EQ(got["1"].toObject()["message"].toString(), "not host");
    EXPECT_TRUE(meeting.muted.isEmpty());

    meeting.host = true;
    got = roundTrip(chat,
                    {{"2", "chatMute", mute},
                     {"3", "chatMute", QJsonObject{{"operation", "removeFromWhiteList"}}},
                     {"4", "chatMute", QJsonObject{{"operation", "ADDTOBLACKLIST"}}},
                     {"5", "chatMute", QJsonObject{}}},
                    {"2", "3", "4", "5"});
    EXPECT_EQ(got["2"].toObject()["data"].toBool(), true);
    // The answers do not wait for the requests, so all four must have ended before the lists are
    // counted.
    ASSERT_TRUE(waitFor([&] { return meeting.requestsDone() == 4; }));
    // Only the split is checked, two requests on each side; which call went where is left open.
    EXPECT_EQ(meeting.muted.size(), 2);
    EXPECT_EQ(meeting.unmuted.size(), 2);
}

// The server may take until its time-out to answer: the page has its answer, and the window goes on,
// while the request still runs.
TEST_F(Fixture, MuteIsAnsweredWhileItsRequestRuns)
{
    ASSERT_TRUE(load(chat, server.base()));
    meeting.host = true;
    std::promise<void> serverAnswers;
    meeting.gate = serverAnswers.get_future().share();
    const QJsonObject got =
        roundTrip(chat, {{"1", "chatMute", QJsonObject{{"operation", "addToBlackList"}}}}, {"1"});
    EXPECT_EQ(got["1"].toObject()["data"].toBool(), true);
    // Had the answer waited for the request, the gate would have run out after 20 seconds and the
    // count would be back to 0 here.
    EXPECT_TRUE(waitFor([&] { return meeting.inFlight.load() == 1; })) << "answered only once the request ended";
    // Opens the gate; until then the worker is held inside request(), which uses the fixture's
    // Meeting.
    serverAnswers.set_value();
    EXPECT_TRUE(waitFor([&] { return meeting.requestsDone() == 1; }));
    EXPECT_EQ(meeting.muted.size(), 1);
}

TEST_F(Fixture, UnreadBadgeAndQuestionTitle)
{
    ASSERT_TRUE(load(chat, server.base()));
    ASSERT_TRUE(load(question, server.base()));
    meeting.carried = 0;
    roundTrip(chat,
              {{"1", "onMessage", QJsonObject{{"count", 0}}},
               {"2", "onMessage", QJsonObject{{"count", 99}}},
               {"3", "updateUnreadMessagesCount", QJsonObject{{"count", 100}}},
               {"4", "onMessage", QJsonObject{{"count", -3}}},
               {"5", "onMessage", QJsonObject{}}},
              {"1", "2", "3", "4", "5"});
    // Five calls give four badges: 0 and -3 clear the badge, 99 is shown as it is, 100 becomes
    // "99+", and the call without a count changes nothing.
    EXPECT_EQ(meeting.badges, (QStringList{"", "99", "99+", ""}));
    // Both the carried count and the page's count are at the int limit. Added as plain ints they
    // could wrap round to -2, which would clear the badge instead of showing "99+".
    meeting.carried = std::numeric_limits<int>::max();
    roundTrip(chat, {{"9", "onMessage", QJsonObject{{"count", std::numeric_limits<int>::max()}}}}, {"9"});
    EXPECT_EQ(meeting.badges.last(), "99+");

    const QJsonObject fromChat =
        roundTrip(chat, {{"6", "onSomethingChanged", QJsonObject{{"title", "Q"}}}}, {"6"});
    // The title may be set by the question page only, so the same method called from the chat page
    // is an error. Call 8 fails for another reason, as it has no title.
    EXPECT_TRUE(isError(fromChat["6"]));
    const QJsonObject fromQuestion =
        roundTrip(question,
                  {{"7", "onSomethingChanged", QJsonObject{{"title", "Questions (2)"}}},
                   {"8", "onSomethingChanged", {}}},
                  {"7", "8"});
    EXPECT_EQ(fromQuestion["7"].toObject()["data"].toBool(), true);
    EXPECT_TRUE(isError(fromQuestion["8"]));
    EXPECT_EQ(meeting.titles, QStringList{"Questions (2)"});
}

TEST_F(Fixture, OutsideAMeetingEveryCallGetsAnError)
{
    ASSERT_TRUE(load(chat, server.base()));
    meeting.inMeeting = false;
    const QJsonObject got = roundTrip(chat, {{"1", "getConfig", {}}}, {"1"});
    EXPECT_TRUE(isError(got["1"]));
}

// "localhost" on the same port is another origin: the same page gets errors only.
TEST_F(Fixture, PageOffTheAllowListGetsErrorsOnly)
{
    ASSERT_TRUE(load(chat, server.base("localhost")));
    // The spy shows where the calls are stopped: the widget answers with the errors itself and
    // sigJsCalled is not emitted, so the router never sees them.
    QSignalSpy calls(&chat, &ZUVWebWidget::sigJsCalled);
    // With the host flag set, the mute call cannot fail merely for want of the host's rights.
    meeting.host = true;
    const QJsonObject got = roundTrip(
        chat,
        {{"1", "getConfig", {}}, {"2", "getDevice", {}}, {"3", "chatMute", QJsonObject{{"operation", "x"}}}},
        {"1", "2", "3"});
    for (const char* id : {"1", "2", "3"}) EXPECT_TRUE(isError(got[id])) << id;
    EXPECT_EQ(calls.count(), 0);
    EXPECT_TRUE(meeting.unmuted.isEmpty());
}

TEST(ChatHub, BadgeAndReadiness)
{
    ChatHub hub;
    EXPECT_TRUE(hub.unreadBadge.isEmpty());
    EXPECT_FALSE(hub.chatReady);
    QSignalSpy badge(&hub, &ChatHub::sigRefreshUnreadBadge);
    QSignalSpy ready(&hub, &ChatHub::sigChatroomReady);
    hub.updateUnreadBadge("3");
    hub.updateUnreadBadge("3");
    hub.notifyChatReady();
    hub.notifyChatReady();
    // Setting the same badge or readiness again still emits, so a listener must cope with repeated
    // signals.
    EXPECT_EQ(badge.count(), 2);
    EXPECT_EQ(ready.count(), 2);
    EXPECT_TRUE(hub.chatReady);
}

}  // namespace

int main(int argc, char** argv)
{
    // Comes before QApplication, because environment variables that Qt reads while starting have
    // no effect when set later.
    WebProfile::prepareEnvironment();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("zuv-test");
    QCoreApplication::setApplicationName("chat-bridge-test");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
