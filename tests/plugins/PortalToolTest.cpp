// The three classroom web-application tools loaded from ClassPlugIns, with our portal and
// meeting-tools pages served by the local meeting service: the teacher's handshake, the student's
// address and the changes that wait for its page, the page's own calls, the address rules.

#include <IToolPlugin.h>
#include <TestService.h>
#include <WebProfile.h>
#include <WebView.h>
#include <ZUVWebWidget.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPluginLoader>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QUrlQuery>

namespace {

// Turns the event loop until done() holds or ms have passed, handling events for about 20 ms at a
// time. Page loads and script answers arrive as events, so a plain sleep would never see them.
// done() is asked once more at the end, so a condition met in the last slice still counts.
bool waitFor(const std::function<bool()>& done, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

IToolPlugin* toolOf(const QString& name)
{
    // The loader going out of scope does not unload the library, and Qt hands out one root object
    // per library. The returned pointer therefore stays valid, and tests in this program share the
    // same tool with whatever handler and configuration it was last given.
    QPluginLoader loader(QCoreApplication::applicationDirPath() + "/../ClassPlugIns/lib" + name + ".so");
    QObject* root = loader.instance();
    // A library whose root has another class name counts as missing: the caller gets null and its
    // ASSERT_TRUE(tool) ends the test.
    if (!root || root->metaObject()->className() != name) return nullptr;
    // qt_metacast() looks the interface up by its identifier and returns an untyped address
    // already adjusted to that base, or null if the class does not know it. That is what makes the
    // static_cast valid.
    return static_cast<IToolPlugin*>(root->qt_metacast(ZUVTavora_IToolPlugin_IID));
}

// Text that is no JSON object becomes an empty object without a complaint, so a typing slip in a
// test literal shows up as {}.
QJsonObject obj(const char* text) { return QJsonDocument::fromJson(text).object(); }

QString base() { return QString::fromStdString(zuv::test::ServiceInfo::shared().restBase(0)); }

// Plays the host program: it answers the token request with whatever the test put in answer, notes
// the bridged calls and names the meeting-tools server.
struct Handler : IToolEventHandler {
    QJsonObject answer;
    QStringList bridged;
    QString toolsServer;
    void requestData(const QJsonObject& request, QJsonObject& out) override
    {
        // Requests of another type leave out as it came.
        if (request.value("type").toString() == "getToken") out = answer;
    }
    bool onHandleCommonBridge(QString method, const QJsonObject&, QString, QPointer<QWidget>) override
    {
        // Names are kept in order of arrival. ThePagesOwnCalls compares the whole list, so one
        // forwarded call too many fails as well.
        bridged << method;
        return true;
    }
    QString GetSettingValue(QString key) override { return key == "meeting_tools_server" ? toolsServer : QString(); }
};

// Mixes characters that must be escaped in a query (+ / =) with ones that stay as they are (- . _
// ~). Escaped, it reads t%2Bk%2Fn%3D-._~, and a raw plus could be read back as a space.
const char* const kToken = "t+k/n=-._~";

// host decides between the teacher's and the student's side, env between the two portal addresses
// of that side. The other values are fixed, so the address tests can compare the query word for
// word.
QJsonObject tokenAnswer(bool host, const char* env)
{
    return QJsonObject{{"type", "getToken"}, {"appid", "app1"}, {"conferenceId", "c9"}, {"token", kToken},
                       {"expire", "1700000000"}, {"lang", "en"}, {"host", host}, {"env", env},
                       {"user", QJsonObject{{"id", "u1"}, {"name", "Ann Lee"}}}};
}

// A Qt message handler is a plain function without a context argument, so the lines it gathers
// need a global.
QStringList g_log;
void collect(QtMsgType, const QMessageLogContext&, const QString& text) { g_log << text; }

// The business item each tool's teacher announces.
const char* eventOf(const QString& tool)
{
    if (tool == "QuizTool") return "temporary_question_event";
    if (tool == "PickerTool") return "random_roll_call_event";
    return "open_rush_to_answer_event";
}

// One fixture per tool name. The members are initialised in the order they stand in, so name must
// come before tool and buzzer, which are worked out from it.
struct Portal : ::testing::TestWithParam<const char*> {
    QString name = GetParam();
    IToolPlugin* tool = toolOf(name);
    Handler handler;
    // Becomes null by itself when the tool deletes its widget. ThePagesOwnCalls waits for that,
    // and the delete in the destructor then does nothing.
    QPointer<ZUVWebWidget> page;
    bool buzzer = name == "BuzzerTool";

    // Runs once before the first test of a suite, also for the suite derived from this one.
    // OnlySecurePortalsGetTheToken calls it by hand to put the addresses back. The file is written
    // at the latest when ini goes out of scope, so it is there when the constructor calls init().
    static void SetUpTestSuite()
    {
        // Both portal tools read their portals next to the program; the meeting-tools server is the host's.
        QSettings ini(QCoreApplication::applicationDirPath() + "/MeetConfig.ini", QSettings::IniFormat);
        for (const char* group : {"Exercise", "RandomRoll"}) {
            // The four addresses differ in their path alone, so the path of the opened page tells
            // which role and environment the tool chose.
            ini.setValue(QString(group) + "/TeacherPreUrl", base() + "/toolpages/portal/teacher-pre");
            ini.setValue(QString(group) + "/StudentPreUrl", base() + "/toolpages/portal/student-pre");
            ini.setValue(QString(group) + "/TeacherProUrl", base() + "/toolpages/portal/teacher");
            ini.setValue(QString(group) + "/StudentProUrl", base() + "/toolpages/portal/student");
        }
    }
    static void TearDownTestSuite() { QFile::remove(QCoreApplication::applicationDirPath() + "/MeetConfig.ini"); }

    Portal()
    {
        const QString origin = ZUVWebWidget::originOf(QUrl(base()));
        // The lambda holds its own copy of the origin, so it does not depend on the fixture. The
        // destructor replaces it with an empty function so that the next test starts without this
        // list.
        ZUVWebWidget::setSharedAllowedOrigins([origin] { return QSet<QString>{origin}; });
        handler.toolsServer = base() + "/toolpages/tools";
        if (tool) {
            // The handler and the configuration are set before init() and again for each test,
            // because the tool object outlives the fixture.
            tool->m_pEventHandler = &handler;
            tool->m_config.component = name;
            // 0.25 is exact in binary, so the float comes back from JSON as the double 0.25 and
            // can be compared for equality. 0.1f would come back as about 0.1000000015.
            tool->m_config.layout.left = 0.25f;
            tool->m_config.layout.z = 7;
            tool->m_config.layout.layer = "layer_tools_id";
            tool->init();
        }
    }
    ~Portal() override
    {
        // The page goes while the handler member still exists, since members are destroyed after
        // this body.
        delete page;
        ZUVWebWidget::setSharedAllowedOrigins({});
    }
    // Makes the asynchronous script call look synchronous: it turns the event loop until the
    // callback has stored the value. Without an answer in time the result is an invalid QVariant,
    // which reads as empty text.
    QVariant eval(const QString& script)
    {
        QVariant result;
        bool got = false;
        page->view()->evaluateJavaScript(script, [&](const QVariant& v, bool) { result = v, got = true; });
        waitFor([&] { return got; });
        return result;
    }
    QJsonArray calls()
    {
        // A page that is already gone counts as one without calls. The "|| []" in the script does
        // the same for a page whose own script has not run yet.
        if (!page) return {};
        return QJsonDocument::fromJson(eval("JSON.stringify(window.calls || [])").toString().toUtf8()).array();
    }
    // Waits for at least n calls and then reads them afresh. It returns what is there even after a
    // timeout, so callers check the exact size, which catches missing and surplus calls alike.
    QJsonArray waitCalls(int n)
    {
        waitFor([&] { return calls().size() >= n; });
        return calls();
    }
    static QJsonObject argOf(const QJsonArray& calls, int i)
    {
        // The JSON text goes into the script as it is: the page receives the object.
        return calls[i].toArray()[1].toObject();
    }
    // The page records a call as a pair: the event name at 0 and its argument at 1.
    static QString eventAt(const QJsonArray& calls, int i) { return calls[i].toArray()[0].toString(); }
    // Returns void because ASSERT_TRUE leaves the function with a bare return.
    void open(QWidget* w)
    {
        page = qobject_cast<ZUVWebWidget*>(w);
        ASSERT_TRUE(page);
        page->resize(400, 300);
        page->show();
    }
};

TEST_P(Portal, TheTeachersHandshakeAnnouncesOneBusinessItem)
{
    ASSERT_TRUE(tool);
    handler.answer = tokenAnswer(true, "preproduction");
    // The spies must exist before start(): widgetShowed is already counted when open() returns,
    // while started follows from the page's handshake and needs the event loop.
    QSignalSpy shown(tool, &IToolPlugin::widgetShowed);
    QSignalSpy started(tool, &IToolPlugin::started);
    open(tool->start(nullptr));
    EXPECT_EQ(shown.count(), 1);
    ASSERT_TRUE(waitFor([&] { return started.count() == 1; }));
    const QJsonArray got = waitCalls(1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(eventAt(got, 0), "onSomethingAdded");
    const QJsonObject added = argOf(got, 0);
    const QJsonObject expectedItem{{"eventName", "IcrBusinessEvent"},
                                   {"eventData", QJsonObject{{"type", eventOf(name)}, {"version", 1}}}};
    // Whole objects are compared, so an extra key fails too. The lesson code does not come from
    // the token answer; the page supplies it.
    EXPECT_EQ(added.value("data").toObject(),
              (QJsonObject{{"data", QJsonObject{{"lessonCode", "L7 a/b+c"}}}, {"title", name},
                           {"items", QJsonArray{expectedItem}}}));
    const QJsonObject layout = added.value("layout").toObject();
    EXPECT_EQ(layout.value("left").toDouble(), 0.25);
    EXPECT_EQ(layout.value("z").toInt(), 7);
    EXPECT_EQ(layout.value("layer").toString(), "layer_tools_id");
    EXPECT_TRUE(layout.value("visible").toBool());
    EXPECT_EQ(tool->data(page).value("items").toArray(), QJsonArray()) << "the items are cleared";
    EXPECT_EQ(started[0][0].value<QWidget*>(), page.data());

    const QUrl url = page->view()->url();
    if (buzzer) {
        EXPECT_EQ(url.toString(), base() + "/toolpages/tools/#/rushanswer");
    } else {
        EXPECT_EQ(url.path(), "/toolpages/portal/teacher-pre") << "any environment but \"product\" is pre-release";
        // The encoded form is compared because a decoded one would hide whether the token's + / =
        // were escaped. The user's JSON lies between the two checked ends and is compared decoded
        // further down.
        const QString query = url.query(QUrl::FullyEncoded);
        EXPECT_TRUE(query.startsWith("channel=tavora&moxAppId=app1&conferenceId=c9&token=t%2Bk%2Fn%3D-._~&"
                                     "expireTime=1700000000&user="))
            << query.toStdString();
        EXPECT_TRUE(query.endsWith("&lang=en&env=preproduction")) << query.toStdString();
        EXPECT_EQ(QUrlQuery(url).queryItemValue("user", QUrl::FullyDecoded), R"({"id":"u1","name":"Ann Lee"})");
    }

    // A reloaded page repeats the handshake.
    page->reload();
    // The spy still holds the first handshake, so the second one makes the count 2.
    ASSERT_TRUE(waitFor([&] { return started.count() == 2; }));
}

TEST_P(Portal, TheStudentOpensTheLessonAndGetsTheChangesThatCameBeforeItsPage)
{
    ASSERT_TRUE(tool);
    handler.answer = tokenAnswer(false, "product");
    // createWidget() alone opens no address. The student's page is chosen when the "add" message
    // brings the lesson code.
    open(tool->createWidget(QSize(0, 0), true));
    const QJsonObject add = obj(R"({"type":"add","id":"w1","data":{"data":{"lessonCode":"L7 a/b+c"},"items":[]}})");
    tool->recvData(page, add);
    // These changes come before the page can take them. The lists are joined in order of arrival,
    // giving n 1 and n 2, and the last message adds nothing because its items are no array.
    tool->recvData(page, obj(R"({"type":"change","data":{"items":[{"n":1}]}})"));
    tool->recvData(page, obj(R"({"type":"change","data":{"items":[{"n":2}]}})"));
    tool->recvData(page, obj(R"({"type":"change","data":{"items":"not a list"}})"));

    // QuizTool puts the early items into the "add" it hands to the page, which makes one call. The
    // other two pass "add" on unchanged and send the joined items as one change after it, which
    // makes two.
    const QJsonArray got = waitCalls(buzzer || name == "PickerTool" ? 2 : 1);
    const QUrl url = page->view()->url();
    if (buzzer) {
        // The code "L7 a/b+c" becomes L7%20a%2Fb%2Bc. In a portal's path the escaped slash keeps
        // the code one segment; here it is a query value in front of the fragment.
        EXPECT_EQ(url.toString(QUrl::FullyEncoded),
                  base() + "/toolpages/tools/?lessonCode=L7%20a%2Fb%2Bc#/rushanswer");
    } else {
        EXPECT_EQ(url.path(QUrl::FullyEncoded), "/toolpages/portal/student/quick-join/L7%20a%2Fb%2Bc");
    }
    ASSERT_GE(got.size(), 1);
    EXPECT_EQ(eventAt(got, 0), "onSomethingAdded");
    const QJsonArray early{QJsonObject{{"n", 1}}, QJsonObject{{"n", 2}}};
    if (name == "QuizTool") {
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(argOf(got, 0).value("data").toObject().value("items").toArray(), early);
    } else {
        ASSERT_EQ(got.size(), 2);
        EXPECT_EQ(argOf(got, 0), add);
        EXPECT_EQ(eventAt(got, 1), "onSomethingChanged");
        EXPECT_EQ(argOf(got, 1), (QJsonObject{{"items", early}}));
    }
    EXPECT_EQ(tool->data(page).value("items").toArray(), QJsonArray());

    // Once the page is ready a change goes to it at once.
    const int before = calls().size();
    tool->recvData(page, obj(R"({"type":"change","data":{"items":[{"n":3}]}})"));
    const QJsonArray after = waitCalls(before + 1);
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_EQ(eventAt(after, before), "onSomethingChanged");
    EXPECT_EQ(argOf(after, before), obj(R"({"items":[{"n":3}]})"));
}

TEST_P(Portal, ThePagesOwnCalls)
{
    ASSERT_TRUE(tool);
    handler.answer = tokenAnswer(true, "product");
    QSignalSpy started(tool, &IToolPlugin::started);
    open(tool->start(nullptr));
    ASSERT_TRUE(waitFor([&] { return started.count() == 1; }));

    QSignalSpy sent(tool, &IToolPlugin::dataSended);
    eval("post({methodName: 'onSomethingChanged', data: {items: [{x: 1}]}})");
    ASSERT_TRUE(waitFor([&] { return sent.count() == 1; }));
    // obj() returns objects only, so the expected array is wrapped in one and taken out again.
    EXPECT_EQ(sent[0][1].toJsonObject().value("items").toArray(), obj(R"({"a":[{"x":1}]})").value("a").toArray());
    // What the page itself sent is not kept as items waiting for the page.
    EXPECT_EQ(tool->data(page).value("items").toArray(), QJsonArray());

    eval("post({methodName: 'getConference', data: {}, callbackId: 'cb1'})");
    ASSERT_TRUE(waitFor([&] { return handler.bridged == QStringList{"getConference"}; }));

    QSignalSpy requested(tool, &IToolPlugin::dataRequested);
    eval("post({methodName: 'onSomethingRemoved', data: {}})");
    ASSERT_TRUE(waitFor([&] { return requested.count() == 1; }));
    EXPECT_EQ(requested[0][1].toJsonObject(), obj(R"({"type":"onSomethingRemoved"})"));
    EXPECT_TRUE(waitFor([&] { return page.isNull(); })) << "the page goes once the event loop runs";
}

// A replay of the tool's state (a message without "type") on the teacher's side: the exercise hands
// its page the replayed items and announces nothing; the other two start anew.
TEST_P(Portal, ATeachersReplay)
{
    ASSERT_TRUE(tool);
    handler.answer = tokenAnswer(true, "product");
    QSignalSpy started(tool, &IToolPlugin::started);
    open(tool->createWidget(QSize(0, 0), true));
    // Sent at once after createWidget(), so the replay has to wait for the page's handshake.
    tool->recvData(page, obj(R"({"data":{"data":{"lessonCode":"L7 a/b+c"},"items":[{"r":1}]}})"));
    const QJsonArray got = waitCalls(1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(eventAt(got, 0), "onSomethingAdded");
    const QJsonArray items = argOf(got, 0).value("data").toObject().value("items").toArray();
    if (name == "QuizTool") {
        EXPECT_EQ(items, obj(R"({"a":[{"r":1}]})").value("a").toArray());
        EXPECT_EQ(started.count(), 0);
    } else {
        const QJsonObject item{{"eventName", "IcrBusinessEvent"},
                               {"eventData", QJsonObject{{"type", eventOf(name)}, {"version", 1}}}};
        // The replayed {"r":1} is gone: the tool's own announcement has taken its place.
        EXPECT_EQ(items, QJsonArray{item});
        EXPECT_EQ(started.count(), 1);
    }
    EXPECT_EQ(tool->data(page).value("items").toArray(), QJsonArray());
}

// Each name serves as library name, class name and expected title at once.
INSTANTIATE_TEST_SUITE_P(ClassroomTools, Portal, ::testing::Values("QuizTool", "PickerTool", "BuzzerTool"));

// A type of its own lets these tests run for the two portal tools alone; the ini file has no group
// for the buzzer.
struct PortalAddress : Portal {};

TEST_P(PortalAddress, PairsEncodingAndLogs)
{
    ASSERT_TRUE(tool);
    struct Case {
        const char* env;
        bool host;
        const char* lesson;  // null: the add message names none
        const char* path;
    };
    // The environment is compared with its case, so "Product" picks the pre-release portal.
    // Without a lesson code the student's path ends in an empty segment. "../x?y=1#z" becomes
    // ..%2Fx%3Fy%3D1%23z, so it can neither climb the path nor start a query or fragment.
    const Case cases[] = {
        {"product", true, nullptr, "/toolpages/portal/teacher"},
        {"Product", true, nullptr, "/toolpages/portal/teacher-pre"},
        {"product", false, nullptr, "/toolpages/portal/student/quick-join/"},
        {"test", false, "../x?y=1#z", "/toolpages/portal/student-pre/quick-join/..%2Fx%3Fy%3D1%23z"},
    };
    g_log.clear();
    // The loop uses EXPECT, not ASSERT: an early return would leave collect installed for the
    // tests that follow.
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    for (const Case& c : cases) {
        handler.answer = tokenAnswer(c.host, c.env);
        std::unique_ptr<QWidget> w(tool->createWidget(QSize(0, 0), true));
        QJsonObject inner;
        if (c.lesson) inner["lessonCode"] = c.lesson;
        tool->recvData(w.get(), QJsonObject{{"type", "add"}, {"data", QJsonObject{{"data", inner}}}});
        // The address is set during recvData(), so nothing has to load and the event loop need not
        // run.
        const QUrl url(static_cast<ZUVWebWidget*>(w.get())->url());
        EXPECT_EQ(url.path(QUrl::FullyEncoded), c.path) << c.env << c.host;
        EXPECT_TRUE(url.fragment().isEmpty()) << "a lesson code cannot add a fragment";
        EXPECT_EQ(QUrlQuery(url).queryItemValue("env"), c.env);
        EXPECT_EQ(QUrlQuery(url).allQueryItemValues("channel").size(), 1);
    }
    qInstallMessageHandler(previous);
    for (const QString& line : g_log) {
        // The token is looked for both escaped and raw, since a log line may hold the whole
        // address or the answer itself.
        EXPECT_FALSE(line.contains("t%2Bk") || line.contains(kToken)) << line.toStdString();
        EXPECT_FALSE(line.contains("Ann")) << line.toStdString();
    }
    // No host callback: no token request and no page.
    tool->m_pEventHandler = nullptr;
    std::unique_ptr<QWidget> w(tool->createWidget(QSize(0, 0), true));
    tool->recvData(w.get(), obj(R"({"type":"add"})"));
    EXPECT_TRUE(static_cast<ZUVWebWidget*>(w.get())->url().isEmpty());
}

TEST_P(PortalAddress, OnlySecurePortalsGetTheToken)
{
    ASSERT_TRUE(tool);
    const QString path = QCoreApplication::applicationDirPath() + "/MeetConfig.ini";
    const QString group = name == "QuizTool" ? "Exercise" : "RandomRoll";
    {
        // The block ends the QSettings object, which writes the file before init() reads the
        // addresses again.
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue(group + "/TeacherProUrl", "http://127.0.0.1:1/plain");
    }
    tool->init();
    handler.answer = tokenAnswer(true, "product");
    // The plain address is replaced by the built-in secure portal.
    auto* started = static_cast<ZUVWebWidget*>(tool->start(nullptr));
    EXPECT_TRUE(started->url().startsWith("https://")) << started->url().toStdString();
    EXPECT_FALSE(started->url().contains("127.0.0.1:1"));
    delete started;
    // The file is shared by the whole suite, so the usual addresses are put back; the next
    // fixture's init() picks them up.
    SetUpTestSuite();
}

// A school's portal from MeetConfig.ini is none of the meeting's configured servers: its pages
// still reach the tool, which opened them.
TEST_P(PortalAddress, APortalOutsideTheConfiguredServersStillTalksToItsTool)
{
    ASSERT_TRUE(tool);
    // Replaces the list set by the constructor with one that lacks the page's origin. started can
    // then come only if the tool accepts its own page's message all the same.
    ZUVWebWidget::setSharedAllowedOrigins([] { return QSet<QString>{"https://meeting.example"}; });
    handler.answer = tokenAnswer(true, "product");
    QSignalSpy started(tool, &IToolPlugin::started);
    open(tool->start(nullptr));
    EXPECT_TRUE(waitFor([&] { return started.count() == 1; }, 15000)) << "the teacher page's ready was refused";
}

// The buzzer's teacher side is the host's, as for the other two: opening it is not enough.
TEST(BuzzerTool, TheTeacherSideFollowsTheHostRole)
{
    IToolPlugin* tool = toolOf("BuzzerTool");
    ASSERT_TRUE(tool);
    Handler handler;
    handler.toolsServer = "https://tools.example";
    handler.answer = tokenAnswer(false, "product");
    tool->m_pEventHandler = &handler;
    std::unique_ptr<QWidget> opened(tool->start(nullptr));
    // Without the host role, start() opens the student's address. No "add" has named a lesson, so
    // the code is empty; the host's address below has no query at all.
    EXPECT_EQ(static_cast<ZUVWebWidget*>(opened.get())->url(), "https://tools.example/?lessonCode=#/rushanswer");
    handler.answer = tokenAnswer(true, "product");
    std::unique_ptr<QWidget> asHost(tool->start(nullptr));
    EXPECT_EQ(static_cast<ZUVWebWidget*>(asHost.get())->url(), "https://tools.example/#/rushanswer");
    // The handler is a local object and the tool lives on, so the pointer is cleared before it
    // dangles.
    tool->m_pEventHandler = nullptr;
}

INSTANTIATE_TEST_SUITE_P(PortalTools, PortalAddress, ::testing::Values("QuizTool", "PickerTool"));

}  // namespace

int main(int argc, char** argv)
{
    // Comes before QApplication because Qt reads its environment settings while it starts.
    zuv::platform::WebProfile::prepareEnvironment();
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
