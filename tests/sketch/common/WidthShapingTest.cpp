#include <gtest/gtest.h>

#include "common/VirtualWidthAlgorithm.h"

using utils::VirtualWidthAlgorithm;

namespace {
// A straight stroke along x with the given step and time per point.
std::vector<Brush2::PointF> stroke(int n, float step, int dt) {
    std::vector<Brush2::PointF> pts;
    for (int i = 0; i < n; ++i) pts.push_back(Brush2::PointF{i * step, 0, i == 0 ? 0 : dt});
    return pts;
}
}  // namespace

TEST(WidthShaping, OnePointAndShortStroke) {
    VirtualWidthAlgorithm::Segment seg{0, 0};
    auto one = stroke(1, 1, 0);
    std::vector<float> w1(1);
    EXPECT_EQ(VirtualWidthAlgorithm::calculateWidth(seg, one, w1, 8), 0);
    EXPECT_EQ(w1[0], 8);
    EXPECT_EQ(seg.headEndIdx, 0);

    auto shortStroke = stroke(4, 2, 5);  // total length 6 <= w = 10
    std::vector<float> w(4);
    seg = {0, 0};
    EXPECT_EQ(VirtualWidthAlgorithm::calculateWidth(seg, shortStroke, w, 10), 0);
    for (float v : w) EXPECT_EQ(v, 10);
    EXPECT_EQ(seg.headEndIdx, 3);
    EXPECT_EQ(seg.tailStartIdx, 3);
}

TEST(WidthShaping, TailTaperFollowsEndSpeed) {
    struct Case {
        float step;
        int dt;
        float lastWidth;
    } cases[] = {
        {5, 10, 5},  // 0.5 units per ms keeps half the width
        {20, 10, 2}, // fast and longer than 2w: the minimum 0.2 w
    };
    for (const auto& c : cases) {
        auto pts = stroke(40, c.step, c.dt);
        std::vector<float> w(pts.size());
        VirtualWidthAlgorithm::Segment seg{0, 7};
        int result = VirtualWidthAlgorithm::calculateWidth(seg, pts, w, 10);
        EXPECT_EQ(result, 7);
        EXPECT_NEAR(w.back(), c.lastWidth, 1e-4) << c.step;
        EXPECT_GT(seg.tailStartIdx, seg.headEndIdx);
        EXPECT_EQ(w[seg.headEndIdx], 10);
    }
}

TEST(WidthShaping, PointsWithLongPausesAreLeftOutOfTheTail) {
    auto pts = stroke(40, 5, 10);
    pts.back().dt = 500;  // not counted: the tail is judged from the others
    std::vector<float> w(pts.size());
    VirtualWidthAlgorithm::Segment seg{0, 0};
    VirtualWidthAlgorithm::calculateWidth(seg, pts, w, 10);
    EXPECT_NEAR(w.back(), 5, 1e-4);

    auto still = stroke(40, 5, 0);  // no time at all: the tail reaches back to the head
    std::vector<float> w2(still.size());
    seg = {0, 0};
    VirtualWidthAlgorithm::calculateWidth(seg, still, w2, 10);
    EXPECT_EQ(seg.tailStartIdx, seg.headEndIdx);
    EXPECT_NEAR(w2.back(), 2, 1e-4);  // judged by distance alone: longer than 2 w
}

TEST(WidthShaping, StoredWidthListsAreFittedToThePoints) {
    const float stored[] = {1, 2, 3};
    EXPECT_EQ(utils::completePointWidths(stored, 3, 5, 9), (std::vector<float>{1, 2, 3, 9, 9}));
    EXPECT_EQ(utils::completePointWidths(stored, 3, 2, 9), (std::vector<float>{1, 2}));
    EXPECT_EQ(utils::completePointWidths(nullptr, 0, 2, 4), (std::vector<float>{4, 4}));
}

TEST(WidthShaping, Helpers) {
    EXPECT_EQ(utils::clamp(5, 0, 1), 1);
    EXPECT_EQ(utils::clamp(-5, 0, 1), 0);
    EXPECT_FLOAT_EQ(utils::smoothstep(0, 1, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(utils::calcMinWidth(2, 10, 20, 0, 0), 10);  // at rest: cos 0
}
