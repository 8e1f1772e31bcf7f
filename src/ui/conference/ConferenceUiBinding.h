#pragma once

// Puts the conference manager behind the hooks through which the in-meeting manager and the meeting
// UI controller reach the UI: the meeting UI environment, the item configuration's context, the
// in-meeting manager's UI hooks and the application data's hooks.

#include <functional>

class QWidget;

struct ConferenceWindowFactories {
    // The meeting window and the second window; created without parent. Unset: no window.
    std::function<QWidget*()> mainWindow;
    std::function<QWidget*()> secondWindow;
};

void installConferenceUi(ConferenceWindowFactories windows = {});
