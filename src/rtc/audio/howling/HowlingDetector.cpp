/*
 * Judges for each 10 ms block of 160 samples whether the microphone picks up feedback.
 * ProcessCapture chooses a band of channel 0 and ProcessBand passes it to Analyze, which
 * transforms the last 480 samples and tests in turn for power gathered in few bands, peaks without
 * harmonics and a peak that stays coherent over past spectra. Results live in rings of 100 entries
 * that advance at different points, so blocks must arrive in order and ring entries need not be
 * consecutive frames.
 */
#include "HowlingDetector.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "AudioBuffer.h"
#include "rtc/audio/common_config/CommonConfig.h"

namespace zuv::rtc::audio {

namespace {

// 512-point real transform of 480 windowed samples and 32 zeros; made once, never freed.
class HowlingFft {
public:
    static const HowlingFft& Get()
    {
        static const HowlingFft fft;
        return fft;
    }
    void Forward(const float* in480, HowlingAnalyzer::Spectrum& out) const
    {
        kiss_fft_scalar x[512];
        for (int n = 0; n < 480; ++n) x[n] = in480[n] * window_[static_cast<std::size_t>(n)];
        for (int n = 480; n < 512; ++n) x[n] = 0;
        kiss_fft_cpx bins[257];
        kiss_fftr(forward_, x, bins);
        for (std::size_t k = 0; k < 257; ++k) out[k] = {bins[k].r, bins[k].i};
    }

private:
    HowlingFft() : forward_(kiss_fftr_alloc(512, 0, nullptr, nullptr))
    {
        for (int n = 0; n < 480; ++n)
            window_[static_cast<std::size_t>(n)] = static_cast<float>(std::sin(M_PI * (n + 1) / 481.0));
    }
    kiss_fftr_cfg forward_;
    std::array<float, 480> window_{};
};

}  // namespace

HowlingDetectorConfig HowlingDetectorConfig::ForType(int type)
{
    HowlingDetectorConfig c;  // type 1
    // Types 0 and 2 demand 40 dB over the harmonics; any other value keeps the type 1 defaults.
    if (type == 0 || type == 2) {
        c.harmonic_ratio_db = 40.0f;
        c.low_frequency_check = type == 2;
    }
    return c;
}

HowlingAnalyzer::HowlingAnalyzer(const HowlingDetectorConfig& config)
    : config_(config), spectrum_history_(kHistory)
{
    candidates_.reserve(config_.max_peaks);
}

bool HowlingAnalyzer::Analyze(const float* in, bool voice)
{
    std::copy(samples_.begin() + 160, samples_.end(), samples_.begin());
    std::copy(in, in + 160, samples_.begin() + 320);
    HowlingFft::Get().Forward(samples_.data(), spectrum_);
    for (std::size_t k = 0; k < kBins; ++k) power_[k] = std::norm(spectrum_[k]);

    last_band_flag_ = bandFlag();
    band_flags_[band_pos_] = last_band_flag_;
    band_pos_ = (band_pos_ + 1) % kHistory;
    // The rings start at zero, so this gate opens on the 11th frame at the earliest.
    const bool g = std::count(band_flags_.begin(), band_flags_.end(), 1) >= 11;

    findCandidates();
    const auto h =
        std::count_if(candidates_.begin(), candidates_.end(), [](const Candidate& c) { return c.passed; });
    bool l = false;
    // The front candidate is the strongest. Bin 31 (968.75 Hz) is the last one below band_start.
    if (config_.low_frequency_check && !voice && h > 0 && candidates_.front().passed &&
        candidates_.front().bin <= 31)
        l = lowFrequencyTest(candidates_.front().bin);
    // Leaving here moves neither the spectrum ring nor the decision ring: both count frames that
    // passed this gate, not elapsed time.
    if ((!g && !l) || h == 0) return false;

    // persistence reads the current spectrum from this slot, so spectrum_pos_ may move only after
    // the candidates are judged.
    spectrum_history_[spectrum_pos_] = spectrum_;
    ++spectrum_writes_;
    const double threshold = l ? 0.6 : 0.4;
    int count = 0;
    for (const Candidate& c : candidates_)
        if (c.passed && persistence(c.bin) > threshold) ++count;
    decisions_[decision_pos_] = count > 0;
    const bool verdict =
        decisions_[decision_pos_] && std::count(decisions_.begin(), decisions_.end(), 1) >= 11;
    decision_pos_ = (decision_pos_ + 1) % kHistory;
    spectrum_pos_ = (spectrum_pos_ + 1) % kHistory;
    return verdict;
}

void HowlingAnalyzer::findCandidates()
{
    // Follows a fall at once but a rise by nine tenths: from 0, two frames at 1000 give 900 and
    // 990, then one at 100 gives 100.
    for (std::size_t k = 0; k < kBins; ++k)
        smoothed_power_[k] = smoothed_power_[k] < power_[k]
                                 ? smoothed_power_[k] + 0.9f * (power_[k] - smoothed_power_[k])
                                 : power_[k];
    double sum = 0;
    for (const float p : power_) sum += p;
    const double mean = sum / kBins;
    double v = 0;
    for (const float p : power_) v += (p - mean) * (p - mean);
    const double sigma = std::sqrt(v / kBins);

    candidates_.clear();
    std::array<float, kBins> a = power_;
    for (std::size_t attempt = 0; attempt < config_.max_peaks; ++attempt) {
        // Bins below 10 are never candidates. Zeroing each pick in the copy exposes the next
        // strongest bin, while power_ stays whole for the harmonic test below.
        std::size_t best = 10;
        for (std::size_t k = 11; k < kBins; ++k)
            if (a[k] > a[best]) best = k;
        if (!(a[best] > kAbsoluteThreshold && smoothed_power_[best] > kAverageRatio * mean)) break;
        candidates_.push_back({static_cast<std::uint32_t>(best), a[best], false});
        a[best] = 0;
    }
    static constexpr float kFactors[] = {0.5f, 1.5f, 2.0f, 3.0f, 4.0f};
    for (Candidate& c : candidates_) {
        bool ok = true;
        for (const float f : kFactors) {
            // Bin 100 is compared with bins 50, 150 and 200; 300 and 400 are past the end. At 33
            // dB, a peak of 1e9 fails if one of them holds more than about 5e5.
            const int hb = static_cast<int>(f * static_cast<float>(c.bin));
            if (hb < 4 || hb > 256) continue;
            const double r =
                std::max(10 * std::log10(c.power / (power_[static_cast<std::size_t>(hb)] + 1e-10)), -20.0);
            if (r < config_.harmonic_ratio_db) {
                ok = false;
                break;
            }
        }
        // Rejects peaks with too many equals: a lone bin holding all the power is 8.9 dB above
        // mean + 2 sigma, two equal bins 7.4 dB, three only 6.45 dB, just under the default margin
        // of 6.5.
        c.passed = ok && 10 * std::log10(c.power / (mean + 2 * sigma + 1e-10)) > config_.peak_margin_db;
    }
}

bool HowlingAnalyzer::bandFlag() const
{
    std::vector<double> b;
    double low = 0;
    for (std::size_t k = 3; k < config_.band_start && k < kBins; ++k) low += power_[k];
    b.push_back(low);
    for (std::size_t start = config_.band_start; start < config_.band_end; start += config_.band_width) {
        double s = 0;
        for (std::size_t k = start; k < start + config_.band_width && k < kBins; ++k) s += power_[k];
        b.push_back(s);
    }
    const std::size_t n = b.size();
    double total = 1e-10;
    for (const double x : b) total += x;
    std::vector<float> e(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float p = static_cast<float>(b[i] / total);
        // Small both for tiny shares and for nearly the whole: a share of 0.9 scores 0.095, one of
        // 0.95 only 0.049.
        e[i] = static_cast<float>(p * std::log(1.0 / (p + 1e-10)));
    }
    double entropy = 0;
    for (std::size_t i = 1; i < n; ++i) entropy += e[i];
    int m = 0;
    // Starting at 4 keeps the low entry b[0] out of the window, as the reference only. One strong
    // band, say 10, falls into the windows of c = 11, 12 and 13, enough for m >= 2.
    for (std::size_t c = 4; c < n; ++c) {
        const double w = b[c - 3] + b[c - 2] + b[c - 1];
        if (w > 100 * b[0] || (b[0] > 1000000 && (w + b[c]) / b[0] > 0.7)) ++m;
    }
    const std::size_t tn = n >= 4 ? n - 3 : 0;  // 22 for 25 bands
    std::vector<double> t(tn);
    for (std::size_t j = 0; j < tn; ++j) t[j] = e[j + 1] + e[j + 2] + e[j + 3];
    int run1 = 0, cur = 0;
    // One isolated active band fills up to three equal sums, so run1 is 2 and run2 is 3 at most;
    // activity spread over many bands makes longer runs and fails.
    for (std::size_t s = 1; s < tn; ++s) {
        cur = (t[s - 1] > 0.05 && t[s] > 0.05 && t[s - 1] / t[s] > 0.75) ? cur + 1 : 0;
        run1 = std::max(run1, cur);
    }
    int run2 = 0;
    cur = 0;
    for (std::size_t j = 0; j < tn; ++j) {
        cur = t[j] > 0.05 ? cur + 1 : 0;
        run2 = std::max(run2, cur);
    }
    const bool anyBand = std::any_of(e.begin() + 1, e.end(), [](float x) { return x > 0.05f; });
    return entropy < 0.5 && m >= 2 && run1 < 4 && run2 < 8 && anyBand;
}

bool HowlingAnalyzer::lowFrequencyTest(std::uint32_t bin)
{
    const int b = static_cast<int>(bin);
    double peak = 0, rest = 0;
    for (int k = std::max(0, b - 2); k <= b + 1 && k < 257; ++k) peak += power_[static_cast<std::size_t>(k)];
    for (int k = 3; k <= b - 5; ++k) rest += power_[static_cast<std::size_t>(k)];
    for (int k = b + 4; k <= 256; ++k) rest += power_[static_cast<std::size_t>(k)];
    const float q = static_cast<float>(peak / (rest + 1e-10));
    const std::size_t i = low_pos_;
    // Passes when the peak holds about 158 times the rest: q = 160 gives -812, q = 150 only -752.
    low_flags_[i] = q * std::log(1.0f / (q + 1e-10f)) < -800.0f;
    low_pos_ = (low_pos_ + 1) % kHistory;
    const auto at = [&](std::size_t back) { return low_flags_[(i + kHistory - back) % kHistory]; };
    int older = 0, recent = 0;
    for (std::size_t back = 51; back <= 99; ++back) older += at(back);
    for (std::size_t back = 0; back <= 49; ++back) recent += at(back);
    // Counted in calls of this method, not in frames. The six older hits alone take at least 57
    // calls, so a short burst cannot pass.
    return at(0) && at(50) && older >= 6 && recent >= 6;
}

double HowlingAnalyzer::persistence(std::uint32_t bin) const
{
    const Spectrum& c = spectrum_history_[spectrum_pos_];
    const int b = static_cast<int>(bin);
    const int lo = std::max(0, b - 2);
    const int hi = std::min(b + 2, 256);
    const int nb = hi - b + 3;
    double sum = 0;
    for (std::size_t back = 8; back <= 95; ++back) {
        const Spectrum& p = spectrum_history_[(spectrum_pos_ + kHistory - back) % kHistory];
        std::complex<double> x = 0;
        double ec = 0, ep = 0, total = 0;
        for (int k = lo; k <= hi; ++k) {
            const auto ck = std::complex<double>(c[static_cast<std::size_t>(k)]);
            const auto pk = std::complex<double>(p[static_cast<std::size_t>(k)]);
            x += ck * std::conj(pk);
            ec += std::norm(ck);
            ep += std::norm(pk);
            // Squared coherence over the bins added so far: at most 1, whatever the common phase
            // turn between the two frames. A slot not yet written is all zeros and adds 0.
            total += std::norm(x) / (ec * ep + 1e-10);
        }
        sum += total / nb;
    }
    // Each lag adds at most 1, so a result above 0.4 needs 33 filled lags from lag 8 on, that is
    // 41 stored spectra.
    return sum / 80.0;
}

HowlingDetector::HowlingDetector(int type, int, std::size_t, std::size_t)
    : config_(HowlingDetectorConfig::ForType(type)), analyzer_(config_)
{
}

bool HowlingDetector::ProcessBand(const float* samples160, bool voice)
{
    auto* config = CommonConfig::GetInstance();
    if (!config->howling_detector_enabled()) return false;
    const bool verdict = analyzer_.Analyze(samples160, voice);
    config->UpdateHowlingState(verdict);
    return verdict;
}

bool HowlingDetector::ProcessCapture(const zuv::audio::AudioBuffer& buffer, bool voice)
{
    if (!CommonConfig::GetInstance()->howling_detector_enabled()) return false;
    // With several bands the buffer must already be split when this is called.
    const float* band = buffer.num_bands() > 1 ? buffer.split_band(0, 0) : buffer.channel(0);
    return ProcessBand(band, voice);
}

}  // namespace zuv::rtc::audio
