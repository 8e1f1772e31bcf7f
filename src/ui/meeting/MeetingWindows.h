#pragma once

// Installs the meeting window and the second window behind the conference manager's window slot:
// a successful join then opens them. Also starts the transcodes an earlier run left behind.

void installMeetingWindows();
