/*
 * Shows one web page under a busy spinner and answers the calls its scripts make to the native
 * side. A call enters at onScriptMessage, which checks the sending page and remembers its
 * document; p_business then picks a branch by method name, and p_answerIn runs the answer as a
 * script in the page. Immediate answers use the remembered document through p_callback, while
 * p_request answers later and keeps its own copy. setup has to run before loadUrl, since the
 * bridge hands out the token and id stored there. Navigation signals drive the spinner, the loaded
 * flag and the reload after a crash.
 */
#include "WebviewVC.h"

#include "BundleInfo.h"
#include "DBManager.h"
#include "MacHelper.h"
#include "PageStorage.h"
#include "PreMeetingService.h"
#include "UCAuth.h"
#include "WebProfile.h"
#include "WebView.h"
#include "WebviewDelegate.h"
#include "ZUVApp.h"
#include "ZUVHttpRequest.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProgressBar>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWebEngineProfile>

namespace {

const QString kUserAgentMarker = QStringLiteral("ZUVRTCMacWebView");

// The result is also a valid JavaScript expression, so p_answerIn can paste it into its script as
// an argument.
QString compact(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QJsonObject failure()
{
    return QJsonObject{{QStringLiteral("bridgeError"), 1}};
}

} // namespace

// Feeds the canIUse answer. p_business has its own chain of comparisons, so a name added here gets
// no handler by itself.
const QStringList& WebviewVC::knownMethods()
{
    static const QStringList names = {
        "ready", "canIUse", "getServerTime", "getLanguageType", "getDevice", "getConference", "getLocalStorage",
        "setLocalStorage", "getParticipant", "getParticipants", "getToken", "getUCKey", "log", "openWebWindow",
        "openWebPage", "request", "openSystemApp", "postMessage", "onSomethingChanged", "clearHistory"};
    return names;
}

// The signals are wired before any address is loaded, so no event of the first load is missed.
// network is a plain QObject passed to each request of p_request; as a child of this view it is
// destroyed with it.
WebviewVC::WebviewVC(QWidget* parent)
    : QWidget(parent), network(new QObject(this))
{
    auto* layout = new QVBoxLayout(this);
    // A 44-point strip stays empty below the page.
    layout->setContentsMargins(0, 0, 0, 44);
    webview = new zuv::platform::WebView(zuv::platform::WebProfile::create(QStringLiteral("premeeting")), this);
    layout->addWidget(webview);
    // The window gives this view the keyboard; the page itself is what takes it.
    setFocusProxy(webview);
    // detachBridge removes the handler under this same name and onScriptMessage compares against
    // it, so the three have to change together.
    webview->addScriptMessageHandler(QStringLiteral("commonbridge"),
                                     [this](const zuv::platform::ScriptMessage& m) { onScriptMessage(m); });
    webview->setNavigationPolicy([this](const zuv::platform::WebView::NavigationAction& action) {
        // True lets the view follow the navigation, false stops it. Only clicked links are judged;
        // other navigation types pass.
        if (action.type != zuv::platform::WebView::NavigationType::LinkClicked || action.url.isEmpty())
            return true;
        const QUrl shown = webview->url();
        if (action.url.host() == shown.host() &&
            (action.url.scheme() == shown.scheme() || PreMeetingService::opensOutside(action.url, false)))
            return true;
        // Another host's page goes to the browser; a link to a file, a program or another scheme's
        // handler is neither followed nor opened.
        if (PreMeetingService::opensOutside(action.url, true))
            QDesktopServices::openUrl(action.url);
        else
            qWarning().noquote() << "link refused scheme" << action.url.scheme().left(32);
        return false;
    });
    // Cancelling the dialog gives an empty path, which becomes an empty list and not a list
    // holding one empty name.
    webview->setFileChooser([this](QWebEnginePage::FileSelectionMode, const QStringList&) {
        const QString file = QFileDialog::getOpenFileName(this);
        return file.isEmpty() ? QStringList() : QStringList{file};
    });
    // A page's request for another window does not create one here: the address goes to the
    // desktop's handler or is dropped.
    connect(webview, &zuv::platform::WebView::newWindowRequested, this, [](const QUrl& target) {
        if (PreMeetingService::opensOutside(target, false))
            QDesktopServices::openUrl(target);
    });
    // Shared by three end-of-load handlers, of which more than one can fire for a load. Clearing
    // the pointer lets a second call find nothing to do.
    auto stopSpinner = [this] {
        qInfo() << "in";
        if (spinner) {
            spinner->deleteLater();
            spinner = nullptr;
        }
    };
    connect(webview, &zuv::platform::WebView::navigationFinished, this, [this, stopSpinner](const QUrl&) {
        stopSpinner();
        // Only crashes with no finished load between them add up.
        crashReloads = 0;
        // The attribute belongs to the document's body, so it has to be set anew after each
        // finished navigation. It suppresses the page's context menu.
        webview->evaluateJavaScript(
            QStringLiteral("document.body.setAttribute('oncontextmenu', 'event.preventDefault();');"));
        loaded = true;
    });
    // A page whose process died would stay blank: it is loaded again, a few times in a row at most.
    connect(webview, &zuv::platform::WebView::renderProcessTerminated, this, [this](bool crashed) {
        // Crashes one to three reload the page; the fourth brings the count to 4 and leaves the
        // page as it is. An exit that is not a crash neither counts nor reloads.
        if (crashed && ++crashReloads <= 3)
            webview->reload();
    });
    // A load that is stopped (superseded, cancelled) ends neither in success nor in failure.
    connect(webview->page(), &QWebEnginePage::loadFinished, this, [this, stopSpinner](bool) {
        if (spinner)
            stopSpinner();
    });
    connect(webview, &zuv::platform::WebView::navigationFailed, this, [this, stopSpinner](const QUrl&, const QString&, bool) {
        qWarning().noquote() << "load failed:" << loggableAddress(webview->url());
        stopSpinner();
    });
}

WebviewVC::~WebviewVC() = default;

// The delegate is a bare pointer that is not owned: it has to outlive this view or be dropped
// through detachBridge.
void WebviewVC::setup(const QString& auth, const QString& user, WebviewDelegate* delegate, const QString& id)
{
    meetingAuth = auth;
    userId = user;
    webviewdelegate = delegate;
    ctrId_ = id;
}

// Removing the handler stops new calls, and the null pointer keeps this view from reaching an
// owner that may be destroyed first. The view itself lives on, so a request still under way can be
// answered.
void WebviewVC::detachBridge()
{
    webview->removeScriptMessageHandler(QStringLiteral("commonbridge"));
    webviewdelegate = nullptr;
}

void WebviewVC::loadUrl(const QString& address)
{
    qInfo().noquote() << "url:" << loggableAddress(QUrl(address));
    // Kept for reloadClicked, which returns to this address and not to the page the user has since
    // reached. It passes url itself, so the assignment then changes nothing.
    url = address;
    const QString agent = webview->page()->profile()->httpUserAgent();
    // An agent string "X" becomes "X ZUVRTCMacWebView/1.0.0"; one that already holds the marker is
    // left alone.
    if (!agent.contains(kUserAgentMarker))
        webview->setCustomUserAgent(agent + QStringLiteral(" %1/1.0.0").arg(kUserAgentMarker));
    webview->loadUrl(QUrl(address, QUrl::TolerantMode));
    // A load started while another is under way replaces its spinner, so two are not left on
    // screen.
    if (spinner)
        spinner->deleteLater();
    // The spinner is outside the layout, so it is placed by hand, raised above the page, and shown
    // explicitly because a child added to a visible parent stays hidden.
    spinner = new QProgressBar(this);
    // A range of 0 to 0 turns the bar into a busy indicator.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(30, 30);
    centreSpinner();
    spinner->show();
    spinner->raise();
}

// Centres on the whole view, the empty strip included: in a view of 800 by 600 the 30-point
// spinner lands at (385, 285).
void WebviewVC::centreSpinner()
{
    if (spinner)
        spinner->move((width() - spinner->width()) / 2, (height() - spinner->height()) / 2);
}

void WebviewVC::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The page loads before its window is shown at its size: the spinner stays in the centre.
    centreSpinner();
}

void WebviewVC::reloadClicked()
{
    qInfo() << "in";
    loadUrl(url);
}

// Handler name, sending page and message shape all have to pass; a refused call gets no answer.
// The page is judged on every call, by the address that came with the message.
void WebviewVC::onScriptMessage(const zuv::platform::ScriptMessage& message)
{
    if (message.name != QLatin1String("commonbridge"))
        return;
    // The window may show any page; only portal pages get tokens, storage and the clipboard.
    if (!PreMeetingService::isAllowedPage(message.pageUrl)) {
        qWarning().noquote() << "bridge call refused from" << PreMeetingService::originOf(message.pageUrl);
        return;
    }
    if (!message.body.isObject()) {
        qWarning() << "bridge message is not an object";
        return;
    }
    // Missing fields read as empty strings, so a message without a methodName ends in the last
    // branch of p_business.
    const QJsonObject body = message.body.toObject();
    const QString callbackId = body.value(QStringLiteral("callbackId")).toString();
    const QString method = body.value(QStringLiteral("methodName")).toString();
    const QJsonValue data = body.value(QStringLiteral("data"));
    // p_business parses this text again; data that is not an object becomes empty text and so an
    // empty parameter set there.
    const QString json = data.isObject() ? QString::fromUtf8(QJsonDocument(data.toObject()).toJson(QJsonDocument::Indented))
                                         : QString();
    qInfo().noquote() << "methodname:" << method.left(64);
    // Parameters may carry stored values and request bodies: only their size is logged.
    qInfo().noquote() << "json:" << json.size() << "bytes";
    if (method == QLatin1String("ready"))
        return;
    // Has to be set before p_business, whose immediate answers go to this document.
    askingDocument = message.document;
    p_business(method, json, callbackId);
}

// Only for answers given while the call is being handled. A later one needs p_answerIn with a
// saved document, since askingDocument may by then belong to another call.
void WebviewVC::p_callback(const QString& callbackId, const QJsonObject& answer, bool secret)
{
    p_answerIn(askingDocument, callbackId, answer, secret);
}

void WebviewVC::p_answerIn(const QString& document, const QString& callbackId, const QJsonObject& answer, bool secret)
{
    // Both values go into one arg call, which fills the places in a single pass. Chained calls
    // would take a "%2" inside the callback id for a place and put the answer there.
    const QString script = QStringLiteral("window.callbackEventHandler(%1, %2)")
                               .arg(zuv::platform::WebView::jsString(callbackId), compact(answer));
    if (secret)
        qInfo().noquote() << "calljs:" << callbackId.left(64) << "(answer not logged)";
    else
        qInfo().noquote() << "calljs:" << script.left(300);
    PreMeetingService::runInPage(webview, document.isEmpty() ? script : zuv::platform::WebView::inDocument(document, script),
                                 secret);
}

void WebviewVC::p_sendBridgeResult(bool ok, const QString& callbackId)
{
    p_callback(callbackId, QJsonObject{{QStringLiteral("data"), ok}});
}

// Names are compared in lower case, so a new branch needs a lowercase literal or it is never
// reached. Answers that carry tokens, keys or clipboard text pass secret as true to stay out of
// the log.
void WebviewVC::p_business(const QString& methodName, const QString& json, const QString& callbackId)
{
    originalJson = json;
    const QString method = methodName.toLower();
    // Empty or unreadable text gives an empty object, so the lookups below yield empty or
    // undefined values.
    const QJsonObject params = QJsonDocument::fromJson(json.toUtf8()).object();
    if (method == QLatin1String("log")) {
        qInfo().noquote() << "webview log:" << json.left(1000);
        p_sendBridgeResult(true, callbackId);
    } else if (method == QLatin1String("caniuse")) {
        p_callback(callbackId, QJsonObject{{QStringLiteral("data"),
                                            knownMethods().contains(params.value(QStringLiteral("hanlerName")).toString())}});
    } else if (method == QLatin1String("getuckey")) {
        p_callback(callbackId, QJsonObject{{QStringLiteral("data"), UCAuth::instance()->getSingleLoginUCKey()}}, true);
    } else if (method == QLatin1String("gettoken")) {
        p_callback(callbackId, QJsonObject{{QStringLiteral("token"), meetingAuth}}, true);
    } else if (method == QLatin1String("openwebpage")) {
        p_callback(callbackId, QJsonObject());
    } else if (method == QLatin1String("openwebwindow")) {
        // The owner reads a page message, the description in its "data"; a description sent bare
        // (its "id" at the top, as the home page's data) is wrapped so its id still counts.
        const bool bare = params.contains(QStringLiteral("id"));
        // Bare {"id":"a"} becomes {"data":{"id":"a"}}; parameters without an id at the top go on
        // unchanged.
        if (webviewdelegate && !webviewdelegate->openWebview(bare ? QJsonObject{{QStringLiteral("data"), params}} : params)) {
            p_callback(callbackId, failure());
            return;
        }
        p_sendBridgeResult(true, callbackId);
    } else if (method == QLatin1String("request")) {
        p_request(params, callbackId);
    } else if (method == QLatin1String("getlanguagetype")) {
        p_callback(callbackId, QJsonObject{{QStringLiteral("data"), ZUVApp::getInstance()->isChinese()
                                                                        ? QStringLiteral("zh-CN") : QStringLiteral("en-US")}});
    } else if (method == QLatin1String("setlocalstorage")) {
        const QString key = params.value(QStringLiteral("key")).toString();
        const QJsonValue value = params.value(QStringLiteral("data"));
        // Undefined means the field is absent; an explicit null is a value and is stored as the
        // text null.
        if (key.isEmpty() || value.isUndefined()) {
            p_callback(callbackId, failure());
            return;
        }
        // The value is wrapped in a one-element array to be serialised, then the brackets are cut
        // off: 5 becomes "[5]", then "5]", then "5". Strings are stored as they are, without
        // quotes.
        const QString text = value.isString() ? value.toString()
                                              : QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
        // A value the store refused must not read as stored to the page.
        if (!PageStorage::instance().setValue(key, text)) {
            qWarning() << "page storage write failed";
            p_callback(callbackId, failure());
            return;
        }
        // The page gets its value back in the type it sent, not as the stored text.
        p_callback(callbackId, QJsonObject{{QStringLiteral("data"), value}}, key == PageStorage::kUcTokenKey);
    } else if (method == QLatin1String("getlocalstorage")) {
        if (!params.contains(QStringLiteral("key"))) {
            qWarning() << "does not contain key";
            return;
        }
        const QString key = params.value(QStringLiteral("key")).toString();
        const auto stored = PageStorage::instance().value(key);
        QJsonObject answer;
        // A key that was never stored answers with an empty string, not with a failure.
        if (!stored) {
            answer.insert(QStringLiteral("data"), QString());
        } else {
            const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8());
            if (doc.isObject())
                answer.insert(QStringLiteral("data"), doc.object());
            else if (doc.isArray())
                answer.insert(QStringLiteral("data"), doc.array());
        }
        p_callback(callbackId, answer, key == PageStorage::kUcTokenKey);
    } else if (method == QLatin1String("playresources") || method == QLatin1String("postmessage")
               || method == QLatin1String("postcustommessage") || method == QLatin1String("toast")) {
        p_sendBridgeResult(true, callbackId);
    } else if (method == QLatin1String("getclipboarddata")) {
        p_callback(callbackId, QJsonObject{{QStringLiteral("data"), QApplication::clipboard()->text()}}, true);
    } else if (method == QLatin1String("opensystemapp")) {
        const QUrl target(params.value(QStringLiteral("url")).toString(), QUrl::TolerantMode);
        if (PreMeetingService::opensOutside(target, true))
            QDesktopServices::openUrl(target);
        else if (!target.isEmpty())
            qWarning().noquote() << "opensystemapp refused scheme" << target.scheme().left(32);
        p_sendBridgeResult(true, callbackId);
    } else if (method == QLatin1String("getdevice")) {
        p_callback(callbackId, QJsonObject{{QStringLiteral("platform"), 1},
                                           {QStringLiteral("deviceId"), MacHelper::installDeviceId()},
                                           {QStringLiteral("bridgeVersion"), QStringLiteral("2.0.0")}});
    } else if (method == QLatin1String("getservertime")) {
        const double time = double(UCAuth::instance()->serverTime);
        p_callback(callbackId, QJsonObject{{QStringLiteral("data"), time}, {QStringLiteral("time"), time}});
    } else if (method == QLatin1String("onsomethingchanged")) {
        // Renames the top-level window, replacing the title WebviewWC::loadURL gave it. No
        // callback is sent.
        if (params.contains(QStringLiteral("title")) && window())
            window()->setWindowTitle(params.value(QStringLiteral("title")).toString());
    } else if (method == QLatin1String("getitemconfig")) {
        // Text that is neither an object nor an array, empty text included, is answered as a
        // failure.
        const QJsonDocument doc = QJsonDocument::fromJson(p_getItemConfig().toUtf8());
        if (doc.isObject())
            p_callback(callbackId, QJsonObject{{QStringLiteral("data"), doc.object()}});
        else if (doc.isArray())
            p_callback(callbackId, QJsonObject{{QStringLiteral("data"), doc.array()}});
        else
            p_callback(callbackId, failure());
    } else if (method == QLatin1String("getpagestate")) {
        p_callback(callbackId, QJsonObject{{QStringLiteral("id"), ctrId_},
                                           {QStringLiteral("title"), window() ? window()->windowTitle() : QString()},
                                           {QStringLiteral("component"), QString()},
                                           {QStringLiteral("data"), originalJson},
                                           {QStringLiteral("layout"), QString()},
                                           {QStringLiteral("visible"), window() && window()->isVisible()}});
    } else {
        qWarning().noquote() << QStringLiteral("bridge not found:%1 json:%2").arg(method.left(64)).arg(json.size());
        p_callback(callbackId, failure());
    }
}

// Sends an HTTP request for the page and answers when the reply comes, by which time another page
// may be shown.
void WebviewVC::p_request(const QJsonObject& params, const QString& callbackId)
{
    QString target = params.value(QStringLiteral("url")).toString();
    if (target.isEmpty())
        return;
    QString method = params.value(QStringLiteral("method")).toString();
    const QJsonValue data = params.value(QStringLiteral("data"));
    // Objects and arrays go out as compact JSON and strings unchanged; a number, boolean, null or
    // missing value leaves the body empty.
    QString body;
    if (data.isObject())
        body = compact(data.toObject());
    else if (data.isArray())
        body = QString::fromUtf8(QJsonDocument(data.toArray()).toJson(QJsonDocument::Compact));
    else if (data.isString())
        body = data.toString();
    QJsonObject header = params.value(QStringLiteral("header")).toObject();
    QJsonObject config = params.value(QStringLiteral("config")).toObject();
    // The request object only attaches the meeting token for the configured https hosts.
    auto* request = new ZUVHttpRequest(network, callbackId, meetingAuth);
    QPointer<WebviewVC> self(this);
    // Copied now because another call can overwrite askingDocument before the reply arrives.
    const QString document = askingDocument;
    // Connected before the request starts, so that even an immediate reply is seen.
    connect(request, &ZUVHttpRequest::replyFinished, this, [self, request, document](QString id, int code, QString text) {
        if (self)
            // Response bodies may carry credentials of the page's own services: not logged.
            self->p_answerIn(document, id,
                             QJsonObject{{QStringLiteral("statusCode"), code}, {QStringLiteral("data"), text}}, true);
        // The request is the sender of the signal being handled, so its deletion waits for the
        // event loop.
        request->deleteLater();
    });
    request->request(target, method, body, header, config);
}

// The folder is created once, on the first call. The path ends with a slash, which p_getItemConfig
// relies on when it appends the user id.
QString WebviewVC::p_getDBPath()
{
    static const QString path = [] {
        const QString folder = MacHelper::getAppdataFolder() + QStringLiteral("/DB");
        QDir().mkpath(folder);
        return folder + QLatin1Char('/');
    }();
    return path;
}

// Prefers the user's file, then the shared one in the DB folder; the bundled file serves when the
// chosen one is missing, unreadable or empty. An empty user file therefore leads to the bundled
// file, not to the shared one.
QString WebviewVC::p_getItemConfig() const
{
    const QString folder = p_getDBPath();
    // The folder ends and the name starts with a slash; cleanPath folds the doubled one. User "u1"
    // gives DB/u1/name, the shared file is DB/name.
    const QString name = QLatin1Char('/') + ZUVApp::getInstance()->itemConfigFileName();
    QString candidate;
    // The id becomes part of a path, so one that isSafeUserId rejects is not used and the shared
    // file is tried.
    if (DBManager::isSafeUserId(userId))
        candidate = QDir::cleanPath(folder + userId + name);
    if (candidate.isEmpty() || !QFileInfo::exists(candidate))
        candidate = QDir::cleanPath(folder + name);
    QString text;
    QFile file(candidate);
    if (file.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(file.readAll());
    if (text.isEmpty()) {
        QFile fallback(BundleInfo::toolConfigFile());
        if (fallback.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(fallback.readAll());
    }
    return text;
}
