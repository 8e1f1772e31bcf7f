#pragma once

#include <cstdint>

#include "graphics/IGraphicsShape2d.h"

namespace gfx {
class World;
class Shape2dComp;
class Transform;
}  // namespace gfx

namespace effects {

// One entity of the world with a transform and a free vertex mesh. The components are looked
// up again at every call: the tables move them when they grow or another one is deleted.
class GraphicsShape2d : public IGraphicsShape2d {
public:
    explicit GraphicsShape2d(gfx::World* world);
    ~GraphicsShape2d() override;
    GraphicsShape2d(const GraphicsShape2d&) = delete;
    GraphicsShape2d& operator=(const GraphicsShape2d&) = delete;

    void setColor(unsigned int colour) override;
    void setVisible(bool visible) override;
    void setZOrder(int z) override;
    void setLayer(int layer) override;
    void setBlend(int blend) override;
    void setType(int type) override;
    void setTex2d(gfx::Tex2d* tex) override;
    void clear() override;
    void setTexId(unsigned short id) override;
    void addVertex(gfx::PosTexColorVertex& vertex) override;
    void setBatchId(unsigned short id) override;
    void setStable() override;
    void moveComp(float x, float y) override;
    void scaleComp(float sx, float sy, float px, float py) override;
    void resetComp() override;

    gfx::Shape2dComp* getShape2dComp();
    uint32_t getEntity() const { return m_entity; }

private:
    gfx::Transform* getTransform();

    uint32_t m_entity;
    gfx::World* m_world;
};

}  // namespace effects
