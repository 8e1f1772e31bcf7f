/*
 * Feeds named histograms with values in and out of range and reads back the counts, which pile up
 * under a name until Reset.
 */
#include <gtest/gtest.h>

#include "MetricsHistogram.h"

namespace zuv::rtc::metrics {
namespace {

TEST(MetricsHistogramTest, RecordsAndClampsIntoRange)
{
    Reset();
    // 60 is counted at the maximum 50, and the 0 below at the minimum 1.
    HistogramCountsLinear("Linear", 60, 1, 50, 50);
    HistogramCountsLinear("Linear", 0, 1, 50, 50);
    HistogramCountsLinear("Linear", 7, 1, 50, 50);
    HistogramEnumeration("Enum", 9, 5);
    HistogramEnumeration("Enum", -1, 5);
    EXPECT_EQ(Samples("Linear"), (std::map<int, int>{{1, 1}, {7, 1}, {50, 1}}));
    EXPECT_EQ(NumEvents("Enum", 4), 1);
    EXPECT_EQ(NumEvents("Enum", 0), 1);
    EXPECT_EQ(NumSamples("Never"), 0);
    Reset();
    EXPECT_EQ(NumSamples("Linear"), 0);
}

}  // namespace
}  // namespace zuv::rtc::metrics
