#pragma once

#include <ChatService.h>

#include <QObject>

// The meeting chat's shared state: the unread badge and whether the chat room is ready. Main thread,
// except notifyToResetChatroom, whose signal listeners connect across threads.
class ChatHub : public QObject, public ChatService {
    Q_OBJECT
public:
    using QObject::QObject;

    // The process-wide hub, installed as ChatService on first use.
    static ChatHub* instance();

    QString unreadBadge;
    bool chatReady = false;

    void updateUnreadBadge(const QString& text);
    void notifyChatReady();
    void notifyToResetChatroom(const QString& groupId, const QString& conversationId) override;

signals:
    void sigChatroomReady();
    void sigRefreshUnreadBadge(const QString& text);
    void sigResetChatroom(const QString& groupId, const QString& conversationId);
};
