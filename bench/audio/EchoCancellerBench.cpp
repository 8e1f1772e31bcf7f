// Echo canceller cost per 10 ms frame of one 48 kHz stream (goal: at most 0.2 ms of one core),
// for each kernel family, and its echo removal after convergence on a synthetic room.

#include <benchmark/benchmark.h>

#include <cmath>

#include "EchoCanceller3.h"
#include "RtcLog.h"
#include "SyntheticEcho.h"

namespace {

using zuv::aec3::Aec3Optimization;
using zuv::aec3::EchoCanceller3;
using zuv::aec3::EchoCanceller3Config;

constexpr int kRate = 48000;
constexpr size_t kFrame = 480;

struct Signals {
    std::vector<float> render;
    std::vector<float> capture;
};

// 16 kHz speech-like far end through a room (80 ms, loudspeaker soft clipping, room noise),
// up-sampled by repetition to 48 kHz; band 0 is what the canceller works on.
const Signals& TestSignals()
{
    static const Signals signals = [] {
        const size_t n16 = 12 * 16000;
        auto far = zuv::aec3::test::SpeechLikeNoise(n16, 3);
        std::vector<float> played(far.size());
        for (size_t i = 0; i < far.size(); ++i) played[i] = 20000.f * std::tanh(far[i] / 20000.f);
        auto echo = zuv::aec3::test::Convolve(played, zuv::aec3::test::RoomResponse(80 * 16, 0.4f, 800, 4));
        zuv::aec3::test::AddNoise(&echo, 20.f, 5);
        Signals s;
        for (size_t i = 0; i < n16; ++i) {
            for (int k = 0; k < 3; ++k) {
                s.render.push_back(far[i]);
                s.capture.push_back(echo[i]);
            }
        }
        return s;
    }();
    return signals;
}

void BM_EchoCanceller48k(benchmark::State& state)
{
    zuv::rtc::SetMinLogSeverity(zuv::rtc::LogSeverity::Error);
    const auto optimization = static_cast<Aec3Optimization>(state.range(0));
    zuv::aec3::ForceOptimization(optimization);
    if (zuv::aec3::DetectOptimization() != optimization) {
        state.SkipWithError("kernel family not supported on this processor");
        zuv::aec3::ForceOptimization(std::nullopt);
        return;
    }
    const Signals& s = TestSignals();
    EchoCanceller3 aec(EchoCanceller3Config(), kRate, 1, 1);
    zuv::audio::AudioBuffer render(kRate, 1), capture(kRate, 1);
    const size_t frames = s.capture.size() / kFrame;
    size_t f = 0;
    double in_energy = 0, out_energy = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::copy_n(s.render.begin() + f * kFrame, kFrame, render.channel(0));
        std::copy_n(s.capture.begin() + f * kFrame, kFrame, capture.channel(0));
        render.SplitIntoFrequencyBands();
        capture.SplitIntoFrequencyBands();
        const bool measure = f > frames / 2;
        if (measure) {
            for (size_t i = 0; i < 160; ++i)
                in_energy += double(capture.split_band(0, 0)[i]) * capture.split_band(0, 0)[i];
        }
        state.ResumeTiming();
        aec.AnalyzeRender(render);
        aec.AnalyzeCapture(capture);
        aec.SetLowFrequencyMuteHold(true);
        aec.ProcessCapture(&capture, false);
        benchmark::DoNotOptimize(capture.split_band(0, 0)[0]);
        state.PauseTiming();
        if (measure) {
            for (size_t i = 0; i < 160; ++i)
                out_energy += double(capture.split_band(0, 0)[i]) * capture.split_band(0, 0)[i];
        }
        f = (f + 1) % frames;
        if (f == 0) {
            state.counters["erle_db"] = 10 * std::log10((in_energy + 1) / (out_energy + 1));
            in_energy = out_energy = 0;
        }
        state.ResumeTiming();
    }
    state.counters["frames_per_second_of_cpu"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    zuv::aec3::ForceOptimization(std::nullopt);
}

BENCHMARK(BM_EchoCanceller48k)
    ->Arg(static_cast<int>(Aec3Optimization::kNone))
    ->Arg(static_cast<int>(Aec3Optimization::kSse2))
    ->Arg(static_cast<int>(Aec3Optimization::kAvx2))
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
