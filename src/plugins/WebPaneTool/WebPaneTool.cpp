/*
 * Ties browser windows to the webpane functions. createWidget builds a window, configures its page
 * and routes the page's signals to webpane::onReady and webpane::onJsCalled, while start, data and
 * recvData hand their calls on. The window is the widget the host deals with; scripts run in the
 * page inside it.
 */
#include "WebPaneTool.h"

#include <QPointer>
#include <QVariantMap>

#include "BrowserDialog.h"
#include "ZUVWebWidget.h"

bool WebPaneTool::init() { return true; }
void WebPaneTool::unInit() {}
void WebPaneTool::stop() {}
void WebPaneTool::setLocale(const QLocale&) {}

QVariantMap WebPaneTool::startArguments(const QString& text) const { return webpane::startArguments(text); }

QWidget* WebPaneTool::start(const QString* pstrCmd)
{
    // Called back with the widget and its address; a widget that is no browser window is left
    // alone.
    return webpane::start(this, pstrCmd, [](QWidget* w, QString& url) {
        if (auto* dialog = qobject_cast<BrowserDialog*>(w)) dialog->setUrl(url);
    });
}

QWidget* WebPaneTool::createWidget(QSize, bool)
{
    // The dialog's constructor takes a non-const reference, so even an empty address needs a
    // variable.
    QString none;
    auto* window = new BrowserDialog(none, nullptr);
    window->setAttribute(Qt::WA_MouseTracking);
    ZUVWebWidget* page = window->webWidget();
    page->setBridgeMethodType(1);
    page->setReopenEnable(true);
    page->setWebCtrlComponent(QStringLiteral("h5"));
    page->m_pEventHandler = m_pEventHandler;
    window->setProperty("web_ready", false);
    // The window deletes itself on close, so the lambdas hold a guarded pointer, and the page
    // handlers test it first.
    QPointer<BrowserDialog> guarded(window);
    connect(window, &BrowserDialog::sigShareBtnEvent, this,
            [this, guarded](bool checked) { emit sigShareBtnEvent(guarded, checked); });
    // The window's state goes back at the handshake: its page carries none of the properties.
    connect(page, &ZUVWebWidget::sigReady, this, [this, guarded](const QJsonObject&) {
        if (guarded) webpane::onReady(this, guarded, webpane::data(guarded));
    });
    connect(page, &ZUVWebWidget::sigJsCalled, this,
            [this, guarded](const QString& method, const QJsonObject& data, const QString& callbackId) {
                if (guarded) webpane::onJsCalled(this, guarded, guarded->webWidget(), method, data, callbackId);
            });
    return window;
}

QJsonObject WebPaneTool::data(QWidget* pWidget) { return webpane::data(pWidget); }

// Events for the window act on the page inside it; the properties stay on the window.
void WebPaneTool::closeWidget(QWidget* pWidget)
{
    if (auto* dialog = qobject_cast<BrowserDialog*>(pWidget)) dialog->webWidget()->invokeRemovedJS();
}

void WebPaneTool::recvData(QWidget* pWidget, const QJsonObject& objData)
{
    // A widget of another class is still passed on, with a null page.
    auto* dialog = qobject_cast<BrowserDialog*>(pWidget);
    webpane::recvData(this, pWidget, dialog ? dialog->webWidget() : nullptr, objData);
}
