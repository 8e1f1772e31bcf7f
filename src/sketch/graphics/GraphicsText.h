#pragma once

#include <cstdint>

#include "graphics/IGraphicsText.h"

namespace gfx {
class World;
class TextComp;
}  // namespace gfx

namespace effects {

// One entity of the world with a text component and no transform; the component is looked up
// again at every call.
class GraphicsText : public IGraphicsText {
public:
    explicit GraphicsText(gfx::World* world);
    ~GraphicsText() override;
    GraphicsText(const GraphicsText&) = delete;
    GraphicsText& operator=(const GraphicsText&) = delete;

    void setVisible(bool visible) override;
    void setZOrder(int z) override;
    void setLayer(int layer) override;
    void setBlend(int blend) override;
    void setType(int type) override;
    void setStable(gfx::Stable stable) override;
    void setText(gfx::TextMarker& text) override;
    void setBound(geom::Rect bound) override;
    void setPosition(geom::PointI position) override;
    void setLayoutDesc(TextLineLayoutDesc desc) override;

    gfx::TextComp* getTextComp();
    uint32_t getEntity() const { return m_entity; }

private:
    uint32_t m_entity;
    gfx::World* m_world;
};

}  // namespace effects
