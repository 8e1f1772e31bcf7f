#pragma once

// The window manager's word on a top-level window, read off the X server (its ICCCM state):
// 1 normal, 3 iconic, 0 while it has said nothing. Qt's own state changes at once when asked;
// this one changes when the window manager has done it.
int windowManagerState(unsigned long window);
