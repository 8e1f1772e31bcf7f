// The meeting window's chat and question pages on real web widgets: what their own router does not
// answer is served by the shared dispatcher, so the pages get the meeting's answers, not errors.
#include "MiniHttpServer.h"

#include <BridgeRoad.h>
#include <ChatBridgeRouter.h>
#include <WebProfile.h>
#include <WebView.h>
#include <ZUVWebWidget.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>

namespace {

// Spins the event loop rather than sleeping, since page loads and script results arrive as events.
// On success `done` is called at least twice, once to end the loop and once for the result, so it
// must bear repeating.
bool waitFor(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// What a chat page asks first: its token, the language, the local participant.
const char* kChatPage = R"(<html><head><script>
    window.answers = {};
    window.callbackEventHandler = function (id, a) { answers[id] = a; };
    function call(id, method) {
        window.webkit.messageHandlers.commonbridge.postMessage({callbackId: id, methodName: method, data: {}});
    }
    call('token', 'getToken'); call('lang', 'getLanguageType'); call('me', 'getParticipant');
    </script></head><body>chat</body></html>)";

// Turns the asynchronous script call into a plain return value: the callback fills the locals, and
// waiting on `got` keeps them alive until it has run. Text that is not a JSON object gives an
// empty object, which the caller takes as "not answered yet".
QJsonObject answersOf(ZUVWebWidget& page)
{
    QJsonObject out;
    bool got = false;
    page.view()->evaluateJavaScript("JSON.stringify(answers)", [&](const QVariant& v, bool) {
        out = QJsonDocument::fromJson(v.toString().toUtf8()).object();
        got = true;
    });
    waitFor([&] { return got; });
    return out;
}

}  // namespace

TEST(ChatPages, ServedByTheDispatcherBehindTheirRouter)
{
    MiniHttpServer server;
    server.pages["/chat"] = kChatPage;
    server.pages["/qa"] = kChatPage;
    BridgeRoad road;
    road.meetingToken = [] { return QStringLiteral("T0k"); };
    road.language = [] { return QStringLiteral("zh-CN"); };
    road.selfUserId = [] { return QStringLiteral("nobody"); };
    // Nobody is found, not even the local user's own id, so `getParticipant` has to take its error
    // path while the other two calls succeed.
    road.participantById = [](const QString&) { return nullptr; };
    road.log = [](int, const QString&) {};
    setBridgeRoad(road);

    ChatRoad chatRoad;
    chatRoad.isInMeeting = [] { return true; };
    chatRoad.isMeHost = [] { return false; };
    chatRoad.muteUserChat = chatRoad.unmuteUserChat = chatRoad.setQuestionTitle = chatRoad.updateUnreadBadge =
        [](const QString&) {};
    chatRoad.carriedUnread = [] { return 0; };
    chatRoad.startCapture = [] {};
    chatRoad.showImages = [](const QStringList&, int) {};
    chatRoad.switchBadgeMonitor = [](bool) {};
    chatRoad.log = [](int, const QString&) {};
    ChatBridgeRouter router(chatRoad);
    ZUVWebWidget chat, question;
    router.setPages(&chat, &question);
    for (auto [page, path] : {std::pair{&chat, "/chat"}, std::pair{&question, "/qa"}}) {
        // The origin and the signal handler are set before `loadUrl`, because the page sends its
        // three calls from a script in its head, as soon as it loads.
        page->setAllowedOrigins({ZUVWebWidget::originOf(QUrl(server.base()))});
        QObject::connect(page, &ZUVWebWidget::sigJsCalled,
                         [&router, page](const QString& m, const QJsonObject& d, const QString& id) {
                             // The page goes along with each call so that the answer returns to
                             // the widget that asked; both pages share the one router and use the
                             // same callback ids.
                             router.handleBridge(m, d, id, page);
                         });
        page->loadUrl(server.base() + path);
    }
    for (ZUVWebWidget* page : {&chat, &question}) {
        QJsonObject got;
        // Polls until all three answers are in. The assignment inside the predicate leaves the
        // last fetched set in `got` for the checks below.
        ASSERT_TRUE(waitFor([&] { return (got = answersOf(*page)).size() == 3; }));
        EXPECT_EQ(got.value("token"), QJsonObject({{"token", "T0k"}}));
        EXPECT_EQ(got.value("lang"), QJsonObject({{"data", "zh-CN"}}));
        EXPECT_EQ(got.value("me"), QJsonObject({{"bridgeError", 1}, {"message", ""}})) << "no such participant";
    }
    // The road is shared by the whole process, so an empty one is put back.
    setBridgeRoad(BridgeRoad{});
}

int main(int argc, char** argv)
{
    zuv::platform::WebProfile::prepareEnvironment();
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
