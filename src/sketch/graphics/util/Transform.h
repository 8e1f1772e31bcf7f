#pragma once

#include <glm/mat3x3.hpp>

// Column-major glm matrices of the path effects, sprites and particles; angles in radians.
glm::mat3 transform_helper(float x, float y, float angle, float sx, float sy, float px, float py, float k1,
                           float k2);
glm::mat3 transform_helper(float x, float y, float angle, float px, float py);
glm::mat3 createNormalMat3(float x, float y, float angle, float sx, float sy, float, float, float, float);

// Nine floats in glm's column-major order.
struct Mat3 {
    float f0, f1, f2, f3, f4, f5, f6, f7, f8;

    static Mat3 ident3();
    void initialize(float x, float y, float angle, float sx, float sy, float px, float py, float k1, float k2);
    void transform(float x, float y, float& ox, float& oy) const;
};
