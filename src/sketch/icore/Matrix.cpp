#include "icore/Matrix.h"

#include <cmath>
#include <cstring>

#include "icore/ChangeJournal.h"

namespace Draw2d {
namespace {
constexpr float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

void rotation(float deg, float out[9]) {
    float rad = static_cast<float>(static_cast<double>(deg) * 0.0174532925);
    float c = std::cos(rad), s = std::sin(rad);
    const float r[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
    std::memcpy(out, r, sizeof(r));
}

void multiply(const float* a, const float* b, float* out) {
    float t[9];
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            t[row * 3 + col] = a[row * 3] * b[col] + a[row * 3 + 1] * b[3 + col] + a[row * 3 + 2] * b[6 + col];
    std::memcpy(out, t, sizeof(t));
}
}  // namespace

void Matrix::changed() const { ChangeJournal::note(this); }
void Matrix::identity() { std::memcpy(m, kIdentity, sizeof(m)); }

Matrix& Matrix::operator=(const Matrix& other) {
    if (this != &other) std::memcpy(m, other.m, sizeof(m));
    changed();
    return *this;
}

void Matrix::reset() {
    identity();
    changed();
}

void Matrix::setMatrix(const float* v) {
    std::memmove(m, v, sizeof(m));
    changed();
}
void Matrix::copy(float* out) const { std::memmove(out, m, sizeof(m)); }

void Matrix::setMatrixFrom(const float* values, int n) {
    identity();
    for (int i = 0; i < 9 && i < n; ++i) m[i] = values[i];
    changed();
}

void Matrix::setTranslate(float dx, float dy) {
    m[2] = dx;
    m[5] = dy;
    changed();
}

void Matrix::setScale(float sx, float sy) {
    m[0] = sx;
    m[4] = sy;
    changed();
}

void Matrix::setConcat(const float* a, const float* b) {
    multiply(a, b, m);
    changed();
}

void Matrix::preTranslate(float dx, float dy) {
    const float t[9] = {1, 0, dx, 0, 1, dy, 0, 0, 1};
    multiply(t, m, m);
    changed();
}

void Matrix::postTranslate(float dx, float dy) {
    if (dx == 0 && dy == 0) return;
    const float t[9] = {1, 0, dx, 0, 1, dy, 0, 0, 1};
    multiply(m, t, m);
    changed();
}

void Matrix::preScale(float sx, float sy) {
    const float s[9] = {sx, 0, 0, 0, sy, 0, 0, 0, 1};
    multiply(s, m, m);
    changed();
}

void Matrix::postScale(float sx, float sy) {
    const float s[9] = {sx, 0, 0, 0, sy, 0, 0, 0, 1};
    multiply(m, s, m);
    changed();
}

void Matrix::preRotate(float deg) {
    float r[9];
    rotation(deg, r);
    multiply(r, m, m);
    changed();
}

void Matrix::postRotate(float deg) {
    float r[9];
    rotation(deg, r);
    multiply(m, r, m);
    changed();
}

void Matrix::postRotate(float deg, float px, float py) {
    float r[9];
    rotation(deg, r);
    float c = r[0], s = r[3];
    r[2] = (1 - c) * px + s * py;
    r[5] = (1 - c) * py - s * px;
    multiply(m, r, m);
    changed();
}

void Matrix::mapPoint(float x, float y, float& ox, float& oy) const {
    float nx = m[0] * x + m[1] * y + m[2];
    float ny = m[3] * x + m[4] * y + m[5];
    ox = nx;
    oy = ny;
}

void Matrix::mapPoint(const float* src, float* dst) const { mapPoint(src[0], src[1], dst[0], dst[1]); }

void Matrix::inverseMapPoint(float x, float y, float& ox, float& oy) const {
    float ex = x - m[2], ey = y - m[5];
    float d = m[1] * m[3] - m[4] * m[0];
    float nx = (m[1] * ey - m[4] * ex) / d;
    float ny = (m[3] * ex - m[0] * ey) / d;
    ox = nx;
    oy = ny;
}

void Matrix::inverseMapPoint(const float* src, float* dst) const {
    inverseMapPoint(src[0], src[1], dst[0], dst[1]);
}

}  // namespace Draw2d
