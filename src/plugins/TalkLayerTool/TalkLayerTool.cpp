/*
 * Builds chat bars and relays between them and the host. Events go down to a bar through recvData,
 * and a bar's send signal comes back up as a dataRequested command. No list of bars is kept: each
 * connection carries its own pointer to the bar it serves.
 */
#include "TalkLayerTool.h"

#include <QPointer>

#include "ChatOverlayView.h"

bool TalkLayerTool::init() { return true; }
void TalkLayerTool::unInit() {}
void TalkLayerTool::stop() {}
QWidget* TalkLayerTool::start(const QString*) { return nullptr; }
QJsonObject TalkLayerTool::data(QWidget*) { return {}; }
void TalkLayerTool::closeWidget(QWidget*) {}
void TalkLayerTool::setLocale(const QLocale&) {}
void TalkLayerTool::onSendChatMessage(const QString&, const QString&, const QString&) {}

QWidget* TalkLayerTool::createWidget(QSize, bool)
{
    auto* bar = new ChatOverlayView(nullptr);
    // Captured by the lambda in place of the raw pointer: it turns null once the bar is gone.
    QPointer<ChatOverlayView> guarded(bar);
    // The host tells its bars apart by the widget of the request.
    connect(bar, &ChatOverlayView::SgnSendMsg, this,
            [this, guarded](const QString& uid, const QString& type, const QString& content) {
                emit dataRequested(guarded, QJsonObject{{QStringLiteral("cmd"), QStringLiteral("onSendChatMsg")},
                                                        {QStringLiteral("uid"), uid},
                                                        {QStringLiteral("type"), type},
                                                        {QStringLiteral("content"), content}});
            });
    return bar;
}

void TalkLayerTool::recvData(QWidget* pWidget, const QJsonObject& objData)
{
    // A null widget or one of another class fails the cast, and the event is dropped.
    if (auto* bar = qobject_cast<ChatOverlayView*>(pWidget)) bar->handleReceivedData(objData);
}
