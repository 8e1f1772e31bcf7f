#pragma once

#include <QRect>

class QWidget;

namespace zuv::platform {

// Called right after a top-level window is shown at a place of its own. A window manager may report
// a new window's place before it has placed it (openbox under load: its frame still at the screen's
// origin), and Qt keeps that report: the window's pos(), and every place mapped from it (menus,
// drags, hover checks, automation), stays wrong while the window stands where it was asked. Once the
// window is on screen the place is asked again when Qt holds another, and the window manager then
// reports the place it really gave. A window already on screen is left as it is.
void holdPlaceUntilExposed(QWidget* window);

// The window's rectangle with its frame, on the screen. Qt reads the frame's margins from the window
// manager's frame around the window; read while that frame is still being put up (openbox under
// load: the frame still 1 x 1), the frame comes out smaller than the window inside it and Qt keeps
// that reading. The window's own rectangle stands in for such a frame.
QRect frameOf(const QWidget* window);

}  // namespace zuv::platform
