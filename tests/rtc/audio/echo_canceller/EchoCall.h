#pragma once

// Runs whole calls through the canceller at 16 kHz and reads the speech fixtures of bench/data
// (made by bench/audio/make-echo-fixtures from espeak-ng talkers).

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "EchoCanceller3.h"
#include "SyntheticEcho.h"

namespace zuv::aec3::test {

constexpr size_t kSecond = 16000;
constexpr size_t kFrame16k = 160;

struct CallResult {
    std::vector<float> output;  // processed band 0 (16 kHz)
    std::vector<float> linear;  // the linear filter's output, when the configuration exports it
    EchoControlMetrics metrics;
};

// Plays `render` and records `capture` (both 16 kHz) through the canceller frame by frame, render
// first as the processing module does.
inline CallResult RunCall(const std::vector<float>& render, const std::vector<float>& capture,
                          const EchoCanceller3Config& config = {})
{
    EchoCanceller3 aec(config, 16000, 1, 1);
    audio::AudioBuffer render_frame(16000, 1), capture_frame(16000, 1), linear_frame(16000, 1);
    const bool linear = config.filter.export_linear_aec_output;
    CallResult result;
    const size_t frames = capture.size() / kFrame16k;
    result.output.reserve(frames * kFrame16k);
    for (size_t f = 0; f < frames; ++f) {
        std::copy_n(render.begin() + f * kFrame16k, kFrame16k, render_frame.channel(0));
        std::copy_n(capture.begin() + f * kFrame16k, kFrame16k, capture_frame.channel(0));
        aec.AnalyzeRender(render_frame);
        aec.AnalyzeCapture(capture_frame);
        aec.SetLowFrequencyMuteHold(true);
        aec.ProcessCapture(&capture_frame, linear ? &linear_frame : nullptr, false);
        if (linear)
            result.linear.insert(result.linear.end(), linear_frame.channel(0),
                                 linear_frame.channel(0) + kFrame16k);
        result.output.insert(result.output.end(), capture_frame.channel(0),
                             capture_frame.channel(0) + kFrame16k);
    }
    result.metrics = aec.GetMetrics();
    return result;
}

inline double Energy(const std::vector<float>& x, size_t from, size_t to)
{
    double e = 0;
    for (size_t i = from; i < to && i < x.size(); ++i) e += double(x[i]) * x[i];
    return e + 1e-3;
}

inline double Db(double ratio)
{
    return 10 * std::log10(ratio);
}

// Echo return loss enhancement of [from, to) of the capture, the output read `lag` samples later.
inline double ErleDb(const std::vector<float>& capture, const std::vector<float>& output, size_t from,
                     size_t to, size_t lag = 64)
{
    return Db(Energy(capture, from, to) / Energy(output, from + lag, to + lag));
}

// A 16 kHz mono 16-bit PCM file as floats on the 16-bit scale; throws on any other layout.
inline std::vector<float> ReadWav16k(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    const auto u16 = [&](size_t at) {
        uint16_t v;
        std::memcpy(&v, bytes.data() + at, 2);
        return v;
    };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        throw std::runtime_error("not a WAVE file: " + path);
    bool format_ok = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const size_t size = u32(at + 4);
        if (at + 8 + size > bytes.size()) break;
        if (id == "fmt ") {
            format_ok = size >= 16 && u16(at + 8) == 1 && u16(at + 10) == 1 && u32(at + 12) == 16000 &&
                        u16(at + 22) == 16;
        } else if (id == "data" && format_ok) {
            std::vector<float> samples(size / 2);
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = static_cast<int16_t>(u16(at + 8 + 2 * i));
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    throw std::runtime_error("no 16 kHz mono 16-bit data in " + path);
}

inline std::string FixturePath(const std::string& name)
{
    return std::string(ZUV_SOURCE_DIR) + "/bench/data/" + name;
}

// `x` as a clock `ppm` parts per million fast would sample it (linear interpolation).
inline std::vector<float> Drifted(const std::vector<float>& x, double ppm)
{
    std::vector<float> y(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = double(i) * (1.0 - ppm * 1e-6);
        const size_t k = size_t(t);
        const double a = t - double(k);
        y[i] = float((1 - a) * x[k] + (k + 1 < x.size() ? a * x[k + 1] : 0.0));
    }
    return y;
}

// The two espeak-ng talkers of bench/data.
inline const std::vector<float>& FarEnd()
{
    static const auto far = ReadWav16k(FixturePath("far_end.wav"));
    return far;
}
inline const std::vector<float>& NearEnd()
{
    static const auto near = ReadWav16k(FixturePath("near_end.wav"));
    return near;
}

// The loudspeaker soft-clips its loudest peaks.
inline std::vector<float> Loudspeaker(const std::vector<float>& x)
{
    std::vector<float> y(x.size());
    for (size_t i = 0; i < x.size(); ++i) y[i] = 16000.f * std::tanh(x[i] / 16000.f);
    return y;
}

inline std::vector<float> Echo(const std::vector<float>& far, int delay_ms, unsigned seed)
{
    auto echo = Convolve(Loudspeaker(far), RoomResponse(size_t(delay_ms) * 16, 0.5f, 800, seed));
    AddNoise(&echo, 8.f, seed + 1);
    return echo;
}

// Near end of the clean signal as the output carries it: best correlation over the lags the
// framer and the suppressor can give, and its level.
struct NearEndMatch {
    double correlation = 0;
    double level_db = 0;
};
inline NearEndMatch MatchNearEnd(const std::vector<float>& output, const std::vector<float>& clean,
                                 size_t from, size_t to)
{
    NearEndMatch best;
    for (size_t lag = 0; lag <= 256; lag += 4) {
        double oo = 0, cc = 0, oc = 0;
        for (size_t i = from; i < to && i + lag < output.size(); ++i) {
            const double o = output[i + lag];
            oo += o * o;
            cc += double(clean[i]) * clean[i];
            oc += o * clean[i];
        }
        const double correlation = oc / std::sqrt(oo * cc + 1e-9);
        if (correlation > best.correlation) best = {correlation, Db((oo + 1e-3) / (cc + 1e-3))};
    }
    return best;
}

}  // namespace zuv::aec3::test
