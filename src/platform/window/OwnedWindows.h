#pragma once

class QWidget;

namespace zuv::platform {

// Qt marks a top-level window transient for its parent's window on X11 only when it is of a
// dialog, tool or pop-up type; a window of the plain window type (the dialog bases give their
// dialogs the plain window's flags, for their frame's buttons) gets no hint, so the window manager
// stacks it as an unrelated window and a click on its owner buries it. Once called, every shown
// top-level of the plain window type that has a parent widget is marked transient for its parent's
// window each time it is mapped: it stays above its owner and is minimised with it. Its flags stay
// as they are. A shown top-level that stays on top asks the window manager for that state again
// once mapped. Nothing happens off X11. Main thread; once per program.
void keepOwnedWindowsAbove();

// The X window that `window` is marked transient for; 0 when none, or off X11.
unsigned long transientOwnerOf(QWidget* window);

// Keeps `window` on every virtual desktop each time it is shown (the window manager's sticky state,
// its desktop "all"), as a panel that controls a running share must stay at hand when the user
// switches desktop. Nothing happens off X11. Main thread.
void keepOnEveryDesktop(QWidget* window);

}  // namespace zuv::platform
