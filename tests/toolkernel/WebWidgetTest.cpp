// The web widget on real Qt WebEngine pages under X. Pages record what reaches them in
// window.calls; the second origin ("localhost" on the same port) stands for another site.
#include "MiniHttpServer.h"

#include <IToolEventHandler.h>
#include <WebProfile.h>
#include <WebView.h>
#include <ZUVWebWidget.h>
#include <system/UserDefaults.h>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the event loop in slices of up to 20 ms until the condition holds or the time is up. Qt
// signals, sockets and page callbacks are served in here, so a condition may itself call eval() or
// calls(), which wait in a nested loop.
bool waitFor(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more after the loop, so a result that came in the last slice still counts as
    // success.
    return done();
}

// Each entry of window.calls starts with the function that was reached, followed by its arguments:
// ['callback', 'c1', {...}]. A new document starts with an empty array, so what a test reads there
// reached that document and not the one before it.
const QByteArray kRecorder = R"(<script>
window.calls = [];
window.callbackEventHandler = function (id, a) { calls.push(['callback', id, a]); };
window.tavoraCallEventHandler = function (id, a) { calls.push(['tavora', id, a]); };
window.H5CommonBridgeMethod = function (e, d) { calls.push(['event', e, d]); };
function post(channel, body) { window.webkit.messageHandlers[channel].postMessage(body); }
</script>)";

// The recorder goes into the head, so its functions exist before any script in the body runs. With
// no body margin, an element sized 100vw by 100vh covers the whole view, and a click at the centre
// hits it.
QByteArray page(const QByteArray& body = {})
{
    return "<html><head>" + kRecorder + "</head><body style='margin:0'>" + body + "</body></html>";
}

// Serves one page on 127.0.0.1 and keeps its port throughout: while gone it drops every request
// unanswered, since a closed port may be taken by another test's server on a busy machine.
struct DroppingServer : QTcpServer {
    QByteArray body;
    // May be switched at any time between requests. It is read both when a connection is accepted
    // and when its request arrives.
    bool gone = false;

    explicit DroppingServer(QByteArray page) : body(std::move(page))
    {
        // Port 0 lets the system pick a free port, which base() then reports. If listening fails,
        // the tests stop at their isListening() check.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                if (gone) {
                    s->abort();
                    s->deleteLater();
                    continue;
                }
                // The engine may open a spare connection early: one taken before the drop but asked
                // on after it is dropped too.
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    if (gone) {
                        s->abort();
                        // Deleted later, not at once, because this runs inside a signal of the
                        // same socket.
                        s->deleteLater();
                        return;
                    }
                    // The request is not parsed: its first bytes trigger the answer, and every
                    // path gets the same page. The no-store header makes a later visit ask the
                    // server again, which the history test relies on.
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nCache-Control: no-store\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // Closes after the pending bytes are written, so the page is not cut short.
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
};

// Stands in for the host: it records each request and gives one fixed participant as the answer,
// so a test can check both what was asked and what the page received.
struct FakeHost : IToolEventHandler {
    QList<QJsonObject> asked;
    void requestData(const QJsonObject& request, QJsonObject& answer) override
    {
        asked << request;
        answer = QJsonObject{{"id", "me"}, {"role", "teacher"}};
    }
    bool onHandleCommonBridge(QString, const QJsonObject&, QString, QPointer<QWidget>) override { return false; }
    QString GetSettingValue(QString) override { return {}; }
};

struct WebWidget : ::testing::Test {
    MiniHttpServer server;
    // Declared after the server, so it is destroyed first and the server outlives the pages it
    // feeds.
    ZUVWebWidget web;
    QList<QUrl> opened;

    WebWidget()
    {
        server.pages["/"] = page("<a id='same' href='/second'>same</a><a id='other' href='OTHER/far'>other</a>"
                                 "<a id='ftp' href='ftp://127.0.0.1/x'>ftp</a>");
        // The port is known at run time only, so the placeholder is filled in here. The same
        // server under "localhost" counts as another origin, since origins compare host names and
        // not the addresses behind them.
        server.pages["/"].replace("OTHER", server.base("localhost").toUtf8());
        server.pages["/second"] = page("second");
        server.pages["/far"] = page("far");
        web.setAllowedOrigins({ZUVWebWidget::originOf(QUrl(server.base()))});
        // The opener is shared by all widgets and captures this fixture. The destructor must reset
        // it, or it would keep a pointer to a fixture that is gone.
        ZUVWebWidget::setSystemOpener([this](const QUrl& u) { opened << u; });
        web.resize(400, 300);
        web.show();
    }
    ~WebWidget() override { ZUVWebWidget::setSystemOpener({}); }

    bool load(const QString& url, const QString& query = {})
    {
        // The spy is set up before the load starts, so the signal cannot be missed, and a finish
        // from an earlier load is not counted.
        QSignalSpy finished(&web, &ZUVWebWidget::sigLoadFinished);
        web.loadUrl(url, query);
        return waitFor([&] { return finished.count() > 0; });
    }
    // Turns the asynchronous script call into a blocking one by running the event loop until the
    // callback arrives. The result is an invalid QVariant if the wait runs out.
    QVariant eval(const QString& script)
    {
        QVariant result;
        bool got = false;
        web.view()->evaluateJavaScript(script, [&](const QVariant& v, bool) { result = v, got = true; });
        waitFor([&] { return got; });
        return result;
    }
    // The array travels as JSON text, so nested arrays and objects compare directly with
    // QJsonArray values. If the script gives no text, the result is an empty array.
    QJsonArray calls() { return QJsonDocument::fromJson(eval("JSON.stringify(calls)").toString().toUtf8()).array(); }
    QString path() { return web.view()->url().path(); }
};

}  // namespace

TEST_F(WebWidget, TheThreeChannels)
{
    ASSERT_TRUE(load(server.base() + "/"));
    QSignalSpy clicked(&web, &ZUVWebWidget::windowClicked);
    QSignalSpy clock(&web, &ZUVWebWidget::onClockStart);
    QSignalSpy timeUp(&web, &ZUVWebWidget::onClockTimeUp);
    QSignalSpy ready(&web, &ZUVWebWidget::sigReady);
    QSignalSpy called(&web, &ZUVWebWidget::sigJsCalled);
    // Seven of the clock posts are starts, and each must give one signal, even with an unusable
    // time. 2 ** 63 is one above the largest signed 64-bit value and must become 0, while 2 ** 62
    // fits and must come through unchanged. The negative number and the string '7' become 0 as
    // well.
    eval("post('dice', {action: 'clicked'}); post('dice', {action: 'other'});"
         "post('clock', {action: 'start'}); post('clock', {action: 'start', timeValue: 42});"
         "post('clock', {action: 'start', timeValue: 2 ** 63}); post('clock', {action: 'start', timeValue: 1e300});"
         "post('clock', {action: 'start', timeValue: -5}); post('clock', {action: 'start', timeValue: '7'});"
         "post('clock', {action: 'start', timeValue: 2 ** 62});"
         "post('clock', {action: 'timeup'});"
         "post('commonbridge', {callbackId: 'c1', methodName: 'getToken', data: [1, 2]});"
         "post('commonbridge', {callbackId: 'c2', methodName: 'Ready', data: {a: 1}});"
         "post('commonbridge', {methodName: 'ready', data: {b: 2}});");
    // Waits for the last message of the clock channel and for all three bridge calls. The counts
    // below are then read when the earlier posts have been handled too.
    ASSERT_TRUE(waitFor([&] { return ready.count() == 1 && called.count() == 2 && timeUp.count() == 1; }));
    // Two messages went to the dice channel, but the action 'other' gives no signal.
    EXPECT_EQ(clicked.count(), 1);
    ASSERT_EQ(clock.count(), 7);
    EXPECT_EQ(clock[0], (QList<QVariant>{0LL, 0LL}));
    EXPECT_EQ(clock[1], (QList<QVariant>{0LL, 42LL}));
    for (int i : {2, 3, 4, 5}) EXPECT_EQ(clock[i], (QList<QVariant>{0LL, 0LL})) << "out of range or no number, call " << i;
    EXPECT_EQ(clock[6], (QList<QVariant>{0LL, 1LL << 62}));
    EXPECT_EQ(called[0][0].toString(), "getToken");
    EXPECT_EQ(called[0][1].toJsonObject(), QJsonObject()) << "array data becomes an empty object";
    EXPECT_EQ(called[0][2].toString(), "c1");
    EXPECT_EQ(called[1][0].toString(), "Ready") << "only exact \"ready\" is the ready call";
    // The exact name "ready" arrives through sigReady with its data and is absent from
    // sigJsCalled, which holds just the other two calls.
    EXPECT_EQ(ready[0][0].toJsonObject(), (QJsonObject{{"b", 2}}));
}

TEST_F(WebWidget, AnswersThroughEitherFunctionWithIdsAndNamesAsLiterals)
{
    ASSERT_TRUE(load(server.base() + "/"));
    // Pasted into a script unquoted, this id would close the string and the call, then push an
    // entry of its own. Passed as a literal it comes back character for character, and no
    // 'injected' entry appears.
    web.callbackToJavaScript("id\"); calls.push('injected'); (\"", "{\"data\":true}");
    // Type 0 moves answers from callbackEventHandler to tavoraCallEventHandler. Events are not
    // affected: the two sent below still arrive through H5CommonBridgeMethod.
    web.setBridgeMethodType(0);
    web.callbackToJavaScript("c2", "[1,2]");
    web.invokeJavaScript("on'Event\"", "{\"x\":1}");
    web.invokeRemovedJS();
    // The scripts run asynchronously, so the test waits for all four entries, then checks them in
    // the order they were sent.
    ASSERT_TRUE(waitFor([&] { return calls().size() == 4; }));
    const QJsonArray c = calls();
    EXPECT_EQ(c[0].toArray(), (QJsonArray{"callback", "id\"); calls.push('injected'); (\"", QJsonObject{{"data", true}}}));
    EXPECT_EQ(c[1].toArray(), (QJsonArray{"tavora", "c2", QJsonArray{1, 2}}));
    EXPECT_EQ(c[2].toArray(), (QJsonArray{"event", "on'Event\"", QJsonObject{{"x", 1}}}));
    EXPECT_EQ(c[3].toArray(),
              (QJsonArray{"event", "onSomethingRemoved", QJsonObject{{"type", "onSomethingRemoved"}}}));
}

TEST_F(WebWidget, ScriptsQueuedBeforeTheFirstLoadRunOnceAndNotAfterANavigation)
{
    // No page exists yet, so the script has to be held until the first load has finished.
    web.invokeJavaScript("early", "{}");
    ASSERT_TRUE(load(server.base() + "/"));
    ASSERT_TRUE(waitFor([&] { return calls().size() == 1; }));
    EXPECT_EQ(calls()[0].toArray()[1].toString(), "early");
    ASSERT_TRUE(load(server.base() + "/second"));
    web.invokeJavaScript("late", "{}");
    // The new document began with an empty array. If "early" ran again it would either take index
    // 0 or make the size 2.
    ASSERT_TRUE(waitFor([&] { return calls().size() == 1; }));
    EXPECT_EQ(calls()[0].toArray()[1].toString(), "late") << "the queued call did not replay into the next page";
}

TEST_F(WebWidget, APageUnderAnErrorStatusIsLoadedLikeAnyOther)
{
    server.pages["/gone"] = page("gone");
    server.statuses["/gone"] = "404 Not Found";
    // Queued before the load, so its arrival shows that a page with status 404 releases waiting
    // scripts as a normal page does.
    web.invokeJavaScript("early", "{}");
    ASSERT_TRUE(load(server.base() + "/gone")) << "the page came, its load never finished";
    EXPECT_FALSE(web.isFailedShown());
    ASSERT_TRUE(waitFor([&] { return calls().size() == 1; }));
    web.callbackToJavaScript("c1", "{}");
    ASSERT_TRUE(waitFor([&] { return calls().size() == 2; })) << "an answer after the load runs at once";
    // This attribute blocks the page's context menu. Finding it here shows that the set-up done
    // after a load also ran for the error page.
    EXPECT_EQ(eval("document.body.getAttribute('oncontextmenu')").toString(), "event.preventDefault();");
}

TEST_F(WebWidget, OnlyPagesOfAllowedOriginsReachTheBridge)
{
    QSignalSpy called(&web, &ZUVWebWidget::sigJsCalled);
    ASSERT_TRUE(load(server.base("localhost") + "/far"));
    eval("post('commonbridge', {callbackId: 'c1', methodName: 'getToken', data: {}})");
    ASSERT_TRUE(waitFor([&] { return calls().size() == 1; }));
    // A refused call is still answered, so the page's callback does not wait for ever: bridgeError
    // is 1 and the message is empty.
    EXPECT_EQ(calls()[0].toArray(), (QJsonArray{"callback", "c1", QJsonObject{{"bridgeError", 1}, {"message", ""}}}));

    // A listed page that moves itself elsewhere loses the bridge there.
    ASSERT_TRUE(load(server.base() + "/"));
    QSignalSpy finished(&web, &ZUVWebWidget::sigLoadFinished);
    // By a form: the engine reports script-set addresses as link activations, which go to the browser.
    eval(QString("var f = document.createElement('form'); f.action = '%1/far'; document.body.appendChild(f);"
                 "f.submit()").arg(server.base("localhost")));
    // Both conditions are needed: the finish signal says that a load ended, the host says that it
    // was the form's target.
    ASSERT_TRUE(waitFor([&] { return finished.count() > 0 && web.view()->url().host() == "localhost"; }));
    eval("post('commonbridge', {callbackId: 'c2', methodName: 'getToken', data: {}})");
    ASSERT_TRUE(waitFor([&] { return calls().size() == 1; }));
    EXPECT_EQ(calls()[0].toArray()[2].toObject().value("bridgeError").toInt(), 1);
    // Covers both pages: neither refused call reached the host side as a signal.
    EXPECT_EQ(called.count(), 0);
}

// An answer belongs to the document that asked. Each case loads the asking page, takes its call,
// performs one move and then answers with the same id, so the move is the one thing that changes
// the outcome.
TEST_F(WebWidget, ALateAnswerRunsOnlyInTheDocumentThatAsked)
{
    // The page asks, moves on (or not) before its answer comes; an event sent after the answer
    // marks the point by which the answer would have run.
    struct Case {
        const char* name;
        std::function<bool()> move;
        bool answered;
    };
    auto byForm = [&] {
        QSignalSpy finished(&web, &ZUVWebWidget::sigLoadFinished);
        eval(QString("var f = document.createElement('form'); f.action = '%1/far'; document.body.appendChild(f);"
                     "f.submit()").arg(server.base("localhost")));
        return waitFor([&] { return finished.count() > 0 && web.view()->url().host() == "localhost"; });
    };
    // Same address, but a new document: the URL alone cannot tell the asker from its successor.
    auto reload = [&] {
        QSignalSpy finished(&web, &ZUVWebWidget::sigLoadFinished);
        web.reload();
        return waitFor([&] { return finished.count() > 0; });
    };
    // The first case is the control. Without it the test would also pass if no answer was ever
    // delivered.
    const Case cases[] = {
        {"the page stays", [] { return true; }, true},
        {"it sends a form to a site that may not use the bridge", byForm, false},
        {"it reloads", reload, false},
        {"another address is loaded", [&] { return load(server.base() + "/second"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(load(server.base() + "/"));
        QSignalSpy called(&web, &ZUVWebWidget::sigJsCalled);
        eval("post('commonbridge', {callbackId: 'held', methodName: 'getToken', data: {}})");
        ASSERT_TRUE(waitFor([&] { return called.count() == 1; }));
        ASSERT_TRUE(c.move());
        web.callbackToJavaScript("held", "{\"token\":\"secret\"}");
        // Sent after the answer, so once this event is in the page, a delivered answer would be
        // there as well. Its absence can then be checked without waiting for a time-out.
        web.invokeJavaScript("after", "{}");
        ASSERT_TRUE(waitFor([&] { return !calls().isEmpty() && calls().last().toArray()[1].toString() == "after"; }));
        const QJsonArray answer{"callback", "held", QJsonObject{{"token", "secret"}}};
        // Looks for the whole entry, id and token included, so other entries in the array do not
        // matter.
        EXPECT_EQ(calls().contains(answer), c.answered) << calls().size() << " calls reached the page";
    }
}

namespace {

// Holds every request unanswered until released, then answers it with an empty script.
struct HoldingServer : QTcpServer {
    // Guarded pointers, because a socket may be deleted while it is held. Such an entry turns null
    // and release() passes over it.
    QList<QPointer<QTcpSocket>> held;
    HoldingServer()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) held << s;
        });
    }
    void release()
    {
        for (QTcpSocket* s : held)
            if (s) {
                // An empty body is enough: the script element completes and the page's load can
                // end.
                s->write("HTTP/1.1 200 OK\r\nContent-Type: text/javascript\r\nContent-Length: 0\r\n"
                         "Connection: close\r\n\r\n");
                s->disconnectFromHost();
            }
    }
};

}  // namespace

TEST_F(WebWidget, AnAnswerBeforeTheFirstLoadEndsRunsOnceThePageHasLoaded)
{
    // The page asks from its head while a script of its body holds the load open.
    HoldingServer slow;
    ASSERT_TRUE(slow.isListening());
    // The first script posts as soon as it is parsed. The second waits for the holding server,
    // which keeps the load unfinished until release().
    server.pages["/asks"] = page(QString("<script>post('commonbridge', {callbackId: 'early', methodName: 'getToken', "
                                         "data: {}})</script><script src='http://127.0.0.1:%1/held.js'></script>")
                                     .arg(slow.serverPort())
                                     .toUtf8());
    QSignalSpy finished(&web, &ZUVWebWidget::sigLoadFinished);
    QSignalSpy called(&web, &ZUVWebWidget::sigJsCalled);
    // Answers from within the signal, at the earliest moment possible, while the page is still
    // loading.
    QObject::connect(&web, &ZUVWebWidget::sigJsCalled, &web,
                     [&](const QString&, const QJsonObject&, const QString& id) {
                         web.callbackToJavaScript(id, "{\"n\":1}");
                     });
    web.loadUrl(server.base() + "/asks");
    ASSERT_TRUE(waitFor([&] { return called.count() == 1 && !slow.held.isEmpty(); }));
    // Without this check the test could pass on a load that had already ended, which is the
    // ordinary case and not the one meant here.
    ASSERT_EQ(finished.count(), 0) << "the load was to be still under way";
    slow.release();
    ASSERT_TRUE(waitFor([&] { return finished.count() > 0; }));
    // The answer given during the load was kept and not lost. It must show up once.
    ASSERT_TRUE(waitFor([&] { return calls().size() == 1; }));
    EXPECT_EQ(calls()[0].toArray(), (QJsonArray{"callback", "early", QJsonObject{{"n", 1}}}));
}

TEST_F(WebWidget, LinksToOtherHostsGoToTheSystemBrowserAndOnlyWebSchemes)
{
    ASSERT_TRUE(load(server.base() + "/"));
    // The click leads out of the page's host, so the address must reach the opener that the
    // fixture installed.
    eval("document.getElementById('other').click()");
    ASSERT_TRUE(waitFor([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened[0], QUrl(server.base("localhost") + "/far"));
    // Nothing is waited for here, since a refusal gives no signal. The same-host click that
    // follows is handled after it, so when that load has finished, an ftp address handed on would
    // show in the opened list.
    eval("document.getElementById('ftp').click()");
    QSignalSpy finished(&web, &ZUVWebWidget::sigLoadFinished);
    eval("document.getElementById('same').click()");
    ASSERT_TRUE(waitFor([&] { return finished.count() > 0; }));
    EXPECT_EQ(path(), "/second") << "the same host navigates in place";
    EXPECT_EQ(opened.size(), 1) << "an ftp link is refused, not handed on";
}

TEST_F(WebWidget, NewWindowsOpenHereOrInTheSystemBrowser)
{
    ASSERT_TRUE(load(server.base() + "/"));
    QSignalSpy finished(&web, &ZUVWebWidget::sigLoadFinished);
    // In the default setting a new window replaces the current page, and the system browser is
    // left alone.
    eval("window.open('/second')");
    ASSERT_TRUE(waitFor([&] { return finished.count() > 0 && path() == "/second"; }));
    EXPECT_TRUE(opened.isEmpty());

    web.setOpenInCurrentPage(false);
    // Both requests come from one script. The web address shows that requests are being handed on,
    // and the count must stay at 1 in spite of the file address.
    eval("window.open('/far'); window.open('file:///etc/passwd')");
    ASSERT_TRUE(waitFor([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened[0].path(), "/far");
    QApplication::processEvents();
    EXPECT_EQ(opened.size(), 1) << "a file address is not handed to the system";
    EXPECT_EQ(path(), "/second");
}

TEST_F(WebWidget, AFailedLoadShowsTheFailedStateAndReloadRecovers)
{
    DroppingServer later(page("back"));
    ASSERT_TRUE(later.isListening());
    later.gone = true;
    // Given without a scheme on purpose. The completed address can be read from url() at once,
    // before the load has failed.
    web.loadUrl(QString("127.0.0.1:%1/").arg(later.serverPort()));
    EXPECT_EQ(web.url(), later.base() + "/") << "no scheme: http:// in front";
    ASSERT_TRUE(waitFor([&] { return web.isFailedShown(); }));
    later.gone = false;
    QSignalSpy finished(&web, &ZUVWebWidget::sigLoadFinished);
    // click() runs the button's handler directly, so the failed state must be gone on the next
    // line, before the outcome of the reload is known.
    web.findChild<QPushButton*>("m_reloadBtn")->click();
    EXPECT_FALSE(web.isFailedShown());
    ASSERT_TRUE(waitFor([&] { return finished.count() > 0 && !web.isFailedShown(); }));
    EXPECT_EQ(eval("document.body.textContent").toString(), "back");
}

TEST_F(WebWidget, ALoadThatBringsNothingEndsTheLoadingState)
{
    // A 204 leaves the page shown before, or none: the loading state must not stay for good.
    server.pages["/nothing"] = "";
    server.statuses["/nothing"] = "204 No Content";
    struct Case {
        const char* name;
        bool pageBefore;
        bool failedShown;
    };
    // What is shown depends on what was there before. After a page, that page stays and no failure
    // is shown. As the first load there is nothing to fall back on, so the failed state appears.
    for (const Case& c : {Case{"after a page", true, false}, Case{"as the first load", false, true}}) {
        SCOPED_TRACE(c.name);
        // A new widget for each case, as the fixture's own could not be in the state of a first
        // load twice.
        ZUVWebWidget fresh;
        fresh.setAllowedOrigins({ZUVWebWidget::originOf(QUrl(server.base()))});
        fresh.show();
        if (c.pageBefore) {
            QSignalSpy finished(&fresh, &ZUVWebWidget::sigLoadFinished);
            fresh.loadUrl(server.base() + "/second");
            ASSERT_TRUE(waitFor([&] { return finished.count() > 0; }));
        }
        QSignalSpy stopped(fresh.view(), &zuv::platform::WebView::navigationStopped);
        auto* bar = fresh.findChild<QProgressBar*>();
        fresh.loadUrl(server.base() + "/nothing");
        // isHidden() reports the bar's own hide state, whereas isVisible() would also depend on
        // its parents being shown.
        EXPECT_FALSE(bar->isHidden()) << "loading";
        ASSERT_TRUE(waitFor([&] { return stopped.count() > 0; }));
        EXPECT_TRUE(bar->isHidden()) << "still loading after the load ended";
        EXPECT_EQ(fresh.isFailedShown(), c.failedShown);
        if (c.pageBefore) {
            // The address must also stay that of the page still on display, not of the request
            // that brought nothing.
            EXPECT_EQ(fresh.view()->url().path(), "/second");
        }
    }
}

TEST_F(WebWidget, APageWhoseProcessDiedShowsTheFailedStateAndReloadBringsItBack)
{
    ASSERT_TRUE(load(server.base() + "/second"));
    const qint64 pid = web.view()->page()->renderProcessPid();
    // The process id is checked before it is used: kill() with 0 would signal the test's whole
    // process group, and with the test's own id it would end the test.
    ASSERT_GT(pid, 0);
    ASSERT_NE(pid, qint64(getpid())) << "the page runs in a process of its own";
    QSignalSpy ended(web.view(), &zuv::platform::WebView::renderProcessTerminated);
    // SIGKILL cannot be caught, so the page's process ends without any chance to report, as in a
    // real crash.
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    ASSERT_TRUE(waitFor([&] { return ended.count() > 0; }));
    EXPECT_TRUE(web.isFailedShown()) << "a blank view shown as loaded";
    QSignalSpy finished(&web, &ZUVWebWidget::sigLoadFinished);
    web.findChild<QPushButton*>("m_reloadBtn")->click();
    // The reload must bring up a working page again, so a finish signal is awaited and then the
    // page's text is read.
    ASSERT_TRUE(waitFor([&] { return finished.count() > 0 && !web.isFailedShown(); }));
    EXPECT_EQ(eval("document.body.textContent").toString(), "second");
}

TEST_F(WebWidget, AFailedHistoryStepDoesNotShowTheFailedState)
{
    // A page nothing may keep: going back must ask its server, which by then drops every
    // request unanswered (it keeps its port: a closed one may be taken by another test's server).
    DroppingServer first(page("first") + "<script>addEventListener('unload', function () {});</script>");
    ASSERT_TRUE(first.isListening());
    const QString firstBase = first.base();
    ASSERT_TRUE(load(firstBase + "/"));
    ASSERT_TRUE(load(server.base() + "/second"));
    // Set after both loads, so there is a history entry to return to but no server that answers
    // for it.
    first.gone = true;
    QSignalSpy urls(&web, &ZUVWebWidget::sigUrlChanged);
    QSignalSpy failed(web.view(), &zuv::platform::WebView::navigationFailed);
    ASSERT_TRUE(web.CanGoBack());
    web.goBack();
    ASSERT_TRUE(waitFor([&] { return failed.count() > 0; }));
    EXPECT_FALSE(web.isFailedShown());
    // The step's target address is reported even though its load fails. value(0) gives an empty
    // value instead of stopping the program when no signal came.
    EXPECT_EQ(urls.value(0).value(0).toUrl(), QUrl(firstBase + "/"));
}

TEST_F(WebWidget, AStepBackInsideThePageLeavesTheNextFailureShown)
{
    // A step the user made (a click): the engine skips steps a script made without one.
    server.pages["/frag"] = page("<a id='f' href='#x' style='display:block;width:100vw;height:100vh'>f</a>");
    ASSERT_TRUE(load(server.base() + "/frag"));
    // The focus proxy is the engine's inner widget that takes the input, and it may appear later
    // than the load ends. Mouse events sent to the view itself would not reach the page.
    ASSERT_TRUE(waitFor([&] { return web.view()->focusProxy() && web.view()->focusProxy()->isVisible(); }));
    // The second callback runs a frame after the first, so by then the page has gone through a
    // drawing pass and a click can hit its content.
    eval("window.drawn = false; requestAnimationFrame(() => requestAnimationFrame(() => { window.drawn = true; }))");
    ASSERT_TRUE(waitFor([&] { return eval("window.drawn").toBool(); })) << "the page never drew";
    QWidget* input = web.view()->focusProxy();
    // The link covers the whole view, so the centre is sure to hit it. The click moves to #x
    // within the same document and adds a history entry.
    QTest::mouseClick(input, Qt::LeftButton, {}, input->rect().center());
    ASSERT_TRUE(waitFor([&] { return eval("location.hash").toString() == "#x"; }));
    ASSERT_TRUE(web.CanGoBack());
    web.goBack();
    // An empty hash shows that the step back is done. No document was loaded for it, so no load
    // result follows that could end a state kept for the step.
    ASSERT_TRUE(waitFor([&] { return eval("location.hash").toString().isEmpty(); }));
    DroppingServer down(page());
    ASSERT_TRUE(down.isListening());
    down.gone = true;
    web.loadUrl(down.base() + "/");
    // The test before this one shows that a failed history step is not displayed as a failure.
    // That exemption must end with the step itself, or this ordinary load would fail unseen.
    EXPECT_TRUE(waitFor([&] { return web.isFailedShown(); })) << "the step back, which loaded nothing, hid it";
}

TEST_F(WebWidget, PointerEventsFollowTheEnabledState)
{
    // The button fills the view and counts its clicks in the page, so the count tells which clicks
    // got through.
    server.pages["/button"] = page("<button id='b' style='width:100vw;height:100vh' "
                                   "onclick='window.clicks = (window.clicks || 0) + 1'>b</button>");
    ASSERT_TRUE(load(server.base() + "/button"));
    auto click = [&] {
        QWidget* input = web.view()->focusProxy();
        QTest::mouseClick(input, Qt::LeftButton, {}, input->rect().center());
    };
    ASSERT_TRUE(waitFor([&] { return web.view()->focusProxy() && web.view()->focusProxy()->isVisible(); }));
    // The page takes input once it has drawn: two animation frames after it asked for them.
    eval("window.drawn = false; requestAnimationFrame(() => requestAnimationFrame(() => { window.drawn = true; }))");
    ASSERT_TRUE(waitFor([&] { return eval("window.drawn").toBool(); })) << "the page never drew";
    click();
    ASSERT_TRUE(waitFor([&] { return eval("window.clicks || 0").toInt() == 1; }));
    web.setEnabled(false);
    // The style is set by a script that runs asynchronously. Clicking before it has taken effect
    // would test the enabled state instead.
    ASSERT_TRUE(waitFor([&] { return eval("document.body.style.pointerEvents").toString() == "none"; }));
    click();
    web.setEnabled(true);
    ASSERT_TRUE(waitFor([&] { return eval("document.body.style.pointerEvents").toString() == "auto"; }));
    click();
    // Waits for at least 2 and then checks for exactly 2. Three clicks were sent: if the one made
    // while disabled had counted, the result would be 3.
    ASSERT_TRUE(waitFor([&] { return eval("window.clicks || 0").toInt() >= 2; }));
    EXPECT_EQ(eval("window.clicks").toInt(), 2) << "the click while disabled did nothing";
    // Repeats the switch on a newly loaded page, then checks that switching pointer events left
    // the context menu attribute in place.
    ASSERT_TRUE(load(server.base() + "/"));
    web.setEnabled(false);
    ASSERT_TRUE(waitFor([&] { return eval("document.body.style.pointerEvents").toString() == "none"; }));
    web.setEnabled(true);
    ASSERT_TRUE(waitFor([&] { return eval("document.body.style.pointerEvents").toString() == "auto"; }));
    EXPECT_EQ(eval("document.body.getAttribute('oncontextmenu')").toString(), "event.preventDefault();");
}

TEST(WebWidgetStorage, SharedAcrossWidgetsAndApartFromTheProgramsKeys)
{
    auto& defaults = zuv::platform::UserDefaults::standard();
    // The page storage below uses this very key, so the test shows that the two stores do not
    // share a namespace.
    defaults.setValue("Config/H5MaxCount", 3);
    ZUVWebWidget a, b;
    a.saveStorage("Config/H5MaxCount", "999");
    a.saveStorage("k", "{\"data\":5}");
    // Saved through one widget and read through the other: the storage belongs to all widgets
    // together, and values come back as the text that was saved.
    EXPECT_EQ(b.getStorage("k"), "{\"data\":5}");
    EXPECT_EQ(b.getStorage("Config/H5MaxCount"), "999");
    // An unknown key gives an empty string.
    EXPECT_EQ(b.getStorage("never saved"), "");
    EXPECT_EQ(defaults.value("Config/H5MaxCount").toInt(), 3) << "a page cannot overwrite a program setting";
}

TEST(WebWidgetBundle, SlashAddressesAreBundlePagesThatStayInTheirFolder)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("hello.html"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(page("hello"));
    file.close();
    // The folder is set for the class, not for one widget, so it must be reset at the end or later
    // tests would inherit it.
    ZUVWebWidget::setBundleFolder(dir.path());
    ZUVWebWidget web;
    QSignalSpy finished(&web, &ZUVWebWidget::sigLoadFinished);
    QSignalSpy called(&web, &ZUVWebWidget::sigJsCalled);
    // "/hello" stands for hello.html in the bundle folder. The query is given with its question
    // mark, which serves as the separator and is not part of the resulting "a=1".
    web.loadUrl("/hello", "?a=1");
    ASSERT_TRUE(waitFor([&] { return finished.count() > 0; }));
    EXPECT_EQ(web.view()->url().fileName(), "hello.html");
    EXPECT_EQ(web.view()->url().query(), "a=1");
    // No allowed origins were set on this widget, so the call gets through because the page comes
    // from the bundle.
    web.view()->evaluateJavaScript("post('commonbridge', {methodName: 'log', data: {}})");
    ASSERT_TRUE(waitFor([&] { return called.count() == 1; })) << "the bundle's own pages use the bridge";

    // Spellings of a step to the parent folder: plain, percent-encoded, encoded twice (%252e
    // decodes to %2e, and that to a dot) and with backslashes.
    for (const char* name : {"/../x", "/%2e%2e/x", "/a/%252e%252e/../../x", "/..\\x", "/a\\..\\x"}) {
        web.loadUrl(name);
        // Checked right after the call without running the event loop, so the failed state must be
        // set within loadUrl itself.
        EXPECT_TRUE(web.isFailedShown()) << name;
    }
    ZUVWebWidget::setBundleFolder({});
}

TEST(WebWidgetHostEvents, ParticipantAndLayoutEventsBecomePageEvents)
{
    MiniHttpServer server;
    server.pages["/"] = page();
    ZUVWebWidget web;
    FakeHost host;
    web.m_pEventHandler = &host;
    QSignalSpy finished(&web, &ZUVWebWidget::sigLoadFinished);
    web.loadUrl(server.base() + "/");
    ASSERT_TRUE(waitFor([&] { return finished.count() > 0; }));
    // Six messages give four page events. "JOIN" and "add" give none, since the type must match
    // exactly. "join" passes through whole. "HostChange" asks the host for the participant and
    // sends the answer as an "update". The layout action matches in either letter case and sends
    // its data as "onMessage", or an empty object when there is none.
    web.handleReceivedData({{"type", "JOIN"}, {"data", 1}});
    web.handleReceivedData({{"type", "add"}});
    web.handleReceivedData({{"type", "join"}, {"data", 2}});
    web.handleReceivedData({{"type", "HostChange"}});
    web.handleReceivedData({{"action", "FREELAYOUT"}});
    web.handleReceivedData({{"action", "freeLayout"}, {"data", QJsonObject{{"p", 1}}}});
    QJsonArray calls;
    ASSERT_TRUE(waitFor([&] {
        bool got = false;
        web.view()->evaluateJavaScript("JSON.stringify(calls)", [&](const QVariant& v, bool) {
            calls = QJsonDocument::fromJson(v.toString().toUtf8()).array();
            got = true;
        });
        waitFor([&] { return got; });
        // Waits for four entries, and the check below then demands exactly four, so an event from
        // "JOIN" or "add" would show up as a surplus or a wrong first entry.
        return calls.size() >= 4;
    }));
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(calls[0].toArray()[2].toObject(), (QJsonObject{{"type", "join"}, {"data", 2}}));
    EXPECT_EQ(calls[1].toArray()[2].toObject(),
              (QJsonObject{{"type", "update"}, {"data", QJsonObject{{"id", "me"}, {"role", "teacher"}}}}));
    // The request names the participant query alone. The data inside the "update" event above is
    // the fake host's answer, unchanged.
    EXPECT_EQ(host.asked.value(0), (QJsonObject{{"type", "getParticipant"}}));
    EXPECT_EQ(calls[2].toArray(), (QJsonArray{"event", "onMessage", QJsonObject()}));
    EXPECT_EQ(calls[3].toArray(), (QJsonArray{"event", "onMessage", QJsonObject{{"p", 1}}}));
}

int main(int argc, char** argv)
{
    // Runs before QApplication is created, so that whatever it prepares is in place when Qt and
    // its web engine start.
    zuv::platform::WebProfile::prepareEnvironment();
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
