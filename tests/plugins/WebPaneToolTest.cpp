// The two web-pane tools loaded from ClassPlugIns, with real pages under X: the start text, the
// change cache before the page is ready, received addresses, the page's own changes; the browser
// pane's window.

#include "MiniHttpServer.h"

#include <IToolPlugin.h>
#include <WebProfile.h>
#include <WebView.h>
#include <ZUVWebWidget.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPluginLoader>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// The default limit is generous because a real page has to load; a condition that holds already
// returns without touching the event loop.
bool waitFor(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

IToolPlugin* toolOf(const QString& name)
{
    QPluginLoader loader(QCoreApplication::applicationDirPath() + "/../ClassPlugIns/lib" + name + ".so");
    QObject* root = loader.instance();
    // The name check keeps a wrong library from passing for the tool; callers see null and stop at
    // their assertion.
    if (!root || root->metaObject()->className() != name) return nullptr;
    return static_cast<IToolPlugin*>(root->qt_metacast(ZUVTavora_IToolPlugin_IID));
}

QJsonObject obj(const char* text) { return QJsonDocument::fromJson(text).object(); }

// The tool reaches the page through H5CommonBridgeMethod, which records each event with its data,
// and the page reaches the tool through post(). A newly loaded page starts with an empty list, so
// calls recorded before a navigation are gone after it.
const QByteArray kPage = R"(<html><head><script>
window.calls = [];
window.H5CommonBridgeMethod = function (e, d) { calls.push([e, d]); };
function post(body) { window.webkit.messageHandlers.commonbridge.postMessage(body); }
</script></head><body>page</body></html>)";

// For tests that need the tool but no served page.
struct EachTool : ::testing::TestWithParam<const char*> {
    IToolPlugin* tool = toolOf(GetParam());
};

TEST_P(EachTool, StartSizes)
{
    ASSERT_TRUE(tool);
    struct Case {
        const char* text;
        QSize size;
        bool osr;
    };
    // The size is the parent's size times the fraction, less 9 in width and 38 in height: 1000 *
    // 0.5 - 9 = 491 and 800 * 0.5 - 38 = 362. 1000 * 0.005 - 9 would be negative and becomes 0.
    // Only the exact spelling cloud_drive_id turns osr off, and text that is no JSON object gives
    // the defaults.
    const Case cases[] = {
        {R"({"parentWidth":1000,"width":0.5,"parentHeight":800,"height":0.5})", {491, 362}, true},
        {R"({"parentWidth":1000,"width":0.005,"parentHeight":800,"height":0.5})", {0, 362}, true},
        {R"({"PluginId":"cloud_drive_id"})", {0, 0}, false},
        {R"({"PluginId":"Cloud_Drive_Id"})", {0, 0}, true},
        {"[1]", {0, 0}, true},
        {"not json", {0, 0}, true},
    };
    for (const Case& c : cases) {
        QVariantMap args;
        // Called by name through the meta-object, so the test needs no header of the tool's own
        // class. invokeMethod() returns false if no method fits the name and arguments.
        ASSERT_TRUE(QMetaObject::invokeMethod(tool, "startArguments", Q_RETURN_ARG(QVariantMap, args),
                                              Q_ARG(QString, QString::fromLatin1(c.text))));
        EXPECT_EQ(args.value("size").toSize(), c.size) << c.text;
        EXPECT_EQ(args.value("osr").toBool(), c.osr) << c.text;
    }
}

TEST_P(EachTool, StartTextBecomesWidgetProperties)
{
    ASSERT_TRUE(tool);
    QSignalSpy shown(tool, &IToolPlugin::widgetShowed);
    QSignalSpy started(tool, &IToolPlugin::started);
    QSignalSpy attrs(tool, &IToolPlugin::parentWidgetAttrChanged);

    const QString empty = "{}";
    // An empty object and a null text differ: both emit started, but only the null text below also
    // emits widgetShowed.
    QPointer<QWidget> bare = tool->start(&empty);
    ASSERT_TRUE(bare);
    EXPECT_EQ(shown.count(), 0);
    EXPECT_EQ(started.count(), 1);
    // A key missing from the text sets no property at all, which is not the same as a property
    // holding false.
    EXPECT_FALSE(bare->property("PluginId").isValid());
    EXPECT_EQ(tool->data(bare), obj(R"({"title":"","touchMode":"","url":""})"));
    EXPECT_EQ(tool->data(nullptr), QJsonObject());
    QPointer<QWidget> nullText = tool->start(nullptr);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(started.count(), 2);

    // Several keys change their name on the way: id becomes webCtrlId, isCloseByH5 closeByH5 and
    // component_name componentName. option is stored under pluginConfig as compact JSON text.
    const QString text = R"({"PluginId":"browser_id","singletonId":"s","local":true,"id":"w1","isCloseByH5":true,
        "component_name":"Browser","option":{"a":1},"minimizable":false})";
    QPointer<QWidget> w = tool->start(&text);
    ASSERT_TRUE(w);
    EXPECT_EQ(shown.count(), 2);
    EXPECT_EQ(w->property("PluginId").toString(), "browser_id");
    EXPECT_EQ(w->property("webCtrlId").toString(), "w1");
    EXPECT_TRUE(w->property("closeByH5").toBool());
    EXPECT_TRUE(w->property("local").toBool());
    EXPECT_EQ(w->property("componentName").toString(), "Browser");
    EXPECT_EQ(w->property("pluginConfig").toString(), R"({"a":1})");
    EXPECT_FALSE(w->property("minimizable").toBool());
    // An unset property also reads as false, so isValid() is what proves that the false was really
    // stored.
    EXPECT_TRUE(w->property("minimizable").isValid());
    EXPECT_FALSE(w->property("maximizable").isValid());
    EXPECT_FALSE(w->property("web_ready").toBool());
    // Only "minimizable" of the frame keys: the frame keeps everything else (-1).
    ASSERT_EQ(attrs.count(), 1);
    // Argument 1 is the title and 2 the touch mode, 3 to 6 are the position and size, and 7 to 11
    // the frame's switches: 1 for on, 0 for off, -1 for not mentioned. Here "minimizable":false
    // makes number 8 a 0.
    const QList<QVariant> a = attrs.takeFirst();
    EXPECT_EQ(a[1].toString(), "");
    for (int i = 3; i <= 6; ++i) EXPECT_EQ(a[i].toFloat(), -1.0f) << i;
    for (int i = 7; i <= 11; ++i) EXPECT_EQ(a[i].toInt(), i == 8 ? 0 : -1) << i;
    for (QWidget* widget : {bare.data(), nullText.data(), w.data()}) delete widget;
}

TEST_P(EachTool, ReceivedFrameChanges)
{
    ASSERT_TRUE(tool);
    const QString empty = "{}";
    QPointer<QWidget> w = tool->start(&empty);
    ASSERT_TRUE(w);
    QSignalSpy attrs(tool, &IToolPlugin::parentWidgetAttrChanged);
    // With a layout object the frame values come from there alone: left is 0.1, not the 0.9 of x,
    // and resizable in data stays unmentioned. Title and touch mode are still read from data.
    tool->recvData(w, obj(R"({"type":"change","layout":{"left":0.1,"top":0.2,"width":0.3},
        "data":{"x":0.9,"resizable":true,"title":"T","touchMode":"pen"}})"));
    // Without a layout the frame values are read from data, so x becomes the left edge.
    tool->recvData(w, obj(R"({"type":"change","data":{"x":0.5,"resizable":true,"minimized":"yes"}})"));
    // A layout action that carries no layout emits nothing, which is why the count below is 2 and
    // not 3.
    tool->recvData(w, obj(R"({"action":"onSomethingLayoutChanged"})"));
    ASSERT_EQ(attrs.count(), 2);
    const QList<QVariant> byLayout = attrs[0], byData = attrs[1];
    EXPECT_EQ(byLayout[1].toString(), "T");
    EXPECT_EQ(byLayout[2].toString(), "pen");
    EXPECT_EQ(byLayout[3].toFloat(), 0.1f);
    EXPECT_EQ(byLayout[6].toFloat(), -1.0f);
    for (int i = 7; i <= 11; ++i) EXPECT_EQ(byLayout[i].toInt(), -1) << i;
    // The signal's title is empty because the second message has none, yet the window keeps "T"
    // from the first.
    EXPECT_EQ(byData[1].toString(), "") << "an empty title is passed as it is";
    EXPECT_EQ(byData[3].toFloat(), 0.5f);
    EXPECT_EQ(byData[7].toInt(), 1);
    EXPECT_EQ(byData[11].toInt(), 0) << "a value that is no boolean reads as 0";
    EXPECT_EQ(w->windowTitle(), "T");
    EXPECT_EQ(tool->data(w).value("touchMode").toString(), "pen");
    delete w;
}

INSTANTIATE_TEST_SUITE_P(WebPaneTools, EachTool, ::testing::Values("WebPaneTool", "HtmlPaneTool"));

// Serves two pages from a local server and opens the tool on the first. The destructor deletes the
// window in its body, while the server member is still alive.
struct WebPane : ::testing::TestWithParam<const char*> {
    MiniHttpServer server;
    IToolPlugin* tool = toolOf(GetParam());
    QPointer<QWidget> window;
    // Either the window itself or a child of it, so it is valid only as long as the window is.
    ZUVWebWidget* page = nullptr;

    WebPane()
    {
        // Both addresses serve the same page, so tests tell them apart by the path.
        server.pages["/"] = kPage;
        server.pages["/second"] = kPage;
        const QString origin = ZUVWebWidget::originOf(QUrl(server.base()));
        // Admits the server's origin; the destructor takes the list back so it does not reach the
        // next test.
        ZUVWebWidget::setSharedAllowedOrigins([origin] { return QSet<QString>{origin}; });
    }
    ~WebPane() override
    {
        delete window;
        ZUVWebWidget::setSharedAllowedOrigins({});
    }
    // Returns true once the served page has finished loading. Callers assert on it before they use
    // page, which eval() and path() read without a check.
    bool open()
    {
        const QString text = QJsonDocument(QJsonObject{{"url", server.base() + "/"}, {"title", "Browser"}}).toJson();
        window = tool->start(&text);
        if (!window) return false;
        page = qobject_cast<ZUVWebWidget*>(window);
        // One tool may return the web widget itself and another a window around it; both end up in
        // page.
        if (!page) page = window->findChild<ZUVWebWidget*>();
        window->show();
        // The path is tested first because an initial blank page can report "complete" as well.
        return page && waitFor([&] { return path() == "/" && eval("document.readyState") == "complete"; });
    }
    // Waits for the asynchronous answer, handling other events meanwhile, so signals may fire and
    // pages may change during the call. An unanswered script gives an invalid QVariant.
    QVariant eval(const QString& script)
    {
        QVariant result;
        bool got = false;
        page->view()->evaluateJavaScript(script, [&](const QVariant& v, bool) { result = v, got = true; });
        waitFor([&] { return got; });
        return result;
    }
    QJsonArray calls() { return QJsonDocument::fromJson(eval("JSON.stringify(calls)").toString().toUtf8()).array(); }
    QString path() { return page->view()->url().path(); }
    // Messages go to the window start() returned, not to the inner page, because that is the
    // widget the tool knows.
    void receive(const char* message) { tool->recvData(window, obj(message)); }
};

TEST_P(WebPane, ChangesBeforeReadyAreCachedAndHandedBackAtTheHandshake)
{
    ASSERT_TRUE(tool);
    ASSERT_TRUE(open());
    EXPECT_EQ(window->property("wnd_title").toString(), "Browser");
    QSignalSpy requested(tool, &IToolPlugin::dataRequested);
    receive(R"({"type":"change","data":{"n":1}})");
    // REPLACE drops what was cached before, here n 1. The next change has no mode and is added
    // behind it, so the handshake finds n 2 and n 3.
    receive(R"({"type":"change","data":{"n":2,"changeMode":"REPLACE"}})");
    receive(R"({"type":"change","data":{"n":3,"title":"T3"}})");
    // The title takes effect at once, although the change itself still waits for the page.
    EXPECT_EQ(window->windowTitle(), "T3");
    EXPECT_EQ(calls(), QJsonArray()) << "no page event before the page is ready";

    eval("post({methodName: 'ready', data: {}})");
    // The cached changes do not go straight to the page: each one leaves as a dataRequested
    // signal, in the order received.
    ASSERT_TRUE(waitFor([&] { return requested.count() == 2; }));
    EXPECT_EQ(requested[0][1].toJsonObject().value("data").toObject().value("n").toInt(), 2);
    EXPECT_EQ(requested[1][1].toJsonObject().value("data").toObject().value("n").toInt(), 3);
    EXPECT_EQ(requested[1][1].toJsonObject().value("cmd").toString(), "onSomethingAdded");
    EXPECT_TRUE(window->property("web_ready").toBool());

    // With the handshake done, a change skips the cache and becomes a page event.
    receive(R"({"type":"change","data":{"n":4}})");
    ASSERT_TRUE(waitFor([&] { return calls().size() == 1; }));
    EXPECT_EQ(calls()[0].toArray()[0].toString(), "onSomethingChanged");
    EXPECT_EQ(calls()[0].toArray()[1].toObject(), obj(R"({"n":4})"));

    // The page's own change goes out with the window's state; the cache then reads empty.
    QSignalSpy sent(tool, &IToolPlugin::dataSended);
    eval("post({methodName: 'onSomethingChanged', data: {a: 1}})");
    ASSERT_TRUE(waitFor([&] { return sent.count() == 1; }));
    // The page sent nothing but a; title, url and touch mode are added from the window. "T3" shows
    // that the cached change had updated that state.
    EXPECT_EQ(sent[0][1].toJsonObject(),
              (QJsonObject{{"a", 1}, {"title", "T3"}, {"url", server.base() + "/"}, {"touchMode", ""}}));
    requested.clear();
    eval("post({methodName: 'ready', data: {}})");
    ASSERT_TRUE(waitFor([&] { return requested.count() == 1; }));
    // With nothing cached, a ready still makes one request, now carrying the window's own address.
    EXPECT_EQ(requested[0][1].toJsonObject().value("url").toString(), server.base() + "/");
}

TEST_P(WebPane, AReceivedAddressReloadsOnlyWebAndBundlePages)
{
    ASSERT_TRUE(tool);
    ASSERT_TRUE(open());
    // Script, file, FTP and data addresses must leave the stored address untouched. Comparing the
    // property suffices, as it changes during recvData(), before a page loads.
    for (const char* refused : {"javascript:alert(1)", "file:///etc/passwd", "ftp://127.0.0.1/x", "data:text/html,x"}) {
        tool->recvData(window, QJsonObject{{"type", "change"}, {"data", QJsonObject{{"url", refused}}}});
        EXPECT_EQ(window->property("wnd_url").toString(), server.base() + "/") << refused;
    }
    // The same address does not reload; another one does.
    receive(QJsonDocument(QJsonObject{{"type", "change"}, {"data", QJsonObject{{"url", server.base() + "/"}}}})
                .toJson()
                .constData());
    tool->recvData(window, QJsonObject{{"type", "change"}, {"data", QJsonObject{{"url", server.base() + "/second"}}}});
    EXPECT_EQ(window->property("wnd_url").toString(), server.base() + "/second");
    ASSERT_TRUE(waitFor([&] { return path() == "/second"; }));
    // The address line belongs to the browser pane, so it is checked where the window has one.
    if (auto* line = window->findChild<QLineEdit*>("lineEditUrl")) {
        EXPECT_EQ(line->text(), server.base() + "/second");
    }
}

// Received actions and participant events reach the page as its events; "syncData" sends the
// tool's state back; a removed tool tells its page.
TEST_P(WebPane, ActionsParticipantsAndTheRemovalReachThePage)
{
    ASSERT_TRUE(tool);
    ASSERT_TRUE(open());
    QSignalSpy sent(tool, &IToolPlugin::dataSended);
    // The page never posts ready in this test, so these events reach it without waiting for the
    // handshake, unlike changes.
    receive(R"({"action":"FreeLayout","data":{"k":1}})");
    receive(R"({"action":"onSomethingLayoutChanged"})");
    // Action names are matched without regard to case, here and for SYNCDATA. The action without a
    // layout just before leaves no trace in the page.
    receive(R"({"action":"onsomethinglayoutchanged","layout":{"left":0.5}})");
    receive(R"({"action":"SYNCDATA"})");
    receive(R"({"type":"join","data":{"uid":"u2"}})");
    // The window is still there afterwards, which lets the page receive its last event; the
    // fixture deletes it.
    tool->closeWidget(window);
    const QJsonArray expected = QJsonDocument::fromJson(R"([
        ["onMessage", {"k":1}],
        ["onSomethingLayoutChanged", {"left":0.5}],
        ["onParticipantChanged", {"type":"join","data":{"uid":"u2"}}],
        ["onSomethingRemoved", {"type":"onSomethingRemoved"}]])").array();
    ASSERT_TRUE(waitFor([&] { return calls().size() >= expected.size(); }));
    EXPECT_EQ(calls(), expected);
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent[0][0].value<QWidget*>(), window.data());
    EXPECT_EQ(sent[0][1].toJsonObject(),
              (QJsonObject{{"title", "Browser"}, {"touchMode", ""}, {"url", server.base() + "/"}}));
    // The property holds the changes waiting for ready, and an invalid value means that nothing
    // was ever put there.
    EXPECT_EQ(window->property("change_on_ready"), QVariant()) << "none of these is a change to replay";
}

INSTANTIATE_TEST_SUITE_P(WebPaneTools, WebPane, ::testing::Values("WebPaneTool", "HtmlPaneTool"));

// Tests in this type look for the address line and title-bar buttons, so it is instantiated for
// WebPaneTool alone.
struct BrowserPane : WebPane {};

TEST_P(BrowserPane, TheWindowKeepsEscapeAndReportsTheShareButton)
{
    ASSERT_TRUE(tool);
    ASSERT_TRUE(open());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape goes to the address line and to the window, since a key the line does not use could
    // pass on to its parent. The events processed next give a delayed close its chance to happen.
    QApplication::sendEvent(window->findChild<QLineEdit*>("lineEditUrl"), &escape);
    QApplication::sendEvent(window, &escape);
    QCoreApplication::processEvents();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());

    QSignalSpy share(tool, &IToolPlugin::sigShareBtnEvent);
    auto* button = window->findChild<QToolButton*>("toolButtonShare");
    ASSERT_TRUE(button);
    // toggle() switches the button on and then off, so the two signals carry true and false.
    button->toggle();
    button->toggle();
    ASSERT_EQ(share.count(), 2);
    EXPECT_EQ(share[0][0].value<QWidget*>(), window.data());
    EXPECT_TRUE(share[0][1].toBool());
    EXPECT_FALSE(share[1][1].toBool());
}

TEST_P(BrowserPane, HistoryHomeAndTheAddressLine)
{
    ASSERT_TRUE(tool);
    ASSERT_TRUE(open());
    auto* back = window->findChild<QToolButton*>("toolButtonLeft");
    auto* forward = window->findChild<QToolButton*>("toolButtonRight");
    auto* home = window->findChild<QToolButton*>("toolButtonHost");
    auto* line = window->findChild<QLineEdit*>("lineEditUrl");
    ASSERT_TRUE(back && forward && home && line);
    // The buttons follow the page's history, which becomes known asynchronously; hence the waits
    // on their state instead of a direct check.
    ASSERT_TRUE(waitFor([&] { return !back->isEnabled() && !forward->isEnabled(); }))
        << "a first page has no history";

    // Return loads what was typed; the home address stays.
    line->setText(server.base() + "/second");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // setText() alone loads nothing; the Return key starts it. The line then gives up the focus,
    // as checked below.
    QApplication::sendEvent(line, &enter);
    ASSERT_TRUE(waitFor([&] { return path() == "/second" && back->isEnabled(); }));
    EXPECT_FALSE(forward->isEnabled());
    EXPECT_EQ(line->text(), server.base() + "/second");
    EXPECT_FALSE(line->hasFocus());

    back->click();
    ASSERT_TRUE(waitFor([&] { return path() == "/" && forward->isEnabled(); }));
    // Going back to the first page leaves only the way forward, and going forward again reverses
    // it.
    EXPECT_FALSE(back->isEnabled());
    EXPECT_EQ(line->text(), server.base() + "/");
    forward->click();
    ASSERT_TRUE(waitFor([&] { return path() == "/second" && !forward->isEnabled(); }));

    // Home goes back to the address the tool was opened with, in the line too.
    home->click();
    ASSERT_TRUE(waitFor([&] { return path() == "/"; }));
    EXPECT_EQ(line->text(), server.base() + "/");
    EXPECT_EQ(window->property("wnd_url").toString(), server.base() + "/");
}

// Every title-bar button the user sees shows a picture; the share switch shows its state.
TEST_P(BrowserPane, TheTitleBarButtonsShowTheirPictures)
{
    ASSERT_TRUE(tool);
    // A bare window is enough here: no page is opened, and this local pointer hides the fixture's
    // own window.
    std::unique_ptr<QWidget> window(tool->createWidget(QSize(0, 0), true));
    // Counts the pixels with an alpha above 128 and returns the image with the count. A missing
    // icon gives an empty image and therefore 0, while a faint remnant stays under the limit of 10
    // used below.
    const auto drawn = [](const QIcon& icon, QIcon::State state) {
        const QImage look = icon.pixmap(QSize(32, 16), QIcon::Normal, state).toImage();
        int opaque = 0;
        for (int y = 0; y < look.height(); ++y)
            for (int x = 0; x < look.width(); ++x) opaque += qAlpha(look.pixel(x, y)) > 128;
        return std::make_pair(opaque, look);
    };
    for (const char* name : {"toolButtonLeft", "toolButtonRight", "toolButtonReflesh", "toolButtonHost", "toolButtonShare"}) {
        auto* button = window->findChild<QToolButton*>(name);
        ASSERT_TRUE(button) << name;
        EXPECT_GT(drawn(button->icon(), QIcon::Off).first, 10) << name << " shows an empty box";
    }
    const QIcon share = window->findChild<QToolButton*>("toolButtonShare")->icon();
    // The images are compared as wholes, so one differing pixel is enough.
    EXPECT_NE(drawn(share, QIcon::Off).second, drawn(share, QIcon::On).second) << "on and off look alike";
}

// Squeezed to its narrowest, the window keeps an address line a host name fits in.
TEST_P(BrowserPane, AtItsNarrowestTheAddressLineStaysUsable)
{
    ASSERT_TRUE(tool);
    std::unique_ptr<QWidget> window(tool->createWidget(QSize(0, 0), true));
    window->show();
    // The layout's minimum width holds the window well above 1 pixel. The events processed next
    // let the layout settle before the line is measured.
    window->resize(1, window->height());
    QCoreApplication::processEvents();
    auto* line = window->findChild<QLineEdit*>("lineEditUrl");
    ASSERT_TRUE(line);
    // Measured in the line's own font, so the limit follows the fonts of the machine the test runs
    // on.
    EXPECT_GE(line->width(), line->fontMetrics().horizontalAdvance("meeting.example.com"))
        << "the address line is " << line->width() << " px wide in a window " << window->width() << " px wide";
}

// The share button is put back from outside without telling anyone.
TEST_P(BrowserPane, TheShareButtonIsResetWithoutASignal)
{
    ASSERT_TRUE(tool);
    ASSERT_TRUE(open());
    auto* button = window->findChild<QToolButton*>("toolButtonShare");
    ASSERT_TRUE(button);
    QSignalSpy share(tool, &IToolPlugin::sigShareBtnEvent);
    button->toggle();
    ASSERT_EQ(share.count(), 1);
    ASSERT_TRUE(QMetaObject::invokeMethod(window, "onUpdateShareStatus", Q_ARG(bool, true)));
    EXPECT_TRUE(button->isChecked()) << "an open share leaves the button as it is";
    // Emitting the window's own sigShareStatus signal by name with false must uncheck the button,
    // just as the direct call to onUpdateShareStatus does below.
    ASSERT_TRUE(QMetaObject::invokeMethod(window, "sigShareStatus", Q_ARG(bool, false)));
    EXPECT_FALSE(button->isChecked());
    button->toggle();
    ASSERT_TRUE(QMetaObject::invokeMethod(window, "onUpdateShareStatus", Q_ARG(bool, false)));
    EXPECT_FALSE(button->isChecked());
    // The two toggle() calls are counted; the two resets change the button without a signal.
    EXPECT_EQ(share.count(), 2) << "only the user's own toggles are reported";
}

// A link followed inside the page rewrites the address line; the home address stays.
TEST_P(BrowserPane, ALinkFollowedInThePageRewritesTheAddressLine)
{
    ASSERT_TRUE(tool);
    ASSERT_TRUE(open());
    auto* line = window->findChild<QLineEdit*>("lineEditUrl");
    ASSERT_TRUE(line);
    eval("location.href = '/second'");
    // The page's address and the line may be updated in different turns of the event loop, so both
    // are waited for together.
    ASSERT_TRUE(waitFor([&] { return path() == "/second" && line->text() == server.base() + "/second"; }))
        << line->text().toStdString();
    EXPECT_FALSE(line->hasFocus());
    // Home leads to the address the tool was opened with, which shows that following a link did
    // not replace it.
    window->findChild<QToolButton*>("toolButtonHost")->click();
    ASSERT_TRUE(waitFor([&] { return path() == "/"; }));
    EXPECT_EQ(line->text(), server.base() + "/");
}

INSTANTIATE_TEST_SUITE_P(WebPaneTool, BrowserPane, ::testing::Values("WebPaneTool"));

}  // namespace

int main(int argc, char** argv)
{
    // Has to run before the application object exists, as Qt reads its environment during
    // start-up.
    zuv::platform::WebProfile::prepareEnvironment();
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
