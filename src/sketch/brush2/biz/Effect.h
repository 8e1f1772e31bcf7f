#pragma once

#include <memory>

namespace effects {
class IEraserEffect;
}
namespace gfx {
class IWorld;
}

namespace Brush2 {

// The page's eraser particles, shared by the erasing shapes and the clear operation; made on the
// page's first request and deleted with the page (or when the view's builder changes), before the
// view's effects factory.
class Effect {
public:
    Effect(gfx::IWorld* world, effects::IEraserEffect* eraser);
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;
    effects::IEraserEffect* getEraserEffect() const { return *m_eraser; }

private:
    std::unique_ptr<effects::IEraserEffect*> m_eraser;
};

}  // namespace Brush2
