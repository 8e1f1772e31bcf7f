/*
 * Queues each source's audio in 10 ms pieces and adds the loudest sources into one output frame.
 * onAudioFrame cuts and queues on the feeding thread; Mix copies the source list, has each
 * source's take pop one piece and bring it to the mix format, then sorts by energy, sums and
 * clamps. Three kinds of lock keep these apart: one for the source list, one per source queue, and
 * one that lets a single mix use the scratch vectors at a time.
 */
#include "AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zuv::rtc::audio {

using zuv::media::AudioFrame;

void AudioMixer::Source::onAudioFrame(const AudioFrame& frame)
{
    if (frame.sampleRate <= 0 || frame.channels <= 0 || frame.sampleRate % 100) return;
    const std::size_t per10 = static_cast<std::size_t>(frame.sampleRate / 100 * frame.channels);
    if (frame.samples.size() < per10) return;
    std::lock_guard lock(m_mutex);
    // 20 ms of 48 kHz stereo is 1920 samples and gives two pieces of 960. A tail shorter than 10
    // ms is discarded.
    for (std::size_t off = 0; off + per10 <= frame.samples.size(); off += per10) {
        AudioFrame part;
        part.sampleRate = frame.sampleRate;
        part.channels = frame.channels;
        part.samplesPerChannel = frame.sampleRate / 100;
        part.samples.assign(frame.samples.begin() + static_cast<std::ptrdiff_t>(off),
                            frame.samples.begin() + static_cast<std::ptrdiff_t>(off + per10));
        // Dropping the oldest piece bounds the delay a slow or stopped mix can build up.
        if (m_frames.size() >= kMaxQueuedFrames) {
            m_frames.pop_front();
            ++m_dropped;
        }
        m_frames.push_back(std::move(part));
    }
}

std::size_t AudioMixer::Source::queued() const
{
    std::lock_guard lock(m_mutex);
    return m_frames.size();
}

std::uint64_t AudioMixer::Source::dropped() const
{
    std::lock_guard lock(m_mutex);
    return m_dropped;
}

bool AudioMixer::Source::take(int rate, int channels, AudioFrame& out, double& energy, bool& widen)
{
    AudioFrame in;
    {
        // Held just for the pop, so conversion does not block the thread that feeds the queue.
        std::lock_guard lock(m_mutex);
        if (m_frames.empty()) return false;
        in = std::move(m_frames.front());
        m_frames.pop_front();
    }
    energy = 0;
    widen = false;
    if (in.sampleRate == rate && (in.channels == channels || (in.channels == 1 && channels == 2))) {
        // Spread to both channels at full level, each sample counts twice.
        for (const auto v : in.samples) energy += static_cast<double>(v) * v;
        widen = in.channels != channels;
        if (widen) energy *= 2;
        out = std::move(in);
        return true;
    }
    out.sampleRate = rate;
    out.channels = channels;
    out.samplesPerChannel = rate / 100;
    out.samples.assign(static_cast<std::size_t>(out.samplesPerChannel * channels), 0);
    // The remembered format changes only after configure succeeds, so a refused format is tried
    // again with its next frame. Until then take fails and Mix counts the source as starved.
    if (in.sampleRate != m_fromRate || in.channels != m_fromChannels || rate != m_toRate ||
        channels != m_toChannels) {
        using F = zuv::audio::SampleConverter::Format;
        if (!m_converter.configure(in.sampleRate, in.channels, F::S16, rate, channels, F::S16)) return false;
        m_fromRate = in.sampleRate;
        m_fromChannels = in.channels;
        m_toRate = rate;
        m_toChannels = channels;
    }
    // out is already zeroed to full length, so samples the converter does not deliver stay silent.
    m_converter.convert(in.samples.data(), in.samplesPerChannel, out.samples.data(), out.samplesPerChannel);
    for (const auto v : out.samples) energy += static_cast<double>(v) * v;
    return true;
}

std::shared_ptr<AudioMixer::Source> AudioMixer::AddSource(std::uint32_t ssrc)
{
    std::lock_guard lock(m_mutex);
    for (const auto& s : m_sources)
        if (s->ssrc() == ssrc) return s;
    m_sources.push_back(std::make_shared<Source>(ssrc));
    return m_sources.back();
}

void AudioMixer::RemoveSource(std::uint32_t ssrc)
{
    std::lock_guard lock(m_mutex);
    // A mix in progress holds its own shared_ptr, so the source outlives its removal until that
    // mix lets go.
    m_sources.erase(
        std::remove_if(m_sources.begin(), m_sources.end(), [&](const auto& s) { return s->ssrc() == ssrc; }),
        m_sources.end());
}

void AudioMixer::Mix(int rate, int channels, AudioFrame& out, MixedFrames* mixed)
{
    out.sampleRate = rate;
    out.channels = channels;
    out.samplesPerChannel = rate / 100;
    out.samples.assign(static_cast<std::size_t>(out.samplesPerChannel * channels), 0);
    std::lock_guard mixing(m_mixMutex);
    {
        std::lock_guard lock(m_mutex);
        m_mixSources.assign(m_sources.begin(), m_sources.end());
    }
    m_candidates.clear();
    // Every source gives up a frame, even one too quiet to be mixed; otherwise its queue would
    // fill and it would later play old audio.
    for (const auto& s : m_mixSources) {
        Candidate c{s->ssrc(), 0, {}, false};
        if (!s->take(rate, channels, c.frame, c.energy, c.widen)) {
            m_starved.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        if (c.energy > 0) m_candidates.push_back(std::move(c));  // all-zero frames are muted sources
    }
    // Releases the references now, so a removed source is not kept alive until the next mix.
    m_mixSources.clear();
    // Stable, so sources of equal energy keep the order in which they were added.
    std::stable_sort(m_candidates.begin(), m_candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.energy > b.energy; });
    if (m_candidates.size() > kMaxMixedSources) m_candidates.resize(kMaxMixedSources);
    const std::size_t n = out.samples.size();
    m_sum.assign(n, 0);
    for (auto& c : m_candidates) {
        if (c.widen) {
            std::vector<std::int16_t> wide(n);
            // Samples 0 and 1 both take mono sample 0, samples 2 and 3 take sample 1.
            for (std::size_t i = 0; i < n; ++i) wide[i] = c.frame.samples[i / 2];
            c.frame.samples = std::move(wide);
            c.frame.channels = channels;
        }
        for (std::size_t i = 0; i < n; ++i) m_sum[i] += c.frame.samples[i];
    }
    // Clamped once after the whole sum: 30000 + 10000 - 20000 gives 20000, where clamping at each
    // step would give 12767.
    for (std::size_t i = 0; i < n; ++i)
        out.samples[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(
            m_sum[i], std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
    // Moves the frames out, so it has to follow the summing.
    if (mixed) {
        mixed->clear();
        for (auto& c : m_candidates) mixed->emplace_back(c.ssrc, std::move(c.frame));
    }
    m_candidates.clear();
}

}  // namespace zuv::rtc::audio
