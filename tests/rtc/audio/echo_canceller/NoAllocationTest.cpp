/*
 * Replaces the global allocation operators with counting ones and checks that the echo canceller's
 * per-frame calls never reach them. The test first proves that the counter works, then builds a
 * canceller for each rate and channel count and feeds it six seconds of far end and echo. Counting
 * is switched on only around the calls under test, so set-up, signal generation and the test
 * framework's own allocations stay out of the total.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "EchoCanceller3.h"
#include "RtcLog.h"
#include "SyntheticEcho.h"

// Counts every allocation of this test binary while `g_counting` is set.
namespace {
// Both atomics are constant-initialised, so they are valid even when another static initialiser
// allocates before main.
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    // A request for zero bytes must still yield a non-null pointer, and malloc(0) may return null,
    // so at least one byte is asked for.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    // Forwarding counts an array allocation once, in the scalar operator.
    return operator new(size);
}
void operator delete(void* p) noexcept
{
    // Memory from the operators above comes from malloc, so each delete form has to hand it to
    // free.
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace zuv::aec3 {
namespace {

TEST(EchoCancellerAllocationTest, FramePathsAllocateNothingAfterConstruction)
{
    // The counter itself sees allocations.
    g_counting = true;
    // Without this probe a final count of 0 would also result if the replaced operators were not
    // in use.
    auto probe = std::make_unique<std::vector<float>>(10);
    g_counting = false;
    ASSERT_GT(g_allocations.exchange(0), 0);
    probe.reset();

    // Log lines are events, not per-frame work; keep them out of the count.
    rtc::SetMinLogSeverity(rtc::LogSeverity::Error);
    struct Case {
        int rate;
        size_t capture_channels;
    };
    for (const Case c : {Case{16000, 1}, Case{16000, 2}, Case{48000, 1}, Case{48000, 2}}) {
        EchoCanceller3 aec(EchoCanceller3Config(), c.rate, 1, c.capture_channels);
        audio::AudioBuffer render(c.rate, 1), capture(c.rate, c.capture_channels);
        const size_t frame = render.num_frames();
        // The length is six seconds at either rate: 96000 samples at 16 kHz and 288000 at 48 kHz.
        const auto far = test::SpeechLikeNoise(6 * 16000 * (c.rate / 16000), 5);
        const auto echo = test::Convolve(far, test::RoomResponse(40 * c.rate / 1000, 0.4f, 300, 6));
        long counted = 0;
        for (size_t f = 0; f < far.size() / frame; ++f) {
            std::copy_n(far.begin() + f * frame, frame, render.channel(0));
            for (size_t ch = 0; ch < c.capture_channels; ++ch)
                std::copy_n(echo.begin() + f * frame, frame, capture.channel(ch));
            render.SplitIntoFrequencyBands();
            // Every frame from the first on is counted.
            const bool count = true;
            g_allocations = 0;
            g_counting = count;
            aec.AnalyzeRender(render);
            aec.AnalyzeCapture(capture);
            capture.SplitIntoFrequencyBands();
            g_counting = false;
            // Reading and clearing in one step keeps the first window's count from being added
            // again with the second one.
            const long in_split = g_allocations.exchange(0);
            g_counting = count;
            aec.SetLowFrequencyMuteHold(true);
            aec.ProcessCapture(&capture, false);
            g_counting = false;
            counted += in_split + g_allocations.load();
            capture.MergeFrequencyBands();
        }
        EXPECT_EQ(counted, 0) << c.rate << " Hz, " << c.capture_channels << " capture channels";
    }
    // The severity is global to the process, so it is set back for the tests that follow.
    rtc::SetMinLogSeverity(rtc::LogSeverity::Info);
}

}  // namespace
}  // namespace zuv::aec3
