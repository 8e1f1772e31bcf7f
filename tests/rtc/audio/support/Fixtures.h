#pragma once

// Sound fixtures made at test time: espeak-ng speech and sox-made tones and chords, as
// 16-bit mono PCM at 48000 Hz.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zuv::test {

inline std::vector<std::int16_t> ReadPcm(const std::string& command)
{
    std::vector<std::int16_t> out;
    if (FILE* p = popen(command.c_str(), "r")) {
        std::int16_t buf[4096];
        std::size_t n;
        while ((n = fread(buf, sizeof buf[0], 4096, p)) > 0) out.insert(out.end(), buf, buf + n);
        pclose(p);
    }
    return out;
}

inline std::vector<std::int16_t> Speech(const std::string& text)
{
    return ReadPcm("espeak-ng --stdout '" + text +
                   "' 2>/dev/null | sox -t wav - -t raw -r 48000 -e signed -b 16 -c 1 - 2>/dev/null");
}

// Sine tones summed (e.g. "sine 261.63 sine 329.63 sine 392"), seconds long, at a gain in dB.
inline std::vector<std::int16_t> Tones(const std::string& synth, double seconds, int voices,
                                       double gainDb = -6)
{
    return ReadPcm("sox -n -r 48000 -b 16 -c " + std::to_string(voices) + " -t wav - synth " +
                   std::to_string(seconds) + " " + synth +
                   " 2>/dev/null | sox -t wav - -t raw -e signed -b 16 -c 1 - gain " +
                   std::to_string(gainDb) + " 2>/dev/null");
}

// sox-made noise ("whitenoise", "pinknoise", "brownnoise"), seconds long, at a gain in dB.
inline std::vector<std::int16_t> Noise(const std::string& kind, double seconds, double gainDb)
{
    // -R: the same noise on every run.
    return ReadPcm("sox -R -n -r 48000 -b 16 -c 1 -t raw -e signed - synth " + std::to_string(seconds) + " " +
                   kind + " gain " + std::to_string(gainDb) + " 2>/dev/null");
}

}  // namespace zuv::test
