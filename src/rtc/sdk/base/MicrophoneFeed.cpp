/*
 * Wraps each captured 16-bit block in a timestamped audio frame and pushes it to the current
 * source, while playout requests get zeros. The source is held weakly under m_mutex, so setSource
 * can swap it while capture runs, and blocks are dropped while there is none.
 */
#include "MicrophoneFeed.h"

#include <chrono>
#include <cstring>

namespace zuv::rtc::base {

void MicrophoneFeed::setSource(const std::shared_ptr<zuv::webrtc::AudioSource>& source)
{
    std::lock_guard lock(m_mutex);
    m_source = source;
}

// Gives a strong reference, or null once the owners have let the source go. The caller keeps the
// source alive while using it without holding the lock.
std::shared_ptr<zuv::webrtc::AudioSource> MicrophoneFeed::source() const
{
    std::lock_guard lock(m_mutex);
    return m_source.lock();
}

std::int32_t MicrophoneFeed::RecordedDataIsAvailable(const void* audioSamples, std::size_t nSamples,
                                                     std::size_t nBytesPerSample, std::size_t nChannels,
                                                     std::uint32_t samplesPerSec, std::uint32_t, std::int32_t,
                                                     std::uint32_t, bool, std::uint32_t&, bool)
{
    // Accepts 16-bit samples only; nBytesPerSample spans all channels, so stereo needs 4.
    if (!audioSamples || nChannels == 0 || nBytesPerSample != 2 * nChannels) return 0;
    const auto target = source();
    // Checked before the samples are copied, so a block without a listener costs little.
    if (!target) return 0;
    zuv::media::AudioFrame frame;
    frame.sampleRate = static_cast<int>(samplesPerSec);
    frame.channels = static_cast<int>(nChannels);
    frame.samplesPerChannel = static_cast<int>(nSamples);
    // Stamped on a monotonic clock at delivery; the reported capture delay is not subtracted.
    frame.timestampUs = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    const auto* samples = static_cast<const std::int16_t*>(audioSamples);
    // nSamples counts per channel: 480 stereo frames copy 960 values.
    frame.samples.assign(samples, samples + nSamples * nChannels);
    target->pushFrame(frame);
    return 0;
}

std::int32_t MicrophoneFeed::NeedMorePlayData(std::size_t nSamples, std::size_t, std::size_t nChannels,
                                              std::uint32_t, void* audioSamples, std::size_t& nSamplesOut,
                                              std::int64_t*, std::int64_t*)
{
    if (audioSamples) std::memset(audioSamples, 0, nSamples * nChannels * sizeof(std::int16_t));
    // The silence counts as a full block, so the request is reported as wholly met.
    nSamplesOut = nSamples;
    return 0;
}

}  // namespace zuv::rtc::base
