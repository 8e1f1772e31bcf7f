/*
 * Computes a width for each point of a stroke and pads width lists that are too short. The stroke
 * is split by walking forward over a head about one line width long, then backward over the tail
 * until enough time and distance are gathered. The speed and length of that tail decide how thin
 * the end becomes, and a smooth step blends towards it.
 */
#include "common/VirtualWidthAlgorithm.h"

#include <cassert>
#include <cmath>

namespace utils {

float clamp(float v, float lo, float hi) {
    float r = v;
    if (lo > r) r = lo;
    if (r > hi) r = hi;
    return r;
}

float smoothstep(float e0, float e1, float x) {
    float t = clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

float distance(Brush2::PointF& a, Brush2::PointF& b) {
    float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Below one unit per millisecond the end gets wider the slower the pen: speed 0.25 with maxWidth
// 10 gives 7.5. Otherwise a cosine falls from maxWidth at distance 0 to about minWidth at
// fullLength.
float calcMinWidth(float minWidth, float maxWidth, float fullLength, float dist, float time) {
    if (time > 0) {
        float r = dist / time;
        if (r < 1) return static_cast<float>((1.0 - r) * maxWidth);
    }
    if (dist > fullLength) return minWidth;
    float first = (90 / fullLength) * dist;
    float a = static_cast<float>(first * 3.14 / 180);
    return minWidth + std::cos(a) * (maxWidth - minWidth);
}

int VirtualWidthAlgorithm::calculateWidth(Segment& segment, std::vector<Brush2::PointF>& points,
                                          std::vector<float>& widths, float width, bool) {
    assert(points.size() == widths.size() && "points.size() == widths.size()");
    assert(points.size() > 0 && "points.size() > 0");
    assert(segment.headEndIdx >= 0 && static_cast<size_t>(segment.headEndIdx) < points.size() &&
           "segment.headEndIdx >= 0 && segment.headEndIdx< points.size()");
    assert(segment.tailStartIdx >= 0 && static_cast<size_t>(segment.tailStartIdx) < points.size() &&
           "segment.tailStartIdx >= 0 && segment.tailStartIdx < points.size()");
    const int n = static_cast<int>(points.size());
    const float maxW = width;
    const float startW = 1.0f * width;
    const float headLength = 1.0f * width;
    const float minW = static_cast<float>(0.2 * width);
    widths[0] = startW;
    if (n == 1) {
        segment = {0, 0};
        return 0;
    }
    int j = 1;
    float acc = 0;
    for (; j < n; ++j) {
        acc += distance(points[j], points[j - 1]);
        widths[j] = startW + (acc / headLength) * (maxW - startW);
        if (acc > headLength) break;
    }
    // No point lay beyond the head length, so the stroke has no tail and keeps its full width.
    if (j > n - 1) {
        segment = {n - 1, n - 1};
        return 0;
    }
    float time = 0, dist = 0;
    int last = n - 1;
    bool stopped = false;
    while (last > j) {
        // A gap over 100 ms counts as a pause: it adds no time or distance, but the point still
        // belongs to the tail.
        if (points[last].dt > 100) {
            --last;
            continue;
        }
        time += static_cast<float>(points[last].dt);
        dist += distance(points[last], points[last - 1]);
        if (time > 30 && dist > 60) {
            stopped = true;
            break;
        }
        --last;
    }
    // The stroke ended before both limits were passed, so the taper covers everything after the
    // head.
    if (!stopped) last = j;
    const float endW = calcMinWidth(minW, maxW, 2 * width, dist, time);
    // Since last is at most n - 1, the step's range is at least 1 wide and never divides by zero.
    // Four tail points get blend factors of about 0.84, 0.5, 0.16 and 0, so the final point has
    // exactly endW.
    for (int k = last; k < n; ++k)
        widths[k] = endW + (maxW - endW) * smoothstep(1.0f, static_cast<float>((n - last) + 1),
                                                      static_cast<float>(n - k));
    for (int k = j; k < last; ++k) widths[k] = maxW;
    // Read before segment is overwritten: the caller gets back the tail start it passed in.
    int result = segment.tailStartIdx;
    segment = {j, last};
    return result;
}

std::vector<float> completePointWidths(const float* widths, int widthCount, int pointCount, float lineWidth) {
    // A negative pointCount gives an empty list instead of a huge size.
    std::vector<float> out(pointCount > 0 ? static_cast<size_t>(pointCount) : 0, lineWidth);
    for (int i = 0; i < pointCount && i < widthCount; ++i) out[static_cast<size_t>(i)] = widths[i];
    return out;
}

}  // namespace utils
