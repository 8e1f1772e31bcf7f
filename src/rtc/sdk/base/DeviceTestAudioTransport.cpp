/*
 * Loops the microphone back to the speaker for a device test. The capture callback stores one
 * block with its format and sets m_pending; the next playout callback converts that block to the
 * playout format, clears the mark and writes it out. The two callbacks share these fields under
 * m_mutex, and with one slot only, a block that arrives while another waits is dropped.
 */
#include "DeviceTestAudioTransport.h"

#include <algorithm>
#include <cstring>

namespace zuv::rtc::base {

// Everything passes through mono, so all output channels carry the same value: a stereo frame of
// 1000 and 3000 comes out as 2000 on both sides, even when the output is stereo too.
std::vector<std::int16_t> RemixAndResample(const std::int16_t* in, std::size_t inFrames, int inChannels,
                                           int inRate, int outChannels, int outRate)
{
    // An empty result means no usable input or format; NeedMorePlayData turns it into silence.
    if (!in || inFrames == 0 || inChannels <= 0 || inRate <= 0 || outChannels <= 0 || outRate <= 0) return {};
    // Remix first: average down to mono, or repeat mono up.
    std::vector<float> mono(inFrames);
    for (std::size_t f = 0; f < inFrames; ++f) {
        float sum = 0;
        for (int c = 0; c < inChannels; ++c) sum += in[f * inChannels + c];
        mono[f] = sum / static_cast<float>(inChannels);
    }
    // Multiplying before dividing keeps the precision, and the result rounds down: 480 frames from
    // 48000 to 16000 Hz give 480 * 16000 / 48000 = 160.
    const std::size_t outFrames =
        inFrames * static_cast<std::size_t>(outRate) / static_cast<std::size_t>(inRate);
    std::vector<std::int16_t> out(outFrames * outChannels);
    for (std::size_t f = 0; f < outFrames; ++f) {
        // The output frame's position in input frames. From 16000 to 48000 Hz, f = 1 lies at 0.33,
        // a third of the way from mono[0] to mono[1].
        const double pos = static_cast<double>(f) * inRate / outRate;
        const auto i = static_cast<std::size_t>(pos);
        const double frac = pos - static_cast<double>(i);
        const float a = mono[std::min(i, inFrames - 1)];
        // At the end of the block there is no next sample, so the index stays on the last one and
        // its value is held.
        const float b = mono[std::min(i + 1, inFrames - 1)];
        const auto v = static_cast<std::int16_t>(std::clamp(a + (b - a) * frac, -32768.0, 32767.0));
        for (int c = 0; c < outChannels; ++c) out[f * outChannels + c] = v;
    }
    return out;
}

std::int32_t DeviceTestAudioTransport::RecordedDataIsAvailable(
    const void* audioSamples, std::size_t nSamples, std::size_t nBytesPerSample, std::size_t nChannels,
    std::uint32_t samplesPerSec, std::uint32_t, std::int32_t, std::uint32_t, bool, std::uint32_t&, bool)
{
    // nBytesPerSample covers one frame of all channels, so 16-bit stereo must say 4. Other layouts
    // are ignored.
    if (!audioSamples || nBytesPerSample != 2 * nChannels || nChannels == 0) return 0;
    std::lock_guard lock(m_mutex);
    if (m_pending) return 0;  // the previous block was not played yet: drop this one
    const auto* samples = static_cast<const std::int16_t*>(audioSamples);
    m_captured.assign(samples, samples + nSamples * nChannels);
    m_capturedFrames = nSamples;
    m_capturedChannels = static_cast<int>(nChannels);
    m_capturedRate = static_cast<int>(samplesPerSec);
    m_pending = true;
    return 0;
}

std::int32_t DeviceTestAudioTransport::NeedMorePlayData(std::size_t nSamples, std::size_t,
                                                        std::size_t nChannels, std::uint32_t samplesPerSec,
                                                        void* audioSamples, std::size_t& nSamplesOut,
                                                        std::int64_t*, std::int64_t*)
{
    const std::size_t capacity = nSamples * nChannels;
    auto* out = static_cast<std::int16_t*>(audioSamples);
    std::vector<std::int16_t> block;
    {
        std::lock_guard lock(m_mutex);
        if (m_capturedRate > 0 && m_pending) {
            // The conversion reads m_captured in place, so the lock is held until it ends; the
            // copy to the output below uses the local block and needs no lock.
            block = RemixAndResample(m_captured.data(), m_capturedFrames, m_capturedChannels, m_capturedRate,
                                     static_cast<int>(nChannels), static_cast<int>(samplesPerSec));
            m_pending = false;
        }
    }
    if (block.empty()) block.assign(samplesPerSec / 100 * nChannels, 0);
    const std::size_t n = std::min(block.size(), capacity);
    if (out) {
        std::memcpy(out, block.data(), n * sizeof(std::int16_t));
        if (n < capacity) std::memset(out + n, 0, (capacity - n) * sizeof(std::int16_t));
    }
    // Counts frames per channel without the zero padding: a block of 882 stereo values in a
    // 960-value buffer reports 441. The max avoids a division by zero channels.
    nSamplesOut = n / std::max<std::size_t>(nChannels, 1);
    return 0;
}

}  // namespace zuv::rtc::base
