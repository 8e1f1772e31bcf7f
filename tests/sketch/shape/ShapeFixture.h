#pragma once

#include <memory>

#include "brush2/BrushContext.h"
#include "brush2/Scene.h"

namespace test {

// A page without a view: canvas 1000 wide over a 1000 x 500 view, scale 1.
struct Page {
    Page() : scene("me", nullptr) { scene.getCanvas()->updateViewSize(1000, 500); }
    Brush2::BrushContext* context() { return scene.getLocalContext(); }
    Brush2::Scene scene;
};

}  // namespace test
