#pragma once

#include "graphics/engine/gfx/Vertex.h"

namespace gfx {
class Tex2d;
}

namespace effects {

// A textured vertex mesh of the builder's world; deleting it removes it from the world.
class IGraphicsShape2d {
public:
    virtual ~IGraphicsShape2d() = default;
    virtual void setColor(unsigned int colour) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setZOrder(int z) = 0;
    virtual void setLayer(int layer) = 0;
    virtual void setBlend(int blend) = 0;
    virtual void setType(int type) = 0;
    virtual void setTex2d(gfx::Tex2d* tex) = 0;
    virtual void clear() = 0;
    virtual void setTexId(unsigned short id) = 0;
    virtual void addVertex(gfx::PosTexColorVertex& vertex) = 0;
    virtual void setBatchId(unsigned short id) = 0;
    virtual void setStable() = 0;
    virtual void moveComp(float dx, float dy) = 0;
    virtual void scaleComp(float sx, float sy, float px, float py) = 0;
    virtual void resetComp() = 0;
};

}  // namespace effects
