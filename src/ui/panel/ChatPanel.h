#pragma once

class QWidget;
class MeetingChatView;

// The meeting window's chat panel: made hidden by install(), so that it hears the meeting from the
// start, and shown (500 x 520, titled "Chat") when the command hub's meetingChatBtnClicked() is
// emitted. Main thread.
class ChatPanel {
public:
    static MeetingChatView* install(QWidget* owner);
    static void open();
    static MeetingChatView* view();
};
