/*
 * Filters the linear output E a second time by coherence, estimates the residual echo and judges
 * whether a headset or a loudspeaker is in use. Process smooths the spectra, scales E in place,
 * stores a post-filter gain, fills R2 and lets DecideRoute update the headset mode. Bookkeeping
 * then scales R2 by that mode and moves its counters, and CombineGains merges the stored gain into
 * the caller's. They share fields that describe the current block, so they belong in this order,
 * once per block, with ObserveCapture ahead of them for the band sums and quiet count.
 */
#include "CoherencePostFilter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>

#include "RtcLog.h"

namespace zuv::aec3 {
namespace {

using Spectrum = CoherencePostFilter::Spectrum;

// The factor a is the weight of the old value: at 0.9 a new block contributes a tenth.
void Smooth(Spectrum* A, const Spectrum& v, float a)
{
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) (*A)[k] = a * (*A)[k] + (1.f - a) * v[k];
}

void Smooth(FftData* A, const FftData& v, float a)
{
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
        A->re[k] = a * A->re[k] + (1.f - a) * v.re[k];
        A->im[k] = a * A->im[k] + (1.f - a) * v.im[k];
    }
}

// a * conj(b) per bin.
FftData CrossSpectrum(const FftData& a, const FftData& b)
{
    FftData c;
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
        c.re[k] = a.re[k] * b.re[k] + a.im[k] * b.im[k];
        c.im[k] = a.im[k] * b.re[k] - a.re[k] * b.im[k];
    }
    return c;
}

Spectrum Power(const FftData& a)
{
    Spectrum p;
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) p[k] = a.re[k] * a.re[k] + a.im[k] * a.im[k];
    return p;
}

// Needs smoothed inputs: for a single block the squared cross spectrum equals the product of the
// powers, and every bin would come out near 1. The floor avoids dividing by zero in silent bins.
void Coherence(const FftData& cross, const Spectrum& p1, const Spectrum& p2, Spectrum* coherence)
{
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
        const float c =
            (cross.re[k] * cross.re[k] + cross.im[k] * cross.im[k]) / std::max(p1[k] * p2[k], 1e-9f);
        (*coherence)[k] = std::clamp(c, 0.f, 1.f);
    }
}

// A monotonic clock, so changes to the system time can't disturb the interval measured in
// Bookkeeping.
int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// An empty clock falls back to SteadyMs; passing one lets the caller control time.
CoherencePostFilter::CoherencePostFilter(Clock clock) : clock_(clock ? std::move(clock) : Clock(SteadyMs)) {}

// Both ends of the bin range are included. The division by 64 applies to the ratio spectra as
// well, so a ratio of 64 in every bin gives level 0. The small floor keeps the logarithm finite,
// and silence ends at -20.
float CoherencePostFilter::Level(const Spectrum& P, size_t first, size_t last)
{
    const float sum = std::accumulate(P.begin() + first, P.begin() + last + 1, 0.f);
    const float mean = sum / (64.f * static_cast<float>(last - first + 1));
    return std::max(-20.f, 10.f * 0.4342945f * std::log10(std::max(mean, 1e-30f)));
}

void CoherencePostFilter::ObserveCapture(const Spectrum& Y2)
{
    lowBandSum_ = std::accumulate(Y2.begin() + 1, Y2.begin() + 20, 0.f);
    highBandSum_ = std::accumulate(Y2.begin() + 20, Y2.begin() + 48, 0.f);
    // Counts quiet blocks in a row; one louder block sets it back to 0.
    quietCaptureCnt_ = lowBandSum_ + highBandSum_ < 100.f ? std::min(quietCaptureCnt_ + 1, 1000) : 0;
}

void CoherencePostFilter::Process(const Inputs& in, FftData* E, Spectrum* E2, Spectrum* S2_linear,
                                  Spectrum* R2)
{
    // What the linear filter took away from the capture, which serves as the echo estimate.
    FftData S;
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
        S.re[k] = in.Y.re[k] - E->re[k];
        S.im[k] = in.Y.im[k] - E->im[k];
    }
    Spectrum X2r = Power(in.X), Y2r = Power(in.Y), E2r = Power(*E), S2r = Power(S);
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
        // The noise power goes into the powers but not into the cross spectra, so bins near the
        // noise floor show low coherence instead of a chance match.
        X2r[k] += in.N2[k];
        Y2r[k] += in.N2[k];
        E2r[k] += in.N2[k];
        S2r[k] += in.N2[k];
    }
    renderLevel_ = Level(X2r, 3, 39);
    captureLevel_ = Level(Y2r, 3, 39);
    Smooth(&Sxx_, X2r, 0.9f);
    Smooth(&Syy_, Y2r, 0.9f);
    Smooth(&Sss_, S2r, 0.9f);
    Smooth(&See_, E2r, 0.9f);
    Smooth(&Sxy_, CrossSpectrum(in.X, in.Y), 0.9f);
    Smooth(&Sse_, CrossSpectrum(S, *E), 0.9f);
    Smooth(&Sey_, CrossSpectrum(*E, in.Y), 0.9f);
    Coherence(Sxy_, Sxx_, Syy_, &cohXY_);
    Coherence(Sse_, See_, Sss_, &cohSE_);
    Coherence(Sey_, Syy_, See_, &cohEY_);
    // Near 1 where E resembles the echo estimate but not the capture: 0.2 and 0.9 give 0.8 * 0.9 =
    // 0.72. It later weights the residual echo.
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) echoWeight_[k] = (1.f - cohEY_[k]) * cohSE_[k];

    float band_value = 0.f;
    for (size_t j = 25; j <= 55; ++j)
        band_value += std::accumulate(cohXY_.begin() + j, cohXY_.begin() + j + 6, 0.f);
    // Averages 31 overlapping sums of six bins each, so the result runs from 0 to 6, not to 1. The
    // 0.6 test further down therefore means a mean coherence of about 0.1.
    band_value *= 1.f / 31.f;
    cohXYAvgSmooth_ = cohXYAvgSmooth_ < 1e-9f ? band_value : 0.05f * band_value + 0.95f * cohXYAvgSmooth_;

    // Coherence gain on the linear output: keep what is coherent with the capture but not with the echo
    // estimate.
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
        // The coherences come from E before scaling, and everything from here on uses the scaled
        // E. Moving this loop up would change what the route and echo estimates are based on.
        const float g1 = std::clamp(cohEY_[k] * (1.f - cohSE_[k]), 0.f, 1.f);
        E->re[k] *= g1;
        E->im[k] *= g1;
    }
    *E2 = Power(*E);
    // Power of all that has been removed from the capture so far, by the linear filter and the
    // coherence gain together.
    Spectrum D;
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
        const float re = in.Y.re[k] - E->re[k];
        const float im = in.Y.im[k] - E->im[k];
        D[k] = re * re + im * im;
    }
    *S2_linear = D;
    // The first block seeds the averages so that they don't climb slowly from their starting
    // values. This relies on the caller counting blocks from 1.
    if (in.block_counter == 1) {
        Sgg_ = *E2;
        Sdd_ = D;
    } else {
        Smooth(&Sgg_, *E2, 0.9f);
        Smooth(&Sdd_, D, 0.9f);
    }
    Spectrum yx, gd;
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
        yx[k] = Syy_[k] / std::max(Sxx_[k], 1e-8f);
        gd[k] = Sgg_[k] / std::max(Sdd_[k], 1e-8f);
    }
    Smooth(&ratioYX_, yx, 0.9f);
    Smooth(&ratioGD_, gd, 0.9f);
    ratioYXLevel_ = Level(ratioYX_, 3, 59);
    ratioGDLevel_ = Level(ratioGD_, 3, 59);

    // Headset mode counts as inactive render even when the far end is loud, which selects the
    // milder gain rule below.
    const bool render_active = renderLevel_ > 10.f && !headSetMode_;
    const Spectrum& Y2 = in.Y2;
    // The share of the capture that the removed part can explain is learned only while render is
    // inactive and stays frozen otherwise.
    if (!render_active) {
        float num = 0.f, den = 0.f;
        for (size_t k = 2; k <= 31; ++k) {
            num += std::min(Y2[k], 30.f * D[k]);
            den += Y2[k];
        }
        echoFractionNum_ = 0.9f * echoFractionNum_ + 0.1f * num;
        echoFractionDen_ = 0.9f * echoFractionDen_ + 0.1f * den;
        echoFraction_ = echoFractionNum_ / (echoFractionDen_ + 1e-10f);
    }
    // A larger share raises the echo estimate: 0.29 or less keeps the factor at 0.95, 0.5 gives 2
    // and 1 gives 4.5. The echo power used below is still capped at 95% of the capture.
    const float f = std::max(0.95f, 5.f * echoFraction_ - 0.5f);
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
        const float m = std::min(0.95f * Y2[k], f * D[k]);
        // Peaks rise at once and decay by a quarter or a tenth per block, which covers echo tails
        // that fade between blocks.
        echoPeakFast_[k] = std::max(m, 0.75f * echoPeakFast_[k]);
        echoPeakSlow_[k] = std::max(m, 0.9f * echoPeakSlow_[k]);
    }

    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
        captureFast_[k] = 0.75f * captureFast_[k] + 0.25f * Y2[k];
        echoFast_[k] = 0.75f * echoFast_[k] + 0.25f * std::min(echoPeakFast_[k], Y2[k]);
        captureSlow_[k] = 0.9f * captureSlow_[k] + 0.1f * Y2[k];
        echoSlow_[k] = 0.9f * echoSlow_[k] + 0.1f * std::min(echoPeakSlow_[k], Y2[k]);
        // With capture and echo both at zero the ratio is 1e-5 / 1e-10 = 100000, so a silent bin
        // gets a gain near 1 rather than being shut.
        const float rf = (captureFast_[k] + 1e-5f) / (echoFast_[k] + 1e-10f);
        const float rs = (captureSlow_[k] + 1e-5f) / (echoSlow_[k] + 1e-10f);
        float qf, qs;
        if (!render_active) {
            qf = std::max(rf - 1.f, 0.001f);
            qs = std::max(rs - 1.f, 0.001f);
        } else {
            // With active render the instantaneous ratio can only lower the averaged one. An
            // averaged ratio of 4 gives q = 3 and gain 0.75, but if this block has just twice the
            // echo peak, q drops to 1 and the gain to 0.5.
            qf = std::min(
                std::max(rf, 0.001f) - 1.f,
                std::max((Y2[k] + 1e-5f) / (std::min(echoPeakFast_[k], Y2[k]) + 1e-10f) - 1.f, 0.001f));
            qs = std::min(
                std::max(rs, 0.001f) - 1.f,
                std::max((Y2[k] + 1e-5f) / (std::min(echoPeakSlow_[k], Y2[k]) + 1e-10f) - 1.f, 0.001f));
        }
        // qf or qs may be slightly negative when render is active; clamp the fractions to [0, 1].
        postFilterGain_[k] = std::clamp(std::min(qf / (qf + 1.f), qs / (qs + 1.f)), 0.f, 1.f);
        // A NaN passes through the clamp unchanged, so it is caught here and the bin is muted.
        if (!std::isfinite(postFilterGain_[k])) postFilterGain_[k] = 0.f;
    }

    // Post-filter residual echo: D with its negative-time part removed, weighted by the echo share.
    {
        FftData P;
        P.re = D;
        P.im.fill(0.f);
        std::array<float, kFftLength> t;
        fft_.Ifft(P, &t);
        for (float& v : t) v = std::max(v, 0.f);
        FftData Ps;
        fft_.Fft(&t, &Ps);
        // The clipped version counts fully only when loud render also matches the capture;
        // otherwise D mostly decides.
        const float u = renderLevel_ > 15.f && cohXYAvgSmooth_ > 0.6f ? 1.f : 0.05f;
        for (size_t k = 0; k < kFftLengthBy2Plus1; ++k)
            (*R2)[k] = std::max(D[k], u * std::fabs(Ps.re[k])) * echoWeight_[k];
        if (in.block_counter == 1) residualSmooth_ = *R2;
        // The estimate rises at once, because the larger of the smoothed and current values wins,
        // and falls gradually. Loud capture over quiet render makes it fall more slowly.
        const float a = renderLevel_ < 10.f && captureLevel_ > 15.f ? 0.8f : 0.6f;
        Smooth(&residualSmooth_, *R2, a);
        for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) (*R2)[k] = std::max(residualSmooth_[k], (*R2)[k]);
    }

    // This gain is not applied to the signal. It only tells DecideRoute how many bins are
    // dominated by residual echo.
    Spectrum G2;
    {
        std::array<float, kFftLength> t;
        fft_.Ifft(*E, &t);
        for (float& v : t) v = std::max(v, 0.f);
        FftData F;
        fft_.Fft(&t, &F);
        for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
            const float dre = E->re[k] - F.re[k];
            const float dim = E->im[k] - F.im[k];
            const float v = 0.5f * (dre * dre + dim * dim + F.re[k] * F.re[k] + F.im[k] * F.im[k]) /
                            std::max((*R2)[k], 1e-10f);
            G2[k] = std::clamp(v / (1.f + v), 0.f, 0.998f);
        }
    }
    DecideRoute(G2, in.saturated_capture, in.block_counter);
}

// Gathers evidence over many blocks before changing mode. Strong echo in many bins speaks for a
// loudspeaker; loud render that barely reaches the microphone speaks for a headset.
void CoherencePostFilter::DecideRoute(const Spectrum& G2, bool saturated_capture, size_t block_counter)
{
    int low_count = 0;
    int very_low_count = 0;
    if (renderLevel_ > 15.f && captureLevel_ > 15.f) {
        for (size_t k = 1; k < kFftLengthBy2Plus1; ++k) low_count += G2[k] < 0.3f ? 1 : 0;
    }
    if (renderLevel_ > 20.f && captureLevel_ > 20.f) {
        for (size_t k = 1; k < kFftLengthBy2Plus1; ++k) very_low_count += G2[k] < 0.05f ? 1 : 0;
    }
    if (low_count >= 31) {
        if (speakSetFlagCnt_ < 60) ++speakSetFlagCnt_;
    } else if (speakSetFlagCnt_ > 0) {
        --speakSetFlagCnt_;
    }
    // Clear echo counts faster: a block with 41 very low bins takes the counter from 0 to 31,
    // enough to leave headset mode at once. Additions start only below 60, so the counter can't
    // exceed 89.
    if (speakSetFlagCnt_ < 60) {
        if (very_low_count > 40) {
            speakSetFlagCnt_ += 30;
        } else if (very_low_count > 30) {
            speakSetFlagCnt_ += 10;
        } else if (very_low_count > 25) {
            speakSetFlagCnt_ += 5;
        }
    }

    const bool candidate = !headSetMode_ && renderLevel_ > 20.f && ratioYXLevel_ < 5.f &&
                           (captureLevel_ < 5.f || (renderLevel_ - captureLevel_ > 15.f &&
                                                    speakSetFlagCnt_ <= 9 && low_count <= 19));
    bool check_loudspeaker = false;
    if (candidate) {
        // The old value is tested, so a hit takes 26 candidate blocks in a row. A block that fails
        // the test ends the run but keeps the hits already made.
        if (headSetCandidateCnt_++ >= 25) {
            if (headSetFirstHitBlock_ == 0) headSetFirstHitBlock_ = static_cast<uint32_t>(block_counter);
            ++headSetFlagCnt_;
            headSetCandidateCnt_ = 0;
        }
        // Six hits are needed, at least 156 candidate blocks, and the first must lie less than
        // 2500 blocks back. If they took longer, the hits are dropped and the mode stays.
        if (headSetFlagCnt_ > 5) {
            if (static_cast<uint32_t>(block_counter) - headSetFirstHitBlock_ < 2500) {
                headSetMode_ = true;
                headSetCandidateCnt_ = 0;
                ZUV_ENGINE_LOG(Warning) << "mic device judge to head set: " << headSetMode_
                                        << ". speakSetFlagCnt_: " << speakSetFlagCnt_;
                speakSetFlagCnt_ = speakSetFlagCnt_ <= 5 ? 0 : speakSetFlagCnt_ - 5;
            }
            headSetFlagCnt_ = 0;
            headSetFirstHitBlock_ = 0;
            check_loudspeaker = true;
        }
    } else {
        headSetCandidateCnt_ = 0;
        check_loudspeaker = headSetMode_;
    }
    if (check_loudspeaker && headSetMode_ && speakSetFlagCnt_ >= 16) {
        headSetMode_ = false;
        speakSetFlagCnt_ = 0;
        headSetCandidateCnt_ = 0;
        ZUV_ENGINE_LOG(Warning) << "mic device judge to speak set: " << headSetMode_
                                << ". headSetFlagCnt_: " << headSetFlagCnt_;
    }
    // Runs last so that a saturated block overrides any headset decision made above and clears its
    // evidence.
    if (saturated_capture) {
        speakSetFlagCnt_ = 0;
        headSetFirstHitBlock_ = 0;
        headSetCandidateCnt_ = 0;
        headSetFlagCnt_ = 0;
        headSetMode_ = false;
        ZUV_ENGINE_LOG(Warning) << "SaturatedCapture, mic device set to speak mode.";
    }
    // Latches: none of the methods here clears it, and from then on CombineGains no longer mutes.
    if (headSetMode_ && quietCaptureCnt_ > 250) quietHeadSetFlag_ = true;
}

// Returns true once more than 5000 ms have passed since the last true result; the first call only
// starts the timer.
bool CoherencePostFilter::Bookkeeping(Spectrum* R2)
{
    if (captureLevel_ > 15.f && renderLevel_ <= 10.f) {
        doubleTalkCnt_ = 0;
        echoOnlyCnt_ = 0;
    }
    const float L = ratioGDLevel_;
    const auto echo_only = [this] {
        echoOnlyCnt_ = std::min(echoOnlyCnt_ + 1, 125);
        doubleTalkCnt_ = std::max(doubleTalkCnt_ - 1, 0);
    };
    if (L < -8.f && renderLevel_ > 10.f) {
        echo_only();
    } else if (L < 0.f && renderLevel_ > 10.f) {
        // In this middle range a block counts as double talk unless a long echo-only history backs
        // the other reading, so one odd block doesn't flip the verdict.
        if (doubleTalkCnt_ < 10 && echoOnlyCnt_ > 75 && L < -2.f) {
            echo_only();
        } else {
            doubleTalkCnt_ = std::min(doubleTalkCnt_ + 1, 125);
            echoOnlyCnt_ = std::max(echoOnlyCnt_ - 1, 0);
        }
    } else {
        doubleTalkCnt_ = std::max(doubleTalkCnt_ - 1, 0);
        echoOnlyCnt_ = std::max(echoOnlyCnt_ - 1, 0);
    }
    if (!headSetMode_) {
        const bool echo_dominates =
            echoOnlyCnt_ > doubleTalkCnt_ + 5 ||
            (doubleTalkCnt_ < 10 &&
             (renderLevel_ > 1.5f || (doubleTalkCnt_ < 5 && echoOnlyCnt_ > 2 && renderLevel_ > 1.f)));
        // When echo dominates, the middle bins 12 to 39 are raised by 1.2 and the lowest ones cut
        // most. Otherwise the estimate drops to a twentieth, which protects near-end speech.
        // Headset mode leaves it as it is.
        for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
            float factor = 0.05f;
            if (echo_dominates) factor = k <= 1 ? 0.1f : k <= 11 ? 0.5f : k <= 39 ? 1.2f : 0.8f;
            (*R2)[k] *= factor;
        }
    }
    // After a hold ends, the 500-call countdown is the last of the three limits in CombineGains to
    // be met.
    if (lowFrequencyMuteHold_) {
        holdReleaseCnt_ = 0;
        holdReleaseLongCnt_ = 0;
        holdCountdown_ = 500;
    } else {
        holdReleaseCnt_ = std::min(holdReleaseCnt_ + 1, 10);
        holdReleaseLongCnt_ = std::min(holdReleaseLongCnt_ + 1, 10000);
        holdCountdown_ = std::max(holdCountdown_ - 1, 0);
    }
    renderActiveCnt_ =
        renderLevel_ > 15.f ? std::min(renderActiveCnt_ + 1, 250) : std::max(renderActiveCnt_ - 1, 0);

    const int64_t now = clock_();
    if (lastPeriodicFlagMs_ == 0) {
        lastPeriodicFlagMs_ = now;
        return false;
    }
    if (lastPeriodicFlagMs_ + 5000 < now) {
        lastPeriodicFlagMs_ = now;
        return true;
    }
    return false;
}

void CoherencePostFilter::CombineGains(Spectrum* G) const
{
    // Capture far above render can't be mostly echo, so the gains open fully. Otherwise a headset
    // takes the larger gain and a loudspeaker the smaller: 0.3 and 0.8 give 0.8 or 0.3.
    if (ratioYXLevel_ >= 10.f) {
        G->fill(1.f);
    } else {
        for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) {
            (*G)[k] =
                headSetMode_ ? std::max((*G)[k], postFilterGain_[k]) : std::min((*G)[k], postFilterGain_[k]);
        }
    }
    // Both sums must exceed 100, which also keeps the division away from zero.
    const bool low_frequency_dominated =
        lowBandSum_ > 100.f && highBandSum_ > 100.f && lowBandSum_ / highBandSum_ > 50.f;
    // Comes after the merge and so mutes even gains that were just opened.
    if (!lowFrequencyMuteHold_ && holdReleaseLongCnt_ > 150 && holdReleaseCnt_ > 5 && holdCountdown_ == 0 &&
        renderActiveCnt_ > 0 && low_frequency_dominated && headSetMode_ && !quietHeadSetFlag_) {
        G->fill(0.f);
    }
}

}  // namespace zuv::aec3
