#pragma once

// Puts the conference manager behind the hooks through which the in-meeting manager and the meeting
// UI controller reach the UI: the meeting UI environment, the item configuration's context, the
// in-meeting manager's UI hooks and the application data's hooks.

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
};

void installConferenceUi(ConferenceWindowFactories windows = {});
