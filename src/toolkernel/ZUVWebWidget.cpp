/*
 * Shows a web page in a Qt widget, with a progress line, a panel offering Reload after a failure
 * and an optional refresh bar, and carries calls between the page's scripts and the program. Calls
 * arrive in onMessage, which checks the calling page before it emits a signal; answers go back
 * through answerIn to the document that asked. Scripts wait in a queue until the first load
 * finishes and from then on run directly. The shared origins, the bundle folder and the system
 * opener are process-wide and live in hooks().
 */
#include "ZUVWebWidget.h"

#include "IToolEventHandler.h"
#include "PageOrigin.h"

#include <WebProfile.h>
#include <WebView.h>
#include <system/UserDefaults.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineProfile>

using zuv::platform::ScriptMessage;
using zuv::platform::WebView;

Q_LOGGING_CATEGORY(lcWebWidget, "zuv.toolkernel.web")

namespace {

const char kUserAgent[] =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_13_2) AppleWebKit/604.4.7 (KHTML, like Gecko) Version/11.0.2 "
    "Safari/604.4.7 ZUVRTCMacWebView/1.0.0";
// Needs an existing body element, so onFinished runs it rather than the code that starts a load.
const char kContextMenuScript[] = "document.body.setAttribute('oncontextmenu', 'event.preventDefault();');";

// Settings common to the widgets of the process. Left unset they mean no shared origins, the
// desktop's own opener and the default bundle folder.
struct Hooks {
    std::function<QSet<QString>()> sharedOrigins;
    std::function<void(const QUrl&)> opener;
    QString bundleFolder;
};

// Built on first use, so the static setters may be called before any widget exists.
Hooks& hooks()
{
    static Hooks h;  // main thread only
    return h;
}

QString compact(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Empty or malformed text, or a JSON array, gives an empty object, so receivers need no parse
// check of their own.
QJsonObject objectOf(const QString& json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

// Address for the log: no query, fragment or user part (tokens travel there).
QString loggable(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

bool isWebScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// A bundle page name stays in the bundle's folder: no "..", also not encoded, no backslash.
bool isSafePageName(const QString& name)
{
    QString decoded = name;
    // Decoding is repeated so that nested escapes show up too: "%252e%252e" becomes "%2e%2e", then
    // "..", which the loop below refuses.
    for (int i = 0; i < 3; ++i) decoded = QUrl::fromPercentEncoding(decoded.toUtf8());
    if (decoded.isEmpty() || decoded.contains(QLatin1Char('\\')) || decoded.contains(QChar(0))) return false;
    // Whole path parts are compared, so "a..b" passes while "a/../b" does not.
    for (const QString& part : decoded.split(QLatin1Char('/')))
        if (part == QLatin1String("..")) return false;
    return true;
}

}  // namespace

// The two strings and the size are ignored. Nothing is loaded here: the caller follows with setUrl
// or loadUrl, by which time the signals and page channels are connected.
ZUVWebWidget::ZUVWebWidget(QWidget* parent, const QString&, const QString&, QSize, QWebEngineProfile* profile)
    : QWidget(parent)
{
    QWebEngineProfile* p = profile ? profile : zuv::platform::WebProfile::create(QStringLiteral("meeting-pages"));
    m_view = new WebView(p, this);
    m_view->setCustomUserAgent(QString::fromLatin1(kUserAgent));
    m_view->installEventFilter(this);
    // The proxy may still be null here; gateInput then does nothing, and eventFilter tries again
    // when the view gets a child.
    gateInput(m_view->focusProxy());

    m_progressBar = new QProgressBar(this);
    m_progressBar->setRange(0, 100);
    m_progressBar->setFixedHeight(2);
    m_progressBar->setTextVisible(false);

    m_webContainer = new QWidget(this);
    m_stack = new QStackedLayout(m_webContainer);
    m_stack->setContentsMargins(0, 0, 0, 0);
    // The order of adding matters: the page gets index 0 and the reload panel index 1, the numbers
    // used by the status methods and isFailedShown.
    m_stack->addWidget(m_view);
    auto* failed = new QWidget(m_webContainer);
    auto* failedLayout = new QHBoxLayout(failed);
    failedLayout->setContentsMargins(0, 0, 0, 0);
    failedLayout->setSpacing(0);
    m_reloadBtn = new QPushButton(tr("Reload"), failed);
    m_reloadBtn->setObjectName(QStringLiteral("m_reloadBtn"));
    m_reloadBtn->setFixedSize(100, 60);
    m_reloadBtn->setStyleSheet(QStringLiteral(
        "QPushButton{color:#272B45;font-size:14px;border-radius:5px;border:1px solid #cfcfcf;background:#ffffff;}"
        "QPushButton:hover{background:#ebebeb;}QPushButton:pressed{background:#d9d9d9;}"));
    m_reloadBtn->hide();
    failedLayout->addStretch(1);
    failedLayout->addWidget(m_reloadBtn);
    failedLayout->addStretch(1);
    m_stack->addWidget(failed);

    m_refreshBar = new QWidget(this);
    m_refreshBar->setObjectName(QStringLiteral("m_refreshBar"));
    m_refreshBar->setFixedHeight(32);
    m_refreshBar->setAttribute(Qt::WA_StyledBackground);
    m_refreshBar->setStyleSheet(
        QStringLiteral("#m_refreshBar{border:none;border-top:1px solid #D3D3D3;background:#F5F5F6;}"));
    auto* barLayout = new QHBoxLayout(m_refreshBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    m_refreshBtn = new QPushButton(m_refreshBar);
    m_refreshBtn->setFixedSize(28, 28);
    m_refreshBtn->setCursor(Qt::PointingHandCursor);
    m_refreshBtn->setStyleSheet(QStringLiteral(
        "QPushButton{background:transparent;border:none;qproperty-icon:url(:/res/titlebar/Reload.svg);}"
        "QPushButton:hover{background:#E0EAFF;}QPushButton:pressed{background:rgba(0,0,0,0.1);}"));
    barLayout->addStretch(1);
    barLayout->addWidget(m_refreshBtn);
    m_refreshBar->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_progressBar);
    layout->addWidget(m_webContainer, 1);
    layout->addWidget(m_refreshBar);

    connect(m_reloadBtn, &QPushButton::clicked, this, &ZUVWebWidget::on_m_reloadBtn_clicked);
    connect(m_refreshBtn, &QPushButton::clicked, this, &ZUVWebWidget::on_m_reloadBtn_clicked);

    // The handlers capture this, so the destructor removes the same three names; a channel added
    // here has to be added there too.
    for (const char* channel : {"dice", "clock", "commonbridge"})
        m_view->addScriptMessageHandler(QString::fromLatin1(channel),
                                        [this](const ScriptMessage& m) { onMessage(m); });
    connect(m_view, &WebView::navigationFinished, this, &ZUVWebWidget::onFinished);
    connect(m_view, &WebView::navigationFailed, this, &ZUVWebWidget::onFailed);
    connect(m_view, &WebView::navigationStopped, this, &ZUVWebWidget::onStopped);
    connect(m_view, &WebView::renderProcessTerminated, this, [this](bool crashed) {
        // The page is gone and the view blank; shown as loaded, nothing would lead back to it.
        if (!crashed) return;
        qCWarning(lcWebWidget) << "page process ended abnormally";
        showFailedStatus();
    });
    // The view reports a fraction: 0.5 becomes 50.
    connect(m_view, &WebView::progressChanged, this,
            [this](double progress) { showProgress(static_cast<int>(progress * 100)); });
    m_view->setNavigationPolicy([this](const WebView::NavigationAction& action) {
        // A navigation of its own: its failure is shown, whatever step back came before it (a step
        // inside the page loads nothing, so it never ends a load that would clear the mark).
        using Type = WebView::NavigationType;
        if (action.isMainFrame && action.type != Type::BackForward && action.type != Type::Redirect)
            m_historyStep = false;
        // Just a clicked link can leave this view; scripted loads, redirects and history steps go
        // on here.
        if (action.type != WebView::NavigationType::LinkClicked || action.url.isEmpty()) return true;
        // Hosts alone are compared, so a link to another port of the same host stays in the view.
        if (action.url.host() == m_view->url().host()) return true;
        // Another host's page is the browser's business; the meeting's view stays where it is.
        openWithSystem(action.url);
        // Cancelled even when openWithSystem refuses the scheme, so such a link changes nothing in
        // the view.
        return false;
    });
    connect(m_view, &WebView::newWindowRequested, this, [this](const QUrl& url) {
        qCInfo(lcWebWidget).noquote() << "new window asked for" << loggable(url);
        if (m_canOpenSafari)
            openWithSystem(url);
        else if (isWebScheme(url))
            loadUrl(url.toString());
        else
            qCWarning(lcWebWidget).noquote() << "new window refused, scheme" << url.scheme();
    });
    // Offers one file whatever selection mode the page asked for; a cancelled dialog gives an
    // empty list.
    m_view->setFileChooser([this](QWebEnginePage::FileSelectionMode, const QStringList&) {
        const QString file = QFileDialog::getOpenFileName(this);
        return file.isEmpty() ? QStringList() : QStringList{file};
    });
    setProperty(BRIDGE_METHOD_TYPE, 1);
}

ZUVWebWidget::~ZUVWebWidget()
{
    qCInfo(lcWebWidget) << "ZUVWebWidget deallocated";
    for (const char* channel : {"dice", "clock", "commonbridge"})
        m_view->removeScriptMessageHandler(QString::fromLatin1(channel));
    // The view is cut off and deleted while this object's members still exist. Left to Qt's child
    // cleanup, it would outlive them, and a late signal could reach members already destroyed.
    m_view->disconnect(this);
    delete m_view;
    m_view = nullptr;
}

void ZUVWebWidget::setAllowedOrigins(const QSet<QString>& origins)
{
    m_allowed = origins;
}

// The function is kept, not its result: it is asked again at each check that the widget's own set
// does not settle, so a changed list counts from the next bridge call.
void ZUVWebWidget::setSharedAllowedOrigins(std::function<QSet<QString>()> origins)
{
    hooks().sharedOrigins = std::move(origins);
}

QString ZUVWebWidget::originOf(const QUrl& url)
{
    return PageOrigin::of(url);
}

// An address written without a scheme gives an empty string as well, because Qt's user-input
// parsing completes it with http.
QString ZUVWebWidget::httpsOriginOf(const QString& address)
{
    const QString origin = PageOrigin::ofAddress(address);
    return origin.startsWith(QLatin1String("https://")) ? origin : QString();
}

// Decides both whether a page may call in and whether an answer without a known document may run.
// Local files are judged by folder, web pages by origin.
bool ZUVWebWidget::isBridgeAllowed(const QUrl& pageUrl) const
{
    if (pageUrl.isLocalFile()) {
        // The bundle's own pages only, not any file a page could navigate to.
        const QString folder = QFileInfo(bundleFolder()).canonicalFilePath();
        // The canonical path resolves links and ".." and is empty for a file that does not exist,
        // which is then refused.
        const QString file = QFileInfo(pageUrl.toLocalFile()).canonicalFilePath();
        // The added slash keeps out folders that merely begin alike: with "/r/html" as the folder,
        // "/r/html2/a.html" does not match.
        return !folder.isEmpty() && !file.isEmpty() && file.startsWith(folder + QLatin1Char('/'));
    }
    const QString origin = PageOrigin::of(pageUrl);
    // Addresses without a host, such as about:blank, end here.
    if (origin.isEmpty()) return false;
    if (m_allowed.contains(origin)) return true;
    return hooks().sharedOrigins && hooks().sharedOrigins().contains(origin);
}

void ZUVWebWidget::setBundleFolder(const QString& folder)
{
    hooks().bundleFolder = folder;
}

// Falls back to Resources/html next to the directory of the executable, as a macOS application
// bundle is laid out.
QString ZUVWebWidget::bundleFolder()
{
    if (!hooks().bundleFolder.isEmpty()) return hooks().bundleFolder;
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/html"));
}

void ZUVWebWidget::setSystemOpener(std::function<void(const QUrl&)> opener)
{
    hooks().opener = std::move(opener);
}

// Other schemes are refused because the system would start whatever program is registered for
// them. True means the address was handed over, not that a browser opened it.
bool ZUVWebWidget::openWithSystem(const QUrl& url)
{
    if (!isWebScheme(url)) {
        qCWarning(lcWebWidget).noquote() << "not handed to the system, scheme" << url.scheme().left(32);
        return false;
    }
    qCInfo(lcWebWidget).noquote() << "opened with the system:" << loggable(url);
    if (hooks().opener)
        hooks().opener(url);
    else
        QDesktopServices::openUrl(url);
    return true;
}

void ZUVWebWidget::setUrl(const QString& url)
{
    loadUrl(url, QString());
}

void ZUVWebWidget::loadUrl(const QString& url, const QString& query)
{
    QString address = url;
    if (!address.startsWith(QLatin1Char('/')) && !address.startsWith(QLatin1String("http")))
        address = QStringLiteral("http://%1").arg(address);
    // Kept for reload, which needs it while the view has no address of its own.
    m_url = address;
    qCInfo(lcWebWidget).noquote() << "load" << loggable(QUrl(address));
    if (address.startsWith(QLatin1Char('/'))) {
        const QString name = address.mid(1);
        if (!isSafePageName(name)) {
            qCWarning(lcWebWidget) << "bundle page name refused";
            showFailedStatus();
            return;
        }
        QUrl file = QUrl::fromLocalFile(bundleFolder() + QLatin1Char('/') + name + QStringLiteral(".html"));
        // The query has to bring its own "?". Joined to the URL text it is parsed as a query,
        // whereas fromLocalFile would encode it as part of the file name.
        if (!query.isEmpty()) file = QUrl(file.toString() + query);
        m_view->loadUrl(file);
    } else {
        m_view->loadUrl(QUrl(address));
    }
    p_showLoading();
    // Carries the address as requested, for a bundle page "/name" and not its file;
    // emitLoadFinished later sends the view's own address.
    emit sigUrlChanged(QUrl(address));
}

void ZUVWebWidget::reload()
{
    setProperty("web_ready", false);
    // Without an address in the view there is nothing to repeat, as after a refused bundle name on
    // a new widget, so the last requested address goes through loadUrl again.
    if (!m_view->url().toString().isEmpty()) {
        m_view->reload();
        p_showLoading();
    } else {
        loadUrl(m_url, QString());
    }
}

void ZUVWebWidget::on_m_reloadBtn_clicked()
{
    reload();
}

// The visible progress bar also marks a load as pending: onStopped does nothing while it is
// hidden, so the finished and failed states both have to hide it.
void ZUVWebWidget::p_showLoading()
{
    m_stack->setCurrentIndex(0);
    m_reloadBtn->hide();
    m_progressBar->setValue(0);
    m_progressBar->show();
}

void ZUVWebWidget::showFinishedStatus()
{
    m_stack->setCurrentIndex(0);
    m_reloadBtn->hide();
    m_progressBar->setValue(0);
    m_progressBar->hide();
}

void ZUVWebWidget::showFailedStatus()
{
    m_stack->setCurrentIndex(1);
    m_reloadBtn->show();
    m_progressBar->setValue(0);
    m_progressBar->hide();
}

bool ZUVWebWidget::isFailedShown() const
{
    return m_stack->currentIndex() == 1;
}

void ZUVWebWidget::showProgress(int percent)
{
    m_progressBar->setValue(qBound(0, percent, 100));
}

void ZUVWebWidget::addRefreshButton()
{
    m_refreshBar->show();
    // Laid out at once, so that sizes read right after this call already count the bar.
    if (layout()) layout()->activate();
}

void ZUVWebWidget::runJS(const QString& script)
{
    run(script, false);
}

// Queues the script before the first finished load and evaluates it afterwards. The flag is queued
// along with it because the page that matters is the one shown when the script runs, not when it
// was requested.
void ZUVWebWidget::run(const QString& script, bool bridgePagesOnly)
{
    qCDebug(lcWebWidget) << "runJS, loaded:" << m_loaded;
    if (!m_loaded) {
        m_jsCache.append({script, bridgePagesOnly});
        return;
    }
    if (bridgePagesOnly && !isBridgeAllowed(m_view->url())) {
        qCInfo(lcWebWidget).noquote() << "answer dropped: the page shown may not use the bridge, origin"
                                      << PageOrigin::of(m_view->url());
        return;
    }
    m_view->evaluateJavaScript(script);
}

// Any value other than 1, and a missing property, selects the second function.
QString ZUVWebWidget::getBridgeCallbackMethod() const
{
    const QVariant type = property(BRIDGE_METHOD_TYPE);
    return type.isValid() && type.toInt() == 1 ? QStringLiteral("window.callbackEventHandler")
                                                : QStringLiteral("window.tavoraCallEventHandler");
}

void ZUVWebWidget::setBridgeMethodType(int type)
{
    setProperty(BRIDGE_METHOD_TYPE, type);
}

// Ids and names come from pages: they go in as string literals, never spliced raw.
void ZUVWebWidget::callbackToJavaScript(const QString& callbackId, const QString& json)
{
    // An id that was not recorded, or was forgotten, falls back to the latest document that used
    // the bridge. Before the first call that is empty, and answerIn then applies the origin check.
    answerIn(m_askedIn.value(callbackId, m_lastDocument), callbackId, json);
}

// An answer may come late and carry a token: it runs only in the document that asked, never in the
// one shown by then (a reload, a form sent to another site, another address loaded). With no
// asking document known, only a page that may use the bridge hears it.
void ZUVWebWidget::answerIn(const QString& document, const QString& callbackId, const QString& json)
{
    // The json goes in as a script expression, so callers pass complete JSON text: id "7" with
    // {"a":1} calls the function with a string and an object. The three-argument arg() fills its
    // places in one pass, so a "%1" inside an id or answer stays as it is.
    const QString script =
        QStringLiteral("%1(%2, %3)").arg(getBridgeCallbackMethod(), WebView::jsString(callbackId), json);
    // A script tied to its document skips the origin check in run, which also lets onMessage
    // deliver its refusal to a page that is not allowed.
    if (document.isEmpty())
        run(script, true);
    else
        run(WebView::inDocument(document, script), false);
}

// Records which document asked under which id, for callbackToJavaScript. A reused id moves to the
// newer document; a call without an id updates the latest document alone.
void ZUVWebWidget::noteAsked(const QString& document, const QString& callbackId)
{
    if (document.isEmpty()) return;
    m_lastDocument = document;
    if (callbackId.isEmpty()) return;
    // Held for answers that come late; past the bound all are forgotten, and an answer for a
    // forgotten id then runs only in the latest document that used the bridge.
    if (m_askedIn.size() >= 4096 && !m_askedIn.contains(callbackId)) m_askedIn.clear();
    m_askedIn.insert(callbackId, document);
}

void ZUVWebWidget::invokeJavaScript(const QString& event, const QString& json)
{
    runJS(QStringLiteral("window.H5CommonBridgeMethod(%1, %2)").arg(WebView::jsString(event), json));
}

// The function text becomes part of the script unquoted, so it must be chosen by the program and
// never come from a page; the name is quoted, the json is not.
void ZUVWebWidget::invokeMethod(const QString& function, const QString& name, const QString& json)
{
    runJS(QStringLiteral("%1(%2, %3)").arg(function, WebView::jsString(name), json));
}

void ZUVWebWidget::invokeRemovedJS()
{
    invokeJavaScript(QStringLiteral("onSomethingRemoved"), QStringLiteral("{\"type\":\"onSomethingRemoved\"}"));
}

// Turns received data into page events. A "type" key settles the matter: a type not handled here
// is dropped, and "action" is looked at only when there is no "type".
void ZUVWebWidget::handleReceivedData(const QJsonObject& data)
{
    if (data.contains(QLatin1String("type"))) {
        const QString type = data.value(QLatin1String("type")).toString();
        if (type == QLatin1String("join") || type == QLatin1String("offline") || type == QLatin1String("update")) {
            invokeJavaScript(QStringLiteral("onParticipantChanged"), compact(data));
        } else if (type.compare(QLatin1String("hostchange"), Qt::CaseInsensitive) == 0 && m_pEventHandler) {
            // The handler fills the answer before it returns, so the page gets the participant
            // data of this moment, labelled as an "update". Without a handler nothing is sent.
            QJsonObject answer;
            m_pEventHandler->requestData(QJsonObject{{QStringLiteral("type"), QStringLiteral("getParticipant")}},
                                         answer);
            invokeJavaScript(QStringLiteral("onParticipantChanged"),
                             compact(QJsonObject{{QStringLiteral("data"), answer},
                                                 {QStringLiteral("type"), QStringLiteral("update")}}));
        }
        return;
    }
    // Only the inner "data" object is passed on; when it is missing the page receives {}.
    if (data.value(QLatin1String("action")).toString().compare(QLatin1String("freelayout"), Qt::CaseInsensitive) == 0)
        invokeJavaScript(QStringLiteral("onMessage"), compact(data.value(QLatin1String("data")).toObject()));
}

// The order of steps matters: the caller's origin is checked first, then its document is noted,
// and only then is a signal emitted, so a receiver that answers inside the signal already finds
// the asking document.
void ZUVWebWidget::onMessage(const ScriptMessage& message)
{
    const QJsonObject body = message.body.toObject();
    const QString callbackId = body.value(QLatin1String("callbackId")).toString();
    // The page's address when it called decides, not the one this widget loaded: a page that
    // moved itself elsewhere loses the bridge.
    if (!isBridgeAllowed(message.pageUrl)) {
        qCWarning(lcWebWidget).noquote() << "bridge refused for origin" << PageOrigin::of(message.pageUrl);
        // The other channels carry no callback id to answer; here the page's callback gets an
        // error object instead of silence.
        if (message.name == QLatin1String("commonbridge") && !callbackId.isEmpty())
            answerIn(message.document, callbackId, QStringLiteral("{\"bridgeError\":1,\"message\":\"\"}"));
        // The refused document is not noted, so it never becomes the fallback for later answers.
        return;
    }
    if (!message.body.isObject()) return;
    // Ids count on the commonbridge channel alone; the other two only update the latest document.
    noteAsked(message.document, message.name == QLatin1String("commonbridge") ? callbackId : QString());
    const QString action = body.value(QLatin1String("action")).toString();
    if (message.name == QLatin1String("dice")) {
        if (action == QLatin1String("clicked")) emitWindowClicked();
    } else if (message.name == QLatin1String("clock")) {
        if (action == QLatin1String("start")) {
            // A page's number: whole values in [0, 2^63) pass, anything else (and no number) is 0,
            // since a wider double does not fit the signal's long long.
            const QJsonValue v = body.value(QLatin1String("timeValue"));
            const double d = v.toDouble(0);
            // The upper bound is 2^63, the first double too large for long long, hence the strict
            // comparison. A fraction is cut off, so 90.7 becomes 90, while the text "90" is not a
            // number and becomes 0 without a warning.
            const bool fits = v.isDouble() && d > 0 && d < 9223372036854775808.0;
            if (v.isDouble() && !fits && d != 0)
                qCWarning(lcWebWidget).noquote() << "clock start: timeValue out of range, taken as 0";
            emitOnClockStart(0, fits ? static_cast<long long>(d) : 0);
        } else if (action == QLatin1String("timeup")) {
            emitOnClockTimeUp();
        } else if (action == QLatin1String("restart")) {
            emitOnClockRestart();
        }
    } else if (message.name == QLatin1String("commonbridge")) {
        const QString method = body.value(QLatin1String("methodName")).toString();
        const QJsonValue data = body.value(QLatin1String("data"));
        // Data that is not an object, such as a list or a plain string, becomes empty text here
        // and reaches the receiver as an empty object.
        const QString text = data.isObject() ? compact(data.toObject()) : QString();
        // The name is the page's own text, so the log takes at most 64 characters of it.
        qCInfo(lcWebWidget).noquote() << "bridge call" << method.left(64);
        // "ready" has a signal of its own that carries no id; other names go out through
        // sigJsCalled without being compared to a list here.
        if (method == QLatin1String("ready"))
            emitReady(text);
        else
            emitBusiness(method, text, callbackId);
    }
}

void ZUVWebWidget::emitWindowClicked()
{
    emit windowClicked();
}

void ZUVWebWidget::emitOnClockStart(long long a, long long b)
{
    emit onClockStart(a, b);
}

void ZUVWebWidget::emitOnClockTimeUp()
{
    emit onClockTimeUp();
}

void ZUVWebWidget::emitOnClockRestart()
{
    emit onClockRestart();
}

void ZUVWebWidget::emitReady(const QString& json)
{
    emit sigReady(objectOf(json));
}

// The receiver passes the same id to callbackToJavaScript, at once or later, to answer the call.
void ZUVWebWidget::emitBusiness(const QString& method, const QString& json, const QString& callbackId)
{
    emit sigJsCalled(method, objectOf(json), callbackId);
}

// Also reached from onFailed when an error status still brought a page. Queued scripts are handed
// to the view before sigLoadFinished, so they precede whatever its receivers send.
void ZUVWebWidget::onFinished(const QUrl&)
{
    qCInfo(lcWebWidget) << "ZUVWebWidget loaded";
    m_historyStep = false;
    showFinishedStatus();
    // The attribute belongs to the document's body, so it is set again after each load.
    m_view->evaluateJavaScript(QString::fromLatin1(kContextMenuScript));
    if (!m_loaded) {
        // Set before the queue is emptied, or run would put each script straight back into it.
        // Later loads do not reset it.
        m_loaded = true;
        // Queued answers may carry tokens: they are for the first page only, and run once.
        const QList<QueuedScript> queued = std::exchange(m_jsCache, {});
        for (const QueuedScript& q : queued) run(q.script, q.bridgePagesOnly);
    }
    emitLoadFinished();
}

void ZUVWebWidget::onFailed(const QUrl& url, const QString& error, bool committed)
{
    qCInfo(lcWebWidget).noquote() << "didFailNavigation" << loggable(url) << error;
    // An error status still brought a page: it is loaded like any other, or the scripts queued
    // for it, and every answer after them, would wait for a load that never comes.
    if (committed) {
        onFinished(url);
        return;
    }
    // goBack and GoForward set the mark and show no loading state, so a failed step leaves the
    // view in front instead of the reload panel. The exchange uses the mark up, and the next
    // failure is shown.
    if (std::exchange(m_historyStep, false)) return;
    showFailedStatus();
}

void ZUVWebWidget::onStopped(const QUrl& url)
{
    // A load that brought nothing (a 204, a download) ends the loading state: the page shown before
    // is there again; with none yet, the failed state offers Reload. One superseded by another
    // load leaves that load's state alone.
    if (m_view->isLoading() || m_progressBar->isHidden()) return;
    qCInfo(lcWebWidget).noquote() << "navigation stopped" << loggable(url);
    if (m_loaded)
        showFinishedStatus();
    else
        showFailedStatus();
}

void ZUVWebWidget::emitLoadFinished()
{
    // A load that fails without bringing a page does not come here, so receivers must not wait for
    // a signal with false.
    emit sigLoadFinished(true);
    if (!m_view->url().isEmpty()) emit sigUrlChanged(m_view->url());
    // The style set by setViewEnabled went away with the old document, so the current state is
    // written into the new one.
    setViewEnabled(m_viewEnabled);
}

// Encoding turns a slash in the page's key into "%2F", so "a/b" stays a single entry under the
// prefix instead of opening a group of its own.
QString ZUVWebWidget::storageDefaultsKey(const QString& key)
{
    // Apart from the program's own keys: a page cannot reach them.
    return QStringLiteral("MeetingPageStorage/") + QString::fromLatin1(QUrl::toPercentEncoding(key));
}

// The key names no widget, so a later save under the same key replaces an earlier one, whichever
// widget made it.
void ZUVWebWidget::saveStorage(const QString& key, const QString& value)
{
    auto& defaults = zuv::platform::UserDefaults::standard();
    defaults.setValue(storageDefaultsKey(key), value);
    defaults.sync();
}

QString ZUVWebWidget::getStorage(const QString& key) const
{
    return zuv::platform::UserDefaults::standard().value(storageDefaultsKey(key)).toString();
}

void ZUVWebWidget::goBack()
{
    QWebEngineHistory* history = m_view->history();
    // An entry without an address counts as the end of the history, so the step is not taken.
    if (!history->canGoBack() || history->backItem().url().isEmpty()) return;
    // Read before the step: once the history has moved, backItem() would name a different entry.
    const QUrl target = history->backItem().url();
    // Set before the load starts, so that onFailed can tell a failed step from a failed load.
    m_historyStep = true;
    m_view->back();
    emit sigUrlChanged(target);
}

void ZUVWebWidget::GoForward()
{
    QWebEngineHistory* history = m_view->history();
    if (!history->canGoForward() || history->forwardItem().url().isEmpty()) return;
    const QUrl target = history->forwardItem().url();
    m_historyStep = true;
    m_view->forward();
    emit sigUrlChanged(target);
}

// The pointer is null once the destructor has deleted the view. True says that an entry exists;
// goBack still declines one without an address.
bool ZUVWebWidget::CanGoBack() const
{
    return m_view && m_view->history()->canGoBack();
}

bool ZUVWebWidget::CanGoForward() const
{
    return m_view && m_view->history()->canGoForward();
}

// Governs new-window requests only; a clicked link to another host goes to the system either way.
void ZUVWebWidget::setOpenInCurrentPage(bool inCurrentPage)
{
    m_canOpenSafari = !inCurrentPage;
}

void ZUVWebWidget::changeEvent(QEvent* event)
{
    // Qt sends this also when a parent is enabled or disabled, and isEnabled() gives the resulting
    // state.
    if (event->type() == QEvent::EnabledChange) setViewEnabled(isEnabled());
    QWidget::changeEvent(event);
}

// Works on two levels: the style stops pointer events inside the page, and the stored flag makes
// eventFilter hold them back before the page sees them. The flag also lets emitLoadFinished repeat
// the setting for a new document.
void ZUVWebWidget::setViewEnabled(bool enabled)
{
    m_viewEnabled = enabled;
    m_view->evaluateJavaScript(enabled ? QStringLiteral("document.body.style.pointerEvents = \"auto\";")
                                       : QStringLiteral("document.body.style.pointerEvents = \"none\";"));
}

// May be called repeatedly for the same object: Qt keeps one entry per filter and only moves it to
// the front. The view itself got its filter in the constructor.
void ZUVWebWidget::gateInput(QObject* object)
{
    if (object && object != m_view) object->installEventFilter(this);
}

// Serves two kinds of objects: the view, watched for new children, and the widget that takes its
// input, whose mouse events are held back while the view is disabled.
bool ZUVWebWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view) {
        // The engine makes the widget that takes input when it renders the first page.
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished)
            gateInput(m_view->focusProxy());
        return QWidget::eventFilter(watched, event);
    }
    if (!m_viewEnabled) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            // True ends the event here, so the engine's input widget does not receive it; other
            // event types pass on.
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
