#pragma once

namespace Draw2d {

enum tagMatrixType : int {
    MSCALE_X = 0, MSKEW_X, MTRANS_X, MSKEW_Y, MSCALE_Y, MTRANS_Y, MPERSP_0, MPERSP_1, MPERSP_2
};

// Affine 3x3 transform of shapes and canvases, nine floats in row order, acting on column
// vectors. "pre" multiplies on the left, "post" on the right; angles in degrees.
// Every change is noted in the change journal (readers keep bounds derived from it); raw
// access to the values counts as a change.
class Matrix {
public:
    Matrix() { identity(); }
    Matrix(const Matrix& other) = default;
    Matrix& operator=(const Matrix& other);

    void reset();
    float* getMatrix()
    {
        changed();
        return m;
    }
    const float* getMatrix() const { return m; }
    float getItem(tagMatrixType k) const { return m[k]; }
    void setMatrix(const float* v);
    void copy(float* out) const;

    void setTranslate(float dx, float dy);
    void setScale(float sx, float sy);
    void zoomX(float f)
    {
        m[0] = (1 + f) * m[0];
        changed();
    }
    void zoomY(float f)
    {
        m[4] = (1 + f) * m[4];
        changed();
    }
    void setConcat(const float* a, const float* b);

    void preTranslate(float dx, float dy);
    void postTranslate(float dx, float dy);
    void preScale(float sx, float sy);
    void postScale(float sx, float sy);
    void preRotate(float deg);
    void postRotate(float deg);
    void postRotate(float deg, float px, float py);

    void mapPoint(const float* src, float* dst) const;
    void mapPoint(float x, float y, float& ox, float& oy) const;
    void inverseMapPoint(const float* src, float* dst) const;
    void inverseMapPoint(float x, float y, float& ox, float& oy) const;

    // Nine values taken by position from a list of n (schema readers): missing positions keep the
    // identity's value, values past the ninth are ignored.
    void setMatrixFrom(const float* values, int n);

private:
    void identity();
    void changed() const;

    float m[9];
};

}  // namespace Draw2d
