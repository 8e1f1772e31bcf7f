// The in-meeting dispatcher with a real web widget page as the caller and fakes of the meeting and
// the tool panel: the query and action tables, page requests against a local HTTP server, pages
// opened by pages, and the closing rules.
#include "MiniHttpServer.h"

#include <BridgeRoad.h>
#include <CustomNotification.h>
#include <dialogs/CustomMessageDialog.h>
#include <LayoutJson.h>
#include <MacHelper.h>
#include <ParticipantJson.h>
#include <ToolPanelHub.h>
#include <WebBridge.h>
#include <WebProfile.h>
#include <WebView.h>
#include <ZUVWebWidget.h>
#include <participants/Participant.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QPushButton>
#include <QTcpSocket>
#include <QHideEvent>
#include <QTimer>

#include <memory>

namespace {

// Spins the event loop until done() holds or ms run out. The page, the sockets and the answers all
// need this thread's events, so a sleep in its place would stop what it waits for. done() may
// itself pump events, as answers() does, so calls can nest.
bool waitFor(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asks once more instead of reporting the clock, so a condition that came true in the last
    // slice still counts as success. done() therefore has to bear being called again after it has
    // held.
    return done();
}

// Answers by path: /ok 200 JSON, /html 404 HTML, /err 500 JSON error, /slow never; keeps heads.
class ApiServer : public QTcpServer {
public:
    ApiServer()
    {
        // Port 0 lets the system pick a free port, and base() reads it back, so parallel runs do
        // not clash.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                // The socket is also the context object, so the connection goes away together with
                // the socket.
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // A request can arrive in several pieces. They are joined per socket, and
                    // nothing is answered before the blank line that ends the head has come.
                    data[s] += s->readAll();
                    if (!data[s].contains("\r\n\r\n")) return;
                    heads << data[s];
                    // The second word of the request line is the path: "POST /ok HTTP/1.1" gives
                    // "/ok".
                    const QByteArray path = data[s].split(' ').value(1);
                    QByteArray status = "200 OK", type = "application/json", body = "{\"a\":[1,2]}";
                    if (path == "/html") status = "404 Not Found", type = "text/html", body = "<h1>none</h1>";
                    if (path == "/err") status = "500 Internal Server Error", body = "{\"code\":7,\"detail\":\"x\"}";
                    // The head is already in heads by now, but the connection stays open without a
                    // reply, so only the caller's own time-out can end the request.
                    if (path == "/slow") return;
                    // The length is taken from the body in use, for example 13 for the HTML one,
                    // so bodies can be edited without touching the header.
                    s->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // Closes only after the pending bytes are written, so the reply is not cut
                    // short.
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    // Heads in order of arrival. Tests read last() for the newest request and compare sizes to
    // prove that a request was not sent.
    QList<QByteArray> heads;

private:
    // Accepted sockets are children of the server and stay until it is destroyed, so a pointer
    // stands for one connection throughout.
    QHash<QTcpSocket*, QByteArray> data;
};

// Builds a participant whose other texts follow from the id: "a" gets "m-a" and "N-a". The local
// user is off stage and everyone else on it.
std::unique_ptr<Participant> person(const wchar_t* id, bool host, bool me, int reward = 0)
{
    auto p = std::make_unique<Participant>(id, std::wstring(L"m-") + id, std::wstring(L"N-") + id, L"");
    p->setHost(host);
    p->setReward(reward);
    p->setAuthorized(true);
    p->setOnStage(!me);
    // Each record also carries the local user's id. For the local user it is the record's own id,
    // for others "me", which is how a record can be told to be someone else's.
    p->setMyselfUid(me ? id : L"me");
    return p;
}

// Window and plugin in one object: whoever finds the window and asks for its plugin gets the same
// fake back, so raised and received can be checked in one place.
struct FakeWindow : ToolWidget, IToolPlugin {
    QWidget centre;
    QList<QJsonObject> received;
    bool raised = false;
    // The interface's const getters hand out plain pointers, hence the casts here and in
    // toolPlugin().
    QWidget* centerWidget() const override { return const_cast<QWidget*>(&centre); }
    IToolPlugin* toolPlugin() const override { return const_cast<FakeWindow*>(this); }
    void raise() override { raised = true; }
    bool init() override { return true; }
    void unInit() override {}
    void stop() override {}
    QWidget* start(const QString*) override { return nullptr; }
    QWidget* createWidget(QSize, bool) override { return nullptr; }
    QJsonObject data(QWidget*) override { return {}; }
    void closeWidget(QWidget*) override {}
    void setLocale(const QLocale&) override {}
    void recvData(QWidget*, const QJsonObject& d) override { received << d; }
};

// Keeps the windows it was asked to open by id, so a later find() sees them just as the dispatcher
// would with a real panel.
struct FakePanel : ToolPanelHub {
    std::map<QString, std::unique_ptr<FakeWindow>> windows;
    QList<QJsonObject> opened;
    QStringList removed;
    // Number of windows after which openToolWidget() ignores requests. A test lowers it to reach
    // that case.
    int limit = 10;
    ToolWidget* find(const QString& id, const QString& plugin) const override
    {
        // Only the "h5" plugin has windows here. A lookup under another plugin name gives null
        // even when the id is known.
        auto it = windows.find(id);
        return plugin == "h5" && it != windows.end() ? it->second.get() : nullptr;
    }
    QWidget* getCloudDiskWidget() override { return nullptr; }
    void openToolWidget(const QString& toolId, const QString* start, bool) override
    {
        // A refusal is silent because the method returns nothing; the caller can notice it only by
        // finding no window under the id afterwards.
        if (toolId != "h5" || !start || int(windows.size()) >= limit) return;
        const QJsonObject o = QJsonDocument::fromJson(start->toUtf8()).object();
        opened << o;
        // The window is stored under the "id" of the start data. Opening an id again would destroy
        // the earlier fake, so tests that hold a window must reach it through the refresh path.
        windows[o.value("id").toString()] = std::make_unique<FakeWindow>();
    }
    void removeToolWidget(const QString& id, bool send, bool existingOnly, const QString&) override
    {
        // Records a removal only when both flags are set, so an entry in removed also proves which
        // flags the dispatcher passed.
        if (send && existingOnly) removed << id;
    }
};

// Every test gets a fresh page, panel and set of fake meeting functions. The dispatcher reaches
// them through global hooks, which the constructor sets and the destructor clears. Tests steer the
// fakes by changing the members below, since the functions read them at each call.
struct Dispatcher : ::testing::Test {
    MiniHttpServer pages;
    ZUVWebWidget web;
    FakePanel panel;
    // The local user is an ordinary member, and "a" is the host with 3 rewards. Those 3 are the
    // base for the reward totals expected later, such as 3 + 2 = 5.
    std::unique_ptr<Participant> me = person(L"me", false, true), a = person(L"a", true, false, 3);
    // What isMeHost answers. It is separate from the record in me, which is not a host, so rights
    // and displayed role can be tested apart.
    bool host = true;
    bool chatMuted = false;
    int roomMode = 1;
    QString authInfo;
    QStringList conference;  // what the meeting was asked to do
    QList<std::pair<QString, QString>> posted;
    QStringList toasts;
    // Passed to the showModal callback; 1 stands for confirmed and 0 for not.
    int modalAnswer = 0;
    QList<QList<std::tuple<QString, QString, int>>> events;
    QList<QUrl> opened;
    // Guarded pointers, so a window that has been deleted reads as null instead of dangling.
    QList<QPointer<QWidget>> windowsMade;

    Dispatcher()
    {
        // The page pushes each answer it receives as [id, answer] onto calls. The array is the
        // record that answers() reads, and its order is the order of delivery.
        pages.pages["/"] = R"(<html><head><script>window.calls = [];
            window.callbackEventHandler = function (id, a) { calls.push([id, a]); };
            </script></head><body></body></html>)";
        web.setAllowedOrigins({ZUVWebWidget::originOf(QUrl(pages.base()))});
        // These two identify the page to the dispatcher. The expected "w1" and "h5" in page state,
        // wrapped messages and removals come from here.
        web.setWebCtrlId("w1");
        web.setWebCtrlComponent("h5");
        ToolPanelHub::setInstance(&panel);
        ZUVWebWidget::setSystemOpener([this](const QUrl& u) { opened << u; });
        BridgeRoad r;
        r.meetingToken = [] { return QStringLiteral("T0k"); };
        r.ucKey = [] { return QStringLiteral("uc"); };
        r.authorizationInfo = [this] { return authInfo; };
        r.moxAppId = [] { return QStringLiteral("app"); };
        r.selfUserId = [] { return QStringLiteral("me"); };
        r.environment = [] { return QStringLiteral("test"); };
        r.language = [] { return QStringLiteral("en-US"); };
        r.tenantId = [] { return QStringLiteral("t1"); };
        r.meeting = [] {
            return std::optional<BridgeMeeting>(
                BridgeMeeting{"creator", "c1", "r1", "rtc1", QJsonObject{{"meetingUrl", "https://m.test"}}});
        };
        r.roomMode = [this] { return roomMode; };
        r.productType = [] { return 4; };
        r.serverTimeMs = [] { return qint64(1700000000123); };
        // Knows just the two ids. Any other, like "nobody", gives null and drives the
        // unknown-participant cases.
        r.participantById = [this](const QString& id) -> ZUVSDK::IParticipantInfo* {
            return id == "me" ? me.get() : id == "a" ? a.get() : nullptr;
        };
        r.myself = [this] { return me.get(); };
        // "a" is listed before the local user on purpose: a test expects the local user first, so
        // that order has to come from the dispatcher and not from this list.
        r.participants = [this] {
            return std::optional<std::vector<ZUVSDK::IParticipantInfo*>>({a.get(), me.get()});
        };
        r.isMeHost = [this] { return host; };
        r.chatMuted = [this] { return chatMuted; };
        r.postH5Message = [this](const QString& to, const QString& text) { posted << std::pair{to, text}; };
        r.changeNickName = [this](const QString& id, const QString& n) { conference << "name " + id + " " + n; };
        r.authorize = [this](const QString& id, bool on) { conference << QString("authorize %1 %2").arg(id).arg(on); };
        r.downstage = [this](const QString& id, bool on) { conference << QString("stage %1 %2").arg(id).arg(on); };
        r.reward = [this](const QString& id, int total) { conference << QString("reward %1 %2").arg(id).arg(total); };
        r.log = [](int, const QString&) {};
        r.inBreakoutRoom = [] { return false; };
        // Has a value although inBreakoutRoom says false, so a test can tell whether the room
        // check comes before the id is used.
        r.breakoutId = [] { return 9; };
        // Answers before the call returns. The test of the real question replaces this function,
        // because there the answer comes later.
        r.showModal = [this](const QString&, const QString&, const QString&, const QString&,
                             std::function<void(int)> answered) { answered(modalAnswer); };
        r.toast = [this](const QString& t) { toasts << t; };
        r.addEvent = [this](const QString&, const auto& p) { events << p; };
        // The dialog becomes the parent of the page and thus its owner, so deleting the window
        // deletes the page too.
        r.newWebWindow = [this](ZUVWebWidget* content, const QString& title) -> QWidget* {
            auto* d = new QDialog;
            content->setParent(d);
            d->setWindowTitle(title);
            windowsMade << d;
            return d;
        };
        r.clipboardText = [] { return QStringLiteral("clip"); };
        setBridgeRoad(r);
        web.show();
        // The spy has to exist before the load starts, or a quick finish would be missed and the
        // wait would run to its limit.
        QSignalSpy finished(&web, &ZUVWebWidget::sigLoadFinished);
        web.loadUrl(pages.base() + "/");
        // The page's callback function must be in place before the first call, or that call's
        // answer would not be recorded.
        waitFor([&] { return finished.count() > 0; });
    }
    // Runs before the members are destroyed. Windows close first, while the meeting functions
    // still work; then the global hooks are cleared, since they point at panel or capture this and
    // would outlive both.
    ~Dispatcher() override
    {
        closeAllWebWindow();
        ToolPanelHub::setInstance(nullptr);
        ZUVWebWidget::setSystemOpener({});
        setBridgeRoad(BridgeRoad{});
    }

    // Reads the whole list of answers the page has received so far. The script's result arrives
    // through a callback, so the method pumps events until it is there. Each use also gives
    // pending answers time to come in.
    QJsonArray answers()
    {
        QJsonArray out;
        bool got = false;
        // The list travels as JSON text, so nested objects, nulls and numbers come back through
        // the same parser the expectations use.
        web.view()->evaluateJavaScript("JSON.stringify(calls)", [&](const QVariant& v, bool) {
            out = QJsonDocument::fromJson(v.toString().toUtf8()).array();
            got = true;
        });
        waitFor([&] { return got; });
        return out;
    }
    // Runs one call and returns its result and the one answer the page got (null when none).
    std::pair<bool, QJsonValue> call(const QString& method, const QJsonObject& data = {})
    {
        const int before = answers().size();
        // The id follows the number of answers so far: after four answers the next call is "cb4".
        // This makes a late answer to an earlier call show up as a wrong id below.
        const QString id = QStringLiteral("cb%1").arg(before);
        const bool result = handleCommonBridge(method, data, id, &web);
        QJsonArray all;
        // A shorter limit than the usual one, because "no answer" is a legitimate outcome here and
        // ends as null instead of holding the run for twenty seconds.
        waitFor([&] { return (all = answers()).size() > before; }, 3000);
        if (all.size() <= before) return {result, QJsonValue()};
        // More than one new answer means the dispatcher answered the same call twice.
        EXPECT_EQ(all.size(), before + 1) << method.toStdString() << ": one answer";
        EXPECT_EQ(all[before].toArray()[0].toString(), id);
        return {result, all[before].toArray()[1]};
    }
};

// The general refusal, with an empty message. Refusals that name a reason, like the one for muted
// chat, differ from it in the message.
const QJsonObject kError{{"bridgeError", 1}, {"message", ""}};

}  // namespace

// Return value and answer are compared separately because they do not go together: clearHistory
// returns true and still answers with the error form, while noticeConferences returns false with
// the same form.
TEST_F(Dispatcher, QueryMethods)
{
    authInfo = "{\"scope\":\"all\"}";
    struct Case {
        const char* method;
        QJsonObject data;
        bool result;
        QJsonValue answer;
    };
    // canIUse is not a plain test of whether a name gets handled. It denies getDomainList, which
    // is answered further down, and it denies GetToken, although GETTOKEN is run whatever its
    // case. The server time goes out as text under two keys.
    const Case cases[] = {
        {"log", {{"x", 1}}, true, QJsonObject{{"data", true}}},
        {"canIUse", {{"handlerName", "ready"}}, true, QJsonObject{{"data", true}}},
        {"canIUse", {{"handlerName", "getDomainList"}}, true, QJsonObject{{"data", false}}},
        {"canIUse", {{"handlerName", "GetToken"}}, true, QJsonObject{{"data", false}}},
        {"GETTOKEN", {}, true, QJsonObject{{"token", "T0k"}}},
        {"getUCKey", {}, true, QJsonObject{{"data", "uc"}}},
        {"noticeConferences", {}, false, kError},
        {"getParticipants", {{"ids", QJsonArray{"nobody"}}}, true, kError},
        {"getLanguageType", {}, true, QJsonObject{{"data", "en-US"}}},
        {"getServerTime", {}, true, QJsonObject{{"data", "1700000000123"}, {"time", "1700000000123"}}},
        {"getLocalStorage", {{"key", "never-stored-key"}}, true, QJsonObject()},
        {"getDomainList", {}, true, QJsonObject{{"service", QJsonObject{{"meetingUrl", "https://m.test"}}}}},
        {"getConference", {}, true,
         QJsonObject{{"tenantId", "t1"}, {"conferenceId", "c1"}, {"roomId", "r1"}, {"confId", "rtc1"},
                     {"service", QJsonObject{{"meetingUrl", "https://m.test"}}}}},
        {"getAuthorizationInfo", {}, true, QJsonObject{{"scope", "all"}}},
        {"getClipboardData", {}, true, QJsonObject{{"data", "clip"}}},
        {"clearHistory", {}, true, kError},
        {"playResources", {{"type", "audio"}}, true, QJsonObject{{"data", true}}},
        {"getPageState", {}, true,
         QJsonObject{{"id", "w1"}, {"component", "h5"}, {"title", ""}, {"data", ""}, {"layout", ""},
                     {"visible", true}, {"type", "window"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        const auto [result, answer] = call(c.method, c.data);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(answer, c.answer);
    }
    // Without text to parse, the same method now returns false and answers with the error form.
    authInfo.clear();
    EXPECT_EQ(call("getAuthorizationInfo"), std::pair(false, QJsonValue(kError)));
}

// Nobody waits on an empty id, and only a live web page can hear: the handler still runs and reports.
TEST_F(Dispatcher, AnswersGoOnlyUnderAnIdToALiveWebPage)
{
    // Taken once for the whole test. The calls below must leave the count alone until the closing
    // "log" call adds exactly one.
    const int before = answers().size();
    EXPECT_TRUE(handleCommonBridge("getToken", {}, QString(), &web));
    EXPECT_TRUE(handleCommonBridge("clearHistory", {}, QString(), &web)) << "its error form neither";
    EXPECT_FALSE(handleCommonBridge("noticeConferences", {}, QString(), &web));
    // An ordinary widget has no page to answer to. The handler still runs and returns true.
    QWidget plain;
    EXPECT_TRUE(handleCommonBridge("getToken", {}, "plain", &plain));
    // The guarded pointer turns null on delete, so the next call covers an answer that is ready
    // only after its page has gone.
    QPointer<QWidget> gone(new ZUVWebWidget);
    delete gone.data();
    sendBridgeError("gone", gone, "late");
    // The page's answers keep their order: one asked for now comes right after what went before.
    EXPECT_EQ(call("log").second, QJsonObject({{"data", true}}));
    EXPECT_EQ(answers().size(), before + 1);
}

// Also pins types that pages depend on: "authorized" is a number while "onStage" is a boolean, and
// the participant list is a bare array with no object around it.
TEST_F(Dispatcher, ParticipantsStorageMeetingAndDevice)
{
    const auto [ok, list] = call("getParticipants");
    ASSERT_TRUE(ok);
    ASSERT_TRUE(list.isArray()) << "a bare array";
    ASSERT_EQ(list.toArray().size(), 2);
    EXPECT_EQ(list.toArray()[0].toObject().value("id").toString(), "me") << "the local user first";
    const QJsonObject other = list.toArray()[1].toObject();
    EXPECT_EQ(other.value("role"), "teacher");
    EXPECT_EQ(other.value("authorized"), 1);
    EXPECT_EQ(other.value("onStage"), true);
    EXPECT_EQ(other.value("ext"), QJsonObject({{"tag", ""}}));
    // Unknown ids are skipped and repeated ones are not merged: "a", "nobody", "a" gives two
    // entries.
    EXPECT_EQ(call("getParticipants", {{"ids", QJsonArray{"a", "nobody", "a"}}}).second.toArray().size(), 2);
    // With no id in the data the answer is about the local user, a student here, whereas "a" would
    // read teacher.
    EXPECT_EQ(call("getParticipant").second.toObject().value("role"), "student");

    // The answer echoes the call's data, less the page's own callback name.
    EXPECT_EQ(call("setLocalStorage", {{"key", "k"}, {"data", 5}, {"callbackMethodName", "mine"}}).second,
              QJsonObject({{"key", "k"}, {"data", 5}}));
    // The callback name was left out of the stored record as well, not just out of the echo.
    EXPECT_EQ(call("getLocalStorage", {{"key", "k"}}).second, QJsonObject({{"key", "k"}, {"data", 5}}));

    // The mode changes between calls on the same page, so it has to be read at each call and not
    // kept. The host's label follows it, "teacher" in mode 2 and "host" in mode 1, while the
    // creator's role stays "teacher".
    for (int mode : {2, 1}) {
        roomMode = mode;
        const QJsonObject m = call("getMeeting").second.toObject();
        EXPECT_EQ(m.value("roleTag").toObject().value("teacher"), mode == 2 ? "teacher" : "host");
        EXPECT_EQ(m.value("creator"), QJsonObject({{"uid", "creator"}, {"role", "teacher"}}));
        EXPECT_EQ(m.value("product_type"), 4);
    }

    const QJsonObject device = call("getDevice").second.toObject();
    EXPECT_EQ(device.value("platform"), 1);
    EXPECT_EQ(device.value("bridgeVersion"), "3.0.1");
    // A hardware address is usually written with colons, so their absence is the check.
    EXPECT_FALSE(device.value("deviceId").toString().contains(':')) << "no hardware address";
    EXPECT_EQ(device.value("deviceId"), MacHelper::installDeviceId()) << "the id the other pages are given";
    EXPECT_EQ(call("getDevice").second.toObject().value("deviceId"), device.value("deviceId")) << "kept";
}

// postMessage wraps the page's data with the sender's id and component and goes to "others" by
// default. postCustomMessage passes the page's object on as it is.
TEST_F(Dispatcher, MessagesAndParticipantChanges)
{
    EXPECT_EQ(call("postMessage", {{"data", QJsonArray{1}}}).second, QJsonObject({{"data", true}}));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].first, "others");
    EXPECT_EQ(QJsonDocument::fromJson(posted[0].second.toUtf8()).object(),
              QJsonObject({{"action", "freeLayout"},
                           {"data", QJsonObject{{"id", "w1"}, {"component", "h5"}, {"data", QJsonArray{1}}}},
                           {"to", "others"}}));
    // Second message of this test, hence index 1 below; posted is not cleared in between.
    call("postCustomMessage", {{"action", "vote"}, {"to", "a"}});
    EXPECT_EQ(QJsonDocument::fromJson(posted[1].second.toUtf8()).object(),
              QJsonObject({{"action", "vote"}, {"to", "a"}}));

    struct Case {
        QJsonObject data;
        bool result;
        QStringList done;
    };
    // Only the number 1 authorizes: a boolean true is passed on as 0. Rewards are increments on
    // the 3 that "a" holds, so 2 asks for 5. A rename goes out even for an unknown id, but the
    // steps that need the participant's record do not, and the call fails. The overflow row would
    // be 3 + 2147483647, past the largest int; it is refused before any step, so "onStage" is not
    // applied either.
    const Case cases[] = {
        {{{"id", "a"}, {"authorized", true}}, true, {"authorize a 0"}},
        {{{"id", "a"}, {"authorized", 1}, {"onStage", 0}}, true, {"authorize a 1", "stage a 0"}},
        {{{"id", "a"}, {"reward", 2}}, true, {"reward a 5"}},
        {{{"id", "a"}, {"name", "B"}, {"reward", 1}, {"onStage", 1}}, true, {"name a B", "reward a 4", "stage a 1"}},
        {{{"id", "nobody"}, {"name", "X"}, {"reward", 1}, {"onStage", 1}}, false, {"name nobody X"}},
        // An increment that would carry the total past the int range is refused, never wrapped.
        {{{"id", "a"}, {"reward", 2147483647}, {"onStage", 1}}, false, {}},
        {{{"name", "X"}}, false, {}},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so the list holds just this row's requests in the order they were
        // made.
        conference.clear();
        const auto [result, answer] = call("updateParticipant", c.data);
        EXPECT_EQ(result, c.result) << QJsonDocument(c.data).toJson().constData();
        EXPECT_EQ(conference, c.done);
        EXPECT_EQ(answer, c.result ? QJsonValue(QJsonObject{{"data", true}}) : QJsonValue(kError));
    }
    // Turns the local user's right off without touching the participant records.
    host = false;
    conference.clear();
    EXPECT_EQ(call("updateParticipant", {{"id", "a"}, {"name", "Z"}}), std::pair(false, QJsonValue(kError)));
    EXPECT_TRUE(conference.isEmpty()) << "only the host changes participants";
}

// A chat message of a muted user is refused where it is sent, with an error the page can show; other
// custom messages still go.
TEST_F(Dispatcher, AMutedUserSendsNoChat)
{
    const QJsonObject chat{{"action", "chat"}, {"to", "others"}, {"data", QJsonObject{{"id", "chat_id"}}}};
    const QJsonObject vote{{"action", "vote"}, {"to", "others"}};
    // Another action, for the chat pages all the same.
    const QJsonObject disguised{{"action", "note"}, {"to", "others"}, {"data", QJsonObject{{"id", "Chat_Id"}}}};
    // A page message for the chat tool's id reaches the chat pages as chat too.
    const QJsonObject toChat{{"id", "CHAT_ID"}, {"component", "chat"}, {"data", QJsonObject{{"text", "hi"}}}};
    // Same data as the chat message above but for another tool's id, so it must pass while muted.
    // This shows that the recipient id decides, not the text.
    const QJsonObject toTool{{"id", "vote_id"}, {"data", QJsonObject{{"text", "hi"}}}};
    // Each kind of chat message is tried muted; the plain chat and the page message are also tried
    // unmuted, to prove that muting is what stops them. The ids are written in different cases, so
    // the comparison has to ignore case.
    const struct {
        const char* method;
        QJsonObject message;
        bool muted;
        bool posted;
    } cases[] = {{"postCustomMessage", chat, true, false}, {"postCustomMessage", chat, false, true},
                 {"postCustomMessage", vote, true, true},  {"postCustomMessage", disguised, true, false},
                 {"postMessage", toChat, true, false},     {"postMessage", toChat, false, true},
                 {"postMessage", toTool, true, true}};
    for (const auto& c : cases) {
        posted.clear();
        chatMuted = c.muted;
        const auto [result, answer] = call(c.method, c.message);
        EXPECT_EQ(posted.size(), c.posted ? 1 : 0)
            << c.method << " " << QJsonDocument(c.message).toJson(QJsonDocument::Compact).toStdString() << c.muted;
        // The refusal carries its reason in the message, unlike the general error form, so the
        // page can tell the user why.
        EXPECT_EQ(answer, c.posted ? QJsonValue(QJsonObject{{"data", true}})
                                   : QJsonValue(QJsonObject{{"bridgeError", 1}, {"message", "chat muted"}}));
    }
}

TEST_F(Dispatcher, DialogsToastsAndAnalytics)
{
    // An empty toast is answered as done, yet nothing is shown.
    EXPECT_EQ(call("toast", {}).second, QJsonObject({{"data", true}}));
    EXPECT_TRUE(toasts.isEmpty());
    call("toast", {{"message", "Saved"}});
    EXPECT_EQ(toasts, QStringList{"Saved"});
    for (int answer : {1, 0}) {
        modalAnswer = answer;
        EXPECT_EQ(call("showModal", {{"title", "t"}}).second, QJsonObject({{"data", answer == 1}}));
    }
    EXPECT_EQ(call("collectData", {{"eventId", "e"}, {"data", QJsonObject{{"a", true}, {"b", "x"}, {"c", 2}}}}).second,
              QJsonObject({{"data", true}}));
    ASSERT_EQ(events.size(), 1);
    // Every value is recorded as text with a type number: a boolean true as "1" with 2, a string
    // with 0, a number with 1. The entries come in key order.
    EXPECT_EQ(events[0], (QList<std::tuple<QString, QString, int>>{{"a", "1", 2}, {"b", "x", 0}, {"c", "2", 1}}));
    // Without an event id the answer is the error form, although the call still counts as handled.
    EXPECT_EQ(call("collectData", {{"data", QJsonObject{}}}), std::pair(true, QJsonValue(kError)));
}

TEST_F(Dispatcher, AnalyticsNumbersKeepTheTextThePageWrote)
{
    // Default number formatting keeps six significant digits: the first value would become
    // 1.70358e+12 and the second 12.3457. Each row fails under such a shortcut or under one that
    // prints the exact binary value.
    const std::pair<const char*, const char*> cases[] = {
        {"1703577600000", "1703577600000"},          // a time stamp in ms
        {"12.3456789", "12.3456789"},                // more digits than six
        {"0.1", "0.1"},                              // not its binary value
        {"-7", "-7"},
        {"-1703577600000.5", "-1703577600000.5"},
    };
    for (const auto& [written, recorded] : cases) {
        events.clear();
        // The number is put in as JSON text and parsed, the way a page's data arrives, so the
        // digits in the table really are the digits written.
        const QJsonObject data =
            QJsonDocument::fromJson(QByteArray(R"({"eventId": "e", "data": {"n": )") + written + "}}").object();
        // A slip in the assembled JSON would give an empty object; this stops the row before it
        // fails for a misleading reason.
        ASSERT_FALSE(data.isEmpty()) << written;
        call("collectData", data);
        ASSERT_EQ(events.size(), 1) << written;
        ASSERT_EQ(events[0].size(), 1) << written;
        const auto& [key, text, type] = events[0][0];
        EXPECT_EQ(key, "n");
        EXPECT_EQ(text.toStdString(), recorded);
        EXPECT_EQ(type, 1) << written;
    }
}

// Every outcome reaches the page as a status code and a text body. The status is the server's when
// it replied, 0 when the request was not sent, and 400 when it timed out.
TEST_F(Dispatcher, PageRequestsAnswerOnceAndCarryTheTokenOnlyWhereItMayGo)
{
    ApiServer api;
    // Sends one request and returns the newest answer. All its calls share the id "r", so it works
    // only while one request is open at a time.
    auto request = [&](const QJsonObject& data) {
        const int before = answers().size();
        EXPECT_TRUE(handleCommonBridge("request", data, "r", &web));
        QJsonArray all;
        EXPECT_TRUE(waitFor([&] { return (all = answers()).size() > before; }));
        return all.isEmpty() ? QJsonObject() : all.last().toArray()[1].toObject();
    };
    // The method name is given in lower case and must go out as POST. JSON comes back as text for
    // the page to parse, not as an object.
    EXPECT_EQ(request({{"url", api.base() + "/ok"}, {"method", "post"}, {"data", QJsonObject{{"q", 1}}}}),
              QJsonObject({{"statusCode", 200}, {"data", "{\"a\":[1,2]}"}}));
    EXPECT_TRUE(api.heads.last().startsWith("POST /ok"));
    EXPECT_FALSE(api.heads.last().toLower().contains("zuv-meeting-token")) << "never over http";
    EXPECT_EQ(request({{"url", api.base() + "/html"}}), QJsonObject({{"statusCode", 404}, {"data", "<h1>none</h1>"}}));
    // A JSON error is cut down to its code and message: "detail" is dropped and the absent message
    // becomes null. The HTML error above is passed through unchanged.
    EXPECT_EQ(request({{"url", api.base() + "/err"}}), QJsonObject({{"statusCode", 500}, {"data", "{\"code\":7,\"message\":null}"}}))
        << "an error member the server left out is null";
    // An empty address and a file address are both refused before any network use, with status 0
    // and no data.
    EXPECT_EQ(request({{"url", ""}}), QJsonObject({{"statusCode", 0}, {"data", ""}}));
    EXPECT_EQ(request({{"url", "file:///etc/passwd"}}), QJsonObject({{"statusCode", 0}, {"data", ""}}));

    const int before = answers().size();
    handleCommonBridge("request", {{"url", api.base() + "/slow"}, {"config", QJsonObject{{"timeout", 200}}}}, "slow",
                       &web);
    ASSERT_TRUE(waitFor([&] { return answers().size() > before; }));
    // A later call's answer comes after anything the timed-out call could still send.
    EXPECT_EQ(request({{"url", api.base() + "/ok"}}).value("statusCode"), 200);
    const QJsonArray all = answers();
    // Two new answers are right: the time-out and the request after it. A third would mean that
    // ending the slow request had been reported as well.
    ASSERT_EQ(all.size(), before + 2) << "a time-out is answered once";
    EXPECT_EQ(all[before].toArray(), QJsonArray({"slow", QJsonObject{{"statusCode", 400}, {"data", ""}}}));
}

// A line break in a page's header would add header lines of its own, or a second request that
// carries the credentials set after the page's headers: such a request is not sent at all.
TEST_F(Dispatcher, PageRequestHeadersCannotAddLines)
{
    ApiServer api;
    // The third row pairs a good header with a bad one: the whole request must be refused, not
    // just sent without the bad header. The names double as callback ids, so each answer shows
    // which row it belongs to.
    const std::pair<const char*, QJsonObject> cases[] = {
        {"CRLF in a value", {{"X-A", "v\r\nX-Injected: 1"}}},
        {"CRLF in a name", {{"X-B\r\nX-Injected", "1"}}},
        {"LF in a value", {{"X-Plain", "yes"}, {"X-C", "v\nX-Injected: 1"}}},
        {"NUL in a value", {{"X-D", QStringLiteral("v") + QChar(0) + "X-Injected: 1"}}},
        {"a space in a name", {{"X E", "1"}}},
        {"an empty name", {{"", "1"}}},
    };
    for (const auto& [id, header] : cases) {
        SCOPED_TRACE(id);
        const int before = answers().size();
        // Counted in addition to the answers, because an answer with status 0 alone would not
        // prove that nothing reached the server.
        const qsizetype headsBefore = api.heads.size();
        handleCommonBridge("request", {{"url", api.base() + "/ok"}, {"header", header}}, id, &web);
        ASSERT_TRUE(waitFor([&] { return answers().size() > before; }));
        // A plain header still goes out, and its answer comes after anything the refused call could send.
        handleCommonBridge("request", {{"url", api.base() + "/ok"}, {"header", QJsonObject{{"X-Plain", "yes"}}}},
                           "plain", &web);
        ASSERT_TRUE(waitFor([&] { return answers().size() > before + 1; }));
        const QJsonArray all = answers();
        EXPECT_EQ(all.size(), before + 2) << "a refused request is answered once";
        EXPECT_EQ(all[before].toArray(), QJsonArray({id, QJsonObject{{"statusCode", 0}, {"data", ""}}}))
            << QJsonDocument(all[before].toArray()).toJson().toStdString();
        EXPECT_EQ(all[before + 1].toArray()[1].toObject().value("statusCode"), 200);
        EXPECT_EQ(api.heads.size(), headsBefore + 1) << "only the plain request reached the server";
        EXPECT_TRUE(api.heads.last().contains("\r\nX-Plain: yes\r\n")) << api.heads.last().toStdString();
        // Searches for the header at the start of a line. Looking for the line feed alone finds it
        // after CRLF as well as after a bare LF.
        for (qsizetype i = headsBefore; i < api.heads.size(); ++i)
            EXPECT_FALSE(api.heads[i].contains("\nX-Injected")) << api.heads[i].toStdString();
    }
}

// Covers three ways to open a page: in a tool window through the panel, in a window of its own,
// and with the system opener. It follows one state throughout, so later counts include the windows
// opened earlier.
TEST_F(Dispatcher, PagesOpenedByPages)
{
    roomMode = 2;
    const QJsonObject modes{{"modes", QJsonArray{QJsonObject{{"name", "Class"}, {"localOpenType", "ignore"}}}},
                            {"url", "https://tools.test/p?c={conferenceId}"},
                            {"title", "Quiz"}};
    EXPECT_EQ(call("openWebPage", {{"id", "q1"}, {"data", modes}, {"layout", QJsonObject{{"top", 0.25}}}}).second,
              QJsonObject({{"data", true}}));
    ASSERT_EQ(panel.opened.size(), 1);
    const QJsonObject start = panel.opened[0];
    // The placeholder is filled in before the panel sees the address: {conferenceId} becomes "c1".
    EXPECT_EQ(start.value("url"), "https://tools.test/p?c=c1");
    EXPECT_EQ(start.value("PluginId"), "q1");
    EXPECT_EQ(start.value("touchMode"), "all");
    EXPECT_EQ(start.value("y"), 0.25);
    EXPECT_FALSE(start.contains("x")) << "no left, no x";
    EXPECT_EQ(start.value("minimized"), true);
    EXPECT_EQ(start.value("component_name"), "h5");

    // The same id again refreshes the open window.
    call("openWebPage", {{"id", "q1"}, {"data", modes}});
    // The count stays at one because the open window was found by its id. It was sent the new data
    // and raised instead.
    EXPECT_EQ(panel.opened.size(), 1);
    ASSERT_EQ(panel.windows["q1"]->received.size(), 1);
    EXPECT_EQ(panel.windows["q1"]->received[0].value("action"), "syncData");
    EXPECT_TRUE(panel.windows["q1"]->raised);

    // openPlugin expects its arguments one level deeper, under "freelayout". The same page data
    // gives a local window here, without the "minimized" entry that openWebPage produced.
    call("openPlugin", {{"freelayout", QJsonObject{{"id", "q2"}, {"data", modes}}}});
    ASSERT_EQ(panel.opened.size(), 2);
    EXPECT_EQ(panel.opened[1].value("local"), true);
    EXPECT_FALSE(panel.opened[1].contains("minimized"));

    // Addresses that run script, read local files or carry their own content are refused by every
    // way of opening. The three checks after the loop prove that the false answers were not given
    // after opening something.
    for (const char* url : {"javascript:alert(1)", "file:///etc/passwd", "data:text/html,x"}) {
        EXPECT_EQ(call("openWebPage", {{"data", QJsonObject{{"url", url}}}}).second, QJsonObject({{"data", false}}))
            << url;
        EXPECT_EQ(call("openWebWindow", {{"data", QJsonObject{{"url", url}}}}).second, QJsonObject({{"data", false}}))
            << url;
        EXPECT_EQ(call("openSystemApp", {{"url", url}}).second, QJsonObject({{"data", false}})) << url;
    }
    EXPECT_EQ(panel.opened.size(), 2);
    EXPECT_TRUE(windowsMade.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(call("downloadFiles", {{"url", "https://files.test/a.pdf"}}).second, QJsonObject({{"data", true}}));
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://files.test/a.pdf")});

    // "q1" and "q2" are already open, so the next window is dropped by the panel. The dispatcher
    // must notice this and answer false.
    panel.limit = 2;
    EXPECT_EQ(call("openWebPage", {{"data", QJsonObject{{"url", "https://tools.test/3"}}}}).second,
              QJsonObject({{"data", false}}))
        << "beyond the panel's limit nothing opened";

    EXPECT_EQ(call("openWebWindow", {{"id", "ww"}, {"data", QJsonObject{{"url", pages.base() + "/"}, {"title", "A"}}}})
                  .second,
              QJsonObject({{"data", true}}));
    call("openWebWindow", {{"id", "ww"}, {"data", QJsonObject{{"url", pages.base() + "/"}, {"title", "B"}}}});
    ASSERT_EQ(windowsMade.size(), 1) << "one window per id";
    EXPECT_EQ(windowsMade[0]->windowTitle(), "B");
    // Closing has to delete the window, not merely hide it. Deletion may wait for the event loop,
    // hence the wait for the pointer to turn null before the id is used again.
    windowsMade[0]->close();
    ASSERT_TRUE(waitFor([&] { return windowsMade[0].isNull(); }));
    call("openWebWindow", {{"id", "ww"}, {"data", QJsonObject{{"url", pages.base() + "/"}}}});
    EXPECT_EQ(windowsMade.size(), 2) << "a closed window's id opens a new one";
}

// In the meeting's own frame a page window tells its page when it hides and shows; the room-mode
// switch hides and shows every page window and leaving the meeting closes them all.
TEST_F(Dispatcher, PageWindowsFollowTheRoomModeAndTellTheirPages)
{
    // This page records what the dispatcher tells it unasked, whereas the fixture's page records
    // answers to its own calls.
    pages.pages["/events"] = R"(<html><head><script>window.events = [];
        window.H5CommonBridgeMethod = function (name, data) { events.push([name, data]); };
        </script></head><body></body></html>)";
    // Starts from the fakes in use and swaps in the real window functions, so everything else
    // about the meeting stays under the test's control.
    BridgeRoad r = bridgeRoad();
    r.newWebWindow = BridgeRoad::conference().newWebWindow;
    r.setWebWindowButtons = BridgeRoad::conference().setWebWindowButtons;
    setBridgeRoad(r);
    for (const char* id : {"w-a", "w-b"})
        ASSERT_EQ(call("openWebWindow", {{"id", id}, {"data", QJsonObject{{"url", pages.base() + "/events"}}}}).second,
                  QJsonObject({{"data", true}}));
    // Guarded pointers taken from the dispatcher's own table, so the test can still ask about the
    // windows once they have been deleted.
    const QList<QPointer<QWidget>> windows{g_mapWebWindows.value("w-a"), g_mapWebWindows.value("w-b")};
    ASSERT_TRUE(windows[0] && windows[1]);
    EXPECT_TRUE(windows[0]->inherits("MeetingDialog"));
    ZUVWebWidget* page = windows[0]->findChild<ZUVWebWidget*>();
    ASSERT_TRUE(page);
    // What the page heard of its window, as the list of "visible" values.
    auto heard = [page] {
        // Asked anew on each use. Until the page has loaded, its list is missing and the script
        // falls back to an empty one, so polling early is harmless.
        QString out;
        bool got = false;
        page->view()->evaluateJavaScript(
            "JSON.stringify((window.events || []).filter(e => e[0] === 'onVisibilityChanged').map(e => e[1].visible))",
            [&](const QVariant& v, bool) {
                out = v.toString();
                got = true;
            });
        waitFor([&] { return got; });
        return out;
    };
    // The first "shown" notice must have arrived before the windows are hidden, otherwise the
    // sequences below could not be matched step by step.
    ASSERT_TRUE(waitFor([&] { return heard() == "[true]"; })) << heard().toStdString();

    setAllWebWindowVisible(false);
    EXPECT_FALSE(windows[0]->isVisible() || windows[1]->isVisible());
    // The window is hidden at once, but its page hears of it through the event loop, so this check
    // waits while the one above does not.
    EXPECT_TRUE(waitFor([&] { return heard() == "[true,false]"; })) << heard().toStdString();
    setAllWebWindowVisible(true);
    EXPECT_TRUE(windows[0]->isVisible() && windows[1]->isVisible());
    EXPECT_TRUE(waitFor([&] { return heard() == "[true,false,true]"; })) << heard().toStdString();

    closeAllWebWindow();
    // Checked with no wait in between: closing all windows deletes them before it returns, and the
    // table is emptied too.
    EXPECT_TRUE(windows[0].isNull() && windows[1].isNull());
    EXPECT_TRUE(g_mapWebWindows.isEmpty());
}

// The page asks to close itself, and what closes depends on what surrounds it: a tool frame, a
// dialog, or nothing when the nearest window is the meeting's own.
TEST_F(Dispatcher, ClosingClosesAToolFrameOrAPageWindowNeverTheMainWindow)
{
    QWidget frame;
    // The object name is all that marks this plain widget as a tool frame. The page sits two
    // levels below it, so the parents have to be searched, not just the direct one.
    frame.setObjectName("ToolWidget");
    auto* content = new QWidget(&frame);
    auto* inTool = new ZUVWebWidget(content);
    frame.show();
    handleCommonBridge("closeWebWindow", {}, "", inTool);
    EXPECT_FALSE(frame.isVisible());

    QWidget main;
    auto* panelArea = new QWidget(&main);
    auto* chat = new ZUVWebWidget(panelArea);
    main.show();
    BridgeRoad r = bridgeRoad();
    // Tells the dispatcher which window must stay open. The call below still returns true, as the
    // request was handled even though nothing closed.
    r.mainWindow = [&main] { return &main; };
    setBridgeRoad(r);
    EXPECT_TRUE(handleCommonBridge("closeWebWindow", {}, "", chat));
    EXPECT_TRUE(main.isVisible()) << "the chat page does not close the meeting window";

    // A dialog around its own page, as the live settings hold theirs: the page closes it.
    QDialog settings;
    auto* inDialog = new ZUVWebWidget(&settings);
    settings.show();
    EXPECT_TRUE(handleCommonBridge("closeWebWindow", {}, "", inDialog));
    EXPECT_FALSE(settings.isVisible());

    handleCommonBridge("onSomethingRemoved", {}, "", &web);
    // The page's own id is used, as the call brought none. The panel records a removal only with
    // both flags set, so they are proven here too.
    EXPECT_EQ(panel.removed, QStringList{"w1"});
}

TEST_F(Dispatcher, PlaceholdersInAnyCase)
{
    // Names match in any case. The group reads 0 although breakoutId would give 9, because the
    // user is not in a breakout room.
    EXPECT_EQ(replaceUrlParam("https://x/?c={CONFERENCEID}&u={Uid}&r={roomId}&g={groupId}&l={lang}&a={moxAppId}&e={env}"),
              "https://x/?c=c1&u=me&r=r1&g=0&l=en-US&a=app&e=test");
    const QString u1 = replaceUrlParam("{uuid}"), u2 = replaceUrlParam("{UUID}");
    // 36 characters are 32 hex digits and 4 hyphens, so the id comes without braces. Each
    // replacement makes a new one.
    EXPECT_EQ(u1.size(), 36);
    EXPECT_NE(u1, u2);
    EXPECT_EQ(replaceUrlParam("https://plain/"), "https://plain/");
    BridgeRoad r = bridgeRoad();
    r.inBreakoutRoom = [] { return true; };
    r.meeting = [] { return std::optional<BridgeMeeting>(); };
    setBridgeRoad(r);
    // In a breakout room the group id is used. With no meeting, the conference and room
    // placeholders become empty text instead of staying in the address.
    EXPECT_EQ(replaceUrlParam("{groupId}/{conferenceId}/{roomId}"), "9//");
}

// The call comes back while the question is open, the page's other calls are answered meanwhile,
// and the page hears the answer once the question closes.
TEST_F(Dispatcher, ShowModalAnswersWhenTheRealQuestionCloses)
{
    BridgeRoad r = bridgeRoad();
    r.showModal = BridgeRoad::conference().showModal;
    setBridgeRoad(r);
    // Finds the open question among the top-level widgets, or gives null. It goes by visibility,
    // so a question that was closed but not yet deleted does not count.
    const auto question = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<CustomMessageDialog*>(w); d && d->isVisible()) return d;
        return static_cast<CustomMessageDialog*>(nullptr);
    };
    for (bool confirm : {true, false}) {
        // Should the call wait for the user, the question is closed for it after a while.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (CustomMessageDialog* d = question()) d->close();
        });
        // With a call that blocks, the guard closes the question after five seconds, so the test
        // fails at the null check below instead of hanging.
        guard.start(5000);
        const int before = answers().size();
        handleCommonBridge("showModal", {{"title", "Submit?"}, {"content", "All answers"}, {"confirmText", "Yes"}},
                           "modal", &web);
        CustomMessageDialog* d = question();
        ASSERT_NE(d, nullptr) << "the call waited for the question to close";
        EXPECT_EQ(d->windowTitle(), "Submit?");
        EXPECT_TRUE(d->isModal());
        EXPECT_EQ(answers().size(), before) << "answered before the user did";
        EXPECT_EQ(call("getLanguageType").second, QJsonObject({{"data", "en-US"}}))
            << "another call is not answered while the question is open";
        // Minimised with its window, the box is hidden by the window system and stays open.
        QHideEvent systemHide;
        // The event is delivered straight to the box without calling hide(), so the box still
        // counts as visible, as it does when the window system hides it.
        QCoreApplication::sendEvent(d, &systemHide);
        QCoreApplication::processEvents();
        // The one new answer is that of getLanguageType, so the question's own answer has not been
        // sent.
        EXPECT_EQ(answers().size(), before + 1) << "a hide by the window system answered the question";
        ASSERT_EQ(question(), d) << "a hide by the window system closed the question";
        if (confirm)
            d->confirmButton()->click();
        else
            d->close();  // any way but the confirm button
        QJsonArray all;
        ASSERT_TRUE(waitFor([&] { return (all = answers()).size() == before + 2; }, 3000));
        // The answers are ordered by when they were given: the later call sits at index before,
        // and the question's answer comes after it although it was asked first.
        EXPECT_EQ(all[before + 1].toArray()[0].toString(), "modal");
        EXPECT_EQ(all[before + 1].toArray()[1], QJsonObject({{"data", confirm}}));
        EXPECT_FALSE(question());
    }
}

TEST_F(Dispatcher, TheHostsNotificationOpensItsPageOnlyOnceConfirmed)
{
    const QJsonObject params{{"id", "n1"}, {"data", QJsonObject{{"url", "https://t.test/q"}}}};
    const QJsonObject intent{{"methodName", "openWebPage"}, {"params", params}};
    const QJsonObject message{{"action", "notification"},
                              {"senderId", "a"},
                              {"data", QJsonObject{{"title", "Quiz"}, {"button", "Open"}, {"intent", intent}}}};
    // The real notification functions with only the host check replaced, so the sender "a" is
    // accepted through the fake participant.
    CustomNotificationRoad road = CustomNotificationRoad::conference();
    road.isHost = [this](const QString& id) { return id == "a" && a->isHost(); };
    auto answer = [&](bool confirm) {
        // The timer starts before the notification is shown, because the question holds the call
        // until it is answered. The click therefore has to come from a timer inside that wait.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* d = qobject_cast<CustomMessageDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return;
            // Stopped before the click, so a tick during the closing cannot click a second time.
            poll.stop();
            (confirm ? d->confirmButton() : d->cancelButton())->click();
        });
        poll.start(20);
        showCustomNotification(message, road);
    };
    // Ignored first and confirmed second, so a page wrongly opened by the first question would
    // raise the final count to two.
    answer(false);
    EXPECT_TRUE(panel.opened.isEmpty());
    answer(true);
    ASSERT_TRUE(waitFor([&] { return !panel.opened.isEmpty(); })) << "the intent runs after the current event";
    // An intent of the ignored question would have run first.
    EXPECT_EQ(panel.opened.size(), 1) << "nothing after Ignore";
    EXPECT_EQ(panel.opened[0].value("url"), "https://t.test/q");
    EXPECT_EQ(panel.opened[0].value("id"), "n1");
}

// Every field that both directions carry, set away from its default, comes back; "movable" is
// only written (a peer's layout never makes a window movable).
TEST(LayoutJson, EveryCarriedFieldRoundTrips)
{
    using Layout = IToolPlugin::Config::Layout;
    // Each row sets one field, or a pair that belongs together, and says how to recognise it after
    // the trip. A failure then names the field.
    struct Case {
        const char* field;
        std::function<void(Layout&)> set;
        std::function<bool(const Layout&)> back;
    };
    const Case cases[] = {
        {"left", [](Layout& l) { l.left = 0.25f; }, [](const Layout& l) { return l.left == 0.25f; }},
        {"top", [](Layout& l) { l.top = 0.5f; }, [](const Layout& l) { return l.top == 0.5f; }},
        {"width", [](Layout& l) { l.width = 0.75f; }, [](const Layout& l) { return l.width == 0.75f; }},
        {"height", [](Layout& l) { l.height = 0.125f; }, [](const Layout& l) { return l.height == 0.125f; }},
        {"z", [](Layout& l) { l.z = 7; }, [](const Layout& l) { return l.z == 7; }},
        {"layer", [](Layout& l) { l.layer = "layer_tools_id"; },
         [](const Layout& l) { return l.layer == "layer_tools_id"; }},
        {"min size", [](Layout& l) { l.minWidth = 0.1f, l.minHeight = 0.2f; },
         [](const Layout& l) { return l.minWidth == 0.1f && l.minHeight == 0.2f; }},
        {"max size", [](Layout& l) { l.maxWidth = 0.8f, l.maxHeight = 0.9f; },
         [](const Layout& l) { return l.maxWidth == 0.8f && l.maxHeight == 0.9f; }},
        {"scalable", [](Layout& l) { l.scalable = true; }, [](const Layout& l) { return l.scalable; }},
        {"minimized", [](Layout& l) { l.minimized = true; }, [](const Layout& l) { return l.minimized; }},
        {"maximized", [](Layout& l) { l.maximized = true; }, [](const Layout& l) { return l.maximized; }},
        {"actionBarVisible", [](Layout& l) { l.actionBarVisible = false; },
         [](const Layout& l) { return !l.actionBarVisible; }},
        {"refreshable", [](Layout& l) { l.refreshable = true; }, [](const Layout& l) { return l.refreshable; }},
        {"minimizable", [](Layout& l) { l.minimizable = true; }, [](const Layout& l) { return l.minimizable; }},
        {"maximizable", [](Layout& l) { l.maximizable = true; }, [](const Layout& l) { return l.maximizable; }},
        {"closable", [](Layout& l) { l.closable = true; }, [](const Layout& l) { return l.closable; }},
        {"movable", [](Layout& l) { l.movable = true; }, [](const Layout& l) { return !l.movable; }},
    };
    for (const Case& c : cases) {
        // Both layouts start from their defaults, so a value that differs from the default can
        // only have come through the JSON. This is why "actionBarVisible" is tested with false and
        // the other flags with true.
        Layout l;
        c.set(l);
        Layout r;
        jsonToLayoutData(layoutDataToJson(l), r);
        EXPECT_TRUE(c.back(r)) << c.field;
    }
}

TEST(LayoutJson, Conversions)
{
    IToolPlugin::Config::Layout l;
    // A maximized layout is written as the whole area whatever its own numbers are: 0.3, 0.4 and
    // 0.5 by 0.5 become 0, 0 and 1 by 1.
    l.left = 0.3f, l.top = 0.4f, l.width = 0.5f, l.height = 0.5f, l.maximized = true, l.minWidth = 100;
    const QJsonObject out = layoutDataToJson(l);
    EXPECT_EQ(out.value("left"), 0);
    EXPECT_EQ(out.value("top"), 0);
    EXPECT_EQ(out.value("width"), 1);
    EXPECT_EQ(out.value("height"), 1);
    EXPECT_FALSE(out.contains("minWidth") || out.contains("minHeight") || out.contains("isCloseByH5"));
    EXPECT_EQ(out.value("visible"), true);

    struct Case {
        QJsonObject in;
        std::function<bool(const IToolPlugin::Config::Layout&)> holds;
        const char* why;
    };
    // Reading is strict about types: a fractional z falls back to 0, and a "visible" that is not a
    // real true counts as hidden, which makes the window minimized.
    const Case cases[] = {
        {{{"z", 2.5}}, [](auto& r) { return r.z == 0; }, "a fractional z reads 0"},
        {{{"visible", 1}}, [](auto& r) { return r.minimized; }, "a number is not true"},
        {{{"visible", false}}, [](auto& r) { return r.minimized; }, "hidden is minimized"},
        {{{"width", 1}, {"height", 1}}, [](auto& r) { return r.maximized; }, "whole area"},
        {{{"width", 0.5}}, [](auto& r) { return !r.maximized; }, "less than the width"},
        {{{"movable", true}}, [](auto& r) { return !r.movable; }, "movable is not read"},
    };
    for (const Case& c : cases) {
        IToolPlugin::Config::Layout r;
        jsonToLayoutData(c.in, r);
        EXPECT_TRUE(c.holds(r)) << c.why;
    }
    // Fields missing from the JSON keep what the layout already holds, and the maximized state is
    // judged on the merged result: the width of 1 read here joins the height of 1 set before.
    IToolPlugin::Config::Layout tall;
    tall.height = 1;
    jsonToLayoutData({{"width", 1}}, tall);
    EXPECT_TRUE(tall.maximized);

    QMap<QString, IToolPlugin::Config::Mode> modes;
    jsonToModes({{"modes", QJsonObject{{"name", "x"}}}}, modes);
    EXPECT_TRUE(modes.isEmpty()) << "modes as an object adds nothing";
    jsonToModes({{"modes", QJsonArray{QJsonObject{{"name", "class"}, {"localOpenType", "ignore"}}}}}, modes);
    ASSERT_TRUE(modes.contains("class"));
    EXPECT_EQ(modes["class"].localOpenType, "ignore");
    // Entries that the mode leaves out keep their defaults: no remote open type, and not local.
    EXPECT_TRUE(modes["class"].remoteOpenType.isEmpty());
    EXPECT_FALSE(modes["class"].local);
}

// A missing participant is reported through the return value, and the output object is left empty,
// so a caller must check before using it.
TEST(ParticipantJson, NullRecord)
{
    QJsonObject o;
    EXPECT_FALSE(makeParticipantJson(static_cast<ZUVSDK::IParticipantInfo*>(nullptr), o));
    EXPECT_TRUE(o.isEmpty());
}

int main(int argc, char** argv)
{
    // Has to come before the application object, since environment settings made later can miss
    // whatever reads them at start-up. The tests build widgets, so the application in turn has to
    // exist before they run.
    zuv::platform::WebProfile::prepareEnvironment();
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
