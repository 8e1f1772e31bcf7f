#pragma once

namespace effects {

// One pointer sample of a pen stroke: action 1 down, 2 up, 3 move; id, a and b are carried for
// the caller and never read by the pen.
struct MotionEvent {
    int action = 0;
    int id = 0;
    float x = 0;
    float y = 0;
    float a = 0;
    float b = 0;

    MotionEvent& operator+=(const MotionEvent& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    MotionEvent operator/=(int n)
    {
        x /= static_cast<float>(n);
        y /= static_cast<float>(n);
        return *this;
    }
};
static_assert(sizeof(MotionEvent) == 24, "a motion event is a plain 24-byte value");

}  // namespace effects
