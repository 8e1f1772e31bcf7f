#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>

// Where a custom text message from a participant goes. Pure: the chat panel delivers.
struct CustomMessageRoute {
    enum class Target { Drop, Notification, Question, Chat, CloudDrive, WebWindow, Tool };
    Target target = Target::Drop;
    QString id;
    QString component;
    // What the target gets: "data" for pages, the whole message for notifications and tools; both
    // carry the sender id the conference gave ("senderId"), whatever the message claimed.
    QJsonObject payload;
};

struct CustomMessageRouter {
    // Whether a user id belongs to a participant of the meeting now.
    std::function<bool(const QString& userId)> isParticipant;
    std::function<QString()> selfUserId;
    // Whether a separate web window of that id is open.
    std::function<bool(const QString& id)> hasWebWindow;

    CustomMessageRoute route(const QString& senderId, const QJsonObject& message) const;
};
