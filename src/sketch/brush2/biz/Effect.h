#pragma once

#include <memory>

namespace effects {
class IEraserEffect;
}
namespace gfx {
class IWorld;
}

namespace Brush2 {

// A page's effect holder: the eraser effect that erasing shapes and the clear operation start.
class Effect {
public:
    // Takes the eraser effect; the world loads the particles' texture (it must exist).
    Effect(gfx::IWorld* world, effects::IEraserEffect* eraserEffect);
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;
    effects::IEraserEffect* getEraserEffect() const { return m_eraserEffect.get(); }

private:
    std::unique_ptr<effects::IEraserEffect> m_eraserEffect;
};

}  // namespace Brush2
