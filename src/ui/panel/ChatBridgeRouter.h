#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

// What the chat pages' bridge reaches in the meeting; by default the conference manager and the
// application data answer.
struct ChatRoad {
    std::function<bool()> isInMeeting;
    std::function<bool()> isMeHost;
    // These two run on a worker thread of their own (the request blocks).
    std::function<void(const QString& json)> muteUserChat;
    std::function<void(const QString& json)> unmuteUserChat;
    std::function<int()> carriedUnread;
    std::function<void(const QString& text)> updateUnreadBadge;
    std::function<void()> startCapture;
    std::function<void(const QStringList& urls, int index)> showImages;
    std::function<void(const QString& title)> setQuestionTitle;
    std::function<void(bool hidden)> switchBadgeMonitor;
    std::function<void(int level, const QString& text)> log;

    static ChatRoad conference();
};

// Serves the chat and question pages' own bridge methods and hands the rest to the shared
// dispatcher. Main thread.
class ChatBridgeRouter {
public:
    explicit ChatBridgeRouter(ChatRoad road = ChatRoad::conference());

    void setPages(QPointer<QWidget> chatPage, QPointer<QWidget> questionPage);
    void handleBridge(const QString& method, const QJsonObject& data, const QString& callbackId,
                      QWidget* page);

    static QJsonObject chatConfig();
    // "", "99" or "99+" for a count.
    static QString badgeText(qint64 total);
    // The count a badge text stands for ("99+" for 100).
    static int badgeCount(const QString& text);
    // Only web and data addresses; local paths and file addresses are not for pages to open.
    static QStringList previewableUrls(const QJsonArray& urls);
    // Where the page's chosen picture sits among the previewable ones.
    static int previewIndex(const QJsonArray& urls, int index);

private:
    ChatRoad m_road;
    QPointer<QWidget> m_chatPage;
    QPointer<QWidget> m_questionPage;
};
