#pragma once

#include "DesktopFrame.h"

namespace zuv::platform::screen {

class X11Display;

// Draws the current pointer image (XFixes) into a frame whose top-left corner sits at
// (originX, originY) in root coordinates. False when the pointer cannot be read.
bool drawCursor(X11Display& display, DesktopFrame& frame, int originX, int originY);

}  // namespace zuv::platform::screen
