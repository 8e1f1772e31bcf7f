/*
 * Computes a signed distance field in three steps. Pixels on the outline first get an edge point
 * estimated from their coverage and gradient. Sweeps over the image then hand these points from
 * neighbour to neighbour, and each pixel keeps the nearest one. At the end the distances get their
 * sign and are scaled to bytes.
 */
#include "textlayout/DistanceField.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gfx {

namespace {

// Marks a pixel that no edge point has reached yet; relax takes nothing from such a neighbour.
constexpr float kFar = 1e37f;
// A new point must be nearer by more than this, so rounding differences do not count as changes
// and keep the sweeps going.
constexpr float kSlack = 0.001f;
constexpr int kMaxPasses = 10;
constexpr float kSqrt2 = 1.41421356f;

// Distance from a pixel centre to the 0.5 coverage line crossing the pixel, along the unit
// gradient (gx, gy): positive when the centre lies outside.
float edgeDistance(float gx, float gy, float a)
{
    // With an axis-aligned edge, coverage grows linearly across the pixel: a coverage of 0.25 puts
    // the centre 0.25 pixel outside.
    if (gx == 0 || gy == 0) return 0.5f - a;
    gx = std::fabs(gx);
    gy = std::fabs(gy);
    if (gx < gy) std::swap(gx, gy);
    // Below a1 the edge cuts off only a corner triangle, above 1 - a1 it leaves one uncovered, and
    // in between it crosses two opposite sides. For the gradient (0.8, 0.6) a1 is 0.375, so a
    // coverage of 0.4 takes the middle case and gives 0.08.
    const float a1 = 0.5f * gy / gx;
    if (a < a1) return 0.5f * (gx + gy) - std::sqrt(2.0f * gx * gy * a);
    if (a < 1.0f - a1) return (0.5f - a) * gx;
    return -0.5f * (gx + gy) + std::sqrt(2.0f * gx * gy * (1.0f - a));
}

}  // namespace

void buildDistanceField(uint8_t* out, int outStride, float radius, const uint8_t* image, int width, int height,
                        int stride)
{
    if (width <= 0 || height <= 0) return;
    const size_t n = static_cast<size_t>(width) * height;
    std::vector<float> cover(n);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) cover[static_cast<size_t>(y) * width + x] = image[y * stride + x] / 255.0f;
    auto at = [&](int x, int y) -> float {
        // Everything beyond the image counts as empty, so a covered pixel on the border is an edge
        // pixel too.
        if (x < 0 || y < 0 || x >= width || y >= height) return 0.0f;
        return cover[static_cast<size_t>(y) * width + x];
    };
    auto inside = [&](int x, int y) { return at(x, y) >= 128.0f / 255.0f; };

    // The nearest edge point found so far for every pixel, and its distance.
    std::vector<float> ex(n, 0), ey(n, 0), dist(n, kFar);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float a = at(x, y);
            bool edge = a > 0.0f && a < 1.0f;
            const bool in = inside(x, y);
            // A hard outline has no partly covered pixels; there the edge lies where a pixel and
            // one of its four neighbours differ in being inside.
            if (!edge)
                edge = inside(x - 1, y) != in || inside(x + 1, y) != in || inside(x, y - 1) != in ||
                       inside(x, y + 1) != in;
            if (!edge) continue;
            float gx = -at(x - 1, y - 1) - kSqrt2 * at(x - 1, y) - at(x - 1, y + 1) + at(x + 1, y - 1) +
                       kSqrt2 * at(x + 1, y) + at(x + 1, y + 1);
            float gy = -at(x - 1, y - 1) - kSqrt2 * at(x, y - 1) - at(x + 1, y - 1) + at(x - 1, y + 1) +
                       kSqrt2 * at(x, y + 1) + at(x + 1, y + 1);
            const float len = std::sqrt(gx * gx + gy * gy);
            if (len > 0) {
                gx /= len;
                gy /= len;
            } else {
                gx = gy = 0;
            }
            const float d = edgeDistance(gx, gy, a);
            const size_t i = static_cast<size_t>(y) * width + x;
            // Coverage grows along the gradient: an outside centre meets the edge ahead of it.
            ex[i] = static_cast<float>(x) + gx * d;
            ey[i] = static_cast<float>(y) + gy * d;
            dist[i] = std::fabs(d);
        }
    }

    auto relax = [&](int x, int y) -> bool {
        const size_t i = static_cast<size_t>(y) * width + x;
        bool changed = false;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (!dx && !dy) continue;
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                const size_t j = static_cast<size_t>(ny) * width + nx;
                if (dist[j] >= kFar) continue;
                const float vx = ex[j] - static_cast<float>(x), vy = ey[j] - static_cast<float>(y);
                const float d = std::sqrt(vx * vx + vy * vy);
                // The distance runs to the neighbour's edge point, not to the neighbour itself, so
                // errors do not add up with each step.
                if (d < dist[i] - kSlack) {
                    dist[i] = d;
                    ex[i] = ex[j];
                    ey[i] = ey[j];
                    changed = true;
                }
            }
        }
        return changed;
    };
    // The forward sweep carries points right and down, the backward sweep left and up. Work ends
    // with the first pass that changes nothing, or after kMaxPasses.
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        bool changed = false;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) changed |= relax(x, y);
        for (int y = height - 1; y >= 0; --y)
            for (int x = width - 1; x >= 0; --x) changed |= relax(x, y);
        if (!changed) break;
    }

    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            float d = dist[i];
            if (inside(x, y)) d = -d;
            // With radius 8, a pixel 4 inside gives 0.75 and is stored as 191, and one 8 or more
            // outside gives 0. An image without edges keeps kFar everywhere and becomes all 0.
            // radius must be above 0.
            const float v = std::clamp(0.5f - d / (2.0f * radius), 0.0f, 1.0f);
            out[y * outStride + x] = static_cast<uint8_t>(255.0f * v);
        }
    }
}

}  // namespace gfx
