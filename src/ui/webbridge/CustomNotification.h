#pragma once

#include <QJsonObject>
#include <QString>
#include <QWidget>
#include <functional>

// Notifications participants send through the chat ({"action": "notification", "data": {"title",
// "content", "button", "intent": {"methodName", "params"}}}): the user is asked, and the bridge
// method the intent names runs only when he confirms. Only the host's notifications are asked, and
// only those opening a page ("openWebPage", "openPlugin", "openWebWindow"): the others are logged
// and dropped. The message carries the sender id the conference gave ("senderId"); without one, or
// once that sender is no longer host, nothing runs.
struct CustomNotificationRoad {
    std::function<bool(const QString& userId)> isHost;
    // Runs the confirmed intent as a page call nobody waits for.
    std::function<void(const QString& method, const QJsonObject& params, const QString& senderId)> runIntent;
    std::function<QWidget*()> parent;

    // The meeting in progress; the shared dispatcher runs the intent.
    static CustomNotificationRoad conference();
};

// Returns once the question has closed; the intent runs after the current event.
void showCustomNotification(const QJsonObject& message, const CustomNotificationRoad& road);
