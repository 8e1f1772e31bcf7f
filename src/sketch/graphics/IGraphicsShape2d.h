#pragma once

namespace gfx {
class Tex2d;

// The vertex of every batched drawable: position, texture coordinates, colour 0xAABBGGRR (bytes
// R, G, B, A in memory). The one definition for the effects and the engine.
struct PosTexColorVertex {
    float x = 0, y = 0, u = 0, v = 0;
    unsigned int color = 0;
    void init(float px, float py, float pu, float pv, unsigned int abgr)
    {
        x = px;
        y = py;
        u = pu;
        v = pv;
        color = abgr;
    }
    // Texture coordinates (-2, -2): no texture, the colour alone.
    static constexpr float kUntextured = -2.0f;
    bool untextured() const { return u == kUntextured && v == kUntextured; }
};
}  // namespace gfx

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
