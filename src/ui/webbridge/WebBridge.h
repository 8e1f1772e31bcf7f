#pragma once

#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

// Answers and events for hosted pages; each does nothing when the widget is gone or is no web widget.
void callJS(const QString& event, const QString& json, QPointer<QWidget> widget);
void callbackToJS(const QString& callbackId, const QString& json, QPointer<QWidget> widget);
void callbackToJS(const QString& callbackId, const QJsonObject& answer, QPointer<QWidget> widget);
void sendBridgeResult(bool value, const QString& callbackId, QPointer<QWidget> widget);
void sendBridgeError(const QString& callbackId, QPointer<QWidget> widget, const QString& message = {});

// The shared in-meeting dispatcher. It serves no method yet: every call is answered with a bridge
// error and false is returned.
bool handleCommonBridge(const QString& method, const QJsonObject& data, const QString& callbackId,
                        QPointer<QWidget> widget);

// The address with the placeholders {conferenceId}, {roomId}, {uid}, {lang}, {uuid}, {timestamp} and
// {groupId} filled, each value query-encoded, from the meeting in progress.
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
