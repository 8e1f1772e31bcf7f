/*
 * Blends the pointer's image into an already captured frame, in place. Root coordinates become
 * frame coordinates by subtracting the frame's origin, and pixels outside the frame are skipped.
 */
#include "CursorOverlay.h"

#include "X11Display.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace zuv::platform::screen {

bool drawCursor(X11Display& x11, DesktopFrame& frame, int originX, int originY)
{
    if (!x11.hasXFixes()) return false;
    XFixesCursorImage* cursor = XFixesGetCursorImage(x11.display());
    if (!cursor) return false;
    // The hotspot sits at the reported position, not the image's corner: x 110, xhot 4 and originX
    // 100 put the left edge at 6.
    const int left = cursor->x - cursor->xhot - originX;
    const int top = cursor->y - cursor->yhot - originY;
    for (int cy = 0; cy < cursor->height; ++cy) {
        const int y = top + cy;
        if (y < 0 || y >= frame.height) continue;
        std::uint8_t* row = frame.row(y);
        for (int cx = 0; cx < cursor->width; ++cx) {
            const int x = left + cx;
            if (x < 0 || x >= frame.width) continue;
            // XFixes hands premultiplied ARGB in the low 32 bits of each long.
            const unsigned long argb = cursor->pixels[cy * cursor->width + cx];
            const unsigned a = (argb >> 24) & 0xff;
            if (a == 0) continue;
            std::uint8_t* px = row + x * 4;
            const unsigned inv = 255 - a;
            // Being premultiplied, the pointer's colour is added unscaled: alpha 128 and blue 100
            // over a frame blue of 200 give 100 + 200 * 127 / 255 = 199.
            px[0] = std::uint8_t((argb & 0xff) + px[0] * inv / 255);
            px[1] = std::uint8_t(((argb >> 8) & 0xff) + px[1] * inv / 255);
            px[2] = std::uint8_t(((argb >> 16) & 0xff) + px[2] * inv / 255);
        }
    }
    XFree(cursor);
    return true;
}

}  // namespace zuv::platform::screen
