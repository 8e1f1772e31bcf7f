#pragma once

// Installs the meeting window and the second window behind the conference manager's window slot
// (through `installConference`, which the application passes from the client floor): a successful
// join then opens them. Also starts the transcodes an earlier run left behind.

#include <functional>

#include "ConferenceWindowFactories.h"

void installMeetingWindows(const std::function<void(ConferenceWindowFactories)>& installConference);
