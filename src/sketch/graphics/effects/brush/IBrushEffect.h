#pragma once

namespace effects {

// A brush effect fed with the touch stream of a stroke, in view pixels. Slot order is fixed.
class IBrushEffect {
public:
    virtual ~IBrushEffect() = default;
    virtual void setVisible(bool visible) = 0;
    virtual void onTouchDown(float x, float y, int t) = 0;
    virtual void onTouchMove(float x, float y, int t) = 0;
    virtual void onTouchUp(float x, float y, int t) = 0;
};

// Smile sprites along the path ("texture\smile.png").
class ISmileBrush : public IBrushEffect {
public:
    virtual void setSize(int pixels) = 0;
    virtual void setGap(int pixels) = 0;
};

// What the magic brush is made with, passed by value.
struct MagicBrushParams {
    int bgZOrder = 0;
    int fgZOrder = 0;
    float width = 0;
    unsigned int bgColor = 0;
    unsigned int fgColor = 0;
    bool particles = false;
    int particleZOrder = 0;
    unsigned int particleColor = 0;
};

}  // namespace effects
