/*
 * Pins the matrix conventions: the order in which pre and post calls act on a point, the direction
 * of rotation, the inverse, and how the nine entries are set or multiplied. Checks go mostly
 * through mapped points, which show the order that raw entries would hide.
 */
#include <gtest/gtest.h>

#include "icore/Matrix.h"

using Draw2d::Matrix;

namespace {
void expectMaps(const Matrix& m, float x, float y, float ex, float ey) {
    float ox, oy;
    m.mapPoint(x, y, ox, oy);
    EXPECT_NEAR(ox, ex, 1e-4) << "x of (" << x << ", " << y << ")";
    EXPECT_NEAR(oy, ey, 1e-4) << "y of (" << x << ", " << y << ")";
}
}  // namespace

// A post call acts on the point before what the matrix already holds: (1, 1) is scaled to (2, 2),
// then moved to (12, 2). A pre call acts after it: (1, 1) moves to (11, 1), then scales to (22,
// 2). Swapping the two changes every combined transform.
TEST(Matrix, PreAndPostOrder) {
    Matrix m;
    expectMaps(m, 3, 4, 3, 4);
    Matrix post;
    post.postTranslate(10, 0);
    post.postScale(2, 2);
    expectMaps(post, 1, 1, 12, 2);
    Matrix pre;
    pre.preTranslate(10, 0);
    pre.preScale(2, 2);
    expectMaps(pre, 1, 1, 22, 2);
}

TEST(Matrix, Rotations) {
    Matrix r;
    r.postRotate(90);
    expectMaps(r, 1, 0, 0, 1);
    Matrix about;
    // A half turn about (5, 5) sends the origin to the opposite side of that centre, (10, 10).
    about.postRotate(180, 5, 5);
    expectMaps(about, 0, 0, 10, 10);
    Matrix pre;
    pre.preRotate(90);
    expectMaps(pre, 1, 0, 0, 1);
}

TEST(Matrix, InverseUndoesMapping) {
    Matrix m;
    m.postTranslate(3, -2);
    m.postRotate(33);
    m.postScale(1.5f, 0.75f);
    for (float x : {-5.0f, 0.0f, 7.25f}) {
        float mx, my, bx, by;
        m.mapPoint(x, x * 2, mx, my);
        m.inverseMapPoint(mx, my, bx, by);
        EXPECT_NEAR(bx, x, 1e-3);
        EXPECT_NEAR(by, x * 2, 1e-3);
    }
}

TEST(Matrix, SettersTouchOnlyTheirEntriesAndConcatMayAlias) {
    Matrix m;
    m.postRotate(30);
    float m1 = m.getItem(Draw2d::MSKEW_X), m3 = m.getItem(Draw2d::MSKEW_Y);
    m.setTranslate(5, 6);
    m.setScale(2, 3);
    EXPECT_EQ(m.getItem(Draw2d::MSKEW_X), m1);
    EXPECT_EQ(m.getItem(Draw2d::MSKEW_Y), m3);

    Matrix other;
    other.postTranslate(1, 2);
    float copyOfM[9];
    m.copy(copyOfM);
    Matrix separate;
    separate.setConcat(copyOfM, other.getMatrix());
    // The left operand is the matrix's own storage, so the product must be finished before any
    // entry is overwritten. The separate matrix gives the expected values from a copy.
    m.setConcat(m.getMatrix(), other.getMatrix());
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(m.getMatrix()[i], separate.getMatrix()[i]);
}

// Missing positions take identity values, not old ones: three values give the row 2, 0, 5 and
// leave 1 on the rest of the diagonal. Values past the ninth are ignored.
TEST(Matrix, ShortOrLongValueListsTakeNinePositions) {
    const float values[12] = {2, 0, 5, 0, 3, 6, 0, 0, 1, 99, 99, 99};
    struct Case {
        int n;
        float expected[9];
    } cases[] = {
        {0, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {3, {2, 0, 5, 0, 1, 0, 0, 0, 1}},
        {12, {2, 0, 5, 0, 3, 6, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        Matrix m;
        // The rotation puts non-identity values in the matrix first, so leftovers from before the
        // call would show.
        m.postRotate(45);
        m.setMatrixFrom(values, c.n);
        for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(m.getMatrix()[i], c.expected[i]) << "n " << c.n << " at " << i;
    }
}
