#pragma once

// The window manager's word on a top-level window, read off the X server (its ICCCM state):
// 1 normal, 3 iconic, 0 while it has said nothing. Qt's own state changes at once when asked;
// this one changes when the window manager has done it.
int windowManagerState(unsigned long window);
// Whether the window manager has the window in full screen (its EWMH state says so).
bool windowManagerFullScreen(unsigned long window);

// Asks the window manager to put the window into full screen or out of it, as its own key or menu
// does (an EWMH _NET_WM_STATE request); the program hears of it only from the window manager.
void askWindowManagerFullScreen(unsigned long window, bool full);
