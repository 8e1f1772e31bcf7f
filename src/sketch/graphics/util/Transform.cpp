/*
 * Builds 2D affine matrices that turn, scale and shear points and place them; Mat3 keeps one as
 * nine floats and maps points with it.
 */
#include "graphics/util/Transform.h"

#include <cmath>

// A point has the pivot (px, py) subtracted, is sheared by k1 and k2, scaled, turned, then moved
// by (x, y).
glm::mat3 transform_helper(float x, float y, float angle, float sx, float sy, float px, float py, float k1,
                           float k2) {
    const float c = std::cos(angle), s = std::sin(angle);
    glm::mat3 m(1.0f);
    m[0] = glm::vec3(c * sx - k2 * s * sy, s * sx + k2 * c * sy, 0);
    m[1] = glm::vec3(k1 * c * sx - s * sy, k1 * s * sx + c * sy, 0);
    // Puts the pivot on (x, y): with x 10, px 2, sx 3 and no turn or shear, this gives 10 - 6 = 4,
    // so 2 maps to 6 + 4 = 10.
    m[2] = glm::vec3(x - px * m[0][0] - py * m[1][0], y - px * m[0][1] - py * m[1][1], 1);
    return m;
}

glm::mat3 transform_helper(float x, float y, float angle, float px, float py) {
    const float c = std::cos(angle), s = std::sin(angle);
    glm::mat3 m(1.0f);
    m[0] = glm::vec3(c, s, 0);
    m[1] = glm::vec3(-s, c, 0);
    m[2] = glm::vec3(x - px * c + py * s, y - px * s - py * c, 1);
    return m;
}

// The last four arguments are ignored, so the origin lands on (x, y).
glm::mat3 createNormalMat3(float x, float y, float angle, float sx, float sy, float, float, float, float) {
    const float c = std::cos(angle), s = std::sin(angle);
    glm::mat3 m(1.0f);
    m[0] = glm::vec3(c * sx, s * sx, 0);
    m[1] = glm::vec3(-s * sy, c * sy, 0);
    m[2] = glm::vec3(x, y, 1);
    return m;
}

Mat3 Mat3::ident3() { return Mat3{1, 0, 0, 0, 1, 0, 0, 0, 1}; }

void Mat3::initialize(float x, float y, float angle, float sx, float sy, float px, float py, float k1, float k2) {
    glm::mat3 m = transform_helper(x, y, angle, sx, sy, px, py, k1, k2);
    f0 = m[0][0], f1 = m[0][1], f2 = m[0][2];
    f3 = m[1][0], f4 = m[1][1], f5 = m[1][2];
    f6 = m[2][0], f7 = m[2][1], f8 = m[2][2];
}

void Mat3::transform(float x, float y, float& ox, float& oy) const {
    ox = f0 * x + f3 * y + f6;
    oy = f1 * x + f4 * y + f7;
}
