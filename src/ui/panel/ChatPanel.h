#pragma once

#include <functional>

class QJsonObject;
class QString;
class QWidget;
class MeetingChatView;
struct ChatPanelRoad;

// The meeting window's chat panel, shown (500 x 520, titled "Chat") when the command hub's
// meetingChatBtnClicked() is emitted; made at its first use, which loads its pages (the meeting
// window makes it at the meeting's start). Main thread.
class ChatPanel {
public:
    // With an opener, the command runs it instead of open(): the owner then frames the chat itself.
    static void install(QWidget* owner, std::function<void()> opener = {});
    static void open();
    // Makes the chat on first use without showing it.
    static MeetingChatView* make();
    static MeetingChatView* view();
    // Whether the meeting has a chat at all; without one no chat is ever made.
    static bool enabled();
    // A custom message from a participant. Before the chat is made, notifications, the cloud drive,
    // web windows and tools still get theirs; the chat is made (not shown) only for a chat message.
    static void onTextMessageReceived(const QString& senderId, QJsonObject& message);
    // The meeting's road by default; null restores it.
    static void setRoad(const ChatPanelRoad* road);
};
