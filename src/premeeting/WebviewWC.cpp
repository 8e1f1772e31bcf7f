/*
 * Wraps a WebviewVC in a top-level window and tells the delegate when that window closes.
 * setMeetingAuth has to come before loadURL, which copies the token into the view; one set later
 * does not reach the page.
 */
#include "WebviewWC.h"

#include "MacHelper.h"
#include "WebviewDelegate.h"
#include "WebviewVC.h"
#include "ZUVHttpRequest.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

WebviewWC::WebviewWC()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
{
    setWindowTitle(MacHelper::getBundleName());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    viewController = new WebviewVC(this);
    layout->addWidget(viewController);
}

WebviewWC::~WebviewWC() = default;

void WebviewWC::loadURL(const QString& address, const QString& ctrId, const QString& userId, const QString& title,
                        WebviewDelegate* delegate)
{
    qInfo().noquote() << QStringLiteral("url:%1 ctrId:%2").arg(loggableAddress(QUrl(address)), ctrId);
    viewController->setup(meetingAuth, userId, delegate, ctrId);
    viewController->loadUrl(address);
    setWindowTitle(title);
    webviewdelegate = delegate;
}

void WebviewWC::showWebview()
{
    qInfo() << "in";
    setFixedSize(800, 600);
    // Stepping back half of 800 by 600 from the centre of the free screen area puts the window's
    // middle there.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(400, 300));
    show();
    viewController->setFocus();
    raise();
    activateWindow();
}

void WebviewWC::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (closing)
        return;
    // Set before the delegate is called, so a further close event, even one raised during that
    // call, does not notify it twice.
    closing = true;
    if (webviewdelegate)
        webviewdelegate->webviewWillClose(viewController->ctrId());
    viewController->detachBridge();
}
