#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "graphics/world/Geometry.h"
#include "graphics/world/World.h"

namespace gfx {

// The world's camera: surface size with its orthographic projection (origin top-left, y down),
// a scissor, and the navigation model matrix rebuilt from its fields when they change.
class MainCamera : public Camera {
public:
    MainCamera() { resetModel(); }
    void setViewPort(float width, float height);
    void setScissor(int left, int top, int right, int bottom);
    void setScissor(float left, float top, float right, float bottom) override;
    void resetScissor() override;
    void resetModel() override;
    void translate(float tx, float ty) override;
    void rotate(float degrees, float px, float py) override;
    void scale(float sx, float sy, float px, float py) override;
    void postScale(float sx, float sy, float px, float py) override;
    void postTranslate(float tx, float ty) override;
    const glm::mat4& getModelMat();
    const geom::Rect& getScissor() const { return m_scissor; }
    const geom::Rect& getViewPort() const { return m_viewport; }
    const glm::mat4& getProjection() const { return m_projection; }
    int rebuilds() const { return m_rebuilds; }

private:
    geom::Rect m_scissor;
    geom::Rect m_viewport;
    glm::mat4 m_projection{1.0f};
    glm::mat4 m_model{1.0f};
    glm::vec2 m_translation{0, 0};
    glm::vec2 m_scale{1, 1};
    glm::vec2 m_scalePivot{0, 0};
    float m_angle = 0;
    glm::vec2 m_rotationPivot{0, 0};
    bool m_dirty = true;
    int m_rebuilds = 0;
};

}  // namespace gfx
