/*
 * Checks 2D transforms by mapping points through them: the pivot is subtracted first, then scale
 * and rotation apply, and the position is added last.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/util/Transform.h"

namespace {
void expectMaps(const glm::mat3& m, float x, float y, float ex, float ey) {
    glm::vec3 r = m * glm::vec3(x, y, 1);
    EXPECT_NEAR(r.x, ex, 1e-4);
    EXPECT_NEAR(r.y, ey, 1e-4);
}
}  // namespace

TEST(TransformHelper, PivotLandsOnThePosition) {
    expectMaps(transform_helper(10, 20, 0, 1, 1, 3, 4, 0, 0), 0, 0, 7, 16);  // pure translation
    const float quarter = static_cast<float>(M_PI / 2);
    glm::mat3 m = transform_helper(10, 20, quarter, 2, 2, 1, 0, 0, 0);
    expectMaps(m, 1, 0, 10, 20);
    // (2, 0) less the pivot is (1, 0), doubled (2, 0), turned (0, 2), and moved (10, 22).
    expectMaps(m, 2, 0, 10, 22);
    // The short form takes the pivot last and leaves the scale at 1.
    glm::mat3 five = transform_helper(10, 20, quarter, 1, 0);
    glm::mat3 nine = transform_helper(10, 20, quarter, 1, 1, 1, 0, 0, 0);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(five[c][r], nine[c][r], 1e-6);
    // The skew is a plain factor, not an angle: x = 0 + 0.5 * 2 = 1.
    glm::mat3 skew = transform_helper(0, 0, 0, 1, 1, 0, 0, 0.5f, 0);
    expectMaps(skew, 0, 2, 1, 2);
}

TEST(TransformHelper, NormalMatrixAndMat3Record) {
    const float quarter = static_cast<float>(M_PI / 2);
    // The four nines must have no effect here.
    expectMaps(createNormalMat3(5, 5, quarter, 2, 1, 9, 9, 9, 9), 1, 0, 5, 7);
    Mat3 rec = Mat3::ident3();
    float x, y;
    rec.transform(3, 4, x, y);
    EXPECT_FLOAT_EQ(x, 3);
    rec.initialize(10, 20, quarter, 2, 2, 1, 0, 0, 0);
    rec.transform(2, 0, x, y);
    EXPECT_NEAR(x, 10, 1e-4);
    EXPECT_NEAR(y, 22, 1e-4);
}
