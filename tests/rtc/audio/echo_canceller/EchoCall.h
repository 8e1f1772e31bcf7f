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

namespace zuv::aec3::test {

constexpr size_t kSecond = 16000;
constexpr size_t kFrame16k = 160;

struct CallResult {
    std::vector<float> output;  // processed band 0 (16 kHz)
    EchoControlMetrics metrics;
};

// Plays `render` and records `capture` (both 16 kHz) through the canceller frame by frame, render
// first as the processing module does.
inline CallResult RunCall(const std::vector<float>& render, const std::vector<float>& capture,
                          const EchoCanceller3Config& config = {})
{
    EchoCanceller3 aec(config, 16000, 1, 1);
    audio::AudioBuffer render_frame(16000, 1), capture_frame(16000, 1);
    CallResult result;
    const size_t frames = capture.size() / kFrame16k;
    result.output.reserve(frames * kFrame16k);
    for (size_t f = 0; f < frames; ++f) {
        std::copy_n(render.begin() + f * kFrame16k, kFrame16k, render_frame.channel(0));
        std::copy_n(capture.begin() + f * kFrame16k, kFrame16k, capture_frame.channel(0));
        aec.AnalyzeRender(render_frame);
        aec.AnalyzeCapture(capture_frame);
        aec.SetLowFrequencyMuteHold(true);
        aec.ProcessCapture(&capture_frame, false);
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

}  // namespace zuv::aec3::test
