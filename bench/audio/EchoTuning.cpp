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
    std::vector<float> candidates;  // the value in force first
};

#define ZUV_SWEEP(path, ...)                                                                         \
    Sweep                                                                                            \
    {                                                                                                \
#path, [](EchoCanceller3Config & c, float v) { c.path = static_cast<decltype(c.path)>(v); }, \
        {                                                                                            \
            __VA_ARGS__                                                                              \
        }                                                                                            \
    }

std::string Row(const std::string& name, const std::string& chosen, const std::string& tried,
                const Figures& f)
{
    char figures[200];
    std::snprintf(figures, sizeof figures, "%.1f | %.3f | %+.1f | %.1f | %.1f | %.1f | %.3f | %+.2f",
                  f.single_talk_erle_db, f.double_talk_correlation, f.double_talk_level_db, f.jump_erle_db,
                  f.drift_erle_db, f.pair_erle_db, f.pair_correlation, f.no_echo_level_db);
    return "| `" + name + "` | " + chosen + " | " + tried + " | " + figures + " |";
}

std::string Format(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    zuv::rtc::SetMinLogSeverity(zuv::rtc::LogSeverity::Error);
    EchoCanceller3Config config;
    Figures current = Measure(config);
    Print("defaults", current);
    if (argc > 1 && std::strcmp(argv[1], "--defaults-only") == 0) return 0;

    const std::vector<Sweep> sweeps = {
        ZUV_SWEEP(buffering.excess_render_detection_interval_blocks, 250, 125, 500),
        ZUV_SWEEP(buffering.max_allowed_excess_render_blocks, 8, 4, 16),
        ZUV_SWEEP(delay.default_delay, 5, 3, 8),
        ZUV_SWEEP(delay.num_filters, 5, 4, 6),
        ZUV_SWEEP(delay.delay_headroom_samples, 32, 16, 64),
        ZUV_SWEEP(delay.hysteresis_limit_blocks, 0, 1, 2),
        ZUV_SWEEP(delay.delay_estimate_smoothing, 0.9f, 0.5f, 0.7f),
        ZUV_SWEEP(delay.delay_estimate_smoothing_delay_found, 0.5f, 0.7f, 0.9f),
        ZUV_SWEEP(delay.delay_candidate_detection_threshold, 0.2f, 0.1f, 0.3f),
        ZUV_SWEEP(delay.delay_selection_thresholds.initial, 3, 5, 10),
        ZUV_SWEEP(delay.delay_selection_thresholds.converged, 20, 10, 40),
        Sweep{"filter.refined.length_blocks (and coarse)",
              [](auto& c, float v) {
                  c.filter.refined.length_blocks = c.filter.coarse.length_blocks = size_t(v);
              },
              {16, 12, 20}},
        ZUV_SWEEP(filter.refined.leakage_converged, 0.0001f, 0.00005f, 0.0005f),
        ZUV_SWEEP(filter.refined.leakage_diverged, 0.05f, 0.01f, 0.1f),
        ZUV_SWEEP(filter.refined.error_floor, 0.001f, 0.0005f, 0.002f),
        ZUV_SWEEP(filter.refined.error_ceil, 2.f, 1.f, 4.f),
        ZUV_SWEEP(filter.refined.noise_gate, 1e7f, 5e6f, 2e7f),
        ZUV_SWEEP(filter.coarse.rate, 0.8f, 0.6f, 0.9f),
        Sweep{"filter.refined_initial.length_blocks (and coarse_initial)",
              [](auto& c, float v) {
                  c.filter.refined_initial.length_blocks = c.filter.coarse_initial.length_blocks = size_t(v);
              },
              {12, 8, 16}},
        ZUV_SWEEP(filter.refined_initial.leakage_converged, 0.005f, 0.001f, 0.01f),
        ZUV_SWEEP(filter.coarse_initial.rate, 0.9f, 0.8f, 0.95f),
        ZUV_SWEEP(filter.config_change_duration_blocks, 250, 125, 500),
        ZUV_SWEEP(filter.initial_state_seconds, 2.f, 1.f, 3.f),
        ZUV_SWEEP(filter.coarse_reset_hangover_blocks, 25, 10, 50),
        ZUV_SWEEP(erle.max_l, 32, 16, 64),
        ZUV_SWEEP(erle.max_h, 2, 1.5f, 4),
        ZUV_SWEEP(ep_strength.default_gain, 1.f, 0.5f, 2.f),
        ZUV_SWEEP(ep_strength.default_len, 0.9f, 0.8f, 0.95f),
        ZUV_SWEEP(ep_strength.nearend_len, 0.6f, 0.4f, 0.8f),
        ZUV_SWEEP(echo_audibility.low_render_limit, 256, 128, 512),
        ZUV_SWEEP(echo_audibility.normal_render_limit, 64, 32, 128),
        ZUV_SWEEP(echo_audibility.floor_power, 128, 64, 256),
        ZUV_SWEEP(echo_audibility.audibility_threshold_lf, 10, 5, 20),
        ZUV_SWEEP(echo_audibility.audibility_threshold_mf, 10, 5, 20),
        ZUV_SWEEP(echo_audibility.audibility_threshold_hf, 10, 5, 20),
        ZUV_SWEEP(render_levels.active_render_limit, 100, 50, 200),
        ZUV_SWEEP(render_levels.poor_excitation_render_limit, 150, 75, 300),
        ZUV_SWEEP(render_levels.poor_excitation_render_limit_ds8, 20, 10, 40),
        ZUV_SWEEP(echo_model.noise_floor_hold, 50, 25, 100),
        ZUV_SWEEP(echo_model.min_noise_floor_power, 1.6e6f, 8e5f, 3.2e6f),
        ZUV_SWEEP(echo_model.stationary_gate_slope, 10, 5, 20),
        ZUV_SWEEP(echo_model.noise_gate_power, 3e4f, 1.5e4f, 6e4f),
        ZUV_SWEEP(echo_model.noise_gate_slope, 0.3f, 0.15f, 0.6f),
        ZUV_SWEEP(comfort_noise.noise_floor_dbfs, -96, -100, -90),
        ZUV_SWEEP(suppressor.nearend_average_blocks, 2, 1, 4),
        ZUV_SWEEP(suppressor.normal_tuning.mask_lf.enr_transparent, 0.3f, 0.2f, 0.35f),
        ZUV_SWEEP(suppressor.normal_tuning.mask_lf.enr_suppress, 0.4f, 0.35f, 0.6f),
        ZUV_SWEEP(suppressor.normal_tuning.mask_lf.emr_transparent, 0.3f, 0.15f, 0.6f),
        ZUV_SWEEP(suppressor.normal_tuning.mask_hf.enr_transparent, 0.1f, 0.05f, 0.15f),
        ZUV_SWEEP(suppressor.normal_tuning.mask_hf.enr_suppress, 0.6f, 0.4f, 0.8f),
        ZUV_SWEEP(suppressor.normal_tuning.max_inc_factor, 2, 1.5f, 3),
        ZUV_SWEEP(suppressor.normal_tuning.max_dec_factor_lf, 0.25f, 0.1f, 0.5f),
        ZUV_SWEEP(suppressor.nearend_tuning.mask_lf.enr_transparent, 1.f, 0.7f, 1.1f),
        ZUV_SWEEP(suppressor.nearend_tuning.mask_lf.enr_suppress, 1.2f, 1.1f, 1.5f),
        ZUV_SWEEP(suppressor.nearend_tuning.mask_hf.enr_transparent, 0.2f, 0.1f, 0.3f),
        ZUV_SWEEP(suppressor.nearend_tuning.mask_hf.enr_suppress, 0.4f, 0.35f, 0.6f),
        ZUV_SWEEP(suppressor.dominant_nearend_detection.enr_threshold, 0.25f, 0.1f, 0.5f),
        ZUV_SWEEP(suppressor.dominant_nearend_detection.enr_exit_threshold, 10, 5, 20),
        ZUV_SWEEP(suppressor.dominant_nearend_detection.snr_threshold, 30, 10, 60),
        ZUV_SWEEP(suppressor.dominant_nearend_detection.hold_duration, 50, 25, 100),
        ZUV_SWEEP(suppressor.dominant_nearend_detection.trigger_threshold, 12, 6, 24),
        ZUV_SWEEP(suppressor.high_bands_suppression.enr_threshold, 1, 0.5f, 2),
        ZUV_SWEEP(suppressor.high_bands_suppression.anti_howling_activation_threshold, 400, 200, 800),
        ZUV_SWEEP(suppressor.floor_first_increase, 0.00001f, 0.000001f, 0.0001f),
    };
    // A candidate replaces the value in force only when it scores clearly better.
    std::vector<std::string> rows;
    for (const Sweep& sweep : sweeps) {
        {
            EchoCanceller3Config check = config;
            sweep.set(check, sweep.candidates[0]);
            if (!(check == config))
                std::printf("warning: %s does not start with the value in force\n", sweep.name);
        }
        float chosen = sweep.candidates[0];
        Figures chosen_figures = current;
        double best_score = current.Score() + (current.Acceptable() ? 100 : 0) + 0.01;
        std::string tried = Format(sweep.candidates[0]) + " (" + Format(float(current.Score())) + ")";
        for (size_t i = 1; i < sweep.candidates.size(); ++i) {
            const float v = sweep.candidates[i];
            EchoCanceller3Config candidate = config;
            sweep.set(candidate, v);
            const Figures f = Measure(candidate);
            Print(std::string(sweep.name) + " = " + Format(v), f);
            tried += ", " + Format(v) + " (" +
                     (f.Acceptable() ? Format(float(f.Score())) : std::string("fails a bar")) + ")";
            const double score = f.Score() + (f.Acceptable() ? 100 : 0);
            if (score > best_score) {
                best_score = score;
                chosen = v;
                chosen_figures = f;
            }
        }
        sweep.set(config, chosen);
        current = chosen_figures;
        rows.push_back(Row(sweep.name, Format(chosen), tried, chosen_figures));
        std::printf("-> %s: %s\n", sweep.name, Format(chosen).c_str());
    }
    Print("chosen", Measure(config));
    std::printf(
        "\n| setting | chosen | tried (score) | ERLE dB | DT corr | DT level dB | jump ERLE dB | drift ERLE "
        "dB | pair ERLE dB | pair corr | no-echo level dB |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const auto& row : rows) std::printf("%s\n", row.c_str());
    return 0;
}
