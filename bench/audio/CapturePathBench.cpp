// Capture path cost per 10 ms frame of one 48 kHz stream (the limit is 10 ms; the goal for
// canceller plus speaker detection is at most 2 % of one core, 0.2 ms): the processing module
// with and without its echo canceller, then speaker detection of the processed frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "RtcLog.h"
#include "rtc/audio/processing/AudioProcessingImpl.h"
#include "rtc/audio/speech_excite/SpeechExcitation.h"

namespace {

using zuv::media::AudioFrame;
using zuv::rtc::audio::AudioProcessingConfig;
using zuv::rtc::audio::AudioProcessingImpl;

// Two seconds of a voiced, syllable-paced synthetic talker over low noise.
std::vector<std::int16_t> Talker()
{
    std::vector<std::int16_t> x(96000);
    std::uint32_t seed = 1;
    for (size_t i = 0; i < x.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double t = double(i) / 48000;
        const double envelope = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * 4 * t);
        const double voice = 6000 * envelope *
                             (std::sin(2 * std::numbers::pi * 140 * t) + 0.5 * std::sin(2 * std::numbers::pi * 700 * t));
        x[i] = static_cast<std::int16_t>(voice + double(seed >> 22) - 512);
    }
    return x;
}

AudioFrame FrameAt(const std::vector<std::int16_t>& x, size_t f)
{
    AudioFrame frame = AudioFrame::silence(48000, 1, 480);
    const size_t at = (f % (x.size() / 480)) * 480;
    std::copy(x.begin() + at, x.begin() + at + 480, frame.samples.begin());
    return frame;
}

void BM_CapturePath48k(benchmark::State& state)
{
    zuv::rtc::SetMinLogSeverity(zuv::rtc::LogSeverity::Error);
    const bool echo = state.range(0) != 0;
    const bool speech = state.range(1) != 0;
    AudioProcessingConfig config;
    config.echo_canceller = echo;
    AudioProcessingImpl apm(config);
    auto detection = zuv::rtc::SpeechExcitation::Create({false, false});
    const auto talker = Talker();
    size_t f = 0;
    for (auto _ : state) {
        AudioFrame render = FrameAt(talker, f + 37);
        AudioFrame capture = FrameAt(talker, f);
        apm.ProcessReverseStream(render);
        apm.ProcessStream(capture);
        if (speech) detection->ProcessCaptureFrame(capture);
        benchmark::DoNotOptimize(capture.samples.data());
        ++f;
    }
}
BENCHMARK(BM_CapturePath48k)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"echo", "speech"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
