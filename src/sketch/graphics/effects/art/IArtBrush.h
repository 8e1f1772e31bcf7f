#pragma once

namespace VirtualPen {

// Pen modes of the art brush; any other value draws as ART_PEN.
enum ArtBrushType : int { ART_C2H4 = 1, ART_CRAYON = 2, ART_MARKER = 3, ART_PEN = 4 };

// The art pens: pen, marker, crayon ("texture\pen5.png") and C2H4 ("texture\pen1.png").
// Slot order is fixed.
class IArtBrush {
public:
    virtual ~IArtBrush() = default;
    virtual void setPenMode(ArtBrushType mode, float width, int colour) = 0;
    virtual void set_enable_virtual_width(bool on) = 0;
    virtual void onBeforeMotion() = 0;
    virtual void onMotionDown(int id, float x, float y, float a, float b) = 0;
    virtual void onMotionMove(int id, float x, float y, float a, float b) = 0;
    virtual void onMotionUp(int id, float x, float y, float a, float b) = 0;
    virtual void onAfterMotion() = 0;
    virtual void draw(float) = 0;
    virtual void setVisible(bool visible) = 0;
};

}  // namespace VirtualPen
