// Echo canceller cost per 10 ms frame of one 48 kHz stream for each kernel family (goal: at most
// 0.2 ms of one core for SSE2 and AVX2, the families an x86-64 processor is given; the plain one is
// the reference), and its echo removal on a recorded far-end/near-end pair: ERLE from 5 s
// to 10 s (far-end single talk) and the convergence time, when 0.5 s windows first reach 20 dB.

#include <benchmark/benchmark.h>

#include <cmath>

#include "EchoCall.h"
#include "EchoCanceller3.h"
#include "RtcLog.h"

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

// The recorded pair of bench/data (espeak-ng far end through a simulated room with loudspeaker
// clipping and room noise, a second talker from 10 s on), 16 kHz, brought to 48 kHz by repeating
// each sample; band 0 is what the canceller cancels on.
const Signals& TestSignals()
{
    static const Signals signals = [] {
        const auto far = zuv::aec3::test::ReadWav16k(zuv::aec3::test::FixturePath("far_end.wav"));
        const auto mic = zuv::aec3::test::ReadWav16k(zuv::aec3::test::FixturePath("mic.wav"));
        Signals s;
        for (size_t i = 0; i < std::min(far.size(), mic.size()); ++i) {
            for (int k = 0; k < 3; ++k) {
                s.render.push_back(far[i]);
                s.capture.push_back(mic[i]);
            }
        }
        return s;
    }();
    return signals;
}

// Far-end single talk of the recorded pair: the first 10 s.
constexpr size_t kSingleTalkFrames = 1000;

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
    // The linear filter's own output shows when it has converged; the suppressor hides that.
    EchoCanceller3Config config;
    config.filter.export_linear_aec_output = true;
    EchoCanceller3 aec(config, kRate, 1, 1);
    zuv::audio::AudioBuffer render(kRate, 1), capture(kRate, 1), linear(16000, 1);
    const size_t frames = s.capture.size() / kFrame;
    size_t f = 0;
    std::vector<double> in_energy(frames, 0.0), out_energy(frames, 0.0), linear_energy(frames, 0.0);
    bool first_pass = true;
    for (auto _ : state) {
        state.PauseTiming();
        std::copy_n(s.render.begin() + f * kFrame, kFrame, render.channel(0));
        std::copy_n(s.capture.begin() + f * kFrame, kFrame, capture.channel(0));
        render.SplitIntoFrequencyBands();
        capture.SplitIntoFrequencyBands();
        if (first_pass) {
            for (size_t i = 0; i < 160; ++i)
                in_energy[f] += double(capture.split_band(0, 0)[i]) * capture.split_band(0, 0)[i];
        }
        state.ResumeTiming();
        aec.AnalyzeRender(render);
        aec.AnalyzeCapture(capture);
        aec.SetLowFrequencyMuteHold(true);
        aec.ProcessCapture(&capture, &linear, false);
        benchmark::DoNotOptimize(capture.split_band(0, 0)[0]);
        state.PauseTiming();
        if (first_pass) {
            for (size_t i = 0; i < 160; ++i) {
                out_energy[f] += double(capture.split_band(0, 0)[i]) * capture.split_band(0, 0)[i];
                linear_energy[f] += double(linear.channel(0)[i]) * linear.channel(0)[i];
            }
        }
        f = (f + 1) % frames;
        if (f == 0 && first_pass) {
            first_pass = false;
            const auto erle = [&](const std::vector<double>& out, size_t from, size_t to) {
                double in_sum = 1, out_sum = 1;
                for (size_t k = from; k < to; ++k) {
                    in_sum += in_energy[k];
                    out_sum += out[k];
                }
                return 10 * std::log10(in_sum / out_sum);
            };
            state.counters["erle_db"] = erle(out_energy, kSingleTalkFrames / 2, kSingleTalkFrames);
            const double linear_erle = erle(linear_energy, kSingleTalkFrames / 2, kSingleTalkFrames);
            state.counters["linear_erle_db"] = linear_erle;
            // Convergence: the end of the first half second of far-end speech in which the linear
            // filter comes within 3 dB of its final echo removal.
            double converged_s = -1;
            for (size_t w = 0; w + 50 <= kSingleTalkFrames && converged_s < 0; w += 50) {
                double power = 0;
                for (size_t k = w; k < w + 50; ++k) power += in_energy[k];
                const bool speech = power / (50 * 160) > 1e5;
                if (speech && erle(linear_energy, w, w + 50) >= linear_erle - 3)
                    converged_s = double(w + 50) / 100.0;
            }
            state.counters["convergence_s"] = converged_s;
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
