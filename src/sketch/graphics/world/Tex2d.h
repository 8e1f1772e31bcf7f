#pragma once

namespace gfx {

// A loaded texture: an id of 65535 or more has no valid GPU handle; the size is that of the
// picture after any downscaling.
class Tex2d {
public:
    int id = 0;
    float region[4] = {0, 0, 1, 1};
    int width = 0;
    int height = 0;
};

}  // namespace gfx
