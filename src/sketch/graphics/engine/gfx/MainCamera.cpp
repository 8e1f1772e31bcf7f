/*
 * Holds the surface rectangle and projection, a scissor, and a cached model matrix. The plain
 * setters for translation, rotation and scale overwrite their stored values and mark the matrix
 * stale; nothing is multiplied until getModelMat is called, which rebuilds once and then returns
 * the cached result until the next change.
 */
#include "graphics/engine/gfx/MainCamera.h"

#include <climits>

#include <glm/gtc/matrix_transform.hpp>

namespace gfx {

namespace {

// Maps x to px + sx * (x - px), so the pivot stays where it is: with sx 2 and px 10, x 15 becomes
// 20. The glm calls multiply on the right, so the last translate acts on a point first.
glm::mat4 scaleAbout(float sx, float sy, float px, float py)
{
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(px, py, 0));
    m = glm::scale(m, glm::vec3(sx, sy, 1));
    return glm::translate(m, glm::vec3(-px, -py, 0));
}

}  // namespace

void MainCamera::setViewPort(float width, float height)
{
    m_viewport = {0, 0, static_cast<int>(width), static_cast<int>(height)};
    m_projection = glm::ortho(0.0f, width, height, 0.0f, -1.0f, 1.0f);
}

void MainCamera::setScissor(int left, int top, int right, int bottom)
{
    m_scissor = {left, top, right, bottom};
}

void MainCamera::setScissor(float left, float top, float right, float bottom)
{
    setScissor(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom));
}

// MeshRender::getScissor requires right > left and bottom > top, which these values fail, so it
// falls back to the mesh's bound.
void MainCamera::resetScissor()
{
    // The empty rectangle stands for no scissor.
    m_scissor = {INT_MAX, INT_MAX, 0, 0};
}

void MainCamera::resetModel()
{
    m_model = glm::mat4(1.0f);
    m_translation = {0, 0};
    m_scale = {1, 1};
    m_scalePivot = {0, 0};
    m_angle = 0;
    m_rotationPivot = {0, 0};
    m_dirty = true;
}

void MainCamera::translate(float tx, float ty)
{
    // Replaces the earlier value and does not add to it: two calls with 5 leave 5.
    m_translation = {tx, ty};
    m_dirty = true;
}

void MainCamera::rotate(float degrees, float px, float py)
{
    m_angle = degrees;
    m_rotationPivot = {px, py};
    m_dirty = true;
}

void MainCamera::scale(float sx, float sy, float px, float py)
{
    m_scale = {sx, sy};
    m_scalePivot = {px, py};
    m_dirty = true;
}

void MainCamera::postScale(float sx, float sy, float px, float py)
{
    m_scale *= glm::vec2(sx, sy);
    m_scalePivot = {px, py};
    m_model = m_model * scaleAbout(sx, sy, px, py);
}

void MainCamera::postTranslate(float tx, float ty)
{
    m_model = glm::translate(m_model, glm::vec3(tx, ty, 0));
}

const glm::mat4& MainCamera::getModelMat()
{
    if (!m_dirty) return m_model;
    glm::mat4 r = glm::translate(glm::mat4(1.0f), glm::vec3(m_rotationPivot, 0));
    r = glm::rotate(r, glm::radians(m_angle), glm::vec3(0, 0, 1));
    r = glm::translate(r, glm::vec3(-m_rotationPivot, 0));
    const glm::mat4 s = scaleAbout(m_scale.x, m_scale.y, m_scalePivot.x, m_scalePivot.y);
    const glm::mat4 t = glm::translate(glm::mat4(1.0f), glm::vec3(m_translation, 0));
    // Reads right to left: a point is translated, scaled, then rotated. With translation 3, scale
    // 2 about 0 and no rotation, x 1 goes to 4 and then 8.
    m_model = r * s * t;
    m_dirty = false;
    ++m_rebuilds;
    return m_model;
}

}  // namespace gfx
