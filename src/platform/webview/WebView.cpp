/*
 * Shows a web page and links its scripts with native handlers in both directions. The registered
 * names go into a script injected into each new top document; a post travels from there as JSON
 * text through the web channel and ScriptMessageChannel to deliver(), which parses it and calls
 * the handler. Native code answers with evaluateJavaScript(), and inDocument() ties an answer to
 * the document that asked. The page can go before the view, when the application quits, so methods
 * that use it test webPage first.
 */
#include "WebView.h"

#include "ScriptMessageChannel.h"
#include "WebPage.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace zuv::platform {

Q_LOGGING_CATEGORY(lcWebView, "zuv.webview")

namespace {

const QString kBridgeScriptName = QStringLiteral("zuv-message-handlers");
const QString kChannelObject = QStringLiteral("zuvScriptMessages");
// Set by the injected script and read by inDocument(); both must use this one name or no answer
// would run.
const QString kDocumentProperty = QStringLiteral("__zuvDocument");

QString qwebchannelSource()
{
    // Read once per process. A failed open is remembered too, as an empty string; QWebChannel is
    // then undefined in the page and posts stay in the pending list.
    static const QString source = [] {
        QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll());
    }();
    return source;
}

// Defines window.webkit.messageHandlers.<name>.postMessage for each registered name. Posts made
// before the channel is up wait in order; the body travels as JSON text so types survive.
QString bridgeScript(const QStringList& names)
{
    // A compact JSON array is also a JavaScript literal, so names need no escaping of their own: a
    // and b become ["a","b"].
    QJsonArray list;
    for (const QString& n : names)
        list.append(n);
    const QString namesJson = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    // arg() applies only to the literal, not to the library source in front of it, and fills all
    // three places in one pass, so a percent sign in a name is not expanded again. In encode(),
    // undefined and functions become null, while a value that JSON.stringify throws on, such as a
    // circular object, is sent as one NUL character. That is not JSON, so deliver() reports the
    // body as invalid instead of losing the post.
    return qwebchannelSource() + QStringLiteral(R"JS(
;(function () {
  var names = %1;
  var pending = [];
  var native = null;
  // This document's own id: every post carries it, and an answer for it runs only while this
  // document is the one shown. Made before any of the page's own scripts can run.
  var words = new Uint32Array(4);
  crypto.getRandomValues(words);
  var documentId = Array.prototype.map.call(words, function (w) { return ('0000000' + w.toString(16)).slice(-8); }).join('-');
  try { Object.defineProperty(window, '%3', { value: documentId }); } catch (e) {}
  function encode(body) {
    try { var t = JSON.stringify(body === undefined ? null : body); return t === undefined ? 'null' : t; }
    catch (e) { return '\u0000'; }
  }
  function send(name, body) {
    var text = encode(body);
    if (native) native.postMessage(name, text, documentId); else pending.push([name, text]);
  }
  var handlers = {};
  names.forEach(function (n) {
    handlers[n] = Object.freeze({ postMessage: function (body) { send(n, body); } });
  });
  var webkit = window.webkit || {};
  try {
    Object.defineProperty(webkit, 'messageHandlers', { value: Object.freeze(handlers), configurable: false });
    if (!window.webkit) Object.defineProperty(window, 'webkit', { value: webkit, configurable: false });
  } catch (e) {}
  function connect() {
    if (typeof qt === 'undefined' || !qt.webChannelTransport) { setTimeout(connect, 10); return; }
    new QWebChannel(qt.webChannelTransport, function (channel) {
      native = channel.objects.%2;
      var queued = pending; pending = [];
      queued.forEach(function (m) { native.postMessage(m[0], m[1], documentId); });
    });
  }
  connect();
})();
)JS").arg(namesJson, kChannelObject, kDocumentProperty);
}

} // namespace

WebView::WebView(QWebEngineProfile* profile, QWidget* parent)
    : QWebEngineView(parent)
{
    webPage = new WebPage(profile, this);
    setPage(webPage);
    setContextMenuPolicy(Qt::NoContextMenu);

    QWebEngineSettings* s = webPage->settings();
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // Lets window.open work without a user gesture. No window appears by itself: WebPage turns the
    // request into newWindowRequested for the owner.
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);

    channel = new QWebChannel(this);
    messages = new ScriptMessageChannel(this);
    // The injected script looks the object up under this same name in channel.objects. It is
    // registered before the channel is attached, so a page that connects finds it.
    channel->registerObject(kChannelObject, messages);
    // The main world is where the bridge script runs, so the transport has to be offered there as
    // well.
    webPage->setWebChannel(channel, QWebEngineScript::MainWorld);

    connect(webPage, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            emit navigationStarted(info.url());
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            emit navigationFinished(info.url());
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            emit navigationStopped(info.url());
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            qCDebug(lcWebView) << "load failed domain" << info.errorDomain() << "code" << info.errorCode();
            // The last argument is true when the server answered with an HTTP error status, and
            // false for other failures such as a lost connection.
            emit navigationFailed(info.url(), info.errorString(),
                                  info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain);
            break;
        default:
            break;
        }
    });
    // The engine reports 0 to 100 and listeners get a fraction: 45 becomes 0.45.
    connect(webPage, &QWebEnginePage::loadProgress, this,
            [this](int percent) { emit progressChanged(percent / 100.0); });
    connect(webPage, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                const bool crashed = status != QWebEnginePage::NormalTerminationStatus;
                if (crashed)
                    qCWarning(lcWebView) << "page process ended abnormally, status" << status << "exit" << exitCode;
                emit renderProcessTerminated(crashed);
            });
    // Profiles belong to the application and go with it; pages must be gone before that.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { delete webPage; });
}

WebView::~WebView()
{
    // The page is our child, so it would go only after the web view part of this object: the
    // engine would unbind its widgets and answer scripts in flight against a bare QWidget. It
    // goes here, while the view is whole; those answers hear the page is gone.
    closing = true;
    delete webPage;
}

// A second handler for the same name replaces the first. The script is injected when a document is
// created, so a new name shows up only in documents loaded afterwards; register before loading.
void WebView::addScriptMessageHandler(const QString& name, MessageHandler handler)
{
    handlers[name] = std::move(handler);
    installBridgeScript();
}

// The document already shown keeps its postMessage for this name; what it still sends is logged
// and dropped in deliver().
void WebView::removeScriptMessageHandler(const QString& name)
{
    handlers.erase(name);
    installBridgeScript();
}

void WebView::installBridgeScript()
{
    if (!webPage)
        return;
    QWebEngineScriptCollection& scripts = webPage->scripts();
    // The old script must go first: with two installed, the second to run could not redefine
    // messageHandlers, its error would be swallowed, and the page would keep the first one's
    // names.
    for (const QWebEngineScript& old : scripts.find(kBridgeScriptName))
        scripts.remove(old);
    QStringList names;
    for (const auto& [name, handler] : handlers)
        names.append(name);
    QWebEngineScript script;
    script.setName(kBridgeScriptName);
    // Runs before the page's own scripts, so they can post from their first line.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    // Only the top document gets the handlers; frames of other sites must not reach native code.
    script.setRunsOnSubFrames(false);
    script.setSourceCode(bridgeScript(names));
    scripts.insert(script);
}

void WebView::deliver(const QString& name, const QString& bodyJson, const QString& document)
{
    auto it = handlers.find(name);
    if (it == handlers.end()) {
        // The name comes from the page, so the log takes at most 64 characters of it.
        qCWarning(lcWebView).noquote() << "message for unregistered handler" << name.left(64);
        return;
    }
    if (!webPage)
        return;
    ScriptMessage message;
    message.name = name;
    // This is the address at arrival, which may already be that of a later page; the document id
    // tells which document really posted.
    message.pageUrl = webPage->url();
    message.document = document;
    // Wrap so that scalars parse too.
    QJsonParseError error{};
    // For example 5 becomes [5], one element, and is accepted. An empty text gives [] and 1,2
    // gives two elements; the size check marks both invalid.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + bodyJson.toUtf8() + "]", &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) {
        message.bodyValid = false;
    } else {
        message.body = doc.array().at(0);
    }
    // Copy: the handler may unregister itself.
    MessageHandler handler = it->second;
    handler(message);
}

// With a callback, its flag tells whether the view was still in place, not whether the script
// succeeded. When the page is already gone, the callback runs at once, before this method returns.
void WebView::evaluateJavaScript(const QString& script, ScriptResult done)
{
    if (!webPage) {
        if (done)
            done(QVariant(), false);
        return;
    }
    if (!done) {
        webPage->runJavaScript(script, QWebEngineScript::MainWorld);
        return;
    }
    // The answer may come after the view is destroyed, so the callback holds a guarded pointer.
    // While the destructor deletes the page, that pointer is still set, which is why closing is
    // tested too.
    QPointer<WebView> self(this);
    webPage->runJavaScript(script, QWebEngineScript::MainWorld, [self, done](const QVariant& value) {
        done(value, self && !self->closing);
    });
}

void WebView::setCustomUserAgent(const QString& agent)
{
    // Stored before the page check, so customUserAgent() returns it even when there is no page
    // left to apply it to.
    userAgent = agent;
    if (!webPage)
        return;
    // Qt keeps the agent per profile: views that need their own agent use their own profile.
    webPage->profile()->setHttpUserAgent(agent);
}

QString WebView::customUserAgent() const
{
    return userAgent;
}

// WebPage asks the policy about navigations in frames as well as in the main frame; an empty
// policy allows them all.
void WebView::setNavigationPolicy(NavigationPolicy policy)
{
    navigationPolicy = std::move(policy);
}

// An empty chooser brings back the standard file dialog in WebPage.
void WebView::setFileChooser(FileChooser chooser)
{
    fileChooser = std::move(chooser);
}

void WebView::loadUrl(const QUrl& url)
{
    if (!webPage)
        return;
    if (url.isLocalFile()) {
        // Local pages may read their own folder, nothing reaches them from elsewhere.
        webPage->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    }
    load(url);
}

bool WebView::isLoading() const
{
    return webPage && webPage->isLoading();
}

// With document a-b and script f(); the result is if (window.__zuvDocument === "a-b") { f(); },
// which does nothing once another document is shown. The script must not end in a // comment,
// which would swallow the closing brace.
QString WebView::inDocument(const QString& document, const QString& script)
{
    return QStringLiteral("if (window.%1 === %2) { %3 }").arg(kDocumentProperty, jsString(document), script);
}

QString WebView::jsString(const QString& text)
{
    // The array is only a wrapper that gets the text quoted and escaped: ab gives ["ab"], six
    // bytes, and dropping the first and last leaves "ab" with its quotes.
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // "[...]" -> the quoted string; U+2028/2029 are valid JSON but end a line in older JS.
    QString quoted = QString::fromUtf8(json.mid(1, json.size() - 2));
    quoted.replace(QChar(0x2028), QStringLiteral("\\u2028")).replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return quoted;
}

} // namespace zuv::platform
