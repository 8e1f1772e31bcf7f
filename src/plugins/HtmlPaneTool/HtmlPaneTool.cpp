/*
 * Shows a web page as a tool's pane and leaves the shared behaviour to the webpane functions. The
 * created page has its ready and script-call signals wired to them; starting passes a callback
 * that sets the page's address, and received data goes the same way. The host deals in plain
 * QWidget pointers, so the methods that need the page cast back to it.
 */
#include "HtmlPaneTool.h"

#include <QPointer>
#include <QVariantMap>

#include "ZUVWebWidget.h"

bool HtmlPaneTool::init() { return true; }
void HtmlPaneTool::unInit() {}
void HtmlPaneTool::stop() {}
void HtmlPaneTool::setLocale(const QLocale&) {}

QVariantMap HtmlPaneTool::startArguments(const QString& text) const { return webpane::startArguments(text); }

QWidget* HtmlPaneTool::start(const QString* pstrCmd)
{
    return webpane::start(this, pstrCmd, [](QWidget* w, QString& url) {
        if (auto* page = qobject_cast<ZUVWebWidget*>(w)) page->setUrl(url);
    });
}

QWidget* HtmlPaneTool::createWidget(QSize, bool)
{
    auto* page = new ZUVWebWidget(nullptr, QString(), QStringLiteral("QCefBridge"), QSize(0, 0));
    page->setWebCtrlComponent(QStringLiteral("h5"));
    page->m_pEventHandler = m_pEventHandler;
    page->setProperty("web_ready", false);
    // The handlers hold the page weakly: once it is destroyed the pointer is null and they do
    // nothing.
    QPointer<ZUVWebWidget> guarded(page);
    connect(page, &ZUVWebWidget::sigReady, this, [this, guarded](const QJsonObject&) {
        if (guarded) webpane::onReady(this, guarded, webpane::data(guarded));
    });
    connect(page, &ZUVWebWidget::sigJsCalled, this,
            [this, guarded](const QString& method, const QJsonObject& data, const QString& callbackId) {
                if (guarded) webpane::onJsCalled(this, guarded, guarded, method, data, callbackId);
            });
    return page;
}

QJsonObject HtmlPaneTool::data(QWidget* pWidget) { return webpane::data(pWidget); }

void HtmlPaneTool::closeWidget(QWidget* pWidget)
{
    // Null or a widget of another class is passed over. The page's script is told of the removal;
    // the widget is not deleted here.
    if (auto* page = qobject_cast<ZUVWebWidget*>(pWidget)) page->invokeRemovedJS();
}

void HtmlPaneTool::recvData(QWidget* pWidget, const QJsonObject& objData)
{
    // A failed cast does not stop the call: webpane then gets the widget with a null page.
    webpane::recvData(this, pWidget, qobject_cast<ZUVWebWidget*>(pWidget), objData);
}
