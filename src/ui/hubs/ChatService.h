#pragma once

#include <QString>

#include "HubInstance.h"

// The chat hub. Installed by the chat layer; main thread.
class ChatService {
public:
    virtual ~ChatService() = default;

    static ChatService* getInstance() { return HubInstance<ChatService>::get(); }
    static void setInstance(ChatService* hub) { HubInstance<ChatService>::set(hub); }

    virtual void notifyToResetChatroom(const QString& groupId, const QString& conversationId) = 0;
};
