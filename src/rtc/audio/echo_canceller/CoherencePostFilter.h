#pragma once

// The echo remover's second suppression stage on the first capture channel: coherence between
// render, capture, linear output and echo estimate gives a gain on the linear output, a residual
// echo estimate and a post-filter gain, and decides whether the microphone hears the loudspeaker
// (loudspeaker mode) or not (headset mode).

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "Aec3Fft.h"
#include "FftData.h"

namespace zuv::aec3 {

class CoherencePostFilter {
public:
    using Spectrum = std::array<float, kFftLengthBy2Plus1>;
    // Milliseconds of a monotonic clock; replaceable for tests.
    using Clock = std::function<int64_t()>;

    explicit CoherencePostFilter(Clock clock = {});

    // Right after the capture FFT: counts quiet capture blocks and keeps the band sums of this block.
    void ObserveCapture(const Spectrum& Y2);

    struct Inputs {
        const FftData& X;      // render at the aligned position
        const FftData& Y;      // capture
        const Spectrum& N2;    // comfort-noise spectrum from before this block's update
        const Spectrum& Y2;    // the pipeline's capture power
        size_t block_counter;  // 1 in the first block
        bool saturated_capture;
    };
    // Scales E by the coherence gain and writes E2, S2_linear and the post-filter residual echo R2.
    void Process(const Inputs& in, FftData* E, Spectrum* E2, Spectrum* S2_linear, Spectrum* R2);
    // Double-talk counters, the loudspeaker-mode reshaping of R2, the mute counters; returns the
    // five-second flag for the suppression gain.
    bool Bookkeeping(Spectrum* R2);
    // After the suppression gain: combine with the post-filter gain and apply the low-frequency mute.
    void CombineGains(Spectrum* G) const;

    void SetLoudspeakerMode() { headSetMode_ = false; }
    void SetLowFrequencyMuteHold(bool hold) { lowFrequencyMuteHold_ = hold; }
    bool HeadsetMode() const { return headSetMode_; }
    float RenderLevel() const { return renderLevel_; }
    float CaptureLevel() const { return captureLevel_; }
    float RatioYXLevel() const { return ratioYXLevel_; }
    int QuietCaptureCount() const { return quietCaptureCnt_; }
    bool QuietHeadsetFlag() const { return quietHeadSetFlag_; }

private:
    void DecideRoute(const Spectrum& G2, bool saturated_capture, size_t block_counter);
    static float Level(const Spectrum& P, size_t first, size_t last);

    Clock clock_;
    Aec3Fft fft_;
    Spectrum Sxx_{}, Syy_{}, See_{}, Sss_{};
    FftData Sxy_, Sse_, Sey_;
    Spectrum cohXY_{}, cohSE_{}, cohEY_{}, echoWeight_{};
    float cohXYAvgSmooth_ = 0.f;
    Spectrum Sgg_{}, Sdd_{}, ratioYX_{}, ratioGD_{};
    float ratioYXLevel_ = 0.f;
    float ratioGDLevel_ = 0.f;
    Spectrum residualSmooth_{};
    float echoFractionNum_ = 0.f;
    float echoFractionDen_ = 0.f;
    float echoFraction_ = 1.f;
    Spectrum echoPeakSlow_{}, echoPeakFast_{};
    Spectrum captureFast_{}, echoFast_{}, captureSlow_{}, echoSlow_{};
    Spectrum postFilterGain_{};
    float renderLevel_ = 0.f;
    float captureLevel_ = 0.f;
    bool headSetMode_ = false;
    int headSetFlagCnt_ = 0;
    int speakSetFlagCnt_ = 0;
    int headSetCandidateCnt_ = 0;
    uint32_t headSetFirstHitBlock_ = 0;
    int quietCaptureCnt_ = 0;
    bool quietHeadSetFlag_ = false;
    int doubleTalkCnt_ = 0;
    int echoOnlyCnt_ = 0;
    bool lowFrequencyMuteHold_ = false;
    int holdReleaseCnt_ = 0;
    int holdReleaseLongCnt_ = 0;
    int holdCountdown_ = 0;
    int renderActiveCnt_ = 0;
    int64_t lastPeriodicFlagMs_ = 0;
    float lowBandSum_ = 0.f;   // capture power of bins 1..19
    float highBandSum_ = 0.f;  // capture power of bins 20..47
};

}  // namespace zuv::aec3
