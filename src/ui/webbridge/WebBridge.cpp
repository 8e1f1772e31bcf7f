#include "WebBridge.h"

#include <BreakoutHelper.h>
#include <ConferenceManager.h>
#include <zuvsdk/IMeetingInfo.h>

#include <QDateTime>
#include <QLocale>
#include <QUrl>
#include <QUuid>

#include <QJsonDocument>
#include <QtDebug>

#include "CustomNotification.h"
#include "ZUVWebWidget.h"

QMap<QString, QPointer<QWidget>> g_mapWebWindows;

void closeAllWebWindow()
{
    // The map is copied: a window that closes may reach the map on its way out.
    const QMap<QString, QPointer<QWidget>> windows = g_mapWebWindows;
    for (const QPointer<QWidget>& window : windows) {
        if (!window) continue;
        window->close();
        delete window.data();
    }
    g_mapWebWindows.clear();
}

void setAllWebWindowVisible(bool visible)
{
    for (const QPointer<QWidget>& window : std::as_const(g_mapWebWindows)) {
        if (!window) continue;
        window->setVisible(visible);
        window->raise();
    }
}

namespace {

QString compact(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

}  // namespace

void callJS(const QString& event, const QString& json, QPointer<QWidget> widget)
{
    if (auto* web = qobject_cast<ZUVWebWidget*>(widget.data())) web->invokeJavaScript(event, json);
}

void callbackToJS(const QString& callbackId, const QString& json, QPointer<QWidget> widget)
{
    if (callbackId.isEmpty()) return;
    if (auto* web = qobject_cast<ZUVWebWidget*>(widget.data())) web->callbackToJavaScript(callbackId, json);
}

void callbackToJS(const QString& callbackId, const QJsonObject& answer, QPointer<QWidget> widget)
{
    QJsonObject o = answer;
    o.remove(QStringLiteral("callbackMethodName"));
    callbackToJS(callbackId, compact(o), widget);
}

void sendBridgeResult(bool value, const QString& callbackId, QPointer<QWidget> widget)
{
    callbackToJS(callbackId, QJsonObject{{QStringLiteral("data"), value}}, widget);
}

void sendBridgeError(const QString& callbackId, QPointer<QWidget> widget, const QString& message)
{
    callbackToJS(callbackId,
                 QJsonObject{{QStringLiteral("bridgeError"), 1}, {QStringLiteral("message"), message}},
                 widget);
}

bool handleCommonBridge(const QString& method, const QJsonObject&, const QString& callbackId,
                        QPointer<QWidget> widget)
{
    qInfo().noquote() << "catch error, method: " << method;
    sendBridgeError(callbackId, widget, QString());
    return false;
}

namespace {
std::function<void(const QJsonObject&)>& customMessagePresenter()
{
    static std::function<void(const QJsonObject&)> presenter;  // main thread only
    return presenter;
}
}  // namespace

void setCustomMessagePresenter(std::function<void(const QJsonObject&)> presenter)
{
    customMessagePresenter() = std::move(presenter);
}

void handleCustomMessage(const QJsonObject& message)
{
    if (const auto& presenter = customMessagePresenter()) {
        presenter(message);
        return;
    }
    showCustomNotification(message, CustomNotificationRoad::conference());
}

QString replaceUrlParam(const QString& url)
{
    ConferenceManager* m = ConferenceManager::getInstance();
    auto wide = [](const wchar_t* text) { return text ? QString::fromWCharArray(text) : QString(); };
    ZUVSDK::IMeetingInfo* info = m->getMeetingInfo();
    BreakoutHelper* breakout = BreakoutHelper::getInstance();
    const QList<QPair<QString, QString>> values = {
        {"{conferenceId}", info ? wide(info->getConferenceId()) : QString()},
        {"{roomId}", info ? wide(info->getRoomId()) : QString()},
        {"{uid}", m->selfUserId()},
        {"{lang}", QLocale().name().replace('_', '-')},
        {"{uuid}", QUuid::createUuid().toString(QUuid::WithoutBraces)},
        {"{timestamp}", QString::number(QDateTime::currentMSecsSinceEpoch())},
        {"{groupId}", QString::number(breakout ? breakout->currentRoomId() : -1)},
    };
    QString out = url;
    // Values are encoded: a name or id holding "&" or "#" cannot change the address.
    for (const auto& [key, value] : values) out.replace(key, QString::fromUtf8(QUrl::toPercentEncoding(value)));
    return out;
}
