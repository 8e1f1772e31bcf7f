#pragma once

class QJsonObject;
class QString;
class QWidget;
class MeetingChatView;
struct ChatPanelRoad;

// The meeting window's chat panel, shown (500 x 520, titled "Chat") when the command hub's
// meetingChatBtnClicked() is emitted; made at the first opening, which loads its pages. Main thread.
class ChatPanel {
public:
    static void install(QWidget* owner);
    static void open();
    static MeetingChatView* view();
    // A custom message from a participant. Before the first opening, notifications, the cloud drive,
    // web windows and tools still get theirs; the chat is not made for it.
    static void onTextMessageReceived(const QString& senderId, QJsonObject& message);
    // The meeting's road by default; null restores it.
    static void setRoad(const ChatPanelRoad* road);
};
