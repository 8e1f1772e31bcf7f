#include <gtest/gtest.h>

#include <cmath>

#include "ErlEstimator.h"
#include "ErleEstimator.h"
#include "FilterAnalyzer.h"

namespace zuv::aec3 {
namespace {

Spectrum65 Flat(float v)
{
    Spectrum65 s;
    s.fill(v);
    return s;
}

TEST(ErlEstimatorTest, FollowsLowerLossesHoldsThenDoubles)
{
    ErlEstimator erl(0);
    const std::vector<bool> converged = {true};
    Spectrum65 X2 = Flat(1e9f);
    X2[10] = 1e7f;  // below the render threshold: that bin is left alone
    const std::array<Spectrum65, 1> render = {X2};
    const std::array<Spectrum65, 1> capture = {Flat(1e8f)};  // loss 0.1
    for (int i = 0; i < 200; ++i) erl.Update(converged, render, capture);
    EXPECT_NEAR(erl.Erl()[5], 0.1f, 1e-3f);
    EXPECT_NEAR(erl.ErlTimeDomain(), 0.1f, 1e-2f);
    EXPECT_FLOAT_EQ(erl.Erl()[0], erl.Erl()[1]);
    EXPECT_EQ(erl.Erl()[10], 1000.f);  // doubled back up to the maximum every block, never lowered
    // No converged filter: nothing moves.
    erl.Update({false}, render, std::array<Spectrum65, 1>{Flat(1e12f)});
    EXPECT_NEAR(erl.Erl()[5], 0.1f, 1e-3f);
    // A louder echo no longer lowers it: once the 1000-block hold since the last lowering has run
    // out, it doubles per block up to 1000.
    const std::array<Spectrum65, 1> loud = {Flat(1e10f)};
    const float held = erl.Erl()[5];
    int blocks = 0;
    while (erl.Erl()[5] == held && blocks < 2000) {
        erl.Update(converged, render, loud);
        ++blocks;
    }
    EXPECT_GT(blocks, 800);  // the last lowering was within the first 200 blocks
    EXPECT_LE(blocks, 1000);
    EXPECT_FLOAT_EQ(erl.Erl()[5], 2 * held);
    erl.Update(converged, render, loud);
    EXPECT_FLOAT_EQ(erl.Erl()[5], 4 * held);
    // Doubling overshoots the new loss of 10, which then pulls it back down.
    for (int i = 0; i < 100; ++i) erl.Update(converged, render, loud);
    EXPECT_NEAR(erl.Erl()[5], 10.f, 0.1f);
}

TEST(ErleInstantaneousTest, SixthPointGivesAValueOnlyWithErrorEnergy)
{
    EchoCanceller3Config::Erle config;
    FullBandErleEstimator::ErleInstantaneous erle(config);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(erle.Update(100.f, 1.f)) << i;
    EXPECT_TRUE(erle.Update(100.f, 1.f));
    EXPECT_NEAR(*erle.GetInstErleLog2(), std::log2(100.f), 0.06f);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(erle.Update(100.f, 0.f)) << i;
}

TEST(FullBandErleEstimatorTest, OnlyConvergedChannelsMove)
{
    EchoCanceller3Config config;
    FullBandErleEstimator estimator(config.erle, 2);
    const Spectrum65 X2 = Flat(1e9f);
    const std::array<Spectrum65, 2> Y2 = {Flat(1e8f), Flat(1e8f)};
    const std::array<Spectrum65, 2> E2 = {Flat(1e6f), Flat(1e6f)};
    const float min_log2 = estimator.FullbandErleLog2();
    for (int i = 0; i < 600; ++i) estimator.Update(X2, Y2, E2, {true, false});
    // The full-band figure is the smaller over channels: channel 1 stays at the minimum.
    EXPECT_FLOAT_EQ(estimator.FullbandErleLog2(), min_log2);
    FullBandErleEstimator single(config.erle, 1);
    for (int i = 0; i < 600; ++i) single.Update(X2, {Y2.data(), 1}, {E2.data(), 1}, {true});
    EXPECT_NEAR(single.FullbandErleLog2(), std::log2(100.f), 0.5f);  // 20 dB
}

TEST(BinErleEstimatorTest, UpdatesEverySixthBlockWithinItsBounds)
{
    EchoCanceller3Config config;
    config.erle.max_l = 8.f;
    config.erle.max_h = 2.f;
    BinErleEstimator estimator(config, 1);
    const std::array<Spectrum65, 1> Y2 = {Flat(1e8f)};
    const std::array<Spectrum65, 1> E2 = {Flat(1e4f)};  // 40 dB of enhancement
    Spectrum65 X2 = Flat(1e9f);
    for (int i = 0; i < 5; ++i) estimator.Update(X2, Y2, E2, {true});
    EXPECT_EQ(estimator.Erle(false)[0][5], config.erle.min) << "nothing before the sixth block";
    estimator.Update(X2, Y2, E2, {true});
    EXPECT_GT(estimator.Erle(false)[0][5], config.erle.min);
    for (int i = 0; i < 6000; ++i) estimator.Update(X2, Y2, E2, {true});
    EXPECT_FLOAT_EQ(estimator.Erle(false)[0][5], 8.f);   // below 4 kHz
    EXPECT_FLOAT_EQ(estimator.Erle(false)[0][40], 2.f);  // from 4 kHz
    EXPECT_GT(estimator.UnboundedErle()[0][5], 1000.f);  // unbounded towards 100,000
    EXPECT_LE(estimator.UnboundedErle()[0][5], 100000.f);
    EXPECT_FLOAT_EQ(estimator.Erle(false)[0][0], estimator.Erle(false)[0][1]);

    // Low render in any of the six blocks: a lower ERLE is not taken.
    const std::array<Spectrum65, 1> worse = {Flat(2.5e7f)};  // an ERLE of 4
    X2[5] = 1e6f;
    for (int i = 0; i < 60; ++i) estimator.Update(X2, Y2, worse, {true});
    EXPECT_FLOAT_EQ(estimator.Erle(false)[0][5], 8.f);
    EXPECT_LT(estimator.Erle(false)[0][6], 8.f);

    // A channel whose filter is not converged never changes.
    BinErleEstimator idle(config, 1);
    for (int i = 0; i < 60; ++i) idle.Update(Flat(1e9f), Y2, E2, {false});
    EXPECT_EQ(idle.Erle(false)[0][5], config.erle.min);
}

TEST(BinErleEstimatorTest, OnsetCompensatedErleFallsThreePercentAfterTheHold)
{
    EchoCanceller3Config config;
    BinErleEstimator estimator(config, 1);
    const std::array<Spectrum65, 1> Y2 = {Flat(1e8f)};
    const std::array<Spectrum65, 1> E2 = {Flat(1e4f)};
    for (int i = 0; i < 600; ++i) estimator.Update(Flat(1e9f), Y2, E2, {true});
    const float start = estimator.Erle(true)[0][5];
    ASSERT_GT(start, 2.f);
    // The render pauses (filter no longer converged): 100 blocks of hold, then 3 % per block.
    std::vector<float> values;
    for (int i = 0; i < 103; ++i) {
        estimator.Update(Flat(0.f), Y2, E2, {false});
        values.push_back(estimator.Erle(true)[0][5]);
    }
    // The last accepted update set the hold to 250; 100 blocks later it reaches 150.
    size_t first_fall = 0;
    while (first_fall < values.size() && values[first_fall] == start) ++first_fall;
    ASSERT_LT(first_fall + 1, values.size());
    EXPECT_NEAR(values[first_fall] / start, 0.97f, 1e-4f);
    EXPECT_NEAR(values[first_fall + 1] / values[first_fall], 0.97f, 1e-4f);
    EXPECT_EQ(estimator.Erle(false)[0][5], start) << "the plain ERLE is not onset compensated";
}

TEST(SectionErleEstimatorTest, SectionBoundaries)
{
    struct Case {
        size_t blocks, headroom, sections;
        std::vector<size_t> boundaries;
    };
    for (const Case& c :
         {Case{16, 0, 1, {0, 16}}, Case{16, 2, 1, {0, 16}}, Case{40, 1, 4, {1, 3, 7, 15, 40}},
          Case{12, 2, 3, {2, 4, 8, 12}}, Case{13, 0, 3, {0, 2, 6, 13}}, Case{16, 1, 4, {1, 3, 7, 11, 16}}}) {
        EXPECT_EQ(SectionErleEstimator::SectionBoundaries(c.blocks, c.headroom, c.sections), c.boundaries)
            << c.blocks << " blocks, " << c.headroom << " headroom, " << c.sections << " sections";
    }
}

// Two sections (blocks 0-1 and 2-15). The echo first comes from the late section, then moves to
// the early one, whose own estimate starts over from the minimum: the correction pulls the
// converged channel's ERLE below the average until that estimate catches up; the channel whose
// filter has not converged keeps the average, and the high subbands keep their cap.
TEST(SectionErleEstimatorTest, CorrectsByTheSectionHoldingTheEcho)
{
    EchoCanceller3Config config;
    config.erle.num_sections = 2;
    SectionErleEstimator estimator(config, 2);
    BlockBuffer blocks(30, 1, 1);
    SpectrumBuffer spectra(30, 1);
    FftBuffer ffts(30, 1);
    for (auto& slot : spectra.buffer) slot[0].fill(1e8f);
    const RenderBuffer render(&blocks, &spectra, &ffts);
    const std::vector<bool> converged = {true, false};
    const Spectrum65 X2 = Flat(1e8f);
    const std::array<Spectrum65, 2> Y2 = {Flat(3e6f), Flat(3e6f)}, E2 = {Flat(1e6f), Flat(1e6f)};
    const std::array<Spectrum65, 2> average = {Flat(8.f), Flat(8.f)};
    std::array<std::vector<Spectrum65>, 2> H2;
    const auto echo_in_block = [&](size_t block) {
        for (auto& h : H2) {
            h.assign(16, Flat(0.f));
            h[block] = Flat(1.f);
        }
    };
    const auto update = [&] { estimator.Update(render, H2, X2, Y2, E2, average, average, converged); };

    echo_in_block(6);
    for (int b = 0; b < 100; ++b) update();
    EXPECT_FLOAT_EQ(estimator.Erle(false)[0][10], 8.f);
    echo_in_block(0);
    update();
    EXPECT_LT(estimator.Erle(false)[0][10], 7.7f);
    EXPECT_FLOAT_EQ(estimator.Erle(false)[1][10], 8.f);
    EXPECT_FLOAT_EQ(estimator.Erle(false)[0][50], config.erle.max_h);
    EXPECT_FLOAT_EQ(estimator.Erle(false)[0][64], config.erle.min);
    for (int b = 0; b < 300; ++b) update();
    EXPECT_NEAR(estimator.Erle(false)[0][10], 8.f, 0.1f);
}

TEST(FilterAnalyzerTest, FindsThePeakAndTrustsItAfterOneAndAHalfSeconds)
{
    EchoCanceller3Config config;
    config.filter.refined.length_blocks = 12;
    FilterAnalyzer analyzer(config, 1);
    std::vector<std::vector<float>> filters(1, std::vector<float>(12 * 64, 0.f));
    filters[0][300] = 0.5f;  // direct path in block 4
    filters[0][301] = -0.2f;
    BlockBuffer blocks(20, 1, 1);
    for (auto& block : blocks.buffer) block.Fill(1000.f);
    SpectrumBuffer spectra(20, 1);
    FftBuffer ffts(20, 1);
    RenderBuffer render(&blocks, &spectra, &ffts);
    bool consistent = false;
    float gain = 0.f;
    int first_consistent = -1;
    for (int b = 0; b < 12 * 60; ++b) {
        analyzer.Update(filters, render, &consistent, &gain);
        if (consistent && first_consistent < 0) first_consistent = b;
    }
    EXPECT_EQ(analyzer.MinFilterDelayBlocks(), 4);
    EXPECT_EQ(analyzer.FilterLengthBlocks(), 12);
    // Significance is judged at the end of each 12-block pass; then 376 active blocks are needed.
    EXPECT_GE(first_consistent, 375);
    EXPECT_LE(first_consistent, 375 + 24);
    EXPECT_GT(gain, 0.f);

    // A silent render never makes the estimate consistent.
    FilterAnalyzer quiet(config, 1);
    for (auto& block : blocks.buffer) block.Fill(0.f);
    bool any = false;
    for (int b = 0; b < 12 * 60; ++b) {
        quiet.Update(filters, render, &consistent, &gain);
        any = any || consistent;
    }
    EXPECT_FALSE(any);
}

}  // namespace
}  // namespace zuv::aec3
