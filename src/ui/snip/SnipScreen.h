#pragma once

#include "SnipUtil.h"

#include <QImage>
#include <QList>

class QScreen;

// What the region screenshot needs of the display server: the windows a click can pick and a
// frozen picture of one screen. X11 through the platform layer; elsewhere Qt's own grab and no
// window highlight (a Wayland session gives no window list).
namespace SnipScreen {

// Normal and dialog windows on the current desktop, front-most first, in window-list coordinates
// (Qt's desktop coordinates). Docks, desktops and this process's own windows are left out.
QList<SnipUtil::WindowInfo> windowList();

// The screen's picture at its device pixel ratio; null when it cannot be read.
QImage grab(QScreen* screen);

}  // namespace SnipScreen
