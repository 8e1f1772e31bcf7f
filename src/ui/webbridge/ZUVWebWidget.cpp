/*
 * Runs a web page inside a widget and turns its script messages into signals. A message reaches
 * its channel's handler, has its page address reduced to an origin and checked against the allowed
 * set, and then leaves as a signal. Answers and events travel back as script evaluated in the
 * page. The allowed set starts empty, so setAllowedOrigins must run before any call is served.
 */
#include "ZUVWebWidget.h"

#include <WebProfile.h>
#include <WebView.h>

#include <QJsonDocument>
#include <QVBoxLayout>

#include "WebBridge.h"

using zuv::platform::ScriptMessage;
using zuv::platform::WebView;

ZUVWebWidget::ZUVWebWidget(QWidget* parent, const QString&, const QString&, QSize, QWebEngineProfile* profile)
    : QWidget(parent)
{
    // Read again for each answer in callbackToJavaScript, so changing the property later switches
    // the page function that receives answers.
    setProperty("bridge_method_type", 1);
    m_view = new WebView(
        profile ? profile : zuv::platform::WebProfile::create(QStringLiteral("meeting-pages")), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->addScriptMessageHandler(QStringLiteral("commonbridge"),
                                    [this](const ScriptMessage& m) { onCommonBridge(m); });
    m_view->addScriptMessageHandler(QStringLiteral("dice"), [this](const ScriptMessage& m) {
        // A click from an origin outside the set is dropped silently, while a refused
        // "commonbridge" call is answered with an error.
        if (originAllowed(m.pageUrl) &&
            m.body.toObject().value(QStringLiteral("action")).toString() == "clicked")
            emit windowClicked();
    });
    m_view->addScriptMessageHandler(QStringLiteral("clock"), [](const ScriptMessage&) {});
}

ZUVWebWidget::~ZUVWebWidget() = default;

// Replaces the whole set, effective from the next message. Entries are compared as exact strings,
// so they must be spelled as originOf builds them, in lower case.
void ZUVWebWidget::setAllowedOrigins(const QSet<QString>& origins)
{
    m_allowed = origins;
}

QString ZUVWebWidget::originOf(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty()) return {};
    QString origin = url.scheme().toLower() + QStringLiteral("://") + url.host().toLower();
    if (url.port() != -1) origin += QLatin1Char(':') + QString::number(url.port());
    return origin;
}

QString ZUVWebWidget::httpsOriginOf(const QString& address)
{
    // An address without a scheme is read as http, so "host.example" yields an empty origin here.
    const QUrl url = QUrl::fromUserInput(address);
    return url.scheme() == QLatin1String("https") ? originOf(url) : QString();
}

bool ZUVWebWidget::originAllowed(const QUrl& pageUrl) const
{
    const QString origin = originOf(pageUrl);
    return !origin.isEmpty() && m_allowed.contains(origin);
}

void ZUVWebWidget::onCommonBridge(const ScriptMessage& message)
{
    const QJsonObject body = message.body.toObject();
    const QString callbackId = body.value(QStringLiteral("callbackId")).toString();
    const QString method = body.value(QStringLiteral("methodName")).toString();
    // The page's address at the time of the call decides: a page that navigated away from an
    // allowed origin loses the bridge.
    if (!originAllowed(message.pageUrl)) {
        sendBridgeError(callbackId, this, QStringLiteral("origin not allowed"));
        return;
    }
    const QJsonObject data = body.value(QStringLiteral("data")).toObject();
    // "ready" is passed on without its callback id, so receivers of sigReady cannot answer it.
    if (method == QLatin1String("ready"))
        emit sigReady(data);
    else
        emit sigJsCalled(method, data, callbackId);
}

void ZUVWebWidget::loadUrl(const QString& url, const QString& query)
{
    QUrl address = QUrl::fromUserInput(url + query);
    m_view->loadUrl(address);
}

void ZUVWebWidget::reload()
{
    m_view->reload();
}

// The id and the name go in as string literals, never spliced raw: they come from the page.
void ZUVWebWidget::invokeJavaScript(const QString& event, const QString& json)
{
    // Both values go into one arg() call, so a "%2" inside the event name stays text instead of
    // being filled with the JSON.
    m_view->evaluateJavaScript(
        QStringLiteral("window.H5CommonBridgeMethod(%1, %2)").arg(WebView::jsString(event), json));
}

void ZUVWebWidget::callbackToJavaScript(const QString& callbackId, const QString& json)
{
    const QString handler = property("bridge_method_type").toInt() == 1
                                ? QStringLiteral("window.callbackEventHandler")
                                : QStringLiteral("window.tavoraCallEventHandler");
    m_view->evaluateJavaScript(
        QStringLiteral("%1(%2, %3)").arg(handler, WebView::jsString(callbackId), json));
}
