#pragma once

#include <map>
#include <string>

namespace zuv::bench {

// What the benchmark compares, for one stream over one round.
struct StreamSettings {
    std::string codec = "H264";  // "H264", "VP8", "OPUS"
    int width = 1280;
    int height = 720;
    int fps = 30;
    int bitrateBps = 1500000;
    int seconds = 10;
    int warmupSeconds = 4;
    bool audio() const { return codec == "OPUS"; }
    // Frames a second the source gives: pictures, or 10 ms audio frames.
    int frameRate() const { return audio() ? 100 : fps; }
};

struct RoundFigures {
    bool ran = false;
    std::string why;           // when it did not run
    double fps = 0;            // frames delivered per second (audio: 10 ms frames)
    double kbps = 0;           // RTP payload put on the wire
    double cpuMsPerFrame = 0;  // CPU of the run less the idle source, per delivered frame
    double cpuMsPerS = 0;
    // Ours only (0 when not measured).
    double latencyMedianMs = 0;
    double latencyP95Ms = 0;
    double followLoweredS = -1;  // time until the wire follows a halved target; -1: not within the run
    std::map<std::string, long long> drops;  // sender's dropped frames by reason
    long long keyFrames = 0;                 // ours: key frames coded in the measured window
    std::string coded;                       // what was coded (size, implementation)
    std::map<std::string, double> threadsMsPerS;  // ours: CPU per thread name
};

}  // namespace zuv::bench
