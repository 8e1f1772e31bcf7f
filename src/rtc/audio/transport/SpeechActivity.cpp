/*
 * Turns mono 16-bit audio into a loudness and speech probability per 10 ms chunk, and keeps a
 * running sum of such probabilities. The decibel history outlives a Process call, so successive
 * calls must carry consecutive audio of one stream.
 */
#include "SpeechActivity.h"

#include <algorithm>
#include <cmath>

namespace zuv::rtc::audio {

std::vector<VoiceActivityDetector::Chunk> VoiceActivityDetector::Process(const std::int16_t* mono,
                                                                         std::size_t samples, int rate)
{
    std::vector<Chunk> out;
    const std::size_t chunk = static_cast<std::size_t>(rate / 100);
    if (chunk == 0) return out;
    // A trailing partial chunk is dropped, not carried over: at 48000 Hz, 1000 samples give two
    // chunks of 480.
    for (std::size_t off = 0; off + chunk <= samples; off += chunk) {
        double energy = 0;
        for (std::size_t i = 0; i < chunk; ++i) energy += static_cast<double>(mono[off + i]) * mono[off + i];
        const double rms = std::sqrt(energy / static_cast<double>(chunk));
        // The floor of 1.0 keeps digital silence at 0 dB instead of minus infinity, which would
        // spoil the mean.
        m_db[m_next] = 20 * std::log10(std::max(rms, 1.0));
        m_next = (m_next + 1) % kHistory;
        m_count = std::min(m_count + 1, kHistory);
        double mean = 0;
        for (std::size_t i = 0; i < m_count; ++i) mean += m_db[i];
        mean /= static_cast<double>(m_count);
        double var = 0;
        for (std::size_t i = 0; i < m_count; ++i) var += (m_db[i] - mean) * (m_db[i] - mean);
        const double spread = std::sqrt(var / static_cast<double>(m_count));
        // A spread of 6 dB gives (6 - 4) / (8 - 4) = 0.5.
        double p = (spread - kSpreadFloorDb) / (kSpreadFullDb - kSpreadFloorDb);
        p = rms < kSilenceRms ? 0.0 : std::clamp(p, 0.0, 1.0);
        out.push_back({rms, p});
    }
    return out;
}

void AgcLoudnessHistogram::Update(double rms, double speechProbability)
{
    if (m_window == 0) return;
    const double value = rms >= VoiceActivityDetector::kSilenceRms ? speechProbability : 0.0;
    m_sum += value - m_values[m_next];
    m_values[m_next] = value;
    m_next = (m_next + 1) % m_window;
    // Clears rounding residue left by the incremental sum.
    if (m_sum < 1e-9) m_sum = 0;
}

}  // namespace zuv::rtc::audio
