#pragma once

// What the meeting UI hands the conference binding: how to make its windows and where the SDK's
// invitation reports go.

#include <QString>
#include <functional>

class QWidget;

struct ConferenceWindowFactories {
    // The meeting window and the second window; created without parent. Unset: no window.
    std::function<QWidget*()> mainWindow;
    std::function<QWidget*()> secondWindow;
    // Invitations reported by the SDK, possibly on its thread: the texts are copies, and the
    // receiver only queues work onto the main thread.
    std::function<void(const QString& userId, const QString& name, const QString& avatar)> participantInvited;
    std::function<void(const QString& userId, int status)> inviteStatusChanged;
    // The device check the tenant asks for before a meeting, modal over the meeting window.
    std::function<void(QWidget* meetingWindow)> deviceTest;
};
