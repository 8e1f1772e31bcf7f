#include "common/HitTest.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace Brush2 {
namespace {

bool nearZero(double v) { return std::fabs(v) <= 1e-6; }

PointF pt(float x, float y) { return PointF{x, y, 0}; }

int orientation(const PointF& p, const PointF& q, const PointF& r) {
    float v = (p.y - q.y) * (r.x - q.x) - (p.x - q.x) * (r.y - q.y);
    if (std::fabs(v) < 0.0001f) return 0;
    return v > 0 ? 1 : 2;
}

// q lies in the box spanned by p and r, bounds included.
bool onSegment(const PointF& p, const PointF& q, const PointF& r) {
    return q.x <= std::max(p.x, r.x) && q.x >= std::min(p.x, r.x) && q.y <= std::max(p.y, r.y) &&
           q.y >= std::min(p.y, r.y);
}

bool doIntersect(const PointF& a, const PointF& b, const PointF& c, const PointF& d) {
    int o1 = orientation(c, a, d), o2 = orientation(c, b, d);
    int o3 = orientation(a, c, b), o4 = orientation(a, d, b);
    if (o1 != o2 && o3 != o4) return true;
    if (o1 == 0 && onSegment(c, a, d)) return true;
    if (o2 == 0 && onSegment(c, b, d)) return true;
    if (o3 == 0 && onSegment(a, c, b)) return true;
    if (o4 == 0 && onSegment(a, d, b)) return true;
    return false;
}

bool GetCrossPoint(const PointF& a, const PointF& b, const PointF& c, const PointF& d, PointF& out) {
    if (!doIntersect(a, b, c, d)) return false;
    float den = (b.y - a.y) * (d.x - c.x) - (a.x - b.x) * (c.y - d.y);
    if (nearZero(den)) return false;
    out.x = ((b.x - a.x) * (d.x - c.x) * (c.y - a.y) + (b.y - a.y) * (d.x - c.x) * a.x -
             (d.y - c.y) * (b.x - a.x) * c.x) / den;
    out.y = -((b.y - a.y) * (d.y - c.y) * (c.x - a.x) + (b.x - a.x) * (d.y - c.y) * a.y -
              (d.x - c.x) * (b.y - a.y) * c.y) / den;
    out.dt = 0;
    return true;
}

float GetCross(const PointF& u, const PointF& v, const PointF& p) {
    return (v.x - u.x) * (p.y - u.y) - (p.x - u.x) * (v.y - u.y);
}

bool IsPointInMatrix(const PointF& p, const PointF* poly, int n) {
    float s = GetCross(poly[0], poly[1], p);
    if (nearZero(s)) return onSegment(poly[0], p, poly[1]);
    for (int k = 1; k < n; ++k) {
        const PointF& u = poly[k];
        const PointF& v = poly[(k + 1) % n];
        float e = GetCross(u, v, p);
        if (nearZero(e)) return onSegment(u, p, v);
        if (s * e <= 0) return false;
        s = e;
    }
    return true;
}

bool isInside(const std::vector<PointF>& poly, const PointF& p) {
    size_t n = poly.size();
    if (n < 3) return false;
    int count = 0;
    for (size_t k = 0; k < n; ++k) {
        const PointF& u = poly[k];
        const PointF& v = poly[(k + 1) % n];
        if (std::fabs(u.y - v.y) < 1e-6f) continue;
        if (p.y < std::min(u.y, v.y) || p.y >= std::max(u.y, v.y)) continue;
        if ((p.y - u.y) * (v.x - u.x) / (v.y - u.y) + u.x > p.x) ++count;
    }
    return count % 2 == 1;
}

float distance2(const PointF& a, const PointF& b) {
    float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

double PointToSegDist2(double x, double y, const PointF& a, const PointF& b) {
    double abx = static_cast<double>(b.x) - a.x, aby = static_cast<double>(b.y) - a.y;
    double apx = x - a.x, apy = y - a.y;
    double t = abx * apx + aby * apy;
    if (t <= 0) return apx * apx + apy * apy;
    double len2 = abx * abx + aby * aby;
    if (t >= len2) {
        double bx = x - b.x, by = y - b.y;
        return bx * bx + by * by;
    }
    double r = t / len2;
    double qx = x - (a.x + r * abx), qy = y - (a.y + r * aby);
    return qx * qx + qy * qy;
}

bool firstCrossing(const PointF& a, const PointF& b, const PointF* poly, int n, bool reverse, PointF& out) {
    for (int i = 0; i < n; ++i) {
        int k = reverse ? n - 1 - i : i;
        if (GetCrossPoint(a, b, poly[k], poly[(k + 1) % n], out)) return true;
    }
    return false;
}

}  // namespace

bool HitTest::RectCollision(const FastRegion& a, const FastRegion& b) {
    if ((b.min.x > a.min.x && b.min.x > a.max.x) || (a.min.x > b.min.x && a.min.x > b.max.x)) return false;
    if ((b.min.y > a.min.y && b.min.y > a.max.y) || (a.min.y > b.min.y && a.min.y > b.max.y)) return false;
    return true;
}

bool HitTest::RectCollision(float ax1, float ay1, float ax2, float ay2, float bx1, float by1, float bx2,
                            float by2) {
    FastRegion a, b;
    getMaxBox(ax1, ay1, ax2, ay2, a);
    getMaxBox(bx1, by1, bx2, by2, b);
    return RectCollision(a, b);
}

bool HitTest::RectCollisionWithoutEdge(const RectF& a, const RectF& b) {
    if ((b.x > a.x && b.x >= a.x + a.width) || (a.x > b.x && a.x >= b.x + b.width)) return false;
    if ((b.y > a.y && b.y >= a.y + a.height) || (a.y > b.y && a.y >= b.y + b.height)) return false;
    return true;
}

bool HitTest::LineSegmentCollision(const PointF& a, const PointF& b, const PointF& c, const PointF& d) {
    return doIntersect(a, b, c, d);
}

void HitTest::getMaxBox(const PointF* pts, int n, FastRegion& out) {
    assert(n > 2 && "n > 2");
    out.min = pt(pts[0].x, pts[0].y);
    out.max = out.min;
    for (int i = 1; i < n; ++i) {
        out.min.x = std::min(out.min.x, pts[i].x);
        out.min.y = std::min(out.min.y, pts[i].y);
        out.max.x = std::max(out.max.x, pts[i].x);
        out.max.y = std::max(out.max.y, pts[i].y);
    }
}

void HitTest::getMaxBox(float x1, float y1, float x2, float y2, FastRegion& out) {
    out.min = pt(std::min(x1, x2), std::min(y1, y2));
    out.max = pt(std::max(x1, x2), std::max(y1, y2));
}

void HitTest::getBox(PointF* box, int& count, FastRegion& region, float w, float h, const PointF& p1,
                     const PointF& p2) {
    float hw = w / 2, hh = h / 2;
    auto A = [&](const PointF& p) { return pt(p.x - hw, p.y - hh); };
    auto B = [&](const PointF& p) { return pt(p.x - hw, p.y + hh); };
    auto C = [&](const PointF& p) { return pt(p.x + hw, p.y + hh); };
    auto D = [&](const PointF& p) { return pt(p.x + hw, p.y - hh); };
    auto set4 = [&](PointF a, PointF b, PointF c, PointF d, PointF mn, PointF mx) {
        box[0] = a, box[1] = b, box[2] = c, box[3] = d;
        count = 4;
        region.min = mn, region.max = mx;
    };
    auto set6 = [&](PointF a, PointF b, PointF c, PointF d, PointF e, PointF f, PointF mn, PointF mx) {
        box[0] = a, box[1] = b, box[2] = c, box[3] = d, box[4] = e, box[5] = f;
        count = 6;
        region.min = mn, region.max = mx;
    };
    float dx = p1.x - p2.x, dy = p1.y - p2.y;
    bool zx = nearZero(dx), zy = nearZero(dy);
    if (zx && zy) set4(A(p1), B(p1), C(p1), D(p1), A(p1), C(p1));
    else if (zx && dy < 0) set4(D(p1), A(p1), B(p2), C(p2), A(p1), C(p2));
    else if (zx) set4(B(p1), C(p1), D(p2), A(p2), A(p2), C(p1));
    else if (zy && dx > 0) set4(C(p1), D(p1), A(p2), B(p2), A(p2), C(p1));
    else if (zy) set4(A(p1), B(p1), C(p2), D(p2), A(p1), C(p2));
    else if (dx < 0 && dy > 0)
        set6(A(p1), B(p1), C(p1), C(p2), D(p2), A(p2), pt(A(p1).x, A(p2).y), pt(C(p2).x, C(p1).y));
    else if (dx > 0 && dy > 0) set6(B(p1), C(p1), D(p1), D(p2), A(p2), B(p2), A(p2), C(p1));
    else if (dx > 0 && dy < 0)
        set6(C(p1), D(p1), A(p1), A(p2), B(p2), C(p2), pt(A(p2).x, A(p1).y), pt(C(p1).x, C(p2).y));
    else set6(D(p1), A(p1), B(p1), B(p2), C(p2), D(p2), A(p1), C(p2));
}

std::vector<HitTest::SegmentDesc> HitTest::SpliteLineCollision(const PointF* poly, int n,
                                                               const FastRegion& polyBox,
                                                               const std::vector<PointF>& line) {
    std::vector<SegmentDesc> result;
    const int count = static_cast<int>(line.size());
    if (count == 0 || n < 2) return result;
    if (count == 1) {
        SegmentDesc only;
        only.segmentflag = IsPointInMatrix(line[0], poly, n) ? IN : OUT;
        result.push_back(only);
        return result;
    }
    SegmentDesc run;
    // A run of one point whose cut lies within distance 1 of it is taken as erased.
    auto tailOnly = [](SegmentDesc& r, const std::vector<PointF>& l) {
        if (r.startIndex == r.endIndex && distance2(r.tailPoint, l[r.endIndex]) < 1) {
            r.segmentflag = IN;
            r.flag = NONE;
        }
    };
    auto closeHeadRun = [&](SegmentDesc& r, int i) {
        r.endIndex = i;
        if (distance2(r.headPoint, line[i]) < 1) {
            r.segmentflag = IN;
            r.flag = NONE;
        }
        result.push_back(r);
    };
    // The last segment closes whatever run is open.
    auto closeIfLast = [&](SegmentDesc& r, int i) {
        if (i != count - 1) return;
        r.endIndex = i;
        result.push_back(r);
    };
    for (int i = 1; i < count; ++i) {
        const PointF& a = line[i - 1];
        const PointF& b = line[i];
        const bool last = i == count - 1;
        FastRegion segBox;
        getMaxBox(a.x, a.y, b.x, b.y, segBox);
        if (!RectCollision(segBox, polyBox)) {
            if (i == 1) run.segmentflag = OUT;
            closeIfLast(run, i);
            continue;
        }
        const bool aIn = IsPointInMatrix(a, poly, n);
        const bool bIn = IsPointInMatrix(b, poly, n);
        if (i == 1) run.segmentflag = aIn ? IN : OUT;
        if (aIn && bIn) {
            closeIfLast(run, i);
            continue;
        }
        PointF c1;
        if (!firstCrossing(a, b, poly, n, false, c1)) {
            closeIfLast(run, i);
            continue;
        }
        if (!aIn && !bIn) {
            PointF c2 = c1;
            firstCrossing(a, b, poly, n, true, c2);
            const bool c2Nearer = distance2(a, c2) <= distance2(a, c1);
            const PointF nearPt = c2Nearer ? c2 : c1;
            const PointF farPt = c2Nearer ? c1 : c2;
            run.endIndex = i - 1;
            run.tailPoint = nearPt;
            run.flag = run.flag == ONLY_HEAD ? HEAD_AND_TAIL : ONLY_TAIL;
            run.segmentflag = OUT;
            tailOnly(run, line);
            result.push_back(run);
            run = SegmentDesc{};
            run.segmentflag = OUT;
            run.startIndex = i;
            run.headPoint = farPt;
            run.flag = ONLY_HEAD;
            if (last) closeHeadRun(run, i);
            continue;
        }
        const int bState = bIn ? IN : OUT;
        if (bState != run.segmentflag) {
            if (run.segmentflag == OUT) {
                run.endIndex = i - 1;
                run.tailPoint = c1;
                run.flag = run.flag == ONLY_HEAD ? HEAD_AND_TAIL : ONLY_TAIL;
                tailOnly(run, line);
                result.push_back(run);
                run = SegmentDesc{};
                run.segmentflag = IN;
                run.startIndex = i;
                closeIfLast(run, i);
            } else {
                run.endIndex = i - 1;
                result.push_back(run);
                run = SegmentDesc{};
                run.segmentflag = OUT;
                run.startIndex = i;
                run.headPoint = c1;
                run.flag = ONLY_HEAD;
                if (last) closeHeadRun(run, i);
            }
            continue;
        }
        closeIfLast(run, i);
    }
    return result;
}

bool HitTest::PointLineCollision(float x, float y, std::vector<PointF>& line, float d) {
    if (line.empty()) return false;
    const float d2 = d * d;
    if (line.size() == 1) {
        float dx = x - line[0].x, dy = y - line[0].y;
        return dx * dx + dy * dy < d2;
    }
    for (size_t i = 0; i + 1 < line.size(); ++i)
        if (PointToSegDist2(x, y, line[i], line[i + 1]) < d2) return true;
    return false;
}

bool HitTest::ShapeCollision(const std::vector<PointF>& poly, const std::vector<PointF>& pts) {
    if (poly.size() < 3) return false;
    for (const PointF& p : pts)
        if (isInside(poly, p)) return true;
    return false;
}

}  // namespace Brush2
