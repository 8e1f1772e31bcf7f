// Tuning harness of the echo canceller's defaults: runs the speech calls of bench/data (single
// talk at 30, 120 and 250 ms, double talk, an echo-path delay jump, 100 ppm clock drift, no echo
// path and the recorded pair) for one configuration and for each candidate value of the swept
// settings, one setting at a time from the defaults. A candidate is acceptable when it keeps every
// quality bar (single-talk ERLE >= 20 dB, near end correlation >= 0.8 and level within 3 dB in
// double talk, no-echo level within 1 dB); of those, the one with the highest score wins.
// Usage: zuv_echo_tuning [--defaults-only]

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "EchoCall.h"
#include "RtcLog.h"

namespace {

using namespace zuv::aec3;
using test::kSecond;

struct Figures {
    double single_talk_erle_db = 0;  // lowest of the three delays
    double double_talk_correlation = 0;
    double double_talk_level_db = 0;
    double jump_erle_db = 0;  // from 2 s after the jump
    double drift_erle_db = 0;
    double no_echo_level_db = 0;
    double pair_erle_db = 0;
    double pair_correlation = 0;

    bool Acceptable() const
    {
        return single_talk_erle_db >= 20 && double_talk_correlation >= 0.8 &&
               std::fabs(double_talk_level_db) <= 3 && std::fabs(no_echo_level_db) <= 1 &&
               jump_erle_db >= 20 && drift_erle_db >= 20;
    }
    // Echo removal up to 40 dB counts as much as keeping the near end.
    double Score() const
    {
        const auto capped = [](double db) { return std::min(db, 40.0) / 40.0; };
        return capped(single_talk_erle_db) + capped(jump_erle_db) + capped(drift_erle_db) +
               capped(pair_erle_db) + 2 * double_talk_correlation + 2 * pair_correlation -
               std::fabs(double_talk_level_db) / 3;
    }
};

struct Inputs {
    std::vector<float> far, mic, pair_near;
    std::vector<std::vector<float>> single;  // 30, 120, 250 ms
    std::vector<float> double_talk, double_talk_near, jump, drift, no_echo;
};

const Inputs& TheInputs()
{
    static const Inputs inputs = [] {
        Inputs in;
        in.far = test::FarEnd();
        const size_t n = in.far.size();
        in.mic = test::ReadWav16k(test::FixturePath("mic.wav"));
        in.pair_near.assign(n, 0.f);
        for (size_t i = 0; i < test::NearEnd().size() && 10 * kSecond + i < n; ++i)
            in.pair_near[10 * kSecond + i] = 0.631f * test::NearEnd()[i];
        for (const int d : {30, 120, 250}) in.single.push_back(test::Echo(in.far, d, 100 + d));
        in.double_talk = test::Echo(in.far, 80, 200);
        in.double_talk_near.assign(n, 0.f);
        for (size_t i = 0; i < test::NearEnd().size() && 10 * kSecond + i < n; ++i)
            in.double_talk_near[10 * kSecond + i] = 0.7f * test::NearEnd()[i];
        for (size_t i = 0; i < n; ++i) in.double_talk[i] += in.double_talk_near[i];
        const auto first = test::Echo(in.far, 60, 300), second = test::Echo(in.far, 180, 310);
        in.jump.resize(n);
        for (size_t i = 0; i < n; ++i) in.jump[i] = i < 10 * kSecond ? first[i] : second[i];
        std::vector<float> drifted(n);
        for (size_t i = 0; i < n; ++i) {
            const double t = double(i) * (1.0 - 100e-6);
            const size_t k = size_t(t);
            const double a = t - double(k);
            drifted[i] = float((1 - a) * in.far[k] + (k + 1 < n ? a * in.far[k + 1] : 0.0));
        }
        in.drift = test::Echo(drifted, 100, 400);
        in.no_echo.resize(n);
        for (size_t i = 0; i < n; ++i) in.no_echo[i] = 0.7f * test::NearEnd()[i % test::NearEnd().size()];
        test::AddNoise(&in.no_echo, 8.f, 500);
        return in;
    }();
    return inputs;
}

Figures Measure(const EchoCanceller3Config& config)
{
    const Inputs& in = TheInputs();
    const size_t end = in.far.size() - 256;
    Figures f;
    f.single_talk_erle_db = 1e9;
    for (const auto& capture : in.single) {
        const auto out = test::RunCall(in.far, capture, config).output;
        f.single_talk_erle_db = std::min(f.single_talk_erle_db, test::ErleDb(capture, out, 6 * kSecond, end));
    }
    auto m = test::MatchNearEnd(test::RunCall(in.far, in.double_talk, config).output, in.double_talk_near,
                                10 * kSecond, end);
    f.double_talk_correlation = m.correlation;
    f.double_talk_level_db = m.level_db;
    f.jump_erle_db = test::ErleDb(in.jump, test::RunCall(in.far, in.jump, config).output, 12 * kSecond, end);
    f.drift_erle_db =
        test::ErleDb(in.drift, test::RunCall(in.far, in.drift, config).output, 6 * kSecond, end);
    m = test::MatchNearEnd(test::RunCall(in.far, in.no_echo, config).output, in.no_echo, 10 * kSecond, end);
    f.no_echo_level_db = m.level_db;
    const auto pair = test::RunCall(in.far, in.mic, config).output;
    f.pair_erle_db = test::ErleDb(in.mic, pair, 5 * kSecond, 10 * kSecond - 256);
    f.pair_correlation = test::MatchNearEnd(pair, in.pair_near, 10 * kSecond, end).correlation;
    return f;
}

void Print(const std::string& what, const Figures& f)
{
    std::printf(
        "%-52s ERLE %5.1f  DT corr %.3f level %+5.1f  jump %5.1f  drift %5.1f  no-echo %+5.2f  pair %5.1f / "
        "%.3f  "
        "%s score %.3f\n",
        what.c_str(), f.single_talk_erle_db, f.double_talk_correlation, f.double_talk_level_db,
        f.jump_erle_db, f.drift_erle_db, f.no_echo_level_db, f.pair_erle_db, f.pair_correlation,
        f.Acceptable() ? "ok " : "BAR", f.Score());
    std::fflush(stdout);
}

struct Sweep {
    const char* name;
    std::function<void(EchoCanceller3Config&, float)> set;
    std::vector<float> candidates;
};

}  // namespace

int main(int argc, char** argv)
{
    zuv::rtc::SetMinLogSeverity(zuv::rtc::LogSeverity::Error);
    EchoCanceller3Config config;
    Print("defaults", Measure(config));
    if (argc > 1 && std::strcmp(argv[1], "--defaults-only") == 0) return 0;

    const std::vector<Sweep> sweeps = {
        {"filter.refined.length_blocks",
         [](auto& c, float v) { c.filter.refined.length_blocks = c.filter.coarse.length_blocks = size_t(v); },
         {12, 16, 20}},
        {"filter.coarse.rate", [](auto& c, float v) { c.filter.coarse.rate = v; }, {0.6f, 0.8f, 0.9f}},
        {"delay.delay_headroom_samples",
         [](auto& c, float v) { c.delay.delay_headroom_samples = size_t(v); },
         {16, 32, 64}},
        {"erle.max_l", [](auto& c, float v) { c.erle.max_l = v; }, {4, 8, 16}},
        {"erle.max_h", [](auto& c, float v) { c.erle.max_h = v; }, {1.5f, 2, 4}},
        {"ep_strength.default_len",
         [](auto& c, float v) { c.ep_strength.default_len = v; },
         {0.6f, 0.8f, 0.9f}},
        {"suppressor.normal_tuning.mask_lf.enr_suppress",
         [](auto& c, float v) { c.suppressor.normal_tuning.mask_lf.enr_suppress = v; },
         {0.3f, 0.4f, 0.6f}},
        {"suppressor.nearend_tuning.mask_lf.enr_transparent",
         [](auto& c, float v) {
             c.suppressor.nearend_tuning.mask_lf.enr_transparent = v;
             c.suppressor.nearend_tuning.mask_lf.enr_suppress = 1.2f * v;
         },
         {0.7f, 1.0f, 1.5f}},
        {"suppressor.dominant_nearend_detection.enr_threshold",
         [](auto& c, float v) { c.suppressor.dominant_nearend_detection.enr_threshold = v; },
         {0.1f, 0.25f, 0.5f}},
        {"suppressor.dominant_nearend_detection.snr_threshold",
         [](auto& c, float v) { c.suppressor.dominant_nearend_detection.snr_threshold = v; },
         {10, 30, 60}},
        {"suppressor.dominant_nearend_detection.hold_duration",
         [](auto& c, float v) { c.suppressor.dominant_nearend_detection.hold_duration = int(v); },
         {25, 50, 100}},
    };
    // A candidate replaces the value in force only when it scores clearly better.
    Figures current = Measure(config);
    for (const Sweep& sweep : sweeps) {
        std::optional<float> best_value;
        double best_score = current.Score() + (current.Acceptable() ? 100 : 0) + 0.01;
        for (const float v : sweep.candidates) {
            EchoCanceller3Config candidate = config;
            sweep.set(candidate, v);
            if (candidate == config) continue;
            const Figures f = Measure(candidate);
            Print(std::string(sweep.name) + " = " + std::to_string(v), f);
            const double score = f.Score() + (f.Acceptable() ? 100 : 0);
            if (score > best_score) {
                best_score = score;
                best_value = v;
                current = f;
            }
        }
        if (best_value) sweep.set(config, *best_value);
        std::printf("-> %s: %s\n", sweep.name, best_value ? std::to_string(*best_value).c_str() : "kept");
    }
    Print("chosen", Measure(config));
    return 0;
}
