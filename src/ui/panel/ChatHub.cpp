/*
 * Stores the badge text or ready flag before emitting its signal, so a listener that reads the hub
 * already finds the new value.
 */
#include "ChatHub.h"

ChatHub* ChatHub::instance()
{
    static ChatHub hub;
    // A ChatService that is already installed is left in place.
    if (!ChatService::getInstance()) ChatService::setInstance(&hub);
    return &hub;
}

void ChatHub::updateUnreadBadge(const QString& text)
{
    unreadBadge = text;
    emit sigRefreshUnreadBadge(text);
}

void ChatHub::notifyChatReady()
{
    chatReady = true;
    emit sigChatroomReady();
}

void ChatHub::notifyToResetChatroom(const QString& groupId, const QString& conversationId)
{
    emit sigResetChatroom(groupId, conversationId);
}
