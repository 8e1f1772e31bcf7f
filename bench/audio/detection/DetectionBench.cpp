// CPU per 10 ms capture frame at 48 kHz of the detection half of the capture path: speaker
// detection (local frame, a mix of three remote streams) and howling detection. The limit is
// the frame itself (10 ms); the goal for canceller plus detection is 2 % of one core (200 us).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "rtc/audio/common_config/CommonConfig.h"
#include "rtc/audio/howling/HowlingDetector.h"
#include "rtc/audio/speech_excite/SpeechExcitation.h"

namespace {

zuv::media::AudioFrame tone(double hz, int amplitude, int n)
{
    auto f = zuv::media::AudioFrame::silence(48000, 1, 480);
    for (int i = 0; i < 480; ++i)
        f.samples[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(amplitude * std::sin(2 * M_PI * hz * (n * 480 + i) / 48000.0));
    return f;
}

void BM_DetectionPerFrame(benchmark::State& state)
{
    zuv::rtc::CommonConfig::GetInstance()->SetHowlingDetector(true);
    auto speech = zuv::rtc::SpeechExcitation::Create({false, false});
    speech->set_localMicrophone_Mute(false);
    zuv::rtc::audio::HowlingDetector howling(1, 48000, 1, 1);
    std::vector<zuv::media::AudioFrame> local, remote;
    for (int n = 0; n < 100; ++n) {
        local.push_back(tone(300 + n, 8000, n));
        remote.push_back(tone(500 + n, 6000, n));
    }
    float band[160];
    const std::vector<std::uint32_t> ssrcs = {11, 22, 33};
    std::size_t n = 0;
    for (auto _ : state) {
        const auto& f = local[n % local.size()];
        for (std::size_t i = 0; i < 160; ++i) band[i] = f.samples[i * 3];
        benchmark::DoNotOptimize(howling.ProcessBand(band, true));
        speech->ProcessCaptureFrame(f);
        const auto& r = remote[n % remote.size()];
        benchmark::DoNotOptimize(speech->ProcessRenderFrames(ssrcs, {r, r, r}));
        ++n;
    }
    state.counters["us_per_frame"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
        benchmark::Counter::OneK::kIs1000);
}
BENCHMARK(BM_DetectionPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
