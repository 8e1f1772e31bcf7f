/*
 * Drives a real WebView against small HTTP and HTTPS servers that live in the same process and
 * checks what crosses between page and program: posted messages, script results, navigation, log
 * lines, dialogs, certificates. Nothing here runs a lasting event loop. The engine, the servers
 * and the timers move on only while waitFor processes events, and evaluate and load build on it to
 * turn asynchronous calls into plain return values. Tests therefore register handlers and connect
 * signals first, then start the load or script, then wait on a variable those callbacks set.
 * Certificates come from the openssl command-line tool, and environment variables set for a test
 * are unset again because the whole process shares them.
 */
#include "MiniHttpServer.h"
#include "MiniHttpsServer.h"
#include "WebProfile.h"
#include "WebView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebEngineProfile>
#include <QTcpSocket>
#include <QTimer>

using zuv::platform::ScriptMessage;
using zuv::platform::WebProfile;
using zuv::platform::WebView;

namespace {

// Processes events in slices of up to 20 ms until the condition holds or the time is up. The
// condition must bear being called many times and must stay true once it is. A condition that
// never holds makes a plain pause during which messages and sockets still get through, as
// waitFor([] { return false; }, 1000) does below.
bool waitFor(const std::function<bool()>& done, int ms = 15000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more after the loop, so a condition met in the very last slice still counts as
    // met.
    return done();
}

// Gives a script's result as if the call were synchronous. The callback's success flag is dropped,
// and after 15 seconds without an answer the result is an invalid QVariant, which reads as an
// empty string or 0. Callers therefore compare with a value that could not come from a failure, or
// poll until one appears.
QVariant evaluate(WebView& view, const QString& script)
{
    QVariant result;
    bool got = false;
    view.evaluateJavaScript(script, [&](const QVariant& v, bool) { result = v; got = true; });
    waitFor([&] { return got; });
    return result;
}

struct WebViewFixture : ::testing::Test
{
    MiniHttpServer server;
    QWebEngineProfile* profile = WebProfile::create(QStringLiteral("webview-test"));
    // Stays below the profile: members are initialised in the order they are declared, and this
    // initialiser reads that pointer.
    WebView view{profile};
    std::vector<ScriptMessage> received;

    void SetUp() override
    {
        // Registered before any test loads a page, so the name is there for a page's first script.
        // Messages are copied into the vector, which keeps growing across loads: a test that loads
        // twice finds the second page's messages after the first's.
        view.addScriptMessageHandler(QStringLiteral("commonbridge"),
                                     [this](const ScriptMessage& m) { received.push_back(m); });
        view.resize(400, 300);
        view.show();
    }
    // True means that navigationFinished came within the time limit; it says nothing about the
    // content of the page. The signal is connected before loadUrl so that it cannot be missed, and
    // disconnected before returning because the lambda refers to a local variable.
    bool load(const QString& url)
    {
        bool finished = false;
        auto c = QObject::connect(&view, &WebView::navigationFinished, [&] { finished = true; });
        view.loadUrl(QUrl(url));
        const bool ok = waitFor([&] { return finished; });
        QObject::disconnect(c);
        return ok;
    }
};

} // namespace

TEST_F(WebViewFixture, PostsMadeBeforeTheChannelIsUpArriveInOrderWithTheirTypes)
{
    // Posted from the first script of the page, before the web channel can have connected.
    server.pages["/"] = R"(<html><head><script>
        window.webkit.messageHandlers.commonbridge.postMessage({methodName: "a", data: {n: 1, b: true, s: "x\"y"}});
        window.webkit.messageHandlers.commonbridge.postMessage("plain text");
        window.webkit.messageHandlers.commonbridge.postMessage(42);
        window.webkit.messageHandlers.commonbridge.postMessage([1, null]);
        </script></head><body>hi</body></html>)";
    ASSERT_TRUE(load(server.base() + "/"));
    // The end of the navigation does not say that the messages have arrived, hence a second wait.
    // It asks for exactly four: a post delivered twice would fail here or shift the indexes
    // checked below.
    ASSERT_TRUE(waitFor([&] { return received.size() == 4; }));
    const QJsonObject first = received[0].body.toObject();
    EXPECT_EQ(first.value("methodName").toString(), "a");
    EXPECT_TRUE(first.value("data").toObject().value("b").isBool());
    EXPECT_EQ(first.value("data").toObject().value("n").toInt(), 1);
    // The page is a raw C++ string, so the backslash reaches JavaScript, which reads the literal
    // as the three characters x, quote, y. Those three must come back unchanged.
    EXPECT_EQ(first.value("data").toObject().value("s").toString(), "x\"y");
    EXPECT_EQ(received[1].body.toString(), "plain text");
    EXPECT_EQ(received[2].body.toInt(), 42);
    EXPECT_TRUE(received[3].body.isArray());
    EXPECT_EQ(received[0].pageUrl.toString(), server.base() + "/");
}

TEST_F(WebViewFixture, UnregisteredNamesAreAbsentAndHandlersCannotBeReplacedByThePage)
{
    // The page tries to put an empty object in place of the handlers and swallows any exception.
    // Had that worked, the second typeof would give "undefined" and the result would be
    // "undefined,undefined".
    server.pages["/"] = R"(<html><body><script>
        window.result = [typeof window.webkit.messageHandlers.other,
                         (function(){ try { window.webkit.messageHandlers = {}; } catch (e) {} return typeof window.webkit.messageHandlers.commonbridge; })()].join(",");
        </script></body></html>)";
    ASSERT_TRUE(load(server.base() + "/"));
    EXPECT_EQ(evaluate(view, "window.result").toString(), "undefined,object");
}

TEST_F(WebViewFixture, FramesOfOtherSitesCannotReachNativeCode)
{
    // The same server under the name localhost is another origin, so the frame is cross-origin to
    // its parent. It can still report through window.postMessage, which works between origins; the
    // parent keeps that report in frameSaid.
    server.pages["/"] = QStringLiteral(R"(<html><body><script>window.addEventListener("message", function (e) { window.frameSaid = e.data; });</script><iframe src="%1/frame"></iframe></body></html>)")
                            .arg(server.base("localhost")).toUtf8();
    server.pages["/frame"] = R"(<html><body><script>
        var tries = [];
        try { window.webkit.messageHandlers.commonbridge.postMessage({from: "frame-own"}); } catch (e) { tries.push("own"); }
        try { parent.webkit.messageHandlers.commonbridge.postMessage({from: "frame-parent"}); } catch (e) { tries.push("parent"); }
        try { qt.webChannelTransport.send(JSON.stringify({type: 7, object: "zuvScriptMessages", method: "postMessage", args: ["commonbridge", "{\"from\":\"frame-raw\"}"], id: 1})); } catch (e) { tries.push("raw"); }
        parent.postMessage(tries.join(","), "*");
        </script></body></html>)";
    ASSERT_TRUE(load(server.base() + "/"));
    ASSERT_TRUE(waitFor([&] { return evaluate(view, "typeof window.frameSaid").toString() == "string"; }));
    // A name is added only when its attempt threw, so all three must be listed. If the raw
    // transport had been usable, the text would be "own,parent".
    EXPECT_EQ(evaluate(view, "window.frameSaid").toString(), "own,parent,raw");
    // A second of event processing gives a message that did slip through the time to reach the
    // handler; without it the empty vector would prove little.
    waitFor([] { return false; }, 1000);
    for (const ScriptMessage& m : received)
        ADD_FAILURE() << "frame reached native code: " << m.body.toObject().value("from").toString().toStdString();
}

// The other origin is "localhost", which a browser may try at ::1 first; there another program's
// server may listen at the same number (the machine's services bind "localhost" as ::1).
TEST(MiniHttpServerTest, LocalhostReachesItOverBothAddressFamilies)
{
    MiniHttpServer server;
    server.pages["/"] = "here";
    // Both loopback addresses must accept the connection, so this test needs a machine with IPv6
    // loopback, while the server itself can start without it.
    for (const QHostAddress& address : {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)}) {
        SCOPED_TRACE(address.toString().toStdString());
        QTcpSocket socket;
        socket.connectToHost(address, server.serverPort());
        ASSERT_TRUE(waitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000));
        socket.write("GET / HTTP/1.1\r\nHost: localhost\r\n\r\n");
        QByteArray answer;
        // Client and server share this thread: the server reads the request and answers only while
        // waitFor processes events. The condition collects whatever has arrived on each call. The
        // body is the last thing sent, so an answer ending in "here" is complete.
        waitFor([&] { answer += socket.readAll(); return answer.endsWith("here"); }, 5000);
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK")) << answer.toStdString();
    }
}

TEST_F(WebViewFixture, AnswersByScriptWithEncodedNames)
{
    server.pages["/"] = R"(<html><body><script>
        window.got = []; window.Bridge = { trigger: function (n, v) { window.got.push(n + "=" + JSON.stringify(v)); } };
        </script></body></html>)";
    ASSERT_TRUE(load(server.base() + "/"));
    // The name is built to break out of a string literal. If its quote were left unescaped, the
    // literal would end after evil and the assignment to window.pwned would run as code. U+2028 is
    // a line separator, which older JavaScript did not allow unescaped inside a string.
    const QString name = QStringLiteral("evil\"); window.pwned = 1; (\"\u2028");
    // Both values go in through one arg call, which fills the places in a single pass; with two
    // chained calls, a %2 inside the name would be replaced as well.
    evaluate(view, QStringLiteral("window.Bridge.trigger(%1, %2)").arg(WebView::jsString(name), "{\"a\":1}"));
    EXPECT_EQ(evaluate(view, "window.got.length").toInt(), 1);
    EXPECT_EQ(evaluate(view, "typeof window.pwned").toString(), "undefined");
    EXPECT_EQ(evaluate(view, "window.got[0]").toString(), name + "={\"a\":1}");
}

TEST_F(WebViewFixture, EachDocumentPostsUnderAnIdOfItsOwnThatScriptsForItAloneRun)
{
    // The page tries to take another id before it posts again.
    server.pages["/"] = R"(<html><body><script>
        window.ran = 0;
        var post = function () { window.webkit.messageHandlers.commonbridge.postMessage({}); };
        post();
        try { window.__zuvDocument = "chosen"; } catch (e) {}
        try { Object.defineProperty(window, "__zuvDocument", { value: "chosen" }); } catch (e) {}
        post();
        </script></body></html>)";
    ASSERT_TRUE(load(server.base() + "/"));
    ASSERT_TRUE(waitFor([&] { return received.size() == 2; }));
    const QString first = received[0].document;
    EXPECT_EQ(first.size(), 35) << first.toStdString();
    EXPECT_EQ(received[1].document, first) << "the page changed its own id";
    // Of these two scripts only the one bound to the real id may run, so the counter goes from 0
    // to 1. A 2 would mean that the id chosen by the page was accepted, a 0 that the real one was
    // not recognised.
    evaluate(view, WebView::inDocument(first, "window.ran++;"));
    evaluate(view, WebView::inDocument("chosen", "window.ran++;"));
    EXPECT_EQ(evaluate(view, "window.ran").toInt(), 1);

    ASSERT_TRUE(load(server.base() + "/"));
    // The vector still holds the first load's two posts, so four in all means that the new
    // document's are at indexes 2 and 3.
    ASSERT_TRUE(waitFor([&] { return received.size() == 4; }));
    EXPECT_NE(received[2].document, first) << "the same address loaded again is another document";
    evaluate(view, WebView::inDocument(first, "window.ran++;"));
    // The new document set its own counter to 0. It stays there because the script was bound to
    // the id of the document that is gone.
    EXPECT_EQ(evaluate(view, "window.ran").toInt(), 0);
}

TEST_F(WebViewFixture, NavigationPolicyAndNewWindowRequests)
{
    server.pages["/"] = R"(<html><body><a id="ext" href="/two">two</a><a id="blank" target="_blank" href="/three">three</a></body></html>)";
    server.pages["/two"] = "<html><body>two</body></html>";
    std::vector<WebView::NavigationAction> asked;
    // Records what the view asks and refuses only clicked links, so the load by address goes
    // through while the click on /two does not.
    view.setNavigationPolicy([&](const WebView::NavigationAction& a) {
        asked.push_back(a);
        return a.type != WebView::NavigationType::LinkClicked;
    });
    QUrl newWindow;
    QObject::connect(&view, &WebView::newWindowRequested, [&](const QUrl& u) { newWindow = u; });
    ASSERT_TRUE(load(server.base() + "/"));
    evaluate(view, "document.getElementById('ext').click()");
    evaluate(view, "document.getElementById('blank').click()");
    ASSERT_TRUE(waitFor([&] { return !newWindow.isEmpty(); }));
    // Leaves half a second for a wrongly allowed navigation to /two to happen, so that the address
    // checked next is the settled one.
    waitFor([] { return false; }, 500);
    EXPECT_EQ(newWindow.path(), "/three");
    EXPECT_EQ(view.url().path(), "/");  // the refused link left the page where it was
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front().type, WebView::NavigationType::Typed);
    EXPECT_EQ(view.contextMenuPolicy(), Qt::NoContextMenu);
}

TEST_F(WebViewFixture, FailuresSayWhetherThePageWasCommitted)
{
    struct Case { QString url; bool committed; };
    // Borrows a port number from the system and frees it again, which gives an address where a
    // connection is refused.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const QString refused = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();
    // The fixture's server has no pages here, so /missing gets a 404 answer with an empty body: a
    // response arrived and the page counts as committed. At the closed port there is no response
    // at all, so nothing is committed.
    const Case cases[] = {{server.base() + "/missing", true}, {refused, false}};
    for (const Case& c : cases) {
        bool failed = false, committed = false;
        auto conn = QObject::connect(&view, &WebView::navigationFailed, [&](const QUrl&, const QString&, bool com) {
            failed = true;
            committed = com;
        });
        view.loadUrl(QUrl(c.url));
        EXPECT_TRUE(waitFor([&] { return failed; })) << c.url.toStdString();
        EXPECT_EQ(committed, c.committed) << c.url.toStdString();
        QObject::disconnect(conn);
    }
}

namespace {
// A Qt message handler is a plain function and cannot capture anything, so the list it fills is
// reached through this pointer. Null means that nobody is listening.
QStringList* heardMessages = nullptr;
// What the log keeps: the web view's lines above debug level.
void keepMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Tests for debug by inequality because the numeric order of QtMsgType is not an order of
    // severity: QtInfoMsg has the highest value. Info lines are therefore kept along with warnings
    // and errors.
    if (heardMessages && type != QtDebugMsg && context.category && QByteArray(context.category) == "zuv.webview")
        heardMessages->append(text);
}
} // namespace

// A page's warnings and errors reach the log (a request that failed is told there, the page shows
// only that it did); its plain log lines do not.
TEST_F(WebViewFixture, APagesWarningsAndErrorsReachTheLog)
{
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const QString refused = QStringLiteral("http://127.0.0.1:%1/api").arg(closed.serverPort());
    closed.close();
    server.pages["/"] = "<html><body>hi</body></html>";
    ASSERT_TRUE(load(server.base() + "/"));
    QStringList heard;
    heardMessages = &heard;
    const QtMessageHandler before = qInstallMessageHandler(keepMessage);
    // The closing 1 gives the script a simple result in place of the fetch's promise. The error is
    // logged at once, the warning only after the refused connection has rejected the fetch, so the
    // two have to be waited for.
    evaluate(view, "console.log('plain line'); console.error('page error'); fetch('" + refused +
                       "', {method: 'POST'}).catch(function (e) { console.warn('POST api', e); }); 1");
    const auto has = [&](const QString& what) { return !heard.filter(what).isEmpty(); };
    const bool both = waitFor([&] { return has("page error") && has("POST api TypeError"); });
    // The former handler goes back, and the pointer is cleared, before the checks below can end
    // the test: the list is a local variable and must not be written to after it is gone.
    qInstallMessageHandler(before);
    heardMessages = nullptr;
    EXPECT_TRUE(both) << heard.join('\n').toStdString();
    // The plain line is logged first in the script, ahead of the two that have been waited for, so
    // its absence here is not a matter of having looked too early.
    EXPECT_FALSE(has("plain line")) << heard.join('\n').toStdString();
}

// A page's alert, confirm and prompt: the program's own boxes over the view, titled with its name and
// showing what the page says as text; the page gets the answer given.
TEST_F(WebViewFixture, PageBoxesAreTheProgramsAndCarryItsName)
{
    QCoreApplication::setApplicationName(QStringLiteral("ZUVMeeting"));
    server.pages["/"] = "<html><body>boxes</body></html>";
    ASSERT_TRUE(load(server.base() + "/"));
    struct Case {
        const char* script;
        const char* box;
        bool accept;
        const char* answer;  // what the page got, as text
    };
    // The alert's comma expression yields 'done' once the box has closed, since alert itself
    // returns nothing. A refused prompt gives null, which String turns into "null".
    const Case cases[] = {
        {"(alert('Saved <b>1</b>'), 'done')", "PageAlert", true, "done"},
        {"confirm('Saved <b>1</b>')", "PageConfirm", true, "true"},
        {"confirm('Saved <b>1</b>')", "PageConfirm", false, "false"},
        {"prompt('Saved <b>1</b>', 'Bob')", "PagePrompt", true, "Alice"},
        {"prompt('Saved <b>1</b>', 'Bob')", "PagePrompt", false, "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + (c.accept ? " accepted" : " refused"));
        // The box runs its own loop inside the page's call: it is answered from a timer.
        QString name, title, text;
        Qt::TextFormat format = Qt::AutoText;
        QWidget* over = nullptr;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            // No box may be open yet at a tick; the timer then simply tries again 50 ms later.
            // Once one is found the timer stops first, so that a box is not answered twice.
            QWidget* box = QApplication::activeModalWidget();
            if (!box) return;
            answer.stop();
            name = box->objectName();
            title = box->windowTitle();
            over = box->parentWidget() ? box->parentWidget()->window() : nullptr;
            if (auto* message = qobject_cast<QMessageBox*>(box)) {
                text = message->text();
                format = message->textFormat();
                // Should the expected button be missing, the box is closed all the same: left
                // open, it would keep the page's call, and with it the test, from going on.
                if (QAbstractButton* button = message->button(c.accept ? QMessageBox::Ok : QMessageBox::Cancel))
                    button->click();
                else
                    message->close();
            } else if (auto* prompt = qobject_cast<QInputDialog*>(box)) {
                // Label and preset value are read before the value is overwritten. Typing Alice
                // over the preset Bob shows that an accepted prompt returns what was entered and
                // not the default.
                text = prompt->labelText() + "|" + prompt->textValue();
                prompt->setTextValue("Alice");
                if (c.accept)
                    prompt->accept();
                else
                    prompt->reject();
            } else {
                // A box of an unexpected kind is closed too, and the check of its name then
                // reports it.
                box->close();
            }
        });
        answer.start(50);
        // The timeout lets evaluate return before the box opens. The page is not reloaded between
        // cases, so the answer is first reset to undefined; as String makes each outcome text, a
        // typeof of "string" means that the box has been answered.
        evaluate(view, QStringLiteral("window.answer = undefined; setTimeout(function () { window.answer = String(%1); }, 0)")
                           .arg(QString::fromLatin1(c.script)));
        EXPECT_TRUE(waitFor([&] { return evaluate(view, "typeof window.answer").toString() == "string"; }));
        EXPECT_EQ(evaluate(view, "window.answer").toString().toStdString(), c.answer);
        EXPECT_EQ(name.toStdString(), c.box);
        EXPECT_EQ(title.toStdString(), "ZUVMeeting");
        EXPECT_EQ(over, view.window());
        if (name == "PagePrompt") {
            EXPECT_EQ(text.toStdString(), "Saved <b>1</b>|Bob");
        } else {
            // The tags must still be there as typed. Together with the plain-text format this
            // shows that the page's markup is not rendered in the program's box.
            EXPECT_EQ(text.toStdString(), "Saved <b>1</b>");
            EXPECT_EQ(format, Qt::PlainText);
        }
    }
}

// The page goes while its view is still a whole web view: the engine's widgets and callbacks are
// unbound from a live view, never from the QWidget left of it. A script still in flight then
// hears that the page is gone.
TEST(WebViewTeardown, ThePageGoesBeforeTheViewAndScriptsInFlightHearItIsGone)
{
    MiniHttpServer server;
    server.pages["/"] = "<html><body>page</body></html>";
    auto* view = new WebView(WebProfile::create(QStringLiteral("webview-test")));
    view->resize(200, 100);
    view->show();
    bool finished = false;
    QObject::connect(view, &WebView::navigationFinished, [&] { finished = true; });
    view->loadUrl(QUrl(server.base() + "/"));
    ASSERT_TRUE(waitFor([&] { return finished; }));

    // Held as a QObject so that the cast below asks the object what it is at that moment. During
    // destruction an object loses its derived parts first: once the QWebEngineView part is gone,
    // the cast gives null.
    QObject* viewObject = view;
    bool pageGone = false, viewWholeThen = false;
    QObject::connect(view->page(), &QObject::destroyed, [&] {
        pageGone = true;
        viewWholeThen = qobject_cast<QWebEngineView*>(viewObject) != nullptr;
    });
    int answers = 0;
    bool answeredOk = true;
    // No events are processed between this call and the delete, so the script is still unanswered
    // when the view goes.
    view->evaluateJavaScript(QStringLiteral("1 + 1"), [&](const QVariant&, bool ok) {
        ++answers;
        answeredOk = ok;
    });
    delete view;
    ASSERT_TRUE(pageGone);
    EXPECT_TRUE(viewWholeThen);
    // Lets a late answer arrive. None at all is accepted, and so is a single one, provided it
    // reports failure.
    QCoreApplication::processEvents();
    EXPECT_LE(answers, 1);
    if (answers == 1) {
        EXPECT_FALSE(answeredOk);
    }
}

TEST(WebProfileChain, VerifiesOnlyAgainstTheGivenCaAndHost)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(d);
        p.start("openssl", args);
        p.waitForFinished(20000);
        return p.exitCode() == 0;
    };
    // Two authorities are made but only "ca" signs the leaf. "other" is equally well formed, so a
    // refusal against it is due to the missing signature and not to a bad file.
    for (const QString& ca : {QStringLiteral("ca"), QStringLiteral("other")}) {
        ASSERT_TRUE(run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca + ".key", "-out", ca + ".pem",
                         "-days", "2", "-subj", "/CN=" + ca, "-addext", "basicConstraints=critical,CA:TRUE",
                         "-addext", "keyUsage=critical,keyCertSign"}));
    }
    ASSERT_TRUE(run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "leaf.key", "-out", "leaf.csr", "-subj", "/CN=leaf"}));
    QFile ext(d + "/ext.cnf");
    ASSERT_TRUE(ext.open(QIODevice::WriteOnly));
    ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    // Closing writes the buffered text to disk; openssl, a separate process, reads the file next.
    ext.close();
    ASSERT_TRUE(run({"x509", "-req", "-in", "leaf.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                     "-out", "leaf.pem", "-days", "2", "-extfile", "ext.cnf"}));
    QFile leafFile(d + "/leaf.pem");
    ASSERT_TRUE(leafFile.open(QIODevice::ReadOnly));
    const QList<QByteArray> chain{leafFile.readAll()};
    EXPECT_TRUE(WebProfile::chainVerifies(chain, "127.0.0.1", d + "/ca.pem"));
    EXPECT_TRUE(WebProfile::chainVerifies(chain, "localhost", d + "/ca.pem"));
    EXPECT_FALSE(WebProfile::chainVerifies(chain, "127.0.0.2", d + "/ca.pem"));
    EXPECT_FALSE(WebProfile::chainVerifies(chain, "example.org", d + "/ca.pem"));
    EXPECT_FALSE(WebProfile::chainVerifies(chain, "127.0.0.1", d + "/other.pem"));
    // A CA file that cannot be read has to mean no, not a check that is left out.
    EXPECT_FALSE(WebProfile::chainVerifies(chain, "127.0.0.1", d + "/missing.pem"));
    EXPECT_FALSE(WebProfile::chainVerifies({QByteArray("junk")}, "127.0.0.1", d + "/ca.pem"));

    // OpenSSL's conventions name the system store: SSL_CERT_FILE, and SSL_CERT_DIR (hashed names).
    EXPECT_FALSE(WebProfile::chainVerifies(chain, "127.0.0.1", {}));
    qputenv("SSL_CERT_FILE", (d + "/ca.pem").toUtf8());
    // The same call gave false before the variable was set, so the store is looked up at the time
    // of the call and not remembered from an earlier one.
    EXPECT_TRUE(WebProfile::chainVerifies(chain, "127.0.0.1", {}));
    qunsetenv("SSL_CERT_FILE");
    QDir().mkpath(d + "/certs");
    ASSERT_TRUE(QFile::copy(d + "/ca.pem", d + "/certs/ca.pem"));
    // OpenSSL finds certificates in such a directory by file names derived from a hash of the
    // subject. The rehash command adds those names; ca.pem under its own name would not be found.
    ASSERT_TRUE(run({"rehash", d + "/certs"}));
    qputenv("SSL_CERT_DIR", (d + "/certs").toUtf8());
    // The file passed in did not sign the leaf, so the yes comes from the directory: the system
    // store counts in addition to the given CA. With the variable unset, the same call is refused
    // again.
    EXPECT_TRUE(WebProfile::chainVerifies(chain, "127.0.0.1", d + "/other.pem"));
    qunsetenv("SSL_CERT_DIR");
    EXPECT_FALSE(WebProfile::chainVerifies(chain, "127.0.0.1", d + "/other.pem"));
}

// The service's pages ask it over TLS under a CA of its own, the extra CA. The web engine trusts it
// itself: no connection is refused before the engine asks (WebPage::onCertificateError), which cost
// each new connection a broken handshake and a question to the main thread. A page's own
// requests, a fetch and a POST with a preflight, four at once, get their answers on fresh
// connections: to its origin, to another port of its host, and to a host it never loaded.
TEST(WebViewTls, APagesRequestsOnFreshConnectionsUnderTheExtraCaGetTheirAnswers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(makeTestCa(dir.path()));
    qputenv("ZUV_CA_FILE", QFile::encodeName(dir.path() + "/ca.pem"));
    // All three present the same certificate, valid for both host names, and each listens on a
    // port of its own, which makes them three origins.
    MiniHttpsServer origin(dir.path()), otherPort(dir.path()), otherHost(dir.path());
    origin.pages["/"] = "<html><body>page</body></html>";
    for (MiniHttpsServer* s : {&origin, &otherPort, &otherHost})
        s->pages["/data"] = "answer";
    WebView view{WebProfile::create(QStringLiteral("webview-tls-test"))};
    view.resize(400, 300);
    view.show();
    bool loaded = false;
    QObject::connect(&view, &WebView::navigationFinished, [&] { loaded = true; });
    view.loadUrl(QUrl(origin.base() + "/"));
    ASSERT_TRUE(waitFor([&] { return loaded; }));

    const struct { const char* what; QString url; MiniHttpsServer& server; } cases[] = {
        {"its origin", origin.base() + "/data", origin},
        {"another port", otherPort.base() + "/data", otherPort},
        {"another host", otherHost.base("localhost") + "/data", otherHost},
    };
    for (const auto& c : cases) {
        // The JSON content type makes the browser send a preflight before a cross-origin POST.
        // Each fetch turns its own failure into text, so Promise.all still completes and the
        // joined answer shows which request failed and why.
        const QString ask = QStringLiteral(
            "window.answers = null; var u = %1; var post = {method: 'POST', headers: {'Content-Type': 'application/json'}, body: '{}'};"
            " Promise.all([fetch(u), fetch(u, post), fetch(u), fetch(u, post)].map(function (f) {"
            "  return f.then(function (r) { return r.text(); }, function (e) { return String(e); }); }))"
            " .then(function (all) { window.answers = all.join(','); }); 1").arg(WebView::jsString(c.url));
        evaluate(view, ask);
        QString answers;
        // While the requests run, the page's null reads as an empty string and the wait goes on.
        // The condition also stores the last value read, which the next check uses.
        EXPECT_TRUE(waitFor([&] { return !(answers = evaluate(view, "window.answers").toString()).isEmpty(); })) << c.what;
        EXPECT_EQ(answers.toStdString(), "answer,answer,answer,answer") << c.what;
        // Preflights are recorded as OPTIONS and so stay out of both counts: two GETs and two
        // POSTs must arrive, whatever number of preflights the browser sends.
        EXPECT_EQ(c.server.asked.count("GET /data"), 2) << c.what;
        EXPECT_EQ(c.server.asked.count("POST /data"), 2) << c.what;
        EXPECT_EQ(c.server.brokenHandshakes, 0) << c.what;
    }
    EXPECT_EQ(origin.brokenHandshakes, 0) << "the page's own load";

    // A server under a CA only OpenSSL's store names (SSL_CERT_FILE): the engine asks, and it is
    // let through then.
    QTemporaryDir otherDir;
    // A second run makes an authority with the same subject name but a new key, so trust in the
    // first one does not carry over to it.
    ASSERT_TRUE(makeTestCa(otherDir.path()));
    qputenv("SSL_CERT_FILE", QFile::encodeName(otherDir.path() + "/ca.pem"));
    MiniHttpsServer otherCa(otherDir.path());
    otherCa.pages["/data"] = "answer";
    evaluate(view, "window.answers = null; fetch(" + WebView::jsString(otherCa.base("localhost") + "/data") +
                       ").then(function (r) { return r.text(); }, function (e) { return String(e); })"
                       ".then(function (a) { window.answers = a; }); 1");
    QString answer;
    EXPECT_TRUE(waitFor([&] { return !(answer = evaluate(view, "window.answers").toString()).isEmpty(); }));
    EXPECT_EQ(answer.toStdString(), "answer");
    // Here a broken handshake is expected, unlike above: the engine first refuses the unknown
    // authority, and the answer arrives on a later connection, after the question has been
    // settled.
    EXPECT_GT(otherCa.brokenHandshakes, 0) << "the engine trusted a CA it was not given";
    qunsetenv("SSL_CERT_FILE");
    qunsetenv("ZUV_CA_FILE");
}

int main(int argc, char** argv)
{
    // Must stay ahead of QApplication: variables that Qt reads while the application object is
    // being built have no effect when they are set afterwards.
    WebProfile::prepareEnvironment();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Runs while the application object is alive, which the widgets in the tests need. There is no
    // exec call; waitFor does the event processing.
    return RUN_ALL_TESTS();
}
