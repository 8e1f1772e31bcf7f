#pragma once

// Judges a processed call window by window (100 ms) against the clean near talker: echo return
// loss enhancement where only the echo sounds, and where the near talker speaks (with or without
// the echo) how much of the voice the output keeps against the same path run without echo, and
// how well the output's shape follows the clean voice.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace zuv::bench {

// A window is active above this fraction of the signal's loudest window (-30 dB), silent below
// a millionth of it.
constexpr double kActiveBelowPeak = 1e-3;
constexpr double kSilentBelowPeak = 1e-6;

// The goals of the capture chain.
constexpr double kEchoOnlyErleGoalDb = 30;
constexpr double kDoubleTalkMedianLossDb = 3;
constexpr double kDoubleTalkWorstTenthLossDb = 10;
constexpr double kDoubleTalkCorrelationGoal = 0.85;
constexpr double kNearOnlyChangeDb = 1;

inline std::vector<double> WindowPowers(const std::vector<float>& x, size_t window, size_t lag = 0)
{
    std::vector<double> p;
    for (size_t at = 0; at + window <= x.size(); at += window) {
        double e = 0;
        for (size_t i = at + lag; i < at + lag + window && i < x.size(); ++i) e += double(x[i]) * x[i];
        p.push_back(e / double(window));
    }
    return p;
}

struct JudgeInput {
    const std::vector<float>& mic;          // what the microphone took (for ERLE)
    const std::vector<float>& out;          // the path's output with the echo
    const std::vector<float>& out_no_echo;  // the same path run without the echo
    const std::vector<float>& near;         // the clean near talker
    const std::vector<float>& echo;         // the echo alone (to find echo-only windows)
    int rate = 48000;
};

struct Summary {
    double median = 0;
    double worst_tenth = 0;  // the tenth percentile from the bad (low) side
    size_t windows = 0;
};

struct PathFigures {
    size_t lag = 0;  // samples between the clean near talker and the output
    Summary erle;    // echo-only windows from 2 s on, dB
    Summary dt_kept;  // double talk: voice kept against the no-echo run, dB
    double dt_losing_10 = 0, dt_losing_20 = 0;  // share of double-talk windows losing more than 10 and 20 dB
    double dt_correlation = 0;                  // median per window, against the clean voice
    Summary near_kept;                          // near only, against the no-echo run
    double near_correlation = 0;
    double no_echo_dt_correlation = 0;  // the no-echo run in the double-talk windows: the path's ceiling

    bool Finite() const
    {
        for (const double v : {erle.median, erle.worst_tenth, dt_kept.median, dt_kept.worst_tenth, dt_correlation,
                               near_kept.median, near_kept.worst_tenth, near_correlation})
            if (!std::isfinite(v)) return false;
        return erle.windows > 0 && dt_kept.windows > 0 && near_kept.windows > 0;
    }
};

inline Summary Summarise(std::vector<double> v)
{
    Summary s;
    s.windows = v.size();
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.median = v[v.size() / 2];
    s.worst_tenth = v[v.size() / 10];
    return s;
}

inline double Median(std::vector<double> v)
{
    return v.empty() ? 0 : (std::sort(v.begin(), v.end()), v[v.size() / 2]);
}

// The lag (up to 2048 samples) at which `out` follows `clean` best over [from, to).
inline size_t BestLag(const std::vector<float>& out, const std::vector<float>& clean, size_t from, size_t to)
{
    size_t best = 0;
    double best_c = -1;
    for (size_t lag = 0; lag <= 2048; ++lag) {
        double oc = 0;
        for (size_t i = from; i < to && i + lag < out.size(); ++i) oc += double(out[i + lag]) * clean[i];
        if (oc > best_c) {
            best_c = oc;
            best = lag;
        }
    }
    return best;
}

struct WindowFit {
    double gain_db = -60;  // least-squares gain of the clean voice in the output, floored at -60 dB
    double correlation = 0;
};

inline WindowFit Fit(const std::vector<float>& out, const std::vector<float>& clean, size_t at, size_t window,
                     size_t lag)
{
    double oo = 0, cc = 0, oc = 0;
    for (size_t i = at; i < at + window && i + lag < out.size(); ++i) {
        const double o = out[i + lag];
        oo += o * o;
        cc += double(clean[i]) * clean[i];
        oc += o * clean[i];
    }
    WindowFit f;
    if (cc > 0 && oc > 0) f.gain_db = std::max(-60.0, 20 * std::log10(oc / cc));
    if (cc > 0 && oo > 0) f.correlation = oc / std::sqrt(oo * cc);
    return f;
}

inline PathFigures Judge(const JudgeInput& in)
{
    const size_t window = size_t(in.rate) / 10;
    const size_t second = size_t(in.rate);
    PathFigures f;
    // The near talker alone (from 21 s) shows the path's own delay.
    f.lag = BestLag(in.out_no_echo, in.near, 21 * second, 24 * second);
    const auto echo_p = WindowPowers(in.echo, window), near_p = WindowPowers(in.near, window);
    const auto mic_p = WindowPowers(in.mic, window), out_p = WindowPowers(in.out, window, f.lag);
    const double echo_peak = *std::max_element(echo_p.begin(), echo_p.end());
    const double near_peak = *std::max_element(near_p.begin(), near_p.end());
    std::vector<double> erle, dt_kept, dt_corr, near_kept, near_corr, ceiling;
    size_t losing_10 = 0, losing_20 = 0;
    for (size_t w = 0; w < echo_p.size() && w < near_p.size() && w < out_p.size(); ++w) {
        const bool echo_on = echo_p[w] > echo_peak * kActiveBelowPeak;
        const bool echo_off = echo_p[w] < echo_peak * kSilentBelowPeak;
        const bool near_on = near_p[w] > near_peak * kActiveBelowPeak;
        const bool near_off = near_p[w] < near_peak * kSilentBelowPeak;
        const size_t at = w * window;
        if (echo_on && near_off && at >= 2 * second) {
            erle.push_back(10 * std::log10((mic_p[w] + 1e-3) / (out_p[w] + 1e-3)));
        } else if (near_on && (echo_on || echo_off)) {
            const WindowFit with = Fit(in.out, in.near, at, window, f.lag);
            const WindowFit without = Fit(in.out_no_echo, in.near, at, window, f.lag);
            const double kept = with.gain_db - without.gain_db;
            if (echo_on) {
                dt_kept.push_back(kept);
                dt_corr.push_back(with.correlation);
                ceiling.push_back(without.correlation);
                losing_10 += kept < -10;
                losing_20 += kept < -20;
            } else {
                near_kept.push_back(kept);
                near_corr.push_back(with.correlation);
            }
        }
    }
    f.erle = Summarise(erle);
    f.dt_kept = Summarise(dt_kept);
    f.dt_correlation = Median(dt_corr);
    f.no_echo_dt_correlation = Median(ceiling);
    if (!dt_kept.empty()) {
        f.dt_losing_10 = double(losing_10) / double(dt_kept.size());
        f.dt_losing_20 = double(losing_20) / double(dt_kept.size());
    }
    f.near_kept = Summarise(near_kept);
    f.near_correlation = Median(near_corr);
    return f;
}

inline void PrintHeader()
{
    std::printf("%-36s %5s | %-13s | %-33s | %-18s\n", "", "lag", "echo-only ERLE",
                "double talk: kept, >10/>20 dB, corr", "near only: kept, corr");
    std::printf("%-36s %5s | %6s %6s | %6s %6s %4s %4s %5s %4s | %6s %6s %4s\n", "path", "", "median", "worst",
                "median", "worst", ">10", ">20", "corr", "ceil", "median", "worst", "corr");
}

inline void PrintPath(const char* name, const PathFigures& f)
{
    std::printf("%-36s %5zu | %6.1f %6.1f | %+6.1f %+6.1f %3.0f%% %3.0f%% %5.2f %4.2f | %+6.1f %+6.1f %4.2f\n", name,
                f.lag, f.erle.median, f.erle.worst_tenth, f.dt_kept.median, f.dt_kept.worst_tenth,
                100 * f.dt_losing_10, 100 * f.dt_losing_20, f.dt_correlation, f.no_echo_dt_correlation,
                f.near_kept.median, f.near_kept.worst_tenth, f.near_correlation);
}

inline void PrintGoals(const PathFigures& f)
{
    const auto mark = [](bool ok) { return ok ? "kept" : "MISSED"; };
    std::printf("goals of the processing module (%zu echo-only, %zu double-talk, %zu near-only windows):\n",
                f.erle.windows, f.dt_kept.windows, f.near_kept.windows);
    std::printf("  echo-only ERLE >= %.0f dB at the median: %.1f %s\n", kEchoOnlyErleGoalDb, f.erle.median,
                mark(f.erle.median >= kEchoOnlyErleGoalDb));
    std::printf("  double talk within %.0f dB of the no-echo run at the median: %+.1f %s\n", kDoubleTalkMedianLossDb,
                f.dt_kept.median, mark(f.dt_kept.median >= -kDoubleTalkMedianLossDb));
    std::printf("  double talk within %.0f dB in the worst tenth: %+.1f %s\n", kDoubleTalkWorstTenthLossDb,
                f.dt_kept.worst_tenth, mark(f.dt_kept.worst_tenth >= -kDoubleTalkWorstTenthLossDb));
    std::printf("  double-talk correlation >= %.2f: %.2f %s\n", kDoubleTalkCorrelationGoal, f.dt_correlation,
                mark(f.dt_correlation >= kDoubleTalkCorrelationGoal));
    std::printf("  near only unchanged (within %.0f dB at the median): %+.1f %s\n", kNearOnlyChangeDb,
                f.near_kept.median, mark(std::fabs(f.near_kept.median) <= kNearOnlyChangeDb));
}

}  // namespace zuv::bench
