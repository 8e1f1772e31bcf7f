/*
 * Drives the echo canceller with synthetic signals, first as whole calls and then frame by frame.
 * The call tests build a far end and a microphone signal, pass both through RunCall, and compare
 * signal energies over windows in which the output is read later than the input to make up for the
 * canceller's lag. The frame tests own an EchoCanceller3 and feed it 160 samples per band,
 * queueing render with AnalyzeRender before ProcessCapture takes it off and rewrites the capture
 * frame in place. What happens inside is observed through output samples, the queue size,
 * histograms and log lines. The log sink and the histograms are shared by the whole process, so
 * tests that use them clear them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EchoCall.h"
#include "EchoCanceller3.h"
#include "FieldTrial.h"
#include "MetricsHistogram.h"
#include "RtcLog.h"
#include "SyntheticEcho.h"

namespace zuv::aec3 {
namespace {

using test::CallResult;
using test::Db;
using test::Energy;
using test::kSecond;
using test::RunCall;

// The framer holds one block and the suppressor's overlap-add one more.
constexpr size_t kProcessedLag = 128;

TEST(EchoCancellerTest, RemovesEchoAfterConvergence)
{
    const size_t n = 10 * kSecond;
    // The room's direct path is given in samples: 100 * 16 is 1600 samples, or 100 ms at 16 kHz.
    const auto render = test::SpeechLikeNoise(n, 31);
    auto capture = test::Convolve(render, test::RoomResponse(100 * 16, 0.5f, 600, 32));
    test::AddNoise(&capture, 10.f, 33);
    const auto result = RunCall(render, capture);
    // Single talk: the far end's echo is at least 20 dB down after 5 s.
    const double erle = Db(Energy(capture, 6 * kSecond, 10 * kSecond) /
                           Energy(result.output, 6 * kSecond + 64, 10 * kSecond + 64));
    // 20 dB means the output holds less than a hundredth of the capture's energy.
    EXPECT_GT(erle, 20.0);
    // The delay the canceller reports sits at the direct path, minus the alignment headroom.
    EXPECT_EQ(result.metrics.delay_ms % 4, 0);
    // A block of 64 samples lasts 4 ms at 16 kHz, hence the multiple of four; 88 to 112 ms passes,
    // three blocks either side of the true delay.
    EXPECT_NEAR(result.metrics.delay_ms, 100, 12);
    // The ratio above covers only the stretch from 6 s on, so a NaN during convergence has to be
    // looked for sample by sample.
    for (const float v : result.output) ASSERT_TRUE(std::isfinite(v));
    // The output never carries more energy than the input, second by second.
    for (size_t s = 1; s < 10; ++s) {
        // The 5 % allowance is about 0.2 dB. Second 0 is left out of the comparison.
        EXPECT_LE(Energy(result.output, s * kSecond + 64, (s + 1) * kSecond + 64),
                  1.05 * Energy(capture, s * kSecond, (s + 1) * kSecond))
            << s;
    }
}

TEST(EchoCancellerTest, ReconvergesAfterAnEchoPathDelayJump)
{
    const size_t n = 14 * kSecond;
    const auto render = test::SpeechLikeNoise(n, 51);
    const auto first = test::Convolve(render, test::RoomResponse(60 * 16, 0.5f, 500, 52));
    const auto second = test::Convolve(render, test::RoomResponse(160 * 16, 0.5f, 500, 53));
    std::vector<float> capture(n);
    // Both echoes are computed from the whole render and then spliced, so after the jump the
    // second path already carries its full reverberation. The direct path moves by 100 ms, which
    // is 25 blocks.
    for (size_t i = 0; i < n; ++i) capture[i] = i < 7 * kSecond ? first[i] : second[i];
    test::AddNoise(&capture, 10.f, 54);
    const auto result = RunCall(render, capture);
    EXPECT_GT(Db(Energy(capture, 5 * kSecond, 7 * kSecond) /
                 Energy(result.output, 5 * kSecond + 64, 7 * kSecond + 64)),
              20.0);
    // Within 2 s of the jump the echo is cancelled again.
    EXPECT_GT(Db(Energy(capture, 9 * kSecond, 14 * kSecond) /
                 Energy(result.output, 9 * kSecond + 64, 14 * kSecond + 64)),
              20.0);
    // The accepted range, 148 to 172 ms, excludes the old 60 ms path, so the delay estimate itself
    // must have moved, not just the filter.
    EXPECT_NEAR(result.metrics.delay_ms, 160, 12);
}

TEST(EchoCancellerTest, WithoutEchoPathTheNearEndPasses)
{
    // Without any echo the filters never converge; once the canceller has judged the path
    // transparent (6 s of strong render), the near end passes.
    const size_t n = 10 * kSecond;
    const auto render = test::SpeechLikeNoise(n, 61);
    // A different seed makes the near end unrelated to the render, so there is nothing in it that
    // the canceller could rightly remove.
    const auto near_end = test::SpeechLikeNoise(n, 62, 3000.f);
    const auto result = RunCall(render, near_end);
    // Both windows hold 2 s less 128 samples; the output window starts 128 samples later, so the
    // same speech is compared on both sides.
    const double level = Db(Energy(result.output, 8 * kSecond + kProcessedLag, n) /
                            Energy(near_end, 8 * kSecond, n - kProcessedLag));
    RecordProperty("no_echo_level_db", std::to_string(level));
    // Within 1 dB means an energy ratio between about 0.79 and 1.26, so both suppression and
    // amplification fail.
    EXPECT_NEAR(level, 0.0, 1.0);
}

TEST(EchoCancellerTest, HostileInputsStayFiniteAndRecover)
{
    const size_t n = 6 * kSecond;
    std::vector<float> square(n), dc(n, 32767.f), silence(n, 0.f);
    // The sign flips every 40 samples, which gives a full-scale square wave of 200 Hz at 16 kHz.
    for (size_t i = 0; i < n; ++i) square[i] = (i / 40) % 2 ? 32767.f : -32768.f;
    const auto speech = test::SpeechLikeNoise(n, 71);
    struct Case {
        const char* name;
        const std::vector<float>* render;
        const std::vector<float>* capture;
    };
    for (const Case c : {Case{"silence", &silence, &silence}, Case{"square", &square, &square},
                         Case{"dc", &dc, &dc}, Case{"clipped mic, speech render", &speech, &square},
                         Case{"speech render, silent mic", &speech, &silence}}) {
        // The hostile stretch, then ordinary echo: the state recovers.
        std::vector<float> render = *c.render, capture = *c.capture;
        // The echo is made from the speech alone, so the second half of each call is the same
        // ordinary echo whatever came before it.
        const auto echo = test::Convolve(speech, test::RoomResponse(50 * 16, 0.5f, 300, 72));
        render.insert(render.end(), speech.begin(), speech.end());
        capture.insert(capture.end(), echo.begin(), echo.end());
        const auto result = RunCall(render, capture);
        for (const float v : result.output) ASSERT_TRUE(std::isfinite(v)) << c.name;
        // Checked apart from the samples, because the output can be finite while a loss estimate
        // is not.
        EXPECT_TRUE(std::isfinite(result.metrics.echo_return_loss) &&
                    std::isfinite(result.metrics.echo_return_loss_enhancement))
            << c.name;
        // Only the last 2 s of the ordinary 6 s count, which leaves 4 s to recover. The bar is 10
        // dB here, a tenth of the energy, rather than the 20 dB of a clean start.
        EXPECT_GT(Db(Energy(capture, n + 4 * kSecond, 2 * n) /
                     Energy(result.output, n + 4 * kSecond + 64, 2 * n + 64)),
                  10.0)
            << c.name;
    }
}

// Frame-level rules: bands, framing, lag, queue, saturation, fixed delay, jitter histograms.
TEST(EchoCancellerFrameTest, FirstBlockIsZeroAndEveryBandLagsBy64)
{
    // 16 kHz gives one band and 48 kHz three. Frames of 160 samples do not divide into blocks of
    // 64: after three frames the leftover has been 32, 0 and 32 samples, so both framing states
    // are met.
    for (const int rate : {16000, 48000}) {
        EchoCanceller3 aec(EchoCanceller3Config(), rate, 1, 1);
        audio::AudioBuffer frame(rate, 1);
        std::vector<std::vector<float>> input(frame.num_bands()), output(frame.num_bands());
        for (int f = 0; f < 3; ++f) {
            for (size_t b = 0; b < frame.num_bands(); ++b) {
                for (size_t i = 0; i < 160; ++i)
                    frame.split_band(0, b)[i] = float(1 + b * 1000 + f * 160 + i);
                // The input has to be saved before ProcessCapture, which overwrites the frame. The
                // ramp starts at 1 and is offset by 1000 per band, so a swapped band, a wrong lag
                // or a stray zero shows up as a wrong value.
                input[b].insert(input[b].end(), frame.split_band(0, b), frame.split_band(0, b) + 160);
            }
            aec.ProcessCapture(&frame, false);  // no render yet: blocks pass unchanged
            for (size_t b = 0; b < frame.num_bands(); ++b)
                output[b].insert(output[b].end(), frame.split_band(0, b), frame.split_band(0, b) + 160);
        }
        for (size_t b = 0; b < frame.num_bands(); ++b) {
            for (size_t i = 0; i < 64; ++i) ASSERT_EQ(output[b][i], 0.f) << rate << " band " << b;
            for (size_t i = 64; i < 480; ++i)
                ASSERT_EQ(output[b][i], input[b][i - 64]) << rate << " band " << b;
        }
    }
}

TEST(EchoCancellerFrameTest, RenderQueueKeepsTheFirstHundredFrames)
{
    EchoCanceller3 aec(EchoCanceller3Config(), 16000, 1, 1);
    audio::AudioBuffer frame(16000, 1);
    // No capture call runs in between, so nothing drains the queue and the last 30 calls must not
    // make it grow.
    for (int i = 0; i < 130; ++i) aec.AnalyzeRender(frame);
    EXPECT_EQ(aec.RenderQueueSizeForTest(), 100u);
    aec.ProcessCapture(&frame, false);
    EXPECT_EQ(aec.RenderQueueSizeForTest(), 0u);
    // A render frame of another band count is ignored.
    audio::AudioBuffer wide(48000, 1);
    // The canceller was built for one band, while a 48 kHz frame has three.
    aec.AnalyzeRender(wide);
    EXPECT_EQ(aec.RenderQueueSizeForTest(), 0u);
}

TEST(EchoCancellerFrameTest, UpperBandsAreSilentWhileCancelling)
{
    EchoCanceller3 aec(EchoCanceller3Config(), 48000, 1, 1);
    audio::AudioBuffer render(48000, 1), capture(48000, 1);
    for (int f = 0; f < 50; ++f) {
        for (size_t b = 0; b < 3; ++b) {
            for (size_t i = 0; i < 160; ++i) {
                // Counting the phase over f * 160 + i keeps both tones continuous across frames;
                // their differing frequencies keep the capture from being a plain copy of the
                // render.
                render.split_band(0, b)[i] = 1000.f * std::sin(0.1f * (f * 160 + i));
                capture.split_band(0, b)[i] = 800.f * std::sin(0.13f * (f * 160 + i));
            }
        }
        aec.AnalyzeRender(render);
        aec.ProcessCapture(&capture, false);
    }
    // The buffer holds only the last of the 50 frames here. The upper bands must be exactly zero,
    // not merely attenuated.
    for (size_t b = 1; b < 3; ++b) {
        for (size_t i = 0; i < 160; ++i) ASSERT_EQ(capture.split_band(0, b)[i], 0.f) << "band " << b;
    }
}

TEST(EchoCancellerFrameTest, SaturationThreshold)
{
    struct Case {
        float sample;
        bool saturated;
    };
    // Observed through the echo remover's route reset: a saturated block logs the reset message.
    for (const Case c : {Case{32700.f, true}, Case{-32700.f, true}, Case{32699.9f, false}}) {
        std::vector<std::string> lines;
        rtc::SetLogSink([&](rtc::LogSeverity, const std::string& line) { lines.push_back(line); });
        EchoCanceller3 aec(EchoCanceller3Config(), 16000, 1, 1);
        audio::AudioBuffer render(16000, 1), capture(16000, 1);
        for (size_t i = 0; i < 160; ++i) render.channel(0)[i] = 100.f * float(i % 7);
        for (int f = 0; f < 3; ++f) {
            // Written again for every frame because ProcessCapture replaces the samples, and
            // before AnalyzeCapture so that the peak is there when the capture is examined.
            capture.channel(0)[10] = c.sample;
            aec.AnalyzeRender(render);
            aec.AnalyzeCapture(capture);
            aec.ProcessCapture(&capture, false);
        }
        // The sink refers to the local lines vector, so it must be removed before that vector goes
        // out of scope at the end of each case.
        rtc::SetLogSink({});
        const bool logged =
            std::count(lines.begin(), lines.end(), "SaturatedCapture, mic device set to speak mode.") > 0;
        EXPECT_EQ(logged, c.saturated) << c.sample;
    }
}

TEST(EchoCancellerFrameTest, FixedCaptureDelay)
{
    EchoCanceller3Config config;
    config.delay.fixed_capture_delay_samples = 10;
    EchoCanceller3 aec(config, 16000, 1, 1);
    audio::AudioBuffer frame(16000, 1);
    std::vector<float> output;
    for (int f = 0; f < 3; ++f) {
        for (size_t i = 0; i < 160; ++i) frame.channel(0)[i] = float(1 + f * 160 + i);
        aec.ProcessCapture(&frame, false);
        output.insert(output.end(), frame.channel(0), frame.channel(0) + 160);
    }
    // The 10 configured samples add to the 64 of framing: 74 zeros, then output[74] is 1 and
    // output[479] is 406.
    for (size_t i = 0; i < 74; ++i) ASSERT_EQ(output[i], 0.f) << i;
    for (size_t i = 74; i < 480; ++i) ASSERT_EQ(output[i], float(1 + i - 74)) << i;
}

TEST(EchoCancellerFrameTest, JitterHistogramsAtTheThousandthCapture)
{
    // The loop below stops at the first recorded sample, so samples left by an earlier test would
    // end it at once.
    rtc::metrics::Reset();
    EchoCanceller3 aec(EchoCanceller3Config(), 16000, 1, 1);
    audio::AudioBuffer frame(16000, 1);
    // A capture call counts its own call before the render frames it takes off the queue, so the
    // first render-then-capture sequence completes at the second frame.
    aec.AnalyzeRender(frame);
    aec.ProcessCapture(&frame, false);
    int captures_after_pattern = 0;
    // The limit of 2000 turns a histogram that is never written into a failure instead of an
    // endless loop.
    while (rtc::metrics::NumSamples("WebRTC.Audio.EchoCanceller.MaxRenderJitter") == 0 &&
           captures_after_pattern < 2000) {
        aec.AnalyzeRender(frame);
        aec.ProcessCapture(&frame, false);
        ++captures_after_pattern;
    }
    EXPECT_EQ(captures_after_pattern, 1000);
    // Render and capture strictly alternate, so the longest render run and the shortest capture
    // run are both 1.
    EXPECT_EQ(rtc::metrics::NumEvents("WebRTC.Audio.EchoCanceller.MaxRenderJitter", 1), 1);
    EXPECT_EQ(rtc::metrics::NumEvents("WebRTC.Audio.EchoCanceller.MinCaptureJitter", 1), 1);
}

TEST(EchoCancellerFrameTest, CaptureStoppedRestartsAlignment)
{
    std::vector<std::string> lines;
    rtc::SetLogSink([&](rtc::LogSeverity, const std::string& line) { lines.push_back(line); });
    EchoCanceller3 aec(EchoCanceller3Config(), 16000, 1, 1);
    audio::AudioBuffer frame(16000, 1);
    for (int i = 0; i < 10; ++i) {
        aec.AnalyzeRender(frame);
        aec.ProcessCapture(&frame, false);
    }
    // States 2 and 3 must not restart anything; only state 1 does. The log is read after a
    // ProcessCapture in both cases, so the counts cover the setter and the capture call alike.
    aec.SetCaptureAudioState(2);
    aec.SetCaptureAudioState(3);
    aec.ProcessCapture(&frame, false);
    const auto count = [&](const std::string& prefix) {
        // rfind with position 0 can match only at the start of the line, which makes this a prefix
        // test.
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(count("HandleCaptureStopped"), 0);
    aec.SetCaptureAudioState(1);
    aec.ProcessCapture(&frame, false);
    EXPECT_EQ(count("HandleCaptureStopped"), 1);

    // Stopped again while playout goes on: the queue fills with render no capture hears, and
    // the restart drops it; had that second reached the reset buffer, it would overrun it.
    aec.SetCaptureAudioState(1);
    for (int i = 0; i < 150; ++i) aec.AnalyzeRender(frame);
    ASSERT_EQ(aec.RenderQueueSizeForTest(), 100u);
    // Drops the lines logged so far, so the overrun count below covers only the restart.
    lines.clear();
    aec.AnalyzeRender(frame);
    aec.ProcessCapture(&frame, false);
    EXPECT_EQ(aec.RenderQueueSizeForTest(), 0u);
    EXPECT_EQ(count("Overrun event"), 0);
    // Fresh render is taken as before.
    for (int i = 0; i < 5; ++i) {
        aec.AnalyzeRender(frame);
        aec.ProcessCapture(&frame, false);
    }
    rtc::SetLogSink({});
    EXPECT_EQ(aec.RenderQueueSizeForTest(), 0u);
}


}  // namespace
}  // namespace zuv::aec3
