// Double-talk bench of the capture chain: the two espeak-ng talkers of bench/data
// (make-doubletalk-fixtures), the far one played from 0 s and echoed, the near one speaking from
// 10 s on, so 0-10 s is echo only, 10-20 s double talk and 20-30 s near only. Both go through the
// processing module at 48 kHz in 10 ms frames (render frame, then capture frame), once with the
// echo and once without it, and through the canceller alone for its linear filter and final
// output. Each 100 ms window is judged against the clean near talker.
// Usage: zuv_doubletalk_bench [--smoke]   (--smoke: the -3 dB call only, no sweep)

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "DoubleTalkJudge.h"
#include "EchoCall.h"
#include "EchoCanceller3.h"
#include "RtcLog.h"
#include "rtc/audio/processing/AudioBuffer.h"
#include "rtc/audio/processing/AudioProcessingImpl.h"

namespace {

using namespace zuv::bench;
using zuv::aec3::test::FixturePath;
using zuv::aec3::test::ReadWav16k;

constexpr size_t k16 = 16000;
constexpr size_t kNearStart = 10 * k16;
constexpr size_t kLength = 30 * k16;

// The call at 16 kHz: what the loudspeaker plays, the microphone with and without the echo, and
// the clean near talker as the microphone takes it.
struct Call {
    std::vector<float> far, mic, mic_no_echo, near;
};

double ActivePower(const std::vector<float>& x)
{
    const auto powers = WindowPowers(x, k16 / 10);
    const double peak = *std::max_element(powers.begin(), powers.end());
    double sum = 0;
    size_t n = 0;
    for (const double p : powers) {
        if (p > peak * kActiveBelowPeak) {
            sum += p;
            ++n;
        }
    }
    return n ? sum / double(n) : 0;
}

// near_to_echo_db: the near talker's speech level against the echo's.
Call MakeCall(double near_to_echo_db)
{
    const auto far = ReadWav16k(FixturePath("doubletalk_far.wav"));
    const auto echo = ReadWav16k(FixturePath("doubletalk_echo.wav"));
    const auto near = ReadWav16k(FixturePath("doubletalk_near.wav"));
    const double gain = std::sqrt(ActivePower(echo) / ActivePower(near) * std::pow(10, near_to_echo_db / 10));
    Call c;
    c.far.assign(kLength, 0.f);
    c.near.assign(kLength, 0.f);
    std::copy_n(far.begin(), std::min(far.size(), kLength), c.far.begin());
    for (size_t i = 0; i < near.size() && kNearStart + i < kLength; ++i)
        c.near[kNearStart + i] = float(gain * near[i]);
    c.mic_no_echo = c.near;
    zuv::aec3::test::AddNoise(&c.mic_no_echo, 8.f, 71);  // room noise, about -72 dBFS
    c.mic = c.mic_no_echo;
    for (size_t i = 0; i < echo.size() && i < kLength; ++i) c.mic[i] += echo[i];
    return c;
}

// 16 to 48 kHz: a windowed-sinc interpolator cutting at 8 kHz, no delay.
std::vector<float> Upsample3(const std::vector<float>& x)
{
    constexpr int kHalf = 16 * 3;
    std::vector<float> h(2 * kHalf + 1);
    for (int t = -kHalf; t <= kHalf; ++t) {
        const double u = t / 3.0;
        const double sinc = t == 0 ? 1.0 : std::sin(std::numbers::pi * u) / (std::numbers::pi * u);
        const double window = 0.5 + 0.5 * std::cos(std::numbers::pi * t / (kHalf + 1));
        h[t + kHalf] = float(sinc * window);
    }
    std::vector<float> y(3 * x.size(), 0.f);
    for (size_t n = 0; n < y.size(); ++n) {
        double acc = 0;
        const long first = (long(n) - kHalf + 2) / 3;
        for (long j = std::max(0L, first); j < long(x.size()) && 3 * j <= long(n) + kHalf; ++j)
            acc += x[j] * h[3 * j - long(n) + kHalf];
        y[n] = float(acc);
    }
    return y;
}

int16_t ToPcm(float v)
{
    return int16_t(std::clamp(std::lround(v), -32768L, 32767L));
}

std::vector<float> RunChain(const std::vector<float>& far48, const std::vector<float>& mic48, bool gain_control)
{
    zuv::rtc::audio::AudioProcessingConfig config;
    config.gain_controller1.enabled = gain_control;
    zuv::rtc::audio::AudioProcessingImpl apm(config);
    std::vector<float> out;
    out.reserve(mic48.size());
    for (size_t at = 0; at + 480 <= mic48.size(); at += 480) {
        auto render = zuv::media::AudioFrame::silence(48000, 1, 480);
        auto capture = zuv::media::AudioFrame::silence(48000, 1, 480);
        for (size_t i = 0; i < 480; ++i) {
            render.samples[i] = ToPcm(far48[at + i]);
            capture.samples[i] = ToPcm(mic48[at + i]);
        }
        apm.ProcessReverseStream(render);
        apm.ProcessStream(capture);
        for (const int16_t v : capture.samples) out.push_back(v);
    }
    return out;
}

// The canceller alone at 48 kHz: band 0 of its final output and its linear filter's output.
struct CancellerOutputs {
    std::vector<float> output, linear;
};

CancellerOutputs RunCanceller(const std::vector<float>& far48, const std::vector<float>& mic48)
{
    auto config = zuv::aec3::EchoCanceller3::CreateDefaultConfig(1, 1);
    config.filter.export_linear_aec_output = true;
    zuv::aec3::EchoCanceller3 aec(config, 48000, 1, 1);
    zuv::audio::AudioBuffer render(48000, 1), capture(48000, 1), linear(16000, 1);
    CancellerOutputs r;
    for (size_t at = 0; at + 480 <= mic48.size(); at += 480) {
        std::copy_n(far48.begin() + at, 480, render.channel(0));
        std::copy_n(mic48.begin() + at, 480, capture.channel(0));
        render.SplitIntoFrequencyBands();
        aec.AnalyzeRender(render);
        aec.AnalyzeCapture(capture);
        capture.SplitIntoFrequencyBands();
        aec.SetLowFrequencyMuteHold(true);
        aec.ProcessCapture(&capture, &linear, false);
        r.output.insert(r.output.end(), capture.split_band(0, 0), capture.split_band(0, 0) + 160);
        r.linear.insert(r.linear.end(), linear.channel(0), linear.channel(0) + 160);
    }
    return r;
}

struct Run {
    PathFigures chain, canceller, linear;
};

// echo_path false: the far talker plays but the microphone does not take it (a headset).
Run Measure(double near_to_echo_db, bool gain_control, bool canceller_alone, bool echo_path = true)
{
    Call c = MakeCall(near_to_echo_db);
    if (!echo_path) c.mic = c.mic_no_echo;
    const auto far48 = Upsample3(c.far), mic48 = Upsample3(c.mic), quiet48 = Upsample3(c.mic_no_echo);
    // The echo as the room makes it, also where the microphone does not take it: it marks the
    // windows where the far talker is heard.
    std::vector<float> echo = MakeCall(near_to_echo_db).mic;
    for (size_t i = 0; i < echo.size(); ++i) echo[i] -= c.mic_no_echo[i];
    const auto near48 = Upsample3(c.near), echo48 = Upsample3(echo);
    Run run;
    const std::vector<float> silent(far48.size(), 0.f);
    run.chain = Judge({mic48, RunChain(far48, mic48, gain_control), RunChain(silent, quiet48, gain_control),
                       near48, echo48, 48000});
    if (canceller_alone) {
        const auto with = RunCanceller(far48, mic48);
        const auto without = RunCanceller(silent, quiet48);
        run.canceller = Judge({c.mic, with.output, without.output, c.near, echo, 16000});
        run.linear = Judge({c.mic, with.linear, without.linear, c.near, echo, 16000});
    }
    return run;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    if (argc > 1 && !smoke) {
        std::fprintf(stderr, "usage: %s [--smoke]\n", argv[0]);
        return 2;
    }
    zuv::rtc::SetMinLogSeverity(zuv::rtc::LogSeverity::Error);
    try {
        const Run main_run = Measure(-3, true, true);
        std::printf("Near talker 3 dB below its echo, 48 kHz, 100 ms windows; kept = against the no-echo run\n");
        PrintHeader();
        PrintPath("processing module", main_run.chain);
        PrintPath("canceller output (band 0)", main_run.canceller);
        PrintPath("canceller linear filter", main_run.linear);
        PrintGoals(main_run.chain);
        bool finite = main_run.chain.Finite() && main_run.canceller.Finite() && main_run.linear.Finite();
        if (!smoke) {
            std::printf("\nProcessing module without gain control, and with no echo path (the far talker plays)\n");
            PrintHeader();
            const Run quiet_agc = Measure(-3, false, false);
            PrintPath("processing module, no AGC", quiet_agc.chain);
            const Run headset = Measure(-3, true, false, false);
            PrintPath("processing module, no echo path", headset.chain);
            std::printf("\nNear talker against its echo\n");
            PrintHeader();
            for (const double db : {-5.0, 0.0, 5.0}) {
                const Run r = Measure(db, true, false);
                char name[64];
                std::snprintf(name, sizeof name, "processing module, near %+.0f dB", db);
                PrintPath(name, r.chain);
                finite = finite && r.chain.Finite();
            }
        }
        if (!finite) {
            std::fprintf(stderr, "a figure is not finite\n");
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s (make the fixtures with bench/audio/make-doubletalk-fixtures)\n", e.what());
        return 1;
    }
    return 0;
}
