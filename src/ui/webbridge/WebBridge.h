#pragma once

#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

// Answers and events for hosted pages; each does nothing when the widget is gone or is no web
// widget, and the answers nothing for an empty callback id.
void callJS(const QString& event, const QString& json, QPointer<QWidget> widget);
void callbackToJS(const QString& callbackId, const QString& json, QPointer<QWidget> widget);
void callbackToJS(const QString& callbackId, const QJsonObject& answer, QPointer<QWidget> widget);
void sendBridgeResult(bool value, const QString& callbackId, QPointer<QWidget> widget);
void sendBridgeError(const QString& callbackId, QPointer<QWidget> widget, const QString& message = {});
// The meeting's item configuration text.
QString getItemConfig();

// The shared in-meeting dispatcher: names match without regard to case; the answer goes to the
// calling page. False when the name is unknown or its handler failed (the page then gets the
// error answer).
bool handleCommonBridge(const QString& method, const QJsonObject& data, const QString& callbackId,
                        QPointer<QWidget> widget);

// Pages opened by pages: only http, https and bundle ("/") addresses; answered {"data": false}
// when nothing opened.
void handleOpenWebPage(const QJsonObject& data, const QString& callbackId, QPointer<QWidget> caller,
                       bool fromFreeLayout);
void handleOpenWebWindow(const QJsonObject& data, const QString& callbackId, QPointer<QWidget> caller);
// Hands an http or https address to the system; true when it did.
bool handleOpenSystemApp(const QJsonObject& data, const QString& callbackId, QPointer<QWidget> caller);
void handleNotifyReceivedMessages(const QJsonObject& data, const QString& callbackId, QPointer<QWidget> caller,
                                  bool);

// The address with the placeholders {moxAppId}, {conferenceId}, {roomId}, {uid}, {env}, {lang},
// {uuid}, {timestamp} and {groupId} (any letter case) filled from the meeting in progress, each
// value query-encoded.
QString replaceUrlParam(const QString& url);

// Shows the notification of a custom message whose "action" is "notification" (CustomNotification.h);
// a presenter set here replaces that.
void handleCustomMessage(const QJsonObject& message);
void setCustomMessagePresenter(std::function<void(const QJsonObject&)> presenter);

// Separate web windows by id: the dialog hosting each window's page.
extern QMap<QString, QPointer<QWidget>> g_mapWebWindows;
// Closes and deletes every web window, then forgets them all.
void closeAllWebWindow();
// Shows and raises, or hides, every web window.
void setAllWebWindowVisible(bool visible);
