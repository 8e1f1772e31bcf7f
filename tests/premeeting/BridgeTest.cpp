/*
 * Drives the pre-meeting window against a local HTTP server and checks what its page hears, what
 * reaches the notification bus, and what changes in settings, database and disk. A test posts a
 * JavaScript message through the page's commonbridge handler; the native side answers through
 * window.Bridge.trigger, which the served page records in window.got and events() reads back.
 * Secondary windows answer through window.callbackEventHandler instead. The window, its page and
 * the login last for the whole process, so test order matters: the first test needs no earlier
 * login, and the force-quit test leaves the view quitting.
 */
#include "../platform/webview/MiniHttpServer.h"
#include "UrlRecorder.h"
#include "PremeetingTestEnv.h"

#include "DBManager.h"
#include "LocalRecordService.h"
#include "ZuvUtil.h"
#include "Keychain.h"
#include "MacHelper.h"
#include "ModalAlert.h"
#include "PreMeetingService.h"
#include "PremeetingManager.h"
#include "UCAuth.h"
#include "WebProfile.h"
#include "WebviewVC.h"
#include "WebviewWC.h"
#include "ZUVHttpRequest.h"
#include "analytics/AnalyticsSdk.h"
#include "system/UserDefaults.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QDateTime>
#include <QLockFile>
#include <QSettings>
#include <QProgressBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QAbstractButton>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <QWebEngineProfile>

#include <mutex>
#include <optional>

using namespace premeeting_test;

namespace {

// The test page: records every window.Bridge.trigger and posts what the test asks.
const char* const kPage = R"(<html><body><script>
window.got = [];
window.Bridge = { trigger: function (n, v) { window.got.push([n, v]); } };
window.send = function (m) { window.webkit.messageHandlers.commonbridge.postMessage(m); };
</script>page</body></html>)";

// Every log line the process writes, to check that no credential reaches the log.
QStringList& logLines()
{
    // A function-local static is built on first use, so the list exists however early the message
    // handler is called.
    static QStringList lines;
    return lines;
}
// Filled in SetUpTestSuite with what qInstallMessageHandler returns, so recordLog can pass lines
// on to the handler it displaced.
QtMessageHandler previousHandler = nullptr;
void recordLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The line is stored before it is forwarded. Tests that look for new lines remember
    // logLines().size() first and scan from there, which works because entries are only appended.
    logLines().append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}

// Fixture of the bridge tests. Its window comes from shareInstance(), so login, storage, settings
// and open secondary windows carry over from one test to the next; SetUp resets just the recorded
// page events and the alerts. A test that needs a certain user logs in itself, and many end with a
// logout.
struct Bridge : ::testing::Test
{
    // Created once in SetUpTestSuite. It stays null when no Bridge test has run, which is why the
    // PageAddress tests check it before they point the configuration back at it.
    static MiniHttpServer* server;
    // The informative text of each warning, pushed by the handler given to ModalAlert, so no box
    // has to be clicked away. back() is the latest one; SetUp empties the list.
    static std::vector<QString>* alerts;
    // Shared window, fetched again in SetUp and not owned by the fixture; the same holds for its
    // view below.
    PreMeetingWC* wc = nullptr;
    zuv::platform::WebView* view = nullptr;

    // Order matters here: the pages, the log recorder and the alert handler are in place before
    // configure() and init(), so whatever the start-up loads, logs or warns about is already
    // served and recorded.
    static void SetUpTestSuite()
    {
        server = new MiniHttpServer;
        // The same script is served under two paths. /portal/ on the server's own address is the
        // configured page; /other/ is loaded under the host name localhost to act as a page of
        // another origin. /blank has no script and serves windows whose content does not matter.
        server->pages["/portal/"] = kPage;
        server->pages["/other/"] = kPage;
        server->pages["/blank"] = "<html><body></body></html>";
        alerts = new std::vector<QString>;
        previousHandler = qInstallMessageHandler(recordLog);
        ModalAlert::setHandler([](const QString&, const QString& info) { alerts->push_back(info); });
        configure(server->base() + "/portal/");
        PremeetingManager::getInstance()->init();
        // Reactions connected twice would appear as repeated events in the exact lists that
        // BusSequencesTellThePageWhatHappened compares.
        PremeetingManager::getInstance()->init();  // a second call must not double the reactions
    }
    // A failed ASSERT in SetUp makes gtest skip the test body, so the tests can rely on a loaded
    // page with its script in place.
    void SetUp() override
    {
        wc = PreMeetingWC::shareInstance();
        view = wc->vc()->webView();
        // window.send is the last thing the page's script defines. Clearing window.got before that
        // could be undone by the script's own window.got = [].
        ASSERT_TRUE(waitFor([&] { return evaluate(view, "typeof window.send").toString() == "function"; }));
        // The page usually survives from the test before, and its recorded events with it. Without
        // this reset the counts passed to post() would start from an unknown number.
        evaluate(view, "window.got = []");
        alerts->clear();
    }
    // Reads the whole record since the last reset of window.got, oldest first. An entry is a pair:
    // e[0] is the callback's name, e[1] its value. The list goes through JSON text, so nested
    // objects and arrays arrive intact.
    QJsonArray events()
    {
        return QJsonDocument::fromJson(evaluate(view, "JSON.stringify(window.got)").toString().toUtf8()).array();
    }
    // Posts a message and waits until the page has heard n events in all.
    QJsonArray post(const QString& messageJs, int expected = 1, int settleMs = 0)
    {
        // The message is JavaScript source, not JSON, which is why callers may leave keys
        // unquoted. The expected count covers all events since window.got was last cleared, not
        // just this message's: a second post without a reset passes 2, a third 3, and the new
        // answer is then at index 1 or 2.
        evaluate(view, "window.send(" + messageJs + ")");
        // With expected 0 the condition holds at once, so the call returns without waiting unless
        // settleMs is given. If the events never come the wait ends after eight seconds and the
        // shorter list is returned, so callers check its size or content.
        waitFor([&] { return events().size() >= expected; }, expected ? 8000 : settleMs);
        // A condition that is never true makes waitFor run its full time. This is how the tests
        // give unwanted extra events a chance to show, or give a message without an answer time to
        // be handled.
        if (settleMs)
            waitFor([] { return false; }, settleMs);
        return events();
    }
    // A page message with each "about:blank" turned into an empty page of the test server.
    static QString blank(const char* js)
    {
        // The search text includes the quotes, and jsString supplies a quoted literal in its
        // place, so the result is still valid JavaScript. The swap is needed because the bridge
        // opens windows for web addresses only and refuses about:blank itself.
        return QString::fromUtf8(js).replace(QStringLiteral("\"about:blank\""),
                                             zuv::platform::WebView::jsString(server->base() + "/blank"));
    }
};
MiniHttpServer* Bridge::server = nullptr;

std::vector<QString>* Bridge::alerts = nullptr;

} // namespace

// First: it needs a process in which nobody has signed in yet.
TEST_F(Bridge, TheSignedInUsersItemConfigurationIsAskedForAtEachPageLoadAndEachReturnOfTheWindow)
{
    // Records bus notifications from here on. Its counts keep growing through the test, so the
    // expected numbers below are running totals.
    BusRecorder bus;
    // Messages are handled in order: once a later one is answered, the load report was handled.
    const auto loadReported = [&] {
        // The load report has no answer to wait for, so it is posted with 0 expected events and
        // the getDisplayConfig after it serves as the marker. Clearing window.got first lets that
        // marker be recognised as exactly one event.
        evaluate(view, "window.got = []");
        post(R"({methodName: "webDidFinishLoad"})", 0);
        ASSERT_EQ(post(R"({methodName: "getDisplayConfig"})").size(), 1);
    };
    // Both triggers, a page load and a return of the window, are tried while nobody is signed in;
    // neither may ask for the configuration.
    loadReported();
    wc->hidePremeeting();
    wc->showPreMeeting();
    EXPECT_EQ(bus.count("UPDATECONFIG"), 0) << "asked without a signed-in user";

    post(R"({methodName: "login", data: {token: "mt-1", user_info: {uid: "u-first", nick_name: "F"}}})");
    struct Step { const char* what; std::function<void()> run; int expected; };
    // The last column is the total so far: the two loads bring it to 1 and 2, showing a window
    // that is already visible adds nothing, and a hide followed by a show brings it to 3.
    const Step steps[] = {
        {"page load", loadReported, 1},
        {"another page load", loadReported, 2},
        {"shown while shown", [&] { wc->showPreMeeting(); }, 2},
        {"back after a meeting", [&] { wc->hidePremeeting(); wc->showPreMeeting(); }, 3},
    };
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(bus.count("UPDATECONFIG"), step.expected) << step.what;
    }
    // The notification's payload is the id of the user whose configuration is wanted, here the uid
    // from the login message.
    EXPECT_EQ(bus.last("UPDATECONFIG"), "u-first");
}

// The login data a join hands over tells the server's clock as of the join, not of the sign-in.
TEST(LoginDataAsOf, CarriesTheServerClockForwardByWhatPassedSinceItCame)
{
    // Milliseconds since the epoch held as a double. Numbers of this size are far below 2^53, so
    // the exact comparisons below do not suffer from rounding.
    const QJsonObject data{{"token", "mt-1"}, {"server_time", 1700000000000.0}};
    // The expected time is the server's time plus max(0, now - receivedAt). In the second row
    // 125000 - 5000 = 120000 ms are added; in the third 4000 - 5000 is negative and counts as 0.
    // The other fields, such as the token, pass through unchanged.
    struct Case {
        qint64 receivedAt, now;
        double serverTime;
    } cases[] = {
        {5000, 5000, 1700000000000.0},     // handed over at once
        {5000, 125000, 1700000120000.0},   // two minutes after the sign-in
        {5000, 4000, 1700000000000.0},     // our clock set back: nothing carried back
    };
    for (const Case& c : cases) {
        const QJsonObject out = PreMeetingService::loginDataAsOf(data, c.receivedAt, c.now);
        EXPECT_EQ(out.value("server_time").toDouble(), c.serverTime) << c.now;
        EXPECT_EQ(out.value("token").toString(), "mt-1");
    }
    // A server_time given as text cannot be added to, so the whole object has to come back equal,
    // although 60 seconds have passed.
    const QJsonObject text{{"server_time", "2026-01-01T00:00:00Z"}};
    EXPECT_EQ(PreMeetingService::loginDataAsOf(text, 0, 60000), text) << "a time it cannot read stays as it is";
}

TEST_F(Bridge, ReplyNamesFollowTheMethodTable)
{
    // check names a key the answer must contain, so a row proves both the callback's name and that
    // the right content came with it. getSettings takes a callback name from inside data but
    // ignores one beside it, while getExtraParams and canIUse keep their fixed names even when
    // data offers another.
    struct Case { const char* message; const char* replyName; const char* check; };
    const Case cases[] = {
        {R"({methodName: "getSettings"})", "getSettingsCallback", "enableCamera"},
        {R"({methodName: "getSettings", data: {callbackMethodName: "mine"}})", "mine", "enableMicrophone"},
        {R"({methodName: "getSettings", callbackMethodName: "outside"})", "getSettingsCallback", "checkPersonalNumber"},
        {R"({methodName: "getDisplayConfig"})", "getDisplayConfigCallback", "showLogoutButton"},
        {R"({methodName: "getAppInfo"})", "getAppInfoCallback", "rtcVersion"},
        {R"({methodName: "getExtraParams", data: {callbackMethodName: "x"}})", "getExtraParamsCallback", "fromDeviceDetail"},
        {R"({methodName: "canIUse", data: {handlerName: "login", callbackMethodName: "x"}})", "canIUseCallback", "data"},
        {R"({methodName: "getLocalStorage", data: {key: "never-stored-key"}})", "getLocalStorageCallback", "data"},
        {R"({methodName: "getRecordList", data: {"$limit": 10}})", "getRecordListCallback", "items"},
        // Numbers beyond every integer type still answer.
        {R"({methodName: "getRecordList", data: {"$limit": 1e300, "$offset": -1e300}})", "getRecordListCallback", "items"},
        {R"({methodName: "getRecordList", data: {"$limit": 5e9, "$offset": "99999999999999999999"}})", "getRecordListCallback", "items"},
    };
    for (const Case& c : cases) {
        // Each row starts from an empty record, so the size check also catches a message that is
        // answered twice.
        evaluate(view, "window.got = []");
        const QJsonArray got = post(c.message);
        ASSERT_EQ(got.size(), 1) << c.message;
        EXPECT_EQ(got[0][0].toString(), c.replyName) << c.message;
        EXPECT_TRUE(got[0][1].toObject().contains(c.check)) << c.message;
    }
    // canIUse without a handler name answers true, with the name "login" false. The second post
    // expects 2 because the first answer is still recorded, and toBool(true) makes a missing data
    // field fail the test instead of passing for false.
    evaluate(view, "window.got = []");
    const QJsonArray can = post(R"({methodName: "canIUse"})");
    EXPECT_EQ(can[0][1].toObject().value("data").toBool(), true);
    const QJsonArray cannot = post(R"({methodName: "canIUse", data: {handlerName: "login"}})", 2);
    EXPECT_EQ(cannot[1][1].toObject().value("data").toBool(true), false);
}

TEST_F(Bridge, UnknownEmptyAndMalformedMessagesAreAnsweredWithNothing)
{
    // Each entry is spliced into window.send(...) as source, so the list covers texts, numbers,
    // null and arrays as well as objects. It also holds known methods without what they need: a
    // join that has no conferenceId at all, and a storage read without a key. "Log" and "log" are
    // there to show that neither spelling draws an answer.
    const QStringList bad = {R"({methodName: ""})", "{}", R"({methodName: "Log"})", R"({methodName: "log"})",
                             R"("just text")", "42", "null", "[1,2]", R"({methodName: 7})",
                             R"({methodName: "joinConference", data: {nickName: "no id"}})",
                             R"({methodName: "getLocalStorage", data: {}})", R"({methodName: "getLocalStorage", data: "str"})"};
    BusRecorder bus;
    // The messages go out back to back and share one wait, as there is no answer to wait for. The
    // check of zero events afterwards covers them together.
    for (const QString& m : bad)
        evaluate(view, "window.send(" + m + ")");
    waitFor([] { return false; }, 800);
    EXPECT_EQ(events().size(), 0);
    EXPECT_EQ(bus.count("JOINMEETING"), 0);
    // The bridge still works afterwards.
    EXPECT_EQ(post(R"({methodName: "getDisplayConfig", data: "not an object"})")[0][0].toString(), "getDisplayConfigCallback");
}

// A conferenceId that is present but unusable gets a "finish" answer with an error text, unlike
// the join in the test above that lacks the field and is met with silence. No JOINMEETING may
// reach the bus in either case.
TEST_F(Bridge, AJoinWithoutAUsableMeetingNumberIsAnsweredNotJoined)
{
    BusRecorder bus;
    // These are JavaScript literals: -1 and 1.5 arrive as numbers, not texts, and the last entry
    // is an empty string. 1e300 is a whole number, yet beyond any integer type.
    const char* unusable[] = {"-1", "1.5", "1e300", "true", "null", "{}", "[5]", R"("")"};
    for (const char* id : unusable) {
        evaluate(view, "window.got = []");
        const QJsonArray got = post(QString(R"({methodName: "joinConference", data: {conferenceId: %1}})").arg(id));
        ASSERT_EQ(got.size(), 1) << id;
        EXPECT_EQ(got[0][0].toString(), "joinConferenceCallback") << id;
        EXPECT_EQ(got[0][1].toObject().value("status").toString(), "finish") << id;
        EXPECT_FALSE(got[0][1].toObject().value("errorMessage").toString().isEmpty()) << id;
    }
    EXPECT_EQ(bus.count("JOINMEETING"), 0);
}

TEST_F(Bridge, TheWindowShownAgainGivesTheKeyboardToThePage)
{
    // Hiding first makes the next call a real return of the window rather than a show of one that
    // is already visible.
    wc->hidePremeeting();
    wc->showPreMeeting();
    // Where the window sends typed keys: inside the page's view, not its empty frame. (Which
    // window the shared test display makes active is not this test's to decide.)
    QWidget* target = wc->focusWidget();
    ASSERT_NE(target, nullptr);
    // The web engine usually gives the focus to a child widget inside the view, so a descendant
    // counts as well as the view itself.
    EXPECT_TRUE(view == target || view->isAncestorOf(target)) << "keys would go to " << target->metaObject()->className();
}

TEST_F(Bridge, AnErrorOfThePagesTriggerReachesTheLog)
{
    // With window.Bridge undefined, the native side's call of its trigger throws a TypeError in
    // the page. The object is kept aside because the page is shared with the tests that follow.
    evaluate(view, "window.savedBridge = window.Bridge; window.Bridge = undefined");
    // Start of the search: a similar line logged by an earlier test must not satisfy this one.
    const qsizetype before = logLines().size();
    evaluate(view, R"(window.send({methodName: "getDisplayConfig"}))");
    const bool logged = waitFor([&] {
        for (qsizetype i = before; i < logLines().size(); ++i)
            if (logLines()[i].startsWith("TypeError") && logLines()[i].contains("trigger"))
                return true;
        return false;
    });
    // Put back before the result is checked, whether or not the line was found, so a failure here
    // does not silence the bridge for later tests. The last call proves the bridge answers again.
    evaluate(view, "window.Bridge = window.savedBridge");
    EXPECT_TRUE(logged);
    EXPECT_EQ(post(R"({methodName: "getDisplayConfig"})")[0][0].toString(), "getDisplayConfigCallback");
}

namespace {

// The usage events the analytics layer records, as its data thread hands them on.
struct EventSink : sensors_analytics::Sink
{
    // Guards tracked: onTrack appends on the analytics thread while the test thread polls find().
    std::mutex mutex;
    std::vector<std::pair<std::string, QJsonObject>> tracked;
    void onTrack(const std::string& event, const QJsonObject& properties) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        tracked.emplace_back(event, properties);
    }
    void onFlush(size_t) override {}
    void onShutdown() override {}
    // Returns a copy of the first match, so the caller holds nothing that a later onTrack could
    // move when the vector grows.
    std::optional<QJsonObject> find(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& [name, properties] : tracked)
            if (name == event)
                return properties;
        return std::nullopt;
    }
};

} // namespace

// Values of the page's data become texts on their way to the analytics layer. The numbers must
// keep the form the page wrote, booleans become 1 and 0, and entries that are objects, arrays or
// null are left out.
TEST_F(Bridge, UsageEventsKeepTheValuesAsThePageWroteThem)
{
    auto sink = std::make_shared<EventSink>();
    sensors_analytics::Sdk::SetSink(sink);
    post(R"({methodName: "login", data: {token: "mt-1", user_info: {uid: "u-events", nick_name: "E"}}})");
    // Sent before the event that is waited for. Once ev_values has come through, an event for this
    // one would have come too, so its absence below means that a collectData without data records
    // nothing.
    evaluate(view, R"(window.send({methodName: "collectData", data: {eventId: "ev_without_data"}}))");
    evaluate(view, R"(window.send({methodName: "collectData", data: {eventId: "ev_values", data: {
                        text: "x", whole: 3, negative: -7, fraction: 0.1, half: 2.5, stamp: 1703577600000,
                        yes: true, no: false, object: {a: 1}, list: [1], nothing: null}}}))");
    ASSERT_TRUE(waitFor([&] { return sink->find("ev_values").has_value(); }));
    // Detaches the recorder once the awaited event is in. The local shared_ptr keeps the object
    // alive for the checks that follow.
    sensors_analytics::Sdk::SetSink(nullptr);
    EXPECT_FALSE(sink->find("ev_without_data").has_value());
    const QJsonObject got = *sink->find("ev_values");
    // The awkward forms are chosen on purpose: 0.1 must not grow further digits, 3 must not turn
    // into 3.0, and 1703577600000, which exceeds 32 bits, must not be cut or written with an
    // exponent.
    const std::pair<const char*, const char*> expected[] = {
        {"text", "x"}, {"whole", "3"}, {"negative", "-7"}, {"fraction", "0.1"}, {"half", "2.5"},
        {"stamp", "1703577600000"}, {"yes", "1"}, {"no", "0"},
    };
    for (const auto& [key, text] : expected)
        EXPECT_EQ(got.value(key).toString().toStdString(), text) << key;
    for (const char* skipped : {"object", "list", "nothing"})
        EXPECT_FALSE(got.contains(skipped)) << skipped;
}

TEST_F(Bridge, PagesOfAnotherOriginGetNothing)
{
    // Stored from the portal page first. Reading it back at the end shows that there was something
    // to hand out while the other page heard nothing.
    evaluate(view, R"(window.send({methodName: "setLocalStorage", data: {key: "probe", data: "{\"a\":1}"}}))");
    bool loaded = false;
    // The lambda refers to the local flag, hence the disconnect as soon as the load is over.
    auto c = QObject::connect(view, &zuv::platform::WebView::navigationFinished, [&] { loaded = true; });
    // Same server, another origin (localhost instead of 127.0.0.1).
    view->loadUrl(QUrl(server->base("localhost") + "/other/"));
    ASSERT_TRUE(waitFor([&] { return loaded; }));
    QObject::disconnect(c);
    BusRecorder bus;
    // Each of these would have an effect on the portal page: three kinds of answer and a join. On
    // the foreign page neither the event list nor the bus may change.
    for (const char* m : {R"({methodName: "getLocalStorage", data: {key: "probe"}})", R"({methodName: "getSettings"})",
                          R"({methodName: "joinConference", data: {conferenceId: "1"}})", R"({methodName: "canIUse"})"})
        evaluate(view, QString("window.send(") + m + ")");
    waitFor([] { return false; }, 1000);
    EXPECT_EQ(events().size(), 0);
    EXPECT_EQ(bus.count("JOINMEETING"), 0);
    // Back to the configured page, which later tests expect. Waiting for the path alone is not
    // enough, as the address can change before the page's script has run, hence the second wait
    // for window.send.
    wc->vc()->reload();
    ASSERT_TRUE(waitFor([&] { return view->url().path() == "/portal/"; }));
    ASSERT_TRUE(waitFor([&] { return evaluate(view, "typeof window.send").toString() == "function"; }));
    evaluate(view, "window.got = []");
    EXPECT_EQ(post(R"({methodName: "getLocalStorage", data: {key: "probe"}})")[0][1].toObject().value("data").toObject().value("a").toInt(), 1);
}

TEST_F(Bridge, UcTokenGoesToTheCredentialStoreAndFeedsTheSigner)
{
    // The offset makes the two clocks distinguishable: five minutes are 300000 ms, far more than
    // the 2000 ms of tolerance below, so an answer based on the local clock alone would fail.
    const qint64 serverMs = QDateTime::currentMSecsSinceEpoch() + 5 * 60 * 1000;  // the server runs 5 minutes ahead
    const QString serverTime = QDateTime::fromMSecsSinceEpoch(serverMs, Qt::UTC).toString(Qt::ISODateWithMs);
    const QString value = QString(R"({"access_token":"at-123","mac_key":"mk-456","server_time":"%1"})").arg(serverTime);
    // The page stores a text that itself contains JSON, so the value is escaped into a JavaScript
    // string literal by jsString rather than spliced in as an object.
    evaluate(view, "window.send({methodName: 'setLocalStorage', data: {key: 'UC_TOKEN', data: " +
                       zuv::platform::WebView::jsString(value) + "}})");
    ASSERT_TRUE(waitFor([] { return UCAuth::instance()->accessToken == "at-123"; }));
    EXPECT_EQ(UCAuth::instance()->macKey, "mk-456");
    // The ISO text with milliseconds must come back as the same count of milliseconds; a loss of
    // the fraction or of the UTC offset would show here.
    EXPECT_EQ(qint64(UCAuth::instance()->serverTime), serverMs);
    EXPECT_NEAR(double(UCAuth::instance()->getCurrentServerTime()), double(serverMs), 2000.0);

    // Not in the settings file in the clear.
    auto& defaults = zuv::platform::UserDefaults::standard();
    // Writes pending values out first; otherwise the file read below could predate the token and
    // the check would prove nothing. If there is no file to open, nothing can be in it and the
    // check is skipped.
    defaults.sync();
    QFile settings(defaults.fileName());
    if (settings.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(settings.readAll().contains("mk-456"));
    }

    // The token is stored as text but handed back as an object under data, so the page can read
    // its fields directly.
    const QJsonArray got = post(R"({methodName: "getLocalStorage", data: {key: "UC_TOKEN"}})");
    EXPECT_EQ(got[0][1].toObject().value("data").toObject().value("mac_key").toString(), "mk-456");

    // Plain words come back as an empty answer, unknown keys as an empty text.
    evaluate(view, R"(window.send({methodName: "setLocalStorage", data: {key: "word", data: "hello"}}))");
    // Storing sends no event, so this answer is the second one after the UC_TOKEN answer above,
    // hence the count of 2 and the index 1.
    const QJsonArray word = post(R"({methodName: "getLocalStorage", data: {key: "word"}})", 2);
    EXPECT_TRUE(word[1][1].toObject().isEmpty());
}

TEST_F(Bridge, AUcTokenLeftInThePreferencesIsStillReadAndMovesToTheCredentialStore)
{
    auto& defaults = zuv::platform::UserDefaults::standard();
    // Empties the credential store, which an earlier test may have filled. Otherwise its value
    // could be found and the read from the preferences would not be exercised.
    zuv::platform::Keychain("ZUVMeeting").removeSecret("UC_TOKEN");
    defaults.setValue("PageStorage/UC_TOKEN", R"({"access_token":"legacy"})");
    defaults.sync();
    EXPECT_EQ(post(R"({methodName: "getLocalStorage", data: {key: "UC_TOKEN"}})")[0][1].toObject()
                  .value("data").toObject().value("access_token").toString(), "legacy");
    // Writing a new value is the step that has to leave the old place empty: afterwards the
    // preferences no longer hold the key and the credential store holds the exact text the page
    // sent.
    evaluate(view, R"(window.send({methodName: "setLocalStorage", data: {key: "UC_TOKEN", data: "{\"access_token\":\"new\"}"}}))");
    ASSERT_TRUE(waitFor([] { return UCAuth::instance()->accessToken == "new"; }));
    EXPECT_FALSE(defaults.contains("PageStorage/UC_TOKEN"));
    EXPECT_EQ(zuv::platform::Keychain("ZUVMeeting").secret("UC_TOKEN").value_or(QString()), R"({"access_token":"new"})");
}

// Follows one user from login through settings to joins. The first part shares one growing event
// list, so the counts 1 to 4 and the index 3 depend on each other; adding a message that is
// answered there shifts them. From the join table on, the list is cleared for each step.
TEST_F(Bridge, LoginJoinAndTheMeetingCourse)
{
    BusRecorder bus;
    // The login's data comes back as the answer, including the unknown field extra, and the
    // callback name offered inside data is not used.
    const QJsonArray login = post(R"({methodName: "login", data: {token: "mt-1", user_info: {uid: "u-test", nick_name: "Tess"},
                                      log_url: "", file_url: "", extra: 3, callbackMethodName: "ignored"}})");
    ASSERT_EQ(login[0][0].toString(), "loginCallback");
    EXPECT_EQ(login[0][1].toObject().value("extra").toInt(), 3);
    PreMeetingService* service = wc->vc()->preMeetingService();
    EXPECT_EQ(service->userId(), "u-test");
    EXPECT_EQ(UCAuth::instance()->userId, "u-test");
    EXPECT_TRUE(DBManager::shareInstance()->isInitialized());
    EXPECT_TRUE(DBManager::shareInstance()->databasePath().endsWith("/DB/u-test/ZUVMeeting.db"));

    // A login whose user id would leave the DB folder opens no database.
    post(R"({methodName: "login", data: {token: "mt-2", user_info: {uid: "../evil", nick_name: "E"}}})", 2);
    // The refused id does not leave the earlier user's database open either. The login after it
    // brings u-test and its token back, which the join checks below need.
    EXPECT_FALSE(DBManager::shareInstance()->isInitialized());
    post(R"({methodName: "login", data: {token: "mt-1", user_info: {uid: "u-test", nick_name: "Tess"}}})", 3);

    // Storing settings is not answered: three logins already give three events, so the first wait
    // is met at once and the 300 ms give the message time to be handled. The getSettings answer is
    // then the fourth event.
    post(R"({methodName: "setSettings", data: {nickName: "Settings Nick", enableCamera: true}})", 3, 300);
    const QJsonObject settings = post(R"({methodName: "getSettings"})", 4)[3][1].toObject();
    EXPECT_EQ(settings.value("enableCamera").toBool(), true);
    // The default of true makes a missing field fail, so the answer must state the microphone
    // setting although setSettings never mentioned it.
    EXPECT_EQ(settings.value("enableMicrophone").toBool(true), false);
    EXPECT_EQ(settings.value("nickName").toString(), "Settings Nick");

    ZUVApp::notify("APPSTARTED", "");
    ASSERT_TRUE(waitFor([&] { return wc->isVisible(); }));
    evaluate(view, "window.got = []");

    // A join without nickName takes the one from the settings, an empty one given explicitly stays
    // empty. app_mode may be the text "2" or the number 3 and is 0 when absent. 9007199254740991
    // is 2^53 - 1, the largest value up to which JavaScript holds each integer exactly, and must
    // keep all its digits as text.
    struct JoinCase { const char* data; const char* nick; int appMode; const char* id; };
    const JoinCase joins[] = {
        {R"({conferenceId: "123456789", enableCamera: false, response: {app_mode: "2"}, attendeeKey: "attendee-secret-9"})", "Settings Nick", 2, "123456789"},
        {R"({conferenceId: 5, nickName: "", response: {app_mode: 3}})", "", 3, "5"},
        {R"({conferenceId: 9007199254740991})", "Settings Nick", 0, "9007199254740991"},
    };
    for (const JoinCase& j : joins) {
        evaluate(view, "window.got = []");
        const QJsonArray got = post(QString(R"({methodName: "joinConference", data: %1})").arg(j.data));
        EXPECT_EQ(got[0][0].toString(), "joinConferenceCallback");
        EXPECT_EQ(got[0][1].toObject().value("status").toString(), "joining");
        // JOINMEETING carries the request as JSON text; it is parsed here to compare the fields
        // the in-meeting side receives.
        const QJsonObject request = QJsonDocument::fromJson(bus.last("JOINMEETING").toUtf8()).object();
        EXPECT_EQ(request.value("nickName").toString(), j.nick);
        EXPECT_EQ(request.value("app_mode").toInt(), j.appMode);
        EXPECT_EQ(request.value("conferenceId").toString(), j.id);  // a number as its digits, the text the meeting reads
        EXPECT_TRUE(request.value("meetingAuth").toString().contains("mt-1"));
        EXPECT_TRUE(request.contains("attendeeKey"));

        // While that join runs, a second one is refused.
        evaluate(view, "window.got = []");
        // The count before and after shows that the refused join never reached the bus. The page
        // still gets an answer, "finish" without a success field, so it need not wait for a
        // result.
        const int before = bus.count("JOINMEETING");
        const QJsonArray refused = post(R"({methodName: "joinConference", data: {conferenceId: "999"}})");
        EXPECT_EQ(bus.count("JOINMEETING"), before);
        EXPECT_EQ(refused[0][1].toObject().value("status").toString(), "finish");
        EXPECT_FALSE(refused[0][1].toObject().contains("success"));

        // The in-meeting side's answers.
        evaluate(view, "window.got = []");
        // The checks directly after each notify rely on its reactions having run by the time the
        // call returns. Hiding marks the window as in a meeting, and the end of the meeting shows
        // it again.
        ZUVApp::notify("HIDEPREMEETING", "");
        EXPECT_FALSE(wc->isVisible());
        EXPECT_TRUE(wc->isInMeeting());
        ZUVApp::notify("JOINMEETINGRESULT", R"({"result": true})");
        ZUVApp::notify("MEETINGENDED", "");
        EXPECT_TRUE(wc->isVisible());
        EXPECT_FALSE(wc->isInMeeting());
        // Expected course: "joining" when the window hides, then the successful result, then the
        // leave with its reason. The extra 200 ms afterwards would reveal a fourth event.
        ASSERT_TRUE(waitFor([&] { return events().size() >= 3; }));
        const QJsonArray course = events();
        EXPECT_EQ(course[0][1].toObject().value("status").toString(), "joining");
        EXPECT_EQ(course[1][1].toObject().value("success").toInt(), 1);
        EXPECT_EQ(course[2][0].toString(), "leaveConferenceCallback");
        EXPECT_EQ(course[2][1].toObject().value("reasonString").toString(), "SelfLeave");
        waitFor([] { return false; }, 200);
        EXPECT_EQ(events().size(), 3);  // a successful join is not reported failed at the end
    }

    // A join that never succeeded: the end reports the failure too, without "success".
    evaluate(view, "window.got = []");
    post(R"({methodName: "joinConference", data: {conferenceId: "42"}})");
    // The number 1 is not the boolean true, so this counts as a failed join. The list then reads:
    // joining, result without success, leave, and a final "finish" because no success had come
    // before the end.
    ZUVApp::notify("JOINMEETINGRESULT", R"({"result": 1})");
    ZUVApp::notify("MEETINGENDED", "");
    ASSERT_TRUE(waitFor([&] { return events().size() >= 4; }));
    const QJsonArray failed = events();
    EXPECT_FALSE(failed[1][1].toObject().contains("success"));
    EXPECT_EQ(failed[2][0].toString(), "leaveConferenceCallback");
    EXPECT_EQ(failed[3][1].toObject().value("status").toString(), "finish");
    EXPECT_FALSE(failed[3][1].toObject().contains("success"));
}

TEST_F(Bridge, BusSequencesTellThePageWhatHappened)
{
    // Each row: notifications in order, then the page events expected ("name:status/success").
    struct Case { QStringList notify; QStringList expected; };
    // Rows differ in the result's payload. Text that is not JSON produces no event of its own, and
    // each end then reports a leave plus a "finish". A true result is reported once as finish/1,
    // and both ends give a leave alone. "[true]" is valid JSON but no object and is reported as
    // "finish" without success. JOINMEETING, UPDATECONFIG and APPLICATIONACTIVE add nothing to the
    // page.
    const Case cases[] = {
        {{"JOINMEETING", "JOINMEETINGRESULT not json", "MEETINGENDED", "MEETINGENDED"},
         {"leaveConferenceCallback", "joinConferenceCallback:finish", "leaveConferenceCallback", "joinConferenceCallback:finish"}},
        {{"JOINMEETING", "JOINMEETINGRESULT {\"result\":true}", "MEETINGENDED", "MEETINGENDED"},
         {"joinConferenceCallback:finish/1", "leaveConferenceCallback", "leaveConferenceCallback"}},
        {{"JOINMEETING", "JOINMEETINGRESULT [true]", "UPDATECONFIG u1", "APPLICATIONACTIVE"},
         {"joinConferenceCallback:finish"}},
    };
    for (const Case& c : cases) {
        evaluate(view, "window.got = []");
        for (const QString& n : c.notify) {
            // Splits at the first space only, since payloads may contain spaces:
            // "JOINMEETINGRESULT not json" gives the name JOINMEETINGRESULT and the payload "not
            // json". Without a space the payload is empty.
            const qsizetype space = n.indexOf(' ');
            const QString payload = space < 0 ? QString() : n.mid(space + 1);
            ZUVApp::notify(space < 0 ? n : n.left(space), payload);
        }
        // First waits for the expected number, then a little longer for surplus events. The full
        // lists are compared, so an extra, missing or swapped event fails the row.
        waitFor([&] { return events().size() >= c.expected.size(); }, 3000);
        waitFor([] { return false; }, 200);
        QStringList seen;
        for (const auto& e : events()) {
            QString item = e[0].toString();
            const QJsonObject v = e[1].toObject();
            // Only events with a status get a suffix, so a leave shows as its bare name and a
            // failed finish has no "/" part.
            if (v.contains("status"))
                item += ":" + v.value("status").toString() + (v.contains("success") ? "/" + QString::number(v.value("success").toInt()) : "");
            seen.append(item);
        }
        EXPECT_EQ(seen, c.expected) << c.notify.join(", ").toStdString();
    }
    EXPECT_TRUE(wc->isVisible());
}

TEST_F(Bridge, JoinFromALinkWaitsForThePageAndForTheMeetingsEnd)
{
    // The action is compared with its case, so "Join" is ignored, and "join" with an empty id is
    // no join either. Neither leaves anything pending for the page.
    ZUVApp::notify("OPENFROMWEB", "zuvmeeting://open?action=Join&conference_id=1");
    ZUVApp::notify("OPENFROMWEB", "zuvmeeting://open?action=join&conference_id=");
    waitFor([] { return false; }, 300);
    EXPECT_EQ(events().size(), 0);

    // Puts the window into its in-meeting state, during which the link's join has to be held back
    // instead of interrupting the meeting.
    ZUVApp::notify("HIDEPREMEETING", "");
    evaluate(view, "window.got = []");
    // The id is percent-decoded, loses its LINK_ prefix and is lower-cased: LINK_Ab%2012 becomes
    // LINK_Ab 12 and reaches the page as "ab 12".
    ZUVApp::notify("OPENFROMWEB", "zuvmeeting://open?action=join&conference_id=LINK_Ab%2012");
    waitFor([] { return false; }, 300);
    EXPECT_EQ(events().size(), 0);
    ZUVApp::notify("MEETINGENDED", "");
    // The meeting's end reports a leave to the page as well; it is dropped here so that the
    // pending join is the first event found.
    evaluate(view, "window.got = []");
    // The pending id reaches the page at its next load report.
    const QJsonArray got = post(R"({methodName: "webDidFinishLoad"})");
    ASSERT_GE(got.size(), 1);
    EXPECT_EQ(got[0][0].toString(), "joinMeetingNativeToH5");
    EXPECT_EQ(got[0][1].toObject().value("conferenceId").toString(), "ab 12");
}

TEST_F(Bridge, LinkWithAMeetingNumberTooLongIsRefusedWithAMessage)
{
    // The limit is in bytes and does not include the LINK_ prefix, so the first row still passes.
    // One more digit is refused, and so are 33 characters of three UTF-8 bytes each, 99 bytes in
    // all.
    const QString longest(PreMeetingService::kMaxConferenceIdBytes, QLatin1Char('7'));
    struct Row {
        QString id;
        bool refused;
    } rows[] = {{"LINK_" + longest, false}, {longest + "8", true}, {QString(33, QChar(0x4E2D)), true}};
    for (const Row& r : rows) {
        alerts->clear();
        evaluate(view, "window.got = []");
        // Percent-encoding carries the non-ASCII id through the URL unchanged; the receiving side
        // decodes it before measuring.
        ZUVApp::notify("OPENFROMWEB", "zuvmeeting://open?action=join&conference_id=" + QUrl::toPercentEncoding(r.id));
        // The load report is what hands a pending id to the page. For a refused id no event
        // follows, so this call can take its full eight seconds.
        post(R"({methodName: "webDidFinishLoad"})");
        waitFor([] { return false; }, 300);
        bool reached = false;
        // Looks for the event by name instead of by position, as a load report may bring other
        // events along.
        for (const auto& e : events())
            reached = reached || e[0].toString() == "joinMeetingNativeToH5";
        EXPECT_EQ(reached, !r.refused) << r.id.size();
        EXPECT_EQ(alerts->size(), r.refused ? 1u : 0u) << r.id.size();
    }
    // The text comes from the pre-meeting catalogue, which the start-up installed.
    if (!ZUVApp::getInstance()->isChinese()) {
        // translate() returns the key itself when no catalogue knows it, so this comparison fails
        // if the catalogue is not installed. It is skipped in Chinese, where the text differs.
        EXPECT_EQ(QCoreApplication::translate("QApplication", "LinkMeetingIdTooLong"),
                  "The link's meeting number is too long to be a meeting. Ask for the link again.");
    }
}

TEST_F(Bridge, RecordingCommandsTouchOnlyListedRecordings)
{
    // The login opens the user's database; without it there is no list of recordings to check the
    // page's paths against.
    post(R"({methodName: "login", data: {token: "mt-1", user_info: {uid: "u-rec", nick_name: "R"}}})");
    DBManager* db = DBManager::shareInstance();
    ASSERT_TRUE(db->isInitialized());
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/recs/meet";
    QDir().mkpath(folder);
    // A file that exists but appears in no row. It has to survive the test and never be opened,
    // even though the page names its full path.
    const QString victim = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/victim.txt";
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.close();
    // Rows are listed newest first, so n25 comes first and n1 last. With 25 rows, an offset of 20
    // and a limit of 10 leave 5 on the page, while count still tells the total.
    for (int i = 1; i <= 25; ++i)
        db->insertRecord("c", QString("n%1").arg(i), "f_1.mp4", "t", 1, folder + QString("/f%1_1.mp4").arg(i), "");
    evaluate(view, "window.got = []");
    const QJsonObject page = post(R"({methodName: "getRecordList", data: {"$limit": 10, "$offset": 20}})")[0][1].toObject();
    EXPECT_EQ(page.value("count").toInt(), 25);
    EXPECT_EQ(page.value("items").toArray().size(), 5);
    EXPECT_EQ(page.value("items").toArray().last().toObject().value("name").toString(), "n1");

    // Deleting a row that is not there is reported to the user; the file named elsewhere stays.
    UrlRecorder urls;
    evaluate(view, R"(window.send({methodName: "deleteLocalFile", data: {file_id: "9999"}}))");
    ASSERT_TRUE(waitFor([&] { return !alerts->empty(); }));
    EXPECT_EQ(alerts->back(), "Failed to delete record file.");
    evaluate(view, QString(R"(window.send({methodName: "openNativeFile", data: {url: %1}}))").arg(zuv::platform::WebView::jsString(victim)));
    // Of the three addresses only the https one may go to the desktop; the file address and the
    // empty one are dropped. The check of urls.opened near the end of the test proves it.
    evaluate(view, R"(window.send({methodName: "openSystemApp", data: {url: "file:///etc/passwd"}}))");
    evaluate(view, R"(window.send({methodName: "openSystemApp", data: {url: "https://example.org/help"}}))");
    evaluate(view, R"(window.send({methodName: "openSystemApp", data: {url: ""}}))");
    // A converted recording: an MP4 with its movie header (one second).
    QFile listed(folder + "/f3_1.mp4");
    ASSERT_TRUE(listed.open(QIODevice::WriteOnly));
    listed.write(QByteArray::fromHex("000000106674797069736f6d00000200000000746d6f6f760000006c6d76686400000000"
                                     "0000000000000000000003e8000003e8") +
                 QByteArray(80, '\0'));
    listed.close();
    // The desktop's file manager for folders, as xdg-mime names it; none while ZUV_TEST_NO_FILE_MANAGER is set.
    // Its application for every other type; none while ZUV_TEST_NO_PLAYER is set.
    QTemporaryDir bin;
    QFile mime(bin.filePath("xdg-mime"));
    ASSERT_TRUE(mime.open(QIODevice::WriteOnly));
    mime.write("#!/bin/sh\n[ -n \"$ZUV_TEST_NO_FILE_MANAGER\" ] && exit 0\n"
               "[ -n \"$ZUV_TEST_NO_PLAYER\" ] && [ \"$3\" != inode/directory ] && exit 0\necho files.desktop\n");
    mime.close();
    // Without the execute permission the search along PATH would pass over the script and find the
    // system's own program.
    mime.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8() + ":" + path);
    // openNativeFile opens the file and openNative its folder; these two calls give urls.opened[1]
    // and urls.opened[2]. The path is accepted because a row lists it.
    evaluate(view, QString(R"(window.send({methodName: "openNativeFile", data: {url: %1}}))").arg(zuv::platform::WebView::jsString(listed.fileName())));
    evaluate(view, QString(R"(window.send({methodName: "openNative", data: {url: %1}}))").arg(zuv::platform::WebView::jsString(listed.fileName())));
    // Without a file manager the folder is named, not handed to the desktop's opener.
    qputenv("ZUV_TEST_NO_FILE_MANAGER", "1");
    evaluate(view, QString(R"(window.send({methodName: "openNative", data: {url: %1}}))").arg(zuv::platform::WebView::jsString(listed.fileName())));
    // Waits for the message before the variable is removed again, as the script reads it when it
    // runs, not when the page sends its message.
    ASSERT_TRUE(waitFor([&] { return !alerts->empty() && alerts->back().contains(folder); }));
    qunsetenv("ZUV_TEST_NO_FILE_MANAGER");
    // Where no application takes the recording, Open says so and names its folder.
    qputenv("ZUV_TEST_NO_PLAYER", "1");
    alerts->clear();
    evaluate(view, QString(R"(window.send({methodName: "openNativeFile", data: {url: %1}}))").arg(zuv::platform::WebView::jsString(listed.fileName())));
    ASSERT_TRUE(waitFor([&] { return !alerts->empty(); })) << "Open said nothing";
    EXPECT_EQ(alerts->back(), "No application on this computer opens the recording. It is saved in " + folder);
    qunsetenv("ZUV_TEST_NO_PLAYER");
    qputenv("PATH", path);
    // file_id is accepted as a number and as a text. Deleting row 25 leaves 24 rows and makes row
    // 24 the newest, which is why the renamed one is found at the head of the list.
    evaluate(view, R"(window.send({methodName: "deleteLocalFile", data: {file_id: 25}}))");
    evaluate(view, R"(window.send({methodName: "changeNativeFileName", data: {file_id: "24", name: "renamed"}}))");
    waitFor([] { return false; }, 500);
    EXPECT_TRUE(QFile::exists(victim));
    // The order is the order of the calls: web address, file, folder. The calls without a file
    // manager or a player, the unlisted file and the refused addresses added nothing.
    ASSERT_EQ(urls.opened.size(), 3);  // only the web address and the listed recording (file, then folder)
    EXPECT_EQ(urls.opened[0].toString(), "https://example.org/help");
    EXPECT_EQ(urls.opened[1], QUrl::fromLocalFile(listed.fileName()));
    EXPECT_EQ(urls.opened[2], QUrl::fromLocalFile(folder));
    EXPECT_EQ(db->getRecordCount(), 24);
    EXPECT_EQ(db->getRecordingList(0, 1).at(0).toObject().value("name").toString(), "renamed");

    evaluate(view, R"(window.send({methodName: "OpenFolder", data: {conference_id: "no-such"}}))");
    // back() may be read at once, as the warning about the missing application is still in the
    // list; the wait ends when the new text follows it.
    ASSERT_TRUE(waitFor([&] { return alerts->back() == "This meeting has no local recording."; }));
    post(R"({methodName: "logout"})", 0, 300);
    EXPECT_FALSE(db->isInitialized());
}

// A warning raised by a page's call is no loop of its own: the call returns while the box is open,
// and the page is answered meanwhile.
TEST_F(Bridge, AWarningOfABridgeCallLetsTheCallAndThePageGoOn)
{
    // Finds a visible message box among the top-level windows. The cast on the last line gives
    // both returns the same type, which the lambda's deduced return type requires.
    const auto box = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) return b;
        return static_cast<QMessageBox*>(nullptr);
    };
    // Takes the recorder away so that a real box opens.
    ModalAlert::setHandler({});
    // Puts the recorder back on any way out of the test, a failed ASSERT included; otherwise later
    // tests would open real boxes and find no recorded alerts.
    struct Restore {
        ~Restore() { ModalAlert::setHandler([](const QString&, const QString& info) { alerts->push_back(info); }); }
    } restore;
    // Should the call wait for the user, the box is closed for it after a while.
    QTimer guard;
    guard.setSingleShot(true);
    // If the call ran an event loop of its own, the test would hang there. The timer fires inside
    // such a loop after five seconds and closes the box, the call returns, and the check for an
    // open box then fails with its message.
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QMessageBox* b = box()) b->close();
    });
    guard.start(5000);
    // Called directly instead of through the page, so the moment it returns can be observed. The
    // second argument is the address of the page that is taken to have sent the message.
    wc->vc()->preMeetingService()->handleWebCallNative(
        QJsonObject{{"methodName", "OpenFolder"}, {"data", QJsonObject{{"conference_id", "no-such"}}}},
        QUrl(server->base() + "/portal/"));
    QMessageBox* open = box();
    ASSERT_NE(open, nullptr) << "the call waited for the box to close";
    EXPECT_EQ(open->informativeText(), "This meeting has no local recording.");
    EXPECT_TRUE(open->isModal());
    // post() runs events while it waits, so an answer here shows that the page and the bridge go
    // on working behind the modal box.
    EXPECT_EQ(post(R"({methodName: "getDisplayConfig"})").size(), 1) << "the page is not answered while the box is open";
    open->buttons().first()->click();
    EXPECT_TRUE(waitFor([&] { return !box(); }));
}

namespace {

// Creates the missing parent folders too. The ASSERT leaves this helper only, not the calling
// test, and the content is flushed when the QFile goes out of scope.
void writeFile(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A recording as the recorder and the transcoder leave it: temporary files, outputs, a cut-off
// output, kept among the unconverted for the next start.
QString makeRecording(const QString& folder, const QString& name)
{
    // Writes two temporary inputs under tmp, both finished outputs of segment 0, and two .part
    // files, one of segment 0 and one of segment 1. DeleteRemovesTheWholeRecordingAndNothingElse
    // depends on this mix to tell apart what belongs to which segment.
    for (const char* tmp : {"tmp/audio_0.pcm", "tmp/video_0.h264"})
        writeFile(folder + "/" + tmp);
    for (const QString& out : {name + "_0.mp4", name + "_0.mp3", name + "_0.mp4.part", name + "_1.mp3.part"})
        writeFile(folder + "/" + out);
    QSettings settings;
    // The map is read, extended and written back whole, so recordings registered earlier keep
    // their entries. The key is the folder with a trailing slash and the value the recording's
    // name; keptUnconverted() has to build the key the same way.
    QVariantMap kept = settings.value(QLatin1String(kUnconvertedRecordsKey)).toMap();
    kept.insert(folder + "/", name);
    settings.setValue(QLatin1String(kUnconvertedRecordsKey), kept);
    return folder + "/" + name + "_0.mp4";
}

bool keptUnconverted(const QString& folder)
{
    const QVariantMap kept = QSettings().value(QLatin1String(kUnconvertedRecordsKey)).toMap();
    return kept.contains(folder + "/");
}

}  // namespace

// Delete takes the whole recording; never a file outside a recording folder of the recordings
// root, never one that another row lists, never one the transcoder converts right now.
TEST_F(Bridge, DeleteRemovesTheWholeRecordingAndNothingElse)
{
    // Covers deletion in order of difficulty: a lone recording, one being converted, two sharing a
    // folder, and rows whose file lies outside a recording folder. The helpers below keep the
    // cases short: add() returns a new row's id, del() sends the request and waits until it was
    // handled, and listed() asks the database.
    post(R"({methodName: "login", data: {token: "mt-3", user_info: {uid: "u-del", nick_name: "D"}}})");
    DBManager* db = DBManager::shareInstance();
    ASSERT_TRUE(db->isInitialized());
    // Names are appended to it directly, so it is used as a path that ends in a slash.
    const QString root = util::recordSavedPath(MacHelper::getExecutableName());
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The list is newest first, so its first entry right after the insert is the new row, and its
    // file_id is what the page would send.
    const auto add = [&](const QString& path) {
        db->insertRecord("c", "n", QFileInfo(path).fileName(), "t", 1, path, "");
        return db->getRecordingList(0, 1).at(0).toObject().value("file_id").toString();
    };
    // Clears the alerts first, so what is found afterwards comes from this deletion. A successful
    // deletion is not waited for by an event but by the answer to a second message.
    const auto del = [&](const QString& id) {
        alerts->clear();
        evaluate(view, QString(R"(window.send({methodName: "deleteLocalFile", data: {file_id: "%1"}}))").arg(id));
        // A later message answered: the delete was handled.
        evaluate(view, "window.got = []");
        post(R"({methodName: "getDisplayConfig"})");
    };
    const auto listed = [&](const QString& path) { return db->recordingPaths().contains(path); };

    // Not converted yet: the folder goes whole, and no later start converts it.
    const QString weekly = root + "2026-01-05-10-00-00-Weekly-123";
    const QString weeklyFile = makeRecording(weekly, "Weekly");
    del(add(weeklyFile));
    EXPECT_FALSE(QFileInfo::exists(weekly));
    EXPECT_FALSE(keptUnconverted(weekly));
    EXPECT_FALSE(listed(weeklyFile));
    EXPECT_TRUE(alerts->empty());
    EXPECT_TRUE(QFileInfo::exists(root));

    // Being converted: nothing goes, the user is told; once the conversion ends it can go.
    const QString busy = root + "2026-01-05-11-00-00-Busy-124";
    const QString busyFile = makeRecording(busy, "Busy");
    const QString busyId = add(busyFile);
    {
        // Holding this lock is how a running conversion is recognised. The block limits its
        // lifetime: at the closing brace the QLockFile is destroyed and the lock released, so the
        // same id can be deleted afterwards.
        QLockFile transcoder(busy + "/tmp/converting.lock");
        ASSERT_TRUE(transcoder.tryLock(0));
        // Refusal has to be complete: output, temporary files, the entry for the next start and
        // the database row are all still there.
        del(busyId);
        ASSERT_EQ(alerts->size(), 1u);
        EXPECT_EQ(alerts->back(), "This recording is being converted. Delete it once its conversion has ended.");
        EXPECT_TRUE(QFileInfo::exists(busyFile));
        EXPECT_TRUE(QFileInfo::exists(busy + "/tmp/audio_0.pcm"));
        EXPECT_TRUE(keptUnconverted(busy));
        EXPECT_TRUE(listed(busyFile));
    }
    del(busyId);
    EXPECT_FALSE(QFileInfo::exists(busy));
    EXPECT_FALSE(listed(busyFile));

    // Two recordings of one meeting share its folder: the first goes with its own files only.
    const QString pair = root + "2026-01-05-12-00-00-Pair-125";
    // makeRecording() gives this folder segment 0 in full and a .part file of segment 1; the line
    // below adds the finished segment 1 as a second recording.
    const QString first = makeRecording(pair, "Pair");
    const QString second = pair + "/Pair_1.mp4";
    writeFile(second);
    // The recorder's files of each segment: the first's go with it, and it is listed as deleted so
    // that no later conversion writes it again; the second's (and a tenth's) stay.
    const char* firstTmp[] = {"tmp/audio_stream_0.pcm", "tmp/audio_info_0.bin", "tmp/video_info_0.bin",
                              "tmp/video_stream_0_1.bin", "tmp/video_layout_0.bin"};
    const char* otherTmp[] = {"tmp/audio_stream_1.pcm", "tmp/video_info_1_0.bin", "tmp/video_info_10.bin",
                              "tmp/pauseInfo.bin"};
    for (const char* f : firstTmp) writeFile(pair + "/" + f);
    for (const char* f : otherTmp) writeFile(pair + "/" + f);
    const QString firstId = add(first), secondId = add(second);
    del(firstId);
    for (const char* gone : {"Pair_0.mp4", "Pair_0.mp3", "Pair_0.mp4.part"})
        EXPECT_FALSE(QFileInfo::exists(pair + "/" + gone)) << gone;
    for (const char* gone : firstTmp) EXPECT_FALSE(QFileInfo::exists(pair + "/" + gone)) << gone;
    for (const char* kept : {"Pair_1.mp4", "Pair_1.mp3.part", "tmp/audio_0.pcm"})
        EXPECT_TRUE(QFileInfo::exists(pair + "/" + kept)) << kept;
    for (const char* kept : otherTmp) EXPECT_TRUE(QFileInfo::exists(pair + "/" + kept)) << kept;
    // Holds the deleted segment's number, one line for it. Removing its files alone would not be
    // enough while the folder is still registered for conversion.
    QFile deleted(pair + "/tmp/deleted");
    EXPECT_TRUE(deleted.open(QIODevice::ReadOnly));
    EXPECT_EQ(deleted.readAll(), "0\n");
    EXPECT_TRUE(keptUnconverted(pair)) << "the other recording is no longer converted at the next start";
    // No other row lists a file in this folder any more, so this time the folder goes as a whole,
    // including the files the first deletion left.
    del(secondId);
    EXPECT_FALSE(QFileInfo::exists(pair));

    // A row naming a file outside the recordings root (or the root itself, or a link in the root
    // that leads elsewhere): the row goes, every file stays, the user is told where they are.
    const QString elsewhere = data + "/elsewhere/meet";
    const QString elsewhereFile = makeRecording(elsewhere, "Else");
    // A file that lies directly in the root. Treating its parent as a recording folder would
    // remove the whole recordings root.
    const QString inRoot = root + "Loose_0.mp4";
    writeFile(inRoot);
    const QString link = root + "2026-01-05-13-00-00-Link-126";
    // The link's name looks like a recording folder, but following it would delete files outside
    // the root.
    ASSERT_TRUE(QFile::link(elsewhere, link));
    struct Case { QString path, folderNamed; };
    // The user is told the folder as the row names it: the link's own path in the third case, not
    // its target. cleanPath drops the root's trailing slash so that the text can be found in the
    // message.
    for (const Case& c : {Case{elsewhereFile, elsewhere}, Case{inRoot, QDir::cleanPath(root)},
                          Case{link + "/Else_0.mp4", link}}) {
        del(add(c.path));
        EXPECT_FALSE(listed(c.path)) << qPrintable(c.path);
        ASSERT_EQ(alerts->size(), 1u) << qPrintable(c.path);
        EXPECT_TRUE(alerts->back().contains(c.folderNamed)) << qPrintable(alerts->back());
        EXPECT_TRUE(QFileInfo::exists(elsewhereFile));
        EXPECT_TRUE(QFileInfo::exists(elsewhere + "/tmp/audio_0.pcm"));
        EXPECT_TRUE(QFileInfo::exists(inRoot));
    }
    // The entry for the next start stays as well, since the recording was not deleted from the
    // disk.
    EXPECT_TRUE(keptUnconverted(elsewhere));
    // Removes the link itself; the folder it points to is untouched.
    QFile::remove(link);
    post(R"({methodName: "logout"})", 0, 300);
}

TEST_F(Bridge, ARecordingNotConvertedYetStartsTheTranscoderOnItsFolder)
{
    post(R"({methodName: "login", data: {token: "mt-2", user_info: {uid: "u-conv", nick_name: "C"}}})");
    DBManager* db = DBManager::shareInstance();
    ASSERT_TRUE(db->isInitialized());
    QTemporaryDir runs;
    // Takes the transcoder's place and records the arguments of each start, so the test sees what
    // would be converted without converting anything.
    StubProgram transcoder(runs.filePath("runs.txt"), "MeetingPlugIns", "zuvtranscode");
    // Recording folders whose absolute paths are 11 and 12 characters long.
    QTemporaryDir at11("/tmp/XXXXXX"), at12("/tmp/zXXXXXX");
    // The table expects a start for 12 characters and a message for 11, so the lengths must be
    // exact. "/tmp/" has 5 characters and the six that replace the X's make 11; the additional z
    // makes 12.
    ASSERT_EQ(at11.path().size(), 11);
    ASSERT_EQ(at12.path().size(), 12);
    const QString deep = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/recs/conv";
    QDir().mkpath(deep);
    struct Case { QString file; const char* message; QString name; };  // empty name: nothing starts
    // The name passed on is the file name up to its last underscore: Talk_x_3.mp4 gives Talk_x.
    // Without an underscore the whole file name is used, extension included. Apart from Cut_0.mp4
    // none of these files exists, which is the usual state of a recording that was not converted
    // yet.
    const Case cases[] = {
        {deep + "/Talk_x_3.mp4", "openNativeFile", "Talk_x"},
        {deep + "/NoMark.mp4", "openNative", "NoMark.mp4"},
        {at12.path() + "/R_0.mp4", "openNativeFile", "R"},
        {at11.path() + "/S_0.mp4", "openNativeFile", ""},
        {deep + "/Meet_1.mp4", "OpenFolder", "Meet"},
        {deep + "/Cut_0.mp4", "openNativeFile", "Cut"},  // begun by a conversion that was killed
    };
    // This one exists and has content, so a check for mere existence would open it. It has to
    // start the transcoder like the missing ones.
    QFile cut(deep + "/Cut_0.mp4");
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(QByteArray::fromHex("000000106674797069736f6d00000200") + QByteArray(32, 'x'));
    cut.close();
    int started = 0;
    for (const Case& c : cases) {
        // A conference id of its own for each row, so OpenFolder finds exactly the recording the
        // case has just inserted.
        const QString conference = "conv-" + QFileInfo(c.file).baseName();
        db->insertRecord(conference, "n", QFileInfo(c.file).fileName(), "t", 1, c.file, "");
        alerts->clear();
        // OpenFolder names the meeting while the other two name the file, so the parameter differs
        // by method. All of them lead to the same start of the transcoder.
        const QString data = QString(c.message) == "OpenFolder"
                                 ? "{conference_id: " + zuv::platform::WebView::jsString(conference) + "}"
                                 : "{url: " + zuv::platform::WebView::jsString(c.file) + "}";
        evaluate(view, QString("window.send({methodName: \"%1\", data: %2})").arg(c.message, data));
        if (c.name.isEmpty()) {
            ASSERT_TRUE(waitFor([&] { return !alerts->empty(); })) << c.file.toStdString();
            EXPECT_EQ(alerts->back(), "The recording's folder does not exist.");
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return transcoder.runs().size() == started + 1; })) << c.file.toStdString();
        // started counts the runs already checked; the post-increment picks the newest run and
        // moves on. Cases that start nothing leave it alone.
        const QStringList args = transcoder.runs().at(started++);
        ASSERT_EQ(args.size(), 4) << args.join(' ').toStdString();
        // Name, folder and log folder travel in Base64, so spaces and non-ASCII characters reach
        // the program as single arguments. The third argument is the language, 2 for Chinese and 1
        // otherwise. The folder is expected with two slashes at its end.
        EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(args[0].toLatin1())), c.name);
        EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(args[1].toLatin1())), QFileInfo(c.file).absolutePath() + "//");
        EXPECT_EQ(args[2], ZUVApp::getInstance()->isChinese() ? "2" : "1");
        EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(args[3].toLatin1())), MacHelper::getLogFolder());
        EXPECT_TRUE(alerts->empty());
    }
    // Six cases minus the one that starts nothing; a recording started twice would show here.
    EXPECT_EQ(transcoder.runs().size(), 5);
    post(R"({methodName: "logout"})", 0, 300);
}

TEST_F(Bridge, SecondaryWindowsOpenOncePerIdAndCloseOnLogout)
{
    PreMeetingService* service = wc->vc()->preMeetingService();
    // Placeholders are filled in when the window opens; the query checked below contains
    // lang=en-US in place of {LANG}.
    const QString url = server->base() + "/portal/?lang={LANG}&t={timestamp}";
    const QString open = QString(R"({methodName: "openWebWindow", data: {id: "w1", url: %1, title: "One"}})")
                             .arg(zuv::platform::WebView::jsString(url));
    post(open);
    // The same message again is answered again, but the id is already known, so there is still one
    // window. The counts passed to post() go on growing through the first part of this test.
    post(open, 2);
    EXPECT_EQ(events()[1][0].toString(), "openWebWindowCallback");
    EXPECT_EQ(service->webviewCount(), 1u);
    WebviewWC* w1 = service->webviewFor("w1");
    ASSERT_NE(w1, nullptr);
    EXPECT_EQ(w1->windowTitle(), "One");
    ASSERT_TRUE(waitFor([&] { return w1->vc()->isLoaded(); }));
    EXPECT_TRUE(w1->vc()->webView()->url().query().contains("lang=en-US"));
    // The shown window sends typed keys into its page, as the home window does.
    QWidget* keys = w1->focusWidget();
    ASSERT_NE(keys, nullptr);
    EXPECT_TRUE(keys == w1->vc()->webView() || w1->vc()->webView()->isAncestorOf(keys))
        << "keys would go to " << keys->metaObject()->className();
    // No id, and the description one level deeper. It still opens a window and is counted apart
    // from w1.
    post(blank(R"({methodName: "openWebWindow", data: {data: {url: "about:blank", title: "Two"}}})"), 3);
    EXPECT_EQ(service->webviewCount(), 2u);

    // A window the user closes leaves the registry once; its id then opens a new window.
    post(blank(R"({methodName: "openWebWindow", data: {id: "w3", url: "about:blank", title: "Three"}})"), 4);
    WebviewWC* w3 = service->webviewFor("w3");
    ASSERT_NE(w3, nullptr);
    w3->close();
    // The registry drops the window during close() already, before the window object itself is
    // released.
    EXPECT_EQ(service->webviewFor("w3"), nullptr);
    EXPECT_EQ(service->webviewCount(), 2u);
    waitFor([] { return false; }, 100);  // the closed window is released from the event loop
    post(blank(R"({methodName: "openWebWindow", data: {id: "w3", url: "about:blank", title: "Again"}})"), 5);
    ASSERT_NE(service->webviewFor("w3"), nullptr);
    EXPECT_EQ(service->webviewFor("w3")->windowTitle(), "Again");
    EXPECT_EQ(service->webviewCount(), 3u);

    // The window's own bridge: answers by callback id, known names for canIUse.
    zuv::platform::WebView* wv = w1->vc()->webView();
    // The served page has no callbackEventHandler, so the test adds one that records the pairs of
    // callback id and value in window.cb.
    evaluate(wv, "window.cb = []; window.callbackEventHandler = function (id, v) { window.cb.push([id, v]); }");
    // Method names are matched without regard to case: GetDevice and getpagestate are both
    // answered. The five messages are answered in the order they were sent, so cb[0] to cb[3] can
    // be checked by position.
    evaluate(wv, R"(window.send({callbackId: "a", methodName: "canIUse", data: {hanlerName: "getDevice"}}))");
    evaluate(wv, R"(window.send({callbackId: "b", methodName: "GetDevice"}))");
    evaluate(wv, R"(window.send({callbackId: "c", methodName: "Ready"}))");
    evaluate(wv, R"(window.send({callbackId: "d", methodName: "getpagestate", data: {x: 1}}))");
    evaluate(wv, R"(window.send({callbackId: "e", methodName: "openSystemApp", data: {url: "file:///etc/passwd"}}))");
    ASSERT_TRUE(waitFor([&] { return evaluate(wv, "window.cb.length").toInt() >= 5; }));
    const QJsonArray cb = QJsonDocument::fromJson(evaluate(wv, "JSON.stringify(window.cb)").toString().toUtf8()).array();
    EXPECT_EQ(cb[0][1].toObject().value("data").toBool(), true);
    EXPECT_EQ(cb[1][1].toObject().value("bridgeVersion").toString(), "2.0.0");
    // The same device as the meeting's and the chat's pages are told, never the hardware address.
    EXPECT_EQ(cb[1][1].toObject().value("deviceId").toString().toStdString(), MacHelper::installDeviceId().toStdString());
    // A method this bridge does not know is answered with bridgeError 1 rather than left open, so
    // the page's callback still fires.
    EXPECT_EQ(cb[2][1].toObject().value("bridgeError").toInt(), 1);
    EXPECT_EQ(cb[3][1].toObject().value("id").toString(), "w1");
    EXPECT_TRUE(cb[3][1].toObject().value("data").toString().contains("\"x\""));

    // A window showing a page of another origin gets no answers (no token, storage or clipboard).
    post(QString(R"({methodName: "openWebWindow", data: {id: "foreign", url: %1, title: "F"}})")
             .arg(zuv::platform::WebView::jsString(server->base("localhost") + "/other/")), 6);
    WebviewWC* foreign = service->webviewFor("foreign");
    ASSERT_NE(foreign, nullptr);
    ASSERT_TRUE(waitFor([&] { return foreign->vc()->isLoaded(); }));
    zuv::platform::WebView* fv = foreign->vc()->webView();
    // The handler is installed here too, so an answer would be recorded if one came. That makes
    // the empty list below meaningful.
    evaluate(fv, "window.cb = []; window.callbackEventHandler = function (id, v) { window.cb.push([id, v]); }");
    evaluate(fv, R"(window.send({callbackId: "x1", methodName: "getToken"}))");
    evaluate(fv, R"(window.send({callbackId: "x2", methodName: "getClipboardData"}))");
    evaluate(fv, R"(window.send({callbackId: "x3", methodName: "getLocalStorage", data: {key: "UC_TOKEN"}}))");
    waitFor([] { return false; }, 800);
    EXPECT_EQ(evaluate(fv, "window.cb.length").toInt(), 0);

    // Links to another host go to the desktop's browser; the window keeps its page.
    UrlRecorder urls;
    const QString elsewhere = server->base("localhost") + "/other/";
    // The page builds a link and clicks it by script. Being on another host, it has to arrive in
    // the recorder while the view stays on 127.0.0.1.
    evaluate(wv, QString("var a = document.createElement('a'); a.id = 'out'; a.href = %1; document.body.appendChild(a);"
                         "document.getElementById('out').click();").arg(zuv::platform::WebView::jsString(elsewhere)));
    ASSERT_TRUE(waitFor([&] { return !urls.opened.isEmpty(); }));
    EXPECT_EQ(urls.opened[0].toString(), elsewhere);
    EXPECT_EQ(wv->url().host(), "127.0.0.1");
    // A link to a file or to another scheme's handler is neither followed nor handed to the desktop.
    // A link to another host, clicked last, marks when the others would have been opened.
    QDesktopServices::setUrlHandler("zuvtestapp", &urls, "open");
    // Clicked by the mouse (the engine hands another scheme's link on only for a user's click), each
    // at a place of its own, so a click the page takes late still meets its own link.
    const QString marker = elsewhere + "?marker";
    // The first two must vanish without a trace and the last must be opened. Since the clicks are
    // handled in this order, the marker's arrival means the other two were decided before it.
    const QStringList links{"zuvtestapp:run", "file:///etc/passwd", marker};
    // Each link covers a square of 100 by 100 pixels, placed side by side at the left edges 0, 100
    // and 200, above the rest of the page.
    for (int i = 0; i < links.size(); ++i)
        evaluate(wv, QString("var a = document.createElement('a'); a.href = %1; a.textContent = 'x';"
                             "a.style = 'position:fixed;top:0;left:%2px;width:100px;height:100px;display:block;z-index:99';"
                             "document.body.appendChild(a);")
                         .arg(zuv::platform::WebView::jsString(links[i]))
                         .arg(i * 100));
    // The web engine takes mouse input in an inner widget, which the view names as its focus
    // proxy. Events sent to the view itself might not reach the page.
    QWidget* target = wv->focusProxy() ? wv->focusProxy() : wv;
    for (int i = 0; i < links.size(); ++i) {
        // The middle of each square: x is 50, 150 and 250, y is 50.
        const QPointF at(i * 100 + 50, 50);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        }
    }
    const bool marked = waitFor([&] { return urls.opened.size() >= 2; });
    // Unregistered before the first assertion that could leave the test, because the handler
    // refers to the local recorder.
    QDesktopServices::unsetUrlHandler("zuvtestapp");
    ASSERT_TRUE(marked) << "the last link was not handed to the desktop";
    QStringList opened;
    for (const QUrl& u : urls.opened) opened << u.toString();
    ASSERT_EQ(urls.opened.size(), 2) << opened.join(' ').toStdString();
    EXPECT_EQ(urls.opened[1].toString().toStdString(), marker.toStdString());
    // Drops the marker, which leaves one entry, so the popup's address below is again the second.
    urls.opened.removeLast();
    EXPECT_EQ(wv->url().host(), "127.0.0.1");
    // New-window requests make no view of their own; the address goes to the browser too.
    evaluate(wv, QString("window.open(%1)").arg(zuv::platform::WebView::jsString(server->base() + "/popup")));
    ASSERT_TRUE(waitFor([&] { return urls.opened.size() == 2; }));
    EXPECT_EQ(urls.opened[1].path(), "/popup");
    // w1, the window without an id, the second w3 and foreign. The popup request added none.
    EXPECT_EQ(service->webviewCount(), 4u);
    // Loading again keeps one spinner.
    w1->vc()->reloadClicked();
    w1->vc()->reloadClicked();
    // Two are allowed for a moment: a replaced spinner may still wait for its deferred deletion.
    // The loop below delivers those deletions itself until no spinner is left.
    EXPECT_LE(w1->vc()->findChildren<QProgressBar*>().size(), 2);
    ASSERT_TRUE(waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w1->vc()->findChildren<QProgressBar*>().isEmpty();
    }));
    EXPECT_EQ(w1->size(), QSize(800, 600));

    post(R"({methodName: "logout"})", 0, 300);
    EXPECT_EQ(service->webviewCount(), 0u);
}

TEST_F(Bridge, ASecondaryWindowOpensAnotherOncePerIdAndRaisesItAgain)
{
    PreMeetingService* service = wc->vc()->preMeetingService();
    post(R"({methodName: "login", data: {token: "window-token-9", user_info: {uid: "u-open", nick_name: "W"}}})");
    evaluate(view, "window.got = []");
    post(QString(R"({methodName: "openWebWindow", data: {id: "opener", url: %1, title: "O"}})")
             .arg(zuv::platform::WebView::jsString(server->base() + "/portal/")));
    WebviewWC* opener = service->webviewFor("opener");
    ASSERT_NE(opener, nullptr);
    ASSERT_TRUE(waitFor([&] { return opener->vc()->isLoaded(); }));
    zuv::platform::WebView* ov = opener->vc()->webView();
    evaluate(ov, "window.cb = []; window.callbackEventHandler = function (id, v) { window.cb.push([id, v]); }");
    int answers = 0;
    // Sends one openwebwindow message from the secondary page and waits until the number of
    // answers matches the number of messages sent. window.cb is never cleared here, so both only
    // grow.
    const auto send = [&](const QString& data) {
        evaluate(ov, QString(R"(window.send({callbackId: "o", methodName: "openwebwindow", data: %1}))").arg(data));
        ++answers;
        return waitFor([&] { return evaluate(ov, "window.cb.length").toInt() >= answers; });
    };
    // The description as a page message, and sent bare as the home page's data.
    struct Case { const char* id; const char* data; };
    // Three shapes of the same request: wrapped in data with the id inside, bare, and with the id
    // beside a nested data. In each the id has to be found, or the second request could not find
    // the first window.
    const Case cases[] = {
        {"child", R"({data: {id: "child", url: "about:blank", title: "Child"}})"},
        {"bare", R"({id: "bare", url: "about:blank", title: "Child"})"},
        {"nested", R"({id: "nested", data: {url: "about:blank", title: "Child"}})"},
    };
    for (const Case& c : cases) {
        const std::size_t before = service->webviewCount();
        ASSERT_TRUE(send(blank(c.data))) << c.id;
        WebviewWC* child = service->webviewFor(c.id);
        ASSERT_NE(child, nullptr) << c.id << ": the window's id was lost";
        EXPECT_EQ(child->windowTitle(), "Child") << c.id;
        // Hidden so that the second request has something to do: the same window object must
        // become visible again instead of a new one being made.
        child->hide();
        ASSERT_TRUE(send(blank(c.data))) << c.id;
        EXPECT_EQ(service->webviewCount(), before + 1) << c.id << ": a second window for one id";
        EXPECT_EQ(service->webviewFor(c.id), child) << c.id;
        EXPECT_TRUE(child->isVisible()) << c.id << ": the first window was not shown again";
    }
    // No address to load: an error, and no window; the home page hears {"data": false}, as it hears every
    // window opened. Bare parameters without an id are a page message without "data": no address either.
    const auto refusals = [&] {
        // Counts the exact pair of callback name and {"data": false} in the home page's record. An
        // answer for a window that did open does not match and is not counted.
        int n = 0;
        for (const QJsonValue& e : events())
            n += e.toArray() == QJsonArray{"openWebWindowCallback", QJsonObject{{"data", false}}};
        return n;
    };
    const char* refused[] = {
        R"({url: "http://127.0.0.1/", title: "Bare"})",
        R"({data: {title: "No address"}})",
        R"({data: {url: "page.html", title: "Relative"}})",
        R"({id: "gap", url: "", title: "Empty"})",
        // Only web addresses open a window.
        R"({id: "file", url: "file:///etc/passwd", title: "File"})",
        R"({id: "data", url: "data:text/html,<b>x</b>", title: "Data"})",
        R"({id: "script", url: "javascript:alert(1);", title: "Script"})",
        R"({id: "about", url: "about:blank", title: "About"})",
        R"({id: "nohost", url: "http:///etc/passwd", title: "No host"})",
    };
    const std::size_t windows = service->webviewCount();
    // Refusals the home page has heard so far. Each row must raise the number by exactly one, then
    // the new value becomes the base of the next row.
    int heard = 0;
    for (const char* data : refused) {
        ASSERT_TRUE(send(data)) << data;
        const QJsonArray cb = QJsonDocument::fromJson(evaluate(ov, "JSON.stringify(window.cb)").toString().toUtf8()).array();
        // The page that asked gets bridgeError 1, while the home page hears its own false. The
        // additional parentheses keep the braces' commas from splitting the macro's arguments.
        EXPECT_EQ(cb.last()[1].toObject(), (QJsonObject{{"bridgeError", 1}})) << data;
        EXPECT_TRUE(waitFor([&] { return refusals() == heard + 1; })) << data;
        heard = refusals();
        EXPECT_EQ(service->webviewCount(), windows) << data << ": a window without an address";
    }
    EXPECT_EQ(service->webviewFor("gap"), nullptr);
    // The home page's own call without an address, or with one that is no web address, is answered
    // false and opens nothing either.
    const char* homeRefused[] = {
        R"({id: "home-gap", title: "No address"})",
        R"({id: "home-file", url: "file:///etc/passwd", title: "File"})",
        R"({id: "home-script", data: {url: "javascript:alert(1);", title: "Script"}})",
    };
    for (const char* data : homeRefused) {
        // Sent from the home page, so there is no second page to answer; its one event is the
        // refusal.
        evaluate(view, QString(R"(window.send({methodName: "openWebWindow", data: %1}))").arg(data));
        EXPECT_TRUE(waitFor([&] { return refusals() == heard + 1; })) << data;
        heard = refusals();
        EXPECT_EQ(service->webviewCount(), windows) << data;
    }
    // An answer the page cannot take is logged, as the home page's are; one carrying the token only by
    // the error's kind, since the page's message may quote it.
    const qsizetype before = logLines().size();
    // Both texts must be found in the same line, and only lines written after the mark count.
    const auto logged = [&](const QString& start, const QString& part) {
        return waitFor([&] {
            for (qsizetype i = before; i < logLines().size(); ++i)
                if (logLines()[i].startsWith(start) && logLines()[i].contains(part))
                    return true;
            return false;
        });
    };
    // The handler puts the token into its error text. The log line may name the kind, RangeError,
    // and has to say that the rest was not logged.
    evaluate(ov, "window.callbackEventHandler = function (id, v) { throw new RangeError('got ' + v.token); }");
    evaluate(ov, R"(window.send({callbackId: "t", methodName: "getToken"}))");
    EXPECT_TRUE(logged("RangeError", "not logged"));
    // Calling an undefined handler throws a TypeError that names the function. This answer carries
    // no token, so the message itself is expected in the log.
    evaluate(ov, "window.callbackEventHandler = undefined");
    evaluate(ov, R"(window.send({callbackId: "d", methodName: "getDevice"}))");
    EXPECT_TRUE(logged("TypeError", "callbackEventHandler"));
    for (qsizetype i = before; i < logLines().size(); ++i)
        EXPECT_FALSE(logLines()[i].contains("window-token-9")) << logLines()[i].toStdString();
    post(R"({methodName: "logout"})", 0, 300);
}

// An answer that comes late (a request's) belongs to the page that asked: the window may show another
// page by then, of another site, which must not hear the portal's answer.
TEST_F(Bridge, ALateAnswerOfASecondaryWindowGoesOnlyToThePageThatAsked)
{
    // A bare socket server, so the test decides when the answer is sent: the connection waits in
    // it until the page has been replaced.
    QTcpServer slow;
    ASSERT_TRUE(slow.listen(QHostAddress::LocalHost));
    PreMeetingService* service = wc->vc()->preMeetingService();
    post(QString(R"({methodName: "openWebWindow", data: {id: "late", url: %1, title: "L"}})")
             .arg(zuv::platform::WebView::jsString(server->base() + "/portal/")));
    WebviewWC* w = service->webviewFor("late");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(waitFor([&] { return w->vc()->isLoaded(); }));
    zuv::platform::WebView* wv = w->vc()->webView();
    evaluate(wv, QString(R"(window.send({callbackId: "r-late", methodName: "request", data: {url: %1}}))")
                     .arg(zuv::platform::WebView::jsString(QString("http://127.0.0.1:%1/slow").arg(slow.serverPort()))));
    // Without this wait the new page could be loaded before the request was sent, and no late
    // answer would exist to test.
    ASSERT_TRUE(waitFor([&] { return slow.hasPendingConnections(); })) << "the request never went out";
    QTcpSocket* socket = slow.nextPendingConnection();

    // Another site's page takes the window's place, and waits for answers.
    wv->loadUrl(QUrl(server->base("localhost") + "/other/"));
    // Host and script are both checked, since the old page also has window.send and would satisfy
    // the second condition alone.
    ASSERT_TRUE(waitFor([&] {
        return wv->url().host() == "localhost" && evaluate(wv, "typeof window.send").toString() == "function";
    }));
    // The new page is ready to record an answer, so an empty list means none was delivered, not
    // that nobody listened.
    evaluate(wv, "window.cb = []; window.callbackEventHandler = function (id, v) { window.cb.push([id, v]); }");

    const QByteArray body = R"({"portal":"private"})";
    // A complete response written by hand. The exact Content-Length and the close let the client
    // see it as finished.
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                  + "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
    // The request object goes once its answer was handed on; a script run after it runs after the answer's.
    ASSERT_TRUE(waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w->vc()->findChildren<ZUVHttpRequest*>().isEmpty();
    })) << "the request never ended";
    EXPECT_EQ(evaluate(wv, "JSON.stringify(window.cb)").toString().toStdString(), "[]");
    post(R"({methodName: "logout"})", 0, 300);
}

// A page's request goes to a web server: a local file, a resource of the program or a data address is
// no page's to read through it. Each is answered once, as a request that reached no server.
TEST_F(Bridge, ASecondaryWindowsRequestReadsNoLocalFile)
{
    // A real file with known content, so reading it would succeed if it were attempted and the
    // content would appear in the answer.
    QTemporaryDir dir;
    const QString secret = dir.filePath("secret.txt");
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("private-content");
    file.close();
    PreMeetingService* service = wc->vc()->preMeetingService();
    post(QString(R"({methodName: "openWebWindow", data: {id: "local", url: %1, title: "L"}})")
             .arg(zuv::platform::WebView::jsString(server->base() + "/portal/")));
    WebviewWC* w = service->webviewFor("local");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(waitFor([&] { return w->vc()->isLoaded(); }));
    zuv::platform::WebView* wv = w->vc()->webView();
    evaluate(wv, "window.cb = []; window.callbackEventHandler = function (id, v) { window.cb.push([id, v]); }");
    // Includes the scheme in capitals, as schemes are not case-sensitive, and one ordinary web
    // address as proof that requests work at all.
    const QString targets[] = {
        QUrl::fromLocalFile(secret).toString(),
        "FILE://" + secret,
        "qrc:/qt-project.org/qmessagebox/images/qtlogo-64.png",
        "data:text/plain,private-content",
        server->base() + "/portal/",  // the one that is answered
    };
    // %1 occurs twice, so the address is also the callback id. That lets the answers be told apart
    // whatever order they arrive in.
    for (const QString& target : targets)
        evaluate(wv, QString(R"(window.send({callbackId: %1, methodName: "request", data: {url: %1}}))")
                         .arg(zuv::platform::WebView::jsString(target)));
    const int n = int(std::size(targets));
    ASSERT_TRUE(waitFor([&] { return evaluate(wv, "window.cb.length").toInt() >= n; }));
    const QJsonArray cb = QJsonDocument::fromJson(evaluate(wv, "JSON.stringify(window.cb)").toString().toUtf8()).array();
    // At least n were waited for; exactly n means that no request was answered twice.
    ASSERT_EQ(cb.size(), n);
    for (const QJsonValue& entry : cb) {
        const QString target = entry[0].toString();
        const QJsonObject v = entry[1].toObject();
        if (target.startsWith("http")) {
            EXPECT_EQ(v.value("statusCode").toInt(), 200);
            continue;
        }
        // Status 0 stands for a request that reached no server. The failure message gives just the
        // number of characters, not what was read.
        EXPECT_EQ(v.value("statusCode").toInt(), 0) << target.toStdString();
        EXPECT_TRUE(v.value("data").toString().isEmpty()) << target.toStdString() << " read "
                                                          << v.value("data").toString().size() << " characters";
    }
    post(R"({methodName: "logout"})", 0, 300);
}

TEST_F(Bridge, ItemConfigurationWaitsForItsFileInOneBoundedSequence)
{
    post(R"({methodName: "login", data: {token: "mt-1", user_info: {uid: "u-cfg", nick_name: "C"}}})");
    PreMeetingService* service = wc->vc()->preMeetingService();
    // Shortens the pause between two looks for the file; the waits of 700 and 600 ms below each
    // span about three such intervals.
    service->setItemConfigRetryIntervalForTesting(200);
    const QString file = MacHelper::getAppdataFolder() + "/DB/u-cfg/itemConfig.json";
    // A file left from an earlier run would be found at once and the waiting would not be tested.
    QFile::remove(file);
    evaluate(view, "window.got = []");
    // Two requests while the file is missing, each with its own callback name. They have to share
    // one sequence of retries, and each gets one answer when the file appears.
    evaluate(view, R"(window.send({methodName: "getItemConfig", data: {callbackMethodName: "cfgA"}}))");
    evaluate(view, R"(window.send({methodName: "getItemConfig", data: {callbackMethodName: "cfgB"}}))");
    waitFor([] { return false; }, 700);
    EXPECT_EQ(events().size(), 0);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"function_config": {"if_ol_pre": 1}})");
    f.close();
    ASSERT_TRUE(waitFor([&] { return events().size() >= 2; }, 5000));
    waitFor([] { return false; }, 600);
    const QJsonArray got = events();
    ASSERT_EQ(got.size(), 2);  // one answer per request, no piled-up timers answering again
    // Which of the two is answered first is left open, so the names are sorted before they are
    // compared.
    QStringList names{got[0][0].toString(), got[1][0].toString()};
    names.sort();
    EXPECT_EQ(names, (QStringList{"cfgA", "cfgB"}));
    EXPECT_EQ(got[0][1].toObject().value("function_config").toObject().value("if_ol_pre").toInt(), 1);
    // The service is shared with the other tests, so the regular interval is put back.
    service->setItemConfigRetryIntervalForTesting(PreMeetingService::kItemConfigRetryMs);
}

TEST_F(Bridge, ItemConfigurationRetriesEndAtTheirBound)
{
    post(R"({methodName: "login", data: {token: "mt-1", user_info: {uid: "u-cfg2", nick_name: "C"}}})");
    PreMeetingService* service = wc->vc()->preMeetingService();
    // 50 ms and three attempts bring the end within reach. The 500 ms waited after the third
    // attempt are ten intervals, time enough for a fourth to show.
    service->setItemConfigRetryIntervalForTesting(50);
    service->setItemConfigRetryLimitForTesting(3);
    const QString file = MacHelper::getAppdataFolder() + "/DB/u-cfg2/itemConfig.json";
    QFile::remove(file);
    evaluate(view, "window.got = []");
    evaluate(view, R"(window.send({methodName: "getItemConfig", data: {callbackMethodName: "cfgC"}}))");
    ASSERT_TRUE(waitFor([&] { return service->itemConfigAttemptsForTesting() >= 3; }, 5000));
    waitFor([] { return false; }, 500);
    EXPECT_EQ(service->itemConfigAttemptsForTesting(), 3) << "the sequence went on past its bound";
    // The file arriving after the sequence ended answers nobody.
    QDir().mkpath(QFileInfo(file).absolutePath());
    // Written after the sequence has ended. The request was given up with it, so the file's
    // arrival must not bring a late answer.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"function_config": {}})");
    f.close();
    waitFor([] { return false; }, 500);
    EXPECT_EQ(events().size(), 0);
    // Both values go back to the service's own constants for the tests that follow.
    service->setItemConfigRetryIntervalForTesting(PreMeetingService::kItemConfigRetryMs);
    service->setItemConfigRetryLimitForTesting(PreMeetingService::kItemConfigMaxAttempts);
}

TEST_F(Bridge, ASecondaryWindowsSpinnerStaysInItsCentreWhileThePageLoads)
{
    QTcpServer silent;  // takes the connection and never answers: the page stays loading
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // Built directly and not through the service, so it is in no registry and is destroyed at the
    // end of the test.
    WebviewWC window;
    window.loadURL(QString("http://127.0.0.1:%1/slow").arg(silent.serverPort()), "spin", "", "Slow", nullptr);
    window.showWebview();
    auto* spinner = window.vc()->findChild<QProgressBar*>();
    ASSERT_NE(spinner, nullptr);
    // The width condition makes sure the window has been laid out at its shown size. Before that,
    // spinner and window could share a centre by chance while both are still small.
    EXPECT_TRUE(waitFor([&] {
        return window.vc()->width() > 400 && spinner->geometry().center() == window.vc()->rect().center();
    })) << "spinner at " << spinner->x() << "," << spinner->y() << " in " << window.vc()->width() << "x"
        << window.vc()->height();
    window.close();
}

// A secondary window's address may carry tickets and tokens in its query, its fragment or its user
// part: no line the window logs while it opens and loads the page shows them.
QStringList* g_windowLines = nullptr;
// A message handler is a plain function and cannot capture, hence the global list. It does not
// forward lines, so what the window logs meanwhile stays out of logLines().
void recordWindowLine(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (g_windowLines) g_windowLines->append(message);
}

TEST_F(Bridge, ASecondaryWindowLogsItsAddressWithoutItsSecrets)
{
    // One marker for each place a secret may sit: tk-1 in the query, tk-2 in the fragment and tk-3
    // in the user part. A single search for "tk-" covers them.
    QUrl address(server->base() + "/portal/?ticket=tk-1#/view?token=tk-2");
    address.setUserInfo("u:tk-3");
    QStringList lines;
    g_windowLines = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(recordWindowLine);
    {
        // The inner block destroys the window while the recorder is still installed, so lines from
        // its closing are checked too. Then the handler is restored and the pointer cleared before
        // the list goes out of scope.
        WebviewWC window;
        window.loadURL(address.toString(), "secret", "", "Secret", nullptr);
        window.showWebview();
        waitFor([&] { return window.vc()->isLoaded(); });
        window.close();
    }
    qInstallMessageHandler(previous);
    g_windowLines = nullptr;
    // Without this check the loop below would also pass if the window had logged nothing about its
    // address.
    EXPECT_FALSE(lines.filter("url").isEmpty()) << "the window logged no address";
    for (const QString& line : lines) EXPECT_FALSE(line.contains("tk-")) << line.toStdString();
}

TEST_F(Bridge, ItemConfigurationFileFollowsTheEnvironmentAndFallsBackToTheSharedOne)
{
    post(R"({methodName: "login", data: {token: "mt-1", user_info: {uid: "u-env", nick_name: "V"}}})");
    const QString db = MacHelper::getAppdataFolder() + "/DB";
    // Writes a file whose single field names its origin, so an answer tells which file was read.
    // The ASSERT ends this lambda, not the test.
    const auto write = [](const QString& path, const QByteArray& which) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(R"({"which": ")" + which + R"("})");
    };
    // Starting point: both shared files and the user's own pre-release file exist, the user's own
    // product file does not.
    write(db + "/itemConfig.json", "shared");
    write(db + "/preitemConfig.json", "shared pre-release");
    write(db + "/u-env/preitemConfig.json", "own pre-release");
    QFile::remove(db + "/u-env/itemConfig.json");
    // A secondary window of the same user reads the same file.
    post(QString(R"({methodName: "openWebWindow", data: {id: "cfg", url: %1, title: "C"}})")
             .arg(zuv::platform::WebView::jsString(server->base() + "/portal/")), 2);
    WebviewWC* w = wc->vc()->preMeetingService()->webviewFor("cfg");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(waitFor([&] { return w->vc()->isLoaded(); }));
    zuv::platform::WebView* wv = w->vc()->webView();
    // Asks through the secondary window, whose answer wraps the configuration in data, while the
    // home page receives it directly. The return type is written out because a timeout returns an
    // empty value instead.
    const auto secondary = [&]() -> QJsonValue {
        evaluate(wv, "window.cb = []; window.callbackEventHandler = function (id, v) { window.cb.push(v); }");
        evaluate(wv, R"(window.send({callbackId: "c1", methodName: "getitemconfig"}))");
        if (!waitFor([&] { return evaluate(wv, "window.cb.length").toInt() >= 1; })) return {};
        return QJsonDocument::fromJson(evaluate(wv, "JSON.stringify(window.cb[0])").toString().toUtf8())
            .object()
            .value("data");
    };
    struct Case { const char* env; bool ownProductFile; const char* expected; };
    // Files written by one row stay for the next. Under ENV=1 the shared file is read first, then
    // the user's own once it exists; the last two rows pass over that file and read the
    // pre-release one.
    const Case cases[] = {
        {"ENV=1", false, "shared"},
        {"ENV=1", true, "own"},
        {"ENV=0", true, "own pre-release"},
        {"ENV=2", true, "own pre-release"},  // only 1 is the product environment
    };
    for (const Case& c : cases) {
        // Changes the environment alone; the page address stays, so the loaded page and the open
        // window go on working.
        configure(server->base() + "/portal/", {c.env});
        if (c.ownProductFile)
            write(db + "/u-env/itemConfig.json", "own");
        evaluate(view, "window.got = []");
        const QJsonArray got = post(R"({methodName: "getItemConfig"})");
        ASSERT_EQ(got.size(), 1) << c.env;
        EXPECT_EQ(got[0][1].toObject().value("which").toString().toStdString(), c.expected) << c.env;
        EXPECT_EQ(secondary().toObject().value("which").toString().toStdString(), c.expected) << c.env;
    }
    // Without a file of its own a pre-release user reads the shared pre-release one, never the product's.
    QFile::remove(db + "/u-env/preitemConfig.json");
    EXPECT_EQ(secondary().toObject().value("which").toString(), "shared pre-release");
    // With no cached file at all: the tool configuration shipped with the program.
    configure(server->base() + "/portal/");
    // Removes the four cached files, shared and own, of both environments. The answer must then
    // equal the shipped file as a whole.
    for (const char* f : {"/itemConfig.json", "/preitemConfig.json", "/u-env/itemConfig.json", "/u-env/preitemConfig.json"})
        QFile::remove(db + f);
    QFile shipped(QCoreApplication::applicationDirPath() + "/../Resources/Plugins/Config.json");
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly)) << "the build has no shipped tool configuration";
    EXPECT_EQ(secondary(), QJsonDocument::fromJson(shipped.readAll()).object());
    post(R"({methodName: "logout"})", 0, 300);
}

TEST_F(Bridge, SecondaryWindowRequestsKeepTheMeetingTokenFromOtherHosts)
{
    server->pages["/echo"] = R"({"ok":true})";
    PreMeetingService* service = wc->vc()->preMeetingService();
    post(R"({methodName: "login", data: {token: "secret-meeting-token", user_info: {uid: "u-req", nick_name: "Q"}}})");
    post(QString(R"({methodName: "openWebWindow", data: {id: "req", url: %1, title: "R"}})")
             .arg(zuv::platform::WebView::jsString(server->base() + "/portal/")), 2);
    WebviewWC* w = service->webviewFor("req");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(waitFor([&] { return w->vc()->isLoaded(); }));
    zuv::platform::WebView* wv = w->vc()->webView();
    evaluate(wv, "window.cb = []; window.callbackEventHandler = function (id, v) { window.cb.push([id, v]); }");
    // Forgets the page loads, so that the last recorded request is the one sent below.
    server->requests.clear();
    evaluate(wv, QString(R"(window.send({callbackId: "r1", methodName: "request", data: {url: %1, method: "post", data: {a: 1}}}))")
                     .arg(zuv::platform::WebView::jsString(server->base() + "/echo")));
    // The portal page itself may ask for the token and gets it. What must not happen is that the
    // request above carries it to a host outside the configuration.
    evaluate(wv, R"(window.send({callbackId: "t1", methodName: "getToken"}))");
    ASSERT_TRUE(waitFor([&] { return evaluate(wv, "window.cb.length").toInt() >= 2; }));
    const QJsonArray cb = QJsonDocument::fromJson(evaluate(wv, "JSON.stringify(window.cb)").toString().toUtf8()).array();
    // The request and the token answer can come in either order, so the entries are told apart by
    // their callback id.
    for (const auto& entry : cb) {
        const QJsonObject v = entry[1].toObject();
        if (entry[0].toString() == "r1") {
            EXPECT_EQ(v.value("statusCode").toInt(), 200);
            EXPECT_EQ(v.value("data").toString(), R"({"ok":true})");
        } else {
            EXPECT_EQ(v.value("token").toString(), "secret-meeting-token");
        }
    }
    ASSERT_FALSE(server->requests.isEmpty());
    const QByteArray head = server->requests.last();
    EXPECT_TRUE(head.startsWith("POST /echo"));
    // Header names are not case-sensitive, so the whole request is lower-cased before the search.
    EXPECT_FALSE(head.toLower().contains("zuv-meeting-token")) << "token sent to a host that is not configured";
    post(R"({methodName: "logout"})", 0, 300);
}

TEST_F(Bridge, AServerErrorShowsTheFailurePictureAndReloadRecovers)
{
    // The server has no page under this path, so the load ends with an error from the server
    // rather than with a lost connection.
    configure(server->base() + "/missing/");
    wc->vc()->reload();
    // Read straight after reload(), before any event has run: the loading state is set by the call
    // itself.
    EXPECT_TRUE(wc->vc()->isLoadingShown());
    ASSERT_TRUE(waitFor([&] { return wc->vc()->isFailureShown(); }));
    EXPECT_FALSE(wc->vc()->isPageShown());
    EXPECT_FALSE(wc->vc()->isLoadingShown());
    // The address is corrected before the reload, which reads the configuration again. The
    // following tests need the page this brings back.
    configure(server->base() + "/portal/");
    wc->vc()->reload();
    ASSERT_TRUE(waitFor([&] { return wc->vc()->isPageShown() && !wc->vc()->isFailureShown(); }));
    ASSERT_TRUE(waitFor([&] { return evaluate(view, "typeof window.send").toString() == "function"; }));
    EXPECT_TRUE(view->page()->profile()->httpUserAgent().endsWith(" ZUVRTCMacWebView/1.0.0"));
    // Several reloads have happened by now; a suffix appended at each of them would appear more
    // than once.
    EXPECT_EQ(view->page()->profile()->httpUserAgent().count("ZUVRTCMacWebView"), 1);
}

TEST_F(Bridge, TheProgressBarStartsAtAThirdAndGoesOnlyAtTheEnd)
{
    struct Case { double reported; double shown; bool visible; };
    // The bar shows max(0.3, reported): 0.1 is raised to 0.3 and 0.62 stays. At 0.999 it is still
    // visible, and exactly 1.0 hides it.
    const Case cases[] = {{0.1, 0.3, true}, {0.3, 0.3, true}, {0.62, 0.62, true}, {0.999, 0.999, true}, {1.0, 1.0, false}};
    bool loaded = false;
    auto c = QObject::connect(view, &zuv::platform::WebView::navigationFinished, [&] { loaded = true; });
    wc->vc()->reload();  // a load shows the bar again
    for (const Case& c : cases) {
        // The signal is emitted by hand and checked at once. No events run in between, so the
        // progress of the real load cannot mix with the values of the table.
        emit view->progressChanged(c.reported);
        EXPECT_NEAR(wc->vc()->progressValue(), c.shown, 0.001) << c.reported;
        EXPECT_EQ(wc->vc()->isProgressShown(), c.visible) << c.reported;
    }
    // The real load goes on meanwhile: the next test needs its page.
    ASSERT_TRUE(waitFor([&] { return loaded; }));
    QObject::disconnect(c);
    EXPECT_TRUE(waitFor([&] { return !wc->vc()->isProgressShown(); }));
}

TEST_F(Bridge, NoCredentialReachedTheLog)
{
    // Guards against passing on an empty record, for instance if the handler had not been
    // installed.
    ASSERT_GT(logLines().size(), 50);
    // Values that earlier tests sent as tokens, keys or attendee secrets. A new test with a
    // credential of its own has to add it here to be covered, and its value should not occur in
    // ordinary log text.
    for (const char* secret :
         {"mt-1", "mk-456", "at-123", "secret-meeting-token", "attendee-secret-9", "legacy", "window-token-9"}) {
        for (const QString& line : logLines())
            EXPECT_FALSE(line.contains(QLatin1String(secret))) << secret << " in: " << line.left(300).toStdString();
    }
}

// Runs last: the page view stays in its quitting state afterwards.
TEST_F(Bridge, ForceQuitRunsAPendingUpdateInsteadOfTerminatingAndDropsLaterMessages)
{
    int installs = 0;
    // Stands for a pending update: the installed block counts its calls instead of installing
    // anything.
    wc->vc()->setUpdateBlock([&] { ++installs; });
    ZUVApp::notify("FORCEQUIT", "");
    EXPECT_EQ(installs, 1);
    EXPECT_TRUE(wc->vc()->isQuiting());
    // Besides outlasting the terminate, this wait checks that a quitting view no longer answers
    // its page.
    post(R"({methodName: "getSettings"})", 0, 1500);  // past the one-second terminate that must not come
    EXPECT_EQ(events().size(), 0);
}

TEST(PageAddress, ComposedWithTheClientsParameters)
{
    // The space in the path shows the encoding: it has to come out as %20, while the parameters
    // are appended unencoded and the #/home fragment ends the address.
    configure("https://portal.example/home page/");
    const QString url = PreMeetingVC::composeInitialUrl(1700000000);
    EXPECT_EQ(url, "https://portal.example/home%20page/?platform=pc&version=" + ZUVApp::getInstance()->getAppVersion()
                       + "&v=5&t=1700000000&lang=" + (ZUVApp::getInstance()->isChinese() ? "zh-CN" : "en-US")
                       + "&mox-app-id=6e1f08c4-93ad-4d57-b2e0-7c5a19f3d826&env=product/#/home");
    // {uuid} is replaced in both places by the same value, and {UUID} in capitals stays as it is.
    // That makes it a separator: the left part ends with the value and the right part is the value
    // alone. 36 is the length of a UUID written without braces.
    const QString replaced = PreMeetingService::p_replaceUrlParam("x{MoxAppId}-{uuid}{UUID}{uuid}");
    EXPECT_TRUE(replaced.startsWith("x6e1f08c4-93ad-4d57-b2e0-7c5a19f3d826-"));
    EXPECT_TRUE(replaced.contains("{UUID}"));
    const QStringList parts = replaced.split("{UUID}");
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].right(36), parts[1]);
    EXPECT_EQ(PreMeetingService::p_replaceUrlParam("plain"), "plain");
    // Restores the address of the running test server; without Bridge tests in this run there is
    // none.
    if (Bridge::server)
        configure(Bridge::server->base() + "/portal/");
}

// A secondary window's address may carry a ticket or a token in its query or fragment: the log
// line of the replaced address keeps the address before them, and the window still gets it whole.
QStringList* g_replacedLines = nullptr;
void recordReplacedLine(QtMsgType, const QMessageLogContext&, const QString& message)
{
    // Keeps only the line under test, so other messages logged during the call do not disturb the
    // exact comparison.
    if (g_replacedLines && message.startsWith(QLatin1String("replaced url:")))
        g_replacedLines->append(message);
}

TEST(PageAddress, ItsLogLineCarriesNoQueryOrFragment)
{
    // The address is cut at the first "?" or "#", whichever comes first. The last row has neither
    // and is logged whole.
    const struct {
        const char* address;
        const char* logged;
    } cases[] = {
        {"https://h.example/page?ticket=tk-1&a=1", "replaced url: https://h.example/page"},
        {"https://h.example/p/#/view?token=tk-2", "replaced url: https://h.example/p/"},
        {"https://h.example/p?lang={lang}#tk-3", "replaced url: https://h.example/p"},
        {"https://h.example/plain/", "replaced url: https://h.example/plain/"},
    };
    for (const auto& c : cases) {
        QStringList lines;
        g_replacedLines = &lines;
        const QtMessageHandler previous = qInstallMessageHandler(recordReplacedLine);
        const QString replaced = PreMeetingService::p_replaceUrlParam(QString::fromLatin1(c.address));
        qInstallMessageHandler(previous);
        g_replacedLines = nullptr;
        // The joined lines must equal the expected one, so a second line with the same prefix
        // would fail too. The check after it compares the text behind the last "}": for the third
        // row that is "#tk-3", for rows without a placeholder the whole address.
        EXPECT_EQ(lines.join('\n').toStdString(), c.logged) << c.address;
        // The window's address keeps its query and fragment (past a placeholder's value).
        EXPECT_TRUE(replaced.endsWith(QString::fromLatin1(c.address).section('}', -1))) << replaced.toStdString();
    }
}

TEST(PageAddress, OnlyEnvironmentOneIsTheProduct)
{
    // Only the exact value 1 selects the product; an empty value and a negative one fall to
    // preproduction like any other number.
    const struct { const char* env; const char* expected; } cases[] = {
        {"ENV=1", "&env=product/#/home"},
        {"ENV=0", "&env=preproduction/#/home"},
        {"ENV=2", "&env=preproduction/#/home"},
        {"ENV=-1", "&env=preproduction/#/home"},
        {"ENV=", "&env=preproduction/#/home"},
    };
    for (const auto& c : cases) {
        configure("https://portal.example/", {c.env});
        EXPECT_TRUE(PreMeetingVC::composeInitialUrl(1700000000).endsWith(c.expected)) << c.env;
    }
    if (Bridge::server)
        configure(Bridge::server->base() + "/portal/");
}
