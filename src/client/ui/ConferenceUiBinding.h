#pragma once

// Puts the conference manager behind the hooks through which the in-meeting manager and the meeting
// UI controller reach the UI: the meeting UI environment, the item configuration's context, the
// in-meeting manager's UI hooks and the application data's hooks.

#include "ConferenceWindowFactories.h"

void installConferenceUi(ConferenceWindowFactories windows = {});
