/*
 * Checks how the render delay buffer chooses its delay and reports underruns, overruns and call
 * jitter, and how the delay metrics are gathered into reports. Much of this is visible only
 * through log lines, so the fixture captures them and the tests compare their text. Render blocks
 * enter through Insert and each capture step calls PrepareCaptureProcessing; the balance and order
 * of these two calls produce the events under test. The metrics test works on process-wide
 * histograms instead and clears them first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MetricsHistogram.h"
#include "RenderDelayBuffer.h"
#include "RenderDelayControllerMetrics.h"
#include "RtcLog.h"

namespace zuv::aec3 {
namespace {

// Collects log lines for the duration of one test. The sink holds a pointer to the fixture, so
// TearDown must remove it before the fixture is destroyed.
class RenderDelayBufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rtc::SetLogSink([this](rtc::LogSeverity, const std::string& line) { lines_.push_back(line); });
    }
    void TearDown() override { rtc::SetLogSink({}); }

    int CountLines(const std::string& prefix) const
    {
        int count = 0;
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test.
        for (const auto& line : lines_) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }
    std::string LastApplied() const
    {
        // The newest line wins, because creation, reset and alignment may each have logged a delay
        // before.
        for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
            if (it->rfind("Applying total delay of ", 0) == 0) return *it;
        }
        return {};
    }

    EchoCanceller3Config config_;
    Block block_{1, 1, 100.f};
    std::vector<std::string> lines_;
};

// A block lasts 4 ms, and two blocks are held back with a floor of one. So 40 ms is 10 blocks and
// gives 8, 12 ms gives 3 - 2 = 1, and 8 ms would give 0 but is raised to 1.
TEST_F(RenderDelayBufferTest, ExternalDelayAtResetKeepsTwoBlocksOfHeadroom)
{
    struct Case {
        int delay_ms;
        int total_blocks;
    };
    for (const Case c : {Case{0, 1}, Case{4, 1}, Case{8, 1}, Case{12, 1}, Case{40, 8}}) {
        auto buffer = RenderDelayBuffer::Create(config_, 16000, 1);
        buffer->SetAudioBufferDelay(c.delay_ms);
        buffer->Reset();
        EXPECT_EQ(LastApplied(), "Applying total delay of " + std::to_string(c.total_blocks) + " blocks.")
            << c.delay_ms;
    }
}

TEST_F(RenderDelayBufferTest, NegativeExternalDelayIsRefused)
{
    auto buffer = RenderDelayBuffer::Create(config_, 16000, 1);
    buffer->SetAudioBufferDelay(-3);
    EXPECT_FALSE(buffer->HasReceivedBufferDelay());
    EXPECT_EQ(CountLines("SetAudioBufferDelay: refusing a negative delay of -3 ms"), 1);
    // The refused value must leave no trace: 7 ms still counts, and is logged, as the first
    // report.
    buffer->SetAudioBufferDelay(7);
    EXPECT_TRUE(buffer->HasReceivedBufferDelay());
    EXPECT_EQ(CountLines("Receiving a first externally reported audio buffer delay of 7 ms."), 1);
}

TEST_F(RenderDelayBufferTest, ExternalAlignmentStaysInsideTheBuffer)
{
    struct Case {
        int delay_ms;
        int capture_calls_ahead;  // capture calls without render make the counters' difference negative
        bool expect_max;
    };
    // 100000 ms is 25000 blocks, far past the ring, and must end at the maximum. Zero delay with
    // 40 unmatched capture calls gives a negative result and must end at 0.
    for (const Case c : {Case{100000, 0, true}, Case{0, 40, false}}) {
        auto buffer = RenderDelayBuffer::Create(config_, 16000, 1);
        buffer->SetAudioBufferDelay(c.delay_ms);
        for (int i = 0; i < c.capture_calls_ahead; ++i) buffer->PrepareCaptureProcessing();
        // Clearing here makes sure the line found below comes from the alignment and not from an
        // earlier reset.
        lines_.clear();
        buffer->AlignFromExternalDelay();
        const int expected = c.expect_max ? static_cast<int>(buffer->MaxDelay()) : 0;
        EXPECT_EQ(LastApplied(), "Applying total delay of " + std::to_string(expected) + " blocks.")
            << c.delay_ms;
        // The view still reads a block of the ring.
        EXPECT_EQ(buffer->GetRenderBuffer()->GetBlock(0).NumBands(), 1u);
    }
}

TEST_F(RenderDelayBufferTest, UnderrunOverrunAndJitter)
{
    auto buffer = RenderDelayBuffer::Create(config_, 16000, 1);
    // The reset leaves one block of latency; the second capture without render underruns.
    EXPECT_EQ(buffer->PrepareCaptureProcessing(), RenderDelayBuffer::BufferingEvent::kNone);
    EXPECT_EQ(buffer->PrepareCaptureProcessing(), RenderDelayBuffer::BufferingEvent::kRenderUnderrun);

    // The return value tells whether the delay changed, so repeating the same request gives false.
    ASSERT_TRUE(buffer->AlignFromDelay(3));
    EXPECT_FALSE(buffer->AlignFromDelay(3));  // already there
    lines_.clear();
    buffer->Insert(block_);
    buffer->PrepareCaptureProcessing();
    buffer->Insert(block_);
    buffer->Insert(block_);  // two render blocks in a row
    // The third insertion overall is the second in a row, which gives block 3 and a run of 2. The
    // single insertion before it sets no new maximum.
    EXPECT_EQ(CountLines("New max number api jitter observed at render block 3:  2 blocks"), 1);
    buffer->Insert(block_);
    // A run of three is a new maximum again. The shorter prefix matches both messages, so the
    // total is 2.
    EXPECT_EQ(CountLines("New max number api jitter observed at render block"), 2);

    // Render without capture fills the ring: an overrun resets the buffer.
    auto full = RenderDelayBuffer::Create(config_, 16000, 1);
    RenderDelayBuffer::BufferingEvent last = RenderDelayBuffer::BufferingEvent::kNone;
    int inserted = 0;
    // The limit of 1000 ends the loop if no overrun ever comes, and the check on the last event
    // then fails.
    while (last == RenderDelayBuffer::BufferingEvent::kNone && inserted < 1000) {
        last = full->Insert(block_);
        ++inserted;
    }
    EXPECT_EQ(last, RenderDelayBuffer::BufferingEvent::kRenderOverrun);
    EXPECT_EQ(CountLines("Overrun event. Reset buffer delays."), 1);
}

TEST_F(RenderDelayBufferTest, CaptureJitterMessagesAreRateLimited)
{
    auto buffer = RenderDelayBuffer::Create(config_, 16000, 1);
    buffer->AlignFromDelay(2);
    buffer->Insert(block_);
    // Ever longer capture runs: each run sets a new maximum at its last call.
    int capture_calls = 0;
    // Runs of 2, 3, 4 and so on end at calls 2, 5, 9 and onwards. Past 1000 they end at 1034,
    // 1080, 1127, 1175 and 1224, none a multiple of 50, so a message for any of these would fail
    // the check below.
    for (int run = 2; capture_calls < 1200; ++run) {
        for (int i = 0; i < run; ++i) {
            buffer->PrepareCaptureProcessing();
            ++capture_calls;
        }
        buffer->Insert(block_);
    }
    for (const auto& line : lines_) {
        const std::string prefix = "New max number api jitter observed at capture block ";
        if (line.rfind(prefix, 0) != 0) continue;
        // The number follows the prefix directly, and stoi stops at the first character that is
        // not a digit.
        const int at = std::stoi(line.substr(prefix.size()));
        EXPECT_TRUE(at < 1000 || at % 50 == 0) << line;
    }
}

TEST(RenderDelayControllerMetricsTest, TenSecondReports)
{
    // Histograms outlive a single test, and the exact counts below need them empty.
    rtc::metrics::Reset();
    RenderDelayControllerMetrics metrics;
    for (int block = 1; block <= 2500; ++block) {
        metrics.Update(6400, 100, std::nullopt, ClockdriftDetector::Level::kNone);
        EXPECT_EQ(metrics.MetricsReported(), block == 2500) << block;
    }
    // 6400 samples are 100 blocks, stored as 102, and the histogram takes half of that, 51. The
    // buffer delay of 100 blocks lands in the same bucket.
    EXPECT_EQ(rtc::metrics::NumEvents("WebRTC.Audio.EchoCanceller.EchoPathDelay", 51), 1);
    EXPECT_EQ(rtc::metrics::NumEvents("WebRTC.Audio.EchoCanceller.BufferDelay", 51), 1);
    EXPECT_EQ(rtc::metrics::NumEvents("WebRTC.Audio.EchoCanceller.ReliableDelayEstimates", 3),
              1);  // 1250 of 2500
    EXPECT_EQ(rtc::metrics::NumEvents("WebRTC.Audio.EchoCanceller.DelayChanges", 1), 1);
    EXPECT_EQ(rtc::metrics::NumEvents("WebRTC.Audio.EchoCanceller.Clockdrift", 0), 1);

    // Ten seconds with no estimate: categories 0, and the stored delay is 0 again.
    for (int block = 0; block < 2500; ++block)
        metrics.Update(std::nullopt, 0, std::nullopt, ClockdriftDetector::Level::kVerified);
    EXPECT_EQ(rtc::metrics::NumEvents("WebRTC.Audio.EchoCanceller.ReliableDelayEstimates", 0), 1);
    // The count of 2 covers both reports: the first period changed the delay once from 0 to 102,
    // the second once back.
    EXPECT_EQ(rtc::metrics::NumEvents("WebRTC.Audio.EchoCanceller.DelayChanges", 1), 2);  // 102 -> 0 once
    EXPECT_EQ(rtc::metrics::NumEvents("WebRTC.Audio.EchoCanceller.Clockdrift", 2), 1);
    EXPECT_EQ(rtc::metrics::NumEvents("WebRTC.Audio.EchoCanceller.EchoPathDelay", 0), 1);
}

}  // namespace
}  // namespace zuv::aec3
