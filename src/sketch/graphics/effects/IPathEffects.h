/*
 * Sets out path drawing as pure virtual calls: strokes built from a start point and the points
 * that follow, ready-made shapes, and settings and a result handed out by reference.
 */
#pragma once

#include "graphics/effects/PathConfig.h"

namespace effects {

// Tessellates strokes, outlines and quads into one mesh of the builder's world; view pixels.
class IPathEffects {
public:
    struct Result {
        float x = 0, y = 0, width = 0;
    };
    virtual ~IPathEffects() = default;
    // Gives a reference, so a caller can change the settings in place; the PathConfig passed to
    // the builder is a separate copy and changing it later has no effect here.
    virtual PathConfig& getPathConfig() = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void moveTo(float x, float y, int dt, float width) = 0;
    virtual void quadTo(float x, float y, int dt, bool isEnd, float width) = 0;
    virtual void cubicTo(float x1, float y1, float x2, float y2, float x, float y) = 0;
    // Takes its own width and colour, where arcLine and rect2 take neither.
    virtual void line(float x1, float y1, float x2, float y2, float width, unsigned int colour) = 0;
    virtual void arcLine(float x, float y, float r, float start, float sweep) = 0;
    virtual void rect(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                      unsigned int colour) = 0;
    virtual void rect2(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4) = 0;
    virtual void circle(int x, int y, int r, float width) = 0;
    virtual void close() = 0;
    virtual void clear() = 0;
    virtual Result& getResult() = 0;
    virtual void moveComp(float dx, float dy) = 0;
    virtual void scaleComp(float sx, float sy, float px, float py) = 0;
    virtual void resetComp() = 0;
};

}  // namespace effects
