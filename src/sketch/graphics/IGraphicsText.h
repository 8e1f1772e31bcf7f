#pragma once

#include "graphics/world/Geometry.h"
#include "icore/TextMarker.h"

namespace effects {

// One rich-text block of the builder's world (one entity with a text component, no transform).
// Slot order is fixed; every setter does nothing once the component is gone.
class IGraphicsText {
public:
    virtual ~IGraphicsText() = default;
    virtual void setVisible(bool visible) = 0;
    virtual void setZOrder(int z) = 0;  // stored as 16 bits
    virtual void setLayer(int layer) = 0;
    virtual void setBlend(int blend) = 0;
    virtual void setType(int type) = 0;
    virtual void setStable(gfx::Stable stable) = 0;
    virtual void setText(gfx::TextMarker& text) = 0;
    virtual void setBound(geom::Rect bound) = 0;
    virtual void setPosition(geom::PointI position) = 0;
    virtual void setLayoutDesc(TextLineLayoutDesc desc) = 0;
};

}  // namespace effects
