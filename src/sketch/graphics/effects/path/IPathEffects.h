#pragma once

#include <glm/vec3.hpp>

#include "graphics/util/PathConfig.h"

namespace gfx {
class IWorld;
}

namespace effects {

// Tessellates strokes, outlines and quads into a mesh of the builder's world; view pixels.
// Slot order is fixed; the base operations do nothing, a path effect overrides what it draws.
class IPathEffects {
public:
    // The tessellation state after a point, copied as a whole; a stroke can be rewound to it.
    struct Result {
        int32_t vertexCount = 0;
        int32_t bezierIndex = 0;
        int32_t pointCount = 0;
        int32_t inputCount = 0;
        float widths[4] = {0, 0, 0, 0};
        glm::vec3 points[4] = {};
        glm::vec3 lastMid{0}, control{0}, nextMid{0};
        float midWidth = 0;
    };

    IPathEffects() = default;
    // Keeps neither argument: the implementation stores the world and copies the configuration.
    IPathEffects(gfx::IWorld*, PathConfig&) {}
    virtual ~IPathEffects() = default;

    virtual PathConfig& getPathConfig() { return m_config; }
    virtual void setVisible(bool) {}
    virtual void setSize(int, int) {}
    virtual void moveTo(float, float, int) {}
    virtual void moveTo(float, float, int, float) {}
    virtual void lineTo(float, float, int) {}
    virtual void lineTo2(float, float, int) {}
    virtual void line(float, float, float, float, float, unsigned int) {}
    virtual void arcLine(float, float, float, float, float) {}
    virtual void rect(float, float, float, float, float, float, float, float, unsigned int) {}
    virtual void rect2(float, float, float, float, float, float, float, float) {}
    virtual void quadTo(float, float, int, bool, float) {}
    virtual void quadTo(float, float, int, bool) {}
    virtual void cubicTo(float, float, int) {}
    virtual void cubicTo2(float, float, int) {}
    virtual void cubicTo(float, float, float, float, float, float) {}
    virtual void circle(int, int, int, float) {}
    virtual void point(float, float, float) {}
    virtual void close() {}
    virtual void clear() {}
    virtual void circleFill(float, float, float, unsigned int, bool, float) {}
    virtual void setCurrentVertexCount(int) {}
    virtual Result& getResult() { return m_result; }
    virtual void setResult(Result& result) { m_result = result; }
    virtual void moveComp(float, float) {}
    virtual void scaleComp(float, float, float, float) {}
    virtual void resetComp() {}
    // While on, the caps that the next point of the same stroke would take away again are not
    // drawn (the mesh ends as drawing them gives); off draws the one still standing.
    virtual void holdEndCaps(bool) {}
    // So many points of the stroke follow at once: the mesh takes room for them in one go
    // instead of growing, and copying itself, a few times on the way.
    virtual void expectPoints(int) {}

protected:
    PathConfig m_config;
    Result m_result;
};

}  // namespace effects
