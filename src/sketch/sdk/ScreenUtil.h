#pragma once

#include <QSizeF>
#include <string>

#include "sdk/SketchExport.h"

// Screen metrics of the primary screen; no state of its own.
class SKETCH_EXPORT ScreenUtil {
public:
    // Dots per inch by machine identifier (uname's machine field).
    static int GetDPI();
    static int dpiForMachine(const std::string& machine);
    static float toPt(int pixels);
    static int toPx(float points);
    // The screen's resolution in dots per inch, horizontally and vertically.
    static QSizeF getScreenSize();
    // Backing scale factor now; 1 without a screen.
    static float getScreenScaleFactor();
};
