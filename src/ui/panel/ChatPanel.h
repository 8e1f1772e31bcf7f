#pragma once

class QWidget;
class MeetingChatView;

// The meeting window's chat panel, shown (500 x 520, titled "Chat") when the command hub's
// meetingChatBtnClicked() is emitted; made at the first opening, which loads its pages. Main thread.
class ChatPanel {
public:
    static void install(QWidget* owner);
    static void open();
    static MeetingChatView* view();
};
