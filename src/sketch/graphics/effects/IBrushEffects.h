#pragma once

#include <functional>

namespace effects {

// A brush effect fed with the touch stream of a stroke, in view pixels.
class IBrushEffect {
public:
    virtual ~IBrushEffect() = default;
    virtual void setVisible(bool visible) = 0;
    virtual void onTouchDown(float x, float y, int dt) = 0;
    virtual void onTouchMove(float x, float y, int dt) = 0;
    virtual void onTouchUp(float x, float y, int dt) = 0;
};

// Smile sprites along the path ("texture\smile.png").
class ISmileBrush : public IBrushEffect {
public:
    virtual void setSize(int pixels) = 0;
    virtual void setGap(int pixels) = 0;
};

struct MagicBrushParams {
    int bgZOrder = 0;
    int fgZOrder = 0;
    float width = 0;
    unsigned int bgColor = 0;
    unsigned int fgColor = 0;
    bool enableParticle = false;
    int particleZOrder = 0;
    unsigned int particleColor = 0;
};

}  // namespace effects

namespace VirtualPen {

enum ArtBrushType : int { ART_C2H4 = 1, ART_CRAYON = 2, ART_MARKER = 3, ART_PEN = 4 };

// The art pens: pen, marker, crayon ("texture\pen5.png") and C2H4 ("texture\pen1.png").
class IArtBrush {
public:
    virtual ~IArtBrush() = default;
    virtual void setPenMode(ArtBrushType type, float width, int colour) = 0;
    virtual void set_enable_virtual_width(bool on) = 0;
    virtual void onBeforeMotion() = 0;
    virtual void onMotionDown(int pointerId, float x, float y, float time, float last) = 0;
    virtual void onMotionMove(int pointerId, float x, float y, float time, float last) = 0;
    virtual void onMotionUp(int pointerId, float x, float y, float time, float last) = 0;
    virtual void onAfterMotion() = 0;
    virtual void draw(float) = 0;
    virtual void setVisible(bool visible) = 0;
};

}  // namespace VirtualPen

namespace timer {

// Counts the world's frame time on the render thread; calls back once when the time is reached.
class IBrushTimer {
public:
    virtual ~IBrushTimer() = default;
    virtual void setTime(float milliseconds) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void setTimeOutCallback(std::function<void()> callback) = 0;
};

}  // namespace timer
